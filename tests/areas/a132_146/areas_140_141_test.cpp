// Areas 140 and 141: the choices, callouts, hooks, handlers and routines as a table of cases; the
// steering pad, the switch timer, area 141's gates, waiting test, fades and scene objects; and the
// cart steered on the story harness.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "areas/a132_146/area_140_141.h"
#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/party/characters.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/global_events.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "platform/input.h"
#include "support/kits/area_cases.h"
#include "support/kits/area_kit.h"
#include "support/kits/field_kit.h"
#include "support/kits/area_objects_kit.h"
#include "support/kits/pad_kit.h"
#include "support/kits/story_harness.h"

namespace {

using C = AreaCase;

// Converts a tile coordinate to 16.16 fixed point: tiles(74.5) is 0x4A8000, tile 74 with half a
// tile in the low word. Whole and half tiles come out exact, while the cast cuts off anything
// finer than 1/65536.
constexpr int32_t tiles(double t) { return static_cast<int32_t>(t * 65536); }

// Puts an event routine straight into a state with the player locked. The rows list only what
// changes after their setup, so the lock made here is not reported, while a routine that releases
// the player shows up as "unlock".
void routine(uint8_t n, int8_t state) {
    g_event_routine = n;
    g_event_routine_state = state;
    fld_lock_player();
}
// One call is one frame of the routine. It goes by the number passed in, not by g_event_routine,
// so the state has to be set before it is called.
void run(uint8_t n) { g_event_routines[n](); }
// Party slot 0 leads. Callout 0 of area 140 goes by the character id, while the switches and
// levers go by the facing.
void leader(uint8_t id, uint8_t facing) {
    g_party_actors[0].character.character_id = id;
    g_party_actors[0].head.facing = facing;
}
// Stands one member on the map and makes the party just long enough to include that slot. The
// slots below it are counted too but are not touched here, and the character id is simply the slot
// number.
void member_at(uint8_t slot, double x, double z) {
    g_party_count = static_cast<uint8_t>(slot + 1);
    g_party_actors[slot].head.flags = OBJ_ACTIVE;
    g_party_actors[slot].character.character_id = slot;
    g_party_actors[slot].head.x = tiles(x);
    g_party_actors[slot].head.z = tiles(z);
}
// Builds the call for a hook that must return 0. The area number is read when the closure runs,
// not when the table is built, so the row's own area is the one asked. A return of 0 does not mean
// that nothing happened: the guarded switch starts routine 41 and still returns 0.
std::function<void()> hook(int x, int z) {
    return [x, z] { EXPECT_EQ(g_area_code[g_area_number]->action_hook(x, z), 0); };
}
// The counterpart for a hook that must return 1, which here means that the switch or lever in that
// cell has been worked.
std::function<void()> hook_takes(int x, int z) {
    return [x, z] { EXPECT_EQ(g_area_code[g_area_number]->action_hook(x, z), 1); };
}
// Writes one code to a line of n cells starting at x, z. With along_x set, x = 9, z = 47 and n = 4
// cover cells 9 to 12 of row 47; otherwise the line runs along z. Rows fill a gate with its shut
// code first, so that its opening shows as a change.
void fill_cells(int x, int z, int n, bool along_x, uint8_t code) {
    for (int i = 0; i < n; i++)
        fld_set_attr_grid(static_cast<int16_t>(x + (along_x ? i : 0)), static_cast<int16_t>(z + (along_x ? 0 : i)), code);
}
// Checks the same line of cells that fill_cells writes. One cell with another code makes it false,
// so a half-opened gate does not pass.
bool cells_are(int x, int z, int n, bool along_x, uint8_t code) {
    for (int i = 0; i < n; i++)
        if (fld_read_attr_grid(static_cast<int16_t>(x + (along_x ? i : 0)), static_cast<int16_t>(z + (along_x ? 0 : i))) != code)
            return false;
    return true;
}

TEST(Areas140And141, TheChoicesCalloutsHooksHandlersAndRoutines) {
    // A row gives the area, the kind of case, the handler or callout number, the answer, the
    // setup, the expected effects, a sound number to watch, the call under test for CALL rows and
    // a last check. An empty effect list means that no reported change is expected. A sound is
    // listed only where the row gives its number: the timed switch names 516 and lists it, while
    // the same switch type with 0 in that column lists just its flag and its timer.
    area_case_check({
        {"the question again", 140, C::CHOICE, 0, 0, nullptr, {"message 4"}},
        {"the cart", 140, C::CHOICE, 0, 1, nullptr, {"close", "routine 41 state 0 param 0", "lock"}},
        {"declined", 140, C::CHOICE, 0, 2, nullptr, {"close"}},
        {"leader 6 opens the way", 140, C::CALLOUT, 0, 0, [] { leader(6, 0); }, {"flag g.84 set"}, 0, nullptr,
         [] { EXPECT_FALSE(g_field_actors[0].head.flags & OBJ_ACTIVE); }},
        {"leader 4 does not", 140, C::CALLOUT, 0, 0, [] { leader(4, 0); }, {}},
        {"no steering: skip 4 only", 140, C::CALLOUT, 1, 0, [] { g_pad1.pressed = 0xFFFF; g_button_map[6] = PAD_TRIANGLE; },
         {"pc 4"}, 0, nullptr, [] { g_pad1.pressed = 0; }},
        {"steering, nothing pressed", 140, C::CALLOUT, 1, 0, [] { sys_set_flag(g_global_flags, 102); }, {"pc 4"}},
        {"a switch", 140, C::CALL, 0, 0, [] { leader(0, 7); }, {"flag g.96 set", "sound 516"}, 516, hook_takes(80, 26)},
        {"another facing", 140, C::CALL, 0, 0, [] { leader(0, 3); }, {}, 0, hook(80, 26)},
        {"a switch already on", 140, C::CALL, 0, 0, [] { leader(0, 7); sys_set_flag(g_global_flags, 96); }, {}, 0, hook(80, 26)},
        {"a timed switch", 140, C::CALL, 0, 0, [] { leader(0, 7); }, {"flag g.95 set", "effect kind 113", "sound 516"}, 516,
         hook_takes(74, 34), [] { EXPECT_EQ(g_effect_objects[0].kind, 95); EXPECT_EQ(g_effect_objects[0].x, 74 << 16); }},
        {"a guarded switch with a member in its zone", 140, C::CALL, 0, 0,
         [] {
             // Facing 7 is what the switch asks for, so the member standing in the zone is the
             // only thing left that can hold it back. The hook then starts routine 41 at state 10,
             // which shows message 1, and leaves flag 94 alone.
             leader(0, 7);
             member_at(1, 79.5, 30.5);
         },
         {"routine 41 state 10 param 0", "lock"}, 0, hook(83, 31)},
        {"the member on its way out of the zone", 140, C::CALL, 0, 0,
         [] {
             leader(0, 7);
             member_at(1, 79.5, 30.5);
             // One tile a frame with one frame of the step left: the member is at x 79.5 now and
             // will stop at 80.5. That is enough for the switch to take, although the member's
             // present position is the same as in the row before.
             g_party_actors[1].head.velocity_x = 0x10000;
             g_party_actors[1].head.step_frames = 1;
         },
         {"flag g.94 set", "effect kind 113"}, 0, hook_takes(83, 31)},
        {"the exit cell", 140, C::CALL, 0, 0, [] { sys_set_flag(g_global_flags, 102); },
         {"routine 0 state 5 param 0", "lock"}, 0, [] { EXPECT_EQ(area_140_step_trigger(0x558000, tiles(11.5)), 0); }},
        {"beside it", 140, C::CALL, 0, 0, [] { sys_set_flag(g_global_flags, 102); }, {}, 0,
         [] { EXPECT_EQ(area_140_step_trigger(0x558001, tiles(11.5)), 0); }},
        {"not steering", 140, C::CALL, 0, 0, nullptr, {}, 0, [] { area_140_step_trigger(0x558000, tiles(10.5)); }},
        {"handler 18", 140, C::CALL, 0, 0, [] { g_event_routine = 41; g_event_routine_state = 2; },
         {"routine 41 state 5 param 0", "lock"}, 0, [] { g_object_handlers[18](&g_field_actors[0], g_global_flags); }},
        {"routine 41 starts", 140, C::CALL, 0, 0, [] { routine(41, 0); },
         {"flag g.102 set", "routine 41 state 1 param 0", "unlock", "player flags 0x1270"}, 0, [] { run(41); },
         [] { EXPECT_EQ(g_party_actors[0].head.model_flag, 1); }},
        {"the camera rises", 140, C::CALL, 0, 0, [] { routine(41, 1); g_camera_offset_z = 1600; },
         {"routine 41 state 2 param 0"}, 0, [] { run(41); }, [] { EXPECT_EQ(g_camera_offset_z, 1664); }},
        {"the exit", 140, C::CALL, 0, 0, [] { routine(41, 5); }, {"scratch 3=1", "routine 41 state 6 param 0"}, 0, [] { run(41); }},
        {"the camera comes down", 140, C::CALL, 0, 0, [] { g_event_routine = 41; g_event_routine_state = 6; g_camera_offset_z = 64; },
         {"routine 41 state 7 param 0", "lock"}, 0, [] { run(41); }},
        {"the mode ends", 140, C::CALL, 0, 0,
         [] {
             // State 7 undoes what state 0 set up. The flags are raised to 0x1271, the mode's
             // 0x1270 plus one bit that is not the mode's; the expected 0x0001 shows that the
             // routine takes away only its own bits.
             routine(41, 7);
             sys_set_flag(g_global_flags, 102);
             g_player_flags |= 0x1271;
             g_party_actors[0].head.model_flag = 1;
         },
         {"flag g.102 clear", "routine 0 state 0 param 0", "unlock", "player flags 0x0001"}, 0, [] { run(41); },
         [] { EXPECT_EQ(g_party_actors[0].head.model_flag, 0); }},
        {"a guarded switch", 140, C::CALL, 0, 0, [] { routine(41, 10); },
         {"message 1", "routine 41 state 11 param 0", "request 2"}, 0, [] { run(41); }},
        {"steering goes on after the message", 140, C::CALL, 0, 0,
         [] {
             // Flag 102 is on from state 0 to state 7. After the guarded switch's message the
             // routine goes back to state 2 with the player released, and not through the exit
             // states 5 to 7.
             routine(41, 11);
             sys_set_flag(g_global_flags, 102);
         },
         {"routine 41 state 2 param 0", "unlock"}, 0, [] { run(41); }},

        {"the gate question declined", 141, C::CHOICE, 0, 1, nullptr, {"message 6", "flag g.125 set"}},
        {"the gate scene", 141, C::CHOICE, 0, 0, [] { fill_cells(9, 47, 4, true, 16); },
         {"message 5", "flag g.125 set", "routine 52 state 50 param 0", "cell 9,47=0", "cell 10,47=0", "cell 11,47=0",
          "cell 12,47=0", "lock"}},
        {"gate A shut", 141, C::CALL, 0, 0, [] { g_field_actors[0].script.talk_id = 0xC000; },
         {"cell 60,9=192", "cell 61,9=161", "cell 60,10=192", "cell 61,10=161", "cell 60,11=192", "cell 61,11=161",
          "cell 60,12=192", "cell 61,12=161"}, 0, [] { g_object_handlers[57](&g_field_actors[0], g_global_flags); }},
        {"the rest talk", 141, C::CALL, 0, 0, [] { g_field_actors[0].script.talk_id = 0xC001; },
         {"routine 52 state 0 param 0", "lock"}, 0, [] { g_object_handlers[57](&g_field_actors[0], g_global_flags); }},
        {"the waiting test talk", 141, C::CALL, 0, 0, [] { g_field_actors[0].script.talk_id = 0xC002; },
         {"routine 52 state 10 param 0", "lock"}, 0, [] { g_object_handlers[57](&g_field_actors[0], g_global_flags); }},
        {"another talk", 141, C::CALL, 0, 0, [] { g_field_actors[0].script.talk_id = 0xC003; }, {}, 0,
         [] { g_object_handlers[57](&g_field_actors[0], g_global_flags); }},
        {"lever C", 141, C::CALL, 0, 0, [] { leader(0, 7); }, {"routine 52 state 30 param 0", "lock"}, 0, hook_takes(64, 46)},
        {"lever D", 141, C::CALL, 0, 0, [] { leader(0, 7); }, {"routine 52 state 40 param 0", "lock"}, 0, hook_takes(64, 55)},
        {"a lever from the side", 141, C::CALL, 0, 0, [] { leader(0, 5); }, {}, 0, hook(64, 46)},
        {"after the rest", 141, C::CALL, 0, 0, [] { routine(52, 0); }, {"routine 0 state 0 param 0", "unlock"}, 0, [] { run(52); }},
        {"the test is told", 141, C::CALL, 0, 0, [] { routine(52, 10); g_event_routine_timer = 9; },
         {"message 3", "routine 52 state 11 param 0", "timer 0", "request 2", "player flags 0x0007"}, 0, [] { run(52); }},
        {"passed", 141, C::CALL, 0, 0, [] { routine(52, 13); },
         {"message 4", "routine 52 state 14 param 0", "request 2"}, 0, [] { run(52); }},
        {"gate B opens", 141, C::CALL, 0, 0, [] { routine(52, 14); g_script_scratch[0] = 1; fill_cells(55, 49, 4, false, 16); },
         {"flag g.122 set", "routine 52 state 15 param 0", "timer 60", "cell 55,49=0", "cell 55,50=0", "cell 55,51=0",
          "cell 55,52=0"}, 0, [] { run(52); }, [] { EXPECT_TRUE(cells_are(56, 49, 4, false, 0)); }},
        {"the view back", 141, C::CALL, 0, 0,
         [] {
             // With the timer at 1 this single call uses up the wait and moves on to state 16, so
             // the row needs no loop.
             routine(52, 15);
             g_event_routine_timer = 1;
             // An x of 30 tiles makes the new view target recognisable as the leader's position.
             g_party_actors[0].head.x = tiles(30);
         },
         {"routine 52 state 16 param 0", "timer 0"}, 0, [] { run(52); }, [] { EXPECT_EQ(g_view_target_x, tiles(30)); }},
        {"the view has stopped", 141, C::CALL, 0, 0, [] { routine(52, 16); g_view_scrolling = 0; g_message_flags = 0; },
         {"routine 52 state 20 param 0"}, 0, [] { run(52); }, [] { EXPECT_EQ(g_message_flags & 0x80, 0x80); }},
        {"the end", 141, C::CALL, 0, 0, [] { routine(52, 20); g_player_flags |= 0x000F; },
         {"routine 0 state 0 param 0", "unlock", "player flags 0x0008"}, 0, [] { run(52); }},
        {"gate C opens", 141, C::CALL, 0, 0, [] { routine(52, 30); fill_cells(63, 41, 4, true, 16); },
         {"flag g.123 set", "routine 52 state 31 param 0", "timer 60", "cell 63,41=0", "cell 64,41=0", "cell 65,41=0",
          "cell 66,41=0"}, 0, [] { run(52); }},
        {"gate C open already", 141, C::CALL, 0, 0, [] { routine(52, 30); sys_set_flag(g_global_flags, 123); },
         {"routine 52 state 20 param 0"}, 0, [] { run(52); }},
        {"gate D opens", 141, C::CALL, 0, 0, [] { routine(52, 40); fill_cells(63, 60, 4, true, 16); },
         {"flag g.124 set", "routine 52 state 41 param 0", "timer 60", "cell 63,60=0", "cell 64,60=0", "cell 65,60=0",
          "cell 66,60=0"}, 0, [] { run(52); }},
        {"the lever's wait ends", 141, C::CALL, 0, 0, [] { routine(52, 41); g_event_routine_timer = 1; },
         {"routine 52 state 20 param 0", "timer 0"}, 0, [] { run(52); }},
        {"the scene's light", 141, C::CALL, 0, 0, [] { routine(52, 50); g_script_scratch[0] = 1; },
         {"routine 52 state 51 param 0", "timer 60"}, 0, [] { run(52); }, [] { EXPECT_EQ(g_area_effect_state, 1); }},
        {"the scene goes on locked", 141, C::CALL, 0, 0, [] { routine(52, 51); g_event_routine_timer = 1; },
         {"scratch 0=1", "routine 0 state 0 param 0", "timer 0"}, 0, [] { run(52); }},
        {"the view walks west", 141, C::CALLOUT, 1, 0, [] { g_field_actors[0].head.x = 0x468000; }, {}, 0, nullptr,
         [] {
             // The actor starts at x 70.5 (0x468000). Only the low three bits of the facing hold
             // the direction, hence the mask.
             EXPECT_EQ(g_field_actors[0].script.steps_left, 3);
             EXPECT_EQ(g_field_actors[0].head.facing & 7, 7);
         }},
    });
}

// Steering turns each single direction a step clockwise and keeps the other buttons; with a
// field request pending the pad is left alone.
TEST(Areas140And141, SteeringTurnsThePad) {
    // Besides the single directions the table holds the edge cases: up with right is a diagonal
    // already and passes unchanged, up with down cancels to nothing, and cross stays held while
    // right becomes right and down.
    const struct {
        uint16_t now, want;
        uint8_t request;
    } cases[] = {
        {PAD_UP, PAD_UP | PAD_RIGHT, 0},       {PAD_RIGHT | PAD_CROSS, PAD_RIGHT | PAD_DOWN | PAD_CROSS, 0},
        {PAD_DOWN, PAD_DOWN | PAD_LEFT, 0},    {PAD_LEFT, PAD_LEFT | PAD_UP, 0},
        {PAD_UP | PAD_RIGHT, PAD_UP | PAD_RIGHT, 0}, {PAD_UP | PAD_DOWN, 0, 0},
        {PAD_UP, PAD_UP, REQUEST_MESSAGE},
    };
    for (const auto& c : cases) {
        area_case_reset(140);
        // Set by hand and not through routine(), which would also lock the player; in play state 0
        // has released the lock before state 2 is reached.
        g_event_routine = 41;
        g_event_routine_state = 2;
        g_mode_request = c.request;
        g_pad1.now = c.now;
        run(41);
        EXPECT_EQ(g_pad1.now, c.want) << std::hex << c.now;
        // State 2 repeats every frame. It is left from outside, by handler 18, the exit cell or a
        // guarded switch, and not by anything held on the pad here.
        EXPECT_EQ(g_event_routine_state, 2);
    }
    // The pad and the request are globals that outlast the test, so they are put back for whatever
    // runs next.
    g_pad1 = {};
    g_mode_request = REQUEST_NONE;
}

// A timed switch stays on for 210 frames, or until an area change is requested; then its flag
// clears and the timer frees itself.
TEST(Areas140And141, TheSwitchTimer) {
    for (bool area_change : {false, true}) {
        area_case_reset(140);
        leader(0, 7);
        // The same guarded switch as in the table, this time with nobody in its zone, so the hook
        // takes it and sets flag 94.
        ASSERT_EQ(area_140_action_hook(83, 31), 1);
        EffectObject& e = g_effect_objects[0];
        // In an effect object `slot` holds the effect kind, 113 for the timer, while `kind`
        // carries the number of the flag to clear, as the table's check for 95 shows.
        ASSERT_EQ(e.slot, 113);
        int frames = 0;
        // The limit of 400 turns a timer that does not end into a failed count below instead of an
        // endless loop.
        while (e.flags && frames < 400) {
            // Raised before the sixth call. The object is gone after the seventh, so a request
            // ends the timer within two calls.
            if (area_change && frames == 5) g_mode_request = REQUEST_AREA_CHANGE;
            // Effect kinds work on the current object, so it has to point at the timer before each
            // call.
            g_current_object = &e;
            g_effect_kinds[113]();
            frames++;
            if (e.flags) {
                // Checked after each call that leaves the object alive, so the flag may go off
                // only in the call that also frees the timer.
                EXPECT_TRUE(sys_test_flag(g_global_flags, 94)) << frames;
            }
        }
        // Without a request the count is the 210 frames of the switch and two calls more.
        EXPECT_EQ(frames, area_change ? 7 : 212);
        EXPECT_FALSE(sys_test_flag(g_global_flags, 94));
        g_mode_request = REQUEST_NONE;
    }
}

// Area 141's entry shows gate A open in zone 0, gates B to D by their flags in zone 1 and line E
// with its first code in zone 2.
TEST(Areas140And141, TheGatesOnEntry) {
    // The b, c and d columns count only in zone 1. The row {1, 5} sets bits 0 and 2, flags 122 and
    // 124, so gates B and D are open and C is shut. In the zone 0 and zone 2 rows all three flags
    // are set and still must have no effect.
    const struct {
        uint8_t zone;
        uint8_t flags;  // bit 0: flag 122, 1: 123, 2: 124
        bool a_open, b_open, c_open, d_open, e_first;
    } cases[] = {
        {0, 7, true, false, false, false, false},
        {1, 0, false, false, false, false, false},
        {1, 5, false, true, false, true, false},
        {2, 7, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        area_case_reset(141);
        for (int i = 0; i < 3; i++)
            if (c.flags & (1 << i)) sys_set_flag(g_global_flags, static_cast<uint8_t>(122 + i));
        // 99 is neither the open code 0 nor the shut code 16, so after the hook it marks cells
        // that were not written at all.
        fill_cells(60, 9, 4, false, 99);
        fill_cells(55, 49, 4, false, 99);
        fill_cells(63, 41, 4, true, 99);
        fill_cells(63, 59, 4, true, 99);
        fill_cells(9, 47, 4, true, 99);
        g_area_entry_zone = c.zone;
        g_area_code[141]->entry_hook();
        const bool zone1 = c.zone == 1;
        EXPECT_EQ(cells_are(60, 9, 4, false, 0), c.a_open) << int(c.zone);
        // Three outcomes are told apart: 99 outside zone 1, where the hook must leave the gate
        // alone, 0 for an open gate and 16 for a shut one. For the row {1, 5} this expects 0 at
        // gates B and D and 16 at gate C.
        EXPECT_TRUE(cells_are(55, 49, 4, false, !zone1 ? 99 : c.b_open ? 0 : 16)) << int(c.zone);
        EXPECT_TRUE(cells_are(63, 41, 4, true, !zone1 ? 99 : c.c_open ? 0 : 16)) << int(c.zone);
        EXPECT_TRUE(cells_are(63, 59, 4, true, !zone1 ? 99 : c.d_open ? 0 : 16)) << int(c.zone);
        // Code 16 on line E is what the gate scene's choice later clears to 0 in the table above.
        EXPECT_EQ(cells_are(9, 47, 4, true, 16), c.e_first) << int(c.zone);
    }
}

// The waiting test: a button pressed on any of the first 450 frames fails it; 450 frames
// untouched pass it, and the view's signal opens gate B.
TEST(Areas140And141, TheWaitingTest) {
    // Frames are counted from 1, so -1 matches none of them and stands for the run with no button
    // pressed.
    for (int press_at : {1, 200, 449, -1}) {
        SCOPED_TRACE(press_at);
        area_case_reset(141);
        fill_cells(55, 49, 4, false, 16);
        routine(52, 11);
        kit_hold_pad(0);
        run(52);
        // State 11 must have moved on, or the loop below would not run at all and the frame count
        // would mean nothing.
        ASSERT_EQ(g_event_routine_state, 12);
        int frame = 0;
        while (g_event_routine_state == 12 && frame < 500) {
            frame++;
            // The pad is set before the routine runs, so a press is seen in its own frame. That is
            // why the count must equal press_at exactly.
            kit_hold_pad(frame == press_at ? PAD_CROSS : 0);
            run(52);
        }
        kit_hold_pad(0);
        if (press_at > 0) {
            // State 20 is the common end, which releases the player, so a failed test leaves gate
            // B shut and flag 122 clear.
            EXPECT_EQ(g_event_routine_state, 20);
            EXPECT_EQ(frame, press_at);
            continue;
        }
        EXPECT_EQ(frame, 450);
        EXPECT_EQ(g_event_routine_state, 13);
        // State 13 shows message 4 and raises a request. Dropping the request on the next line
        // stands for the player closing the message.
        run(52);
        g_mode_request = REQUEST_NONE;
        run(52);
        EXPECT_EQ(g_event_routine_state, 14);
        // One frame in state 14 without the signal in scratch byte 0 changes nothing: the gate
        // waits for the view to arrive.
        EXPECT_TRUE(cells_are(55, 49, 4, false, 16));
        g_script_scratch[0] = 1;
        run(52);
        // Gate B is two columns wide, x 55 and 56, over rows 49 to 52, and both columns must open.
        EXPECT_TRUE(cells_are(55, 49, 4, false, 0) && cells_are(56, 49, 4, false, 0));
        EXPECT_TRUE(sys_test_flag(g_global_flags, 122));
    }
}

// The fades: out from 196 to 128 by 2 a frame, then hidden; in from 128 to 192 by 4, then the
// colour bytes and the semi-transparent bit cleared; the object moves by its velocity meanwhile.
TEST(Areas140And141, TheFadeMachines) {
    area_case_reset(141);
    FieldActor& a = g_field_actors[0];
    a.head.velocity_x = 0x100;
    // Runs the callout until it lets the script go on and returns the number of frames: (196 -
    // 128) / 2 = 34.
    EXPECT_EQ(area_callout_frames(area_141_callout_02, a.script), 34);
    EXPECT_EQ(a.head.colour_r, 128);
    EXPECT_TRUE(a.head.flags & OBJ_HIDDEN);
    // The velocity is added on each of the 34 frames, the last one included, which makes 0x2200.
    EXPECT_EQ(a.head.x, 34 * 0x100);
    // The way back is shorter: (192 - 128) / 4 = 16 frames. It starts from the state the fade out
    // left, so the order of the two calls matters.
    EXPECT_EQ(area_callout_frames(area_141_callout_03, a.script), 16);
    EXPECT_FALSE(a.head.flags & (OBJ_HIDDEN | OBJ_SEMI_TRANSPARENT));
    // The four bytes are joined with OR, so one that is not zero is enough to fail.
    EXPECT_EQ(a.head.colour_r | a.head.colour_g | a.head.colour_b | a.head.blend_mode, 0);
    // The machine's step is back at 0, ready for another fade on the same object.
    EXPECT_EQ(a.head.sub_sub_state, 0);
}

// The scene objects: all the actors a spawner needs, or none.
TEST(Areas140And141, TheScenesObjectsAllOrNone) {
    // The spawners read their objects from the area's records, so without this table they would
    // make nothing, as the last part of the test shows.
    ASSERT_TRUE(kit_load_area_objects(kit_area_141_scene_records()));
    const struct {
        void (*spawner)();
        int needs;
    } spawners[] = {{area_141_spawn_objects_1, 2}, {area_141_spawn_objects_2, 1}, {area_141_spawn_objects_3, 2},
                    {area_141_spawn_objects_4, 2}, {area_141_spawn_objects_5, 1}};
    auto active = [] {
        int n = 0;
        for (const FieldActor& a : g_field_actors) n += (a.head.flags & OBJ_ACTIVE) != 0;
        return n;
    };
    for (const auto& s : spawners) {
        for (int free_slots : {2, 1}) {
            area_case_reset(141);
            // Fills the actor table from the front, so the free slots are the last one or two.
            for (int i = 0; i < FIELD_ACTOR_COUNT - free_slots; i++) g_field_actors[i].head.flags = OBJ_ACTIVE;
            const int before = active();
            s.spawner();
            // With one slot free, a spawner that needs two must end with none: an actor taken for
            // its first object has to be given back when the second finds no room.
            const int made = free_slots >= s.needs ? s.needs : 0;
            EXPECT_EQ(active(), before + made) << s.needs << " " << free_slots;
            // Spawning must not leave one of the new actors as the current object, since the code
            // after the call goes on working with it.
            EXPECT_EQ(g_current_object, &g_field_actors[0].head);
        }
    }
    area_case_reset(141);
    area_141_spawn_objects_1();
    // The first free actor is number 1, because the reset leaves one active actor in the table.
    EXPECT_EQ(g_field_actors[1].head.animation, 107);
    EXPECT_EQ(g_field_actors[2].head.animation, 88);
    // A table without the records: nothing, and no slot kept.
    ASSERT_TRUE(kit_load_area_objects({{141, 0, {0x61, 2}}}));
    area_case_reset(141);
    area_141_spawn_objects_1();
    area_141_spawn_objects_5();
    // The one left is the reset's own actor. Neither the spawner for two objects nor the one for a
    // single object has kept a slot.
    EXPECT_EQ(active(), 1);
}

// ---- the cart on the story harness ----

class Area140Cart : public ::testing::Test {
protected:
    StoryHarness world;
    AreaKit kit{140};
    // Bound to a fixed entry of the global actor table, so SetUp has to wipe what an earlier test
    // left in it.
    FieldActor& cart = g_field_actors[5];

    void SetUp() override {
        // Works on a copy of the area's code and swaps just the entry hook; the choices, hooks and
        // triggers that the tests go through stay the area's own. The copy is completed before it
        // is installed.
        kit.code = *g_area_code[140];
        kit.code.entry_hook = [] { g_area_transition = 255; };
        kit.install();
        // Flat ground of 100 by 40 tiles holds every place the tests use, up to x 85.5 at the exit
        // and z 34.5 at the timed switch.
        FieldMapBuilder m(100, 40);
        m.ground_everywhere(0x00F80023);
        world.use_map(m);
        world.watch_sound(516);
        world.start(18, 140, 0);
        sys_request_area_change(140, tiles(74.5), tiles(10.5), 3);
        // Waits out the mode change, the request and the fade. If they take more than 120 frames
        // the failed ASSERT keeps the test body from running.
        ASSERT_TRUE(world.run_until(
            [] { return g_game_mode == GAME_MODE_FIELD && g_mode_request == REQUEST_NONE && g_fade_busy == 0; }, 120));
        world.frames(2);
        // Lets the harness frames run the switch timer. Without it flag 95 would stay set in the
        // timed switch's test.
        world.run_effect_kind(113, area_140_run_kind113);
        // The cart's callout looks up its button through this entry of the map, so the tests can
        // press triangle.
        g_button_map[6] = PAD_TRIANGLE;
        cart = {};
        // The field leaves it to the test's frames: only its callout moves it.
        cart.head.flags = OBJ_ACTIVE | OBJ_HIDDEN;
        cart.script.speed_index = 2;
        place_cart(76.5, 12.5);
    }
    // A button still held would carry over into the next test.
    void TearDown() override { kit_hold_pad(0); }

    // Moves the position only. Steps left and velocity stay as they were, so a test that needs the
    // cart at rest clears them itself.
    void place_cart(double x, double z) {
        cart.head.x = tiles(x);
        cart.head.z = tiles(z);
    }
    // One frame with `pad` held, then the cart's callout as its script runs it.
    int cart_frame(uint16_t pad) {
        // The order matters: the pad is held first, routine 41 turns it during the frame, and the
        // callout then reads the turned pad.
        kit_hold_pad(pad);
        world.frames(1);
        // The callout works through three global pointers. They are saved here and put back
        // afterwards, so that the harness's next frame finds its own objects.
        ObjectHead* object = g_current_object;
        FieldActor* actor = g_current_field_actor;
        MoveScriptState* context = g_script_context;
        g_current_object = &cart.head;
        g_current_field_actor = &cart;
        g_script_context = &cart.script;
        // A known start value turns the counter into a result: 4 means that the callout skipped
        // ahead, 0 that it pressed a switch and let the script go on.
        cart.script.program_counter = 100;
        area_140_steer_cart();
        const int moved = cart.script.program_counter - 100;
        g_current_object = object;
        g_current_field_actor = actor;
        g_script_context = context;
        return moved;
    }
    // Goes into the mode the way the player does, by answering the question, and waits for state
    // 2. A failed ASSERT in here leaves only this helper, so the calling test would still go on.
    void start_steering() {
        g_message_choice = 1;
        area_140_choice_00();
        ASSERT_TRUE(world.run_until([] { return g_event_routine_state == 2; }, 60));
        // The camera's upper end: 26 steps of 64, the step seen in the table, well within the 60
        // frames allowed.
        EXPECT_EQ(g_camera_offset_z, 1664);
        EXPECT_EQ(g_player_flags & 0x1270, 0x1270);
        EXPECT_EQ(g_party_actors[0].head.model_flag, 1);
        EXPECT_TRUE(sys_test_flag(g_global_flags, 102));
        EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
    }
    // The leader turned to `facing` before the switch ahead of the cart is pressed.
    int press_ahead(uint8_t facing) {
        g_party_actors[0].head.facing = facing;
        // A frame with nothing held comes first, so that triangle counts as newly pressed in the
        // next one.
        cart_frame(0);
        return cart_frame(PAD_TRIANGLE);
    }
};

TEST_F(Area140Cart, TheTurnedPadSteersTheCart) {
    start_steering();
    // Up alone is read as up and right: the leader walks the diagonal and the cart follows it.
    bool stepped = false;
    // The leader needs a few frames to start walking, so the loop allows twelve. The callout skips
    // 4 in each of them, the one that starts the cart's step included.
    for (int f = 0; f < 12 && !stepped; f++) {
        EXPECT_EQ(cart_frame(PAD_UP), 4);
        stepped = cart.script.steps_left == 2;
    }
    EXPECT_TRUE(stepped);
    EXPECT_EQ(g_pad1.now, PAD_UP | PAD_RIGHT);
    EXPECT_EQ(cart.head.facing & 7, g_party_actors[0].head.facing & 7);
    // At least one of the two components must be moving.
    EXPECT_NE(cart.head.velocity_x | cart.head.velocity_z, 0);
    // Outside the fenced field it does not step.
    place_cart(76.5, 6.5);
    // Clears what is left of the earlier step, so any steps seen after the next frame would be new
    // ones.
    cart.script.steps_left = 0;
    // The leader must still be in a step, or the cart would have nothing to follow and the check
    // below would prove nothing about the fence.
    ASSERT_NE(g_party_actors[0].head.step_frames, 0);
    cart_frame(PAD_UP);
    EXPECT_EQ(cart.script.steps_left, 0);
}

TEST_F(Area140Cart, ATimedSwitchResetsAfter210Frames) {
    start_steering();
    // The switch is in cell 74, 34. A cart at 75.5, 34.5 that faces 7 has it one cell ahead.
    place_cart(75.5, 34.5);
    EXPECT_EQ(press_ahead(7), 0);  // pressed: no skip
    EXPECT_TRUE(sys_test_flag(g_global_flags, 95));
    EXPECT_EQ(cart.head.animation, 8);
    EXPECT_EQ(cart.head.variant, 1);
    // 205 and then 213 frames lie on either side of the 212 calls counted in TheSwitchTimer, so
    // the flag must still be on at the first check and off at the second.
    world.frames(205);
    EXPECT_TRUE(world.recorded("sound 516"));
    EXPECT_TRUE(sys_test_flag(g_global_flags, 95));
    world.frames(8);
    EXPECT_FALSE(sys_test_flag(g_global_flags, 95));
}

TEST_F(Area140Cart, AGuardedSwitchWithAMemberInItsZoneShowsMessage1AndSteeringGoesOn) {
    start_steering();
    place_cart(84.5, 31.5);
    // Everyone but the leader is set down in the zone, at rest: a member about to step out would
    // not hold the switch back.
    for (int i = 1; i < g_party_count; i++) {
        g_party_actors[i].head.x = tiles(78.5);
        g_party_actors[i].head.z = tiles(29.5);
        g_party_actors[i].head.step_frames = 0;
    }
    // With a party of one the loop above would have moved nobody and the switch would simply take.
    ASSERT_GT(g_party_count, 1);
    press_ahead(7);
    EXPECT_FALSE(sys_test_flag(g_global_flags, 94));
    world.frames(2);
    EXPECT_TRUE(world.recorded("message 1"));
    // Two frames have taken the routine from state 10, which shows the message, to state 11, where
    // it waits for the message to close.
    EXPECT_EQ(g_event_routine_state, 11);
    world.close_message();
    ASSERT_TRUE(world.run_until([] { return g_event_routine_state == 2; }, 30));
    EXPECT_EQ(g_event_routine, 41);
    EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
    // Proves that steering is live again and not just in the right state: down is once more read
    // as down and left.
    kit_hold_pad(PAD_DOWN);
    world.frames(1);
    EXPECT_EQ(g_pad1.now, PAD_DOWN | PAD_LEFT);
}

TEST_F(Area140Cart, TheExitCellRestoresTheCameraTheFlagsAndTheEncounterSteps) {
    start_steering();
    // A marker value; after the exit the counter must hold something else.
    g_party_actors[0].walk.encounter_counter = 999;
    // The exit cell is matched at x 85.5. The trigger returns 0 although it has just sent routine
    // 41 to state 5.
    EXPECT_EQ(g_area_code[140]->step_trigger(0x558000, tiles(10.5)), 0);
    ASSERT_TRUE(world.run_until([] { return g_event_routine == 0; }, 60));
    EXPECT_EQ(g_script_scratch[3], 1);
    EXPECT_EQ(g_camera_offset_z, 0);
    EXPECT_EQ(g_player_flags & 0x1270, 0);
    EXPECT_EQ(g_party_actors[0].head.model_flag, 0);
    EXPECT_FALSE(sys_test_flag(g_global_flags, 102));
    EXPECT_NE(g_party_actors[0].walk.encounter_counter, 999);
    EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
    // Off the mode the cart's callout only skips.
    EXPECT_EQ(cart_frame(PAD_TRIANGLE), 4);
}

}  // namespace
