// Ground heights of the field map.
#pragma once

#include <cstdint>

// Ground height at a 16.16 point, in height units (growing upward); 0 outside the map.
int16_t fld_ground_height(int32_t x, int32_t z);
