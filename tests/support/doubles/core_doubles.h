// Controls of the weak doubles that stand in for the battle tables, the party actors and the
// game-mode state while those subsystems are not built. The real definitions replace the
// doubles at link time.
#pragma once

#include <cstdint>

#include "core/party/ability_record.h"
#include "core/party/character_record.h"

// The ability records btl_ability_record answers from (core's own table, no double).
inline AbilityRecord (&g_test_ability_records)[ABILITY_COUNT] = g_ability_records;
// The records and positions of the three party actors.
extern CharacterRecord g_test_party_actor_records[3];
extern int32_t g_test_party_actor_x[3];
extern int32_t g_test_party_actor_z[3];

// Clears all of the above.
void test_reset_core_doubles();
