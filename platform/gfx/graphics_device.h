// The graphics device: the list of rendering devices and their display modes, creation and
// release of the device in a 640 x 480 window or full screen, the texture pixel formats,
// presenting finished frames, clearing, the overlay text line and the numbered start-up errors.
// Record 0 is the software renderer; the others are 3D drivers found by enumeration.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/pixels.h"
#include "platform/gfx/surface.h"
#include "platform/window.h"

constexpr int GFX_MAX_DEVICES = 4;
constexpr int GFX_MAX_MODES = 64;

enum : uint32_t { DEPTH_16 = 1, DEPTH_24 = 2, DEPTH_32 = 4 };
// The depth flag for a bits-per-pixel count (0 for depths no device renders).
uint32_t plat_depth_bit(int bits);

// What a 3D driver reports of its hardware device.
struct DeviceDescription {
    uint32_t render_depths;  // DEPTH_ flags
    uint32_t z_buffer_depths;
    uint16_t min_texture_width, min_texture_height;
    uint16_t max_texture_width, max_texture_height;
    uint8_t power_of_two_textures;
    uint8_t square_textures;
};

struct DisplayDevice {
    uint32_t default_driver;    // addressed without an identifier; also 1 for record 0
    uint32_t windowed_capable;
    uint8_t guid[16];
    char name[40];
    DeviceDescription description;
};

struct DisplayMode {
    uint16_t width;
    uint16_t height;
    uint16_t bits_per_pixel;
};

enum : uint32_t {
    RENDER_SOFTWARE = 1u << 0,
    RENDER_WINDOW_CAPABLE = 1u << 1,
    RENDER_NO_ALPHA_FORMAT = 1u << 5,  // the plain texture format serves for both
    RENDER_FULLSCREEN = 1u << 8,
    RENDER_WINDOWED = 1u << 9,         // present by blit
};

struct ScreenScale {
    double x;
    double y;
};

extern DisplayDevice g_devices[GFX_MAX_DEVICES];
extern DisplayMode g_display_modes[GFX_MAX_DEVICES][GFX_MAX_MODES];
extern int g_display_mode_counts[GFX_MAX_DEVICES];
extern int g_device_count;  // the last valid index; -1 before the first enumeration
extern uint32_t g_render_flags;
// Device 0: the software renderer draws, no 3D device exists.
inline bool plat_software_path() { return (g_render_flags & RENDER_SOFTWARE) != 0; }
extern ScreenScale g_screen_scale;
extern float g_tex_coord_table[256];

// The stand-ins of the 3D device objects. The 3D device draws into its render target.
struct D3dViewport {
    int x, y, width, height;
    float clip_x, clip_y, clip_width, clip_height, min_z, max_z;
    uint32_t background;  // material handle, 0 = none
};

struct D3dMaterial {
    float diffuse[4];  // r, g, b, a
    float ambient[4];
    int ramp_size;
    uint32_t handle;
};

enum TextureOp : uint8_t { TEXOP_DISABLE = 0, TEXOP_MODULATE = 1, TEXOP_SELECT_ARG1 = 2 };
enum TextureArg : uint8_t { TEXARG_TEXTURE = 0, TEXARG_DIFFUSE = 1 };
enum TextureFilter : uint8_t { FILTER_POINT = 0, FILTER_LINEAR = 1 };
enum CompareFn : uint8_t { CMP_ALWAYS = 0, CMP_GREATER = 1 };
enum CullMode : uint8_t { CULL_NONE = 0, CULL_CW = 1 };

struct TextureStage {
    uint8_t colour_op, colour_arg1, colour_arg2;
    uint8_t alpha_op, alpha_arg1, alpha_arg2;
    uint8_t min_filter, mag_filter;
};

struct D3dDevice {
    Surface* target;
    D3dViewport* viewport;  // current viewport
    TextureStage stages[2];
    uint8_t alpha_test;
    uint8_t alpha_ref;
    uint8_t alpha_func;
    uint8_t perspective;
    uint8_t specular;
    uint8_t cull;
    uint8_t fog;
    const Surface* texture;  // stage 0
    // Blending and shading (platform/gfx/device3d.h); 0 means the device default.
    uint8_t alpha_blend;
    uint8_t src_blend;
    uint8_t dest_blend;
    uint8_t shade_mode;
    uint8_t in_scene;
    void* bands;  // the queue and workers of deferred drawing (platform/gfx/device3d.h); null: direct
    void* gl;     // the OpenGL device drawing in its place (platform/gfx/gl_device.h); null: the CPU
};

struct GraphicsDevice {
    bool direct_draw;  // the device object exists
    bool cooperative_exclusive;
    bool display_mode_set;
    bool direct3d;
    Surface* primary;
    Surface* back_buffer;
    bool clipper;
    Surface* work_surface;  // 320 x 256 in texture format 0
    D3dDevice* device;
    D3dViewport* viewport;
    D3dMaterial* material;
    int back_pitch;
    int width, height, bits_per_pixel;
    SurfaceRect present_rect;
};
extern GraphicsDevice g_gfx;

// Returns 0 or an error code. May force *fullscreen on and bring *device_index back to 0.
int plat_init_graphics(PlatWindow window, int* fullscreen, int* device_index, const void* mode);
// Releases everything in reverse order of creation; safe when nothing was created.
void plat_release_graphics(PlatWindow window);
// F7 and F8: releases and creates the device again with the new settings. When that fails it
// tries the previous device and mode, then device 0 in a window; returns 0, or the code of the
// first failure when nothing could be created (the caller shows it and quits). *fullscreen and
// *device_index hold what was finally created.
int plat_recreate_graphics(PlatWindow window, int* fullscreen, int* device_index,
                           int previous_fullscreen, int previous_device);
// Presents, then clears the back buffer when the draw environment asks for it.
void plat_present();
// Bit 0 clear, bit 1 present first.
void plat_clear_back_buffer(int flags);
void plat_set_background_colour(uint8_t r, uint8_t g, uint8_t b);
void plat_set_window_offset(int x, int y);
const char* plat_device_name(int index);
// White text, transparent background, built-in 8 x 16 font; -1 when the back buffer is missing.
int plat_draw_overlay_text(int x, int y, const char* text);
const char* plat_init_error_text(int code);
void plat_show_init_error(int code);
int plat_create_texture_surface(int w, int h, Surface** out, int format_index);
int plat_create_texture(int w, int h, Surface** surface_out, const Surface** texture_out,
                        int format_index);
void plat_round_texture_size(int w, int h, int* w_out, int* h_out);

// Debug pictures: the last presented frame and video memory as PNG files; false on failure.
// Rows of 0x00RRGGBB pixels (w x h) as an 8-bit RGB picture.
bool plat_write_rgb_png(const char* path, int w, int h, const std::vector<uint32_t>& xrgb);
bool plat_write_frame_png(const char* path);
bool plat_write_vram_png(const char* path);
// Called once a pass: with TARN_PNG_PASSES (comma-separated pass numbers) set, writes
// frame_<pass>.png and vram_<pass>.png into TARN_PNG_DIR (default the current directory).
void plat_debug_pictures_at_pass(uint32_t pass);

// ---------------------------------------------------------------------------------------------
// The driver list: what enumeration finds. By default, where a window shows the picture, the
// OpenGL device when an OpenGL context can be made here, then the CPU 3D device; headless only
// the CPU device, whose pictures the tests compare exactly. TARN_OPENGL=1 offers the OpenGL
// device headless too (first), TARN_OPENGL=0 never.

// Which device draws a driver's 3D calls.
enum : uint8_t { GFX_DRIVER_CPU = 0, GFX_DRIVER_OPENGL = 1 };

struct GfxDriver {
    const char* name;
    bool default_driver;
    uint8_t guid[16];
    bool has_3d;
    bool has_hal;
    DeviceDescription hal;
    bool device_in_window;  // a 3D device can be created on a windowed back buffer
    const DisplayMode* modes;  // in enumeration order
    int mode_count;
    uint8_t kind;  // GFX_DRIVER_CPU or GFX_DRIVER_OPENGL
};

// The drivers of the default list: the CPU 3D device, and the OpenGL device (false when no
// OpenGL context can be made here).
GfxDriver plat_gfx_cpu_driver();
bool plat_gfx_opengl_driver(GfxDriver* out);

// Frames handed to the backend since the last reset.
int plat_gfx_presents();
// Replaces the driver list (tests); the next plat_init_graphics enumerates again.
void plat_gfx_set_drivers(const GfxDriver* drivers, int count);
// Back to the default driver list, no injected failures, enumeration pending.
void plat_gfx_reset();
// The creation step that gives `code` fails on `device` (-1 any) when full screen is
// `fullscreen` (-1 either).
void plat_gfx_inject_failure(int code, int device, int fullscreen);
// The 3D driver offers only R5G6B5 textures (also TARN_R5G6B5_ONLY=1).
void plat_gfx_offer_only_r5g6b5(bool on);

// ---------------------------------------------------------------------------------------------
// Provided by the texture cache and the glyph caches.

void plat_reset_texture_cache();
void plat_release_cached_textures();
void plat_reset_glyph_caches();
void plat_release_glyph_surfaces();
void plat_release_part_sprites();
