// Shapes drawn from the object's own fields: the upright ring that grows from its centre (kind
// 127), the dark disc spreading on the ground (153) and the red and white burst behind field
// actor 2 (120).
#include "core/media/camera.h"
#include "core/media/sound_driver.h"
#include "effects/bursts/bursts.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/fx_draw_lights.h"
#include "field/actors/field_actor.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"

namespace {

using StateFn = void (*)(EffectObject&);

constexpr int32_t CELL = 0x10000;

FxVertex vertex(const VertXYZ& p, FxColour c) { return {p.x, p.y, p.z, c, 0, 0}; }

// cos or sin times a radius, shifted down, without overflowing on a radius a stale word left.
int32_t scaled(int32_t trig, int32_t r, int shift) {
    return static_cast<int32_t>((static_cast<int64_t>(trig) * r) >> shift);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Kind 127

void fx_draw_vertical_ring(const int32_t centre[3], int16_t inner, int16_t outer) {
    const uint16_t page = plat_texture_page_word(0, 1, 896, 256);
    fx_draw_mode_page(fx_to_layer(2), page, 1);
    sys_load_camera_view();
    // A circle in the upright plane through the centre along z: r height units up and down.
    const auto ring_point = [&](int32_t a, int32_t r, int32_t& z) {
        z = fx_wrap_add(centre[1], scaled(plat_geo_cos(a), r, 4));
        const int32_t h = static_cast<int32_t>(centre[2] + static_cast<int64_t>(plat_geo_sin(a)) * r * 16);
        return fx_project_point(centre[0], z, h);
    };
    const FxColour lit = {128, 128, 128};
    int32_t inner_z = 0, outer_z = 0;
    VertXYZ last_inner = ring_point(0, inner, inner_z), last_outer = ring_point(0, outer, outer_z);
    for (int32_t a = 128; a <= 4096; a += 128) {
        const FxTarget row = fx_at_row(centre[0], outer_z);
        fx_draw_mode_page(row, page, 1);
        const VertXYZ in = ring_point(a, inner, inner_z), out = ring_point(a, outer, outer_z);
        const FxVertex q[4] = {vertex(last_inner, lit), vertex(last_outer, FX_BLACK), vertex(in, lit),
                               vertex(out, FX_BLACK)};
        fx_draw_gouraud_quad(row, q, true);
        last_inner = in;
        last_outer = out;
    }
}

namespace {

const StateFn k_expanding_ring[] = {
    [](EffectObject& o) {
        o.screen_x = 0;
        o.screen_y = 256;
        o.step_frames = 40;
        sys_play_sound_effect(518);
        fx_next_state();
    },
    [](EffectObject& o) {
        const int32_t p[3] = {o.x, o.z, o.height};
        fx_draw_vertical_ring(p, o.screen_x, o.screen_y);
        o.screen_x = static_cast<int16_t>(o.screen_x + 64);
        o.screen_y = static_cast<int16_t>(o.screen_y + 64);
        if (--o.step_frames == 0) fx_next_state();
    },
    [](EffectObject&) { fld_deactivate_current(); },
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Kind 153: vel_x, vel_z, vel_y the disc's centre, work1 its radius (16.16 map units).

void fx_draw_dark_disc_quarter(const int32_t centre[3], int32_t radius, int32_t start, int32_t dx, int32_t dz) {
    const VertXYZ c = fx_project_point(centre[0], centre[1], centre[2]);
    const auto rim = [&](int32_t a) {
        return fx_project_point(fx_wrap_add(centre[0], scaled(plat_geo_cos(a), radius, 12)),
                                fx_wrap_add(centre[1], scaled(plat_geo_sin(a), radius, 12)), centre[2]);
    };
    // Nudged a unit into the quarter: a centre on a cell corner sorts with the cell it covers.
    const FxTarget row = fx_at_row(fx_wrap_add(centre[0], dx), fx_wrap_add(centre[1], dz));
    VertXYZ last = rim(start);
    int32_t a = start;
    for (int i = 0; i < 4; i++) {
        fx_draw_mode(row, 0, 2, 896, 256, 0);
        a += 256;
        const VertXYZ next = rim(a);
        const float v[3][2] = {{c.x, c.y}, {last.x, last.y}, {next.x, next.y}};
        fx_draw_flat_triangle(row, v, {128, 128, 128}, true);
        last = next;
    }
}

void fx_draw_dark_disc(const int32_t centre[3], int32_t radius) {
    static constexpr int32_t k_dx[4] = {1, -1, -1, 1};
    static constexpr int32_t k_dz[4] = {1, 1, -1, -1};
    sys_load_camera_view();
    for (int q = 0; q < 4; q++) fx_draw_dark_disc_quarter(centre, radius, q * 1024, k_dx[q], k_dz[q]);
}

namespace {

constexpr int32_t DISC_GROWTH = 0x1199;

const StateFn k_dark_disc[] = {
    [](EffectObject& o) {
        // A cell before the object in x and z, on the ground there.
        o.velocity_x = fx_wrap_sub(o.x, CELL);
        o.velocity_z = fx_wrap_sub(o.z, CELL);
        o.vertical_velocity = fx_ground_word(o.velocity_x, o.velocity_z);
        o.carrier_offset = 0;
        o.step_frames = 10;
        fx_next_state();
    },
    [](EffectObject& o) {
        const int32_t p[3] = {o.velocity_x, o.velocity_z, o.vertical_velocity};
        fx_draw_dark_disc(p, o.carrier_offset);
        o.carrier_offset = fx_wrap_add(o.carrier_offset, DISC_GROWTH);
        if (--o.step_frames != 0) return;
        sys_play_sound_effect(527);
        fx_next_state();
    },
    [](EffectObject&) { fld_deactivate_current(); },
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Kind 120: depth_key field actor 2's saved key, vel_x and vel_z the radii, screen_x and
// screen_y the centre.

void fx_draw_burst(int16_t x, int16_t y, int16_t rx, int16_t ry) {
    const ObjectHead& a = g_field_actors[2].head;
    const FxTarget row = fx_at_row(a.x, a.z, 12);
    const auto rim = [&](int32_t angle, float out[2]) {
        out[0] = static_cast<int16_t>(x + (plat_geo_cos(angle) * rx >> 12));
        out[1] = static_cast<int16_t>(y + (plat_geo_sin(angle) * ry >> 12));
    };
    // Neighbouring segments alternate red and white and swap every four frames.
    const uint32_t phase = (g_frame_counter >> 2) & 1;
    for (uint32_t k = 0; k < 32; k++) {
        float v[3][2] = {{static_cast<float>(x), static_cast<float>(y)}};
        rim(static_cast<int32_t>(128 * k), v[1]);
        rim(static_cast<int32_t>(128 * (k + 1)), v[2]);
        const uint8_t gb = phase == (k & 1) ? 255 : 0;
        fx_draw_flat_triangle(row, v, {255, gb, gb}, false);
    }
}

namespace {

constexpr uint16_t DEPTH_RAISE = 0xF00;  // 15 map rows: the actor sorts in front of the burst

void raise_actor2() {
    ObjectHead& a = g_field_actors[2].head;
    a.depth_key = static_cast<uint16_t>(a.depth_key + DEPTH_RAISE);
}

void draw_burst(const EffectObject& o) {
    fx_draw_burst(o.screen_x, o.screen_y, static_cast<int16_t>(o.velocity_x), static_cast<int16_t>(o.velocity_z));
}

const StateFn k_actor_burst[] = {
    [](EffectObject& o) {
        const ObjectHead& a = g_field_actors[2].head;
        o.depth_key = a.depth_key;
        o.step_frames = 20;
        o.velocity_x = o.velocity_z = 0;
        o.screen_x = a.screen_x;
        o.screen_y = a.screen_y;
        fx_next_state();
    },
    [](EffectObject& o) {
        raise_actor2();
        o.velocity_x = fx_wrap_add(o.velocity_x, 15);
        o.velocity_z = fx_wrap_add(o.velocity_z, 10);
        draw_burst(o);
        if (--o.step_frames != 0) return;
        o.step_frames = 60;
        fx_next_state();
    },
    [](EffectObject& o) {
        raise_actor2();
        draw_burst(o);
        if (--o.step_frames == 0) fx_next_state();
    },
    [](EffectObject& o) {
        g_field_actors[2].head.depth_key = o.depth_key;
        fld_deactivate_current();
    },
};

}  // namespace

void fx_run_expanding_ring() { dispatch(k_expanding_ring, g_current_object->mode, *g_current_object); }
void fx_run_dark_disc() { dispatch(k_dark_disc, g_current_object->mode, *g_current_object); }
void fx_run_actor_burst() { dispatch(k_actor_burst, g_current_object->mode, *g_current_object); }
