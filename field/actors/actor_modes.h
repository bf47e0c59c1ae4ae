// The movement modes of field actors (g_actor_mode_table by the head's mode byte), the push
// move and the NPC behaviours that the field-actor pass hands over to.
#pragma once

#include <cstdint>

#include "core/data/game_state.h"
#include "field/actors/field_actor.h"

using ActorModeFn = void (*)(FieldActor*);
constexpr int ACTOR_MODE_COUNT = 11;
extern const ActorModeFn g_actor_mode_table[ACTOR_MODE_COUNT];

void fld_actor_mode_wander(FieldActor* a);
void fld_actor_mode_flee(FieldActor* a);
void fld_actor_mode_approach(FieldActor* a);
void fld_actor_mode_wander_home(FieldActor* a);
void fld_actor_mode_script(FieldActor* a);
void fld_actor_mode_pause(FieldActor* a);
void fld_actor_mode_idle(FieldActor* a);
void fld_actor_mode_ride(FieldActor* a);
void fld_actor_mode_fade_in(FieldActor* a);
void fld_actor_mode_fade_out(FieldActor* a);
void fld_actor_mode_turn(FieldActor* a);
// The states of modes 8 and 9 in g_actor_routine_pool (field/party/party_roster.h), each for
// g_current_field_actor: the fade from white in and the brightening to white.
void fld_fade_in_start();
void fld_fade_in_step();
void fld_fade_out_start();
void fld_fade_out_step();
// An actor pushed for more than 30 frames moves away from the leader.
void fld_move_pushed_actor(FieldActor* a);
// The current actor's NPC behaviour, given the leader's character id.
void fld_run_npc_behaviour(uint16_t leader_id);

// The field-actor pass and its parts.
extern FieldActor* g_talked_actor;
extern uint8_t g_anim_refresh_request;   // 255: re-choose the animation
// The leader's step count at the end of the last pass.
inline uint16_t& g_leader_step_mark = g_seen_leader_step_count;
bool fld_start_actor_message(MoveScriptState* state);
void fld_finish_actor_talk(FieldActor* a);
void fld_npc_behaviour_step();
