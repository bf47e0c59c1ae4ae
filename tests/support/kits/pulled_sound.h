// The sound output on the pulled device, as the sound tests start it.
#pragma once

#include <cstdlib>

#include "platform/sound/mixer.h"
#include "platform/sound/sound_output.h"

// Closes any device, forgets audio settings from the environment and opens the pulled device;
// false when it cannot be opened.
inline bool open_pulled_sound() {
    plat_shutdown_sound();
    unsetenv("TARN_AUDIO");
    unsetenv("TARN_AUDIO_WAV");
    return plat_init_sound(nullptr) == 0;
}

// Mixer buffers in use.
inline int mix_buffers_in_use() {
    int n = 0;
    for (const MixBuffer& b : g_mix_buffers) n += b.in_use;
    return n;
}
