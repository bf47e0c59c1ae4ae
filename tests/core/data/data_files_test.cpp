/*
 * Builds small data files in a temporary folder, loads them by number and looks at what each kind
 * of chunk left behind. Chunks end up in shared global state: the data image, video memory, the
 * sound banks, the upload queue's count and the held glyph set. The fixture clears that state
 * before a test but not between the passes of a loop inside one, so looping tests set again what
 * they depend on. The name table tests need no files and run without the fixture.
 */
#include "core/data/data_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/media/sound_driver.h"
#include "core/media/upload_queue.h"
#include "support/doubles/data_load_doubles.h"
#include "support/builders/dat_writer.h"
#include "support/builders/sound_bank_builder.h"
#include "platform/files.h"
#include "platform/gfx/vram.h"

namespace {

uint16_t vram_at(int x, int y) { return g_vram.pixels[y * VRAM_WIDTH + x]; }

// `count` tiles whose pixels say where they came from: tile t, pixel i holds t x 1024 + i + 1.
std::vector<uint16_t> numbered_tiles(int count) {
    // A tile is 32 x 32 pixels, hence 1024 values. Numbering starts at 1, so a 0 read back from
    // video memory means that nothing was written there.
    std::vector<uint16_t> p(static_cast<size_t>(count) * 1024);
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint16_t>(i + 1);
    return p;
}

// A bank whose first voice word says which chunk it came from.
Bytes marked_bank(uint32_t marker) { return SoundBankBuilder().cue(0, {marker}).bytes(); }
// Bank numbers start at 1 while the array starts at 0, so bank 5 is read from element 4.
uint32_t bank_marker(int bank) { return g_sound_banks[bank - 1].voices[0][0]; }
int banks_installed() {
    int n = 0;
    for (const SoundBank& b : g_sound_banks) n += b.heap != nullptr;
    return n;
}

// Gives each test its own folder with a DAT directory and points the loader at it through
// g_drive_prefix. The prefix needs its closing slash because file names are appended to it
// directly.
class DataFilesTest : public ::testing::Test {
protected:
    std::string root_;

    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char dir[] = "/tmp/tarn_dat_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        root_ = dir;
        std::filesystem::create_directory(root_ + "/DAT");
        g_drive_prefix = root_ + "/";
        std::memset(g_data_image, 0, DATA_IMAGE_SIZE);
        plat_vram_reset();
        g_vram_upload_count = 0;
        reset_data_load_recorders();
        sys_reset_sound_driver();
    }
    void TearDown() override {
        // Files are closed before the folder goes, and the prefix is emptied so that later tests
        // don't look in a deleted directory.
        plat_close_all_files();
        g_drive_prefix.clear();
        std::filesystem::remove_all(root_);
    }

    // The number must have a name in the table: a hole gives a null pointer, which can't be
    // appended to a string. Writing the same number again replaces the file, which the looping
    // tests rely on.
    void put(int n, const DatWriter& w) {
        ASSERT_TRUE(w.write(root_ + "/DAT/" + sys_dat_file_name(n)));
    }
};

TEST(FileNameTable, EntriesByNumber) {
    struct Case {
        int n;
        const char* name;
    };
    const Case cases[] = {
        {0, "A085SE2.DAT"},    {2, "AFLDKWA.DAT"},    {3, "AREA000.DAT"},  {202, "AREA199.DAT"},
        {203, "BATE.DAT"},     {211, "BATTLE2.DAT"},  {214, "BOSS004.DAT"}, {229, "BOSS025.DAT"},
        {251, "BOSS055.DAT"},  {252, "BPLD012.DAT"},  {263, "BPLD27A.DAT"}, {289, "BPLU678.DAT"},
        {290, "BRTD247.DAT"},  {297, "BRTU478.DAT"},  {298, nullptr},       {301, "COMMU02B.DAT"},
        {310, "DEMO.DAT"},     {311, "DRG00_00.DAT"}, {331, "DRG04_00.DAT"}, {337, "DRG06_00.DAT"},
        {347, "DRG08_04.DAT"}, {349, "ENEMY000.DAT"}, {548, "ENEMY199.DAT"}, {550, nullptr},
        {556, "MAGIC003.DAT"}, {572, "MAGIC029.DAT"}, {684, "MAGIC213.DAT"}, {694, "MAGIC227.DAT"},
        {695, nullptr},        {706, "PL012.DAT"},    {724, "PL678.DAT"},   {725, nullptr},
        {743, nullptr},        {750, nullptr},        {768, "RYUU13.DAT"},  {790, nullptr},
        {791, "SCENA17.DAT"},  {793, nullptr},        {798, "STATUS.DAT"},  {799, nullptr},
        {-1, nullptr},
    };
    // Holes inside the table and numbers outside it (-1 and 799) both answer null, so a caller
    // can't tell them apart by the name.
    for (const Case& c : cases) {
        const char* got = sys_dat_file_name(c.n);
        if (c.name) {
            ASSERT_NE(got, nullptr) << c.n;
            EXPECT_STREQ(got, c.name) << c.n;
        } else {
            EXPECT_EQ(got, nullptr) << c.n;
        }
    }
}

TEST(FileNameTable, NamesAreSortedAndCounted) {
    int present = 0;
    // The empty string sorts before any name, so the first entry passes. The comparison is strict,
    // which also rules out duplicates, and holes are skipped without resetting the last name.
    const char* last = "";
    for (int n = 0; n < DAT_FILE_COUNT; ++n) {
        const char* name = sys_dat_file_name(n);
        if (!name) continue;
        EXPECT_LT(std::strcmp(last, name), 0) << n;
        last = name;
        ++present;
    }
    EXPECT_EQ(present, 742);
}

TEST_F(DataFilesTest, RoutesEveryChunkKind) {
    const Bytes copied = {1, 2, 3, 4, 5};
    std::vector<uint16_t> tiles = numbered_tiles(3);
    DatWriter w;
    w.copy(0x123, copied)
        .tiles(2, 1, 2, tiles)
        .sound_bank(5, marked_bank(0x0987))
        .raw_chunk(9, 0x40, 4, {0xEE, 0xEE, 0xEE, 0xEE})  // unknown kind: skipped
        .glyph_set({0x11, 0x22});
    // The unknown chunk sits before the glyph set, so the glyph set arrives only if the loader
    // steps over exactly the four bytes of that payload.
    put(DAT_FIRST_AREA_FILE + 7, w);

    EXPECT_EQ(sys_load_dat_file(DAT_FIRST_AREA_FILE + 7), DAT_LOAD_OK);
    EXPECT_EQ(sys_poll_load_done(), 1);

    EXPECT_EQ(Bytes(g_data_image + 0x123, g_data_image + 0x128), copied);
    // The bytes on either side of the five copied ones must stay 0, and so must offset 0x40, which
    // the unknown chunk named.
    EXPECT_EQ(g_data_image[0x122], 0);
    EXPECT_EQ(g_data_image[0x128], 0);
    EXPECT_EQ(g_data_image[0x40], 0);
    // Width 2 tiles from (64, 32): the third wraps to the next tile row.
    const int where[3][2] = {{64, 32}, {96, 32}, {64, 64}};
    for (int t = 0; t < 3; ++t) {
        const int x = where[t][0], y = where[t][1];
        // For tile 2 the corner holds 2 x 1024 + 1 = 2049. The pixel below it holds 33 more than
        // the tile's base, since a row is 32 pixels, and the far corner holds the tile's last
        // value.
        EXPECT_EQ(vram_at(x, y), t * 1024 + 1) << t;
        EXPECT_EQ(vram_at(x + 1, y), t * 1024 + 2) << t;
        EXPECT_EQ(vram_at(x, y + 1), t * 1024 + 33) << t;
        EXPECT_EQ(vram_at(x + 31, y + 31), t * 1024 + 1024) << t;
    }
    // The place a fourth tile would have taken.
    EXPECT_EQ(vram_at(96, 64), 0);
    EXPECT_EQ(banks_installed(), 1);
    EXPECT_EQ(bank_marker(5), 0x0987u);
    EXPECT_EQ(held_glyph_set(), Bytes({0x11, 0x22}));
}

TEST_F(DataFilesTest, TilesOfWidthZeroRunAlongOneRowAndRemaindersAreIgnored) {
    DatWriter w;
    std::vector<uint16_t> tiles = numbered_tiles(3);
    tiles.resize(tiles.size() + 100, 0x7FFF);  // less than a tile: not loaded
    w.tiles(0, 2, 0, tiles);
    put(210, w);

    sys_load_dat_file(210);
    // Tile row 2 starts at y = 64. With no width to wrap at, the tiles go to x = 0, 32 and 64; the
    // 100 spare pixels would have shown at x = 96, and a wrap would have shown at y = 96.
    EXPECT_EQ(vram_at(0, 64), 1);
    EXPECT_EQ(vram_at(32, 64), 1025);
    EXPECT_EQ(vram_at(64, 64), 2049);
    EXPECT_EQ(vram_at(96, 64), 0);
    EXPECT_EQ(vram_at(0, 96), 0);
}

TEST_F(DataFilesTest, LoadingTwiceGivesTheSameResult) {
    DatWriter w;
    w.copy(0x4000, {0xAB, 0xCD}).tiles(4, 4, 1, numbered_tiles(2)).glyph_set({1, 2, 3});
    put(797, w);

    sys_load_dat_file(797);
    // Snapshots of the whole image and all of video memory, so a second load that shifts or adds
    // anything anywhere is noticed.
    const Bytes image(g_data_image, g_data_image + DATA_IMAGE_SIZE);
    const std::vector<uint16_t> vram(g_vram.pixels, g_vram.pixels + VRAM_WIDTH * VRAM_HEIGHT);
    sys_load_dat_file(797);

    EXPECT_TRUE(Bytes(g_data_image, g_data_image + DATA_IMAGE_SIZE) == image);
    EXPECT_TRUE(std::vector<uint16_t>(g_vram.pixels, g_vram.pixels + VRAM_WIDTH * VRAM_HEIGHT) ==
                vram);
    // A second load replaces the glyph set; appending would have given six bytes.
    EXPECT_EQ(held_glyph_set(), Bytes({1, 2, 3}));
    EXPECT_EQ(g_system_text[0], 0xAB);
}

TEST_F(DataFilesTest, EmptyEntriesAndMissingFilesLoadNothing) {
    // A mark at the start of the image, which a loader that cleared or wrote there for an absent
    // file would destroy.
    g_data_image[0] = 0x5A;
    // 3 and 798 have names but no file was written for them; the others have no name at all.
    for (int n : {298, 550, 725, 790, 3, 798, -1, 799}) {
        // Nothing there is not damage: only a file that is there and refused answers refused.
        const DatLoadResult r = sys_load_dat_file(n);
        EXPECT_TRUE(r == DAT_LOAD_EMPTY_ENTRY || r == DAT_LOAD_MISSING) << n;
        sys_load_dat_sound_banks(n);
        // Loading counts as done even when there was nothing to load, so code that polls for the
        // end doesn't wait forever.
        EXPECT_EQ(sys_poll_load_done(), 1);
    }
    EXPECT_EQ(g_data_image[0], 0x5A);
    EXPECT_EQ(banks_installed(), 0);
    EXPECT_TRUE(held_glyph_set().empty());
}

// What a file would copy into a range of the data image, read without loading it: the last
// copy wins, as when loading; a range the copies do not fill, a missing or a damaged file give
// nothing.
TEST_F(DataFilesTest, PeekReadsWhatTheCopiesWouldLeaveAndLoadsNothing) {
    DatWriter w;
    // The first copy leaves 3 and 4 at the map's first two bytes, then the second puts 9 over the
    // 4 and another 9 after it, giving 3, 9, 9. The byte after those is filled by neither.
    w.copy(DATA_FIELD_MAP - 2, {1, 2, 3, 4}).tiles(0, 0, 1, numbered_tiles(1)).copy(DATA_FIELD_MAP + 1, {9, 9});
    put(3, w);
    uint8_t got[3] = {0xEE, 0xEE, 0xEE};
    ASSERT_TRUE(sys_peek_dat_image(3, DATA_FIELD_MAP, got, 3));
    EXPECT_EQ(std::vector<uint8_t>(got, got + 3), (std::vector<uint8_t>{3, 9, 9}));
    uint8_t wider[4];
    EXPECT_FALSE(sys_peek_dat_image(3, DATA_FIELD_MAP, wider, 4));  // the fourth byte is not given
    EXPECT_FALSE(sys_peek_dat_image(3, DATA_IMAGE_SIZE - 1, wider, 4));
    EXPECT_EQ(g_data_image[DATA_FIELD_MAP], 0);
    EXPECT_EQ(vram_at(0, 0), 0);

    EXPECT_FALSE(sys_peek_dat_image(4, DATA_FIELD_MAP, got, 3));  // no such file
    DatWriter damaged;
    // The chunk claims 100 bytes but carries 2. The single byte asked for is among those present,
    // yet the damage makes the whole peek fail.
    damaged.raw_chunk(DAT_CHUNK_COPY, DATA_FIELD_MAP, 100, {1, 2});
    put(5, damaged);
    EXPECT_FALSE(sys_peek_dat_image(5, DATA_FIELD_MAP, got, 1));
}

TEST_F(DataFilesTest, OnlyACopyToThePartyModelSetEmptiesTheUploadQueue) {
    struct Case {
        uint32_t offset;
        uint8_t count_after;
    };
    // What counts is where the copy starts: four bytes further on, still beside the set's start,
    // the queue is left alone.
    for (const Case c : {Case{DATA_PARTY_MODEL_SET, 0}, Case{DATA_PARTY_MODEL_SET + 4, 2},
                         Case{0, 2}, Case{DATA_FIELD_MAP, 2}}) {
        DatWriter w;
        w.copy(c.offset, {7, 7, 7, 7});
        put(706, w);
        g_vram_upload_count = 2;
        sys_load_dat_file(706);
        EXPECT_EQ(g_vram_upload_count, c.count_after) << std::hex << c.offset;
        // The bytes arrive in the image whether or not the queue was emptied.
        EXPECT_EQ(g_data_image[c.offset + 3], 7);
    }
}

TEST_F(DataFilesTest, SoundBankLoadInstallsOnlyTheBanks) {
    DatWriter w;
    w.copy(0x10, {1}).sound_bank(3, marked_bank(45)).tiles(0, 0, 1, numbered_tiles(1)).sound_bank(15, marked_bank(6))
        .glyph_set({2});
    put(709, w);

    // Same file format, but the copy, the tile and the glyph set are passed over, and both banks
    // are found although other chunks lie between them.
    sys_load_dat_sound_banks(709);
    EXPECT_EQ(banks_installed(), 2);
    EXPECT_EQ(bank_marker(3), 45u);
    EXPECT_EQ(bank_marker(15), 6u);
    EXPECT_EQ(g_data_image[0x10], 0);
    EXPECT_EQ(vram_at(0, 0), 0);
    EXPECT_TRUE(held_glyph_set().empty());
}

// Each damaged file starts with good chunks (a copy over the party model set, which would also
// empty the queue, a tile, a bank and a glyph set), so any half-done load shows.
TEST_F(DataFilesTest, DamagedFilesAreRefusedWhole) {
    struct Case {
        const char* what;
        DatWriter damage;
    };
    // Each entry holds only the bad chunk, which the loop appends to the good ones. Sizes and
    // offsets sit just past a bound or wrap in 32 bits: 0xFFFFFFFF plus 2 comes out as 1, which a
    // plain sum check would accept.
    std::vector<Case> cases;
    cases.push_back({"header cut short", DatWriter().tail({0, 0, 0, 0, 1, 0, 0})});
    cases.push_back({"payload past the end", DatWriter().raw_chunk(0, 0x200, 11, Bytes(10, 1))});
    cases.push_back(
        {"size wraps the offset", DatWriter().raw_chunk(3, 0, 0xFFFFFFF8u, Bytes(8, 1))});
    cases.push_back({"copy past the image", DatWriter().copy(DATA_IMAGE_SIZE - 3, {1, 2, 3, 4})});
    cases.push_back({"copy offset past the image", DatWriter().copy(DATA_IMAGE_SIZE + 1, {})});
    cases.push_back({"copy offset wraps", DatWriter().copy(0xFFFFFFFFu, {1, 2})});
    // Width 0 doesn't wrap, so the second tile follows column 31 off the edge. In the last case
    // two tiles fit in row 15 and the third wraps into row 16, so the bounds have to be checked
    // for each tile and not only for the first.
    cases.push_back({"tile past the right edge", DatWriter().tiles(31, 0, 0, numbered_tiles(2))});
    cases.push_back({"tile row starts outside", DatWriter().tiles(32, 0, 1, numbered_tiles(1))});
    cases.push_back({"tile past the bottom", DatWriter().tiles(0, 16, 1, numbered_tiles(1))});
    cases.push_back(
        {"wrapped tile past the bottom", DatWriter().tiles(30, 15, 2, numbered_tiles(3))});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DatWriter w;
        w.copy(DATA_PARTY_MODEL_SET, {1, 2, 3})
            .tiles(1, 1, 1, numbered_tiles(1))
            .sound_bank(2, marked_bank(1))
            .glyph_set({1});
        w.tail(c.damage.bytes);
        put(795, w);
        g_vram_upload_count = 3;

        EXPECT_EQ(sys_load_dat_file(795), DAT_LOAD_REFUSED);
        // The bank loader refuses the file too, though its own bank chunk is sound and precedes
        // the damage.
        sys_load_dat_sound_banks(795);
        EXPECT_EQ(sys_poll_load_done(), 1);
        // The good copy would have emptied the queue, so an unchanged count shows that the chunks
        // were checked before any was applied.
        EXPECT_EQ(g_vram_upload_count, 3);
        EXPECT_EQ(g_pl_model_data[0], 0);
        EXPECT_EQ(vram_at(32, 32), 0);
        EXPECT_EQ(banks_installed(), 0);
        EXPECT_TRUE(held_glyph_set().empty());
    }
    // An empty copy that ends exactly at the end of the image is not damage.
    DatWriter edge;
    // The bound is inclusive for an empty copy: offset DATA_IMAGE_SIZE passes here, while one byte
    // more is refused above.
    edge.copy(DATA_IMAGE_SIZE - 2, {8, 9}).copy(DATA_IMAGE_SIZE, {});
    put(795, edge);
    EXPECT_EQ(sys_load_dat_file(795), DAT_LOAD_OK);
    EXPECT_EQ(g_data_image[DATA_IMAGE_SIZE - 1], 9);
}

TEST_F(DataFilesTest, OversizedFilesAreRefusedUnreadWithTheirReason) {
    // Sparse files that start with a good chunk: past what a data file can hold, and past 2 GiB.
    for (const uint64_t size : {uint64_t{100} << 20, uint64_t{3} << 30}) {
        SCOPED_TRACE(size);
        put(795, DatWriter().copy(DATA_PARTY_MODEL_SET, {1, 2, 3}));
        // Growing the file adds zeros after the good chunk without filling the disk where sparse
        // files are supported.
        std::filesystem::resize_file(root_ + "/DAT/" + sys_dat_file_name(795), size);
        ::testing::internal::CaptureStderr();
        sys_load_dat_file(795);
        const std::string said = ::testing::internal::GetCapturedStderr();
        // The good chunk at the front must not have been applied before the size was refused.
        EXPECT_EQ(g_pl_model_data[0], 0);
        EXPECT_NE(said.find("data file 795 (" + std::string(sys_dat_file_name(795)) +
                            ") refused: it is larger than a data file can be"),
                  std::string::npos)
            << said;
    }
    // A damaged file says why in every build.
    put(795, DatWriter().copy(DATA_IMAGE_SIZE - 3, {1, 2, 3, 4}));
    ::testing::internal::CaptureStderr();
    sys_load_dat_file(795);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("refused: a copy passes the end of the data image"),
              std::string::npos);
}

}  // namespace
