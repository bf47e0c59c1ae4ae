// Story module 17, the ending: a camera flight over area 199 that cross-fades in from a still
// picture, the credits roll, an iris opening on the area with the end emblem, and a closing
// question whose first answer leads through the ending save before the game returns to its
// title.
#include "events/modules/module_17.h"

#include <iterator>

#include "core/data/data_files.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/flow/boot.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/commit.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "events/modules/modules.h"
#include "events/scene_toolkit.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"
#include "menus/services/inn.h"
#include "menus/services/service_mode.h"
#include "menus/subscreen_state.h"
#include "platform/frame_loop.h"
#include "platform/gfx/vram.h"
#include "platform/input.h"
#include "platform/packets.h"
#include "platform/threads.h"

uint16_t g_credits_line;
uint8_t g_credits_offset;
// Cleared by i7 when the emblem wait begins, not by r0 with the other two.
uint8_t g_credits_skip;

namespace {

constexpr uint16_t k_area = 199;
constexpr uint8_t k_fade_in = 1, k_fade_dark = 13;
constexpr uint8_t k_music_flight = 150, k_music_iris = 160;
constexpr uint8_t k_button_skip = 0x20;
constexpr uint8_t k_layer_snapshot_copy = 5;
constexpr int k_file_end_emblem = 348;  // ENDKANJI.DAT
constexpr int k_file_shop = 795;        // SHOP.DAT

// Moves to the following entry of the current phase, so the order of the steps in k_states is the
// order of play.
void next() { ++g_scene_step; }
bool caught_up() { return g_view_catch_up == 0; }
bool faded() { return g_fade_busy == 0; }
// Has two uses. The flight and i3 exchange cues through it with the area, while i7 and i8 use it
// as the outer counter of the emblem wait.
uint8_t& byte3() { return g_script_scratch[3]; }
// Lowers first, then tests: a value of N comes true on the Nth call. The step before must set at
// least 1.
bool countdown() { return --g_scene_substep == 0; }
int16_t ground_at_target() { return fld_ground_height(g_view_target_x, g_view_target_z); }
// Takes the ground under the current target, so callers use it before they move the target on.
void view_height_from_ground() { fld_set_view_height(ground_at_target()); }

// ---------------------------------------------------------------------------------------------
// Start state and area logic

// The still picture's right quarter lies over the system page at (960, 0), which holds the window
// boxes' pattern, the small font and the menu cursor: those rows are kept before the first copy
// and put back before the closing question draws its window and cursor.
const RectI16 k_system_rows = {960, 0, 64, 240};
// The picture is copied to x = 704 and is 320 wide, so it ends at 1024 and covers columns 960 to
// 1023. That is the 64 by 240 block kept here.
uint16_t s_system_rows[64 * 240];
bool s_system_rows_kept;

// The flag guards the copy: storing again after the picture has been laid down would save the
// picture instead of the system rows.
void keep_system_rows() {
    if (s_system_rows_kept) return;  // a retake: the picture is already there
    plat_vram_store_rect(&k_system_rows, s_system_rows);
    s_system_rows_kept = true;
}

// Does nothing unless rows are held, and clears the flag so that one copy is put back once.
void give_system_rows_back() {
    if (!s_system_rows_kept) return;
    plat_vram_load_rect(&k_system_rows, s_system_rows);
    s_system_rows_kept = false;
}

// Restores the colour tables, asks for area 199 and leaves the rest to the area logic.
void start_state() {
    s_system_rows_kept = false;  // a fresh ending: the page is the system's own
    sys_restore_all_cluts();
    g_clut_dirty = 1;
    g_field_draw_flags = FIELD_DRAW_ALL;
    sys_request_area_change(k_area, 0xB60000, 0x128000, 7);
    evt_clear_script_scratch();
    g_event_module_state = MODULE_STATE_AREA_LOGIC;
}

// The field drawn once here, and the frame being drawn copied beside the display area: the still
// picture the flight cross-fades from.
void take_still_picture() {
    // Must come before the copy below is queued, since the copy overwrites those rows.
    keep_system_rows();
    fld_scroll_map();
    fld_queue_actor_sprites();
    fld_draw_field_objects();
    auto* p = reinterpret_cast<PrimMoveImage*>(g_prim_cursor);
    // The two frame buffers lie one above the other, so the frame index picks row 0 or row 240.
    const RectI16 source{0, static_cast<int16_t>(240 * g_frame_index), 320, 240};
    plat_make_move_image(p, &source, 704, 0);
    sys_commit_primitive(k_layer_snapshot_copy, sizeof(PrimMoveImage));
}

// Poses the camera and takes the still picture, then turns the live field off; the flight shows
// the still until f3 turns the field on again.
void area_logic() {
    if (g_area_number == k_area) {
        fld_lock_player();
        fld_hide_party();
        g_view_tilt = -740;
        g_view_yaw = 300;
        fld_set_view_height(768);
        take_still_picture();
    }
    g_field_draw_flags = 0;
    g_event_module_state = MODULE_STATE_SCENES;
    // Selects phase 1. Entry 0 of the phases does nothing.
    g_module_scratch = 1;
}

// ---------------------------------------------------------------------------------------------
// Phase 1: the camera flight

void still() { evt_module17_draw_snapshot(0, 128); }

// Moves the camera and rebuilds the map behind the still picture. The music load is only started
// here; f1 polls it.
void f0() {
    if (g_fade_busy) return;
    g_view_target_x = 0xB00000;
    g_view_target_z = 0x138000;
    fld_init_map();
    g_area_effect_step = 4;
    sys_load_music(k_music_flight);
    sys_start_fade(k_fade_in);
    next();
    still();
}
void f1() {
    still();
    // The load is polled only after the fade is over, and both must be finished before the 90
    // frame pause begins.
    if (!faded() || !sys_poll_load_done()) return;
    g_scene_substep = 90;
    next();
}
void f2() {
    still();
    if (!countdown()) return;
    sys_play_music(k_music_flight, 8);
    next();
    g_scene_substep = 30;
}
// After 30 more frames the live field comes on with its own camera pose, and 128 frames of
// cross-fade are loaded for f4.
void f3() {
    still();
    if (!countdown()) return;
    g_view_target_x = 0x940000;
    next();
    g_view_scroll_speed = 32;
    g_scene_substep = 128;
    g_view_tilt = -362;
    g_view_yaw = 512;
    g_field_draw_flags = FIELD_DRAW_ALL;
}
// The still picture fades into the live field.
void f4() {
    // Lowered before drawing, so the brightness runs from 127 to 0. At 128 the doubled value used
    // for darkening would no longer fit its byte.
    --g_scene_substep;
    evt_module17_draw_snapshot(1, g_scene_substep);
    if (g_scene_substep == 0) next();
}
void f5() {
    if (!caught_up()) return;
    g_view_target_x = 0x8C0000;
    next();
}
// The tilt also changes on the run that finds the view caught up.
void f6() {
    g_view_tilt = static_cast<int16_t>(g_view_tilt - 5);
    if (!caught_up()) return;
    g_view_target_x = 0x540000;
    next();
    // Gives the cue 10; f7 goes on only when the view has caught up and the byte reads 20.
    byte3() = 10;
}
void f7() {
    if (!caught_up() || byte3() != 20) return;
    g_view_scroll_speed = 16;
    next();
    g_view_target_x = 0x3C0000;
}
void f8() {
    if (!caught_up()) {
        // One unit on every odd frame, which is half a unit a frame.
        if (g_frame_counter & 1) --g_view_height;
        return;
    }
    // Sets the height from the ground at the target just reached, so the drift of the descent is
    // not carried into the next leg.
    view_height_from_ground();
    g_view_target_x = 0x2E0000;
    next();
}
void f9() {
    if (!caught_up()) {
        // Two units a frame and a third on every fourth frame, 2.25 on average.
        g_view_height += 2;
        if ((g_frame_counter & 3) == 0) ++g_view_height;
        return;
    }
    view_height_from_ground();
    g_view_target_x = 0x260000;
    g_area_effect_step = 1;
    // Shares the climb to the next target over 128 frames. The division drops the remainder, so a
    // difference below 128 gives no step; f10 sets the exact height at the end.
    g_view_vertical_step =
        static_cast<int16_t>((fld_ground_height(0x260000, g_view_target_z) - g_view_height) / 128);
    next();
}
void f10() {
    if (!caught_up()) {
        g_view_tilt = static_cast<int16_t>(g_view_tilt - 1);
        g_camera_distance = static_cast<int16_t>(g_camera_distance - 6);
        return;
    }
    view_height_from_ground();
    g_view_scroll_speed = 16;
    g_view_target_x = 0x190000;
    // Stops the steady climb that f9 set, because f11 raises the height itself.
    g_view_vertical_step = 0;
    next();
}
void f11() {
    if (!caught_up()) {
        // Rises by two and is clamped: from 1343 it goes to 1344, not 1345.
        if (g_view_height < 1344) g_view_height = g_view_height + 2 > 1344 ? 1344 : g_view_height + 2;
        return;
    }
    g_area_effect_step = 2;
    next();
}
void f12() {
    if (byte3() != 100) return;
    g_area_effect_step = 3;
    next();
}
// Unsigned: a height gone negative counts as high enough.
void f13() {
    g_view_height += 16;
    // Asked for again on each run, as the height changes each time.
    g_map_redraw = 2;
    // The limit itself still returns. Starting from 1344, run 120 gives 3264 and run 121, with
    // 3280, goes on.
    if (static_cast<uint32_t>(g_view_height) <= 3264) return;
    g_scene_substep = 15;
    next();
}
void f14() {
    if (!countdown()) return;
    sys_start_fade(k_fade_dark);
    next();
}
// Leaves the flight: raising g_module_scratch from 1 to 2 selects the credits, and the step
// returns to 0 because each phase counts its own steps.
void f15() {
    if (!faded()) return;
    sys_fade_out_music(10);
    ++g_module_scratch;
    g_current_music = MUSIC_NONE;
    g_field_draw_flags = 0;
    g_area_effect_step = 6;
    g_scene_step = 0;
}

// ---------------------------------------------------------------------------------------------
// Phase 2: the credits roll

constexpr uint32_t k_credits_stream = 8;

void r0() {
    sys_play_sound_stream(k_credits_stream);
    g_credits_line = 0;
    g_credits_offset = 0;
    next();
}
// The roll is called before the tests because the call also draws it. The phase ends only when the
// sound stream is done and the stop marker has reached the top.
void r1() {
    const uint8_t stopped = evt_module17_roll_credits();
    if (!sys_sound_stream_done() || !stopped) return;
    sys_start_fade(k_fade_dark);
    next();
}
// Keeps drawing the credits until the screen is dark, then selects phase 3.
void r2() {
    if (!faded()) {
        evt_module17_roll_credits();
        return;
    }
    g_scene_step = 0;
    ++g_module_scratch;
}

// ---------------------------------------------------------------------------------------------
// Phase 3: the iris, the end emblem and the closing question

constexpr uint16_t k_iris_wide = 1200;
constexpr int16_t k_emblem_x = 224, k_emblem_y = 190;

void iris(uint16_t r, uint8_t v) { evt_module17_draw_iris(r, v); }
void emblem(uint8_t b) { evt_module17_draw_end_emblem(k_emblem_x, k_emblem_y, b, 1); }
// The final picture that i8 to i10 draw on every run: iris at full width and half shade, emblem at
// full brightness.
void emblem_shown() {
    iris(k_iris_wide, 128);
    emblem(128);
}

// Rebuilds the map at the new place while the field is still off, lets one frame pass, then turns
// drawing on.
void i0() {
    g_view_target_x = 0x258000;
    g_view_target_z = 0x1B0000;
    fld_init_map();
    sys_start_fade(k_fade_in);
    plat_thread_sleep(1);
    g_field_draw_flags = FIELD_DRAW_ALL;
    sys_play_music(k_music_iris, 8);
    next();
}
// Radius 0 keeps the iris closed while the screen fades in.
void i1() {
    if (faded()) {
        g_scene_substep = 0;
        next();
    }
    iris(0, 255);
}
// The radius grows by 10 a frame, from 10 to 490 over 49 runs, and reaches 500 on run 50.
void i2() {
    ++g_scene_substep;
    if (g_scene_substep == 50) {
        next();
        g_scene_substep = 150;
        iris(500, 255);
        return;
    }
    iris(static_cast<uint16_t>(10 * g_scene_substep), 255);
}
// Holds the radius at 500 for 150 runs, gives the cue 110 and leaves another 70 runs to i4.
void i3() {
    if (countdown()) {
        byte3() = 110;
        next();
        g_scene_substep = 70;
    }
    iris(500, 255);
}
void i4() {
    if (countdown()) next();
    iris(500, 255);
}
// Starts from the zero that i4's countdown leaves. The radius goes from 520 at count 2 to 1180 at
// 68, and count 70 sets the full 1200.
void i5() {
    g_scene_substep = static_cast<uint8_t>(g_scene_substep + 2);
    if (g_scene_substep > 69) {
        next();
        g_scene_substep = 0;
        iris(k_iris_wide, 255);
        return;
    }
    iris(static_cast<uint16_t>(10 * (g_scene_substep + 50)), 255);
}
// The shade falls from 253 at count 2 to 129 at 126, and the next run settles on 128.
void i6() {
    g_scene_substep = static_cast<uint8_t>(g_scene_substep + 2);
    if (g_scene_substep > 126) {
        next();
        g_scene_substep = 0;
        iris(k_iris_wide, 128);
        return;
    }
    iris(k_iris_wide, static_cast<uint8_t>(255 - g_scene_substep));
}
// The emblem fades in from what video memory holds; the emblem's file is asked for at the end.
void i7() {
    // Brightness follows the count from 1 to 127; run 128 gives 128 and sets up i8's wait of 60
    // rounds of 30 frames.
    ++g_scene_substep;
    uint8_t b = g_scene_substep;
    if (g_scene_substep > 127) {
        next();
        byte3() = 60;
        g_scene_substep = 30;
        g_credits_skip = 0;
        sys_load_dat_file(k_file_end_emblem);
        b = 128;
    }
    emblem(b);
    iris(k_iris_wide, 128);
}
bool skip_pressed() { return (g_pad1.pressed & k_button_skip) != 0; }
// 60 x 30 frames; a press only marks the skip.
void i8() {
    if (skip_pressed()) g_credits_skip = 1;
    // The countdown is not touched until the load is done, so the full 1800 frames begin after it.
    if (sys_poll_load_done() && countdown()) {
        if (--byte3() == 0) next();
        else g_scene_substep = 30;
    }
    emblem_shown();
}
// Waits without a time limit for a press; one marked during i8 counts at once.
void i9() {
    if (skip_pressed() || g_credits_skip) {
        sys_fade_music_volume_out(16);
        sys_start_fade(k_fade_dark);
        next();
    }
    emblem_shown();
}
// Once dark, puts the system rows back before the question is asked for, since its window and
// cursor are drawn from them.
void i10() {
    if (faded()) {
        sys_fade_out_music(10);
        g_current_music = MUSIC_NONE;
        // This also stops the emblem on this very run, as its drawing returns when no draw flag is
        // set.
        g_field_draw_flags = 0;
        give_system_rows_back();
        sys_show_area_message(1);
        next();
        g_mode_request = REQUEST_MESSAGE;
    }
    emblem_shown();
}
// Area 199's choice handler writes 0 for the first answer, 1 for any other.
void i11() {
    // The answer is read only after the message has closed. 0 goes on to the ending save, anything
    // else restarts the game thread at its entry.
    if (evt_message_open()) return;
    if (g_scene_substep == 0) {
        next();
        return;
    }
    sys_stop_sound_effects();
    plat_thread_restart(sys_game_entry);
}
// Clears phase and step, then replaces this thread's work with the ending save.
void i12() {
    g_module_scratch = 0;
    g_scene_step = 0;
    plat_thread_restart(evt_module17_ending_thread);
}

// ---------------------------------------------------------------------------------------------
// The state table

void run_phase();
void phase_1();
void phase_2();
void phase_3();
// One table for everything: three states, then four phase slots, then the steps of the flight, the
// roll and the iris.
const ModuleStateFn k_states[] = {
    start_state, area_logic, run_phase,
    plat_noop, phase_1, phase_2, phase_3,
    f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15,
    r0, r1, r2,
    i0, i1, i2, i3, i4, i5, i6, i7, i8, i9, i10, i11, i12,
};
static_assert(std::size(k_states) == 39);
// Index of the first entry of each group: 3 + 4 = 7, 7 + 16 = 23, 23 + 3 = 26. Adding a step
// shifts every group after it.
constexpr size_t k_phases = 3, k_flight = 7, k_roll = 23, k_iris = 26;

// A negative value gives an index past the end. Simply added, -1 in the flight would give 6, which
// is phase_3.
size_t at(size_t first, int8_t v) { return v < 0 ? std::size(k_states) : first + static_cast<size_t>(v); }
void run_phase() { dispatch(k_states, at(k_phases, g_module_scratch)); }
// The bars are committed after the step, so they are added on each frame of the flight.
void phase_1() {
    dispatch(k_states, at(k_flight, g_scene_step));
    evt_module17_draw_bars();
}
void phase_2() {
    dispatch(k_states, at(k_roll, g_scene_step));
    evt_module17_draw_bars();
}
void phase_3() { dispatch(k_states, at(k_iris, g_scene_step)); }

int8_t no_talk(FieldActor*, uint8_t*) { return 0; }
const TalkHandlerFn k_talk[] = {no_talk};

// ---------------------------------------------------------------------------------------------
// The ending save: the game state turned into the post-ending one, then the inn to save it.

constexpr uint8_t k_flag_ending_seen = 146;
constexpr uint8_t k_after_module = 15;
constexpr uint16_t k_after_area = 143;
constexpr uint8_t k_after_music = 111;

}  // namespace

// Runs once as part 0 of the ending thread: turns the game state into the one to be saved, sets up
// the inn as service, and passes on to part 1 when its data is in.
void evt_module17_ending_setup() {
    sys_set_flag(g_global_flags, k_flag_ending_seen);
    // Both ends are included, so fourteen flags are cleared.
    for (uint8_t n = 9; n <= 22; ++n) sys_clear_flag(g_module_flag_blocks[k_after_module], n);
    fld_restore_party_records();
    g_area_number = k_after_area;
    fld_unlock_player();
    ObjectHead& leader = evt_leader();
    leader.x = 0xF0000;
    leader.z = 0x218000;
    leader.facing = 3;
    g_current_music = k_after_music;
    g_event_module = k_after_module;
    g_module_scratch = 0;
    g_scene_step = 0;
    g_scene_substep = 0;
    g_subscreen_mode = 0;
    g_service_object = SERVICE_OBJECT_EVENT;
    g_service_kind_default = SERVICE_KIND_INN;
    g_shop_number = 0;
    g_ending_save_flag = 1;
    sys_load_dat_file(k_file_shop);
    while (!sys_poll_load_done()) plat_thread_sleep(1);
    sys_restore_clut_row(1);
    sys_restore_clut_row(2);
    // Moves the ending thread on to the service part, and comes after the load so that the screen
    // does not run without its data.
    ++g_game_submode;
    g_clut_dirty = 1;
}

// Runs once a frame and does not change the part itself; the exit part follows when g_game_submode
// becomes 2.
void evt_module17_ending_service() {
    sys_run_menu_windows();
    menu_run_service_screen();
}

void evt_module17_ending_exit() {
    evt_clear_script_scratch();
    sys_stop_sound_effects();
    plat_thread_restart(sys_game_entry);
}

namespace {
// Indexed by g_game_submode, so the order is setup, service, exit.
const ThreadEntry k_ending_parts[] = {
    evt_module17_ending_setup, evt_module17_ending_service, evt_module17_ending_exit,
};
}  // namespace

// Runs the current part once a frame. The loop has no end of its own; the exit part leaves it by
// restarting the thread.
void evt_module17_ending_thread() {
    g_game_submode = 0;
    plat_thread_clear_locals();
    sys_close_all_menu_windows();
    for (;;) {
        dispatch(k_ending_parts, g_game_submode);
        plat_thread_sleep(1);
    }
}

void evt_module17_run() { evt_module_run_states(k_states); }
int8_t evt_module17_talk(FieldActor* actor) { return evt_module_call_talk(k_talk, actor); }

extern const EventModule g_event_module_17 = {
    evt_module17_run, evt_module17_talk, evt_hook_return_false, evt_hook_return_false, nullptr,
    static_cast<uint8_t>(std::size(k_states)),
};
