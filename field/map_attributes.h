// The attribute grid as the core reaches it; the field map lands with the field engine.
#pragma once

#include <cstdint>

// The attribute code of the map cell under a 16.16 position; 0 outside the map.
uint8_t fld_attribute_at(int32_t x, int32_t z);
