// Areas 112 and 113: the tables as cases, area 112's switches with their pattern, cool-down and
// keep-out zones, and the angler's rewards of area 113 by rank and by what was already given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "areas/a108_131/area_112_113.h"
#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/global_events.h"
#include "extras/extras.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/party/party_actor.h"
#include "support/kits/area_cases.h"

namespace {

using C = AreaCase;

// With this flag set a destination choice gives its own message and sets flag 51. Without it the
// choice gives message 2 and clears flag 51, though it still stores the destination.
void pillar_allowed() { sys_set_flag(g_module_flag_blocks[13], 16); }
// The chosen destination is kept in two flags, 52 worth 2 and 53 worth 1. Choice 2 sets 52 alone,
// and callout 0 reads that as warp 2, area 146. Both clear is warp 0, area 145.
void selector(bool a, bool b) {
    if (a) sys_set_flag(g_global_flags, 52);
    if (b) sys_set_flag(g_global_flags, 53);
}
// Places the leader on a whole tile in 16.16 fixed point. The keep-out zones are measured from
// this position, so most switch cases use 10,40, which lies outside them.
void leader_at(int x, int z, uint8_t facing) {
    g_party_actors[0].head.x = x << 16;
    g_party_actors[0].head.z = z << 16;
    g_party_actors[0].head.facing = facing;
}
void press(int x, int z, int8_t taken) { EXPECT_EQ(area_112_action_hook(x, z), taken); }
// Starts routine 62 in a given state with the player locked, so that the unlock at its end is seen
// as a change.
void routine62(int8_t state) {
    g_event_routine = 62;
    g_event_routine_state = state;
    fld_lock_player();
}
void run62() { g_event_routines[62](); }

TEST(Areas112And113, TheTablesAndHandlers) {
    // Only changes are listed, so an empty list means the call did nothing. In the warps the
    // positions are 16.16 fixed point: 688128 is x 10.5 and 6488064 is z 99. For area 113 the
    // grade limit is tested on both sides, 5 refused and 6 accepted, and handler 27 keeps the
    // routine's state 3 where handler 63 starts again from 0.
    area_case_check({
        {"area 145", 112, C::CHOICE, 0, 0, [] { pillar_allowed(); selector(true, true); },
         {"message 3", "flag g.51 set", "flag g.52 clear", "flag g.53 clear"}},
        {"area 143", 112, C::CHOICE, 0, 1, pillar_allowed, {"message 4", "flag g.51 set", "flag g.53 set"}},
        {"area 146", 112, C::CHOICE, 0, 2, pillar_allowed, {"message 5", "flag g.51 set", "flag g.52 set"}},
        {"area 100", 112, C::CHOICE, 0, 3, pillar_allowed, {"message 6", "flag g.51 set", "flag g.52 set", "flag g.53 set"}},
        {"none: the selector stays", 112, C::CHOICE, 0, 4, [] { pillar_allowed(); selector(true, false); },
         {"close", "flag g.51 set"}},
        {"without module 13's flag", 112, C::CHOICE, 0, 1, [] { sys_set_flag(g_global_flags, 51); },
         {"message 2", "flag g.51 clear", "flag g.53 set"}},
        {"warp 0", 112, C::CALLOUT, 0, 0, nullptr, {"area 145 688128 6488064 132"}},
        {"warp 1", 112, C::CALLOUT, 0, 0, [] { selector(false, true); }, {"area 143 3702784 6619136 129"}},
        {"warp 2", 112, C::CALLOUT, 0, 0, [] { selector(true, false); }, {"area 146 4554752 2818048 129"}},
        {"warp 3", 112, C::CALLOUT, 0, 0, [] { selector(true, true); }, {"area 100 4620288 3407872 129"}},
        {"the first of 5, 8, 4, 2", 112, C::CALLOUT, 2, 0,
         [] {
             // Character 2 is in the earlier slot but 4 comes before 2 in the search order, so
             // message 16 shows that the order of the characters decides and not that of the
             // party.
             g_party_members[0] = 2;
             g_party_members[1] = 4;
         },
         {"message 16", "request 2"}},
        {"none of them", 112, C::CALLOUT, 2, 0, [] { g_party_members[0] = 3; }, {}},
        {"answer 0", 112, C::CHOICE, 1, 0, nullptr, {"message 19"}},
        {"answer 1", 112, C::CHOICE, 1, 1, nullptr, {"message 20"}},
        {"the switches start over", 112, C::CHOICE, 2, 0,
         [] {
             // One press flag (56, 59) and one pattern flag (61, 63) of each kind would be enough;
             // two of each show that the whole range is cleared.
             for (uint8_t f : {56, 59, 61, 63}) sys_set_flag(g_global_flags, f);
         },
         {"close", "flag g.56 clear", "flag g.59 clear", "flag g.61 clear", "flag g.63 clear", "sound 512"}, 512},
        {"kept", 112, C::CHOICE, 2, 1, [] { sys_set_flag(g_global_flags, 56); }, {"close"}},
        // The switches.
        {"switch 57", 112, C::CALL, 0, 0,
         [] {
             // A press flips its part of the pattern and does not just set it. Switch 57 flips 60,
             // 61 and 62, so with 60 and 62 set beforehand those two go off and 61 comes on.
             leader_at(10, 40, 0);
             for (uint8_t f : {60, 62}) sys_set_flag(g_global_flags, f);
         },
         {"flag g.28 set", "flag g.57 set", "flag g.60 clear", "flag g.61 set", "flag g.62 clear", "effect kind 4", "sound 512"}, 512,
         [] { press(24, 24, 1); }},
        {"switch 59", 112, C::CALL, 0, 0,
         [] {
             // Switch 59 flips 60, 61 and 63. Facing 5 is accepted here and facing 0 in the case
             // above, while facing 3 is refused.
             leader_at(10, 40, 5);
             sys_set_flag(g_global_flags, 60);
         },
         {"flag g.28 set", "flag g.59 set", "flag g.60 clear", "flag g.61 set", "flag g.63 set", "effect kind 4"}, 0,
         [] { press(27, 21, 1); }},
        {"facing 3", 112, C::CALL, 0, 0, [] { leader_at(10, 40, 3); }, {}, 0, [] { press(24, 24, 0); }},
        {"a second press", 112, C::CALL, 0, 0,
         [] {
             // Flag 58 says this switch is already pressed. A switch works once until choice 2
             // clears the flags, so the pattern cannot be flipped back by pressing it again.
             leader_at(10, 40, 0);
             sys_set_flag(g_global_flags, 58);
         },
         {}, 0, [] { press(24, 18, 0); }},
        {"the cool-down", 112, C::CALL, 0, 0,
         [] {
             leader_at(10, 40, 0);
             sys_set_flag(g_global_flags, 28);
         },
         {}, 0, [] { press(24, 18, 0); }},
        {"the leader in a zone", 112, C::CALL, 0, 0, [] { leader_at(20, 31, 0); },
         {"routine 10 state 10 param 21", "lock"}, 0, [] { press(21, 21, 0); }},
        {"a member stepping into one", 112, C::CALL, 0, 0,
         [] {
             // The leader stays outside the zones so that only the second member can cause the
             // refusal.
             leader_at(10, 40, 0);
             g_party_count = 2;
             PartyActor& p = g_party_actors[1];
             p.head.x = 33 << 16;
             p.head.z = 5 << 16;
             // Half a tile a frame for 6 frames is 3 tiles. At z 5 the member is still 12 away
             // from 17, so the press is refused only because the end of the step is tested and not
             // the present place.
             p.head.velocity_z = 0x8000;
             p.head.step_frames = 6;  // ends at z 8, within 10 of 17
         },
         {"routine 10 state 10 param 21", "lock"}, 0, [] { press(21, 21, 0); }},
        {"at the zone's reach", 112, C::CALL, 0, 0, [] { leader_at(9, 11, 0); }, {"flag g.28 set", "flag g.56 set", "flag g.60 set", "effect kind 4"},
         0, [] { press(21, 21, 1); }},
        // Area 113.
        {"declined", 113, C::CHOICE, 0, 1, nullptr, {"message 4", "apprentice state 6"}},
        {"rank 5", 113, C::CHOICE, 0, 0, [] { g_fishing_grade = 5; }, {"message 3", "apprentice state 6"}},
        {"rank 6", 113, C::CHOICE, 0, 0, [] { g_fishing_grade = 6; }, {"message 2"}},
        {"teacher answer 0", 113, C::CHOICE, 3, 0, nullptr, {"close"}},
        {"teacher answer 1", 113, C::CHOICE, 4, 1, nullptr, {"message 4", "apprentice state 6"}},
        {"handler 27", 113, C::CALL, 0, 0, [] { g_event_routine_state = 3; }, {"routine 4 state 3 param 6", "lock"}, 0,
         [] { EXPECT_EQ(g_object_handlers[27](&g_field_actors[0], g_global_flags), 0); }},
        {"handler 39", 113, C::CALL, 0, 0, nullptr, {"routine 44 state 0 param 13", "lock"}, 0,
         [] { EXPECT_EQ(g_object_handlers[39](&g_field_actors[0], g_global_flags), 0); }},
        {"handler 63", 113, C::CALL, 0, 0, [] { g_event_routine_state = 3; }, {"routine 62 state 0 param 0", "lock"}, 0,
         [] { EXPECT_EQ(g_object_handlers[63](&g_field_actors[2], g_global_flags), 0); },
         [] { EXPECT_EQ(g_field_actors[2].script.talk_id, 5); }},
        // Routine 62 after the reward.
        {"state 1 waits", 113, C::CALL, 0, 0, [] { routine62(1); g_mode_request = REQUEST_MESSAGE; }, {}, 0, run62},
        {"state 1 ends", 113, C::CALL, 0, 0, [] { routine62(1); }, {"routine 0 state 0 param 0", "unlock"}, 0, run62},
        {"state 5 sounds", 113, C::CALL, 0, 0, [] { routine62(5); }, {"routine 0 state 0 param 0", "unlock", "sound 262"}, 262,
         run62},
        {"state 10: the stream", 113, C::CALL, 0, 0, [] { routine62(10); }, {"routine 62 state 11 param 0"}, 0, run62},
        {"state 11 ends", 113, C::CALL, 0, 0, [] { routine62(11); g_talked_actor = &g_field_actors[3]; },
         {"routine 0 state 0 param 0", "unlock"}, 0, run62, [] { EXPECT_EQ(g_field_actors[3].script.talk_id, 9); }},
    });
}

// The angler by rank and by what was given before: the items added, the message (system message
// 3 when something did not fit), the next state and flags 150 and 151 set only for what was added.
TEST(Areas112And113, TheAnglersRewards) {
    // The next state follows from what was given: 1 for nothing, 5 when items were added, and 10
    // as soon as the key item is among them. Flags 150 and 151 stand for items 45 and 51, and the
    // key item is its own record of having been given.
    struct Case {
        const char* what;
        uint8_t rank;
        bool had_150, had_151, had_key, full;
        std::vector<std::string> items;
        int message;  // area message, or -3 for the system message of no room
        int8_t state;
        bool flag_150, flag_151;
    } cases[] = {
        {"10 again", 10, true, false, false, false, {}, 5, 1, true, false},
        {"10", 10, false, false, false, false, {"item 3:45 +3"}, 2, 5, true, false},
        {"11 again", 11, true, true, false, false, {}, 5, 1, true, true},
        {"11 after 10", 11, true, false, false, false, {"item 3:51 +1"}, 6, 5, true, true},
        {"11 first", 11, false, false, false, false, {"item 3:45 +3", "item 3:51 +1"}, 3, 5, true, true},
        {"12 again", 12, true, true, true, false, {}, 5, 1, true, true},
        {"12 after 11", 12, true, true, false, false, {"key 15 +1"}, 8, 10, true, true},
        {"12 after 10", 12, true, false, false, false, {"item 3:51 +1", "key 15 +1"}, 7, 10, true, true},
        {"12 first: everything", 12, false, false, false, false, {"item 3:45 +3", "item 3:51 +1", "key 15 +1"}, 4, 10, true, true},
        {"another rank", 9, false, false, false, false, {}, 1, 1, false, false},
        {"12 with no room: not even the key", 12, false, false, false, true, {}, -3, 1, false, false},
        {"10 with no room", 10, false, false, false, true, {}, -3, 1, false, false},
        {"11 with no room", 11, false, false, false, true, {}, -3, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both start at values that the expected results do not use, so a routine that did nothing
        // would be noticed.
        int8_t next = -1;
        uint16_t shown = 0;
        std::vector<std::string> lines = area_case_run(
            {"", 113, C::CALL, 0, 0,
             [&c] {
                 g_fishing_grade = c.rank;
                 if (c.had_150) sys_set_flag(g_global_flags, 150);
                 if (c.had_151) sys_set_flag(g_global_flags, 151);
                 if (c.had_key) sys_add_key_item(15);
                 // Fills each entry of the item group with one of another item. The ids start at
                 // 100, away from 45 and 51, so the rewards can neither take a free entry nor join
                 // an existing one.
                 if (c.full)
                     for (int e = 0; e < INVENTORY_ENTRIES; e++) {
                         g_inventory.ids[3][e] = static_cast<uint8_t>(100 + e);
                         g_inventory.counts[3][e] = 1;
                     }
                 routine62(0);
             },
             {}, 0,
             [&next, &shown] {
                 // The state and message are read directly after the single call, before anything
                 // else can change them.
                 run62();
                 next = g_event_routine_state;
                 shown = g_message_id;
             }});
        // Keeps only the lines that begin with an item or a key item. The flags, the message and
        // the state are checked on their own below.
        std::vector<std::string> items;
        for (const std::string& l : lines)
            if (l.rfind("item ", 0) == 0 || l.rfind("key ", 0) == 0) items.push_back(l);
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(next, c.state);
        // Each case ends with a message requested, also when nothing was given or nothing fitted.
        EXPECT_EQ(g_mode_request, REQUEST_MESSAGE);
        if (c.message > 0) EXPECT_EQ(shown, c.message);
        else EXPECT_NE(shown, 5);
        EXPECT_EQ(sys_test_flag(g_global_flags, 150), c.flag_150);
        EXPECT_EQ(sys_test_flag(g_global_flags, 151), c.flag_151);
    }
}

// Two talks at rank 12: everything in the first, message 5 in the second.
TEST(Areas112And113, TheAnglerAtRank12TwiceGivesOnce) {
    // The area is reset once only, so the flags and the key item from the first talk are still
    // there in the second.
    area_case_reset(113);
    g_fishing_grade = 12;
    routine62(0);
    run62();
    EXPECT_EQ(g_message_id, 4);
    // Stands for the player closing the message, after which the routine goes from state 10 to 11.
    g_mode_request = REQUEST_NONE;
    run62();
    EXPECT_EQ(g_event_routine_state, 11);
    routine62(0);
    run62();
    EXPECT_EQ(g_message_id, 5);
    EXPECT_EQ(g_event_routine_state, 1);
}

}  // namespace
