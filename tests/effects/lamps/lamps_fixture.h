// The lamp and light set pieces' tests: the set-piece kit, traced packets of a frame and the
// colour image seeded from a marked backup.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "effects/lamps/lamps.h"
#include "support/kits/set_piece_kit.h"
#include "../ambient/ambient_fixture.h"

// Colour i of row r holds r << 8 | i in the backup and the live image alike.
inline void lamps_mark_cluts() {
    sp_kit_mark_clut_backup();
    std::memcpy(g_clut_image, g_clut_backup, sizeof(ClutImage));
}

// The first colour of slot s of line l, as a marked image names it: (line, colour index).
inline int clut_slot_mark(int line, int slot) { return g_clut_image[line][slot * 16] & 0xFF; }

inline std::vector<std::string> frame_lines(const SpFrame& f, const std::string& text) {
    std::vector<std::string> all = f.trace;
    all.insert(all.end(), f.rows.begin(), f.rows.end());
    return lines_with(all, text);
}
