// Stand-ins for calls into subsystems that are not built yet, so that tarn links. Each is weak
// and lives in a library linked after the real ones, so a real definition always wins; each
// line goes when its subsystem lands.
#include <cstdint>

#include "battle/ability_record.h"
#include "field/party.h"
#include "platform/pending_platform.h"
#include "platform/threads.h"
#include "platform/window.h"

#define PENDING __attribute__((weak))

PENDING void sys_game_entry() { for (;;) plat_thread_sleep(1); }  // game thread and boot
PENDING bool sys_title_on_screen() { return false; }                // boot and title
PENDING bool sys_game_in_play() { return false; }                   // game loop
PENDING void sys_update_sound() {}                                  // sound driver
PENDING void sys_pause_all_sound() {}                               // sound driver
PENDING void sys_resume_music() {}                                  // sound driver
PENDING void sys_upload_clut_image() {}                             // palettes
PENDING void sys_flush_vram_uploads() {}                            // upload queue
PENDING const uint8_t* sys_draw_text(uint16_t, uint16_t, uint8_t, uint8_t, const uint8_t* t) { return t; }  // glyph text
PENDING bool menu_quick_save() { return false; }                    // camp menu and services
PENDING int plat_init_graphics(PlatWindow, int*, int*, const void*) { return 0; }  // graphics device
PENDING void plat_release_graphics(PlatWindow) {}                   // graphics device
PENDING void plat_show_init_error(int) { plat_message_box("graphics error", "ERROR"); }  // graphics device
PENDING const char* plat_device_name(int) { return "Software Render"; }  // graphics device
PENDING void plat_set_window_offset(int, int) {}                    // graphics device
PENDING int plat_draw_overlay_text(int, int, const char*) { return 0; }  // graphics device
PENDING void plat_draw_ordering_table(uint32_t*) {}                 // ordering-table walker
PENDING void plat_reset_sprite_parts() {}                           // part sprites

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
