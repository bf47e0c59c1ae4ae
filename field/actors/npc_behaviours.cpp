// NPC behaviours: the area's own routine or a default reaction by the leader's character: an
// emote bubble, sometimes a few coins given to the party once per visit.
#include "field/actors/npc_behaviours.h"

#include <cstdio>
#include <cstring>

#include "areas/areas.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "field/actors/actor_modes.h"
#include "field/field.h"
#include "field/map/area_tables.h"
#include "field/objects/animation.h"
#include "field/objects/effect_slots.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/random.h"

namespace {

constexpr uint8_t k_behaviour_reacted = 0x80;  // the one-time reaction was given this visit
// The low bits choose the behaviour. A byte of 0x83 is behaviour 3 with its reaction already
// given, so setting the top bit does not change the choice.
constexpr uint8_t k_behaviour_index = 0x7F;
constexpr uint8_t k_effect_kind_emote = 25;
constexpr uint8_t k_effect_kind_coins = 50;
constexpr uint16_t k_money_message = 5;
// Must be a multiple of k_darken_step, because the fade back ends on exactly 0.
constexpr int8_t k_darkened = -80;
constexpr int8_t k_darken_step = 16;

FieldActor& actor() { return *g_current_field_actor; }
uint8_t& state() { return actor().head.sub_sub_state; }

// Numbers the extra actors after the field actors: g_extra_actors[2] becomes FIELD_ACTOR_COUNT +
// 2.
uint8_t actor_index() {
    const FieldActor* a = g_current_field_actor;
    if (a >= g_field_actors && a < g_field_actors + FIELD_ACTOR_COUNT) return static_cast<uint8_t>(a - g_field_actors);
    return static_cast<uint8_t>(FIELD_ACTOR_COUNT + (a - g_extra_actors));
}

void face_leader() {
    if (actor().head.behaviour_flags & ACTOR_FACING_FIXED) return;
    // Flipping bit 2 gives the opposite of eight directions: a leader facing 1 is answered with 5.
    fld_choose_actor_animation(static_cast<uint8_t>((g_party_actors[0].head.facing & 7) ^ 4));
}

// Held from a reaction's first state until finish(), so every chain of states has to end there or
// the player stays locked.
void lock() { g_player_flags |= PLAYER_LOCKED; }

// The way out of the default reactions. It returns the actor to the animation of its own facing
// and sets the state to 0, so the next reaction starts from its first state.
void finish() {
    FieldActor& a = actor();
    if (!(a.head.behaviour_flags & ACTOR_FACING_FIXED)) fld_choose_actor_animation(a.head.facing & 7);
    a.script.flags &= static_cast<uint8_t>(~SCRIPT_BEHAVIOUR);
    g_player_flags &= static_cast<uint16_t>(~PLAYER_LOCKED);
    state() = 0;
}

// Call this after the emote is spawned. The coin effect writes its slot over the emote's in the
// parameter byte, so waited() then follows the coins.
void give(uint8_t amount) {
    sys_add_money(amount, false);
    fld_spawn_coin_effect(actor_index());
}

// The emote or coins the parameter byte names has ended (or there was none).
bool waited() {
    const uint8_t slot = actor().head.parameter;
    // A slot past the table means no effect could be started; it counts as ended, so the reaction
    // goes on without one.
    return slot >= EFFECT_OBJECT_COUNT || !(g_effect_objects[slot].flags & OBJ_ACTIVE);
}

void show_money_message(uint8_t amount) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%d", amount);
    sys_set_name_string(0, 8, reinterpret_cast<const uint8_t*>(digits));
    sys_show_system_message(k_money_message);
    // The states after the message wait for this request to change.
    g_mode_request = REQUEST_MESSAGE;
}

// Tests and sets the bit in one go. The chance is used up by the first reaction even if its roll
// gives no money.
bool first_reaction() {
    FieldActor& a = actor();
    if (a.behaviour & k_behaviour_reacted) return false;
    a.behaviour |= k_behaviour_reacted;
    return true;
}

// ---- the coins reactions: states 0 to 4; `other` is the emote of the plain reaction ----

void coins_begin(uint8_t other) {
    // Of the 16 rolls on a first reaction, 0 to 3 give emote 1 alone, 4 to 6 add 2 coins, 7 adds 5
    // coins and 8 to 15 give the plain emote. Later reactions split the rolls evenly between the
    // two emotes and give nothing.
    const int r = plat_rand() & 15;
    face_leader();
    lock();
    if (!first_reaction()) {
        fld_spawn_npc_emote(r > 7 ? 1 : other);
        state() = 3;
    } else if (r <= 3) {
        fld_spawn_npc_emote(1);
        state() = 3;
    } else if (r <= 6) {
        fld_spawn_npc_emote(1);
        give(2);
        state() = 1;
    } else if (r == 7) {
        fld_spawn_npc_emote(1);
        give(5);
        state() = 2;
    } else {
        fld_spawn_npc_emote(other);
        state() = 3;
    }
}

// The money was added when the coins were spawned; this just reports it. The amount must therefore
// match what coins_begin gave before choosing state 1 or 2.
void coins_message(uint8_t amount) {
    if (!waited()) return;
    show_money_message(amount);
    state() = 4;
}
void coins_gave_2() { coins_message(2); }
void coins_gave_5() { coins_message(5); }
void wait_then_finish() {
    if (waited()) finish();
}
void finish_after_message() {
    if (g_mode_request != REQUEST_MESSAGE) finish();
}

// Indexed by the state numbers coins_begin sets. The second table differs in the plain emote
// alone, 5 instead of 3.
const AreaRoutine k_coins_states[] = {
    [] { coins_begin(3); }, coins_gave_2, coins_gave_5, wait_then_finish, finish_after_message,
};
const AreaRoutine k_coins_alt_states[] = {
    [] { coins_begin(5); }, coins_gave_2, coins_gave_5, wait_then_finish, finish_after_message,
};

// ---- the emote reaction ----

void emote_begin() {
    // Rolls 7 to 15 give emote 2 and 0 to 6 emote 3. No money is involved, so the one-time bit is
    // left alone.
    const int r = plat_rand() & 15;
    face_leader();
    fld_spawn_npc_emote(r > 6 ? 2 : 3);
    lock();
    state() = 1;
}

const AreaRoutine k_emote_states[] = {emote_begin, wait_then_finish};

// ---- the darkening reaction: states 0 to 5 ----

void set_colour_offsets(int8_t v) {
    ObjectHead& h = actor().head;
    // The fields are unsigned bytes holding signed offsets: -80 is stored as 0xB0.
    h.colour_r = h.colour_g = h.colour_b = static_cast<uint8_t>(v);
}

// The same odds as the coins reaction, with 1 and 10 coins. The state set here is also the index
// of the amount in g_darken_reward_amounts, so the two must change together.
void darken_begin() {
    const int r = plat_rand() & 15;
    face_leader();
    lock();
    if (!first_reaction()) {
        fld_spawn_npc_emote(r > 7 ? 1 : 3);
        state() = 1;
    } else if (r <= 3) {
        fld_spawn_npc_emote(1);
        state() = 1;
    } else if (r <= 6) {
        fld_spawn_npc_emote(1);
        give(1);
        state() = 2;
    } else if (r == 7) {
        fld_spawn_npc_emote(1);
        give(10);
        state() = 3;
    } else {
        fld_spawn_npc_emote(3);
        state() = 1;
    }
    // Applied whatever the roll, so each path has to pass through state 5 to restore the colours.
    set_colour_offsets(k_darkened);
}

// Shared by states 1 to 3. State 3 looks up 10 and shows the message; state 1 looks up 0 and goes
// straight to the fade.
void darken_wait() {
    if (!waited()) return;
    const uint8_t amount = g_darken_reward_amounts[state() & 3];
    if (amount == 0) {
        state() = 5;
        return;
    }
    show_money_message(amount);
    state() = 4;
}

void darken_after_message() {
    if (g_mode_request != REQUEST_MESSAGE) state() = 5;
}

// Red stands for all three, which are set and stepped together. From -80 the offsets go -64, -48,
// -32, -16, 0 in five calls, and the sixth finishes and unlocks the player.
void darken_fade_back() {
    ObjectHead& h = actor().head;
    if (h.colour_r == 0) {
        finish();
        return;
    }
    for (uint8_t* c : {&h.colour_r, &h.colour_g, &h.colour_b})
        *c = static_cast<uint8_t>(static_cast<int8_t>(*c) + k_darken_step);
}

const AreaRoutine k_darken_states[] = {
    darken_begin, darken_wait, darken_wait, darken_wait, darken_after_message, darken_fade_back,
};

}  // namespace

const AreaRoutine g_default_npc_behaviours[DEFAULT_NPC_BEHAVIOURS] = {
    fld_npc_reaction_coins,      // 0
    fld_npc_reaction_emote,      // 1
    area_end_npc_behaviour,      // 2
    fld_npc_reaction_coins_alt,  // 3
    area_end_npc_behaviour,      // 4
    fld_npc_reaction_darken,     // 5
    fld_npc_reaction_coins_alt,  // 6
    fld_npc_reaction_coins,      // 7
    fld_npc_reaction_emote,      // 8
    fld_npc_reaction_coins,      // 9
    area_end_npc_behaviour,      // 10
};

// Entry 0 is for the opening state, which does not read it; entry 1 is the wait without a reward.
const uint8_t g_darken_reward_amounts[4] = {0, 0, 1, 10};

void fld_npc_reaction_coins() { dispatch(k_coins_states, state()); }
void fld_npc_reaction_coins_alt() { dispatch(k_coins_alt_states, state()); }
void fld_npc_reaction_emote() { dispatch(k_emote_states, state()); }
void fld_npc_reaction_darken() { dispatch(k_darken_states, state()); }

// g_current_field_actor must be set by the caller; the current object is derived from it here. It
// runs one state per call.
void fld_run_npc_behaviour(uint16_t leader_id) {
    FieldActor& a = actor();
    g_current_object = &a.head;
    const uint8_t index = a.behaviour & k_behaviour_index;
    if (index != ACTOR_BEHAVIOUR_DEFAULT) {
        const AreaRecord* r = g_area_number < AREA_COUNT ? g_area_records[g_area_number] : nullptr;
        // A behaviour the area has no routine for ends at once, rather than holding the actor.
        if (!r || !r->area_routines || index >= r->area_routine_count || !r->area_routines[index])
            area_end_npc_behaviour();
        else
            r->area_routines[index]();
        return;
    }
    // Leaders past the table react as those without a reaction do.
    if (leader_id < DEFAULT_NPC_BEHAVIOURS) g_default_npc_behaviours[leader_id]();
    else area_end_npc_behaviour();
}

int8_t fld_emote_height_offset() {
    // Just the low byte of each screen row counts, and the difference wraps into -128 to 127.
    const int8_t d = static_cast<int8_t>(static_cast<uint8_t>(actor().head.screen_y) -
                                         static_cast<uint8_t>(g_party_actors[0].head.screen_y));
    const int q = d / 28;
    // Negative quotients count fourfold. With the actor at row 100 and the leader at 160, -60 / 28
    // is -2 and the result -8; with the rows swapped it is 2.
    return static_cast<int8_t>(q < 0 ? q * 4 : q);
}

void fld_spawn_npc_emote(uint8_t type) {
    FieldActor& a = actor();
    const uint8_t slot = fld_find_free_effect();
    // Stored before the range check, so a failed search also reaches waited() and the reaction
    // does not hang.
    a.head.parameter = slot;
    if (slot >= EFFECT_OBJECT_COUNT) return;
    EffectObject& e = g_effect_objects[slot];
    e.flags = OBJ_ACTIVE;
    e.slot = k_effect_kind_emote;
    e.kind = type;
    e.velocity_x = 0;
    // This field carries the bubble's height offset here, not a speed. The offset lies between -16
    // and 4, giving 24 to 44.
    e.velocity_z = 40 + fld_emote_height_offset();
    e.x = a.head.x;
    e.z = a.head.z;
    e.height = a.head.height;
}

void fld_spawn_coin_effect(uint8_t actor_index) {
    const uint8_t slot = fld_find_free_effect();
    actor().head.parameter = slot;
    if (slot >= EFFECT_OBJECT_COUNT) return;
    EffectObject& e = g_effect_objects[slot];
    e.flags = OBJ_ACTIVE;
    e.slot = k_effect_kind_coins;
    // For coins the kind byte holds the actor's number instead of a type, and no position is
    // copied.
    e.kind = actor_index;
}

uint16_t fld_area_sprite_id(uint16_t n) {
    const uint32_t table = fld_image_offset(g_area_sprite_table);
    if (table < 4) return 0;
    const int16_t count = static_cast<int16_t>(fld_image_u16(table - 4));
    // A negative count also ends here, since n is never below 0.
    if (n >= count) return 0;
    // Entries are 8 bytes long and begin with the sprite id, so entry 3 is read at table + 24.
    return fld_image_u16(table + 8u * n);
}
