/*
 * Runs small entry functions in thread slots and checks which of them run in which pass. The
 * entries write to the shared g_log and g_counter, and a test puts them in slots with
 * plat_create_thread, then drives them one pass at a time with plat_run_threads or the run helper.
 * An entry hands control back by sleeping, exiting or restarting, so the log of a pass shows both
 * the order of the slots and where an execution resumed. The fixture resets the slots, sets up the
 * stacks and empties the log and counter before each test, so none depends on an earlier one.
 */
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;
int g_counter;

void log(const char* s) { g_log.emplace_back(s); }

class ThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat_reset_threads();
        plat_init_thread_stacks();
        g_log.clear();
        g_counter = 0;
    }
    void TearDown() override { plat_reset_threads(); }
};

// --- entries -----------------------------------------------------------------------------

void sleeper_1() {
    // The sleep is the loop's only way back to the scheduler; without it the pass would never end.
    for (;;) {
        ++g_counter;
        plat_thread_sleep(1);
    }
}

void named_0() {
    for (;;) { log("0"); plat_thread_sleep(1); }
}
void named_1() {
    for (;;) { log("1"); plat_thread_sleep(1); }
}
void named_2() {
    for (;;) { log("2"); plat_thread_sleep(1); }
}
void named_3() {
    for (;;) { log("3"); plat_thread_sleep(1); }
}

void starts_slot1_then_exits() {
    log("0 start");
    plat_create_thread(1, named_1);
    plat_thread_exit();
}

void starts_slot0_from_slot3() {
    log("3 start");
    plat_create_thread(0, named_0);
    plat_thread_exit();
}

void after_restart() {
    log("new entry");
    plat_thread_sleep(1);
    plat_thread_exit();
}

// Stacks up depth + 1 frames, each with its own 256-byte pad, and restarts from the innermost.
// From 200 that is 201 frames and over 51 KB of pads, all abandoned because the restart does not
// return. A restart that did return would show up as extra log entries.
void recurse_then_restart(int depth) {
    char pad[256];
    std::snprintf(pad, sizeof pad, "%d", depth);
    if (depth == 0) plat_thread_restart(after_restart);
    if (depth > 0) recurse_then_restart(depth - 1);
    log("after the call");  // never reached
    log(pad);
}

void deep_restarter() {
    log("deep start");
    recurse_then_restart(200);
}

void restarts_forever() {
    ++g_counter;
    // The restart takes effect in the next pass, so the counter goes up by one per pass instead of
    // looping here.
    plat_thread_restart(restarts_forever);
}

void sets_words_then_exits() {
    g_thread_slots[0].user[0].u8[0] = 5;  // as the mode request byte
    g_thread_slots[0].user[3].u32 = 0xDEADBEEF;
    g_thread_slots[0].persistent[0].u16[0] = 7;  // as the game mode
    // The sleep leaves a gap between two passes in which the test can see the words still set,
    // before the exit clears them.
    plat_thread_sleep(1);
    plat_thread_exit();
}

void sleeps_long() {
    log("long start");
    // Far longer than the five passes the test runs, so the slot is certainly asleep when it is
    // re-created.
    plat_thread_sleep(100);
    log("long woke");  // a re-created slot never gets here
    plat_thread_exit();
}

void recreates_slot0() {
    plat_create_thread(0, named_0);
    plat_thread_exit();
}

void sleeps_zero() {
    plat_thread_sleep(0);
    ++g_counter;
    plat_thread_exit();
}

void sleeps_n() {
    for (;;) {
        log("tick");
        plat_thread_sleep(3);
    }
}

void clears_locals() {
    g_thread_slots[g_thread_current].user[1].u32 = 99;
    plat_thread_clear_locals();
    // Reading the word back here shows that the clear returns to its caller, unlike an exit.
    g_counter = static_cast<int>(g_thread_slots[g_thread_current].user[1].u32);
    plat_thread_exit();
}

// Runs `passes` passes and returns the log as one string, passes separated by '|'.
std::string run(int passes) {
    std::string out;
    for (int i = 0; i < passes; ++i) {
        // Emptied before each pass, so a segment holds only what that pass logged.
        g_log.clear();
        plat_run_threads();
        // A comma goes before every entry but the first: two entries give "0 start,1|", and a pass
        // that logs nothing gives just "|".
        for (size_t j = 0; j < g_log.size(); ++j) out += (j ? "," : "") + g_log[j];
        out += "|";
    }
    return out;
}

// --- tests -------------------------------------------------------------------------------

TEST_F(ThreadsTest, SleepOneRunsOncePerPass) {
    plat_create_thread(2, sleeper_1);
    for (int i = 1; i <= 5; ++i) {
        plat_run_threads();
        EXPECT_EQ(g_counter, i);
    }
}

// The slots are filled as 3, 1, 0, 2 to show that the slot number sets the order, not the order of
// creation.
TEST_F(ThreadsTest, SlotsRunInOrderWithinAPass) {
    plat_create_thread(3, named_3);
    plat_create_thread(1, named_1);
    plat_create_thread(0, named_0);
    plat_create_thread(2, named_2);
    EXPECT_EQ(run(2), "0,1,2,3|0,1,2,3|");
}

TEST_F(ThreadsTest, LowerSlotStartingHigherRunsItInTheSamePass) {
    plat_create_thread(0, starts_slot1_then_exits);
    EXPECT_EQ(run(2), "0 start,1|1|");
    EXPECT_EQ(g_thread_slots[0].state, THREAD_FREE);
    EXPECT_EQ(g_thread_slots[0].saved_context, 0u);
}

// Slot 0's turn has already gone by when slot 3 creates it, so its first run falls in the second
// pass.
TEST_F(ThreadsTest, HigherSlotStartingLowerRunsItNextPass) {
    plat_create_thread(3, starts_slot0_from_slot3);
    EXPECT_EQ(run(2), "3 start|0|");
}

TEST_F(ThreadsTest, RestartFromDeepRecursionStartsTheEntryNextPass) {
    plat_create_thread(1, deep_restarter);
    EXPECT_EQ(run(3), "deep start|new entry||");
    EXPECT_EQ(g_thread_slots[1].state, THREAD_FREE);
}

TEST_F(ThreadsTest, ExitClearsUserWordsAndKeepsPersistentWords) {
    plat_create_thread(0, sets_words_then_exits);
    plat_run_threads();
    EXPECT_EQ(g_thread_slots[0].user[0].u8[0], 5);
    plat_run_threads();
    EXPECT_EQ(g_thread_slots[0].state, THREAD_FREE);
    EXPECT_EQ(g_thread_slots[0].frames_left, 0);
    for (const ThreadWord& w : g_thread_slots[0].user) EXPECT_EQ(w.u32, 0u);
    EXPECT_EQ(g_thread_slots[0].persistent[0].u16[0], 7);
}

TEST_F(ThreadsTest, ClearLocalsClearsUserWordsAndReturns) {
    // Starts at -1 so that the expected 0 can only come from the entry's own read of the cleared
    // word.
    g_counter = -1;
    plat_create_thread(3, clears_locals);
    plat_run_threads();
    EXPECT_EQ(g_counter, 0);
}

TEST_F(ThreadsTest, RecreatingASleepingSlotDiscardsItsExecution) {
    plat_create_thread(0, sleeps_long);
    // Slot 1 starts in pass 1 and wakes in pass 3, after slot 0's turn. The new entry in slot 0
    // therefore first logs in pass 4, which leaves passes 2 and 3 empty.
    plat_create_thread(1, [] { plat_thread_sleep(2); recreates_slot0(); });
    EXPECT_EQ(run(5), "long start|||0|0|");
}

TEST_F(ThreadsTest, SleepNResumesInTheNthPass) {
    plat_create_thread(0, sleeps_n);
    // A sleep of 3 from pass 1 resumes in pass 4, and from there in pass 7.
    EXPECT_EQ(run(7), "tick|||tick|||tick|");
}

TEST_F(ThreadsTest, SleepZeroWaits65536Passes) {
    plat_create_thread(0, sleeps_zero);
    plat_run_threads();
    // The entry went to sleep in the pass above. These 65535 passes must not wake it; the one
    // after them, the 65536th, must.
    for (int i = 0; i < 65535; ++i) plat_run_threads();
    EXPECT_EQ(g_counter, 0);
    plat_run_threads();
    EXPECT_EQ(g_counter, 1);
}

// Reads the second field of statm, the resident set in pages. Gives 0 when the file can't be
// opened or parsed.
long resident_pages() {
    long size = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
    std::fclose(f);
    return resident;
}

TEST_F(ThreadsTest, ManyRestartsLeaveResidentMemoryFlat) {
    plat_create_thread(2, restarts_forever);
    // Lets the first passes touch the memory they need, so that it is already counted in the first
    // reading.
    for (int i = 0; i < 1000; ++i) plat_run_threads();
    const long before = resident_pages();
    for (int i = 0; i < 100000; ++i) plat_run_threads();
    const long after = resident_pages();
    EXPECT_EQ(g_counter, 101000);
    // With 4096-byte pages the limit is 262144 bytes over 100000 restarts, so a leak of even 3
    // bytes per restart would exceed it.
    EXPECT_LT(after - before, 64) << "pages grew from " << before << " to " << after;
}

TEST_F(ThreadsTest, FloatingPointControlSurvivesSwitches) {
    // Each execution keeps its own registers; a value computed across sleeps stays exact.
    static double result;
    plat_create_thread(0, [] {
        double x = 1.0;
        for (int i = 0; i < 10; ++i) {
            x = x * 1.5 + 0.25;
            plat_thread_sleep(1);
        }
        // The ten sleeps put this line in pass 11, so the 12 passes below are enough to reach it.
        result = x;
        plat_thread_exit();
    });
    plat_create_thread(1, [] {
        for (;;) {
            // Volatile forces a real multiplication in each pass, between two steps of slot 0's
            // sum.
            volatile double junk = 3.0;
            junk = junk * junk;
            plat_thread_sleep(1);
        }
    });
    for (int i = 0; i < 12; ++i) plat_run_threads();
    double expect = 1.0;
    for (int i = 0; i < 10; ++i) expect = expect * 1.5 + 0.25;
    EXPECT_EQ(result, expect);
}

// The volatile write touches every 4096-byte frame, and using big after the call keeps the
// recursion from becoming a loop, so the stack really grows.
int overflow(int n) {
    volatile char big[4096];
    big[0] = static_cast<char>(n);
    if (n > 1000000) return 0;  // far beyond any stack here
    return overflow(n + 1) + big[0];
}

void overflows() {
    overflow(0);
    plat_thread_exit();
}

using ThreadsDeathTest = ThreadsTest;

TEST_F(ThreadsDeathTest, StackOverflowHitsTheGuardPage) {
    // This style runs the statement in a freshly started copy of the test program, so the crash
    // ends only that child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            plat_create_thread(0, overflows);
            plat_run_threads();
        },
        "");
}

#ifndef NDEBUG
// Re-creating a sleeping slot is allowed, but here slot 0's entry names its own slot while
// running. The process must die with "running slot" in its error output, which is expected only in
// builds without NDEBUG.
TEST_F(ThreadsDeathTest, CreatingTheRunningSlotIsRefused) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            plat_create_thread(0, [] { plat_create_thread(0, named_0); });
            plat_run_threads();
        },
        "running slot");
}
#endif

}  // namespace
