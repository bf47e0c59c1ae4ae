// Program entry and the frame loop.
#include "platform/frame_loop.h"

#include <cstdio>

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/game_hooks.h"
#include "platform/geometry.h"
#include "platform/gfx/graphics_device.h"
#include "platform/input.h"
#include "platform/packets.h"
#include "platform/movie/movie.h"
#include "platform/gfx/glyphs.h"
#include "platform/gfx/render3d.h"
#include "platform/sound/sound_output.h"
#include "platform/threads.h"

// Start-up values of the loop's shared state. plat_reset_frame_loop_state repeats the non-zero
// ones (full screen, device 1), so a change to a default here has to be made there too.
void* g_hinstance;
PlatWindow g_hwnd;
int g_fullscreen = 1;
int g_device_index = 1;
DesktopSize g_desktop_size;
uint8_t g_quit;
int g_quit_status;
uint8_t g_paused;
uint8_t g_app_active;
uint8_t g_restart_request;
uint8_t g_was_deactivated;
TimedMessage g_timed_message;
int g_show_frame_rate;
FrameDeadline g_frame_deadline;
uint32_t g_frame_counter;
const uint8_t* g_pause_prompt[2][2];
FrameTraceHook g_frame_trace_hook;
PlatGameHooks g_game_hooks;

namespace {

// The texts start-up shows when no data root is found.
const char* const k_insert_disc_text = "请插入塔恩传说光盘！";
const char* const k_insert_disc_caption = "错误";
const char* const k_window_title = "塔恩传说";
const char* const k_window_class = "Tarn";

// Statistics behind the overlay line, restarted each time the line is formatted. frames_drawn
// counts drawn frames, so passes that were late lower the rate shown although the game threads
// still ran.
struct FrameRateCounter {
    uint32_t frames_drawn;
    uint32_t last_update;
    uint32_t resyncs;  // stalls since the last update
    // The longest line, a ten-digit count with the stall note, takes 55 bytes with its terminator.
    char text[80];
};

FrameRateCounter s_rate;

// Teardown for a run that reached the loop. Graphics and sound were set up with the window, so the
// windows go last. The earlier exits of plat_win_main undo just what exists by then.
void shut_down() {
    plat_release_graphics(g_hwnd);
    plat_shutdown_sound();
    plat_release_input();
    plat_destroy_windows();
}

// Draws the frame the previous pass built; answers the overlay line drawn over it, if any.
const char* draw_previous_frame() {
    // g_cur_frame still names the record filled by the previous pass, because build_next_frame
    // switches records later in the pass.
    plat_set_display_env(&g_cur_frame->display);
    plat_set_draw_env(&g_cur_frame->draw);
    plat_call_hook(g_game_hooks.upload_palettes);
    plat_call_hook(g_game_hooks.flush_vram_uploads);
    plat_draw_ordering_table(&g_cur_frame->ot.entry[OT_LAYERS - 1]);
    const char* overlay = nullptr;
    // A timed message hides the frame rate while it lasts. It counts down in drawn frames, so late
    // passes do not shorten it: 120 frames last about four seconds at full speed.
    if (g_timed_message.frames != 0) {
        overlay = g_timed_message.text;
        --g_timed_message.frames;
    } else if (g_show_frame_rate) {
        overlay = s_rate.text;
    }
    if (overlay) plat_draw_overlay_text(0, 0, overlay);
    ++s_rate.frames_drawn;
    return overlay;
}

void draw_pause_prompt() {
    const uint8_t* const* pair = g_pause_prompt[plat_call_hook(g_game_hooks.title_on_screen) ? 1 : 0];
    if (pair[0]) plat_call_hook(g_game_hooks.draw_text, 100, 100, 0, 100, pair[0]);
    if (pair[1]) plat_call_hook(g_game_hooks.draw_text, 112, 128, 0, 100, pair[1]);
}

// Has to follow draw_previous_frame: it switches to the other record (0 to 1, 1 to 0) and empties
// it. The switch comes first, so the clearing hits the new record and not the one just drawn.
void build_next_frame() {
    g_frame_index ^= 1;
    g_cur_frame = g_frame_buffers + g_frame_index;
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_frame_lists();
    plat_reset_sprite_parts();
}

// The game runs in thread slot 0; without a game hook the loop runs with no thread.
void start_game_thread() {
    if (g_game_hooks.game_entry) plat_create_thread(0, g_game_hooks.game_entry);
}

// The window rectangle for a 640 x 480 client area, centred on the desktop.
WinRect centred_window() {
    WinRect r{0, 0, 640, 480};
    plat_adjust_window_rect(&r, PLAT_WINDOW_STYLE);
    // The adjusted rectangle's corner may lie off 0, 0, so just its size is used. If borders made
    // it 646 x 505, a 1024 x 768 desktop would give x = 189 and y = 131.
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const int x = (g_desktop_size.width - w) / 2;
    const int y = (g_desktop_size.height - h) / 2;
    return {x, y, x + w, y + h};
}

}  // namespace

// At equal milliseconds the deadline's fraction decides. For a deadline of 100 ms and 340
// thousandths, tick 100 is still before it and tick 101 is not, so a wait never ends early. The
// signed difference holds while the two times are less than 2^31 ms apart.
bool plat_tick_before(uint32_t ticks, const FrameDeadline& d) {
    const int32_t diff = static_cast<int32_t>(ticks - d.ms);
    return diff < 0 || (diff == 0 && d.micro > 0);
}

// Carries whole milliseconds and keeps micro below 1000. From 1000 ms, adding 33340 gives 1033 and
// 340; adding 33334 gives 1066 and 674, then 1100 and 8. The fractions add up instead of being
// lost.
void plat_deadline_add(FrameDeadline* d, uint32_t micros) {
    const uint32_t total = d->micro + micros;
    d->ms += total / 1000;  // wraps with the tick counter
    d->micro = total % 1000;
}

FrameDeadline plat_deadline_from(uint32_t ticks, uint32_t micros) {
    FrameDeadline d{ticks, 0};
    plat_deadline_add(&d, micros);
    return d;
}

// Points at the live buffer, whose text is overwritten at the next update.
const char* plat_frame_rate_text() { return s_rate.text; }

// The pause prompt, the trace hook and the game hooks are left as they are, so what a caller
// installed survives into the next run.
void plat_reset_frame_loop_state() {
    g_hinstance = nullptr;
    g_hwnd = PLAT_NO_WINDOW;
    g_fullscreen = 1;
    g_device_index = 1;
    g_desktop_size = {};
    g_quit = 0;
    g_quit_status = PLAT_EXIT_OK;
    g_paused = 0;
    g_app_active = 0;
    g_restart_request = 0;
    g_was_deactivated = 0;
    g_timed_message = {};
    g_show_frame_rate = 0;
    g_frame_deadline = {};
    g_frame_counter = 0;
    s_rate = {};
}

// The low 16 bits of the mask are pad 1, the high 16 pad 2. pressed holds the buttons that went
// down since the last read: from 0011 to 0110 the changed bits are 0101, and masking with the new
// state leaves 0100.
void plat_read_pads() {
    const uint32_t mask = plat_read_pad_mask();
    PadState* pads[2] = {&g_pad1, &g_pad2};
    for (int i = 0; i < 2; ++i) {
        PadState& p = *pads[i];
        p.previous = p.now;
        p.now = static_cast<uint16_t>(mask >> (16 * i));
        p.pressed = (p.previous ^ p.now) & p.now;
    }
}

void plat_init_frame_records() {
    // Each record draws into one half of video memory while the other half is shown.
    plat_init_draw_env(&g_frame_buffers[0].draw, 0, 0, 320, 240);
    plat_init_display_env(&g_frame_buffers[0].display, 0, 240, 320, 240);
    plat_init_draw_env(&g_frame_buffers[1].draw, 0, 240, 320, 240);
    plat_init_display_env(&g_frame_buffers[1].display, 0, 0, 320, 240);
    plat_init_frame_buffer(&g_frame_buffers[0]);
    plat_init_frame_buffer(&g_frame_buffers[1]);
    // The first active pass therefore starts with record 0, which holds no primitives yet, and
    // build_next_frame then moves on to record 1.
    g_frame_index = 0;
    g_cur_frame = &g_frame_buffers[0];
    plat_reset_frame_lists();
}

// Needs g_hinstance and g_hwnd set. The offset 160, 120 is the centre of the 320 x 240 drawing
// area. Thread stacks must be ready before start_game_thread creates slot 0.
void plat_init_engine() {
    plat_geo_init();
    plat_geo_set_offset(160, 120);
    plat_geo_set_screen_distance(1000);
    plat_init_input(g_hinstance, g_hwnd);
    plat_init_sound(g_hwnd);  // silent without a device
    plat_init_frame_records();
    // Drops a pending quit, so one asked for during the movies has to be acted on before this
    // call, as plat_win_main does.
    g_quit = 0;
    plat_init_thread_stacks();
}

void plat_place_main_window(PlatWindow window) {
    if (g_fullscreen) {
        plat_set_window_pos(window, 0, 0, g_desktop_size.width, g_desktop_size.height);
    } else {
        const WinRect r = centred_window();
        plat_set_window_pos(window, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
}

int plat_win_main(void* instance, void*, const char*, int) {
    s_rate = {};
    if (!plat_find_data_root(PLAT_DATA_PROBE, PLAT_PROGRAM_NAME)) {
        plat_message_box(k_insert_disc_text, k_insert_disc_caption);
        return PLAT_EXIT_NO_DATA;
    }
    // Saves killed mid-write leave their temporaries beside the saves; a running copy's stay.
    plat_remove_stale_temporaries("");
    g_hinstance = instance;
    if (!plat_register_window_class(k_window_class, plat_window_proc)) return PLAT_EXIT_WINDOW_CLASS;
    plat_read_config();
    plat_desktop_mode(&g_desktop_size.width, &g_desktop_size.height, &g_desktop_size.depth);

    int x = 0, y = 0, w = g_desktop_size.width, h = g_desktop_size.height;
    // A bordered window with a 640 x 480 client area cannot fit a desktop of that size, so full
    // screen is forced whatever was set before.
    if (g_desktop_size.width == 640 && g_desktop_size.height == 480) {
        g_fullscreen = 1;
    } else if (!g_fullscreen) {
        const WinRect r = centred_window();
        x = r.left;
        y = r.top;
        w = r.right - r.left;
        h = r.bottom - r.top;
    }
    g_hwnd = plat_create_window(k_window_class, k_window_title, PLAT_WINDOW_STYLE, x, y, w, h);
    plat_show_window(g_hwnd);
    plat_update_cursor();

    // The movies need the window but run before the rendering device is created.
    plat_play_movie("KOSTAN.AVI", g_hwnd, g_fullscreen);
    plat_play_movie("LOGOS.AVI", g_hwnd, g_fullscreen);
    // Just the windows exist at this point, so shut_down is not used.
    if (g_quit) {
        plat_destroy_windows();
        return g_quit_status;
    }
    const int rc = plat_init_graphics(g_hwnd, &g_fullscreen, &g_device_index, nullptr);
    if (rc != 0) {
        plat_release_graphics(g_hwnd);
        plat_show_init_error(rc);
        plat_destroy_windows();
        return PLAT_EXIT_GRAPHICS;
    }
    plat_update_cursor();
    plat_init_engine();
    start_game_thread();
    // Taken after the slow start-up work, so the first pass does not begin late.
    g_frame_deadline = plat_deadline_from(plat_tick_count(), PLAT_FIRST_FRAME_MICROS);

    int status = PLAT_EXIT_OK;
    // pass counts inactive and restart passes too, unlike g_frame_counter, which counts the passes
    // that built a frame.
    for (uint32_t pass = 0;; ++pass) {
        g_backend->begin_pass(pass);
        FramePassTrace trace{};
        trace.pass = pass;
        // A quit raised by a thread or a message handler takes effect here, at the top of the next
        // pass; the frame built last is then not drawn.
        if (g_quit) {
            status = g_quit_status;
            break;
        }
        // While paused the pads keep their last state, so the first read afterwards compares with
        // the buttons held before the pause.
        if (!g_paused) {
            plat_read_pads();
            trace.pads_read = true;
        }
        WinMessage msg;
        if (plat_peek_message(&msg)) {
            trace.message_taken = true;
            trace.message = msg.message;
            if (msg.message == WM_QUIT) {
                status = static_cast<int>(msg.wparam);
                break;
            }
            plat_dispatch_message(msg);
        }
        // Sampled after the dispatch, because the message just handled may have changed it.
        trace.active = g_app_active != 0;
        if (!g_app_active) {
            // Nothing runs while inactive; a short sleep keeps the idle loop off the processor.
            plat_sleep_ms(1);
        } else if (g_restart_request) {
            g_restart_request = 0;
            // Runs between passes of the threads, so no thread is on a stack being reset. This
            // pass draws and builds nothing; the frame built before the restart is drawn by the
            // next one.
            plat_init_thread_stacks();
            start_game_thread();
            g_frame_deadline = plat_deadline_from(plat_tick_count(), PLAT_FIRST_FRAME_MICROS);
        } else {
            // A late pass skips the drawing but still runs the threads, so the game keeps its
            // speed and loses pictures instead.
            if (plat_tick_before(plat_tick_count(), g_frame_deadline)) {
                trace.overlay = draw_previous_frame();
                trace.drawn = true;
            }
            // The sound driver is serviced at least once per pass, late or not. The wait sleeps
            // in steps of a millisecond rather than spinning a core.
            for (;;) {
                plat_call_hook(g_game_hooks.update_sound);
                if (!plat_tick_before(plat_tick_count(), g_frame_deadline)) break;
                plat_sleep_ms(1);
            }
            const uint32_t now = plat_tick_count();
            // After a long stall (a slow disk, a debugger) catching up would race hundreds of
            // passes unseen and jump every timer: pacing starts again from now instead.
            if (static_cast<int32_t>(now - g_frame_deadline.ms) > PLAT_STALL_RESYNC_MS) {
                // The ordinary step below is still added, so the next deadline lies one frame
                // after now. At 334 ms late the loop still catches up; at 335 it starts afresh.
                g_frame_deadline = plat_deadline_from(now, 0);
                ++s_rate.resyncs;
            }
            if (now - s_rate.last_update > 1000) {
                s_rate.last_update = now;
                std::snprintf(s_rate.text, sizeof(s_rate.text),
                              s_rate.resyncs ? "Frame Rate = %u (resynchronised after a stall)"
                                             : "Frame Rate = %u",
                              s_rate.frames_drawn);
                s_rate.frames_drawn = 0;
                s_rate.resyncs = 0;
            }
            // Steps from the old deadline, not from now, so a slightly late pass is made up by a
            // shorter wait in the next.
            plat_deadline_add(&g_frame_deadline, PLAT_FRAME_MICROS);
            build_next_frame();
            if (g_paused) {
                draw_pause_prompt();
            } else {
                plat_run_threads();
                trace.threads_run = true;
            }
            // Must come after the threads or the prompt have added their primitives and before the
            // next pass walks the table.
            plat_link_layers_into_ot();
            ++g_frame_counter;
        }
        trace.deadline = g_frame_deadline;
        trace.ticks = plat_tick_count();
        if (g_frame_trace_hook) g_frame_trace_hook(trace);
    }
    shut_down();
    return status;
}
