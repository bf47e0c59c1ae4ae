#include <gtest/gtest.h>

#include <cstring>

#include "battle/flow/battle_state.h"
#include "battle/rules/battle_tables.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/media/palettes.h"
#include "core/party/characters.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/party/encounter_setup.h"
#include "field/party/party_actor.h"
#include "field/party/party_placement.h"
#include "support/doubles/party_doubles.h"
#include "support/kits/field_kit.h"

namespace {

constexpr int32_t cells(double c) { return static_cast<int32_t>(c * 65536); }

class BattleEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        party_doubles_reset();
        g_player_flags = g_field_flags = 0;
        g_area_flags = 0;
        g_battle_mode_flags = 0;
        g_battle_placement = 0;
        g_party_formation = 0;
        g_party_entrance = {};
        g_view_target_x = g_view_target_z = 0;
        g_view_height = 0;
        for (CharacterRecord& r : g_character_records) r = CharacterRecord{};
        FieldMapBuilder m(30, 30);
        m.flat(20, 12, 3);  // 96 height units
        ASSERT_TRUE(kit_open_map(m));
        party(2);
    }
    void TearDown() override {
        g_current_object = nullptr;
        g_party_member_current = nullptr;
        g_battle_mode_flags = 0;
        g_battle_placement = 0;
    }
    // n members at (10 - 1.5 i, 10), characters 0, 1, 2 in field and battle order.
    void party(int n) {
        g_party_count = static_cast<uint8_t>(n);
        for (int i = 0; i < 3; i++) {
            kit_party_member(i, 10 - 1.5 * i, 10, 3);
            g_party_members[i] = g_battle_members[i] = static_cast<uint8_t>(i < n ? i : 255);
        }
    }
    static PartyActor& m(int i) { return g_party_actors[i]; }
    static int8_t colour(int i) { return static_cast<int8_t>(m(i).head.colour_r); }
    static uint16_t* palette(uint8_t colour_table) {
        return &g_clut_image[(colour_table / 8) % CLUT_ROWS][(colour_table % 8) * 32];
    }
};

// The members turn one facing a frame, each the shorter way, toward the battle facing of the
// rotation; a member who is down does not turn. Then they dim, their palettes kept aside.
TEST_F(BattleEntryTest, TheIntroTurnsAndDimsTheParty) {
    party(3);
    m(0).head.facing = 1;
    m(1).head.facing = 5;
    m(2).head.facing = 0;
    g_character_records[2].status = 0x4000;
    g_battle_placement = 0;  // rotation 0: facing 3
    palette(m(1).head.colour_table)[4] = 0x1234;
    fld_battle_intro_begin_turns();
    EXPECT_EQ(m(0).head.parameter, 1);
    EXPECT_EQ(m(1).head.parameter, 255);  // -1
    const uint8_t facings[][2] = {{2, 4}, {3, 3}, {3, 3}};
    for (const auto& f : facings) {
        EXPECT_FALSE(fld_battle_intro_turn_party());
        EXPECT_EQ(m(0).head.facing, f[0]);
        EXPECT_EQ(m(1).head.facing, f[1]);
        EXPECT_EQ(m(2).head.facing, 0);
    }
    EXPECT_TRUE(fld_battle_intro_turn_party());
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(colour(i), -64);
        EXPECT_EQ(m(i).head.blend_mode, 1);
        EXPECT_TRUE(m(i).head.flags & OBJ_SEMI_TRANSPARENT);
    }
    EXPECT_EQ(palette(static_cast<uint8_t>(m(1).head.colour_table + 3))[4], 0x1234);

    // Flag 0x04: no dimming.
    party(1);
    m(0).head.facing = 3;
    g_battle_mode_flags = 0x04;
    fld_battle_intro_begin_turns();
    EXPECT_FALSE(fld_battle_intro_turn_party());
    EXPECT_TRUE(fld_battle_intro_turn_party());
    EXPECT_EQ(colour(0), 0);
    EXPECT_TRUE(fld_battle_intro_move_party());
}

// Each member fades out, reappears on the battle spot of its character's place in the battle
// order and fades back in with its palette restored.
TEST_F(BattleEntryTest, TheMembersFadeOntoTheirBattleSpots) {
    g_battle_members[0] = 1;
    g_battle_members[1] = 0;
    g_battle_party_spots[0] = {cells(20), cells(12)};
    g_battle_party_spots[1] = {cells(18), cells(13)};
    g_party_actors[0].party_flags = PARTY_ON_RAISED_FLOOR;
    fld_battle_intro_begin_turns();
    while (!fld_battle_intro_turn_party()) {
    }
    palette(m(0).head.colour_table)[4] = 0x7777;  // the dimmed colours
    palette(static_cast<uint8_t>(m(0).head.colour_table + 3))[4] = 0x1234;
    int calls = 1;
    while (!fld_battle_intro_move_party() && calls < 100) calls++;
    EXPECT_EQ(calls, 8 + 8);  // -64 down to -128, and back
    EXPECT_EQ(m(0).head.x, cells(18));  // character 0 is battle member 1
    EXPECT_EQ(m(1).head.x, cells(20));
    EXPECT_EQ(m(1).head.height >> 16, 96);
    EXPECT_EQ(m(0).party_flags & PARTY_ON_RAISED_FLOOR, 0);
    EXPECT_EQ(palette(m(0).head.colour_table)[4], 0x1234);
    EXPECT_EQ(colour(0), 0);
    EXPECT_EQ(m(0).head.blend_mode, 0);
    EXPECT_FALSE(m(0).head.flags & OBJ_SEMI_TRANSPARENT);
}

TEST_F(BattleEntryTest, TheBattlePartyTakesItsSpotsAndStances) {
    g_battle_placement = 2;
    g_battle_party_spots[0] = {cells(20), cells(12)};
    g_battle_party_spots[1] = {cells(18), cells(13)};
    m(1).record_index = 1;
    g_character_records[1].status = 0x4000;
    fld_battle_place_party();
    EXPECT_EQ(m(0).head.x, cells(20));
    EXPECT_EQ(m(0).head.height >> 16, 96);
    EXPECT_EQ(m(0).head.animation, 2);
    EXPECT_EQ(m(1).head.animation, 2 + 28);  // the down pose
    int frames = 0;
    while (!fld_battle_outro_wait_party() && frames < 1000) frames++;
    EXPECT_LT(frames, 1000);
    g_battle_mode_flags = 0x10;
    m(0).head.parameter = 0;
    EXPECT_TRUE(fld_battle_outro_wait_party());
}

// A member whose model set is not in has no sequence: it has no stance to wait for.
TEST_F(BattleEntryTest, AMemberWithoutASequenceDoesNotHoldTheStances) {
    fld_battle_place_party();
    m(1).head.sequence = 0;
    int frames = 0;
    while (!fld_battle_outro_wait_party() && frames < 1000) frames++;
    EXPECT_LT(frames, 1000);
    EXPECT_EQ(m(0).head.parameter, 1);
    EXPECT_EQ(m(1).head.parameter, 1);
}

// After the battle: the view goes to the member who shows the field leader's character, and the
// field party stands where the battle members of its characters stood.
TEST_F(BattleEntryTest, TheReturnPutsTheFieldPartyWhereTheBattleLeftIt) {
    g_battle_party_spots[0] = {cells(20), cells(12)};
    g_battle_party_spots[1] = {cells(12), cells(20)};
    g_battle_members[0] = 1;  // the battle order had character 1 first
    g_battle_members[1] = 0;
    m(0).character.character_id = 1;  // the battle's actors
    m(1).character.character_id = 0;
    g_view_target_x = cells(4);
    g_view_target_z = cells(12);
    g_view_height = 0;
    fld_battle_outro_set_view();
    EXPECT_EQ(m(0).head.x, cells(20));
    EXPECT_EQ(m(1).head.x, cells(12));
    EXPECT_EQ(g_view_target_x, cells(12));  // character 0 leads the field party
    EXPECT_EQ(g_view_target_z, cells(20));
    EXPECT_EQ(g_view_scroll_speed, 32);
    EXPECT_EQ(g_view_height_step, 0);  // flat there
    g_view_target_x = cells(19);
    g_view_target_z = cells(12);
    g_party_members[0] = 1;
    fld_battle_outro_set_view();
    EXPECT_EQ(g_view_target_x, cells(20));
    EXPECT_EQ(g_view_height_step, 96 / 8);  // one cell: 8 frames of 8192
    g_battle_mode_flags = 0x02;
    g_view_target_x = cells(4);
    fld_battle_outro_set_view();
    EXPECT_EQ(g_view_target_x, cells(4));

    // The field party rebuilt: slot 0 shows character 0, slot 1 character 1; each goes where its
    // character stood, though slot 1's spot is read after slot 0 has moved.
    g_battle_mode_flags = 0;
    m(0).character.character_id = 0;
    m(1).character.character_id = 1;
    g_battle_placement = 1;  // battle facing 5
    m(1).head.kind = 7;
    m(1).head.behaviour_flags = 9;
    m(0).head.layer = m(1).head.layer = 4;
    fld_battle_outro_restore_party();
    EXPECT_EQ(m(0).head.x, cells(12));
    EXPECT_EQ(m(0).head.z, cells(20));
    EXPECT_EQ(m(1).head.x, cells(20));
    EXPECT_EQ(m(1).head.z, cells(12));
    EXPECT_EQ(m(1).head.height >> 16, 96);
    EXPECT_EQ(m(0).head.facing & 7, 5);
    EXPECT_EQ(m(1).head.layer, 6);
    EXPECT_EQ(m(1).head.kind, 0);
    EXPECT_EQ(m(1).head.behaviour_flags, 0);

    // A battle inside a scene: the scene's cast script takes over, after one party update.
    party(1);
    m(0).head.mode = 0;
    m(0).head.facing = 2;
    g_battle_mode_flags = 0x80;
    fld_battle_outro_restore_party();
    EXPECT_EQ(m(0).head.mode, 1);  // the update ran the leader's set-up
    EXPECT_EQ(m(0).head.facing & 7, 2);
}

// A scripted battle: every member on its formation offset around the centre, turned for the
// formation's rotation, facing the battle; the spots become the battle spots.
TEST_F(BattleEntryTest, PlacingThePartyForAFormation) {
    struct Case {
        uint8_t rotation;
        double place1_x, place1_z;  // character 0 is battle member 1: offset {-1, -1} cells
        uint8_t facing;
    };
    const Case cases[] = {{2, -1, -1, 7}, {1, -1, 1, 5}, {0, 1, 1, 3}, {3, 1, -1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.rotation));
        party(3);
        g_battle_members[0] = 2;
        g_battle_members[1] = 0;
        g_battle_members[2] = 1;
        g_battle_formations[9].facing = c.rotation;
        fld_place_party_for_formation(cells(15), cells(15), 9);
        EXPECT_EQ(g_battle_centre_x, cells(15));
        EXPECT_EQ(g_battle_placement & 0xFF, c.rotation);
        EXPECT_EQ(m(0).head.x, cells(15 + c.place1_x));
        EXPECT_EQ(m(0).head.z, cells(15 + c.place1_z));
        EXPECT_EQ(g_battle_party_spots[1].x, m(0).head.x);
        EXPECT_EQ(g_battle_party_spots[1].z, m(0).head.z);
        EXPECT_EQ(m(0).head.facing & 7, c.facing);
        EXPECT_EQ(m(0).head.model_flag, 0);
    }
    // The scenes' name for it.
    party(1);
    g_battle_formations[9].facing = 2;
    fld_place_party_for_battle(cells(6), cells(7), 9);
    EXPECT_EQ(m(0).head.x, cells(6));
    EXPECT_EQ(m(0).head.z, cells(7));
    // A formation byte past the offset rows stands the member on the centre.
    party(3);
    g_party_formation = 200;
    fld_place_party_for_formation(cells(15), cells(15), 9);
    EXPECT_EQ(m(2).head.x, cells(15));
    g_party_formation = 0;
}

}  // namespace
