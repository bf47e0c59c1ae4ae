// Ability 58: a ground ring spreads from the caster and sets off two pulses at every combatant it
// reaches, then a system message.
#pragma once

#include <cstdint>

#include "battle/flow/battle_tasks.h"

constexpr int ABL_PULSE_COUNT = 36;

// The pulses, run by the launcher after its state; cleared when it starts.
extern BattleTask g_abl_pulse_pool[ABL_PULSE_COUNT];
// By combatant id: 255 once the ring has reached it in this use of the ability.
extern uint8_t g_abl_ring_reached[11];
