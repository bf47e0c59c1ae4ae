// The sound layer under the game's sound driver: one static buffer per sound sample (a RIFF/WAVE
// image in memory), one buffer for a single wave played once (speech and effect streams), and
// one streaming buffer fed with music decoded block by block from an MPEG audio image.
//
// Without an output device every call quietly does nothing: creation returns none, music does
// not start and the game runs silent.
#pragma once

#include "platform/sound/mixer.h"
#include "platform/sound/mpeg_audio.h"

#include <cstddef>
#include <cstdint>

// The fixed head of a RIFF/WAVE image; chunks of {tag, u32 size, data} follow the format chunk.
// The samples are the data of the first chunk tagged "data".
struct WaveImage {
    uint8_t riff_tag[4];
    uint32_t riff_size;
    uint8_t wave_tag[4];
    uint8_t format_chunk_tag[4];
    uint32_t format_size;          // the walk for "data" starts at 20 + this
    uint16_t format_tag;           // 1: PCM
    uint16_t channels;
    uint32_t samples_per_second;
    uint32_t bytes_per_second;
    uint16_t block_align;
    uint16_t bits_per_sample;
};
static_assert(sizeof(WaveImage) == 36);
static_assert(offsetof(WaveImage, format_size) == 16);
static_assert(offsetof(WaveImage, format_tag) == 20);
static_assert(offsetof(WaveImage, bits_per_sample) == 34);

constexpr uint32_t MUSIC_BLOCK_SIZE = 0x12000;               // one half of the stream
constexpr uint32_t MUSIC_STREAM_SIZE = 2 * MUSIC_BLOCK_SIZE;  // 44100 Hz 16-bit stereo
constexpr uint8_t MUSIC_NO_HALF = 0xFF;

constexpr int SOUND_ERR_CREATE = 100;  // plat_init_sound: no output device

// The one music stream of the program, and the one-shot wave buffer. The stream's two
// notification events are the stream buffer's notifications 0 (offset 0) and 1 (offset 0x12000).
struct MusicStream {
    uint8_t device_open;
    uint8_t loop;
    uint8_t ended;               // the last block of a piece played once has been written
    uint8_t final_half;          // the half holding that block, MUSIC_NO_HALF before
    uint8_t paused;              // stopped by plat_pause_music: resume plays on
    uint8_t decoded_since_rewind;
    MixBuffer* stream;
    MixBuffer* wave;
    MpegDecoder* decoder;
    uint8_t* image;              // the stream's own copy of the MPEG image
    uint32_t image_size;
    int32_t attenuation;         // the music volume, kept for the next stream
    const uint8_t* pending;      // the rest of a decoded frame that did not fit the last block
    uint32_t pending_size;
};

extern MusicStream g_music_stream;
extern uint8_t g_music_staging[MUSIC_BLOCK_SIZE];

// The values TARN_AUDIO takes, as a refusal lists them.
constexpr const char* PLAT_AUDIO_OUTPUTS = "sdl, pull or none";
// Whether a TARN_AUDIO value (null or empty: unset) names a sound output.
bool plat_audio_setting_known(const char* value);
// Opens the output device (TARN_AUDIO=none asks for none; "sdl" or "pull" choose one, else the
// headless backend pulls and any other uses SDL; an unknown value says so and takes that default). 0, or 100 when there is no device. Nothing
// happens when the device is already open. `window` is not needed by our devices.
int plat_init_sound(void* window);
void plat_shutdown_sound();

// The "data" chunk of the image of `size` bytes: its size, and its address in *data when given.
// 0 (and null) when the walk reaches the end of the image without one, or the chunk overruns it.
uint32_t plat_find_wave_data(const WaveImage* wave, uint32_t size, const uint8_t** data);
// A buffer holding the wave's samples, or null without a device, without samples or for a
// format other than 8/16-bit mono/stereo PCM.
MixBuffer* plat_create_sample_buffer(const WaveImage* wave, uint32_t size);
// Copies `size` bytes to the buffer from `offset`, wrapping at its end; nothing when the region
// does not fit the buffer.
void plat_fill_sound_buffer(MixBuffer* buffer, const void* source, uint32_t offset, uint32_t size);
// From position 0 at `frequency` Hz (0: the wave's own rate), looping or once.
void plat_play_sample(MixBuffer* buffer, bool loop, uint32_t frequency);
void plat_stop_sample(MixBuffer* buffer);
void plat_set_sample_volume(MixBuffer* buffer, int32_t volume);  // 0 .. 127
void plat_release_sample(MixBuffer* buffer);

// Volume 0 .. 127 as hundredths of a decibel: 127 is 0, 0 is -10000.
int32_t plat_volume_attenuation(float volume);

void plat_start_music(const uint8_t* image, uint32_t size, bool loop);
void plat_set_music_volume(float volume);
void plat_pause_music();
void plat_stop_music();
void plat_resume_music();
int plat_music_playing();
void plat_close_music();
void plat_service_music();

// 0 when the wave plays, 1 when no buffer could be made for it.
int plat_play_wave_once(const WaveImage* wave, uint32_t size);
void plat_release_wave();
int plat_wave_playing();
