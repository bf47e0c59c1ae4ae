// Surfaces in system memory. Every surface lives in ordinary memory; presenting converts nothing
// here, the backend takes the pixels in the surface's own format.
#include "platform/gfx/surface.h"

#include <cstdlib>
#include <cstring>
#include <utility>

// Creates, locks, copies, fills and frees blocks of pixels in system memory. Calls that read or
// change an existing surface's pixels go through plat_surface_sync first, so drawing still queued
// in a 3D device lands before them. Calls that write then move the surface's version, which tells
// holders of copies to refresh. Blits and fills check their rectangles with resolve and move raw
// pixel values without converting colours. The lock count is a tally for callers; no call here
// refuses to work because of it.
const SurfaceFormat k_format_r5g6b5 = {16, 0, 0xF800, 0x07E0, 0x001F, 0};
const SurfaceFormat k_format_x1r5g5b5 = {16, 0, 0x7C00, 0x03E0, 0x001F, 0};
const SurfaceFormat k_format_a1r5g5b5 = {16, 1, 0x7C00, 0x03E0, 0x001F, 0x8000};
const SurfaceFormat k_format_a4r4g4b4 = {16, 1, 0x0F00, 0x00F0, 0x000F, 0xF000};
const SurfaceFormat k_format_r8g8b8 = {24, 0, 0xFF0000, 0x00FF00, 0x0000FF, 0};
const SurfaceFormat k_format_x8r8g8b8 = {32, 0, 0xFF0000, 0x00FF00, 0x0000FF, 0};

// Keeps a surface's buffer well under what an int pitch times height can address.
constexpr int k_max_side = 8192;

int plat_format_bytes(const SurfaceFormat& format) { return (format.bits + 7) / 8; }

// Starts null, so plat_surface_sync does nothing until a 3D device installs its hook.
void (*g_surface_sync)(const Surface*, SurfaceAccess);

// Raised before use, so the first surface gets serial 1.
static uint32_t s_next_serial;

// The side limit keeps offsets within an int: 8192 x 4 bytes x 8192 rows is 268435456. The zeroed
// header means no colour key, no locks and version 0. The caller owns the result and gives it back
// through plat_surface_release.
Surface* plat_surface_create(int width, int height, const SurfaceFormat& format) {
    if (width <= 0 || height <= 0 || width > k_max_side || height > k_max_side) return nullptr;
    const int bytes = plat_format_bytes(format);
    if (bytes < 2 || bytes > 4) return nullptr;
    Surface* s = static_cast<Surface*>(std::calloc(1, sizeof(Surface)));
    if (!s) return nullptr;
    s->width = width;
    s->height = height;
    // Five 3-byte pixels take 15 bytes, which becomes a pitch of 16, so code walking rows must
    // step by pitch and not by width times bytes.
    s->pitch = (width * bytes + 3) & ~3;  // rows start on 4-byte boundaries
    s->format = format;
    s->serial = ++s_next_serial;
    s->pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(s->pitch) * height, 1));
    if (!s->pixels) {
        std::free(s);
        return nullptr;
    }
    return s;
}

void plat_surface_release(Surface** holder) {
    if (!holder || !*holder) return;
    // Must come before the frees, while the hook can still reach the pixels and finish drawing
    // that uses them.
    plat_surface_sync(*holder, SURFACE_RELEASE);
    std::free((*holder)->pixels);
    std::free(*holder);
    *holder = nullptr;
}

// The version moves when the lock is taken, because writes through the returned pointer can't be
// observed. A null surface gives null and leaves *pitch as it was; pitch itself may be null.
uint8_t* plat_surface_lock(Surface* s, int* pitch) {
    if (!s) return nullptr;
    plat_surface_sync(s, SURFACE_WRITE);
    ++s->version;
    ++s->lock_count;
    if (pitch) *pitch = s->pitch;
    return s->pixels;
}

// Leaves the version alone, so copies held elsewhere stay current; writing through this pointer
// would go unnoticed by them.
const uint8_t* plat_surface_lock_read(Surface* s, int* pitch) {
    if (!s) return nullptr;
    plat_surface_sync(s, SURFACE_READ);
    ++s->lock_count;
    if (pitch) *pitch = s->pitch;
    return s->pixels;
}

// Only the pixel pointers trade places; serial, pitch, format and colour key stay with their
// surface. Both are synced first, since queued drawing was meant for the blocks as they were, and
// both versions move because each serial now stands for different pixels. A pointer from an
// earlier lock follows its block to the other surface.
void plat_surface_swap_pixels(Surface* a, Surface* b) {
    plat_surface_sync(a, SURFACE_WRITE);
    plat_surface_sync(b, SURFACE_WRITE);
    std::swap(a->pixels, b->pixels);
    ++a->version;
    ++b->version;
}

void plat_surface_unlock(Surface* s) {
    // An unlock without a matching lock is ignored, so the count can't go negative.
    if (s && s->lock_count > 0) --s->lock_count;
}

// Both ends of the key range are inclusive raw pixel values. The version moves though no pixel
// changes, so that a copy made under the old key counts as out of date.
void plat_surface_set_colour_key(Surface* s, uint32_t low, uint32_t high) {
    if (!s) return;
    plat_surface_sync(s, SURFACE_WRITE);
    ++s->version;
    s->has_colour_key = true;
    s->key_low = low;
    s->key_high = high;
}

static uint32_t read_pixel(const uint8_t* p, int bytes) {
    switch (bytes) {
        case 2: return p[0] | p[1] << 8;
        case 3: return p[0] | p[1] << 8 | p[2] << 16;
        // The cast keeps the top byte's shift into bit 31 out of signed arithmetic.
        default: return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
}

static void write_pixel(uint8_t* p, int bytes, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    if (bytes > 2) p[2] = static_cast<uint8_t>(v >> 16);
    if (bytes > 3) p[3] = static_cast<uint8_t>(v >> 24);
}

// There is no bounds check: x and y must lie inside the surface, and s must not be null.
uint32_t plat_surface_get_pixel(const Surface* s, int x, int y) {
    plat_surface_sync(s, SURFACE_READ);
    const int bytes = plat_format_bytes(s->format);
    return read_pixel(s->pixels + y * s->pitch + x * bytes, bytes);
}

void plat_surface_put_pixel(Surface* s, int x, int y, uint32_t pixel) {
    plat_surface_sync(s, SURFACE_WRITE);
    ++s->version;
    const int bytes = plat_format_bytes(s->format);
    write_pixel(s->pixels + y * s->pitch + x * bytes, bytes, pixel);
}

// Rejects rather than clips: an empty, inverted or overhanging rectangle fails, such as right =
// 641 on a surface 640 wide. *out is written even then, so use it only after true.
static bool resolve(const Surface* s, const SurfaceRect* in, SurfaceRect* out) {
    *out = in ? *in : SurfaceRect{0, 0, s->width, s->height};
    return out->left >= 0 && out->top >= 0 && out->left < out->right && out->top < out->bottom &&
           out->right <= s->width && out->bottom <= s->height;
}

bool plat_surface_blit(Surface* dst, const SurfaceRect* dst_rect, const Surface* src,
                       const SurfaceRect* src_rect, bool use_key) {
    if (!dst || !src) return false;
    plat_surface_sync(src, SURFACE_READ);
    plat_surface_sync(dst, SURFACE_WRITE);
    ++dst->version;
    const int bytes = plat_format_bytes(dst->format);
    // Only the pixel sizes have to agree. Two 16-bit formats with different masks pass, and their
    // raw values are copied unchanged.
    if (bytes != plat_format_bytes(src->format)) return false;
    SurfaceRect d, r;
    if (!resolve(dst, dst_rect, &d) || !resolve(src, src_rect, &r)) return false;
    const int dw = d.right - d.left, dh = d.bottom - d.top;
    const int sw = r.right - r.left, sh = r.bottom - r.top;
    const bool keyed = use_key && src->has_colour_key;
    // Whole rows can be copied only when nothing is scaled or skipped. A surface blitted onto
    // itself takes the pixel loop, as memcpy doesn't allow overlapping ranges.
    if (dw == sw && dh == sh && !keyed && dst != src) {
        for (int y = 0; y < dh; ++y)
            std::memcpy(dst->pixels + (d.top + y) * dst->pitch + d.left * bytes,
                        src->pixels + (r.top + y) * src->pitch + r.left * bytes,
                        static_cast<size_t>(dw) * bytes);
        return true;
    }
    for (int y = 0; y < dh; ++y) {
        // Rounds down to the nearest source row: 2 rows stretched to 4 read rows 0, 0, 1, 1. Since
        // y stays below dh, the result stays below sh.
        const int sy = r.top + static_cast<int>(static_cast<int64_t>(y) * sh / dh);
        const uint8_t* srow = src->pixels + sy * src->pitch;
        uint8_t* drow = dst->pixels + (d.top + y) * dst->pitch;
        for (int x = 0; x < dw; ++x) {
            const int sx = r.left + static_cast<int>(static_cast<int64_t>(x) * sw / dw);
            const uint32_t v = read_pixel(srow + sx * bytes, bytes);
            // The whole raw value is compared, including any alpha or unused bits, and a match
            // leaves the destination pixel as it was.
            if (keyed && v >= src->key_low && v <= src->key_high) continue;
            write_pixel(drow + (d.left + x) * bytes, bytes, v);
        }
    }
    return true;
}

bool plat_surface_fill(Surface* s, const SurfaceRect* rect, uint32_t pixel) {
    if (!s) return false;
    plat_surface_sync(s, SURFACE_WRITE);
    ++s->version;
    SurfaceRect d;
    if (!resolve(s, rect, &d)) return false;
    const int bytes = plat_format_bytes(s->format);
    for (int y = d.top; y < d.bottom; ++y) {
        uint8_t* row = s->pixels + y * s->pitch;
        for (int x = d.left; x < d.right; ++x) write_pixel(row + x * bytes, bytes, pixel);
    }
    return true;
}

// The 16-bit layouts are told apart by the green mask, and the order of red and blue by which mask
// is larger. Alpha is not looked at, so a1r5g5b5 is reported as XRGB1555. The 4-4-4-4 format, with
// green mask 0x00F0, matches nothing and leaves *out untouched.
bool plat_backend_format(const SurfaceFormat& f, uint8_t* out) {
    const bool red_high = f.red_mask > f.blue_mask;
    if (f.bits == 16 && f.green_mask == 0x07E0) {
        *out = red_high ? PLAT_PIX_RGB565 : PLAT_PIX_BGR565;
    } else if (f.bits == 16 && f.green_mask == 0x03E0) {
        *out = red_high ? PLAT_PIX_XRGB1555 : PLAT_PIX_XBGR1555;
    } else if (f.bits == 24) {
        *out = red_high ? PLAT_PIX_RGB888 : PLAT_PIX_BGR888;
    } else if (f.bits == 32) {
        *out = red_high ? PLAT_PIX_XRGB8888 : PLAT_PIX_XBGR8888;
    } else {
        return false;
    }
    return true;
}

// The image borrows the surface's pixels rather than copying them, so it must not be used after
// the surface is released, and a swap leaves it pointing at the block that moved away.
PlatImage plat_surface_image(const Surface* s) {
    plat_surface_sync(s, SURFACE_READ);
    PlatImage img{};
    img.pixels = s->pixels;
    img.width = s->width;
    img.height = s->height;
    img.pitch = s->pitch;
    // Stays in place when plat_backend_format finds no match, since that call then writes nothing.
    img.format = PLAT_PIX_XRGB8888;
    plat_backend_format(s->format, &img.format);
    return img;
}
