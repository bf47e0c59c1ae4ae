/*
 * Moves and draws the windows of the service screens, and gives those screens helpers to open a
 * window, set the title and place the cursor. On each call menu_window_type7 advances
 * g_current_window by one slide step and then draws it. The window's state picks both its row of
 * slides and its draw function, so the two tables must stay in the same order. Parameters travel
 * in the window's bytes, word and list, and the same byte means different things in different
 * states. Opening a window clears them, so they have to be filled in afterwards.
 */
#include "menus/services/service_windows.h"

#include <cstdio>
#include <cstring>

#include "core/data/game_state.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "core/ui/panel_painters.h"
#include "core/ui/text.h"
#include "core/ui/window_toolkit.h"
#include "core/media/sound_driver.h"
#include "core/ui/text_report.h"
#include "menus/menu_input.h"
#include "menus/menu_labels.h"
#include "menus/services/shop.h"
#include "menus/services/shop_stock.h"
#include "platform/dispatch.h"

// ---------------------------------------------------------------------------------------------
// Slides: a fixed step per frame toward an end; past the threshold the window stands at the end
// and its sub-state returns to 0.

enum SlideAxis : uint8_t { AXIS_X, AXIS_Y };
// The difference shows when a step lands exactly on the threshold: STOP_AT_LEAST ends there, while
// STOP_BELOW and STOP_ABOVE run one more frame before the window is put at its end.
enum SlideStop : uint8_t {
    STOP_BELOW,      // stops once the new value is below the threshold
    STOP_AT_LEAST,   // stops once the new value is at least the threshold
    STOP_ABOVE,      // stops once the new value is above the threshold
};

// Threshold and end are separate because several slides test one pixel past the end. The title
// ends at 16 with threshold 17: reaching 16 does not stop it, the next step to 32 does, and it is
// set back to 16.
struct Slide {
    SlideAxis axis;
    int16_t step;
    SlideStop stop;
    int16_t threshold;
    int16_t end;
};

// The values index k_slides, so a new kind needs its row at the same position there. SLIDE_NONE
// must stay 0, because entries left out of the state table are zero.
enum : uint8_t {
    SLIDE_NONE,
    SLIDE_UP_OUT,
    SLIDE_TITLE_IN,
    SLIDE_MONEY_OUT,
    SLIDE_BAR_IN,
    SLIDE_LEFT_OUT,
    SLIDE_PANEL_IN,
    SLIDE_PANEL_UP,
    SLIDE_PANEL_DOWN,  // to 62 + 54 p2, the panel's own place
    SLIDE_EQUIPMENT_IN,
    SLIDE_RIGHT_OUT,
    SLIDE_LIST_IN_WIDE,
    SLIDE_LIST_IN_NARROW,
    SLIDE_SELL_LIST_IN,
    SLIDE_RIGHT_HALF_IN,
    SLIDE_LEFT_PANEL_IN,
    SLIDE_FAR_LEFT_OUT,
    SLIDE_BACK_LEFT,
    SLIDE_BACK_RIGHT,
    SLIDE_TEACHER_OUT,
    SLIDE_TEACHER_IN,
    SLIDE_NAME_IN,
    SLIDE_PUPILS_OUT,
    SLIDE_PUPILS_IN,
    SLIDE_COUNTER_IN,
};

// A slide has no start of its own and runs from wherever the window stands. The wide list opened
// at 320 passes 288, 256, 224, 192 and 160, reaches 128 on the sixth frame, falls below 132 and is
// set to 132.
static const Slide k_slides[] = {
    {AXIS_X, 0, STOP_AT_LEAST, 0, 0},          // none
    {AXIS_Y, -16, STOP_BELOW, -20, -20},       // up out
    {AXIS_Y, 16, STOP_AT_LEAST, 17, 16},       // title in
    {AXIS_Y, -16, STOP_ABOVE, -20, -20},       // money out: from its place it leaves in one frame
    {AXIS_Y, 16, STOP_AT_LEAST, 39, 38},       // bar in
    {AXIS_X, -32, STOP_BELOW, -150, -150},     // left out
    {AXIS_X, 32, STOP_AT_LEAST, 18, 17},       // panel in
    {AXIS_Y, -16, STOP_BELOW, 62, 62},         // panel up
    {AXIS_Y, 16, STOP_ABOVE, 62, 62},          // panel down (threshold and end + 54 p2)
    {AXIS_X, 32, STOP_AT_LEAST, 16, 15},       // equipment in
    {AXIS_X, 32, STOP_AT_LEAST, 321, 320},     // right out
    {AXIS_X, -32, STOP_BELOW, 132, 132},       // list in wide
    {AXIS_X, -32, STOP_BELOW, 70, 70},         // list in narrow
    {AXIS_X, -32, STOP_BELOW, 75, 75},         // sell list in
    {AXIS_X, -32, STOP_BELOW, 150, 150},       // right half in
    {AXIS_X, 32, STOP_AT_LEAST, 41, 40},       // left panel in
    {AXIS_X, -32, STOP_BELOW, -170, -170},     // far left out
    {AXIS_X, -32, STOP_BELOW, 17, 17},         // back left
    {AXIS_X, 32, STOP_AT_LEAST, 151, 150},     // back right
    {AXIS_X, -32, STOP_BELOW, -120, -120},     // teacher out
    {AXIS_X, 32, STOP_AT_LEAST, 101, 100},     // teacher in
    {AXIS_X, -32, STOP_BELOW, 140, 140},       // name in
    {AXIS_Y, 16, STOP_AT_LEAST, 241, 240},     // pupils out
    {AXIS_Y, -16, STOP_BELOW, 128, 128},       // pupils in
    {AXIS_X, -32, STOP_BELOW, 210, 210},       // counter in
};

// Sub-states 1..4 of each window state.
static const uint8_t k_state_slides[SW_STATE_COUNT][4] = {
    {SLIDE_UP_OUT, SLIDE_TITLE_IN},                                              // 0 title
    {SLIDE_MONEY_OUT, SLIDE_BAR_IN},                                             // 1 money
    {SLIDE_UP_OUT, SLIDE_BAR_IN},                                                // 2 buttons
    {},                                                                          // 3 cursor
    {},                                                                          // 4 highlight
    {SLIDE_LEFT_OUT, SLIDE_PANEL_IN, SLIDE_PANEL_UP, SLIDE_PANEL_DOWN},          // 5 member
    {SLIDE_LEFT_OUT, SLIDE_EQUIPMENT_IN},                                        // 6 equipment
    {SLIDE_RIGHT_OUT, SLIDE_LIST_IN_WIDE, SLIDE_LIST_IN_NARROW},                 // 7 buy list
    {},                                                                          // 8 buy counts
    {SLIDE_RIGHT_OUT, SLIDE_SELL_LIST_IN},                                       // 9 inventory
    {},                                                                          // 10 sell quantity
    {SLIDE_RIGHT_OUT, SLIDE_RIGHT_HALF_IN, SLIDE_LEFT_PANEL_IN, SLIDE_FAR_LEFT_OUT},  // 11 NOTE list
    {SLIDE_RIGHT_OUT, SLIDE_RIGHT_HALF_IN, SLIDE_BACK_LEFT, SLIDE_BACK_RIGHT},   // 12 skill slots
    {SLIDE_LEFT_OUT, SLIDE_PANEL_IN},                                            // 13 status
    {},                                                                          // 14 choice box
    {SLIDE_TEACHER_OUT, SLIDE_TEACHER_IN, SLIDE_BACK_LEFT},                      // 15 teacher list
    {SLIDE_RIGHT_OUT, SLIDE_NAME_IN},                                            // 16 teacher name
    {SLIDE_PUPILS_OUT, SLIDE_PUPILS_IN},                                         // 17 pupils
    {SLIDE_RIGHT_OUT, SLIDE_COUNTER_IN},                                         // 18 item-88 counter
};

// A sub_state of 0 means the window is at rest, so code that starts a slide can watch for the
// return to 0 to know it has ended.
static void run_slide(MenuWindow* w) {
    // Both indexes are checked before the table is read; a window with either out of range just
    // does not move.
    if (w->sub_state == 0 || w->sub_state > 4 || w->state >= SW_STATE_COUNT) return;
    // Sub-states count from 1 and columns from 0, so sub-state 2 of the title reads column 1, the
    // slide in.
    const uint8_t kind = k_state_slides[w->state][w->sub_state - 1];
    if (kind == SLIDE_NONE) return;
    // A copy, since the panel slide below adjusts its limits for one window and the table is
    // shared.
    Slide s = k_slides[kind];
    if (kind == SLIDE_PANEL_DOWN) {
        // Each panel stops at its own height: with SW_P2 = 2 the limit and the end are both 62 +
        // 108 = 170.
        s.threshold = static_cast<int16_t>(s.threshold + 54 * w->bytes[SW_P2]);
        s.end = s.threshold;
    }
    // A reference, so the step and the final placement write straight into the window's
    // coordinate.
    int16_t& v = s.axis == AXIS_X ? w->x : w->y;
    v = static_cast<int16_t>(v + s.step);
    const bool stops = s.stop == STOP_BELOW      ? v < s.threshold
                       : s.stop == STOP_ABOVE    ? v > s.threshold
                                                 : v >= s.threshold;
    // Setting the exact end removes any overshoot, so the resting place does not depend on the
    // start.
    if (stops) {
        v = s.end;
        w->sub_state = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Shared pieces

static int16_t i16(int v) { return static_cast<int16_t>(v); }
// Windows sliding out have negative coordinates. The cast keeps the low 16 bits, so -20 is passed
// as 65516.
static uint16_t u16(int v) { return static_cast<uint16_t>(v); }

// The format must take exactly one long, as value is passed as such. Output beyond 15 characters
// is cut off.
static void ascii(int x, int y, const char* format, long value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    sys_draw_ascii_small(i16(x), i16(y), 0, text);
}

static const uint8_t* item_name(uint8_t category, uint8_t id) { return sys_checked_item_name(category, id); }

// icon_dx shifts the icon and the name together, while icon_dy moves the icon alone to line it up
// with the text.
static void draw_item(int x, int y, uint8_t category, uint8_t id, uint8_t attribute, bool dim, int icon_dx, int icon_dy) {
    sys_draw_item_icon(i16(x + icon_dx), i16(y + icon_dy), sys_item_kind_icon(sys_item_icon(category, id)), dim);
    sys_draw_text(u16(x + 10 + icon_dx), u16(y), attribute, 16, item_name(category, id));
}

// The frame of the two quantity windows: edges of 20 cells, `sides` side cells.
static void draw_quantity_frame(int x, int y, int sides, int bottom) {
    // The corners stand 21 cells of 8 pixels apart, which leaves cells 1 to 20 for the edges.
    sys_draw_frame_glyph(i16(x), i16(y), 40, 0);
    sys_draw_frame_glyph(i16(x + 8 * 21), i16(y), 42, 0);
    sys_draw_frame_glyph(i16(x), i16(y + bottom), 58, 0);
    sys_draw_frame_glyph(i16(x + 8 * 21), i16(y + bottom), 60, 0);
    for (int i = 1; i <= 20; ++i) {
        sys_draw_frame_glyph(i16(x + 8 * i), i16(y), 41, 0);
        sys_draw_frame_glyph(i16(x + 8 * i), i16(y + bottom), 59, 0);
    }
    // For the sides to meet the bottom corners, bottom must be 8 * (sides + 1): 6 sides go with 56
    // and 2 sides with 24, as both callers pass.
    for (int j = 1; j <= sides; ++j) {
        sys_draw_frame_glyph(i16(x), i16(y + 8 * j), 43, 0);
        sys_draw_frame_glyph(i16(x + 8 * 21), i16(y + 8 * j), 44, 0);
    }
}

// A window opened without a list asks for the number just past the last stock list. Callers use
// the result without a test, so that number too has to yield a list.
static ShopStockList* stock_of(const MenuWindow* w) {
    return w->list ? static_cast<ShopStockList*>(w->list) : menu_shop_stock_list(SHOP_STOCK_LIST_COUNT);
}

// ---------------------------------------------------------------------------------------------
// States

static void menu_draw_service_title() {
    MenuWindow* w = g_current_window;
    sys_draw_menu_frame(w->x, w->y, 280, 19, g_window_colour);
    // Text 0 leaves the bar drawn but empty.
    const uint16_t text = w->word[0];
    if (text == 0) return;
    sys_draw_text(u16(w->x + 7), u16(w->y + 3), 0, 255, sys_system_text(text));
    // These four texts get the yes/no text as well, drawn from the same origin. Another text that
    // needs the choices has to be added to this test.
    if (text == 54 || text == 73 || text == 74 || text == 82)
        sys_draw_text(u16(w->x + 7), u16(w->y + 3), 0, 255, sys_system_text(SW_YES_NO_TEXT));
}

static void menu_draw_service_money() { sys_draw_money_panel(g_current_window->x, g_current_window->y, 0, g_money); }

static void menu_draw_service_buttons() {
    const MenuWindow* w = g_current_window;
    sys_draw_button_row(w->x, w->y, w->bytes[SW_P2], w->bytes[SW_P3]);
}

static void draw_cursor() { sys_draw_menu_cursor(g_current_window->x, g_current_window->y); }

static constexpr int16_t k_highlight_widths[] = {112};
static constexpr uint8_t HIGHLIGHT_KIND = 6;

static void menu_draw_service_highlight() {
    const MenuWindow* w = g_current_window;
    // The width table has a single entry, so every other SW_P2 falls back to it. The bound here
    // has to grow with the table.
    const uint8_t entry = w->bytes[SW_P2] < 1 ? w->bytes[SW_P2] : 0;
    sys_draw_selection_highlight(w->x, w->y, k_highlight_widths[entry], 52, w->bytes[SW_P3], HIGHLIGHT_KIND);
}

static void menu_draw_service_member() {
    const MenuWindow* w = g_current_window;
    // SW_P2 is a position in the party and is turned into a record number first, as in the
    // equipment window.
    sys_draw_equip_candidate_panel(w->x, w->y, sys_record_of_party_position(w->bytes[SW_P2]), w->bytes[SW_P3],
                                   w->bytes[SW_P4]);
}

static void menu_draw_service_equipment() {
    const MenuWindow* w = g_current_window;
    sys_draw_equipment_panel(w->x, w->y, sys_record_of_party_position(w->bytes[SW_P2]));
}

static void draw_inventory() { sys_draw_inventory_window(g_current_window); }

static void menu_draw_service_status() {
    const MenuWindow* w = g_current_window;
    // Here SW_P2 is passed on as it is, without the conversion from party position that the member
    // and equipment windows make.
    sys_draw_character_panel(w->x, w->y, w->bytes[SW_P2], false);
}

static void draw_item88_counter() { menu_draw_item88_counter(g_current_window->x, g_current_window->y); }

// Wraps a function that takes a window in a lambda without captures, which converts to the plain
// pointer the table holds.
#define WINDOW_DRAW(fn) \
    [] { fn(g_current_window); }

using WindowStateFn = void (*)();

// Indexed by window state. States 3, 4, 8, 10 and 14 have no slides, but still need their place in
// both tables.
static const WindowStateFn k_window_states[SW_STATE_COUNT] = {
    menu_draw_service_title,                   // 0
    menu_draw_service_money,                   // 1
    menu_draw_service_buttons,                 // 2
    draw_cursor,                               // 3
    menu_draw_service_highlight,               // 4
    menu_draw_service_member,                  // 5
    menu_draw_service_equipment,               // 6
    WINDOW_DRAW(menu_draw_shop_buy_list),      // 7
    WINDOW_DRAW(menu_draw_shop_buy_counts),    // 8
    draw_inventory,                            // 9
    WINDOW_DRAW(menu_draw_shop_sell_quantity), // 10
    WINDOW_DRAW(menu_draw_note_list),          // 11
    WINDOW_DRAW(menu_draw_skill_slots),        // 12
    menu_draw_service_status,                  // 13
    WINDOW_DRAW(menu_draw_choice_box),         // 14
    WINDOW_DRAW(menu_draw_teacher_list),       // 15
    WINDOW_DRAW(menu_draw_teacher_name),       // 16
    WINDOW_DRAW(menu_draw_teacher_pupils),     // 17
    draw_item88_counter,                       // 18
};

// The caller must have set g_current_window, which the table's functions read for themselves.
// Sliding comes before drawing so that the new position shows in the same frame.
void menu_window_type7() {
    MenuWindow* w = g_current_window;
    run_slide(w);
    dispatch(k_window_states, w->state);
}

// slot indexes the array directly and must be below MENU_WINDOW_COUNT. With slide 0 the window
// stands at x, y from the start; otherwise x, y is where the slide begins.
MenuWindow* menu_open_service_window(uint8_t slot, uint8_t state, int16_t x, int16_t y, uint8_t slide, void* list) {
    MenuWindow& w = g_menu_windows[slot];
    // The layer belongs to the slot and not to the window being opened, so it is carried across
    // the clearing.
    const uint8_t layer = w.layer;
    std::memset(&w, 0, sizeof w);
    w.active = 1;
    w.type = MENU_WINDOW_SERVICE;
    w.state = state;
    w.sub_state = slide;
    w.x = x;
    w.y = y;
    w.layer = layer;
    // Just the pointer is stored, so the list must stay alive for as long as the window draws from
    // it.
    w.list = list;
    return &w;
}

// An out-of-range slot yields window 0, so the reference is always usable, but a write through it
// then changes that window.
MenuWindow& menu_service_window(uint8_t slot) { return g_menu_windows[slot < MENU_WINDOW_COUNT ? slot : 0]; }

void menu_service_title(uint16_t text) { menu_service_window(SW_SLOT_TITLE).word[0] = text; }

void menu_service_point(int x, int y) {
    MenuWindow& c = menu_service_window(SW_SLOT_CURSOR);
    // Only the active mark and the position are set. The slot must already have been opened with
    // the cursor state, or something else would be drawn there.
    c.active = 1;
    c.x = static_cast<int16_t>(x);
    c.y = static_cast<int16_t>(y);
}

// Type and state stay as they were, so menu_service_point can bring the cursor back without
// opening it again.
void menu_service_cursor_off() { menu_service_window(SW_SLOT_CURSOR).active = 0; }

void menu_service_point_yes_no() {
    // Choice 0 puts the cursor at x = 254 and choice 1 at 218. The height follows the title bar,
    // so it has to be called again if the bar moves.
    menu_service_point(254 - 36 * g_subscreen_choice, menu_service_window(SW_SLOT_TITLE).y + 8);
}

// With two choices left and right do the same thing, and pressing both together toggles once. The
// cursor is not moved here; a true result tells the caller to point it again.
bool menu_service_toggle_yes_no(uint16_t sound) {
    if (!(menu_pressed() & (MENU_KEY_LEFT | MENU_KEY_RIGHT))) return false;
    g_subscreen_choice = g_subscreen_choice ? 0 : 1;
    sys_play_sound_effect(sound);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Contents

constexpr uint8_t ATTR_NORMAL = 0;
constexpr uint8_t ATTR_CHOSEN = 2;
constexpr uint8_t ATTR_GREY = 7;
constexpr int LIST_ROW_HEIGHT = 13;

// SW_P2 greys the whole list, SW_P3 is the price rate and SW_P4 the raised row.
void menu_draw_shop_buy_list(MenuWindow* w) {
    const bool greyed = w->bytes[SW_P2] != 0;
    const uint16_t rate = w->bytes[SW_P3];
    const ShopStockList* stock = stock_of(w);
    sys_draw_window_box(i16(w->x + 3), i16(w->y + 3), 173, 159, greyed ? BOX_DIMMED : 0, g_window_colour);
    // The count is capped at the size of the entry array, so a larger number cannot lead the loop
    // past it.
    const int count = stock->count <= SHOP_STOCK_ENTRIES ? stock->count : SHOP_STOCK_ENTRIES;
    for (int r = 0; r < count; ++r) {
        const ShopStockEntry& e = stock->entries[r];
        const uint32_t price = menu_apply_price_rate(sys_item_price(e.category, e.id), rate);
        // A price equal to the money held is still affordable; one more greys the row.
        const bool grey = greyed || price > g_money;
        const int y = w->y + 8 + LIST_ROW_HEIGHT * r;
        // Name and price are drawn together so that the raised row and its shadow carry the same
        // contents.
        auto row = [&](int dy, uint8_t attribute, bool dim) {
            draw_item(w->x + 4, y + dy, e.category, e.id, attribute, dim, 0, 3);
            ascii(w->x + 113, y + dy + 3, "%6ldZ", static_cast<long>(price));
        };
        // A grey row is not raised even when SW_P4 points at it.
        if (r == w->bytes[SW_P4] && !grey) {
            row(0, ATTR_GREY, true);  // its shadow
            row(-2, ATTR_NORMAL, false);
        } else {
            row(0, grey ? ATTR_GREY : ATTR_NORMAL, grey);
        }
    }
    sys_draw_glyph_frame(w->x, w->y, 20, 19);
}

void menu_draw_shop_buy_counts(MenuWindow* w) {
    const ShopStockList* stock = stock_of(w);
    // An out-of-range row shows entry 0.
    const uint8_t row = w->bytes[SW_P3] < SHOP_STOCK_ENTRIES ? w->bytes[SW_P3] : 0;
    const ShopStockEntry& e = stock->entries[row];
    // The price is worked out as in the buy list, but the rate is in SW_P2 here and in SW_P3
    // there. Both need the same rate for the two windows to agree.
    const uint32_t price = menu_apply_price_rate(sys_item_price(e.category, e.id), w->bytes[SW_P2]);
    const long quantity = w->bytes[SW_P4];
    sys_draw_window_box(i16(w->x + 3), i16(w->y + 3), 170, 60, 0, g_window_colour);
    draw_item(w->x + 4, w->y + 4, e.category, e.id, ATTR_NORMAL, false, 0, 3);
    // The total for the chosen quantity: 15 pieces at 120 print as "   1800Z".
    ascii(w->x + 105, w->y + 18, "%7ldZ", static_cast<long>(price) * quantity);
    ascii(w->x + 137, w->y + 7, "*%2ld", quantity);
    sys_draw_text(u16(w->x + 14), u16(w->y + 32), ATTR_NORMAL, 255, sys_system_text(39));
    ascii(w->x + 137, w->y + 35, "*%2ld", sys_count_item(e.category, e.id, false));
    sys_draw_text(u16(w->x + 14), u16(w->y + 45), ATTR_NORMAL, 255, sys_system_text(40));
    ascii(w->x + 137, w->y + 48, "*%2ld", sys_count_item(e.category, e.id, true));
    draw_quantity_frame(w->x, w->y, 6, 56);
}

void menu_draw_shop_sell_quantity(MenuWindow* w) {
    const uint8_t category = w->bytes[SW_P2];
    const uint8_t id = w->bytes[SW_P3];
    const long quantity = w->bytes[SW_P4];
    // The unit price takes its rate from SW_P5. It is shown on the upper line and multiplied by
    // the quantity on the lower one.
    const uint32_t unit = menu_sell_price(category, id, w->bytes[SW_P5]);
    sys_draw_window_box(i16(w->x + 3), i16(w->y + 3), 170, 28, 0, g_window_colour);
    draw_item(w->x + 7, w->y + 4, category, id, ATTR_NORMAL, false, 0, 2);
    ascii(w->x + 113, w->y + 7, "%6ldZ", static_cast<long>(unit));
    ascii(w->x + 105, w->y + 18, "%7ldZ", static_cast<long>(unit) * quantity);
    ascii(w->x + 14, w->y + 18, "*%2ld", quantity);
    draw_quantity_frame(w->x, w->y, 2, 24);
}

// The box's title and its three rows are labels of the menu label table.
void menu_draw_choice_box(MenuWindow* w) {
    sys_draw_window_box(i16(w->x + 3), i16(w->y + 3), 101, 3 * 16 + 25, 0, g_window_colour);
    sys_draw_text(u16(w->x + 30), u16(w->y + 7), ATTR_NORMAL, MENU_LABEL_SIZE, menu_label(MENU_LABEL_NOTE_CHOICE));
    for (int r = 0; r < 3; ++r) {
        // The three row labels must directly follow the title's label in the table.
        const uint8_t* label = menu_label(MENU_LABEL_NOTE_CHOICE + 1 + r);
        const int y = w->y + 26 + 16 * r;
        // SW_P3 is tested first, so when it and SW_P2 name the same row the chosen colour wins.
        // Any value of 3 or more marks no row.
        if (r == w->bytes[SW_P3]) {
            sys_draw_text(u16(w->x + 14), u16(y), ATTR_GREY, MENU_LABEL_SIZE, label);
            sys_draw_text(u16(w->x + 14), u16(y - 2), ATTR_CHOSEN, MENU_LABEL_SIZE, label);
        } else if (r == w->bytes[SW_P2]) {
            sys_draw_text(u16(w->x + 14), u16(y), ATTR_GREY, MENU_LABEL_SIZE, label);
            sys_draw_text(u16(w->x + 14), u16(y - 2), ATTR_NORMAL, MENU_LABEL_SIZE, label);
        } else {
            sys_draw_text(u16(w->x + 14), u16(y), ATTR_NORMAL, MENU_LABEL_SIZE, label);
        }
    }
    sys_draw_glyph_frame(w->x, w->y, 13, 10);
}

// A different base from the 273 used by the teacher list under the same name; each constant is
// local to its own file. Teacher 3 is text 259 here and 276 there.
constexpr uint16_t TEXT_TEACHER_NAMES = 256;

void menu_draw_teacher_name(MenuWindow* w) {
    // This box starts at the window's own corner, without the 3-pixel inset of the shop windows.
    sys_draw_window_box(w->x, w->y, 154, 57, 0, g_window_colour);
    sys_draw_glyph_frame(w->x, w->y, 18, 6);
    sys_draw_text(u16(w->x + 14), u16(w->y + 4), ATTR_NORMAL, 255,
                  sys_system_text(u16(TEXT_TEACHER_NAMES + w->bytes[SW_P2])));
}
