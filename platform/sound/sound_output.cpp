#include "platform/sound/sound_output.h"

#include "platform/backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

MusicStream g_music_stream;
uint8_t g_music_staging[MUSIC_BLOCK_SIZE];

// Every change to the buffers happens under the device lock: on SDL the mix runs on the audio
// thread. The decoder and the staging block belong to the caller's thread and need none.
static void sound_lock() { plat_mix_lock_device(); }
static void sound_unlock() { plat_mix_unlock_device(); }

bool plat_audio_setting_known(const char* value) {
    return !value || !*value || std::strcmp(value, "none") == 0 || std::strcmp(value, "sdl") == 0 ||
           std::strcmp(value, "pull") == 0;
}

static const MixDevice* sound_choose_device() {
    const char* want = std::getenv("TARN_AUDIO");
    if (want && std::strcmp(want, "none") == 0) return nullptr;
    if (want && std::strcmp(want, "sdl") == 0) return &g_sdl_mix_device;
    if (want && std::strcmp(want, "pull") == 0) return &g_pull_mix_device;
    if (!plat_audio_setting_known(want)) {
        std::fprintf(stderr, "tarn: TARN_AUDIO names no sound output: \"%s\" (%s); the default output is used\n",
                     want, PLAT_AUDIO_OUTPUTS);
    }
    if (!g_backend || std::strcmp(g_backend->name, "headless") == 0) return &g_pull_mix_device;
    return &g_sdl_mix_device;
}

int plat_init_sound(void*) {
    if (g_music_stream.device_open) return 0;
    if (!plat_mix_open_device(sound_choose_device())) return SOUND_ERR_CREATE;
    g_music_stream = MusicStream{};
    g_music_stream.device_open = 1;
    g_music_stream.final_half = MUSIC_NO_HALF;
    return 0;
}

void plat_shutdown_sound() {
    if (!g_music_stream.device_open) return;
    plat_release_wave();
    plat_close_music();
    plat_mix_close_device();  // also releases the sample buffers still held
    g_music_stream = MusicStream{};
}

// ---------------------------------------------------------------------------------------------
// Wave images. Read through bounds-checked little-endian loads: the image comes from data files.

static uint32_t wave_u32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
static uint16_t wave_u16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }

uint32_t plat_find_wave_data(const WaveImage* wave, uint32_t size, const uint8_t** data) {
    if (data) *data = nullptr;
    const uint8_t* bytes = (const uint8_t*)wave;
    if (!wave || size < sizeof(WaveImage)) return 0;
    uint64_t at = 20 + (uint64_t)wave_u32(bytes + offsetof(WaveImage, format_size));
    while (at + 8 <= size) {
        uint32_t chunk = wave_u32(bytes + at + 4);
        if (std::memcmp(bytes + at, "data", 4) == 0) {
            if (at + 8 + chunk > size) return 0;
            if (data) *data = bytes + at + 8;
            return chunk;
        }
        at += 8 + (uint64_t)chunk;
    }
    return 0;
}

static MixBuffer* sound_make_buffer(const WaveImage* wave, uint32_t size) {
    if (!g_mix_device) return nullptr;
    const uint8_t* data = nullptr;
    uint32_t data_size = plat_find_wave_data(wave, size, &data);
    if (data_size == 0) return nullptr;
    const uint8_t* b = (const uint8_t*)wave;
    if (wave_u16(b + offsetof(WaveImage, format_tag)) != 1) return nullptr;
    MixBuffer* buffer = plat_mix_create(wave_u16(b + offsetof(WaveImage, channels)),
                                        wave_u16(b + offsetof(WaveImage, bits_per_sample)),
                                        wave_u32(b + offsetof(WaveImage, samples_per_second)),
                                        data_size);
    if (buffer) std::memcpy(buffer->data, data, buffer->size);
    return buffer;
}

MixBuffer* plat_create_sample_buffer(const WaveImage* wave, uint32_t size) {
    sound_lock();
    MixBuffer* buffer = sound_make_buffer(wave, size);
    sound_unlock();
    return buffer;
}

static void sound_fill(MixBuffer* buffer, const void* source, uint32_t offset, uint32_t size) {
    uint8_t *p1, *p2;
    uint32_t n1, n2;
    if (!plat_mix_region(buffer, offset, size, &p1, &n1, &p2, &n2)) return;
    std::memcpy(p1, source, n1);
    if (n2) std::memcpy(p2, (const uint8_t*)source + n1, n2);
}

void plat_fill_sound_buffer(MixBuffer* buffer, const void* source, uint32_t offset, uint32_t size) {
    sound_lock();
    sound_fill(buffer, source, offset, size);
    sound_unlock();
}

static void sound_start(MixBuffer* buffer, bool loop, uint32_t frequency) {
    plat_mix_set_position(buffer, 0);
    plat_mix_set_frequency(buffer, frequency);
    plat_mix_play(buffer, loop);
}

void plat_play_sample(MixBuffer* buffer, bool loop, uint32_t frequency) {
    sound_lock();
    sound_start(buffer, loop, frequency);
    sound_unlock();
}

void plat_stop_sample(MixBuffer* buffer) {
    sound_lock();
    plat_mix_stop(buffer);
    sound_unlock();
}

int32_t plat_volume_attenuation(float volume) {
    // 0.007874016 is 1/127 in single precision; the product is truncated toward zero.
    return (int32_t)(volume * 0.007874016f * 10000.0f - 10000.0f);
}

void plat_set_sample_volume(MixBuffer* buffer, int32_t volume) {
    sound_lock();
    plat_mix_set_attenuation(buffer, plat_volume_attenuation((float)volume));
    sound_unlock();
}

void plat_release_sample(MixBuffer* buffer) {
    sound_lock();
    plat_mix_release(buffer);
    sound_unlock();
}

// ---------------------------------------------------------------------------------------------
// The one-shot wave.

int plat_play_wave_once(const WaveImage* wave, uint32_t size) {
    MusicStream& m = g_music_stream;
    sound_lock();
    plat_mix_release(m.wave);
    m.wave = sound_make_buffer(wave, size);
    sound_start(m.wave, false, 0);
    int result = m.wave ? 0 : 1;
    sound_unlock();
    return result;
}

void plat_release_wave() {
    sound_lock();
    plat_mix_release(g_music_stream.wave);
    g_music_stream.wave = nullptr;
    sound_unlock();
}

int plat_wave_playing() {
    sound_lock();
    MixBuffer* w = g_music_stream.wave;
    int playing = w && w->playing;
    sound_unlock();
    return playing;
}

// ---------------------------------------------------------------------------------------------
// Music.

// Decodes the next block into the staging block and copies it into the given half. Frames are
// copied up to the block's end; the rest of a frame that does not fit starts the next block. A
// piece played once ends with zeros, and the half holding its last block is remembered.
// A looping piece that needs more rewinds than this to fill one block (one shorter than 1152
// bytes, 6.5 ms) is damaged: each rewind reopens the decoder, and tens of thousands of them would
// stall the frame.
constexpr int k_max_rewinds_per_block = 64;

static void music_feed_half(uint8_t half) {
    MusicStream& m = g_music_stream;
    if (!m.decoder) return;
    int rewinds = 0;
    uint32_t at = 0;
    while (at < MUSIC_BLOCK_SIZE) {
        if (m.pending_size) {
            uint32_t n = MUSIC_BLOCK_SIZE - at < m.pending_size ? MUSIC_BLOCK_SIZE - at : m.pending_size;
            std::memcpy(g_music_staging + at, m.pending, n);
            at += n;
            m.pending += n;
            m.pending_size -= n;
            continue;
        }
        const uint8_t* pcm;
        uint32_t bytes;
        MpegStatus status = plat_mpeg_decode_frame(m.decoder, &pcm, &bytes);
        if (status == MPEG_FRAME) {
            m.pending = pcm;
            m.pending_size = bytes;
            if (bytes) m.decoded_since_rewind = 1;
            continue;
        }
        // A rewind that would give nothing again would spin here for ever: such a piece ends, and
        // so does one too short to fill a block in a bounded number of rewinds.
        if (m.loop && status == MPEG_END && m.decoded_since_rewind &&
            rewinds < k_max_rewinds_per_block && plat_mpeg_rewind(m.decoder)) {
            m.decoded_since_rewind = 0;
            ++rewinds;
            continue;
        }
        std::memset(g_music_staging + at, 0, MUSIC_BLOCK_SIZE - at);
        if (!m.ended) {
            m.ended = 1;
            m.final_half = half;
        }
        break;
    }
    plat_fill_sound_buffer(m.stream, g_music_staging, half * MUSIC_BLOCK_SIZE, MUSIC_BLOCK_SIZE);
}

void plat_close_music() {
    MusicStream& m = g_music_stream;
    sound_lock();
    plat_mix_release(m.stream);  // stops it first
    m.stream = nullptr;
    sound_unlock();
    std::free(m.image);
    m.image = nullptr;
    m.image_size = 0;
    plat_mpeg_close(m.decoder);
    m.decoder = nullptr;
    m.pending = nullptr;
    m.pending_size = 0;
    m.ended = 0;
    m.final_half = MUSIC_NO_HALF;
    m.paused = 0;
    m.decoded_since_rewind = 0;
}

void plat_start_music(const uint8_t* image, uint32_t size, bool loop) {
    MusicStream& m = g_music_stream;
    if (!m.device_open) return;
    if (m.image || m.stream || m.decoder) plat_close_music();
    if (!image || size == 0) return;
    m.image = (uint8_t*)std::malloc(size);
    if (!m.image) return;
    std::memcpy(m.image, image, size);
    m.image_size = size;
    m.decoder = plat_mpeg_open(m.image, size);
    if (!m.decoder) {
        plat_close_music();
        return;
    }
    sound_lock();
    m.stream = plat_mix_create(2, 16, MIX_RATE, MUSIC_STREAM_SIZE);
    plat_mix_set_attenuation(m.stream, m.attenuation);
    sound_unlock();
    if (!m.stream) {
        plat_close_music();
        return;
    }
    m.loop = loop;
    m.ended = 0;
    m.final_half = MUSIC_NO_HALF;
    // Both halves are filled before play, so the first pass never plays the buffer's old contents.
    music_feed_half(0);
    music_feed_half(1);
    static const uint32_t k_notify_offsets[] = {0, MUSIC_BLOCK_SIZE};
    sound_lock();
    plat_mix_set_notifications(m.stream, k_notify_offsets, 2);
    plat_mix_set_position(m.stream, 0);
    plat_mix_play(m.stream, true);
    sound_unlock();
}

void plat_set_music_volume(float volume) {
    sound_lock();
    g_music_stream.attenuation = plat_volume_attenuation(volume);
    plat_mix_set_attenuation(g_music_stream.stream, g_music_stream.attenuation);
    sound_unlock();
}

void plat_pause_music() {
    MusicStream& m = g_music_stream;
    sound_lock();
    if (m.stream && m.stream->playing) {
        plat_mix_stop(m.stream);
        m.paused = 1;
    }
    sound_unlock();
}

void plat_stop_music() {
    MusicStream& m = g_music_stream;
    sound_lock();
    plat_mix_stop(m.stream);
    m.paused = 0;
    sound_unlock();
}

// Only a stream the pause stopped plays on: one that ended or was stopped stays silent.
void plat_resume_music() {
    MusicStream& m = g_music_stream;
    sound_lock();
    if (m.stream && m.paused) {
        plat_mix_play(m.stream, true);
        m.paused = 0;
    }
    sound_unlock();
}

int plat_music_playing() {
    sound_lock();
    int playing = g_music_stream.stream && g_music_stream.stream->playing;
    sound_unlock();
    return playing;
}

// Event 1 (the play position reached the second half) means the first half has been heard and
// is refilled; event 0 (it wrapped to the start) the second. One event is handled per call, the
// lower first, as a wait on both would.
static void music_service_once() {
    MusicStream& m = g_music_stream;
    if (!m.decoder || !m.stream) return;
    sound_lock();
    uint8_t finished = MUSIC_NO_HALF;
    if (plat_mix_take_notification(m.stream, 0)) finished = 1;
    else if (plat_mix_take_notification(m.stream, 1)) finished = 0;
    sound_unlock();
    if (finished == MUSIC_NO_HALF) return;
    if (m.ended && m.final_half == finished) {
        plat_stop_music();
        m.ended = 0;
        m.final_half = MUSIC_NO_HALF;
        return;
    }
    music_feed_half(finished);
}

// Headless, the mix is first brought up to the backend's clock, in steps short enough that no
// notification is missed.
void plat_service_music() {
    while (plat_mix_pull_behind_clock(MUSIC_BLOCK_SIZE / 16)) music_service_once();
    music_service_once();
}
