// What the burst kinds' tests share: a spawn at a point, frames to the end, and the screen points
// of a traced packet.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/effects.h"
#include "platform/packets.h"
#include "support/kits/light_kit.h"

namespace bursts_test {

constexpr int32_t CELL = 0x10000;

inline EffectObject* spawn_at(uint8_t kind, int32_t x, int32_t z, int32_t height) {
    EffectObject* o = fx_spawn_effect(kind);
    if (!o) return nullptr;
    o->mode = 0;
    o->x = x;
    o->z = z;
    o->height = height;
    return o;
}

// Frames until the object frees itself (at most `limit`).
inline int run_to_end(const EffectObject* o, int limit = 2000) {
    int frames = 0;
    while (o->flags && frames < limit) {
        light_kit_frame();
        frames++;
    }
    return frames;
}

struct Point {
    float x, y;
};
// The screen points of a traced packet, in vertex order.
inline std::vector<Point> points_of(const std::string& line) {
    std::vector<Point> out;
    for (size_t at = line.find(" ("); at != std::string::npos; at = line.find(" (", at + 2)) {
        Point p{};
        if (std::sscanf(line.c_str() + at, " (%f,%f", &p.x, &p.y) == 2) out.push_back(p);
    }
    return out;
}

// The first number after `key` in the line ("rgb=", "tpage=0x" ...), -1 without one.
inline long field_of(const std::string& line, const std::string& key, int base = 10) {
    const size_t at = line.find(key);
    if (at == std::string::npos) return -1;
    return std::strtol(line.c_str() + at + key.size(), nullptr, base);
}

inline std::string hex_word(uint16_t w) {
    char s[16];
    std::snprintf(s, sizeof s, "0x%04X", w);
    return s;
}

}  // namespace bursts_test
