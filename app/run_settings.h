// Settings of a scripted run (headless, or a timed window run): how many passes, a pad script,
// and the passes at which to write screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Exit statuses of the program's own start-up (the platform's are PlatExit).
enum AppExit : int {
    APP_EXIT_BAD_TABLES = 5,      // a table file is missing or damaged (a box names it)
    APP_EXIT_BAD_BACKEND = 6,     // TARN_BACKEND names no backend
    APP_EXIT_BAD_PAD_SCRIPT = 7,  // the TARN_PAD_SCRIPT file is damaged, or not a file
    APP_EXIT_BAD_SETTING = 8,     // TARN_PASSES, TARN_SCREENSHOTS or TARN_AUDIO cannot be used
};

// A pad script longer than this is no script a person wrote: refused rather than read.
constexpr long APP_PAD_SCRIPT_MAX_BYTES = 1 << 20;

struct RunSettings {
    uint32_t passes = 0;                  // TARN_PASSES; 0 = until the window closes
    std::string pad_script;               // TARN_PAD_SCRIPT: a file of scripted input
    std::vector<uint32_t> screenshot_passes;  // TARN_SCREENSHOTS: "60,120"
    std::string screenshot_dir = ".";     // TARN_SCREENSHOT_DIR
    std::string state_dump;               // TARN_STATE_DUMP: a file for the state at exit
};

// False (with a message) when a setting is given but cannot be used.
bool app_read_run_settings(RunSettings* settings, std::string* error);
// Applies a pad script to the chosen backend; false (with a message) when it is damaged, is
// not a regular file or is larger than APP_PAD_SCRIPT_MAX_BYTES.
bool app_load_pad_script(const std::string& path, std::string* error);
// Installs the frame hook that closes the window after the passes and writes screenshots (PNG
// pictures of the frame last presented; also the device's TARN_PNG_PASSES pictures).
void app_install_run_hooks(const RunSettings& settings);
// The screenshots written so far.
const std::vector<std::string>& app_screenshots_written();
// After the run: one line for each screenshot pass the run ended before.
void app_report_screenshots_not_reached();
