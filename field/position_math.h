// Position arithmetic of the field. Positions are 16.16 words in cells; a position far off the
// map (a damaged save, a script's slip) must still step and be tested without overflow, so sums
// and cell-to-position products wrap as the 32-bit words they are.
#pragma once

#include <cstdint>

inline int32_t fld_wrap_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline void fld_wrap_add_to(int32_t& a, int32_t b) { a = fld_wrap_add(a, b); }
// The 16.16 position of cell `cell` plus `fraction`.
inline int32_t fld_cell_position(int32_t cell, int32_t fraction = 0) {
    return static_cast<int32_t>((static_cast<uint32_t>(cell) << 16) + static_cast<uint32_t>(fraction));
}
