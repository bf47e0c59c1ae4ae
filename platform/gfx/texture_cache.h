// The texture cache: converted 256 x 256 copies of video-memory texture pages, one per page,
// colour mode, colour table and texture window in use; built on first use, rebuilt when their
// colour table's line is converted again or video memory under them moves, released when video
// memory over their page is loaded.
#pragma once

#include <cstdint>

#include "platform/gfx/surface.h"
#include "platform/gfx/vram.h"

constexpr int TEXTURE_SLOTS_PER_PAGE = 32;
constexpr int TEXTURE_NONE = -1;  // no slot: nothing found, or nothing could be built

enum : uint8_t { TEXSLOT_FREE = 0, TEXSLOT_VALID = 1, TEXSLOT_STALE = 2 };

struct TextureCacheSlot {
    uint8_t state;
    uint8_t colour_mode;  // 0 4-bit, 1 8-bit, 2 15-bit
    uint16_t clut;
    uint32_t clut_version;
    RectI16 window;  // as normalised when built
    Surface* surface;
    const Surface* texture;  // the 3D device's texture; null on the software path
};

// Within a page the used slots come first; the first free slot ends every search.
extern TextureCacheSlot g_texture_cache[VRAM_PAGE_COUNT][TEXTURE_SLOTS_PER_PAGE];

// The texture window as textures are keyed and built: 0 stands for 256, other sizes are rounded
// down to a power of two (at most 256).
RectI16 plat_normalise_texture_window(const RectI16& window);

// 3D path: makes the matching texture current on stage 0 (none when it cannot be built).
// Returns the texture set.
const Surface* plat_bind_texture(uint16_t texture_page, uint16_t clut);
// Slot index within the page, or TEXTURE_SLOTS_PER_PAGE when none matches the current window.
// Colour mode 3 is looked up as 2.
int plat_find_cached_texture(int page, uint16_t clut, int colour_mode);
// The slot built, or TEXTURE_NONE when the page is full or the surface cannot be made.
int plat_build_texture(int page, uint16_t clut, int colour_mode);
void plat_rebuild_texture(int page, int slot);
// The converted colours of a CLUT (2 or 4 bytes each as the texture format has them).
const void* plat_clut_row(uint16_t clut);
// `count` (at most 256) colours of a CLUT for the pixel routines: its converted row, or, when
// the row would run past the end of its line, a copy in `scratch` wrapped round the line.
const void* plat_clut_colours(uint16_t clut, int count, uint32_t* scratch);
// Byte `byte` (0..2047) of video-memory line `line`; both wrap round video memory, as console
// addressing does, so reads never leave it.
uint8_t plat_vram_byte(int line, int byte);
// One converted CLUT entry; the index wraps round the CLUT's line instead of reading past it.
uint32_t plat_clut_entry(uint16_t clut, int index);

// Used slots of a page (tests).
int plat_texture_slots_used(int page);
