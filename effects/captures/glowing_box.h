// The glowing box (kind 135), the comets (136) and the glow over a field actor (157).
//
// The box's face records and projected points, and the comets, lie at the start of
// g_effect_scratch; the two kinds never run together. A face names its points by their number in
// the projected-point table rather than by address, so bytes another kind left there can never
// send a read outside the table.
#pragma once

#include <cstdint>

#include "platform/packets.h"

// ---------------------------------------------------------------------------------------------
// The box

enum : uint8_t { FX_FACE_WAIT = 0, FX_FACE_WHITE_TO_GREEN = 1, FX_FACE_GREEN_TO_DARK = 2, FX_FACE_FLASH = 3 };

struct FxBoxFace {
    uint8_t rim[4];     // points in strip order: top-left, top-right, bottom-left, bottom-right
    uint8_t apex;       // the face centre
    uint8_t r, g, b;
    uint8_t state;      // FX_FACE_*
    uint8_t active;
    uint8_t timer;
    uint8_t animation;  // the leader's animation when the face lights
    uint8_t layer;
};
static_assert(sizeof(FxBoxFace) == 13);

constexpr int FX_BOX_FACES = 6;
constexpr int FX_BOX_POINTS = 14;

struct FxBoxScratch {
    FxBoxFace faces[FX_BOX_FACES];
    VertXYZ projected[FX_BOX_POINTS];   // screen x, y and depth of g_box_points
};

// Corners 0 to 7 of the box, then the six face centres computed at the start: x, z and the
// height word (16.16 each).
struct FxBoxPoint {
    int32_t x, z, height, spare;
};
static_assert(sizeof(FxBoxPoint) == 16);
extern FxBoxPoint g_box_points[FX_BOX_POINTS];

// The sounds the faces play in turn as they light, and which comes next.
extern const uint16_t g_box_sounds[3];
extern uint8_t g_box_sound_index;

// The box's records at the start of the scratch area (null without one).
FxBoxScratch* fx_box_scratch();
// Every face white, waiting 15 frames more than the one before; the centres computed.
void fx_init_box_faces();
// Point `result` half-way between points a and b.
void fx_box_midpoint(uint8_t a, uint8_t b, uint8_t result);
// Every face green in its final flash of 30 frames.
void fx_light_all_box_faces();
// Projects the points and steps and draws every active face; true when any was active.
bool fx_run_box_faces();
// A dithered additive draw-mode packet and four triangles from the centre to the rim, all on the
// face's layer; the rim at half the centre's colour.
void fx_draw_glow_face(const FxBoxFace& face);

void fx_run_glowing_box();   // kind 135

// ---------------------------------------------------------------------------------------------
// Comets

struct FxComet {
    uint8_t spare[3];
    uint8_t active;
    uint8_t state;     // always 0
    uint8_t life;      // frames left
    uint16_t angle;    // on the screen, 4096 a turn
    uint16_t width;    // pixels before depth scaling
    uint16_t height;
    int32_t point[3];  // x, z, height word
    int32_t spare_word;
    int32_t velocity[3];
};
static_assert(sizeof(FxComet) == 40);

constexpr int FX_COMETS = 32;

// The 32 comets at the start of the scratch area (null without one).
FxComet* fx_comets();
void fx_clear_comets();
// The first inactive comet, or null.
FxComet* fx_find_free_comet();
// A comet at the current object's point flying to its target (velocity_x, velocity_z and
// vertical_velocity as x, z and height word) in 32 frames.
void fx_start_comet(FxComet& comet);
// Moves, counts down and draws every active comet; a comet within one cell of extra actor 0 in
// x, or at the end of its life, is drawn once more and freed. True when any was active.
bool fx_run_comet_set();
// The screen angle from point a to point b, both projected with the current matrix.
int32_t fx_screen_angle(const int32_t a[3], const int32_t b[3]);
// An additive ellipse of w x h pixels scaled by the depth, turned by `angle` on the screen:
// 16 triangles from `centre` grey to `rim` grey, each linked with its draw-mode packet at the
// point's map row.
void fx_draw_comet(const int32_t point[3], uint16_t w, uint16_t h, int32_t angle, uint8_t centre, uint8_t rim);

void fx_run_comets();        // kind 136

// ---------------------------------------------------------------------------------------------
// Actor glow

// The actor's image position made the object's again, the object's point projected (its depth
// kept in `depth`, the depth its vertices take in screen_fz); answers the glow's top-left corner
// on the screen.
void fx_project_actor_glow(int16_t out[2]);
// The glow quad over the actor: its image in the capture area, pulsing green or at the level of
// colour_r (top) and colour_g (bottom).
void fx_draw_actor_glow_pulse(int16_t x, int16_t y);
void fx_draw_actor_glow_level(int16_t x, int16_t y);

void fx_run_actor_glow();    // kind 157
