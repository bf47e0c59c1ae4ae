// The configuration file "TARN.CFG": full-screen flag, rendering device, key table.
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/frame_loop.h"
#include "platform/input.h"

namespace {

// One segment of the file: a line of up to 19 characters, or the next 19 of a longer line.
// Its length (it may hold NUL bytes), or -1 at the end of the file. *ends_line says whether the
// segment was the rest of its line.
int read_segment(std::FILE* f, char segment[20], bool* ends_line) {
    int n = 0;
    int c = 0;
    while (n < 19 && (c = std::fgetc(f)) != EOF && c != '\n') {
        if (c != '\r') segment[n++] = static_cast<char>(c);
    }
    segment[n] = 0;
    *ends_line = true;
    if (n == 19) {
        // A line of exactly 19 characters ends here too.
        c = std::fgetc(f);
        if (c != '\n' && c != EOF) {
            std::ungetc(c, f);
            *ends_line = false;
        }
        return n;
    }
    return c != EOF || n > 0 ? n : -1;
}

// A segment as a terminal may show it: printable ASCII stays, a backslash or a quote is escaped,
// any other byte (a control character, a NUL, a byte of another encoding) becomes \xNN.
std::string escaped(const char* s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b == '\\' || b == '"') {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b >= 0x20 && b < 0x7F) {
            out += static_cast<char>(b);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}

// A file of another kind (random bytes, a picture) has a damaged line in nearly every segment:
// the first few are named, the rest counted in one line.
constexpr int k_damaged_lines_named = 3;

// One damaged line's complaint, unless enough have been named already.
[[gnu::format(printf, 2, 3)]] void say_damaged(int* damaged, const char* format, ...) {
    if (++*damaged > k_damaged_lines_named) return;
    std::va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

// Whether the bytes from `from` to `to` are blanks only (spaces and tabs; a CR line end is gone
// already). A NUL byte is not one.
bool only_blanks(const char* from, const char* to) {
    while (from < to && (*from == ' ' || *from == '\t')) ++from;
    return from == to;
}

// Whether the segment of n bytes is one decimal number and nothing else but blanks.
bool whole_number(const char* s, int n) {
    char* end = nullptr;
    std::strtol(s, &end, 10);
    return end != s && only_blanks(end, s + n);
}

// The decimal numbers a key line begins with, up to two, read as "%d %d" reads them but without
// its overflow: their count, with *end where the reading stopped.
int leading_numbers(const char* s, long* a, long* b, const char** end) {
    char* e = nullptr;
    *end = s;
    *a = std::strtol(s, &e, 10);
    if (e == s) return 0;
    *end = e;
    const char* second = e;
    *b = std::strtol(second, &e, 10);
    if (e == second) return 1;
    *end = e;
    return 2;
}

// The C library's decimal reading (0 when not a number), held to the range of an int: a
// 19-digit line would overflow one.
int decimal(const char* s) {
    const long v = std::strtol(s, nullptr, 10);
    return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}

// Pad bits the game reads: bits 9 and 10 belong to no button.
constexpr uint16_t k_game_pad_bits = 0xF9FF;

// Whether any key the pad-mask walk reaches gives a button: a table without one leaves the
// game unplayable.
bool binds_a_usable_key(const KeyBinding table[PLAT_KEY_TABLE_SIZE]) {
    for (int i = 0; i < PLAT_KEY_TABLE_SIZE && table[i].scan_code != 0; ++i) {
        if (table[i].scan_code <= 255 && (table[i].pad_bits & k_game_pad_bits) != 0) return true;
    }
    return false;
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
    int line = 1;  // the file's line the segment comes from
    int lines_past_table = 0;
    int damaged = 0;
    bool ends_line = true;
    char segment[20];
    for (int n; (n = read_segment(f, segment, &ends_line)) >= 0; line += ends_line ? 1 : 0) {
        ++segments;
        if (segments == 1) {
            // A flag: any other value would make F8 toggle between two full-screen values.
            g_fullscreen = decimal(segment) != 0 ? 1 : 0;
            if (!whole_number(segment, n))
                say_damaged(&damaged, "tarn: TARN.CFG line %d (full screen) is not a number: \"%s\"; %s is taken\n",
                            line, escaped(segment, n).c_str(), g_fullscreen ? "full screen" : "windowed");
        } else if (segments == 2) {
            if (!whole_number(segment, n)) {
                // Read as 0 this would be the software renderer, the device that draws the least:
                // a damaged line takes the device a missing file gives.
                g_device_index = 1;
                say_damaged(&damaged,
                            "tarn: TARN.CFG line %d (rendering device) is not a number: \"%s\"; device 1 is taken\n",
                            line, escaped(segment, n).c_str());
                continue;
            }
            // No device has a negative index; past the last one is left to the device set-up,
            // which knows how many there are (it brings such an index back to 0).
            const int device = decimal(segment);
            g_device_index = std::max(device, 0);
            if (device < 0)
                say_damaged(&damaged, "tarn: TARN.CFG line %d names no rendering device: %d; device 0 is taken\n",
                            line, device);
        } else {
            const int at = (segments - 3) * 2;
            // Lines past the 64th have no place in the table.
            if (at >= PLAT_KEY_IMAGE_SIZE) {
                ++lines_past_table;
                continue;
            }
            long a = 0, b = 0;
            const char* end = segment;
            int got = leading_numbers(segment, &a, &b, &end);
            // A line of one number gives its byte; one that only begins with a number is damaged
            // and gives none, so that a file of another kind leaves the table as it was.
            if (got == 1 && !whole_number(segment, n)) got = 0;
            if (got >= 1) image[at] = static_cast<uint8_t>(a & 0xFF);
            if (got >= 2) image[at + 1] = static_cast<uint8_t>(b & 0xFF);
            if (got == 2 && !only_blanks(end, segment + n)) {
                // Two numbers and more: the two still give their bytes, as they always have.
                say_damaged(&damaged,
                            "tarn: TARN.CFG line %d holds more than its two numbers: \"%s\"; key entry %d takes "
                            "the first two as its %s (bytes %d and %d)\n",
                            line, escaped(segment, n).c_str(), at / 4, at % 4 == 0 ? "scan code" : "pad bits",
                            image[at], image[at + 1]);
            } else if (got < 2) {
                say_damaged(&damaged,
                            "tarn: TARN.CFG line %d is not a key line of two numbers: \"%s\"; key entry %d keeps "
                            "%sthe default's %s\n",
                            line, escaped(segment, n).c_str(), at / 4, got == 1 ? "the high byte of " : "",
                            at % 4 == 0 ? "scan code" : "pad bits");
            }
        }
    }
    std::fclose(f);
    // The first two segments are named whenever damaged, so the lines counted here are key lines.
    if (damaged > k_damaged_lines_named)
        std::fprintf(stderr, "tarn: TARN.CFG has %d more damaged key line(s); their key entries keep the default's "
                     "bytes they do not give\n", damaged - k_damaged_lines_named);
    if (lines_past_table > 0)
        std::fprintf(stderr, "tarn: TARN.CFG has %d key line(s) past the 64th, which the key table has no room for; "
                     "ignored\n", lines_past_table);
    if (segments > 2) {
        KeyBinding table[PLAT_KEY_TABLE_SIZE];
        for (int i = 0; i < PLAT_KEY_TABLE_SIZE; ++i) {
            table[i].scan_code = static_cast<uint16_t>(image[i * 4] | (image[i * 4 + 1] << 8));
            table[i].pad_bits = static_cast<uint16_t>(image[i * 4 + 2] | (image[i * 4 + 3] << 8));
        }
        if (binds_a_usable_key(table)) {
            plat_set_key_table(table);
        } else {
            // No key would move, confirm or start: the game could not be played at all.
            std::fprintf(stderr, "tarn: TARN.CFG binds no key to a button; the default key table is taken\n");
            plat_reset_key_table();
        }
    } else {
        plat_reset_key_table();
    }
}
