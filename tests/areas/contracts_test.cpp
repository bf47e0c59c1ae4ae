// The ways into area code: choice handlers through the message window, callouts and behaviours
// through the callout table, the entry hook, the story's step, arrival and action fall-backs.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "core/flow/game_loop.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/party/item_use.h"
#include "core/ui/message_window.h"
#include "events/event_core.h"
#include "field/actors/field_actor.h"
#include "field/story_names.h"
#include "platform/dispatch.h"
#include "support/kits/area_kit.h"
#include "support/builders/glyph_encoder.h"
#include "support/doubles/story_doubles.h"

namespace {

std::vector<int> g_answers;
uint16_t g_next;

void recording_choice() {
    g_answers.push_back(g_message_choice);
    g_message_id = g_next;
}

void leaves_message_id() { g_answers.push_back(g_message_choice); }

void store_choice() { area_choice_store(1, 11, 22); }

class AreaContractTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_answers.clear();
        g_next = MESSAGE_NONE;
        std::memset(g_script_scratch, 0, sizeof g_script_scratch);
        story_doubles_reset();
    }
};

TEST_F(AreaContractTest, QuestionsReachTheAreaTableOnlyBelow0x80) {
    struct Case {
        uint8_t handler;
        bool with_table;
        int downs;
        std::vector<int> answers;  // what the area's handlers 0 and 5 saw
    };
    const Case cases[] = {
        {5, true, 2, {2}},
        {0x80, true, 0, {}},    // a built-in kind, never entry 0x80 & 0x7F
        {0x85, true, 1, {}},
        {0x95, true, 0, {}},    // no such kind: the message ends
        {5, false, 0, {}},      // no table: the message ends
    };
    for (const Case& c : cases) {
        SetUp();
        AreaKit kit(30);
        kit.choices[5] = recording_choice;
        kit.choices[0] = recording_choice;
        kit.with_choices = c.with_table;
        kit.install();
        kit.area_message(0, area_kit_question(c.handler, 0x03));
        kit.ask(0);
        kit.answer(c.downs);
        kit.run_message_out();
        EXPECT_EQ(g_answers, c.answers) << int(c.handler) << "/" << c.with_table;
        // Answered and closed, or ended without a question (kind 0x85 goes on to message 1).
        if (c.handler == 0x85) continue;
        EXPECT_TRUE(g_message_window.text_state == MSG_STATE_END || (g_message_flags & MSG_FINISHED)) << int(c.handler);
    }
}

TEST_F(AreaContractTest, TheNextMessageClosesShowsOrAsksAgain) {
    // 0xFFFF closes the window; a message number is shown in it; leaving the word asks again.
    {
        AreaKit kit(30);
        kit.choices[1] = recording_choice;
        kit.install();
        kit.area_message(0, area_kit_question(1, 0x02));
        kit.ask(0);
        ASSERT_TRUE(kit.answer(0));
        for (int i = 0; i < 40 && !(g_message_flags & MSG_FINISHED); ++i) kit.press();
        EXPECT_TRUE(g_message_flags & MSG_FINISHED);
    }
    {
        SetUp();
        AreaKit kit(30);
        kit.choices[1] = recording_choice;
        g_next = 1;
        kit.install();
        kit.area_message(0, area_kit_question(1, 0x02));
        kit.area_message(1, glyph_text("N"));
        kit.ask(0);
        ASSERT_TRUE(kit.answer(1));
        kit.run_message_out();
        EXPECT_EQ(g_message_id, 1);
        EXPECT_FALSE(g_message_flags & MSG_FINISHED);
    }
    {
        SetUp();
        AreaKit kit(30);
        kit.choices[1] = leaves_message_id;
        kit.install();
        kit.area_message(0, area_kit_question(1, 0x02));
        kit.ask(0);
        ASSERT_TRUE(kit.answer(1));
        ASSERT_TRUE(kit.answer(0));  // the same question again
        EXPECT_EQ(g_answers, (std::vector<int>{1, 0}));
    }
}

TEST_F(AreaContractTest, StoreAnswersThroughTheWindow) {
    struct Case {
        uint8_t answers;
        int downs;
        uint8_t stored;
    };
    // The second of two answers stores the second value; the third of three stores nothing.
    const Case cases[] = {{0x02, 0, 11}, {0x02, 1, 22}, {0x03, 2, 0}};
    for (const Case& c : cases) {
        SetUp();
        AreaKit kit(31);
        kit.choices[0] = store_choice;
        kit.install();
        kit.area_message(0, area_kit_question(0, c.answers));
        kit.ask(0);
        ASSERT_TRUE(kit.answer(c.downs));
        for (int i = 0; i < 40 && !(g_message_flags & MSG_FINISHED); ++i) kit.press();
        EXPECT_EQ(g_script_scratch[1], c.stored) << c.downs;
        EXPECT_TRUE(g_message_flags & MSG_FINISHED) << c.downs;
    }
}

// ---------------------------------------------------------------------------------------------
// Callouts through the real move-script interpreter.

int g_wait_frames;
int g_callout_1_runs;
uint8_t g_wait_flags[4];
void waits_three_frames() {
    if (++g_wait_frames < 3) g_script_context->program_counter -= 2;
}
void counts() { ++g_callout_1_runs; }
void skips_two() { g_script_context->program_counter += 2; }
void waits_for_flag_9() { area_callout_wait_flag(g_wait_flags, 9); }
void spawns_or_waits() {
    const AreaEffectSpawn spawn{42, AREA_FX_POSITION, 0x30000, 0x48000, 0, 0, 0, 0, 0};
    area_callout_spawn_effect(spawn, true);
}

// How many frames a frame callout holds the script on itself, and where it goes on: the
// interpreter adds 2 to the program counter the callout left.
TEST_F(AreaContractTest, AFrameCalloutHoldsTheInterpreterWhileItMovesBackAndSkipsWhatItSkips) {
    struct Case {
        const char* name;
        AreaRoutine callout;
        std::function<void()> hold;     // before the frames: what keeps the callout waiting
        std::function<void()> release;  // after `held` frames: what lets it go on
        int held;                       // frames the callout runs again on itself
        std::vector<std::string> next;  // the frame after it went on
    };
    const Case cases[] = {
        {"wait flag", waits_for_flag_9, [] { g_wait_flags[1] = 0; }, [] { g_wait_flags[1] = 0x02; }, 4,
         {"command 0x51"}},
        {"spawn with wait",
         spawns_or_waits,
         [] {
             std::memset(g_effect_objects, 0, sizeof g_effect_objects);
             for (EffectObject& e : g_effect_objects) e.flags = OBJ_ACTIVE;
         },
         [] { g_effect_objects[7].flags = 0; },
         3,
         {"command 0x51"}},
        {"skip 2", skips_two, [] {}, [] {}, 0, {"command 0x53"}},
        {"counts itself", waits_three_frames, [] { g_wait_frames = 0; }, [] {}, 2, {"command 0x51"}},
    };
    for (const Case& c : cases) {
        AreaKit kit(7);
        kit.routines[0] = c.callout;
        kit.install();
        kit.script({0xDE, 0, 0x51, 0x52, 0x53, 0xFF});
        c.hold();
        for (int f = 0; f < c.held; ++f) {
            EXPECT_EQ(kit.interpreter_frame(), (InterpreterLog{"callout 0"})) << c.name << " frame " << f;
            EXPECT_EQ(kit.state.program_counter, 0) << c.name;
        }
        c.release();
        EXPECT_EQ(kit.interpreter_frame(), (InterpreterLog{"callout 0"})) << c.name;
        EXPECT_EQ(kit.interpreter_frame(), c.next) << c.name;
    }
    EXPECT_EQ(g_effect_objects[7].slot, 42);  // the spawn that waited took the freed slot
}

TEST_F(AreaContractTest, ControlCalloutsRunBeforeTheFramesCommandAndMaySkipBytes) {
    g_callout_1_runs = 0;
    AreaKit kit(7);
    kit.routines[1] = counts;
    kit.routines[2] = skips_two;
    kit.install();
    // The skip jumps over the second 0x03 1; the pauses are the frames' commands.
    kit.script({0x03, 1, 0x03, 2, 0x03, 1, 0x51, 0x52, 0xFF});
    EXPECT_EQ(kit.interpreter_frame(), (InterpreterLog{"callout 1", "callout 2", "command 0x51"}));
    EXPECT_EQ(g_callout_1_runs, 1);
    EXPECT_EQ(kit.interpreter_frame(), (InterpreterLog{"command 0x52"}));
    EXPECT_EQ(kit.interpreter_frame(), (InterpreterLog{"end"}));
    EXPECT_TRUE(kit.script_ended());
}

TEST_F(AreaContractTest, AFrameCalloutEndsTheFrameAndMayTurnTheObject) {
    AreaKit kit(7);
    kit.routines[0] = [] { g_current_object->facing = 6; };
    kit.routines[1] = counts;
    kit.install();
    g_callout_1_runs = 0;
    kit.script({0xDE, 0, 0x03, 1, 0xFF});
    kit.object.facing = 1;
    EXPECT_EQ(kit.interpreter_frame(), (InterpreterLog{"callout 0"}));
    EXPECT_EQ(kit.object.facing & 7, 6);
    EXPECT_EQ(g_callout_1_runs, 0);  // not in the frame of the callout
    EXPECT_EQ(kit.interpreter_frame(), (InterpreterLog{"callout 1", "end"}));
}

TEST_F(AreaContractTest, BehaviourRunsFromTheCalloutTableUntilItEndsItself) {
    g_callout_1_runs = 0;
    AreaKit kit(7);
    kit.routines[1] = counts;
    kit.routines[3] = area_end_npc_behaviour;
    kit.install();
    FieldActor actor{};
    actor.script.flags = SCRIPT_BEHAVIOUR | SCRIPT_TALKED_TO;
    actor.behaviour = 0x81;  // the high bit is not part of the index
    kit.behaviour_frame(actor);
    kit.behaviour_frame(actor);
    EXPECT_EQ(g_callout_1_runs, 2);
    actor.behaviour = 3;
    kit.behaviour_frame(actor);
    EXPECT_EQ(actor.script.flags, SCRIPT_TALKED_TO);
    actor.behaviour = 1;
    kit.behaviour_frame(actor);
    EXPECT_EQ(g_callout_1_runs, 2);
}

// ---------------------------------------------------------------------------------------------
// Entry hook, story fall-backs, handler state

TEST_F(AreaContractTest, AnAbsentEntryHookLoadsAsTheNoOp) {
    auto load = [](AreaRoutine hook) {
        AreaKit kit(12);
        kit.code.entry_hook = hook;
        kit.install();
        g_game_state = GameState{};
        area_run_entry_hook();
        std::vector<uint8_t> after(sizeof g_game_state);
        std::memcpy(after.data(), &g_game_state, sizeof g_game_state);
        return after;
    };
    EXPECT_EQ(load(nullptr), load(plat_noop));
}

std::vector<std::string> g_hook_calls;
int8_t action_hook(int32_t x, int32_t z) {
    g_hook_calls.push_back("action " + std::to_string(x) + "," + std::to_string(z));
    return 1;
}
int8_t step_trigger(int32_t x, int32_t z) {
    g_hook_calls.push_back("step " + std::to_string(x >> 16) + "," + std::to_string(z >> 16));
    return -1;
}
int8_t arrival_trigger(int32_t, int32_t) {
    g_hook_calls.push_back("arrival");
    return 2;
}

TEST_F(AreaContractTest, StoryFallBacksReachTheListedAreasThroughTheRegistry) {
    struct Case {
        uint16_t area;
        int32_t action, step, arrival;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {44, 1, 0, 0, {"action 9,61"}},                 // first record of the action list
        {36, 0, -1, 0, {"step 3,4"}},
        {40, 0, 0, 2, {"arrival"}},
        {5, 0, 0, 0, {}},                               // tables, but in none of the lists
    };
    for (const Case& c : cases) {
        g_hook_calls.clear();
        AreaKit kit(c.area);
        kit.code.action_hook = action_hook;
        kit.code.step_trigger = step_trigger;
        kit.code.arrival_trigger = arrival_trigger;
        kit.install();
        g_area_flags = 0;
        EXPECT_EQ(evt_area_action_hooks(9, 61), c.action) << c.area;
        EXPECT_EQ(evt_area_step_triggers(3 << 16, 4 << 16), c.step) << c.area;
        EXPECT_EQ(evt_area_arrival_triggers(3 << 16, 4 << 16), c.arrival) << c.area;
        EXPECT_EQ(g_hook_calls, c.calls) << c.area;
    }
    // An area without code in the registry answers 0 everywhere.
    g_area_number = 6;
    EXPECT_EQ(area_code_tables(6), nullptr);
    EXPECT_EQ(evt_area_action_hooks(9, 61), 0);
    EXPECT_EQ(area_code_tables(AREA_COUNT), nullptr);
}

TEST_F(AreaContractTest, EnteringTheGameClearsTheHandlerState) {
    g_area_handler_state[0] = 5;
    g_area_handler_state[1] = 6;
    sys_mode_enter_game();
    EXPECT_EQ(g_area_handler_state[0], 0);
    EXPECT_EQ(g_area_handler_state[1], 0);
}

}  // namespace
