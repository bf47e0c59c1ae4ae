/*
 * Keeps one fixed-size save image that the chained setters patch in place, each of them storing
 * through u8. The checksum is worked out only when the file's bytes are made and goes into a copy,
 * so patches may come in any order before file() or write().
 */
#include "support/builders/save_builder.h"

#include <cstdio>
#include <stdexcept>

SaveBuilder::SaveBuilder() : image_(kImageSize, 0) {
    u8(0x685, 0xFF).u8(0x686, 0xFF).u8(0x687, 0xFF);  // second group empty
    u8(0x683, 0xFF).u8(0x684, 0xFF);                  // one field member, id 0
    bytes(0xCA0, {'L', 'E', 'A', 'D'});               // the summary names its leader
}

SaveBuilder::SaveBuilder(const std::vector<uint8_t>& image) : image_(image) { image_.resize(kImageSize, 0); }

// An offset outside the image, negative ones included, throws std::out_of_range from at().
SaveBuilder& SaveBuilder::u8(int offset, uint8_t v) {
    image_.at(offset) = v;
    return *this;
}

// Low byte first: 0x1234 is stored as 0x34, 0x12.
SaveBuilder& SaveBuilder::u16(int offset, uint16_t v) {
    u8(offset, v & 0xFF);
    return u8(offset + 1, v >> 8);
}

SaveBuilder& SaveBuilder::u32(int offset, uint32_t v) {
    u16(offset, v & 0xFFFF);
    return u16(offset + 2, v >> 16);
}

SaveBuilder& SaveBuilder::bytes(int offset, const std::vector<uint8_t>& v) {
    for (size_t i = 0; i < v.size(); ++i) u8(offset + static_cast<int>(i), v[i]);
    return *this;
}

// The sum of the bytes modulo 65536, with the checksum's own two bytes counted as zero, so a word
// already stored there does not change the result.
uint16_t SaveBuilder::checksum() const {
    unsigned sum = 0;
    for (int i = 0; i < kImageSize; ++i) sum += (i == kChecksumAt || i == kChecksumAt + 1) ? 0 : image_[i];
    return static_cast<uint16_t>(sum & 0xFFFF);
}

std::vector<uint8_t> SaveBuilder::file_with_checksum(uint16_t checksum) const {
    std::vector<uint8_t> out = image_;
    out[kChecksumAt] = checksum & 0xFF;
    out[kChecksumAt + 1] = checksum >> 8;
    out.resize(kFileSize, 0);
    return out;
}

std::vector<uint8_t> SaveBuilder::file() const { return file_with_checksum(checksum()); }

void SaveBuilder::write(const std::string& name) const { write_bytes(name, file()); }

void SaveBuilder::write_bytes(const std::string& name, const std::vector<uint8_t>& data) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot create " + name);
    // An empty vector's data() may be null, so fwrite is skipped for it.
    const size_t n = data.empty() ? 0 : std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    if (n != data.size()) throw std::runtime_error("short write of " + name);
}
