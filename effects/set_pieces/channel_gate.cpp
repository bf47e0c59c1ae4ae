// Area 173's channel fill (90): on signal 2 the channel's tiles change row by row from map row
// 71 to 96, then its animation loops in video memory. The split gate (91): on signal 2 its halves
// slide three cells apart in three stages and its back row sinks; entered again open, it waits
// for signal 2 and closes.
#include "effects/set_pieces/channel_gate.h"

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/set_piece.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"

float g_gate_offset_x;
float g_gate_offset_h;

namespace {

void next_substate() { g_current_object->state++; }

// --- the channel 90 ---

constexpr uint8_t FLAG_CHANNEL = 128;
constexpr uint8_t CHANNEL_SIGNAL = 2;
constexpr int CHANNEL_FIRST_ROW = 71;
constexpr int CHANNEL_FILL_FRAMES = 208;  // 26 rows of 8 frames
const uint8_t k_channel_edge_tile[2][3] = {{5, 4, 3}, {11, 10, 9}};
const uint8_t k_channel_base[2][3] = {{48, 64, 80}, {192, 208, 224}};
// Animation rows of the two loops.
const int16_t k_loop_a[4] = {0, 144, 96, 144};
const int16_t k_loop_b[4] = {192, 144, 96, 144};

// The tile number (low byte) of a cell's tile word changed, and its visible quads refilled.
void set_tile_number(int x, int z, uint32_t layer, uint8_t tile) {
    const uint32_t word = (fld_cell_tile_word(x, z, layer) & ~0xFFu) | tile;
    fld_set_cell_tile_word(x, z, layer, word);
    const uint32_t now = fld_cell_tile_word(x, z, layer);
    // A cell's second word belongs to its +z wall, or to its +x wall when it shows no +z wall.
    if (!fld_refill_cell_quad(x, z, layer, now, true) && layer == 1) fld_refill_cell_quad(x, z, 2, now, true);
}

void channel_init() {
    EffectObject& o = *g_current_object;
    o.step_frames = 0;
    o.state = sys_test_flag(g_global_flags, FLAG_CHANNEL) ? 5 : 1;
}
void channel_wait() {
    if (g_set_piece_signal == CHANNEL_SIGNAL) next_substate();
}
void channel_fill() {
    EffectObject& o = *g_current_object;
    const uint8_t t = o.step_frames;
    // A timer left by another kind past the last row skips to the end.
    if (t < CHANNEL_FILL_FRAMES) fx_channel_rows(t >> 3, (t >> 2) & 1);
    if (++o.step_frames >= CHANNEL_FILL_FRAMES) next_substate();
}
void channel_filled() {
    EffectObject& o = *g_current_object;
    sys_set_flag(g_global_flags, FLAG_CHANNEL);
    o.step_frames = 0;
    fx_channel_copy(192, 0);
    set_tile_number(17, 97, 0, 230);
    set_tile_number(18, 97, 0, 231);
    next_substate();
}
// Four frames of six each; a timer past the loop's 24 starts it over at its next sixth frame.
void channel_loop(const int16_t (&rows)[4], int dy) {
    EffectObject& o = *g_current_object;
    o.step_frames++;
    if (o.step_frames % 6 != 0) return;
    if (o.step_frames >= 24) o.step_frames = 0;
    fx_channel_copy(rows[o.step_frames / 6], dy);
}
void channel_loop_a() { channel_loop(k_loop_a, 192); }
void channel_loop_b() { channel_loop(k_loop_b, 0); }

const SetPieceFn k_channel_states[] = {channel_init, channel_wait, channel_fill, channel_filled, channel_loop_a,
                                       channel_loop_b};

// --- the split gate 91 ---

constexpr uint8_t FLAG_GATE = 129;
constexpr uint8_t GATE_SIGNAL_WAITING = 3;
constexpr uint16_t GATE_SOUND_PARTED = 518;

void draw_parts(float left, float right, float sink) {
    g_gate_offset_h = 0;
    g_gate_offset_x = left;
    fx_gate_draw_part(0);
    g_gate_offset_x = right;
    fx_gate_draw_part(1);
    g_gate_offset_x = 0;
    g_gate_offset_h = sink;
    fx_gate_draw_part(2);
}

void gate_init() {
    if (sys_test_flag(g_global_flags, FLAG_GATE)) {
        g_current_object->state = 6;
        return;
    }
    g_set_piece_signal = GATE_SIGNAL_WAITING;
    next_substate();
}
void gate_wait() {
    if (g_set_piece_signal != CHANNEL_SIGNAL) return;
    draw_parts(0, 0, 0);
    sys_play_sound_effect(SET_PIECE_SOUND_LANDS);
    next_substate();
}
void gate_first_stage() {
    EffectObject& o = *g_current_object;
    const float s = 8.0f * o.step_frames;
    draw_parts(-s, s, 0);
    if (++o.step_frames >= 9) {
        o.step_frames = 0;
        next_substate();
    }
}
void gate_pause() {
    EffectObject& o = *g_current_object;
    draw_parts(-64, 64, 0);
    if (++o.step_frames >= 31) {
        sys_play_sound_effect(GATE_SOUND_PARTED);
        o.step_frames = 8;
        next_substate();
    }
}
void gate_second_stage() {
    EffectObject& o = *g_current_object;
    const float s = 8.0f * o.step_frames;
    draw_parts(-s, s, 0);
    if (++o.step_frames >= 49) {
        o.step_frames = 0;
        next_substate();
    }
}
void gate_sink() {
    EffectObject& o = *g_current_object;
    draw_parts(-384, 384, 8.0f * o.step_frames);
    if (++o.step_frames >= 49) {
        sys_set_flag(g_global_flags, FLAG_GATE);
        fld_cell_state_on(48, 113);
        fld_deactivate_current();
    }
}
void gate_wait_open() {
    EffectObject& o = *g_current_object;
    if (g_set_piece_signal != CHANNEL_SIGNAL) return;
    sys_clear_flag(g_global_flags, FLAG_GATE);
    sys_play_sound_effect(GATE_SOUND_PARTED);
    draw_parts(-384, 384, 384);
    o.step_frames = 96;
    next_substate();
}
// Stays closed, drawn every frame.
void gate_close() {
    EffectObject& o = *g_current_object;
    const float s = 4.0f * o.step_frames;
    draw_parts(-s, s, 384);
    if (o.step_frames > 0) o.step_frames--;
}

const SetPieceFn k_gate_states[] = {gate_init,  gate_wait,      gate_first_stage, gate_pause,
                                    gate_second_stage, gate_sink, gate_wait_open,  gate_close};

}  // namespace

void fx_channel_rows(int f, int p) {
    const int r = CHANNEL_FIRST_ROW + f;
    const int phase = p & 1, step = f % 3;
    set_tile_number(13, r, 1, k_channel_edge_tile[phase][step]);
    for (int k = 0; k < 8; k++)
        set_tile_number(14 + k, r, 0, static_cast<uint8_t>((k + 3) | k_channel_base[phase][step]));
}

void fx_channel_copy(int sy, int dy) {
    const RectI16 source = {576, static_cast<int16_t>(sy + 256), 88, 48};
    fx_draw_move_image(fx_to_layer(2), source, 576, static_cast<uint32_t>(dy + 256));
}

void fx_gate_draw_part(int n) {
    static const int k_first[4] = {0, 15, 28, 49};
    if (n < 0 || n > 2 || g_split_gate_quad_count < SPLIT_GATE_QUADS) return;
    const int ox = static_cast<int>(g_gate_offset_x), oh = static_cast<int>(g_gate_offset_h);
    for (int i = k_first[n]; i < k_first[n + 1]; i++) {
        const SplitGateQuad& q = g_split_gate_quads[i];
        const int x = q.x * 128 - 16448, z = q.z * 128 - 16448;
        for (int k = 0; k < 4; k++) {
            SVector& v = g_fx_quad_vertices[k];
            v.x = static_cast<int16_t>(q.corner[k][0] * 64 + ox + x);
            v.y = static_cast<int16_t>(q.corner[k][1] * 64 + z);
            v.z = static_cast<int16_t>((6 - q.corner[k][2]) * 64 + oh);
            v.pad = 0;
        }
        const int32_t row_x = static_cast<int32_t>(static_cast<uint32_t>(q.x) << 16) + ox * 512;
        fx_draw_set_piece_quad(fx_at_row(row_x, static_cast<int32_t>(static_cast<uint32_t>(q.z) << 16), 0), q.code);
    }
}

void fx_set_piece_90() { dispatch(k_channel_states, g_current_object->state); }
void fx_set_piece_91() { dispatch(k_gate_states, g_current_object->state); }
