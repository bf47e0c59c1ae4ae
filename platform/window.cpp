// The window-system stand-in on the backend.
#include "platform/window.h"

#include "platform/backend.h"

namespace {

// One window's whole state. class_proc is what registration stored and proc is what messages
// reach; creating the window copies the first into the second.
struct WindowState {
    WindowProc class_proc = nullptr;
    WindowProc proc = nullptr;
    PlatWindow window = PLAT_NO_WINDOW;
    bool open = false;
    bool quit_posted = false;
    int quit_code = 0;
};

WindowState s_win;

// The one window's handle: the address of a tag, so that it is never null.
char s_main_window_tag;
const PlatWindow k_main_window = &s_main_window_tag;

// Keys without a mapping become 0 and are still delivered as WM_KEYDOWN, so plat_window_proc can
// end a pause on them.
uint32_t vk_of(int32_t key) {
    switch (key) {
        case PLAT_KEY_F7: return VK_F7;
        case PLAT_KEY_F8: return VK_F8;
        case PLAT_KEY_F9: return VK_F9;
        case PLAT_KEY_F10: return VK_F10;
        case PLAT_KEY_F11: return VK_F11;
        case PLAT_KEY_F12: return VK_F12;
        case PLAT_KEY_ALT: return VK_MENU;
        default: return 0;
    }
}

// A backend event as the window procedure expects to see it.
WinMessage translate(const PlatMessage& m) {
    // An event kind with no case below keeps message 0, which plat_window_proc hands on to
    // plat_def_window_proc.
    WinMessage w{s_win.window, 0, 0, 0};
    switch (m.kind) {
        case PLAT_MSG_DESTROY: w.message = WM_DESTROY; break;
        case PLAT_MSG_MOVE:
            w.message = WM_MOVE;
            // y goes in the high half and x in the low half: x 100, y 50 gives 0x00320064. The
            // mask keeps a negative x from spreading its sign bits over y.
            w.lparam = static_cast<int32_t>((static_cast<uint32_t>(m.b) << 16) |
                                            (static_cast<uint32_t>(m.a) & 0xFFFF));
            break;
        case PLAT_MSG_ACTIVATE:
            w.message = WM_ACTIVATEAPP;
            w.wparam = m.a ? 1 : 0;
            break;
        case PLAT_MSG_KEYDOWN: {
            w.wparam = vk_of(m.a);
            // F10 and Alt arrive as system keys, as the menu bar would see them.
            w.message = (w.wparam == VK_F10 || w.wparam == VK_MENU) ? WM_SYSKEYDOWN : WM_KEYDOWN;
            break;
        }
        case PLAT_MSG_SYSCOMMAND:
            w.message = WM_SYSCOMMAND;
            w.wparam = m.a == PLAT_SYSCMD_SCREENSAVE     ? uint32_t{SC_SCREENSAVE}
                       : m.a == PLAT_SYSCMD_MONITORPOWER ? uint32_t{SC_MONITORPOWER}
                       : m.a == PLAT_SYSCMD_KEYMENU      ? uint32_t{SC_KEYMENU}
                                                         : 0u;
            break;
        case PLAT_MSG_QUIT:
            w.message = WM_QUIT;
            w.wparam = static_cast<uint32_t>(m.a);
            break;
        case PLAT_MSG_MOUSEDOWN:
            // Button 1 is the right one; any other value counts as left.
            w.message = m.a == 1 ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
            break;
        default: break;
    }
    return w;
}

}  // namespace

bool plat_register_window_class(const char*, WindowProc proc) {
    // The backend is opened once; registering again only replaces the class procedure, which takes
    // effect at the next plat_create_window. A failed open leaves the state unchanged.
    if (!s_win.open) {
        if (!g_backend->open()) return false;
        s_win.open = true;
    }
    s_win.class_proc = proc;
    s_win.quit_posted = false;
    return true;
}

PlatWindow plat_create_window(const char*, const char* title, uint32_t, int x, int y, int width,
                              int height) {
    s_win.window = k_main_window;
    s_win.proc = s_win.class_proc;
    g_backend->set_title(title);
    plat_set_window_pos(s_win.window, x, y, width, height);
    return s_win.window;
}

// Showing the window activates the application, and the procedure hears of it at once.
void plat_show_window(PlatWindow window) {
    if (s_win.proc) s_win.proc(window, WM_ACTIVATEAPP, 1, 0);
}

WindowProc plat_set_window_proc(PlatWindow, WindowProc proc) {
    WindowProc old = s_win.proc;
    // class_proc stays as registered, so creating the window again drops this replacement.
    s_win.proc = proc;
    return old;
}

void plat_set_window_pos(PlatWindow, int x, int y, int width, int height) {
    int dw = 0, dh = 0, depth = 0;
    g_backend->desktop_mode(&dw, &dh, &depth);
    // x and y serve only this test and are not passed on. On a 1920x1080 desktop, 0, 0, 1920, 1080
    // is full screen, while 0, 0, 640, 480 is a window.
    const bool fullscreen = x == 0 && y == 0 && width == dw && height == dh;
    g_backend->set_window(width, height, fullscreen);
}

void plat_adjust_window_rect(WinRect*, uint32_t) {}

void plat_destroy_windows() {
    if (s_win.open) g_backend->close();
    // Also drops both procedures and a pending quit; with open false again, the next registration
    // reopens the backend.
    s_win = WindowState{};
}

bool plat_peek_message(WinMessage* out) {
    if (s_win.quit_posted) {
        // Cleared on delivery, so one post yields one WM_QUIT and later calls go back to polling
        // the backend.
        s_win.quit_posted = false;
        *out = {s_win.window, WM_QUIT, static_cast<uint32_t>(s_win.quit_code), 0};
        return true;
    }
    PlatMessage m{};
    if (!g_backend->poll_message(&m)) return false;
    *out = translate(m);
    return true;
}

intptr_t plat_dispatch_message(const WinMessage& m) {
    // WM_QUIT never reaches the procedure; the caller has to recognise it in what
    // plat_peek_message returned.
    if (m.message == WM_QUIT || !s_win.proc) return 0;
    return s_win.proc(m.window, m.message, m.wparam, m.lparam);
}

void plat_post_quit_message(int exit_code) {
    // A flag rather than a queue entry: two posts before the next peek give a single WM_QUIT with
    // the later code.
    s_win.quit_posted = true;
    s_win.quit_code = exit_code;
}

intptr_t plat_def_window_proc(PlatWindow, uint32_t, uint32_t, int32_t) { return 0; }
void plat_set_focus(PlatWindow) {}

uint32_t plat_tick_count() { return g_backend->ticks_ms(); }
void plat_sleep_ms(uint32_t ms) { g_backend->sleep_ms(ms); }

void plat_message_box(const char* text, const char* caption) {
    g_backend->message_box(text, caption);
}

void plat_desktop_mode(int* width, int* height, int* depth) {
    g_backend->desktop_mode(width, height, depth);
}

void plat_show_cursor(bool show) { g_backend->show_cursor(show); }
