// Encodes a sine tone (plus optional noise) to MPEG audio at test time with libmp3lame, with the
// encoder's tag frame so the decoder trims the encoder's delay and padding. Link libmp3lame.
#pragma once

#include <lame/lame.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

inline std::vector<uint8_t> mp3_tone(int rate, int channels, double seconds, double hz,
                                     int noise = 0) {
    int n = (int)(rate * seconds);
    std::vector<short> left(n), right(n);
    uint32_t seed = 1;
    for (int i = 0; i < n; ++i) {
        seed = seed * 214013 + 2531011;
        int hiss = noise ? (int)((seed >> 16) % (2 * noise + 1)) - noise : 0;
        left[i] = (short)(std::lround(12000 * std::sin(2 * M_PI * hz * i / rate)) + hiss);
        right[i] = (short)(-left[i] / 2);
    }
    std::vector<uint8_t> out(n * 5 / 4 + 16384);
    lame_global_flags* gf = lame_init();
    lame_set_in_samplerate(gf, rate);
    lame_set_out_samplerate(gf, rate);
    lame_set_num_channels(gf, channels);
    lame_set_mode(gf, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(gf, rate >= 32000 ? 128 : 64);
    lame_set_bWriteVbrTag(gf, 1);
    lame_set_quality(gf, 7);
    int got = -1, flushed = -1;
    uint8_t tag[4096];
    size_t tag_size = 0;
    if (lame_init_params(gf) == 0) {
        got = lame_encode_buffer(gf, left.data(), right.data(), n, out.data(), (int)out.size());
        if (got >= 0) flushed = lame_encode_flush(gf, out.data() + got, (int)out.size() - got);
        tag_size = lame_get_lametag_frame(gf, tag, sizeof tag);
    }
    lame_close(gf);
    if (got < 0 || flushed < 0 || tag_size == 0 || tag_size > (size_t)(got + flushed)) return {};
    out.resize(got + flushed);
    std::memcpy(out.data(), tag, tag_size);  // the first frame was kept free for the tag
    return out;
}
