// The backend: the one seam between the game's platform layer and the machine. Everything the
// platform layer needs from outside (window messages, the millisecond tick, sleeping, keys and
// joystick, presenting a picture, message boxes, the desktop) goes through g_backend.
//
// Two implementations: headless (tests, CI, runs without a display: a virtual clock, scripted
// input, captured frames) and SDL2 (a real window). Only backend_*.cpp files may include SDL,
// libmpg123 or libav headers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum PlatMessageKind : uint8_t {
    PLAT_MSG_NONE = 0,
    PLAT_MSG_DESTROY,     // the window was closed
    PLAT_MSG_MOVE,        // the window moved to (a, b)
    PLAT_MSG_ACTIVATE,    // a = 1 the window became active, 0 inactive
    PLAT_MSG_KEYDOWN,     // a = PlatKey code
    PLAT_MSG_SYSCOMMAND,  // a = PlatSysCommand
    PLAT_MSG_QUIT,        // a = exit code
    PLAT_MSG_MOUSEDOWN,   // a = button
};

// Function keys the window procedure reacts to; other keys arrive as PLAT_KEY_OTHER.
enum PlatKey : int32_t {
    PLAT_KEY_OTHER = 0,
    PLAT_KEY_F7 = 7,
    PLAT_KEY_F8 = 8,
    PLAT_KEY_F9 = 9,
    PLAT_KEY_F10 = 10,
    PLAT_KEY_F11 = 11,
    PLAT_KEY_F12 = 12,
    PLAT_KEY_ALT = 13,
};

enum PlatSysCommand : int32_t {
    PLAT_SYSCMD_OTHER = 0,
    PLAT_SYSCMD_SCREENSAVE = 1,
    PLAT_SYSCMD_MONITORPOWER = 2,
    PLAT_SYSCMD_KEYMENU = 3,
};

struct PlatMessage {
    uint8_t kind;
    int32_t a;
    int32_t b;
};

// Picture formats a backend can present.
enum PlatPixelFormat : uint8_t {
    PLAT_PIX_RGB565 = 0,
    PLAT_PIX_XRGB1555 = 1,
    PLAT_PIX_RGB888 = 2,    // 3 bytes: b, g, r in memory
    PLAT_PIX_XRGB8888 = 3,  // 4 bytes: b, g, r, x in memory
    PLAT_PIX_BGR565 = 4,
    PLAT_PIX_XBGR1555 = 5,
    PLAT_PIX_BGR888 = 6,
    PLAT_PIX_XBGR8888 = 7,
};

struct PlatImage {
    const void* pixels;
    int width;
    int height;
    int pitch;  // bytes per row
    uint8_t format;
};

constexpr int PLAT_JOY_MAX_BUTTONS = 32;

struct PlatJoystick {
    bool present;
    std::string name;
    int32_t x;  // -1000 .. 1000
    int32_t y;  // -1000 .. 1000
    uint8_t buttons[PLAT_JOY_MAX_BUTTONS];  // 0x80 when down
};

struct PlatBackend {
    const char* name;
    bool (*open)();
    void (*close)();
    // Called by the frame loop at the top of every pass.
    void (*begin_pass)(uint32_t pass);
    // At most one message; false when none is waiting.
    bool (*poll_message)(PlatMessage* out);
    // Milliseconds, wrapping at 2^32.
    uint32_t (*ticks_ms)();
    void (*sleep_ms)(uint32_t ms);
    // Keyboard by the game's scan codes (0 .. 255), 0x80 when down.
    void (*read_keys)(uint8_t keys[256]);
    // false: the joystick is lost (the caller may re-acquire once).
    bool (*read_joystick)(PlatJoystick* out);
    bool (*acquire_joystick)();
    // The first attached joystick's product name; null when none is attached.
    const char* (*joystick_name)();
    void (*present)(const PlatImage& image);
    void (*message_box)(const char* text, const char* caption);
    void (*desktop_mode)(int* width, int* height, int* depth);
    void (*set_window)(int width, int height, bool fullscreen);
    void (*set_title)(const char* utf8);
    void (*show_cursor)(bool show);
    // Asks for the window to be closed, as the player closing it would.
    void (*close_window)();
};

extern const PlatBackend* g_backend;

// Chooses the backend: "headless", "sdl", or from the TARN_BACKEND setting when null (default
// headless).
bool plat_select_backend(const char* name);

// The SDL2 backend (window, keys, joystick).
extern const PlatBackend g_sdl_backend;

// Scripted input on the chosen backend (a scripted run's pad script), keyed by pass: from the
// given pass on, scan code `code` reads as down (or up), whatever the keyboard says; a message
// is delivered at the start of its pass, before the window's own.
void plat_script_key(uint32_t pass, uint8_t code, bool down);
void plat_script_post(uint32_t pass, PlatMessage message);
// The SDL backend's part of it.
void plat_sdl_script_key(uint32_t pass, uint8_t code, bool down);
void plat_sdl_script_post(uint32_t pass, PlatMessage message);

// ---------------------------------------------------------------------------------------------
// Headless backend controls (tests and headless runs).

struct HeadlessFrame {
    uint32_t pass;
    int width;
    int height;
    std::vector<uint32_t> xrgb;  // 0x00RRGGBB, width * height
};

struct HeadlessMessageBox {
    std::string text;
    std::string caption;
};

extern const PlatBackend g_headless_backend;

// Back to a new machine: clock at start_ticks, no script, no captures.
void plat_headless_reset(uint32_t start_ticks = 0);
// A window message delivered at the start of the given pass (after earlier ones).
void plat_headless_post(uint32_t pass, PlatMessage message);
// From the given pass on, scan code `code` reads as down (or up).
void plat_headless_key(uint32_t pass, uint8_t code, bool down);
// From the given pass on, the joystick reads as `state`.
void plat_headless_joystick(uint32_t pass, const PlatJoystick& state);
// The first `count` joystick reads fail (a lost device).
void plat_headless_lose_joystick(int count);
// After `passes` passes a quit message with `exit_code` is posted; 0 = no limit.
void plat_headless_set_pass_limit(uint32_t passes, int exit_code);
// Also keep the frame presented during these passes (the last one is always kept).
void plat_headless_capture_pass(uint32_t pass);
void plat_headless_set_desktop(int width, int height, int depth);
// Opening the backend fails (no window system).
void plat_headless_fail_open(bool fail);
// Windows placed through set_window, in order: width, height, full screen.
struct HeadlessWindowPlacement {
    int width;
    int height;
    bool fullscreen;
};
const std::vector<HeadlessWindowPlacement>& plat_headless_window_placements();
int plat_headless_cursor_changes();

uint32_t plat_headless_pass();
uint32_t plat_headless_presents();
const HeadlessFrame* plat_headless_last_frame();
const HeadlessFrame* plat_headless_captured(uint32_t pass);
const std::vector<HeadlessMessageBox>& plat_headless_message_boxes();
// Total milliseconds slept on the virtual clock.
uint64_t plat_headless_slept_ms();

// Converts one pixel of a presented picture to 0x00RRGGBB.
uint32_t plat_pixel_to_xrgb(const uint8_t* p, uint8_t format);
