// Stand-ins for calls into subsystems that are not built yet, so that tarn links. Each is weak
// and lives in a library linked after the real ones, so a real definition always wins; each
// line goes when its subsystem lands.
#include <cstdint>
#include <cstdlib>

#include "battle/ability_record.h"
#include "field/object_head.h"
#include "field/party.h"
#include "platform/glyphs.h"
#include "platform/graphics_device.h"
#include "platform/packets.h"
#include "platform/pending_platform.h"
#include "platform/threads.h"
#include "platform/vram.h"
#include "platform/window.h"

#define PENDING __attribute__((weak))

PENDING void sys_game_entry() { for (;;) plat_thread_sleep(1); }  // game thread and boot
PENDING bool sys_title_on_screen() { return false; }                // boot and title
PENDING bool sys_game_in_play() { return false; }                   // game loop
PENDING const uint8_t* sys_draw_text(uint16_t, uint16_t, uint8_t, uint8_t, const uint8_t* t) { return t; }  // glyph text
PENDING bool menu_quick_save() { return false; }                    // camp menu and services
PENDING void plat_draw_ordering_table(uint32_t*) {}                 // ordering-table walker
PENDING void plat_reset_sprite_parts() {}                           // part sprites
PENDING void plat_set_glyph_set(uint8_t* block, uint32_t) { std::free(block); }  // glyph quads

PENDING const AbilityRecord* btl_ability_record(int) {  // battle tables
    static const AbilityRecord none{};
    return &none;
}
PENDING int fld_count_group_members(int) { return 0; }  // field party
PENDING CharacterRecord* fld_party_actor_record(int) { return nullptr; }  // field party
PENDING void fld_party_actor_position(int, int32_t* x, int32_t* z) { *x = *z = 0; }  // field party
PENDING uint8_t g_warp_area;        // game modes
PENDING uint8_t g_subscreen_state;  // camp menu
PENDING uint16_t g_area_number;     // area loading

PENDING void plat_texture_cache_invalidate_page(int, int) {}  // texture cache
PENDING void plat_texture_cache_invalidate_wide(int, int) {}  // texture cache
PENDING void plat_reset_texture_cache() {}                    // texture cache
PENDING void plat_release_cached_textures() {}                // texture cache
PENDING void plat_reset_glyph_caches() {}                     // glyph caches
PENDING void plat_release_glyph_surfaces() {}                 // glyph caches
PENDING void plat_release_part_sprites() {}                   // part-sprite cache
PENDING bool plat_draw_env_clears_background() { return false; }  // packet library
PENDING ObjectHead* g_current_object;                         // field objects
