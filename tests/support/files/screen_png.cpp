/*
 * Copies the 640 x 480 screen row by row through screen_rgb and hands the pixels to the platform's
 * PNG writer.
 */
#include "support/files/screen_png.h"

#include <cstdint>
#include <vector>

#include "platform/gfx/graphics_device.h"
#include "support/kits/render_scene.h"

bool write_screen_png(const std::string& path) {
    std::vector<uint32_t> rgb(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) rgb[y * 640 + x] = screen_rgb(x, y);
    return plat_write_rgb_png(path.c_str(), 640, 480, rgb);
}
