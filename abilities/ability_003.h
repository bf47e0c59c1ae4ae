// Ability 3, the combo strike: a timed button game counts the hits, the count is shown, the
// caster's copy lunges at the target with four after-images and one spark bursts per hit. The
// count is what the ability's damage is summed over.
#pragma once

#include <cstdint>

#include "battle/flow/battle_tasks.h"

constexpr int ABL_003_POOL_SIZE = 32;
constexpr uint8_t ABL_003_MAX_HITS = 32;

// The hit sparks, run by the launcher.
extern BattleTask g_abl_003_pool[ABL_003_POOL_SIZE];

// Screen-space prompt pieces at the launcher's screen_x, screen_y, on layer 2.
void abl_launch_003_draw_box(uint8_t box);
void abl_launch_003_draw_text(uint8_t text);
void abl_launch_003_draw_button(uint8_t button);
void abl_launch_003_draw_count(uint8_t count);

void abl_launch_003_spawn_striker();
void abl_launch_003_spawn_afterimages();

// The first free spark record, marked in use; 255 when all 32 are.
uint8_t abl_003_pool_alloc();
// One spark per counted hit, from the striker at its hit.
void abl_003_spawn_sparks();
void abl_003_spark_run();

// Effect type 1's states.
void abl_effect_001_strike();
void abl_effect_001_afterimage();
