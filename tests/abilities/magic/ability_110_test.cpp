// Abilities 110 and 212: the rising figure, the stain, the flash and the marks.
#include <gtest/gtest.h>

#include "abilities/magic/magic_fixture.h"
#include "core/media/palettes.h"

namespace {

using magic::Bench;
using magic::Packet;

constexpr uint8_t LAUNCHER = 38;
constexpr uint8_t TYPE = 16;

struct Rising : Bench {
    Rising() {
        sprite_set(0xE0000, 1);
        // Every backup entry holds its own index, and row 2 adds 0x200, so a value found in the
        // live image tells which row and colour it was copied from.
        for (int i = 0; i < 256; i++) g_clut_backup[26][i] = static_cast<uint16_t>(i);
        for (int i = 0; i < 16; i++) g_clut_backup[2][i] = static_cast<uint16_t>(0x200 + i);
    }
};

TEST(RisingFigure, TheTargetsFlinchOnlyOnceFigureAndStainHaveReportedAndAreMarked64FramesLater) {
    Rising b;
    b.start_launcher(LAUNCHER, 0, 3, 110);
    b.frame();
    EXPECT_EQ(task_children(b.launcher()->head), 3);  // the stain's report and the figure's two
    // Entry 0 is left out by its position, not its value: row 2 keeps a plain 0x200 there, while
    // entry 7 goes from 0x207 to 0x8207 as bit 15 is set.
    EXPECT_EQ(g_clut_image[26][0], 0);
    EXPECT_EQ(g_clut_image[26][200], 0x8000 | 200);
    EXPECT_EQ(g_clut_image[2][0], 0x200);
    EXPECT_EQ(g_clut_image[2][7], 0x8207);
    int last_report = -1, reports = 0;
    uint8_t param = 3;
    // The frame limit turns a launcher that never finishes into a failed assertion with a dump
    // instead of a hang.
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 600) {
        b.frame();
        // The count is followed only up to state 3, so later changes to that byte are not taken
        // for reports.
        if (!b.launcher() || task_state(b.launcher()->head) > 3) continue;
        const uint8_t now = task_children(b.launcher()->head);
        // Two reports can arrive in one frame, so the size of the drop is added: 3 to 1 counts as
        // two.
        if (now < param) {
            reports += param - now;
            last_report = b.frames_run;
        }
        param = now;
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    const int flinch = b.frame_of("condition 3 16");
    EXPECT_EQ(reports, 3);
    // Equality is allowed because the flinch may come in the same frame as the last report.
    EXPECT_GE(flinch, last_report);
    const int mark = b.frame_of("mark 3");
    EXPECT_GE(mark - flinch, 61);
    EXPECT_LE(mark - flinch, 64);
    EXPECT_EQ(b.count("condition 3 16"), 1);
    EXPECT_TRUE(b.run_until_idle(80));
}

// The flash is two screen quads on layer 1, grey 15 x counter, between the additive and the
// average mode; the six marks lie on the ground in the page at (832, 256).
TEST(RisingFigure, TheFlashCoversTheScreenAndSixMarksAreTexturedFromTheirBlock) {
    Rising b;
    b.start_launcher(LAUNCHER, 0, 3, 110);
    // At a counter of 8 or more the grey is at least 120, so the colour check below cannot pass on
    // a black quad.
    ASSERT_TRUE(b.run_until([&] { return b.launcher_state() == 2 && task_counter(b.launcher()->head) >= 8; }, 300));
    // Drawn before the frame's step.
    const uint8_t grey = static_cast<uint8_t>(15 * (task_counter(b.launcher()->head)));
    b.frame();
    std::vector<Packet> layer1;
    for (const Packet& p : magic::frame_packets())
        if (p.layer == 1) layer1.push_back(p);
    ASSERT_EQ(layer1.size(), 4u);
    EXPECT_EQ(layer1[0].mode_word(), 53);
    EXPECT_EQ(layer1[3].mode_word(), 21);
    for (int i : {1, 2}) {
        ASSERT_EQ(layer1[i].kind(), PRIM_GOURAUD_QUAD);
        EXPECT_TRUE(layer1[i].semi());
        const auto& q = layer1[i].as<PrimGouraudQuad>();
        EXPECT_EQ(q.v3.r, grey);
        EXPECT_EQ(q.v1.x, 319);
    }
    // One more frame is run after the six exist, so the packets examined come from a frame that
    // began with all of them.
    ASSERT_TRUE(b.run_until([&] { return b.effects(TYPE, 2).size() == 6; }, 300));
    b.frame();
    int marks = 0;
    for (const Packet& p : magic::frame_packets()) {
        if (p.kind() != PRIM_TEXTURED_QUAD) continue;
        marks++;
        const auto& q = p.as<PrimTexturedQuad>();
        EXPECT_EQ(p.layer, 3);
        EXPECT_EQ(q.v[1].word, plat_texture_page_word(0, 1, 832, 256));
        EXPECT_EQ(q.v[0].word, plat_clut_word(0, 482));
        EXPECT_EQ(q.v[3].u, 32);
        EXPECT_EQ(q.v[3].v, 160);
    }
    EXPECT_EQ(marks, 6);
}

// With room for only one child the stain alone is made: nobody waits for the figure's reports.
TEST(RisingFigure, WithoutTheFigureTheLauncherGoesOnAndStillFlinchesAndMarks) {
    Rising b;
    // Slots 0 and 1 stay free, one for the launcher and one for its first child.
    for (int i = 2; i < BATTLE_TASK_COUNT; i++) {
        g_battle_tasks[i].head.flags = OBJ_ACTIVE;
        task_category(g_battle_tasks[i].head) = 200;
    }
    b.start_launcher(LAUNCHER, 0, 3, 110);
    b.frame();
    // Only the stain's single report is awaited; the figure's two are not added when it cannot be
    // made.
    EXPECT_EQ(task_children(b.launcher()->head), 1);
    ASSERT_TRUE(b.run_until_done(600)) << b.dump();
    EXPECT_EQ(b.count("condition 3 16"), 1);
    EXPECT_EQ(b.count("] mark 3"), 1);
    for (int i = 2; i < BATTLE_TASK_COUNT; i++) g_battle_tasks[i].head.flags = 0;
}

}  // namespace
