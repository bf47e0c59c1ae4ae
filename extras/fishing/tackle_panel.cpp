// The tackle panel (kind 26 in slot 6): the tab bar and help box, the equipment page with its
// rod and lure lists, the fish list and the guide with its line-by-line page change.
#include <cstdio>

#include "core/data/game_state.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "core/ui/window_toolkit.h"
#include "core/ui/text_report.h"
#include "effects/effects.h"
#include "extras/fishing/fish.h"
#include "extras/fishing/fishing.h"
#include "extras/fishing/fishing_fight.h"
#include "extras/fishing/fishing_panels.h"
#include "extras/fishing/fishing_texts.h"
#include "menus/trade_screen.h"
#include "platform/dispatch.h"

// Draws the tackle panel and plays its movements, one function per mode, picked by
// mini_fx_tackle_panel. A page goes from start to slide-in, rest and slide-out, with tackle_slide
// counting from 4 down to 0 and up again as the distance from rest. The drawing also keeps the
// books for the menu: it clamps the list cursors, notes the bag slot they point to, and counts the
// scroll and page-change steps, so a mode should run once a frame. tackle_open separates a change
// of page from the opening and closing of the whole panel.
constexpr uint8_t SLIDE_FRAMES = 4;
constexpr uint8_t TEXT_SHADOW = 7;
constexpr uint8_t CATEGORY_ACCESSORY = 3;
constexpr uint8_t KIND_TACKLE = 26;
constexpr int GUIDE_STEP_FRAMES = 4;
constexpr int GUIDE_STEP_PIXELS = 3;

static EffectObject& self() { return *g_current_object; }
static int16_t s16(int v) { return static_cast<int16_t>(v); }
static const uint8_t* ascii(const char* s) { return reinterpret_cast<const uint8_t*>(s); }
static void heading(int x, int y, const char* s, uint8_t length) {
    sys_draw_text(static_cast<uint16_t>(x), static_cast<uint16_t>(y), TEXT_NORMAL, length, ascii(s));
}
static void area_text(uint16_t n, int x, int y) {
    sys_draw_text(static_cast<uint16_t>(x), static_cast<uint16_t>(y), TEXT_NORMAL, 255, sys_area_text(n));
}

// ---------------------------------------------------------------------------------------------
// The frame of every page: the tab bar and the help box

void mini_show_tackle_tabs(int16_t x, int16_t y, bool selected) {
    const uint8_t tab = tackle_tab(mini_tackle_panel()) % 3;
    for (uint8_t i = 0; i < 3; ++i) {
        const int16_t tx = s16(x + 48 * i - 8);
        // `selected` is false while the tab bar itself has the keys: all three boxes then look
        // alike and the menu cursor marks the tab.
        const bool chosen = selected && i == tab;
        mini_draw_framed_box(tx, y, 44, 16, chosen ? 0 : 1);
        sys_draw_text(static_cast<uint16_t>(tx + 4), static_cast<uint16_t>(y + 2), chosen ? TEXT_HIGHLIGHT : TEXT_NORMAL, 16,
                      g_fishing_texts[FISHING_TEXT_TAB + i]);
    }
}

static void page_frame(bool sliding) {
    EffectObject& o = self();
    // Tabs and help box move only while the panel opens or closes, when tackle_open is 0; a change
    // of page leaves them in place. At slide 4 the tabs start from x 268 and the help box lies at
    // y -46.
    const int c = sliding && !tackle_open(o) ? tackle_slide(o) : 0;
    mini_show_tackle_tabs(s16(88 + 45 * c), 40, mini_angler_head().sub_state >= 3);
    mini_draw_framed_box(20, s16(18 - 16 * c), 280, 19, 0);
}

// ---------------------------------------------------------------------------------------------
// The equipment page

static void window(int x, int y, int w, int h) {
    sys_draw_window_box(s16(x), s16(y), s16(w), s16(h), 128, g_window_colour);
    mini_draw_panel_frame(s16(x), s16(y - 1), s16(w), s16(h));
}

// One row of tackle: its icon and name, raised (a shadow two pixels lower, the icon greyed).
static void tackle_row(int x, int y, uint8_t id, bool raised) {
    const uint8_t* name = sys_checked_item_name(CATEGORY_ACCESSORY, id);
    if (raised) {
        menu_draw_item_icon(s16(x), s16(y + 2 + 2), id, CATEGORY_ACCESSORY, true);
        sys_draw_text(static_cast<uint16_t>(x + 12), static_cast<uint16_t>(y + 2), TEXT_SHADOW, 8, name);
    }
    menu_draw_item_icon(s16(x), s16(y + 2), id, CATEGORY_ACCESSORY, false);
    sys_draw_text(static_cast<uint16_t>(x + 12), static_cast<uint16_t>(y), TEXT_NORMAL, 8, name);
}

static void equipment_summary(int x, int y) {
    EffectObject& o = self();
    window(x, y + 2, 138, 58);
    window(x, y + 66, 138, 92);
    heading(x + 42, y + 7, "EQUIP", 5);
    const bool cursor = !(tackle_flags(o) & TACKLE_NO_CURSOR);
    const bool lure_row = (tackle_flags(o) & TACKLE_LURE_ROW) != 0;
    if (mini_rod_equipped()) tackle_row(x + 16, y + 26, g_fishing_rod, cursor && !lure_row);
    if (mini_lure_equipped()) tackle_row(x + 16, y + 42, g_fishing_lure, cursor && lure_row);
    heading(x + 42, y + 71, "GUIDE", 5);
    const int32_t d = tackle_description(o);
    // The text has a fixed place and would not slide with the window; equip_start and the menu's
    // way back to the tab bar clear the description before the page moves.
    if (d != TACKLE_NO_DESCRIPTION) area_text(static_cast<uint16_t>(d), 25, 154);
}

static void count_label(int x, int y, uint8_t count) {
    if (count < 2) return;
    char s[8];
    std::snprintf(s, sizeof s, "*%2d", count);
    sys_draw_ascii_small(s16(x), s16(y), 0, s);
}

static void list_row(int x, int y, int16_t slot, bool raised) {
    const uint8_t id = sys_inventory_ids(CATEGORY_ACCESSORY)[slot];
    const uint8_t* name = sys_checked_item_name(CATEGORY_ACCESSORY, id);
    if (raised) sys_draw_text(static_cast<uint16_t>(x + 5), static_cast<uint16_t>(y + 2), TEXT_SHADOW, 8, name);
    sys_draw_text(static_cast<uint16_t>(x + 5), static_cast<uint16_t>(y), TEXT_NORMAL, 8, name);
    count_label(x + 104, y, sys_inventory_counts(CATEGORY_ACCESSORY)[slot]);
}

static void thumb(int x, int y, int h) {
    mini_add_panel_draw_mode(0, PANEL_LAYER);
    if (PrimSprite* s = mini_add_panel_sprite(28, PANEL_LAYER, s16(x), s16(y))) {
        s->w = 8;
        s->h = static_cast<uint16_t>(h);
    }
}

static bool list_active(bool lures) {
    const uint8_t f = tackle_flags(self());
    return (f & TACKLE_LIST_ACTIVE) && ((f & TACKLE_LURE_ROW) != 0) == lures;
}

static void rod_list(int x, int y) {
    EffectObject& o = self();
    window(x, y + 1, 139, 158);
    int16_t slots[INVENTORY_ENTRIES];
    const int n = mini_tackle_slots(false, slots);
    int32_t& cursor = tackle_rod_cursor(o);
    // The bag can shrink between draws, so the cursor is pulled back to the last rod, or to 0 with
    // none. Slot -1 then tells the menu that nothing is chosen.
    if (cursor >= n) cursor = n > 0 ? n - 1 : 0;
    if (cursor < 0) cursor = 0;
    tackle_rod_count(o) = n;
    tackle_rod_slot(o) = n > 0 ? slots[cursor] : -1;
    for (int i = 0; i < n; ++i) list_row(x, y + 25 + 13 * i, slots[i], list_active(false) && i == cursor);
    thumb(x + 128, y + 28, 114);
    heading(x + 53, y + 7, "ROD", 3);
}

static void lure_list(int x, int y) {
    EffectObject& o = self();
    window(x, y + 1, 139, 158);
    int16_t slots[INVENTORY_ENTRIES];
    const int n = mini_tackle_slots(true, slots);
    int32_t& top = tackle_lure_top(o);
    int32_t& row = tackle_lure_cursor(o);
    const int32_t last = n > 0 ? n - 1 : 0;
    tackle_lure_last(o) = last;
    // The order matters: `top` is brought into the list first, so that last - top cannot be
    // negative when the row is cut to fit. With no lures both come to 0 and the slot is -1.
    if (top > last) top = last;
    if (top < 0) top = 0;
    if (row < 0) row = 0;
    if (row > LURE_ROWS - 1) row = LURE_ROWS - 1;
    if (top + row > last) row = last - top;
    tackle_lure_slot(o) = top + row < n ? slots[top + row] : -1;
    // A scroll shows the row coming in and moves the rows 4 pixels a frame for 3 frames; the
    // top row has already moved.
    uint8_t& timer = tackle_scroll_timer(o);
    const bool down = tackle_direction(o) == 0;
    int first = top, rows = LURE_ROWS, shift = 0, thumb_shift = 0;
    if (timer) {
        // Timer 3, 2, 1 gives moved 4, 8, 12 of the 13-pixel row pitch. Scrolling down, the rows
        // start one lure earlier and shift by -4, -8, -12; scrolling up, they shift by -9, -5, -1.
        // The thumb trails by 4, 2 and 0 pixels. One extra row covers the gap.
        const int moved = 4 * (4 - timer);
        rows = LURE_ROWS + 1;
        if (down) {
            first = top - 1;
            shift = -moved;
            thumb_shift = moved / 2 - 6;
        } else {
            shift = moved - 13;
            thumb_shift = 6 - moved / 2;
        }
        // Reaching 0 here is what lets the menu take list keys again.
        timer--;
    }
    for (int i = 0; i < rows; ++i) {
        const int k = first + i;
        if (k < 0 || k >= n) continue;
        list_row(x, y + 25 + 13 * i + shift, slots[k], list_active(true) && k == top + row);
    }
    // A lure beyond the page shortens the thumb by 6 pixels and adds one more 6-pixel step for
    // `top`, so on the last page its lower end is at the same height for any long list.
    thumb(x + 128, y + 28 + 6 * top + thumb_shift, n > LURE_ROWS ? 168 - 6 * n : 114);
    heading(x + 47, y + 7, "LURE", 4);
}

static void equipment_page(int c) {
    // The halves part sideways: at c 4 they stand at x -164 and 344, both off the 320-pixel
    // screen.
    equipment_summary(16 - 45 * c, 64);
    if (tackle_flags(self()) & TACKLE_LURE_ROW) lure_list(164 + 45 * c, 64);
    else rod_list(164 + 45 * c, 64);
}

static void equip_start() {
    EffectObject& o = self();
    tackle_tab(o) = 0;
    tackle_flags(o) = TACKLE_NO_CURSOR;
    // The slide-in counts down before drawing, so its first frame shows step 3 and its last step
    // 0.
    tackle_slide(o) = SLIDE_FRAMES;
    tackle_scroll_timer(o) = 0;
    tackle_direction(o) = 0;
    tackle_step_frames(o) = 0;
    tackle_guide_line(o) = tackle_guide_target_line(o) = 0;
    tackle_target(o) = tackle_current(o) = 0;
    tackle_rod_cursor(o) = tackle_lure_cursor(o) = tackle_lure_top(o) = 0;
    tackle_rod_count(o) = tackle_lure_last(o) = 0;
    tackle_rod_slot(o) = tackle_lure_slot(o) = -1;
    tackle_open(o) = 0;
    tackle_description(o) = TACKLE_NO_DESCRIPTION;
    o.mode = TACKLE_EQUIP_SLIDE_IN;
}

static void equip_slide_in() {
    EffectObject& o = self();
    tackle_slide(o)--;
    page_frame(true);
    equipment_page(tackle_slide(o));
    if (tackle_slide(o)) return;
    tackle_open(o) = 1;
    // The lure-row flag outlives a visit to another tab, so the page comes back with the list it
    // was left on.
    o.mode = (tackle_flags(o) & TACKLE_LURE_ROW) ? TACKLE_LURE_LIST : TACKLE_ROD_LIST;
}

static void equip_shown() {
    page_frame(false);
    equipment_page(0);
}

// The page after a slide-out: closed, or the chosen tab's page.
static void after_slide_out(uint8_t to_fish, uint8_t to_guide, uint8_t to_equip) {
    EffectObject& o = self();
    if (!tackle_open(o)) {
        o.mode = TACKLE_CLOSED;
        return;
    }
    switch (tackle_tab(o)) {
    case 0: o.mode = to_equip; break;
    case 1: o.mode = to_fish; break;
    default: o.mode = to_guide; break;
    }
}

static void equip_slide_out() {
    EffectObject& o = self();
    tackle_slide(o)++;
    page_frame(true);
    equipment_page(tackle_slide(o));
    if (tackle_slide(o) >= SLIDE_FRAMES) after_slide_out(TACKLE_FISH_START, TACKLE_GUIDE_START, TACKLE_CLOSED);
}

// ---------------------------------------------------------------------------------------------
// The fish list

static uint8_t record_of(int32_t kind) { return kind >= 0 && kind < 32 ? g_largest_catch[kind] : 0; }
// A record of 0 means not caught, which swaps in the unknown kind; kinds outside 0 to 31 read as 0
// as well.
static uint8_t shown_kind(int32_t kind) { return record_of(kind) ? static_cast<uint8_t>(kind) : FISH_KIND_UNKNOWN; }

// The portrait's x comes on its own, because a flip moves the portrait while the other panels
// stay. `c` drives those: at 4 the points panel is at y 276, below the 240-line screen.
static void fish_panels(int c, int portrait_x, uint16_t strip) {
    EffectObject& o = self();
    const int32_t k = tackle_current(o);
    mini_draw_result_header(s16(-80 * c), 78);
    mini_draw_fish_portrait(s16(portrait_x), 91, shown_kind(k));
    mini_draw_item_name_count(shown_kind(k), record_of(k), s16(c));
    mini_draw_points_panel(176, s16(156 + 30 * c));
    mini_draw_message_strip(8, s16(148 + 30 * c), strip);
}

static void fish_start() {
    EffectObject& o = self();
    tackle_current(o) = 0;
    // Opens on the lowest kind with a record; with none it stays on kind 0, drawn as unknown.
    for (int k = 0; k < 32; ++k)
        if (g_largest_catch[k]) {
            tackle_current(o) = k;
            break;
        }
    tackle_slide(o) = SLIDE_FRAMES;
    o.mode = TACKLE_FISH_SLIDE_IN;
}

static void fish_slide_in() {
    EffectObject& o = self();
    tackle_slide(o)--;
    page_frame(true);
    const int c = tackle_slide(o);
    fish_panels(c, 128 + 48 * c, PANEL_NO_TEXT);
    if (c == 0) o.mode = TACKLE_FISH_SHOWN;
}

static void page_number() {
    mini_add_panel_draw_mode(3, PANEL_LAYER);
    mini_add_panel_sprite(18, PANEL_LAYER, 240, 66);
    // The total is fixed text, not taken from FISH_KIND_COUNT, so the two must be changed
    // together. The number beside it counts from 1: kind 0 shows as 1.
    sys_draw_ascii_large(281, 69, 0, "23");
    char s[8];
    std::snprintf(s, sizeof s, "%2d", static_cast<int>(fx_wrap_add(tackle_current(self()), 1) % 100));
    sys_draw_ascii_large(247, 69, 0, s);
}

static uint16_t kind_text() {
    const int32_t k = tackle_current(self());
    return record_of(k) ? static_cast<uint16_t>(k) : PANEL_NO_TEXT;
}

static void fish_shown() {
    page_frame(false);
    fish_panels(0, 128, kind_text());
    page_number();
}

// Direction 0 flips toward the left (the next kind), 1 toward the right.
static void fish_flip(bool out) {
    EffectObject& o = self();
    uint8_t& c = tackle_slide(o);
    if (out) c++;
    else c--;
    // For direction 0 the old portrait goes from 128 through 80, 32 and -16 to -64; the next one
    // comes in from 272 through 224 and 176 to 128. The kind changes after the last outward frame
    // is drawn, and c goes on from 4.
    const int side = tackle_direction(o) == 0 ? -1 : 1;
    page_frame(false);
    fish_panels(0, 128 + (out ? side : -side) * 48 * c, kind_text());
    page_number();
    if (out && c >= SLIDE_FRAMES) {
        tackle_current(o) = tackle_target(o);
        o.mode = TACKLE_FISH_FLIP_IN;
    } else if (!out && c == 0) {
        o.mode = TACKLE_FISH_SHOWN;
    }
}
static void fish_flip_out() { fish_flip(true); }
static void fish_flip_in() { fish_flip(false); }

static void fish_slide_out() {
    EffectObject& o = self();
    tackle_slide(o)++;
    page_frame(true);
    const int c = tackle_slide(o);
    fish_panels(c, 128 + 48 * c, PANEL_NO_TEXT);
    if (c >= SLIDE_FRAMES) after_slide_out(TACKLE_FISH_START, TACKLE_GUIDE_START, TACKLE_EQUIP_SLIDE_IN);
}

// ---------------------------------------------------------------------------------------------
// The guide

constexpr int16_t NO_LINE = -1;
// Six pages of nine lines, read as one ring, so a page change scrolls through the neighbouring
// lines. Text 0 is a real text, hence -1 for a blank line.
static const int16_t k_guide_lines[GUIDE_LINE_COUNT] = {
    114, 115, 116, -1,  -1,  -1,  -1,  -1,  -1,   // page 0
    118, 119, -1,  -1,  -1,  -1,  -1,  120, 121,  // page 1
    123, 124, -1,  125, 126, 127, 128, -1,  -1,   // page 2
    130, 131, 132, 133, -1,  134, 135, 136, 137,  // page 3
    139, 140, 141, 142, -1,  -1,  -1,  -1,  -1,   // page 4
    143, 144, 145, 146, -1,  -1,  -1,  -1,  -1,   // page 5
};
static const uint16_t k_guide_titles[GUIDE_PAGE_COUNT] = {113, 117, 122, 129, 138, 138};

// C++ gives a negative remainder for a negative n, so the count is added and the remainder taken
// again: -1 becomes 53 and 54 becomes 0.
static int wrap_line(int64_t n) { return static_cast<int>(((n % GUIDE_LINE_COUNT) + GUIDE_LINE_COUNT) % GUIDE_LINE_COUNT); }

static void spawn_demo(int32_t page) {
    // The demonstration is another object of this same kind, and its mode sends it through the
    // panel's table to mini_run_guide_demo. With null the guide goes on without it.
    if (EffectObject* d = fx_spawn_effect(KIND_TACKLE)) {
        d->mode = TACKLE_DEMO_START;
        d->sub_state = static_cast<uint8_t>(page % GUIDE_PAGE_COUNT);
        d->kind = DEMO_MAIN;
    }
}

// One step of a page change: 3 pixels a frame, a line every 4 frames, until the target's top.
static int guide_step(EffectObject& o) {
    if (tackle_direction(o) == 0) return 0;
    const bool toward_next = tackle_direction(o) == 255;
    uint8_t& f = tackle_step_frames(o);
    f++;
    // Frames 1 to 3 shift the text by 3, 6 and 9 pixels; the fourth moves the line index and
    // returns to 0, which completes the 13-pixel pitch. A page of nine lines takes 36 frames.
    if (f >= GUIDE_STEP_FRAMES) {
        f = 0;
        tackle_guide_line(o) = wrap_line(static_cast<int64_t>(tackle_guide_line(o)) + (toward_next ? 1 : -1));
        // Arrival clears the direction, which gives the menu its keys back, and makes the target
        // current, so the title and page number change at the end of the scroll.
        if (tackle_guide_line(o) == wrap_line(tackle_guide_target_line(o))) {
            tackle_direction(o) = 0;
            tackle_current(o) = tackle_target(o);
            spawn_demo(tackle_current(o));
            return 0;
        }
    }
    return (toward_next ? -1 : 1) * GUIDE_STEP_PIXELS * f;
}

static void guide_page(int x, int y) {
    EffectObject& o = self();
    sys_draw_window_box(s16(x), s16(y), 242, 159, 128, g_window_colour);
    // Drawing also advances the page change, so a second call in one frame would double its speed.
    const int shift = guide_step(o);
    const bool stepping = shift != 0;
    // Lines moving down open a gap at the top, filled by line -1; lines moving up need a tenth at
    // the bottom.
    const int from = stepping && shift > 0 ? -1 : 0;
    for (int i = from; i < from + 9 + (stepping ? 1 : 0); ++i) {
        const int16_t text = k_guide_lines[wrap_line(static_cast<int64_t>(tackle_guide_line(o)) + i)];
        if (text != NO_LINE) area_text(static_cast<uint16_t>(text), x + 6, y + 25 + 13 * i + shift);
    }
    const int32_t page = tackle_current(o);
    area_text(k_guide_titles[((page % GUIDE_PAGE_COUNT) + GUIDE_PAGE_COUNT) % GUIDE_PAGE_COUNT], x + 61, y + 6);
    mini_draw_panel_frame(s16(x), s16(y - 1), 242, 159);
    char s[8];
    std::snprintf(s, sizeof s, "%d/6", static_cast<int>(page % GUIDE_PAGE_COUNT) + 1);
    sys_draw_ascii_small(s16(x + 202), s16(y + 146), 0, s);
}

static void guide_start() {
    EffectObject& o = self();
    tackle_direction(o) = 0;
    tackle_current(o) = tackle_target(o) = 0;
    tackle_guide_line(o) = tackle_guide_target_line(o) = 0;
    tackle_step_frames(o) = 0;
    tackle_slide(o) = SLIDE_FRAMES;
    o.mode = TACKLE_GUIDE_SLIDE_IN;
}

static void guide_slide_in() {
    EffectObject& o = self();
    tackle_slide(o)--;
    page_frame(true);
    // The first frame puts the page at y 244, just below the screen, then 184, 124 and 64.
    guide_page(39, 64 + 60 * tackle_slide(o));
    if (tackle_slide(o)) return;
    // The demonstration lives only while the guide rests.
    o.mode = TACKLE_GUIDE_SHOWN;
    spawn_demo(tackle_current(o));
}

static void guide_shown() {
    page_frame(false);
    guide_page(39, 64);
}

static void guide_slide_out() {
    EffectObject& o = self();
    tackle_slide(o)++;
    page_frame(true);
    guide_page(39, 64 + 60 * tackle_slide(o));
    if (tackle_slide(o) >= SLIDE_FRAMES) after_slide_out(TACKLE_FISH_START, TACKLE_GUIDE_START, TACKLE_EQUIP_SLIDE_IN);
}

// ---------------------------------------------------------------------------------------------

static void (*const k_panel_states[])() = {
    plat_noop,        // 0 closed
    equip_start,      // 1
    equip_slide_in,   // 2
    equip_shown,      // 3 rod list
    equip_shown,      // 4 lure list
    equip_slide_out,  // 5
    fish_start,       // 6
    fish_slide_in,    // 7
    fish_shown,       // 8
    fish_flip_out,    // 9
    fish_flip_in,     // 10
    fish_slide_out,   // 11
    guide_start,      // 12
    guide_slide_in,   // 13
    guide_shown,      // 14
    guide_slide_out,  // 15
    mini_run_guide_demo, mini_run_guide_demo, mini_run_guide_demo, mini_run_guide_demo,  // 16..19
    mini_run_guide_demo, mini_run_guide_demo, mini_run_guide_demo,                       // 20..22
};

// The mode is the index, so the table must follow the order of the TACKLE_ modes. Modes 16 to 22
// belong to the guide's demonstration, whose objects come through here with themselves as the
// current object.
void mini_fx_tackle_panel() { dispatch(k_panel_states, self().mode); }
