// Story module 16: the attract demo. Only the boot sequence makes it current. It replays the
// opening without the player: captions on the field faded through the colour table, area 4's
// introduction, the passage of area 31 and the camera of area 2; its last scene ends the game
// thread and the boot sequence takes over. In areas 4 and 2 it asks for the demo label.
#include <iterator>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/flow/boot.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "events/modules/modules.h"
#include "events/modules/prologue.h"
#include "events/scene_toolkit.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/party/movement.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"
#include "platform/threads.h"

namespace {

// Both values go to sys_start_fade, which is given the fade alone, and to evt_scene_fade, which is
// also given the sub-step to go on with.
constexpr uint8_t k_fade_out = 0, k_fade_in = 1;
constexpr uint16_t k_player_bit_6 = 0x40;
constexpr uint16_t k_player_keeps_music = 0x80;
constexpr uint8_t k_music_opening = 6, k_music_area2 = 2;
// Serves two ways: s2_2 counts g_scene_wait up to it, while the other caption holds load it into
// g_scene_wait and count it down.
constexpr uint16_t k_caption_hold = 127;

// Each caption: its area text and where it stands.
struct Caption {
    uint16_t text;
    uint16_t x, y;
};
constexpr Caption k_caption_title = {16, 130, 100};
constexpr Caption k_caption_area4 = {17, 68, 80};
constexpr Caption k_caption_area31 = {2, 76, 80};
constexpr Caption k_caption_area31_second = {3, 76, 80};
// Uses the same number as area 31's second caption. The number picks one of the current area's
// texts, so a caption fits only the area it was written for.
constexpr Caption k_caption_area2 = {3, 100, 80};
constexpr Caption k_caption_last = {4, 94, 100};
// A sub-step that wants its caption kept on screen calls this on every run, not once on entry.
void caption(const Caption& c) { evt_draw_caption(c.text, c.x, c.y); }

// A caption shown until the wait has run out, then the fade out; the caption stays while that
// fade runs.
void hold_caption(const Caption& c, uint8_t next) {
    // Drawn before the countdown is tested, so the run that starts the fade out still shows the
    // caption. The sub-step before must have set g_scene_wait.
    caption(c);
    if (evt_scene_countdown()) evt_scene_fade(k_fade_out, next);
}
// True tells the caller to return and try again on its next run. False, with nothing drawn, means
// the fade is over and the caller may change the picture.
bool caption_while_fading(const Caption& c) {
    if (!g_fade_busy) return false;
    caption(c);
    return true;
}
void fade_in_when_still(uint8_t next) {
    if (!g_fade_busy) evt_scene_fade(k_fade_in, next);
}

// ---------------------------------------------------------------------------------------------
// Start state and area logic

constexpr uint16_t k_first_area = 4;
constexpr int32_t k_first_x = 0x1A0000, k_first_z = 0x88000;
constexpr uint8_t k_first_entry = 5;

// Sends the demo to area 4 and leaves the module in its area logic state, which starts scene 2
// there. The scratch bytes are cleared here because the scenes later use them as cues.
void start_state() {
    fld_call_module_party_preset(0);
    g_field_draw_flags = FIELD_DRAW_ALL;
    sys_request_area_change(k_first_area, k_first_x, k_first_z, k_first_entry);
    g_player_flags |= k_player_bit_6 | PLAYER_KEEP_SPEED;
    // The game state's entry fields repeat the place just requested, so both must be changed
    // together.
    g_game_state.entry_area = k_first_area;
    g_game_state.entry_x = k_first_x;
    g_game_state.entry_z = k_first_z;
    g_game_state.entry_facing = k_first_entry;
    // Only loads the track; s2_0 starts it. The wait on the next line lets s2_0 play it without
    // polling the load.
    sys_load_music(k_music_opening);
    evt_wait_for_load();
    evt_clear_script_scratch();
    g_event_module_state = MODULE_STATE_AREA_LOGIC;
}

constexpr uint8_t k_zone_second_visit = 2;

// Fixes the camera on every run, but starts scene 3 only once, so coming back to area 31 leaves
// the running scene at its sub-step.
void area_31() {
    g_view_yaw = 0;
    g_view_tilt = 256;
    g_view_middle_angle = 0;
    g_camera_distance = 256;
    fld_hide_party();
    if (!sys_test_flag(g_module_flags, PROLOGUE_FLAG_AREA31_STARTED)) {
        // With the field off, the first caption stands alone until s3_3 turns drawing on again.
        g_field_draw_flags = 0;
        sys_set_flag(g_module_flags, PROLOGUE_FLAG_AREA31_STARTED);
        evt_start_scene(3);
    }
    g_demo_label = 0;
}

// Runs for two visits. The first finds the flag clear, turns the field off and starts scene 2. The
// second, asked for by s2_8, finds the flag set and leaves scene 2 running.
void area_4() {
    if (!sys_test_flag(g_module_flags, PROLOGUE_FLAG_AREA4_STARTED)) {
        g_field_draw_flags = 0;
        sys_set_flag(g_module_flags, PROLOGUE_FLAG_AREA4_STARTED);
        fld_lock_player();
        evt_start_scene(2);
    }
    // On the second visit the field is drawn from the start, again without the party. s2_9 waits
    // for this same zone before it goes on.
    if (g_area_entry_zone == k_zone_second_visit) {
        g_field_draw_flags = FIELD_DRAW_ALL;
        fld_hide_party();
    }
    g_demo_label = 1;
}

// Starts no scene: s3_9 has already made scene 4 current when it asked for this area.
void area_2() {
    evt_prologue_area2_setup();
    g_demo_label = 1;
}

// Picks the set-up by area, then hands over to the scenes. Any other area gets no set-up and goes
// straight on to the scenes.
void area_logic() {
    switch (g_area_number) {
    case 31: area_31(); break;
    case 4: area_4(); break;
    case 2: area_2(); break;
    default: break;
    }
    g_event_module_state = MODULE_STATE_SCENES;
}

// ---------------------------------------------------------------------------------------------
// Scene 2: area 4's introduction

constexpr int32_t k_area4_second_x = 0x440000, k_area4_second_z = 0x80000;
constexpr uint8_t k_area4_second_entry = 5;

// Waits until no fade runs, so that its own fade in is not started over another one.
void s2_0() {
    if (g_fade_busy) return;
    sys_start_fade(k_fade_in);
    sys_play_music(k_music_opening, 8);
    g_player_flags |= k_player_keeps_music;
    g_scene_substep = 1;
}
void s2_1() {
    caption(k_caption_title);
    if (!g_fade_busy) {
        // s2_2 counts up, so it needs zero here and not the hold length.
        g_scene_wait = 0;
        g_scene_substep = 2;
    }
}
void s2_2() {
    caption(k_caption_title);
    // Counts before comparing: runs 1 to 126 return here and run 127 starts the fade out.
    if (++g_scene_wait < k_caption_hold) return;
    sys_start_fade(k_fade_out);
    g_scene_wait = 0;
    g_scene_substep = 3;
}
// Swaps the picture while the screen is dark: once the title has faded out, the field is turned on
// and faded in.
void s2_3() {
    if (caption_while_fading(k_caption_title)) return;
    g_field_draw_flags = FIELD_DRAW_ALL;
    fld_lock_player();
    fld_hide_party();
    sys_start_fade(k_fade_in);
    // Sets the starting cue in scratch byte 3; s2_11 later waits for the same byte to reach 0x60.
    g_script_scratch[3] = 1;
    g_scene_wait = 0;
    g_scene_substep = 4;
}
// Dropped while the fade of sub-step 3 still runs.
void s2_4() { evt_scene_fade(k_fade_out, 5); }
// The field goes off only after the fade out has ended, so the next fade in brings up the caption
// alone.
void s2_5() {
    if (g_fade_busy) return;
    g_field_draw_flags = 0;
    evt_scene_fade(k_fade_in, 6);
}
void s2_6() {
    caption(k_caption_area4);
    if (g_fade_busy) return;
    // Set only once the fade in is over, so the hold counts frames at full brightness and s2_7
    // finds its wait ready.
    g_scene_wait = k_caption_hold;
    g_scene_substep = 7;
}
void s2_7() { hold_caption(k_caption_area4, 8); }
// Goes to area 4 again at another place; the last argument is the sub-step that waits for the
// arrival.
void s2_8() {
    if (caption_while_fading(k_caption_area4)) return;
    evt_scene_go_to_area(k_first_area, k_area4_second_x, k_area4_second_z, k_area4_second_entry, 9);
}
void s2_9() {
    if (g_area_entry_zone != k_zone_second_visit) return;
    g_field_draw_flags = FIELD_DRAW_ALL;
    g_scene_substep = 10;
}
void s2_10() { evt_prologue_area4_tilt(11); }
// Ends the area 4 part once the cue reaches exactly 0x60. No scene is started here, since area_31
// starts scene 3 itself.
void s2_11() {
    if (g_script_scratch[3] != 0x60) return;
    // The passage's first cue comes from this scene's clock, not the area's scripts.
    g_script_scratch[2] = 0;
    evt_prologue_area4_leave();
}
// Indexed by the sub-step. The numbers handed to the helpers and written to g_scene_substep are
// positions in this table, so inserting an entry means renumbering those after it.
const ModuleStateFn k_scene2[] = {s2_0, s2_1, s2_2, s2_3, s2_4, s2_5, s2_6, s2_7, s2_8, s2_9, s2_10, s2_11};
void scene_2() { evt_scene_run_substeps(k_scene2); }

// ---------------------------------------------------------------------------------------------
// Scene 3: the passage of area 31

constexpr uint16_t k_area2 = 2;
constexpr int32_t k_area2_x = 0x340000, k_area2_z = 0x430000;
constexpr uint8_t k_area2_entry = 3;
// Length of both the brightening in s3_5 and the darkening in s3_7, and of the first ramp in s4_4.
constexpr int k_caption_ramp = 32;

void s3_0() { fade_in_when_still(1); }
void s3_1() {
    caption(k_caption_area31);
    if (g_fade_busy) return;
    g_scene_wait = k_caption_hold;
    g_scene_substep = 2;
}
void s3_2() { hold_caption(k_caption_area31, 3); }
// Once the first caption has faded out, fades in the field, sets a new cue in scratch byte 2 and
// starts the camera pan, which carries the next sub-step, 4.
void s3_3() {
    if (caption_while_fading(k_caption_area31)) return;
    sys_start_fade(k_fade_in);
    g_script_scratch[2] = 0x30;
    g_field_draw_flags = FIELD_DRAW_ALL;
    // With the tilt of 256 set by area_31 the value passed is 704; the yaw is passed unchanged.
    evt_scene_camera_pan(static_cast<int16_t>(g_view_tilt + 448), g_view_yaw, 255, WhenPoolFull::SKIP, 4);
}
void s3_4() {
    if (g_fade_busy) return;
    // s3_5 counts up from zero.
    g_scene_wait = 0;
    g_scene_substep = 5;
}
// The second caption brightens over 32 frames, holds, and darkens over 32.
void s3_5() {
    caption(k_caption_area31_second);
    ++g_scene_wait;
    // Runs 1 to 31 pass the levels 1 to 31. Run 32 restores the colours instead of passing a
    // level, and loads the hold.
    if (g_scene_wait < k_caption_ramp) {
        evt_demo_caption_fade(g_scene_wait);
        return;
    }
    evt_demo_caption_restore();
    g_scene_wait = k_caption_hold;
    g_scene_substep = 6;
}
void s3_6() {
    caption(k_caption_area31_second);
    if (!evt_scene_countdown()) return;
    g_scene_wait = k_caption_ramp;
    g_scene_substep = 7;
}
// Here the wait left over is the level, so the caption darkens as the count falls.
void s3_7() {
    if (!evt_scene_countdown()) {
        caption(k_caption_area31_second);
        evt_demo_caption_fade(g_scene_wait);
        return;
    }
    // The caption is not drawn on this run, so restoring the colours cannot flash it at full
    // brightness.
    evt_demo_caption_restore();
    g_scene_wait = 30;
    g_scene_substep = 8;
}
void s3_8() {
    if (evt_scene_countdown()) g_scene_substep = 9;
}
// Scene 4 is made current together with the area request, because area_2 does not start it.
void s3_9() {
    sys_play_music(k_music_area2, 32);
    sys_request_area_change(k_area2, k_area2_x, k_area2_z, k_area2_entry);
    evt_start_scene(4);
}
const ModuleStateFn k_scene3[] = {s3_0, s3_1, s3_2, s3_3, s3_4, s3_5, s3_6, s3_7, s3_8, s3_9};
// The passage loop runs after the sub-step on every run of the scene, whichever sub-step is
// current.
void scene_3() {
    evt_scene_run_substeps(k_scene3);
    evt_prologue_loop_passage();
}

// ---------------------------------------------------------------------------------------------
// Scene 4: area 2

constexpr uint16_t k_ramp_frames = 304;
// The darkening starts at 160 and passes 191 - t, so it runs from level 31 down to 1 at t = 190.
constexpr uint16_t k_ramp_caption_end = 191;
constexpr uint16_t k_ramp_caption_darkens = 160;

void s4_0() {
    if (!g_fade_busy) evt_scene_message(1, 1);
}
void s4_1() { evt_scene_wait_message(2); }
// Scenes and area take turns through scratch byte 0: this sub-step waits for 3, s4_3 for 4 and
// s4_8 for 11.
void s4_2() {
    if (g_script_scratch[0] == 3) evt_scene_message(2, 3);
}
void s4_3() {
    if (g_script_scratch[0] != 4) return;
    g_scene_wait = k_ramp_frames;
    g_scene_substep = 4;
}
// The camera draws back while the caption comes and goes.
void s4_4() {
    // Frames gone by since s4_3 loaded 304. This sub-step only reads the wait; the ramp call at
    // its end has to bring it down.
    const uint16_t t = static_cast<uint16_t>(k_ramp_frames - g_scene_wait);
    if (t < k_ramp_caption_end) {
        caption(k_caption_area2);
        // Levels 0 to 31 brighten the caption, t = 32 restores the colours once, and 33 to 159
        // leave them alone.
        if (t < k_caption_ramp) evt_demo_caption_fade(t);
        else if (t == k_caption_ramp) evt_demo_caption_restore();
        else if (t >= k_ramp_caption_darkens) evt_demo_caption_fade(k_ramp_caption_end - t);
    } else if (t == k_ramp_caption_end) {
        // The first frame without the caption, so the colours return to full unseen.
        evt_demo_caption_restore();
    }
    evt_prologue_area2_ramp_out(5);
}
void s4_5() { evt_prologue_area2_tilt(6); }
void s4_6() { evt_prologue_area2_turn_back(7); }
void s4_7() { evt_prologue_area2_ramp_in(8); }
void s4_8() {
    if (g_script_scratch[0] != 11) return;
    g_scene_wait = 0;
    evt_scene_fade(k_fade_out, 9);
}
// Turns the field off while dark, then fades in the last caption alone while the music fades out.
void s4_9() {
    if (g_fade_busy) return;
    g_field_draw_flags = 0;
    sys_start_fade(k_fade_in);
    sys_fade_out_music(32);
    g_scene_substep = 10;
}
void s4_10() {
    caption(k_caption_last);
    if (g_fade_busy) return;
    g_scene_wait = k_caption_hold;
    g_scene_substep = 11;
}
void s4_11() { hold_caption(k_caption_last, 12); }
void s4_12() {
    if (!caption_while_fading(k_caption_last)) evt_start_scene(1);
}
// Positions are the sub-step numbers used above, 0 to 12.
const ModuleStateFn k_scene4[] = {s4_0, s4_1, s4_2, s4_3, s4_4,  s4_5,
                                  s4_6, s4_7, s4_8, s4_9, s4_10, s4_11, s4_12};
void scene_4() { evt_scene_run_substeps(k_scene4); }

// ---------------------------------------------------------------------------------------------
// Scene 1: the end, also after start was pressed (the boot sequence writes the step)

constexpr uint16_t k_sound_end_a = 531, k_sound_end_b = 532;

// Waits for a running fade, then clears label, field and caption colours. The restore matters when
// start is pressed while a caption's colours are still faded.
void scene_1() {
    if (g_fade_busy) return;
    g_demo_label = 0;
    g_field_draw_flags = 0;
    evt_demo_caption_restore();
    sys_play_sound_effect(k_sound_end_a);
    sys_play_sound_effect(k_sound_end_b);
    // Skipped when no music is current. Marking it as none records that nothing plays any more.
    if (g_current_music != MUSIC_NONE) {
        sys_fade_out_music(10);
        g_current_music = MUSIC_NONE;
    }
    plat_thread_exit();
}

void no_scene() {}

// Declared ahead because the table names it and it reads the table.
void run_scenes();
// The first three entries are the module states; scene n follows at index n + 3, so scene 1 is
// entry 4 and scene 4 is entry 7.
const ModuleStateFn k_states[] = {
    start_state, area_logic, run_scenes,
    plat_noop,  // scene 0
    scene_1, scene_2, scene_3, scene_4,
    no_scene,  // scene 5
};
void run_scenes() { evt_module_run_scene(k_states); }

int8_t no_talk(FieldActor*, uint8_t*) { return 0; }
const TalkHandlerFn k_talk[] = {no_talk};

}  // namespace

void evt_module16_run() { evt_module_run_states(k_states); }
int8_t evt_module16_talk(FieldActor* actor) { return evt_module_call_talk(k_talk, actor); }

// A const object at namespace scope has internal linkage by default; extern makes it visible to
// other sources. The count covers states and scenes together.
extern const EventModule g_event_module_16 = {
    evt_module16_run, evt_module16_talk, evt_hook_return_false, evt_hook_return_false, nullptr,
    static_cast<uint8_t>(std::size(k_states)),
};
