// Areas 46 to 52: the choices, callouts, triggers and handlers as a table of cases, then what
// the lines do not show: area 48's walks, area 49's balloons, area 51's actor ten slots back and
// area 52's blocks and their routine.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "areas/a046_079/area_046_052.h"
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
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "support/kits/area_cases.h"

namespace {

using C = AreaCase;

// Sets only the id on the leader's actor. The member list and the party count stay as they were,
// so a case that needs a real second or third member must fill those as well.
void leader(uint8_t id) { g_party_actors[0].character.character_id = id; }
// The walks further down give two of the values: 1 is toward -z and 5 is toward +z. The switch
// cases depend on this byte. Area 49's switch answers to 7 and refuses 1, while area 52's at 19,21
// answers to 1 and refuses 3.
void facing(uint8_t f) { g_party_actors[0].head.facing = f; }
// Writes the id both in the member list and on the actor, and marks the actor active, so code that
// looks a member up by either route finds the same one.
void second_member(uint8_t id) {
    g_party_count = 2;
    g_party_members[1] = id;
    g_party_actors[1].character.character_id = id;
    g_party_actors[1].head.flags = OBJ_ACTIVE;
}
// Covers x0 to x0 + w - 1 and z0 to z0 + d - 1; a width or depth of 0 writes nothing. For example,
// fill(77, 34, 2, 1, 5) writes 5 to cells 77,34 and 78,34 only.
void fill(int x0, int z0, int w, int d, uint8_t code) {
    for (int z = z0; z < z0 + d; z++)
        for (int x = x0; x < x0 + w; x++) fld_set_attr_grid(static_cast<int16_t>(x), static_cast<int16_t>(z), code);
}

TEST(Areas46To52, TheChoicesCalloutsTriggersAndHandlers) {
    // Each row gives a name, area, kind, number, answer, setup, the changes expected, a sound, a
    // call and a last check. The sound is named even where the list is empty, as in "entered
    // elsewhere", where 524 must not be heard. Positions are 16.16 cells: the gate's limit
    // 0x218000 is z 33.5 and still counts, while 0x218001 is already past it.
    area_case_check({
        {"gate trigger", 46, C::CALL, 0, 0, nullptr, {"scratch 1=1", "routine 11 state 0 param 0", "lock"}, 0,
         [] { EXPECT_EQ(area_046_step_trigger(15 << 16, 0x218000), 1); }},
        {"gate trigger later in the story", 46, C::CALL, 0, 0, [] { g_event_module = 8; },
         {"scratch 1=1", "routine 11 state 10 param 0", "lock"}, 0,
         [] { EXPECT_EQ(area_046_step_trigger(14 << 16, 0x100000), 1); }},
        {"gate off with key item 4", 46, C::CALL, 0, 0, [] { sys_add_key_item(4); }, {}, 0,
         [] { EXPECT_EQ(area_046_step_trigger(15 << 16, 0x100000), 0); }},
        {"gate off past z", 46, C::CALL, 0, 0, nullptr, {}, 0,
         [] { EXPECT_EQ(area_046_step_trigger(15 << 16, 0x218001), 0); }},
        {"gate off beside the tiles", 46, C::CALL, 0, 0, nullptr, {}, 0,
         [] { EXPECT_EQ(area_046_step_trigger(17 << 16, 0x100000), 0); }},
        {"the fourth switch", 46, C::CALL, 0, 0,
         [] {
             // Three of the four switch flags are set beforehand. The handler sets its own, 112,
             // and because 109 to 112 are then all set it sets 113 too. The next case starts with
             // none of them and must get 112 alone.
             for (uint8_t f : {109, 110, 111}) sys_set_flag(g_global_flags, f);
         },
         {"flag g.112 set", "flag g.113 set"}, 0, [] { area_046_object_handler_54(nullptr, g_global_flags); }},
        {"one switch of four", 46, C::CALL, 0, 0, nullptr, {"flag g.112 set"}, 0,
         [] { area_046_object_handler_54(nullptr, g_global_flags); }},
        {"kind 61", 47, C::CALLOUT, 1, 0, nullptr, {"effect kind 61"}},
        {"entered in zone 5", 48, C::ENTRY, 0, 0, [] { g_area_entry_zone = 5; }, {"sound 524"}, 524},
        {"entered elsewhere", 48, C::ENTRY, 0, 0, [] { g_area_entry_zone = 4; }, {}, 524},
        {"odd answer", 48, C::CHOICE, 0, 1,
         [] {
             // The case starts locked and at scene 3.7, so that the unlock and the return to scene
             // 0.0 show up as changes.
             fld_lock_player();
             g_scene_step = 3;
             g_scene_substep = 7;
         },
         {"close", "scratch 0=1", "unlock", "scene 0.0"}},
        {"even answer", 48, C::CHOICE, 0, 2, nullptr, {"close", "scratch 0=11", "sound 517"}, 517},
        {"lamp flag for record 1", 48, C::CALLOUT, 0, 0, [] { leader(1); }, {"flag g.13 set"}},
        {"no lamp flag for another", 48, C::CALLOUT, 0, 0, [] { leader(2); }, {}},
        {"counter + 1", 48, C::CALLOUT, 1, 0, [] { leader(1); g_area_lamp_counter = 3; }, {"sound 525"}, 525, nullptr,
         [] { EXPECT_EQ(g_area_lamp_counter, 4); }},
        {"counter stays at 8", 48, C::CALLOUT, 1, 0, [] { leader(1); g_area_lamp_counter = 8; }, {"sound 525"}, 525,
         nullptr, [] { EXPECT_EQ(g_area_lamp_counter, 8); }},
        {"counter only for record 1", 48, C::CALLOUT, 1, 0, [] { leader(0); g_area_lamp_counter = 3; }, {}, 525, nullptr,
         [] { EXPECT_EQ(g_area_lamp_counter, 3); }},
        {"arrival at 23,13", 48, C::CALL, 0, 0, nullptr, {"routine 3 state 0 param 0", "lock"}, 0,
         [] { EXPECT_EQ(area_048_arrival_trigger(23 << 16, 13 << 16), 0); }},
        {"arrival on z 0x58000", 48, C::CALL, 0, 0, nullptr, {"routine 3 state 0 param 1", "lock"}, 0,
         [] { EXPECT_EQ(area_048_arrival_trigger(13 << 16, 0x58000), 0); }},
        {"arrival at 20,11", 48, C::CALL, 0, 0, nullptr, {"routine 3 state 0 param 2", "lock"}, 0,
         [] { EXPECT_EQ(area_048_arrival_trigger(20 << 16, 11 << 16), 0); }},
        {"no arrival elsewhere", 48, C::CALL, 0, 0, nullptr, {}, 0,
         [] { EXPECT_EQ(area_048_arrival_trigger(21 << 16, 11 << 16), 0); }},
        {"answer 0 sets module flag 59", 49, C::CHOICE, 0, 0, nullptr, {"message 179", "flag 0.59 set"}},
        {"answer 1", 49, C::CHOICE, 0, 1, nullptr, {"message 180"}},
        {"second table", 49, C::CHOICE, 1, 1, nullptr, {"message 182"}},
        {"switch toggles flag 2", 49, C::CALL, 0, 0, [] { facing(7); }, {"flag g.2 set", "flag g.28 set", "effect kind 4", "sound 514"},
         514, [] { EXPECT_EQ(area_049_action_hook(4, 37), 1); }},
        {"switch under the cool-down", 49, C::CALL, 0, 0,
         [] {
             // Flag 28 is the cool-down that the toggle in the case before sets together with flag
             // 2. While it is set the hook returns 0 and leaves flag 2, the effect and the sound
             // alone.
             facing(7);
             sys_set_flag(g_global_flags, 28);
         },
         {}, 514, [] { EXPECT_EQ(area_049_action_hook(4, 37), 0); }},
        {"switch facing the wrong way", 49, C::CALL, 0, 0, [] { facing(1); }, {}, 514,
         [] { EXPECT_EQ(area_049_action_hook(4, 37), 0); }},
        {"belts set on the way in", 49, C::CALL, 0, 0, [] { g_area_entry_zone = 0; sys_set_flag(g_global_flags, 2); },
         {"flag g.2 clear", "flag g.3 set"}, 0, [] { EXPECT_EQ(area_049_step_trigger(0x4D8000, 0), 0); }},
        {"belts left from zone 1", 49, C::CALL, 0, 0, [] { g_area_entry_zone = 1; }, {}, 0,
         [] { EXPECT_EQ(area_049_step_trigger(0x4D8000, 0), 0); }},
        {"module flag 63", 49, C::CALLOUT, 0, 0, nullptr, {"flag 0.63 set"}},
        {"second member is 4", 49, C::CALLOUT, 3, 0, [] { second_member(4); }, {"scratch 1=1"}},
        {"second member is not 4", 49, C::CALLOUT, 3, 0, [] { second_member(3); }, {}},
        {"no third member", 49, C::CALLOUT, 4, 0, nullptr, {}},
        {"no balloon over an empty slot 2", 49, C::CALLOUT, 10, 0, nullptr, {}},
        {"leader 5 opens the way", 49, C::CALLOUT, 12, 0,
         [] {
             // Scratch byte 0 and the behaviour bit start set so that clearing them can be seen.
             // The next case shows that the bit is cleared for another leader too, while the
             // scene, effect and sound need leader 5.
             leader(5);
             g_script_scratch[0] = 4;
             g_field_actors[0].script.flags = SCRIPT_BEHAVIOUR;
         },
         {"scratch 0=0", "scene 4.30", "effect kind 108", "sound 521"}, 521, nullptr,
         [] { EXPECT_FALSE(g_field_actors[0].script.flags & SCRIPT_BEHAVIOUR); }},
        {"another leader", 49, C::CALLOUT, 12, 0, [] { g_field_actors[0].script.flags = SCRIPT_BEHAVIOUR; }, {}, 0,
         nullptr, [] { EXPECT_FALSE(g_field_actors[0].script.flags & SCRIPT_BEHAVIOUR); }},
        {"cells 77..78", 49, C::CALLOUT, 18, 0, [] { fill(77, 34, 2, 1, 5); }, {"cell 77,34=0", "cell 78,34=0"}},
        {"leader 6, sub-step 5", 49, C::CALLOUT, 19, 0, [] { leader(6); }, {"lock", "scene 4.5"}},
        {"leader 6, sub-step 6", 49, C::CALLOUT, 20, 0, [] { leader(6); }, {"lock", "scene 4.6"}},
        {"not leader 6", 49, C::CALLOUT, 20, 0, [] { leader(5); }, {}},
        {"teacher 4 declined", 50, C::CHOICE, 0, 1, nullptr, {"message 132", "apprentice state 6"}},
        {"too few battles", 50, C::CHOICE, 0, 0, [] { g_teacher4_battle_count = 29; }, {"message 131", "apprentice state 6"}},
        {"30 battles", 50, C::CHOICE, 0, 0, [] { g_teacher4_battle_count = 30; }, {"message 130"}},
        {"closing question", 50, C::CHOICE, 4, 1, nullptr, {"message 132", "apprentice state 6"}},
        {"cells 16", 50, C::CALLOUT, 0, 0, nullptr, {"cell 8,37=16", "cell 8,38=16", "cell 8,39=16", "cell 8,40=16"}},
        {"teacher 4", 50, C::CALL, 0, 0, nullptr, {"routine 4 state 0 param 4", "lock"}, 0,
         [] { area_050_object_handler_43(&g_field_actors[0], g_global_flags); }},
        {"answer above 0", 51, C::CHOICE, 0, 1, nullptr, {"message 1"}},
        {"answer 0", 51, C::CHOICE, 0, 0, nullptr, {"message 20"}},
        {"flag 37 cleared", 52, C::CALLOUT, 5, 0, [] { sys_set_flag(g_global_flags, 37); }, {"flag g.37 clear"}},
        {"kind 72 for 8", 52, C::CALLOUT, 6, 0, nullptr, {"effect kind 72"}, 0, nullptr,
         [] {
             // The callout passes 8 as the effect's parameter and places it at x 0x880000, which
             // is 136.0 cells. Routine 15 spawns the same kind with 16, as its last case shows.
             EXPECT_EQ(g_effect_objects[0].parameter, 8);
             EXPECT_EQ(g_effect_objects[0].x, 0x880000);
         }},
        {"switch 1", 52, C::CALL, 0, 0, [] { facing(1); }, {"flag g.36 set", "routine 15 state 0 param 0", "lock", "sound 514"},
         514, [] { EXPECT_EQ(area_052_action_hook(19, 21), 1); }},
        {"switch 3", 52, C::CALL, 0, 0, [] { facing(7); },
         {"flag g.38 set", "routine 15 state 20 param 0", "lock", "sound 514"}, 514,
         [] { EXPECT_EQ(area_052_action_hook(132, 16), 1); }},
        {"a member in the box", 52, C::CALL, 0, 0,
         [] {
             // The leader stands at cell 18,30, inside the box, so the same switch that sets flag
             // 36 in "switch 1" starts routine 15 at state 10 instead. Flag 36 stays clear and
             // sound 514 is not played, yet the hook still returns 1 because the press was
             // handled.
             facing(1);
             g_party_actors[0].head.x = 18 << 16;
             g_party_actors[0].head.z = 30 << 16;
         },
         {"routine 15 state 10 param 0", "lock"}, 514, [] { EXPECT_EQ(area_052_action_hook(19, 21), 1); }},
        {"no switch facing 3", 52, C::CALL, 0, 0, [] { facing(3); }, {}, 0,
         [] { EXPECT_EQ(area_052_action_hook(19, 21), 0); }},
    });
}

// The walks: 4 half cells per lamp lit, the height 1152 whatever the count.
TEST(Areas46To52, Area48WalksByTheLampsLit) {
    // With no lamp lit the actor must not walk, but its height is still set; two lamps give 2 * 4
    // = 8 half cells, or four whole cells.
    for (uint8_t lamps : {0, 2}) {
        SCOPED_TRACE(lamps);
        area_case_reset(48);
        g_area_lamp_counter = lamps;
        FieldActor& a = g_field_actors[0];
        a.head.x = a.head.z = 0x88000;
        // Height 7 and vertical velocity 99 differ from the values expected afterwards, so the
        // checks prove that the callout writes both fields, even with no lamp lit.
        a.head.height = 7 << 16;
        a.head.vertical_velocity = 99;
        a.script.speed_index = 1;
        // Callouts take no argument and act on the current actor, which area_case_reset leaves on
        // g_field_actors[0]. A test that wants another actor has to move the current pointers
        // first.
        g_area_code[48]->routines[2]();
        EXPECT_EQ(a.head.height, 1152 << 16);
        EXPECT_EQ(a.head.vertical_velocity, 0);
        EXPECT_EQ(a.head.x, 0x88000);
        EXPECT_EQ(a.script.steps_left, lamps * 4);
        // A walk of zero steps must not leave the moving or keep-height bits on, since there would
        // be no step whose end could clear them.
        EXPECT_EQ(bool(a.head.flags & OBJ_MOVING), lamps != 0);
        EXPECT_EQ(bool(a.script.flags & SCRIPT_KEEP_HEIGHT), lamps != 0);
        if (lamps) {
            EXPECT_GT(a.head.velocity_z, 0);  // facing 5: toward +z
        }
    }
    // The view actor walks by the view's own steps, with the view's vertical scroll stopped.
    area_case_reset(48);
    g_area_lamp_counter = 1;
    // Points the callout at the view actor, which is not one of g_field_actors.
    g_current_object = &g_view_actor.head;
    g_view_actor.head.x = g_view_actor.head.z = 0x88000;
    g_view_actor.script.flags = 0;
    // A step other than 0 stands for a vertical scroll under way, so the later check for 0 proves
    // that the callout stops it.
    g_view_height_step = 5;
    g_area_code[48]->routines[3]();
    EXPECT_EQ(g_view_actor.script.steps_left, 4);
    EXPECT_TRUE(g_view_actor.script.flags & SCRIPT_ANIM_BY_SCRIPT);
    EXPECT_EQ(g_view_height_step, 0);
    EXPECT_EQ(g_view_actor.head.height, 1152 << 16);
    // Accepts either sign of the walk, a z already below the start or a negative velocity still to
    // be applied, so the test does not fix whether the callout takes the first step itself.
    EXPECT_TRUE(g_view_actor.head.z < 0x88000 || g_view_actor.head.velocity_z < 0);  // facing 1: toward -z
    // The view actor is a global of its own, so it is zeroed here by hand instead of handing its
    // position and flags on to later code.
    std::memset(&g_view_actor, 0, sizeof g_view_actor);

    // Callout 4 picks the script by the count and restarts it.
    for (auto [lamps, script] : {std::pair{2, 6}, {6, 7}, {8, 8}, {3, 9}}) {
        // Counts 2, 6 and 8 each have a script of their own, 6, 7 and 8. Count 3 stands for the
        // others and gets script 9.
        area_case_reset(48);
        g_area_lamp_counter = static_cast<uint8_t>(lamps);
        g_area_code[48]->routines[4]();
        EXPECT_EQ(g_field_actors[0].script.script_index, script);
        // 0xFFFE is 0 - 2 in sixteen bits. A waiting callout steps back by the same 2, from 100 to
        // 98, so adding 2 again wraps to 0, the start of the new script.
        EXPECT_EQ(g_field_actors[0].script.program_counter, 0xFFFE);
    }
    // No reset comes before this, so callout 5 runs on what the last pass left. The count of 5
    // makes the return to 0 visible.
    g_area_lamp_counter = 5;
    g_area_code[48]->routines[5]();
    EXPECT_EQ(g_area_lamp_counter, 0);
    EXPECT_TRUE(fld_model_turn_state(&g_extra_actors[1]).busy & 1);
    // Bit 0 of busy marks the turn that callout 5 started on extra actor 1. It is cleared by hand
    // because no frames run here to finish the turn.
    fld_model_turn_state(&g_extra_actors[1]).busy = 0;
}

// Area 49's balloons rise by the member's own height over the member's own slot.
TEST(Areas46To52, Area49BalloonsOverEachSlot) {
    area_case_reset(49);
    second_member(4);
    g_party_actors[1].head.screen_x = 40;
    g_area_code[49]->routines[9]();
    // The callout moves g_current_object to the member under the balloon and does not put it back,
    // so code running after it acts on that member.
    EXPECT_EQ(g_current_object, &g_party_actors[1].head);
    const uint8_t slot = g_party_actors[1].head.parameter;
    // The head's parameter holds the index of the effect that was spawned. ASSERT ends the test on
    // a bad index before it can be used to read the array.
    ASSERT_LT(slot, EFFECT_OBJECT_COUNT);
    EXPECT_EQ(g_effect_objects[slot].kind, 4);  // the balloon picture
}

// Callout 1 follows the actor ten slots back; the first ten have none and stay.
TEST(Areas46To52, Area51FollowsTheActorTenSlotsBack) {
    area_case_reset(51);
    // Slot 12 follows slot 12 - 10 = 2. The two start at different x, so the match checked below
    // can only come from the copy.
    g_field_actors[2].head.x = 0x30000;
    g_field_actors[12].head.x = 0x50000;
    g_field_actors[12].head.height = 3 << 16;
    // Both pointers must name the same actor, one as the whole record and the other as its head;
    // moving only one would mix the data of two actors.
    g_current_field_actor = &g_field_actors[12];
    g_current_object = &g_field_actors[12].head;
    g_area_code[51]->routines[1]();
    EXPECT_EQ(g_field_actors[12].head.x, 0x30000);
    // The height is not copied from the actor followed. It is the ground height at the new place
    // less 64, shifted into 16.16, so the 3 written above is lost.
    EXPECT_EQ(g_field_actors[12].head.height, (fld_ground_height(0x30000, 0) - 64) << 16);
    // Slot 5 would need slot -5, which does not exist, so the callout must leave x at 0x70000.
    g_current_field_actor = &g_field_actors[5];
    g_current_object = &g_field_actors[5].head;
    g_field_actors[5].head.x = 0x70000;
    g_area_code[51]->routines[1]();
    EXPECT_EQ(g_field_actors[5].head.x, 0x70000);
}

// A 2 x 2 block on a grid whose first 20 x 20 cells are numbered, so a test can tell which cell's
// code was saved or given back. The constructor resets the whole area, and every Block uses the
// same actor, so making a second one ends the use of the first.
struct Block {
    FieldActor& a = g_field_actors[0];
    Block(int cx, int cz) {
        area_case_reset(52);
        for (int z = 0; z < 20; z++)
            for (int x = 0; x < 20; x++)
                fld_set_attr_grid(static_cast<int16_t>(x), static_cast<int16_t>(z), static_cast<uint8_t>(x + 20 * z));
        // The two halves add up to one cell. For the corner 4,5 the centre is x 0x50000 and z
        // 0x60000, and the block covers x 4 to 5 and z 5 to 6.
        a.head.x = (cx << 16) + 0x8000 + 0x8000;  // the centre of the 2 x 2 square
        a.head.z = (cz << 16) + 0x8000 + 0x8000;
        a.script.speed_index = 1;
    }
    static uint8_t at(int x, int z) { return fld_read_attr_grid(static_cast<int16_t>(x), static_cast<int16_t>(z)); }
    // The number a cell was given, cut to a byte: 4,5 is 104, 5,5 is 105 and 4,6 is 124. From 256
    // on the numbers repeat, and cell 17,0 holds 17 like a taken cell, so the checks keep to cells
    // clear of both.
    static uint8_t original(int x, int z) { return static_cast<uint8_t>(x + 20 * z); }
    void callout(int n) { g_area_code[52]->routines[n](); }
};

TEST(Areas46To52, Area52BlocksTakeAndGiveBackTheirCells) {
    Block b(4, 5);
    // Taking the cells overwrites all four with 17, so the old codes must be saved first; they go
    // into the actor's home_x and home_z.
    b.callout(0);
    for (auto [x, z] : {std::pair{4, 5}, {5, 5}, {4, 6}, {5, 6}}) EXPECT_EQ(Block::at(x, z), 17) << x << "," << z;
    // Each word holds one row, the left cell in the low byte and the right cell in the next. Here
    // that is 104 | 105 << 8 = 26984, and the shift binds before the or.
    EXPECT_EQ(b.a.home_x, Block::original(4, 5) | Block::original(5, 5) << 8);
    EXPECT_EQ(b.a.home_z, Block::original(4, 6) | Block::original(5, 6) << 8);

    // The blocks wait while scratch byte 3 is 0.
    b.a.script.program_counter = 100;
    b.callout(1);
    // Going back from 100 to 98 makes the script run the same callout again on the next frame,
    // which is how a callout waits.
    EXPECT_EQ(b.a.script.program_counter, 98);
    EXPECT_EQ(Block::at(4, 7), Block::original(4, 7));

    // One cell in +z: the first row comes back, the row two below is taken.
    g_script_scratch[3] = 1;
    b.callout(1);
    EXPECT_EQ(Block::at(4, 5), Block::original(4, 5));
    EXPECT_EQ(Block::at(5, 5), Block::original(5, 5));
    EXPECT_EQ(Block::at(4, 7), 17);
    EXPECT_EQ(Block::at(5, 7), 17);
    // Two half-cell steps make the one cell that the grid has already moved. The cells change at
    // the start of the slide, before the block itself gets there.
    EXPECT_EQ(b.a.script.steps_left, 2);
    EXPECT_GT(b.a.head.velocity_z, 0);
    // The row still covered moves up from home_z to home_x, and home_z takes the codes of the new
    // row, 144 and 145. Without this shift the next release would write the wrong codes back.
    EXPECT_EQ(b.a.home_x, Block::original(4, 6) | Block::original(5, 6) << 8);
    EXPECT_EQ(b.a.home_z, Block::original(4, 7) | Block::original(5, 7) << 8);

    // After the step (z one cell on) the block leaves for another area: every cell comes back.
    b.a.head.z += 0x10000;
    // Nothing moves actors in this test, so the line above adds the cell by hand. The centre is
    // now 5.0,7.0 and the corner 4,6.
    g_mode_request = REQUEST_AREA_CHANGE;
    int16_t x, z;
    // Besides reporting the corner cell, this call gives the four cells back when an area change
    // is pending, and its result of 1 tells the caller so.
    EXPECT_EQ(area_052_block_cells(&x, &z), 1);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(z, 6);
    for (auto [cx, cz] : {std::pair{4, 6}, {5, 6}, {4, 7}, {5, 7}}) EXPECT_EQ(Block::at(cx, cz), Block::original(cx, cz));
    // And the take waits for the change.
    b.a.script.program_counter = 100;
    // The area change is still pending, so taking the cells now would put 17 back over codes that
    // were just restored.
    b.callout(0);
    EXPECT_EQ(b.a.script.program_counter, 98);
    EXPECT_EQ(Block::at(4, 6), Block::original(4, 6));
}

TEST(Areas46To52, Area52BlocksSlideSideways) {
    Block b(4, 5);
    b.callout(0);
    // A sideways move changes one cell in each row, so it shifts bytes inside both words, where a
    // move in z shifts whole words.
    area_052_move_right();
    EXPECT_EQ(Block::at(4, 5), Block::original(4, 5));
    EXPECT_EQ(Block::at(4, 6), Block::original(4, 6));
    EXPECT_EQ(Block::at(6, 5), 17);
    EXPECT_EQ(Block::at(6, 6), 17);
    // The column still covered moves to the low byte and the new one fills the high byte: 105 |
    // 106 << 8 = 27241.
    EXPECT_EQ(b.a.home_x, Block::original(5, 5) | Block::original(6, 5) << 8);
    EXPECT_GT(b.a.head.velocity_x, 0);
    b.a.head.x += 0x10000;
    // Back one cell: the right column given back, the saved left one moves to byte 1, the new
    // left column is taken into byte 0.
    area_052_release_right_column();
    EXPECT_EQ(Block::at(6, 5), Block::original(6, 5));
    // 105 << 8 = 26880. Byte 0 is empty until the left move saves a new column there, so the
    // release and the move must run in this order.
    EXPECT_EQ(b.a.home_x, static_cast<int32_t>(Block::original(5, 5)) << 8);
    g_script_scratch[3] = 1;
    b.callout(8);
    EXPECT_EQ(Block::at(4, 5), 17);
    EXPECT_EQ(Block::at(4, 6), 17);
    // 104 | 105 << 8 = 26984, the same word as after the first take, so a slide out and back
    // leaves the saved codes as they were.
    EXPECT_EQ(b.a.home_x, Block::original(4, 5) | Block::original(5, 5) << 8);
    EXPECT_LT(b.a.head.velocity_x, 0);

    // A slide with scratch byte 3 = 10 gives back the right column and skips 6 bytes; at its stop
    // x it does nothing.
    Block c(4, 5);
    // Making c has reset the area and numbered the grid again, so nothing from the slides above
    // carries over.
    c.callout(0);
    g_script_scratch[3] = 10;
    c.a.script.program_counter = 100;
    c.callout(3);
    EXPECT_EQ(c.a.script.program_counter, 106);
    EXPECT_EQ(Block::at(5, 5), Block::original(5, 5));
    // 0x688000 is 104.5 cells, the stop. There the program counter stays at 100: the callout
    // neither waits nor skips, and the script simply runs on.
    c.a.head.x = 0x688000;
    c.a.script.program_counter = 100;
    c.callout(3);
    EXPECT_EQ(c.a.script.program_counter, 100);
}

TEST(Areas46To52, Area52RelocatesFromItsStartCell) {
    area_case_reset(52);
    FieldActor& a = g_field_actors[0];
    fill(17, 41, 2, 2, 3);
    // x 17.5 and z 41.5 give the corner 17,41. This agrees with the centres used above: take half
    // a cell off and drop the fraction, so 5.0 gives 4 and 17.5 gives 17.
    a.head.x = 0x118000;
    a.head.z = 0x298000;
    g_area_code[52]->routines[0]();
    EXPECT_EQ(fld_read_attr_grid(17, 41), 17);
    g_area_code[52]->routines[2]();
    // The block jumps from z 41.5 to 7.5, 34 cells, with x unchanged. The old cells must get their
    // 3 back before the new ones are saved, because both use the same two words.
    EXPECT_EQ(a.head.z, 0x78000);
    EXPECT_EQ(fld_read_attr_grid(17, 41), 3);
    EXPECT_EQ(fld_read_attr_grid(18, 42), 3);
    EXPECT_EQ(fld_read_attr_grid(17, 7), 17);
    EXPECT_EQ(fld_read_attr_grid(18, 8), 17);
    g_area_code[52]->routines[2]();  // elsewhere: nothing
    EXPECT_EQ(a.head.z, 0x78000);
}

// Routine 15 from each switch's entry state, frame by frame; the refusal waits for the message.
TEST(Areas46To52, Area52Routine15) {
    // One row for each switch: the state it enters routine 15 with, the value the routine puts in
    // scratch byte 3 to set blocks moving, and the switch's own flag.
    struct Case {
        int8_t entry;
        uint8_t moves, flag;
    } cases[] = {{0, 1, 36}, {20, 10, 38}, {40, 20, 37}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        area_case_reset(52);
        // The lock and the flag are set here because area_052_action_hook does both before the
        // routine gets its first frame.
        fld_lock_player();
        sys_set_flag(g_global_flags, c.flag);
        g_event_routine = 15;
        g_event_routine_state = c.entry;
        area_052_event_routine_15();
        // The first call only sets things up: it writes the move code, starts the timer at 16 and
        // goes on to the next state.
        EXPECT_EQ(g_script_scratch[3], c.moves);
        EXPECT_EQ(g_event_routine_timer, 16);
        int frames = 1;
        while (g_event_routine_state == c.entry + 1) {
            area_052_event_routine_15();
            frames++;
        }
        // The call that sets 16 is frame 1, and 13 more bring the timer to 16 - 13 = 3. Scratch
        // byte 3 goes back to 0 there, which makes the blocks wait again.
        EXPECT_EQ(frames, 14);  // 16 down to 3
        EXPECT_EQ(g_script_scratch[3], 0);
        while (g_event_routine != 0 && frames < 40) {
            area_052_event_routine_15();
            frames++;
        }
        // Three more frames follow the 14. Only at the end of them are the switch's flag and the
        // player's lock released, so the switch stays set for the whole slide.
        EXPECT_EQ(frames, 17);
        EXPECT_FALSE(sys_test_flag(g_global_flags, c.flag));
        EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
    }
    area_case_check({
        {"message 57", 52, C::CALL, 0, 0, [] { g_event_routine = 15; g_event_routine_state = 10; },
         {"message 57", "routine 15 state 11 param 0", "request 2"}, 0, [] { area_052_event_routine_15(); },
         [] { EXPECT_EQ(g_message_id, 57); }},
        {"waits for the message", 52, C::CALL, 0, 0,
         [] {
             g_event_routine = 15;
             g_event_routine_state = 11;
             // The pending request stands for a message still open. The empty list means that
             // state 11 must change nothing until it is gone.
             g_mode_request = REQUEST_MESSAGE;
         },
         {}, 0, [] { area_052_event_routine_15(); }},
        {"ends after it", 52, C::CALL, 0, 0,
         [] {
             fld_lock_player();
             g_event_routine = 15;
             g_event_routine_state = 11;
         },
         {"routine 0 state 0 param 0", "unlock"}, 0, [] { area_052_event_routine_15(); }},
        {"the long slide's end spawns", 52, C::CALL, 0, 0,
         [] {
             g_event_routine = 15;
             // State 46 belongs to the run entered at 40. It goes on to 47 and spawns kind 72 with
             // parameter 16, where callout 6 passes 8.
             g_event_routine_state = 46;
             g_script_scratch[3] = 30;
         },
         {"routine 15 state 47 param 0", "effect kind 72"}, 0, [] { area_052_event_routine_15(); },
         [] { EXPECT_EQ(g_effect_objects[0].parameter, 16); }},
    });
}

}  // namespace
