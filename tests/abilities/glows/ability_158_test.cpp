// Abilities 158 and 166: the stars; ability 159: the image glow.
#include <gtest/gtest.h>

#include <algorithm>

#include "abilities/ability_framework.h"
#include "abilities/glows/glows.h"
#include "abilities/magic/magic_fixture.h"
#include "battle/actors/enemy_records.h"
#include "core/media/palettes.h"

namespace {

using magic::Bench;
using magic::Packet;

// Frame by frame: the sub-state of each star record while it is in use (-1 free).
struct StarLog {
    std::vector<std::vector<int>> subs;  // by record
    explicit StarLog(int n) : subs(n) {}
    void look(const BattleTask* pool) {
        for (size_t i = 0; i < subs.size(); i++) {
            const ObjectHead& h = pool[i].head;
            subs[i].push_back(h.flags & OBJ_ACTIVE ? h.state : -1);
        }
    }
    // Frames spent in sub-state s by record i.
    int frames(size_t i, int s) const {
        int n = 0;
        for (int v : subs[i]) n += v == s;
        return n;
    }
};

struct StarCase {
    uint8_t launcher;
    uint16_t ability;
    BattleTask* pool;
    int stars;
    std::vector<int> phase_frames;  // frames in sub-states 1, 2, ...
};

TEST(Stars, EveryStarWaitsUpTo32FramesFliesItsPhasesAndTheLastEndsTheLauncher) {
    const StarCase cases[] = {
        {89, 158, g_abl_pool_158, 16, {12, 16}},
        {90, 166, g_abl_pool_166, 32, {31}},
    };
    for (const StarCase& c : cases) {
        SCOPED_TRACE(c.ability);
        Bench b;
        b.start_launcher(c.launcher, 0, 3, c.ability);
        StarLog log(c.stars);
        b.frame();
        EXPECT_EQ(task_children(b.launcher()->head), c.stars);
        for (int i = 0; i < c.stars; i++) {
            const ObjectHead& h = c.pool[i].head;
            EXPECT_EQ(task_children(const_cast<ObjectHead&>(h)), i);
            EXPECT_GE(task_timer(const_cast<ObjectHead&>(h)), 0);
            EXPECT_LE(task_timer(const_cast<ObjectHead&>(h)), 31);
        }
        EXPECT_EQ(c.pool[c.stars].head.flags & OBJ_ACTIVE, 0);
        int last_star = 0;
        while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 200) {
            log.look(c.pool);
            b.frame();
            for (int i = 0; i < c.stars; i++)
                if (c.pool[i].head.flags & OBJ_ACTIVE) last_star = b.frames_run;
        }
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
        for (int i = 0; i < c.stars; i++)
            for (size_t s = 0; s < c.phase_frames.size(); s++)
                EXPECT_EQ(log.frames(i, static_cast<int>(s + 1)), c.phase_frames[s]) << "star " << i << " sub-state " << s + 1;
        EXPECT_EQ(b.count("mark 3"), 1);
        EXPECT_LE(b.frame_of("done"), last_star + 2);
    }
}

// 158's star lands only on the owner's exact height, 1152 above it after 12 falls of 96.
TEST(Stars, AFallingStarLandsOnTheRingAtTheTargetsHeight) {
    Bench b;
    g_enemy_combatants[0].head.height = 40 << 16;
    b.start_launcher(89, 0, 3, 158);
    const ObjectHead& target = g_enemy_combatants[0].head;
    ObjectHead& star = g_abl_pool_158[0].head;
    while (star.state != 2 && b.frames_run < 60) {
        b.frame();
        if (star.state == 1 && task_timer(star) == 9) {
            EXPECT_EQ(star.height, target.height + ((1152 - 96) << 16));
        }
    }
    ASSERT_EQ(star.state, 2);
    // On the ring (index 0: angle 0, half a cell along +z), on the ground.
    EXPECT_EQ(star.x, target.x);
    EXPECT_EQ(star.z, target.z + 8 * 4096);
    EXPECT_EQ(star.height, target.height);
    // Then it bounces outward a sixteenth of a cell a frame.
    b.frame();
    EXPECT_EQ(star.z, target.z + 9 * 4096);
    EXPECT_EQ(star.height, target.height + (112 << 16));
}

// A star is an additive draw mode and five flat quads at its map row in its colour times counter.
TEST(Stars, EachStarIsFivePointsInItsColour) {
    Bench b;
    b.start_launcher(90, 0, 3, 166);
    b.run_frames(20);
    int shown = 0;
    const ObjectHead* first = nullptr;
    for (BattleTask& t : g_abl_pool_166)
        if ((t.head.flags & OBJ_ACTIVE) && t.head.state != 0) {
            shown++;
            if (!first) first = &t.head;
        }
    ASSERT_GT(shown, 0);
    const std::vector<Packet> all = magic::frame_packets();
    const std::vector<Packet> quads = magic::of_kind(all, PRIM_FLAT_QUAD);
    EXPECT_EQ(static_cast<int>(quads.size()), 5 * shown);
    EXPECT_EQ(static_cast<int>(magic::of_kind(all, PRIM_DRAW_MODE).size()), shown);
    const uint8_t c = task_counter(const_cast<ObjectHead&>(*first));
    int matching = 0;
    for (const Packet& p : quads) {
        EXPECT_GE(p.row, 0);
        EXPECT_TRUE(p.semi());
        matching += p.p->r == first->colour_r * c && p.p->g == first->colour_g * c && p.p->b == first->colour_b * c;
    }
    EXPECT_GE(matching, 5);
}

// 159: the image starts 8 frames in, fades in 8, holds 9, fades out 8 and keeps growing.
TEST(ImageGlow, TheImageFadesInHoldsAndFadesOutWhileItGrows) {
    Bench b;
    for (int i = 0; i < CLUT_WIDTH; i++) g_clut_backup[ABL_CLUT_ROW][i] = static_cast<uint16_t>(i);
    b.start_launcher(120, 0, 3, 159);
    b.frame();
    EXPECT_EQ(b.count("condition 3 16"), 1);
    for (int i = 0; i < CLUT_WIDTH; i++) ASSERT_EQ(g_clut_image[ABL_CLUT_ROW][i], i | 0x8000) << i;
    std::vector<BattleTask*> image = b.effects(88);
    ASSERT_EQ(image.size(), 1u);
    ObjectHead& h = image[0]->head;
    std::vector<int> subs = {h.state}, timers = {task_timer(h)};
    const int early = image[0] > b.launcher() ? 1 : 0;
    while (h.flags & OBJ_ACTIVE) {
        b.frame();
        subs.push_back(h.flags & OBJ_ACTIVE ? h.state : -1);
        timers.push_back(task_timer(h));
        if (subs.size() > 60) break;
    }
    auto frames_in = [&](int s) { return static_cast<int>(std::count(subs.begin(), subs.end(), s)); };
    // By the state each frame ends in: 8 frames of delay from the launcher's first, then 8, 9, 8.
    EXPECT_EQ(frames_in(0) + early, 8);
    EXPECT_EQ(frames_in(1), 8);
    EXPECT_EQ(frames_in(2), 9);
    EXPECT_EQ(frames_in(3), 8);
    EXPECT_TRUE(std::is_sorted(timers.begin() + frames_in(0), timers.end()));
    ASSERT_TRUE(b.run_until_done(10));
    EXPECT_EQ(b.count("mark 3"), 1);
}

// The image: an additive mode and one gouraud textured quad at the row, corners 2 x timer out,
// the top pair grey 8 x counter, the bottom pair grey counter, texels (8, 8) to (87, 72).
TEST(ImageGlow, TheImageIsOneTexturedQuadFadingToTheBottom) {
    Bench b;
    b.start_launcher(120, 0, 3, 159);
    b.run_frames(14);
    std::vector<BattleTask*> image = b.effects(88);
    ASSERT_EQ(image.size(), 1u);
    ObjectHead& h = image[0]->head;
    ASSERT_EQ(h.state, 1);
    const std::vector<Packet> quads = magic::of_kind(magic::frame_packets(), PRIM_GOURAUD_TEXTURED_QUAD);
    ASSERT_EQ(quads.size(), 1u);
    const auto& q = quads[0].as<PrimGouraudTexturedQuad>();
    const int c = task_counter(h), r = 2 * task_timer(h);
    EXPECT_EQ(q.head.r, 8 * c);
    EXPECT_EQ(q.v1.r, 8 * c);
    EXPECT_EQ(q.v2.r, c);
    EXPECT_EQ(q.v3.r, c);
    EXPECT_EQ(q.v0.u, 8);
    EXPECT_EQ(q.v3.u, 87);
    EXPECT_EQ(q.v3.v, 72);
    // Corner 0 at an eighth before a turn, corner 3 opposite it.
    EXPECT_NEAR(q.v0.x - q.v3.x, 2 * r * 0.7071, 2);
    EXPECT_NEAR(q.v3.y - q.v0.y, 2 * r * 0.7071, 2);
    EXPECT_EQ(q.v1.word, plat_texture_page_word(0, 1, 832, 256));
    EXPECT_EQ(q.v0.word, plat_clut_word(0, 506));
}

}  // namespace
