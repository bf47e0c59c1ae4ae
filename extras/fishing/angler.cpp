// The angler: the leader's mode-9 routine, its states (start, ready, aim and cast, the lure in
// the water, the snag, the reset after a loss, looking out over the water, the trade exchange)
// and the helpers they share with the fight and the tackle menu.
#include <cstring>

#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "core/ui/window_toolkit.h"
#include "effects/fx_draw.h"
#include "extras/extras.h"
#include "extras/fishing/fish.h"
#include "extras/fishing/fishing.h"
#include "extras/fishing/fishing_fight.h"
#include "extras/fishing/fishing_hud.h"
#include "extras/fishing/fishing_panels.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/animation.h"
#include "field/objects/effect_slots.h"
#include "menus/trade_screen.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/input.h"
#include "platform/threads.h"

// Runs the angler as a state machine in two levels: the object's state picks a function, whose own
// table picks one step by the sub-state. A step ends by advancing the sub-state or by calling go,
// and the new step runs on the next call. Screen pieces are driven through the mode bytes of fixed
// slots in g_effect_objects: one step starts a slide or hides a piece, and a later one polls until
// it has arrived. A normal cast passes from ready through aiming and flight to the lure in the
// water, then back to ready. The helpers without static also serve the other fishing sources.
constexpr int32_t CELL = 0x10000;
constexpr uint8_t ANGLER_LAYER = 5;

enum : uint16_t {
    SOUND_CAST = 512,
    SOUND_REEL_IN = 515,
    SOUND_LOSS = 516,
    SOUND_WINDOW = 258,
    SOUND_CURSOR = 256,
    SOUND_PICK = 259,
    SOUND_CANCEL = 262,
};

// Screen transitions.
enum : uint8_t { FADE_OUT = 0, FADE_IN = 1, FADE_LOSS_OUT = 2, FADE_LOSS_IN = 3 };

// The accessors below give working names to fields of the angler's object head. The fields are
// reused from state to state, so a value holds only until another state writes the same field;
// catch_results.cpp, for instance, keeps its outcome in the field that is the steering flag here.
static ObjectHead& angler() { return mini_angler_head(); }
static uint8_t& sub_state() { return angler().sub_state; }
static uint8_t& choice() { return angler().parameter; }
static uint8_t& steering() { return angler().kind; }
static uint8_t& counter() { return angler().step_frames; }
static uint8_t& done() { return angler().behaviour_flags; }
// Views the work word as a button mask: cast_flight stores the left or right key here and tests it
// against the held buttons.
static uint32_t& steer_direction() { return reinterpret_cast<uint32_t&>(angler().work_word); }

// Sets both levels together, so a state is entered at its first step unless the caller names
// another. The sub-sub-state is not touched; reset_wait clears it by hand.
static void go(uint8_t state, uint8_t sub = 0) {
    angler().state = state;
    sub_state() = sub;
}
static void next_sub() { sub_state()++; }

static uint8_t& object_state(uint8_t slot) { return g_effect_objects[slot].mode; }
static void hide_banner() { object_state(FISHING_SLOT_BANNER) = BANNER_HIDE; }
static void slide_meter_out() { object_state(FISHING_SLOT_METER) = METER_SLIDE_OUT; }
// Steps the mode on instead of setting it, so it must be called once, with the meter resting in
// the mode just before its slide in. A second call would push it one mode too far.
static void show_meter() { object_state(FISHING_SLOT_METER)++; }
static bool banner_hidden() { return object_state(FISHING_SLOT_BANNER) == BANNER_IDLE; }

static uint16_t pressed() { return g_pad1.pressed; }
static uint16_t held() { return g_pad1.now; }
// Goes through g_button_map, while the commands elsewhere test the FISHING_KEY masks directly.
static bool confirm_pressed() { return (pressed() & g_button_map[BUTTON_CONFIRM]) != 0; }
static bool cancel_pressed() { return (pressed() & g_button_map[BUTTON_CANCEL]) != 0; }

// Stores the animation before stepping the mode, so the sprite has its animation when it starts.
// As with the meter, the step counts on the slot being at rest.
void mini_start_result_sprite(uint8_t animation) {
    result_animation(g_effect_objects[FISHING_SLOT_RESULT]) = animation;
    object_state(FISHING_SLOT_RESULT)++;
}

void mini_angler_pose() {
    // Callers may come back from a sleep, when another thread's object was current.
    g_current_object = &angler();
    if (mini_angler().character.character_id == 0) fld_set_animation_at(10, 2);
    else fld_set_animation(11);
}

// Starts the banner only from one of its three resting modes. While it is sliding only the message
// is exchanged and the mode is left alone, so a caller that needs a fresh slide must first wait
// for banner_hidden.
void mini_show_banner(uint8_t message) {
    EffectObject& b = g_effect_objects[FISHING_SLOT_BANNER];
    if (b.mode == BANNER_IDLE || b.mode == BANNER_STATIC || b.mode == BANNER_SHOWN) {
        b.mode++;
        banner_restart(b) = 1;
    }
    banner_message(b) = message;
}

// The fixed slots keep their objects and only have their four state bytes zeroed, while the slots
// after them are cleared whole. The meter is set last because the loop would wipe its slide in.
void mini_reset_fishing_hud() {
    for (uint8_t n = 0; n < FISHING_FIXED_SLOTS; ++n) {
        EffectObject& o = g_effect_objects[n];
        o.mode = o.state = o.sub_state = o.sub_sub_state = 0;
    }
    for (uint8_t n = FISHING_FIXED_SLOTS; n < EFFECT_OBJECT_COUNT; ++n) fld_clear_effect(n);
    object_state(FISHING_SLOT_METER) = METER_SLIDE_IN;
}

// Stops at the first fish item below the cap. The range is one shorter than the number of kinds,
// since one kind has no item to count.
bool mini_all_fish_items_full() {
    for (uint8_t id = FISH_ITEM_FIRST; id < FISH_ITEM_FIRST + FISH_KIND_COUNT - 1; ++id)
        if (sys_count_item(0, id, false) != ITEM_COUNT_CAP) return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// State 0: start

static void start_setup() {
    g_fishing_state.idle_jump_busy = 0;
    g_fishing_state.full_notice_shown = 0;
    g_catch_new_record = 0;
    ObjectHead& a = angler();
    a.layer = ANGLER_LAYER;
    // Puts the low 16 bits of the ground height into the whole part of a 16.16 value. The unsigned
    // casts keep the shift well defined for ground below zero: a height of -2 becomes 0xFFFE and
    // then 0xFFFE0000, which is -2 cells.
    a.height = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(fld_ground_height(a.x, a.z))) << 16);
    mini_angler_pose();
    next_sub();
}

// Holds the opening sprite back until the fade is over, so that it is not played on a dark screen.
static void start_result_sprite() {
    if (g_fade_busy) return;
    mini_start_result_sprite(RESULT_ANIM_START);
    next_sub();
}

// The meter comes in as the opening sprite starts to leave, and only then does the angler take
// commands.
static void start_wait() {
    if (object_state(FISHING_SLOT_RESULT) != RESULT_SLIDE_OUT) return;
    show_meter();
    go(ANGLER_READY);
}

static void (*const k_start[])() = {start_setup, start_result_sprite, start_wait};

// ---------------------------------------------------------------------------------------------
// State 1: ready, the quit question and the inventory-full notice

static void ready_setup() {
    mini_select_tackle_records();
    g_hooked_fish = FISH_NONE;
    ObjectHead& a = angler();
    steer_direction() = 0;
    a.velocity_x = a.velocity_z = a.vertical_velocity = 0;
    counter() = 0;
    mini_show_banner(mini_lure_equipped() && mini_rod_equipped() ? BANNER_MESSAGE_READY : BANNER_MESSAGE_NO_TACKLE);
    mini_angler_pose();
    next_sub();
}

// Commands wait until the banner is fully shown, so hide_banner in ready_command acts on a banner
// at rest.
static void ready_wait_banner() {
    if (object_state(FISHING_SLOT_BANNER) == BANNER_SHOWN) next_sub();
}

static void ready_command() {
    // The mask keeps just the four command buttons, and each case matches one of them alone.
    switch (pressed() & (FISHING_KEY_LOOK | FISHING_KEY_TACKLE | FISHING_KEY_CAST | FISHING_KEY_QUIT)) {
    case FISHING_KEY_LOOK:
        hide_banner();
        slide_meter_out();
        go(ANGLER_LOOK_OUT);
        break;
    case FISHING_KEY_TACKLE:
        hide_banner();
        slide_meter_out();
        go(ANGLER_TACKLE_MENU);
        break;
    case FISHING_KEY_CAST: {
        hide_banner();
        // Without a complete set of tackle the cast button opens the tackle menu instead.
        if (!mini_lure_equipped() || !mini_rod_equipped()) {
            slide_meter_out();
            go(ANGLER_TACKLE_MENU);
            break;
        }
        const bool full = mini_all_fish_items_full();
        // With all fish items at the cap, the first cast shows the notice and then the quit
        // question. The flag lets the next cast through if the player stays.
        if (full && !g_fishing_state.full_notice_shown) {
            g_fishing_state.full_notice_shown = 1;
            slide_meter_out();
            counter() = 4;
            // Index of notice_slide_in in k_ready; the counter of 4 set above is the length of its
            // slide.
            sub_state() = 7;
            break;
        }
        // Once there is room again the notice is re-armed, so it appears anew when the bag next
        // fills.
        if (!full) g_fishing_state.full_notice_shown = 0;
        go(ANGLER_CAST);
        break;
    }
    case FISHING_KEY_QUIT:
        hide_banner();
        slide_meter_out();
        next_sub();
        break;
    default: break;  // nothing, or two buttons at once
    }
}

// Waits for both banner and meter, because the question is drawn where they may still be moving
// and show_meter later needs the meter at its hidden mode. Choice 1, staying, is the default.
static void ready_wait_hidden() {
    mini_dim_screen();
    if (!banner_hidden() || object_state(FISHING_SLOT_METER) != METER_HIDDEN) return;
    counter() = 4;
    choice() = 1;
    sys_play_sound_effect(SOUND_WINDOW);
    next_sub();
}

// The question line in its box and the choice panel, `x` across.
static void draw_quit_question(int16_t x) {
    // The box moves vertically on the same counter that moves the panel sideways: at 3 it is 24
    // pixels above its place, at 0 it rests at y 18.
    const int16_t lift = static_cast<int16_t>(counter() * 8);
    mini_draw_framed_box(20, static_cast<int16_t>(18 - lift), 280, 19, 0);
    sys_draw_text(29, static_cast<uint16_t>(21 - lift), TEXT_NORMAL, 255, sys_area_text(64));
    mini_draw_quit_panel(x, 86);
}

// The counter drops before drawing, so from 4 the panel is drawn at x 348, 268, 188 and 108 and
// the question opens on the fourth frame.
static void quit_slide_in() {
    mini_dim_screen();
    if (counter()) counter()--;
    draw_quit_question(static_cast<int16_t>(counter() * 80 + 108));
    if (counter() == 0) next_sub();
}

// Choice 0 leaves and choice 1 stays. The quit button forces 1 whatever the cursor shows, while
// the cast button takes the choice as it stands.
static void quit_choose() {
    mini_dim_screen();
    draw_quit_question(108);
    if (pressed() & (FISHING_KEY_UP | FISHING_KEY_DOWN)) {
        choice() ^= 1;
        sys_play_sound_effect(SOUND_CURSOR);
    }
    bool confirmed = false;
    if (pressed() & FISHING_KEY_QUIT) {
        choice() = 1;
        sys_play_sound_effect(SOUND_CANCEL);
        confirmed = true;
    } else if (pressed() & FISHING_KEY_CAST) {
        sys_play_sound_effect(SOUND_PICK);
        confirmed = true;
    }
    // Choice 1 is the upper row, at y 114, and choice 0 the lower, at y 130.
    sys_draw_menu_cursor(112, static_cast<int16_t>(130 - choice() * 16));
    if (confirmed) {
        counter() = 0;
        next_sub();
    }
}

// Carries on to the left, from x 28 down to -292 over five frames. Only then is the answer acted
// on, so the panel is gone before the mode changes or the meter returns.
static void quit_slide_out() {
    mini_dim_screen();
    counter()++;
    draw_quit_question(static_cast<int16_t>(108 - counter() * 80));
    if (counter() < 5) return;
    if (choice() == 0) {
        g_game_submode = static_cast<uint16_t>(g_game_submode + 1);  // the leave step
        return;
    }
    show_meter();
    go(ANGLER_READY);
}

static void notice_slide_in() {
    mini_dim_screen();
    if (counter()) counter()--;
    mini_draw_full_panel(static_cast<int16_t>(counter() * 80 + 68), 78);
    if (counter() == 0) next_sub();
}

static void notice_wait() {
    mini_dim_screen();
    mini_draw_full_panel(68, 78);
    if (confirm_pressed() || cancel_pressed()) next_sub();
}

// Goes back out to the right, where it came from. The counter ends at 4, which is just what
// quit_slide_in needs to start, so it is not set again here.
static void notice_slide_out() {
    mini_dim_screen();
    counter()++;
    mini_draw_full_panel(static_cast<int16_t>(counter() * 80 + 68), 78);
    if (counter() < 4) return;
    sys_play_sound_effect(SOUND_WINDOW);
    choice() = 1;
    sub_state() = 4;  // the quit question follows
}

// The order matters: next_sub walks through the table, and the literal sub-states 7 and 4 used
// above are indexes into it.
static void (*const k_ready[])() = {
    ready_setup,        // 0
    ready_wait_banner,  // 1
    ready_command,      // 2
    ready_wait_hidden,  // 3
    quit_slide_in,      // 4
    quit_choose,        // 5
    quit_slide_out,     // 6
    notice_slide_in,    // 7
    notice_wait,        // 8
    notice_slide_out,   // 9
};

// ---------------------------------------------------------------------------------------------
// State 2: aim and cast

static EffectObject& lure() { return g_effect_objects[FISHING_SLOT_LURE]; }

static void cast_start_gauge() {
    object_state(FISHING_SLOT_GAUGE)++;
    fld_set_animation_if_new(1);
    next_sub();
}

static void cast_wait_button() {
    if (confirm_pressed()) {
        // Stops the gauge where it is at the press.
        gauge_speed(g_effect_objects[FISHING_SLOT_GAUGE]) = 0;
        sys_play_sound_effect(SOUND_CAST);
        g_fishing_state.reel_sound = g_fishing_state.previous_reel_sound = 255;
        fld_set_animation(2);
        angler().z = 65 * CELL;
        counter() = 0;
        // The lure is not released yet; cast_throw waits for the right moment of the throwing
        // animation.
        next_sub();
    } else if (cancel_pressed() && banner_hidden()) {
        object_state(FISHING_SLOT_GAUGE) = GAUGE_HIDDEN;
        go(ANGLER_READY);
        return;
    }
    fld_advance_animation();
}

static void cast_throw() {
    fld_advance_animation();
    // The lure leaves at position 6 of the throwing sequence, so changing that animation means
    // changing this number too.
    if (angler().sequence_position != 6) return;
    object_state(FISHING_SLOT_LURE)++;
    done() = 0;
    steering() = 0;
    next_sub();
}

// Depth falls away from the angler, so the brake adds to the landing depth. With the landing at 20
// cells and the lure at 20.5, a press moves the landing to 20.25; a second at the same place is
// refused, as 20.5 is not less than 20.5. Steering is one sideways move per cast, begun by the
// first direction held.
static void cast_flight() {
    EffectObject& l = lure();
    if (l.mode == LURE_SPLASH) {
        go(ANGLER_LURE_IN_WATER);
        return;
    }
    // The brake: a quarter cell nearer each press while the lure flies level. The landing point
    // stays ahead of the lure, which would otherwise never reach it.
    if (l.vertical_velocity == 0 && (pressed() & FISHING_KEY_CAST) && lure_landing_z(l) > 17 * CELL &&
        lure_landing_z(l) + CELL / 4 < l.z)
        lure_landing_z(l) += CELL / 4;
    if (!done()) {
        if (!steering()) {
            if (held() & FISHING_KEY_LEFT) {
                steer_direction() = FISHING_KEY_LEFT;
                // A thirty-second of a cell, as 0x800 is 1/32 of 0x10000.
                l.velocity_x = -0x800;
                steering() = 1;
            } else if (held() & FISHING_KEY_RIGHT) {
                steer_direction() = FISHING_KEY_RIGHT;
                l.velocity_x = 0x800;
                steering() = 1;
            }
        } else if (!(held() & steer_direction()) || l.x <= 6 * CELL || l.x >= 21 * CELL) {
            l.velocity_x = 0;
            // Releasing the button or reaching 6 or 21 cells across ends the steering for good;
            // the flag bars a second move until cast_throw clears it for the next cast.
            done() = 1;
        }
    }
    fld_advance_animation();
}

static void (*const k_cast[])() = {cast_start_gauge, cast_wait_button, cast_throw, cast_flight};

// ---------------------------------------------------------------------------------------------
// State 3: the lure in the water

static void water_setup() {
    meter_silhouette_step(g_effect_objects[FISHING_SLOT_METER])++;
    mini_start_result_sprite(RESULT_ANIM_CAST);
    choice() = 1;
    std::memset(g_fishing_state.pattern_progress, 0, sizeof g_fishing_state.pattern_progress);
    steering() = 0;
    done() = 0;
    fld_set_animation(3);
    next_sub();
}

// Lets a scroll in progress finish before sending the view back to 60 cells, its depth at the
// angler.
static void water_reeled_in() {
    if (g_view_scrolling) return;
    g_view_scroll_speed = 64;
    g_view_target_z = 60 * CELL;
    next_sub();
}

// Waits for the hidden banner as well as the view, since ready_setup is about to start the banner
// again.
static void water_back() {
    if (g_view_scrolling || !banner_hidden()) return;
    go(ANGLER_READY);
}

static void (*const k_water[])() = {water_setup, mini_fishing_lure_control, water_reeled_in, water_back};

// ---------------------------------------------------------------------------------------------
// States 5 (snag) and 8 (reset after a loss)

void mini_lose_lure() {
    // A spare from the bag goes on the line; without one the angler has no lure.
    if (!sys_remove_item(3, g_fishing_lure, 1)) {
        g_fishing_lure = 0;
        g_fishing_lure_count = 0;
    }
}

void mini_start_loss() {
    fld_set_animation(9);
    sys_play_sound_effect(SOUND_LOSS);
    hide_banner();
    mini_start_result_sprite(RESULT_ANIM_LOSS);
}

// Starts the fade here and leaves the rebuilding to reset_rebuild, which waits until the screen is
// dark.
void mini_wait_button_then_reset() {
    fld_advance_animation();
    if (!(pressed() & (FISHING_KEY_CAST | FISHING_KEY_QUIT))) return;
    sys_start_fade(FADE_LOSS_OUT);
    go(ANGLER_RESET);
}

// The lure is taken in a step of its own that runs once, so the waiting steps after it cannot take
// another.
static void snag_lose() {
    mini_lose_lure();
    mini_start_loss();
    next_sub();
}

static void snag_message() {
    fld_advance_animation();
    if (object_state(FISHING_SLOT_RESULT) != RESULT_HOLD) return;
    mini_show_banner(BANNER_MESSAGE_SNAG);
    next_sub();
}

static void (*const k_snag[])() = {snag_lose, snag_message, mini_wait_button_then_reset};

// Rebuilds the spot behind the finished fade. The view targets are set before the map is
// initialised, and the HUD is reset before the fade in. The pose comes after the sleep because
// mini_angler_pose makes the angler the current object again.
static void reset_rebuild() {
    if (g_fade_busy) return;
    plat_thread_sleep(1);
    g_view_target_x = 15 * CELL;
    g_view_target_z = 60 * CELL;
    fld_init_map();
    mini_reset_fishing_hud();
    sys_start_fade(FADE_LOSS_IN);
    mini_angler_pose();
    next_sub();
}

// No show_meter here: mini_reset_fishing_hud has already set the meter sliding in.
static void reset_wait() {
    if (g_fade_busy) return;
    go(ANGLER_READY);
    angler().sub_sub_state = 0;
}

static void (*const k_reset[])() = {reset_rebuild, reset_wait};

// ---------------------------------------------------------------------------------------------
// State 10: looking out over the water

// Distance lines across the water every 10 cells, on frames with bit 2 of the counter.
static void draw_distance_lines() {
    static const int16_t k_line_z[] = {52, 42, 32, 22, 12};
    // Four frames on, four frames off.
    if (!(g_frame_counter & 4)) return;
    for (int16_t z : k_line_z) {
        const int16_t gz = static_cast<int16_t>(z * 128 - 16384);
        const SVector a = {-16384, gz, 0, 0};
        const SVector b = {-12544, gz, 0, 0};
        float pa[2], pb[2];
        int32_t dq = 0;
        plat_geo_project(&a, pa, &dq);
        plat_geo_project(&b, pb, &dq);
        fx_draw_line(fx_to_layer(2), pa[0], pa[1], pb[0], pb[1], FxColour{128, 128, 128}, false);
    }
}

// Moves the view out half a cell at a time, taking each step when the last scroll has ended; from
// 60 to 21 cells that is 78 steps. The quit button is read as held, because a short press during a
// scroll would go unseen. Turning back also waits for the banner, which ready_setup will need at
// rest.
static void look_out() {
    if (!g_view_scrolling) {
        if (((held() & FISHING_KEY_QUIT) || g_view_target_z <= 21 * CELL) && banner_hidden()) {
            g_view_scroll_speed = 64;
            g_view_target_z = 60 * CELL;
            next_sub();
        } else {
            g_view_scroll_speed = 32;
            g_view_target_z -= CELL / 2;
        }
    }
    draw_distance_lines();
}

static void look_back() {
    if (g_view_scrolling) return;
    show_meter();
    go(ANGLER_READY);
}

static void (*const k_look[])() = {look_out, look_back};

// ---------------------------------------------------------------------------------------------
// State 11: the trade exchange

static void trade_fade_out() {
    if (!banner_hidden()) return;
    sys_start_fade(FADE_OUT);
    next_sub();
}

// Clears the trade state and stops the field drawing only once the screen is dark. The sub-state
// moves on before the trade screen takes over, so the angler resumes at trade_fade_in when it next
// runs.
static void trade_start() {
    if (g_fade_busy) return;
    g_trade_state = TradeState{};
    g_field_draw_flags = 0;
    g_game_submode = 3;  // the trade screen runs in the fishing frame's place
    next_sub();
}

static void trade_fade_in() {
    sys_start_fade(FADE_IN);
    g_field_draw_flags = 31;
    next_sub();
}

static void trade_resume() {
    if (g_fade_busy) return;
    show_meter();
    go(ANGLER_READY);
}

static void (*const k_trade[])() = {trade_fade_out, trade_start, trade_fade_in, trade_resume};

// ---------------------------------------------------------------------------------------------

static void start_state() { dispatch(k_start, sub_state()); }
static void ready_state() { dispatch(k_ready, sub_state()); }
static void cast_state() { dispatch(k_cast, sub_state()); }
static void water_state() { dispatch(k_water, sub_state()); }
static void snag_state() { dispatch(k_snag, sub_state()); }
static void reset_state() { dispatch(k_reset, sub_state()); }
static void look_state() { dispatch(k_look, sub_state()); }
static void trade_state() { dispatch(k_trade, sub_state()); }

// Indexed by the ANGLER_ state values, so the order must follow them. The four mini_angler_
// entries are defined outside this file and share the same sub-state and counter fields.
static void (*const k_angler_states[])() = {
    start_state,              // 0
    ready_state,              // 1
    cast_state,               // 2
    water_state,              // 3
    mini_angler_hooked,       // 4
    snag_state,               // 5
    mini_angler_line_broken,  // 6
    mini_angler_got_away,     // 7
    reset_state,              // 8
    mini_angler_tackle_menu,  // 9
    look_state,               // 10
    trade_state,              // 11
};

// Runs one step per call.
void mini_run_fishing_angler() { dispatch(k_angler_states, angler().state); }
