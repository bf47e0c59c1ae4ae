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
