// Menu windows: the 22 window records every screen outside the field draws in, their scheduler,
// opening and closing, the type table, and the handlers of types 1 and 2.
//
// A window's type selects its handler, its state what it shows and its sub-state its animation.
// Screens open a window, then place it and set its state by writing the record; the handler draws
// it once per frame until the screen closes it. Slot 0 is the message box, slot 1 its choice box.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int MENU_WINDOW_COUNT = 22;
constexpr uint8_t MENU_LAYER_TOP = 2;
constexpr uint8_t MENU_OPEN_REFUSED = 255;

// Fields in record order. Memory only: the list pointer is a full pointer.
struct MenuWindow {
    uint8_t active;
    uint8_t type;       // 0..8
    uint8_t state;
    uint8_t sub_state;  // types 1 and 2: 0 still, 1 slide out, 2 slide in (3: second slide in)
    int16_t x;          // type 0: 1/16 pixel
    int16_t y;
    uint8_t bytes[7];   // type-specific, see the MW_ byte names
    uint8_t layer;      // 0..2; higher layers run later
    uint16_t word[6];   // fields 1 to 6, see the MW_ word names
    uint8_t other[4];   // for the window types of other subsystems
    void* list;         // item panel counts (u8[4]) or the compare panel's six ids
};
static_assert(offsetof(MenuWindow, x) == 4);
static_assert(offsetof(MenuWindow, bytes) == 8);
static_assert(offsetof(MenuWindow, layer) == 15);
static_assert(offsetof(MenuWindow, word) == 16);
static_assert(offsetof(MenuWindow, other) == 28);
static_assert(offsetof(MenuWindow, list) == 32);

// Type-specific bytes.
enum : uint8_t {
    MW_LIST_CHECK_KIND = 0,   // list windows of type 2
    MW_LIST_GREYED = 1,
    MW_LIST_CATEGORY = 2,
    MW_LIST_FIRST = 3,
    MW_LIST_MARK = 4,
    MW_LIST_CURSOR = 5,
    MW_BUTTON_ROW = 2,        // type-1 button row
    MW_BUTTON_CURSOR = 3,
    MW_PANEL_ROW = 2,         // type-1 item panel: the highlighted row
    MW_COMPARE_NO_PREVIEW = 5,
    MW_BOX_TARGET_W = 0,      // type 0
    MW_BOX_TARGET_H = 1,
    MW_BOX_FLAGS = 2,
};

// Fields 1 to 6 (word[0] to word[5]).
enum : uint8_t {
    MW_TITLE = 0,        // type-1 area message / type-2 system text of a title; 0 none
    MW_FLASH = 0,        // list window: low bits alternate frame pieces, high nibble frames x 16
    MW_TITLE_WIDTH = 1,  // type-2 title bar
    MW_SCROLL = 1,       // list window smooth-scroll state
    MW_BOX_W = 0,        // type 0, 1/16 pixel
    MW_BOX_H = 1,
    MW_BOX_STEP_W = 2,
    MW_BOX_STEP_H = 3,
    MW_BOX_FINAL_X = 4,  // pixels, list choice box
    MW_BOX_FINAL_Y = 5,
};

extern MenuWindow g_menu_windows[MENU_WINDOW_COUNT];
extern MenuWindow* g_current_window;
extern uint8_t g_menu_start_layer;

// Once per frame: layers from g_menu_start_layer up to 2, slots 0..21 within a layer. A type
// past the table is passed over.
void sys_run_menu_windows();
// Answers the slot, or 255 (changing nothing) when the slot is open or does not exist.
uint32_t sys_open_menu_window(uint8_t slot, uint8_t type);
// Closes g_current_window (a handler closes its own window).
void sys_close_menu_window();
void sys_close_all_menu_windows();

void sys_run_window_type1();
// The mixing game's ingredient panel (type 1, state 3) at the window: items 77, 35, 36 and 86
// with the list pointer's four counts, the window's row byte raised.
void sys_draw_shisu_panel(const MenuWindow& w);
void sys_run_window_type2();

// One frame of a slide of g_current_window: the position moves by `delta`; once it reaches
// `end` it stops there and the sub-state returns to 0. Shared with the camp windows.
void sys_slide_window_x(int16_t delta, int16_t end);
void sys_slide_window_y(int16_t delta, int16_t end);

// A slide per sub-state of a window state, indexed by the sub-state: axis 0 none, 'x' or 'y'.
struct SlideRow {
    char axis;
    int16_t delta;
    int16_t end;
};
using SlideTable = SlideRow[4];
// One frame of the slide of g_current_window's sub-state; a sub-state of `count` or more, or a
// row without an axis, does nothing.
void sys_run_slide(const SlideRow* slides, int count);

struct FrameLayoutEntry;

// One list window of item lines: the type-2 inventory list and the panel painters' lists draw
// through it. Rows are 13 pixels apart in a 153 x 154 box, nine at a time, smooth-scrolled; the
// battle lists show fewer rows in a shorter box.
struct ItemListView {
    int16_t x, y;
    uint8_t category;
    const uint8_t* ids;     // `capacity` entries
    const uint8_t* counts;  // null: one of each
    int capacity;
    int used;               // the count shown before the capacity
    uint8_t* first;         // first visible entry, moved by the smooth scroll
    uint16_t* scroll;
    uint8_t cursor;         // 255 none
    uint8_t mark;           // 255 none
    bool greyed;            // the whole window
    uint8_t check_kind;     // of sys_item_allowed, for `record`
    uint8_t record;
    const uint8_t* title;
    const FrameLayoutEntry* left[2];   // by flash bit 1
    const FrameLayoutEntry* right[2];  // by flash bit 0
    uint16_t* flash;        // null: the first layouts, no flash
    uint8_t rows;           // 0: nine
    int16_t shorter;        // pixels (a multiple of 8) the box is shorter than the nine-row box
};
void sys_draw_item_list(const ItemListView& v);
// The frame pieces around a list box at (x, y), `shorter` pixels (a multiple of 8) shorter than
// the nine-row box.
void sys_draw_list_edges(int16_t x, int16_t y, int16_t shorter);

// The character record of party position `position`; record 0 for a position or id out of range.
uint8_t sys_record_of_party_position(uint8_t position);

// The titles of the five inventory categories (game texts, program data).
constexpr const char* LIST_TITLE_TABLE_FILE = "TABLES\\LISTTITL.TBL";
constexpr int LIST_TITLE_SIZE = 16;
extern uint8_t g_list_titles[5][LIST_TITLE_SIZE + 1];
// Title `category` as the list draws it (an empty one is named on standard error once).
const uint8_t* sys_list_title(uint8_t category);
const char* sys_load_list_title_table();
