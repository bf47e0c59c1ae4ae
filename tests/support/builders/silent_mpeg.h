// Silent MPEG audio for tests that need a playable file but not a sound: no encoder needed.
#pragma once

#include <cstdint>
#include <vector>

// `count` silent MPEG-1 Layer III frames, 44100 Hz mono at 128 kbit/s: a header and zeros (no
// side information, no main data), 417 bytes each, 1152 samples each.
inline std::vector<uint8_t> silent_frames(int count) {
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i) {
        std::vector<uint8_t> frame(417, 0);
        frame[0] = 0xFF;
        frame[1] = 0xFB;  // sync, MPEG-1, Layer III, no CRC
        frame[2] = 0x90;  // 128 kbit/s, 44100 Hz, no padding
        frame[3] = 0xC0;  // mono
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}
