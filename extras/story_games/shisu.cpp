// Game mode 10's mixing game: set-up, the opening and closing of its windows, the button row,
// the ingredient rows, the first press's animation, the score and the result for the story.
#include "extras/story_games/shisu.h"

#include <algorithm>
#include <iterator>

#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "core/ui/panel_painters.h"
#include "extras/story_games/story_windows.h"
#include "menus/menu_input.h"
#include "menus/subscreen_state.h"
#include "platform/dispatch.h"

// Runs a mixing game as five modes: set-up, open, play, close and result. In play, the button row
// and the ingredient rows hand control to each other through g_subscreen_state, and the first
// press runs an animation before it counts. g_shisu_state carries the amounts, the press count and
// the level from set-up to the score, and the panel window is given it too. Putting an ingredient
// in only moves it from on_hand to amounts; the inventory loses it in mini_shisu_result, and only
// if at least one press counted. The two objects are steered through their mode fields.
ShisuState g_shisu_state;

namespace {

constexpr uint8_t FADE_OUT = 2, FADE_IN = 3;
constexpr uint8_t WINDOW_TYPE = 1;
enum : uint8_t { W_CURSOR = 0, W_HELP = 1, W_BUTTONS = 2, W_PANEL = 3 };
enum : uint8_t { SLIDE_OUT = 1, SLIDE_IN = 2 };
enum : uint8_t { MODE_OPEN = 1, MODE_PLAY = 2, MODE_CLOSE = 3, MODE_RESULT = 4 };
enum : uint8_t { STATE_BUTTONS = 0, STATE_ROWS = 1, STATE_PROCESS = 2 };
// Indexes into k_items, amounts and on_hand, so the order here and in k_items must stay the same.
enum : uint8_t { I_77 = 0, I_35 = 1, I_36 = 2, I_86 = 3 };
constexpr uint8_t k_items[SHISU_INGREDIENTS] = {77, 35, 36, 86};
constexpr uint8_t BUTTON_ROW = 8;
// Stored in st.row when the cursor leaves the rows, so st.row must be checked before it is used as
// an index.
constexpr uint8_t NO_ROW = 255;
constexpr uint8_t MAX_AMOUNT = 20, MAX_PRESSES = 8;
constexpr uint16_t HELP_ROWS = 42, HELP_PROCESS = 43, HELP_FULL = 45, HELP_NONE = 46, HELP_NEED_35 = 47,
                   HELP_NEED_77 = 48, HELP_NEED_BOTH = 49;
constexpr uint16_t SOUND_FLASH = 512;
constexpr uint8_t FLASH_STEP = 8, FLASH_SOUND_LEVEL = 128, FLASH_TOP = 248;
constexpr uint8_t SUBSTEP_NOTHING_MADE = 5, SUBSTEP_MADE = 20;
constexpr uint8_t RESULT_FAILED = 1, RESULT_MADE = 2;

ShisuState& s() { return g_shisu_state; }
MenuWindow& window(uint8_t slot) { return g_menu_windows[slot]; }
ObjectHead& object(int i) { return g_shisu_objects[i]; }

void help(uint16_t text) { window(W_HELP).word[MW_TITLE] = text; }
void background() { sys_draw_menu_background(g_window_background); }
void refuse(uint16_t text) {
    sys_play_sound_effect(MENU_SOUND_REFUSE);
    help(text);
}

// Object 0 hangs 160 x scale units below object 1 once a press has counted.
void hang_object0() {
    if (s().process_count == 0) return;
    object(0).height = static_cast<int32_t>(static_cast<uint32_t>(object(1).height) +
                                            static_cast<uint32_t>(object(1).scale_x) * 2560u);
}

void set_both(uint8_t state) { object(0).mode = object(1).mode = state; }
// A nonzero parameter in both objects is taken as the end of a stage, so the slower one decides
// when the next begins.
bool both_done() { return object(0).parameter && object(1).parameter; }

// Every colour byte of both objects: the larger of its saved value and the flash level.
void flash_colours(uint8_t level) {
    uint8_t* colours[6] = {&object(1).colour_r, &object(1).colour_g, &object(1).colour_b,
                           &object(0).colour_r, &object(0).colour_g, &object(0).colour_b};
    // A byte saved as 96 stays at 96 while the level is 96 or less, then brightens with it. Level
    // 0 gives the saved colours back.
    for (int i = 0; i < 6; i++) *colours[i] = std::max(g_shisu_saved_colours[i], level);
}

int32_t at_least_0(int32_t v) { return v < 0 ? 0 : v; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up

void mini_count_shisu_items() {
    for (int i = 0; i < SHISU_INGREDIENTS; i++) s().on_hand[i] = sys_count_item(0, k_items[i], false);
}

uint8_t mini_shisu_level() {
    static const uint8_t k_bounds[] = {38, 40, 45, 50, 60, 65, 68};
    const uint8_t c = g_largest_catch[21];
    uint8_t level = 9;
    // Adds one for each bound reached, giving 9 to 16: a value of 47 reaches 38, 40 and 45 and
    // gives 12.
    for (uint8_t bound : k_bounds) level = static_cast<uint8_t>(level + (c >= bound ? 1 : 0));
    return level;
}

void mini_shisu_setup() {
    mini_count_shisu_items();
    s().column = 0;
    s().row = 0;
    s().process_count = 0;
    std::fill(std::begin(s().amounts), std::end(s().amounts), 0);
    s().level = mini_shisu_level();
    mini_shisu_place_objects();
    g_subscreen_state = 0;
    g_subscreen_substate = 0;
    g_subscreen_mode = MODE_OPEN;
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void mini_shisu_init_windows() {
    mini_open_story_window(W_CURSOR, WINDOW_TYPE, 0, 0, 0, 0).active = 0;
    mini_open_story_window(W_HELP, WINDOW_TYPE, 1, 20, -100, SLIDE_IN);
    MenuWindow& buttons = mini_open_story_window(W_BUTTONS, WINDOW_TYPE, 2, 112, -100, SLIDE_IN);
    buttons.bytes[MW_BUTTON_ROW] = BUTTON_ROW;
    buttons.bytes[MW_BUTTON_CURSOR] = NO_ROW;
    mini_open_story_window(W_PANEL, WINDOW_TYPE, 3, -120, 63, SLIDE_IN, &g_shisu_state).bytes[MW_PANEL_ROW] = NO_ROW;
}

void mini_shisu_open_windows() {
    sys_start_fade(FADE_IN);
    mini_shisu_init_windows();
    g_subscreen_state = 1;
}

void mini_shisu_wait_open() {
    background();
    if (g_fade_busy) return;
    help(HELP_PROCESS);
    g_subscreen_state = 0;
    g_subscreen_mode = MODE_PLAY;
}

void mini_shisu_open() {
    static const StoryStepFn k_states[] = {mini_shisu_open_windows, mini_shisu_wait_open};
    dispatch(k_states, g_subscreen_state);
}

void mini_shisu_close_windows() {
    window(W_CURSOR).active = 0;
    for (uint8_t w = W_HELP; w <= W_PANEL; w++) window(w).sub_state = SLIDE_OUT;
}

void mini_shisu_close_windows_fade() {
    background();
    sys_start_fade(FADE_OUT);
    mini_shisu_close_windows();
    g_subscreen_state = 1;
}

void mini_shisu_wait_close() {
    if (g_fade_busy) {
        background();
        return;
    }
    for (uint8_t w = W_HELP; w <= W_PANEL; w++) window(w).active = 0;
    g_subscreen_state = 0;
    g_subscreen_mode = MODE_RESULT;
}

void mini_shisu_close() {
    static const StoryStepFn k_states[] = {mini_shisu_close_windows_fade, mini_shisu_wait_close};
    dispatch(k_states, g_subscreen_state);
}

// ---------------------------------------------------------------------------------------------
// Play

void mini_shisu_button_row() {
    ShisuState& st = s();
    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN | MENU_KEY_LEFT | MENU_KEY_RIGHT);
    if (keys & (MENU_KEY_LEFT | MENU_KEY_RIGHT)) {
        // Flips between columns 0 and 1, so left and right do the same; the help ids 43 and 44
        // follow the column.
        st.column ^= 1;
        sys_play_sound_effect(MENU_SOUND_MOVE);
        help(static_cast<uint16_t>(HELP_PROCESS + st.column));
    } else if (keys & (MENU_KEY_UP | MENU_KEY_DOWN)) {
        sys_play_sound_effect(MENU_SOUND_CURSOR);
        help(HELP_ROWS);
        st.row = (keys & MENU_KEY_UP) ? 3 : 0;
        g_subscreen_state = STATE_ROWS;
    } else if (menu_confirm_pressed() && st.column == 0) {
        // The checks run from the highest count down. At 8 presses it refuses, from 1 to 7 it just
        // counts, and at 0 it needs items 77 and 35 and then starts the animation, whose last step
        // adds the first press.
        if (st.process_count >= MAX_PRESSES) {
            sys_play_sound_effect(MENU_SOUND_REFUSE);
        } else if (st.process_count >= 1) {
            st.process_count++;
            sys_play_sound_effect(MENU_SOUND_PICK);
        } else if (st.amounts[I_77] && st.amounts[I_35]) {
            sys_play_sound_effect(MENU_SOUND_PICK);
            g_subscreen_state = STATE_PROCESS;
            g_subscreen_substate = 0;
        } else {
            refuse(HELP_NEED_BOTH);
        }
    } else if (menu_confirm_pressed() || menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_PICK);
        g_subscreen_state = 0;
        g_subscreen_mode = MODE_CLOSE;
    }
    MenuWindow& cursor = window(W_CURSOR);
    cursor.active = 1;
    cursor.x = static_cast<int16_t>(window(W_BUTTONS).x + 48 * st.column);
    cursor.y = static_cast<int16_t>(window(W_BUTTONS).y + 4);
    hang_object0();
}

namespace {

// Puts one of row `row`'s item in, after the row's checks in order.
void put_in(uint8_t row) {
    ShisuState& st = s();
    if (row == I_36 && st.amounts[I_35] == 0) return refuse(HELP_NEED_35);
    if (row == I_86 && st.amounts[I_77] == 0) return refuse(HELP_NEED_77);
    if (st.on_hand[row] == 0) return refuse(HELP_NONE);
    const uint8_t limit = row == I_77 ? 1 : MAX_AMOUNT;
    if (st.amounts[row] >= limit) return refuse(HELP_FULL);
    if (row == I_77) object(0).mode = 1;
    // Only the first one sets object 1's mode; later ones leave it alone, so adding more after a
    // press does not start it over.
    if (row == I_35 && st.amounts[row] == 0) object(1).mode = 1;
    st.amounts[row]++;
    st.on_hand[row]--;
    sys_play_sound_effect(MENU_SOUND_PICK);
}

}  // namespace

void mini_shisu_ingredient_rows() {
    ShisuState& st = s();
    // Must come before put_in: a refusal's message, set later in this call, then stays until the
    // next press.
    if (menu_pressed()) help(HELP_ROWS);
    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN);
    auto leave_rows = [&] {
        help(static_cast<uint16_t>(HELP_PROCESS + st.column));
        st.row = NO_ROW;
        g_subscreen_state = STATE_BUTTONS;
    };
    if (keys & MENU_KEY_UP) {
        sys_play_sound_effect(MENU_SOUND_CURSOR);
        // The test comes before the change: stepping up from 0 would wrap the byte to 255, which
        // is NO_ROW, without handing control back.
        if (st.row == 0) leave_rows();
        else st.row--;
    } else if (keys & MENU_KEY_DOWN) {
        sys_play_sound_effect(MENU_SOUND_CURSOR);
        if (st.row >= 3) leave_rows();
        else st.row++;
    } else if (menu_cancel_pressed()) {
        // The cursor stays on the rows.
    } else if (menu_confirm_pressed() && st.row < SHISU_INGREDIENTS) {
        put_in(st.row);
    }
    window(W_PANEL).bytes[MW_PANEL_ROW] = st.row;
    MenuWindow& cursor = window(W_CURSOR);
    cursor.bytes[MW_PANEL_ROW] = st.row;
    if (st.row != NO_ROW) {
        cursor.active = 1;
        cursor.x = static_cast<int16_t>(window(W_PANEL).x + 7);
        cursor.y = static_cast<int16_t>(window(W_PANEL).y + 13 * (st.row + 2));
    }
    hang_object0();
}

void mini_shisu_process_start() {
    set_both(2);
    g_subscreen_substate++;
}

void mini_shisu_process_settle() {
    if (!both_done()) return;
    set_both(3);
    g_subscreen_substate++;
}

void mini_shisu_process_move() {
    if (!both_done()) return;
    set_both(4);
    const uint8_t saved[6] = {object(1).colour_r, object(1).colour_g, object(1).colour_b,
                              object(0).colour_r, object(0).colour_g, object(0).colour_b};
    // The flash overwrites the live colours, so they are saved first. The order, object 1 then
    // object 0, must match the one in flash_colours.
    std::copy(std::begin(saved), std::end(saved), g_shisu_saved_colours);
    g_subscreen_timer = 0;
    g_subscreen_substate++;
}

void mini_shisu_flash_up() {
    uint8_t& level = g_subscreen_timer;
    flash_colours(level);
    // The level climbs in eights from 0, so this matches once, on the 17th call; a sound level
    // that is not a multiple of 8 would never play.
    if (level == FLASH_SOUND_LEVEL) sys_play_sound_effect(SOUND_FLASH);
    level = static_cast<uint8_t>(level + FLASH_STEP);
    // 248 + 8 wraps the byte to 0, which marks the top after 32 calls; the level is put back to
    // 248 for the way down.
    if (level == 0) {
        level = FLASH_TOP;
        g_subscreen_substate++;
    }
}

void mini_shisu_flash_down() {
    uint8_t& level = g_subscreen_timer;
    flash_colours(level);
    level = static_cast<uint8_t>(level - FLASH_STEP);
    if (level != 0) return;
    flash_colours(0);  // the saved colours back
    object(0).mode = 5;
    object(1).mode = 1;
    // Reached only from a count of 0, so this makes it 1; later presses skip the animation.
    s().process_count++;
    g_subscreen_state = STATE_BUTTONS;
    g_subscreen_substate = 0;
}

void mini_shisu_process() {
    static const StoryStepFn k_steps[] = {mini_shisu_process_start, mini_shisu_process_settle, mini_shisu_process_move,
                                          mini_shisu_flash_up, mini_shisu_flash_down};
    dispatch(k_steps, g_subscreen_substate);
}

void mini_shisu_play() {
    static const StoryStepFn k_states[] = {mini_shisu_button_row, mini_shisu_ingredient_rows, mini_shisu_process};
    background();
    dispatch(k_states, g_subscreen_state);
    // Run after the state's step, so a mode it has just set is there for the objects in the same
    // call.
    mini_shisu_run_object1();
    mini_shisu_run_object0();
}

// ---------------------------------------------------------------------------------------------
// Score and result

int32_t mini_shisu_score() {
    ShisuState& st = s();
    const int32_t L = st.level, a = st.amounts[I_35], b = st.amounts[I_36], c = st.amounts[I_86];
    const int32_t R = st.process_count;
    const int32_t d1 = a - R;
    // Best when a exceeds the presses by four fifths of the level: at level 10, 4 more gives 50, 8
    // gives 100 and 12 gives 50. Set-up makes the level at least 9, so the divisor is not 0.
    const int32_t r1 = 4 * L - 5 * d1 > 0 ? 500 * d1 / (4 * L) : 200 - 500 * d1 / (4 * L);
    // Best at one b to four a; the a == 0 case avoids a division by zero.
    const int32_t r2 = a == 0 ? 0 : a - 4 * b > 0 ? 400 * b / a : 200 - 400 * b / a;
    // Two presses give 100, one or three give 75, and six or more end at 0.
    const int32_t r3 = R < 2 ? 50 + 25 * R : 150 - 25 * R;
    const int32_t n = c - R + a, d4 = b + L;
    const int32_t r4 = d4 == 0 ? 0 : d4 - n > 0 ? 100 * n / d4 : 200 - 100 * n / d4;
    st.ratios[0] = at_least_0(r1);
    st.ratios[1] = at_least_0(r2);
    st.ratios[2] = at_least_0(r3);
    st.ratios[3] = at_least_0(r4);
    st.score = (10 * L * st.ratios[0] + a * ((st.ratios[1] * st.ratios[2]) / 100) + 16 * st.ratios[3]) / 100;
    return st.score;
}

uint8_t mini_shisu_result_class(int32_t score) {
    static const int32_t k_bounds[] = {90, 120, 150, 170, 180};
    uint8_t result = 0;
    // A score of 124 reaches 90 and 120 and gives class 2; 51 to 89 gives 0, and 180 or more gives
    // 5.
    for (int32_t bound : k_bounds) result = static_cast<uint8_t>(result + (score >= bound ? 1 : 0));
    return result;
}

void mini_shisu_result() {
    ShisuState& st = s();
    // Leaving without a counted press costs nothing, whatever was put in.
    if (st.process_count == 0) {
        g_scene_substep = SUBSTEP_NOTHING_MADE;
    } else {
        for (int i = 0; i < SHISU_INGREDIENTS; i++) sys_remove_item(0, k_items[i], st.amounts[i]);
        g_scene_substep = SUBSTEP_MADE;
        const int32_t score = mini_shisu_score();
        // At 50 or less g_shisu_result_class is left as it was, so it describes this mix only
        // alongside RESULT_MADE.
        if (score <= 50) {
            g_script_scratch[3] = RESULT_FAILED;
        } else {
            g_script_scratch[3] = RESULT_MADE;
            g_shisu_result_class = mini_shisu_result_class(score);
        }
    }
    sys_close_all_menu_windows();
    g_game_submode++;
}

void mini_run_shisu_game() {
    static const StoryStepFn k_modes[] = {mini_shisu_setup, mini_shisu_open, mini_shisu_play, mini_shisu_close,
                                          mini_shisu_result};
    dispatch(k_modes, g_subscreen_mode);
}
