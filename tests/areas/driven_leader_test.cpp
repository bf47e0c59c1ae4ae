// The driven leader of areas 104 and 121 (leader mode 12) and the model in its place (kind 92),
// on the story harness over a flat map with the leader driven by the pad.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "areas/areas.h"
#include "areas/fixtures/driven_leader.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/party/items.h"
#include "effects/effects.h"
#include "effects/world_map.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/party/party_actor.h"
#include "field/party/party.h"
#include "core/party/characters.h"
#include "field/script/move_script_state.h"
#include "platform/frame_loop.h"
#include "platform/input.h"
#include "support/kits/area_kit.h"
#include "support/kits/field_kit.h"
#include "support/kits/pad_kit.h"
#include "support/kits/story_harness.h"

namespace {

constexpr uint32_t k_ground = 0x00F80023;
constexpr uint16_t k_run = PAD_CROSS;
constexpr int32_t cells(double c) { return static_cast<int32_t>(c * 65536); }

ObjectHead& leader() { return g_party_actors[0].head; }
uint8_t fatigue() { return leader().parameter; }
uint8_t hold() { return leader().half_mark; }

class DrivenLeader : public ::testing::Test {
protected:
    StoryHarness world;
    std::unique_ptr<AreaKit> kit;

    void TearDown() override { kit_hold_pad(0); }

    // Area `area` as a world-map area with a hidden leader, no code of its own, the leader at
    // (20, 20) facing 3 (+x), the run binding on cross.
    void enter(uint16_t area, FieldMapBuilder map = FieldMapBuilder(40, 40)) {
        kit = std::make_unique<AreaKit>(area);
        kit->record.area_flags = AREA_FLAG_WORLD_MAP | AREA_FLAG_HIDDEN_LEADER;
        kit->install();
        kit->party({0});
        map.ground_everywhere(k_ground);
        world.use_map(map);
        g_game_state.entry_x = cells(20);
        g_game_state.entry_z = cells(20);
        g_game_state.entry_facing = 3;
        world.start(18, area);
        ASSERT_TRUE(world.run_until(
            [] { return g_game_mode == GAME_MODE_FIELD && g_mode_request == REQUEST_NONE && g_fade_busy == 0; }, 120));
        world.frames(2);
        ASSERT_EQ(leader().mode, 12);
        g_button_map[1] = k_run;
        set_facing(3);
    }
    static void set_facing(uint8_t f) { leader().facing = static_cast<uint8_t>((leader().facing & ~7) | f); }
    // The harness's passes leave the frame counter alone; the frame loop counts each.
    void frame(uint16_t pad) {
        kit_hold_pad(pad);
        world.frames(1);
        g_frame_counter++;
    }
    // The model, run by its real routine.
    EffectObject* place_model() {
        world.run_effect_kind(92, fx_run_kind92);
        EffectObject* o = fx_spawn_effect(92);
        o->mode = 0;
        return o;
    }
    int count(const std::string& what) const {
        const auto& t = world.last_trace();
        return static_cast<int>(std::count_if(t.begin(), t.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; }));
    }
    static int live_kind92() {
        int n = 0;
        for (const EffectObject& e : g_effect_objects) n += e.flags != 0 && e.slot == 92;
        return n;
    }
};

TEST_F(DrivenLeader, RunningToFullFatigueStopsTheLeaderAndTheGaugeBlinksWhileItHolds) {
    enter(121);
    place_model();
    int first_stand = -1;
    for (int f = 1; f <= 64; f++) {
        frame(k_run);
        ASSERT_EQ(fatigue(), f) << f;
    }
    EXPECT_EQ(hold(), AREA_FATIGUE_HOLD);
    // The step under way ends; then the leader stands.
    for (int f = 0; f < 40 && first_stand < 0; f++) {
        frame(k_run);
        if (leader().state == 0 && leader().velocity_x == 0) first_stand = f;
    }
    ASSERT_GE(first_stand, 0);
    const int32_t x = leader().x;
    bool blink[2] = {false, false};
    for (int f = 0; f < 70; f++) {
        frame(k_run);
        EXPECT_EQ(fatigue(), AREA_FATIGUE_MAX);
        EXPECT_NE(hold(), 0);
        EXPECT_EQ(leader().x, x);
        // One bar only, and the frame's picture alternates between its two held variants.
        EXPECT_EQ(count("clut=0x780E"), 0);
        EXPECT_EQ(count("clut=0x780B"), 1);
        blink[0] |= count("uv=0,152 clut=0x7B80") == 1;
        blink[1] |= count("uv=0,184 clut=0x7B80") == 1;
    }
    EXPECT_TRUE(blink[0] && blink[1]);
    // Let go: the hold runs out, the fatigue falls and a step can start again.
    for (int f = 0; f < 31; f++) frame(0);
    EXPECT_EQ(hold(), 0);
    EXPECT_LT(fatigue(), AREA_FATIGUE_MAX);
    frame(PAD_UP);
    EXPECT_EQ(leader().state, 1);
    // Not holding: both bars, the second as long as what is left.
    frame(PAD_UP);
    EXPECT_EQ(count("clut=0x7B80"), 1);
    EXPECT_EQ(count("uv=0,120 clut=0x7B80"), 1);
    EXPECT_EQ(count("clut=0x780E"), 1);
}

TEST_F(DrivenLeader, FatigueFallsByHalfAFrameBelow33WhileMovingAndFasterStanding) {
    enter(121);
    leader().parameter = 40;
    std::vector<int> moving;
    for (int f = 0; f < 12; f++) {
        frame(PAD_UP);
        ASSERT_EQ(leader().state, 1);
        moving.push_back(fatigue());
    }
    EXPECT_EQ(std::vector<int>(moving.begin(), moving.begin() + 8), (std::vector<int>{39, 38, 37, 36, 35, 34, 33, 32}));
    // From 32 on every other frame.
    EXPECT_EQ(moving[11], 30);
    for (int f = 0; f < 40 && leader().state != 0; f++) frame(0);
    ASSERT_EQ(leader().state, 0);
    leader().parameter = 36;
    std::vector<int> standing;
    for (int f = 0; f < 4; f++) {
        frame(0);
        standing.push_back(fatigue());
    }
    EXPECT_EQ(standing, (std::vector<int>{34, 32, 31, 30}));
}

TEST_F(DrivenLeader, DownBacksTheLeaderAwayUnderAModelThatKeepsItsFacing) {
    enter(121);
    EffectObject* model = place_model();
    frame(0);
    ASSERT_EQ(model->facing, 3);
    const int32_t yaw = model->yaw;
    const int32_t x = leader().x;
    frame(PAD_DOWN);
    EXPECT_EQ(leader().state, 1);
    EXPECT_LT(leader().velocity_x, 0);
    EXPECT_EQ(leader().facing & 7, 3);
    for (int f = 0; f < 10; f++) frame(PAD_DOWN);
    EXPECT_LT(leader().x, x);
    EXPECT_EQ(model->facing, 3);
    EXPECT_EQ(model->yaw, yaw);
    EXPECT_EQ(model->x, leader().x);
}

TEST_F(DrivenLeader, TurnsAreOneFacingAtATimeAndRunningGoesStraightOn) {
    enter(121);
    EffectObject* model = place_model();
    frame(0);
    const int32_t yaw = model->yaw;
    // Right turns one facing; the model follows in 8 frames of 64.
    frame(PAD_RIGHT);
    EXPECT_EQ(leader().facing & 7, 4);
    EXPECT_EQ(model->mode, 2);
    EXPECT_EQ(model->yaw, (yaw + 64) & 0xFFF);
    for (int f = 1; f < 8; f++) frame(0);
    EXPECT_EQ(model->yaw, (yaw + 512) & 0xFFF);
    EXPECT_EQ(model->mode, 1);
    EXPECT_EQ(model->facing, 4);
    // Left while running: no turn.
    for (int f = 0; f < 40 && leader().state != 0; f++) frame(0);
    frame(k_run | PAD_LEFT);
    EXPECT_EQ(leader().facing & 7, 4);
    EXPECT_EQ(leader().state, 1);
    EXPECT_EQ(g_party_actors[0].state.script.speed_index, 4);
    EXPECT_GT(leader().velocity_x, 0);
    EXPECT_GT(leader().velocity_z, 0);
}

// A world-map step covers a whole cell: the actor ahead is pushed from 1.5 cells on.
TEST_F(DrivenLeader, InArea121RammingFromBehindStartsTheActorsBehaviourAndABumpStepsAside) {
    enter(121, FieldMapBuilder(40, 40).attribute(19, 20, 0xF0));
    FieldActor& a = g_field_actors[0];
    a = FieldActor{};
    a.head.flags = OBJ_ACTIVE;
    a.head.x = cells(21.5);
    a.head.z = cells(20);
    a.head.height = leader().height;
    a.head.facing = 3;
    a.behaviour = 0;
    static int s_rammed;
    s_rammed = 0;
    kit->routines[0] = [] {
        s_rammed++;
        area_end_npc_behaviour();
    };
    frame(PAD_UP);
    EXPECT_EQ(s_rammed, 0);  // not running: a bump
    for (int f = 0; f < 40 && leader().state != 0; f++) frame(0);
    leader().x = cells(20);
    leader().z = cells(20);
    set_facing(3);
    frame(k_run);
    EXPECT_EQ(s_rammed, 1);
    EXPECT_EQ(leader().state, 0);
    EXPECT_EQ(leader().x, cells(20));

    // From another side: the first facing round from the one away from the actor whose step
    // is free (facings 7 and 0 run into the wall at (19, 20)).
    a.head.facing = 5;
    frame(k_run);
    EXPECT_EQ(s_rammed, 1);
    EXPECT_EQ(leader().state, 1);
    EXPECT_EQ(leader().facing & 7, 1);
    EXPECT_EQ(leader().velocity_x, 0);
    EXPECT_LT(leader().velocity_z, 0);
}

TEST_F(DrivenLeader, Area104SendsNoTrailsWithoutKeyItem10AndAFullPoolGivesFewer) {
    enter(104);
    place_model();
    frame(0);
    EXPECT_EQ(live_kind92(), 1);
    for (EffectObject& e : g_effect_objects) e.flags = 0;
    sys_add_key_item(10);
    place_model();
    frame(0);
    EXPECT_EQ(live_kind92(), 5);
    // Two free slots: the model and one trail; the spawn stops at the first refusal.
    for (EffectObject& e : g_effect_objects) e.flags = 0;
    for (int i = 2; i < EFFECT_OBJECT_COUNT; i++) {
        g_effect_objects[i].flags = 1;
        g_effect_objects[i].slot = 0;
    }
    place_model();
    frame(0);
    EXPECT_EQ(live_kind92(), 2);
}

// The trails leave the leader 8 frames apart, 128 above it, and rise 16 a frame.
TEST_F(DrivenLeader, TrailsRiseFromTheLeaderEightFramesApart) {
    enter(121);
    place_model();
    frame(0);
    std::vector<EffectObject*> trails;
    for (EffectObject& e : g_effect_objects)
        if (e.flags && e.slot == 92 && e.mode >= 3) trails.push_back(&e);
    ASSERT_EQ(trails.size(), 4u);
    const int16_t ground = static_cast<int16_t>(leader().height >> 16);
    EXPECT_EQ(trails[0]->mode, 4);
    EXPECT_EQ(static_cast<int16_t>(trails[0]->height >> 16), ground + 128 + 16);
    EXPECT_EQ(trails[1]->mode, 3);
    for (int f = 0; f < 8; f++) frame(0);
    EXPECT_EQ(trails[1]->mode, 4);
    EXPECT_EQ(static_cast<int16_t>(trails[0]->height >> 16), ground + 128 + 16 * 9);
    EXPECT_GE(count("clut=0x78CA"), 2);
}

}  // namespace
