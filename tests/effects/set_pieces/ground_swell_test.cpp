// Area 103's travelling ground swell (23).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "effects/set_pieces/ground_swell.h"
#include "effects/set_pieces/set_piece_view.h"
#include "field/field.h"
#include "field/map/map.h"
#include "map_rewrite_checks.h"
#include "platform/frame_loop.h"
#include "support/kits/set_piece_kit.h"

namespace {

std::string frame_copy(int f, int slot) {
    static const int k_frames[10][2] = {{0, 64}, {32, 64}, {64, 64}, {96, 64}, {0, 128},
                                        {32, 128}, {64, 128}, {96, 128}, {0, 192}, {32, 192}};
    return "L6 move_image src=" + std::to_string(576 + k_frames[f][0]) + "," + std::to_string(256 + k_frames[f][1]) +
           ",32,64 dest=" + std::to_string((slot + 12) * 48) + ",256";
}
bool has(const SpFrame& f, const std::string& line) {
    const std::vector<std::string> m = sp_moves(f);
    return std::find(m.begin(), m.end(), line) != m.end();
}

constexpr uint32_t GROUND = 0x00800023;

struct Swell : ::testing::Test {
    SetPieceKit kit;
    EffectObject* first = nullptr;
    uint32_t at_85_25 = 0, at_67_26 = 0, at_66_lift[6] = {};
    uint32_t clock = 1;
    void SetUp() override {
        FieldMapBuilder m(100, 50);
        m.ground_everywhere(GROUND);
        at_85_25 = sp_kit_add_switch(m, 85, 25, 85, 25, GROUND, 0x00400023);
        at_67_26 = sp_kit_add_switch(m, 67, 26, 67, 26, GROUND, 0x00400023);
        for (int k = 0; k < 6; k++) at_66_lift[k] = sp_kit_add_switch(m, 66, 24 + k, 66, 24 + k, GROUND, 0x00400023);
        kit.map(m);
        kit.build_window(80, 25);
        g_game_mode = 0;
        g_game_submode = 0;
        for (EnemyCombatant& e : g_enemy_combatants) e.status = 0;
        first = &kit.place(23, 0, 0);
        step(2);
    }
    // Frames with the game's clock going on.
    SpFrame step(const SpCue& cue = {}) {
        g_frame_counter = clock++;
        return kit.frame(cue);
    }
    std::vector<SpFrame> step(int n) {
        std::vector<SpFrame> out;
        for (int i = 0; i < n; i++) out.push_back(step());
        return out;
    }
    std::vector<SpFrame> step_until(EffectObject& o, uint8_t state, int limit = 400) {
        std::vector<SpFrame> out;
        while (o.state != state && (o.flags & 1) && limit-- > 0) out.push_back(step());
        return out;
    }
    EffectObject* second() {
        for (EffectObject& o : g_effect_objects)
            if ((o.flags & 1) && &o != first && o.slot == SP_KIND && o.mode == 23) return &o;
        return nullptr;
    }
    int16_t lift(const EffectObject& o) const { return static_cast<int16_t>(o.depth_key); }
};

TEST_F(Swell, RisesOnScratch12TravelsBreaksOnPhase3AndSinksInBattle) {
    EXPECT_EQ(first->state, 1);
    EXPECT_EQ(first->x, 0x570000);
    EXPECT_EQ(first->z, 0x140000);
    EXPECT_EQ(SetPieceView{*first}.height(), -256);
    step(3);
    EXPECT_EQ(second(), nullptr);
    step({.scratch0 = 12});
    EXPECT_EQ(first->state, 2);
    EXPECT_EQ(g_set_piece_signal, 35);
    ASSERT_NE(second(), nullptr);
    const std::vector<SpFrame> rise = step_until(*first, 3);
    EXPECT_EQ(rise.size(), 129u);  // 128 frames of lift, then the frame that sees it full
    EXPECT_EQ(lift(*first), 128);
    EXPECT_EQ(g_script_scratch[0], 13);
    // Travel: 1/16 cell a frame along z to cell 25, 1/32 along -x and +z to 28, 1/16 along -x
    // below cell 79.
    int32_t z = first->z;
    step();
    EXPECT_EQ(first->z - z, 0x1000);
    step_until(*first, 4);
    EXPECT_EQ(fx_high_half(first->z), 25);
    const int32_t x4 = first->x, z4 = first->z;
    step();
    EXPECT_EQ(x4 - first->x, 0x800);
    EXPECT_EQ(first->z - z4, 0x800);
    step_until(*first, 5);
    EXPECT_EQ(fx_high_half(first->z), 28);
    const int32_t x5 = first->x;
    step();
    EXPECT_EQ(x5 - first->x, 0x1000);
    const std::vector<SpFrame> west = step_until(*first, 6);
    EXPECT_EQ(fx_high_half(first->x), 78);
    EXPECT_EQ(((g_frame_counter / 5) & 3), 3u);  // broke on clock phase 3
    // The break: frames 4, 5, 6 five frames apart, then the signal cleared.
    const std::vector<SpFrame> brk = step_until(*first, 7);
    ASSERT_EQ(brk.size(), 15u);
    EXPECT_TRUE(has(brk[0], frame_copy(4, 0)));
    EXPECT_TRUE(has(brk[5], frame_copy(5, 0)));
    EXPECT_TRUE(has(brk[10], frame_copy(6, 0)));
    EXPECT_EQ(g_set_piece_signal, 0);
    // Open, out of battle: waits.
    step(40);
    EXPECT_EQ(first->state, 7);
    g_game_mode = 5;
    g_game_submode = 5;
    g_enemy_combatants[1].status = 0x4000;  // another enemy's bit
    step(5);
    EXPECT_EQ(first->state, 7);
    g_enemy_combatants[0].status = 0x4000;
    step();
    EXPECT_EQ(first->state, 8);
    const std::vector<SpFrame> sink = step_until(*first, 9);
    EXPECT_GE(sink.size(), 127u);
    EXPECT_EQ(lift(*first), 0);
    EXPECT_LT(first->step_frames, 6);  // sank at the start of an open-loop cycle
    step_until(*first, 10);
    EXPECT_EQ(first->flags & 1, 0);
}

// Every drawn frame holds 16 draw modes and 16 quads per variant, at rows c + r - 1 round the
// swell's position; with bit 2 clear nothing is drawn while the states and copies go on.
TEST_F(Swell, DrawsSixteenCellsARowEachAndNothingWithTheSceneOff) {
    const SpFrame f = step();
    EXPECT_EQ(f.quads.size(), 32u);
    EXPECT_EQ(f.rows.size(), 64u);
    int at_minus_1 = 0, at_plus_5 = 0;
    const std::string minus_1 = "R" + std::to_string(fld_map_row_at(first->x, first->z, -1));
    const std::string plus_5 = "R" + std::to_string(fld_map_row_at(first->x, first->z, 5));
    for (const SpQuad& q : f.quads) {
        at_minus_1 += q.where == minus_1;
        at_plus_5 += q.where == plus_5;
    }
    EXPECT_EQ(at_minus_1, 2);  // cell 0 of both variants
    EXPECT_EQ(at_plus_5, 2);   // cell 15
    int modes = 0;
    for (const std::string& r : f.rows) modes += r.find("draw_mode tpage=0x0095") != std::string::npos;
    EXPECT_EQ(modes, 32);
    g_field_draw_flags &= static_cast<uint8_t>(~4);
    g_frame_counter = 0;
    const SpFrame off = kit.frame({.scratch0 = 12});
    EXPECT_TRUE(off.quads.empty());
    EXPECT_TRUE(off.rows.empty());
    EXPECT_EQ(first->state, 2);
    EXPECT_TRUE(has(off, frame_copy(0, 0)));
    EXPECT_EQ(sp_moves(off).size(), 5u);  // the frame copy and the four scroll copies
    g_field_draw_flags |= 4;
}

// Lift 0 lays the grid on the ground (minus half its height); lift 128 stands the dome's top 96
// above it. The fold cells swap their vertices pairwise.
TEST_F(Swell, CornersFollowTheGroundAndTheLift) {
    const SpFrame flat = step();
    const float X = (0x570000 >> 9) - 16384, Z = (0x140000 >> 9) - 16384;
    // Cell 5 (column 1, row 1), variant 0: its (+x, +z) corner is the dome's top.
    const auto cell_quads = [&](const SpFrame& f, int c, int r) {
        std::vector<const SpQuad*> out;
        for (const SpQuad& q : f.quads) {
            int min_x = q.v[0][0], min_z = q.v[0][1];
            for (int k = 1; k < 4; k++) {
                min_x = std::min(min_x, q.v[k][0]);
                min_z = std::min(min_z, q.v[k][1]);
            }
            if (min_x == static_cast<int>(X + c * 128 - 64) && min_z == static_cast<int>(Z + r * 128 - 64)) out.push_back(&q);
        }
        return out;
    };
    ASSERT_EQ(cell_quads(flat, 1, 1).size(), 2u);
    for (const SpQuad* q : cell_quads(flat, 1, 1))
        for (int k = 0; k < 4; k++) EXPECT_EQ(q->v[k][2], 0);
    // Cell 5 is a fold cell: packet vertex 0 holds its (+x, -z) corner.
    EXPECT_EQ(cell_quads(flat, 1, 1)[0]->v[0][0], static_cast<int>(X + 128 + 64));
    EXPECT_EQ(cell_quads(flat, 1, 1)[0]->v[0][1], static_cast<int>(Z + 128 - 64));
    // Cell 1 is not.
    EXPECT_EQ(cell_quads(flat, 1, 0)[0]->v[0][0], static_cast<int>(X + 128 - 64));
    first->depth_key = 128;
    const SpFrame full = step();
    const SpQuad* top = cell_quads(full, 1, 1)[0];
    // Fold order 1, 0, 3, 2: packet vertex 2 is the (+x, +z) corner, lifted 0x60 x 128 / 128.
    EXPECT_EQ(top->v[2][0], static_cast<int>(X + 128 + 64));
    EXPECT_EQ(top->v[2][1], static_cast<int>(Z + 128 + 64));
    EXPECT_EQ(top->v[2][2], -96);
    EXPECT_EQ(top->v[3][2], -64);
}

TEST_F(Swell, TheGroundPatternScrollsWithThePositionAndSendsZeroSizedCopies) {
    first->x = 0;
    first->z = 0;
    const SpFrame f = step();
    std::vector<std::string> scroll;
    for (const std::string& m : sp_moves(f))
        if (m.find("src=368") != std::string::npos || m.find("src=376") != std::string::npos) scroll.push_back(m);
    const std::vector<std::string> want = {
        "L6 move_image src=368,416,8,0 dest=616,288", "L6 move_image src=376,416,8,0 dest=608,288",
        "L6 move_image src=368,416,8,32 dest=616,256", "L6 move_image src=376,416,8,32 dest=608,256"};
    EXPECT_EQ(scroll, want);
}

TEST_F(Swell, TheSecondSwellSwitchesItsCellsBreaksOn15AtPhase3AndEndsOnEnemy1) {
    step({.scratch0 = 12});
    EffectObject* s = second();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->state, 11);  // its slot comes after the first's: state 10 ran the same frame
    EXPECT_EQ(s->x, 0x430000);
    EXPECT_EQ(s->z, 0x1A0000);
    EXPECT_EQ(lift(*s), 128);
    EXPECT_EQ(s->parameter, 1);
    EXPECT_TRUE(sp_kit_switch_is_on(at_85_25));
    // Waits for 15 and clock phase 3: up to 15 frames late.
    while (((clock / 5) & 3) == 3) step();
    g_script_scratch[0] = 15;
    const std::vector<SpFrame> waiting = step_until(*s, 12, 20);
    EXPECT_LE(waiting.size(), 16u);
    EXPECT_GE(waiting.size(), 1u);
    EXPECT_TRUE(has(waiting.back(), frame_copy(4, 1)));
    EXPECT_TRUE(sp_kit_switch_is_on(at_67_26));
    step_until(*s, 13);
    step(3);
    EXPECT_EQ(s->state, 13);
    g_game_mode = 5;
    g_game_submode = 5;
    g_enemy_combatants[0].status = 0x4000;
    step();
    EXPECT_EQ(s->state, 13);
    g_enemy_combatants[1].status = 0x4000;
    step();
    EXPECT_EQ(s->state, 14);
    // Sinking, it switches cell (66, 24 + lift / 6) every frame.
    while (lift(*s) > 30) step();
    EXPECT_FALSE(sp_kit_switch_is_on(at_66_lift[4]));
    EXPECT_TRUE(sp_kit_switch_is_on(at_66_lift[5]));
    step_until(*s, 15);
    EXPECT_TRUE(sp_kit_switch_is_on(at_66_lift[0]));
    step_until(*s, 0, 40);
    EXPECT_EQ(s->flags & 1, 0);
    EXPECT_FALSE(sp_kit_switch_is_on(at_67_26));
}

TEST(SwellFullPool, WithNoFreeSlotTheFirstSwellGoesOnAlone) {
    SetPieceKit kit;
    kit.map(FieldMapBuilder(100, 50));
    EffectObject& first = kit.place(23, 0, 0);
    kit.frames(2);
    for (EffectObject& o : g_effect_objects)
        if (!(o.flags & 1)) {
            o.flags = 1;
            o.slot = SP_KIND;
            o.mode = 9;  // the level controller: draws nothing, never ends
            o.state = 1;
        }
    kit.frame({.scratch0 = 12});
    EXPECT_EQ(first.state, 2);
    int swells = 0;
    for (EffectObject& o : g_effect_objects) swells += o.slot == SP_KIND && o.mode == 23;
    EXPECT_EQ(swells, 1);
}

}  // namespace
