// Story module 2: the second chapter. Module 1's last scene asks for area 15, whose load makes it
// current. Its heart is the guarded building of area 26, crossed unseen: while no scene runs,
// scene 0 watches the guards' lines of sight and the hiding places. The chapter plays in areas
// 15, 26, 27, 28, 5, 13, 11, 3, 0 and 90, with battles 8 to 15, the passage fee, rests and the
// inn; scene 21 asks for module 3 without an area change of its own. This file holds the start
// state, the area logic, the guard watch, scenes 2 to 13 and the state table;
// module_02_later.cpp the rest.
#include <cstring>
#include <iterator>

#include "battle/battle.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "events/modules/module_02.h"
#include "events/modules/modules.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/cell_objects.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"

// Drives the chapter through one table of state functions: the start state hands over to the area
// logic, which sorts an arrival by area and byte 2 and hands over to the scenes. A scene is a row
// of sub-steps; g_scene_substep names the current one, which as a rule waits for a value in byte
// 0, acts and names its successor. The scratch bytes are shared, so what a scene leaves in byte 2
// before an area change decides which arrival row runs. Module flags outlast the scenes and keep
// rows from running twice.
void evt_module02_release_abilities(uint8_t r) {
    if (r >= CHARACTER_RECORD_COUNT) return;
    for (uint8_t& a : g_character_records[r].abilities[0]) {
        if (a == 0) continue;
        // The ability is handed over while the slot still holds it; the zero written afterwards
        // makes a second pass over the record skip the slot.
        sys_learn_ability(a, 0, true, false);
        a = 0;
    }
}

namespace module02 {
namespace {

constexpr uint8_t k_no_effect = 255;

// ---------------------------------------------------------------------------------------------
// Start state: the chapter begins where module 1 left the party.

void start_state() {
    g_event_module_state = MODULE_STATE_AREA_LOGIC;
    std::memset(g_module_flags, 0, 4);
    evt_clear_script_scratch();
}

// ---------------------------------------------------------------------------------------------
// Area logic: byte 2 tells the arrivals in one area apart. A row that returns leaves the area's
// later rows untested; the others fall through to them.

void load_and_play(uint8_t music) {
    sys_fade_out_music(10);
    sys_load_music(music);
    evt_wait_for_load();
    sys_play_music(music, 8);
}

// Scratch bytes, scene and wait are dropped together, so nothing left from the previous area can
// pass a sub-step's test of byte 0.
void clear_scene_state() {
    evt_clear_script_scratch();
    evt_end_scene();
    g_scene_wait = 0;
}

void area_0() {
    // Scene 17 arrives here with drawing off, before area_5 sets flag 55, so this line brings the
    // picture back. Once flag 55 is set, drawing is left as it stands.
    if (!evt_flag(55)) g_field_draw_flags = FIELD_DRAW_ALL;
    if (evt_flag(25)) evt_set_flag(3);
}

void area_3() {
    if (evt_flag(29) && !evt_flag(31)) {
        fld_call_module_party_preset_b(0);
        evt_module02_release_abilities(3);
        evt_module02_release_abilities(4);
        evt_clear_script_scratch();
        evt_start_scene(21, 0);
    }
    // The first arrival runs this row as well as the one above: s21_0 plays music 15, which has to
    // be loaded by then. The arrival that step_area_3 asks for, between flags 31 and 32, runs this
    // row alone.
    if (evt_flag(29) && !evt_flag(32)) {
        sys_load_music(15);
        evt_wait_for_load();
        evt_clear_script_scratch();
    }
}

void area_5() {
    if (s2 == 2) {
        g_player_flags ^= bit(0) | bit(1) | bit(2);
        return;
    }
    if (s2 == 3) return;
    // Scene 6 is entered at sub-step 3, past its question and its area change, so that only
    // back_from_area_26 and the end of the scene run.
    if (s2 == 4) {
        s0 = 0;
        evt_start_scene(6, 3);
        return;
    }
    if (s2 == 5) {
        g_field_draw_flags = FIELD_DRAW_ALL;
        return;
    }
    // Scene 17 goes on at the sub-step it stands at (29).
    if (s2 == 6 && !evt_flag(25)) {
        g_field_draw_flags = FIELD_DRAW_ALL;
        // Byte 0 starts from zero because s17_29 waits for a 6 in it. Flag 25, set below, bars
        // this row from then on and also switches off the step triggers of scenes 5 and 17.
        s0 = s1 = s3 = 0;
        g_scene_step = 17;
        evt_set_flag(25);
        evt_set_flag(55);
    }
}

void area_11() {
    // s19_10 sets flag 29 and then loads area 11 again; without this test that second arrival
    // would start the scene over.
    if (evt_flag(29)) return;
    g_field_draw_flags = 0;
    s0 = 0;
    evt_start_scene(19, 10);
}

void area_13() {
    if (s2 == 1) {
        g_field_draw_flags = FIELD_DRAW_ALL;
        return;
    }
    // Flag 26 comes from s18_1 and flag 27 from s18_6, so the row is open only between the two
    // halves of scene 18. s18_5 reloads the area with byte 2 = 1, which the row above catches.
    if (s2 == 0 && evt_flag(26) && !evt_flag(27) && g_area_entry_zone == 1) {
        g_field_draw_flags = 0;
        fld_lock_player();
        evt_clear_script_scratch();
        evt_start_scene(18, 5);
    }
}

void area_15() {
    if (evt_flag(0)) return;
    // s2_0 loads area 15 a second time, and this flag makes that arrival leave at once.
    evt_set_flag(0);
    g_player_flags |= k_keeps_music | bit(4) | bit(5);
    g_event_scene_flags |= SCENE_FLAG_ALT_MAP;
    fld_lock_player();
    evt_clear_script_scratch();
    evt_start_scene(2, 0);
}

// Arrivals that the running scene goes on from at the sub-step written here.
void area_26() {
    // Byte 2 = 0 is the plain arrival. The roof row of step_area_26 comes in this way too: it
    // starts scene 8 with byte 2 zeroed, and the clearing here lets s8_0 wait for its 3 from a
    // byte 0 of zero.
    if (s2 == 0) {
        fld_unlock_player();
        evt_clear_script_scratch();
    }
    if (s2 == 1 && !evt_flag(7)) {
        s0 = s1 = s3 = 0;
        g_scene_substep = 4;
    }
    if (s2 == 3 && !evt_flag(12)) {
        s0 = s1 = s3 = 0;
        g_scene_substep = 15;
    }
}

void area_27() {
    if (s2 == 0 && !evt_flag(8)) {
        evt_clear_script_scratch();
        evt_set_flag(8);
    }
    // s15_0 and s27_23 leave byte 2 = 2 for the arrival after a rest, when drawing has to come
    // back on.
    if (s2 == 2) {
        g_field_draw_flags = FIELD_DRAW_ALL;
        return;
    }
    // s10_1 and s15_11 use byte 2 = 4 to have byte 0 reset by the load, so that their next
    // sub-step waits for a fresh value.
    if (s2 == 4) s0 = 0;
}

void area_28() {
    if (s2 == 0 && !evt_flag(21)) {
        evt_clear_script_scratch();
        g_field_draw_flags = 0;
        evt_start_scene(16, 0);
    }
    if (s2 == 2) {
        evt_set_flag(22);
        fld_cell_state_on(39, 21);
    }
}

constexpr uint16_t k_area_outside = 90;

void area_90() {
    if (!(g_event_scene_flags & SCENE_FLAG_ALT_MAP)) return;
    if (evt_flag(2)) return;
    // Flag 2 marks that music 77 has been started. Further arrivals in area 90 keep it running,
    // until area_16 is entered from area 90, clears the flag and loads music 17.
    evt_set_flag(2);
    load_and_play(77);
}

void area_16() {
    clear_scene_state();
    if (!(g_event_scene_flags & SCENE_FLAG_ALT_MAP) || g_prev_area != k_area_outside) return;
    evt_clear_flag(2);
    load_and_play(17);
}

void area_logic() {
    switch (g_area_number) {
    case 0: area_0(); break;
    case 3: area_3(); break;
    case 5: area_5(); break;
    case 11: area_11(); break;
    case 13: area_13(); break;
    case 15: area_15(); break;
    case 18:
    case 22:
    case 23:
    case 29:
    case 45: clear_scene_state(); break;
    case 26: area_26(); break;
    case 27: area_27(); break;
    case 28: area_28(); break;
    case 90: area_90(); break;
    case 16: area_16(); break;
    default: break;
    }
    // Areas without a case move on to the scenes as well, otherwise the module would stay in the
    // area logic.
    g_event_module_state = MODULE_STATE_SCENES;
}

// ---------------------------------------------------------------------------------------------
// Scene 0: the guard watch of area 26

// A watcher sees the rectangle around its field actor, bounds included.
struct Watcher {
    int32_t x_from, x_to, z_from, z_to;  // offsets from the actor's position
};
enum : uint8_t { A, B, C, D, E, F, G, H, I, J, K, L };
// Positions count 0x10000 to the tile, and the watcher constants above index these rows, so both
// must keep one order. The first row reaches 5 tiles towards larger x and 1.5 tiles to either side
// in z: with the actor at x 0x200000, a leader at x 0x250000 on the same z is still seen, one at
// 0x258000 is not.
constexpr Watcher k_watchers[] = {
    {0, 0x50000, -0x18000, 0x18000},         // A
    {-0x40000, 0, -0x18000, 0x18000},        // B
    {-0x18000, 0x18000, 0x10000, 0x40000},   // C
    {-0x18000, 0x18000, -0x40000, 0x10000},  // D
    {0, 0x60000, -0x20000, 0x20000},         // E
    {-0x10000, 0x10000, -0x50000, 0},        // F
    {-0x48000, 0, -0x18000, 0x18000},        // G
    {0, 0x40000, -0x10000, 0x10000},         // H
    {0, 0x40000, -0x20000, 0x28000},         // I
    {0, 0x30000, -0x10000, 0x18000},         // J
    {-0x10000, 0x10000, 0, 0x50000},         // K
    {-0x18000, 0x18000, 0, 0x40000},         // L
};

// Several watchers may see the leader in one frame; a repeated call writes the same values again.
// Byte 0 = 31 is the start from which scene 7 waits for 33.
void evt_module02_caught() {
    s0 = 31;
    evt_clear_scratch_bytes(1, 3);
    evt_start_scene(7, 0);
}

void watch(uint8_t watcher, uint8_t actor) {
    if (g_area_entry_zone != 0) return;
    const Watcher& w = k_watchers[watcher];
    const ObjectHead& a = g_field_actors[actor].head;
    const ObjectHead& l = evt_leader();
    if (evt_within(l.x, a.x + w.x_from, a.x + w.x_to) && evt_within(l.z, a.z + w.z_from, a.z + w.z_to))
        evt_module02_caught();
}

// The hiding places: the cell, the pose and the facing that hide the leader.
struct HidingPlace {
    int32_t tile_x_from, tile_x_to, tile_z;
    uint8_t animation, facing;
};
// Cell, pose and facing must all match one row. The first is met on tile x 68 or 69, z 63, with
// animation 66 and the low three bits of the facing equal to 1.
constexpr HidingPlace k_hiding_places[] = {
    {68, 69, 63, 66, 1},
    {70, 70, 62, 69, 7},
    {68, 68, 62, 67, 3},
};
constexpr uint8_t k_hiders[] = {0, 3};  // the characters who can hide

bool leader_hides() {
    const uint8_t id = evt_leader_id();
    if (id != k_hiders[0] && id != k_hiders[1]) return false;
    const ObjectHead& l = evt_leader();
    for (const HidingPlace& h : k_hiding_places) {
        if (evt_within(evt_leader_tile_x(), h.tile_x_from, h.tile_x_to) && evt_leader_tile_z() == h.tile_z &&
            l.animation == h.animation && (l.facing & 7) == h.facing)
            return true;
    }
    return false;
}

enum class Hidden : uint8_t { CAPTURE, ALARM };
// Either way scene 26 starts, and the watch rests while it runs. CAPTURE locks the player and
// clears byte 3, which s26_1 counts up from zero; ALARM leaves the player free and enters at the
// short wait of sub-step 30.
void hiding_check(Hidden then) {
    if (!leader_hides()) return;
    if (then == Hidden::CAPTURE) {
        fld_lock_player();
        s0 = 35;
        evt_clear_scratch_bytes(1, 3);
        evt_start_scene(26, 0);
    } else {
        sys_play_sound_effect(523);
        evt_start_scene(26, 30);
    }
}

constexpr uint16_t k_area_guarded = 26;

// Flag 63, set at the end of scene 9, ends the watch for good. Flag 7 stands after battle 14; from
// then on the rows for actors 5 to 8 count only while flag 52 is set, that is between a return to
// area 15 and the third switch.
void guard_watch() {
    if (g_area_number != k_area_guarded || evt_flag(63)) return;
    if (evt_flag(40)) watch(B, 0);
    if (evt_flag(41)) watch(A, 0);
    const bool second_phase = evt_flag(7);
    if (!second_phase || evt_flag(52)) {
        if (evt_flag(43)) watch(C, 5);
        if (evt_flag(44)) watch(D, 5);
    }
    watch(E, 1);
    watch(F, 2);
    watch(I, 3);
    watch(J, 4);
    if (!second_phase || evt_flag(52)) {
        watch(G, 6);
        watch(H, 7);
        watch(K, 8);
    }
    if (!evt_flag(46)) {
        watch(L, 9);
        hiding_check(Hidden::CAPTURE);
    } else {
        hiding_check(Hidden::ALARM);
    }
}

// ---------------------------------------------------------------------------------------------
// Scenes 2 and 4: area 15, and the two ways on to area 26

void way_out_by_8() {
    if (s0 != 8) return;
    g_player_flags |= bit(1) | bit(2);
    fld_unlock_player();
    s1 = s2 = 0;
    evt_end_scene();
    evt_set_flag(4);
}
// Byte 0 = 34: on to area 26 with flags 5 and 6; `bits` toggle in g_player_flags.
bool way_out_by_34(uint16_t bits) {
    if (s0 != 34) return false;
    fld_unlock_player();
    // Byte 2 = 0 makes area_26 treat the load as a plain arrival.
    s1 = s2 = 0;
    evt_end_scene();
    evt_set_flag(5);
    evt_set_flag(6);
    g_player_flags ^= bits;
    sys_request_area_change(26, 0x310000, 0x4B0000, 0x85);
    return true;
}
void cast_then(uint8_t n, uint8_t next) {
    fld_run_cast_script(n);
    g_scene_substep = next;
}

void s2_0() { evt_scene_go_to_area(15, 0x360000, 0x500000, 0x80, 1); }
void s2_1() {
    g_field_draw_flags = FIELD_DRAW_ALL;
    g_scene_substep = 2;
}
void s2_5() { cast_then(1, 6); }
void s2_6() { way_out_by_34(bit(4) | bit(5) | k_keeps_music); }
void s2_7() { cast_then(2, 8); }
void s2_20() {
    if (s0 != 30) return;
    s2 = 0;
    evt_end_scene();
    g_player_flags ^= k_keeps_music;
    sys_request_area_change(26, 0x310000, 0x4B0000, party_of(3) ? 0x85 : 0x8B);
}
void refuse_rest() {
    fld_unlock_player();
    s0 = 0;
    evt_end_scene();
}
void s2_rest() { evt_scene_offered_rest(30, 17, refuse_rest); }
// Sub-steps may have gaps here because each row carries its own number. Talk handlers enter at 20
// and 30, and 30 to 35 share one function that is given 30 as the first of its run.
const SceneSubstep k_scene2[] = {
    {0, s2_0},     {1, s2_1},     {2, way_out_by_8}, {5, s2_5},     {6, s2_6},     {7, s2_7},
    {8, s2_6},     {20, s2_20},   {30, s2_rest},     {31, s2_rest}, {32, s2_rest}, {33, s2_rest},
    {34, s2_rest}, {35, s2_rest},
};
void scene_2() { evt_scene_run_listed(k_scene2); }

void s4_0() { evt_scene_go_to_area(15, 0x2C0000, 0x430000, 0x80, 1); }
void s4_5() { cast_then(1, 6); }
void s4_6() {
    if (way_out_by_34(k_keeps_music)) g_area_transition = 1;
}
void s4_7() { cast_then(2, 8); }
// The position in this table is the sub-step number, so the null entries hold the places of 2 to 4
// and must stay.
const ModuleStateFn k_scene4[] = {s4_0, way_out_by_8, nullptr, nullptr, nullptr, s4_5, s4_6, s4_7, s4_6};
void scene_4() { evt_scene_run_substeps(k_scene4); }

// ---------------------------------------------------------------------------------------------
// Scenes 5 to 7: the message at area 15's edge, the way back, the capture

void s5_0() { evt_scene_message(62, 1); }
void s5_1() {
    if (!evt_message_open()) evt_finish_scene();
}
const ModuleStateFn k_scene5[] = {s5_0, s5_1};
void scene_5() { evt_scene_run_substeps(k_scene5); }

// Back in area 15 after a way out or a capture: the fee is owed again, and after battle 14 the
// guards of the second phase stand.
void back_from_area_26() {
    evt_clear_flag(36);
    if (!evt_flag(7)) return;
    for (uint8_t f : {43, 44, 62}) evt_clear_flag(f);
    evt_set_flag(52);
    // Flags 9 to 11 record the three switches and flag 53 their completion; clearing them means a
    // party sent back has to work all three again.
    for (uint8_t f : {53, 9, 10, 11}) evt_clear_flag(f);
}

void s6_0() {
    fld_lock_player();
    evt_scene_message(48, 1);
}
// Byte 0 = 190 goes back to area 15, 191 stays in area 26; with other values the scene keeps
// waiting.
void s6_1() {
    if (evt_message_open()) return;
    if (s0 == 190) g_scene_substep = 2;
    else if (s0 == 191) g_scene_substep = 5;
}
void back_to_area_15(int32_t x, int32_t z, uint8_t entry, uint8_t next) {
    evt_scene_go_to_area(15, x, z, entry, next);
    g_player_flags |= k_keeps_music;
    g_area_music = 17;
}
void s6_2() {
    s0 = 0;
    back_to_area_15(0x110000, 0x3E0000, 0x88, 3);
}
void s6_3() {
    back_from_area_26();
    evt_finish_scene();
}
void s6_5() {
    fld_unlock_player();
    s0 = s2 = s3 = 0;
    evt_end_scene();
    // s24_unpaid left byte 1 = 1 so that fee_rows asks again at sub-step 20. This scene clears the
    // byte, and flag 58 is what allows it to be restored.
    s1 = evt_flag(58) ? 1 : 0;
}
const ModuleStateFn k_scene6[] = {s6_0, s6_1, s6_2, s6_3, nullptr, s6_5};
void scene_6() { evt_scene_run_substeps(k_scene6); }

void s7_0() {
    s2 = 5;
    cast_then(6, 1);
}
void s7_1() {
    if (s0 == 33) evt_scene_fade(EVT_FADE_REST_DARK, 2);
}
// Drawing stops only once the fade is over, so the picture does not vanish halfway through it.
void s7_2() {
    if (g_fade_busy) return;
    g_field_draw_flags = 0;
    evt_scene_message(22, 3);
}
void s7_3() {
    if (evt_message_open()) return;
    s2 = s0 = 0;
    back_to_area_15(0x260000, 0x190000, 0x86, 4);
}
void s7_4() {
    evt_finish_scene();
    back_from_area_26();
}
const ModuleStateFn k_scene7[] = {s7_0, s7_1, s7_2, s7_3, s7_4};
void scene_7() { evt_scene_run_substeps(k_scene7); }

// ---------------------------------------------------------------------------------------------
// Scene 8: area 26, battle 14 and the three switches

constexpr uint8_t k_formation_guards = 14;

void end_clearing_1_3() {
    fld_unlock_player();
    evt_clear_scratch_bytes(1, 3);
    evt_end_scene();
}

void s8_0() {
    if (s0 != 3) return;
    fld_start_view_script(4);
    g_scene_substep = 1;
}
void s8_1() {
    if (s0 != 8) return;
    fld_place_party_for_battle(0x70000, 0xE0000, k_formation_guards);
    g_scene_substep = 2;
}
// The battle's victory hook writes byte 0 = 12.
void s8_2() {
    if (s0 != 11) return;
    btl_request_battle(k_formation_guards);
    g_scene_substep = 3;
}
void s8_3() {
    if (s0 != 12) return;
    // Byte 2 = 1 keeps area_26 from treating the reload as a plain arrival, which would unlock the
    // player and clear byte 0 before s8_4 has seen its 49. Flag 7 is set before the reload so that
    // the row for byte 2 = 1 is passed over too.
    s2 = 1;
    fld_run_cast_script(18);
    evt_set_flag(7);
    evt_set_flag(62);
    evt_scene_go_to_area(26, 0x340000, 0x80000, 0x84, 4);
    g_area_music = 31;
}
void s8_4() {
    if (s0 != 49) return;
    evt_set_flag(12);
    evt_clear_flag(44);
    evt_clear_flag(43);
    end_clearing_1_3();
}
// The second visit enters here. The player is free from now on but the scene keeps running at
// sub-step 8, so the guard watch stays off; byte 2 starts at zero as the count of finished
// switches.
void s8_5() {
    if (s0 != 1) return;
    fld_unlock_player();
    evt_clear_scratch_bytes(1, 3);
    g_scene_substep = 8;
}
void s8_6() { evt_scene_message(154, 7); }
void s8_7() {
    if (evt_message_open()) return;
    fld_unlock_player();
    g_scene_substep = 8;
}

// A switch: the leader's cell, the flag that records it, byte 3's start and its sub-step.
struct Switch {
    int32_t tile_x_from, tile_x_to, tile_z_max;
    uint8_t flag, byte_3, substep;
};
// Byte 3 starts at 1, 5 or 10 and the matching sub-step waits for 2, 6 or 11, so each switch has
// its own pair of values.
constexpr Switch k_switches[] = {
    {4, 5, 4, 9, 1, 9},
    {8, 9, 8, 10, 5, 10},
    {12, 13, 4, 11, 10, 11},
};
constexpr uint8_t k_switcher = 0;  // only this character works the switches
constexpr uint8_t k_switch_animation = 66, k_switch_facing = 1;

void s8_8() {
    const ObjectHead& l = evt_leader();
    if (evt_leader_id() == k_switcher && l.animation == k_switch_animation && (l.facing & 7) == k_switch_facing) {
        // The x ranges do not overlap, so at most one switch matches although the loop runs on. A
        // switch whose flag is set cannot be worked twice.
        for (const Switch& w : k_switches) {
            if (!evt_within(evt_leader_tile_x(), w.tile_x_from, w.tile_x_to) || evt_leader_tile_z() > w.tile_z_max ||
                evt_flag(w.flag))
                continue;
            fld_lock_player();
            s3 = w.byte_3;
            evt_set_flag(w.flag);
            g_scene_substep = w.substep;
        }
    }
    if (s2 != 3) return;
    fld_unlock_player();
    evt_set_flag(53);
    evt_set_flag(62);
    // With flag 7 set, clearing flag 52 takes the rows for actors 5 to 8 out of guard_watch.
    for (uint8_t f : {52, 43, 44}) evt_clear_flag(f);
    evt_clear_script_scratch();
    evt_end_scene();
}
// Byte 2 goes 0, 1, 2, 3 as the switches are finished in whatever order. The third leaves it at 3
// with sub-step 8 next, and s8_8 then closes the scene.
void evt_module02_switch_done(uint8_t byte_3) {
    if (s3 != byte_3) return;
    if (s2 == 3) {
        fld_lock_player();
        return;
    }
    fld_unlock_player();
    s3 = 0;
    g_scene_substep = 8;
    ++s2;
}
void s8_9() { evt_module02_switch_done(2); }
void s8_10() { evt_module02_switch_done(6); }
void s8_11() { evt_module02_switch_done(11); }
const ModuleStateFn k_scene8[] = {s8_0, s8_1, s8_2, s8_3, s8_4, s8_5, s8_6, s8_7, s8_8, s8_9, s8_10, s8_11};
void scene_8() { evt_scene_run_substeps(k_scene8); }

// ---------------------------------------------------------------------------------------------
// Scene 9: area 26, the way out

void s9_0() {
    sys_fade_out_music(10);
    fld_run_cast_script(24);
    fld_start_view_script(5);
    g_scene_substep = 1;
}
void s9_1() { evt_scene_camera_pan(g_view_tilt, 710, 16, WhenPoolFull::STAY, 2); }
void s9_2() {
    if (s0 != 162) return;
    const uint8_t slot = evt_start_camera_pan(g_view_tilt, g_view_middle_angle, 510, 16);
    // 255 means that no effect slot was free. Sub-step and byte 3 stay untouched, so the pan is
    // tried again on the next run; a slot that was given is kept in byte 3 for s9_3 to wait on.
    if (slot == k_no_effect) return;
    evt_scene_slot_taken();
    s3 = slot;
    g_scene_substep = 3;
}
void s9_3() {
    if (!evt_effect_ended(s3)) return;
    s3 = 0;
    cast_then(10, 4);
}
void s9_4() {
    if (s0 != 99) return;
    g_player_flags |= bit(3) | k_keeps_music;
    sys_play_music(32, 8);
    g_scene_substep = 5;
}
void s9_5() {
    if (s0 != 113) return;
    fld_start_view_script(1);
    g_scene_substep = 6;
}
void s9_6() {
    if (s0 != 126) return;
    // The XOR takes back the two bits s9_4 set; it depends on that sub-step having run exactly
    // once before.
    g_player_flags ^= bit(3) | k_keeps_music;
    s2 = 0;
    fld_call_module_party_preset_b(0);
    evt_scene_go_to_area(27, 0x220000, 0x260000, 0x80, 7);
}
void s9_7() {
    evt_set_flag(63);
    fld_unlock_player();
    s2 = 1;
    evt_end_scene();
}
const ModuleStateFn k_scene9[] = {s9_0, s9_1, s9_2, s9_3, s9_4, s9_5, s9_6, s9_7};
void scene_9() { evt_scene_run_substeps(k_scene9); }

// ---------------------------------------------------------------------------------------------
// Scene 10: area 27, battle 8

constexpr uint8_t k_formation_27 = 8;

void s10_0() {
    fld_lock_player();
    cast_then(3, 1);
}
void s10_1() {
    if (s0 != 1) return;
    g_player_flags |= bit(3);
    s2 = 4;
    evt_scene_go_to_area(27, 0x400000, 0x1B0000, 0x94, 3);
}
void s10_3() {
    if (s0 != 9) return;
    evt_set_flag(15);
    g_player_flags ^= bit(3);
    end_clearing_1_3();
}
void s10_5() { cast_then(4, 6); }
void s10_6() {
    if (s0 != 1) return;
    fld_start_view_script(0);
    g_scene_substep = 7;
}
void s10_7() {
    if (s0 != 2) return;
    fld_place_party_for_battle(0x200000, 0x260000, k_formation_27);
    g_scene_substep = 8;
}
// The battle's victory hook writes byte 0 = 17.
void s10_8() {
    if (s0 != 16) return;
    btl_request_battle(k_formation_27);
    g_scene_substep = 9;
}
void s10_9() {
    if (s0 == 17) cast_then(18, 10);
}
void s10_10() {
    if (s0 != 20) return;
    evt_set_flag(16);
    end_clearing_1_3();
}
const ModuleStateFn k_scene10[] = {s10_0, s10_1, nullptr, s10_3, nullptr, s10_5, s10_6, s10_7, s10_8, s10_9, s10_10};
void scene_10() { evt_scene_run_substeps(k_scene10); }

// ---------------------------------------------------------------------------------------------
// Scene 11: a rest or the inn, entered by talk handlers

void s11_0() {
    if (s0 == 100) {
        s0 = 0;
        evt_scene_fade(EVT_FADE_REST_DARK, 20);
    } else if (s0 == 101) {
        evt_scene_refuse();
    }
}
void s11_1() {
    if (s0 != 1) return;
    end_clearing_1_3();
}
void s11_2() { evt_scene_offer_inn(3); }
void s11_7() { evt_scene_offer_inn(8); }
void s11_20() { evt_scene_rest_dark(21); }
void s11_21() { evt_scene_rest_stream(22); }
void s11_22() { evt_scene_rest_stream_end(23); }
// Byte 2 = 5 selects the row of area_5 that turns drawing on after the rest. Sub-step 24 is set by
// hand since the load is requested directly, and it shares s11_1, waiting for byte 0 = 1.
void s11_23() {
    s2 = 5;
    g_scene_substep = 24;
    if (party_of(3)) sys_request_area_change(5, 0x510000, 0x80000, 0x85);
    else sys_request_area_change(5, 0x500000, 0x50000, 0x86);
    sys_play_music(7, 8);
}
const SceneSubstep k_scene11[] = {
    {0, s11_0},   {1, s11_1},   {2, s11_2},   {3, evt_scene_end_after_inn}, {7, s11_7},   {8, evt_scene_end_after_inn},
    {20, s11_20}, {21, s11_21}, {22, s11_22}, {23, s11_23},                 {24, s11_1},
};
void scene_11() { evt_scene_run_listed(k_scene11); }

// ---------------------------------------------------------------------------------------------
// Scenes 12 and 13: area 27, battles 9 and 10

constexpr uint8_t k_formation_12 = 9, k_formation_13 = 10;

void s12_0() {
    g_player_flags |= bit(3);
    fld_run_cast_script(26);
    fld_start_view_script(1);
    g_scene_substep = 1;
}
void s12_1() {
    if (s0 == 21) cast_then(5, 2);
}
// The battle's victory hook writes byte 0 = 32.
void s12_2() {
    if (s0 == 31) evt_scene_battle(0x50000, 0x370000, k_formation_12, 3);
}
void s12_3() {
    if (s0 == 32) cast_then(21, 4);
}
void s12_4() {
    if (s0 != 37) return;
    evt_set_flag(17);
    g_player_flags ^= bit(3);
    end_clearing_1_3();
}
const ModuleStateFn k_scene12[] = {s12_0, s12_1, s12_2, s12_3, s12_4};
void scene_12() { evt_scene_run_substeps(k_scene12); }

void s13_0() {
    fld_run_cast_script(6);
    fld_start_view_script(2);
    g_scene_substep = 1;
}
void s13_1() {
    if (s0 != 43) return;
    fld_place_party_for_battle(0x100000, 0x70000, k_formation_13);
    g_scene_substep = 2;
}
void s13_2() { evt_scene_camera_pan(-698, 608, 20, WhenPoolFull::STAY, 3); }
// The battle's victory hook writes byte 0 = 48.
void s13_3() {
    if (s0 != 47) return;
    btl_request_battle(k_formation_13);
    g_scene_substep = 4;
}
void s13_4() {
    if (s0 == 48) cast_then(22, 5);
}
void s13_5() { evt_scene_camera_pan(-682, 512, 20, WhenPoolFull::STAY, 6); }
void s13_6() {
    if (s0 != 49) return;
    evt_set_flag(18);
    // Flag 19 is the one step_area_27 tests before it starts this scene.
    evt_set_flag(19);
    end_clearing_1_3();
}
const ModuleStateFn k_scene13[] = {s13_0, s13_1, s13_2, s13_3, s13_4, s13_5, s13_6};
void scene_13() { evt_scene_run_substeps(k_scene13); }

// ---------------------------------------------------------------------------------------------
// State table

void run_scenes();
// The first three entries are the module states and scene n stands at index n + 3, so scene 26 is
// entry 29. plat_noop keeps the place of an unused number; removing one would shift all later
// scenes.
const ModuleStateFn k_states[] = {
    start_state, area_logic, run_scenes,
    guard_watch,  // scene 0: whenever no scene runs
    plat_noop,    // scene 1
    scene_2,  plat_noop,  // scene 3
    scene_4,  scene_5,  scene_6,  scene_7,  scene_8,  scene_9,  scene_10, scene_11, scene_12, scene_13,
    scene_14, scene_15, scene_16, scene_17, scene_18, scene_19,
    plat_noop,  // scene 20
    scene_21,
    plat_noop,  // scene 22
    scene_23, scene_24, scene_25, scene_26, scene_27,
};
void run_scenes() { evt_module_run_scene(k_states); }

}  // namespace
}  // namespace module02

void evt_module02_run() { evt_module_run_states(module02::k_states); }

// A const object at namespace scope is local to its source unless declared extern, so the keyword
// is what lets the other sources link to this one.
extern const EventModule g_event_module_02 = {
    evt_module02_run, evt_module02_talk, evt_module02_step_hook, evt_hook_return_false, nullptr,
    static_cast<uint8_t>(std::size(module02::k_states)),
};
