// make_sample_data DIR: writes a small, clearly synthetic data root for tarn to run on when no
// game data is at hand: what start-up looks for, synthetic program tables and a note saying
// what it is, a small playable slice of two areas with a random battle in the second (and a
// save in slot 1 that continues in it, unless slot 1 holds one the game loads), and the ending's
// area and pictures. Its lettering is drawn with a real font, so that a screenshot
// shows words.
#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/data/save_file.h"
#include "core/flow/save_load.h"
#include "platform/files.h"
#include "support/builders/gameloop_sample_files.h"
#include "support/builders/table_builder.h"
#include "tools/avi_writer.h"
#include "tools/sample_areas.h"
#include "tools/sample_battle.h"
#include "tools/sample_ending.h"
#include "tools/sample_font.h"
#include "support/builders/sample_party.h"
#include "support/builders/sample_save.h"

namespace {

bool write_file(const std::filesystem::path& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary);
    out << contents;
    return static_cast<bool>(out);
}

// Moves `file` to the first of NAME.refused, NAME.refused.1, NAME.refused.2 ... that is free, so a
// save kept aside by an earlier run is never overwritten; the name taken goes to *aside.
bool keep_aside(const std::filesystem::path& file, std::filesystem::path* aside) {
    constexpr int k_most_kept = 1000;
    for (int i = 0; i < k_most_kept; ++i) {
        *aside = file;
        *aside += i == 0 ? std::string(".refused") : ".refused." + std::to_string(i);
        // Only onto a name nothing holds: a plain rename would replace what is there.
        if (renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside->c_str(), RENAME_NOREPLACE) == 0) return true;
        int why = errno;
        if (why == EINVAL || why == ENOSYS) {
            // A file system that cannot refuse to replace: look first.
            std::error_code ec;
            if (std::filesystem::exists(*aside, ec)) continue;
            why = ec ? ec.value() : std::rename(file.c_str(), aside->c_str()) == 0 ? 0 : errno;
            if (why == 0) return true;
        }
        if (why == EEXIST) continue;
        std::fprintf(stderr, "make_sample_data: cannot keep %s aside as %s: %s\n", file.c_str(), aside->c_str(),
                     std::strerror(why));
        return false;
    }
    std::fprintf(stderr, "make_sample_data: cannot keep %s aside: its names up to .refused.%d are all taken\n",
                 file.c_str(), k_most_kept - 1);
    return false;
}

// The sample's save as slot 1's file. A slot-1 save the game loads is the player's (run.sh
// writes the sample again every run) and stays as it is; one the game refuses (an older
// sample's, a damaged one) could never be continued, so the sample's takes its place and the
// player is told. The game's own load decides, in the folder as the game runs in it: once the
// rest of the sample is written, since it looks for the saved area's file.
bool write_sample_save(const std::filesystem::path& root) {
    std::error_code ec;
    const std::filesystem::path back = std::filesystem::current_path(ec);
    if (ec) return false;
    std::filesystem::current_path(root, ec);
    if (ec) return false;
    g_save_slot = SAMPLE_SAVE_SLOT;
    // A refused save is named on standard error by the load, with its reason.
    const SaveLoadResult checked = sys_load_save_slot();
    // The file the load read, in whatever case its name is written.
    const std::string found = plat_resolve_path("", SAMPLE_SAVE_FILE);
    std::filesystem::current_path(back, ec);
    if (ec) return false;
    if (checked == SAVE_LOAD_OK) return true;
    const std::filesystem::path file = root / (found.empty() ? std::string(SAMPLE_SAVE_FILE) : found);
    if (checked != SAVE_LOAD_NO_FILE) {
        // Kept aside, not lost: it may be a save of the player's real game copied in by mistake.
        std::filesystem::path aside;
        if (!keep_aside(file, &aside)) return false;
        std::fprintf(stderr, "make_sample_data: %s cannot be continued (the line above says why); it is kept as %s "
                     "and the sample's save takes its place\n", file.c_str(), aside.c_str());
    }
    const std::vector<uint8_t> save = sample_slice_save().file();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(save.data()), static_cast<std::streamsize>(save.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_data DIR\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(root / "DAT", ec);
    if (ec) {
        std::fprintf(stderr, "make_sample_data: cannot make %s: %s\n", root.c_str(),
                     ec.message().c_str());
        return 1;
    }
    std::string font_error;
    if (!sample_font_open(&font_error)) {
        std::fprintf(stderr, "make_sample_data: %s\n", font_error.c_str());
        return 1;
    }
    bool ok = true;
    // The probe start-up opens to take this folder as the data root: a one-second colour field.
    ok &= avi_write_sample_movie((root / "KOSTAN.AVI").string());
    // The program's tables, with patterned numbers and no names.
    ok &= tbl_write_sample_tables(root.string());
    // Areas 0 and 1: a game walks on them and fights in area 1.
    ok &= sample_write_areas(root.string());
    // The party's figures, in the field and in battle.
    ok &= sample_write_party(root.string());
    // The system data, the title's pictures and the start menu's choices.
    ok &= gameloop_write_sample_files(root.string(), sample_font_text);
    // The random battle's texts and command icons, and the field's texts after it.
    ok &= sample_write_battle_files(root.string(), sample_font_text);
    // The game-over screen's pictures, which a lost battle loads.
    ok &= sample_write_defeat_file(root.string(), sample_font_text);
    // The ending: area 199, its lettering and emblems.
    ok &= sample_write_ending_files(root.string(), sample_font_text);
    sample_font_close();
    // A save to continue: area 0's field with its actor, chests, inn and the exit to area 1.
    ok &= write_sample_save(root);
    // Windowed, rendering device 1, the default keys. A TARN.CFG already there is the player's
    // (keys bound in it) and stays, as the save does.
    if (!std::filesystem::exists(root / "TARN.CFG", ec)) ok &= write_file(root / "TARN.CFG", "0\n1\n");
    ok &= write_file(root / "SAMPLE.TXT",
                     "Synthetic sample data written by make_sample_data.\n"
                     "It holds no game content; point TARN_DATA at a real data folder to play.\n"
                     "Its lettering is drawn from the DejaVu Sans Bold font.\n");
    if (!ok) {
        std::fprintf(stderr, "make_sample_data: cannot write into %s\n", root.c_str());
        return 1;
    }
    std::printf("%s\n", root.c_str());
    return 0;
}
