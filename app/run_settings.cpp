/*
 * Turns environment variables into RunSettings and drives a scripted run from them.
 * app_read_run_settings fills the caller's struct, app_load_pad_script hands key events to the
 * platform by pass number, and app_install_run_hooks copies the settings and puts run_hook into
 * the frame loop. From then on run_hook takes the pictures and closes the window, and it leaves
 * behind the list and pass numbers that the last two functions report from.
 */
#include "app/run_settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/frame_loop.h"
#include "platform/gfx/graphics_device.h"
#include "platform/sound/sound_output.h"

namespace {

RunSettings s_settings;
std::vector<std::string> s_written;

// Digits only, so a sign or a blank is refused. Nine digits at most keep the value at 999999999 or
// less, which fits 32 bits without an overflow check. Zero passes; a caller that can't use it must
// test for it.
bool parse_u32(const std::string& s, uint32_t* out) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    *out = static_cast<uint32_t>(std::strtoul(s.c_str(), nullptr, 10));
    return true;
}

bool s_any_pass;        // the run reached its first pass
uint32_t s_last_pass;  // the last pass the run reached

void take_screenshot(uint32_t pass) {
    char name[64];
    // Pass 60 gives "/shot_00060.png"; a number above 99999 just makes the name longer.
    std::snprintf(name, sizeof(name), "/shot_%05u.png", pass);
    const std::string path = s_settings.screenshot_dir + name;
    if (plat_gfx_presents() == 0) {
        std::fprintf(stderr, "tarn: no picture for pass %u into %s: no frame has been shown yet\n", pass,
                     path.c_str());
        return;
    }
    // Cleared first, because an errno left by some earlier call would be printed as the reason for
    // an encoder failure.
    errno = 0;
    if (plat_write_frame_png(path.c_str())) {
        s_written.push_back(path);
    } else {
        // The writer fails either at the file (errno tells why) or in the encoder, which sets none.
        const int why = errno;
        std::fprintf(stderr, "tarn: no picture for pass %u into %s: %s\n", pass, path.c_str(),
                     why != 0 ? std::strerror(why) : "the picture could not be encoded");
    }
}

void run_hook(const FramePassTrace& trace) {
    s_any_pass = true;
    s_last_pass = trace.pass;
    plat_debug_pictures_at_pass(trace.pass);
    for (uint32_t p : s_settings.screenshot_passes) {
        if (p == trace.pass) take_screenshot(p);
    }
    // Passes count from 0, so a setting of 60 closes the window in pass 59. The pictures come
    // before this, so the last pass can still have one.
    if (s_settings.passes != 0 && trace.pass + 1 == s_settings.passes) g_backend->close_window();
}

}  // namespace

bool app_read_run_settings(RunSettings* settings, std::string* error) {
    RunSettings& s = *settings;
    s = RunSettings{};
    if (const char* v = std::getenv("TARN_PASSES"); v && *v) {
        // Zero is refused when given, although 0 in the struct means no limit; an empty variable
        // counts as unset.
        if (!parse_u32(v, &s.passes) || s.passes == 0) {
            *error = std::string("TARN_PASSES is not a positive number of passes: \"") + v + "\"";
            return false;
        }
    }
    // The check runs with a null v when the variable is unset, so it must accept null: the message
    // is built from v.
    if (const char* v = std::getenv("TARN_AUDIO"); !plat_audio_setting_known(v)) {
        *error = std::string("TARN_AUDIO names no sound output: \"") + v + "\" (" + PLAT_AUDIO_OUTPUTS + ")";
        return false;
    }
    if (const char* v = std::getenv("TARN_PAD_SCRIPT")) s.pad_script = v;
    if (const char* v = std::getenv("TARN_SCREENSHOT_DIR")) s.screenshot_dir = v;
    if (const char* v = std::getenv("TARN_STATE_DUMP")) s.state_dump = v;
    if (const char* v = std::getenv("TARN_SCREENSHOTS")) {
        std::stringstream list(v);
        std::string item;
        while (std::getline(list, item, ',')) {
            uint32_t p = 0;
            // "60,,120" gives two passes, but a blank inside an item is refused by parse_u32.
            if (item.empty()) continue;
            if (!parse_u32(item, &p)) {
                *error = std::string("TARN_SCREENSHOTS is not a list of pass numbers: \"") + v + "\"";
                return false;
            }
            s.screenshot_passes.push_back(p);
        }
    }
    return true;
}

// A pad script: one line per event, "PASS down CODE", "PASS up CODE" (the game's scan codes,
// decimal or 0x hexadecimal) or "PASS F7" .. "PASS F12"; '#' starts a comment.
bool app_load_pad_script(const std::string& path, std::string* error) {
    // One line for the refusal: this one, which says what the file was to be.
    bool not_regular = false;
    std::FILE* f = plat_fopen_regular(path, "rb", &not_regular);
    if (!f) {
        const int why = errno;
        *error = "cannot open pad script " + path +
                 (not_regular ? std::string(" (it must be a regular file)") : ": " + std::string(std::strerror(why)));
        return false;
    }
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
        text.append(buffer, n);
        // Stops at the first block past the limit, so an endless or huge file costs little more
        // memory than the limit.
        if (text.size() > static_cast<size_t>(APP_PAD_SCRIPT_MAX_BYTES)) break;
    }
    std::fclose(f);
    if (text.size() > static_cast<size_t>(APP_PAD_SCRIPT_MAX_BYTES)) {
        *error = "pad script " + path + " is larger than " + std::to_string(APP_PAD_SCRIPT_MAX_BYTES) + " bytes";
        return false;
    }
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A line that is empty or all comment has no first word and is skipped below, but it still
        // counts in the line number.
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string pass_text, what, code_text, rest;
        if (!(words >> pass_text)) continue;
        uint32_t pass = 0;
        bool ok = parse_u32(pass_text, &pass) && static_cast<bool>(words >> what);
        long code = -1;
        uint32_t f = 0;
        if (ok && (what == "down" || what == "up")) {
            char* end = nullptr;
            ok = static_cast<bool>(words >> code_text);
            code = ok ? std::strtol(code_text.c_str(), &end, 0) : -1;
            // The end test refuses trailing characters: 0x1C is taken as 28, while 28x fails.
            ok = ok && end && *end == 0 && code >= 1 && code <= 255;
        } else if (ok && what.size() >= 2 && what[0] == 'F') {
            ok = parse_u32(what.substr(1), &f) && f >= 7 && f <= 12;
        } else {
            ok = false;
        }
        if (ok && words >> rest) ok = false;  // a word past the event
        if (!ok) {
            *error = path + ":" + std::to_string(number) + ": not a pad script line";
            return false;
        }
        // code stays -1 for the F-key form, which is how the two kinds part here. Events go out
        // line by line, so those before a bad line are already handed over when false is returned.
        if (code >= 0) plat_script_key(pass, static_cast<uint8_t>(code), what == "down");
        else plat_script_post(pass, {PLAT_MSG_KEYDOWN, static_cast<int32_t>(f), 0});
    }
    return true;
}

void app_install_run_hooks(const RunSettings& settings) {
    s_settings = settings;
    g_frame_trace_hook = run_hook;
}

const std::vector<std::string>& app_screenshots_written() { return s_written; }

void app_report_screenshots_not_reached() {
    for (uint32_t p : s_settings.screenshot_passes) {
        // Passes up to s_last_pass are left out, since take_screenshot has already reported its
        // own failures.
        if (!s_any_pass)
            std::fprintf(stderr, "tarn: no picture for pass %u: the run ended before its first pass\n", p);
        else if (p > s_last_pass)
            std::fprintf(stderr, "tarn: no picture for pass %u: the run ended at pass %u\n", p, s_last_pass);
    }
}
