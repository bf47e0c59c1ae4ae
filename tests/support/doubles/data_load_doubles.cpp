/*
 * Records sound banks by copy, but leaves the glyph set with the platform and reads it from there
 * when asked.
 */
#include "data_load_doubles.h"

#include <cstdlib>

#include "core/media/sound_driver.h"
#include "platform/gfx/glyphs.h"

std::vector<RecordedSoundBank> g_recorded_sound_banks;
void reset_data_load_recorders() {
    g_recorded_sound_banks.clear();
    // The set is not held here, so it is dropped by handing the platform a null one.
    plat_set_glyph_set(nullptr, 0);
}

std::vector<uint8_t> held_glyph_set() {
    if (!g_glyph_set) return {};
    return std::vector<uint8_t>(g_glyph_set, g_glyph_set + g_glyph_set_size);
}

__attribute__((weak)) void sys_install_sound_bank(uint32_t bank, const uint8_t* payload,
                                                  uint32_t size) {
    g_recorded_sound_banks.push_back({bank, std::vector<uint8_t>(payload, payload + size)});
}

