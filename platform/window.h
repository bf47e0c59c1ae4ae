// The window-system calls the platform layer makes, on top of the backend: a window class and
// the one main window, a message queue with one message taken per call, the millisecond tick,
// message boxes, the desktop mode and the mouse cursor.
//
// Messages and key codes keep the numbers the window procedure has always been written
// against, so its table reads the same on every backend.
#pragma once

#include <cstdint>

// A window handle; null: no window.
using PlatWindow = void*;
constexpr PlatWindow PLAT_NO_WINDOW = nullptr;

enum : uint32_t {
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_QUIT = 0x0012,
    WM_ACTIVATEAPP = 0x001C,
    WM_KEYDOWN = 0x0100,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSCOMMAND = 0x0112,
    WM_LBUTTONDOWN = 0x0201,
    WM_RBUTTONDOWN = 0x0204,
    WM_POWERBROADCAST = 0x0218,
    MM_MCINOTIFY = 0x03B9,
};

enum : uint32_t {
    VK_MENU = 0x12,  // Alt
    VK_F7 = 0x76,
    VK_F8 = 0x77,
    VK_F9 = 0x78,
    VK_F10 = 0x79,
    VK_F11 = 0x7A,
    VK_F12 = 0x7B,
};

enum : uint32_t {
    SC_KEYMENU = 0xF100,
    SC_SCREENSAVE = 0xF140,
    SC_MONITORPOWER = 0xF170,
    PBT_APMQUERYSUSPEND = 0x0000,
    BROADCAST_QUERY_DENY = 0x424D5144,
};

// The main window's style: caption, system menu, minimise box.
constexpr uint32_t PLAT_WINDOW_STYLE = 0x00CA0000;

struct WinMessage {
    PlatWindow window;
    uint32_t message;
    uint32_t wparam;
    int32_t lparam;
};

using WindowProc = intptr_t (*)(PlatWindow window, uint32_t message, uint32_t wparam, int32_t lparam);

struct WinRect {
    int left;
    int top;
    int right;
    int bottom;
};

// Opens the backend and remembers the class's procedure; false when there is no window system.
bool plat_register_window_class(const char* class_name, WindowProc proc);
// The one main window; the title is UTF-8.
PlatWindow plat_create_window(const char* class_name, const char* title, uint32_t style, int x,
                              int y, int width, int height);
// Shows the window; the application becomes active (WM_ACTIVATEAPP is sent to the procedure).
void plat_show_window(PlatWindow window);
// Swaps the window's procedure and returns the old one.
WindowProc plat_set_window_proc(PlatWindow window, WindowProc proc);
// Places the window; full screen when it covers the whole desktop from 0, 0.
void plat_set_window_pos(PlatWindow window, int x, int y, int width, int height);
// Grows a client rectangle to the window rectangle for `style`. The window manager draws the
// frame outside the client area here, so the rectangle stays as it is.
void plat_adjust_window_rect(WinRect* rect, uint32_t style);
// Closes the backend and forgets the window.
void plat_destroy_windows();

// Takes at most one message: a posted quit first, then the backend's next event.
bool plat_peek_message(WinMessage* out);
intptr_t plat_dispatch_message(const WinMessage& message);
void plat_post_quit_message(int exit_code);
intptr_t plat_def_window_proc(PlatWindow window, uint32_t message, uint32_t wparam, int32_t lparam);
void plat_set_focus(PlatWindow window);

// Milliseconds since an arbitrary start, wrapping at 2^32.
uint32_t plat_tick_count();
void plat_sleep_ms(uint32_t ms);

// A message box with the stop icon; text and caption are UTF-8.
void plat_message_box(const char* text, const char* caption);
void plat_desktop_mode(int* width, int* height, int* depth);
// Shows or hides the mouse cursor.
void plat_show_cursor(bool show);
