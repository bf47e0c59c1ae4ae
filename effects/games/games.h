// The games and puzzles of story scenes that run as effect objects: the strike timing game of
// area 8 (kinds 21, 84, 85), the item showcase and gift menu (93, 94), the pulling contest
// (130, 131, 132), the press-count challenge and the leader's swing (139, 140) and the sliding
// panel grid of area 170 (125; its floor refresh is in effects/effects.h).
//
// The controllers of one game never address each other: they meet only in the bytes of
// g_script_scratch, the scene's wait and sub-step, and the globals below.
#pragma once

#include <cstdint>

#include "effects/fx_draw.h"

// ---- the games' fixed texts (TABLES\FXTEXT.TBL) ----

constexpr const char* FX_TEXT_TABLE_FILE = "TABLES\\FXTEXT.TBL";
constexpr int FX_TEXT_SIZE = 16;
enum : uint8_t {
    FX_TEXT_STRIKE_UNIT = 0,  // the one-glyph word after the strike game's score
    FX_TEXT_GIFT_TITLE = 1,   // the gift menu's title
    FX_TEXT_COUNT = 2,
};
// Each text with a terminator after its 16 bytes.
extern uint8_t g_fx_texts[FX_TEXT_COUNT][FX_TEXT_SIZE + 1];
// Null, or the name of the table file when it is missing or damaged.
const char* fx_load_text_table();

// ---- the strike timing game ----

// Frames left of the partner's prompt or rest wait.
extern uint8_t g_fx_strike_wait;
void fx_run_strike_partner();  // kind 21
void fx_run_strike_target();   // kind 84
void fx_run_strike_clock();    // kind 85
void fx_draw_strike_clock(int8_t frames, int8_t seconds);
void fx_draw_strike_score(uint8_t score);

// ---- the item showcase and the gift menu ----

void fx_run_item_showcase();  // kind 93
void fx_run_gift_menu();      // kind 94
// The gift picture (128 x 104 from (x, y)) with an icon in each place the gift counts fill.
void fx_draw_gift_picture(int16_t x, int16_t y, int16_t w, int16_t h);
void fx_draw_gift_icon(int16_t x, int16_t y);
void fx_draw_gift_menu();

// ---- the pulling contest ----

// The next pull's cells and the pause after a pull, both by rand & 15.
extern const uint8_t g_pull_lengths[16];
extern const uint8_t g_pull_pauses[16];
void fx_run_pull_actor0();  // kind 130
void fx_run_pull_actor1();  // kind 131
void fx_run_pull_input();   // kind 132

// ---- the press-count challenge and the leader's swing ----

struct PressChallenge {
    uint8_t idle;        // frames since the last counted press of the running run of presses
    uint16_t direction;  // the mask of the last nudge
    uint8_t duration;    // frames allowed; counted down again in the matching phase
    uint8_t step;        // nudges done (0..8)
    uint16_t target;     // presses counted in the first phase
    uint16_t presses;    // presses counted in the running phase
    uint8_t countdown;   // frames left in the first phase
};
extern PressChallenge g_press_challenge;
// Frames allowed, by rand & 15.
extern const uint8_t g_press_durations[16];
void fx_run_leader_pose();      // kind 139
void fx_run_press_challenge();  // kind 140

// ---- the sliding panel grid of area 170 (kind 125) ----

constexpr int PANEL_PATTERNS = 3, PANEL_ROWS = 7, PANEL_COLUMNS = 9;
// Each pattern's shift 0..8; 0 at program start, kept across area changes, not saved.
extern uint8_t g_panel_shift[PANEL_PATTERNS];
extern const int8_t g_panel_patterns[PANEL_PATTERNS][PANEL_ROWS][PANEL_COLUMNS];
// The floor's raised cells' attribute codes, and its tile bytes: [0] lowered, [1] raised.
extern const uint8_t g_panel_cell_attrs[PANEL_ROWS][PANEL_COLUMNS];
extern const uint8_t g_panel_cell_tiles[2][PANEL_ROWS][PANEL_COLUMNS];
void fx_run_panel_grid();  // kind 125
// The panel at (x, y) with the current object's pattern selected, one pattern box, one mark.
void fx_draw_panel(int16_t x, int16_t y);
void fx_draw_panel_pattern(int16_t px, int16_t py, uint8_t pattern, uint8_t shift);
void fx_draw_panel_mark(int16_t mx, int16_t my, int8_t value);
// The panel's packets, all on layer 2: a flat quad (corners top-left, top-right, bottom-left,
// bottom-right), triangle or line, and the draw mode of the texture page at (896, 256).
void fx_panel_quad(const float (&v)[4][2], FxColour colour, bool semi);
void fx_panel_triangle(const float (&v)[3][2], FxColour colour, bool semi);
void fx_panel_line(float x0, float y0, float x1, float y1, FxColour colour, bool semi);
void fx_panel_draw_mode(int blend_mode);
