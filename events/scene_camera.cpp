// Scene helpers of effects and the camera: the end of a waited-for effect, the retried spawn of
// a sub-step that needs a slot, effects on the ground and the camera shake.
#include "events/scene_toolkit.h"

#include "effects/effects.h"
#include "field/actors/view.h"
#include "field/map/map.h"
#include "field/story_names.h"
#include "platform/frame_loop.h"

bool evt_effect_ended(uint8_t slot) {
    return slot >= EFFECT_OBJECT_COUNT || (g_effect_objects[slot].flags & OBJ_ACTIVE) == 0;
}

// The sub-step whose one-off actions have run while it waits for a slot.
namespace {
struct FirstTry {
    bool tried;
    int8_t module;
    int8_t step;
    uint8_t substep;
};
FirstTry g_first_try;
}  // namespace

bool evt_scene_first_try() {
    FirstTry& t = g_first_try;
    if (t.tried && t.module == g_event_module && t.step == g_scene_step && t.substep == g_scene_substep)
        return false;
    t = {true, g_event_module, g_scene_step, g_scene_substep};
    return true;
}

void evt_scene_slot_taken() { g_first_try.tried = false; }

uint8_t evt_spawn_effect_on_ground(uint8_t kind, uint8_t state, int32_t x, int32_t z, int16_t raise) {
    const uint8_t slot = evt_spawn_effect(kind, state);
    if (slot == 255) return slot;
    EffectObject& e = g_effect_objects[slot];
    e.x = x;
    e.z = z;
    e.height = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int16_t>(fld_ground_height(x, z) + raise)) << 16);
    return slot;
}

int16_t g_scene_shake_offset;
// The offset as the shake last left it: a different value means other code has set it since.
static int16_t g_shake_left_at;

void evt_shake_camera(const int8_t (&pattern)[4], int16_t amount, ShakeScale scale) {
    if (g_camera_offset_y != g_shake_left_at) g_scene_shake_offset = 0;
    const int step = pattern[g_frame_counter & 3];
    const int d = scale == ShakeScale::SHIFTED ? step * (1 << (amount & 15)) : step * amount;
    g_camera_offset_y = static_cast<int16_t>(g_camera_offset_y + d);
    g_scene_shake_offset = static_cast<int16_t>(g_scene_shake_offset + d);
    g_shake_left_at = g_camera_offset_y;
    g_map_redraw = 2;
}

void evt_shake_stop() {
    if (g_camera_offset_y == g_shake_left_at && g_scene_shake_offset != 0) {
        g_camera_offset_y = static_cast<int16_t>(g_camera_offset_y - g_scene_shake_offset);
        g_map_redraw = 2;
    }
    g_scene_shake_offset = 0;
    g_shake_left_at = g_camera_offset_y;
}
