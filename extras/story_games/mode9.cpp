// Game mode 9's frame, its entry and leave steps and the training results screen.
#include "extras/story_games/mode9.h"

#include <cstdio>
#include <cstring>

#include "battle/species/boss_memory.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/commit.h"
#include "core/party/characters.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "core/ui/panel_painters.h"
#include "core/ui/text.h"
#include "core/ui/window_toolkit.h"
#include "extras/extras.h"
#include "extras/story_games/story_windows.h"
#include "menus/subscreen_state.h"
#include "platform/dispatch.h"
#include "platform/input.h"
#include "platform/packets.h"

// Runs game mode 9 one step per call: g_subscreen_mode picks enter, leave, the equipment screen or
// the results screen, and g_subscreen_state and g_subscreen_substate pick the step inside a
// screen. Both screens end by setting mode 1, whose step closes the windows and moves
// g_game_submode on. The results screen goes through fade-in, applying the gains, counting and
// fade-out. The gains reach the character record once, before the counting starts, so the counting
// changes only what is shown.
uint32_t g_bate_shown[BATE_ROWS];
uint32_t g_bate_target[BATE_ROWS];

namespace {

constexpr uint8_t FADE_OUT = 2, FADE_IN = 3;
constexpr uint8_t MODE_LEAVE = 1, MODE_EQUIP = 2;
// One step per row of g_bate_shown, in the same order. The damage rows move by 3 a call, so a
// target of 10 shows 3, 6, 9 and then 10.
constexpr uint32_t k_count_steps[BATE_ROWS] = {1, 3, 3, 1, 1, 1};
constexpr uint16_t TEXT_TITLE = 231, TEXT_COUNTER = 232, TEXT_GAIN = 235, TEXT_NOTE = 239, TEXT_ARROW = 240;

// Borrows the shared cursor byte as the index of the row being counted. The equipment screen uses
// the same byte for its chosen row, so mini_bate_apply_results zeroes it before counting starts.
uint8_t& count_row() { return g_subscreen_cursor; }

// Taking less damage earns the smaller gain: 49 gives 2, 50 and 79 give 4, 80 gives 6.
uint8_t tier_of(uint32_t damage_taken) { return damage_taken < 50 ? 2 : damage_taken < 80 ? 4 : 6; }

void ascii_large(int x, int y, const char* format, uint32_t value) {
    char s[16];
    std::snprintf(s, sizeof s, format, static_cast<unsigned>(value));
    sys_draw_ascii_large(static_cast<int16_t>(x), static_cast<int16_t>(y), 0, s);
}

void line(int x0, int y0, int x1, int y1) {
    auto* l = reinterpret_cast<PrimFlatLine*>(g_prim_cursor);
    plat_init_flat_line(l);
    l->head.r = l->head.g = l->head.b = 128;
    l->v[0].x = static_cast<float>(x0);
    l->v[0].y = static_cast<float>(y0);
    l->v[1].x = static_cast<float>(x1);
    l->v[1].y = static_cast<float>(y1);
    sys_commit_primitive(1, sizeof(PrimFlatLine));
}

void background() { sys_draw_menu_background(g_window_background); }

}  // namespace

void mini_bate_fade_in() {
    sys_start_fade(FADE_IN);
    g_subscreen_substate++;
}

void mini_bate_enter() {
    // Variant 0 gives mode 2, the equipment screen, and variant 1 gives mode 3, the results. The
    // table in mini_run_mode9_game ends there.
    g_subscreen_mode = static_cast<uint8_t>(MODE_EQUIP + g_bate_variant);
    g_subscreen_state = 0;
    g_subscreen_substate = 0;
}

void mini_bate_leave() {
    sys_close_all_menu_windows();
    g_game_submode++;
}

// ---------------------------------------------------------------------------------------------
// Results

void mini_bate_draw_plus(int16_t x, int16_t y) {
    line(x + 5, y, x + 5, y + 10);
    line(x, y + 5, x + 10, y + 5);
}

void mini_bate_draw_results() {
    sys_draw_window_box(51, 47, 220, 140, 0, g_window_colour);
    sys_draw_glyph_frame(47, 43, 26, 16);
    sys_draw_text(124, 61, TEXT_NORMAL, 255, sys_system_text(TEXT_TITLE));
    for (int r = 0; r < 3; r++) {
        const int y = 85 + 32 * r;
        sys_draw_text(61, static_cast<uint16_t>(y), TEXT_NORMAL, 255, sys_system_text(static_cast<uint16_t>(TEXT_COUNTER + r)));
        ascii_large(61, y + 13, "%7u", g_bate_shown[r]);
        sys_draw_text(203, static_cast<uint16_t>(y), TEXT_NORMAL, 255, sys_system_text(static_cast<uint16_t>(TEXT_GAIN + r)));
        ascii_large(203, y + 13, "%4u", g_bate_shown[3 + r]);
        mini_bate_draw_plus(203, static_cast<int16_t>(y + 13));
    }
    sys_draw_text(145, 98, TEXT_NORMAL, 255, sys_system_text(TEXT_ARROW));
    sys_draw_small_text(145, 134, TEXT_NORMAL, 255, sys_system_text(TEXT_NOTE));
    sys_draw_small_text(145, 166, TEXT_NORMAL, 255, sys_system_text(TEXT_NOTE));
}

void mini_bate_apply_results() {
    std::memset(g_bate_shown, 0, sizeof g_bate_shown);
    const uint32_t marked = g_bate_marked_hits, dealt = g_bate_damage_dealt, taken = g_bate_damage_taken;
    // Only the last entry passes through the tier; the division drops the remainder, so 250 damage
    // dealt gives 12.
    const uint32_t target[BATE_ROWS] = {marked, dealt, taken, marked, dealt / 20, tier_of(taken)};
    std::memcpy(g_bate_target, target, sizeof target);
    CharacterRecord& r = g_character_records[BATE_RECORD];
    const int hp_gain = static_cast<int>(dealt / 20);
    // Base and current values get the same gain, so they keep their distance unless a cap cuts one
    // of them.
    sys_add_stat_clamped(&r.base.defence, marked);
    sys_add_stat_clamped(&r.current.defence, marked);
    sys_add_capped_999(&r.base.max_hp, hp_gain);
    sys_add_capped_999(&r.current.max_hp, hp_gain);
    sys_add_stat_clamped(&r.base.attack, target[5]);
    sys_add_stat_clamped(&r.current.attack, target[5]);
    count_row() = 0;
    // Leaving state 0 here is what keeps the gains from being added again on the next call.
    g_subscreen_state = 1;
}

void mini_bate_results_wait_fade() {
    if (g_fade_busy) return;
    mini_bate_apply_results();
}

void mini_bate_results_open() {
    static const StoryStepFn k_steps[] = {mini_bate_fade_in, mini_bate_results_wait_fade};
    dispatch(k_steps, g_subscreen_substate);
}

void mini_bate_results_count() {
    const bool pressed = (g_pad1.pressed & 0xFF) != 0;
    uint8_t& row = count_row();
    if (row < BATE_ROWS) {
        g_bate_shown[row] += k_count_steps[row];
        // A target of 0 is met on its first step and set back to 0. A press finishes just the
        // current row, so the press that ends the sixth row does not also close the screen.
        if (g_bate_shown[row] >= g_bate_target[row] || pressed) {
            g_bate_shown[row] = g_bate_target[row];
            row++;
        }
    } else if (pressed) {
        sys_start_fade(FADE_OUT);
        g_subscreen_state = 2;
    }
}

void mini_bate_results_close() {
    if (g_fade_busy) return;
    g_subscreen_mode = MODE_LEAVE;
    g_subscreen_timer = 0;
    g_subscreen_state = 0;
    g_subscreen_substate = 0;
}

void mini_bate_results() {
    static const StoryStepFn k_states[] = {mini_bate_results_open, mini_bate_results_count, mini_bate_results_close};
    background();
    dispatch(k_states, g_subscreen_state);
    mini_bate_draw_results();
}

// ---------------------------------------------------------------------------------------------

void mini_run_mode9_game() {
    static const StoryStepFn k_modes[] = {mini_bate_enter, mini_bate_leave, mini_bate_equip, mini_bate_results};
    dispatch(k_modes, g_subscreen_mode);
}
