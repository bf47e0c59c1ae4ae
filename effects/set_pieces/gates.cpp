// Gates and sliding blocks: 43 runs the door engine with leaves of its own height rule, 58 opens
// for any party member on either side of its cell edge, 60 and 57 slide once their flags are set.
#include "effects/set_pieces/gates.h"

#include <cstdlib>
#include <iterator>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "effects/set_piece.h"
#include "effects/set_pieces/doors.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"

namespace {

constexpr uint16_t GATE_PAGE = 149;

// The ground under a geometry-unit point, halved toward zero.
int32_t half_ground(int32_t x, int32_t y) { return fld_ground_height(fx_map_coord(x), fx_map_coord(y)) / 2; }

// Saturates, since a plain cast would wrap a far coordinate round to the other end of the range.
int16_t clamp16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// --- 43: the door along z of area 171 ---

const DoorCell k_cells_43[] = {{1, 11}, {1, 33}, {24, 37}};
const int16_t k_bases_43[] = {-1280, -128, -128};
// Goes into the top byte of the leaf code. The fixed bits already hold 0x01 there, so 1 changes
// nothing, and 3 turns 0x01690000 into 0x03690000.
const uint8_t k_colour_43[] = {1, 1, 3};
const DoorMember k_door_43 = {43, DOOR_FULL, 192, 16, false, 0, {0x01690000, 304, DOOR_TILE_DOWN, 0, DOOR_MIRROR_NONE},
                              k_cells_43, static_cast<uint8_t>(std::size(k_cells_43)), DOOR_BASE_FROM_GROUND,
                              k_bases_43, nullptr, nullptr, DOOR_HOLD_HIDDEN | DOOR_ALWAYS_ALONG_Z};

void door43_init() {
    EffectObject& o = *g_current_object;
    // Read before the init step, which puts the door's cell in the place of the table index.
    const int index = SetPieceView{o}.tx();
    // False means the object was freed because the index is outside the cells, so neither the
    // object nor the two tables may be used after it.
    if (!fx_door_step_init(k_door_43)) return;
    o.depth_key = static_cast<uint16_t>(k_bases_43[index]);
    o.velocity_x = static_cast<int32_t>(static_cast<uint32_t>(k_colour_43[index]) << 24);
    fx_set_piece_43_draw(1);
}
void door43_wait() {
    fx_door_step_wait(k_door_43);
    fx_set_piece_43_draw(1);
}
void door43_open() {
    fx_door_step_open(k_door_43);
    fx_set_piece_43_draw(0);
}
// Draws nothing, in keeping with DOOR_HOLD_HIDDEN in the row.
void door43_hold() { fx_door_step_hold(k_door_43); }
void door43_close() {
    fx_door_step_close(k_door_43, 1);
    fx_set_piece_43_draw(0);
}
const SetPieceFn k_door43_states[] = {door43_init, door43_wait, door43_open, door43_hold, door43_close};

// --- 58: the translucent gate of area 168 ---

constexpr uint32_t GATE58_FIRST_LEAF = 0x28709126;
constexpr int16_t GATE58_OPEN = 128, GATE58_STEP = 16;
constexpr uint16_t GATE58_OPENS = 514, GATE58_SHUTS = 515;

// |a - b| of 16.16 words, in 64 bits so that no position overflows it.
int64_t distance(int32_t a, int64_t b) { return std::llabs(static_cast<int64_t>(a) - b); }

// Any active party member within `across` of the gate's cell edge and `along` of either of its
// two cells.
bool member_near_gate(int32_t across, int32_t along) {
    // Distances are absolute, so either side of the edge counts. The two tests along x join into
    // one span: with `along` 0x10000, x may lie from tx - 1 to tx + 2, bounds included.
    const SetPieceView v = fx_set_piece_view();
    const int64_t edge = int64_t{v.tz()} * 0x10000, cell = int64_t{v.tx()} * 0x10000;
    for (const PartyActor& a : g_party_actors) {
        const ObjectHead& h = a.head;
        if (h.flags == 0) continue;
        if (distance(h.z, edge) <= across &&
            (distance(h.x, cell) <= along || distance(h.x, cell + 0x10000) <= along))
            return true;
    }
    return false;
}

// The leaves take rows 1 and 2 while waiting and closing, but 0 and 3 while opening and held, so
// the rows follow the state and not the slide.
void gate58_draw_shut() {
    fx_set_piece_58_draw(0, 1);
    fx_set_piece_58_draw(1, 2);
}
void gate58_draw_open() {
    fx_set_piece_58_draw(0, 0);
    fx_set_piece_58_draw(1, 3);
}

void gate58_init() {
    EffectObject& o = *g_current_object;
    const SetPieceView v{o};
    o.facing = 1;
    v.set_height(0);
    // Leaf 0 uses this code and leaf 1 the next, 0x28709127.
    v.aux_c() = static_cast<int32_t>(GATE58_FIRST_LEAF);
    o.screen_y = 0;
    o.state = 1;
    gate58_draw_shut();
}
void gate58_wait() {
    if (member_near_gate(0x18000, 0x10000)) {
        fx_play_door_sound(GATE58_OPENS);
        g_current_object->state = 2;
    }
    gate58_draw_shut();
}
void gate58_open() {
    EffectObject& o = *g_current_object;
    o.screen_y = static_cast<int16_t>(o.screen_y + GATE58_STEP);
    if (o.screen_y >= GATE58_OPEN) o.state = 3;
    gate58_draw_open();
}
void gate58_hold() {
    // A wider zone than the one that opens the gate, 2.5 cells across against 1.5, so that a
    // member standing at the opening limit does not make it open and shut in turn.
    if (!member_near_gate(0x28000, 0x20000)) g_current_object->state = 4;
    gate58_draw_open();
}
void gate58_close() {
    EffectObject& o = *g_current_object;
    o.screen_y = static_cast<int16_t>(o.screen_y - GATE58_STEP);
    if (o.screen_y <= 0) {
        fx_play_door_sound(GATE58_SHUTS);
        o.state = 1;
    }
    gate58_draw_shut();
}
const SetPieceFn k_gate58_states[] = {gate58_init, gate58_wait, gate58_open, gate58_hold, gate58_close};

// --- 60: the wall block of area 170 ---

constexpr uint8_t FLAG_BLOCK_60 = 103;
constexpr int16_t BLOCK60_OPEN = 256, BLOCK60_STEP = 32;
constexpr int32_t BLOCK60_CELL_X = 9, BLOCK60_CELL_Z = 15;

void block60_init() {
    EffectObject& o = *g_current_object;
    o.screen_y = 0;
    o.state = 1;
    fx_set_piece_60_draw(0);
}
void block60_wait() {
    // Tested from the first waiting frame on, so a flag already set on entry still plays the sound
    // and the whole slide, unlike block 57.
    if (sys_test_flag(g_global_flags, FLAG_BLOCK_60)) {
        fx_play_door_sound(SET_PIECE_SOUND_OPEN);
        g_current_object->state = 2;
    }
    fx_set_piece_60_draw(1);
}
void block60_slide() {
    EffectObject& o = *g_current_object;
    o.screen_y = static_cast<int16_t>(o.screen_y + BLOCK60_STEP);
    // Reached after 256 / 32 = 8 frames. The cell call and the deactivation come together at the
    // end of the slide, and the last picture is still drawn below.
    if (o.screen_y >= BLOCK60_OPEN) {
        fld_cell_state_on(BLOCK60_CELL_X, BLOCK60_CELL_Z);
        fld_deactivate_current();
    }
    fx_set_piece_60_draw(0);
}
const SetPieceFn k_block60_states[] = {block60_init, block60_wait, block60_slide};

// --- 57: the split block of area 148 ---

constexpr uint8_t FLAG_BLOCK_57 = 90;
constexpr int16_t BLOCK57_OPEN = 128, BLOCK57_STEP = 8;
constexpr uint16_t BLOCK57_PARTS = 520;

// Three quads (front, side, top) of (x, map z, vertical) corners.
const int16_t k_block57_model[3][4][3] = {
    {{-3392, -9568, 544}, {-3264, -9568, 544}, {-3392, -9568, 768}, {-3264, -9568, 768}},
    {{-3264, -9568, 544}, {-3264, -9632, 544}, {-3264, -9568, 768}, {-3264, -9632, 768}},
    {{-3392, -9632, 544}, {-3264, -9632, 544}, {-3392, -9568, 544}, {-3264, -9568, 544}},
};
// By part and quad; 0 leaves the quad out.
const uint32_t k_block57_codes[3][3] = {
    {0x26780149, 0x26500148, 0x26800144},
    {0x26780147, 0, 0x26800145},
    {0, 0x26500148, 0},
};

void block57_draw_shut() {
    fx_set_piece_57_draw(0, 1);
    fx_set_piece_57_draw(1, 1);
}

void block57_init() {
    EffectObject& o = *g_current_object;
    if (!sys_test_flag(g_global_flags, FLAG_BLOCK_57)) {
        o.screen_y = 0;
        o.state = 1;
        block57_draw_shut();
    } else {
        // Entered with the block already parted: the open picture at once, and no sound.
        o.screen_y = BLOCK57_OPEN;
        o.state = 3;
        fx_set_piece_57_draw(0, -2);
    }
}
void block57_wait() {
    if (sys_test_flag(g_global_flags, FLAG_BLOCK_57)) {
        fx_play_door_sound(BLOCK57_PARTS);
        g_current_object->state = 2;
    }
    block57_draw_shut();
}
void block57_open() {
    EffectObject& o = *g_current_object;
    o.screen_y = static_cast<int16_t>(o.screen_y + BLOCK57_STEP);
    if (o.screen_y >= BLOCK57_OPEN) o.state = 3;
    fx_set_piece_57_draw(0, -1);
    fx_set_piece_57_draw(1, 1);
}
void block57_parted() {
    // Set again on each frame the block stands parted, so clearing the signal elsewhere holds only
    // until this state next runs.
    g_set_piece_signal = 1;
    // Part 2 has only the side quad; with the slide still at 128 it stands at x -3264 - 128 =
    // -3392.
    fx_set_piece_57_draw(2, 0);
}
const SetPieceFn k_block57_states[] = {block57_init, block57_wait, block57_open, block57_parted};

}  // namespace

// `state` indexes the table, so the order of the entries must match the numbers the state
// functions assign.
void fx_set_piece_43() { dispatch(k_door43_states, g_current_object->state); }
void fx_set_piece_57() { dispatch(k_block57_states, g_current_object->state); }
void fx_set_piece_58() { dispatch(k_gate58_states, g_current_object->state); }
void fx_set_piece_60() { dispatch(k_block60_states, g_current_object->state); }

void fx_set_piece_43_draw(int ground_flag) {
    const EffectObject& o = *g_current_object;
    const FxTarget layer = fx_to_layer(6);
    fx_draw_mode_page(layer, GATE_PAGE, 0);
    // Made signed again: the init stored the table value in an unsigned field, where -128 is
    // 0xFF80.
    const int32_t base = static_cast<int16_t>(o.depth_key);
    for (int n = 0; n < 2; n++) {
        fx_door_leaf_corners(DOOR_FULL, false, n, n == 0 ? 1 : -1, o.screen_y, 0);
        // Sliding, the leaves keep to the base instead of following the ground.
        if (ground_flag == 0)
            for (int k = 0; k < 4; k++) g_fx_quad_vertices[k].z = clamp16(k < 2 ? base - 384 : base);
        fx_draw_set_piece_quad(layer, fx_door_leaf_code(k_door_43, n) | static_cast<uint32_t>(o.velocity_x));
    }
}

void fx_set_piece_58_draw(int leaf, int row_offset) {
    const EffectObject& o = *g_current_object;
    const SetPieceView v{*g_current_object};
    const FxTarget row = fx_at_row(o.x, o.z, row_offset);
    fx_draw_mode_page(row, GATE_PAGE, 0);
    const int sign = leaf == 0 ? 1 : -1;
    // Leaf 0 moves toward lower x and leaf 1 toward higher x, so they part; at the full slide of
    // 128 each has moved by its own width.
    const int32_t slide = sign * o.screen_y;
    const int32_t edge = v.tz() * 128 - 16384;
    const int32_t first = fx_cell_centre(v.tx() + leaf) - 128 - slide, second = fx_cell_centre(v.tx() + leaf) - slide;
    // Sampled at the slid ends, so each upright edge follows the ground it has reached and a leaf
    // slants over a slope.
    const int32_t g[2] = {half_ground(first, edge), half_ground(second, edge)};
    for (int k = 0; k < 4; k++) {
        SVector& p = g_fx_quad_vertices[k];
        p.x = clamp16((k & 1) ? second : first);
        p.y = clamp16(edge);
        // With height 0 and a half ground of 64 a leaf reaches from -448 down to -64.
        p.z = clamp16(k < 2 ? -g[k & 1] - v.height() - 384 : -g[k & 1] - v.height());
        p.pad = 0;
    }
    fx_draw_set_piece_quad(row, static_cast<uint32_t>(v.aux_c()) + static_cast<uint32_t>(leaf));
}

void fx_set_piece_60_draw(int ground_flag) {
    const EffectObject& o = *g_current_object;
    const FxTarget row = fx_at_row(o.x, o.z, 2);
    static const uint32_t codes[2] = {0x1278010D, 0x12800123};  // the face, the top
    for (int k = 0; k < 2; k++) {
        fx_draw_mode_page(row, GATE_PAGE, 0);
        const int32_t x0 = o.screen_y - 15296, x1 = o.screen_y - 15040;
        // The face (k 0) has both y values at -14464 and so stands upright; the top (k 1) begins
        // at -14480 and is 16 deep.
        const int32_t y_top = (-904 - k) * 16, y_bottom = -14464;
        const int32_t g[2] = {half_ground(x0, y_top), half_ground(x1, y_top)};
        for (int i = 0; i < 4; i++) {
            SVector& p = g_fx_quad_vertices[i];
            p.x = clamp16((i & 1) ? x1 : x0);
            p.y = clamp16(i < 2 ? y_top : y_bottom);
            int32_t z;
            // With flag 1 the heights follow the ground. Otherwise they are fixed at what a half
            // ground of 1152 would give: -1152 for the upper edge and 384 - 1152 = -768 for the
            // foot of the face.
            if (ground_flag == 1) z = i < 2 ? -g[i & 1] : (k == 0 ? 384 : 0) - g[i & 1];
            else z = i < 2 ? -1152 : (k == 0 ? -768 : -1152);
            p.z = clamp16(z);
            p.pad = 0;
        }
        fx_draw_set_piece_quad(row, codes[k]);
    }
}

void fx_set_piece_57_draw(int part, int row_offset) {
    // The code table has three rows, so another part number draws nothing.
    if (part < 0 || part > 2) return;
    const EffectObject& o = *g_current_object;
    const FxTarget row = fx_at_row(o.x, o.z, row_offset);
    const int sign = (part & 1) ? -1 : 1;
    // Part 0 moves to lower x; part 1 starts one width of 128 along and moves to higher x. At
    // slide 128 the offsets are -128 and 256, which leaves a gap of 256 between the parts.
    const int32_t dx = -sign * o.screen_y + (part & 1) * 128;
    for (int q = 0; q < 3; q++) {
        const uint32_t code = k_block57_codes[part][q];
        if (code == 0) continue;
        for (int k = 0; k < 4; k++) {
            SVector& p = g_fx_quad_vertices[k];
            p.x = clamp16(k_block57_model[q][k][0] + dx);
            p.y = k_block57_model[q][k][1];
            p.z = k_block57_model[q][k][2];
            p.pad = 0;
        }
        fx_draw_set_piece_quad(row, code);
    }
}
