// The bench itself: the battle's effect start with its data file, the frame-stamped trace of a
// whole action on real battle tasks.
#include <gtest/gtest.h>

#include "battle/flow/battle_state.h"
#include "battle/rules/effect_start.h"
#include "core/data/data_files.h"
#include "support/builders/dat_writer.h"
#include "support/kits/ability_bench.h"

namespace {

TEST(AbilityBenchRun, AnAbilityLoadsItsFileStartsItsLauncherAndTracesTheActionByFrame) {
    AbilityBench b;
    b.member(0, 0);
    b.enemy(0);
    // The first ability whose launcher row names a data file that has a name.
    uint16_t ability = 0;
    uint8_t launcher = 0;
    for (uint16_t a = 1; a < 228 && !ability; a++) {
        launcher = btl_ability_launcher(a);
        const uint32_t file = launcher ? k_ability_launchers[launcher].data_file : LAUNCHER_NO_FILE;
        if (file != LAUNCHER_NO_FILE && sys_dat_file_name(static_cast<int>(file & 0xFFFF))) ability = a;
    }
    ASSERT_NE(ability, 0);
    DatWriter chunks;
    chunks.copy(0xB0100, {0x5A, 0xA5});
    ASSERT_TRUE(b.launcher_file(launcher, chunks));
    b.start_ability(ability, 0, 3);
    EXPECT_EQ(g_data_image[0xB0100], 0x5A);
    EXPECT_TRUE(g_battle_flags & BF_EFFECT_LOADED);
    ASSERT_GE(b.count("[0] spawn"), 1) << b.dump();
    ASSERT_TRUE(b.run_until_done(600)) << b.dump();
    EXPECT_EQ(b.count("] mark 3"), 1) << b.dump();
    EXPECT_EQ(b.count("] done"), 1) << b.dump();
    EXPECT_TRUE(b.run_until_idle(100));
    EXPECT_GE(b.count("] free "), 1) << b.dump();
}

}  // namespace
