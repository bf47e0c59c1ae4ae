// Weak stand-ins: the real texture cache, glyph caches and packet library replace them.
#include "support/video_doubles.h"

#include "platform/graphics_device.h"
#include "platform/packets.h"
#include "platform/vram.h"

// Page calls and cache calls go to separate lists, so the order between the two kinds is not
// recorded.
std::vector<PageCall> g_page_calls;
std::vector<std::string> g_cache_calls;

// Also puts the draw environment back to its initial value, so settings from one test do not reach
// the next.
void video_doubles_reset() {
    g_page_calls.clear();
    g_cache_calls.clear();
    g_draw_env = DrawEnv{};
}

__attribute__((weak)) void plat_texture_cache_invalidate_page(int page, int mode) {
    g_page_calls.push_back({"page", page, mode});
}
// The kind tells this call from the plain page one: page 3 with mode 1 logs {"wide", 3, 1}.
__attribute__((weak)) void plat_texture_cache_invalidate_wide(int page, int mode) {
    g_page_calls.push_back({"wide", page, mode});
}
// Texture, glyph and sprite calls share one list, which keeps their relative order.
__attribute__((weak)) void plat_reset_texture_cache() { g_cache_calls.push_back("reset textures"); }
__attribute__((weak)) void plat_release_cached_textures() {
    g_cache_calls.push_back("release textures");
}
__attribute__((weak)) void plat_reset_glyph_caches() { g_cache_calls.push_back("reset glyphs"); }
__attribute__((weak)) void plat_release_glyph_surfaces() {
    g_cache_calls.push_back("release glyphs");
}
__attribute__((weak)) void plat_release_part_sprites() {
    g_cache_calls.push_back("release part sprites");
}
// The packet library's draw environment.
__attribute__((weak)) DrawEnv g_draw_env;
