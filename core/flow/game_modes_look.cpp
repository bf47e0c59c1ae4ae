// The camera look (mode 6) and the marker mode (11), which runs the camera look in its
// sub-states 1 and 2.
#include "core/flow/game_loop.h"
#include "core/data/game_state.h"
#include "core/flow/settings_screen.h"
#include "field/field.h"
#include "field/actors/view.h"
#include "platform/dispatch.h"
#include "platform/input.h"

// Tilts and turns the view while the look button is held, then steps it back to rest after
// release. The input step ends by noting the way back in g_camera_return_dir and raising the
// sub-state; the return step ends at sub-state 0. Because they only add 1 or reset to 0, the
// marker mode can run the same pair one sub-state later, each with its own frame routine.
constexpr int16_t LOOK_STEP = 22;
constexpr int16_t LOOK_TILT_REST = -682;
constexpr int16_t LOOK_TILT_TOP = -455;
constexpr int16_t LOOK_YAW_REST = 512;
constexpr int16_t LOOK_YAW_RIGHT = 853;
constexpr int16_t LOOK_YAW_LEFT = 170;
enum : uint16_t {
    PAD_LOOK_UP = 0x1000,
    PAD_LOOK_RIGHT = 0x2000,
    PAD_LOOK_DOWN = 0x4000,
    PAD_LOOK_LEFT = 0x8000,
};

void sys_camera_look_input() {
    const uint16_t held = g_pad1.now;
    if (held & g_button_map[BUTTON_CAMERA_LOOK]) {
        // The limit is tested before the step, so the view can pass it by less than one step: from
        // 512 the yaw reaches 842, then 864, and stops.
        if ((held & PAD_LOOK_DOWN) && g_view_tilt > LOOK_TILT_REST) g_view_tilt -= LOOK_STEP;
        if ((held & PAD_LOOK_UP) && g_view_tilt < LOOK_TILT_TOP) g_view_tilt += LOOK_STEP;
        if ((held & PAD_LOOK_RIGHT) && g_view_yaw < LOOK_YAW_RIGHT) g_view_yaw += LOOK_STEP;
        if ((held & PAD_LOOK_LEFT) && g_view_yaw > LOOK_YAW_LEFT) g_view_yaw -= LOOK_STEP;
        return;
    }
    if (g_view_yaw > LOOK_YAW_REST) g_camera_return_dir = 0;
    else if (g_view_yaw < LOOK_YAW_REST) g_camera_return_dir = 1;
    ++g_game_submode;
}

void sys_camera_look_return() {
    // A tilt below the rest (an area's own lower view) is set to it too: the look always ends.
    if (g_view_tilt > LOOK_TILT_REST) g_view_tilt -= LOOK_STEP;
    if (g_view_tilt < LOOK_TILT_REST) g_view_tilt = LOOK_TILT_REST;
    if (g_view_yaw != LOOK_YAW_REST) {
        if (g_camera_return_dir == 0) {
            g_view_yaw -= LOOK_STEP;
            // Stops a yaw off the 22-unit grid from swinging past the rest: 520 would go to 498
            // and is set to 512.
            if (g_view_yaw < LOOK_YAW_REST) g_view_yaw = LOOK_YAW_REST;
        } else {
            g_view_yaw += LOOK_STEP;
            if (g_view_yaw > LOOK_YAW_REST) g_view_yaw = LOOK_YAW_REST;
        }
    }
    if (g_view_tilt != LOOK_TILT_REST || g_view_yaw != LOOK_YAW_REST) return;
    if (g_game_mode == GAME_MODE_CAMERA_LOOK) {
        g_game_mode = GAME_MODE_FIELD;
        g_game_submode = 0;
        g_mode_request = REQUEST_NONE;
    } else {
        // In the marker mode the request must stay set, or marker_frame would drop back to the
        // field.
        g_game_submode = 0;
    }
}

static const GameModeFn k_camera_look[] = {sys_camera_look_input, sys_camera_look_return};

void sys_mode_camera_look() {
    dispatch(k_camera_look, g_game_submode);
    sys_reduced_frame();
}

// ---------------------------------------------------------------------------------------------
// Marker (mode 11)

static void marker_frame() {
    fld_update_marker_mode();
    sys_actor_view_frame();
    if (g_mode_request == REQUEST_NONE) g_game_mode = GAME_MODE_FIELD;
}

static void marker_look_input() {
    sys_camera_look_input();
    sys_actor_view_frame();
}

static void marker_look_return() {
    sys_camera_look_return();
    sys_actor_view_frame();
}

static const GameModeFn k_actor_view[] = {marker_frame, marker_look_input, marker_look_return};

void sys_mode_actor_view() { dispatch(k_actor_view, g_game_submode); }
