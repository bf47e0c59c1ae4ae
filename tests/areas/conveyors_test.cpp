// The conveyor bodies of areas 49, 117, 118, 169 and 171, run as effect kind 112 runs them, with
// three party actors on a flat map.
#include <gtest/gtest.h>

#include <cstring>

#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "effects/effects.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/party/party_actor.h"
#include "support/kits/effects_kit.h"
#include "support/kits/area_kit.h"
#include "support/kits/field_kit.h"

namespace {

constexpr uint16_t k_frozen = 0x400;          // g_field_flags: field actors frozen
constexpr uint16_t k_whole_cells = 0x1000;    // g_player_flags bit 12: steps twice as long
constexpr uint16_t k_moved = 0x2000;          // g_player_flags bit 13
constexpr int32_t k_half_cell = 0x8000;

// Effect kind 112's three steps around the body, as its owner runs them: nothing while the
// field actors are frozen; the current area's body; the members the mask names back in their
// control mode (mode 1, state 2 for the leader and 1 for the others, sub-states 0).
void conveyor_kind_frame(EffectObject& k, void (*body)()) {
    if (g_field_flags & k_frozen) return;
    g_current_object = &k;
    body();
    for (int i = 0; i < g_party_count; i++) {
        if (!(k.parameter & (1 << i))) continue;
        ObjectHead& h = g_party_actors[i].head;
        h.mode = 1;
        h.state = i == 0 ? 2 : 1;
        h.sub_state = h.sub_sub_state = 0;
    }
}

class Conveyors : public ::testing::Test {
protected:
    EffectObject belt{};
    void SetUp() override {
        g_field_flags = 0;
        g_player_flags = 0;
        g_mode_request = REQUEST_NONE;
        std::memset(g_global_flags, 0, sizeof g_global_flags);
        std::memset(g_module_flag_blocks, 0, sizeof g_module_flag_blocks);
        std::memset(g_party_actors, 0, sizeof g_party_actors);
        belt = EffectObject{};
        belt.flags = OBJ_ACTIVE;
        belt.slot = 112;
        std::memset(g_effect_objects, 0, sizeof g_effect_objects);
    }
    // Area `area` current on a flat 64 x 64 map with members 0, 2 and 4 in the party, each at
    // (cell x + 0.5, cell z) of its entry.
    void party_at(AreaKit& kit, const int (&cells)[3][2]) {
        kit.install();
        kit.use_map(FieldMapBuilder(64, 64));
        kit.party({0, 2, 4});
        g_party_count = 3;
        for (int i = 0; i < 3; i++) {
            ObjectHead& h = g_party_actors[i].head;
            h.x = cells[i][0] << 16 | k_half_cell;
            h.z = cells[i][1] << 16;
            h.facing = 3;
            g_party_actors[i].state.script.speed_index = 3;
        }
    }
    void frames(int n, void (*body)()) {
        for (int i = 0; i < n; i++) conveyor_kind_frame(belt, body);
    }
    static const ObjectHead& member(int i) { return g_party_actors[i].head; }
    static void member_on(int i, int cell_x, int cell_z) {
        g_party_actors[i].head.x = cell_x << 16 | k_half_cell;
        g_party_actors[i].head.z = cell_z << 16;
    }
};

TEST_F(Conveyors, PicksUpMembersOnTheBeltButNotOneHeldByAScene) {
    AreaKit kit(117);
    party_at(kit, {{38, 34}, {38, 33}, {20, 20}});
    g_player_flags = 0x02;  // member 1 held
    frames(1, area_117_run_conveyors);
    EXPECT_EQ(belt.parameter, 0x01);
    EXPECT_EQ(g_field_flags & 7, 0x01);
    EXPECT_EQ(member(0).facing & 7, 1);
    EXPECT_EQ(g_party_actors[0].state.script.speed_index, 2);
    EXPECT_EQ(member(0).z, 34 << 16);  // not moved in the frame it is picked up
    EXPECT_EQ(member(0).mode, 1);
    EXPECT_EQ(member(0).state, 2);
    frames(8, area_117_run_conveyors);
    EXPECT_EQ(member(1).z, 33 << 16);
    EXPECT_EQ(member(1).facing & 7, 3);
    EXPECT_EQ(belt.parameter & 0x02, 0);
    EXPECT_EQ(member(2).z, 20 << 16);  // on no belt
    // The member held by a scene is taken once the scene lets it go.
    g_player_flags = 0;
    frames(1, area_117_run_conveyors);
    EXPECT_EQ(belt.parameter, 0x03);
    EXPECT_EQ(member(1).state, 1);
}

TEST_F(Conveyors, CarriesHalfACellIn8FramesOrAStepOf16WithBit12ThenReleasesOffTheBelt) {
    for (bool whole : {false, true}) {
        SetUp();
        AreaKit kit(117);
        party_at(kit, {{38, 26}, {20, 20}, {21, 20}});
        g_player_flags = whole ? k_whole_cells : 0;
        const int length = whole ? 16 : 8;
        frames(1, area_117_run_conveyors);  // picked up
        for (int f = 1; f <= length; f++) {
            frames(1, area_117_run_conveyors);
            EXPECT_EQ(member(0).z, (26 << 16) - f * 4096) << whole << " " << f;
            EXPECT_EQ(member(0).step_frames, length - f) << whole << " " << f;
            EXPECT_TRUE(g_player_flags & k_moved);
        }
        // A step more carries it past the rectangle's edge (z 25); off the belt it is let go.
        frames(length + 2, area_117_run_conveyors);
        EXPECT_LT(member(0).z, 25 << 16) << whole;
        EXPECT_EQ(belt.parameter, 0) << whole;
        EXPECT_EQ(g_field_flags & 1, 0) << whole;
        const int32_t z = member(0).z;
        frames(2, area_117_run_conveyors);
        EXPECT_EQ(member(0).z, z) << whole;
        EXPECT_FALSE(g_player_flags & k_moved) << whole;
    }
}

TEST_F(Conveyors, AReversedBeltWalksTheMemberBackOverTheFramesSpent) {
    for (bool whole : {false, true}) {
        SetUp();
        AreaKit kit(118);
        party_at(kit, {{13, 70}, {20, 20}, {21, 20}});
        g_player_flags = whole ? k_whole_cells : 0;
        const int length = whole ? 16 : 8;
        frames(4, area_118_run_conveyors);  // picked up, then three frames of a step
        const int32_t start = 70 << 16;
        EXPECT_EQ(member(0).z, start - 3 * 4096) << whole;
        EXPECT_EQ(member(0).step_frames, length - 3) << whole;
        sys_set_flag(g_global_flags, 133);  // the switch of areas 117 and 118
        frames(3, area_118_run_conveyors);
        EXPECT_EQ(member(0).z, start) << whole;
        EXPECT_EQ(member(0).step_frames, 0) << whole;
        EXPECT_EQ(member(0).facing & 7, 5) << whole;
        // The next step goes the belt's new way.
        frames(1, area_118_run_conveyors);
        EXPECT_EQ(member(0).z, start + 4096) << whole;
    }
}

TEST_F(Conveyors, OnlyTheLeadersStepsMoveTheView) {
    AreaKit kit(117);
    party_at(kit, {{20, 20}, {38, 30}, {38, 32}});
    g_view_target_x = 0x123456;
    g_view_target_z = 0x654321;
    frames(3, area_117_run_conveyors);
    EXPECT_EQ(belt.parameter, 0x06);
    EXPECT_LT(member(1).z, 30 << 16);
    EXPECT_EQ(g_view_target_x, 0x123456);
    EXPECT_EQ(g_view_target_z, 0x654321);
    member_on(0, 38, 35);
    frames(2, area_117_run_conveyors);
    EXPECT_EQ(g_view_target_x, member(0).x);
    EXPECT_EQ(g_view_target_z, (35 << 16) - k_half_cell);
}

TEST_F(Conveyors, TheOppositeBeltsOfAreas169And171ReverseAMemberMidStep) {
    struct Case {
        uint16_t area;
        void (*body)();
        int x, z_first, z_second;
    };
    const Case cases[] = {{169, area_169_run_conveyors, 20, 3, 7}, {171, area_171_run_conveyors, 12, 3, 8}};
    for (const Case& c : cases) {
        SetUp();
        AreaKit kit(c.area);
        party_at(kit, {{c.x, c.z_first}, {40, 40}, {41, 40}});
        frames(3, c.body);  // picked up facing 7, two frames of a step
        EXPECT_EQ(member(0).facing & 7, 7) << c.area;
        const int32_t x = member(0).x;
        EXPECT_EQ(member(0).step_frames, 6) << c.area;
        g_party_actors[0].head.z = c.z_second << 16;  // now inside the second rectangle
        frames(1, c.body);
        EXPECT_EQ(member(0).facing & 7, 3) << c.area;
        EXPECT_EQ(member(0).x, x + 4096) << c.area;
        EXPECT_EQ(member(0).step_frames, 1) << c.area;
        // Their belts never reverse by a flag.
        for (int f = 0; f < 256; f++) sys_set_flag(g_global_flags, static_cast<uint8_t>(f));
        frames(2, c.body);
        EXPECT_EQ(member(0).facing & 7, 3) << c.area;
    }
}

TEST_F(Conveyors, Area49SetsItsBeltsForTheNextVisitEachFrameUntilItIsLeft) {
    AreaKit kit(49);
    party_at(kit, {{60, 40}, {20, 20}, {21, 20}});
    frames(2, area_049_run_conveyors);
    EXPECT_EQ(belt.parameter, 0x01);
    const int32_t z = member(0).z;
    g_mode_request = REQUEST_AREA_CHANGE;
    g_next_area = 50;
    for (int f = 0; f < 3; f++) {
        sys_set_flag(g_global_flags, 2);
        sys_clear_flag(g_global_flags, 3);
        frames(1, area_049_run_conveyors);
        EXPECT_FALSE(sys_test_flag(g_global_flags, 2)) << f;
        EXPECT_TRUE(sys_test_flag(g_global_flags, 3)) << f;
        EXPECT_EQ(member(0).z, z) << f;  // nothing moves
    }
    // A change to area 49 itself leaves the flags and the belts run on.
    g_next_area = 49;
    sys_set_flag(g_global_flags, 2);
    sys_clear_flag(g_global_flags, 3);
    frames(1, area_049_run_conveyors);
    EXPECT_TRUE(sys_test_flag(g_global_flags, 2));
    EXPECT_FALSE(sys_test_flag(g_global_flags, 3));
    EXPECT_NE(member(0).z, z);
    EXPECT_FALSE(g_player_flags & k_moved);  // cleared while a change is pending
}

TEST_F(Conveyors, Area49sBeltsStopWhileEitherStoryFlagIsSetAndNothingRunsWhileFrozen) {
    const struct {
        int module;
        uint8_t flag;
    } stops[] = {{9, 37}, {5, 58}};
    for (const auto& s : stops) {
        SetUp();
        AreaKit kit(49);
        party_at(kit, {{60, 40}, {20, 20}, {21, 20}});
        frames(2, area_049_run_conveyors);
        sys_set_flag(g_module_flag_blocks[s.module], s.flag);
        frames(1, area_049_run_conveyors);
        EXPECT_EQ(belt.parameter, 0) << s.module;
        EXPECT_EQ(g_field_flags & 1, 0) << s.module;
    }
    SetUp();
    AreaKit kit(117);
    party_at(kit, {{38, 30}, {20, 20}, {21, 20}});
    g_field_flags = k_frozen;
    frames(3, area_117_run_conveyors);
    EXPECT_EQ(belt.parameter, 0);
    EXPECT_EQ(member(0).z, 30 << 16);
}

TEST_F(Conveyors, FindRoutinesTakeTheFirstRectangleHoldingTheMemberEdgesIncluded) {
    AreaKit kit(49);
    party_at(kit, {{60, 40}, {20, 20}, {21, 20}});
    struct Case {
        uint8_t (*find)(uint8_t);
        int32_t x, z;
        uint8_t belt;
    };
    const Case cases[] = {
        {area_049_find_conveyor, 60 << 16, 32 << 16, 0},   {area_049_find_conveyor, 61 << 16, 50 << 16, 0},
        {area_049_find_conveyor, (61 << 16) + 1, 40 << 16, 255}, {area_049_find_conveyor, 28 << 16, 46 << 16, 6},
        {area_117_find_conveyor, 39 << 16, 36 << 16, 0},   {area_118_find_conveyor, 13 << 16, 67 << 16, 255},
        {area_169_find_conveyor, 26 << 16, 8 << 16, 1},    {area_171_find_conveyor, 7 << 16, 8 << 16, 1},
        {area_171_find_conveyor, 7 << 16, 4 << 16, 255},
    };
    for (const Case& c : cases) {
        g_party_actors[1].head.x = c.x;
        g_party_actors[1].head.z = c.z;
        EXPECT_EQ(c.find(1), c.belt) << std::hex << c.x << "," << c.z;
    }
    EXPECT_EQ(area_049_find_conveyor(3), 255);  // no such member
    area_049_set_conveyor_flags();
    EXPECT_FALSE(sys_test_flag(g_global_flags, 2));
    EXPECT_TRUE(sys_test_flag(g_global_flags, 3));
}

}  // namespace
