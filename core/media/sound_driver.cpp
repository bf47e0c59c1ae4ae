/*
 * Turns cue, music and stream numbers into calls on the platform's sample, music and wave players,
 * and owns the memory behind them. An installed bank supplies voice words and sample buffers;
 * playing a cue decodes its words and starts samples on channels. Music and group 0 streams share
 * one player, and with it the volume, the fade state and g_current_music, while other stream
 * groups use the wave player. sys_update_sound has to be called regularly, since it services the
 * music and carries fades forward by at most one step per frame.
 */
#include "core/media/sound_driver.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/data/game_state.h"
#include "platform/files.h"
#include "platform/frame_loop.h"
#include "platform/sound/sound_output.h"

SoundBank g_sound_banks[SOUND_BANK_COUNT];
// Holds looping buffers; a channel is null when it is silent or its last voice was a one-shot.
MixBuffer* g_sound_channels[SOUND_CHANNEL_COUNT];

// The number of the piece in g_music_image, -1 for none. It is separate from g_current_music,
// which is the piece being played, so a loaded piece can be started again without reading its
// file.
int32_t g_music_loaded = -1;
uint8_t* g_music_image;
uint32_t g_music_size;
uint32_t g_music_loop;
float g_music_volume;
float g_music_fade_step;
// Steps still to take; 0 means that no fade is running.
uint32_t g_music_fade_steps;
uint32_t g_music_fade_stop;
uint32_t g_stream_group;
uint8_t* g_stream_image;
uint32_t g_stream_size;

// The frame whose fade step has been taken: the wait calls sys_update_sound many times a frame.
static uint32_t s_fade_frame;

// ---------------------------------------------------------------------------------------------
// Files.

// The whole file into a new heap block; false (nothing allocated) when it is missing, empty or
// cannot be read whole.
// Far longer than any piece of music or stream; a larger file is damaged and is not read.
constexpr int64_t SOUND_FILE_MAX_SIZE = 256 << 20;

static bool read_whole_file(const char* name, uint8_t** image, uint32_t* size) {
    const int slot = plat_open_read(name);
    if (slot < 0) return false;
    const int64_t file_size = plat_file_size(slot);
    // The size is checked while still 64 bits wide, so the narrowing to int32_t below cannot wrap.
    if (file_size > SOUND_FILE_MAX_SIZE) {
        plat_close(slot);
        std::fprintf(stderr, "tarn: sound file %s refused: it is larger than a sound file can be\n", name);
        return false;
    }
    const auto length = static_cast<int32_t>(file_size);
    // An empty file gets no block and so takes the same failure path as a short read.
    uint8_t* block = length > 0 ? static_cast<uint8_t*>(std::malloc(length)) : nullptr;
    const bool whole = block && plat_read(slot, block, length) == length;
    plat_close(slot);
    if (!whole) {
        std::free(block);
        return false;
    }
    *image = block;
    *size = static_cast<uint32_t>(length);
    // The outputs are written on success alone, and the caller then owns the block and releases it
    // with free.
    return true;
}

static bool file_exists(const char* name) {
    const int slot = plat_open_read(name);
    if (slot < 0) return false;
    plat_close(slot);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Sound effects.

static uint32_t read_u32_le(const uint8_t* p) {
    // Assembling the word from bytes works at unaligned addresses. The casts come before the
    // shifts so that a high byte of 128 or more does not overflow a signed int.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The cue's four voice words, or null for an id that names no bank or no cue.
static const uint32_t* cue_voices(uint16_t id, SoundBank** bank) {
    // Id 0x0312 gives bank index 2 and cue 18. Bank digits count from 1, so a digit of 0 becomes
    // -1 and is rejected; the top four bits are ignored.
    const int index = ((id >> 8) & 15) - 1;
    const int cue = id & 255;
    if (index < 0 || cue >= SOUND_CUE_COUNT) return nullptr;
    *bank = &g_sound_banks[index];
    return g_sound_banks[index].voices[cue];
}

static int voice_channel(uint32_t voice) {
    const int channel = (voice >> 8) & 31;
    // The field holds 0 to 31, and numbers from SOUND_CHANNEL_COUNT up fold back to the first
    // channels.
    return channel >= SOUND_CHANNEL_COUNT ? channel - SOUND_CHANNEL_COUNT : channel;
}

static void stop_channel(int channel) {
    if (g_sound_channels[channel]) plat_stop_sample(g_sound_channels[channel]);
    g_sound_channels[channel] = nullptr;
}

void sys_play_sound_effect(uint16_t id) {
    SoundBank* bank;
    const uint32_t* voices = cue_voices(id, &bank);
    if (!voices) return;
    for (int v = 0; v < SOUND_VOICES_PER_CUE; ++v) {
        const uint32_t voice = voices[v];
        if (voice == 0) continue;
        const int channel = voice_channel(voice);
        // The low byte is the sample, the next five bits the channel, and the upper half goes to
        // the player as it is. A word of 0x00400203 plays sample 3 on channel 2 with 0x40 as the
        // last argument.
        const uint8_t sample = voice & 255;
        // The stop code has to be handled before the sample number is used: it silences the
        // channel and starts nothing.
        if (sample == SOUND_SAMPLE_STOP) {
            stop_channel(channel);
            continue;
        }
        if (sample >= SOUND_SAMPLE_COUNT) continue;
        // This ends a loop that an earlier cue left on the channel. A one-shot is not tracked, so
        // it plays on beside the new voice.
        stop_channel(channel);
        MixBuffer* buffer = bank->samples[sample].buffer;
        const bool loop = (voice & SOUND_VOICE_LOOP) != 0;
        plat_play_sample(buffer, loop, voice >> 16);
        // One-shot voices run to their end untracked.
        g_sound_channels[channel] = loop ? buffer : nullptr;
    }
}

void sys_play_se(uint16_t id) { sys_play_sound_effect(id); }

void sys_stop_sound_effects() {
    // One-shot voices are not in the channel table and finish by themselves.
    for (int c = 0; c < SOUND_CHANNEL_COUNT; ++c) stop_channel(c);
}

void sys_set_sound_effect_param(uint16_t id, int32_t volume) {
    SoundBank* bank;
    const uint32_t* voices = cue_voices(id, &bank);
    if (!voices) return;
    for (int v = 0; v < SOUND_VOICES_PER_CUE; ++v) {
        const uint8_t sample = voices[v] & 255;
        if (voices[v] == 0 || sample >= SOUND_SAMPLE_COUNT) continue;
        // The volume is set on the sample's buffer, which other cues of the bank may name as well.
        plat_set_sample_volume(bank->samples[sample].buffer, volume);
    }
}

static void release_bank(SoundBank& bank) {
    for (SoundSample& s : bank.samples) {
        if (!s.buffer) continue;
        for (MixBuffer*& slot : g_sound_channels) {
            // Forgetting the buffer here keeps a later stop_channel from using it after its
            // release.
            if (slot == s.buffer) slot = nullptr;
        }
        plat_release_sample(s.buffer);
        s.buffer = nullptr;
    }
    // The buffers were created from addresses inside this block, so they are released before it is
    // freed.
    std::free(bank.heap);
    // Clearing the record nulls the heap pointer, which makes a second release harmless, and
    // zeroes the voice words, so its cues play nothing.
    bank = SoundBank{};
}

void sys_install_sound_bank(uint32_t bank_number, const uint8_t* payload, uint32_t size) {
    // Bad arguments are turned away before the release below, so the bank already installed
    // survives them.
    if (bank_number < 1 || bank_number > SOUND_BANK_COUNT || !payload ||
        size < SOUND_BANK_HEADER_SIZE) {
        return;
    }
    SoundBank& bank = g_sound_banks[bank_number - 1];
    release_bank(bank);

    const uint8_t* p = payload;
    for (auto& cue : bank.voices) {
        for (uint32_t& voice : cue) {
            voice = read_u32_le(p);
            p += 4;
        }
    }
    for (SoundSample& s : bank.samples) {
        // The offset counts from the start of the payload, header included, not from the copied
        // sample data.
        s.offset = read_u32_le(p);
        p += 8;  // the chunk's buffer word means nothing here
    }
    bank.heap_size = size - SOUND_BANK_HEADER_SIZE;
    // malloc may return null for a size of 0, which would look like a failure, so at least one
    // byte is requested.
    bank.heap = static_cast<uint8_t*>(std::malloc(bank.heap_size ? bank.heap_size : 1));
    if (!bank.heap) {
        bank = SoundBank{};
        return;
    }
    // The bank keeps its own copy, so the caller's payload is no longer needed after the call.
    std::memcpy(bank.heap, payload + SOUND_BANK_HEADER_SIZE, bank.heap_size);
    for (SoundSample& s : bank.samples) {
        // An offset into the 896 bytes or past the payload names no image: no buffer.
        if (s.offset < SOUND_BANK_HEADER_SIZE || s.offset >= size) continue;
        // An offset of 1000 becomes 1000 - 896 = 104 in the copy. The size passed on is all that
        // remains of the block, an upper bound rather than the length of this one image.
        const uint32_t at = s.offset - SOUND_BANK_HEADER_SIZE;
        s.buffer = plat_create_sample_buffer(reinterpret_cast<const WaveImage*>(bank.heap + at),
                                             bank.heap_size - at);
    }
}

// ---------------------------------------------------------------------------------------------
// Music.

void sys_load_music(uint8_t n) {
    char name[24];
    uint32_t loop = 1;
    // Number 7 looks for BGM\007.DAT, which loops, and then for BGM\007N.DAT, which plays once.
    std::snprintf(name, sizeof name, "BGM\\%03d.DAT", n);
    if (!file_exists(name)) {
        std::snprintf(name, sizeof name, "BGM\\%03dN.DAT", n);
        loop = 0;
    }
    uint8_t* image;
    uint32_t size;
    // On failure the previous piece and g_music_loaded stay as they were, which is how
    // sys_play_music notices it.
    if (!read_whole_file(name, &image, &size)) return;
    std::free(g_music_image);
    g_music_image = image;
    g_music_size = size;
    g_music_loop = loop;
    g_music_loaded = n;
}

static void start_fade(float target, uint32_t steps, uint32_t stop) {
    g_music_fade_stop = stop;
    // The current frame counts as already taken, so the first step falls in a later frame.
    s_fade_frame = g_frame_counter;
    if (steps == 0) {
        // No steps to spread it over: the fade ends at once.
        g_music_volume = target;
        plat_set_music_volume(g_music_volume);
        g_music_fade_steps = 0;
        if (stop) {
            plat_stop_music();
            // Without this, sys_play_music would take the stopped piece for one still playing and
            // refuse to start it again.
            g_current_music = MUSIC_NONE;
        }
        return;
    }
    // The fade begins at the present volume, so one that replaces another does not jump. From 0.5
    // to 0 in 50 steps gives -0.01 per step.
    g_music_fade_step = (target - g_music_volume) / static_cast<float>(steps);
    g_music_fade_steps = steps;
}

void sys_fade_out_music(uint32_t steps) { start_fade(0.0f, steps, 1); }
void sys_fade_in_music(uint32_t steps) { start_fade(MUSIC_VOLUME_FULL, steps, 0); }
// Unlike sys_fade_out_music, this leaves the piece running silently as the current music, so
// sys_fade_in_music can bring it back.
void sys_fade_music_volume_out(uint32_t steps) { start_fade(0.0f, steps, 0); }

void sys_play_music(uint8_t n, uint32_t fade_in_steps) {
    if (n == g_current_music) return;
    if (g_music_loaded != n) {
        sys_load_music(n);
        // Neither file exists: whatever plays goes on under its own number.
        if (g_music_loaded != n) return;
    }
    g_current_music = n;
    // The volume goes to 0 before the start so that the piece does not open at the volume of the
    // previous one.
    g_music_volume = 0.0f;
    plat_set_music_volume(g_music_volume);
    plat_start_music(g_music_image, g_music_size, g_music_loop != 0);
    // Starting this fade also replaces a fade-out still in progress, whose end would otherwise
    // stop the new piece. With 0 steps the volume is full at once.
    sys_fade_in_music(fade_in_steps);
}

void sys_pause_music() { plat_pause_music(); }
void sys_resume_music() { plat_resume_music(); }
int sys_music_playing() { return plat_music_playing(); }

void sys_update_sound() {
    plat_service_music();
    // The player is serviced on each call, but the fade waits for a new frame number, so its
    // length does not depend on how often this is called.
    if (g_music_fade_steps == 0 || g_frame_counter == s_fade_frame) return;
    s_fade_frame = g_frame_counter;
    g_music_volume += g_music_fade_step;
    plat_set_music_volume(g_music_volume);
    if (--g_music_fade_steps == 0 && g_music_fade_stop) {
        plat_stop_music();
        g_current_music = MUSIC_NONE;
    }
}

// ---------------------------------------------------------------------------------------------
// Sound streams.

namespace {

using StreamName = std::array<char, 8>;

// The order of the numbers matters, because the position of a name in the finished table is its
// stream index.
constexpr uint16_t k_stream_numbers_1[] = {
    4,   5,   6,   21,  29,  30,  43,  45,  49,  63,  70,  71,  72,  73,  74,  75,  76,  77,  78,
    79,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99,
    100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 114, 115, 118, 143, 144,
};
constexpr uint16_t k_stream_numbers_2[] = {
    27, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 44,  46,  47,  48,  50,  51,
    52, 53, 54, 55, 56, 58, 59, 61, 62, 63, 66, 67, 113, 117, 140, 142, 145, 147, 149,
};
constexpr uint16_t k_stream_numbers_3[] = {152, 153, 158, 162, 163, 166, 167, 168, 169, 172, 173, 216};
static_assert(std::size(k_stream_numbers_1) == 56);
static_assert(std::size(k_stream_numbers_2) == 38);

// 56 + 56 + 57 + 3 * 56 + 38 * 5 + 2 + 3 * 93 + 12 * 6 = 880, in the order in which the builder
// adds its groups.
constexpr int k_wave_stream_count = 880;

constexpr StreamName stream_name(int number, int variant) {
    // Number 63 with variant 4 gives "063_04"; the two zero bytes end the string.
    return {static_cast<char>('0' + number / 100), static_cast<char>('0' + number / 10 % 10),
            static_cast<char>('0' + number % 10), '_', static_cast<char>('0' + variant / 10),
            static_cast<char>('0' + variant % 10), 0, 0};
}

// Group 1: "NNN_VV", in the order the data's streams were numbered.
constexpr std::array<StreamName, k_wave_stream_count> build_wave_stream_names() {
    std::array<StreamName, k_wave_stream_count> names{};
    int at = 0;
    for (int n : k_stream_numbers_1) names[at++] = stream_name(n, 0);
    for (int n : k_stream_numbers_1) names[at++] = stream_name(n, 3);
    for (int n : k_stream_numbers_1) {
        names[at++] = stream_name(n, 4);
        // The extra name sits inside the run: 063_04 lands at index 121 and 065_04 at 122, which
        // moves the names after it up by one.
        if (n == 63) names[at++] = stream_name(65, 4);
    }
    for (int variant : {2, 5, 6}) {
        for (int n : k_stream_numbers_1) names[at++] = stream_name(n, variant);
    }
    for (int n : k_stream_numbers_2) {
        // Here the variants of one number stand together, whereas the loops above go through the
        // whole list for one variant.
        for (int variant = 2; variant <= 6; ++variant) names[at++] = stream_name(n, variant);
    }
    names[at++] = stream_name(60, 5);
    names[at++] = stream_name(64, 4);
    // Both lists merged in ascending order; 63 is in both and counted once.
    uint16_t merged[93] = {};
    int count = 0;
    // Counting through the numbers gives ascending order without a sort and takes a number found
    // in both lists once: 56 + 38 - 1 = 93.
    for (int n = 0; n < 1000; ++n) {
        bool listed = false;
        for (int m : k_stream_numbers_1) listed = listed || m == n;
        for (int m : k_stream_numbers_2) listed = listed || m == n;
        if (listed) merged[count++] = static_cast<uint16_t>(n);
    }
    for (int variant : {1, 7, 8}) {
        for (int i = 0; i < count; ++i) names[at++] = stream_name(merged[i], variant);
    }
    for (int n : k_stream_numbers_3) {
        for (int variant : {2, 4, 5, 6, 7, 8}) names[at++] = stream_name(n, variant);
    }
    // The table is built as a constant expression, so reaching this throw fails the build instead
    // of raising anything at run time.
    if (at != k_wave_stream_count || count != 93) throw "stream name table miscounted";
    return names;
}

constexpr std::array<StreamName, k_wave_stream_count> k_wave_stream_names =
    build_wave_stream_names();

constexpr auto k_wave_stream_name_list = [] {
    std::array<const char*, k_wave_stream_count> list{};
    // The pointers stay valid because k_wave_stream_names has static storage.
    for (int i = 0; i < k_wave_stream_count; ++i) list[i] = k_wave_stream_names[i].data();
    return list;
}();

const char* const k_music_stream_names[] = {
    "OYASUMI", "AKURYOU", "ITEM01", "NAKAMA02", "MIMI01", "WIN",
    "SIPPAI01", "GAAN01", "PURE", "DRAGON", "KARA",
};
const char* const k_voice_stream_names[] = {"VOICE00", "VOICE01", "VOICE02", "VOICE03", "VOICE04"};

}  // namespace

const SoundStreamNames g_stream_names[SOUND_STREAM_GROUP_COUNT] = {
    {k_music_stream_names, std::size(k_music_stream_names)},
    {k_wave_stream_name_list.data(), k_wave_stream_count},
    {k_voice_stream_names, std::size(k_voice_stream_names)},
};

const char* sys_sound_stream_name(uint32_t group, uint32_t index) {
    if (group >= SOUND_STREAM_GROUP_COUNT || index >= g_stream_names[group].count) return nullptr;
    return g_stream_names[group].names[index];
}

void sys_play_sound_stream(uint32_t id) {
    const uint32_t group = id >> SOUND_STREAM_GROUP_SHIFT;
    // The low 12 bits are the index within the group. An unknown group or index ends the call
    // before any state changes.
    const char* stream = sys_sound_stream_name(group, id & 4095);
    if (!stream) return;
    // This is set before the file is read, so even when the file is missing sys_sound_stream_done
    // asks the player of this group.
    g_stream_group = group;
    char name[24];
    std::snprintf(name, sizeof name, "SND\\%s.DAT", stream);
    uint8_t* image;
    uint32_t size;
    if (!read_whole_file(name, &image, &size)) return;
    std::free(g_stream_image);
    g_stream_image = image;
    g_stream_size = size;
    if (group != 0) {
        plat_play_wave_once(reinterpret_cast<const WaveImage*>(g_stream_image), g_stream_size);
        return;
    }
    // A running fade would go on changing the volume of the stream and might stop it, so it is
    // cancelled together with the music it belonged to.
    if (g_music_fade_steps != 0) {
        g_music_fade_steps = 0;
        plat_stop_music();
        g_current_music = MUSIC_NONE;
    }
    g_music_volume = MUSIC_VOLUME_FULL;
    plat_set_music_volume(g_music_volume);
    // The stream is started without looping, so that waiting on sys_sound_stream_done can come to
    // an end.
    plat_start_music(g_stream_image, g_stream_size, false);
}

int sys_sound_stream_done() {
    // Before the first stream the group is 0, so the answer then depends on the music.
    return g_stream_group == 0 ? !plat_music_playing() : !plat_wave_playing();
}

// ---------------------------------------------------------------------------------------------
// Pause and reset.

void sys_pause_all_sound() {
    // The slots keep their buffers; a looping voice is not resumed.
    for (MixBuffer* buffer : g_sound_channels) {
        if (buffer) plat_stop_sample(buffer);
    }
    // A wave stream is released rather than paused, so sys_resume_music brings back the music
    // player alone.
    if (g_stream_group != 0) plat_release_wave();
    plat_pause_music();
}

void sys_reset_sound_driver() {
    for (SoundBank& bank : g_sound_banks) release_bank(bank);
    for (MixBuffer*& slot : g_sound_channels) slot = nullptr;
    std::free(g_music_image);
    std::free(g_stream_image);
    // The null pointers let the next load free the old image without harm.
    g_music_image = g_stream_image = nullptr;
    g_music_size = g_stream_size = 0;
    // This makes the next sys_play_music read its file again, even for the same number.
    g_music_loaded = -1;
    g_music_loop = 0;
    g_music_volume = g_music_fade_step = 0.0f;
    g_music_fade_steps = g_music_fade_stop = 0;
    g_stream_group = 0;
    g_current_music = MUSIC_NONE;
    s_fade_frame = 0;
}
