// Areas 169 to 173: the choices, callouts, hooks and handlers as a table of cases; the warp
// squares' outlines and the other triggers; the springs once per visit; routine 37's warps,
// panel scene and reversed pad; area 172's fall, fade, shake and wipe; routine 38 across the
// reload of area 173.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "areas/a148_188/area_169_173.h"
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
#include "effects/games/games.h"
#include "events/global_events.h"
#include "events/modules/story_area_names.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "platform/input.h"
#include "routine_cases.h"
#include "support/builders/sound_bank_builder.h"
#include "support/kits/area_cases.h"
#include "support/kits/effects_kit.h"
#include "support/kits/field_kit.h"
#include "support/kits/pad_kit.h"
#include "support/kits/packet_trace.h"

namespace {

using C = AreaCase;

// Drives the event code of five areas through their function tables and checks the global state
// left behind. Short reactions run as rows of one table, each with a setup, an expected trace and
// sometimes a sound to watch and a check afterwards. Longer sequences step a routine frame by
// frame; between the steps the test plays the unseen partners, writing the scene's cue, closing a
// message, or ending a fade or a scroll by hand. The state is shared globals, so a test or a loop
// pass starts with a reset, and anything a check relies on has to be set after that reset.
void leader(uint8_t id) { g_party_actors[0].character.character_id = id; }
// Fills the party from the front, keeping the actor array and the member list in step and setting
// the count to the number of ids. Slots beyond the list are left as they were, so a shorter party
// relies on the count or on an earlier reset.
void party(std::initializer_list<uint8_t> ids) {
    int k = 0;
    for (uint8_t id : ids) {
        g_party_actors[k].character.character_id = id;
        g_party_actors[k].head.flags = OBJ_ACTIVE;
        g_party_members[k++] = id;
    }
    g_party_count = static_cast<uint8_t>(k);
}
// Sets the pair of zones an entry hook compares. The order is old zone, then new: zones(2, 1)
// means coming from zone 2 into zone 1, which sounds 524 in area 170, while zones(2, 3) stays
// silent.
void zones(uint8_t from, uint8_t now) {
    g_previous_entry_zone = from;
    g_area_entry_zone = now;
}
// Puts the member in slot 1 behind leader 0 and makes it the current one, so a callout that asks
// whose script is running sees this id and not the leader's.
void running_member(uint8_t id) {
    party({0, id});
    g_party_member_current = &g_party_actors[1];
}
// Finds the first effect in use by its slot number, which is what the expected traces call the
// effect kind. The object's own kind field is something else: effect 157 is found by slot 157 and
// then has kind 0 or 1. Returns null when there is none, so callers that read several fields
// assert on it first.
const EffectObject* spawned(uint8_t kind) {
    for (const EffectObject& e : g_effect_objects)
        if (e.flags && e.slot == kind) return &e;
    return nullptr;
}
// Occupies every entry of inventory category 1 with 99 pieces. The ids start at 100, away from
// weapon 75, because the chest test counts weapon 75 afterwards and expects none when there was no
// room.
void full_weapons() {
    for (int e = 0; e < INVENTORY_ENTRIES; e++) {
        g_inventory.ids[1][e] = static_cast<uint8_t>(100 + e);
        g_inventory.counts[1][e] = 99;
    }
}
// Calls an object handler directly with a field actor and the global flags. The return value
// matters to the cases: handler 19 answers 1 when it starts the panel scene, while handlers 20, 55
// and 56 answer 0.
int8_t handler(int n, int actor = 1) { return g_object_handlers[n](&g_field_actors[actor], g_global_flags); }

TEST(Areas169To173, TheChoicesCalloutsHooksAndHandlers) {
    // A row names the area, the kind of entry point and its index, then the choice made, a setup,
    // the expected changes, a sound to listen for, a call and a final check. An empty list of
    // changes is an expectation too: entering zone 3 from zone 2 lists sound 524 to listen for but
    // expects nothing. A row that needs a flag or a party must build it in its own setup.
    area_case_check({
        {"a warp scene offered", 170, C::CHOICE, 0, 0, nullptr, {"close", "routine 37 state 5 param 0", "lock"}},
        {"the second", 170, C::CHOICE, 1, 0, nullptr, {"close", "routine 37 state 15 param 0", "lock"}},
        {"the third", 170, C::CHOICE, 2, 0, nullptr, {"close", "routine 37 state 25 param 0", "lock"}},
        {"declined", 170, C::CHOICE, 2, 1, nullptr, {"close"}},
        {"the stretch taken", 170, C::CHOICE, 3, 0, [] { routine(37, 51); }, {"close", "routine 37 state 52 param 0"}},
        {"the stretch refused", 170, C::CHOICE, 3, 1, [] { routine(37, 51); }, {"close", "routine 37 state 55 param 0"}},
        {"the bits on", 170, C::CALLOUT, 0, 0, nullptr, {"player flags 0x1010"}},
        {"the bits off", 170, C::CALLOUT, 1, 0, [] { g_player_flags = 0x1013; }, {"player flags 0x0003"}},
        {"routine 51 becomes 37", 170, C::ENTRY, 0, 0, [] { routine(51, 53); zones(1, 1); },
         {"routine 37 state 53 param 0"}, 524},
        {"from zone 2 into 1", 170, C::ENTRY, 0, 0, [] { zones(2, 1); }, {"sound 524"}, 524},
        {"from zone 3 into 2", 170, C::ENTRY, 0, 0, [] { zones(3, 2); }, {"sound 524"}, 524},
        {"from zone 2 into 3", 170, C::ENTRY, 0, 0, [] { zones(2, 3); }, {}, 524},
        {"handler 19 starts the panel", 170, C::CALL, 0, 0, [] { sys_set_flag(g_global_flags, 126); },
         {"flag g.126 clear", "routine 37 state 40 param 0", "lock"}, 0, [] { EXPECT_EQ(handler(19), 1); }},
        {"handler 20", 170, C::CALL, 0, 0, nullptr, {"flag g.103 set"}, 0, [] { EXPECT_EQ(handler(20), 0); }},
        {"the services", 171, C::CHOICE, 0, 0, nullptr, {"close", "routine 10 state 5 param 255"}},
        {"no services", 171, C::CHOICE, 0, 1, nullptr, {"close"}},
        {"member 5 with weapon 75", 171, C::CALLOUT, 0, 0,
         [] {
             // The leader and the weapon in that member's record both count. The same leader with
             // weapon 74 changes nothing, and leader 7 starts routine 48 at state 10 instead.
             leader(5);
             g_character_records[5].weapon = 75;
             // Set beforehand so that the check after the callout can see the bit being taken
             // away; without this line that check would pass even if the callout never touched it.
             g_field_actors[0].script.flags = SCRIPT_BEHAVIOUR;
         },
         {"flag g.115 set", "cell 2,33=192", "cell 2,34=192", "pc 1"}, 0, nullptr,
         [] { EXPECT_FALSE(g_field_actors[0].script.flags & SCRIPT_BEHAVIOUR); }},
        {"member 5 without it", 171, C::CALLOUT, 0, 0, [] { leader(5); g_character_records[5].weapon = 74; }, {}},
        {"member 7 is sent back", 171, C::CALLOUT, 0, 0, [] { leader(7); }, {"routine 48 state 10 param 0", "lock"}},
        {"the passage shut behind", 171, C::CALLOUT, 1, 0, nullptr,
         {"cell 2,33=137", "cell 3,33=137", "cell 2,34=137", "cell 3,34=137", "effect kind 146"}, 0, nullptr,
         [] {
             // Callout 1 of area 171 and callout 5 of area 172 spawn the same effect, 146. Only
             // the placing tells them apart: here it sits at y -30 on layer 6, there at y 0 on
             // layer 4.
             const EffectObject* e = spawned(146);
             ASSERT_NE(e, nullptr);
             EXPECT_EQ(e->screen_y, -30);
             EXPECT_EQ(e->screen_x, 0);
             EXPECT_EQ(e->layer, 6);
             EXPECT_EQ(e->parameter, 0);
         }},
        {"the spring kept in zone 3", 171, C::ENTRY, 0, 0, [] { zones(0, 3); sys_set_flag(g_global_flags, 116); }, {}},
        {"the spring again from zone 1", 171, C::ENTRY, 0, 0, [] { zones(0, 1); sys_set_flag(g_global_flags, 116); },
         {"flag g.116 clear"}},
        {"the switch", 171, C::CALL, 0, 0, nullptr, {"sound 265"}, 265,
         [] {
             // The handler runs inside the check, so it has to be called here for sound 265 to be
             // heard at all.
             EXPECT_EQ(handler(55), 0);
             EXPECT_EQ(g_area_effect_state, 1);
         }},
        {"the scene's way", 172, C::CHOICE, 0, 0, nullptr, {"close", "lock", "scene 6.0"}},
        {"routine 35 after module 14's flag 18", 172, C::CHOICE, 0, 0,
         [] { sys_set_flag(g_module_flag_blocks[14], 18); }, {"close", "routine 35 state 5 param 0", "lock"}},
        {"not now", 172, C::CHOICE, 0, 1, nullptr, {"close"}},
        {"the move ends", 172, C::CALLOUT, 0, 0, [] { sys_set_flag(g_global_flags, 78); }, {"flag g.78 clear"}},
        {"member 4 along", 172, C::CALLOUT, 1, 0, [] { party({0, 4}); }, {"pc 3"}},
        {"member 4 away", 172, C::CALLOUT, 1, 0, [] { party({0, 2}); }, {}},
        {"the sprite on layer 4", 172, C::CALLOUT, 5, 0, nullptr, {"effect kind 146"}, 0, nullptr,
         [] {
             const EffectObject* e = spawned(146);
             ASSERT_NE(e, nullptr);
             EXPECT_EQ(e->screen_y, 0);
             EXPECT_EQ(e->layer, 4);
         }},
        {"pale", 172, C::CALLOUT, 6, 0, nullptr, {}, 0, nullptr,
         [] {
             // The three colour bytes are compared as one sum, 3 * 192 = 576, together with the
             // semi-transparent bit and blend mode 1. Callout 7 has to undo all of these.
             const ObjectHead& o = g_field_actors[0].head;
             EXPECT_TRUE(o.flags & OBJ_SEMI_TRANSPARENT);
             EXPECT_EQ(o.blend_mode, 1);
             EXPECT_EQ(o.colour_r + o.colour_g + o.colour_b, 3 * 192);
         }},
        {"plain again", 172, C::CALLOUT, 7, 0, [] { area_172_callout_06(); }, {}, 0, nullptr,
         [] {
             // The setup ran callout 6 first, so the zeros and the missing bit are the work of
             // callout 7 and not just the state after a reset.
             const ObjectHead& o = g_field_actors[0].head;
             EXPECT_FALSE(o.flags & OBJ_SEMI_TRANSPARENT);
             EXPECT_EQ(o.blend_mode, 0);
             EXPECT_EQ(o.colour_r + o.colour_g + o.colour_b, 0);
         }},
        {"the cell", 172, C::ENTRY, 0, 0, nullptr, {"cell 9,3=80"}},
        {"the effect moment", 173, C::CALLOUT, 0, 0, nullptr, {}, 0, nullptr, [] { EXPECT_EQ(g_area_effect_state, 1); }},
        {"member 5 first", 173, C::CALLOUT, 1, 0, [] { party({2, 4, 5}); }, {"message 1", "request 2"}},
        {"member 2 last", 173, C::CALLOUT, 2, 0, [] { party({2, 0, 1}); }, {"message 8", "request 2"}},
        {"member 2 placed", 173, C::CALLOUT, 3, 0, [] { running_member(2); }, {}, 0, nullptr,
         [] {
             // Positions are 16.16 cells: x 0x168000 is 22.5 and z 0x7A8000 is 122.5. Any member
             // but 2 is represented by member 4 in the next row, which lands half a cell lower in
             // z, at 0x7A0000 or 122.0. Only the low three bits of the facing are compared.
             const ObjectHead& o = g_field_actors[0].head;
             EXPECT_EQ(o.x, 0x168000);
             EXPECT_EQ(o.z, 0x7A8000);
             EXPECT_EQ(o.height, 0x5000000);
             EXPECT_EQ(o.facing & 7, 1);
         }},
        {"another member placed", 173, C::CALLOUT, 3, 0, [] { running_member(4); }, {}, 0, nullptr,
         [] { EXPECT_EQ(g_field_actors[0].head.z, 0x7A0000); }},
        {"member 2 skips", 173, C::CALLOUT, 4, 0, [] { running_member(2); }, {"pc 1"}},
        {"member 4 does not", 173, C::CALLOUT, 4, 0, [] { running_member(4); }, {}},
        {"the glow at once", 173, C::CALLOUT, 5, 0, nullptr, {"effect kind 157"}, 0, nullptr,
         [] {
             // Callouts 5 and 6 spawn the same effect 157 and differ in its kind: 0 shows the glow
             // at once, 1 fades it in.
             const EffectObject* e = spawned(157);
             ASSERT_NE(e, nullptr);
             EXPECT_EQ(e->kind, 0);
             EXPECT_EQ(e->parameter, 0);
             EXPECT_EQ(e->screen_x, 12);
             EXPECT_EQ(e->screen_y, 165);
         }},
        {"the glow fading in", 173, C::CALLOUT, 6, 0, nullptr, {"effect kind 157"}, 0, nullptr,
         [] { EXPECT_EQ(spawned(157)->kind, 1); }},
        {"no glow in a full pool", 173, C::CALLOUT, 6, 0, fill_pool, {}},
        {"the exit scene goes on", 173, C::ENTRY, 0, 0, [] { sys_set_flag(g_global_flags, 88); },
         {"routine 38 state 10 param 0"}},
        {"no exit scene", 173, C::ENTRY, 0, 0, nullptr, {}},
    });
}

// The chest of area 170: weapon 75 once, the flag set only when it was given, then the cast
// script and the message in every case.
TEST(Areas169To173, TheChestGivesWeapon75Once) {
    // The two inputs are the chest's own flag 121 and the room in the inventory. With no room the
    // flag has to stay clear, or the weapon could not be collected on a later visit.
    struct Case {
        const char* what;
        bool given_before, full;
        bool flag_after;
        int weapons_added;
        uint16_t message;  // area message 34, system messages 3 (no room) and 1
    } cases[] = {
        {"the first opening", false, false, true, 1, 34},
        {"a full inventory", false, true, false, 0, 3},
        {"already given", true, false, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        area_case_reset(170);
        if (c.given_before) sys_set_flag(g_global_flags, 121);
        if (c.full) full_weapons();
        g_field_actors[3].head.flags = OBJ_ACTIVE;
        // Points at the leader on purpose: the handler has to move the current object to the
        // chest's actor 3, and the check below would prove nothing if it already pointed there.
        g_current_object = &g_party_actors[0].head;
        // The probe must exist before the handler runs to catch sound 262, which is expected only
        // when the weapon was really added.
        SoundEffectProbe chime(262);
        g_message_id = MESSAGE_NONE;
        EXPECT_EQ(handler(56, 3), 0);
        EXPECT_EQ(sys_test_flag(g_global_flags, 121) != 0, c.flag_after);
        EXPECT_EQ(sys_count_item(1, 75, false), c.weapons_added);
        EXPECT_EQ(chime.played(), c.weapons_added == 1);
        EXPECT_EQ(g_mode_request, REQUEST_MESSAGE);
        EXPECT_EQ(g_current_object, &g_field_actors[3].head);
        EXPECT_EQ(g_message_id, c.message);
    }
}

// The triggers: the warp squares as outlines on exact 16.16 lines, the stretch of area 170, area
// 172's line, area 173's rows and the springs.
TEST(Areas169To173, TheStepAndArrivalTriggers) {
    // Positions are 16.16 cells. The first square runs from 2.5 to 5.5 in x (0x28000 to 0x58000)
    // and from 112.5 to 115.5 in z. Only its outline reacts: x 4.5 with z 112.5 starts the warp, x
    // 4.5 with z 114.5 is inside and does nothing, and z 0x708001 is already off the line.
    struct Case {
        const char* what;
        uint16_t area;
        bool arrival;
        uint8_t zone;
        int32_t x, z;
        uint8_t facing;
        bool flag;  // 126 in area 170, 116 at the springs
        // A result of 1 means the trigger took the step over, 0 lets it go on. The stretch's end
        // is the odd row: it sets routine 37 to state 60 yet returns 0 and does not lock the
        // player, so the leader walks out of the stretch without stopping.
        int8_t result, routine, state;
        bool locked;
    } cases[] = {
        {"a corner outside the lines' ranges", 170, false, 4, 0x28000, 0x708000, 0, false, 0, 0, 0, false},
        {"the far corner", 170, false, 4, 0x58000, 0x738000, 0, false, 1, 37, 0, true},
        {"inside the square", 170, false, 4, 0x48000, 0x728000, 0, false, 0, 0, 0, false},
        {"on a z line", 170, false, 4, 0x48000, 0x708000, 0, false, 1, 37, 0, true},
        {"one unit off the z line", 170, false, 4, 0x48000, 0x708001, 0, false, 0, 0, 0, false},
        {"on an x line", 170, false, 4, 0x28000, 0x728000, 0, false, 1, 37, 0, true},
        {"one unit off the x line", 170, false, 4, 0x27FFF, 0x728000, 0, false, 0, 0, 0, false},
        {"zone 4's square in zone 5", 170, false, 5, 0x58000, 0x738000, 0, false, 0, 0, 0, false},
        {"the second square", 170, false, 5, 0xA8000, 0x918000, 0, false, 1, 37, 10, true},
        {"its x line", 170, false, 5, 0xB8000, 0x8F8000, 0, false, 1, 37, 10, true},
        {"the third square", 170, false, 5, 0x128000, 0x918000, 0, false, 1, 37, 20, true},
        {"the stretch's start", 170, false, 5, 0x208000, 0x900000, 7, false, 1, 37, 50, true},
        {"facing away", 170, false, 5, 0x208000, 0x900000, 6, false, 0, 0, 0, false},
        {"after the panel scene", 170, false, 5, 0x208000, 0x900000, 7, true, 0, 0, 0, false},
        {"the stretch's end", 170, false, 5, 0x218000, 0x900000, 3, false, 0, 37, 60, false},
        {"the line of 172", 172, false, 0, 0x248000, 0x368000, 7, false, 1, 35, 0, true},
        {"facing 0", 172, false, 0, 0x248000, 0x350000, 0, false, 1, 35, 0, true},
        {"facing 5", 172, false, 0, 0x248000, 0x368000, 5, false, 0, 0, 0, false},
        {"off the line", 172, false, 0, 0x247FFF, 0x368000, 7, false, 0, 0, 0, false},
        {"another zone", 172, false, 1, 0x248000, 0x368000, 7, false, 0, 0, 0, false},
        {"zone 1's row", 173, true, 1, 0x128000, 0x460000, 0, false, 1, 38, 0, true},
        {"zone 2's row", 173, true, 2, 0x318000, 0x600000, 0, false, 1, 38, 0, true},
        {"zone 2's row in zone 1", 173, true, 1, 0x318000, 0x600000, 0, false, 0, 0, 0, false},
        {"past the row's cells", 173, true, 1, 0x148000, 0x460000, 0, false, 0, 0, 0, false},
        {"spring 169", 169, true, 1, 0, 0, 0, false, 1, 47, 0, true},
        {"spring 169 used", 169, true, 1, 0, 0, 0, true, 0, 0, 0, false},
        {"spring 169 from another zone", 169, true, 0, 0, 0, 0, false, 0, 0, 0, false},
        {"spring 171", 171, true, 3, 0, 0, 0, false, 1, 48, 0, true},
        {"spring 171 used", 171, true, 3, 0, 0, 0, true, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        area_case_reset(c.area);
        g_area_entry_zone = c.zone;
        g_party_actors[0].head.facing = c.facing;
        // Both bits are switched on first so that the third square can be seen to switch them off;
        // from a cleared word that check could not fail.
        g_player_flags = 0x1010;
        // One column serves two flags: 126 blocks the stretch of area 170, 116 marks a spring in
        // area 169 or 171 as used.
        if (c.flag) sys_set_flag(g_global_flags, c.area == 170 ? 126 : 116);
        const AreaCodeTables* t = g_area_code[c.area];
        // The two tables of functions take the same coordinates, but the arrival trigger belongs
        // to a finished step and the step trigger to one about to be made, so each row has to name
        // which it means.
        const auto trigger = c.arrival ? t->arrival_trigger : t->step_trigger;
        ASSERT_NE(trigger, nullptr);
        EXPECT_EQ(trigger(c.x, c.z), c.result);
        EXPECT_EQ(g_event_routine, c.routine);
        EXPECT_EQ(g_event_routine_state, c.state);
        EXPECT_EQ((g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED) != 0, c.locked);
        // State 20 occurs in area 170 for the third square only. That square also sets flag 126
        // and clears the bits 0x1010, and with flag 126 set the stretch no longer starts.
        if (c.area == 170 && c.state == 20) {
            EXPECT_TRUE(sys_test_flag(g_global_flags, 126));
            EXPECT_EQ(g_player_flags & 0x1010, 0);
        }
    }
}

// Area 171's passage: the cells of attribute 137 that the destination covers start routine 48
// at state 20, and the step goes on all the same.
TEST(Areas169To173, ThePassageTriggerCountsTheCoveredCellsAndNeverTakesTheStep) {
    // A destination on a half cell covers two cells along that axis. With x 0x28000, which is 2.5,
    // and z 0x210000, which is 33.0, cells 2 and 3 of row 33 are covered, so an attribute at 3,33
    // is found. At x 2.0 only cell 2 is covered and the same attribute is missed. With both
    // coordinates on a half, the diagonal cell counts as well.
    struct Case {
        const char* what;
        int16_t cell_x, cell_z;  // the one cell of attribute 137
        int32_t x, z;
        uint8_t zone;
        bool flag115;
        bool starts;
    } cases[] = {
        {"on the cell", 2, 33, 0x20000, 0x210000, 2, false, true},
        {"half a cell before it along x", 3, 33, 0x28000, 0x210000, 2, false, true},
        {"on a cell line before it", 3, 33, 0x20000, 0x210000, 2, false, false},
        {"the diagonal cell", 3, 34, 0x28000, 0x218000, 2, false, true},
        {"the diagonal from a z line", 3, 34, 0x28000, 0x210000, 2, false, false},
        {"below along z", 2, 34, 0x20000, 0x218000, 2, false, true},
        {"the passage open", 2, 33, 0x20000, 0x210000, 2, true, false},
        {"another zone", 2, 33, 0x20000, 0x210000, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        area_case_reset(171);
        fld_set_attr_grid(c.cell_x, c.cell_z, 137);
        g_area_entry_zone = c.zone;
        if (c.flag115) sys_set_flag(g_global_flags, 115);
        // The result is 0 in each row, even in those that start routine 48, so the caller must
        // look at the routine and not at the result to know that something began.
        EXPECT_EQ(g_area_code[171]->step_trigger(c.x, c.z), 0);
        EXPECT_EQ(g_event_routine, c.starts ? 48 : 0);
        EXPECT_EQ(g_event_routine_state, c.starts ? 20 : 0);
        // Only the rows that start the routine go on to play it: the first run shows message 2,
        // the second has to wait because the message request is still pending.
        if (!c.starts) continue;
        run(48);
        EXPECT_EQ(g_message_id, 2);
        run(48);
        EXPECT_EQ(g_event_routine, 48);  // until the message closes
        // Clearing the request stands for the player closing the message; the next run then ends
        // the routine and unlocks the player.
        g_mode_request = REQUEST_NONE;
        run(48);
        EXPECT_EQ(g_event_routine, 0);
        EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
    }
}

// A spring restores the party once per visit: the second arrival does nothing until the area
// is entered again in another zone.
TEST(Areas169To173, ASpringRestoresThePartyOncePerVisit) {
    struct Case {
        uint16_t area;
        uint8_t zone, other_zone, routine;
    } cases[] = {{169, 1, 2, 47}, {171, 3, 0, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        area_case_reset(c.area);
        const AreaCodeTables* t = g_area_code[c.area];
        CharacterRecord& r = g_character_records[0];
        // Runs the entry hook as a change of zone would. The hook clears flag 116 when the zone is
        // not the spring's own, so the zone must be written before the call.
        const auto visit = [&](uint8_t zone) {
            g_area_entry_zone = zone;
            t->entry_hook();
        };
        // One attempt at the spring. It gives member 0 a status of 4 first, so a return to 0 is
        // proof of the restoring. When the trigger refuses, it returns false before any frame is
        // run, and the status stays 4.
        const auto drink = [&] {
            r.roster |= ROSTER_PRESENT;
            r.status = 4;
            if (!t->arrival_trigger(0, 0)) return false;
            SoundEffectProbe splash(514);
            int frames = 0;
            // The limit of 20 frames keeps a routine that never ends from hanging the test; the
            // expected run takes 4.
            for (; g_event_routine == c.routine && frames < 20; frames++) {
                run(c.routine);
                g_fade_busy = 0;  // each fade ends in the frame after it began
                // At state 3 the message is up and flag 116 must still be clear: the spring counts
                // as used only after the message has closed, as the check behind the first drink
                // shows.
                if (g_event_routine_state == 3) {
                    EXPECT_EQ(g_message_id, 1);
                    EXPECT_FALSE(sys_test_flag(g_global_flags, 116));
                    g_mode_request = REQUEST_NONE;
                }
            }
            EXPECT_EQ(frames, 4);
            EXPECT_TRUE(splash.played());
            EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
            return true;
        };
        visit(c.zone);
        EXPECT_TRUE(drink());
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(sys_test_flag(g_global_flags, 116));
        EXPECT_FALSE(drink());
        visit(c.zone);  // the same zone: still used
        EXPECT_FALSE(drink());
        // Passing through another zone clears flag 116, and the return to the spring's zone finds
        // it clear, so the third attempt that follows works again.
        visit(c.other_zone);
        visit(c.zone);
        EXPECT_TRUE(drink());
    }
}

// Routine 48 started outside the spring's zone ends at once; sent back by the passage (state
// 10) it waits for the leader to stand still.
TEST(Areas169To173, Routine48OutsideTheSpringAndTheWayBack) {
    area_case_reset(171);
    // Zone 2 is not the spring's zone 3, so state 0 has nothing to restore and must let the player
    // go in the same frame.
    g_area_entry_zone = 2;
    g_fade_busy = 0;
    routine(48, 0);
    run(48);
    EXPECT_EQ(g_event_routine, 0);
    EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);

    routine(48, 10);
    // While the leader's walk action is still running, state 10 holds; it ends in the first frame
    // that finds no action. Ending earlier would unlock the player in the middle of a step.
    g_party_actors[0].walk.action = PARTY_ACTION_WALK;
    run(48);
    EXPECT_EQ(g_event_routine, 48);
    g_party_actors[0].walk.action = PARTY_ACTION_NONE;
    run(48);
    EXPECT_EQ(g_event_routine, 0);
    EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
}

// Routine 37's six warps: the cast script, the cue in scratch 3, the square's flag and the
// reload of area 170, then the end once the new scene has cleared scratch 3.
TEST(Areas169To173, Routine37WarpsOnTheCueAndEndsAfterTheReload) {
    // The states come in pairs per square: 0, 10 and 20 are started by stepping on an outline, 5,
    // 15 and 25 by the choices. Both states of a pair share the cue and the flag but lead to
    // different places, for example 6.0, 63.0 with entry 130 for state 0 and 4.0, 117.0 with entry
    // 131 for state 5.
    struct Case {
        int8_t state;
        uint8_t cue, flag;
        int32_t x, z;
        uint8_t entry;
    } cases[] = {{0, 36, 85, 0x60000, 0x3F0000, 130},   {5, 36, 85, 0x40000, 0x750000, 131},
                 {10, 68, 86, 0x100000, 0x5D0000, 134}, {15, 68, 86, 0xA0000, 0x930000, 135},
                 {20, 100, 87, 0x170000, 0x5D0000, 138}, {25, 100, 87, 0x110000, 0x930000, 139}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        area_case_reset(170);
        routine(37, c.state);
        run(37);
        EXPECT_EQ(g_event_routine_state, c.state + 1);
        // A value short of the cue, such as 32 for cue 36, must not start the reload.
        g_script_scratch[3] = static_cast<uint8_t>(c.cue - 4);
        run(37);
        EXPECT_EQ(g_mode_request, REQUEST_NONE);
        g_script_scratch[3] = c.cue;
        run(37);
        EXPECT_TRUE(sys_test_flag(g_global_flags, c.flag));
        EXPECT_EQ(g_next_area, 170);
        EXPECT_EQ(g_next_area_x, c.x);
        EXPECT_EQ(g_next_area_z, c.z);
        EXPECT_EQ(g_area_entry_index, c.entry);
        EXPECT_EQ(g_event_routine_state, 30);
        // Scratch 3 still holds the cue, which means the old scene's value is still there, so
        // state 30 has to wait. Only a 0 ends the routine and clears the square's flag.
        run(37);
        EXPECT_EQ(g_event_routine, 37);
        g_script_scratch[3] = 0;
        run(37);
        EXPECT_EQ(g_event_routine, 0);
        EXPECT_FALSE(sys_test_flag(g_global_flags, c.flag));
        EXPECT_TRUE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);  // the new scene lets go
    }
}

// The panel scene: the grid spawned with its pattern from the message, then on a confirm the
// view glides to the floor and back with two pans; a cancel ends it once the view is still.
TEST(Areas169To173, Routine37ThePanelScene) {
    for (bool confirm : {true, false}) {
        SCOPED_TRACE(confirm);
        area_case_reset(170);
        g_party_actors[0].head.x = 0x208000;
        g_party_actors[0].head.z = 0x8F0000;
        g_view_scrolling = 0;
        // Only entry 7 is left free and then filled again after the handler, so the first run
        // finds no room for the panel. It must stay in state 40 rather than go on without one.
        fill_pool();
        g_effect_objects[7].flags = 0;
        g_message_id = 12;
        handler(19);
        fill_pool();
        run(37);
        EXPECT_EQ(g_event_routine_state, 40);  // a full pool: again next frame
        // Freeing this one entry also fixes where the panel will be, which is why the checks can
        // read entry 7 directly.
        g_effect_objects[7].flags = 0;
        run(37);
        const EffectObject& panel = g_effect_objects[7];
        EXPECT_EQ(panel.slot, 125);
        EXPECT_EQ(panel.kind, 1);
        EXPECT_EQ(panel.screen_x, 100);
        EXPECT_EQ(panel.screen_y, 100);
        EXPECT_EQ(g_event_routine_state, 41);
        run(37);
        EXPECT_EQ(g_event_routine_state, 41);
        // The timer carries the panel's answer into state 41, which holds while none has come: 1
        // is the confirm, 255 the cancel.
        g_event_routine_timer = confirm ? 1 : 255;
        run(37);
        if (!confirm) {
            EXPECT_EQ(g_event_routine_state, 45);
            g_view_scrolling = 0;
            run(37);
            EXPECT_EQ(g_event_routine, 0);
            EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
            continue;
        }
        // The confirm sends the view to x 26.0, z 145.0 at speed 16. The way back, checked further
        // down, goes to the leader's own position, 0x208000 and 0x8F0000, at speed 32.
        EXPECT_EQ(g_view_scroll_speed, 16);
        EXPECT_EQ(g_view_target_x, 0x1A0000);
        EXPECT_EQ(g_view_target_z, 0x910000);
        // The test stands in for the view: with the scroll marked as running, state 42 must hold,
        // and the count of frames below begins only when the mark is cleared.
        g_view_scrolling = 1;
        run(37);
        EXPECT_EQ(g_event_routine_state, 42);
        g_view_scrolling = 0;
        int frames = 0;
        while (g_event_routine_state != 45 && frames < 100) {
            run(37);
            frames++;
        }
        EXPECT_EQ(frames, 1 + 30 + 30);
        EXPECT_EQ(g_view_scroll_speed, 32);
        EXPECT_EQ(g_view_target_x, 0x208000);
        EXPECT_EQ(g_view_target_z, 0x8F0000);
        // State 45 is shared by both answers and waits in the same way, so the player is not
        // released while the view is still moving.
        g_view_scrolling = 1;
        run(37);
        EXPECT_EQ(g_event_routine, 37);
        g_view_scrolling = 0;
        run(37);
        EXPECT_EQ(g_event_routine, 0);
        EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
    }
}

// The reversed stretch: the question, then every frame the pad's single directions turn to the
// diagonal clockwise of them while no message is up, until the far end's state 60 lets the
// party scripts go on.
TEST(Areas169To173, Routine37ReversesThePadUntilTheStretchEnds) {
    // Zone 5, facing 7 and a clear flag 126 are all needed for the stretch to start; the reset
    // supplies the clear flag.
    area_case_reset(170);
    g_area_entry_zone = 5;
    g_party_actors[0].head.facing = 7;
    ASSERT_EQ(g_area_code[170]->step_trigger(0x208000, 0x900000), 1);
    run(37);
    EXPECT_EQ(g_message_id, 10);
    g_message_choice = 0;
    // Choice 0 of handler 3 moves the waiting routine on to state 52, so the question must have
    // been asked first. The next run ends in state 53, which is the reversing itself.
    g_area_code[170]->choice_handlers[3]();
    g_mode_request = REQUEST_NONE;
    run(37);
    EXPECT_FALSE(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED);
    EXPECT_EQ(g_event_routine_state, 53);
    // A single direction gains the next higher direction bit: 0x1000 becomes 0x3000, and 0x8000
    // wraps round to 0x9000. The diagonals 0x3000 and 0x9000 stay, while opposite directions
    // (0x5000) and three at once (0x7000) become none. Bits outside the directions pass through,
    // so 0x1020 becomes 0x3020.
    struct Held {
        uint16_t held, becomes;
    } pads[] = {
        {0x1000, 0x3000}, {0x2000, 0x6000}, {0x4000, 0xC000}, {0x8000, 0x9000}, {0x3000, 0x3000},
        {0x9000, 0x9000}, {0x5000, 0x0000}, {0x7000, 0x0000}, {0x1020, 0x3020}, {0x0040, 0x0040},
    };
    for (const Held& p : pads) {
        SCOPED_TRACE(p.held);
        kit_hold_pad(p.held);
        // Read after the pad is set and before the routine runs, because only the held buttons may
        // be rewritten; the newly pressed ones must come through unchanged.
        const uint16_t pressed = g_pad1.pressed;
        run(37);
        EXPECT_EQ(g_pad1.now, p.becomes);
        EXPECT_EQ(g_pad1.pressed, pressed);
    }
    g_mode_request = REQUEST_MESSAGE;
    kit_hold_pad(0x1000);
    run(37);
    EXPECT_EQ(g_pad1.now, 0x1000);  // a message reads the pad as it is
    g_mode_request = REQUEST_NONE;
    g_player_flags = 0x1010;
    // Two different start values show that state 60 moves each follower's script on by exactly
    // one, from 8 to 9 and from 20 to 21, instead of writing a fixed position.
    g_party_actors[1].state.script.program_counter = 8;
    g_party_actors[2].state.script.program_counter = 20;
    g_party_actors[0].head.facing = 3;
    EXPECT_EQ(g_area_code[170]->step_trigger(0x218000, 0x900000), 0);
    run(37);
    EXPECT_EQ(g_event_routine, 0);
    EXPECT_EQ(g_party_actors[1].state.script.program_counter, 9);
    EXPECT_EQ(g_party_actors[2].state.script.program_counter, 21);
    EXPECT_EQ(g_player_flags & 0x1010, 0);
    // With the routine ended, the pad has to be left alone again, so 0x1000 stays 0x1000.
    kit_hold_pad(0x1000);
    run(37);
    EXPECT_EQ(g_pad1.now, 0x1000);
}

// The far end reached from state 29: the bits on, flag 87 off and the reversed pad.
TEST(Areas169To173, Routine37State29WaitsForTheScene) {
    area_case_reset(170);
    routine(37, 29);
    sys_set_flag(g_global_flags, 87);
    // Any value but 0 means the scene is still running here, so state 29 must hold and leave flag
    // 87 set.
    g_script_scratch[3] = 4;
    run(37);
    EXPECT_EQ(g_event_routine_state, 29);
    g_script_scratch[3] = 0;
    run(37);
    EXPECT_EQ(g_event_routine_state, 53);
    EXPECT_EQ(g_player_flags & 0x1010, 0x1010);
    EXPECT_FALSE(sys_test_flag(g_global_flags, 87));
}

// The entry hook rewrites the panel floor from the shifts, every cell lowered while flag 126
// is set.
TEST(Areas169To173, EnteringArea170RefreshesThePanelFloor) {
    for (bool lowered : {false, true}) {
        SCOPED_TRACE(lowered);
        area_case_reset(170);
        // The map has to reach past cell 25,142, the farthest one read below, so it is built 40 by
        // 160.
        ASSERT_TRUE(kit_open_map(FieldMapBuilder(40, 160)));
        // The shifts are global and would otherwise carry over from earlier play; with all of them
        // 0 the column sums are known.
        std::memset(g_panel_shift, 0, sizeof g_panel_shift);
        if (lowered) sys_set_flag(g_global_flags, 126);
        g_area_code[170]->entry_hook();
        // Column 0 of row 0 sums -2 and is raised; column 3 sums +1, column 2 sums 2.
        EXPECT_EQ(fld_read_attr_grid(22, 142), lowered ? 0 : 131);
        EXPECT_EQ(fld_read_attr_grid(25, 142), lowered ? 0 : 133);
    }
}

// Area 172's fall: from wherever the script left it down to the ground, the member's palette
// effect darkening by 2 and the colour bytes rising by 4 each frame, the view carried along;
// a member without a palette effect (255) touches no slot.
TEST(Areas169To173, TheFallFadesInAndCarriesTheView) {
    for (uint8_t palette : {uint8_t{5}, uint8_t{255}}) {
        SCOPED_TRACE(palette);
        area_case_reset(172);
        // Starting from zero makes the total readable: five falling frames of -2 give -10 in the
        // member's slot and 0 in the others.
        std::memset(g_palette_effects, 0, sizeof g_palette_effects);
        party({0, 4});
        PartyActor& p = g_party_actors[1];
        p.palette_slot = palette;
        p.head.flags = OBJ_ACTIVE | OBJ_HIDDEN;
        p.head.height = 80 << 16;
        // The callout finds its member, its object and its script through these three globals, so
        // they must all name the same actor before it runs.
        g_party_member_current = &p;
        g_current_object = &p.head;
        g_script_context = &p.state.script;
        const int frames = area_callout_frames(area_172_fall_fade_in, p.state.script);
        // Falling 8, 16, 24, 32 and 40 units: at 0 on the fifth step it has not yet passed the
        // ground; it lands on the sixth frame.
        EXPECT_EQ(frames, 6);
        EXPECT_EQ(p.head.height, 0);
        EXPECT_EQ(p.head.vertical_velocity, 0);
        EXPECT_EQ(p.head.work_word, 0);
        EXPECT_FALSE(p.head.flags & (OBJ_HIDDEN | OBJ_SEMI_TRANSPARENT));
        EXPECT_EQ(p.head.blend_mode, 0);
        EXPECT_EQ(p.head.sub_sub_state, 2);
        EXPECT_EQ(p.state.script.pause, 4);
        EXPECT_EQ(g_view_actor.head.height, 0);
        // Five falling frames of -2 on the member's slot only.
        for (int i = 0; i < PALETTE_EFFECT_COUNT; i++) {
            // With palette 255 no slot is the member's own, so every entry is expected to remain
            // 0.
            const bool own = palette == 5 && i == 5;
            EXPECT_EQ(g_palette_effects[i].red, own ? -10 : 0) << i;
            EXPECT_EQ(g_palette_effects[i].blue, own ? -10 : 0) << i;
        }
    }
}

// The fade while moving: 32 frames from grey 128 to 192 by 2, moving by its velocity each frame.
TEST(Areas169To173, TheMovingFadeIn) {
    area_case_reset(172);
    FieldActor& a = g_field_actors[0];
    a.head.flags = OBJ_ACTIVE | OBJ_HIDDEN;
    a.head.velocity_x = 0x1000;
    // From 128 to 192 in steps of 2 is 64 / 2 = 32 frames. The position moves by the velocity in
    // the same frames, ending at 32 * 0x1000 = 0x20000, which is two cells.
    const int frames = area_callout_frames(area_172_fade_in_moving, a.script);
    EXPECT_EQ(frames, 32);
    EXPECT_EQ(a.head.x, 32 * 0x1000);
    EXPECT_FALSE(a.head.flags & (OBJ_HIDDEN | OBJ_SEMI_TRANSPARENT));
    EXPECT_EQ(a.head.blend_mode, 0);
    EXPECT_EQ(a.head.colour_r, 0);
    EXPECT_EQ(a.head.sub_sub_state, 0);
}

// The shake runs until the scene's scratch 0 reaches 7 and then sets the member on a half cell.
TEST(Areas169To173, TheShakeRunsUntilScratch0Reaches7) {
    area_case_reset(172);
    ObjectHead& o = g_field_actors[0].head;
    o.x = 0x10A000;
    o.z = 0x20A000;
    o.half_mark = 0;
    MoveScriptState& s = g_field_actors[0].script;
    // The offsets are running totals from the start position: -0x800, then 0, +0x800, 0 and -0x800
    // are the single steps. The z offset mirrors the x one, so the actor shakes along a diagonal.
    const int32_t dx[] = {-0x800, -0x800, 0, 0, -0x800};  // entries 0, 15, 14, 13, 12 of the table, summed
    for (int32_t d : dx) {
        // The counter is put back to 100 for each frame. A result of 98 means the shake is still
        // going on, while an untouched 100 on the last call means it has finished.
        s.program_counter = 100;
        area_172_shake();
        EXPECT_EQ(s.program_counter, 98);
        EXPECT_EQ(o.x, 0x10A000 + d);
        EXPECT_EQ(o.z, 0x20A000 - d);
    }
    g_script_scratch[0] = 7;
    s.program_counter = 100;
    area_172_shake();
    EXPECT_EQ(s.program_counter, 100);
    // The end does not return to the start position 0x10A000, or 16.625, but sets the actor on the
    // half cell 16.5. The same holds for z, from 32.625 to 32.5.
    EXPECT_EQ(o.x, 0x108000);
    EXPECT_EQ(o.z, 0x208000);
}

// Routine 35 both ways and routine 38's exit and return.
TEST(Areas169To173, Routines35And38CarryThePartyOn) {
    // The zone matters to routine 38 only by where it leads: the same state 0 goes to z 100.0 from
    // zone 1 and to z 10.0 from zone 2. Routine 35 is told its way by the state instead.
    struct Case {
        uint8_t routine;
        int8_t state;
        uint8_t zone, cue;
        uint16_t area;
        int32_t x, z;
        uint8_t entry, flag;
    } cases[] = {
        {35, 0, 0, 20, 172, 0xA0000, 0x50000, 131, 78},
        {35, 5, 0, 20, 172, 0x260000, 0x360000, 130, 78},
        {38, 0, 1, 24, 186, 0x48000, 0x640000, 128, 88},
        {38, 0, 2, 24, 186, 0x48000, 0xA0000, 128, 88},
    };
    for (const Case& c : cases) {
        // The numbers are turned into text by hand because the routine and zone are byte types,
        // which a stream would print as characters.
        SCOPED_TRACE(std::to_string(c.routine) + " " + std::to_string(c.state) + " " + std::to_string(c.zone));
        area_case_reset(c.routine == 35 ? 172 : 173);
        g_area_entry_zone = c.zone;
        routine(static_cast<int8_t>(c.routine), c.state);
        run(c.routine);
        // One below the cue must still wait; the reload is requested only in the run that sees the
        // cue itself.
        g_script_scratch[3] = static_cast<uint8_t>(c.cue - 1);
        run(c.routine);
        EXPECT_EQ(g_mode_request, REQUEST_NONE);
        g_script_scratch[3] = c.cue;
        run(c.routine);
        EXPECT_EQ(g_next_area, c.area);
        EXPECT_EQ(g_next_area_x, c.x);
        EXPECT_EQ(g_next_area_z, c.z);
        EXPECT_EQ(g_area_entry_index, c.entry);
        // The flag outlives the routine, which has already ended here. Flag 78 is cleared later by
        // callout 0 of area 172, and flag 88 is what makes the entry hook of area 173 resume
        // routine 38.
        EXPECT_TRUE(sys_test_flag(g_global_flags, c.flag));
        EXPECT_EQ(g_event_routine, 0);
    }
    // Back in area 173: the entry hook resumes at 10; the scene's cue 32, 30 frames, then 36.
    area_case_reset(173);
    sys_set_flag(g_global_flags, 88);
    g_area_code[173]->entry_hook();
    run(38);
    EXPECT_EQ(g_event_routine_state, 10);
    g_script_scratch[3] = 32;
    int frames = 0;
    // The test writes only 32; the 36 that ends the loop comes from the routine, 31 runs later.
    // The limit of 100 keeps a missing answer from looping forever.
    while (g_script_scratch[3] != 36 && frames < 100) {
        run(38);
        frames++;
    }
    EXPECT_EQ(frames, 31);
    EXPECT_EQ(g_area_effect_state, 1);
    run(38);
    EXPECT_EQ(g_event_routine, 38);
    // After its own 36 the routine waits for the scene to clear scratch 3, and only then ends and
    // drops flag 88, so a later entry does not resume it again.
    g_script_scratch[3] = 0;
    run(38);
    EXPECT_EQ(g_event_routine, 0);
    EXPECT_FALSE(sys_test_flag(g_global_flags, 88));
}

// Kind 165: the wipe moves 10 pixels a frame with the caption beside it, moves the scene on
// exactly once as it passes 400, and then shows the caption alone until its owner frees it.
TEST(Areas169To173, TheWipeAdvancesTheSceneOnceAndKeepsTheCaption) {
    fx_kit_reset();
    // Any start value would do; 23 makes a single advance visible as 24, and a second one would
    // show as 25.
    g_scene_substep = 23;
    EffectObject* e = fx_kit_spawn(165);
    ASSERT_NE(e, nullptr);
    e->mode = 0;
    const std::string caption =
        "L1 textured_quad rgb=128,128,128 clut=0x7AC0 tpage=0x00BC (220,200,0.01 uv=0,0) "
        "(284,200,0.01 uv=64,0) (220,232,0.01 uv=0,32) (284,232,0.01 uv=64,32)";
    // The first frame draws nothing, so it counts as frame 1 and the first step of the wipe falls
    // in frame 2.
    std::vector<std::string> trace = fx_kit_frame_trace();
    EXPECT_TRUE(trace.empty());
    int frame = 1, advanced_at = 0;
    while (frame < 120) {
        trace = fx_kit_frame_trace();
        frame++;
        if (frame == 2) {
            ASSERT_EQ(trace.size(), 3u);
            EXPECT_EQ(trace[0], caption);
            EXPECT_EQ(trace[1].rfind("L1 draw_mode", 0), 0u) << trace[1];
            EXPECT_NE(trace[2].find("gouraud_quad semi"), std::string::npos) << trace[2];
            // After the first step of 10 pixels the wipe's right edge is at 10 and its left edge
            // 64 behind it, at -54.
            EXPECT_NE(trace[2].find("(-54,200"), std::string::npos) << trace[2];
            EXPECT_NE(trace[2].find("(10,248"), std::string::npos) << trace[2];
        }
        // Keeps the first frame in which the advance is seen. Frame 41 has made 40 steps and
        // stands at exactly 400, which is not yet past it; frame 42 reaches 410.
        if (g_scene_substep == 24 && !advanced_at) advanced_at = frame;
    }
    EXPECT_EQ(advanced_at, 42);  // 41 steps of 10 pass 400
    EXPECT_EQ(g_scene_substep, 24);
    // The loop ran on to frame 120, well past the advance, so this shows that the wipe is gone,
    // the caption remains and the effect has not freed itself.
    EXPECT_EQ(trace, std::vector<std::string>{caption});
    EXPECT_TRUE(e->flags & OBJ_ACTIVE);
}

}  // namespace
