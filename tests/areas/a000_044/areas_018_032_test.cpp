// Areas 18 to 32: the table of choices and callouts, then area 27's passages through a reload of
// the area on the story harness, area 32's fades frame by frame and the random visitors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "areas/a000_044/area_018_032.h"
#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/palettes.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "field/actors/field_actor.h"
#include "field/map/map.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "platform/frame_loop.h"
#include "platform/random.h"
#include "support/kits/area_cases.h"
#include "support/kits/area_kit.h"
#include "support/kits/field_kit.h"
#include "support/kits/story_harness.h"

namespace {

using C = AreaCase;

// Sets up the cells a case wants changed: they get a nonzero code first, so that the 0 written by
// the callout shows up as a difference.
void cells_to(std::initializer_list<std::pair<int, int>> cells, uint8_t code) {
    for (auto [x, z] : cells) fld_set_attr_grid(static_cast<int16_t>(x), static_cast<int16_t>(z), code);
}

// Puts a nonzero id in each key-item slot so that none is free. The case using it expects no key
// item and flag 51 left clear, though the sound still plays.
void fill_key_items() {
    for (uint8_t& k : g_inventory.key_items) k = 40;
}

TEST(Areas18To32, TheChoicesAndCallouts) {
    // Rows have the same layout as in the table for areas 0 to 15, and the money rows sit on the
    // edge: 20 pays exactly down to 0, while 19 is refused. In area 21's trade, script byte 3
    // counts the rounds from 0 and the price is ten times the round: byte 0 pays 10, byte 2 pays
    // 30. Passing a round adds 1, and 7 wraps to 0.
    area_case_check({
        {"not member 2: skipped", 18, C::CALLOUT, 0, 0, [] { g_party_member_current = &g_party_actors[0]; }, {"pc 9"}},
        {"the two ways", 18, C::CALLOUT, 1, 0, [] { cells_to({{31, 76}, {32, 2}}, 192); }, {"cell 32,2=0", "cell 31,76=0"}},
        {"the shared routine", 19, C::CALLOUT, 6, 0, [] { cells_to({{32, 77}}, 9); }, {"cell 32,77=0"}},
        {"the empty entry asks again", 21, C::CHOICE, 0, 0, nullptr, {}},
        {"exactly 20 paid", 21, C::CHOICE, 1, 0, [] { g_money = 20; }, {"message 17", "money 0"}},
        {"19 is short", 21, C::CHOICE, 1, 0, [] { g_money = 19; }, {"message 23"}},
        {"declined", 21, C::CHOICE, 1, 1, [] { g_money = 500; }, {"message 24"}},
        {"fifth answer", 21, C::CHOICE, 2, 4, nullptr, {"message 22"}},
        {"no item to trade", 21, C::CHOICE, 3, 0, [] { g_script_scratch[3] = 2; }, {"message 50"}},
        {"third round pays 30", 21, C::CHOICE, 3, 0,
         [] {
             // Two of the item are given and one is taken, so the expected "-1" shows that a trade
             // costs a single item and not the whole stack.
             sys_add_item(0, 3, 2);
             g_script_scratch[3] = 2;
         },
         {"message 48", "flag 0.18 set", "money 30", "item 0:3 -1"}, 0, nullptr,
         [] { EXPECT_STREQ(reinterpret_cast<const char*>(g_name_strings[1]), "30"); }},
        {"first round pays 10", 21, C::CHOICE, 4, 0, [] { sys_add_item(0, 3, 1); },
         {"message 48", "flag 0.18 set", "money 10", "item 0:3 -1"}},
        {"a round passes", 21, C::CHOICE, 3, 1, [] { g_script_scratch[3] = 6; }, {"message 49", "scratch 3=7"}},
        {"the eighth round wraps", 21, C::CHOICE, 4, 2, [] { g_script_scratch[3] = 7; }, {"message 52", "scratch 3=0"}},
        {"answer 60", 22, C::CHOICE, 1, 0, nullptr, {"close", "scratch 0=60"}},
        {"answer 20", 22, C::CHOICE, 2, 1, nullptr, {"close", "scratch 0=20"}},
        {"cells", 22, C::CALLOUT, 0, 0, [] { cells_to({{3, 7}, {4, 8}}, 5); }, {"cell 3,7=0", "cell 4,8=0"}},
        {"rest", 23, C::CHOICE, 1, 0, nullptr, {"close", "routine 10 state 0 param 255"}},
        {"way shut", 23, C::CALLOUT, 1, 0, nullptr,
         {"cell 72,11=192", "cell 73,11=192", "cell 72,12=161", "cell 73,12=161"}},
        {"close", 24, C::CHOICE, 1, 0, nullptr, {"close"}},
        {"a drifting puff", 25, C::CALLOUT, 0, 0,
         [] {
             // Frame 8 with byte 2 at 19 gives behaviour 1; the next row's frame 4 with byte 2 at
             // 20 gives behaviour 3. Frame 5, in the row after that, makes no puff.
             g_frame_counter = 8;
             g_script_scratch[2] = 19;
         },
         {"effect kind 11"}, 0, nullptr,
         [] {
             EXPECT_EQ(g_effect_objects[0].behaviour_flags, 1);
             EXPECT_EQ(g_effect_objects[0].carrier_offset, 6);
         }},
        {"a rising puff", 25, C::CALLOUT, 0, 0,
         [] {
             g_frame_counter = 4;
             g_script_scratch[2] = 20;
         },
         {"effect kind 11"}, 0, nullptr, [] { EXPECT_EQ(g_effect_objects[0].behaviour_flags, 3); }},
        {"no puff between", 25, C::CALLOUT, 0, 0, [] { g_frame_counter = 5; }, {}},
        {"message and code", 26, C::CHOICE, 0, 0, nullptr, {"message 49", "scratch 0=190"}},
        {"close and code", 26, C::CHOICE, 0, 1, nullptr, {"close", "scratch 0=191"}},
        {"code 15", 26, C::CHOICE, 1, 1, nullptr, {"close", "scratch 0=15"}},
        {"41 on, 40 off", 26, C::CALLOUT, 0, 0, [] { sys_set_flag(g_module_flags, 40); },
         {"flag 0.40 clear", "flag 0.41 set"}},
        {"44 on", 26, C::CALLOUT, 6, 0, nullptr, {"flag 0.44 set"}},
        {"46 on", 26, C::CALLOUT, 13, 0, nullptr, {"flag 0.46 set"}},
        {"the key item", 26, C::CALLOUT, 8, 0, nullptr, {"flag 0.51 set", "key 3 +1", "sound 262"}, 262},
        {"a full key-item list leaves flag 51 clear", 26, C::CALLOUT, 8, 0, fill_key_items, {"sound 262"}, 262},
        {"kind 51 on the ground", 26, C::CALLOUT, 14, 0, nullptr, {"effect kind 51"}, 0, nullptr,
         [] {
             // Positions have 16 fraction bits, so this is x 7 and z 6.5 in cells: a fixed place
             // that does not depend on where the actor stands.
             EXPECT_EQ(g_effect_objects[0].x, 0x70000);
             EXPECT_EQ(g_effect_objects[0].z, 0x68000);
         }},
        {"passage 1", 27, C::CHOICE, 0, 0, nullptr, {"close", "routine 1 state 0 param 0"}},
        {"second answer only closes", 27, C::CHOICE, 0, 1, nullptr, {"close"}},
        {"passage 2 on the third answer", 27, C::CHOICE, 1, 2, nullptr, {"close", "routine 2 state 0 param 0"}},
        {"answer 91", 27, C::CHOICE, 3, 0, nullptr, {"close", "scratch 0=91"}},
        {"answer 93", 27, C::CHOICE, 4, 1, nullptr, {"close", "scratch 0=93"}},
        {"kind 47", 27, C::CALLOUT, 0, 0, nullptr, {"effect kind 47"}},
        {"six cells", 27, C::CALLOUT, 1, 0, [] { cells_to({{39, 37}, {40, 39}}, 192); }, {"cell 39,37=0", "cell 40,39=0"}},
        {"nothing", 28, C::CALLOUT, 1, 0, nullptr, {}},
        {"kind 64 on the ground", 28, C::CALLOUT, 2, 0, nullptr, {"effect kind 64"}},
        {"the leader's pose keeps the current object", 32, C::CHOICE, 0, 1, nullptr, {"close"}, 0, nullptr,
         [] { EXPECT_EQ(g_current_object, &g_field_actors[0].head); }},
        {"services", 32, C::CHOICE, 1, 0, nullptr, {"close", "routine 10 state 5 param 255"}},
        {"kind 80 in front", 32, C::CALLOUT, 2, 0,
         [] {
             // Nonzero values in x, z and height show which of them the effect copies and which it
             // shifts. x is kept, z gains 0x4000, a quarter of a cell, and height gains 0x1000000.
             ObjectHead& o = g_field_actors[0].head;
             o.x = 0x100000;
             o.z = 0x200000;
             o.height = 0x30000;
             o.facing = 6 | 8;
             g_effect_objects[0].flags = OBJ_ACTIVE;  // the new one takes slot 1
         },
         {"effect kind 80"}, 0, nullptr,
         [] {
             const EffectObject& e = g_effect_objects[1];
             EXPECT_EQ(e.kind, 6);
             EXPECT_EQ(e.x, 0x100000);
             EXPECT_EQ(e.z, 0x204000);
             EXPECT_EQ(e.height, 0x1030000);
             EXPECT_EQ(e.step_frames, 120);
             // The actor remembers its effect by slot index. Slot 0 was made busy in the setup, so
             // the index is 1, which a default of 0 could not imitate.
             EXPECT_EQ(g_field_actors[0].head.parameter, 1);
         }},
        {"kind 80 further", 32, C::CALLOUT, 5, 0, [] { g_field_actors[0].head.z = 0x200000; }, {"effect kind 80"}, 0,
         nullptr,
         [] {
             // Compared with callout 2, the effect stands twice as far off, 0x8000 or half a cell,
             // and its step count is half as long, 60 instead of 120.
             EXPECT_EQ(g_effect_objects[0].z, 0x208000);
             EXPECT_EQ(g_effect_objects[0].step_frames, 60);
         }},
        {"kind 79 owned by the actor", 32, C::CALLOUT, 3, 0, [] { g_current_field_actor = &g_field_actors[3]; },
         {"effect kind 79"}, 0, nullptr, [] { EXPECT_EQ(g_effect_objects[0].parameter, 3); }},
        {"a full pool", 32, C::CALLOUT, 4, 0,
         [] {
             // With no slot free the callout creates nothing and stores 255 in the actor's
             // parameter, a value that stands for "no effect" where a slot index would be.
             for (EffectObject& e : g_effect_objects) e.flags = OBJ_ACTIVE;
         },
         {}, 0, nullptr, [] { EXPECT_EQ(g_field_actors[0].head.parameter, 255); }},
    });
}

// Area 27's passages: each locks, runs its cast script, waits for its cue, changes into area 27
// again and ends in the reloaded area once its script writes 0x31.
TEST(Areas18To32, Area27sPassagesEndInTheReloadedArea) {
    // For each passage: the choice handler that starts it, the global flag held while it runs, its
    // cast script, the script byte value it waits for, and the area change it must record. The
    // positions are whole cells times 65536: 4915200 is 75, 3670016 is 56 and 2490368 is 38.
    struct Case {
        uint8_t choice;
        uint8_t flag;
        const char* cast;
        uint8_t cue;
        const char* area;
    } cases[] = {
        {0, 1, "cast 1", 0x20, "area 27 4915200 3670016 143"},
        {1, 0, "cast 2", 0x10, "area 27 2490368 3670016 144"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cast);
        // The harness has to exist before the kit copies area 27's record, since that copy is
        // meant to carry the harness's cast scripts.
        StoryHarness world;
        AreaKit kit(27);
        kit.record = *g_area_records[27];  // the harness's cast scripts
        kit.code = *g_area_code[27];
        kit.install();
        world.start(18, 27);
        g_message_choice = 0;
        // The area's own record has no entry hook that asks for no fade.
        ASSERT_TRUE(world.run_until([] { return g_game_mode == GAME_MODE_FIELD && g_fade_busy == 0; }, 120));
        // Drops what the start itself recorded, so that the ordered check below sees only the
        // passage's own events.
        world.clear_record();
        g_area_code[27]->choice_handlers[c.choice]();
        world.frames(3);
        EXPECT_TRUE(world.recorded_in_order({"lock", "flag g." + std::to_string(c.flag) + " set", c.cast}));
        EXPECT_EQ(g_event_routine_state, 2);
        // One below the cue must not release the passage: it stays in state 2 for five more
        // frames. For passage 1 that means writing 0x1F before 0x20.
        world.script_writes(3, c.cue - 1);
        world.frames(5);
        EXPECT_EQ(g_event_routine_state, 2);
        world.script_writes(3, c.cue);
        // The area change is pinned to one frame: absent through the 16th frame after the cue,
        // present on the 17th.
        world.frames(16);
        EXPECT_FALSE(world.recorded(c.area));
        world.frames(1);
        EXPECT_TRUE(world.recorded(c.area));
        // The passage moves the byte one past the cue, so it no longer holds the value that was
        // waited for when the area loads again.
        EXPECT_EQ(g_script_scratch[3], c.cue + 1);
        ASSERT_TRUE(world.run_until([] { return g_game_mode == GAME_MODE_FIELD && g_mode_request == REQUEST_NONE && g_fade_busy == 0; }, 120));
        // The routine has to survive the reload, because its last state, which unlocks and cleans
        // up, runs in the new copy of the area.
        EXPECT_EQ(g_event_routine, c.choice + 1);
        world.script_writes(3, 0x31);
        world.frames(1);
        // Everything the passage took is given back in one frame: the routine number, script byte
        // 3, its global flag and the lock.
        EXPECT_EQ(g_event_routine, 0);
        EXPECT_EQ(g_script_scratch[3], 0);
        EXPECT_FALSE(sys_test_flag(g_global_flags, c.flag));
        EXPECT_TRUE(world.recorded("unlock"));
    }
}

// Area 32's fade-in: 16 frames from 128 to 192 by 4, then the palette effect is released and the
// actor walks at speed 2; the fade-out runs the member's colours down by 8.
TEST(Areas18To32, Area32sFades) {
    area_case_reset(32);
    FieldActor& a = g_field_actors[2];
    // The actor starts hidden. The later check for exactly OBJ_ACTIVE shows that the callout
    // reveals it and leaves no other flag behind, such as the one for moving.
    a.head.flags = OBJ_ACTIVE | OBJ_HIDDEN;
    a.head.x = 0x100000;
    // The object, the field actor and the script context are separate globals and must all point
    // to the same actor, or the callout would change one actor while the frame count followed
    // another's script.
    g_current_object = &a.head;
    g_current_field_actor = &a;
    g_script_context = &a.script;
    sys_reset_palette_effects();
    EXPECT_EQ(area_callout_frames(area_032_callout_01, a.script), 17);  // the start, then 16 frames of fading
    // The first call only sets things up, so 16 of the 17 frames move the actor: 8192 is an eighth
    // of a cell, two cells in total.
    EXPECT_EQ(a.head.x, 0x100000 + 16 * 8192);
    EXPECT_EQ(a.head.colour_r, 0);
    EXPECT_EQ(a.head.blend_mode, 0);
    EXPECT_EQ(a.head.flags, OBJ_ACTIVE);
    EXPECT_EQ(a.script.speed_index, 2);
    EXPECT_EQ(a.head.sub_sub_state, 0);
    // No slot may stay in use after the fade, which is why the effects were reset before it: any
    // flag found here would come from this callout.
    for (const PaletteEffectSlot& s : g_palette_effects) EXPECT_EQ(s.flags, 0);

    // The fade-out in a party script: the colours from 0 to -128 by 8, moving on with the x speed.
    PartyActor& p = g_party_actors[0];
    // The member's own velocity drives this walk: 16 moving frames of 0x1000 bring it exactly one
    // cell, with the starting frame again not moving it.
    p.head.velocity_x = 0x1000;
    p.head.x = 0;
    g_current_object = &p.head;
    g_party_member_current = &p;
    g_script_context = &p.state.script;
    EXPECT_EQ(area_callout_frames(area_032_callout_00, p.state.script), 17);
    // Sixteen steps of 8 make 128, stored in a byte as 0x80, so the cast is needed to read it as
    // -128. Unlike the fade-in, this one leaves the blend mode at 1.
    EXPECT_EQ(static_cast<int8_t>(p.head.colour_g), -128);
    EXPECT_EQ(p.head.blend_mode, 1);
    EXPECT_EQ(p.head.x, 16 * 0x1000);
}

// Areas 20 and 29: one of the first eight actors stays, on one of the eight points, and a battle
// comes within five steps.
TEST(Areas18To32, TheRandomVisitorsOfEveryAreaWithThem) {
    const uint8_t points[8][2] = {{21, 16}, {35, 19}, {31, 32}, {12, 37}, {31, 27}, {21, 22}, {37, 11}, {35, 35}};
    // These six areas are expected to behave alike at entry, so one loop holds them all to the
    // same points and the same count.
    for (uint16_t area : {20, 29, 63, 64, 72, 73}) {
        // The choice of actor and point is random and is not reseeded here, so several rounds give
        // different picks a chance to be checked.
        for (int round = 0; round < 6; round++) {
            SCOPED_TRACE(area * 100 + round);
            area_case_reset(area);
            // Ten actors are made active though only eight are candidates: the last two must still
            // be active afterwards, which catches a hook that clears too many.
            for (int i = 0; i < 10; i++) g_field_actors[i].head.flags = OBJ_ACTIVE;
            g_party_actors[0].walk.encounter_counter = 40;
            g_area_code[area]->entry_hook();
            int shown = -1, count = 0;
            for (int i = 0; i < 8; i++)
                if (g_field_actors[i].head.flags) {
                    shown = i;
                    count++;
                }
            // This has to stop the test, not just report: with nobody left, shown would be -1 and
            // the position check would read before the array.
            ASSERT_EQ(count, 1);
            EXPECT_TRUE(g_field_actors[8].head.flags && g_field_actors[9].head.flags);
            bool on_point = false;
            // The table holds whole cells, so each value is shifted up 16 bits to compare with a
            // position. Both coordinates must match the same point.
            for (const auto& pt : points)
                on_point |= g_field_actors[shown].head.x == pt[0] << 16 && g_field_actors[shown].head.z == pt[1] << 16;
            EXPECT_TRUE(on_point);
            // The encounter counter was set to 40, so a leader step count of 35 leaves exactly
            // five steps until the two meet.
            EXPECT_EQ(g_leader_step_count, 35);
        }
    }
}

}  // namespace
