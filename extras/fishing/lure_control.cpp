// Working the lure (angler state 3, sub-state 1): the reel-in, the snag roll on the bottom, the
// down pulse, the action patterns, the speeds from the held buttons, the reel sounds and the
// view that follows the lure.
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "core/party/items.h"
#include "extras/fishing/fishing.h"
#include "extras/fishing/fishing_hud.h"
#include "field/actors/view.h"
#include "field/map/map.h"
#include "field/objects/animation.h"
#include "platform/frame_loop.h"
#include "platform/input.h"
#include "platform/random.h"

// Turns the pad's state into the lure's velocities, the angler's animation and the reel sound, one
// frame at a time. mini_fishing_lure_control first deals with what ends the state (quitting,
// reaching the shore, a snag), returning early for each. After that it runs the down pulse, the
// pattern matcher, the held-button table, the sound and the view. The order matters:
// g_scratch_flag must be up to date before held_control reads it, and velocity_z must be set
// before the scroll speed is taken from it.
constexpr int32_t CELL = 0x10000;
constexpr uint8_t PULSE_FRAMES = 8;

enum : uint16_t { SOUND_REEL = 514, SOUND_REEL_IN = 515, SOUND_PULL = 517 };
enum : uint8_t { REEL_IDLE = 0, REEL_REELING = 1, REEL_PULLING = 2 };

static ObjectHead& angler() { return mini_angler_head(); }
static EffectObject& lure() { return g_effect_objects[FISHING_SLOT_LURE]; }
static uint8_t& object_state(uint8_t slot) { return g_effect_objects[slot].mode; }

// The flag stays up for the press frame and at most seven held frames after it: the timer starts
// at 8, drops by one a frame and clears the flag on reaching 0. Letting go clears it at once, and
// a new press restarts the count.
void mini_update_down_pulse() {
    uint8_t& timer = angler().half_mark;
    if (g_pad1.pressed & FISHING_KEY_DOWN) {
        g_scratch_flag = 1;
        timer = PULSE_FRAMES;
    } else if (g_pad1.now & FISHING_KEY_DOWN) {
        if (timer) timer--;
        if (timer == 0) g_scratch_flag = 0;
    } else {
        g_scratch_flag = 0;
    }
}

// Reads pressed, not now, so a button held down gives one twitch, on its first frame.
void mini_update_twitch_flag() {
    FishingState& s = g_fishing_state;
    s.previous_twitch = s.twitch;
    s.twitch = (g_pad1.pressed & (FISHING_KEY_LEFT | FISHING_KEY_DOWN | FISHING_KEY_RIGHT | FISHING_KEY_CAST)) ? 1 : 0;
}

// A beat is 12 frames: a press counts in the last four frames of its beat, a rest is a beat
// without a twitch, and a twitch in a rest breaks the pattern.
void mini_match_lure_patterns() {
    mini_update_twitch_flag();
    FishingState& s = g_fishing_state;
    EffectObject& l = lure();
    for (int i = 0; i < LURE_PATTERN_COUNT; ++i) {
        const LurePattern& pattern = g_lure_patterns[i];
        uint8_t& p = s.pattern_progress[i];
        uint8_t& t = s.pattern_timer[i];
        if (p >= pattern.length) p = t = 0;
        const uint8_t step = pattern.steps[p];
        const bool press = (step & ~LURE_STEP_LAST) == LURE_STEP_PRESS;
        // A step matched on frame F sets the timer to 12, so it reads 3 on F+9 and 0 on F+12;
        // those are the four frames in which a press counts. The first step has no timing, so
        // nothing counts down at p == 0.
        if (p > 0 && t > 0) t--;
        bool matched = false;
        if (s.twitch) {
            // The twitch is tested before the timeout, so a press on the frame the timer reaches 0
            // still counts. A mistimed twitch resets the pattern and is used up: it does not also
            // start a new attempt this frame.
            if (p == 0 || (t < 4 && press)) matched = true;
            else p = t = 0;
        } else if (t == 0) {
            if (press) p = t = 0;
            else matched = true;
        }
        if (!matched) continue;
        if (!(step & LURE_STEP_LAST)) {
            p++;
            t = LURE_BEAT_FRAMES;
            continue;
        }
        const int level = pattern.value + g_lure_record->base_level;
        // An equal level passes too and refreshes the hold timer; a weaker pattern leaves both the
        // level and its timer alone.
        if (level >= lure_action_level(l)) {
            lure_action_level(l) = static_cast<int8_t>(level);
            lure_hold_timer(l) = g_lure_record->level_hold;
        }
        p = t = 0;
    }
}

void mini_play_reel_sound() {
    const FishingState& s = g_fishing_state;
    // Sounds start on a change, so the caller must copy reel_sound into previous_reel_sound before
    // it sets the new value.
    if (s.reel_sound == s.previous_reel_sound) return;
    switch (s.reel_sound) {
    case REEL_IDLE: sys_play_sound_effect(SOUND_REEL_IN); break;
    case REEL_REELING: sys_play_sound_effect(SOUND_REEL); break;
    case REEL_PULLING: sys_play_sound_effect(SOUND_PULL); break;
    default: break;
    }
}

// The lure's speeds and the angler's animation by what is held.
struct HeldControl {
    uint8_t reel_sound;
    int32_t x_speed;
    int32_t z_speed;
    uint8_t rise;  // 0 idle sink, 1 reel rise, 2 pull rise
    uint8_t animation;
};
enum : uint8_t { RISE_IDLE = 0, RISE_REEL = 1, RISE_PULL = 2 };

// 0x1000 is a sixteenth of CELL. Positive z leads to the shore, so all rows but k_nothing bring
// the lure in.
static const HeldControl k_left = {REEL_REELING, -0x1000, 0x1000, RISE_PULL, 6};
static const HeldControl k_right = {REEL_REELING, 0x1000, 0x1000, RISE_PULL, 5};
static const HeldControl k_reel_pulse = {REEL_PULLING, 0, 0x2000, RISE_PULL, 4};
static const HeldControl k_reel = {REEL_REELING, 0, 0x1000, RISE_REEL, 3};
static const HeldControl k_pulse = {REEL_PULLING, 0, 0x1000, RISE_PULL, 4};
static const HeldControl k_nothing = {REEL_IDLE, 0, 0, RISE_IDLE, 3};

// Left wins over right and right over the cast button; the pulse changes nothing while left or
// right is held.
static const HeldControl& held_control() {
    const uint16_t held = g_pad1.now;
    const bool pulse = g_scratch_flag != 0;
    if (held & FISHING_KEY_LEFT) return k_left;
    if (held & FISHING_KEY_RIGHT) return k_right;
    if (held & FISHING_KEY_CAST) return pulse ? k_reel_pulse : k_reel;
    if (pulse) return k_pulse;
    return k_nothing;
}

static int32_t rise_speed(uint8_t rise) {
    const LureRecord& r = *g_lure_record;
    return rise == RISE_REEL ? r.reel_rise_speed : rise == RISE_PULL ? r.pull_rise_speed : r.idle_sink_speed;
}

static int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

void mini_fishing_lure_control() {
    ObjectHead& a = angler();
    EffectObject& l = lure();
    if (a.parameter && object_state(FISHING_SLOT_RESULT) == RESULT_HOLD) {
        // Cleared so that the banner is asked for once, not on every frame of the hold.
        a.parameter = 0;
        mini_show_banner(BANNER_MESSAGE_LURE_IN);
    }
    if ((g_pad1.pressed & FISHING_KEY_QUIT) && object_state(FISHING_SLOT_RESULT) == RESULT_IDLE) {
        sys_play_sound_effect(SOUND_REEL_IN);
        a.sub_state++;
        object_state(FISHING_SLOT_GAUGE) = GAUGE_HIDDEN;
        l.mode = LURE_IDLE;
        object_state(FISHING_SLOT_BANNER) = BANNER_HIDE;
        return;
    }
    if (l.z >= 62 * CELL + CELL / 2) {
        // Back at the shore.
        sys_play_sound_effect(SOUND_REEL_IN);
        object_state(FISHING_SLOT_GAUGE) = GAUGE_HIDDEN;
        l.mode = LURE_IDLE;
        a.state = ANGLER_READY;
        a.sub_state = 0;
        return;
    }
    const int16_t ground = fld_ground_height(l.x, l.z);
    if (lure_height(l) <= ground) {
        // Drawn on each grounded frame, even when the frame test below fails, so the random
        // sequence moves on regardless. A snag_chance of 4 beats rolls 0 to 3, 4 in 16, once every
        // 16 frames.
        const uint32_t r = plat_rand();
        if (g_lure_record->snag_chance > static_cast<int>(r & 15) && (g_frame_counter & 15) == 0) {
            if (l.z > g_view_target_z) g_view_target_z = l.z;
            g_view_scroll_speed = 16;
            a.state = ANGLER_SNAG;
            a.sub_state = 0;
            l.velocity_x = l.velocity_z = l.vertical_velocity = 0;
            return;
        }
        // The ground goes into the upper 16 bits with the fraction cleared. The unsigned casts let
        // a negative ground shift cleanly: -3 becomes 0xFFFD0000.
        l.height = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(ground)) << 16);
    }
    mini_update_down_pulse();
    mini_match_lure_patterns();
    g_fishing_state.previous_reel_sound = g_fishing_state.reel_sound;
    // In the air the buttons are ignored: velocities and reel_sound keep their values, so no reel
    // sound starts either.
    if (!lure_airborne(l)) {
        const HeldControl& c = held_control();
        g_fishing_state.reel_sound = c.reel_sound;
        l.velocity_x = c.x_speed;
        l.velocity_z = c.z_speed;
        l.vertical_velocity = rise_speed(c.rise);
        fld_set_animation_if_new(c.animation);
    }
    mini_play_reel_sound();
    g_view_target_z = clamp(l.z, 21 * CELL, 60 * CELL);
    // Scrolls at the lure's own pace: 0x1000 gives 16 and 0x2000 gives 32. At rest it is 16, not
    // 0, so the view can still catch up.
    g_view_scroll_speed = static_cast<int16_t>(l.velocity_z != 0 ? l.velocity_z / 256 : 16);
    // Stops sideways movement at the edges, but just outwards, so the lure can always be steered
    // back in.
    if ((l.x <= 8 * CELL && l.velocity_x < 0) || (l.x >= 18 * CELL && l.velocity_x > 0)) l.velocity_x = 0;
    if (l.velocity_z > 0) fld_advance_animation();
}
