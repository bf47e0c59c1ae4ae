// Captions in story tests: area texts 0 to 17 as one glyph each, so a caption shows in the
// packet trace as a glyph at its place.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/data_files.h"
#include "support/builders/glyph_encoder.h"

inline void put_area_texts() {
    std::vector<uint8_t> table(2 * 18, 0);
    std::vector<uint8_t> texts;
    const uint16_t first = static_cast<uint16_t>(table.size());
    for (int n = 0; n < 18; ++n) {
        const uint16_t at = static_cast<uint16_t>(first + texts.size());
        table[2 * n] = static_cast<uint8_t>(at);
        table[2 * n + 1] = static_cast<uint8_t>(at >> 8);
        const std::vector<uint8_t> t = glyph_text(std::string(1, static_cast<char>('A' + n % 26)));
        texts.insert(texts.end(), t.begin(), t.end());
    }
    std::memcpy(g_data_image + DATA_AREA_TEXT_TABLE, table.data(), table.size());
    std::memcpy(g_data_image + DATA_AREA_TEXT_TABLE + table.size(), texts.data(), texts.size());
}

// Text n's glyph drawn with its left edge at x.
inline bool trace_has_caption(const std::vector<std::string>& trace, int n, int x) {
    const std::string glyph = "glyph=" + std::to_string('A' + n % 26 - 38) + " (" + std::to_string(x) + ",";
    return std::any_of(trace.begin(), trace.end(), [&](const std::string& l) {
        return l.find("glyph_quad") != std::string::npos && l.find(glyph) != std::string::npos;
    });
}
