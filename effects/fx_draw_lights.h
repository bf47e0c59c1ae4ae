// The light helpers of the drawing library: glowing orbs, the light ribbon with its half-disc
// caps, the ring trail over a sphere, the light column, rising rays and the dome. Scene lights
// (kind 73), the orb-and-ribbon scene (82) and the ribbon flight (128) draw through them, and
// later light kinds reuse them.
//
// All of it is additive light: each routine call writes one draw-mode packet for the untextured
// page at (960, 0) with blend mode 1 (dithered), then semi-transparent Gouraud or flat packets on
// layer 1 (the column: by map row) whose grey levels are intensities. World points are x, z and
// the height word (16.16 each), projected with the field camera that each routine loads.
//
// Each record is a global of its own, not laid over the effect scratch area, so a light kind
// never shares its records with another kind's particles. The records have no owner: whichever
// object runs them uses them, and the scenes never run two users of one record at once (the ring
// trail apart: two objects may step it in one frame).
#pragma once

#include <cstdint>

#include "platform/packets.h"

// The ground's height at a map point as a height word (the height in the upper half).
int32_t fx_ground_word(int32_t x, int32_t z);

// ---------------------------------------------------------------------------------------------
// Orbs

enum : uint8_t { FX_ORB_FADE_IN = 0, FX_ORB_HOLD = 1, FX_ORB_RISE = 2 };

struct FxOrb {
    uint8_t active;       // 0 free
    uint8_t state;        // FX_ORB_FADE_IN, _HOLD, _RISE
    uint8_t timer;        // frames left in the state
    uint8_t brightness;   // grey of the centre
    uint8_t hold_frames;  // the timer given to the hold
    int32_t rise_speed;   // added to the height word each frame of the rise
    int32_t x, z, height;
};

constexpr int FX_ORB_COUNT = 8;
extern FxOrb g_fx_orbs[FX_ORB_COUNT];
// Sound 512 has played for this batch (the first orb to finish fading in), sound 513 likewise
// (the first to rise).
extern uint8_t g_fx_orb_glow_sounded;
extern uint8_t g_fx_orb_rise_sounded;

// All 8 free and both latches clear; the quiet form leaves the latches.
void fx_clear_orbs();
void fx_clear_orbs_quiet();
// The first free orb, or null.
FxOrb* fx_find_free_orb();
// An orb scattered up to 128 x 2048 round the current object's x and z, at its height word; it
// holds for 64 frames before it rises.
void fx_spawn_orb_scatter(FxOrb& orb);
// An orb at a random point of a ball of radius two cells centred two cells over the current
// object's point; it rises after one frame of hold.
void fx_spawn_orb_in_sphere(FxOrb& orb);
// Steps and draws every orb in use: it glows up for 8 frames to 48, holds, then rises faster and
// faster for 32 frames, brightening to 240, and ends. Answers 1 when any orb was in use when its
// turn came (so 1 in the frame the last one ends), else 0. The quiet form never plays a sound;
// the other plays 512 and 513 once per batch, 513 not when the current object's param byte is
// non-zero.
int fx_run_orbs();
int fx_run_orbs_quiet();
// 16 triangles round the projected centre in the orb's grey, fading to black at a radius of 32
// world units scaled by depth (one pixel more in odd frames).
void fx_draw_orb(const FxOrb& orb);

// ---------------------------------------------------------------------------------------------
// Ribbon

constexpr int FX_RIBBON_NODES = 32;
constexpr uint16_t FX_RIBBON_NO_DIRECTION = 0x1000;  // a segment whose ends meet on screen

struct FxRibbonNode {
    int32_t x, z, height;
    float screen_x, screen_y, depth;
    uint16_t direction;   // of the ribbon on screen at this node (4096 a turn)
    uint16_t half_width;  // screen pixels
};

struct FxRibbon {
    FxRibbonNode nodes[FX_RIBBON_NODES];          // 0 the head
    uint16_t segment_directions[FX_RIBBON_NODES - 1];
    uint16_t width;                               // world units; scaled by each node's depth
};

// Kinds 73 and 82 share this one, one at a time; kind 128 flies a ribbon of its own.
extern FxRibbon g_fx_ribbon;

// The nodes one back (the tail dropped), the head at the current object's x, z and height word,
// and every node's screen point, half-width and direction anew. Nothing else resets the nodes: a
// ribbon starts from where its last user left it unless the user updates it 32 times first.
void fx_update_ribbon(FxRibbon& ribbon);
// A band bright along its centre line and black at its edges, dimming by 4 grey levels per drawn
// segment from head (128) to tail, with a half-disc cap at each end. A segment whose ends meet
// on screen draws nothing, so a ribbon whose head stood still for 32 frames is only its caps.
// The depth form gives the band's corners their nodes' depths; the other leaves the
// initialiser's.
void fx_draw_ribbon(const FxRibbon& ribbon);
void fx_draw_ribbon_depth(const FxRibbon& ribbon);
// The angle half-way between a and b (12 bits each) the short way round; it may pass 4095.
uint16_t fx_mid_angle(uint16_t a, uint16_t b);
// Half a disc: 8 triangles from the point in `grey` to black at `radius` pixels, from angle
// `start` over half a turn; all at the point's depth.
void fx_draw_half_disc(const VertXYZ& point, int16_t radius, uint16_t start, uint8_t grey);

// ---------------------------------------------------------------------------------------------
// Ring trail

constexpr int FX_RING_POINTS = 32;
constexpr int FX_RING_ROWS = 8;

struct FxRingTrail {
    int32_t x, z, height;                               // the sphere's centre
    VertXYZ points[FX_RING_ROWS][FX_RING_POINTS];       // projected; row 0 the newest
    uint8_t brightness[FX_RING_ROWS][FX_RING_POINTS];
    uint16_t tilt;                                      // of the ring on the sphere
    int32_t light[3];                                   // x, y, z
};

extern FxRingTrail g_fx_ring_trail;
// The trail a ring sub-kind set up; null until one has.
extern FxRingTrail* g_fx_ring_trail_current;

// A ring of 32 points at `tilt` on a sphere of radius two cells, lit from (0, 1, 1): all eight
// rows start alike.
void fx_init_ring_trail(FxRingTrail& trail);
// The rows one back, row 0 anew at the current tilt, and 7 bands of 32 quads fading from row 0
// to row 7 (224 quads). Only row 0's brightness is ever recomputed.
void fx_run_ring_trail(FxRingTrail& trail);

// ---------------------------------------------------------------------------------------------
// Light column

struct FxLightColumn {
    int32_t x, z, height;
    uint16_t brightness;   // 255 and above: full
};

extern FxLightColumn g_fx_light_column;
// The column a column sub-kind set up; null until one has.
extern FxLightColumn* g_fx_light_column_current;

// A cylinder of radius two cells and 0x700 height units over the point, brightest at angle 512
// and darkest at 2560: 32 draw-mode packets and quads, each linked by its map row.
void fx_draw_light_column(const FxLightColumn& column);

// ---------------------------------------------------------------------------------------------
// Rays

struct FxRay {
    uint8_t active;
    uint8_t timer;
    int32_t x, z, height;
    uint32_t length;
    int32_t rise_speed;
    int32_t ground;        // the ground's height word under the ray
};

constexpr int FX_RAY_COUNT = 64;
extern FxRay g_fx_rays[FX_RAY_COUNT];

void fx_clear_rays();
FxRay* fx_find_free_ray();
// A ray on the ground in one of 64 directions up to two cells from the current object.
void fx_spawn_ray(FxRay& ray);
// Draws and steps every ray in use (it grows and shoots upward for 16 frames, splashing on the
// ground while its foot touches it); 1 when any was in use, else 0.
int fx_run_rays();
// A flat quad two pixels wide from the ray's top to its foot, the foot no lower than the ground;
// 1 when the foot was raised to the ground.
int fx_draw_ray(const FxRay& ray);
// A disc of radius a quarter cell on the ground under the ray.
void fx_draw_ray_splash(const FxRay& ray);

// ---------------------------------------------------------------------------------------------
// Dome

constexpr int FX_DOME_VERTICES = 482;
constexpr int FX_DOME_QUADS = 512;

struct FxDomeMesh {
    int16_t vertices[FX_DOME_VERTICES][3];   // unit sphere, 4096 = 1.0: x, z, height
    VertXYZ projected[FX_DOME_VERTICES];
    uint16_t quads[FX_DOME_QUADS][4];        // vertex numbers; the caps' repeat one
    uint8_t shades[FX_DOME_VERTICES];        // 0..31
    int32_t light[3];
};

extern FxDomeMesh g_fx_dome_mesh;

// The sphere's vertices, quads and shades (lit from (0, 1, 1)).
void fx_build_dome_mesh();
// The mesh as a faint sphere of radius two cells resting on the current object's height word:
// 512 quads in their shades.
void fx_draw_dome();
