/*
 * Keeps what the loader delivers where a test can look at it: sound bank payloads are copied and
 * appended in call order, while the glyph block is kept by pointer and also copied.
 */
#include "data_load_doubles.h"

#include <cstdlib>

#include "core/sound_driver.h"
#include "platform/glyphs.h"

std::vector<RecordedSoundBank> g_recorded_sound_banks;
std::vector<uint8_t> g_recorded_glyph_set;
int g_recorded_glyph_set_count;

static uint8_t* s_glyph_block;

void reset_data_load_recorders() {
    // The held glyph block is left alone here; it is freed when the next set arrives.
    g_recorded_sound_banks.clear();
    g_recorded_glyph_set.clear();
    g_recorded_glyph_set_count = 0;
}

__attribute__((weak)) void sys_install_sound_bank(uint32_t bank, const uint8_t* payload,
                                                  uint32_t size) {
    g_recorded_sound_banks.push_back({bank, std::vector<uint8_t>(payload, payload + size)});
}

// Owns the block as the platform will: the previous one is freed.
__attribute__((weak)) void plat_set_glyph_set(uint8_t* block, uint32_t size) {
    // The block must come from malloc, since the following call frees it.
    std::free(s_glyph_block);
    s_glyph_block = block;
    g_recorded_glyph_set.assign(block, block + size);
    ++g_recorded_glyph_set_count;
}
