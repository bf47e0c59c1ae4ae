// The area code's walks over the loaded map block: the command record whose words an entry hook
// rewrites, and the conditional cell changes applied again; damaged lists end the walk.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "areas/area_helpers.h"
#include "core/data/data_files.h"
#include "field/map/map.h"
#include "field/map/map_attributes.h"
#include "field/map/map_commands.h"
#include "support/kits/area_kit.h"
#include "support/kits/field_kit.h"

namespace {

using Map = FieldMapBuilder;
constexpr uint32_t k_region_words = (DATA_VRAM_STAGING - DATA_FIELD_MAP) / 4;

// The word index of the map command list of the opened block.
uint32_t command_list() { return g_map_info.header.map_commands; }

class AreaMapWalks : public ::testing::Test {
protected:
    AreaKit kit{11};
    void SetUp() override {
        g_alt_map_state = 0;
        kit.install();
    }
};

TEST_F(AreaMapWalks, TheFirstRecordOfTheKindGetsItsThirdAndFourthWords) {
    Map m(8, 8);
    m.map_commands = {
        Map::record_head(0x02, 3, 0), 0x11, 0x22,              // another kind
        Map::record_head(0x81, 4, 0), 0x33, 0x44, 0x55,        // the first of kind 0x81
        Map::record_head(0x81, 4, 0), 0x66, 0x77, 0x88,        // a second one stays
    };
    kit.use_map(m);
    const uint32_t w = command_list();
    EXPECT_TRUE(area_write_map_command(0x81, 0x21080000));
    const std::vector<uint32_t> want = {Map::record_head(0x02, 3, 0), 0x11, 0x22,
                                        Map::record_head(0x81, 4, 0), 0x33, 0x21080000, 0x21080000,
                                        Map::record_head(0x81, 4, 0), 0x66, 0x77, 0x88};
    for (uint32_t i = 0; i < want.size(); i++) EXPECT_EQ(fld_map_word(w + i), want[i]) << i;
    // A record too short for the fourth word gets only the third.
    Map s(8, 8);
    s.map_commands = {Map::record_head(0x81, 3, 0), 0x33, 0x44, Map::record_head(0x05, 2, 0), 0x99};
    kit.use_map(s);
    EXPECT_TRUE(area_write_map_command(0x81, 0x04214E73));
    EXPECT_EQ(fld_map_word(command_list() + 2), 0x04214E73u);
    EXPECT_EQ(fld_map_word(command_list() + 3), Map::record_head(0x05, 2, 0));
    EXPECT_FALSE(area_write_map_command(0x82, 1));
}

TEST_F(AreaMapWalks, ARecordOfLengthZeroAMissingEndOrARunPastTheBlockEndsTheWalk) {
    // Length 0 before the record: the walk ends there.
    Map zero(8, 8);
    zero.map_commands = {Map::record_head(0x02, 0, 1), Map::record_head(0x81, 4, 0), 1, 2, 3};
    kit.use_map(zero);
    EXPECT_FALSE(area_write_map_command(0x81, 0xABCD));
    EXPECT_EQ(fld_map_word(command_list() + 3), 2u);

    // No end word: the list runs to the last word of the block, which a last record overruns.
    Map open(8, 8);
    kit.use_map(open);
    const uint32_t at = k_region_words - 6;
    for (uint32_t i = 0; i < 4; i++) fld_set_map_word(at + i, Map::record_head(0x02, 1, 0));
    fld_set_map_word(at + 4, Map::record_head(0x81, 4, 0));
    fld_set_map_word(at + 5, 7);
    g_field_map[0x20] = static_cast<uint8_t>(at);
    g_field_map[0x21] = static_cast<uint8_t>(at >> 8);
    ASSERT_TRUE(fld_open_field_map());
    EXPECT_FALSE(area_write_map_command(0x81, 0xABCD));
    EXPECT_EQ(fld_map_word(at + 5), 7u);
}

TEST_F(AreaMapWalks, CellChangesApplyInOrderUntilARecordRunsPastTheBlock) {
    // Two records that write attributes (condition 0xFF00 with the alternate state 0: the low
    // codes), the second overriding the first at (2, 2).
    const uint32_t attr = 3u << 24;
    Map m(8, 8);
    m.cell_changes = {
        2u << 16 | 0xFF00, attr | 2u << 8 | 2, 0x00C00010,
        4u << 16 | 0xFF00, attr | 2u << 8 | 2, 0x00C00020, attr | 3u << 8 | 4, 0x00A10030,
    };
    kit.use_map(m);
    for (int x = 0; x < 8; x++) fld_set_attr_grid(static_cast<int16_t>(x), 2, 0);
    area_apply_cell_changes();
    EXPECT_EQ(fld_read_attr_grid(2, 2), 0x20);
    EXPECT_EQ(fld_read_attr_grid(3, 4), 0x30);

    // A last record whose count runs past the block applies nothing; those before it apply.
    Map open(8, 8);
    open.cell_changes = {2u << 16 | 0xFF00, attr | 1u << 8 | 1, 0x11};
    kit.use_map(open);
    const uint32_t list = g_map_info.header.cell_changes;
    fld_set_map_word(list + 3, 2u << 16 | 0xFF00);  // a second record in place of the end word
    fld_set_map_word(list + 4, attr | 5u << 8 | 5);
    fld_set_map_word(list + 5, 0x55);
    fld_set_map_word(list + 6, 0xFFFFu << 16 | 0xFF00);  // 65535 words: past the block
    fld_set_attr_grid(1, 1, 0);
    fld_set_attr_grid(5, 5, 0);
    area_apply_cell_changes();
    EXPECT_EQ(fld_read_attr_grid(1, 1), 0x11);
    EXPECT_EQ(fld_read_attr_grid(5, 5), 0x55);
}

}  // namespace
