// The title thread (slot 0 after the title): the start menu's data, then the start menu.
#include "core/flow/boot.h"

#include "core/data/data_files.h"
#include "core/flow/game_loop.h"
#include "core/ui/menu_windows.h"
#include "core/media/palettes.h"
#include "core/flow/start_menu.h"
#include "platform/dispatch.h"

void sys_title_load() {
    sys_load_dat_file(DAT_FILE_START);
    sys_wait_load_done();
    sys_restore_all_cluts();
    g_clut_dirty = 1;
    g_game_mode = 1;
}

using TitleModeFn = void (*)();
static const TitleModeFn g_title_mode_table[] = {
    sys_title_load,      // 0
    sys_run_start_menu,  // 1
};

void sys_title_thread() {
    // The mode words are the game loop's; it resets them when it starts.
    g_game_loop_running = false;
    g_game_mode = 0;
    g_game_submode = 0;
    plat_thread_clear_locals();
    sys_close_all_menu_windows();
    for (;;) {
        plat_thread_sleep(1);
        dispatch(g_title_mode_table, g_game_mode);
        sys_run_menu_windows();
    }
}
