/*
 * Detects texture invalidations by planting two valid slots in every page and later reading how
 * their states changed. page_calls_seen gives at most one call for each page, and
 * page_calls_canonical brings an expected list to the same form so that the two can be compared.
 */
#include "support/doubles/video_doubles.h"

#include <algorithm>

#include "platform/gfx/glyphs.h"
#include "platform/gfx/graphics_device.h"
#include "platform/packets.h"
#include "platform/gfx/texture_cache.h"
#include "platform/gfx/vram.h"

void video_doubles_reset() {
    g_draw_env = DrawEnv{};
    plat_reset_texture_cache();
    for (auto& page : g_texture_cache) {
        page[0].state = TEXSLOT_VALID;
        page[0].colour_mode = 0;
        page[0].window = {0, 0, 256, 256};
        page[1] = page[0];
        page[1].colour_mode = 1;
    }
}

std::vector<PageCall> page_calls_seen() {
    std::vector<PageCall> calls;
    for (int p = 0; p < VRAM_PAGE_COUNT; ++p) {
        const TextureCacheSlot* s = g_texture_cache[p];
        // Mode 0 means the slot was freed, 1 that it went stale. The page's own slot is tested
        // first, so a "wide" call appears only where that slot shows no change.
        if (s[0].state == TEXSLOT_FREE) calls.push_back({"page", p, 0});
        else if (s[0].colour_mode == 0 && s[0].state == TEXSLOT_STALE) calls.push_back({"page", p, 1});
        else if (s[1].state == TEXSLOT_FREE) calls.push_back({"wide", p, 0});
        else if (s[1].state == TEXSLOT_STALE) calls.push_back({"wide", p, 1});
    }
    return calls;
}

std::vector<PageCall> page_calls_canonical(std::vector<PageCall> calls) {
    std::vector<PageCall> out;
    for (const PageCall& c : calls) {
        const bool hidden = c.kind == "wide" && std::any_of(calls.begin(), calls.end(), [&](const PageCall& o) {
            return o.kind == "page" && o.page == c.page;
        });
        if (!hidden) out.push_back(c);
    }
    std::sort(out.begin(), out.end(), [](const PageCall& a, const PageCall& b) { return a.page < b.page; });
    return out;
}

// The packet library's draw environment.
__attribute__((weak)) DrawEnv g_draw_env;
