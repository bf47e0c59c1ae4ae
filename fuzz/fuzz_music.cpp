// The music decoder on arbitrary bytes: decode to the end (or an error), rewind, decode again;
// then the same bytes as a looping music stream on the pull device, which fills both halves.
#include <cstdlib>
#include <cstring>

#include "platform/sound/mpeg_audio.h"
#include "platform/sound/sound_output.h"

// Enough frames to cover any input the fuzzer makes, few enough to keep every run short.
constexpr int k_max_frames = 4000;

static void decode_all(MpegDecoder* d) {
    const uint8_t* pcm;
    uint32_t bytes;
    volatile uint32_t sum = 0;  // touches every byte delivered
    for (int i = 0; i < k_max_frames && plat_mpeg_decode_frame(d, &pcm, &bytes) == MPEG_FRAME; ++i) {
        for (uint32_t k = 0; k < bytes; ++k) sum = sum + pcm[k];
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TARN_AUDIO", "pull", 1);
    return plat_init_sound(nullptr) == 0 ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t* image = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    std::memcpy(image, data, size);
    if (MpegDecoder* d = plat_mpeg_open(image, static_cast<uint32_t>(size))) {
        decode_all(d);
        if (plat_mpeg_rewind(d)) decode_all(d);
        plat_mpeg_close(d);
    }
    plat_start_music(image, static_cast<uint32_t>(size), true);
    plat_close_music();
    std::free(image);
    return 0;
}
