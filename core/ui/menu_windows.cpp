// The menu window scheduler and the handlers of window types 1 and 2.
#include "core/ui/menu_windows.h"

#include <cstdio>
#include <cstring>

#include "core/party/characters.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/data/service_hooks.h"
#include "core/party/items.h"
#include "core/ui/message_frame.h"
#include "core/ui/message_window.h"
#include "core/ui/panel_painters.h"
#include "core/data/table_file.h"
#include "core/ui/subscreen_state.h"
#include "core/ui/text.h"
#include "core/ui/text_report.h"
#include "core/ui/window_toolkit.h"
#include "platform/dispatch.h"

MenuWindow g_menu_windows[MENU_WINDOW_COUNT];
// The window whose handler is running. The scheduler sets it before each handler, and the slide
// and close functions act on it without a null test, so call them from inside a handler.
MenuWindow* g_current_window;
// Windows on layers below this one stay active but are not run.
uint8_t g_menu_start_layer;
uint8_t g_list_titles[5][LIST_TITLE_SIZE + 1];

const uint8_t* sys_list_title(uint8_t category) {
    return category < 5 ? sys_checked_table_text(LIST_TITLE_TABLE_FILE, category, g_list_titles[category]) : k_text_end;
}

// ---------------------------------------------------------------------------------------------
// Scheduler

using WindowTypeFn = void (*)();

// Types 3 to 8 belong to the battle, camp and service screens, reached through the service hooks.
static void window_type_above() {
    // Reached through the entries of k_window_types that name it, so the type is already known to
    // be one of the service types when the subtraction picks the hook.
    g_service_hooks.window_types[g_current_window->type - SERVICE_WINDOW_TYPE_FIRST]();
}

static const WindowTypeFn k_window_types[] = {
    sys_message_window_type,  // 0 message and choice boxes
    sys_run_window_type1,     // 1
    sys_run_window_type2,     // 2
    window_type_above,        // 3 battle party panel
    window_type_above,        // 4 battle item detail
    window_type_above,        // 5 battle member rows
    window_type_above,        // 6 camp screens
    window_type_above,        // 7 service screens
    window_type_above,        // 8 camp item and ability screens
};

// Runs the active windows layer by layer, and in slot order within a layer. The fields are tested
// as each slot is reached, so a window opened by a handler still runs in this call if its layer
// comes later, or if it shares the layer and has a higher slot.
void sys_run_menu_windows() {
    for (int layer = g_menu_start_layer; layer <= MENU_LAYER_TOP; layer++) {
        for (MenuWindow& w : g_menu_windows) {
            if (!w.active || w.layer != layer) continue;
            g_current_window = &w;
            // Screens write the type byte directly: an unknown type is passed over.
            dispatch(k_window_types, w.type);
        }
    }
}

// Claims the slot the caller names and refuses one in use, leaving that window untouched.
// Position, layer, words, bytes and list pointer keep what the slot's last user left, so the
// opener has to set those its handler reads.
uint32_t sys_open_menu_window(uint8_t slot, uint8_t type) {
    if (slot >= MENU_WINDOW_COUNT || g_menu_windows[slot].active) return MENU_OPEN_REFUSED;
    MenuWindow& w = g_menu_windows[slot];
    w.active = 1;
    w.type = type;
    w.state = 0;
    w.sub_state = 0;
    return slot;
}

// Frees the slot of the running window at once. Its type and layer stay as they were.
void sys_close_menu_window() {
    g_current_window->active = 0;
    g_current_window->state = 0;
    g_current_window->sub_state = 0;
}

void sys_close_all_menu_windows() {
    for (MenuWindow& w : g_menu_windows) {
        w.active = 0;
        w.type = 0;
        w.state = 0;
        w.sub_state = 0;
        w.layer = 0;
    }
    // Without this reset, a raised start layer would keep new windows on layer 0 from running.
    g_menu_start_layer = 0;
}

// ---------------------------------------------------------------------------------------------
// Slides

static void slide(int16_t& position, int16_t delta, int16_t end) {
    // Summed as int so that the comparison with end sees the true value, not one wrapped to 16
    // bits.
    const int next = position + delta;
    // The sign of delta tells which side of end counts as arrived, and the last step is cut to
    // land exactly on it. From y 16 with delta -16 and end -20 the window goes to 0, to -16, then
    // to -20 instead of -32.
    if (delta < 0 ? next <= end : next >= end) {
        position = end;
        // Back to the resting row, which also tells whoever started the slide that it is over.
        g_current_window->sub_state = 0;
    } else {
        position = static_cast<int16_t>(next);
    }
}

void sys_slide_window_x(int16_t delta, int16_t end) { slide(g_current_window->x, delta, end); }
void sys_slide_window_y(int16_t delta, int16_t end) { slide(g_current_window->y, delta, end); }

// sub_state picks the row. Row 0 of the tables here has no axis, so a window with sub_state 0
// stays where it is; a sub_state past the table does nothing.
void sys_run_slide(const SlideRow* slides, int count) {
    const uint8_t sub = g_current_window->sub_state;
    if (sub >= count) return;
    const SlideRow& s = slides[sub];
    if (s.axis == 'x') sys_slide_window_x(s.delta, s.end);
    else if (s.axis == 'y') sys_slide_window_y(s.delta, s.end);
}

static void run_slide(const SlideTable& slides) { sys_run_slide(slides, 4); }

// Row 1 moves the window out and row 2 brings it back to its resting place. The end of -20 is one
// pixel more than the title frame's height of 19.
static const SlideTable k_slide_title = {{}, {'y', -16, -20}, {'y', 16, 16}, {}};
static const SlideTable k_slide_buttons = {{}, {'y', -16, -20}, {'y', 16, 38}, {}};
static const SlideTable k_slide_item_panel = {{}, {'x', -32, -200}, {'x', 32, 17}, {}};
static const SlideTable k_slide_list = {{}, {'x', -32, -170}, {'x', 32, 80}, {}};
// The signs are reversed against the other panels: this one leaves towards larger x and comes back
// with a negative step.
static const SlideTable k_slide_equip_choice = {{}, {'x', 32, 320}, {'x', -32, 152}, {}};
static const SlideTable k_slide_compare = {{}, {'x', -32, -170}, {'x', 32, 17}, {}};
// Row 3 gives the title a second resting place at y 40. Going back from there with row 2 takes one
// step, because 40 + 16 is already past 16 and the slide lands on its end at once.
static const SlideTable k_slide_list_title = {{}, {'y', -16, -20}, {'y', 16, 16}, {'y', 16, 40}};

// ---------------------------------------------------------------------------------------------
// Shared pieces

static int16_t at(int v) { return static_cast<int16_t>(v); }

static void draw_frame_glyph_run(int x, int y, int dx, int dy, int count, uint8_t glyph) {
    for (int i = 0; i < count; i++) sys_draw_frame_glyph(at(x + dx * i), at(y + dy * i), glyph, FRAME_SET_1);
}

// An entry drawn 2 pixels raised (the cursor or the mark) keeps a grey copy in its place.
static void draw_raised_item(int16_t x, int16_t y, bool raised, uint8_t colour, uint8_t category,
                             uint8_t id, uint8_t count, bool greyed, bool grey_copy) {
    // The grey copy has to be drawn first so that the raised line covers it and just its lower
    // edge shows, like a shadow.
    if (raised && grey_copy) sys_draw_item_line(x, y, TEXT_GREYED, category, id, count, greyed);
    sys_draw_item_line(x, at(y - (raised ? 2 : 0)), colour, category, id, count, greyed);
}

// ---------------------------------------------------------------------------------------------
// Type 1

static void type1_cursor(MenuWindow& w) { sys_draw_menu_cursor(w.x, w.y); }

static void type1_title(MenuWindow& w) {
    // The slide steps before anything is drawn, so the frame and its text share the new position.
    run_slide(k_slide_title);
    sys_draw_menu_frame(w.x, w.y, 280, 19, g_window_colour);
    if (w.word[MW_TITLE] != 0)
        sys_draw_text(static_cast<uint16_t>(w.x + 7), static_cast<uint16_t>(w.y + 3), 0, 255, sys_area_text(w.word[MW_TITLE]));
}

static void type1_buttons(MenuWindow& w) {
    run_slide(k_slide_buttons);
    sys_draw_button_row(w.x, w.y, w.bytes[MW_BUTTON_ROW], w.bytes[MW_BUTTON_CURSOR]);
}

// The order matters: entry i is shown with byte i of the window's count list.
static const uint8_t k_panel_items[4] = {77, 35, 36, 86};  // category-0 items of the item panel
static const uint8_t k_panel_title[] = {'S', 'H', 'I', 'S', 'U', 0};
static const FrameLayoutEntry k_panel_left[] = {{0, 0, 11}, {1, 0, 20}, {2, 0, 12}, {0, 0, FRAME_LAYOUT_END}};
static const FrameLayoutEntry k_panel_right[] = {{15, 0, 9}, {17, 0, 10}, {18, 0, 31}, {0, 0, FRAME_LAYOUT_END}};

static void type1_item_panel(MenuWindow& w) {
    run_slide(k_slide_item_panel);
    sys_draw_shisu_panel(w);
}

// Draws from the window's position, list and cursor row without changing it. The box goes first,
// then the item lines, then the frame pieces over their edges.
void sys_draw_shisu_panel(const MenuWindow& w) {
    const int x = w.x, y = w.y;
    sys_draw_window_box(at(x + 3), at(y + 3), 149, 160, 0, g_window_colour);
    // A null list reads as four counts of 0, which greys all the lines.
    const auto* counts = static_cast<const uint8_t*>(w.list);
    for (int i = 0; i < 4; i++) {
        const uint8_t count = counts ? counts[i] : 0;
        const bool greyed = count == 0;
        // The lines sit 13 pixels apart at y + 26, 39, 52 and 65. A cursor row above 3 matches
        // none, so no line is raised.
        draw_raised_item(at(x + 7), at(y + 13 * (i + 2)), i == w.bytes[MW_PANEL_ROW], greyed ? TEXT_GREYED : TEXT_NORMAL,
                         0, k_panel_items[i], count, greyed, !greyed);
    }
    // 6 * (13 - n) centres n glyphs of 12 pixels in a width of 13: five glyphs take 60 pixels,
    // with 48 left on either side, 156 in all.
    sys_draw_text(static_cast<uint16_t>(x + 6 * (13 - 5)), static_cast<uint16_t>(y + 7), 0, 16, k_panel_title);
    sys_draw_frame_layout(at(x), at(y), k_panel_left, FRAME_SET_1);
    sys_draw_frame_layout(at(x), at(y), k_panel_right, FRAME_SET_1);
    draw_frame_glyph_run(x + 40, y, 8, 0, 10, 1);
    // The run lengths are tied to the corners: 17 glyphs of 8 pixels from y + 24 end at y + 160,
    // where the lower left corner is drawn.
    draw_frame_glyph_run(x, y + 24, 0, 8, 17, 4);
    sys_draw_frame_glyph(at(x + 144), at(y + 24), 32, FRAME_SET_1);
    draw_frame_glyph_run(x + 144, y + 32, 0, 8, 15, 33);
    sys_draw_frame_glyph(at(x), at(y + 160), 5, FRAME_SET_1);
    sys_draw_frame_glyph(at(x + 144), at(y + 152), 34, FRAME_SET_1);
    sys_draw_frame_glyph(at(x + 8), at(y), 50, FRAME_SET_1);
    sys_draw_frame_glyph(at(x + 144), at(y), 52, FRAME_SET_1);
    draw_frame_glyph_run(x + 8, y + 160, 8, 0, 17, 6);
}

using WindowStateFn = void (*)(MenuWindow&);

static const WindowStateFn k_type1_states[] = {
    type1_cursor,      // 0 pointing-hand cursor
    type1_title,       // 1 title bar
    type1_buttons,     // 2 button row
    type1_item_panel,  // 3 item panel
};

// A newly opened window has state 0, so it shows as the cursor until its opener picks another
// state.
void sys_run_window_type1() { dispatch(k_type1_states, g_current_window->state, *g_current_window); }

// ---------------------------------------------------------------------------------------------
// Type 2

static const FrameLayoutEntry k_list_left[2][4] = {
    {{0, 0, 11}, {1, 0, 20}, {2, 0, 12}, {0, 0, FRAME_LAYOUT_END}},
    {{0, 0, 11}, {1, 0, 45}, {2, 0, 12}, {0, 0, FRAME_LAYOUT_END}},
};
// Variant 0 is the resting look and variant 1 the flashing one; they differ in a single glyph, 21
// against 46, as the left pair does with 20 against 45.
static const FrameLayoutEntry k_list_right[2][4] = {
    {{15, 0, 9}, {17, 0, 10}, {18, 0, 21}, {0, 0, FRAME_LAYOUT_END}},
    {{15, 0, 9}, {17, 0, 10}, {18, 0, 46}, {0, 0, FRAME_LAYOUT_END}},
};

constexpr int LIST_ROWS = 9;

// The result can be used as a record index without a test: a position past 2 falls back to the
// first member, and an id out of range gives record 0.
uint8_t sys_record_of_party_position(uint8_t position) {
    const uint8_t id = g_party_members[position < 3 ? position : 0];
    return id < CHARACTER_ID_COUNT ? g_character_slot_of_id[id] : 0;
}

void sys_draw_list_edges(int16_t x, int16_t y, int16_t shorter) {
    // shorter is in pixels, but the side runs shrink by whole 8-pixel glyphs, so it should be a
    // multiple of 8. With 16, the left run has 13 glyphs from y + 24 to y + 128, which is where
    // the corner lands; with 12 the run would overlap the corner.
    const int cut = shorter, cells = shorter / 8;
    draw_frame_glyph_run(x + 40, y, 8, 0, 10, 1);
    draw_frame_glyph_run(x, y + 24, 0, 8, 15 - cells, 4);
    sys_draw_frame_glyph(at(x + 144), at(y + 24), 22, FRAME_SET_1);
    draw_frame_glyph_run(x + 144, y + 40, 0, 8, 12 - cells, 23);
    sys_draw_frame_glyph(at(x + 144), at(y + 136 - cut), 24, FRAME_SET_1);
    sys_draw_frame_glyph(at(x), at(y + 144 - cut), 25, FRAME_SET_1);
    draw_frame_glyph_run(x + 8, y + 144 - cut, 8, 0, 9, 26);
    sys_draw_frame_glyph(at(x + 80), at(y + 144 - cut), 27, FRAME_SET_1);
    draw_frame_glyph_run(x + 88, y + 144 - cut, 8, 0, 6, 28);
    sys_draw_frame_glyph(at(x + 136), at(y + 144 - cut), 29, FRAME_SET_1);
}

// Draws the list in layers that rely on their order: box, item rows, margins over the rows, then
// title, counter, frame and scrollbar. counts and flash may be null; ids, first and title are used
// without a test.
void sys_draw_item_list(const ItemListView& v) {
    const int x = v.x, y = v.y;
    const int rows = v.rows ? v.rows : LIST_ROWS;
    const int cut = v.shorter;
    const uint8_t box_flags = v.greyed ? BOX_DIMMED : 0;
    sys_draw_window_box(at(x + 3), at(y + 3), 153, at(154 - cut), box_flags, g_window_colour);

    int8_t offset;
    uint8_t extra;
    // While the list scrolls, the rows are shifted by offset pixels and extra asks for additional
    // rows, so the space opened at the edge is not left blank.
    const uint8_t start = sys_step_list_scroll(v.first, &offset, &extra, v.scroll);
    for (int r = 0; r < rows + extra; r++) {
        const int e = start + r;
        // An empty entry leaves its line blank and the loop goes on, since a filled entry may
        // follow it.
        if (e >= v.capacity || v.ids[e] == 0) continue;
        const uint8_t id = v.ids[e];
        const bool greyed = v.greyed || !sys_item_allowed(v.check_kind, v.record, v.category, id);
        uint8_t colour = greyed ? TEXT_GREYED : TEXT_NORMAL;
        // The highlight wins over grey, so the cursor stays visible on an entry that cannot be
        // used; greyed is still handed on to the line drawing.
        if (e == v.cursor) colour = TEXT_HIGHLIGHT;
        const bool raised = e == v.cursor || e == v.mark;
        draw_raised_item(at(x + 7), at(y + 26 + offset + 13 * r), raised, colour, v.category, id,
                         v.counts ? v.counts[e] : 1, greyed, !greyed);
    }
    // The margins hide the rows sliding in and out.
    sys_draw_window_box(at(x + 3), at(y + 3), 153, 20, box_flags, g_window_colour);
    // Moves up with cut, as the counter and the lower frame do, so that a shorter list still hides
    // its last sliding row.
    sys_draw_window_box(at(x + 3), at(y + 146 - cut), 153, 8, box_flags, g_window_colour);

    // Centred by the same rule as the item panel's title, here with the counted length of the
    // text.
    sys_draw_text(static_cast<uint16_t>(x + 6 * (13 - sys_count_name_chars(v.title))), static_cast<uint16_t>(y + 7),
                  v.greyed ? TEXT_GREYED : TEXT_NORMAL, 16, v.title);
    char used[16];
    std::snprintf(used, sizeof used, "%3d/%3d", v.used, v.capacity);
    sys_draw_ascii_small(at(x + 85), at(y + 146 - cut), v.greyed ? TEXT_GREYED : TEXT_NORMAL, used);

    // Bit 1 lights the left arrangement and bit 0 the right one, while bits 4 to 7 count the draws
    // left.
    const uint16_t flash = v.flash ? *v.flash : 0;
    sys_draw_frame_layout(at(x), at(y), v.left[(flash >> 1) & 1], FRAME_SET_1);
    sys_draw_frame_layout(at(x), at(y), v.right[flash & 1], FRAME_SET_1);
    // A value of 0x32 is drawn with the left side lit, then again as 0x22, 0x12 and 0x02, and
    // becomes 0 after that fourth draw. The low bits survive until the count runs out.
    if (v.flash) *v.flash = (flash & 0xF0) ? static_cast<uint16_t>(flash - 16) : 0;

    sys_draw_list_edges(at(x), at(y), at(cut));

    // Row count and capacity are passed as bytes, so a list must stay below 256 entries.
    sys_draw_list_scrollbar(v.ids, *v.first, at(x + 144), at(y + 24), static_cast<uint8_t>(rows),
                            static_cast<uint8_t>(v.capacity), at(116 - cut));
}

static void type2_inventory_list(MenuWindow& w) {
    run_slide(k_slide_list);
    // An unknown category shows as items, which keeps the id array from being null.
    const uint8_t category = w.bytes[MW_LIST_CATEGORY] <= 4 ? w.bytes[MW_LIST_CATEGORY] : 0;
    // Zeroed first, so the fields not set below take their defaults: rows 0 means nine rows and
    // shorter 0 means full height.
    ItemListView v{};
    v.x = w.x;
    v.y = w.y;
    v.category = category;
    v.ids = sys_inventory_ids(category);
    v.counts = sys_inventory_counts(category);  // null for key items: one each
    v.capacity = category == 4 ? 32 : 128;
    v.used = sys_count_inventory_entries(category);
    // The view points into the window for its first row, scroll and flash, so what the drawing
    // changes there is kept for the next frame.
    v.first = &w.bytes[MW_LIST_FIRST];
    v.scroll = &w.word[MW_SCROLL];
    v.cursor = w.bytes[MW_LIST_CURSOR];
    v.mark = w.bytes[MW_LIST_MARK];
    v.greyed = w.bytes[MW_LIST_GREYED] != 0;
    v.check_kind = w.bytes[MW_LIST_CHECK_KIND];
    // The screen's selected party member's rights grey the entries.
    v.record = sys_record_of_party_position(g_subscreen_member);
    v.title = sys_list_title(category);
    v.left[0] = k_list_left[0];
    v.left[1] = k_list_left[1];
    v.right[0] = k_list_right[0];
    v.right[1] = k_list_right[1];
    v.flash = &w.word[MW_FLASH];
    sys_draw_item_list(v);
}

static void type2_cursor(MenuWindow& w) { sys_draw_menu_cursor(w.x, w.y); }

static void type2_equip_choice(MenuWindow& w) {
    run_slide(k_slide_equip_choice);
    sys_draw_equip_choice_window(&w);
}

// The compare panel is given this record whichever party member is selected.
constexpr uint8_t COMPARE_PANEL_RECORD = 7;

static void type2_compare(MenuWindow& w) {
    run_slide(k_slide_compare);
    sys_draw_equip_compare_panel(COMPARE_PANEL_RECORD, w.x, w.y, static_cast<const uint8_t*>(w.list),
                                 w.bytes[MW_COMPARE_NO_PREVIEW], &w);
}

static void type2_title(MenuWindow& w) {
    run_slide(k_slide_list_title);
    sys_draw_menu_frame(w.x, w.y, static_cast<int16_t>(w.word[MW_TITLE_WIDTH]), 19, g_window_colour);
    // Title 0 leaves the bar empty. The id is looked up in the system texts, while the type 1
    // title bar takes its text from the area.
    if (w.word[MW_TITLE] != 0)
        sys_draw_text(static_cast<uint16_t>(w.x + 7), static_cast<uint16_t>(w.y + 3), 0, 255,
                      sys_system_text(w.word[MW_TITLE]));
}

static const WindowStateFn k_type2_states[] = {
    type2_inventory_list,  // 0 inventory list
    type2_cursor,          // 1 pointing-hand cursor
    type2_equip_choice,    // 2 equipment choice list
    type2_compare,         // 3 equipment compare panel
    type2_title,           // 4 title bar
};

// State 0 here is the inventory list, so an opener that wants another piece must set the state
// before the scheduler reaches the window.
void sys_run_window_type2() { dispatch(k_type2_states, g_current_window->state, *g_current_window); }

// ---------------------------------------------------------------------------------------------
// Category titles

const char* sys_load_list_title_table() {
    // Turns the text loader's result into the null-or-file-name answer that the program's table
    // loading expects.
    return sys_load_text_table(LIST_TITLE_TABLE_FILE, g_list_titles) ? nullptr : LIST_TITLE_TABLE_FILE;
}
