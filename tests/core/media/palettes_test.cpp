/*
 * Checks palette effects, the allocator for their copies, palette uploads and restores, and
 * palette cycles, all working on g_clut_image inside the data image. Starting an effect reserves a
 * slot and a place in rows 28 to 31; the next update builds the tinted copy and points the owner
 * at it, and stopping gives the old palette back. Cycles instead copy colours within the owner's
 * own palette, one update per frame, as a byte list directs. Code that changes the image sets
 * g_clut_dirty, which sys_upload_clut_image needs before it copies to video memory.
 */
#include "core/media/palettes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/data/data_files.h"
#include "platform/gfx/vram.h"

namespace {

// Packs red into bits 0 to 4, green into 5 to 9, blue into 10 to 14 and the semi-transparency mark
// into bit 15. Channels are not masked, so each must lie in 0 to 31 or it spills into its
// neighbour.
uint16_t rgb15(int r, int g, int b, bool semi = false) {
    return static_cast<uint16_t>((semi ? 0x8000 : 0) | (b << 10) | (g << 5) | r);
}

// A palette byte counts palettes of its class from the top of the image: 16 to a row for class 0,
// one for class 1, eight for class 2, four for class 3 and two for class 4. Class 2, byte 9 is
// therefore row 1, column 32. DRAW_UPPER_CLUTS adds 16 rows.
class PalettesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The image lies inside this block, so clearing it zeroes the palettes too, and a stray
        // write behind the image shows up as a nonzero byte.
        std::memset(g_data_image, 0, DATA_IMAGE_SIZE);
        g_clut_dirty = 0;
        sys_reset_palette_effects();
        sys_stop_all_palette_cycles();
        g_current_object = nullptr;
    }

    // An object whose palette is byte p of class k.
    static ObjectHead object(uint8_t k, uint8_t p, bool upper = false) {
        ObjectHead o = {};
        o.flags = OBJ_ACTIVE;
        o.colour_mode = k;
        o.colour_table = p;
        o.draw_flags = upper ? DRAW_UPPER_CLUTS : 0;
        return o;
    }

    static std::vector<uint16_t> row(int r) {
        return std::vector<uint16_t>(g_clut_image[r], g_clut_image[r] + CLUT_WIDTH);
    }
};

// A 16-colour palette (byte 5: row 0, column 80) tinted into the dynamic rows.
TEST_F(PalettesTest, TintClampsEachChannelAndKeepsColourZeroTransparent) {
    struct Case {
        uint16_t source;
        int8_t r, g, b;
        uint8_t force;
        uint16_t want;
    } cases[] = {
        {rgb15(28, 0, 0), 10, 0, 0, 0, rgb15(31, 0, 0)},
        {rgb15(4, 0, 0), -10, 0, 0, 0, rgb15(0, 0, 0)},
        {rgb15(1, 30, 2), 0, 5, -5, 0, rgb15(1, 31, 0)},
        {rgb15(10, 10, 10, true), 1, 2, 3, 0, rgb15(11, 12, 13, true)},
        {rgb15(10, 10, 10), 0, 0, 0, 1, rgb15(10, 10, 10, true)},
        {rgb15(31, 31, 31), -31, -31, -31, 0, rgb15(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SetUp();
        for (int i = 0; i < 16; ++i) g_clut_image[0][80 + i] = c.source;
        ObjectHead o = object(0, 5);
        // Starting reserves the place; the copy is built and the owner changed by the update that
        // follows.
        const uint8_t e = sys_start_palette_effect(&o, c.r, c.g, c.b, c.force);
        ASSERT_EQ(e, 0);
        sys_update_palette_effects();
        // The copy's byte names row 12; the owner draws it from row 28 by its upper flag.
        EXPECT_EQ(o.colour_table, 12 * 16);
        EXPECT_TRUE(o.draw_flags & DRAW_UPPER_CLUTS);
        EXPECT_EQ(g_clut_image[28][0], 0) << "colour 0 stays transparent";
        for (int i = 1; i < 16; ++i) EXPECT_EQ(g_clut_image[28][i], c.want) << i;
        // Byte 192 without the upper flag would mean row 12, so a copy written there would
        // overwrite a loaded palette.
        EXPECT_EQ(row(12), std::vector<uint16_t>(CLUT_WIDTH, 0)) << "loaded tables untouched";
        EXPECT_EQ(g_clut_dirty, 1);
    }
}

TEST_F(PalettesTest, OffsetsChangedBetweenFramesRebuildTheCopy) {
    for (int i = 0; i < 32; ++i) g_clut_image[1][i] = rgb15(10, 10, 10);
    ObjectHead o = object(2, 8);  // row 1, column 0
    const uint8_t e = sys_start_palette_effect(&o, 0, 0, 0, 0);
    sys_update_palette_effects();
    EXPECT_EQ(o.colour_table, 224);
    EXPECT_EQ(g_clut_image[28][5], rgb15(10, 10, 10));
    // Offsets are read from the slot at each update, so an owner can animate a tint by writing
    // them directly. The copy keeps its place, byte 28 * 8 = 224 for class 2.
    g_palette_effects[e].blue = 4;
    sys_update_palette_effects();
    EXPECT_EQ(g_clut_image[28][5], rgb15(10, 10, 14));
    EXPECT_EQ(o.colour_table, 224);
}

// One owner starts without the upper flag and one with it. Both get the flag while they use a
// copy, so stopping has to restore the earlier flag as well as the byte.
TEST_F(PalettesTest, StopGivesTheOwnerItsPaletteBack) {
    ObjectHead plain = object(0, 5);
    ObjectHead upper = object(0, 6, true);
    const uint8_t a = sys_start_palette_effect(&plain, 1, 1, 1, 0);
    const uint8_t b = sys_start_palette_effect(&upper, 1, 1, 1, 0);
    sys_update_palette_effects();
    EXPECT_EQ(upper.colour_table, 12 * 16 + 1);
    sys_stop_palette_effect(a);
    sys_stop_palette_effect(b);
    EXPECT_EQ(plain.colour_table, 5);
    EXPECT_FALSE(plain.draw_flags & DRAW_UPPER_CLUTS);
    EXPECT_EQ(upper.colour_table, 6);
    EXPECT_TRUE(upper.draw_flags & DRAW_UPPER_CLUTS) << "the flag it had stays";
    EXPECT_EQ(g_palette_effects[a].flags, 0);
    EXPECT_EQ(g_clut_slot_map[0][0], CLUT_CELL_FREE);
    EXPECT_EQ(g_clut_slot_map[0][1], CLUT_CELL_FREE);
    // Stopping before the first update also restores (the owner was never changed).
    ObjectHead late = object(3, 2);
    sys_stop_palette_effect(sys_start_palette_effect(&late, 0, 0, 0, 0));
    EXPECT_EQ(late.colour_table, 2);
}

TEST_F(PalettesTest, StopObjectEffectsStopsOnlyThatOwnersEffects) {
    ObjectHead a = object(0, 1);
    ObjectHead b = object(0, 2);
    // The two effects of a sit in slots 0 and 2 around the one of b, so the stop has to go on past
    // its first match.
    sys_start_palette_effect(&a, 0, 0, 0, 0);
    sys_start_palette_effect(&b, 0, 0, 0, 0);
    sys_start_palette_effect(&a, 0, 0, 0, 0);
    sys_stop_object_palette_effects(&a);
    EXPECT_EQ(g_palette_effects[0].flags, 0);
    EXPECT_NE(g_palette_effects[1].flags & PFX_IN_USE, 0);
    EXPECT_EQ(g_palette_effects[2].flags, 0);
}

// A map cell covers 16 colours, and a run starts at a multiple of its own length. The byte is the
// place counted in palettes of that class from row 0 of the image: cells 4 to 7 for class 3 give
// 28 * 4 + 1 = 113. Class 0 would need 28 * 16 = 448, of which the low eight bits, 192, remain,
// and the upper flag makes up the rest.
TEST_F(PalettesTest, AllocatorPlacesEachClassOnItsAlignedRun) {
    struct Step {
        uint8_t size_class;
        uint8_t want;
    } steps[] = {
        {0, 192},  // row 0 cell 0
        {2, 225},  // cells 2-3
        {3, 113},  // cells 4-7
        {4, 57},   // cells 8-15
        {1, 29},   // row 0 is taken: the whole of row 1
        {0, 193},  // cell 1 of row 0
        {4, 60},   // row 2 cells 0-7
        {3, 122},  // row 2 cells 8-11
        {2, 246},  // row 2 cells 12-13
    };
    uint8_t effect = 0;
    for (const Step& s : steps)
        EXPECT_EQ(sys_clut_slot_alloc(s.size_class, effect++, 1), s.want) << int(effect - 1);
    // Cells hold the index of the effect that owns them, which is the step number here: step 5
    // took cell 1 and step 3 took cells 8 to 15.
    const uint8_t want_row0[16] = {0, 5, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};
    EXPECT_EQ(std::memcmp(g_clut_slot_map[0], want_row0, 16), 0);
    for (int c = 0; c < 16; ++c) EXPECT_EQ(g_clut_slot_map[1][c], 4);
    // Free marks the run from the first cell holding the index.
    sys_clut_slot_alloc(4, 3, 0);
    for (int c = 8; c < 16; ++c) EXPECT_EQ(g_clut_slot_map[0][c], CLUT_CELL_FREE);
    EXPECT_EQ(g_clut_slot_map[0][7], 2);
}

TEST_F(PalettesTest, FullAreaRefusesWithoutMarkingOrTakingASlot) {
    // Every map row holds one cell: a 256-colour copy has nowhere to go.
    for (int r = 0; r < CLUT_SLOT_ROWS; ++r) g_clut_slot_map[r][5] = 40 + r;
    uint8_t before[CLUT_SLOT_ROWS][CLUT_SLOT_CELLS];
    std::memcpy(before, g_clut_slot_map, sizeof before);

    ObjectHead o = object(1, 3);
    EXPECT_EQ(sys_start_palette_effect(&o, 5, 5, 5, 0), PALETTE_NONE);
    EXPECT_EQ(g_palette_effects[0].flags, 0) << "slot left free";
    EXPECT_EQ(std::memcmp(before, g_clut_slot_map, sizeof before), 0);
    sys_update_palette_effects();
    EXPECT_EQ(o.colour_table, 3);

    EXPECT_EQ(sys_clut_slot_alloc(1, 7, 1), PALETTE_NONE);
    // A free that finds no cell of the index changes nothing.
    sys_clut_slot_alloc(4, 9, 0);
    EXPECT_EQ(std::memcmp(before, g_clut_slot_map, sizeof before), 0);

    // A 16-colour copy still fits.
    ObjectHead small = object(0, 3);
    EXPECT_EQ(sys_start_palette_effect(&small, 0, 0, 0, 0), 0);
}

TEST_F(PalettesTest, LastSixteenColourPlaceIsUsableThoughItsByteIs255) {
    // The free cell is row 31, place 15: 31 * 16 + 15 = 511, stored as 255. A palette byte of 255
    // is therefore valid, and success must be judged by the returned effect index, not by that
    // byte.
    std::memset(g_clut_slot_map, 40, sizeof g_clut_slot_map);
    g_clut_slot_map[3][15] = CLUT_CELL_FREE;
    for (int i = 0; i < 16; ++i) g_clut_image[2][i] = rgb15(3, 3, 3);
    ObjectHead o = object(0, 32);
    ASSERT_EQ(sys_start_palette_effect(&o, 1, 0, 0, 0), 0);
    sys_update_palette_effects();
    EXPECT_EQ(o.colour_table, 255);
    // The place starts at column 240, so 241 is its colour 1, the first one that gets tinted.
    EXPECT_EQ(g_clut_image[31][241], rgb15(4, 3, 3));
    sys_stop_palette_effect(0);
    EXPECT_EQ(g_clut_slot_map[3][15], CLUT_CELL_FREE);
}

// The marked range is columns 33 to 63. The checks at 31, 32 and 64 catch a run that starts early
// or goes on too far.
TEST_F(PalettesTest, SemiTransparencySetterMarksColoursOneUp) {
    // Class 2, byte 9, upper flag: row 1 + 16, column 32.
    for (int i = 0; i < CLUT_WIDTH; ++i) g_clut_image[17][i] = rgb15(1, 2, 3);
    ObjectHead o = object(2, 9, true);
    g_current_object = &o;
    sys_set_object_palette_semitransparent();
    EXPECT_EQ(g_clut_image[17][32], rgb15(1, 2, 3)) << "colour 0 unchanged";
    for (int i = 33; i < 64; ++i) EXPECT_EQ(g_clut_image[17][i], rgb15(1, 2, 3, true)) << i;
    EXPECT_EQ(g_clut_image[17][31], rgb15(1, 2, 3));
    EXPECT_EQ(g_clut_image[17][64], rgb15(1, 2, 3));
    EXPECT_EQ(g_clut_dirty, 1);

    // A 256-colour palette byte past the image writes nothing.
    ObjectHead far = object(1, 40);
    g_current_object = &far;
    sys_set_object_palette_semitransparent();
    for (uint32_t i = DATA_CLUT_IMAGE + sizeof(ClutImage); i < 0x20000; ++i)
        ASSERT_EQ(g_data_image[i], 0) << i;
}

TEST_F(PalettesTest, UploadCopiesOnlyWhenDirtyAndConvertsOnlyChangedRows) {
    plat_vram_reset();
    g_clut_image[3][7] = 0x1234;
    sys_upload_clut_image();
    EXPECT_EQ(g_vram.pixels[(480 + 3) * VRAM_WIDTH + 7], 0) << "clean image is not uploaded";

    g_clut_dirty = 1;
    sys_upload_clut_image();
    EXPECT_EQ(g_clut_dirty, 0);
    EXPECT_EQ(g_vram.pixels[(480 + 3) * VRAM_WIDTH + 7], 0x1234);
    // Line versions tell which rows were converted: after the second upload the one for row 4 has
    // grown, while the one for the unchanged row 3 is the same.
    const uint32_t v3 = g_vram_lines[483].version;
    const uint32_t v4 = g_vram_lines[484].version;

    g_clut_image[4][0] = 0x0042;
    g_clut_dirty = 1;
    sys_upload_clut_image();
    EXPECT_EQ(g_vram.pixels[484 * VRAM_WIDTH], 0x0042);
    EXPECT_EQ(g_vram_lines[483].version, v3);
    EXPECT_GT(g_vram_lines[484].version, v4);
    plat_vram_reset();
}

TEST_F(PalettesTest, RestoreCopiesTheBackupAndClearsTheDynamicRows) {
    // Each backup row holds its number plus one, so a restored row can be told from a cleared one
    // and from its neighbours.
    for (int r = 0; r < CLUT_ROWS; ++r)
        for (int i = 0; i < CLUT_WIDTH; ++i) g_clut_backup[r][i] = static_cast<uint16_t>(r + 1);
    sys_restore_clut_row(5);
    EXPECT_EQ(g_clut_image[5][100], 6);
    EXPECT_EQ(g_clut_image[6][100], 0);
    EXPECT_EQ(g_clut_dirty, 1);
    sys_restore_clut_row(32);  // out of range: nothing
    sys_restore_all_cluts();
    EXPECT_EQ(g_clut_image[27][0], 28);
    // These rows hold the effect copies. They are cleared in the backup as well as in the image,
    // so a later restore cannot bring old copies back.
    for (int r = 28; r < 32; ++r) {
        EXPECT_EQ(g_clut_backup[r][9], 0);
        EXPECT_EQ(g_clut_image[r][9], 0);
    }
}

// --- cycles -------------------------------------------------------------------------------

class PaletteCycleTest : public PalettesTest {
protected:
    // Owner: class 3, byte 1 -> row 0, column 64; colours numbered by column.
    void SetUp() override {
        // The base must run first: it clears the image that is numbered below and stops cycles
        // left by an earlier case or test.
        PalettesTest::SetUp();
        for (int r = 0; r < CLUT_ROWS; ++r)
            for (int i = 0; i < CLUT_WIDTH; ++i) g_clut_image[r][i] = static_cast<uint16_t>(i);
        owner = object(3, 1);
    }
    // Reads colour i of the owner's palette. Untouched it is 64 + i, so at(1) == 66 means colour 2
    // was copied onto colour 1.
    uint16_t at(int i) const { return g_clut_image[0][64 + i]; }

    ObjectHead owner;
};

// A record is target, source, count and frames. 0xFF with n goes back n records of four bytes and
// costs no frame of its own, so this list repeats every 2 + 1 = 3 frames.
TEST_F(PaletteCycleTest, StepsFollowFramesAndLoopMarks) {
    static const uint8_t list[] = {
        1, 2, 1, 2,  // colour 1 = colour 2, for 2 frames
        5, 6, 1, 1,  // colour 5 = colour 6
        0xFF, 2,     // back to the first record
    };
    const uint8_t* lists[] = {list};
    ASSERT_EQ(sys_start_palette_cycle(&owner, lists), 0);

    std::vector<int> record;
    for (int frame = 0; frame < 7; ++frame) {
        // Copies stay in the image, so it is renumbered each frame to show which record the
        // current update applied.
        for (int i = 0; i < 8; ++i) g_clut_image[0][64 + i] = static_cast<uint16_t>(64 + i);
        sys_update_palette_cycles();
        record.push_back(at(1) == 66 ? 0 : (at(5) == 70 ? 1 : -1));
    }
    EXPECT_EQ(record, (std::vector<int>{0, 0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(g_clut_dirty, 1);
}

TEST_F(PaletteCycleTest, AnimationChangeRestartsInThatFrame) {
    static const uint8_t walk[] = {1, 2, 1, 9, 0xFF, 1};
    static const uint8_t run[] = {3, 4, 1, 9, 0xFF, 1};
    const uint8_t* lists[] = {walk, run};
    sys_start_palette_cycle(&owner, lists);
    sys_update_palette_cycles();
    EXPECT_EQ(at(1), 66);
    // The owner's animation number picks the list. The new list's first record runs in the same
    // update, which uses up one of its 9 frames and leaves 8.
    owner.animation = 1;
    sys_update_palette_cycles();
    EXPECT_EQ(at(3), 68);
    EXPECT_EQ(g_palette_cycles[0].animation, 1);
    EXPECT_EQ(g_palette_cycles[0].frames_left, 8);
}

TEST_F(PaletteCycleTest, CopiesRunInIncreasingOrder) {
    // Colours 0 to 2 go to 1 to 3 one at a time, so each copy reads what the one before it wrote.
    // A memmove would give 64, 65, 66 instead.
    static const uint8_t list[] = {1, 0, 3, 1, 0xFF, 1};
    const uint8_t* lists[] = {list};
    sys_start_palette_cycle(&owner, lists);
    sys_update_palette_cycles();
    // Overlapping forward copy smears colour 0.
    EXPECT_EQ(at(1), 64);
    EXPECT_EQ(at(2), 64);
    EXPECT_EQ(at(3), 64);
    EXPECT_EQ(at(4), 68);
}

// Lists with lengths or marks that point outside are confined. The first two copy 200 colours to
// or from column 250 of a 256-column row. The third goes back 9 * 4 = 36 bytes from offset 4,
// before the list begins. In the fourth, the mark at offset 12 goes back 8 bytes and lands on the
// mark at 4.
TEST_F(PaletteCycleTest, DamagedStepDataStaysInsideTheImageAndTheList) {
    struct Case {
        const char* what;
        std::vector<uint8_t> list;
        int frames;
    } cases[] = {
        {"copy past the row", {250, 0, 200, 1, 0xFF, 1}, 4},
        {"source past the row", {0, 250, 200, 1, 0xFF, 1}, 4},
        {"mark before the list", {1, 2, 1, 1, 0xFF, 9, 7, 7, 7, 7}, 4},
        {"mark onto a mark", {1, 2, 1, 1, 0xFF, 0, 0, 0, 3, 4, 1, 1, 0xFF, 2}, 6},
        {"mark with count 0", {1, 2, 1, 1, 0xFF, 0, 0, 0, 3, 4, 1, 1, 0xFF, 3}, 6},
    };
    for (const Case& c : cases) {
        SetUp();
        // In the last row, a copy that ran past the end would land behind the image, where the
        // scan below finds it.
        owner = object(1, 31);  // the whole of the last row
        const uint8_t* lists[] = {c.list.data()};
        sys_start_palette_cycle(&owner, lists);
        for (int i = 0; i < c.frames; ++i) sys_update_palette_cycles();
        // Nothing past the image changed, and the step stayed inside the list.
        for (uint32_t i = DATA_CLUT_IMAGE + sizeof(ClutImage); i < 0x20000; ++i)
            ASSERT_EQ(g_data_image[i], 0) << c.what;
        // The slot keeps a pointer into the caller's list, so a list must outlive its cycle. After
        // an update this pointer has to rest on a record, not on a mark.
        const uint8_t* step = g_palette_cycles[0].step;
        EXPECT_GE(step, c.list.data()) << c.what;
        EXPECT_LT(step, c.list.data() + c.list.size()) << c.what;
        EXPECT_NE(step[0], 0xFF) << c.what;
    }
}

TEST_F(PaletteCycleTest, MarkWithCountZeroIsPassedOver) {
    static const uint8_t list[] = {1, 2, 1, 1, 0xFF, 0, 0, 0, 3, 4, 1, 1, 0xFF, 3};
    const uint8_t* lists[] = {list};
    sys_start_palette_cycle(&owner, lists);
    sys_update_palette_cycles();
    sys_update_palette_cycles();
    // The second update meets the mark at offset 4, skips its four bytes and runs the record at
    // offset 8, which copies colour 4 onto colour 3.
    EXPECT_EQ(g_palette_cycles[0].step, list + 8);
    EXPECT_EQ(at(3), 68);
}

TEST_F(PaletteCycleTest, StopsByOwnerAndAll) {
    static const uint8_t list[] = {1, 2, 1, 1, 0xFF, 1};
    const uint8_t* lists[] = {list};
    ObjectHead other = object(3, 2);
    EXPECT_EQ(sys_start_palette_cycle(&owner, lists), 0);
    EXPECT_EQ(sys_start_palette_cycle(&other, lists), 1);
    EXPECT_EQ(g_palette_cycles[1].palette, 2);
    // No animation is recorded at the start, so the first update sees a change and loads the
    // owner's list.
    EXPECT_EQ(g_palette_cycles[1].animation, PALETTE_NONE);
    sys_stop_object_palette_cycles(&owner);
    EXPECT_EQ(g_palette_cycles[0].in_use, 0);
    EXPECT_EQ(g_palette_cycles[1].in_use, 1);
    // One owner may hold several cycles. With slot 1 still taken, these seven starts use up the
    // remaining slots, and the next request gets PALETTE_NONE.
    for (int i = 0; i < 7; ++i) sys_start_palette_cycle(&owner, lists);
    EXPECT_EQ(sys_start_palette_cycle(&owner, lists), PALETTE_NONE);
    sys_stop_palette_cycle(1);
    EXPECT_EQ(g_palette_cycles[1].in_use, 0);
    sys_stop_all_palette_cycles();
    for (const PaletteCycleSlot& s : g_palette_cycles) EXPECT_EQ(s.in_use, 0);
}

}  // namespace
