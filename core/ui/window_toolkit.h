// The window toolkit: the patterned window box, bevelled borders, frame pieces from the
// frame-glyph sheet, item and ability lines with their icons, list scroll bars and the
// smooth-scroll stepper, the title measure, and the tests that grey out items and abilities.
// Everything draws on layer 1 unless noted.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint8_t WINDOW_LAYER = 1;
// The window boxes' pattern: a 16 x 16 cell of the 4-bit page at (960, 0), repeated through the
// texture window, in the window colour's band of colour-table row 481 (32 x colour, and + 16 for
// the semi-transparent form).
constexpr uint16_t WINDOW_PATTERN_PAGE = 15;
constexpr int WINDOW_CLUT_ROW = 481;
constexpr int16_t WINDOW_PATTERN_U = 0, WINDOW_PATTERN_V = 240, WINDOW_PATTERN_SIZE = 16;

// Window box flags: the low nibble 1 dims the box, 2 makes it semi-transparent; the high bits
// cut a corner by 4 pixels.
enum : uint8_t {
    BOX_DIMMED = 0x01,
    BOX_SEMI = 0x02,
    BOX_CUT_BOTTOM_RIGHT = 0x10,
    BOX_CUT_BOTTOM_LEFT = 0x20,
    BOX_CUT_TOP_RIGHT = 0x40,
    BOX_CUT_TOP_LEFT = 0x80,
};

// Frame glyph flags.
enum : uint8_t {
    FRAME_SET_1 = 0x01,
    FRAME_ALT_COLOUR = 0x02,
};

// One piece of the frame-glyph sheet, in the 4-bit page at (896, 256) (set 0) or (832, 256)
// (set 1).
struct FrameGlyphRecord {
    uint8_t u;
    uint8_t v;
    uint8_t width;
    uint8_t height;
};
static_assert(sizeof(FrameGlyphRecord) == 4);

// A frame layout is a list of these in 8-pixel cells, ended by glyph 255.
struct FrameLayoutEntry {
    int8_t column;
    int8_t row;
    uint8_t glyph;
};
constexpr uint8_t FRAME_LAYOUT_END = 255;

constexpr int FRAME_SET_0_COUNT = 62;
constexpr int FRAME_SET_1_MAX = 256;
constexpr const char* FRAME_SET_0_TABLE_FILE = "TABLES\\FRAMEGL0.TBL";
constexpr const char* FRAME_SET_1_TABLE_FILE = "TABLES\\FRAMEGL1.TBL";

extern FrameGlyphRecord g_frame_glyphs_0[FRAME_SET_0_COUNT];
extern FrameGlyphRecord g_frame_glyphs_1[FRAME_SET_1_MAX];
extern uint16_t g_frame_glyph_1_count;

// Reads the two frame-glyph tables; null, or the name of the file that failed.
const char* sys_load_frame_glyph_tables();

// Item test kinds of sys_item_allowed.
enum : uint8_t {
    ITEM_CHECK_ANY = 0,
    ITEM_CHECK_FIELD_USE = 1,
    ITEM_CHECK_BATTLE_USE = 2,
    ITEM_CHECK_KIND_3 = 3,    // use flags bit 3 clear
    ITEM_CHECK_EQUIP = 4,
};

// Contexts of sys_ability_usable.
enum : uint8_t {
    ABILITY_CONTEXT_FIELD = 1,
    ABILITY_CONTEXT_BATTLE = 2,
    ABILITY_CONTEXT_SHOWN = 3,  // any other context: every ability but 0
};

void sys_draw_window_box(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t flags, uint8_t colour);
void sys_draw_item_icon(int16_t x, int16_t y, uint8_t icon, bool dim);
void sys_draw_window_border(int16_t x, int16_t y, int16_t w, int16_t h, bool sunken);
// The community screens' border; flags bit 0 = sunken.
void sys_draw_cut_window_border(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t flags);
void sys_draw_blend_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t r, uint8_t g,
                         uint8_t b, uint8_t blend_mode);

// Characters in the first 16 bytes of a text; titles centre at x + 6 (13 - characters).
uint8_t sys_count_name_chars(const uint8_t* text);

// The record of a glyph of a set; an empty record for a glyph past the set.
const FrameGlyphRecord* sys_frame_glyph_record(uint8_t glyph, uint8_t set);
// One opaque piece at (x, y); uses the texture page of the last draw mode.
void sys_draw_frame_glyph(int16_t x, int16_t y, uint8_t glyph, uint8_t flags);
void sys_draw_frame_layout(int16_t x, int16_t y, const FrameLayoutEntry* layout, uint8_t flags);

bool sys_item_allowed(uint8_t check_kind, uint8_t record_index, uint8_t category, uint8_t id);
// Field: member = party position; battle: member = party actor index.
bool sys_ability_usable(uint8_t context, uint8_t member, uint8_t ability);

// Item-kind icon of an item and the icon of an ability's level.
uint8_t sys_item_kind_icon(uint8_t kind);
uint8_t sys_ability_icon(uint8_t level);

void sys_draw_item_line(int16_t x, int16_t y, uint8_t colour, uint8_t category, uint8_t id,
                        uint8_t count, bool greyed);
void sys_draw_ability_line(int16_t x, int16_t y, uint8_t colour, uint8_t icon, const uint8_t* name,
                           uint8_t cost, bool greyed);
void sys_draw_list_scrollbar(const uint8_t* ids, uint8_t first, int16_t x, int16_t y, uint8_t visible,
                             uint8_t total, int16_t height);

// One frame of a list's smooth scroll (state: high nibble 1 down / 15 up, low nibble the step;
// callers start a scroll with 0x10 or 0xF0). Answers the entry of the first row to draw, with
// the rows' y offset and whether one extra row is drawn.
uint8_t sys_step_list_scroll(uint8_t* first, int8_t* offset, uint8_t* extra_row, uint16_t* state);

// A textured quad from (x0, y0) to (x1, y1) with texels (u0, v0) to (u1, v1), grey `shade`,
// committed to `layer`.
void sys_commit_textured_rect(uint8_t layer, int x0, int y0, int x1, int y1, int u0, int v0, int u1, int v1,
                              uint8_t shade, uint16_t clut, uint16_t page, bool semi);
void sys_draw_large_icon(uint8_t icon, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t shade);
// The pointing-hand cursor, on layer 0 so that it is drawn over every window.
void sys_draw_menu_cursor(int16_t x, int16_t y);
