// The attribute grid as the core reaches it.
#pragma once

#include <cstdint>

// The attribute code of the map cell under a 16.16 position; 0xF0 (solid) outside the map, as
// fld_read_attr_grid answers.
uint8_t fld_attribute_at(int32_t x, int32_t z);
