// Builders for synthetic data files and image streams.
//
// DatWriter lays out chunk files of all four kinds (and raw chunks with any header, to make
// damaged files); LzssStream and pack_5bit make the two encoded image formats by hand, so a test
// says exactly which literals, matches and words it wants.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct DatWriter {
    Bytes bytes;

    // Any header: kind, param and size as given, followed by `payload` (which may be shorter or
    // longer than size, for damaged files).
    DatWriter& raw_chunk(uint8_t kind, uint32_t param, uint32_t size, const Bytes& payload);
    // Kind 0: the payload is copied to the data image at `offset`.
    DatWriter& copy(uint32_t offset, const Bytes& payload);
    // Kind 1: tiles of 32 x 32 pixels, placed from (x32 x 32, y32 x 32), wrapping after width32
    // tiles. `pixels` holds the tiles one after another, 1024 pixels each, row-major.
    DatWriter& tiles(uint8_t x32, uint8_t y32, uint8_t width32,
                     const std::vector<uint16_t>& pixels);
    // Kind 2 and kind 3.
    DatWriter& sound_bank(uint32_t bank, const Bytes& payload);
    DatWriter& glyph_set(const Bytes& payload);
    // A few bytes after the last chunk (a cut-off header).
    DatWriter& tail(const Bytes& extra);

    // Writes the file; false when it cannot be written.
    bool write(const std::string& path) const;
};

// A VramImageBlock: width, height, encoding, then `data`.
Bytes make_image_block(int16_t width, int16_t height, uint32_t encoding, const Bytes& data);

// The packed 5-bit encoding: six values 0..31 per u32 word (bits 0, 5, 10, 16, 21, 26); the
// last word is padded with zeros.
Bytes pack_5bit(const std::vector<uint8_t>& values);

// A hand-made LZSS stream: a flag byte before each group of eight items, bit set for a literal.
// The 4-byte word the decoder skips is not included (make_image_block's data needs it first).
struct LzssStream {
    Bytes bytes;
    size_t flag_at = 0;
    int items = 0;

    LzssStream& literal(uint8_t b);
    // A copy of `length` (3..18) bytes from window position `pos` (0..511).
    LzssStream& match(unsigned pos, unsigned length);

private:
    void next_item(bool literal);
};
