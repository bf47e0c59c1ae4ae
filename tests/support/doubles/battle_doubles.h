// Recording doubles for what the battle set-up and the battle tasks call in parts not built
// yet: the later flow phases, the battle actors and enemies and the field's battle sprite pass
// (the sprite layer's doubles are the effects kit's). Each call appends one line to
// g_battle_calls.
#pragma once

#include <cstdint>

#include "battle/flow/battle_state.h"
#include <string>
#include <vector>

extern std::vector<std::string> g_battle_calls;
// What the doubles answer.
// The command sub-menus complete the member's command as an attack on enemy 3 (else back out).
extern bool g_battle_double_menus_attack;

void battle_doubles_reset();
int battle_count_calls(const std::string& prefix);
