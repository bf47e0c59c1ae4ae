// Area 140's flag-locked door (40) and rising floor blocks (66).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/party/characters.h"
#include "effects/set_pieces/doors.h"
#include "field/actors/view.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/draw_pass.h"
#include "field/party/party_actor.h"
#include "support/kits/set_piece_kit.h"

namespace {

constexpr uint16_t OPEN = 512, CLOSE = 513, BLOCK = 517;
const std::vector<uint16_t> k_silent = {};

// --- 40 ---

struct LockedDoor : ::testing::Test {
    SetPieceKit kit;
    EffectObject* door = nullptr;
    void enter(bool flag84, std::pair<int32_t, int32_t> leader) {
        kit.map(FieldMapBuilder(10, 10));
        kit.look_at(2, 4);
        kit.frame({.leader = leader, .flags_on = flag84 ? std::vector<uint8_t>{84} : std::vector<uint8_t>{}});
        door = &kit.place(40, 2, 4);  // area 140 places it at its cell
        kit.frames(2);
    }
};

TEST_F(LockedDoor, WithFlag84AndTheLeaderInFrontItStartsOpenSilently) {
    enter(true, sp_cell_point(3, 4));
    EXPECT_EQ(door->state, 3);
    EXPECT_EQ(door->screen_y, -256);
    kit.frame({.leader = sp_cell_point(8, 8)});
    const std::vector<SpFrame> closing = kit.until_substate(1);
    EXPECT_EQ(closing.size(), 8u);
    EXPECT_EQ(closing.back().sounds, std::vector<uint16_t>{CLOSE});
}

TEST_F(LockedDoor, WithFlag84AndTheLeaderElsewhereItIsAColumnDoor) {
    enter(true, sp_cell_point(8, 8));
    EXPECT_EQ(door->state, 1);
    EXPECT_EQ(kit.frame({.leader = sp_cell_point(2, 5)}).substate, 1);  // a row in front is not its line
    const SpFrame f = kit.frame({.leader = sp_cell_point(3, 4)});
    EXPECT_EQ(f.sounds, std::vector<uint16_t>{OPEN});
    const std::vector<SpFrame> opening = kit.until_substate(3);
    EXPECT_EQ(opening.size(), 8u);
    EXPECT_EQ(opening.back().slide, -256);
    // Drawn as one panel along z on layer 6, after draw mode 149: y = c(4) +- 128 + s.
    ASSERT_EQ(opening.back().trace.size(), 2u);
    EXPECT_EQ(opening.back().trace[0].rfind("L6 draw_mode tpage=0x0095", 0), 0u);
    const SpQuad& q = opening.back().quads.at(0);
    const int c2 = 2 * 128 - 16320, c4 = 4 * 128 - 16320;
    EXPECT_EQ(q.v[0][0], c2);
    EXPECT_EQ(q.v[0][1], c4 + 128 - 256);
    EXPECT_EQ(q.v[1][1], c4 - 128 - 256);
    EXPECT_EQ(q.v[0][2], 64);
    EXPECT_EQ(q.v[2][2], 384);
    EXPECT_EQ(q.grey, (0x01780119 >> 16) & 0xF8);
}

TEST_F(LockedDoor, WithFlag84ClearItIgnoresTheLeaderThenOpensByItselfOnceTheFlagIsSet) {
    enter(false, sp_cell_point(3, 4));
    EXPECT_EQ(door->state, 5);
    const std::vector<SpFrame> locked = kit.frames(3);
    for (const SpFrame& f : locked) {
        EXPECT_EQ(f.substate, 5);
        EXPECT_EQ(f.sounds, k_silent);
        EXPECT_EQ(f.quads.size(), 1u);
    }
    const SpFrame unlocked = kit.frame({.leader = sp_cell_point(8, 8), .flags_on = {84}});
    EXPECT_EQ(unlocked.substate, 2);
    EXPECT_EQ(unlocked.sounds, std::vector<uint16_t>{OPEN});
    kit.until_substate(3);
    // The hold finds the leader away and the door shuts again, a column door from now on.
    const std::vector<SpFrame> closing = kit.until_substate(1);
    EXPECT_EQ(closing.size(), 9u);  // the hold's frame, then eight back
    EXPECT_EQ(closing.back().sounds, std::vector<uint16_t>{CLOSE});
    EXPECT_EQ(kit.frame({.leader = sp_cell_point(3, 4)}).sounds, std::vector<uint16_t>{OPEN});
}

// --- 66 ---

constexpr uint32_t GROUND = 0x00800023;

// Block 2 of area 140: cells (88..89, 10..11), down at rest, moved by flag 98; switches on its
// first cell and on the cell diagonally after it; the real window round it.
struct Blocks : ::testing::Test {
    SetPieceKit kit;
    EffectObject* block = nullptr;
    uint32_t first_switch = 0, second_switch = 0;
    SpFrame init{};
    // Placed, and past the dispatch's frame and its own init: down, at rest.
    void SetUp() override {
        place(2, 88, 10);
        init = kit.frame();
    }
    void place(uint8_t index, int x, int z) {
        FieldMapBuilder m(static_cast<uint8_t>(x + 12), static_cast<uint8_t>(z + 20));
        m.ground_everywhere(GROUND);
        first_switch = sp_kit_add_switch(m, x, z, x, z, GROUND, 0x00400023);
        second_switch = sp_kit_add_switch(m, x + 1, z + 1, x + 1, z + 1, GROUND, 0x00600023);
        kit.map(m);
        kit.build_window(x, z);
        block = &kit.place(66, index, 0);
        kit.frames(1);
    }
    SetPieceView view() const { return SetPieceView{*block}; }
};

TEST_F(Blocks, InitTakesTheBlockAndARestingBlockShowsNoQuads) {
    EXPECT_EQ(view().tx(), 88);
    EXPECT_EQ(view().tz(), 10);
    EXPECT_EQ(block->facing, 0);
    EXPECT_EQ(block->parameter, 98);
    EXPECT_EQ(view().height(), 0);
    EXPECT_EQ(block->state, 1);
    EXPECT_EQ(init.quads.size(), 6u);  // its init frame draws
    for (const SpFrame& f : kit.frames(3)) {
        EXPECT_TRUE(f.rows.empty());
        EXPECT_TRUE(f.trace.empty());
    }
}

TEST_F(Blocks, RisesSettlesAndSinksWithItsFlagSwitchingTheCellsInTheirOrder) {
    kit.frames(2);
    const SpFrame start = kit.frame({.flags_on = {98}});
    EXPECT_EQ(start.substate, 2);
    EXPECT_EQ(start.sounds, std::vector<uint16_t>{BLOCK});
    EXPECT_TRUE(sp_kit_switch_is_on(second_switch));
    EXPECT_FALSE(sp_kit_switch_is_on(first_switch));
    const std::vector<SpFrame> rising = kit.until_substate(3);
    ASSERT_EQ(rising.size(), 8u);
    for (size_t i = 0; i < rising.size(); i++) EXPECT_EQ(rising[i].quads.size(), 6u);
    EXPECT_EQ(view().height(), 128);
    EXPECT_TRUE(sp_kit_switch_is_on(first_switch));
    EXPECT_FALSE(sp_kit_switch_is_on(second_switch));
    // Settle: the far edge's cells (88, 11) and (89, 11) get overlay pairs with their own picture.
    g_map_redraw = 0;
    const uint16_t edge[2] = {fld_cell_prim_index(88, 11), fld_cell_prim_index(89, 11)};
    ASSERT_NE(edge[0], 0);
    ASSERT_NE(edge[1], 0);
    const SpFrame settle = kit.frame();
    EXPECT_EQ(settle.substate, 4);
    EXPECT_EQ(g_map_redraw, 2);
    for (uint16_t pair : edge) {
        const uint16_t overlay = fld_cell_overlay_link(pair, 3);
        ASSERT_NE(overlay, 0);
        EXPECT_EQ(g_cell_prims[overlay][0].head.r, 0x80);
        EXPECT_EQ(g_cell_prims[overlay][1].head.r, 0x80);
    }
    // The map's rebuild and the real draw pass: each edge cell's overlay is drawn right after
    // the cell's own quad, over the same screen points.
    const int frame = g_frame_index & 1;
    g_cur_frame = &g_frame_buffers[frame];
    plat_reset_frame_lists();
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    fld_build_cell_prims();
    g_sprite_count = g_screen_sprite_count = 0;
    fld_draw_map_rows();
    plat_link_layers_into_ot();
    std::vector<const PrimPacket*> drawn;
    OtWalk w;
    plat_walk_begin(&w, &g_cur_frame->ot);
    while (PrimPacket* p = plat_walk_next(&w)) drawn.push_back(p);
    for (uint16_t pair : edge) {
        const PrimTexturedQuad& cell = g_cell_prims[pair][frame];
        const PrimTexturedQuad& over = g_cell_prims[fld_cell_overlay_link(pair, 3)][frame];
        const auto at = std::find(drawn.begin(), drawn.end(), &cell.head);
        ASSERT_NE(at, drawn.end());
        ASSERT_NE(at + 1, drawn.end());
        EXPECT_EQ(at[1], &over.head);
        for (int k = 0; k < 4; k++) {
            EXPECT_EQ(over.v[k].x, cell.v[k].x);
            EXPECT_EQ(over.v[k].y, cell.v[k].y);
        }
    }
    // Up, its flag still set: at rest.
    EXPECT_TRUE(kit.frame().quads.empty());
    const SpFrame back = kit.frame({.flags_off = {98}});
    EXPECT_EQ(back.substate, 5);
    EXPECT_EQ(back.sounds, std::vector<uint16_t>{BLOCK});
    EXPECT_TRUE(sp_kit_switch_is_on(first_switch));
    EXPECT_TRUE(sp_kit_switch_is_on(second_switch));
    const std::vector<SpFrame> sinking = kit.until_substate(1);
    EXPECT_EQ(sinking.size(), 8u);
    EXPECT_EQ(view().height(), 0);
    EXPECT_FALSE(sp_kit_switch_is_on(second_switch));
    EXPECT_TRUE(kit.frame().quads.empty());
}

TEST_F(Blocks, WaitsWhileAMemberStandsOrStepsOnItsFirstCell) {
    g_party_count = 2;
    // The second member stands on the first cell; then, moved off, is stepping back onto it.
    EXPECT_EQ(kit.frame({.member1 = sp_cell_point(88, 10), .flags_on = {98}}).substate, 1);
    g_party_actors[1].head.x = sp_cell_centre(86);
    g_party_actors[1].head.velocity_x = 0x4000;
    g_party_actors[1].head.step_frames = 8;  // its step ends on (88.5, 10.5)
    const SpFrame stepping = kit.frame();
    EXPECT_EQ(stepping.substate, 1);
    EXPECT_TRUE(stepping.quads.empty());
    EXPECT_FALSE(sp_kit_switch_is_on(second_switch));
    g_party_actors[1].head.step_frames = 0;  // it stopped short
    EXPECT_EQ(kit.frame().substate, 2);
}

TEST_F(Blocks, AFlagChangedBackDuringARiseCompletesTheRiseThenSinks) {
    kit.frame({.flags_on = {98}});
    kit.frames(3);
    kit.frame({.flags_off = {98}});
    const std::vector<SpFrame> rest = kit.until_substate(4);
    EXPECT_EQ(view().height(), 128);
    EXPECT_EQ(rest.size(), 5u);  // the rest of the rise, then the settle
    EXPECT_EQ(kit.frame().substate, 5);
    kit.until_substate(1);
    EXPECT_EQ(view().height(), 0);
}

TEST_F(Blocks, QuadsStandOnTheCellsLiftedAndLinkedARowOnWithTheirDrawModes) {
    kit.frame({.flags_on = {98}});  // starts the rise
    const SpFrame f = kit.frame();  // lift 16
    ASSERT_EQ(f.rows.size(), 12u);
    ASSERT_EQ(f.quads.size(), 6u);
    // Quad 0 of a down block: the top of cell (88, 10), tile 8, at level 0x80.
    EXPECT_EQ(f.rows[0].rfind("R" + std::to_string(fld_map_row_at(88 << 16, 10 << 16, 1)) + " draw_mode tpage=0x0095", 0), 0u)
        << f.rows[0];
    const int x0 = 88 * 128 - 16448, z0 = 10 * 128 - 16448;
    const int want[4][3] = {{x0, z0, 240}, {x0 + 128, z0, 240}, {x0, z0 + 128, 240}, {x0 + 128, z0 + 128, 240}};
    for (int k = 0; k < 4; k++)
        for (int a = 0; a < 3; a++) EXPECT_EQ(f.quads[0].v[k][a], want[k][a]);
    EXPECT_EQ(f.quads[0].grey, 0x80);
    // Quad 3: the face toward +z of cell (88, 11), from the top edge down 128, at level 0x70.
    const int z1 = 12 * 128 - 16448;
    EXPECT_EQ(f.quads[3].v[0][1], z1);
    EXPECT_EQ(f.quads[3].v[0][2], 240);
    EXPECT_EQ(f.quads[3].v[2][2], 368);
    EXPECT_EQ(f.quads[3].grey, 0x70);
}

TEST(BlocksUp, ABlockUpAtRestSinksWhenItsFlagIsSet) {
    SetPieceKit kit;
    FieldMapBuilder m(90, 40);
    kit.map(m);
    kit.look_at(72, 29);
    EffectObject& b = kit.place(66, 0, 0);
    kit.frames(1);
    const SpFrame init = kit.frame();
    EXPECT_EQ(b.state, 4);
    EXPECT_EQ(fx_high_half(b.height), 128);
    ASSERT_EQ(init.quads.size(), 6u);
    EXPECT_EQ(init.quads[0].v[0][2], 0 - 128 + 128);  // up: vertical base 128 less the lift
    EXPECT_EQ(init.quads[2].grey, 0x60);                // the face toward +x
    const SpFrame sink = kit.frame({.flags_on = {95}});
    EXPECT_EQ(sink.substate, 5);
}

// The settle passes over a far-edge cell outside the window and over a pool with no pair left;
// pair 0 belongs to no cell and is never written.
TEST_F(Blocks, SettlesOffTheWindowOrWithThePoolExhaustedLeavePair0Alone) {
    for (bool exhausted : {false, true}) {
        SCOPED_TRACE(exhausted ? "exhausted pool" : "outside the window");
        SetPieceKit k;
        FieldMapBuilder m(110, 40);
        m.ground_everywhere(GROUND);
        k.map(m);
        k.build_window(exhausted ? 88 : 40, 10);  // the block at (88, 10) is far off the second
        EffectObject& b = k.place(66, 2, 0);
        k.frames(2);
        ASSERT_EQ(fld_cell_prim_index(88, 11) != 0, exhausted);
        if (exhausted) g_cell_prim_free_pos = 0;
        std::memset(g_cell_prims[0], 0x5A, sizeof g_cell_prims[0]);
        PrimTexturedQuad zero[2];
        std::memcpy(zero, g_cell_prims[0], sizeof zero);
        k.frame({.flags_on = {98}});
        k.until_substate(3);
        k.frame();
        EXPECT_EQ(b.state, 4);
        EXPECT_EQ(0, std::memcmp(zero, g_cell_prims[0], sizeof zero));
        if (exhausted) {
            EXPECT_EQ(fld_cell_overlay_link(fld_cell_prim_index(88, 11), 3), 0);
        }
    }
}

}  // namespace
