// The settings screen and its text table.
#include "core/flow/settings_screen.h"

#include <cstdio>
#include <cstring>

#include "core/flow/game_loop.h"
#include "core/ui/message_window.h"
#include "core/ui/pad_repeat.h"
#include "core/ui/panel_painters.h"
#include "core/media/sound_driver.h"
#include "core/flow/start_menu.h"
#include "core/data/table_file.h"
#include "core/ui/text.h"
#include "core/ui/window_toolkit.h"
#include "core/flow/transitions.h"
#include "core/ui/subscreen_state.h"
#include "platform/dispatch.h"
#include "platform/input.h"

// The third action uses word 6, so screen order is not word order. Words 5, 7 and 8 are not
// listed, so assigning and resetting leave their buttons alone, apart from the FIXED_BITS of word
// 7.
const uint8_t g_key_action_words[KEY_ACTION_COUNT] = {0, 1, 6, 2, 3, 4};
uint8_t g_settings_texts[SETTINGS_TEXT_COUNT][SETTINGS_TEXT_SIZE + 1];

// The old texts are cleared only after the table has been read, so a failed read leaves them as
// they were.
const char* sys_load_settings_table() {
    static const TableShape shape{SETTINGS_TEXT_TABLE_FILE, SETTINGS_TEXT_SIZE, SETTINGS_TEXT_COUNT,
                                  SETTINGS_TEXT_COUNT};
    TableFile t;
    if (sys_read_table(shape, &t) != TBL_OK) return shape.name;
    std::memset(g_settings_texts, 0, sizeof g_settings_texts);  // the extra byte ends a full text
    for (uint32_t i = 0; i < SETTINGS_TEXT_COUNT; i++) sys_table_record(t, i, g_settings_texts[i], SETTINGS_TEXT_SIZE);
    return nullptr;
}

constexpr uint8_t FADE_DARKEN = 0;
constexpr uint8_t FADE_BRIGHTEN = 1;
// Also the greatest distance from rest: at 5 the top parts stand 80 pixels up and the option list
// 320 pixels left.
constexpr uint8_t SLIDE_FRAMES = 5;
constexpr uint8_t LARGE_VALUE_DELAY = 3;
constexpr uint8_t BUTTON_ROW_SETTINGS = 6;
constexpr uint16_t DIRECTIONS = PAD_UP | PAD_DOWN | PAD_LEFT | PAD_RIGHT;
// Bits 2 to 7 without a gap. button_index and g_key_letters count from 0x04 and rely on this.
constexpr uint16_t ASSIGNABLE = 0x04 | 0x08 | 0x10 | 0x20 | 0x40 | 0x80;
// Kept in the field action's and the menu confirm's words whatever is assigned.
constexpr uint16_t FIXED_BITS = 0x01 | 0x02;

// OPEN_FADE leads on to OPEN_WAIT. Nothing here sets OPEN_SLIDE: whoever opens the screen that way
// must also set the timer to SLIDE_FRAMES and choose the cursor row.
enum : uint8_t { OPEN_FADE = 0, OPEN_WAIT = 1, OPEN_SLIDE = 2 };

// Cursor rows 0 to 13 take texts 188 to 201, so 202 is the first number free for a special case. A
// new cursor row would run into it.
enum : uint16_t {
    TEXT_HELP = 188,           // + cursor row
    TEXT_HELP_DASH_AUTO = 202, // the dash row while auto-run is on
};

static bool in_start_menu() { return !g_game_loop_running && g_game_submode == START_MENU_SETTINGS; }
static bool pressed(uint8_t word) { return (g_pad1.pressed & g_button_map[word]) != 0; }

// ---------------------------------------------------------------------------------------------
// The options

// By option row 2..6: its byte in the game state and how many values it takes.
struct OptionRow {
    uint8_t* value;
    uint8_t count;
};
static OptionRow option_row(uint8_t row) {
    switch (row) {
    case SETTINGS_ROW_TEXT_SPEED: return {&g_text_speed, 3};
    case SETTINGS_ROW_WINDOW_COLOUR: return {&g_window_colour, 4};
    case SETTINGS_ROW_BACKGROUND: return {&g_window_background, 4};
    case SETTINGS_ROW_TOGGLE: return {&g_settings_toggle, 2};
    case SETTINGS_ROW_AUTO_RUN: return {&g_auto_run, 2};
    // A row without values gets count 0, so draw_option_list draws only its label, and a null
    // pointer, on which change_option returns.
    default: return {nullptr, 0};
    }
}

static void reset_settings() {
    g_window_colour = 0;
    g_window_background = 0;
    g_settings_toggle = 0;
    g_auto_run = 0;
    g_game_state.settings_spare[0] = 0;
    g_game_state.settings_spare[1] = 0;
    g_text_speed = 1;
    // In screen order, so the third value, 0x40, goes to word 6. The first is 0x20 with FIXED_BITS
    // already in it, since this path does not go through assign_action_button, which would add
    // them.
    static const uint16_t k_default_action_buttons[KEY_ACTION_COUNT] = {0x23, 0x80, 0x40, 0x10, 0x08, 0x04};
    for (int i = 0; i < KEY_ACTION_COUNT; i++) g_button_map[g_key_action_words[i]] = k_default_action_buttons[i];
}

// Gives the action one button and hands its old one to the action that held the new one, so that
// no action is left without. With the defaults, pressing 0x80 on the first action turns its 0x23
// into 0x20, gives 0x20 to the dash word and ends with 0x83 in the first.
static void assign_action_button(int action, uint16_t buttons) {
    // The fixed bits come off before the exchange; otherwise the field action's old word would
    // carry them into another action. They go back on at the end.
    g_button_map[BUTTON_FIELD_ACTION] &= static_cast<uint16_t>(~FIXED_BITS);
    g_button_map[BUTTON_MENU_CONFIRM] &= static_cast<uint16_t>(~FIXED_BITS);
    // Keeps only the lowest of several buttons pressed in one frame: 0x30 gives 0x10.
    const auto b = static_cast<uint16_t>(buttons & -buttons);
    uint16_t& mine = g_button_map[g_key_action_words[action]];
    for (int i = 0; i < KEY_ACTION_COUNT; i++) {
        uint16_t& other = g_button_map[g_key_action_words[i]];
        // The first holder is enough while no two actions share a button. If the action already
        // has this button, it finds itself and nothing changes.
        if (other & b) {
            other = mine;
            break;
        }
    }
    // Must follow the loop, which still needs the old value of this word for the other action.
    mine = b;
    g_button_map[BUTTON_FIELD_ACTION] |= FIXED_BITS;
    g_button_map[BUTTON_MENU_CONFIRM] |= FIXED_BITS;
}

// ---------------------------------------------------------------------------------------------
// Drawing

// How far the parts stand from their places during a slide (frames left of it).
static uint8_t slide_frames() {
    // The opening slide counts the timer down to 0 and the closing one counts it up from 0, so in
    // both it is the distance from rest. In other states the timer means something else and must
    // not move the parts.
    if (g_subscreen_substate == SETTINGS_OPEN && g_subscreen_step3 == OPEN_SLIDE) return g_subscreen_timer;
    if (g_subscreen_substate == SETTINGS_CLOSE && !in_start_menu()) return g_subscreen_timer;
    return 0;
}

// The small text is set 2 pixels lower to line up with large text given the same y.
static void text_at(int x, int y, uint8_t attribute, const uint8_t* text, bool large) {
    if (large) sys_draw_text(static_cast<uint16_t>(x), static_cast<uint16_t>(y), attribute, 100, text);
    else sys_draw_small_text(static_cast<uint16_t>(x), static_cast<uint16_t>(y + 2), attribute, 100, text);
}

static void draw_option_list(int x, int y) {
    for (uint8_t row = SETTINGS_ROW_TEXT_SPEED; row <= SETTINGS_ROW_KEYS; row++) {
        const int row_y = y + 15 * (row - SETTINGS_ROW_TEXT_SPEED);
        const bool under_cursor = g_subscreen_cursor == row;
        text_at(x, row_y, under_cursor ? TEXT_HIGHLIGHT : TEXT_NORMAL,
                g_settings_texts[SETTINGS_TEXT_ROW_LABELS + row - SETTINGS_ROW_TEXT_SPEED], true);
        const OptionRow option = option_row(row);
        for (uint8_t v = 0; v < option.count; v++) {
            const bool current = *option.value == v;
            // The chosen value grows only once the cursor has rested on its row for three frames;
            // to_options restarts that count for every row entered.
            const bool large = current && under_cursor && g_subscreen_timer >= LARGE_VALUE_DELAY &&
                               g_subscreen_substate == SETTINGS_OPTIONS;
            // Each row owns four name slots even if it uses two, so the third value row (4) with
            // value 3 reads text 6 + 4 x 2 + 3 = 17.
            const int text = SETTINGS_TEXT_VALUES + SETTINGS_VALUE_SLOTS * (row - SETTINGS_ROW_TEXT_SPEED) + v;
            text_at(x + 96 + 40 * v, row_y, current ? TEXT_HIGHLIGHT : TEXT_NORMAL, g_settings_texts[text], large);
        }
    }
}

// The order in which a word's buttons are looked for when it is shown.
static const uint16_t k_shown_button_order[6] = {0x20, 0x40, 0x10, 0x80, 0x04, 0x08};

// Expects a single bit from 0x04 to 0x80: 0x04 gives 0, 0x20 gives 3, 0x80 gives 5. The result
// indexes both the button symbols and g_key_letters.
static int button_index(uint16_t bit) {
    int n = 0;
    while (bit > 0x04) {
        bit >>= 1;
        n++;
    }
    return n;
}

// By button 0x04 .. 0x80 (bit 2 .. 7): the name of the first key of the table in force that gives
// it, so that a TARN.CFG of the player's own is shown as it plays; "-" when no key gives it. Taken
// afresh each time the list is drawn.
static const char* g_key_letters[6];

static void take_key_letters() {
    for (int n = 0; n < 6; n++) {
        const uint16_t key = plat_key_giving(static_cast<uint16_t>(0x04 << n));
        g_key_letters[n] = key ? plat_key_name(key) : "-";
    }
}

// A one-character name stands in the 12 x 12 font; a longer one in the 8 x 8 font, which fits two
// into the 20 pixels up to the box's edge where the large one fits only one.
static void draw_key_letter(int n, int16_t y) {
    const char* name = g_key_letters[n];
    if (name[1]) sys_draw_ascii_small(272, static_cast<int16_t>(y + 3), 0, name);
    else sys_draw_ascii_large(272, y, 0, name);
}

// The list stands over the values of the option rows below the second; its box hides them, so
// that no two texts are drawn over each other.
constexpr int16_t ACTION_BOX_X = 160, ACTION_BOX_Y = 92, ACTION_BOX_W = 132, ACTION_BOX_H = 114;

static void draw_action_list() {
    sys_draw_window_box(ACTION_BOX_X, ACTION_BOX_Y, ACTION_BOX_W, ACTION_BOX_H, 0, g_window_colour);
    take_key_letters();
    for (int i = 0; i < KEY_ACTION_COUNT; i++) {
        const int y = 98 + 18 * i;
        const uint8_t attribute = g_subscreen_cursor == SETTINGS_ROW_FIRST_ACTION + i ? TEXT_HIGHLIGHT : TEXT_NORMAL;
        text_at(168, y, attribute, g_settings_texts[SETTINGS_TEXT_ACTIONS + i], true);
        text_at(232, y, TEXT_NORMAL, g_settings_texts[SETTINGS_TEXT_DIVIDER], true);
        const uint16_t word = g_button_map[g_key_action_words[i]];
        bool shown = false;
        // Only the first match is shown, so a word of 0x23 appears as button 0x20 alone; its two
        // fixed bits are not in the order list.
        for (uint16_t bit : k_shown_button_order) {
            if (!(word & bit)) continue;
            const int n = button_index(bit);
            text_at(248, y, attribute, g_settings_texts[SETTINGS_TEXT_BUTTONS + n], true);
            draw_key_letter(n, static_cast<int16_t>(y));
            shown = true;
            break;
        }
        // A word with none of the six buttons but with select gets a symbol made of three 8-pixel
        // cells side by side. A word with neither leaves the place blank.
        if (!shown && (word & PAD_SELECT))
            for (int c = 0; c < 3; c++) sys_draw_cell_sprite8(static_cast<int16_t>(248 + 8 * c), static_cast<int16_t>(y + 2), static_cast<uint8_t>(c), 0, 0x7800, 128);
    }
}

static void draw_screen() {
    const int slide = slide_frames();
    sys_draw_menu_background(g_window_background);
    // Frame, help text and button row all move by 16 pixels a frame, so they stay together; the
    // option list comes in from the left at 64.
    sys_draw_menu_frame(20, static_cast<int16_t>(16 - 16 * slide), 280, 19, g_window_colour);
    uint16_t help = static_cast<uint16_t>(TEXT_HELP + g_subscreen_cursor);
    // The second action is the dash, whose ordinary help gives way to another text while auto-run
    // is on.
    if (g_subscreen_cursor == SETTINGS_ROW_FIRST_ACTION + 1 && g_auto_run) help = TEXT_HELP_DASH_AUTO;
    sys_draw_text(28, static_cast<uint16_t>(19 - 16 * slide), TEXT_NORMAL, 100, sys_system_text(help));
    draw_option_list(28 - 64 * slide, 64);
    sys_draw_button_row(112, static_cast<int16_t>(38 - 16 * slide), BUTTON_ROW_SETTINGS, g_subscreen_cursor);
}

// ---------------------------------------------------------------------------------------------
// States

static void to_top_row() {
    g_subscreen_cursor = SETTINGS_ROW_LEAVE;
    g_subscreen_substate = SETTINGS_TOP_ROW;
}

static void to_options(uint8_t row) {
    g_subscreen_cursor = row;
    g_subscreen_timer = 0;
    g_subscreen_substate = SETTINGS_OPTIONS;
}

static void to_close() {
    // The closing slide counts up from 0. In the start menu the 0 also matters: settings_close
    // changes the submode before the frame is drawn, so slide_frames then reads the timer, and any
    // other value would shift the screen.
    g_subscreen_timer = 0;
    g_subscreen_substate = SETTINGS_CLOSE;
}

// The start menu calls to_close directly instead, since it leaves by a fade and has no slide to
// sound.
static void close_from_camp_menu() {
    sys_play_sound_effect(SOUND_CANCEL);
    sys_play_sound_effect(SOUND_SLIDE);
    to_close();
}

static void settings_open() {
    switch (g_subscreen_step3) {
    case OPEN_FADE:
        sys_start_fade(FADE_BRIGHTEN);
        g_subscreen_cursor = SETTINGS_ROW_LEAVE;
        g_subscreen_step3 = OPEN_WAIT;
        break;
    case OPEN_WAIT:
        if (!g_fade_busy) g_subscreen_substate = SETTINGS_TOP_ROW;
        break;
    case OPEN_SLIDE:
        // Heard once, as the timer leaves SLIDE_FRAMES in this same call. Drawing comes after the
        // step, so the first frame shows distance 4 and the last, already in the top-row state,
        // shows 0.
        if (g_subscreen_timer == SLIDE_FRAMES) sys_play_sound_effect(SOUND_SLIDE);
        if (g_subscreen_timer > 0) --g_subscreen_timer;
        if (g_subscreen_timer == 0) g_subscreen_substate = SETTINGS_TOP_ROW;
        break;
    default:
        break;
    }
}

static void settings_top_row() {
    const uint16_t keys = sys_pad_repeat(g_pad1.pressed & DIRECTIONS);
    if (keys & (PAD_LEFT | PAD_RIGHT)) {
        // With only two cells in the row, left and right both mean the other one.
        g_subscreen_cursor = g_subscreen_cursor == SETTINGS_ROW_LEAVE ? SETTINGS_ROW_DEFAULTS : SETTINGS_ROW_LEAVE;
        sys_play_sound_effect(SOUND_CURSOR);
    } else if (keys & PAD_UP) {
        to_options(SETTINGS_ROW_KEYS);
        sys_play_sound_effect(SOUND_CURSOR_ROW);
        // Without this return a confirm pressed in the same frame would find the cursor off the
        // leave cell and reset the settings.
        return;
    } else if (keys & PAD_DOWN) {
        to_options(SETTINGS_ROW_TEXT_SPEED);
        sys_play_sound_effect(SOUND_CURSOR_ROW);
        return;
    }
    // A left or right step does not return, so a confirm in the same frame acts on the cell just
    // reached.
    if (pressed(BUTTON_MENU_CONFIRM)) {
        if (g_subscreen_cursor == SETTINGS_ROW_LEAVE) {
            if (in_start_menu()) to_close();
            else close_from_camp_menu();
        } else {
            sys_play_sound_effect(SOUND_CONFIRM);
            reset_settings();
        }
    } else if (in_start_menu()) {
        if (g_pad1.pressed & PAD_START) to_close();
    } else if (pressed(BUTTON_MENU_CANCEL)) {
        close_from_camp_menu();
    }
}

static void change_option(uint8_t row, uint16_t keys) {
    const OptionRow option = option_row(row);
    if (!option.value || !(keys & (PAD_LEFT | PAD_RIGHT))) return;
    uint8_t& v = *option.value;
    // Two-valued rows flip on either key; longer ones wrap, so of four values right goes from 3 to
    // 0 and left from 0 to 3. A value beyond the count comes back into range: 7 becomes 0 or 3.
    if (option.count == 2) v = v ? 0 : 1;
    else if (keys & PAD_RIGHT) v = static_cast<uint8_t>(v + 1 >= option.count ? 0 : v + 1);
    else v = static_cast<uint8_t>(v == 0 || v >= option.count ? option.count - 1 : v - 1);
    sys_play_sound_effect(SOUND_CURSOR);
}

static void settings_options() {
    if (g_subscreen_timer < LARGE_VALUE_DELAY) ++g_subscreen_timer;
    const uint16_t now = g_pad1.pressed;
    if (pressed(BUTTON_MENU_CANCEL) || (now & PAD_START)) {
        sys_play_sound_effect(SOUND_CANCEL);
        to_top_row();
        return;
    }
    // Only up and down go through sys_pad_repeat; the value change below takes left and right
    // straight from the pressed mask.
    const uint16_t keys = sys_pad_repeat(now & (PAD_UP | PAD_DOWN));
    if (keys & (PAD_UP | PAD_DOWN)) {
        sys_play_sound_effect(SOUND_CURSOR_ROW);
        const int row = g_subscreen_cursor + ((keys & PAD_UP) ? -1 : 1);
        // Both ends lead to the top row. Down from the keys row gives 8, which is the first
        // action's row number and must not be entered as an option.
        if (row < SETTINGS_ROW_TEXT_SPEED || row > SETTINGS_ROW_KEYS) to_top_row();
        else to_options(static_cast<uint8_t>(row));
        return;
    }
    if (g_subscreen_cursor == SETTINGS_ROW_KEYS) {
        if (pressed(BUTTON_MENU_CONFIRM) || (now & (PAD_LEFT | PAD_RIGHT))) {
            g_subscreen_cursor = SETTINGS_ROW_FIRST_ACTION;
            g_subscreen_substate = SETTINGS_KEYS;
            sys_play_sound_effect(SOUND_CURSOR);
        }
        return;
    }
    change_option(g_subscreen_cursor, now);
}

static void settings_keys() {
    const uint16_t now = g_pad1.pressed;
    const int action = g_subscreen_cursor - SETTINGS_ROW_FIRST_ACTION;
    // Assignable buttons come first and the confirm and cancel words are not consulted, because
    // any of these buttons may be the one being assigned. The list is left by left, right or
    // start.
    if (now & ASSIGNABLE) {
        sys_play_sound_effect(SOUND_ASSIGN);
        if (action >= 0 && action < KEY_ACTION_COUNT) assign_action_button(action, now & ASSIGNABLE);
    } else if (now & (PAD_UP | PAD_DOWN)) {
        int row = g_subscreen_cursor + ((now & PAD_UP) ? -1 : 1);
        sys_play_sound_effect(SOUND_CURSOR_ROW);
        // The list wraps within its own rows: down from 13 gives 14 and lands on 8, up from 8
        // lands on 13.
        if (row < SETTINGS_ROW_FIRST_ACTION || row > SETTINGS_ROW_LAST_ACTION) {
            row = row < SETTINGS_ROW_FIRST_ACTION ? SETTINGS_ROW_LAST_ACTION : SETTINGS_ROW_FIRST_ACTION;
            sys_play_sound_effect(SOUND_CURSOR_ROW);
        }
        g_subscreen_cursor = static_cast<uint8_t>(row);
    } else if (now & (PAD_LEFT | PAD_RIGHT)) {
        sys_play_sound_effect(SOUND_CURSOR);
        to_options(SETTINGS_ROW_KEYS);
    } else if (now & PAD_START) {
        sys_play_sound_effect(SOUND_CANCEL);
        to_top_row();
    }
}

static void settings_close() {
    if (in_start_menu()) {
        sys_start_fade(FADE_DARKEN);
        g_game_submode = START_MENU_START_GAME;
        return;
    }
    // Once the slide is complete nothing more happens, so g_subscreen_state is advanced a single
    // time even if this state runs again.
    if (g_subscreen_timer >= SLIDE_FRAMES) return;
    if (++g_subscreen_timer == SLIDE_FRAMES) ++g_subscreen_state;
}

using SettingsFn = void (*)();
// Indexed by g_subscreen_substate, so the order must match the SETTINGS_OPEN to SETTINGS_CLOSE
// values.
static const SettingsFn g_settings_table[] = {
    settings_open,     // 0
    settings_top_row,  // 1
    settings_options,  // 2
    settings_keys,     // 3
    settings_close,    // 4
};

void sys_run_settings_screen() {
    // The state runs before the drawing, so the picture shows this frame's result; a state entered
    // now gets its own first step in the next frame.
    dispatch(g_settings_table, g_subscreen_substate);
    draw_screen();
    // After the screen's background, which would cover it on the same layer; it shows the
    // buttons as this frame's keys left them.
    if (g_subscreen_substate == SETTINGS_KEYS) draw_action_list();
}
