// The OpenGL device's context: one for the run, on a hidden window of SDL's video driver, kept
// until the program ends. With a window system (the SDL backend) that is the backend's own video
// driver; without one (headless runs, tests, CI) SDL's offscreen driver makes the context
// through EGL with no display at all, which Mesa's software renderer serves on a machine with no
// graphics card. OpenGL 3.3 core is asked for first, OpenGL ES 3.0 after it.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>

#include "platform/gfx/gl_functions.h"

GlFunctions g_gl;

namespace {

struct GlContext {
    bool tried;
    bool made;
    bool es;
    SDL_Window* window;
    SDL_GLContext context;
};
GlContext s_context;

bool load_functions() {
#define TARN_GL_LOAD(type, name)                                                  \
    g_gl.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));        \
    if (!g_gl.name) return false;
    TARN_GL_FUNCTIONS(TARN_GL_LOAD)
#undef TARN_GL_LOAD
    return true;
}

// The video subsystem, taken once more for the context: a backend that quits its own share
// leaves the context's window standing. Without a window system, the offscreen driver.
bool take_video() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // An override: a driver named in the environment would need a display that is not there.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    const bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return ok;
}

bool make(bool es) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    // The device draws into a framebuffer of its own; the window's buffer is never shown.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 0);
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    SDL_GL_ResetAttributes();  // what other windows of the run are made with
    if (!context || SDL_GL_MakeCurrent(window, context) != 0 || !load_functions()) {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        return false;
    }
    // A context of a lower version than asked is no use: its shaders would not compile.
    const char* version = reinterpret_cast<const char*>(g_gl.GetString(GL_VERSION));
    const std::string v = version ? version : "";
    const size_t at = es ? v.find("OpenGL ES ") : 0;
    const int major = at == std::string::npos ? 0 : std::atoi(v.c_str() + at + (es ? 10 : 0));
    if (major < 3) {
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        return false;
    }
    s_context.window = window;
    s_context.context = context;
    s_context.es = es;
    return true;
}

}  // namespace

bool plat_gl_context(bool* es) {
    if (!s_context.tried) {
        s_context.tried = true;
        if (take_video()) {
            s_context.made = make(false) || make(true);
            if (!s_context.made) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
    if (es) *es = s_context.es;
    return s_context.made;
}

#if defined(__SANITIZE_ADDRESS__)
// The OpenGL driver and its shader compiler keep allocations they never free; with the context
// kept for the run they stay loaded, so the leak check can tell them from ours by library.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libLLVM\nleak:libEGL_mesa.so\nleak:libGLX_mesa.so\nleak:libglapi.so\n";
}
#endif

bool plat_gl_make_current() {
    if (!s_context.made) return false;
    if (SDL_GL_GetCurrentContext() == s_context.context) return true;
    return SDL_GL_MakeCurrent(s_context.window, s_context.context) == 0;
}
