// The field map block: header check, cell grids and the ground-height queries.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/data/data_files.h"
#include "field/map/map.h"
#include "field/map/map_attributes.h"
#include "field/actors/marker_actor.h"
#include "field/party/party_actor.h"

// The block may use the image up to the staging area that follows it.
static constexpr uint32_t k_map_region_size = DATA_VRAM_STAGING - DATA_FIELD_MAP;

uint8_t* const g_field_map = g_data_image + DATA_FIELD_MAP;
// Points at the block's start until a map is accepted, then at its attribute grid.
uint8_t* g_map_attr_grid = g_field_map;
// Multiplies the raised-floor grid in corners_of: 0 gives the bare ground and 1 adds the raised
// floor. The actor queries set it back to 0 when they finish.
uint8_t g_height_step_scale;
// Tells how to read the last result of fld_ground_height_slope: 0 for a height, 1 for a difference
// in height.
uint8_t g_slope_flag;

static FieldMapInfo s_map;
// Other files read the map's state through this const view, so changes to it stay with the
// functions here.
const FieldMapInfo& g_map_info = s_map;

// Checks the header and only then publishes the layout. The state is cleared first, so a refused
// block leaves width 0, and the cell functions then treat every cell as off the map.
bool fld_open_field_map() {
    FieldMapHeader h;
    std::memcpy(&h, g_field_map, sizeof h);
    s_map = FieldMapInfo{};
    s_map.size = k_map_region_size;
    g_map_attr_grid = g_field_map;
    const uint32_t cells = uint32_t{h.width} * h.depth;
    // The header gives grid positions in words; here they become byte offsets.
    const uint32_t index_grid = uint32_t{h.cell_index_grid} * 4;
    // Indices take two bytes each, padded to a whole word. A map of 5 x 3 cells has 15 indices in
    // 8 words, so its definitions begin 32 bytes after the grid.
    const uint32_t index_words = (cells + 1) / 2;
    const uint32_t attributes = uint32_t{h.attribute_grid} * 4;
    const uint32_t height_base = uint32_t{h.height_base_grid} * 4;
    // Every grid must lie inside the block and clear of the header.
    auto grid_ok = [&](uint32_t at, uint32_t bytes) {
        return at >= FIELD_MAP_CORNERS && at + bytes <= k_map_region_size;
    };
    // The corner grid has no position of its own: it starts at FIELD_MAP_CORNERS with four bytes a
    // cell. The definitions have no stated length, so fld_definition_word bounds each access
    // instead.
    if (cells == 0 || FIELD_MAP_CORNERS + 4 * cells > k_map_region_size || !grid_ok(index_grid, 4 * index_words) ||
        !grid_ok(attributes, cells) || !grid_ok(height_base, cells)) {
        std::fprintf(stderr, "tarn: field map refused: header does not fit the block (%u x %u cells)\n", h.width, h.depth);
        return false;
    }
    s_map.width = h.width;
    s_map.depth = h.depth;
    s_map.index_grid = index_grid;
    s_map.definitions = index_grid + 4 * index_words;
    s_map.attribute_grid = attributes;
    s_map.height_base_grid = height_base;
    s_map.header = h;
    g_map_attr_grid = g_field_map + attributes;
    return true;
}

// Builds the value from bytes, low byte first, so neither host byte order nor alignment matters.
// Past the region it gives 0, which list walkers take as the end.
uint32_t fld_map_word(uint32_t w) {
    if (w >= k_map_region_size / 4) return 0;
    const uint8_t* p = g_field_map + 4 * w;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The mirror of fld_map_word, storing the low byte first; a write past the region is dropped.
void fld_set_map_word(uint32_t w, uint32_t value) {
    if (w >= k_map_region_size / 4) return;
    uint8_t* p = g_field_map + 4 * w;
    for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The header copy in s_map was taken when the map was opened, so the colours go into both that
// copy and the block to keep the two equal.
void fld_set_shade_colours(uint16_t first, uint16_t second) {
    if (s_map.width == 0) return;
    s_map.header.shade_colours[0] = first;
    s_map.header.shade_colours[1] = second;
    std::memcpy(g_field_map + offsetof(FieldMapHeader, shade_colours), s_map.header.shade_colours, 4);
}

bool fld_cell_on_map(int32_t cx, int32_t cz) {
    // With width 0 no cell can pass, which makes this the guard for a refused map too.
    return cx >= 0 && cz >= 0 && cx < s_map.width && cz < s_map.depth;
}

// Rows of x follow one another in z. Callers must check the cell first, since a negative
// coordinate would wrap to a huge number.
static uint32_t cell_number(int32_t cx, int32_t cz) {
    return static_cast<uint32_t>(cx) + static_cast<uint32_t>(cz) * s_map.width;
}

// Gives 0 off the map, the same value that marks a cell without a definition, so callers need a
// single test.
uint16_t fld_cell_index(int32_t cx, int32_t cz) {
    if (!fld_cell_on_map(cx, cz)) return 0;
    const uint8_t* p = g_field_map + s_map.index_grid + 2 * cell_number(cx, cz);
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

bool fld_definition_word(uint32_t k, uint32_t* word) {
    // The limit is the number of whole words from the first definition to the end of the region.
    // On failure *word is not written.
    if (s_map.width == 0 || k >= (s_map.size - s_map.definitions) / 4) return false;
    const uint8_t* p = g_field_map + s_map.definitions + 4 * k;
    *word = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
            static_cast<uint32_t>(p[3]) << 24;
    return true;
}

// The definition word of a cell's tile word, or false.
static bool tile_word_number(int32_t cx, int32_t cz, uint32_t layer, uint32_t* k) {
    const uint16_t index = fld_cell_index(cx, cz);
    // Bounding the layer before the addition keeps index + layer from wrapping round to a small,
    // valid-looking number.
    if (index == 0 || layer >= (s_map.size - s_map.definitions) / 4) return false;
    *k = index + layer;
    uint32_t word;
    return fld_definition_word(*k, &word);
}

uint32_t fld_cell_tile_word(int32_t cx, int32_t cz, uint32_t layer) {
    uint32_t k, word = 0;
    if (tile_word_number(cx, cz, layer, &k)) fld_definition_word(k, &word);
    return word;
}

// Index 100 and layer 2 address definition word 102. Cells that share an index share the word, so
// this changes all of them. A cell without a definition is left alone.
void fld_set_cell_tile_word(int32_t cx, int32_t cz, uint32_t layer, uint32_t word) {
    uint32_t k;
    if (!tile_word_number(cx, cz, layer, &k)) return;
    uint8_t* p = g_field_map + s_map.definitions + 4 * k;
    for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(word >> (8 * i));
}

uint32_t fld_corner_word(int32_t cx, int32_t cz) {
    if (!fld_cell_on_map(cx, cz)) return 0;
    const uint8_t* p = g_field_map + FIELD_MAP_CORNERS + 4 * cell_number(cx, cz);
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void fld_set_corner_word(int32_t cx, int32_t cz, uint32_t word) {
    if (!fld_cell_on_map(cx, cz)) return;
    uint8_t* p = g_field_map + FIELD_MAP_CORNERS + 4 * cell_number(cx, cz);
    for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(word >> (8 * i));
}

// The four corner bytes of a cell as the queries use them: each lifted by the cell's raised
// floor times the step scale, held as a signed byte. `lift` answers that raised floor.
struct CellCorners {
    // Bit 0 of the position means the +x side and bit 1 the +z side, so b[1] is +x, -z and b[3] is
    // +x, +z.
    int b[4];
    int lift;
};

// The cell must be on the map; no check is made here.
static CellCorners corners_of(int32_t cx, int32_t cz) {
    CellCorners c{};
    const uint32_t n = cell_number(cx, cz);
    const uint8_t* p = g_field_map + FIELD_MAP_CORNERS + 4 * n;
    c.lift = static_cast<int8_t>(g_field_map[s_map.height_base_grid + n]) * g_height_step_scale;
    // The sum is cut to eight bits before it is signed, so it wraps: 126 lifted by 4 becomes -126.
    for (int i = 0; i < 4; i++) c.b[i] = static_cast<int8_t>(static_cast<uint8_t>(p[i] + c.lift));
    return c;
}

// The two corner pairs that meet at a border, this cell's first; a neighbour off the map
// continues this cell's own edge.
struct BorderPairs {
    // Like-numbered members are the two heights at the same end of the border, so the ground joins
    // when p0 equals q0 and p1 equals q1.
    int p0, p1, q0, q1;
};

static BorderPairs border_pairs(int32_t cx, int32_t cz, bool along_x, const CellCorners& here) {
    BorderPairs bp;
    const int32_t nx = along_x ? cx + 1 : cx;
    const int32_t nz = along_x ? cz : cz + 1;
    if (along_x) {
        bp.p0 = here.b[1];
        bp.p1 = here.b[3];
    } else {
        bp.p0 = here.b[2];
        bp.p1 = here.b[3];
    }
    if (!fld_cell_on_map(nx, nz)) {
        // Copying the edge makes the map's outer border flat rather than a step.
        bp.q0 = bp.p0;
        bp.q1 = bp.p1;
        return bp;
    }
    const CellCorners there = corners_of(nx, nz);
    bp.q0 = there.b[0];
    bp.q1 = along_x ? there.b[2] : there.b[1];
    return bp;
}

// The four bytes that meet at the (+x, +z) corner, going round it: this cell, the +x
// neighbour, the diagonal neighbour, the +z neighbour.
static void corner_ring(int32_t cx, int32_t cz, const CellCorners& here, int c[4]) {
    static const int k_dx[4] = {0, 1, 1, 0};
    static const int k_dz[4] = {0, 0, 1, 1};
    // Names the byte in each cell that touches the shared point: its +x, +z corner here, -x, +z in
    // the +x neighbour, -x, -z in the diagonal one and +x, -z in the +z neighbour.
    static const int k_byte[4] = {3, 2, 0, 1};
    c[0] = here.b[3];
    for (int i = 1; i < 4; i++) {
        const int32_t nx = cx + k_dx[i], nz = cz + k_dz[i];
        c[i] = fld_cell_on_map(nx, nz) ? corners_of(nx, nz).b[k_byte[i]] : here.b[3];
    }
}

// Shared by both queries; `slope` null for the plain height.
static int16_t ground_query(int32_t x, int32_t z, const uint8_t* facing, uint8_t* slope) {
    // Positions carry 16 fraction bits. Bit 15 of each axis then decides the case: neither set
    // reads the cell itself, one set reads a border, both set read a corner.
    const int32_t cx = x >> 16, cz = z >> 16;
    if (slope) *slope = 0;
    if (!fld_cell_on_map(cx, cz)) return 0;
    const bool hx = (x & 0x8000) != 0;
    const bool hz = (z & 0x8000) != 0;
    const CellCorners here = corners_of(cx, cz);
    if (!hx && !hz) {
        // The mean of the rising diagonal; the lift is added in full width here.
        const uint8_t* p = g_field_map + FIELD_MAP_CORNERS + 4 * cell_number(cx, cz);
        const int b1 = static_cast<int8_t>(p[1]), b2 = static_cast<int8_t>(p[2]);
        // Two bytes times 16 is their mean times 32: 4 and 6 without lift give 160. Unlike
        // corners_of, this sum does not wrap at a byte.
        return static_cast<int16_t>((b1 + b2 + 2 * here.lift) * 16);
    }
    if (hx != hz) {
        const BorderPairs bp = border_pairs(cx, cz, hx, here);
        const int a = bp.p0 + bp.p1, b = bp.q0 + bp.q1;
        // The plain query stands on the higher side. Edges of 4, 4 and 6, 6 sum to 8 and 12, so it
        // answers 192; the slope query sets the flag and answers 64.
        if (!slope) return static_cast<int16_t>((a > b ? a : b) * 16);
        // Both ends are compared, not the sums, because 4, 6 against 6, 4 has equal sums but does
        // not join. That case sets the flag with a difference of 0.
        if (bp.p0 == bp.q0 && bp.p1 == bp.q1) return static_cast<int16_t>(a * 16);
        *slope = 1;
        return static_cast<int16_t>(std::abs(a - b) * 16);
    }
    int c[4];
    corner_ring(cx, cz, here, c);
    if (!slope) {
        int top = c[0];
        for (int i = 1; i < 4; i++)
            if (c[i] > top) top = c[i];
        return static_cast<int16_t>(top * FIELD_MAP_HEIGHT_UNIT);
    }
    if (c[0] == c[1] && c[0] == c[2] && c[0] == c[3]) return static_cast<int16_t>(c[0] * FIELD_MAP_HEIGHT_UNIT);
    *slope = 1;
    // The upper two of the three facing bits choose a corner of the ring, and the opposite corner
    // is two places on.
    const int d = (*facing & 7) >> 1;
    const int far = c[(d + 2) & 3];
    int near = c[d];
    // An odd facing lies between two corners and takes the higher. With corners 2, 4, 6, 2 and
    // facing 3, near is the greater of 4 and 6, far is 2, and the result is 4 units.
    if (*facing & 1) {
        const int next = c[(d + 1) & 3];
        if (next > near) near = next;
    }
    return static_cast<int16_t>(std::abs(near - far) * FIELD_MAP_HEIGHT_UNIT);
}

int16_t fld_ground_height(int32_t x, int32_t z) {
    return ground_query(x, z, nullptr, nullptr);
}

// The flag is rewritten on each call, so it must be read before the next slope query.
int16_t fld_ground_height_slope(int32_t x, int32_t z, uint8_t facing) {
    return ground_query(x, z, &facing, &g_slope_flag);
}

// Only ever raises the scale to 1; the caller must put it back to 0, or later queries for other
// objects would include the raised floor. The bits tested are kept by frame_raised_floors.
void fld_set_actor_height_scale() {
    if (g_current_object == &g_marker_actor.head && (g_marker_actor.head.parameter & 1))
        g_height_step_scale = 1;
    else if (g_party_member_current && (g_party_member_current->party_flags & PARTY_ON_RAISED_FLOOR))
        g_height_step_scale = 1;
}

int16_t fld_actor_ground_height(int32_t x, int32_t z) {
    fld_set_actor_height_scale();
    // The query has to sit between setting the scale and clearing it.
    const int16_t h = fld_ground_height(x, z);
    g_height_step_scale = 0;
    return h;
}

int16_t fld_actor_ground_slope(int32_t x, int32_t z, uint8_t facing) {
    fld_set_actor_height_scale();
    const int16_t h = fld_ground_height_slope(x, z, facing);
    g_height_step_scale = 0;
    return h;
}

// Stores the signed raised-floor value of a cell. It affects ground queries only while the step
// scale is not 0.
void fld_set_height_step(int16_t x, int16_t z, int8_t value) {
    if (!fld_cell_on_map(x, z)) return;
    g_field_map[s_map.height_base_grid + cell_number(x, z)] = static_cast<uint8_t>(value);
}

void fld_set_attr_grid(int16_t x, int16_t z, uint8_t code) {
    if (!fld_cell_on_map(x, z)) return;
    g_field_map[s_map.attribute_grid + cell_number(x, z)] = code;
}

// Takes cell coordinates, while fld_attribute_at takes positions with 16 fraction bits. Off the
// map both answer solid.
uint8_t fld_read_attr_grid(int16_t cx, int16_t cz) {
    if (!fld_cell_on_map(cx, cz)) return ATTR_SOLID;
    return g_field_map[s_map.attribute_grid + cell_number(cx, cz)];
}

uint8_t fld_attribute_at(int32_t x, int32_t z) {
    // The shift rounds down on negative positions, so a point just below 0 falls in cell -1 and
    // counts as off the map.
    const int32_t cx = x >> 16, cz = z >> 16;
    if (!fld_cell_on_map(cx, cz)) return ATTR_SOLID;
    return g_field_map[s_map.attribute_grid + cell_number(cx, cz)];
}
