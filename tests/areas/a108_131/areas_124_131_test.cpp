// Areas 124 to 131: the choices, callouts, hooks, handlers and routines as a table of cases, then
// the visitors of 124 and 125 and routine 63's rewards by result class.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "areas/a108_131/area_124_131.h"
#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/data_files.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/global_events.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "support/kits/area_cases.h"
#include "support/kits/field_kit.h"

namespace {

using C = AreaCase;

// Opens a 100 by 80 map that carries one cell change record. The 16 that the entry hook's case
// expects in cell 2,2 is the 0x10 at the end of the third word.
void map_with_a_cell_change() {
    FieldMapBuilder m(100, 80);
    m.cell_changes = {2u << 16 | 0xFF00, 3u << 24 | 2u << 8 | 2, 0x00C00010};
    const std::vector<uint8_t> b = m.bytes();
    // Wipes the whole space up to the staging area first, since an earlier and larger map could
    // leave bytes behind the new one. The map is opened last because that step reads the bytes
    // just copied.
    std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
    std::memcpy(g_field_map, b.data(), b.size());
    fld_open_field_map();
}
// Puts a routine in mid-run with the player locked, so that a case can show the "unlock" line when
// the routine ends. The parameter is left as the reset made it.
void routine(uint8_t n, int8_t state) {
    g_event_routine = n;
    g_event_routine_state = state;
    fld_lock_player();
}
// A single call, which is one frame of the routine. States that follow each other need one call
// each.
void run(uint8_t n) { g_event_routines[n](); }
// Sets both the id in slot 0 and the pointer to the running member, because the callouts in the
// table ask which character is executing the script.
void running_member(uint8_t id) {
    g_party_actors[0].character.character_id = id;
    g_party_member_current = &g_party_actors[0];
}

TEST(Areas124To131, TheChoicesCalloutsHooksAndRoutines) {
    // A row holds name, area, kind of entry, index, answer, set-up, the expected change lines, a
    // sound number, the code to run for CALL, and a last check. Things the lines do not report,
    // such as an actor's position or the current music, are tested in that last check, so an empty
    // list does not always mean that nothing happened.
    area_case_check({
        {"leader 5", 127, C::CALLOUT, 0, 0, [] { g_party_actors[0].character.character_id = 5; }, {"flag g.50 set"}, 0,
         nullptr, [] { EXPECT_FALSE(g_field_actors[0].head.flags & OBJ_ACTIVE); }},
        {"answer 0", 128, C::CHOICE, 0, 0, [] { g_talked_actor = &g_field_actors[2]; }, {"close", "scratch 0=15", "scene 0.3"}, 0,
         nullptr, [] { EXPECT_EQ(g_field_actors[2].script.program_counter, 11); }},
        {"answer 1", 128, C::CHOICE, 0, 1, nullptr, {"close", "scene 0.8"}},
        {"routine 56 at 10", 128, C::CHOICE, 1, 0, nullptr, {"message 73", "routine 56 state 10 param 0", "lock"}},
        {"declined", 128, C::CHOICE, 1, 1, nullptr, {"close"}},
        {"character 2's place", 128, C::CALLOUT, 0, 0, [] { running_member(2); }, {}, 0, nullptr,
         [] { EXPECT_EQ(g_field_actors[0].head.z, 0x88000); }},
        {"character 2 skips 1", 128, C::CALLOUT, 1, 0, [] { running_member(2); }, {"pc 1"}},
        {"another goes on", 128, C::CALLOUT, 1, 0, [] { running_member(3); }, {}},
        {"from area 121", 128, C::ENTRY, 0, 0,
         [] {
             // The change needs both conditions, arrival from area 121 and flag 66. The hook then
             // trades flag 66 for flag 67 and applies the map's cell change.
             map_with_a_cell_change();
             g_prev_area = 121;
             sys_set_flag(g_global_flags, 66);
         },
         {"flag g.66 clear", "flag g.67 set", "cell 2,2=16"}},
        {"from another area", 128, C::ENTRY, 0, 0,
         [] {
             // The same map and flag as in the row before, with only the previous area different.
             // The empty list means that flag 66 stays set and the cell keeps its code.
             map_with_a_cell_change();
             g_prev_area = 127;
             sys_set_flag(g_global_flags, 66);
         },
         {}},
        {"module 11 with flag 67", 128, C::ENTRY, 0, 0,
         [] {
             // With flag 67 already set in module 11, a 2 by 2 block of cells from (31, 57) is
             // written: 192 in both cells of row 57 and 161 in both of row 58.
             g_event_module = 11;
             sys_set_flag(g_global_flags, 67);
         },
         {"cell 31,57=192", "cell 32,57=192", "cell 31,58=161", "cell 32,58=161"}},
        {"handler 61", 128, C::CALL, 0, 0, nullptr, {"routine 56 state 0 param 0", "lock", "pc 1"}, 0,
         [] { g_object_handlers[61](&g_field_actors[0], g_global_flags); }},
        {"routine 56 waits", 128, C::CALL, 0, 0, [] { routine(56, 0); g_mode_request = REQUEST_MESSAGE; }, {}, 0, [] { run(56); }},
        {"routine 56 at 0", 128, C::CALL, 0, 0, [] { routine(56, 0); }, {"flag g.136 set", "routine 0 state 0 param 0", "unlock"}, 0,
         [] { run(56); }},
        {"routine 56 at 10", 128, C::CALL, 0, 0, [] { routine(56, 10); },
         {"flag g.137 set", "routine 0 state 0 param 0", "area 121 2752512 1703936 7", "unlock"}, 0, [] { run(56); }},
        {"answer 0", 130, C::CHOICE, 0, 0, [] { g_script_scratch[2] = 5; }, {"message 53", "scratch 2=0", "scene 6.10"}},
        {"answer 1", 130, C::CHOICE, 0, 1, [] { g_script_scratch[0] = 5; }, {"message 54", "scratch 0=0"}},
        {"the music marked", 130, C::CALLOUT, 5, 0, nullptr, {}, 0, nullptr, [] { EXPECT_EQ(g_current_music, 131); }},
        {"kind 120", 130, C::CALLOUT, 8, 0, nullptr, {"effect kind 120"}},
        {"key 10", 130, C::CALLOUT, 15, 0, nullptr, {"key 10 +1"}},
        {"handler 65 leaves the state", 130, C::CALL, 0, 0, [] { g_event_routine_state = 7; },
         {"routine 63 state 7 param 0", "lock"}, 0, [] { g_object_handlers[65](&g_field_actors[0], g_global_flags); }},
        {"answer 0 sets routine 34's state", 131, C::CHOICE, 1, 0, [] { g_event_routine = 34; g_event_routine_state = 1; },
         {"close", "routine 34 state 2 param 0"}},
        {"the scene with message 12", 131, C::CHOICE, 2, 0, [] { g_talked_actor = &g_field_actors[3]; },
         {"message 12", "lock", "scene 7.10"}, 0, nullptr,
         [] {
             // The talked actor gets mode 4 and script 4 here, while the variant without a message
             // starts script 2.
             EXPECT_EQ(g_field_actors[3].head.mode, 4);
             EXPECT_EQ(g_field_actors[3].script.script_index, 4);
         }},
        {"the scene without", 131, C::CHOICE, 3, 0, [] { g_talked_actor = &g_field_actors[3]; },
         {"close", "lock", "scene 7.0"}, 0, nullptr, [] { EXPECT_EQ(g_field_actors[3].script.script_index, 2); }},
        {"the facing", 131, C::CALLOUT, 8, 0, [] { g_party_actors[0].head.facing = 5; }, {"scratch 1=5"}},
        {"handler 15", 131, C::CALL, 0, 0, nullptr, {"routine 34 state 0 param 0"}, 0,
         [] { g_object_handlers[15](&g_field_actors[0], g_global_flags); }},
        {"routine 34 asks", 131, C::CALL, 0, 0, [] { g_event_routine = 34; }, {"message 2", "routine 34 state 1 param 0", "request 2", "lock"}, 0,
         [] { run(34); }},
        {"another answer: no trip", 131, C::CALL, 0, 0, [] { routine(34, 1); }, {"routine 0 state 0 param 0", "unlock"}, 0,
         [] { run(34); }},
        {"the first answer waits", 131, C::CALL, 0, 0, [] { routine(34, 2); g_mode_request = REQUEST_MESSAGE; }, {}, 0,
         [] { run(34); }},
        {"then state 3", 131, C::CALL, 0, 0, [] { routine(34, 2); }, {"routine 34 state 3 param 0"}, 0, [] { run(34); }},
        {"the trip", 131, C::CALL, 0, 0,
         [] {
             // State 3 ends the routine and sends the party to area 121. The expected 1703936 and
             // 3473408 are 26 and 53 cells in 16.16 fixed point, followed by entry 3.
             routine(34, 3);
             g_return_point_armed = 1;
             sys_set_flag(g_global_flags, 119);
             // Written after routine() has locked the player, so the starting value is exactly
             // 0x02. The expected 0x0014 shows that bit dropped and bits 0x04 and 0x10 raised.
             g_player_flags = 0x02;
         },
         {"flag g.119 clear", "routine 0 state 0 param 0", "area 121 1703936 3473408 3", "unlock", "player flags 0x0014"}, 0,
         [] { run(34); }, [] { EXPECT_EQ(g_return_point_armed, 0); }},
    });
}

// Routine 63 by result class: the item, its name in string 0 (string 1 untouched), message 73
// and flag 152; a class outside 0..5 gives nothing but still shows 73 and sets 152; a reward that
// finds no room shows system message 3 and leaves 152 clear.
TEST(Areas124To131, Routine63RewardsByClass) {
    // The item line reads group, item and amount: class 3 gives "item 2:21 +1", one of item 21 in
    // group 2.
    struct Case {
        uint8_t result_class;
        bool full;
        const char* item;  // the line of the item given, "" none
        bool flag;
    } cases[] = {
        {0, false, "item 0:14 +1", true}, {3, false, "item 2:21 +1", true}, {5, false, "item 3:25 +1", true},
        {6, false, "", true},             {0, true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.result_class) + (c.full ? " full" : ""));
        // Uses the run that returns its lines instead of comparing them, because only the item
        // line matters here and the others differ between rows.
        std::vector<std::string> lines = area_case_run(
            {"", 130, C::CALL, 0, 0,
             [&c] {
                 g_shisu_result_class = c.result_class;
                 g_event_routine = 63;
                 g_scene_substep = 0;
                 // Fills string 1 with a marker byte, so that a name written to the wrong string,
                 // or running over from string 0, would show in the check of byte 15 below.
                 std::memset(g_name_strings[1], 0x41, NAME_STRING_SIZE);
                 if (c.full)
                     for (int e = 0; e < INVENTORY_ENTRIES; e++) {
                         // Group 0 gets an item in every entry, with ids counted up from 100, so
                         // that item 14 of class 0 finds no empty entry. The other groups stay as
                         // they were, which is why the full row uses class 0.
                         g_inventory.ids[0][e] = static_cast<uint8_t>(100 + e);
                         g_inventory.counts[0][e] = 1;
                     }
                 fld_lock_player();
             },
             {}, 0,
             [&c] {
                 run(63);
                 // The first call hands out the reward and opens the message: 73 normally, another
                 // one when the inventory is full. Either way it moves the substep to 1.
                 EXPECT_EQ(g_message_id != 73, c.full);
                 EXPECT_EQ(g_scene_substep, 1);
                 // The message request has to be withdrawn between the calls, standing in for the
                 // player closing the window. The second call then ends the routine, as the check
                 // for routine 0 below confirms.
                 g_mode_request = REQUEST_NONE;
                 run(63);
             }});
        const bool given = std::find(lines.begin(), lines.end(), std::string(c.item)) != lines.end();
        EXPECT_EQ(given, c.item[0] != 0);
        EXPECT_EQ(sys_test_flag(g_global_flags, 152), c.flag);
        EXPECT_EQ(g_event_routine, 0);
        EXPECT_EQ(g_name_strings[1][15], 0x41);
        // The name in string 0 has to be closed with a zero by index 16 at the latest.
        EXPECT_EQ(g_name_strings[0][16], 0);
    }
}

// The visitors: one of the first eight actors stays shown.
TEST(Areas124To131, OneRandomVisitor) {
    for (uint16_t area : {124, 125}) {
        area_case_reset(area);
        // All eight start visible, so the hook has to hide seven of them for the count to come out
        // at 1.
        for (int i = 0; i < 8; i++) g_field_actors[i].head.flags = OBJ_ACTIVE;
        g_area_code[area]->entry_hook();
        int shown = 0;
        // Which actor remains is random, so only the number is tested. The sum works as a count
        // only while OBJ_ACTIVE is the bit with value 1.
        for (int i = 0; i < 8; i++) shown += g_field_actors[i].head.flags & OBJ_ACTIVE;
        EXPECT_EQ(shown, 1) << area;
    }
}

}  // namespace
