// The SDL2 audio device: 44100 Hz 16-bit stereo, pulled by SDL's audio thread. SDL converts to
// whatever the hardware takes, so the mix never sees another format.
#include "platform/sound/mixer.h"

#include <SDL.h>

static SDL_AudioDeviceID s_device;

static void sdl_audio_callback(void*, Uint8* stream, int len) {
    plat_mix_render((int16_t*)stream, (uint32_t)len / 4);
}

static bool sdl_audio_open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = (int)MIX_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = sdl_audio_callback;
    SDL_AudioSpec have{};
    s_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (s_device == 0) {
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
