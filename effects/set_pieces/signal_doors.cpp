// Doors built from the template's pieces that something else opens or shuts: the side-panel
// doors 37 and 38 (areas 147, 148), the signal doors 72 and 73 and the gates 74 (areas 167,
// 168), and the doors 55 and 56 that slide shut behind the party once.
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "effects/set_piece.h"
#include "effects/set_pieces/doors.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"

namespace {

// --- side-panel doors 37 and 38 ---

// By placement index: cell, E, screen_x (37: the leaf tile base; 38: the leaf height), aux_c (38:
// the first leaf's code), side-panel selector (0 none).
const DoorCell k_cells_37[] = {{20, 12}, {44, 13}, {37, 30}, {33, 30}, {29, 30}, {19, 42}, {44, 46}, {15, 24}};
const int16_t k_bases_37[] = {-128, 0, -128, -128, -128, 0, 256, -128};
const int16_t k_screen_x_37[] = {331, 341, 341, 341, 341, 341, 341, 341};
const uint8_t k_selectors_37[] = {1, 0, 0, 0, 2, 3, 4, 0};
const uint32_t k_side_panels_37[] = {0, 0x13510129, 0x1371010A, 0x1361010D, 0x13700110};

const DoorCell k_cells_38[] = {{21, 16}, {30, 18}, {23, 38}, {19, 44}, {77, 35}};
const int16_t k_bases_38[] = {-320, -320, -320, 0, 768};
const int16_t k_screen_x_38[] = {384, 384, 384, 320, 384};
const uint32_t k_aux_c_38[] = {0x1450010C, 0x1450010C, 0x1350010E, 0x1350013F, 0x2850010E};
const uint8_t k_selectors_38[] = {0, 1, 0, 2, 0};
const uint32_t k_side_panels_38[] = {0, 0x14700109, 0x13700141};

const DoorMember k_door_37 = {37, DOOR_HALVES_ON_BASE, 128, 16, true, 0,
                              {0x14500000, 0, DOOR_TILE_SCREEN_X, 0x200000, DOOR_MIRROR_NONE},
                              k_cells_37, 8, DOOR_BASE_DIRECT, k_bases_37, k_screen_x_37, nullptr, 0};
const DoorMember k_door_38 = {38, DOOR_HALVES_ON_BASE, 128, 16, true, 0,
                              {0, 0, DOOR_TILE_AUX_C, 0x200000, DOOR_MIRROR_NONE},
                              k_cells_38, 5, DOOR_BASE_DIRECT, k_bases_38, k_screen_x_38, k_aux_c_38, 0};

struct SidePanelDoor {
    const DoorMember& member;
    const uint8_t* selectors;
    const uint32_t* panels;
    uint8_t panel_count;
    bool leaf_height_in_screen_x;  // 38; 37's leaves are 384 high
    int16_t panel_height;          // 37's side panel; 38's is as high as its leaves
};
const SidePanelDoor k_side_37 = {k_door_37, k_selectors_37, k_side_panels_37, 5, false, 320};
const SidePanelDoor k_side_38 = {k_door_38, k_selectors_38, k_side_panels_38, 3, true, 0};

// Two half leaves and the fixed side panel, without a draw mode of their own: the leaves by
// `row_offset` rows from the door's row, the panel in the door's row.
void side_panel_door_draw(const SidePanelDoor& d, int row_offset) {
    const EffectObject& o = *g_current_object;
    const SetPieceView v = fx_set_piece_view();
    const bool along_x = o.facing == 1;
    const int32_t leaf_height = d.leaf_height_in_screen_x ? o.screen_x : 384;
    for (int n = 0; n < 2; n++) {
        fx_door_leaf_corners(DOOR_HALVES_ON_BASE, along_x, n, n == 0 ? 1 : -1, o.screen_y, leaf_height);
        fx_draw_set_piece_quad(fx_at_row(o.x, o.z, row_offset), fx_door_leaf_code(d.member, n));
    }
    if (o.depth_key == 0 || o.depth_key >= d.panel_count) return;
    // One cell on the opening's low side: toward -x along x, toward -z along z.
    const int32_t e = v.height();
    const int32_t top = e - (d.leaf_height_in_screen_x ? o.screen_x : d.panel_height);
    const int32_t cx = fx_cell_centre(v.tx()), cz = fx_cell_centre(v.tz());
    const int32_t even = along_x ? -256 : -128, odd = along_x ? -128 : -256;  // vertices 0, 2 and 1, 3
    for (int k = 0; k < 4; k++) {
        const int32_t offset = (k & 1) ? odd : even;
        SVector& q = g_fx_quad_vertices[k];
        q.x = static_cast<int16_t>(along_x ? cx + offset : cx);
        q.y = static_cast<int16_t>(along_x ? cz : cz + offset);
        q.z = static_cast<int16_t>(k < 2 ? top : e);
        q.pad = 0;
    }
    fx_draw_set_piece_quad(fx_at_row(o.x, o.z, 0), d.panels[o.depth_key]);
}

// Moving leaves of a door without a side panel sort a row earlier.
int moving_row_offset() { return g_current_object->depth_key == 0 ? -1 : 0; }

void side_init(const SidePanelDoor& d) {
    const int16_t index = fx_set_piece_view().tx();
    if (!fx_door_step_init(d.member)) return;
    EffectObject& o = *g_current_object;
    o.depth_key = d.selectors[index];
    side_panel_door_draw(d, 0);
}
void side_wait(const SidePanelDoor& d) {
    fx_door_step_wait(d.member);
    side_panel_door_draw(d, 0);
}
void side_open(const SidePanelDoor& d) {
    fx_door_step_open(d.member);
    side_panel_door_draw(d, moving_row_offset());
}
// Leaves and panel are not shown while the door stands open.
void side_hold(const SidePanelDoor& d) { fx_door_step_hold(d.member); }
void side_close(const SidePanelDoor& d) {
    fx_door_step_close(d.member, 1);
    side_panel_door_draw(d, moving_row_offset());
}

using SideStateFn = void (*)(const SidePanelDoor&);
const SideStateFn k_side_states[] = {side_init, side_wait, side_open, side_hold, side_close};

// --- signal doors 72, 73 and gates 74 ---

constexpr uint8_t SIGNAL_DOOR_72 = 16;
constexpr uint8_t SIGNAL_HOLD_73 = 32;
constexpr uint8_t FLAG_DOORS_73 = 143;

// Only draws: the doors that open once stay open for the visit.
void open_for_good_41() { fx_door_draw(k_door_41); }
void open_for_good_44() { fx_door_draw(k_door_44); }

void door72_init() {
    if (!fx_door_take_place(k_door_41)) return;
    g_current_object->screen_y = 0;
    g_current_object->state = 1;
    fx_door_draw(k_door_41);
}
void door72_wait() {
    if (g_set_piece_signal == SIGNAL_DOOR_72) {
        fx_play_door_sound(SET_PIECE_SOUND_OPEN);
        g_current_object->state = 2;
    }
    fx_door_draw(k_door_41);
}
void door72_open() { fx_door_open(k_door_41); }
const SetPieceFn k_door72_states[] = {door72_init, door72_wait, door72_open, open_for_good_41};

void door73_init() { fx_door_init(k_door_41); }
// The signal opens the door; the leader does once flag 143 is set, in the column before it
// whichever way it lies. Each test moves the door on by one, so both in one frame pass the
// slide: the door then stands fully open at once rather than being held open drawn shut.
void door73_wait() {
    EffectObject& o = *g_current_object;
    if (g_set_piece_signal == SIGNAL_HOLD_73) {
        fx_play_door_sound(SET_PIECE_SOUND_OPEN);
        o.state++;
    }
    if (sys_test_flag(g_global_flags, FLAG_DOORS_73) && fx_door_leader_in_trigger(k_door_41, false)) {
        fx_play_door_sound(SET_PIECE_SOUND_OPEN);
        o.state++;
    }
    if (o.state == 3) o.screen_y = k_door_41.limit;
    fx_door_draw(k_door_41);
}
void door73_open() { fx_door_open(k_door_41); }
void door73_hold() {
    if (g_set_piece_signal != SIGNAL_HOLD_73 && !fx_door_leader_in_hold(k_door_41, false))
        g_current_object->state = 4;
    fx_door_draw(k_door_41);
}
void door73_close() { fx_door_close(k_door_41); }
const SetPieceFn k_door73_states[] = {door73_init, door73_wait, door73_open, door73_hold, door73_close};

// Gates of area 168 by index: the bit of the signal that opens each, and the attribute code of
// its two cells while shut.
const uint8_t k_gate_masks_74[] = {0, 0, 1, 1, 2};
const uint8_t k_gate_closed_74[] = {16, 16, 82, 80, 80};
constexpr uint8_t ATTR_GATE_OPEN = 161;

void set_gate_cells(uint8_t code) {
    const SetPieceView v = fx_set_piece_view();
    fld_set_attr_grid(v.tx(), v.tz(), code);
    fld_set_attr_grid(v.tx(), static_cast<int16_t>(v.tz() + 1), code);
}
void gate74_init() {
    const int16_t index = fx_set_piece_view().tx();
    if (!fx_door_take_place(k_door_44)) return;
    EffectObject& o = *g_current_object;
    o.screen_y = 0;
    o.parameter = k_gate_masks_74[index];
    set_gate_cells(k_gate_closed_74[index]);
    o.state = 1;
    fx_door_draw(k_door_44);
}
// Not while a message or scene is being asked for: the gate opens on the first frame after.
void gate74_wait() {
    EffectObject& o = *g_current_object;
    if ((o.parameter & g_set_piece_signal) != 0 && g_mode_request != REQUEST_MESSAGE) {
        set_gate_cells(ATTR_GATE_OPEN);
        fx_play_door_sound(SET_PIECE_SOUND_OPEN);
        o.state = 2;
    }
    fx_door_draw(k_door_44);
}
void gate74_open() { fx_door_open(k_door_44); }
const SetPieceFn k_gate74_states[] = {gate74_init, gate74_wait, gate74_open, open_for_good_44};

// --- self-closing doors 55 and 56 ---

// Their own cells and slides; 55 draws as 52 and 56 as 53.
const DoorCell k_cells_55[] = {{30, 2}, {38, 2}};
const DoorCell k_cells_56[] = {{8, 14}, {62, 2}, {69, 2}};
const DoorMember k_door_55 = {55, DOOR_PANEL, 256, 16, false, 0, {}, k_cells_55, 2,
                              DOOR_BASE_NONE, nullptr, nullptr, nullptr, 0};
const DoorMember k_door_56 = {56, DOOR_PANEL, -256, -16, false, 0, {}, k_cells_56, 3,
                              DOOR_BASE_NONE, nullptr, nullptr, nullptr, 0};
constexpr uint8_t SELF_CLOSING_DELAY = 8;  // the delay state lasts this many frames and one

void self_closing_delay() {
    EffectObject& o = *g_current_object;
    if (o.step_frames >= SELF_CLOSING_DELAY) o.state = 2;
    o.step_frames++;
}

void door55_init() {
    if (!fx_door_take_place(k_door_55)) return;
    g_current_object->screen_y = 256;
    g_current_object->state = 1;
}
void door55_close() {
    fx_door_step_close(k_door_55, 3);
    fx_door_draw(k_door_52);
}
void door55_closed() { fx_door_draw(k_door_52); }
const SetPieceFn k_door55_states[] = {door55_init, self_closing_delay, door55_close, door55_closed};

// Placed with the leader in front it starts open and shuts behind; placed elsewhere it is shut
// at once, silently.
void door56_init() {
    if (!fx_door_take_place(k_door_56)) return;
    EffectObject& o = *g_current_object;
    if (fx_door_leader_in_trigger(k_door_56, true)) {
        o.screen_y = -256;
        o.state = 1;
    } else {
        o.screen_y = 0;
        o.state = 3;
    }
}
void door56_close() {
    fx_door_step_close(k_door_56, 3);
    fx_door_draw(k_door_53);
}
void door56_closed() { fx_door_draw(k_door_53); }
const SetPieceFn k_door56_states[] = {door56_init, self_closing_delay, door56_close, door56_closed};

}  // namespace

void fx_set_piece_37_draw(int row_offset) { side_panel_door_draw(k_side_37, row_offset); }
void fx_set_piece_38_draw(int row_offset) { side_panel_door_draw(k_side_38, row_offset); }
void fx_set_piece_37() { dispatch(k_side_states, g_current_object->state, k_side_37); }
void fx_set_piece_38() { dispatch(k_side_states, g_current_object->state, k_side_38); }
void fx_set_piece_72() { dispatch(k_door72_states, g_current_object->state); }
void fx_set_piece_73() { dispatch(k_door73_states, g_current_object->state); }
void fx_set_piece_74() { dispatch(k_gate74_states, g_current_object->state); }
void fx_set_piece_55() { dispatch(k_door55_states, g_current_object->state); }
void fx_set_piece_56() { dispatch(k_door56_states, g_current_object->state); }
