// The strike timing game of area 8: the second party member winds up, the target pops up after a
// random prompt wait, and each strike while it is up scores one; 30 seconds, 16 points win.
//
// Scratch bytes: 1 the strike (1 struck, 2 judged, 0 ready), 2 the cycle phase (1 started, 2 up,
// 5 early, 3 hidden, 0 over; bit 7 won), 3 the score (bit 7 time up). g_scene_wait 255 asks for
// the next cycle at once.
#include <cstdio>

#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "core/ui/text.h"
#include "effects/effects.h"
#include "effects/games/games.h"
#include "field/actors/field_actor.h"
#include "field/objects/animation.h"
#include "field/objects/effect_slots.h"
#include "field/party/party_actor.h"
#include "menus/framed_panel.h"
#include "platform/dispatch.h"
#include "platform/random.h"

uint8_t g_fx_strike_wait;

namespace {

constexpr uint8_t STRIKE_NONE = 0, STRIKE_MADE = 1, STRIKE_JUDGED = 2;
constexpr uint8_t CYCLE_OVER = 0, CYCLE_STARTED = 1, CYCLE_UP = 2, CYCLE_HIDDEN = 3, CYCLE_EARLY = 5;
constexpr uint8_t GAME_OVER = 0x80;  // byte 3: time is up; byte 2: won
constexpr uint8_t SCORE_TO_WIN = 16;
constexpr uint16_t NEXT_CYCLE_AT_ONCE = 255;
constexpr uint8_t ANIMATION_HELD = 0x40;  // move-script flag: the party code leaves the animation alone
constexpr uint8_t PARTNER = 1;

constexpr uint16_t SOUND_EARLY = 526, SOUND_HIT = 525;

// Frames of the prompt wait by rand & 7 and of the rest wait by rand & 3.
constexpr uint8_t k_prompt_waits[8] = {3, 5, 7, 7, 9, 13, 7, 3};
constexpr uint8_t k_rest_waits[4] = {4, 10, 14, 10};

uint8_t& strike() { return g_script_scratch[1]; }
uint8_t& phase() { return g_script_scratch[2]; }
uint8_t& score() { return g_script_scratch[3]; }
bool time_up() { return score() & GAME_OVER; }
EffectObject& self() { return *g_current_object; }

PartyActor& partner() { return g_party_actors[PARTNER]; }
uint8_t& partner_flags() { return partner().state.script.flags; }
bool at_frame(const ObjectHead& h, uint16_t position) {
    return h.sequence_position == position && h.frame_timer == 1;
}

// Animation calls work on the current object; the effect object is current again after them.
void animate(ObjectHead& actor, uint8_t id, PartyActor* member = nullptr) {
    ObjectHead* const object = g_current_object;
    PartyActor* const was = g_party_member_current;
    g_current_object = &actor;
    if (member) g_party_member_current = member;
    fld_set_animation(id);
    g_current_object = object;
    g_party_member_current = was;
}
void animate_partner(uint8_t id) { animate(partner().head, id, &partner()); }

// ---- kind 21: the partner and the rhythm ----

bool partner_sees_end() {
    if (!time_up()) return false;
    self().mode = 9;
    return true;
}
bool early_strike() {
    if (strike() != STRIKE_MADE) return false;
    phase() = CYCLE_EARLY;
    strike() = STRIKE_JUDGED;
    self().mode = 6;
    return true;
}
void start_rest() { g_fx_strike_wait = k_rest_waits[plat_rand() & 3]; }

void partner_start() {
    g_fx_strike_wait = 0;
    self().mode = 1;
}
void partner_new_cycle() {
    if (partner_sees_end()) return;
    partner_flags() |= ANIMATION_HELD;
    animate_partner(16);
    phase() = CYCLE_STARTED;
    self().mode = 2;
}
void partner_wind_up() {
    if (partner_sees_end() || early_strike()) return;
    if (!at_frame(partner().head, 4)) return;
    g_fx_strike_wait = k_prompt_waits[plat_rand() & 7];
    self().mode = 3;
}
void partner_prompt_wait() {
    if (partner_sees_end() || early_strike()) return;
    if (--g_fx_strike_wait > 1) return;
    phase() = CYCLE_UP;
    animate_partner(1);
    start_rest();
    self().mode = 4;
}
void partner_target_up() {
    if (partner_sees_end()) return;
    if (phase() == CYCLE_HIDDEN) self().mode = 5;
}
void partner_rest() {
    if (partner_sees_end()) return;
    phase() = CYCLE_OVER;
    if (g_scene_wait == NEXT_CYCLE_AT_ONCE) {
        g_scene_wait = 0;
    } else if (--g_fx_strike_wait > 1) {
        return;
    }
    strike() = STRIKE_NONE;
    self().mode = 1;
}
void partner_early() {
    if (partner_sees_end()) return;
    partner_flags() |= ANIMATION_HELD;
    sys_play_sound_effect(SOUND_EARLY);
    animate_partner(87);
    self().mode = 7;
}
void partner_early_swing() {
    if (partner_sees_end()) return;
    if (!at_frame(partner().head, 8)) return;
    animate_partner(1);
    start_rest();
    self().mode = 8;
}
void partner_end() {
    animate_partner(1);
    partner_flags() &= ~ANIMATION_HELD;
    fld_deactivate_current();
}

void (*const k_partner_states[])() = {
    partner_start,     partner_new_cycle,   partner_wind_up,     partner_prompt_wait, partner_target_up,
    partner_rest,      partner_early,       partner_early_swing, partner_target_up,   partner_end,
};

// ---- kind 84: the target ----

ObjectHead& target() { return g_field_actors[self().parameter].head; }

bool target_sees_end() {
    if (!time_up()) return false;
    self().mode = 14;
    return true;
}
void hide() {
    target().flags |= OBJ_HIDDEN;
    phase() = CYCLE_HIDDEN;
    animate(target(), 1);
    self().mode = 1;
}
// Waits for the target's animation to reach `position`, then goes to `next`.
void target_wait_for(uint16_t position, uint8_t next) {
    if (target_sees_end()) return;
    if (at_frame(target(), position)) self().mode = next;
}

void target_start() { self().mode = 1; }
void target_hidden() {
    if (target_sees_end()) return;
    if (phase() != CYCLE_STARTED) return;
    target().flags &= ~OBJ_HIDDEN;
    self().mode = 2;
}
void target_ready() {
    if (target_sees_end()) return;
    if (phase() == CYCLE_UP) {
        animate(target(), 3);
        self().mode = 3;
    } else if (phase() == CYCLE_EARLY) {
        animate(target(), 3);
        self().mode = 10;
    }
}
void target_up() {
    if (target_sees_end()) return;
    if (strike() == STRIKE_MADE) {
        ++score();
        strike() = STRIKE_JUDGED;
        sys_play_sound_effect(SOUND_HIT);
        // A hit early in the rise skips the rest wait.
        if (target().sequence_position <= 4) g_scene_wait = NEXT_CYCLE_AT_ONCE;
        animate(target(), 2);
        self().mode = 7;
    } else if (at_frame(target(), 8)) {
        animate(target(), 4);
        self().mode = 4;
    }
}
void target_going_down() { target_wait_for(2, 5); }
void target_hide() {
    if (!target_sees_end()) hide();
}
void target_hit() { target_wait_for(8, 8); }
void target_after_early() {
    if (target_sees_end()) return;
    if (!at_frame(target(), 8)) return;
    animate(target(), 4);
    self().mode = 11;
}
void target_early_down() { target_wait_for(2, 12); }
void target_end() {
    target().flags |= OBJ_HIDDEN;
    animate(target(), 1);
    fld_deactivate_current();
}

void (*const k_target_states[])() = {
    target_start,      target_hidden,     target_ready, target_up,          target_going_down,
    target_hide,       nullptr,           target_hit,   target_hide,        nullptr,
    target_after_early, target_early_down, target_hide,  nullptr,            target_end,
};

// ---- kind 85: the clock and the score ----

int8_t& clock_frames() { return reinterpret_cast<int8_t&>(self().colour_r); }
int8_t& clock_seconds() { return reinterpret_cast<int8_t&>(self().colour_g); }

void clock_start() {
    clock_frames() = 0;
    clock_seconds() = 30;
    self().mode = 1;
}
void clock_run() {
    fx_draw_strike_clock(clock_frames(), clock_seconds());
    fx_draw_strike_score(score());
    if (--clock_frames() >= 0) return;
    clock_frames() = 29;
    if (--clock_seconds() >= 0) return;
    clock_frames() = clock_seconds() = 0;
    self().mode = 2;
}
void clock_end() {
    if (score() >= SCORE_TO_WIN) phase() |= GAME_OVER;
    score() |= GAME_OVER;
    sys_fade_out_music(10);
    fld_deactivate_current();
}

void (*const k_clock_states[])() = {clock_start, clock_run, clock_end};

}  // namespace

void fx_draw_strike_clock(int8_t frames, int8_t seconds) {
    menu_draw_framed_panel(120, 56, 70, 20, 1);
    char text[16];
    std::snprintf(text, sizeof text, "%02d %02d", seconds, frames * 100 / 30);
    sys_draw_ascii_large(125, 59, 0, text);
    // Two dots in the gap make the colon.
    sys_draw_ascii_large(149, 57, 0, ".");
    sys_draw_ascii_large(149, 61, 0, ".");
}

void fx_draw_strike_score(uint8_t score_byte) {
    menu_draw_framed_panel(200, 160, 46, 20, 1);
    char text[8];
    std::snprintf(text, sizeof text, "%2d", score_byte);
    sys_draw_ascii_large(205, 163, 0, text);
    sys_draw_text(229, 164, 0, 255, g_fx_texts[FX_TEXT_STRIKE_UNIT]);
}

void fx_run_strike_partner() { dispatch(k_partner_states, g_current_object->mode); }

void fx_run_strike_target() {
    // The owner comes from the area script's actor index; anything past the actors ends the game's
    // target at once rather than reach outside them.
    if (g_current_object->parameter >= FIELD_ACTOR_COUNT) {
        fld_deactivate_current();
        return;
    }
    dispatch(k_target_states, g_current_object->mode);
}

void fx_run_strike_clock() { dispatch(k_clock_states, g_current_object->mode); }
