// Event flags: bit arrays inside the game state.
//
// Flag n of an array is bit n % 8 of byte n / 8. Only the low 8 bits of n count, and nothing
// bounds n to the block it is given with: a module block's flags above 63 reach into the
// following modules' blocks, and past the last block into the global flags, which lie right
// after them. Story code relies on that.
#pragma once

#include <cstdint>

void sys_set_flag(uint8_t* flags, uint8_t n);
void sys_clear_flag(uint8_t* flags, uint8_t n);
uint8_t sys_test_flag(const uint8_t* flags, uint8_t n);  // 1 or 0
void sys_toggle_flag(uint8_t* flags, uint8_t n);

// The current story module's block of g_module_flag_blocks.
extern uint8_t* g_module_flags;
