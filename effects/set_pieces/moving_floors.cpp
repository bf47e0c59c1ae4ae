// Floors that move: area 86's three raised strips (6), stepped one phase by a pulse of a global
// flag; area 109's floor-level controller (9), which follows the flag counter; and area 77's
// block (26), which slides one cell while g_area_effect_state is set.
#include <iterator>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "effects/set_piece.h"
#include "effects/set_pieces/map_rewrites.h"
#include "effects/set_pieces/set_piece_view.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"

namespace {

// Corners (dx, dz, dh) of each face shape.
const uint8_t k_face_shapes[5][4][3] = {
    {{1, 1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}},
    {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}},
    {{1, 0, 0}, {0, 0, 0}, {1, 0, 1}, {0, 0, 1}},
    {{0, 0, 1}, {0, 1, 1}, {0, 0, 2}, {0, 1, 2}},
    {{1, 0, 1}, {0, 0, 1}, {1, 0, 2}, {0, 0, 2}},
};

// --- sub-kind 6 ---

struct StripRect {
    // A half-open cell rectangle: the first strip covers x = 53 and z = 20 to 28, nine cells.
    uint8_t x0, z0, x1, z1;  // x1 and z1 excluded
    uint8_t flag;
    // The slice of k_strip_quads that draws this strip. The slices run end to end (0 to 19, 20 to
    // 40, 41 to 57), so changing one count moves the later ones.
    uint8_t first, count;    // its records
};
const StripRect k_strips[3] = {
    {53, 20, 54, 29, 8, 0, 20},
    {36, 32, 45, 33, 9, 20, 21},
    {30, 23, 31, 30, 10, 41, 17},
};
// Each entry is the height at which its phase starts, and sixteen steps of the matching
// k_phase_step reach the next entry: -512 + 16 * 4 = -448. Phase 3 ends at -512 again, so the
// cycle closes without drift.
const int16_t k_phase_height[4] = {-512, -448, -384, -448};
const int8_t k_phase_step[4] = {4, 4, -4, -4};
constexpr int16_t STRIP_BASE = -512;
// Row offsets by row class: at the base height, and raised.
const int8_t k_strip_row_offset[3][2] = {{0, 0}, {4, 1}, {4, 1}};

// Packs one byte per field, so each argument must stay within 0 to 255: strip_key(53, 20, 1, 2) is
// 0x35140102. fx_draw_strip takes the key apart with the same shifts.
constexpr uint32_t strip_key(int x, int z, int shape, int row_class) {
    return static_cast<uint32_t>(x) << 24 | static_cast<uint32_t>(z) << 16 | static_cast<uint32_t>(shape) << 8 |
           static_cast<uint32_t>(row_class);
}

struct StripQuad {
    uint32_t key;   // cell x, cell z, shape, row class
    uint32_t code;
};

// A cell's own top and side come first, its deeper or end faces after them.
constexpr int STRIP_QUADS = 58;
struct StripQuads {
    StripQuad q[STRIP_QUADS];
};
// Fills the table at compile time in the order the k_strips slices expect. A record past
// STRIP_QUADS would be an out-of-range write in a constant expression, which stops the build.
constexpr StripQuads make_strip_quads() {
    StripQuads t{};
    int n = 0;
    for (int z = 20; z <= 28; z++) {
        t.q[n++] = {strip_key(53, z, 0, 2), z == 28 ? 0x218000E3u : 0x218000D3u};
        t.q[n++] = {strip_key(53, z, 1, 2), z == 20 ? 0x215000F5u : 0x215000F4u};
        // The middle cell also carries the two lower-tier faces. Their row class 0 keeps row
        // offset 0 at any height.
        if (z == 24) {
            t.q[n++] = {strip_key(53, z, 3, 0), 0x215100C4u};
            t.q[n++] = {strip_key(53, z, 4, 0), 0x217800C4u};
        }
    }
    for (int x = 36; x <= 44; x++) {
        t.q[n++] = {strip_key(x, 32, 0, 2), x == 44 ? 0x218500E3u : 0x218500D3u};
        t.q[n++] = {strip_key(x, 32, 2, 2), x == 36 ? 0x217900F5u : 0x217900F4u};
        if (x == 40) {
            t.q[n++] = {strip_key(x, 32, 3, 0), 0x215100C4u};
            t.q[n++] = {strip_key(x, 32, 4, 0), 0x217800C4u};
        }
        // The last cell also gets a face on its end, which makes 9 * 2 + 2 + 1 = 21 records for
        // this strip.
        if (x == 44) t.q[n++] = {strip_key(x, 32, 1, 1), 0x215100F3u};
    }
    for (int z = 23; z <= 29; z++) {
        t.q[n++] = {strip_key(30, z, 0, 2), z == 29 ? 0x218000E3u : 0x218000D3u};
        t.q[n++] = {strip_key(30, z, 1, 2), z == 23 ? 0x215000F5u : 0x215000F4u};
        if (z == 26) {
            t.q[n++] = {strip_key(30, z, 3, 0), 0x215100C4u};
            t.q[n++] = {strip_key(30, z, 4, 0), 0x217800C4u};
        }
        if (z == 29) t.q[n++] = {strip_key(30, z, 2, 1), 0x217800F3u};
    }
    return t;
}
constexpr StripQuads k_strip_quads = make_strip_quads();
// Each strip's last record has to sit at first + count - 1, for example 41 + 17 - 1 = 57, so a
// quad that shifts the slices fails here.
static_assert(k_strip_quads.q[19].key == strip_key(53, 28, 1, 2));
static_assert(k_strip_quads.q[40].key == strip_key(44, 32, 1, 1));
static_assert(k_strip_quads.q[57].key == strip_key(30, 29, 2, 1));

// The strip index stays in the cell-x word, the phase in the cell-z word, the flag number in x's
// fraction.
uint8_t strip_flag() { return static_cast<uint8_t>(g_current_object->x & 0xFFFF); }

void strip_apply_and_draw() {
    fx_apply_strip_cells();
    fx_draw_strip();
}

void strip_init() {
    EffectObject& o = *g_current_object;
    const SetPieceView v{o};
    const int16_t strip = v.tx(), phase = v.tz();
    // The placement's cell words carry table indexes instead of a position, so both are checked
    // before either table is read.
    if (strip < 0 || strip >= static_cast<int>(std::size(k_strips)) || phase < 0 ||
        phase >= static_cast<int>(std::size(k_phase_height))) {
        fx_refuse_placement_index(strip);
        return;
    }
    // Only the low half is replaced, so the strip index above it survives: strip 1 gives
    // 0x00010009. The later states read the flag number back from here.
    o.x = static_cast<int32_t>((static_cast<uint32_t>(o.x) & 0xFFFF0000u) | k_strips[strip].flag);
    v.set_height(k_phase_height[phase]);
    o.state = 1;
    strip_apply_and_draw();
}

void strip_wait() {
    EffectObject& o = *g_current_object;
    // The height has not changed yet, so this call only draws; the first step comes with the next
    // call, in strip_move.
    if (sys_test_flag(g_global_flags, strip_flag())) {
        o.step_frames = 0;
        o.state = 2;
        sys_play_sound_effect(SET_PIECE_SOUND_MOVE);
        sys_play_sound_effect(SET_PIECE_SOUND_CLOSE);
    }
    fx_draw_strip();
}

void strip_move() {
    EffectObject& o = *g_current_object;
    const SetPieceView v{o};
    const int phase = v.tz() & 3;
    v.set_height(static_cast<int16_t>(v.height() + k_phase_step[phase]));
    if (++o.step_frames >= 16) {
        v.set_cell(v.tx(), static_cast<int16_t>((phase + 1) & 3));
        // Clearing the flag at the end of the move makes one pulse worth one phase and drops a
        // pulse raised meanwhile. The number is read from x after set_cell, so it depends on
        // set_cell leaving the fraction alone.
        sys_clear_flag(g_global_flags, strip_flag());
        o.state = 1;
    }
    strip_apply_and_draw();
}

const SetPieceFn k_strip_states[] = {strip_init, strip_wait, strip_move};

// The strip's rectangle, or null for an index another kind left behind.
const StripRect* current_strip() {
    const int16_t strip = SetPieceView{*g_current_object}.tx();
    return strip >= 0 && strip < static_cast<int>(std::size(k_strips)) ? &k_strips[strip] : nullptr;
}

// --- sub-kind 9 ---

struct FloorLevel {
    int16_t height;
    uint8_t area_state;
};
// Equal heights share an area state: counters 4 and 6 both give -128 and state 2.
const FloorLevel k_levels[6] = {{0, 0}, {128, 1}, {0, 0}, {-128, 2}, {-256, 3}, {-128, 2}};

// --- sub-kind 26 ---

constexpr int32_t BLOCK_START_Z = 52 << 16, BLOCK_END_Z = 53 << 16;
// A cell is 65536, so a slide takes 8 calls, and 8 height steps of 16 carry the block from 800 to
// 928.
constexpr int32_t BLOCK_STEP = 8192;
constexpr int16_t BLOCK_HEIGHT_STEP = 16;

// o.z stays as placed, so the heights at the two ends come out right only if the placement starts
// at BLOCK_START_Z.
void block_init() {
    SetPieceView{*g_current_object}.set_height(800);
    g_current_object->state = 1;
    fx_draw_sliding_block();
}
void block_rest_back() {
    if (g_area_effect_state != 0) g_current_object->state = 2;
    fx_draw_sliding_block();
}
// The slide does not look at g_area_effect_state; a change made meanwhile is acted on in the
// resting state, so the block turns back only at its ends.
void block_forward() {
    EffectObject& o = *g_current_object;
    const SetPieceView v{o};
    o.z = fx_wrap_add(o.z, BLOCK_STEP);
    v.set_height(static_cast<int16_t>(v.height() + BLOCK_HEIGHT_STEP));
    if (o.z >= BLOCK_END_Z) o.state = 3;
    fx_draw_sliding_block();
}
void block_rest_forward() {
    if (g_area_effect_state == 0) g_current_object->state = 4;
    fx_draw_sliding_block();
}
void block_back() {
    EffectObject& o = *g_current_object;
    const SetPieceView v{o};
    o.z = fx_wrap_sub(o.z, BLOCK_STEP);
    v.set_height(static_cast<int16_t>(v.height() - BLOCK_HEIGHT_STEP));
    if (o.z <= BLOCK_START_Z) o.state = 1;
    fx_draw_sliding_block();
}
// Indexed by o.state, so the order must match the numbers the states assign.
const SetPieceFn k_block_states[] = {block_init, block_rest_back, block_forward, block_rest_forward, block_back};

}  // namespace

void fx_draw_block_face(const FxTarget& target, int32_t cx, int32_t cz, uint8_t shape, int16_t height,
                        uint32_t code) {
    const auto& corners = k_face_shapes[shape < 5 ? shape : 0];
    for (int k = 0; k < 4; k++) {
        // These vertices are shared scratch, so all four are set before the draw call. p.y takes
        // the map's z and p.z the height: shape 3 at -512 spans -384 to -256.
        SVector& p = g_fx_quad_vertices[k];
        p.x = static_cast<int16_t>(fx_cell_centre(cx) - 128 * corners[k][0]);
        p.y = static_cast<int16_t>(fx_cell_centre(cz) - 128 * corners[k][1]);
        p.z = static_cast<int16_t>(128 * corners[k][2] + height);
        p.pad = 0;
    }
    fx_draw_set_piece_quad(target, code);
}

// With the ground at 0, height -448 gives 896 / 32 = 28 and -512 gives 32. One unit of the byte is
// 16 of height, or four strip steps; results outside -128 to 127 do not fit it.
void fx_write_floor_height(int32_t cx, int32_t cz, int16_t height) {
    const int g = fld_ground_height(static_cast<int32_t>(static_cast<uint32_t>(cx) << 16),
                                    static_cast<int32_t>(static_cast<uint32_t>(cz) << 16));
    fld_set_height_step(static_cast<int16_t>(cx), static_cast<int16_t>(cz),
                        static_cast<int8_t>((-2 * height - g) / 32));
}

void fx_apply_strip_cells() {
    const StripRect* s = current_strip();
    if (!s) return;
    const int16_t height = SetPieceView{*g_current_object}.height();
    // Anywhere off the base height, moving or at rest, the cells carry 33.
    const uint8_t attribute = height == STRIP_BASE ? 0 : 33;
    for (int x = s->x0; x < s->x1; x++)
        for (int z = s->z0; z < s->z1; z++) fld_set_attr_grid(static_cast<int16_t>(x), static_cast<int16_t>(z), attribute);
    // A second pass, so that every ground read here comes after the whole strip has its new
    // attribute.
    for (int x = s->x0; x < s->x1; x++)
        for (int z = s->z0; z < s->z1; z++) fx_write_floor_height(x, z, height);
}

void fx_draw_strip() {
    const StripRect* s = current_strip();
    if (!s) return;
    const int16_t height = SetPieceView{*g_current_object}.height();
    const int raised = height == STRIP_BASE ? 0 : 1;
    for (int i = s->first; i < s->first + s->count; i++) {
        const StripQuad& q = k_strip_quads.q[i];
        const int x = static_cast<int>(q.key >> 24), z = static_cast<int>(q.key >> 16 & 0xFF);
        // Row classes 1 and 2 use offset 4 at the base height and 1 as soon as the strip leaves
        // it.
        const FxTarget row = fx_at_row(fx_cell_word(x), fx_cell_word(z), k_strip_row_offset[q.key & 0xFF][raised]);
        fx_draw_block_face(row, x, z, static_cast<uint8_t>(q.key >> 8 & 0xFF), height, q.code);
    }
}

void fx_set_piece_raised_strips() { dispatch(k_strip_states, g_current_object->state); }

// Counter values past the six levels (story code keeps it below 6) change nothing.
void fx_set_piece_level_controller() {
    EffectObject& o = *g_current_object;
    const uint8_t n = fx_get_flag_counter();
    if (n > std::size(k_levels)) return;
    const FloorLevel& level = k_levels[n - 1];
    // The state holds the counter value last applied, so the twelve cells are rewritten only when
    // the counter changes.
    if (o.state != n) {
        o.state = n;
        SetPieceView{o}.set_height(level.height);
        const uint8_t attribute = level.height == -128 ? 0 : 16;
        for (int16_t z = 3; z <= 6; z++)
            for (int16_t x = 66; x <= 68; x++) fld_set_attr_grid(x, z, attribute);
    }
    // Written on each call that gets this far, not just on a change, so another writer's value
    // does not last.
    g_area_effect_state = level.area_state;
}

void fx_draw_sliding_block() {
    const EffectObject& o = *g_current_object;
    // A cell becomes 128 units, so one BLOCK_STEP moves the picture 16, the same as its height
    // step.
    const int32_t gx = (o.x >> 9) - 16384, gz = (o.z >> 9) - 16384;
    const int16_t h = SetPieceView{*g_current_object}.height();
    // The quad rises and runs by 96 each, a 45 degree slope, so equal steps in z and height slide
    // it within its own plane.
    const int32_t corners[4][3] = {{gx - 64, gz - 48, h - 48},
                                   {gx + 192, gz - 48, h - 48},
                                   {gx - 64, gz + 48, h + 48},
                                   {gx + 192, gz + 48, h + 48}};
    for (int k = 0; k < 4; k++) {
        g_fx_quad_vertices[k] = {static_cast<int16_t>(corners[k][0]), static_cast<int16_t>(corners[k][1]),
                                 static_cast<int16_t>(corners[k][2]), 0};
    }
    // The row comes from a fixed cell, not from o.z, so it stays the same throughout the slide.
    fx_draw_set_piece_quad(fx_at_row(fx_cell_word(93), fx_cell_word(52), 0), 0x21800133);
}

void fx_set_piece_sliding_block() { dispatch(k_block_states, g_current_object->state); }
