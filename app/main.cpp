// tarn: the game program.
//
// Runs in a window (SDL) when a display is there, headless otherwise or when TARN_BACKEND
// says so. A run can be scripted: TARN_PASSES closes the window after that many passes (300 by
// default headless), TARN_PAD_SCRIPT gives input by pass, TARN_SCREENSHOTS names passes to
// write pictures of, TARN_STATE_DUMP names a file for a few game values at exit.
//
// Exit status: 0 after a normal quit; otherwise the PlatExit code of platform/frame_loop.h or
// one of the codes below (the README lists them all).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/run_settings.h"
#include "app/state_dump.h"
#include "app/program_tables.h"
#include "core/flow/boot.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/media/upload_queue.h"
#include "core/ui/text.h"
#include "menus/services/quick_save.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/frame_loop.h"
#include "platform/game_hooks.h"

namespace {

PlatQuickSaveResult quick_save() {
    switch (menu_quick_save()) {
        case QUICK_SAVE_SAVED: return PLAT_QUICK_SAVE_SAVED;
        case QUICK_SAVE_FAILED: return PLAT_QUICK_SAVE_FAILED;
        default: return PLAT_QUICK_SAVE_NOT_NOW;
    }
}

// Everything the platform calls in the game.
const PlatGameHooks k_game_hooks = {
    .game_entry = sys_game_entry,
    .frame_lists_reset = sys_reset_vram_staging,
    .upload_palettes = sys_upload_clut_image,
    .flush_vram_uploads = sys_flush_vram_uploads,
    .update_sound = sys_update_sound,
    .pause_all_sound = sys_pause_all_sound,
    .resume_music = sys_resume_music,
    .draw_text = sys_draw_text,
    .title_on_screen = sys_title_on_screen,
    .quick_save = quick_save,
};

}  // namespace

int main(int argc, char** argv) {
    const char* backend = std::getenv("TARN_BACKEND");
    if (!backend || !*backend) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        backend = (display && *display) || (wayland && *wayland) ? "sdl" : "headless";
    }
    if (!plat_select_backend(backend)) {
        std::fprintf(stderr, "tarn: unknown backend \"%s\"\n", backend);
        return APP_EXIT_BAD_BACKEND;
    }
    const bool headless = g_backend == &g_headless_backend;
    RunSettings settings;
    std::string error;
    if (!app_read_run_settings(&settings, &error)) {
        std::fprintf(stderr, "tarn: %s\n", error.c_str());
        return APP_EXIT_BAD_SETTING;
    }
    if (headless) {
        // Headless time is virtual and costs nothing, so an unbounded run would never end.
        if (settings.passes == 0) settings.passes = 300;
        std::printf("tarn: no display, running headless\n");
        std::fflush(stdout);
    }
    if (!settings.pad_script.empty() && !app_load_pad_script(settings.pad_script, &error)) {
        std::fprintf(stderr, "tarn: %s\n", error.c_str());
        return APP_EXIT_BAD_PAD_SCRIPT;
    }
    // The game's own tables come with the data; a missing or damaged one names itself. Without
    // a data root the platform's start-up shows the insert-disc box instead.
    if (plat_find_data_root(PLAT_DATA_PROBE, PLAT_PROGRAM_NAME) && !app_load_program_tables_or_report())
        return APP_EXIT_BAD_TABLES;
    g_game_hooks = k_game_hooks;
    app_install_run_hooks(settings);
    const int rc = plat_win_main(nullptr, nullptr, argc > 1 ? argv[1] : "", 1);
    for (const std::string& path : app_screenshots_written()) {
        std::printf("tarn: wrote %s\n", path.c_str());
    }
    std::fflush(stdout);
    app_report_screenshots_not_reached();
    errno = 0;
    if (!settings.state_dump.empty() && !app_write_state_dump(settings.state_dump))
        std::fprintf(stderr, "tarn: cannot write the state to %s: %s\n", settings.state_dump.c_str(),
                     errno != 0 ? std::strerror(errno) : "the write failed");
    return rc;
}
