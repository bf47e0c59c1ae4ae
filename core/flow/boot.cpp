// The boot and title sequence of slot 1 and its drawing.
#include "core/flow/boot.h"

#include "core/media/commit.h"
#include "core/data/data_files.h"
#include "core/flow/game_loop.h"
#include "core/data/game_state.h"
#include "core/ui/menu_windows.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/flow/transitions.h"
#include "events/event_core.h"
#include "field/field.h"
#include "platform/dispatch.h"
#include "platform/input.h"

// Runs the title sequence as a state machine, one step a frame: check the start button, run the
// routine for g_boot_state, then draw the picture strip and the lettering. The state routines only
// start fades by setting g_title_logo_state and g_title_shown; the drawing functions advance the
// brightness and move those words on to shown or off, and later steps wait for that. Left alone,
// the sequence goes from the strip to the lettering to the attract demo in slot 0, then loads the
// title again. Start on the finished lettering leads to state 7, which hands slot 0 to the title
// thread.
uint8_t g_demo_label;

// By entry: texture position, size and colour-table row; 0 and 6 are unused.
const TitleSprite g_title_sprites[TITLE_SPRITE_COUNT] = {
    {0, 0, 0, 0, 0},
    {96, 60, 10, 10, 480},    // 1 lettering, layer 1
    {0, 0, 240, 160, 485},    // 2 emblem, first slice
    {0, 160, 48, 48, 485},    // 3 emblem, second slice
    {0, 0, 224, 128, 484},    // 4 large lettering, left
    {0, 128, 96, 128, 484},   // 5 large lettering, right
    {0, 0, 0, 0, 0},
    {0, 0, 224, 16, 486},     // 7 blinking prompt
    {0, 16, 144, 16, 486},    // 8 bottom line, left
    {0, 32, 144, 16, 486},    // 9 bottom line, right
    {0, 0, 128, 80, 494},     // 10 attract-demo label
    {0, 0, 256, 192, 487},    // 11..14 the picture strip
    {0, 0, 256, 192, 488},
    {0, 0, 256, 192, 489},
    {0, 0, 256, 192, 490},
    {0, 0, 224, 128, 491},    // 15 overlay of entry 4
    {0, 128, 96, 128, 491},   // 16 overlay of entry 5
};

constexpr uint8_t LEVEL_FULL = 128;
constexpr uint8_t FADE_TITLE = 0;
constexpr uint8_t FADE_DEMO_END = 4;
constexpr uint16_t SOUND_START = 261;

// The attract demo runs in slot 0, so a free slot is how the boot thread learns that the demo has
// ended.
static bool slot0_free() { return g_thread_slots[GAME_THREAD_SLOT].state == THREAD_FREE; }
static bool start_pressed() { return (g_pad1.pressed & PAD_START) != 0; }

// Clearing g_current_music makes a second call do nothing.
static void stop_music() {
    if (g_current_music != MUSIC_NONE) {
        sys_fade_out_music(10);
        g_current_music = MUSIC_NONE;
    }
}

static void draw_mode(uint16_t texture_page, uint8_t layer) { sys_commit_draw_mode(layer, texture_page); }

// Equal red, green and blue change the brightness without tinting. The level is cut to a byte, and
// the callers here keep it within 0 to 128.
static void set_brightness(PrimSprite* p, int16_t level) {
    const auto v = static_cast<uint8_t>(level);
    p->head.r = v;
    p->head.g = v;
    p->head.b = v;
}

// The sprite is built in place at g_prim_cursor and committed at full brightness; draw_with_level
// and the strip then write their own level through the returned pointer. The entry is not checked,
// so it must be below TITLE_SPRITE_COUNT.
PrimSprite* sys_draw_title_sprite(int16_t x, int16_t y, int entry, uint8_t layer,
                                  uint8_t semi_transparent) {
    const TitleSprite& s = g_title_sprites[entry];
    auto* p = reinterpret_cast<PrimSprite*>(g_prim_cursor);
    plat_init_sprite(p);
    plat_set_semi_transparent(p, semi_transparent);
    set_brightness(p, LEVEL_FULL);
    p->x = x;
    p->y = y;
    p->u = s.u;
    p->v = s.v;
    p->w = s.w;
    p->h = s.h;
    p->clut = plat_clut_word(0, s.clut_row);
    sys_commit_primitive(layer, sizeof(PrimSprite));
    return p;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void sys_draw_title_logo() {
    if (g_title_logo_state == LOGO_OFF) return;
    g_title_logo_scroll = static_cast<int16_t>(g_title_logo_scroll + 2);
    for (int i = 0; i < 4; ++i) {
        // Slices that have scrolled past the left edge are left out.
        if (g_title_logo_scroll / 640 > i) continue;
        // The level moves once for each slice drawn, not once a frame. Fading in from scroll 200
        // draws all four slices, so 128 steps take 32 frames; by the fade-out the first slice is
        // gone and three steps are made each frame.
        if (g_title_logo_state == LOGO_FADING_IN) {
            if (++g_title_logo_level >= LEVEL_FULL) {
                g_title_logo_level = LEVEL_FULL;
                g_title_logo_state = LOGO_SHOWN;
            }
        } else if (g_title_logo_state == LOGO_FADING_OUT) {
            if (--g_title_logo_level <= 0) {
                g_title_logo_level = 0;
                g_title_logo_state = LOGO_OFF;
            }
        } else if (g_title_logo_state == LOGO_SHOWN) {
            g_title_logo_level = LEVEL_FULL;
        }
        // Once off, the remaining slices would only be black rectangles.
        if (g_title_logo_state == LOGO_OFF) break;
        // Each slice has its own texture page and table entry: slice 2 uses page x 576 and entry
        // 13.
        draw_mode(plat_texture_page_word(1, 0, 320 + 128 * i, 0), 2);
        // Slices are 256 wide but placed 255 apart, so neighbours overlap by one column and leave
        // no gap.
        PrimSprite* p = sys_draw_title_sprite(
            static_cast<int16_t>(320 - g_title_logo_scroll + 255 * i), 24, 11 + i, 2, 0);
        set_brightness(p, g_title_logo_level);
    }
}

static void draw_with_level(int16_t x, int16_t y, int entry, uint8_t layer, bool semi,
                            int16_t level) {
    set_brightness(sys_draw_title_sprite(x, y, entry, layer, semi ? 1 : 0), level);
}

void sys_draw_title_screen() {
    bool fast_fading = false;
    bool slow_fading = false;
    if (g_title_shown == TITLE_OFF) return;
    if (g_title_shown == TITLE_FADING_IN) {
        // The large lettering gains 4 a frame and is full after 32 frames; the other parts gain 2
        // and need 64. The state becomes TITLE_SHOWN only when both are full. Both levels must
        // start at 0, which boot_load_title sees to.
        g_title_text_level_fast = static_cast<int16_t>(g_title_text_level_fast + 4);
        if (g_title_text_level_fast >= LEVEL_FULL) g_title_text_level_fast = LEVEL_FULL;
        g_title_text_level_slow = static_cast<int16_t>(g_title_text_level_slow + 2);
        if (g_title_text_level_slow >= LEVEL_FULL) g_title_text_level_slow = LEVEL_FULL;
        fast_fading = g_title_text_level_fast < LEVEL_FULL;
        slow_fading = g_title_text_level_slow < LEVEL_FULL;
        if (!fast_fading && !slow_fading) g_title_shown = TITLE_SHOWN;
    } else {
        g_title_text_level_fast = LEVEL_FULL;
        g_title_text_level_slow = LEVEL_FULL;
    }
    const int16_t fast = g_title_text_level_fast;
    const int16_t slow = g_title_text_level_slow;

    // While their level is still rising the sprites are drawn semi-transparent, and opaque once it
    // is full.
    draw_mode(0x2F, 1);
    draw_with_level(262, 130, 1, 1, slow_fading, slow);
    draw_mode(0xBD, 2);
    draw_with_level(20, 208, 8, 2, slow_fading, slow);
    draw_with_level(164, 208, 9, 2, slow_fading, slow);

    // The prompt shows under the same condition in which check_start_button lets start leave the
    // title. Resetting the counter otherwise makes it begin dark.
    if (g_title_logo_state == LOGO_OFF && g_title_shown == TITLE_SHOWN) {
        ++g_title_blink;
        // A triangle wave of 64 frames: count 31 gives 124, count 32 gives 128, and count 63 is
        // back down to 4.
        const int16_t ramp = static_cast<int16_t>((g_title_blink & 31) * 4);
        draw_with_level(48, 184, 7, 2, false,
                        (g_title_blink & 32) ? static_cast<int16_t>(LEVEL_FULL - ramp) : ramp);
    } else {
        g_title_blink = 0;
    }

    draw_mode(0xBB, 2);
    draw_with_level(26, 24, 2, 2, slow_fading, slow);
    draw_with_level(266, 136, 3, 2, slow_fading, slow);

    // Entries 15 and 16 match 4 and 5 in position and size but use another colour row; they are
    // drawn only during the fast fade.
    if (fast_fading) {
        draw_mode(0xD9, 2);
        draw_with_level(-6, 28, 15, 2, true, fast);
        draw_with_level(218, 28, 16, 2, true, fast);
    }
    draw_mode(0xB9, 2);
    // The right part starts at -6 + 224 = 218, exactly where the left part ends. The emblem and
    // the bottom line are joined the same way.
    draw_with_level(-6, 28, 4, 2, fast_fading, fast);
    draw_with_level(218, 28, 5, 2, fast_fading, fast);
}

static void draw_demo_label() {
    if (!g_field_draw_flags || !g_demo_label) return;
    draw_mode(0x9D, 2);
    sys_draw_title_sprite(192, 4, 10, 2, 0);
}

bool sys_title_on_screen() {
    return g_title_logo_state != LOGO_OFF || g_title_shown != TITLE_OFF;
}

// ---------------------------------------------------------------------------------------------
// The boot states

static void boot_load_title() {
    // The load has to finish before the palettes are restored and the title is switched on.
    sys_load_dat_file(DAT_FILE_DEMO);
    sys_wait_load_done();
    sys_restore_all_cluts();
    g_clut_dirty = 1;
    sys_play_music(BOOT_TITLE_MUSIC, 8);
    g_title_logo_state = LOGO_FADING_IN;
    // Drawing adds 2 before it uses the scroll, so the first slice first appears at x 320 - 202 =
    // 118.
    g_title_logo_scroll = 200;
    g_title_logo_level = 0;
    g_title_shown = TITLE_OFF;
    g_title_text_level_fast = 0;
    g_title_text_level_slow = 0;
    g_title_start_enabled = 1;
    g_boot_state = 1;
}

// sys_draw_title_logo sets LOGO_SHOWN when the level reaches 128; until then the timer is not
// started.
static void boot_wait_logo() {
    if (g_title_logo_state != LOGO_SHOWN) return;
    g_boot_timer = BOOT_LOGO_FRAMES;
    g_boot_state = 2;
}

// Counts down before testing, so a timer of 1 runs out on the next call. A timer already at 0 also
// answers true and does not wrap.
static bool timer_ran_out() {
    if (g_boot_timer) --g_boot_timer;
    return g_boot_timer == 0;
}

static void boot_show_logo() {
    if (!timer_ran_out()) return;
    // The strip fades out while the lettering fades in, and the 900 frames of the title include
    // that overlap.
    g_title_logo_state = LOGO_FADING_OUT;
    g_title_shown = TITLE_FADING_IN;
    g_boot_timer = BOOT_TITLE_FRAMES;
    g_boot_state = 3;
}

static void boot_show_title() {
    if (!timer_ran_out()) return;
    sys_start_fade(FADE_TITLE);
    // Only the volume: the music goes on under the transition and is stopped after it.
    if (g_current_music != MUSIC_NONE) sys_fade_music_volume_out(16);
    g_boot_state = 4;
}

static void boot_start_demo() {
    // Waits for the transition begun by boot_show_title, so the title is not switched off in plain
    // view.
    if (g_fade_busy) return;
    g_title_logo_state = LOGO_OFF;
    g_title_shown = TITLE_OFF;
    g_title_start_enabled = 0;
    stop_music();
    fld_clear_all_effects();
    for (uint8_t& b : g_play_time) b = 0;
    g_field_draw_flags = 0;
    // The module must be selected before the thread that plays it is created.
    evt_select_module(ATTRACT_DEMO_MODULE);
    plat_create_thread(GAME_THREAD_SLOT, sys_game_loop);
    g_boot_state = 5;
}

static void boot_run_demo() {
    // If the demo ends by itself the title is loaded again at once; start goes through state 6
    // instead, which waits for the demo to close.
    if (slot0_free()) {
        g_boot_state = 0;
    } else if (sys_poll_load_done() && !g_fade_busy && start_pressed()) {
        // The demo's story module ends its thread once its scene step is 1.
        g_scene_step = 1;
        sys_start_fade(FADE_DEMO_END);
        sys_fade_out_music(8);
        g_boot_state = 6;
    }
    draw_demo_label();
}

static void boot_end_demo() {
    // The demo thread ends itself, so this state only waits for slot 0 to become free and keeps
    // drawing the label meanwhile.
    if (slot0_free()) {
        g_party_file = 255;
        g_boot_state = 0;
        return;
    }
    draw_demo_label();
}

static void boot_leave_for_title() {
    if (g_fade_busy) return;
    stop_music();
    // The title thread must be created first, because the exit ends the thread this code runs on.
    plat_create_thread(GAME_THREAD_SLOT, sys_title_thread);
    plat_thread_exit();
}

using BootStateFn = void (*)();
// Indexed by g_boot_state, so the order must match the numbers the routines store.
static const BootStateFn g_boot_state_table[BOOT_STATE_COUNT] = {
    boot_load_title,       // 0 load the title, music, picture strip fades in
    boot_wait_logo,        // 1 until the strip is fully shown
    boot_show_logo,        // 2 the strip, 360 frames
    boot_show_title,       // 3 the lettering, 900 frames
    boot_start_demo,       // 4 after the transition: the attract demo in slot 0
    boot_run_demo,         // 5 the demo runs
    boot_end_demo,         // 6 the demo fades out
    boot_leave_for_title,  // 7 start was pressed: the title thread in slot 0
};

static void check_start_button() {
    if (!g_title_start_enabled || !start_pressed()) return;
    // Start is ignored during a load or a fade and while slot 0 is in use; during the demo
    // boot_run_demo reads the button itself.
    if (!sys_poll_load_done() || g_fade_busy || !slot0_free()) return;
    if (g_boot_state <= 2) {
        // The next state routine ends the picture display at once.
        g_boot_timer = 1;
        g_boot_state = 2;
    } else if (g_title_logo_state == LOGO_OFF && g_title_shown == TITLE_SHOWN) {
        sys_start_fade(FADE_TITLE);
        if (g_current_music != MUSIC_NONE) sys_fade_music_volume_out(16);
        sys_play_sound_effect(SOUND_START);
        // Keeps a second press from starting the fade again while state 7 waits for it to finish.
        g_title_start_enabled = 0;
        g_boot_state = 7;
    }
}

void sys_run_boot_sequence() {
    g_boot_state = 0;
    g_boot_substate = 0;
    plat_thread_clear_locals();
    for (;;) {
        plat_thread_sleep(1);
        // Comes before the dispatch, so a state chosen by the button runs in the same frame.
        check_start_button();
        dispatch(g_boot_state_table, g_boot_state);
        // Drawn after the state routine, so a fade it has just started takes its first step at
        // once.
        sys_draw_title_logo();
        sys_draw_title_screen();
    }
}

void sys_boot_thread() {
    sys_load_dat_file(DAT_FILE_BOOT_EMPTY);
    sys_wait_load_done();
    // Never returns; the thread ends inside boot_leave_for_title.
    sys_run_boot_sequence();
}
