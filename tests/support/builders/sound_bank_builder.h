// Builders for sound-bank chunk payloads and the wave images they hold, and a probe that shows
// whether a sound effect was played through the real sound driver.
#pragma once

#include <cstdint>
#include <vector>

// A 16-bit mono PCM RIFF/WAVE image of `frames` frames, every sample `value`.
std::vector<uint8_t> wave_image(uint32_t frames, int16_t value = 1000, uint32_t rate = 22050);

// A voice word: sample index, channel (0..31), looping, playback frequency.
uint32_t sound_voice(uint8_t sample, uint32_t channel, bool loop, uint32_t hz = 11025);

// A bank chunk payload: the 896-byte head (cue voice words, sample offsets) and the samples'
// wave images after it, at the offsets the head gives.
class SoundBankBuilder {
public:
    SoundBankBuilder();
    SoundBankBuilder& cue(int cue, const std::vector<uint32_t>& voices);
    SoundBankBuilder& sample(int index, const std::vector<uint8_t>& image);
    SoundBankBuilder& sample_offset(int index, uint32_t offset);
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    void install(uint32_t bank) const;

private:
    std::vector<uint8_t> bytes_;
};

// Opens the sound output when it is not open and installs, as the bank of effect `id`, a bank
// whose cue of `id` loops one sample on channel 0. The driver is reset when the probe goes.
class SoundEffectProbe {
public:
    explicit SoundEffectProbe(uint16_t id);
    ~SoundEffectProbe();
    bool played() const;  // the effect has started since the last clear
    void clear() const;   // stops every sound effect
};
