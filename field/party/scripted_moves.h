// Party mode 2: every move of a party member that the player does not steer step by step
// (its move script, rides, fading in, ledge jumps, climbs and edge walks across an area change,
// ice slides, pit falls and knock-backs). The leader's and the followers' mode tables both run
// fld_run_party_scripted_mode; every state ends by putting the member back into mode 1, state 0.
// All routines work on g_current_object, with g_party_member_current the same party actor.
#pragma once

#include <cstdint>

// The states of party mode 2 (the head's state byte).
enum : uint8_t {
    PARTY_SCRIPTED_FOLLOW = 0,
    PARTY_SCRIPTED_RIDE = 1,
    PARTY_SCRIPTED_FADE_IN = 2,
    PARTY_SCRIPTED_JUMP = 3,
    PARTY_SCRIPTED_CLIMB = 4,
    PARTY_SCRIPTED_EDGE_WALK = 5,
    PARTY_SCRIPTED_SLIDE = 6,
    PARTY_SCRIPTED_PIT_FALL = 7,
    PARTY_SCRIPTED_KNOCKBACK = 8,
};

using PartyScriptedStateFn = void (*)();
constexpr int PARTY_SCRIPTED_STATE_COUNT = 9;
extern const PartyScriptedStateFn g_party_scripted_states[PARTY_SCRIPTED_STATE_COUNT];

// The states; each dispatches its own sub-state byte.
void fld_party_follow_script();
void fld_party_ride();
void fld_party_fade_in();
void fld_party_jump();
void fld_party_climb_area();
void fld_party_edge_walk();
void fld_party_slide();
void fld_party_pit_fall();
void fld_party_knockback();

// The slide's helpers: the direction off the ice (or down it), a ledge in the facing (facings 3
// and 5 only), and the ground half a cell away toward an axis facing (false: not reachable).
void fld_choose_slide_direction();
bool fld_is_ledge_ahead();
bool fld_slide_ground_at(uint8_t facing, int16_t* ground);
