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

// The rest of the battle state the battle mode clears or sets around the battle.
extern uint8_t g_battle_substep;
extern uint8_t g_battle_substep2;
extern uint16_t g_battle_flags;
extern uint8_t g_battle_party_count;
// Battle-over bits; bit 3: no music was current after the battle's fade-out request.
extern uint8_t g_battle_over;
extern uint8_t g_caption_kinds_running;

// One frame of the battle (battle mode sub-state 5); when the battle is over it moves the
// sub-state on to 6.
void btl_frame();
