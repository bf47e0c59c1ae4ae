// The tackle menu's input (angler state 9): opening, the tab bar, each page's keys, the rod and
// lure lists of the equipment page, and closing back to the ready state.
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "core/ui/window_toolkit.h"
#include "extras/fishing/fish.h"
#include "extras/fishing/fishing.h"
#include "extras/fishing/fishing_fight.h"
#include "extras/fishing/fishing_hud.h"
#include "extras/fishing/fishing_panels.h"
#include "menus/menu_input.h"
#include "platform/dispatch.h"
#include "platform/input.h"

// Steers the tackle menu from key presses while the panel object does the drawing and sliding. The
// angler's sub_state walks through opening, waiting, the tab bar, the page and closing; its
// sub_sub_state splits the equipment page into waiting, choosing a row and choosing from a list.
// The two sides talk through the panel's mode and tackle fields: the menu sets cursors, targets
// and slide-out modes, and the panel writes back counts and the chosen bag slot when it draws.
constexpr uint8_t ICON_ROD = 11;
constexpr uint8_t ICON_LURE = 10;
constexpr int CATEGORY_ACCESSORY = 3;

static ObjectHead& angler() { return mini_angler_head(); }
static uint8_t& sub_state() { return angler().sub_state; }
static uint8_t& page_step() { return angler().sub_sub_state; }
static EffectObject& panel() { return mini_tackle_panel(); }
static uint8_t& panel_state() { return panel().mode; }
static uint16_t pressed() { return g_pad1.pressed; }
static bool confirm() { return (pressed() & FISHING_KEY_CAST) != 0; }
static bool cancel() { return (pressed() & FISHING_KEY_QUIT) != 0; }
static uint16_t repeat(uint16_t keys) { return menu_repeat_keys(keys); }
static void sound(uint16_t id) { sys_play_sound_effect(id); }
static void help_text(uint16_t n) { sys_draw_text(29, 20, TEXT_NORMAL, 255, sys_area_text(n)); }
static void flags_set(uint8_t f) { tackle_flags(panel()) |= f; }
static void flags_clear(uint8_t f) { tackle_flags(panel()) &= static_cast<uint8_t>(~f); }

// The low four bits of the icon byte tell rods from lures, so 0x2A counts as a lure (10). Id 0 is
// turned away before the accessory table is asked.
static bool is_tackle(uint8_t id, bool lure) {
    return id != 0 && (sys_accessory_def(id)->icon & 15) == (lure ? ICON_LURE : ICON_ROD);
}

// Collects bag slot numbers, not item ids, in bag order, passing over entries with a count of
// zero. `out` needs room for INVENTORY_ENTRIES, since all of them could match.
int mini_tackle_slots(bool lures, int16_t out[INVENTORY_ENTRIES]) {
    const uint8_t* ids = sys_inventory_ids(CATEGORY_ACCESSORY);
    const uint8_t* counts = sys_inventory_counts(CATEGORY_ACCESSORY);
    int n = 0;
    for (int16_t s = 0; s < INVENTORY_ENTRIES; ++s)
        if (counts[s] && is_tackle(ids[s], lures)) out[n++] = s;
    return n;
}

static uint8_t slot_id(int32_t slot) {
    if (slot < 0 || slot >= INVENTORY_ENTRIES || !sys_inventory_counts(CATEGORY_ACCESSORY)[slot]) return 0;
    return sys_inventory_ids(CATEGORY_ACCESSORY)[slot];
}

static uint16_t description_of(uint8_t id) { return id ? static_cast<uint16_t>(id + 4) : TACKLE_NO_DESCRIPTION; }

// Whether the equipped piece can go back into the bag once one of `chosen` is out: room for
// it, or the chosen's last one leaving an entry free.
static bool old_fits(uint8_t old, uint8_t chosen) {
    if (sys_item_room(CATEGORY_ACCESSORY, old) > 0) return true;
    // `old` must have no copies in the bag here: it needs the whole entry that a single `chosen`
    // leaves behind.
    return sys_count_item(CATEGORY_ACCESSORY, chosen, false) == 1 && sys_count_item(CATEGORY_ACCESSORY, old, false) == 0;
}

// One of `chosen` out of the bag onto the line, the equipped one (`equipped` 0 for none) back.
static bool swap_tackle(uint8_t& equipped, bool has_equipped, uint8_t chosen) {
    // The test comes before any change, so a refusal leaves bag and line as they were. Removal
    // goes before the add because the old piece may need the entry just freed, and `equipped` is
    // overwritten last, as the add still needs the old id.
    if (has_equipped && !old_fits(equipped, chosen)) return false;
    sys_remove_item(CATEGORY_ACCESSORY, chosen, 1);
    if (has_equipped) sys_add_item(CATEGORY_ACCESSORY, equipped, 1);
    equipped = chosen;
    return true;
}

static void back_to_rows(uint16_t sound_id) {
    sound(sound_id);
    flags_clear(TACKLE_LIST_ACTIVE);
    page_step() = 1;
}

static void rod_list() {
    EffectObject& p = panel();
    help_text(83);
    int32_t& cursor = tackle_rod_cursor(p);
    // The slot was set when the panel last drew the list, so the id and its description belong to
    // the row chosen before this call's cursor move.
    const uint8_t id = slot_id(tackle_rod_slot(p));
    const bool rod = is_tackle(id, false);
    if (confirm()) {
        const bool swapped = !rod || swap_tackle(g_fishing_rod, mini_rod_equipped(), id);
        if (rod && swapped) mini_select_tackle_records();
        back_to_rows(swapped ? MENU_SOUND_PICK : MENU_SOUND_REFUSE);
    } else {
        const uint16_t keys = repeat(FISHING_KEY_UP | FISHING_KEY_DOWN);
        if ((keys & FISHING_KEY_UP) && cursor > 0) {
            sound(MENU_SOUND_CURSOR);
            cursor--;
        } else if ((keys & FISHING_KEY_DOWN) && cursor < tackle_rod_count(p) - 1) {
            sound(MENU_SOUND_CURSOR);
            cursor++;
        }
    }
    tackle_description(p) = rod ? description_of(id) : TACKLE_NO_DESCRIPTION;
    sys_draw_menu_cursor(168, static_cast<int16_t>(90 + 13 * cursor));
}

static void lure_confirm(EffectObject& p, uint8_t id) {
    // Choosing the lure already on the line, or an empty list, goes back without touching the bag
    // or g_fishing_lure_count.
    if (!is_tackle(id, true) || (mini_lure_equipped() && id == g_fishing_lure)) {
        back_to_rows(MENU_SOUND_PICK);
        return;
    }
    if (!swap_tackle(g_fishing_lure, mini_lure_equipped(), id)) {
        back_to_rows(MENU_SOUND_REFUSE);
        return;
    }
    g_fishing_lure_count = 1;
    mini_select_tackle_records();
    // A list that shrank below the page pulls its top row up.
    int16_t slots[INVENTORY_ENTRIES];
    const int n = mini_tackle_slots(true, slots);
    int32_t& top = tackle_lure_top(p);
    // tackle_lure_last still holds the last index from before the swap. If 12 entries became 11,
    // it is 11 >= 11, and a top of 12 - LURE_ROWS moves up by one. A swap takes away one entry at
    // most, so a single step is enough.
    if (tackle_lure_last(p) >= n && top != 0 && top > n - LURE_ROWS) top--;
    back_to_rows(MENU_SOUND_PICK);
}

static void lure_keys(EffectObject& p) {
    // `row` counts within the visible page and `top` is the first lure on it, so the chosen lure
    // is top + row. The cursor moves first, and the list scrolls once it stands on the page's
    // edge.
    int32_t& top = tackle_lure_top(p);
    int32_t& row = tackle_lure_cursor(p);
    const int32_t last = tackle_lure_last(p);
    const uint16_t keys = repeat(FISHING_KEY_UP | FISHING_KEY_DOWN);
    if (keys & FISHING_KEY_UP) {
        if (row == 0) {
            if (top != 0) {
                sound(MENU_SOUND_CURSOR);
                top--;
                // `top` changes at once; the timer of 3 has the panel catch up over three frames.
                // The panel takes 0 as down and any other direction as up.
                tackle_direction(p) = 4;
                tackle_scroll_timer(p) = 3;
            }
        } else {
            sound(MENU_SOUND_CURSOR);
            row--;
        }
    } else if (keys & FISHING_KEY_DOWN) {
        if (row == LURE_ROWS - 1) {
            if (last > top + LURE_ROWS - 1) {
                sound(MENU_SOUND_CURSOR);
                top++;
                tackle_direction(p) = 0;
                tackle_scroll_timer(p) = 3;
            }
        } else if (row < last) {
            sound(MENU_SOUND_CURSOR);
            row++;
        }
    } else if (pressed() & MENU_KEY_PAGE_UP) {
        const int32_t was_top = top, was_row = row;
        // A page up stops at the first lure and keeps the row; with the list already at the top it
        // sends the row to 0. No scroll timer is set, so the page jumps.
        top -= LURE_ROWS;
        if (top < 0) {
            top = 0;
            if (was_top == 0) row = 0;
        }
        if (top != was_top || row != was_row) sound(MENU_SOUND_CURSOR);
    } else if (pressed() & MENU_KEY_PAGE_DOWN) {
        const int32_t was_top = top, was_row = row;
        if (last > LURE_ROWS - 1) {
            top += LURE_ROWS;
            // The last page starts at last - (LURE_ROWS - 1), which keeps it full. When the list
            // is already there, the row drops to the bottom instead.
            if (top > last - (LURE_ROWS - 1)) top = last - (LURE_ROWS - 1);
            if (top == was_top) row = LURE_ROWS - 1;
        } else {
            row = last;
        }
        if (top != was_top || row != was_row) sound(MENU_SOUND_CURSOR);
    }
}

static void lure_list() {
    EffectObject& p = panel();
    help_text(84);
    const uint8_t id = slot_id(tackle_lure_slot(p));
    // Confirm and cursor keys wait for the scroll to end; the panel counts the timer down as it
    // draws.
    if (tackle_scroll_timer(p) == 0) {
        if (confirm()) lure_confirm(p, id);
        else lure_keys(p);
    }
    // Read again, because a swap above can empty the slot that was chosen.
    const uint8_t shown = slot_id(tackle_lure_slot(p));
    tackle_description(p) = is_tackle(shown, true) ? description_of(shown) : TACKLE_NO_DESCRIPTION;
    sys_draw_menu_cursor(168, static_cast<int16_t>(90 + 13 * tackle_lure_cursor(p)));
}

void mini_fishing_tackle_menu() {
    EffectObject& p = panel();
    if (cancel() && !((tackle_flags(p) & TACKLE_LURE_ROW) && tackle_scroll_timer(p))) {
        sound(MENU_SOUND_CANCEL);
        flags_clear(TACKLE_LIST_ACTIVE);
        page_step() = 1;
        return;
    }
    if (tackle_flags(p) & TACKLE_LURE_ROW) lure_list();
    else rod_list();
}

// ---------------------------------------------------------------------------------------------
// Angler state 9

static void open_menu() {
    mini_dim_screen();
    if (mini_fishing_object_state(FISHING_SLOT_BANNER) != BANNER_IDLE) return;
    sys_fade_music_volume_out(16);
    sound(MENU_SOUND_WINDOW);
    // Adds one to the closed mode 0, which starts the equipment page, so the panel must be closed
    // here.
    panel_state()++;
    angler().parameter = 0;
    sub_state()++;
}

static void wait_open() {
    mini_dim_screen();
    if (panel_state() == TACKLE_ROD_LIST) sub_state()++;
}

// The tab whose page the panel shows, and the state that slides that page out (0 for none).
static int shown_tab() {
    // Relies on the order of the panel modes: equipment up to 5, fish up to 11, guide above. Mode
    // 8 gives tab 1.
    const uint8_t s = panel_state();
    return s <= TACKLE_EQUIP_SLIDE_OUT ? 0 : s <= TACKLE_FISH_SLIDE_OUT ? 1 : 2;
}
static uint8_t slide_out_state() {
    switch (panel_state()) {
    case TACKLE_ROD_LIST:
    case TACKLE_LURE_LIST: return TACKLE_EQUIP_SLIDE_OUT;
    case TACKLE_FISH_SHOWN: return TACKLE_FISH_SLIDE_OUT;
    case TACKLE_GUIDE_SHOWN: return TACKLE_GUIDE_SLIDE_OUT;
    default: return 0;
    }
}
static void slide_out_shown() {
    if (const uint8_t s = slide_out_state()) panel_state() = s;
}

static void tab_bar() {
    mini_dim_screen();
    EffectObject& p = panel();
    uint8_t& tab = tackle_tab(p);
    const uint16_t keys = repeat(FISHING_KEY_LEFT | FISHING_KEY_RIGHT);
    if (keys & FISHING_KEY_LEFT) {
        sound(MENU_SOUND_CURSOR);
        tab = tab == 0 ? 2 : static_cast<uint8_t>(tab - 1);
    } else if (keys & FISHING_KEY_RIGHT) {
        sound(MENU_SOUND_CURSOR);
        tab = tab >= 2 ? 0 : static_cast<uint8_t>(tab + 1);
    } else if (cancel()) {
        sys_fade_in_music(16);
        sound(MENU_SOUND_CANCEL);
        slide_out_shown();
        // Clearing the open mark is what makes the slide-out end closed instead of on the chosen
        // tab's page.
        tackle_open(p) = 0;
        sub_state() = 4;
    } else if (confirm()) {
        sound(MENU_SOUND_PICK);
        // Choosing another tab slides the shown page out, and the panel reads tackle_tab when that
        // ends to pick the next one. The tab already shown is entered with no slide.
        if (tab != shown_tab()) {
            sound(MENU_SOUND_WINDOW);
            slide_out_shown();
        }
        sub_state() = 3;
    }
    static const uint16_t k_tab_help[3] = {80, 96, 111};
    if (sub_state() == 2) {
        help_text(k_tab_help[tab % 3]);
        sys_draw_menu_cursor(static_cast<int16_t>(88 + 48 * (tab % 3)), 46);
    }
}

static void equipment_rows() {
    EffectObject& p = panel();
    const bool lure_row = (tackle_flags(p) & TACKLE_LURE_ROW) != 0;
    if (cancel()) {
        sound(MENU_SOUND_CANCEL);
        flags_set(TACKLE_NO_CURSOR);
        tackle_description(p) = TACKLE_NO_DESCRIPTION;
        sub_state() = 2;
        page_step() = 0;
        return;
    }
    if (confirm()) {
        sound(MENU_SOUND_PICK);
        flags_set(TACKLE_LIST_ACTIVE);
        page_step() = 2;
    } else if (repeat(FISHING_KEY_UP | FISHING_KEY_DOWN)) {
        sound(MENU_SOUND_CURSOR);
        // With two rows, up and down both come to the same toggle. The lists share one page, so
        // the mode is switched directly without a slide.
        tackle_flags(p) ^= TACKLE_LURE_ROW;
        panel_state() = (tackle_flags(p) & TACKLE_LURE_ROW) ? TACKLE_LURE_LIST : TACKLE_ROD_LIST;
        page_step() = 0;
    }
    help_text(lure_row ? 82 : 81);
    if (lure_row) tackle_description(p) = mini_lure_equipped() ? description_of(g_fishing_lure) : TACKLE_NO_DESCRIPTION;
    else tackle_description(p) = mini_rod_equipped() ? description_of(g_fishing_rod) : TACKLE_NO_DESCRIPTION;
    sys_draw_menu_cursor(28, static_cast<int16_t>(88 + 16 * (lure_row ? 1 : 0)));
}

static void equipment_page() {
    EffectObject& p = panel();
    switch (page_step()) {
    case 0:
        // After a change of tab the page may still be sliding in, so the rows take no keys until
        // the panel rests in one of its lists.
        if (panel_state() == TACKLE_ROD_LIST || panel_state() == TACKLE_LURE_LIST) {
            flags_clear(TACKLE_NO_CURSOR);
            sys_draw_menu_cursor(28, static_cast<int16_t>(88 + 16 * (tackle_flags(p) & TACKLE_LURE_ROW)));
            page_step() = 1;
        }
        help_text((tackle_flags(p) & TACKLE_LURE_ROW) ? 82 : 81);
        break;
    case 1: equipment_rows(); break;
    case 2: mini_fishing_tackle_menu(); break;
    default: page_step() = 0; break;
    }
}

static void fish_page() {
    EffectObject& p = panel();
    help_text(97);
    // The help text stays up during a flip, but keys count only at rest. A flip names its target;
    // the panel makes it current halfway, once the old portrait has gone out.
    if (panel_state() != TACKLE_FISH_SHOWN) return;
    const int32_t current = tackle_current(p);
    if (pressed() & FISHING_KEY_RIGHT) {
        sound(MENU_SOUND_WINDOW);
        tackle_target(p) = current >= FISH_KIND_COUNT - 1 ? 0 : current + 1;
        tackle_direction(p) = 0;
        panel_state() = TACKLE_FISH_FLIP_OUT;
    } else if (pressed() & FISHING_KEY_LEFT) {
        sound(MENU_SOUND_WINDOW);
        tackle_target(p) = current <= 0 ? FISH_KIND_COUNT - 1 : current - 1;
        tackle_direction(p) = 1;
        panel_state() = TACKLE_FISH_FLIP_OUT;
    } else if (cancel()) {
        sound(MENU_SOUND_CANCEL);
        page_step() = 0;
        sub_state() = 2;
    }
}

static void guide_page() {
    EffectObject& p = panel();
    help_text(112);
    if (panel_state() != TACKLE_GUIDE_SHOWN || tackle_direction(p) != 0) return;
    int32_t& target = tackle_target(p);
    if (cancel()) {
        sound(MENU_SOUND_CANCEL);
        page_step() = 0;
        sub_state() = 2;
    } else if (pressed() & FISHING_KEY_DOWN) {
        tackle_direction(p) = 255;
        target = target >= GUIDE_PAGE_COUNT - 1 ? 0 : target + 1;
        tackle_guide_target_line(p) = 9 * target;
    } else if (pressed() & FISHING_KEY_UP) {
        tackle_direction(p) = 1;
        target = target <= 0 ? GUIDE_PAGE_COUNT - 1 : target - 1;
        tackle_guide_target_line(p) = 9 * target;
    }
}

static void page_input() {
    mini_dim_screen();
    switch (tackle_tab(panel())) {
    case 0: equipment_page(); break;
    case 1: fish_page(); break;
    case 2: guide_page(); break;
    default: tackle_tab(panel()) = 0; break;
    }
}

static void close_menu() {
    mini_dim_screen();
    if (panel_state() != TACKLE_CLOSED) return;
    page_step() = 0;
    mini_fishing_object_state(FISHING_SLOT_METER)++;
    angler().state = ANGLER_READY;
    sub_state() = 0;
}

// sub_state is the index, and the steps above write 2, 3 and 4 as plain numbers, so the order is
// fixed.
static void (*const k_tackle_menu[])() = {open_menu, wait_open, tab_bar, page_input, close_menu};

void mini_angler_tackle_menu() { dispatch(k_tackle_menu, sub_state()); }
