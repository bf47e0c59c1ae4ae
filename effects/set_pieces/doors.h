// The sliding doors of the field maps: one five-state engine (init, wait, open, hold, close) over
// a row of fixed data per door sub-kind, which the signal, side-panel, self-closing and
// flag-locked doors reuse piece by piece.
//
// A door is a kind-24 set piece placed by a placement record whose tile x is an index into the
// member's door cells and whose tile z is its orientation. It reads the leader's position, draws
// its panel or two leaves every frame from `screen_y` (the slide s, 0 shut, the member's limit L
// open) and plays 512 as it starts to open and 513 as it shuts; it changes no map cell. Head
// names as in set_piece_view.h: `substate` the state, `facing` 1 for a panel along x (approached
// along z) and 0 for one along z, the cell (tx, tz) in the high halves of pos_x and pos_z,
// `height` the base E, `screen_x` and `aux_c` member values, `counter` member 45's direction.
#pragma once

#include <cstdint>

#include "effects/fx_draw.h"
#include "effects/set_pieces/set_piece_view.h"

// How a door's quads stand (x along the door line for a door along x; the vertical coordinate
// grows downward, g the ground height under the vertex, E the base):
enum DoorLayout : uint8_t {
    DOOR_PANEL,            // P: one panel two cells wide, from 64 - g/2 to 384 - g/2
    DOOR_PANEL_ON_BASE,    // PB: the same from E - 320 to E, sliding by the leaf sign
    DOOR_HALVES,           // H: two one-cell leaves parting from the middle, -(g/2) - E - 384 to -(g/2) - E
    DOOR_HALVES_ON_BASE,   // HB: the same from E - leaf height to E
    DOOR_FULL,             // F: two leaves over the whole opening, sliding apart, as H vertically
    DOOR_FULL_ON_BASE,     // FB: from E - 384 to E
    DOOR_FULL_ON_GROUND,   // FG: from -(g/2) to 384 - g/2 (doors along x only)
    DOOR_NOT_DRAWN,
};

// Where a leaf's tile comes from in its cell code.
enum DoorTile : uint8_t {
    DOOR_TILE_FIXED,        // in `bits`
    DOOR_TILE_SCREEN_X,     // bits | (screen_x + leaf)
    DOOR_TILE_AUX_C,        // aux_c + leaf
    DOOR_TILE_DOWN,         // bits | (tile - leaf)
};
enum DoorMirror : uint8_t {
    DOOR_MIRROR_NONE,
    DOOR_MIRROR_ALONG_Z,       // bit 16 for a door along z
    DOOR_MIRROR_BY_DIRECTION,  // bit 16 for ((1 - facing) xor counter)
};
// leaf code = tile part | bits | facing x facing_bits | mirror bit.
struct DoorCode {
    uint32_t bits;
    uint16_t tile;
    DoorTile rule;
    uint32_t facing_bits;  // 0x200000 (facing << 21) for most
    DoorMirror mirror;
};

enum DoorBase : uint8_t {
    DOOR_BASE_NONE,
    DOOR_BASE_DIRECT,       // E = the table's value
    DOOR_BASE_FROM_GROUND,  // E = -(g / 2) - the table's value, g the ground at the door's place
};

enum : uint8_t {
    DOOR_HOLD_HIDDEN = 0x01,     // the hold state draws nothing
    DOOR_ALWAYS_ALONG_X = 0x02,  // laid out as facing 1; the facing byte is not written
    DOOR_ALWAYS_ALONG_Z = 0x04,  // laid out as facing 0; the facing byte is not written
    DOOR_SELECTOR_2BIT = 0x08,   // tile z bit 0 the orientation, bit 1 the slide direction
    DOOR_APPROACH_BEHIND = 0x10, // approach line t - 2, hold zone 0x8000 across
    DOOR_PLACEMENT_CELL = 0x20,  // the placement cell is the door cell (no cell table)
};

struct DoorCell {
    uint8_t x, z;
};

// A door sub-kind's fixed data.
struct DoorMember {
    uint8_t sub_kind;
    DoorLayout layout;
    int16_t limit;        // L: the slide when open; its sign the direction
    int16_t step;         // S: the slide per frame, of L's sign
    bool by_row;          // linked by map row (a draw-mode packet before each leaf), else layer 6
    int8_t row_offset;
    DoorCode code;
    const DoorCell* cells;
    uint8_t cell_count;
    DoorBase base;
    const int16_t* bases;     // E or the base, by index
    const int16_t* screen_x;  // by index, or null
    const uint32_t* aux_c;    // by index, or null
    uint8_t flags;
};

// The members of the template (39, 41, 42, 44-53, 59, 62, 93, 94) and the tables other doors
// borrow.
extern const DoorMember k_door_39, k_door_41, k_door_42, k_door_44, k_door_45, k_door_46, k_door_47,
    k_door_48, k_door_49, k_door_50, k_door_51, k_door_52, k_door_53, k_door_59, k_door_62, k_door_93,
    k_door_94;

// The trigger zone: the leader in the cell line in front of the door (the approach line), at most
// a cell aside; the hold zone: within two lines and two cells. `along_x` lays them out for a
// door along x (across z) whatever the facing byte says.
bool fx_door_leader_in_trigger(const DoorMember& m, bool along_x);
// Either zone's test with its own bounds: at most `across_limit` from the approach line and
// `along_limit` from either door cell.
bool fx_door_leader_in_zone(const DoorMember& m, bool along_x, int32_t across_limit, int32_t along_limit);
bool fx_door_leader_in_hold(const DoorMember& m, bool along_x);
// Whether the current door lies along x: its facing byte, unless the member fixes it.
bool fx_door_along_x(const DoorMember& m);

// The init's first steps: facing from tile z, the cell and the member's table values from tile x.
// A tile x outside the member's cells frees the object (said once per sub-kind); false then.
bool fx_door_take_place(const DoorMember& m);

// What the five template states do before they draw: init (false when the object was freed),
// wait for the leader (512), slide open to the hold state, hold until the leader has gone, and
// slide shut (513) into `shut_state`.
bool fx_door_step_init(const DoorMember& m);
void fx_door_step_wait(const DoorMember& m);
void fx_door_step_open(const DoorMember& m);
void fx_door_step_hold(const DoorMember& m);
void fx_door_step_close(const DoorMember& m, uint8_t shut_state);
// The five template states on g_current_object; each ends by drawing.
void fx_door_init(const DoorMember& m);
void fx_door_wait(const DoorMember& m);
void fx_door_open(const DoorMember& m);
void fx_door_hold(const DoorMember& m);
void fx_door_close(const DoorMember& m);
void fx_door_draw(const DoorMember& m);
// Runs the state in `substate` (past 4: nothing).
void fx_run_door(const DoorMember& m);

// The opening slide: s += S; true once it has reached L. The closing slide: s -= S; true once
// it has passed or reached 0.
bool fx_door_slide_open(const DoorMember& m);
bool fx_door_slide_shut(const DoorMember& m);

// Leaf `leaf`'s corners into g_fx_quad_vertices for `layout`, laid out along x or z, with slide
// s, leaf sign `sign` and, for the layouts on a base, `leaf_height` (HB).
void fx_door_leaf_corners(DoorLayout layout, bool along_x, int leaf, int sign, int32_t s, int32_t leaf_height);
// The leaf's cell code.
uint32_t fx_door_leaf_code(const DoorMember& m, int leaf);

// The door sub-kinds (g_set_piece_kinds).
void fx_set_piece_37();
void fx_set_piece_38();
void fx_set_piece_39();
void fx_set_piece_41();
void fx_set_piece_42();
void fx_set_piece_44();
void fx_set_piece_45();
void fx_set_piece_46();
void fx_set_piece_47();
void fx_set_piece_48();
void fx_set_piece_49();
void fx_set_piece_50();
void fx_set_piece_51();
void fx_set_piece_52();
void fx_set_piece_53();
void fx_set_piece_55();
void fx_set_piece_56();
void fx_set_piece_59();
void fx_set_piece_62();
void fx_set_piece_72();
void fx_set_piece_73();
void fx_set_piece_74();
void fx_set_piece_93();
void fx_set_piece_94();
// The side-panel doors' draw routines, their leaves linked `row_offset` rows from the door's.
void fx_set_piece_37_draw(int row_offset);
void fx_set_piece_38_draw(int row_offset);

// Area 140: the flag-locked door (40) and the rising floor blocks (66).
void fx_set_piece_40();
void fx_set_piece_40_draw();
void fx_set_piece_66();
// Draws a block of rest state `facing` lifted by `lift` (0 flush, 128 raised).
void fx_set_piece_66_draw(uint8_t facing, int16_t lift);
// The first active party member whose box holds the 16.16 point (where its current step ends,
// (size + 3) half cells each way), or -1.
int fx_find_party_member_at(int32_t x, int32_t z);
