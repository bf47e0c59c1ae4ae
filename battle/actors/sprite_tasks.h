// The sprite tasks (category 0): numbers, sparks, the release aura, status icons, after-images
// and the other pictures of a battle that are not combatants. Each runs on g_current_object =
// its task.
#pragma once

#include <cstdint>

#include "battle/flow/battle_tasks.h"

// Damage number display modes (the task's variant).
enum : uint8_t {
    NUMBER_DIGITS = 0,
    NUMBER_WORD_2 = 1,
    NUMBER_WORD_1 = 2,
    NUMBER_WORD_0 = 3,
    NUMBER_HIDDEN = 4,
};

void btl_sprite_damage_number();    // 1
void btl_sprite_jolt_flash();       // 2
void btl_sprite_hit_spark();        // 3
void btl_sprite_fade_black();       // 4
void btl_sprite_release_aura();     // 5
void btl_sprite_status_icon();      // 6
void btl_sprite_after_image();      // 7
void btl_sprite_formation();        // 8, a scripted formation's
void btl_sprite_gene_icon();        // 9, the gene windows'
void btl_sprite_gene_cursor();      // 10
void btl_sprite_form_end_second();  // 11, the dragon form's end
void btl_sprite_form_end();         // 12
void btl_sprite_gene_history_a();   // 13
void btl_sprite_gene_history_b();   // 14
void btl_sprite_leaping_double();   // 15, the party actors'
void btl_sprite_member_overlay();   // 16
void btl_sprite_form_end_member();  // 17
void btl_sprite_trail_image();      // 18

extern const BattleTaskFn k_sprite_task_types[19];

// Spawns a damage number over combatant `owner`: its magnitude, colour index (0, 1, 2 or 6),
// display mode and line (0 first, 1 second). Nothing when the pool is full.
void btl_spawn_number_task(uint8_t owner, int32_t value, uint8_t colour, uint8_t mode, uint8_t line);
