/*
 * Checks the sound driver through its calls and its global state: sound banks and effect channels,
 * music with its fades, and the numbered sound streams. Most tests use a fixture that resets the
 * driver and opens an output which advances only when play() pulls frames from it. Fades follow a
 * second clock, g_frame_counter, which a test must raise itself before sys_update_sound takes a
 * step. Banks are built in memory, while music and streams are written to a temporary directory
 * before the call that opens them. Results are read from the driver's globals, the mix buffers and
 * the pulled samples.
 */
#include "core/media/sound_driver.h"

#include "core/data/game_state.h"
#include "platform/files.h"
#include "platform/frame_loop.h"
#include "platform/sound/sound_output.h"
#include "support/kits/pulled_sound.h"
#include "support/builders/silent_mpeg.h"
#include "support/builders/sound_bank_builder.h"
#include "support/files/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Built from the iterator range, so the zero bytes inside an image are kept; a conversion through
// a C string would end at the first one.
std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The mix as the frame loop's wait hears it: the driver is serviced between small pulls.
std::vector<int16_t> play(uint32_t frames) {
    // A frame is two 16-bit samples, 4 bytes, so MUSIC_BLOCK_SIZE / 4 is one block in frames and a
    // chunk is an eighth of that. The driver is thus serviced about eight times per block, well
    // before the mix has run through it.
    constexpr uint32_t k_chunk = MUSIC_BLOCK_SIZE / 4 / 8;
    std::vector<int16_t> out(2 * frames);
    for (uint32_t at = 0; at < frames; at += k_chunk) {
        // The last pull takes only what is left, so the mix never writes past the 2 * frames
        // samples of out.
        uint32_t n = frames - at < k_chunk ? frames - at : k_chunk;
        plat_mix_pull(out.data() + 2 * at, n);
        sys_update_sound();
    }
    return out;
}

// Exact zeros are required, not just quiet samples. An empty buffer counts as silent, so callers
// must pull at least one frame for the answer to mean anything.
bool silent(const std::vector<int16_t>& pcm) {
    for (int16_t s : pcm) {
        if (s != 0) return false;
    }
    return true;
}

// The driver's banks, channels and music live in globals that outlast a test, so the fixture
// resets them both before and after each one.
class SoundDriver : public ::testing::Test {
protected:
    void SetUp() override {
        sys_reset_sound_driver();
        // When the output cannot be opened, the ASSERT leaves SetUp early. gtest then skips the
        // test body but still runs TearDown, which must therefore work after a partial setup.
        ASSERT_TRUE(open_pulled_sound());
        plat_close_all_files();
        // A fixed start that is not zero; the fade tests only count upwards from it, so the value
        // itself does not matter to them.
        g_frame_counter = 100;
        dir.enter();
    }
    void TearDown() override {
        // The driver is reset while the output is still open, and only then is the output shut
        // down, the reverse of the order in SetUp.
        sys_reset_sound_driver();
        plat_shutdown_sound();
    }
    // Bank 1: cue 0 a looping voice on channel 25 (channel 2), cue 1 the stop voice on channel 2,
    // cue 2 a one-shot on channel 3 and a loop on channel 4.
    void install_effects_bank() {
        // The 0 in cue 2 is an empty voice word between two real ones. The driver has to step over
        // it, since the tests expect the loop behind it to start.
        SoundBankBuilder()
            .sample(0, wave_image(400))
            .sample(1, wave_image(300, -500))
            .cue(0, {sound_voice(0, 25, true, 22050)})
            .cue(1, {sound_voice(SOUND_SAMPLE_STOP, 2, false)})
            .cue(2, {sound_voice(1, 3, false), 0, sound_voice(0, 4, true)})
            .install(1);
    }
    // Banks are numbered from 1 but stored from index 0, so bank 1 is g_sound_banks[0] and a bank
    // of 0 must not be passed. The result is null where the bank has no such sample, which several
    // tests check for.
    MixBuffer* sample_buffer(int bank, int sample) {
        return g_sound_banks[bank - 1].samples[sample].buffer;
    }

    TempDir dir;
};

}  // namespace

TEST_F(SoundDriver, LoopingVoiceIsTrackedOnItsChannelAndTheStopVoiceEndsIt) {
    install_effects_bank();
    MixBuffer* loop = sample_buffer(1, 0);
    ASSERT_NE(loop, nullptr);

    // An effect id holds the bank number above the low byte and the cue in the low byte: 0x100 is
    // bank 1, cue 0, and 0x101 below is cue 1 of the same bank.
    sys_play_sound_effect(0x100);
    EXPECT_EQ(g_sound_channels[2], loop);  // channel 25 is channel 2
    EXPECT_TRUE(loop->playing);
    EXPECT_TRUE(loop->looping);
    EXPECT_EQ(loop->frequency, 22050u);
    EXPECT_FALSE(silent(play(2000)));

    // The stop voice names no sample of its own. It acts on whatever loop the slot of channel 2
    // holds, then empties the slot.
    sys_play_sound_effect(0x101);
    EXPECT_EQ(g_sound_channels[2], nullptr);
    EXPECT_FALSE(loop->playing);
    EXPECT_TRUE(silent(play(2000)));
}

TEST_F(SoundDriver, OneShotVoicesRunUntrackedAndANewVoiceStopsTheChannelsLoop) {
    install_effects_bank();
    MixBuffer* loop = sample_buffer(1, 0);
    MixBuffer* once = sample_buffer(1, 1);
    sys_play_sound_effect(0x102);
    EXPECT_TRUE(once->playing);
    EXPECT_FALSE(once->looping);
    // This voice was built without a frequency argument, and the buffer then runs at 11025, unlike
    // cue 0, which asks for 22050.
    EXPECT_EQ(once->frequency, 11025u);
    // Only loops take a slot in g_sound_channels. A null slot therefore does not mean that the
    // channel is quiet: the one-shot on channel 3 is playing here.
    EXPECT_EQ(g_sound_channels[3], nullptr);
    EXPECT_EQ(g_sound_channels[4], loop);

    // A one-shot on channel 4 stops the loop there; the channel is no longer tracked.
    SoundBankBuilder().sample(0, wave_image(100)).cue(0, {sound_voice(0, 4, false)}).install(2);
    sys_play_sound_effect(0x200);
    EXPECT_FALSE(loop->playing);
    EXPECT_EQ(g_sound_channels[4], nullptr);

    // Starts a tracked loop again, so that stopping all effects has something to stop and a slot
    // to clear.
    sys_play_sound_effect(0x100);
    sys_stop_sound_effects();
    EXPECT_FALSE(loop->playing);
    for (MixBuffer* slot : g_sound_channels) EXPECT_EQ(slot, nullptr);
}

TEST_F(SoundDriver, ReinstallingABankReleasesItsBuffersAndClearsItsChannels) {
    install_effects_bank();
    SoundBankBuilder().sample(0, wave_image(100)).cue(0, {sound_voice(0, 7, true)}).install(2);
    sys_play_sound_effect(0x100);
    sys_play_sound_effect(0x200);
    MixBuffer* other = g_sound_channels[7];
    const int before = mix_buffers_in_use();
    // Two samples from bank 1 and one from bank 2. After bank 1 is replaced by a bank with a
    // single sample, 3 - 2 + 1 = 2 buffers remain.
    EXPECT_EQ(before, 3);

    SoundBankBuilder().sample(5, wave_image(50)).install(1);
    EXPECT_EQ(mix_buffers_in_use(), before - 2 + 1);
    // The slot pointed at a buffer that the reinstall released, so it must be cleared; a later
    // stop on channel 2 would otherwise follow a stale pointer.
    EXPECT_EQ(g_sound_channels[2], nullptr);
    EXPECT_EQ(g_sound_channels[7], other);  // bank 2's loop plays on
    EXPECT_TRUE(other->playing);
    EXPECT_EQ(sample_buffer(1, 0), nullptr);
    EXPECT_NE(sample_buffer(1, 5), nullptr);
    // The old cue table must go as well as the samples. A leftover voice word would still name
    // sample 0, which the new bank does not have.
    EXPECT_EQ(g_sound_banks[0].voices[0][0], 0u);

    // The old loop is gone from the mix: only bank 2's sample is heard.
    std::vector<int16_t> pcm = play(64);
    // These are the two sides of the first frame, so bank 2's sample is heard equally on both.
    EXPECT_EQ(pcm[0], pcm[1]);
    EXPECT_NE(pcm[0], 0);
    sys_play_sound_effect(0x100);  // the new bank 1 has no cue 0 voices
    EXPECT_EQ(g_sound_channels[2], nullptr);
}

TEST_F(SoundDriver, InvalidBanksAndSampleOffsetsAreIgnored) {
    install_effects_bank();
    const int held = mix_buffers_in_use();
    SoundBankBuilder other;
    other.sample(0, wave_image(10)).cue(0, {sound_voice(0, 1, true)});
    // Four installs that must be refused: bank numbers 0 and 16, a size one byte short of the
    // header, and a null image. The buffer count and bank 1's sample show that a refusal leaves
    // installed banks alone.
    other.install(0);
    other.install(16);
    sys_install_sound_bank(3, other.bytes().data(), SOUND_BANK_HEADER_SIZE - 1);
    sys_install_sound_bank(3, nullptr, 2000);
    EXPECT_EQ(mix_buffers_in_use(), held);
    EXPECT_EQ(g_sound_banks[2].voices[0][0], 0u);
    EXPECT_NE(sample_buffer(1, 0), nullptr);

    // Offsets into the copied head, at the end of the payload and beyond it name no image;
    // a bank of just the head installs with no samples.
    SoundBankBuilder odd;
    // The last offset lies just below 2^32. Adding 16 or more to it in 32 bits wraps round to a
    // small number, so a bounds check that adds before it compares would let it through.
    odd.sample(0, wave_image(10))
        .sample_offset(1, 100)
        .sample_offset(2, static_cast<uint32_t>(odd.bytes().size()))
        .sample_offset(3, 0xFFFFFFF0u);
    odd.install(4);
    EXPECT_NE(sample_buffer(4, 0), nullptr);
    for (int s = 1; s < 4; ++s) EXPECT_EQ(sample_buffer(4, s), nullptr) << s;
    SoundBankBuilder().cue(23, {sound_voice(0, 1, true)}).install(5);
    EXPECT_EQ(g_sound_banks[4].voices[23][0], sound_voice(0, 1, true));
    EXPECT_EQ(g_sound_banks[4].heap_size, 0u);
}

TEST_F(SoundDriver, InvalidEffectIdsAndSampleIndexesAreIgnored) {
    // The first two voices of cue 0 name samples that the bank cannot supply and the third names a
    // real one, so the test can tell skipping a voice from dropping the whole cue.
    SoundBankBuilder()
        .sample(0, wave_image(100))
        .cue(0, {sound_voice(64, 1, true), sound_voice(254, 2, true), sound_voice(0, 3, true)})
        .cue(23, {sound_voice(0, 5, true)})
        .install(1);
    MixBuffer* s0 = sample_buffer(1, 0);
    // In order: bank 0 twice, cues 24 and 255, which lie past cue 23, then banks 2 and 15, which
    // are not installed. 0x1F00 comes out as bank 15 because its top four bits are dropped.
    for (uint16_t id : {0x0000, 0x0017, 0x0118, 0x01FF, 0x0200, 0x1F00}) {
        SCOPED_TRACE(id);
        sys_play_sound_effect(id);
        EXPECT_FALSE(s0->playing);
        for (MixBuffer* slot : g_sound_channels) EXPECT_EQ(slot, nullptr);
    }
    // Bits 12-15 are not part of the bank number: 0x1117 is bank 1, cue 23.
    sys_play_se(0x1117);
    EXPECT_EQ(g_sound_channels[5], s0);

    sys_play_sound_effect(0x100);  // samples 64 and 254 do not exist; sample 0 plays
    EXPECT_EQ(g_sound_channels[1], nullptr);
    EXPECT_EQ(g_sound_channels[2], nullptr);
    EXPECT_EQ(g_sound_channels[3], s0);
}

TEST_F(SoundDriver, EffectVolumeReachesEachVoicesBufferButNotTheStopVoice) {
    SoundBankBuilder()
        .sample(0, wave_image(100))
        .sample(1, wave_image(100))
        .cue(0, {sound_voice(0, 1, false), sound_voice(SOUND_SAMPLE_STOP, 2, false), 0, sound_voice(1, 3, false)})
        .install(1);
    // The volume runs from 0 to 127 and is stored as attenuation: 0 gives MIX_ATTENUATION_MIN and
    // 127 gives 0, no attenuation. The call sets the buffers of the cue's voices without starting
    // them.
    sys_set_sound_effect_param(0x100, 0);
    EXPECT_EQ(sample_buffer(1, 0)->attenuation, MIX_ATTENUATION_MIN);
    EXPECT_EQ(sample_buffer(1, 1)->attenuation, MIX_ATTENUATION_MIN);
    sys_set_sound_effect_param(0x100, 127);
    EXPECT_EQ(sample_buffer(1, 0)->attenuation, 0);
    sys_set_sound_effect_param(0x0000, 0);  // no bank: nothing
    sys_set_sound_effect_param(0x0130, 0);  // no such cue: nothing
    EXPECT_EQ(sample_buffer(1, 0)->attenuation, 0);
}

TEST_F(SoundDriver, MusicOpensTheLoopingFileFirstThenThePlayOnceFile) {
    // The two files differ in length so that g_music_size tells which one was opened.
    const Bytes looped = silent_frames(6);
    const Bytes once = silent_frames(4);
    dir.write("BGM/001.DAT", text(looped));
    dir.write("BGM/001N.DAT", text(once));
    dir.write("BGM/002N.DAT", text(once));

    sys_play_music(1, 8);
    EXPECT_EQ(g_current_music, 1);
    EXPECT_EQ(g_music_loaded, 1);
    EXPECT_EQ(g_music_loop, 1u);
    EXPECT_EQ(g_music_size, looped.size());
    EXPECT_EQ(sys_music_playing(), 1);
    EXPECT_TRUE(g_music_stream.loop);

    // Number 2 has only the N file, so the driver falls back to it and plays the piece without a
    // loop.
    sys_play_music(2, 8);
    EXPECT_EQ(g_current_music, 2);
    EXPECT_EQ(g_music_loop, 0u);
    EXPECT_EQ(g_music_size, once.size());
    EXPECT_FALSE(g_music_stream.loop);
    // A piece played once stops by itself after its last block.
    play(MUSIC_BLOCK_SIZE / 4 + 100);
    EXPECT_EQ(sys_music_playing(), 0);
}

TEST_F(SoundDriver, SameMusicAgainDoesNothingAndAMissingNumberKeepsWhatPlays) {
    dir.write("BGM/141.DAT", text(silent_frames(40)));
    sys_play_music(141, 1);
    // Moves the play position off zero. Without this, a wrongly restarted stream would show the
    // same position as one that was left alone.
    play(3000);
    const uint32_t position = plat_mix_position(g_music_stream.stream);
    ASSERT_NE(position, 0u);

    sys_play_music(141, 1);
    EXPECT_EQ(plat_mix_position(g_music_stream.stream), position);

    // The new file has to be found before the old music is given up, so a missing one leaves the
    // number, the stream and its position as they were.
    sys_play_music(7, 1);  // neither BGM\007.DAT nor BGM\007N.DAT
    EXPECT_EQ(g_current_music, 141);
    EXPECT_EQ(g_music_loaded, 141);
    EXPECT_EQ(plat_mix_position(g_music_stream.stream), position);
    EXPECT_EQ(sys_music_playing(), 1);

    // Before any music is held, a missing number starts nothing.
    sys_reset_sound_driver();
    sys_play_music(7, 1);
    EXPECT_EQ(g_current_music, MUSIC_NONE);
    EXPECT_EQ(g_music_loaded, -1);
}

TEST_F(SoundDriver, FadesStepOncePerFrameHoweverOftenTheWaitCalls) {
    dir.write("BGM/141.DAT", text(silent_frames(40)));
    sys_play_music(141, 4);
    EXPECT_EQ(g_music_volume, 0.0f);
    // Four steps from 0 to 127 are 127 / 4 = 31.75 each. These multiples are exact in binary
    // floating point, so they can be compared with ==. The fifth entry checks that the volume
    // stays at 127 once the fade is over.
    const float expected[] = {31.75f, 63.5f, 95.25f, 127.0f, 127.0f};
    for (int call = 0; call < 50; ++call) sys_update_sound();
    EXPECT_EQ(g_music_volume, 0.0f);  // the frame the fade started in takes no step
    for (float volume : expected) {
        ++g_frame_counter;
        sys_update_sound();  // the first call of a new frame takes its step
        EXPECT_EQ(g_music_volume, volume);
        for (int call = 0; call < 50; ++call) sys_update_sound();
        EXPECT_EQ(g_music_volume, volume);
        EXPECT_EQ(g_music_stream.attenuation, plat_volume_attenuation(volume));
    }
    EXPECT_EQ(g_music_fade_steps, 0u);

    // Two steps down from 127: the first new frame gives 63.5, the second 0.
    sys_fade_music_volume_out(2);
    sys_update_sound();
    EXPECT_EQ(g_music_volume, 127.0f);  // still the frame the fade started in
    ++g_frame_counter;
    sys_update_sound();
    ++g_frame_counter;
    sys_update_sound();
    EXPECT_EQ(g_music_volume, 0.0f);
    EXPECT_EQ(g_current_music, 141);  // faded down, not stopped
    EXPECT_EQ(sys_music_playing(), 1);
}

TEST_F(SoundDriver, FinishedFadeOutStopsTheMusicAndForgetsItsNumber) {
    dir.write("BGM/141.DAT", text(silent_frames(40)));
    sys_play_music(141, 0);  // no steps: full volume at once
    EXPECT_EQ(g_music_volume, 127.0f);
    EXPECT_EQ(g_music_fade_steps, 0u);

    sys_fade_out_music(3);
    // With the two-step fade in force, the music must end on the second frame; the three-step fade
    // would still be running then.
    sys_fade_out_music(2);  // replaces the running fade
    for (int frame = 0; frame < 2; ++frame) {
        ++g_frame_counter;
        sys_update_sound();
        EXPECT_EQ(g_current_music, frame == 1 ? MUSIC_NONE : 141);
    }
    EXPECT_EQ(sys_music_playing(), 0);

    // This works only because the finished fade cleared g_current_music; with 141 still held, the
    // call would count as the same music and do nothing.
    sys_play_music(141, 2);  // the same number starts again
    EXPECT_EQ(g_current_music, 141);
    EXPECT_EQ(sys_music_playing(), 1);
    // A fade of no steps stops the music within the call, without waiting for a new frame.
    sys_fade_out_music(0);
    EXPECT_EQ(g_current_music, MUSIC_NONE);
    EXPECT_EQ(sys_music_playing(), 0);
}

// A plain TEST, because the name lookup needs neither the output nor any files.
TEST(SoundStreamNames, GroupListsAndTheirBoundaries) {
    struct Case {
        uint32_t group, index;
        const char* name;  // null: no such stream
    };
    // The entries sit where one run of names ends and the next begins, and on both sides of each
    // group's end: group 0 has indexes 0 to 10, group 1 has 0 to 879 and group 2 has 0 to 4.
    const Case cases[] = {
        {0, 0, "OYASUMI"}, {0, 10, "KARA"},    {0, 11, nullptr},   {1, 0, "004_00"},
        {1, 55, "144_00"}, {1, 56, "004_03"},  {1, 112, "004_04"}, {1, 120, "049_04"},
        {1, 121, "063_04"}, {1, 122, "065_04"}, {1, 123, "070_04"}, {1, 168, "144_04"},
        {1, 169, "004_02"}, {1, 336, "144_06"}, {1, 337, "027_02"}, {1, 341, "027_06"},
        {1, 526, "149_06"}, {1, 527, "060_05"}, {1, 528, "064_04"}, {1, 529, "004_01"},
        {1, 621, "149_01"}, {1, 622, "004_07"}, {1, 807, "149_08"}, {1, 808, "152_02"},
        {1, 809, "152_04"}, {1, 879, "216_08"}, {1, 880, nullptr},  {2, 0, "VOICE00"},
        {2, 4, "VOICE04"}, {2, 5, nullptr},    {3, 0, nullptr},    {15, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.group) + "/" + std::to_string(c.index));
        const char* name = sys_sound_stream_name(c.group, c.index);
        if (c.name) {
            ASSERT_NE(name, nullptr);
            EXPECT_STREQ(name, c.name);
        } else {
            EXPECT_EQ(name, nullptr);
        }
    }
    // 063 is in both number lists but named once in each merged variant.
    int count = 0;
    // Indexes 529 to 621 are the 93 names ending in _01, from 004_01 to 149_01.
    for (uint32_t i = 529; i < 622; ++i) count += std::strcmp(sys_sound_stream_name(1, i), "063_01") == 0;
    EXPECT_EQ(count, 1);
}

TEST_F(SoundDriver, MusicGroupStreamPlaysOnceAndReportsItsEnd) {
    dir.write("BGM/141.DAT", text(silent_frames(40)));
    dir.write("SND/WIN.DAT", text(silent_frames(4)));
    sys_play_music(141, 8);  // the fade-in is still running
    // A stream id is group * 4096 + index, so 5 is index 5 of group 0, the group that plays
    // through the music stream. Starting it in mid-fade ends the fade, sets full volume and clears
    // the music number.
    sys_play_sound_stream(5);
    EXPECT_EQ(g_current_music, MUSIC_NONE);
    EXPECT_EQ(g_music_fade_steps, 0u);
    EXPECT_EQ(g_music_volume, 127.0f);
    EXPECT_FALSE(g_music_stream.loop);
    EXPECT_EQ(sys_sound_stream_done(), 0);
    // Stops 100 frames short of one block, and the next pull ends 100 frames past it, so the end
    // is caught between the two.
    play(MUSIC_BLOCK_SIZE / 4 - 100);
    EXPECT_EQ(sys_sound_stream_done(), 0);
    play(200);
    EXPECT_EQ(sys_sound_stream_done(), 1);

    // Without a fade running the music's number stays.
    sys_play_music(141, 0);
    sys_play_sound_stream(5);
    EXPECT_EQ(g_current_music, 141);
}

TEST_F(SoundDriver, WaveGroupStreamsPlayAsTheSingleWave) {
    dir.write("SND/065_04.DAT", text(wave_image(2000, 300, 44100)));
    dir.write("SND/VOICE04.DAT", text(wave_image(1000, 200, 44100)));
    sys_play_sound_stream(1 * 4096 + 122);
    EXPECT_EQ(g_stream_group, 1u);
    EXPECT_EQ(plat_wave_playing(), 1);
    EXPECT_EQ(sys_sound_stream_done(), 0);
    // The wave holds 2000 frames at 44100, so 2100 frames run past its end.
    play(2100);
    EXPECT_EQ(sys_sound_stream_done(), 1);

    sys_play_sound_stream(2 * 4096 + 4);
    EXPECT_EQ(g_stream_group, 2u);
    EXPECT_EQ(sys_sound_stream_done(), 0);
    EXPECT_EQ(play(1)[0], 200);
}

TEST_F(SoundDriver, StreamsOutsideTheListsOrWithoutAFileChangeNothing) {
    dir.write("SND/VOICE04.DAT", text(wave_image(1000, 200, 44100)));
    sys_play_sound_stream(2 * 4096 + 4);
    const uint8_t* image = g_stream_image;
    // Ids just past the end of groups 0, 1 and 2, then group 3, and 0xFFFFF, which is group 255,
    // index 4095. Nothing is pulled in this test, so the first wave cannot run out by itself.
    for (uint32_t id : {11u, 1u * 4096 + 880, 2u * 4096 + 5, 3u * 4096, 0xFFFFFu}) {
        SCOPED_TRACE(id);
        sys_play_sound_stream(id);
        EXPECT_EQ(g_stream_group, 2u);
        EXPECT_EQ(g_stream_image, image);
        EXPECT_EQ(plat_wave_playing(), 1);
    }
    // The name exists, so the call gets as far as the file. The old image must be kept until a new
    // one has been read.
    sys_play_sound_stream(2 * 4096 + 3);  // listed, but there is no file
    EXPECT_EQ(g_stream_image, image);
    EXPECT_EQ(plat_wave_playing(), 1);
}

TEST_F(SoundDriver, PauseStopsEverySoundAndResumePlaysOnlyTheMusicOn) {
    install_effects_bank();
    dir.write("BGM/141.DAT", text(silent_frames(40)));
    dir.write("SND/VOICE00.DAT", text(wave_image(5000, 200, 44100)));
    sys_play_music(141, 0);
    sys_play_sound_effect(0x100);
    sys_play_sound_stream(2 * 4096);
    play(100);

    sys_pause_all_sound();
    MixBuffer* loop = sample_buffer(1, 0);
    EXPECT_FALSE(loop->playing);
    // Pausing stops the buffer but does not untrack it, so the stop voice further down can still
    // clear the slot.
    EXPECT_EQ(g_sound_channels[2], loop);  // the slot keeps its buffer
    EXPECT_EQ(g_music_stream.wave, nullptr);
    EXPECT_EQ(sys_music_playing(), 0);
    EXPECT_TRUE(silent(play(1000)));

    sys_resume_music();
    EXPECT_EQ(sys_music_playing(), 1);
    EXPECT_FALSE(loop->playing);
    sys_play_sound_effect(0x101);  // the stop voice still finds the tracked loop
    EXPECT_EQ(g_sound_channels[2], nullptr);

    // After a music-group stream the wave is left alone.
    dir.write("SND/WIN.DAT", text(silent_frames(40)));
    sys_play_sound_stream(2 * 4096);
    // Started after the voice stream, so the latest stream is one of group 0 when the pause comes.
    sys_play_sound_stream(5);
    sys_pause_all_sound();
    EXPECT_NE(g_music_stream.wave, nullptr);
}
