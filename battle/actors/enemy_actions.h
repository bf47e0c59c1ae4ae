// An enemy's action for its turn: a pattern picks one of four choices, the capability word
// turns it into a kind, a target rule picks the target.
#pragma once

#include <cstdint>

// Capability word bits.
enum : uint16_t {
    ENEMY_TURNS_ON_OWN_SIDE = 0x01,
    ENEMY_AIMS_AT_WEAKEST = 0x10,
    ENEMY_USES_ABILITIES = 0x20,
    ENEMY_MAY_RUN_AWAY = 0x40,
    ENEMY_MAY_GUARD = 0x80,
};

void btl_enemy_choose_action(uint8_t slot);

// Target helpers; 255 when nobody fits.
uint8_t btl_random_other_enemy(int id);
uint8_t btl_weakest_enemy();
uint8_t btl_weakest_member();
uint8_t btl_weighted_member();

// Runs the enemy's scripted-battle callback (at `g_enemy_current`) with `point`.
uint8_t btl_run_enemy_callback(uint8_t point);

// Animation index n of g_enemy_current on g_current_object: byte n of the enemy's animation
// index table for facings 0 and 1, byte n + 1 for 2 and 3; bit 7 chooses the mirrored use.
void btl_enemy_play_animation(uint8_t index);
void btl_enemy_play_animation_by_id(uint8_t id, uint8_t index);
uint8_t btl_enemy_play_animation_as_current(uint8_t id, uint8_t index);
// Step the current enemy's animation; one held still or left out of an exclusive round does
// not move and answers true.
bool btl_enemy_advance_animation();
bool btl_enemy_advance_animation_once();
