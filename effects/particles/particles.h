// The particle kinds of story scenes: the gathering streaks (kind 98), the rising orb (100) and
// its two relatives (151, 160, 185), the shard burst (114), the flashes, rings and light boxes
// (152, 156, 158, 162, 167, 186) and the trail, ray and spark kinds (74, 75, 76). They draw
// through the particle helpers of effects/fx_draw_particles.h.
#pragma once

#include <cstdint>

void fx_run_gathering_streaks();   // kind 98
void fx_run_rising_orb();          // kind 100
void fx_run_shard_burst();         // kind 114
void fx_run_orb_beam_b();          // kind 185
void fx_run_fade_burst();          // kind 151
void fx_run_orb_beam_a();          // kind 160
void fx_run_white_flash();         // kind 152
void fx_run_beam_scene();          // kind 156
void fx_run_light_box();           // kind 158
void fx_run_shock_ring();          // kind 162
void fx_run_white_disc();          // kind 167
void fx_run_circling_line();       // kind 186
void fx_run_twisting_trail();      // kind 74
void fx_run_fixed_ray_burst();     // kind 75
void fx_run_spark_crackle();       // kind 76

// ---------------------------------------------------------------------------------------------
// The twisting trail (kind 74): 64 nodes at the start of the scratch area, node 0 the newest,
// each a bar one cell long across the trail turned by the node's angle in the vertical plane.

struct FxTrailNode {
    int32_t centre[3];   // x, z, height word
    int32_t unused0;
    int32_t a[3];        // the bar's ends
    int32_t unused1;
    int32_t b[3];
    int32_t unused2;
    uint16_t angle;      // twist of the bar
};
constexpr int FX_TRAIL_NODES = 64;

// The twist of the newest node: on from counter 165 for one turn of 64 frames.
extern uint16_t g_fx_twist_angle;
extern uint8_t g_fx_twist_on;

FxTrailNode* fx_trail_nodes();
// Every node at the current object's point, untwisted; the twist off.
void fx_init_twisting_trail();
// The nodes one back, node 0 at the object's point bobbing, every bar anew.
void fx_update_twisting_trail();
// A dithered additive draw-mode packet, then 63 quads from bar to bar dimming from 64, layer 1.
void fx_draw_twisting_trail();
// 32 triangles round the projected point on layer 1, greys `centre` to `rim` (no draw-mode
// packet of its own: the camera must be loaded).
void fx_draw_point_glow(const int32_t point[3], int16_t size, uint8_t centre, uint8_t rim);

// One of kind 75's 32 rays (laid after the trail's nodes): a wide shard of length 1 to 16.
struct FxShard;
void fx_init_fixed_ray(FxShard& ray);
