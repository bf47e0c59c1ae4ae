// Area 49's tint and lights, area 197's sliding lights, area 141's dark cells, area 198's rows.
#include "lamps_fixture.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "platform/frame_loop.h"

namespace {

// Packs red into bits 0..4, green into 5..9 and blue into 10..14 without masking, so each argument
// must lie in 0..31. Bit 15 stays clear and callers add 0x8000 themselves: rgb5(31, 20, 30) is
// 0x7A9F.
uint16_t rgb5(int r, int g, int b) { return static_cast<uint16_t>(r | g << 5 | b << 10); }

struct LightFades : ::testing::Test {
    SetPieceKit kit;
    void module_flag(int module, uint8_t flag, bool on) {
        if (on) sys_set_flag(g_module_flag_blocks[module], flag);
        else sys_clear_flag(g_module_flag_blocks[module], flag);
    }
    // The flag blocks are global and outlive the fixture, so a flag left on here would trigger the
    // lights of the next test at once.
    void TearDown() override { std::memset(g_module_flag_blocks, 0, sizeof(g_module_flag_blocks)); }
};

TEST_F(LightFades, TheTintFadesOver128FramesOrAppliesItsEndAtOnce) {
    // Only entries 160..175 belong to the tint. Entry 176 is a sentinel: its backup is white and
    // its image 0, so a loop running one entry too far would show.
    for (int k = 0; k < 16; k++) g_clut_backup[3][160 + k] = static_cast<uint16_t>(0x8000 | rgb5(31, 20, 30));
    g_clut_backup[3][176] = rgb5(31, 31, 31);
    g_clut_image[3][176] = 0;
    // Level 64 of 128 halves red and blue and leaves green alone: 31 * 64 >> 7 is 15, 30 becomes
    // 15, 20 stays 20. Bit 15 is kept.
    const uint16_t end = static_cast<uint16_t>(0x8000 | rgb5(15, 20, 15));
    // Already set: level 64 in the first frame, then the object is gone.
    module_flag(9, 62, true);
    EffectObject& at_once = kit.place(20, 0, 0);
    kit.frame();
    kit.frame();
    EXPECT_EQ(g_clut_image[3][160], end);
    EXPECT_EQ(g_clut_image[3][175], end);
    EXPECT_EQ(g_clut_image[3][176], 0);
    EXPECT_EQ(at_once.flags, 0);
    // Set later: 128 frames down to 64.
    module_flag(9, 62, false);
    // With the image zeroed, a 0 at entry 160 after the five waiting frames proves nothing is
    // written before the flag is set.
    std::memset(g_clut_image, 0, sizeof(ClutImage));
    EffectObject& o = kit.place(20, 0, 0);
    kit.frames(5);
    EXPECT_EQ(g_clut_image[3][160], 0);
    module_flag(9, 62, true);
    kit.frame();
    // The halving is an integer division, so the first step still has level 128 and shows the
    // backup colour unchanged.
    EXPECT_EQ(g_clut_image[3][160], 0x8000 | rgb5(31, 20, 30));  // 128 - 1 / 2
    // These 126 frames and the one above make 127, after which the object must still live; the
    // 128th writes the end colour and frees it.
    for (int n = 1; n < 127; n++) kit.frame();
    EXPECT_TRUE(o.flags);
    kit.frame();
    EXPECT_EQ(o.flags, 0);
    EXPECT_EQ(g_clut_image[3][160], end);
}

TEST_F(LightFades, TheLightsDrawTheirOddCellsFromTheSecondFrameAndGoOutOnTheirFlag) {
    kit.map(FieldMapBuilder(30, 60));
    kit.look_at(18, 48);
    EffectObject& o = kit.place(30, 0, 0);
    kit.frame();
    EXPECT_TRUE(lines_with(kit.frame().rows, "textured_quad").empty());
    const std::vector<std::string> lit = lines_with(kit.frame().rows, "textured_quad");
    ASSERT_EQ(lit.size(), 7u);  // x 17..18, z 45..51, x + z odd
    for (const std::string& l : lit) {
        EXPECT_NE(l.find("semi rgb=64,128,64 clut=0x78C5 tpage=0x003B"), std::string::npos) << l;
    }
    // Fill the pool but one slot: the glow is spawned, the debris is not.
    std::vector<EffectObject*> fillers;
    // Free slots are gathered in rising order and all but fillers[0] are then occupied, so the one
    // spawn that succeeds must land there.
    for (int n = 0; n < EFFECT_OBJECT_COUNT; n++)
        if (g_effect_objects[n].flags == 0) fillers.push_back(&g_effect_objects[n]);
    ASSERT_GE(fillers.size(), 2u);
    for (size_t n = 1; n < fillers.size(); n++) {
        fillers[n]->flags = 1;
        fillers[n]->slot = 0;  // a kind that stays
    }
    g_frame_counter = 0;
    module_flag(9, 38, true);
    const SpFrame hit = kit.frame();
    EXPECT_EQ(hit.sounds, std::vector<uint16_t>{522});
    EXPECT_EQ(o.state, 2);
    EXPECT_EQ(fillers[0]->slot, 110);
    // In units of 0x10000 per cell the glow stands at x 19.75, z 47.75.
    EXPECT_EQ(fillers[0]->x, 0x13C000);
    EXPECT_EQ(fillers[0]->z, 0x2FC000);
    // Only the borrowed slots are released; fillers[0] now belongs to the glow.
    for (size_t n = 1; n < fillers.size(); n++) fillers[n]->flags = 0;
    int frames = 0;
    std::string last;
    while (o.flags && frames < 300) {
        // The test steps the frame counter itself before each frame, starting from the 0 set ahead
        // of the hit, so the fade's length is repeatable.
        g_frame_counter++;
        const std::vector<std::string> q = lines_with(kit.frame().rows, "textured_quad");
        // Frames that draw nothing leave the previous text in place, so this ends as the last quad
        // actually drawn, which has to be black.
        if (!q.empty()) last = q[0];
        frames++;
    }
    EXPECT_EQ(frames, 256);
    EXPECT_NE(last.find("rgb=0,0,0"), std::string::npos) << last;
}

TEST_F(LightFades, TheSecondRectangleSpawnsDebrisNamingIt) {
    kit.map(FieldMapBuilder(30, 60));
    kit.look_at(8, 49);
    kit.place(30, 1, 0);
    kit.frames(2);
    ASSERT_EQ(lines_with(kit.frame().rows, "textured_quad").size(), 5u);  // x 6..10, z 48..49
    module_flag(9, 39, true);
    kit.frame();
    int debris = 0;
    // The pool picks the slot, so the whole table is searched. The debris carries the rectangle's
    // number, 1, in its kind field.
    for (const EffectObject& e : g_effect_objects)
        if (e.flags && e.slot == 109 && e.kind == 1) debris++;
    EXPECT_EQ(debris, 1);
}

TEST_F(LightFades, TheSlopedLightsSlide16UnitsAFrameAndFadeIn16Frames) {
    kit.map(FieldMapBuilder(20, 125));
    kit.look_at(8, 115);
    EffectObject& o = kit.place(85, 0, 0);
    kit.frames(2);
    const SpFrame still = kit.frame();
    ASSERT_EQ(still.quads.size(), 25u);  // x 3..12, z 113..117, x + z even
    module_flag(14, 14, true);
    kit.frame();
    std::vector<int> greens;
    // Seeded with the resting position, so the first difference checked below already covers the
    // first sliding frame.
    std::vector<int> zs = {still.quads[0].v[0][1]};
    while (o.flags) {
        const SpFrame f = kit.frame();
        // The frame that frees the object draws no quads; leaving here keeps it out of the count
        // and keeps at(0) from throwing.
        if (f.quads.empty()) break;
        const std::string l = lines_with(f.rows, "textured_quad").at(0);
        int r = 0, g = 0, b = 0;
        ASSERT_EQ(std::sscanf(l.c_str() + l.find("rgb="), "rgb=%d,%d,%d", &r, &g, &b), 3);
        greens.push_back(g);
        zs.push_back(f.quads[0].v[0][1]);
    }
    EXPECT_EQ(o.flags, 0);
    EXPECT_EQ(greens.size(), 15u);  // timer 1..15; 16 frees it
    // Green is 128 - 8 * timer: 120 at timer 1 and 8 at timer 15. Timer 16 would give 0, and the
    // object goes instead.
    EXPECT_EQ(greens.front(), 120);
    EXPECT_EQ(greens.back(), 8);
    for (size_t n = 1; n < zs.size(); n++) EXPECT_NEAR(zs[n] - zs[n - 1], -16, 1) << n;
}

struct DarkCells : LightFades {
    // levels 16, 10 and 20
    static constexpr uint32_t FULL = 0xB6800000, SHADED = 0xB6500000, BRIGHT = 0xB6A00000;
    // Puts one darker cell at (7, 50) and one brighter at (8, 51), both inside the rectangle the
    // tests darken. view_z moves the window, and so decides which cells have a primitive.
    void build(int view_z = 52) {
        FieldMapBuilder m(24, 64);
        for (int z = 1; z < 63; z++)
            for (int x = 1; x < 23; x++)
                m.ground(x, z, {x == 7 && z == 50 ? SHADED : x == 8 && z == 51 ? BRIGHT : FULL});
        kit.map(m);
        kit.build_window(10, view_z);
    }
    // The level sits in bits 19..23 of the tile word: 0xB6500000 gives 10.
    static int level(int x, int z) { return static_cast<int>((fld_cell_tile_word(x, z, 0) >> 19) & 31); }
    // Answers -1 for a cell without a primitive, which cannot be mistaken for black, 0.
    static int shown_grey(int x, int z) {
        const PrimTexturedQuad* q = fld_cell_prim(x, z);
        return q ? q->head.r : -1;
    }
};

// Whatever level a cell was authored with, it comes back at full brightness, on screen too.
TEST_F(DarkCells, TheRectangleIsBlackAtOnceAndEveryCellBrightensTo16) {
    build();
    EffectObject& o = kit.place(81, 1, 0);  // x 6..15, z 49..58, on the signal
    kit.frames(2);
    EXPECT_EQ(level(6, 49), 0);
    EXPECT_EQ(level(15, 58), 0);
    // One column past the rectangle's edge, so it must keep its authored level.
    EXPECT_EQ(level(16, 58), 16);
    EXPECT_EQ(level(7, 50), 0);
    ASSERT_NE(fld_cell_prim_index(10, 52), 0);
    EXPECT_EQ(shown_grey(10, 52), 0);
    kit.frames(3);
    EXPECT_EQ(level(6, 49), 0);
    std::vector<int> levels;
    kit.frame({.signal = 1});
    // The loop tests flags before each frame, so 18 entries with flags at 0 afterwards mean the
    // object was freed in exactly the 18th frame: 16 steps up, then two at full level.
    for (int n = 0; n < 18 && o.flags; n++) {
        kit.frame();
        levels.push_back(level(6, 49));
    }
    EXPECT_EQ(o.flags, 0);
    EXPECT_EQ(levels.size(), 18u);
    EXPECT_EQ(levels[0], 1);
    EXPECT_EQ(levels[15], 16);
    EXPECT_EQ(levels[17], 16);
    for (int z = 49; z <= 58; z++)
        for (int x = 6; x <= 15; x++) EXPECT_EQ(level(x, z), 16) << x << " " << z;
    ASSERT_NE(fld_cell_prim_index(7, 50), 0);
    ASSERT_NE(fld_cell_prim_index(8, 51), 0);
    EXPECT_EQ(shown_grey(10, 52), 128);
    EXPECT_EQ(shown_grey(7, 50), 128);
    EXPECT_EQ(shown_grey(8, 51), 128);
}

TEST_F(DarkCells, CellsOutsideTheWindowChangeOnlyTheirWords) {
    build(12);
    kit.place(81, 4, 0);  // x 60..69: off this map, nothing to write
    kit.frames(2);
    // If this cell had a primitive, the comparison below would no longer test the case of a
    // rectangle outside the window.
    ASSERT_EQ(fld_cell_prim_index(6, 49), 0) << "the fixture wants the rectangle outside the window";
    std::vector<uint8_t> before(sizeof(g_cell_prims));
    std::memcpy(before.data(), &g_cell_prims[0][0], before.size());
    kit.place(81, 1, 0);
    kit.frames(2);
    EXPECT_EQ(level(6, 49), 0);
    EXPECT_EQ(level(15, 58), 0);
    EXPECT_EQ(std::memcmp(before.data(), &g_cell_prims[0][0], before.size()), 0);
}

TEST_F(LightFades, RowsFourAndFiveTurnOpaqueBlackAndFadeInOnByte13) {
    for (int i = 0; i < 256; i++) {
        // Row 4 has bit 15 clear except in entry 255, where 255 * 0x81 is 0x807F; row 5 has it set
        // throughout. Both kinds of source colour are thus covered.
        g_clut_backup[4][i] = static_cast<uint16_t>(i * 0x81);
        g_clut_backup[5][i] = static_cast<uint16_t>(0x8000 | (i * 0x43));
    }
    g_clut_backup[4][0] = 0;
    g_clut_backup[5][7] = 0x8000;
    EffectObject& o = kit.place(101, 0, 0);
    kit.frames(2);
    // Starts at 1 because entry 0 of this row is 0 in the backup, and such an entry stays 0
    // instead of turning opaque black.
    for (int i = 1; i < 256; i++) EXPECT_EQ(g_clut_image[4][i], 0x8000) << i;
    EXPECT_EQ(g_clut_image[4][0], 0);
    kit.frames(3);
    kit.frame({.scratch0 = 13});
    int frames = 0;
    while (o.flags && frames < 200) {
        kit.frame();
        frames++;
    }
    EXPECT_EQ(frames, 128);
    for (int row = 4; row <= 5; row++)
        for (int i = 0; i < 256; i++) {
            const uint16_t b = g_clut_backup[row][i];
            // Three cases: 0 stays 0, black with bit 15 stays 0x8000, and other colours lose bit
            // 15, so 0x8043 ends as 0x0043.
            const uint16_t want = b == 0 ? 0 : (b & 0x7FFF) == 0 ? 0x8000 : static_cast<uint16_t>(b & 0x7FFF);
            EXPECT_EQ(g_clut_image[row][i], want) << row << " " << i;
        }
    // The fixture's TearDown clears only the module flags, so this test has to reset the script
    // byte itself.
    g_script_scratch[0] = 0;
}

}  // namespace
