// The OpenGL 3D device: the same device calls as the CPU rasteriser (platform/gfx/device3d.h),
// drawn on the graphics card. It keeps the CPU device's rules (pixel centres on integer
// coordinates, top-left fill, colours linear in screen space and texture coordinates
// perspective-correct, flat shading from each triangle's first vertex, stage 0 modulation, the
// alpha test, the blend factors), so the renderer above needs no knowledge of it, and its
// pictures match the CPU device's within a channel step or two (edge pixels aside).
//
// The render target stays a surface in system memory, as the rest of the renderer expects:
// the device draws into a framebuffer of the target's size and reads the picture back into the
// surface when anything reads or writes it (the screen write-back after each frame, the overlay
// line, presenting), and copies the surface in again when it was written meanwhile. Textures
// are the texture cache's surfaces, uploaded when first drawn with and again whenever their
// version has moved; a released surface's copy is deleted. Draw calls are gathered into batches
// of one state and sent when the state changes only at the end of a scene or when a surface is
// touched, so a frame is a few dozen draw calls.
#pragma once

#include <cstdint>

#include "platform/gfx/device3d.h"

// The OpenGL driver's description when a context can be made here (made once for the run);
// false otherwise.
bool plat_gl_probe(DeviceDescription* out);
// Makes the device's framebuffer, shaders and buffers for `d`'s target; false (nothing kept)
// when they cannot be made.
bool plat_gl_device_open(D3dDevice* d);
void plat_gl_device_close(D3dDevice* d);
// The gathered draw calls are sent to the card (the picture stays there).
void plat_gl_submit(D3dDevice* d);
// The drawing so far is finished and read back into the target surface.
void plat_gl_finish(D3dDevice* d);
void plat_gl_draw(D3dDevice* d, PrimitiveType type, const RenderVertex* v, int count);
// Fills the whole target with `raw`, a pixel in the target's own format.
void plat_gl_fill(D3dDevice* d, uint32_t raw);
// Draw calls sent to the card since start-up (batches, not packets).
uint32_t plat_gl_batches_sent();
// Tests: the blend factors of semi-transparency mode 1 (back + front) become those of mode 0,
// a fault the picture comparisons must notice.
void plat_gl_break_additive_blend(bool on);
