// The registry: every table entry of the areas with code, with its routine, and every other
// area without code.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "areas/a108_131/area_116_120.h"
#include "areas/area_code.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "events/event_core.h"
#include "field/party/party_actor.h"

namespace {

using Trigger = int8_t (*)(int32_t, int32_t);

struct Entry {
    AreaRoutine routine;
    const char* name;
};
#define E(fn) Entry{fn, #fn}

struct AreaListing {
    std::vector<Entry> choices;
    std::vector<Entry> callouts;
    AreaRoutine entry_hook;
    Trigger step_trigger;
    Trigger arrival_trigger;
    Trigger action_hook;
};

const std::map<int, AreaListing>& listings() {
    static const std::map<int, AreaListing> k = {
        {36, {{}, {}, nullptr, area_036_step_trigger, nullptr, nullptr}},
        {59, {{}, {}, nullptr, area_059_step_trigger, nullptr, nullptr}},
        {100, {{}, {}, nullptr, area_100_step_trigger, nullptr, nullptr}},
        {112, {{}, {}, nullptr, area_112_step_trigger, nullptr, nullptr}},
        {116,
         {{E(area_116_choice_00), E(area_choice_apprentice_option_3), E(area_choice_apprentice_option_5),
           E(area_116_choice_03), E(area_116_choice_03)},
          {E(area_callout_go_area_100), E(area_stop_object_palette_effects)},
          nullptr, area_116_step_trigger, nullptr, nullptr}},
        {117,
         {{E(area_117_choice_00), E(area_117_choice_01), E(area_117_choice_02), E(area_choice_offer_services)},
          {E(area_117_callout_00), E(area_117_callout_01), E(area_117_callout_02), E(area_117_callout_03)},
          nullptr, nullptr, nullptr, area_117_action_hook}},
        {118, {{}, {E(area_118_callout_00)}, nullptr, nullptr, nullptr, area_118_action_hook}},
        {119,
         {{E(area_119_choice_00)},
          {E(area_119_callout_00), E(area_119_callout_01), E(area_119_callout_02), E(area_callout_camera_y_reset),
           E(area_119_callout_04), E(area_119_callout_05), E(area_119_callout_06), E(area_119_callout_07),
           E(area_119_callout_08), E(area_119_callout_09), E(area_119_callout_10), E(area_119_callout_11)},
          nullptr, nullptr, nullptr, nullptr}},
        {120, {{E(area_120_choice_00), E(area_120_choice_01), E(area_120_choice_02)}, {}, nullptr, nullptr, nullptr, nullptr}},
        {143, {{}, {}, nullptr, area_143_step_trigger, nullptr, nullptr}},
        {146, {{}, {}, nullptr, area_146_step_trigger, nullptr, nullptr}},
    };
    return k;
}

void check_list(int area, const char* what, const AreaRoutine* table, uint16_t count, const std::vector<Entry>& want,
                std::string& listing) {
    ASSERT_EQ(count, want.size()) << area << " " << what;
    if (want.empty()) {
        EXPECT_EQ(table, nullptr) << area << " " << what;
    }
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(table[i], want[i].routine) << area << " " << what << " " << i << " " << want[i].name;
        listing += "  " + std::string(what) + " " + std::to_string(i) + " " + want[i].name + "\n";
    }
}

TEST(AreaRegistry, ListsEachEntryOfTheAreasWithCodeAndNoneElsewhere) {
    std::string listing;
    for (int a = 0; a < AREA_COUNT; a++) {
        const AreaCodeTables* t = g_area_code[a];
        const auto it = listings().find(a);
        if (it == listings().end()) {
            EXPECT_EQ(t, nullptr) << a;
            continue;
        }
        ASSERT_NE(t, nullptr) << a;
        EXPECT_EQ(area_code_tables(static_cast<uint16_t>(a)), t);
        const AreaListing& l = it->second;
        listing += "area " + std::to_string(a) + "\n";
        check_list(a, "choice", t->choice_handlers, t->choice_handler_count, l.choices, listing);
        check_list(a, "callout", t->routines, t->routine_count, l.callouts, listing);
        EXPECT_EQ(t->entry_hook, l.entry_hook) << a;
        EXPECT_EQ(t->step_trigger, l.step_trigger) << a;
        EXPECT_EQ(t->arrival_trigger, l.arrival_trigger) << a;
        EXPECT_EQ(t->action_hook, l.action_hook) << a;
    }
    EXPECT_EQ(area_code_tables(AREA_COUNT), nullptr);
    std::printf("%s", listing.c_str());
}

// The story's action fall-back reaches the switches of areas 117 and 118 through their tables.
TEST(AreaRegistry, TheActionFallBackReachesTheBeltSwitches) {
    const struct {
        uint16_t area;
        int x, z;
        uint8_t facing;
    } cases[] = {{117, 34, 34, 7}, {118, 11, 70, 1}};
    for (const auto& c : cases) {
        std::memset(g_global_flags, 0, sizeof g_global_flags);
        g_area_number = c.area;
        g_party_actors[0].head.facing = c.facing;
        EXPECT_EQ(evt_area_action_hooks(c.x, c.z), 1) << c.area;
        EXPECT_TRUE(sys_test_flag(g_global_flags, 133)) << c.area;
        EXPECT_EQ(evt_area_action_hooks(c.x, c.z), 0) << c.area;  // the cool-down holds
    }
}

}  // namespace
