// The main window's procedure: activation, the function keys and the refused system commands.
#include "platform/frame_loop.h"
#include "platform/game_hooks.h"
#include "platform/gfx/graphics_device.h"

namespace {

bool s_cursor_shown = true;

// Creates the device again with the new settings. The device falls back to the previous
// settings, then to the software renderer in a window; when nothing can be made the game cannot
// go on, so the error is shown and the loop ends.
void recreate_device(PlatWindow window, int previous_fullscreen, int previous_device) {
    const int wanted_fullscreen = g_fullscreen;
    const int code = plat_recreate_graphics(window, &g_fullscreen, &g_device_index,
                                            previous_fullscreen, previous_device);
    if (g_fullscreen != wanted_fullscreen) plat_place_main_window(window);
    if (code != 0) {
        plat_show_init_error(code);
        g_quit = 1;
        g_quit_status = PLAT_EXIT_GRAPHICS;
    }
    plat_update_cursor();
}

void toggle_fullscreen(PlatWindow window) {
    // Only a desktop larger than the picture has room for a window.
    if (g_desktop_size.width <= 640 || g_desktop_size.height <= 480) return;
    const int previous_fullscreen = g_fullscreen;
    g_fullscreen ^= 1;
    plat_place_main_window(window);
    recreate_device(window, previous_fullscreen, g_device_index);
}

void next_device(PlatWindow window) {
    const int previous_device = g_device_index;
    g_device_index += 1;
    recreate_device(window, g_fullscreen, previous_device);
    g_timed_message = {plat_device_name(g_device_index), PLAT_TIMED_MESSAGE_FRAMES};
}

void quick_save() {
    // A moment that cannot be saved (titles, attract demo, a screen or scene under way) shows
    // nothing.
    switch (plat_call_hook(g_game_hooks.quick_save)) {
        case PLAT_QUICK_SAVE_SAVED: g_timed_message = {"Save OK", PLAT_TIMED_MESSAGE_FRAMES}; break;
        case PLAT_QUICK_SAVE_FAILED: g_timed_message = {"Save failed", PLAT_TIMED_MESSAGE_FRAMES}; break;
        case PLAT_QUICK_SAVE_NOT_NOW: break;
    }
}

void function_key(PlatWindow window, uint32_t key) {
    if (g_paused && key != VK_F9) {
        g_paused = 0;
        plat_call_hook(g_game_hooks.resume_music);
    }
    switch (key) {
        case VK_F9:
            if (!g_paused) {
                g_paused = 1;
                plat_call_hook(g_game_hooks.pause_all_sound);
            } else {
                g_paused = 0;
                if (plat_call_hook(g_game_hooks.title_on_screen)) {
                    g_quit = 1;
                } else {
                    g_restart_request = 1;
                }
            }
            break;
        case VK_F8: toggle_fullscreen(window); break;
        case VK_F7: next_device(window); break;
        case VK_F11: g_show_frame_rate ^= 1; break;
        case VK_F12: quick_save(); break;
        default: break;
    }
}

}  // namespace

void plat_update_cursor() {
    const bool want = !g_fullscreen;
    if (want != s_cursor_shown) {
        plat_show_cursor(want);
        s_cursor_shown = want;
    }
}

intptr_t plat_window_proc(PlatWindow window, uint32_t message, uint32_t wparam, int32_t lparam) {
    switch (message) {
        case WM_DESTROY:
            plat_post_quit_message(0);
            return 0;
        case WM_MOVE: {
            const uint32_t v = static_cast<uint32_t>(lparam);
            plat_set_window_offset(static_cast<int>(v & 0xFFFF), static_cast<int>(v >> 16));
            return 0;
        }
        case WM_ACTIVATEAPP:
            if (wparam == 0) {
                g_was_deactivated = 1;
                g_app_active = 0;
                plat_call_hook(g_game_hooks.pause_all_sound);
            } else {
                // While paused the music stays paused: the key that ends the pause resumes it.
                if (g_was_deactivated && !g_paused) plat_call_hook(g_game_hooks.resume_music);
                plat_set_focus(window);
                g_app_active = 1;
                // Time away is not made up for: pacing starts afresh, as after a restart.
                g_frame_deadline = plat_deadline_from(plat_tick_count(), PLAT_FIRST_FRAME_MICROS);
            }
            return 0;
        case WM_KEYDOWN:
            function_key(window, wparam);
            return 0;
        case WM_SYSKEYDOWN:
            if (wparam == VK_F10 || wparam == VK_MENU) return 1;
            return plat_def_window_proc(window, message, wparam, lparam);
        case WM_SYSCOMMAND: {
            const uint32_t cmd = wparam & 0xFFF0;
            if (cmd == SC_SCREENSAVE || cmd == SC_MONITORPOWER) return 1;
            return plat_def_window_proc(window, message, wparam, lparam);
        }
        case WM_POWERBROADCAST:
            if (wparam == PBT_APMQUERYSUSPEND) return BROADCAST_QUERY_DENY;
            return plat_def_window_proc(window, message, wparam, lparam);
        default:
            return plat_def_window_proc(window, message, wparam, lparam);
    }
}

void plat_reset_cursor_state() { s_cursor_shown = true; }
