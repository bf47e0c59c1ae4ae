// The view actor: an invisible object shaped like a field actor that runs view scripts and drags
// the view target and view height along; beside it the camera-angle steps that scenes call
// frame by frame and the object utilities that scripts and scenes share.
#pragma once

#include <cstdint>

#include "field/actors/field_actor.h"

// The view actor's own meanings of its move-script flags.
enum : uint8_t {
    VIEW_GLIDE_NEXT_PLACE = 0x04,
    VIEW_SCRIPT_ENDED = 0x08,
    VIEW_WAIT_MESSAGE = 0x20,
    VIEW_HEIGHT_BY_SCRIPT = 0x40,
    VIEW_HEIGHT_MOVE = 0x80,
};

// Head mode byte: 0 idle, 1 running a view script.
extern FieldActor g_view_actor;

// Head state byte while a script runs.
enum : uint8_t {
    VIEW_STATE_SCRIPT = 0,
    VIEW_STATE_STEP = 1,
    VIEW_STATE_MESSAGE = 2,
    VIEW_STATE_PAN = 3,
    VIEW_STATE_HEIGHT = 4,
};

// Starts view script n of the current area on the view actor; a running one is replaced.
void fld_start_view_script(uint8_t n);
// One frame of the view actor's state while a script runs (fld_run_view_actor in field.h).
void fld_run_view_states();
// One view-script step in `facing`, over the steps left already stored in the view actor's state.
void fld_view_step(uint8_t facing);
// Clear or set the hidden flag of the three party actors.
void fld_show_party();
void fld_hide_party();

// One frame of a tilt or turn toward an angle in degrees; true while moving, false once there
// (the angle is then exact). The step is at most 11 degrees either way.
bool fld_tilt_view(int16_t target_degrees, int8_t step_degrees);
bool fld_turn_view(int16_t target_degrees, int8_t step_degrees);
// The same in 4096 units per turn (target 0..4095).
bool fld_step_view_tilt(int16_t target, int8_t step);
bool fld_step_view_yaw(int16_t target, int8_t step);
// A timed yaw turn toward `target_degrees` over `steps` half cells' worth of frames at the view
// actor's speed; the first call prepares, later calls turn; true while turning.
bool fld_animate_view_yaw(int16_t target_degrees, int8_t steps);
extern int32_t g_view_yaw_acc;     // yaw << 16
extern int32_t g_view_yaw_step;    // 16.16 per frame
extern uint16_t g_view_yaw_frames;  // frames left; non-zero while a turn runs

// What g_current_object points at.
enum : uint32_t {
    OBJECT_CLASS_FIELD_ACTOR = 0,
    OBJECT_CLASS_PARTY_ACTOR = 1,
    OBJECT_CLASS_VIEW_ACTOR = 2,
    OBJECT_CLASS_EXTRA_ACTOR = 3,
    OBJECT_CLASS_OTHER = 4,
};
uint32_t fld_current_object_class();
// Index of the first of the 30 field actors whose flags byte is 0; ACTOR_NONE when all are used.
uint8_t fld_find_free_actor();
// Party actor `slot` enters its scripted mode: mode 2, state 8, sub-state 0, parameter `value`.
void fld_set_party_actor_mode2(uint8_t slot, uint8_t value);
