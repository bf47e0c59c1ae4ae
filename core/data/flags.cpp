/*
 * Sets, clears, tests and toggles single bits in the caller's byte array, all through one mask
 * helper.
 */
#include "core/data/flags.h"

#include "core/data/game_state.h"

uint8_t* g_module_flags = g_game_state.module_flag_blocks[0];

// Flag 13 gives 1 << 5 = 0x20, used on byte 13 >> 3 = 1.
static uint8_t flag_mask(uint8_t n) { return static_cast<uint8_t>(1u << (n & 7)); }

void sys_set_flag(uint8_t* flags, uint8_t n) { flags[n >> 3] |= flag_mask(n); }

void sys_clear_flag(uint8_t* flags, uint8_t n) {
    flags[n >> 3] &= static_cast<uint8_t>(~flag_mask(n));
}

uint8_t sys_test_flag(const uint8_t* flags, uint8_t n) { return (flags[n >> 3] & flag_mask(n)) ? 1 : 0; }

void sys_toggle_flag(uint8_t* flags, uint8_t n) { flags[n >> 3] ^= flag_mask(n); }
