// Area 173's double door (92): two box leaves that part sideways when the leader comes close or
// the signal is 1, and shut when the leader leaves or on the next signal 1. Its flag stays set
// while it is shut. The leaves are drawn only while they move: standing, the map shows the door.
#include <cstdlib>
#include <iterator>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "effects/fx_draw.h"
#include "effects/set_piece.h"
#include "effects/set_pieces/gates.h"
#include "effects/set_pieces/set_piece_view.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"

namespace {

struct DoubleDoor {
    uint8_t x, z;
    uint8_t flag;
    uint32_t codes[2][3];  // by leaf: front, side, top; 0 leaves the face out
};
const DoubleDoor k_double_doors[] = {
    {48, 96, 134, {{0x15800123, 0x15800125, 0x15800126}, {0x15800124, 0, 0x15800127}}},
    {17, 70, 135, {{0x2880011B, 0x2880011C, 0x28800118}, {0x2880011A, 0, 0x28800119}}},
};

// The faces of a leaf box from its corner: (x, z, vertical), vertical growing downward.
const int16_t k_leaf_faces[3][4][3] = {
    {{0, 80, 16}, {192, 80, 16}, {0, 80, 384}, {192, 80, 384}},     // front
    {{192, 80, 16}, {192, 48, 16}, {192, 80, 384}, {192, 48, 384}},  // side
    {{0, 48, 16}, {192, 48, 16}, {0, 80, 16}, {192, 80, 16}},       // top
};

// 192 is also the width of a leaf box, so an open leaf has moved by its whole width, after 192 /
// 16 = 12 frames.
constexpr int16_t DOUBLE_DOOR_OPEN = 192, DOUBLE_DOOR_STEP = 16;

int64_t distance(int32_t a, int64_t b) { return std::llabs(static_cast<int64_t>(a) - b); }

// x is measured from the line between cells tx and tx + 1, and a leader exactly on either bound
// counts as inside.
bool leader_within(int64_t z_centre, int32_t z_limit, int32_t x_limit) {
    const SetPieceView v = fx_set_piece_view();
    const ObjectHead& leader = g_party_actors[0].head;
    return distance(leader.z, z_centre) <= z_limit &&
           distance(leader.x, int64_t{v.tx()} * 0x10000 + 0x10000) <= x_limit;
}
// Covers the row of cells just past the door's own line: for the door at (48, 96), z from 97 to 98
// and x from 47 to 51.
bool leader_at_doorway() {
    return leader_within((int64_t{fx_set_piece_view().tz()} + 1) * 0x10000 + 0x8000, 0x8000, 0x20000);
}
// Wider than the opening zone and containing it: z from 92 to 100 and x from 46 to 52 for the same
// door. A leader on the edge of the opening zone therefore does not make the door shut again.
bool leader_stays() { return leader_within(int64_t{fx_set_piece_view().tz()} * 0x10000, 0x40000, 0x30000); }

// Takes the signal if it is 1.
bool take_signal() {
    if (g_set_piece_signal != 1) return false;
    // Clearing it makes one signal count once; left at 1, the signal that opened the door would
    // shut it as soon as it stood open.
    g_set_piece_signal = 0;
    return true;
}

void draw_shut() {
    fx_double_door_leaf(0, 1);
    fx_double_door_leaf(1, 1);
}
void draw_moving() {
    fx_double_door_leaf(0, g_current_object->screen_y < 128 ? -1 : -2);
    fx_double_door_leaf(1, 1);
}

void double_door_init() {
    EffectObject& o = *g_current_object;
    const SetPieceView v{o};
    // Tile x is the table index only until set_cell below puts the door's real cell in its place,
    // so it is read first.
    const int16_t index = v.tx();
    if (index < 0 || index >= static_cast<int>(std::size(k_double_doors))) {
        fx_refuse_placement_index(index);
        return;
    }
    const DoubleDoor& d = k_double_doors[index];
    o.parameter = static_cast<uint8_t>(index);
    v.set_cell(d.x, d.z);
    o.facing = d.flag;
    sys_set_flag(g_global_flags, d.flag);
    o.screen_y = 0;
    o.state = 1;
    draw_shut();
}
void double_door_shut() {
    // The signal is tested first so that it is taken even when the leader is at the doorway;
    // otherwise it would stay 1 and shut the door once open.
    if (!take_signal() && !leader_at_doorway()) return;
    EffectObject& o = *g_current_object;
    sys_clear_flag(g_global_flags, o.facing);
    fx_play_door_sound(SET_PIECE_SOUND_OPEN);
    o.state = 2;
    draw_shut();
}
void double_door_opening() {
    EffectObject& o = *g_current_object;
    o.screen_y = static_cast<int16_t>(o.screen_y + DOUBLE_DOOR_STEP);
    if (o.screen_y >= DOUBLE_DOOR_OPEN) o.state = 3;
    draw_moving();
}
void double_door_open() {
    if (take_signal() || !leader_stays()) g_current_object->state = 4;
}
void double_door_closing() {
    EffectObject& o = *g_current_object;
    o.screen_y = static_cast<int16_t>(o.screen_y - DOUBLE_DOOR_STEP);
    // Counting down from 192 in steps of 16 meets this at exactly 0, so the flag, the sound and
    // the state change fall on the last frame, whose picture is still drawn.
    if (o.screen_y < 1) {
        sys_set_flag(g_global_flags, o.facing);
        fx_play_door_sound(SET_PIECE_SOUND_CLOSE);
        o.state = 1;
    }
    draw_moving();
}
const SetPieceFn k_double_door_states[] = {double_door_init, double_door_shut, double_door_opening, double_door_open,
                                           double_door_closing};

}  // namespace

void fx_set_piece_92() { dispatch(k_double_door_states, g_current_object->state); }

void fx_double_door_leaf(int leaf, int row_offset) {
    const EffectObject& o = *g_current_object;
    const SetPieceView v{*g_current_object};
    const int index = o.parameter < std::size(k_double_doors) ? o.parameter : 0;
    const FxTarget row = fx_at_row(o.x, o.z, row_offset);
    const int sign = leaf == 0 ? 1 : -1;
    // A cell is 128 units, and leaf 1 starts 192 further along x. For tx 48 the shut corners are
    // -10304 and -10112; at slide 192 they are -10496 and -9920.
    const int32_t corner_x = v.tx() * 128 - o.screen_y * sign + 192 * leaf - 16448;
    const int32_t corner_z = v.tz() * 128 - 16448;
    for (int f = 0; f < 3; f++) {
        const uint32_t code = k_double_doors[index].codes[leaf & 1][f];
        if (code == 0) continue;
        fx_draw_mode_page(row, 149, 0);
        for (int k = 0; k < 4; k++) {
            SVector& p = g_fx_quad_vertices[k];
            // The vertex keeps map z in y and the vertical in z.
            p.x = static_cast<int16_t>(corner_x + k_leaf_faces[f][k][0]);
            p.y = static_cast<int16_t>(corner_z + k_leaf_faces[f][k][1]);
            p.z = k_leaf_faces[f][k][2];
            p.pad = 0;
        }
        fx_draw_set_piece_quad(row, code);
    }
}
