// Glyph sets, glyph quads and part sprites.
#pragma once

#include <cstdint>

// Takes over a glyph set block of `size` bytes allocated with std::malloc (the data-file loader
// makes one per glyph-set chunk) and frees the one held before. The glyph cache is kept.
void plat_set_glyph_set(uint8_t* block, uint32_t size);
