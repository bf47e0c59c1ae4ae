// Weak placeholders for calls of the chunk loader into subsystems not built yet.
#include <cstdlib>

#include "core/sound_driver.h"
#include "platform/glyphs.h"

// Sound driver: banks are dropped until it lands.
__attribute__((weak)) void sys_install_sound_bank(uint32_t, const uint8_t*, uint32_t) {}
// Glyph quads: the set is freed until they land.
__attribute__((weak)) void plat_set_glyph_set(uint8_t* block, uint32_t) { std::free(block); }
