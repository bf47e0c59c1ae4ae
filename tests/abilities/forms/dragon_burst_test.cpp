// Effect type 68, the burst of the dragon transformation, under an owner that plays the
// launcher's part: the controller's two signals and its wait for the owner's state 2, the
// dome's arcs, how the arcs blend, and where the parts are drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "field/party/encounter_setup.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"
#include "support/kits/ability_bench.h"

namespace {

constexpr uint8_t TYPE = 68;
constexpr uint8_t INERT = 9;  // a category no dispatcher runs: the owner only holds bytes

struct Burst {
    AbilityBench b;
    BattleTask* owner = nullptr;
    BattleTask* controller = nullptr;
    Burst() {
        b.member(0, 0);
        b.enemy(0);
        b.look_down_at(5, 9);
        b.watch_sounds();
        g_battle_centre_x = 5 * 0x10000 + 0x8000;
        g_battle_centre_z = 9 * 0x10000 + 0x8000;
        const uint8_t slot = btl_task_spawn(INERT, 0);
        owner = &g_battle_tasks[slot];
        task_state(owner->head) = 1;
        ObjectHead* saved = g_current_object;
        g_current_object = &owner->head;
        controller = abl_spawn_effect_uncounted(TYPE);
        task_state(controller->head) = 4;
        g_current_object = saved;
    }
    uint8_t signal() const { return task_children(owner->head); }
    bool controller_alive() const { return (controller->head.flags & OBJ_ACTIVE) && task_type(controller->head) == TYPE; }
    int count_lines(const std::string& text) const {
        int n = 0;
        for (const std::string& p : b.packets) n += p.find(text) != std::string::npos;
        return n;
    }
};

TEST(DragonBurst, SignalsOneThenWaitsForTheLaunchersStateAndGivesTwoWhenAllHaveEnded) {
    Burst t;
    int one = -1, state2 = -1, two = -1;
    while (t.b.frames_run < 400 && two < 0) {
        t.b.frame();
        if (one < 0 && t.signal() == 1) one = t.b.frames_run;
        // The launcher shows the new form 10 frames after signal 1.
        if (one >= 0 && state2 < 0 && t.b.frames_run == one + 10) {
            task_state(t.owner->head) = 2;
            state2 = t.b.frames_run;
        }
        if (t.signal() == 2) two = t.b.frames_run;
        if (state2 < 0) {
            EXPECT_NE(t.signal(), 2);
        }
    }
    // Frame 0 the column, frame 4 the ring, frame 8 the dome, frame 28 the signal: 29 frames run.
    EXPECT_EQ(one, 29);
    ASSERT_GT(two, state2) << t.b.dump();
    EXPECT_FALSE(t.controller_alive());
    EXPECT_EQ(t.b.live_tasks(), 1) << "only the owner is left";
    EXPECT_EQ(t.b.frames_of("sound 258").size(), 1u);
    EXPECT_EQ(t.b.frames_of("sound 259").size(), 1u);
}

// Without the launcher's state 2 the controller never signals the end.
TEST(DragonBurst, WaitsForTheLauncherForAsLongAsItTakes) {
    Burst t;
    t.b.run_frames(300);
    EXPECT_EQ(t.signal(), 1);
    EXPECT_TRUE(t.controller_alive());
}

// The dome spawns an arc on every fourth frame until 30 frames after the controller reached its
// last sub-state, and only then waits for its arcs; an arc is drawn opaque while it grows and
// additive once its children byte is 1.
TEST(DragonBurst, TheDomeEmitsArcsUntilThirtyFramesAfterTheControllersLastSubState) {
    Burst t;
    std::vector<int> spawns;
    int last_substate = -1, opaque = 0, additive = 0;
    std::vector<BattleTask*> seen;
    while (t.b.frames_run < 400 && t.signal() != 2) {
        if (t.signal() == 1) task_state(t.owner->head) = 2;
        const uint32_t counter = g_frame_counter;
        t.b.frame();
        if (last_substate < 0 && t.controller_alive() && task_sub_state(t.controller->head) == 5) last_substate = t.b.frames_run;
        for (BattleTask* a : t.b.effects(TYPE, 1)) {
            if (std::find(seen.begin(), seen.end(), a) != seen.end()) continue;
            seen.push_back(a);
            spawns.push_back(t.b.frames_run);
            EXPECT_EQ(counter & 3, 0u) << "an arc spawned on frame " << counter;
        }
        opaque += t.count_lines("flat_line rgb");
        additive += t.count_lines("flat_line semi");
    }
    ASSERT_GE(last_substate, 0);
    ASSERT_FALSE(spawns.empty());
    EXPECT_GE(spawns.back(), last_substate);
    EXPECT_LT(spawns.back(), last_substate + 30);
    EXPECT_GT(opaque, 0);
    EXPECT_GT(additive, 0);
}

// The ring goes to layer 4; the dome, the crown, the arcs and the column are linked by map row.
TEST(DragonBurst, TheRingIsOnLayerFourAndTheRestByMapRow) {
    Burst t;
    int ring = 0, on_rows = 0, elsewhere = 0;
    for (int f = 0; f < 40; f++) {
        t.b.frame();
        for (const std::string& p : t.b.packets) {
            if (p.rfind("L4 gouraud_quad", 0) == 0) ring++;
            else if (p[0] == 'R') on_rows++;
            else if (p.find("quad") != std::string::npos || p.find("line") != std::string::npos) elsewhere++;
        }
    }
    EXPECT_GT(ring, 0);
    EXPECT_GT(on_rows, 0);
    EXPECT_EQ(elsewhere, 0);
}

}  // namespace
