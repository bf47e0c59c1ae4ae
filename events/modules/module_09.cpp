// Story module 9: the chapter current once module 8 hands over, on the shared start state. Its
// area logic picks party presets by the loaded party model set, so each scene plays with
// whichever companions are along. This file holds the area logic and scenes 1 to 8 (battle 53);
// module_09_later.cpp the later scenes, the talk table and the hooks.
#include <iterator>

#include "battle/battle.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/modules/module_08_09_steps.h"
#include "events/modules/module_09.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/cell_objects.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"
#include "platform/input.h"
#include "platform/sound/sound_output.h"

namespace module09 {

void set_module6_flag(bool on) {
    uint8_t* block = g_module_flag_blocks[k_module6];
    if (on) sys_set_flag(block, k_module6_flag);
    else sys_clear_flag(block, k_module6_flag);
}

// The last call puts the distance on `end` whatever the steps have added up to. s3 has to be 0
// before the first call for the full length: from 0, ramp(-92, 32, 0) takes 32 calls and covers
// -2944, the very amount area_49 adds beforehand. It leaves s3 at 0, so another ramp can follow
// directly.
bool ramp(int16_t step, uint8_t frames, int16_t end) {
    g_camera_distance = static_cast<int16_t>(g_camera_distance + step);
    ++s3;
    g_map_redraw = 2;
    if (s3 < frames) return false;
    g_camera_distance = end;
    g_map_redraw = 2;
    s3 = 0;
    return true;
}

namespace {

constexpr uint8_t k_formation_53 = 53;
constexpr uint8_t k_member_leading = 7;
// The leader's height word: its high half is the height.
constexpr int32_t k_height_raised = 0x7ffffff, k_height_low = 0x2000000;

using PT = PresetTable;
void scenes_next() { g_event_module_state = MODULE_STATE_SCENES; }
// Compared as a whole word, so the low half counts too: the smallest value above k_height_raised
// is 0x8000000, a high half of 0x800, while a high half of 0x200 passes the k_height_low test only
// if the low half is 0.
int32_t leader_height_word() { return evt_leader().height; }
void message(uint16_t n, uint8_t then) { evt_scene_message(n, then); }
void clear_s1_to_s3() { s1 = s2 = s3 = 0; }
void finish() { evt_finish_scene(); }

// ---------------------------------------------------------------------------------------------
// Area logic

// Which companions join each scene, by the party model set loaded.
constexpr CompositionPresets k_presets_37[] = {
    {7, 2, {{PT::B, 2}, {PT::A, 10}}},
    {8, 3, {{PT::B, 2}, {PT::B, 7}, {PT::A, 11}}},
    {9, 3, {{PT::B, 2}, {PT::B, 8}, {PT::A, 11}}},
    {10, 2, {{PT::B, 2}, {PT::A, 12}}},
    {13, 2, {{PT::B, 7}, {PT::A, 10}}},
    {14, 2, {{PT::B, 8}, {PT::A, 10}}},
    {16, 3, {{PT::B, 7}, {PT::B, 8}, {PT::A, 11}}},
    {17, 2, {{PT::B, 7}, {PT::A, 12}}},
    {18, 2, {{PT::B, 8}, {PT::A, 12}}},
};
// In these tables the first number is the party model set and the second is how many presets
// follow in the row. Change the second along with the list: {7, 2, ...} carries two presets, one
// from table B and one from table A.
constexpr CompositionPresets k_presets_55[] = {
    {7, 2, {{PT::B, 1}, {PT::A, 2}}},
    {8, 2, {{PT::B, 2}, {PT::A, 4}}},
    {10, 2, {{PT::B, 2}, {PT::A, 3}}},
    {13, 2, {{PT::B, 0}, {PT::A, 2}}},
    {15, 2, {{PT::B, 0}, {PT::A, 3}}},
};
constexpr CompositionPresets k_presets_69[] = {
    {7, 2, {{PT::B, 0}, {PT::A, 0}}},
    {15, 2, {{PT::B, 0}, {PT::A, 1}}},
};
// These rows equal the ones for sets 7, 10 and 15 in k_presets_55. Area 49 has none for sets 8 and
// 13.
constexpr CompositionPresets k_presets_49[] = {
    {7, 2, {{PT::B, 1}, {PT::A, 2}}},
    {10, 2, {{PT::B, 2}, {PT::A, 3}}},
    {15, 2, {{PT::B, 0}, {PT::A, 3}}},
};

// Flag 46, set at the end of scene 14, opens this and flag 47 closes it. Flag 47 is set here at
// once, so entering area 37 again does not start the scene a second time.
void area_37() {
    if (!evt_flag(46) || evt_flag(47)) return;
    fld_lock_player();
    set_module6_flag(true);
    g_player_flags |= k_bit_held;
    evt_set_flag(47);
    draw(0);
    evt_start_scene(15, 10);
    s0 = 0;
    evt_run_composition_presets(k_presets_37);
}
void area_39() {
    if (!evt_flag(48)) fld_start_view_script(2);
    // Flag 52 is not set here but in sub-step 75 of scene 15, just before that scene moves the
    // party within area 39. Until then the condition still holds.
    if (evt_flag(54) && evt_flag(49) && g_area_entry_zone == 0 && !evt_flag(52)) {
        fld_lock_player();
        g_player_flags |= k_bit_held;
        s0 = 0;
        evt_start_scene(15, 70);
    }
}
void area_41() {
    if (!evt_flag(50)) {
        evt_set_flag(50);
        draw(0);
        fld_lock_player();
        s0 = 0;
        evt_start_scene(15, 60);
    }
    // s2 carries the walk from one area to the next: sub-step 94 of scene 15 leaves 1 for this
    // test, sub-step 114 leaves 2 for area 100. Both follow-up scenes put it back to 0 before they
    // change area, or they would be started over on arrival.
    if (s2 == 1 && evt_flag(56) && g_area_entry_zone == 0) {
        g_player_flags |= k_bit_held;
        draw(0);
        fld_lock_player();
        s0 = 0;
        evt_start_scene(15, 110);
    }
}
void area_49() {
    // Flags 2 and 3 bracket the first half of scene 2: s2_2 sets flag 2 as it moves the party
    // here, and s2_7 sets flag 3 when that half is over. The view script and the presets belong to
    // that stretch.
    if (evt_flag(2) && !evt_flag(3)) {
        fld_start_view_script(2);
        evt_run_composition_presets(k_presets_49);
    }
    if (evt_flag(6) && !evt_flag(7)) {
        draw(0);
        evt_start_scene(4, 0);
        evt_clear_script_scratch();
    }
    // Scene 4 sets s2 to 1 before it moves to this area. The distance starts 2944 further on, so
    // that the ramp in s4_14, 32 steps of -92, brings it back to where it was.
    if (s2 == 1) {
        g_camera_distance = static_cast<int16_t>(g_camera_distance + 2944);
        draw(0);
        g_map_redraw = 2;
    }
    // With flag 17 clear, zone 3 of the action hook asks the question of sub-step 7 again instead
    // of showing the message of sub-step 5. From flag 30 on, the answer stays as it is.
    if (g_area_entry_zone == 1 && !evt_flag(30)) evt_clear_flag(17);
}
void area_55() {
    // Flag 4 comes from the second half of scene 2, and flag 5 from s3_7. The 2688 added below is
    // the starting point for the ramp in s3_5: from 0, 13 steps of -256 would end at 2688 - 3328 =
    // -640, the ramp's end value.
    if (!evt_flag(4) || evt_flag(5)) return;
    fld_lock_player();
    g_camera_distance = static_cast<int16_t>(g_camera_distance + 2688);
    g_map_redraw = 2;
    draw(0);
    evt_start_scene(3, 0);
    s0 = 0;
    evt_run_composition_presets(k_presets_55);
}
void area_100() {
    if (evt_flag(56) && g_area_entry_zone == 2) {
        draw(0);
        fld_lock_player();
        s0 = 0;
        evt_start_scene(15, 120);
    }
}
// Until flag 19 is set, scene 7 starts and effect 150 appears at any height, with effect 149 added
// for a low leader. On later visits both effects depend on the height, and no scene is started.
void area_118() {
    if (!evt_flag(19)) {
        fld_lock_player();
        evt_start_scene(7, 0);
        evt_clear_script_scratch();
        evt_spawn_effect(150, 0);
        if (leader_height_word() <= k_height_low) evt_spawn_effect(149, 0);
    } else if (leader_height_word() <= k_height_low) {
        evt_spawn_effect(150, 0);
        evt_spawn_effect(149, 0);
    }
}
void area_119() {
    if (!evt_flag(61) || evt_flag(22)) return;
    g_player_flags |= k_bit_held;
    draw(0);
    fld_lock_player();
    evt_start_scene(8, 30);
    evt_clear_script_scratch();
    // Setting flag 22 here also switches off the step hook's message on the strip in area 119,
    // which asks for this flag to be clear.
    evt_set_flag(22);
}

}  // namespace

void area_logic() {
    switch (g_area_number) {
    case 37: area_37(); break;
    case 39: area_39(); break;
    case 41: area_41(); break;
    case 53:
        if (!evt_flag(46)) fld_start_view_script(2);
        break;
    case 55: area_55(); break;
    case 69:
        if (!evt_flag(0)) {
            draw(0);
            evt_start_scene(1, 0);
            s0 = 0;
            evt_run_composition_presets(k_presets_69);
        }
        break;
    case 49: area_49(); break;
    case 100:
        if (s2 == 2) area_100();
        break;
    case 118:
        if (g_area_entry_zone == 4) area_118();
        break;
    case 119:
        if (g_area_entry_zone == 2) area_119();
        break;
    case 45: case 65: case 87: case 16: case 115: evt_clear_script_scratch(); break;
    default: break;
    }
    // Reached for each area, whether or not a scene was started. A case that returned early would
    // leave the module in the area logic state, and the scene it had just started would not get
    // its turn.
    scenes_next();
}

namespace {

// ---------------------------------------------------------------------------------------------
// Scene 1: area 69

void s1_0() {
    // Flag 0 has to be set by the time area 69 is entered again, because the area logic starts
    // scene 1 whenever it is clear. In the positions the high half is the tile and 0x8000 is half
    // a tile, so 0x1f8000 is tile 31 and a half.
    next(1);
    evt_set_flag(0);
    go(69, 0x1f8000, 0x4c0000, 134);
}
void s1_2() {
    if (s0 != 17) return;
    evt_set_flag(1);
    finish();
}
const ModuleStateFn k_scene1[] = {s1_0, [] { draw(FIELD_DRAW_ALL); next(2); }, s1_2};

// ---------------------------------------------------------------------------------------------
// Scene 2: area 49, from the step hook

void s2_0() {
    // Waits until the low three bits of the field flags are all 0, and then starts the view script
    // and the cast script in the same frame.
    if (g_field_flags & 7) return;
    g_player_flags |= k_bit_held;
    fld_start_view_script(1);
    cast_then(5, 2);
}
void s2_2() {
    if (s0 != 18) return;
    s0 = 0;
    // Anything but 1 will do for area_49, which moves the camera distance when it finds s2 at 1.
    // Byte 0 is cleared as well, so the old cue 18 does not linger into the next sub-steps.
    s2 = 0;
    next(3);
    evt_set_flag(2);
    go(49, 0x540000, 0x640000, 134);
}
void s2_3() {
    if (g_view_catch_up != 0) return;
    s0 = 1;
    next(5);
}
void s2_5() {
    if (s0 != 17) return;
    sys_fade_out_music(30);
    sys_play_sound_stream(3);
    next(6);
}
void s2_6() {
    // The music waits for the sound stream to finish. The 18 written next is also the value s2_7
    // waits for, so that sub-step can close the scene without another cue.
    if (!sys_sound_stream_done()) return;
    s0 = 18;
    sys_play_music(16, 8);
    next(7);
}
void s2_7() {
    if (s0 != 18) return;
    g_player_flags ^= k_bit_held;
    evt_set_flag(3);
    // Flag 37 was set by the step hook when it started this scene, so it marks the time from the
    // trigger to this point.
    evt_clear_flag(37);
    finish();
}
void s2_10() {
    next(11);
    // Flag 4 keeps the step hook from starting this half again, and it is what lets area 55 begin
    // scene 3.
    evt_set_flag(4);
    go(49, 0x3f8000, 0x140000, 135);
}
void s2_11() {
    if (s0 != 11) return;
    evt_set_flag(4);
    finish();
}
const SceneSubstep k_scene2[] = {
    {0, s2_0}, {2, s2_2}, {3, s2_3}, {5, s2_5}, {6, s2_6}, {7, s2_7}, {10, s2_10}, {11, s2_11},
};

// ---------------------------------------------------------------------------------------------
// Scene 3: area 55

void s3_0() {
    // Area 55 has switched the drawing off, so message 0 appears without the field. The next
    // sub-step brings the field back with a fade once the message has closed.
    if (!faded()) return;
    evt_show_message(0);
    fld_start_view_script(0);
    cast_then(0, 1);
}
void s3_1() {
    if (evt_message_open()) return;
    sys_start_fade(5);
    draw(FIELD_DRAW_ALL);
    next(2);
}
// The ramp counts its frames on from the pan's slot number.
void s3_4() {
    if (s0 != 2) return;
    const uint8_t slot = evt_start_camera_pan(-858, g_view_middle_angle, 1018, 140);
    if (slot == 255) return;
    s3 = slot;
    next(5);
}
void s3_5() {
    // The number of calls depends on the slot left in s3: with slot 4 the count runs from 5 to 13,
    // which is nine calls. The end value of -640 is reached either way, because the last call
    // writes it directly.
    if (!ramp(-256, 13, -640)) return;
    s0 = 3;
    next(7);
}
void s3_7() {
    if (s0 != 4) return;
    next(8);
    // Without flag 5, area 55 would start scene 3 from its first sub-step again on arrival and add
    // 2688 to the camera distance once more.
    evt_set_flag(5);
    go(55, 0x250000, 0x130000, 129);
}
void s3_9() {
    if (!faded()) return;
    draw(0);
    s0 = 23;
    message(20, 10);
    sys_fade_out_music(30);
}
void s3_11() {
    if (!sys_sound_stream_done()) return;
    fld_call_module_party_preset(5);
    next(12);
    // Flag 6 is what area_49 looks for to start scene 4, as long as flag 7 is clear.
    evt_set_flag(6);
}
void s3_12() {
    // The move to the next place is held back until no mode request is pending.
    if (g_mode_request != REQUEST_NONE) return;
    next(13);
    go(55, 0x160000, 0x130000, 130);
    sys_play_music(121, 8);
}
void s3_13() {
    draw(FIELD_DRAW_ALL);
    s0 = 0;
    finish();
}
const SceneSubstep k_scene3[] = {
    {0, s3_0},
    {1, s3_1},
    {2, [] { if (faded()) { s0 = 1; next(3); } }},
    {3, [] { evt_scene_camera_pan(-594, 160, 20, WhenPoolFull::STAY, 4); }},
    {4, s3_4},
    {5, s3_5},
    {7, s3_7},
    {8, [] { if (s0 == 22) evt_scene_fade(13, 9); }},
    {9, s3_9},
    {10, [] { if (!evt_message_open()) { sys_play_sound_stream(3); next(11); } }},
    {11, s3_11},
    {12, s3_12},
    {13, s3_13},
};

// ---------------------------------------------------------------------------------------------
// Scene 4: areas 49 and 117

// Sub-steps 5 and 6 are entered from the two sides of a switch pair; the scene goes on only once
// both sides have been raised.
void s4_5() {
    // The two sub-steps mirror each other: each sets its own flag, then looks for the other's.
    // With a leader who is not high enough neither flag is set and the scene just ends. s1 keeps
    // the side that completed the pair, which s4_16 uses to choose where the party is put back.
    if (leader_height_word() > k_height_raised) {
        evt_set_flag(39);
        if (evt_flag(38)) {
            s0 = 5;
            s1 = 1;
            next(10);
            return;
        }
    }
    finish();
}
void s4_6() {
    if (leader_height_word() > k_height_raised) {
        evt_set_flag(38);
        if (evt_flag(39)) {
            s0 = 5;
            s1 = 2;
            next(10);
            return;
        }
    }
    finish();
}
void s4_11() {
    if (s0 != 7) return;
    s2 = 1;
    next(12);
    go(49, 0x248000, 0x210000, 138);
}
// View script 3 starts once; only the pan waits for a slot.
void s4_12() {
    if (evt_scene_first_try()) fld_start_view_script(3);
    evt_scene_camera_pan(-616, 270, 2, WhenPoolFull::STAY, 13);
}
void s4_14() {
    if (!ramp(-92, 32, 0)) return;
    s0 = 8;
    next(15);
}
void s4_15() {
    if (s0 != 9) return;
    evt_set_flag(62);
    next(16);
}
void s4_16() {
    if (s0 != 10) return;
    // s2 must be 0 before the move, since area_49 would otherwise add its 2944 to the camera
    // distance again. s1 is still needed below and is cleared one sub-step later.
    s2 = 0;
    next(17);
    evt_set_flag(8);
    if (s1 == 1) go(49, 0x80000, 0x378000, 139);
    else if (s1 == 2) go(49, 0x1a0000, 0x2f0000, 140);
}
void s4_17() {
    if (s0 != 5) return;
    clear_bits(bit(6));
    s1 = 0;
    finish();
}
void s4_31() {
    if (s0 != 7) return;
    g_player_flags |= k_bit_held;
    next(32);
    go(117, 0x3f0000, 0x58000, 128);
}
void s4_32() {
    if (s0 != 5) return;
    g_player_flags |= k_bit_held;
    next(33);
    go(117, 0xe0000, 0x148000, 129);
}
void s4_34() {
    // Both moves before this one set the held bit with OR, which does no harm when repeated. Here
    // it is flipped, so it has to be set on arrival and this block may run just once; a second
    // flip would hold the player again.
    if (s0 != 17 || g_view_catch_up != 0) return;
    evt_set_flag(11);
    fld_unlock_player();
    g_player_flags ^= k_bit_held;
    s1 = s2 = s3 = 0;
    evt_end_scene();
}
const SceneSubstep k_scene4[] = {
    {0, [] { next(1); evt_set_flag(7); go(49, 0x490000, 0x238000, 136); }},
    {1, [] { next(2); draw(FIELD_DRAW_ALL); }},
    {2, [] { if (s0 == 1) finish(); }},
    {5, s4_5},
    {6, s4_6},
    {10, [] { cast_then(9, 11); }},
    {11, s4_11},
    {12, s4_12},
    {13, [] { if (faded()) { draw(FIELD_DRAW_ALL); next(14); } }},
    {14, s4_14},
    {15, s4_15},
    {16, s4_16},
    {17, s4_17},
    {30, [] { fld_cell_state_on(11, 84); cast_then(13, 31); }},
    {31, s4_31},
    {32, s4_32},
    {33, [] { fld_start_view_script(0); next(34); }},
    {34, s4_34},
};

// ---------------------------------------------------------------------------------------------
// Scene 5: from talk handlers 1 and 2

void s5_1() {
    if (s0 != 9) return;
    evt_set_flag(63);
    clear_s1_to_s3();
    finish();
}
void s5_6() {
    if (s0 != 2) return;
    s0 = 0;
    clear_s1_to_s3();
    finish();
}
const SceneSubstep k_scene5[] = {
    {0, [] { if (!evt_message_open()) { s0 = 1; cast_then(12, 1); } }},
    {1, s5_1},
    {5, [] { if (!evt_message_open()) { s0 = 1; next(6); } }},
    {6, s5_6},
};

// ---------------------------------------------------------------------------------------------
// Scene 6: areas 117 and 118, the four parts with character 5 leading, and the rest

void closed_then_release() {
    if (!evt_message_open()) finish();
}
// Byte 0 answers the message: 10 or 20 go on, anything else keeps the scene where it is.
void s6_8() {
    if (evt_message_open()) return;
    if (s0 == 10) next(9);
    else if (s0 == 20) next(10);
}
void s6_10() {
    evt_set_flag(17);
    finish();
    evt_clear_script_scratch();
}
// One leg of a scripted walk: wait for a cue in byte 0, then change area. wait_go<1, 22, 117,
// 0x38000, 0x158000, 132> waits for 1, selects sub-step 22 and goes to area 117 at tile 3.5, 21.5.
// Byte 0 keeps the cue, so the following sub-step needs a different one.
template <uint8_t Cue, uint8_t Next, uint16_t Area, int32_t X, int32_t Z, uint8_t Entry>
void wait_go() {
    if (s0 != Cue) return;
    next(Next);
    go(Area, X, Z, Entry);
}
template <uint8_t Cue>
void wait_release_clearing() {
    if (s0 != Cue) return;
    clear_s1_to_s3();
    finish();
}
void s6_24() {
    g_area_effect_step = 1;
    evt_set_flag(12);
    next(25);
}
void s6_25() {
    if (s0 != 1) return;
    s0 = 0;
    next(26);
    go(117, 0x560000, 0x2e0000, 135);
}
// The pan's slot is kept in s3 until it has ended.
template <int16_t Tilt, int16_t Yaw, uint8_t Next>
void pan_into_s3() {
    // With no free slot the sub-step stays as it is and the pan is tried again on the next frame.
    // dark_go has switched the drawing off before this, so the four frames of the pan pass before
    // the field is shown.
    const uint8_t slot = evt_start_camera_pan(Tilt, g_view_middle_angle, Yaw, 4);
    if (slot == 255) return;
    next(Next);
    s3 = slot;
}
template <uint8_t Next>
void pan_in_s3_ended() {
    if (!evt_effect_ended(s3)) return;
    s3 = 0;
    s0 = 1;
    sys_start_fade(5);
    draw(FIELD_DRAW_ALL);
    next(Next);
}
// Moves the area's effects on and sets the flag of the part just done, after the fade has ended.
// Flags 12, 13, 15 and 29 of the four parts are what the action zones test to tell which part is
// still to come.
template <uint8_t Step, uint8_t Flag, uint8_t Next>
void light_step() {
    if (!faded()) return;
    g_area_effect_step = Step;
    evt_set_flag(Flag);
    next(Next);
}
template <uint8_t Next, uint16_t Area, int32_t X, int32_t Z, uint8_t Entry>
void dark_go() {
    if (!faded()) return;
    draw(0);
    next(Next);
    go(Area, X, Z, Entry);
}
void s6_36() {
    if (s0 != 2) return;
    draw(FIELD_DRAW_ALL);
    s0 = 0;
    next(37);
    go(117, 0x560000, 0x2b0000, 137);
}
void s6_46() {
    if (s0 != 2) return;
    s0 = 0;
    next(47);
    go(117, 0x530000, 0x300000, 139);
}
void s6_51() {
    // An answer of 10 ends in a cast script and the player's release, while 20 goes on to the last
    // part. Other values wait, so byte 0 must not hold an old 10 or 20 on entry; zone_3 clears it
    // for that reason.
    if (evt_message_open()) return;
    if (s0 == 10) cast_then(12, 52);
    else if (s0 == 20) next(53);
}
void s6_54() {
    if (!faded()) return;
    s0 = 1;
    draw(0);
    next(55);
    go(118, 0x78000, 0x38000, 131);
}
void s6_56() {
    if (!faded()) return;
    g_area_effect_step = 4;
    evt_set_flag(17);
    evt_set_flag(29);
    next(57);
}
void s6_57() {
    if (s0 != 2) return;
    s0 = 0;
    next(58);
    go(117, 0x530000, 0x290000, 141);
}
void s6_100() {
    if (evt_message_open()) return;
    message(27, 101);
}
void s6_101() {
    // Byte 0 = 100 accepts: the party records are restored as the fade begins, and the sub-steps
    // up to 105 play the stream and bring back picture and music. 101 ends the scene with nothing
    // changed, and any other value waits.
    if (s0 == 100) {
        s0 = 0;
        next(102);
        sys_start_fade(EVT_FADE_REST_DARK);
        fld_restore_party_records();
        sys_fade_out_music(30);
    } else if (s0 == 101) {
        s0 = 0;
        finish();
    }
}
void s6_103() {
    if (!faded()) return;
    draw(0);
    // Both the fade and the sound stream must be over before the light returns; whichever takes
    // longer sets the pace.
    if (sys_sound_stream_done()) next(104);
}
void s6_105() {
    if (!faded()) return;
    sys_play_music(97, 8);
    finish();
}
const SceneSubstep k_scene6[] = {
    {0, [] { message(10, 1); }},
    {1, closed_then_release},
    {2, [] { message(11, 1); }},
    {3, [] { message(13, 1); }},
    {5, [] { message(12, 1); }},
    {6, [] { message(15, 1); }},
    {7, [] { message(43, 8); }},
    {8, s6_8},
    {9, [] { s0 = 0; finish(); }},
    {10, s6_10},
    {20, [] { cast_then(3, 21); }},
    {21, wait_go<1, 22, 117, 0x38000, 0x158000, 132>},
    {22, wait_go<2, 23, 117, 0x560000, 0x2e0000, 133>},
    {23, wait_go<15, 24, 117, 0x38000, 0x150000, 134>},
    {24, s6_24},
    {25, s6_25},
    {26, wait_release_clearing<4>},
    {30, [] { cast_then(8, 31); }},
    {31, [] { if (s0 == 1) evt_scene_fade(0, 32); }},
    {32, dark_go<33, 118, 0x70000, 0x118000, 131>},
    {33, pan_into_s3<-946, 908, 34>},
    {34, pan_in_s3_ended<35>},
    {35, light_step<2, 13, 36>},
    {36, s6_36},
    {37, wait_release_clearing<9>},
    {40, [] { cast_then(10, 41); }},
    {41, [] { if (s0 == 1) evt_scene_fade(4, 42); }},
    {42, dark_go<43, 118, 0x88000, 0x78000, 131>},
    {43, pan_into_s3<-682, 798, 44>},
    {44, pan_in_s3_ended<45>},
    {45, light_step<3, 15, 46>},
    {46, s6_46},
    {47, wait_release_clearing<8>},
    {50, [] { message(43, 51); }},
    {51, s6_51},
    {52, [] { if (s0 == 1) finish(); }},
    {53, [] { evt_scene_fade(0, 54); }},
    {54, s6_54},
    {55, [] { sys_start_fade(5); draw(FIELD_DRAW_ALL); next(56); }},
    {56, s6_56},
    {57, s6_57},
    {58, wait_release_clearing<7>},
    {100, s6_100},
    {101, s6_101},
    {102, [] { sys_play_sound_stream(0); next(103); }},
    {103, s6_103},
    {104, [] { sys_start_fade(EVT_FADE_REST_LIGHT); draw(FIELD_DRAW_ALL); next(105); }},
    {105, s6_105},
};

// ---------------------------------------------------------------------------------------------
// Scene 7: area 118

constexpr uint8_t k_action_held = 2;
void s7_0() {
    // Holds the scene back while the third party actor is still in this action, so that the cast
    // script does not start in the middle of it.
    if (g_party_actors[2].walk.action == k_action_held) return;
    cast_then(0, 1);
}
void s7_1() {
    if (evt_message_open()) return;
    evt_set_flag(19);
    finish();
}
void s7_5() {
    // Both conditions must be free in the same frame: no new press of the mapped button and no
    // pending mode request. Byte 0 is then cleared for the cue 1 that s7_6 waits for.
    if ((g_pad1.pressed & g_button_map[2]) != 0 || g_mode_request != REQUEST_NONE) return;
    s0 = 0;
    next(6);
    go(118, 0x490000, 0x188000, 129);
}
void s7_6() {
    if (s0 != 1 || evt_message_open()) return;
    s0 = 0;
    finish();
}
const SceneSubstep k_scene7[] = {{0, s7_0}, {1, s7_1}, {5, s7_5}, {6, s7_6}};

// ---------------------------------------------------------------------------------------------
// Scene 8: area 119, battle 53

// A balloon over each member who is character 7; its slot goes into the member's owner byte.
void balloons_over_leading_member() {
    // The member takes the place of the current object while the effect is spawned, and the saved
    // object is put back after the loop. The `continue` on a full pool still passes through that
    // restore.
    ObjectHead* const current = g_current_object;
    for (int k = 0; k < 3; ++k) {
        if (g_party_members[k] != k_member_leading) continue;
        PartyActor& p = g_party_actors[k];
        g_current_object = &p.head;
        const uint8_t slot = fld_spawn_effect(2, 0, 36, static_cast<uint16_t>(p.head.screen_x),
                                              static_cast<uint16_t>(p.head.screen_y));
        if (slot == 255) continue;
        p.head.parameter = slot;
        // Written when a balloon got its slot; a member without one leaves byte 0 and the owner
        // byte untouched.
        s0 = 4;
    }
    g_current_object = current;
}
// The first of the four who is along says the line; without any of them the scene goes on
// without a message.
constexpr MemberLine k_lines_34[] = {{5, 45}, {8, 46}, {4, 47}, {2, 48}};

void s8_31() {
    g_player_flags |= k_bit_held;
    sys_start_fade(1);
    draw(FIELD_DRAW_ALL);
    sys_play_sound_effect(519);
    g_area_effect_step = 3;
    next(32);
}
void s8_32() {
    if (!faded()) return;
    // Places the party for formation 53 at tile 17.5, 52.5 for the talk ahead of the battle. s8_36
    // places it again at tile 13.5, with the same z, just before the battle is requested.
    fld_place_party_for_battle(0x118000, 0x348000, k_formation_53);
    s0 = 2;
    next(33);
}
void s8_33() {
    if (s0 != 3) return;
    balloons_over_leading_member();
    next(34);
}
void s8_34() {
    if (s0 != 6) return;
    evt_member_line(k_lines_34, MemberLineNone::NOTHING);
    next(35);
}
void s8_35() {
    if (s0 != 7) return;
    g_area_effect_step = 0;
    sys_play_sound_effect(520);
    next(36);
}
void s8_36() {
    if (s0 != 10) return;
    s0 = 0;
    fld_place_party_for_battle(0xd8000, 0x348000, k_formation_53);
    btl_request_battle(k_formation_53);
    next(37);
}
void s8_38() {
    // The view is sent back to the leader at speed 32, and sub-step 39 holds cast script 4 until
    // the view has caught up.
    view_target(evt_leader().x, evt_leader().z);
    g_view_scroll_speed = 32;
    next(39);
}
void s8_40() {
    if (s0 != 1) return;
    evt_set_flag(23);
    // The bit was set in area_119 and again in s8_31, so the flip clears it. A path that reached
    // this point without it would leave the player held.
    g_player_flags ^= k_bit_held;
    finish();
}
void s8_20() {
    sys_play_sound_effect(518);
    g_area_effect_step = 3;
    cast_then(2, 21);
}
// Sub-step 37 waits for formation 53's battle script.
const SceneSubstep k_scene8[] = {
    {0, [] { message(35, 10); }},
    {1, [] { message(36, 10); }},
    {2, [] { message(37, 10); }},
    {3, [] { message(38, 10); }},
    {4, [] { message(39, 10); }},
    {5, [] { message(33, 10); }},
    {6, [] { message(34, 10); }},
    {10, closed_then_release},
    {15, [] { cast_then(0, 16); }},
    {16, [] { if (s0 == 1) { evt_set_flag(18); clear_s1_to_s3(); finish(); } }},
    {20, s8_20},
    {21, [] { if (s0 == 1) finish(); }},
    {25, [] { message(44, 10); }},
    {30, [] { next(31); go(119, 0x98000, 0x348000, 131); }},
    {31, s8_31},
    {32, s8_32},
    {33, s8_33},
    {34, s8_34},
    {35, s8_35},
    {36, s8_36},
    {38, s8_38},
    {39, [] { if (g_view_catch_up == 0) cast_then(4, 40); }},
    {40, s8_40},
};

}  // namespace

// Scene 1 has a plain array in which the position is the sub-step number, so its entries cannot be
// reordered. The other scenes list their numbers, which leaves room for gaps and for several entry
// points in one scene.
void scene_1() { evt_scene_run_substeps(k_scene1); }
void scene_2() { evt_scene_run_listed(k_scene2); }
void scene_3() { evt_scene_run_listed(k_scene3); }
void scene_4() { evt_scene_run_listed(k_scene4); }
void scene_5() { evt_scene_run_listed(k_scene5); }
void scene_6() { evt_scene_run_listed(k_scene6); }
void scene_7() { evt_scene_run_listed(k_scene7); }
void scene_8() { evt_scene_run_listed(k_scene8); }

}  // namespace module09
