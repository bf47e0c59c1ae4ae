// The short bursts area scripts and story scenes start: actor copies, the leader's flash disc,
// light helices and sparkle bursts (kinds 71, 72, 77, 78, 79); puffs of smoke and glow (108,
// 110, 115, 143, 144); falling debris and the collapsing wall (109, 142); rising sparks with the
// light wall and the flame columns (104, 105); the upright ring, the rising helices, the dark disc
// and the burst behind field actor 2 (116, 120, 127, 147, 153).
//
// Their records lie over g_effect_scratch, each kind in its own layout; kinds that share the area
// never run together. Under the head's names: `timer` is step_frames, `param` the kind byte,
// `owner` parameter, `counter` half_mark, `substate`..`substate3` state..sub_sub_state, `vel_x`,
// `vel_z`, `vel_y` velocity_x, velocity_z, vertical_velocity, `work1` carrier_offset, `work2`
// work_word.
#pragma once

#include <cstdint>

#include "effects/effects.h"

void fx_run_split_image();          // kind 71
void fx_run_sparkle_bursts();       // kind 72
void fx_run_light_helix();          // kind 77
void fx_run_leader_flash();         // kind 78
void fx_run_actor_split_image();    // kind 79

void fx_run_puff_burst();           // kind 108
void fx_run_rising_glow();          // kind 110
void fx_run_dark_smoke();           // kind 115
void fx_run_vent_smoke();           // kind 143
void fx_run_drifting_smoke();       // kind 144

void fx_run_debris_shower();        // kind 109
void fx_run_wall_collapse();        // kind 142

void fx_run_sparks_and_wall();      // kind 104
void fx_run_flame_columns();        // kind 105

void fx_run_rising_helix();         // kind 116
void fx_run_actor_burst();          // kind 120
void fx_run_expanding_ring();       // kind 127
void fx_run_bright_helix();         // kind 147
void fx_run_dark_disc();            // kind 153

// Record sets laid over the scratch area, `in_use` the byte that marks a record taken (0 free).
// Without a scratch area there are no records: null, and nothing is cleared.
template <typename T>
T* fx_scratch_records() {
    return reinterpret_cast<T*>(fx_effect_scratch());
}
template <typename T, typename M>
T* fx_first_free(T* records, int count, M T::*in_use) {
    for (int i = 0; records && i < count; i++)
        if (records[i].*in_use == 0) return &records[i];
    return nullptr;
}
template <typename T, typename M>
void fx_free_all(T* records, int count, M T::*in_use) {
    for (int i = 0; records && i < count; i++) records[i].*in_use = 0;
}

// The helices' band length lies in the four bytes from draw_flags: none of these kinds is queued
// as a sprite, so the draw layer never reads them.
uint32_t fx_band_length(const EffectObject& o);
void fx_set_band_length(EffectObject& o, uint32_t length);

// ---------------------------------------------------------------------------------------------
// Kind 72's sparkles: 16 records at the start of the scratch area.

struct FxSparkle {
    int32_t x, z;          // 16.16
    int32_t height;        // height units x 256
    int32_t unused;
    uint32_t size;         // drawn size: size >> 6
    uint8_t brightness;
    uint8_t active;
    uint8_t timer;
};
static_assert(sizeof(FxSparkle) == 24);
constexpr int FX_SPARKLES = 16;

// ---------------------------------------------------------------------------------------------
// Puffs (kinds 108, 110, 115, 143, 144)

struct FxGlowPuff {
    uint8_t active;
    uint8_t state;
    uint8_t timer;
    uint8_t brightness;
    int32_t point[3];      // x, z, height word
    int32_t velocity[2];   // x, z (kind 108)
    int32_t rise;          // per frame (kind 110)
    int16_t size;
    uint8_t colour_mask;   // bit 2 red, 1 green, 0 blue
};
constexpr int FX_GLOW_PUFFS = 16;

struct FxSmokePuff {
    uint8_t active;
    uint8_t state;
    uint8_t timer;
    uint8_t brightness;
    int32_t point[3];
    int16_t size;
    uint8_t colour_mask;
    uint8_t direction;     // 0..15
};
constexpr int FX_SMOKE_PUFFS = 32;

// Kind 143's records (`FxVentPuff`) and kind 144's: byte 0 is in use, or kind 144's owner id.
struct FxDriftPuff {
    uint8_t owner;         // 0 free
    uint8_t phase;
    uint8_t timer;
    uint8_t brightness;
    int16_t size;
    int32_t point[3];
    int32_t velocity[3];
};
using FxVentPuff = FxDriftPuff;
constexpr int FX_VENT_PUFFS = 16;
constexpr int FX_DRIFT_PUFFS = 32;
// The vent and glow records share their stride and in-use byte, so one search serves both.
static_assert(sizeof(FxVentPuff) == sizeof(FxGlowPuff));

struct FxSmokeVent {
    int16_t x, z;      // 1/256 cells
    int16_t vx, vz;    // 1/2048 cells per frame
};
extern const FxSmokeVent g_smoke_vents[16];
extern const uint8_t g_smoke_wave_counts[5];
extern const uint8_t g_smoke_wave_delays[5];
// Kind-144 objects started since program start; its low byte is each one's owner id (1..255).
extern uint32_t g_smoke_owner_count;

FxGlowPuff* fx_glow_puffs();
// Index of the first free record of the 16 (glow or vent), -1 when none.
int fx_find_free_glow_puff();
void fx_init_glow_puffs();
void fx_start_rising_puff(FxGlowPuff& p);
int fx_run_burst_puffs();
int fx_run_rising_puffs();
void fx_draw_glow_puff(const FxGlowPuff& p);

void fx_clear_smoke_puffs();
FxSmokePuff* fx_find_free_smoke_puff();
void fx_start_smoke_puff(FxSmokePuff& p);
int fx_run_smoke_puffs();
void fx_draw_smoke_puff(const FxSmokePuff& p);

void fx_start_vent_puff(int vent);
void fx_start_random_vents(int k);
int fx_run_vent_puffs();
void fx_draw_vent_puff(const FxVentPuff& p);

FxDriftPuff* fx_drift_puffs();
FxDriftPuff* fx_find_free_drift_puff();
void fx_start_drift_puff();
int fx_run_drift_puffs();
void fx_draw_drift_puff(const FxDriftPuff& p);
// All 32 drift records free (kind 147 empties them as it starts).
void fx_clear_drift_puffs();

// ---------------------------------------------------------------------------------------------
// Debris (kinds 109, 142)

struct FxFragment {
    uint8_t active;
    uint8_t state;
    uint8_t timer;
    uint8_t brightness;
    uint8_t shape;         // 0..7
    int32_t velocity[3];   // x, z, height
    int32_t point[3];
};
struct FxDust {
    uint8_t active;
    uint8_t state;
    uint8_t timer;
    uint8_t brightness;
    int32_t velocity[3];
    int32_t point[3];
};
constexpr int FX_DEBRIS = 32;
constexpr int FX_WALL_FRAGMENTS = 128;
constexpr int FX_WALL_DUST = 128;
// Kind 142's dust, a block of its own.
extern FxDust g_wall_dust[FX_WALL_DUST];

// Eight shapes: two screen offsets (x0, y0, x1, y1) from the projected point.
extern const int8_t g_fragment_shapes_a[8][4];
extern const int8_t g_fragment_shapes_b[8][4];

struct FxBoxCorner {
    int32_t x, z, height;
};
void fx_clear_debris();
void fx_init_debris();
int fx_run_debris();
// One fragment: its draw-mode packet at the row plus `mode_row_offset`, the triangle at -2.
void fx_draw_fragment(const FxFragment& r, const int8_t (*shapes)[4], int mode_row_offset);
void fx_clear_fragments();
void fx_clear_dust();
void fx_spawn_fragments(int first, int end, const FxBoxCorner& a, const FxBoxCorner& b);
void fx_spawn_dust(int first, int end, const FxBoxCorner& a, const FxBoxCorner& b);
int fx_run_fragments();
int fx_run_dust();
void fx_draw_dust(const FxDust& r);

// ---------------------------------------------------------------------------------------------
// Rising sparks and flame columns (kinds 104, 105)

struct FxRisingSpark {
    uint8_t active;
    uint8_t state;         // 0 brighten, 1 hold, 2 rise
    uint8_t timer;
    uint8_t brightness;
    uint8_t hold;
    int32_t rise;
    int32_t point[3];
};
constexpr int FX_RISING_SPARKS = 16;

void fx_clear_rising_sparks();
FxRisingSpark* fx_find_free_rising_spark();
void fx_start_rising_spark(FxRisingSpark& s);
int fx_update_rising_sparks();
void fx_draw_rising_spark(const FxRisingSpark& s);
void fx_draw_light_wall(uint8_t c);

// The master of kind 105, which its children follow and count their endings into.
extern EffectObject* g_flame_master;
void fx_run_flame_centre();
void fx_run_flame_orbit();
void fx_run_lightning_orbit();
void fx_flame_project();
void fx_flame_transform();
void fx_draw_flame_column(int16_t width, int32_t base, int32_t spread);
void fx_draw_lightning();
void fx_draw_flame_glow();

// ---------------------------------------------------------------------------------------------
// Kinds 116, 120, 127, 147, 153

void fx_draw_vertical_ring(const int32_t centre[3], int16_t inner, int16_t outer);
void fx_draw_helix();
void fx_draw_bright_helix();
void fx_draw_dark_disc(const int32_t centre[3], int32_t radius);
void fx_draw_dark_disc_quarter(const int32_t centre[3], int32_t radius, int32_t start, int32_t dx, int32_t dz);
void fx_draw_burst(int16_t x, int16_t y, int16_t rx, int16_t ry);
