// The spiral trails (kind 47) and the falling ribbons round a glow (kind 59): records in the
// effect scratch area that turn inward as they sink.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/media/camera.h"
#include "core/media/sound_driver.h"
#include "effects/beams/beams.h"
#include "effects/fx_draw.h"
#include "effects/fx_draw_particles.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"

namespace {

using StateFn = void (*)(EffectObject&);

constexpr int32_t CELL = 0x10000;
FxTarget spiral_layer() { return fx_to_layer(1); }

FxTrail* trails() { return reinterpret_cast<FxTrail*>(fx_effect_scratch()); }
FxFallingRibbon* ribbons() { return reinterpret_cast<FxFallingRibbon*>(fx_effect_scratch()); }

// The product is formed in 64 bits because a sine times a 16.16 radius can overflow 32. With shift
// 12 a trig value of 4096 gives the radius back unchanged. The ribbons keep a smaller radius and
// use shift 4: 4096 * 3072 >> 4 is 786432, or 12 * CELL.
int32_t circle_offset(int32_t trig, int32_t radius, int shift) {
    return static_cast<int32_t>((static_cast<int64_t>(trig) * radius) >> shift);
}

// ---------------------------------------------------------------------------------------------
// Kind 47

void project_trail_head(FxTrail& t) {
    const int32_t x = fx_wrap_add(t.x, circle_offset(plat_geo_cos(t.angle), t.radius, 12));
    const int32_t z = fx_wrap_add(t.z, circle_offset(plat_geo_sin(t.angle), t.radius, 12));
    // The trail's height is kept at 1/256 of the scale the projection takes, hence the factor.
    const VertXYZ p = fx_project_point(x, z, fx_wrap_mul(t.height, 256));
    t.head[0] = p.x, t.head[1] = p.y, t.head[2] = p.z;
}

// Segment i fades from level 8192 - 256 * i to 7936 - 256 * i, so its end colour is the start
// colour of the next and the joints don't show. Divided by 32, the first level is 256, capped to
// 255, then come 248 and 240. Just the top is capped: a history of more than 33 points would take
// the level below zero and the cast would wrap it to a bright red.
void draw_trail(const FxTrail& t) {
    fx_draw_mode(spiral_layer(), 0, 1, 896, 256, 1);
    for (int i = 0; i + 1 < TRAIL_HISTORY; i++) {
        const auto red = [](int32_t level) { return FxColour{static_cast<uint8_t>(std::min(level / 32, 255)), 0, 0}; };
        const float* a = t.history[i];
        const float* b = t.history[i + 1];
        const FxVertex v[2] = {{a[0], a[1], a[2], red(8192 - 256 * i), 0, 0},
                               {b[0], b[1], b[2], red(7936 - 256 * i), 0, 0}};
        fx_draw_gouraud_line(spiral_layer(), v, true);
    }
}

// The entries stand in the order of the mode values: 0 sets up, 1 runs until the frame count is
// used up.
const StateFn k_trails[] = {
    [](EffectObject& o) {
        FxTrail* t = reinterpret_cast<FxTrail*>(fx_claim_effect_scratch(47));
        if (t == nullptr) {
            fld_deactivate_current();
            return;
        }
        sys_load_camera_view();
        // A full turn is 4096, so these start the trails a third of a turn apart.
        const int32_t angles[TRAIL_COUNT] = {0, 1365, 2730};
        for (int i = 0; i < TRAIL_COUNT; i++) {
            t[i] = {2 * CELL, 12 * CELL, 0xB0000, 2 * CELL, angles[i], {}, {}};
            project_trail_head(t[i]);
            // With the whole history at the starting point, segments not yet reached by real
            // motion have no length. Left at zero they would draw lines from the screen's corner.
            for (float* h : t[i].history) std::copy(t[i].head, t[i].head + 3, h);
        }
        sys_play_sound_effect(518);
        o.step_frames = 64;
        o.mode = 1;
    },
    [](EffectObject& o) {
        sys_load_camera_view();
        FxTrail* t = trails();
        for (int i = 0; i < TRAIL_COUNT; i++) {
            // Four small steps a frame keep the curve smooth, and each leaves its own history
            // point. Over 64 frames that makes 256 steps: the radius loses 256 * 512 = 131072,
            // which is 2 * CELL, and the angle gains 16384, four turns.
            for (int step = 0; step < 4; step++) {
                t[i].height = fx_wrap_sub(t[i].height, 1024);
                t[i].radius = fx_wrap_sub(t[i].radius, 512);
                t[i].angle = fx_wrap_add(t[i].angle, 64);
                // The ranges overlap, so this must be memmove. The oldest point drops off the end
                // and slot 0 is free for the new head.
                std::memmove(t[i].history[1], t[i].history[0], sizeof(float[3]) * (TRAIL_HISTORY - 1));
                project_trail_head(t[i]);
                std::copy(t[i].head, t[i].head + 3, t[i].history[0]);
            }
            draw_trail(t[i]);
        }
        if (--o.step_frames == 0) fld_deactivate_current();
    },
};

// ---------------------------------------------------------------------------------------------
// Kind 59

FxVertex ribbon_vertex(int32_t x, int32_t z, int32_t height, int32_t level) {
    const VertXYZ p = fx_project_point(x, z, height);
    // The clamp matters below zero: callers pass levels that have run negative, and those must
    // come out black.
    const auto g = static_cast<uint8_t>(std::clamp(level, 0, 255));
    return {p.x, p.y, p.z, {g, g, g}, 0, 0};
}

void draw_glow(const EffectObject& o, int32_t radius) {
    sys_load_camera_view();
    const int32_t p[3] = {o.x, o.z, o.height};
    const VertXYZ c = fx_project_point(o.x, o.z, o.height);
    // The radius is cut to the 16-bit range before the cast so that it can't change sign. The
    // frame counter's low bit makes the glow one unit wider on odd frames, a slight flicker.
    const int32_t r = fx_scaled_width(p, static_cast<int16_t>(std::clamp(radius, -32768, 32767))) +
                      static_cast<int32_t>(g_frame_counter & 1);
    fx_draw_glow_fan(spiral_layer(), c, r, {128, 128, 128}, FX_BLACK, true);
}

const StateFn k_ribbons[] = {
    [](EffectObject& o) {
        FxFallingRibbon* r = reinterpret_cast<FxFallingRibbon*>(fx_claim_effect_scratch(59));
        if (r == nullptr) {
            fld_deactivate_current();
            return;
        }
        const uint16_t angles[RIBBON_COUNT] = {0, 1365, 2730};
        // These starts fit the 128 frames of the next state: 128 * 7 is 896, so the height ends at
        // the object's own, and 128 * 24 is 3072, so the radius ends at zero.
        for (int i = 0; i < RIBBON_COUNT; i++) r[i] = {o.x, o.z, fx_wrap_add(o.height, 896 * CELL), angles[i], 3072, 0};
        o.step_frames = 128;
        o.half_mark = 0;
        sys_play_sound_effect(512);
        sys_play_sound_effect(522);
        o.mode = 1;
    },
    [](EffectObject& o) {
        fx_draw_mode(spiral_layer(), 0, 1, 896, 256, 1);
        // half_mark stops at 32, so the glow opens to a radius of 128 and stays there.
        draw_glow(o, o.half_mark * 4);
        FxFallingRibbon* r = ribbons();
        for (int i = 0; i < RIBBON_COUNT; i++) {
            fx_draw_falling_ribbon(r[i]);
            r[i].brightness = static_cast<uint16_t>(r[i].brightness + 4);
            // This counts ribbons, not frames, so the number of ribbons sets how fast the glow
            // opens. Once the count is at 32 the brightness is held at 128 in place of the climb
            // by 4.
            if (o.half_mark < 32) o.half_mark++;
            if (o.half_mark >= 32) r[i].brightness = 128;
            r[i].angle = static_cast<uint16_t>(r[i].angle + 64);
            r[i].radius = static_cast<uint16_t>(r[i].radius - 24);
            r[i].height = fx_wrap_sub(r[i].height, 7 * CELL);
        }
        if (--o.step_frames != 0) return;
        o.step_frames = 32;
        o.mode = 2;
    },
    [](EffectObject& o) {
        fx_draw_mode(spiral_layer(), 0, 1, 896, 256, 1);
        // step_frames starts this state at 32, and 32 * 4 is the 128 the glow had reached, so it
        // shrinks without a jump.
        draw_glow(o, o.step_frames * 4);
        FxFallingRibbon* r = ribbons();
        for (int i = 0; i < RIBBON_COUNT; i++) {
            fx_draw_falling_ribbon(r[i]);
            r[i].angle = static_cast<uint16_t>(r[i].angle + 64);
            // From 128 this reaches zero after 16 of the 32 frames and then wraps in 16 bits. The
            // drawing reads the value as signed, so 65528 counts as -8 and stays black.
            r[i].brightness = static_cast<uint16_t>(r[i].brightness - 8);
        }
        if (--o.step_frames == 0) fld_deactivate_current();
    },
};

}  // namespace

// Builds the ribbon from its lower tip, 32 quads upward and outward. The radius and height steps
// equal one frame of the fall reversed, while the angle goes back by 32, half of a frame's turn.
void fx_draw_falling_ribbon(const FxFallingRibbon& r) {
    sys_load_camera_view();
    int32_t angle = r.angle, radius = r.radius, height = r.height;
    // Captures by reference, so a call uses the angle and radius as they stand at that moment.
    const auto point = [&](int32_t out[2]) {
        out[0] = fx_wrap_add(r.x, circle_offset(plat_geo_cos(angle), radius, 4));
        out[1] = fx_wrap_add(r.z, circle_offset(plat_geo_sin(angle), radius, 4));
    };
    int32_t prev[2];
    point(prev);
    int32_t level = static_cast<int16_t>(r.brightness);
    // Both edges start at the same vertex, which makes the lower end a point.
    FxVertex left = ribbon_vertex(prev[0], prev[1], height, level), right = left;
    int64_t length = 0;
    for (int step = 0; step < 32; step++) {
        angle -= 32;
        radius += 24;
        height = fx_wrap_add(height, 7 * CELL);
        int32_t next[2];
        point(next);
        const int64_t dx = static_cast<int64_t>(next[0]) - prev[0], dz = static_cast<int64_t>(next[1]) - prev[1];
        const auto d = static_cast<int32_t>(std::min<int64_t>(std::hypot(static_cast<double>(dx), static_cast<double>(dz)), INT32_MAX));
        length += d;
        // The half width grows with the distance covered so far: sin(64) / cos(128) is about a
        // tenth, so a length of 500 gives roughly 50.
        const int64_t h = static_cast<int64_t>(plat_geo_sin(64)) * length / plat_geo_cos(128);
        // A vector of length 4096 at right angles to the step: for dx 300, dz 400 and d 500 it is
        // (-3276, 2457). When two points coincide d is zero; the test avoids the division and the
        // ribbon has no width there.
        const int64_t nx = d ? -dz * 4096 / d : 0, nz = d ? dx * 4096 / d : 0;
        const auto ex = static_cast<int32_t>(h * nx >> 12), ez = static_cast<int32_t>(h * nz >> 12);
        // 32 steps of 4 take a full brightness of 128 down to black at the upper end.
        const int32_t next_level = level - 4;
        const FxVertex nl = ribbon_vertex(fx_wrap_add(next[0], ex), fx_wrap_add(next[1], ez), height, next_level);
        const FxVertex nr = ribbon_vertex(fx_wrap_sub(next[0], ex), fx_wrap_sub(next[1], ez), height, next_level);
        const FxVertex q[4] = {left, right, nl, nr};
        fx_draw_gouraud_quad(spiral_layer(), q, true);
        left = nl, right = nr;
        prev[0] = next[0], prev[1] = next[1];
        level = next_level;
    }
}

void fx_run_spiral_trails() { dispatch(k_trails, g_current_object->mode, *g_current_object); }
void fx_run_falling_ribbons() { dispatch(k_ribbons, g_current_object->mode, *g_current_object); }
