/*
 * Drives battle start-up and the phase flow through a BattleHarness and checks the globals,
 * windows and trace lines they leave behind. Each test builds a fresh harness, adds members and,
 * where foes are wanted, enemy data and encounter slots, then calls a flow routine directly or
 * runs whole frames. Flow hooks are watched through record_hook, which shares two file-level
 * variables with the tests that install it. Nearly all the state is global, so the set-up has to
 * stand before the first frame or routine call.
 */
#include "battle/flow/battle_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "battle/battle.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_tasks.h"
#include "battle/actors/enemy_setup.h"
#include "core/data/area_state.h"
#include "core/party/item_use.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "field/actors/field_actor.h"
#include "field/party/party_actor.h"
#include "support/kits/battle_harness.h"
#include "support/doubles/gameloop_doubles.h"

namespace {

// File-level because a hook receives nothing but the point, so it cannot be handed a test's own
// list. The list keeps growing until a test clears it.
std::vector<uint8_t> g_hook_points;
uint8_t g_hook_answer;
uint8_t record_hook(uint8_t point) {
    g_hook_points.push_back(point);
    return g_hook_answer;
}

// Matches a part of a line, so a short text is a broad one: "load" finds a load of any number,
// which makes the negative check below cover them all.
bool has_line(const std::vector<std::string>& trace, const std::string& text) {
    return std::any_of(trace.begin(), trace.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(BattleInit, LowHpBitFollowsAQuarterOfMaxHp) {
    BattleHarness h;
    h.member(0, 0, 24, 100).status = 0x2000;  // 24 < 25: keeps it
    h.member(1, 1, 25, 100).status = 0x2000;  // 25: loses it
    h.member(2, 2, 10, 43);                   // 10 < 10.75 rounds to 10: none
    btl_battle_init();
    EXPECT_EQ(g_party_actors[0].character.status, 0x2000);
    EXPECT_EQ(g_party_actors[1].character.status, 0);
    EXPECT_EQ(g_party_actors[2].character.status, 0);
    EXPECT_EQ(g_party_living, 3);
    EXPECT_EQ(g_battle_round, 1u);
    // The icons start at size 8; the intro tests below expect 0 once the zoom has ended.
    EXPECT_EQ(g_command_icon_size[0], 8);
    EXPECT_EQ(g_battle_subphase, 1);
}

TEST(BattleInit, RandomBattleLoadsTheAreaEnemyFileAndCallsNoFlowHook) {
    BattleHarness h;
    h.member(0, 0, 50, 50);
    h.enemy_data(0, 1, 30);
    h.encounter(0, 0);
    g_area_number = 12;
    h.expect_load(349 + 12);
    // The recorder would note a call at any point, so an empty list after 30 frames shows that
    // formation 0 reached phase 1 without it.
    g_battle_hooks.flow = record_hook;  // left from an earlier battle
    g_hook_points.clear();
    h.run_frames(30);
    EXPECT_TRUE(has_line(h.trace, "load 361")) << h.dump();
    EXPECT_TRUE(g_hook_points.empty());
    EXPECT_EQ(g_battle_phase, 1) << h.dump();
}

// The scripted formation's set-up installs the flow hook; point 6 ends the init (formation 1's
// hook then forbids member 0 items and observing) and point 3 comes before every phase routine
// outside phase 0. A random battle never calls it.
TEST(BattleFlow, ScriptedBattleCallsTheFlowHookAtInitAndBeforeEveryLaterPhaseStep) {
    BattleHarness h;
    h.member(0, 0, 50, 50);
    h.expect_load(349);
    g_area_number = 0;
    g_battle_formation = 1;
    h.run_frames(2);
    EXPECT_TRUE(g_party_actors[0].flag_word & 0x2);
    EXPECT_FALSE(has_line(h.trace, "load")) << h.dump();

    // Swapped in after the two frames, because the formation's set-up installs its own hook and
    // would replace the recorder.
    g_battle_hooks.flow = record_hook;
    g_hook_answer = 0;
    g_hook_points.clear();
    g_battle_phase = 3;
    g_battle_subphase = 4;  // next actor, waiting for the done bit
    btl_flow_step();
    // Comparing the whole list checks the count too: one flow step makes exactly one hook call.
    EXPECT_EQ(g_hook_points, std::vector<uint8_t>{FLOW_EVERY_STEP});
    EXPECT_EQ(btl_call_flow_hook(FLOW_ROUND_END), 0);

    // The recorder stays installed, so the formation number alone decides here: with 0 both the
    // flow step and the direct call pass the hook by, and the direct call still answers 0.
    g_battle_formation = 0;
    g_hook_points.clear();
    btl_flow_step();
    EXPECT_EQ(btl_call_flow_hook(FLOW_ROUND_END), 0);
    EXPECT_TRUE(g_hook_points.empty());
}

// Each row runs one frame with one possible reason to hold the flow. The hold bit stops every
// phase tried, while an open message or a centre caption stops phase 3 but not phase 5. Whatever
// the flow does, the party, enemy, scenery and caption passes must leave their marks.
TEST(BattleFlow, HeldFlowStillRunsEveryObjectPassAndPhaseFiveIgnoresMessageAndCaption) {
    struct Case {
        const char* what;
        uint16_t flags;
        bool message;
        uint8_t captions;
        uint8_t phase;
        bool steps;
    };
    const Case cases[] = {
        {"free", 0, false, 0, 3, true},
        {"hold bit", 0x0002, false, 0, 3, false},
        {"message", 0, true, 0, 3, false},
        {"centre caption", 0, false, 0x2, 3, false},
        {"other caption", 0, false, 0x1, 3, true},
        {"message in phase 5", 0, true, 0, 5, true},
        {"caption in phase 5", 0, false, 0x2, 5, true},
        {"hold bit in phase 5", 0x0002, false, 0, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BattleHarness h;
        gameloop_doubles_reset();
        g_battle_phase = c.phase;
        g_battle_subphase = 4;  // phase 3: the next actor, which goes to the pick once it runs
        // The done bit is set in every row, so the wait in subphase 4 is already over and a flow
        // that stays put was stopped by the row's own condition.
        g_battle_flags = static_cast<uint16_t>(c.flags | BF_ACTION_DONE);
        g_caption_kinds_running = c.captions;
        if (c.message) sys_open_menu_window(0, 0);
        g_enemy_combatants[0].head.flags = OBJ_ACTIVE;  // species 0 in its start state
        btl_set_caption_slot(7, 1, 0, 0, 30, k_text_end);
        // The field's scenery stays drawn behind a random battle; its people do not.
        for (int i : {0, 1}) {
            // Actor 0 has kind 7, the scenery, and actor 1 kind 3, a person. The odd depth key is
            // a marker: a drawing pass that handles the actor overwrites it or sets the off-screen
            // bit.
            g_field_actors[i] = FieldActor{};
            g_field_actors[i].head.flags = OBJ_ACTIVE;
            g_field_actors[i].head.kind = i == 0 ? 7 : 3;
            g_field_actors[i].head.depth_key = 0xBEEF;
        }
        auto queued = [](const FieldActor& a) {
            return (a.head.flags & OBJ_OFF_SCREEN) || a.head.depth_key != 0xBEEF;
        };
        h.frame();
        // Phase 5's common end takes its first step at once.
        if (c.phase == 5)
            EXPECT_EQ(g_battle_step, c.steps ? 1 : 0);
        else
            EXPECT_EQ(g_battle_subphase, c.steps ? 0 : 4);
        // The pass moves this pointer along the party actors, so it rests on the last slot, 2,
        // when the pass is complete.
        EXPECT_EQ(g_party_member_current, &g_party_actors[2]);  // the party actors' pass ran
        EXPECT_EQ(g_enemy_combatants[0].head.mode, 1) << "the enemy runner took species 0 past its start";
        EXPECT_TRUE(queued(g_field_actors[0]));
        EXPECT_FALSE(queued(g_field_actors[1]));
        // Zeroed by hand so that the two active field actors do not outlast the row.
        std::memset(g_field_actors, 0, sizeof g_field_actors);
        EXPECT_EQ(g_captions[7].frames, 29) << "the captions ran";
        sys_close_all_menu_windows();
    }
}

TEST(BattleFlow, IntroOpensTheWindowsAndReachesCommandInput) {
    BattleHarness h;
    h.member(0, 0, 50, 50);
    h.member(1, 1, 50, 50);
    h.enemy_data(0, 1, 30);
    h.encounter(0, 0);
    g_encounter_result = 1;
    // The status panel slides in, the icons zoom in, the first-strike message shows its 48 frames.
    ASSERT_TRUE(h.run_until([] { return g_battle_phase == 1; }, 120));
    // The message alone takes 48 frames and the slides come on top, so a smaller count would mean
    // that the flow did not wait for it.
    EXPECT_GT(h.frames_run, 48);
    EXPECT_TRUE(has_line(h.trace, "message 2,48")) << h.dump();
    // Result 1 picks system text 22, and the ambush test's result 2 picks 23.
    EXPECT_EQ(g_battle_messages[0].text, sys_system_text(22));
    EXPECT_TRUE(has_line(h.trace, "window 14 type 3 state 5 sub 1"));
    EXPECT_TRUE(has_line(h.trace, "window 3 type 3 state 2 sub 1"));
    EXPECT_TRUE(has_line(h.trace, "window 4 type 3 state 3 sub 0"));
    EXPECT_EQ(g_menu_windows[1].y, 200);
    EXPECT_EQ(g_menu_windows[20].state, 7);
    EXPECT_EQ(g_menu_windows[20].sub_state, 3) << "the message window slides out as the input begins";
    EXPECT_EQ(g_menu_windows[12].bytes[2], 3);  // the enemy's name panel
    EXPECT_EQ(g_menu_windows[2].sub_state, 1) << "the command icons have zoomed in";
    EXPECT_EQ(g_command_icon_size[6], 0);
    // Status icons for the present, placeholders for the absent.
    for (int k = 0; k < 11; k++) {
        SCOPED_TRACE(k);
        // The index is a combatant id: 0 to 2 are party slots and 3 onwards enemy slots, so the
        // two members and the enemy in slot 0 are 0, 1 and 3. Absent slots keep an active task
        // too, of type 0.
        bool present = k == 0 || k == 1 || k == 3;
        EXPECT_EQ(task_type(g_battle_tasks[k].head), present ? 6 : 0);
        EXPECT_TRUE(g_battle_tasks[k].head.flags & OBJ_ACTIVE);
    }
}

TEST(BattleFlow, AmbushIntroSkipsTheCommandWindowSlide) {
    BattleHarness h;
    h.member(0, 0, 50, 50);
    h.enemy_data(0, 1, 30);  // a foe: without one the battle is won before its first round
    h.encounter(0, 0);
    g_encounter_result = 2;
    h.run_frames(3);
    EXPECT_EQ(g_battle_step, 1);  // waits for the status window
    // The limit of 12 frames is part of the check: a wait for the command window's slide would
    // hold the step back.
    ASSERT_TRUE(h.run_until([] { return g_battle_step == 3; }, 12));
    EXPECT_EQ(g_menu_windows[1].sub_state, 1);
    ASSERT_TRUE(h.run_until([] { return g_battle_phase == 1; }, 80));
    EXPECT_EQ(g_command_icon_size[0], 0);
    EXPECT_EQ(g_menu_windows[2].sub_state, 2);
    EXPECT_TRUE(has_line(h.trace, "message 2,48")) << h.dump();
    EXPECT_EQ(g_battle_messages[0].text, sys_system_text(23));
    EXPECT_TRUE(has_line(h.trace, "window 3 type 3 state 2 sub 2"));
}

TEST(BattleFlow, HooksAreEmptyRoutinesBeforeAScriptInstallsThem) {
    BattleHarness h;
    h.member(0, 0, 50, 50);
    // Cleared to null so that the init has to fill in all three. The asserts stop the test before
    // a null hook could be called.
    g_battle_hooks = BattleHooks{};
    btl_battle_init();
    ASSERT_NE(g_battle_hooks.victory, nullptr);
    ASSERT_NE(g_battle_hooks.teardown, nullptr);
    ASSERT_NE(g_battle_hooks.flow, nullptr);
    g_battle_hooks.victory();
    g_battle_hooks.teardown();
    EXPECT_EQ(g_battle_hooks.flow(2), 0);
}

TEST(BattleHarnessTest, FirstFramesOfARandomBattle) {
    BattleHarness h;
    h.member(0, 0, 50, 50);
    h.member(1, 3, 10, 60);
    h.enemy_data(0, 1, 30);
    h.enemy_data(1, 2, 40);
    h.encounter(0, 0);
    h.encounter(1, 1);
    h.expect_load(349);
    g_area_number = 0;
    h.run_frames(40);  // the status panel slides in and the command icons zoom in first
    std::string dump = h.dump();
    // The first two numbers follow phase and subphase: 0.1 is the state btl_battle_init leaves,
    // and 1.0 is the start of the next phase.
    EXPECT_NE(dump.find("[1] flow 0.1.0.0.0"), std::string::npos) << dump;
    EXPECT_NE(dump.find("[1] load 349"), std::string::npos) << dump;
    EXPECT_NE(dump.find("flow 1.0.0.0.0"), std::string::npos) << dump;
    std::printf("%s", dump.c_str());
}

}  // namespace
