// Weak placeholders for the effect kinds that the field starts or watches and that are not built
// yet, and for the field's sprite layer and script step that the built kinds call.
// Each kind ends at once, so that nothing waits for ever on it.
#include <cstdint>

#include "app/pending.h"
#include "areas/areas.h"
#include "core/data/game_state.h"
#include "effects/effects.h"
#include "field/objects/effect_slots.h"
#include "field/party/movement.h"
#include "field/objects/sprite_layer.h"
#include "field/actors/view.h"

// A pan takes its target angles (and kind 49 its camera distance) at once; the scenes wait on
// the pan bit.
static void pan_at_once() {
    ObjectHead& o = *g_current_object;
    g_view_angles.x = static_cast<int16_t>(o.angle_x);
    g_view_angles.y = static_cast<int16_t>(o.angle_z);
    g_view_angles.z = static_cast<int16_t>(o.yaw);
    g_map_redraw = 2;
    g_event_scene_flags &= static_cast<uint8_t>(~SCENE_FLAG_CAMERA_PAN);
    fld_deactivate_current();
}
PENDING void fx_run_camera_pan() { PENDING_SAY("fx_run_camera_pan"); pan_at_once(); }
PENDING void fx_run_camera_pan_height() {
    PENDING_SAY("fx_run_camera_pan_height");
    g_view_distance_offset = static_cast<int16_t>(g_current_object->velocity_x);
    pan_at_once();
}
PENDING void fx_run_rolling_object() { PENDING_SAY("fx_run_rolling_object"); fld_deactivate_current(); }
PENDING void fx_run_party_shot() { PENDING_SAY("fx_run_party_shot"); fld_deactivate_current(); }
PENDING void fx_run_pushable_model() { PENDING_SAY("fx_run_pushable_model"); fld_deactivate_current(); }
PENDING void fx_run_tile_effect() { PENDING_SAY("fx_run_tile_effect"); fld_deactivate_current(); }
PENDING void fx_run_thrown_object() { PENDING_SAY("fx_run_thrown_object"); fld_deactivate_current(); }

// the switch cool-down: as with no free slot, flag 28 stays clear and the switch stays usable
PENDING void fx_start_switch_cooldown(uint8_t) { PENDING_SAY("fx_start_switch_cooldown"); }

// movement
// the model in the leader's place (areas 104 and 121): ends at once
PENDING void area_104_run_kind92() { PENDING_SAY("area_104_run_kind92"); fld_deactivate_current(); }
PENDING void area_121_run_kind92() { PENDING_SAY("area_121_run_kind92"); fld_deactivate_current(); }
