// The area handlers' walks over the loaded map block: the map command list and the conditional
// cell changes, through the field's bounded walkers.
#include "areas/area_helpers.h"
#include "field/map/map.h"
#include "field/map/map_commands.h"

namespace {
constexpr uint32_t k_first_written_word = 2;
constexpr uint32_t k_words_written = 2;
}  // namespace

bool area_write_map_command(uint8_t kind, uint32_t value) {
    uint32_t w = 0, length = 0;
    if (!fld_find_map_command(kind, &w, &length)) return false;
    for (uint32_t i = k_first_written_word; i < k_first_written_word + k_words_written && i < length; i++)
        fld_set_map_word(w + i, value);
    return true;
}

void area_apply_cell_changes() { fld_apply_all_cell_changes(); }
