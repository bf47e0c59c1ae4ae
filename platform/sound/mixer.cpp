/*
 * Mixes a fixed pool of 8- or 16-bit, mono or stereo sample buffers into 16-bit stereo at
 * MIX_RATE. A buffer is created, filled through the pointers of plat_mix_region and then played;
 * rendering adds its resampled, scaled frames to a 32-bit accumulator and moves its position on.
 * One device is current at a time, and closing it frees the buffers. The pull device defined here
 * mixes when asked, can record what it mixes, and can catch up with the backend's clock.
 */
#include "platform/sound/mixer.h"

#include "platform/backend.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

MixBuffer g_mix_buffers[MIX_BUFFER_COUNT];
const MixDevice* g_mix_device = nullptr;

// Turns hundredths of a decibel into an amplitude factor where 65536 is unity: -600 gives 65536 *
// 10^-0.3, about 32846. At the floor the result is true silence, not a tiny gain.
static int32_t mix_gain_q16(int32_t attenuation) {
    if (attenuation <= MIX_ATTENUATION_MIN) return 0;
    if (attenuation >= 0) return 65536;
    return (int32_t)std::lround(65536.0 * std::pow(10.0, attenuation / 2000.0));
}

// Source frames per output frame in 32.32 fixed point: 22050 Hz against 44100 gives 0x80000000,
// half a frame.
static uint64_t mix_step(uint32_t hz) { return ((uint64_t)hz << 32) / MIX_RATE; }

MixBuffer* plat_mix_create(uint32_t channels, uint32_t bits, uint32_t rate, uint32_t size) {
    if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate == 0) return nullptr;
    uint32_t align = channels * bits / 8;
    // Bytes after the last whole frame are dropped: 10 bytes of 16-bit stereo give 2 frames and a
    // stored size of 8.
    uint32_t frames = size / align;
    if (frames == 0) return nullptr;
    for (MixBuffer& b : g_mix_buffers) {
        if (b.in_use) continue;
        uint8_t* data = (uint8_t*)std::malloc((size_t)frames * align);
        if (!data) return nullptr;
        // Unsigned 8-bit samples rest at 0x80, signed 16-bit ones at 0.
        std::memset(data, bits == 8 ? 0x80 : 0, (size_t)frames * align);
        b = MixBuffer{};
        b.in_use = 1;
        b.channels = (uint8_t)channels;
        b.bits = (uint8_t)bits;
        b.block_align = (uint8_t)align;
        b.base_frequency = rate;
        b.frequency = rate;
        b.step = mix_step(rate);
        b.gain_q16 = 65536;
        b.size = frames * align;
        b.frames = frames;
        b.data = data;
        return &b;
    }
    return nullptr;
}

void plat_mix_release(MixBuffer* b) {
    if (!b || !b->in_use) return;
    std::free(b->data);
    *b = MixBuffer{};
}

// Gives direct pointers to a span that may wrap: in a 1000-byte buffer, 300 bytes at offset 900
// come back as 100 there and 200 at the start. Without a wrap part2 is null. On failure the
// outputs are left unwritten.
bool plat_mix_region(MixBuffer* b, uint32_t offset, uint32_t size, uint8_t** part1,
                     uint32_t* size1, uint8_t** part2, uint32_t* size2) {
    if (!b || !b->in_use || offset >= b->size || size > b->size) return false;
    uint32_t first = b->size - offset < size ? b->size - offset : size;
    *part1 = b->data + offset;
    *size1 = first;
    *part2 = size > first ? b->data : nullptr;
    *size2 = size - first;
    return true;
}

// Goes on from the stored position, which plat_mix_stop keeps; a restart from the top needs
// plat_mix_set_position first.
void plat_mix_play(MixBuffer* b, bool loop) {
    if (!b || !b->in_use) return;
    b->playing = 1;
    b->looping = loop;
}

void plat_mix_stop(MixBuffer* b) {
    if (b && b->in_use) b->playing = 0;
}

void plat_mix_set_position(MixBuffer* b, uint32_t byte_offset) {
    if (!b || !b->in_use) return;
    uint32_t frame = byte_offset / b->block_align;
    // An offset past the last frame goes to frame 0, because mix_voice reads the current frame
    // before it checks for the end.
    b->position = (uint64_t)(frame < b->frames ? frame : 0) << 32;
}

uint32_t plat_mix_position(const MixBuffer* b) {
    if (!b || !b->in_use) return 0;
    return (uint32_t)(b->position >> 32) * b->block_align;
}

void plat_mix_set_frequency(MixBuffer* b, uint32_t hz) {
    if (!b || !b->in_use) return;
    // 0 brings back the rate given at creation.
    b->frequency = hz ? hz : b->base_frequency;
    b->step = mix_step(b->frequency);
}

void plat_mix_set_attenuation(MixBuffer* b, int32_t hundredths_db) {
    if (!b || !b->in_use) return;
    if (hundredths_db > 0) hundredths_db = 0;
    if (hundredths_db < MIX_ATTENUATION_MIN) hundredths_db = MIX_ATTENUATION_MIN;
    b->attenuation = hundredths_db;
    b->gain_q16 = mix_gain_q16(hundredths_db);
}

// Replaces the whole set and drops signals not yet taken. Offsets are in bytes.
void plat_mix_set_notifications(MixBuffer* b, const uint32_t* offsets, int count) {
    if (!b || !b->in_use) return;
    if (count > MIX_NOTIFY_MAX) count = MIX_NOTIFY_MAX;
    if (count < 0) count = 0;
    b->notify_count = (uint8_t)count;
    for (int i = 0; i < MIX_NOTIFY_MAX; ++i) {
        b->notify_offset[i] = i < count ? offsets[i] : 0;
        b->notify_signalled[i] = 0;
    }
}

// Taking a signal clears it, so several passes over an offset between two calls are reported once.
bool plat_mix_take_notification(MixBuffer* b, int index) {
    if (!b || !b->in_use || index < 0 || index >= b->notify_count) return false;
    bool set = b->notify_signalled[index];
    b->notify_signalled[index] = 0;
    return set;
}

// ---------------------------------------------------------------------------------------------
// The mix.

template <int Bits, int Channels>
static inline void mix_frame(const uint8_t* data, uint32_t index, int32_t* l, int32_t* r) {
    // Both widths come out on the 16-bit scale: 8-bit 0x80 becomes 0 and 0xFF becomes 32512. Mono
    // feeds both sides.
    if constexpr (Bits == 8) {
        const uint8_t* p = data + (size_t)index * Channels;
        *l = ((int32_t)p[0] - 128) << 8;
        *r = Channels == 2 ? ((int32_t)p[1] - 128) << 8 : *l;
    } else {
        const uint8_t* p = data + (size_t)index * 2 * Channels;
        *l = (int16_t)(p[0] | p[1] << 8);
        *r = Channels == 2 ? (int16_t)(p[2] | p[3] << 8) : *l;
    }
}

// Signals the offsets after `before` up to and including `after`, so one landed on exactly is not
// signalled again by the next step. A smaller `after` means the loop wrapped: from byte 396 to 4,
// offsets 398, 0 and 4 are reached, 396 is not.
static void mix_notify(MixBuffer& b, uint64_t before, uint64_t after) {
    uint32_t from = (uint32_t)(before >> 32) * b.block_align;
    uint32_t to = (uint32_t)(after >> 32) * b.block_align;
    if (from == to) return;
    for (int i = 0; i < b.notify_count; ++i) {
        uint32_t at = b.notify_offset[i];
        bool reached = to > from ? (at > from && at <= to) : (at > from || at <= to);
        if (reached) b.notify_signalled[i] = 1;
    }
}

// Linear interpolation between the frame at the position and the next one (the first again when
// looping, the last held when not).
template <int Bits, int Channels>
static void mix_voice(MixBuffer& b, int32_t* acc, uint32_t frames) {
    const uint64_t end = (uint64_t)b.frames << 32;
    const int64_t gain = b.gain_q16;
    for (uint32_t i = 0; i < frames; ++i) {
        uint32_t index = (uint32_t)(b.position >> 32);
        int32_t frac = (int32_t)((b.position >> 16) & 0xFFFF);
        int32_t l, r;
        mix_frame<Bits, Channels>(b.data, index, &l, &r);
        if (frac) {
            uint32_t next = index + 1 < b.frames ? index + 1 : (b.looping ? 0 : index);
            int32_t l1, r1;
            mix_frame<Bits, Channels>(b.data, next, &l1, &r1);
            // Two samples can differ by 65535 and the weight comes close to 65536, so the product
            // needs 64 bits.
            l += (int32_t)(((int64_t)(l1 - l) * frac) >> 16);
            r += (int32_t)(((int64_t)(r1 - r) * frac) >> 16);
        }
        // Adding 0x8000 rounds to nearest; at unity gain the sample comes through unchanged.
        acc[2 * i] += (int32_t)((l * gain + 0x8000) >> 16);
        acc[2 * i + 1] += (int32_t)((r * gain + 0x8000) >> 16);
        uint64_t before = b.position;
        b.position += b.step;
        if (b.position >= end) {
            // A one-shot voice rewinds as it stops, so the next play starts at the top. The rest
            // of the chunk gets nothing from it.
            if (!b.looping) {
                b.playing = 0;
                b.position = 0;
                return;
            }
            // A remainder, not a single subtraction, because one step may be longer than a very
            // short buffer; the fraction is kept.
            b.position %= end;
        }
        if (b.notify_count) mix_notify(b, before, b.position);
    }
}

using MixVoiceFn = void (*)(MixBuffer&, int32_t*, uint32_t);

// Index: (bits == 16) * 2 + (channels == 2).
static const MixVoiceFn k_mix_voice_by_format[] = {
    mix_voice<8, 1>,
    mix_voice<8, 2>,
    mix_voice<16, 1>,
    mix_voice<16, 2>,
};

// A null `out` still moves the playing buffers on, which lets sounds run out unheard.
void plat_mix_render(int16_t* out, uint32_t frames) {
    constexpr uint32_t chunk = 512;
    int32_t acc[2 * chunk];
    while (frames) {
        uint32_t n = frames < chunk ? frames : chunk;
        std::memset(acc, 0, sizeof(int32_t) * 2 * n);
        for (MixBuffer& b : g_mix_buffers) {
            if (!b.in_use || !b.playing) continue;
            k_mix_voice_by_format[(b.bits == 16) * 2 + (b.channels == 2)](b, acc, n);
        }
        if (out) {
            for (uint32_t i = 0; i < 2 * n; ++i) {
                int32_t s = acc[i];
                // Clipping waits until the voices are summed: 30000 + 10000 - 15000 gives 25000,
                // where clipping along the way would lose part of it.
                out[i] = (int16_t)(s > 32767 ? 32767 : s < -32768 ? -32768 : s);
            }
            out += 2 * n;
        }
        frames -= n;
    }
}

// ---------------------------------------------------------------------------------------------
// Devices.

bool plat_mix_open_device(const MixDevice* device) {
    // A device already open stays current: the call answers true without touching the one passed.
    if (g_mix_device) return true;
    if (!device || !device->open()) return false;
    g_mix_device = device;
    return true;
}

void plat_mix_close_device() {
    if (!g_mix_device) return;
    const MixDevice* device = g_mix_device;
    g_mix_device = nullptr;
    // The buffers are freed after the device has closed, since its rendering reads their samples.
    // With no device open, the early return leaves them allocated.
    device->close();
    for (MixBuffer& b : g_mix_buffers) plat_mix_release(&b);
}

// The buffer calls above do not take this lock themselves; a caller whose device renders on
// another thread must hold it around them.
void plat_mix_lock_device() {
    if (g_mix_device) g_mix_device->lock();
}

void plat_mix_unlock_device() {
    if (g_mix_device) g_mix_device->unlock();
}

// The headless recording: a 44100 Hz 16-bit stereo WAV file whose sizes are written on close.
static FILE* s_wav_file;
static uint32_t s_wav_bytes;

static void wav_put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}

// Written once with size 0 to hold the place, then again over itself on closing. The size at byte
// 4 leaves out the first 8 bytes of the file, so 1000 data bytes give 1036 there.
static void wav_write_header(FILE* f, uint32_t data_bytes) {
    uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                     16, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 16, 0,
                     'd', 'a', 't', 'a', 0, 0, 0, 0};
    wav_put32(h + 4, 36 + data_bytes);
    wav_put32(h + 24, MIX_RATE);
    wav_put32(h + 28, MIX_RATE * 4);
    wav_put32(h + 40, data_bytes);
    std::fwrite(h, 1, sizeof h, f);
}

// The pull device also keeps time with the backend's clock (virtual when headless): frames the
// clock has run ahead of the pulls are mixed by plat_mix_pull_behind_clock, so a headless run
// hears sounds end as a real one would.
static uint64_t s_pulled_frames;
static uint64_t s_clock_ms;
static uint32_t s_clock_last;

static bool pull_open() {
    s_pulled_frames = 0;
    s_clock_ms = 0;
    // The present tick is the baseline, so time before opening is never owed as frames.
    s_clock_last = g_backend ? g_backend->ticks_ms() : 0;
    const char* path = std::getenv("TARN_AUDIO_WAV");
    if (path && path[0]) {
        s_wav_file = std::fopen(path, "wb");
        // A file that cannot be opened is reported, yet the device opens and mixes without
        // recording.
        if (s_wav_file) wav_write_header(s_wav_file, 0);
        else std::fprintf(stderr, "tarn: TARN_AUDIO_WAV: cannot write %s: %s\n", path, std::strerror(errno));
        s_wav_bytes = 0;
    }
    return true;
}

static void pull_close() {
    if (!s_wav_file) return;
    std::fseek(s_wav_file, 0, SEEK_SET);
    wav_write_header(s_wav_file, s_wav_bytes);
    std::fclose(s_wav_file);
    s_wav_file = nullptr;
}

// Nothing to lock: this device mixes inside its caller's own call.
static void pull_lock() {}
static void pull_unlock() {}

const MixDevice g_pull_mix_device = {"pull", pull_open, pull_close, pull_lock, pull_unlock};

void plat_mix_pull(int16_t* out, uint32_t frames) {
    // With another device current, or none, the caller gets silence and the buffers stay put, so
    // they are not advanced twice.
    if (g_mix_device != &g_pull_mix_device) {
        if (out) std::memset(out, 0, sizeof(int16_t) * 2 * frames);
        return;
    }
    s_pulled_frames += frames;
    if (!s_wav_file) {
        plat_mix_render(out, frames);
        return;
    }
    int16_t block[2 * 1024];
    while (frames) {
        uint32_t n = frames < 1024 ? frames : 1024;
        plat_mix_render(block, n);
        uint8_t bytes[4 * 1024];
        for (uint32_t i = 0; i < 2 * n; ++i) {
            // The file wants the low byte first, whatever the host's order.
            bytes[2 * i] = (uint8_t)block[i];
            bytes[2 * i + 1] = (uint8_t)((uint16_t)block[i] >> 8);
        }
        std::fwrite(bytes, 1, 4 * n, s_wav_file);
        s_wav_bytes += 4 * n;
        if (out) {
            std::memcpy(out, block, sizeof(int16_t) * 2 * n);
            out += 2 * n;
        }
        frames -= n;
    }
}

// At 44100 Hz, 100 ms since opening make 4410 frames due; with 4000 pulled, 410 are mixed and
// returned. What max_frames cuts off stays due for later calls.
uint32_t plat_mix_pull_behind_clock(uint32_t max_frames) {
    if (g_mix_device != &g_pull_mix_device || !g_backend) return 0;
    uint32_t now = g_backend->ticks_ms();
    // The unsigned difference stays right when the tick count wraps.
    uint32_t delta = now - s_clock_last;
    s_clock_last = now;
    if (delta < 0x80000000u) s_clock_ms += delta;  // a clock set back moves nothing
    // Worked out from total time, because rounding each delta would drift: 1 ms is 44.1 frames.
    uint64_t due = s_clock_ms * MIX_RATE / 1000;
    if (due <= s_pulled_frames) return 0;
    uint32_t n = due - s_pulled_frames < max_frames ? (uint32_t)(due - s_pulled_frames) : max_frames;
    plat_mix_pull(nullptr, n);
    return n;
}
