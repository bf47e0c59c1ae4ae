// Weak placeholders for calls into subsystems not built yet; each real one replaces its line.
#include "platform/graphics_device.h"
#include "platform/vram.h"

// texture cache
__attribute__((weak)) void plat_texture_cache_invalidate_page(int, int) {}
__attribute__((weak)) void plat_texture_cache_invalidate_wide(int, int) {}
__attribute__((weak)) void plat_reset_texture_cache() {}
__attribute__((weak)) void plat_release_cached_textures() {}
// glyph and part-sprite caches
__attribute__((weak)) void plat_reset_glyph_caches() {}
__attribute__((weak)) void plat_release_glyph_surfaces() {}
__attribute__((weak)) void plat_release_part_sprites() {}
// packet library: the draw environment's clear-background flag
__attribute__((weak)) bool plat_draw_env_clears_background() { return false; }
