#include "platform/backend.h"
#include "platform/sound/sound_output.h"
#include "support/kits/pulled_sound.h"
#include "support/builders/mp3_tone.h"
#include "support/builders/silent_mpeg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Pcm = std::vector<int16_t>;  // interleaved left, right

constexpr uint32_t k_half_frames = MUSIC_BLOCK_SIZE / 4;  // output frames in one half
constexpr uint32_t k_chunk = k_half_frames / 8;           // the pull between two services

Bytes tone(int rate, int channels, double seconds, double hz) {
    Bytes image = mp3_tone(rate, channels, seconds, hz);
    EXPECT_FALSE(image.empty());
    return image;
}

// What the decoder makes of the whole image: the oracle for the stream.
Pcm decode_all(const Bytes& image) {
    Pcm pcm;
    MpegDecoder* d = plat_mpeg_open(image.data(), (uint32_t)image.size());
    EXPECT_NE(d, nullptr);
    const uint8_t* frame;
    uint32_t bytes;
    while (plat_mpeg_decode_frame(d, &frame, &bytes) == MPEG_FRAME) {
        size_t at = pcm.size();
        pcm.resize(at + bytes / 2);
        std::memcpy(pcm.data() + at, frame, bytes);
    }
    plat_mpeg_close(d);
    return pcm;
}

// The mix as the frame loop would hear it: the stream is serviced between small pulls.
Pcm play(uint32_t frames) {
    Pcm out(2 * frames);
    for (uint32_t at = 0; at < frames; at += k_chunk) {
        uint32_t n = frames - at < k_chunk ? frames - at : k_chunk;
        plat_mix_pull(out.data() + 2 * at, n);
        plat_service_music();
    }
    return out;
}

class Music : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(open_pulled_sound());
        plat_set_music_volume(127.0f);  // 0 dB: the mix is the stream, bit for bit
    }
    void TearDown() override { plat_shutdown_sound(); }
};

// A 32000 Hz piece: its frames come out 1587 or 1588 samples long, so no block ends on a frame.
const Bytes& tone_32k() {
    static const Bytes image = tone(32000, 2, 0.7, 440);
    return image;
}

}  // namespace

TEST_F(Music, DecoderGivesFortyFourKilohertzStereoWhateverTheFile) {
    EXPECT_EQ(decode_all(silent_frames(10)), Pcm(10 * 1152 * 2, 0));
    Pcm pcm = decode_all(tone_32k());
    EXPECT_NEAR((double)pcm.size() / 2, 0.7 * 44100, 2);
    EXPECT_EQ(plat_mpeg_open((const uint8_t*)"not an mpeg file at all", 23), nullptr);
}

TEST_F(Music, LoopingPieceRewindsInsideABlockWithoutAGap) {
    const Bytes& image = tone_32k();
    Pcm once = decode_all(image);
    ASSERT_NE(once.size() * 2 % MUSIC_BLOCK_SIZE, 0u);
    plat_start_music(image.data(), (uint32_t)image.size(), true);
    EXPECT_EQ(plat_music_playing(), 1);

    uint32_t frames = 5 * k_half_frames + 1000;  // several rewinds and refills of both halves
    Pcm heard = play(frames);
    for (uint32_t i = 0; i < 2 * frames; ++i) {
        ASSERT_EQ(heard[i], once[i % once.size()]) << "sample " << i;
    }
    EXPECT_EQ(plat_music_playing(), 1);
}

TEST_F(Music, OncePlayedPieceEndsWithZerosAndStopsAfterItsLastBlock) {
    struct Case {
        const char* name;
        Bytes image;
    };
    // 20 frames: the second block holds the end. 16 frames: exactly one block, so the end is
    // found at the start of the second, which is all zeros and still played.
    for (const Case& c : {Case{"tone", tone_32k()}, Case{"20 frames", silent_frames(20)},
                          Case{"16 frames", silent_frames(16)}}) {
        SCOPED_TRACE(c.name);
        Pcm once = decode_all(c.image);
        uint32_t blocks = (uint32_t)(once.size() * 2 / MUSIC_BLOCK_SIZE) + 1;
        uint32_t stop_frame = blocks * k_half_frames;

        plat_start_music(c.image.data(), (uint32_t)c.image.size(), false);
        Pcm heard = play(stop_frame - k_chunk);
        EXPECT_EQ(plat_music_playing(), 1);
        Pcm last = play(k_chunk);
        EXPECT_EQ(plat_music_playing(), 0);
        heard.insert(heard.end(), last.begin(), last.end());
        Pcm expected = once;
        expected.resize(heard.size(), 0);
        EXPECT_EQ(heard, expected);
        EXPECT_EQ(play(k_half_frames), Pcm(2 * k_half_frames, 0));

        plat_resume_music();  // an ended piece does not start again
        EXPECT_EQ(plat_music_playing(), 0);
    }
}

TEST_F(Music, SecondPieceClosesTheFirst) {
    plat_start_music(tone_32k().data(), (uint32_t)tone_32k().size(), true);
    play(3 * k_chunk);
    Bytes second = silent_frames(40);
    plat_start_music(second.data(), (uint32_t)second.size(), true);
    EXPECT_EQ(mix_buffers_in_use(), 1);
    EXPECT_EQ(g_music_stream.image_size, second.size());
    EXPECT_EQ(play(k_half_frames + k_chunk), Pcm(2 * (k_half_frames + k_chunk), 0));
    EXPECT_EQ(plat_mix_position(g_music_stream.stream), 4 * (k_half_frames + k_chunk));
}

TEST_F(Music, PauseKeepsThePositionAndOnlyAPauseResumes) {
    Pcm once = decode_all(tone_32k());
    plat_start_music(tone_32k().data(), (uint32_t)tone_32k().size(), true);
    Pcm heard = play(3 * k_chunk);
    plat_pause_music();
    EXPECT_EQ(plat_music_playing(), 0);
    EXPECT_EQ(play(k_half_frames), Pcm(2 * k_half_frames, 0));
    plat_resume_music();
    EXPECT_EQ(plat_music_playing(), 1);
    Pcm rest = play(k_half_frames);
    heard.insert(heard.end(), rest.begin(), rest.end());
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), once.begin()));

    plat_stop_music();
    plat_resume_music();
    EXPECT_EQ(plat_music_playing(), 0);
}

TEST_F(Music, MusicVolumeAppliesToTheStreamAndTheNextOne) {
    plat_set_music_volume(0.0f);
    plat_start_music(tone_32k().data(), (uint32_t)tone_32k().size(), true);
    EXPECT_EQ(play(k_chunk), Pcm(2 * k_chunk, 0));
    plat_set_music_volume(127.0f);
    EXPECT_EQ(g_music_stream.stream->attenuation, 0);
}

TEST_F(Music, UndecodableImageStartsNoStream) {
    Bytes junk(5000, 0x55);
    plat_start_music(junk.data(), (uint32_t)junk.size(), true);
    EXPECT_EQ(plat_music_playing(), 0);
    EXPECT_EQ(g_music_stream.decoder, nullptr);
    EXPECT_EQ(g_music_stream.image, nullptr);
    EXPECT_EQ(mix_buffers_in_use(), 0);
    plat_service_music();
    EXPECT_EQ(play(k_chunk), Pcm(2 * k_chunk, 0));
}

// Every rewind reopens the decoder: a looping piece of a few samples, which the fuzzer found,
// took tens of thousands of them to fill the two halves.
TEST_F(Music, LoopingPieceTooShortToFillABlockEnds) {
    const Bytes one_frame = silent_frames(1);  // 4608 bytes a pass: 16 passes a block
    plat_start_music(one_frame.data(), (uint32_t)one_frame.size(), true);
    EXPECT_EQ(g_music_stream.ended, 0);

    std::ifstream in(TARN_SOURCE_DIR "/tests/platform/sound/fuzz_inputs/music_loop_of_one_sample",
                     std::ios::binary);
    const Bytes found{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(decode_all(found).size(), 2u);  // one stereo sample a pass
    plat_start_music(found.data(), (uint32_t)found.size(), true);
    EXPECT_EQ(g_music_stream.ended, 1);
    EXPECT_EQ(g_music_stream.final_half, 0);
}

// The decoder of a file at another rate walks every frame the encoder's tag claims when it
// opens: a count damaged to millions stalled the game for seconds.
TEST_F(Music, DamagedFrameCountInTheEncoderTagIsSetAside) {
    const Bytes good = tone(22050, 1, 0.1, 330);
    Bytes damaged = good;
    size_t tag = 0;
    while (tag + 12 <= damaged.size() && std::memcmp(&damaged[tag], "Info", 4) != 0) ++tag;
    ASSERT_LE(tag + 12, damaged.size());
    const uint8_t count[4] = {0x0D, 0x00, 0x00, 0x06};  // big-endian, after the flags word
    std::memcpy(&damaged[tag + 8], count, 4);

    // The good tag trims the encoder's delay and padding; the damaged one is ignored, so every
    // frame plays whole (576 samples at 22050 Hz, 1152 in the mix).
    const Pcm trimmed = decode_all(good);
    EXPECT_NEAR((double)trimmed.size() / 2, 0.1 * 44100, 2);
    const Pcm whole = decode_all(damaged);
    EXPECT_GT(whole.size(), trimmed.size());
    EXPECT_EQ(whole.size() % (2 * 1152), 0u);

    // The inputs the fuzzer found (the second's first frame cannot even be read at its own rate)
    // play through.
    for (const char* name : {"music_info_frame_count", "music_info_frame_count_unreadable"}) {
        std::ifstream in(std::string(TARN_SOURCE_DIR "/tests/platform/sound/fuzz_inputs/") + name,
                         std::ios::binary);
        const Bytes found{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(found.empty()) << name;
        EXPECT_FALSE(decode_all(found).empty()) << name;
    }
}

TEST_F(Music, HalfRateMonoPlaysAtTheRightSpeed) {
    // One second of 441 Hz at 22050 Hz mono: one second of 441 Hz in the mix.
    Bytes image = tone(22050, 1, 1.0, 441);
    plat_start_music(image.data(), (uint32_t)image.size(), false);
    Pcm heard = play(3 * k_half_frames);
    int last = -1, crossings = 0;
    for (int i = 0; i + 1 < (int)heard.size() / 2; ++i) {
        int16_t l = heard[2 * i], r = heard[2 * i + 1];
        EXPECT_EQ(l, r) << i;  // mono on both sides
        if (std::abs(l) > 64) last = i;
        if (heard[2 * i] < 0 && heard[2 * i + 2] >= 0) ++crossings;
    }
    EXPECT_NEAR(last, 44100, 100);
    EXPECT_NEAR(crossings, 441, 2);
}

TEST_F(Music, HeadlessMixKeepsTimeWithTheVirtualClock) {
    plat_shutdown_sound();
    plat_headless_reset(5000);
    ASSERT_EQ(plat_init_sound(nullptr), 0);
    Bytes image = silent_frames(20);  // stops once two halves (835.9 ms) have been heard
    plat_start_music(image.data(), (uint32_t)image.size(), false);
    g_headless_backend.sleep_ms(800);
    plat_service_music();
    EXPECT_EQ(plat_music_playing(), 1);
    EXPECT_EQ(plat_mix_position(g_music_stream.stream), 800 * 441 / 10 * 4);
    g_headless_backend.sleep_ms(100);
    plat_service_music();
    EXPECT_EQ(plat_music_playing(), 0);
    plat_start_music(image.data(), (uint32_t)image.size(), false);
    plat_headless_reset(0);  // a clock set back moves nothing
    plat_service_music();
    EXPECT_EQ(plat_mix_position(g_music_stream.stream), 0u);
    g_headless_backend.sleep_ms(10);
    plat_service_music();
    EXPECT_EQ(plat_mix_position(g_music_stream.stream), 441u * 4);
}
