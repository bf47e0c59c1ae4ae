// The RIFF/WAVE chunk walk: the input is a wave image in a buffer of exactly its size, made into
// a sample buffer and the one-shot wave on the pull device, and a little of each is mixed.
#include <cstdlib>
#include <cstring>

#include "platform/sound/mixer.h"
#include "platform/sound/sound_output.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TARN_AUDIO", "pull", 1);
    return plat_init_sound(nullptr) == 0 ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t* image = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    std::memcpy(image, data, size);
    const WaveImage* wave = reinterpret_cast<const WaveImage*>(image);
    const uint32_t bytes = static_cast<uint32_t>(size);

    const uint8_t* samples = nullptr;
    plat_find_wave_data(wave, bytes, &samples);
    static int16_t out[2 * 512];
    if (MixBuffer* buffer = plat_create_sample_buffer(wave, bytes)) {
        plat_play_sample(buffer, true, 0);
        plat_mix_pull(out, 512);
        plat_release_sample(buffer);
    }
    if (plat_play_wave_once(wave, bytes) == 0) plat_mix_pull(out, 512);
    plat_release_wave();
    std::free(image);
    return 0;
}
