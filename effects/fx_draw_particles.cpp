// The particle helpers: gathering streaks, the closing ring, glow points, the beam, glow discs
// and shards.
#include "effects/fx_draw_particles.h"

#include <algorithm>

#include "core/media/camera.h"
#include "effects/effects.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"

// Spawns, ages and draws short-lived glows by projecting world points and handing coloured screen
// vertices to the line, fan, quad and triangle routines. Streaks and discs live in pools: a clear
// frees the slots, a spawn fills the first free one from g_current_object, and a run draws and
// ages them until a timer frees the slot. Shards have no active flag; they only turn and change
// brightness. The ring, glow points and beam keep no state. The streaks and the default discs both
// start at the effect scratch area, so they overwrite each other.
constexpr uint8_t PARTICLE_LAYER = 2;

// Projects with whatever view is loaded, so sys_load_camera_view has to come first in the frame's
// drawing routine.
static VertXYZ project(const int32_t p[3]) { return fx_project_point(p[0], p[1], p[2]); }
static FxVertex vertex(const VertXYZ& p, FxColour c) { return {p.x, p.y, p.z, c, 0, 0}; }
// The offset is in screen pixels, applied after projection, and the depth stays that of the
// unmoved point.
static FxVertex moved(const VertXYZ& p, float dx, float dy, FxColour c) { return {p.x + dx, p.y + dy, p.z, c, 0, 0}; }
// Needed where a level can leave the byte range: a plain cast would turn -2 into 254, a nearly
// full glow.
static uint8_t clamp_level(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// The page of the streaks, the ring, the glow points and the beam.
static void glow_draw_mode(uint8_t layer, int dither) { fx_draw_mode(fx_to_layer(layer), 0, 1, 704, 256, dither); }

// ---------------------------------------------------------------------------------------------
// Gathering streaks

constexpr uint8_t STREAK_PHASE_FRAMES = 8;
// Eight frames take 80 off an end. The dimmest streak starts at 85 and so stops at 5, without
// wrapping below zero.
constexpr uint8_t STREAK_FADE = 10;

FxGatherStreak* fx_gather_streaks() { return reinterpret_cast<FxGatherStreak*>(fx_effect_scratch()); }

// Only the active flags are reset. Run this before the first step, since bytes left in the shared
// area by another record type would otherwise be read as streaks in use.
void fx_clear_gather_streaks() {
    FxGatherStreak* s = fx_gather_streaks();
    if (!s) return;
    for (int i = 0; i < FX_GATHER_STREAKS; i++) s[i].active = 0;
}

void fx_spawn_gather_streak() {
    FxGatherStreak* all = fx_gather_streaks();
    if (!all) return;
    FxGatherStreak* s = std::find_if(all, all + FX_GATHER_STREAKS, [](const FxGatherStreak& r) { return !r.active; });
    // With all slots taken the spawn is dropped and no streak in flight is replaced.
    if (s == all + FX_GATHER_STREAKS) return;
    const EffectObject& o = *g_current_object;
    s->active = 1;
    s->phase = 0;
    s->timer = STREAK_PHASE_FRAMES;
    const int32_t a = plat_rand() & 0xFFF;
    // The distance d runs from 0x800 to 0x17FF. Times 32 it gives 0x10000 to 0x2FFE0, just under
    // three cells of 0x10000.
    const int32_t d = (plat_rand() & 0xFFF) + 0x800;
    const int32_t r = d * 32;
    // This works out as d / 24, so a streak starts brighter the farther out it is: 85 at d = 2048,
    // 255 at d = 6143. A larger d would overflow the byte.
    s->head_brightness = s->tail_brightness = static_cast<uint8_t>(d * 0x2000 / 0x30000);
    const int32_t c = plat_geo_cos(a), sn = plat_geo_sin(a);
    // Head and tail start together, so the streak has no length until the head has moved.
    s->head[0] = s->tail[0] = fx_wrap_add(o.x, (c * r) >> 12);
    s->head[1] = s->tail[1] = fx_wrap_add(o.z, (sn * r) >> 12);
    s->head[2] = s->tail[2] = o.height;
    // The minus sign points the step back at the object. Eight frames cover 16 times the cosine,
    // one cell: a streak from one cell out just reaches the centre, one from three cells out
    // covers a third of the way.
    s->velocity[0] = c * -2;
    s->velocity[1] = sn * -2;
    s->velocity[2] = 0;
}

void fx_draw_gather_streak(const FxGatherStreak& s) {
    const FxVertex v[2] = {
        vertex(project(s.head), {s.head_brightness, static_cast<uint8_t>(s.head_brightness >> 1), 0}),
        vertex(project(s.tail), {s.tail_brightness, static_cast<uint8_t>(s.tail_brightness >> 1), 0})};
    fx_draw_gouraud_line(fx_to_layer(PARTICLE_LAYER), v, true);
}

int fx_run_gather_streaks() {
    // The view and the draw mode are set before the scratch check, so the draw-mode call is made
    // even when there is nothing to draw.
    sys_load_camera_view();
    glow_draw_mode(PARTICLE_LAYER, 0);
    FxGatherStreak* all = fx_gather_streaks();
    if (!all) return 0;
    int any = 0;
    for (int i = 0; i < FX_GATHER_STREAKS; i++) {
        FxGatherStreak& s = all[i];
        if (!s.active) continue;
        any = 1;
        // Drawn before it is stepped, so the first frame shows the spawn position and the frame
        // that frees the slot still shows the streak.
        fx_draw_gather_streak(s);
        // The head flies out for 8 frames while the tail waits, then the tail follows with the
        // same velocity. The streak stretches, then shrinks onto the head's resting place, 16
        // frames in all.
        int32_t* end = s.phase == 0 ? s.head : s.tail;
        uint8_t& brightness = s.phase == 0 ? s.head_brightness : s.tail_brightness;
        for (int k = 0; k < 3; k++) end[k] = fx_wrap_add(end[k], s.velocity[k]);
        brightness = static_cast<uint8_t>(brightness - STREAK_FADE);
        if (--s.timer != 0) continue;
        if (s.phase == 0) {
            s.timer = STREAK_PHASE_FRAMES;
            s.phase = 1;
        } else {
            s.active = 0;
        }
    }
    return any;
}

// ---------------------------------------------------------------------------------------------
// Closing ring

constexpr FxColour RING_ORANGE = {255, 127, 0};

void fx_draw_closing_ring(const int32_t centre[3], int32_t r1, int32_t r2) {
    glow_draw_mode(PARTICLE_LAYER, 0);
    sys_load_camera_view();
    auto at = [&](int32_t dx, int32_t dz) {
        const int32_t p[3] = {fx_wrap_add(centre[0], dx), fx_wrap_add(centre[1], dz), centre[2]};
        return project(p);
    };
    // The point at angle 0, where the cosine is 4096: 4096 * r >> 8 equals 16 * r, the same scale
    // as the points in the loop.
    VertXYZ inner = at(fx_wrap_mul(16, r1), 0), outer = at(fx_wrap_mul(16, r2), 0);
    // Steps of 128 give 32 quads. The loop includes 4096, a full turn, so that the last quad ends
    // on the starting edge and closes the ring.
    for (int32_t a = 128; a <= 4096; a += 128) {
        const int32_t c = plat_geo_cos(a), s = plat_geo_sin(a);
        const VertXYZ ni = at(fx_wrap_mul(c, r1) >> 8, fx_wrap_mul(s, r1) >> 8);
        const VertXYZ no = at(fx_wrap_mul(c, r2) >> 8, fx_wrap_mul(s, r2) >> 8);
        // Strip order: the old inner and outer points, then the new ones. The new pair is carried
        // into the next pass, so neighbouring quads share an edge exactly.
        const FxVertex q[4] = {vertex(inner, RING_ORANGE), vertex(outer, FX_BLACK), vertex(ni, RING_ORANGE),
                               vertex(no, FX_BLACK)};
        fx_draw_gouraud_quad(fx_to_layer(PARTICLE_LAYER), q, true);
        inner = ni;
        outer = no;
    }
}

// ---------------------------------------------------------------------------------------------
// Glow points


void fx_draw_glow_fan(const FxTarget& target, const VertXYZ& point, int32_t radius, FxColour centre, FxColour rim,
                      bool semi, int triangles) {
    // Also keeps the division below from dividing by zero.
    if (triangles <= 0) return;
    // The division drops any remainder, so only a count that divides 4096 closes the circle. 32
    // gives steps of 128; 24 would give 170 and end at 4080, leaving a sliver open.
    const int32_t step = 4096 / triangles;
    auto on_rim = [&](int32_t a) {
        return moved(point, static_cast<float>(fx_wrap_mul(plat_geo_cos(a), radius) >> 12),
                     static_cast<float>(fx_wrap_mul(plat_geo_sin(a), radius) >> 12), rim);
    };
    for (int k = 0; k < triangles; k++) {
        const FxVertex v[3] = {vertex(point, centre), on_rim(k * step), on_rim((k + 1) * step)};
        fx_draw_gouraud_triangle(target, v, semi);
    }
}

// Declared with the drawing library's screen shapes (effects/fx_draw.h); it is a fan.
void fx_draw_disc_at_point(float x, float y, int32_t radius, uint8_t centre, uint8_t rim, int dither, float depth) {
    // The point is already on screen, so no camera view is loaded and the radius is taken as
    // pixels without depth scaling.
    fx_draw_mode(fx_to_layer(1), 0, 1, 960, 0, dither);
    const VertXYZ p = {x, y, depth};
    fx_draw_glow_fan(fx_to_layer(1), p, radius, {centre, centre, centre}, {rim, rim, rim}, true);
}

int16_t fx_scaled_width(const int32_t point[3], int16_t width) {
    // The scaling call works on a pair of sizes; both are given the same width and the second
    // result is ignored.
    const int16_t size[2] = {width, width};
    int16_t out[2] = {};
    sys_scale_by_depth(point, size, out);
    return out[0];
}

// The depth-scaled radius of a glow, flickering by a pixel.
static int32_t flicker_radius(const int32_t point[3], int16_t size) {
    return fx_scaled_width(point, size) + static_cast<int32_t>(g_frame_counter & 1);
}

void fx_draw_glow_point_as(const int32_t point[3], int16_t size, uint8_t code, const FxGlowPointStyle& style) {
    glow_draw_mode(style.layer, 1);
    sys_load_camera_view();
    const VertXYZ p = project(point);
    const int32_t radius = flicker_radius(point, size);
    // Code 6, for example, has bits 4 and 2 set and gives a centre of (level, level, 0), yellow.
    const auto level = [&](int bit) { return static_cast<uint8_t>(code & bit ? style.level : 0); };
    fx_draw_glow_fan(fx_to_layer(style.layer), p, radius, {level(4), level(2), level(1)}, FX_BLACK, style.semi);
}

// ---------------------------------------------------------------------------------------------
// Beam

constexpr int BEAM_SPARKLES = 8;
// In x, z and height. Sparkles follow this step and not the line from base to tip, so they sit on
// the beam only if it runs 4 in x to 1 in z at constant height.
constexpr int32_t BEAM_STEP[3] = {-0x1000, -0x400, 0};

void fx_draw_beam_stepped(const int32_t tip[3], const int32_t base[3], uint8_t c, const int32_t step[3],
                          bool past_tip) {
    const FxTarget t = fx_to_layer(PARTICLE_LAYER);
    glow_draw_mode(PARTICLE_LAYER, 0);
    sys_load_camera_view();
    const VertXYZ p1 = project(tip), p2 = project(base);
    const FxColour core = {c, c, 0};
    // Two quads share the bright centre line, each fading to black one pixel away diagonally. The
    // offset is fixed on screen and doesn't turn with the beam.
    const FxVertex a[4] = {moved(p1, 1, -1, FX_BLACK), vertex(p1, core), moved(p2, 1, -1, FX_BLACK), vertex(p2, core)};
    fx_draw_gouraud_quad(t, a, true);
    const FxVertex b[4] = {vertex(p1, core), moved(p1, -1, 1, FX_BLACK), vertex(p2, core), moved(p2, -1, 1, FX_BLACK)};
    fx_draw_gouraud_quad(t, b, true);
    // The start moves one step per frame and sparkles are 16 steps apart, so when the count wraps
    // from 15 to 0 each sparkle position is taken over by its neighbour and the flow looks
    // continuous.
    const int32_t n = static_cast<int32_t>(g_frame_counter & 15);
    int32_t q[3];
    for (int k = 0; k < 3; k++) q[k] = fx_wrap_add(base[k], fx_wrap_mul(n, step[k]));
    for (int i = 0; i < BEAM_SPARKLES; i++) {
        // Compares x only and expects the step to lead toward smaller x; the first sparkle beyond
        // the tip then ends the loop, as later ones lie farther still. If x doesn't fall, only the
        // count of 8 limits them.
        if (past_tip ? q[0] < tip[0] : q[0] <= tip[0]) break;
        const VertXYZ s = project(q);
        fx_draw_pixel(t, s.x, s.y, core, true);
        for (int k = 0; k < 3; k++) q[k] = fx_wrap_add(q[k], fx_wrap_mul(16, step[k]));
    }
}

void fx_draw_beam(const int32_t tip[3], const int32_t base[3], uint8_t c) { fx_draw_beam_stepped(tip, base, c, BEAM_STEP, true);
}

// ---------------------------------------------------------------------------------------------
// Glow discs

FxDiscSet fx_glow_disc_set() {
    // Size and timer are matched: 256 less 16 per frame reaches 0 in the 16th frame, just as the
    // timer runs out. Change them together, or the size goes negative or the disc vanishes while
    // still large.
    return {reinterpret_cast<FxGlowDisc*>(fx_effect_scratch()), FX_GLOW_DISCS, 16, 256, 16, PARTICLE_LAYER, false};
}

void fx_clear_discs(const FxDiscSet& set) {
    if (!set.discs) return;
    for (int i = 0; i < set.count; i++) set.discs[i].active = 0;
}

void fx_spawn_disc(const FxDiscSet& set, uint8_t centre) {
    if (!set.discs) return;
    FxGlowDisc* d = std::find_if(set.discs, set.discs + set.count, [](const FxGlowDisc& r) { return !r.active; });
    if (d == set.discs + set.count) return;
    const EffectObject& o = *g_current_object;
    d->active = 1;
    d->state = 0;
    // Has to be at least 1, because the run decrements before testing and a 0 would wrap to 255
    // frames.
    d->timer = set.timer;
    d->point[0] = o.x;
    d->point[1] = o.z;
    d->point[2] = o.height;
    d->size = set.size;
    d->centre = centre;
    d->rim = 0;
}

void fx_draw_disc(const FxGlowDisc& disc, uint8_t layer, bool white) {
    // The draw mode is set for each disc, but the camera view is not loaded here; fx_run_discs
    // loads it before its loop, and a direct caller has to do the same.
    fx_draw_mode(fx_to_layer(layer), 0, 1, 960, 0, 1);
    const VertXYZ p = project(disc.point);
    const int32_t radius = flicker_radius(disc.point, disc.size);
    const auto colour = [&](uint8_t v) { return FxColour{v, v, static_cast<uint8_t>(white ? v : 0)}; };
    fx_draw_glow_fan(fx_to_layer(layer), p, radius, colour(disc.centre), colour(disc.rim), true);
}

int fx_run_discs(const FxDiscSet& set) {
    sys_load_camera_view();
    if (!set.discs) return 0;
    int any = 0;
    for (int i = 0; i < set.count; i++) {
        FxGlowDisc& d = set.discs[i];
        if (!d.active) continue;
        any = 1;
        // Shrunk before drawing, so a default disc first appears at 240 and last at 0, where the
        // odd-frame flicker can still leave a one-pixel radius.
        d.size = static_cast<int16_t>(d.size - set.shrink);
        if (--d.timer == 0) d.active = 0;
        fx_draw_disc(d, set.layer, set.white);
    }
    return any;
}

void fx_clear_glow_discs() { fx_clear_discs(fx_glow_disc_set()); }
void fx_spawn_glow_disc() { fx_spawn_disc(fx_glow_disc_set(), 64); }
int fx_run_glow_discs() { return fx_run_discs(fx_glow_disc_set()); }

// ---------------------------------------------------------------------------------------------
// Shards

void fx_init_shard_spread(FxShard& shard, const FxShardSpread& spread) {
    const EffectObject& o = *g_current_object;
    shard.point[0] = o.x;
    shard.point[1] = o.z;
    shard.point[2] = o.height;
    // Three named draws fix which random number feeds which axis; the length takes a fourth.
    const int32_t r1 = plat_rand(), r2 = plat_rand(), r3 = plat_rand();
    const int32_t e = spread.edge_angle;
    // The two edges start either side of the x axis. An edge angle of 16 opens the shard by 32 of
    // 4096, about 2.8 degrees.
    SVector a = {static_cast<int16_t>(plat_geo_cos(e)), static_cast<int16_t>(plat_geo_sin(e)), 0, 0};
    SVector b = {static_cast<int16_t>(plat_geo_cos(-e)), static_cast<int16_t>(plat_geo_sin(-e)), 0, 0};
    Matrix m = {};
    // The rotations build on this matrix, so it starts as the identity; left all zero, both edges
    // would collapse onto the root.
    m.m[0][0] = m.m[1][1] = m.m[2][2] = GEO_ONE;
    plat_geo_rotate_x(r1 & 0xFFF, &m);
    // The usual spread gives -1023 to 1024, about a quarter turn either way; the wide one gives
    // -1023 to 0, one side only.
    plat_geo_rotate_y(-((r2 & spread.y_mask) - spread.y_bias), &m);
    plat_geo_rotate_z(r3 & 0xFFF, &m);
    SVector ta, tb;
    plat_geo_apply_matrix_ss(&m, &a, &ta);
    plat_geo_apply_matrix_ss(&m, &b, &tb);
    shard.edge_a[0] = ta.x;
    shard.edge_a[1] = ta.y;
    shard.edge_a[2] = ta.z;
    shard.edge_b[0] = tb.x;
    shard.edge_b[1] = tb.y;
    shard.edge_b[2] = tb.z;
    shard.brightness = spread.brightness;
    // The mask picks bits, not a range: mask 2 with base 3 gives 3 or 5, never 4. The wide
    // spread's mask 7 with base 8 gives 8 to 15.
    shard.length = static_cast<int16_t>((plat_rand() & spread.length_mask) + spread.length_base);
    shard.cleared[0] = shard.cleared[1] = 0;
    shard.turn = 0;
}

// The tip of an edge, turned by the shard's turn in the x-z plane and scaled by its length.
static VertXYZ shard_tip(const FxShard& s, const int16_t e[3]) {
    const int32_t c = plat_geo_cos(s.turn), sn = plat_geo_sin(s.turn);
    // Two 4096-scaled factors shifted by 8 make a full-length edge 0x10000 per unit of length, one
    // cell. The height term is not shifted and gives 0x1000000, which is 256 in the height word's
    // upper half.
    const int32_t p[3] = {fx_wrap_add(fx_wrap_mul((c * e[0] - sn * e[1]) >> 8, s.length), s.point[0]),
                          fx_wrap_add(fx_wrap_mul((sn * e[0] + c * e[1]) >> 8, s.length), s.point[1]),
                          fx_wrap_add(fx_wrap_mul(e[2] * 4096, s.length), s.point[2])};
    return project(p);
}

void fx_draw_shard_as(const FxShard& shard, uint8_t layer, FxShardColour colour) {
    // The stored brightness may run below 0 or above 255 while a caller fades it; only the drawn
    // value is limited.
    const uint8_t b = clamp_level(shard.brightness);
    const uint8_t blue = colour == FX_SHARD_WHITE ? b : colour == FX_SHARD_YELLOW ? 0 : static_cast<uint8_t>(b >> 1);
    const FxVertex v[3] = {vertex(project(shard.point), {b, b, blue}), vertex(shard_tip(shard, shard.edge_a), FX_BLACK),
                           vertex(shard_tip(shard, shard.edge_b), FX_BLACK)};
    fx_draw_gouraud_triangle(fx_to_layer(layer), v, true);
}

// A full turn takes 256 draws. The 16-bit turn may wrap, since 65536 is a whole number of turns.
constexpr int16_t SHARD_TURN = 16;

void fx_draw_shard_set(FxShard* shards, int count, uint8_t layer, FxShardColour colour, int dither) {
    fx_draw_mode(fx_to_layer(layer), 0, 1, 896, 256, dither);
    sys_load_camera_view();
    if (!shards) return;
    for (int i = 0; i < count; i++) {
        fx_draw_shard_as(shards[i], layer, colour);
        // Drawing also advances the turn, so a set drawn twice in one frame spins twice as fast.
        shards[i].turn = static_cast<int16_t>(shards[i].turn + SHARD_TURN);
    }
}

FxShard* fx_disc_shards() {
    uint8_t* s = fx_effect_scratch();
    // Placed behind the 8 default discs, so discs and shards can be used together. The offset is
    // added only to a real area, so that null stays null for the callers' checks.
    return s ? reinterpret_cast<FxShard*>(s + FX_GLOW_DISCS * sizeof(FxGlowDisc)) : nullptr;
}

void fx_draw_shards() { fx_draw_shard_set(fx_disc_shards(), FX_SHARDS, PARTICLE_LAYER, FX_SHARD_WARM); }

void fx_draw_flaring_shards(FxShard* shards, int count, int32_t frame) {
    fx_draw_shard_set(shards, count, 1, FX_SHARD_WARM, 0);
    if (!shards) return;
    // Applied after drawing, so frame 0 shows the starting brightness. From 0 it reaches 128 in
    // frame 4, then falls by 2 a frame to 0 in frame 68; below that the clamp keeps it black.
    const int16_t step = frame < 4 ? 32 : -2;
    for (int i = 0; i < count; i++) shards[i].brightness = static_cast<int16_t>(shards[i].brightness + step);
}
