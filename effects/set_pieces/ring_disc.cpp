// The ring disc (69): on signal 1 a band grows from the centre to the rim, then eight alternating
// rings fill the disc and clear it from the centre; cell (11, 34) is switched the moment the disc
// is full, and signal 2 ends it. The switch follow-up (27) switches the cell after its switch and
// then the switch cell, and lets the area's hook switch again after 15 frames.
#include "effects/set_pieces/ring_disc.h"

#include <algorithm>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/set_piece.h"
#include "effects/set_pieces/set_piece_view.h"
#include "field/map/cell_objects.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"

namespace {

constexpr int16_t DISC_X = -14912, DISC_Z = -12096, DISC_H = -960;
// Radii are in half world units: the rim of 256 is 128 units from the centre.
constexpr int32_t DISC_RIM = 256, DISC_STEP = 8, BAND = 32;
constexpr uint16_t RING_CLUT = 0x7940;
struct RingTexture {
    uint16_t page;
    uint8_t u, v;  // the texture's centre
};
const RingTexture k_ring_textures[2] = {{0x95, 192, 88}, {0x97, 240, 24}};
constexpr uint8_t DISC_START_SIGNAL = 1, DISC_DONE_SIGNAL = 2;

int32_t clamp_stage(int32_t v) { return std::clamp(v, 0, DISC_RIM); }

// Draws nothing until the signal comes. From then on o.height counts the radius stage and
// o.parameter marks whether the cell has been switched.
void disc_wait() {
    EffectObject& o = *g_current_object;
    if (g_set_piece_signal != DISC_START_SIGNAL) return;
    o.parameter = 0;
    o.height = 0;
    o.state = 1;
}

void disc_grow() {
    EffectObject& o = *g_current_object;
    o.height = fx_wrap_add(o.height, DISC_STEP);
    const int32_t h = o.height;
    fx_ring_disc_draw(std::min(h, DISC_RIM), std::max(fx_wrap_sub(h, BAND), 0), 1);
    // The inner edge trails by BAND, so this ends at h = 288, the 36th call, when the band has
    // shrunk to nothing at the rim.
    if (fx_wrap_sub(h, BAND) >= DISC_RIM) {
        o.height = 0;
        o.state = 2;
    }
}

void disc_fill() {
    EffectObject& o = *g_current_object;
    o.height = fx_wrap_add(o.height, DISC_STEP);
    const int32_t h = o.height;
    int32_t s[9];
    // Neighbouring rings share an edge, so no gap opens between them. At h = 40 the edges are 40,
    // 8, 0 and so on: texture 1 from 40 to 8, texture 0 inside it.
    for (int k = 0; k <= 8; k++) s[k] = clamp_stage(fx_wrap_sub(h, BAND * k));
    for (int k = 0; k < 8; k++) fx_ring_disc_draw(s[k], s[k + 1], k % 2 == 0 ? 1 : 0);
    // First true at h = 256, when s[8] is still 0 and the eight rings cover the whole disc. s[0]
    // then stays at 256, so o.parameter keeps the switch to one call.
    if (s[0] > 255 && o.parameter == 0) {
        fld_cell_state_on(11, 34);
        o.parameter = 1;
    }
    // The innermost edge reaches the rim at h = 512, the 64th call, when all rings have zero
    // width.
    if (s[8] >= DISC_RIM) {
        g_set_piece_signal = DISC_DONE_SIGNAL;
        fld_deactivate_current();
    }
}

const SetPieceFn k_disc_states[] = {disc_wait, disc_grow, disc_fill};

constexpr uint8_t FLAG_SWITCHING = 28;

}  // namespace

// Draws 32 quads even when a equals b, so disc_fill submits 256 per call.
void fx_ring_disc_draw(int32_t a, int32_t b, int t) {
    const RingTexture& tex = k_ring_textures[t == 0 ? 0 : 1];
    const EffectObject& o = *g_current_object;
    const FxTarget row = fx_at_row(o.x, o.z, 0);
    for (int i = 0; i < 32; i++) {
        // 32 segments of 128 make the full turn of 4096, so the last one meets the first.
        const int32_t angle[2] = {128 * i, 128 * i + 128};
        auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
        plat_init_textured_quad(q);
        plat_set_raw_texture(q, 0);
        plat_set_semi_transparent(q, 0);
        SVector v[4];
        for (int k = 0; k < 4; k++) {
            // Vertices 0 and 1 lie on radius a, 2 and 3 on b. With a full sine of 4096, r = 256
            // gives 128 world units and 16 texels.
            const int32_t r = k < 2 ? a : b;
            const int32_t sn = plat_geo_sin(angle[k & 1]), cs = plat_geo_cos(angle[k & 1]);
            // x is constant, so the disc stands upright in the plane of z and height.
            v[k] = {DISC_X, static_cast<int16_t>(DISC_Z - (fx_wrap_mul(sn, r) >> 13)),
                    static_cast<int16_t>(DISC_H + (fx_wrap_mul(cs, r) >> 13)), 0};
            q->v[k].u = static_cast<uint8_t>(tex.u + (fx_wrap_mul(sn, r) >> 16));
            q->v[k].v = static_cast<uint8_t>(tex.v + (fx_wrap_mul(cs, r) >> 16));
        }
        int32_t cue = 0;
        plat_geo_project4(&v[0], &v[1], &v[2], &v[3], &q->v[0].x, &q->v[1].x, &q->v[2].x, &q->v[3].x, &cue);
        plat_geo_store_z_textured_quad(q);
        q->head.r = q->head.g = q->head.b = 80;
        q->v[0].word = RING_CLUT;
        q->v[1].word = tex.page;
        fx_commit(row, sizeof(PrimTexturedQuad));
    }
}

void fx_set_piece_69() { dispatch(k_disc_states, g_current_object->state); }

void fx_set_piece_27() {
    EffectObject& o = *g_current_object;
    const SetPieceView v{o};
    o.step_frames++;
    // The exact comparisons fire each switch once, provided step_frames starts at 0.
    if (o.step_frames == 1) fld_cell_state_on(v.tx() + 1, v.tz());
    if (o.step_frames == 5) fld_cell_state_on(v.tx(), v.tz());
    if (o.step_frames == 15) {
        sys_clear_flag(g_global_flags, FLAG_SWITCHING);
        fld_deactivate_current();
    }
}
