// The start menu's title choices: new game, continue (only when there are saves) and settings,
// over the dimmed title picture.
#include <cstring>

#include "core/flow/boot.h"
#include "core/media/commit.h"
#include "core/flow/game_loop.h"
#include "core/data/game_state.h"
#include "core/ui/message_window.h"
#include "core/flow/settings_screen.h"
#include "core/media/sound_driver.h"
#include "core/flow/start_menu.h"
#include "core/flow/transitions.h"
#include "core/ui/subscreen_state.h"
#include "platform/dispatch.h"
#include "platform/input.h"
#include "platform/packets.h"

// Draws the dimmed picture each frame and steps the title choices through g_start_menu_state: a
// short wait, a fade-in, the choosing and the leave. The drawing reads g_title_choice_levels,
// which the fade-in and the choosing update after they draw, so a change shows one frame later.
// The confirm starts a fade, and once that has ended the cursor decides the next g_game_submode.
constexpr uint8_t FADE_DARKEN = 0;
constexpr uint8_t LEVEL_FULL = 128;
constexpr uint8_t LEVEL_DIM = 64;
constexpr uint8_t LEVEL_STEP = 8;

// ---------------------------------------------------------------------------------------------
// Drawing

static void draw_mode(uint16_t texture_page, uint8_t layer) {
    auto* p = reinterpret_cast<PrimDrawMode*>(g_prim_cursor);
    plat_make_draw_mode(p, 0, 0, texture_page, nullptr);
    sys_commit_primitive(layer, sizeof(PrimDrawMode));
}

static void dim_sprite(int16_t x, int16_t y, int entry) {
    PrimSprite* p = sys_draw_title_sprite(x, y, entry, 2, 0);
    p->head.r = p->head.g = p->head.b = 32;
}

void sys_draw_start_menu_backdrop() {
    // A sprite takes the texture page of the last draw mode in its layer, so each draw mode must
    // come before its two sprites. Layer 2 is drawn before layer 1, which holds the choices.
    draw_mode(0xBB, 2);
    dim_sprite(26, 24, 2);
    dim_sprite(266, 136, 3);
    draw_mode(0xB9, 2);
    dim_sprite(-6, 28, 4);
    dim_sprite(218, 28, 5);
}

// By choice.
static const int16_t k_choice_widths[3] = {96, 128, 64};

static void choice_sprite(int16_t x, int16_t y, int choice, uint16_t clut, int colour, bool semi) {
    auto* p = reinterpret_cast<PrimSprite*>(g_prim_cursor);
    plat_init_sprite(p);
    plat_set_semi_transparent(p, semi ? 1 : 0);
    // The halo passes twice its level: at full brightness 2 * 128 = 256 would wrap to 0 in the
    // byte, so it is capped at 255.
    const auto c = static_cast<uint8_t>(colour > 255 ? 255 : colour);
    p->head.r = p->head.g = p->head.b = c;
    p->x = x;
    p->y = y;
    p->u = 0;
    p->v = static_cast<uint8_t>(32 * choice);
    p->w = static_cast<uint16_t>(k_choice_widths[choice]);
    p->h = 32;
    p->clut = clut;
    sys_commit_primitive(1, sizeof(PrimSprite));
}

void sys_draw_title_choice(int16_t y, int choice, bool glow) {
    if (choice < 0 || choice > 2) return;
    // Centres the choice on the 320 wide screen: a width of 128 gives x = 96.
    const auto x = static_cast<int16_t>(160 - k_choice_widths[choice] / 2);
    const int level = g_title_choice_levels[choice];
    // The halo uses blend mode 2, subtractive, and the choice mode 1, additive. The halo is
    // committed first because a layer draws in commit order, so the choice adds its light to the
    // darkened picture.
    if (glow) {
        draw_mode(plat_texture_page_word(0, 2, 896, 0), 1);
        choice_sprite(x, y, choice, plat_clut_word(0, 491), 2 * level, true);
    }
    draw_mode(plat_texture_page_word(0, 1, 896, 0), 1);
    choice_sprite(x, y, choice, plat_clut_word(32, 483), level, glow);
}

static void draw_choices(bool glow) {
    // Both layouts centre on y = 128: three rows of 32 span 80 to 176, two span 96 to 160.
    if (g_saves_exist) {
        sys_draw_title_choice(80, TITLE_CHOICE_NEW_GAME, glow);
        sys_draw_title_choice(112, TITLE_CHOICE_CONTINUE, glow);
        sys_draw_title_choice(144, TITLE_CHOICE_SETTINGS, glow);
    } else {
        sys_draw_title_choice(96, TITLE_CHOICE_NEW_GAME, glow);
        sys_draw_title_choice(128, TITLE_CHOICE_SETTINGS, glow);
    }
}

// ---------------------------------------------------------------------------------------------
// Title choices

static void choices_wait_set() {
    g_subscreen_timer = 2;
    ++g_start_menu_state;
}

static void choices_wait() {
    if (--g_subscreen_timer == 0) ++g_start_menu_state;
}

static void choices_allow_input() {
    g_message_flags |= MSG_FINISHED;
    ++g_start_menu_state;
}

static void choices_begin_fade_in() {
    // Must start at 0, as choices_fade_in ends when the count wraps back to 0.
    g_subscreen_timer = 0;
    std::memset(g_title_choice_levels, 0, sizeof g_title_choice_levels);
    draw_choices(true);
    ++g_start_menu_state;
}

static void choices_fade_in() {
    draw_choices(true);
    // 16 steps of 16 make 256, which wraps to 0. In those 16 frames the level under the cursor
    // climbs 16 * 8 = 128, exactly LEVEL_FULL, and needs no cap; the others reach 64 after 8
    // frames and stay there.
    g_subscreen_timer = static_cast<uint8_t>(g_subscreen_timer + 16);
    for (int i = 0; i < 3; i++) {
        int level = g_title_choice_levels[i] + LEVEL_STEP;
        if (i != g_start_menu_cursor && level > LEVEL_DIM) level = LEVEL_DIM;
        g_title_choice_levels[i] = static_cast<uint8_t>(level);
    }
    if (g_subscreen_timer == 0) ++g_start_menu_state;
}

static void move_choice_cursor(uint16_t pressed) {
    if (g_saves_exist) {
        // Adding 2 modulo 3 is one step back without a negative remainder: 0 goes to 2.
        if (pressed & PAD_UP) g_start_menu_cursor = static_cast<int8_t>((g_start_menu_cursor + 2) % 3);
        else if (pressed & PAD_DOWN) g_start_menu_cursor = static_cast<int8_t>((g_start_menu_cursor + 1) % 3);
    } else if (pressed & (PAD_UP | PAD_DOWN)) {
        // Continue is not offered.
        g_start_menu_cursor = g_start_menu_cursor == TITLE_CHOICE_NEW_GAME ? TITLE_CHOICE_SETTINGS
                                                                           : TITLE_CHOICE_NEW_GAME;
    }
}

static void choices_choose() {
    draw_choices(false);
    if (!(g_message_flags & MSG_FINISHED)) return;
    const uint16_t pressed = g_pad1.pressed;
    // Moved before the confirm test, so a direction and confirm pressed in the same frame take the
    // new choice.
    move_choice_cursor(pressed);
    for (int i = 0; i < 3; i++) {
        int level = g_title_choice_levels[i];
        if (i == g_start_menu_cursor) level = level + LEVEL_STEP > LEVEL_FULL ? LEVEL_FULL : level + LEVEL_STEP;
        else level = level - LEVEL_STEP < LEVEL_DIM ? LEVEL_DIM : level - LEVEL_STEP;
        g_title_choice_levels[i] = static_cast<uint8_t>(level);
    }
    if (pressed & (g_button_map[BUTTON_MENU_CONFIRM] | PAD_START)) {
        sys_start_fade(FADE_DARKEN);
        ++g_start_menu_state;
        sys_play_sound_effect(SOUND_BEGIN);
    }
}

static void choices_leave() {
    draw_choices(false);
    if (g_fade_busy) return;
    // Continue, 1, becomes submode 3. The state goes back to 0 because the continue screen counts
    // its own states in the same word.
    g_game_submode = static_cast<uint16_t>(g_start_menu_cursor + START_MENU_NEW_GAME);
    g_start_menu_state = 0;
}

using TitleChoiceFn = void (*)();
// The steps advance with ++g_start_menu_state, so the table order is the running order.
static const TitleChoiceFn g_title_choice_table[] = {
    choices_wait_set,       // 0
    choices_wait,           // 1 two frames
    choices_allow_input,    // 2
    choices_begin_fade_in,  // 3
    choices_fade_in,        // 4 16 frames
    choices_choose,         // 5
    choices_leave,          // 6 after the transition
};

void sys_run_title_choices() {
    sys_draw_start_menu_backdrop();
    dispatch(g_title_choice_table, g_start_menu_state);
}
