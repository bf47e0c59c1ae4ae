// The graphics device: enumeration, creation in a window or full screen, texture formats,
// presenting and clearing, release. The 3D objects are the stand-ins of graphics_device.h; the
// device's surfaces are presented through the backend in the back buffer's own format.
#include "platform/gfx/graphics_device.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/packets.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/render3d.h"
#include "platform/gfx/render_soft.h"
#include "platform/gfx/vram.h"

// Finds the rendering devices, creates the chosen one and puts its finished pictures on screen.
// The first plat_init_graphics call turns the driver list into g_devices and g_display_modes,
// where record 0 is the software renderer; later calls reuse those records until g_device_count
// goes back to -1. Each call then makes the surfaces, the 3D objects unless device 0 is taken, and
// the texture formats, all reached through g_gfx and g_render_flags. Drawing goes to the back
// buffer, which plat_present copies or swaps into the primary surface for the backend. Before
// another creation, plat_release_graphics has to run, as plat_recreate_graphics does.
DisplayDevice g_devices[GFX_MAX_DEVICES];
DisplayMode g_display_modes[GFX_MAX_DEVICES][GFX_MAX_MODES];
int g_display_mode_counts[GFX_MAX_DEVICES];
int g_device_count = -1;
uint32_t g_render_flags;
ScreenScale g_screen_scale;
float g_tex_coord_table[256];
GraphicsDevice g_gfx;

namespace {

// The modes of both 3D devices: the picture goes to a window or the desktop in any of them.
const DisplayMode k_device_modes[] = {
    {800, 600, 32}, {640, 480, 32}, {800, 600, 16}, {640, 480, 16},
};
// Both draw on the desktop's own display, so both are addressed without an identifier.
const GfxDriver k_cpu_driver = {
    "CPU 3D Device",
    true,
    {1},
    true,
    true,
    {DEPTH_16 | DEPTH_32, DEPTH_16, 1, 1, 2048, 2048, 0, 0},
    true,
    k_device_modes,
    4,
    GFX_DRIVER_CPU,
};

struct InjectedFailure {
    int code;
    int device;
    int fullscreen;
};

// State that outlives a single device: the driver list, the test hooks and the counters.
// plat_release_graphics leaves it alone; plat_gfx_reset puts back the defaults.
struct GfxState {
    std::vector<GfxDriver> drivers;
    bool drivers_set = false;  // by a test: the default list is not made
    std::vector<InjectedFailure> failures;
    bool only_r5g6b5 = false;
    // Together with `fullscreen` this says what is being attempted, so fails() can match an
    // injected failure. plat_round_texture_size also reads it to find the limits of the current
    // device.
    int device = 0;       // being created
    int fullscreen = 0;
    int desktop_depth = 32;
    int presents = 0;
    // Starts at 1 because handle 0 in a viewport's background means no material.
    uint32_t next_material_handle = 1;
};
GfxState s_gfx;

const char k_software_name[] = "Software Render";

// Where a window shows the picture the OpenGL device comes first; headless runs (the tests) draw
// with the CPU device, whose pictures the tests compare exactly. TARN_OPENGL decides otherwise.
std::vector<GfxDriver> default_drivers() {
    // A non-empty TARN_OPENGL decides by its first character alone: "1" offers OpenGL, anything
    // else leaves it out. Unset or empty falls back to whether the backend is the headless one.
    const char* wish = std::getenv("TARN_OPENGL");
    const bool opengl = wish && wish[0] ? wish[0] == '1' : g_backend != &g_headless_backend;
    std::vector<GfxDriver> list;
    GfxDriver gl;
    // The probe runs only when OpenGL is wanted. Being pushed first makes it record 1, with the
    // CPU device as record 2; without it the CPU device is record 1.
    if (opengl && plat_gfx_opengl_driver(&gl)) list.push_back(gl);
    list.push_back(k_cpu_driver);
    return list;
}

// The minimum a driver needs to get a record: 3D in hardware terms, textures of at least 256 x 256
// and some depth buffer. driver_of applies the same test, which keeps its counting in step with
// the records.
bool listed(const GfxDriver& d) {
    return d.has_3d && d.has_hal && d.hal.max_texture_width >= 256 &&
           d.hal.max_texture_height >= 256 && d.hal.z_buffer_depths != 0;
}

// True when a test asked for this creation step to fail. A negative device or fullscreen in the
// entry matches any value. It compares with s_gfx.device and s_gfx.fullscreen, so
// plat_init_graphics must set those before the first check and again when it changes the mode.
bool fails(int code) {
    for (const InjectedFailure& f : s_gfx.failures)
        if (f.code == code && (f.device < 0 || f.device == s_gfx.device) &&
            (f.fullscreen < 0 || f.fullscreen == s_gfx.fullscreen))
            return true;
    return false;
}

// Depths other than 15, 16 and 24 get the 32-bit format. A desktop below 16 bits does not reach
// this with its own depth, since plat_init_graphics forces full screen there and the depth of the
// display mode is used.
const SurfaceFormat& screen_format(int bits) {
    switch (bits) {
        case 15: return k_format_x1r5g5b5;
        case 16: return k_format_r5g6b5;
        case 24: return k_format_r8g8b8;
        default: return k_format_x8r8g8b8;
    }
}

void add_mode(int device, const DisplayMode& m) {
    int& n = g_display_mode_counts[device];
    if (n < GFX_MAX_MODES) ++n;
    g_display_modes[device][n - 1] = m;  // a full list keeps replacing its last entry
}

// Rebuilds all records from nothing. s_gfx.desktop_depth must already be known, because it decides
// whether a 3D device counts as able to run in a window.
void enumerate_drivers() {
    std::memset(g_devices, 0, sizeof g_devices);
    std::memset(g_display_mode_counts, 0, sizeof g_display_mode_counts);
    g_devices[0].default_driver = 1;
    g_devices[0].windowed_capable = 1;
    std::strcpy(g_devices[0].name, k_software_name);
    g_device_count = 0;
    // The variable can only switch the restriction on; any other value leaves what
    // plat_gfx_offer_only_r5g6b5 set.
    if (const char* e = std::getenv("TARN_R5G6B5_ONLY"); e && e[0] == '1') s_gfx.only_r5g6b5 = true;
    if (!s_gfx.drivers_set) s_gfx.drivers = default_drivers();
    for (const GfxDriver& d : s_gfx.drivers) {
        if (!listed(d)) continue;
        // Record 0 takes one of the GFX_MAX_DEVICES places, so at most three 3D drivers are kept
        // and later ones are dropped.
        if (g_device_count >= GFX_MAX_DEVICES - 1) continue;
        const int i = ++g_device_count;
        DisplayDevice& rec = g_devices[i];
        rec.default_driver = d.default_driver ? 1 : 0;
        // Windowed drawing needs the driver of the desktop's own display and a device that renders
        // at the desktop's depth. Otherwise plat_init_graphics turns full screen on.
        rec.windowed_capable =
            d.default_driver && (d.hal.render_depths & plat_depth_bit(s_gfx.desktop_depth)) ? 1 : 0;
        std::memcpy(rec.guid, d.guid, sizeof rec.guid);
        // Copies at most 39 characters; the memset above left the last byte zero, so a longer name
        // is cut but still terminated.
        std::strncpy(rec.name, d.name ? d.name : "", sizeof rec.name - 1);
        rec.description = d.hal;
        for (int k = 0; k < d.mode_count; ++k) {
            const DisplayMode& m = d.modes[k];
            if (m.width < 640 || m.height < 480 || m.bits_per_pixel < 16) continue;
            // The first 3D device lends its 640 x 480 modes to the software renderer. This stands
            // before the depth test because the software renderer does not depend on the depths
            // that the 3D hardware can render.
            if (i == 1 && m.width == 640 && m.height == 480) add_mode(0, m);
            if (!(d.hal.render_depths & plat_depth_bit(m.bits_per_pixel))) continue;
            add_mode(i, m);
        }
    }
    // The software renderer can always run at 640 x 480, also without a 3D driver to lend
    // it modes.
    if (g_display_mode_counts[0] == 0) add_mode(0, {640, 480, 16});
    // The order matters: plat_init_graphics takes entry 0, the smallest mode with the fewest bits.
    // The built-in list 800x600x32, 640x480x32, 800x600x16, 640x480x16 therefore yields
    // 640x480x16.
    for (int i = 0; i <= g_device_count; ++i)
        std::sort(g_display_modes[i], g_display_modes[i] + g_display_mode_counts[i],
                  [](const DisplayMode& a, const DisplayMode& b) {
                      if (a.width != b.width) return a.width < b.width;
                      if (a.height != b.height) return a.height < b.height;
                      return a.bits_per_pixel < b.bits_per_pixel;
                  });
}

// Maps a record index back to its driver by counting only the listed ones. With an unlisted driver
// first and two listed after it, device 1 is the second driver in the list. Null for device 0 or
// an index past the end.
const GfxDriver* driver_of(int device) {
    // Records 1.. are the listed drivers in enumeration order.
    int i = 0;
    for (const GfxDriver& d : s_gfx.drivers) {
        if (listed(d) && ++i == device) return &d;
    }
    return nullptr;
}

// Texture formats the 3D device offers.
std::vector<SurfaceFormat> offered_texture_formats() {
    if (s_gfx.only_r5g6b5) return {k_format_r5g6b5};
    return {k_format_a1r5g5b5, k_format_a4r4g4b4, k_format_r5g6b5, k_format_x1r5g5b5};
}

// Only a strictly higher preference replaces the record, so the first of two equals stays and a
// format rated 0 is not taken. This relies on plat_init_graphics having zeroed g_pixel_formats.
void take_if_preferred(int record, const SurfaceFormat& f, uint8_t preference) {
    PixelFormat& p = g_pixel_formats[record];
    if (preference <= p.preference) return;
    plat_pixel_format_from(&p, f);
    p.preference = preference;
}

// Picks the best 16-bit format with alpha and the best without. From the default offer, A1R5G5B5
// (2) beats A4R4G4B4 (1) for alpha, and for plain R5G6B5 (2) is taken first and then replaced by
// X1R5G5B5 (3).
void choose_formats_3d() {
    plat_pixel_format_from(&g_pixel_formats[PIXFMT_SCREEN], g_gfx.primary->format);
    for (const SurfaceFormat& f : offered_texture_formats()) {
        if (f.bits != 16) continue;
        if (f.has_alpha) {
            take_if_preferred(PIXFMT_ALPHA, f, f.alpha_mask == 0x8000 ? 2 : f.alpha_mask == 0xF000 ? 1 : 0);
        } else {
            take_if_preferred(PIXFMT_PLAIN, f, f.red_mask == 0x7C00 ? 3 : f.red_mask == 0xF800 ? 2
                                               : f.red_mask == 0x0F00 ? 1 : 0);
        }
    }
    // No alpha format on offer, as with R5G6B5 only: the plain one fills both records, and the
    // flag tells the rest of the renderer that texture alpha is not available.
    if (g_pixel_formats[PIXFMT_PLAIN].preference && !g_pixel_formats[PIXFMT_ALPHA].preference) {
        g_pixel_formats[PIXFMT_ALPHA] = g_pixel_formats[PIXFMT_PLAIN];
        g_render_flags |= RENDER_NO_ALPHA_FORMAT;
    }
    // The opposite case: the alpha format serves as the plain one, with its alpha marked as absent
    // in the copy.
    if (!g_pixel_formats[PIXFMT_PLAIN].preference) {
        g_pixel_formats[PIXFMT_PLAIN] = g_pixel_formats[PIXFMT_ALPHA];
        g_pixel_formats[PIXFMT_PLAIN].system.has_alpha = 0;
    }
}

// The software renderer keeps its textures in the layout of the back buffer, so both texture
// records start as the screen's format. The back buffer must exist by now.
void choose_formats_software() {
    const SurfaceFormat& screen = g_gfx.back_buffer->format;
    plat_pixel_format_from(&g_pixel_formats[PIXFMT_SCREEN], screen);
    const int own = screen.has_alpha ? PIXFMT_ALPHA : PIXFMT_PLAIN;
    plat_pixel_format_from(&g_pixel_formats[own], screen);
    g_pixel_formats[own].preference = 1;
    g_pixel_formats[own == PIXFMT_ALPHA ? PIXFMT_PLAIN : PIXFMT_ALPHA] = g_pixel_formats[own];
    if (screen.bits == 24) {
        // Textures hold 4 bytes a texel, the screen 3 bytes a pixel.
        g_pixel_formats[PIXFMT_ALPHA].bytes_per_pixel = 4;
        g_pixel_formats[PIXFMT_ALPHA].system.bits = 32;
    }
    plat_select_pixel_routines();
    plat_set_software_handlers(k_sw_handlers);
}

// Converts a 0 to 1 colour into a pixel of the given format, channel by channel; the alpha bits
// stay 0.
uint32_t pack_float_colour(const SurfaceFormat& f, const float c[4]) {
    auto channel = [](float v, uint32_t mask) -> uint32_t {
        if (mask == 0) return 0;
        int low = 0;
        while (!(mask & (1u << low))) ++low;
        // `top` is the channel's largest value. Red 0.5 with mask 0xF800 has low = 11 and top =
        // 31; 15.5 + 0.5 gives 16, and 16 << 11 is 0x8000. Out-of-range input is clamped first, so
        // it cannot spill into a neighbouring channel.
        const uint32_t top = mask >> low;
        const uint32_t value = static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * top + 0.5f);
        return (value << low) & mask;
    };
    return channel(c[0], f.red_mask) | channel(c[1], f.green_mask) | channel(c[2], f.blue_mask);
}

// Fills with the material's diffuse colour on the 3D path and with 0 on the software path, which
// has no material.
void fill_back_buffer() {
    if (!g_gfx.back_buffer) return;
    uint32_t colour = 0;
    if (!plat_software_path() && g_gfx.material)
        colour = pack_float_colour(g_gfx.back_buffer->format, g_gfx.material->diffuse);
    // The 3D device clears its own target (the OpenGL device on the card).
    if (!plat_software_path() && g_gfx.device) plat_device_fill(g_gfx.device, colour);
    else plat_surface_fill(g_gfx.back_buffer, nullptr, colour);
}

void show_front() {
    g_backend->present(plat_surface_image(g_gfx.primary));
    ++s_gfx.presents;
}

// The back buffer keeps its picture here, unlike after flip().
void blit_to_primary() {
    const SurfaceRect r = {0, 0, g_gfx.width, g_gfx.height};
    plat_surface_blit(g_gfx.primary, &r, g_gfx.back_buffer, &r, false);
    show_front();
}

// The front and back buffers trade pixels, as a flipping chain does.
void flip() {
    // Pixels are exchanged, not the Surface pointers, so the 3D device's target goes on naming the
    // back buffer. Afterwards the back buffer holds the picture shown before.
    plat_surface_swap_pixels(g_gfx.primary, g_gfx.back_buffer);
    show_front();
}

// The starting state of a new 3D device: stage 0 multiplies texture by vertex colour, for alpha
// too, and stage 1 is off. Fields not set here keep the zero from calloc, which stands for the
// device default.
void fixed_render_setup(D3dDevice* d) {
    d->stages[0] = {TEXOP_MODULATE, TEXARG_TEXTURE, TEXARG_DIFFUSE, TEXOP_MODULATE,
                    TEXARG_TEXTURE, TEXARG_DIFFUSE, FILTER_LINEAR,  FILTER_LINEAR};
    d->stages[1] = {TEXOP_DISABLE, TEXARG_TEXTURE, TEXARG_DIFFUSE, TEXOP_DISABLE,
                    TEXARG_TEXTURE, TEXARG_DIFFUSE, FILTER_POINT,  FILTER_POINT};
    // Only pixels with alpha above 8 are drawn; alpha 8 itself is rejected.
    d->alpha_test = 1;
    d->alpha_ref = 8;
    d->alpha_func = CMP_GREATER;
    d->perspective = 1;
    d->specular = 0;
    d->cull = CULL_NONE;
    d->fog = 0;
}

}  // namespace

uint32_t plat_depth_bit(int bits) {
    switch (bits) {
        case 16: return DEPTH_16;
        case 24: return DEPTH_24;
        case 32: return DEPTH_32;
        default: return 0;
    }
}

// Returns 0 or the number of the step that failed. A device made earlier must have been released,
// since the pointers in g_gfx are overwritten. On an error, whatever was already made stays in
// g_gfx until plat_release_graphics frees it.
int plat_init_graphics(PlatWindow window, int* fullscreen, int* device_index, const void*) {
    int desk_w = 0, desk_h = 0, depth = 0;
    g_backend->desktop_mode(&desk_w, &desk_h, &depth);
    s_gfx.desktop_depth = depth;
    if (depth < 16) *fullscreen = 1;

    // Cached textures, glyphs and render state belong to the previous device and its pixel
    // formats, so they are dropped before new formats are chosen.
    plat_reset_texture_cache();
    plat_vram_free_lines();
    plat_reset_glyph_caches();
    plat_reset_render_state_cache();
    g_render_flags = 0;
    std::memset(g_pixel_formats, 0, sizeof g_pixel_formats);
    // Texel index to texture coordinate: i / 256 plus about half a texel, which aims near the
    // texel's centre. Entry 128 is 0.5 + 0.002 = 0.502.
    for (int i = 0; i < 256; ++i) g_tex_coord_table[i] = i * 0.00390625f + 0.002f;

    if (g_device_count == -1) enumerate_drivers();

    // Only the set-up's first index comes from TARN.CFG; F7 later steps past the last on purpose.
    static bool s_configured_index_checked = false;
    // True only in the first call of the process. Later an index past the end is the normal way to
    // wrap round to device 0, so no message is printed then.
    const bool configured_index = !s_configured_index_checked;
    s_configured_index_checked = true;
    // Runs a second time only when a 3D device was refused in a window. That pass has *fullscreen
    // = 1, so another refusal returns 13 instead of looping.
    for (;;) {
        // A damaged setting may hold a negative index: the software renderer as well.
        if (*device_index > g_device_count || *device_index < 0) {
            if (configured_index)
                std::fprintf(stderr,
                             "tarn: TARN.CFG names rendering device %d, which this machine does not have (0 to %d); "
                             "device 0, the software renderer, is taken\n",
                             *device_index, g_device_count);
            *device_index = 0;
        }
        const int dev = *device_index;
        const bool accelerated = dev != 0;
        if (!accelerated) g_render_flags |= RENDER_SOFTWARE;
        s_gfx.device = dev;
        s_gfx.fullscreen = *fullscreen;

        if (fails(1)) return 1;
        g_gfx.direct_draw = true;
        if (g_devices[dev].windowed_capable) g_render_flags |= RENDER_WINDOW_CAPABLE;
        if (fails(2)) return 2;
        if (accelerated) {
            if (fails(3)) return 3;
            g_gfx.direct3d = true;
        }
        // Takes place before any surface is made, and the caller's variable changes too, so it
        // learns which mode was really used.
        if (!(g_render_flags & RENDER_WINDOW_CAPABLE) && *fullscreen == 0) *fullscreen = 1;
        s_gfx.fullscreen = *fullscreen;

        const DisplayMode mode = g_display_mode_counts[dev] > 0 ? g_display_modes[dev][0]
                                                                : DisplayMode{640, 480, 16};
        g_gfx.width = mode.width;
        g_gfx.height = mode.height;
        g_gfx.bits_per_pixel = mode.bits_per_pixel;
        // Factors from a 320 x 240 picture to the screen; 640 x 480 gives 2.0 in both directions.
        g_screen_scale.x = mode.width * (1.0 / 320);
        g_screen_scale.y = mode.height * (1.0 / 240);

        if (*fullscreen == 0) {
            if (fails(8)) return 8;
            g_gfx.display_mode_set = false;
            g_backend->set_window(mode.width, mode.height, false);
            // In a window the surfaces follow the desktop's depth, not the mode's. On a 32-bit
            // desktop the mode 640x480x16 gets 32-bit surfaces, while g_gfx.bits_per_pixel still
            // says 16.
            const SurfaceFormat& f = screen_format(depth);
            if (fails(9) || !(g_gfx.primary = plat_surface_create(mode.width, mode.height, f)))
                return 9;
            if (fails(10) || !(g_gfx.back_buffer = plat_surface_create(mode.width, mode.height, f)))
                return 10;
            plat_surface_fill(g_gfx.back_buffer, nullptr, 0);
            if (fails(11)) return 11;
            g_gfx.clipper = true;
            g_render_flags |= RENDER_WINDOWED;
        } else {
            g_render_flags |= RENDER_FULLSCREEN;
            if (fails(5)) return 5;
            g_gfx.cooperative_exclusive = true;
            g_backend->set_window(mode.width, mode.height, true);
            g_gfx.display_mode_set = true;
            const SurfaceFormat& f = screen_format(mode.bits_per_pixel);
            if (fails(6) || !(g_gfx.primary = plat_surface_create(mode.width, mode.height, f)))
                return 6;
            if (fails(7) || !(g_gfx.back_buffer = plat_surface_create(mode.width, mode.height, f)))
                return 7;
            plat_surface_fill(g_gfx.back_buffer, nullptr, 0);
        }
        g_gfx.present_rect = {0, 0, mode.width, mode.height};

        if (accelerated) {
            const GfxDriver* drv = driver_of(dev);
            // A driver that cannot create its device on a windowed back buffer is refused without
            // being tried, which leads to the full-screen attempt below.
            bool refused = fails(13) || (*fullscreen == 0 && drv && !drv->device_in_window);
            if (!refused) {
                g_gfx.device = static_cast<D3dDevice*>(std::calloc(1, sizeof(D3dDevice)));
                // The device borrows the back buffer as its target; g_gfx remains the owner and
                // releases it.
                g_gfx.device->target = g_gfx.back_buffer;
                if (drv && drv->kind == GFX_DRIVER_OPENGL) refused = !plat_gl_device_open(g_gfx.device);
                else plat_device_open(g_gfx.device);
            }
            if (refused) {
                if (*fullscreen == 0) {
                    // One more attempt in full screen. The flags start again so that the
                    // windowed bits of the failed attempt do not stay behind.
                    *fullscreen = 1;
                    // Releasing comes before the flags are cleared, because plat_release_graphics
                    // reads RENDER_FULLSCREEN. They must be cleared here, as `continue` does not
                    // go back to the reset at the top of the function.
                    plat_release_graphics(window);
                    g_render_flags = 0;
                    continue;
                }
                return 13;
            }
        }
        break;
    }

    // Needs the surfaces made above, whose formats are read, and must precede the work surface,
    // which is created in the chosen alpha format.
    if (plat_software_path()) choose_formats_software();
    else choose_formats_3d();

    plat_create_texture_surface(320, 256, &g_gfx.work_surface, PIXFMT_ALPHA);
    // Locked only to learn the row pitch, which is kept in back_pitch; nothing is read from the
    // pixels.
    plat_surface_lock_read(g_gfx.back_buffer, &g_gfx.back_pitch);
    plat_surface_unlock(g_gfx.back_buffer);

    if (!plat_software_path()) {
        if (fails(15)) return 15;
        g_gfx.viewport = static_cast<D3dViewport*>(std::calloc(1, sizeof(D3dViewport)));
        if (fails(16)) return 16;
        if (fails(17)) return 17;
        *g_gfx.viewport = {0, 0, g_gfx.width, g_gfx.height, -1.0f, 1.0f, 2.0f, 2.0f, 0.0f, 1.0f, 0};
        g_gfx.device->viewport = g_gfx.viewport;
        if (fails(18)) return 18;
        // calloc leaves the diffuse colour at zero, so the background is black until
        // plat_set_background_colour is called.
        g_gfx.material = static_cast<D3dMaterial*>(std::calloc(1, sizeof(D3dMaterial)));
        g_gfx.material->ramp_size = 32;
        g_gfx.material->handle = s_gfx.next_material_handle++;
        g_gfx.viewport->background = g_gfx.material->handle;
        fixed_render_setup(g_gfx.device);
    }
    return 0;
}

// Pointers are set to null and flags to false as things go, so a second call finds nothing left to
// free. The caches go first, while the device still exists, and the device is closed before the
// back buffer it draws into is released.
void plat_release_graphics(PlatWindow) {
    plat_vram_free_lines();
    plat_release_cached_textures();
    plat_release_glyph_surfaces();
    plat_release_part_sprites();
    std::free(g_gfx.material);
    g_gfx.material = nullptr;
    std::free(g_gfx.viewport);
    g_gfx.viewport = nullptr;
    plat_device_close(g_gfx.device);
    std::free(g_gfx.device);
    g_gfx.device = nullptr;
    g_gfx.direct3d = false;
    g_gfx.clipper = false;
    plat_surface_release(&g_gfx.work_surface);
    plat_surface_release(&g_gfx.back_buffer);
    plat_surface_release(&g_gfx.primary);
    if (g_gfx.direct_draw && (g_render_flags & RENDER_FULLSCREEN)) {
        g_gfx.cooperative_exclusive = false;
        g_gfx.display_mode_set = false;
    }
    g_gfx.direct_draw = false;
    g_gfx.back_pitch = 0;
}

int plat_recreate_graphics(PlatWindow window, int* fullscreen, int* device_index,
                           int previous_fullscreen, int previous_device) {
    // Tried in order after the requested settings fail: what ran before, then the software
    // renderer in a window.
    const struct { int fullscreen, device; } fallbacks[] = {
        {previous_fullscreen, previous_device},
        {0, 0},
    };
    plat_release_graphics(window);
    // This code is what the caller gets if the fallbacks fail as well, so the message names the
    // original problem and not the last one.
    const int code = plat_init_graphics(window, fullscreen, device_index, nullptr);
    if (code == 0) return 0;
    for (const auto& f : fallbacks) {
        // A failed attempt may have left surfaces or a device behind, so each new try starts with
        // a release.
        plat_release_graphics(window);
        *fullscreen = f.fullscreen;
        *device_index = f.device;
        if (plat_init_graphics(window, fullscreen, device_index, nullptr) == 0) return 0;
    }
    plat_release_graphics(window);
    return code;
}

void plat_present() {
    if (!g_gfx.primary || !g_gfx.back_buffer) return;
    plat_device_flush(g_gfx.device);  // the buffers trade pixels below
    if (g_render_flags & RENDER_WINDOWED) blit_to_primary();
    else flip();
    if (g_draw_env.clear_background) plat_clear_back_buffer(1);
}

// A new display area: the packet library's signal that the finished picture is to be shown.
void plat_present_display_change() { plat_present(); }

void plat_clear_back_buffer(int flags) {
    if (!g_gfx.primary || !g_gfx.back_buffer) return;
    if (flags & 2) {
        if (g_render_flags & RENDER_WINDOWED) {
            blit_to_primary();
            return;
        }
        flip();
        // After the flip the back buffer holds the older front picture, so it is filled before new
        // drawing starts.
        fill_back_buffer();
        return;
    }
    if (flags & 1) fill_back_buffer();
}

// Stores the colour for the next clear; nothing is drawn here. Without a material, as on the
// software path, the call has no effect. Byte 255 becomes 1.0.
void plat_set_background_colour(uint8_t r, uint8_t g, uint8_t b) {
    D3dMaterial* m = g_gfx.material;
    if (!m) return;
    const float c[4] = {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
    std::memcpy(m->diffuse, c, sizeof c);
    std::memcpy(m->ambient, c, sizeof c);
    if (g_gfx.viewport) g_gfx.viewport->background = m->handle;
}

void plat_set_window_offset(int x, int y) {
    g_gfx.present_rect = {x, y, x + g_gfx.width, y + g_gfx.height};
}

// An index outside the 3D records, negative ones included, gives the software renderer's name,
// which matches the index plat_init_graphics would fall back to.
const char* plat_device_name(int index) {
    if (index <= 0 || index > g_device_count) return k_software_name;
    return g_devices[index].name;
}

// Codes 1 to 19 concern graphics and 100 to 103 sound. An unknown code gives an empty string, not
// null.
const char* plat_init_error_text(int code) {
    static const struct { int code; const char* text; } k_texts[] = {
        {1, "DirectDraw Initial Error!"},
        {2, "DirectDraw4 QueryInterface Error!"},
        {3, "Direct3D3 QueryInterface Error!"},
        {4, "Direct3D3 Device Error!"},
        {5, "SetCooperativeLevel to fullscreen Error!"},
        {6, "CreateSurface flipping surface Error!"},
        {7, "GetAttachedSurface Error!"},
        {8, "SetCooperativeLevel to normal Error!"},
        {9, "Create PrimarySurface Error!"},
        {10, "Create BackSurface Error!"},
        {11, "Create Clipper Error!"},
        {12, "Create ZBuffer Error!"},
        {13, "Create D3D Device Error!"},
        {14, "Setup Texture Format Error!"},
        {15, "Create D3D Viewport3 Error!"},
        {16, "Add D3D Viewport3 Error!"},
        {17, "Set D3D Viewport3 Error!"},
        {18, "Create D3D Material Error!"},
        {19, "Create D3D Light Error!"},
        {100, "DirectSound Initial Error or SoundCard Not Found!"},
        {101, "DirectSound SetCooperativeLevel Error!"},
        {102, "DirectSound CreateSoundPrimaryBuffer Error!"},
        {103, "DirectSound SetFormat Error!"},
    };
    for (const auto& t : k_texts)
        if (t.code == code) return t.text;
    return "";
}

void plat_show_init_error(int code) { g_backend->message_box(plat_init_error_text(code), "ERROR"); }

// Rounds both sides up to a multiple of 4, so 318 x 254 becomes 320 x 256. Returns 1 on success
// and 0 on failure; a bad format index leaves *out untouched.
int plat_create_texture_surface(int w, int h, Surface** out, int format_index) {
    if (format_index < 0 || format_index > 2) return 0;
    *out = plat_surface_create((w + 3) & ~3, (h + 3) & ~3, g_pixel_formats[format_index].system);
    return *out ? 1 : 0;
}

// Keeps the exact size, unlike plat_create_texture_surface. The texture returned is the surface
// itself under a second pointer, so there is one object to release, through the surface.
int plat_create_texture(int w, int h, Surface** surface_out, const Surface** texture_out,
                        int format_index) {
    if (format_index < 0 || format_index > 2) return 0;
    *surface_out = plat_surface_create(w, h, g_pixel_formats[format_index].system);
    if (!*surface_out) return 0;
    *texture_out = *surface_out;
    return 1;
}

// Fits a wanted size to the device's limits: doubling from the minimum, then the maximum, then a
// square if required. For 100 x 40 with a minimum of 1, doubling gives 128 x 64, and a square-only
// device gets 128 x 128.
void plat_round_texture_size(int w, int h, int* w_out, int* h_out) {
    // While enumeration is pending the device number may not match a record, so record 0 is used.
    // Its description is all zeros, which means no limits and returns the size unchanged.
    const int dev = (g_device_count >= 0 && s_gfx.device <= g_device_count) ? s_gfx.device : 0;
    const DeviceDescription& d = g_devices[dev].description;
    if (d.power_of_two_textures) {
        int rw = d.min_texture_width ? d.min_texture_width : 1;
        int rh = d.min_texture_height ? d.min_texture_height : 1;
        while (rw < w) rw *= 2;
        while (rh < h) rh *= 2;
        w = rw;
        h = rh;
    }
    if (d.max_texture_width) w = std::min<int>(w, d.max_texture_width);
    if (d.max_texture_height) h = std::min<int>(h, d.max_texture_height);
    if (d.square_textures && w != h) w = h = std::max(w, h);
    *w_out = w;
    *h_out = h;
}

int plat_gfx_presents() { return s_gfx.presents; }

GfxDriver plat_gfx_cpu_driver() { return k_cpu_driver; }

// Starts from the CPU driver's record, so the mode list and the windowed ability are shared; only
// the name, identifier, capabilities and kind differ. `out` is untouched when the probe fails.
bool plat_gfx_opengl_driver(GfxDriver* out) {
    DeviceDescription hal;
    if (!plat_gl_probe(&hal)) return false;
    *out = k_cpu_driver;
    out->name = "OpenGL 3D Device";
    out->guid[0] = 2;
    out->hal = hal;
    out->kind = GFX_DRIVER_OPENGL;
    return true;
}

// The records are copied, but the names and mode arrays they point to are not, so those must stay
// valid until the next enumeration has read them.
void plat_gfx_set_drivers(const GfxDriver* drivers, int count) {
    s_gfx.drivers.assign(drivers, drivers + count);
    s_gfx.drivers_set = true;
    g_device_count = -1;
}

// Also sets the present count to 0 and material handles back to 1. Surfaces and 3D objects in
// g_gfx are not released here.
void plat_gfx_reset() {
    s_gfx = GfxState{};
    g_device_count = -1;
}

void plat_gfx_inject_failure(int code, int device, int fullscreen) {
    s_gfx.failures.push_back({code, device, fullscreen});
}

// Takes effect at the next format choice, that is, the next plat_init_graphics on a 3D device.
void plat_gfx_offer_only_r5g6b5(bool on) { s_gfx.only_r5g6b5 = on; }
