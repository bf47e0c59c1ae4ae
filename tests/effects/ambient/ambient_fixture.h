// The ambient set pieces' tests: the set-piece kit, the traced packets of one layer or kind, and
// the vertices and colours of a traced packet.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "effects/ambient/ambient.h"
#include "effects/effects.h"
#include "support/kits/set_piece_kit.h"
#include "../scene_visuals/scene_fixture.h"

// The grey (r) of each vertex of a Gouraud packet: the head's for vertex 0, then each "rgb=" of
// the vertex groups.
inline std::vector<int> traced_greys(const std::string& line) {
    std::vector<int> out;
    for (size_t at = line.find("rgb="); at != std::string::npos; at = line.find("rgb=", at + 4)) {
        int r = 0;
        if (std::sscanf(line.c_str() + at, "rgb=%d", &r) == 1) out.push_back(r);
    }
    return out;
}

inline size_t count_with(const std::vector<std::string>& lines, const std::string& text) {
    return lines_with(lines, text).size();
}
