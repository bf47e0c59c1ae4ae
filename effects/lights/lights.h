// The light kinds of story scenes and area callouts: the scene lights (kind 73, ten sub-kinds in
// the mode byte), the spark spray (80), the screen lens (81), the orb-and-ribbon scene (82), the
// ribbon flight (128) and the merging doubles (134). They draw through the light helpers of
// effects/fx_draw_lights.h; the sparks and the lens's screen patch are theirs alone.
#pragma once

#include <cstdint>

void fx_run_scene_lights();     // kind 73
void fx_run_spark_spray();      // kind 80
void fx_run_screen_lens();      // kind 81
void fx_run_orb_ribbon();       // kind 82
void fx_run_ribbon_flight();    // kind 128
void fx_run_merging_doubles();  // kind 134

// The ribbon kind 128 flies (the scenes' own is g_fx_ribbon).
struct FxRibbon;
extern FxRibbon g_fx_flight_ribbon;

// ---------------------------------------------------------------------------------------------
// Sparks (kind 80)

enum : uint8_t { FX_SPARK_NEW = 0, FX_SPARK_BRIGHTEN = 1, FX_SPARK_HOLD = 2, FX_SPARK_FADE = 3 };

struct FxSpark {
    uint8_t active;
    uint8_t timer;
    uint8_t state;        // FX_SPARK_NEW ... _FADE
    uint8_t brightness;   // red level
    int32_t x, z;         // 16.16
    int32_t height;       // the height word >> 8
    int32_t velocity_x, velocity_z;
    int32_t rise_speed;   // in the height's unit
    uint32_t size;        // drawn half-size: size >> 6, scaled by depth
};

constexpr int FX_SPARK_COUNT = 64;
extern FxSpark g_fx_sparks[FX_SPARK_COUNT];

void fx_clear_sparks();
FxSpark* fx_find_free_spark();
// A new spark at the current object's point, sprayed toward 1024 (2048 when its param byte is 7)
// plus up to 256 either way, following sin(vel_x); nothing when all 64 are in use.
void fx_spawn_spark();
// Steps and draws every spark in use (33 frames: brightens to 64, holds, fades; floats upward
// faster and grows); 1 when none was in use, else 0.
int fx_run_sparks();
void fx_draw_spark(const FxSpark& spark);

// ---------------------------------------------------------------------------------------------
// The screen lens (kind 81)

// The ripple's row phases, newest first: entry i is the phase pushed i frames ago.
constexpr int FX_WOBBLE_ROWS = 65;
extern uint16_t g_fx_wobble[FX_WOBBLE_ROWS];
void fx_push_wobble(uint16_t phase);

// Where the 128 x 128 screen square round the current object's screen point goes: its left half
// to (832, 256), its right half to (832, 384), read back as one 15-bit page at (832, 256).
constexpr int FX_PATCH_X = 832;
constexpr int FX_PATCH_Y = 256;
// Two move-image packets on layer 2 that copy the square out of this frame's draw area once
// layers 7 to 3 are drawn. The part of the square outside the draw area is not copied (its place
// in the patch keeps what it held).
void fx_capture_screen_patch();
// The captured disc of radius r redrawn row by row, each row shifted by its wobble x a / 4096
// pixels, tinted blue at the left rim and red at the right.
void fx_draw_wavy_disc(uint16_t radius, uint16_t amplitude);
// The captured disc of radius 32 drawn magnified to radius r, in 16 horizontal slices.
void fx_draw_lens(uint16_t radius);
// Projects the object's point, captures the patch, pushes the phase and draws the wavy disc.
void fx_draw_ripple();
