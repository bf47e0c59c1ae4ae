/*
 * Checks the text printers, the text copiers and the character counters against encoded glyph
 * bytes. A notation string is turned into codes with a closing zero and printed into a frame, and
 * the packets come back as trace lines that are compared with the expected ones. A frame gathers
 * the packets of successive draws, so a test that wants a second draw on its own has to begin a
 * new frame first. The copy and count tests work on the bytes alone and expect a two-byte glyph to
 * stay whole.
 */
#include "core/ui/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/party/characters.h"
#include "core/ui/window_toolkit.h"
#include "support/builders/glyph_encoder.h"
#include "support/doubles/text_doubles.h"

namespace {

using Lines = std::vector<std::string>;

// The glyph quad line of the packet trace for a 12-pixel cell at (x, y) (the printer's y, one
// below the caller's) with the given clip.
std::string glyph_line(int glyph, int x, int y, int clut = 0x7800, int top = 0, int cut = 0, int cell = 12) {
    char s[200];
    // The texel range has the full 12 rows less the cut, even in an 8-pixel cell. With y 21, top 2
    // and cut 2 the quad runs from 23 to 33 and its texels from 2 to 12.
    const int y0 = y + top, y1 = y0 + cell - cut, v1 = top + 12 - cut;
    std::snprintf(s, sizeof s,
                  "L1 glyph_quad semi rgb=128,128,128 clut=0x%04X glyph=%d (%d,%d uv=0,%d) (%d,%d uv=12,%d) "
                  "(%d,%d uv=0,%d) (%d,%d uv=12,%d)",
                  clut, glyph, x, y0, top, x + cell, y0, top, x, y1, v1, x + cell, y1, v1);
    return s;
}

// Gives each test an empty frame and empty name slots, and keeps the encoded bytes in a member
// because the printer's returned pointer leads into them. A later draw() replaces both.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        text_frame_begin();
        std::memset(g_name_strings, 0, sizeof g_name_strings);
    }
    Lines draw(const std::string& notation, uint8_t attribute = 0, uint8_t limit = 255) {
        text = glyph_text(notation);
        end = sys_draw_text(10, 20, attribute, limit, text.data());
        return text_frame_trace();
    }
    std::vector<uint8_t> text;
    const uint8_t* end = nullptr;
};

TEST_F(TextTest, OneAndTwoByteCodesSpacesAndNewLines) {
    // Cells are 12 wide: the space fills the one at 34 without a packet, so glyph 89 lands at 46.
    // The new line goes back to x 10 and 12 pixels down, from 21 to 33.
    const Lines got = draw("&{g:2560} {g:89}\n~");
    const Lines want = {
        glyph_line(0, 10, 21),
        glyph_line(2560, 22, 21),
        glyph_line(89, 46, 21),  // after the space
        glyph_line('~' - 38, 10, 33),
    };
    EXPECT_EQ(got, want);
    EXPECT_EQ(end, text.data() + text.size());
    // The codes themselves: 0x26 is glyph 0, 0x8A 0x00 glyph 2560.
    EXPECT_EQ(glyph_code(0), (std::vector<uint8_t>{0x26}));
    // Two-byte codes hold the glyph number with 0x80 set in the first byte: 2560 is 0x0A00, giving
    // 0x8A 0x00.
    EXPECT_EQ(glyph_code(2560), (std::vector<uint8_t>{0x8A, 0x00}));
}

TEST_F(TextTest, ClipRowComesFromTheStartAttributeAndColourCodesChangeOnlyTheColour) {
    std::memcpy(g_name_strings[3], glyph_text("A").data(), 2);
    // 0x30 cuts the lower 6 rows; code 5 2 changes the table, the cut stays; the inserted name
    // takes its clip row from the current attribute 2: whole glyphs in table 2.
    const Lines got = draw("&{c:2}'{n:3}{/c}(", 0x30);
    const Lines want = {
        glyph_line(0, 10, 21, 0x7800, 0, 6),
        glyph_line(1, 22, 21, 0x7802, 0, 6),
        glyph_line('A' - 38, 34, 21, 0x7802),
        glyph_line(2, 46, 21, 0x7800, 0, 6),  // code 6 goes back to the attribute before code 5
    };
    EXPECT_EQ(got, want);
}

TEST_F(TextTest, ClipTablesOfBothPrinters) {
    struct Case {
        uint8_t nibble;
        bool small;
        int top, cut;
    };
    // Large nibble 14 and small nibbles 4 and 9 leave a quad of no height, yet still one packet.
    // Large nibble 9 starts 2 rows down, so its quad runs from 23 to 33.
    for (const Case c : {Case{0, false, 0, 0}, Case{3, false, 0, 6}, Case{7, false, 0, 0}, Case{9, false, 2, 2},
                         Case{14, false, 12, 12}, Case{15, false, 0, 0}, Case{4, true, 0, 8}, Case{5, true, 0, 0},
                         Case{7, true, 4, 4}, Case{9, true, 8, 8}}) {
        text_frame_begin();
        const std::vector<uint8_t> t = glyph_text("&");
        const auto attribute = static_cast<uint8_t>(c.nibble << 4);
        if (c.small) {
            sys_draw_small_text(10, 20, attribute, 255, t.data());
        } else {
            sys_draw_text(10, 20, attribute, 255, t.data());
        }
        const Lines want = {c.small ? glyph_line(0, 10, 20, 0x7800, c.top, c.cut, 8)
                                    : glyph_line(0, 10, 21, 0x7800, c.top, c.cut)};
        EXPECT_EQ(text_frame_trace(), want) << int(c.nibble) << (c.small ? " small" : " large");
    }
}

TEST_F(TextTest, CodeSixWithoutCodeFiveReturnsToAttributeZero) {
    // The start attribute 0x02 would give table 0x7802; the lone code 6 drops it for 0, so 0x7800
    // is expected.
    EXPECT_EQ(draw("{/c}&", 0x02), (Lines{glyph_line(0, 10, 21)}));
}

TEST_F(TextTest, LimitAndReturnValue) {
    struct Case {
        const char* notation;
        uint8_t limit;
        size_t glyphs;
        size_t returned;  // offset of the answer from the text's start
    };
    // The answer is one past the byte where printing stopped, whether that is the zero or the next
    // code: a limit of 2 on a one-byte and a two-byte glyph stops at offset 3 and returns 4. With
    // a limit of 0 it still moves on by 1.
    for (const Case c : {Case{"", 255, 0, 1}, Case{"&'(", 0, 0, 1}, Case{"&'(", 2, 2, 3},
                         Case{"&{g:300}(", 2, 2, 4}, Case{"&'(", 255, 3, 4}}) {
        text_frame_begin();
        const Lines got = draw(c.notation, 0, c.limit);
        EXPECT_EQ(got.size(), c.glyphs) << c.notation << " " << int(c.limit);
        EXPECT_EQ(end - text.data(), static_cast<ptrdiff_t>(c.returned)) << c.notation << " " << int(c.limit);
    }
}

TEST_F(TextTest, NameInsertionIsOneStepAndStopsAfterThirtyTwoCharacters) {
    std::memset(g_name_strings[0], 'B', NAME_STRING_SIZE - 1);  // 31 glyphs and the zero
    // The limit of 2 is used up by the insertion and the "&"; were the inserted glyphs counted,
    // only two would be drawn.
    const Lines got = draw("{n:0}&", 0, 2);
    ASSERT_EQ(got.size(), 32u);
    EXPECT_EQ(got.back(), glyph_line(0, 10 + 31 * 12, 21));

    // A name string without its zero stops at 32 characters.
    std::memset(g_name_strings[1], 'C', NAME_STRING_SIZE);
    // Slot 2 follows slot 1 directly, so reading on past 32 characters would meet more glyphs and
    // lengthen the trace instead of finding a zero.
    std::memset(g_name_strings[2], 'D', NAME_STRING_SIZE);
    text_frame_begin();
    EXPECT_EQ(draw("{n:1}").size(), 32u);
}

TEST_F(TextTest, SlotsPastTheTableAndNamesThatInsertThemselvesAreIgnored) {
    // Slot 200 does not exist; name 4 holds code 7 4 and must not insert itself again.
    const std::vector<uint8_t> name = glyph_text("A{n:4}B");
    std::memcpy(g_name_strings[4], name.data(), name.size());
    // Ignored insertions take no cell: "&" stays at x 10 after slot 200, and "B" directly follows
    // "A".
    const Lines got = draw("{n:200}&{n:4}'");
    const Lines want = {
        glyph_line(0, 10, 21),
        glyph_line('A' - 38, 22, 21),
        glyph_line('B' - 38, 34, 21),
        glyph_line(1, 46, 21),
    };
    EXPECT_EQ(got, want);
}

TEST_F(TextTest, GlyphNumbersPastTheSetAreSkippedKeepingTheirCell) {
    // 0x8A 0x01 is glyph 2561, 0xFF 0xFF glyph 32767.
    EXPECT_EQ(draw("{b:138}{b:1}{b:255}{b:255}&"), (Lines{glyph_line(0, 34, 21)}));
    text_frame_begin();
    sys_draw_small_text(10, 20, 0, 255, glyph_text("{g:2561}&").data());
    EXPECT_EQ(text_frame_trace(), (Lines{glyph_line(0, 18, 20, 0x7800, 0, 0, 8)}));
}

TEST_F(TextTest, SmallPrinterUsesEightPixelCellsAndNinePixelLines) {
    const std::vector<uint8_t> t = glyph_text("& '\n(");
    const uint8_t* end_small = sys_draw_small_text(10, 20, 0x04, 255, t.data());
    const Lines want = {
        glyph_line(0, 10, 20, 0x7804, 0, 0, 8),
        glyph_line(1, 26, 20, 0x7804, 0, 0, 8),
        glyph_line(2, 10, 29, 0x7804, 0, 0, 8),
    };
    EXPECT_EQ(text_frame_trace(), want);
    EXPECT_EQ(end_small, t.data() + t.size());
}

TEST_F(TextTest, AsciiPrintersSetTheFontPageThenDrawOneSpritePerCharacter) {
    // Only the low half of 0x47 shows, as table 0x7807. The large font's texels fit 21 cells of 12
    // to a row, counted from code 0: "A" is 65 = 3 x 21 + 2, hence (24, 36).
    sys_draw_ascii_large(100, 50, 0x47, "A 1");
    sys_draw_ascii_small(100, 80, 3, "A");
    const Lines want = {
        "L1 draw_mode tpage=0x002F draw_on_display=0 dither=0 window=none",
        "L1 sprite semi rgb=128,128,128 (100,51,0.01) uv=24,36 clut=0x7807 size=12,12",
        "L1 sprite semi rgb=128,128,128 (124,51,0.01) uv=84,24 clut=0x7807 size=12,12",
        "L1 draw_mode tpage=0x002F draw_on_display=0 dither=0 window=none",
        "L1 sprite8 semi rgb=128,128,128 (100,80,0.01) uv=8,8 clut=0x7803",
    };
    EXPECT_EQ(text_frame_trace(), want);
}

TEST(TextCopy, CopiesWholeCharactersOnly) {
    struct Case {
        const char* notation;
        // A limit in bytes, without the closing zero.
        int n;
        const char* want;
    };
    for (const Case c : {Case{"&'(", 0, ""}, Case{"&'(", 2, "&'"}, Case{"&{g:300}", 2, "&"},
                         Case{"&{g:300}", 3, "&{g:300}"}, Case{"{g:300}{g:301}", 3, "{g:300}"},
                         Case{"&'", 10, "&'"}}) {
        const std::vector<uint8_t> source = glyph_text(c.notation);
        const std::vector<uint8_t> want = glyph_text(c.want);
        uint8_t out[16];
        // The filler makes a missing closing zero visible in the comparison.
        std::memset(out, 0xEE, sizeof out);
        const uint8_t* zero = sys_copy_text(out, source.data(), c.n);
        EXPECT_EQ(zero, out + want.size() - 1) << c.notation << " " << c.n;
        EXPECT_EQ(std::vector<uint8_t>(out, out + want.size()), want) << c.notation << " " << c.n;
    }
}

TEST(TextCount, GlyphsWhoseSecondByteIsZeroAreWholeCharacters) {
    // 0x81 00, 0x82 00 and 0x8A 00: the zero is the glyph's second byte, not the text's end.
    const std::vector<uint8_t> text = glyph_text("{g:256}{g:512}&{g:2560}");
    ASSERT_EQ(text, (std::vector<uint8_t>{0x81, 0, 0x82, 0, 0x26, 0x8A, 0, 0}));
    EXPECT_EQ(sys_count_text_chars(text.data()), 4);
    uint8_t out[16];
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(sys_copy_text(out, text.data(), 15), out + 7);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), text);
    EXPECT_EQ(sys_copy_text(out, text.data(), 6), out + 5);  // the last glyph does not fit whole
    EXPECT_EQ(sys_count_name_chars(text.data()), 4);
    sys_set_name_string(3, 16, text.data());
    EXPECT_EQ(std::vector<uint8_t>(g_name_strings[3], g_name_strings[3] + 8), text);
}

TEST(TextCopy, NameStringsNeverSplitAGlyph) {
    // Two one-byte glyphs and fifteen two-byte ones: 32 bytes, so the slot's 31 would end in
    // the middle of the last glyph.
    std::string notation = "&&";
    for (int i = 0; i < 15; i++) notation += "{g:" + std::to_string(300 + i) + "}";
    const std::vector<uint8_t> name = glyph_text(notation);
    sys_set_name_string(5, 40, name.data());
    // The fifteenth two-byte glyph would fill bytes 30 and 31, and 31 has to stay free for the
    // zero; the glyph is dropped whole and the zero moves to 30.
    EXPECT_EQ(g_name_strings[5][29], name[29]);
    EXPECT_EQ(g_name_strings[5][30], 0);
    sys_set_name_string(6, 3, name.data() + 1);  // "&" and a whole glyph
    EXPECT_EQ(g_name_strings[6][0], 0x26);
    EXPECT_EQ(g_name_strings[6][1], 0x81);
    EXPECT_EQ(g_name_strings[6][2], 300 & 255);
    EXPECT_EQ(g_name_strings[6][3], 0);
    sys_set_name_string(7, 2, name.data() + 1);  // "&" and half a glyph: only "&"
    EXPECT_EQ(g_name_strings[7][1], 0);
}

TEST(TextCount, TwoByteGlyphsCountOnce) {
    EXPECT_EQ(sys_count_text_chars(glyph_text("{g:300}{g:301} {g:2560}").data()), 4);
    EXPECT_EQ(sys_count_text_chars(glyph_text("").data()), 0);
    EXPECT_EQ(sys_count_text_chars(glyph_text("{c:2}&").data()), 3);  // codes and operands count
}

}  // namespace
