// The world-map style areas' own handlers: choice 0 of every such area but 104 answering the
// running routine, area 33's cell callouts run once by their one-command scripts, the entry hooks
// of 65, 87 and 152, and routine 11 as area 46's trigger starts it.
#include <gtest/gtest.h>

#include <vector>

#include "areas/area_code.h"
#include "areas/areas.h"
#include "areas/world_map/world_map_handlers.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "events/global_events.h"
#include "field/field.h"
#include "field/map/map.h"
#include "support/kits/area_cases.h"
#include "a148_188/routine_cases.h"
#include "support/kits/area_kit.h"
#include "support/kits/field_kit.h"

namespace {

using C = AreaCase;


// A world-map choice 0 answered 0 moves a warp gate's routine 55 on to its state 2.
TEST(WorldMapHandlers, ChoiceZeroAnswersTheRunningRoutine) {
    for (uint16_t area : {16, 33, 45, 65, 87, 88, 115, 121, 151, 152}) {
        area_case_check({
            {"answer 0", area, C::CHOICE, 0, 0, [] { routine(55, 1); }, {"close", "routine 55 state 2 param 0"}},
            {"answer 1", area, C::CHOICE, 0, 1, [] { routine(55, 1); }, {"close"}},
            {"no routine running", area, C::CHOICE, 0, 0, nullptr, {"close"}},
        });
    }
    EXPECT_EQ(g_area_code[104]->choice_handler_count, 0);
}

TEST(WorldMapHandlers, TheEntryHooksAndRoutine11) {
    area_case_check({
        {"65 from area 60", 65, C::ENTRY, 0, 0, [] { g_prev_area = 60; g_player_flags = 0x2004; }, {"player flags 0x0004"}},
        {"87 from area 60", 87, C::ENTRY, 0, 0, [] { g_prev_area = 60; g_player_flags = 0x2000; }, {"player flags 0x0000"}},
        {"65 from elsewhere", 65, C::ENTRY, 0, 0, [] { g_prev_area = 61; g_player_flags = 0x2000; }, {}},
        {"152 clears its six flags", 152, C::ENTRY, 0, 0,
         [] {
             for (uint8_t f : {116, 117, 118, 139, 140, 141, 142, 143}) sys_set_flag(g_global_flags, f);
         },
         {"flag g.117 clear", "flag g.118 clear", "flag g.139 clear", "flag g.140 clear", "flag g.141 clear",
          "flag g.142 clear"}},
        {"routine 11 before module 8", 46, C::CALL, 0, 0, [] { routine(11, 0); g_event_routine_param = 4; },
         {"routine 11 state 1 param 4"}, 0, [] { run(11); }},
        {"waits for scratch 1 = 2", 46, C::CALL, 0, 0, [] { routine(11, 1); g_script_scratch[1] = 1; }, {}, 0, [] { run(11); }},
        {"then ends", 46, C::CALL, 0, 0, [] { routine(11, 1); g_event_routine_param = 4; g_script_scratch[1] = 2; },
         {"scratch 1=0", "routine 0 state 0 param 4", "unlock"}, 0, [] { run(11); }},
        {"from module 8: the cast script", 46, C::CALL, 0, 0, [] { routine(11, 10); g_script_scratch[1] = 1; },
         {"routine 11 state 11 param 0"}, 0, [] { run(11); }},
        {"waits for scratch 1 = 0", 46, C::CALL, 0, 0, [] { routine(11, 11); g_script_scratch[1] = 1; }, {}, 0, [] { run(11); }},
        {"then ends", 46, C::CALL, 0, 0, [] { routine(11, 11); }, {"routine 0 state 0 param 0", "unlock"}, 0, [] { run(11); }},
    });
    // Every entry clears them again (a saved game may have them set).
    area_case_reset(152);
    for (int visit = 0; visit < 2; visit++) {
        sys_set_flag(g_global_flags, 140);
        g_area_code[152]->entry_hook();
        EXPECT_FALSE(sys_test_flag(g_global_flags, 140));
    }
}

// Area 33's objects carry scripts of one frame callout: each clears its cells in the first frame
// and the script ends, so cells set again later stay set.
TEST(WorldMapHandlers, Area33ClearsItsCellsOnce) {
    struct Case {
        uint8_t callout;
        std::vector<std::pair<int, int>> cells;
    } cases[] = {
        {0, {{58, 28}, {59, 28}, {58, 29}, {59, 29}, {58, 31}, {59, 31}, {58, 32}, {59, 32}}},
        {1, {{17, 21}, {17, 22}, {18, 22}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.callout);
        AreaKit kit(33);
        kit.code = *g_area_code[33];
        kit.install();
        FieldMapBuilder map(80, 60);
        for (int z = 0; z < 60; z++)
            for (int x = 0; x < 80; x++) map.attribute(x, z, 7);
        kit.use_map(map);
        kit.script({0xDE, c.callout, 0xFF});
        kit.interpreter_frame();
        for (auto [x, z] : c.cells) EXPECT_EQ(fld_read_attr_grid(static_cast<int16_t>(x), static_cast<int16_t>(z)), 0);
        EXPECT_EQ(fld_read_attr_grid(57, 28), 7);
        for (auto [x, z] : c.cells) fld_set_attr_grid(static_cast<int16_t>(x), static_cast<int16_t>(z), 9);
        for (int f = 0; f < 3; f++) kit.interpreter_frame();
        EXPECT_TRUE(kit.script_ended());
        for (auto [x, z] : c.cells) EXPECT_EQ(fld_read_attr_grid(static_cast<int16_t>(x), static_cast<int16_t>(z)), 9);
    }
}

}  // namespace
