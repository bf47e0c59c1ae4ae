/*
 * Exercises the story core's dispatch: selecting and running a module, talks, the step, arrival
 * and action hooks with the area code behind them, the trigger zone search, the return warp and a
 * module's data file. Recording entries placed in module slot 3 and in the area code table log
 * their calls in g_calls and return whatever the test has set, so a test sets the answers, calls
 * the core and compares the result with the log. The fixture resets that shared state first and
 * puts the borrowed module slot back afterwards. The data file test works without the fixture,
 * against a temporary directory.
 */
#include "events/event_core.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/data/data_files.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/party/item_use.h"
#include "field/actors/field_actor.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "platform/files.h"
#include "support/builders/dat_writer.h"
#include "support/doubles/area_code_doubles.h"
#include "support/doubles/gameloop_doubles.h"
#include "support/doubles/story_doubles.h"
#include "support/kits/field_kit.h"
#include "support/kits/story_harness.h"



namespace {

// A module whose entries record their calls and answer what the test asks.
std::vector<std::string> g_calls;
int8_t g_step_answer, g_arrival_answer, g_action_answer;
// The module's hooks leave g_current_object pointing here; a core that failed to put the caller's
// object back would be caught holding this address.
ObjectHead g_stray_object;

// Logs the state before moving it, so "run state 0" shows that the selection had already reset the
// state when the entry ran. The boot state is read at the same moment: the suffix appears only
// while it is still 0, which proves the order of module and global routines.
void test_run() {
    // The global routines run after the module: a new game's are still to be initialised here.
    g_calls.push_back("run state " + std::to_string(g_event_module_state) +
                      (g_event_boot_state == 0 ? " before the global routines" : ""));
    // A start state moves the module on, as every real one does.
    if (g_event_module_state == 0) g_event_module_state = 1;
}
// The 7 can be told from the 0 that comes back when a global handler takes the talk. The handler
// byte is left alone here, so its change to TALK_HANDLER_NONE must come from the core.
int8_t test_talk(FieldActor* a) {
    g_calls.push_back("talk " + std::to_string(a->script.talk_handler));
    return 7;
}
// The hooks move the current object, as pool code run from them may.
int8_t test_step(int32_t x, int32_t z) {
    g_calls.push_back("step " + std::to_string(x) + "," + std::to_string(z));
    g_current_object = &g_stray_object;
    return g_step_answer;
}
int8_t test_arrival(int32_t, int32_t) {
    g_calls.push_back("arrival");
    g_current_object = &g_stray_object;
    return g_arrival_answer;
}
int8_t test_action(int32_t, int32_t) {
    g_calls.push_back("action");
    g_current_object = &g_stray_object;
    return g_action_answer;
}

const EventModule k_test_module = {test_run, test_talk, test_step, test_arrival, test_action, 8};
const EventModule k_test_module_without_action = {test_run,     test_talk, test_step,
                                                  test_arrival, nullptr,   8};

// The area code's fall-backs.
int8_t g_area_answer;
int8_t area_step(int32_t, int32_t) {
    g_calls.push_back("area step");
    return g_area_answer;
}
int8_t area_arrival(int32_t, int32_t) {
    g_calls.push_back("area arrival");
    return g_area_answer;
}
int8_t area_action(int32_t, int32_t) {
    g_calls.push_back("area action");
    return g_area_answer;
}

const AreaCodeTables k_area_code = {nullptr, 0, nullptr, 0, nullptr,
                                    area_step, area_arrival, area_action};

// Only `area` has code (none for 0xFFFF).
void give_area_code(uint16_t area) {
    // The loop variable is a reference to the pointer, so this empties the real table. Emptying it
    // first leaves at most one area with code, and 0xFFFF fails the range check below and leaves
    // none.
    for (const AreaCodeTables*& t : g_area_code_double) t = nullptr;
    if (area < AREA_COUNT) g_area_code_double[area] = &k_area_code;
}

class EventCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        sys_clear_game_state();
        std::memset(&g_event_scene_state, 0, sizeof g_event_scene_state);
        gameloop_doubles_reset();
        story_doubles_reset();
        g_calls.clear();
        g_step_answer = g_arrival_answer = g_action_answer = 0;
        g_area_answer = 0;
        // Slot 3 of the global module table is borrowed. The pointer has to be saved before the
        // next line replaces it, because TearDown puts it back for tests that run later in the
        // same program.
        saved_ = g_event_modules[3];
        g_event_modules[3] = &k_test_module;
        g_area_number = 0;
        give_area_code(0);
        g_party_actors[0] = {};
    }
    void TearDown() override { g_event_modules[3] = saved_; }

    const EventModule* saved_ = nullptr;
};

TEST_F(EventCoreTest, SelectingClearsTheSceneStateAndTheChapterFlagsAndRunsTheStartState) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        g_event_module = 9;
        g_event_scene_flags = 0xE1;
        g_event_module_state = 2;
        g_module_scratch = 5;
        g_scene_step = 4;
        g_scene_substep = 9;
        g_scene_wait = 300;
        g_seen_leader_step_count = 0x1234;
        // These three values must survive the selection, which rules out a memset over the whole
        // scene state.
        g_event_scene_state.unused_0a[0] = 0xAA;
        g_event_scene_state.unused_0a[1] = 0xBB;
        g_event_scene_state.reserved_0c = 0xCAFEF00D;
        std::memset(g_module_flag_blocks[3], 0xFF, MODULE_FLAG_BLOCK_SIZE);
        // A marker in the next module's block shows that the clearing stays inside block 3.
        g_module_flag_blocks[4][0] = 0x5A;
        g_calls.clear();
        g_event_boot_state = 0;

        evt_select_module(3);

        EXPECT_EQ(g_event_module, 3);
        EXPECT_EQ(g_event_scene_flags, 0);
        EXPECT_EQ(g_module_scratch, 0);
        EXPECT_EQ(g_scene_step, 0);
        EXPECT_EQ(g_scene_substep, 0);
        EXPECT_EQ(g_scene_wait, 0);
        EXPECT_EQ(g_seen_leader_step_count, 0);
        EXPECT_EQ(g_event_scene_state.unused_0a[0], 0xAA);
        EXPECT_EQ(g_event_scene_state.unused_0a[1], 0xBB);
        EXPECT_EQ(g_event_scene_state.reserved_0c, 0xCAFEF00Du);
        // Four of the eight bytes are cleared, which is flags 0 to 31 of the module; flags 32 to
        // 63 keep their value through a new selection.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(g_module_flag_blocks[3][i], 0) << i;
        for (int i = 4; i < 8; ++i) EXPECT_EQ(g_module_flag_blocks[3][i], 0xFF) << i;
        EXPECT_EQ(g_module_flag_blocks[4][0], 0x5A);
        EXPECT_EQ(g_module_flags, g_module_flag_blocks[3]);
        // The start state ran inside the call, then one step of the global routines.
        EXPECT_EQ(g_calls, std::vector<std::string>{"run state 0 before the global routines"});
        EXPECT_EQ(g_event_module_state, 1);
        EXPECT_EQ(g_event_boot_state, 1);
    }
}

TEST_F(EventCoreTest, RunCallsTheModuleThenTheGlobalRoutines) {
    g_event_module = 3;
    g_event_module_state = 2;
    g_event_boot_state = 0;
    evt_run_module();
    EXPECT_EQ(g_calls, std::vector<std::string>{"run state 2 before the global routines"});
    EXPECT_EQ(g_event_boot_state, 1);
}

TEST_F(EventCoreTest, OnlyTheAdvanceRequestSetsBit7) {
    g_event_scene_flags = SCENE_FLAG_PLAYER_LOCKED;
    evt_request_next_module();
    EXPECT_EQ(g_event_scene_flags, SCENE_FLAG_PLAYER_LOCKED | SCENE_FLAG_ADVANCE_MODULE);
}

// Bit 14 of talk_id alone picks the path: 0x4012 and 0xC000 have it and go to the global handler,
// while 0xBFFF has every other bit set and still goes to the module.
TEST_F(EventCoreTest, TalksGoByBit14AndLeaveTheHandlerByteAt0xFF) {
    g_event_module = 3;
    g_event_boot_state = 1;
    struct Case {
        uint16_t talk_id;
        const char* module_call;
        int handler_calls;
        int8_t result;
    } cases[] = {
        {0x0012, "talk 1", 0, 7},
        {0x4012, nullptr, 1, 0},
        {0xC000, nullptr, 1, 0},
        {0xBFFF, "talk 1", 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.talk_id);
        g_calls.clear();
        // Cleared for each case, since the 240 left by the 0xC000 case would otherwise fail the
        // 0xBFFF case after it.
        g_script_scratch[0] = 0;
        FieldActor actor{};
        // Global handler 1 writes 240 into scratch byte 0.
        actor.script.talk_handler = 1;
        actor.script.talk_id = c.talk_id;
        EXPECT_EQ(evt_talk_to_object(&actor), c.result);
        EXPECT_EQ(g_calls.size(), c.module_call ? 1u : 0u);
        if (c.module_call) {
            EXPECT_EQ(g_calls[0], c.module_call);
        }
        EXPECT_EQ(g_script_scratch[0], c.handler_calls ? 240 : 0);
        EXPECT_EQ(actor.script.talk_handler, TALK_HANDLER_NONE);
    }
}

// Step and arrival treat 0 as not taken and pass any other answer on unchanged, sign included.
// Action differs: an answer of 0 or more is taken and reported as 1, so 9 comes back as 1, while a
// negative one goes on to the area code, whose answer is passed through as it is, such as 5.
TEST_F(EventCoreTest, HookResultsAndTheirFallBacks) {
    enum Hook { STEP, ARRIVAL, ACTION };
    struct Case {
        Hook hook;
        bool module_has_action;
        int8_t module_answer;
        int8_t area_answer;
        int32_t result;
        bool area_called;
    } cases[] = {
        {STEP, true, 0, 0, 0, true},      // not taken by either
        {STEP, true, 0, 5, 5, true},      // the area takes it
        {STEP, true, -1, 5, -1, false},   // -1 is taken, sign and all
        {STEP, true, 3, 5, 3, false},
        {ARRIVAL, true, 0, -2, -2, true},
        {ARRIVAL, true, -1, 5, -1, false},
        {ARRIVAL, true, 2, 0, 2, false},
        {ACTION, true, 0, 5, 1, false},   // 0 counts as taken
        {ACTION, true, 9, 5, 1, false},
        {ACTION, true, -1, 5, 5, true},   // negative falls through
        {ACTION, true, -128, 0, 0, true},
        {ACTION, false, 0, 4, 4, true},   // no action entry always falls through
    };
    g_event_module = 3;
    g_area_number = 44;  // has an action hook
    give_area_code(44);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hook << " " << int(c.module_answer));
        g_event_modules[3] = c.module_has_action ? &k_test_module : &k_test_module_without_action;
        g_step_answer = g_arrival_answer = g_action_answer = c.module_answer;
        g_area_answer = c.area_answer;
        g_calls.clear();
        ObjectHead mine{};
        g_current_object = &mine;
        int32_t r = 0;
        const char* area_line = nullptr;
        switch (c.hook) {
        case STEP:
            g_area_number = 36;  // has a step trigger
            give_area_code(36);
            r = evt_call_step_hook(0x20000, 0x30000);
            area_line = "area step";
            break;
        case ARRIVAL:
            g_area_number = 40;  // has an arrival trigger
            give_area_code(40);
            r = evt_call_arrival_hook(0x20000, 0x30000);
            area_line = "area arrival";
            break;
        case ACTION:
            g_area_number = 44;
            give_area_code(44);
            r = evt_call_action_hook(2, 3);
            area_line = "area action";
            break;
        }
        EXPECT_EQ(r, c.result);
        // Compares the last log entry as a string. Every case calls at least one hook, so the log
        // is not empty here; a case that reached no hook would make back() undefined.
        EXPECT_EQ(g_calls.back() == area_line, c.area_called);
        EXPECT_EQ(g_current_object, &mine);
    }
}

TEST_F(EventCoreTest, AreaFallBacksRunOnlyForTheAreasThatHaveThem) {
    g_area_answer = 1;
    for (uint16_t area : {36, 175, 185, 197}) {
        g_area_number = area;
        give_area_code(area);
        EXPECT_EQ(evt_area_step_triggers(0, 0), 1) << area;
    }
    for (uint16_t area : {37, 174, 186}) {  // 174's trigger never takes the step
        g_area_number = area;
        give_area_code(area);
        EXPECT_EQ(evt_area_step_triggers(0, 0), 0) << area;
    }
    for (uint16_t area : {40, 173}) {
        g_area_number = area;
        give_area_code(area);
        EXPECT_EQ(evt_area_arrival_triggers(0, 0), 1) << area;
    }
    g_area_number = 36;
    give_area_code(36);
    EXPECT_EQ(evt_area_arrival_triggers(0, 0), 0);
    for (const AreaActionHook& h : g_area_action_hooks) {
        g_area_number = h.area;
        give_area_code(h.area);
        EXPECT_EQ(evt_area_action_hooks(1, 1), 1) << int(h.area);
    }
    g_area_number = 110;
    give_area_code(110);
    EXPECT_EQ(evt_area_action_hooks(1, 1), 0);
    // An area with a trigger but no code answers 0.
    g_area_number = 36;
    give_area_code(0xFFFF);
    EXPECT_EQ(evt_area_step_triggers(0, 0), 0);
}

TEST_F(EventCoreTest, TriggerZoneSearch) {
    // The fourth value packs the facing in its low bits with two options: 8 accepts any facing,
    // and TRIGGER_RUN_ALONG_Z turns the run from x to z. The last value is the length in cells, so
    // x 4 with length 3 covers 4, 5 and 6.
    const TriggerZone zones[] = {
        {10, 4, 6, 0x02, 3},                        // x 4..6 at z 6, facing 2
        {10, 4, 6, 0x00, 0},                        // length 0: never
        {10, 5, 6, 0x05, 1},                        // the cell of the first, facing 5
        {11, 20, 30, TRIGGER_RUN_ALONG_Z | 8, 2},   // z 30..31 at x 20, any facing
        {10, 254, 9, 0x08, 4},                      // x 254..257: cells past 255 don't wrap
    };
    // The wanted value is the index of the matching zone in the table, or TRIGGER_NONE; count
    // limits how many zones are looked at. With facing 5 at 5,6 a count of 5 finds index 2, but a
    // count of 2 stops before it.
    struct Case {
        uint8_t count, x, z, facing;
        uint16_t area;
        uint8_t want;
    } cases[] = {
        {0, 4, 6, 2, 10, TRIGGER_NONE},
        {5, 4, 6, 2, 10, 0},
        {5, 6, 6, 2, 10, 0},
        {5, 7, 6, 2, 10, TRIGGER_NONE},
        {5, 5, 6, 5, 10, 2},        // facing 5 passes over the first for the third
        {2, 5, 6, 5, 10, TRIGGER_NONE},
        {5, 20, 31, 3, 11, 3},
        {5, 20, 32, 3, 11, TRIGGER_NONE},
        {5, 20, 31, 3, 10, TRIGGER_NONE},  // another area
        {5, 255, 9, 0, 10, 4},
        {5, 0, 9, 0, 10, TRIGGER_NONE},
        {5, 1, 9, 0, 10, TRIGGER_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.count) << " " << int(c.x) << "," << int(c.z));
        g_area_number = c.area;
        g_party_actors[0].head.facing = c.facing | 0x08;  // walking: bit 3 is not the facing
        EXPECT_EQ(evt_find_trigger_zone(zones, c.count, c.x, c.z), c.want);
    }
}

// The first case meets every condition and the others break one at a time, so each failure points
// at a single check. When the warp fires it uses up the return point and clears flag 119; when it
// does not, both stay as they were.
TEST_F(EventCoreTest, ReturnWarpNeedsEveryCondition) {
    struct Case {
        const char* what;
        uint16_t area;
        uint8_t area_flags, zone, cell;
        int32_t z;
        bool flag_119, fires;
    } cases[] = {
        {"all hold", 20, 0x40, 1, 161, 0x108000, true, true},
        {"area 187", 187, 0x40, 1, 161, 0x108000, true, false},
        {"flag 119 clear", 20, 0x40, 1, 161, 0x108000, false, false},
        {"flags not exactly 0x40", 20, 0x41, 1, 161, 0x108000, true, false},
        {"zone 2", 20, 0x40, 2, 161, 0x108000, true, false},
        {"cell 160", 20, 0x40, 1, 160, 0x108000, true, false},
        {"z just short", 20, 0x40, 1, 161, 0x107FFF, true, false},
    };
    StoryHarness world;
    world.use_map(FieldMapBuilder(8, 24));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cell is read below the half-cell line: row 17 for z 0x108000, row 16 just short.
        fld_set_attr_grid(5, 16, c.cell);
        // Rows 16 and 17 get the same cell, so the last case fails because of z and not because it
        // read a different cell.
        fld_set_attr_grid(5, 17, c.cell);
        g_gameloop_calls.clear();
        g_area_number = c.area;
        give_area_code(0xFFFF);
        g_area_flags = c.area_flags;
        g_area_entry_zone = c.zone;
        // 119 / 8 is byte 14 and 119 % 8 is bit 7, hence 0x80; the assignment also clears flags
        // 112 to 118.
        g_global_flags[119 / 8] = c.flag_119 ? 0x80 : 0;
        g_return_point = {0x120000, 0x340000, 57, 1, 0};
        g_next_area = 0;
        g_mode_request = REQUEST_NONE;
        EXPECT_EQ(evt_area_step_triggers(0x50000, c.z), c.fires ? 1 : 0);
        const bool requested = g_mode_request == REQUEST_AREA_CHANGE && g_next_area == 57 &&
                               g_next_area_x == 0x120000 && g_next_area_z == 0x340000 &&
                               g_area_entry_index == 4;
        EXPECT_EQ(requested, c.fires);
        EXPECT_EQ(g_return_point.stored, c.fires ? 0 : 1);
        EXPECT_EQ(sys_test_flag(g_global_flags, 119), c.flag_119 && !c.fires ? 1 : 0);
    }
}

}  // namespace

namespace {

// Only module 17 has a data file; the others name an empty entry and load nothing.
TEST(EventModuleDataTest, SelectingModule17LoadsItsFile) {
    char dir[] = "/tmp/tarn_scena_XXXXXX";
    // mkdtemp replaces the X's in place, which is why the path is a writable array and is copied
    // into root only afterwards.
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string root = dir;
    std::filesystem::create_directory(root + "/DAT");
    g_drive_prefix = root + "/";
    ASSERT_TRUE(DatWriter().copy(0x100, {7, 8, 9}).write(root + "/DAT/SCENA17.DAT"));
    std::memset(g_data_image, 0, DATA_IMAGE_SIZE);
    sys_clear_game_state();

    // Module 16 goes first, on a zeroed image: after module 17 the 7 would already be there and
    // the check could not show that nothing was loaded.
    evt_select_module(16);
    EXPECT_EQ(g_data_image[0x100], 0);
    evt_select_module(17);
    EXPECT_EQ(g_data_image[0x100], 7);
    EXPECT_EQ(g_data_image[0x102], 9);

    plat_close_all_files();
    g_drive_prefix.clear();
    std::filesystem::remove_all(root);
}

}  // namespace
