// Area 189 and leader mode 13: the turns and steps, the step end's counters (the alternate map
// state, the supply, hunger, the encounters, the way round the map), the exits, the choices and
// routine 50. The mode runs frame by frame on the leader with the pad held through kit_hold_pad;
// the ground is the block-tiled height field of a 96 x 96 map.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "areas/a189_199/area_189.h"
#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map_commands.h"
#include "field/map/map_window.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "platform/input.h"
#include "platform/random.h"
#include "support/doubles/story_doubles.h"
#include "support/kits/area_cases.h"
#include "support/kits/effects_kit.h"
#include "support/kits/pad_kit.h"

namespace {

using C = AreaCase;
// World positions are 16.16 fixed point, so one cell is 65536 units: cells(30) is 0x1E0000 and a
// half cell is 0x8000. The product has to fit an int32_t, which keeps the argument below 32768;
// the largest used here is 7936.
constexpr int32_t cells(double c) { return static_cast<int32_t>(c * 65536); }

// Both helpers reach party actor 0: this one gives its head, with the state, facing and position,
// and leader_actor() the whole actor, needed for the walk counters.
ObjectHead& leader() { return g_party_actors[0].head; }
PartyActor& leader_actor() { return g_party_actors[0]; }

// Starts each test with the leader standing in state 2, ready for the pad. As the tests see them,
// states 0 and 1 start the mode up, 3 is a step under way and 4 a turn. A test that ends in
// another state has to put 2 back before it presses anything else.
class Mode13 : public ::testing::Test {
protected:
    // The two resets come first, since the lines after them set values on top of what they leave.
    void SetUp() override {
        area_case_reset(189);
        story_doubles_reset();
        g_pad1 = PadState{};
        g_leader_input = 0;
        g_alt_map_state = 0;
        g_field_flags = 0;
        g_leader_step_count = 0;
        for (uint16_t& w : g_button_map) w = 0;
        g_button_map[0] = PAD_CIRCLE;
        g_button_map[2] = PAD_TRIANGLE;
        // 100 steps lie well short of the half cycle at 480 and the full one at 960, and a supply
        // of 240 keeps hunger out. A test that wants one of these sets its own numbers.
        g_game_state.travel_steps = 100;
        g_game_state.travel_cycles = 0;
        g_game_state.travel_supply = 240;
        g_game_state.travel_hunger_steps = 0;
        g_game_state.travel_hunger_stage = 0;
        for (CharacterRecord& r : g_character_records) r = CharacterRecord{};
        ObjectHead& o = leader();
        o.mode = 13;
        o.state = 2;
        o.facing = 6;  // +x
        o.x = cells(4000);
        o.z = cells(4500);
        // Far above the number of steps a test takes, so that no encounter interrupts it by
        // chance. The encounter test puts a small number here instead.
        leader_actor().walk.encounter_counter = 60000;
        // The view turns against the facing: 16 facings of 256 units make the full 4096. Facing 6
        // gives (2 - 6) & 15 = 12, so 3072; the mask brings the negative difference back into 0 to
        // 15.
        g_view_yaw = static_cast<int16_t>(((2 - 6) & 15) * 256);
        g_current_object = &o;
        g_party_member_current = &leader_actor();
    }
    void TearDown() override {
        kit_hold_pad(0);
        g_leader_input = 0;
    }
    // Runs one frame of the mode. The pad goes both to the input kit and to g_leader_input, and
    // the current object is set anew each time, so a test may call this without preparing either.
    static void frame(uint16_t pad = 0) {
        kit_hold_pad(pad);
        g_leader_input = pad;
        g_current_object = &leader();
        area_189_run_leader_mode13();
    }
    // One whole step forward, then its end; false when the step did not begin.
    static bool step() {
        frame(PAD_UP);
        if (leader().state != 3) return false;
        while (leader().state == 3) frame(0);
        return true;
    }
    // Calls the step end directly, without the eight frames of movement before it. The request is
    // cleared before each call, so whatever stands in g_mode_request afterwards comes from the
    // last one.
    static void step_ends(int n) {
        for (int i = 0; i < n; i++) {
            g_mode_request = REQUEST_NONE;
            area_189_mode13_step_end();
        }
    }
};

TEST_F(Mode13, ATurnTakes16FramesPerFacingAndAStepOneCellOverTheGround) {
    // Kept before the press, because the turn changes the view's yaw: from 3072 at facing 6 to
    // 2816 at facing 7.
    const int16_t yaw = g_view_yaw;
    frame(PAD_RIGHT);
    EXPECT_EQ(leader().facing, 7);
    EXPECT_EQ(leader().state, 4);
    // The frame that took the press is already the first of the 16, hence the start at 1. The
    // bound of 100 ends the loop if the turn never does, and the count then fails the check.
    int frames = 1;
    while (leader().state == 4 && frames < 100) {
        frame(0);
        frames++;
    }
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(g_view_yaw, (yaw - 256) & 0xFFF);
    EXPECT_EQ(leader_actor().walk.action, 0);
    frame(PAD_LEFT);
    EXPECT_EQ(leader().facing, 6);

    // Forward on a rising ground: 8 frames take the leader one cell along facing 6 (+x) and up
    // to the ground ahead.
    while (leader().state == 4) frame(0);
    // Cell (4001, 4500) of the world shows record (65, 84) of the height field: 3 steps up.
    FieldMapBuilder ground(96, 96);
    ground.flat(65, 84, 3);
    fx_kit_load_map(ground);
    const int32_t x = leader().x;
    frame(PAD_UP);
    ASSERT_EQ(leader().state, 3);
    // Three steps of the height field are 96 units, 32 each. Spread over the 8 frames of movement
    // that makes 12 units a frame, in 16.16.
    EXPECT_EQ(leader().vertical_velocity, (96 << 16) / 8);
    int step_frames = 1;
    while (leader().state == 3) {
        frame(0);
        step_frames++;
    }
    EXPECT_EQ(step_frames, 9);  // 8 frames of movement, then the step's end
    EXPECT_EQ(leader().x, x + cells(1));
    EXPECT_EQ(leader().height >> 16, 96);
    EXPECT_EQ(g_view_target_x, leader().x);
    EXPECT_EQ(g_leader_step_count, 1);
    EXPECT_EQ(g_game_state.travel_steps, 101);
    // The alternate state is 0 here, so the step costs 3 of the 240.
    EXPECT_EQ(g_game_state.travel_supply, 237);
}

TEST_F(Mode13, TheStartRestoresTheFacingAndRollsTheEncounterCounter) {
    // Each row equips up to two accessories and names the expected counter. The two go to
    // different members and different slots, so the rows also show that both members and both
    // slots are searched.
    struct Case {
        const char* what;
        uint8_t accessory_0, accessory_1;
        uint8_t alt;
        // Doubling the factor keeps the half in whole numbers: 4 is twice the roll, 2 the roll
        // itself and 1 half of it, rounded down. A roll of 151 gives 302, 151 and 75.
        int times_x2;  // the counter as a multiple of the roll, times 2
    };
    const Case cases[] = {
        {"none, alternate state 0", 0, 0, 0, 4},  {"none, alternate state 1", 0, 0, 1, 2},
        {"accessory 21", 21, 0, 1, 4},            {"accessory 20", 0, 20, 1, 1},
        {"both: doubled then halved", 21, 20, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_party_members[0] = 3;
        g_party_members[1] = 5;
        g_character_records[0].character_id = 3;
        g_character_records[0].accessories[0] = c.accessory_0;
        g_character_records[1].character_id = 5;
        g_character_records[1].accessories[1] = c.accessory_1;
        g_alt_map_state = c.alt;
        plat_rand_reset();
        // Draws the number the mode is going to draw, then resets the generator so that the mode
        // gets the same one. This holds only while the encounter roll is the mode's first draw
        // after the reset. The roll lies between 150 and 181.
        const uint32_t roll = (plat_rand() & 31) + 150;
        plat_rand_reset();
        g_return_point.facing = 11;
        // The six flags an encounter sets by region, set here beforehand so that their clearing
        // shows.
        const uint8_t cleared[] = {117, 118, 139, 140, 141, 142};
        for (uint8_t f : cleared) sys_set_flag(g_global_flags, f);
        leader().state = 0;
        frame(0);
        EXPECT_EQ(leader().state, 1);
        EXPECT_EQ(leader().facing, 11);
        // For facing 11 this is (2 - 11) & 15 = 7, so 1792.
        EXPECT_EQ(g_view_yaw, ((2 - 11) & 15) * 256);
        EXPECT_EQ(g_view_tilt, -750);
        EXPECT_EQ(g_camera_offset_z, -3456);
        for (uint8_t f : cleared) EXPECT_FALSE(sys_test_flag(g_global_flags, f)) << int(f);
        EXPECT_EQ(leader_actor().walk.encounter_counter, roll * c.times_x2 / 2);
        frame(0);
        EXPECT_EQ(leader().state, 2);
    }
}

// The step end's counters, one step at a time.
TEST_F(Mode13, TheHalfCyclesGiveSupplyOnlyWhileThereIsSome) {
    // A row holds the state before one step end and what is expected after it. The step is counted
    // first: 479 becomes 480, the half cycle, and 959 becomes 960, which wraps to 0 and adds a
    // cycle. The supply is charged by the new state, not the old: 100 + 8 - 3 = 105 at 480, but
    // 100 + 8 - 1 = 107 at the wrap.
    const struct {
        uint16_t steps;
        uint8_t supply, alt;
        uint8_t supply_after, alt_after;
        uint16_t message;
    } cases[] = {
        {479, 100, 1, 105, 0, 5},  // +8, then -3 in the plain state
        {479, 0, 1, 0, 0, 5},
        {959, 100, 0, 107, 1, 6},  // +8, then -1 in the alternate state
        {959, 0, 0, 0, 1, 6},
        {200, 100, 0, 97, 0, 0},
        {200, 100, 1, 99, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        g_game_state.travel_steps = c.steps;
        g_game_state.travel_supply = c.supply;
        g_game_state.travel_cycles = 3;
        g_alt_map_state = c.alt;
        // The alternate state is held twice, here in bit 0 and in g_alt_map_state, and the two
        // have to agree before and after the step end.
        g_event_scene_flags = c.alt;
        g_message_id = 0;
        step_ends(1);
        EXPECT_EQ(g_game_state.travel_supply, c.supply_after);
        EXPECT_EQ(g_alt_map_state, c.alt_after);
        EXPECT_EQ(g_event_scene_flags & 1, c.alt_after);
        if (c.message) {
            EXPECT_EQ(g_message_id, c.message);
            EXPECT_EQ(g_mode_request, REQUEST_MESSAGE);
        }
        EXPECT_EQ(g_game_state.travel_cycles, c.steps == 959 ? 4 : 3);
        EXPECT_EQ(g_game_state.travel_steps, c.steps == 959 ? 0 : c.steps + 1);
    }
    // The last of the supply: message 1 and the leader stands.
    g_alt_map_state = 0;
    // Ten steps are far from a half cycle, so message 5 or 6 cannot take the place of message 1.
    // The supply of 2 is less than the plain step's cost of 3 and has to stop at 0.
    g_game_state.travel_steps = 10;
    g_game_state.travel_supply = 2;
    g_message_id = 0;
    leader().state = 3;
    step_ends(1);
    EXPECT_EQ(g_game_state.travel_supply, 0);
    EXPECT_EQ(g_message_id, 1);
    EXPECT_EQ(leader().state, 2);
}

TEST_F(Mode13, HungerTakesTwoPercentFourTimesThenAPenaltyPointAndNobodyDropsBelowOne) {
    g_player_flags = 0x20;  // no encounters
    g_game_state.travel_supply = 0;
    // Four members for four outcomes: strong takes each hurt in full, weak reaches the floor of 1,
    // down is at 0 and must not be raised to that floor, and capped already has 9 penalty points,
    // which do not grow.
    CharacterRecord& strong = g_character_records[0];
    CharacterRecord& weak = g_character_records[1];
    CharacterRecord& down = g_character_records[2];
    CharacterRecord& capped = g_character_records[3];
    for (CharacterRecord* r : {&strong, &weak, &down, &capped}) {
        r->base.max_hp = 1000;
        r->hp = 1000;
    }
    weak.hp = 30;
    down.hp = 0;
    capped.knockout_count = 9;
    std::vector<uint16_t> strong_hp;
    std::vector<int> hurt_at;
    // Five intervals of at most 15 steps need 75, so 120 leaves room. The loop stops at the first
    // penalty point, which comes with the fifth hurt.
    for (int s = 1; s <= 120 && strong.knockout_count == 0; s++) {
        const uint16_t before = strong.hp;
        step_ends(1);
        if (strong.hp != before) {
            strong_hp.push_back(strong.hp);
            hurt_at.push_back(s);
        }
    }
    // Four hurts of 20, then the point: a tenth off the maximum, which the HP follows down.
    EXPECT_EQ(strong_hp, (std::vector<uint16_t>{980, 960, 940, 920, 900}));
    EXPECT_EQ(strong.knockout_count, 1);
    // A hurt is 2 percent of the maximum, 20 here: 30 falls to 10, then to 1, and stays there.
    EXPECT_EQ(weak.hp, 1);
    EXPECT_EQ(weak.knockout_count, 1);
    EXPECT_EQ(down.hp, 0);
    EXPECT_EQ(capped.knockout_count, 9);
    EXPECT_EQ(g_area_effect_state, 2);
    EXPECT_EQ(g_game_state.travel_hunger_stage, 0);
    // In the plain state 8 to 15 steps lie between two hurts.
    for (size_t i = 1; i < hurt_at.size(); i++) {
        EXPECT_GE(hurt_at[i] - hurt_at[i - 1], 8);
        EXPECT_LE(hurt_at[i] - hurt_at[i - 1], 15);
    }
}

TEST_F(Mode13, TheAlternateStateLengthensTheHungerIntervalBy20) {
    g_player_flags = 0x20;
    g_game_state.travel_supply = 0;
    g_character_records[0].base.max_hp = 1000;
    g_character_records[0].hp = 1000;
    for (uint8_t alt : {0, 1}) {
        g_alt_map_state = alt;
        // The interval is counted from zero in each pass, so the first change of HP falls after 8
        // to 15 steps in the plain state and 28 to 35 in the alternate one.
        g_game_state.travel_hunger_steps = 0;
        int first = 0;
        for (int s = 1; s <= 60 && !first; s++) {
            const uint16_t before = g_character_records[0].hp;
            g_mode_request = REQUEST_NONE;
            area_189_mode13_step_end();
            g_alt_map_state = alt;  // held, whatever the cycle says
            if (g_character_records[0].hp != before) first = s;
        }
        EXPECT_GE(first, 8 + 20 * alt) << int(alt);
        EXPECT_LE(first, 15 + 20 * alt) << int(alt);
    }
}

TEST_F(Mode13, AnEncounterSetsItsRegionsFlagAndSendsThePartyToArea125) {
    // The points sit inside or on the edge of 256-cell blocks, such as 4352 + 255 for a block's
    // last row. The final row belongs to none of the six regions: the encounter still comes, but
    // no flag is set.
    const struct {
        double x, z;
        int flag;
    } cases[] = {{2816 + 3, 3840 + 200, 117}, {5376, 4352 + 255, 118}, {3072 + 100, 5120, 139},
                 {4096, 4352, 140},           {7424 + 7, 5888, 141},    {5120, 5120 + 9, 142},
                 {4000, 4500, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        std::memset(g_global_flags, 0, sizeof g_global_flags);
        leader().x = cells(c.x);
        leader().z = cells(c.z);
        leader().facing = 6;
        // The step end raises the count from 4 to 5, which reaches the counter of 5 and starts the
        // encounter. With the counter at 9, further down, the same step is too early.
        leader_actor().walk.encounter_counter = 5;
        g_leader_step_count = 4;
        g_mode_request = REQUEST_NONE;
        area_189_mode13_step_end();
        EXPECT_EQ(g_leader_step_count, 0);
        for (int f : {117, 118, 139, 140, 141, 142}) EXPECT_EQ(sys_test_flag(g_global_flags, static_cast<uint8_t>(f)), f == c.flag) << f;
        EXPECT_EQ(g_mode_request, REQUEST_AREA_CHANGE);
        EXPECT_EQ(g_next_area, 125);
        EXPECT_EQ(g_next_area_x, 0x190000);
        EXPECT_EQ(g_area_entry_index, 4);
        // The facing to come back with is the leader's 6 or a neighbour on either side, so the
        // test accepts 5 to 7.
        EXPECT_GE(g_return_point.facing, 5);
        EXPECT_LE(g_return_point.facing, 7);
    }
    // Not yet, or not at all with bit 0x20.
    g_mode_request = REQUEST_NONE;
    leader_actor().walk.encounter_counter = 9;
    g_leader_step_count = 4;
    area_189_mode13_step_end();
    EXPECT_EQ(g_mode_request, REQUEST_NONE);
    g_player_flags = 0x20;
    g_leader_step_count = 20;
    area_189_mode13_step_end();
    EXPECT_EQ(g_mode_request, REQUEST_NONE);
}

TEST_F(Mode13, TheMapWrapsBy256Cells) {
    // The map holds x from 2560 to 7935 and z from 3584 to 6399. A leader outside is moved by 256
    // cells, not to the opposite edge: x 2559 becomes 2815 and x 7936 becomes 7680. The rows at
    // 2560 and at (7935, 6399) are the last cells left alone.
    const struct {
        double x, z, x_after, z_after;
    } cases[] = {
        {2304 + 255, 4500, 2304 + 255 + 256, 4500}, {2560, 4500, 2560, 4500},
        {4000, 3328 + 10, 4000, 3328 + 10 + 256},   {7936, 4500, 7936 - 256, 4500},
        {4000, 6400 + 3, 4000, 6400 + 3 - 256},     {7935, 6399, 7935, 6399},
    };
    g_player_flags = 0x20;
    for (const auto& c : cases) {
        leader().x = cells(c.x);
        leader().z = cells(c.z);
        step_ends(1);
        EXPECT_EQ(leader().x, cells(c.x_after)) << c.x;
        EXPECT_EQ(leader().z, cells(c.z_after)) << c.z;
        EXPECT_EQ(g_view_target_x, leader().x);
        EXPECT_EQ(g_view_target_z, leader().z);
    }
}

TEST_F(Mode13, TheRefusedRegionsAndModule14sSend) {
    // Facing 10 (+z) into the south region.
    leader().facing = 10;
    // From z 6143 the step would lead to 6144, where it is refused: the leader stays in state 2
    // and does not move.
    leader().x = cells(4500);
    leader().z = cells(6143);
    frame(PAD_UP);
    EXPECT_EQ(leader().state, 2);
    EXPECT_EQ(g_message_id, 2);
    EXPECT_EQ(leader().x, cells(4500));
    // The north-east region only once module 14's flag 4 is set.
    g_mode_request = REQUEST_NONE;
    leader().facing = 2;  // -z
    leader().x = cells(5400);
    leader().z = cells(3585);
    frame(PAD_UP);
    EXPECT_EQ(leader().state, 3);
    // The step just accepted is still under way, so the state and z are put back by hand to try
    // the same step again with the flag set.
    leader().state = 2;
    leader().z = cells(3585);
    sys_set_flag(g_module_flag_blocks[14], 4);
    frame(PAD_UP);
    EXPECT_EQ(leader().state, 2);
    EXPECT_EQ(g_message_id, 3);
    // Its flag 4 clear, a step's end at (5632..6143, up to 4351) sends the party to area 196.
    sys_clear_flag(g_module_flag_blocks[14], 4);
    g_mode_request = REQUEST_NONE;
    leader().x = cells(5700);
    leader().z = cells(4200);
    step_ends(1);
    EXPECT_EQ(g_mode_request, REQUEST_AREA_CHANGE);
    EXPECT_EQ(g_next_area, 196);
}

TEST_F(Mode13, StartLeavesForTown191Or192ByTheAlternateState) {
    for (uint8_t alt : {0, 1}) {
        g_alt_map_state = alt;
        g_mode_request = REQUEST_NONE;
        g_return_point_armed = 0;
        leader().state = 2;
        // The pad is let go first, so that Start goes down anew in the second pass too.
        kit_hold_pad(0);
        frame(PAD_START);
        EXPECT_EQ(g_mode_request, REQUEST_AREA_CHANGE);
        EXPECT_EQ(g_next_area, alt ? 192 : 191);
        EXPECT_EQ(g_next_area_x, cells(alt ? 19 : 30));
        EXPECT_EQ(g_next_area_z, cells(22));
        EXPECT_EQ(g_area_entry_index, 4);
        EXPECT_EQ(g_return_point.area, 189);
        EXPECT_EQ(g_return_point.x, leader().x);
        EXPECT_EQ(g_return_point_armed, 1);
    }
    // The camp menu, unless bit 0x40 holds it off.
    g_mode_request = REQUEST_NONE;
    kit_hold_pad(0);
    frame(PAD_TRIANGLE);
    EXPECT_EQ(g_mode_request, REQUEST_CAMP_MENU);
    g_mode_request = REQUEST_NONE;
    g_player_flags = 0x40;
    kit_hold_pad(0);
    frame(PAD_TRIANGLE);
    EXPECT_EQ(g_mode_request, REQUEST_NONE);
}

TEST(Area189, TheEntryTheChoicesAndRoutine50) {
    area_case_check({
        {"entry, flag 130", 189, C::ENTRY, 0, 0,
         [] {
             g_field_draw_flags = 0;
             sys_set_flag(g_global_flags, 130);
         },
         {}, 0, nullptr, [] { EXPECT_EQ(g_field_draw_flags, 31); }},
        {"entry", 189, C::ENTRY, 0, 0, [] { g_field_draw_flags = 0; }, {}, 0, nullptr,
         [] { EXPECT_EQ(g_field_draw_flags, 0); }},
        {"choice 0 yes", 189, C::CHOICE, 0, 0, nullptr, {"close", "routine 50 state 0 param 0"}},
        {"choice 1 yes", 189, C::CHOICE, 1, 0, nullptr, {"close", "routine 50 state 1 param 0"}},
        {"choice 1 no", 189, C::CHOICE, 1, 1, nullptr, {"close"}},
        {"routine 50 to area 193", 189, C::CALL, 0, 0,
         [] {
             // The state is left at its start value, which leads to area 193. The coordinates in
             // the expected call are 16.16 as well: 1736704 is cell 26.5 and 1835008 is cell 28.
             g_event_routine = 50;
             g_event_scene_flags = 1;
             fld_lock_player();
         },
         {"routine 0 state 0 param 0", "area 193 1736704 1835008 1", "unlock"}, 0, area_189_event_routine_50,
         [] { EXPECT_EQ(g_event_scene_flags & 1, 0); }},
        {"routine 50 to area 150", 189, C::CALL, 0, 0,
         [] {
             // State 1 leads to area 150 instead, at cells 24 and 48. The player is not locked in
             // this case, and no unlock is expected.
             g_event_routine = 50;
             g_event_routine_state = 1;
         },
         {"routine 0 state 0 param 0", "area 150 1572864 3145728 1"}, 0, area_189_event_routine_50},
        {"routine 50 waits for the message", 189, C::CALL, 0, 0,
         [] {
             // While the message is still requested the routine must do nothing, hence the empty
             // list of calls.
             g_event_routine = 50;
             g_mode_request = REQUEST_MESSAGE;
         },
         {}, 0, area_189_event_routine_50},
    });
}

}  // namespace
