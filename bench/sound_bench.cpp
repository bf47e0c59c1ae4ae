#include <benchmark/benchmark.h>

#include "platform/sound/sound_output.h"
#include "support/builders/mp3_tone.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t k_pull = 1024;  // frames per pull, as an SDL callback asks

// A 22050 Hz mono 16-bit wave of one second: the voices resample it.
std::vector<uint8_t> voice_wave() {
    std::vector<uint8_t> w = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                              16, 0, 0, 0, 1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0,
                              2, 0, 16, 0, 'd', 'a', 't', 'a', 0x44, 0xAC, 0, 0};
    for (int i = 0; i < 22050; ++i) {
        int16_t s = (int16_t)((i * 97) % 16000 - 8000);
        w.push_back((uint8_t)s);
        w.push_back((uint8_t)((uint16_t)s >> 8));
    }
    return w;
}

void open_sound() {
    plat_shutdown_sound();
    setenv("TARN_AUDIO", "pull", 1);
    plat_init_sound(nullptr);
}

// One second of output: the looping music decoded and streamed, and eight looping voices at
// different rates and volumes mixed over it.
void BM_MusicAndEightVoicesOneSecond(benchmark::State& state) {
    open_sound();
    std::vector<uint8_t> music = mp3_tone(44100, 2, 3.0, 440, 3000);
    std::vector<uint8_t> wave = voice_wave();
    for (int v = 0; v < 8; ++v) {
        MixBuffer* b = plat_create_sample_buffer((const WaveImage*)wave.data(), (uint32_t)wave.size());
        if (!b) {
            state.SkipWithError("no voice buffer");
            return;
        }
        plat_set_sample_volume(b, 127 - 10 * v);
        plat_play_sample(b, true, 11025 + 4000 * v);
    }
    plat_set_music_volume(100.0f);
    plat_start_music(music.data(), (uint32_t)music.size(), true);
    if (!plat_music_playing()) {
        state.SkipWithError("no music");
        return;
    }
    std::vector<int16_t> out(2 * k_pull);
    for (auto _ : state) {
        for (uint32_t at = 0; at < MIX_RATE; at += k_pull) {
            plat_mix_pull(out.data(), k_pull);
            plat_service_music();
        }
        benchmark::DoNotOptimize(out.data());
    }
    plat_shutdown_sound();
}
BENCHMARK(BM_MusicAndEightVoicesOneSecond)->Unit(benchmark::kMillisecond);

// The decoding alone: one second of 44100 Hz stereo music.
void BM_DecodeOneSecond(benchmark::State& state) {
    std::vector<uint8_t> music = mp3_tone(44100, 2, 1.0, 440, 3000);
    for (auto _ : state) {
        MpegDecoder* d = plat_mpeg_open(music.data(), (uint32_t)music.size());
        const uint8_t* pcm;
        uint32_t bytes;
        while (plat_mpeg_decode_frame(d, &pcm, &bytes) == MPEG_FRAME) benchmark::DoNotOptimize(pcm);
        plat_mpeg_close(d);
    }
}
BENCHMARK(BM_DecodeOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
