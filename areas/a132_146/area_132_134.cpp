// Areas 132 to 134. Area 132: smoke and a helix placed by its callouts, and the sky behind the
// scene (set-piece sub-kind 95) until callout 4 ends it. Area 133: the service chooser. Area 134:
// balloons, camera steps and effects at the calling object.
#include "areas/a132_146/area_132_134.h"

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "core/data/game_state.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/animation.h"
#include "field/objects/effect_slots.h"
#include "field/story_names.h"
#include "menus/subscreen_state.h"

namespace {

// Balloon heights by character id.
const int8_t k_heights_v1[8] = {0, 0, 44, 0, 42, 44, 18, 38};
const int8_t k_heights_v2[8] = {0, 0, 44, 0, 40, 38, 18, 32};
const int8_t k_heights_v3[8] = {0, 0, 44, 0, 48, 38, 18, 38};

// The map-row part of the field draw pass: the sky shows only with it.
constexpr uint8_t k_draw_map_rows = 0x04;

int32_t ground_word(int32_t x, int32_t z, int raise = 0) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(fld_ground_height(x, z) + raise)) << 16);
}

// An effect of `kind` at (x, z), its height the ground's under (gx, z) raised by `raise`; `state`
// below 0 leaves the slot's state byte as it was.
EffectObject* smoke(uint8_t kind, int state, int32_t x, int32_t z, int32_t gx, int raise) {
    EffectObject* e = fx_spawn_effect(kind);
    if (!e) return nullptr;
    if (state >= 0) e->mode = static_cast<uint8_t>(state);
    e->x = x;
    e->z = z;
    e->height = ground_word(gx, z, raise);
    return e;
}

void spawn_here(uint8_t kind, bool state_0) {
    if (EffectObject* e = area_spawn_at_object(kind, false); e && state_0) e->mode = 0;
}

}  // namespace

// ---- area 132 ----

void area_132_callout_00() {
    if (g_current_object) fld_set_animation(g_current_object->facing & 0x04 ? 64 : 65);
}
void area_132_callout_01() { smoke(115, 0, 0x2A0000, 0x1D0000, 0x2A0000, 0); }
void area_132_callout_02() {
    if (EffectObject* e = smoke(115, 1, 0x2D8000, 0x1C0000, 0x2E0000, 512)) e->kind = 1;
    if (EffectObject* e = smoke(115, 1, 0x2E8000, 0x1C0000, 0x2F0000, 512)) e->kind = 0;
}
void area_132_callout_03() { smoke(116, -1, 0x2B0000, 0x280000, 0x2B0000, 0); }
void area_132_callout_04() { g_area_effect_state = 0; }

void area_132_draw_backdrop() {
    // Its last frame still draws.
    if (g_area_effect_state == 0) fld_deactivate_current();
    if (!(g_field_draw_flags & k_draw_map_rows)) return;
    area_draw_sky(200, {0, 200, 255}, {0, 0, 32});
}

// ---- area 133 ----

void area_133_choice_00() {
    area_choice_service({{8, 0}, {1, 0}, {4, 0}, {5, 0}});
    if (g_message_choice != 2) return;
    g_service_object = 0;
    fld_lock_player();
    // The scene puts the draw pass back.
    g_field_draw_flags = 0;
    g_scene_substep = 30;
    g_scene_step = 4;
}
void area_133_callout_00() { area_balloon_over_member(0, 3, k_heights_v1); }
void area_133_callout_03() { g_script_scratch[1] = area_leader_facing(); }

// ---- area 134 ----

void area_134_callout_00() { area_balloon_over_member(0, 4, k_heights_v2); }
void area_134_callout_01() { area_callout_camera_step(CameraAxis::X, 2); }
void area_134_callout_02() { area_callout_camera_step(CameraAxis::X, -2); }
void area_134_callout_04() { area_balloon_over_member(0, 1, k_heights_v3); }
void area_134_callout_05() { area_callout_camera_step(CameraAxis::Y, 8); }
void area_134_callout_06() { area_callout_camera_step(CameraAxis::Y, -8); }
void area_134_callout_07() { area_balloon_over_member(1, 3, k_heights_v3); }
void area_134_callout_08() { area_balloon_over_member(2, 3, k_heights_v3); }
void area_134_callout_10() { area_balloon_over_member(1, 1, k_heights_v3); }
void area_134_callout_11() { area_balloon_over_member(2, 1, k_heights_v3); }
void area_134_callout_12() { spawn_here(144, true); }
void area_134_callout_14() { spawn_here(147, false); }
void area_134_callout_15() { spawn_here(153, false); }

namespace {

const AreaRoutine k_132_callouts[] = {area_132_callout_00, area_132_callout_01, area_132_callout_02,
                                      area_132_callout_03, area_132_callout_04};
const AreaRoutine k_133_choices[] = {area_133_choice_00};
const AreaRoutine k_133_callouts[] = {area_133_callout_00, area_callout_camera_y_down4, area_callout_camera_y_up4,
                                      area_133_callout_03};
const AreaRoutine k_134_callouts[] = {
    area_134_callout_00, area_134_callout_01, area_134_callout_02, area_callout_camera_x_reset,
    area_134_callout_04, area_134_callout_05, area_134_callout_06, area_134_callout_07,
    area_134_callout_08, area_callout_camera_y_reset, area_134_callout_10, area_134_callout_11,
    area_134_callout_12, area_134_callout_12, area_134_callout_14, area_134_callout_15,
};

}  // namespace

const AreaCodeTables g_area_132_code = {.routines = k_132_callouts, .routine_count = area_count(k_132_callouts)};
const AreaCodeTables g_area_133_code = {.choice_handlers = k_133_choices,
                                        .choice_handler_count = area_count(k_133_choices),
                                        .routines = k_133_callouts,
                                        .routine_count = area_count(k_133_callouts)};
const AreaCodeTables g_area_134_code = {.routines = k_134_callouts, .routine_count = area_count(k_134_callouts)};
