#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "field/actions/party_action_routines.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "support/doubles/party_doubles.h"
#include "support/kits/field_kit.h"

namespace {

using Fn = PartyActionUnitFn;

// The compositions' character ids, slot by slot.
constexpr uint8_t k_compositions[19][3] = {
    {0, 1, 2}, {0, 1, 5}, {0, 1, 6}, {0, 2, 5}, {0, 2, 6}, {0, 3, 4}, {0, 5, 6}, {2, 4, 7}, {2, 5, 7}, {2, 6, 7},
    {2, 7, 8}, {2, 7, 10}, {3, 4, 9}, {4, 5, 7}, {4, 6, 7}, {4, 7, 8}, {5, 6, 7}, {5, 7, 8}, {6, 7, 8},
};

// Each character's idle states 0-2 and character-action states (empty: the action ends at once).
const std::vector<Fn> k_idle_routines[11] = {
    {fld_idle_choose_lead_pose, fld_idle_turn_then_lead_pose, fld_action_end_after_animation},
    {fld_idle_face_away, fld_idle_turn_then_pose_away, fld_action_end_after_animation},
    {fld_idle_face_viewer, fld_idle_turn_then_pose_a, fld_action_end_after_animation},
    {fld_idle_face_viewer, fld_idle_turn_then_pose_a, fld_action_end_after_animation},
    {fld_idle_face_viewer, fld_idle_turn_then_pose_b, fld_action_end_after_animation},
    {fld_idle_face_viewer, fld_idle_turn_then_pose_b, fld_action_end_after_animation},
    {fld_idle_face_viewer, fld_idle_turn_then_pose_b, fld_idle_loop_flourish},
    {fld_idle_face_viewer_except_module_15, fld_idle_turn_then_pose_b, fld_action_end_after_animation},
    {fld_idle_face_viewer, fld_idle_turn_then_pose_a, fld_action_end_after_animation},
    {},
    {},
};
const std::vector<Fn> k_character_routines[11] = {
    {fld_strike_aim, fld_strike_swing, fld_strike_recover},
    {fld_shot_start, fld_shot_wait},
    {fld_push_start, fld_push_step},
    {fld_heavy_strike_fast, fld_bump_strike_fast},
    {},
    {fld_throw_aim, fld_throw_release, fld_throw_recover},
    {fld_heavy_strike_slow, fld_bump_strike_slow},
    {fld_strike_aim_step_test, fld_strike_swing, fld_strike_recover},
    {fld_shot_start, fld_shot_wait},
    {},
    {},
};

std::vector<Fn> routines(const PartyActionStates& s) { return {s.states, s.states + s.count}; }

// A composition and place holding character id `id`.
std::pair<uint8_t, uint8_t> place_of(uint8_t id) {
    for (uint8_t c = 0; c < 19; c++)
        for (uint8_t s = 0; s < 3; s++)
            if (k_compositions[c][s] == id) return {c, s};
    return {0, 0};
}

class IdleActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        party_doubles_reset();
        ASSERT_TRUE(kit_open_map(FieldMapBuilder(20, 20)));
        kit_load_models(3, 96, 4);
        g_event_module = 0;
        g_area_flags = 0;
        std::memset(g_module_flag_blocks[1], 0, sizeof g_module_flag_blocks[1]);
        set_party_size(2);
    }
    void TearDown() override {
        g_current_object = nullptr;
        g_party_member_current = nullptr;
        g_party_file = 0;
        g_event_module = 0;
    }
    static void set_party_size(int n) {
        for (int i = 0; i < 3; i++) g_party_members[i] = i < n ? static_cast<uint8_t>(i) : 255;
    }
    // The member of character `id` just starting its idle action at `facing`.
    PartyActor& member(uint8_t id, uint8_t facing) {
        const auto [c, s] = place_of(id);
        g_party_file = c;
        PartyActor& p = kit_party_member(0, 10, 10, facing);
        p.character.character_id = id;
        p.head.model_id = s;
        p.head.mode = 6;
        p.head.state = 0;
        p.head.step_frames = 2;
        p.walk.action = PARTY_ACTION_IDLE;
        fld_set_animation(facing);
        return p;
    }
    // One frame of the idle unit of the current composition.
    static void frame() {
        g_current_object = &g_party_actors[0].head;
        g_party_member_current = &g_party_actors[0];
        g_idle_action_units[g_party_file & 127]();
    }
    // Frames until the flourish is chosen (state 2); the facings seen after each frame.
    std::vector<int> turn() {
        std::vector<int> seen;
        for (int i = 0; i < 40 && g_party_actors[0].head.state != 2 && g_party_actors[0].walk.action; i++) {
            frame();
            seen.push_back(g_party_actors[0].head.facing & 7);
        }
        return seen;
    }
};

TEST_F(IdleActionsTest, TheCompositionTableIsTheRosters) {
    for (int c = 0; c < 19; c++)
        for (int s = 0; s < 3; s++) EXPECT_EQ(g_party_model_set_ids[c][s], k_compositions[c][s]) << c << "/" << s;
}

// Every slot entry of both tables is the routine set of the character in that place.
TEST_F(IdleActionsTest, EverySlotRunsItsCharactersRoutines) {
    for (int c = 0; c < 19; c++)
        for (int s = 0; s < 3; s++) {
            const uint8_t id = k_compositions[c][s];
            SCOPED_TRACE(testing::Message() << "composition " << c << " slot " << s << " character " << int(id));
            EXPECT_EQ(routines(g_idle_action_slots[c][s]), k_idle_routines[id]);
            EXPECT_EQ(routines(g_character_action_slots[c][s]), k_character_routines[id]);
        }
}

// The units reach their own composition's row: in state 2 only character 6 loops, and the
// places of characters 9 and 10 end the action at once; a character with no character action
// ends it in its first frame.
TEST_F(IdleActionsTest, EachUnitDispatchesOnItsOwnRowBySlotAndState) {
    for (uint8_t c = 0; c < 19; c++)
        for (uint8_t s = 0; s < 3; s++) {
            const uint8_t id = k_compositions[c][s];
            SCOPED_TRACE(testing::Message() << "composition " << int(c) << " slot " << int(s));
            party_doubles_reset();
            PartyActor& p = kit_party_member(0, 10, 10, 3);
            p.head.model_id = s;
            p.head.state = 2;
            p.walk.action = PARTY_ACTION_IDLE;
            fld_set_animation(64);
            g_idle_action_units[c]();
            EXPECT_EQ(party_count("btl_loop_animation"), id == 6 ? 1 : 0);
            EXPECT_EQ(p.walk.action, id >= 9 ? PARTY_ACTION_NONE : PARTY_ACTION_IDLE);

            p.walk.action = PARTY_ACTION_CHARACTER;
            p.head.state = 3;  // past every character's states
            g_character_action_units[c]();
            EXPECT_EQ(p.walk.action == PARTY_ACTION_NONE, id == 4 || id >= 9);
        }
}

TEST_F(IdleActionsTest, TurnDirectionTakesTheShortWayAndAHalfTurnBackwards) {
    struct Case {
        uint8_t from, to;
        int8_t way;
    };
    const Case cases[] = {{3, 3, 1}, {4, 3, -1}, {7, 3, -1}, {0, 3, 1}, {2, 3, 1},
                          {0, 5, -1}, {1, 5, -1}, {6, 5, -1}, {5, 1, -1}, {4, 1, -1}};
    for (const Case& c : cases) {
        kit_party_member(0, 5, 5, c.from);
        EXPECT_EQ(fld_turn_direction(c.to), c.way) << int(c.from) << " to " << int(c.to);
    }
}

// Character 0 with the story flag set in a party of two turns to facing 3 an eighth every 2
// frames, each step showing the pose of its facing, and picks its flourish on arrival.
TEST_F(IdleActionsTest, TurningStepsEveryTwoFramesTheShortWay) {
    sys_set_flag(g_module_flag_blocks[1], 22);
    member(0, 7);
    EXPECT_EQ(turn(), (std::vector<int>{7, 7, 6, 6, 5, 5, 4, 4, 3}));
    EXPECT_EQ(g_party_actors[0].head.animation, 64);

    member(0, 0);
    EXPECT_EQ(turn(), (std::vector<int>{0, 0, 1, 1, 2, 2, 3}));
    member(0, 7);
    frame();
    frame();
    frame();
    EXPECT_EQ(g_party_actors[0].head.animation, 6);  // the pose of the new facing
}

TEST_F(IdleActionsTest, FlourishesBySideAndCharacter) {
    struct Case {
        const char* what;
        uint8_t id, facing;
        bool story_flag;
        int party;
        uint8_t area_flags;
        uint8_t target, flourish;
    };
    const Case cases[] = {
        {"pose a, near side", 2, 4, false, 2, 0, 3, 65},
        {"pose a, far side", 8, 6, false, 2, 0, 5, 64},
        {"pose b, near side", 4, 4, false, 2, 0, 3, 64},
        {"pose b, already facing", 5, 5, false, 2, 0, 5, 65},
        {"away, facing 4", 1, 4, false, 2, 0, 1, 64},
        {"away, far side", 1, 6, false, 2, 0, 7, 65},
        {"lead pose before the story flag", 0, 3, false, 1, 0, 5, 65},
        {"lead pose alone, facing 4", 0, 4, true, 1, 0, 5, 82},
        {"lead pose alone, near side", 0, 2, true, 1, 0, 3, 80},
        {"lead pose alone in an area without it", 0, 4, true, 1, 0x40, 3, 64},
        {"lead pose with company", 0, 6, true, 2, 0, 3, 64},
        {"character 7 outside module 15", 7, 4, false, 2, 0, 3, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(g_module_flag_blocks[1], 0, sizeof g_module_flag_blocks[1]);
        if (c.story_flag) sys_set_flag(g_module_flag_blocks[1], 22);
        set_party_size(c.party);
        g_area_flags = c.area_flags;
        PartyActor& p = member(c.id, c.facing);
        turn();
        EXPECT_EQ(p.head.state, 2);
        EXPECT_EQ(p.head.facing, c.target);
        EXPECT_EQ(p.head.animation, c.flourish);
        // Flourish 80 starts at its second frame pair.
        EXPECT_EQ(p.head.sequence_position, c.flourish == 80 ? 4 : 2);
        // It plays once, then the action is over.
        int frames = 0;
        while (p.walk.action && frames < 20) frame(), frames++;
        EXPECT_EQ(frames, c.flourish == 80 ? 3 : 4);
    }
}

TEST_F(IdleActionsTest, SomeMembersHaveNoIdleAction) {
    for (uint8_t id : {9, 10}) {
        PartyActor& p = member(id, 4);
        frame();
        EXPECT_EQ(p.walk.action, PARTY_ACTION_NONE);
    }
    g_event_module = 15;
    PartyActor& p = member(7, 4);
    frame();
    EXPECT_EQ(p.walk.action, PARTY_ACTION_NONE);
}

// Character 6 loops its flourish with the battle's step until the caller ends the action.
TEST_F(IdleActionsTest, CharacterSixLoopsItsFlourish) {
    PartyActor& p = member(6, 5);
    turn();
    EXPECT_EQ(p.head.animation, 65);
    for (int i = 0; i < 30; i++) frame();
    EXPECT_EQ(p.walk.action, PARTY_ACTION_IDLE);
    EXPECT_EQ(party_count("btl_loop_animation"), 30);
    EXPECT_EQ(p.head.animation, 65);
}

}  // namespace
