// The field map block of the current area: its header, the cell grids (cell indexes, attributes,
// raised floors, corner heights) and the ground-height queries every moving object uses.
//
// The block lies in the data image at DATA_FIELD_MAP. fld_open_field_map checks its header
// against the block; until a block passes, the map has no cells, every query reads outside the
// map and every writer does nothing.
#pragma once

#include <cstddef>
#include <cstdint>

// The block's header; every u16 offset counts 4-byte units from the block start.
struct FieldMapHeader {
    uint8_t width;               // W: cells along x
    uint8_t depth;               // D: cells along z
    uint16_t cell_index_grid;    // u16 per cell: 0 no ground, else its first definition word
    uint16_t tile_tables[4][2];  // tables A and B of texture-page sets 0..3
    uint16_t attribute_grid;     // u8 per cell
    uint16_t unused_16[2];
    uint16_t shade_colours[2];
    uint16_t screen_offset_y;    // 0: follows the view height
    uint16_t map_commands;
    uint16_t frame_commands;
    uint16_t cell_objects;
    uint16_t unused_26;
    uint16_t cell_changes;
    uint16_t height_base_grid;   // i8 per cell
    uint8_t unused_2c[4];
};
static_assert(sizeof(FieldMapHeader) == 0x30);
static_assert(offsetof(FieldMapHeader, tile_tables) == 0x04);
static_assert(offsetof(FieldMapHeader, attribute_grid) == 0x14);
static_assert(offsetof(FieldMapHeader, shade_colours) == 0x1A);
static_assert(offsetof(FieldMapHeader, map_commands) == 0x20);
static_assert(offsetof(FieldMapHeader, cell_changes) == 0x28);
static_assert(offsetof(FieldMapHeader, height_base_grid) == 0x2A);

// Corner-height words follow the header, one per cell; byte 0 is the (-x, -z) corner, 1 the
// (+x, -z), 2 the (-x, +z), 3 the (+x, +z).
constexpr uint32_t FIELD_MAP_CORNERS = 0x30;
// One corner-height unit is this many height units.
constexpr int FIELD_MAP_HEIGHT_UNIT = 32;

constexpr uint8_t ATTR_SOLID = 0xF0;

// The checked geometry of the loaded block; byte offsets from the block start.
struct FieldMapInfo {
    uint8_t width;                 // 0: no map
    uint8_t depth;
    uint32_t size;                 // bytes of the block region
    uint32_t index_grid;
    uint32_t definitions;          // definition word 0
    uint32_t attribute_grid;
    uint32_t height_base_grid;
    FieldMapHeader header;
};

// The block in the data image, and its attribute grid (set when the map opens).
extern uint8_t* const g_field_map;
extern uint8_t* g_map_attr_grid;
extern const FieldMapInfo& g_map_info;
// Multiplier of the height-base grid in the queries: 1 only inside the actor queries.
extern uint8_t g_height_step_scale;
// Set by fld_ground_height_slope: 1 where the ground is discontinuous.
extern uint8_t g_slope_flag;

// Checks the block's header against the block and opens it; false (and no map) when damaged.
bool fld_open_field_map();
// Word `w` (4-byte units from the block start) of the block; reads past it give 0, writes past
// it are ignored.
uint32_t fld_map_word(uint32_t w);
void fld_set_map_word(uint32_t w, uint32_t value);
// Writes both shade colours of the header (the block and the opened copy).
void fld_set_shade_colours(uint16_t first, uint16_t second);
// True when cell (cx, cz) lies on the map.
bool fld_cell_on_map(int32_t cx, int32_t cz);
// The cell index of (cx, cz); 0 (no ground) off the map.
uint16_t fld_cell_index(int32_t cx, int32_t cz);
// Definition word k of the block; false when it lies outside the block.
bool fld_definition_word(uint32_t k, uint32_t* word);
// The tile words of a cell: the definition words from its cell index on, word `layer` of them
// (0 its ground, then the walls it shows). 0 off the map, for a cell without ground or past the
// block; the writer drops those.
uint32_t fld_cell_tile_word(int32_t cx, int32_t cz, uint32_t layer);
void fld_set_cell_tile_word(int32_t cx, int32_t cz, uint32_t layer, uint32_t word);
// The corner-height word of a cell on the map (0 off the map).
uint32_t fld_corner_word(int32_t cx, int32_t cz);
void fld_set_corner_word(int32_t cx, int32_t cz, uint32_t word);

int16_t fld_ground_height(int32_t x, int32_t z);
int16_t fld_ground_height_slope(int32_t x, int32_t z, uint8_t facing);
int16_t fld_actor_ground_height(int32_t x, int32_t z);
int16_t fld_actor_ground_slope(int32_t x, int32_t z, uint8_t facing);
void fld_set_actor_height_scale();

// Writers; a cell off the map is ignored.
void fld_set_height_step(int16_t x, int16_t z, int8_t value);
void fld_set_attr_grid(int16_t x, int16_t z, uint8_t code);
// Whether a position stands on a cell centre: cell c is centred on c.0, so both fractions are 0
// (a fraction of 0x8000 is the border between two cells).
inline bool fld_on_cell_centre(int32_t x, int32_t z) { return !(x & 0xFFFF) && !(z & 0xFFFF); }
// An opened chest that stays blocks its cell when it stands on a cell centre, whether it was
// opened now or before the area was entered.
inline void fld_block_opened_chest_cell(int32_t x, int32_t z) {
    if (fld_on_cell_centre(x, z)) fld_set_attr_grid(static_cast<int16_t>(x >> 16), static_cast<int16_t>(z >> 16), 16);
}
// The attribute byte of cell (cx, cz); 0xF0 (solid) off the map.
uint8_t fld_read_attr_grid(int16_t cx, int16_t cz);
