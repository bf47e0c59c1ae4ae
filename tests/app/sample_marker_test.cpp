// Start in the sample's field: the marker's pointer and ring are drawn and the actors and chests
// stay in sight; start again gives the walk back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/sample_run.h"
#include "support/files/png_read.h"
#include "support/files/temp_dir.h"
#include "tools/sample_areas.h"

namespace {

// Pixels that differ between two screenshots inside the box x0 .. x1, y0 .. y1, and outside it.
struct Changes {
    int inside = 0, outside = 0;
};
Changes changes(const std::string& a, const std::string& b, int x0, int y0, int x1, int y1) {
    std::vector<uint32_t> pa, pb;
    Changes c{-1, -1};
    if (!read_png(a, &pa) || !read_png(b, &pb) || pa.size() != pb.size() || pa.size() != 640 * 480) return c;
    c = {};
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            if (pa[y * 640 + x] == pb[y * 640 + x]) continue;
            (x >= x0 && x < x1 && y >= y0 && y < y1 ? c.inside : c.outside)++;
        }
    return c;
}

// The leader at the walkway's start, in the middle of the picture: start puts the marker out
// over him (the view stays still until it moves), walking it moves the view, start again brings
// the view back and the walk resumes.
TEST(SampleMarker, StartShowsThePointerAndRingAmidTheActorsAndStartAgainEndsIt) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    ASSERT_TRUE(tarn_write_sample_data(data));
    write_sample_save_at(data, 0, SAMPLE_WALK_FROM_X, SAMPLE_WALK_FROM_Z);
    // Enter (start) at 640, keypad 2 walks the marker at 700, Enter again at 760.
    dir.write("pad.txt", std::string(k_sample_continue) +
                             "640 down 0x1C\n642 up 0x1C\n700 down 0x50\n716 up 0x50\n760 down 0x1C\n762 up 0x1C\n");
    const std::string shots = tarn_fresh_shots("marker");
    const std::string dump = dir.path() + "/state.txt";
    const std::string pad = " TARN_PAD_SCRIPT='" + dir.path() + "/pad.txt' TARN_STATE_DUMP='" + dump + "'";
    TarnOutcome o = tarn_run(data, "TARN_PASSES=680" + pad);
    ASSERT_EQ(o.code, 0) << o.output;
    EXPECT_EQ(tarn_read_state_dump(dump)["g_game_mode"], "11");
    o = tarn_run(data, "TARN_PASSES=840 TARN_SCREENSHOTS=635,650,730,835 TARN_SCREENSHOT_DIR='" + shots + "'" + pad);
    ASSERT_EQ(o.code, 0) << o.output;
    std::map<std::string, std::string> state = tarn_read_state_dump(dump);
    EXPECT_EQ(state["g_game_mode"], "2");
    EXPECT_EQ(state["leader_position"], std::to_string(SAMPLE_WALK_FROM_X) + " " + std::to_string(SAMPLE_WALK_FROM_Z));

    // Over the leader's head the pointer, at his feet the ring; everything else as before: the
    // innkeeper, the greeter and the chest of money stay drawn.
    const Changes pointer = changes(tarn_shot_path(shots, 635), tarn_shot_path(shots, 650), 300, 150, 340, 195);
    EXPECT_GT(pointer.inside, 150);
    const Changes ring = changes(tarn_shot_path(shots, 635), tarn_shot_path(shots, 650), 250, 195, 390, 280);
    EXPECT_GT(ring.inside, 300);
    EXPECT_EQ(changes(tarn_shot_path(shots, 635), tarn_shot_path(shots, 650), 250, 150, 390, 280).outside, 0);
    // Back on the leader with the marker gone: only the leader, who turned to watch it, differs.
    EXPECT_EQ(changes(tarn_shot_path(shots, 635), tarn_shot_path(shots, 835), 295, 170, 345, 245).outside, 0);
}

}  // namespace
