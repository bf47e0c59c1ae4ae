// The routines behind the party action tables (party_actions.h): the slot tables by party
// composition, the idle actions, the strikes, and the push, shot and throw. Every routine works
// on g_current_object / g_party_member_current and ends its action by clearing the member's
// action byte.
#pragma once

#include <cstdint>

#include "field/party/party_actions.h"

// One slot entry: the member's state table, indexed by the head's state byte. A null table is
// fld_action_none (the action ends in the frame it starts).
struct PartyActionStates {
    const PartyActionUnitFn* states;
    uint8_t count;
};
extern const PartyActionStates g_idle_action_slots[PARTY_COMPOSITION_COUNT][3];
extern const PartyActionStates g_character_action_slots[PARTY_COMPOSITION_COUNT][3];

// ---- shared ----
void fld_action_none();
// Plays the current animation once; at its end the action byte is cleared.
void fld_action_end_after_animation();
// +1 or -1: the short way to turn from the current facing toward facing t (a half turn: -1).
int8_t fld_turn_direction(uint8_t t);
// Depth-bias index 1, back to 0 when a rising step beside the actor (facing 3 or 5) would cover it.
void fld_set_action_depth_bias();

// ---- idle actions (states 0, 1, 2) ----
void fld_idle_face_viewer();
void fld_idle_face_away();
void fld_idle_choose_lead_pose();
void fld_idle_face_viewer_except_module_15();
void fld_idle_turn_then_pose_a();
void fld_idle_turn_then_pose_b();
void fld_idle_turn_then_pose_away();
void fld_idle_turn_then_lead_pose();
// Character 6's last idle state: the battle's looping animation step (btl_loop_animation), its
// answer dropped; it never ends the action.
void fld_idle_loop_flourish();

// ---- strikes ----
void fld_strike_aim();
void fld_strike_aim_step_test();
void fld_strike_swing();
void fld_strike_recover();
// Heavy strike by button (state 0) and running bump strike (state 1): sub-state dispatchers.
void fld_heavy_strike_slow();
void fld_heavy_strike_fast();
void fld_bump_strike_slow();
void fld_bump_strike_fast();
void fld_heavy_strike_aim_slow();
void fld_heavy_strike_aim_fast();
void fld_heavy_strike_impact_slow();
void fld_heavy_strike_impact_fast();
void fld_heavy_strike_recover();
void fld_strike_hold_pose();
void fld_wait_struck_object();
void fld_bump_strike_aim_slow();
void fld_bump_strike_aim_fast();
void fld_bump_strike_impact_slow();
void fld_bump_strike_impact_fast();
void fld_bump_strike_wait_slow();
void fld_bump_strike_wait_fast();
bool fld_strike_target_ahead();
bool fld_heavy_strike_target_ahead();
bool fld_strike_hit_cell(int32_t x_cell, int32_t z_cell);
bool fld_heavy_strike_hit_cell(int32_t x_cell, int32_t z_cell);
// Index of the first active rolling object whose box holds the point half a cell ahead, or 255.
uint8_t fld_find_rolling_object_ahead();
// A tile effect (kind 52) of `variant` at the cell's corner, 256 (high: 512) above its ground.
void fld_spawn_tile_effect(uint8_t variant, int32_t x_cell, int32_t z_cell);
void fld_spawn_tile_effect_high(uint8_t variant, int32_t x_cell, int32_t z_cell);

// ---- push, shot and throw ----
void fld_push_start();
void fld_push_step();
void fld_shot_start();
void fld_shot_wait();
void fld_throw_aim();
void fld_throw_release();
void fld_throw_recover();
