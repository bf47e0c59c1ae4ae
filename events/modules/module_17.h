// Story module 17, the ending: its screen elements, the credits roll and the ending save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The credits line table: one entry per line of the roll.
constexpr const char* CREDITS_TABLE_FILE = "TABLES\\CREDITS.TBL";
constexpr uint32_t CREDITS_LINE_COUNT = 366;
constexpr uint32_t CREDITS_BLANK = 0;
constexpr uint32_t CREDITS_STOP = 0xFFFFFFFF;

// A record of the table file: 0 a blank line, CREDITS_STOP the stop marker, otherwise the file
// offset of the line text and its length (the text ends at its zero byte or its length).
struct CreditsLine {
    uint32_t offset;
    uint32_t length;
};
static_assert(sizeof(CreditsLine) == 8);

// The loaded table: the entries as in the file, and the whole file the offsets point into.
extern CreditsLine g_credits_lines[CREDITS_LINE_COUNT];
extern std::vector<uint8_t> g_credits_bytes;
// Loads CREDITS_TABLE_FILE; null, or the file's name when it is missing or damaged (the table
// is then all blank).
const char* evt_load_credits_table();

// The roll's state (not saved): the first line on screen, its pixel offset 0..21, and the skip
// the player asked for during the emblem wait.
extern uint16_t g_credits_line;
extern uint8_t g_credits_offset;
extern uint8_t g_credits_skip;

// The advance widths of the 62 credits glyphs.
constexpr int CREDITS_GLYPH_COUNT = 62;
extern const uint8_t k_credits_glyph_widths[CREDITS_GLYPH_COUNT];

// Drawing: each writes its packets at g_prim_cursor and commits them.
void evt_module17_draw_bars();
void evt_module17_draw_snapshot(uint8_t mode, uint8_t brightness);
void evt_module17_draw_iris(uint16_t radius, uint8_t shade);
void evt_module17_draw_end_emblem(int16_t x, int16_t y, uint8_t brightness, uint8_t semi);
// One line of `length` bytes at most (it also ends at a zero byte); the x past its last glyph.
int16_t evt_module17_draw_text(int16_t x, int16_t y, const uint8_t* text, size_t length);
void evt_module17_draw_glyph(int16_t x, int16_t y, uint8_t palette, uint8_t glyph);
void evt_module17_draw_emblem_glyph(int16_t x, int16_t y);
// Draws the visible lines and moves the roll on; 1 once the stop marker stands on the top line.
uint8_t evt_module17_roll_credits();

// The game thread's entry during the ending save, and its three parts by g_game_submode.
void evt_module17_ending_thread();
void evt_module17_ending_setup();
void evt_module17_ending_service();
void evt_module17_ending_exit();
