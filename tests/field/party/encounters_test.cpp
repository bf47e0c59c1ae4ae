// Counting the steps to a random battle, the test at the end of a step, and the battle's set-up
// around the party on the field map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/party/characters.h"
#include "core/party/item_use.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/party/encounter_setup.h"
#include "field/party/free_walk.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "platform/random.h"
#include "support/kits/encounter_kit.h"

namespace {

constexpr int AREA = 2;
constexpr int32_t cells(double c) { return static_cast<int32_t>(c * 65536); }

class EncounterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(kit_load_areas(areas())); }
    // Area 2 runs kind 1 everywhere but in the rectangle 20..29 (kind 6); area 3 has none.
    static AreaTableBuilder areas() {
        AreaTableBuilder b = kit_areas_with_encounters(1);
        b[AREA].encounter_regions.insert(b[AREA].encounter_regions.begin(), EncounterRegion{20, 20, 29, 29, 6, 0, 255, 0});
        b[3].encounter_regions = {EncounterRegion{0, 0, 255, 255, 0, 0, 255, 0}};
        return b;
    }
    void SetUp() override {
        plat_rand_reset();
        g_area_number = AREA;
        g_area_flags = 0;
        g_player_flags = g_field_flags = 0;
        g_party_count = 1;
        g_leader_step_count = 0;
        g_party_formation = 0;
        for (CharacterRecord& r : g_character_records) r = CharacterRecord{};
        for (int i = 0; i < CHARACTER_RECORD_COUNT; i++) g_character_records[i].character_id = static_cast<uint8_t>(i);
        g_party_members[0] = 0;
        g_party_members[1] = g_party_members[2] = 0xFF;
        g_battle_members[0] = 0;
        g_battle_members[1] = g_battle_members[2] = 0xFF;
        for (FieldActor& a : g_field_actors) a = FieldActor{};
        ASSERT_TRUE(kit_open_map(FieldMapBuilder(40, 40)));
        kit_party_member(0, 10, 10, 3).head.mode = 1;
        kit_placement_grid(5);
        kit_clear_encounter_table();
        kit_encounter_group(0, {0}, 16);
        kit_enemy_record(0, 0, 0);
        kit_enemy_record(1, 0, 0);
        kit_battle_camera();
        g_view_target_x = leader().head.x;
        g_view_target_z = leader().head.z;
        g_encounter_rotation = 3;  // the next set-up takes rotation 0
    }
    void TearDown() override {
        g_current_object = nullptr;
        g_party_member_current = nullptr;
        g_player_flags = g_field_flags = 0;
        g_area_flags = 0;
        g_party_count = 0;
        for (FieldActor& a : g_field_actors) a = FieldActor{};
    }
    PartyActor& leader() { return g_party_actors[0]; }
    uint16_t& counter() { return leader().walk.encounter_counter; }
    void wear(int member, uint8_t item) { g_character_records[g_party_members[member]].accessories[member & 1] = item; }
    std::pair<int, int> draw_range(int draws) {
        int lo = 1 << 30, hi = 0;
        for (int i = 0; i < draws; i++) {
            counter() = 0;
            fld_reset_encounter_steps(0);
            lo = std::min<int>(lo, counter());
            hi = std::max<int>(hi, counter());
        }
        return {lo, hi};
    }
    std::vector<int> used_slots() const {
        std::vector<int> v;
        for (int i = 0; i < ENCOUNTER_SLOT_COUNT; i++)
            if (g_encounter_slots[i].used) v.push_back(i);
        return v;
    }
};

// ---- The counter ----

TEST_F(EncounterTest, CounterRangesByRegionAndAccessories) {
    EXPECT_EQ(draw_range(400), std::make_pair(120, 151));
    g_party_members[1] = 3;
    g_party_count = 2;
    wear(1, 21);  // a member other than the leader counts too
    EXPECT_EQ(draw_range(400), std::make_pair(240, 302));
    wear(0, 20);
    EXPECT_EQ(draw_range(400), std::make_pair(120, 151));
    wear(1, 0);
    EXPECT_EQ(draw_range(400), std::make_pair(60, 75));
    wear(0, 0);
    kit_party_member(0, 25, 25, 3);  // kind 6: 8 steps and at most 4 more
    EXPECT_EQ(draw_range(400), std::make_pair(8, 12));
}

TEST_F(EncounterTest, CounterKeepRuleAndNoBattles) {
    struct Case {
        uint16_t before;
        uint8_t keep;
        int lo, hi;
    };
    const Case cases[] = {
        {200, 1, 120, 120},  // a running count is only lowered to the base
        {50, 1, 50, 50},
        {0, 1, 120, 151},    // a zero counter is drawn afresh
        {50, 0, 120, 151},
    };
    for (const Case& c : cases) {
        counter() = c.before;
        fld_reset_encounter_steps(c.keep);
        EXPECT_GE(counter(), c.lo) << c.before << " keep " << int(c.keep);
        EXPECT_LE(counter(), c.hi) << c.before << " keep " << int(c.keep);
    }
    counter() = 50;
    g_player_flags = 0x20;
    fld_reset_encounter_steps(1);
    EXPECT_EQ(counter(), 0);
    g_player_flags = 0;
    counter() = 50;
    g_area_number = 3;
    fld_reset_encounter_steps(1);
    EXPECT_EQ(counter(), 0);
}

// ---- The test at the end of a step (on a world map, where a battle only needs a plain cell) ----

TEST_F(EncounterTest, WalkingCountsSevenStepsInTen) {
    g_area_flags = AREA_FLAG_WORLD_MAP;
    struct Case {
        uint16_t steps;
        uint8_t speed;
        bool battle;
    };
    const Case cases[] = {{69, 4, false}, {70, 4, true}, {99, 3, false}, {100, 3, true}};
    for (const Case& c : cases) {
        counter() = 70;
        g_leader_step_count = c.steps;
        leader().state.script.speed_index = c.speed;
        EXPECT_EQ(fld_check_random_encounter(), c.battle) << c.steps << " at speed " << int(c.speed);
    }
}

TEST_F(EncounterTest, NoBattleWhenBarred) {
    g_area_flags = AREA_FLAG_WORLD_MAP;
    g_leader_step_count = 500;
    leader().state.script.speed_index = 4;
    counter() = 10;
    EXPECT_TRUE(fld_check_random_encounter());
    leader().party_flags = PARTY_ON_RAISED_FLOOR;
    EXPECT_FALSE(fld_check_random_encounter());
    leader().party_flags = 0;
    g_party_count = 2;
    g_party_actors[1].head.flags = OBJ_ACTIVE | OBJ_HIDDEN;
    EXPECT_FALSE(fld_check_random_encounter());
    g_party_actors[1].head.flags = OBJ_ACTIVE;
    EXPECT_TRUE(fld_check_random_encounter());
    ASSERT_TRUE(kit_open_map(FieldMapBuilder(40, 40).attribute(10, 10, 0x60)));
    EXPECT_FALSE(fld_check_random_encounter());  // a marked cell under the step
    g_player_flags = 0x20;
    EXPECT_FALSE(fld_check_random_encounter());
    EXPECT_EQ(counter(), 0);
    g_player_flags = 0;
    counter() = 10;
    g_area_number = 3;
    EXPECT_FALSE(fld_check_random_encounter());
    EXPECT_EQ(counter(), 0);
}

// Off the world map the battle is set up around the party; a member whose spot overlaps a wall
// cell calls it off.
TEST_F(EncounterTest, BattleOnTheFieldNeedsASetUpAndWallFreeSpots) {
    g_leader_step_count = 500;
    leader().state.script.speed_index = 4;
    counter() = 10;
    ObjectHead* const before = g_current_object;
    ASSERT_TRUE(fld_check_random_encounter());
    EXPECT_EQ(g_current_object, before);
    EXPECT_EQ(g_battle_party_spots[0].x, cells(10));
    EXPECT_EQ(g_battle_party_spots[0].z, cells(10));
    ASSERT_TRUE(kit_open_map(FieldMapBuilder(40, 40).attribute(10, 10, 0x12)));
    EXPECT_FALSE(fld_check_random_encounter());
    kit_clear_encounter_table();  // no enemies: no battle
    ASSERT_TRUE(kit_open_map(FieldMapBuilder(40, 40)));
    EXPECT_FALSE(fld_check_random_encounter());
}

// ---- Group and slots ----

TEST_F(EncounterTest, GroupChoiceFollowsTheWeightsWithTheRestToGroupZero) {
    kit_encounter_group(0, {0}, 4);
    kit_encounter_group(1, {0}, 4);
    kit_encounter_group(2, {0}, 0);
    kit_encounter_group(3, {0}, 2);
    plat_rand_reset();
    std::vector<int> r;
    for (int i = 0; i < 200; i++) r.push_back((plat_rand() & 15) + 1);
    plat_rand_reset();
    for (int i = 0; i < 200; i++) {
        const int expected = r[i] <= 4 ? 0 : r[i] <= 8 ? 1 : r[i] <= 10 ? 3 : 0;
        EXPECT_EQ(fld_pick_encounter_group(), expected) << "r = " << r[i];
    }
}

TEST_F(EncounterTest, SlotChances) {
    kit_encounter_group(0, {0, 1, 0, 1, 0, 1, 0, 1}, 16);
    int counts[8] = {};
    for (int i = 0; i < 1600; i++) {
        const uint8_t n = fld_roll_encounter_slots(0);
        EXPECT_EQ(n, used_slots().size());
        for (int s : used_slots()) counts[s]++;
    }
    EXPECT_EQ(counts[0], 1600);
    EXPECT_EQ(counts[1], 1600);
    EXPECT_EQ(counts[2], 1600);
    const int expected[8] = {1600, 1600, 1600, 1000, 800, 600, 400, 200};
    for (int s = 3; s < 8; s++) {
        EXPECT_GT(counts[s], expected[s] * 8 / 10) << s;
        EXPECT_LT(counts[s], expected[s] * 12 / 10) << s;
    }
    kit_encounter_group(1, {255, 9, 0}, 16);  // empty, past the records, present
    fld_roll_encounter_slots(1);
    EXPECT_EQ(used_slots(), std::vector<int>{2});
}

TEST_F(EncounterTest, SpiralRunsRingByRing) {
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < PLACEMENT_SPIRAL_COUNT; i++) {
        const int x = g_placement_spiral[i][0], z = g_placement_spiral[i][1];
        seen.insert({x, z});
        const int ring = std::max(std::abs(x), std::abs(z));
        EXPECT_EQ(ring, i == 0 ? 0 : i <= 8 ? 1 : i <= 24 ? 2 : 3) << i;
    }
    EXPECT_EQ(seen.size(), 49u);
    const int8_t start[10][2] = {{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-2, -2}};
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(g_placement_spiral[i][0], start[i][0]) << i;
        EXPECT_EQ(g_placement_spiral[i][1], start[i][1]) << i;
    }
    EXPECT_EQ(g_placement_spiral[24][0], -2);
    EXPECT_EQ(g_placement_spiral[24][1], -1);
    EXPECT_EQ(g_placement_spiral[48][0], -3);
    EXPECT_EQ(g_placement_spiral[48][1], -2);
}

// ---- Spots and cells ----

TEST_F(EncounterTest, SpotFitsByGridValueAndBoundaries) {
    struct Case {
        uint8_t size;
        uint8_t value;
        double x, z;  // the spot; a size-1 spot is taken half a cell back on both axes
        bool fits;
    };
    const Case cases[] = {
        {0, 5, 10.5, 10.5, true},  {0, 4, 10.5, 10, true},   {0, 4, 10, 10.5, true},  {0, 4, 10.5, 10.5, false},
        {0, 4, 10, 10, false},     {0, 1, 10, 10, true},     {0, 1, 10.5, 10, false}, {0, 2, 10.5, 10, true},
        {0, 2, 10, 10.5, false},   {0, 3, 10, 10.5, true},   {0, 3, 10.5, 10, false}, {0, 0, 10, 10, false},
        {1, 9, 11, 11, true},      {1, 5, 10.5, 10.5, true}, {1, 5, 11, 10.5, false}, {1, 8, 11, 10.5, true},
        {1, 4, 10.5, 10.5, false}, {1, 6, 11, 10.5, true},   {1, 7, 10.5, 11, true},
    };
    for (const Case& c : cases) {
        kit_placement_cell(10, 10, c.value);
        EXPECT_EQ(fld_spot_fits(cells(c.x), cells(c.z), c.size), c.fits)
            << "size " << int(c.size) << " value " << int(c.value) << " at " << c.x << "," << c.z;
    }
    EXPECT_FALSE(fld_spot_fits(cells(-1), cells(3), 0));  // off the map the grid reads 0
}

TEST_F(EncounterTest, CellStepOpenByGridValue) {
    struct Case {
        int ax, az, bx, bz;
        uint8_t first, side;  // values of (10, 10) and (10, 9)
        bool open;
    };
    const Case cases[] = {
        {10, 10, 10, 10, 0, 0, true},
        {10, 10, 11, 10, 2, 0, true},  {10, 10, 11, 10, 3, 0, false}, {10, 10, 11, 10, 4, 0, true},
        {11, 10, 10, 10, 1, 0, false},  // ordered: the cell with the smaller x decides
        {10, 10, 10, 11, 3, 0, true},  {10, 10, 10, 11, 2, 0, false}, {10, 11, 10, 10, 3, 0, true},
        {10, 10, 11, 11, 5, 0, true},  {10, 10, 11, 11, 4, 0, false},
        {10, 10, 11, 9, 0, 4, true},   {10, 10, 11, 9, 2, 3, true},   {10, 10, 11, 9, 3, 3, false},
        {10, 10, 11, 9, 5, 2, false},  {10, 10, 12, 10, 5, 5, false},  // not neighbours
    };
    for (const Case& c : cases) {
        kit_placement_cell(10, 10, c.first);
        kit_placement_cell(10, 9, c.side);
        EXPECT_EQ(fld_cell_step_open(c.ax, c.az, c.bx, c.bz), c.open)
            << c.ax << "," << c.az << " -> " << c.bx << "," << c.bz << " values " << int(c.first) << "/" << int(c.side);
    }
}

TEST_F(EncounterTest, CellsConnectedOverOpenSteps) {
    EXPECT_TRUE(fld_cells_connected(10, 10, 14, 13));
    for (int z = 0; z < 40; z++) kit_placement_cell(12, z, 0);  // no step out of column 12
    EXPECT_FALSE(fld_cells_connected(10, 10, 14, 13));
    EXPECT_FALSE(fld_cells_connected(14, 13, 10, 10));
    EXPECT_TRUE(fld_cells_connected(10, 10, 11, 30));
    // From (10, 10) the step along x leads to (11, 10), which opens no step along z; the way back
    // from (11, 11) goes along x first and gets there.
    kit_placement_grid(5);
    kit_placement_cell(11, 10, 2);
    EXPECT_TRUE(fld_cells_connected(10, 10, 11, 11));
    kit_placement_cell(10, 11, 0);
    EXPECT_FALSE(fld_cells_connected(10, 10, 11, 11));
    EXPECT_FALSE(fld_cells_connected(200, 10, 10, 10));  // farther than the search goes
}

TEST_F(EncounterTest, SpotsApartBySize) {
    EXPECT_TRUE(fld_spots_apart(0, 0, 0, cells(1), 0, 0));
    EXPECT_FALSE(fld_spots_apart(0, 0, 0, cells(0.5), cells(0.5), 0));
    EXPECT_FALSE(fld_spots_apart(0, 0, 1, cells(1), 0, 0));
    EXPECT_TRUE(fld_spots_apart(0, 0, 1, 0, cells(1.5), 0));
}

// ---- The set-up ----

TEST_F(EncounterTest, OneMemberOnTheCentreAndTheEnemyOnTheSpiral) {
    ASSERT_TRUE(fld_setup_random_encounter(4, 0));
    EXPECT_EQ(g_encounter_rotation, 0);
    EXPECT_EQ(g_battle_placement & 0xFF, 0u);
    EXPECT_EQ(g_battle_centre_x, cells(10));
    EXPECT_EQ(g_battle_party_spots[0].x, cells(10));
    EXPECT_EQ(g_battle_party_spots[0].z, cells(10));
    ASSERT_EQ(used_slots(), std::vector<int>{0});
    // One enemy: 3 cells out and the 5-cell shift along x.
    EXPECT_EQ(static_cast<int32_t>(g_encounter_slots[0].x), cells(18));
    EXPECT_EQ(static_cast<int32_t>(g_encounter_slots[0].z), cells(10));

    // That spot taken by the grid: the spiral's next offset, half a cell back on both axes.
    kit_placement_cell(18, 10, 0);
    g_encounter_rotation = 3;
    ASSERT_TRUE(fld_setup_random_encounter(4, 0));
    EXPECT_EQ(static_cast<int32_t>(g_encounter_slots[0].x), cells(17.5));
    EXPECT_EQ(static_cast<int32_t>(g_encounter_slots[0].z), cells(9.5));
}

TEST_F(EncounterTest, RotationFourCyclesTheLayouts) {
    const int32_t enemy_x[4] = {cells(18), cells(10), cells(2), cells(10)};
    const int32_t enemy_z[4] = {cells(10), cells(18), cells(10), cells(2)};
    for (int i = 0; i < 8; i++) {
        ASSERT_TRUE(fld_setup_random_encounter(4, 0)) << i;
        const int r = i & 3;
        EXPECT_EQ(g_encounter_rotation, r);
        EXPECT_EQ(g_battle_placement & 0xFF, static_cast<uint32_t>(r));
        EXPECT_EQ(static_cast<int32_t>(g_encounter_slots[0].x), enemy_x[r]) << r;
        EXPECT_EQ(static_cast<int32_t>(g_encounter_slots[0].z), enemy_z[r]) << r;
    }
}

// A member whose spot is taken moves half a cell at a time along one axis (the other in the
// second pass); an actor standing on the spot counts as taken.
TEST_F(EncounterTest, MembersStepAsideFromTakenSpots) {
    g_battle_members[1] = 1;
    g_party_count = 2;
    // Row 1, rotation 0: places 0 and 1 at (0, 1) and (0, -1) turned twice: (0, -1) and (0, 1).
    ASSERT_TRUE(fld_setup_random_encounter(0, 0));
    EXPECT_EQ(g_battle_party_spots[0].x, cells(10));
    EXPECT_EQ(g_battle_party_spots[0].z, cells(9));
    EXPECT_EQ(g_battle_party_spots[1].z, cells(11));

    g_field_actors[0].head.flags = OBJ_ACTIVE;
    g_field_actors[0].head.x = cells(10);
    g_field_actors[0].head.z = cells(8.5);
    ASSERT_TRUE(fld_setup_random_encounter(0, 0));
    // Pushed toward the centre along z, half a cell at a time, until clear of the actor's box.
    EXPECT_EQ(g_battle_party_spots[0].x, cells(10));
    EXPECT_GT(g_battle_party_spots[0].z, cells(9));
    EXPECT_TRUE(fld_spots_apart(g_battle_party_spots[0].x, g_battle_party_spots[0].z, 0,
                                g_battle_party_spots[1].x, g_battle_party_spots[1].z, 0));
}

TEST_F(EncounterTest, LargeMembersGoFirstAndMayShiftTheCentre) {
    g_battle_members[0] = 0;
    g_battle_members[1] = 6;  // large
    g_party_count = 2;
    kit_placement_grid(9);
    kit_placement_cell(9, 9, 0);  // a size-1 spot at the centre does not fit
    ASSERT_TRUE(fld_setup_random_encounter(0, 0));
    EXPECT_EQ(g_battle_centre_x, cells(11));  // the first shift that fits
    EXPECT_EQ(g_battle_centre_z, cells(10));
}

TEST_F(EncounterTest, UnconnectedEnemiesAreDropped) {
    kit_encounter_group(0, {0, 1}, 16);
    ASSERT_TRUE(fld_setup_random_encounter(0, 0));
    ASSERT_EQ(used_slots(), (std::vector<int>{0, 1}));
    // The first enemy stands at (17, 11.5), in cell (17, 11): shut the steps into that cell from
    // (16, 11) and (17, 10), the ways the party's side comes; its spot still fits.
    EXPECT_EQ(static_cast<int32_t>(g_encounter_slots[0].x), cells(17));
    EXPECT_EQ(static_cast<int32_t>(g_encounter_slots[0].z), cells(11.5));
    kit_placement_cell(16, 11, 1);
    kit_placement_cell(17, 10, 1);
    ASSERT_TRUE(fld_setup_random_encounter(0, 0));
    EXPECT_EQ(used_slots(), std::vector<int>{1});
}

TEST_F(EncounterTest, OffScreenMemberCancelsOffScreenEnemyIsLeftOut) {
    kit_encounter_group(0, {0, 1}, 16);
    kit_enemy_record(1, 0, 250);  // it would reach above the top of the screen
    ASSERT_TRUE(fld_setup_random_encounter(0, 0));
    EXPECT_EQ(used_slots(), std::vector<int>{0});
    kit_enemy_record(0, 0, 250);
    EXPECT_FALSE(fld_setup_random_encounter(0, 0));  // no enemy left

    kit_enemy_record(0, 0, 0);
    kit_enemy_record(1, 0, 0);
    g_view_offset_x = 2000;  // the whole layout beside the screen
    EXPECT_FALSE(fld_setup_random_encounter(0, 0));
    g_view_offset_x = 0;
    // The set-up leaves the field camera as it found it.
    const Matrix before = g_geo_matrix;
    ASSERT_TRUE(fld_setup_random_encounter(0, 0));
    EXPECT_EQ(std::memcmp(&before, &g_geo_matrix, sizeof before), 0);
}

TEST_F(EncounterTest, BattleHeightIsTheAverageInWholeThirtyTwos) {
    ASSERT_TRUE(kit_open_map(FieldMapBuilder(40, 40).flat(18, 10, 3)));
    kit_placement_grid(5);
    ASSERT_TRUE(fld_setup_random_encounter(0, 0));
    const int enemy_ground = fld_ground_height(cells(18), cells(10));
    ASSERT_EQ(enemy_ground % 64, 32);  // so the average is not a whole 32
    EXPECT_EQ(g_battle_height, (enemy_ground / 2) & ~31);
}

}  // namespace
