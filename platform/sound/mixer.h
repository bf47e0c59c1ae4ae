// Our software mixer: the sound buffers the sound layer plays (sample buffers, the one-shot wave,
// the music stream) and the mix of all playing ones into 44100 Hz 16-bit stereo.
//
// The mix is pulled by an output device: on SDL2 the audio thread pulls it from its callback;
// headless, the test (or tool) pulls it with plat_mix_pull, so positions and notifications move
// exactly with the samples pulled. Callers outside the mix hold the device lock around every
// change (plat_mix_lock_device), which is SDL's audio lock on the SDL device.
#pragma once

#include <cstdint>

constexpr uint32_t MIX_RATE = 44100;          // output frames per second
constexpr int MIX_BUFFER_COUNT = 1024;        // every bank's samples, the wave and the stream
constexpr int MIX_NOTIFY_MAX = 2;
constexpr int32_t MIX_ATTENUATION_MIN = -10000;  // hundredths of a decibel: silence

// One sound buffer: a ring of PCM frames in the buffer's own format, played at `frequency`.
struct MixBuffer {
    uint8_t in_use;
    uint8_t playing;
    uint8_t looping;
    uint8_t channels;        // 1 or 2
    uint8_t bits;            // 8 (unsigned) or 16 (signed)
    uint8_t block_align;     // bytes per frame
    uint8_t notify_count;
    uint8_t notify_signalled[MIX_NOTIFY_MAX];  // auto-reset: cleared when taken
    uint32_t notify_offset[MIX_NOTIFY_MAX];    // byte offsets
    uint32_t base_frequency; // the format's own rate (used when play asks for 0)
    uint32_t frequency;
    int32_t attenuation;     // hundredths of a decibel, -10000 .. 0
    int32_t gain_q16;        // 65536 = 0 dB
    uint32_t size;           // bytes, a whole number of frames
    uint32_t frames;
    uint64_t position;       // frames, 32.32 fixed point
    uint64_t step;           // frames per output frame, 32.32
    uint8_t* data;
};

extern MixBuffer g_mix_buffers[MIX_BUFFER_COUNT];

// A buffer of `size` bytes (rounded down to whole frames), filled with silence; null when the
// format is not 8/16-bit mono/stereo PCM, the size is 0 or no pool record is free.
MixBuffer* plat_mix_create(uint32_t channels, uint32_t bits, uint32_t rate, uint32_t size);
void plat_mix_release(MixBuffer* b);

// The writable region [offset, offset + size) of the ring, as up to two parts when it wraps.
// False (nothing given) when the region is larger than the buffer or the offset outside it.
bool plat_mix_region(MixBuffer* b, uint32_t offset, uint32_t size, uint8_t** part1,
                     uint32_t* size1, uint8_t** part2, uint32_t* size2);

void plat_mix_play(MixBuffer* b, bool loop);
void plat_mix_stop(MixBuffer* b);
void plat_mix_set_position(MixBuffer* b, uint32_t byte_offset);
uint32_t plat_mix_position(const MixBuffer* b);  // bytes
// 0 plays at the format's own rate.
void plat_mix_set_frequency(MixBuffer* b, uint32_t hz);
void plat_mix_set_attenuation(MixBuffer* b, int32_t hundredths_db);
// Events signalled when the play position reaches each byte offset (0 fires on the wrap).
void plat_mix_set_notifications(MixBuffer* b, const uint32_t* offsets, int count);
// Tests the event without waiting and resets it.
bool plat_mix_take_notification(MixBuffer* b, int index);

// Mixes `frames` output frames (interleaved left, right) from every playing buffer and moves
// their positions. The caller holds the device lock (the SDL callback runs with it held).
void plat_mix_render(int16_t* out, uint32_t frames);

// ---------------------------------------------------------------------------------------------
// Output devices.

struct MixDevice {
    const char* name;
    bool (*open)();
    void (*close)();
    void (*lock)();
    void (*unlock)();
};

extern const MixDevice g_pull_mix_device;  // headless: no thread, mixed when pulled
extern const MixDevice g_sdl_mix_device;   // backend_sdl_audio.cpp

// The open device, or null (silent).
extern const MixDevice* g_mix_device;

// Opens `device` as the output; false (and no device) when it cannot be opened.
bool plat_mix_open_device(const MixDevice* device);
void plat_mix_close_device();
void plat_mix_lock_device();
void plat_mix_unlock_device();

// Headless pull: mixes the next `frames` frames into `out` (may be null to discard). Also
// appended to the WAV file named by TARN_AUDIO_WAV when that was set as the device opened.
void plat_mix_pull(int16_t* out, uint32_t frames);
// Mixes (and discards, or records) up to `max_frames` of the frames the backend's clock has run
// ahead of everything pulled so far; answers how many. Nothing on other devices.
uint32_t plat_mix_pull_behind_clock(uint32_t max_frames);
