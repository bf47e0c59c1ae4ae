// The SDL2 audio device: 44100 Hz 16-bit stereo, pulled by SDL's audio thread. SDL converts to
// whatever the hardware takes, so the mix never sees another format.
#include "platform/sound/mixer.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>

static SDL_AudioDeviceID s_device;

// ALSA's library reports every step of a failed open on standard error (16 lines with no sound
// card). SDL loads it at run time, so its handler is replaced the same way, by a quiet one,
// before SDL opens it; our own line below says what it means.
static void alsa_quiet_handler(const char*, int, const char*, int, const char*, ...) {}
static void alsa_silence_errors() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa) alsa = dlopen("libasound.so.2", RTLD_LAZY);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(alsa_quiet_handler);
    // Kept loaded: SDL opens the same library and the handler must stay in place.
}

static void sdl_audio_callback(void*, Uint8* stream, int len) {
    plat_mix_render((int16_t*)stream, (uint32_t)len / 4);
}

// Said once: the movie and the game each try to open the device.
static bool sdl_audio_fail(const char* why) {
    static bool said;
    if (said) return false;
    said = true;
    std::fprintf(stderr, "tarn: no sound device (%s): the game runs silent\n", why && *why ? why : "none found");
    return false;
}

static bool sdl_audio_open() {
    alsa_silence_errors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return sdl_audio_fail(SDL_GetError());
    SDL_AudioSpec want{};
    want.freq = (int)MIX_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = sdl_audio_callback;
    SDL_AudioSpec have{};
    s_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (s_device == 0) {
        sdl_audio_fail(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(s_device, 0);
    return true;
}

static void sdl_audio_close() {
    if (s_device == 0) return;
    SDL_CloseAudioDevice(s_device);
    s_device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

static void sdl_audio_lock() { SDL_LockAudioDevice(s_device); }
static void sdl_audio_unlock() { SDL_UnlockAudioDevice(s_device); }

const MixDevice g_sdl_mix_device = {"sdl", sdl_audio_open, sdl_audio_close, sdl_audio_lock,
                                    sdl_audio_unlock};
