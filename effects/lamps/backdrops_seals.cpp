// Shows tied to a story moment: area 23's sky behind the map (1), area 42's rising seal (11), the
// barriers of areas 95 and 96 (17, 18), area 119's light column (86) and its jets (87, 88).
#include <algorithm>
#include <cstdlib>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/lamps/lamps.h"
#include "effects/set_piece.h"
#include "effects/set_pieces/set_piece_view.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"

namespace {

constexpr uint16_t SOUND_SHOW = 514;
constexpr uint16_t PAGE_GRADIENT = 149, PAGE_WASH = 181;

EffectObject& self() { return *g_current_object; }
uint8_t& timer() { return self().step_frames; }
// Index into the set piece's state table. Each handler writes the number of the handler to run
// next, so reordering a table means changing the numbers written here and there too.
uint8_t& state() { return self().state; }
// The colour level of the seal and barriers, and the jet spawner's next place: the owner byte.
uint8_t& owner() { return self().parameter; }
bool global_flag(uint8_t n) { return sys_test_flag(g_global_flags, n) != 0; }
// Vertices hold 16-bit coordinates. An oversized value stops at the limit, where a bare cast would
// wrap it to the opposite side.
int16_t clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }
// Cells become 16.16 fixed point, so cell 63 gives 0x3F0000. The shift is done unsigned so that a
// negative cell does not shift a negative signed value.
int32_t cell_word(int32_t c) { return static_cast<int32_t>(static_cast<uint32_t>(c) << 16); }

// A flat tile from (x0, z0) to (x1, z1) at height h (geometry units), linked at cell (cx, cz).
void flat_tile(int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t h, uint32_t code, int cx, int cz, int offset) {
    const int16_t hh = clamp16(h);
    // Corner order is row by row, not around the edge: x varies first, then z. The column's quads
    // below use the same order.
    g_fx_quad_vertices[0] = SVector{clamp16(x0), clamp16(z0), hh, 0};
    g_fx_quad_vertices[1] = SVector{clamp16(x1), clamp16(z0), hh, 0};
    g_fx_quad_vertices[2] = SVector{clamp16(x0), clamp16(z1), hh, 0};
    g_fx_quad_vertices[3] = SVector{clamp16(x1), clamp16(z1), hh, 0};
    fx_draw_set_piece_quad(fx_at_row(cell_word(cx), cell_word(cz), offset), code);
}

// ---------------------------------------------------------------------------------------------
// Sky (1): the sunset counter lives in screen_x.

constexpr int16_t SUNSET_END = 191;

// The area's effect state is the only control. State 1 rewinds the counter on each frame it lasts,
// so state 2 starts its sunset from 0; in other states nothing is drawn and the counter keeps its
// value.
void sky() {
    int16_t& counter = self().screen_x;
    switch (g_area_effect_state) {
    case 1:
        counter = 0;
        fx_draw_vertical_gradient(64, 90, 255);
        break;
    case 2: {
        if (counter < SUNSET_END) counter++;
        const int32_t v = std::clamp<int32_t>(counter, 0, SUNSET_END);
        // Blue falls twice as fast as red climbs: at v = 127 it is 1, at 128 it would be -1 and is
        // held at 0. Red ends at 191 + 64 = 255, so raising SUNSET_END would overflow its byte.
        const int32_t blue = 255 - 2 * v;
        fx_draw_vertical_gradient(static_cast<uint8_t>(v + 64), 90, static_cast<uint8_t>(blue < 1 ? 0 : blue));
        fx_draw_red_wash(v);
        break;
    }
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Seal (11).

struct SealTile {
    uint8_t x, z;
    int8_t row_offset;
};
const SealTile k_seal_tiles[18] = {{21, 18, 0}, {23, 18, 0}, {21, 20, 0}, {23, 20, 0}, {21, 22, 0}, {23, 22, 0},
                                   {19, 24, 3}, {21, 24, 3}, {23, 24, 3}, {25, 24, 3}, {19, 26, 2}, {21, 26, 2},
                                   {23, 26, 2}, {25, 26, 2}, {19, 28, 0}, {21, 28, 0}, {23, 28, 0}, {25, 28, 0}};
constexpr uint8_t SEAL_FLAG = 17;
constexpr uint32_t SEAL_CODE = 0xB600B100, SEAL_FULL = 0x800000;
// At 4 units a frame the full-colour stage takes 33 frames, from -384 to -252, the first value
// past SEAL_RAISED. The fade then takes 32 frames to -124, just as its level runs out.
constexpr int32_t SEAL_START = -384, SEAL_RAISED = -255, SEAL_DONE = -127;
constexpr int8_t ROUTINE_NEXT = 4;

void seal_wait() {
    if (!global_flag(SEAL_FLAG)) return;
    sys_play_sound_effect(SOUND_SHOW);
    self().height = SEAL_START;
    owner() = 128;
    timer() = 0;
    state() = 1;
    fx_draw_seal_tiles(self().height, SEAL_FULL);
}
void seal_rising() {
    fx_draw_seal_tiles(self().height, SEAL_FULL);
    self().height = fx_wrap_add(self().height, 4);
    if (self().height >= SEAL_RAISED) state() = 2;
}
void seal_fading() {
    // Dropping the low three bits and shifting by 19 puts the level in bits 16 to 23 in steps of
    // 8. The starting level 128 gives 16 << 19 = 0x800000, equal to SEAL_FULL, so the fade begins
    // without a jump.
    fx_draw_seal_tiles(self().height, static_cast<uint32_t>(owner() >> 3) << 19);
    self().height = fx_wrap_add(self().height, 4);
    // 32 fading frames at 4 each take the level from 128 to exactly 0. Changing this step, the
    // height step or SEAL_DONE alone would cut the fade short or wrap the byte back to bright.
    owner() = static_cast<uint8_t>(owner() - 4);
    if (self().height < SEAL_DONE) return;
    // The event routine's state moves on only here, after the last frame of tiles has been drawn.
    g_event_routine_state = ROUTINE_NEXT;
    fld_deactivate_current();
}
const SetPieceFn k_seal_states[] = {seal_wait, seal_rising, seal_fading};

// ---------------------------------------------------------------------------------------------
// Barriers (17, 18).

constexpr uint32_t BARRIER_CODE = 0xB600B102;
constexpr int32_t BARRIER_DOWN = -256, BARRIER_GONE = -191;
constexpr uint8_t ATTR_BARRIER = 16, BARRIER_HOLD = 10;

bool barrier_95_open() {
    return global_flag(34) || (global_flag(33) && g_event_module >= 0 && g_event_module < 8);
}
bool barrier_96_open() { return global_flag(32); }

void barrier_cells(uint8_t code) {
    fld_set_attr_grid(69, 60, code);
    fld_set_attr_grid(70, 60, code);
}

// The opening test is a template argument, so both areas share the same states, cells and tiles
// and each gets its own state table.
template <bool (*Open)()>
struct Barrier {
    static void start() {
        // If the condition already holds on arrival, the area state is set and the object ends
        // before any cell is marked or tile drawn.
        if (Open()) {
            g_area_effect_state = 1;
            fld_deactivate_current();
            return;
        }
        barrier_cells(ATTR_BARRIER);
        fx_draw_barrier_tiles(BARRIER_DOWN, 128);
        state() = 1;
    }
    static void closed() {
        if (!Open()) return;
        // The area state changes as soon as the condition holds, while the two cells keep their
        // barrier attribute for the 10 frames of the hold.
        g_area_effect_state = 1;
        self().height = BARRIER_DOWN;
        owner() = 128;
        timer() = BARRIER_HOLD;
        state() = 2;
        fx_draw_barrier_tiles(BARRIER_DOWN, 128);
    }
    static void holding() {
        fx_draw_barrier_tiles(self().height, 128);
        if (--timer() != 0) return;
        barrier_cells(0);
        state() = 3;
    }
    static void sinking() {
        // The mask rounds the level down to a multiple of 8: 128 is drawn as 128, 126 to 120 as
        // 120, 118 as 112. This level also sets the tile depth, so the strip narrows as it fades.
        fx_draw_barrier_tiles(self().height, owner() & 248);
        self().height = fx_wrap_add(self().height, 1);
        owner() = static_cast<uint8_t>(owner() - 2);
        // The height passes from -256 to -191 in 65 frames. The last one draws level 0; the
        // subtraction after it wraps the byte to 254, which is harmless because the object ends in
        // the same call.
        if (self().height >= BARRIER_GONE) fld_deactivate_current();
    }
};
template <bool (*Open)()>
constexpr SetPieceFn k_barrier_states[] = {Barrier<Open>::start, Barrier<Open>::closed, Barrier<Open>::holding,
                                           Barrier<Open>::sinking};

// ---------------------------------------------------------------------------------------------
// Light column (86).

constexpr uint16_t COLUMN_CLUT = 30922;
constexpr int32_t COLUMN_X = -8000;
const int32_t k_column_z[3] = {-8480, -8384, -8288};

void column_wait() {
    if (g_area_effect_state != 0) state() = 1;
}
void column_show() {
    const int32_t t = timer();
    // Ramps up by 4 a frame to 124 at t = 31, holds 128 from 32 to 88, then falls from 124 at t =
    // 89 to 0 at t = 120, the last frame drawn.
    const int32_t v = t < 32 ? 4 * t : t < 89 ? 128 : 4 * (120 - t);
    fx_draw_set_piece_column(std::max(v, 0));
    if (t >= 120) {
        fld_deactivate_current();
        return;
    }
    timer()++;
}
const SetPieceFn k_column_states[] = {column_wait, column_show};

// ---------------------------------------------------------------------------------------------
// Jet spawner (87) and jets (88).

constexpr uint8_t SET_PIECE_KIND = 24, JET_SUB_KIND = 88;
constexpr uint32_t JET_CODE = 0xBA009124;
// In sixteenths of a cell.
const uint16_t k_jet_places[8][2] = {{0x70, 0x360}, {0x50, 0x340}, {0x70, 0x330}, {0x80, 0x350},
                                     {0x58, 0x358}, {0x78, 0x358}, {0x50, 0x330}, {0x78, 0x340}};

void spawner_wait() {
    if (g_area_effect_state == 0) return;
    // A count of 1 makes the first jet due on the next frame, since spawner_run decrements before
    // it tests.
    timer() = 1;
    owner() = 0;
    state() = 1;
}
void spawner_run() {
    if (g_area_effect_state == 0) {
        fld_deactivate_current();
        return;
    }
    if (--timer() != 0) return;
    // Keeps hold of the spawner across the spawn call. The current object is put back before
    // timer() and owner() are used again, as both act on whatever object is current.
    EffectObject& me = self();
    EffectObject* jet = fx_spawn_effect(SET_PIECE_KIND);
    if (!jet) return;  // the timer wraps: the next try is 255 frames on
    const uint8_t place = owner() & 7;
    jet->mode = JET_SUB_KIND;
    jet->state = 0;
    // Sixteenths of a cell shifted by 12 give 16.16 cells: 0x70 becomes 0x70000, which is cell 7.
    jet->x = static_cast<int32_t>(k_jet_places[place][0]) << 12;
    jet->z = static_cast<int32_t>(k_jet_places[place][1]) << 12;
    g_current_object = &me;
    // The next jet comes 20 to 35 frames later. A jet lasts longer than that, so several can be
    // alive at once, each with its own timer and state.
    timer() = static_cast<uint8_t>(20 + (plat_rand() & 15));
    owner() = static_cast<uint8_t>((place + 1) & 7);
}
const SetPieceFn k_spawner_states[] = {spawner_wait, spawner_run};

void jet_start() {
    timer() = 0;
    sys_play_sound_effect(SOUND_SHOW);
    state() = 1;
}
void jet_grow() {
    fx_draw_jet(timer());
    if (++timer() < 8) return;
    timer() = 0;
    state() = 2;
}
void jet_hold() {
    fx_draw_jet(7);
    // Leaves the timer at 31 on purpose for jet_shrink, which counts down from it: 31 >> 2 is 7,
    // the size held here, so the size does not jump.
    if (++timer() >= 31) state() = 3;
}
void jet_shrink() {
    fx_draw_jet(timer() >> 2);
    // Timer values 31 down to 8 are drawn, four frames for each size from 7 to 2. The jet ends
    // there and is not drawn at sizes 1 or 0.
    if (--timer() < 8) fld_deactivate_current();
}
const SetPieceFn k_jet_states[] = {jet_start, jet_grow, jet_hold, jet_shrink};

}  // namespace

void fx_set_piece_sky_gradient() { sky(); }
void fx_set_piece_rising_seal() { dispatch(k_seal_states, state()); }
void fx_set_piece_barrier_95() { dispatch(k_barrier_states<barrier_95_open>, state()); }
void fx_set_piece_barrier_96() { dispatch(k_barrier_states<barrier_96_open>, state()); }
void fx_set_piece_light_column() { dispatch(k_column_states, state()); }
void fx_set_piece_jet_spawner() { dispatch(k_spawner_states, state()); }
void fx_set_piece_jet() { dispatch(k_jet_states, state()); }

void fx_draw_vertical_gradient(uint8_t r, uint8_t g, uint8_t b) {
    fx_draw_mode_page(fx_to_layer(7), PAGE_GRADIENT, 1);
    fx_draw_gouraud_rect(fx_to_layer(7), 0, 0, 319, 239, FxColour{r, g, b}, FX_BLACK, false);
}

void fx_draw_red_wash(int32_t v) {
    fx_draw_mode_page(fx_to_layer(3), PAGE_WASH, 0);
    const float screen[4][2] = {{0, 0}, {320, 0}, {0, 240}, {320, 240}};
    fx_draw_flat_quad(fx_to_layer(3), screen, FxColour{static_cast<uint8_t>(v / 8), 0, 0}, true);
}

void fx_draw_seal_tiles(int32_t height, uint32_t colour_bits) {
    for (const SealTile& t : k_seal_tiles) {
        // Cells are 128 units wide with cell 128 at the origin. Each tile spans 256 units, two
        // cells, so entries two cells apart meet exactly: cell 21 ends at -13632, where cell 23
        // begins.
        const int32_t x = t.x * 128 - 16384, z = t.z * 128 - 16384;
        flat_tile(x - 192, z - 192, x + 64, z + 64, height, colour_bits | SEAL_CODE, t.x, t.z, t.row_offset);
    }
}

void fx_draw_barrier_tiles(int32_t height, int32_t level) {
    constexpr int BARRIER_Z = 61;
    const uint32_t code = (static_cast<uint32_t>(level & 0xFF) << 16) | BARRIER_CODE;
    const int32_t z = BARRIER_Z * 128 - 16384 - 64;
    // Fifteen tiles, each one cell wide, form the strip, though only cells 69 and 70 carry the
    // barrier attribute.
    for (int x = 66; x <= 80; x++) {
        const int32_t gx = x * 128 - 16384;
        flat_tile(gx - 64, z - level, gx + 64, z + level, height, code, x, BARRIER_Z, -1);
    }
}

void fx_draw_set_piece_column(int32_t v) {
    const int32_t f = static_cast<int32_t>(g_frame_counter & 7);
    for (int k = 0; k < 3; k++) {
        const int32_t z = k_column_z[k];
        for (int i = 0; i < 8; i++) {
            // Width, height, sway phase and colour all advance so that 8 steps of f equal one step
            // of i. Ring 0 grows from 24 towards 40, ring 1's starting width, so the rings flow
            // outward without a jump when f wraps. Change one multiplier and its partner must
            // follow.
            const int32_t w = 2 * f + 24 + 16 * i;
            const int32_t s = plat_geo_sin(16 * f + 128 * i) >> 5;
            // All three columns sway together in x; in z the first goes against s, the middle
            // stays still and the last goes with it.
            const int32_t cx = COLUMN_X + s, cz = z + (k - 1) * s;
            const int16_t h = clamp16((-50 - 8 * i - f) * 8);
            g_fx_quad_vertices[0] = SVector{clamp16(cx - w), clamp16(cz - w), h, 0};
            g_fx_quad_vertices[1] = SVector{clamp16(cx + w), clamp16(cz - w), h, 0};
            g_fx_quad_vertices[2] = SVector{clamp16(cx - w), clamp16(cz + w), h, 0};
            g_fx_quad_vertices[3] = SVector{clamp16(cx + w), clamp16(cz + w), h, 0};
            FxVertex q[4];
            const uint8_t us[2] = {224, 255}, vs[2] = {48, 79};
            int32_t cue = 0;
            float screen[4][2];
            plat_geo_project4(&g_fx_quad_vertices[0], &g_fx_quad_vertices[1], &g_fx_quad_vertices[2],
                              &g_fx_quad_vertices[3], screen[0], screen[1], screen[2], screen[3], &cue);
            for (int c = 0; c < 4; c++) q[c] = FxVertex{screen[c][0], screen[c][1], 0.01f, FX_BLACK, us[c & 1], vs[c >> 1]};
            // At v = 128 the innermost ring starts at 126 and the outermost reaches 126 - 112 - 14
            // = 0, so it has faded out when the cycle restarts.
            const uint8_t rb = static_cast<uint8_t>(std::max(0, (126 * v - 16 * v * i - 2 * f * v) / 128));
            const uint8_t g = static_cast<uint8_t>(std::max(0, (63 * v - 8 * v * i - f * v) / 128));
            fx_draw_textured_quad(fx_to_layer(4), q, FxColour{rb, g, rb}, COLUMN_CLUT, 59, true);
        }
        const SVector glow = {COLUMN_X, clamp16(z), -448, 0};
        // The size runs 19, 18, 17, 16, 17, 18, 19, 20, changing every third frame, with each
        // column one step ahead of the one before.
        const int32_t r = std::abs(3 - static_cast<int32_t>((g_frame_counter / 3 + static_cast<uint32_t>(k)) & 7)) + 16;
        const FxColour c = {static_cast<uint8_t>(96 * v / 128), static_cast<uint8_t>(48 * v / 128),
                            static_cast<uint8_t>(96 * v / 128)};
        fx_lamp_light_square(fx_at_row(cell_word(63), cell_word(61), 1), glow, r, c, COLUMN_CLUT);
    }
}

void fx_draw_jet(int32_t a) {
    const EffectObject& o = self();
    // The limit of 7 also keeps the divisor 8 - s below at 1 or more.
    const int32_t s = std::clamp(a, 0, 7);
    const int32_t f = static_cast<int32_t>(g_frame_counter & 1);
    const int32_t gx = fx_geo_units(o.x), gz = fx_geo_units(o.z);
    for (int i = 0; i < 8; i++) {
        // Sprites stand 8 * s units apart, and f shifts them by half that gap on alternate frames.
        // At size 0 all eight share one point.
        const SVector p = {clamp16(gx), clamp16(gz), clamp16(-128 - (4 * f + 8 * i) * s), 0};
        float screen[2];
        int32_t cue = 0;
        plat_geo_project(&p, screen, &cue);
        const int32_t half = (std::min(i, 4) * s) / 2 + 4 * f * s / 16 + 4;
        // Brightness falls along the jet and grows with its size: the first sprite at f = 0 gets
        // 0x7E0000 at size 7 and an eighth of it at size 0. The mask on the next line keeps stray
        // low bits of the quotient out of JET_CODE.
        const int32_t q = ((0x1F80000 - 0x400000 * i - 0x200000 * f) / 4) / (8 - s);
        const uint32_t code = (static_cast<uint32_t>(q) & 0xF80000) | JET_CODE;
        auto* packet = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
        plat_init_textured_quad(packet);
        const float h = static_cast<float>(half);
        for (int k = 0; k < 4; k++) {
            // One projected point serves all four corners, so the sprite faces the screen squarely
            // and its size is in pixels, whatever its distance.
            packet->v[k].x = screen[0] + ((k & 1) ? h : -h);
            packet->v[k].y = screen[1] + ((k & 2) ? h : -h);
        }
        plat_geo_store_z_textured_quad_one(packet);
        fld_draw_map_sprite(code, packet, 1);
        // Halving green gives the two-to-one ratio that the column's colours also have. It has to
        // come after the calls that fill in the packet and before the commit.
        packet->head.g = static_cast<uint8_t>(packet->head.g / 2);
        fx_commit(fx_at_row(o.x, o.z, 1), sizeof(PrimTexturedQuad));
    }
}
