// Glyph quads and part sprites: their caches' keys, rebuilds and eviction, and what they draw.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/gfx/glyphs.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/pixels.h"
#include "platform/gfx/render3d.h"
#include "platform/gfx/texture_cache.h"
#include "platform/gfx/vram.h"
#include "support/kits/render_scene.h"

namespace {

// Runs the glyph and part-sprite caches against small textures written into video memory. The
// fixture starts the renderer and loads two colour tables; its helpers then make glyph sets, part
// texels and the packets that use them. Some tests draw a scene and read the screen, others call
// the cache lookups directly and look into the global entries. Lookups mark entries as used, so a
// test that wants changed pixels or colours picked up clears those marks first, as between two
// frames.
constexpr uint16_t k_clut_a = 480 << 6;
// A CLUT word holds the video-memory line from bit 6 up, so this names the line filled by
// clut(481, ...).
constexpr uint16_t k_clut_b = 481 << 6;

class GlyphsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(render_start());
        clut(480, {0, vram_colour(248, 248, 248)});
        clut(481, {0, vram_colour(248, 0, 0)});
    }
    void TearDown() override { render_stop(); }
    static void clut(int line, std::vector<uint16_t> colours) {
        const RectI16 r = {0, static_cast<int16_t>(line), static_cast<int16_t>(colours.size()), 1};
        plat_vram_load_rect_changed(&r, colours.data());
    }
    // `count` glyphs; glyph n has its left half (x 0..11) in colour 1.
    static void glyph_set(int count) {
        // The zeroed block leaves the right half of each glyph in colour 0. A row is 12 bytes, or
        // 24 texels of 4 bits, and six bytes of 0x11 set the first 12 of them to colour 1.
        uint8_t* block = static_cast<uint8_t*>(std::calloc(count, GLYPH_BYTES));
        for (int n = 0; n < count; ++n)
            for (int y = 0; y < 24; ++y) std::memset(block + n * GLYPH_BYTES + y * 12, 0x11, 6);
        plat_set_glyph_set(block, count * GLYPH_BYTES);
    }
    PrimGlyphQuad* glyph_quad(int layer, int16_t x, int16_t y, uint16_t glyph, uint16_t clut) {
        PrimGlyphQuad* q = scene.add<PrimGlyphQuad>(layer);
        plat_init_glyph_quad(q);
        // 128 leaves the texel colours as they are; the screen checks for full white and red rely
        // on it.
        q->head.r = q->head.g = q->head.b = 128;
        const int16_t dx[4] = {0, 12, 0, 12}, dy[4] = {0, 0, 12, 12};
        for (int i = 0; i < 4; ++i) {
            q->c[i] = {static_cast<int16_t>(x + dx[i]), static_cast<int16_t>(y + dy[i]),
                       static_cast<uint8_t>(dx[i]), static_cast<uint8_t>(dy[i]), 0};
        }
        // The CLUT travels in the first corner and the glyph number in the second. Both are set
        // after the loop, which assigns each corner whole and would wipe them.
        q->c[0].word = clut;
        q->c[1].word = glyph;
        return q;
    }
    // An 8 x 8 part of 4-bit texels all `index`, at page 1 (x 64..), row `v`.
    static void part_texels(int v, uint8_t index) {
        // Multiplying by 0x1111 repeats the index in all four texels of a 16-bit word, so index 1
        // gives 0x1111, and two words make a row of eight texels.
        std::vector<uint16_t> row(2, static_cast<uint16_t>(index * 0x1111));
        for (int y = 0; y < 8; ++y) {
            const RectI16 r = {64, static_cast<int16_t>(v + y), 2, 1};
            plat_vram_load_rect(&r, row.data());
        }
    }
    PrimPartSprite* part_sprite(int layer, float x, float y, int first, int count, uint16_t attributes) {
        PrimPartSprite* p = scene.add<PrimPartSprite>(layer);
        plat_init_part_sprite(p);
        p->head.r = p->head.g = p->head.b = 128;
        p->x = x;
        p->y = y;
        p->scale_x = p->scale_y = 1;
        p->first_part = static_cast<uint16_t>(first);
        p->part_count = static_cast<uint16_t>(count);
        p->clut = k_clut_a;
        p->attributes = attributes;
        return p;
    }
    static int entries_in_use() {
        int n = 0;
        // A part count of zero marks a free entry.
        for (const PartSpriteEntry& e : g_part_sprites) n += e.part_count != 0;
        return n;
    }

    RenderScene scene;
};

TEST_F(GlyphsTest, GlyphQuadDrawsTheGlyphAtTwiceTheTextResolution) {
    glyph_set(4);
    glyph_quad(1, 10, 10, 2, k_clut_a);
    glyph_quad(1, 40, 10, 2, k_clut_b);
    scene.draw();
    // The quad at 10, 10 is 12 units wide and lands on screen pixels 20 to 43, one for each of the
    // 24 texels. Screen x 26 is texel 6, in the coloured half, and x 40 is texel 20, in the empty
    // one.
    EXPECT_EQ(screen_rgb(26, 30), 0xFFFFFFu);  // inside the left half
    EXPECT_EQ(screen_rgb(40, 30), 0u);          // right half: colour 0, dropped
    EXPECT_EQ(screen_rgb(86, 30), 0xFF0000u);
    int entries = 0;
    for (const GlyphSurfaceEntry& e : g_glyph_entries) entries += e.glyph == 2;
    EXPECT_EQ(entries, 2);  // one glyph, two CLUTs
}

TEST_F(GlyphsTest, ClutChangeRebuildsAndANewSetEmptiesTheCache) {
    glyph_set(4);
    const int first = plat_find_glyph_surface(1, k_clut_a);
    EXPECT_EQ(plat_find_glyph_surface(1, k_clut_a), first);
    clut(480, {0, vram_colour(0, 248, 0)});
    plat_clear_cache_used_marks();
    // The index may differ from the first one, so the test compares the CLUT version of whichever
    // entry comes back.
    const int rebuilt = plat_find_glyph_surface(1, k_clut_a);
    EXPECT_EQ(g_glyph_entries[rebuilt].clut_version, g_vram_lines[480].version);
    // The new set has the same contents as the old, yet it still has to empty the cache: entries
    // are keyed by number and CLUT, not by pixels.
    glyph_set(4);
    for (const GlyphSurfaceEntry& e : g_glyph_entries) EXPECT_EQ(e.glyph, GLYPH_EMPTY);
}

TEST_F(GlyphsTest, GlyphsPastTheSetDrawBlankAndAFullFrameReusesTheOldest) {
    glyph_set(2);
    glyph_quad(1, 10, 10, 7, k_clut_a);
    scene.draw();
    EXPECT_EQ(screen_rgb(26, 30), 0u);
    // 129 pairs in one frame: the 129th takes the least recently used entry.
    for (int i = 0; i < GLYPH_CACHE_ENTRIES; ++i) plat_find_glyph_surface(static_cast<uint16_t>(i), k_clut_a);
    const int oldest = plat_find_glyph_surface(0, k_clut_a);  // a hit: now the newest
    const int taken = plat_find_glyph_surface(500, k_clut_a);
    // Glyph 0 was asked for first in the loop, so eviction by age of creation would take its
    // entry; the later hit has to protect it.
    EXPECT_NE(taken, oldest);
    EXPECT_EQ(g_glyph_entries[taken].glyph, 500);
}

TEST_F(GlyphsTest, AnEntryWithoutAnImageDrawsNothing) {
    glyph_set(4);
    const int e = plat_find_glyph_surface(3, k_clut_a);
    // Takes the image away but leaves the key, so the draw below finds this entry for glyph 3 and
    // has nothing to show.
    plat_surface_release(&g_glyph_entries[e].surface);
    g_glyph_entries[e].texture = nullptr;
    plat_clear_cache_used_marks();
    // Counts device draws because a black screen could not tell a skipped quad from one drawn
    // without visible pixels.
    const uint32_t before = plat_device_draw_count();
    RenderScene only;
    PrimGlyphQuad* q = only.add<PrimGlyphQuad>(1);
    plat_init_glyph_quad(q);
    q->c[0].word = k_clut_a;
    q->c[1].word = 3;
    only.draw();
    EXPECT_EQ(plat_device_draw_count(), before);
}

TEST_F(GlyphsTest, EqualRunsShareAnEntryAndEqualSumsOfOtherRunsDoNot) {
    part_texels(0, 1);
    // The arguments are x, y, page, u, v, width and height. The call returns the part's index,
    // which the lookups below use as the start of a run.
    plat_add_sprite_part(0, 0, 1, 0, 0, 8, 8);  // run A at 0
    plat_add_sprite_part(0, 0, 1, 0, 0, 8, 8);  // run A again at 1
    plat_add_sprite_part(1, 0, 1, 0, 0, 8, 8);  // x 1 on page 1 ...
    plat_add_sprite_part(0, 0, 2, 0, 0, 8, 8);  // ... and x 0 on page 2 have the same sum
    const int a = plat_find_part_sprite_surface(0, 1, k_clut_a, 0);
    // The run starts at another index but has equal parts, so it is the contents that are matched,
    // not the position in the list.
    EXPECT_EQ(plat_find_part_sprite_surface(1, 1, k_clut_a, 0), a);
    EXPECT_EQ(g_part_sprites[a].use_count, 2);
    const int b = plat_find_part_sprite_surface(2, 1, k_clut_a, 0);
    const int c = plat_find_part_sprite_surface(3, 1, k_clut_a, 0);
    // Equal checksums make this a real collision: just a comparison of the parts themselves can
    // keep the two runs apart.
    EXPECT_EQ(g_part_sprites[b].checksum, g_part_sprites[c].checksum);
    EXPECT_NE(b, c);
    EXPECT_EQ(entries_in_use(), 3);
}

TEST_F(GlyphsTest, PartListRefusesPastItsEndAndSuchRunsDrawNothing) {
    for (int i = 0; i < SPRITE_PART_LIMIT; ++i) ASSERT_EQ(plat_add_sprite_part(0, 0, 1, 0, 0, 8, 8), i);
    EXPECT_EQ(plat_add_sprite_part(0, 0, 1, 0, 0, 8, 8), SPRITE_PART_REFUSED);
    EXPECT_EQ(plat_find_part_sprite_surface(SPRITE_PART_REFUSED, 1, k_clut_a, 0), -1);
    // Starts on the last valid part but asks for two, so the run ends one past the list and is
    // refused whole.
    EXPECT_EQ(plat_find_part_sprite_surface(SPRITE_PART_LIMIT - 1, 2, k_clut_a, 0), -1);
    EXPECT_EQ(entries_in_use(), 0);
}

TEST_F(GlyphsTest, PartSpriteDrawsItsImageAndMirroringSwapsTheEdges) {
    part_texels(0, 1);
    part_texels(8, 0);  // the right part is transparent
    plat_add_sprite_part(0, 0, 1, 0, 0, 8, 8);
    plat_add_sprite_part(8, 0, 1, 0, 8, 8, 8);
    part_sprite(1, 40, 10, 0, 2, 0);
    // Bit 0x400 mirrors the sprite, which then reaches left from its x instead of right.
    part_sprite(1, 140, 10, 0, 2, 0x400);
    scene.draw();
    // Plain: the opaque part spans x 40..48 (screen 80..96).
    EXPECT_EQ(screen_rgb(86, 26), 0xFFFFFFu);
    EXPECT_EQ(screen_rgb(102, 26), 0u);
    // Mirrored: x 124..140, the opaque part at 132..140 (screen 264..280).
    EXPECT_EQ(screen_rgb(272, 26), 0xFFFFFFu);
    EXPECT_EQ(screen_rgb(256, 26), 0u);
    // Both sprites share one image although their attributes differ, so mirroring is applied when
    // drawing and is not part of the key.
    EXPECT_EQ(entries_in_use(), 1);
}

TEST_F(GlyphsTest, CompositionOutsideTheWorkSurfaceIsClipped) {
    part_texels(0, 1);
    plat_add_sprite_part(150, 120, 1, 0, 0, 120, 120);  // far past the right and bottom
    plat_add_sprite_part(-300, -100, 1, 0, 0, 8, 8);
    const int e = plat_find_part_sprite_surface(0, 2, k_clut_a, 0);
    ASSERT_GE(e, 0);
    // The parts reach from x -300 to 150 + 120 = 270, so the entry keeps the full width of 570
    // even though the pixels are clipped.
    EXPECT_EQ(g_part_sprites[e].width, 570);
    ASSERT_NE(g_part_sprites[e].surface, nullptr);
}

TEST_F(GlyphsTest, ClutChangeRendersAPartSpriteAgainInPlace) {
    part_texels(0, 1);
    plat_add_sprite_part(0, 0, 1, 0, 0, 8, 8);
    const int e = plat_find_part_sprite_surface(0, 1, k_clut_a, 0);
    // Pixel 2, 2 lies inside the 8 x 8 part, whose texels all have index 1, so it shows colour 1
    // of the table.
    const uint32_t white = plat_surface_get_pixel(g_part_sprites[e].surface, 2, 2);
    clut(480, {0, vram_colour(0, 0, 248)});
    plat_clear_cache_used_marks();
    // The CLUT word is unchanged, so the key still matches and the same entry must be rendered
    // again instead of a second one being taken.
    EXPECT_EQ(plat_find_part_sprite_surface(0, 1, k_clut_a, 0), e);
    EXPECT_NE(plat_surface_get_pixel(g_part_sprites[e].surface, 2, 2), white);
    EXPECT_EQ(g_part_sprites[e].clut_version, g_vram_lines[480].version);
}

TEST_F(GlyphsTest, NewPixelsUnderCachedPartsRenderThePartSpriteAgain) {
    part_texels(0, 1);
    plat_add_sprite_part(0, 0, 1, 0, 0, 8, 8);
    const int e = plat_find_part_sprite_surface(0, 1, k_clut_a, 0);
    const uint32_t white = plat_surface_get_pixel(g_part_sprites[e].surface, 2, 2);
    ASSERT_NE(white, 0u);
    // Another sheet loaded in the same place: same parts, same CLUT, new pixels. While the
    // entry is drawn in this frame it keeps its image.
    part_texels(0, 0);
    EXPECT_EQ(plat_find_part_sprite_surface(0, 1, k_clut_a, 0), e);
    EXPECT_EQ(plat_surface_get_pixel(g_part_sprites[e].surface, 2, 2), white);
    plat_clear_cache_used_marks();
    EXPECT_EQ(plat_find_part_sprite_surface(0, 1, k_clut_a, 0), e);
    // The new texels have index 0, which is transparent, so the old white has to be cleared and
    // not just drawn over.
    EXPECT_EQ(plat_surface_get_pixel(g_part_sprites[e].surface, 2, 2), 0u);
    // A write elsewhere leaves it alone.
    const uint32_t stamp = g_part_sprites[e].built_stamp;
    // One pixel at x 512, well away from the part's texels at x 64 and 65. An unchanged build
    // stamp then shows that the entry was not rendered again.
    const RectI16 far = {512, 0, 1, 1};
    const uint16_t one = 1;
    plat_vram_load_rect(&far, &one);
    plat_clear_cache_used_marks();
    plat_find_part_sprite_surface(0, 1, k_clut_a, 0);
    EXPECT_EQ(g_part_sprites[e].built_stamp, stamp);
}

TEST_F(GlyphsTest, ClutLineWrittenByThePlainLoadRebuildsTheGlyph) {
    glyph_set(1);
    const int e = plat_find_glyph_surface(0, k_clut_a);
    const uint32_t white = plat_surface_get_pixel(g_glyph_entries[e].surface, 2, 2);
    plat_clear_cache_used_marks();
    // The plain load (not the changed-rows one) writes the CLUT line that has a converted copy.
    const uint16_t colours[2] = {0, vram_colour(0, 248, 0)};
    const RectI16 r = {0, 480, 2, 1};
    plat_vram_load_rect(&r, colours);
    const int again = plat_find_glyph_surface(0, k_clut_a);
    const uint32_t green = plat_surface_get_pixel(g_glyph_entries[again].surface, 2, 2);
    EXPECT_NE(green, white);
    // Compares with the converted colour, so the check does not depend on the pixel format of the
    // glyph surface.
    EXPECT_EQ(green, plat_convert_vram_pixel(vram_colour(0, 248, 0)));
}

}  // namespace
