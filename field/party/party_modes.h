// The followers' modes and the leader's special modes (regrouping, the camp menu, gathering for
// battle, idle and character actions, climbing), with the helpers they share. Every routine
// works on g_current_object / g_party_member_current unless it says otherwise.
#pragma once

#include <cstdint>

// Follower step answers beyond the step codes of fld_begin_party_step (party.h): 255 means the
// follower was moved to the leader by a scripted move.
constexpr uint8_t FOLLOWER_MOVED = 255;

// Emote heights of the reaction balloon and the encounter balloon offsets, by character id.
constexpr int EMOTE_CHARACTER_COUNT = 11;
// Height of a balloon above a member's head, by character id (story scenes use it too).
inline constexpr uint8_t k_emote_heights[EMOTE_CHARACTER_COUNT] = {28, 28, 48, 28, 48, 40, 20, 45, 45, 28, 30};

// ---- followers ----
void fld_follower_init();
void fld_follower_follow();
void fld_follower_follow_check();
void fld_follower_step_frame();
void fld_follower_regroup_wait();
void fld_follower_menu_wait();
void fld_follower_idle_action();
void fld_follower_react();
void fld_follower_climb();
void fld_follower_hang();
// Answers a step code 0-6, or FOLLOWER_MOVED.
uint8_t fld_follower_choose_step();
uint8_t fld_follower_begin_step();
// True when the idle action started.
bool fld_follower_idle_check();
// The facing from the current object toward (x, z); unchanged when the point is the object's.
void fld_facing_toward(int32_t x, int32_t z, uint8_t* facing);

// ---- leader special modes ----
void fld_regroup_begin();
void fld_regroup_rebuild();
bool fld_try_party_spot(int32_t x, int32_t z, uint8_t facing, uint8_t size);
bool fld_is_path_level(int32_t x, int32_t z, uint8_t size);
void fld_roll_encounter_awareness();
