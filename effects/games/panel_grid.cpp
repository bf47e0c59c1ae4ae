// The sliding panel grid of area 170: three 9 x 7 patterns of +1, -1 and 0, each shifted sideways
// in a ring of 9, raise a floor cell (x 22..30, z 142..148) wherever the three values on it do not
// sum to 0. Kind 125 is the on-screen panel that shifts one pattern; fx_refresh_panel_grid writes
// the floor into the map.
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/games/games.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/input.h"
#include "platform/packets.h"

// raised_at and the panel's drawing both add these to a column before the modulo, so they must
// stay within 0..8; a negative value would index in front of the pattern row.
uint8_t g_panel_shift[PANEL_PATTERNS];

// Pattern, row, column; 1 is +1 and -1 is 255.
const int8_t g_panel_patterns[PANEL_PATTERNS][PANEL_ROWS][PANEL_COLUMNS] = {
    {{-1, 1, 0, 0, 0, 0, -1, -1, -1},
     {0, -1, -1, -1, -1, -1, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, -1, -1, 0},
     {0, -1, -1, 0, -1, 1, 0, 0, -1},
     {0, 0, 1, 1, 1, 1, 1, 1, 0},
     {1, 1, 1, 0, 0, 0, 0, 0, 1},
     {-1, -1, -1, 0, 0, 0, 0, -1, -1}},
    {{0, 0, 1, 1, 1, 1, 0, 0, 0},
     {0, 0, -1, -1, -1, -1, 0, 0, 0},
     {-1, -1, 1, 1, 0, 0, 0, -1, -1},
     {0, 0, -1, -1, -1, -1, 0, -1, 0},
     {0, 0, -1, -1, -1, 0, 0, 0, 0},
     {-1, -1, -1, -1, 0, 0, 0, -1, -1},
     {0, 0, 0, 0, -1, -1, 0, 1, 0}},
    {{-1, 1, 1, 1, 1, 0, 0, 0, 0},
     {1, 0, 0, 0, 0, 1, 1, 1, 1},
     {1, 0, 0, 0, 0, 0, 0, 1, 1},
     {1, 0, 0, 1, 1, 1, 1, 1, 1},
     {-1, 1, 1, 1, 1, 0, 0, -1, -1},
     {0, 0, 1, 1, 1, 1, 1, 0, 0},
     {0, 0, 0, 0, 0, 0, 1, 0, 0}},
};

// Attribute codes of raised cells (a lowered one gets 0).
const uint8_t g_panel_cell_attrs[PANEL_ROWS][PANEL_COLUMNS] = {
    {131, 131, 132, 133, 135, 135, 132, 130, 130}, {131, 131, 132, 133, 135, 135, 132, 130, 130},
    {131, 131, 132, 133, 135, 135, 132, 130, 130}, {131, 131, 132, 133, 135, 135, 132, 130, 130},
    {131, 131, 132, 133, 135, 135, 132, 130, 130}, {131, 131, 132, 133, 135, 135, 132, 130, 130},
    {131, 131, 132, 133, 135, 135, 132, 130, 130},
};
// Tile bytes of lowered (0) and raised (1) cells by row and column.
const uint8_t g_panel_cell_tiles[2][PANEL_ROWS][PANEL_COLUMNS] = {
    {{238, 239, 238, 239, 238, 239, 238, 239, 238},
     {254, 255, 254, 255, 254, 255, 254, 255, 254},
     {238, 239, 238, 239, 238, 239, 238, 239, 238},
     {254, 255, 254, 255, 254, 255, 254, 255, 254},
     {238, 239, 238, 239, 238, 239, 238, 239, 238},
     {254, 255, 254, 255, 254, 255, 254, 255, 254},
     {238, 239, 238, 239, 238, 239, 238, 239, 238}},
    {{76, 75, 74, 75, 74, 77, 76, 75, 74},
     {90, 91, 90, 93, 92, 91, 90, 91, 90},
     {74, 75, 74, 77, 76, 75, 74, 75, 74},
     {92, 93, 92, 91, 90, 93, 92, 93, 92},
     {76, 77, 76, 75, 74, 77, 76, 77, 76},
     {92, 91, 90, 93, 92, 91, 90, 91, 90},
     {76, 75, 74, 77, 76, 75, 74, 75, 74}},
};

namespace {

constexpr int16_t GRID_X = 22, GRID_Z = 142;
constexpr uint8_t FLAG_FLOOR_DOWN = 126;  // global flag: every cell lowered
constexpr uint8_t PANEL_LAYER = 2;
constexpr uint16_t PAD_LEFT = 0x8000, PAD_RIGHT = 0x2000;
constexpr int BUTTON_CONFIRM = 7, BUTTON_CANCEL = 8;
// The panel's answer, left in g_event_routine_timer: 1 after a confirm, 255 after a cancel or a
// refused pattern.
constexpr uint16_t ROUTINE_CONFIRMED = 1, ROUTINE_CANCELLED = 255;
constexpr uint16_t SOUND_SHIFT = 516, SOUND_CONFIRM = 517, SOUND_CANCEL = 518;

constexpr FxColour k_panel_green = {0, 128, 0}, k_box_shade = {64, 64, 64}, k_grid_grey = {150, 150, 150};
constexpr FxColour k_mark_white = {200, 200, 200}, k_plus_red = {200, 0, 0}, k_minus_blue = {0, 0, 200};

EffectObject& self() { return *g_current_object; }
uint8_t pattern_of_panel() { return self().kind; }

// The target is built at the first call and then reused for every packet of the panel.
const FxTarget& panel_layer() {
    static const FxTarget t = fx_to_layer(PANEL_LAYER);
    return t;
}

// A cell's height depends on the sum, so +1 and -1 on the same cell cancel out. With all shifts 0,
// row 2 column 0 sums 0 - 1 + 1 = 0 and is lowered; with the second pattern shifted by 2 it reads
// that row's column 2 instead, the sum is 0 + 1 + 1 = 2 and the cell is raised.
bool raised_at(int r, int c) {
    int sum = 0;
    for (int k = 0; k < PANEL_PATTERNS; ++k) sum += g_panel_patterns[k][r][(c + g_panel_shift[k]) % PANEL_COLUMNS];
    return sum != 0;
}

// Only the x position is set here; screen_y keeps whatever the object already has.
void panel_start() {
    self().screen_x = 5;
    fx_next_state();
}
void panel_shifting() {
    // The pattern comes from the message answered; one past the three is refused as a cancel.
    if (pattern_of_panel() >= PANEL_PATTERNS) {
        g_event_routine_timer = ROUTINE_CANCELLED;
        self().mode = 3;
        return;
    }
    // A reference to the global, so a shift takes effect at once and a later cancel does not take
    // it back. The floor itself changes only on the confirm path, through panel_confirmed.
    uint8_t& shift = g_panel_shift[pattern_of_panel()];
    const uint16_t pressed = g_pad1.pressed;
    int s = shift;
    // A larger shift moves the picture left, since column c then shows the value from further
    // right. The ring closes at both ends, 8 to 0 and 0 to 8. Left and right in the same frame
    // undo each other, and as s then equals the old shift no sound plays.
    if (pressed & PAD_LEFT) s = s == PANEL_COLUMNS - 1 ? 0 : s + 1;
    if (pressed & PAD_RIGHT) s = s == 0 ? PANEL_COLUMNS - 1 : s - 1;
    if (s != shift) sys_play_sound_effect(SOUND_SHIFT);
    shift = static_cast<uint8_t>(s);
    // Confirm is tested first and wins when both buttons are pressed in one frame.
    if (pressed & g_button_map[BUTTON_CONFIRM]) {
        sys_play_sound_effect(SOUND_CONFIRM);
        g_event_routine_timer = ROUTINE_CONFIRMED;
        self().mode = 2;
    } else if (pressed & g_button_map[BUTTON_CANCEL]) {
        sys_play_sound_effect(SOUND_CANCEL);
        g_event_routine_timer = ROUTINE_CANCELLED;
        self().mode = 3;
    }
    // Drawn after the input, so the new shift is visible in the same frame, and the panel is still
    // drawn in the frame that confirms or cancels.
    fx_draw_panel(self().screen_x, self().screen_y);
}
void panel_confirmed() {
    // Rebuilds the whole floor from the three shifts, not just the part the changed pattern
    // touches, because each cell depends on all of them.
    fx_refresh_panel_grid();
    fx_next_state();
}
void panel_end() { fld_deactivate_current(); }

void (*const k_panel_states[4])() = {panel_start, panel_shifting, panel_confirmed, panel_end};

}  // namespace

void fx_refresh_panel_grid() {
    // While the flag is set the patterns are ignored and all 63 cells are written as lowered; the
    // shifts are kept and count again at the first refresh after it is cleared.
    const bool lowered = sys_test_flag(g_global_flags, FLAG_FLOOR_DOWN) != 0;
    for (int r = 0; r < PANEL_ROWS; ++r) {
        for (int c = 0; c < PANEL_COLUMNS; ++c) {
            const bool raised = !lowered && raised_at(r, c);
            const int16_t x = static_cast<int16_t>(GRID_X + c), z = static_cast<int16_t>(GRID_Z + r);
            // Attribute and tile are written together from the same `raised`, so what the floor
            // does and how it looks stay in step.
            fld_set_attr_grid(x, z, raised ? g_panel_cell_attrs[r][c] : 0);
            // Only the low byte of the tile word is exchanged. At row 0, column 0 a raised cell
            // gets tile 76 (0x4C), so a word 0x1234 becomes 0x124C.
            const uint32_t word = (fld_cell_tile_word(x, z, 0) & ~0xFFu) | g_panel_cell_tiles[raised][r][c];
            fld_set_cell_tile_word(x, z, 0, word);
            // A cell outside the window is drawn from the map when it scrolls in.
            if (const uint16_t n = fld_cell_prim_index(x, z)) fld_fill_cell_pair(n, word);
        }
    }
}

void fx_panel_draw_mode(int blend_mode) { fx_draw_mode(panel_layer(), 0, blend_mode, 896, 256, 0); }

void fx_panel_quad(const float (&v)[4][2], FxColour colour, bool semi) { fx_draw_flat_quad(panel_layer(), v, colour, semi); }

void fx_panel_triangle(const float (&v)[3][2], FxColour colour, bool semi) {
    // The triangle is built in place at g_prim_cursor, so every field must be filled in before
    // fx_commit hands it to the layer with its size.
    auto* t = reinterpret_cast<PrimFlatTriangle*>(g_prim_cursor);
    plat_init_flat_triangle(t);
    plat_set_semi_transparent(t, semi);
    t->head.r = colour.r;
    t->head.g = colour.g;
    t->head.b = colour.b;
    for (int i = 0; i < 3; ++i) {
        t->v[i].x = v[i][0];
        t->v[i].y = v[i][1];
    }
    fx_commit(panel_layer(), sizeof(PrimFlatTriangle));
}

void fx_panel_line(float x0, float y0, float x1, float y1, FxColour colour, bool semi) {
    fx_draw_line(panel_layer(), x0, y0, x1, y1, colour, semi);
}

// Marks sit in a 10 x 10 cell with their centre at (5, 5) and arms from 2 to 8, clear of the grid
// lines. A plus is two lines, a minus one, and 0 leaves the cell empty.
void fx_draw_panel_mark(int16_t mx, int16_t my, int8_t value) {
    if (value == 1) {
        fx_panel_line(mx + 2, my + 5, mx + 8, my + 5, k_plus_red, false);
        fx_panel_line(mx + 5, my + 2, mx + 5, my + 8, k_plus_red, false);
    } else if (value == -1) {
        fx_panel_line(mx + 2, my + 5, mx + 8, my + 5, k_minus_blue, false);
    }
}

void fx_draw_panel_pattern(int16_t px, int16_t py, uint8_t pattern, uint8_t shift) {
    fx_panel_draw_mode(2);
    const float px0 = px, py0 = py;
    // The box is 90 x 70: nine columns and seven rows of 10 pixels.
    fx_panel_quad({{px0, py0}, {px0 + 90, py0}, {px0, py0 + 70}, {px0 + 90, py0 + 70}}, k_box_shade, true);
    fx_panel_draw_mode(1);
    // Ten upright and eight level lines, one more than there are cells, to close the right and
    // bottom edges.
    for (int i = 0; i <= 9; ++i) fx_panel_line(px0 + 10 * i, py0, px0 + 10 * i, py0 + 69, k_grid_grey, false);
    for (int j = 0; j <= 7; ++j) fx_panel_line(px0, py0 + 10 * j, px0 + 89, py0 + 10 * j, k_grid_grey, false);
    // The same column formula as raised_at, so column i on the panel is the floor's column GRID_X
    // + i. Changing one without the other would make the panel show a different floor from the one
    // written.
    for (int i = 0; i < PANEL_COLUMNS; ++i)
        for (int j = 0; j < PANEL_ROWS; ++j)
            fx_draw_panel_mark(static_cast<int16_t>(px + 10 * i), static_cast<int16_t>(py + 10 * j),
                               g_panel_patterns[pattern % PANEL_PATTERNS][j][(shift + i) % PANEL_COLUMNS]);
}

void fx_draw_panel(int16_t x, int16_t y) {
    const float fx = x, fy = y;
    fx_panel_draw_mode(0);
    // The panel is 310 x 90: a middle rectangle and two 5-pixel strips whose outer edges are cut
    // at the corners. They share edges without overlapping, which would show in a half-transparent
    // colour.
    fx_panel_quad({{fx, fy + 5}, {fx + 5, fy}, {fx, fy + 85}, {fx + 5, fy + 90}}, k_panel_green, true);
    fx_panel_quad({{fx + 5, fy}, {fx + 305, fy}, {fx + 5, fy + 90}, {fx + 305, fy + 90}}, k_panel_green, true);
    fx_panel_quad({{fx + 305, fy}, {fx + 310, fy + 5}, {fx + 305, fy + 90}, {fx + 310, fy + 85}}, k_panel_green, true);
    // Patterns stand 100 pixels apart and are 90 wide, leaving a gap of 10 between them for the
    // selection's arrows.
    for (int k = 0; k < PANEL_PATTERNS; ++k)
        fx_draw_panel_pattern(static_cast<int16_t>(x + 9 + 100 * k), static_cast<int16_t>(y + 10), static_cast<uint8_t>(k),
                              g_panel_shift[k]);
    if (!(g_frame_counter & 16)) return;
    // The selection marks blink, 16 frames on and 16 off.
    const int p = pattern_of_panel() % PANEL_PATTERNS;
    // a and b are measured from the left of the selected pattern and of the next one. With x = 5
    // and p = 1 they are 104 and 204: the left arrow spans 107..111 and the right one 208..212, on
    // either side of the frame at 114..204.
    const float a = fx - 1 + 100 * p, b = fx - 1 + 100 * (p + 1);
    fx_panel_triangle({{a + 7, fy + 41}, {a + 3, fy + 45}, {a + 7, fy + 49}}, k_mark_white, false);
    fx_panel_triangle({{b + 4, fy + 41}, {b + 8, fy + 45}, {b + 4, fy + 49}}, k_mark_white, false);
    // The frame follows the outline of the selected pattern's box, 90 x 70 from (x + 9 + 100 * p,
    // y + 10), and must move with the offsets used in fx_draw_panel_pattern's call above.
    const float l = fx + 9 + 100 * p, r = fx + 99 + 100 * p, t = fy + 10, bottom = fy + 80;
    fx_panel_line(l, t, r, t, k_mark_white, false);
    fx_panel_line(r, t, r, bottom, k_mark_white, false);
    fx_panel_line(r, bottom, l, bottom, k_mark_white, false);
    fx_panel_line(l, bottom, l, t, k_mark_white, false);
}

void fx_run_panel_grid() { dispatch(k_panel_states, g_current_object->mode); }
