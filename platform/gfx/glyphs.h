// Glyph sets, glyph quads and part sprites.
#pragma once

#include <cstdint>

#include "platform/gfx/surface.h"

// Takes over a glyph set block of `size` bytes allocated with std::malloc (the data-file loader
// makes one per glyph-set chunk) and frees the one held before. The glyph cache is emptied:
// its entries are keyed by glyph number, which now names other pictures.
void plat_set_glyph_set(uint8_t* block, uint32_t size);

// ---------------------------------------------------------------------------------------------
// Glyph set and glyph cache. A glyph is 24 rows of 12 bytes, 4 bits a pixel (low nibble left),
// drawn at twice the console's text resolution.

constexpr int GLYPH_BYTES = 288;
constexpr int GLYPH_CACHE_ENTRIES = 128;
constexpr uint16_t GLYPH_EMPTY = 0xFFFF;

extern uint8_t* g_glyph_set;
extern uint32_t g_glyph_set_size;  // bytes; glyphs past its end draw blank

struct GlyphSurfaceEntry {
    uint16_t glyph;  // GLYPH_EMPTY: empty
    uint16_t clut;
    uint32_t clut_version;
    Surface* surface;  // null: no image, the entry draws nothing
    const Surface* texture;
    uint16_t used;       // used in this frame
    uint32_t last_used;  // use stamp: the oldest is taken when every entry is used this frame
};
extern GlyphSurfaceEntry g_glyph_entries[GLYPH_CACHE_ENTRIES];

// The entry holding the glyph in that CLUT, built when needed; the 3D path also makes its
// texture current (none when the entry has no image).
int plat_find_glyph_surface(uint16_t glyph, uint16_t clut);
void plat_build_glyph_surface(int entry, uint16_t glyph, uint16_t clut);
// Colour-fills the whole surface with 0.
void plat_clear_surface(Surface* s);

// ---------------------------------------------------------------------------------------------
// Sprite parts and the part-sprite cache: a sprite made of many rectangles of video memory,
// composed once into one image and drawn as one textured quad.

struct SpritePart {
    int16_t x;           // offset from the sprite's origin
    int8_t y;
    uint8_t size;        // bits 0-3 width / 8, bits 4-7 height / 8
    uint16_t attributes; // bits 0-3 page x, bit 4 page y, bits 7-8 colour mode (0 4-bit, else
                         // 8-bit), bit 9 mirrored
    uint8_t u, v;
};
static_assert(sizeof(SpritePart) == 8);

constexpr int SPRITE_PART_LIMIT = 2048;
constexpr uint16_t SPRITE_PART_REFUSED = 0xFFFF;
constexpr int PART_SPRITE_ENTRIES = 128;
// The work surface where runs are composed: parts land at offset + (160, 128).
constexpr int PART_WORK_WIDTH = 320;
constexpr int PART_WORK_HEIGHT = 256;

extern SpritePart g_sprite_parts[SPRITE_PART_LIMIT];
extern int g_sprite_part_count;

struct PartSpriteEntry {
    uint16_t width, height;           // the image; with part_count 0 the entry is empty
    uint16_t texture_width, texture_height;
    int16_t min_x, max_x, min_y, max_y;
    uint16_t clut;
    uint16_t part_count;
    uint16_t used;
    uint16_t use_count;
    uint32_t checksum;
    uint32_t clut_version;
    Surface* surface;  // null: no image, the entry draws nothing
    const Surface* texture;
    SpritePart* parts;  // copy of the run, to confirm a checksum hit
    uint32_t last_used;
    uint32_t pages;        // video-memory pages the parts read (bit = page)
    uint32_t built_stamp;  // video-memory write stamp when last rendered
};
extern PartSpriteEntry g_part_sprites[PART_SPRITE_ENTRIES];

void plat_reset_sprite_parts();
// The new part's index, or SPRITE_PART_REFUSED when the list is full.
uint16_t plat_add_sprite_part(int x, int y, uint16_t attributes, uint8_t u, uint8_t v, int width,
                              int height);
// The entry of the run's composed image, composing or refreshing it when needed; the 3D path also
// makes its texture current. -1 for a run outside the list (nothing is drawn).
int plat_find_part_sprite_surface(int first, int count, uint16_t clut, uint16_t attributes);
void plat_compose_part_sprite(int entry, int first, int count, uint16_t clut);
void plat_render_part_sprite(int entry, int first, int count, uint16_t clut);
void plat_release_part_sprite(int entry);
void plat_release_part_sprites();
// Draws the run's parts into video memory instead of the screen, the sprite's origin at (x, y):
// each texel's colour-table word as it stands (15 bits and the mask bit), colour 0 leaving what
// is below, pixels outside video memory left out. What an effect later reads back as a texture.
// `mirrored_sprite` mirrors the whole sprite about x as the screen path's attribute bit 10 does.
void plat_capture_part_sprite(int first, int count, uint16_t clut, int x, int y, bool mirrored_sprite);

// Clears the used-this-frame marks of both caches (after every drawn walk).
void plat_clear_cache_used_marks();
