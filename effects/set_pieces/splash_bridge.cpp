// Area 106's bridge (65): a standing slab that area code knocks over with signal 1. It tips a
// quarter turn about map z over 16 frames, rebounds for 7 more, then the map's own cell (19, 37)
// shows it lying; with global flag 79 the fall throws up two curtains of water and three ripple
// rings. The object ends 49 frames after the fall.
#include <algorithm>
#include <iterator>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/sound_driver.h"
#include "effects/fx_draw.h"
#include "effects/set_piece.h"
#include "effects/set_pieces/gates.h"
#include "effects/set_pieces/set_piece_view.h"
#include "field/map/cell_objects.h"
#include "field/map/map_window.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"

namespace {

// Runs a one-shot fall as four states of the current object. The first state posts signal 2, and
// the next idles until signal 1 arrives. Falling and settling share step_frames as the index into
// the angle table, while half_mark starts from 0 at the impact and times the water and the
// object's end. The draw functions keep no count of their own: the states hand them an angle,
// level or frame, and all of them draw into the same layer.
constexpr int16_t PIVOT_X = -14272, PIVOT_Z = -11712, PIVOT_H = -1152;
constexpr int16_t WATER = -1016;
constexpr uint8_t FLAG_SPLASH = 79, FLAG_FALLEN = 80;
constexpr int32_t CELL_X = 19, CELL_Z = 37;
constexpr uint8_t LAYER = 5;
constexpr int FALL_FRAMES = 16, REBOUND_END = 23, SPLASH_FRAMES = 49;

// Times 16: the angle, 4096 a turn.
const uint8_t k_fall_angles[24] = {0, 1, 2, 4, 6, 8, 12, 16, 20, 24, 28, 32, 36, 40, 48, 56, 64, 65, 64, 63, 64, 65, 64, 63};
// Corners in cells as (x, map z, height upward).
const uint8_t k_slab_faces[4][4][3] = {
    {{0, 0, 0}, {0, 0, 3}, {0, 2, 0}, {0, 2, 3}},
    {{0, 2, 0}, {0, 2, 3}, {1, 2, 0}, {1, 2, 3}},
    {{0, 0, 3}, {1, 0, 3}, {0, 2, 3}, {1, 2, 3}},
    {{1, 2, 0}, {1, 2, 3}, {1, 0, 0}, {1, 0, 3}},
};
// Order 1 draws face 3 first; the fall switches to it from step 12 and the rebound keeps it.
const uint8_t k_face_order[2][4] = {{0, 1, 2, 3}, {3, 0, 1, 2}};
const uint32_t k_face_codes[4] = {0x12500108, 0x12700109, 0x1280010B, 0x1250010A};
const int8_t k_face_shading[4] = {12, 0, -8, -8};
const uint8_t k_splash_heights[25] = {64,  80,  96,  111, 110, 109, 108, 107, 106, 105, 104, 103, 102,
                                      101, 100, 99,  98,  97,  96,  95,  94,  93,  92,  91,  90};
const uint8_t k_splash_levels[13] = {56, 64, 64, 48, 48, 32, 32, 16, 16, 8, 8, 0, 0};
// (x, map z, height factor).
const uint8_t k_curtains[2][4][3] = {
    {{0, 2, 1}, {3, 2, 1}, {0, 2, 0}, {3, 2, 0}},
    {{3, 2, 1}, {3, 0, 1}, {3, 2, 0}, {3, 0, 0}},
};

int16_t clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }
// An index past the table gives its last angle.
uint8_t fall_angle(int frame) { return k_fall_angles[std::min<size_t>(frame, std::size(k_fall_angles) - 1)]; }

// A geometry-unit point on the screen, through the view as it stands.
void screen_point(int32_t x, int32_t z, int32_t h, float out[2]) {
    // Geometry heights count downward in half units, hence the factor -2: WATER, -1016, becomes
    // 2032 in the high half of the 16.16 height.
    fx_project_point(fx_map_coord(x), fx_map_coord(z), fx_wrap_mul(h, -2 * 0x10000));
    out[0] = g_fx_screen_point[0];
    out[1] = g_fx_screen_point[1];
}

void line(const FxTarget& t, int32_t x0, int32_t z0, int32_t x1, int32_t z1, FxColour c) {
    float a[2], b[2];
    screen_point(x0, z0, WATER, a);
    screen_point(x1, z1, WATER, b);
    fx_draw_line(t, a[0], a[1], b[0], b[1], c, true);
}
// Sixteen segments of a circle of 4 r round (cx, cz), angles `from` to from + 1024.
void quarter_circle(const FxTarget& t, int32_t cx, int32_t cz, int32_t r, int32_t from, FxColour c) {
    // Sine and cosine are scaled to 4096, so the shift by 10 leaves 4 r: at angle 0 the point is
    // (cx, cz + 4 r), at 1024 it is (cx + 4 r, cz).
    auto at = [&](int32_t a, int32_t& x, int32_t& z) {
        x = cx + (plat_geo_sin(a) * r >> 10);
        z = cz + (plat_geo_cos(a) * r >> 10);
    };
    for (int s = 0; s < 16; s++) {
        int32_t x0, z0, x1, z1;
        at(from + 64 * s, x0, z0);
        at(from + 64 * (s + 1), x1, z1);
        line(t, x0, z0, x1, z1, c);
    }
}

void bridge_start() {
    g_set_piece_signal = 2;
    g_current_object->state = 1;
}
void bridge_waiting() {
    if (g_set_piece_signal != 1) return;
    g_current_object->step_frames = 0;
    g_current_object->state = 2;
    // The falling state starts next frame at table entry 0, so the slab is drawn upright twice
    // before it moves.
    fx_draw_bridge_slab(0, 0);
}
void bridge_falling() {
    EffectObject& o = *g_current_object;
    fx_draw_bridge_slab(o.step_frames > 11 ? 1 : 0, fall_angle(o.step_frames) * 16);
    // Steps 0 to 15 are drawn here; step_frames stays at 16, where the settling state picks up the
    // table.
    if (++o.step_frames >= FALL_FRAMES) {
        sys_play_sound_effect(sys_test_flag(g_global_flags, FLAG_SPLASH) ? SET_PIECE_SOUND_OPEN : SET_PIECE_SOUND_CLOSE);
        o.half_mark = 0;
        o.state = 3;
    }
}
void bridge_settling() {
    EffectObject& o = *g_current_object;
    // Zero means that the slab is done. Steps 16 to 22 are drawn, swinging around the quarter turn
    // of 64 x 16 = 1024.
    if (o.step_frames != 0) {
        fx_draw_bridge_slab(1, fall_angle(o.step_frames) * 16);
        o.step_frames++;
    }
    // Reached in the same frame that draws step 22. Clearing step_frames stops the slab's drawing
    // and keeps this block from running again.
    if (o.step_frames == REBOUND_END) {
        sys_set_flag(g_global_flags, FLAG_FALLEN);
        fld_cell_state_on(CELL_X, CELL_Z);
        o.step_frames = 0;
    }
    if (sys_test_flag(g_global_flags, FLAG_SPLASH)) {
        const int n = o.half_mark;
        // The bound also covers the level table: the last n is 24, and 24 / 2 = 12 is its last
        // entry. Height peaks at 111 x 4 = 444 when n is 3.
        if (n < static_cast<int>(std::size(k_splash_heights)))
            fx_draw_splash_curtains(k_splash_heights[n] * 4, k_splash_levels[n / 2]);
        fx_draw_ripples(n);
    }
    // Counted with or without the splash, so the object lives equally long either way.
    if (++o.half_mark >= SPLASH_FRAMES) fld_deactivate_current();
}
const SetPieceFn k_bridge_states[] = {bridge_start, bridge_waiting, bridge_falling, bridge_settling};

}  // namespace

void fx_set_piece_65() { dispatch(k_bridge_states, g_current_object->state); }

void fx_draw_bridge_slab(int order, int32_t angle) {
    const FxTarget layer = fx_to_layer(LAYER);
    fx_draw_mode_page(layer, 149, 0);
    // The vectors hold x, map z, height, so the second angle turns about map z. Corners below are
    // relative to the pivot; the frame must be popped before the curtains, which use area
    // coordinates.
    fx_push_turned_frame(SVector{0, clamp16(-angle), 0, 0}, SVector{PIVOT_X, PIVOT_Z, PIVOT_H, 0});
    for (const uint8_t f : k_face_order[order ? 1 : 0]) {
        for (int k = 0; k < 4; k++) {
            const uint8_t* c = k_slab_faces[f][k];
            g_fx_quad_vertices[k] = SVector{static_cast<int16_t>(c[0] * 128), static_cast<int16_t>(c[1] * 128),
                                            static_cast<int16_t>(-c[2] * 128), 0};
        }
        // The colour level in bits 19 and up follows the turn.
        const int32_t shade = (k_face_shading[f] * angle) >> 11;
        // At the full turn of 1024, face 0 gets 12 x 1024 >> 11 = 6 and its code becomes
        // 0x12800108. A negative shade wraps as unsigned and so subtracts: face 2 gets -4, giving
        // 0x1260010B.
        fx_draw_set_piece_quad(layer, k_face_codes[f] + (static_cast<uint32_t>(shade) << 19));
    }
    fx_pop_turned_frame();
}

void fx_draw_splash_curtains(int32_t height, int32_t level) {
    const FxTarget layer = fx_to_layer(LAYER);
    fx_draw_mode_page(layer, 149, 0);
    for (const auto& curtain : k_curtains) {
        for (int k = 0; k < 4; k++) {
            const uint8_t* c = curtain[k];
            g_fx_quad_vertices[k] = SVector{static_cast<int16_t>(PIVOT_X + 128 * c[0]), static_cast<int16_t>(PIVOT_Z + 128 * c[1]),
                                            clamp16(WATER - c[2] * height), 0};
        }
        // The level's bits are zero in the constant, so the OR sets them without touching the
        // rest.
        fx_draw_set_piece_quad(layer, (static_cast<uint32_t>(level) << 16) | 0xBB009120u);
    }
}

void fx_draw_ripples(int frame) {
    const FxTarget layer = fx_to_layer(LAYER);
    fx_draw_mode_page(layer, 181, 1);
    for (int k = 0; k < 3; k++) {
        // The later rings start at the centre until their turn comes.
        const int32_t r = std::max(frame - 16 * k, 0);
        // At frame 20 the rings have r 20, 4, 0 and b 100, 116, 132. By frame 48 the sums are -40,
        // -24 and -8, which the clamp holds at black instead of letting the byte wrap.
        const auto b = static_cast<uint8_t>(std::clamp((40 - frame) * 5 + 16 * k, 0, 255));
        const FxColour blue = {static_cast<uint8_t>(b / 2), static_cast<uint8_t>(b / 2), b};
        const FxColour grey = {static_cast<uint8_t>(b / 2), static_cast<uint8_t>(b / 2), static_cast<uint8_t>(b / 2)};
        // Each ring is an open outline around two corners of the fallen slab: a side, a quarter
        // circle, the end, another quarter circle. The ends meet because the lines are offset by
        // the same 4 r as the arcs.
        line(layer, -14272, -11456 + 4 * r, -13888, -11456 + 4 * r, blue);
        quarter_circle(layer, -13888, -11456, r, 0, grey);
        line(layer, -13888 + 4 * r, -11712, -13888 + 4 * r, -11456, blue);
        quarter_circle(layer, -13888, -11712, r, 1024, grey);
    }
    fx_draw_mode_page(layer, 181, 0);
}
