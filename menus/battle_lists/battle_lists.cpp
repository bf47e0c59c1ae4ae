/*
 * Draws the battle list windows: cursor, items, abilities, equipment, slot candidates and the
 * yes/no box. menu_window_type8 takes the current window, runs the slide belonging to its state
 * and then calls that state's painter. Painters take their input from the window's bytes and
 * words, whose meaning changes from state to state, and some write results back there, such as the
 * scroll position or the item under the cursor. The item and candidate painters only fill in a
 * view and leave the drawing to sys_draw_item_list.
 */
#include "menus/battle_lists/battle_lists.h"

#include <cstdio>

#include "battle/rules/ability_record.h"
#include "core/data/game_state.h"
#include "core/media/commit.h"
#include "core/party/character_record.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "core/ui/panel_painters.h"
#include "core/ui/text.h"
#include "core/ui/text_report.h"
#include "menus/menu_helpers.h"
#include "menus/menu_painters.h"
#include "menus/subscreen_state.h"
#include "platform/dispatch.h"
#include "platform/packets.h"

// Scratch lists for state 4, passed to the gathering call each time that state is drawn; do not
// keep anything here between draws.
uint8_t g_battle_list_work_ids[BL_WORK_SIZE];
uint8_t g_battle_list_work_counts[BL_WORK_SIZE];

static int16_t i16(int v) { return static_cast<int16_t>(v); }
static uint16_t u16(int v) { return static_cast<uint16_t>(v); }

// ---------------------------------------------------------------------------------------------
// Slides, by state and sub-state; a sub-state past a state's rows does nothing.

using ListSlides = SlideRow[5];
// Indexed by the same state numbers as k_states below, so both tables must change together. Rows
// left out are zero-filled, which is why states 0 and 5 have no slide.
static const ListSlides k_slides[BL_STATE_COUNT] = {
    {},                                                                          // 0 cursor
    {{}, {'x', -32, -200}, {'x', 32, 82}, {'x', -32, 82}, {'x', 32, 320}},       // 1 items
    {{}, {'x', 32, 320}, {'x', -32, 83}},                                        // 2 abilities
    {{}, {'x', -32, -170}, {'x', 32, 17}, {'x', 32, 98}},                        // 3 equipment
    {{}, {'x', 32, 152}, {'x', 32, 320}, {'x', -32, 152}},                       // 4 candidates
    {},                                                                          // 5 yes/no
};

// The character record of a battle-group position; record 0 for an empty place.
static uint8_t battle_record(uint8_t position) {
    // A position of 3 or more is read as the first place, and an id outside the character range
    // then falls back to record 0, so both lookups stay within their tables.
    const uint8_t id = g_battle_members[position < 3 ? position : 0];
    return id < CHARACTER_ID_COUNT ? g_character_slot_of_id[id] : 0;
}

// The header marks: bit 1 the left piece, bit 0 the right; the high nibble counts the frames
// down by 16 and the value is cleared once it is spent.
template <typename T>
static void step_marks(T& marks) {
    // Taking off 16 leaves the low bits alone: 0x21 becomes 0x11, then 0x01, then 0, so the right
    // piece stays marked for three draws.
    marks = (marks & 0xF0) ? static_cast<T>(marks - 16) : 0;
}

// ---------------------------------------------------------------------------------------------
// State 1: the item list

void menu_draw_item_list(MenuWindow* w) {
    // A category above 4 is treated as category 0, which keeps the inventory and title lookups
    // below in range.
    const uint8_t category = w->bytes[BL_P2] <= 4 ? w->bytes[BL_P2] : 0;
    ItemListView v{};
    v.x = w->x;
    v.y = w->y;
    v.category = category;
    v.ids = sys_inventory_ids(category);
    v.counts = sys_inventory_counts(category);  // null for key items: one each
    v.capacity = category == 4 ? 32 : 128;
    v.used = sys_count_inventory_entries(category);
    // Passed by address, so the shared painter works on the window's own scroll state, which
    // outlives this temporary view.
    v.first = &w->bytes[BL_P3];
    v.scroll = &w->word[BL_W1];
    // The picked row (p5) is the bright one; it and the cursor row (p4) are lifted.
    v.cursor = w->bytes[BL_P5];
    v.mark = w->bytes[BL_P4];
    v.greyed = w->bytes[BL_P1] != 0;
    v.check_kind = w->bytes[BL_P0];
    v.record = battle_record(g_subscreen_member);
    v.title = sys_panel_title(category);
    // Both looks of each header side are supplied, along with the window word that serves as the
    // flash state.
    for (int i = 0; i < 2; i++) {
        v.left[i] = sys_panel_frame(PANEL_FRAME_INVENTORY_LEFT + i);
        v.right[i] = sys_panel_frame(PANEL_FRAME_INVENTORY_RIGHT + i);
    }
    v.flash = &w->word[BL_W0];
    v.rows = BL_LIST_ROWS;
    v.shorter = BL_LIST_SHORTER;
    sys_draw_item_list(v);
}

// ---------------------------------------------------------------------------------------------
// State 2: the ability list

constexpr int ABILITY_ROWS = 10;

// Later drawing covers earlier drawing, so the order matters: background, rows, the margins that
// trim them, then title, header pieces, edges and scrollbar.
void menu_draw_ability_list(MenuWindow* w) {
    const int x = w->x, y = w->y;
    const uint8_t kind = w->bytes[BL_P3];
    sys_draw_window_box(i16(x + 3), i16(y + 3), 153, 130, 0, g_window_colour);
    const uint8_t* list = sys_member_ability_list(w->bytes[BL_P2], kind, true);  // null for a bad kind
    const uint8_t member = g_subscreen_member;

    // A stored first row of 10 or more sends the list back to the top before the scroll step uses
    // it.
    uint8_t first = static_cast<uint8_t>(w->word[BL_W0] < ABILITY_ROWS ? w->word[BL_W0] : 0);
    int8_t offset;
    uint8_t extra;
    // The step may change the first row, so it is written back to the window. It also yields a
    // pixel offset for all rows and a number of additional rows to draw while the list is moving.
    const uint8_t start = sys_step_list_scroll(&first, &offset, &extra, &w->word[BL_W1]);
    w->word[BL_W0] = first;
    for (int r = 0; list && r < BL_LIST_ROWS + extra; r++) {
        const int e = start + r;
        // Skips rather than stops: a 0 in the middle of the list leaves a blank row and the
        // entries after it keep their places. The bound is tested first so the list is not read
        // past its ten entries.
        if (e >= ABILITY_ROWS || list[e] == 0) continue;
        const uint8_t id = list[e];
        const bool greyed = !sys_ability_usable(w->bytes[BL_P0], member, id);
        const bool picked = e == w->bytes[BL_P5];
        const bool raised = picked || e == w->bytes[BL_P4];
        // The picked row keeps the highlight colour even when the ability cannot be used; the
        // greyed flag is still passed on separately.
        const uint8_t colour = picked ? TEXT_HIGHLIGHT : greyed ? TEXT_GREYED : TEXT_NORMAL;
        const uint8_t icon = sys_ability_icon(sys_ability_level(id));
        const uint8_t* name = sys_checked_ability_name(id);
        const uint8_t cost = sys_ability_cost(member, id, true);
        // Rows are 13 pixels apart, starting 26 below the window's top: with no scroll offset, the
        // third row (r = 2) lies at y + 52.
        const int row_y = y + 26 + offset + 13 * r;
        if (raised) sys_draw_ability_line(i16(x + 7), i16(row_y), TEXT_GREYED, icon, name, cost, greyed);
        sys_draw_ability_line(i16(x + 7), i16(row_y - (raised ? 2 : 0)), colour, icon, name, cost, greyed);
    }
    // The margins hide the rows sliding in and out.
    sys_draw_window_box(i16(x + 3), i16(y + 3), 153, 20, 0, g_window_colour);
    sys_draw_window_box(i16(x + 3), i16(y + 122), 153, 8, 0, g_window_colour);

    // A nonzero word E0 replaces the usual title and also brings in the ornaments below. Otherwise
    // a kind of 4 or more has no title.
    const uint8_t* title = w->word[BL_E0] ? g_battle_list_table.dragon_title
                           : kind < 4     ? sys_panel_title(PANEL_TITLE_ABILITY + kind)
                                          : nullptr;
    // Each further character moves the start 6 pixels left to keep the title centred: 5 characters
    // start at 6 * 8 = 48 pixels from the window's left.
    if (title)
        sys_draw_text(u16(x + 6 * (13 - sys_count_name_chars(title))), u16(y + 7), TEXT_NORMAL, BATTLE_LIST_TEXT_SIZE,
                      title);
    uint8_t& marks = w->bytes[BL_P1];
    sys_draw_frame_layout(i16(x), i16(y), sys_panel_frame(PANEL_FRAME_ABILITY_LEFT + ((marks >> 1) & 1)), FRAME_SET_1);
    sys_draw_frame_layout(i16(x), i16(y), sys_panel_frame(PANEL_FRAME_ABILITY_RIGHT + (marks & 1)), FRAME_SET_1);
    // Stepped after both pieces are drawn, so the final count is still shown once before the marks
    // clear.
    step_marks(marks);
    // Columns and rows are cells of 8 pixels, so column 3 lies 24 pixels in. Entries are drawn
    // without an end test; the table loader refuses a table with an end marker among them.
    if (w->word[BL_E0])
        for (const FrameLayoutEntry& o : g_battle_list_table.ornaments)
            sys_draw_frame_glyph(i16(x + 8 * o.column), i16(y + 8 * o.row), o.glyph, FRAME_SET_1);
    sys_draw_list_edges(i16(x), i16(y), BL_LIST_SHORTER);
    if (list) sys_draw_list_scrollbar(list, first, i16(x + 144), i16(y + 24), BL_LIST_ROWS, ABILITY_ROWS, 92);
}

// ---------------------------------------------------------------------------------------------
// State 3: the equipment panel

constexpr uint16_t MARKER_PAGE = 15;
constexpr uint8_t MARKER_ROW = 28;

// The marker beside a previewed value by its change code. The previews report 3 (higher), 2
// (lower) and 0 (the same), so every marker shows the last column, as the camp's panel does.
static uint8_t marker_column(uint8_t code) { return code == 4 ? 17 : code == 1 ? 18 : 19; }

// The row order must match the labels and the preview arrays, or values appear beside the wrong
// names: row 2 is wisdom and row 3 agility.
static uint16_t stat_value(const CharacterRecord& r, int k) {
    switch (k) {  // stats 1, 2, 4, 3, the order of the labels and of the preview
    case 0: return r.current.attack;
    case 1: return r.current.defence;
    case 2: return r.current.wisdom;
    default: return r.current.agility;
    }
}

static void ascii_number(int x, int y, uint8_t palette, unsigned value) {
    char digits[8];
    // The remainder keeps the number within its three-character column; 1005 would show as 5,
    // padded with two spaces.
    std::snprintf(digits, sizeof digits, "%3u", value % 1000);
    sys_draw_ascii_small(i16(x), i16(y), palette, digits);
}

// Shows one character's stats, optionally with previewed values, above the six worn items. With
// BL_EQUIP_BATTLE_USE set it also reports through word W0 which item the cursor could use.
void menu_draw_character_detail(MenuWindow* w) {
    const int x = w->x, y = w->y;
    const uint8_t record = battle_record(w->bytes[BL_P4]);
    CharacterRecord& r = g_character_records[record];
    const uint8_t flags = w->bytes[BL_P5];
    sys_draw_window_box(i16(x + 4), i16(y + 4), 120, 163, 0, g_window_colour);
    sys_draw_text(u16(x + 32), u16(y + 7), TEXT_NORMAL, 5, sys_checked_text(TextSource::RECORD_NAME, record, r.name));
    // Works on the live record, not a copy, and must run before the stats are read below so that
    // they reflect the present equipment.
    sys_recalc_character_stats(&r);
    uint8_t codes[4] = {};
    uint16_t values[4] = {};
    // Needs both a cleared flag and a list. The window's untyped list pointer is read as equipment
    // bytes, so it must point at such data whenever the preview is on.
    const bool preview = !(flags & BL_EQUIP_NO_PREVIEW) && w->list;
    if (preview) sys_preview_equipment(record, static_cast<const uint8_t*>(w->list), codes, values);
    for (int k = 0; k < 4; k++) {
        const int row_y = y + 28 + 13 * k;
        sys_draw_text(u16(x + 5), u16(y + 26 + 13 * k), TEXT_NORMAL, PANEL_TEXT_SIZE, sys_panel_label(k));
        ascii_number(x + 49, row_y, TEXT_NORMAL, stat_value(r, k));
        if (!preview) continue;
        sys_commit_draw_mode(WINDOW_LAYER, MARKER_PAGE);
        menu_draw_sheet_sprite(i16(x + 81), i16(row_y), marker_column(codes[k]), MARKER_ROW, plat_clut_word(0, 480),
                               128);
        // The change code doubles as the palette number, so higher, lower and equal values are
        // drawn with different palettes.
        ascii_number(x + 89, row_y, codes[k], values[k]);
    }
    // The order is the slot numbering that menu_slot_category expects: weapon, three armour
    // pieces, two accessories.
    const uint8_t worn[6] = {r.weapon, r.armour[0], r.armour[1], r.armour[2], r.accessories[0], r.accessories[1]};
    const uint8_t cursor = w->bytes[BL_P2], mark = w->bytes[BL_P3];
    // Cleared before the loop and filled only when the cursor is on a usable item, so 0 means
    // there is nothing to use. Without the flag the word is left as it was.
    if (flags & BL_EQUIP_BATTLE_USE) w->word[BL_W0] = 0;
    for (int slot = 0; slot < 6; slot++) {
        const uint8_t id = worn[slot];
        // An empty slot leaves its row blank; the rows below do not move up.
        if (id == 0) continue;
        const uint8_t category = static_cast<uint8_t>(menu_slot_category(slot));
        // Outside battle use no check is made, so no worn item is greyed.
        const bool usable = !(flags & BL_EQUIP_BATTLE_USE) || sys_item_allowed(ITEM_CHECK_BATTLE_USE, record, category, id);
        if ((flags & BL_EQUIP_BATTLE_USE) && usable && slot == cursor) w->word[BL_W0] = id;
        const bool lifted = slot == cursor || slot == mark;
        // The third slot (slot 2) normally lies at y + 111, and at y + 109 when the cursor or the
        // mark is on it.
        const int row_y = y + 85 + 13 * slot - (lifted ? 2 : 0);
        sys_draw_item_line(i16(x + 7), i16(row_y), usable ? TEXT_NORMAL : TEXT_GREYED, category, id, 1, !usable);
    }
}

// ---------------------------------------------------------------------------------------------
// State 4: the candidates for an equipment slot

void menu_draw_item_list2(MenuWindow* w) {
    const uint8_t slot = w->bytes[BL_P1] <= 5 ? w->bytes[BL_P1] : 0;
    const uint8_t category = static_cast<uint8_t>(menu_slot_category(slot));
    w->bytes[BL_P0] = category;
    const uint8_t record = battle_record(w->bytes[BL_P4]);
    const int n = sys_gather_equip_candidates(slot, record, g_battle_list_work_ids, g_battle_list_work_counts);
    const uint8_t cursor = w->bytes[BL_P3];
    // Must follow the gathering, which fills the ids. A cursor beyond the work array gives 0.
    w->bytes[BL_P5] = cursor < BL_WORK_SIZE ? g_battle_list_work_ids[cursor] : 0;

    ItemListView v{};
    v.x = w->x;
    v.y = w->y;
    v.category = category;
    v.ids = g_battle_list_work_ids;
    v.counts = g_battle_list_work_counts;
    v.capacity = BL_WORK_SIZE;
    v.used = n;
    v.first = &w->bytes[BL_P2];
    v.scroll = &w->word[BL_W0];
    v.cursor = cursor;
    // No second row is marked in this state; p4, which holds the mark in the item list, is the
    // battle-group position here.
    v.mark = 255;
    v.check_kind = ITEM_CHECK_ANY;  // every entry gathered is wearable
    v.record = record;
    v.title = sys_panel_title(category);
    // The same frame fills both places, so the header keeps one look, unlike the item list with
    // its flashing pair.
    v.left[0] = v.left[1] = sys_panel_frame(PANEL_FRAME_INVENTORY_LEFT);
    v.right[0] = v.right[1] = sys_panel_frame(PANEL_FRAME_INVENTORY_RIGHT);
    v.rows = BL_LIST_ROWS;
    v.shorter = BL_LIST_SHORTER;
    sys_draw_item_list(v);
}

// ---------------------------------------------------------------------------------------------
// State 5: the yes/no box

void menu_draw_yes_no_box(MenuWindow* w) {
    // Read as signed so that a byte of 255 becomes -1, meaning no answer is chosen yet; 0 is yes
    // and 1 is no.
    const int8_t answer = static_cast<int8_t>(w->bytes[BL_P3]);
    const uint8_t* labels[2] = {g_battle_list_table.yes_label, g_battle_list_table.no_label};
    for (int i = 0; i < 2; i++) {
        // Boxes 45 wide at steps of 48 leave a gap of 3 pixels between the buttons.
        const int bx = w->x + 48 * i;
        sys_draw_window_box(i16(bx), w->y, 45, 20, 0, g_window_colour);
        // The chosen button is outlined by the raised border.
        if (answer == i) sys_draw_window_border(i16(bx + 2), i16(w->y + 2), 41, 16, false);
        // With answer 0, yes is normal and no is greyed; with a negative answer both stay normal
        // and neither is outlined.
        const uint8_t attribute = answer >= 0 && answer != i ? TEXT_GREYED : TEXT_NORMAL;
        sys_draw_text(u16(bx + 10), u16(w->y + 3), attribute, BATTLE_LIST_TEXT_SIZE, labels[i]);
    }
}

// ---------------------------------------------------------------------------------------------
// Dispatch

static void draw_cursor(MenuWindow* w) { sys_draw_menu_cursor(w->x, w->y); }

using ListStateFn = void (*)(MenuWindow*);
// Entries sit at their state numbers, so a new state needs a painter here and a slide row in
// k_slides.
static const ListStateFn k_states[BL_STATE_COUNT] = {
    draw_cursor,                 // 0
    menu_draw_item_list,         // 1
    menu_draw_ability_list,      // 2
    menu_draw_character_detail,  // 3
    menu_draw_item_list2,        // 4
    menu_draw_yes_no_box,        // 5
};

void menu_window_type8() {
    MenuWindow* w = g_current_window;
    // Runs before the painter so that the window is drawn at its new place in the same call. The
    // guard keeps the slide table from being indexed past its end, and 5 is the row count of
    // ListSlides.
    if (w->state < BL_STATE_COUNT) sys_run_slide(k_slides[w->state], 5);
    dispatch(k_states, w->state, w);
}
