// The particle helpers of the drawing library: gathering streaks, the closing ring, glow points,
// the glowing beam, glow discs and light shards. The gathering streaks and the rising orb (kinds
// 98, 100), the shard burst (114), the story light shows (151, 160, 185) and the other drawing-
// heavy kinds draw through them; a caller's differences (counts, layers, angle spread, colours,
// where the records lie) are the parameters here.
//
// The streaks, the discs and the shards are laid over g_effect_scratch (or a pool of the
// caller's own): 24 streaks, or 8 discs followed by the shards, or shards from the start. The
// kinds that share the area never run together. With no scratch area the helpers do nothing.
//
// World points are x, z and the height word (16.16 each), projected with the field camera. All
// of it is additive light (blend mode 1) on layer 2 unless a caller names another layer.
#pragma once

#include <cstdint>

#include "effects/fx_draw.h"

// ---------------------------------------------------------------------------------------------
// Gathering streaks

struct FxGatherStreak {
    uint8_t active;
    uint8_t phase;             // 0 the head moves, 1 the tail
    uint8_t timer;             // frames left in the phase
    uint8_t head_brightness;   // red of the head end; green is half of it
    uint8_t tail_brightness;
    int32_t head[3];
    int32_t tail[3];
    int32_t velocity[3];       // per-frame step of the moving end
};
constexpr int FX_GATHER_STREAKS = 24;

// The 24 streaks at the start of the scratch area (null without one).
FxGatherStreak* fx_gather_streaks();
void fx_clear_gather_streaks();
// The first free streak, one to three cells round the current object, flying in toward it.
void fx_spawn_gather_streak();
// Draws and steps every streak in use; 1 when any was in use at the start of the frame.
int fx_run_gather_streaks();
void fx_draw_gather_streak(const FxGatherStreak& streak);

// A ring of 32 quads round the point from radius r1 (orange) to r2 (black), radii in 1/16 of a
// world unit per cell step. The orange ring is the same with the dither flag clear, as it is here.
void fx_draw_closing_ring(const int32_t centre[3], int32_t r1, int32_t r2);
inline void fx_draw_orange_ring(const int32_t centre[3], int32_t r1, int32_t r2) { fx_draw_closing_ring(centre, r1, r2); }

// ---------------------------------------------------------------------------------------------
// Glow points and fans

// 32 Gouraud triangles round a screen point (or `triangles`, each as wide): the centre in
// `centre`, the rim `radius` pixels out in `rim`, the first rim point at angle 0 (to the right),
// all at the point's depth.
void fx_draw_glow_fan(const FxTarget& target, const VertXYZ& point, int32_t radius, FxColour centre, FxColour rim,
                      bool semi, int triangles = 32);
// The first of the two sizes `width` scales to at the point's depth.
int16_t fx_scaled_width(const int32_t point[3], int16_t width);

// A glow disc at a world point: a dithered draw-mode packet for the page at (704, 256), then the
// fan at the depth-scaled size (one pixel more on odd frames), its centre `level` in each colour
// of the 3-bit `code` (bit 2 red, 1 green, 0 blue), black at the rim.
struct FxGlowPointStyle {
    uint8_t layer;
    uint8_t level;   // 128; the half glow point 64
    bool semi;       // the backdrop disc is opaque
};
void fx_draw_glow_point_as(const int32_t point[3], int16_t size, uint8_t code, const FxGlowPointStyle& style);
inline void fx_draw_glow_point(const int32_t point[3], int16_t size, uint8_t code) {
    fx_draw_glow_point_as(point, size, code, {2, 128, true});
}
inline void fx_draw_glow_point_b(const int32_t point[3], int16_t size, uint8_t code) {
    fx_draw_glow_point(point, size, code);
}
inline void fx_draw_half_glow_point(const int32_t point[3], int16_t size, uint8_t code) {
    fx_draw_glow_point_as(point, size, code, {2, 64, true});
}
// Drawn first, behind the scene: opaque, packets and triangles on layer 7.
inline void fx_draw_backdrop_disc(const int32_t point[3], int16_t size, uint8_t code) {
    fx_draw_glow_point_as(point, size, code, {7, 128, false});
}

// ---------------------------------------------------------------------------------------------
// Beam

// A line two pixels wide from the tip to the base with a (c, c, 0) core, after a draw-mode packet
// for the page at (704, 256), and up to 8 one-pixel sparkles on it: from the base plus
// (g_frame_counter & 15) steps of `step`, 16 steps apart, while they lie on the base's side of
// the tip in x (`past_tip`: one level with the tip too). The usual beam steps (-0x1000, -0x400,
// 0) and keeps the one level with the tip; kind 160's steps by its acceleration.
void fx_draw_beam_stepped(const int32_t tip[3], const int32_t base[3], uint8_t c, const int32_t step[3],
                          bool past_tip);
void fx_draw_beam(const int32_t tip[3], const int32_t base[3], uint8_t c);
inline void fx_draw_beam_c(const int32_t tip[3], const int32_t base[3], uint8_t c) { fx_draw_beam(tip, base, c); }

// ---------------------------------------------------------------------------------------------
// Glow discs

struct FxGlowDisc {
    uint8_t active;
    uint8_t state;    // set to 0, not read
    uint8_t timer;    // frames left
    int32_t point[3];
    int16_t size;     // world size
    uint8_t centre;   // brightness of the centre
    uint8_t rim;
};
constexpr int FX_GLOW_DISCS = 8;

// A set of disc records and how its discs start, shrink and look.
struct FxDiscSet {
    FxGlowDisc* discs;   // null: nothing happens
    int count;
    uint8_t timer;       // of a new disc
    int16_t size;
    int16_t shrink;      // per frame
    uint8_t layer;
    bool white;          // (c, c, c) instead of (c, c, 0)
};
// The 8 discs at the start of the scratch area: timer 16, size 256, shrinking 16, yellow, layer 2.
FxDiscSet fx_glow_disc_set();

void fx_clear_discs(const FxDiscSet& set);
// The first free disc at the current object's point with centre brightness `centre`, rim 0;
// nothing when all are in use.
void fx_spawn_disc(const FxDiscSet& set, uint8_t centre);
// Shrinks, counts down and draws every disc in use (in the frame it ends too); 1 when any was
// in use at the start of the frame.
int fx_run_discs(const FxDiscSet& set);
// One disc: its own draw-mode packet (dithered, page at (960, 0)) and the fan.
void fx_draw_disc(const FxGlowDisc& disc, uint8_t layer, bool white);

void fx_clear_glow_discs();
void fx_spawn_glow_disc();   // centre 64
int fx_run_glow_discs();
inline void fx_draw_glow_disc(const FxGlowDisc& disc) { fx_draw_disc(disc, 2, false); }

// ---------------------------------------------------------------------------------------------
// Shards

struct FxShard {
    int32_t point[3];      // the root
    int16_t edge_a[3];     // direction of the first tip (4096 = 1.0): x, z, height
    int16_t edge_b[3];
    int16_t cleared[2];
    int16_t turn;          // of both edges in the x-z plane
    int16_t length;
    int16_t brightness;    // of the root, clamped to 0..255 when drawn
};
constexpr int FX_SHARDS = 16;

// How a shard starts: its edges at +-`edge_angle`, turned about x by a random angle, about y by
// -((random & y_mask) - y_bias) and about z by a random angle; its length (random & length_mask)
// + length_base.
struct FxShardSpread {
    int16_t edge_angle;
    int16_t y_mask;
    int16_t y_bias;
    int16_t length_mask;
    int16_t length_base;
    int16_t brightness;
};
constexpr FxShardSpread FX_SHARD_SPREAD = {16, 0x7FF, 0x400, 2, 3, 32};
constexpr FxShardSpread FX_WIDE_SHARD_SPREAD = {32, 0x3FF, 0, 7, 8, 0};
void fx_init_shard_spread(FxShard& shard, const FxShardSpread& spread);
inline void fx_init_shard(FxShard& shard) { fx_init_shard_spread(shard, FX_SHARD_SPREAD); }
inline void fx_init_wide_shard(FxShard& shard) { fx_init_shard_spread(shard, FX_WIDE_SHARD_SPREAD); }

// The root's colour from its clamped brightness b.
enum FxShardColour : uint8_t {
    FX_SHARD_WARM,     // (b, b, b >> 1)
    FX_SHARD_WHITE,    // (b, b, b)
    FX_SHARD_YELLOW,   // (b, b, 0)
};
// One triangle from the projected root to the projected tips (black).
void fx_draw_shard_as(const FxShard& shard, uint8_t layer, FxShardColour colour);
inline void fx_draw_shard(const FxShard& shard) { fx_draw_shard_as(shard, 2, FX_SHARD_WARM); }
inline void fx_draw_shard_layer1(const FxShard& shard) { fx_draw_shard_as(shard, 1, FX_SHARD_WARM); }
// A draw-mode packet for the page at (896, 256) on the layer, the camera, then every shard of
// the set drawn and turned by 16.
void fx_draw_shard_set(FxShard* shards, int count, uint8_t layer, FxShardColour colour, int dither = 1);

// The 16 shards after the 8 discs in the scratch area (null without one).
FxShard* fx_disc_shards();
void fx_draw_shards();

// The flare of a shard burst in frame `frame` (0 the first): the set drawn on layer 1 without
// dither and turned, then each shard 32 brighter in frames 0 to 3 and 2 darker after.
void fx_draw_flaring_shards(FxShard* shards, int count, int32_t frame);
