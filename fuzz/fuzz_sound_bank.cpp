// The sound-bank chunk install. Input: the bank number byte, then the chunk payload (the 896-byte
// head and the wave images) in a buffer of exactly its size; then every cue of the bank is
// played and a little of the mix pulled.
#include <cstdlib>
#include <cstring>

#include "core/media/sound_driver.h"
#include "platform/sound/mixer.h"
#include "platform/sound/sound_output.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TARN_AUDIO", "pull", 1);
    return plat_init_sound(nullptr) == 0 ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint32_t bank = data[0];
    const size_t payload_size = size - 1;
    uint8_t* payload = static_cast<uint8_t*>(std::malloc(payload_size ? payload_size : 1));
    std::memcpy(payload, data + 1, payload_size);
    sys_install_sound_bank(bank, payload, static_cast<uint32_t>(payload_size));
    std::free(payload);  // the driver keeps its own copy

    static int16_t out[2 * 256];
    for (uint32_t cue = 0; cue < SOUND_CUE_COUNT; ++cue) {
        sys_play_sound_effect(static_cast<uint16_t>((bank & 15) << 8 | cue));
        plat_mix_pull(out, 64);
    }
    sys_stop_sound_effects();
    sys_reset_sound_driver();
    return 0;
}
