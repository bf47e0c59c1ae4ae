/*
 * Moves and paints the camp menu's panels. menu_window_type6 first slides the current window and
 * then draws it, both through tables indexed by the window's state. The slide table holds fixed
 * ends, and run_camp_slide replaces those that depend on the window's parameter bytes or on
 * another window. The painters take their position and parameters from g_current_window and mostly
 * pass them to shared panel painters. The formation and icon painters also write back to the
 * window, which keeps their animation counters from one frame to the next.
 */
#include "menus/camp/camp_windows.h"

#include "core/party/characters.h"
#include "core/media/commit.h"
#include "core/data/game_state.h"
#include "core/ui/message_window.h"
#include "core/ui/panel_painters.h"
#include "core/ui/text.h"
#include "core/ui/window_toolkit.h"
#include "platform/dispatch.h"
#include "platform/packets.h"

const uint8_t k_camp_entry_icons[CAMP_ENTRY_COUNT] = {2, 1, 0, 10, 8, 19, 9};

static int16_t i16(int v) { return static_cast<int16_t>(v); }
static uint16_t u16(int v) { return static_cast<uint16_t>(v); }

// ---------------------------------------------------------------------------------------------
// Slides, by state; rows past a state's table do nothing. A few ends depend on the window and
// are set when the slide runs.

using CampSlides = SlideRow[11];
// Rows are axis, signed step and end coordinate, and the step's sign gives the direction: the
// member panel reaches x 92 from the right through row 3 and from the left through row 4. Row 0 is
// empty in each state. The outer order must follow the CW_ state numbers.
static const CampSlides k_camp_slides[CW_STATE_COUNT] = {
    {{}, {'x', 32, 182}, {'x', -32, 17}, {'x', -32, 92}, {'x', 32, 92}, {'y', -16, 62}, {'y', 16, 62},
     {'x', -32, -300}, {'x', 32, 17}, {'x', 32, 320}, {'x', -32, 182}},                       // 0 member
    {{}, {'x', 32, 320}, {'x', -32, 200}},                                                     // 1 money
    {{}, {'x', -32, -100}, {'x', 32, 16}},                                                     // 2 play time
    {{}, {'y', -16, -20}, {'y', 16, 42}},                                                      // 3 icons
    {{}, {'y', -16, -20}, {'y', 16, 16}},                                                      // 4 title
    {{}, {'x', 32, 320}, {'x', -32, 0}, {'y', -16, 62}, {'y', 16, 62}, {'x', -32, -180},
     {'x', 32, 137}},                                                                          // 5 stats
    {{}, {'x', 32, 320}, {'x', -32, 166}},                                                     // 6 equipment
    {{}, {'x', -32, -110}, {'x', 32, 45}},                                                     // 7 EXP
    {{}, {'x', -32, -110}, {'x', 32, 45}},                                                     // 8 NEXT
    {{}, {'y', -16, -20}, {'y', 16, 16}},                                                      // 9 text line
    {},                                                                                        // 10 highlight
    {{}, {'x', 32, 320}, {'x', -32, 150}},                                                     // 11 formation
    {{}, {'x', -32, -200}, {'x', 32, 17}, {'x', 32, 320}, {'x', -32, 152}},                    // 12 inventory
    {{}, {'y', -16, -20}, {'y', 16, 38}},                                                      // 13 commands
    {},                                                                                        // 14 cursor
    {},                                                                                        // 15 choice box
    {{}, {'x', 32, 320}, {'x', -32, 165}, {'x', -32, 17}, {'x', 32, 165}},                     // 16 compare
    {{}, {'x', 32, 320}, {'x', -32, 150}, {'x', 32, 150}, {'x', -32, 17}},                     // 17 abilities
    {{}, {'x', -32, -200}, {'x', 32, 17}, {'x', 32, 320}, {'x', -32, 152}},                    // 18 equip choice
    {{}, {'x', 32, 320}, {'x', -32, 150}},                                                     // 19 cards
    {{}, {'x', 32, 320}, {'x', -32, 150}},                                                     // 20 genes
};

// Works on a copy, since the ends set here belong to one window while the table is shared and
// const. The state must already be known to be below CW_STATE_COUNT. Row 6 of the member panel and
// row 4 of the stats lead back to the panel's own line, while the rows before them stop at 62, the
// top line.
static void run_camp_slide(MenuWindow* w) {
    SlideRow rows[11];
    for (int i = 0; i < 11; ++i) rows[i] = k_camp_slides[w->state][i];
    // Party positions stand 54 pixels apart: 62, 116 and 170.
    const int home_y = 62 + 54 * w->bytes[CW_P2];
    if (w->state == CW_MEMBER) {
        rows[6].end = i16(home_y);
    } else if (w->state == CW_STATS) {
        // Slot 4 is the first member panel, so the stats aim 120 pixels to the right of wherever
        // it is this frame. At its left stop of 17 that makes 137, the fixed end of row 6.
        rows[2].end = i16(g_menu_windows[4].x + 120);
        rows[4].end = i16(home_y);
    } else if (w->state == CW_FORMATION) {
        // An odd CW_P3 marks the right-hand one of two formation panels, moved by 75 pixels: it
        // stops at 225 instead of 150 and leaves to 395 instead of 320, which keeps the pair's
        // distance.
        const int half = 75 * (w->bytes[CW_P3] & 1);
        rows[1].end = i16(320 + half);
        rows[2].end = i16(150 + half);
    }
    sys_run_slide(rows, 11);
}

void menu_slide_window_out_up() { sys_slide_window_y(-16, -20); }
void menu_slide_window_in_top() { sys_slide_window_y(16, 16); }
void menu_slide_window_in_mid() { sys_slide_window_y(16, 38); }
void menu_slide_window_out_left_far() { sys_slide_window_x(-32, -200); }
void menu_slide_window_in_left_near() { sys_slide_window_x(32, 17); }
void menu_slide_window_out_right() { sys_slide_window_x(32, 320); }
void menu_slide_window_in_right() { sys_slide_window_x(-32, 152); }

// ---------------------------------------------------------------------------------------------
// States

// The record of a field-party position; record 0 for an empty place.
static uint8_t field_record(uint8_t position) { return sys_record_of_party_position(position); }

constexpr uint16_t BADGE_PAGE = 47;  // the small icons' page

// CW_P3 chooses what the position refers to: the battle members when set, else the field party. An
// id out of range shows record 0.
static void draw_member() {
    const MenuWindow* w = g_current_window;
    const uint8_t position = w->bytes[CW_P2] < 3 ? w->bytes[CW_P2] : 0;
    const uint8_t id = (w->bytes[CW_P3] ? g_battle_members : g_party_members)[position];
    const uint8_t record = id < CHARACTER_ID_COUNT ? g_character_slot_of_id[id] : 0;
    sys_draw_character_panel(w->x, w->y, record, w->bytes[CW_P4] != 0);
    const RectI16 full{0, 0, 256, 256};
    // The badge's texture page is selected by a draw-mode packet. It is built in place at the
    // primitive cursor, so it must be complete before the commit.
    plat_make_draw_mode(reinterpret_cast<PrimDrawMode*>(g_prim_cursor), 0, 0, BADGE_PAGE, &full);
    sys_commit_primitive(WINDOW_LAYER, sizeof(PrimDrawMode));
    sys_draw_cell_sprite8(i16(w->x + 9), i16(w->y + 5), static_cast<uint8_t>(w->bytes[CW_P2] + 3), 30,
                          plat_clut_word(16, 480), 128);
}

static void draw_money() { sys_draw_money_panel(g_current_window->x, g_current_window->y, 0, g_money); }
static void draw_play_time() { sys_draw_play_time_panel(g_current_window->x, g_current_window->y); }

static void draw_title() {
    const MenuWindow* w = g_current_window;
    sys_draw_menu_frame(w->x, w->y, 72, 19, g_window_colour);
    const uint8_t* text = sys_system_text(w->word[0]);
    const int n = sys_count_name_chars(text);
    // Centres the title on x + 37 at 12 pixels per character: three characters start at x + 19 and
    // end at x + 55.
    sys_draw_text(u16(w->x + 37 - 6 * n), u16(w->y + 3), 0, 255, text);
}

static void draw_stats() {
    const MenuWindow* w = g_current_window;
    sys_draw_stats_panel(w->x, w->y, field_record(w->bytes[CW_P2]));
}

static void draw_equipment() {
    const MenuWindow* w = g_current_window;
    sys_draw_equipment_panel(w->x, w->y, field_record(w->bytes[CW_P2]));
}

static void draw_exp() {
    const MenuWindow* w = g_current_window;
    sys_draw_experience_panel(w->x, w->y, field_record(w->bytes[CW_P2]), 0);
}

static void draw_next() {
    const MenuWindow* w = g_current_window;
    sys_draw_experience_panel(w->x, w->y, field_record(w->bytes[CW_P2]), 1);
}

// The question texts whose answer labels are drawn over them.
constexpr uint16_t CAMP_ANSWER_LABELS = 15;

static void draw_text_line() {
    const MenuWindow* w = g_current_window;
    sys_draw_menu_frame(w->x, w->y, 280, 19, g_window_colour);
    const uint16_t text = w->word[0];
    if (text == 0) return;
    sys_draw_text(u16(w->x + 7), u16(w->y + 3), 0, 255, sys_system_text(text));
    // The answers share the question's origin, so the space between them has to come from the
    // texts themselves.
    if (text == 26 || text == 49)
        sys_draw_text(u16(w->x + 7), u16(w->y + 3), 0, 255, sys_system_text(CAMP_ANSWER_LABELS));
}

static const int16_t k_highlight_sizes[4][2] = {{272, 52}, {128, 52}, {68, 52}, {128, 48}};
constexpr uint8_t HIGHLIGHT_CHANNELS = 6;

static void draw_highlight() {
    const MenuWindow* w = g_current_window;
    const int size = w->bytes[CW_P2] < 4 ? w->bytes[CW_P2] : 0;
    sys_draw_selection_highlight(w->x, w->y, k_highlight_sizes[size][0], k_highlight_sizes[size][1],
                                 w->bytes[CW_P3], HIGHLIGHT_CHANNELS);
}

static void draw_formation() {
    MenuWindow* w = g_current_window;
    sys_draw_party_formation_panel(w->x, w->y, w->bytes[CW_P2], w->bytes[CW_P4], static_cast<int16_t>(w->word[0]));
    if (w->bytes[CW_P4] == 0) return;
    // The panel above was drawn with the old phase; this advances it by 64 for the next draw, so
    // from 0 it wraps round after 1024 draws. While CW_P4 is 0 the early return leaves the phase
    // where it stood.
    w->word[0] = u16(w->word[0] + 64);
    sys_draw_selection_highlight(i16(w->x + 4), w->y, 68, 52, 1, HIGHLIGHT_CHANNELS);
}

static void draw_inventory() { sys_draw_inventory_window(g_current_window); }

static void draw_commands() {
    const MenuWindow* w = g_current_window;
    sys_draw_button_row(w->x, w->y, w->bytes[CW_P2], w->bytes[CW_P3]);
}

static void draw_cursor() { sys_draw_menu_cursor(g_current_window->x, g_current_window->y); }

static void draw_compare() {
    MenuWindow* w = g_current_window;
    // The painter lifts the slots in a list window's cursor and mark bytes; here they are the
    // chosen slot (p2) and the slot mark (p3), beside the position and the no-preview flag.
    MenuWindow view = *w;
    // Both values are read from w and not from view, so writing the first cannot disturb the
    // second. The copy also keeps the window's own parameter bytes intact where the list indices
    // overlap them.
    view.bytes[MW_LIST_CURSOR] = w->bytes[CW_P2];
    view.bytes[MW_LIST_MARK] = w->bytes[CW_P3];
    sys_draw_equip_compare_panel(field_record(w->bytes[CW_P4]), w->x, w->y, static_cast<const uint8_t*>(w->list),
                                 w->bytes[CW_P5], &view);
}

static void draw_abilities() { sys_draw_ability_window(g_current_window); }
static void draw_equip_choice() { sys_draw_equip_choice_window(g_current_window); }

// A lambda without captures converts to a plain function pointer, which lets painters with a
// window parameter sit in the table. It reads g_current_window when called, not when the table is
// built.
#define WINDOW_DRAW(fn) \
    [] { fn(g_current_window); }

using WindowStateFn = void (*)();

static const WindowStateFn k_window_states[CW_STATE_COUNT] = {
    draw_member,                                // 0
    draw_money,                                 // 1
    draw_play_time,                             // 2
    WINDOW_DRAW(menu_draw_camp_icons),          // 3
    draw_title,                                 // 4
    draw_stats,                                 // 5
    draw_equipment,                             // 6
    draw_exp,                                   // 7
    draw_next,                                  // 8
    draw_text_line,                             // 9
    draw_highlight,                             // 10
    draw_formation,                             // 11
    draw_inventory,                             // 12
    draw_commands,                              // 13
    draw_cursor,                                // 14
    WINDOW_DRAW(menu_draw_camp_choice_box),     // 15
    draw_compare,                               // 16
    draw_abilities,                             // 17
    draw_equip_choice,                          // 18
    WINDOW_DRAW(menu_draw_attribute_values),    // 19
    WINDOW_DRAW(menu_draw_gene_grid),           // 20
};

// The slide runs first so that the window is drawn at this frame's position. The test guards the
// slide table, which run_camp_slide indexes without a check of its own.
void menu_window_type6() {
    MenuWindow* w = g_current_window;
    if (w->state < CW_STATE_COUNT) run_camp_slide(w);
    dispatch(k_window_states, w->state);
}

// ---------------------------------------------------------------------------------------------
// Contents

constexpr uint8_t ICON_SHADE = 128;
constexpr uint8_t ICON_SHADE_REFUSED = 64;
constexpr uint8_t ICON_GROW_MAX = 3;

// CW_P3 remembers the cursor of the last draw, and word 0 counts the draws it has stayed, up to 3.
// A move sets the count to 0, so the icon grows anew: 16, 18, 20, then 22 pixels square. With
// CW_P4 set, entry 6 is shaded at half strength.
void menu_draw_camp_icons(MenuWindow* w) {
    const uint8_t cursor = w->bytes[CW_P2] < CAMP_ENTRY_COUNT ? w->bytes[CW_P2] : 0;
    if (cursor != w->bytes[CW_P3]) w->word[0] = 0;
    else if (w->word[0] < ICON_GROW_MAX) ++w->word[0];
    const int grow = w->word[0];
    auto shade = [&](int i) { return i == 6 && w->bytes[CW_P4] ? ICON_SHADE_REFUSED : ICON_SHADE; };
    for (int i = 0; i < CAMP_ENTRY_COUNT; ++i)
        sys_draw_large_icon(k_camp_entry_icons[i], i16(w->x + 16 * i), w->y, 16, 16, shade(i));
    // The cursor's icon is drawn a second time. Moving it up and left by grow while adding twice
    // that to its size keeps its centre fixed.
    sys_draw_large_icon(k_camp_entry_icons[cursor], i16(w->x + 16 * cursor - grow), i16(w->y - grow),
                        i16(2 * (grow + 8)), i16(2 * (grow + 8)), shade(cursor));
    // Stored last, since the test above must still see the previous cursor.
    w->bytes[CW_P3] = cursor;
}
