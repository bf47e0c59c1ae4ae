// Areas 153 to 168: the choices, callouts, hooks and routines as a table of cases; the lifts of
// area 167 by zone and marker, across the reloads that routine 32 makes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "areas/a148_188/area_153_168.h"
#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "events/global_events.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "support/kits/area_cases.h"
#include "routine_cases.h"

namespace {

using C = AreaCase;

// Sets the actor whose service a choice is to change; service_kind reads the result from the same
// index.
void talking_to(int k) { g_talked_actor = &g_field_actors[k]; }
// The choices store the kind of service in the talked-to actor's carrier field. In 166 and 168 the
// rows give answer 0 as 4, answer 1 as 5 and answer 3 as 9, the last of which also starts routine
// 10. In 153 and 154 answer 0 gives 8 and answer 5 gives 9.
uint8_t service_kind(int k) { return static_cast<uint8_t>(g_field_actors[k].head.carrier); }
void set(uint8_t n) { sys_set_flag(g_global_flags, n); }
// Puts whole height units into the upper 16 bits. The shift is done unsigned because heights can
// be negative: -576 is 0xFFFFFDC0, which becomes 0xFDC00000.
void lift_at(int16_t h) { g_field_actors[0].head.height = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(h)) << 16); }
void weapons_full() {
    // Occupies every entry of category 1 with ids counted up from 100, so the weapon of area 155,
    // item 77, finds no free entry. The choice then gives message 10 as if declined, and still
    // sets flag 13.1.
    for (int e = 0; e < INVENTORY_ENTRIES; e++) {
        g_inventory.ids[1][e] = static_cast<uint8_t>(100 + e);
        g_inventory.counts[1][e] = 1;
    }
}

// In area 167 the first lift uses callouts 2 to 4, flag 75 and reload marker 76, and the second
// callouts 5 to 7, flags 72 and 73 and marker 74. The lift questions leave the chosen stop, 0 to
// 2, in scratch 2: question 0 stores its answer plus 1 and question 2 the answer itself. Routine
// 32 later turns that stop into flags and an entry.
TEST(Areas153To168, TheChoicesCalloutsHooksAndRoutines) {
    area_case_check({
        {"153's last service", 153, C::CHOICE, 0, 5, [] { talking_to(1); }, {"close"}, 0, nullptr,
         [] { EXPECT_EQ(service_kind(1), 9); }},
        {"154 shares the table", 154, C::CHOICE, 0, 0, [] { talking_to(1); }, {"close"}, 0, nullptr,
         [] { EXPECT_EQ(service_kind(1), 8); }},
        {"the weapon", 155, C::CHOICE, 0, 2, nullptr, {"message 11", "flag 13.1 set", "item 1:77 +1", "sound 262"}, 262,
         nullptr, [] { EXPECT_EQ(std::memcmp(g_name_strings[0], sys_item_record(1, 77), 16), 0); }},
        {"declined", 155, C::CHOICE, 0, 0, nullptr, {"message 10", "flag 13.1 set"}, 262},
        {"answer 1 declines too", 155, C::CHOICE, 0, 1, nullptr, {"message 10", "flag 13.1 set"}, 262},
        {"no room for it", 155, C::CHOICE, 0, 2, weapons_full, {"message 10", "flag 13.1 set"}, 262},
        {"166's rest", 166, C::CHOICE, 0, 0, nullptr, {"close", "routine 10 state 0 param 255"}},
        {"166's service and the rest routine", 166, C::CHOICE, 1, 3, [] { talking_to(2); },
         {"close", "routine 10 state 5 param 255", "lock"}, 0, nullptr, [] { EXPECT_EQ(service_kind(2), 9); }},
        {"166's service alone", 166, C::CHOICE, 1, 1, [] { talking_to(2); }, {"close"}, 0, nullptr,
         [] { EXPECT_EQ(service_kind(2), 5); }},
        {"168's service and the rest routine", 168, C::CHOICE, 1, 3, [] { talking_to(2); },
         {"close", "routine 10 state 5 param 255", "lock"}, 0, nullptr, [] { EXPECT_EQ(service_kind(2), 9); }},
        {"168's service alone", 168, C::CHOICE, 1, 0, [] { talking_to(2); }, {"close"}, 0, nullptr,
         [] { EXPECT_EQ(service_kind(2), 4); }},
        {"lift question 0, answer 0", 167, C::CHOICE, 0, 0, nullptr,
         {"close", "scratch 2=1", "scratch 3=64", "routine 32 state 21 param 0", "lock"}},
        {"lift question 0, answer 1", 167, C::CHOICE, 0, 1, nullptr,
         {"close", "scratch 2=2", "scratch 3=64", "routine 32 state 21 param 0", "lock"}},
        {"lift question 0, answer 2", 167, C::CHOICE, 0, 2, nullptr, {"close"}},
        {"lift question 1, answer 1", 167, C::CHOICE, 1, 1, nullptr,
         {"close", "scratch 2=2", "scratch 3=64", "routine 32 state 20 param 0", "lock"}},
        {"lift question 2, answer 0", 167, C::CHOICE, 2, 0, [] { g_script_scratch[2] = 7; },
         {"close", "scratch 2=0", "scratch 3=64", "routine 32 state 20 param 0", "lock"}},
        {"lift question 2, answer 1", 167, C::CHOICE, 2, 1, nullptr,
         {"close", "scratch 2=1", "scratch 3=64", "routine 32 state 20 param 0", "lock"}},
        {"the lift down", 167, C::CHOICE, 4, 0, nullptr, {"close", "scratch 3=96", "routine 32 state 10 param 0", "lock"}},
        {"the lift kept", 167, C::CHOICE, 3, 1, nullptr, {"close"}},
        {"leaving clears 70", 167, C::CALLOUT, 1, 0, [] { set(70); }, {"flag g.70 clear"}},
        {"lift 1 up skips 8", 167, C::CALLOUT, 3, 0, [] { lift_at(960); }, {"pc 8"}},
        {"lift 1 moves", 167, C::CALLOUT, 3, 0,
         [] {
             // At height 2496 the callout goes ahead: it sets flag 75 and shows the lift, which is
             // hidden here first so that the change is visible. At 960, in the row above, it skips
             // 8 in the script instead.
             lift_at(2496);
             g_field_actors[0].head.flags |= OBJ_HIDDEN;
         },
         {"flag g.75 set"}, 0, nullptr, [] { EXPECT_FALSE(g_field_actors[0].head.flags & OBJ_HIDDEN); }},
        {"lift 1 down skips 3", 167, C::CALLOUT, 4, 0, nullptr, {"pc 3"}},
        {"lift 1 up goes on", 167, C::CALLOUT, 4, 0, [] { set(75); }, {}},
        {"lift 2 up skips 8", 167, C::CALLOUT, 6, 0, [] { lift_at(960); g_area_entry_zone = 1; }, {"pc 8"}},
        {"lift 2 from zone 1", 167, C::CALLOUT, 6, 0, [] { lift_at(-576); g_area_entry_zone = 1; set(73); },
         {"flag g.72 set", "flag g.73 clear"}},
        {"lift 2 from zone 2", 167, C::CALLOUT, 6, 0, [] { lift_at(2496); g_area_entry_zone = 2; set(72); },
         {"flag g.72 clear", "flag g.73 set"}},
        {"lift 2 from zone 3", 167, C::CALLOUT, 6, 0,
         [] {
             // The zone decides the second lift's flags: zone 1 leaves 72 set, zone 2 leaves 73
             // set and zone 3 leaves neither. Both are set beforehand here, so both clears can be
             // seen.
             lift_at(2496);
             g_area_entry_zone = 3;
             set(72);
             set(73);
         },
         {"flag g.72 clear", "flag g.73 clear"}},
        {"zone 1 skips whatever scratch 2", 167, C::CALLOUT, 7, 0, [] { g_area_entry_zone = 1; g_script_scratch[2] = 1; },
         {"pc 3"}},
        {"zone 1 skips at scratch 0", 167, C::CALLOUT, 7, 0, [] { g_area_entry_zone = 1; }, {"pc 3"}},
        {"zone 2 skips at scratch 0", 167, C::CALLOUT, 7, 0, [] { g_area_entry_zone = 2; }, {"pc 3"}},
        {"zone 2 goes on otherwise", 167, C::CALLOUT, 7, 0, [] { g_area_entry_zone = 2; g_script_scratch[2] = 2; }, {}},
        {"zone 0 goes on", 167, C::CALLOUT, 7, 0, [] { g_area_entry_zone = 0; }, {}},
        {"arrival on row 102", 167, C::CALL, 0, 0, nullptr, {"routine 32 state 0 param 0", "lock"}, 0,
         [] { EXPECT_EQ(area_167_arrival_trigger(22 << 16, 102 << 16), 1); }},
        {"arrival elsewhere", 167, C::CALL, 0, 0, nullptr, {}, 0, [] { EXPECT_EQ(area_167_arrival_trigger(19 << 16, 102 << 16), 0); }},
        {"the lever", 167, C::CALL, 0, 0, [] { g_party_actors[0].head.facing = 7; },
         {"flag g.71 set", "routine 32 state 5 param 0", "lock"}, 0, [] { EXPECT_EQ(area_167_action_hook(42, 52), 1); }},
        {"the lever from the side", 167, C::CALL, 0, 0, [] { g_party_actors[0].head.facing = 5; }, {}, 0,
         [] { EXPECT_EQ(area_167_action_hook(42, 52), 0); }},
        {"back from 168", 167, C::ENTRY, 0, 0, [] { set(143); g_area_entry_zone = 0; }, {"routine 32 state 30 param 0"}, 0, nullptr,
         [] { EXPECT_EQ(g_camera_offset_z, 2432); }},
        {"once only", 167, C::ENTRY, 0, 0, [] { set(143); set(144); }, {}},
        {"another zone", 167, C::ENTRY, 0, 0, [] { set(143); g_area_entry_zone = 1; }, {}},
        {"routine 32 leaves at 24", 167, C::CALL, 0, 0, [] { routine(32, 1); g_script_scratch[3] = 24; },
         {"flag g.70 set", "routine 0 state 0 param 0", "area 149 524288 786432 129"}, 0, [] { run(32); }},
        {"the lever's sound", 167, C::CALL, 0, 0, [] { routine(32, 5); }, {"routine 32 state 6 param 0", "timer 10", "sound 516"},
         516, [] { run(32); }},
        {"the lift down's reload", 167, C::CALL, 0, 0, [] { routine(32, 11); g_script_scratch[3] = 116; },
         {"flag g.75 set", "flag g.76 set", "routine 32 state 12 param 0", "area 167 655360 1966080 134"}, 0, [] { run(32); }},
        {"from zone 2", 167, C::CALL, 0, 0,
         [] {
             // Flag 75 follows the side the ride starts from: zone 0 in the row above sets it,
             // zone 2 clears it. Marker 76 is set either way for the reloaded area. The target is
             // cell (19, 154), as 1245184 is 19 << 16 and 10092544 is 154 << 16, where the other
             // direction uses cell (10, 30).
             routine(32, 11);
             g_script_scratch[3] = 116;
             g_area_entry_zone = 2;
             set(75);
         },
         {"flag g.75 clear", "flag g.76 set", "routine 32 state 12 param 0", "area 167 1245184 10092544 135"}, 0,
         [] { run(32); }},
        {"the ride ends at scratch 0", 167, C::CALL, 0, 0, [] { routine(32, 12); g_script_scratch[2] = 2; g_area_entry_zone = 0; },
         {"scratch 2=0", "routine 0 state 0 param 0", "sound 518"}, 518, [] { run(32); }},
        {"lift 2 to entry 5", 167, C::CALL, 0, 0,
         [] {
             // State 24 waits for scratch 3 to reach 84. Scratch 2 is still 0 from the reset, so
             // stop 0 clears both flags and leads to entry 5 at x 26.5, since 1736704 is 26 << 16
             // | 0x8000. Of the three stops, this row alone lists the player being freed at once.
             routine(32, 24);
             g_script_scratch[3] = 84;
             set(72);
             set(73);
         },
         {"scratch 3=0", "flag g.72 clear", "flag g.73 clear", "flag g.74 set", "routine 32 state 12 param 0",
          "area 167 1736704 5636096 5", "unlock"},
         0, [] { run(32); }},
        {"lift 2 to entry 131", 167, C::CALL, 0, 0,
         [] {
             // Stop 1 sets flag 72 and leads to entry 131 at cell (32, 15).
             routine(32, 24);
             g_script_scratch[2] = 1;
             g_script_scratch[3] = 84;
             g_area_entry_zone = 0;
         },
         {"flag g.72 set", "flag g.74 set", "routine 32 state 12 param 0", "area 167 2097152 983040 131", "sound 517"}, 517,
         [] { run(32); }},
        {"lift 2 to entry 132", 167, C::CALL, 0, 0,
         [] {
             // Stop 2 sets flag 73 and leads to entry 132 at cell (41, 139).
             routine(32, 24);
             g_script_scratch[2] = 2;
             g_script_scratch[3] = 84;
         },
         {"flag g.73 set", "flag g.74 set", "routine 32 state 12 param 0", "area 167 2686976 9109504 132"}, 0, [] { run(32); }},
        {"after the fade", 167, C::CALL, 0, 0, [] { g_event_routine = 32; g_event_routine_state = 31; },
         {"routine 32 state 32 param 0", "timer 30"}, 0, [] { run(32); }, [] { EXPECT_EQ(g_area_effect_state, 32); }},
        {"on to 168", 167, C::CALL, 0, 0, [] { routine(32, 32); g_event_routine_timer = 1; },
         {"flag g.144 set", "routine 0 state 0 param 0", "timer 0", "area 168 1376256 262144 7", "unlock"}, 0,
         [] { run(32); }, [] { EXPECT_TRUE(g_field_flags & 0x40); }},
        {"without key 12", 168, C::CHOICE, 0, 0, nullptr, {"message 7"}},
        {"with key 12", 168, C::CHOICE, 3, 0, [] { sys_add_key_item(12); g_area_effect_state = 0; }, {"message 6"}, 0, nullptr,
         [] { EXPECT_EQ(g_area_effect_state, 1); }},
        {"with key 13", 168, C::CHOICE, 4, 0, [] { sys_add_key_item(13); g_area_effect_state = 1; }, {"message 6"}, 0, nullptr,
         [] { EXPECT_EQ(g_area_effect_state, 3); }},
        {"not asked", 168, C::CHOICE, 4, 1, [] { sys_add_key_item(13); }, {"close"}},
        {"168's rest", 168, C::CHOICE, 2, 0, nullptr, {"close", "routine 10 state 0 param 255"}},
        {"back to 167", 168, C::CHOICE, 5, 0, nullptr, {"close", "flag g.143 set", "routine 59 state 0 param 0", "lock"}},
        {"staying", 168, C::CHOICE, 5, 1, nullptr, {"close"}},
        {"the view", 168, C::CHOICE, 6, 0, nullptr, {"close", "routine 59 state 10 param 0", "lock"}},
        {"message by answer 0", 168, C::CHOICE, 7, 0, nullptr, {"message 18"}},
        {"message by answer 1", 168, C::CHOICE, 7, 1, nullptr, {"message 19"}},
        {"message by answer 3", 168, C::CHOICE, 7, 3, nullptr, {"message 20"}},
        {"routine 59 waits for the message", 168, C::CALL, 0, 0, [] { routine(59, 0); g_mode_request = REQUEST_MESSAGE; }, {}, 0,
         [] { run(59); }},
        {"then the way", 168, C::CALL, 0, 0, [] { routine(59, 1); }, {"routine 0 state 0 param 0", "area 167 720896 6914048 137"},
         0, [] { run(59); }},
        {"the view's cue", 168, C::CALL, 0, 0, [] { routine(59, 11); g_script_scratch[0] = 1; },
         {"flag g.145 set", "routine 59 state 12 param 0", "sound 516"}, 516, [] { run(59); }},
        {"the view's end", 168, C::CALL, 0, 0, [] { routine(59, 12); g_script_scratch[0] = 2; },
         {"scratch 0=0", "routine 0 state 0 param 0", "unlock"}, 0, [] { run(59); }},
    });
}

// The lift callouts by zone and flags: the marker of a reload taken once, or the lift put where
// its flags say, shown or hidden.
TEST(Areas153To168, TheLiftsByZoneAndMarker) {
    // A row expects either a restarted script or a resting lift, and the height and hidden columns
    // count only for the second. The marker is not taken everywhere: callout 2 ignores 76 in zone
    // 0, and callout 5 ignores 74 in zone 3, both leaving the lift at 960. Callout 5 picks script
    // 8 when zone 2 was reached from zone 1, and script 7 in its other marked rows.
    struct Case {
        uint8_t callout, zone, prev_zone;
        std::vector<uint8_t> flags;
        int script;        // the script restarted, -1 none
        // In these rows a lift at 960 is shown, and one at -576 or 2496 is hidden.
        int16_t height;    // otherwise the lift's height
        bool hidden;
    } cases[] = {
        {2, 2, 0, {76, 75}, 5, 0, false},  {2, 2, 0, {}, -1, -576, true},       {2, 2, 0, {75}, -1, 960, false},
        {2, 1, 0, {76}, 4, 0, false},      {2, 1, 0, {}, -1, 960, false},       {2, 1, 0, {75}, -1, 2496, true},
        {2, 0, 0, {76, 75}, -1, 960, false},
        {5, 2, 1, {74}, 8, 0, false},      {5, 2, 0, {74}, 7, 0, false},        {5, 2, 0, {73}, -1, -576, true},
        {5, 2, 0, {}, -1, 2496, true},     {5, 2, 0, {72}, -1, 960, false},     {5, 1, 0, {74}, 7, 0, false},
        {5, 1, 0, {73}, -1, 960, false},   {5, 1, 0, {72}, -1, 2496, true},     {5, 3, 0, {74}, -1, 960, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("callout " + std::to_string(c.callout) + " zone " + std::to_string(c.zone) + " " +
                     std::to_string(c.flags.size()));
        area_case_reset(167);
        for (uint8_t f : c.flags) set(f);
        g_area_entry_zone = c.zone;
        g_prev_area_zone = c.prev_zone;
        FieldActor& lift = g_field_actors[0];
        lift.script.script_index = 0;
        // A height that no row expects, so a callout that forgot to place the lift could not pass
        // by chance. The script index of 0 does the same for an unwanted restart.
        lift.head.height = 0x12340000;
        // Calls the callout straight from the area's table, without a script running it.
        g_area_code[167]->routines[c.callout]();
        const uint8_t marker = c.callout == 2 ? 76 : 74;
        if (c.script >= 0) {
            EXPECT_EQ(lift.script.script_index, c.script);
            // 0xFFFE is -2 in 16 bits, so a step of 2 after the callout brings the counter to 0,
            // the beginning of the new script.
            EXPECT_EQ(lift.script.program_counter, 0xFFFE);
            // Taking the marker clears it; otherwise the same ride would play again on the next
            // load.
            EXPECT_FALSE(sys_test_flag(g_global_flags, marker));
            continue;
        }
        EXPECT_EQ(lift.script.script_index, 0);
        // Multiplied and not shifted, because some of the heights are negative.
        EXPECT_EQ(lift.head.height, c.height * 0x10000);
        EXPECT_EQ(static_cast<bool>(lift.head.flags & OBJ_HIDDEN), c.hidden);
    }
}

// A ride of the second lift: routine 32 reloads area 167 with marker 74 set; the reloaded area's
// lift takes it and rides on; a second reload finds no marker and shows the lift at rest where
// the flags put it.
TEST(Areas153To168, AReloadShowsTheRideOnceThenTheLiftsAtRest) {
    area_case_reset(167);
    // Begins at the moment of departure: state 24 with scratch 3 already at 84 asks for the reload
    // in a single run, and stop 1 makes it entry 131.
    routine(32, 24);
    g_script_scratch[2] = 1;
    g_script_scratch[3] = 84;
    run(32);
    // The rest of the test makes sense only if this reload was requested, so it stops here
    // otherwise.
    ASSERT_EQ(g_next_area, 167);
    ASSERT_EQ(g_area_entry_index, 131);
    FieldActor& lift = g_field_actors[0];
    // No area is loaded in this test. The zone is set by hand and the callout called directly, in
    // the order a real arrival would bring them.
    g_area_entry_zone = 1;  // entry 131 lies in zone 1
    g_area_code[167]->routines[5]();
    EXPECT_EQ(lift.script.script_index, 7);
    // Routine 32 is now in state 12 and ends when scratch 3 is back at 0.
    g_script_scratch[3] = 0;
    run(32);
    EXPECT_EQ(g_event_routine, 0);
    // The next visit: flag 72 set, 73 clear, no marker.
    lift.script.script_index = 0;
    // The first call used up marker 74, so this one goes by the flags alone.
    g_area_code[167]->routines[5]();
    EXPECT_EQ(lift.script.script_index, 0);
    // In zone 1 with flag 72 set the lift rests hidden at 2496, the same result as the matching
    // row of the table test above.
    EXPECT_EQ(lift.head.height, 2496 << 16);
    EXPECT_TRUE(lift.head.flags & OBJ_HIDDEN);
}

}  // namespace
