// Story module 12: the chapter after module 11, which leaves the party in area 121 with byte 2 =
// 2. Its scenes play in areas 101, 121 and 131 to 136 and 188: twice the party change screen
// with the composition recorded in the module's flags, a tick test against the kind-119 counter
// (scene 5), a tour of area 188 (scene 6) and, in area 134, a pad-timing run of effect kinds 130
// to 132 before battle 38 and the chapter's end (scene 9), which asks for module 13.
#include <initializer_list>
#include <iterator>
#include <utility>

#include "battle/battle.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "effects/scene_effects.h"
#include "events/modules/chapter_steps.h"
#include "events/modules/modules.h"
#include "events/scene_toolkit.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/placement.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"
#include "menus/subscreen_state.h"
#include "platform/input.h"

using namespace chapter;

namespace module12 {
namespace {

// Masks for g_player_flags. Several scenes switch such bits on with OR and drop them later with
// XOR, and XOR clears a bit only while it is on: 0x28 ^ 0x28 = 0, but 0 ^ 0x28 = 0x28. If a step
// with the XOR is moved or made to run twice, check that its OR still comes first.
constexpr uint16_t k_bits_1_2_4 = 0x16, k_bits_1_2_3 = 0x0e, k_bits_3_5 = 0x28;
constexpr uint16_t k_bit_3 = bit(3), k_bit_5 = bit(5);
constexpr uint8_t k_kind_counter = 119;
constexpr uint8_t k_ticks_low = 98, k_ticks_high = 102;
constexpr uint8_t k_s2_pad_full = 0x80;   // kinds 130 to 132: the right button held long enough
constexpr uint8_t k_s1_run_over = 255;    // kinds 130 to 132: the run has ended

// ---------------------------------------------------------------------------------------------
// What the scenes share

void go(uint16_t area, int32_t x, int32_t z, uint8_t entry, uint8_t next) {
    evt_scene_go_to_area(area, x, z, entry, next);
}
// Same trip, but the area's music number is written here after the request; the five-argument form
// leaves g_area_music to evt_scene_go_to_area.
void go(uint16_t area, int32_t x, int32_t z, uint8_t entry, uint8_t next, uint8_t music) {
    evt_scene_go_to_area(area, x, z, entry, next);
    g_area_music = music;
}
// The wait stands between load and play so that the track starts from loaded data. area_188 calls
// this during its set-up, so the scenes get their turn only after the load.
void load_music_and_wait(uint8_t m) {
    sys_load_music(m);
    evt_wait_for_load();
    sys_play_music(m, 8);
}
// "Effect k (slot)": the slot also goes into g_scene_effect_slot; skipped without one.
uint8_t effect_slot(uint8_t kind) {
    const uint8_t slot = evt_spawn_effect(kind);
    if (slot != 255) g_scene_effect_slot = slot;
    return slot;
}
uint8_t pan_slot(int16_t tilt, int16_t yaw, uint8_t frames) {
    const uint8_t slot = evt_start_camera_pan(tilt, g_view_middle_angle, yaw, frames);
    if (slot != 255) g_scene_effect_slot = slot;
    return slot;
}
// A pan that must have a slot: the sub-step stays until one is free.
void pan_or_stay(int16_t tilt, int16_t yaw, uint8_t frames, uint8_t next) {
    // Returning without touching g_scene_substep makes the scene runner call the same sub-step
    // again. Work placed before the pan would then repeat on each retry, which is why s6_3 and
    // s9_12 guard theirs with evt_scene_first_try.
    if (pan_slot(tilt, yaw, frames) == 255) return;
    evt_scene_slot_taken();
    g_scene_substep = next;
}
// The same with the slot also kept in byte 3.
void pan_s3_or_stay(int16_t tilt, int16_t yaw, uint8_t frames, uint8_t next) {
    const uint8_t slot = pan_slot(tilt, yaw, frames);
    if (slot == 255) return;
    // s6_4 and s9_13 ask evt_effect_ended about this slot, so byte 3 must not be written between
    // the pan and that test.
    s3 = slot;
    evt_scene_slot_taken();
    g_scene_substep = next;
}
bool closed() { return !evt_message_open(); }
bool request_back() { return g_mode_request == REQUEST_NONE; }
void unlock_end() { evt_finish_scene(); }
// Unlike unlock_end, this also wipes the scratch bytes, byte 2 included, so the next arrival finds
// no set-up row chosen by an old value.
void unlock_clear_end() {
    fld_unlock_player();
    evt_clear_script_scratch();
    evt_end_scene();
}
void draw(uint8_t v) { g_field_draw_flags = v; }

// The composition of the party (g_party_file & 127) in blocks A and B of the module's flags.
const CompositionFlag k_block_a[] = {{7, 26},  {8, 27},  {9, 28},  {10, 29}, {13, 30},
                                     {14, 31}, {15, 32}, {16, 33}, {17, 34}, {18, 35}};
// Each flag of block B lies 24 above its partner in block A: composition 13 is flag 30 in A and 54
// in B. Scene 4 records into A and scenes 7 and 8 into B, so the later changes leave the earlier
// record alone. Compositions 11 and 12 have no row.
const CompositionFlag k_block_b[] = {{7, 50},  {8, 51},  {9, 52},  {10, 53}, {13, 54},
                                     {14, 55}, {15, 56}, {16, 57}, {17, 58}, {18, 59}};

// ---------------------------------------------------------------------------------------------
// Area logic

const CompositionPresets k_area_133_presets[] = {
    {8, 2, {{PresetTable::B, 1}, {PresetTable::A, 3}}},
    {13, 2, {{PresetTable::B, 0}, {PresetTable::A, 3}}},
    {16, 2, {{PresetTable::B, 2}, {PresetTable::A, 3}}},
    {17, 2, {{PresetTable::B, 4}, {PresetTable::A, 9}}},
};

void view_height(int32_t h) {
    fld_set_view_height(h);
    g_map_redraw = 2;
}

void area_133() {
    // Flag 36 is set by s5_8 and flag 38 by s5_40, so entering through zone 2 between those two
    // steps starts sub-step 25, which sends the party back to area 136. The trip made by s5_40
    // itself has already set flag 38 and passes.
    if (evt_flag(36) && !evt_flag(38) && g_area_entry_zone == 2) {
        fld_lock_player();
        evt_start_scene(5, 25);
    }
    if (s2 == 3) {
        g_player_flags |= k_bits_1_2_3;
        // Byte 2 = 3 comes from s5_40, which travels here just for compositions 8, 13, 16 and 17,
        // the same four that have rows in this table. A new row in k_trips_40 needs one here too.
        evt_run_composition_presets(k_area_133_presets);
    } else if (s2 == 10) {
        // Byte 2 stays 10 while the tick test is open, so the counter is spawned again after a
        // change of area. Areas 135 and 136 have the same row.
        evt_spawn_effect(k_kind_counter, 1);
    }
}

// Byte 2 picks the set-up and is written by the step that asks for the trip: the legs of k_tour
// use 0 and 2 to 5, s6_21 uses 6, s7_11 uses 8 and s7_20 uses 9. The value 7 is left behind by
// s6_22, s7_1 and s7_6 for later arrivals, and 0 does nothing.
void area_188() {
    switch (s2) {
    case 1:
        // s6_2 sets flag 40 when the party leaves, so effect 118 belongs to the first visit.
        if (!evt_flag(40)) effect_slot(118);
        break;
    case 2:
        effect_slot(121);
        load_music_and_wait(143);
        break;
    case 3:
        // The tour toggles this bit afterwards and counts on it being on: see the legs in k_tour.
        g_player_flags |= k_bit_3;
        view_height(656);
        break;
    case 4: view_height(256); break;
    case 5:
        fld_call_module_party_preset_b(2);
        fld_call_module_party_preset_b(3);
        fld_call_module_party_preset(8);
        break;
    case 6:
        // s6_20 switched drawing off before this trip, so the set-up has to switch it on again.
        draw(FIELD_DRAW_ALL);
        effect_slot(123);
        break;
    case 7: effect_slot(123); break;
    case 8: effect_slot(124); break;
    case 9: load_music_and_wait(139); break;
    default: break;
    }
}

// Every row ends the routine: within an area the rows are exclusive by byte 2, and an area's
// byte 2 without a row ends it too.
void area_rows() {
    switch (g_area_number) {
    case 101:
        if (s2 == 1) draw(FIELD_DRAW_ALL);
        else if (s2 == 2) draw(0);
        break;
    case 121:
        // s6_2 arrives with 1: the field stays undrawn until s6_4 has seen the short camera pan
        // end, so the view is not shown moving into place.
        if (s2 == 1) {
            draw(0);
        } else if (s2 == 2) {
            draw(FIELD_DRAW_ALL);
            // Byte 2 = 2 is how the previous chapter hands the party over. Clearing the bytes
            // afterwards keeps this row from matching again on a later arrival.
            fld_unlock_player();
            evt_clear_script_scratch();
        }
        break;
    case 130:
        if (s2 == 1) draw(FIELD_DRAW_ALL);
        break;
    case 131:
        if (s2 == 1) {
            view_height(1176);
        } else if (s2 == 2) {
            g_player_flags |= k_bits_1_2_4;
            draw(FIELD_DRAW_ALL);
        } else if (s2 == 3) {
            draw(FIELD_DRAW_ALL);
        }
        break;
    case 132:
        if (s2 == 1) {
            g_player_flags |= k_bits_1_2_4;
            draw(0);
        } else if (s2 == 2) {
            draw(FIELD_DRAW_ALL);
        }
        break;
    case 133: area_133(); break;
    case 134:
        // Flag 47 is set before the scene starts, so this happens once. The limit 0x300000 is 48
        // in the upper 16 bits: a leader at 47.5 (0x2f8000) starts the scene, one at exactly 48
        // does not.
        if (!evt_flag(47) && evt_leader().x < 0x300000) {
            evt_set_flag(47);
            fld_lock_player();
            evt_clear_script_scratch();
            evt_start_scene(9, 0);
        }
        break;
    case 135:
        if (s2 == 10) evt_spawn_effect(k_kind_counter, 1);
        break;
    case 136:
        if (s2 == 1) fld_call_module_party_preset_b(3);
        else if (s2 == 2) view_height(512);
        else if (s2 == 10) evt_spawn_effect(k_kind_counter, 1);
        break;
    case 188: area_188(); break;
    case 16:
    case 45:
    case 65:
    case 87:
    case 115:
        // Arriving in one of these five areas drops whatever scene was set and its scratch bytes,
        // so no sub-step keeps waiting there for a cue.
        evt_clear_script_scratch();
        evt_end_scene();
        break;
    default: break;
    }
}

void area_logic() {
    area_rows();
    // Set after the rows whatever they did, so the set-up is not run again on the next pass and
    // the state table moves on to run_scenes. A scene that a row has just started gets its first
    // sub-step from there.
    g_event_module_state = MODULE_STATE_SCENES;
}

// ---------------------------------------------------------------------------------------------
// Scene 1 (sub-step 0 waits for area code)

void s1_10() {
    if (!closed()) return;
    // Byte 0 = 50 is posted once the message has closed; s1_11 then waits for byte 1 = 10 as the
    // answer. The talk entry for this sub-step clears no bytes, so s1_11 resets byte 1 itself.
    s0 = 50;
    g_scene_substep = 11;
}
void s1_11() {
    if (s1 != 10) return;
    s1 = 0;
    unlock_end();
}
const SceneSubstep k_scene1[] = {{10, s1_10}, {11, s1_11}};
void scene_1() { evt_scene_run_listed(k_scene1); }

// Scene 2

void s2_51() {
    if (closed()) unlock_end();
}
const SceneSubstep k_scene2[] = {
    {50, [] { evt_scene_message(6, 51); }},
    {60, [] { evt_scene_message(7, 51); }},
    {51, s2_51},
};
void scene_2() { evt_scene_run_listed(k_scene2); }

// ---------------------------------------------------------------------------------------------
// Scene 4: to area 133, the remembered trip to area 101 and the party change screen

void s4_0() {
    s0 = 0;
    s2 = 0;
    go(133, 0x50000, 0x5d0000, 0x80, 1);
}
void s4_2() {
    // Both tests are needed: byte 0 = 5 is the cue and g_fade_busy covers a fade that is still
    // running. Flag 0 set here is what later lets the arrival hook of area 121 answer.
    if (s0 != 5 || g_fade_busy) return;
    g_player_flags |= k_bits_1_2_4;
    evt_set_flag(22);
    evt_set_flag(0);
    unlock_clear_end();
}
void s4_11() {
    if (closed()) unlock_end();
}
void s4_20() {
    if (!closed()) return;
    s0 = 1;
    cast_then(1, 21);
}
void s4_21() {
    // The pattern used throughout the module: a script runs beside the scene, and the sub-step
    // returns until byte 0 holds the awaited cue. Byte 0 is cleared before a trip so that the old
    // cue cannot satisfy a later wait, here 6 before s4_24 waits for 2.
    if (s0 != 6) return;
    s2 = 2;
    s0 = 0;
    evt_set_flag(23);
    // Byte 2 = 2 makes area 101's set-up switch drawing off, so the field appears first in s4_23,
    // after the palette has been greyed. The trip carries no music; s4_24 starts track 143 on the
    // way back.
    go(101, 0x440000, 0x88000, 0x82, 22, k_music_none);
}
void s4_22() {
    if (!g_fade_busy) evt_scene_message(17, 23);
}
// The grey stays: this chapter never restores the colours.
void s4_23() {
    if (!closed()) return;
    evt_grey_palette(GreyMode::SET);
    draw(FIELD_DRAW_ALL);
    s2 = 0;
    s0 = 1;
    g_scene_substep = 24;
}
void s4_24() {
    if (s0 != 2) return;
    s2 = 0;
    s0 = 0;
    evt_set_flag(24);
    go(133, 0x1e0000, 0x5d0000, 0x82, 25);
    sys_play_music(143, 8);
}
void s4_25() {
    if (s0 == 4) evt_scene_fade(4, 26);
}
void s4_26() {
    if (g_fade_busy) return;
    // Clears the bits that s4_2 switched on with OR. It waits for the end of the fade, and drawing
    // goes off in the same step, so the message stands over an undrawn field.
    g_player_flags ^= k_bits_1_2_4;
    s0 = 0;
    draw(0);
    evt_scene_message(17, 27);
}
void s4_27() {
    if (!closed()) return;
    // The request is raised here and tested in s4_28: g_mode_request returns to REQUEST_NONE when
    // the screen has been dealt with, and until then the sub-step just returns.
    g_mode_request = REQUEST_PARTY_CHANGE;
    g_scene_substep = 28;
}
void s4_28() {
    if (!request_back()) return;
    // Flag 25 ends the turning back in area 133, where the step hook shows message 11 to a party
    // that has not yet been through this screen.
    evt_set_flag(25);
    fld_restore_party_records();
    evt_record_composition(k_block_a, CompositionRecord::PLAIN);
    go(133, 0x3d0000, 0x2b8000, 0x83, 29);
}
void s4_29() {
    draw(FIELD_DRAW_ALL);
    unlock_clear_end();
}
void s4_30() {
    // A request that has come back is not enough here: the screen must also report a finished
    // change, or the scene stays on this sub-step and records nothing.
    if (!request_back() || g_party_change_done != 1) return;
    evt_record_composition(k_block_a, CompositionRecord::EXCLUSIVE);
    go(133, 0x3d0000, 0x2b8000, 0x83, 39);
}
// The numbers are looked up, not counted, so gaps are fine and rows can be added in any order.
// Sub-step 39 reuses s4_29 because both trips end the same way: draw the field, unlock, clear,
// end.
const SceneSubstep k_scene4[] = {
    {0, s4_0},   {1, [] { fld_start_view_script(0); g_scene_substep = 2; }},
    {2, s4_2},   {10, [] { evt_scene_message(11, 11); }},
    {11, s4_11}, {20, s4_20}, {21, s4_21}, {22, s4_22}, {23, s4_23}, {24, s4_24}, {25, s4_25},
    {26, s4_26}, {27, s4_27}, {28, s4_28}, {29, s4_29}, {30, s4_30}, {39, s4_29},
};
void scene_4() { evt_scene_run_listed(k_scene4); }

// ---------------------------------------------------------------------------------------------
// Scene 5: the counter's tick test and the trips to area 136

void s5_1() {
    if (!closed()) return;
    evt_clear_script_scratch();
    unlock_end();
}
// An open message leaves the counter unstarted; sub-step 3 then waits for that message.
void s5_2() {
    if (closed()) {
        evt_spawn_effect(k_kind_counter, 2);
        evt_show_message(13);
    }
    // The message shown by sub-step 2 starts together with the counter, and s5_3 ends the scene
    // when it closes.
    g_scene_substep = 3;
}
void s5_3() {
    if (!closed()) return;
    evt_set_flag(20);
    // Byte 2 = 10 marks the test as open and makes the set-ups of areas 133, 135 and 136 spawn the
    // counter again. The talk that leads to s5_20 clears bytes 1 to 3 and so takes this mark away.
    s0 = 10;
    s2 = 10;
    s1 = 0;
    s3 = 0;
    unlock_end();
}
void s5_5() {
    // This bit stays on through the rest of scene 5 and is toggled off by s6_0.
    g_player_flags |= k_bit_5;
    cast_then(3, 6);
}
void s5_6() {
    if (s0 != 4) return;
    s2 = 2;
    go(136, 0x40000, 0x10000, 0x84, 7);
}
void s5_8() {
    if (s0 != 10) return;
    s0 = 0;
    s2 = 1;
    evt_set_flag(36);
    go(136, 0xc0000, 0x590000, 0x85, 9);
}
void s5_9() {
    if (s0 != 10) return;
    evt_set_flag(37);
    s1 = 0;
    s2 = 10;
    s3 = 0;
    unlock_end();
    // This arrival's set-up already ran with byte 2 = 1 and spawned no counter, so it is spawned
    // here by hand; later arrivals get theirs from the area row, with argument 1 instead of 0.
    evt_spawn_effect(k_kind_counter, 0);
}
// The count is read before byte 0 = 1 stops the counter.
void s5_20() {
    if (!closed()) return;
    // Only the low eight bits of the counter are compared. A reading of 100 lies between the
    // limits 98 and 102 and leads on to sub-step 40; a reading of 90 plays cast script 6 and goes
    // back to area 136 for another try.
    const uint8_t ticks = static_cast<uint8_t>(g_event_counter);
    s0 = 1;
    if (evt_within(ticks, k_ticks_low, k_ticks_high)) {
        fld_run_cast_script(9);
        evt_set_flag(22);
        g_scene_substep = 40;
    } else {
        cast_then(6, 21);
    }
}
void s5_21() {
    if (s0 != 35) return;
    s1 = 1;
    s0 = 0;
    go(136, 0xc0000, 0x590000, 0x87, 22);
}
void s5_22() {
    if (s0 != 10) return;
    s2 = 10;
    s1 = 0;
    s3 = 0;
    unlock_end();
    // This goes into the global flags and is separate from flag 41 of the module, which s6_21
    // sets. Clearing flag 20 undoes what s5_3 set when the test was opened, so a failed test
    // starts over.
    sys_set_flag(g_global_flags, 41);
    evt_clear_flag(20);
    evt_spawn_effect(k_kind_counter, 0);
}
// The cast script depends on the area the party is in. The scene then waits for byte 0 = 40 and
// joins the failed test at sub-step 22, with the same place and entry as s5_21.
void s5_25() {
    switch (g_area_number) {
    case 133: fld_run_cast_script(4); break;
    case 135: fld_run_cast_script(2); break;
    case 136: fld_run_cast_script(8); break;
    default: break;
    }
    g_scene_substep = 26;
}
void s5_26() {
    if (s0 != 40) return;
    s2 = 0;
    s1 = 1;
    s0 = 0;
    go(136, 0xc0000, 0x590000, 0x87, 22);
}
void s5_28() {
    if (closed()) unlock_end();
}
// Only these compositions leave area 136 here; with any other the area's scripts move on.
struct CompositionTrip {
    uint8_t composition;
    uint8_t byte1;
    uint8_t entry;
};
// Composition 13, for example, puts 1 in byte 1 and enters area 133 with 0x86, while 17 puts 0
// there and enters with 0x85.
const CompositionTrip k_trips_40[] = {{8, 0, 0x86}, {13, 1, 0x86}, {16, 2, 0x86}, {17, 0, 0x85}};
const CompositionTrip k_trips_41[] = {{8, 0, 0x87}, {17, 0, 0x88}};
void s5_40() {
    if (s0 != 20) return;
    s0 = 0;
    s2 = 3;
    evt_set_flag(38);
    // The sub-step moves on before the lookup, so a composition without a row also reaches s5_41
    // and waits there for byte 0 = 10. The trip uses the plain area request since no further
    // sub-step has to be passed along.
    g_scene_substep = 41;
    if (const CompositionTrip* t = evt_composition_row(k_trips_40)) {
        s1 = t->byte1;
        sys_request_area_change(133, 0x60000, 0x5c0000, t->entry);
    }
}
void s5_41() {
    if (s0 != 10) return;
    g_scene_substep = 42;
    s0 = 0;
    s2 = 0;
    evt_set_flag(39);
    if (const CompositionTrip* t = evt_composition_row(k_trips_41))
        sys_request_area_change(133, 0x318000, 0x268000, t->entry);
}
void s5_42() {
    s1 = 0;
    fld_start_view_script(1);
    g_scene_substep = 43;
}
// Each row gives the composition, how many presets follow and the presets in order: composition 7
// runs three of them, 1 and 0 from table B and then 6 from table A.
const CompositionPresets k_scene5_presets[] = {
    {7, 3, {{PresetTable::B, 1}, {PresetTable::B, 0}, {PresetTable::A, 6}}},
    {8, 2, {{PresetTable::B, 1}, {PresetTable::A, 7}}},
    {9, 2, {{PresetTable::B, 1}, {PresetTable::A, 6}}},
    {10, 3, {{PresetTable::B, 1}, {PresetTable::B, 4}, {PresetTable::A, 6}}},
    {13, 2, {{PresetTable::B, 0}, {PresetTable::A, 7}}},
    {14, 2, {{PresetTable::B, 0}, {PresetTable::A, 6}}},
    {15, 3, {{PresetTable::B, 0}, {PresetTable::B, 4}, {PresetTable::A, 6}}},
    {17, 2, {{PresetTable::B, 4}, {PresetTable::A, 7}}},
    {18, 2, {{PresetTable::B, 4}, {PresetTable::A, 6}}},
};
void s5_44() {
    if (g_fade_busy) return;
    // After a trip through area 133 these bits are on, set by its row for byte 2 = 3, and the
    // toggle clears them. Drawing goes off before the presets move the party.
    g_player_flags ^= k_bits_1_2_3;
    s0 = 0;
    draw(0);
    g_scene_substep = 45;
    evt_run_composition_presets(k_scene5_presets);
}
void s5_45() {
    // The next scene is named first and the bytes cleared after it, so s6_0 starts with none of
    // scene 5's cues left.
    evt_start_scene(6, 0);
    evt_clear_script_scratch();
}
const SceneSubstep k_scene5[] = {
    {0, [] { evt_scene_message(2, 1); }},
    {1, s5_1},   {2, s5_2},   {3, s5_3},   {5, s5_5},   {6, s5_6},
    {7, [] { fld_start_view_script(0); g_scene_substep = 8; }},
    {8, s5_8},   {9, s5_9},   {20, s5_20}, {21, s5_21}, {22, s5_22}, {25, s5_25}, {26, s5_26},
    {27, [] { evt_scene_message(19, 28); }},
    {28, s5_28}, {40, s5_40}, {41, s5_41}, {42, s5_42},
    {43, [] { if (s0 == 5) evt_scene_fade(4, 44); }},
    {44, s5_44}, {45, s5_45},
};
void scene_5() { evt_scene_run_listed(k_scene5); }

// ---------------------------------------------------------------------------------------------
// Scene 6: the tour of area 188. Each move on writes bytes 2 and 1 for the next area's set-up.

constexpr uint8_t k_no_cue = 255;
struct TourLeg {
    uint8_t substep;
    uint8_t cue;          // byte 0 waited for, or k_no_cue
    uint16_t toggle;      // player bits toggled
    uint16_t set;         // player bits set
    uint16_t sound;       // 0: none
    uint8_t byte2, byte1;
    int32_t x, z;
    uint8_t entry;
    uint8_t music;
};
// Each row describes leaving its sub-step. Row 5 waits for byte 0 = 5, then writes byte 2 = 2 and
// byte 1 = 1, goes to (0x68000, 0x598000) with music 143 and continues at sub-step 6. Bit 3 runs
// through the table: area_188 sets it after row 6, row 10 clears it, row 11 sets it, row 12 keeps
// it on and row 14 clears it.
const TourLeg k_tour[] = {
    {5, 5, 0, 0, 0, 2, 1, 0x68000, 0x598000, 0x81, 143},
    {6, 10, 0, 0, 0, 3, 2, 0x100000, 0x490000, 0x82, 144},
    {8, 2, 0, 0, 0, 4, 3, 0x3c0000, 0x2f0000, 0x83, 144},
    {10, 1, k_bit_3, 0, 0, 4, 4, 0x68000, 0x88000, 0x84, 144},
    {11, 1, k_bit_3, 0, 0, 0, 5, 0x78000, 0x1f0000, 0x85, 144},
    {12, 2, 0, k_bit_3, 524, 4, 6, 0x120000, 0x340000, 0x89, 144},
    {14, 3, k_bit_3, 0, 0, 0, 7, 0x1d8000, 0x98000, 0x8a, 144},
    {15, 1, 0, 0, 0, 0, 8, 0x40000, 0x3e0000, 0x8b, 144},
    {16, 1, 0, 0, 0, 0, 0, 0xa0000, 0x5a0000, 0x8c, 144},
    {17, 1, 0, 0, 0, 5, 9, 0x120000, 0x400000, 0x8d, 144},
};
void tour_leg() {
    for (const TourLeg& t : k_tour) {
        if (t.substep != g_scene_substep) continue;
        if (t.cue != k_no_cue && s0 != t.cue) return;
        if (t.sound) sys_play_sound_effect(t.sound);
        // Toggles come first, so a bit named in both masks would end up on.
        g_player_flags = static_cast<uint16_t>((g_player_flags ^ t.toggle) | t.set);
        s0 = 0;
        s2 = t.byte2;
        s1 = t.byte1;
        // The following sub-step is always the row's own number plus one. Where the arrival needs
        // a view script, that number (7, 9 or 13) holds a view_then step, which leads to the next
        // row.
        go(188, t.x, t.z, t.entry, static_cast<uint8_t>(t.substep + 1), t.music);
        return;
    }
}

void s6_0() {
    g_player_flags ^= k_bit_5;
    s2 = 1;
    s1 = 0;
    go(188, 0x68000, 0x598000, 0x80, 1, k_music_none);
}
void s6_1() {
    draw(FIELD_DRAW_ALL);
    fld_start_view_script(0);
    g_scene_substep = 2;
}
void s6_2() {
    if (s0 != 5) return;
    evt_set_flag(40);
    evt_set_flag(21);
    s0 = 0;
    s2 = 1;
    // Byte 2 is read by the set-up of area 121 here, not 188, and keeps the field undrawn while
    // sub-steps 3 and 4 place the camera.
    go(121, 0x238000, 0x310000, 6, 3, k_music_none);
}
// Only the pan waits for a slot.
void s6_3() {
    if (evt_scene_first_try()) g_area_effect_step = 1;
    pan_s3_or_stay(-880, 512, 4, 4);
}
void s6_4() {
    if (!evt_effect_ended(s3)) return;
    s3 = 0;
    draw(FIELD_DRAW_ALL);
    g_scene_substep = 5;
}
template <uint8_t View, uint8_t Next>
void view_then() {
    fld_start_view_script(View);
    g_scene_substep = Next;
}
void s6_18() {
    if (s0 != 3) return;
    // Byte 0 = 4 is posted only once effect 122 has a slot; until then the step is tried again
    // with the cue still at 3.
    if (effect_slot(122) == 255) return;
    s0 = 4;
    g_scene_substep = 19;
}
void s6_19() {
    if (s0 != 4) return;
    sys_fade_out_music(30);
    evt_scene_fade(13, 20);
}
void s6_20() {
    if (g_fade_busy) return;
    draw(0);
    g_scene_substep = 21;
}
void s6_21() {
    s0 = 0;
    s2 = 6;
    s1 = 0;
    evt_set_flag(41);
    go(188, 0x120000, 0x400000, 0x8e, 22, k_music_none);
}
void s6_22() {
    if (s0 != 4) return;
    // Stays on after the scene; s7_30 toggles it off together with bit 3.
    g_player_flags |= k_bit_5;
    s1 = 0;
    s2 = 7;
    s3 = 0;
    unlock_end();
}
// Here the position in the array is the sub-step number, so inserting or removing an entry shifts
// all later ones. The numbers in k_tour and in the calls that name a next sub-step must then
// change too; the assertion guards only the total.
const ModuleStateFn k_scene6[] = {
    s6_0,     s6_1,     s6_2,     s6_3,     s6_4,     tour_leg, tour_leg, view_then<1, 8>,
    tour_leg, view_then<2, 10>, tour_leg, tour_leg, tour_leg, view_then<3, 14>, tour_leg, tour_leg,
    tour_leg, tour_leg, s6_18, s6_19,  s6_20,    s6_21,    s6_22,
};
static_assert(std::size(k_scene6) == 23);
void scene_6() { evt_scene_run_substeps(k_scene6); }

// ---------------------------------------------------------------------------------------------
// Scene 7: area 188's set pieces and its party change screen

void s7_1() {
    if (s0 != 2) return;
    // Kept on from here until s7_20 toggles it off, just before that step fades the music out and
    // travels with track 139.
    g_player_flags |= k_keeps_music;
    evt_set_flag(42);
    s2 = 7;
    unlock_end();
}
void s7_6() {
    if (!closed()) return;
    fld_unlock_player();
    s2 = 7;
    evt_end_scene();
}
void s7_10() {
    fld_lock_player();
    g_player_flags |= k_bit_3;
    cast_then(16, 11);
}
void s7_11() {
    if (s0 != 1) return;
    s0 = 0;
    s2 = 8;
    go(188, 0xa0000, 0x570000, 0x91, 12);
}
void s7_12() {
    if (s0 != 4) return;
    // Byte 0 is used both ways: the scene takes the cue 4, answers with 5 and then waits in s7_13
    // for 20.
    s0 = 5;
    sys_play_sound_effect(526);
    sys_play_music(143, 8);
    g_scene_substep = 13;
}
void s7_13() {
    if (s0 != 20) return;
    s0 = 0;
    s2 = 0;
    evt_set_flag(43);
    go(188, 0x120000, 0x70000, 0x92, 14, 143);
}
void s7_15() {
    if (s0 != 1) return;
    s0 = 0;
    s2 = 0;
    go(188, 0xc0000, 0x590000, 0x93, 16, 143);
}
void s7_17() {
    if (g_fade_busy) return;
    draw(0);
    g_scene_substep = 18;
}
void s7_20() {
    if (!request_back()) return;
    g_player_flags ^= k_keeps_music;
    g_scene_substep = 29;
    sys_fade_out_music(10);
    evt_set_flag(44);
    fld_restore_party_records();
    evt_record_composition(k_block_b, CompositionRecord::PLAIN);
    // Byte 2 = 9 makes the set-up of area 188 load track 139 and wait for it before the scene goes
    // on to sub-step 29.
    s2 = 9;
    go(188, 0x370000, 0x3f8000, 0x94, 29, 139);
}
struct AttrCell {
    int16_t x, z;
    uint8_t code;
};
const AttrCell k_scene7_cells[] = {
    {56, 71, 0xC0}, {56, 72, 0xC0}, {55, 63, 0xC0}, {55, 64, 0xC0}, {28, 3, 0xC0},
    {29, 3, 0xC0},  {57, 71, 0xA1}, {57, 72, 0xA1}, {31, 21, 0xA1}, {31, 22, 0xA1},
};
void s7_30() {
    if (s0 != 1) return;
    for (const AttrCell& c : k_scene7_cells) fld_set_attr_grid(c.x, c.z, c.code);
    // Clears bit 3, set in s7_10, and bit 5, set in s6_22. The following call clears byte 2 as
    // well, so later arrivals in area 188 no longer spawn effect 123.
    g_player_flags ^= k_bits_3_5;
    unlock_clear_end();
}
const SceneSubstep k_scene7[] = {
    {0, [] { go(188, 0x158000, 0xb0000, 0x8f, 1, k_music_none); }},
    {1, s7_1},   {5, [] { evt_scene_message(11, 6); }},
    {6, s7_6},   {10, s7_10}, {11, s7_11}, {12, s7_12}, {13, s7_13}, {14, view_then<4, 15>},
    {15, s7_15}, {16, [] { if (s0 == 5) evt_scene_fade(13, 17); }},
    {17, s7_17}, {18, [] { evt_scene_message(23, 19); }},
    {19, [] { if (closed()) { g_mode_request = REQUEST_PARTY_CHANGE; g_scene_substep = 20; } }},
    {20, s7_20}, {29, [] { draw(FIELD_DRAW_ALL); g_scene_substep = 30; }},
    {30, s7_30},
};
void scene_7() { evt_scene_run_listed(k_scene7); }

// ---------------------------------------------------------------------------------------------
// Scene 8: the two talks of area 188 (the rest) and its choice handler's party change

bool one_of(uint8_t id, std::initializer_list<uint8_t> ids) {
    for (uint8_t i : ids)
        if (i == id) return true;
    return false;
}
// Zones other than 2 and 3 and leaders other than 2, 4 to 8 have no line: the talk's lock would
// hold for ever, so the scene lets the player go.
void s8_0() {
    if (evt_message_open()) return;
    const uint8_t id = evt_leader_id();
    // Message 25 leads to the rest and is given to the first group in zone 2 and to the second in
    // zone 3. Leader 4 thus gets it in zone 2, but message 24 and a plain ending in zone 3; for
    // leader 5 it is the other way round.
    const bool first = one_of(id, {2, 4, 6, 7}), second = one_of(id, {5, 8});
    if (g_area_entry_zone == 2 && first) evt_scene_message(25, 1);
    else if (g_area_entry_zone == 2 && second) evt_scene_message(26, 10);
    else if (g_area_entry_zone == 3 && first) evt_scene_message(24, 10);
    else if (g_area_entry_zone == 3 && second) evt_scene_message(25, 1);
    else unlock_end();
}
void s8_1() {
    if (!closed()) return;
    // Byte 0 tells the outcome after the message has closed: 10 goes on to the rest and 5 lets the
    // player go. With any other value the sub-step keeps waiting.
    if (s0 == 10) {
        s0 = 0;
        sys_start_fade(EVT_FADE_REST_DARK);
        fld_restore_party_records();
        sys_fade_out_music(30);
        g_scene_substep = 2;
    } else if (s0 == 5) {
        fld_unlock_player();
        s0 = 0;
        evt_end_scene();
    }
}
void s8_3() {
    if (g_fade_busy) return;
    // Drawing stops only after the fade to dark has ended, and s8_4 turns it on again as the light
    // fade begins, so neither switch is seen at full brightness.
    draw(0);
    evt_scene_rest_stream_end(4);
}
void s8_4() {
    evt_scene_fade(EVT_FADE_REST_LIGHT, 5);
    draw(FIELD_DRAW_ALL);
}
void s8_5() {
    if (g_fade_busy) return;
    sys_play_music(139, 8);
    unlock_end();
}
void s8_10() {
    if (!closed()) return;
    fld_unlock_player();
    s0 = 0;
    evt_end_scene();
}
// The field stays undrawn until the screen reports the change done.
void s8_20() {
    if (!request_back()) return;
    draw(0);
    if (g_party_change_done != 1) return;
    // The sub-step is set by hand because the plain area request takes none; on arrival s8_21
    // draws the field again and unlocks.
    g_scene_substep = 21;
    evt_record_composition(k_block_b, CompositionRecord::EXCLUSIVE);
    sys_request_area_change(188, 0xc8000, 0xa8000, 0x95);
}
void s8_21() {
    draw(FIELD_DRAW_ALL);
    unlock_clear_end();
}
void s8_30() {
    if (!request_back()) return;
    s0 = 1;
    evt_scene_message(32, 31);
}
void s8_31() {
    if (!request_back()) return;
    s0 = 2;
    g_scene_substep = 32;
}
void s8_32() {
    if (s0 == 3) unlock_clear_end();
}
const SceneSubstep k_scene8[] = {
    {0, s8_0},   {1, s8_1},   {2, [] { evt_scene_rest_stream(3); }},
    {3, s8_3},   {4, s8_4},   {5, s8_5},   {10, s8_10}, {20, s8_20}, {21, s8_21},
    {30, s8_30}, {31, s8_31}, {32, s8_32},
};
void scene_8() { evt_scene_run_listed(k_scene8); }

// ---------------------------------------------------------------------------------------------
// Scene 9: area 134, the pad-timing run, battle 38 and the chapter's end

constexpr uint8_t k_kind_run_first = 130, k_kind_run_count = 3;
constexpr uint8_t k_formation = 38;

PartyActor& third() { return g_party_actors[2]; }

void s9_0() {
    // The cast script is held back while the third party member is still climbing.
    if (third().walk.action != PARTY_ACTION_CLIMB) cast_then(0, 1);
}
void s9_1() {
    if (s0 != 1) return;
    evt_set_flag(48);
    fld_unlock_player();
    s0 = 0;
    evt_end_scene();
}
void s9_10() {
    sys_fade_out_music(10);
    sys_play_music(164, 8);
    fld_run_cast_script(1);
    fld_start_view_script(0);
    g_scene_substep = 11;
}
void s9_11() {
    if (s0 == 2) pan_or_stay(-814, 138, 40, 12);
}
// The cast script runs once; only the pan waits for a slot.
void s9_12() {
    if (s0 != 6) return;
    if (evt_scene_first_try()) fld_run_cast_script(2);
    pan_s3_or_stay(-682, 512, 40, 13);
}
void s9_13() {
    // Two things must settle first: the pan kept in byte 3 and the view's own catching up. Then
    // byte 0 = 7 lets the running cast script go on.
    if (!evt_effect_ended(s3) || g_view_catch_up != 0) return;
    s0 = 7;
    g_scene_substep = 14;
}
// 4 over 5, 5 over 8, 8 over 2; without any of them no message is asked for.
const MemberLine k_party_lines[] = {{4, 2}, {5, 3}, {8, 4}, {2, 5}};
void s9_14() {
    if (s0 != 9) return;
    evt_member_line(k_party_lines, MemberLineNone::NOTHING);
    g_scene_substep = 15;
}
void s9_15() {
    if (!request_back()) return;
    s0 = 10;
    g_scene_substep = 16;
}
int free_effect_objects() {
    int n = 0;
    for (const EffectObject& e : g_effect_objects) n += e.flags == 0;
    return n;
}
// The run's three objects alone move the scene on: they start together once three are free.
void s9_17() {
    if (s0 != 14 || g_view_catch_up != 0 || free_effect_objects() < k_kind_run_count) return;
    // Three free objects were counted just before, so kinds 130, 131 and 132 start in the same
    // pass. With two free, none would start and the sub-step would try again.
    for (uint8_t k = 0; k < k_kind_run_count; ++k) effect_slot(static_cast<uint8_t>(k_kind_run_first + k));
    g_scene_substep = 18;
}
// The whole pad word is compared, so any further button held along with these values makes the
// test fail.
bool party_moves_on(uint16_t held) { return held == 0x2000 || held == 0x3000 || held == 0x6000; }
void s9_18() {
    if (s1 == k_s1_run_over) return;
    if (party_moves_on(g_pad1.now)) {
        if (g_view_catch_up != 0) return;
        fld_run_cast_script(7);
        fld_start_view_script(3);
    } else if (s2 == k_s2_pad_full) {
        g_scene_substep = 19;
    } else {
        s2 = 0;
    }
}
void s9_20() {
    if (g_view_catch_up != 0) return;
    fld_run_cast_script(4);
    view_then<4, 21>();
}
void s9_21() {
    if (s0 != 24) return;
    evt_set_flag(2);
    fld_place_party_for_battle(0x348000, 0x258000, k_formation);
    g_scene_substep = 22;
}
void s9_22() {
    if (s0 != 25) return;
    btl_request_battle(k_formation);
    g_scene_substep = 23;
}
void s9_30() {
    if (g_view_catch_up == 0) cast_then(3, 31);
}
void s9_31() {
    // The place is taken from the third member, three whole units further along x (0x30000), while
    // z is fixed. Sub-step 32 picks up after the battle.
    if (s0 == 1) evt_scene_battle(third().head.x + 0x30000, 0x258000, k_formation, 32);
}
void s9_32() {
    if (s0 != 5) return;
    evt_set_flag(45);
    // Clears bit 3, which sub-step 16 switched on before the run.
    g_player_flags ^= k_bit_3;
    fld_unlock_player();
    s1 = s2 = s3 = 0;
    evt_end_scene();
}
void s9_33() {
    s0 = 0;
    fld_start_view_script(2);
    // Flag 45 is set on this way to the ending as well as after the battle in s9_32.
    evt_set_flag(45);
    g_scene_substep = 34;
}
void s9_44() {
    // This pan keeps the present tilt and changes only the yaw. It starts while the fade of
    // sub-step 43 may still be running; s9_45 waits for the fade alone.
    if (s0 == 3) pan_or_stay(g_view_tilt, 688, 20, 45);
}
void s9_45() {
    if (g_fade_busy) return;
    draw(0);
    g_scene_substep = 46;
}
// The player stays locked into the next chapter.
void s9_47() {
    if (!request_back()) return;
    // Byte 2 is cleared so that the trip does not carry an old set-up number. The area change
    // comes last, after the next module has been asked for.
    s2 = 0;
    evt_end_scene();
    evt_set_flag(63);
    evt_request_next_module();
    sys_request_area_change(126, 0x500000, 0x1e0000, 4);
}
const SceneSubstep k_scene9[] = {
    {0, s9_0},   {1, s9_1},   {2, unlock_clear_end}, {10, s9_10}, {11, s9_11}, {12, s9_12},
    {13, s9_13}, {14, s9_14}, {15, s9_15},
    {16, [] { g_player_flags |= k_bit_3; g_scene_substep = 17; }},
    {17, s9_17}, {18, s9_18}, {20, s9_20}, {21, s9_21}, {22, s9_22}, {30, s9_30}, {31, s9_31},
    {32, s9_32}, {33, s9_33},
    {34, [] { if (s0 == 1) pan_or_stay(-858, 512, 20, 43); }},
    {43, [] { if (s0 == 2) evt_scene_fade(13, 44); }},
    {44, s9_44}, {45, s9_45}, {46, [] { evt_scene_message(11, 47); }},
    {47, s9_47},
};
void scene_9() { evt_scene_run_listed(k_scene9); }

// ---------------------------------------------------------------------------------------------
// State table, talk and hooks

void run_scenes();
// States 0 to 2 start the area logic, run it and run the scenes; scene n sits at index n + 3, so
// scene 9 is entry 12. The no-ops hold the places of scenes 0 and 3 and must stay, or the scenes
// after them would shift.
const ModuleStateFn k_states[] = {
    evt_module_start_area_logic, area_logic, run_scenes, plat_noop, scene_1, scene_2, plat_noop,
    scene_4, scene_5, scene_6, scene_7, scene_8, scene_9,
};
static_assert(std::size(k_states) == 13);
void run_scenes() { evt_module_run_scene(k_states); }

// Each talk locks, starts its scene and clears bytes `first` to 3 (4: none).
template <int8_t Step, uint8_t Substep, int First>
int8_t talk(FieldActor*, uint8_t*) {
    // Clearing runs from First to 3, so 1 keeps byte 0, 0 clears all four and 4 gives an empty
    // range. The talk for s5_2 uses 0, so the counter does not start with an old byte 0, whose
    // value 1 stops it.
    evt_take_with_scene(Step, Substep);
    evt_clear_scratch_bytes(First, 3);
    return 0;
}
const TalkHandlerFn k_talk[] = {
    nullptr,         nullptr,         nullptr,         nullptr,         nullptr,
    nullptr,         talk<1, 0, 1>,   nullptr,         nullptr,         talk<4, 20, 1>,
    talk<5, 20, 1>,  talk<5, 2, 0>,   talk<8, 0, 1>,   talk<8, 30, 1>,  talk<1, 10, 4>,
};
static_assert(std::size(k_talk) == 15);

const TriggerZone k_zones[] = {
    {136, 9, 89, 0x87, 2},
    {136, 9, 90, 0x87, 2},
    {136, 9, 91, 0x87, 2},
    {188, 15, 59, 0x01, 2},
};
// Index of the area 188 row in k_zones; the three rows before it share zone_a. Adding a row ahead
// of it means changing this number.
constexpr uint8_t k_zone_b = 3;

int8_t zone_a() {
    fld_lock_player();
    evt_clear_script_scratch();
    // Leader 5 goes on at sub-step 5 with cast script 3; with another leader the scene only shows
    // message 2 and lets the player go.
    evt_start_scene(5, evt_leader_id() == 5 ? 5 : 0);
    return 1;
}
int8_t zone_b() {
    if (evt_flag(42)) return -1;
    fld_lock_player();
    // Byte 2 is left alone on purpose of the set-up: s6_22 put 7 there, and the trip made by
    // sub-step 0 reads it again on arriving in area 188.
    s0 = s1 = s3 = 0;
    evt_start_scene(7, 0);
    fld_cell_state_on(evt_leader_tile_x(), evt_leader_tile_z());
    sys_play_sound_effect(259);
    return 1;
}

bool within_box(int32_t x, int32_t z, int32_t x0, int32_t x1, int32_t z0, int32_t z1) {
    return evt_within(x, x0, x1) && evt_within(z, z0, z1);
}

}  // namespace
}  // namespace module12

void evt_module12_run() { evt_module_run_states(module12::k_states); }

int8_t evt_module12_talk(FieldActor* actor) { return evt_module_call_talk(module12::k_talk, actor); }

int8_t evt_module12_step_hook(int32_t x, int32_t z) {
    using namespace module12;
    switch (g_area_number) {
    case 134:
        // Positions carry their whole part in the upper 16 bits, so this box runs from 31.5 to
        // 32.5 in x and 36.5 to 39 in z. Flag 1, set below, keeps it from answering twice and
        // opens the second box, which starts the ending.
        if (!evt_flag(1) && within_box(x, z, 0x1f8000, 0x208000, 0x248000, 0x270000)) {
            evt_clear_script_scratch();
            for (auto [cx, cz] : {std::pair{45, 41}, {45, 42}, {46, 41}, {46, 42}})
                fld_set_attr_grid(static_cast<int16_t>(cx), static_cast<int16_t>(cz), 0x70);
            evt_set_flag(1);
            return evt_take_with_scene(9, 10);
        }
        if (evt_flag(1) && evt_leader().height <= 0x2000000 &&
            within_box(x, z, 0x2e0000, 0x2f8000, 0x290000, 0x2a0000)) {
            evt_clear_script_scratch();
            return evt_take_with_scene(9, 33);
        }
        return 0;
    case 133:
        // Until the party change of scene 4 has set flag 25, stepping here shows message 11 and
        // hands control back.
        if (evt_flag(25) || !within_box(x, z, 0x330000, 0x348000, 0x290000, 0x298000)) return 0;
        s0 = 0;
        return evt_take_with_scene(4, 10);
    case 136:
        // Flags 37 and 38 bound the time from s5_9 to s5_40. In between, going past x = 27
        // (0x1b0000) with z in the range 7 to 11 brings up message 19.
        if (!evt_flag(37) || evt_flag(38) || x <= 0x1b0000 || !evt_within(z >> 16, 7, 11)) return 0;
        return evt_take_with_scene(5, 27);
    case 188:
        if (evt_flag(43)) return 0;
        // Before flag 43 these two boxes only show message 11, while the third one below starts
        // the set piece at sub-step 10. Once s7_13 sets the flag, all three are silent.
        if (within_box(x, z, 0x1c0000, 0x1d8000, 0x38000, 0x48000) ||
            within_box(x, z, 0x390000, 0x3a8000, 0x470000, 0x488000)) {
            s0 = 0;
            return evt_take_with_scene(7, 5);
        }
        if (within_box(x, z, 0x368000, 0x370000, 0x3f0000, 0x3f8000)) {
            s0 = 0;
            return evt_take_with_scene(7, 10);
        }
        return 0;
    default: return 0;
    }
}

int8_t evt_module12_arrival_hook(int32_t x, int32_t) {
    // No flag is set in answer, so message 7 can come again on later arrivals that meet the same
    // conditions.
    if (g_area_number != 121 || !evt_flag(0) || x > 0x160000) return 0;
    return evt_take_with_scene(2, 60);
}

int8_t evt_module12_action(int32_t tile_x, int32_t tile_z) {
    using namespace module12;
    // The range test must come before the casts to eight bits: tile 265 would otherwise turn into
    // 9 and match the column of the zones in area 136.
    if (tile_x < 0 || tile_x > 255 || tile_z < 0 || tile_z > 255) return -1;
    const uint8_t i = evt_find_trigger_zone(k_zones, static_cast<uint8_t>(std::size(k_zones)),
                                            static_cast<uint8_t>(tile_x), static_cast<uint8_t>(tile_z));
    if (i == TRIGGER_NONE) return -1;
    return i == k_zone_b ? zone_b() : zone_a();
}

extern const EventModule g_event_module_12 = {
    evt_module12_run, evt_module12_talk, evt_module12_step_hook, evt_module12_arrival_hook, evt_module12_action,
    static_cast<uint8_t>(std::size(module12::k_states)),
};
