// The configuration file "TARN.CFG": full-screen flag, rendering device, key table.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/frame_loop.h"
#include "platform/input.h"

namespace {

// One piece of the file: a line of up to 19 characters, or the next 19 of a longer line.
// False at the end of the file.
bool read_piece(std::FILE* f, char piece[20]) {
    int n = 0;
    int c = 0;
    while (n < 19 && (c = std::fgetc(f)) != EOF && c != '\n') {
        if (c != '\r') piece[n++] = static_cast<char>(c);
    }
    piece[n] = 0;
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
    if (!path.empty()) f = std::fopen(path.c_str(), "r");
    if (!f) {
        g_fullscreen = 1;
        g_device_index = 1;
        plat_reset_key_table();
        return;
    }
    // Bytes the file does not give keep the default table's.
    uint8_t image[PLAT_KEY_IMAGE_SIZE];
    std::memcpy(image, k_default_key_table, sizeof(image));
    int pieces = 0;
    char piece[20];
    while (read_piece(f, piece)) {
        ++pieces;
        if (pieces == 1) {
            g_fullscreen = std::atoi(piece);
        } else if (pieces == 2) {
            g_device_index = std::atoi(piece);
        } else {
            const int at = (pieces - 3) * 2;
            // Lines past the 64th have no place in the table.
            if (at >= PLAT_KEY_IMAGE_SIZE) continue;
            int a = 0, b = 0;
            const int got = std::sscanf(piece, "%d %d", &a, &b);
            if (got >= 1) image[at] = static_cast<uint8_t>(a & 0xFF);
            if (got >= 2) image[at + 1] = static_cast<uint8_t>(b & 0xFF);
        }
    }
    std::fclose(f);
    if (pieces > 2) {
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
