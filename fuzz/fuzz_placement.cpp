// The placement script. Input: the bytes of an area's placement script (its length the input's),
// run to its end on a small open map with a sprite sheet, creating whatever it names; then once
// more as an examine script with the pool already full; after each, some frames of the effect
// pool run what was created.
#include <cstring>

#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "effects/effects.h"
#include "field/objects/effect_slots.h"
#include "platform/packets.h"
#include "field/actors/field_actor.h"
#include "field/map/map.h"
#include "field/objects/placement.h"
#include "support/kits/field_kit.h"

// A few frames of the effect pool over what the script created (set pieces and all).
static void run_effects() {
    for (int frame = 0; frame < 8; frame++) {
        plat_reset_frame_lists();
        fx_run_effect_objects();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    static KitBytes map;
    if (!ready) {
        FieldMapBuilder m(24, 24);
        m.flat(5, 5, 2);
        map = m.bytes();
        ready = true;
    }
    std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
    std::memcpy(g_field_map, map.data(), map.size());
    fld_open_field_map();
    std::memset(g_field_actors, 0, sizeof g_field_actors);
    std::memset(g_extra_actors, 0, sizeof g_extra_actors);
    fld_clear_all_effects();
    std::memset(g_chest_flags, size & 1 ? 0xFF : 0, sizeof g_chest_flags);
    g_event_module = static_cast<int8_t>(size % 20);
    const AreaScript script{size ? data : nullptr, static_cast<uint32_t>(size)};
    fld_run_placement_script(script);
    run_effects();
    fld_run_placement_records(script);
    run_effects();
    return 0;
}
