/*
 * Runs the free rest service from its opening until the game submode returns to 2, then compares
 * the global state it leaves behind. An event, not an actor, opens the service here, so its kind
 * comes from the default service kind. Global flag 119 marks the rest as used, and the area number
 * and one module flag decide whether the party is moved and whether that mark stays. The fixture's
 * SetUp is also called by hand between cases, because a mark left by one case would turn the next
 * into a second rest.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/data/area_state.h"
#include "core/party/characters.h"
#include "core/data/flags.h"
#include "core/data/mode_state.h"
#include "core/data/game_state.h"
#include "core/party/item_use.h"
#include "field/party/party_actor.h"
#include "field/actors/view.h"
#include "menus/services/inn.h"
#include "menus/services/service_mode.h"
#include "support/doubles/gameloop_doubles.h"
#include "support/doubles/service_doubles.h"
#include "support/kits/service_frames.h"

namespace {

class FreeRestTest : public ::testing::Test {
protected:
    void SetUp() override {
        service_frames_reset();
        service_doubles_reset();
        gameloop_doubles_reset();
        g_map_redraw = 0;
        g_party_members[0] = 0;
        g_party_members[1] = 2;
        for (int r : {0, 2}) {
            CharacterRecord& c = g_character_records[r];
            c.base.max_hp = 100;
            // The recalculation derives the current stats from the base set above; HP is lowered
            // afterwards so that a rest has something to fill.
            sys_recalc_character_stats(&c);
            c.hp = 5;
        }
        // Two knock-outs hold this member's HP below the base of 100 even after the rest, which
        // tells a free rest from a paid one.
        g_character_records[2].knockout_count = 2;
        g_service_object = SERVICE_OBJECT_EVENT;
        g_service_kind_default = SERVICE_KIND_FREE_REST;
        g_subscreen_mode = SERVICE_SCREEN_ENTER;
    }
    static bool called(const std::string& line) {
        const auto& c = g_service_double_calls;
        return std::find(c.begin(), c.end(), line) != c.end();
    }
};

TEST_F(FreeRestTest, PartyWakesAtTheVariantsPlacesOnce) {
    struct Case {
        uint16_t area;
        int32_t x1, z1, height;
        bool flag_kept;
    };
    // Positions carry 16 fraction bits: 62 << 16 is place 62, and (52 << 16) + 0x8000 is 52.5. In
    // area 133 the mark does not stay set, so the party could rest there again.
    const Case cases[] = {
        {5, 62 << 16, 12 << 16, 256 << 16, true},
        {133, (52 << 16) + 0x8000, 43 << 16, 384 << 16, false},
        {191, 73 << 16, 12 << 16, 256 << 16, true},
    };
    for (const Case& c : cases) {
        SetUp();
        g_area_number = c.area;
        // A mode other than 0 beforehand makes the later check for 0 prove that the actor was set
        // up anew.
        g_party_actors[1].head.mode = 4;
        ASSERT_TRUE(service_frames_until([] { return g_game_submode == 2; })) << c.area;
        EXPECT_EQ(g_service_frames.fades, (std::vector<uint8_t>{0, 1})) << c.area;
        EXPECT_EQ(g_party_actors[1].head.x, c.x1) << c.area;
        EXPECT_EQ(g_party_actors[1].head.z, c.z1) << c.area;
        EXPECT_EQ(g_party_actors[1].head.height, c.height) << c.area;
        EXPECT_EQ(g_party_actors[1].head.mode, 0) << c.area;
        // Member 2 set up afresh as party slot 1.
        EXPECT_EQ(g_party_actors[1].head.colour_table, 121) << c.area;
        EXPECT_EQ(g_party_actors[1].head.sprite_v_offset, 80) << c.area;
        EXPECT_EQ(g_party_actors[1].head.draw_flags, DRAW_SPRITE_DATA) << c.area;
        EXPECT_EQ(g_map_redraw, 3) << c.area;  // the map view was built afresh
        EXPECT_EQ(g_current_music, 255) << c.area;
        EXPECT_EQ(sys_test_flag(g_global_flags, 119), c.flag_kept ? 1 : 0) << c.area;
        // The free rest fills HP but lifts no knock-out.
        EXPECT_EQ(g_character_records[0].hp, 100) << c.area;
        EXPECT_EQ(g_character_records[2].knockout_count, 2) << c.area;
        EXPECT_LT(g_character_records[2].hp, 100) << c.area;
    }
}

TEST_F(FreeRestTest, SecondRestOnlyShowsTheAreaMessage) {
    sys_set_flag(g_global_flags, 119);
    ASSERT_TRUE(service_frames_until([] { return g_game_submode == 2; }));
    EXPECT_EQ(g_service_frames.messages, std::vector<uint16_t>{239});
    EXPECT_TRUE(g_service_frames.fades.empty());
    EXPECT_EQ(g_character_records[0].hp, 5);
}

TEST_F(FreeRestTest, SomeAreasRestWithoutMovingAnyone) {
    for (uint16_t area : {187, 193}) {
        SetUp();
        g_area_number = area;
        ASSERT_TRUE(service_frames_until([] { return g_game_submode == 2; }));
        EXPECT_EQ(g_map_redraw, 0) << area;
        EXPECT_EQ(g_character_records[0].hp, 100) << area;
    }
    // Module 14 with its flag 5 keeps the party in place in area 191 and the rest unused.
    SetUp();
    // Area 191 moves the party in the first test, so the unchanged redraw count here comes from
    // the module flag. Both values must follow SetUp, which prepares a fresh state.
    g_area_number = 191;
    g_event_module = 14;
    sys_set_flag(g_module_flag_blocks[14], 5);
    ASSERT_TRUE(service_frames_until([] { return g_game_submode == 2; }));
    EXPECT_EQ(g_map_redraw, 0);
    EXPECT_EQ(sys_test_flag(g_global_flags, 119), 0);
}

}  // namespace
