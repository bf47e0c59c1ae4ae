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

