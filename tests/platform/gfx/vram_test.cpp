// Video memory: rectangle loads, stores, moves and clears, their clipping, line conversion and
// which texture pages an operation invalidates.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/graphics_device.h"
#include "platform/gfx/pixels.h"
#include "platform/gfx/vram.h"
#include "support/doubles/video_doubles.h"

namespace {

class VramTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat_vram_reset();
        video_doubles_reset();
        plat_pixel_format_from(&g_pixel_formats[PIXFMT_ALPHA], k_format_a1r5g5b5);
    }
    void TearDown() override {
        plat_vram_reset();
        plat_reset_texture_cache();
    }
    static uint16_t at(int x, int y) { return g_vram.pixels[y * VRAM_WIDTH + x]; }
};

std::vector<uint16_t> ramp(int n) {
    std::vector<uint16_t> v(n);
    for (int i = 0; i < n; ++i) v[i] = static_cast<uint16_t>(i + 1);
    return v;
}

TEST_F(VramTest, LoadCopiesOnlyRectanglesInsideVideoMemory) {
    struct Case {
        RectI16 rect;
        bool copied;
    } cases[] = {
        {{1000, 10, 24, 2}, true},     // right edge exactly 1024
        {{1001, 10, 24, 2}, false},    // ends at 1025
        {{0, 510, 4, 2}, true},        // bottom edge exactly 512
        {{0, 511, 4, 2}, false},
        {{-4, 10, 8, 2}, false},       // negative position or size would write out of bounds
        {{4, -1, 8, 2}, false},
        {{4, 10, -8, 2}, false},
        {{4, 10, 8, -2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.x << "," << c.rect.y << " " << c.rect.w << "x" << c.rect.h);
        plat_vram_reset();
        const std::vector<uint16_t> src = ramp(64);
        plat_vram_load_rect(&c.rect, src.data());
        int nonzero = 0;
        for (uint16_t p : g_vram.pixels) nonzero += p != 0;
        EXPECT_EQ(nonzero, c.copied ? c.rect.w * c.rect.h : 0);
        if (c.copied) {
            EXPECT_EQ(at(c.rect.x, c.rect.y), 1);
            EXPECT_EQ(at(c.rect.x + c.rect.w - 1, c.rect.y + c.rect.h - 1), c.rect.w * c.rect.h);
        }
    }
}

TEST_F(VramTest, LoadReleasesPagesEvenWhenEmptyButNotWhenRefused) {
    const RectI16 empty = {64, 0, 8, 0};
    plat_vram_load_rect(&empty, nullptr);
    EXPECT_EQ(page_calls_seen(), page_calls_canonical({{"page", 1, 0}, {"wide", 0, 0}}));

    video_doubles_reset();
    const RectI16 negative = {64, 0, 8, -1};
    plat_vram_load_rect(&negative, nullptr);
    EXPECT_TRUE(page_calls_seen().empty());
}

TEST_F(VramTest, InvalidationCoversEveryPageTheRectangleTouches) {
    struct Case {
        RectI16 rect;
        std::vector<PageCall> calls;
    } cases[] = {
        // Page 15's 8-bit slot reads on round the line into page 0.
        {{0, 0, 64, 256}, {{"page", 0, 0}, {"wide", 15, 0}}},
        // The last column is the first column of page 1.
        {{0, 0, 65, 1}, {{"page", 0, 0}, {"page", 1, 0}, {"wide", 0, 0}, {"wide", 15, 0}}},
        {{127, 0, 1, 1}, {{"page", 1, 0}, {"wide", 0, 0}}},
        // Rows 255 and 256 are in both page rows.
        {{960, 255, 64, 2}, {{"page", 15, 0}, {"wide", 14, 0}, {"page", 31, 0}, {"wide", 30, 0}}},
    };
    for (const Case& c : cases) {
        video_doubles_reset();
        plat_texture_cache_invalidate(&c.rect, 0);
        EXPECT_EQ(page_calls_seen(), page_calls_canonical(c.calls)) << c.rect.x << "," << c.rect.y;
    }
}

TEST_F(VramTest, MoveClipsSourceAndDestinationAndMarksStale) {
    for (int x = 0; x < VRAM_WIDTH; ++x) g_vram.pixels[x] = static_cast<uint16_t>(x + 1);

    RectI16 r = {1000, 0, 40, 1};
    plat_vram_move_rect(&r, 0, 10);
    for (int x = 0; x < 24; ++x) EXPECT_EQ(at(x, 10), 1001 + x);
    EXPECT_EQ(at(24, 10), 0);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 10);
    EXPECT_EQ(r.w, 24);
    ASSERT_FALSE(page_calls_seen().empty());
    EXPECT_EQ(page_calls_seen()[0], (PageCall{"page", 0, 1}));

    // A destination past the right edge is clipped too instead of running into the next line.
    r = {0, 0, 40, 1};
    plat_vram_move_rect(&r, 1000, 20);
    for (int x = 0; x < 24; ++x) EXPECT_EQ(at(1000 + x, 20), 1 + x);
    EXPECT_EQ(at(0, 21), 0);
    EXPECT_EQ(r.w, 24);

    // A destination above video memory keeps the remaining rows in place.
    g_vram.pixels[5 * VRAM_WIDTH + 3] = 0x1234;
    r = {0, 3, 8, 4};
    plat_vram_move_rect(&r, 0, -2);
    EXPECT_EQ(at(3, 0), 0x1234);  // row 5 landed on row 0
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.h, 2);
}

TEST_F(VramTest, StoreAndClearAreClipped) {
    const RectI16 full = {1020, 508, 4, 4};
    std::vector<uint16_t> src(16, 0x7FFF);
    plat_vram_load_rect(&full, src.data());

    const RectI16 over = {1020, 508, 8, 8};
    std::vector<uint16_t> out(64, 0xAAAA);
    plat_vram_store_rect(&over, out.data());
    EXPECT_EQ(out[0], 0x7FFF);
    EXPECT_EQ(out[3 * 8 + 3], 0x7FFF);
    EXPECT_EQ(out[4], 0xAAAA);       // column 1024: outside, left alone
    EXPECT_EQ(out[4 * 8], 0xAAAA);   // row 512

    plat_vram_clear_rect(&over, 0, 0, 0);
    EXPECT_EQ(at(1023, 511), 0);
    EXPECT_EQ(at(1020, 508), 0);
}

TEST_F(VramTest, ChangedRowsLoadConvertsOnlyRowsThatDiffer) {
    const RectI16 r = {0, 480, 16, 3};
    std::vector<uint16_t> src = ramp(48);
    plat_vram_load_rect_changed(&r, src.data());
    EXPECT_EQ(g_vram_lines[480].version, 1u);
    EXPECT_EQ(g_vram_lines[482].version, 1u);

    plat_vram_load_rect_changed(&r, src.data());
    EXPECT_EQ(g_vram_lines[480].version, 1u);
    EXPECT_EQ(g_vram_lines[481].version, 1u);

    src[16 + 5] = 0x1F;
    plat_vram_load_rect_changed(&r, src.data());
    EXPECT_EQ(g_vram_lines[480].version, 1u);
    EXPECT_EQ(g_vram_lines[481].version, 2u);
    EXPECT_EQ(g_vram_lines[482].version, 1u);
    EXPECT_TRUE(page_calls_seen().empty());

    // Rows below the last line are left out.
    const RectI16 low = {0, 510, 4, 4};
    std::vector<uint16_t> more(16, 3);
    plat_vram_load_rect_changed(&low, more.data());
    EXPECT_EQ(at(3, 511), 3);
}

TEST_F(VramTest, LineConversionKeepsNonZeroPixelsVisible) {
    g_vram.pixels[7 * VRAM_WIDTH + 0] = 0x0000;
    g_vram.pixels[7 * VRAM_WIDTH + 1] = 0x8000;
    g_vram.pixels[7 * VRAM_WIDTH + 2] = 0x001F;
    plat_vram_convert_line(0, 7, 3);
    const uint16_t* line = reinterpret_cast<const uint16_t*>(g_vram_lines[7].converted);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line[0], 0x0000);
    EXPECT_EQ(line[1], 0x8001);  // mask bit only: near-black, opaque
    EXPECT_EQ(line[2], 0xFC00);  // full red in A1R5G5B5

    plat_vram_convert_line(0, 7, 0);
    EXPECT_EQ(g_vram_lines[7].version, 2u);
    plat_vram_free_lines();
    EXPECT_EQ(g_vram_lines[7].converted, nullptr);
}

}  // namespace
