// Ambient pieces of areas 37 and 47: banners waving in 16 vertical strips (22 hanging still,
// 25 also swinging about the vertical axis while the view is near) and area 37's fountain of
// eight arching jets (104).
#include <algorithm>
#include <cstdlib>

#include "effects/ambient/ambient.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/set_piece.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"

namespace {

constexpr uint8_t BANNER_LAYER = 4;
constexpr uint16_t BANNER_MODE_PAGE = 149, BANNER_PAGE = 27, BANNER_CLUT = 0x78CF;
constexpr int STRIPS = 16;

// The wave's height is halved by each extra shift: at the free edge it reaches 16 units with shift
// 12 and 8 with shift 13.
struct BannerStyle {
    int16_t strip_width;      // signed: 25's strips run toward -x
    int16_t top;
    int shift;                // of the wave
    uint8_t v_top, v_bottom;
    bool turns;
};
const BannerStyle k_banner_22 = {16, -192, 12, 112, 144, false};
const BannerStyle k_banner_25 = {-12, -144, 13, 192, 216, true};

// The attachment point lives in the low halves of pos_x, pos_z and pos_h.
int16_t low_half(int32_t word) { return static_cast<int16_t>(word & 0xFFFF); }
// Works on unsigned words so that a negative low half cannot spill its sign into the high half:
// 0x00010000 with -14592 gives 0x0001C700. Banner 25's placement index, kept in the high half of
// x, thus survives set_attachment.
int32_t with_low_half(int32_t word, int16_t low) {
    return static_cast<int32_t>((static_cast<uint32_t>(word) & 0xFFFF0000u) | static_cast<uint16_t>(low));
}
void set_attachment(int16_t x, int16_t z, int16_t h) {
    EffectObject& o = *g_current_object;
    o.x = with_low_half(o.x, x);
    o.z = with_low_half(o.z, z);
    o.height = with_low_half(o.height, h);
}

// Eight phase steps make a full turn, so the wave repeats every 8 frames and every 8 strips. The
// mask also keeps a phase below zero right: at frame 0, t - 1 is 0xFFFFFFFF and becomes 0xE00,
// seven eighths of a turn.
int32_t wave_sin(uint32_t phase) { return plat_geo_sin(static_cast<int32_t>((phase << 9) & 0xFFF)); }
// Swings round 128 by twice the reach, so from 96 to 160 at the free edge, where reach is 16.
uint8_t wave_grey(uint32_t phase, int32_t reach) {
    return static_cast<uint8_t>(128 + ((plat_geo_cos(static_cast<int32_t>((phase << 9) & 0xFFF)) * reach) >> 11));
}

void banner_draw(const BannerStyle& style, bool small_u) {
    const EffectObject& o = *g_current_object;
    const FxTarget layer = fx_to_layer(BANNER_LAYER);
    const uint32_t t = g_frame_counter;
    int16_t turn = 0;
    if (style.turns) {
        const int32_t q = static_cast<int32_t>(t & 127);
        // A triangle wave over 128 frames: q = 0 gives -64, 32 gives 0, 64 gives 64 and 96 gives 0
        // again, moving 2 units a frame.
        turn = static_cast<int16_t>(64 - std::max(128 - 2 * q, 2 * q - 128));
    }
    // Strips are built round the attachment point in this pushed frame. The pop at the end must be
    // reached on every path, so the loop has no early exit.
    fx_push_turned_frame(SVector{0, 0, turn, 0}, SVector{low_half(o.x), low_half(o.z), low_half(o.height), 0});
    fx_draw_mode_page(layer, BANNER_MODE_PAGE, 1);
    for (int i = 0; i < STRIPS; i++) {
        const int a = std::max(i - 1, 0);
        const int16_t x0 = static_cast<int16_t>(style.strip_width * i), x1 = static_cast<int16_t>(style.strip_width * (i + 1));
        // Strips run down the texture's u. The wide texture has 40 texels for 16 strips, so they
        // take 2 and 3 in turn: 40 to 38, 38 to 35, 35 to 33, ending at 0. The small one takes 2
        // each, from 32 to 0.
        const uint8_t u0 = static_cast<uint8_t>(small_u ? 32 - 2 * i : 40 - 2 * i - i / 2);
        const uint8_t u1 = static_cast<uint8_t>(small_u ? 30 - 2 * i : 38 - 2 * i - i / 2 - (i & 1));
        const auto wave = [&](uint32_t phase, int32_t reach) { return static_cast<int16_t>((wave_sin(phase) * reach) >> style.shift); };
        // The reach grows with the strip, which pins the attached side. The top edge uses the
        // values of one strip earlier than the bottom, and a strip's right corners use the same
        // phase and reach as the next one's left corners, so no gaps open. Change the three
        // together.
        const int16_t w0 = wave(t - a, a), w1 = wave(t - i, i), w3 = wave(t - i - 1, i + 1);
        const SVector v[4] = {{x0, w0, style.top, 0}, {x1, w1, style.top, 0}, {x0, w1, 0, 0}, {x1, w3, 0, 0}};
        auto* q = reinterpret_cast<PrimGouraudTexturedQuad*>(g_prim_cursor);
        plat_init_gouraud_textured_quad(q);
        int32_t cue = 0;
        plat_geo_project4(&v[0], &v[1], &v[2], &v[3], &q->v0.x, &q->v1.x, &q->v2.x, &q->v3.x, &cue);
        plat_geo_store_z_gouraud_textured_quad(q);
        // Shading follows the same corner sharing but adds the strip to the phase where the wave
        // subtracts it, so light and dark run across the banner against the wave.
        const uint8_t g0 = wave_grey(t + a, a), g1 = wave_grey(t + i, i), g3 = wave_grey(t + i + 1, i + 1);
        q->head.r = q->head.g = q->head.b = g0;
        q->v1.r = q->v1.g = q->v1.b = g1;
        q->v2.r = q->v2.g = q->v2.b = g1;
        q->v3.r = q->v3.g = q->v3.b = g3;
        q->v0.u = u0;
        q->v1.u = u1;
        q->v2.u = u0;
        q->v3.u = u1;
        q->v0.v = q->v1.v = style.v_top;
        q->v2.v = q->v3.v = style.v_bottom;
        q->v0.word = BANNER_CLUT;
        q->v1.word = BANNER_PAGE;
        q->v2.word = q->v3.word = 0;
        fx_commit(layer, sizeof(PrimGouraudTexturedQuad));
    }
    fx_draw_mode_page(layer, BANNER_MODE_PAGE, 0);
    fx_pop_turned_frame();
}

// The view target's cell, from the high halves.
int32_t view_cell_x() { return static_cast<int16_t>(static_cast<uint32_t>(g_view_target_x) >> 16); }
int32_t view_cell_z() { return static_cast<int16_t>(static_cast<uint32_t>(g_view_target_z) >> 16); }

void banner_22_start() {
    set_attachment(-14592, -14464, -2032);
    // The state moves on and the banner is drawn in the same call, so it shows from its first
    // frame.
    g_current_object->state = 1;
    fx_banner_draw_22();
}
const SetPieceFn k_banner_22_states[] = {banner_22_start, fx_banner_draw_22};

struct SwingingBanner {
    int16_t x, z, height;
    int16_t cell_x, cell_z;   // the proximity cell
};
// A cell is 128 units and cell 128 lies at 0. For the first banner z is (46 - 128) * 128 = -10496,
// the start of its cell, and x is -13000, 56 units past the start of cell 26.
const SwingingBanner k_banners_25[2] = {
    {26 * 128 - 16328, (46 - 128) * 128, -840, 26, 46},
    {27 * 128 - 16328, (33 - 128) * 128, -1224, 27, 33},
};

void banner_25_start() {
    EffectObject& o = *g_current_object;
    const int index = static_cast<int16_t>(static_cast<uint32_t>(o.x) >> 16);
    // A refused index returns before state and parameter are written, so the table below is not
    // read with it.
    if (index < 0 || index > 1) {
        fx_refuse_placement_index(index);
        return;
    }
    o.parameter = static_cast<uint8_t>(index);
    const SwingingBanner& b = k_banners_25[index];
    set_attachment(b.x, b.z, b.height);
    o.state = 1;
}
void banner_25_run() {
    const uint8_t index = g_current_object->parameter;
    // The parameter indexes a table of two, so it is checked again here on each frame.
    if (index > 1 || !(g_field_draw_flags & 4)) return;
    const SwingingBanner& b = k_banners_25[index];
    // Lopsided: from 16 cells below the banner's cell to 4 above it.
    if (std::abs(view_cell_x() - b.cell_x + 6) <= 10 && std::abs(view_cell_z() - b.cell_z + 6) <= 10) fx_banner_draw_25();
}
const SetPieceFn k_banner_25_states[] = {banner_25_start, banner_25_run};

constexpr int JETS = 8, JET_POINTS = 32;
// The same place as the cell below: (45 - 128) * 128 = -10624 and (35 - 128) * 128 = -11904. Move
// both together, or the distance test will no longer surround the jets.
constexpr int16_t FOUNTAIN_X = -10624, FOUNTAIN_Z = -11904, NOZZLE = -320;
constexpr int32_t FOUNTAIN_CELL_X = 45, FOUNTAIN_CELL_Z = 35;

}  // namespace

void fx_set_piece_22() { dispatch(k_banner_22_states, g_current_object->state); }
void fx_banner_draw_22() { banner_draw(k_banner_22, false); }
void fx_set_piece_25() { dispatch(k_banner_25_states, g_current_object->state); }
void fx_banner_draw_25() { banner_draw(k_banner_25, true); }

void fx_set_piece_104() {
    if (!(g_field_draw_flags & 4)) return;
    if (std::abs(view_cell_x() - FOUNTAIN_CELL_X) > 10 || std::abs(view_cell_z() - FOUNTAIN_CELL_Z) > 10) return;
    const EffectObject& o = *g_current_object;
    const FxTarget row = fx_at_row(o.x, o.z, 1);
    const int32_t t = static_cast<int32_t>(g_frame_counter);
    for (int j = 0; j < JETS; j++) {
        // Jets stand 512 units, an eighth of a turn, apart, starting a sixteenth of a turn off the
        // axis.
        const int32_t angle = 512 * j - 256;
        if (j == 0 || j == 4) fx_draw_mode_page(row, 181, 0);
        for (int n = 0; n < JET_POINTS; n++) {
            // Runs from 383 at the nozzle down to 128 at the last point, so blue goes from 191 to
            // 64 and red and green from 47 to 16.
            const int32_t level = -8 * n - (t & 7) + 383;
            // A point advances 1 a frame for 16 frames and then starts over where the point behind
            // it has just arrived, so the stream looks continuous.
            const int32_t rho = (t & 15) + 16 * n;
            const SVector p{static_cast<int16_t>(FOUNTAIN_X + ((plat_geo_sin(angle) * rho * 5) >> 16)),
                            static_cast<int16_t>(FOUNTAIN_Z + ((plat_geo_cos(angle) * rho * 5) >> 16)),
                            static_cast<int16_t>(NOZZLE - (plat_geo_sin(5 * rho) >> 5)), 0};
            plat_geo_load_vertex(&p);
            plat_geo_project_loaded();
            float screen[2];
            plat_geo_get_screen_xy(screen);
            float depth = 0;
            plat_geo_store_z1(&depth);
            const auto rg = static_cast<uint8_t>(level >> 3);
            fx_draw_pixel_at_depth(row, screen[0], screen[1], depth, FxColour{rg, rg, static_cast<uint8_t>(level >> 1)});
        }
    }
}
