// Ability 53: eight rocks fall round the target group in the order of their start bytes; each
// lands over its shadow, shakes the view for 4 frames and ends once its dust clouds are gone.
#include "abilities/quakes/ability_053.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "core/media/palettes.h"
#include "field/actors/view.h"
#include "platform/geometry.h"
#include "support/kits/ability_bench.h"

namespace {

// Follows the falling rocks through the trace, the view tilt, the task records and the packets.
// Rocks sets up the scene, and its run() plays to the done flag while noting the tilt after each
// frame, so a landing frame found in the trace can be looked up in the tilt list. Tests that need
// a rock's record or its packets step the bench themselves, since both change from frame to frame.
constexpr uint8_t LAUNCHER = 134;
constexpr uint8_t ROCK = 94;

struct Rocks {
    AbilityBench b;
    std::vector<int16_t> tilt;  // after each frame
    Rocks() {
        b.member(0, 0);
        b.enemy(0);
        b.enemy(1);
        b.sprite_set(0xE0000, 2);
        b.look_down_at(4, 6);
        b.watch_sounds();
    }
    void run() {
        while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 400) {
            b.frame();
            // Entry i belongs to frame i + 1, which holds only when run() starts before any frame
            // has been played.
            tilt.push_back(g_view_tilt);
        }
    }
    // The shortened text matches 256 and 257 alike, so a landing is found whichever of them the
    // rock sounds.
    std::vector<int> landings() const { return b.frames_of("sound 25"); }
};

TEST(FallingRocks, EachLandingShakesTheViewForFourFramesAndLeavesTheTiltAtItsRest) {
    for (int16_t start : {0, -682, 500}) {
        SCOPED_TRACE(start);
        Rocks r;
        g_view_tilt = start;
        r.b.start_launcher(LAUNCHER, 0, 3, 53);
        r.run();
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << r.b.dump();
        const std::vector<int> landed = r.landings();
        ASSERT_EQ(landed.size(), 8u) << r.b.dump();
        int16_t before = start;
        // From a start of 500 the first landing gives 520, 500, 520, 500 and then -682; each later
        // one gives -662, -682, -662, -682 and stays at -682. Landings are 16 frames apart, so one
        // shake is over before the next begins.
        for (int at : landed) {
            const int i = at - 1;  // frame at's tilt
            EXPECT_EQ(r.tilt[i], before + 20);
            EXPECT_EQ(r.tilt[i + 1], before);
            EXPECT_EQ(r.tilt[i + 2], before + 20);
            EXPECT_EQ(r.tilt[i + 3], before);
            EXPECT_EQ(r.tilt[i + 4], -682);
            before = -682;
        }
        EXPECT_EQ(g_view_tilt, -682);
        EXPECT_EQ(r.b.count("mark 3"), 1);
        EXPECT_EQ(r.b.count("condition 3 16"), 1);
        EXPECT_TRUE(r.b.run_until_idle(2));
    }
}

TEST(FallingRocks, TheRocksLandRoundTheLauncherInTheirStartOrderSixteenFramesApart) {
    Rocks r;
    r.b.start_launcher(LAUNCHER, 0, TARGET_ENEMIES, 53);
    r.b.frame();
    // A copy, so the centre stays readable after the launcher's slot is freed or reused.
    const ObjectHead launcher = g_battle_tasks[0].head;
    // The caster faces 2 and aims at the enemy group: the launcher faces 0.
    EXPECT_EQ(launcher.facing, 0);
    std::vector<int> order;
    while (!(g_battle_flags & BF_ACTION_DONE) && r.b.frames_run < 400) {
        r.b.frame();
        for (BattleTask* t : r.b.effects(ROCK)) {
            ObjectHead& h = t->head;
            // Sub-state 2 with the timer at 4 holds for one frame of each rock, so a rock enters
            // the order once.
            if (task_sub_state(h) != 2 || task_timer(h) != 4) continue;
            const int rock = static_cast<int>(t - g_battle_tasks) - 1;  // spawned in slots 1 to 8
            order.push_back(rock);
            const int32_t dx = h.x - launcher.x, dz = h.z - launcher.z;
            // Rocks stand 512 angle units apart: rock 0 at 0, rock 3 at 1536, rock 7 at 3584. Both
            // axes must agree on the same radius, so a mix of 24 and 40 fails.
            const int32_t a = rock * 512;
            const bool near = dx == plat_geo_sin(a) * 24 && dz == plat_geo_cos(a) * 24;
            const bool far = dx == plat_geo_sin(a) * 40 && dz == plat_geo_cos(a) * 40;
            EXPECT_TRUE(near || far) << dx << " " << dz;
            EXPECT_EQ(h.height, launcher.height);
        }
    }
    EXPECT_EQ(order, (std::vector<int>{3, 0, 6, 2, 4, 1, 7, 5}));
    const std::vector<int> landed = r.landings();
    ASSERT_EQ(landed.size(), 8u);
    for (size_t i = 1; i < landed.size(); i++) EXPECT_EQ(landed[i] - landed[i - 1], 16);
    // Odd start nibbles (rocks 0, 1, 2, 5) sound 257.
    EXPECT_EQ(r.b.count("sound 257"), 4);
}

TEST(FallingRocks, ARockThatGotFewerDustCloudsWaitsOnlyForThose) {
    Rocks r;
    r.b.start_launcher(LAUNCHER, 0, 3, 53);
    r.b.frame();
    // All but three clouds taken by records that never end.
    for (int i = 0; i < ABL_053_DUST_COUNT - 3; i++) {
        g_abl_053_dust[i].head.flags = OBJ_ACTIVE;
        task_sub_state(g_abl_053_dust[i].head) = 9;
    }
    // The parameter of a landed rock holds its number of clouds. Were clouds that found no record
    // counted too, the rock would wait for them and the done flag would not come.
    int most = 0;
    while (!(g_battle_flags & BF_ACTION_DONE) && r.b.frames_run < 400) {
        r.b.frame();
        for (BattleTask* t : r.b.effects(ROCK))
            if (task_sub_state(t->head) >= 2) most = std::max<int>(most, task_parameter(t->head));
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << r.b.dump();
    EXPECT_EQ(most, 3);
    EXPECT_EQ(r.b.count("mark 3"), 1);
}

TEST(FallingRocks, AFallingRockDrawsItsShadowAndALandedOneItsDust) {
    Rocks r;
    r.b.start_launcher(LAUNCHER, 0, 3, 53);
    // Rock 3 starts at once and falls for 16 frames.
    r.b.run_frames(10);
    // Captures by reference, so the same helper reads the new packets after more frames are run.
    auto count = [&](const std::string& prefix) {
        int n = 0;
        // rfind from position 0 can match only at the start of the line.
        for (const std::string& l : r.b.packets) n += l.rfind(prefix, 0) == 0;
        return n;
    };
    EXPECT_EQ(count("L5 draw_mode tpage=0x0055"), 2);
    EXPECT_EQ(count("L5 gouraud_triangle semi rgb=64,64,64"), 64);
    EXPECT_EQ(count("L5 gouraud_quad semi rgb=64,64,64"), 64);
    // Frame 18 lies past the end of rock 3's fall, so its dust is out.
    r.b.run_frames(8);
    const std::string dust = "L5 textured_quad semi rgb=";
    EXPECT_EQ(count(dust), 8);
    // Only the first dust line is examined; the count above has already covered the others.
    for (const std::string& l : r.b.packets)
        if (l.rfind(dust, 0) == 0) {
            char words[48];
            std::snprintf(words, sizeof words, "clut=0x%04X tpage=0x%04X", plat_clut_word(0, 482),
                          plat_texture_page_word(0, 1, 832, 256));
            EXPECT_NE(l.find(words), std::string::npos) << l;
            EXPECT_NE(l.find("uv=0,128"), std::string::npos) << l;
            break;
        }
}

TEST(FallingRocks, TheLauncherCopiesTheDataFilesColoursTranslucent) {
    Rocks r;
    // Values 1 to 256 differ for each index and leave the top bit clear, so a set 0x8000 can only
    // come from the launcher.
    for (int c = 0; c < 256; c++) g_clut_backup[26][c] = g_clut_backup[2][c] = static_cast<uint16_t>(c + 1);
    // A filler that shows which entries of row 2 were left alone.
    for (int c = 0; c < 256; c++) g_clut_image[2][c] = 0x1111;
    r.b.start_launcher(LAUNCHER, 0, 3, 53);
    r.b.frame();
    // Entry 0 is copied without the translucency bit, in row 2 as well.
    EXPECT_EQ(g_clut_image[26][0], 1);
    EXPECT_EQ(g_clut_image[26][255], 256 | 0x8000);
    EXPECT_EQ(g_clut_image[2][0], 1);
    EXPECT_EQ(g_clut_image[2][15], 16 | 0x8000);
    // Row 2 takes 16 colours only, so entry 16 keeps its filler, while row 26 is copied through
    // entry 255.
    EXPECT_EQ(g_clut_image[2][16], 0x1111);
    EXPECT_TRUE(g_clut_dirty);
}

}  // namespace
