// Data root and file slots on a POSIX file system.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

FileSlots g_file_slots;
std::string g_drive_prefix;

namespace {

std::vector<std::string> s_mount_points;
bool s_mount_points_set = false;

bool is_open_slot(int slot) {
    return slot >= 0 && slot < PLAT_FILE_SLOT_COUNT && g_file_slots.file[slot] != nullptr;
}

int free_slot() {
    for (int i = 0; i < PLAT_FILE_SLOT_COUNT; ++i) {
        if (!g_file_slots.file[i]) return i;
    }
    return -1;
}

// Splits a game file name into its components; false for names that would leave the folder
// they are looked up in (absolute, "..", empty).
bool split_name(const char* name, std::vector<std::string>* parts) {
    if (!name || !*name || name[0] == '\\' || name[0] == '/') return false;
    std::string part;
    for (const char* p = name;; ++p) {
        if (*p == '\\' || *p == '/' || *p == 0) {
            if (part.empty() || part == "..") return false;
            if (part != ".") parts->push_back(part);
            part.clear();
            if (*p == 0) break;
        } else {
            part += *p;
        }
    }
    return !parts->empty();
}

std::string join(const std::string& dir, const std::string& part) {
    if (dir.empty()) return part;
    if (dir.back() == '/') return dir + part;
    return dir + "/" + part;
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.empty() ? "." : path.c_str(), &st) == 0;
}

// The entry of `dir` named `part`: the exact name when present, otherwise the first that
// matches ignoring ASCII case. Empty when none does.
std::string find_entry(const std::string& dir, const std::string& part) {
    const std::string exact = join(dir, part);
    if (exists(exact)) return exact;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, part.c_str()) == 0) {
            found = join(dir, e->d_name);
            break;
        }
    }
    closedir(d);
    return found;
}

// The folders searched after the current directory, in order.
std::vector<std::string> candidate_roots() {
    std::vector<std::string> roots;
    if (const char* env = std::getenv("TARN_DISC_ROOTS")) {
        std::string item;
        for (const char* p = env;; ++p) {
            if (*p == ':' || *p == 0) {
                if (!item.empty()) roots.push_back(item);
                item.clear();
                if (*p == 0) break;
            } else {
                item += *p;
            }
        }
    }
    if (s_mount_points_set) {
        roots.insert(roots.end(), s_mount_points.begin(), s_mount_points.end());
        return roots;
    }
    for (const char* fixed : {"/media/cdrom", "/media/cdrom0", "/cdrom", "/mnt/cdrom"}) {
        roots.push_back(fixed);
    }
    // Desktop systems mount discs under a folder per user.
    const char* user = std::getenv("USER");
    if (user && *user && std::strchr(user, '/') == nullptr) {
        for (const std::string& base : {std::string("/media/") + user, std::string("/run/media/") + user}) {
            DIR* d = opendir(base.c_str());
            if (!d) continue;
            while (dirent* e = readdir(d)) {
                if (e->d_name[0] != '.') roots.push_back(base + "/" + e->d_name);
            }
            closedir(d);
        }
    }
    return roots;
}

std::FILE* open_under(const std::string& base, const char* name, const char* mode) {
    const std::string path = plat_resolve_path(base, name);
    if (path.empty()) return nullptr;
    return plat_fopen_regular(path, mode);
}

}  // namespace

std::FILE* plat_fopen_regular(const std::string& path, const char* mode, bool* not_regular) {
    const bool write = mode[0] == 'w';
    if (not_regular) *not_regular = false;
    auto refuse = [&] {
        if (not_regular) *not_regular = true;
        else std::fprintf(stderr, "tarn: %s is not a regular file; refused\n", path.c_str());
    };
    // Not blocking: opening a named pipe would otherwise wait for its other end for good. A
    // regular file ignores the flag, which is cleared again once the file is known to be one.
    const int flags = (write ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    struct stat st;
    // A write must not truncate or create through something that is not a regular file.
    if (write && stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        refuse();
        return nullptr;
    }
    const int fd = open(path.c_str(), flags, 0644);
    if (fd < 0) {
        // A pipe with no reader answers this to a writer: it is there, but not a file.
        if (errno == ENXIO) refuse();
        return nullptr;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        refuse();
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = fdopen(fd, mode);
    if (!f) close(fd);
    return f;
}

std::string plat_resolve_path(const std::string& base, const char* name) {
    std::vector<std::string> parts;
    if (!split_name(name, &parts)) return {};
    std::string path = base;
    for (const std::string& part : parts) {
        path = find_entry(path, part);
        if (path.empty()) return {};
    }
    return path;
}

void plat_set_mount_points(const std::vector<std::string>& folders) {
    s_mount_points = folders;
    s_mount_points_set = true;
}

// Only a regular file counts: opening a named pipe or a device to probe it could wait for good.
static bool regular_file_under(const std::string& base, const char* name) {
    const std::string path = plat_resolve_path(base, name);
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           access(path.c_str(), R_OK) == 0;
}

int plat_find_data_root(const char* probe, const char* program) {
    if (regular_file_under("", probe)) {
        g_drive_prefix.clear();
        return 1;
    }
    for (const std::string& root : candidate_roots()) {
        if (regular_file_under(root, program)) {
            g_drive_prefix = root.back() == '/' ? root : root + "/";
            return 1;
        }
    }
    return 0;
}

const char* plat_data_root_prefix() { return g_drive_prefix.c_str(); }

int plat_open_read(const char* name) {
    const int slot = free_slot();
    if (slot < 0) return -1;
    std::FILE* f = open_under("", name, "rb");
    if (!f && !g_drive_prefix.empty()) f = open_under(g_drive_prefix, name, "rb");
    if (!f) return -1;
    g_file_slots.file[slot] = f;
    return slot;
}

int plat_open_write(const char* name) {
    const int slot = free_slot();
    if (slot < 0) return -1;
    std::vector<std::string> parts;
    if (!split_name(name, &parts)) return -1;
    // Folders are matched like reads; the file itself gets exactly the name it was given.
    std::string dir;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        dir = find_entry(dir, parts[i]);
        if (dir.empty()) return -1;
    }
    std::FILE* f = plat_fopen_regular(join(dir, parts.back()), "wb");
    if (!f) return -1;
    g_file_slots.file[slot] = f;
    return slot;
}

int32_t plat_read(int slot, void* buffer, int32_t count) {
    if (!is_open_slot(slot) || count <= 0 || !buffer) return 0;
    return static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(count), g_file_slots.file[slot]));
}

int32_t plat_write(int slot, const void* buffer, int32_t count) {
    if (!is_open_slot(slot) || count <= 0 || !buffer) return 0;
    std::FILE* f = g_file_slots.file[slot];
    const size_t written = std::fwrite(buffer, 1, static_cast<size_t>(count), f);
    // Flushed here so that a full disk shows as a short write, not as a silent loss at close.
    if (std::fflush(f) != 0) return 0;
    return static_cast<int32_t>(written);
}

int32_t plat_file_length(int slot) {
    if (!is_open_slot(slot)) return 0;
    std::FILE* f = g_file_slots.file[slot];
    const long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return end < 0 || end > INT32_MAX ? 0 : static_cast<int32_t>(end);
}

void plat_seek(int slot, int32_t offset) {
    if (!is_open_slot(slot) || offset < 0) return;
    std::fseek(g_file_slots.file[slot], offset, SEEK_SET);
}

void plat_close(int slot) {
    if (!is_open_slot(slot)) return;
    std::fclose(g_file_slots.file[slot]);
    g_file_slots.file[slot] = nullptr;
}

void plat_close_all_files() {
    for (int i = 0; i < PLAT_FILE_SLOT_COUNT; ++i) plat_close(i);
}

// ---------------------------------------------------------------------------------------------
// Replacing a file safely, listing a folder, sizes past 2 GiB and reading from a folder of
// one's own.

int64_t plat_file_size(int slot) {
    if (!is_open_slot(slot)) return -1;
    struct stat st;
    if (fstat(fileno(g_file_slots.file[slot]), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

int plat_open_read_in(const std::string& folder, const char* name) {
    const int slot = free_slot();
    if (slot < 0) return -1;
    std::FILE* f = open_under(folder, name, "rb");
    if (!f) return -1;
    g_file_slots.file[slot] = f;
    return slot;
}

std::string plat_current_folder() {
    char here[4096];
    return getcwd(here, sizeof here) ? std::string(here) : std::string(".");
}

namespace {

// Temporaries are "<target>.tarn-<pid>-<counter>.tmp": a name no other writer (another copy of
// the game included) can share, and one whose writer can be told.
constexpr char k_temporary_mark[] = ".tarn-";
constexpr char k_temporary_end[] = ".tmp";
// A temporary older than this is stale whoever wrote it (its pid may have been reused).
constexpr time_t k_stale_temporary_age = 60 * 60;

uint32_t s_temporary_counter = 0;

// The file a write replaces: an existing save may be spelt in another case, and that file is the
// one replaced rather than a second one added.
std::string replace_target(const char* name) {
    std::vector<std::string> parts;
    if (!split_name(name, &parts) || parts.size() != 1) return {};
    const std::string found = plat_resolve_path("", name);
    return found.empty() ? parts.back() : found;
}

// Creates a temporary of its own for `target`, exclusively; -1 when none can be made.
int create_temporary(const std::string& target, std::string* temp) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        *temp = target + k_temporary_mark + std::to_string(static_cast<long>(getpid())) + "-" +
                std::to_string(s_temporary_counter++) + k_temporary_end;
        const int fd = open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// The writer's pid of a temporary of the game's pattern, or 0 when the name is not one.
long temporary_writer(const std::string& name) {
    const size_t end_len = sizeof k_temporary_end - 1;
    if (name.size() <= end_len || name.compare(name.size() - end_len, end_len, k_temporary_end) != 0) return 0;
    const size_t mark = name.rfind(k_temporary_mark);
    if (mark == std::string::npos || mark == 0) return 0;
    const std::string middle = name.substr(mark + sizeof k_temporary_mark - 1,
                                           name.size() - end_len - (mark + sizeof k_temporary_mark - 1));
    const size_t dash = middle.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == middle.size() || dash > 9) return 0;
    for (size_t i = 0; i < middle.size(); ++i) {
        if (i != dash && (middle[i] < '0' || middle[i] > '9')) return 0;
    }
    const long pid = std::strtol(middle.substr(0, dash).c_str(), nullptr, 10);
    return pid > 0 ? pid : 0;
}

void sync_folder(const std::string& folder) {
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

bool plat_flush(int slot) {
    if (!is_open_slot(slot)) return false;
    std::FILE* f = g_file_slots.file[slot];
    return std::fflush(f) == 0 && fsync(fileno(f)) == 0;
}

// One line on standard error for a write that failed: the file, the step and the system's
// reason.
static int replace_failed(const std::string& file, const char* step, int error) {
    std::fprintf(stderr, "tarn: cannot write %s: %s: %s\n", file.c_str(), step, std::strerror(error ? error : EIO));
    return -1;
}

int plat_replace_file(const char* name, const void* bytes, int32_t count) {
    if (count < 0) return replace_failed(name, "a negative byte count", EINVAL);
    const int slot = free_slot();
    if (slot < 0) return replace_failed(name, "no file slot is free", EMFILE);
    const std::string target = replace_target(name);
    if (target.empty()) return replace_failed(name, "the name is refused", EINVAL);
    std::string temp;
    const int fd = create_temporary(target, &temp);
    if (fd < 0) return replace_failed(target, ("cannot create " + temp).c_str(), errno);
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        const int error = errno;
        close(fd);
        unlink(temp.c_str());
        return replace_failed(target, ("cannot open " + temp).c_str(), error);
    }
    g_file_slots.file[slot] = f;
    errno = 0;
    const bool written = (count == 0 || plat_write(slot, bytes, count) == count) && plat_flush(slot);
    int error = errno;
    g_file_slots.file[slot] = nullptr;
    const bool closed = std::fclose(f) == 0;
    if (written && !closed) error = errno;
    const char* step = !written ? "cannot write its temporary whole" : !closed ? "cannot close its temporary" : nullptr;
    if (!step && std::rename(temp.c_str(), target.c_str()) != 0) {
        error = errno;
        step = "cannot rename its temporary over it";
    }
    if (step) {
        unlink(temp.c_str());
        return replace_failed(target, step, error);
    }
    sync_folder("");
    return 0;
}

bool plat_is_stale_temporary(const std::string& name, time_t modified, time_t now) {
    const long pid = temporary_writer(name);
    if (pid == 0) return false;
    if (now - modified > k_stale_temporary_age) return true;
    // A write finishes or removes its temporary before it answers, so none found between
    // writes is one of this process's: a copy that always runs under the same id (the first
    // process of a container) would otherwise find its own leftovers from earlier kills kept.
    if (pid == static_cast<long>(getpid())) return true;
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

int plat_remove_stale_temporaries(const std::string& folder) {
    int removed = 0;
    const time_t now = time(nullptr);
    for (const PlatFolderEntry& e : plat_list_folder(folder)) {
        const std::string path = join(folder, e.name);
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (plat_is_stale_temporary(e.name, st.st_mtime, now) && unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

std::vector<PlatFolderEntry> plat_list_folder(const std::string& folder) {
    std::vector<PlatFolderEntry> entries;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return entries;
    while (const dirent* e = readdir(dir)) {
        struct stat st;
        if (stat(join(folder, e->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        entries.push_back({e->d_name, static_cast<uint64_t>(st.st_size)});
    }
    closedir(dir);
    return entries;
}
