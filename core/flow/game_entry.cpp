// The game thread's entry: everything back to the state of a fresh start, then the boot
// sequence. Game over, the ending and the platform's restart come back here.
#include <cstring>

#include "core/flow/boot.h"
#include "core/data/data_files.h"
#include "core/flow/game_loop.h"
#include "core/data/game_state.h"
#include "core/ui/menu_windows.h"
#include "core/media/palettes.h"
#include "core/media/upload_queue.h"
#include "field/field.h"

// The nine pad masks in the settings screen's order.
const uint16_t k_default_button_map[9] = {0x23, 0x80, 0x10, 0x08, 0x04, 0x100, 0x40, 0x23, 0x40};
static_assert(sizeof(k_default_button_map) == sizeof(g_button_map));

constexpr uint8_t PARTY_FILE_NONE = 255;

void sys_game_entry() {
    g_game_loop_running = false;
    sys_clear_vram_rect(0, 0, 1024, 512);
    sys_load_dat_file(DAT_FILE_FIRST);
    sys_wait_load_done();

    sys_clear_game_state();
    std::memcpy(g_button_map, k_default_button_map, sizeof g_button_map);
    g_party_file = PARTY_FILE_NONE;
    g_player_flags = 0;
    g_field_flags = 0;
    g_text_speed = 1;
    // The settings bytes after the text speed.
    g_game_state.settings_toggle = 0;
    g_game_state.window_colour = 0;
    g_game_state.window_background = 0;
    g_game_state.settings_spare[0] = 0;
    g_game_state.settings_spare[1] = 0;
    g_game_state.auto_run = 0;

    sys_close_all_menu_windows();
    sys_reset_palette_effects();
    sys_stop_all_palette_cycles();

    g_field_draw_flags = 0x1F;
    g_field_sprite_layer = 6;
    g_model_table = g_data_image + DATA_MODEL_TABLE;
    g_area_sprite_table = g_data_image + DATA_AREA_SPRITE_TABLE;

    sys_restore_all_cluts();
    g_clut_dirty = 1;

    plat_create_thread(BOOT_THREAD_SLOT, sys_boot_thread);
    plat_thread_exit();
}
