// SDL2 backend: the 640 x 480 window (or desktop full screen, scaled and letterboxed), window
// events as messages, the keyboard by scan code and the first joystick. Audio is opened
// elsewhere, on its own subsystem.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/backend.h"

namespace {

// The same mask serves init and quit. SDL counts the users of each subsystem, so quitting these
// leaves audio, opened elsewhere, running.
constexpr Uint32 k_subsystems = SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_EVENTS;

// Owns the SDL objects. A null pointer means not made, and most functions here test for it, so
// calls before sdl_open or after sdl_close do nothing harmful to them.
struct SdlState {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    // Format and size the texture was made for; sdl_present compares them with each picture.
    Uint32 texture_format = 0;
    int texture_w = 0;
    int texture_h = 0;
    SDL_Joystick* joystick = nullptr;
    // Lets sdl_joystick_name try to open a device once only, instead of at each call without a
    // joystick.
    bool joystick_looked_for = false;
    // The mode last set, so that sdl_set_window leaves full screen only when it was in it.
    bool fullscreen = false;
};

SdlState s_sdl;

// A scripted run's input, keyed by pass.
struct ScriptedKey {
    uint32_t pass;
    uint8_t code;
    bool down;
};
struct ScriptedMessage {
    uint32_t pass;
    PlatMessage message;
};
// Kept apart from SdlState, which sdl_close clears: a script may be set up before the window is
// opened and outlasts its closing.
struct SdlScript {
    uint32_t pass = 0;
    std::vector<ScriptedKey> keys;
    std::vector<ScriptedMessage> messages;  // in posting order
};
SdlScript s_script;

// SDL's physical scancodes to the keyboard's set-1 scan codes (extended keys + 0x80), so the
// key table means the same keys on every layout.
struct ScanMap {
    SDL_Scancode sdl;
    uint8_t code;
};

// An extended key shares its base code with another key: Enter is 0x1C and the keypad's Enter 0x1C
// + 0x80 = 0x9C. A key missing from this table never reads as down in sdl_read_keys.
const ScanMap k_scan_map[] = {
    {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04}, {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08}, {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13}, {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17}, {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D}, {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25}, {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49}, {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D}, {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58}, {SDL_SCANCODE_KP_ENTER, 0x9C},
    {SDL_SCANCODE_RCTRL, 0x9D}, {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_RALT, 0xB8}, {SDL_SCANCODE_PAUSE, 0xC5}, {SDL_SCANCODE_HOME, 0xC7},
    {SDL_SCANCODE_UP, 0xC8}, {SDL_SCANCODE_PAGEUP, 0xC9}, {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD}, {SDL_SCANCODE_END, 0xCF}, {SDL_SCANCODE_DOWN, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_INSERT, 0xD2}, {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB}, {SDL_SCANCODE_RGUI, 0xDC}, {SDL_SCANCODE_APPLICATION, 0xDD},
};

// Both Alt keys give one code. Any other key still makes a message, so the receiver learns that
// something was pressed but not what.
int32_t function_key(SDL_Scancode sc) {
    switch (sc) {
        case SDL_SCANCODE_F7: return PLAT_KEY_F7;
        case SDL_SCANCODE_F8: return PLAT_KEY_F8;
        case SDL_SCANCODE_F9: return PLAT_KEY_F9;
        case SDL_SCANCODE_F10: return PLAT_KEY_F10;
        case SDL_SCANCODE_F11: return PLAT_KEY_F11;
        case SDL_SCANCODE_F12: return PLAT_KEY_F12;
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT: return PLAT_KEY_ALT;
        default: return PLAT_KEY_OTHER;
    }
}

// Drivers that show nothing: taken only when the player names one in SDL_VIDEODRIVER, as SDL
// falls back to them by itself when there is no display, and the window could then never be
// closed.
bool invisible_driver(const char* driver) {
    // No driver name at all counts as visible.
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Builds up in order: subsystems, window, renderer. Each failure undoes the earlier steps before
// returning false, so a failed open leaves nothing to close.
bool sdl_open() {
    if (SDL_InitSubSystem(k_subsystems) != 0) {
        std::fprintf(stderr, "tarn: no window can be made: %s\n", SDL_GetError());
        return false;
    }
    const char* named = SDL_getenv("SDL_VIDEODRIVER");
    // Known only once the video subsystem has started, which is why the check follows the init and
    // has to undo it.
    const char* driver = SDL_GetCurrentVideoDriver();
    if ((!named || !*named) && invisible_driver(driver)) {
        std::fprintf(stderr,
                     "tarn: no display to show a window on (SDL found only its \"%s\" video driver); "
                     "set DISPLAY, or TARN_BACKEND=headless\n",
                     driver);
        SDL_QuitSubSystem(k_subsystems);
        return false;
    }
    SDL_DisableScreenSaver();
    // Hidden and untitled for now: sdl_set_window gives the window its real size and shows it, so
    // the player does not see it jump.
    s_sdl.window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                    SDL_WINDOW_HIDDEN);
    if (!s_sdl.window) {
        std::fprintf(stderr, "tarn: no window can be made: %s\n", SDL_GetError());
        SDL_QuitSubSystem(k_subsystems);
        return false;
    }
    s_sdl.renderer = SDL_CreateRenderer(s_sdl.window, -1, 0);
    // The first try lets SDL pick any renderer; the second asks for the software one, which needs
    // no graphics acceleration.
    if (!s_sdl.renderer) s_sdl.renderer = SDL_CreateRenderer(s_sdl.window, -1, SDL_RENDERER_SOFTWARE);
    if (!s_sdl.renderer) {
        std::fprintf(stderr, "tarn: no renderer for the window: %s\n", SDL_GetError());
        SDL_DestroyWindow(s_sdl.window);
        s_sdl.window = nullptr;
        SDL_QuitSubSystem(k_subsystems);
        return false;
    }
    // The picture keeps its 4:3 shape in any window size: scaled, with black bars.
    SDL_RenderSetLogicalSize(s_sdl.renderer, 640, 480);
    // This colour stays set, so each later clear in sdl_present paints the bars black too.
    SDL_SetRenderDrawColor(s_sdl.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s_sdl.renderer);
    return true;
}

// Takes things down in the reverse order of their making: the texture belongs to the renderer and
// the renderer to the window. Each pointer is tested, so a partly filled state can be closed as
// well.
void sdl_close() {
    if (s_sdl.joystick) SDL_JoystickClose(s_sdl.joystick);
    if (s_sdl.texture) SDL_DestroyTexture(s_sdl.texture);
    if (s_sdl.renderer) SDL_DestroyRenderer(s_sdl.renderer);
    if (s_sdl.window) SDL_DestroyWindow(s_sdl.window);
    if (SDL_WasInit(k_subsystems)) SDL_QuitSubSystem(k_subsystems);
    // Back to null pointers, and the next sdl_joystick_name looks for a device again.
    s_sdl = SdlState{};
}

void sdl_begin_pass(uint32_t pass) { s_script.pass = pass; }

// Scripted messages that are due come first, one per call, in posting order. Then SDL's queue is
// read until an event means something to the game; the others are dropped on the way, so false
// says that both sources have run dry.
bool sdl_poll_message(PlatMessage* out) {
    for (size_t i = 0; i < s_script.messages.size(); ++i) {
        if (s_script.messages[i].pass <= s_script.pass) {
            *out = s_script.messages[i].message;
            s_script.messages.erase(s_script.messages.begin() + static_cast<long>(i));
            return true;
        }
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            // When the only window is closed, SDL by default queues a quit event besides the
            // window's close event, so PLAT_MSG_DESTROY can arrive twice for one click.
            case SDL_QUIT:
                *out = {PLAT_MSG_DESTROY, 0, 0};
                return true;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        *out = {PLAT_MSG_DESTROY, 0, 0};
                        return true;
                    case SDL_WINDOWEVENT_MOVED:
                        *out = {PLAT_MSG_MOVE, e.window.data1, e.window.data2};
                        return true;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        *out = {PLAT_MSG_ACTIVATE, 1, 0};
                        return true;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        *out = {PLAT_MSG_ACTIVATE, 0, 0};
                        return true;
                    default: break;
                }
                break;
            case SDL_KEYDOWN:
                // Held keys repeat; the function keys act once per press.
                if (e.key.repeat) break;
                *out = {PLAT_MSG_KEYDOWN, function_key(e.key.keysym.scancode), 0};
                return true;
            // The right button is 1; every other button, the middle one included, is 0.
            case SDL_MOUSEBUTTONDOWN:
                *out = {PLAT_MSG_MOUSEDOWN, e.button.button == SDL_BUTTON_RIGHT ? 1 : 0, 0};
                return true;
            default: break;
        }
    }
    return false;
}

uint32_t sdl_ticks() { return SDL_GetTicks(); }
void sdl_sleep(uint32_t ms) { SDL_Delay(ms); }

void sdl_read_keys(uint8_t keys[256]) {
    std::memset(keys, 0, 256);
    // Brings the key state up to date without taking events off the queue, so sdl_poll_message
    // still gets them.
    SDL_PumpEvents();
    int n = 0;
    // The array belongs to SDL and must not be freed; n is its length, checked below before each
    // lookup.
    const Uint8* state = SDL_GetKeyboardState(&n);
    for (const ScanMap& m : k_scan_map) {
        if (m.sdl < n && state[m.sdl]) keys[m.code] = 0x80;
    }
    // A scripted key is down from its down event until its up event; the keyboard still counts.
    uint8_t scripted[256] = {};
    // Applied in the order they were added, so the events of one key need adding in pass order.
    // Down at pass 10 and up at 12 gives down in passes 10 and 11.
    for (const ScriptedKey& k : s_script.keys) {
        if (k.pass <= s_script.pass) scripted[k.code] = k.down ? 0x80 : 0;
    }
    // Merged with OR: a scripted release does not lift a key the player is holding.
    for (int i = 0; i < 256; ++i) keys[i] |= scripted[i];
}

// Keeps a joystick that is still attached, even if others are plugged in. Otherwise the dead
// handle is closed first and the first device opened in its place; false when there is none.
bool sdl_acquire_joystick() {
    if (s_sdl.joystick && SDL_JoystickGetAttached(s_sdl.joystick)) return true;
    if (s_sdl.joystick) SDL_JoystickClose(s_sdl.joystick);
    s_sdl.joystick = SDL_NumJoysticks() > 0 ? SDL_JoystickOpen(0) : nullptr;
    return s_sdl.joystick != nullptr;
}

// The first call opens the device as a side effect, which is what lets sdl_read_joystick work.
// After that only sdl_acquire_joystick finds a joystick plugged in later.
const char* sdl_joystick_name() {
    if (!s_sdl.joystick_looked_for) {
        s_sdl.joystick_looked_for = true;
        sdl_acquire_joystick();
    }
    return s_sdl.joystick ? SDL_JoystickName(s_sdl.joystick) : nullptr;
}

// Widened to 32 bits before the multiplication, which would not fit in 16. An axis at 16384 gives
// 16384000 / 32767 = 500, and the lowest value, -32768, comes out as -1000.
int32_t scale_axis(Sint16 v) {
    return std::clamp(static_cast<int32_t>(v) * 1000 / 32767, -1000, 1000);
}

bool sdl_read_joystick(PlatJoystick* out) {
    *out = PlatJoystick{};
    // Does not try to open anything: the caller calls acquire_joystick after a false. The output
    // was cleared above, so a lost joystick reads as absent, centred and with no button down.
    if (!s_sdl.joystick || !SDL_JoystickGetAttached(s_sdl.joystick)) return false;
    // Refreshes the axes and buttons here, so the reading does not depend on when events were last
    // polled.
    SDL_JoystickUpdate();
    out->present = true;
    out->x = scale_axis(SDL_JoystickGetAxis(s_sdl.joystick, 0));
    out->y = scale_axis(SDL_JoystickGetAxis(s_sdl.joystick, 1));
    // Buttons past the 32nd are ignored; entries past the device's own count stay 0 from the
    // clearing above.
    const int buttons = std::min(SDL_JoystickNumButtons(s_sdl.joystick), PLAT_JOY_MAX_BUTTONS);
    for (int i = 0; i < buttons; ++i) {
        out->buttons[i] = SDL_JoystickGetButton(s_sdl.joystick, i) ? uint8_t{0x80} : uint8_t{0};
    }
    return true;
}

Uint32 sdl_format(uint8_t format) {
    // In the order of PlatPixelFormat. SDL names its 24-bit formats by byte order but its 32-bit
    // ones from the high bits down: b, g, r in memory is BGR24, while b, g, r, x is RGB888 on a
    // little-endian machine.
    static const Uint32 k_formats[] = {
        SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGB555, SDL_PIXELFORMAT_BGR24,
        SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_BGR565, SDL_PIXELFORMAT_BGR555,
        SDL_PIXELFORMAT_RGB24,  SDL_PIXELFORMAT_BGR888,
    };
    return format < 8 ? k_formats[format] : Uint32{SDL_PIXELFORMAT_UNKNOWN};
}

void sdl_present(const PlatImage& image) {
    if (!s_sdl.renderer) return;
    const Uint32 format = sdl_format(image.format);
    if (format == SDL_PIXELFORMAT_UNKNOWN || image.width <= 0 || image.height <= 0) return;
    // The texture is reused while format and size stay the same; only a change costs a new one. If
    // creation fails, the null texture brings the next picture here again for another try.
    if (!s_sdl.texture || s_sdl.texture_format != format || s_sdl.texture_w != image.width ||
        s_sdl.texture_h != image.height) {
        if (s_sdl.texture) SDL_DestroyTexture(s_sdl.texture);
        s_sdl.texture = SDL_CreateTexture(s_sdl.renderer, format, SDL_TEXTUREACCESS_STREAMING,
                                          image.width, image.height);
        s_sdl.texture_format = format;
        s_sdl.texture_w = image.width;
        s_sdl.texture_h = image.height;
        if (!s_sdl.texture) return;
    }
    // Copies the pixels, so the caller may reuse its buffer at once; the pitch lets rows carry
    // padding.
    SDL_UpdateTexture(s_sdl.texture, nullptr, image.pixels, image.pitch);
    // Needed for every picture: after a present the back buffer's content is undefined, and the
    // copy below does not cover the bars.
    SDL_RenderClear(s_sdl.renderer);
    // With no rectangles given, the whole picture fills the 640 x 480 logical area, so a 320 x 240
    // picture appears at the same size.
    SDL_RenderCopy(s_sdl.renderer, s_sdl.texture, nullptr, nullptr);
    SDL_RenderPresent(s_sdl.renderer);
}

void sdl_message_box(const char* text, const char* caption) {
    // Works without an initialised video subsystem, and falls back to standard error.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, s_sdl.window) != 0) {
        std::fprintf(stderr, "tarn: [%s] %s\n", caption, text);
    }
}

void sdl_desktop_mode(int* w, int* h, int* depth) {
    SDL_DisplayMode mode;
    // May be asked before sdl_open: video is then started for this query alone and stopped again
    // at the end.
    const bool was = SDL_WasInit(SDL_INIT_VIDEO);
    if (!was) SDL_InitSubSystem(SDL_INIT_VIDEO);
    // When the query fails, 1024 x 768 at 32 bits is answered, so the outputs are set either way.
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        *w = mode.w;
        *h = mode.h;
        *depth = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
        // A mode without alpha counts 24 colour bits though each pixel takes 4 bytes; it is
        // reported as 32, the depth it occupies.
        if (*depth == 24 && SDL_BYTESPERPIXEL(mode.format) == 4) *depth = 32;
    } else {
        *w = 1024;
        *h = 768;
        *depth = 32;
    }
    if (!was) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void sdl_set_window(int width, int height, bool fullscreen) {
    if (!s_sdl.window) return;
    if (fullscreen) {
        // Full screen at the desktop's own resolution: width and height are not used, and the
        // renderer's logical size does the scaling.
        SDL_SetWindowFullscreen(s_sdl.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        // Full screen has to end before the new size and position are set, as they are meant for
        // the ordinary window.
        if (s_sdl.fullscreen) SDL_SetWindowFullscreen(s_sdl.window, 0);
        SDL_SetWindowSize(s_sdl.window, width, height);
        SDL_SetWindowPosition(s_sdl.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    s_sdl.fullscreen = fullscreen;
    // The window was created hidden, so it stays unseen after sdl_open until this function is
    // called.
    SDL_ShowWindow(s_sdl.window);
    SDL_RaiseWindow(s_sdl.window);
}

void sdl_set_title(const char* utf8) {
    if (s_sdl.window) SDL_SetWindowTitle(s_sdl.window, utf8);
}

void sdl_show_cursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

// Destroys nothing: the pushed event comes back through sdl_poll_message as PLAT_MSG_DESTROY, the
// same path as the player's own closing. SDL copies the event, so a local one will do.
void sdl_close_window() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = s_sdl.window ? SDL_GetWindowID(s_sdl.window) : 0;
    SDL_PushEvent(&e);
}

}  // namespace

void plat_sdl_script_key(uint32_t pass, uint8_t code, bool down) { s_script.keys.push_back({pass, code, down}); }
void plat_sdl_script_post(uint32_t pass, PlatMessage message) { s_script.messages.push_back({pass, message}); }

// Filled by position: a field added to PlatBackend needs its function at the same place here and
// in the headless table.
const PlatBackend g_sdl_backend = {
    "sdl",           sdl_open,          sdl_close,        sdl_begin_pass,
    sdl_poll_message, sdl_ticks,        sdl_sleep,        sdl_read_keys,
    sdl_read_joystick, sdl_acquire_joystick, sdl_joystick_name, sdl_present,
    sdl_message_box, sdl_desktop_mode,  sdl_set_window,   sdl_set_title,
    sdl_show_cursor, sdl_close_window,
};
