// Abilities 105 and 207: the wedge fan, its shared motes and the mote drawer.
#include "abilities/magic/ability_105.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "abilities/ability_framework.h"
#include "abilities/magic/magic_fixture.h"
#include "core/media/palettes.h"
#include "field/field.h"
#include "field/objects/animation.h"
#include "platform/frame_loop.h"
#include "support/kits/field_kit.h"

namespace {

using magic::Bench;
using magic::Packet;

constexpr uint8_t LAUNCHER = 64;
constexpr uint8_t WEDGE = 51;

struct Fan : Bench {
    Fan() {
        sprite_set(ABL_105_SPRITE_SET, 3, 40);
        for (int i = 0; i < 16; i++) g_clut_backup[ABL_CLUT_ROW][i] = static_cast<uint16_t>(0x100 + i);
        look_down_at(10, 9, 9000);
        start_launcher(LAUNCHER, 0, 3, 105);
    }
    std::vector<BattleTask*> wedges() const { return effects(WEDGE); }
};

TEST(WedgeFan, SevenWedgesShedMotesAndTheLauncherMarksOnlyAfterTheLastMote) {
    Fan f;
    f.frame();
    ASSERT_EQ(f.wedges().size(), 7u);
    EXPECT_EQ(task_children(f.launcher()->head), 7);
    // The colours: bit 15 on 1..15, colour 0 fully transparent.
    EXPECT_EQ(g_clut_image[ABL_CLUT_ROW][0], 0);
    EXPECT_EQ(g_clut_image[ABL_CLUT_ROW][5], 0x8105);
    int peak = 0, last_live = -1, sprites = 0;
    while (!(g_battle_flags & BF_ACTION_DONE) && f.frames_run < 600) {
        f.frame();
        sprites += static_cast<int>(magic::of_kind(magic::frame_packets(), PRIM_SPRITE).size());
        const int live = abl_pool_live(g_abl105_motes, ABL_105_MOTE_COUNT);
        peak = std::max(peak, live);
        if (live) last_live = f.frames_run;
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << f.dump();
    EXPECT_GT(peak, 7);
    EXPECT_GT(sprites, 100);
    const int mark = f.frame_of("mark 3");
    ASSERT_GT(last_live, 0);
    EXPECT_GT(mark, last_live) << f.dump();
    EXPECT_EQ(f.count("] mark 3"), 1);
    EXPECT_TRUE(f.run_until_idle(2));
}

TEST(WedgeFan, AWedgeShedsNothingWhileEveryMoteIsTakenAndTheFanStillEnds) {
    Fan f;
    f.run_frames(6);
    // Every mote taken, and none of them ending: the free ones by records that stay put, the
    // wedges' own held where they are.
    std::vector<int> fillers, held;
    for (int i = 0; i < ABL_105_MOTE_COUNT; i++) {
        ObjectHead& m = g_abl105_motes[i].head;
        if (m.flags & OBJ_ACTIVE) {
            held.push_back(i);
        } else {
            m.flags = OBJ_ACTIVE;
            g_abl105_motes[i].owner = OWNER_NONE;
            fillers.push_back(i);
        }
        task_sub_state(m) = 9;
    }
    ASSERT_FALSE(held.empty());
    std::vector<int> before;
    for (BattleTask* w : f.wedges()) before.push_back(task_children(w->head));
    f.run_frames(4);  // every wedge's turn to shed comes once in four frames
    std::vector<int> after;
    for (BattleTask* w : f.wedges()) after.push_back(task_children(w->head));
    EXPECT_EQ(after, before);
    for (int i : fillers) g_abl105_motes[i].head.flags = 0;
    for (int i : held) task_sub_state(g_abl105_motes[i].head) = 1;
    EXPECT_TRUE(f.run_until_done(600)) << f.dump();
    EXPECT_EQ(f.count("] mark 3"), 1);
}

uint8_t faded(uint8_t c, int k) { return static_cast<uint8_t>(c - (c >> 6) * k); }

// A wedge grows one ring every two frames, each ring one quad linked at a map row after its
// additive mode, edge A and edge B in their colours; fading takes them to black.
TEST(WedgeFan, RingsGrowEveryTwoFramesInTheEdgeColoursAndFadeToBlack) {
    Fan f;
    f.run_frames(20);
    std::vector<Packet> all = magic::frame_packets();
    int rings = 0;
    for (BattleTask* w : f.wedges()) rings += task_timer(w->head);
    const std::vector<Packet> quads = magic::of_kind(all, PRIM_GOURAUD_QUAD);
    EXPECT_EQ(static_cast<int>(quads.size()), rings);
    EXPECT_GE(rings, 7 * 9);
    for (size_t i = 0; i < all.size(); i++) {
        if (all[i].kind() != PRIM_GOURAUD_QUAD) continue;
        EXPECT_TRUE(all[i].semi());
        ASSERT_GT(i, 0u);
        EXPECT_EQ(all[i - 1].kind(), PRIM_DRAW_MODE);
        EXPECT_EQ(all[i - 1].mode_word(), 53);
        EXPECT_EQ(all[i - 1].row, all[i].row);
    }
    // Fading: run into the fade and compare the colours with the edge table.
    ASSERT_TRUE(f.run_until([&] { return !f.wedges().empty() && task_counter(f.wedges()[0]->head) == 32; }, 200));
    static const uint8_t k_edges[8][3] = {{1, 1, 1},   {128, 1, 1},  {128, 64, 1}, {128, 128, 1},
                                          {1, 128, 1}, {1, 1, 128}, {64, 1, 128}, {1, 1, 1}};
    std::set<std::tuple<int, int, int, int, int, int>> want, seen;
    for (int i = 0; i < 7; i++)
        want.insert({faded(k_edges[i][0], 32), faded(k_edges[i][1], 32), faded(k_edges[i][2], 32),
                     faded(k_edges[i + 1][0], 32), faded(k_edges[i + 1][1], 32), faded(k_edges[i + 1][2], 32)});
    for (const Packet& p : magic::of_kind(magic::frame_packets(), PRIM_GOURAUD_QUAD)) {
        const auto& q = p.as<PrimGouraudQuad>();
        seen.insert({q.head.r, q.head.g, q.head.b, q.v1.r, q.v1.g, q.v1.b});
        EXPECT_EQ(q.v2.r, q.head.r);  // edge A inner
        EXPECT_EQ(q.v3.g, q.v1.g);    // edge B inner
    }
    EXPECT_EQ(seen, want);
}

// ---------------------------------------------------------------------------------------------
// The mote drawer on hand-made records

struct MoteDraw : testing::Test {
    BattleTask mote{};
    void SetUp() override {
        std::memset(g_data_image + 0xE0000, 0, 0x1000);
        ObjectHead& m = mote.head;
        m.flags = OBJ_ACTIVE | OBJ_SEMI_TRANSPARENT;
        m.screen_x = 100;
        m.screen_y = 80;
        m.colour_r = m.colour_g = m.colour_b = 0xC0;
        m.blend_mode = 1;
        m.colour_table = 0xA0;
        m.layer = 3;
        m.sprite_v_offset = 4;
    }
    // A frame of parts written at `at`, the record's frame table pointing there.
    void frame_at(uint32_t at, std::initializer_list<std::array<int, 5>> parts, uint8_t count = 0) {
        const KitBytes f = kit_frame(parts);
        std::memcpy(g_data_image + at, f.data(), f.size());
        if (count) g_data_image[at] = count;
        mote.head.frame_table = at;
        mote.head.frame = 0;
    }
    std::vector<Packet> draw(uint32_t set = ABL_105_SPRITE_SET) {
        plat_reset_frame_lists();
        plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
        g_current_object = &mote.head;
        abl_105_draw_mote(set);
        plat_link_layers_into_ot();
        return magic::frame_packets();
    }
};

TEST_F(MoteDraw, EachPartIsOneSpriteAfterItsModeAndMirroredPartsFlipOnlyWhenTheMoteIsMirrored) {
    frame_at(0xE0100, {{0x05, -8, -4, 32, 16}, {0x80 | 0x01, 3, 2, 64, 8}});
    for (uint8_t mirror : {0, 1}) {
        mote.head.variant = mirror;
        const std::vector<Packet> p = draw();
        ASSERT_EQ(p.size(), 4u);
        for (int i : {0, 2}) {
            EXPECT_EQ(p[i].kind(), PRIM_DRAW_MODE);
            EXPECT_EQ(p[i].mode_word(), 29 | 1 << 5);
            EXPECT_EQ(p[i].layer, 3);
        }
        const auto& a = p[1].as<PrimSprite>();
        const auto& b = p[3].as<PrimSprite>();
        EXPECT_EQ(a.x, 92);
        EXPECT_EQ(a.y, 76);
        EXPECT_EQ(a.w, 16);
        EXPECT_EQ(a.h, 16);
        EXPECT_EQ(a.u, 32);
        EXPECT_EQ(a.v, 20);
        EXPECT_EQ(a.clut, plat_clut_word(0, 506));
        EXPECT_EQ(a.head.r, 64);
        EXPECT_TRUE(p[1].semi());
        EXPECT_EQ(b.w, 16);
        EXPECT_EQ(b.h, 8);
        EXPECT_EQ(b.x, mirror ? 100 - 3 - 16 : 103) << int(mirror);
        EXPECT_EQ(b.y, 82);
    }
}

// Frames that do not lie wholly inside their set draw nothing and read nothing outside it.
TEST_F(MoteDraw, AFrameOutsideItsSetOrRunningPastItDrawsNothing) {
    struct Case {
        const char* what;
        uint32_t set;
        uint32_t at;
        uint8_t count;  // 0: as written
        uint16_t frame;
    };
    const Case cases[] = {
        {"part count past the set's end", 0xE0000, 0xE0FF0, 40, 0},
        {"frame offset past the set", 0xE0000, 0xE0F00, 0, 0x2000},
        {"frame before the set", 0xE0000, 0xD0000, 0, 0},
        {"part count past the data image", 0xFFF00, 0xFFFF0, 200, 0},
        {"frame offset past the data image", 0xFFF00, 0xFFF00, 0, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame_at(c.at, {{0x05, 0, 0, 0, 0}}, c.count);
        mote.head.frame = c.frame;
        EXPECT_TRUE(draw(c.set).empty());
    }
    // Hidden or off the screen: nothing either.
    frame_at(0xE0100, {{0x05, 0, 0, 0, 0}});
    EXPECT_EQ(draw().size(), 2u);
    mote.head.flags |= OBJ_HIDDEN;
    EXPECT_TRUE(draw().empty());
    mote.head.flags &= ~OBJ_HIDDEN;
    mote.head.screen_y = 305;
    EXPECT_TRUE(draw().empty());
}

// A damaged set under the running fan: its motes draw nothing and the fan ends as usual.
TEST(WedgeFan, MotesOfADamagedSpriteSetDrawNothingAndTheFanEnds) {
    Bench b;
    b.look_down_at(10, 9, 9000);
    b.sprite_set(ABL_105_SPRITE_SET, 3, 4);
    // Every frame offset of animation 1 and 2 moved past the set.
    const uint32_t model = ABL_105_SPRITE_SET + fld_image_u32(ABL_105_SPRITE_SET);
    for (int a = 1; a <= 2; a++) {
        const uint32_t seq = model + fld_image_u16(model + 2 * a);
        const uint8_t pairs = g_data_image[seq + 1];
        for (int i = 0; i < pairs; i++) {
            const uint32_t at = seq + 2 + 2 * pairs + 2 * i;
            g_data_image[at] = 0xF0;
            g_data_image[at + 1] = 0xFF;
        }
    }
    b.start_launcher(LAUNCHER, 0, 3, 105);
    int sprites = 0;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 600) {
        b.frame();
        sprites += static_cast<int>(magic::of_kind(magic::frame_packets(), PRIM_SPRITE).size());
    }
    EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE);
    EXPECT_EQ(sprites, 0);
}

}  // namespace
