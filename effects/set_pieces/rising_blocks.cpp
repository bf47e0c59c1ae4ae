// Area 140's set pieces that follow global flags: the door locked until flag 84 (40), which then
// opens once by itself and works as a template door, and the floor blocks of two by two cells
// (66) that rise out of the floor or sink into it as their flags change, switching the map's
// cell states and overlay pictures so that the map shows a block at rest.
#include <iterator>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/party/characters.h"
#include "effects/set_piece.h"
#include "effects/set_pieces/doors.h"
#include "field/actors/view.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/object_queries.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"

int fx_find_party_member_at(int32_t x, int32_t z) {
    for (int i = 0; i < g_party_count && i < PARTY_ACTOR_COUNT; i++) {
        const ObjectHead& a = g_party_actors[i].head;
        if (!(a.flags & OBJ_ACTIVE)) continue;
        // A margin of 1 makes the box (size + 3) half cells; the member's own height passes the
        // box's height test, which this query does not make.
        if (fld_point_in_actor_box(x, z, fx_high_half(a.height), 1, a)) return i;
    }
    return -1;
}

namespace {

// --- the flag-locked door 40 ---

constexpr uint8_t FLAG_DOOR_40 = 84;
// At the placement cell, laid out along z.
const DoorMember k_door_40 = {40, DOOR_PANEL, -256, -32, false, 0, {0x01780119, 0, DOOR_TILE_FIXED, 0, DOOR_MIRROR_NONE},
                              nullptr, 0, DOOR_BASE_NONE, nullptr, nullptr, nullptr,
                              DOOR_ALWAYS_ALONG_Z | DOOR_PLACEMENT_CELL};

void door40_init() {
    fx_door_take_place(k_door_40);
    EffectObject& o = *g_current_object;
    o.screen_y = 0;
    o.state = 1;
    if (!sys_test_flag(g_global_flags, FLAG_DOOR_40)) {
        o.state = 5;
    } else if (fx_door_leader_in_trigger(k_door_40, false)) {
        o.screen_y = k_door_40.limit;
        o.state = 3;
    }
    fx_set_piece_40_draw();
}
void door40_wait() { fx_door_wait(k_door_40); }
void door40_open() { fx_door_open(k_door_40); }
void door40_hold() { fx_door_hold(k_door_40); }
void door40_close() { fx_door_close(k_door_40); }
// Once the flag is set the door opens by itself, leader or not.
void door40_locked() {
    if (sys_test_flag(g_global_flags, FLAG_DOOR_40)) {
        fx_play_door_sound(SET_PIECE_SOUND_OPEN);
        g_current_object->state = 2;
    }
    fx_set_piece_40_draw();
}

// --- the rising blocks 66 ---

struct RisingBlock {
    uint8_t x, z;      // the first of its 2 x 2 cells
    uint8_t facing;    // rest state while the flag is clear: 0 down, 1 up
    uint8_t flag;
};
const RisingBlock k_blocks_66[] = {{72, 29, 1, 95}, {78, 29, 1, 94}, {88, 10, 0, 98}};
constexpr int16_t BLOCK_RAISED = 128;
constexpr int16_t BLOCK_STEP = 16;

uint8_t block_flag_state() { return sys_test_flag(g_global_flags, g_current_object->parameter); }
void block_draw() {
    const EffectObject& o = *g_current_object;
    fx_set_piece_66_draw(o.facing, fx_set_piece_view().height());
}

void block_init() {
    EffectObject& o = *g_current_object;
    const SetPieceView v{o};
    const int16_t index = v.tx();
    if (index < 0 || index >= static_cast<int>(std::size(k_blocks_66))) {
        fx_refuse_placement_index(index);
        return;
    }
    const RisingBlock& b = k_blocks_66[index];
    v.set_cell(b.x, b.z);
    o.facing = b.facing;
    o.parameter = b.flag;
    if (b.facing == 1) {
        v.set_height(BLOCK_RAISED);
        o.state = 4;
    } else {
        v.set_height(0);
        o.state = 1;
    }
    block_draw();
}

// Rises once its flag leaves the rest state, but not while a party member stands (or is stepping)
// on its first cell.
void block_down() {
    EffectObject& o = *g_current_object;
    const SetPieceView v{o};
    if (block_flag_state() == o.facing ||
        fx_find_party_member_at(o.x | 0x8000, o.z | 0x8000) >= 0)
        return;
    fld_cell_state_on(v.tx() + 1, v.tz() + 1);
    o.state = 2;
    fx_play_door_sound(SET_PIECE_SOUND_LANDS);
    block_draw();
}

void block_rising() {
    EffectObject& o = *g_current_object;
    const SetPieceView v{o};
    v.set_height(static_cast<int16_t>(v.height() + BLOCK_STEP));
    if (v.height() >= BLOCK_RAISED) {
        fld_cell_state_on(v.tx(), v.tz());
        fld_cell_state_off(v.tx() + 1, v.tz() + 1);
        o.state = 3;
    }
    block_draw();
}

// The two cells along the block's far edge get an overlay pair showing their own picture. A cell
// outside the window (pair 0) or a pool with no pair left is passed over: pair 0 is no cell's.
void block_settle() {
    EffectObject& o = *g_current_object;
    const SetPieceView v{o};
    const int vertex = o.facing == 1 ? 2 : 3;
    for (int n = 0; n < 2; n++) {
        const int32_t x = o.facing == 1 ? v.tx() + 1 : v.tx() + n;
        const int32_t z = o.facing == 1 ? v.tz() + n : v.tz() + 1;
        const uint16_t pair = fld_cell_prim_index(x, z);
        if (pair == 0 || fld_cell_overlay_link(pair, vertex) != 0) continue;
        const uint16_t overlay = fld_alloc_cell_prim_index();
        if (overlay == 0) continue;
        fld_set_cell_overlay_link(pair, vertex, overlay);
        fld_fill_cell_pair(overlay, fld_cell_tile_word(x, z, 0));
    }
    g_map_redraw = 2;
    o.state = 4;
    block_draw();
}

void block_up() {
    EffectObject& o = *g_current_object;
    const SetPieceView v{o};
    if (block_flag_state() != o.facing) return;
    fld_cell_state_on(v.tx(), v.tz());
    fld_cell_state_on(v.tx() + 1, v.tz() + 1);
    o.state = 5;
    fx_play_door_sound(SET_PIECE_SOUND_LANDS);
    block_draw();
}

void block_sinking() {
    EffectObject& o = *g_current_object;
    const SetPieceView v{o};
    v.set_height(static_cast<int16_t>(v.height() - BLOCK_STEP));
    if (v.height() <= 0) {
        fld_cell_state_off(v.tx() + 1, v.tz() + 1);
        o.state = 1;
    }
    block_draw();
}

const SetPieceFn k_block_states[] = {block_init, block_down, block_rising, block_settle, block_up, block_sinking};

// Sub-kind 40's table carries 66's six states after its own; 40 never reaches them.
const SetPieceFn k_door40_states[] = {
    door40_init, door40_wait, door40_open, door40_hold, door40_close, door40_locked,
    block_init,  block_down,  block_rising, block_settle, block_up,   block_sinking,
};

// A block's picture: six quads per rest state, each (dx, dz, shape, tile); shapes are four
// corners (dx, dz, dh), each 0 or 1: 0 the top, 1 the face toward +x, 2 the face toward +z.
struct BlockQuad {
    uint8_t dx, dz, shape;
    uint16_t tile;
};
const BlockQuad k_block_quads[2][6] = {
    {{0, 0, 0, 8}, {1, 0, 0, 9}, {0, 1, 0, 24}, {0, 1, 2, 40}, {1, 1, 0, 25}, {1, 1, 2, 41}},
    {{0, 0, 0, 6}, {1, 0, 0, 7}, {1, 0, 1, 39}, {0, 1, 0, 22}, {1, 1, 0, 23}, {1, 1, 1, 38}},
};
const int16_t k_block_vertical_base[2] = {256, 128};
const uint8_t k_block_shapes[3][4][3] = {
    {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
    {{1, 1, 0}, {1, 0, 0}, {1, 1, 1}, {1, 0, 1}},
    {{0, 1, 0}, {1, 1, 0}, {0, 1, 1}, {1, 1, 1}},
};
const uint32_t k_block_shape_level[3] = {0x80, 0x60, 0x70};

}  // namespace

void fx_set_piece_40_draw() { fx_door_draw(k_door_40); }
void fx_set_piece_40() { dispatch(k_door40_states, g_current_object->state); }
void fx_set_piece_66() { dispatch(k_block_states, g_current_object->state); }

void fx_set_piece_66_draw(uint8_t facing, int16_t lift) {
    const SetPieceView v = fx_set_piece_view();
    const int f = facing == 1 ? 1 : 0;
    for (const BlockQuad& q : k_block_quads[f]) {
        const int32_t cx = v.tx() + q.dx, cz = v.tz() + q.dz;
        const FxTarget row = fx_at_row(static_cast<int32_t>(static_cast<uint32_t>(cx) << 16),
                                       static_cast<int32_t>(static_cast<uint32_t>(cz) << 16), 1);
        fx_draw_mode_page(row, 149, 0);
        for (int k = 0; k < 4; k++) {
            const uint8_t* corner = k_block_shapes[q.shape][k];
            SVector& p = g_fx_quad_vertices[k];
            p.x = static_cast<int16_t>((cx + corner[0]) * 128 - 16448);
            p.y = static_cast<int16_t>((cz + corner[1]) * 128 - 16448);
            p.z = static_cast<int16_t>(corner[2] * 128 - lift + k_block_vertical_base[f]);
            p.pad = 0;
        }
        fx_draw_set_piece_quad(row, ((k_block_shape_level[q.shape] + 0x1200) << 16) + q.tile);
    }
}
