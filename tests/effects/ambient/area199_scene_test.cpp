// Area 199's scene controller (97): the signal's handlers, the backdrop, the flash, the
// footprint trail of field actors 1 and 2 and the mist.
#include <cstring>

#include "ambient_fixture.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"

namespace {

// Runs the scene controller frame by frame and reads back its object fields, the trail globals and
// the traced packets. Tests call enter(), which builds the map, stands the actors and places the
// controller; they then pass a signal with a frame or leave the last one in force. The
// controller's fields serve as counters that tests preset: x is the backdrop's scroll, z the count
// that starts the flash, step_frames the flash's age and state the mist's phase. The trail lives
// in globals, so what was there before a placement matters too.
struct Area199 : ::testing::Test {
    SetPieceKit kit;
    EffectObject* scene = nullptr;

    // Actors 1 and 2 on cells (x1, 20) and (x2, 24), the window round (20, 20).
    void enter(int x1 = 22, int x2 = 22) {
        FieldMapBuilder m(48, 48);
        m.ground_everywhere(0x00800023);
        kit.map(m);
        kit.build_window(20, 20);
        g_view_pos_x = 0;
        // The actors must stand before the controller is placed, because the two frames below
        // already record a print for each.
        stand(1, x1, 20);
        stand(2, x2, 24);
        scene = &kit.place(97, 0, 0);
        kit.frames(2);
    }
    static void stand(int actor, int x, int z) {
        g_field_actors[actor].head.x = sp_cell_centre(x);
        g_field_actors[actor].head.z = sp_cell_centre(z);
    }
    // Here actor is 0 or 1, the half of the record, not the number 1 or 2 that stand() takes. A
    // record is six bytes: x, z and foot for actor 1, then the same for actor 2.
    static std::vector<int> prints_x(int actor) {
        std::vector<int> xs;
        for (const auto& r : g_trail_records) xs.push_back(r[3 * actor]);
        return xs;
    }
    // The space after the number keeps layer 1 from matching layer 10 and up.
    static std::vector<std::string> layer(const SpFrame& f, int n) { return lines_with(f.trace, "L" + std::to_string(n) + " "); }
};

TEST_F(Area199, EachSignalRunsItsHandlerAndValuesAbove6RunNone) {
    enter();
    struct Case {
        uint8_t signal;
        size_t backdrop;      // layer-7 packets
        // Signals 4 and 6 fall back to 0 and 5 hands over to 1, so they last one frame; the others
        // stay in force.
        uint8_t signal_after;
    };
    const Case cases[] = {{0, 0, 0}, {1, 12, 1}, {2, 12, 2}, {3, 12, 3}, {4, 0, 0}, {5, 0, 1}, {6, 0, 0}, {7, 0, 7}, {200, 0, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        // Preset for each case, since an earlier handler may have moved them: signal 4 leaves x at
        // 84 and z at 0.
        scene->x = 10;
        scene->z = 50;
        // A multiple of four is a scrolling frame, so signal 1 takes x from 10 to 9.
        g_frame_counter = 4;
        const SpFrame f = kit.frame({.signal = c.signal});
        EXPECT_EQ(layer(f, 7).size(), c.backdrop);
        EXPECT_EQ(g_set_piece_signal, c.signal_after);
        EXPECT_EQ(scene->x, c.signal == 1 ? 9 : c.signal == 4 ? 84 : 10);
        EXPECT_EQ(scene->z, c.signal == 3 ? 51 : c.signal == 4 ? 0 : 50);
        // The trail is drawn whatever the signal.
        EXPECT_EQ(count_with(f.rows, "textured_quad semi raw rgb=128,128,128"), 4u);
    }
    // Signal 4 wrote the first prints; 5 and 6 cleared them.
    EXPECT_EQ(g_trail_records[0][0], 255);
    // The head is 1 because the clearing frame goes on to add a print in record 1; record 0 keeps
    // 255, the mark of an empty record.
    EXPECT_EQ(g_trail_heads[0], 1);
}

TEST_F(Area199, SignalFourResetsTheScrollAndWritesRecordZero) {
    enter();
    scene->height = 77;
    kit.frame({.signal = 4});
    EXPECT_EQ(scene->height, 0);
    // The feet start opposite, 1 and 0, so the actors' next prints come out as 0 and 1.
    const uint8_t want[6] = {126, 20, 1, 84, 19, 0};
    EXPECT_EQ(std::memcmp(g_trail_records[0], want, 6), 0);
    EXPECT_EQ(g_set_piece_signal, 0);
}

TEST_F(Area199, TheBackdropTilesTheFieldThenDrawsItsEightRecordsShiftedByTheScroll) {
    enter();
    scene->x = 30;
    g_frame_counter = 1;  // no scroll step this frame
    const std::vector<std::string> l7 = layer(kit.frame({.signal = 1}), 7);
    // A draw mode with a small window, two quads that tile the field, a draw mode restoring the
    // full window, then the eight records at 4 to 11.
    ASSERT_EQ(l7.size(), 12u);
    EXPECT_NE(l7[0].find("draw_mode tpage=0x0099 draw_on_display=0 dither=0 window=16,0,16,16"), std::string::npos) << l7[0];
    EXPECT_NE(l7[1].find("textured_quad raw rgb=128,128,128 clut=0x79C0 tpage=0x0099 (0,0,0.01 uv=0,0) (256,0,0.01 uv=255,0) "
                         "(0,256,0.01 uv=0,255) (256,256,0.01 uv=255,255)"),
              std::string::npos)
        << l7[1];
    EXPECT_NE(l7[2].find("(256,0,0.01 uv=0,0) (320,0,0.01 uv=64,0)"), std::string::npos) << l7[2];
    EXPECT_NE(l7[3].find("window=0,0,256,256"), std::string::npos) << l7[3];
    // Record 0 (page 2) and record 7 (page 1), 30 pixels down.
    EXPECT_NE(l7[4].find("clut=0x79C0 tpage=0x0099 (0,30,0.01 uv=0,16) (256,30,0.01 uv=255,16) (0,78,0.01 uv=0,64)"),
              std::string::npos)
        << l7[4];
    // Unscrolled, record 7 starts at y 112: 112 + 30 = 142, and its 128 rows end at 270.
    EXPECT_NE(l7[11].find("clut=0x7980 tpage=0x0097 (0,142,0.01 uv=0,64) (256,142,0.01 uv=255,64) "
                          "(0,270,0.01 uv=0,192) (256,270,0.01 uv=255,192)"),
              std::string::npos)
        << l7[11];
    // Scrolling: one pixel up every fourth frame.
    for (uint32_t n = 0; n < 8; n++) {
        // Counters 0 and 4 are the scrolling frames among these eight, so x goes from 30 to 28. A
        // frame without a signal leaves signal 1 in force.
        g_frame_counter = n;
        kit.frame();
    }
    EXPECT_EQ(scene->x, 28);
    // Without the map drawn, no backdrop.
    g_field_draw_flags &= static_cast<uint8_t>(~4);
    EXPECT_TRUE(layer(kit.frame({.signal = 2}), 7).empty());
}

TEST_F(Area199, UnderSignalThreeTheCounterRisesByOneThenTwoAndTheFlashStartsAbove128) {
    enter();
    // Signal 4 zeroes the count in z, so each later value can be worked out from the frame number.
    kit.frame({.signal = 4});
    g_set_piece_signal = 3;
    std::vector<int32_t> counters;
    std::vector<bool> flashing;
    for (int n = 0; n < 190; n++) {
        const SpFrame f = kit.frame();
        // This is the count after its step, while the flash is decided on the value before it:
        // frame 112 goes from 127 to 129 without a flash, and frame 113 finds 129 and starts one.
        counters.push_back(scene->z);
        flashing.push_back(!lines_with(layer(f, 4), "gouraud_triangle").empty());
    }
    EXPECT_EQ(counters[95], 96);
    EXPECT_EQ(counters[96], 97);   // the last step of one
    EXPECT_EQ(counters[97], 99);
    // Steps of two begin once the count is above 96: 97 + 2 x 16 = 129.
    EXPECT_EQ(counters[112], 129);
    EXPECT_FALSE(flashing[112]);
    EXPECT_TRUE(flashing[113]);    // began above 128
    EXPECT_EQ(counters[113], 131);
    EXPECT_EQ(counters[176], 257);
    EXPECT_EQ(counters[189], 257);  // stands above 256, still flashing
    EXPECT_TRUE(flashing[189]);
    EXPECT_EQ(scene->step_frames, 189 - 113 + 1);
}

TEST_F(Area199, TheFlashIsOneDiscAndFourRingsGrowingWithItsAge) {
    enter();
    // 300 is above 128, so the flash runs, and above 256, so the count stands still.
    scene->z = 300;
    scene->step_frames = 0;
    const std::vector<std::string> l4 = layer(kit.frame({.signal = 3}), 4);
    const std::vector<std::string> disc = lines_with(l4, "gouraud_triangle");
    ASSERT_EQ(disc.size(), 64u);
    // Each ring is two bands of 64 segments, one on either side of its radius.
    ASSERT_EQ(lines_with(l4, "gouraud_quad semi").size(), 4u * 128u);
    EXPECT_NE(l4[0].find("draw_mode tpage=0x00B5 draw_on_display=0 dither=1"), std::string::npos) << l4[0];
    // Age 1: disc at (130, 11), radius 32, centre grey 128, black rim.
    EXPECT_NE(disc[0].find("semi rgb=128,128,128 (130,11,0.01) (130,43,0.01 rgb=0,0,0)"), std::string::npos) << disc[0];
    // Ring bands: black at r + 2 and r - 8, grey min(12k, 48) at r.
    const std::vector<int> greys = traced_greys(lines_with(l4, "gouraud_quad semi")[0]);
    EXPECT_EQ(greys, (std::vector<int>{0, 0, 12, 12}));
    // Age 22 (d = 2): radius 72, grey 152; the rings at full grey 48.
    scene->step_frames = 21;
    const std::vector<std::string> later = layer(kit.frame(), 4);
    // The centre moves down a line a frame, 11 + 21 = 32, and the rim point lies at 32 + 72 = 104.
    // The rings reached full grey at age 4, as 12 x 4 = 48.
    EXPECT_NE(lines_with(later, "gouraud_triangle")[0].find("rgb=152,152,152 (130,32,0.01) (130,104,0.01"), std::string::npos);
    EXPECT_EQ(traced_greys(lines_with(later, "gouraud_quad")[1]), (std::vector<int>{48, 48, 0, 0}));
    scene->step_frames = 255;
    kit.frame();
    // The age holds at 255 instead of running on.
    EXPECT_EQ(scene->step_frames, 255);
}

TEST_F(Area199, APrintIsAddedOnlyWhenTheActorStepsToASmallerX) {
    enter(22, 22);
    // The placement's frame printed both actors once after the clear start.
    EXPECT_EQ(g_trail_heads[0], 1);
    EXPECT_EQ(g_trail_records[1][0], 22);
    EXPECT_EQ(g_trail_records[1][1], 20);
    EXPECT_EQ(g_trail_records[1][2], 0);  // (record 0's 1 - 1) & 1
    EXPECT_EQ(g_trail_records[1][3], 22);
    EXPECT_EQ(g_trail_records[1][5], 1);  // (0 - 1) & 1
    // Standing at 22 and going back to 23 add nothing; 21 adds a print, standing there does not,
    // and 20 adds another. Signal 7 runs no handler, so nothing clears the trail meanwhile.
    const int heads[] = {1, 1, 2, 2, 3};
    const int xs[] = {22, 23, 21, 21, 20};
    for (int n = 0; n < 5; n++) {
        stand(1, xs[n], 20);
        kit.frame({.signal = 7});
        EXPECT_EQ(g_trail_heads[0], heads[n]) << n;
    }
    EXPECT_EQ(g_trail_records[3][2], 0);  // the feet alternate
    EXPECT_EQ(g_trail_records[2][2], 1);
    // Rounded at a quarter cell: x 19.75 counts as 20.
    g_field_actors[1].head.x = sp_cell_edge(19) + 0xC000;
    kit.frame();
    // The last print is at 20, so the rounded position adds none; taken as 19 it would have.
    EXPECT_EQ(g_trail_heads[0], 3);
}

TEST_F(Area199, The33rdPrintOverwritesTheOldestAndAClearLetsTheNextFrameAddOne) {
    enter(100, 100);
    // 99 down to 68 is 32 prints, and the one at 100 makes 33 for 32 records. Writing began at
    // record 1, so 69 lands in record 0 and 68 replaces 100. Cells beyond the 48-wide map are
    // recorded all the same.
    for (int x = 99; x > 99 - 32; x--) {
        stand(1, x, 20);
        kit.frame({.signal = 7});
    }
    // Prints at 100 (record 1) ... 68 (record 1 again, the 33rd).
    std::vector<int> xs = prints_x(0);
    EXPECT_EQ(xs[1], 68);
    EXPECT_EQ(xs[2], 99);
    EXPECT_EQ(xs[0], 69);
    EXPECT_EQ(g_trail_heads[0], 1);
    kit.frame({.signal = 6});
    // The clear runs before the trail step: the same frame adds the first print after it.
    xs = prints_x(0);
    // The actor has not moved, but it is compared with the cleared 255 and so counts as stepping
    // to a smaller x.
    EXPECT_EQ(xs[1], 68);
    EXPECT_EQ(std::count(xs.begin(), xs.end(), 255), 31);
}

TEST_F(Area199, PrintsAreDrawnOnTheVisibleCellQuadsByMapRow) {
    enter(21, 200);  // actor 2 stands off the map
    const SpFrame f = kit.frame({.signal = 7});
    const std::vector<std::string> prints = lines_with(f.rows, "textured_quad semi raw rgb=128,128,128");
    // Actor 1's single print covers two cells, its own (21, 20) and the next in z.
    ASSERT_EQ(prints.size(), 2u);
    const PrimTexturedQuad* first = fld_cell_prim(21, 20);
    const PrimTexturedQuad* second = fld_cell_prim(21, 21);
    ASSERT_TRUE(first && second);
    const std::vector<TracedVertex> v0 = traced_vertices(prints[0]), v1 = traced_vertices(prints[1]);
    ASSERT_EQ(v0.size(), 4u);
    for (int k = 0; k < 4; k++) {
        EXPECT_NEAR(v0[k].x, first->v[k].x, 0.01);
        EXPECT_NEAR(v1[k].y, second->v[k].y, 0.01);
    }
    // Each print sorts in its own cell's row.
    const int row0 = fld_map_row_at(sp_cell_edge(21), sp_cell_edge(20), 0);
    const int row1 = fld_map_row_at(sp_cell_edge(21), sp_cell_edge(21), 0);
    EXPECT_EQ(prints[0].rfind("R" + std::to_string(row0) + " ", 0), 0u) << prints[0];
    EXPECT_EQ(prints[1].rfind("R" + std::to_string(row1) + " ", 0), 0u) << prints[1];
}

TEST_F(Area199, APlacementStartsWithNoPrintsWhateverAnEarlierVisitLeft) {
    // Zeros left in place would stop the trail, since x 22 is not smaller than 0; only a clear at
    // placement lets the first print in.
    for (auto& r : g_trail_records) std::memset(r, 0, 6);
    g_trail_heads[0] = 9;
    g_trail_heads[1] = 17;
    enter(22, 22);
    EXPECT_EQ(g_trail_heads[0], 1);
    EXPECT_EQ(g_trail_heads[1], 1);
    std::vector<int> xs = prints_x(1);
    EXPECT_EQ(std::count(xs.begin(), xs.end(), 255), 31);
}

TEST_F(Area199, TheMistRuns63FramesAndRestartsWhileTheViewStaysAt5887) {
    enter();
    g_view_pos_x = 5887;
    for (int n = 0; n < 3; n++) {
        const std::vector<std::string> l4 = layer(kit.frame({.signal = 0}), 4);
        // Two sheets of mist at four packets each.
        ASSERT_EQ(l4.size(), 8u);
        // Phase 4: greys 2 and 4, offsets 4 and 8.
        EXPECT_NE(l4[0].find("draw_mode tpage=0x0097 draw_on_display=0 dither=1 window=0,0,64,64"), std::string::npos);
        EXPECT_NE(l4[1].find("textured_quad semi rgb=2,2,2 clut=0x78C0 tpage=0x007B (-4,-28,0.01 uv=0,0) (252,-28,0.01 uv=255,0)"),
                  std::string::npos)
            << l4[1];
        EXPECT_NE(l4[2].find("(252,-28,0.01 uv=0,0) (508,-28,0.01"), std::string::npos) << l4[2];
        EXPECT_NE(l4[3].find("window=0,0,256,256"), std::string::npos);
        // Both sheets start from (0, -32) and drift left and down, the second at twice the offset
        // of the first.
        EXPECT_NE(l4[5].find("rgb=4,4,4 clut=0x78C0 tpage=0x007B (-8,-24,0.01"), std::string::npos) << l4[5];
        // state already holds the next phase, 4 + 4; finding 8 every time shows that the run
        // restarts each frame.
        EXPECT_EQ(scene->state, 8);
    }
    g_view_pos_x = 0;
    // The last frame of the loop above counts as the first here. Phases 4, 8 and so on to 252 make
    // 63 frames; the next step comes to 256 and state is back at 0.
    int frames = 1;
    while (!layer(kit.frame(), 4).empty()) frames++;
    EXPECT_EQ(frames, 63);
    EXPECT_EQ(scene->state, 0);
}

}  // namespace
