// A door of area 167 in the running game: the leader walks up to it, through it and away, and the
// door opens, holds and closes in the frames the game draws, with its two sounds.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "effects/effects.h"
#include "field/actors/view.h"
#include "field/map/map_window.h"
#include "field/objects/placement.h"
#include "field/party/party_actor.h"
#include "support/kits/field_kit.h"
#include "support/kits/pad_kit.h"
#include "support/kits/story_harness.h"

namespace {

// The gap between the door's two leaves over a leaf's width, from the frame's trace: 0 shut, 2
// fully open (each leaf slides its own width; the view's perspective bends it a little); -1 when the leaves are not drawn.
double leaf_gap(const std::vector<std::string>& trace) {
    std::vector<std::array<float, 4>> xs;
    for (const std::string& line : trace) {
        if (line.find("textured_quad rgb=112,112,112") == std::string::npos) continue;  // the leaves' grey
        std::array<float, 4> x{};
        size_t at = 0;
        for (float& v : x) {
            at = line.find('(', at) + 1;
            std::sscanf(line.c_str() + at, "%f", &v);
        }
        xs.push_back(x);
    }
    if (xs.size() != 2) return -1;
    const float width = xs[0][1] - xs[0][0];
    return (xs[1][0] - xs[0][1]) / width;
}

TEST(DoorWalk, TheLeaderWalksThroughADoorOfArea167AndAway) {
    StoryHarness world;
    world.start(0, 167);
    world.run_effect_kind(24, fx_run_set_piece);
    world.watch_sound(512);
    world.watch_sound(513);
    world.use_map(FieldMapBuilder(40, 60));
    // Door 0 of sub-kind 41: cell (8, 37), along x; the leader six rows behind it, the view on it.
    ObjectHead& leader = g_party_actors[0].head;
    leader.x = 0x88000;
    leader.z = 0x2B8000;
    g_view_target_x = leader.x;
    g_view_target_z = leader.z;
    fld_init_map();
    const uint8_t record[7] = {14, 24, 0, 0, 0, 0, 41};
    fld_create_effect_from_record(record);
    world.frames(2);

    std::vector<uint8_t> states;
    std::vector<double> gaps;
    for (int i = 0; i < 120; i++) {
        // Toward -z until row 30, then stand.
        kit_hold_pad(leader.z > 0x1E0000 ? PAD_UP | PAD_RIGHT : 0);
        world.frames(1);
        states.push_back(g_effect_objects[0].state);
        gaps.push_back(leaf_gap(world.last_trace()));
    }
    EXPECT_TRUE(world.recorded_in_order({"effect kind 24 slot 0", "sound 512", "sound 513"}));
    // Shut, opening, open, closing, shut, as the frames show it.
    std::vector<uint8_t> runs;
    for (uint8_t s : states)
        if (runs.empty() || runs.back() != s) runs.push_back(s);
    EXPECT_EQ(runs, (std::vector<uint8_t>{1, 2, 3, 4, 1}));
    for (size_t i = 1; i < states.size(); i++) {
        ASSERT_GE(gaps[i], 0) << i;
        if (states[i] == 1 && states[i - 1] == 1) { EXPECT_NEAR(gaps[i], 0, 0.02) << i; }
        if (states[i] == 3 && states[i - 1] == 3) { EXPECT_NEAR(gaps[i], 2, 0.25) << i; }
        if (states[i] == 2 && states[i - 1] == 2) { EXPECT_GT(gaps[i], gaps[i - 1]) << i; }
        if (states[i] == 4 && states[i - 1] == 4) { EXPECT_LT(gaps[i], gaps[i - 1]) << i; }
    }
}

}  // namespace
