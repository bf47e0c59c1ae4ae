// Abilities 105 and 207: a fan of seven coloured wedges sweeps from behind the battlefield
// towards its middle, each shedding drifting sprite motes from a pool of 64 that the seven
// share and the launcher steps.
#pragma once

#include <cstdint>

#include "battle/flow/battle_tasks.h"

constexpr int ABL_105_MOTE_COUNT = 64;
// The module's sprite set (model 0, animations 1 and 2).
constexpr uint32_t ABL_105_SPRITE_SET = 0xE0000;

extern BattleTask g_abl105_motes[ABL_105_MOTE_COUNT];

// One mote record's state (the current object; its wedge is g_battle_task_owner), then its
// projection and its drawing.
void abl_105_mote_run();
// The mote drawer: the current object's animation frame, read from the sprite set at data-image
// offset `set`, as one sprite packet per part. A frame that does not lie wholly inside its set
// draws nothing.
void abl_105_draw_mote(uint32_t set);
// The end of the sprite set at `set`: the next fixed place of the data image after it.
uint32_t abl_sprite_set_end(uint32_t set);
