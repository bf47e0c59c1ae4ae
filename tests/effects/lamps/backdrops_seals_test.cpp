// Area 23's sky, area 42's seal, the barriers of areas 95 and 96, area 119's column and jets.
#include "lamps_fixture.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "platform/frame_loop.h"
#include "platform/random.h"

namespace {

// Each test places one set piece in a fresh kit, gives it a frame or more to settle, then changes
// its input (the area effect state, a global flag or the event module) and steps it frame by
// frame. What it draws, sounds and writes back is read from each frame's record and from the
// object itself. A cleared flags field means the piece has freed itself, so many loops run on it,
// with a frame limit that stops a stuck piece from hanging the test. The area state and event
// globals outlive a fixture, so TearDown zeroes them for the next test.
struct Shows : ::testing::Test {
    SetPieceKit kit;
    void TearDown() override {
        g_area_effect_state = 0;
        g_event_module = 0;
        g_event_routine_state = 0;
    }
};

TEST_F(Shows, TheSkyIsBlueThenReddensToItsSunsetAndStays) {
    EffectObject& o = kit.place(1, 0, 0);
    kit.frame();
    EXPECT_TRUE(kit.frame().trace.empty());  // state 0: nothing
    g_area_effect_state = 1;
    const SpFrame blue = kit.frame();
    ASSERT_EQ(blue.trace.size(), 2u);
    EXPECT_NE(blue.trace[0].find("L7 draw_mode tpage=0x0095 draw_on_display=0 dither=1"), std::string::npos) << blue.trace[0];
    EXPECT_NE(blue.trace[1].find("L7 gouraud_quad rgb=64,90,255"), std::string::npos) << blue.trace[1];
    EXPECT_EQ(traced_greys(blue.trace[1]), (std::vector<int>{64, 64, 0, 0}));
    g_area_effect_state = 2;
    SpFrame last = kit.frame();
    EXPECT_EQ(o.screen_x, 1);
    // The first frame of state 2 left the count at 1, so 250 more would bring it to 251. It stops
    // at 191, which is just red's climb from 64 to 255.
    for (int n = 0; n < 250; n++) last = kit.frame();
    EXPECT_EQ(o.screen_x, 191);
    const std::vector<std::string> sky = lines_with(last.trace, "L7 gouraud_quad");
    ASSERT_EQ(sky.size(), 1u);
    EXPECT_NE(sky[0].find("rgb=255,90,0"), std::string::npos) << sky[0];
    const std::vector<std::string> wash = lines_with(last.trace, "L3 flat_quad");
    ASSERT_EQ(wash.size(), 1u);
    EXPECT_NE(wash[0].find("semi rgb=23,0,0"), std::string::npos) << wash[0];
    EXPECT_EQ(lines_with(last.trace, "L3 draw_mode tpage=0x00B5").size(), 1u);
    // State 5 only stops the drawing; the object keeps its slot.
    g_area_effect_state = 5;
    EXPECT_TRUE(kit.frame().trace.empty());
    EXPECT_TRUE(o.flags);
}

TEST_F(Shows, TheSealWaitsForFlag17RisesFadesAndAdvancesTheRoutine) {
    kit.map(FieldMapBuilder(32, 34));
    kit.look_at(22, 23);
    EffectObject& o = kit.place(11, 0, 0);
    kit.frame();
    for (int n = 0; n < 5; n++) {
        const SpFrame f = kit.frame();
        EXPECT_TRUE(f.rows.empty() && f.trace.empty()) << n;
    }
    const SpFrame start = kit.frame({.flags_on = {17}});
    EXPECT_EQ(start.sounds, std::vector<uint16_t>{514});
    EXPECT_EQ(start.quads.size(), 18u);
    EXPECT_EQ(start.quads[0].v[0][2], -384);
    EXPECT_EQ(start.quads[0].grey, 128);
    // From the first vertex's -384 to the final height of -252 is 132 units, or 4 for each of the
    // 33 frames.
    const int rising = static_cast<int>(kit.until_substate(2, 60).size());
    EXPECT_EQ(rising, 33);
    EXPECT_EQ(o.height, -252);
    std::vector<int> greys;
    int frames = 0;
    // The frame in which the seal frees itself must still draw, since at(0) throws on an empty
    // list. The level falls by 4 a frame from 128: 128 - 30 x 4 = 8 at index 30, and 4 at index
    // 31.
    while (o.flags && frames < 60) {
        const SpFrame f = kit.frame();
        greys.push_back(f.quads.at(0).grey);
        frames++;
    }
    EXPECT_EQ(frames, 32);
    EXPECT_EQ(greys.front(), 128);
    EXPECT_EQ(greys[30], 8);  // level 8
    EXPECT_EQ(greys.back(), 0);  // level 4: below one step of the code
    EXPECT_EQ(g_event_routine_state, 4);
}

TEST_F(Shows, Barrier95OpensOnFlag33OnlyBeforeModule8) {
    struct Case {
        int8_t module;
        std::vector<uint8_t> flags;
        bool open;
    };
    // Flag 33 is tried on both sides of the limit, 7 and 8. Flag 34 opens the barrier even in
    // module 12, where 33 alone does not.
    const Case cases[] = {{0, {33}, true}, {7, {33}, true}, {8, {33}, false}, {12, {33}, false}, {12, {33, 34}, true}, {3, {}, false}};
    for (const Case& c : cases) {
        SetPieceKit k;
        g_area_effect_state = 0;
        g_event_module = c.module;
        EffectObject& o = k.place(17, 0, 0);
        // Two frames pass before the flags are set, so the barrier is seen to open from its closed
        // state and not found open on entry.
        k.frame();
        k.frame();
        EXPECT_TRUE(o.flags);
        k.frame({.flags_on = c.flags});
        EXPECT_EQ(o.state == 2, c.open) << int(c.module);
        EXPECT_EQ(g_area_effect_state, c.open ? 1 : 0) << int(c.module);
    }
}

TEST_F(Shows, ABarrierHoldsItsCellsTenFramesThenSinksFor65) {
    kit.map(FieldMapBuilder(84, 64));
    kit.look_at(73, 61);
    EffectObject& o = kit.place(18, 0, 0);
    kit.frame();
    const SpFrame closed = kit.frame();
    EXPECT_EQ(closed.quads.size(), 15u);
    EXPECT_EQ(fld_read_attr_grid(69, 60), 16);
    EXPECT_EQ(fld_read_attr_grid(70, 60), 16);
    // The closed barrier drew 15 quads in the frame before and draws none in this one, while its
    // cells stay blocked.
    EXPECT_TRUE(kit.frame().quads.empty());
    kit.frame({.flags_on = {32}});
    EXPECT_EQ(kit.until_substate(3, 20).size(), 10u);
    EXPECT_EQ(fld_read_attr_grid(69, 60), 0);
    int frames = 0;
    int width = 0;
    while (o.flags && frames < 100) {
        const SpFrame f = kit.frame();
        // Measured on the first sinking frame only; the tolerance of 2 allows for rounding in the
        // projected corners.
        if (frames == 0) width = f.quads.at(0).v[2][1] - f.quads.at(0).v[0][1];
        frames++;
    }
    EXPECT_EQ(frames, 65);
    EXPECT_NEAR(width, 256, 2);
    // Found open on entry: the way shows open and the barrier is gone at once.
    SetPieceKit k;
    // Cleared so that the 1 checked at the end can only come from the second barrier. The flag has
    // to be set before that barrier's first frame.
    g_area_effect_state = 0;
    sys_set_flag(g_global_flags, 32);
    EffectObject& open = k.place(18, 0, 0);
    k.frames(2);
    EXPECT_EQ(open.flags, 0);
    EXPECT_EQ(g_area_effect_state, 1);
}

TEST_F(Shows, TheColumnShowsFor121FramesRisingHoldingAndFading) {
    kit.map(FieldMapBuilder(70, 66));
    kit.look_at(65, 62);
    EffectObject& o = kit.place(86, 0, 0);
    kit.frames(3);
    EXPECT_EQ(o.state, 0);
    g_area_effect_state = 1;
    kit.frame();
    std::vector<int> glow;
    int frames = 0;
    // The kit's frames do not advance this counter, so it stays 0 through the whole loop.
    g_frame_counter = 0;
    while (o.flags && frames < 200) {
        const SpFrame f = kit.frame();
        EXPECT_EQ(lines_with(f.trace, "L4 textured_quad").size(), 24u);
        const std::vector<std::string> g = lines_with(f.rows, "textured_quad");
        ASSERT_EQ(g.size(), 3u);
        int r = 0;
        std::sscanf(g[0].c_str() + g[0].find("rgb="), "rgb=%d", &r);
        glow.push_back(r);
        frames++;
    }
    EXPECT_EQ(frames, 121);
    EXPECT_EQ(glow[0], 0);
    // The level climbs by 4 a frame and red shows three quarters of it: 64 gives 48, and the full
    // 128 gives 96.
    EXPECT_EQ(glow[16], 48);   // 4 x 16 = 64
    EXPECT_EQ(glow[50], 96);   // 128
    EXPECT_EQ(glow[120], 0);
}

TEST_F(Shows, JetsTakeTheirPlacesInTurnWhateverTheDelays) {
    kit.map(FieldMapBuilder(12, 58));
    kit.look_at(7, 53);
    EffectObject& spawner = kit.place(87, 0, 0);
    kit.frames(2);
    g_area_effect_state = 1;
    // Places are in sixteenths of a cell: 0x70 << 12 is 0x70000, cell 7, and 0x58 is cell 5 and a
    // half.
    const int32_t places[8][2] = {{0x70, 0x360}, {0x50, 0x340}, {0x70, 0x330}, {0x80, 0x350},
                                  {0x58, 0x358}, {0x78, 0x358}, {0x50, 0x330}, {0x78, 0x340}};
    std::vector<std::pair<int32_t, int32_t>> seen;
    std::vector<bool> was(EFFECT_OBJECT_COUNT);
    // 99 matches neither crowding count, so both can trigger. Storing the count then limits the
    // crowding to one frame for each.
    size_t crowded_at = 99;
    for (int n = 0; n < 2000 && seen.size() < 12; n++) {
        // Twice the pool is full when a jet is due: the spawner's timer wraps and it tries again.
        const bool crowd = spawner.step_frames == 1 && (seen.size() == 3 || seen.size() == 7) && crowded_at != seen.size();
        if (crowd) crowded_at = seen.size();
        std::vector<EffectObject*> taken;
        if (crowd)
            for (EffectObject& e : g_effect_objects)
                if (!e.flags) {
                    // The fillers take every free slot for this one frame. Slot 0 keeps them from
                    // being counted as jets, and they are released right after the frame so that
                    // the spawner's next try finds room.
                    e.flags = 1;
                    e.slot = 0;
                    taken.push_back(&e);
                }
        kit.frame();
        for (EffectObject* e : taken) e->flags = 0;
        for (int s = 0; s < EFFECT_OBJECT_COUNT; s++) {
            const EffectObject& e = g_effect_objects[s];
            const bool jet = e.flags && e.slot == 24 && e.mode == 88;
            // A jet lives for many frames, so it is recorded only when its pool slot turns from no
            // jet to jet.
            if (jet && !was[s]) seen.push_back({e.x, e.z});
            was[s] = jet;
        }
    }
    ASSERT_GE(seen.size(), 12u);
    EXPECT_EQ(crowded_at, 7u);
    // Twelve jets run past the eight places, so the ninth must be back at the first. A place
    // skipped by a failed spawn would shift all the later ones.
    for (size_t n = 0; n < seen.size(); n++) {
        EXPECT_EQ(seen[n].first, places[n % 8][0] << 12) << n;
        EXPECT_EQ(seen[n].second, places[n % 8][1] << 12) << n;
    }
    g_area_effect_state = 0;
    kit.frame();
    EXPECT_EQ(spawner.flags, 0);
}

TEST_F(Shows, AJetGrowsHoldsAndShrinksOver63Frames) {
    kit.map(FieldMapBuilder(12, 58));
    kit.look_at(7, 53);
    EffectObject& jet = kit.place(88, 7, 54);
    kit.frame();
    // The frame that sounds 514 comes before the count, so the 63 frames below start after it.
    const SpFrame first = kit.frame();
    EXPECT_EQ(first.sounds, std::vector<uint16_t>{514});
    int frames = 0;
    while (jet.flags && frames < 100) {
        const SpFrame f = kit.frame();
        ASSERT_EQ(lines_with(f.rows, "textured_quad").size(), 8u);
        frames++;
    }
    EXPECT_EQ(frames, 8 + 31 + 24);
}

}  // namespace
