// The camera-angle steps that scenes call frame by frame: tilt and turn toward an angle, and the
// timed yaw turn.
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/party/movement.h"

int32_t g_view_yaw_acc;
int32_t g_view_yaw_step;
uint16_t g_view_yaw_frames;

// Degrees to 4096 units per turn, truncated toward zero.
static int32_t units(int32_t degrees) { return degrees * 4096 / 360; }

static bool step_angle(int16_t& angle, int16_t target, int8_t step) {
    if (step != 0) {
        angle = static_cast<int16_t>(angle + step);
        if (step > 0 && (angle & 0xFFF) < target) return true;
        if (step < 0 && (angle & 0xFFF) > target) return true;
    }
    angle = target;
    return false;
}

bool fld_step_view_tilt(int16_t target, int8_t step) { return step_angle(g_view_tilt, target, step); }
bool fld_step_view_yaw(int16_t target, int8_t step) { return step_angle(g_view_yaw, target, step); }

bool fld_tilt_view(int16_t target_degrees, int8_t step_degrees) {
    return fld_step_view_tilt(static_cast<int16_t>(units(target_degrees) & 0xFFF),
                              static_cast<int8_t>(units(step_degrees)));
}

bool fld_turn_view(int16_t target_degrees, int8_t step_degrees) {
    return fld_step_view_yaw(static_cast<int16_t>(units(target_degrees) & 0xFFF),
                             static_cast<int8_t>(units(step_degrees)));
}

// The turn is computed from the yaw within one turn (0..4095), the same yaw it starts from, so it
// ends on the target. A speed faster than a half cell a frame still takes a frame per half cell;
// no speed or no steps set the yaw at once.
bool fld_animate_view_yaw(int16_t target_degrees, int8_t steps) {
    if (g_view_yaw_frames != 0) {
        g_view_yaw_acc += g_view_yaw_step;
        g_view_yaw = static_cast<int16_t>(g_view_yaw_acc >> 16);
        g_view_yaw_frames--;
        return g_view_yaw_frames != 0;
    }
    const int32_t target = units(target_degrees);
    const uint8_t i = g_view_actor.script.speed_index;
    const int s = i < SPEED_STEP_COUNT ? g_speed_steps[i] : 0;
    if (s == 0 || steps < 1) {
        g_view_yaw = static_cast<int16_t>(target);
        return false;
    }
    const uint8_t f = g_view_actor.head.facing;
    const int m = (f == 2 || f == 6) ? 4 : 8;
    const int per = (m * s) & 0xFF;
    int per_half = per ? 128 / per : 1;
    if (per_half < 1) per_half = 1;
    const int frames = per_half * steps;
    g_view_yaw_acc = g_view_yaw * 65536;
    g_view_yaw_step = (target - (g_view_yaw & 0xFFF)) * 65536 / frames;
    g_view_yaw_frames = static_cast<uint16_t>(frames);
    return true;
}
