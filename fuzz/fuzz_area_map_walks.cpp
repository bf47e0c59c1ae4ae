// The area code's walks over a loaded map block: the command record that areas 11 and 51 rewrite
// and the conditional cell changes that areas 94 and 128 apply again. Input: a kind byte, an
// alternate-state byte, then the field map block as an area's data file would leave it (cut to
// the block's region).
#include <cstring>

#include "areas/area_helpers.h"
#include "core/data/data_files.h"
#include "field/map/map.h"
#include "field/map/map_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t kind = data[0];
    g_alt_map_state = data[1] & 1;
    data += 2;
    size -= 2;
    const size_t region = DATA_VRAM_STAGING - DATA_FIELD_MAP;
    std::memset(g_field_map, 0, region);
    std::memcpy(g_field_map, data, size < region ? size : region);
    if (!fld_open_field_map()) return 0;
    area_write_map_command(0x81, 0x21080000);
    area_write_map_command(kind, 0x04214E73);
    area_apply_cell_changes();
    area_apply_cell_changes();  // again over what the first pass wrote
    return 0;
}
