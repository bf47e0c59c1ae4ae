// The field effect objects: the pool of 20, its runner, the kind table and the kinds that
// other subsystems start or watch.
//
// An effect object is an ObjectHead used alone; its `slot` byte holds the effect kind. Slots
// are allocated by the field engine (fld_find_free_effect, field/objects/effect_slots.h) and filled by
// the caller; an effect clears its flags byte when it has ended, which is what waiting code
// watches.
//
// The kinds give the head's bytes their own roles; under the field engine's names:
//   mode           the kind's state (kind 24: the set-piece sub-kind)
//   state, sub_state, sub_sub_state   the second, third and fourth state bytes
//   slot           the effect kind, 0..186
//   kind           first spawn parameter (balloon type, animation, sub-kind ...)
//   behaviour_flags  second spawn parameter (an end position, a first state)
//   step_frames    the timer: frames left in the current state
//   half_mark      a second counter
//   parameter      the owner: placement parameter, an actor index, kind 24's first sub-kind
//   carrier, carrier_offset, work_word   three work words (work_word: gravity)
//   sprite_v_offset, colour_table, colour_mode   palette row, slot and bank
//   variant        1 mirrors the sprite;  model_id  the sprite-sheet id
//   model_flag     animation mode: 0 plain, 1 scaled by depth, 2 scaled by scale_x/y
//   blend_mode     1: colour_r/g/b are used
//   angle_x, angle_z, yaw   rotations; a camera pan's target angles
#pragma once

#include <cstdint>

#include "field/objects/effect_slots.h"
#include "field/objects/object_head.h"
#include "platform/geometry.h"

using EffectObject = ObjectHead;
constexpr int EFFECT_OBJECT_COUNT = 20;
extern EffectObject g_effect_objects[EFFECT_OBJECT_COUNT];

// Takes a free slot as every spawner does: in use, with its kind, its other bytes as the last
// object left them; null when all 20 are in use (the effect is dropped without a word).
inline EffectObject* fx_spawn_effect(uint8_t kind) {
    const uint8_t n = fld_find_free_effect();
    if (n >= EFFECT_OBJECT_COUNT) return nullptr;
    EffectObject& o = g_effect_objects[n];
    o.flags = OBJ_ACTIVE;
    o.slot = kind;
    return &o;
}

// The object in effect slot `slot` when that slot is in use by an object of kind `kind`; null for
// a slot past the pool, a free slot or one another kind has taken since. Code that keeps a slot
// number (an owner byte, a record, a registry) reads and writes the object only through this: the
// effect it started may have ended and its slot gone to another.
inline EffectObject* fx_live_effect(uint8_t slot, uint8_t kind) {
    if (slot >= EFFECT_OBJECT_COUNT) return nullptr;
    EffectObject& o = g_effect_objects[slot];
    return o.flags != 0 && o.slot == kind ? &o : nullptr;
}

// The shared state routine of the effect kinds: the current object's state byte (mode) one on.
void fx_next_state();

// Runs the in-use slots in slot order, each as g_current_object; part of every field-like frame.
// An object spawned into a later slot runs in the same pass, into an earlier one next frame.
void fx_run_effect_objects();

// The kind routines by kind byte. Each works on g_current_object.
constexpr int EFFECT_KIND_COUNT = 187;
using EffectKindFn = void (*)();
extern const EffectKindFn g_effect_kinds[EFFECT_KIND_COUNT];

// The shared work area of the drawing-heavy kinds, which lay their own records over it. It
// lives in the link arena, so packets a kind keeps there across frames can be linked.
constexpr uint32_t EFFECT_SCRATCH_SIZE = 0x20000;
constexpr uint8_t EFFECT_SCRATCH_UNCLAIMED = 255;
extern uint8_t* g_effect_scratch;          // null until first claimed
extern uint8_t g_effect_scratch_owner;     // the kind that laid its records there
// Makes `kind` the owner and answers the area (reserved on the first claim); null when the
// link arena has no room.
uint8_t* fx_claim_effect_scratch(uint8_t kind);
// The area as it lies, reserved on first use so a kind whose state byte skipped its claim still
// reads memory of its own (the records are then whatever the last owner left); the owner is kept.
uint8_t* fx_effect_scratch();

// Scratch of the effect drawers: corners are written here (x, z, height in geometry units)
// before they are projected; a single projected point lands in the screen point (x, y).
extern SVector g_fx_quad_vertices[4];
extern float g_fx_screen_point[2];

// Geometry units of effect drawing: 128 per cell, map coordinate 0x80000000 at 0; heights grow
// downward, a ground height h being -h / 2.
inline int32_t fx_geo_units(int32_t p) { return (p >> 9) - 16384; }
inline int32_t fx_map_coord(int32_t g) {
    return static_cast<int32_t>(static_cast<uint32_t>(g + 16384) << 9);
}
inline int32_t fx_geo_height(int16_t ground) { return -ground / 2; }

// Sums of positions, speeds and offsets wrap as the 32-bit words they are, whatever a spawner
// or a slot's last object left in them.
inline int32_t fx_wrap_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t fx_wrap_sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t fx_wrap_mul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Kind routines the field engine starts or watches.
void fx_run_balloon();           // kind 6
void fx_run_camera_pan();        // kind 19
void fx_run_sliding_block();     // kind 23
void fx_run_set_piece();         // kind 24
void fx_run_emote();             // kind 25
void fx_run_leader_throw();      // kind 27
void fx_run_boulder();           // kind 48
void fx_run_camera_pan_height(); // kind 49
void fx_run_tile_effect();       // kind 52
void fx_run_leader_strike();     // kind 58

// The shatter of a 3D model object, for kind 48 and for area code's own model actors.
// fx_start_model_shatter: the current object's polygons are copied out (at most 127; a negative
// count is none) and it is drawn from the copy; up to 24 of them become tumbling fragments and
// eight sparks burst from its position; its timer is 16. fx_update_model_shatter: one frame of
// it (the caller queues the model and counts the timer down).
void fx_start_model_shatter();
void fx_update_model_shatter();

// One camera pan at a time: kinds 19 and 49 move the three view angles (tilt, middle angle,
// yaw) through these 16.16 accumulators by these per-frame steps; the camera swing (kind 177)
// loads the same set.
extern int32_t g_pan_angle_acc[3];
extern int32_t g_pan_angle_step[3];
// Loads the accumulators with the current angles.
void fx_load_pan_accumulators();

// The switch cool-down of the areas' action hooks: an effect of kind 4 that keeps global flag
// 28 set for `frames` + 1 runs of the pool (the switches do not react while it is set). With no
// free effect slot nothing happens and the flag stays clear, so the switch stays usable.
constexpr uint8_t FLAG_SWITCH_COOLDOWN = 28;
void fx_start_switch_cooldown(uint8_t frames);

// The other sprite effects.
void fx_run_coin_pop();             // kind 50
void fx_run_texture_frames();       // kind 54
void fx_run_anim_sprite();          // kind 55
void fx_run_damage_number();        // kind 65
void fx_run_actor_sprite_offset();  // kind 146

// The map scroll's own work in area 189: the view placed on its target, the field camera, and on
// a redraw request the block-tiled world's visible cells rebuilt (effects/scenery/).
void fx_block_map_update_view();
// Area 189's ground: the height (height units) of its block-tiled world at a 16.16 position.
int32_t fx_ground_height_blocks(int32_t x, int32_t z);
// The current world-map area's fishing-spot points and their count (0 and null in any other
// area); a search goes no further than the count.
struct WorldMapPoint;
const WorldMapPoint* fx_world_map_data(uint8_t* count);
// Global event routine 27: one frame of the current world-map area's information routine; ends
// the routine at once outside the world maps.
void fx_run_world_map_info();
// Effect kind 92, the model in the leader's place in areas 104 and 121.
void fx_run_kind92();

// Area 170's floor of 9 x 7 cells (x 22..30, z 142..148) rewritten in the map from the sliding
// panel's patterns and shifts (every cell lowered while global flag 126 is set); the cells in the
// window are redrawn at once. Kind 125 calls it on a confirm, the area's entry hook on arrival.
void fx_refresh_panel_grid();
