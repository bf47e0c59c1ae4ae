// The party on the field, as the core reaches it. The party actors themselves are built with the
// field engine; until then these are the calls the core makes.
#pragma once

#include <cstdint>

#include "core/character_record.h"

// Number of member ids before the first 255 in party group g (0 the field party, 1 the battle
// party).
int fld_count_group_members(int group);
// The copy of a member's character record that party actor `slot` (0..2) carries; null when the
// slot is out of range.
CharacterRecord* fld_party_actor_record(int slot);
// The 16.16 map position of party actor `slot`.
void fld_party_actor_position(int slot, int32_t* x, int32_t* z);

// Leader steps since the last random battle; the encounter check compares it with the leader's
// encounter counter.
extern uint16_t g_leader_step_count;
