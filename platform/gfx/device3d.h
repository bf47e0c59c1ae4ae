// The CPU 3D device: a rasteriser of pre-transformed vertices into the device's render target (a
// 16- or 32-bit surface). It is the reference the OpenGL device (platform/gfx/gl_device.h) is
// held to, the device where no OpenGL context can be made, and what the headless tests draw with.
// It keeps the rules a hardware device of its kind follows, so the renderer above it needs no
// knowledge of it:
// - pixel centres at integer coordinates, top-left fill rule (a rectangle strip from (0, 0) to
//   (w, h) covers pixels 0..w-1 x 0..h-1, each once);
// - colours linear in screen space, flat shading from each triangle's first vertex;
// - texture coordinates perspective-correct through rhw, wrap addressing, bilinear filtering on
//   texel centres, colour-keyed texels (formats without alpha) as alpha 0;
// - stage 0 colour = texel x diffuse, alpha = texel x diffuse or diffuse alone; no texture bound
//   reads as opaque white;
// - alpha test, then blending with clamping;
// - lines by a DDA that leaves out each segment's last pixel, points as one pixel.
// Specular colour is carried but never added (the renderer keeps specular off).
#pragma once

#include <cstdint>

#include "platform/gfx/graphics_device.h"

// A transformed-and-lit vertex: position, reciprocal w, diffuse and specular as A, R, G, B from
// the high byte down, one texture coordinate pair.
struct RenderVertex {
    float sx, sy, sz, rhw;
    uint32_t diffuse;
    uint32_t specular;
    float tu, tv;
};
static_assert(sizeof(RenderVertex) == 32);

enum PrimitiveType : uint8_t {
    PRIMTYPE_POINT_LIST = 1,
    PRIMTYPE_LINE_STRIP = 3,
    PRIMTYPE_TRIANGLE_LIST = 4,
    PRIMTYPE_TRIANGLE_STRIP = 5,
};

// Device defaults where a state is 0: source factor one, destination factor zero, Gouraud.
enum BlendFactor : uint8_t {
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRC_COLOR = 3,
    BLEND_INV_SRC_COLOR = 4,
    BLEND_SRC_ALPHA = 5,
    BLEND_INV_SRC_ALPHA = 6,
};
enum ShadeMode : uint8_t { SHADE_FLAT = 1, SHADE_GOURAUD = 2 };

enum RenderState : uint8_t {
    RS_ALPHA_BLEND,
    RS_SRC_BLEND,
    RS_DEST_BLEND,
    RS_SHADE_MODE,
    RS_ALPHA_TEST,
    RS_ALPHA_REF,
    RS_ALPHA_FUNC,
    RS_PERSPECTIVE,
    RS_SPECULAR,
    RS_CULL,
    RS_FOG,
};
enum StageState : uint8_t {
    TSS_COLOR_OP,
    TSS_COLOR_ARG1,
    TSS_COLOR_ARG2,
    TSS_ALPHA_OP,
    TSS_ALPHA_ARG1,
    TSS_ALPHA_ARG2,
    TSS_MIN_FILTER,
    TSS_MAG_FILTER,
};

// Scenes do not nest: false when already in (or, for the end, not in) a scene.
bool plat_device_begin_scene(D3dDevice* d);
bool plat_device_end_scene(D3dDevice* d);
// Runs `build` outside the scene (surfaces are built there): a scene under way is ended around
// it and begun again. Without a device it just runs.
template <typename Build>
void plat_outside_scene(D3dDevice* d, Build&& build) {
    const bool in_scene = plat_device_end_scene(d);
    build();
    if (in_scene) plat_device_begin_scene(d);
}
// Fills the whole target with the colour (A, R, G, B).
void plat_device_clear(D3dDevice* d, uint32_t argb);
// Fills the whole target with a pixel in the target's own format.
void plat_device_fill(D3dDevice* d, uint32_t raw);
void plat_device_set_texture(D3dDevice* d, const Surface* texture);
void plat_device_set_render_state(D3dDevice* d, RenderState state, uint32_t value);
void plat_device_set_stage_state(D3dDevice* d, int stage, StageState state, uint32_t value);
// Draws `count` vertices; false (nothing drawn) outside a scene or without a target.
bool plat_device_draw(D3dDevice* d, PrimitiveType type, const RenderVertex* v, int count);
// Deferred drawing. A device made with workers queues its draw calls (states copied once per
// call) and runs them when the scene ends, when the target is cleared or presented, and before
// any surface call touches pixels; bands of rows of the target go to a fixed pool of workers,
// each running every queued call clipped to its band in order, so the picture is that of the
// direct path. A draw that samples its own target runs alone, after what was queued.
// The worker count: plat_set_render_workers, else TARN_RENDER_WORKERS, else the cores but one;
// 0 draws every call at once on the calling thread.
void plat_set_render_workers(int count);  // -1: back to the environment and the cores
// The SIMD forms of the hottest row loops (chosen by the processor at run time; the scalar rows
// are the fall-back and the reference, and both give the same pixels). On by default.
void plat_set_simd_rows(bool on);
bool plat_simd_rows_available();
// Made with the device and released with it (the workers are joined).
void plat_device_open(D3dDevice* d);
void plat_device_close(D3dDevice* d);
int plat_device_workers(const D3dDevice* d);
// Runs every queued call now.
void plat_device_flush(D3dDevice* d);
// Runs body(context, y0, y1) over rows 0 .. rows - 1 cut into bands of `rows_per_band`, on the
// device's workers and the calling thread (after the queued drawing), or at once on the calling
// thread without workers or device. Bands must be independent of each other.
void plat_device_for_rows(D3dDevice* d, int rows, int rows_per_band, void (*body)(void*, int, int), void* context);
// A surface's pixels as this device reads them, for copies kept elsewhere (the OpenGL device's):
// R, G, B, A bytes from the low byte up, each channel widened by repeating its top bits, alpha
// 255 in formats without one, colour-keyed pixels 0; width x height of them, row after row.
// And back as this device writes them: channels cut to the format's bits, its alpha field full.
// Neither is a surface call: the caller has the pixels to itself.
void plat_device_unpack_pixels(const Surface* s, uint32_t* rgba);
void plat_device_pack_pixels(Surface* s, const uint32_t* rgba);
// Draw calls the device accepted since start-up (tests and the benchmark count them).
uint32_t plat_device_draw_count();
