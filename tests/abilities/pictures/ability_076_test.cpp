// Abilities 76, 77, 180 and 181: the picture above the target and its spark fountain.
#include <gtest/gtest.h>

#include "abilities/ability_framework.h"
#include "abilities/magic/magic_fixture.h"
#include "abilities/pictures/pictures.h"
#include "battle/flow/battle_state.h"
#include "core/media/palettes.h"

namespace {

using magic::Bench;
using magic::Packet;

constexpr uint8_t LAUNCHER = 30;
constexpr uint8_t PICTURE = 98;

struct FormCase {
    uint16_t ability;
    uint8_t kind;  // 4: an ability, else an item
    bool large;
};

class PictureForm : public testing::TestWithParam<FormCase> {};

// The picture is drawn screen-space standing on its screen point with the form's texels, after
// the 8-bit draw mode, and the fountain has the form's number of sparks.
TEST_P(PictureForm, TheFormGivesThePictureAndTheNumberOfSparks) {
    const FormCase& c = GetParam();
    Bench b;
    b.start_launcher(LAUNCHER, 0, 3, c.ability);
    g_action_kind = c.kind;
    ASSERT_TRUE(b.run_until([&] {
        const auto p = b.effects(PICTURE);
        return !p.empty() && task_sub_state(p[0]->head) == 2;
    }, 100)) << b.dump();
    EXPECT_EQ(abl_pool_live(g_abl_076_pool, ABL_076_POOL_COUNT), c.large ? 24 : 16);
    EXPECT_EQ(task_children(b.launcher()->head), 1 + (c.large ? 24 : 16));
    b.frame();
    const ObjectHead& picture = b.effects(PICTURE)[0]->head;
    const std::vector<Packet> quads = magic::of_kind(magic::frame_packets(), PRIM_TEXTURED_QUAD);
    ASSERT_EQ(quads.size(), 1u);
    const auto& q = quads[0].as<PrimTexturedQuad>();
    EXPECT_TRUE(quads[0].semi());
    EXPECT_EQ(q.v[1].word, plat_texture_page_word(1, 1, 832, 256));
    EXPECT_EQ(q.v[0].word, plat_clut_word(0, 506));
    const int half = c.large ? 56 : 24, tall = c.large ? 96 : 64, u = c.large ? 8 : 120;
    EXPECT_EQ(q.v[0].x, picture.screen_x - half);
    EXPECT_EQ(q.v[3].x, picture.screen_x + half);
    EXPECT_EQ(q.v[0].y, picture.screen_y - tall);
    EXPECT_EQ(q.v[3].y, picture.screen_y);
    EXPECT_EQ(q.v[0].u, u);
    EXPECT_EQ(q.v[3].u, u + 2 * half);
    EXPECT_EQ(q.v[0].v, 8);
    EXPECT_EQ(q.v[3].v, 8 + tall);
    EXPECT_EQ(q.head.r, 8 * 16);
    ASSERT_TRUE(b.run_until_done(600)) << b.dump();
    EXPECT_EQ(b.count("mark 3"), 1);
    EXPECT_EQ(b.live_palette_slots(), 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, PictureForm,
                         testing::Values(FormCase{76, 4, false}, FormCase{180, 4, false}, FormCase{77, 4, true},
                                         FormCase{181, 4, true}, FormCase{77, 1, false}));

// A spark starts 8 units out on the ring of angle (k & 15) x 256 round the launcher, 128 above
// it; it spirals out while it brightens by 2 a frame to 16, then fades on odd frames and ends,
// drawn as the glow disc (8 triangles) and the halo (8 quads) between modes 0x35 and 0x15.
TEST(SparkFountain, SparksSpiralOutBrightenAndFade) {
    Bench b;
    b.start_launcher(LAUNCHER, 0, 3, 76);
    ASSERT_TRUE(b.run_until([] { return abl_pool_live(g_abl_076_pool, ABL_076_POOL_COUNT) > 0; }, 100));
    const ObjectHead& launcher = b.launcher()->head;
    BattleTask& s = g_abl_076_pool[0];
    ASSERT_TRUE(b.run_until([&] { return task_sub_state(s.head) == 1; }, 40));
    const int k = task_children(s.head);
    EXPECT_EQ(s.head.x, launcher.x + plat_geo_sin((k & 15) * 256) * 8);
    EXPECT_EQ(s.head.height, launcher.height + (128 << 16));
    EXPECT_EQ(s.head.work_word, s.head.vertical_velocity / 16);
    const int spiral_start = b.frames_run;
    ASSERT_TRUE(b.run_until([&] { return task_sub_state(s.head) == 2; }, 20));
    EXPECT_EQ(b.frames_run - spiral_start, 8);
    EXPECT_EQ(task_timer(s.head), 16);
    EXPECT_EQ(s.head.velocity_x, 8 + 16);
    b.frame();
    int triangles = 0, quads = 0;
    for (const Packet& p : magic::frame_packets()) {
        triangles += p.kind() == PRIM_GOURAUD_TRIANGLE;
        quads += p.kind() == PRIM_GOURAUD_QUAD;
    }
    int shown = 0;
    for (BattleTask& t : g_abl_076_pool) shown += (t.head.flags & OBJ_ACTIVE) && task_sub_state(t.head) != 0;
    EXPECT_EQ(triangles, 8 * shown) << "one disc a shown spark";
    EXPECT_EQ(quads, triangles);
    const int fade_start = b.frames_run;
    ASSERT_TRUE(b.run_until([&] { return !(s.head.flags & OBJ_ACTIVE); }, 60));
    EXPECT_NEAR(b.frames_run - fade_start, 31, 1);
    ASSERT_TRUE(b.run_until_done(400));
    EXPECT_TRUE(b.run_until_idle(2));
}

}  // namespace
