// The dark fan (kind 51), the flash disc (57), the electric fence (62), the one-frame flash beam
// (63), the vortex with its sparks (64) and the light pillar fixed at cell (10, 99) (66, 90).
#include <algorithm>
#include <cstdint>

#include "areas/areas.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/camera.h"
#include "core/media/sound_driver.h"
#include "effects/beams/beams.h"
#include "effects/fx_draw.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"

namespace {

using StateFn = void (*)(EffectObject&);

constexpr int32_t CELL = 0x10000;
constexpr int32_t HALF_CELL = 0x8000;

// Trig values are 12-bit fixed point with 4096 as one, so 2048 with radius 40000 gives 20000. The
// product is formed in 64 bits because a radius of several cells times 4096 overflows int32_t.
int32_t rim_offset(int32_t trig, int32_t radius) {
    return static_cast<int32_t>((static_cast<int64_t>(trig) * radius) >> 12);
}

// ---------------------------------------------------------------------------------------------
// Kind 51: centre in vel_x, vel_z, vel_y, radius in work1

void draw_dark_fan(const EffectObject& o) {
    sys_load_camera_view();
    const int32_t cx = o.velocity_x, cz = o.velocity_z, ch = o.vertical_velocity, radius = o.carrier_offset;
    const VertXYZ c = fx_project_point(cx, cz, ch);
    const auto rim = [&](int32_t a) {
        return fx_project_point(fx_wrap_add(cx, rim_offset(plat_geo_cos(a), radius)),
                                fx_wrap_add(cz, rim_offset(plat_geo_sin(a), radius)), ch);
    };
    // Each quadrant sorts by a point nudged into it, so the map covers the parts behind it.
    const int32_t nudge[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; i++) {
        const FxTarget row = fx_at_row(fx_wrap_add(cx, nudge[i][0]), fx_wrap_add(cz, nudge[i][1]), 0);
        for (int j = 0; j < 4; j++) {
            // A full turn is 4096, so each quadrant spans 1024 and each of its four triangles 256.
            // For i = 2 and j = 1 the triangle runs from 2304 to 2560.
            const int32_t a = i * 1024 + j * 256;
            const VertXYZ p = rim(a), q = rim(a + 256);
            const float t[3][2] = {{c.x, c.y}, {p.x, p.y}, {q.x, q.y}};
            fx_draw_mode(row, 0, 2, 896, 256, 0);
            fx_draw_flat_triangle(row, t, {128, 128, 128}, true);
        }
    }
}

const StateFn k_dark_fan[] = {
    [](EffectObject& o) {
        // Drawing reads only this copy of the position, so later changes to x, z or height do not
        // move the fan.
        o.velocity_x = o.x;
        o.velocity_z = o.z;
        o.vertical_velocity = o.height;
        o.carrier_offset = 0;
        o.step_frames = 10;
        o.mode = 1;
    },
    [](EffectObject& o) {
        draw_dark_fan(o);
        // Growth comes after drawing, so the ten frames show radii 0, 4505 and so on up to 40545;
        // the final 45050 is never drawn.
        o.carrier_offset = fx_wrap_add(o.carrier_offset, 4505);
        if (--o.step_frames != 0) return;
        sys_play_sound_effect(525);
        fld_deactivate_current();
    },
};

// ---------------------------------------------------------------------------------------------
// Kind 57: the radius in timer

void draw_flash(const EffectObject& o) { fx_draw_disc_at_point(o.screen_x, o.screen_y, o.step_frames, 128, 0); }

const StateFn k_flash[] = {
    [](EffectObject& o) {
        sys_play_sound_effect(526);
        o.step_frames = 0;
        o.mode = 1;
    },
    [](EffectObject& o) {
        draw_flash(o);
        // Frames in this state draw radii 0 to 29, and the next state starts by drawing 30.
        if (++o.step_frames >= 30) o.mode = 2;
    },
    [](EffectObject& o) {
        draw_flash(o);
        // Zero is tested before counting down, so the radius cannot go below it. This state draws
        // 30 down to 0, which makes 61 drawn frames in all.
        if (o.step_frames == 0)
            fld_deactivate_current();
        else
            o.step_frames--;
    },
};

// ---------------------------------------------------------------------------------------------
// Kind 62: end heights in vel_y and work2; substate 1 once a frame without an area change passed

constexpr int FENCE_SEGMENTS = 16;
constexpr float FENCE_GLOW_WIDTH = 5;
// Each row holds x, z of one end and x, z of the other, in cells. Every side starts where the
// previous one ended and the last returns to the first corner, giving a closed diamond around cell
// (49, 99).
const int32_t k_fence_sides[4][4] = {{47, 99, 49, 97}, {49, 97, 51, 99}, {51, 99, 49, 101}, {49, 101, 47, 99}};

const StateFn k_fence[] = {
    [](EffectObject& o) {
        o.x = 49 * CELL + HALF_CELL;
        o.z = 99 * CELL + HALF_CELL;
        o.vertical_velocity = o.work_word = 0x500000;
        sys_play_sound_effect(520);
        o.mode = 1;
        o.state = 0;
    },
    [](EffectObject& o) {
        for (const auto& s : k_fence_sides) {
            const int32_t a[3] = {s[0] * CELL + HALF_CELL, s[1] * CELL + HALF_CELL, o.vertical_velocity};
            const int32_t b[3] = {s[2] * CELL + HALF_CELL, s[3] * CELL + HALF_CELL, o.work_word};
            fx_draw_jagged_line(a, b);
        }
        const bool changing = g_mode_request == REQUEST_AREA_CHANGE;
        // A request already pending when the fence appears must not set off the sound, so state 0
        // first waits for a frame without one. Only a request seen after that plays 521. The table
        // has no closing state, so the fence goes on drawing until something else removes it.
        if (o.state == 0) {
            if (!changing) o.state = 1;
        } else if (changing) {
            sys_play_sound_effect(521);
        }
    },
};

// ---------------------------------------------------------------------------------------------
// Kind 63: end A in vel_x, vel_z, vel_y, end B in work0, work1, work2

const StateFn k_flash_beam[] = {
    [](EffectObject& o) {
        // Both ends must already be in the object's fields when this first state runs, since
        // nothing here fills them. The object lives one more frame only to be deactivated.
        const FxBeamStyle style = {fx_to_layer(1), {128, 128, 0}, true, false, false};
        fx_draw_laser_beam_sized({o.velocity_x, o.velocity_z, o.vertical_velocity}, {o.carrier, o.carrier_offset, o.work_word},
                                 style, 16);
        o.mode = 1;
    },
    [](EffectObject&) { fld_deactivate_current(); },
};

// ---------------------------------------------------------------------------------------------
// Kind 64: radius in screen_x

constexpr uint8_t SCRIPT_VORTEX_END = 25;
constexpr int16_t VORTEX_MAX_RADIUS = 1024;

FxVortexSpark* vortex_sparks() { return reinterpret_cast<FxVortexSpark*>(fx_effect_scratch()); }
// The rim shares the scratch block with the sparks and begins right after the last one, as three
// floats (x, y, depth) per point. Changing the spark count or record size moves it.
float* vortex_rim() { return reinterpret_cast<float*>(vortex_sparks() + VORTEX_SPARKS); }

// Inside when on the inner side of every rim edge, whichever way the rim winds on screen.
bool inside_rim(const float* rim, float x, float y) {
    // The cross product's sign tells which side of an edge the point lies on, and the first edge
    // sets the sign the rest must match. Zero counts as outside, so a point on an edge's line is
    // rejected, as is every point while the rim is collapsed to radius 0.
    int sign = 0;
    for (int k = 0; k < VORTEX_RIM; k++) {
        const float* a = rim + 3 * k;
        const float* b = rim + 3 * ((k + 1) % VORTEX_RIM);
        const float cross = (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
        const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (s == 0 || (sign != 0 && s != sign)) return false;
        sign = s;
    }
    return true;
}

VertXYZ draw_vortex_disc(const EffectObject& o) {
    const FxTarget layer = fx_to_layer(3);
    fx_draw_mode(layer, 0, 2, 960, 0, 0);
    sys_load_camera_view();
    const VertXYZ c = fx_project_point(o.x, o.z, o.height);
    // The radius counts in 1/256 of a cell: 64 gives 0x4000, a quarter cell, and the maximum of
    // 1024 gives four cells.
    const int32_t r = o.screen_x * 256;
    float* rim = vortex_rim();
    VertXYZ prev = {};
    for (int k = 0; k <= VORTEX_RIM; k++) {
        const int32_t a = -128 + 128 * k;
        const VertXYZ p = fx_project_point(fx_wrap_add(o.x, rim_offset(plat_geo_cos(a), r)),
                                           fx_wrap_add(o.z, rim_offset(plat_geo_sin(a), r)), o.height);
        // The first pass only supplies prev, because a triangle needs two rim points. From then on
        // point k is stored at index k - 1, so slot 0 holds the point at angle 0.
        if (k > 0) {
            rim[3 * (k - 1)] = p.x, rim[3 * (k - 1) + 1] = p.y, rim[3 * (k - 1) + 2] = p.z;
            const FxVertex v[3] = {{c.x, c.y, c.z, {255, 255, 255}, 0, 0}, {prev.x, prev.y, prev.z, FX_BLACK, 0, 0},
                                   {p.x, p.y, p.z, FX_BLACK, 0, 0}};
            fx_draw_gouraud_triangle(layer, v, true);
        }
        prev = p;
    }
    return c;
}

void run_vortex_sparks(const VertXYZ& c) {
    const FxTarget layer = fx_to_layer(3);
    fx_draw_mode(layer, 0, 1, 960, 0, 0);
    FxVortexSpark* sparks = vortex_sparks();
    const float* rim = vortex_rim();
    for (int i = 0; i < VORTEX_SPARKS; i++) {
        FxVortexSpark& s = sparks[i];
        if (!s.active) continue;
        // Distance shrinks from 640 by 32 a frame, so a spark is moved 17 times, ending at 96. It
        // is marked inactive on that last step yet still drawn once, since only the next frame's
        // loop skips it.
        s.distance = static_cast<int16_t>(s.distance - 32);
        if (s.distance < 128) s.active = 0;
        // Guards the two divisions below against zero and keeps the offset from changing sign.
        if (s.distance <= 0) continue;  // a record some other kind left
        // Dividing by the distance throws the spark outward ever faster: a dir_x of 127 gives 26
        // pixels at distance 608, 127 at 128 and 169 at 96.
        s.x = c.x + static_cast<float>(s.dir_x * 128 / s.distance);
        s.y = c.y + static_cast<float>(s.dir_y * 128 / s.distance);
        s.depth = c.z;
        // A spark outside the disc is only hidden; it keeps moving and expires as usual.
        if (!inside_rim(rim, s.x, s.y)) continue;
        // The sum is negative over the whole flight and the mask adds 256 to it, so sparks
        // brighten as they approach: -244 becomes 12 at distance 608, and -52 becomes 204 at 96.
        const auto g = static_cast<uint8_t>(((128 - s.distance) * 192 / 512 - 64) & 255);
        fx_draw_pixel(layer, s.x, s.y, {g, g, g}, false);
    }
    int started = 0;
    // At most two free records start per frame. This runs after the drawing loop, so a new spark
    // first appears on the next frame, already at 608.
    for (int i = 0; i < VORTEX_SPARKS && started < 2; i++) {
        FxVortexSpark& s = sparks[i];
        if (s.active) continue;
        s.dir_x = static_cast<int16_t>((plat_rand() & 255) - 128);
        s.dir_y = static_cast<int16_t>((plat_rand() & 255) - 128);
        s.distance = 640;
        s.active = 1;
        started++;
    }
}

const StateFn k_vortex[] = {
    [](EffectObject& o) {
        auto* sparks = reinterpret_cast<FxVortexSpark*>(fx_claim_effect_scratch(64));
        if (sparks == nullptr) {
            fld_deactivate_current();
            return;
        }
        // Clearing the active flags is enough, because the other fields are written when a spark
        // starts.
        for (int i = 0; i < VORTEX_SPARKS; i++) sparks[i].active = 0;
        o.screen_x = 0;
        o.mode = 1;
    },
    [](EffectObject& o) {
        if (g_script_scratch[0] == SCRIPT_VORTEX_END) {
            o.mode = 2;
            return;
        }
        // The disc must be drawn first: it writes the rim points that the sparks are tested
        // against and returns the projected centre they fly from.
        run_vortex_sparks(draw_vortex_disc(o));
        o.screen_x = static_cast<int16_t>(std::min<int32_t>(o.screen_x + 64, VORTEX_MAX_RADIUS));
    },
    [](EffectObject&) { fld_deactivate_current(); },
};

// ---------------------------------------------------------------------------------------------
// Kinds 66 and 90

void settle_pillar_at_fixed_cell() {
    // The position is written on each run of this state, before the shared settling routine, so
    // the object's own x and z have no effect.
    g_current_object->x = 10 * CELL;
    g_current_object->z = 99 * CELL;
    area_light_pillar_settle();
}
const AreaRoutine k_fixed_pillar[] = {settle_pillar_at_fixed_cell, area_light_pillar_draw_state};

}  // namespace

void fx_draw_jagged_line(const int32_t a[3], const int32_t b[3]) {
    const FxTarget layer = fx_to_layer(1);
    sys_load_camera_view();
    fx_draw_mode(layer, 0, 1, 960, 0, 1);
    VertXYZ prev = fx_project_point(a[0], a[1], a[2]);
    for (int i = 1; i <= FENCE_SEGMENTS; i++) {
        const auto part = [&](int k) {
            // The difference is taken in 64 bits because it is multiplied by i before dividing.
            // Working from a each time, rather than adding up steps, makes the last point land
            // exactly on b.
            return fx_wrap_add(a[k], static_cast<int32_t>((static_cast<int64_t>(b[k]) - a[k]) * i / FENCE_SEGMENTS));
        };
        // Inner points get a fresh random height within 128 units of a's, as 2048 * 4096 is 128 <<
        // 16. The last point returns to a's own height, so fence sides that share a height meet at
        // their corners.
        const int32_t h = i == FENCE_SEGMENTS ? a[2] : fx_wrap_add(a[2], fx_wrap_mul(static_cast<int32_t>(plat_rand() & 0xFFF) - 2048, 4096));
        const VertXYZ p = fx_project_point(part(0), part(1), h);
        fx_draw_line(layer, prev.x, prev.y, p.x, p.y, {128, 128, 128}, true);
        const int32_t angle = plat_geo_atan2(p.y - prev.y, p.x - prev.x);
        // The two angles are the segment's direction plus a quarter and three quarters of a turn,
        // so the glow spreads at right angles to the line on both sides.
        fx_draw_beam_glow(layer, {64, 64, 64}, prev.x, prev.y, FENCE_GLOW_WIDTH, angle + 1024, p.x, p.y, FENCE_GLOW_WIDTH,
                          angle + 3072);
        prev = p;
    }
}

void fx_run_dark_fan() { dispatch(k_dark_fan, g_current_object->mode, *g_current_object); }
void fx_run_screen_flash() { dispatch(k_flash, g_current_object->mode, *g_current_object); }
void fx_run_electric_fence() { dispatch(k_fence, g_current_object->mode, *g_current_object); }
void fx_run_flash_beam() { dispatch(k_flash_beam, g_current_object->mode, *g_current_object); }
void fx_run_vortex() { dispatch(k_vortex, g_current_object->mode, *g_current_object); }
void fx_run_fixed_light_pillar() { dispatch(k_fixed_pillar, g_current_object->mode); }
