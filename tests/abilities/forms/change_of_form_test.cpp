// Ability 64's change of form: the view and the map colours, the form file by model and facing,
// the wait for the ray burst, the four snapshots captured into video memory before the
// cross-fade, and the caster in its new form at the end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "abilities/forms/forms.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "field/party/party_actor.h"
#include "field/map/map_window.h"
#include "field/party/party_roster.h"
#include "platform/gfx/vram.h"
#include "support/kits/ability_bench.h"
#include "support/kits/field_kit.h"

namespace {

constexpr uint8_t LAUNCHER = 77;
constexpr uint8_t TYPE = 58;
constexpr uint8_t PAGE = 5;  // the caster's sprite page (x 320)

BattleTask* launcher_task() {
    for (BattleTask& t : g_battle_tasks)
        if ((t.head.flags & OBJ_ACTIVE) && task_category(t.head) == TASK_LAUNCHER) return &t;
    return nullptr;
}

// The caster's model: every animation one frame of one 16 x 16 part at (-8, -16); the old pose
// (56 + facing) reads texels u 0..15, the new one (60 + facing) u 16..31, all from v 0.
void caster_model(uint8_t facing) {
    ObjectDataBuilder b;
    std::vector<KitSequence>& anims = b.model(0);
    anims.resize(64);
    for (size_t a = 0; a < anims.size(); a++) {
        const int u = a == 60u + facing ? 16 : 0;
        anims[a].pairs = {{1, 0}};
        anims[a].frames = {kit_frame({{0x5, -8, -16, u, 0}})};
    }
    const KitBytes bytes = b.bytes();
    std::memcpy(g_data_image + DATA_MODEL_TABLE, bytes.data(), bytes.size());
    g_model_table = g_data_image + DATA_MODEL_TABLE;
}

// Texel indexes of the sprite page: 1 under the old pose, 2 under the new one (8-bit texels).
void caster_texels() {
    for (int v = 0; v < 16; v++)
        for (int u = 0; u < 32; u += 2) {
            const uint16_t index = u < 16 ? 1 : 2;
            g_vram.pixels[v * VRAM_WIDTH + PAGE * 64 + u / 2] = static_cast<uint16_t>(index | index << 8);
        }
}

// The caster's model palettes 0 and 1 in the loaded party model set.
constexpr uint16_t POSE_A_COLOUR = 0x001F;  // palette 0, colour 1
constexpr uint16_t POSE_B_COLOUR = 0x03E0;  // palette 1, colour 2
void caster_palettes() {
    std::vector<std::vector<std::array<uint16_t, 32>>> palettes(1, std::vector<std::array<uint16_t, 32>>(2));
    palettes[0][0].fill(0x1111);
    palettes[0][1].fill(0x2222);
    palettes[0][0][0] = palettes[0][1][0] = 0;
    palettes[0][0][1] = POSE_A_COLOUR;
    palettes[0][1][2] = POSE_B_COLOUR;
    const KitBytes set = kit_party_model_set(palettes);
    std::memcpy(g_pl_model_data, set.data(), set.size());
    g_party_file = 0;
}

struct Change {
    AbilityBench b;
    explicit Change(uint8_t model = 0, uint8_t facing = 2) {
        b.member(0, 0);
        b.member(1, 1);
        b.enemy(0);
        PartyActor& p = g_party_actors[0];
        p.head.model_id = model;
        p.head.facing = facing;
        p.head.texture_page = PAGE;
        p.head.screen_x = 120;
        p.head.screen_y = 150;
        caster_model(facing);
        caster_texels();
        caster_palettes();
        for (int n : {748, 749, 751, 752}) b.battle.expect_load(n);
    }
    void start() { ASSERT_TRUE(b.start_launcher(LAUNCHER, 0, 3, 64)); }
    // One frame with the screen sprites drawn, as the field's draw pass does.
    void frame() {
        b.frame();
        g_field_draw_flags |= 0x01;
        fld_draw_screen_sprites();
        g_screen_sprite_count = 0;
        g_sprite_count = 0;
    }
};

TEST(ChangeOfForm, TheFormFileFollowsModelAndFacing) {
    struct Case {
        uint8_t model, facing;
        int file;
    } cases[] = {{0, 0, 748}, {0, 1, 748}, {0, 2, 751}, {0, 3, 751}, {1, 0, 749}, {2, 1, 749}, {1, 2, 752}, {1, 3, 752}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << int(c.model) << " facing " << int(c.facing));
        Change t(c.model, c.facing);
        t.start();
        ASSERT_TRUE(t.b.run_until_done(1200)) << t.b.dump();
        EXPECT_EQ(t.b.count("load "), 1) << t.b.dump();
        EXPECT_EQ(t.b.count("load " + std::to_string(c.file)), 1) << t.b.dump();
    }
}

// The view target and height come back exactly (a negative height too, from its low 16 bits),
// and the map goes dark by -1 .. -6 and comes back by -5 .. 0.
TEST(ChangeOfForm, TheViewComesBackAndTheMapDarkensAndBrightens) {
    for (int32_t height : {int32_t{40}, int32_t{-300}}) {
        SCOPED_TRACE(height);
        Change t;
        g_view_target_x = 0x48000;
        g_view_target_z = 0x9C000;
        g_view_height = height;
        constexpr uint16_t GREY = 16 | 16 << 5 | 16 << 10;
        g_clut_backup[5][1] = g_clut_image[5][1] = GREY;
        t.start();
        std::vector<int> reds;
        bool moved = false;
        while (!(g_battle_flags & BF_ACTION_DONE) && t.b.frames_run < 1200) {
            t.frame();
            const int red = g_clut_image[5][1] & 31;
            if (reds.empty() || reds.back() != red) reds.push_back(red);
            moved = moved || g_view_target_x == g_party_actors[0].head.x;
        }
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << t.b.dump();
        EXPECT_TRUE(moved) << "the view went to the caster";
        EXPECT_EQ(g_view_target_x, 0x48000);
        EXPECT_EQ(g_view_target_z, 0x9C000);
        EXPECT_EQ(g_view_height, height);
        // A view 300 units down lies one window shift (512 screen units) forward.
        EXPECT_EQ(g_window_origin_x, (0x48000 >> 16) - 24 + (height < 0 ? 1 : 0));
        const std::vector<int> expected = {16, 15, 14, 13, 12, 11, 10, 11, 12, 13, 14, 15, 16};
        EXPECT_EQ(reds, expected);
    }
}

// The launcher waits in sub-state 11 until the burst's last ray has flown off; the done bit
// then comes 65 frames later with the form bit and the mark.
TEST(ChangeOfForm, TheLauncherWaitsForTheBurstThenEndsWithTheFormBit) {
    Change t;
    g_party_actors[0].character.status = STATUS_0080;  // tinted
    t.start();
    int rays_on_reaching_11 = -1, rays_on_leaving = -1;
    BattleTask* l = launcher_task();
    ASSERT_NE(l, nullptr);
    while (!(g_battle_flags & BF_ACTION_DONE) && t.b.frames_run < 1200) {
        const bool at_11 = task_state(l->head) == 1 && task_sub_state(l->head) == 11;
        t.frame();
        const int rays = static_cast<int>(t.b.effects(TYPE, 1).size());
        if (!at_11 && task_state(l->head) == 1 && task_sub_state(l->head) == 11) rays_on_reaching_11 = rays;
        if (at_11 && task_state(l->head) == 2) rays_on_leaving = rays;
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << t.b.dump();
    EXPECT_EQ(rays_on_reaching_11, 1) << "the burst was still running when the new form showed";
    EXPECT_EQ(rays_on_leaving, 0);
    const PartyActor& p = g_party_actors[0];
    EXPECT_FALSE(p.head.flags & OBJ_HIDDEN);
    EXPECT_EQ(p.head.animation, 2) << "animation facing";
    EXPECT_TRUE(p.flag_word & 0x1);
    EXPECT_EQ(t.b.count("mark 3"), 1);
    // The caster's own palette 120 holds its model's palette 0, semi-transparent, and its status
    // tint is attached again.
    EXPECT_EQ(g_clut_image[15][1], POSE_A_COLOUR | 0x8000);
    int tints = 0;
    for (const PaletteEffectSlot& s : g_palette_effects) tints += (s.flags & PFX_IN_USE) && s.owner == &p.head;
    EXPECT_EQ(tints, 1);
}

// By the frame the cross-fade starts, the four posed images lie in their parts of the snapshot
// area (the old pose coloured and white on the left, the new one on the right), black elsewhere.
TEST(ChangeOfForm, TheFourSnapshotsAreCapturedBeforeTheCrossFade) {
    Change t;
    std::memset(g_vram.pixels, 0x5A, sizeof g_vram.pixels);
    caster_texels();
    t.start();
    BattleTask* l = launcher_task();
    ASSERT_NE(l, nullptr);
    while (!(task_state(l->head) == 1 && task_sub_state(l->head) >= 9) && t.b.frames_run < 600) t.frame();
    ASSERT_EQ(task_sub_state(l->head), 9);
    // The sprite origin sits at the copy's screen point; its part spans (-8, -16) to (8, 0).
    struct Image {
        int x, y;
        uint16_t colour;
    } images[] = {
        {32, 64, POSE_A_COLOUR | 0x8000},
        {32, 144, 0xFFFF},
        {128, 64, POSE_B_COLOUR | 0x8000},
        {128, 144, 0xFFFF},
    };
    int wrong = 0;
    for (int y = 0; y < ABL_FORM_AREA_H; y++)
        for (int x = 0; x < ABL_FORM_AREA_W; x++) {
            uint16_t want = 0;
            for (const Image& i : images)
                if (x >= i.x - 8 && x < i.x + 8 && y >= i.y - 16 && y < i.y) want = i.colour;
            const uint16_t got = g_vram.pixels[(ABL_FORM_AREA_Y + y) * VRAM_WIDTH + ABL_FORM_AREA_X + x];
            if (got != want && wrong++ < 5) ADD_FAILURE() << "(" << x << ", " << y << ") " << got << " not " << want;
        }
    EXPECT_EQ(wrong, 0);
}

// With no slot left for any child the change still runs its course: nothing waits for a burst
// or a caster copy that was never made.
TEST(ChangeOfForm, WithoutChildrenTheLauncherMovesOnByItself) {
    Change t;
    t.start();
    t.b.fill_task_pool();
    ASSERT_TRUE(t.b.run_until_done(600)) << t.b.dump();
    EXPECT_FALSE(g_party_actors[0].head.flags & OBJ_HIDDEN);
    EXPECT_EQ(t.b.count("load 751"), 1);
}

}  // namespace
