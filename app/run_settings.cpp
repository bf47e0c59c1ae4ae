#include "app/run_settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/backend.h"
#include "platform/frame_loop.h"

namespace {

RunSettings s_settings;
std::vector<std::string> s_written;

bool parse_u32(const std::string& s, uint32_t* out) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    *out = static_cast<uint32_t>(std::strtoul(s.c_str(), nullptr, 10));
    return true;
}

void take_screenshot(uint32_t pass) {
    std::vector<uint32_t> xrgb;
    int w = 0, h = 0;
    if (!g_backend->read_screen(&xrgb, &w, &h)) {
        // Nothing has been shown yet: the window is black.
        w = 640;
        h = 480;
        xrgb.assign(static_cast<size_t>(w * h), 0);
    }
    char name[64];
    std::snprintf(name, sizeof(name), "/shot_%05u.bmp", pass);
    const std::string path = s_settings.screenshot_dir + name;
    if (app_write_bmp(path, xrgb, w, h)) s_written.push_back(path);
}

void run_hook(const FramePassTrace& trace) {
    for (uint32_t p : s_settings.screenshot_passes) {
        if (p == trace.pass) take_screenshot(p);
    }
    if (s_settings.passes != 0 && trace.pass + 1 == s_settings.passes) g_backend->close_window();
}

void put_u16(std::string* s, uint32_t v) {
    s->push_back(static_cast<char>(v & 0xFF));
    s->push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put_u32(std::string* s, uint32_t v) {
    put_u16(s, v & 0xFFFF);
    put_u16(s, v >> 16);
}

}  // namespace

RunSettings app_read_run_settings() {
    RunSettings s;
    if (const char* v = std::getenv("TARN_PASSES")) parse_u32(v, &s.passes);
    if (const char* v = std::getenv("TARN_PAD_SCRIPT")) s.pad_script = v;
    if (const char* v = std::getenv("TARN_SCREENSHOT_DIR")) s.screenshot_dir = v;
    if (const char* v = std::getenv("TARN_SCREENSHOTS")) {
        std::stringstream list(v);
        std::string item;
        while (std::getline(list, item, ',')) {
            uint32_t p = 0;
            if (parse_u32(item, &p)) s.screenshot_passes.push_back(p);
        }
    }
    return s;
}

// A pad script: one line per event, "PASS down CODE", "PASS up CODE" (the game's scan codes,
// decimal or 0x hexadecimal) or "PASS F7" .. "PASS F12"; '#' starts a comment.
bool app_load_pad_script(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot open pad script " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string pass_text, what, code_text;
        if (!(words >> pass_text)) continue;
        uint32_t pass = 0;
        bool ok = parse_u32(pass_text, &pass) && static_cast<bool>(words >> what);
        if (ok && (what == "down" || what == "up")) {
            char* end = nullptr;
            ok = static_cast<bool>(words >> code_text);
            const long code = ok ? std::strtol(code_text.c_str(), &end, 0) : -1;
            ok = ok && end && *end == 0 && code >= 1 && code <= 255;
            if (ok) plat_headless_key(pass, static_cast<uint8_t>(code), what == "down");
        } else if (ok && what.size() >= 2 && what[0] == 'F') {
            uint32_t f = 0;
            ok = parse_u32(what.substr(1), &f) && f >= 7 && f <= 12;
            if (ok) plat_headless_post(pass, {PLAT_MSG_KEYDOWN, static_cast<int32_t>(f), 0});
        } else {
            ok = false;
        }
        if (!ok) {
            *error = path + ":" + std::to_string(number) + ": not a pad script line";
            return false;
        }
    }
    return true;
}

void app_install_run_hooks(const RunSettings& settings) {
    s_settings = settings;
    g_frame_trace_hook = run_hook;
}

const std::vector<std::string>& app_screenshots_written() { return s_written; }

bool app_write_bmp(const std::string& path, const std::vector<uint32_t>& xrgb, int width,
                   int height) {
    if (width <= 0 || height <= 0 || xrgb.size() < static_cast<size_t>(width) * height) return false;
    const uint32_t row = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t image = row * static_cast<uint32_t>(height);
    std::string out;
    out += "BM";
    put_u32(&out, 54 + image);
    put_u32(&out, 0);
    put_u32(&out, 54);
    put_u32(&out, 40);
    put_u32(&out, static_cast<uint32_t>(width));
    put_u32(&out, static_cast<uint32_t>(height));
    put_u16(&out, 1);
    put_u16(&out, 24);
    put_u32(&out, 0);
    put_u32(&out, image);
    put_u32(&out, 2835);
    put_u32(&out, 2835);
    put_u32(&out, 0);
    put_u32(&out, 0);
    for (int y = height - 1; y >= 0; --y) {  // bottom row first
        const size_t start = out.size();
        for (int x = 0; x < width; ++x) {
            const uint32_t p = xrgb[static_cast<size_t>(y) * width + x];
            out.push_back(static_cast<char>(p & 0xFF));
            out.push_back(static_cast<char>((p >> 8) & 0xFF));
            out.push_back(static_cast<char>((p >> 16) & 0xFF));
        }
        out.append(row - (out.size() - start), '\0');
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}
