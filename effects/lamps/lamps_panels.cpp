// Lamps whose look follows event flags: colour-slot lamps (5, 31), flame frames copied in video
// memory (12, 13, the latter with a glow) and crystal panels with a running spark line (19, 80).
#include <cstdlib>

#include "abilities/ability_states.h"
#include "areas/a046_079/area_046_052.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/lamps/lamps.h"
#include "effects/set_piece.h"
#include "effects/set_pieces/set_piece_view.h"
#include "field/actors/view.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"

namespace {

// Runs small state machines on the current object, whose state byte indexes a table of functions.
// Event flags, or a counter for one lamp, start the moves between dark and lit, while step_frames
// and half_mark count frames inside a state. Colour lamps copy slots and flames copy pictures in
// video memory, so both stay up without being redrawn; glows, panels and sparks are drawn again on
// each call. Panel drawing leaves its corners in g_fx_quad_vertices, where the flash and the spark
// line read them, so the panel has to be drawn first.
constexpr uint16_t SOUND_TORCH = 513, SOUND_LAMP = 525;
constexpr int FLAME_Y = 352, FLAME_W = 8, FLAME_H = 120, FLAME_LAYER = 6;
constexpr uint16_t PAGE_GLOW = 181, PAGE_SPARK = 149;
constexpr uint8_t FLICKER_EVERY = 65;

SetPieceView view() { return fx_set_piece_view(); }
EffectObject& self() { return *g_current_object; }
uint8_t& timer() { return self().step_frames; }
uint8_t& counter() { return self().half_mark; }
uint8_t& state() { return self().state; }
bool global_flag(uint8_t n) { return sys_test_flag(g_global_flags, n) != 0; }
bool module9_flag(uint8_t n) { return sys_test_flag(g_module_flag_blocks[9], n) != 0; }
// Puts the cell number in the high half of a 16.16 coordinate, so 84 becomes 0x540000; or-ing in
// 0x8000 then gives the middle of the cell.
int32_t cell_word(int32_t c) { return static_cast<int32_t>(static_cast<uint32_t>(c) << 16); }
FxTarget at_cell(int32_t cx, int32_t cz) { return fx_at_row(cell_word(cx), cell_word(cz), 1); }
int16_t clamp16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// The placement's cell x names the lamp or panel; a script naming one past the table is refused.
bool take_index(int count, int& index) {
    index = view().tx();
    if (index >= 0 && index < count) return true;
    fx_refuse_placement_index(index);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Indicator lamps (5): body and light lines whose slot 0 shows the lamp.

const uint8_t k_lamp_conditions[5] = {17, 49, 51, 115, 119};
const uint8_t k_body_lines[5] = {5, 11, 12, 13, 14};
const uint8_t k_light_lines[5] = {6, 7, 8, 9, 10};
const uint8_t k_lit_pattern[6] = {2, 3, 4, 5, 4, 3};
const uint8_t k_dim_body[5] = {9, 10, 11, 12, 1};

// The placement's cell z is the condition byte; the lamp index is checked by the caller.
bool indicator_lit() {
    // The high half is a mask over global flags 4 to 7 and the low half the values those flags
    // must have. 17 (0x11) asks for flag 4 set; 49 (0x31) asks for flag 4 set and flag 5 clear; 51
    // (0x33) asks for both set.
    const uint8_t condition = static_cast<uint8_t>(view().tz());
    uint8_t f = 0;
    for (int n = 0; n < 4; n++) f = static_cast<uint8_t>(f | (global_flag(static_cast<uint8_t>(4 + n)) ? 1 << n : 0));
    return (f & (condition >> 4)) == (condition & 15);
}
int lamp() { return view().tx(); }
// Slot 0 is only a display slot: these lamps do not write the other slots of the line, so they can
// be shown again at will.
void body(int slot) { fx_copy_clut_slot(k_body_lines[lamp()], slot, k_body_lines[lamp()], 0); }
void light(int slot) { fx_copy_clut_slot(k_light_lines[lamp()], slot, k_light_lines[lamp()], 0); }

// Goes straight to burning or dark, so a lamp already lit when placed skips the lighting. A
// refused index leaves state 0, and the check runs again on the next call.
void indicator_start() {
    int index;
    if (!take_index(5, index)) return;
    if (indicator_lit()) {
        state() = 3;
        body(9);
    } else {
        state() = 1;
        body(1);
    }
    light(8);
}
void indicator_dark() {
    body(1);
    light(8);
    if (!indicator_lit()) return;
    timer() = 0;
    counter() = 0;
    state() = 2;
}
void indicator_lighting() {
    // Frames 0, 5, ... 30 show light slots 8, 7, ... 2, so the run ends on slot 2, where the
    // burning pulse begins.
    if (timer() % 5 == 0) light(8 - timer() / 5);
    timer()++;
    if (counter() < 9) body(++counter());
    if (timer() >= 31) {
        timer() = 0;
        counter() = 0;
        state() = 3;
    }
}
void indicator_burning() {
    const int step = (timer() / 4) % 6;
    if (timer() % 4 == 0) light(k_lit_pattern[step]);
    body(9);
    // The lamp goes out only during step 0, when light slot 2 is showing, since the dimming ramp
    // climbs from there. The timer starts at 1 because at 0 it would just copy slot 2 again.
    if (!indicator_lit() && step == 0) {
        counter() = 0;
        state() = 4;
        timer() = 1;
    } else {
        timer()++;
    }
}
void indicator_dimming() {
    if (timer() % 5 == 0) light(timer() / 5 + 2);
    timer()++;
    // Frames 0, 2, 4, 6 and 8 show entries 0 to 4 of k_dim_body; the counter test keeps the index
    // inside the table.
    if (counter() % 2 == 0 && counter() < 9) body(k_dim_body[counter() / 2]);
    counter()++;
    if (timer() >= 31) {
        timer() = 0;
        counter() = 0;
        state() = 1;
    }
}
// The index is checked once, in state 0; a later state reached with a bad one is refused too.
template <void (*Fn)()>
void lamp_state() {
    int index;
    if (take_index(5, index)) Fn();
}
const SetPieceFn k_indicator_states[] = {indicator_start, lamp_state<indicator_dark>, lamp_state<indicator_lighting>,
                                         lamp_state<indicator_burning>, lamp_state<indicator_dimming>};

// ---------------------------------------------------------------------------------------------
// Colour cycle (31): lines 3, 6 and 7 of area 77, started by global flag 7.

constexpr uint8_t CYCLE_FLAG = 7;
const uint8_t k_cycle_line3[4] = {9, 10, 11, 10};
const uint8_t k_cycle_line7[4] = {9, 11, 13, 11};

void cycle_start() {
    timer() = 0;
    if (global_flag(CYCLE_FLAG)) {
        state() = 3;
        return;
    }
    fx_copy_clut_slot(3, 0, 3, 3);
    state() = 1;
}
void cycle_wait() {
    if (global_flag(CYCLE_FLAG)) state() = 2;
}
void cycle_opening() {
    const int t = timer();
    fx_copy_clut_slot(3, t / 2 + 5, 3, 3);
    fx_copy_clut_slot(6, t / 2 + 11, 6, 9);
    if (++timer() >= 6) state() = 3;
}
void cycle_running() {
    // The timer is left to wrap at 256, a multiple of 4, so the cycle has no jump there.
    const int k = timer() & 3;
    fx_copy_clut_slot(3, k_cycle_line3[k], 3, 3);
    fx_copy_clut_slot(7, k_cycle_line7[k], 6, 9);
    fx_copy_clut_slot(7, k_cycle_line7[k] + 1, 6, 10);
    timer()++;
}
const SetPieceFn k_cycle_states[] = {cycle_start, cycle_wait, cycle_opening, cycle_running};

// ---------------------------------------------------------------------------------------------
// Torches (12) and glow lamps (13): one flame machine over two pictures.

const uint8_t k_torch_flags[5] = {18, 19, 20, 21, 11};
// Offsets from 448 of the shown pictures. Frames 0 to 6 occupy 456 to 511, so torch 0 sits just
// before that strip and the others start at 512, after it; no copy overwrites a source frame.
const uint16_t k_torch_columns[5] = {0, 64, 72, 80, 88};
// Indexed by timer / 2 over five frames, which gives 1, 1, 2, 2, 3; the last entry is not reached.
const uint8_t k_lighting_frames[4] = {1, 2, 3, 0};
const uint8_t k_going_out_frames[4] = {1, 0, 0, 0};
// Indexed by timer / 2 over seven frames: 4, 4, 5, 5, 6, 6, 3, so the flicker ends on the steady
// frame that burning() keeps.
const uint8_t k_flicker_frames[4] = {4, 5, 6, 3};

struct GlowLamp {
    int16_t x, z;
    uint8_t height, size;
};
const GlowLamp k_glow_lamps[2] = {{102, 20, 32, 25}, {8, 2, 100, 32}};

void copy_flame(int base, int dest, int frame) {
    const RectI16 source = {static_cast<int16_t>(base + FLAME_W * (frame + 1)), FLAME_Y, FLAME_W, FLAME_H};
    fx_draw_move_image(fx_to_layer(FLAME_LAYER), source, static_cast<uint32_t>(dest), FLAME_Y);
}

template <bool Glow>
struct Flames {
    static int count() { return Glow ? 2 : 5; }
    static bool lit() {
        const int i = view().tx();
        if (!Glow) return global_flag(k_torch_flags[i]);
        return i == 0 ? global_flag(13) : g_area_lamp_counter != 0;
    }
    static void frame(int f) {
        if (Glow) fx_copy_lamp_frame(view().tx(), f);
        else fx_copy_torch_frame(view().tx(), f);
    }
    static void glow() {
        if (Glow) fx_draw_lamp_glow(view().tx());
    }
    static bool index_ok() {
        int index;
        return take_index(count(), index);
    }
    static void start() {
        if (!index_ok()) return;
        timer() = 0;
        // Lamp 1 always starts dark and lights from state 1 on its counter.
        const bool on = Glow ? view().tx() == 0 && global_flag(13) : lit();
        frame(on ? 3 : 0);
        state() = on ? 3 : 1;
    }
    static void dark() {
        if (!index_ok() || !lit()) return;
        sys_play_sound_effect(Glow ? SOUND_LAMP : SOUND_TORCH);
        timer() = 0;
        state() = 2;
    }
    static void lighting() {
        if (!index_ok()) return;
        frame(k_lighting_frames[(timer() / 2) & 3]);
        glow();
        if (++timer() >= 5) {
            timer() = 0;
            state() = 3;
        }
    }
    // Copies no frame, since frame 3 is still in place from the state before. The glow is drawn
    // here but not in going_out(), so it vanishes as soon as the flame starts to shrink.
    static void burning() {
        if (!index_ok()) return;
        glow();
        if (!lit()) {
            timer() = 0;
            state() = 4;
            return;
        }
        if (++timer() >= FLICKER_EVERY) {
            timer() = 0;
            if (plat_rand() & 1) state() = 5;
        }
    }
    static void going_out() {
        if (!index_ok()) return;
        frame(k_going_out_frames[(timer() / 3) & 3]);
        if (++timer() > 3) state() = 1;
    }
    static void flicker() {
        if (!index_ok()) return;
        frame(k_flicker_frames[(timer() / 2) & 3]);
        glow();
        if (++timer() >= 7) {
            timer() = 0;
            state() = 3;
        }
    }
};
const SetPieceFn k_torch_states[] = {Flames<false>::start,    Flames<false>::dark,      Flames<false>::lighting,
                                     Flames<false>::burning,  Flames<false>::going_out, Flames<false>::flicker};
const SetPieceFn k_glow_lamp_states[] = {Flames<true>::start,   Flames<true>::dark,      Flames<true>::lighting,
                                         Flames<true>::burning, Flames<true>::going_out, Flames<true>::flicker};

// ---------------------------------------------------------------------------------------------
// Crystal panels (19, 80).

struct PanelCell {
    int16_t x, z;
};
const PanelCell k_panels[4] = {{84, 46}, {84, 43}, {81, 48}, {81, 41}};
const uint8_t k_panel_flag_a[4] = {0, 12, 13, 15};
// A panel's second flag is the first flag of the panel after it, so a lit panel changes its
// picture when the next one lights.
const uint8_t k_panel_flag_b[4] = {12, 13, 15, 17};
const PanelCell k_panels_b[2] = {{64, 18}, {59, 13}};
const int16_t k_panel_b_rise[2] = {320, 704};
const uint8_t k_panel_b_flag_a[2] = {12, 13};
const uint8_t k_panel_b_flag_b[2] = {13, 15};
constexpr uint32_t PANEL_CODE = 0x275000F3, PANEL_B_CODE = 0x285000F3;
constexpr int32_t PANEL_SIZE = 64;

// The panel's index: sub-kind 19 keeps it in the owner byte, 80 keeps index + 1.
template <bool B>
struct Panels {
    static int count() { return B ? 2 : 4; }
    static int index() { return B ? self().parameter - 1 : self().parameter; }
    static bool valid() {
        if (index() >= 0 && index() < count()) return true;
        fx_refuse_placement_index(index());
        return false;
    }
    static PanelCell cell() { return B ? k_panels_b[index()] : k_panels[index()]; }
    static bool flag_a() { return module9_flag(B ? k_panel_b_flag_a[index()] : k_panel_flag_a[index()]); }
    static bool flag_b() { return module9_flag(B ? k_panel_b_flag_b[index()] : k_panel_flag_b[index()]); }
    // Frame 0 is the dark picture. The first set uses 1 to 4, or 5 to 8 once flag b is set; the
    // other set uses 2 and 3, or 6 and 7.
    static int lit_frame() { return index() + (B ? 2 : 1) + (flag_b() ? 4 : 0); }
    static void panel(int f, int32_t s) {
        if (B) fx_draw_crystal_panel_b(f, s);
        else fx_draw_crystal_panel(f, s);
    }
    static void spark() {
        if (B) fx_draw_crystal_spark_b();
        else fx_draw_crystal_spark();
    }
    static FxTarget row() { return at_cell(cell().x, cell().z); }

    static void start();
    static void lit() {
        if (!valid()) return;
        panel(lit_frame(), PANEL_SIZE);
        spark();
        if (flag_a()) return;
        // Decremented before use, so the next state runs nine calls with values 8 down to 0.
        timer() = 9;
        state() = 2;
    }
    // Draws the dark panel at full size, then the lit one at 64, 56, ... 0. The lit panel comes
    // second so that spark() takes its ends from the shrinking corners.
    static void going_dark() {
        if (!valid()) return;
        if (--timer() == 0) state() = 3;
        panel(0, PANEL_SIZE);
        panel(lit_frame(), 8 * timer());
        spark();
    }
    static void dark() {
        if (!valid()) return;
        panel(0, PANEL_SIZE);
        if (!flag_a()) return;
        timer() = 9;
        state() = 4;
    }
    static void lighting() {
        if (!valid()) return;
        if (--timer() == 0) state() = 1;
        fx_draw_mode_page(row(), PAGE_GLOW, 1);
        panel(lit_frame(), PANEL_SIZE);
        float points[4][2];
        int32_t cue = 0;
        const SVector* v = g_fx_quad_vertices;
        plat_geo_project4(&v[0], &v[1], &v[2], &v[3], points[0], points[1], points[2], points[3], &cue);
        // Timer 8 gives 240 and timer 0 gives 0, a fading flash that stays within the byte.
        const uint8_t grey = static_cast<uint8_t>(30 * timer());
        fx_draw_flat_quad(row(), points, FxColour{grey, grey, grey}, true);
        spark();
    }
};
const SetPieceFn k_panel_states[] = {Panels<false>::start, Panels<false>::lit, Panels<false>::going_dark,
                                     Panels<false>::dark, Panels<false>::lighting};
const SetPieceFn k_panel_b_states[] = {Panels<true>::start, Panels<true>::lit, Panels<true>::going_dark,
                                       Panels<true>::dark, Panels<true>::lighting};

// Stands after the tables because it dispatches through them, which draws the panel on the same
// call that sets it up. The index is stored in parameter before set_cell, as cell(), flag_a() and
// flag_b() all look it up there.
template <bool B>
void Panels<B>::start() {
    const int i = view().tx();
    if (i < 0 || i >= count()) {
        fx_refuse_placement_index(i);
        return;
    }
    self().parameter = static_cast<uint8_t>(B ? i + 1 : i);
    view().set_cell(cell().x, cell().z);
    if (B) {
        const int16_t ground = fld_ground_height(cell_word(cell().x) | 0x8000, cell_word(cell().z) | 0x8000);
        // draw_panel() subtracts this height together with half the ground under the panel. On
        // level ground of even height the two ground terms cancel, which puts panel 0 between 8 -
        // 320 - 64 = -376 and -320 + 64 = -256.
        view().set_height(clamp16(-ground / 2 + k_panel_b_rise[i]));
    }
    state() = flag_a() ? 1 : 3;
    dispatch(B ? k_panel_b_states : k_panel_states, state());
}

// The panel's corners into g_fx_quad_vertices: an upright quad across z at the cell's middle in x,
// top and bottom following the ground under each end.
void panel_corners(int32_t size, int32_t top_rise, int32_t bottom_rise, int32_t lift) {
    // Cells are 128 units wide with the origin shifted by 16384, so cell 84 gives 10752 - 16384 +
    // 64 = -5568.
    const int32_t x = view().tx() * 128 - 16384 + 64;
    const int32_t zc = view().tz() * 128 - 16384;
    const int32_t z[2] = {zc + (size - 8), zc - (size - 8)};
    for (int k = 0; k < 2; k++) {
        const int32_t g = fld_ground_height(fx_map_coord(x), fx_map_coord(z[k]));
        // The vector holds x, z, height, and a smaller height is higher up; hence size is
        // subtracted for top corners 0 and 1 and added for bottom corners 2 and 3.
        g_fx_quad_vertices[k] = SVector{clamp16(x), clamp16(z[k]), clamp16(top_rise - g / 2 - lift - size), 0};
        g_fx_quad_vertices[k + 2] =
            SVector{clamp16(x), clamp16(z[k]), clamp16(bottom_rise - g / 2 - lift + size), 0};
    }
}

void draw_panel(int frame, int32_t size, bool b) {
    const int32_t h = b ? view().height() : 0;
    if (b) panel_corners(size, 8, 0, h);
    else panel_corners(size, 72, 64, 0);
    const uint32_t code = (b ? PANEL_B_CODE : PANEL_CODE) + static_cast<uint32_t>(frame);
    fx_draw_set_piece_quad(at_cell(view().tx(), view().tz()), code);
}

void draw_spark(bool b) {
    const FxTarget row = at_cell(view().tx(), view().tz());
    fx_draw_mode_page(row, PAGE_SPARK, 1);
    const int32_t h = b ? view().height() : 0;
    // The line starts 4 units above the top edge of a full-size panel, at 4 against 72 - 64 = 8 or
    // at -60 - h against 8 - 64 - h, drops 2 units a frame and starts over after 48 frames.
    const int32_t lowered = static_cast<int32_t>(g_frame_counter % 48) * 2 + (b ? -60 - h : 4);
    SVector ends[2];
    for (int k = 0; k < 2; k++) {
        const SVector& c = g_fx_quad_vertices[k];
        const int32_t g = fld_ground_height(fx_map_coord(c.x), fx_map_coord(c.y));
        ends[k] = SVector{c.x, c.y, clamp16(lowered - g / 2), 0};
    }
    float screen[3][2];
    int32_t cue = 0;
    // The projection takes three points; the second end is passed twice and screen[2] is not used.
    plat_geo_project3(&ends[0], &ends[1], &ends[1], screen[0], screen[1], screen[2], &cue);
    const uint8_t grey = static_cast<uint8_t>((g_frame_counter * 128) & 255);
    fx_draw_line(row, screen[0][0], screen[0][1], screen[1][0], screen[1][1], FxColour{grey, grey, grey}, true);
    fx_draw_mode_page(row, PAGE_SPARK, 0);
}

}  // namespace

void fx_set_piece_indicator_lamps() { dispatch(k_indicator_states, state()); }
void fx_set_piece_clut_cycle() { dispatch(k_cycle_states, state()); }
void fx_set_piece_torches() { dispatch(k_torch_states, state()); }
void fx_set_piece_glow_lamps() { dispatch(k_glow_lamp_states, state()); }
void fx_set_piece_crystal_panels() { dispatch(k_panel_states, state()); }
void fx_set_piece_crystal_panels_b() { dispatch(k_panel_b_states, state()); }

void fx_copy_torch_frame(int torch, int frame) {
    if (torch < 0 || torch >= 5) return;
    copy_flame(448, 448 + k_torch_columns[torch], frame);
}

void fx_copy_lamp_frame(int lamp, int frame) {
    if (lamp < 0 || lamp >= 2) return;
    // Each lamp has its own strip, 64 apart, with its shown picture in the first column; the
    // torches share the one strip at 448.
    copy_flame(576 + 64 * lamp, 576 + 64 * lamp, frame);
}

void fx_draw_lamp_glow(int lamp) {
    if (lamp < 0 || lamp >= 2) return;
    const GlowLamp& l = k_glow_lamps[lamp];
    const SVector p = {clamp16(l.x * 128 - 16384), clamp16(l.z * 128 - 16384), clamp16(-8 * l.height), 0};
    int32_t cue = 0;
    const int32_t d = plat_geo_project(&p, g_fx_screen_point, &cue);
    const float sx = g_fx_screen_point[0], sy = g_fx_screen_point[1];
    // Written as a negated in-range test, so a NaN coordinate is refused too; a depth of 0 is
    // refused before the divisions below.
    if (!(sx >= -60 && sx <= 380 && sy >= -150 && sy <= 300) || d == 0) return;
    const FxTarget row = at_cell(l.x, l.z);
    fx_draw_mode_page(row, PAGE_GLOW, 1);
    const int32_t size = l.size;
    const int32_t rx = 1125 * size / d;
    const int32_t ry = ((std::abs(plat_geo_sin(g_view_tilt) * size) >> 13) + size) * 1125 / d;
    const float corners[4][2] = {{sx, sy - static_cast<float>(ry)},
                                 {sx + static_cast<float>(rx), sy},
                                 {sx, sy + static_cast<float>(ry)},
                                 {sx - static_cast<float>(rx), sy}};
    const uint8_t c = g_area_lamp_counter;
    // Multiplying by lamp makes this 0 for lamp 0. For lamp 1 a counter of 3 gives 64; the counter
    // has to stay below 15, where 256 would wrap to 0 in the byte.
    const uint8_t warm = static_cast<uint8_t>(16 * (c + 1) * lamp);
    const uint8_t base = lamp == 0 ? 80 : 0;
    const FxColour centre = {static_cast<uint8_t>(warm | base), warm, base};
    // Four triangles share the centre, and the & 3 joins the last one back to the first corner.
    for (int k = 0; k < 4; k++) {
        const float tri[3][2] = {{sx, sy}, {corners[k][0], corners[k][1]},
                                 {corners[(k + 1) & 3][0], corners[(k + 1) & 3][1]}};
        fx_draw_gouraud_triangle(row, tri, centre, FX_BLACK, true);
    }
    fx_draw_mode_page(row, PAGE_GLOW, 0);
}

void fx_draw_crystal_panel(int frame, int32_t size) { draw_panel(frame, size, false); }
void fx_draw_crystal_panel_b(int frame, int32_t size) { draw_panel(frame, size, true); }
void fx_draw_crystal_spark() { draw_spark(false); }
void fx_draw_crystal_spark_b() { draw_spark(true); }
