// The parts of the opening that the prologue and the attract demo play alike.
#include "events/modules/prologue.h"

#include "core/data/flags.h"
#include "core/flow/area_change.h"
#include "core/media/sound_driver.h"
#include "events/scene_toolkit.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/actors/view_actor.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"

namespace {
constexpr int32_t k_area2_view_height = 768;
constexpr int16_t k_area2_tilt_raise = 170;
constexpr uint8_t k_area2_pan_frames = 64;
// Positions hold 0x10000 per cell, so the leader stands at cell (51, 64) and the view target below
// at (38, 27.5).
constexpr int32_t k_area2_leader_x = 0x330000, k_area2_leader_z = 0x400000;
constexpr int32_t k_area2_view_x = 0x260000, k_area2_view_z = 0x1B8000;

constexpr int32_t k_passage_loop_at = 17408;  // the view position's z word
constexpr int32_t k_passage_back_cells = -30;
// Tied to the cell count above at 256 units a cell: 17408 + 30 * 256 = 25088. Change one and the
// other must follow.
constexpr int32_t k_passage_back_to = 25088;
constexpr uint8_t k_no_transition = 255;
}  // namespace

// The two flags split this over two calls: the first plays the opening set-up, the second the cast
// script, and later calls do nothing.
void evt_prologue_area2_setup() {
    if (!sys_test_flag(g_module_flags, PROLOGUE_FLAG_AREA2_FIRST)) {
        evt_clear_script_scratch();
        fld_set_view_height(k_area2_view_height);
        fld_start_view_script(0);
        // Read before the raise, since the pan has to end on this unraised tilt.
        const int16_t tilt = g_view_tilt;
        g_view_tilt = static_cast<int16_t>(tilt + k_area2_tilt_raise);
        evt_start_camera_pan(tilt, g_view_middle_angle, g_view_yaw, k_area2_pan_frames);
        fld_hide_party();
        g_party_actors[0].head.x = k_area2_leader_x;
        g_party_actors[0].head.z = k_area2_leader_z;
        sys_set_flag(g_module_flags, PROLOGUE_FLAG_AREA2_FIRST);
    } else if (!sys_test_flag(g_module_flags, PROLOGUE_FLAG_AREA2_SECOND)) {
        sys_set_flag(g_module_flags, PROLOGUE_FLAG_AREA2_SECOND);
        fld_run_cast_script(0);
        g_view_target_x = k_area2_view_x;
        g_view_target_z = k_area2_view_z;
    }
}

// The origin counts whole cells while the target and actors take `cells` * 0x10000; all must shift
// by the same distance, or they would move against the map.
void evt_prologue_shift_window_z(int32_t cells, int32_t view_position_z, int extra_actors) {
    const int32_t d = cells * 0x10000;
    g_window_origin_z += cells;
    g_view_target_z += d;
    g_view_actor.head.z += d;
    for (int i = 0; i < extra_actors && i < EXTRA_ACTOR_COUNT; ++i) g_extra_actors[i].head.z += d;
    g_view_position_z = view_position_z;
    fld_rebuild_window_cells();
}

void evt_prologue_loop_passage() {
    // An exact match, so the scroll has to land on 17408 itself; a step over it would miss the
    // loop.
    if (g_view_position_z == k_passage_loop_at)
        evt_prologue_shift_window_z(k_passage_back_cells, k_passage_back_to, 1);
}

int16_t evt_prologue_ramp_distance(uint16_t wait) {
    // 304 * 0x57943 equals 0x67FFF90, so a wait of 304 gives 0, 303 gives 5 and 0 gives 1663.
    // Above 304 the unsigned subtraction wraps: 305 gives -6.
    return static_cast<int16_t>((0x67FFF90u - wait * 0x57943u) >> 16);
}

void evt_prologue_area4_tilt(uint8_t next) {
    if (g_script_scratch[2] == 0x23)
        evt_scene_camera_pan(static_cast<int16_t>(g_view_tilt + 384), g_view_yaw, 96, WhenPoolFull::SKIP, next);
}

void evt_prologue_area4_leave() {
    if (g_script_scratch[3] != 0x60) return;
    sys_request_area_change(31, 0x70000, 0x140000, 0);
    // Set after the request, so it replaces whatever the request left there.
    g_area_transition = k_no_transition;
    sys_fade_out_music(64);
    evt_start_scene(3);
}

void evt_prologue_area2_ramp_out(uint8_t next) {
    if (g_scene_wait == 0) {
        g_scene_substep = next;
        return;
    }
    // Counted down before use: a wait of 304 draws 303 first and ends on 0, and the call after
    // that moves on.
    --g_scene_wait;
    g_camera_distance = evt_prologue_ramp_distance(g_scene_wait);
}

void evt_prologue_area2_tilt(uint8_t next) {
    if (g_script_scratch[0] == 5) evt_scene_camera_pan(-842, g_view_yaw, 96, WhenPoolFull::SKIP, next);
}

void evt_prologue_area2_turn_back(uint8_t next) {
    if (g_script_scratch[0] != 8) return;
    evt_start_camera_pan(-684, g_view_middle_angle, g_view_yaw, 32);
    // Must be set before the close ramp runs, which reads it as both timer and distance.
    g_scene_wait = 512;
    g_scene_substep = next;
}

void evt_prologue_area2_ramp_in(uint8_t next) {
    if (g_scene_wait == 0) {
        g_scene_substep = next;
        return;
    }
    // Used before the countdown, unlike the ramp out: 512 gives 1664, one past that ramp's last
    // 1663, and the final wait of 1 gives 3.
    g_camera_distance = static_cast<int16_t>((g_scene_wait * 13) >> 2);
    --g_scene_wait;
}
