// Recorders for what the chunk loader hands to subsystems not built yet: sound banks and the
// glyph set.
#pragma once

#include <cstdint>
#include <vector>

struct RecordedSoundBank {
    uint32_t bank;
    std::vector<uint8_t> payload;
};

extern std::vector<RecordedSoundBank> g_recorded_sound_banks;
// The glyph set held last (a copy) and how many sets were handed over.
extern std::vector<uint8_t> g_recorded_glyph_set;
extern int g_recorded_glyph_set_count;

void reset_data_load_recorders();
