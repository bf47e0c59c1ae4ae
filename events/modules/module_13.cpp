// Story module 13: the chapter after module 12. It keeps the party where module 12 left it and
// plays in areas 86, 88, 111, 112, 126, 127, 143 to 145, 151, 155 and 194: the dial of area 111
// played by ear with two looping tones (scene 5), four captions faded through the colour table
// and battle 37 in area 144 (scene 7), and the chapter's end in area 151 (scene 8), which asks
// for module 14.
#include <cstdlib>
#include <initializer_list>
#include <iterator>

#include "battle/battle.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "areas/areas.h"
#include "effects/effects.h"
#include "events/global_events.h"
#include "events/modules/chapter_steps.h"
#include "events/modules/modules.h"
#include "events/scene_toolkit.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/party/party_modes.h"
#include "field/party/party_roster.h"
#include "field/script/move_script.h"
#include "field/story_names.h"
#include "platform/geometry.h"
#include "platform/input.h"

using namespace chapter;

// Holds the slot of the effect this module waits on. Pans write it, but so do the emote of scene 4
// and effect 134 of scene 7, so a later write replaces the effect that pan_ended() tests. 255
// means no slot.
uint8_t g_module13_effect_slot = 255;

// The tone is silent where the dial equals silent_at, as the sine of 0 is 0. The mask wraps the
// dial at 4096 and the halved angle makes the sine pass more slowly than the dial turns. With the
// dial at 1216, the tone silent at 1216 gets volume 0, while the one silent at 3264 gets (1216 -
// 3264) >> 1 = -1024 as its angle; abs drops the sign of the result.
int16_t evt_module13_tone_volume(int32_t dial, int32_t silent_at) {
    const int32_t a = dial & 0xFFF;
    return static_cast<int16_t>(std::abs(plat_geo_sin((a - silent_at) >> 1)) >> 5);
}

namespace module13 {
namespace {

constexpr uint16_t k_bit_3 = bit(3);
constexpr uint8_t k_no_fades = 255;

// ---------------------------------------------------------------------------------------------
// What the scenes share

void no_music() { g_area_music = k_music_none; }
// The scenes call this, like the other overrides of music and fades, after go() and not before it.
// A sub-step that follows then starts its own fade when the field may be seen.
void no_fades() { g_area_transition = g_area_exit_fade = k_no_fades; }
// Positions are 16.16 fixed point: 0x4e0000 is 78 and 0x2c8000 is 44.5. The last argument is the
// sub-step that carries the scene on after the change, so it has to match a place in the scene's
// table.
void go(uint16_t area, int32_t x, int32_t z, uint8_t entry, uint8_t next) {
    evt_scene_go_to_area(area, x, z, entry, next);
}
bool closed() { return !evt_message_open(); }
// Holds a sub-step until the mode request made before it, for services or an area change, has gone
// back to none.
bool request_back() { return g_mode_request == REQUEST_NONE; }
void draw(uint8_t v) { g_field_draw_flags = v; }
void unlock_end() { evt_finish_scene(); }

// Every pan writes its slot, 255 when none was free, so a skipped pan never leaves an older
// slot to wait on.
uint8_t pan(int16_t tilt, int16_t yaw, uint8_t frames) {
    g_module13_effect_slot = evt_start_camera_pan(tilt, g_view_middle_angle, yaw, frames);
    return g_module13_effect_slot;
}
uint8_t pan_distance(int16_t tilt, int16_t yaw, int16_t distance, uint8_t frames) {
    g_module13_effect_slot = evt_start_camera_pan_distance(tilt, g_view_middle_angle, yaw, distance, frames);
    return g_module13_effect_slot;
}
// A pan marked to retry: the sub-step stays until a slot is free.
bool pan_taken(int16_t tilt, int16_t yaw, uint8_t frames) {
    // On failure the caller must return without changing the sub-step, so that the same pan is
    // asked for again next frame. evt_scene_slot_taken() is called once the pan has its slot,
    // which ends the retrying.
    if (pan(tilt, yaw, frames) == 255) return false;
    evt_scene_slot_taken();
    return true;
}
// Tests whatever slot was stored last, and 255 counts as ended. A scene that used pan() without a
// retry therefore moves straight on when no slot was free, instead of hanging.
bool pan_ended() { return evt_effect_ended(g_module13_effect_slot); }

// "When the wait is 0, otherwise decrement it": the action comes the frame after the count
// has run out.
bool wait_over() {
    // A count of 2 gives false, false, then true on the third call. The count stays at 0
    // afterwards, so further calls keep answering true.
    if (g_scene_wait == 0) return true;
    --g_scene_wait;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Start state and area logic

void start_state() {
    // Runs as the first entry of k_states and hands over to the area logic by writing the module
    // state last.
    fld_lock_player();
    draw(FIELD_DRAW_ALL);
    fld_restore_party_records();
    fld_call_module_party_preset(0);
    sys_set_flag(g_global_flags, 67);
    sys_clear_flag(g_global_flags, 66);
    g_event_module_state = MODULE_STATE_AREA_LOGIC;
}

// The party-model placement records of area 194's two stages.
const uint8_t k_pair_first[2][16] = {
    {0x65, 0x04, 0x01, 0x01, 0x00, 0x12, 0x00, 0x14, 0x04, 0x02, 0x00, 0x80, 0xff, 0xff, 0x03, 0x01},
    {0x65, 0x04, 0x01, 0x01, 0x00, 0x12, 0x00, 0x14, 0x04, 0x02, 0x00, 0x81, 0xff, 0xff, 0x04, 0x02},
};
const uint8_t k_pair_second[2][16] = {
    {0x63, 0x05, 0x01, 0x01, 0x05, 0x16, 0x05, 0x17, 0x04, 0x02, 0x00, 0x80, 0xff, 0xff, 0x09, 0x01},
    {0x63, 0x05, 0x01, 0x01, 0x05, 0x16, 0x05, 0x17, 0x04, 0x02, 0x00, 0x81, 0xff, 0xff, 0x0a, 0x02},
};
// The reference to a full 2 by 16 array makes the compiler refuse tables of another shape. The
// slots reported back are dropped, since nothing later here needs to find the pair again.
void party_models(const uint8_t (&records)[2][16]) {
    uint8_t slots[2];
    evt_create_actor_pair(records[0], records[1], slots);
}

void area_86() {
    // Entry zone 1 counts only when the party comes from area 112. Flag 12 is set by area 112's
    // row and flag 13 by the end of the emote steps, so scene 4 starts here between those two
    // points and not after them.
    if (g_area_entry_zone == 1 && g_prev_area != 112) return;
    if (g_area_entry_zone == 1 && evt_flag(12) && !evt_flag(13)) {
        fld_lock_player();
        evt_start_scene(4, 10);
    }
    if (g_area_entry_zone == 0 && evt_flag(13) && !evt_flag(14)) {
        fld_call_module_party_preset(4);
        fld_run_cast_script(0);
    }
}

void area_88() {
    // Sets the opening view for the trip from area 145 in scene 3. That trip ends by setting flag
    // 11, after which the row leaves the view alone.
    if (g_prev_area != 145 || evt_flag(11)) return;
    g_view_tilt = -726;
    g_view_yaw = 754;
    g_camera_distance = 1500;
}

void area_143() {
    // Flags 17, 18 and 19 form a ladder: 17 is set midway through scene 6, 18 at its sub-step 15,
    // and 19 right here. Each entry zone picks its action from the first flag still unset, so the
    // order of the tests matters.
    const bool f17 = evt_flag(17), f18 = evt_flag(18);
    if (g_area_entry_zone == 0) {
        if (!f17) {
            g_view_tilt = -704;
            g_view_yaw = 270;
            pan(-682, 710, 255);
        } else if (!f18) {
            area_143_darken_palettes(1);
            draw(0);
            sys_play_sound_effect(515);
        } else if (!evt_flag(19)) {
            fld_call_module_party_preset(6);
            fld_run_cast_script(6);
            evt_set_flag(19);
        }
    } else if (g_area_entry_zone == 2) {
        if (!f17) {
            fld_call_module_party_preset(5);
            fld_run_cast_script(3);
        } else if (!f18) {
            area_143_darken_palettes(0);
        }
    }
}

void area_194() {
    // Scene 2 enters this area four times. The first visit finds flag 2 unset and places the first
    // pair; the second has flag 2 but not 3 and does nothing; the third has 3 but not 4 and places
    // the second pair; the fourth has flag 4 and does nothing.
    if (!evt_flag(2)) {
        fld_call_module_party_preset(1);
        fld_run_cast_script(0);
        party_models(k_pair_first);
        // The distance is put at its start value before the pan is asked for, so the pan brings it
        // from -3584 to 0 over 30 frames.
        g_camera_distance = -3584;
        pan_distance(-682, 512, 0, 30);
    } else if (evt_flag(3) && !evt_flag(4)) {
        fld_call_module_party_preset(2);
        fld_run_cast_script(2);
        party_models(k_pair_second);
    }
}

void area_rows() {
    switch (g_area_number) {
    case 86: area_86(); break;
    case 88: area_88(); break;
    case 112:
        // Flag 12 is set together with the script, so it runs once, and it also opens the zone 1
        // branch of area 86.
        if (g_area_entry_zone == 4 && !evt_flag(12)) {
            fld_run_cast_script(2);
            evt_set_flag(12);
        }
        break;
    case 126:
        // Flag 0 is set in scene 1 just before it enters area 126 again, so that second arrival
        // does not start the scene over.
        if (!evt_flag(0)) {
            fld_run_cast_script(0);
            g_view_tilt = -902;
            g_view_yaw = 336;
            evt_start_scene(1, 0);
        }
        break;
    case 143: area_143(); break;
    case 144:
        evt_set_flag(31);
        if (g_area_entry_zone == 2 && !evt_flag(23)) {
            sys_fade_music_volume_out(16);
            fld_run_cast_script(0);
            evt_start_scene(7, 0);
        }
        break;
    case 145:
        if (g_area_entry_zone == 0 && !evt_flag(7)) {
            fld_run_cast_script(5);
            evt_start_scene(3, 0);
        }
        if (g_area_entry_zone == 4 && !evt_flag(8)) {
            fld_run_cast_script(6);
            evt_set_flag(8);
        }
        break;
    case 194: area_194(); break;
    default: break;
    }
}

void area_logic() {
    // The row runs before the state moves on, so a scene it starts is already chosen when
    // run_scenes() gets its first turn. Rows run once per pass through this state, not every
    // frame.
    area_rows();
    g_event_module_state = MODULE_STATE_SCENES;
}

// ---------------------------------------------------------------------------------------------
// Scene 1: area 126's services

void s1_0() {
    if (pan_taken(-682, 512, 128)) g_scene_substep = 1;
}
void s1_2() {
    // The field is hidden and the services asked for only after the fade has ended; doing it
    // earlier would cut the picture off in the middle of the fade.
    if (g_fade_busy) return;
    draw(0);
    evt_request_services();
    g_scene_substep = 3;
}
void s1_3() {
    // Waits for the services to finish, then enters the same area again. The fades are switched
    // off because the field is still hidden; s1_4 turns drawing on and fades in itself.
    if (!request_back()) return;
    s0 = 0;
    evt_set_flag(0);
    go(126, 0x4e0000, 0x2c8000, 1, 4);
    no_fades();
}
void s1_4() {
    if (!request_back()) return;
    draw(FIELD_DRAW_ALL);
    evt_scene_fade(1, 5);
}
void clear_bit_3_unlock_end() {
    if (g_fade_busy) return;
    g_player_flags &= static_cast<uint16_t>(~k_bit_3);
    unlock_end();
}
// Sub-steps are found here by position, so the numbers given to g_scene_substep, go() and
// evt_scene_fade() are indexes into this list. Inserting an entry shifts those after it and their
// numbers must follow.
const ModuleStateFn k_scene1[] = {
    s1_0, [] { if (s0 == 8) evt_scene_fade(0, 2); }, s1_2, s1_3, s1_4, clear_bit_3_unlock_end,
};
void scene_1() { evt_scene_run_substeps(k_scene1); }

// ---------------------------------------------------------------------------------------------
// Scene 2: area 194's three stages, then area 151

template <uint8_t Cue, bool MusicOut, uint8_t Next>
void stage_effect() {
    // Nothing happens until s0 equals Cue. The three uses wait for 3, 2 and 5, and each passes on
    // to the step that sets the stage's flag and changes area. Music is faded out on the first and
    // third.
    if (s0 != Cue) return;
    evt_spawn_effect(117);
    if (MusicOut) sys_fade_out_music(8);
    g_scene_substep = Next;
}
void s2_2() {
    if (s0 != 0) return;
    // The flag has to be set before the change, because area 194's row reads it to tell which
    // stage is arriving.
    evt_set_flag(2);
    go(194, 0x3c8000, 0xb0000, 129, 3);
    g_area_exit_fade = k_no_fades;
    no_music();
}
void s2_4() {
    if (s0 != 0) return;
    evt_set_flag(3);
    go(194, 0x130000, 0x130000, 3, 5);
}
void s2_6() {
    if (s0 != 0) return;
    evt_set_flag(4);
    go(194, 0x3c8000, 0xb0000, 131, 7);
    no_music();
}
void s2_7() {
    if (s0 != 1) return;
    evt_scene_fade(0, 8);
    s0 = 0;
}
void s2_8() {
    // From here to s2_11 the field stays hidden: through the count of 120, the sound stream and
    // the change to area 151.
    if (g_fade_busy) return;
    draw(0);
    count_then(120, 9);
}
void s2_9() {
    if (!evt_scene_countdown()) return;
    fld_call_module_party_preset(3);
    sys_play_sound_stream(0);
    evt_set_flag(5);
    g_scene_substep = 10;
}
void s2_10() {
    // The area changes only when the stream started in s2_9 has finished, so the length of the
    // stream sets the length of this pause.
    if (!sys_sound_stream_done()) return;
    fld_restore_party_records();
    go(151, 0x330000, 0x370000, 1, 11);
    no_fades();
}
void s2_11() {
    if (g_fade_busy) return;
    draw(FIELD_DRAW_ALL);
    sys_start_fade(11);
    g_player_flags &= static_cast<uint16_t>(~k_bit_3);
    unlock_end();
}
// Also found by position: the stage effects sit at 1, 3 and 5 and the area changes that follow
// them at 2, 4 and 6.
const ModuleStateFn k_scene2[] = {
    [] { go(194, 0x130000, 0x190000, 1, 1); },
    stage_effect<3, true, 2>, s2_2, stage_effect<2, false, 4>, s2_4, stage_effect<5, true, 6>, s2_6,
    s2_7, s2_8, s2_9, s2_10, s2_11,
};
void scene_2() { evt_scene_run_substeps(k_scene2); }

// ---------------------------------------------------------------------------------------------
// Scene 3: area 145, then after its question areas 88 and 112

template <uint8_t Cue, int16_t Tilt, int16_t Yaw, uint8_t Frames, uint16_t Count, uint8_t Next>
void pan_and_count() {
    // The s0 test comes first, so no pan is asked for before its time. The count may be shorter
    // than the pan: the first use pans for 255 frames but counts 128, so the next sub-step acts
    // while the camera is still moving.
    if (s0 != Cue || !pan_taken(Tilt, Yaw, Frames)) return;
    count_then(Count, Next);
}
template <uint8_t Step, uint8_t Next>
void count_effect_step() {
    // Used as a pair: sub-step 1 sets the area's effect step to 1 and sub-step 3 sets it back to
    // 0.
    if (!evt_scene_countdown()) return;
    g_area_effect_step = Step;
    g_scene_substep = Next;
}
void s3_4() {
    if (s0 != 0) return;
    g_scroll_offset_y = static_cast<int16_t>(g_scroll_offset_y + 0x800);
    // With flag 7 set, area 145's row no longer starts this scene from entry zone 0.
    evt_set_flag(7);
    evt_end_scene();
}
void s3_5() {
    fld_unlock_player();
    fld_run_cast_script(7);
    evt_end_scene();
}
void s3_10() {
    sys_remove_key_item(11);
    fld_start_view_script(2);
    g_scene_substep = 11;
}
void s3_11() {
    if (s0 != 18) return;
    draw(0);
    evt_scene_message(24, 12);
}
// The refocus, message, fade and angles run once; only the pan waits for a slot.
void s3_12() {
    // evt_scene_slot_taken() is called here without a pan: it makes the next frame count as a
    // first try again, so the block below still runs once the earlier message has closed.
    if (evt_scene_first_try()) {
        if (!closed()) {
            evt_scene_slot_taken();
            return;
        }
        constexpr int32_t x = 0xa0000, z = 0x620000;
        look_at(x, z);
        g_view_actor.head.x = x;
        g_view_actor.head.z = z;
        // The ground height is a whole number and is moved up into 16.16 form. The shift is done
        // on an unsigned value because shifting a negative signed number left was undefined before
        // C++20.
        g_view_actor.head.height = static_cast<int32_t>(static_cast<uint32_t>(fld_ground_height(x, z)) << 16);
        evt_show_message(25);
        sys_start_fade(1);
        draw(FIELD_DRAW_ALL);
        g_view_tilt = -836;
        g_view_yaw = 930;
    }
    if (pan_taken(-682, 512, 100)) g_scene_substep = 13;
}
void s3_13() {
    // The pan and message 25 run side by side, so both have to end; whichever is longer sets the
    // pace.
    if (!pan_ended() || !closed()) return;
    evt_set_flag(9);
    // Asks for the change directly instead of through go(), since the scene ends here and has no
    // sub-step to continue with.
    sys_request_area_change(145, 0x3f8000, 0x5e0000, 136);
    g_current_music = 92;  // the area's music counts as already playing
    evt_end_scene();
}
void s3_20() {
    // The step hook of area 145 sets s0 to 0 and starts cast script 9 before it enters here, so a
    // 1 left from earlier cannot pass this test.
    if (s0 != 1) return;
    fld_lock_player();
    go(88, 0x130000, 0x250000, 128, 21);
    g_area_transition = 1;
}
void s3_22() {
    if (!wait_over()) return;
    evt_spawn_effect(128);
    count_then(70, 23);
}
void s3_23() {
    if (!wait_over()) return;
    go(112, 0xc8000, 0x580000, 129, 24);
    g_area_exit_fade = 0;
}
void s3_24() {
    if (g_fade_busy) return;
    fld_unlock_player();
    // Flag 11 closes this part of the chapter: it stops the step hook of area 145 and the view set
    // by area 88's row.
    evt_set_flag(11);
    evt_end_scene();
}
// Here each sub-step carries its own number, so gaps are allowed and the order of the rows is
// free. Sub-step 5 is entered from a talk handler and 20 from the step hook.
const SceneSubstep k_scene3[] = {
    {0, pan_and_count<2, -880, 665, 255, 128, 1>},
    {1, count_effect_step<1, 2>},
    {2, pan_and_count<3, -682, 512, 64, 32, 3>},
    {3, count_effect_step<0, 4>},
    {4, s3_4},   {5, s3_5},   {10, s3_10}, {11, s3_11}, {12, s3_12}, {13, s3_13}, {20, s3_20},
    {21, [] { if (!g_fade_busy) count_then(60, 22); }},
    {22, s3_22}, {23, s3_23}, {24, s3_24},
};
void scene_3() { evt_scene_run_listed(k_scene3); }

// ---------------------------------------------------------------------------------------------
// Scene 4: areas 112, 86 and 88

// The emote over the leader; 255 (no slot) counts as an ended bubble.
void s4_10() {
    if (s0 != 16) return;
    const ObjectHead& leader = evt_leader();
    const uint8_t id = evt_leader_id();
    // An id outside the emote table would read past its end, so such a leader gets height 0.
    const uint8_t height = id < EMOTE_CHARACTER_COUNT ? k_emote_heights[id] : 0;
    g_module13_effect_slot =
        fld_spawn_effect_kind25(4, 5, static_cast<int8_t>(height), leader.x, leader.z, leader.height);
    g_scene_substep = 11;
}
void s4_11() {
    // The stored slot belongs to the emote bubble here, not to a pan; the test is the same for
    // both.
    if (!pan_ended()) return;
    fld_unlock_player();
    evt_set_flag(13);
    evt_end_scene();
}
void s4_20() {
    s0 = 0;
    go(86, 0xc0000, 0x98000, 3, 21);
    no_music();
}
void s4_21() {
    if (g_fade_busy) return;
    // Cell 12, 9 is where the party has just been placed: 0xc0000 is 12 and 0x98000 is 9.5.
    fld_cell_state_on(12, 9);
    evt_scene_message(2, 22);
}
void s4_23() {
    if (s0 != 8) return;
    // Flag 14 stops both the zone 0 branch of area 86's row and the step hook that led here.
    evt_set_flag(14);
    go(88, 0x240000, 0x200000, 129, 24);
    no_music();
    g_area_transition = 1;
}
void s4_25() {
    if (s0 != 1) return;
    s0 = 0;
    go(86, 0x100000, 0x98000, 129, 26);
    g_area_exit_fade = 0;
    g_area_music = 92;
}
void s4_26() {
    if (s0 != 24) return;
    evt_scene_fade(0, 27);
    sys_fade_music_volume_out(32);
}
void s4_27() {
    if (g_fade_busy) return;
    draw(0);
    evt_scene_message(20, 28);
    sys_fade_out_music(10);
}
void s4_28() {
    if (!closed()) return;
    evt_request_services();
    g_scene_substep = 29;
}
void s4_29() {
    // The same course as in scene 1: services, the same area again without fades, then s4_30 shows
    // the field. Flag 15 ends the step hook of area 112.
    if (!request_back()) return;
    s0 = 0;
    evt_set_flag(15);
    go(86, 0x100000, 0x98000, 3, 30);
    no_fades();
}
void s4_30() {
    if (!request_back()) return;
    draw(FIELD_DRAW_ALL);
    evt_scene_fade(1, 31);
}
// Three separate runs share this table: 0 and 1 are the message from area 112's step hook, 10 and
// 11 the emote on reaching area 86, and 20 to 31 the long run from area 86's step hook.
const SceneSubstep k_scene4[] = {
    {0, [] { evt_scene_message(18, 1); }},
    {1, [] { if (closed()) unlock_end(); }},
    {10, s4_10}, {11, s4_11}, {20, s4_20}, {21, s4_21},
    {22, [] { if (s0 == 7) g_scene_substep = 23; }},
    {23, s4_23},
    {24, [] { if (!g_fade_busy) evt_scene_message(10, 25); }},
    {25, s4_25}, {26, s4_26}, {27, s4_27}, {28, s4_28}, {29, s4_29}, {30, s4_30},
    {31, [] { if (!g_fade_busy) unlock_end(); }},
};
void scene_4() { evt_scene_run_listed(k_scene4); }

// ---------------------------------------------------------------------------------------------
// Scene 5: the dial of area 111, found by ear

constexpr uint16_t k_tone_a = 520, k_tone_b = 519;
// The silent points lie 2048 apart, half of the dial's 4096, so the two tones are never silent
// together.
constexpr int32_t k_silent_a = 1216, k_silent_b = 3264;
// The window reaches 32 to each side of 1216, where tone 520 is silent. That is two dial steps
// either way, so a change of k_silent_a or k_dial_step has to be weighed against it.
constexpr int32_t k_solved_low = 1184, k_solved_high = 1248;
constexpr int32_t k_dial_step = 16;

// The dial is the yaw of an actor and is stored without wrapping. Readers mask it: one step left
// of 0 stores -16, which reads as 4080.
int32_t& dial() { return g_extra_actors[1].head.yaw; }
// Must follow every change of the dial, or the player hears the volumes of the old position.
// Sub-step 1 also calls it once, so the tones get their volumes before the dial is first turned.
void tone_volumes() {
    sys_set_sound_effect_param(k_tone_a, evt_module13_tone_volume(dial(), k_silent_a));
    sys_set_sound_effect_param(k_tone_b, evt_module13_tone_volume(dial(), k_silent_b));
}
void s5_0() {
    sys_fade_out_music(8);
    sys_play_sound_effect(k_tone_a);
    sys_play_sound_effect(k_tone_b);
    g_scene_substep = 1;
}
void s5_2() {
    // Turning uses the held buttons, 16 units a frame, so a full turn takes 256 frames. Right wins
    // when both directions are held. The circle button uses the newly pressed state and is tested
    // after the turn, so the step made in that frame still counts.
    const uint16_t held = g_pad1.now;
    if (held & PAD_RIGHT) {
        dial() += k_dial_step;
        tone_volumes();
    } else if (held & PAD_LEFT) {
        dial() -= k_dial_step;
        tone_volumes();
    }
    if (g_pad1.pressed & PAD_CIRCLE) g_scene_substep = 3;
}
// The mask lets a dial turned past a full circle be solved: 5312 reads as 1216 and goes to
// sub-step 10. A miss goes to 5.
void s5_3() { g_scene_substep = evt_within(dial() & 0xFFF, k_solved_low, k_solved_high) ? 10 : 5; }
// The tones are ended by playing two further effects, 522 and 521. A miss and a solution both come
// through here.
void stop_tones() {
    sys_play_sound_effect(522);
    sys_play_sound_effect(521);
}
// A miss brings the music back at once and ends the scene without setting flag 16. After a
// solution the music waits until s5_15.
void s5_5() {
    stop_tones();
    sys_play_music(g_current_music, 32);
    count_then(48, 6);
}
void s5_6() {
    if (!evt_scene_countdown()) return;
    fld_unlock_player();
    fld_run_cast_script(1);
    evt_end_scene();
}
void s5_10() {
    stop_tones();
    count_then(30, 11);
}
void s5_11() {
    if (!evt_scene_countdown()) return;
    fld_run_cast_script(2);
    fld_cell_state_on(10, 8);
    g_scene_substep = 12;
}
void s5_12() {
    if (s0 != 1) return;
    const uint8_t slot = evt_spawn_effect(127);
    // Slot 255 is no valid index into the effect table, so the placing is skipped without one. The
    // scene goes on either way, merely without the effect.
    if (slot != 255) {
        EffectObject& e = g_effect_objects[slot];
        e.x = 0x98000;
        e.z = 0x68000;
        e.height = 3840 << 16;
    }
    count_then(40, 13);
}
void s5_13() {
    if (!evt_scene_countdown()) return;
    s0 = 3;
    g_scene_substep = 14;
}
void s5_14() {
    if (s0 != 4) return;
    sys_play_sound_stream(5);
    evt_scene_message(5, 15);
}
void s5_15() {
    // Message and sound stream both have to finish before the music starts, so it does not play
    // over the stream.
    if (!sys_sound_stream_done() || !closed()) return;
    sys_play_music(g_current_music, 32);
    ++s0;
    g_scene_substep = 16;
}
void s5_16() {
    if (s0 != 0) return;
    fld_unlock_player();
    evt_set_flag(16);
    evt_end_scene();
}
const SceneSubstep k_scene5[] = {
    {0, s5_0},
    {1, [] { tone_volumes(); g_scene_substep = 2; }},
    {2, s5_2},   {3, s5_3},   {5, s5_5},   {6, s5_6},   {10, s5_10}, {11, s5_11}, {12, s5_12},
    {13, s5_13}, {14, s5_14}, {15, s5_15}, {16, s5_16},
};
void scene_5() { evt_scene_run_listed(k_scene5); }

// ---------------------------------------------------------------------------------------------
// Scene 6: area 143

void s6_1() {
    // The current tilt is passed as the target, so only the yaw moves.
    if (s0 == 7 && pan_taken(g_view_tilt, 512, 32)) g_scene_substep = 2;
}
template <uint8_t Next>
void pan_end_cue() {
    if (!pan_ended()) return;
    ++s0;
    g_scene_substep = Next;
}
void s6_3() {
    if (s0 != 14) return;
    // Flags 32, 33 and 34 each cover a stretch of this scene: 32 from here to s6_5, 33 from s6_4
    // to s6_12, and 34 from s6_12 to s6_26. A change to one area trip has to keep these hand-overs
    // in order.
    evt_set_flag(32);
    go(143, 0x98000, 0x518000, 40, 4);
}
void s6_4() {
    if (s0 != 13) return;
    evt_set_flag(17);
    evt_set_flag(33);
    go(143, 0x350000, 0x330000, 132, 5);
    g_area_transition = 255;
    no_music();
}
void s6_5() {
    if (g_fade_busy) return;
    evt_clear_flag(32);
    count_then(60, 6);
}
void s6_6() {
    if (!evt_scene_countdown()) return;
    sys_start_fade(1);
    draw(FIELD_DRAW_ALL);
    g_view_tilt = -462;
    g_camera_distance = -1920;
    // This pan is tried once. Without a slot, 255 is stored and pan_end_cue<8> moves on in the
    // next sub-step. The view starts at tilt -462 and distance -1920 and settles at -682 and 0.
    pan_distance(-682, g_view_yaw, 0, 60);
    g_scene_substep = 7;
}
void s6_10() {
    if (g_fade_busy) return;
    draw(0);
    count_then(60, 11);
}
void s6_11() {
    if (!evt_scene_countdown()) return;
    sys_play_sound_effect(517);
    evt_scene_message(20, 12);
}
void s6_12() {
    if (!closed()) return;
    evt_set_flag(34);
    evt_clear_flag(33);
    go(143, 0x90000, 0x4c0000, 133, 13);
    no_fades();
}
void s6_13() {
    if (g_fade_busy) return;
    evt_scene_fade(1, 14);
    draw(FIELD_DRAW_ALL);
}
void s6_14() {
    if (g_fade_busy) return;
    // s0 is raised only after the fade in has ended.
    ++s0;
    g_scene_substep = 15;
}
// Shared ending that holds until s0 is 0, used with flag 18 at sub-step 15 and flag 22 at sub-step
// 30.
template <uint8_t Flag>
void cue_0_unlock_flag_end() {
    if (s0 != 0) return;
    fld_unlock_player();
    evt_set_flag(Flag);
    evt_end_scene();
}
// Without a talked-to actor nobody moves and nothing is removed.
void s6_25() {
    if (!closed()) return;
    fld_call_module_party_preset(7);
    fld_run_cast_script(7);
    // The third party member takes over the spot of the talked-to actor. The height is taken from
    // the ground there, not copied, and the actor's flags are cleared last.
    if (FieldActor* talked = g_talked_actor) {
        ObjectHead& third = g_party_actors[2].head;
        third.x = talked->head.x;
        third.z = talked->head.z;
        third.height = static_cast<int32_t>(static_cast<uint32_t>(fld_ground_height(third.x, third.z)) << 16);
        talked->head.flags = 0;
    }
    g_scene_substep = 26;
}
void s6_26() {
    if (s0 != 2) return;
    // Flag 20 ends the message that area 143's step hook shows at its line. The field stays hidden
    // across the change until s6_27 draws it.
    evt_set_flag(20);
    evt_clear_flag(34);
    go(143, 0x78000, 0x508000, 136, 27);
    no_fades();
    draw(0);
}
void s6_27() {
    if (g_fade_busy) return;
    draw(FIELD_DRAW_ALL);
    evt_scene_message(42, 28);
}
void s6_28() {
    if (!closed()) return;
    evt_set_flag(21);
    go(143, 0xc8000, 0x218000, 137, 29);
}
// Sub-steps 0 and 20 are entered from the step hook and 25 from a talk handler; 20 and 21 just
// show a message and finish.
const SceneSubstep k_scene6[] = {
    {0, [] { go(143, 0x3a8000, 0x1f8000, 130, 1); }},
    {1, s6_1},   {2, pan_end_cue<3>}, {3, s6_3}, {4, s6_4}, {5, s6_5}, {6, s6_6},
    {7, pan_end_cue<8>},
    {8, [] { if (s0 == 11) { evt_spawn_effect(129); g_scene_substep = 9; } }},
    {9, [] { if (s0 == 12) evt_scene_fade(0, 10); }},
    {10, s6_10}, {11, s6_11}, {12, s6_12}, {13, s6_13}, {14, s6_14},
    {15, cue_0_unlock_flag_end<18>},
    {20, [] { evt_scene_message(38, 21); }},
    {21, [] { if (closed()) unlock_end(); }},
    {25, s6_25}, {26, s6_26}, {27, s6_27}, {28, s6_28},
    {29, [] { if (s0 == 10) g_scene_substep = 30; }},
    {30, cue_0_unlock_flag_end<22>},
};
void scene_6() { evt_scene_run_listed(k_scene6); }

// ---------------------------------------------------------------------------------------------
// Scene 7: area 144's captions, then battle 37

constexpr int k_caption_edge = 32;
constexpr uint16_t k_caption_x = 80, k_caption_y = 60;

// One frame of caption n while the wait counts: over T = 30 x speed - 1 frames the text is
// drawn and faded in through the colour table for 32 frames and out for the last 32. The
// elapsed count is 16-bit, so the wait's start value (T + 1) draws nothing.
void caption(uint16_t n, int speed) {
    g_message_id = n;
    // With speed 5 the total is 149. Wait 150 gives 65535 and draws nothing, wait 149 gives 0 and
    // the first faded frame, wait 117 gives 32 and full colour. From 118 the fade runs down from
    // 31 to 1, and at wait 0 the colours are restored without drawing.
    const uint16_t total = static_cast<uint16_t>(30 * speed - 1);
    const uint16_t e = static_cast<uint16_t>(total - g_scene_wait);
    if (e == total) {
        evt_demo_caption_restore();
        return;
    }
    if (e > total) return;
    evt_draw_caption(n, k_caption_x, k_caption_y);
    if (e < k_caption_edge) evt_demo_caption_fade(e);
    else if (e == k_caption_edge) evt_demo_caption_restore();
    if (e > total - k_caption_edge) evt_demo_caption_fade(total - e);
}

void s7_0() {
    if (s0 != 11) return;
    evt_scene_fade(0, 1);
    sys_fade_out_music(10);
}
void s7_1() {
    if (g_fade_busy) return;
    draw(0);
    sys_play_music(111, 16);
    count_then(150, 2);
}
void s7_2() {
    // Called before wait_over(), so the frame with wait 0 still reaches the caption and restores
    // the colour table. The count set beforehand has to be 30 times the speed: 150 for 5, and 300
    // for the 10 in s7_6.
    caption(6, 5);
    if (!wait_over()) return;
    ++s0;
    g_scene_substep = 3;
}
void s7_3() {
    if (g_fade_busy) return;
    sys_start_fade(7);
    draw(FIELD_DRAW_ALL);
    g_view_tilt = -902;
    g_view_yaw = 952;
    // Tilt, yaw and distance are the start of the pan, which keeps this yaw and moves the tilt to
    // -748 and the distance to 0 in 60 frames, well inside caption 7.
    g_camera_distance = -3580;
    pan_distance(-748, g_view_yaw, 0, 60);
    count_then(150, 4);
}
void s7_4() {
    caption(7, 5);
    if (!wait_over()) return;
    count_then(60, 5);
    ++s0;
}
void s7_5() {
    if (wait_over()) count_then(300, 6);
}
void s7_6() {
    caption(8, 10);
    if (wait_over()) g_scene_substep = 7;
}
void s7_8() {
    if (!wait_over()) return;
    // The count for caption 9 and fade 6 start together, so the picture goes out while the text
    // comes in.
    count_then(150, 9);
    sys_start_fade(6);
}
void s7_9() {
    caption(9, 5);
    if (!wait_over()) {
        // The field is hidden once the fade is done, while the caption keeps running on top.
        // Setting it again on later frames changes nothing.
        if (!g_fade_busy) draw(0);
        return;
    }
    g_view_tilt = -682;
    g_view_yaw = 512;
    ++s0;
    sys_start_fade(1);
    draw(FIELD_DRAW_ALL);
    g_scene_substep = 10;
}
void s7_10() {
    if (s0 != 0) return;
    evt_set_flag(23);
    evt_end_scene();
}
void s7_20() {
    if (s0 != 9) return;
    sys_fade_music_volume_out(16);
    count_then(30, 21);
}
// Kind 135 alone ends the wait of sub-step 22: the sub-step stays until it has a slot.
void s7_21() {
    if (!evt_scene_countdown()) return;
    // The first-try test keeps the music fade from being started again on every frame that waits
    // for a slot.
    if (evt_scene_first_try()) sys_fade_out_music(10);
    if (evt_scene_spawn_and_wait(135, 0, 22) != 255) g_scene_wait = 30;
}
void s7_22() {
    // Reads the wait without lowering it, so calling wait_over() here instead would make the count
    // run down twice as fast.
    if (g_scene_wait != 0) return;
    ++s0;
    g_scene_substep = 23;
}
void s7_25() {
    if (s0 != 52) return;
    look_at(0x240000, 0x1c8000);
    // The battle number 37 is given here for the placing and again in s7_26 for the request; the
    // two have to stay the same.
    fld_place_party_for_battle(0x288000, 0x1d8000, 37);
    ++s0;
    g_scene_substep = 26;
}
void s7_26() {
    if (s0 != 55) return;
    btl_request_battle(37);
    // Sub-step 27 has no row in k_scene7, so none of the scene's own steps moves it on to 28.
    g_scene_substep = 27;
}
void s7_28() {
    ++s0;
    fld_run_cast_script(7);
    g_module13_effect_slot = evt_spawn_effect(134);
    g_scene_substep = 29;
}
void s7_29() {
    if (s0 != 0) return;
    fld_unlock_player();
    // Flag 26 moves area_144_cast() to its last stage.
    evt_set_flag(26);
    evt_end_scene();
}
const SceneSubstep k_scene7[] = {
    {0, s7_0},   {1, s7_1},   {2, s7_2},   {3, s7_3},   {4, s7_4},   {5, s7_5},   {6, s7_6},
    {7, [] { if (s0 == 14) count_then(30, 8); }},
    {8, s7_8},   {9, s7_9},   {10, s7_10}, {20, s7_20}, {21, s7_21}, {22, s7_22},
    {23, [] { if (s0 == 11) count_then(30, 24); }},
    {24, [] { if (evt_scene_countdown()) { s0 = 50; g_scene_substep = 25; } }},
    {25, s7_25}, {26, s7_26}, {28, s7_28}, {29, s7_29},
};
void scene_7() { evt_scene_run_listed(k_scene7); }

// ---------------------------------------------------------------------------------------------
// Scene 8: the chapter's end

void s8_0() {
    // The second and third party members must have finished walking before cast script 10 starts.
    if (g_party_actors[1].walk.action != 0 || g_party_actors[2].walk.action != 0) return;
    fld_run_cast_script(10);
    // Flag 29 stops the arrival hook from starting this again and lets area 143's step hook show
    // message 78.
    evt_set_flag(29);
    evt_end_scene();
}
void s8_8() {
    if (s0 != 40) return;
    s0 = 0;
    g_scene_substep = 10;
}
void s8_11() {
    if (!request_back()) return;
    // Flag 30 closes that step hook again. The scene is ended before the next module is asked for,
    // so the request is the last thing this chapter does here.
    evt_set_flag(30);
    fld_unlock_player();
    evt_end_scene();
    evt_request_next_module();
}
// Sub-steps 4 and 5 are two ways in with different messages that share sub-step 6 as their ending.
const SceneSubstep k_scene8[] = {
    {0, s8_0},
    {4, [] { evt_scene_message(1, 6); }},
    {5, [] { evt_scene_message(78, 6); }},
    {6, [] { if (closed()) unlock_end(); }},
    {8, s8_8},
    {10, [] { if (closed()) go(151, 0x360000, 0x1d0000, 3, 11); }},
    {11, s8_11},
};
void scene_8() { evt_scene_run_listed(k_scene8); }

// ---------------------------------------------------------------------------------------------
// State table, talk and hooks

void run_scenes();
// Scene n sits at index n + 3, after the start state, the area logic, the scene runner and an
// empty entry. run_scenes() is declared ahead because it reads the table that lists it.
const ModuleStateFn k_states[] = {
    start_state, area_logic, run_scenes, plat_noop, scene_1, scene_2, scene_3, scene_4,
    scene_5,     scene_6,    scene_7,    scene_8,
};
static_assert(std::size(k_states) == 12);
void run_scenes() { evt_module_run_scene(k_states); }

int8_t talk_0(FieldActor* actor, uint8_t*) {
    ++actor->script.program_counter;
    return 0;
}
// Sets flag 28, which area 143's arrival hook waits for, then hands over to a global event
// routine. Its state is zeroed so that the routine begins at its first step.
int8_t talk_3(FieldActor*, uint8_t*) {
    evt_set_flag(28);
    fld_lock_player();
    g_event_routine = EVENT_ROUTINE_GENE_PICKUP;
    g_event_routine_state = 0;
    g_event_routine_param = 17;
    return 0;
}
const TalkHandlerFn k_talk[] = {
    talk_0,
    [](FieldActor*, uint8_t*) -> int8_t { evt_take_with_scene(3, 5); return 0; },
    [](FieldActor*, uint8_t*) -> int8_t { evt_take_with_scene(6, 25); return 0; },
    talk_3,
};

// Keeps the low three bits, so the result is 0 to 7.
uint8_t leader_facing() { return evt_leader().facing & 7; }
bool facing_one_of(std::initializer_list<uint8_t> facings) {
    const uint8_t f = leader_facing();
    for (uint8_t v : facings)
        if (v == f) return true;
    return false;
}

// Area 144's cast script by progress and leader; 255: none.
uint8_t area_144_cast() {
    const uint8_t leader = evt_leader_id();
    // The flags are tested in story order and the first one unset decides. Before 24 only leader 2
    // has a script; up to 25 each leader has one, with 2 for those not named; up to 26 leader 7
    // has none; after that only leader 7 has one.
    if (!evt_flag(24)) return leader == 2 ? 1 : 255;
    if (!evt_flag(25)) return leader == 8 ? 4 : leader == 5 ? 3 : 2;
    if (!evt_flag(26)) return leader == 7 ? 255 : 5;
    return leader == 7 ? 8 : 255;
}

}  // namespace
}  // namespace module13

void evt_module13_run() { evt_module_run_states(module13::k_states); }

int8_t evt_module13_talk(FieldActor* actor) { return evt_module_call_talk(module13::k_talk, actor); }

// Answers 0 when the step triggers nothing. Some rows compare x exactly, so they match one point
// of a cell: 0x428000 is 66.5. The z tests use the whole part, so any place within those cells
// counts.
int8_t evt_module13_step_hook(int32_t x, int32_t z) {
    using namespace module13;
    const int32_t tx = x >> 16, tz = z >> 16;
    const uint8_t zone = g_area_entry_zone;
    switch (g_area_number) {
    case 86:
        if (zone != 1 || evt_flag(14) || x != 0x428000 || !evt_within(tz, 58, 59)) return 0;
        return evt_take_with_scene(4, 20);
    case 112:
        // Facings 0, 6 and 7 are neighbours on the circle of eight. Here they rule the trigger
        // out, while areas 144 and 145 require them.
        if (zone != 4 || evt_flag(15) || !evt_within(tx, 54, 56) || !evt_within(tz, 50, 53) ||
            facing_one_of({0, 6, 7}))
            return 0;
        return evt_take_with_scene(4, 0);
    case 127:
        // Marks the place as passed but still answers 0, so nothing is taken over.
        if (zone == 0 && x == 0x38000 && evt_within(tz, 6, 8)) evt_set_flag(6);
        return 0;
    case 143: {
        const bool line = x == 0x3b8000 && evt_within(tz, 31, 34);
        // One line serves two stages: before flag 20 it opens scene 6 at 20, and between flags 29
        // and 30 scene 8 at 5. From flag 20 until 29 it triggers nothing.
        if (zone == 0 && !evt_flag(20) && line) return evt_take_with_scene(6, 20);
        if (zone == 0 && evt_flag(29) && !evt_flag(30) && line) return evt_take_with_scene(8, 5);
        if (zone == 1 && !evt_flag(17) && x == 0x428000 && evt_within(tz, 100, 102))
            return evt_take_with_scene(6, 0);
        return 0;
    }
    case 144: {
        if (zone != 2 || tx != 37 || !evt_within(tz, 29, 30) || !facing_one_of({6, 7, 0}) || evt_flag(27))
            return 0;
        fld_lock_player();
        const uint8_t cast = area_144_cast();
        if (cast != 255) fld_run_cast_script(cast);
        s0 = 1;
        return 1;
    }
    case 145:
        if (!sys_test_flag(g_global_flags, 45) || evt_flag(11) || !evt_within(tx, 10, 11) ||
            !evt_within(tz, 98, 100) || !facing_one_of({0, 7, 6}))
            return 0;
        // s0 is cleared before the cast script starts, because sub-step 20 waits for it to become
        // 1.
        s0 = 0;
        fld_run_cast_script(9);
        evt_start_scene(3, 20);
        return 1;
    case 151:
        // No flag is tested, so the message comes at every crossing of this line.
        if (x != 0x148000 || !evt_within(tz, 18, 26)) return 0;
        return evt_take_with_scene(8, 4);
    case 155:
        // Flag 2 is set after the first stage of area 194, so from then on scene 2 cannot be
        // started again from here.
        if (zone != 0 || evt_flag(2) || x != 0x28000 || !evt_within(tz, 48, 49)) return 0;
        return evt_take_with_scene(2, 0);
    default: return 0;
    }
}

// Area 145's row switches the cell on but answers 0, so the area's own arrival code still runs.
int8_t evt_module13_arrival_hook(int32_t x, int32_t z) {
    const int32_t tx = x >> 16, tz = z >> 16;
    if (g_area_number == 143) {
        if (g_area_entry_zone != 0) return 0;
        // Flag 28 opens this trigger and flag 29, set at the end of s8_0, closes it.
        if (!evt_flag(28) || evt_flag(29) || tx != 46 || !evt_within(tz, 31, 34)) return 0;
        return evt_take_with_scene(8, 0);
    }
    if (g_area_number == 145 && g_area_entry_zone == 5 && !evt_flag(10) && evt_within(tx, 64, 65) && tz == 106) {
        evt_set_flag(10);
        fld_cell_state_on(64, 107);
    }
    return 0;
}

// A const object at namespace scope is private to its source file by default; extern gives it the
// linkage other files need. The last field is taken from the table's size, so it follows when
// states are added.
extern const EventModule g_event_module_13 = {
    evt_module13_run, evt_module13_talk, evt_module13_step_hook, evt_module13_arrival_hook, nullptr,
    static_cast<uint8_t>(std::size(module13::k_states)),
};
