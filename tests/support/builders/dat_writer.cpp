/*
 * Builds test data as byte vectors, with multi-byte values stored low byte first. The chunk
 * methods of DatWriter all go through raw_chunk and return the writer, so calls chain in file
 * order until write saves the result. The image helpers return or collect bytes that can serve as
 * the data of an image block.
 */
#include "dat_writer.h"

#include <cstdio>

namespace {

void put_u32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

// The header takes 16 bytes: kind, three zeros, param, size and a zero word. size is not checked
// against the payload.
DatWriter& DatWriter::raw_chunk(uint8_t kind, uint32_t param, uint32_t size, const Bytes& payload) {
    bytes.push_back(kind);
    bytes.insert(bytes.end(), 3, 0);
    put_u32(bytes, param);
    put_u32(bytes, size);
    put_u32(bytes, 0);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return *this;
}

DatWriter& DatWriter::copy(uint32_t offset, const Bytes& payload) {
    return raw_chunk(0, offset, static_cast<uint32_t>(payload.size()), payload);
}

DatWriter& DatWriter::tiles(uint8_t x32, uint8_t y32, uint8_t width32,
                            const std::vector<uint16_t>& pixels) {
    Bytes payload;
    for (uint16_t p : pixels) {
        payload.push_back(static_cast<uint8_t>(p));
        payload.push_back(static_cast<uint8_t>(p >> 8));
    }
    // Widened before shifting, so that a large x32 can't overflow a signed int. For x32 10, y32 0
    // and width32 16 the result is 0x0A001000.
    const uint32_t param = uint32_t{x32} << 24 | uint32_t{y32} << 16 | uint32_t{width32} << 8;
    return raw_chunk(1, param, static_cast<uint32_t>(payload.size()), payload);
}

DatWriter& DatWriter::sound_bank(uint32_t bank, const Bytes& payload) {
    return raw_chunk(2, bank, static_cast<uint32_t>(payload.size()), payload);
}

DatWriter& DatWriter::glyph_set(const Bytes& payload) {
    return raw_chunk(3, 0, static_cast<uint32_t>(payload.size()), payload);
}

DatWriter& DatWriter::tail(const Bytes& extra) {
    bytes.insert(bytes.end(), extra.begin(), extra.end());
    return *this;
}

bool DatWriter::write(const std::string& path) const {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write, and so that a failed
    // final flush also gives false.
    return std::fclose(f) == 0 && ok;
}

Bytes make_image_block(int16_t width, int16_t height, uint32_t encoding, const Bytes& data) {
    Bytes b;
    b.push_back(static_cast<uint8_t>(width));
    b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(width) >> 8));
    b.push_back(static_cast<uint8_t>(height));
    b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(height) >> 8));
    put_u32(b, encoding);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

Bytes pack_5bit(const std::vector<uint8_t>& values) {
    // Three values fill each 16-bit half, leaving bits 15 and 31 clear. {1, 2, 3, 4} packs to
    // 0x00040C41.
    static const int k_shifts[6] = {0, 5, 10, 16, 21, 26};
    Bytes b;
    for (size_t i = 0; i < values.size(); i += 6) {
        uint32_t word = 0;
        for (size_t k = 0; k < 6 && i + k < values.size(); ++k) {
            word |= uint32_t{values[i + k] & 31u} << k_shifts[k];
        }
        put_u32(b, word);
    }
    return b;
}

// Must run before the item's own bytes are added, since every eighth call first reserves a flag
// byte. flag_at is an index, so it stays valid when the vector reallocates.
void LzssStream::next_item(bool is_literal) {
    if (items % 8 == 0) {
        flag_at = bytes.size();
        bytes.push_back(0);
    }
    if (is_literal) bytes[flag_at] |= static_cast<uint8_t>(1u << (items % 8));
    ++items;
}

LzssStream& LzssStream::literal(uint8_t b) {
    next_item(true);
    bytes.push_back(b);
    return *this;
}

LzssStream& LzssStream::match(unsigned pos, unsigned length) {
    next_item(false);
    bytes.push_back(static_cast<uint8_t>(pos & 0xFF));
    // The high nibble holds bits 8 to 11 of pos, the low one length - 3. pos 300 with length 10
    // gives the bytes 2C 17.
    bytes.push_back(static_cast<uint8_t>(((pos >> 4) & 0xF0) | ((length - 3) & 0x0F)));
    return *this;
}
