/*
 * Checks what fld_party_step_test answers for a party member about to take a half-cell step, on
 * small maps built from attribute codes. The function takes no arguments: it reads the open map,
 * the current member and the player flags, so a test opens a map, places a member with
 * kit_party_member, sets flags or size where needed, and only then asks. Tables of cases pin
 * single answers and the way the helpers combine two sampled codes, and a random walk checks free
 * answers over many maps. The step test may also turn the member, so the facing is part of its
 * result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/area_state.h"
#include "core/data/game_state.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "platform/random.h"
#include "support/kits/field_kit.h"
#include "support/doubles/party_doubles.h"

namespace {

using Rows = std::vector<std::vector<uint8_t>>;

// A 5 x 5 map of plain floor with the given cells set: {x, z, code}.
struct Cell {
    int x, z;
    uint8_t code;
};
// Rows are indexed by z first, although a Cell names x first. The indexes are not checked, so both
// must be 0 to 4; a cell listed twice keeps its last code.
Rows plain_with(std::initializer_list<Cell> cells) {
    Rows rows(5, std::vector<uint8_t>(5, 0));
    for (const Cell& c : cells) rows[c.z][c.x] = c.code;
    return rows;
}

class StepTest : public ::testing::Test {
protected:
    void SetUp() override {
        party_doubles_reset();
        g_player_flags = 0;
        g_area_flags = 0;
    }
    void TearDown() override {
        g_current_object = nullptr;
        g_party_member_current = nullptr;
        g_player_flags = 0;
        g_area_flags = 0;
    }
};

TEST_F(StepTest, AnswersOnSmallMaps) {
    struct Case {
        const char* what;
        Rows rows;
        // In cells: a half, such as 2.5, puts the member across two cells, and both of those ahead
        // then count.
        double x, z;
        uint8_t facing;
        // Slot 0 is the leader. Slot 1 is a follower and is refused steps the leader may take,
        // such as onto damage floor 0x83.
        int slot;
        uint8_t party_flags;
        uint8_t answer;
        // The step test may turn the member to get along a wall. In facing 4, toward +x and +z, a
        // wall at (3, 2) shuts off +x and leaves facing 5; with (2, 3) shut as well the step is
        // blocked and the facing stays 4.
        uint8_t facing_after;
    };
    // A member at (2.5, 2) in facing 1 looks at cells (2, 1) and (3, 1). With a wall in the first
    // it slides to facing 3, away from it; raised codes 0x20 and 0x21 side by side block, while
    // 0x21 twice lets it through. Codes 0xA2 and 0xA5 answer as exits when the member leaves a
    // cell coded 0xC0, but not when it leaves plain floor.
    const Case cases[] = {
        {"open floor", plain_with({}), 2, 2, 3, 0, 0, STEP_FREE_CHECK, 3},
        {"wall ahead", plain_with({{3, 2, 0x10}}), 2, 2, 3, 0, 0, STEP_BLOCKED, 3},
        {"solid ahead", plain_with({{2, 1, 0xF0}}), 2, 2, 1, 0, 0, STEP_BLOCKED, 1},
        {"map edge reads solid", plain_with({}), 0, 2, 7, 0, 0, STEP_BLOCKED, 7},
        {"low wall, on raised floor", plain_with({{3, 2, 0x11}}), 2, 2, 3, 0, PARTY_ON_RAISED_FLOOR, STEP_FREE_CHECK, 3},
        {"low wall", plain_with({{3, 2, 0x11}}), 2, 2, 3, 0, 0, STEP_BLOCKED, 3},
        {"counter 0x52 passes", plain_with({{3, 2, 0x52}}), 2, 2, 3, 0, 0, STEP_FREE_CHECK, 3},
        {"counter 0x30 blocks", plain_with({{3, 2, 0x30}}), 2, 2, 3, 0, 0, STEP_BLOCKED, 3},
        {"corner of two walls", plain_with({{3, 2, 0x10}, {2, 3, 0x10}}), 2, 2, 4, 0, 0, STEP_BLOCKED, 4},
        {"x wall turns facing 4 to 5", plain_with({{3, 2, 0x10}}), 2, 2, 4, 0, 0, STEP_FREE_CHECK, 5},
        {"x wall turns facing 6 to 5", plain_with({{1, 2, 0x10}}), 2, 2, 6, 0, 0, STEP_FREE_CHECK, 5},
        {"x wall turns facing 0 to 1", plain_with({{1, 2, 0x10}}), 2, 2, 0, 0, 0, STEP_FREE_CHECK, 1},
        {"x wall turns facing 2 to 1", plain_with({{3, 2, 0x10}}), 2, 2, 2, 0, 0, STEP_FREE_CHECK, 1},
        {"z wall turns facing 4 to 3", plain_with({{2, 3, 0x10}}), 2, 2, 4, 0, 0, STEP_FREE_CHECK, 3},
        {"diagonal cell alone turns by one", plain_with({{3, 3, 0x10}}), 2, 2, 4, 0, 0, STEP_FREE_CHECK, 5},
        {"two raised levels", plain_with({{2, 1, 0x20}, {3, 1, 0x21}}), 2.5, 2, 1, 0, 0, STEP_BLOCKED, 1},
        {"one raised level", plain_with({{2, 1, 0x21}, {3, 1, 0x21}}), 2.5, 2, 1, 0, 0, STEP_FREE_CHECK, 1},
        {"straddling, wall on one side slides", plain_with({{2, 1, 0x10}}), 2.5, 2, 1, 0, 0, STEP_FREE, 3},
        {"straddling, walls on both sides", plain_with({{2, 1, 0x10}, {3, 1, 0x10}}), 2.5, 2, 1, 0, 0, STEP_BLOCKED, 1},
        {"damage floor, leader", plain_with({{3, 2, 0x83}}), 2, 2, 3, 0, 0, STEP_FREE_CHECK, 3},
        {"damage floor, follower", plain_with({{3, 2, 0x83}}), 2, 2, 3, 1, 0, STEP_BLOCKED, 3},
        {"door exit from its approach, leader", plain_with({{2, 2, 0xC0}, {3, 2, 0xA1}}), 2, 2, 3, 0, 0, STEP_DOOR_EXIT, 3},
        {"door exit from its approach, follower", plain_with({{2, 2, 0xC0}, {3, 2, 0xA1}}), 2, 2, 3, 1, 0, STEP_BLOCKED, 3},
        {"wall exit from its approach", plain_with({{2, 2, 0xC0}, {3, 2, 0xA5}}), 2, 2, 3, 0, 0, STEP_WALL_EXIT, 3},
        {"edge exit from its approach", plain_with({{2, 2, 0xC0}, {3, 2, 0xA2}}), 2, 2, 3, 0, 0, STEP_EDGE_EXIT, 3},
        {"0xAF reads as a door", plain_with({{2, 2, 0xC0}, {3, 2, 0xAF}}), 2, 2, 3, 1, 0, STEP_DOOR_EXIT, 3},
        {"exit cell not from its approach", plain_with({{3, 2, 0xA5}}), 2, 2, 3, 0, 0, STEP_FREE_CHECK, 3},
        {"edge exit cell not from its approach", plain_with({{3, 2, 0xA2}}), 2, 2, 3, 0, 0, STEP_BLOCKED, 3},
        {"ledge cell 0xB3 facing 3", plain_with({{2, 2, 0xB3}}), 2, 2, 3, 0, 0, STEP_LEDGE, 3},
        {"ledge cell 0xB3 facing 3, straddling", plain_with({{2, 2, 0xB3}, {2, 3, 0xB3}}), 2, 2.5, 3, 0, 0, STEP_LEDGE, 3},
        {"ledge cell 0xB3 facing 7", plain_with({{2, 2, 0xB3}}), 2, 2, 7, 0, 0, STEP_FREE_CHECK, 7},
        {"ledge cell 0xB8 facing 5", plain_with({{2, 2, 0xB8}}), 2, 2, 5, 0, 0, STEP_LEDGE, 5},
        {"corner point is always free", plain_with({{3, 3, 0xF0}}), 2.5, 2.5, 4, 0, 0, STEP_FREE, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(kit_open_map(FieldMapBuilder::from_attribute_rows(c.rows)));
        PartyActor& p = kit_party_member(c.slot, c.x, c.z, c.facing);
        p.party_flags = c.party_flags;
        EXPECT_EQ(fld_party_step_test(), c.answer);
        EXPECT_EQ(p.head.facing & 7, c.facing_after);
    }
}

TEST_F(StepTest, NoTerrainMakesEveryStepFree) {
    // The wall at (3, 2) is straight ahead in facing 3 and would block otherwise, so the free
    // answer is due to the flag.
    ASSERT_TRUE(kit_open_map(FieldMapBuilder::from_attribute_rows(plain_with({{3, 2, 0x10}}))));
    kit_party_member(0, 2, 2, 3);
    g_player_flags = PLAYER_NO_TERRAIN;
    EXPECT_EQ(fld_party_step_test(), STEP_FREE);
    kit_party_member(0, 2, 2, 3).head.size = 1;
    EXPECT_EQ(fld_party_step_test(), STEP_FREE);
}

// A wall cell pair 0x70 with a steep edge between the rows: a climbable wall.
TEST_F(StepTest, ClimbableWall) {
    FieldMapBuilder m = FieldMapBuilder::from_attribute_rows(
        plain_with({{2, 1, 0x70}, {3, 1, 0x70}, {2, 2, 0x70}, {3, 2, 0x70}}));
    // Rows 0 and 1 are raised and row 2 stays at 0, so the edge lies between rows 1 and 2, right
    // ahead of the member in facing 1.
    for (int x = 0; x < 5; x++) m.flat(x, 0, 8).flat(x, 1, 8);
    ASSERT_TRUE(kit_open_map(m));
    kit_party_member(0, 2.5, 2, 1);
    EXPECT_EQ(fld_party_step_test(), STEP_CLIMB);
    // The same edge without the wall cells blocks.
    FieldMapBuilder plain = FieldMapBuilder::from_attribute_rows(plain_with({}));
    for (int x = 0; x < 5; x++) plain.flat(x, 0, 8).flat(x, 1, 8);
    ASSERT_TRUE(kit_open_map(plain));
    kit_party_member(0, 2.5, 2, 1);
    EXPECT_EQ(fld_party_step_test(), STEP_BLOCKED);
}

TEST_F(StepTest, TwoCellMember) {
    struct Case {
        const char* what;
        Rows rows;
        double x, z;
        uint8_t facing;
        uint8_t answer;
    };
    // From (1.5, 1.5) a two-cell member takes up columns and rows 1 and 2, so facing 3 leads into
    // column 3 at rows 1 and 2; one wall there is enough to block.
    const Case cases[] = {
        {"on a cell corner", plain_with({{4, 2, 0x10}}), 2, 2, 3, STEP_FREE},
        {"open", plain_with({}), 1.5, 1.5, 3, STEP_FREE_CHECK},
        {"wall on the leading column", plain_with({{3, 2, 0x10}}), 1.5, 1.5, 3, STEP_BLOCKED},
        {"two levels on the leading column", plain_with({{3, 1, 0x20}, {3, 2, 0x21}}), 1.5, 1.5, 3, STEP_BLOCKED},
        {"diagonal into a corner", plain_with({{3, 1, 0x10}, {3, 2, 0x10}, {1, 3, 0x10}, {2, 3, 0x10}}), 1.5, 1.5, 4, STEP_BLOCKED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(kit_open_map(FieldMapBuilder::from_attribute_rows(c.rows)));
        kit_party_member(0, c.x, c.z, c.facing).head.size = 1;
        EXPECT_EQ(fld_party_step_test(), c.answer);
    }
}

TEST_F(StepTest, CombinationsOfSamples) {
    // Samples come from the map: a leader leaving an approach cell 0xC0 gets exit, ledge and
    // raised-floor values as they stand.
    struct Case {
        uint8_t facing;
        std::vector<uint8_t> codes;
        uint8_t three, five;
    };
    // The pair of 0xA2 comes through in facing 3 but turns into wall code 0x10 in the diagonal
    // facing 2. Raised floor 0x21 twice becomes plain 0x00, while 0x20 with 0x21 keeps 0x20.
    const Case cases[] = {
        {3, {0xB0, 0xB0}, 0xB0, 0xB0},
        {3, {0xA2, 0xA2}, 0xA2, 0xA2},
        {2, {0xA2, 0xA2}, 0x10, 0x10},
        {3, {0xA3, 0xA3}, 0xA3, 0xA3},
        {3, {0xA5, 0xA4}, 0xA1, 0x10},
        {3, {0xA5, 0x00}, 0x10, 0x10},
        {3, {0x20, 0x21}, 0x20, 0x20},
        {3, {0x21, 0x21}, 0x00, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "facing " << int(c.facing) << " codes " << int(c.codes[0]) << ","
                                        << int(c.codes[1]));
        ASSERT_TRUE(kit_open_map(FieldMapBuilder::from_attribute_rows(
            plain_with({{2, 2, 0xC0}, {3, 2, c.codes[0]}, {2, 3, c.codes[1]}}))));
        kit_party_member(0, 2, 2, c.facing);
        fld_sample_step_cells(2, 2, 1, 1);  // sample 3 = (3, 2), sample 2 = (2, 3)
        EXPECT_EQ(fld_combine_step_codes(3, 2, 0), c.three);
        EXPECT_EQ(fld_combine_step_codes5(3, 2, 0, 0, 0), c.five);
    }
}

// Random walks over random maps: whatever the test answers, a step it calls free never puts the
// footprint on a wall or a solid cell.
TEST_F(StepTest, FreeStepsNeverEnterWalls) {
    const uint8_t codes[] = {0x00, 0x00, 0x00, 0x10, 0x11, 0xF0, 0x20, 0x21, 0x60, 0x30};
    // Restarting the generator gives the same maps and walks on each run, so a failure can be
    // repeated.
    plat_rand_reset();
    int free_steps = 0;
    for (int map = 0; map < 60; map++) {
        Rows rows(7, std::vector<uint8_t>(7));
        for (auto& row : rows)
            for (uint8_t& c : row) c = codes[plat_rand() % 10];
        // Cleared after the random fill, so that the walk does not begin inside a wall.
        rows[3][3] = 0;
        ASSERT_TRUE(kit_open_map(FieldMapBuilder::from_attribute_rows(rows)));
        PartyActor& p = kit_party_member(0, 3, 3, 0);
        for (int step = 0; step < 200; step++) {
            p.head.facing = static_cast<uint8_t>(plat_rand() & 7);
            const uint8_t answer = fld_party_step_test();
            if (answer != STEP_FREE && answer != STEP_FREE_CHECK) continue;
            // The facing is read again because the step test may have turned the member, say from
            // 4 to 5; moving along the facing drawn above could run into the wall just avoided.
            const uint8_t f = p.head.facing & 7;
            p.head.x += g_facing_half_cells[f][0];
            p.head.z += g_facing_half_cells[f][1];
            free_steps++;
            fld_for_footprint_cells(p.head.x, p.head.z, 0, [&](int32_t cx, int32_t cz) {
                const uint8_t a = fld_read_attr_grid(static_cast<int16_t>(cx), static_cast<int16_t>(cz));
                EXPECT_NE(a, 0x10) << "map " << map << " step " << step << " cell " << cx << "," << cz;
                EXPECT_NE(a, 0xF0) << "map " << map << " step " << step << " cell " << cx << "," << cz;
            });
            // A failed EXPECT in the callback does not stop the walk, so this ends the test at the
            // first bad step instead of reporting those that follow from it.
            if (HasFailure()) return;
        }
    }
    // Of 60 * 200 = 12000 tries more than 1000 must be free, or a step test that blocks nearly
    // everything would pass unnoticed.
    EXPECT_GT(free_steps, 1000);
}

}  // namespace
