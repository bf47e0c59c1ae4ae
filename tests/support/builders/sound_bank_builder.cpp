/*
 * Assembles a sound bank in one byte vector: a zeroed head of fixed size, whose cue and sample
 * entries are patched in place, and the wave images appended behind it. The probe uses the builder
 * to install a one-sample bank in the real driver, then reads the driver's channel 0 to tell
 * whether the effect started.
 */
#include "support/builders/sound_bank_builder.h"

#include <string>

#include "core/media/sound_driver.h"
#include "platform/sound/sound_output.h"

using Bytes = std::vector<uint8_t>;

// Does not grow the vector: the four bytes at `at` must exist already.
static void put_u32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

static void append_u32(Bytes& b, uint32_t v) {
    b.resize(b.size() + 4);
    put_u32(b, b.size() - 4, v);
}

static void append_tag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

Bytes wave_image(uint32_t frames, int16_t value, uint32_t rate) {
    Bytes w;
    append_tag(w, "RIFF");
    // The size leaves out the tag and itself: 4 for WAVE, 24 for the fmt chunk, 8 for the data
    // header, then the samples; 16 frames give 68.
    append_u32(w, 36 + frames * 2);
    append_tag(w, "WAVE");
    append_tag(w, "fmt ");
    append_u32(w, 16);
    append_u32(w, 1 | 1u << 16);  // PCM, mono
    append_u32(w, rate);
    append_u32(w, rate * 2);
    append_u32(w, 2 | 16u << 16);  // block align, bits
    append_tag(w, "data");
    append_u32(w, frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        w.push_back(static_cast<uint8_t>(value));
        w.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8));
    }
    return w;
}

uint32_t sound_voice(uint8_t sample, uint32_t channel, bool loop, uint32_t hz) {
    // The frequency has the upper 16 bits, so it must stay below 65536.
    return sample | channel << 8 | (loop ? SOUND_VOICE_LOOP : 0) | hz << 16;
}

constexpr size_t k_sample_table = SOUND_CUE_COUNT * SOUND_VOICES_PER_CUE * 4;

SoundBankBuilder::SoundBankBuilder() : bytes_(SOUND_BANK_HEADER_SIZE, 0) {}

SoundBankBuilder& SoundBankBuilder::cue(int cue, const std::vector<uint32_t>& voices) {
    // Four words a cue: cue 2, voice 1 is word 9, at byte 36. A fifth voice would land in the next
    // cue.
    for (size_t v = 0; v < voices.size(); ++v) put_u32(bytes_, (cue * 4 + v) * 4, voices[v]);
    return *this;
}

SoundBankBuilder& SoundBankBuilder::sample(int index, const Bytes& image) {
    // The offset is the size before the image is appended, so it must be taken first.
    put_u32(bytes_, k_sample_table + index * 8, static_cast<uint32_t>(bytes_.size()));
    put_u32(bytes_, k_sample_table + index * 8 + 4, 0xDEADBEEF);  // the file's buffer word
    bytes_.insert(bytes_.end(), image.begin(), image.end());
    return *this;
}

SoundBankBuilder& SoundBankBuilder::sample_offset(int index, uint32_t offset) {
    put_u32(bytes_, k_sample_table + index * 8, offset);
    return *this;
}

void SoundBankBuilder::install(uint32_t bank) const {
    sys_install_sound_bank(bank, bytes_.data(), static_cast<uint32_t>(bytes_.size()));
}

SoundEffectProbe::SoundEffectProbe(uint16_t id) {
    plat_init_sound(nullptr);
    SoundBankBuilder()
        .sample(0, wave_image(16))
        .cue(id & 255, {sound_voice(0, 0, true)})
        .install((id >> 8) & 15);
    clear();
}

SoundEffectProbe::~SoundEffectProbe() { sys_reset_sound_driver(); }

bool SoundEffectProbe::played() const { return g_sound_channels[0] != nullptr; }

void SoundEffectProbe::clear() const { sys_stop_sound_effects(); }
