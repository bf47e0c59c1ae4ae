// Program entry, the main window's procedure and the 30 fps frame loop.
//
// plat_win_main finds the data root, opens the window, reads the configuration, plays the intro
// movies, creates the rendering device, initialises the engine and then runs one pass after
// another until the program ends. Each pass takes at most one window message, draws the frame
// the previous pass built (unless the pass is late), waits for the frame deadline while the
// sound driver services the music, and runs every cooperative thread one slice.
#pragma once

#include <cstdint>

#include "platform/window.h"

// Frame pacing: 33.334 ms per frame, held as whole milliseconds of the wrapping tick counter
// and the thousandths of a millisecond beyond them.
struct FrameDeadline {
    uint32_t ms;
    uint32_t micro;  // 0 .. 999
};

constexpr uint32_t PLAT_FRAME_MICROS = 33334;
// The first deadline, at start-up, at a restart and on activation.
constexpr uint32_t PLAT_FIRST_FRAME_MICROS = 33340;
constexpr uint32_t PLAT_TIMED_MESSAGE_FRAMES = 120;
// A pass this far behind its deadline (about ten frames) re-synchronises instead of catching up.
constexpr int32_t PLAT_STALL_RESYNC_MS = 334;

struct TimedMessage {
    const char* text;
    uint32_t frames;
};

struct DesktopSize {
    int width;
    int height;
    int depth;  // bits per pixel
};

extern void* g_hinstance;
extern PlatWindow g_hwnd;
extern int g_fullscreen;
extern int g_device_index;
extern DesktopSize g_desktop_size;
extern uint8_t g_quit;
extern int g_quit_status;  // the exit status a quit through g_quit ends with (0: a normal quit)
extern uint8_t g_paused;
extern uint8_t g_app_active;
extern uint8_t g_restart_request;
extern uint8_t g_was_deactivated;
extern TimedMessage g_timed_message;
extern int g_show_frame_rate;
extern FrameDeadline g_frame_deadline;
extern uint32_t g_frame_counter;

// The pause prompt's two pairs of lines in the game's glyph code: pair 0 while the title
// picture is not on screen, pair 1 while it is. They come with the game's data (the table file
// below, read by the game's start-up); a line that has not been given is not drawn.
extern const uint8_t* g_pause_prompt[2][2];
// Four records of game text: pair 0 lines 1 and 2, then pair 1 lines 1 and 2; a text of the
// full size needs no terminating zero.
constexpr const char* PAUSE_PROMPT_TABLE_FILE = "TABLES\\PAUSE.TBL";
constexpr int PAUSE_PROMPT_TEXT_SIZE = 128;

// What one pass did, for tests and the headless run's log.
struct FramePassTrace {
    uint32_t pass;
    bool active;        // false: an inactive pass (messages only)
    bool drawn;         // false: late (or inactive, or a restart pass)
    bool threads_run;
    bool pads_read;
    bool message_taken;
    const char* overlay;     // the overlay line drawn, when one was
    uint32_t message;   // the message taken, when one was
    FrameDeadline deadline;  // after the pass
    uint32_t ticks;          // tick count at the end of the pass
};
using FrameTraceHook = void (*)(const FramePassTrace& trace);
extern FrameTraceHook g_frame_trace_hook;

// How the program ends: its exit status. A normal quit (the window closed, the quit key, a
// quit message) is 0, so that scripts can tell it from a failure.
enum PlatExit : int {
    PLAT_EXIT_OK = 0,
    PLAT_EXIT_NO_DATA = 2,       // no data root: the insert-disc box was shown
    PLAT_EXIT_WINDOW_CLASS = 3,  // the window class could not be registered
    PLAT_EXIT_GRAPHICS = 4,      // no rendering device could be made: the numbered box was shown
};

// The names start-up probes the data root with: a file of the data in the current directory,
// the program itself on a disc.
constexpr const char* PLAT_DATA_PROBE = "KOSTAN.AVI";
constexpr const char* PLAT_PROGRAM_NAME = "TARN.EXE";

// Runs the program; the result is its exit status (PlatExit, or the code of a quit message).
int plat_win_main(void* instance, void* previous_instance, const char* command_line, int show);
intptr_t plat_window_proc(PlatWindow window, uint32_t message, uint32_t wparam, int32_t lparam);
void plat_update_cursor();
void plat_init_engine();
// The two frame records with their environments, cleared tables and empty lists.
void plat_init_frame_records();
void plat_read_pads();
// Full screen: the whole desktop from 0, 0; windowed: 640 x 480 centred on the desktop.
void plat_place_main_window(PlatWindow window);

// Deadline arithmetic, on the signed 32-bit difference so that the tick wrap is harmless.
bool plat_tick_before(uint32_t ticks, const FrameDeadline& deadline);
void plat_deadline_add(FrameDeadline* deadline, uint32_t micros);
FrameDeadline plat_deadline_from(uint32_t ticks, uint32_t micros);

// The frame-rate line as last formatted (empty before the first second has passed).
const char* plat_frame_rate_text();

// Back to the state before start-up (tests run plat_win_main more than once).
void plat_reset_frame_loop_state();
void plat_reset_cursor_state();
