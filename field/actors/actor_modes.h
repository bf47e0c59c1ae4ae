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
// The four directions a push tries, by the leader's facing.
extern const uint8_t g_push_directions[8][4];

// Step rhythms by the head's state byte: (actor, d, phase) -> bool. Phase 1 starts the frame
// (d = 0); phase 2 asks whether a step may begin and, when it may, marks it with step frames
// 32 / d and the half mark at half of them.
using StepRhythmFn = bool (*)(FieldActor*, int, int);
constexpr int STEP_RHYTHM_COUNT = 7;
extern const StepRhythmFn g_step_rhythm_table[STEP_RHYTHM_COUNT];
bool fld_rhythm_free(FieldActor* a, int d, int phase);           // states 0-3
bool fld_rhythm_leader_step(FieldActor* a, int d, int phase);    // 4: a step per leader step
bool fld_rhythm_leader_double(FieldActor* a, int d, int phase);  // 5: two per leader step
bool fld_rhythm_leader_half(FieldActor* a, int d, int phase);    // 6: one per two leader steps
// Runs the rhythm of the actor's state; false for a state past the table.
bool fld_run_step_rhythm(FieldActor* a, int d, int phase);
constexpr uint8_t ACTOR_STEPS_LEFT_MAX = 250;

// Path tests over the point one half-cell step ahead in the actor's facing. Even facings are
// always blocked.
bool fld_is_actor_path_blocked(FieldActor* a);
bool fld_is_actor_ahead(FieldActor* a);
bool fld_is_cell_ahead_blocked(FieldActor* a);
bool fld_test_small_footprint(int32_t x, int32_t z, uint8_t facing);
bool fld_test_large_footprint(int32_t x, int32_t z, uint8_t facing);
bool fld_is_cell_blocked(int32_t cx, int32_t cz);
bool fld_is_steep_slope_at(int32_t x, int32_t z, uint8_t facing);
// The cell a half-cell step would reach lies within the actor's home range.
bool fld_is_in_home_range(FieldActor* a);
// Direction choices; 255: none free.
uint8_t fld_find_free_direction(FieldActor* a);
uint8_t fld_pick_random_direction(FieldActor* a);
uint8_t fld_rank_directions_by_leader(FieldActor* a, bool farthest);
uint8_t fld_choose_flee_direction(FieldActor* a);
uint8_t fld_choose_approach_direction(FieldActor* a);

// The common tail of modes 0 to 4 and the pause entry (saved mode = the current mode).
void fld_advance_actor_step(FieldActor* a);
void fld_update_walk_flag(FieldActor* a, uint8_t old_facing);
void fld_enter_pause_mode(FieldActor* a);

// 3D-model tilting and turning: one record per extra actor, the fifth shared by every other
// actor (a turn started by one pool model replaces the one it held).
struct ModelTurnState {
    uint8_t busy;           // bit 0: no new turn may start
    uint8_t tilt_frames;
    uint8_t yaw_frames;
    int32_t x_tilt_step;
    int32_t z_tilt_step;
    int32_t yaw_step;
};
constexpr int MODEL_TURN_STATE_COUNT = EXTRA_ACTOR_COUNT + 1;
extern ModelTurnState g_model_turn_states[MODEL_TURN_STATE_COUNT];
// The model yaw of each facing.
extern const int16_t g_model_facing_yaw[8];
ModelTurnState& fld_model_turn_state(const FieldActor* a);
void fld_start_model_turn(FieldActor* a, uint8_t facing);
void fld_advance_model_turn(FieldActor* a);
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
