// tarn: the game program.
//
// Runs in a window (SDL) when a display is there, headless otherwise or when TARN_BACKEND
// says so. A run can be scripted: TARN_PASSES closes the window after that many passes (300 by
// default headless), TARN_PAD_SCRIPT gives headless input, TARN_SCREENSHOTS names passes to
// write pictures of.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/run_settings.h"
#include "platform/backend.h"
#include "platform/frame_loop.h"

int main(int argc, char** argv) {
    const char* backend = std::getenv("TARN_BACKEND");
    if (!backend || !*backend) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        backend = (display && *display) || (wayland && *wayland) ? "sdl" : "headless";
    }
    if (!plat_select_backend(backend)) {
        std::fprintf(stderr, "tarn: unknown backend \"%s\"\n", backend);
        return 1;
    }
    const bool headless = g_backend == &g_headless_backend;
    RunSettings settings = app_read_run_settings();
    if (headless) {
        // Headless time is virtual and costs nothing, so an unbounded run would never end.
        if (settings.passes == 0) settings.passes = 300;
        std::printf("tarn: no display, running headless\n");
        std::fflush(stdout);
        if (!settings.pad_script.empty()) {
            std::string error;
            if (!app_load_pad_script(settings.pad_script, &error)) {
                std::fprintf(stderr, "tarn: %s\n", error.c_str());
                return 1;
            }
        }
    }
    app_install_run_hooks(settings);
    const int rc = plat_win_main(nullptr, nullptr, argc > 1 ? argv[1] : "", 1);
    for (const std::string& path : app_screenshots_written()) {
        std::printf("tarn: wrote %s\n", path.c_str());
    }
    return rc;
}
