// Area 121: the camera zoom, the rammed actor's scene, the kind-186 spawn, object handler 38 and
// the sky gradient.
#include "areas/a108_131/area_121.h"

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "core/media/sound_driver.h"
#include "effects/fx_draw.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/actors/view.h"
#include "field/story_names.h"

namespace {

// Runs area 121's callouts: a camera zoom spread over repeated calls, a scene for a rammed actor
// and an effect spawn, along with a record handler and a sky drawn by effect state. The zoom keeps
// its place in the current object's third state byte, which picks the function for the next call.
constexpr int16_t k_zoom_start = -1060;
constexpr int16_t k_zoom_end = 1500;
constexpr int16_t k_zoom_step = 64;
constexpr uint8_t k_map_redraw_cells = 2;
constexpr uint16_t k_rammed_sound = 535;
constexpr int8_t k_rammed_scene_step = 4;
constexpr uint8_t k_record_entry_121 = 14;
constexpr uint8_t k_routine_record_entry = 44;
constexpr uint8_t k_draw_rows = 0x10;

// Dereferences g_current_object, so the zoom needs a current object.
uint8_t& third_substate() { return g_current_object->sub_sub_state; }

void zoom_start() {
    g_camera_offset_z = k_zoom_start;
    third_substate() = 1;
    area_callout_repeat();
}

void zoom_pull_back() {
    // From -1060, forty steps of 64 land exactly on 1500; the next call ends the zoom. It asks for
    // no repeat and clears the state, so a later zoom starts afresh.
    if (g_camera_offset_z >= k_zoom_end) {
        g_camera_offset_z = k_zoom_end;
        third_substate() = 0;
    } else {
        g_camera_offset_z = static_cast<int16_t>(g_camera_offset_z + k_zoom_step);
        area_callout_repeat();
    }
    g_map_redraw = k_map_redraw_cells;
}

// Indexed by the state byte: 0 sets the start, 1 moves the camera.
const AreaRoutine k_zoom_states[] = {zoom_start, zoom_pull_back};

}  // namespace

void area_121_callout_zoom() { area_dispatch_local(k_zoom_states, 4); }

void area_121_rammed() {
    // Without a current actor the sound and scene still run; only the script rewind is skipped.
    if (g_current_field_actor) {
        area_end_npc_behaviour();
        g_current_field_actor->script.script_index = 0;
        g_current_field_actor->script.program_counter = 0;
    }
    sys_play_sound_effect(k_rammed_sound);
    area_start_scene(k_rammed_scene_step, 0);
}

void area_121_spawn_kind186() {
    AreaEffectSpawn spawn{};
    spawn.kind = 186;
    area_callout_spawn_effect(spawn, false);
}

int8_t area_121_object_handler_38(FieldActor*, uint8_t*) {
    fld_lock_player();
    area_start_routine(k_routine_record_entry, 0, k_record_entry_121);
    return 0;
}

void area_121_draw_backdrop() {
    int h = 0;
    if (g_area_effect_state == 1) h = 120;
    else if (g_area_effect_state == 2) h = 200;
    // Other effect states leave h at 0 and draw nothing.
    if (!h || !(g_field_draw_flags & k_draw_rows)) return;
    area_draw_sky(static_cast<float>(h), {72, 56, 255}, {255, 255, 255});
}

namespace {
const AreaRoutine k_121_choices[] = {area_choice_routine_state2};
const AreaRoutine k_121_callouts[] = {area_121_callout_zoom, area_121_rammed, area_121_spawn_kind186};
}  // namespace

const AreaCodeTables g_area_121_code = {.choice_handlers = k_121_choices,
                                        .choice_handler_count = area_count(k_121_choices),
                                        .routines = k_121_callouts,
                                        .routine_count = area_count(k_121_callouts)};
