/*
 * Checks that a save is loaded only while the module state, scene step and global routine in it
 * stay inside the tables they index. One test puts an eight-state module into g_event_modules,
 * writes small saves with SaveBuilder and loads them with sys_load_save_slot; after a refusal the
 * whole game state must be byte for byte as before. The other holds evt_module_table_sizes against
 * each module's own state_count.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/data/game_state.h"
#include "core/data/save_file.h"
#include "core/flow/save_load.h"
#include "events/event_core.h"
#include "support/builders/save_builder.h"
#include "support/kits/field_kit.h"
#include "support/doubles/save_doubles.h"
#include "support/files/temp_dir.h"

namespace {

void nothing() {}
int8_t no_talk(FieldActor*) { return 0; }

// Start, area logic, scene runner and scenes 0 to 4.
const EventModule k_eight_states = {nothing, no_talk, evt_hook_return_false,
                                    evt_hook_return_false, nullptr, 8};

// A restored module state, scene step or global routine picks an entry from a table, so a save
// holding one past its table is refused whole.
TEST(SaveRangeTest, SceneIndexesOutsideTheirTablesRefuseTheSave) {
    TempDir dir;
    dir.enter();
    ASSERT_TRUE(kit_write_smallest_area_file(dir.path(), 0));  // where the saves stand
    save_doubles_reset();
    const EventModule* saved = g_event_modules[6];
    // Eight states are three fixed entries and five scenes, so the last valid state is 7 and the
    // last valid step 4.
    g_event_modules[6] = &k_eight_states;

    struct Case {
        const char* what;
        int8_t module_state, scene_step, routine;
        bool loads;
    } cases[] = {
        {"last state and scene", 7, 4, 63, true},
        {"module state past the table", 8, 0, 0, false},
        {"negative module state", -1, 0, 0, false},
        {"scene step past the table", 2, 5, 0, false},
        {"negative scene step", 2, -3, 0, false},
        {"routine 64", 2, 0, 64, false},
        {"negative routine", 2, 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveBuilder()
            .u8(0x000, 6)
            .u8(0x002, static_cast<uint8_t>(c.module_state))
            .u8(0x004, static_cast<uint8_t>(c.scene_step))
            .u8(0x013, static_cast<uint8_t>(c.routine))
            .u32(0x678, 777)
            .write("VIVUZA00.DAT");
        g_save_slot = 0;
        sys_clear_game_state();
        g_money = 4321;
        // Module 2 and 4321 differ from the save's 6 and 777, so even a partly applied load would
        // show in the comparison.
        g_game_state.scene.module = 2;
        GameState before;
        std::memcpy(&before, &g_game_state, sizeof before);

        const SaveLoadResult r = sys_load_save_slot();
        if (c.loads) {
            EXPECT_EQ(r, SAVE_LOAD_OK);
            EXPECT_EQ(g_money, 777u);
        } else {
            EXPECT_EQ(r, SAVE_LOAD_OUT_OF_RANGE);
            EXPECT_EQ(0, std::memcmp(&before, &g_game_state, sizeof before));
        }
    }
    // The module table is shared by the whole program, so the real entry has to go back.
    g_event_modules[6] = saved;
}

// Every module's sizes are those of its own tables.
TEST(SaveRangeTest, EachModuleTakesTheStatesAndStepsOfItsTables) {
    for (uint8_t m = 0; m < STORY_MODULE_COUNT; ++m) {
        SCOPED_TRACE(m);
        const uint8_t n = g_event_modules[m]->state_count;
        const EventModuleTableSizes t = evt_module_table_sizes(m);
        EXPECT_EQ(t.states, n);
        EXPECT_EQ(t.scenes, n - MODULE_FIRST_SCENE_ENTRY);
    }
    EXPECT_EQ(evt_module_table_sizes(0).states, 15);  // the prologue: 3 + 12 scenes
    // A number with no module behind it gets zero states.
    EXPECT_EQ(evt_module_table_sizes(20).states, 0);
}

}  // namespace
