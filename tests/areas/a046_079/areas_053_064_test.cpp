// Areas 53 to 64: the choices, callouts and handlers as a table of cases, then area 56's drop
// and area 62's gift routine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "areas/a046_079/area_053_064.h"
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
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "menus/menus.h"
#include "support/kits/area_cases.h"

namespace {

using C = AreaCase;

// Sets flags 8 to 14 of module block 3 except the one given. Gate n sets flag 8 + n, so these are
// the seven gates; passing 0 matches none of them and sets all seven.
void gate_flags(int missing) {
    for (uint8_t f = 8; f <= 14; f++)
        if (f != missing) sys_set_flag(g_module_flag_blocks[3], f);
}
// Mode 2, state 7 and sub-state 0 together are how a choice starts the leader's drop. All three
// are compared, since one alone could match another action.
bool leader_dropped() {
    const ObjectHead& h = g_party_actors[0].head;
    return h.mode == 2 && h.state == 7 && h.sub_state == 0;
}
// The table takes a check without arguments, so the two outcomes are wrapped as functions that can
// be named in a row.
void expect_dropped() { EXPECT_TRUE(leader_dropped()); }
void expect_not_dropped() { EXPECT_FALSE(leader_dropped()); }

TEST(Areas53To64, TheChoicesCalloutsAndHandlers) {
    // The answer that drops the leader differs by gate: answer 0 at gate 0 but answer 1 at gate 3.
    // The other one sets the gate's flag, and a third answer only closes the window. In the way to
    // area 100 the two long numbers are 16.16 positions, 70 << 16 and 52 << 16.
    area_case_check({
        {"the shop's service", 53, C::CHOICE, 0, 2, [] { g_talked_actor = &g_field_actors[3]; }, {"close"}, 0, nullptr,
         [] {
             // The choice stores the service on the actor being talked to, which is why the setup
             // points g_talked_actor at slot 3: kind 4, shop number 0.
             EXPECT_EQ(fld_service_kind(g_field_actors[3]), 4);
             EXPECT_EQ(fld_service_shop_number(g_field_actors[3]), 0);
         }},
        {"record entry 10", 53, C::CALL, 0, 0, nullptr, {"routine 44 state 0 param 10", "lock"}, 0,
         [] { EXPECT_EQ(g_object_handlers[42](&g_field_actors[0], g_global_flags), 0); }},
        {"fee paid", 55, C::CHOICE, 0, 0, [] { sys_add_item(0, 8, 2); }, {"message 34", "item 0:8 -1"}},
        {"no fee item", 55, C::CHOICE, 0, 0, nullptr, {"message 35", "apprentice state 6"}},
        {"declined", 55, C::CHOICE, 0, 1, [] { sys_add_item(0, 8, 1); }, {"message 36", "apprentice state 6"}},
        {"closing question", 55, C::CHOICE, 3, 0, nullptr, {"close"}},
        {"teacher 2", 55, C::CALL, 0, 0, nullptr, {"routine 4 state 0 param 2", "lock"}, 0,
         [] { g_object_handlers[23](&g_field_actors[0], g_global_flags); }},
        {"gate 0 yes drops", 56, C::CHOICE, 0, 0, nullptr, {"close", "sound 520"}, 520, nullptr, expect_dropped},
        {"gate 0 no sets flag 8", 56, C::CHOICE, 0, 1, nullptr, {"close", "flag 3.8 set", "sound 520"}, 520, nullptr,
         expect_not_dropped},
        {"gate 0 third answer", 56, C::CHOICE, 0, 2, nullptr, {"close"}, 520, nullptr, expect_not_dropped},
        {"gate 3 yes is answer 1", 56, C::CHOICE, 3, 1, nullptr, {"close", "sound 520"}, 520, nullptr, expect_dropped},
        {"gate 3 answer 0 sets 11", 56, C::CHOICE, 3, 0, nullptr, {"close", "flag 3.11 set", "sound 520"}, 520, nullptr,
         expect_not_dropped},
        {"gate 5 answer 0 sets 13", 56, C::CHOICE, 5, 0, nullptr, {"close", "flag 3.13 set", "sound 520"}, 520},
        {"gate 6 no sets 14", 56, C::CHOICE, 6, 1, nullptr, {"close", "flag 3.14 set", "sound 520"}, 520},
        {"choice 7 answer 0", 56, C::CHOICE, 7, 0, nullptr, {"message 9"}},
        {"choice 9 answer 1", 56, C::CHOICE, 9, 1, nullptr, {"close"}},
        {"choice 10 answer 2", 56, C::CHOICE, 10, 2, nullptr, {"message 12"}},
        {"choice 10 answer 0", 56, C::CHOICE, 10, 0, nullptr, {"close"}},
        {"choice 12 answer 1", 56, C::CHOICE, 12, 1, nullptr, {"message 14"}},
        {"choice 13 answer 1 drops", 56, C::CHOICE, 13, 1, nullptr, {"close"}, 0, nullptr, expect_dropped},
        {"choice 13 answer 0", 56, C::CHOICE, 13, 0, nullptr, {"close"}, 0, nullptr, expect_not_dropped},
        {"choice 14 with all seven", 56, C::CHOICE, 14, 0, [] { gate_flags(0); }, {"close", "sound 520"}, 520, nullptr,
         expect_dropped},
        {"choice 14 with flag 12 missing", 56, C::CHOICE, 14, 0, [] { gate_flags(12); }, {"close", "sound 520"}, 520,
         nullptr, expect_not_dropped},
        {"choice 14 answer 1", 56, C::CHOICE, 14, 1, [] { gate_flags(0); }, {"close"}, 520, nullptr, expect_not_dropped},
        {"second switch", 56, C::CALL, 0, 0, nullptr, {"flag g.110 set"}, 0,
         [] { g_object_handlers[52](nullptr, g_global_flags); }},
        {"third switch, all four", 57, C::CALL, 0, 0, [] { for (uint8_t f : {109, 110, 112}) sys_set_flag(g_global_flags, f); },
         {"flag g.111 set", "flag g.113 set"}, 0, [] { g_object_handlers[53](nullptr, g_global_flags); }},
        {"answer 5", 57, C::CHOICE, 0, 5, nullptr, {"message 50"}},
        {"balloon over the leader", 57, C::CALLOUT, 1, 0, nullptr, {"effect kind 6"}, 0, nullptr,
         [] {
             // The spawn is listed as effect kind 6, but the object's own kind field holds the
             // balloon's picture, 4, so the two numbers are not meant to agree.
             EXPECT_EQ(g_current_object, &g_party_actors[0].head);
             EXPECT_EQ(g_effect_objects[0].kind, 4);
         }},
        {"teacher yes", 59, C::CHOICE, 0, 0, nullptr, {"message 2"}},
        {"teacher no", 59, C::CHOICE, 0, 1, nullptr, {"message 4", "apprentice state 6"}},
        {"way open", 59, C::CALLOUT, 2, 0,
         [] {
             // The three cells start at 9, so the zeros written by the callout are seen as
             // changes.
             for (int x = 71; x <= 73; x++) fld_set_attr_grid(static_cast<int16_t>(x), 8, 9);
         },
         {"cell 71,8=0", "cell 72,8=0", "cell 73,8=0"}},
        {"way shut", 59, C::CALLOUT, 3, 0, nullptr,
         {"cell 71,8=192", "cell 72,8=192", "cell 73,8=192", "cell 71,9=161", "cell 72,9=161", "cell 73,9=161"}},
        {"the way to area 100", 59, C::CALLOUT, 0, 0, nullptr, {"area 100 4587520 3407872 129"}},
        {"teacher 5", 59, C::CALL, 0, 0,
         [] {
             // A script and a program counter other than 0 show that the handler restarts the
             // teacher's script. Slot 6 is used so that scratch byte 3, which gets the actor's
             // slot, cannot be mistaken for a default of 0.
             g_field_actors[6].script.script_index = 3;
             g_field_actors[6].script.program_counter = 40;
         },
         {"scratch 3=6", "routine 4 state 0 param 5", "lock"}, 0,
         [] {
             g_object_handlers[24](&g_field_actors[6], g_global_flags);
             EXPECT_EQ(g_field_actors[6].head.mode, 4);
             EXPECT_EQ(g_field_actors[6].script.script_index, 0);
             EXPECT_EQ(g_field_actors[6].script.program_counter, 0);
         }},
        {"bit 13", 60, C::ENTRY, 0, 0, nullptr, {"player flags 0x2000"}},
        {"all the money", 61, C::CHOICE, 0, 0, [] { g_money = 5000; }, {"message 2", "money 0"}},
        {"an empty purse", 61, C::CHOICE, 0, 0, nullptr, {"message 2"}, 0, nullptr, [] { EXPECT_EQ(g_money, 0u); }},
        {"declined", 61, C::CHOICE, 0, 1, [] { g_money = 5; }, {"message 3", "apprentice state 6"}},
        {"area 59's closing question", 61, C::CHOICE, 4, 1, nullptr, {"message 4", "apprentice state 6"}},
        {"teacher 1", 61, C::CALL, 0, 0, nullptr, {"routine 4 state 0 param 1", "lock"}, 0,
         [] { g_object_handlers[21](&g_field_actors[0], g_global_flags); }},
        {"leader 6 starts the gift", 62, C::CALLOUT, 0, 0, [] { g_party_actors[0].character.character_id = 6; },
         {"routine 42 state 0 param 0", "lock", "pc 1"}},
        {"another leader", 62, C::CALLOUT, 0, 0, nullptr, {}},
    });
}

// The leader falls in from 2000 above the ground, the view height following it.
TEST(Areas53To64, Area56DropsAMemberInFromAbove) {
    area_case_reset(56);
    // The start and every later frame go through the same callout; sub_sub_state on the member's
    // head tells it which phase it is in.
    PartyActor& p = g_party_actors[0];
    p.head.x = p.head.z = 0x58000;
    // The member starts hidden so that the check after the loop proves the callout shows it.
    p.head.flags = OBJ_ACTIVE | OBJ_HIDDEN;
    p.head.slot = 0;
    g_current_object = &p.head;
    // Bit 0x200 is set beforehand because the end of the drop has to clear it.
    g_field_flags = 0x200;
    g_player_flags = 0;
    fld_set_view_height(0);
    const int ground = fld_actor_ground_height(p.head.x, p.head.z);
    area_056_callout_00();  // the start
    // The height is 16.16, so the shift gives whole units: the start is exactly 2000 above the
    // ground measured just before.
    EXPECT_EQ(p.head.height >> 16, ground + 2000);
    EXPECT_EQ(p.head.work_word, -8);
    int frames = 0;
    for (; frames < 200; frames++) {
        // The counter is put back to 100 before every call. A callout that is still working steps
        // it back, so finding 100 afterwards means that the drop has ended.
        g_script_context->program_counter = 100;
        area_056_callout_00();
        if (g_script_context->program_counter == 100) break;
        // The view is compared only in phase 1, when it is tied to the member's height; in other
        // phases the two may differ.
        if (p.head.sub_sub_state == 1) {
            EXPECT_EQ(g_view_height, p.head.height >> 16) << frames;
        }
    }
    // Proves that the loop ended through its break and not by using up its 200 frames.
    EXPECT_LT(frames, 200);
    EXPECT_EQ(g_view_height, ground);
    EXPECT_FALSE(p.head.flags & OBJ_HIDDEN);
    EXPECT_EQ(p.head.height >> 16, fld_actor_ground_height(p.head.x, p.head.z));
    EXPECT_EQ(p.head.vertical_velocity, 0);
    // The phase must return to 0, or the next use of the callout would resume in the middle of a
    // drop instead of starting one.
    EXPECT_EQ(p.head.sub_sub_state, 0);
    EXPECT_EQ(g_field_flags & 0x200, 0);

    // Bit 3 in either flag word keeps the view where it is; another member never moves it.
    for (auto [slot, field_flags] : {std::pair{0, 0x08}, {1, 0}}) {
        // The first pass is the leader with bit 3 set in the field flags, the second is slot 1
        // with no flag at all.
        area_case_reset(56);
        g_current_object = &g_party_actors[slot].head;
        g_party_actors[slot].head.slot = static_cast<uint8_t>(slot);
        g_field_flags = static_cast<uint16_t>(field_flags);
        // 77 is neither the ground nor a height reached in the fall, so a single write to the view
        // would show within the five frames.
        fld_set_view_height(77);
        for (int f = 0; f < 5; f++) area_056_callout_00();
        EXPECT_EQ(g_view_height, 77);
    }
    g_field_flags = 0;
}

// The gift: a full inventory shows system message 3 and leaves flag 104 clear; both ways end.
TEST(Areas53To64, Area62GivesItem89Once) {
    for (bool full : {false, true}) {
        SCOPED_TRACE(full);
        area_case_reset(62);
        if (full)
            for (int e = 0; e < INVENTORY_ENTRIES; e++) {
                // Entry 88 would get id 88 + 1 = 89, the gift itself, so it gets 200 instead.
                // Otherwise the bag would already hold the item and the full case could not test a
                // refusal.
                g_inventory.ids[0][e] = static_cast<uint8_t>(e == 88 ? 200 : e + 1);
                g_inventory.counts[0][e] = 1;
            }
        // The routine must unlock the player at its end, so the test starts with the lock that
        // callout 0 sets.
        fld_lock_player();
        g_event_routine = 42;
        g_event_routine_state = 0;
        area_062_event_routine_42();
        // Scratch byte 0 is how the routine and the scene's script talk: the routine writes 10 and
        // waits until the script answers with 11.
        EXPECT_EQ(g_script_scratch[0], 10);
        area_062_event_routine_42();
        EXPECT_EQ(g_event_routine_state, 1);  // waits for the scene's 11
        g_script_scratch[0] = 11;
        area_062_event_routine_42();
        EXPECT_EQ(g_message_id, full ? 3 : 2);  // system messages
        EXPECT_EQ(g_mode_request, REQUEST_MESSAGE);
        // Flag 104 marks the gift as given. It is set only when the item went in, so a player with
        // a full bag can come back for it.
        EXPECT_EQ(sys_test_flag(g_global_flags, 104), !full);
        EXPECT_EQ(sys_count_item(0, 89, false), full ? 0 : 1);
        area_062_event_routine_42();
        // This call runs while the message request is still pending, so the routine must stay and
        // keep the player locked.
        EXPECT_EQ(g_event_routine, 42);  // the message is open
        // Clearing the request stands for the player closing the message, the only thing the last
        // state waits for.
        g_mode_request = REQUEST_NONE;
        area_062_event_routine_42();
        EXPECT_EQ(g_event_routine, 0);
        // The byte is cleared as the routine ends, so the old 11 cannot answer the wait of a later
        // run.
        EXPECT_EQ(g_script_scratch[0], 0);
        EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
    }
}

}  // namespace
