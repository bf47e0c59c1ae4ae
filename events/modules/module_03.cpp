// Story module 3: the third chapter, current once module 2 hands over. It plays in areas 37, 38,
// 39, 41, 45, 50, 51, 56, 69, 71 and 99, fights battle 16 in scene 3 and ends in area 71 with
// scene 8, which asks for module 4.
#include <cstring>
#include <iterator>

#include "battle/battle.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/flow/game_loop.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/modules/chapter_steps.h"
#include "events/modules/modules.h"
#include "events/scene_toolkit.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_commands.h"
#include "field/map/map_window.h"
#include "field/objects/animation.h"
#include "field/objects/placement.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"
#include "platform/sound/sound_output.h"
#include "platform/threads.h"

using namespace chapter;

namespace module03 {
namespace {

constexpr uint8_t k_kind_flash = 20, k_kind_pillar = 34, k_kind_burst = 35, k_kind_glow = 37;
constexpr uint16_t k_sound_flash = 515;

// ---------------------------------------------------------------------------------------------
// Start state and area logic

void start_state() {
    // Stands first in k_states, so the four flag bytes start at zero before area_logic reads any
    // flag. Later passes through area_logic leave them as they are, which is how story progress
    // survives an area change.
    g_event_module_state = MODULE_STATE_AREA_LOGIC;
    std::memset(g_module_flags, 0, 4);
}

// Called as the last act of area_logic, so an area's set-up is finished before run_scenes gets its
// first turn there.
void scenes_next() { g_event_module_state = MODULE_STATE_SCENES; }

// The story comes here twice, and the flags tell the visits apart. Flag 1 comes from s1_4 and flag
// 2, set by s1_7, closes the first visit; flag 24 comes from area_69 and flag 25, set by s5_14,
// closes the second.
void area_45() {
    if (evt_flag(1) && !evt_flag(2)) {
        fld_lock_player();
        fld_call_module_party_preset(0);
        evt_clear_script_scratch();
        fld_set_view_height(448);
        g_camera_distance = 700;
        fld_start_view_script(1);
    }
    // Unlike the first visit, this one leaves the script scratch alone: scene 5 arrives with s0 at
    // 8 and s5_4 waits for 9. Drawing, turned off by s5_2, has to come back here because no
    // sub-step of scene 5 does it before the next area.
    if (evt_flag(24) && !evt_flag(25)) {
        fld_lock_player();
        g_view_tilt = -748;
        g_view_yaw = 886;
        fld_start_view_script(2);
        g_field_draw_flags = FIELD_DRAW_ALL;
    }
}

// The zone 0 rows come first; the zone 1 row is tested after them all the same.
void area_69() {
    if (g_area_entry_zone == 0 && !evt_flag(22)) {
        fld_run_cast_script(3);
        evt_set_flag(22);
    }
    // Flag 22 may have been set a few lines up in this same run, so its test also passes on the
    // first visit. What really decides is that g_prev_area_zone is 1 and flag 24 is still down.
    if (g_area_entry_zone == 0 && evt_flag(22) && g_prev_area_zone == 1 && !evt_flag(24)) {
        fld_lock_player();
        sys_fade_out_music(8);
        sys_play_music(20, 8);
        g_player_flags |= k_keeps_music;
        fld_run_cast_script(5);
        // Flag 24 does three jobs: it keeps this branch from running again, stops the area's edges
        // from answering in the step hook, and selects the second visit in area_45.
        evt_set_flag(24);
        // Scene 5 is entered at sub-step 2, past the parked message steps 0 and 1, and there waits
        // for s0 to become 8.
        evt_start_scene(5, 2);
    }
    if (g_area_entry_zone == 1 && !evt_flag(23)) {
        fld_call_module_party_preset_b(0);
        fld_run_cast_script(4);
        sys_play_sound_effect(513);
        evt_set_flag(23);
    }
}

// Each break leaves only the switch, the early one for area 99 included, so scenes_next is reached
// on every path. A return inside a case would leave the module in the area logic state and run the
// set-up again.
void area_logic() {
    switch (g_area_number) {
    case 37:
        // s4_2 turns drawing off before it sends the party here, and this turns it on again. The
        // later return to area 37 from s4_6 comes with flag 21 already set and skips it.
        if (!evt_flag(21)) g_field_draw_flags = FIELD_DRAW_ALL;
        break;
    case 38:
        fld_set_attr_grid(12, 28, 0);
        fld_set_attr_grid(12, 30, 0);
        break;
    case 39:
        // Until flag 3 is set the area stays undrawn on arrival; s3_1 turns drawing on once its
        // message has closed.
        if (!evt_flag(3)) {
            evt_clear_script_scratch();
            g_field_draw_flags = 0;
        }
        break;
    case 41:
        if (!evt_flag(3)) {
            evt_clear_script_scratch();
            // s3_4 counts this 60 down, but only after the fade has ended, so it is a pause on top
            // of the fade and not alongside it.
            g_scene_wait = 60;
            g_view_tilt = -836;
            g_view_middle_angle = 0;
            g_view_yaw = 270;
            fld_run_cast_script(0);
        }
        break;
    case 45: area_45(); break;
    case 50: evt_clear_script_scratch(); break;
    case 56:
        // Runs once, for the entry through zone 1; the flag is set before the script starts, so
        // coming back does not replay it.
        if (g_area_entry_zone == 1 && !evt_flag(15)) {
            evt_set_flag(15);
            evt_clear_script_scratch();
            fld_run_cast_script(0);
        }
        break;
    case 69: area_69(); break;
    case 71:
        // While flag 30 is down the three cells (25, 119), (25, 120) and (25, 121) get attribute
        // 80. s8_20 raises the flag at the end of the chapter, and later visits leave the cells as
        // the map has them.
        if (!evt_flag(30))
            for (int16_t z = 119; z <= 121; ++z) fld_set_attr_grid(25, z, 80);
        break;
    case 99:
        // Flag 27 is set by the zone 3 branch below. From then on this area needs no set-up, which
        // matters because scenes 6 and 7 themselves request area 99 again.
        if (evt_flag(27)) break;
        if (g_area_entry_zone == 2) {
            g_field_draw_flags = FIELD_DRAW_ALL;
        } else if (g_area_entry_zone == 3) {
            // Prepares scene 6 from sub-step 6: the view is aimed at tile position (5.5, 11.5),
            // drawing stays off, and s6_6 turns it on after counting the 30. The scratch is
            // cleared before the cast script starts, so the script's own values are not lost.
            fld_lock_player();
            evt_clear_script_scratch();
            g_view_target_x = 0x58000;
            g_view_target_z = 0xb8000;
            fld_run_cast_script(1);
            g_field_draw_flags = 0;
            evt_set_flag(27);
            g_scene_wait = 30;
            evt_start_scene(6, 6);
        }
        break;
    default: break;
    }
    scenes_next();
}

// ---------------------------------------------------------------------------------------------
// What the scenes share

void flash() {
    evt_spawn_effect(k_kind_flash);
    sys_play_sound_effect(k_sound_flash);
}
void music(uint8_t n) {
    sys_fade_out_music(8);
    sys_play_music(n, 8);
}
// The music stops for sound stream n.
void pause_for_stream(uint32_t n) {
    plat_pause_music();
    sys_play_sound_stream(n);
}
// Once the stream has ended the area's music plays again and the scripts are told.
void resume_after_stream(uint8_t next) {
    // Meant to be called on every run of its sub-step: it leaves without effect until the stream
    // is done, then acts once, because changing the sub-step takes it out of turn. In s3_15, for
    // example, s0 goes from 29 to 30 and s3_16 then waits for 31.
    if (!sys_sound_stream_done()) return;
    sys_play_music(g_current_music, 8);
    ++s0;
    g_scene_substep = next;
}

// ---------------------------------------------------------------------------------------------
// Scenes 1 and 2: area 51, the gene, and on to area 39

void s1_0() {
    fld_run_cast_script(0);
    s0 = 1;
    g_scene_substep = 1;
}
// Cue and Next are template arguments because the scene tables hold plain function pointers. The
// test is for equality: if s0 ran past Cue before this step was reached, the scene would stay
// here, so script cues and table order must be changed together.
template <uint8_t Cue, uint8_t Next>
void s1_flash() {
    if (s0 != Cue) return;
    flash();
    g_scene_substep = Next;
}
void s1_4() {
    if (s0 != 50) return;
    // The second argument is a party slot, so character id 0 is first looked up in
    // g_character_slot_of_id.
    sys_learn_ability(151, g_character_slot_of_id[0], false, false);
    g_owned_genes |= 1u << 0;
    // Must be set before the new area's logic runs, since area_45 picks its first set-up by this
    // flag.
    evt_set_flag(1);
    evt_scene_go_to_area(45, 0x280000, 0x350000, 134, 5);
    // Music and transition are written after the request, and the same order is kept wherever this
    // module adjusts an area change. The last argument of the request is the sub-step that takes
    // over, here s1_5.
    g_area_music = 47;
    g_area_transition = 255;
}
void s1_5() {
    pan(-794, 864, 240);
    count_then(32, 6);
}
void s1_6() {
    if (evt_scene_countdown()) g_scene_substep = 7;
}
void s1_7() {
    if (s0 != 2) return;
    evt_set_flag(2);
    g_player_flags |= k_keeps_music;
    // The plain request is used because no sub-step of this scene follows it: scene 3 takes over
    // from its start, and s3_0 waits out the fade in the new area.
    sys_request_area_change(39, 0x290000, 0x270000, 5);
    g_area_transition = 255;
    g_area_exit_fade = 0;
    evt_start_scene(3, 0);
}
const ModuleStateFn k_scene1[] = {s1_0, s1_flash<40, 2>, s1_flash<41, 3>, s1_flash<42, 4>, s1_4, s1_5, s1_6, s1_7};
void scene_1() { evt_scene_run_substeps(k_scene1); }

void s2_0() {
    fld_run_cast_script(1);
    s0 = 10;
    g_scene_substep = 1;
}
void s2_1() {
    // Enters scene 1 at sub-step 1, so s1_0 neither runs its cast script nor puts s0 back to 1. s0
    // is still 40, the very cue s1_flash<40, 2> waits for.
    if (s0 == 40) evt_start_scene(1, 1);
}
const ModuleStateFn k_scene2[] = {s2_0, s2_1};
void scene_2() { evt_scene_run_substeps(k_scene2); }

// ---------------------------------------------------------------------------------------------
// Scene 3: areas 39 and 41, battle 16

constexpr uint8_t k_formation = 16;

// As s1_flash, but the cue leaves a story flag behind instead of an effect and a sound. Used once
// in scene 3, for cue 24 and flag 4.
template <uint8_t Cue, uint8_t Flag, uint8_t Next>
void wait_set_flag() {
    if (s0 != Cue) return;
    evt_set_flag(Flag);
    g_scene_substep = Next;
}

void s3_0() {
    if (g_fade_busy == 0) evt_scene_message(1, 1);
}
void s3_1() {
    if (evt_message_open()) return;
    sys_start_fade(1);
    g_field_draw_flags = FIELD_DRAW_ALL;
    fld_run_cast_script(0);
    fld_start_view_script(0);
    g_scene_substep = 2;
}
void s3_2() {
    if (s0 != 34) return;
    // Drawing is cut in the same step as the sound and stays off through the area change; s3_4
    // brings it back in area 41.
    g_field_draw_flags = 0;
    sys_play_sound_effect(k_sound_flash);
    count_then(45, 3);
}
void s3_3() {
    if (!evt_scene_countdown()) return;
    // The complement is an int after promotion, so it is cast back to the 16 bits of the flags.
    // The bit is dropped before the request because area 41 gets music of its own, 49.
    g_player_flags &= static_cast<uint16_t>(~k_keeps_music);
    evt_scene_go_to_area(41, 0x230000, 0x2d0000, 5, 4);
    g_area_music = 49;
}
// Area 41's logic counts 60 on arrival; nothing else would bring the wait down.
void s3_4() {
    // The order of the two tests matters: while the fade is busy the countdown is not called, so
    // none of the 60 is used up.
    if (g_fade_busy != 0 || !evt_scene_countdown()) return;
    sys_start_fade(1);
    g_field_draw_flags = FIELD_DRAW_ALL;
    s0 = 1;
    g_scene_substep = 5;
}
void s3_5() {
    if (s0 != 2) return;
    pan(-682, 512, 128);
    // Sub-step 50 sits between 5 and 6. It only changes the music at s0 equal to 9 and then goes
    // on to 6.
    g_scene_substep = 50;
}
void s3_50() {
    if (s0 != 9) return;
    music(85);
    g_scene_substep = 6;
}
void s3_7() {
    if (s0 != 37) return;
    // Ends the first-visit set-up of areas 39 and 41, whose logic tests this flag.
    evt_set_flag(3);
    // s3_8 waits for s1 to become 21, so the value is cleared before that wait starts. The player
    // is unlocked below and can move while sub-steps 8 and 9 are still waiting.
    s1 = 0;
    fld_restore_party_records();
    fld_unlock_player();
    g_scene_substep = 8;
}
void s3_8() {
    if (s1 != 21) return;
    evt_set_flag(5);
    g_scene_substep = 9;
}
void s3_9() {
    if (s0 != 43) return;
    g_player_flags |= k_keeps_music;
    evt_set_flag(6);
    evt_end_scene();
}
void s3_10() {
    fld_lock_player();
    cast_then(5, 11);
}
void s3_11() {
    if (s0 != 15) return;
    const ObjectHead& l = evt_leader();
    // The party is placed around the leader's position first and the battle requested after. Both
    // calls must name the same formation.
    fld_place_party_for_battle(l.x, l.z, k_formation);
    btl_request_battle(k_formation);
    g_scene_substep = 12;
}
// The battle and its cast script leave 20, or more, in byte 0.
void s3_12() {
    if (s0 < 20) return;
    // Two ways lead on from here. With exactly 20 the view moves to the second party member and
    // sub-steps 13 to 16 follow; with more the screen fades and 20 to 25 follow. Both meet in
    // sub-step 26.
    if (s0 == 20) {
        view_target(g_party_actors[1].head.x, g_party_actors[1].head.z);
        g_view_scroll_speed = 32;
        g_scene_substep = 13;
    } else {
        evt_scene_fade(0, 20);
    }
}
void s3_13() {
    // Waits for the view to finish the move that s3_12 began; only then does s0 become 21 and the
    // action continue.
    if (g_view_catch_up != 0) return;
    s0 = 21;
    g_scene_substep = 14;
}
void s3_14() {
    if (s0 != 29) return;
    pause_for_stream(3);
    g_scene_substep = 15;
}
void s3_15() { resume_after_stream(16); }
void s3_16() {
    if (s0 != 31) return;
    // s3_26 waits for 88, the value the other branch arrives with. Setting it here lets this
    // branch join without waiting.
    s0 = 88;
    g_scene_substep = 26;
}
void s3_20() {
    if (g_fade_busy != 0) return;
    // Drawing goes off before the view is moved to its new target, so the 120 counts that follow
    // cover the scroll unseen.
    g_field_draw_flags = 0;
    view_target(0x5e0000, 0x80000);
    g_view_scroll_speed = 32;
    count_then(120, 21);
}
void s3_21() {
    if (evt_scene_countdown()) evt_scene_message(50, 22);
}
void s3_22() {
    if (evt_message_open()) return;
    sys_start_fade(1);
    g_field_draw_flags = FIELD_DRAW_ALL;
    // The party records are restored after the message, in the same step that starts the fade in,
    // and s0 becomes 81 before sub-step 23 waits for that fade.
    fld_restore_party_records();
    s0 = 81;
    g_scene_substep = 23;
}
void s3_24() {
    if (s0 != 85) return;
    pause_for_stream(3);
    g_scene_substep = 25;
}
void s3_25() { resume_after_stream(26); }
void s3_26() {
    if (s0 != 88) return;
    g_player_flags &= static_cast<uint16_t>(~k_keeps_music);
    evt_finish_scene();
}
// Each row carries its own sub-step number because the numbering has gaps: 17 to 19 and 27 to 49
// are not used. A sub-step set to a number absent from this list has no function.
const SceneSubstep k_scene3[] = {
    {0, s3_0},   {1, s3_1},   {2, s3_2},   {3, s3_3},   {4, s3_4},   {5, s3_5},
    {6, wait_set_flag<24, 4, 7>},          {7, s3_7},   {8, s3_8},   {9, s3_9},
    {10, s3_10}, {11, s3_11}, {12, s3_12}, {13, s3_13}, {14, s3_14}, {15, s3_15},
    {16, s3_16}, {20, s3_20}, {21, s3_21}, {22, s3_22}, {23, [] { evt_scene_wait_fade(24); }},
    {24, s3_24}, {25, s3_25}, {26, s3_26}, {50, s3_50},
};
void scene_3() { evt_scene_run_listed(k_scene3); }

// ---------------------------------------------------------------------------------------------
// Scene 4: area 37

void s4_1() {
    if (s0 != 4) return;
    sys_start_fade(0);
    count_then(60, 2);
}
void s4_2() {
    if (g_fade_busy != 0) return;
    evt_scene_message(32, 3);
    // evt_scene_message has already named sub-step 3 as the next; switching drawing off leaves the
    // message without the field behind it.
    g_field_draw_flags = 0;
}
void s4_3() {
    if (evt_message_open()) return;
    evt_scene_go_to_area(37, 0x2d0000, 0x280000, 129, 4);
    g_area_exit_fade = 255;
}
void s4_4() {
    if (g_fade_busy != 0) return;
    ++s0;
    // From here the player walks freely while the scene rests in sub-step 5. The step hook shows
    // message 51 at the area's edge, sub-step 10 waits for it to close and returns to 5. The way
    // out is talk_mark, which sets sub-step 6.
    fld_unlock_player();
    g_scene_substep = 5;
}
void s4_6() {
    if (!evt_scene_countdown()) return;
    fld_lock_player();
    // Set before area 37 is requested again, so its logic and the step hook's edge test both see
    // the task as done. The 30 counted above was put there by talk_mark.
    evt_set_flag(21);
    s0 = 1;
    evt_scene_go_to_area(37, 0x2d0000, 0x280000, 130, 7);
}
void s4_7() {
    if (g_fade_busy != 0) return;
    ++s0;
    g_scene_substep = 8;
}
void s4_8() {
    if (s0 != 15) return;
    s0 = 0;
    evt_finish_scene();
}
// Sub-step 5 is where the scene stays parked, answering message 51.
const SceneSubstep k_scene4[] = {
    {0, [] { cast_then(0, 1); }},
    {1, s4_1},
    {2, s4_2},
    {3, s4_3},
    {4, s4_4},
    {5, [] { evt_scene_wait_for_message(51, 10); }},
    {6, s4_6},
    {7, s4_7},
    {8, s4_8},
    {10, [] { evt_scene_release_when_closed(5); }},
};
void scene_4() { evt_scene_run_listed(k_scene4); }

// ---------------------------------------------------------------------------------------------
// Scene 5: areas 69, 45 and 50

void s5_2() {
    // The 8 belongs to cast script 5, which area_69 starts together with this scene.
    if (s0 != 8) return;
    g_field_draw_flags = 0;
    count_then(10, 3);
}
void s5_3() {
    if (!evt_scene_countdown()) return;
    g_player_flags |= k_keeps_music;
    evt_scene_go_to_area(45, 0x280000, 0x220000, 134, 4);
    g_area_transition = 1;
    g_area_exit_fade = 255;
}
void s5_4() {
    if (s0 != 9) return;
    // The music was kept from area 69 through area 45; clearing the bit before this request ends
    // that.
    g_player_flags &= static_cast<uint16_t>(~k_keeps_music);
    evt_scene_go_to_area(50, 0x290000, 0x250000, 5, 5);
    g_area_transition = 254;
    g_area_exit_fade = 0;
}
void s5_5() {
    if (g_fade_busy != 0) return;
    fld_lock_player();
    // The party stays hidden through this first view of area 50 and is shown again by s5_10, after
    // the second arrival.
    fld_hide_party();
    evt_scene_message(10, 6);
}
void s5_6() {
    if (evt_message_open()) return;
    sys_start_fade(1);
    g_field_draw_flags = FIELD_DRAW_ALL;
    count_then(60, 7);
}
void s5_7() {
    if (!evt_scene_countdown()) return;
    fld_start_view_script(1);
    g_scene_substep = 8;
}
void s5_8() {
    if (s0 != 2) return;
    pan(-748, 886, 128);
    count_then(60, 9);
}
// The count starts once byte 0 is 3; the scripts may move it on meanwhile.
void s5_9() {
    // The 60 must equal the count given in s5_8, as it marks a count not yet begun. At 60 with s0
    // at 2 nothing happens; at s0 equal to 3 the count drops to 59, and from then on this test no
    // longer applies even if s0 moves to 4.
    if (g_scene_wait == 60 && s0 != 3) return;
    if (!evt_scene_countdown()) return;
    evt_scene_go_to_area(50, 0xb0000, 0x610000, 5, 10);
    g_area_transition = 254;
}
void s5_10() {
    if (g_fade_busy != 0) return;
    fld_show_party();
    evt_scene_message(11, 11);
}
void s5_11() {
    if (evt_message_open()) return;
    g_field_draw_flags = FIELD_DRAW_ALL;
    sys_start_fade(1);
    fld_call_module_party_preset(1);
    fld_run_cast_script(3);
    // The arrival in area 50 cleared the scratch, so s0 gets its starting value here. The two pans
    // that follow wait for 5 and 6.
    s0 = 1;
    g_scene_substep = 12;
}
template <uint8_t Cue, int16_t Tilt, int16_t Yaw, uint8_t Next>
void wait_pan_96() {
    if (s0 != Cue) return;
    pan(Tilt, Yaw, 96);
    g_scene_substep = Next;
}
void s5_14() {
    if (s0 != 21) return;
    // Closes the second visit in area_45. The request below leads to area 50 for the third time in
    // this scene, where the scratch is cleared once more before s5_15 waits for 7.
    evt_set_flag(25);
    evt_scene_go_to_area(50, 0x170000, 0x360000, 132, 15);
}
void s5_15() {
    if (s0 != 7) return;
    // Flag 26 lets the step hook answer at the exit of area 50 with message 31 and sub-step 16.
    // The scene itself is not ended here but parked in sub-step 0.
    evt_set_flag(26);
    fld_unlock_player();
    g_scene_substep = 0;
}
void s5_17() {
    if (evt_message_open()) return;
    evt_release_message_lock();
    evt_end_scene();
}
// Sub-step 0 is where the scene stays parked, answering message 18.
const ModuleStateFn k_scene5[] = {
    [] { evt_scene_wait_for_message(18, 1); },
    [] { evt_scene_release_when_closed(0); },
    s5_2, s5_3, s5_4, s5_5, s5_6, s5_7, s5_8, s5_9, s5_10, s5_11,
    wait_pan_96<5, -440, 180, 13>, wait_pan_96<6, -682, 512, 14>, s5_14, s5_15,
    [] { evt_scene_wait_for_message(31, 17); },
    s5_17,
};
void scene_5() { evt_scene_run_substeps(k_scene5); }

// ---------------------------------------------------------------------------------------------
// Scene 6: area 99

void draw_on_count(uint16_t wait, uint8_t next) {
    g_field_draw_flags = FIELD_DRAW_ALL;
    count_then(wait, next);
}
void s6_0() {
    // The talk that starts this part has its message open, so nothing moves until it closes.
    if (evt_message_open()) return;
    s0 = 0;
    evt_scene_fade(0, 1);
}
// Shared by sub-steps 1 and 8: drawing goes off only after the fade has finished, then 60 counts
// pass in the dark.
void s6_dark(uint8_t next) {
    if (g_fade_busy != 0) return;
    g_field_draw_flags = 0;
    count_then(60, next);
}
void s6_2() {
    if (!evt_scene_countdown()) return;
    evt_scene_go_to_area(99, 0x60000, 0x260000, 128, 3);
    // The flag goes up with the area request, so area 99 is entered with it set. s6_10 takes it
    // down again.
    g_event_scene_flags |= SCENE_FLAG_ALT_MAP;
}
void s6_3() {
    if (s0 == 10) evt_finish_scene();
}
void s6_5() {
    if (evt_message_open()) return;
    evt_release_message_lock();
    // Undoes the 1 that step_area_99 wrote when it showed message 12.
    s1 = 0;
    evt_end_scene();
}
void s6_6() {
    if (!evt_scene_countdown()) return;
    g_field_draw_flags = FIELD_DRAW_ALL;
    s0 = 1;
    evt_scene_fade(1, 7);
}
void s6_7() {
    if (s0 == 5) evt_scene_fade(0, 8);
}
void s6_9() {
    if (!evt_scene_countdown()) return;
    sys_fade_out_music(8);
    sys_play_sound_stream(0);
    fld_restore_party_records();
    g_scene_substep = 10;
}
void s6_10() {
    if (!sys_sound_stream_done()) return;
    g_field_draw_flags = FIELD_DRAW_ALL;
    // The flag is cleared before the map commands run, so they work with the normal setting, and
    // the fade in comes after both.
    g_event_scene_flags &= static_cast<uint8_t>(~SCENE_FLAG_ALT_MAP);
    fld_run_map_commands();
    evt_scene_fade(1, 11);
}
void s6_11() {
    if (g_fade_busy != 0) return;
    s0 = 6;
    g_scene_substep = 12;
}
void s6_12() {
    if (s0 != 8) return;
    g_player_flags |= k_keeps_music;
    fld_unlock_player();
    s0 = 0;
    evt_end_scene();
}
void s6_14() {
    if (evt_message_open()) return;
    evt_release_message_lock();
    evt_end_scene();
}
void s6_16() {
    if (s0 != 1) return;
    g_field_draw_flags = 0;
    g_scene_substep = 17;
}
void s6_17() {
    evt_scene_go_to_area(99, 0x68000, 0x230000, 131, 18);
    g_area_transition = 255;
    g_area_exit_fade = 255;
}
void s6_19() {
    // The countdown comes first, so the sound test sees the value already lowered. From 60 the
    // sound plays with 50 and with 10 left, that is after 10 and after 50 counts.
    if (evt_scene_countdown()) {
        g_field_draw_flags = 0;
        g_scene_substep = 20;
    } else if (g_scene_wait == 50 || g_scene_wait == 10) {
        sys_play_sound_effect(513);
    }
}
// A look at (x, z); the count `wait` (0: the one standing) then shows it.
void look_then(int32_t x, int32_t z, uint16_t wait, uint8_t next) {
    look_at(x, z);
    // A zero must not be stored, because it means that the count already standing is to be used.
    // Sub-step 26 relies on this.
    if (wait) g_scene_wait = wait;
    g_scene_substep = next;
}
void s6_28() {
    if (s0 != 13) return;
    fld_unlock_player();
    // step_area_99 answers at its second spot only for entry zone 3, so the value is put back
    // after this part's own change of area. With flag 28 set it then shows message 17 instead of
    // starting this part again.
    g_area_entry_zone = 3;
    evt_set_flag(28);
    evt_end_scene();
}
// The position in the array is the sub-step number, so a row put in the middle shifts every later
// one and breaks the numbers passed as next step. The scene is a set of separate parts, entered
// from outside at 0, 5, 6, 13 and 15. Lambdas without captures convert to the plain function
// pointers the table needs.
const ModuleStateFn k_scene6[] = {
    s6_0,
    [] { s6_dark(2); },
    s6_2,
    s6_3,
    [] { evt_scene_wait_for_message(12, 5); },
    s6_5,
    s6_6,
    s6_7,
    [] { s6_dark(9); },
    s6_9,
    s6_10,
    s6_11,
    s6_12,
    [] { evt_scene_wait_for_message(17, 14); },
    s6_14,
    [] { cast_then(2, 16); },
    s6_16,
    s6_17,
    [] { draw_on_count(60, 19); },
    s6_19,
    [] { look_then(0x58000, 0xb8000, 10, 21); },
    show_and_cue<22>,
    wait_dark<4, 23>,
    [] { look_then(0x68000, 0x230000, 10, 24); },
    show_and_cue<25>,
    wait_dark<9, 26>,
    [] { look_then(0x60000, 0x90000, 0, 27); },
    show_and_cue<28>,
    s6_28,
};
void scene_6() { evt_scene_run_substeps(k_scene6); }

// ---------------------------------------------------------------------------------------------
// Scene 7: area 99

void s7_0() {
    // The count of 30 set by zone_0 or talk_8 starts only when no message is open, since the first
    // test keeps the countdown from being called.
    if (evt_message_open() || !evt_scene_countdown()) return;
    s0 = 0;
    cast_then(4, 1);
}
void s7_2() {
    evt_scene_go_to_area(99, 0x68000, 0x230000, 1, 3);
    g_area_transition = 255;
    g_area_exit_fade = 255;
}
void s7_3() {
    g_field_draw_flags = FIELD_DRAW_ALL;
    g_scene_substep = 4;
}
void s7_4() {
    if (s0 == 7) evt_scene_go_to_area(99, 0x230000, 0x510000, 133, 5);
}
template <uint8_t Cue, int16_t Tilt, uint8_t Next>
void wait_pan_56() {
    if (s0 != Cue) return;
    // The yaw is read at the moment of the cue, so the pan changes the tilt and holds the
    // direction the view has then.
    pan(Tilt, g_view_yaw, 56);
    g_scene_substep = Next;
}
void s7_6() {
    if (s0 != 22) return;
    const uint8_t slot = evt_spawn_effect(k_kind_pillar);
    // 255 means that no effect was spawned; its fields are then left alone and the scene goes on
    // without the pillar. Otherwise the slot is kept in g_module_scratch and the effect placed at
    // tile (35, 79), as 0x230000 >> 16 is 35 and 0x4f0000 >> 16 is 79.
    if (slot != 255) {
        g_module_scratch = static_cast<int8_t>(slot);
        EffectObject& e = g_effect_objects[slot];
        e.x = 0x230000;
        e.z = 0x4f0000;
        e.height = 0x4800000;
    }
    g_scene_substep = 7;
}
void s7_9() {
    // Gives the following show_and_cue<11> its count; wait_dark<39, 9> has turned the picture dark
    // just before.
    g_scene_wait = 10;
    ++s0;
    g_scene_substep = 10;
}
void s7_11() {
    if (s0 == 47) g_scene_substep = 12;
}
void s7_13() {
    if (s0 != 52) return;
    fld_unlock_player();
    s0 = 0;
    evt_set_flag(29);
    g_player_flags &= static_cast<uint16_t>(~k_keeps_music);
    evt_end_scene();
}
const ModuleStateFn k_scene7[] = {
    s7_0, wait_dark<2, 2>, s7_2, s7_3, s7_4, wait_pan_56<18, -814, 6>, s7_6, wait_pan_56<24, -682, 8>,
    wait_dark<39, 9>, s7_9, show_and_cue<11>, s7_11, [] { g_scene_substep = 13; }, s7_13,
};
void scene_7() { evt_scene_run_substeps(k_scene7); }

// ---------------------------------------------------------------------------------------------
// Scene 8: area 71, the chapter's end. From sub-step 7 on the wait counts up and is compared
// with absolute frames.

constexpr int8_t k_bob[4] = {-1, 0, 1, 0};
// Each pattern sums to zero, -1 + 0 + 1 + 0 and -1 + 1, so the heights come back to their start
// after every full cycle. An entry changed alone would make the two members drift up or down.
constexpr int8_t k_shake[2] = {-1, 1};
constexpr uint16_t k_afterimage_sprite = 103;
constexpr uint8_t k_afterimage_behaviour = 0x88;

// Heights are 16.16 fixed point, so a v of 1 adds 16 whole units. The change is added to the
// present height, not set, which is why the patterns have to cancel out.
void raise_first_two(int8_t v) {
    for (int m = 0; m < 2; ++m) g_party_actors[m].head.height += (16 * v) << 16;
}
// The low two bits of the count pick the entry: counts 0, 1, 2, 3 give -16, 0, +16, 0, and count 4
// starts again.
void bob() { raise_first_two(k_bob[g_scene_wait & 3]); }
void shake() { raise_first_two(k_shake[g_scene_wait & 1]); }

void afterimage(int m) {
    // With no free field actor this afterimage is simply left out; the next call tries again.
    const uint8_t slot = fld_find_free_actor();
    if (slot >= FIELD_ACTOR_COUNT) return;
    FieldActor& a = g_field_actors[slot];
    const ObjectHead& member = g_party_actors[m].head;
    // The fld_ calls below take no actor argument and work on the current object and actor, so
    // both pointers must be set first. The reset comes before the field writes so that it cannot
    // undo them.
    g_current_object = &a.head;
    g_current_field_actor = &a;
    fld_reset_actor_head();
    fld_set_sprite_sheet(k_afterimage_sprite);
    a.head.flags |= OBJ_ACTIVE;
    // Half a tile beside the member in x. The home position gets the same value.
    a.head.x = a.home_x = member.x + 0x8000;
    a.head.z = a.home_z = member.z;
    // The ground height comes in whole units and is shifted to 16.16. It is taken at the shifted
    // position, so the image does not follow the member's bobbing.
    a.head.height = fld_ground_height(a.head.x, a.head.z) << 16;
    a.head.mode = 4;
    a.head.sub_state = 0;
    a.head.facing = 0;
    a.head.kind = 0;
    a.push_counter = 0;
    a.script.pause = 2;
    a.script.loop_counter = 2;
    fld_set_actor_behaviour_flags(k_afterimage_behaviour);
    a.head.flags |= OBJ_SEMI_TRANSPARENT;
    a.head.blend_mode = 1;
    a.head.colour_r = a.head.colour_g = a.head.colour_b = 0;
    fld_start_actor_animation();
}
void afterimages() {
    afterimage(0);
    afterimage(1);
}

void s8_1() {
    if (evt_message_open()) return;
    evt_release_message_lock();
    evt_end_scene();
}
void s8_3() {
    sys_fade_music_volume_out(32);
    cast_then(0, 4);
}
void s8_4() {
    if (s0 != 16) return;
    pan(-836, 402, 16);
    count_then(16, 5);
}
// The camera backs away once byte 0 is 19.
void s8_5() {
    // The 16 must match the count from s8_4, as it shows that the move has not begun. Once it
    // drops to 15, s0 is no longer asked.
    if (g_scene_wait == 16 && s0 != 19) return;
    if (g_scene_wait != 0) {
        --g_scene_wait;
        // Over the 16 counts the distance grows by 16 * 64 = 1024, and g_map_redraw is set on each
        // of them.
        g_camera_distance = static_cast<int16_t>(g_camera_distance + 64);
        g_map_redraw = 2;
        return;
    }
    count_then(6, 6);
}
// One frame of the rising: `mask` picks the frames with afterimages, `move` the bob or shake.
void rise(uint16_t mask, uint16_t on, void (*move)()) {
    // The mask and value choose the rhythm: (3, 3) fires at counts 3, 7, 11 and so on, (1, 1) at
    // every odd count. The count goes up last, so the afterimages and the move see the same value.
    if ((g_scene_wait & mask) == on) afterimages();
    move();
    ++g_scene_wait;
}
void s8_7() {
    // Counts upward from the 0 that the countdown in sub-step 6 ends on. Counts 0 to 31 move the
    // members, eight full bob cycles; at 32 nothing moves and the count is kept for the next step.
    if (g_scene_wait == 32) {
        sys_play_sound_effect(513);
        g_scene_substep = 8;
        return;
    }
    rise(3, 3, bob);
}
void s8_8() {
    // The count is never reset between these steps, so 48 means 16 counts after s8_7 ended. The
    // limits from 32 to 304 are all even, which lets each shake pair finish before the next step.
    if (g_scene_wait == 48) g_scene_substep = 9;
    else rise(1, 1, shake);
}
void s8_9() {
    if (g_scene_wait != 80) return rise(1, 1, shake);
    sys_play_sound_effect(513);
    g_scene_substep = 10;
}
void s8_10() {
    if (g_scene_wait != 144) return rise(1, 1, shake);
    sys_play_sound_effect(516);
    g_scene_substep = 11;
    evt_spawn_effect(k_kind_burst);
}
void s8_11() {
    if (g_scene_wait != 160) return rise(1, 1, shake);
    g_scene_substep = 12;
    sys_play_sound_effect(513);
    sys_play_sound_effect(517);
}
void s8_12() {
    if (g_scene_wait != 272) return rise(1, 1, shake);
    sys_play_sound_effect(514);
    sys_play_sound_effect(518);
    g_scene_substep = 13;
}
void s8_13() {
    // The last stretch, from 272 to 303, thins the afterimages to one count in four, at those
    // leaving 1 when divided by 4.
    if (g_scene_wait == 304) g_scene_substep = 14;
    else rise(3, 1, shake);
}
void s8_14() {
    // The count stands still here; s0 alone decides. Below 21 both members leave an afterimage on
    // each run, at 21 these stop and the camera pans.
    if (s0 == 21) {
        pan(-682, 512, 60);
        g_scene_substep = 16;
    } else if (s0 < 21) {
        afterimages();
    }
}
void s8_16() {
    if (s0 != 23) return;
    g_field_draw_flags = 0;
    sys_fade_out_music(8);
    g_scene_substep = 17;
}
void s8_18() {
    if (!evt_scene_countdown()) return;
    g_field_draw_flags = FIELD_DRAW_ALL;
    sys_start_fade(1);
    // Tells the waiting action that the picture is back: s0 was 23 in s8_16 and becomes 24 here if
    // nothing else has moved it.
    ++s0;
    sys_play_music(73, 8);
    g_scene_substep = 19;
}
void s8_19() {
    if (s0 != 28) return;
    evt_spawn_effect(k_kind_glow);
    g_scene_substep = 20;
}
void s8_20() {
    if (s0 != 39) return;
    music(81);
    // Stops the arrival hook and the blocked cells of area 71 from being used again.
    evt_set_flag(30);
    g_owned_genes |= 1u << 6;
    fld_unlock_player();
    s0 = 0;
    evt_end_scene();
    // Asked for last, when flag, gene, player lock and scene have all been settled.
    evt_request_next_module();
}
// Position is the sub-step number here too. s8_14 fills both 14 and 15, which keeps s8_16 at the
// 16 that s8_14 names. Sub-steps 0 and 1 only close message 1; the chapter's end starts at 2.
const ModuleStateFn k_scene8[] = {
    [] { evt_scene_wait_for_message(1, 1); },
    s8_1,
    [] {
        if (evt_scene_countdown()) g_scene_substep = 3;
    },
    s8_3, s8_4, s8_5,
    [] {
        if (evt_scene_countdown()) g_scene_substep = 7;
    },
    s8_7, s8_8, s8_9, s8_10, s8_11, s8_12, s8_13, s8_14, s8_14, s8_16,
    [] { look_then(0x240000, 0x4a0000, 10, 18); },
    s8_18, s8_19, s8_20,
};
void scene_8() { evt_scene_run_substeps(k_scene8); }

// ---------------------------------------------------------------------------------------------
// State table

void run_scenes();
// The first four entries are the module's own states and scene n follows at index n + 3, so scene
// 1 is at 4 and scene 8 at 11. run_scenes is declared above because it and this table need each
// other.
const ModuleStateFn k_states[] = {
    start_state, area_logic, run_scenes, plat_noop,  // scene 0
    scene_1, scene_2, scene_3, scene_4, scene_5, scene_6, scene_7, scene_8,
};
static_assert(std::size(k_states) == 12);
void run_scenes() { evt_module_run_scene(k_states); }

// ---------------------------------------------------------------------------------------------
// Talk handlers

int8_t talk_0(FieldActor*, uint8_t*) {
    fld_lock_player();
    evt_set_flag(20);
    evt_start_scene(4, 0);
    return 0;
}
// Each of the four sets its flag; once all four are set, scene 4's second part runs again,
// whatever scene stands.
template <uint8_t Flag>
int8_t talk_mark(FieldActor*, uint8_t*) {
    // Set first, so the loop counts this talk as well. The order of the four talks does not
    // matter: with 16, 17 and 19 set, the talk for 18 finds no gap and goes on.
    evt_set_flag(Flag);
    for (uint8_t f = 16; f <= 19; ++f)
        if (!evt_flag(f)) return 0;
    fld_lock_player();
    g_scene_substep = 6;
    // s4_6 counts this down before it locks in flag 21 and changes the area. Only the sub-step is
    // written, not the scene.
    g_scene_wait = 30;
    return 1;
}
// The voice plays inside the talk: reduced frames run until it has ended. They run the field
// actors' objects, so the actor whose talk this is is made current again afterwards.
int8_t talk_5(FieldActor*, uint8_t*) {
    sys_add_key_item(1);
    evt_show_message(47);
    pause_for_stream(2);
    // Saved before the loop, because the frames run inside it change both pointers and the caller
    // still works on this actor.
    ObjectHead* const object = g_current_object;
    FieldActor* const actor = g_current_field_actor;
    // Holds the talk here until the voice is over, sleeping between frames so that other threads
    // get time. Afterwards the paused music is resumed, not started anew as in
    // resume_after_stream.
    while (!sys_sound_stream_done()) {
        sys_reduced_frame();
        plat_thread_sleep(1);
    }
    g_current_object = object;
    g_current_field_actor = actor;
    plat_resume_music();
    return 0;
}
int8_t talk_8(FieldActor*, uint8_t*) {
    fld_lock_player();
    g_scene_wait = 30;
    evt_start_scene(7, 0);
    return 0;
}
// Entries are found by talk number, so number 6, which has nothing to do, still needs its place.
// The size check catches a row added or lost.
const TalkHandlerFn k_talk[] = {
    talk_0, talk_mark<16>, talk_mark<17>, talk_mark<18>, talk_mark<19>, talk_5,
    [](FieldActor*, uint8_t*) -> int8_t { return 0; },
    evt_talk_start_scene<6, 0>, talk_8,
};
static_assert(std::size(k_talk) == 9);

// ---------------------------------------------------------------------------------------------
// Hooks

const TriggerZone k_zones[] = {{99, 35, 79, 0x01, 1}};
void zone_0() {
    evt_show_message(25);
    fld_lock_player();
    // Written before the scene starts; s7_0 uses it once message 25 has closed.
    g_scene_wait = 30;
    evt_start_scene(7, 0);
}
const ZoneHandlerFn k_zone_handlers[] = {zone_0};

int8_t step_area_99(int32_t x, int32_t z) {
    const int32_t tile_x = x >> 16, tile_z = z >> 16;
    // The x test is for one exact fixed-point value, 0xa8000 or the middle of tile 10, while z is
    // compared in whole tiles. The s1 value set here is cleared by s6_5.
    if (!evt_flag(27) && g_area_entry_zone == 2 && x == 0xa8000 && evt_within(tile_z, 36, 37)) {
        s1 = 1;
        evt_start_scene(6, 5);
        return evt_hook_show_message(12);
    }
    if (evt_flag(27) && g_area_entry_zone == 3 && z == 0xb8000 && evt_within(tile_x, 5, 6)) {
        // The first time this spot leads into the scene at sub-step 15. s6_28 sets flag 28 at its
        // end, and after that only message 17 is shown.
        if (!evt_flag(28)) return evt_take_with_scene(6, 15);
        evt_start_scene(6, 13);
        return evt_hook_show_message(17);
    }
    return 0;
}

// Three edges in one test: x at 58.5 tiles, and z at 2.5 or 76.5 tiles, each limited to a narrow
// range on the other axis. The step hook asks only while flag 24 is down.
bool area_69_edge(int32_t x, int32_t z) {
    const int32_t tile_x = x >> 16, tile_z = z >> 16;
    return (x == 0x3a8000 && evt_within(tile_z, 60, 61)) || (z == 0x28000 && evt_within(tile_x, 31, 32)) ||
           (z == 0x4c8000 && evt_within(tile_x, 31, 32));
}

}  // namespace
}  // namespace module03

void evt_module03_run() { evt_module_run_states(module03::k_states); }

int8_t evt_module03_talk(FieldActor* actor) { return evt_module_call_talk(module03::k_talk, actor); }

int8_t evt_module03_step_hook(int32_t x, int32_t z) {
    using namespace module03;
    const int32_t tile_x = x >> 16, tile_z = z >> 16;
    switch (g_area_number) {
    case 51:
        // Flag 1 is set by s1_4, after which neither line in this area starts anything.
        if (evt_flag(1)) break;
        // Scene 2 starts at the sub-step standing, which is 0 while no scene runs.
        if (!evt_flag(0) && evt_within(tile_x, 2, 4) && z == 0x60000) g_scene_step = 2;
        else if (evt_flag(0) && evt_within(tile_x, 3, 4) && z == 0x40000) evt_start_scene(1, 0);
        break;
    case 37:
        // The line is z = 65.5 tiles. Starting scene 4 at 5 puts it into its parked step, which
        // expects the message shown next.
        if (!evt_flag(21) && z == 0x418000 && evt_within(tile_x, 32, 35)) {
            evt_start_scene(4, 5);
            return evt_hook_show_message(51);
        }
        break;
    case 41:
        if (!evt_flag(7) && evt_within(tile_z, 7, 8) && x == 0x5c0000) {
            // Set before the scene starts, so crossing the line a second time cannot ask for the
            // battle again.
            evt_set_flag(7);
            evt_start_scene(3, 10);
            return 1;
        }
        break;
    case 69:
        if (!evt_flag(24) && area_69_edge(x, z)) {
            evt_start_scene(5, 0);
            return evt_hook_show_message(18);
        }
        break;
    case 50:
        // Here x is compared as a whole tile, so any position within tile 21 counts, unlike the
        // exact lines of the other areas. Flag 26 comes from s5_15.
        if (evt_flag(26) && tile_x == 21 && evt_within(tile_z, 52, 53)) {
            evt_start_scene(5, 16);
            return evt_hook_show_message(31);
        }
        break;
    case 99: return step_area_99(x, z);
    default: break;
    }
    return 0;
}

int8_t evt_module03_arrival_hook(int32_t x, int32_t z) {
    // The chapter's end needs area 71, flag 30 still down and an arrival at exactly z = 73 tiles.
    // Anything else returns 0 and changes nothing.
    if (g_area_number != 71 || evt_flag(30) || z != 0x490000 || !evt_within(x >> 16, 14, 17)) return 0;
    evt_take_with_scene(8, 2);
    // Sub-step 2 of scene 8 has no count of its own and relies on this one.
    g_scene_wait = 30;
    return 1;
}

int8_t evt_module03_action(int32_t tile_x, int32_t tile_z) {
    return evt_module_action(module03::k_zones, module03::k_zone_handlers,
                             static_cast<uint8_t>(std::size(module03::k_zones)), tile_x, tile_z);
}

// A const object at namespace scope is local to its source file by default; extern gives it the
// linkage that lets other files refer to it. The state count is taken from the table and follows
// it when scenes are added.
extern const EventModule g_event_module_03 = {
    evt_module03_run, evt_module03_talk, evt_module03_step_hook, evt_module03_arrival_hook, evt_module03_action,
    static_cast<uint8_t>(std::size(module03::k_states)),
};
