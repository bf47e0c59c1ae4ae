#include "core/media/upload_queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/data/data_files.h"
#include "platform/gfx/vram.h"
#include "support/builders/dat_writer.h"

namespace {

uint16_t vram_at(int x, int y) { return g_vram.pixels[y * VRAM_WIDTH + x]; }

uint8_t* staging() { return g_data_image + DATA_VRAM_STAGING; }

// The 16-bit pixels that a row of 8-bit values makes (two per unit, low byte first).
std::vector<uint16_t> as_pixels(const Bytes& b) {
    std::vector<uint16_t> p;
    for (size_t i = 0; i + 1 < b.size(); i += 2) {
        p.push_back(static_cast<uint16_t>(b[i] | b[i + 1] << 8));
    }
    return p;
}

std::vector<uint16_t> vram_row(int x, int y, int w) {
    return std::vector<uint16_t>(&g_vram.pixels[y * VRAM_WIDTH + x],
                                 &g_vram.pixels[y * VRAM_WIDTH + x + w]);
}

class UploadQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(g_data_image, 0, DATA_IMAGE_SIZE);
        // Staging bytes a decoder must not touch keep this mark.
        std::memset(staging(), 0xAA, VRAM_STAGING_BYTES);
        plat_vram_reset();
        g_vram_upload_count = 0;
        sys_reset_vram_staging();
    }

    // Copies the block into the data image and queues it from there.
    bool queue_in_image(uint16_t x, uint16_t y, const Bytes& block, uint32_t offset = 0x20000) {
        std::memcpy(g_data_image + offset, block.data(), block.size());
        return sys_queue_vram_upload_in_image(x, y, g_data_image + offset);
    }
};

TEST_F(UploadQueueTest, RawImageLoadsFromTheBlock) {
    const Bytes pixels = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0};
    ASSERT_TRUE(queue_in_image(100, 50, make_image_block(3, 2, VRAM_IMAGE_RAW, pixels)));
    // An odd address and an unknown encoding: still raw.
    ASSERT_TRUE(queue_in_image(200, 60, make_image_block(1, 1, 7, {0x34, 0x12}), 0x30001));

    sys_flush_vram_uploads();
    EXPECT_EQ(g_vram_upload_count, 0);
    EXPECT_EQ(vram_row(100, 50, 3), std::vector<uint16_t>({1, 2, 3}));
    EXPECT_EQ(vram_row(100, 51, 3), std::vector<uint16_t>({4, 5, 6}));
    EXPECT_EQ(vram_at(200, 60), 0x1234);
}

TEST_F(UploadQueueTest, PackedImageDecodesSixValuesPerWord) {
    // 2 x 2 units = 8 bytes: one full word and two values of a second.
    const std::vector<uint8_t> values = {1, 2, 3, 4, 5, 31, 17, 9};
    Bytes data = pack_5bit(values);
    data[1] |= 0x80;  // bit 15 is not a pixel bit
    ASSERT_TRUE(queue_in_image(8, 4, make_image_block(2, 2, VRAM_IMAGE_PACKED, data)));

    sys_flush_vram_uploads();
    EXPECT_EQ(vram_row(8, 4, 2), as_pixels({1, 2, 3, 4}));
    EXPECT_EQ(vram_row(8, 5, 2), as_pixels({5, 31, 17, 9}));
    // Exactly n bytes decoded; the cursor moves by n rounded up to 4.
    EXPECT_EQ(staging()[8], 0xAA);
    EXPECT_EQ(g_vram_staging_cursor, staging() + 8);

    ASSERT_TRUE(queue_in_image(0, 0, make_image_block(1, 1, VRAM_IMAGE_PACKED, pack_5bit({6, 7}))));
    sys_flush_vram_uploads();
    EXPECT_EQ(vram_at(0, 0), 6 | 7 << 8);
    EXPECT_EQ(staging()[10], 0xAA);
    EXPECT_EQ(g_vram_staging_cursor, staging() + 12);

    sys_reset_vram_staging();
    EXPECT_EQ(g_vram_staging_cursor, staging());
}

TEST_F(UploadQueueTest, LzssImageUsesTheRingWindow) {
    LzssStream s;
    s.literal('A').literal('B').literal('C')  // a literal run, at window 494..496
        .match(495, 6)                         // overlaps what it writes: B C B C B C
        .match(0, 3)                           // the window's initial zeros
        .match(494, 18);                       // the last match, cut after 4 bytes
    Bytes data = {0xDE, 0xAD, 0xBE, 0xEF};     // the word the decoder skips
    data.insert(data.end(), s.bytes.begin(), s.bytes.end());
    ASSERT_TRUE(queue_in_image(300, 200, make_image_block(4, 2, VRAM_IMAGE_LZSS, data)));

    sys_flush_vram_uploads();
    EXPECT_EQ(vram_row(300, 200, 4), as_pixels({'A', 'B', 'C', 'B', 'C', 'B', 'C', 'B'}));
    EXPECT_EQ(vram_row(300, 201, 4), as_pixels({'C', 0, 0, 0, 'A', 'B', 'C', 'B'}));
    EXPECT_EQ(staging()[16], 0xAA);
    EXPECT_EQ(g_vram_staging_cursor, staging() + 16);
}

TEST_F(UploadQueueTest, ExcessUploadIsRefused) {
    const Bytes block = make_image_block(1, 1, VRAM_IMAGE_RAW, {0x01, 0x00});
    for (int i = 0; i < VRAM_UPLOAD_CAPACITY; ++i) {
        ASSERT_TRUE(sys_queue_vram_upload(static_cast<uint16_t>(i), 0, block.data(),
                                          static_cast<uint32_t>(block.size())));
    }
    EXPECT_FALSE(sys_queue_vram_upload(20, 0, block.data(), static_cast<uint32_t>(block.size())));
    EXPECT_EQ(g_vram_upload_count, VRAM_UPLOAD_CAPACITY);
    // Outside the data image there is no bound to read up to.
    EXPECT_FALSE(sys_queue_vram_upload_in_image(0, 0, block.data()));

    sys_flush_vram_uploads();
    EXPECT_EQ(vram_at(19, 0), 1);
    EXPECT_EQ(vram_at(20, 0), 0);
}

TEST_F(UploadQueueTest, ImagesThatDoNotFitTheStagingAreaAreLeftOut) {
    // Two images of 63,488 bytes fill the staging area exactly; a third of 4 bytes is left out,
    // and so is a packed image that is queued after it.
    const std::vector<uint8_t> values(256 * 124 * 2, 3);
    const Bytes big = make_image_block(256, 124, VRAM_IMAGE_PACKED, pack_5bit(values));
    const Bytes small = make_image_block(1, 1, VRAM_IMAGE_PACKED, pack_5bit({1, 1}));
    const auto size = [](const Bytes& b) { return static_cast<uint32_t>(b.size()); };
    ASSERT_TRUE(sys_queue_vram_upload(0, 0, big.data(), size(big)));
    ASSERT_TRUE(sys_queue_vram_upload(256, 0, big.data(), size(big)));
    ASSERT_TRUE(sys_queue_vram_upload(600, 300, small.data(), size(small)));

    sys_flush_vram_uploads();
    EXPECT_EQ(vram_at(0, 123), 0x0303);
    EXPECT_EQ(vram_at(511, 123), 0x0303);
    EXPECT_EQ(vram_at(600, 300), 0);
    EXPECT_EQ(g_vram_staging_cursor, g_data_image + DATA_IMAGE_SIZE);
}

TEST_F(UploadQueueTest, ImagesWhoseDataEndsEarlyAreLeftOut) {
    LzssStream s;
    s.literal(1).literal(2);  // 2 of the 4 bytes
    Bytes lzss = {0, 0, 0, 0};
    lzss.insert(lzss.end(), s.bytes.begin(), s.bytes.end());
    const Bytes cases[] = {
        make_image_block(2, 1, VRAM_IMAGE_RAW, {1, 0, 2}),
        make_image_block(2, 4, VRAM_IMAGE_PACKED, pack_5bit({1, 2, 3, 4, 5, 6})),
        make_image_block(2, 1, VRAM_IMAGE_LZSS, lzss),
        make_image_block(2, 1, VRAM_IMAGE_LZSS, {0, 0}),
        Bytes{2, 0, 1, 0, 0, 0},  // not even a whole header
    };
    for (const Bytes& block : cases) {
        ASSERT_TRUE(
            sys_queue_vram_upload(10, 10, block.data(), static_cast<uint32_t>(block.size())));
        sys_flush_vram_uploads();
        EXPECT_EQ(vram_at(10, 10), 0);
        EXPECT_EQ(g_vram_staging_cursor, staging());
    }
}

TEST_F(UploadQueueTest, ClearRectBlackensOnlyTheRectangle) {
    const std::vector<uint16_t> white(16, 0x7FFF);
    const RectI16 r{40, 40, 4, 4};
    plat_vram_load_rect(&r, white.data());
    sys_clear_vram_rect(41, 41, 2, 2);
    EXPECT_EQ(vram_row(40, 41, 4), std::vector<uint16_t>({0x7FFF, 0, 0, 0x7FFF}));
    EXPECT_EQ(vram_row(40, 40, 4), std::vector<uint16_t>(4, 0x7FFF));
}

}  // namespace
