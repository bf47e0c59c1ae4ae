// The game's sound driver: sound effects from the 15 sound banks over 23 channels, music by
// number with fades, and sound streams (named files played through the music stream or as a
// single wave).
//
// Every call is made from the cooperative threads or from the frame loop's wait, never at the
// same time, so the driver needs no locking of its own. Without a sound device the platform's
// buffers are null and every call quietly does nothing audible.
#pragma once

#include <cstdint>

#include "platform/sound/mixer.h"

constexpr int SOUND_BANK_COUNT = 15;       // bank numbers 1..15
constexpr int SOUND_CUE_COUNT = 24;
constexpr int SOUND_VOICES_PER_CUE = 4;
constexpr int SOUND_SAMPLE_COUNT = 64;
constexpr int SOUND_CHANNEL_COUNT = 23;
constexpr uint32_t SOUND_BANK_HEADER_SIZE = 896;  // the part of a bank chunk copied into the bank
constexpr uint8_t SOUND_SAMPLE_STOP = 255;        // voice sample index: stop the channel
constexpr uint8_t MUSIC_NONE = 255;               // g_current_music: nothing playing or chosen
constexpr float MUSIC_VOLUME_FULL = 127.0f;

// A voice word: bits 0-7 sample index, bits 8-12 channel (23 and up wrap by 23), bit 15 looping,
// bits 16-31 playback frequency in Hz. 0 is no voice.
constexpr uint32_t SOUND_VOICE_LOOP = 0x8000;

struct SoundSample {
    uint32_t offset;     // of the sample's WAV image from the start of the chunk payload; 0 none
    MixBuffer* buffer;   // made when the bank is installed; null without a device
};

// The first 896 bytes of a bank are its chunk's, in this order; the rest is memory only.
struct SoundBank {
    uint32_t voices[SOUND_CUE_COUNT][SOUND_VOICES_PER_CUE];
    SoundSample samples[SOUND_SAMPLE_COUNT];
    uint8_t* heap;       // the chunk payload from offset 896 on: the samples' WAV images
    uint32_t heap_size;
};

extern SoundBank g_sound_banks[SOUND_BANK_COUNT];  // bank b at index b - 1
// Per channel, the buffer of the looping voice playing there; null when none is tracked.
extern MixBuffer* g_sound_channels[SOUND_CHANNEL_COUNT];

extern int32_t g_music_loaded;     // the number whose file is held, -1 before the first
extern uint8_t* g_music_image;
extern uint32_t g_music_size;
extern uint32_t g_music_loop;      // 1 looping file, 0 played once
extern float g_music_volume;       // 0 .. 127
extern float g_music_fade_step;    // volume change per fade step
extern uint32_t g_music_fade_steps;  // steps left, 0 = no fade
extern uint32_t g_music_fade_stop;   // 1: the music stops when the fade ends
extern uint32_t g_stream_group;    // group of the last stream started
extern uint8_t* g_stream_image;
extern uint32_t g_stream_size;

// Sound effects. An id is bank (bits 8-11, 1..15) and cue (bits 0-7, below 24); any other id,
// and any voice naming a sample the bank does not have, is ignored.
void sys_play_sound_effect(uint16_t id);
void sys_play_se(uint16_t id);
void sys_stop_sound_effects();
// Sets the volume (0..127) of the sample buffer of each voice of the cue.
void sys_set_sound_effect_param(uint16_t id, int32_t volume);
// Installs a data file's sound-bank chunk as bank `bank` (1..15); the payload is only borrowed
// for the call. A bank number out of range or a payload shorter than 896 bytes is ignored.
void sys_install_sound_bank(uint32_t bank, const uint8_t* payload, uint32_t size);

// Music. Fades are counted in frames: one step per frame, however often the wait calls
// sys_update_sound. A fade started while another runs replaces it; 0 steps takes effect at once.
void sys_load_music(uint8_t n);
void sys_play_music(uint8_t n, uint32_t fade_in_steps);
void sys_fade_out_music(uint32_t steps);
void sys_fade_in_music(uint32_t steps);
void sys_fade_music_volume_out(uint32_t steps);
void sys_pause_music();
void sys_resume_music();
int sys_music_playing();

// Sound streams: id = group x 4096 + index. Group 0 plays through the music stream once, groups
// 1 and 2 as the single wave. An id outside the groups' lists is ignored.
constexpr int SOUND_STREAM_GROUP_COUNT = 3;
constexpr uint32_t SOUND_STREAM_GROUP_SHIFT = 12;
struct SoundStreamNames {
    const char* const* names;
    uint32_t count;
};
// Per group, the names that complete "SND\%s.DAT" ("ITEM01", "065_04", "VOICE00", ...).
extern const SoundStreamNames g_stream_names[SOUND_STREAM_GROUP_COUNT];
// The name of stream `index` of `group`, or null when there is none.
const char* sys_sound_stream_name(uint32_t group, uint32_t index);
void sys_play_sound_stream(uint32_t id);
// 1 when the current stream has ended.
int sys_sound_stream_done();

// Services the music stream and advances music fades; called repeatedly while the frame loop
// waits for the frame deadline.
void sys_update_sound();
// On deactivation and on the pause key: stops the samples and pauses the music.
void sys_pause_all_sound();

// Back to the state at start: the banks' buffers released, every held file freed (tests).
void sys_reset_sound_driver();
