// Set pieces that change an area's light on a story flag or signal: a colour-table tint (20),
// checkerboards of pulsing lights (30, 85), map cells that go dark and brighten back (81) and
// two colour-table rows faded in from black (101).
#include <algorithm>
#include <cstdlib>

#include "abilities/ability_states.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/lamps/lamps.h"
#include "effects/set_piece.h"
#include "effects/set_pieces/set_piece_view.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"

namespace {

// Each fx_set_piece entry point looks up the state byte of g_current_object in its own handler
// table, so a handler's position in that table is its state number. Handlers draw or write colours
// for the frame, count in step_frames, move on by writing the state byte and finish by
// deactivating the object. The small accessors read g_current_object afresh on each call, so they
// follow that pointer if it moves. The two grid drawers at the end share one square-drawing
// helper, and the kind 30 grid finds its rectangle through the current object's placement.
EffectObject& self() { return *g_current_object; }
uint8_t& timer() { return self().step_frames; }
uint8_t& state() { return self().state; }
bool module_flag(int module, uint8_t n) { return sys_test_flag(g_module_flag_blocks[module], n) != 0; }
int16_t clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }
// Shifts as unsigned so that a negative cell is well defined; cell 17 becomes 0x110000 in 16.16.
int32_t cell_word(int32_t c) { return static_cast<int32_t>(static_cast<uint32_t>(c) << 16); }

// ---------------------------------------------------------------------------------------------
// Green tint of row 3 (20).

constexpr uint8_t TINT_FLAG = 62;

// With the flag already set on arrival the tint goes straight to 64, the level where tint_fading
// ends (128 - 128 / 2), so no fade is replayed.
void tint_start() {
    if (module_flag(9, TINT_FLAG)) {
        fx_tint_row3(64);
        fld_deactivate_current();
        return;
    }
    state() = 1;
}
// Halving the timer holds each level for two frames. Should the flag clear midway, the fade pauses
// where it is.
void tint_fading() {
    if (!module_flag(9, TINT_FLAG)) return;
    timer()++;
    fx_tint_row3(128 - timer() / 2);
    if (timer() >= 128) fld_deactivate_current();
}
const SetPieceFn k_tint_states[] = {tint_start, tint_fading};

// ---------------------------------------------------------------------------------------------
// The light grids (30, 85).

constexpr uint16_t LIGHT_CLUT_30 = 0x78C5, LIGHT_CLUT_85 = 0x78CA;
constexpr uint16_t SOUND_LIGHTS_OUT = 522;
constexpr uint8_t KIND_GLOW = 110, KIND_DEBRIS = 109;
constexpr int32_t GLOW_HEIGHT = 0x7800000;

// A pulsing light square at cell (x, z), linked there with offset 1.
void light_square(const SVector& p, int32_t x, int32_t z, int32_t brightness, uint16_t clut) {
    // A triangle wave from 24 to 28 that steps every 3 frames, with x + z shifting the phase so
    // the pulse runs diagonally. At frame 30 with x + z = 63, (10 + 63) & 7 is 1, giving |3 - 1| +
    // 24 = 26.
    const int32_t h = std::abs(3 - static_cast<int32_t>((g_frame_counter / 3 + static_cast<uint32_t>(x + z)) & 7)) + 24;
    // The clamp keeps the level within a byte for the colour below; 128 becomes (64, 128, 64).
    const int32_t b = std::clamp(brightness, 0, 128);
    const uint8_t half = static_cast<uint8_t>((b * 64) / 128);
    fx_lamp_light_square(fx_at_row(cell_word(x), cell_word(z), 1), p, h, FxColour{half, static_cast<uint8_t>(b), half},
                         clut);
}

// The cell bounds drive the drawing loops, flag is a number in module 9's block, and the glow
// point is in 16.16 cells: 0x13C000 is 19.75.
struct LightRect {
    int16_t x0, x1, z0, z1;  // upper bounds exclusive
    uint8_t flag;
    int32_t glow_x, glow_z;
};
const LightRect k_light_rects[2] = {{17, 19, 45, 52, 38, 0x13C000, 0x2FC000}, {6, 11, 48, 50, 39, 0x8C000, 0x32C000}};

// The placement's tile x names the rectangle; one past the table frees the object.
const LightRect* light_rect() {
    const int index = fx_set_piece_view().tx();
    if (index >= 0 && index < 2) return &k_light_rects[index];
    fx_refuse_placement_index(index);
    return nullptr;
}

// The squares are drawn at full level before the flag is tested, so the frame that starts the fade
// still shows them.
void grid_lit() {
    const LightRect* r = light_rect();
    if (!r) return;
    fx_light_grid_30(128);
    if (!module_flag(9, r->flag)) return;
    sys_play_sound_effect(SOUND_LIGHTS_OUT);
    // The row number, 0 or 1, travels to the debris in its kind byte, so the order of
    // k_light_rects matters to that effect as well.
    const uint8_t index = static_cast<uint8_t>(r - k_light_rects);
    EffectObject& me = self();
    if (EffectObject* glow = fx_spawn_effect(KIND_GLOW)) {
        glow->x = r->glow_x;
        glow->z = r->glow_z;
        glow->height = GLOW_HEIGHT;
    }
    if (EffectObject* debris = fx_spawn_effect(KIND_DEBRIS)) debris->kind = index;
    // Restored before timer() and state() are used, because both write through this pointer and
    // must reach the grid, whatever the spawns left there.
    g_current_object = &me;
    timer() = 0;
    state() = 2;
}
void grid_fading() {
    if (!light_rect()) return;
    // Counting on even frames only stretches the 128 steps over about 256 frames.
    if ((g_frame_counter & 1) == 0) timer()++;
    fx_light_grid_30(128 - timer());
    if (timer() > 127) fld_deactivate_current();
}
const SetPieceFn k_grid_30_states[] = {abl_next_substate, grid_lit, grid_fading};

constexpr uint8_t SLIDE_FLAG = 14;
void slide_lit() {
    fx_light_grid_85(128, 0);
    if (!module_flag(14, SLIDE_FLAG)) return;
    timer() = 0;
    state() = 2;
}
// Brightness and slide always add up to 128: frame 1 draws 120 and 8, frame 15 draws 8 and 120.
// Frame 16 frees the object without drawing.
void slide_going() {
    timer()++;
    if (timer() > 15) {
        fld_deactivate_current();
        return;
    }
    fx_light_grid_85((16 - timer()) * 8, timer() * 8);
}
const SetPieceFn k_grid_85_states[] = {abl_next_substate, slide_lit, slide_going};

// ---------------------------------------------------------------------------------------------
// Dark rectangles of area 141 (81).

struct CellRect {
    // The field order differs from LightRect, and so do the bounds: row 0 below covers 22 by 10
    // cells.
    int16_t x0, z0, x1, z1;  // inclusive
};
const CellRect k_dark_rects[5] = {{64, 6, 85, 15}, {6, 49, 15, 58}, {45, 46, 54, 55}, {60, 31, 69, 40}, {60, 61, 69, 70}};
// The level sits in bits 19 to 23 of the tile word, so 16 is stored as 0x800000.
constexpr uint32_t LEVEL_SHIFT = 19, LEVEL_MASK = 31u << LEVEL_SHIFT;
// The cells come back to full brightness whatever they were authored with; the last two
// frames bring the second frame copy up too.
constexpr uint8_t FULL_LEVEL = 16, DARK_END = 18;

int dark_index() { return fx_set_piece_view().tx(); }
// The handlers call this first because each_dark_cell indexes the table unchecked; the 5 has to
// match the table's length.
bool dark_valid() {
    if (dark_index() >= 0 && dark_index() < 5) return true;
    fx_refuse_placement_index(dark_index());
    return false;
}
// Rectangles 2 to 4 wait on global flags 122 to 124. The condition is read only in state 1, so
// clearing it later does not stop the brightening.
bool dark_condition(int index) {
    switch (index) {
    case 0: return module_flag(14, 20);
    case 1: return g_set_piece_signal == 1;
    default: return sys_test_flag(g_global_flags, static_cast<uint8_t>(120 + index)) != 0;
    }
}

// Every cell of the rectangle, z outer and x inner.
template <typename Fn>
void each_dark_cell(int index, Fn fn) {
    const CellRect& r = k_dark_rects[index];
    for (int z = r.z0; z <= r.z1; z++)
        for (int x = r.x0; x <= r.x1; x++) fn(x, z);
}
void set_level(int x, int z, uint32_t level, bool both) {
    // Only the level bits change. A level above 31 would spill into the bits above them.
    const uint32_t word = (fld_cell_tile_word(x, z, 0) & ~LEVEL_MASK) | level << LEVEL_SHIFT;
    fld_set_cell_tile_word(x, z, 0, word);
    // The word is stored even for a cell without a primitive; only the quad refill is skipped.
    if (fld_cell_prim_index(x, z) != 0) fld_refill_cell_quad(x, z, 0, word, both);
}

void dark_start() {
    if (!dark_valid()) return;
    timer() = 0;
    each_dark_cell(dark_index(), [](int x, int z) { set_level(x, z, 0, true); });
    state() = 1;
}
void dark_wait() {
    if (dark_valid() && dark_condition(dark_index())) state() = 2;
}
// Levels 1 to 16 are written on frames 1 to 16, then 16 again on frames 17 and 18, since each
// refill here passes false for both.
void dark_brighten() {
    if (!dark_valid()) return;
    const uint8_t t = ++timer();
    const uint32_t level = std::min<uint32_t>(t, FULL_LEVEL);
    each_dark_cell(dark_index(), [level](int x, int z) { set_level(x, z, level, false); });
    if (t >= DARK_END) fld_deactivate_current();
}
const SetPieceFn k_dark_states[] = {dark_start, dark_wait, dark_brighten};

// ---------------------------------------------------------------------------------------------
// Rows 4 and 5 faded in (101).

constexpr uint8_t FADE_SCRIPT_VALUE = 13;
void rows_start() {
    fx_fade_rows_4_5(0);
    state() = 1;
}
// The script byte is polled only in this state; once it has matched, later changes do not affect
// the fade.
void rows_wait() {
    if (g_script_scratch[0] == FADE_SCRIPT_VALUE) state() = 2;
}
// The timer is itself the level, and 128 is written before the object is freed, so the rows are
// left at that value.
void rows_fading() {
    timer()++;
    fx_fade_rows_4_5(timer());
    if (timer() >= 128) fld_deactivate_current();
}
const SetPieceFn k_rows_states[] = {rows_start, rows_wait, rows_fading};

}  // namespace

void fx_set_piece_20() { dispatch(k_tint_states, state()); }
void fx_set_piece_30() { dispatch(k_grid_30_states, state()); }
void fx_set_piece_85() { dispatch(k_grid_85_states, state()); }
void fx_set_piece_81() { dispatch(k_dark_states, state()); }
void fx_set_piece_101() { dispatch(k_rows_states, state()); }

// Squares go on cells with odd x + z, at the cell's centre: x = 17 gives 17 * 128 - 16320 =
// -14144, which is (17 - 128) * 128 + 64. The current object must be the placed one, since
// light_rect() reads its placement.
void fx_light_grid_30(int32_t brightness) {
    const LightRect* r = light_rect();
    if (!r) return;
    for (int z = r->z0; z < r->z1; z++)
        for (int x = r->x0; x < r->x1; x++) {
            if (((x + z) & 1) == 0) continue;
            const SVector p = {clamp16(x * 128 - 16320), clamp16(z * 128 - 16320), -832, 0};
            light_square(p, x, z, brightness, LIGHT_CLUT_30);
        }
}

// A fixed 10 by 5 block with squares on even x + z, 25 in total. The third coordinate slopes from
// -96 at z = 113 to -32 at z = 117. Sliding shifts only the drawn position, while the square stays
// linked to its original cell.
void fx_light_grid_85(int32_t brightness, int32_t slide) {
    for (int z = 113; z < 118; z++)
        for (int x = 3; x < 13; x++) {
            if ((x + z) & 1) continue;
            const SVector p = {clamp16((x - 128) * 128), clamp16((z - 128) * 128 - 2 * slide), clamp16((z - 119) * 16), 0};
            light_square(p, x, z, brightness, LIGHT_CLUT_85);
        }
}
