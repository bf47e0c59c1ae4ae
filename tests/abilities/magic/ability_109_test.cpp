// Abilities 109 and 211: the whirlpool, on the bench and in the picture.
#include "abilities/magic/ability_109.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "abilities/magic/magic_fixture.h"
#include "battle/flow/battle_state.h"
#include "core/media/commit.h"
#include "platform/gfx/render3d.h"
#include "platform/gfx/vram.h"
#include "support/kits/frame_glyph_probe.h"
#include "support/kits/render_scene.h"

namespace {

using magic::Bench;
using magic::Packet;

constexpr uint8_t LAUNCHER = 12;

// A party member on the whole party, an enemy on all enemies: nothing at all is shown.
TEST(Whirlpool, CastOnTheCastersOwnWholeSideItShowsNothingAndMarksInTheFirstFrame) {
    struct Case {
        uint8_t actor, target;
    };
    for (const Case c : {Case{0, 0x80}, Case{3, 0x40}}) {
        SCOPED_TRACE(c.target);
        Bench b;
        b.start_launcher(LAUNCHER, c.actor, c.target, 109);
        b.frame();
        EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE);
        EXPECT_EQ(b.count("[1] mark"), 2) << b.dump();  // both members or both enemies
        EXPECT_EQ(b.count("condition"), 0);
        EXPECT_TRUE(magic::frame_packets().empty());
        EXPECT_EQ(b.launcher(), nullptr);
    }
}

// The side is the one the target code aims at, by the rule the hit goes by: a single enemy
// takes the enemies' side and a single member the party's, and the one named is marked alone.
TEST(Whirlpool, TheCentreFollowsTheBattleFacingAndTheSideTheCodeAimsAt) {
    static const int k_centres[4][2] = {{228, 168}, {92, 168}, {92, 92}, {228, 92}};
    struct Case {
        uint8_t actor, target;
        bool enemy_side;
    };
    for (uint8_t facing = 0; facing < 4; facing++)
        for (const Case c : {Case{0, 3, true}, Case{0, 4, true}, Case{0, 0x40, true}, Case{3, 0, false},
                             Case{0, 1, false}, Case{3, 0x80, false}}) {
            SCOPED_TRACE(testing::Message() << "facing " << int(facing) << " target " << int(c.target));
            Bench b;
            g_battle_facing = facing;
            b.start_launcher(LAUNCHER, c.actor, c.target, 109);
            b.frame();
            const int side = c.enemy_side ? facing : facing ^ 2;
            ASSERT_NE(b.launcher(), nullptr);
            EXPECT_EQ(b.launcher()->head.screen_x, k_centres[side][0]);
            EXPECT_EQ(b.launcher()->head.screen_y, k_centres[side][1]);
            b.frame();
            const auto grabs = magic::of_kind(magic::frame_packets(), PRIM_MOVE_IMAGE);
            ASSERT_EQ(grabs.size(), 1u);
            const auto& m = grabs[0].as<PrimMoveImage>();
            EXPECT_EQ(m.source.x, k_centres[side][0] - 4);
            EXPECT_EQ(m.source.y, 240 * g_frame_index + k_centres[side][1] - 4);
            EXPECT_EQ(m.source.w, 8);
            EXPECT_EQ(m.dest_x, 832u);
            EXPECT_EQ(m.dest_y, 256u);
            if (facing != 0 || c.target >= COMBATANT_COUNT) continue;
            ASSERT_TRUE(b.run_until_done(200)) << b.dump();
            for (int id = 0; id < COMBATANT_COUNT; id++)
                EXPECT_EQ(b.count("mark " + std::to_string(id)), id == c.target ? 1 : 0) << id;
        }
}

// Grows over 41 frames, holds 65 (the targets flinch in its last), shrinks over 41.
TEST(Whirlpool, GrowsHoldsWithTheFlinchAtTheEndOfTheHoldShrinksAndMarks) {
    Bench b;
    b.start_launcher(LAUNCHER, 0, 3, 109);
    std::vector<int> twists;
    ASSERT_TRUE(b.run_until_done(400)) << b.dump();
    EXPECT_EQ(b.frame_of("condition 3 16"), 1 + 41 + 65);
    EXPECT_EQ(b.frame_of("mark 3"), 1 + 41 + 65 + 41);
    EXPECT_EQ(b.count("condition 3 16"), 1);
    // Each drawn frame: the grab, the page, then 16 segments of 8 bands of a black and a picture quad.
    Bench c;
    c.start_launcher(LAUNCHER, 0, 3, 109);
    c.run_frames(60);
    const std::vector<Packet> all = magic::frame_packets();
    ASSERT_EQ(all.size(), 2u + 8 * 16 * 2);
    EXPECT_EQ(all[0].kind(), PRIM_MOVE_IMAGE);
    EXPECT_EQ(all[1].mode_word(), 285);
    for (size_t i = 2; i < all.size(); i += 2) {
        EXPECT_EQ(all[i].kind(), PRIM_FLAT_QUAD);
        EXPECT_EQ(all[i].p->r | all[i].p->g | all[i].p->b, 0);
        EXPECT_EQ(all[i + 1].kind(), PRIM_GOURAUD_TEXTURED_QUAD);
        EXPECT_EQ(all[i + 1].as<PrimGouraudTexturedQuad>().v1.word, 285);
        EXPECT_EQ(all[i].layer, 3);
    }
}

// ---------------------------------------------------------------------------------------------
// In the picture

constexpr int CX = 92, CY = 92, RADIUS = 84;

// 8 x 8 tiles of many colours over the whole screen, behind everything.
void backdrop() {
    for (int ty = 0; ty < 30; ty++)
        for (int tx = 0; tx < 40; tx++) {
            auto* t = reinterpret_cast<PrimTile*>(g_prim_cursor);
            plat_init_tile(t);
            t->head.r = static_cast<uint8_t>(40 + (tx * 37 + ty * 11) % 200);
            t->head.g = static_cast<uint8_t>(40 + (tx * 13 + ty * 53) % 200);
            t->head.b = static_cast<uint8_t>(40 + (tx * 71 + ty * 29) % 200);
            t->x = static_cast<float>(8 * tx);
            t->y = static_cast<float>(8 * ty);
            t->w = t->h = 8;
            sys_commit_primitive(7, sizeof(PrimTile));
        }
}

struct Picture {
    std::vector<uint32_t> screen = std::vector<uint32_t>(320 * 240);
    std::vector<uint16_t> grabbed;
};

DrawEnv s_frame_env;

// One frame: the backdrop, and the whirlpool of the given twist over it when asked.
Picture draw(bool whirlpool, int twist) {
    // The frame's own environment again, as the frame loop makes it current before each walk
    // (the draw modes of the walk change it).
    plat_set_draw_env(&s_frame_env);
    plat_reset_frame_lists();
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    backdrop();
    BattleTask task{};
    if (whirlpool) {
        task.head.flags = OBJ_ACTIVE;
        task_timer(task.head) = RADIUS;
        task.head.angle_x = twist;
        task.head.screen_x = CX;
        task.head.screen_y = CY;
        g_current_object = &task.head;
        abl_launch_109_draw_swirl();
    }
    plat_link_layers_into_ot();
    plat_draw_ordering_table(&g_cur_frame->ot.entry[OT_LAYERS - 1]);
    Picture p;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) p.screen[y * 320 + x] = screen_rgb(2 * x, 2 * y);
    for (int y = 0; y < 2 * RADIUS; y++)
        for (int x = 0; x < 2 * RADIUS; x++) p.grabbed.push_back(g_vram.pixels[(256 + y) * VRAM_WIDTH + 832 + x]);
    return p;
}

std::vector<uint16_t> draw_area_square() {
    std::vector<uint16_t> out;
    for (int y = 0; y < 2 * RADIUS; y++)
        for (int x = 0; x < 2 * RADIUS; x++) out.push_back(g_vram.pixels[(CY - RADIUS + y) * VRAM_WIDTH + CX - RADIUS + x]);
    return out;
}

bool inside(int x, int y, double margin) {
    return std::hypot(x + 0.5 - CX, y + 0.5 - CY) <= RADIUS + margin;
}

TEST(WhirlpoolPicture, TheGrabbedSquareIsTheBackdropAndATwistChangesOnlyTheCircle) {
    ASSERT_TRUE(render_start(1));
    const uint8_t saved_index = g_frame_index;
    g_frame_index = 0;
    g_cur_frame = &g_frame_buffers[0];
    s_frame_env = g_draw_env;
    const Picture plain = draw(false, 0);
    const std::vector<uint16_t> backdrop_square = draw_area_square();
    const Picture still = draw(true, 0);
    EXPECT_EQ(still.grabbed, backdrop_square);
    const Picture twisted = draw(true, 96);
    EXPECT_EQ(twisted.grabbed, backdrop_square);
    int changed_inside = 0, changed_outside = 0, darkened_outside = 0;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) {
            const uint32_t a = still.screen[y * 320 + x], b = twisted.screen[y * 320 + x];
            if (inside(x, y, 1)) changed_inside += a != b;
            else changed_outside += a != b;
            if (!inside(x, y, 1)) darkened_outside += still.screen[y * 320 + x] != plain.screen[y * 320 + x];
        }
    EXPECT_EQ(changed_outside, 0);
    EXPECT_EQ(darkened_outside, 0);
    EXPECT_GT(changed_inside, 2000);
    render_stop();
    g_frame_index = saved_index;
    g_cur_frame = &g_frame_buffers[saved_index];
}

// The grab lands on the frame-glyph pages (and past them, at its full radius): once the
// whirlpool has ended, a window frame drawn from set 1 shows as it did before it.
TEST(WhirlpoolPicture, ASet1WindowFrameIsWholeOnceTheWhirlpoolEnds) {
    ASSERT_TRUE(render_start(1));
    const uint8_t saved_index = g_frame_index;
    g_frame_index = 0;
    g_cur_frame = &g_frame_buffers[0];
    s_frame_env = g_draw_env;
    {
        Bench b;
        plat_init_draw_env(&g_cur_frame->draw, 0, 0, 320, 240);
        frame_glyph_probe_load();
        const std::vector<uint32_t> before = frame_glyph_probe_draw();
        ASSERT_GT(frame_glyph_probe_lit(before), 48 * 24 / 2);
        b.start_launcher(LAUNCHER, 0, 3, 109);
        bool wiped = false;
        for (int f = 0; f < 400 && !(g_battle_flags & BF_ACTION_DONE); f++) {
            b.frame();
            plat_set_draw_env(&s_frame_env);
            plat_draw_ordering_table(&g_cur_frame->ot.entry[OT_LAYERS - 1]);
            wiped = wiped || frame_glyph_probe_draw() != before;
        }
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
        EXPECT_TRUE(wiped);  // the grab did land on the page
        EXPECT_EQ(frame_glyph_probe_draw(), before);
    }
    render_stop();
    g_frame_index = saved_index;
    g_cur_frame = &g_frame_buffers[saved_index];
}

}  // namespace
