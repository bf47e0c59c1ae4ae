// The result panels of a landed fish (angler state 4, sub-states 4..14): the header, the
// portrait, the name with the size counted up, the points, the item given or refused, and the
// question of kind 22 that opens the trade exchange.
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "core/party/items.h"
#include "core/ui/window_toolkit.h"
#include "extras/fishing/fish.h"
#include "extras/fishing/fishing.h"
#include "extras/fishing/fishing_fight.h"
#include "extras/fishing/fishing_hud.h"
#include "extras/fishing/fishing_panels.h"
#include "menus/menu_input.h"
#include "platform/dispatch.h"
#include "platform/input.h"

// Shows a landed fish as a chain of panels, one step per call, chosen by the sub-state the angler
// shares with the fight. Header, portrait, name, size and points arrive in turn, each step
// redrawing the panels already in place, because nothing stays on screen by itself. The button
// press at panels_shown then settles the outcome: the item is added, refused for lack of room, or
// replaced by the trade question. All three paths meet in panels_out, which hands the angler to
// the ready or the trade state. The slides share one frame counter, so each step must leave it as
// the next expects.
enum : uint16_t {
    SOUND_REEL_IN = 515,
    SOUND_SMALL_CATCH = 523,
    SOUND_BIG_CATCH = 524,
    SOUND_RECORD = 525,
};
// Decides which strip is drawn and where panels_out leads; it is settled once, in panels_shown.
enum : uint8_t { OUTCOME_ITEM = 0, OUTCOME_TRADE = 1, OUTCOME_REFUSED = 2 };
enum : uint16_t { TEXT_BAG_FULL = 66, TEXT_RARE_CATCH = 67, TEXT_TRADE_QUESTION = 68 };
constexpr uint8_t MUSIC_SPOT = 40;
// Slides in count from this down to 0 and the slide out counts from 0 up to it.
constexpr uint8_t SLIDE_FRAMES = 4;

static ObjectHead& angler() { return mini_angler_head(); }
static uint8_t& sub_state() { return angler().sub_state; }
static uint8_t& counter() { return angler().step_frames; }
static uint8_t& choice() { return angler().parameter; }
// The steering flag, free once the lure is in.
static uint8_t& outcome() { return angler().kind; }
static uint16_t pressed() { return g_pad1.pressed; }
static bool confirm_or_cancel() { return (pressed() & (FISHING_KEY_CAST | FISHING_KEY_QUIT)) != 0; }

// Gives kind 0 when no valid actor is hooked, and the remainder keeps the result a valid index
// into g_fish_kinds.
static uint8_t kind() {
    return g_hooked_fish < FIELD_ACTOR_COUNT ? g_field_actors[g_hooked_fish].head.kind % FISH_KIND_COUNT : 0;
}
// Size 0 stands for no valid fish.
static uint8_t size() { return g_hooked_fish < FIELD_ACTOR_COUNT ? mini_catch_size(g_field_actors[g_hooked_fish]) : 0; }
static int16_t s16(int v) { return static_cast<int16_t>(v); }

static uint16_t strip_text() { return outcome() == OUTCOME_TRADE ? TEXT_RARE_CATCH : TEXT_BAG_FULL; }

// The panels as they rest once they are all in.
static void header_at(int x) { mini_draw_result_header(s16(x), 78); }
static void portrait_at(int x) { mini_draw_fish_portrait(s16(x), 91, kind()); }
static void points_at(int y) { mini_draw_points_panel(176, s16(y)); }
static void panels_at_rest() {
    header_at(0);
    portrait_at(128);
    mini_draw_item_name_count(kind(), size(), 0);
    points_at(156);
}

// Needs a counter above zero on entry, as it is lowered before use. From 4 the header is drawn at
// x -120, -80, -40 and 0.
static void header_in() {
    mini_dim_screen();
    counter()--;
    header_at(-40 * counter());
    if (counter()) return;
    // The kind's run_mask picks the sound: 0 or 1 gives the small catch, anything higher the big
    // one.
    sys_play_sound_effect(g_fish_kinds[kind()].run_mask < 2 ? SOUND_SMALL_CATCH : SOUND_BIG_CATCH);
    counter() = SLIDE_FRAMES;
    sub_state()++;
}

static void portrait_in() {
    mini_dim_screen();
    counter()--;
    header_at(0);
    // Comes in from the right at x 272, 224, 176 and 128.
    portrait_at(counter() * 48 + 128);
    if (counter()) return;
    counter() = SLIDE_FRAMES;
    sub_state()++;
}

// The size stays at 0 while the name slides. The counter is not reloaded at the end, because
// size_count_up starts counting from the 0 it leaves.
static void name_in() {
    mini_dim_screen();
    counter()--;
    header_at(0);
    portrait_at(128);
    mini_draw_item_name_count(kind(), 0, counter());
    if (counter() == 0) sub_state()++;
}

// Here the counter is the size on show, rising by one per frame, so a size of 45 takes 45 frames
// unless the cast button jumps to the end. The record sound waits for the final number.
static void size_count_up() {
    mini_dim_screen();
    if (pressed() & FISHING_KEY_CAST) counter() = size();
    else counter()++;
    header_at(0);
    portrait_at(128);
    mini_draw_item_name_count(kind(), counter(), 0);
    if (counter() != size()) return;
    if (g_catch_new_record) sys_play_sound_effect(SOUND_RECORD);
    sys_play_sound_effect(MENU_SOUND_WINDOW);
    counter() = SLIDE_FRAMES;
    sub_state()++;
}

// Rises from y 246 to 156 and leaves the counter at 0, which panels_out relies on when the item is
// accepted and no strip is shown.
static void points_in() {
    mini_dim_screen();
    counter()--;
    header_at(0);
    portrait_at(128);
    mini_draw_item_name_count(kind(), size(), 0);
    points_at(counter() * 30 + 156);
    mini_draw_record_badge();
    if (counter() == 0) sub_state()++;
}

// Nothing is given until the player presses a button. The record flag is cleared here, so the
// badge is gone from the next step on.
static void panels_shown() {
    mini_dim_screen();
    panels_at_rest();
    mini_draw_record_badge();
    if (!confirm_or_cancel()) return;
    g_catch_new_record = 0;
    outcome() = OUTCOME_ITEM;
    if (kind() == FISH_KIND_TRADE) {
        counter() = SLIDE_FRAMES;
        outcome() = OUTCOME_TRADE;
    } else if (sys_add_item(0, static_cast<uint8_t>(FISH_ITEM_FIRST + kind()), 1)) {
        // The shared increment at the end of the function turns 13 into 14, panels_out. The other
        // two outcomes go from 9 to 10, strip_in.
        sub_state() = 13;  // straight to the slide-out
    } else {
        // The record stays; the fish does not fit in the bag.
        counter() = SLIDE_FRAMES;
        outcome() = OUTCOME_REFUSED;
    }
    sys_play_sound_effect(MENU_SOUND_WINDOW);
    sub_state()++;
}

// Lifts the strip from y 238 to 148, then branches: a trade goes on to rare_catch_shown, a refusal
// to bag_full_shown.
static void strip_in() {
    mini_dim_screen();
    counter()--;
    panels_at_rest();
    mini_draw_message_strip(8, s16(counter() * 30 + 148), strip_text());
    if (counter()) return;
    if (outcome() == OUTCOME_TRADE) {
        choice() = 0;
        sub_state() = 12;
    } else {
        sub_state() = 11;
    }
}

static void bag_full_shown() {
    mini_dim_screen();
    panels_at_rest();
    mini_draw_message_strip(8, 148, TEXT_BAG_FULL);
    // Skips the two trade steps.
    if (confirm_or_cancel()) sub_state() = 14;
}

static void rare_catch_shown() {
    mini_dim_screen();
    panels_at_rest();
    mini_draw_message_strip(8, 148, TEXT_RARE_CATCH);
    // Any button turns the page. The question is first read on the next call, so this press cannot
    // answer it as well.
    if (!pressed()) return;
    choice() = 0;
    sub_state()++;
}

// Choice 0 accepts the trade and choice 1 declines; the quit button declines wherever the cursor
// is.
static void trade_question() {
    mini_dim_screen();
    panels_at_rest();
    mini_draw_message_strip(8, 148, TEXT_TRADE_QUESTION);
    if (pressed() & (FISHING_KEY_UP | FISHING_KEY_DOWN)) {
        choice() ^= 1;
        sys_play_sound_effect(MENU_SOUND_CURSOR);
    }
    if (pressed() & FISHING_KEY_CAST) {
        sys_play_sound_effect(MENU_SOUND_PICK);
        sys_play_sound_effect(MENU_SOUND_WINDOW);
        sub_state()++;
    } else if (pressed() & FISHING_KEY_QUIT) {
        choice() = 1;
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        sys_play_sound_effect(MENU_SOUND_WINDOW);
        sub_state()++;
    }
    // Choice 0 is the upper row here, at y 170, with choice 1 at 182; the quit question in
    // angler.cpp has them the other way up.
    sys_draw_menu_cursor(32, s16(choice() * 12 + 170));
}

// Starts from a counter of 0 and moves everything off over four frames, the header reaching x -320
// and the portrait 320. The screen is no longer dimmed.
static void panels_out() {
    counter()++;
    const int c = counter();
    header_at(-80 * c);
    portrait_at(c * 48 + 128);
    mini_draw_item_name_count(kind(), size(), s16(c));
    points_at(c * 30 + 156);
    if (outcome() != OUTCOME_ITEM)
        mini_draw_message_strip(8, s16(c * 30 + 148), outcome() == OUTCOME_TRADE ? TEXT_TRADE_QUESTION : TEXT_BAG_FULL);
    if (c < SLIDE_FRAMES) return;
    counter() = 0;
    if (outcome() == OUTCOME_TRADE && choice() == 0) {
        angler().state = ANGLER_TRADE;
        sub_state() = 0;
    } else {
        angler().state = ANGLER_READY;
        sub_state() = 0;
        // Only the way back to ready brings the meter in here. On the trade path trade_resume does
        // it, and doing both would step the mode twice.
        mini_fishing_object_state(FISHING_SLOT_METER)++;
    }
    sys_fade_out_music(10);
    sys_play_music(MUSIC_SPOT, 8);
    sys_play_sound_effect(SOUND_REEL_IN);
}

// Indexed by the angler's full sub-state. The four empty entries keep the result steps at 4 to 14,
// matching the literal sub-states set above.
static void (*const k_results[])() = {
    plat_noop,        plat_noop,         plat_noop,      plat_noop,         // 0..3 the fight
    header_in,        portrait_in,       name_in,        size_count_up,     // 4..7
    points_in,        panels_shown,      strip_in,       bag_full_shown,    // 8..11
    rare_catch_shown, trade_question,    panels_out,                        // 12..14
};

void mini_catch_results() { dispatch(k_results, sub_state()); }
