/*
 * Turns the brace notation into the bytes of game text and draws a numbered glyph set to go with
 * it. glyph_text walks the string once: a plain character becomes a glyph number through
 * glyph_of_character, put_glyph writes that number as one or two bytes, and a brace code is parsed
 * on the spot. Notation it cannot encode ends the process through refuse. The watch list is a
 * single global pointer that put_glyph appends to, so it sees glyphs but not spaces, new lines or
 * raw bytes.
 */
#include "support/builders/glyph_encoder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Borrowed, not owned: the vector must outlive the watch or be cleared with nullptr first.
std::vector<EncodedCharacter>* g_watch = nullptr;

[[noreturn]] void refuse(const std::string& notation, size_t at, const char* why) {
    std::fprintf(stderr, "glyph_text: %s at %zu (byte 0x%02X) of \"%s\"\n", why, at,
                 at < notation.size() ? static_cast<unsigned char>(notation[at]) : 0u, notation.c_str());
    std::abort();
}

void put_glyph(std::vector<uint8_t>& out, char c, int n) {
    // A glyph given by number arrives with c = 0, so a watcher can tell it from a typed character.
    if (g_watch) g_watch->push_back({c, n});
    for (uint8_t b : glyph_code(n)) out.push_back(b);
}

}  // namespace

std::vector<uint8_t> glyph_code(int n) {
    // One-byte codes run from 38 to 127, which leaves the values below 38 to control codes and the
    // space. Larger numbers set the top bit and go high byte first: glyph 300 (0x12C) becomes 0x81
    // 0x2C.
    if (n < GLYPH_ONE_BYTE_COUNT) return {static_cast<uint8_t>(n + 38)};
    return {static_cast<uint8_t>(0x80 | (n >> 8)), static_cast<uint8_t>(n & 255)};
}

int glyph_of_character(char c) {
    if (c >= '&' && c <= '~' && c != '{') return c - 38;
    // Zero is kept from strchr, which would find the string's terminator and return glyph 95.
    const char* p = c ? std::strchr(GLYPH_PUNCTUATION, c) : nullptr;
    return p ? GLYPH_PUNCTUATION_FIRST + static_cast<int>(p - GLYPH_PUNCTUATION) : -1;
}

void glyph_text_watch(std::vector<EncodedCharacter>* seen) { g_watch = seen; }

std::vector<uint8_t> glyph_text(const std::string& notation) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < notation.size(); i++) {
        const char c = notation[i];
        if (c == '\n') {
            out.push_back(1);
        } else if (c == ' ') {
            out.push_back(32);
        } else if (c == '{') {
            const size_t close = notation.find('}', i);
            if (close == std::string::npos || close == i + 1) refuse(notation, i, "a brace without its code");
            const std::string body = notation.substr(i + 1, close - i - 1);
            // More than two characters means at least one follows the colon, so "{g:}" falls
            // through to the unknown code.
            const bool numbered = body.size() > 2 && body[1] == ':';
            char* end = nullptr;
            const long value = numbered ? std::strtol(body.c_str() + 2, &end, 10) : 0;
            // The end check refuses trailing text such as "12x"; 32767 is the most that the 7 + 8
            // bits of a two-byte code hold.
            if (numbered && (*end != 0 || value < 0 || value > (body[0] == 'g' ? 32767 : 255)))
                refuse(notation, i, "a code whose number does not fit");
            if (body == "/c") {
                out.push_back(6);
            } else if (numbered && body[0] == 'g') {
                put_glyph(out, 0, static_cast<int>(value));
            } else if (numbered && (body[0] == 'c' || body[0] == 'n' || body[0] == 'b')) {
                if (body[0] == 'c') out.push_back(5);
                if (body[0] == 'n') out.push_back(7);
                out.push_back(static_cast<uint8_t>(value));
            } else {
                refuse(notation, i, "an unknown code");
            }
            i = close;
        } else {
            const int glyph = glyph_of_character(c);
            if (glyph < 0) refuse(notation, i, "a character no glyph stands for");
            put_glyph(out, c, glyph);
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
                    // Texel (12, 10) gives 4 + 2 = bit 6. Numbers that differ only above bit 11,
                    // such as 0 and 4096, look the same.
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
