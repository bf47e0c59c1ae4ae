// Launcher 27: a six-character word over the view target's ground for 48 frames, from the image
// page or, for a children byte of 0, from the glyph set; then the targets are marked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "field/actors/view.h"
#include "support/kits/ability_bench.h"

namespace {

// Plays launcher 27 and looks for the word's six quads in each frame's packets. The variant is
// chosen by a byte in the launcher's own task, so two tests run one frame, find the task through
// launcher() and write its children byte before going on; the third leaves the byte alone and
// checks where the word stands. Caption sets up the combatants and the view target the word is
// placed by.
constexpr uint8_t LAUNCHER = 27;

ObjectHead* launcher() {
    for (BattleTask& t : g_battle_tasks)
        if ((t.head.flags & OBJ_ACTIVE) && task_category(t.head) == TASK_LAUNCHER) return &t.head;
    return nullptr;
}

// Matches the text anywhere in the line, so a text without a layer, such as textured_quad below,
// catches the quads of every layer.
std::vector<std::string> with(const std::vector<std::string>& lines, const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) out.push_back(l);
    return out;
}

struct Caption {
    AbilityBench b;
    Caption() {
        b.member(0, 0);
        b.enemy(0);
        b.look_down_at(4, 9);
        // 16.16 fixed point: 5 is stored as 0x50000, and a shift right by 16 gives the whole part
        // back.
        g_view_target_x = 5 * 0x10000;
        g_view_target_z = 9 * 0x10000;
    }
};

TEST(WordCaption, ItShowsFor48FramesAndMarksTheTargetsAtTheEnd) {
    Caption c;
    c.b.start_launcher(LAUNCHER, 0, 3, 36);
    c.b.frame();
    ASSERT_NE(launcher(), nullptr);
    task_children(*launcher()) = 5;  // the image variant
    int shown = 0, last = 0;
    while (!(g_battle_flags & BF_ACTION_DONE) && c.b.frames_run < 100) {
        c.b.frame();
        const std::vector<std::string> quads = with(c.b.packets, "L2 textured_quad");
        // Frames without the word leave last on the latest frame that had it, which the mark and
        // the end must share.
        if (quads.empty()) continue;
        EXPECT_EQ(quads.size(), 6u);
        shown++;
        last = c.b.frames_run;
    }
    EXPECT_EQ(shown, 48);
    EXPECT_EQ(c.b.frames_of("mark 3"), std::vector<int>{last});
    EXPECT_EQ(c.b.frames_of("done"), std::vector<int>{last});
    EXPECT_TRUE(c.b.run_until_idle(2));
}

TEST(WordCaption, AChildrenByteOf0ShowsTheGlyphWordForAllFrames) {
    Caption c;
    c.b.start_launcher(LAUNCHER, 0, 3, 36);
    c.b.frame();
    task_children(*launcher()) = 0;
    int shown = 0;
    while (!(g_battle_flags & BF_ACTION_DONE) && c.b.frames_run < 100) {
        c.b.frame();
        EXPECT_TRUE(with(c.b.packets, "textured_quad").empty());
        const std::vector<std::string> glyphs = with(c.b.packets, "L2 glyph_quad");
        ASSERT_EQ(glyphs.size(), 6u) << c.b.frames_run;
        const int expected[6] = {1630, 1439, 1267, 2290, 566, 1521};
        // The blank after the number keeps 566 from matching a longer number that begins with the
        // same digits.
        for (int k = 0; k < 6; k++)
            EXPECT_NE(glyphs[k].find("glyph=" + std::to_string(expected[k]) + " "), std::string::npos) << glyphs[k];
        shown++;
    }
    EXPECT_EQ(shown, 48);
}

TEST(WordCaption, TheWordStandsOnTheViewTargetsGroundCentredOverIt) {
    for (int16_t ground : {int16_t(0), int16_t(96)}) {
        Caption c;
        if (ground) c.b.battle.raised_ground(ground);
        c.b.start_launcher(LAUNCHER, 0, 0x40, 36);
        c.b.run_frames(2);
        const ObjectHead* h = launcher();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->x, g_view_target_x);
        EXPECT_EQ(h->height >> 16, ground);
        // The layer alone is the filter, since this test does not choose the variant.
        const std::vector<std::string> cells = with(c.b.packets, "L2 ");
        ASSERT_EQ(cells.size(), 6u);
        // Six cells of 12 from the projected point less 36.
        const std::string left = "(" + std::to_string(h->screen_x) + "," + std::to_string(h->screen_y);
        EXPECT_NE(cells[0].find(left), std::string::npos) << cells[0];
        // The far corner of the sixth cell is 6 x 12 = 72 across and 12 down: a word starting at x
        // 124 ends at 196.
        const std::string last = "(" + std::to_string(h->screen_x + 72) + "," + std::to_string(h->screen_y + 12);
        EXPECT_NE(cells[5].find(last), std::string::npos) << cells[5];
    }
}

}  // namespace
