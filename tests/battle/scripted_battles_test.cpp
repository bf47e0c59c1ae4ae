// The scripted battles: every formation's end as the story sees it, and the formations that
// script the battle itself (the forced ability, the round limit, the duel, the tutorial, the
// waiting ally of formation 16).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "battle/actors/enemy_actions.h"
#include "battle/actors/enemy_behaviour.h"
#include "battle/actors/enemy_setup.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_flow.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/battle_tables.h"
#include "battle/rules/combatants.h"
#include "battle/scripted/script_tables.h"
#include "battle/scripted/scripted.h"
#include "battle/species/boss_memory.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/party/party_actor.h"
#include "platform/input.h"
#include "support/kits/species_battle.h"

namespace {

constexpr int FIELD_ENEMIES = 8;
constexpr int FIRST_FIELD_ENEMY_ACTOR = 10;

enum FieldEnemy : char { HIDDEN = '-', SHOWN = 's', REMOVED = 'r' };

std::string field_enemies() {
    std::string s;
    for (int k = 0; k < FIELD_ENEMIES; k++) {
        const ObjectHead& h = g_field_actors[FIRST_FIELD_ENEMY_ACTOR + k].head;
        s += h.flags == 0 ? REMOVED : (h.flags & OBJ_HIDDEN) ? HIDDEN : SHOWN;
    }
    return s;
}

// Three inert enemies (species byte 0: no behaviour in a scripted battle) of formation f, with
// eight field enemies standing for its list, all hidden while the battle runs.
struct Formation {
    BattleHarness h;
    explicit Formation(uint8_t f) {
        for (int i = 0; i < 3; i++) h.member(i, static_cast<uint8_t>(i), 50, 50);
        h.store_records();
        for (int i = 0; i < 3; i++) {
            EnemyData& d = h.enemy_data(i, static_cast<uint8_t>(10 + i), 100);
            d.experience = 40;
            for (uint8_t* record : d.conditions) record[0] = 0xFF;
        }
        h.group_row(btl_formation(f).group_row, {0, 1, 2});
        for (int k = 0; k < FIELD_ENEMIES; k++) h.field_enemy(FIRST_FIELD_ENEMY_ACTOR + k, static_cast<uint8_t>(k));
        g_module_flags = g_module_flag_blocks[0];
        g_battle_formation = f;
        g_battle_mode_flags = btl_formation(f).mode_flags;
        btl_battle_init();
        for (int k = 0; k < FIELD_ENEMIES; k++) g_field_actors[FIRST_FIELD_ENEMY_ACTOR + k].head.flags |= OBJ_HIDDEN;
    }
};

// A button every other frame from now on: every wait for a press or a hold passes.
void keep_pressing(BattleHarness& h, int frames) {
    std::vector<uint16_t> words(static_cast<size_t>(h.frames_run), 0);
    for (int i = 0; i < frames; i++) words.push_back(i % 2 == 0 ? PAD_CROSS : 0);
    h.pad_script(words);
}

constexpr int SAME = -1;
constexpr uint8_t VICTORY = 0x02, DEFEAT = 0x01, SCRIPTED = 0x04;

struct Case {
    uint8_t f;
    uint8_t over;
    uint8_t end;         // battle end sub-phase: 1 victory, 2 defeat, 3 escape
    int scratch = SAME;  // byte 0 of g_script_scratch (0x40 before)
    int substep = SAME;  // g_scene_substep (10 before, scene step 3)
    int cast = SAME;     // g_battle_return_cast (0xEE before), with mode flag 0x80
    int music = SAME;    // g_current_music (0x99 before)
    const char* enemies = "--------";  // field enemies 0..7 after the tear-down (defeats: none)
    int step = SAME;
};

TEST(ScriptedBattles, EveryFormationEndsForTheStory) {
    const Case cases[] = {
        {1, VICTORY, 3, SAME, 11, SAME, SAME, "------ss"},
        {1, DEFEAT, 3, SAME, 50, SAME, SAME, "------ss", 6},
        {2, VICTORY, 1, 0x24, SAME, SAME, 0x1B, "r-------"},
        {2, DEFEAT, 2},
        {3, SCRIPTED, 1, 0x6D, SAME, SAME, 0x18, "s-------"},
        {4, VICTORY, 3, SAME, 11, SAME, SAME, "ss------"},
        {4, DEFEAT, 3, SAME, SAME, 7, SAME, "ss------"},
        {5, DEFEAT, 3, SAME, SAME, 8, SAME, "--ss----"},
        {6, VICTORY, 3, SAME, 11, SAME, SAME, "----ss--"},
        {7, VICTORY, 3, SAME, 11, 2, 4, "ss------"},
        {7, DEFEAT, 3, SAME, 50, 6, SAME, "ss------", 6},
        {8, VICTORY, 1, 0x11, SAME, SAME, SAME, "s-------"},
        {9, VICTORY, 1, 0x20, SAME, SAME, SAME, "-s------"},
        {10, VICTORY, 1, 0x30, SAME, SAME, SAME, "--s-----"},
        {11, VICTORY, 1, 0x44, SAME, SAME, SAME, "---s----"},
        {12, VICTORY, 1, 0x23},
        {13, VICTORY, 1, 0x32, SAME, SAME, SAME, "ss------"},
        {13, SCRIPTED, 3, 0x32, SAME, 3, SAME, "ss------"},
        {14, VICTORY, 1, 0x0C, SAME, SAME, SAME, "r-------"},
        {15, VICTORY, 1, 0x4B, SAME, SAME, SAME, "-r------"},
        {16, VICTORY, 1, 0x14, SAME, 6, 0x31},
        {16, SCRIPTED, 3, 0x50, SAME, 7, 0x31, "sss-----"},
        {17, VICTORY, 1, 0x14, SAME, SAME, SAME, "s-------"},
        {18, VICTORY, 1, SAME, 27, SAME, SAME, "s--ss---"},
        {19, VICTORY, 1, SAME, 35, SAME, SAME, "-s-ss---"},
        {20, VICTORY, 1, SAME, 41, SAME, SAME, "--sss---"},
        {21, VICTORY, 1, 10, SAME, SAME, SAME, "srr-----"},
        {22, DEFEAT, 3, 0x0C, SAME, 3, 0x6A, "s-------"},
        {23, VICTORY, 1, 10, SAME, SAME, SAME, "rrr-----"},
        {24, VICTORY, 1, 5, SAME, SAME, 0x44, "---r----"},
        {25, VICTORY, 3, SAME, 4},
        {26, SCRIPTED, 3, 4},
        {27, SCRIPTED, 3, SAME, 20, SAME, SAME, "-ss-----"},
        {28, VICTORY, 1, 0x1E, SAME, SAME, SAME, "r-------"},
        {29, VICTORY, 1, SAME, 28, SAME, 0x62, "r-------"},
        {29, DEFEAT, 2},
        {30, VICTORY, 1, 0x41, 12, SAME, 0x5A, "rrr-----"},
        {31, VICTORY, 1, SAME, 20, SAME, SAME, "s-------"},
        {31, DEFEAT, 2},
        {32, VICTORY, 1, SAME, 14, SAME, 0x6B, "s-------"},
        {33, SCRIPTED, 1, SAME, 8, SAME, SAME, "r-------"},
        {34, VICTORY, 1, SAME, 11, SAME, SAME, "s-------"},
        {35, VICTORY, 1, SAME, 21},
        {36, VICTORY, 1, SAME, 8},
        {37, VICTORY, 1, SAME, 28},
        {38, VICTORY, 1, 5, 32, SAME, 0x77},
        {39, VICTORY, 1, SAME, 5}, {40, VICTORY, 1, SAME, 5}, {41, VICTORY, 1, SAME, 5},
        {42, VICTORY, 1, SAME, 5}, {43, VICTORY, 1, SAME, 5}, {44, VICTORY, 1, SAME, 5},
        {45, VICTORY, 1, SAME, 5}, {46, VICTORY, 1, SAME, 5}, {47, VICTORY, 1, SAME, 5},
        {48, VICTORY, 1, SAME, 5},
        {49, VICTORY, 1, SAME, 10},
        {50, VICTORY, 1, SAME, 16, SAME, 0x8C},
        {51, VICTORY, 1, SAME, 15},
        {52, VICTORY, 1, SAME, 26, SAME, SAME, "s-------"},
        {53, VICTORY, 1, SAME, 38},
        {54, VICTORY, 1, 0x32},
        {55, VICTORY, 3, SAME, 15, SAME, 255, "s-------"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("formation " + std::to_string(c.f) + " over " + std::to_string(c.over));
        Formation b(c.f);
        g_script_scratch[0] = 0x40;
        g_scene_step = 3;
        g_scene_substep = 10;
        g_battle_return_cast = 0xEE;
        g_current_music = 0x99;
        const bool end_cast_before = (g_battle_mode_flags & 0x80) != 0;
        if (c.f == 27) g_battle_script_work |= 0x4;  // a member struck
        // The forced ability's mark on member 0 is the dragon form's bit: the end would wait for
        // a change back that the form's end (another part) carries out.
        g_party_actors[0].flag_word &= ~0x2u;
        g_battle_over = c.over;
        g_battle_phase = 5;
        g_battle_subphase = g_battle_step = 0;
        ASSERT_TRUE(b.h.run_until([] { return g_battle_subphase != 0; }, 20));
        EXPECT_EQ(g_battle_subphase, c.end);
        EXPECT_EQ(g_script_scratch[0], c.scratch == SAME ? 0x40 : c.scratch);
        EXPECT_EQ(g_scene_substep, c.substep == SAME ? 10 : c.substep);
        EXPECT_EQ(g_scene_step, c.step == SAME ? 3 : c.step);
        EXPECT_EQ(g_current_music, c.music == SAME ? 0x99 : c.music);
        // The end cast script is the victory hook's or the tear-down's.
        auto cast_set = [&] {
            EXPECT_EQ(g_battle_return_cast, c.cast == SAME ? 0xEE : c.cast);
            EXPECT_EQ((g_battle_mode_flags & 0x80) != 0, c.cast != SAME || end_cast_before);
        };
        if (c.end == 2) {
            cast_set();
            continue;  // the game-over screen: no tear-down
        }
        keep_pressing(b.h, 600);
        ASSERT_TRUE(b.h.run_until([] { return g_battle_phase == 0 || (g_battle_subphase == 4 && g_battle_step == 2); }, 600));
        EXPECT_EQ(field_enemies(), c.enemies);
        cast_set();
    }
}

// A battle whose end no hook chooses (bit 0x04 of a script alone, here in a random battle) takes
// the escape end: the common end runs once, and the battle is torn down.
TEST(ScriptedBattles, AnEndNoHookChoseTakesTheEscapeEnd) {
    SpeciesBattle b({4});
    g_battle_flags &= static_cast<uint16_t>(~BF_HOLD);
    g_battle_over = SCRIPTED;
    g_battle_phase = 5;
    g_battle_subphase = g_battle_step = 0;
    ASSERT_TRUE(b.h.run_until([] { return g_battle_subphase != 0; }, 10));
    EXPECT_EQ(g_battle_subphase, 3);
    EXPECT_TRUE(b.h.run_until([] { return g_battle_phase == 0; }, 60));
}

// Member 0 takes its turn through the action loop, the flow no longer held.
void member_0_acts() {
    g_turn_order[0] = 0;
    g_turn_count = 1;
    g_turn_index = 0;
    g_battle_phase = 3;
    g_battle_subphase = g_battle_step = 0;
    g_battle_flags &= static_cast<uint16_t>(~BF_HOLD);
}

// Formations 1 and 4 to 6: member 0 countered, then its next action is ability 120, which leaves
// both enemies at 1 HP when it acts.
TEST(ScriptedBattles, TheForcedAbilityDropsBothEnemiesToOneHp) {
    SpeciesBattle b({0, 0}, 1);
    PartyActor& m = g_party_actors[0];
    EXPECT_TRUE(m.flag_word & 0x2) << "no items or observing";
    g_battle_flags |= BF_COUNTER;
    g_battle_target = 0;
    btl_call_flow_hook(FLOW_ACTION_FINISHED);
    g_battle_flags &= static_cast<uint16_t>(~BF_COUNTER);
    btl_call_flow_hook(FLOW_NEXT_ACTOR_END);
    EXPECT_EQ(m.state.action.kind, ACTION_ABILITY);
    EXPECT_EQ(m.state.action.argument, 120);
    EXPECT_EQ(m.state.action.target_code, TARGET_ENEMIES);
    member_0_acts();
    ASSERT_TRUE(b.h.run_until([&] { return b.enemy(0).hp == 1 && b.enemy(1).hp == 1; }, 10));
    EXPECT_EQ(b.enemy(0).stats.max_hp, 1);
    EXPECT_EQ(b.enemy(1).stats.max_hp, 1);
    EXPECT_FALSE(m.flag_word & 0x2);
}

// Formation 7: the same action ends the battle 60 frames later, with the table's caption.
TEST(ScriptedBattles, Formation7EndsSixtyFramesLaterWithItsCaption) {
    SpeciesBattle b({0, 0}, 7);
    std::memcpy(g_battle_script_table.formation7_caption, "\x21\x22\x23", 3);
    PartyActor& m = g_party_actors[0];
    m.state.action = CombatantAction{TARGET_ENEMIES, ACTION_ABILITY, 120, 0, 0, 0, 0, 0, 0};
    member_0_acts();
    ASSERT_TRUE(b.h.run_until([] { return g_battle_phase == 4; }, 10));
    const int ending = b.h.frames_run;
    EXPECT_TRUE(g_battle_over & SCRIPTED);
    EXPECT_EQ(g_caption_text[0], 0x21);
    bool shown = false;
    for (const BattleCaption& c : g_captions) shown |= c.used && c.kind == 1 && c.text == g_caption_text && c.frames <= 30;
    EXPECT_TRUE(shown);
    EXPECT_EQ(b.enemy(0).hp, 100) << "nobody is hurt";
    ASSERT_TRUE(b.h.run_until([] { return g_battle_phase == 5; }, 100));
    EXPECT_EQ(b.h.frames_run - ending, 60);
}

// Formation 26 ends after round 20, whatever the damage, with the escape end.
TEST(ScriptedBattles, TheSparringMatchEndsAfterRoundTwenty) {
    for (uint32_t round : {20u, 21u}) {
        SCOPED_TRACE(round);
        SpeciesBattle b({0}, 26);
        g_battle_round = round;
        g_battle_phase = 4;
        g_battle_subphase = 2;
        btl_next_round_or_end();
        EXPECT_EQ(g_battle_phase, round == 21 ? 5 : 1);
    }
}

// Formation 26 counts for the story what the opponent (enemy slot 0) dealt, what it took and how
// often it guarded.
TEST(ScriptedBattles, TheSparringMatchKeepsItsCounters) {
    SpeciesBattle b({0}, 26);
    EXPECT_EQ(g_boss_memory.damage_dealt + g_boss_memory.damage_taken + g_boss_memory.guard_count, 0u);
    g_action_actor = 3;
    g_battle_target = 0;
    g_party_actors[0].state.action.hp_change = 12;
    btl_call_flow_hook(FLOW_ACTION_FINISHED);
    g_action_actor = 0;
    g_battle_target = 3;
    b.enemy(0).action.hp_change = 7;
    btl_call_flow_hook(FLOW_ACTION_FINISHED);
    b.enemy(0).condition |= COND_GUARDING;
    btl_call_flow_hook(FLOW_ACTION_FINISHED);
    EXPECT_EQ(g_boss_memory.damage_dealt, 12u);
    EXPECT_EQ(g_boss_memory.damage_taken, 7u);
    EXPECT_EQ(g_boss_memory.guard_count, 1);
}

// Formation 27 ends on a party member's turn that neither observes nor guards (sub-step 20),
// unless an enemy fell first (sub-step 15).
TEST(ScriptedBattles, TheDuelEndsOnATurnWithoutObservingOrGuarding) {
    struct DuelCase {
        const char* what;
        uint32_t condition;
        bool first_fell;
        bool over;
        int substep;
    } cases[] = {
        {"observed", COND_OBSERVING, false, false, 10},
        {"guarded", COND_GUARDING, false, false, 10},
        {"struck", 0, false, true, 20},
        {"the first enemy fell", COND_GUARDING, true, true, 15},
    };
    for (const DuelCase& c : cases) {
        SCOPED_TRACE(c.what);
        SpeciesBattle b({0, 0}, 27);
        g_scene_substep = 10;
        g_party_actors[0].condition_word = c.condition;
        if (c.first_fell) b.enemy(0).status |= STATUS_OUT;
        g_turn_order[0] = 0;
        g_turn_index = 1;
        btl_call_flow_hook(FLOW_ACTION_FINISHED);
        EXPECT_EQ(g_battle_over != 0, c.over);
        g_battle_hooks.victory();
        EXPECT_EQ(g_scene_substep, c.substep);
        EXPECT_EQ(g_battle_subphase, 3);
    }
}

// Formation 25: member 0 fights at full strength in a fixed turn order and leaves with the HP and
// AP it came with, 300 HP whole.
TEST(ScriptedBattles, TheTutorialFixesItsTurnsAndGivesTheWholeHpBack) {
    SpeciesBattle b({30}, 25, false, [] {
        CharacterRecord& c = g_party_actors[0].character;
        c.current.max_hp = 400;
        c.hp = 300;
        c.current.max_ap = 50;
        c.ap = 30;
    });
    CharacterRecord& c = g_party_actors[0].character;
    EXPECT_EQ(c.hp, 400);
    EXPECT_EQ(c.ap, 50);
    EXPECT_EQ(g_encounter_result, 3) << "nobody acts in the first round";
    g_battle_phase = 3;
    g_battle_subphase = 0;
    btl_call_flow_hook(FLOW_EVERY_STEP);
    const std::vector<uint8_t> order(g_turn_order, g_turn_order + g_turn_count);
    EXPECT_EQ(order, (std::vector<uint8_t>{0, 3, 0, 3, 0, 3, 0}));
    EXPECT_TRUE(b.enemy(0).condition & COND_GUARDING);
    EXPECT_EQ(stat_counter_pct(c.current), 100);
    EXPECT_EQ(stat_critical_pct(c.current), 0);
    // Turn 6 leaves the enemy one HP for the last strike.
    g_turn_index = 6;
    btl_call_flow_hook(FLOW_ACTION_FINISHED);
    EXPECT_EQ(b.enemy(0).hp, 1);
    EXPECT_EQ(g_battle_round, 4u);
    g_battle_hooks.victory();
    EXPECT_EQ(c.hp, 300);
    EXPECT_EQ(c.ap, 30);
    EXPECT_EQ(g_scene_substep, 4);
    EXPECT_EQ(g_battle_subphase, 3);
}

// Formation 16: species 18 waits its 8 or 10 turns, strikes combatant 4 and acts again at once,
// then walks off.
TEST(ScriptedBattles, Species18InFormation16WaitsItsTurnsThenStrikesAndWalksOff) {
    SpeciesBattle b({13, 14, 17}, 16);
    b.to_idle();
    const uint8_t countdown = g_script_counters.countdown;
    EXPECT_TRUE(countdown == 8 || countdown == 10);
    int waited = 0;
    for (; waited < 12; waited++) {
        g_turn_index = 5;
        btl_enemy_choose_action(2);
        if (g_action_kind != 0) break;
    }
    EXPECT_EQ(waited, countdown);
    EXPECT_EQ(g_action_kind, ACTION_ATTACK);
    EXPECT_EQ(g_battle_target, 4);
    EXPECT_EQ(g_turn_index, 4) << "the same entry acts again";
    btl_enemy_choose_action(2);
    EXPECT_EQ(g_action_kind, ACTION_RUN_AWAY);
}

}  // namespace
