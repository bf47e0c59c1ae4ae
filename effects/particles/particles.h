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
