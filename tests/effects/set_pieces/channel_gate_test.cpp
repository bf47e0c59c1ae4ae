// Area 173's channel fill (90) and split gate (91), and the gate's quad table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/program_tables.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "effects/set_pieces/channel_gate.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "map_rewrite_checks.h"
#include "platform/files.h"
#include "support/builders/table_builder.h"
#include "support/files/temp_dir.h"
#include "support/kits/set_piece_kit.h"

namespace {

// Plays the channel fill and the split gate through the set-piece kit and reads the results back
// from map words, image copies, sounds, quads and global flags. Each fixture's enter() builds a
// map, sets the piece's flag beforehand if it is to be found finished, places the piece and runs
// two frames; signal 2 then starts the movement. The tests count frames from that signal, so an
// extra kit.frame() shifts the expectations after it. The gate also needs its quad table loaded
// from a temporary directory before it is placed.
constexpr uint32_t GROUND = 0x00800023;
constexpr uint32_t WALL = 0x00600041;

// Rows are given relative to 256: copy_line(144, 192) describes a copy from y 400 to y 448.
std::string copy_line(int sy, int dy) {
    return "L2 move_image src=576," + std::to_string(sy + 256) + ",88,48 dest=576," + std::to_string(dy + 256);
}

// The channel: cells (13..21, 71..97) with ground, (13, r) with a second word, and the real
// window round row 80 so that some of the rows are visible.
struct Channel : ::testing::Test {
    SetPieceKit kit;
    EffectObject* channel = nullptr;
    // Flag 128 must stand before the piece is placed, because its first frames decide between
    // waiting in state 1 and going straight to state 5.
    void enter(bool filled) {
        FieldMapBuilder m(24, 100);
        m.ground_everywhere(GROUND);
        // Cells of their own: cells sharing a definition share its words.
        for (int r = 70; r <= 98; r++) {
            // Column 13 carries a second word, and the fill changes that one while the ground word
            // under it stays.
            m.ground(13, r, {GROUND, WALL});
            // Column 22 lies one past the filled columns 14 to 21 and serves as a control.
            for (int x = 14; x <= 22; x++) m.ground(x, r, {GROUND});
        }
        kit.map(m);
        kit.build_window(17, 80);
        if (filled) kit.frame({.flags_on = {128}});
        channel = &kit.place(90, 0, 0);
        kit.frames(2);
    }
    // The low byte of a word is the part the fill replaces; the upper bits are compared
    // separately.
    static uint8_t tile(int x, int z, uint32_t layer) { return fld_cell_tile_word(x, z, layer) & 0xFF; }
};

TEST_F(Channel, FillsARowEvery8FramesTogglingItsPhaseEvery4) {
    enter(false);
    EXPECT_EQ(channel->state, 1);
    kit.frames(3);
    EXPECT_EQ(tile(14, 71, 0), GROUND & 0xFF);  // nothing before signal 2
    kit.frame({.signal = 2});
    EXPECT_EQ(channel->state, 2);
    struct Step {
        int frames;          // run before the check
        int row, edge, base; // what the row shows then
    };
    // Frames add up from the signal: 1, 5, 9, 13 and so on. A row's second phase comes 4 frames
    // after its first and the next row 4 frames later. The values repeat every three rows, so row
    // 74 shows 5 and 48 again, as row 71 did.
    const Step steps[] = {{1, 71, 5, 48}, {4, 71, 11, 192}, {4, 72, 4, 64}, {4, 72, 10, 208}, {4, 73, 3, 80},
                          {4, 73, 9, 224}, {4, 74, 5, 48}};
    for (const Step& s : steps) {
        kit.frames(s.frames);
        SCOPED_TRACE(s.row);
        EXPECT_EQ(tile(13, s.row, 1), s.edge);
        EXPECT_EQ(tile(13, s.row, 0), GROUND & 0xFF);
        // The bases have a zero low nibble, so the OR acts as an addition: k = 7 with base 192
        // gives 10 + 192 = 202.
        for (int k = 0; k < 8; k++) EXPECT_EQ(tile(14 + k, s.row, 0), (k + 3) | s.base) << k;
        EXPECT_EQ(fld_cell_tile_word(14, s.row, 0) & ~0xFFu, GROUND & ~0xFFu);
        EXPECT_EQ(tile(22, s.row, 0), GROUND & 0xFF);
        EXPECT_EQ(tile(14, s.row + 1, 0), GROUND & 0xFF);
    }
    kit.until_substate(3, 300);
    // 25 modulo 3 is 1, so the second-phase base is 192 + 16 = 208.
    EXPECT_EQ(tile(14, 96, 0), 3 | 208);  // row 25 of the fill, in its second phase
    EXPECT_EQ(tile(14, 97, 0), GROUND & 0xFF);
    EXPECT_EQ(sys_test_flag(g_global_flags, 128), 0);
    // The frame after the last row does the finishing work in one go: it sets flag 128, copies an
    // image and changes two cells of row 97.
    const SpFrame done = kit.frame();
    EXPECT_EQ(sys_test_flag(g_global_flags, 128), 1);
    EXPECT_EQ(sp_moves(done), std::vector<std::string>{copy_line(192, 0)});
    EXPECT_EQ(tile(17, 97, 0), 230);
    EXPECT_EQ(tile(18, 97, 0), 231);
    // Loop A: frames of six into row 448.
    std::vector<std::string> loop;
    for (const SpFrame& f : kit.frames(48))
        for (const std::string& m : sp_moves(f)) loop.push_back(std::to_string(f.frame - done.frame) + " " + m);
    // The finishing copy saved y 448 to y 256, so the loop may overwrite y 448: every fourth copy,
    // from row 0, brings the saved image back. One round takes 4 * 6 = 24 frames.
    const std::vector<std::string> want = {
        "6 " + copy_line(144, 192),  "12 " + copy_line(96, 192),  "18 " + copy_line(144, 192),
        "24 " + copy_line(0, 192),   "30 " + copy_line(144, 192), "36 " + copy_line(96, 192),
        "42 " + copy_line(144, 192), "48 " + copy_line(0, 192)};
    EXPECT_EQ(loop, want);
}

// Only visible cells' quads are refilled, and both frame copies of each.
TEST_F(Channel, RefillsBothCopiesOfTheVisibleQuads) {
    enter(false);
    int visible = -1, hidden = -1;
    for (int r = 71; r <= 96; r++) {
        // Index 0 means that the cell has no quads in the window, so it is not visible.
        if (fld_cell_prim_index(15, r) != 0 && visible < 0) visible = r;
        if (fld_cell_prim_index(15, r) == 0) hidden = r;
    }
    ASSERT_GE(visible, 0);
    ASSERT_GE(hidden, 0);
    const uint16_t pair = fld_cell_prim_index(15, visible);
    kit.frame({.signal = 2});
    const int t = (visible - 71) * 8;  // its phase-0 frame
    // Row 71 appears one frame after the signal and each further row 8 frames later, hence t + 1.
    kit.frames(t + 1);
    const uint32_t now = fld_cell_tile_word(15, visible, 0);
    EXPECT_NE(now, GROUND);
    for (int copy = 0; copy < 2; copy++) {
        // Starting from the live quad keeps the fields that fld_draw_map_sprite leaves alone
        // equal. Drawing the ground word over it must then make a difference, and drawing the
        // current word must remove it.
        PrimTexturedQuad want = g_cell_prims[pair][copy];
        fld_draw_map_sprite(GROUND, &want, 1);
        EXPECT_NE(0, std::memcmp(&want, &g_cell_prims[pair][copy], sizeof want)) << "copy " << copy << " still ground";
        fld_draw_map_sprite(now, &want, 1);
        EXPECT_EQ(0, std::memcmp(&want, &g_cell_prims[pair][copy], sizeof want)) << "copy " << copy;
    }
}

TEST_F(Channel, EnteredFilledItGoesStraightToTheFinalLoop) {
    enter(true);
    EXPECT_EQ(channel->state, 5);
    std::vector<std::string> loop;
    for (const SpFrame& f : kit.frames(24))
        for (const std::string& m : sp_moves(f)) loop.push_back(m);
    // One round of four copies, 6 frames apart. This loop writes y 256 and takes its fourth image
    // from y 448, the reverse of the loop that follows a fresh fill.
    EXPECT_EQ(loop, (std::vector<std::string>{copy_line(144, 0), copy_line(96, 0), copy_line(144, 0), copy_line(192, 0)}));
    // Entering with the flag set starts the image loop but leaves these map words as they were
    // built.
    for (int k = 0; k < 8; k++) EXPECT_EQ(tile(14 + k, 71, 0), GROUND & 0xFF);
    EXPECT_EQ(tile(17, 97, 0), GROUND & 0xFF);
}

// A map smaller than the channel's rows keeps its bytes.
TEST(ChannelSmallMap, RowsOffTheMapAreDropped) {
    SetPieceKit kit;
    FieldMapBuilder m(30, 60);
    // The map ends at row 59, so all the fill's rows, from 71 on, lie outside it.
    m.ground_everywhere(GROUND);
    kit.map(m);
    const std::vector<uint8_t> before(g_field_map, g_field_map + 0x8000);
    kit.place(90, 0, 0);
    kit.frames(2);
    kit.frame({.signal = 2});
    // Long enough for the whole fill: 26 rows at 8 frames each take 208 frames.
    kit.frames(220);
    EXPECT_EQ(0, std::memcmp(before.data(), g_field_map, before.size()));
}

// --- the split gate ---

struct Gate : ::testing::Test {
    SetPieceKit kit;
    TempDir dir;
    EffectObject* gate = nullptr;
    uint32_t cell_switch = 0;
    void SetUp() override {
        // Drops the quads an earlier test may have loaded, so the gate works with this test's
        // table.
        g_split_gate_quad_count = 0;
        ASSERT_TRUE(tbl_write_sample_tables(dir.path()));
        // The prefix needs its trailing slash and must be set before the load, which returns null
        // on success and the file's name on failure.
        g_drive_prefix = dir.path() + "/";
        ASSERT_EQ(fx_load_split_gate_table(), nullptr);
    }
    // The temporary directory goes away with the fixture, so later tests must not be sent there.
    void TearDown() override { g_drive_prefix.clear(); }
    void enter(bool open) {
        FieldMapBuilder m(60, 120);
        m.ground_everywhere(GROUND);
        cell_switch = sp_kit_add_switch(m, 48, 113, 48, 113, GROUND, 0x00400023);
        kit.map(m);
        kit.build_window(48, 113);
        if (open) kit.frame({.flags_on = {129}});
        gate = &kit.place(91, 0, 0);
        kit.frames(2);
    }
    std::string path() const { return dir.path() + "/TABLES/SPLITGAT.TBL"; }
};

// Record 0 (part 0, cell (44, 113)) and record 28 (part 2, (44, 112)) of the sample: a face two
// half cells wide from dh 0 to dh 6.
const SpQuad* quad_at(const SpFrame& f, int x, int h_top) {
    // Matches the first vertex's x and height and returns the first such quad, or null, which the
    // tests use to tell that a part is or isn't at a given place.
    for (const SpQuad& q : f.quads)
        if (q.v[0][0] == x && q.v[0][2] == h_top) return &q;
    return nullptr;
}

TEST_F(Gate, OpensInThreeStagesThenSinksItsBackRowSetsFlag129AndFrees) {
    enter(false);
    EXPECT_EQ(g_set_piece_signal, 3);
    EXPECT_EQ(gate->state, 1);
    EXPECT_TRUE(kit.frames(3).back().quads.empty());
    const SpFrame start = kit.frame({.signal = 2});
    EXPECT_EQ(start.sounds, std::vector<uint16_t>{517});
    EXPECT_EQ(start.quads.size(), 49u);
    // A cell is 128 units wide, and -16448 lies half a cell below the usual origin of -16384. Cell
    // 44 gives -10816.
    const int x44 = 44 * 128 - 16448;
    ASSERT_NE(quad_at(start, x44, 384), nullptr);
    EXPECT_EQ(quad_at(start, x44, 384)->v[2][2], 0);
    const std::vector<SpFrame> first = kit.until_substate(3);
    // The first frame shows offset 0, and eight more at 8 units each bring the parts to 64.
    ASSERT_EQ(first.size(), 9u);
    EXPECT_NE(quad_at(first[0], x44, 384), nullptr);          // t 0: not moved yet
    EXPECT_NE(quad_at(first[8], x44 - 64, 384), nullptr);     // part 0 at -64
    EXPECT_NE(quad_at(first[8], 48 * 128 - 16448 + 64, 384), nullptr);  // part 1's first cell at +64
    const std::vector<SpFrame> pause = kit.until_substate(4);
    // The second sound comes in the pause's last frame, just before the parts move again.
    ASSERT_EQ(pause.size(), 31u);
    EXPECT_EQ(pause.back().sounds, std::vector<uint16_t>{518});
    for (size_t i = 0; i + 1 < pause.size(); i++) EXPECT_TRUE(pause[i].sounds.empty());
    const std::vector<SpFrame> second = kit.until_substate(5);
    // From 64 to 384 at 8 units a frame takes 40 frames, plus the one that changes the sub-state.
    ASSERT_EQ(second.size(), 41u);
    const SpQuad* left = quad_at(second.back(), x44 - 384, 384);
    ASSERT_NE(left, nullptr);
    // The quad is linked by where the part now stands: 384 units times 512 is three cells, so the
    // row is looked up at cell 41.
    EXPECT_EQ(left->where, "R" + std::to_string(fld_map_row_at((44 << 16) - 384 * 512, 113 << 16, 0)));
    std::vector<SpFrame> sink = kit.frames(49);
    EXPECT_NE(quad_at(sink[0], x44, 384), nullptr);  // the back row at vertical 0
    // Heights grow downwards, so 48 frames at 8 units sink the row by 384.
    EXPECT_NE(quad_at(sink[48], x44, 384 + 384), nullptr);
    // The piece has ended, and flag 129 now records the open gate for the next entry.
    EXPECT_EQ(gate->flags & 1, 0);
    EXPECT_EQ(sys_test_flag(g_global_flags, 129), 1);
    EXPECT_TRUE(sp_kit_switch_is_on(cell_switch));
    for (const SpFrame& f : sink) EXPECT_TRUE(f.sounds.empty());
}

TEST_F(Gate, EnteredOpenItWaitsForSignal2ThenClosesOver96Frames) {
    enter(true);
    EXPECT_EQ(gate->state, 6);
    EXPECT_NE(g_set_piece_signal, 3);
    const std::vector<SpFrame> waiting = kit.frames(3);
    EXPECT_TRUE(waiting.back().quads.empty());
    const SpFrame start = kit.frame({.signal = 2});
    EXPECT_EQ(start.sounds, std::vector<uint16_t>{518});
    // The flag is cleared as soon as closing starts, not when the gate has shut.
    EXPECT_EQ(sys_test_flag(g_global_flags, 129), 0);
    const int x44 = 44 * 128 - 16448;
    EXPECT_NE(quad_at(start, x44 - 384, 384), nullptr);
    EXPECT_NE(quad_at(start, x44, 768), nullptr);  // the back row down
    const std::vector<SpFrame> closing = kit.frames(97);
    EXPECT_NE(quad_at(closing[0], x44 - 384, 384), nullptr);
    // Closing runs at 4 units a frame: after 95 steps 380 of the 384 units are covered, and 4
    // remain.
    EXPECT_NE(quad_at(closing[95], x44 - 4, 384), nullptr);
    EXPECT_NE(quad_at(closing[96], x44, 384), nullptr);
    EXPECT_EQ(kit.frame().quads.size(), 49u);  // stays shut, drawn
    // Unlike the opened gate, the closed one stays active.
    EXPECT_TRUE(gate->flags & 1);
}

// A record off its part's cells, a dh past 6 or a short table refuses the file by name at
// start-up; the quads loaded before stay.
TEST_F(Gate, ADamagedTableIsRefusedWithItsName) {
    const SplitGateQuad first = g_split_gate_quads[0];
    struct Damage {
        const char* what;
        // The byte is an offset inside the record: 0 holds the cell's x, 1 its row and 4 a dh.
        int record, byte, value;
    };
    const Damage cases[] = {
        {"part 0 past cell 48", 14, 0, 49}, {"part 1 before cell 48", 15, 0, 47}, {"part 2 on row 113", 30, 1, 113},
        {"dh 7", 20, 4, 7},                 {"part 0 on row 112", 3, 1, 112},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        // A fresh sample for each case, so that just one byte is wrong at a time.
        TableBuilder t = tbl_sample_split_gate();
        t.records[static_cast<size_t>(d.record) * SPLIT_GATE_RECORD_SIZE + d.byte] = static_cast<uint8_t>(d.value);
        ASSERT_TRUE(t.write(path()));
        EXPECT_STREQ(fx_load_split_gate_table(), SPLIT_GATE_TABLE_FILE);
        // The start-up loader passes the same file name on.
        EXPECT_STREQ(app_load_program_tables(), SPLIT_GATE_TABLE_FILE);
        EXPECT_EQ(g_split_gate_quads[0].x, first.x);
    }
    TableBuilder short_table = tbl_sample_split_gate();
    // One record fewer than the 49 quads that the gate draws.
    short_table.records.resize(48 * SPLIT_GATE_RECORD_SIZE);
    ASSERT_TRUE(short_table.write(path()));
    EXPECT_STREQ(fx_load_split_gate_table(), SPLIT_GATE_TABLE_FILE);
    // The sample's edges load: part 1 shares cell 48 with part 0.
    ASSERT_TRUE(tbl_sample_split_gate().write(path()));
    EXPECT_EQ(fx_load_split_gate_table(), nullptr);
    EXPECT_EQ(g_split_gate_quads[16].code, 0x158000C9u + 32);
}

}  // namespace
