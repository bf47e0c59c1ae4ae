// The fishing screen's moving parts, effect objects run by the effect runner: the distance
// meter (kind 2), the power gauge (3), the lure (5), the lure's shadow (10), the result sprite
// (13) and the info banner (15). The angler drives them by writing their state bytes (the head's
// mode byte); their other fields are listed with each kind.
#pragma once

#include <cstdint>

#include "effects/effects.h"
#include "extras/fishing/fishing.h"

void mini_fx_distance_meter();  // kind 2
void mini_fx_power_gauge();     // kind 3
void mini_fx_lure();            // kind 5
void mini_fx_lure_shadow();     // kind 10
void mini_fx_result_sprite();   // kind 13
void mini_fx_info_banner();     // kind 15

inline EffectObject& mini_fishing_object(uint8_t slot) { return g_effect_objects[slot]; }
// The state byte of a fishing object (its `mode` byte).
inline uint8_t& mini_fishing_object_state(uint8_t slot) { return g_effect_objects[slot].mode; }
// What a copy needs to draw another object's frame: its mirror byte, animation state and frame
// data.
void mini_copy_animation(ObjectHead& to, const ObjectHead& from);

// Distance meter: states 0 set-up, 1 hidden, 2 slide in, 3 shown, 4 slide out. The head's
// state and sub_state bytes are the silhouette's step and sub-step, carrier the panel y,
// parameter the saved palette slot.
enum : uint8_t { METER_SETUP = 0, METER_HIDDEN = 1, METER_SLIDE_IN = 2, METER_SHOWN = 3, METER_SLIDE_OUT = 4 };
inline uint8_t& meter_silhouette_step(EffectObject& o) { return o.state; }
inline uint8_t& meter_silhouette_sub_step(EffectObject& o) { return o.sub_state; }
inline int32_t& meter_panel_y(EffectObject& o) { return o.carrier; }
inline uint8_t& meter_saved_palette(EffectObject& o) { return o.parameter; }
constexpr uint8_t METER_SILHOUETTE_ROW = 123;  // the colour table the silhouette is drawn with

// Power gauge: states 0 hidden, 1 start, 2 run, 3 tackle names. velocity_x the value 0..255,
// velocity_z the velocity of mode 2, vertical_velocity the speed (0 frozen).
enum : uint8_t { GAUGE_HIDDEN = 0, GAUGE_START = 1, GAUGE_RUN = 2, GAUGE_NAMES = 3 };
inline int32_t& gauge_value(EffectObject& o) { return o.velocity_x; }
inline int32_t& gauge_velocity(EffectObject& o) { return o.velocity_z; }
inline int32_t& gauge_speed(EffectObject& o) { return o.vertical_velocity; }

// Lure: states 0 idle, 1 cast, 2 flight, 3 splash, 4 in the water, 5 hooked. x, z, height and
// the three velocities are its own; work_word the vertical acceleration, carrier the landing
// point z, kind the distance class, behaviour_flags the action level, half_mark its hold
// timer, parameter the airborne flag; OBJ_HIDDEN skips drawing while a hooked fish leaps. The
// step timer stays 0: the fish test the lure's box where its step would end.
enum : uint8_t { LURE_IDLE = 0, LURE_CAST = 1, LURE_FLIGHT = 2, LURE_SPLASH = 3, LURE_IN_WATER = 4, LURE_HOOKED = 5 };
inline int32_t& lure_acceleration(EffectObject& o) { return o.work_word; }
inline int32_t& lure_landing_z(EffectObject& o) { return o.carrier; }
inline uint8_t& lure_distance_class(EffectObject& o) { return o.kind; }
inline int8_t& lure_action_level(EffectObject& o) { return reinterpret_cast<int8_t&>(o.behaviour_flags); }
inline int8_t lure_level(const EffectObject& o) { return static_cast<int8_t>(o.behaviour_flags); }
inline uint8_t& lure_hold_timer(EffectObject& o) { return o.half_mark; }
inline uint8_t& lure_airborne(EffectObject& o) { return o.parameter; }
inline int16_t lure_height(const EffectObject& o) { return static_cast<int16_t>(o.height >> 16); }

// Result sprite: states 0 idle, 1 start, 2 slide in, 3 hold, 4 slide out. kind the animation
// number (0 start, 1 cast, 2 hooked, 3 loss, 4 landed), screen_x its x, step_frames the hold.
enum : uint8_t { RESULT_IDLE = 0, RESULT_START = 1, RESULT_SLIDE_IN = 2, RESULT_HOLD = 3, RESULT_SLIDE_OUT = 4 };
enum : uint8_t { RESULT_ANIM_START = 0, RESULT_ANIM_CAST = 1, RESULT_ANIM_HOOKED = 2, RESULT_ANIM_LOSS = 3, RESULT_ANIM_LANDED = 4 };
inline uint8_t& result_animation(EffectObject& o) { return o.kind; }
// Starts the result sprite with animation n (its state + 1).
void mini_start_result_sprite(uint8_t animation);

// Info banner: the box in slot 3 (states 1 start, 2 slide in, 3 choose, 4 static text, 5 slide
// out with the text, 6 shown with a ticker, 7 slide out) and its tickers in free slots (states
// 8..12). kind the message, behaviour_flags the restart flag (the box) or the sequence index
// (a ticker); the box keeps its y in carrier.
enum : uint8_t {
    BANNER_IDLE = 0,
    BANNER_START = 1,
    BANNER_SLIDE_IN = 2,
    BANNER_CHOOSE = 3,
    BANNER_STATIC = 4,
    BANNER_SLIDE_OUT_TEXT = 5,
    BANNER_SHOWN = 6,
    BANNER_HIDE = 7,
    TICKER_START = 8,
    TICKER_TYPE_IN = 9,
    TICKER_HOLD = 10,
    TICKER_SCROLL_OUT = 11,
    TICKER_SYMBOL_OUT = 12,
};
inline uint8_t& banner_message(EffectObject& o) { return o.kind; }
inline uint8_t& banner_restart(EffectObject& o) { return o.behaviour_flags; }
inline int32_t& banner_box_y(EffectObject& o) { return o.carrier; }
// The banner box's y, which the tickers and the glyph wipe draw by.
int16_t mini_banner_y();

// Banner messages (of the 7) that the angler and the fight show.
enum : uint8_t {
    BANNER_MESSAGE_READY = 0,
    BANNER_MESSAGE_LURE_IN = 1,
    BANNER_MESSAGE_FIGHT = 2,
    BANNER_MESSAGE_SNAG = 3,
    BANNER_MESSAGE_LINE_BROKEN = 4,
    BANNER_MESSAGE_GOT_AWAY = 5,
    BANNER_MESSAGE_NO_TACKLE = 6,
    BANNER_MESSAGE_COUNT = 7,
};
