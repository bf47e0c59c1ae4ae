// Surfaces: the drawing memory of the graphics device. A surface is a block of pixels in one
// pixel format with a row pitch, an optional source colour key, and lock, blit, stretch and
// colour fill. The device's primary surface, back buffer, work surface and every texture are
// surfaces; presenting hands the front one to the backend.
#pragma once

#include <cstdint>

#include "platform/backend.h"

// A surface's pixel layout: bits per pixel (16, 24 or 32; 24 is 3 bytes a pixel) and the masks.
struct SurfaceFormat {
    uint8_t bits;
    uint8_t has_alpha;
    uint32_t red_mask;
    uint32_t green_mask;
    uint32_t blue_mask;
    uint32_t alpha_mask;
};

// Formats the device offers.
extern const SurfaceFormat k_format_r5g6b5;
extern const SurfaceFormat k_format_x1r5g5b5;
extern const SurfaceFormat k_format_a1r5g5b5;
extern const SurfaceFormat k_format_a4r4g4b4;
extern const SurfaceFormat k_format_r8g8b8;
extern const SurfaceFormat k_format_x8r8g8b8;

struct Surface {
    int width;
    int height;
    int pitch;  // bytes per row
    SurfaceFormat format;
    uint8_t* pixels;
    bool has_colour_key;
    uint32_t key_low;
    uint32_t key_high;
    int lock_count;
    // Copies of the pixels kept elsewhere (the OpenGL device's textures) go by these: `serial`
    // names the surface for the run, `version` moves whenever its pixels may have changed.
    uint32_t serial;
    uint32_t version;
};

// Right and bottom are exclusive.
struct SurfaceRect {
    int left;
    int top;
    int right;
    int bottom;
};

int plat_format_bytes(const SurfaceFormat& format);

enum SurfaceAccess : uint8_t { SURFACE_READ, SURFACE_WRITE, SURFACE_RELEASE };
// Called before any surface call touches the pixels of `s` while a 3D device holds drawing
// that is not in the surfaces yet (the CPU device's queue, the OpenGL device's batches and
// picture): it finishes that drawing first, so every reader and writer sees it; null otherwise.
extern void (*g_surface_sync)(const Surface* s, SurfaceAccess access);
inline void plat_surface_sync(const Surface* s, SurfaceAccess access) {
    if (g_surface_sync) g_surface_sync(s, access);
}

// A zero-filled surface; null when the size is not positive or too large.
Surface* plat_surface_create(int width, int height, const SurfaceFormat& format);
// Frees the surface and empties the holder; safe on an empty holder.
void plat_surface_release(Surface** holder);
// A lock for writing (the surface's version moves) and one for reading only.
uint8_t* plat_surface_lock(Surface* s, int* pitch);
const uint8_t* plat_surface_lock_read(Surface* s, int* pitch);
void plat_surface_unlock(Surface* s);
// The two surfaces trade pixel blocks (a flip); their sizes and formats must be the same.
void plat_surface_swap_pixels(Surface* a, Surface* b);
void plat_surface_set_colour_key(Surface* s, uint32_t low, uint32_t high);

// Copies src_rect of src onto dst_rect of dst, stretching (nearest pixel) when the sizes differ.
// With use_key the source colour key's pixels are left out. Null rectangles mean the whole
// surface. False when the formats' sizes differ or a rectangle is outside its surface.
bool plat_surface_blit(Surface* dst, const SurfaceRect* dst_rect, const Surface* src,
                       const SurfaceRect* src_rect, bool use_key);
// Fills the rectangle (null: all) with a raw pixel value; false when it is outside the surface.
bool plat_surface_fill(Surface* s, const SurfaceRect* rect, uint32_t pixel);

uint32_t plat_surface_get_pixel(const Surface* s, int x, int y);
void plat_surface_put_pixel(Surface* s, int x, int y, uint32_t pixel);

// The backend's name for a surface format; false when the backend has none for it.
bool plat_backend_format(const SurfaceFormat& format, uint8_t* out);
PlatImage plat_surface_image(const Surface* s);
