// The members of the sliding-door template, one row each: what init takes from the member's
// tables, the world vertices of its leaves shut and open (read back from the packets), the cell
// codes, and how the packets are linked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/set_pieces/doors.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "support/kits/set_piece_kit.h"

namespace {

// Ground heights that differ from cell to cell, so that a vertex reading the wrong cell shows.
int8_t ground_step(int x, int z) { return static_cast<int8_t>((x + 2 * z) % 5); }

struct Cell {
    int x, z;
};

// A member as the door table lists it.
struct Member {
    int sub_kind;
    char layout[3];        // "P", "PB", "H", "HB", "F", "FB", "FG", "-" (nothing drawn)
    int limit, step;
    int link;              // 6: layer 6; -1, -2: map row offsets
    std::vector<Cell> cells;
    char base;             // 'g' E = -(g / 2) - base, 'd' E direct, 0 none
    std::vector<int> bases;
    std::vector<int> screen_x;
    std::vector<uint32_t> aux_c;
};

const std::vector<Member> k_members = {
    {39, "P", -256, -32, -2, {{88, 11}, {63, 64}}, 0, {}, {306, 306}, {}},
    {41, "H", 128, 16, -1, {{8, 37}, {26, 84}, {10, 105}, {35, 90}}, 'g', {-512, -576, -448, -64}, {},
     {0x1450010C, 0x14500108, 0x01500130, 0x01500132}},
    {42, "F", 192, 16, 6, {{2, 4}, {14, 2}, {30, 2}, {44, 2}, {1, 143}}, 'g', {-1408, -1408, -1408, -1408, 768}, {}, {}},
    {44, "H", 128, 16, -1, {{14, 3}, {6, 37}, {16, 37}, {160, 20}, {160, 34}}, 'g', {-384, -384, 0, 0, 0}, {},
     {0x01500108, 0x01500108, 0x01500125, 0x16500108, 0x16500108}},
    {45, "PB", 256, 32, -2,
     {{48, 60}, {42, 62}, {16, 60}, {34, 50}, {32, 52}, {28, 50}, {24, 52}, {16, 40}, {40, 37}, {42, 32}, {38, 32},
      {36, 34}, {46, 18}, {32, 18}, {27, 24}},
     'd', {-128, -128, -128, -128, -128, -512, -512, -512, -128, -128, -512, -512, -128, -512, -512}, {}, {}},
    {46, "P", -256, -32, 6, {{7, 14}, {2, 16}, {28, 2}, {26, 10}}, 0, {}, {}, {}},
    {47, "P", 256, 32, 6, {{38, 2}}, 0, {}, {}, {}},
    {48, "P", -256, -32, 6, {{4, 14}, {30, 4}}, 0, {}, {}, {}},
    {49, "P", -256, -32, 6, {{4, 14}, {28, 12}}, 0, {}, {}, {}},
    {50, "P", 256, 32, 6, {{12, 14}}, 0, {}, {}, {}},
    {51, "P", 256, 32, 6, {{12, 14}, {34, 2}}, 0, {}, {}, {}},
    {52, "P", 256, 32, 6, {{30, 2}, {38, 2}}, 0, {}, {}, {}},
    {53, "P", -256, -32, 6, {{8, 14}, {62, 2}, {69, 2}}, 0, {}, {}, {}},
    {59, "FB", 192, 16, 6, {{5, 28}, {1, 31}}, 'd', {-128, -128}, {}, {}},
    {62, "-", 256, 32, 6,
     {{33, 62}, {34, 57}, {43, 52}, {16, 51}, {25, 42}, {46, 51}, {48, 25}, {22, 33}, {28, 33}, {33, 30}}, 0, {}, {}, {}},
    {93, "HB", 128, 16, -1, {{51, 1}, {15, 39}}, 'd', {-640, -896}, {512, 384}, {0x0180011D, 0x15600109}},
    {94, "FG", 192, 16, 6, {{20, 6}}, 0, {}, {}, {}},  // placed at the cell itself
};

// The code of leaf n, as the member table gives it.
uint32_t expected_code(int sub_kind, int n, int facing, int screen_x, uint32_t aux_c, int counter) {
    const uint32_t f21 = static_cast<uint32_t>(facing) << 21;
    switch (sub_kind) {
    case 39: return 0x01500000u | static_cast<uint32_t>(screen_x) | f21;
    case 41: case 44: case 93: return (aux_c + n) | f21;
    case 42: return static_cast<uint32_t>(295 - n) | 0x25510000u | f21;
    case 45: return 0x01500117u | f21 | static_cast<uint32_t>((1 - facing) ^ counter) << 16;
    case 46: return 0x0150010Fu | static_cast<uint32_t>(facing) * 0x210000u;
    case 48: case 49: return 0x0150010Fu | f21 | static_cast<uint32_t>(1 - facing) << 16;
    case 53: return 0x0151010Fu | f21;
    case 59: return static_cast<uint32_t>(268 - n) | 0x12510000u | f21;
    case 94: return static_cast<uint32_t>(285 - n) | 0x01790000u;
    default: return 0x0150010Fu | f21;  // 47, 50, 51, 52
    }
}

int centre(int t) { return t * 128 - 16320; }
int half_ground(int x, int y) { return fld_ground_height(fx_map_coord(x), fx_map_coord(y)) / 2; }

// The corners of leaf n from the draw-layout table: x, y of vertices 0..3 and their verticals.
struct Leaf {
    int v[4][3];
};
Leaf expected_leaf(const std::string& layout, bool along_x, int n, int sign, int s, int tx, int tz, int e, int screen_x) {
    int a0, a1;  // the along coordinate of vertices 0, 2 and of 1, 3
    if (layout == "P") {
        a0 = along_x ? centre(tx) + 128 - s : centre(tz) + 128 + s;
        a1 = along_x ? centre(tx) - 128 - s : centre(tz) - 128 + s;
    } else if (layout == "PB") {
        a0 = along_x ? centre(tx) + 128 - sign * s : centre(tz) + 128 + sign * s;
        a1 = along_x ? centre(tx) - 128 - sign * s : centre(tz) - 128 + sign * s;
    } else if (layout == "H" || layout == "HB") {
        a0 = along_x ? centre(tx + n) - 128 - sign * s : centre(tz - n) + 128 + sign * s;
        a1 = along_x ? centre(tx + n) - sign * s : centre(tz - n) + sign * s;
    } else {  // F, FB, FG
        a0 = (along_x ? centre(tx) : centre(tz)) + 128 + sign * s;
        a1 = (along_x ? centre(tx) : centre(tz)) - 128 + sign * s;
    }
    Leaf l{};
    for (int k = 0; k < 4; k++) {
        const int a = (k & 1) ? a1 : a0;
        l.v[k][0] = along_x ? a : centre(tx);
        l.v[k][1] = along_x ? centre(tz) : a;
    }
    const int g0 = half_ground(l.v[0][0], l.v[0][1]), g1 = half_ground(l.v[1][0], l.v[1][1]);
    for (int k = 0; k < 4; k++) {
        const bool top = k < 2;
        const int g = (k & 1) ? g1 : g0;
        int z = 0;
        if (layout == "P") z = top ? 64 - g : 384 - g;
        else if (layout == "PB") z = top ? e - 320 : e;
        else if (layout == "H" || layout == "F") z = top ? -g - e - 384 : -g - e;
        else if (layout == "HB") z = top ? e - screen_x : e;
        else if (layout == "FB") z = top ? e - 384 : e;
        else if (layout == "FG") z = top ? -g : 384 - g;
        l.v[k][2] = z;
    }
    return l;
}

// What fld_draw_map_sprite makes of a code, to compare with a packet.
PrimTexturedQuad textured(uint32_t code) {
    PrimTexturedQuad q{};
    fld_draw_map_sprite(code, &q, 1);
    return q;
}

struct Placed {
    int index, tile_z;
    bool open;
};

class DoorMembers : public ::testing::TestWithParam<Member> {};

TEST_P(DoorMembers, InitTablesLeavesCodesAndLinking) {
    const Member& m = GetParam();
    const bool placed_at_cell = m.sub_kind == 94;
    std::vector<Placed> cases;
    const std::vector<int> tile_zs = m.sub_kind == 45 ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{0, 1};
    for (int i = 0; i < static_cast<int>(m.cells.size()); i++)
        for (int tz : tile_zs)
            for (bool open : {false, true}) cases.push_back({i, tz, open});
    for (const Placed& c : cases) {
        SCOPED_TRACE("sub-kind " + std::to_string(m.sub_kind) + " index " + std::to_string(c.index) + " tile z " +
                     std::to_string(c.tile_z) + (c.open ? " open" : " shut"));
        SetPieceKit kit;
        const Cell cell = m.cells[c.index];
        const int tx = cell.x, tz = placed_at_cell ? c.tile_z + cell.z : cell.z;
        FieldMapBuilder map(static_cast<uint8_t>(tx + 4), static_cast<uint8_t>(tz + 4));
        for (int z = 0; z < tz + 4; z++)
            for (int x = 0; x < tx + 4; x++) map.flat(x, z, ground_step(x, z));
        kit.map(map);
        kit.look_at(tx, tz);
        const int facing = m.sub_kind == 45 ? 1 - (c.tile_z & 1) : c.tile_z == 0 ? 1 : 0;
        const bool along_x = m.sub_kind == 94 || facing == 1;
        const int counter = m.sub_kind == 45 ? (c.tile_z >> 1) & 1 : 0;
        if (c.open) {
            // The leader in front of the door (the approach line, the door cell) finds it open.
            const int line = m.sub_kind == 62 ? -2 : 1;
            kit.frame({.leader = along_x ? sp_cell_point(tx, tz + line) : sp_cell_point(tx + line, tz)});
        }
        EffectObject& o = placed_at_cell ? kit.place(94, static_cast<uint8_t>(tx), static_cast<uint8_t>(tz))
                                         : kit.place(static_cast<uint8_t>(m.sub_kind), static_cast<uint8_t>(c.index),
                                                     static_cast<uint8_t>(c.tile_z), false, c.index & 1);
        if (placed_at_cell) o.facing = 0x5A;  // 94 leaves the facing as it finds it
        kit.frame();
        const SpFrame f = kit.frame();

        const SetPieceView v{o};
        ASSERT_EQ(o.flags, OBJ_ACTIVE);
        EXPECT_EQ(v.tx(), tx);
        EXPECT_EQ(v.tz(), tz);
        EXPECT_EQ(o.z & 0xFFFF, (c.index & 1) && !placed_at_cell ? 0x8000 : 0);  // the half-cell flag stays
        EXPECT_EQ(o.facing, placed_at_cell ? 0x5A : facing);
        if (m.sub_kind == 45) {
            EXPECT_EQ(o.half_mark, counter);
        }
        int e = 0;
        if (m.base == 'd') e = m.bases[c.index];
        if (m.base == 'g') e = -(fld_ground_height(o.x, o.z) / 2) - m.bases[c.index];
        if (m.base) {
            EXPECT_EQ(v.height(), e);
        }
        if (!m.screen_x.empty()) {
            EXPECT_EQ(o.screen_x, m.screen_x[c.index]);
        }
        if (!m.aux_c.empty()) {
            EXPECT_EQ(static_cast<uint32_t>(o.work_word), m.aux_c[c.index]);
        }
        EXPECT_EQ(o.screen_y, c.open ? m.limit : 0);
        EXPECT_EQ(o.state, c.open ? 3 : 1);
        EXPECT_TRUE(f.sounds.empty());

        const std::string layout = m.layout;
        if (layout == "-") {
            EXPECT_TRUE(f.trace.empty());
            EXPECT_TRUE(f.rows.empty());
            continue;
        }
        const int leaves = layout == "P" || layout == "PB" ? 1 : 2;
        // Linking: draw mode 149 then the leaves on layer 6, or each leaf after a draw mode of its
        // own in the door's map row plus the member's offset.
        std::vector<std::string> expect_kinds;
        std::string where;
        if (m.link == 6) {
            where = "L6";
            expect_kinds = {"L6 draw_mode"};
            for (int n = 0; n < leaves; n++) expect_kinds.push_back("L6 textured_quad");
            ASSERT_EQ(f.trace.size(), expect_kinds.size());
            for (size_t i = 0; i < f.trace.size(); i++) EXPECT_EQ(f.trace[i].rfind(expect_kinds[i], 0), 0u) << f.trace[i];
            EXPECT_TRUE(f.rows.empty());
            EXPECT_NE(f.trace[0].find("tpage=0x0095"), std::string::npos);
        } else {
            where = "R" + std::to_string(fld_map_row_at(o.x, o.z, m.link));
            ASSERT_EQ(f.rows.size(), static_cast<size_t>(2 * leaves));
            for (int n = 0; n < leaves; n++) {
                EXPECT_EQ(f.rows[2 * n].rfind(where + " draw_mode tpage=0x0095", 0), 0u) << f.rows[2 * n];
                EXPECT_EQ(f.rows[2 * n + 1].rfind(where + " textured_quad", 0), 0u) << f.rows[2 * n + 1];
            }
            EXPECT_TRUE(f.trace.empty());
        }
        ASSERT_EQ(f.quads.size(), static_cast<size_t>(leaves));
        for (int n = 0; n < leaves; n++) {
            const int sign = m.sub_kind == 45 ? (counter ? -1 : 1) : (n == 0 ? 1 : -1);
            const Leaf want = expected_leaf(layout, along_x, n, sign, o.screen_y, tx, tz, e, o.screen_x);
            const SpQuad& got = f.quads[n];
            EXPECT_EQ(got.where, where);
            for (int k = 0; k < 4; k++)
                for (int a = 0; a < 3; a++) EXPECT_EQ(got.v[k][a], want.v[k][a]) << "leaf " << n << " vertex " << k << " axis " << a;
            const uint32_t aux = m.aux_c.empty() ? 0 : m.aux_c[c.index];
            const int sx = m.screen_x.empty() ? 0 : m.screen_x[c.index];
            const PrimTexturedQuad code = textured(expected_code(m.sub_kind, n, facing, sx, aux, counter));
            EXPECT_EQ(got.grey, code.head.r);
            EXPECT_EQ(got.tpage, code.v[1].word);
            EXPECT_EQ(got.clut, code.v[0].word);
            EXPECT_EQ(got.mirrored, code.v[0].u > code.v[1].u);
        }
    }
}

std::string member_name(const ::testing::TestParamInfo<Member>& info) { return "SubKind" + std::to_string(info.param.sub_kind); }

INSTANTIATE_TEST_SUITE_P(All17, DoorMembers, ::testing::ValuesIn(k_members), member_name);

// Hand-worked numbers for one leaf of each kind of layout, the oracle of the table above.
TEST(DoorLayouts, WorkedExamples) {
    SetPieceKit kit;
    FieldMapBuilder map(40, 110);
    kit.map(map);  // flat, ground 0
    kit.look_at(8, 37);
    kit.frame({.leader = sp_cell_point(9, 38)});
    EffectObject& o = kit.place(41, 0, 0);  // cell (8, 37), along x, base -512: E = 512
    kit.frames(2);
    ASSERT_EQ(o.screen_y, 128);
    const SpFrame f = kit.frame();
    ASSERT_EQ(f.quads.size(), 2u);
    // Leaf 0 at s = 128: x from c(8) - 128 - 128 to c(8) - 128; z = c(37); top -(0) - 512 - 384.
    const int c8 = 8 * 128 - 16320, c37 = 37 * 128 - 16320;
    EXPECT_EQ(f.quads[0].v[0][0], c8 - 256);
    EXPECT_EQ(f.quads[0].v[1][0], c8 - 128);
    EXPECT_EQ(f.quads[0].v[0][1], c37);
    EXPECT_EQ(f.quads[0].v[0][2], -896);
    EXPECT_EQ(f.quads[0].v[2][2], -512);
    // Leaf 1 moved the other way: from c(9) - 128 + 128 = c(8) + 128 to c(9) + 128.
    EXPECT_EQ(f.quads[1].v[0][0], c8 + 128);
    EXPECT_EQ(f.quads[1].v[1][0], c8 + 256);
}

}  // namespace
