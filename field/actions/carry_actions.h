// The helpers of the push (character 2): the pushable model object ahead of the leader and the
// followers that stand in its way. The push, shot and throw state routines themselves are in
// party_action_routines.h.
#pragma once

#include <cstdint>

// The effect kinds these actions start: the shot, the pushable model object, the thrown object.
constexpr uint8_t EFFECT_LEADER_THROW = 27;
constexpr uint8_t EFFECT_BOULDER = 48;
constexpr uint8_t EFFECT_LEADER_STRIKE = 58;

// Index 0-19 of the first active pushable model object whose box (margin 1, at the leader's
// height) holds the point half a cell ahead of the leader and which is lined up with it on x or
// z; 255 when there is none, when the leader is not character 2 or stands on raised floor.
uint8_t fld_find_pushable_ahead();
// True when a follower's box (margin 1) holds the object's position 512 above it.
bool fld_pushable_blocked_by_party(uint8_t object);
// True when a follower's box (margin 1) holds the point one cell beyond the object along the
// leader's facing, at the object's height.
bool fld_push_dest_blocked_by_party(uint8_t object);
