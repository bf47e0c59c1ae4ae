// The start menu's continue screen: the list of the 16 save slots, the question, the load and
// the restore of the loaded game.
#include "core/flow/game_loop.h"
#include "core/data/game_state.h"
#include "core/ui/message_window.h"
#include "core/ui/pad_repeat.h"
#include "core/ui/panel_painters.h"
#include "core/data/save_file.h"
#include "core/flow/save_load.h"
#include "core/flow/settings_screen.h"
#include "core/media/sound_driver.h"
#include "core/flow/start_menu.h"
#include "core/ui/text.h"
#include "core/flow/transitions.h"
#include "core/ui/subscreen_state.h"
#include "platform/dispatch.h"
#include "platform/input.h"

// Runs the continue screen as eight states on g_start_menu_state, over a panel drawn each frame.
// The usual path lists the saves, fades in, lets the player choose a slot, asks, loads, then
// darkens the screen and restores until play can start. The cursor and the scroll position are set
// back only in continue_list, so a declined question or a failed load returns to the choosing
// without resetting them. Leaving for the title choices sets the state back to 0.
constexpr uint8_t FADE_DARKEN = 0;
constexpr uint8_t FADE_BRIGHTEN = 1;
constexpr uint32_t LAST_SLOT = SAVE_SLOT_COUNT - 1;
constexpr uint32_t VISIBLE_SLOTS = 3;
constexpr uint8_t RESTORE_DELAY = 30;

enum : uint16_t {
    TEXT_CHOOSE_SLOT = 172,
    TEXT_LOADING = 177,
    TEXT_NO_SAVES = 183,
    TEXT_LOAD_FAILED = 184,
    TEXT_LOAD_THIS = 185,
};

// The values index g_continue_table. CONTINUE_LIST must stay 0, the state with which the title
// choices hand over.
enum : uint8_t {
    CONTINUE_LIST = 0,
    CONTINUE_FADE_IN = 1,
    CONTINUE_CHOOSE = 2,
    CONTINUE_ASK = 3,
    CONTINUE_LOAD = 4,
    CONTINUE_ERROR = 5,
    CONTINUE_LOADED = 6,
    CONTINUE_RESTORE = 7,
};

static void banner(uint16_t text) { sys_draw_text(28, 21, TEXT_NORMAL, 100, sys_system_text(text)); }
static bool pressed(uint8_t word) { return (g_pad1.pressed & g_button_map[word]) != 0; }

static void continue_list() {
    // The title choices darkened the screen and waited for that fade to end, so this request is
    // not dropped.
    sys_start_fade(FADE_BRIGHTEN);
    g_save_slot = 0;
    g_first_visible_slot = 0;
    if (sys_list_save_files() != 0) {
        sys_scan_save_slots();
        g_start_menu_state = CONTINUE_FADE_IN;
    } else {
        sys_play_sound_effect(SOUND_REFUSE);
        g_start_menu_error = START_MENU_NO_SAVES;
        g_start_menu_state = CONTINUE_ERROR;
    }
}

static void continue_fade_in() {
    banner(TEXT_CHOOSE_SLOT);
    sys_draw_save_slot_list(32, 48, 1);
    // No input is read until the fade is over, which also leaves the fade slot free for the one in
    // continue_loaded.
    if (!g_fade_busy) g_start_menu_state = CONTINUE_CHOOSE;
}

static void move_slot_cursor() {
    const uint16_t keys = sys_pad_repeat(g_pad1.pressed & (PAD_UP | PAD_DOWN));
    const uint32_t before = g_save_slot;
    if (keys & PAD_UP) {
        // The list stops at both ends and does not wrap; a press there leaves the slot unchanged
        // and so plays no sound.
        if (g_save_slot > 0) --g_save_slot;
        if (g_save_slot < g_first_visible_slot) g_first_visible_slot = g_save_slot;
    } else if (keys & PAD_DOWN) {
        if (g_save_slot < LAST_SLOT) ++g_save_slot;
        // Keeps the cursor on the last of the three visible rows: going from slot 2 to 3 with slot
        // 0 on top gives 3 - 2 = 1, so slots 1 to 3 show.
        if (g_save_slot >= g_first_visible_slot + VISIBLE_SLOTS) g_first_visible_slot = g_save_slot - (VISIBLE_SLOTS - 1);
    }
    if (g_save_slot != before) sys_play_sound_effect(SOUND_CURSOR);
}

static void continue_choose() {
    banner(TEXT_CHOOSE_SLOT);
    sys_draw_save_slot_list(32, 48, 1);
    move_slot_cursor();
    if (pressed(BUTTON_MENU_CONFIRM)) {
        if (g_save_slot_table[g_save_slot].directory_index != SAVE_SLOT_EMPTY) {
            sys_play_sound_effect(SOUND_CONFIRM);
            // Preselects 1, the answer that continue_ask takes as a yes to loading.
            g_subscreen_choice = 1;
            g_start_menu_state = CONTINUE_ASK;
        } else {
            sys_play_sound_effect(SOUND_REFUSE);
        }
    } else if (pressed(BUTTON_MENU_CANCEL)) {
        sys_play_sound_effect(SOUND_CANCEL);
        g_game_submode = START_MENU_TITLE_CHOICES;
        g_start_menu_state = 0;
    }
}

static void continue_ask() {
    banner(TEXT_LOAD_THIS);
    sys_draw_save_slot_list(32, 48, 0);
    if (!sys_run_confirm_choice()) return;
    g_start_menu_state = g_subscreen_choice == 1 ? CONTINUE_LOAD : CONTINUE_CHOOSE;
}

static void continue_load() {
    if (sys_load_save_slot() == SAVE_LOAD_OK) {
        g_start_menu_state = CONTINUE_LOADED;
    } else {
        // continue_error takes any kind other than START_MENU_NO_SAVES as a failed load.
        g_start_menu_error = SAVE_LOAD_ERROR_KIND;
        g_start_menu_state = CONTINUE_ERROR;
    }
}

static void continue_error() {
    banner(g_start_menu_error == START_MENU_NO_SAVES ? TEXT_NO_SAVES : TEXT_LOAD_FAILED);
    if (!pressed(BUTTON_MENU_CONFIRM)) return;
    sys_play_sound_effect(SOUND_CONFIRM);
    if (g_start_menu_error == START_MENU_NO_SAVES) {
        g_game_submode = START_MENU_TITLE_CHOICES;
        g_start_menu_state = 0;
    } else {
        g_game_submode = START_MENU_CONTINUE;
        // Goes back to choosing and not to the list state, which would put the cursor on slot 0
        // and scan the slots again.
        g_start_menu_state = CONTINUE_CHOOSE;
    }
}

static void continue_loaded() {
    sys_draw_save_slot_list(32, 48, 0);
    banner(TEXT_LOADING);
    sys_start_fade(FADE_DARKEN);
    g_restore_delay = RESTORE_DELAY;
    // Only a hold during this restore may give the second button map, not one of an earlier load.
    g_second_button_defaults = 0;
    g_start_menu_state = CONTINUE_RESTORE;
}

static void continue_restore() {
    // The list is drawn only while the fade is darkening it. The restore is called every frame
    // until it returns true, and it gets the buttons held now, not just the newly pressed ones.
    if (g_fade_busy) {
        sys_draw_save_slot_list(32, 48, 0);
        banner(TEXT_LOADING);
    }
    if (sys_restore_loaded_game(g_pad1.now, g_fade_busy != 0)) g_game_submode = START_MENU_START_GAME;
}

using ContinueFn = void (*)();
static const ContinueFn g_continue_table[] = {
    continue_list,     // 0
    continue_fade_in,  // 1
    continue_choose,   // 2
    continue_ask,      // 3
    continue_load,     // 4
    continue_error,    // 5
    continue_loaded,   // 6
    continue_restore,  // 7
};

void sys_run_continue() {
    sys_draw_menu_background(g_window_background);
    sys_draw_menu_frame(20, 18, 280, 19, g_window_colour);
    dispatch(g_continue_table, g_start_menu_state);
}
