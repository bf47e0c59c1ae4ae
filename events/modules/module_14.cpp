// Story module 14: the chapter current after module 13's last scene. Area 193 is its hub: the map
// tour of area 189 (scene 1), the quake and battle 49 of area 196 and the town of area 191 (scene
// 2), area 150 (scene 3) and the ride of area 149 (scene 4). module_14_later.cpp holds scenes 5 to
// 7, whose last sub-step asks for module 15.
#include <iterator>

#include "areas/areas.h"
#include "battle/battle.h"
#include "core/data/data_files.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "core/ui/window_toolkit.h"
#include "effects/effects.h"
#include "events/modules/module_14.h"
#include "events/modules/module_14_tour.h"
#include "events/modules/modules.h"
#include "events/modules/story_area_names.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"
#include "platform/frame_loop.h"

// The effect slot that this module's waits look at; 255 means no effect was obtained. The camera
// pans, the darkness of scene 2 and the darkness of scene 4 share it, so starting one of them
// drops the slot of the one before.
uint8_t g_module14_effect_slot = 255;

// Returns 1 when the pan has a slot and 0 when it has none, so a caller can stay in its sub-step
// and try again. The distance counts just for the distance kind; pan() passes 0 there.
int evt_module14_start_pan(uint8_t kind, int16_t tilt, int16_t middle, int16_t yaw, uint8_t frames,
                           int16_t distance) {
    // The slot goes to 255 when none is free, so a later wait for the pan's end does not watch
    // whatever the last pan left there.
    g_module14_effect_slot = kind == module14::k_kind_pan_distance
                                 ? evt_start_camera_pan_distance(tilt, middle, yaw, distance, frames)
                                 : evt_start_camera_pan(tilt, middle, yaw, frames);
    return g_module14_effect_slot != 255;
}

namespace module14 {

constexpr int8_t k_shake[4] = {0, 1, 0, -1};
// Both lists name 8, 2, 5 and 4 as first values, in different orders. The second values run from 2
// to 5 here and from 6 to 9 in the other list, so no line number is shared.
constexpr MemberLine k_list_1[] = {{8, 2}, {2, 3}, {5, 4}, {4, 5}};
constexpr MemberLine k_list_2[] = {{4, 6}, {5, 7}, {2, 8}, {8, 9}};
constexpr uint8_t k_fade_none = 255;
constexpr uint8_t k_kind_zoom_dark = 141, k_kind_message_dark = 145, k_kind_white_flash = 152;
constexpr uint8_t k_skip = 0x40;  // an object's flags: not updated and not drawn

bool pan(int16_t tilt, int16_t yaw, uint8_t frames) {
    return evt_module14_start_pan(k_kind_pan, tilt, g_view_middle_angle, yaw, frames, 0) != 0;
}
bool pan_distance(int16_t tilt, int16_t middle, int16_t yaw, uint8_t frames, int16_t distance) {
    return evt_module14_start_pan(k_kind_pan_distance, tilt, middle, yaw, frames, distance) != 0;
}
bool pan_ended() { return evt_effect_ended(g_module14_effect_slot); }
void quake(int16_t a) { evt_shake_camera(k_shake, a); }
void quake_stop() { evt_shake_stop(); }
void member_line_1() { evt_member_line(k_list_1, MemberLineNone::NOTHING); }
void member_line_2() { evt_member_line(k_list_2, MemberLineNone::NOTHING); }
void go(uint16_t area, int32_t x, int32_t z, uint8_t entry, uint8_t next) {
    evt_scene_go_to_area(area, x, z, entry, next);
}
// In this file it is called after go(), so these are the values left standing when the area change
// begins. The scene then has to bring the picture back itself with draw_all() and a fade.
void no_fades() {
    g_area_transition = k_fade_none;
    g_area_exit_fade = k_fade_none;
}
void no_music() { g_area_music = k_music_none; }
// Also true when no fade was started at all, so a wait on it has to come after the call that
// begins the fade.
bool faded() { return g_fade_busy == 0; }
void draw_all() { g_field_draw_flags = FIELD_DRAW_ALL; }
void draw_none() { g_field_draw_flags = 0; }
uint8_t effect_on_ground(uint8_t kind, int32_t x, int32_t z) {
    return evt_spawn_effect_on_ground(kind, 0, x, z, 128);
}

// Writes the flag into every entry of g_party_actors, without looking whether the entry is in use.
void party_scaled_by_depth() {
    for (PartyActor& p : g_party_actors) p.head.model_flag = 1;
}

namespace {

constexpr uint16_t k_sound_rumble = 512, k_sound_quake = 514, k_sound_battle = 513;

// Records are found through the id-to-slot table, not by id. The result is a reference, so what
// s2_17 and s3_9 write lands in the record itself.
CharacterRecord& character_8() { return g_character_records[g_character_slot_of_id[8]]; }

// ---------------------------------------------------------------------------------------------
// Area logic

void area_stations() {
    // The flashback of scene 6 passes through these areas in grey.
    if (!evt_flag(19) || evt_flag(20)) return;
    // Reached with flag 19 set and flag 20 clear. The cases load party presets 3 to 7 in order,
    // and area_172 goes on with preset 8 under the same two flags.
    switch (g_area_number) {
    case 11:
        draw_none();
        fld_call_module_party_preset(3);
        fld_run_cast_script(5);
        g_view_tilt = -1122;
        g_view_yaw = 952;
        evt_grey_palette();
        break;
    case 43:
        fld_call_module_party_preset(4);
        fld_run_cast_script(5);
        // Positions are 16.16 fixed point, with the cell in the upper half: 0x150000 is cell 21,
        // and 0x288000 further down is 40.5, the middle of cell 40.
        fld_place_party_for_battle(0x150000, 0x190000, 34);
        break;
    case 103:
        fld_call_module_party_preset(5);
        fld_run_cast_script(1);
        fld_place_party_for_battle(0x4a0000, 0x220000, 30);
        break;
    case 120:
        fld_call_module_party_preset(6);
        fld_run_cast_script(8);
        break;
    case 144:
        fld_call_module_party_preset(7);
        fld_run_cast_script(9);
        fld_place_party_for_battle(0x288000, 0x1d8000, 37);
        break;
    default: break;
    }
}

void area_141() {
    if (!evt_flag(20)) {
        g_camera_distance = 32512;
        fld_call_module_party_preset(9);
        fld_run_cast_script(0);
        // The current tilt, middle angle and yaw are passed as the pan's targets, so the view
        // keeps its direction while the distance goes from 32512 to 0 over 240 frames.
        pan_distance(g_view_tilt, g_view_middle_angle, g_view_yaw, 240, 0);
        sys_play_sound_effect(k_sound_rumble);
    }
    if (g_area_entry_zone == 1 && !evt_flag(24)) {
        // Set before the script starts, so that a second arrival through zone 1 does not run it
        // again. Areas 142 and 193 guard their one-time scripts in the same way.
        evt_set_flag(24);
        fld_run_cast_script(4);
        area_141_spawn_objects_3();
    }
}

void area_142() {
    if (!evt_flag(27)) {
        evt_set_flag(27);
        fld_call_module_party_preset(10);
    }
    if (g_area_entry_zone == 2 && !evt_flag(29)) {
        evt_set_flag(29);
        fld_run_cast_script(1);
    }
    if (g_area_entry_zone == 3 && !evt_flag(30)) {
        evt_set_flag(30);
        fld_run_cast_script(2);
        evt_start_scene(7, 6);
    }
}

void area_150() {
    if (!evt_flag(10)) {
        if (g_area_entry_zone == 0) {
            fld_call_module_party_preset(1);
            fld_run_cast_script(0);
        }
        // Until s3_1 sets flag 10, any way into the area ends with zone 3. The write comes after
        // the test above, which still needs the real zone to choose the preset.
        g_area_entry_zone = 3;
        g_area_effect_step = 1;
    }
    // Plays between flag 10, set by s3_1, and flag 11, set by the walk on cue 24.
    if (evt_flag(10) && !evt_flag(11) && g_area_entry_zone == 0) {
        fld_call_module_party_preset(2);
        fld_run_cast_script(2);
        // Nothing is drawn during the 60 frames of the wait; s3_3 counts them down, then starts
        // the fade and calls draw_all().
        draw_none();
        g_scene_wait = 60;
    }
}

void area_172() {
    if (g_area_entry_zone != 0) return;
    // The flags 18, 19, 20, 31 and 48 are tested as successive stages, and an early return keeps a
    // visit from running a later stage's setup. With flag 18 set and 19 still clear, nothing is
    // set up.
    if (!evt_flag(18)) {
        g_view_tilt = -682;
        g_view_yaw = 6;
        g_camera_distance = 2304;
        // The yaw was just set to 6, so the pan covers 924 units in 231 frames, an average of 4 a
        // frame. The tilt is already at its target.
        pan(-682, 930, 231);
    }
    if (!evt_flag(18) || !evt_flag(19)) return;
    if (!evt_flag(20)) {
        draw_all();
        fld_call_module_party_preset(8);
        fld_run_cast_script(8);
        return;
    }
    if (!evt_flag(31)) {
        g_camera_distance = 512;
        return;
    }
    if (!evt_flag(48)) {
        fld_call_module_party_preset(12);
        fld_run_cast_script(11);
        evt_set_flag(48);
        effect_on_ground(k_kind_white_flash, 0x1c8000, 0x268000);
    }
}

void area_191() {
    // Flag 6 separates this block from the next. It is set by s2_17 and not here, so one visit
    // cannot run both.
    if (g_area_entry_zone == 0 && evt_flag(5) && !evt_flag(6)) {
        g_camera_distance = 1536;
        pan_distance(g_view_tilt, g_view_middle_angle, g_view_yaw, 232, 0);
        fld_call_module_party_preset_b(0);
        fld_run_cast_script(0);
    }
    if (g_area_entry_zone == 0 && evt_flag(5) && evt_flag(6) && !evt_flag(7)) {
        evt_set_flag(7);
        fld_run_cast_script(2);
    }
    // Flag 8 comes from s2_25. Clearing flag 5 closes this block and the two above, and also stops
    // the step hook from starting sub-step 20 in this area.
    if (g_area_entry_zone == 1 && evt_flag(5) && evt_flag(8)) {
        evt_set_flag(9);
        evt_clear_flag(5);
        fld_run_cast_script(5);
        look_at(0x468000, 0xd8000);
        evt_start_scene(2, 30);
    }
}

void area_197() {
    if (!evt_flag(13)) {
        evt_set_flag(13);
        fld_run_cast_script(1);
        evt_start_scene(5, 0);
    }
    // Depends on the zone by which the previous area was left, not on the entry zone of this one.
    if (g_prev_area_zone == 5 && !evt_flag(15)) {
        fld_run_cast_script(2);
        evt_start_scene(5, 10);
    }
}

void area_logic() {
    // Runs ahead of the area's own case, for every area, and does nothing outside the flashback.
    area_stations();
    switch (g_area_number) {
    case 141: area_141(); break;
    case 142: area_142(); break;
    case 147:
        if (!evt_flag(53)) evt_set_flag(53);
        break;
    case 150: area_150(); break;
    case 172: area_172(); break;
    case 189:
        if (evt_flag(1)) g_effect_objects[0].flags |= k_skip;
        break;
    case 191: area_191(); break;
    case 193:
        if (!evt_flag(0)) {
            evt_set_flag(0);
            fld_call_module_party_preset(0);
            fld_run_cast_script(0);
        }
        break;
    case 197: area_197(); break;
    default: break;
    }
    // Outside the switch, so that an area without a case also goes on to the scenes. Without it
    // this state would stay current and the setup above would be run again.
    g_event_module_state = MODULE_STATE_SCENES;
}

// ---------------------------------------------------------------------------------------------
// Scene 1: the map tour of area 189

void scene_1() { tour::scene<g_module14_effect_slot>(); }

// ---------------------------------------------------------------------------------------------
// Scene 2: area 196's quake and battle 49, then area 191

// The zoom of sub-step 1: 1900 x (240 - wait) / 240 while the count runs.
void s2_0() {
    if (s0 != 2) return;
    g_scene_wait = 240;
    party_scaled_by_depth();
    g_scene_substep = 1;
}
void s2_1() {
    // The count is lowered before it is tested, so the first frame has 239 left and gives 1900 x 1
    // / 240 = 7. With 120 left the distance is 950, and the frame that reaches 0 goes straight on
    // to the final values.
    if (g_scene_wait != 0) --g_scene_wait;
    if (g_scene_wait != 0) {
        g_map_redraw = 2;
        g_camera_distance = static_cast<int16_t>(1900 * (240 - g_scene_wait) / 240);
        return;
    }
    g_camera_distance = 1900;
    fld_place_party_for_battle(0x248000, 0x168000, 37);
    g_map_redraw = 2;
    party_scaled_by_depth();
    g_scene_substep = 2;
}
// On the scripts' cue the rumble (and the area's next effect stage, 0 none) begins.
template <uint8_t Cue, uint8_t EffectStep, uint16_t Sound, uint16_t Wait, uint8_t Next>
void s2_rumble() {
    // s0 is a counter that the cast scripts and the sub-steps both move. Scene 2 waits here for 4,
    // 6 and 8, and the end of each quake adds one to tell the scripts that it is over. The effect
    // stages 1, 2 and 3 are set in that order along the way.
    if (s0 != Cue) return;
    if (EffectStep != 0) g_area_effect_step = EffectStep;
    sys_play_sound_effect(Sound);
    count_then(Wait, Next);
}
// A count of quake frames; the quake's offset is taken back when it ends.
template <uint8_t EffectStep, uint8_t Next>
void s2_quaking() {
    // A count of 30 gives 30 shaken frames; the call after them stops the quake and moves on.
    if (g_scene_wait != 0) {
        --g_scene_wait;
        quake(4);
        return;
    }
    quake_stop();
    if (EffectStep != 0) g_area_effect_step = EffectStep;
    ++s0;
    g_scene_substep = Next;
}
// The quake goes on while the camera comes down from 1900 over the last 180 frames.
void s2_7() {
    if (g_scene_wait != 0) {
        --g_scene_wait;
        quake(4);
        g_map_redraw = 2;
        // The count starts at 210, so the first 30 frames, with 209 to 180 left, shake at the full
        // 1900. With 179 left the distance is 1889, and with 90 left it is 950.
        if (g_scene_wait < 180) g_camera_distance = static_cast<int16_t>(1900 * g_scene_wait / 180);
        return;
    }
    quake_stop();
    g_camera_distance = 0;
    ++s0;
    g_scene_substep = 8;
}
void s2_8() {
    sys_play_sound_effect(k_sound_battle);
    // Battle 49, with 9 as the sub-step to go to. k_scene2 has no row 9; its next row is 10.
    evt_scene_battle(0x188000, 0x168000, 49, 9);
}
void s2_10() {
    go(191, 0x1e8000, 0x228000, 1, 11);
    evt_set_flag(4);
    // Has to be set before area 191's logic runs on arrival, since each of that area's blocks
    // tests flag 5.
    evt_set_flag(5);
}
void s2_11() {
    if (faded()) g_scene_substep = 12;
}
void s2_12() {
    if (s0 == 1) evt_scene_fade(0, 13);
}
void s2_13() {
    // The drawing is turned off once the fade out has ended; earlier, the picture would vanish in
    // the middle of the fade. The message then stands over an empty screen.
    if (!faded()) return;
    draw_none();
    evt_scene_message(112, 14);
}
void s2_15() {
    go(191, 0x490000, 0xd0000, 129, 16);
    no_fades();
}
void s2_16() {
    if (!faded()) return;
    draw_all();
    evt_scene_fade(1, 17);
}
void s2_17() {
    // The scene goes on when the scripts have put s0 back to 0.
    if (s0 != 0) return;
    CharacterRecord& r = character_8();
    r.knockout_count = 9;  // the story-stage byte that area 191's member lines read
    r.hp = 1;
    fld_unlock_player();
    evt_set_flag(6);
    evt_end_scene();
}
void s2_21() {
    if (!evt_message_open()) evt_finish_scene();
}
void s2_25() {
    if (evt_leader().state != 0) return;  // the step under way ends first
    fld_unlock_player();
    fld_run_cast_script(3);
    // Opens both ways onward in area 191: the arrival row that starts sub-step 29, and the block
    // of area_191 for entry zone 1.
    evt_set_flag(8);
    sys_add_item(0, 90, 1);
    evt_end_scene();
}
void s2_29() {
    fld_unlock_player();
    // Closes the arrival row that led here, which asks for flag 9 to be clear.
    evt_set_flag(9);
    fld_run_cast_script(4);
    evt_end_scene();
}
// The darkness of kind 145 moves the scene on by itself, so it needs a slot: without one the
// scene would stay at 31 with the player locked.
void s2_30() {
    if (s0 != 5) return;
    const uint8_t slot = evt_scene_spawn_and_wait(k_kind_message_dark, 0, 31);
    // With no free slot the old value stays, and this handler tries again while s0 is still 5.
    if (slot != 255) g_module14_effect_slot = slot;
}
void s2_32() { tour::to_area_189(0x18000000, 0xc000000, 33); }
void s2_33() {
    if (faded()) g_scene_substep = 34;
}
void leader_timer_step() { ++evt_leader().step_frames; }
// The way from sub-step 30 comes here with no count set: a count of 0 has run out already rather
// than wrapping round to 65535 frames.
void s2_34() {
    leader_timer_step();
    if (g_scene_wait != 0) --g_scene_wait;
    if (g_scene_wait == 0) evt_scene_message(4, 35);
}
void s2_35() {
    leader_timer_step();
    if (!evt_message_open()) g_scene_substep = 36;
}
void s2_36() {
    // Requests the change directly instead of through go(), which names a following sub-step of
    // the current scene; here scene 3 takes over from its sub-step 0.
    sys_request_area_change(150, 0x1c8000, 0x148000, 5);
    g_area_exit_fade = 0;
    tour::leave_area_189();
    evt_start_scene(3, 0);
}
// Each row carries its own sub-step number, so the numbers may have gaps. Sub-step 31 has no row
// because the darkness started by s2_30 moves the scene on to 32.
const SceneSubstep k_scene2[] = {
    {0, s2_0},
    {1, s2_1},
    {2, s2_rumble<4, 1, k_sound_quake, 30, 3>},
    {3, s2_quaking<0, 4>},
    {4, s2_rumble<6, 0, k_sound_quake, 60, 5>},
    {5, s2_quaking<2, 6>},
    {6, s2_rumble<8, 3, k_sound_rumble, 210, 7>},
    {7, s2_7},
    {8, s2_8},
    {10, s2_10},
    {11, s2_11},
    {12, s2_12},
    {13, s2_13},
    {14, [] { evt_scene_wait_message(15); }},
    {15, s2_15},
    {16, s2_16},
    {17, s2_17},
    {20, [] { evt_scene_message(125, 21); }},
    {21, s2_21},
    {25, s2_25},
    {29, s2_29},
    {30, s2_30},
    {32, s2_32},
    {33, s2_33},
    {34, s2_34},
    {35, s2_35},
    {36, s2_36},
};
void scene_2() { evt_scene_run_listed(k_scene2); }

// ---------------------------------------------------------------------------------------------
// Scene 3: area 150

void s3_0() {
    if (s0 == 2) go(150, 0x3c8000, 0x378000, 129, 1);
}
void s3_1() {
    if (s0 != 8) return;
    // Makes area_150 take its second block on the coming arrival, which sets the 60-frame wait
    // that s3_3 counts down.
    evt_set_flag(10);
    go(150, 0x158000, 0x230000, 3, 2);
    g_area_transition = k_fade_none;
    g_area_exit_fade = 4;
}
void s3_2() {
    if (faded()) g_scene_substep = 3;
}
void s3_3() {
    if (!evt_scene_countdown()) return;
    sys_start_fade(1);
    draw_all();
    ++s0;
    g_scene_substep = 4;
}
template <uint8_t Cue, int32_t X, int32_t Z, uint8_t Entry, uint8_t Next>
void s3_walk() {
    if (s0 != Cue) return;
    go(150, X, Z, Entry, Next);
    // The second walk shuts area_150's second block, so arriving again does not replay its script
    // or blank the screen.
    if (Cue == 24) evt_set_flag(11);
}
void s3_7() {
    if (s0 == 36) evt_scene_fade(0, 8);
}
void s3_8() {
    if (!faded()) return;
    draw_none();
    evt_scene_message(21, 9);
}
void s3_9() {
    if (evt_message_open()) return;
    // Takes back the 9 that s2_17 stored as the story stage, before the party records are
    // restored.
    character_8().knockout_count = 0;
    fld_restore_party_records();
    evt_request_services();
    g_scene_substep = 10;
}
void s3_10() {
    // Waits until the services requested by s3_9 are over. The area change must not be asked for
    // while that request is pending.
    if (g_mode_request != REQUEST_NONE) return;
    fld_lock_player();
    s0 = 0;
    evt_set_flag(12);
    go(150, 0x3c0000, 0x390000, 1, 11);
    no_fades();
}
void s3_11() {
    if (g_mode_request != REQUEST_NONE) return;
    draw_all();
    evt_scene_fade(1, 12);
}
void s3_12() {
    if (faded()) evt_finish_scene();
}
// Here the position in the table is the sub-step number, unlike scenes 2 and 4. The walk on cue 10
// is entry 4 and names 5 as the next, so an inserted row would shift every number after it.
const ModuleStateFn k_scene3[] = {
    s3_0, s3_1, s3_2, s3_3,
    s3_walk<10, 0x3c8000, 0xd0000, 131, 5>,
    s3_walk<24, 0x1a0000, 0x190000, 132, 6>,
    s3_walk<27, 0x3b0000, 0x368000, 133, 7>,
    s3_7, s3_8, s3_9, s3_10, s3_11, s3_12,
};
void scene_3() { evt_scene_run_substeps(k_scene3); }

// ---------------------------------------------------------------------------------------------
// Scene 4: areas 148, 149 and 167

// The ride of area 149 loops: once the view has come 20 cells along x, the window, the view and
// the first extra actor go back by 20 cells and the view position starts again.
void treadmill() {
    // The view position counts 256 units to a cell: 0x77FF - 0x63FF is 5120, or 20 x 256. The two
    // limits and k_cells must change together, or the picture would jump at the loop.
    constexpr int32_t k_loop_at = 0x77FF, k_loop_to = 0x63FF, k_cells = 20, k_shift = k_cells << 16;
    // A test for equality: the shift is made on a call that finds the position exactly at 0x77FF,
    // not on one that finds it past there.
    if (g_view_position_x != k_loop_at) return;
    g_window_origin_x += k_cells;
    g_view_actor.head.x += k_shift;
    g_view_target_x += k_shift;
    g_view_position_x = k_loop_to;
    // Read after the target has moved, so that the height belongs to the new place.
    const int16_t h = fld_ground_height(g_view_target_x, g_view_target_z);
    // The shift is done unsigned because the height may be negative. A height of -2 becomes
    // 0xFFFE0000, which is -2 in 16.16.
    g_view_actor.head.height = static_cast<int32_t>(static_cast<uint32_t>(h) << 16);
    fld_set_view_height(h);
    fld_rebuild_window_cells();
    ObjectHead& extra = g_extra_actors[0].head;
    extra.x += k_shift;
    extra.height = static_cast<int32_t>(static_cast<uint32_t>(fld_ground_height(extra.x, extra.z)) << 16);
}

void s4_0() {
    s0 = 0;
    // Closes the step hook's row in area 148, which would otherwise start this scene again.
    evt_set_flag(16);
    go(148, 0x180000, 0x268000, 130, 1);
}
void s4_1() {
    // The pan is asked for inside the condition: if no slot is free, the sub-step stays and asks
    // again on its next call. s4_2 does the same, and ends the scene without waiting for its pan
    // to finish.
    if (s0 == 1 && pan(-836, 644, 152)) g_scene_substep = 2;
}
void s4_2() {
    if (s0 == 2 && pan(-682, 512, 152)) evt_end_scene();
}
void s4_11() {
    // From sub-step 10 on, this scene takes its cues from s3 instead of s0.
    if (s3 == 24) evt_scene_fade(0, 12);
}
void s4_12() {
    if (!faded()) return;
    draw_none();
    evt_scene_message(20, 13);
}
void s4_14() {
    sys_set_flag(g_global_flags, 70);
    go(149, 0x1c0000, 0xc0000, 128, 15);
    no_fades();
    g_area_music = 39;
}
// The darkness of kind 141 moves the scene on from 17, so it needs a slot: nothing starts until
// one is free.
void s4_15() {
    if (!faded()) return;
    const uint8_t slot = evt_spawn_effect(k_kind_zoom_dark);
    if (slot == 255) return;
    g_module14_effect_slot = slot;
    treadmill();
    draw_all();
    evt_scene_fade(1, 16);
}
void s4_16() {
    if (!faded()) return;
    treadmill();
    evt_show_message(1);
    // The effect is touched only while it still runs; once it has ended, its slot may belong to
    // another effect.
    if (!evt_effect_ended(g_module14_effect_slot)) g_effect_objects[g_module14_effect_slot].mode = 2;
    g_scene_substep = 17;
}
void s4_18() {
    treadmill();
    if (evt_message_open()) return;
    // Stays here until the pan has a slot. The steps below therefore happen once, and the scroll
    // speed is halved a single time however often the pan is tried.
    if (!pan(-1210, 864, 120)) return;
    // Shorter than the pan's 120 frames, so s4_19 begins the fade out about 40 frames before the
    // camera comes to rest.
    g_scene_wait = 80;
    g_view_scroll_speed = static_cast<int16_t>(g_view_scroll_speed / 2);
    g_scene_substep = 19;
}
void s4_19() {
    treadmill();
    if (evt_scene_countdown()) evt_scene_fade(0, 20);
}
void s4_20() {
    if (!faded()) return;
    draw_none();
    evt_scene_message(2, 21);
}
void s4_22() {
    s3 = 32;
    go(167, 0x280000, 0x630000, 138, 23);
    no_fades();
    // The music of this part is number 140, which s4_23 loads itself once the area is up.
    no_music();
}
void s4_23() {
    if (!faded()) return;
    sys_start_fade(1);
    draw_all();
    sys_load_music(140);
    g_scene_substep = 24;
}
void s4_24() {
    // Needs both the scripts' cue 49 and the finished load. The load is not polled before the cue
    // has come, and the step to 50 lets the scripts go on.
    if (s3 != 49 || !sys_poll_load_done()) return;
    ++s3;
    evt_set_flag(17);
    evt_end_scene();
}
// The scene has two parts: sub-steps 0 to 2, started by the step hook, and 10 to 24, started by
// the arrival hook. Row 17 just keeps the ride looping until the darkness of kind 141 moves the
// scene on.
const SceneSubstep k_scene4[] = {
    {0, s4_0},
    {1, s4_1},
    {2, s4_2},
    {10, [] { cast_then(3, 11); }},
    {11, s4_11},
    {12, s4_12},
    {13, [] { evt_scene_wait_message(14); }},
    {14, s4_14},
    {15, s4_15},
    {16, s4_16},
    {17, treadmill},
    {18, s4_18},
    {19, s4_19},
    {20, s4_20},
    {21, [] { evt_scene_wait_message(22); }},
    {22, s4_22},
    {23, s4_23},
    {24, s4_24},
};
void scene_4() { evt_scene_run_listed(k_scene4); }

// ---------------------------------------------------------------------------------------------
// State table, talk and hooks

void run_scenes();
// Scene n stands at index 3 + n, from scene 1 at 4 to scene 7 at 10, so the order must be kept.
// run_scenes is declared ahead because it is an entry of the table and also reads it.
const ModuleStateFn k_states[] = {
    evt_module_start_area_logic, area_logic, run_scenes, plat_noop,
    scene_1, scene_2, scene_3, scene_4, scene_5, scene_6, scene_7, plat_noop, plat_noop,
};
static_assert(std::size(k_states) == 13);
void run_scenes() { evt_module_run_scene(k_states); }

template <int8_t Step, uint8_t Substep>
int8_t talk_and_go_on(FieldActor* actor, uint8_t*) {
    evt_take_with_scene(Step, Substep);
    // Moves the actor's script past the instruction it stands on, so that it goes on while the
    // scene runs.
    ++actor->script.program_counter;
    return 0;
}
const TalkHandlerFn k_talk[] = {
    tour::talk_member_line<8>, tour::talk_member_line<4>, tour::talk_member_line<2>,
    tour::talk_member_line<5>, tour::talk_member_line<6>, evt_talk_start_scene<5, 5>,
    talk_and_go_on<5, 30>, talk_and_go_on<7, 30>,
};
static_assert(std::size(k_talk) == 8);

constexpr uint8_t k_attribute_scene_2 = 166;

// The cells a step's destination covers: its own, and the next along each axis where the position
// has a fraction there.
bool covers_attribute(int32_t x, int32_t z, uint8_t attribute) {
    const int16_t tx = static_cast<int16_t>(x >> 16), tz = static_cast<int16_t>(z >> 16);
    // With x = 0x1e8000 and z = 0x220000, x has a fraction and z has none, so cells 30 and 31 of
    // row 34 are tested. A fraction on both axes gives four cells, and none on either gives one.
    const int16_t nx = (x & 0xFFFF) ? 1 : 0, nz = (z & 0xFFFF) ? 1 : 0;
    for (int16_t dz = 0; dz <= nz; ++dz)
        for (int16_t dx = 0; dx <= nx; ++dx)
            if (fld_read_attr_grid(static_cast<int16_t>(tx + dx), static_cast<int16_t>(tz + dz)) == attribute)
                return true;
    return false;
}

// The arrival rows of areas 141, 142 and 172 start their scenes without taking the arrival.
int8_t start_without_taking(int8_t step, uint8_t substep) {
    fld_lock_player();
    evt_start_scene(step, substep);
    // 0 is also what the hooks return when no row fits, so the caller sees an arrival that was not
    // taken.
    return 0;
}

// Takes x in fixed point but z as a cell number. In zone 0 the flags 21, 22 and 23 let sub-steps
// 0, 1 and 2 start one after another as x falls below 79.5, 73.5 and 64.5.
int8_t arrival_141(int32_t x, int32_t tz) {
    const bool zone0 = g_area_entry_zone == 0, zone1 = g_area_entry_zone == 1;
    if (zone0 && !evt_flag(21) && x < 0x4f8000 && evt_within(tz, 7, 14)) return start_without_taking(7, 0);
    if (zone0 && evt_flag(21) && !evt_flag(22) && x < 0x498000 && evt_within(tz, 9, 12))
        return start_without_taking(7, 1);
    if (zone0 && evt_flag(21) && evt_flag(22) && !evt_flag(23) && x < 0x408000 && evt_within(tz, 9, 12))
        return start_without_taking(7, 2);
    // The zone 1 rows also need global flag 122. Flags 25 and 26 put them in order, at x below
    // 57.5 and then below 45.5.
    const bool called = zone1 && sys_test_flag(g_global_flags, 122) && evt_within(tz, 49, 52);
    if (called && !evt_flag(25) && x < 0x398000) return start_without_taking(7, 3);
    if (called && evt_flag(25) && !evt_flag(26) && x < 0x2d8000) return start_without_taking(7, 4);
    return 0;
}

int8_t arrival_142(int32_t x, int32_t z) {
    const int32_t tx = x >> 16, tz = z >> 16;
    if (g_area_entry_zone == 1 && !evt_flag(28) && z < 0x1d8000 && evt_within(tx, 19, 22))
        return start_without_taking(7, 5);
    // Follows the scene that area_142 starts on entering by zone 3. The old music is faded before
    // number 159 is loaded.
    if (g_area_entry_zone == 3 && !evt_flag(31) && x < 0x2c8000 && evt_within(tz, 38, 41)) {
        sys_fade_out_music(10);
        sys_load_music(159);
        return start_without_taking(7, 10);
    }
    return 0;
}

}  // namespace
}  // namespace module14

void evt_module14_run() { evt_module_run_states(module14::k_states); }

int8_t evt_module14_talk(FieldActor* actor) { return evt_module_call_talk(module14::k_talk, actor); }

void evt_module14_send_to_area196() {
    // Actors 1 and 2 lose the lowest bit of their draw flags; the entry at 0 is left alone.
    for (int k = 1; k <= 2; ++k) g_party_actors[k].head.draw_flags &= static_cast<uint8_t>(~1);
    sys_request_area_change(196, 0x298000, 0x168000, 128);
    fld_lock_player();
    // Scene 2 then waits in s2_0 until s0 is 2.
    evt_start_scene(2, 0);
    tour::leave_area_189();
}

int8_t evt_module14_step_hook(int32_t x, int32_t z) {
    using namespace module14;
    if (g_area_number == 148) {
        if (g_area_entry_zone != 4) return 0;
        // x has to be exactly 115.5, the middle of cell 115, so a step that ends anywhere else
        // along x does not start the ride.
        if (!evt_flag(16) && x == 0x738000 && evt_within(z >> 16, 54, 55)) return evt_take_with_scene(4, 0);
        return 0;
    }
    if (g_area_number == 191 && evt_flag(5) && covers_attribute(x, z, k_attribute_scene_2))
        return evt_take_with_scene(2, 20);
    return 0;
}

int8_t evt_module14_arrival_hook(int32_t x, int32_t z) {
    using namespace module14;
    const int32_t tx = x >> 16, tz = z >> 16;
    switch (g_area_number) {
    case 141: return arrival_141(x, tz);
    case 142: return arrival_142(x, z);
    case 148:
        if (g_area_entry_zone != 0) return 0;
        // Flag 17 is set at the end of s4_24, so this row stays open until the second part of
        // scene 4 has been played through.
        if (!evt_flag(17) && tz == 28 && evt_within(tx, 18, 20)) return evt_take_with_scene(4, 10);
        return 0;
    case 172:
        if (g_area_entry_zone != 0) return 0;
        if (!evt_flag(19) && x < 0xb8000 && evt_within(tz, 63, 64)) return start_without_taking(6, 10);
        return 0;
    case 191:
        if (g_area_entry_zone == 0 && evt_within(tx, 29, 33) && evt_within(tz, 20, 21) && evt_flag(8) && !evt_flag(9))
            return evt_take_with_scene(2, 29);
        return 0;
    default: return 0;
    }
}

// A const object at namespace scope is private to its source file by default; extern makes this
// one visible to the others. The last field is the length of k_states, so it follows the table
// when a state is added.
extern const EventModule g_event_module_14 = {
    evt_module14_run, evt_module14_talk, evt_module14_step_hook, evt_module14_arrival_hook, nullptr,
    static_cast<uint8_t>(std::size(module14::k_states)),
};
