// Headless backend: no window and no real time. The clock moves only when the frame loop
// sleeps, input comes from a script keyed by pass number, and presented pictures are kept for
// tests to inspect, so every run is exact and as fast as the machine allows.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/backend.h"

namespace {

// A message waiting for its pass; hl_poll_message erases it once delivered.
struct TimedMessage {
    uint32_t pass;
    PlatMessage message;
};

// A key change that stays in the script: hl_read_keys works out the key states afresh from these
// at each read.
struct TimedKey {
    uint32_t pass;
    uint8_t code;
    bool down;
};

struct TimedJoystick {
    uint32_t pass;
    PlatJoystick state;
};

struct Headless {
    uint32_t ticks = 0;
    uint64_t slept = 0;
    uint32_t pass = 0;
    std::vector<TimedMessage> messages;  // in posting order
    std::vector<TimedKey> keys;
    std::vector<TimedJoystick> joysticks;
    int lost_joystick_reads = 0;
    uint32_t pass_limit = 0;
    int exit_code = 0;
    // Keeps the quit message to one, as every pass after the limit meets the limit test again.
    bool limit_posted = false;
    std::vector<uint32_t> capture_passes;
    // A map keeps its entries in place, so a pointer from plat_headless_captured stays good while
    // other passes are captured, until the reset.
    std::map<uint32_t, HeadlessFrame> captured;
    // The last picture as presented, converted only when something reads it.
    std::vector<uint8_t> last_raw;
    // Bytes per row of last_raw, which holds no padding; the presented picture's own pitch may be
    // larger.
    int last_pitch = 0;
    uint8_t last_format = 0;
    // Pass and size are current after each present, but xrgb is stale until convert_last has run.
    HeadlessFrame last{};
    bool have_last = false;
    bool last_converted = false;
    uint32_t presents = 0;
    std::vector<HeadlessMessageBox> boxes;
    int desktop_w = 1024, desktop_h = 768, desktop_depth = 32;
    bool fail_open = false;
    std::vector<HeadlessWindowPlacement> placements;
    int cursor_changes = 0;
};

Headless s_h;

bool hl_open() { return !s_h.fail_open; }
void hl_close() {}

void hl_begin_pass(uint32_t pass) {
    s_h.pass = pass;
    // A limit set after its pass has gone by still fires, at the next pass, because the test is >=
    // and not ==.
    if (s_h.pass_limit != 0 && pass >= s_h.pass_limit && !s_h.limit_posted) {
        s_h.limit_posted = true;
        s_h.messages.push_back({pass, {PLAT_MSG_QUIT, s_h.exit_code, 0}});
    }
}

// Takes the first message that is due, not the first in the list: with messages posted for passes
// 9 and then 2, pass 2 delivers the second and leaves the first waiting.
bool hl_poll_message(PlatMessage* out) {
    // Messages are delivered in posting order once their pass has come.
    for (size_t i = 0; i < s_h.messages.size(); ++i) {
        if (s_h.messages[i].pass <= s_h.pass) {
            *out = s_h.messages[i].message;
            s_h.messages.erase(s_h.messages.begin() + static_cast<long>(i));
            return true;
        }
    }
    return false;
}

uint32_t hl_ticks() { return s_h.ticks; }

// The tick may wrap at 2^32 as a real one would; the 64-bit total of time slept is kept apart so
// that it does not wrap with it.
void hl_sleep(uint32_t ms) {
    s_h.ticks += ms;
    s_h.slept += ms;
}

void hl_read_keys(uint8_t keys[256]) {
    std::memset(keys, 0, 256);
    // The list is sorted by pass, so the latest due change wins: down at 5 and up at 8 reads 0x80
    // in passes 5 to 7 and 0 from pass 8.
    for (const TimedKey& k : s_h.keys) {
        if (k.pass <= s_h.pass) keys[k.code] = k.down ? 0x80 : 0;
    }
}

bool hl_read_joystick(PlatJoystick* out) {
    // A lost read leaves *out untouched and uses up one failure; acquiring the joystick does not
    // shorten the count.
    if (s_h.lost_joystick_reads > 0) {
        --s_h.lost_joystick_reads;
        return false;
    }
    *out = PlatJoystick{};
    // The latest due state wins. Before the first one the read still succeeds, with a joystick
    // that is not present.
    for (const TimedJoystick& j : s_h.joysticks) {
        if (j.pass <= s_h.pass) *out = j.state;
    }
    return true;
}

bool hl_acquire_joystick() { return true; }

// Passes are not looked at: a joystick scripted for a later pass already gives its name. The
// pointer leads into the script, so adding a joystick state or resetting can invalidate it.
const char* hl_joystick_name() {
    for (const TimedJoystick& j : s_h.joysticks) {
        if (j.state.present) return j.state.name.c_str();
    }
    return nullptr;
}

// Bytes per pixel, indexed in the order of PlatPixelFormat; an unknown format counts as 4.
int format_bytes(uint8_t format) {
    static const int k_bytes[] = {2, 2, 3, 4, 2, 2, 3, 4};
    return format < 8 ? k_bytes[format] : 4;
}

// The last presented picture as 0x00RRGGBB, made from its raw copy on the first read.
void convert_last() {
    if (s_h.last_converted) return;
    HeadlessFrame& f = s_h.last;
    f.xrgb.resize(static_cast<size_t>(f.width) * static_cast<size_t>(f.height));
    const int bpp = format_bytes(s_h.last_format);
    for (int y = 0; y < f.height; ++y) {
        const uint8_t* row = s_h.last_raw.data() + static_cast<std::ptrdiff_t>(y) * s_h.last_pitch;
        for (int x = 0; x < f.width; ++x)
            f.xrgb[static_cast<size_t>(y) * f.width + x] = plat_pixel_to_xrgb(row + x * bpp, s_h.last_format);
    }
    s_h.last_converted = true;
}

void hl_present(const PlatImage& image) {
    ++s_h.presents;
    // Converting every picture costs more than drawing a light one: only its bytes are kept.
    HeadlessFrame& f = s_h.last;
    f.pass = s_h.pass;
    // A negative size becomes 0, giving an empty picture that still counts as the last frame.
    f.width = image.width > 0 ? image.width : 0;
    f.height = image.height > 0 ? image.height : 0;
    const size_t row_bytes = static_cast<size_t>(f.width) * format_bytes(image.format);
    s_h.last_pitch = static_cast<int>(row_bytes);
    s_h.last_format = image.format;
    s_h.last_raw.resize(row_bytes * f.height);
    // Copied row by row to drop padding: a 640 wide RGB565 picture with a pitch of 1300 keeps 1280
    // bytes of each row. The caller may reuse its pixels afterwards.
    for (int y = 0; y < f.height; ++y)
        std::memcpy(s_h.last_raw.data() + y * row_bytes,
                    static_cast<const uint8_t*>(image.pixels) + static_cast<std::ptrdiff_t>(y) * image.pitch, row_bytes);
    s_h.have_last = true;
    s_h.last_converted = false;
    if (std::find(s_h.capture_passes.begin(), s_h.capture_passes.end(), s_h.pass) !=
        s_h.capture_passes.end()) {
        // A captured picture is converted at once, because the next present overwrites the raw
        // bytes. A second present in the same pass replaces the capture.
        convert_last();
        s_h.captured[s_h.pass] = f;
    }
}

// Does not wait for an answer, so an unattended run goes on.
void hl_message_box(const char* text, const char* caption) {
    std::fprintf(stderr, "tarn: [%s] %s\n", caption, text);
    s_h.boxes.push_back({text, caption});
}

void hl_desktop_mode(int* w, int* h, int* depth) {
    *w = s_h.desktop_w;
    *h = s_h.desktop_h;
    *depth = s_h.desktop_depth;
}

void hl_set_window(int width, int height, bool fullscreen) {
    s_h.placements.push_back({width, height, fullscreen});
}
void hl_set_title(const char*) {}
// Counts calls, whether or not the cursor's state would change.
void hl_show_cursor(bool) { ++s_h.cursor_changes; }

// Due in the current pass, so the next polls deliver it, after any due messages posted before it.
void hl_close_window() { s_h.messages.push_back({s_h.pass, {PLAT_MSG_DESTROY, 0, 0}}); }

}  // namespace

// Filled by position: the order must follow the fields of PlatBackend.
const PlatBackend g_headless_backend = {
    "headless",      hl_open,          hl_close,   hl_begin_pass,   hl_poll_message,
    hl_ticks,        hl_sleep,         hl_read_keys, hl_read_joystick, hl_acquire_joystick,
    hl_joystick_name, hl_present,      hl_message_box,   hl_desktop_mode, hl_set_window, hl_set_title,
    hl_show_cursor,  hl_close_window,
};

const PlatBackend* g_backend = &g_headless_backend;

uint32_t plat_pixel_to_xrgb(const uint8_t* p, uint8_t format) {
    uint32_t r = 0, g = 0, b = 0;
    switch (format) {
        case PLAT_PIX_RGB565:
        case PLAT_PIX_BGR565: {
            const uint32_t v = p[0] | (p[1] << 8);
            r = (v >> 11) & 31;
            g = (v >> 5) & 63;
            b = v & 31;
            // The top bits are repeated in the low ones so that full intensity stays full: 31
            // becomes 248 | 7 = 255, where a plain shift would stop at 248.
            r = (r << 3) | (r >> 2);
            g = (g << 2) | (g >> 4);
            b = (b << 3) | (b >> 2);
            break;
        }
        case PLAT_PIX_XRGB1555:
        case PLAT_PIX_XBGR1555: {
            const uint32_t v = p[0] | (p[1] << 8);
            r = (v >> 10) & 31;
            g = (v >> 5) & 31;
            b = v & 31;
            r = (r << 3) | (r >> 2);
            g = (g << 3) | (g >> 2);
            b = (b << 3) | (b >> 2);
            break;
        }
        case PLAT_PIX_RGB888:
        case PLAT_PIX_XRGB8888:
        case PLAT_PIX_BGR888:
        case PLAT_PIX_XBGR8888:
            b = p[0];
            g = p[1];
            r = p[2];
            break;
        default:
            break;
    }
    // The formats from 4 up mirror 0 to 3 with red and blue exchanged, so they are read like their
    // twins and swapped here. An unknown format stays black.
    if (format >= PLAT_PIX_BGR565) std::swap(r, b);
    return (r << 16) | (g << 8) | b;
}

void plat_headless_reset(uint32_t start_ticks) {
    // Also drops the pass limit, desktop size and failure settings, so a test makes its settings
    // after the reset. Pointers to captured frames die here.
    s_h = Headless{};
    s_h.ticks = start_ticks;
}

void plat_headless_post(uint32_t pass, PlatMessage message) {
    s_h.messages.push_back({pass, message});
}

void plat_headless_key(uint32_t pass, uint8_t code, bool down) {
    s_h.keys.push_back({pass, code, down});
    // The sort must be stable: two changes of one key for the same pass keep their call order, and
    // the later call wins.
    std::stable_sort(s_h.keys.begin(), s_h.keys.end(),
                     [](const TimedKey& a, const TimedKey& b) { return a.pass < b.pass; });
}

void plat_headless_joystick(uint32_t pass, const PlatJoystick& state) {
    s_h.joysticks.push_back({pass, state});
    std::stable_sort(s_h.joysticks.begin(), s_h.joysticks.end(),
                     [](const TimedJoystick& a, const TimedJoystick& b) { return a.pass < b.pass; });
}

void plat_headless_lose_joystick(int count) { s_h.lost_joystick_reads = count; }

void plat_headless_set_pass_limit(uint32_t passes, int exit_code) {
    s_h.pass_limit = passes;
    s_h.exit_code = exit_code;
    // Lets a new limit fire even when an earlier one already has.
    s_h.limit_posted = false;
}

void plat_headless_capture_pass(uint32_t pass) { s_h.capture_passes.push_back(pass); }

void plat_headless_fail_open(bool fail) { s_h.fail_open = fail; }
const std::vector<HeadlessWindowPlacement>& plat_headless_window_placements() {
    return s_h.placements;
}
int plat_headless_cursor_changes() { return s_h.cursor_changes; }

void plat_headless_set_desktop(int width, int height, int depth) {
    s_h.desktop_w = width;
    s_h.desktop_h = height;
    s_h.desktop_depth = depth;
}

uint32_t plat_headless_pass() { return s_h.pass; }
uint32_t plat_headless_presents() { return s_h.presents; }
// Points at the one frame that each present overwrites; copy it to compare two passes.
const HeadlessFrame* plat_headless_last_frame() {
    if (!s_h.have_last) return nullptr;
    convert_last();
    return &s_h.last;
}

const HeadlessFrame* plat_headless_captured(uint32_t pass) {
    auto it = s_h.captured.find(pass);
    return it == s_h.captured.end() ? nullptr : &it->second;
}

const std::vector<HeadlessMessageBox>& plat_headless_message_boxes() { return s_h.boxes; }
uint64_t plat_headless_slept_ms() { return s_h.slept; }

// Goes to the backend chosen at the time of the call, so select the backend before scripting
// input.
void plat_script_key(uint32_t pass, uint8_t code, bool down) {
    if (g_backend == &g_sdl_backend) plat_sdl_script_key(pass, code, down);
    else plat_headless_key(pass, code, down);
}

void plat_script_post(uint32_t pass, PlatMessage message) {
    if (g_backend == &g_sdl_backend) plat_sdl_script_post(pass, message);
    else plat_headless_post(pass, message);
}

// Only moves the pointer; opening is left to the caller. An unknown name returns false and keeps
// the backend already chosen, while an unset or empty setting means headless.
bool plat_select_backend(const char* name) {
    if (!name) name = std::getenv("TARN_BACKEND");
    if (!name || std::strcmp(name, "headless") == 0 || name[0] == 0) {
        g_backend = &g_headless_backend;
        return true;
    }
    if (std::strcmp(name, "sdl") == 0) {
        g_backend = &g_sdl_backend;
        return true;
    }
    return false;
}
