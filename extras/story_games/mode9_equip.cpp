// Game mode 9's equipment screen for record 7: the weapon row and the third armour row over the
// core's type-2 windows (0 the candidate list, 1 the compare panel, 2 and 3 text bars, 4 the
// pointing cursor).
#include <cstring>

#include "core/data/game_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "core/ui/panel_painters.h"
#include "core/ui/text_report.h"
#include "extras/story_games/mode9.h"
#include "extras/story_games/story_windows.h"
#include "menus/menu_helpers.h"
#include "menus/menu_input.h"
#include "menus/subscreen_state.h"
#include "platform/dispatch.h"

// Lets the player swap record 7's piece in one of two equipment rows. mini_bate_equip runs as
// three states: open fades in, builds the five windows and waits for them; run switches between
// choosing a row and choosing an item; close slides the windows away, fades out and hands over to
// mode 1. g_bate_preview links the parts: it holds the worn ids with the candidate in the chosen
// row, is handed to the list and compare windows, and is what mini_bate_equip_apply puts on.
uint8_t g_bate_preview[BATE_ROWS];

namespace {

constexpr uint8_t FADE_OUT = 2;
constexpr uint8_t WINDOW_TYPE = 2;
enum : uint8_t { W_LIST = 0, W_COMPARE = 1, W_HELP = 2, W_HINT = 3, W_CURSOR = 4 };
enum : uint8_t { ST_CURSOR = 1, ST_LIST = 2, ST_COMPARE = 3, ST_BAR = 4 };
enum : uint8_t { SLIDE_OUT = 1, SLIDE_IN = 2, SLIDE_IN_LOW = 3 };
// The candidate list's bytes, as its painter reads them.
enum : uint8_t { L_CATEGORY = 0, L_ROW = 1, L_FIRST = 2, L_CURSOR = 3, L_MEMBER = 4, L_SELECTED = 5 };
constexpr int L_SCROLL = 0;  // its smooth-scroll word
constexpr uint8_t ROW_WEAPON = 0, ROW_ARMOUR_3 = 3;
constexpr uint16_t TEXT_PICK_SLOT = 220, TEXT_PICK_ITEM = 221;
constexpr uint8_t OPEN_FRAMES = 4, CLOSE_FRAMES = 5;
constexpr int LIST_ENTRIES = 128;

MenuWindow& window(uint8_t slot) { return g_menu_windows[slot]; }
CharacterRecord& record() { return g_character_records[BATE_RECORD]; }
// Takes just the values 0 and 3 on this screen, which index the preview and the worn slots
// directly.
uint8_t& row() { return g_subscreen_cursor; }
uint8_t category_of(uint8_t r) { return static_cast<uint8_t>(menu_slot_category(r)); }
uint8_t worn(uint8_t r) { return *menu_equipment_slot(record(), r); }

// Copies all five bytes, terminating 0 included, so the tail of a longer old name cannot show.
void set_name(uint8_t which) { std::memcpy(record().name, g_bate_names[which], BATE_NAME_SIZE); }

// The candidate list greys by the wearer's rights: the party position of record 7, 0 when it
// is not in the party.
uint8_t wearer_position() {
    for (uint8_t p = 0; p < 3; p++)
        if (sys_record_of_party_position(p) == BATE_RECORD) return p;
    return 0;
}

void set_bars(uint16_t help, uint16_t hint) {
    window(W_HELP).word[MW_TITLE] = help;
    window(W_HINT).word[MW_TITLE] = hint;
}

void fill_preview() {
    // Throws away any candidate: after this the preview equals what is worn.
    for (uint8_t r = 0; r < BATE_ROWS; r++) g_bate_preview[r] = worn(r);
}

}  // namespace

void mini_bate_equip_init_windows() {
    sys_close_all_menu_windows();
    fill_preview();
    MenuWindow& list = mini_open_story_window(W_LIST, WINDOW_TYPE, ST_LIST, 320, 62, SLIDE_IN, g_bate_preview);
    list.bytes[L_MEMBER] = wearer_position();
    mini_open_story_window(W_COMPARE, WINDOW_TYPE, ST_COMPARE, -170, 62, SLIDE_IN, g_bate_preview);
    mini_open_story_window(W_HELP, WINDOW_TYPE, ST_BAR, 20, -20, SLIDE_IN).word[MW_TITLE_WIDTH] = 280;
    mini_open_story_window(W_HINT, WINDOW_TYPE, ST_BAR, 164, -20, SLIDE_IN_LOW).word[MW_TITLE_WIDTH] = 128;
    // Opened inactive; mini_bate_equip_pick_slot switches the cursor on once it has a row to point
    // at.
    mini_open_story_window(W_CURSOR, WINDOW_TYPE, ST_CURSOR, 0, 0, 0).active = 0;
    row() = ROW_WEAPON;
}

void mini_bate_equip_wait_fade() {
    if (g_fade_busy) return;
    sys_play_sound_effect(MENU_SOUND_WINDOW);
    mini_bate_equip_init_windows();
    g_subscreen_timer = OPEN_FRAMES;
    set_name(BATE_NAME_OPEN);
    g_subscreen_substate = 2;
}

void mini_bate_equip_slide_in() {
    // No keys are read until the wait is over, so the choice of row starts after the opening.
    if (!menu_timer_done()) return;
    g_subscreen_state = 1;
    g_subscreen_substate = 0;
}

void mini_bate_equip_open() {
    static const StoryStepFn k_steps[] = {mini_bate_fade_in, mini_bate_equip_wait_fade, mini_bate_equip_slide_in};
    dispatch(k_steps, g_subscreen_substate);
}

void mini_bate_equip_pick_slot() {
    MenuWindow& compare = window(W_COMPARE);
    MenuWindow& cursor = window(W_CURSOR);
    if (menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN)) {
        // With two rows, up and down both mean the other one, 0 to 3 or 3 to 0.
        row() = row() == ROW_WEAPON ? ROW_ARMOUR_3 : ROW_WEAPON;
        sys_play_sound_effect(MENU_SOUND_MOVE);
    }
    window(W_LIST).bytes[L_ROW] = row();
    cursor.active = 1;
    cursor.x = static_cast<int16_t>(compare.x + 6);
    // Rows are 13 apart: row 0 points 87 below the panel's top and row 3 points 3 * 13 + 87 = 126
    // below it. Worked out from the panel's position each call, so the cursor follows the panel.
    cursor.y = static_cast<int16_t>(compare.y + 13 * row() + 87);
    set_bars(sys_checked_item_description(category_of(row()), worn(row())), TEXT_PICK_SLOT);
    if (menu_confirm_pressed()) {
        sys_play_sound_effect(MENU_SOUND_PICK);
        // The new row may have a different list, so the old position must not carry over.
        window(W_LIST).bytes[L_CURSOR] = 0;
        window(W_LIST).bytes[L_FIRST] = 0;
        g_subscreen_substate = 1;
    } else if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        sys_play_sound_effect(MENU_SOUND_WINDOW);
        // Slots 0 to 3 slide out; the cursor window was opened without a slide and is switched off
        // instead.
        for (uint8_t w = W_LIST; w <= W_HINT; w++) window(w).sub_state = SLIDE_OUT;
        cursor.active = 0;
        g_subscreen_timer = CLOSE_FRAMES;
        g_subscreen_state = 2;
        g_subscreen_substate = 0;
    }
}

void mini_bate_equip_preview() {
    // Starting again from the worn ids leaves at most one row changed, so an earlier candidate
    // cannot linger when the player moves on.
    fill_preview();
    const uint8_t candidate = window(W_LIST).bytes[L_SELECTED];
    g_bate_preview[row()] = candidate;
    // Bit 0 of the class byte, as this screen has always tested it; it only hides the preview.
    const int mask = sys_item_equip_mask(category_of(row()), candidate);
    window(W_COMPARE).bytes[MW_COMPARE_NO_PREVIEW] = (mask & 1) ? 0 : 1;
}

// Checks every row before moving a piece, so a refusal never leaves half the swaps done. A row
// whose preview is 0 or the worn id is passed over in both loops and keeps its piece.
bool mini_bate_equip_apply() {
    CharacterRecord& r = record();
    for (uint8_t s = 0; s < BATE_ROWS; s++) {
        const uint8_t old = worn(s), next = g_bate_preview[s];
        if (next != 0 && next != old && old != 0 && sys_item_room(category_of(s), old) == 0) return false;
    }
    for (uint8_t s = 0; s < BATE_ROWS; s++) {
        uint8_t& slot = *menu_equipment_slot(r, s);
        const uint8_t next = g_bate_preview[s];
        if (next == 0 || next == slot) continue;
        sys_remove_item(category_of(s), next, 1);
        // The slot still names the old piece here, so that piece must go back to the inventory
        // before the new id overwrites it.
        if (slot != 0) sys_add_item(category_of(s), slot, 1);
        slot = next;
    }
    sys_recalc_character_stats(&r);
    return true;
}

void mini_bate_equip_pick_item() {
    MenuWindow& list = window(W_LIST);
    MenuWindow& cursor = window(W_CURSOR);
    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN | MENU_KEY_PAGE_UP | MENU_KEY_PAGE_DOWN);
    if (keys && menu_move_list_cursor(&list.bytes[L_CURSOR], &list.bytes[L_FIRST], &list.word[L_SCROLL], keys,
                                      LIST_ENTRIES))
        sys_play_sound_effect(MENU_SOUND_CURSOR);
    cursor.x = static_cast<int16_t>(list.x + 7);
    // The + 2 leaves two line heights above the first entry: cursor 5 with first 3 gives 13 * 4 =
    // 52 below the list's top.
    cursor.y = static_cast<int16_t>(list.y + 13 * (list.bytes[L_CURSOR] - list.bytes[L_FIRST] + 2));
    const uint8_t candidate = list.bytes[L_SELECTED];
    set_bars(sys_checked_item_description(category_of(row()), candidate), TEXT_PICK_ITEM);
    mini_bate_equip_preview();
    if (menu_confirm_pressed()) {
        // A refusal stays in this step with the candidate kept; an id of 0 means there is nothing
        // to put on.
        if (candidate == 0 || !mini_bate_equip_apply()) {
            sys_play_sound_effect(MENU_SOUND_REFUSE);
            return;
        }
        sys_play_sound_effect(MENU_SOUND_ACCEPT);
        // The worn ids have changed, so the preview is read again before returning to the row
        // choice.
        fill_preview();
        g_subscreen_substate = 0;
    } else if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        fill_preview();
        g_subscreen_substate = 0;
    }
}

void mini_bate_equip_run() {
    static const StoryStepFn k_steps[] = {mini_bate_equip_pick_slot, mini_bate_equip_pick_item};
    dispatch(k_steps, g_subscreen_substate);
}

void mini_bate_equip_slide_out() {
    if (!menu_timer_done()) return;
    sys_start_fade(FADE_OUT);
    g_subscreen_substate = 1;
}

void mini_bate_equip_finish() {
    if (g_fade_busy) return;
    g_subscreen_timer = 0;
    g_subscreen_mode = 1;
    g_subscreen_state = 0;
    g_subscreen_substate = 0;
    set_name(BATE_NAME_CLOSED);
}

void mini_bate_equip_close() {
    static const StoryStepFn k_steps[] = {mini_bate_equip_slide_out, mini_bate_equip_finish};
    dispatch(k_steps, g_subscreen_substate);
}

void mini_bate_equip() {
    static const StoryStepFn k_states[] = {mini_bate_equip_open, mini_bate_equip_run, mini_bate_equip_close};
    sys_draw_menu_background(g_window_background);
    dispatch(k_states, g_subscreen_state);
}
