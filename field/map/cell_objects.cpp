// Cell objects: the index over the window, the per-row dispatch through the kind table, the
// handlers, the switch cycle and the run-time changes. Every read stays inside the map block;
// an object whose length cannot be decoded ends its record.
#include "field/map/cell_objects.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/data/area_state.h"
#include "core/media/commit.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_commands.h"
#include "field/actors/view.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"

// Draws the objects placed on map cells and changes them at run time. Each slot holds the word
// position of a visible cell's record plus one, so 0 means no record. fld_index_cell_objects fills
// the slots from the map block's list; fld_draw_row_cell_objects then walks one row and sends each
// object through the kind table to its handler. Switching, clearing and swapping rewrite kind
// bytes in the map words themselves, so a change shows when the cell is next drawn. The slots
// depend on the window origin and ring bases, which must be set before indexing.
uint16_t g_cell_object_index[WINDOW_ROWS][WINDOW_COLUMNS];
GroundWaveGrid g_ground_wave;

namespace {

// Positions count 32-bit words, not bytes; apply_switch_record converts where a byte offset is
// needed.
uint32_t word(uint32_t w) { return fld_map_word(w); }

// An object's first word holds the kind in bits 24-31 and the length in bits 16-23. The low half
// is a condition or a cell-change number, depending on the kind.
uint8_t kind_of(uint32_t w) { return static_cast<uint8_t>(word(w) >> 24); }
// Length and low half are kept, so a record can still be walked after, or while, its kinds change.
void set_kind(uint32_t w, uint8_t kind) { fld_set_map_word(w, (word(w) & 0x00FFFFFFu) | uint32_t{kind} << 24); }
// The length counts words and includes the first one.
uint32_t length_of(uint32_t w) { return (word(w) >> 16) & 0xFF; }

// The ring slot of world cell (x, z), or null outside the window.
uint16_t* index_slot(int32_t x, int32_t z) {
    // Wide enough for any caller's coordinates: only cells inside the window have a slot.
    const int64_t dx = int64_t{x} - g_window_origin_x, dz = int64_t{z} - g_window_origin_z;
    // The window is a diamond on the map, so its rows and columns run along the diagonals. r and d
    // have the same parity, so halving d loses nothing once the row is known: dx = 3, dz = 2 gives
    // row 5, column 0.
    const int64_t r = dx + dz, d = dx - dz;
    // A negative d must be refused before the halving, since -1 / 2 is 0 and would land on a real
    // column.
    if (r < 0 || r >= WINDOW_ROWS || d < 0 || d >= WINDOW_ROWS) return nullptr;
    return &g_cell_object_index[(g_window_row_base + 1 + r) % WINDOW_ROWS]
                               [(g_window_column_base + 1 + d / 2) % WINDOW_COLUMNS];
}

// Calls fn(object word, record x, record z) for each object of the record at word `head`.
template <typename Fn>
void each_object(uint32_t head, Fn fn) {
    // The record head holds its length in words (itself included) in the high half, then x in bits
    // 8-15 and z in bits 0-7.
    const uint32_t h = word(head);
    const uint32_t end = head + (h >> 16);
    const int32_t x = (h >> 8) & 0xFF, z = h & 0xFF;
    for (uint32_t w = head + 1; w < end;) {
        const uint32_t len = length_of(w);
        // A zero length would loop forever, and one past the end would read the next record as
        // objects.
        if (len == 0 || w + len > end) return;
        fn(w, x, z);
        w += len;
    }
}

// The record of a visible cell, or 0.
uint32_t record_of(int32_t x, int32_t z) {
    const uint16_t* slot = index_slot(x, z);
    // Undoes the plus one of the index.
    return slot && *slot ? *slot - 1u : 0;
}

// --- geometry helpers ---

int16_t clamp16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// A vertex word at cell (cx, cz): 2-unit x and z offsets from the cell's model position and the
// model height; `wave` adds the ground-wave displacement.
SVector vertex(uint32_t v, int32_t cx, int32_t cz, bool wave) {
    // A cell is 128 units wide and cell 128 lies at model 0. The signed byte reaches -256 to 254,
    // so a vertex may lie up to two cells away: byte 0xC0 is -64, giving -128, one cell back.
    const int32_t x = (cx - 128) * 128 + 2 * static_cast<int8_t>(v >> 24);
    const int32_t z = (cz - 128) * 128 + 2 * static_cast<int8_t>(v >> 16);
    int32_t h = static_cast<int16_t>(v);
    if (wave) h += fld_ground_wave_offset(x, z);
    // The vector's second component is map z and its third is height, with smaller values higher
    // up. Code below that reads pivot.y therefore means z.
    return SVector{clamp16(x), clamp16(z), clamp16(h), 0};
}

bool inside(const float p[2], float x0, float x1, float y0, float y1) {
    return p[0] >= x0 && p[0] < x1 && p[1] >= y0 && p[1] < y1;
}

// A layer number out of range falls back to 6 rather than reaching past the layer tables.
uint8_t sprite_layer() { return g_field_sprite_layer < OT_LAYERS ? g_field_sprite_layer : 6; }

// Builds the quad in place at g_prim_cursor without committing it. The caller must commit it
// before building another, because each builder starts at that cursor.
PrimTexturedQuad* textured_quad(const SVector v[4]) {
    auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
    plat_init_textured_quad(q);
    int32_t dq = 0;
    plat_geo_project4_z(&v[0], &v[1], &v[2], &v[3], &q->v[0].x, &q->v[1].x, &q->v[2].x, &q->v[3].x, &dq);
    return q;
}

// For objects whose look comes from one code word. co_prop has its texture values in a table and
// uses textured_quad directly.
void commit_textured(uint32_t code, const SVector v[4], uint8_t layer) {
    PrimTexturedQuad* q = textured_quad(v);
    fld_draw_map_sprite(code, q, 1);
    sys_commit_primitive(layer, sizeof(PrimTexturedQuad));
}

bool condition(uint32_t w) { return fld_eval_map_condition(static_cast<uint16_t>(word(w))) != 0; }

// An animation block at word `w`: the frame shown and the block's length in words.
uint32_t animation_frame(uint32_t w, uint32_t* words) {
    const uint32_t head = word(w);
    // Byte 0 is the period, byte 1 the count n, and n threshold bytes follow. The block is those 2
    // + n bytes rounded up to words: n = 2 takes 1 word, n = 3 takes 2.
    const uint32_t period = head & 0xFF, n = (head >> 8) & 0xFF;
    *words = (n + 5) / 4;
    if (period == 0) return 0;  // a zero period would divide by zero: frame 0
    const uint32_t t = g_frame_counter % period;
    uint32_t frame = 0;
    for (uint32_t i = 0; i < n; i++) {
        const uint32_t at = 2 + i;  // byte position from the block start
        const uint32_t threshold = (word(w + at / 4) >> (8 * (at % 4))) & 0xFF;
        // Counts the thresholds already reached. With period 60 and thresholds 20, 40, 60, time 25
        // gives frame 1 and time 59 gives frame 2.
        if (threshold <= t) frame++;
    }
    // The result can equal n when the last threshold lies below the period, so callers clamp it to
    // n - 1.
    return frame;
}

// --- handlers; each gets the object's first word and the record's cell ---

void co_nothing(uint32_t, int32_t, int32_t) {}

// Bits 14 and 30 of the code override the field's sprite layer. Rotating polygons and billboards
// look at bit 30 alone.
uint8_t polygon_layer(uint32_t code) {
    const bool b14 = (code >> 14) & 1, b30 = (code >> 30) & 1;
    return b14 && b30 ? 7 : b14 ? 4 : b30 ? 6 : sprite_layer();
}

// After the first word come groups of five words: four vertices and a code. An incomplete group at
// the end is ignored.
void conditional_polygons(uint32_t w, int32_t x, int32_t z, bool wave) {
    if (!condition(w)) return;
    const uint32_t end = w + length_of(w);
    for (uint32_t g = w + 1; g + 5 <= end; g += 5) {
        SVector v[4];
        for (int i = 0; i < 4; i++) v[i] = vertex(word(g + i), x, z, wave);
        float first[2];
        int32_t dq = 0;
        // The first corner alone decides whether the quad is drawn; the remaining groups are still
        // tried.
        plat_geo_project(&v[0], first, &dq);
        if (!inside(first, -100, 420, -150, 300)) continue;
        const uint32_t code = word(g + 4);
        commit_textured(code, v, polygon_layer(code));
    }
}
void co_polygons(uint32_t w, int32_t x, int32_t z) { conditional_polygons(w, x, z, false); }
void co_wave_polygons(uint32_t w, int32_t x, int32_t z) { conditional_polygons(w, x, z, true); }

// Prop types by kind AND 15: planes, height, u from / split / to, v from / to, colour-table x.
struct PropType {
    uint8_t planes;
    int16_t height;
    uint8_t u0, u_split, u1, v0, v1;
    int16_t clut_x;
};
// Entries without planes draw nothing, so kinds 10-14 and 58-62 reach co_prop and leave at once.
// Kinds 49-51 and 53-57 share the shapes of 1-3 and 5-9.
const PropType k_prop_types[16] = {
    {}, {3, 512, 0, 31, 63, 0, 63, 0}, {2, 512, 0, 31, 63, 0, 63, 0}, {3, 256, 0, 15, 31, 64, 95, 0},
    {}, {3, 640, 80, 111, 143, 0, 79, 224}, {3, 256, 32, 47, 63, 64, 95, 0}, {3, 512, 80, 111, 143, 80, 143, 176},
    {3, 512, 0, 31, 63, 0, 63, 0}, {3, 256, 0, 15, 31, 64, 95, 0}, {}, {}, {}, {}, {}, {},
};
// Plane end points from the prop's centre (x, z): the large three-plane shape, the cross.
const int16_t k_prop_planes_large[3][4] = {{-247, -66, -66, -247}, {181, -181, -181, 181}, {66, 247, 247, 66}};
// Each row is a.x, a.z, b.x, b.z. The rows must cover the type's plane count: type 2 is the one
// that uses the cross, and it has 2 planes.
const int16_t k_prop_planes_cross[2][4] = {{-256, 0, 0, -256}, {0, 256, 256, 0}};

// Stands upright planes on the ground around one centre, each split into two quads. A single test
// of the centre's screen position decides for the whole prop.
void co_prop(uint32_t w, int32_t x, int32_t z) {
    const uint8_t kind = kind_of(w);
    const int t = kind & 15;
    const PropType& p = k_prop_types[t];
    if (p.planes == 0) return;
    // A prop stands one cell to the -x side of the cell its record names; fld_clear_cell makes up
    // for this by looking at x + 1.
    const int32_t cx = (x - 1 - 128) * 128, cz = (z - 128) * 128;
    // The ground lookup takes cell coordinates with 16 fraction bits. Its answer is halved and
    // negated into model height.
    const int32_t base = -fld_ground_height((x - 1) << 16, z << 16) / 2;
    const SVector centre = {clamp16(cx), clamp16(cz), clamp16(base), 0};
    float at[2];
    int32_t dq = 0;
    plat_geo_project(&centre, at, &dq);
    if (!inside(at, -80, 400, -20, 260)) return;
    // These types use the plane end points at half size, so -247 becomes -123.
    const bool small = t == 3 || t == 6 || t == 9;
    const uint8_t layer = kind < 16 ? sprite_layer() : 6;
    const uint16_t clut = plat_clut_word(p.clut_x, 483);
    for (int i = 0; i < p.planes; i++) {
        const int16_t* e = t == 2 ? k_prop_planes_cross[i] : k_prop_planes_large[i];
        const int32_t ax = small ? e[0] / 2 : e[0], az = small ? e[1] / 2 : e[1];
        const int32_t bx = small ? e[2] / 2 : e[2], bz = small ? e[3] / 2 : e[3];
        const int32_t mx = (ax + bx) / 2, mz = (az + bz) / 2;
        // Two halves: a .. middle with u0 .. split, middle .. b with split + 1 .. u1.
        const int32_t xs[2][2] = {{ax, mx}, {mx, bx}}, zs[2][2] = {{az, mz}, {mz, bz}};
        // The second half starts one texel after the split, so no column is repeated: type 1 uses
        // 0-31, then 32-63.
        const uint8_t us[2][2] = {{p.u0, p.u_split}, {static_cast<uint8_t>(p.u_split + 1), p.u1}};
        for (int half = 0; half < 2; half++) {
            const SVector v[4] = {
                {clamp16(cx + xs[half][0]), clamp16(cz + zs[half][0]), clamp16(base - p.height), 0},
                {clamp16(cx + xs[half][1]), clamp16(cz + zs[half][1]), clamp16(base - p.height), 0},
                {clamp16(cx + xs[half][0]), clamp16(cz + zs[half][0]), clamp16(base), 0},
                {clamp16(cx + xs[half][1]), clamp16(cz + zs[half][1]), clamp16(base), 0},
            };
            PrimTexturedQuad* q = textured_quad(v);
            const uint8_t u[4] = {us[half][0], us[half][1], us[half][0], us[half][1]};
            const uint8_t vv[4] = {p.v0, p.v0, p.v1, p.v1};
            for (int k = 0; k < 4; k++) {
                q->v[k].u = u[k];
                q->v[k].v = vv[k];
            }
            q->v[0].word = clut;
            q->v[1].word = 27;
            q->head.r = q->head.g = q->head.b = 128;
            sys_commit_primitive(layer, sizeof(PrimTexturedQuad));
        }
    }
}

int8_t corner_byte(int32_t cx, int32_t cz, int i) { return static_cast<int8_t>(fld_corner_word(cx, cz) >> (8 * i)); }

// Corner bit 0 selects the +x side and bit 1 the +z side, 64 units from the cell's centre. Corner
// 3 of cell (128, 128) is at (64, 64). One step of a corner byte is 16 height units, and lift
// raises the point above the ground.
SVector cell_corner(int32_t cx, int32_t cz, int i, int32_t lift) {
    const int32_t x = (cx - 128) * 128 - 64 + ((i & 1) ? 128 : 0);
    const int32_t z = (cz - 128) * 128 - 64 + ((i & 2) ? 128 : 0);
    return SVector{clamp16(x), clamp16(z), clamp16(-16 * corner_byte(cx, cz, i) - lift), 0};
}

// An upright panel on the cell's diagonal from corner 2 to corner 1. Its top edge is 128 above
// each corner, so it slopes with the ground.
void co_panel(uint32_t w, int32_t x, int32_t z) {
    const SVector v[4] = {cell_corner(x, z, 2, 128), cell_corner(x, z, 1, 128), cell_corner(x, z, 2, 0),
                          cell_corner(x, z, 1, 0)};
    commit_textured(0xB1800110, v, kind_of(w) == 52 ? 6 : sprite_layer());
}

// Stacks eight level quads, each 24 units above the last, wider and darker towards the top.
void co_steam(uint32_t, int32_t x, int32_t z) {
    // The column widens and narrows over 8192 frames.
    const int32_t f = static_cast<int32_t>(g_frame_counter & 8191);
    // Rises from 0 to 15 over the first half of the cycle and falls back over the second, with no
    // jump at the turn: 4095 and 4096 both give 15.
    const int32_t spread = (f < 4096 ? f : 8191 - f) / 256;
    const int32_t cx = (x - 128) * 128, cz = (z - 128) * 128;
    const int32_t base = -fld_ground_height(x << 16, z << 16) / 2;
    for (int i = 0; i < 8; i++) {
        // The random 0-3 makes each quad flicker in width on its own. The half width stays between
        // 16 and 62.
        const int32_t r = 16 + 4 * i + spread + (plat_rand() & 3);
        const int32_t h = base - 24 * (i + 1);
        const SVector v[4] = {{clamp16(cx - r), clamp16(cz - r), clamp16(h), 0},
                              {clamp16(cx + r), clamp16(cz - r), clamp16(h), 0},
                              {clamp16(cx - r), clamp16(cz + r), clamp16(h), 0},
                              {clamp16(cx + r), clamp16(cz + r), clamp16(h), 0}};
        // Falls from 0xF8 to 0x50 over the eight quads. Bits 16-23 of the base code are clear, so
        // adding the brightness cannot carry into other fields.
        const uint32_t bright = static_cast<uint32_t>(0xF8 - 0x18 * i) & 0xF8;
        commit_textured(0xBA009124u + (bright << 16), v, sprite_layer());
    }
}

// Each group is four vertices, an animation block and one code per frame. Groups vary in length,
// so each must be measured to find the next.
void co_animated_polygons(uint32_t w, int32_t x, int32_t z) {
    if (!condition(w)) return;
    const uint32_t end = w + length_of(w);
    for (uint32_t g = w + 1; g + 5 <= end;) {
        uint32_t block_words;
        const uint32_t frame = animation_frame(g + 4, &block_words);
        const uint32_t n = (word(g + 4) >> 8) & 0xFF;
        // With n = 3 the block takes 2 words, so the group is 4 + 2 + 3 = 9 words.
        const uint32_t group = 4 + block_words + n;
        // Without frames there is no code to show, and n - 1 would wrap round; the rest of the
        // object is dropped.
        if (n == 0 || g + group > end) return;
        SVector v[4];
        for (int i = 0; i < 4; i++) v[i] = vertex(word(g + i), x, z, false);
        commit_textured(word(g + 4 + block_words + (frame < n ? frame : n - 1)), v, sprite_layer());
        g += group;
    }
}

// The screen corners of a cell's ground quad or wall in this frame buffer, as a flat quad.
void co_shade(uint32_t w, int32_t x, int32_t z) {
    // Bits 0, 1 and 2 select the ground, x wall and z wall; bit 3 selects the second shade colour.
    // Kind 27 gives 11: ground and x wall in the second colour.
    const int kind = kind_of(w) - 16;
    const uint16_t index = fld_cell_prim_index(x, z);
    if (!index) return;
    const CellPrimInfo& info = g_cell_prim_info[index];
    const uint16_t colour = g_map_info.header.shade_colours[kind / 8 ? 1 : 0];
    const uint16_t parts[3] = {index, info.x_wall, info.z_wall};
    for (int b = 0; b < 3; b++) {
        if (!(kind & (1 << b)) || !parts[b]) continue;
        // Nothing is projected here: the shade takes the corners this buffer's quad holds now, so
        // it covers that quad exactly.
        const PrimTexturedQuad& src = g_cell_prims[parts[b]][g_frame_index & 1];
        auto* q = reinterpret_cast<PrimFlatQuad*>(g_prim_cursor);
        plat_init_flat_quad(q);
        for (int k = 0; k < 4; k++) q->v[k] = VertXYZ{src.v[k].x, src.v[k].y, src.v[k].z};
        // The colour has five bits a channel with red lowest; times 8, 31 becomes 248.
        q->head.r = static_cast<uint8_t>((colour & 31) * 8);
        q->head.g = static_cast<uint8_t>(((colour >> 5) & 31) * 8);
        q->head.b = static_cast<uint8_t>(((colour >> 10) & 31) * 8);
        sys_commit_primitive(sprite_layer(), sizeof(PrimFlatQuad));
    }
}

// Goes into the same layer as the quads of shaded_polygons; in another layer it would no longer
// precede the quads it is meant for.
void draw_mode(uint16_t page) {
    plat_make_draw_mode(reinterpret_cast<PrimDrawMode*>(g_prim_cursor), 0, 0, page, nullptr);
    sys_commit_primitive(sprite_layer(), sizeof(PrimDrawMode));
}

void shaded_polygons(uint32_t w, int32_t x, int32_t z, bool wave) {
    if (!condition(w)) return;
    const uint32_t end = w + length_of(w);
    // Eight words a group: four vertices, then their four colours with red in bits 16-23 and blue
    // lowest.
    for (uint32_t g = w + 1; g + 8 <= end; g += 8) {
        const uint32_t c0 = word(g + 4);
        // Bits 24-25 of the first colour become bits 5-6 of the page word, which are clear in 149:
        // a value of 2 gives 213.
        draw_mode(static_cast<uint16_t>(((c0 >> 24) & 3) << 5 | 149));
        SVector v[4];
        for (int i = 0; i < 4; i++) v[i] = vertex(word(g + i), x, z, wave);
        auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
        plat_init_gouraud_quad(q);
        int32_t dq = 0;
        plat_geo_project4_z(&v[0], &v[1], &v[2], &v[3], &q->v0.x, &q->v1.x, &q->v2.x, &q->v3.x, &dq);
        q->head.r = static_cast<uint8_t>(c0 >> 16);
        q->head.g = static_cast<uint8_t>(c0 >> 8);
        q->head.b = static_cast<uint8_t>(c0);
        VertCXYZ* rest[3] = {&q->v1, &q->v2, &q->v3};
        for (int i = 0; i < 3; i++) {
            const uint32_t c = word(g + 5 + i);
            rest[i]->r = static_cast<uint8_t>(c >> 16);
            rest[i]->g = static_cast<uint8_t>(c >> 8);
            rest[i]->b = static_cast<uint8_t>(c);
        }
        // Bit 31 of the first colour decides for the whole quad; the top bytes of the other three
        // are not used.
        plat_set_semi_transparent(q, static_cast<int>(c0 >> 31));
        sys_commit_primitive(sprite_layer(), sizeof(PrimGouraudQuad));
    }
    // Puts the plain mode back, so the last group's setting does not carry over to what follows in
    // the layer.
    draw_mode(149);
}
void co_shaded(uint32_t w, int32_t x, int32_t z) { shaded_polygons(w, x, z, false); }
void co_wave_shaded(uint32_t w, int32_t x, int32_t z) { shaded_polygons(w, x, z, true); }

// Reads a ten-bit two's complement field, -512 to 511: 0x3FF is -1.
int32_t signed10(uint32_t v, int shift) {
    const int32_t f = static_cast<int32_t>((v >> shift) & 0x3FF);
    return f >= 512 ? f - 1024 : f;
}

// Word 1 is the pivot and word 2 the three turning speeds. Groups of six words follow: angle
// offsets, four vertices relative to the pivot, and a code.
void rotating_polygons(uint32_t w, int32_t x, int32_t z, bool wave) {
    if (!condition(w) || length_of(w) < 3) return;
    SVector pivot = vertex(word(w + 1), x, z, false);
    // The wave moves the pivot only, so the quads ride up and down without changing shape.
    if (wave) pivot.z = clamp16(pivot.z + fld_ground_wave_offset(pivot.x, pivot.y));
    const uint32_t speeds = word(w + 2);
    // A full turn is 4096, so speed 1 adds 4 a frame and turns once in 1024 frames. When the
    // counter wraps, each angle has made whole turns, so there is no jump.
    const int32_t tick = static_cast<int32_t>(g_frame_counter & 0xFFF) * 4;
    const int32_t base[3] = {signed10(speeds, 20) * tick, signed10(speeds, 10) * tick, signed10(speeds, 0) * tick};
    LVector moved;
    plat_geo_apply_matrix_sv(&g_view_matrix, &pivot, &moved);
    const uint32_t end = w + length_of(w);
    for (uint32_t g = w + 3; g + 6 <= end; g += 6) {
        const uint32_t offsets = word(g);
        // Offsets are in steps of 4 as well: 256 starts a quad a quarter turn ahead.
        const SVector angles = {static_cast<int16_t>((base[0] + signed10(offsets, 20) * 4) & 0xFFF),
                                static_cast<int16_t>((base[1] + signed10(offsets, 10) * 4) & 0xFFF),
                                static_cast<int16_t>((base[2] + signed10(offsets, 0) * 4) & 0xFFF), 0};
        Matrix turn{}, combined{};
        plat_geo_rotation_xyz(&angles, &turn);
        plat_geo_mul_matrix(&g_view_matrix, &turn, &combined);
        // The view rotation of the pivot plus the view translation places the turn's centre in
        // view space, so the quad spins about its pivot and not about the map origin.
        const LVector t = {moved.x + g_view_matrix.t[0], moved.y + g_view_matrix.t[1], moved.z + g_view_matrix.t[2]};
        plat_geo_set_translation(&combined, &t);
        plat_geo_set_rotation(&combined);
        plat_geo_set_translation_current(&combined);
        SVector v[4];
        for (int i = 0; i < 4; i++) {
            const uint32_t p = word(g + 1 + i);
            // The top field is x, the middle one height and the lowest z, hence the order of the
            // shifts.
            v[i] = SVector{static_cast<int16_t>(signed10(p, 20)), static_cast<int16_t>(signed10(p, 0)),
                           static_cast<int16_t>(signed10(p, 10)), 0};
        }
        const uint32_t code = word(g + 5);
        commit_textured(code, v, (code >> 30) & 1 ? 6 : sprite_layer());
    }
    // Later handlers project with the current matrix; without this they would be drawn around the
    // last pivot.
    plat_geo_set_rotation(&g_view_matrix);
    plat_geo_set_translation_current(&g_view_matrix);
}
void co_rotating(uint32_t w, int32_t x, int32_t z) { rotating_polygons(w, x, z, false); }
void co_wave_rotating(uint32_t w, int32_t x, int32_t z) { rotating_polygons(w, x, z, true); }

// Word 1 is the anchor, an animation block starts at word 2, and each frame then has two words: a
// box and a code. The quad faces the screen, so only the anchor is projected.
void billboard(uint32_t w, int32_t x, int32_t z, bool on_ground) {
    if (!condition(w) || length_of(w) < 3) return;
    SVector pivot = vertex(word(w + 1), x, z, false);
    if (on_ground) {
        // Turns model units back into the ground lookup's coordinates: model 0 becomes 16384 << 9,
        // which is cell 128 with 16 fraction bits. The height stored in the anchor is replaced.
        const int32_t wx = (pivot.x + 16384) << 9, wz = (pivot.y + 16384) << 9;
        pivot.z = clamp16(-fld_ground_height(wx, wz) / 2);
    }
    uint32_t block_words;
    const uint32_t frame = animation_frame(w + 2, &block_words);
    const uint32_t n = (word(w + 2) >> 8) & 0xFF;
    if (n == 0) return;
    const uint32_t entry = w + 2 + block_words + 2 * (frame < n ? frame : n - 1);
    // The entry's place depends on the frame, so its two words are checked against the object's
    // end here.
    if (entry + 2 > w + length_of(w)) return;
    float at[2];
    int32_t dq = 0;
    plat_geo_project(&pivot, at, &dq);
    LVector view;
    plat_geo_rotate_translate(&pivot, &view);
    // The depth divides the box sizes below, so zero must be refused.
    if (view.z == 0 || !inside(at, -60, 380, -150, 300)) return;
    const uint32_t box = word(entry), code = word(entry + 1) & ~0x8000u;  // never semi-transparent
    const int32_t left = static_cast<int8_t>(box >> 24), width = static_cast<int8_t>(box >> 16);
    const int32_t top = static_cast<int8_t>(box >> 8), height = static_cast<int8_t>(box);
    float s[4];
    const int32_t sizes[4] = {left, left + width, top, top + height};
    // Sizes shrink with distance: 32 at depth 2250 becomes 16 pixels. The ground variant divides
    // in integers and so drops the fraction: 30 at depth 2000 gives 16, not 16.875.
    for (int i = 0; i < 4; i++)
        s[i] = on_ground ? static_cast<float>(sizes[i] * 1125 / view.z) : static_cast<float>(sizes[i]) * 1125.0f / view.z;
    auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
    plat_init_textured_quad(q);
    const float xs[4] = {s[0], s[1], s[0], s[1]}, ys[4] = {s[2], s[2], s[3], s[3]};
    float depth = PRIM_DEFAULT_Z;
    plat_geo_store_z1(&depth);
    // One depth serves all four corners, as the quad is parallel to the screen.
    for (int k = 0; k < 4; k++) {
        q->v[k].x = at[0] + xs[k];
        q->v[k].y = at[1] + ys[k];
        q->v[k].z = depth;
    }
    fld_draw_map_sprite(code, q, 1);
    sys_commit_primitive((code >> 30) & 1 ? 6 : sprite_layer(), sizeof(PrimTexturedQuad));
}
void co_billboard(uint32_t w, int32_t x, int32_t z) { billboard(w, x, z, false); }
void co_ground_billboard(uint32_t w, int32_t x, int32_t z) { billboard(w, x, z, true); }

// Switches: the first half applies the change for one frame buffer, the second for the other.
void apply_switch_record(uint32_t w) {
    // The object's low half counts words from the change table; the times 4 makes it a byte
    // offset.
    fld_apply_cell_change(4 * (uint32_t{g_map_info.header.cell_changes} + (word(w) & 0xFFFF)));
}
// The kind byte is the switch's state: 35 rests, switch_cell makes it 36, drawing it makes it 37
// and the next drawing 35 again. A cell that is not drawn waits in its present step.
void co_switch_first(uint32_t w, int32_t, int32_t) {
    set_kind(w, 37);
    apply_switch_record(w);
}
void co_switch_second(uint32_t w, int32_t, int32_t) {
    set_kind(w, 35);
    apply_switch_record(w);
}

const uint32_t k_fence_codes[4] = {0xB1800007, 0xB1810007, 0xBD800006, 0xBD810006};

// Entries 0-3 pick both the edge and the code, so 2 and 3 stand on the same edges as 0 and 1 with
// other codes.
void fence_face(int entry, int32_t x, int32_t z) {
    // Even entries on the -z edge (corners 0 and 1), odd ones on the -x edge (corners 0 and 2).
    const int a = 0, b = (entry & 1) ? 2 : 1;
    // The top edge is level, 128 above the higher corner, while the foot follows the ground.
    // Corner bytes 2 and 5 give a top of 208 over feet at 32 and 80.
    const int top = std::max<int>(corner_byte(x, z, a), corner_byte(x, z, b)) * 16 + 128;
    SVector v[4] = {cell_corner(x, z, a, 0), cell_corner(x, z, b, 0), cell_corner(x, z, a, 0), cell_corner(x, z, b, 0)};
    v[0].z = v[1].z = clamp16(-top);
    commit_textured(k_fence_codes[entry], v, sprite_layer());
}

void co_fence(uint32_t w, int32_t x, int32_t z) {
    // Kinds pair up, so 63 and 64 both give 0. Values 0-3 draw one face, 4 and 5 both edges, and
    // kinds 75 and 76 give 6 and draw nothing.
    const int v = (kind_of(w) - 63) / 2;
    if (v < 4) fence_face(v, x, z);
    else if (v == 4 || v == 5) {
        fence_face(2 * (v - 4), x, z);
        fence_face(2 * (v - 4) + 1, x, z);
    }
}

using CellObjectFn = void (*)(uint32_t, int32_t, int32_t);

#define PROP co_prop
#define SHADE co_shade
#define FENCE co_fence
#define NONE co_nothing
// The map data's kind byte is the index, so the order is fixed. Two idle entries have a role: 35
// is a resting switch and 48 is what fld_clear_cell leaves behind.
const CellObjectFn k_cell_object_kinds[CELL_OBJECT_KINDS] = {
    co_polygons, PROP, PROP, PROP, co_panel, PROP, PROP, PROP,                      // 0-7
    PROP, PROP, PROP, PROP, PROP, PROP, PROP, co_steam,                             // 8-15
    co_animated_polygons, SHADE, SHADE, SHADE, SHADE, SHADE, SHADE, SHADE,          // 16-23
    NONE, SHADE, SHADE, SHADE, SHADE, SHADE, SHADE, SHADE,                          // 24-31
    NONE, co_shaded, co_rotating, NONE, co_switch_first, co_switch_second, NONE, co_billboard,  // 32-39
    co_wave_polygons, co_wave_shaded, co_wave_rotating, co_ground_billboard, NONE, NONE, NONE, NONE,  // 40-47
    NONE, PROP, PROP, PROP, co_panel, PROP, PROP, PROP,                             // 48-55
    PROP, PROP, PROP, PROP, PROP, PROP, PROP, FENCE,                                // 56-63
    FENCE, FENCE, FENCE, FENCE, FENCE, FENCE, FENCE, FENCE,                         // 64-71
    FENCE, FENCE, FENCE, FENCE, FENCE,                                              // 72-76
};
#undef PROP
#undef SHADE
#undef FENCE
#undef NONE

void run_cell_object(uint32_t w, int32_t x, int32_t z) { dispatch(k_cell_object_kinds, kind_of(w), w, x, z); }

// Calls fn(word of the record head) for each record of the block's cell-object list up to its
// zero head; answers the word of a record it cannot decode, where it stopped, or 0.
template <typename Fn>
uint32_t each_record(Fn fn) {
    // A missing list counts as success, not as a bad record.
    const uint16_t list = g_map_info.header.cell_objects;
    if (list == 0 || g_map_info.width == 0) return 0;
    const uint32_t end = g_map_info.size / 4;
    for (uint32_t w = list; w < end;) {
        const uint32_t head = word(w);
        if (head == 0) return 0;
        const uint32_t len = head >> 16;
        // A zero length would never advance. Records before the bad one have already been passed
        // to fn.
        if (len == 0 || w + len > end) return w;
        fn(w);
        w += len;
    }
    return 0;
}

// The record of cell (x, z) wherever it lies: the window's index for a visible cell, else the
// last record of the list for it (as the index would take it), or 0.
uint32_t any_record_of(int32_t x, int32_t z) {
    // For a visible cell the index is final, even when it says there is no record.
    if (index_slot(x, z)) return record_of(x, z);
    if (!fld_cell_on_map(x, z)) return 0;
    uint32_t found = 0;
    each_record([&](uint32_t w) {
        const uint32_t head = word(w);
        // No early stop: the last match wins, just as a later record overwrites the slot when
        // indexing.
        if (static_cast<int32_t>((head >> 8) & 0xFF) == x && static_cast<int32_t>(head & 0xFF) == z) found = w;
    });
    return found;
}

// A switch asked of a cell outside the window is made on its record all the same, so the cell
// shows it when it scrolls in.
bool switch_cell(int32_t x, int32_t z, bool on) {
    const uint32_t head = any_record_of(x, z);
    if (!head) return false;
    bool switched = false;
    each_object(head, [&](uint32_t w, int32_t, int32_t) {
        // A switch still in step 36 or 37 is left alone until it rests again.
        if (kind_of(w) != 35) return;
        set_kind(w, 36);
        const uint32_t record = uint32_t{g_map_info.header.cell_changes} + (word(w) & 0xFFFF);
        const uint32_t h = word(record);
        // The top four bits must be 8 and bit 0 must show the opposite state. Switching on accepts
        // 0x8000 and writes 0x8001; switching off does the reverse.
        if ((h & 0xF001) != (on ? 0x8000u : 0x8001u)) return;
        fld_set_map_word(record, on ? h | 1 : h & ~1u);
        switched = true;
    });
    return switched;
}

}  // namespace

void fld_index_cell_objects() {
    std::memset(g_cell_object_index, 0, sizeof g_cell_object_index);
    const uint32_t bad = each_record([](uint32_t w) {
        const uint32_t head = word(w);
        // The slot has 16 bits, so a record's word position plus one must fit in them.
        if (uint16_t* slot = index_slot((head >> 8) & 0xFF, head & 0xFF)) *slot = static_cast<uint16_t>(w + 1);
    });
    if (bad) std::fprintf(stderr, "tarn: field map: cell-object record at word %u cannot be decoded\n", bad);
}

void fld_draw_row_cell_objects(int row) {
    if (row < 0 || row >= MAP_ROWS) return;
    PacketChain& ground = g_row_lists[g_frame_index & 1][row][ROW_LIST_GROUND];
    // A tail that points at the chain's own head means the row's ground list is empty. Otherwise
    // the whole chain is hung onto layer 6 first, so objects of this row committed to that layer
    // come after their ground.
    if (ground.tail && ground.tail != &ground.head) {
        *g_layer_tails[6] = ground.head;
        g_layer_tails[6] = ground.tail;
    }
    int k = g_window_skip;
    // The flag draws two more columns on each side, but never a negative skip.
    if (g_map_draw_state & 0x80) k = std::max(k - 2, 0);
    const int ring_row = g_window_row_base + 1 + row;
    const int first = g_window_column_base + k + 1 + ((ring_row & 1) == 0 ? 1 : 0);
    const uint16_t* slots = g_cell_object_index[ring_row % WINDOW_ROWS];
    // The skip trims k slots at both ends: k = 0 covers 28 slots, k = 2 starts two later and
    // covers 24.
    for (int i = 0; i < (14 - k) * 2; i++) {
        const uint16_t at = slots[(first + i) % WINDOW_COLUMNS];
        if (at) each_object(at - 1u, run_cell_object);
    }
}

// Both answer true only if a resting switch really changed state; false also covers a cell without
// a record and a switch already in the state asked for.
bool fld_cell_state_on(int32_t x, int32_t z) { return switch_cell(x, z, true); }
bool fld_cell_state_off(int32_t x, int32_t z) { return switch_cell(x, z, false); }

void fld_clear_cell(int32_t x, int32_t z) {
    fld_set_attr_grid(static_cast<int16_t>(x), static_cast<int16_t>(z), 0);
    // Props stand one cell to the -x side of their record, so the one on this cell belongs to x +
    // 1. Only cells in the window are found.
    const uint32_t head = record_of(x + 1, z);
    if (!head) return;
    each_object(head, [](uint32_t w, int32_t, int32_t) {
        const uint8_t kind = kind_of(w);
        // The two small props and the plain billboard become kind 48, which draws nothing; the
        // object keeps its length.
        if (kind == 3 || kind == 9 || kind == 39) set_kind(w, 48);
    });
}

void fld_swap_window_cell_kinds(const uint8_t* from, const uint8_t* to, int count) {
    for (const auto& row : g_cell_object_index)
        for (uint16_t at : row) {
            if (!at) continue;
            each_object(at - 1u, [&](uint32_t w, int32_t, int32_t) {
                const uint8_t kind = kind_of(w);
                for (int i = 0; i < count; i++)
                    if (kind == from[i]) {
                        set_kind(w, to[i]);
                        // Stops at the first match, so an object changes once. Swapping {1, 2} for
                        // {2, 1} would otherwise turn a 1 into 2 and back.
                        return;
                    }
            });
        }
}

int32_t fld_ground_wave_offset(int32_t model_x, int32_t model_z) {
    // Shifts the origin to the map's corner and counts in half cells of 64 units: model 64 gives
    // 257.
    const int32_t hx = (model_x + 0x4000) >> 6, hz = (model_z + 0x4000) >> 6;
    const int32_t gx = hx - 2 * g_ground_wave.origin_x, gz = hz - 2 * g_ground_wave.origin_z;
    // Flag bit 0 lays the grid's rows along x instead of z.
    const bool exchanged = g_ground_wave.flags & 1;
    const int32_t R = exchanged ? gx : gz, C = exchanged ? gz : gx;
    // Outside the grid the ground is still. Inside, r + 1 reaches 16 and c + 1 reaches 14, so the
    // cells array must have that row and column.
    if (R < 0 || R >= 32 || C < 0 || C >= 28) return 0;
    const int r = R >> 1, c = C >> 1;
    const auto P = [](int row, int col) { return static_cast<int32_t>(g_ground_wave.cells[row][col]); };
    // Points between grid cells take the mean of two neighbours, hence the weight 8 each against
    // 16 for a point on one cell: values 3 and 5 give -64, a single 5 gives -80.
    if (!(R & 1) && !(C & 1)) return -8 * (P(r, c + 1) + P(r + 1, c));
    if (!(R & 1)) return -8 * (P(r, c + 1) + P(r + 1, c + 1));
    if (!(C & 1)) return -8 * (P(r + 1, c) + P(r + 1, c + 1));
    return -16 * P(r + 1, c + 1);
}

bool fld_cell_state_is_on(int32_t x, int32_t z) {
    const uint32_t head = record_of(x, z);
    if (!head) return false;
    bool on = false, found = false;
    each_object(head, [&](uint32_t w, int32_t, int32_t) {
        const uint8_t kind = kind_of(w);
        // Kinds 36 and 37 count too, so a switch in the middle of its change already reports the
        // new state. The first switch with a valid record answers for the cell.
        if (found || kind < 35 || kind > 37) return;
        const uint32_t h = word(uint32_t{g_map_info.header.cell_changes} + (word(w) & 0xFFFF));
        if ((h & 0xF000) != 0x8000) return;
        found = true;
        on = h & 1;
    });
    return on;
}
