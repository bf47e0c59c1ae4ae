// The kinds that work on the real picture of a sprite, and the light shapes of the same scenes.
//
// A capture draws a screen-space copy of an object once into the capture area of video memory
// (field/objects/draw_pass.h: DRAW_SCREEN_SPACE | DRAW_CAPTURE), reads the rectangle back two
// frames later and turns every non-zero pixel into a one-pixel particle of that colour: the
// crumble (kind 107), the member pixels (97) and the sprite dissolves (161, 163). The mote swirl
// (67) streams glitter motes round a spot; the shaking actor (154), the light cylinder (155),
// the rising pillar (173) and the falling column (174) go with the dissolves' scenes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/effects.h"
#include "effects/fx_draw.h"

void fx_run_mote_swirl();             // kind 67
void fx_run_member_pixels();          // kind 97
void fx_run_actor_crumble();          // kind 107
void fx_run_actor_shake();            // kind 154
void fx_run_light_cylinder();         // kind 155
void fx_run_sprite_dissolve();        // kind 161
void fx_run_sprite_dissolve_twice();  // kind 163
void fx_run_rising_pillar();          // kind 173
void fx_run_falling_column();         // kind 174

// ---------------------------------------------------------------------------------------------
// Captures

// The rectangle every capture clears: (832, 256) to (960, 512). It holds the frame-glyph pages
// too: what it held is put back once the capture has been read back.
constexpr int16_t FX_CAPTURE_CLEAR_W = 128;
constexpr int16_t FX_CAPTURE_CLEAR_H = 256;

// Clears the capture rectangle, then copies `source`'s head into a free effect slot as a
// screen-space capture copy at (screen_x, screen_y) of the area; null when no slot is free or
// there is no source (the rectangle is then black when it is read back). The caller adjusts the
// copy and ends it with fx_capture_copy_end in the same frame.
ObjectHead* fx_capture_copy_begin(const ObjectHead* source, int16_t screen_x, int16_t screen_y);
// Queues the copy (drawn into the area by this frame's draw pass) and frees its slot at once;
// `pose`, when given, runs first with the copy as the current object. g_current_object is kept.
void fx_capture_copy_end(ObjectHead& copy, void (*pose)() = nullptr);
// A copy that draws from the images its animation uploads below the area: the low byte of the
// area's texture page word (4-bit, blend 0) and v offset 128.
void fx_capture_draw_from_images(ObjectHead& copy);
// The w x h pixels from the area's corner into `out`.
void fx_read_capture(uint16_t* out, int16_t w, int16_t h);

// Where a capture's sprite stood in its rectangle, and the rectangle's size.
struct FxCaptureBox {
    int16_t anchor_x, anchor_y;  // the sprite's origin in the rectangle
    int16_t w, h;
};
// The timer one down; when it runs out, the box's pixels are read into the scratch area claimed
// for the object's kind (the object ends when there is none), and the rectangle is given back to
// what it held before the clear. True when they were read.
bool fx_read_capture_when_due(EffectObject& o, const FxCaptureBox& box);

// A particle's colour from its 15-bit pixel.
FxColour fx_pixel_colour(uint16_t pixel);

// One pixel particle, 20 bytes. The crumble keeps its screen position x 16 and a fall; the
// others keep plain screen units and a step in pixels per frame.
struct FxPixel {
    uint8_t flags;    // crumble: bit 0 active, bits 4-7 phase (0 waiting, 1 falling); others: shown this frame
    uint8_t delay;
    uint16_t colour;  // the pixel as read
    float x, y;
    float depth;
    union {
        struct {
            int16_t speed;
            int16_t column;
        } fall;
        struct {
            int8_t x, y;
        } step;
    };
};
static_assert(sizeof(FxPixel) == 20);
static_assert(offsetof(FxPixel, x) == 4);
static_assert(offsetof(FxPixel, fall) == 16);

// How the scattered particles start: a random step each way, or up and to the right; flying in
// (moved back along their step by their delay, so they arrive), waiting and flying off, or moved
// out to gather back.
enum class FxPixelFlight : uint8_t { FLY_IN, FLY_OFF, GATHER };
// Each particle a phase from a table of eight shown and eight hidden per 16 (shuffled by 16
// random exchanges), a step and a delay.
void fx_start_pixel_flight(FxPixel* pixels, int count, FxPixelFlight flight, bool up_right);
// One frame of the particles shown this frame: each moves as its flight says and is drawn as an
// opaque pixel on layer 2; every particle's phase then flips.
void fx_run_pixel_flight(FxPixel* pixels, int count, FxPixelFlight flight);
// Rows row_from .. row_to - 1 of a read-back image of the box: each non-zero pixel appended as a
// particle at the projected anchor's screen point (plain units) with its depth, after the `n`
// already made and no more than `max`. Answers the new count.
int fx_scan_capture(const uint16_t* image, const FxCaptureBox& box, int row_from, int row_to, const VertXYZ& anchor,
                    FxPixel* pixels, int n, int max);

// ---------------------------------------------------------------------------------------------
// The crumble (kind 107) and the member pixels (97), after their image in g_effect_scratch.

constexpr int FX_CRUMBLE_W = 80;
constexpr int FX_CRUMBLE_H = 72;
constexpr uint32_t FX_CRUMBLE_IMAGE_BYTES = FX_CRUMBLE_W * FX_CRUMBLE_H * 2;
constexpr int FX_CRUMBLE_PIXELS_MAX = FX_CRUMBLE_W * FX_CRUMBLE_H;
constexpr uint32_t FX_MEMBER_IMAGE_BYTES = 64 * 64 * 2;  // the larger box
constexpr int FX_MEMBER_PIXELS_MAX = 64 * 64;
static_assert(FX_CRUMBLE_IMAGE_BYTES + FX_CRUMBLE_PIXELS_MAX * sizeof(FxPixel) <= EFFECT_SCRATCH_SIZE);
static_assert(FX_MEMBER_IMAGE_BYTES + FX_MEMBER_PIXELS_MAX * sizeof(FxPixel) <= EFFECT_SCRATCH_SIZE);

extern uint16_t g_fx_crumble_count;
extern int16_t g_fx_column_bottom[FX_CRUMBLE_W];  // lowest pixel of each column, screen y x 16
extern uint16_t g_fx_pixel_count;
extern uint8_t g_fx_pixel_box;                    // 0 or 1: the member's box

extern const FxCaptureBox k_fx_crumble_box;
extern const FxCaptureBox k_fx_member_boxes[2];

// ---------------------------------------------------------------------------------------------
// The sprite dissolves (kinds 161, 163): the picture in g_effect_scratch, the particles in a
// work area of their own.

constexpr FxCaptureBox k_fx_dissolve_box = {48, 100, 96, 120};
constexpr int FX_DISSOLVE_PIXELS_MAX = 96 * 120;
static_assert(96 * 120 * 2 <= EFFECT_SCRATCH_SIZE);
extern FxPixel g_fx_dissolve_pixels[FX_DISSOLVE_PIXELS_MAX];
extern uint16_t g_fx_dissolve_count;

// The dissolves keep their source as a 32-bit reference in `sprite_data` (`anim_work`
// elsewhere): the pool in bits 8-15, the index in bits 0-7; 0 is none.
enum : uint8_t {
    FX_POOL_FIELD_ACTORS = 1,
    FX_POOL_EXTRA_ACTORS = 2,
    FX_POOL_PARTY_ACTORS = 3,
    FX_POOL_EFFECTS = 4,
};
// The reference of an object in one of the pools, 0 for any other.
uint32_t fx_object_reference(const ObjectHead* o);
// The object a reference names; null for 0, an unknown pool or an index past its pool.
ObjectHead* fx_referenced_object(uint32_t reference);

// ---------------------------------------------------------------------------------------------
// The light shapes, each on layer 1 or linked by map row (additive light).

// 16 segments of a circle of radius 2 cells round the point (x, z, height word), each a quad
// from the ground ring to `h` above it, framed by a dithered and a plain draw-mode packet,
// linked by the map row of its new ring point.
void fx_draw_light_cylinder(const int32_t point[3], int32_t h);
// Half a circle of 1.25 cells round the top and the bottom point: a draw-mode packet and 16
// quads, the top edge grey c1 and the bottom grey c2.
void fx_draw_rising_wall(const int32_t top[3], const int32_t bottom[3], uint8_t c1, uint8_t c2);
// The falling column's draw-mode packet and its ellipse of half sizes (screen_x, screen_y)
// turned by depth_key.
void fx_draw_column_sprite(const EffectObject& o);
// 16 triangles round the projected point: half sizes w, h scaled by depth (a pixel more on odd
// frames), the rim at angles 256 k turned by `angle`; centre grey c and rim grey e, their blue
// left out on even frames.
void fx_draw_turned_ellipse(const int32_t point[3], int16_t w, int16_t h, int32_t angle, uint8_t c, uint8_t e);

// ---------------------------------------------------------------------------------------------
// The mote swirl (kind 67): 256 motes over g_effect_scratch.

struct FxSwirlMote {
    uint8_t active;
    uint8_t timer;
    uint8_t state;   // 0 new, 1 approach, 2 circle briefly, 3 circle until released, 4 burst
    uint8_t side;    // 0 or 1
    int32_t speed;   // rise, then burst speed
    uint16_t angle;  // 4096 a turn
    int32_t x, z, height;
};
static_assert(sizeof(FxSwirlMote) == 24);
constexpr int FX_SWIRL_MOTES = 256;
extern uint8_t g_fx_mote_side;

void fx_place_swirl();
void fx_spawn_mote();
// Steps and draws every mote in use; 1 when any was (`fx_run_motes` elsewhere).
int fx_run_swirl_motes();
void fx_draw_mote(const FxSwirlMote& mote);
