// Reading back what the map-rewriting set pieces wrote.
#pragma once

#include <string>
#include <vector>

#include "field/map/map.h"
#include "field/map/map_window.h"
#include "support/kits/set_piece_kit.h"

// The raised-floor byte of a cell as the actor queries add it: what the corner height gains with
// the step scale on, in units of 32.
inline int sp_floor_byte(int x, int z) {
    const int32_t px = sp_cell_edge(x), pz = sp_cell_edge(z);
    const int plain = fld_ground_height(px, pz);
    g_height_step_scale = 1;
    const int lifted = fld_ground_height(px, pz);
    g_height_step_scale = 0;
    return (lifted - plain) / 32;
}

// The "R<row>" a packet linked at cell (x, z)'s corner with a row offset lands in.
inline std::string sp_row_of(int x, int z, int offset) {
    return "R" + std::to_string(fld_map_row_at(sp_cell_edge(x), sp_cell_edge(z), offset));
}

// The move-image packets of a frame's layer trace.
inline std::vector<std::string> sp_moves(const SpFrame& f) {
    std::vector<std::string> m;
    for (const std::string& line : f.trace)
        if (line.find("move_image") != std::string::npos) m.push_back(line);
    return m;
}
