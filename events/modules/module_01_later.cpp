// Story module 1, its later half: scenes 10 to 15, 17, 18 and 20 to 23 (areas 22, 7, 5, 0 and
// 13, the rests and the event inn), the talk handlers, the step entry and the balloon.
#include <iterator>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "events/modules/module_01.h"
#include "events/modules/modules.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/animation.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"

// Plays the later scenes of story module 1 as small state machines, and decides which talks and
// which steps on the map start them. Except for scene 15, which is a single call, a scene has a
// table of handlers and g_scene_substep picks the one to run. A handler returns at once until its
// condition holds, such as a value in s0, a closed message or a finished fade, then names the next
// sub-step itself or passes it to a helper. The bytes s0 to s3 are shared by the scenes, talk
// handlers and step entry, so what one leaves behind the next can read. Story flags outlast a
// scene and keep a trigger from firing again.
uint8_t evt_module01_show_balloon(uint8_t n) {
    return evt_show_leader_balloon(n, k_chapter_balloon_heights, std::size(k_chapter_balloon_heights));
}

namespace module01 {
namespace {

// Called after a handler changes g_camera_distance by hand.
void redraw() { g_map_redraw = 2; }

// ---------------------------------------------------------------------------------------------
// Scene 10: area 22, from scene 9's exit

void s10_0() {
    s0 = 10;
    evt_scene_message(24, 1);
}
void s10_1() { evt_scene_wait_message(2); }
// s10_0 left s0 at 10, so 20 here means it was changed while the message was up. That case leaves
// for scene 9 at sub-step 27. Otherwise flag 16 is cleared, which lets the third test of
// step_area_22 pass again, and s0 becomes 11 before the cast script of the next sub-step starts.
void s10_2() {
    if (s0 == 20) {
        fld_unlock_player();
        s1 = s2 = 0;
        evt_start_scene(9, 27);
        return;
    }
    g_scene_substep = 3;
    evt_clear_flag(16);
    s0 = 11;
}
void s10_3() {
    fld_run_cast_script(8);
    g_scene_substep = 4;
}
void s10_4() { g_scene_substep = 11; }
void s10_11() {
    if (s0 != 20) return;
    sys_play_sound_effect(517);
    sys_play_sound_effect(518);
    s2 = 6;
    // Picks where the scene resumes in area 23. With flag 18 clear it is 12, whatever flag 20
    // says. With flag 18 set it is 20 if flag 20 is set, which talk_1 does, and 30 if not. The
    // three routes must all stay listed in k_scene10.
    uint8_t next = 12;
    if (evt_flag(18)) next = evt_flag(20) ? 20 : 30;
    evt_scene_go_to_area(23, 0xF0000, 0x280000, 0x84, next);
}
void s10_12() {
    fld_start_view_script(3);
    g_scene_substep = 13;
}
void s10_13() {
    if (s0 != 10) return;
    fld_unlock_player();
    s1 = s2 = 0;
    evt_end_scene();
}
void s10_20() {
    fld_start_view_script(6);
    g_scene_substep = 21;
}
void s10_21() {
    if (s0 != 8) return;
    fld_start_view_script(4);
    g_scene_substep = 25;
}
// Shared ending of the routes that start at sub-steps 20 and 30. The scene is ended before the
// area change is asked for, so no sub-step of scene 10 is named for the arrival.
void leave_for_area_5() {
    s1 = s2 = 0;
    evt_end_scene();
    sys_request_area_change(5, 0x300000, 0x10000, 0);
    g_area_music = k_music_none;
}
void s10_25() {
    if (s0 != 13) return;
    // This flips the bit rather than clearing it, so the result depends on its state on arrival
    // here. The route through s10_31 leaves the bit alone.
    g_player_flags ^= k_keeps_music;
    leave_for_area_5();
}
// Starts the same view script as s10_12 and also waits for s0 to be 10. The difference is the
// ending: s10_13 frees the player in area 23, while s10_31 goes on to area 5.
void s10_30() {
    fld_start_view_script(3);
    g_scene_substep = 31;
}
void s10_31() {
    if (s0 == 10) leave_for_area_5();
}
// Sub-step numbers have gaps here, so each handler is listed with its number. The order of the
// rows carries no meaning, but a number that a handler or an area change names needs a row.
const SceneSubstep k_scene10[] = {
    {0, s10_0},   {1, s10_1},   {2, s10_2},   {3, s10_3},   {4, s10_4},   {11, s10_11}, {12, s10_12},
    {13, s10_13}, {20, s10_20}, {21, s10_21}, {25, s10_25}, {30, s10_30}, {31, s10_31},
};

// ---------------------------------------------------------------------------------------------
// Scene 11: area 7, then area 14

void s11_0() {
    evt_set_flag(25);
    evt_scene_go_to_area(7, 0x20000, 0x140000, 0x80, 1);
}
void s11_1() {
    g_field_draw_flags = FIELD_DRAW_ALL;
    g_scene_substep = 2;
}
void s11_2() {
    if (s0 == 1) evt_scene_camera_pan(g_view_tilt, 798, 20, WhenPoolFull::STAY, 3);
}
void s11_3() {
    if (s0 == 3) evt_scene_camera_pan(g_view_tilt, 512, 20, WhenPoolFull::STAY, 4);
}
void s11_4() {
    if (s0 != 18) return;
    evt_set_flag(26);
    fld_unlock_player();
    evt_clear_scratch_bytes(1, 3);
    evt_end_scene();
}
// Entered from the step entry when the leader reaches an edge of area 7. It shows a message and
// finishes without setting flag 27, so the same edge brings the message back until s11_17 sets
// that flag.
void s11_10() { evt_scene_message(32, 11); }
void s11_11() {
    if (!evt_message_open()) evt_finish_scene();
}
// Entry point of talk handler 17. It first waits for a message that is still open, and only then
// starts the cast script.
void s11_15() {
    if (evt_message_open()) return;
    fld_run_cast_script(1);
    g_scene_substep = 16;
}
void s11_16() {
    if (s0 == 25) evt_scene_fade(EVT_FADE_REST_DARK, 17);
}
void s11_17() {
    s2 = 0;
    evt_set_flag(27);
    evt_scene_go_to_area(14, 0xF0000, 0x1F0000, 0x80, 18);
}
// Moves the camera by 64 on each run and counts the runs in s3. With s3 at 0 on entry, 46 runs
// make 46 * 64 = 2944. The last run then sets the distance to exactly 0, so the end position
// doesn't depend on the start value, and resets s3 for later users.
void s11_18() {
    g_camera_distance -= 64;
    redraw();
    if (++s3 != 46) return;
    g_player_flags |= bit(3);
    g_camera_distance = 0;
    s3 = 0;
    redraw();
    s0 = 2;
    g_scene_substep = 19;
}
void s11_19() {
    // Both must hold: s0 has reached 25 and g_view_catch_up is down to 0. Until then the player
    // stays locked.
    if (s0 != 25 || g_view_catch_up != 0) return;
    // s11_18 set bit 3, so flipping it here takes it off again. A second flip would put it back.
    g_player_flags ^= bit(3);
    // Flag 28 also stops the step entry from starting scene 20 in area 10.
    evt_set_flag(28);
    g_player_flags ^= bit(5) | bit(6);
    fld_unlock_player();
    evt_clear_scratch_bytes(1, 3);
    evt_end_scene();
}
const SceneSubstep k_scene11[] = {
    {0, s11_0},   {1, s11_1},   {2, s11_2},   {3, s11_3},   {4, s11_4},   {10, s11_10},
    {11, s11_11}, {15, s11_15}, {16, s11_16}, {17, s11_17}, {18, s11_18}, {19, s11_19},
};

// ---------------------------------------------------------------------------------------------
// Scene 12: area 5

void s12_0() {
    g_player_flags ^= bit(5);
    s2 = 1;
    evt_scene_go_to_area(5, 0x300000, 0x10000, 0, 1);
    g_area_music = k_music_none;
}
void s12_1() {
    s0 = 1;
    fld_start_view_script(0);
    g_scene_substep = 2;
}
void s12_2() {
    if (s0 != 2) return;
    evt_scene_fade(EVT_FADE_REST_LIGHT, 3);
    g_field_draw_flags = FIELD_DRAW_ALL;
}
// Music 8 starts only once the fade to light is over.
void s12_3() {
    if (g_fade_busy) return;
    sys_play_music(8, 8);
    g_scene_substep = 4;
}
void s12_4() {
    if (s0 == 5) evt_scene_camera_pan(g_view_tilt, 227, 64, WhenPoolFull::STAY, 5);
}
void s12_5() {
    // The order of the test matters: the view is not tilted before s0 is 6. From then on each run
    // tilts it a little further, until fld_tilt_view returns 0 and the scene moves on.
    if (s0 == 6 && !fld_tilt_view(-80, -2)) g_scene_substep = 6;
}
void s12_6() {
    if (s0 == 8) evt_scene_fade(EVT_FADE_REST_DARK, 7);
}
// Drawing is switched off only after the fade to dark has finished, and the message is then shown
// over the undrawn field.
void s12_7() {
    if (g_fade_busy) return;
    g_field_draw_flags = 0;
    s0 = 9;
    evt_scene_message(4, 8);
}
void s12_8() {
    if (evt_message_open()) return;
    // From here the scene enters area 5 twice more, at different places. Byte s2 and a story flag
    // are set before each request, 2 with flag 21 here and 3 with flag 22 in s12_9, so they are in
    // place when the area is entered.
    s2 = 2;
    evt_set_flag(21);
    evt_scene_go_to_area(5, 0x540000, 0x250000, 0x81, 9);
}
void s12_9() {
    if (s0 != 20) return;
    s2 = 3;
    evt_set_flag(22);
    evt_scene_go_to_area(5, 0x100000, 0xD0000, 0x82, 10);
}
void s12_10() {
    fld_unlock_player();
    fld_restore_party_records();
    evt_clear_script_scratch();
    evt_end_scene();
}
// This table has no numbers: a handler's position is its sub-step, so s12_7 must stay at index 7.
// Inserting or removing an entry shifts the later ones and breaks the numbers the handlers name.
const ModuleStateFn k_scene12[] = {s12_0, s12_1, s12_2, s12_3, s12_4, s12_5, s12_6, s12_7, s12_8, s12_9, s12_10};

// ---------------------------------------------------------------------------------------------
// Scene 13: area 0, and the conversation of talk handlers 6 to 9

void s13_0() {
    s2 = 1;
    fld_lock_player();
    evt_scene_go_to_area(0, 0x150000, 0x130000, 0x80, 1);
    g_area_music = 1;
}
// The same kind of camera move as s11_18, with 20 runs of 128, or 2560 in all when s3 starts at 0.
// The distance ends at exactly 0 whatever it was before. s2 keeps the 1 from s13_0.
void s13_1() {
    g_camera_distance -= 128;
    g_field_draw_flags = FIELD_DRAW_ALL;
    redraw();
    if (++s3 != 20) return;
    redraw();
    g_camera_distance = 0;
    s3 = s1 = 0;
    g_scene_substep = 2;
}
void s13_2() {
    if (s0 != 6) return;
    fld_start_view_script(0);
    g_scene_substep = 3;
}
// The music is changed in two parts: it fades out when s0 is 19, and the next piece starts only
// when s0 gets to 30.
void s13_3() {
    if (s0 != 19) return;
    sys_fade_out_music(10);
    g_scene_substep = 4;
}
void s13_4() {
    if (s0 != 30) return;
    sys_play_music(0, 8);
    g_scene_substep = 5;
}
// Enters area 0 again at the same spot as s13_0 but with 0x81 instead of 0x80. s0 goes back to 0
// first, since s13_6 waits for a new count up to 4.
void s13_5() {
    if (s0 != 40) return;
    fld_lock_player();
    s0 = 0;
    s2 = 2;
    evt_set_flag(58);
    evt_scene_go_to_area(0, 0x150000, 0x130000, 0x81, 6);
}
void s13_6() {
    if (s0 != 4) return;
    evt_clear_scratch_bytes(1, 3);
    evt_finish_scene();
    evt_set_flag(59);
}
// The conversation's first steps pass s0 back and forth. talk_6 leaves it at 10; this waits for 11
// and answers with 12, and s13_11 waits for 13 and answers with 14. The odd values come from
// outside these handlers, so changing one number stalls the scene.
void s13_10() {
    if (s0 != 11) return;
    evt_module01_show_balloon(146);
    s0 = 12;
    fld_run_cast_script(2);
    g_scene_substep = 11;
}
void s13_11() {
    if (s0 != 13) return;
    evt_module01_show_balloon(147);
    s0 = 14;
    g_scene_substep = 12;
}
// The conversation's two outcomes, told by byte 3: flag 60 or 61.
void conversation_outcome(bool needs_finished_text, bool clears_byte_0) {
    if (s3 != 20 && s3 != 25) return;
    if (needs_finished_text && !evt_message_finished()) return;
    // Taken before the scratch bytes are cleared, because the clearing may wipe the byte that
    // tells the outcomes apart. For example, s3 at 20 gives flag 60 and s3 at 25 gives flag 61.
    const uint8_t outcome = s3 == 20 ? 60 : 61;
    evt_clear_scratch_bytes(1, 3);
    evt_finish_scene();
    evt_set_flag(outcome);
    if (clears_byte_0) s0 = 0;
}
void s13_12() { conversation_outcome(false, false); }
void s13_13() {
    if (!evt_message_open()) evt_scene_message(54, 14);
}
void s13_14() { evt_scene_wait_message(15); }
void s13_15() { conversation_outcome(true, false); }
// Shows the same message as s13_13, for talk handlers 8 and 9. It has its own sub-steps because
// this route ends in s13_18, which also sets s0 to 0.
void s13_16() {
    if (!evt_message_open()) evt_scene_message(54, 17);
}
void s13_17() { evt_scene_wait_message(18); }
void s13_18() { conversation_outcome(true, true); }
const SceneSubstep k_scene13[] = {
    {0, s13_0},   {1, s13_1},   {2, s13_2},   {3, s13_3},   {4, s13_4},   {5, s13_5},   {6, s13_6},
    {10, s13_10}, {11, s13_11}, {12, s13_12}, {13, s13_13}, {14, s13_14}, {15, s13_15}, {16, s13_16},
    {17, s13_17}, {18, s13_18},
};

// ---------------------------------------------------------------------------------------------
// Scene 14: area 13, the chapter's end

void s14_0() {
    sys_fade_out_music(10);
    sys_play_music(17, 8);
    g_player_flags |= k_keeps_music;
    g_field_draw_flags = 0;
    evt_scene_message(16, 3);
}
void s14_3() {
    if (evt_message_open()) return;
    s2 = 1;
    evt_set_flag(62);
    evt_scene_go_to_area(13, 0x80000, 0x530000, 0x81, 4);
}
void s14_4() {
    if (s0 == 7) evt_scene_fade(EVT_FADE_REST_DARK, 5);
}
// The map is set up again while the screen is dark and drawing is off, so the change is not seen.
// The scene flag is set before fld_init_map runs. s14_7 turns drawing back on once the message has
// closed.
void s14_5() {
    if (g_fade_busy) return;
    g_field_draw_flags = 0;
    g_event_scene_flags |= SCENE_FLAG_ALT_MAP;
    fld_init_map();
    s0 = 8;
    evt_scene_message(28, 7);
}
void s14_7() {
    if (evt_message_open()) return;
    evt_scene_fade(EVT_FADE_REST_LIGHT, 8);
    g_field_draw_flags = FIELD_DRAW_ALL;
}
void s14_8() {
    if (g_fade_busy) return;
    s0 = 9;
    g_scene_substep = 9;
}
// The scene is ended first, then area 15 is requested as the next place, and last the next module.
// Nothing of scene 14 runs on after this.
void s14_9() {
    if (s0 != 20) return;
    evt_end_scene();
    g_field_draw_flags = 0;
    sys_request_area_change(15, 0x360000, 0x500000, 0);
    evt_request_next_module();
}
const SceneSubstep k_scene14[] = {
    {0, s14_0}, {3, s14_3}, {4, s14_4}, {5, s14_5}, {7, s14_7}, {8, s14_8}, {9, s14_9},
};

// ---------------------------------------------------------------------------------------------
// Scene 15: a rest offered by a message choice

constexpr uint8_t k_answer_yes = 100, k_answer_no = 101;

// Needs no table, as the helper is called on each run of the scene. It is given evt_scene_refuse,
// the same function that scenes 17 and 23 call for a refusal.
void scene_15_rest() { evt_scene_offered_rest(0, 27, evt_scene_refuse); }

// ---------------------------------------------------------------------------------------------
// Scene 17: a rest or the inn offered by a message choice

void s17_0() {
    if (s0 == k_answer_yes) {
        s0 = 0;
        s2 = 5;
        evt_scene_fade(EVT_FADE_REST_DARK, 20);
    } else if (s0 == k_answer_no) {
        evt_scene_refuse();
    }
}
void s17_2() { evt_scene_offer_inn(3); }
// The other way in, used by talk handler 16. It goes to area 5 directly, arriving with 0x83 for a
// party of three and 0x84 otherwise. s0 is 0 when it leaves, and s17_6 opens the inn only after it
// has become 1.
void s17_5() {
    if (s0 == k_answer_yes) {
        s0 = 0;
        s2 = 5;
        fld_restore_party_records();
        evt_scene_rest_stream(6);
        sys_request_area_change(5, 0x510000, 0x80000, party_of(3) ? 0x83 : 0x84);
    } else if (s0 == k_answer_no) {
        evt_scene_refuse();
    }
}
void s17_6() {
    if (s0 != 1) return;
    evt_open_event_inn();
    g_scene_substep = 7;
}
void s17_20() { evt_scene_rest_dark(21); }
void s17_21() { evt_scene_rest_stream(22); }
void s17_22() { evt_scene_rest_stream_end(23); }
// Only a party of three goes on.
void s17_23() {
    if (!party_of(3)) return;
    evt_scene_go_to_area(5, 0x510000, 0x80000, 0x85, 24);
    sys_play_music(7, 8);
}
void s17_24() {
    if (s0 != 1) return;
    s1 = s2 = 0;
    evt_finish_scene();
}
// The scene has three ways in, chosen by the talk handlers: 0 for a rest, 2 for the inn alone, and
// 5 for a rest followed by the inn. Sub-steps 3 and 7 share the ending after the inn.
const SceneSubstep k_scene17[] = {
    {0, s17_0},   {2, s17_2},   {3, evt_scene_end_after_inn}, {5, s17_5},   {6, s17_6},   {7, evt_scene_end_after_inn},
    {20, s17_20}, {21, s17_21}, {22, s17_22},         {23, s17_23}, {24, s17_24},
};

// ---------------------------------------------------------------------------------------------
// Scenes 18, 20, 21, 22

void s18_0() {
    sys_fade_out_music(10);
    sys_play_music(26, 8);
    g_player_flags |= k_keeps_music;
    fld_run_cast_script(11);
    g_scene_substep = 1;
}
// Doesn't end in the open: once s0 is 2 it frees the player and hands over to scene 9 at sub-step
// 45.
void s18_1() {
    if (s0 != 2) return;
    fld_unlock_player();
    s1 = s2 = 0;
    evt_start_scene(9, 45);
}
const ModuleStateFn k_scene18[] = {s18_0, s18_1};

void s20_0() { evt_scene_message(24, 1); }
void s20_1() {
    if (evt_message_open()) return;
    fld_unlock_player();
    s1 = s2 = 0;
    evt_end_scene();
}
const ModuleStateFn k_scene20[] = {s20_0, s20_1};

void s21_0() { evt_scene_message(52, 1); }
void s21_1() {
    if (evt_message_open()) return;
    fld_unlock_player();
    evt_start_scene(6, 0);
}
const ModuleStateFn k_scene21[] = {s21_0, s21_1};

// Scene 22 opens with s21_0 and so shows the same message as scene 21, but it finishes here
// instead of going on to scene 6.
void s22_1() {
    if (!evt_message_open()) evt_finish_scene();
}
const ModuleStateFn k_scene22[] = {s21_0, s22_1};

// ---------------------------------------------------------------------------------------------
// Scene 23: a rest or the inn, and the way back to area 10 or 5 by party size

void s23_0() {
    if (s0 == k_answer_yes) {
        s0 = 0;
        evt_scene_fade(EVT_FADE_REST_DARK, 20);
    } else if (s0 == k_answer_no) {
        evt_scene_refuse();
    }
}
void s23_2() { evt_scene_offer_inn(3); }
void s23_3() {
    if (!evt_event_inn_closed()) return;
    evt_clear_scratch_bytes(0, 3);
    evt_finish_scene();
}
// Differs from s23_0 in setting s2 to 2 and in taking sub-steps 10 to 12 instead of 20 to 22. Both
// routes meet in s23_leave and end in s23_24.
void s23_5() {
    if (s0 == k_answer_yes) {
        s0 = 0;
        s2 = 2;
        evt_scene_fade(EVT_FADE_REST_DARK, 10);
    } else if (s0 == k_answer_no) {
        evt_scene_refuse();
    }
}
// Two members go back to area 10, three to its other end; one member waits.
void s23_leave() {
    if (!party_of(2) && !party_of(3)) return;
    s2 = 8;
    if (party_of(2)) evt_scene_go_to_area(10, 0x500000, 0x50000, 0x88, 24);
    else evt_scene_go_to_area(10, 0x510000, 0x80000, 0x89, 24);
    sys_play_music(7, 8);
}
void s23_10() { evt_scene_rest_dark(11); }
void s23_11() { evt_scene_rest_stream(12); }
void s23_12() { evt_scene_rest_stream_end(13); }
void s23_20() { evt_scene_rest_dark(21); }
void s23_21() { evt_scene_rest_stream(22); }
void s23_22() { evt_scene_rest_stream_end(23); }
void s23_24() {
    if (s0 != 1) return;
    evt_clear_scratch_bytes(1, 3);
    evt_finish_scene();
}
const SceneSubstep k_scene23[] = {
    {0, s23_0},   {2, s23_2},   {3, s23_3},   {5, s23_5},   {10, s23_10},    {11, s23_11}, {12, s23_12},
    {13, s23_leave}, {20, s23_20}, {21, s23_21}, {22, s23_22}, {23, s23_leave}, {24, s23_24},
};

// ---------------------------------------------------------------------------------------------
// Talk handlers

constexpr uint8_t k_mode_move_script = 4;

// The talked-to actor runs move script `script` from `pc` and turns to the leader, keeping that
// facing once the talk is over.
void run_script_facing_leader(FieldActor* a, uint8_t script, bool from_start) {
    a->head.mode = k_mode_move_script;
    a->script.script_index = script;
    if (from_start) a->script.program_counter = 0;
    a->script.steps_left = 0;
    // The lowest three bits hold one of eight directions, and flipping bit 2 gives the opposite
    // one: a leader facing 2 gives 6, and 5 gives 1. The next statement replaces only those bits,
    // so an actor's 0x1A becomes 0x1E.
    const uint8_t facing = (evt_leader().facing ^ 4) & 7;
    a->head.facing = static_cast<uint8_t>((a->head.facing & ~7) | facing);
    // fld_choose_actor_animation is not told which actor to use, so the talked-to actor is made
    // the current object for the call. The former one must be put back, or later code would work
    // on the wrong object.
    ObjectHead* const saved = g_current_object;
    g_current_object = &a->head;
    fld_choose_actor_animation(facing);
    g_current_object = saved;
    a->head.behaviour_flags |= ACTOR_FACING_FIXED;
}

constexpr auto k_bytes_1_2 = TalkClears::BYTES_1_2;

int8_t talk_none(FieldActor*, uint8_t*) { return 0; }
// Works once: flag 20 makes later talks do nothing. The same flag sends s10_11 to sub-step 20
// instead of 30 when flag 18 is also set.
int8_t talk_1(FieldActor*, uint8_t*) {
    if (evt_flag(20)) return 0;
    s0 = 0;
    evt_take_with_scene(18, 0);
    evt_set_flag(20);
    return 0;
}
// Sets s0 to 10 as the starting value for the exchange in s13_10, and clears s1 and s2. The move
// script is started from its beginning.
int8_t talk_6(FieldActor* a, uint8_t*) {
    fld_lock_player();
    s0 = 10;
    s1 = s2 = 0;
    run_script_facing_leader(a, 10, true);
    evt_start_scene(13, 10);
    return 0;
}
int8_t talk_7(FieldActor* a, uint8_t*) {
    fld_lock_player();
    evt_clear_script_scratch();
    // Unlike the other three conversation handlers, this one leaves the program counter alone, so
    // script 10 goes on from where it stood.
    run_script_facing_leader(a, 10, false);
    evt_start_scene(13, 13);
    return 0;
}
int8_t talk_8(FieldActor* a, uint8_t*) {
    fld_lock_player();
    run_script_facing_leader(a, 11, true);
    evt_clear_script_scratch();
    evt_start_scene(13, 16);
    return 0;
}
int8_t talk_9(FieldActor* a, uint8_t*) {
    fld_lock_player();
    run_script_facing_leader(a, 11, true);
    // Only s3 is reset here, where talk_8 clears the script scratch. The reset is needed: a 20 or
    // 25 left over from earlier would be taken as the outcome in s13_18 as soon as its message
    // finished.
    s3 = 0;
    evt_start_scene(13, 16);
    return 0;
}
// Answers for the scene that asked.
template <uint8_t Answer>
int8_t talk_answer(FieldActor*, uint8_t*) {
    s0 = Answer;
    return 0;
}
int8_t talk_14(FieldActor*, uint8_t*) {
    fld_lock_player();
    evt_clear_script_scratch();
    evt_start_scene(9, 40);
    return 0;
}

// The position in the table is the talk handler's number, so entries can't be reordered. In the
// scene starters the first two numbers are the scene and its first sub-step.
const TalkHandlerFn k_talk[] = {
    talk_none,                                  // 0
    talk_1,                                     // 1
    evt_talk_start_scene<23, 0, k_bytes_1_2>,   // 2
    evt_talk_start_scene<23, 5, k_bytes_1_2>,   // 3
    evt_talk_start_scene<23, 2, k_bytes_1_2>,   // 4
    evt_talk_start_scene<17, 2, k_bytes_1_2>,   // 5
    talk_6, talk_7, talk_8, talk_9,             // 6 to 9
    talk_answer<100>, talk_answer<102>, talk_answer<103>, talk_answer<104>,  // 10 to 13
    talk_14,                                    // 14
    evt_talk_start_scene<17, 0, k_bytes_1_2>,   // 15
    evt_talk_start_scene<17, 5, k_bytes_1_2>,   // 16
    evt_talk_start_scene<11, 15>,               // 17
};
static_assert(std::size(k_talk) == 18);

// ---------------------------------------------------------------------------------------------
// Step entry

// Areas 7 and 22's rows test cells on either side of a half-cell line.
bool at(int32_t v, int32_t a, int32_t b) { return v == a || v == b; }

// Area 7's three ways out while flag 27 is clear.
bool area_7_edge(int32_t x, int32_t z) {
    return (at(x, 0x10000, 0x8000) && evt_within(z, 0x130000, 0x158000)) ||
           (evt_within(x, 0x150000, 0x168000) && at(z, 0x10000, 0x8000)) ||
           (evt_within(z, 0x180000, 0x198000) && at(x, 0x270000, 0x278000));
}

// The flags put the three places in story order: 12 alone opens the first, 13 the second, and 15
// the third, which closes again with 16 or 18. Each writes g_scene_substep without starting a
// scene, so the scene under way carries on from that number. Returns 1 when the step was used and
// 0 to let it go on.
int8_t step_area_22(int32_t x, int32_t z) {
    if (evt_flag(12) && !evt_flag(13) && evt_within(z, 0x1F8000, 0x200000) && evt_within(x, 0x510000, 0x520000)) {
        // Without a lock: scene 9, which the area logic started, goes on at sub-step 8.
        s0 = 0;
        g_scene_substep = 8;
        sys_request_area_change(22, 0x58000, 0x140000, 0x80);
        return 1;
    }
    if (evt_flag(12) && evt_flag(13) && !evt_flag(15) && at(x, 0x28000, 0x300000) && evt_within(z, 0x70000, 0x88000)) {
        fld_lock_player();
        s0 = 0;
        g_scene_substep = 11;
        sys_request_area_change(22, 0x450000, 0xB8000, 0x81);
        return 1;
    }
    if (evt_flag(12) && evt_flag(13) && evt_flag(15) && !evt_flag(18) && !evt_flag(16) && x == 0x3D0000 &&
        evt_within(z, 0xA0000, 0xB8000)) {
        // No area change here: the player is locked and the scene moves to sub-step 18 on the
        // spot.
        fld_lock_player();
        g_scene_substep = 18;
        return 1;
    }
    return 0;
}


}  // namespace

void scene_10() { evt_scene_run_listed(k_scene10); }
void scene_11() { evt_scene_run_listed(k_scene11); }
void scene_12() { evt_scene_run_substeps(k_scene12); }
void scene_13() { evt_scene_run_listed(k_scene13); }
void scene_14() { evt_scene_run_listed(k_scene14); }
void scene_15() { scene_15_rest(); }
void scene_17() { evt_scene_run_listed(k_scene17); }
void scene_18() { evt_scene_run_substeps(k_scene18); }
void scene_20() { evt_scene_run_substeps(k_scene20); }
void scene_21() { evt_scene_run_substeps(k_scene21); }
void scene_22() { evt_scene_run_substeps(k_scene22); }
void scene_23() { evt_scene_run_listed(k_scene23); }

}  // namespace module01

int8_t evt_module01_talk(FieldActor* actor) { return evt_module_call_talk(module01::k_talk, actor); }

// Called with a position whose upper 16 bits are the whole cell: x at 0x698000 is 105.5, and z
// from 0x60000 up to 0x7FFFF gives tile_z 6 or 7. Within an area the tests run in order and the
// first match returns. The result is 0 when nothing here takes the step.
int8_t evt_module01_step_hook(int32_t x, int32_t z) {
    using namespace module01;
    const int32_t tile_z = z >> 16;
    switch (g_area_number) {
    case 10:
        if (!evt_flag(28) && x == 0x698000 && (tile_z == 6 || tile_z == 7)) return evt_take_with_scene(20);
        break;
    case 7:
        if (!evt_flag(27) && area_7_edge(x, z)) return evt_take_with_scene(11, 10);
        break;
    case 8:
        if (!evt_flag(6) && x == 0x548000 && (tile_z == 28 || tile_z == 29)) {
            sys_play_sound_effect(514);
            return evt_take_with_scene(21);
        }
        // Flag 6 divides area 8 in two: while it is clear the test above can start scene 21, and
        // once it is set this place sends the leader elsewhere in the same area, until flag 5 is
        // set. Bits 1 and 2 are flipped, not set, so the result depends on their state.
        if (evt_flag(6) && !evt_flag(5) && evt_within(x, 0x558000, 0x568000) && evt_within(z, 0x1C0000, 0x1D8000)) {
            fld_lock_player();
            g_player_flags ^= bit(1) | bit(2);
            g_player_flags &= ~k_keeps_music;
            sys_request_area_change(8, 0x340000, 0x178000, 0x83);
            return 1;
        }
        break;
    case 19:
        // The two tests can't both pass, since they need opposite states of flag 2. The first
        // starts scene 3 at sub-step 0 with s0 at 30, the second at sub-step 10 with s0 at 0.
        if (evt_flag(27) && !evt_flag(2) && evt_within(x, 0x1A0000, 0x1C8000) && evt_within(z, 0x1A0000, 0x1D8000)) {
            s0 = 30;
            return evt_take_with_scene(3, 0);
        }
        if (evt_flag(2) && !evt_flag(3) && x == 0x160000 && evt_within(z, 0xC0000, 0xD8000)) {
            evt_take_with_scene(3, 10);
            s0 = 0;
            return 1;
        }
        break;
    case 23:
        if (!evt_flag(10) && evt_within(z, 0xC8000, 0xD8000) && evt_within(x, 0x480000, 0x498000)) {
            fld_lock_player();
            s0 = 0;
            s2 = 7;
            sys_request_area_change(23, 0x180000, 0x180000, 0x82);
            return 1;
        }
        break;
    case 22: return step_area_22(x, z);
    case 96:
        // The step goes on: the flag only remembers the cells, so the player stays free.
        if (at(x, 0x10000, 0x18000) && evt_within(z, 0x110000, 0x128000)) evt_set_flag(24);
        break;
    default: break;
    }
    return 0;
}
