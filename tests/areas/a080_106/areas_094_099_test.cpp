// Areas 94 to 99: the choices, callouts, hooks, triggers and routines as a table of cases, then
// the view height of 95 and 96, the hop, and area 99's shake and jump.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "areas/a080_106/area_094_099.h"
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
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "menus/menus.h"
#include "support/kits/area_cases.h"
#include "support/kits/field_kit.h"

namespace {

using C = AreaCase;

// Takes every effect slot. Area 95's barrier callout must then repeat, while callout 0 of areas 94
// and 98 simply does nothing.
void pool_full() {
    for (EffectObject& e : g_effect_objects) e.flags = OBJ_ACTIVE;
}
// Any non-zero id fills a place. With none left, key 7 cannot be added and callout 11 must leave
// flag 30 clear too, so that the key is not marked as given.
void key_list_full() {
    for (uint8_t& k : g_inventory.key_items) k = 200;
}
// The case map with one conditional change: cell (2, 2) to 0x10.
void map_with_a_cell_change() {
    FieldMapBuilder m(100, 80);
    // The second word holds the cell, 2 and 2, in its low bytes, and the third ends in 0x10, the
    // 16 that the case reads back as "cell 2,2=16".
    m.cell_changes = {2u << 16 | 0xFF00, 3u << 24 | 2u << 8 | 2, 0x00C00010};
    const std::vector<uint8_t> b = m.bytes();
    // Clears the whole range up to the staging area, so nothing of a larger map loaded before
    // remains behind the new bytes. The map built here has to fit in that range.
    std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
    std::memcpy(g_field_map, b.data(), b.size());
    // Comes last because it opens the map from the bytes just copied.
    fld_open_field_map();
}
// Takes 16.16 positions, not cells, so a caller writes 0x50000 for cell 5.
void leader_at(int32_t x, int32_t z, uint8_t facing) {
    g_party_actors[0].head.x = x;
    g_party_actors[0].head.z = z;
    g_party_actors[0].head.facing = facing;
}
// Carries the trigger's answer from a case's act to its check, as neither lambda captures
// anything.
int8_t trigger_answer;
// The cases probe the edges of the trigger: z 0x3a0000 still fires and 0x3a0001 does not, x fires
// on tile 49 but not on 51, and the leader must face 2 and not 3. Holding key 5 turns it off
// altogether.
void step_97(int32_t x, int32_t z) { trigger_answer = g_area_code[97]->step_trigger(x, z); }

TEST(Areas94To99, TheChoicesCalloutsHooksAndRoutines) {
    // The lists name changes and not states: in area 94 the case for scene 7.25 has flag 22 set
    // beforehand, so no flag line appears. "flag g.66" is a global flag, while "flag 0.21" is one
    // of the module flags. Area 94's choice 3 walks through three scenes, 7.0 with neither flag,
    // 7.25 with flag 22 and 7.50 with 26 as well.
    area_case_check({
        {"answer 3", 94, C::CHOICE, 0, 3, nullptr, {"message 38"}},
        {"answer 1 sets flag 21", 94, C::CHOICE, 2, 1, nullptr, {"message 86", "flag 0.21 set"}},
        {"first time: scene 7.0", 94, C::CHOICE, 3, 1, nullptr, {"message 88", "flag 0.22 set", "lock", "scene 7.0"}},
        {"then 7.25", 94, C::CHOICE, 3, 1, [] { sys_set_flag(g_module_flags, 22); }, {"message 88", "lock", "scene 7.25"}},
        {"then 7.50", 94, C::CHOICE, 3, 1, [] { sys_set_flag(g_module_flags, 22); sys_set_flag(g_module_flags, 26); },
         {"message 88", "lock", "scene 7.50"}},
        {"answer 2 closes into 9.2", 94, C::CHOICE, 4, 2, [] { sys_set_flag(g_module_flags, 32); },
         {"close", "lock", "scene 9.2"}},
        {"answer 2 without flag 32", 94, C::CHOICE, 4, 2, nullptr, {"close", "lock", "scene 9.0"}},
        {"the cells", 94, C::CALLOUT, 4, 0, [] { fld_set_attr_grid(82, 51, 7); }, {"cell 82,51=0"}},
        {"the facing", 94, C::CALLOUT, 7, 0, [] { g_party_actors[0].head.facing = 6; }, {"scratch 1=6"}},
        {"key 7", 94, C::CALLOUT, 11, 0, nullptr, {"flag 0.30 set", "key 7 +1"}},
        {"a full key list leaves the flag", 94, C::CALLOUT, 11, 0, key_list_full, {}},
        {"a balloon", 94, C::CALLOUT, 12, 0, nullptr, {"effect kind 6"}},
        {"no slot, no balloon", 94, C::CALLOUT, 0, 0, pool_full, {}},
        {"from area 121", 94, C::ENTRY, 0, 0,
         [] {
             map_with_a_cell_change();
             g_prev_area = 121;
             // Set in the next case too, where nothing may change, so the area the party came from
             // decides and not this flag.
             sys_set_flag(g_global_flags, 67);
         },
         {"flag g.66 set", "flag g.67 clear", "cell 2,2=16"}},
        {"from another area", 94, C::ENTRY, 0, 0,
         [] {
             map_with_a_cell_change();
             g_prev_area = 93;
             sys_set_flag(g_global_flags, 67);
         },
         {}},
        {"an effect of any kind on (65, 58)", 95, C::CALLOUT, 0, 0,
         [] {
             g_effect_objects[7].flags = OBJ_ACTIVE;
             g_effect_objects[7].slot = 3;
             // Half a cell past 65 and still a match, so whole cells are compared. The expected
             // list has no lock, unlike the busy leader's case, so the effect is looked for before
             // the player is locked.
             g_effect_objects[7].x = 65 << 16 | 0x8000;
             g_effect_objects[7].z = 58 << 16;
         },
         {"pc -2"}},
        {"the leader busy", 95, C::CALLOUT, 0, 0, [] { g_party_actors[0].walk.action = 1; }, {"lock", "pc -2"}},
        {"the barrier", 96, C::CALLOUT, 1, 0, nullptr, {"flag g.32 set", "effect kind 55", "sound 514"}, 514, nullptr,
         [] {
             EXPECT_EQ(g_effect_objects[0].model_id, 88);
             // 0x410000 is cell 65, the same column in which callout 0 of area 95 looks for an
             // effect.
             EXPECT_EQ(g_effect_objects[0].x, 0x410000);
             EXPECT_EQ(g_effect_objects[0].behaviour_flags, 18);
         }},
        {"area 95 from module 7", 95, C::CALLOUT, 1, 0, [] { g_event_module = 7; }, {"flag g.34 set", "effect kind 55"}},
        {"area 95 before", 95, C::CALLOUT, 1, 0, nullptr, {"flag g.33 set", "effect kind 55"}},
        {"no slot: again", 95, C::CALLOUT, 1, 0, pool_full, {"pc -2"}},
        {"off row 58", 95, C::CALLOUT, 4, 0, [] { g_field_actors[0].head.z = 57 << 16; }, {"pc 2"}},
        {"the cell on", 96, C::CALLOUT, 5, 0, nullptr, {"cell 65,57=16"}},
        {"the cell off", 96, C::CALLOUT, 5, 0, [] { fld_set_attr_grid(65, 57, 16); }, {"cell 65,57=0"}},
        {"routine 13 locks", 96, C::CALL, 0, 0, [] { g_event_routine = 13; }, {"routine 13 state 1 param 0", "lock"}, 0,
         [] { g_event_routines[13](); }},
        {"routine 13 waits", 96, C::CALL, 0, 0,
         [] {
             g_event_routine = 13;
             g_event_routine_state = 1;
             // Area 97's trigger leaves 1 in this byte when it starts the routine, and the routine
             // holds still for as long as it stays 1.
             g_script_scratch[3] = 1;
         },
         {}, 0, [] { g_event_routines[13](); }},
        {"routine 13 ends", 96, C::CALL, 0, 0,
         [] {
             g_event_routine = 13;
             g_event_routine_state = 1;
             // A value other than 0 shows that ending the routine clears its number and state but
             // leaves the parameter alone.
             g_event_routine_param = 4;
             // 2 is the signal to finish; the routine then puts the byte back to 0 and unlocks the
             // player.
             g_script_scratch[3] = 2;
             // Locked beforehand, or the unlock would be no change to report.
             fld_lock_player();
         },
         {"scratch 3=0", "routine 0 state 0 param 4", "unlock"}, 0, [] { g_event_routines[13](); }},
        {"the trigger", 97, C::CALL, 0, 0, [] { leader_at(0, 0, 2); }, {"scratch 3=1", "routine 13 state 0 param 0"}, 0,
         [] { step_97(49 << 16, 0x3a0000); }, [] { EXPECT_EQ(trigger_answer, 1); }},
        {"never with key 5", 97, C::CALL, 0, 0, [] { sys_add_key_item(5); }, {}, 0, [] { step_97(49 << 16, 0x3a0000); },
         [] { EXPECT_EQ(trigger_answer, 0); }},
        {"past z", 97, C::CALL, 0, 0, nullptr, {}, 0, [] { step_97(49 << 16, 0x3a0001); }},
        {"tile 51", 97, C::CALL, 0, 0, nullptr, {}, 0, [] { step_97(51 << 16, 0); }},
        {"facing 3", 97, C::CALL, 0, 0, [] { leader_at(0, 0, 3); }, {}, 0, [] { step_97(48 << 16, 0); }},
        {"handler 0 with key 5", 97, C::CALL, 0, 0, [] { sys_add_key_item(5); }, {"flag g.35 set"}, 0,
         [] { g_object_handlers[0](&g_field_actors[0], g_global_flags); }},
        {"handler 0 without", 97, C::CALL, 0, 0, nullptr, {}, 0,
         [] { g_object_handlers[0](&g_field_actors[0], g_global_flags); }},
        {"seen, answer 1", 98, C::CHOICE, 0, 1, nullptr, {"close", "scratch 1=1", "flag 0.26 set"}, 0, nullptr,
         [] { EXPECT_TRUE(sys_test_flag(g_teachers_seen, 9)); }},
        {"teacher", 98, C::CHOICE, 4, 1, nullptr, {"message 47", "apprentice state 6"}},
        {"routine 45", 98, C::CHOICE, 5, 0, nullptr, {"close", "routine 45 state 0 param 0", "lock"}},
        {"the model", 98, C::CALLOUT, 0, 0, nullptr, {"effect kind 55", "sound 518"}, 518, nullptr,
         [] { EXPECT_EQ(g_effect_objects[0].model_id, 285); }},
        {"no slot, nothing", 98, C::CALLOUT, 0, 0, pool_full, {}, 518},
        {"the cells", 98, C::ENTRY, 0, 0, nullptr, {"cell 4,5=80", "cell 5,5=80", "cell 6,5=80", "cell 7,5=80"}},
        {"routine 45 waits on its message", 98, C::CALL, 0, 0,
         [] {
             g_event_routine = 45;
             // A message still open must hold the routine in place, so the case expects no change
             // at all.
             g_mode_request = REQUEST_MESSAGE;
         },
         {}, 0, [] { g_event_routines[45](); }},
        {"routine 45 travels", 98, C::CALL, 0, 0,
         [] {
             g_event_routine = 45;
             // The travel goes to 3670016, 2883584, which are cells 56 and 44, so a return point
             // of 5 can only have come from where the leader stood before it.
             leader_at(0x50000, 0x60000, 0);
             fld_lock_player();
         },
         {"routine 0 state 0 param 0", "area 98 3670016 2883584 1", "unlock"}, 0, [] { g_event_routines[45](); },
         [] {
             EXPECT_EQ(g_return_point.x, 0x50000);
             EXPECT_EQ(g_return_point.area, 98);
         }},
        {"teacher 9", 98, C::CALL, 0, 0, nullptr, {"scratch 3=4", "routine 4 state 0 param 9", "lock"}, 0,
         [] {
             g_object_handlers[44](&g_field_actors[4], g_global_flags);
             // Checked right after the handler, on the very actor passed to it, since the change
             // list has no line for an actor's mode.
             EXPECT_EQ(g_field_actors[4].head.mode, 4);
         }},
        {"module flag 31", 99, C::CALLOUT, 5, 0, nullptr, {"flag 0.31 set"}},
        {"zone 1 opens the cell", 99, C::ENTRY, 0, 0,
         [] {
             g_area_entry_zone = 1;
             // Written to block 3 by its number and not through g_module_flags. Flag 28 alone
             // gives the cell 81; with flag 29 set as well, the next case expects 80.
             sys_set_flag(g_module_flag_blocks[3], 28);
         },
         {"cell 35,79=81"}},
        {"zone 1 after flag 29", 99, C::ENTRY, 0, 0,
         [] {
             g_area_entry_zone = 1;
             sys_set_flag(g_module_flag_blocks[3], 28);
             sys_set_flag(g_module_flag_blocks[3], 29);
         },
         {"cell 35,79=80"}},
        {"another zone", 99, C::ENTRY, 0, 0, [] { g_area_entry_zone = 0; }, {}},
    });
}

// Callout 7 alternates the view height between the ground and 32 below it; a redraw already
// pending is never raised past the full redraw.
TEST(Areas94To99, TheViewHeightAlternatesAndTheRedrawIsAtLeast2) {
    area_case_reset(95);
    const int32_t ground = fld_ground_height(g_party_actors[0].head.x, g_party_actors[0].head.z);
    // Neither of the two heights, so the first call has to settle on the ground before the
    // alternation starts.
    g_view_height = ground + 5;
    // A pending 0 is raised to 2, while 2 and 3 stay as they are: the callout takes the larger of
    // 2 and the value already there.
    const uint8_t pending[] = {0, 2, 3};
    const uint8_t after[] = {2, 2, 3};
    for (int i = 0; i < 3; i++) {
        g_map_redraw = pending[i];
        g_area_code[95]->routines[7]();
        // The three calls give ground, ground - 32 and ground again.
        EXPECT_EQ(g_view_height, i % 2 == 0 ? ground : ground - 32) << i;
        EXPECT_EQ(g_map_redraw, after[i]) << i;
    }
}

// Area 99's shake ends where it began after 72 frames; the jump runs 14 frames and turns to
// animation 81 at its apex.
TEST(Areas94To99, TheShakeAndTheJump) {
    area_case_reset(99);
    ObjectHead& o = g_field_actors[0].head;
    o.z = 0x300000;
    // Runs the callout frame after frame until the script goes on and returns the number of
    // frames, the last one included.
    const int shake = area_callout_frames(g_area_code[99]->routines[3], g_field_actors[0].script);
    EXPECT_EQ(shake, 74);  // the start, 72 steps and the frame that goes on
    EXPECT_EQ(o.z, 0x300000);
    // Both callouts keep their step in this field, so the shake must leave it at 0 or the jump
    // would start in the middle.
    EXPECT_EQ(o.sub_sub_state, 0);

    o.x = 0x100000;
    o.height = 0;
    const int jump = area_callout_frames(g_area_code[99]->routines[4], g_field_actors[0].script);
    // The 14 frames of movement and one more on which the script goes on.
    EXPECT_EQ(jump, 15);
    // 0x20000 / 16 is 0x2000 a frame, so 14 frames carry the actor 0x1C000, a cell and three
    // quarters, to 0x11C000.
    EXPECT_EQ(o.x, 0x100000 + 14 * (0x20000 / 16));
    EXPECT_EQ(o.parameter, 3);
    EXPECT_EQ(o.sub_sub_state, 0);
}

}  // namespace
