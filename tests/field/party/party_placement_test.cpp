#include "field/party/party_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/flow/area_change.h"
#include "core/party/characters.h"
#include "core/data/data_files.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "field/field.h"
#include "field/objects/object_head.h"
#include "field/party/party_actor.h"
#include "field/actors/view.h"
#include "support/doubles/gameloop_doubles.h"
#include "support/doubles/party_doubles.h"
#include "support/doubles/save_doubles.h"
#include "support/kits/field_kit.h"
#include "support/kits/party_scene_kit.h"

namespace {

constexpr int32_t k_cell = 0x10000;

class PartyPlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        gameloop_doubles_reset();
        g_save_double_calls.clear();
        std::memset(&g_game_state, 0, sizeof g_game_state);
        std::memset(g_party_actors, 0, sizeof g_party_actors);
        std::memset(&g_party_entrance, 0, sizeof g_party_entrance);
        g_party_members[0] = 0;
        g_party_members[1] = 1;
        g_party_members[2] = 2;
        g_field_flags = 0;
        g_player_flags = 0;
        g_area_flags = 0;
        g_area_number = 20;
        g_party_count = 3;
        for (int i = 0; i < 3; ++i) {
            g_party_actors[i].head.flags = OBJ_ACTIVE;
            g_party_actors[i].head.slot = static_cast<uint8_t>(i);
        }
    }
    static PartyActor& m(int i) { return g_party_actors[i]; }
    static bool hidden(int i) { return m(i).head.flags & OBJ_HIDDEN; }
};

TEST_F(PartyPlacementTest, BehindTheLeaderOrInALineOrOnlyTheView) {
    g_party_members[1] = 2;  // a two-cell member: the party builder gives it size 1
    g_party_members[2] = 1;
    // Facing 4: the arrival offset is half a cell along +z.
    fld_place_party_at_entry(10 * k_cell, 20 * k_cell, 4);
    EXPECT_EQ(g_party_count, 3);
    EXPECT_EQ(m(1).head.size, 1);
    EXPECT_EQ(m(0).head.z, 20 * k_cell);
    EXPECT_EQ(m(1).head.z, 20 * k_cell + k_cell / 2);
    EXPECT_EQ(m(2).head.z, 20 * k_cell);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m(i).head.facing, 4);
    EXPECT_FALSE(hidden(0));
    EXPECT_TRUE(hidden(1));
    EXPECT_TRUE(hidden(2));
    EXPECT_EQ(g_view_target_z, 20 * k_cell);

    g_field_flags = 0x4000;  // the two-cell member stands the other way
    fld_place_party_at_entry(10 * k_cell, 20 * k_cell, 4);
    EXPECT_EQ(m(1).head.z, 20 * k_cell - k_cell / 2);

    // In a line: two offsets ahead, one more for a two-cell follower.
    g_field_flags = 0;
    g_player_flags = 0x0800;
    fld_place_party_at_entry(10 * k_cell, 20 * k_cell, 2);  // facing 2: +x
    EXPECT_EQ(m(0).head.x, 10 * k_cell + 3 * (k_cell / 2));
    EXPECT_EQ(g_view_target_x, m(0).head.x);

    // Entry bit 7: the party stays, only the view moves.
    m(0).head.x = 1234;
    fld_place_party_at_entry(30 * k_cell, 40 * k_cell, 0x82);
    EXPECT_EQ(m(0).head.x, 1234);
    EXPECT_EQ(g_view_target_x, 30 * k_cell);
    EXPECT_EQ(g_view_target_z, 40 * k_cell);
}

TEST_F(PartyPlacementTest, WorldMapsAndFishingSpotsShowTheMainCharacterAlone) {
    // Members are character ids; ids 8 and 10 have records 1 and 7.
    struct Case {
        std::array<uint8_t, 3> members;
        int poisoned_record;  // status 0x20 | 0x80
        int other_record;     // status 0x20
        bool poisoned;
    };
    const Case cases[] = {
        {{0, 1, 2}, 1, 2, true},
        {{0, 8, 10}, 1, 7, true},
        {{0, 10, 255}, 5, 7, false},  // record 5 is nobody's here
    };
    for (const Case& c : cases) {
        SetUp();
        std::copy(c.members.begin(), c.members.end(), g_party_members);
        g_character_records[0].character_id = 0;
        g_character_records[c.poisoned_record].status = 0x20 | 0x80;
        g_character_records[c.other_record].status = 0x20;
        g_area_flags = AREA_WORLD_MAP;
        fld_place_party_at_entry(5 * k_cell, 6 * k_cell, 0);
        EXPECT_EQ(g_party_count, 1);
        EXPECT_EQ(m(0).record_index, 0);
        EXPECT_EQ(m(0).state.party.poison_steps, c.poisoned ? 10 : 0) << int(c.members[1]);
        EXPECT_EQ(g_character_records[c.poisoned_record].status, c.poisoned ? 0x80 : 0xA0) << int(c.members[1]);
        EXPECT_EQ(g_character_records[c.other_record].status, 0) << int(c.members[1]);
        EXPECT_EQ(g_player_flags & 0x1000, 0x1000);  // a step covers a full cell
        EXPECT_EQ(g_save_double_calls.size(), 0u);   // no party built
    }
    SetUp();
    g_area_flags = AREA_WORLD_MAP;

    // A cast script placed the party: it is kept.
    g_party_count = 3;
    g_field_flags = 0x8000;
    fld_place_party_at_entry(5 * k_cell, 6 * k_cell, 0);
    EXPECT_EQ(g_party_count, 3);
    EXPECT_EQ(g_player_flags & 0x1000, 0);

    g_field_flags = 0;
    g_area_flags = AREA_FISHING;
    fld_place_party_at_entry(5 * k_cell, 6 * k_cell, 0);
    EXPECT_EQ(m(0).head.x, 15 * k_cell);
    EXPECT_EQ(m(0).head.z, 65 * k_cell);
    EXPECT_EQ(g_view_target_z, 60 * k_cell);
    fld_start_party_after_load();
    EXPECT_EQ(m(0).head.mode, 9);  // the angler
}

// A party a cast script placed before the load keeps its order; each member's model is set up
// again, which stops its palette effects and gives its slot palette 0 of its own model back.
TEST_F(PartyPlacementTest, APartyPlacedBeforeTheLoadGetsItsPalettesBack) {
    // Set 0 holds characters 0, 1 and 2; model k's palette 0 is 0x100 x (k + 1) + colour.
    std::vector<std::vector<std::array<uint16_t, 32>>> palettes(3, std::vector<std::array<uint16_t, 32>>(1));
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 32; ++c) palettes[k][0][c] = static_cast<uint16_t>(0x100 * (k + 1) + c);
    const KitBytes set = kit_party_model_set(palettes);
    std::memcpy(g_pl_model_data, set.data(), set.size());
    g_party_file = 0x80;
    for (int i = 0; i < 3; ++i) {
        g_character_records[i].character_id = static_cast<uint8_t>(2 - i);  // the order 2, 1, 0
        m(i).record_index = static_cast<uint8_t>(i);
        m(i).head.colour_table = 5;
    }
    sys_reset_palette_effects();
    const uint8_t effect = sys_start_palette_effect(&m(1).head, 4, 0, 0, 0);
    ASSERT_NE(effect, 255);
    m(1).head.x = 1234;
    g_field_flags = 0x8000;
    fld_place_party_at_entry(10 * k_cell, 20 * k_cell, 0x80);
    EXPECT_EQ(g_palette_effects[effect].flags & PFX_IN_USE, 0);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const int model = 2 - i;
        EXPECT_EQ(m(i).character.character_id, model);
        EXPECT_EQ(m(i).head.model_id, model);
        EXPECT_EQ(m(i).head.colour_table, 120 + i);
        EXPECT_EQ(g_clut_image[(120 + i) / 8][((120 + i) % 8) * 32 + 3], 0x100 * (model + 1) + 3);
    }
    EXPECT_EQ(m(1).head.x, 0);
    std::memset(g_pl_model_data, 0, set.size());
}

TEST_F(PartyPlacementTest, AfterTheLoadEveryUnmaskedMemberRunsOnceOrIsOnlyShown) {
    g_player_flags = 0x0002;  // member 1 masked
    party_doubles_reset();
    fld_start_party_after_load();
    EXPECT_EQ(m(2).head.mode, 1);  // follower 2's set-up ran
    EXPECT_EQ(m(1).head.mode, 0);
    EXPECT_EQ(m(2).head.layer, 6);

    party_doubles_reset();
    g_field_flags = 0x8000 | 0x4000;
    for (PartyActor& a : g_party_actors) a.head.flags |= OBJ_HIDDEN;
    fld_start_party_after_load();
    EXPECT_TRUE(g_party_calls.empty());
    EXPECT_FALSE(hidden(0) || hidden(1) || hidden(2));
    EXPECT_EQ(g_field_flags, 0x8000);
}

TEST_F(PartyPlacementTest, AWalkInReleasesTheFollowersOnceTheLeaderIsACellAway) {
    sys_start_party_entrance(0, 10 * k_cell, 20 * k_cell);
    g_field_flags |= 0x0016;
    for (int i = 0; i < 3; ++i) {
        m(i).head.x = 10 * k_cell;
        m(i).head.z = 20 * k_cell;
        m(i).head.flags |= OBJ_HIDDEN;
    }
    fld_run_party_entrance();
    EXPECT_FALSE(hidden(0));
    EXPECT_TRUE(hidden(1) && hidden(2));
    m(0).head.z += k_cell - 1;
    fld_run_party_entrance();
    EXPECT_TRUE(hidden(1) && hidden(2));
    m(0).head.z += 1;
    fld_run_party_entrance();
    EXPECT_FALSE(hidden(1) || hidden(2));
    EXPECT_EQ(m(1).head.mode, 2);
    EXPECT_EQ(m(1).head.state, 2);
    EXPECT_EQ(g_party_entrance.active, 0);
    EXPECT_EQ(g_field_flags, 0);
}

TEST_F(PartyPlacementTest, ClimbingInBringsTheMembersOneAfterAnother) {
    sys_start_party_entrance(1, 0, 0);
    g_field_flags |= 0x0016;
    m(1).head.facing = 3;  // climbing down
    fld_run_party_entrance();  // the leader enters at once
    EXPECT_EQ(m(0).head.mode, 2);
    EXPECT_EQ(m(0).head.state, 4);
    EXPECT_EQ(m(0).head.sub_sub_state, 2);  // row 3: climbing up
    fld_run_party_entrance();
    EXPECT_TRUE(hidden(1) == false && m(1).head.mode == 0);  // waits for the leader
    EXPECT_EQ(g_party_entrance.step, 1);
    m(0).head.mode = 1;  // back in free walk
    fld_run_party_entrance();
    EXPECT_EQ(m(1).head.sub_sub_state, 6);  // row 2
    EXPECT_EQ(g_party_entrance.step, 2);
    fld_run_party_entrance();
    EXPECT_EQ(g_party_entrance.step, 2);
    m(1).head.mode = 1;
    fld_run_party_entrance();
    EXPECT_EQ(m(2).head.state, 4);
    EXPECT_EQ(g_party_entrance.active, 0);
    // The masks and the regroup block are gone; bit 3, set for every entrance but the walk, stays.
    EXPECT_EQ(g_field_flags & 0x1F, 0x08);
}

TEST_F(PartyPlacementTest, ADropStartsEachMember2000AboveTheGroundAndAPartyOfOneDropsOnce) {
    g_party_count = 1;
    g_field_flags = 0x0200;
    sys_start_party_entrance(3, 0, 0);
    fld_run_party_entrance();
    EXPECT_EQ(m(0).head.height >> 16, 2000);
    EXPECT_EQ(m(0).head.vertical_velocity, -8 << 16);
    EXPECT_EQ(m(0).head.mode, 2);
    EXPECT_EQ(m(0).head.state, 3);
    fld_run_party_entrance();
    EXPECT_EQ(g_party_entrance.active, 1);  // the leader is still falling
    m(0).head.mode = 1;
    m(0).head.height = 0;
    fld_run_party_entrance();
    EXPECT_EQ(g_party_entrance.active, 0);
    EXPECT_EQ(m(0).head.height, 0);  // no second drop
    EXPECT_EQ(g_field_flags, 0);

}

// The drop run by the party pass itself: each member falls, lands and is back in free walk
// before the next starts; the entrance ends with nobody masked and regrouping allowed again.
TEST_F(PartyPlacementTest, ADropEntranceEndsWithEveryMemberLandedInFreeWalk) {
    for (int count = 1; count <= 3; ++count) {
        SCOPED_TRACE(count);
        SetUp();
        PartySceneKit kit;
        kit.install(FieldMapBuilder(10, 10));
        for (int i = 0; i < count; ++i) kit.member(i, 4.5, 4.5 + i, 3, static_cast<uint8_t>(i));
        g_party_count = static_cast<uint8_t>(count);
        // As a pit exit leaves them: the followers masked, regrouping held.
        g_field_flags = static_cast<uint16_t>(0x0200 | (count > 1 ? 0x12 : 0) | (count > 2 ? 0x04 : 0));
        sys_start_party_entrance(3, 4 << 16, 4 << 16);
        std::array<bool, 3> fell{}, landed{};
        // The last member still falls after the entrance has ended.
        for (int frames = 0; frames < 3000 && (g_party_entrance.active || !landed[count - 1]); ++frames) {
            fld_update_party_actors();
            for (int i = 0; i < count; ++i) {
                fell[i] = fell[i] || (m(i).head.height >> 16) >= 1000;
                landed[i] = landed[i] || (fell[i] && m(i).head.mode == 1 && m(i).head.height == 0);
            }
        }
        EXPECT_EQ(g_party_entrance.active, 0);
        for (int i = 0; i < count; ++i) {
            EXPECT_TRUE(fell[i]) << i;
            EXPECT_TRUE(landed[i]) << i;
            // Free walk, or the idle action it turns to while the pad rests.
            EXPECT_TRUE(m(i).head.mode == 1 || m(i).head.mode == 6) << i << " mode " << int(m(i).head.mode);
        }
        EXPECT_EQ(g_field_flags & 0x021F, 0);
        kit.uninstall();
    }
}

}  // namespace
