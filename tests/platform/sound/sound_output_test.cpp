/*
 * Plays wave images built in memory through the mixer and compares the pulled output sample by
 * sample, with no sound card needed. The fixture opens the pulled device before each test and
 * shuts the sound down afterwards. Tests of another setup shut it down first, set the environment
 * variables and initialise again, in that order. Output is interleaved, so frame n has its left
 * sample at index 2n and its right one at 2n + 1.
 */
#include "platform/sound/sound_output.h"
#include "support/kits/pulled_sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <time.h>
#include <vector>

namespace {

// A RIFF/WAVE image: the format chunk, any extra chunks, then (optionally) the data chunk.
struct WaveBuilder {
    // image() points into this vector, so a chunk added later can move the bytes and leave an
    // earlier pointer dangling.
    std::vector<uint8_t> bytes;

    // Low byte first, as RIFF stores its numbers, whatever the host's own byte order.
    void put16(uint32_t v) {
        bytes.push_back((uint8_t)v);
        bytes.push_back((uint8_t)(v >> 8));
    }
    void put32(uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    }
    // Copies exactly four characters and no terminator, so t must have at least four.
    void tag(const char* t) {
        for (int i = 0; i < 4; ++i) bytes.push_back((uint8_t)t[i]);
    }

    // Writes the first 36 bytes: 12 of RIFF header, 8 of chunk header and 16 of format. The first
    // chunk added afterwards therefore starts at offset 36.
    WaveBuilder(uint32_t channels, uint32_t bits, uint32_t rate, uint16_t format_tag = 1) {
        tag("RIFF");
        put32(0);
        tag("WAVE");
        tag("fmt ");
        put32(16);
        put16(format_tag);
        put16(channels);
        put32(rate);
        // Bytes per second, then bytes per frame: 44100 Hz stereo at 16 bits gives 176400 and 4.
        put32(rate * channels * bits / 8);
        put16(channels * bits / 8);
        put16(bits);
    }
    // Adds no pad byte after an odd body, so the next chunk follows at once. Returns the builder
    // so that calls can be chained.
    WaveBuilder& chunk(const char* t, const std::vector<uint8_t>& body) {
        tag(t);
        put32((uint32_t)body.size());
        bytes.insert(bytes.end(), body.begin(), body.end());
        return *this;
    }
    WaveBuilder& data16(const std::vector<int16_t>& samples) {
        std::vector<uint8_t> body;
        for (int16_t s : samples) {
            body.push_back((uint8_t)s);
            // Going through uint16_t keeps the sign out of the shift: -2000 is 0xF830 and is
            // stored as 0x30, 0xF8.
            body.push_back((uint8_t)((uint16_t)s >> 8));
        }
        return chunk("data", body);
    }
    const WaveImage* image() const { return (const WaveImage*)bytes.data(); }
    uint32_t size() const { return (uint32_t)bytes.size(); }
};

// Advances the mix by this many stereo frames; the next call goes on where this one stopped.
std::vector<int16_t> pull(uint32_t frames) {
    std::vector<int16_t> out(2 * frames);
    plat_mix_pull(out.data(), frames);
    return out;
}

class SoundOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(open_pulled_sound());
    }
    void TearDown() override {
        // Some tests have already shut the sound down themselves, so a second shutdown must do no
        // harm.
        plat_shutdown_sound();
        // The variables belong to the process and would otherwise decide the output of the tests
        // that follow.
        unsetenv("TARN_AUDIO");
        unsetenv("TARN_AUDIO_WAV");
    }
};

const std::vector<int16_t> k_ramp = {1000, 3000, -2000, 8000};

}  // namespace

TEST_F(SoundOutput, SamplePlaysAtItsFrequencyWithLinearInterpolation) {
    WaveBuilder w(1, 16, 11025);
    w.data16(k_ramp);
    MixBuffer* b = plat_create_sample_buffer(w.image(), w.size());
    ASSERT_NE(b, nullptr);

    plat_play_sample(b, false, 44100);  // one source frame per output frame
    std::vector<int16_t> out = pull(5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[2 * i], k_ramp[i]);
        EXPECT_EQ(out[2 * i + 1], k_ramp[i]);  // mono goes to both sides
    }
    // Past its last frame the voice adds silence and does not hold the last value.
    EXPECT_EQ(out[8], 0);

    plat_play_sample(b, false, 22050);  // half speed: every other frame lies between two
    out = pull(8);
    std::vector<int16_t> left;
    for (int i = 0; i < 8; ++i) left.push_back(out[2 * i]);
    // Odd frames are the mean of their neighbours: (1000 + 3000) / 2 = 2000 and (3000 - 2000) / 2
    // = 500. The last frame has no successor and repeats 8000.
    EXPECT_EQ(left, (std::vector<int16_t>{1000, 2000, 3000, 500, -2000, 3000, 8000, 8000}));
    EXPECT_FALSE(b->playing);

    plat_play_sample(b, false, 0);  // 0: the wave's own rate
    // 11025 Hz in a 44100 Hz mix moves a quarter frame at a time: 1000, then 1000 + 2000 / 4 =
    // 1500, and the second source frame comes at output frame 4.
    out = pull(16);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[2], 1500);
    EXPECT_EQ(out[8], 3000);
}

TEST_F(SoundOutput, EightBitStereoIsCentredAndKeepsItsSides) {
    WaveBuilder w(2, 8, 44100);
    w.chunk("data", {0x80, 0xFF, 0x00, 0x90});
    MixBuffer* b = plat_create_sample_buffer(w.image(), w.size());
    ASSERT_NE(b, nullptr);
    plat_play_sample(b, false, 44100);
    std::vector<int16_t> out = pull(2);
    // Eight-bit samples are unsigned around 0x80 and are scaled by 256: 0xFF becomes 127 * 256,
    // 0x00 becomes -128 * 256 and 0x90 becomes 16 * 256.
    EXPECT_EQ(out, (std::vector<int16_t>{0, 127 << 8, -128 << 8, 16 << 8}));
}

TEST_F(SoundOutput, LoopedSampleWrapsAndOnceSampleEnds) {
    WaveBuilder w(1, 16, 44100);
    w.data16(k_ramp);
    MixBuffer* b = plat_create_sample_buffer(w.image(), w.size());
    ASSERT_NE(b, nullptr);

    plat_play_sample(b, true, 44100);
    // Ten frames from a four-frame sample cross its end twice, and no silent frame may appear at
    // either seam.
    std::vector<int16_t> out = pull(10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(out[2 * i], k_ramp[i % 4]) << i;
    EXPECT_TRUE(b->playing);

    plat_stop_sample(b);
    EXPECT_EQ(pull(4), std::vector<int16_t>(8, 0));

    plat_play_sample(b, false, 44100);  // rewinds to the start
    out = pull(6);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[6], 8000);
    EXPECT_EQ(out[8], 0);
    EXPECT_FALSE(b->playing);

    plat_play_sample(b, true, 44100);
    // Released while it is still looping, so the release must also take the voice out of the mix.
    // The record is still read through b afterwards, to see that it is marked free.
    plat_release_sample(b);
    EXPECT_FALSE(b->in_use);
    EXPECT_EQ(pull(4), std::vector<int16_t>(8, 0));
}

TEST_F(SoundOutput, VolumeIsAttenuationInHundredthsOfADecibel) {
    struct Case {
        int32_t volume;
        int32_t attenuation;
    };
    // The scale is linear in the volume and drops the fraction: (64 - 127) * 10000 / 127 is
    // -4960.6 and gives -4960.
    for (Case c : {Case{127, 0}, Case{0, -10000}, Case{64, -4960}, Case{1, -9921}}) {
        EXPECT_EQ(plat_volume_attenuation((float)c.volume), c.attenuation) << c.volume;
    }

    WaveBuilder w(1, 16, 44100);
    w.data16({20000, -20000});
    MixBuffer* b = plat_create_sample_buffer(w.image(), w.size());
    ASSERT_NE(b, nullptr);
    plat_set_sample_volume(b, 64);
    EXPECT_EQ(b->attenuation, -4960);
    plat_play_sample(b, false, 44100);
    std::vector<int16_t> out = pull(2);
    // The gain is 10 to the power of attenuation / 2000. For -4960 that is about 0.0033, so 20000
    // comes out near 66.
    int expected = (int)std::lround(20000 * std::pow(10.0, -4960 / 2000.0));
    EXPECT_NEAR(out[0], expected, 1);
    EXPECT_NEAR(out[2], -expected, 1);

    plat_set_sample_volume(b, 0);
    plat_play_sample(b, false, 44100);
    // At -10000 the gain is 0.00001, and 20000 becomes 0.2, which must end as a plain zero.
    EXPECT_EQ(pull(2), std::vector<int16_t>(4, 0));
}

TEST_F(SoundOutput, VoicesAddAndClip) {
    WaveBuilder w(1, 16, 44100);
    w.data16({30000, -1000});
    // Two buffers made from one image are separate voices, each with its own position.
    MixBuffer* a = plat_create_sample_buffer(w.image(), w.size());
    MixBuffer* b = plat_create_sample_buffer(w.image(), w.size());
    plat_play_sample(a, false, 44100);
    plat_play_sample(b, false, 44100);
    std::vector<int16_t> out = pull(2);
    // 30000 + 30000 exceeds the 16-bit range and must stop at 32767 and not wrap to a negative
    // value.
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[2], -2000);
}

TEST_F(SoundOutput, DataChunkIsFoundWithinTheImageOnly) {
    WaveBuilder listed(1, 16, 44100);
    listed.chunk("LIST", {'I', 'N', 'F', 'O', 1, 2, 3}).data16(k_ramp);
    const uint8_t* data = nullptr;
    EXPECT_EQ(plat_find_wave_data(listed.image(), listed.size(), &data), 8u);
    // The 8 data bytes are the last in the image, so this also shows that the 7-byte LIST chunk
    // was stepped over by its exact length.
    EXPECT_EQ(data, listed.bytes.data() + listed.size() - 8);
    MixBuffer* b = plat_create_sample_buffer(listed.image(), listed.size());
    ASSERT_NE(b, nullptr);
    plat_play_sample(b, false, 44100);
    EXPECT_EQ(pull(1)[0], 1000);

    // Each is refused without reading past the image.
    WaveBuilder no_data(1, 16, 44100);
    no_data.chunk("LIST", {1, 2, 3, 4});
    WaveBuilder overrun(1, 16, 44100);
    overrun.data16(k_ramp);
    // The header still claims 8 data bytes but only 7 are left.
    overrun.bytes.resize(overrun.bytes.size() - 1);
    WaveBuilder huge_chunk(1, 16, 44100);
    huge_chunk.chunk("junk", {}).data16(k_ramp);
    // Byte 40 is the low byte of the first added chunk's size, since its tag takes bytes 36 to 39.
    huge_chunk.bytes[40] = 0xF0;  // "junk" size 0xF0: skips past the end
    WaveBuilder truncated_head(1, 16, 44100);
    // Cuts the image inside the 36 bytes of header that precede the first chunk.
    truncated_head.bytes.resize(30);
    // Format tag 2 is not plain PCM. Its data chunk is in order, so it is tried below on buffer
    // creation alone.
    WaveBuilder compressed(1, 16, 44100, 2);
    compressed.data16(k_ramp);
    // Compared again at the end, so that a refused image is seen to keep no buffer.
    int before = mix_buffers_in_use();
    for (const WaveBuilder* w : {&no_data, &overrun, &huge_chunk, &truncated_head}) {
        EXPECT_EQ(plat_find_wave_data(w->image(), w->size(), &data), 0u);
        // The pointer still held the address found above, so a failed search must set it to null
        // itself.
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(plat_create_sample_buffer(w->image(), w->size()), nullptr);
    }
    EXPECT_EQ(plat_create_sample_buffer(compressed.image(), compressed.size()), nullptr);
    EXPECT_EQ(plat_play_wave_once(no_data.image(), no_data.size()), 1);
    EXPECT_EQ(mix_buffers_in_use(), before);
}

TEST_F(SoundOutput, FillWrapsAroundTheBufferEnd) {
    WaveBuilder w(1, 16, 44100);
    w.data16({0, 0, 0, 0});
    MixBuffer* b = plat_create_sample_buffer(w.image(), w.size());
    const int16_t src[3] = {1, 2, 3};
    // The buffer has 8 bytes. Starting at byte 4, the values 1 and 2 fill it to the end, and the
    // remaining 2 bytes wrap to the start with the 3.
    plat_fill_sound_buffer(b, src, 4, 6);  // frames 2, 3, then 0
    plat_play_sample(b, false, 44100);
    std::vector<int16_t> out = pull(4);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[4], 1);
    EXPECT_EQ(out[6], 2);
    // Ten bytes are also more than src holds, so the call has to refuse before it copies anything.
    plat_fill_sound_buffer(b, src, 0, 10);  // larger than the buffer: nothing
    plat_play_sample(b, false, 44100);
    EXPECT_EQ(pull(1)[0], 3);
}

TEST_F(SoundOutput, SingleWaveReplacesThePreviousOne) {
    WaveBuilder first(1, 16, 44100);
    first.data16({100, 100, 100, 100, 100, 100});
    WaveBuilder second(1, 16, 44100);
    second.data16({-7, -7});

    EXPECT_EQ(plat_play_wave_once(first.image(), first.size()), 0);
    EXPECT_EQ(plat_wave_playing(), 1);
    EXPECT_EQ(pull(1)[0], 100);
    EXPECT_EQ(plat_play_wave_once(second.image(), second.size()), 0);
    // The first wave was still playing; its buffer has to be given back, or the count would be 2.
    EXPECT_EQ(mix_buffers_in_use(), 1);
    std::vector<int16_t> out = pull(3);
    EXPECT_EQ(out[0], -7);
    EXPECT_EQ(out[2], -7);
    // The third frame lies beyond the two-frame wave, so the output is silent and the wave no
    // longer counts as playing.
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(plat_wave_playing(), 0);

    plat_release_wave();
    EXPECT_EQ(mix_buffers_in_use(), 0);
    EXPECT_EQ(plat_wave_playing(), 0);
}

TEST_F(SoundOutput, WithoutADeviceEveryCallDoesNothing) {
    plat_shutdown_sound();
    // Set between the shutdown and the new start, because the setting takes effect when the sound
    // is initialised.
    setenv("TARN_AUDIO", "none", 1);
    EXPECT_EQ(plat_init_sound(nullptr), SOUND_ERR_CREATE);

    WaveBuilder w(1, 16, 44100);
    w.data16(k_ramp);
    MixBuffer* b = plat_create_sample_buffer(w.image(), w.size());
    EXPECT_EQ(b, nullptr);
    // b is null from here on, so each sample call has to accept a null buffer.
    plat_play_sample(b, true, 44100);
    plat_set_sample_volume(b, 64);
    plat_stop_sample(b);
    plat_release_sample(b);
    EXPECT_EQ(plat_play_wave_once(w.image(), w.size()), 1);
    EXPECT_EQ(plat_wave_playing(), 0);
    plat_start_music(w.bytes.data(), w.size(), true);
    plat_set_music_volume(100.0f);
    plat_service_music();
    plat_pause_music();
    plat_resume_music();
    EXPECT_EQ(plat_music_playing(), 0);
    // With no device the music must not keep a pointer to the caller's bytes.
    EXPECT_EQ(g_music_stream.image, nullptr);
    EXPECT_EQ(pull(4), std::vector<int16_t>(8, 0));
    EXPECT_EQ(mix_buffers_in_use(), 0);
}

// The program refuses an unknown TARN_AUDIO before it gets here; reached anyway, the output
// says so, lists what it takes and opens the default.
TEST_F(SoundOutput, AnUnknownOutputSaysSoAndTakesTheDefault) {
    plat_shutdown_sound();
    EXPECT_TRUE(plat_audio_setting_known(nullptr));
    EXPECT_TRUE(plat_audio_setting_known(""));
    for (const char* known : {"sdl", "pull", "none"}) EXPECT_TRUE(plat_audio_setting_known(known)) << known;
    // Names match exactly: another case or a trailing space makes them unknown.
    for (const char* unknown : {"loud", "SDL", "pull ", "alsa"}) EXPECT_FALSE(plat_audio_setting_known(unknown)) << unknown;
    setenv("TARN_AUDIO", "loud", 1);
    ::testing::internal::CaptureStderr();
    // The warning is written during this call, so the capture is already running, and the start
    // still succeeds.
    ASSERT_EQ(plat_init_sound(nullptr), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "tarn: TARN_AUDIO names no sound output: \"loud\" (sdl, pull or none); the default output is used\n");
    EXPECT_EQ(g_mix_device, &g_pull_mix_device);  // headless
}

TEST_F(SoundOutput, PulledMixCanBeRecordedToAWaveFile) {
    plat_shutdown_sound();
    std::string path = std::string(TARN_BINARY_DIR) + "/sound_output_test_mix.wav";
    // The recording is chosen at initialisation, so the path is set before it.
    setenv("TARN_AUDIO_WAV", path.c_str(), 1);
    ASSERT_EQ(plat_init_sound(nullptr), 0);
    WaveBuilder w(1, 16, 44100);
    w.data16(k_ramp);
    plat_play_wave_once(w.image(), w.size());
    pull(3000);
    // The file is read only after the shutdown, when the recording is finished.
    plat_shutdown_sound();

    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Room for the 44-byte header, 3000 frames of 4 bytes and one byte more, so that a file that
    // is too long gives a different count.
    std::vector<uint8_t> file(44 + 3000 * 4 + 1);
    size_t n = std::fread(file.data(), 1, file.size(), f);
    std::fclose(f);
    std::remove(path.c_str());
    ASSERT_EQ(n, 44u + 3000 * 4);
    WaveBuilder expect_head(2, 16, 44100);
    EXPECT_EQ(plat_find_wave_data((const WaveImage*)file.data(), (uint32_t)n, nullptr), 3000u * 4);
    // Compares the 16 bytes of format from offset 20. The RIFF size before them is left out,
    // because the builder writes it as 0.
    EXPECT_EQ(0, std::memcmp(file.data() + 20, expect_head.bytes.data() + 20, 16));
    // The first frame holds 1000 on both sides; these are the low bytes of its left and right
    // samples.
    EXPECT_EQ(file[44], 1000 & 0xFF);
    EXPECT_EQ(file[46], 1000 & 0xFF);
}

// The SDL device's own thread pulls the mix; SDL's silent driver stands in for a sound card.
TEST_F(SoundOutput, SdlDevicePullsTheMixOnItsThread) {
    plat_shutdown_sound();
    setenv("TARN_AUDIO", "sdl", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(plat_init_sound(nullptr), 0);
    EXPECT_EQ(g_mix_device, &g_sdl_mix_device);
    WaveBuilder w(1, 16, 44100);
    // One second of a constant value, looped, so the voice cannot run out while the test waits.
    w.data16(std::vector<int16_t>(44100, 5));
    MixBuffer* b = plat_create_sample_buffer(w.image(), w.size());
    ASSERT_NE(b, nullptr);
    plat_play_sample(b, true, 44100);
    uint32_t moved = 0;
    // Waits for up to 400 steps of 5 ms, about two seconds, and stops as soon as the position has
    // moved.
    for (int i = 0; i < 400 && moved == 0; ++i) {
        struct timespec ts = {0, 5000000};
        nanosleep(&ts, nullptr);
        // The device's thread moves the position, so it is read under the device lock.
        plat_mix_lock_device();
        moved = plat_mix_position(b);
        plat_mix_unlock_device();
    }
    EXPECT_GT(moved, 0u);
    plat_shutdown_sound();
    // The fixture does not clear this variable, so the test does it itself.
    unsetenv("SDL_AUDIODRIVER");
}
