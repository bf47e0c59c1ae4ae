// Set pieces that only colour or move one area's scenery: the pulsing blue-green tint of areas
// 171 and 169 (54, 84), the rippling floor of area 104 (61), the water sheet of area 105 that
// comes into view in a story scene and sinks away (64), and the drifting shadows of area 167 (75,
// 76).
#include <cstdlib>

#include "core/data/game_state.h"
#include "effects/effects.h"
#include "effects/scenery/scenery.h"
#include "effects/set_piece.h"
#include "effects/set_pieces/set_piece_view.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/effect_slots.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"

namespace {

constexpr uint8_t FIELD_DRAW_MAP_ROWS = 0x04;

// ---------------------------------------------------------------------------------------------
// The pulsing tint: its phase in `substate`, a step every eighth frame of the clock.

const uint8_t k_pulse_blue[4] = {0, 1, 2, 1};

void pulsing_tint() {
    EffectObject& o = *g_current_object;
    fx_draw_mode_page(fx_to_layer(3), 181, 0);
    static const float k_screen[4][2] = {{0, 0}, {320, 0}, {0, 240}, {320, 240}};
    fx_draw_flat_quad(fx_to_layer(3), k_screen, {0, 48, static_cast<uint8_t>(k_pulse_blue[o.state & 3] * 8)}, true);
    if (g_frame_counter % 8 == 0) o.state = static_cast<uint8_t>((o.state + 1) & 3);
}

// ---------------------------------------------------------------------------------------------
// The water sheet: `substate` 0 waits for the scene, 1 for signal 1, 2 shows it until signal 2,
// 3 sinks it by `timer` until signal 0 ends it.

constexpr uint16_t SHEET_SOUND_RISE = 514, SHEET_SOUND_SINK = 518, SHEET_SOUND_FLOW = 515;
constexpr int8_t SHEET_SCENE_STEP = 12;
constexpr uint8_t SHEET_SCENE_SUBSTEP = 2;

struct SheetRect {
    uint8_t x, z, w, d;  // cells
};
const SheetRect k_sheet_rects[3] = {{13, 23, 10, 16}, {13, 39, 10, 10}, {7, 39, 6, 10}};

void sheet_waiting() {
    if (g_scene_step != SHEET_SCENE_STEP || g_scene_substep != SHEET_SCENE_SUBSTEP) return;
    fx_play_door_sound(SHEET_SOUND_RISE);
    g_current_object->state = 1;
}
void sheet_rising() {
    if (g_set_piece_signal != 1) return;
    g_current_object->state = 2;
    fx_set_piece_64_draw(0);
}
void sheet_shown() {
    if (g_set_piece_signal == 2) {
        fx_play_door_sound(SHEET_SOUND_SINK);
        fx_play_door_sound(SHEET_SOUND_FLOW);
        g_current_object->state = 3;
    }
    fx_set_piece_64_draw(0);
}
void sheet_sinking() {
    EffectObject& o = *g_current_object;
    o.step_frames++;
    const int32_t t = o.step_frames;
    if (g_set_piece_signal == 0) fld_deactivate_current();
    fx_set_piece_64_draw(t);
}
void (*const k_sheet_states[])() = {sheet_waiting, sheet_rising, sheet_shown, sheet_sinking};

// ---------------------------------------------------------------------------------------------
// The drifting shadows

constexpr uint32_t SHADOW_CODE = 0xBB509100;
constexpr int16_t SHADOW_HEIGHT = 2816;

}  // namespace

void fx_set_piece_54() { pulsing_tint(); }
void fx_set_piece_84() { pulsing_tint(); }

// While the signal stands the corners round the view wave, each row three frames behind the one
// before; when it falls they stay where the wave left them.
void fx_set_piece_61() {
    EffectObject& o = *g_current_object;
    if (o.state == 0) {
        fx_corner_wave_take_authored();
        o.state = 2;
    }
    if (g_set_piece_signal == 0) {
        o.state = 2;
        return;
    }
    // A wave that starts again starts from the authored heights.
    const bool restart = o.state == 2;
    o.state = 1;
    const int32_t x0 = fx_high_half(g_view_target_x) - 20, z0 = fx_high_half(g_view_target_z) - 20;
    fx_corner_wave_frame(restart, x0, z0);
    for (int i = 0; i < 35; i++) {
        const int32_t du = fx_corner_wave_offset(3 * i), dv = fx_corner_wave_offset(3 * i + 3);
        const int32_t offset[4] = {du, du, dv, dv};
        for (int j = 0; j < 35; j++) fx_corner_wave_set(x0 + j, z0 + i, offset);
    }
    ObjectHead& leader = g_party_actors[0].head;
    leader.height = fx_with_high_half(leader.height, fld_ground_height(leader.x, leader.z));
    g_map_redraw = 2;
}

void fx_set_piece_64() { dispatch(k_sheet_states, g_current_object->state); }

void fx_set_piece_64_draw(int32_t t) {
    const FxTarget layer = fx_to_layer(5);
    const RectI16 tiles = {96, 16, 16, 16};
    fx_draw_mode_page(layer, 27, 0, &tiles);
    auto world = [t](int32_t cells) { return static_cast<int16_t>((cells * 32 + t) * 4 - 16448); };
    const int16_t h = static_cast<int16_t>(t * 6 - 896);
    for (int k = 0; k < 3; k++) {
        const SheetRect& r = k_sheet_rects[k];
        const int16_t x0 = world(r.x), x1 = world(r.x + r.w), z0 = world(r.z), z1 = world(r.z + r.d);
        SVector v[4] = {{x0, z0, h, 0}, {x1, z0, h, 0}, {x0, z1, h, 0}, {x1, z1, h, 0}};
        // The third rectangle's first corner slides along its diagonal as the sheet sinks.
        if (k == 2) v[0] = {static_cast<int16_t>(x0 + 8 * t), static_cast<int16_t>(z1 + 8 * t), h, 0};
        FxVertex q[4] = {};
        int32_t dq = 0;
        plat_geo_project4_z(&v[0], &v[1], &v[2], &v[3], &q[0].x, &q[1].x, &q[2].x, &q[3].x, &dq);
        const uint8_t u1 = static_cast<uint8_t>(16 * r.w - 1), v1 = static_cast<uint8_t>(16 * r.d - 1);
        q[1].u = q[3].u = u1;
        q[2].v = q[3].v = v1;
        fx_draw_textured_quad(layer, q, {128, 128, 128}, 30918, 123, true);
    }
    const RectI16 whole = {0, 0, 256, 256};
    fx_draw_mode_page(layer, 27, 0, &whole);
}

// Three translucent squares drift along z and start again at the restart row past the last one.
void fx_set_piece_75() {
    EffectObject& o = *g_current_object;
    const int k = (o.parameter - 75) & 1;
    if (o.state == 0) {
        o.velocity_z = ((3 * k + 6) << 9) + (plat_rand() & 255);
        const bool x_half = (o.x & 0xFFFF) != 0;
        o.screen_x = static_cast<int16_t>(x_half ? 0 : 50);
        o.screen_y = static_cast<int16_t>(x_half ? 115 : 170);
        o.z = fx_with_high_half(o.z, static_cast<int16_t>(fx_high_half(o.z) + (plat_rand() & 7)));
        o.state = 1;
    }
    // Frozen and hidden while the draw pass skips the map rows.
    if (!(g_field_draw_flags & FIELD_DRAW_MAP_ROWS)) return;
    o.z = fx_wrap_add(o.z, o.velocity_z);
    if (fx_high_half(o.z) > o.screen_y) o.z = fx_with_high_half(o.z, o.screen_x);
    fx_draw_mode_page(fx_to_layer(6), 149, 0);
    const int32_t r = std::abs(15 - static_cast<int32_t>(g_frame_counter & 31)) + (2 - k) * 256;
    const int32_t x = (o.x >> 9) - 20160, z = (o.z >> 9) - 16320;
    for (int i = 0; i < 3; i++) {
        const int32_t cx = x + 2560 * i, cz = z + 384 * i;
        const int16_t xs[2] = {static_cast<int16_t>(cx - r), static_cast<int16_t>(cx + r)};
        const int16_t zs[2] = {static_cast<int16_t>(cz - r), static_cast<int16_t>(cz + r)};
        for (int c = 0; c < 4; c++) g_fx_quad_vertices[c] = {xs[c & 1], zs[c >> 1], SHADOW_HEIGHT, 0};
        fx_draw_set_piece_quad(fx_to_layer(6), SHADOW_CODE + static_cast<uint32_t>(k));
    }
}
