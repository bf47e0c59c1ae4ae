// Weak placeholders for calls into subsystems not built yet, so that tarn links. Each real
// definition replaces its line.
#include <cstdint>

#include "battle/ability_record.h"
#include "field/party.h"
#include "platform/graphics_device.h"
#include "platform/packets.h"
#include "platform/vram.h"

__attribute__((weak)) const AbilityRecord* btl_ability_record(int) {  // battle tables
    static const AbilityRecord none{};
    return &none;
}
__attribute__((weak)) int fld_count_group_members(int) { return 0; }  // field party
__attribute__((weak)) CharacterRecord* fld_party_actor_record(int) { return nullptr; }  // field party
__attribute__((weak)) void fld_party_actor_position(int, int32_t* x, int32_t* z) { *x = *z = 0; }  // field party
__attribute__((weak)) uint8_t g_warp_area;        // game modes
__attribute__((weak)) uint8_t g_subscreen_state;  // camp menu
__attribute__((weak)) uint16_t g_area_number;     // area loading

// texture cache
__attribute__((weak)) void plat_texture_cache_invalidate_page(int, int) {}
__attribute__((weak)) void plat_texture_cache_invalidate_wide(int, int) {}
__attribute__((weak)) void plat_reset_texture_cache() {}
__attribute__((weak)) void plat_release_cached_textures() {}
// glyph and part-sprite caches
__attribute__((weak)) void plat_reset_glyph_caches() {}
__attribute__((weak)) void plat_release_glyph_surfaces() {}
__attribute__((weak)) void plat_release_part_sprites() {}
// packet library: the current draw environment
__attribute__((weak)) DrawEnv g_draw_env;
