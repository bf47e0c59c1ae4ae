// The shared script callouts and behaviours, and the local state dispatcher.
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/flow/area_change.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/objects/effect_slots.h"
#include "field/actors/field_actor.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "platform/dispatch.h"
#include "platform/sound/sound_output.h"

namespace {

// Gives area scripts small callouts without arguments, and the general routines behind them, for
// the camera, area changes, music, flags, map cells and effects. Callouts act on globals, chiefly
// g_script_context and g_current_object. Waiting and skipping are both done by changing the
// script's program counter: two bytes back runs the callout again, forwards passes over script
// bytes. Effects are spawned by claiming a free slot in g_effect_objects and filling in the fields
// the caller has marked.
constexpr uint8_t k_map_redraw_cells = 2;
constexpr uint16_t k_callout_size = 2;  // command byte and routine number
constexpr uint16_t k_pillar_100_area = 100;
constexpr int32_t k_pillar_100_x = 0x460000;
constexpr int32_t k_pillar_100_z = 0x340000;
constexpr uint8_t k_pillar_100_entry = 0x81;

// Returns a reference, so the same lookup serves for reading and writing. Z is the default case.
int16_t& camera_offset(CameraAxis axis) {
    switch (axis) {
    case CameraAxis::X: return g_camera_offset_x;
    case CameraAxis::Y: return g_camera_offset_y;
    default: return g_camera_offset_z;
    }
}

void set_camera_offset(CameraAxis axis, int16_t value) {
    camera_offset(axis) = value;
    // Changes to the camera offset go through here so that the map redraw is requested with them;
    // writing an offset directly would leave that out.
    g_map_redraw = k_map_redraw_cells;
}

// The counter is cut to 16 bits after the sum, and without a running script the call does nothing.
void move_program_counter(int delta) {
    if (!g_script_context) return;
    g_script_context->program_counter = static_cast<uint16_t>(g_script_context->program_counter + delta);
}

}  // namespace

void area_end_npc_behaviour() {
    // Clears only the behaviour bit; the script's other flags stay.
    if (g_current_field_actor) g_current_field_actor->script.flags &= static_cast<uint8_t>(~SCRIPT_BEHAVIOUR);
}

void area_callout_view_script(uint8_t n) { fld_start_view_script(n); }
void area_callout_view_script_0() { area_callout_view_script(0); }
void area_callout_view_script_1() { area_callout_view_script(1); }
void area_callout_view_script_2() { area_callout_view_script(2); }
void area_callout_view_script_3() { area_callout_view_script(3); }

// Moves the offset relative to where it stands, so an up and a down callout of the same size
// cancel out. The reset callouts set a fixed value instead.
void area_callout_camera_step(CameraAxis axis, int16_t change) {
    set_camera_offset(axis, static_cast<int16_t>(camera_offset(axis) + change));
}
void area_callout_camera_y_up20() { area_callout_camera_step(CameraAxis::Y, 20); }
void area_callout_camera_y_down20() { area_callout_camera_step(CameraAxis::Y, -20); }
void area_callout_camera_y_up4() { area_callout_camera_step(CameraAxis::Y, 4); }
void area_callout_camera_y_down4() { area_callout_camera_step(CameraAxis::Y, -4); }
void area_callout_camera_y_reset() { set_camera_offset(CameraAxis::Y, 0); }
void area_callout_camera_x_reset() { set_camera_offset(CameraAxis::X, 0); }
void area_callout_camera_z_low() { set_camera_offset(CameraAxis::Z, -256); }
void area_callout_camera_z_reset() { set_camera_offset(CameraAxis::Z, 0); }

void area_callout_go_area_100() {
    // The position has the tile in its upper 16 bits: 0x460000 is tile 70 and 0x340000 is tile 52.
    sys_request_area_change(k_pillar_100_area, k_pillar_100_x, k_pillar_100_z, k_pillar_100_entry);
}

// 0xC8000 is twelve and a half tiles, so this arrival point lies in the middle between two whole
// tile positions; 0x580000 is tile 88.
void area_callout_go_area_112() { sys_request_area_change(112, 0xC8000, 0x580000, 0x81); }

void area_stop_object_palette_effects() {
    if (!g_current_object) return;
    g_current_object->model_flag = 0;
    sys_stop_object_palette_effects(g_current_object);
}

void area_callout_music_fade10() { sys_fade_out_music(10); }
void area_callout_pause_music() { plat_pause_music(); }
void area_callout_resume_music() { plat_resume_music(); }

void area_callout_set_cells(const AreaCellCode* cells, size_t count) {
    for (size_t i = 0; i < count; ++i) fld_set_attr_grid(cells[i].x, cells[i].z, cells[i].code);
}

void area_callout_module_flag(bool set, uint8_t n) {
    if (set) sys_set_flag(g_module_flags, n);
    else sys_clear_flag(g_module_flags, n);
}

// Turns an effect's address into its slot number, with 255 for null. The pointer must come from
// g_effect_objects, which is not checked here.
uint8_t area_effect_slot(const EffectObject* e) {
    return e ? static_cast<uint8_t>(e - g_effect_objects) : 255;
}

EffectObject* area_callout_spawn_effect(const AreaEffectSpawn& spawn, bool wait) {
    const uint8_t slot = fld_find_free_effect();
    if (slot >= EFFECT_OBJECT_COUNT) {
        // With wait set, a full table rewinds the script so that the spawn is tried again; without
        // it the effect is simply dropped. Null is returned either way.
        if (wait) move_program_counter(-k_callout_size);
        return nullptr;
    }
    // The head's bytes under their effect roles (effects/effects.h).
    EffectObject& e = g_effect_objects[slot];
    e.flags = OBJ_ACTIVE;
    e.slot = spawn.kind;
    // Each mark in fields stands for values the caller has filled in. Values without a mark are
    // not written here, even if the spawn record holds something in them.
    if (spawn.fields & AREA_FX_POSITION) {
        e.x = spawn.x;
        e.z = spawn.z;
        e.height = spawn.height;
    }
    if (spawn.fields & AREA_FX_PARAM) e.kind = spawn.param;
    if (spawn.fields & AREA_FX_OPTIONS) e.behaviour_flags = spawn.options;
    if (spawn.fields & AREA_FX_TIMER) e.step_frames = spawn.timer;
    if (spawn.fields & AREA_FX_OWNER) e.parameter = spawn.owner;
    return &e;
}

void area_callout_effect_state_2() { g_area_effect_state = 2; }

void area_callout_advance(int delta) { move_program_counter(delta); }

void area_callout_repeat() { move_program_counter(-k_callout_size); }

// Passes over n more script bytes when the current member is someone else, so n must match the
// length of the commands meant for that member alone. With no current member nothing is skipped.
void area_callout_skip_unless_member(uint8_t member, uint8_t n) {
    if (g_party_member_current && g_party_member_current->character.character_id != member) move_program_counter(n);
}

void area_callout_wait_flag(const uint8_t* flags, uint8_t n) {
    // Holds the script on this callout until the flag is set.
    if (!sys_test_flag(flags, n)) move_program_counter(-k_callout_size);
}

void area_dispatch_local(const AreaRoutine* table, size_t count, uint8_t k) {
    if (!g_current_object || k >= sizeof(ObjectHead)) return;
    // k is a byte offset into the object's head, not a state number: the byte found there chooses
    // the routine. The test above keeps the read inside the head, and states past the table or
    // with a null entry do nothing.
    const uint8_t state = reinterpret_cast<const uint8_t*>(g_current_object)[k];
    if (state < count && table[state]) table[state]();
}
