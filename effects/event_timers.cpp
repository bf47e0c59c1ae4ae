// Controller kinds that draw little or nothing: the counted event timer with its count box, the
// escape timer, area 107's battle-count quake and the camera-pan repeater.
#include <cstdio>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/sound_driver.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "effects/effects.h"
#include "effects/scene_effects.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/objects/effect_slots.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "menus/framed_panel.h"
#include "platform/dispatch.h"
#include "platform/input.h"
#include "platform/random.h"

uint16_t g_event_counter;
uint16_t g_escape_counter;

// ---------------------------------------------------------------------------------------------
// The counter words: bits 0-7 the count, 8-14 the frames since the last count, bit 15 the pace.

constexpr uint16_t COUNTER_PACE = 0x8000;

static uint8_t counter_count(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }

// One frame; true when it made a new count.
static bool counter_count_frame(uint16_t& word) {
    const int tick = ((word >> 8) & 0x7F) + 1;
    const int per_count = (word & COUNTER_PACE) ? 40 : 30;
    if (tick >= per_count) {
        word = static_cast<uint16_t>((word & COUNTER_PACE) | static_cast<uint8_t>(counter_count(word) + 1));
        return true;
    }
    word = static_cast<uint16_t>((word & (COUNTER_PACE | 0xFF)) | tick << 8);
    return false;
}

// A message is open or asked for.
static bool game_held() {
    return g_mode_request == REQUEST_MESSAGE || g_game_mode == GAME_MODE_EVENT;
}

// ---------------------------------------------------------------------------------------------
// Kind 119: counts to 200 at one count per 30 or 40 frames, then hands the scene over to step
// 5, sub-step 25; state 2 only shows the count while a message is open. The object's `state`
// byte (`substate` elsewhere) is its step within states 0 and 1.

constexpr uint8_t COUNTED_TIMER_END = 200;
constexpr uint8_t COUNTED_TIMER_STOP_CUE = 1;    // script scratch byte 0: the scene stopped it
constexpr uint8_t MODULE_FLAG_COUNT_SOUND = 20;
constexpr uint8_t MODULE_FLAG_HOLD_HAND_OVER = 46;
constexpr uint16_t COUNT_SOUND = 522;

static void fx_draw_count_box(uint8_t count) {
    menu_draw_framed_panel(138, 30, 45, 20, 1);
    char text[8];
    std::snprintf(text, sizeof text, "%03d", count);
    sys_draw_ascii_large(143, 33, 0, text);
}

static void counted_timer_new_count(EffectObject& o) {
    g_event_counter = static_cast<uint16_t>(plat_rand() << 15);
    o.state++;
}

static void fx_counter_tick(EffectObject& o) {
    if (g_script_scratch[0] == COUNTED_TIMER_STOP_CUE) {
        fld_deactivate_current();
    } else if (counter_count(g_event_counter) >= COUNTED_TIMER_END) {
        o.state++;
    } else if (counter_count_frame(g_event_counter) && sys_test_flag(g_module_flags, MODULE_FLAG_COUNT_SOUND)) {
        sys_play_sound_effect(COUNT_SOUND);
    }
}

static void counted_timer_hand_over(EffectObject&) {
    if (game_held() || sys_test_flag(g_module_flags, MODULE_FLAG_HOLD_HAND_OVER)) return;
    g_player_flags |= PLAYER_LOCKED;
    g_scene_substep = 25;
    g_scene_step = 5;
    fld_deactivate_current();
}

static void (*const k_counted_timer_new[])(EffectObject&) = {counted_timer_new_count, fx_counter_tick,
                                                             counted_timer_hand_over};
static void (*const k_counted_timer_going_on[])(EffectObject&) = {fx_counter_tick, counted_timer_hand_over};

static void counted_timer_new(EffectObject& o) { dispatch(k_counted_timer_new, o.state, o); }
static void counted_timer_going_on(EffectObject& o) { dispatch(k_counted_timer_going_on, o.state, o); }

static void counted_timer_show(EffectObject&) {
    fx_draw_count_box(counter_count(g_event_counter));
    if (!game_held()) fld_deactivate_current();
}

static void (*const k_counted_timer_states[])(EffectObject&) = {counted_timer_new, counted_timer_going_on,
                                                                counted_timer_show};

void fx_run_counted_timer() { dispatch(k_counted_timer_states, g_current_object->mode, *g_current_object); }

// ---------------------------------------------------------------------------------------------
// Kind 149: 15 counts of play (450 frames), then the player is locked and the scene jumps to
// step 7, sub-step 5. No frame counts while a message or the camp menu is open or asked for,
// while the watched party member is leaving by the map's edge, or when the binding is pressed.

constexpr uint8_t ESCAPE_COUNTS = 15;
constexpr int ESCAPE_BINDING = 2;  // word of g_button_map

static bool escape_held(const PartyActor& watched) {
    return g_mode_request == REQUEST_MESSAGE || g_mode_request == REQUEST_CAMP_MENU ||
           g_game_mode == GAME_MODE_EVENT || g_game_mode == GAME_MODE_CAMP_MENU ||
           watched.walk.action == PARTY_ACTION_EDGE_EXIT || (g_pad1.pressed & g_button_map[ESCAPE_BINDING]) != 0;
}

static void escape_start(EffectObject& o) {
    g_escape_counter = 0;
    o.mode = 1;
}

static void escape_count(EffectObject& o) {
    if (escape_held(g_party_actors[2])) return;
    counter_count_frame(g_escape_counter);
    if (counter_count(g_escape_counter) >= ESCAPE_COUNTS) o.mode = 2;
}

static void escape_hand_over(EffectObject&) {
    if (escape_held(g_party_actors[0])) return;
    fld_lock_player();
    g_scene_substep = 5;
    g_scene_step = 7;
    fld_deactivate_current();
}

static void (*const k_escape_states[])(EffectObject&) = {escape_start, escape_count, escape_hand_over};

void fx_run_escape_timer() { dispatch(k_escape_states, g_current_object->mode, *g_current_object); }

// ---------------------------------------------------------------------------------------------
// Kind 101 (area 107): after a battle that brings the battle count to a multiple of 5, waits for
// any button, shakes the screen 4 pixels for 60 frames, toggles global flag 79 and shows area
// message 1.

constexpr uint8_t QUAKE_FRAMES = 60;
constexpr uint8_t FLAG_QUAKE = 79;
constexpr uint16_t QUAKE_SOUND = 514;
constexpr uint16_t QUAKE_END_SOUND = 518;
constexpr uint16_t QUAKE_MESSAGE = 1;

// Each four frames of the shake end where they began.
static const int8_t g_quake_offsets[4] = {0, 1, 0, -1};

static void quake_wait_battle(EffectObject& o) {
    if (g_mode_request == REQUEST_BATTLE) o.mode = 1;
}

static void quake_after_battle(EffectObject& o) {
    if (g_mode_request == REQUEST_BATTLE) return;
    if (g_battle_count % 5 == 0) {
        fld_lock_player();
        o.mode = 2;
    } else {
        o.mode = 0;
    }
}

static void quake_wait_button(EffectObject& o) {
    if (g_pad1.now == 0) return;
    sys_play_sound_effect(QUAKE_SOUND);
    sys_toggle_flag(g_global_flags, FLAG_QUAKE);
    o.step_frames = QUAKE_FRAMES;
    o.mode = 3;
}

static void quake_shake(EffectObject& o) {
    if (--o.step_frames == 0) {
        sys_show_area_message(QUAKE_MESSAGE);
        g_mode_request = REQUEST_MESSAGE;
        o.mode = 4;
        return;
    }
    g_view_offset_y = static_cast<int16_t>(g_view_offset_y + 4 * g_quake_offsets[o.step_frames & 3]);
    g_map_redraw = 2;
}

static void quake_wait_message(EffectObject& o) {
    if (g_mode_request == REQUEST_MESSAGE) return;
    fld_unlock_player();
    sys_play_sound_effect(QUAKE_END_SOUND);
    o.mode = 0;
}

static void (*const k_quake_states[])(EffectObject&) = {quake_wait_battle, quake_after_battle, quake_wait_button,
                                                        quake_shake, quake_wait_message};

void fx_run_battle_quake() { dispatch(k_quake_states, g_current_object->mode, *g_current_object); }

// ---------------------------------------------------------------------------------------------
// Kind 103: a camera pan in every frame of its state 1, as long as there is a free slot (a pan
// already running shares the one set of accumulators with it); its owner moves it on or frees it.

constexpr uint8_t KIND_CAMERA_PAN = 19;
constexpr int16_t REPEATED_PAN_TILT = -902;
constexpr int16_t REPEATED_PAN_YAW = 226;
constexpr uint8_t REPEATED_PAN_FRAMES = 30;

static void pan_repeater_start(EffectObject& o) {
    o.step_frames = 0;
    o.mode = 1;
}

static void pan_repeater_run(EffectObject&) {
    EffectObject* pan = fx_spawn_effect(KIND_CAMERA_PAN);
    if (!pan) return;
    pan->angle_x = REPEATED_PAN_TILT;
    pan->angle_z = g_view_angles.y;
    pan->yaw = REPEATED_PAN_YAW;
    pan->step_frames = REPEATED_PAN_FRAMES;
}

static void (*const k_pan_repeater_states[])(EffectObject&) = {pan_repeater_start, pan_repeater_run, nullptr};

void fx_run_pan_repeater() { dispatch(k_pan_repeater_states, g_current_object->mode, *g_current_object); }
