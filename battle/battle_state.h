// Battle state that other subsystems read.
#pragma once

#include <cstdint>

// Formation id of the current battle; 0 for a random encounter.
extern uint8_t g_battle_formation;
