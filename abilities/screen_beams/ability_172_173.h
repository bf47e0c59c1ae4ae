// Abilities 172 and 173: the homing spark ball and the twin bolts. The drawers work in screen
// space about the current task's projected point (abl_project_current first), into layer 3.
#pragma once

#include <cstdint>

#include "abilities/ability_trails.h"

// The bolts' trails by their substep (0 or 1); of each only points 0..8 are ever used.
constexpr int ABL_173_TRAIL_LENGTH = 32;
extern TrailPoint g_abl_trails_173[2][ABL_173_TRAIL_LENGTH];

// Ability 172, each after an additive draw mode: the ball's core and halo by its timer, the burst
// rings by its children byte (radius) and counter (level), one zig-zag chain of lines from the
// ball at `angle` whose radius jitters by `jitter_mask`, and a trailing ball by its timer and
// index.
void abl_spark_core_draw();
void abl_spark_halo_draw();
void abl_spark_ring_inner_draw();
void abl_spark_ring_outer_draw();
void abl_spark_bolt_draw(uint16_t angle, int16_t jitter_mask);
void abl_spark_bolt_narrow_draw(uint16_t angle, int16_t jitter_mask);
void abl_172_ball_draw();

// Ability 173: the current bolt's trail (points param .. counter - 1) written and drawn, and the
// burst's flash.
void abl_trail_push();
void abl_trail_push_empty();
void abl_trail_ribbon_thin_draw();
void abl_trail_ribbon_glow_draw();
void abl_burst_flash_draw();
