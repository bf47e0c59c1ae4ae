// The per-frame sprite-part list, the part-sprite cache and the 3D drawing of part sprites.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/glyphs.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/pixels.h"
#include "platform/gfx/render3d.h"
#include "platform/gfx/texture_cache.h"

// Parts are appended here during the frame and named by index. A cache entry holds one composed
// run of consecutive parts, and a part_count of 0 marks it as empty.
SpritePart g_sprite_parts[SPRITE_PART_LIMIT];
int g_sprite_part_count;
PartSpriteEntry g_part_sprites[PART_SPRITE_ENTRIES];

namespace {

// Goes up by one on each cache lookup that yields an entry, so a smaller last_used means an entry
// was taken longer ago.
uint32_t s_part_clock;

D3dDevice* device() { return plat_software_path() ? nullptr : g_gfx.device; }

// The size byte holds width / 8 in its low nibble and height / 8 in its high one, so 0x32 is 16
// wide and 24 high. A side is at most 15 * 8 = 120, which the 120-pixel buffers of draw_parts and
// plat_capture_part_sprite rely on.
inline int part_width(const SpritePart& p) { return (p.size & 15) * 8; }
inline int part_height(const SpritePart& p) { return (p.size >> 4) * 8; }

// Adds up the run as 32-bit words, two to a part, wrapping on overflow. The sum does not depend on
// order: the same parts in another sequence give the same value, so a match has to be confirmed
// against the stored run.
uint32_t run_checksum(int first, int count) {
    uint32_t sum = 0;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&g_sprite_parts[first]);
    for (size_t i = 0; i < size_t(count) * 2; ++i) {
        uint32_t word;
        std::memcpy(&word, bytes + 4 * i, 4);
        sum += word;
    }
    return sum;
}

// Bits 7 and 8 of the attributes give the texel depth, and any value but 0 is handled as 8-bit.
// Bit 4 picks the upper or lower row of pages and bits 0 to 3 the page column.
inline bool four_bit(const SpritePart& p) { return ((p.attributes >> 7) & 3) == 0; }
inline int part_line(const SpritePart& p) { return ((p.attributes >> 4) & 1) * VRAM_PAGE_HEIGHT + p.v; }
inline int part_byte(const SpritePart& p) {
    return (p.attributes & 15) * (VRAM_PAGE_WIDTH * 2) + (four_bit(p) ? p.u / 2 : p.u);
}

// The pages the run's parts read their texels from.
uint32_t run_pages(int first, int count) {
    uint32_t pages = 0;
    for (int k = first; k < first + count; ++k) {
        const SpritePart& p = g_sprite_parts[k];
        const int bytes = four_bit(p) ? (part_width(p) + 1) / 2 : part_width(p);
        if (bytes == 0 || part_height(p) == 0) continue;
        // Converts a byte span to the 16-bit pixels it touches, partly covered ones included: 4
        // bytes from byte 5 end at byte 8, so x = 2 and w = 4 - 2 + 1 = 3.
        const int x = part_byte(p) / 2, w = (part_byte(p) + bytes - 1) / 2 - x + 1;
        pages |= plat_vram_page_mask(x, part_line(p), w, part_height(p));
    }
    return pages;
}

// Draws the run's parts into the cleared work surface at offset + (160, 128), clipped to it;
// colour 0 leaves what is below. False when the surface cannot be locked.
bool draw_parts(Surface* work, int first, int count, uint16_t clut) {
    plat_clear_surface(work);
    int pitch = 0;
    uint8_t* px = plat_surface_lock(work, &pitch);
    if (!px) return false;
    const int bytes = plat_format_bytes(work->format);
    uint32_t clut_scratch[256];
    // One part at a time through the pixel routines, then onto the work surface clipped to it.
    static uint32_t part[120 * 120];
    // Parts are drawn in list order, so a later part covers the earlier ones wherever its texels
    // are not 0.
    for (int k = first; k < first + count; ++k) {
        const SpritePart& p = g_sprite_parts[k];
        const int w = part_width(p), h = part_height(p);
        if (w == 0 || h == 0) continue;
        const bool mirrored = (p.attributes & 0x200) != 0;
        uint8_t* rect = reinterpret_cast<uint8_t*>(part);
        // The blitters skip colour 0 and leave the destination as it was, so without this clear
        // the previous part would show through the holes of this one.
        std::memset(rect, 0, static_cast<size_t>(w) * h * bytes);
        const uint8_t* source = plat_vram_address(part_line(p), part_byte(p));
        const int row_bytes = w * bytes;
        if (four_bit(p)) {
            const void* colours = plat_clut_colours(clut, 16, clut_scratch);
            (mirrored ? plat_blit_rect4_mirrored : plat_blit_rect4)(rect, source, colours, w, h, row_bytes);
        } else {
            const void* colours = plat_clut_colours(clut, 256, clut_scratch);
            (mirrored ? plat_blit_rect8_mirrored : plat_blit_rect8)(rect, source, colours, w, h, row_bytes);
        }
        for (int row = 0; row < h; ++row) {
            const int y = p.y + PART_WORK_HEIGHT / 2 + row;
            // Offsets can place a part partly or wholly outside the work surface; rows and columns
            // beyond it are dropped one by one.
            if (y < 0 || y >= work->height) continue;
            uint8_t* out = px + static_cast<size_t>(y) * pitch;
            const uint8_t* in = rect + static_cast<size_t>(row) * row_bytes;
            for (int i = 0; i < w; ++i) {
                const int x = p.x + PART_WORK_WIDTH / 2 + i;
                if (x < 0 || x >= work->width) continue;
                // Colour 0 leaves what is below.
                if (const uint32_t c = plat_get_texel(in, i, bytes)) plat_put_texel(out, x, c, bytes);
            }
        }
    }
    plat_surface_unlock(work);
    return true;
}

// Copies the image's part of the work surface into the entry's surface, scaled to the texture's
// width x height; what lies outside the work surface reads as transparent.
void copy_image(const PartSpriteEntry& e, const Surface* work) {
    Surface* s = e.surface;
    if (!s || !work || e.width == 0 || e.height == 0) return;
    const int bytes = plat_format_bytes(work->format);
    // Texels are copied raw with no format conversion, so both surfaces must use the same number
    // of bytes per texel; otherwise the entry's surface stays unwritten.
    if (plat_format_bytes(s->format) != bytes) return;
    const int image_w = e.max_x - e.min_x, image_h = e.max_y - e.min_y;
    const int x0 = e.min_x + PART_WORK_WIDTH / 2, y0 = e.min_y + PART_WORK_HEIGHT / 2;
    // Locked, so that the 3D device's copy of the image knows it changed.
    int pitch = 0;
    uint8_t* pixels = plat_surface_lock(s, &pitch);
    for (int y = 0; y < e.height && y < s->height; ++y) {
        const int sy = y0 + y * image_h / e.height;
        uint8_t* out = pixels + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < e.width && x < s->width; ++x) {
            // Nearest-texel scaling: for an image 300 wide in a texture 256 wide, x = 128 reads
            // column 150 and x = 255 reads column 298. With equal sizes it is a one-to-one copy.
            const int sx = x0 + x * image_w / e.width;
            uint32_t c = 0;
            if (sx >= 0 && sy >= 0 && sx < work->width && sy < work->height)
                c = plat_get_texel(work->pixels + static_cast<size_t>(sy) * work->pitch, sx, bytes);
            plat_put_texel(out, x, c, bytes);
        }
    }
    plat_surface_unlock(s);
}

// Frees what the entry owns and zeroes the rest, which also resets its use counts and makes it
// empty again. It works on entries that were never filled, since std::free accepts null.
void release_entry(PartSpriteEntry& e) {
    plat_surface_release(&e.surface);
    std::free(e.parts);
    e = PartSpriteEntry{};
}

}  // namespace

// Only the count is reset. Cached entries keep their own copy of their run, so they can still be
// matched after the list has been refilled.
void plat_reset_sprite_parts() { g_sprite_part_count = 0; }

// Returns the new part's index, or SPRITE_PART_REFUSED when the list is full, in which case
// nothing is stored.
uint16_t plat_add_sprite_part(int x, int y, uint16_t attributes, uint8_t u, uint8_t v, int width,
                              int height) {
    if (g_sprite_part_count >= SPRITE_PART_LIMIT) return SPRITE_PART_REFUSED;
    SpritePart& p = g_sprite_parts[g_sprite_part_count];
    p.x = static_cast<int16_t>(x);
    p.y = static_cast<int8_t>(y);
    // Both sides are kept in units of 8 pixels: 16 x 24 gives ((24 & 0xF8) << 1) | (16 >> 3) =
    // 0x32. Remainders below 8 are lost, and 120 is the largest side that fits a nibble.
    p.size = static_cast<uint8_t>(((height & 0xF8) << 1) | (width >> 3));
    p.attributes = attributes;
    p.u = u;
    p.v = v;
    return static_cast<uint16_t>(g_sprite_part_count++);
}

// Builds an entry from scratch: draws the run on the work surface, takes its bounds, records what
// a later lookup compares, then creates a surface of fitting size and copies the image in.
void plat_compose_part_sprite(int entry, int first, int count, uint16_t clut) {
    PartSpriteEntry& e = g_part_sprites[entry];
    Surface* work = g_gfx.work_surface;
    // This comes before release_entry, so when there is no work surface or it cannot be locked the
    // entry keeps its former contents.
    if (!work || !draw_parts(work, first, count, clut)) return;
    int min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    for (int k = first; k < first + count; ++k) {
        const SpritePart& p = g_sprite_parts[k];
        // The first part seeds the bounds; starting from 0 alone would always pull the origin in.
        // Parts at x = 8 (16 wide) and x = -24 (8 wide) give min_x = -24, max_x = 24 and a width
        // of 48.
        if (k == first || p.x < min_x) min_x = p.x;
        if (k == first || p.x + part_width(p) > max_x) max_x = p.x + part_width(p);
        if (k == first || p.y < min_y) min_y = p.y;
        if (k == first || p.y + part_height(p) > max_y) max_y = p.y + part_height(p);
    }
    release_entry(e);
    e.min_x = static_cast<int16_t>(min_x);
    e.max_x = static_cast<int16_t>(max_x);
    e.min_y = static_cast<int16_t>(min_y);
    e.max_y = static_cast<int16_t>(max_y);
    e.width = static_cast<uint16_t>(max_x - min_x);
    e.height = static_cast<uint16_t>(max_y - min_y);
    e.clut = clut;
    e.part_count = static_cast<uint16_t>(count);
    e.checksum = run_checksum(first, count);
    // The bits of clut above the low six are the video memory row of its colours and the low six
    // are the column / 16: 0x1E43 is row 121, column 48. The row's version tells later whether the
    // colours changed.
    e.clut_version = g_vram_lines[(clut >> 6) % VRAM_HEIGHT].version;
    e.pages = run_pages(first, count);
    // Pairs with e.pages: a write to one of those pages after this stamp makes the image stale.
    e.built_stamp = g_vram_write_stamp;
    // If the allocation fails, parts stays null and the entry never counts as a hit, so the run is
    // composed anew instead of being matched unconfirmed.
    e.parts = static_cast<SpritePart*>(std::malloc(sizeof(SpritePart) * count));
    if (e.parts) std::memcpy(e.parts, &g_sprite_parts[first], sizeof(SpritePart) * count);
    // An empty image still leaves a valid entry without a surface, so the run is found again and
    // the 3D path draws nothing for it.
    if (e.width == 0 || e.height == 0) return;
    if (plat_software_path()) {
        if (!plat_create_texture_surface(e.width, e.height, &e.surface, PIXFMT_ALPHA)) return;
        // Rounded up to a multiple of 4, for example 50 to 52; e.width keeps the image's true
        // size.
        e.texture_width = static_cast<uint16_t>((e.width + 3) & ~3);
        e.texture_height = static_cast<uint16_t>((e.height + 3) & ~3);
    } else {
        int tw = 0, th = 0;
        plat_round_texture_size(e.width, e.height, &tw, &th);
        if (tw < e.width) {
            // Wider than the device allows: the height shrinks in proportion.
            e.height = static_cast<uint16_t>(e.height * tw / e.width);
            // Must follow the height, which is computed from the old width: 320 x 200 with tw =
            // 256 becomes 256 x 160. The min and max bounds stay at full size, so copy_image
            // shrinks the image and drawing stretches it back.
            e.width = static_cast<uint16_t>(tw);
        }
        if (!plat_create_texture(tw, th, &e.surface, &e.texture, PIXFMT_ALPHA)) return;
        if (g_render_flags & RENDER_NO_ALPHA_FORMAT) plat_surface_set_colour_key(e.surface, 0, 0);
        e.texture_width = static_cast<uint16_t>(tw);
        e.texture_height = static_cast<uint16_t>(th);
    }
    copy_image(e, work);
}

// Redraws an entry whose run is unchanged but whose colours or source pixels are not. The surface,
// bounds and stored parts are kept, so the caller must pass the very run the entry was composed
// from. If drawing fails the old version and stamp remain, and a later lookup tries again.
void plat_render_part_sprite(int entry, int first, int count, uint16_t clut) {
    PartSpriteEntry& e = g_part_sprites[entry];
    Surface* work = g_gfx.work_surface;
    if (!work || !draw_parts(work, first, count, clut)) return;
    e.clut_version = g_vram_lines[(clut >> 6) % VRAM_HEIGHT].version;
    e.built_stamp = g_vram_write_stamp;
    copy_image(e, work);
}

// Writes the run straight into video memory as 16-bit pixels with (x, y) as its origin, bypassing
// the cache and the work surface.
void plat_capture_part_sprite(int first, int count, uint16_t clut, int x, int y, bool mirrored_sprite) {
    if (first < 0 || count < 1 || first + count > g_sprite_part_count) return;
    const int clut_x = (clut & 63) * 16, clut_y = (clut >> 6) % VRAM_HEIGHT;
    auto colour = [&](unsigned index) {
        const int cx = clut_x + static_cast<int>(index);
        // A colour index that runs past the right edge of video memory reads as 0 and is therefore
        // skipped as transparent.
        return cx < VRAM_WIDTH ? g_vram.pixels[clut_y * VRAM_WIDTH + cx] : uint16_t{0};
    };
    uint16_t row[120];
    for (int k = first; k < first + count; ++k) {
        const SpritePart& p = g_sprite_parts[k];
        const int w = part_width(p), h = part_height(p);
        const bool mirrored = (p.attributes & 0x200) != 0;
        // The whole sprite mirrored about x, as the screen path draws it: the part's texel at
        // offset o lands at offset -o - 1.
        const int left = mirrored_sprite ? x - p.x - w : x + p.x;
        for (int r = 0; r < h; ++r) {
            const int dy = y + p.y + r;
            if (dy < 0 || dy >= VRAM_HEIGHT) continue;
            const int x0 = std::max(0, left), x1 = std::min(VRAM_WIDTH, left + w);
            if (x0 >= x1) continue;
            const RectI16 rect{static_cast<int16_t>(x0), static_cast<int16_t>(dy), static_cast<int16_t>(x1 - x0), 1};
            // Fetches the pixels already there, because the whole span is written back below and
            // transparent texels must leave them as they are.
            plat_vram_store_rect(&rect, row);
            bool changed = false;
            for (int dx = x0; dx < x1; ++dx) {
                const int i = mirrored_sprite ? left + w - 1 - dx : dx - left;
                // Sprite and part mirroring are applied in turn, so a part with both set reads its
                // texels left to right again.
                const int u = p.u + (mirrored ? w - 1 - i : i);
                const int line = part_line(p) + r;
                const int page_byte = (p.attributes & 15) * (VRAM_PAGE_WIDTH * 2);
                unsigned index;
                if (four_bit(p)) {
                    const uint8_t b = *plat_vram_address(line, page_byte + u / 2);
                    index = (u & 1) ? b >> 4 : b & 15;
                } else {
                    index = *plat_vram_address(line, page_byte + u);
                }
                const uint16_t c = colour(index);
                if (c == 0) continue;
                row[dx - x0] = c;
                changed = true;
            }
            if (changed) plat_vram_load_rect(&rect, row);
        }
    }
}

// Returns the cache entry showing this run in these colours, composing or refreshing it if needed,
// or -1 for an invalid run. On the 3D path it also binds the entry's texture, so the caller can
// draw at once.
int plat_find_part_sprite_surface(int first, int count, uint16_t clut, uint16_t) {
    // A run that reaches past the parts added this frame (or was refused) draws nothing.
    if (first < 0 || count < 1 || first + count > g_sprite_part_count) return -1;
    const uint32_t sum = run_checksum(first, count);
    const uint32_t version = g_vram_lines[(clut >> 6) % VRAM_HEIGHT].version;
    D3dDevice* d = device();
    int found = -1, spare = -1, oldest = 0;
    for (int i = 0; i < PART_SPRITE_ENTRIES; ++i) {
        PartSpriteEntry& e = g_part_sprites[i];
        if (e.part_count == 0) {
            // The search ends at the first empty entry, which is filled at once; entries after it
            // are not looked at.
            plat_outside_scene(d, [&] { plat_compose_part_sprite(i, first, count, clut); });
            found = i;
            break;
        }
        // The sum only filters: the stored run confirms the hit.
        if (e.part_count == count && e.clut == clut && e.checksum == sum && e.parts &&
            std::memcmp(e.parts, &g_sprite_parts[first], sizeof(SpritePart) * count) == 0) {
            // New colours, or new pixels under the parts (another sheet loaded in their place).
            const bool changed = e.clut_version != version ||
                                 plat_vram_pages_written_since(e.pages, e.built_stamp);
            // An entry already used in this frame is returned as it is, even if stale; the old
            // version and stamp stay, so a lookup after the mark is cleared refreshes it.
            if (changed && !e.used)
                plat_outside_scene(d, [&] { plat_render_part_sprite(i, first, count, clut); });
            found = i;
            break;
        }
        // Among entries not used in this frame the one with the fewest uses is replaced; on a tie
        // the lowest index wins. Composing resets the count, so a new image starts again at 1.
        if (!e.used && (spare < 0 || e.use_count < g_part_sprites[spare].use_count)) spare = i;
        if (e.last_used < g_part_sprites[oldest].last_used) oldest = i;
    }
    if (found < 0) {
        // With every entry drawn in this frame the least recently used one is taken.
        found = spare >= 0 ? spare : oldest;
        plat_outside_scene(d, [&] { plat_compose_part_sprite(found, first, count, clut); });
    }
    PartSpriteEntry& e = g_part_sprites[found];
    ++e.use_count;
    e.used = 1;
    e.last_used = ++s_part_clock;
    if (d) plat_device_set_texture(d, e.texture);
    return found;
}

void plat_release_part_sprite(int entry) {
    if (entry >= 0 && entry < PART_SPRITE_ENTRIES) release_entry(g_part_sprites[entry]);
}

// Empties the whole cache; lookups then fill it again from entry 0.
void plat_release_part_sprites() {
    for (PartSpriteEntry& e : g_part_sprites) release_entry(e);
}

void plat_d3d_draw_part_sprite(PrimPacket* packet) {
    const PrimPartSprite* p = reinterpret_cast<const PrimPartSprite*>(packet);
    uint32_t diffuse, specular;
    plat_console_colour_to_argb(p->head.r, p->head.g, p->head.b, p->head.code, p->attributes,
                                &diffuse, &specular);
    // Must come before the drawing call below, since it also selects the texture.
    const int i = plat_find_part_sprite_surface(p->first_part, p->part_count, p->clut, p->attributes);
    if (i < 0 || !g_part_sprites[i].texture) return;
    const PartSpriteEntry& e = g_part_sprites[i];
    // Mirroring swaps the edges and leaves the texture coordinates alone: with x = 100, bounds -8
    // to 24 and scale 1, left and right go from 92 and 124 to 108 and 76, before screen scaling.
    const float sign = (p->attributes & 0x400) ? -1.0f : 1.0f;
    const float sx = static_cast<float>(g_screen_scale.x), sy = static_cast<float>(g_screen_scale.y);
    const float left = (p->x + sign * e.min_x * p->scale_x) * sx;
    const float right = (p->x + sign * e.max_x * p->scale_x) * sx;
    const float top = (p->y + e.min_y * p->scale_y) * sy;
    const float bottom = (p->y + e.max_y * p->scale_y) * sy;
    // Sampling runs from the centre of the first texel to the centre of the last, which keeps the
    // unused margin out: 48 texels in a texture 64 wide give u from 0.5 / 64 to 47.5 / 64.
    const float u0 = 0.5f / e.texture_width, u1 = (e.width - 0.5f) / e.texture_width;
    const float v0 = 0.5f / e.texture_height, v1 = (e.height - 0.5f) / e.texture_height;
    const float xs[4] = {left, right, left, right}, ys[4] = {top, top, bottom, bottom};
    const float us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
    for (int k = 0; k < 4; ++k)
        g_render_vertices[k] = {xs[k], ys[k], 0.99f, 0.1f, diffuse, specular, us[k], vs[k]};
    plat_set_blend_mode(p->head.code, p->attributes);
    plat_set_shade_mode(SHADE_FLAT);
    plat_draw_render_vertices(PRIMTYPE_TRIANGLE_STRIP, 4);
}
