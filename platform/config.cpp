// The configuration file "TARN.CFG": full-screen flag, rendering device, key table.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/frame_loop.h"
#include "platform/input.h"

namespace {

// One segment of the file: a line of up to 19 characters, or the next 19 of a longer line.
// False at the end of the file.
bool read_segment(std::FILE* f, char segment[20]) {
    int n = 0;
    int c = 0;
    while (n < 19 && (c = std::fgetc(f)) != EOF && c != '\n') {
        if (c != '\r') segment[n++] = static_cast<char>(c);
    }
    segment[n] = 0;
    if (n == 19) {
        // A line of exactly 19 characters ends here too.
        c = std::fgetc(f);
        if (c != '\n' && c != EOF) std::ungetc(c, f);
        return true;
    }
    return c != EOF || n > 0;
}

}  // namespace

void plat_read_config() {
    std::FILE* f = nullptr;
    const std::string path = plat_resolve_path("", "TARN.CFG");
    if (!path.empty()) f = plat_fopen_regular(path, "r");
    if (!f) {
        g_fullscreen = 1;
        g_device_index = 1;
        plat_reset_key_table();
        return;
    }
    // Bytes the file does not give keep the default table's.
    uint8_t image[PLAT_KEY_IMAGE_SIZE];
    for (int i = 0; i < PLAT_KEY_TABLE_SIZE; ++i) {
        const KeyBinding& k = k_default_key_table[i];
        image[i * 4] = static_cast<uint8_t>(k.scan_code);
        image[i * 4 + 1] = static_cast<uint8_t>(k.scan_code >> 8);
        image[i * 4 + 2] = static_cast<uint8_t>(k.pad_bits);
        image[i * 4 + 3] = static_cast<uint8_t>(k.pad_bits >> 8);
    }
    int segments = 0;
    char segment[20];
    while (read_segment(f, segment)) {
        ++segments;
        if (segments == 1) {
            // A flag: any other value would make F8 toggle between two full-screen values.
            g_fullscreen = std::atoi(segment) != 0 ? 1 : 0;
        } else if (segments == 2) {
            // No device has a negative index; past the last one is left to the device set-up,
            // which knows how many there are (it brings such an index back to 0).
            g_device_index = std::max(std::atoi(segment), 0);
        } else {
            const int at = (segments - 3) * 2;
            // Lines past the 64th have no place in the table.
            if (at >= PLAT_KEY_IMAGE_SIZE) continue;
            int a = 0, b = 0;
            const int got = std::sscanf(segment, "%d %d", &a, &b);
            if (got >= 1) image[at] = static_cast<uint8_t>(a & 0xFF);
            if (got >= 2) image[at + 1] = static_cast<uint8_t>(b & 0xFF);
        }
    }
    std::fclose(f);
    if (segments > 2) {
        KeyBinding table[PLAT_KEY_TABLE_SIZE];
        for (int i = 0; i < PLAT_KEY_TABLE_SIZE; ++i) {
            table[i].scan_code = static_cast<uint16_t>(image[i * 4] | (image[i * 4 + 1] << 8));
            table[i].pad_bits = static_cast<uint16_t>(image[i * 4 + 2] | (image[i * 4 + 3] << 8));
        }
        plat_set_key_table(table);
    } else {
        plat_reset_key_table();
    }
}
