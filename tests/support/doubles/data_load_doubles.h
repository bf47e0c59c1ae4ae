// Recorders for what the chunk loader hands to subsystems not built yet (sound banks), and a
// view of the glyph set it handed over.
#pragma once

#include <cstdint>
#include <vector>

struct RecordedSoundBank {
    uint32_t bank;
    std::vector<uint8_t> payload;
};

extern std::vector<RecordedSoundBank> g_recorded_sound_banks;
// A copy of the glyph set the platform holds (empty when none).
std::vector<uint8_t> held_glyph_set();

void reset_data_load_recorders();
