// Builds save-file images byte by byte from the file's layout, with a checksum of its own, so
// tests do not take the format from the code under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SaveBuilder {
public:
    static constexpr int kImageSize = 4272;
    static constexpr int kFileSize = 4784;
    static constexpr int kChecksumAt = 0x70;

    // A save that loads (where its area's file is there): story module 0, area 0 at cell (0, 0),
    // party file 0, party ids 0 then empty places, a summary naming its leader "LEAD".
    SaveBuilder();
    // Starts from an image (its first 4272 bytes; the checksum word is made again by file()).
    explicit SaveBuilder(const std::vector<uint8_t>& image);

    SaveBuilder& u8(int offset, uint8_t v);
    SaveBuilder& u16(int offset, uint16_t v);
    SaveBuilder& u32(int offset, uint32_t v);
    SaveBuilder& bytes(int offset, const std::vector<uint8_t>& v);

    // The 4784-byte file with the right checksum; the checksum word of the image can be forced.
    std::vector<uint8_t> file() const;
    std::vector<uint8_t> file_with_checksum(uint16_t checksum) const;
    uint16_t checksum() const;

    // Writes the file (or any bytes) as `name` in the current directory.
    void write(const std::string& name) const;
    static void write_bytes(const std::string& name, const std::vector<uint8_t>& data);

private:
    std::vector<uint8_t> image_;
};
