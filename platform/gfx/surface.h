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
};

// Right and bottom are exclusive.
struct SurfaceRect {
    int left;
    int top;
    int right;
    int bottom;
};

int plat_format_bytes(const SurfaceFormat& format);

// Called before any surface call touches pixels while the 3D device holds queued drawing (it
// runs the queue then, so every reader and writer sees the finished drawing); null otherwise.
extern void (*g_surface_sync)();
inline void plat_surface_sync() {
    if (g_surface_sync) g_surface_sync();
}

// A zero-filled surface; null when the size is not positive or too large.
Surface* plat_surface_create(int width, int height, const SurfaceFormat& format);
// Frees the surface and empties the holder; safe on an empty holder.
void plat_surface_release(Surface** holder);
uint8_t* plat_surface_lock(Surface* s, int* pitch);
void plat_surface_unlock(Surface* s);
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
