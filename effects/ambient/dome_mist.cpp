// Area 196's scene: a dome of light (89) that signals 1, 2 and 3 move through its stages until
// its tier levels drain away from the top and it fades out, and the mist (102) laid over the
// screen for 64 frames once the signal comes.
#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "effects/ambient/ambient.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/set_piece.h"
#include "field/actors/view.h"
#include "field/map/map_window.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"

// Brightness per tier edge. fx_dome_draw reads entries 1 to 8; entry 0 only delays the drain, and
// 9 to 11 are there because the drain can reach three past entry 8. The array outlives the effect
// object, so dome_start has to refill it.
uint8_t g_dome_levels[DOME_LEVELS] = {128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

namespace {

constexpr int SECTORS = 16, EDGES = 8;
// Per tier edge k = 1..8 (index k - 1), top to bottom: radius factor and height.
const int16_t k_edge_radius[EDGES] = {5, 11, 16, 20, 23, 25, 28, 32};
const int16_t k_edge_height[EDGES] = {576, 544, 512, 448, 384, 288, 224, 160};
// Row offset per sector, highest at sector 2 and 0 at the opposite sector 10. Neighbours differ by
// 1, so the far and near sides of the dome are sorted apart.
const uint8_t k_sector_rows[SECTORS] = {6, 7, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5};
constexpr uint16_t SUBTRACT_PAGE = 213, SUBTRACT_CLUT = 0x7940, ADD_PAGE = 181, ADD_CLUT = 0x7900;
constexpr uint16_t SPARKLE_PAGE = 59, SPARKLE_CLUT = 0x78CA;
constexpr uint8_t DRAINED_BELOW = 97;

// Edges count from 1, hence the - 1; edge 0 would read before the tables. The sine is cut to at
// most 16 before the product, so edge 8 has a radius of 16 * 32 = 512 units and edge 1 of 80.
SVector edge_point(int32_t x, int32_t z, int32_t angle, int edge) {
    const int32_t r = k_edge_radius[edge - 1];
    return SVector{static_cast<int16_t>(x + (plat_geo_sin(angle) >> 8) * r),
                   static_cast<int16_t>(z + (plat_geo_cos(angle) >> 8) * r), static_cast<int16_t>(-k_edge_height[edge - 1]), 0};
}

// The first two vertices are the upper edge and take `top`, the last two the lower edge and take
// `bottom`. The first corner's colour goes in the primitive's head.
void tier_quad(const FxTarget& row, const SVector (&v)[4], uint8_t top, uint8_t bottom, uint16_t page, uint16_t clut) {
    auto* q = reinterpret_cast<PrimGouraudTexturedQuad*>(g_prim_cursor);
    plat_init_gouraud_textured_quad(q);
    plat_set_semi_transparent(q, 1);
    int32_t cue = 0;
    plat_geo_project4(&v[0], &v[1], &v[2], &v[3], &q->v0.x, &q->v1.x, &q->v2.x, &q->v3.x, &cue);
    plat_geo_store_z_gouraud_textured_quad(q);
    q->head.r = q->head.g = q->head.b = top;
    q->v1.r = q->v1.g = q->v1.b = top;
    q->v2.r = q->v2.g = q->v2.b = bottom;
    q->v3.r = q->v3.g = q->v3.b = bottom;
    const uint8_t us[4] = {176, 207, 176, 207}, vs[4] = {32, 32, 63, 63};
    q->v0.u = us[0];
    q->v0.v = vs[0];
    q->v1.u = us[1];
    q->v1.v = vs[1];
    q->v2.u = us[2];
    q->v2.v = vs[2];
    q->v3.u = us[3];
    q->v3.v = vs[3];
    q->v0.word = clut;
    q->v1.word = page;
    q->v2.word = q->v3.word = 0;
    fx_commit(row, sizeof(PrimGouraudTexturedQuad));
}

void sparkle(const FxTarget& row, const SVector& rim, int32_t half_extra, int sector, int32_t v) {
    auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
    plat_init_textured_quad(q);
    plat_set_semi_transparent(q, 1);
    float c[2];
    int32_t cue = 0;
    plat_geo_project(&rim, c, &cue);
    // A view distance of -4500 would put the camera on the screen plane; it sizes as 1.
    const int32_t distance = std::max(g_view_distance_offset + 4500, 1);
    // Runs 3, 2, 1, 0, 1, 2, 3, 4 over eight frames, shifted by one for each pair of sectors, so
    // the sparkles do not pulse in step.
    const int32_t phase = std::abs(3 - static_cast<int32_t>((sector / 2 + g_frame_counter) & 7));
    // With no view offset the half size is 16 to 20 pixels and shrinks as the distance grows. The
    // extra is added after that scaling, so it stays the same number of pixels.
    const float h = static_cast<float>((phase + 16) * 4500 / distance + half_extra);
    const float xs[4] = {c[0] - h, c[0] + h, c[0] - h, c[0] + h}, ys[4] = {c[1] - h, c[1] - h, c[1] + h, c[1] + h};
    const uint8_t us[4] = {224, 255, 224, 255}, vs[4] = {48, 48, 79, 79};
    for (int k = 0; k < 4; k++) {
        q->v[k].x = xs[k];
        q->v[k].y = ys[k];
        q->v[k].u = us[k];
        q->v[k].v = vs[k];
        q->v[k].word = 0;
    }
    q->v[0].word = SPARKLE_CLUT;
    q->v[1].word = SPARKLE_PAGE;
    // Takes the depth left by the projection above, so no other point may be projected in between.
    plat_geo_store_z_textured_quad_one(q);
    q->head.r = q->head.g = static_cast<uint8_t>(v);
    q->head.b = static_cast<uint8_t>(v / 2);
    fx_commit(row, sizeof(PrimTexturedQuad));
}

// The test keeps levels of 1 and 2 from wrapping round to the top of the byte.
uint8_t drain(uint8_t level) { return static_cast<uint8_t>(level > 2 ? level - 2 : 0); }

void dome_start() {
    EffectObject& o = *g_current_object;
    // A replay after an earlier save is loaded shows the dome whole again.
    std::fill(std::begin(g_dome_levels), std::end(g_dome_levels), 128);
    o.step_frames = 0;
    o.half_mark = 0;
    o.state++;
    fx_dome_draw(0);
    fx_dome_scroll();
}
void dome_wait_first() {
    // The signals are compared for equality, one per state, so a value skipped between two frames
    // leaves the dome waiting.
    if (g_set_piece_signal == 1) g_current_object->state++;
    fx_dome_draw(0);
}
void dome_glow() {
    EffectObject& o = *g_current_object;
    if (g_set_piece_signal == 2) o.state++;
    if (o.step_frames < 32) o.step_frames++;
    // The sparkles start at 31 and fade to 0 over 32 frames. If signal 2 comes sooner, the next
    // state draws them at 0 at once.
    fx_dome_draw(32 - o.step_frames);
    o.half_mark = static_cast<uint8_t>((o.half_mark + 1) & 63);
    fx_dome_scroll();
}
void dome_wait_drain() {
    EffectObject& o = *g_current_object;
    if (g_set_piece_signal == 3) {
        // dome_drain counts its sparkle level up from here, so a count left by the glow would
        // start it too bright.
        o.step_frames = 0;
        o.state++;
    }
    fx_dome_draw(0);
    o.half_mark = static_cast<uint8_t>((o.half_mark + 2) & 63);
    fx_dome_scroll();
}
void dome_drain() {
    EffectObject& o = *g_current_object;
    o.step_frames++;
    fx_dome_drain();
    fx_dome_draw(std::min<int32_t>(o.step_frames, 96));
    o.half_mark = static_cast<uint8_t>((o.half_mark + 4) & 63);
    fx_dome_scroll();
    // Entry 8 is the lowest edge drawn and the last to empty, so the tiers are dark by now. The
    // count is set to 96, the cap of the sparkle level, so that the fade carries on from the same
    // brightness.
    if (g_dome_levels[8] == 0) {
        o.step_frames = 96;
        o.state++;
    }
}
void dome_fade() {
    EffectObject& o = *g_current_object;
    // The start value must be a multiple of 4, or the test for 0 would be missed as the byte
    // wraps. From 96 it draws 23 frames and ends on the 24th.
    o.step_frames = static_cast<uint8_t>(o.step_frames - 4);
    if (o.step_frames == 0) {
        fld_deactivate_current();
        return;
    }
    fx_dome_draw(o.step_frames);
}
const SetPieceFn k_dome_states[] = {dome_start, dome_wait_first, dome_glow, dome_wait_drain, dome_drain, dome_fade};

}  // namespace

void fx_set_piece_89() { dispatch(k_dome_states, g_current_object->state); }

void fx_dome_draw(int32_t sparkle_level) {
    const EffectObject& o = *g_current_object;
    const int32_t x = fx_geo_units(o.x), z = fx_geo_units(o.z);
    for (int a = 0; a < SECTORS; a++) {
        const int32_t a0 = 256 * a, a1 = 256 * (a + 1);
        const FxTarget row = fx_at_row(o.x, o.z, k_sector_rows[a]);
        // Seven tiers between eight edges. Neighbouring tiers share the points and level of their
        // common edge, so neither shape nor brightness jumps there. Both passes use the same four
        // points, one subtracting and one adding.
        for (int j = 7; j >= 1; j--) {
            const SVector v[4] = {edge_point(x, z, a0, j), edge_point(x, z, a1, j), edge_point(x, z, a0, j + 1),
                                  edge_point(x, z, a1, j + 1)};
            tier_quad(row, v, g_dome_levels[j], g_dome_levels[j + 1], SUBTRACT_PAGE, SUBTRACT_CLUT);
            tier_quad(row, v, g_dome_levels[j], g_dome_levels[j + 1], ADD_PAGE, ADD_CLUT);
        }
        const FxTarget above = fx_at_row(o.x, o.z, k_sector_rows[a] + 1);
        sparkle(above, edge_point(x, z, a0, EDGES), 0, a, sparkle_level);
        // The second sparkle sits halfway along the sector and is 8 pixels larger in half size,
        // which gives 32 round the lowest edge.
        sparkle(above, edge_point(x, z, a0 + 128, EDGES), 8, a, sparkle_level);
    }
}

void fx_dome_scroll() {
    // half_mark runs from 0 to 63, so the source slides from row 320 up to 289 and then starts
    // over. Steps of 1, 2 and 4 in the successive states take 64, 32 and 16 frames a cycle.
    const RectI16 source = {424, static_cast<int16_t>(320 - g_current_object->half_mark / 2), 16, 32};
    fx_draw_move_image(fx_to_layer(2), source, 408, 288);
}

void fx_dome_drain() {
    // k becomes the first level not yet empty. From full, level 0 reaches 96 on the 16th call, and
    // the same call takes level 1 from 128 to 126.
    int k = 0;
    while (k <= 8 && g_dome_levels[k] == 0) k++;
    if (k > 8) return;
    g_dome_levels[k] = drain(g_dome_levels[k]);
    // Each level that falls below 97 drags the next one down with it, up to three below.
    for (int n = 1; n <= 3 && g_dome_levels[k + n - 1] < DRAINED_BELOW; n++)
        g_dome_levels[k + n] = drain(g_dome_levels[k + n]);
}

void fx_set_piece_102() {
    EffectObject& o = *g_current_object;
    // Any signal but 0 lets it run. If the signal goes back to 0 midway, the mist is not drawn and
    // its count waits.
    if (g_set_piece_signal == 0) return;
    fx_draw_mist(o.step_frames, FxMistLayout{2, 2, 1, -128, -1, -128});
    o.step_frames = static_cast<uint8_t>(o.step_frames + 4);
    // From 0 in steps of 4 the byte wraps after 64 frames, which doubles as the end test.
    if (o.step_frames == 0) fld_deactivate_current();
}
