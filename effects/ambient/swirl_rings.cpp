// Areas 141 and 142: a full-screen swirl of 16 spiral arms behind everything (33), and columns
// of 16 rings of sparkle points that rise, spin alternately and fade (82 from high up, 83 from
// the ground).
#include <algorithm>
#include <cstdlib>

#include "effects/ambient/ambient.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/set_piece.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"

namespace {

// Draws two moving light effects from a byte counter in the current object, the sparkles also
// using the frame counter. The swirl sweeps colour waves over a fixed fan of triangles and quads,
// while the sparkle columns work out their points anew on each call. The counters wrap where the
// picture repeats or where a ring is almost black. The ground column has to run its start state
// first, to store the ground height that its later calls read.
constexpr uint8_t SWIRL_LAYER = 7;
constexpr uint16_t SWIRL_PAGE = 149, RING_PAGE = 181;
constexpr int ARMS = 16, RINGS = 16, RING_POINTS = 16, RING_REACH = 20;

// Ring points round the screen centre; `shift` is the x shift, the y shift one more. The
// division truncates toward zero after the shift rounds down.
FxVertex ring_point(int32_t a, int shift, FxColour c) {
    // A full sine or cosine of 4096 gives radii of 85 by 42 for shift 4, 170 by 85 for shift 3 and
    // 341 by 170 for shift 2, which reaches past the screen's corners.
    return {static_cast<float>(160 + (plat_geo_cos(a) >> shift) / 3), static_cast<float>(120 + (plat_geo_sin(a) >> (shift + 1)) / 3),
            PRIM_DEFAULT_Z, c, 0, 0};
}
uint8_t arm_level(int32_t angle) { return static_cast<uint8_t>(((plat_geo_cos(angle) >> 6) + 128) >> 1); }

void swirl_start() {
    g_current_object->step_frames = 0;
    g_current_object->state = 1;
}
void swirl_turn() { g_current_object->step_frames = static_cast<uint8_t>(g_current_object->step_frames + 2); }
const SetPieceFn k_swirl_states[] = {swirl_start, swirl_turn};

// One frame of a column of rings whose third component is `base` - 2u.
void sparkle_rings(int32_t base) {
    EffectObject& o = *g_current_object;
    const int32_t xv = static_cast<int16_t>(static_cast<uint32_t>(g_view_target_x) >> 16);
    const int32_t zv = static_cast<int16_t>(static_cast<uint32_t>(g_view_target_z) >> 16);
    const int32_t cx = static_cast<int16_t>(static_cast<uint32_t>(o.x) >> 16);
    const int32_t cz = static_cast<int16_t>(static_cast<uint32_t>(o.z) >> 16);
    // This return comes before the counter moves, so a column out of reach stops rising and
    // resumes where it stood.
    if (std::abs(zv - cz) + std::abs(xv - cx) > RING_REACH) return;
    const FxTarget row = fx_at_row(o.x, o.z, 1);
    fx_draw_mode_page(row, RING_PAGE, 1);
    o.step_frames = static_cast<uint8_t>(o.step_frames + 2);
    const int32_t x0 = fx_geo_units(o.x), z0 = fx_geo_units(o.z);
    // Sixteen steps of 16 make 256, the spacing of the points, so the wrap to 0 lands each point
    // on a neighbour's place.
    const int32_t turn = static_cast<int32_t>(g_frame_counter & 15) * 16;
    for (int m = 0; m < RINGS; m++) {
        // Rings are 16 apart in age. At u = 0 a ring is full grey at the base; at u = 254 it is
        // grey 1 and 508 units higher, so its restart hardly shows.
        const int32_t u = (o.step_frames - 16 * m) & 255;
        const auto grey = static_cast<uint8_t>(255 - u);
        const int32_t spin = (m & 1) ? -1 : 1;
        for (int p = 0; p < RING_POINTS; p++) {
            const int32_t a = turn * spin + 256 * p;
            const SVector v{static_cast<int16_t>((plat_geo_sin(a) >> 6) * 3 + x0), static_cast<int16_t>((plat_geo_cos(a) >> 6) * 3 + z0),
                            static_cast<int16_t>(std::clamp(base - 2 * u, -32768, 32767)), 0};
            float screen[2];
            int32_t cue = 0;
            plat_geo_project(&v, screen, &cue);
            float depth = 0;
            plat_geo_store_z1(&depth);
            fx_draw_pixel_at_depth(row, screen[0], screen[1], depth, FxColour{grey, grey, grey});
        }
    }
    fx_draw_mode_page(row, RING_PAGE, 0);
}

void ground_rings_start() {
    EffectObject& o = *g_current_object;
    o.height = fld_ground_height(o.x, o.z);
    o.state = 1;
}
void ground_rings() { sparkle_rings(-(g_current_object->height / 2)); }
const SetPieceFn k_ground_ring_states[] = {ground_rings_start, ground_rings};

}  // namespace

void fx_set_piece_33() {
    dispatch(k_swirl_states, g_current_object->state);
    fx_swirl_draw(g_current_object->step_frames);
}

void fx_swirl_draw(uint8_t t) {
    if (!(g_field_draw_flags & 4)) return;
    const FxTarget layer = fx_to_layer(SWIRL_LAYER);
    fx_draw_mode_page(layer, SWIRL_PAGE, 1);
    const auto c = static_cast<uint8_t>(std::max(128 - t, t - 128) >> 1);
    const FxColour grey{c, c, c};
    // A full count of 256 becomes 4096, one whole turn, so the waves run on unbroken when the byte
    // wraps.
    const int32_t phase = 16 * t;
    const uint8_t b1 = arm_level(phase), b2 = arm_level(phase + 256);
    for (int k = 0; k < ARMS; k++) {
        // An arm's second red level equals the next arm's first, so red runs smoothly round the
        // circle.
        const int32_t a = 2304 + 256 * k;
        const FxColour l{arm_level(a - phase - 256), 0, b1}, m{arm_level(a - phase), 0, b2};
        const int32_t th = 512 + 256 * k;
        const FxVertex centre{160, 120, PRIM_DEFAULT_Z, grey, 0, 0};
        const FxVertex fan[3] = {centre, ring_point(th - 512, 4, l), ring_point(th - 256, 4, m)};
        fx_draw_gouraud_triangle(layer, fan, false);
        // The outer edge of each band starts 256, a sixteenth of a turn, further round than its
        // inner edge; this bends the arms into spirals.
        const FxVertex inner[4] = {ring_point(th - 512, 4, l), ring_point(th - 256, 4, m), ring_point(th - 256, 3, l),
                                   ring_point(th, 3, m)};
        fx_draw_gouraud_quad(layer, inner, false);
        const FxVertex outer[4] = {ring_point(th - 256, 3, l), ring_point(th, 3, m), ring_point(th, 2, grey),
                                   ring_point(th + 256, 2, grey)};
        fx_draw_gouraud_quad(layer, outer, false);
    }
    fx_draw_mode_page(layer, SWIRL_PAGE, 0);
}

void fx_set_piece_82() { sparkle_rings(-384); }
void fx_set_piece_83() { dispatch(k_ground_ring_states, g_current_object->state); }
