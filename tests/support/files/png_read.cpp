/*
 * Decodes a PNG through libpng's simplified API and packs its three bytes per pixel into one
 * integer.
 */
#include "support/files/png_read.h"

#include <png.h>

bool read_png(const std::string& path, std::vector<uint32_t>* rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    if (image.width != 640 || image.height != 480) {
        // Giving up between begin and finish leaves libpng's read state to be freed here;
        // png_image_finish_read frees it itself.
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return false;
    rgb->resize(640 * 480);
    for (size_t i = 0; i < rgb->size(); ++i)
        (*rgb)[i] = uint32_t{bytes[i * 3]} << 16 | uint32_t{bytes[i * 3 + 1]} << 8 | bytes[i * 3 + 2];
    return true;
}
