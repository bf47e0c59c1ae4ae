// Areas 100 to 106: the choices, callouts, hooks, triggers, handlers and routines as a table of
// cases, then routine 28 frame by frame and area 106's lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "areas/a080_106/area_100_106.h"
#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/party/items.h"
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
#include "platform/frame_loop.h"
#include "support/kits/area_cases.h"

namespace {

using C = AreaCase;

// Sets global flags and leaves the others as they are, so a case names just those it needs. The
// numbers must fit in a byte.
void flags(std::initializer_list<int> on) {
    for (int n : on) sys_set_flag(g_global_flags, static_cast<uint8_t>(n));
}
// The ids fill the slots in the order given, so the first becomes the leader. Slots past the list
// keep what they held, and only the count leaves them out.
void party(std::initializer_list<uint8_t> ids) {
    g_party_count = static_cast<uint8_t>(ids.size());
    int k = 0;
    for (uint8_t id : ids) {
        g_party_actors[k].head.flags = OBJ_ACTIVE;
        // The index moves on here and not in the line above, so flag and id land in the same slot.
        g_party_actors[k++].character.character_id = id;
    }
}
// Takes every effect slot. Area 100's callout 6 must still set the area's effect state without
// one, while area 103's callout 5 steps back to try again.
void pool_full() {
    for (EffectObject& e : g_effect_objects) e.flags = OBJ_ACTIVE;
}
// Looks up whose record comes first instead of naming a character, so the case follows the table.
// With no match it falls back to 0.
uint8_t first_record_id() {
    for (uint8_t id = 0; id < CHARACTER_ID_COUNT; id++)
        if (g_character_slot_of_id[id] == 0) return id;
    return 0;
}
// The counterpart for area 106's callout 0: an id whose record is not the first, which must leave
// the actor in place.
uint8_t other_record_id() {
    for (uint8_t id = 0; id < CHARACTER_ID_COUNT; id++)
        if (g_character_slot_of_id[id] != 0) return id;
    return 0;
}
// Holds the trigger's answer between the act and the check of a case, and for the line test at the
// end.
int8_t answer;
// Calls the hook directly with 16.16 positions; the party actors are not moved, so facing and zone
// have to be set apart.
void trigger(uint16_t area, int32_t x, int32_t z) { answer = g_area_code[area]->step_trigger(x, z); }
void facing(uint8_t f) { g_party_actors[0].head.facing = f; }

TEST(Areas100To106, TheChoicesCalloutsHooksAndRoutines) {
    // Area 100's choice 0 stores the destination in flags 147 and 148, and callout 0 reads it
    // back: neither is area 59, 148 alone is 36, 147 alone is 116 and both are 112. That is why
    // "to area 36" starts with 147 set and must clear it. Flag 51 turns the pillar on, and answer
    // 3 without key 6 turns it off.
    area_case_check({
        {"to area 116", 100, C::CHOICE, 0, 0, nullptr, {"message 4", "flag g.51 set", "flag g.147 set"}},
        {"to area 36", 100, C::CHOICE, 0, 1, [] { flags({147}); }, {"message 5", "flag g.51 set", "flag g.147 clear", "flag g.148 set"}},
        {"to area 59", 100, C::CHOICE, 0, 2, [] { flags({147, 148}); },
         {"message 6", "flag g.51 set", "flag g.147 clear", "flag g.148 clear"}},
        {"to area 112 with key 6", 100, C::CHOICE, 0, 3, [] { sys_add_key_item(6); },
         {"message 8", "flag g.51 set", "flag g.147 set", "flag g.148 set"}},
        {"no key 6: the pillar off", 100, C::CHOICE, 0, 3, [] { flags({51, 148}); }, {"message 9", "flag g.51 clear"}, 0,
         nullptr,
         [] {
             // The check goes on to step on the pillar: with flag 51 just cleared by the choice
             // the trigger answers 0, and the same step answers 1 once the flag is back.
             g_area_entry_zone = 3;
             EXPECT_EQ(g_area_code[100]->step_trigger(70 << 16, 52 << 16), 0);
             sys_set_flag(g_global_flags, 51);
             EXPECT_EQ(g_area_code[100]->step_trigger(70 << 16, 52 << 16), 1);
         }},
        {"close", 100, C::CHOICE, 0, 4, [] { flags({51}); }, {"close"}},
        {"warp 0", 100, C::CALLOUT, 0, 0, nullptr, {"area 59 4685824 2752512 129"}},
        {"warp 1", 100, C::CALLOUT, 0, 0, [] { flags({148}); }, {"area 36 4685824 2359296 129"}},
        {"warp 2", 100, C::CALLOUT, 0, 0, [] { flags({147}); }, {"area 116 4685824 3407872 129"}},
        {"warp 3", 100, C::CALLOUT, 0, 0, [] { flags({147, 148}); }, {"area 112 819200 5767168 129"}},
        {"device b", 100, C::CALLOUT, 2, 0, nullptr, {"flag g.69 set"}},
        {"the pillar", 100, C::CALLOUT, 7, 0, nullptr, {"effect kind 183"}, 0, nullptr,
         [] {
             EXPECT_EQ(g_area_effect_state, 1);
             // Cell 70, and 52 in the next line: the same spot where the step trigger fires.
             EXPECT_EQ(g_effect_objects[0].x, 0x460000);
             EXPECT_EQ(g_effect_objects[0].z, 0x340000);
         }},
        {"no slot: the state only", 100, C::CALLOUT, 6, 0, pool_full, {}, 0, nullptr,
         [] { EXPECT_EQ(g_area_effect_state, 1); }},
        {"devices closed", 100, C::ENTRY, 0, 0, nullptr, {"cell 73,30=80", "cell 73,31=80", "cell 77,51=80", "cell 77,52=80"}},
        {"devices open", 100, C::ENTRY, 0, 0, [] { flags({69}); }, {}},
        {"handler 16", 100, C::CALL, 0, 0, nullptr,
         {"flag g.69 set", "cell 73,30=161", "cell 73,31=161", "cell 77,51=161", "cell 77,52=161", "sound 265"}, 265,
         [] { g_object_handlers[16](&g_field_actors[0], g_global_flags); }},
        {"handler 13", 100, C::CALL, 0, 0, nullptr, {"flag g.64 set", "routine 28 state 0 param 0", "lock"}, 0,
         [] { g_object_handlers[13](&g_field_actors[0], g_global_flags); }},
        {"handler 30", 100, C::CALL, 0, 0, nullptr, {"routine 44 state 0 param 2", "lock"}, 0,
         [] { g_object_handlers[30](&g_field_actors[0], g_global_flags); }},
        {"skip for another member", 103, C::CALLOUT, 1, 0,
         [] {
             party({3});
             // The callout asks for the member running the script, so filling the party alone
             // would not be enough.
             g_party_member_current = &g_party_actors[0];
         },
         {"pc 23"}},
        {"member 0 counts", 103, C::CALLOUT, 2, 0, [] { g_party_member_current = &g_party_actors[0]; }, {"scratch 0=1"}},
        {"kind 77 waits", 103, C::CALLOUT, 5, 0, pool_full, {"pc -2"}},
        {"handler 35", 103, C::CALL, 0, 0, nullptr, {"routine 44 state 0 param 8", "lock"}, 0,
         [] { g_object_handlers[35](&g_field_actors[0], g_global_flags); }},
        {"from 87 by zone 0", 105, C::ENTRY, 0, 0,
         [] {
             g_prev_area = 87;
             g_area_entry_zone = 0;
         },
         {"flag g.79 set"}},
        {"from 87 by zone 1", 105, C::ENTRY, 0, 0,
         [] {
             g_prev_area = 87;
             g_area_entry_zone = 1;
             // Set beforehand so that clearing it shows as a change. Coming from area 87, zone 0
             // sets the flag and zone 1 clears it.
             flags({79});
         },
         {"flag g.79 clear"}},
        {"from elsewhere", 105, C::ENTRY, 0, 0,
         [] {
             g_prev_area = 86;
             g_area_entry_zone = 0;
         },
         {}},
        {"the chase", 105, C::CALL, 0, 0,
         [] {
             // The chase needs zone 0, a leader facing 4 and tile 30; the cases after it break one
             // condition at a time, with facing 2, tile 29 and module 10.
             g_area_entry_zone = 0;
             facing(4);
         },
         {"routine 61 state 0 param 0", "lock"}, 0, [] { trigger(105, 0, 30 << 16); }, [] { EXPECT_EQ(answer, 1); }},
        {"facing 2", 105, C::CALL, 0, 0, [] { g_area_entry_zone = 0; facing(2); }, {}, 0, [] { trigger(105, 0, 30 << 16); }},
        {"tile z 29", 105, C::CALL, 0, 0, [] { g_area_entry_zone = 0; facing(4); }, {}, 0, [] { trigger(105, 0, 29 << 16); }},
        {"module 10", 105, C::CALL, 0, 0, [] { g_area_entry_zone = 0; facing(4); g_event_module = 10; }, {}, 0,
         [] { trigger(105, 0, 30 << 16); }},
        {"first record's leader", 106, C::CALLOUT, 0, 0, [] { party({first_record_id()}); }, {}, 0, nullptr,
         [] {
             EXPECT_EQ(g_area_effect_state, 1);
             EXPECT_FALSE(g_field_actors[0].head.flags & OBJ_ACTIVE);
         }},
        {"another leader", 106, C::CALLOUT, 0, 0, [] { party({other_record_id()}); }, {}, 0, nullptr,
         [] { EXPECT_TRUE(g_field_actors[0].head.flags & OBJ_ACTIVE); }},
        {"81 clear 79 set goes on", 106, C::CALLOUT, 1, 0, [] { flags({79}); }, {}, 0, nullptr,
         [] { EXPECT_EQ(g_field_actors[0].head.z, 0x238000); }},
        {"81 set 79 set", 106, C::CALLOUT, 1, 0, [] { flags({79, 81}); }, {"pc 2"}},
        {"81 clear 79 clear", 106, C::CALLOUT, 1, 0, nullptr, {"pc 4"}, 0, nullptr,
         [] { EXPECT_EQ(g_field_actors[0].head.height, 768 << 16); }},
        {"point 2", 106, C::CALLOUT, 2, 0, [] { flags({83}); }, {"pc 4"}, 0, nullptr,
         [] { EXPECT_EQ(g_field_actors[0].head.x, 0x258000); }},
        {"point 0", 106, C::CALLOUT, 2, 0, nullptr, {}},
        {"came east", 106, C::CALLOUT, 2, 0, [] { flags({79, 82}); }, {"pc 8"}, 0, nullptr,
         [] { EXPECT_EQ(g_field_actors[0].head.height, 2128 << 16); }},
        {"state 0", 106, C::CALL, 0, 0, [] { g_event_routine = 36; fld_lock_player(); }, {"flag g.81 set", "routine 0 state 0 param 0"}, 0,
         [] { g_event_routines[36](); }},
        {"state 12", 106, C::CALL, 0, 0,
         [] {
             g_event_routine = 36;
             g_event_routine_state = 12;
             // Flag 82 is what lets a line start state 12, as the line test below shows. Finishing
             // the state trades it for 83, which moves the actor to point 2 in callout 2.
             flags({82});
         },
         {"flag g.82 clear", "flag g.83 set", "routine 0 state 0 param 0"}, 0, [] { g_event_routines[36](); }},
        {"another state", 106, C::CALL, 0, 0,
         [] {
             g_event_routine = 36;
             // A state between start and end must neither finish the routine nor touch a flag.
             g_event_routine_state = 3;
         },
         {}, 0, [] { g_event_routines[36](); }},
    });
}

// Area 103's callout 0 opens talk id 2, 3 or 4 by the first of characters 5, 1, 2 in the party
// and 1 with none of them.
TEST(Areas100To106, Area103TalksByMember) {
    // found is the place in the search order 5, 1, 2 and not the place in the party: in {0, 2, 1}
    // character 2 stands first, yet 1 is found, at index 1. The talk id is 2 more, here 3, and -1
    // for nobody gives 1.
    struct Case {
        std::initializer_list<uint8_t> party;
        int found;
    } cases[] = {{{0, 2, 1}, 1}, {{5}, 0}, {{2, 0}, 2}, {{0, 3, 4}, -1}};
    for (const Case& c : cases) {
        // Reset before the party is filled, so that neither members nor a talk id from the case
        // before can carry over.
        area_case_reset(103);
        party(c.party);
        EXPECT_EQ(area_103_find_member(), c.found);
        g_area_code[103]->routines[0]();
        EXPECT_EQ(g_field_actors[0].script.talk_id, 2 + c.found);
    }
}

// Routine 28: the view script, the glow once scratch byte 0 is 1, 30 frames, the message once
// the scripts have cleared the byte, the end once it is closed.
TEST(Areas100To106, Routine28) {
    area_case_reset(100);
    g_event_routine = 28;
    // Stands in for the handler that starts the routine and locks the player.
    fld_lock_player();
    auto run = [] { g_event_routines[28](); };
    run();
    EXPECT_EQ(g_event_routine_state, 1);
    run();
    EXPECT_EQ(g_event_routine_state, 1);  // waits for the byte
    // The test plays the part of the scripts, which tell the routine through this byte when to go
    // on.
    g_script_scratch[0] = 1;
    run();
    EXPECT_EQ(g_effect_objects[0].slot, 155);
    // Counts the frames spent in state 2. If the glow had not led into that state the count would
    // be 0, and the bound stops a routine that never leaves it.
    int frames = 0;
    while (g_event_routine_state == 2 && frames < 100) run(), frames++;
    EXPECT_EQ(frames, 30);
    // After the 30 frames the routine hands over by writing 2, then waits in state 3 until the
    // byte is 0 again.
    EXPECT_EQ(g_script_scratch[0], 2);
    run();
    EXPECT_EQ(g_event_routine_state, 3);
    g_script_scratch[0] = 0;
    run();
    EXPECT_EQ(g_mode_request, REQUEST_MESSAGE);
    // The request is still open during this call, so state 4 is reached while the message is up,
    // and the routine ends only after it has closed.
    run();
    EXPECT_EQ(g_event_routine_state, 4);
    g_mode_request = REQUEST_NONE;
    run();
    EXPECT_EQ(g_event_routine, 0);
}

// Area 106's lines fire on the exact centre line and not one unit off, and only in zone 0.
TEST(Areas100To106, Area106LinesAreExact) {
    // 0x248000 is 36.5, the middle of a cell, and one unit to either side gives no start. Along
    // the line the cells matter as well: with flag 79 set, 18 fires and 20 does not.
    struct Case {
        std::initializer_list<int> on;
        uint8_t zone;
        int32_t x, z;
        // All lines start routine 36 but each enters it at its own state, chosen by the flags set:
        // 82 alone gives 12 on z 0x258000, and 82 with 83 gives 16.
        int state;  // -1: no start
    } cases[] = {
        {{79}, 0, 18 << 16, 0x248000, 0},       {{79}, 0, 18 << 16, 0x248001, -1}, {{79}, 0, 18 << 16, 0x247fff, -1},
        {{79}, 1, 18 << 16, 0x248000, -1},      {{79}, 0, 20 << 16, 0x248000, -1}, {{79, 81}, 0, 19 << 16, 0xa8000, 2},
        {{82, 83}, 0, 26 << 16, 0x258000, 16},  {{82}, 0, 27 << 16, 0x258000, 12},  {{83}, 0, 0x268000, 37 << 16, 14},
        {{}, 0, 0x188000, 21 << 16, 10},        {{}, 0, 0x188001, 21 << 16, -1},    {{}, 0, 0x188000, 23 << 16, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.z));
        // A line that fired leaves routine 36 running, so each case starts from a fresh area.
        area_case_reset(106);
        flags(c.on);
        g_area_entry_zone = c.zone;
        trigger(106, c.x, c.z);
        EXPECT_EQ(answer, c.state >= 0 ? 1 : 0);
        if (c.state >= 0) {
            EXPECT_EQ(g_event_routine, 36);
            EXPECT_EQ(g_event_routine_state, c.state);
        }
    }
}

}  // namespace
