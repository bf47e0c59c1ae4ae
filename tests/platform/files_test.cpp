// Data root and file slots.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <vector>
#include <string>

#include "platform/files.h"
#include "support/files/temp_dir.h"
#include "support/files/write_limit.h"

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        cwd.enter();
        unsetenv("TARN_DISC_ROOTS");
        plat_set_mount_points({});
        plat_close_all_files();
        g_drive_prefix.clear();
    }
    void TearDown() override {
        plat_close_all_files();
        unsetenv("TARN_DISC_ROOTS");
    }
    std::string read_slot(int slot) {
        std::string s(static_cast<size_t>(plat_file_length(slot)), '\0');
        s.resize(static_cast<size_t>(plat_read(slot, s.data(), static_cast<int32_t>(s.size()))));
        return s;
    }
    TempDir cwd;
    TempDir disc;
};

TEST_F(FilesTest, ProbeInTheCurrentDirectoryWins) {
    cwd.write("KOSTAN.AVI", "movie");
    disc.write("TARN.EXE", "program");
    setenv("TARN_DISC_ROOTS", disc.path().c_str(), 1);
    EXPECT_EQ(plat_find_data_root("KOSTAN.AVI", "TARN.EXE"), 1);
    EXPECT_STREQ(plat_data_root_prefix(), "");
}

TEST_F(FilesTest, OnlyRegularFilesCountAsProbes) {
    // Opening a named pipe to probe it would wait for a writer for good.
    ASSERT_EQ(mkfifo((cwd.path() + "/KOSTAN.AVI").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((disc.path() + "/TARN.EXE").c_str(), 0700), 0);
    setenv("TARN_DISC_ROOTS", disc.path().c_str(), 1);
    EXPECT_EQ(plat_find_data_root("KOSTAN.AVI", "TARN.EXE"), 0);
}

// Something that is not a regular file in place of a data file or a save is
// refused as if it were not there, at once: opening a named pipe would otherwise wait for good.
TEST_F(FilesTest, OnlyRegularFilesOpenAndNoOpenWaits) {
    ASSERT_EQ(mkfifo((cwd.path() + "/PIPE.DAT").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (cwd.path() + "/ZERO.DAT").c_str()), 0);
    cwd.make_dir("FOLDER.DAT");
    for (const char* name : {"PIPE.DAT", "ZERO.DAT", "FOLDER.DAT"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(plat_open_read(name), -1);
        EXPECT_EQ(plat_open_read_in(cwd.path(), name), -1);
        EXPECT_EQ(plat_open_write(name), -1);
    }
    // A save cannot replace a folder; the write's temporary goes with the refusal.
    EXPECT_EQ(plat_replace_file("FOLDER.DAT", "abc", 3), -1);
    for (int i = 0; i < PLAT_FILE_SLOT_COUNT; ++i) EXPECT_EQ(g_file_slots.file[i], nullptr) << i;
    struct stat st;
    ASSERT_EQ(stat((cwd.path() + "/PIPE.DAT").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));  // a refused write leaves it as it was
    // A regular file still opens both ways.
    cwd.write("PLAIN.DAT", "abc");
    const int r = plat_open_read("PLAIN.DAT");
    EXPECT_EQ(read_slot(r), "abc");
    plat_close(r);
    const int w = plat_open_write("PLAIN.DAT");
    EXPECT_EQ(plat_write(w, "xy", 2), 2);
    plat_close(w);
    EXPECT_EQ(cwd.read("PLAIN.DAT"), "xy");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cwd.path()), std::filesystem::directory_iterator()), 4);
}

// Start-up takes away the temporaries of writes whose writer is gone, and nothing else: a copy
// of the game still running keeps the temporary it is writing.
TEST_F(FilesTest, OnlyStaleTemporariesOfTheGameAreRemoved) {
    const pid_t live = fork();
    ASSERT_GE(live, 0);
    if (live == 0) {
        pause();
        _exit(0);
    }
    pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) _exit(0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const std::string live_temp = "VIVUZA00.DAT.tarn-" + std::to_string(live) + "-3.tmp";
    const std::string dead_temp = "VIVUZA00.DAT.tarn-" + std::to_string(dead) + "-0.tmp";
    const std::string old_live_temp = "VIVUZA01.DAT.tarn-" + std::to_string(live) + "-4.tmp";
    const std::vector<std::string> kept = {live_temp, "NOTES.tmp", "VIVUZA00.DAT.tmp", "A.tarn-x1-2.tmp",
                                           "A.tarn-" + std::to_string(dead) + "-.tmp", "VIVUZA00.DAT"};
    for (const std::string& name : kept) cwd.write(name, "x");
    cwd.write(dead_temp, "half");
    cwd.write(old_live_temp, "half");
    const timespec two_hours_ago[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, old_live_temp.c_str(), two_hours_ago, 0), 0);

    EXPECT_EQ(plat_remove_stale_temporaries(""), 2);
    kill(live, SIGKILL);
    waitpid(live, nullptr, 0);
    for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(cwd.path() + "/" + name)) << name;
    EXPECT_FALSE(std::filesystem::exists(cwd.path() + "/" + dead_temp));
    EXPECT_FALSE(std::filesystem::exists(cwd.path() + "/" + old_live_temp));
}

// Where the game always runs under the same id (the first process of a container), the
// temporaries of earlier runs killed mid-save carry this process's own id. None of them can be a
// write under way at start-up, so they go too, and the next save finds its names free.
TEST_F(FilesTest, OwnIdLeftoversFromEarlierRunsDoNotStopASave) {
    const std::string own = "VIVUZA00.DAT.tarn-" + std::to_string(getpid()) + "-";
    for (int n = 0; n < 256; ++n) cwd.write(own + std::to_string(n) + ".tmp", "half");
    cwd.write("VIVUZA00.DAT", "old");
    EXPECT_EQ(plat_remove_stale_temporaries(""), 256);
    ASSERT_EQ(plat_replace_file("VIVUZA00.DAT", "new", 3), 0);
    EXPECT_EQ(cwd.read("VIVUZA00.DAT"), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cwd.path()), std::filesystem::directory_iterator()), 1);
}

// A write that fails says so in one line on standard error, naming the file and the system's
// reason, and leaves the old file as it was.
TEST_F(FilesTest, AFailedReplaceSaysWhichFileAndWhy) {
    struct Case {
        const char* what;
        const char* name;
        bool full_disc;
        std::string reason;
    };
    cwd.make_dir("FOLDER.DAT");
    cwd.write("FULL.DAT", "old");
    const Case cases[] = {
        {"a folder in its place", "FOLDER.DAT", false, std::strerror(EISDIR)},
        {"a full disc", "FULL.DAT", true, std::strerror(EFBIG)},
        {"a name that is refused", "../UP.DAT", false, std::strerror(EINVAL)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string payload(4096, 'x');
        testing::internal::CaptureStderr();
        if (c.full_disc) {
            const FileSizeLimit limit(1000);
            EXPECT_EQ(plat_replace_file(c.name, payload.data(), static_cast<int32_t>(payload.size())), -1);
        } else {
            EXPECT_EQ(plat_replace_file(c.name, payload.data(), static_cast<int32_t>(payload.size())), -1);
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.rfind(std::string("tarn: cannot write ") + c.name + ": ", 0), 0u) << said;
        EXPECT_NE(said.find(": " + c.reason + "\n"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    EXPECT_EQ(cwd.read("FULL.DAT"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cwd.path()), std::filesystem::directory_iterator()), 2);
}

TEST_F(FilesTest, FirstCandidateHoldingTheProgramIsTheRoot) {
    TempDir empty;
    disc.write("tarn.exe", "program");  // copied from a disc in lower case
    disc.write("dat/area01.dat", "area");
    cwd.write("DAT/LOCAL.DAT", "local");
    setenv("TARN_DISC_ROOTS", ("/nonexistent:" + empty.path() + ":" + disc.path()).c_str(), 1);
    ASSERT_EQ(plat_find_data_root("KOSTAN.AVI", "TARN.EXE"), 1);
    EXPECT_EQ(g_drive_prefix, disc.path() + "/");

    // Missing here, found on the root, by an upper-case name with a backslash.
    const int a = plat_open_read("DAT\\AREA01.DAT");
    ASSERT_GE(a, 0);
    EXPECT_EQ(read_slot(a), "area");
    // The current directory comes first.
    const int b = plat_open_read("DAT\\LOCAL.DAT");
    ASSERT_GE(b, 0);
    EXPECT_EQ(read_slot(b), "local");
    EXPECT_EQ(plat_open_read("DAT\\NONE.DAT"), -1);
}

TEST_F(FilesTest, MountPointsAfterTheSetting) {
    disc.write("TARN.EXE", "program");
    plat_set_mount_points({"/nonexistent", disc.path()});
    ASSERT_EQ(plat_find_data_root("KOSTAN.AVI", "TARN.EXE"), 1);
    EXPECT_EQ(g_drive_prefix, disc.path() + "/");
}

TEST_F(FilesTest, NoRootAnywhere) {
    setenv("TARN_DISC_ROOTS", disc.path().c_str(), 1);
    EXPECT_EQ(plat_find_data_root("KOSTAN.AVI", "TARN.EXE"), 0);
}

TEST_F(FilesTest, SixteenSlotsThenFailure) {
    cwd.write("A.DAT", "a");
    int slots[PLAT_FILE_SLOT_COUNT];
    for (int i = 0; i < PLAT_FILE_SLOT_COUNT; ++i) {
        slots[i] = plat_open_read("A.DAT");
        EXPECT_EQ(slots[i], i);  // the lowest free slot
    }
    EXPECT_EQ(plat_open_read("A.DAT"), -1);
    EXPECT_EQ(plat_open_write("B.DAT"), -1);
    plat_close(slots[5]);
    EXPECT_EQ(plat_open_read("A.DAT"), 5);
}

TEST_F(FilesTest, SavesAreWrittenWithTheirExactNameInTheCurrentDirectory) {
    g_drive_prefix = disc.path() + "/";
    const int w = plat_open_write("VIVUZA0A.DAT");
    ASSERT_GE(w, 0);
    EXPECT_EQ(plat_write(w, "0123456789", 10), 10);
    plat_close(w);
    EXPECT_EQ(cwd.read("VIVUZA0A.DAT"), "0123456789");
    EXPECT_EQ(disc.read("VIVUZA0A.DAT"), "");

    const int r = plat_open_read("VIVUZA0A.DAT");
    ASSERT_GE(r, 0);
    EXPECT_EQ(plat_file_length(r), 10);
    plat_seek(r, 6);
    char tail[8] = {};
    EXPECT_EQ(plat_read(r, tail, 8), 4);
    EXPECT_STREQ(tail, "6789");
}

TEST_F(FilesTest, FailedCreationLeavesEverySlotFree) {
    cwd.make_dir("TAKEN.DAT");  // a folder where the file would go
    EXPECT_EQ(plat_open_write("TAKEN.DAT"), -1);
    EXPECT_EQ(plat_open_write("NOSUCH\\X.DAT"), -1);
    for (int i = 0; i < PLAT_FILE_SLOT_COUNT; ++i) EXPECT_EQ(g_file_slots.file[i], nullptr) << i;
}

TEST_F(FilesTest, ClosedAndInvalidSlotsMoveNothing) {
    char buf[4] = {'x', 'x', 'x', 'x'};
    for (int slot : {-1, 3, 16, 1000}) {
        EXPECT_EQ(plat_read(slot, buf, 4), 0) << slot;
        EXPECT_EQ(plat_write(slot, buf, 4), 0) << slot;
        EXPECT_EQ(plat_file_length(slot), 0) << slot;
        plat_seek(slot, 2);
        plat_close(slot);
    }
    EXPECT_EQ(buf[0], 'x');
}

TEST_F(FilesTest, NamesThatLeaveTheFolderAreRefused) {
    disc.write("SECRET.DAT", "s");
    cwd.write("IN.DAT", "i");
    const std::string outside = "..\\" + disc.path().substr(disc.path().rfind('/') + 1) + "\\SECRET.DAT";
    for (const std::string& name : {outside, disc.path() + "/SECRET.DAT", std::string(""),
                                    std::string("DAT\\\\IN.DAT")}) {
        EXPECT_EQ(plat_open_read(name.c_str()), -1) << name;
        EXPECT_EQ(plat_open_write(name.c_str()), -1) << name;
    }
    EXPECT_EQ(plat_open_read(".\\IN.DAT"), 0);
}

TEST_F(FilesTest, LongNamesAreNotCut) {
    const std::string folder(120, 'D');
    const std::string name = folder + "\\" + std::string(100, 'F') + ".DAT";
    cwd.write(folder + "/" + std::string(100, 'f') + ".dat", "deep");
    const int slot = plat_open_read(name.c_str());
    ASSERT_GE(slot, 0);
    EXPECT_EQ(read_slot(slot), "deep");
}

}  // namespace
