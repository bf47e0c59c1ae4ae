// Indicator lamps and the colour cycle of area 77, torches and glow lamps, crystal panels.
#include "lamps_fixture.h"
#include "areas/a046_079/area_046_052.h"
#include "platform/frame_loop.h"
#include "platform/random.h"

namespace {

constexpr int CX = 12, CZ = 12;

struct Lamps : ::testing::Test {
    SetPieceKit kit;
    void SetUp() override { lamps_mark_cluts(); }
    EffectObject& place(uint8_t sub_kind, uint8_t tx, uint8_t tz) { return kit.place_at(sub_kind, tx, tz, CX, CZ); }
};

// The slot a lamp's line shows in slot 0.
int shown(int line) { return clut_slot_mark(line, 0) / 16; }

TEST_F(Lamps, IndicatorLampsFollowTheirConditionOverFlags4To7) {
    const uint8_t conditions[5] = {17, 49, 51, 115, 119};
    const uint8_t bodies[5] = {5, 11, 12, 13, 14};
    const bool lit[5] = {true, false, true, true, false};
    for (int lamp = 0; lamp < 5; lamp++) {
        SetPieceKit k;
        lamps_mark_cluts();
        sys_set_flag(g_global_flags, 4);
        sys_set_flag(g_global_flags, 5);
        EffectObject& o = k.place_at(5, static_cast<uint8_t>(lamp), conditions[lamp], CX, CZ);
        EXPECT_EQ(o.state, lit[lamp] ? 3 : 1) << lamp;
        EXPECT_EQ(shown(bodies[lamp]), lit[lamp] ? 9 : 1) << lamp;
        EXPECT_TRUE(g_clut_dirty);
    }
}

TEST_F(Lamps, AnIndicatorLightsOver31FramesAndGoesOutOnlyAtThePatternsFirstStep) {
    EffectObject& o = place(5, 0, 17);  // lamp 0: lit with flag 4 alone
    ASSERT_EQ(o.state, 1);
    kit.frame({.flags_on = {4}});
    ASSERT_EQ(o.state, 2);
    std::vector<int> lights;
    for (int n = 0; n < 31; n++) {
        kit.frame();
        lights.push_back(shown(6));
    }
    EXPECT_EQ(o.state, 3);
    EXPECT_EQ(lights.front(), 8);
    EXPECT_EQ(lights.back(), 2);
    EXPECT_EQ(shown(5), 9);
    // Lit for 6 frames: the pattern is on its second step when the flag goes.
    kit.frames(6);
    kit.frame({.flags_off = {4}});
    int waited = 0;
    while (o.state == 3 && waited < 30) {
        kit.frame();
        waited++;
    }
    EXPECT_EQ(o.state, 4);
    EXPECT_EQ(waited, 24 - 6);  // the pattern's six steps of four frames come round at 24
    kit.until_substate(1, 40);
    EXPECT_EQ(shown(5), 1);
}

TEST_F(Lamps, TheColourCycleOpensOnFlag7AndThenRunsFourSteps) {
    EffectObject& o = place(31, 0, 0);
    EXPECT_EQ(o.state, 1);
    EXPECT_EQ(shown(3) , 0);
    EXPECT_EQ(clut_slot_mark(3, 3) / 16, 0);
    kit.frame({.flags_on = {7}});
    std::vector<int> line3;
    for (int n = 0; n < 10; n++) {
        kit.frame();
        line3.push_back(clut_slot_mark(3, 3) / 16);
    }
    EXPECT_EQ(line3, (std::vector<int>{5, 5, 6, 6, 7, 7, 11, 10, 9, 10}));
    EXPECT_EQ(clut_slot_mark(6, 9) / 16, 11);  // line 7's slot 11 at k = 1
    EXPECT_EQ(g_clut_image[6][9 * 16] >> 8, 7);
    EXPECT_EQ(g_clut_image[6][10 * 16] & 0xFF, 12 * 16);
}

// The move-image packets of a frame: source x and destination x.
std::vector<std::pair<int, int>> moves(const SpFrame& f) {
    std::vector<std::pair<int, int>> out;
    for (const std::string& l : frame_lines(f, "move_image")) {
        int sx = 0, sy = 0, w = 0, h = 0, dx = 0, dy = 0;
        EXPECT_EQ(std::sscanf(l.c_str(), "L6 move_image src=%d,%d,%d,%d dest=%d,%d", &sx, &sy, &w, &h, &dx, &dy), 6) << l;
        EXPECT_EQ(sy, 352);
        EXPECT_EQ(dy, 352);
        EXPECT_EQ(w, 8);
        EXPECT_EQ(h, 120);
        out.push_back({sx, dx});
    }
    return out;
}

TEST_F(Lamps, ATorchCopiesItsFlameFramesAndFlickersEvery65FramesOnOddRandoms) {
    kit.place(12, 2, 0);  // torch 2: global flag 20, destination 448 + 72
    kit.frame();
    EXPECT_EQ(moves(kit.frame()), (std::vector<std::pair<int, int>>{{456, 520}}));  // frame 0: dark
    std::vector<SpFrame> lighting = kit.run({{.flags_on = {20}}, {}, {}, {}, {}, {}});
    EXPECT_EQ(lighting[0].sounds, std::vector<uint16_t>{513});
    std::vector<int> sources;
    for (int n = 1; n < 6; n++) sources.push_back(moves(lighting[n]).at(0).first);
    EXPECT_EQ(sources, (std::vector<int>{464, 464, 472, 472, 480}));  // frames 1, 1, 2, 2, 3
    // Burning: each 65th frame asks the generator once; an odd value flickers.
    plat_rand_reset();
    std::vector<bool> odd;
    for (int n = 0; n < 8; n++) odd.push_back(plat_rand() & 1);
    plat_rand_reset();
    int seen = 0;
    for (int round = 0; round < 8; round++) {
        for (int n = 0; n < 64; n++) EXPECT_TRUE(moves(kit.frame()).empty());
        EXPECT_EQ(kit.frame().substate, odd[round] ? 5 : 3) << round;
        if (!odd[round]) continue;
        seen++;
        std::vector<int> flicker;
        for (const SpFrame& f : kit.until_substate(3, 10)) flicker.push_back(moves(f).at(0).first);
        EXPECT_EQ(flicker, (std::vector<int>{488, 488, 496, 496, 504, 504, 480}));  // 4, 4, 5, 5, 6, 6, 3
    }
    EXPECT_GT(seen, 0);
}

TEST_F(Lamps, GlowLampOneStartsDarkAndLightsWith525TheNextFrame) {
    g_area_lamp_counter = 3;
    kit.map(FieldMapBuilder(20, 20));
    kit.look_at(8, 2);
    EffectObject& o = kit.place(13, 1, 0);
    kit.frame();
    const SpFrame first = kit.frame();
    EXPECT_EQ(o.state, 1);
    EXPECT_EQ(moves(first), (std::vector<std::pair<int, int>>{{648, 640}}));
    const SpFrame next = kit.frame();
    EXPECT_EQ(next.sounds, std::vector<uint16_t>{525});
    EXPECT_EQ(o.state, 2);
    // Lighting draws the glow: a dithered mode, four triangles warm at the centre, black outside.
    const SpFrame lit = kit.frame();
    const std::vector<std::string> tris = lines_with(lit.rows, "gouraud_triangle");
    ASSERT_EQ(tris.size(), 4u);
    for (const std::string& t : tris) {
        EXPECT_NE(t.find("semi rgb=64,64,0"), std::string::npos) << t;
        EXPECT_EQ(traced_greys(t), (std::vector<int>{64, 0, 0})) << t;
    }
    EXPECT_EQ(lines_with(lit.rows, "draw_mode").size(), 2u);
    // The counter gone, the lamp goes out without a glow.
    g_area_lamp_counter = 0;
    kit.until_substate(3, 10);
    kit.frame();
    const SpFrame out = kit.frame();
    EXPECT_EQ(o.state, 4);
    EXPECT_TRUE(lines_with(out.rows, "gouraud_triangle").empty());
    g_area_lamp_counter = 0;
}

TEST_F(Lamps, PlacementIndexesPastTheirTablesFreeTheObject) {
    struct Case {
        uint8_t sub_kind, tx;
    };
    for (const Case c : {Case{5, 5}, Case{12, 5}, Case{13, 2}, Case{19, 4}, Case{80, 2}}) {
        SetPieceKit k;
        EffectObject& o = k.place_at(c.sub_kind, c.tx, 17, CX, CZ);
        EXPECT_EQ(o.flags, 0) << int(c.sub_kind);
    }
}

struct Panels : ::testing::Test {
    SetPieceKit kit;
    EffectObject* panel = nullptr;
    void place(uint8_t sub_kind, uint8_t index, int x, int z) {
        kit.map(FieldMapBuilder(static_cast<uint8_t>(x + 8), static_cast<uint8_t>(z + 8)));
        kit.look_at(x, z);
        panel = &kit.place(sub_kind, index, 0);
        kit.frame();
    }
    static bool module9(uint8_t flag, bool on) {
        if (on) sys_set_flag(g_module_flag_blocks[9], flag);
        else sys_clear_flag(g_module_flag_blocks[9], flag);
        return on;
    }
};

// The texel corner of a traced textured quad and its grey.
std::string first_uv(const std::string& line) {
    const size_t at = line.find("uv=");
    return at == std::string::npos ? "" : line.substr(at, line.find(')', at) - at);
}

TEST_F(Panels, APanelLightsFadesAndCarriesItsSparkLine) {
    place(19, 1, 84, 43);  // flags A 12, B 13
    module9(12, true);
    const SpFrame lit = kit.frame();
    EXPECT_EQ(panel->state, 1);
    EXPECT_EQ(panel->parameter, 1);
    const std::vector<std::string> quads = lines_with(lit.rows, "textured_quad");
    ASSERT_EQ(quads.size(), 1u);
    const std::vector<std::string> lines = lines_with(lit.rows, "flat_line");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("semi"), std::string::npos);
    // Flag B gives the second look: another picture.
    module9(13, true);
    const std::string second = first_uv(lines_with(kit.frame().rows, "textured_quad").at(0));
    module9(13, false);
    EXPECT_NE(first_uv(quads[0]), second);
    // Flag A cleared: nine frames of the shrinking lit picture over the dark one, then dark.
    module9(12, false);
    kit.frame();
    EXPECT_EQ(panel->state, 2);
    std::vector<size_t> counts;
    for (int n = 0; n < 9; n++) counts.push_back(lines_with(kit.frame().rows, "textured_quad").size());
    EXPECT_EQ(counts, (std::vector<size_t>(9, 2)));
    EXPECT_EQ(panel->state, 3);
    const SpFrame dark = kit.frame();
    EXPECT_EQ(lines_with(dark.rows, "textured_quad").size(), 1u);
    EXPECT_TRUE(lines_with(dark.rows, "flat_line").empty());
    // Lit again: nine frames with a grey flash over the panel, fading by 30 a frame.
    module9(12, true);
    kit.frame();
    EXPECT_EQ(panel->state, 4);
    const std::vector<std::string> flash = lines_with(kit.frame().rows, "flat_quad");
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_NE(flash[0].find("semi rgb=240,240,240"), std::string::npos) << flash[0];
    kit.until_substate(1, 12);
    module9(12, false);
}

TEST_F(Panels, TheSparkAlternatesBetweenGrey0And128) {
    place(80, 0, 64, 18);
    module9(12, true);
    // The kit's frames leave the counter alone: the test steps it.
    std::vector<std::string> sparks;
    for (uint32_t n : {0u, 1u, 47u, 48u}) {
        g_frame_counter = n;
        sparks.push_back(lines_with(kit.frame().rows, "flat_line").at(0));
    }
    EXPECT_EQ(panel->parameter, 1);
    EXPECT_NE(sparks[0].find("rgb=0,0,0"), std::string::npos);
    EXPECT_NE(sparks[1].find("rgb=128,128,128"), std::string::npos);
    EXPECT_NE(sparks[2].find("rgb=128,128,128"), std::string::npos);
    // The line runs down the panel 2 units a frame and starts again at 48.
    EXPECT_EQ(sparks[3], sparks[0]);
    EXPECT_NE(sparks[1].substr(sparks[1].find('(')), sparks[0].substr(sparks[0].find('(')));
    module9(12, false);
}

}  // namespace
