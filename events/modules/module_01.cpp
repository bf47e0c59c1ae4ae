// Story module 1: the first chapter. Module 0's last scene asks for area 9, whose load makes it
// current; its scenes play in areas 9, 10, 19, 8, 23, 22, 5, 7, 14, 0 and 13, with battles 2 and
// 3, the strike game of area 8, rests at the event inn and the departure of character 4. Scene
// 14 asks for area 15 and for module 2. This file holds the start state, the area logic, scenes 1
// to 9, the state table and the action zone; module_01_later.cpp the rest.
#include <cstring>
#include <iterator>

#include "battle/battle.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "core/ui/window_toolkit.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "events/modules/module_01.h"
#include "events/modules/modules.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "field/map/map_commands.h"
#include "field/map/map_window.h"
#include "field/objects/effect_slots.h"
#include "field/objects/placement.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"
#include "platform/input.h"

// Runs a story chapter as a state machine: evt_module01_run enters the table k_states, where the
// start state hands over to the area logic and the area logic to the scene runner. The area logic
// reads byte 2 and the story flags to pick the scene for an arrival, and a scene then moves
// through numbered sub-steps. The handlers wait on byte 0, which is also written from outside (a
// battle's victory hook, for one), and on messages, fades and the view. Where a scene reloads an
// area midway, byte 2 tells the area logic which arrival it is, and the sub-step says where to go
// on.
uint8_t g_module01_sunset_marks[2];

namespace module01 {
namespace {

constexpr uint8_t k_no_effect = 255;

// ---------------------------------------------------------------------------------------------
// Start state

void start_state() {
    // Area 9's logic starts scene 1 only with flag 0 clear and byte 2 at 0, so the flags and the
    // scratch bytes are wiped here before the state moves on to the area logic.
    fld_call_module_party_preset(0);
    sys_request_area_change(9, 0x570000, 0x40000, 7);
    std::memset(g_module_flags, 0, 4);
    evt_clear_script_scratch();
    g_event_module_state = MODULE_STATE_AREA_LOGIC;
}

// ---------------------------------------------------------------------------------------------
// Area logic: byte 2 tells the arrivals in one area apart. A row that returns leaves the area's
// later rows untested; the others fall through to them.

void redraw() { g_map_redraw = 2; }

// Flag 58 closes both rows. The first clears the scratch bytes before it starts scene 13; the
// second only pulls the camera back by 2560, a relative step that adds up if it is taken again.
void area_0() {
    if (s2 == 0 && !evt_flag(58)) {
        sys_load_music(0);
        evt_wait_for_load();
        evt_clear_script_scratch();
        g_field_draw_flags = 0;
        evt_start_scene(13);
    }
    if (s2 == 1 && !evt_flag(58)) {
        g_camera_distance += 2560;
        redraw();
    }
}

// Player flag bits 0 to 2 go up on the arrival with byte 2 = 0 and come down on the one with 2.
// The second uses XOR, which clears them only if they are still set, so the two arrivals have to
// stay paired.
void area_5() {
    if (s2 == 0 && !evt_flag(21)) {
        g_player_flags |= bit(0) | bit(1) | bit(2);
        s0 = 0;
        g_field_draw_flags = 0;
        evt_start_scene(12);
    }
    if (s2 == 1) {
        sys_load_music(8);
        evt_wait_for_load();
    }
    if (s2 == 2) {
        g_player_flags ^= bit(0) | bit(1) | bit(2);
        g_field_draw_flags = FIELD_DRAW_ALL;
        return;
    }
    if (s2 == 3) return;
    if (s2 == 4) {
        s0 = 0;
        // Scene 16 is a no-op in k_states, so starting it parks the module: no scene code runs
        // until another scene is started.
        evt_start_scene(16, 3);
        return;
    }
    if (s2 == 5) g_field_draw_flags = FIELD_DRAW_ALL;
}

// Byte 2 is not looked at here, so each arrival starts scene 11 from the top until flag 25 is set.
void area_7() {
    if (evt_flag(25)) return;
    fld_lock_player();
    s0 = 0;
    g_field_draw_flags = 0;
    evt_start_scene(11);
}

// The values of byte 2 come from the scenes: s5_12 leaves 2, s6_3 leaves 3 and s6_15 writes 4.
// Flags 6 and 5, set by s6_1 and s6_15, keep the two parts of scene 6 from starting again.
void area_8() {
    if (s2 == 2 && !evt_flag(6)) {
        g_player_flags |= bit(1) | bit(2);
        evt_start_scene(6, 0);
    }
    if (s2 == 3 && !evt_flag(5)) {
        sys_fade_out_music(10);
        evt_start_scene(6, 10);
    }
    // This is scene 6's own reload, so no scene is started and the sub-step s6_15 chose stays in
    // force. The scratch bytes are cleared because s6_16 waits for byte 0 to become 1 afresh.
    if (s2 == 4) {
        evt_clear_script_scratch();
        g_scene_wait = 0;
        sys_fade_out_music(10);
        g_field_draw_flags = FIELD_DRAW_ALL;
    }
}

// s1_0 reloads this same area with byte 2 = 1; without the test for 0 that reload would start
// scene 1 over instead of letting it go on.
void area_9() {
    if (evt_flag(0) || s2 != 0) return;
    g_field_draw_flags = 0;
    fld_lock_player();
    evt_start_scene(1);
}

constexpr uint8_t k_kind_top_gradient = 18;

// Scene 2 goes on in the sub-step it stands at: the arrivals with byte 2 of 0 and 7 are its own
// returns into the area.
void area_10() {
    if (s2 == 0 && !evt_flag(1)) {
        g_field_draw_flags = FIELD_DRAW_ALL;
        g_scene_step = 2;
    }
    if (s2 == 3 || s2 == 4) {
        g_player_flags |= bit(1);
        evt_start_scene(7);
        return;
    }
    if (s2 == 7 && !evt_flag(1)) {
        // Scene 2 frees what this slot names: 255 when nothing was spawned.
        g_scene_effect_slot = evt_spawn_effect(k_kind_top_gradient);
        g_scene_step = 2;
    }
    if (s2 == 8) g_field_draw_flags = FIELD_DRAW_ALL;
}

void area_13() {
    if (s2 == 1) g_field_draw_flags = FIELD_DRAW_ALL;
    // This comes after the draw flags are switched on for byte 2 = 1 and overrules them, so that
    // scene 14 starts with the field not drawn.
    if (evt_flag(60) && !evt_flag(62) && g_area_entry_zone == 1) {
        g_field_draw_flags = 0;
        fld_lock_player();
        evt_clear_scratch_bytes(0, 2);
        evt_start_scene(14);
    }
}

void area_14() {
    if (s2 != 0) return;
    if (!evt_flag(27)) {
        evt_clear_script_scratch();
        evt_end_scene();
    }
    // Flag 28 is set in the same pass, so the party preset and the camera step of 2944 are applied
    // once and do not add up on later arrivals.
    if (evt_flag(27) && !evt_flag(28)) {
        evt_clear_script_scratch();
        evt_set_flag(28);
        fld_call_module_party_preset(1);
        g_camera_distance += 2944;
        redraw();
    }
}

// Each arrival sets the flag the next stage tests, so only the first stage not yet reached runs.
void area_22() {
    // Flags 11 and 13 are set right here, but 12, 15 and 16 are set by s9_5, s9_11 and s9_20:
    // leaving before those sub-steps brings the same stage back on the next arrival. Once flag 16
    // is set no row matches, which lets the reloads from s9_23 and s9_24 carry scene 9 on at its
    // own sub-step.
    if (!evt_flag(11)) {
        evt_start_scene(9, 0);
        evt_set_flag(11);
    } else if (!evt_flag(12)) {
        evt_start_scene(9, 3);
    } else if (!evt_flag(13)) {
        fld_lock_player();
        evt_start_scene(9, 8);
        evt_set_flag(13);
    } else if (!evt_flag(15)) {
        evt_start_scene(9, 9);
    } else if (!evt_flag(16)) {
        evt_start_scene(9, 17);
    }
}

constexpr uint8_t k_kind_blend_quad = 17;

// Byte 2 is 3 and 4 on the reloads asked for by s8_6 and s8_14, where scene 8 simply goes on.
// s8_19 leaves 7, so the next arrival starts the scene at sub-step 55, the run-up to battle 2.
void area_23() {
    if (s2 == 0 && !evt_flag(9)) {
        evt_clear_script_scratch();
        evt_start_scene(8, 0);
    }
    if (s2 == 1 && !evt_flag(10)) {
        sys_fade_out_music(10);
        evt_start_scene(8, 19);
    }
    if (s2 == 2 && !evt_flag(10)) evt_start_scene(8, 55);
    if (s2 == 3) {
        evt_spawn_effect(k_kind_blend_quad);
        fld_call_module_party_preset(2);
    }
    if (s2 == 4 && !evt_flag(57)) {
        // s8_6 raised this flag for the reload before this one. It is taken down before the map
        // commands run, and flag 57 keeps the whole row to a single arrival. The field stays
        // undrawn until s8_17.
        g_event_scene_flags &= ~SCENE_FLAG_ALT_MAP;
        fld_run_map_commands();
        fld_cell_state_on(73, 12);
        g_field_draw_flags = 0;
        evt_set_flag(57);
        evt_set_flag(63);
    }
    if (s2 == 5) {
        s0 = 0;
        return;
    }
    if (s2 == 7) evt_start_scene(8, 55);
}

void clear_scene_state() {
    evt_clear_script_scratch();
    evt_end_scene();
    g_scene_wait = 0;
}

void area_logic() {
    switch (g_area_number) {
    case 0: area_0(); break;
    case 5: area_5(); break;
    case 7: area_7(); break;
    case 8: area_8(); break;
    case 9: area_9(); break;
    case 10: area_10(); break;
    case 13: area_13(); break;
    case 14: area_14(); break;
    case 17:
        evt_clear_script_scratch();
        evt_end_scene();
        break;
    case 22: area_22(); break;
    case 23: area_23(); break;
    case 16:
    case 33: clear_scene_state(); break;
    default: break;
    }
    // Written for every area, listed or not, so an area without logic of its own still gets on to
    // the scene runner.
    g_event_module_state = MODULE_STATE_SCENES;
}

// ---------------------------------------------------------------------------------------------
// Scene 1: area 9

void s1_0() {
    if (s0 != 1) return;
    s1 = s2 = 1;
    evt_scene_go_to_area(9, 0x470000, 0x1D0000, 3, 1);
}
void s1_1() {
    g_field_draw_flags = FIELD_DRAW_ALL;
    fld_start_view_script(0);
    g_scene_substep = 2;
}
void s1_2() {
    if (s0 != 30) return;
    // With flag 0 set area 9 no longer starts this scene. Byte 2 still holds the 1 from s1_0,
    // while area 10 takes up scene 2 on a 0, so the scratch bytes are cleared before the request.
    evt_set_flag(0);
    evt_clear_scratch_bytes(0, 2);
    evt_end_scene();
    sys_request_area_change(10, 0x2B0000, 0x200000, 3);
}
const ModuleStateFn k_scene1[] = {s1_0, s1_1, s1_2};
void scene_1() { evt_scene_run_substeps(k_scene1); }

// ---------------------------------------------------------------------------------------------
// Scene 2: area 10, entered four times

constexpr uint8_t k_fade_flash = 15, k_fade_flash_back = 16;

void s2_0() {
    if (s0 != 2) return;
    s1 = 1;
    evt_scene_go_to_area(10, 0x520000, 0x230000, 3, 1);
}
void s2_1() {
    if (s0 != 4) return;
    s1 = 2;
    sys_fade_out_music(10);
    sys_play_music(14, 8);
    // Raised after the new track is started and before the area load; it stays up across the
    // following loads until s2_10 toggles it off.
    g_player_flags |= k_keeps_music;
    evt_scene_go_to_area(10, 0x4F0000, 0x50000, 3, 2);
}
void s2_2() {
    if (s0 != 10) return;
    s1 = 3;
    // Tells area_10 to spawn the gradient effect on this arrival and keep its slot number, which
    // s2_4 needs in order to free it.
    s2 = 7;
    sys_fade_out_music(10);
    evt_scene_go_to_area(10, 0x600000, 0x120000, 3, 3);
}
void s2_3() {
    if (s0 != 1) return;
    sys_play_sound_effect(513);
    evt_scene_fade(k_fade_flash, 4);
}
void s2_4() {
    // The first fade must have ended before the second starts, since both are followed through
    // g_fade_busy. The effect is freed between the two, and its slot number is reset so that it is
    // not freed again.
    if (g_fade_busy) return;
    sys_start_fade(k_fade_flash_back);
    // The slot the area logic kept: 255 (nothing spawned) and anything past the pool free nothing.
    if (g_scene_effect_slot < EFFECT_OBJECT_COUNT) fld_clear_effect(g_scene_effect_slot);
    g_scene_effect_slot = k_no_effect;
    g_scene_substep = 8;
}
void s2_8() {
    if (g_fade_busy) return;
    s0 = 2;
    g_scene_substep = 9;
}
void s2_9() {
    if (s0 != 3) return;
    s1 = 4;
    s2 = 0;
    evt_scene_go_to_area(10, 0x5F0000, 0x310000, 3, 10);
}
void s2_10() {
    if (s0 != 1) return;
    // XOR works as a clear here because s2_1 raised the bit earlier in the same run of sub-steps;
    // passing through twice would raise it again.
    g_player_flags ^= k_keeps_music;
    s1 = 5;
    evt_scene_go_to_area(10, 0x4F0000, 0x50000, 0x85, 11);
}
void s2_11() {
    if (s0 != 1 || g_view_catch_up != 0) return;
    evt_set_flag(1);
    fld_unlock_player();
    g_player_flags |= bit(5) | bit(6);
    evt_clear_script_scratch();
    evt_end_scene();
}
// Indexed directly by the sub-step number, so the three empty entries keep s2_8 at index 8. s2_4
// jumps from 4 to 8, and no handler of this scene selects 5, 6 or 7.
const ModuleStateFn k_scene2[] = {s2_0, s2_1, s2_2, s2_3, s2_4, nullptr, nullptr, nullptr, s2_8, s2_9, s2_10, s2_11};
void scene_2() { evt_scene_run_substeps(k_scene2); }

// ---------------------------------------------------------------------------------------------
// Scene 3: area 19

// Each frame the camera distance moves by `step` and byte 3 counts; at 80 frames the distance is
// set to `end`.
void ramp_distance(int16_t step, int16_t end, uint8_t next) {
    g_camera_distance += step;
    redraw();
    // Byte 3 has to be 0 when a ramp begins, and is put back to 0 at the end so that the next ramp
    // can use it. Writing the end value outright removes any offset the starting distance had.
    if (++s3 != 80) return;
    g_camera_distance = end;
    s3 = 0;
    g_scene_substep = next;
}

void s3_0() {
    fld_start_view_script(0);
    fld_run_cast_script(0);
    g_scene_substep = 1;
}
// 80 frames of 32 make 2560, so a ramp that starts at 0 meets its end value without a jump. s3_2
// runs the same distance back to 0, and moves only in frames where byte 0 is 31.
void s3_1() { ramp_distance(32, 2560, 2); }
void s3_2() {
    if (s0 == 31) ramp_distance(-32, 0, 3);
}
void s3_3() {
    if (s0 != 40) return;
    sys_draw_menu_cursor(210, 60);
    if (g_pad1.pressed == 0) return;
    s0 = 41;
    g_scene_substep = 4;
}
void s3_4() {
    if (s0 != 42 || g_view_catch_up != 0) return;
    evt_set_flag(2);
    evt_finish_scene();
}
// Opens a second stretch of the scene: s3_4 finishes the first one, and none of the sub-steps 0 to
// 4 leads here.
void s3_10() {
    fld_run_cast_script(1);
    fld_start_view_script(5);
    g_scene_substep = 11;
}
// Only sets the goal and the speed; the caller has to move to a sub-step that waits for
// g_view_catch_up to reach 0, as s3_12 and s3_14 do.
void view_to(int32_t x) {
    g_view_target_x = x;
    g_view_target_z = evt_leader().z;
    g_view_scroll_speed = 32;
}
void s3_11() {
    if (s0 != 1) return;
    view_to(0x210000);
    g_scene_substep = 12;
}
void s3_12() {
    if (g_view_catch_up != 0) return;
    s0 = 2;
    g_scene_substep = 13;
}
void s3_13() {
    if (s0 != 3) return;
    // With STAY the sub-step repeats while the effect pool is full, so the view target is set on
    // the first try only and the pan alone is tried again.
    if (evt_scene_first_try()) view_to(0x160000);
    evt_scene_camera_pan(-462, 622, 20, WhenPoolFull::STAY, 14);
}
void s3_14() {
    if (g_view_catch_up != 0) return;
    s0 = 4;
    g_scene_substep = 17;
}
void s3_17() {
    if (s0 != 10) return;
    sys_play_music(20, 8);
    g_scene_substep = 18;
}
void s3_18() {
    if (s0 == 11) evt_scene_camera_pan(-682, 512, 20, WhenPoolFull::STAY, 19);
}
void s3_19() {
    if (s0 == 16) evt_scene_camera_pan(-858, 512, 20, WhenPoolFull::STAY, 20);
}
void s3_20() {
    if (s0 != 24) return;
    // Pool handling is written out here because the slot number is needed afterwards. The guard
    // keeps the music from being faded and started anew in each frame that finds no free slot.
    if (evt_scene_first_try()) {
        sys_fade_out_music(10);
        sys_play_music(19, 8);
    }
    const uint8_t slot = evt_start_camera_pan(-682, g_view_middle_angle, 512, 20);
    if (slot == k_no_effect) return;
    evt_scene_slot_taken();
    // Byte 3 carries the pan's slot to s3_21, which polls it for the end of the pan and then
    // clears the byte.
    s3 = slot;
    g_scene_substep = 21;
}
void s3_21() {
    if (!evt_effect_ended(s3)) return;
    g_player_flags |= bit(3);
    s3 = 0;
    s0 = 25;
    g_scene_substep = 22;
}
void s3_22() {
    if (s0 != 34) return;
    evt_set_flag(3);
    g_player_flags ^= bit(3);
    fld_unlock_player();
    evt_clear_scratch_bytes(1, 3);
    evt_end_scene();
}
const SceneSubstep k_scene3[] = {
    {0, s3_0},   {1, s3_1},   {2, s3_2},   {3, s3_3},   {4, s3_4},   {10, s3_10}, {11, s3_11}, {12, s3_12},
    {13, s3_13}, {14, s3_14}, {17, s3_17}, {18, s3_18}, {19, s3_19}, {20, s3_20}, {21, s3_21}, {22, s3_22},
};
void scene_3() { evt_scene_run_listed(k_scene3); }

// ---------------------------------------------------------------------------------------------
// Scene 5: area 8, the action zone's item

constexpr uint8_t k_character_leaving = 4;

// With character 4 leading, message 8 goes on to sub-step 2 and the item is taken. With another
// leader, message 7 goes to sub-step 1, which finishes the scene without setting flag 4, so
// zone_item can offer it again.
void s5_0() {
    if (evt_leader_id() == k_character_leaving) {
        fld_run_cast_script(0);
        evt_scene_message(8, 2);
    } else {
        evt_scene_message(7, 1);
    }
}
void s5_1() {
    if (evt_message_open()) return;
    evt_clear_script_scratch();
    evt_finish_scene();
}
void s5_2() {
    if (evt_message_open()) return;
    sys_play_sound_effect(259);
    g_player_flags |= bit(1) | bit(2) | bit(3) | bit(4);
    g_scene_substep = 10;
}
void s5_10() {
    fld_lock_player();
    evt_scene_go_to_area(8, 0x540000, 0x1D0000, 0x81, 11);
    g_area_music = 11;
}
void s5_11() {
    s0 = 2;
    fld_start_view_script(0);
    g_scene_substep = 12;
}
void s5_12() {
    if (s0 != 22) return;
    evt_set_flag(4);
    s1 = 1;
    evt_end_scene();
    // Makes the next load of area 8 start scene 6 at sub-step 0; see area_8.
    s2 = 2;
    fld_unlock_player();
    g_player_flags ^= bit(3);
    g_player_flags |= k_keeps_music;
    sys_add_item(0, 34, 1);
}
const SceneSubstep k_scene5[] = {{0, s5_0}, {1, s5_1}, {2, s5_2}, {10, s5_10}, {11, s5_11}, {12, s5_12}};
void scene_5() { evt_scene_run_listed(k_scene5); }

// ---------------------------------------------------------------------------------------------
// Scene 6: area 8, the departure of character 4 and the strike game

constexpr uint16_t k_message_item_found = 2;  // the system message of a treasure found
constexpr uint8_t k_treasure_flag_scene6 = 4;
constexpr uint8_t k_fade_leave = 4;
constexpr uint8_t k_kind_strike_partner = 21, k_kind_strike_clock = 85;
constexpr uint8_t k_script_animation_held = 0x40;  // the member's animation is the script's
constexpr uint16_t k_pad_strike = PAD_CROSS;
constexpr uint8_t k_strike_judged = 2, k_game_over = 0x80;

uint8_t& script_flags(uint8_t k) { return g_party_actors[k].state.script.flags; }

// The message number alone does not say which treasure was opened, so the treasure's own flag is
// tested too. Until both hold, the player keeps control and the scene just polls.
void s6_0() {
    if (g_message_id != k_message_item_found || !evt_message_finished()) return;
    if (!sys_test_flag(g_treasure_flags, k_treasure_flag_scene6)) return;
    fld_lock_player();
    s0 = 5;
    g_scene_substep = 1;
}
void s6_1() {
    evt_set_flag(6);
    fld_run_cast_script(2);
    s3 = 0;
    g_scene_substep = 2;
}
void s6_2() {
    if (s0 != 12) return;
    sys_fade_out_music(10);
    g_scene_substep = 3;
}
void s6_3() {
    if (s0 != 35) return;
    evt_end_scene();
    // The scene ends here and the player is free; byte 2 = 3 makes the next load of area 8 start
    // it again at sub-step 10.
    s1 = s2 = 3;
    s0 = 0;
    fld_unlock_player();
}
void s6_10() {
    if (s0 != 2) return;
    sys_play_music(10, 8);
    g_field_draw_flags = 0;
    fld_start_view_script(1);
    g_scene_substep = 11;
}
void s6_11() {
    if (s0 != 3) return;
    g_field_draw_flags = FIELD_DRAW_ALL;
    g_scene_substep = 12;
}
void s6_12() {
    if (s0 == 26) evt_scene_fade(k_fade_leave, 15);
}
// The party changes once the fade is over. Character 4 is taken off the roster, if a record
// exists, before the preset call, and byte 2 = 4 is in place before the load so that area_8 treats
// it as a continuation.
void s6_15() {
    if (g_fade_busy) return;
    s2 = 4;
    g_field_draw_flags = 0;
    if (CharacterRecord* r = sys_record_of_id(k_character_leaving)) r->roster &= ~ROSTER_PRESENT;
    fld_call_module_party_preset_b(0);
    evt_set_flag(5);
    evt_scene_go_to_area(8, 0x320000, 0x120000, 0x84, 16);
}
void s6_16() {
    if (evt_message_open() || s0 != 1) return;
    s0 = 2;
    g_scene_substep = 17;
}
void start_strike_game() {
    sys_play_music(9, 8);
    evt_spawn_effect(k_kind_strike_partner);
    evt_spawn_effect(k_kind_strike_clock);
}
void s6_17() {
    if (s0 != 5) return;
    start_strike_game();
    g_scene_substep = 18;
}
// A strike is the face button newly pressed alone; the partner's game judges it.
void s6_18() {
    // Tested before the pad, so no new strike begins once the game has ended. Byte 3 carries the
    // end and byte 2 the win, both as 0x80.
    if (s3 & k_game_over) {
        g_scene_substep = 20;
        script_flags(0) &= ~k_script_animation_held;
        return;
    }
    // Byte 1 is the exchange with the judge: 1 reports a strike, and while it reads 2 no further
    // strike is accepted.
    if (s1 == k_strike_judged || g_pad1.pressed != k_pad_strike) return;
    script_flags(0) |= k_script_animation_held;
    sys_play_sound_effect(527);
    evt_set_member_animation(0, 68);
    s1 = 1;
    g_scene_substep = 19;
}
// Waits for one exact point of the strike animation before returning to animation 5. The end of
// the game is not looked at here, so a strike under way plays out before s6_18 sees it.
void s6_19() {
    const ObjectHead& l = evt_leader();
    if (l.sequence_position != 12 || l.frame_timer != 1) return;
    evt_set_member_animation(0, 5);
    g_scene_substep = 18;
}
// A win (0x80 set in byte 2) sends 6 to byte 0 and goes to sub-step 25; a loss sends 7 and goes to
// 21, which sets up another round.
void s6_20() {
    const bool won = s2 & k_game_over;
    s0 = won ? 6 : 7;
    g_scene_substep = won ? 25 : 21;
}
// Replays the game after a loss. The old 0x80 in byte 3 must be gone before sub-step 18 runs
// again, or the new round would end in its first frame; byte 0 is not cleared, so its 31 stays.
void s6_21() {
    if (s0 != 30) return;
    s0 = 31;
    evt_clear_scratch_bytes(1, 3);
    g_scene_wait = 0;
    start_strike_game();
    script_flags(0) |= k_script_animation_held;
    script_flags(1) |= k_script_animation_held;
    fld_run_cast_script(5);
    g_scene_substep = 18;
}
void s6_25() {
    fld_run_cast_script(6);
    fld_start_view_script(2);
    g_scene_substep = 26;
}
void s6_26() {
    if (s0 != 15 || g_view_catch_up != 0) return;
    // Toggles off bit 4, which s5_2 raised when the item was taken.
    g_player_flags ^= bit(4);
    evt_set_flag(7);
    fld_unlock_player();
    evt_clear_scratch_bytes(1, 3);
    g_scene_wait = 0;
    evt_end_scene();
}
const SceneSubstep k_scene6[] = {
    {0, s6_0},   {1, s6_1},   {2, s6_2},   {3, s6_3},   {10, s6_10}, {11, s6_11}, {12, s6_12}, {15, s6_15},
    {16, s6_16}, {17, s6_17}, {18, s6_18}, {19, s6_19}, {20, s6_20}, {21, s6_21}, {25, s6_25}, {26, s6_26},
};
void scene_6() { evt_scene_run_listed(k_scene6); }

// ---------------------------------------------------------------------------------------------
// Scene 8: area 23, the sunset and battle 2

// Counts g_scene_wait up; true (and the count back at 0) in the frame it reaches `frames`.
bool count_to(uint16_t frames) {
    // Steps that count one after another can share the counter, since each leaves it at 0. It must
    // also be 0 at the first call, as the test is for equality; s8_0 sees to that for the waits of
    // 110, 180 and 110 frames.
    if (++g_scene_wait != frames) return false;
    g_scene_wait = 0;
    return true;
}

// Polls until the leader stands on tile x 27 or 28 with tile z at 35 or less, then takes control
// away and starts the cast, the view and the area effect together.
void s8_0() {
    const int32_t tx = evt_leader_tile_x();
    if ((tx != 27 && tx != 28) || evt_leader_tile_z() > 35) return;
    fld_lock_player();
    g_scene_wait = 0;
    s0 = 1;
    s3 = 0;
    g_module01_sunset_marks[0] = 0x7F;
    g_module01_sunset_marks[1] = 0;
    fld_run_cast_script(6);
    fld_start_view_script(0);
    g_area_effect_step = 1;
    g_scene_substep = 1;
}
// The tilt call both moves the view and reports whether it is still moving, so it has to be made
// each frame. The test of byte 0 comes first and holds the tilt back until 3 is reached.
void s8_1() {
    if (s0 == 3 && !fld_tilt_view(-90, -2)) g_scene_substep = 2;
}
void s8_2() {
    if (!count_to(110)) return;
    s0 = 5;
    sys_play_sound_effect(512);
    g_area_effect_step = 2;
    g_scene_substep = 3;
}
void s8_3() {
    if (!count_to(180)) return;
    sys_play_sound_effect(519);
    s0 = 8;
    g_scene_substep = 4;
}
void s8_4() {
    if (!fld_tilt_view(-60, 2)) g_scene_substep = 5;
}
void s8_5() {
    if (!count_to(110)) return;
    s0 = 15;
    g_scene_substep = 6;
}
void s8_6() {
    // All that area_23 reads on arrival, byte 2 and the flags, is set before the load is
    // requested. Flag 9 also stops scene 8 from starting at 0 again.
    if (s0 != 18) return;
    g_event_scene_flags |= SCENE_FLAG_ALT_MAP;
    s2 = 3;
    evt_set_flag(9);
    evt_scene_go_to_area(23, 0x480000, 0x60000, 0x87, 14);
}
void s8_14() {
    if (s0 != 20) return;
    s2 = 4;
    evt_scene_go_to_area(23, 0x4B0000, 0x50000, 0x88, 15);
}
void s8_16() {
    if (!evt_scene_countdown()) return;
    sys_play_sound_effect(516);
    evt_scene_message(19, 17);
}
// Calls the next handler directly, so the countdown from 120 starts in this same frame; the table
// entry for sub-step 16 then carries it on.
void s8_15() {
    g_scene_wait = 120;
    sys_fade_out_music(10);
    evt_scene_rest_stream(16);
    s8_16();
}
void s8_17() {
    if (evt_message_open()) return;
    evt_scene_fade(EVT_FADE_REST_LIGHT, 18);
    g_field_draw_flags = FIELD_DRAW_ALL;
}
void s8_18() {
    if (g_fade_busy) return;
    s0 = 6;
    fld_restore_party_records();
    sys_play_music(29, 8);
    g_player_flags |= k_keeps_music;
    g_scene_substep = 19;
}
// Gives control back and leaves 7 in byte 2, the value that makes area_23 start the scene at 55 on
// the next load.
void s8_19() {
    if (s0 != 11) return;
    fld_unlock_player();
    s2 = 7;
    s3 = 0;
    g_scene_substep = 0;
}
constexpr uint8_t k_formation_sunset = 2;
void s8_55() {
    if (s0 != 31) return;
    fld_start_view_script(1);
    g_scene_substep = 56;
}
// The party is placed for the formation before the battle is requested; s8_57 makes the request
// once byte 0 has reached 35. Both calls must name the same formation.
void s8_56() {
    if (s0 != 32) return;
    fld_place_party_for_battle(0x1E0000, 0x1A0000, k_formation_sunset);
    fld_start_view_script(2);
    g_scene_substep = 57;
}
// The battle's victory hook writes byte 0 = 36.
void s8_57() {
    if (s0 != 35) return;
    btl_request_battle(k_formation_sunset);
    g_scene_substep = 58;
}
void s8_58() {
    if (s0 != 36) return;
    g_player_flags ^= k_keeps_music;
    g_scene_substep = 59;
}
void s8_59() {
    s0 = 40;
    g_scene_substep = 60;
}
void s8_60() {
    if (s0 != 40) return;
    s1 = s2 = 0;
    evt_end_scene();
    g_scene_wait = 0;
    fld_unlock_player();
    // Closes the rows of area_23 for byte 2 = 1 and 2, so these parts of the scene do not start
    // again.
    evt_set_flag(10);
}
const SceneSubstep k_scene8[] = {
    {0, s8_0},   {1, s8_1},   {2, s8_2},   {3, s8_3},   {4, s8_4},   {5, s8_5},   {6, s8_6},
    {14, s8_14}, {15, s8_15}, {16, s8_16}, {17, s8_17}, {18, s8_18}, {19, s8_19}, {55, s8_55},
    {56, s8_56}, {57, s8_57}, {58, s8_58}, {59, s8_59}, {60, s8_60},
};
void scene_8() { evt_scene_run_listed(k_scene8); }

// ---------------------------------------------------------------------------------------------
// Scene 9: area 22, the cells and battle 3

constexpr uint16_t k_player_lock_bit = bit(8);

void s9_0() {
    g_player_flags |= k_player_lock_bit;
    g_scene_substep = 1;
}
void s9_1() { evt_scene_message(1, 2); }
void s9_2() {
    if (evt_message_open()) return;
    g_player_flags &= ~k_player_lock_bit;
    evt_end_scene();
    s0 = 0;
}
// A trigger strip on tile row z = 13, between x 91 and 94. The lock bit raised here is held
// through the message and released by s9_5.
void s9_3() {
    if (evt_leader_tile_z() != 13 || !evt_within(evt_leader_tile_x(), 91, 94)) return;
    g_player_flags |= k_player_lock_bit;
    g_scene_substep = 4;
}
void s9_4() { evt_scene_message(2, 5); }
// Writes a block of two by two cells, one value per z row. s9_8's call with (81, 31, 192, 161)
// puts 192 on (81, 31) and (82, 31), and 161 on (81, 32) and (82, 32).
void set_attr_square(int16_t x, int16_t z, uint8_t top, uint8_t bottom) {
    fld_set_attr_grid(x, z, top);
    fld_set_attr_grid(static_cast<int16_t>(x + 1), z, top);
    fld_set_attr_grid(x, static_cast<int16_t>(z + 1), bottom);
    fld_set_attr_grid(static_cast<int16_t>(x + 1), static_cast<int16_t>(z + 1), bottom);
}
// Sub-step 6 has no handler: the step entry writes 8.
void s9_5() {
    if (evt_message_open()) return;
    set_attr_square(81, 31, 0, 0);
    g_player_flags &= ~k_player_lock_bit;
    evt_set_flag(12);
    g_scene_substep = 6;
}
// Puts 192 and 161 on the block of cells that s9_5 had set to 0, and only then frees the player.
void s9_8() {
    if (s0 != 7) return;
    set_attr_square(81, 31, 192, 161);
    fld_unlock_player();
    g_scene_substep = 9;
}
void s9_9() {
    if (evt_leader_tile_x() == 65 && evt_leader_tile_z() == 9) g_scene_substep = 11;
}
// Byte 0 decides the branch: 30 runs cast script 2 and goes by way of 12 and 13, 50 runs script 4
// and goes to 14. Both end in close_far_cells; other values keep waiting.
void s9_11() {
    if (s0 != 30 && s0 != 50) return;
    const bool first = s0 == 30;
    fld_run_cast_script(first ? 2 : 4);
    evt_set_flag(15);
    g_scene_substep = first ? 12 : 14;
}
void s9_12() {
    if (s0 != 33) return;
    fld_run_cast_script(3);
    fld_start_view_script(1);
    g_scene_substep = 13;
}
// The far cells close again behind the party. Sub-step 15 has no handler.
void close_far_cells(uint8_t next) {
    // The values differ by column here (192 at x = 4, 161 at x = 3), so set_attr_square, which
    // differs by row, cannot do this.
    g_scene_substep = next;
    fld_set_attr_grid(4, 7, 192);
    fld_set_attr_grid(4, 8, 192);
    fld_set_attr_grid(3, 7, 161);
    fld_set_attr_grid(3, 8, 161);
    fld_unlock_player();
}
void s9_13() {
    if (g_view_catch_up == 0 && s0 == 34) close_far_cells(15);
}
void s9_14() {
    if (s0 == 53) close_far_cells(17);
}
// Idles until flag 18 is set, which s9_37 does after battle 3.
void s9_17() {
    if (evt_flag(18)) evt_end_scene();
}
void s9_18() { evt_scene_message(12, 19); }
void s9_19() { evt_scene_wait_message(20); }
// 60 takes the scene on towards 23 and sets flag 16, so area_22 stops restarting it; 70 gives
// control back and returns to the idle sub-step 17. Other values keep waiting.
void s9_20() {
    if (s0 == 60) {
        evt_set_flag(16);
        fld_run_cast_script(5);
        g_scene_substep = 21;
    } else if (s0 == 70) {
        fld_unlock_player();
        g_scene_substep = 17;
    }
}
// Hands on without waiting: 21 and 22 lead to 23, and 32 to 34 lead to 35. It needs a listed
// handler at the next number.
void s9_pass() { ++g_scene_substep; }
void s9_23() {
    if (s0 == 69) evt_scene_go_to_area(22, 0x540000, 0x70000, 0x86, 24);
}
// Flag 29 picks the entry: the first pass uses 0x87 and sets the flag, later ones use 0x8E.
void s9_24() {
    if (s0 != 4) return;
    uint8_t entry = 0x8E;
    if (!evt_flag(29)) {
        evt_set_flag(29);
        entry = 0x87;
    }
    evt_scene_go_to_area(22, 0x3D0000, 0x470000, entry, 25);
}
void s9_25() {
    if (s0 != 9) return;
    fld_unlock_player();
    g_player_flags ^= bit(3);
    g_scene_substep = 26;
}
// The way out of the area's lower hall.
void s9_exit_check() {
    const ObjectHead& l = evt_leader();
    if ((l.z != 0x480000 && l.z != 0x488000) || !evt_within(l.x, 0x3E0000, 0x3F8000)) return;
    evt_start_scene(10, 0);
    fld_lock_player();
    sys_request_area_change(22, 0x540000, 0xA0000, 0x8C);
}
void s9_26() {
    if (evt_leader_tile_z() <= 42 && evt_within(evt_leader_tile_x(), 61, 63)) {
        g_scene_substep = 30;
        sys_play_sound_effect(0x1206);
        fld_lock_player();
    }
    s9_exit_check();
}
// Returns to the polling of s9_26 when the area was entered through zone 4.
void s9_27() {
    if (g_area_entry_zone == 4) g_scene_substep = 26;
}
void s9_30() {
    sys_play_sound_effect(514);
    s0 = 101;
    fld_run_cast_script(9);
    fld_start_view_script(0);
    g_scene_substep = 31;
}
void s9_31() {
    if (s0 != 102) return;
    sys_fade_out_music(10);
    sys_play_music(25, 8);
    g_scene_substep = 32;
}
constexpr uint8_t k_formation_cells = 3;
// Same order as for battle 2: place the party, wait for byte 0 to reach 108, then request the
// battle with the same formation number.
void s9_35() {
    if (s0 != 104) return;
    fld_place_party_for_battle(0x3F0000, 0x320000, k_formation_cells);
    g_scene_substep = 36;
}
// The battle's victory hook writes byte 0 = 109.
void s9_36() {
    if (s0 != 108) return;
    btl_request_battle(k_formation_cells);
    g_scene_substep = 37;
}
// Flag 18 lets s9_17 end the scene, and flag 63, which area_23 had set, is taken back.
void s9_37() {
    if (s0 != 109) return;
    evt_set_flag(18);
    evt_clear_flag(63);
    fld_run_cast_script(10);
    g_scene_substep = 38;
}
void s9_38() {
    sys_play_sound_effect(515);
    s0 = 110;
    g_scene_substep = 39;
}
void s9_39() {
    if (s0 != 120) return;
    g_player_flags |= bit(5);
    fld_unlock_player();
    s1 = 0;
    g_scene_substep = 45;
}
void s9_40() { evt_scene_go_to_area(22, 0x2A0000, 0x490000, 0x8D, 41); }
void s9_41() {
    fld_unlock_player();
    g_scene_substep = 45;
}
const SceneSubstep k_scene9[] = {
    {0, s9_0},     {1, s9_1},     {2, s9_2},     {3, s9_3},   {4, s9_4},   {5, s9_5},   {8, s9_8},
    {9, s9_9},     {11, s9_11},   {12, s9_12},   {13, s9_13}, {14, s9_14}, {17, s9_17}, {18, s9_18},
    {19, s9_19},   {20, s9_20},   {21, s9_pass}, {22, s9_pass}, {23, s9_23}, {24, s9_24}, {25, s9_25},
    {26, s9_26},   {27, s9_27},   {30, s9_30},   {31, s9_31}, {32, s9_pass}, {33, s9_pass}, {34, s9_pass},
    {35, s9_35},   {36, s9_36},   {37, s9_37},   {38, s9_38}, {39, s9_39}, {40, s9_40}, {41, s9_41},
    {45, s9_exit_check},
};
void scene_9() { evt_scene_run_listed(k_scene9); }

// ---------------------------------------------------------------------------------------------
// State table, action zone

void run_scenes();
// The first three entries are the module states; scene n stands at index n + 3, so scene 5 is
// entry 8. The no-ops hold the places of scenes without code, and removing one would shift all
// later scenes.
const ModuleStateFn k_states[] = {
    start_state, area_logic, run_scenes,
    plat_noop,  // scene 0
    scene_1,  scene_2,  scene_3,
    plat_noop,  // scene 4
    scene_5,  scene_6,
    plat_noop,  // scene 7: parked by the area logic
    scene_8,  scene_9,  scene_10, scene_11, scene_12, scene_13, scene_14, scene_15,
    plat_noop,  // scene 16
    scene_17, scene_18,
    plat_noop,  // scene 19
    scene_20, scene_21, scene_22, scene_23,
};
void run_scenes() { evt_module_run_scene(k_states); }

// Area 8's zone, recorded twice: both records lead to the same handler.
constexpr TriggerZone k_zones[] = {
    {8, 50, 22, 7, 2},
    {8, 50, 22, 7, 2},
};
// Open from the end of scene 3 (flag 3) until the item is taken (flag 4, set in s5_12).
void zone_item() {
    if (evt_flag(3) && !evt_flag(4)) evt_take_with_scene(5);
}
// Matched to k_zones by position. The assertion catches a differing length but not a wrong order.
const ZoneHandlerFn k_zone_handlers[] = {zone_item, zone_item};
static_assert(std::size(k_zones) == std::size(k_zone_handlers));

}  // namespace
}  // namespace module01

void evt_module01_run() { evt_module_run_states(module01::k_states); }

int8_t evt_module01_action(int32_t tile_x, int32_t tile_z) {
    return evt_module_action(module01::k_zones, module01::k_zone_handlers,
                             static_cast<uint8_t>(std::size(module01::k_zones)), tile_x, tile_z);
}

// A const object at namespace scope is local to its file by default; extern makes this one visible
// to other files.
extern const EventModule g_event_module_01 = {
    evt_module01_run, evt_module01_talk, evt_module01_step_hook, evt_hook_return_false, evt_module01_action,
    static_cast<uint8_t>(std::size(module01::k_states)),
};
