// The battle system as the game loop reaches it.
#pragma once

#include <cstdint>

#include "battle/battle_state.h"  // g_battle_formation

// Battle mode flags of the current battle (byte 0 of its formation row); 0 outside battles.
extern uint8_t g_battle_mode_flags;
// The battle flow's phase, sub-phase and step, cleared when a battle starts.
extern uint8_t g_battle_phase;
extern uint8_t g_battle_subphase;
extern uint8_t g_battle_step;

// Sets the formation of a scripted battle and lets the leader gather the party; the battle
// starts a few frames later.
void btl_request_battle(uint8_t formation);
