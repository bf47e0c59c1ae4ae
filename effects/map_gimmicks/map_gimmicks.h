// The field gimmicks the party meets on the map: the leader's throw and strike (kinds 27 and 58)
// and the tile effects they leave (52), the sliding block (23), the pushable boulder and its
// shatter (48), the laser barriers (40, 42, 111, 138) and the conveyors' runner (112).
//
// The kinds started by the field (23, 27, 48, 52, 58) are declared in effects/effects.h with the
// shatter services that area code calls; the rest are here.
#pragma once

#include <cstdint>

#include "effects/effects.h"
#include "effects/fx_draw.h"

// The integer half of the current object's height word, as the gimmicks keep their heights.
inline int16_t fx_height_units() { return static_cast<int16_t>(g_current_object->height >> 16); }
inline void fx_set_height_units(int32_t h) {
    g_current_object->height = static_cast<int32_t>(static_cast<uint32_t>(h) << 16);
}
// One frame of a fall: gravity (work_word) added to the vertical speed, the speed to the integer
// height.
inline void fx_fall() {
    EffectObject& o = *g_current_object;
    o.vertical_velocity = fx_wrap_add(o.vertical_velocity, o.work_word);
    fx_set_height_units(fx_wrap_add(fx_height_units(), o.vertical_velocity));
}

// ---- the leader's throw and strike ----

// The leader's look taken over by a thrown object (sprite, animation work word, layer; the
// palette bank and the texture page of the party's sprites), as kinds 27 and 58 show it.
void fx_copy_leader_appearance();

// ---- tile effects (kind 52) ----

// The sub-kinds, in the kind's state byte.
enum : uint8_t {
    TILE_RUBBLE = 0,
    TILE_COIN = 1,
    TILE_SPARKLES = 2,
    TILE_FALLING = 3,
    TILE_DRIFTING = 4,
    TILE_END = 5,
};
constexpr uint8_t EFFECT_TILE = 52;
constexpr int TILE_RUBBLE_PIECES = 10;
// The rubble's sprite sheet in this area (530 in the areas of that stone, 27 elsewhere).
uint16_t fx_rubble_sheet();

// ---- sliding block (kind 23) ----

// Blocked: the cell is off the map, solid (0xF0 and up) within 256 under the block, a resting
// place (16, 0x20-0x2F, 0xA0-0xAF) at the block's own height, or higher than the block.
bool fx_block_cell_blocked(int32_t cx, int32_t cz);
// The way from the point (16.16) along the block's moving axis.
bool fx_block_path_blocked(int32_t x, int32_t z);
// An actor or party member where the block is: marked, the block vanishing; true when the
// frame's work ended there.
bool fx_block_hit_actor();
// The last move's target on the moving axis: the next cell boundary, or (backing) the one behind.
void fx_block_set_target(bool back);

// ---- pushable boulder (kind 48) and the shatter ----

bool fx_boulder_path_blocked(int32_t x, int32_t z);
bool fx_boulder_cell_blocks(int32_t cx, int32_t cz);
void fx_boulder_occupy_cells();
void fx_boulder_release_cells();

// The copy of a shattering model's polygons, which the fragments rewrite; one shatter at a time.
constexpr int SHATTER_MODEL_POLYGONS = 127;
extern uint8_t g_shatter_model[SHATTER_MODEL_POLYGONS * 40];
constexpr int SHATTER_FRAGMENTS = 24;
constexpr int SHATTER_SPARKS = 8;
// The scratch area's owner tag while the fragments and sparks lie there.
constexpr uint8_t FX_SCRATCH_SHATTER = 48;

// One tumbling polygon: model units, the corners as offsets from the centre.
struct FxShatterFragment {
    int16_t centre[3];
    int16_t velocity[3];
    int16_t angles[3];
    int16_t corners[4][3];
};
static_assert(sizeof(FxShatterFragment) == 42);
struct FxShatterSpark {
    int32_t position[3];   // x, z (16.16) and height word
    int32_t direction[3];
};
// After the fragments in the scratch area.
struct FxShatterSparks {
    uint8_t brightness;
    uint8_t unused_1;
    uint16_t size;
    FxShatterSpark sparks[SHATTER_SPARKS];
};
static_assert(sizeof(FxShatterSparks) == 4 + SHATTER_SPARKS * 24);
// The records in the scratch area while it is the shatter's; null otherwise.
FxShatterFragment* fx_shatter_fragments();
FxShatterSparks* fx_shatter_sparks();

// Fragments of the first `count` polygons of a copy (40 bytes each): set up with their centres,
// corner offsets and an outward velocity (the centre at length 4096, shifted right by
// `velocity_shift`); one frame of them: `fall` added to the third velocity component, moved,
// tumbled by random angles and written back into the copy.
void fx_setup_fragments(FxShatterFragment* f, const uint8_t* polygons, int count, int velocity_shift);
void fx_tumble_fragments(FxShatterFragment* f, uint8_t* polygons, int count, int16_t fall);
// A spark's flight from the current object's place: a random unit direction (three plat_rand
// draws, the height upward only), its height part shifted left by `height_shift`; the position
// is the object's.
void fx_start_spark_from_object(int32_t position[3], int32_t direction[3], int height_shift);
// For the first min(count, 24) polygons of the copy (count: the current object's copied
// polygons): centre, corner offsets, an outward velocity.
void fx_setup_shatter_fragments();
// One frame of the fragments: falling, tumbling by random angles, written back into the copy.
void fx_move_shatter_fragments();
void fx_start_shatter_sparks();
// Draws and moves the sparks; twice as fast and growing while the timer is 12 or more, fading
// afterwards.
void fx_update_shatter_sparks();
void fx_draw_shatter_spark(const FxShatterSpark& spark, uint16_t size, uint8_t brightness);

// ---- laser barriers and conveyors ----

void fx_run_laser_barrier();     // kind 40, switched by global flag 11
void fx_run_laser_gate();        // kind 42, switched by global flag 13
void fx_run_conveyors();         // kind 112
void fx_run_area139_barriers();  // kind 111
void fx_run_area168_barrier();   // kind 138

extern const FxColour g_barrier_colours_139[2];
// Barrier A's cells in z (at x 92), then barrier B's in x (at z 68).
extern const uint8_t g_barrier_cells_139[8];
// Turns and pushes back the party members in barrier n's cells (0 A, 1 B).
void fx_barrier_push_back(uint8_t barrier);
// One beam of kind 111 in the colour of the current object's `param`, linked at the row of its
// x and z; kind 138's red one, linked at the row of end A.
void fx_draw_barrier_beam(const FxBeamEnd& a, const FxBeamEnd& b);
void fx_draw_red_barrier_beam(const FxBeamEnd& a, const FxBeamEnd& b);
