// NPC behaviours: what a field actor does while its behaviour flag is set, after a character
// action reached it. Either the area's own routine, or a default reaction chosen by the leader.
#pragma once

#include <cstdint>

#include "field/map/area_record.h"  // AreaRoutine

// fld_run_npc_behaviour (field/actors/actor_modes.h) picks one of these.
constexpr int DEFAULT_NPC_BEHAVIOURS = 11;  // by the leader's character id 0..10
extern const AreaRoutine g_default_npc_behaviours[DEFAULT_NPC_BEHAVIOURS];
// Money the darkening reaction gives, by its waiting state 0..3.
extern const uint8_t g_darken_reward_amounts[4];

// The default reactions, one state per frame for g_current_field_actor (its sub-sub-state).
void fld_npc_reaction_coins();
void fld_npc_reaction_coins_alt();
void fld_npc_reaction_emote();
void fld_npc_reaction_darken();

// An emote bubble (effect kind 25) of `type` over g_current_field_actor; its slot, or 255,
// goes into the actor's parameter byte.
void fld_spawn_npc_emote(uint8_t type);
// The bubble's height offset from the actor's and the leader's screen rows.
int8_t fld_emote_height_offset();
// Coins (effect kind 50) for field actor `actor_index`; the slot goes into the parameter byte
// of g_current_field_actor.
void fld_spawn_coin_effect(uint8_t actor_index);
// The sprite id of entry n of the area's sprite sheets; 0 past them.
uint16_t fld_area_sprite_id(uint16_t n);
