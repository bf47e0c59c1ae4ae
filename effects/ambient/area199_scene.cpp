// Area 199's scene controller (97): area and story code pace it through g_set_piece_signal, one
// handler per value, and every frame it draws the footprints field actors 1 and 2 leave while
// they walk toward smaller x, and the mist once the view reaches its mark.
#include <algorithm>

#include "effects/ambient/ambient.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/set_piece.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"

// A row holds one print slot for both actors: bytes 0 to 2 are cell x, cell z and an alternate bit
// for field actor 1, bytes 3 to 5 the same for actor 2. TRAIL_NO_PRINT in the x byte marks an
// empty slot, which drawing skips.
uint8_t g_trail_records[TRAIL_PRINTS][6];
// Per actor, the index of its newest print. The two heads advance separately, so the prints that
// share a row need not be of the same age.
uint8_t g_trail_heads[2];

namespace {

constexpr uint8_t BACKDROP_LAYER = 7, GLOW_LAYER = 4;
constexpr uint16_t FIELD_PAGE = 153, FIELD_CLUT = 0x79C0, FLASH_PAGE = 181;
constexpr int32_t MIST_VIEW_X = 5887;
constexpr uint8_t MIST_START = 4;
constexpr int GLOW_SEGMENTS = 64;

// The far texture corner is u + du, v + dv squeezed into bytes. A sprite 256 wide therefore uses
// du 255, and a strip that starts at v 192 uses dv 63: one more would wrap to 0.
struct BackdropSprite {
    int16_t x, y, w, h;
    uint8_t page;
    uint8_t u, v, du, dv;
};
const BackdropSprite k_backdrop[8] = {
    {0, 0, 256, 48, 2, 0, 16, 255, 48},     {256, 0, 64, 48, 2, 0, 64, 64, 48},
    {0, 48, 256, 64, 1, 0, 0, 255, 64},     {256, 48, 64, 32, 1, 0, 0, 64, 32},
    {256, 80, 64, 64, 1, 0, 192, 64, 63},   {256, 144, 64, 64, 1, 64, 192, 64, 63},
    {256, 208, 64, 32, 1, 128, 192, 64, 32}, {0, 112, 256, 128, 1, 0, 64, 255, 128},
};

// Per actor (field actor 1, 2): its print codes on its first and second cell, and the row of
// the second cell.
struct TrailFoot {
    uint8_t first, second;
    int8_t second_dz;
};
const TrailFoot k_feet[2] = {{0x90, 0xA0, 1}, {0x83, 0x73, -1}};
constexpr uint32_t PRINT_CODE = 0x25808000;

uint8_t* print_of(int actor, int n) { return &g_trail_records[n][3 * actor]; }

FxVertex screen_vertex(float x, float y, uint8_t u, uint8_t v) { return {x, y, PRIM_DEFAULT_Z, FX_BLACK, u, v}; }

// A raw-texture quad over a screen rectangle.
void raw_rect(const FxTarget& t, float x0, float y0, float x1, float y1, int u0, int v0, int u1, int v1, uint16_t clut,
              uint16_t page) {
    auto b = [](int n) { return static_cast<uint8_t>(n); };
    const FxVertex v[4] = {screen_vertex(x0, y0, b(u0), b(v0)), screen_vertex(x1, y0, b(u1), b(v0)),
                           screen_vertex(x0, y1, b(u0), b(v1)), screen_vertex(x1, y1, b(u1), b(v1))};
    fx_draw_raw_textured_quad(t, v, clut, page, false);
}

// All prints off with both heads at 0; record 0's feet as a fresh walk starts them.
void trail_reset() {
    for (auto& r : g_trail_records) r[0] = r[3] = TRAIL_NO_PRINT;
    g_trail_heads[0] = g_trail_heads[1] = 0;
    // A new print flips the bit of the one before it, so actor 1's first print gets 0 and actor
    // 2's gets 1.
    g_trail_records[0][2] = 1;
    g_trail_records[0][5] = 0;
}

// A print's cell, if it shows on screen (true), gets a copy of its cell quad textured with `code`.
bool draw_print(int32_t x, int32_t z, uint32_t code) {
    const PrimTexturedQuad* cell = fld_cell_prim(x, z);
    if (!cell) return false;
    auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
    plat_init_textured_quad(q);
    plat_set_raw_texture(q, 1);
    for (int k = 0; k < 4; k++) {
        q->v[k].x = cell->v[k].x;
        q->v[k].y = cell->v[k].y;
        q->v[k].z = cell->v[k].z;
    }
    fld_draw_map_sprite(code, q, 1);
    // The shifts go through uint32_t because z can be -1: actor 2's second cell lies one row
    // before a print at z 0.
    fx_commit(fx_at_row(static_cast<int32_t>(static_cast<uint32_t>(x) << 16),
                        static_cast<int32_t>(static_cast<uint32_t>(z) << 16), 0),
              sizeof(PrimTexturedQuad));
    return true;
}

void signal_idle() {
    // The view has to stand exactly on the mark in a frame with signal 0. The start value is not 0
    // because fx_scene_mist, run later in the same frame, takes state 0 as no mist.
    if (g_view_pos_x == MIST_VIEW_X) g_current_object->state = MIST_START;
}
void signal_scroll() {
    EffectObject& o = *g_current_object;
    // One pixel up every fourth frame: from the 84 set by signal_reset the offset reaches 0 after
    // 84 * 4 = 336 frames, then goes negative for as long as the signal stays.
    if ((g_frame_counter & 3) == 0) o.x = fx_wrap_sub(o.x, 1);
    fx_scene_backdrop(o.x);
}
void signal_still() { fx_scene_backdrop(0); }
// o.z is both the clock and the backdrop's offset. It rises by 1 up to 97 and by 2 after that, so
// from 0 it stands at 129 after 97 + 16 = 113 frames, and the flash starts on the next. Another 64
// frames bring it to 257, where it stays while the flash goes on.
void signal_flash() {
    EffectObject& o = *g_current_object;
    const int32_t c = o.z;
    if (c > 256) {
        fx_scene_flash();
    } else if (c > 128) {
        fx_scene_flash();
        o.z = c + 2;
    } else {
        o.z = c < 97 ? c + 1 : c + 2;
    }
    fx_scene_backdrop(o.z);
}
void signal_reset() {
    EffectObject& o = *g_current_object;
    o.z = 0;
    o.x = 84;
    o.height = 0;
    const uint8_t first[2][3] = {{126, 20, 1}, {84, 19, 0}};
    // Seeds record 0 without touching the heads, so these count as the newest prints just while
    // both heads are 0, as trail_reset leaves them. Actor 1 must then get below x 126, and actor 2
    // below 84, to add a print.
    for (int a = 0; a < 2; a++) std::copy(first[a], first[a] + 3, print_of(a, 0));
    g_set_piece_signal = 0;
}
void signal_clear_then_scroll() {
    // The clear sets the signal to 0, so the 1 has to be written after it. Scrolling starts with
    // the next frame's dispatch.
    fx_trail_clear();
    g_set_piece_signal = 1;
}
// Indexed by signal value, so the order is fixed. Handlers 1 to 3 repeat until other code changes
// the signal; 4, 5 and 6 run for one frame and rewrite it themselves.
const SetPieceFn k_signal_handlers[] = {signal_idle,  signal_scroll, signal_still, signal_flash,
                                             signal_reset, signal_clear_then_scroll, fx_trail_clear};

}  // namespace

void fx_set_piece_97() {
    EffectObject& o = *g_current_object;
    // A placement starts a walk of its own: zeroed records would read as prints at (0, 0) and an
    // earlier visit's heads would survive.
    if (o.sub_state == 0) {
        trail_reset();
        o.sub_state = 1;
    }
    // The handler runs first so that a cleared or reseeded trail, or a mist just started, already
    // counts in this frame's drawing below.
    dispatch(k_signal_handlers, g_set_piece_signal);
    fx_trail_update();
    fx_scene_mist();
}

void fx_scene_backdrop(int32_t scroll) {
    if (!(g_field_draw_flags & 4)) return;
    const FxTarget layer = fx_to_layer(BACKDROP_LAYER);
    const RectI16 tile = {16, 0, 16, 16}, page = {0, 0, 256, 256};
    fx_draw_mode_page(layer, FIELD_PAGE, 0, &tile);
    // Two rectangles cover the 320 pixels because texture coordinates are bytes and cannot run
    // past 255.
    raw_rect(layer, 0, 0, 256, 256, 0, 0, 255, 255, FIELD_CLUT, FIELD_PAGE);
    raw_rect(layer, 256, 0, 320, 256, 0, 0, 64, 255, FIELD_CLUT, FIELD_PAGE);
    fx_draw_mode_page(layer, FIELD_PAGE, 0, &page);
    const float s = static_cast<float>(scroll);
    for (const BackdropSprite& b : k_backdrop) {
        // Page 1 gives (448 >> 6) | 0x90 = 0x97 and palette 486 * 64 = 0x7980; page 2 gives 0x99
        // and 0x79C0, the same pair as FIELD_PAGE and FIELD_CLUT.
        const uint16_t tpage = static_cast<uint16_t>((((b.page * 128 + 320) >> 6) & 15) | 0x90);
        const uint16_t clut = static_cast<uint16_t>((b.page + 485) * 64);
        raw_rect(layer, b.x, b.y + s, b.x + b.w, b.y + s + b.h, b.u, b.v, b.u + b.du, b.v + b.dv, clut, tpage);
    }
}

void fx_trail_update() {
    for (int a = 0; a < 2; a++) {
        const ObjectHead& actor = g_field_actors[1 + a].head;
        // The high half is the cell, and a quarter cell is added first: with the newest print at x
        // 126, an actor at 125.75 still counts as 126, and a new print comes just below that.
        const int32_t x = fx_wrap_add(actor.x, 0x4000) >> 16;
        const uint8_t* newest = print_of(a, g_trail_heads[a]);
        // Walking back toward larger x adds nothing until the actor passes its newest print again.
        if (x < newest[0]) {
            const uint8_t alternate = static_cast<uint8_t>((newest[2] - 1) & 1);
            // The mask wraps the ring, which needs TRAIL_PRINTS to be a power of two; the slot it
            // lands on is overwritten.
            g_trail_heads[a] = static_cast<uint8_t>((g_trail_heads[a] + 1) & (TRAIL_PRINTS - 1));
            uint8_t* p = print_of(a, g_trail_heads[a]);
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(static_cast<uint32_t>(actor.z) >> 16);
            p[2] = alternate;
        }
        const TrailFoot& foot = k_feet[a];
        for (int n = 0; n < TRAIL_PRINTS; n++) {
            const uint8_t* p = print_of(a, n);
            if (p[0] == TRAIL_NO_PRINT) continue;
            const uint32_t alt = p[2];
            // The second cell is tried only if the first one showed. For actor 1 with bit 1 the
            // codes are 0x25808091 and 0x258080A1.
            if (draw_print(p[0], p[1], PRINT_CODE + foot.first + alt))
                draw_print(p[0], p[1] + foot.second_dz, PRINT_CODE + foot.second + alt);
        }
    }
}

void fx_trail_clear() {
    trail_reset();
    g_set_piece_signal = 0;
}

void fx_scene_flash() {
    EffectObject& o = *g_current_object;
    fx_draw_mode_page(fx_to_layer(GLOW_LAYER), FLASH_PAGE, 1);
    // Held at 255, since a wrap to 0 would play the flash again from its start.
    if (o.step_frames != 255) o.step_frames++;
    const int32_t k = o.step_frames;
    const int32_t d = std::max(k - 20, 0);
    // The disc sinks a pixel a frame and keeps radius 32 until k is 20. Then it grows to full
    // brightness at k = 31 and to radius 500 at k = 44.
    fx_glow_disc(130, k + 10, std::min(20 * d + 32, 500), std::min(12 * d + 128, 255));
    const int32_t b = std::min(12 * k, 48);
    const int32_t rings[4][2] = {{64, 9}, {32, 8}, {8, 6}, {16, 4}};
    for (const auto& ring : rings) {
        // Rings slide along one line through the disc's centre: at k = 1 the first is 29 * 9 = 261
        // pixels out, at k = 30 all four meet the centre, and later they pass to the other side.
        const int32_t along = (30 - k) * ring[1];
        fx_glow_ring(130 + plat_geo_sin(256) * along / 4096, k + 10 + plat_geo_cos(256) * along / 4096, ring[0], b);
    }
}

namespace {

// The point `r` pixels from (cx, cy) toward angle a (4096 a turn), truncated toward zero.
FxVertex glow_point(int32_t cx, int32_t cy, int32_t a, int32_t r, uint8_t grey) {
    return {static_cast<float>(cx + plat_geo_sin(a) * r / 4096), static_cast<float>(cy + plat_geo_cos(a) * r / 4096),
            PRIM_DEFAULT_Z, FxColour{grey, grey, grey}, 0, 0};
}

}  // namespace

void fx_glow_disc(int32_t cx, int32_t cy, int32_t radius, int32_t brightness) {
    const FxTarget layer = fx_to_layer(GLOW_LAYER);
    const auto g = static_cast<uint8_t>(brightness);
    // 64 wedges of 64 units make the 4096 of a full turn; grey at the centre fades to black at the
    // rim.
    for (int n = 0; n < GLOW_SEGMENTS; n++) {
        const FxVertex v[3] = {glow_point(cx, cy, 0, 0, g), glow_point(cx, cy, 64 * n, radius, 0),
                               glow_point(cx, cy, 64 * (n + 1), radius, 0)};
        fx_draw_gouraud_triangle(layer, v, true);
    }
}

// Brightness peaks at the radius and falls to black 2 pixels outside and 8 inside. Below radius 8
// the inner edge would cross the centre; the smallest ring used here is exactly 8.
void fx_glow_ring(int32_t cx, int32_t cy, int32_t radius, int32_t brightness) {
    const FxTarget layer = fx_to_layer(GLOW_LAYER);
    const auto g = static_cast<uint8_t>(brightness);
    for (int n = 0; n < GLOW_SEGMENTS; n++) {
        const int32_t a0 = 64 * n, a1 = 64 * (n + 1);
        const FxVertex outer[4] = {glow_point(cx, cy, a0, radius + 2, 0), glow_point(cx, cy, a1, radius + 2, 0),
                                   glow_point(cx, cy, a0, radius, g), glow_point(cx, cy, a1, radius, g)};
        fx_draw_gouraud_quad(layer, outer, true);
        const FxVertex inner[4] = {glow_point(cx, cy, a0, radius, g), glow_point(cx, cy, a1, radius, g),
                                   glow_point(cx, cy, a0, radius - 8, 0), glow_point(cx, cy, a1, radius - 8, 0)};
        fx_draw_gouraud_quad(layer, inner, true);
    }
}

void fx_scene_mist() {
    EffectObject& o = *g_current_object;
    if (o.state == 0) return;
    fx_draw_mist(o.state, FxMistLayout{2, 1, -1, 0, 1, -32});
    // The byte wraps from 252 to 0, which ends the mist: started at 4, it is drawn for 63 frames.
    o.state = static_cast<uint8_t>(o.state + 4);
}
