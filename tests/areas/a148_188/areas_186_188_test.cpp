// Areas 186 to 188: the choices, callouts, hooks and routines as a table of cases; the ride of
// 186 with its scene shifts; the return trip of 187's record object; routine 43 across the reload
// of area 188.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "areas/a148_188/area_186_188.h"
#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/global_events.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/story_names.h"
#include "menus/subscreen_state.h"
#include "support/kits/area_cases.h"
#include "routine_cases.h"

namespace {

using C = AreaCase;

// Choices that set a service write to the talked actor, so it must be chosen before the choice
// runs.
void talking_to(int k) { g_talked_actor = &g_field_actors[k]; }
// The choices leave the service number in the actor's carrier field; it is cut to a byte here for
// the comparison.
uint8_t service_kind(int k) { return static_cast<uint8_t>(g_field_actors[k].head.carrier); }
// Places actor 0 for callout 0. The routine parameter picks the row it walks to: 34 for parameter
// 0 and 71 for parameter 1.
void walker(int32_t z, uint8_t facing, uint8_t param) {
    g_field_actors[0].head.z = z;
    g_field_actors[0].head.facing = facing;
    g_field_actors[0].script.speed_index = 2;
    g_event_routine_param = param;
}

// Rows come in pairs around a condition, such as module 12 against module 13 or the row before the
// goal against the goal itself. The log is compared in full, so a row with only "close" also
// proves that no routine, lock or scene was started.
TEST(Areas186To188, TheChoicesCalloutsHooksAndRoutines) {
    area_case_check({
        {"the last service", 187, C::CHOICE, 0, 5, [] { talking_to(2); }, {"close"}, 0, nullptr,
         [] { EXPECT_EQ(service_kind(2), 9); }},
        {"answer 0 sends routine 29 home", 187, C::CHOICE, 1, 0, [] { routine(29, 1); }, {"close", "routine 29 state 2 param 0"}},
        {"another answer", 187, C::CHOICE, 1, 1, [] { routine(29, 1); }, {"close"}},
        {"handler 14 leaves the state", 187, C::CALL, 0, 0, [] { g_event_routine_state = 3; }, {"routine 29 state 3 param 0"}, 0,
         [] { EXPECT_EQ(g_object_handlers[14](&g_field_actors[0], g_global_flags), 0); }},
        {"routine 29 asks", 187, C::CALL, 0, 0, [] { g_event_routine = 29; },
         {"message 2", "routine 29 state 1 param 0", "request 2", "lock"}, 0, [] { run(29); }},
        {"routine 29 ends with the message", 187, C::CALL, 0, 0, [] { routine(29, 1); }, {"routine 0 state 0 param 0", "unlock"}, 0,
         [] { run(29); }},
        {"the way open", 188, C::CHOICE, 0, 0, nullptr, {"close", "routine 43 state 0 param 0", "lock"}},
        {"the other way open", 188, C::CHOICE, 1, 0, nullptr, {"close", "routine 43 state 0 param 1", "lock"}},
        {"not opened", 188, C::CHOICE, 1, 1, nullptr, {"close"}},
        {"before module 13: answer 0", 188, C::CHOICE, 2, 0, [] { g_event_module = 12; }, {"close", "scratch 0=10", "lock"}},
        {"before module 13: answer 1", 188, C::CHOICE, 2, 1, [] { g_event_module = 12; }, {"close", "scratch 0=5", "lock"}},
        {"before module 13: answer 2", 188, C::CHOICE, 2, 2, [] { g_event_module = 12; }, {"close"}},
        {"from module 13: rest", 188, C::CHOICE, 2, 0, [] { g_event_module = 13; }, {"close", "routine 10 state 0 param 255"}},
        {"from module 13: answer 1", 188, C::CHOICE, 2, 1, [] { g_event_module = 13; }, {"close"}},
        {"the service scene", 188, C::CHOICE, 3, 1,
         [] {
             // Module 12 is the last one in which this answer plays the scene. The service object
             // starts at 5 so that its clearing to 0 is visible.
             g_event_module = 12;
             talking_to(1);
             g_service_object = 5;
         },
         {"close", "lock", "scene 8.20"}, 0, nullptr,
         [] {
             EXPECT_EQ(service_kind(1), 4);
             EXPECT_EQ(g_service_object, 0);
         }},
        {"the service only", 188, C::CHOICE, 3, 1,
         [] {
             // From module 13 the same answer neither locks the player nor plays the scene, and
             // the service object must keep its 5.
             g_event_module = 13;
             talking_to(1);
             g_service_object = 5;
         },
         {"close"}, 0, nullptr, [] { EXPECT_EQ(g_service_object, 5); }},
        {"a step toward row 34", 188, C::CALLOUT, 0, 0, [] { walker(33 << 16, 5, 0); }, {"pc -2"}, 0, nullptr,
         [] {
             // One step is ordered at a time, and the callout repeats until the row is reached. At
             // row 34 itself the next case expects an empty log, so the script moves on.
             EXPECT_EQ(g_field_actors[0].script.steps_left, 1);
             EXPECT_TRUE(g_field_actors[0].head.flags & OBJ_MOVING);
         }},
        {"row 34 reached", 188, C::CALLOUT, 0, 0, [] { walker(34 << 16, 5, 0); }, {}},
        {"parameter 1 goes to row 71", 188, C::CALLOUT, 0, 0, [] { walker(70 << 16, 5, 1); }, {"pc -2"}},
        {"row 71 reached", 188, C::CALLOUT, 0, 0, [] { walker(71 << 16, 5, 1); }, {}},
        {"the west gate open", 188, C::CALLOUT, 4, 0, nullptr, {"cell 15,59=81", "cell 16,59=81"}},
        {"the west gate shut", 188, C::CALLOUT, 5, 0, nullptr,
         {"cell 15,59=161", "cell 16,59=161", "cell 15,60=192", "cell 16,60=192"}},
        {"the east gate open", 188, C::CALLOUT, 6, 0, nullptr, {"cell 31,21=80", "cell 31,22=80"}},
        {"the east gate shut", 188, C::CALLOUT, 7, 0, nullptr,
         {"cell 28,3=192", "cell 29,3=192", "cell 32,21=161", "cell 32,22=161"}},
        {"kind 185", 188, C::CALLOUT, 9, 0, nullptr, {"effect kind 185"}},
    });
}

TEST(Areas186To188, EntryHooksByTheZones) {
    // Each row gives the zones left and entered, then the routine, its state and the boat's script
    // that the hook must choose.
    struct Case {
        uint16_t area;
        // Area 186 starts its ride only with this flag set: coming from zone 1 with it gives
        // routine 39, and without it nothing.
        bool flag88;
        // The zone left decides the direction in area 186: zone 1 starts in state 10, zone 2 in
        // state 0 and zone 3 starts no ride. In area 188 it is the pair that counts, 1 to 4 or 4
        // to 1.
        uint8_t from_zone, zone;
        int8_t routine, state;
        uint8_t boat_script;
    } cases[] = {
        {186, true, 1, 0, 39, 10, 2}, {186, true, 2, 0, 39, 0, 1},   {186, false, 1, 0, 0, 0, 0},
        {186, true, 3, 0, 0, 0, 0},   {188, false, 1, 4, 0, 0, 12},  {188, false, 4, 1, 0, 0, 14},
        {188, false, 1, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.area) + " from zone " + std::to_string(c.from_zone));
        area_case_reset(c.area);
        // Cleared for each row, so a script index of 0 means that the hook left the boat alone.
        std::memset(g_extra_actors, 0, sizeof g_extra_actors);
        // 100 differs from both results expected below, 256 and 0, so neither can pass without
        // being written.
        g_view_tilt = g_view_yaw = 100;
        if (c.flag88) sys_set_flag(g_global_flags, 88);
        // The hook reads both zones, so they must be in place before it is called.
        g_prev_area_zone = c.from_zone;
        g_area_entry_zone = c.zone;
        g_area_code[c.area]->entry_hook();
        EXPECT_EQ(g_event_routine, c.routine);
        EXPECT_EQ(g_event_routine_state, c.state);
        EXPECT_EQ(g_extra_actors[0].script.script_index, c.boat_script);
        EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
        // Only the rows that start the ride set the view and the timer; the rows for area 188
        // change the boat's script and no routine.
        if (c.routine) {
            EXPECT_EQ(g_event_routine_timer, 150);
            EXPECT_EQ(g_view_tilt, 256);
            EXPECT_EQ(g_view_yaw, 0);
            EXPECT_EQ(g_camera_offset_z, 256);
            // The two directions begin at opposite ends: cell 100 for state 10 and cell 10 for
            // state 0.
            EXPECT_EQ(g_extra_actors[0].head.z, c.state ? 0x640000 : 0xA0000);
            EXPECT_EQ(g_view_actor.script.script_index, c.state ? 1 : 0);
        }
    }
}

// 150 frames of ride, the scene going 30 cells along z each time the view reaches the loop's
// end, then 15 frames more and area 173 at the ride's side.
TEST(Areas186To188, TheRideShiftsThirtyCellsAndLandsAfter150And15Frames) {
    // The view position counts 256 to a cell and runs against the window's z. In the first row
    // 25088 - 17408 = 7680, which is 30 cells, while the window goes back by 30; the second row is
    // its mirror.
    struct Case {
        int8_t state;
        int32_t at, to, cells;
        int32_t x, z;
        uint8_t entry;
    } cases[] = {{0, 17408, 25088, -30, 0x120000, 0x460000, 129}, {10, 27648, 19968, 30, 0x310000, 0x600000, 130}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        area_case_reset(186);
        std::memset(g_extra_actors, 0, sizeof g_extra_actors);
        // The window starts at 40 and the target, the boat and the view actor all at 50, so the
        // same shift can be checked on each of them.
        g_window_origin_z = 40;
        g_view_target_z = 50 << 16;
        g_extra_actors[0].head.z = 50 << 16;
        g_view_actor.head.z = 50 << 16;
        g_event_routine = 39;
        g_event_routine_state = c.state;
        g_event_routine_timer = 150;
        int frames = 0, shifts = 0;
        // The limit of 400 stops a ride that never lands from hanging the test; the frame count
        // below would then fail.
        while (g_event_routine == 39 && frames < 400) {
            frames++;
            // Puts the view at the loop's end on frames 1, 51, 101 and 151. The last of these
            // falls after the 150 frames of riding and must cause no shift, which is why three are
            // expected and not four.
            if (frames % 50 == 1) g_view_pos_z = c.at;
            const int32_t origin = g_window_origin_z;
            run(39);
            // The origin changes only on a shift, so it serves as the sign that one took place in
            // this frame.
            if (g_window_origin_z == origin) continue;
            shifts++;
            EXPECT_EQ(g_window_origin_z, origin + c.cells);
            EXPECT_EQ(g_view_pos_z, c.to);
        }
        EXPECT_EQ(frames, 165);
        EXPECT_EQ(shifts, 3);
        // Everything must travel with the window, or the picture would jump. After three shifts
        // cell 50 has become -40 in the first row and 140 in the second.
        EXPECT_EQ(g_view_target_z, (50 + 3 * c.cells) << 16);
        EXPECT_EQ(g_extra_actors[0].head.z, (50 + 3 * c.cells) << 16);
        EXPECT_EQ(g_view_actor.head.z, (50 + 3 * c.cells) << 16);
        EXPECT_EQ(g_script_scratch[3], 28);
        // Both directions land in the same area; only the position and the entry number tell the
        // sides apart.
        EXPECT_EQ(g_next_area, 173);
        EXPECT_EQ(g_next_area_x, c.x);
        EXPECT_EQ(g_next_area_z, c.z);
        EXPECT_EQ(g_area_entry_index, c.entry);
    }
}

// The record object's question: answer 0 inside message 2 sends the party to the return point
// (entry 4) once the message has closed; any other answer only ends the routine.
TEST(Areas186To188, TheRecordObjectReturnsOnlyForAnswer0AfterTheMessage) {
    // Both answers go through the same steps, so every difference at the end comes from the
    // answer.
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        area_case_reset(187);
        // The point is marked as stored, and flag 119 is set next, so that the clearing of both
        // after answer 0 can be seen.
        g_return_point = {0x150000, 0x260000, 61, 1, 0};
        sys_set_flag(g_global_flags, 119);
        // Handler 14 only starts routine 29; the question itself is asked by the routine's first
        // run.
        g_object_handlers[14](&g_field_actors[0], g_global_flags);
        run(29);
        ASSERT_EQ(g_mode_request, REQUEST_MESSAGE);
        g_message_choice = static_cast<int8_t>(answer);
        // Answer 0 moves the routine to state 2, while the other answer leaves it in state 1.
        // Neither acts yet, because the message still holds the mode request.
        g_area_code[187]->choice_handlers[1]();
        run(29);  // the message is still up
        EXPECT_EQ(g_event_routine, 29);
        // Stands in for the message closing, which is what the routine waits for.
        g_mode_request = REQUEST_NONE;
        run(29);
        EXPECT_EQ(g_event_routine, 0);
        EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
        // Compares two truths, so it demands the area change for answer 0 and forbids it for
        // answer 1.
        EXPECT_EQ(g_mode_request == REQUEST_AREA_CHANGE, answer == 0);
        // The stored point is used up by the trip but kept for another answer, so the party can
        // still return later.
        EXPECT_EQ(g_return_point.stored, answer == 0 ? 0 : 1);
        EXPECT_EQ(sys_test_flag(g_global_flags, 119), answer == 0 ? 0 : 1);
        if (answer == 0) {
            EXPECT_EQ(g_next_area, 61);
            EXPECT_EQ(g_next_area_x, 0x150000);
            EXPECT_EQ(g_next_area_z, 0x260000);
            EXPECT_EQ(g_area_entry_index, 4);
        }
    }
}

// Routine 43: without key item 6 a message and the end; with it the gate's flag toggles, the cast
// script runs and area 188 is reloaded at the side of the parameter, where the routine ends once
// the scene has put scratch 3 back to 0.
TEST(Areas186To188, Routine43OpensTheWayAcrossAReloadOfItsArea) {
    // The first row lacks the key and never reaches the reload, so its position and entry are
    // unused zeros.
    struct Case {
        bool key;
        uint8_t param;
        int32_t x, z;
        uint8_t entry;
    } cases[] = {{false, 0, 0, 0, 0}, {true, 0, 0x330000, 0x470000, 135}, {true, 1, 0x80000, 0x220000, 136}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " " + std::to_string(c.param));
        area_case_reset(188);
        if (c.key) sys_add_key_item(6);
        routine(43, 0, c.param);
        run(43);
        // The branch is chosen in the first run: states from 10 on with the key, states 1 and 2
        // without it.
        EXPECT_EQ(g_event_routine_state, c.key ? 10 : 1);
        run(43);
        EXPECT_EQ(g_message_id, c.key ? 130 : 131);
        // The flag toggles, so the expected 1 depends on its starting at 0 in each row.
        EXPECT_EQ(sys_test_flag(g_global_flags, 105), c.key ? 1 : 0);
        run(43);  // waits for the message
        EXPECT_EQ(g_event_routine_state, c.key ? 11 : 2);
        g_mode_request = REQUEST_NONE;
        run(43);
        // Without the key the closed message ends everything, and the player must be unlocked
        // again.
        if (!c.key) {
            EXPECT_EQ(g_event_routine, 0);
            EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
            continue;
        }
        EXPECT_EQ(g_event_routine_state, 12);
        run(43);
        EXPECT_EQ(g_event_routine_state, 12);  // until the script's cue
        // 40 is the value the routine waits for before it asks for the reload. Any run before it
        // must stay in state 12.
        g_script_scratch[3] = 40;
        run(43);
        EXPECT_EQ(g_next_area, 188);
        // Parameter 0 comes back at cell 51 by 71 through entry 135, parameter 1 at cell 8 by 34
        // through entry 136.
        EXPECT_EQ(g_next_area_x, c.x);
        EXPECT_EQ(g_next_area_z, c.z);
        EXPECT_EQ(g_area_entry_index, c.entry);
        // The reload: the routine lives on in the game state and waits for the scene.
        g_mode_request = REQUEST_NONE;
        // Scratch 3 still holds 40, so the routine has to keep waiting with the player locked,
        // although the area change is done.
        run(43);
        EXPECT_EQ(g_event_routine, 43);
        EXPECT_TRUE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
        g_script_scratch[3] = 0;
        run(43);
        EXPECT_EQ(g_event_routine, 0);
        // The parameter is cleared with the routine, so a later start does not inherit the side
        // chosen here.
        EXPECT_EQ(g_event_routine_param, 0);
        EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
    }
}

}  // namespace
