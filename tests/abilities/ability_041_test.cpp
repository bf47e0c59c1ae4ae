// Ability 41: eight ring walls over a disc; the target brightens to (16, 8, 8) in 8 frames, holds
// while any wall stands and fades in 8 once only the disc is left.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "core/media/palettes.h"
#include "support/kits/ability_bench.h"

namespace {

constexpr uint8_t LAUNCHER = 80;

struct Frame {
    int red = -1, green = -1, blue = -1;  // the target's slot, -1 without one
    size_t walls = 0;
};

TEST(RingWalls, TheTargetGlowsUpHoldsWhileWallsStandAndFadesWithTheDiscAlone) {
    AbilityBench b;
    b.member(0, 0);
    b.enemy(0);
    b.look_down_at(4, 12);
    b.start_launcher(LAUNCHER, 0, 3, 41);
    std::vector<Frame> frames;
    size_t most_walls = 0;
    std::set<std::string> wall_rows;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 600) {
        b.frame();
        Frame f;
        f.walls = b.effects(61, 0).size();
        for (const PaletteEffectSlot& s : g_palette_effects)
            if ((s.flags & PFX_IN_USE) && s.owner == &g_enemy_combatants[0].head) {
                f.red = s.red;
                f.green = s.green;
                f.blue = s.blue;
            }
        if (f.walls == 1) {
            size_t quads = 0;
            for (const std::string& l : b.packets)
                if (l[0] == 'R' && l.find("gouraud_quad semi rgb=1,1,1") != std::string::npos) {
                    quads++;
                    wall_rows.insert(l.substr(0, l.find(' ')));
                }
            EXPECT_EQ(quads, 64u);
        }
        most_walls = std::max(most_walls, f.walls);
        frames.push_back(f);
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    EXPECT_EQ(b.count("mark 3"), 1);
    EXPECT_EQ(most_walls, 8u);
    EXPECT_GT(wall_rows.size(), 1u);  // each segment goes in the row of its own foot

    // The slot is taken after 10 frames and rises by (2, 1, 1) for 8.
    size_t first = 0;
    while (first < frames.size() && frames[first].red < 0) first++;
    ASSERT_LT(first + 8, frames.size());
    EXPECT_EQ(frames[first].red, 0);
    EXPECT_EQ(frames[first + 8].red, 16);
    EXPECT_EQ(frames[first + 8].green, 8);
    EXPECT_EQ(frames[first + 8].blue, 8);
    size_t fade = first + 8;
    int held_without_walls = 0;
    for (; fade < frames.size() && frames[fade].red == 16; fade++) held_without_walls += frames[fade].walls == 0;
    // The last wall's end is seen by the launcher in the next frame, which starts the fade in the
    // one after.
    EXPECT_EQ(held_without_walls, 2);
    // The fade: 14 down to 0 over the next 8 frames, then the slot is given back.
    ASSERT_LT(fade + 7, frames.size());
    EXPECT_EQ(frames[fade].red, 14);
    EXPECT_EQ(frames[fade + 6].red, 2);
    EXPECT_EQ(frames[fade + 7].red, -1);
    EXPECT_EQ(frames[fade - 1].walls, 0u);
    EXPECT_EQ(b.live_palette_slots(), 0);
}

}  // namespace
