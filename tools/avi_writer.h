// Writes small uncompressed AVI files: 24-bit pictures and an optional 16-bit mono PCM track
// (each picture's stretch of sound in a chunk before it; sound past the last picture is left
// out), with an index. For test fixtures and the sample data root; nothing of the game's own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

struct AviMovie {
    int width = 16;
    int height = 16;
    uint32_t frames_per_second = 10;
    uint32_t rate_scale = 1;  // the picture rate is frames_per_second / rate_scale
    std::vector<std::vector<uint32_t>> frames;  // 0x00RRGGBB, width * height, rows top down
    uint32_t sample_rate = 22050;
    std::vector<int16_t> samples;  // empty: no sound track
};

namespace avi_detail {

inline void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}
inline void put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v));
    s.push_back(static_cast<char>(v >> 8));
}
inline void fourcc(std::string& s, const char* tag) {
    s.append(tag, 4);
}

// A chunk: tag, size, data, padded to an even length.
inline std::string chunk(const char* tag, const std::string& data) {
    std::string s;
    fourcc(s, tag);
    put32(s, static_cast<uint32_t>(data.size()));
    s += data;
    if (data.size() & 1) s.push_back(0);
    return s;
}
inline std::string list(const char* type, const std::string& body) {
    std::string data;
    fourcc(data, type);
    data += body;
    return chunk("LIST", data);
}

inline std::string stream_header(const char* type, const char* handler, uint32_t scale,
                                 uint32_t rate, uint32_t length, uint32_t buffer,
                                 uint32_t sample_size, int width, int height) {
    std::string s;
    fourcc(s, type);
    fourcc(s, handler);
    put32(s, 0);  // flags
    put16(s, 0);  // priority
    put16(s, 0);  // language
    put32(s, 0);  // initial frames
    put32(s, scale);
    put32(s, rate);
    put32(s, 0);  // start
    put32(s, length);
    put32(s, buffer);
    put32(s, 0xFFFFFFFF);  // quality
    put32(s, sample_size);
    put16(s, 0);
    put16(s, 0);
    put16(s, static_cast<uint16_t>(width));
    put16(s, static_cast<uint16_t>(height));
    return chunk("strh", s);
}

// One picture as a bottom-up 24-bit DIB, rows padded to four bytes.
inline std::string dib(const AviMovie& m, const std::vector<uint32_t>& xrgb) {
    const int pitch = (m.width * 3 + 3) & ~3;
    std::string s(static_cast<size_t>(pitch) * m.height, '\0');
    for (int y = 0; y < m.height; ++y) {
        char* row = &s[static_cast<size_t>(m.height - 1 - y) * pitch];
        for (int x = 0; x < m.width; ++x) {
            const uint32_t c = xrgb[static_cast<size_t>(y) * m.width + x];
            row[x * 3 + 0] = static_cast<char>(c);
            row[x * 3 + 1] = static_cast<char>(c >> 8);
            row[x * 3 + 2] = static_cast<char>(c >> 16);
        }
    }
    return s;
}

}  // namespace avi_detail

// The file's bytes.
inline std::string avi_build(const AviMovie& m) {
    using namespace avi_detail;
    const bool sound = !m.samples.empty();
    const uint32_t count = static_cast<uint32_t>(m.frames.size());
    const uint32_t picture_bytes = static_cast<uint32_t>(((m.width * 3 + 3) & ~3) * m.height);

    std::string avih;
    const uint64_t frame_us = 1000000ull * m.rate_scale / m.frames_per_second;
    put32(avih, frame_us > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(frame_us));
    put32(avih, picture_bytes * m.frames_per_second + m.sample_rate * 2);
    put32(avih, 0);
    put32(avih, 0x10 | 0x100);  // has an index, interleaved
    put32(avih, count);
    put32(avih, 0);
    put32(avih, sound ? 2 : 1);
    put32(avih, picture_bytes);
    put32(avih, static_cast<uint32_t>(m.width));
    put32(avih, static_cast<uint32_t>(m.height));
    for (int i = 0; i < 4; ++i) put32(avih, 0);

    std::string bih;
    put32(bih, 40);
    put32(bih, static_cast<uint32_t>(m.width));
    put32(bih, static_cast<uint32_t>(m.height));
    put16(bih, 1);
    put16(bih, 24);
    put32(bih, 0);  // uncompressed
    put32(bih, picture_bytes);
    for (int i = 0; i < 4; ++i) put32(bih, 0);
    std::string hdrl = chunk("avih", avih) +
                       list("strl", stream_header("vids", "DIB ", m.rate_scale, m.frames_per_second,
                                                  count, picture_bytes, 0, m.width, m.height) +
                                        chunk("strf", bih));
    if (sound) {
        std::string wfx;
        put16(wfx, 1);  // PCM
        put16(wfx, 1);
        put32(wfx, m.sample_rate);
        put32(wfx, m.sample_rate * 2);
        put16(wfx, 2);
        put16(wfx, 16);
        hdrl += list("strl", stream_header("auds", "\0\0\0\0", 1, m.sample_rate,
                                           static_cast<uint32_t>(m.samples.size()),
                                           m.sample_rate * 2, 2, 0, 0) +
                                 chunk("strf", wfx));
    }

    std::string movi, index;
    auto add = [&](const char* tag, const std::string& data, bool key) {
        fourcc(index, tag);
        put32(index, key ? 0x10 : 0);
        put32(index, static_cast<uint32_t>(movi.size() + 4));  // from the "movi" tag
        put32(index, static_cast<uint32_t>(data.size()));
        movi += chunk(tag, data);
    };
    for (uint32_t k = 0; k < count; ++k) {
        // Each picture's own stretch of sound goes just before it.
        const size_t from = std::min(
            m.samples.size(),
            static_cast<size_t>(uint64_t{k} * m.sample_rate * m.rate_scale / m.frames_per_second));
        const size_t to =
            std::min(m.samples.size(), static_cast<size_t>(uint64_t{k + 1} * m.sample_rate *
                                                           m.rate_scale / m.frames_per_second));
        if (to > from) {
            std::string pcm;
            for (size_t i = from; i < to; ++i) put16(pcm, static_cast<uint16_t>(m.samples[i]));
            add("01wb", pcm, true);
        }
        add("00db", dib(m, m.frames[k]), true);
    }
    std::string riff;
    fourcc(riff, "AVI ");
    riff += list("hdrl", hdrl) + list("movi", movi) + chunk("idx1", index);
    return chunk("RIFF", riff);
}

inline bool avi_write(const std::string& path, const AviMovie& m) {
    std::ofstream out(path, std::ios::binary);
    out << avi_build(m);
    return static_cast<bool>(out);
}

// The sample data root's movie: one second of eight colour fields with a quiet rising tone.
inline bool avi_write_sample_movie(const std::string& path) {
    static const uint32_t k_colours[] = {0xC00000, 0xC0C000, 0x00C000, 0x00C0C0,
                                         0x0000C0, 0xC000C0, 0xC0C0C0, 0x404040};
    AviMovie m;
    m.frames_per_second = 8;
    for (uint32_t c : k_colours) m.frames.emplace_back(static_cast<size_t>(m.width) * m.height, c);
    for (uint32_t i = 0; i < m.sample_rate; ++i) {
        const uint32_t period = 60 - i * 30 / m.sample_rate;  // samples a wave
        m.samples.push_back(static_cast<int16_t>((i % period) < period / 2 ? 1500 : -1500));
    }
    return avi_write(path, m);
}
