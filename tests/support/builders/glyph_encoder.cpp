#include "support/builders/glyph_encoder.h"

#include <cstdlib>

std::vector<uint8_t> glyph_code(int n) {
    if (n < 90) return {static_cast<uint8_t>(n + 38)};
    return {static_cast<uint8_t>(0x80 | (n >> 8)), static_cast<uint8_t>(n & 255)};
}

std::vector<uint8_t> glyph_text(const std::string& notation) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < notation.size(); i++) {
        const char c = notation[i];
        if (c == '\n') {
            out.push_back(1);
        } else if (c == '{') {
            const size_t close = notation.find('}', i);
            const std::string body = notation.substr(i + 1, close - i - 1);
            const int value = body.size() > 2 ? std::atoi(body.c_str() + 2) : 0;
            if (body == "/c") {
                out.push_back(6);
            } else if (body[0] == 'g') {
                for (uint8_t b : glyph_code(value)) out.push_back(b);
            } else {
                if (body[0] == 'c') out.push_back(5);
                if (body[0] == 'n') out.push_back(7);
                out.push_back(static_cast<uint8_t>(value));
            }
            i = close;
        } else {
            out.push_back(static_cast<uint8_t>(c));
        }
    }
    out.push_back(0);
    return out;
}

std::vector<uint8_t> synthetic_glyph_set(int count) {
    constexpr int size = 24, row_bytes = 12;
    std::vector<uint8_t> out(static_cast<size_t>(count) * size * row_bytes, 0);
    for (int n = 0; n < count; n++) {
        uint8_t* glyph = out.data() + static_cast<size_t>(n) * size * row_bytes;
        for (int y = 0; y < size; y++) {
            for (int x = 0; x < size; x++) {
                int colour = 0;
                if (x == 0 || y == 0 || x == size - 1 || y == size - 1) {
                    colour = 1;
                } else if (x >= 4 && x < 20 && y >= 6 && y < 18) {
                    const int bit = (y - 6) / 4 * 4 + (x - 4) / 4;  // 4 columns, 3 rows
                    colour = (n >> bit) & 1 ? 15 : 0;
                }
                uint8_t& b = glyph[y * row_bytes + x / 2];
                b = static_cast<uint8_t>(x & 1 ? (b & 0x0F) | (colour << 4) : (b & 0xF0) | colour);
            }
        }
    }
    return out;
}
