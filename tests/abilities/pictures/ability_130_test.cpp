// Ability 130: the screen picture of the module's own model and its six orbs.
#include <gtest/gtest.h>

#include "abilities/ability_framework.h"
#include "abilities/magic/magic_fixture.h"
#include "core/data/data_files.h"
#include "core/media/palettes.h"
#include "field/objects/draw_pass.h"

namespace {

using magic::Bench;
using magic::Packet;

constexpr uint8_t LAUNCHER = 141;
constexpr uint8_t PART = 102;

// Distinct model tables at the battle's place and the module's: the picture takes its model from
// the module's, queued as a screen sprite, and the battle's table is current after every frame.
// Its colour bytes run 128, 136, ..., 248, 0, hold 60 frames at 0 and come back to 128.
TEST(ScreenPicture, ThePictureFadesThroughItsColourBytesFromTheModulesOwnModel) {
    Bench b;
    b.sprite_set(0xB0000, 2, 3);
    b.sprite_set(0xE0000, 1, 5);
    for (int i = 0; i < 256; i++) g_clut_backup[26][i] = static_cast<uint16_t>(i);
    b.start_launcher(LAUNCHER, 3, 0x80, 130);
    b.frame();
    EXPECT_EQ(g_clut_image[26][0], 0);
    EXPECT_EQ(g_clut_image[26][1], 0x8001);
    ASSERT_EQ(b.effects(PART, 0).size(), 1u);
    EXPECT_EQ(b.effects(PART, 1).size(), 6u);
    ObjectHead& picture = b.effects(PART, 0)[0]->head;
    ASSERT_TRUE(b.run_until([&] { return task_sub_state(picture) == 1; }, 3));
    EXPECT_GE(picture.sequence, 0xE0000u);
    EXPECT_LT(picture.sequence, 0xE1000u);
    EXPECT_EQ(picture.draw_flags, DRAW_SCREEN_SPACE);
    std::vector<int> colours;
    bool queued = false;
    while (picture.flags & OBJ_ACTIVE) {
        colours.push_back(picture.colour_r);
        b.frame();
        for (int i = 0; i < g_screen_sprite_count; i++) queued |= g_screen_sprite_list[i] == &picture;
    }
    EXPECT_TRUE(queued);
    std::vector<int> expected;
    for (int c = 128; c < 256; c += 8) expected.push_back(c);
    for (int i = 0; i < 61; i++) expected.push_back(0);
    for (int c = 248; c > 128; c -= 8) expected.push_back(c);
    EXPECT_EQ(colours, expected);
    ASSERT_TRUE(b.run_until_done(200)) << b.dump();
    EXPECT_EQ(b.model_table_frame, -1);
    EXPECT_EQ(b.frame_of("condition 0 16"), 31);
}

// The orbs stand in an arc on the screen, each a fan of 8 triangles and a ring of 8 quads on
// layer 2.
TEST(ScreenPicture, SixOrbsFrameThePicture) {
    Bench b;
    b.start_launcher(LAUNCHER, 3, 0x80, 130);
    b.run_frames(10);
    int k = 0;
    for (BattleTask* t : b.effects(PART, 1)) {
        ObjectHead& o = t->head;
        k = task_children(o);
        static const int y[6] = {100, 108, 116, 116, 108, 100};
        EXPECT_EQ(o.screen_x, 26 * k + 152);
        EXPECT_EQ(o.screen_y, y[k] + 80);
    }
    int triangles = 0, quads = 0;
    for (const Packet& p : magic::frame_packets()) {
        triangles += p.kind() == PRIM_GOURAUD_TRIANGLE && p.layer == 2;
        quads += p.kind() == PRIM_GOURAUD_QUAD && p.layer == 2;
    }
    EXPECT_EQ(triangles, 6 * 8);
    EXPECT_EQ(quads, 6 * 8);
}

}  // namespace
