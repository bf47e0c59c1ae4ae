// The story-scene visuals: rays and strips onto extra actors' model points, line chains, the
// star sigil and glow puffs (kinds 1, 8, 9, 11, 16); light rings with falling sparks (28, 29,
// 43, 61); model dissolves, shard bursts and glow-particle streams (30, 31, 44, 46, 53); sigils,
// star bursts, flash discs and light domes (32 to 39, 45).
//
// Scenes steer and wait on them through g_script_scratch. Records that outlive a frame lie in
// g_effect_scratch (the kinds that share it never run together) or in head bytes read through
// the views of effects/scene_visuals/head_views.h.
#pragma once

#include <cstdint>

#include "effects/effects.h"

void fx_run_ray_to_point();       // kind 1

// Model point n of extra actor `actor` in the world (x, z, height word), the actor made current
// while its angles turn the point; false for an actor past the four or a point past the area's list.
bool fx_extra_actor_point(uint32_t actor, uint32_t n, int32_t out[3]);
void fx_run_line_chains();        // kind 8
void fx_run_star_sigil();         // kind 9
void fx_run_glow_puff();          // kind 11
void fx_run_strip_between();      // kind 16

void fx_run_light_ring();         // kind 28
void fx_run_light_ring_wide();    // kind 29
void fx_run_rising_ring();        // kind 43
void fx_run_light_column();       // kind 61

void fx_run_model_dissolve();     // kind 30
void fx_run_ray_burst();          // kind 31
void fx_run_particle_streams();   // kind 44
void fx_run_particle_well();      // kind 46
void fx_run_model_burst();        // kind 53

// Kind 44's stream source and its eight targets: x, z (16.16) and the height in 1/256 height
// units. A block of its own, apart from the particles in the scratch area.
constexpr int FX_STREAM_TARGETS = 8;
struct FxStreamPoints {
    int32_t source[3];
    int32_t targets[FX_STREAM_TARGETS][3];
};
extern FxStreamPoints g_stream_points;

void fx_run_flame_shape();        // kind 32
void fx_run_spin_diamond();       // kind 33
void fx_run_diamond_ring();       // kind 34
void fx_run_star_emitter();       // kind 35
void fx_run_line_star();          // kind 36
void fx_run_leader_disc();        // kind 37
void fx_run_light_dome();         // kind 38
void fx_run_dome_emitter();       // kind 39
void fx_run_actor_sigil();        // kind 45

// Kind 45's anchor for row linking, (28, 24) cells once it has started, and its curtain: eight
// quads hanging from the top of the screen to the lower half of the sigil's ellipse.
struct FxMapPoint {
    int32_t x, z;
};
extern FxMapPoint g_sigil_anchor;
void fx_draw_sigil_curtain(const EffectObject& o);

// A band of light 256 phase units wide on a dome 3 cells across and 768 high over (x, z, height
// word): phase 0 at the top, 1024 at the ground, fading out by 1280.
void fx_draw_dome_band(int32_t x, int32_t z, int32_t height, int32_t phase);
