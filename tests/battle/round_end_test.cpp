// The round end: the extra round, the round counters, the end-of-round effects and the step to
// the next round or the battle end, on random battles against one generic enemy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "battle/actors/enemy_records.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_flow.h"
#include "battle/flow/battle_state.h"
#include "battle/menus/dragon_menu.h"
#include "battle/rules/combatants.h"
#include "core/data/game_state.h"
#include "core/party/characters.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "field/party/party_actor.h"
#include "support/kits/battle_harness.h"

namespace {

// Past the intro, as command input begins.
void start(BattleHarness& h) {
    // The enemy gets 300 HP. Tests add their members before calling this and change the battle
    // copies in g_party_actors after it.
    h.enemy_data(0, 1, 300);
    h.encounter(0, 0);
    // A failed ASSERT leaves only this helper, not the calling test, so the checks after the call
    // still run.
    ASSERT_TRUE(h.run_until([] { return g_battle_phase == 1; }, 200));
}

// The action loop hands over to the round end; it runs until the next round's command input.
void end_round(BattleHarness& h) {
    // Forcing phase 4 first means the wait below cannot be met by the input phase the battle is
    // already in.
    g_battle_phase = 4;
    g_battle_subphase = g_battle_step = 0;
    ASSERT_TRUE(h.run_until([] { return g_battle_phase == 1; }, 400));
}

int count_lines(const BattleHarness& h, const std::string& text) {
    return static_cast<int>(std::count_if(h.trace.begin(), h.trace.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

// HP and AP changes of the party in the trace.
int party_changes(const BattleHarness& h) {
    int n = 0;
    // Ids 0 to 2 are the party, so changes to enemies are not counted; the space after the id
    // keeps 1 from matching 10.
    for (const char* kind : {"hp ", "ap "})
        for (int id = 0; id < 3; id++) n += count_lines(h, "] " + std::string(kind) + std::to_string(id) + " ");
    return n;
}

bool caption_shows(uint16_t system_text) {
    for (const BattleCaption& c : g_captions)
        if (c.used && c.text == sys_system_text(system_text)) return true;
    return false;
}

TEST(RoundEnd, PoisonRegenerationAndUpkeepRunOncePerRoundAndNotInAnExtraRound) {
    BattleHarness h;
    // Poison takes 105 / 10 = 10, so 100 HP becomes 90 at the normal round end.
    h.member(0, 1, 100, 100).status = 0x0080;  // poison: (100 + 5) / 10
    // The healing is 210 / 20 = 10, so 100 HP becomes 110.
    h.member(1, 6, 100, 200);                   // heals (200 + 10) / 20
    h.member(2, 2, 100, 100).current.agility = 60;  // twice the enemy's 20: an extra round
    start(h);
    // The upkeep is 6 / 2 = 3 AP, which takes the member from 20 to 17. The bit is set after the
    // start because it belongs to the battle copy.
    g_party_actors[2].flag_word |= 0x2;  // a dragon form costing (5 + 1) / 2 a round
    g_dragon_members = 0x4;
    g_gene_ap_cost = 5;

    end_round(h);
    EXPECT_EQ(g_extra_round, 1);
    EXPECT_EQ(g_battle_round, 1u) << "an extra round is not counted";
    EXPECT_TRUE(g_party_actors[2].flag_word & 0x8000);
    // Poison, healing and upkeep are all due here, so an empty trace shows that the extra round
    // skips them.
    EXPECT_EQ(party_changes(h), 0) << h.dump();

    // Every extra-turn mark goes at the normal round end, the third member's and the eighth
    // enemy's too.
    for (int id = 0; id < COMBATANT_COUNT; id++) *btl_combatant(id).flags |= 0x8000;
    end_round(h);
    EXPECT_EQ(g_extra_round, 0);
    EXPECT_EQ(g_battle_round, 2u);
    for (int id = 0; id < COMBATANT_COUNT; id++) EXPECT_FALSE(*btl_combatant(id).flags & 0x8000) << id;
    EXPECT_EQ(g_party_actors[0].character.hp, 90);
    EXPECT_EQ(g_party_actors[1].character.hp, 110);
    EXPECT_EQ(g_party_actors[2].character.ap, 17);
    // The trace covers both round ends, so exactly one line each means the effects ran in the
    // normal round and only once.
    EXPECT_EQ(count_lines(h, "hp 0 "), 1) << h.dump();
    EXPECT_EQ(count_lines(h, "hp 1 "), 1);
    EXPECT_EQ(count_lines(h, "ap 2 "), 1);
    EXPECT_EQ(g_battle_busy, 0);
    EXPECT_EQ(g_battle_flags & BF_ACTION_DONE, 0);
}

TEST(RoundEnd, TheDrainStopsOneShortAndFormationFiveHealsEveryMember) {
    struct Case {
        const char* what;
        uint8_t formation;
        uint16_t hp0, max0;
        uint16_t expect0, expect_others;
    };
    // The drain is held back to leave 1 HP: 10 - 9 = 1, while 100 - 10 = 90 is the full loss. In
    // the formation row all three gain 1: 60 to 61 and 50 to 51.
    const Case cases[] = {
        {"weapon 82 at 10 of 200 loses 9, not 10", 0, 10, 200, 1, 50},
        {"weapon 82 at 100 of 200 loses 10", 0, 100, 200, 90, 50},
        {"formation 5 heals each of three members 1", 5, 60, 100, 61, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BattleHarness h;
        g_party_formation = c.formation;
        CharacterRecord& first = h.member(0, 1, c.hp0, c.max0);
        // Written before the start, so the weapon is in place when the battle begins; the
        // formation row goes without it.
        if (c.formation == 0) first.weapon = 82;
        h.member(1, 2, 50, 100);
        h.member(2, 3, 50, 100);
        start(h);
        end_round(h);
        EXPECT_EQ(g_party_actors[0].character.hp, c.expect0);
        EXPECT_EQ(g_party_actors[1].character.hp, c.expect_others);
        EXPECT_EQ(g_party_actors[2].character.hp, c.expect_others);
    }
}

TEST(RoundEnd, ACountdownEndsItsEnemyAndStatus0800EndsAfterFiveRounds) {
    BattleHarness h;
    h.system_texts(45);
    // The member starts with 40 of 100 HP and 3 of 20 AP, so the refill checked below shows in
    // both.
    h.member(0, 1, 40, 100, 3, 20).status = 0x0800;
    h.member(1, 2, 50, 100);
    start(h);
    std::memcpy(g_party_actors[0].character.name, "AB", 2);
    g_party_actors[0].character.margin = 0;
    g_party_actors[0].character.current.gauge_max = 12;
    g_party_actors[0].round_counter_2 = 4;  // the fifth round ends now
    EnemyCombatant& e = g_enemy_combatants[0];
    e.flags |= 0x4000;
    e.round_counter_1 = 2;

    // end_round would not do here: it waits for phase 1, but this battle ends in phase 5, and the
    // captions have to be caught on the way.
    g_battle_phase = 4;
    g_battle_subphase = g_battle_step = 0;
    ASSERT_TRUE(h.run_until([] { return caption_shows(45); }, 10)) << "the countdown's caption";
    EXPECT_EQ(e.action.hp_change, 300) << "the change is the enemy's whole HP";
    EXPECT_FALSE(e.flags & 0x4000);
    EXPECT_EQ(e.round_counter_1, 0);
    // The countdown's caption is waited for first and this one after it, so the test also fixes
    // their order.
    ASSERT_TRUE(h.run_until([] { return caption_shows(43); }, 200)) << h.dump();
    EXPECT_EQ(std::memcmp(g_name_strings[0], g_party_actors[0].character.name, 8), 0) << "named";
    const CharacterRecord& c = g_party_actors[0].character;
    EXPECT_EQ(c.hp, 100);
    EXPECT_EQ(c.ap, 20);
    // The margin is filled from 0 to the gauge maximum of 12.
    EXPECT_EQ(c.margin, 12);
    EXPECT_FALSE(c.status & 0x0800);
    EXPECT_EQ(g_party_actors[0].round_counter_2, 0);
    ASSERT_TRUE(h.run_until([] { return g_battle_phase != 4; }, 400));
    EXPECT_TRUE(g_enemy_combatants[0].status & 0x4000) << "the countdown defeated it";
    EXPECT_EQ(g_battle_phase, 5) << "no enemy is left";
}

// Holds only the round end; at any other point it returns 0 and lets the flow go on.
uint8_t hold_at_round_end(uint8_t point) { return point == FLOW_ROUND_END ? FLOW_HOOK_STAY : 0; }

TEST(RoundEnd, TheNextRoundOrTheBattleEnd) {
    BattleHarness h;
    h.member(0, 1, 50, 100);
    h.expect_load(305);
    start(h);

    // A scripted battle's flow hook holds the step.
    g_battle_formation = 1;
    g_battle_hooks.flow = hold_at_round_end;
    g_battle_phase = 4;
    g_battle_subphase = 2;
    btl_next_round_or_end();
    EXPECT_EQ(g_battle_phase, 4);
    g_battle_formation = 0;

    // These values are left over from a finished round on purpose, so that each reset by the step
    // to the next round can be seen.
    g_party_actors[0].head.mode = 6;
    g_battle_flags |= BF_INPUT_DONE;
    g_encounter_result = 1;
    g_command_icon_size[3] = 16;
    // A whole frame is run this time instead of the step alone, so the member's own update follows
    // in it and takes the mode from 2 to 3.
    h.frame();
    EXPECT_EQ(g_battle_phase, 1);
    EXPECT_EQ(g_battle_subphase, 0);
    EXPECT_EQ(count_lines(h, "load 305"), 1);
    EXPECT_EQ(g_command_icon_size[0], 8);
    EXPECT_EQ(g_command_icon_size[3], 0);
    EXPECT_EQ(g_party_actors[0].head.mode, 3) << "set to rest (2), which went on to wait";
    EXPECT_EQ(g_encounter_result, 0);
    EXPECT_EQ(g_battle_flags & BF_INPUT_DONE, 0);

    // Over: the automatic battle ends and only the centre caption and the name box stay.
    for (uint8_t slot = 0; slot <= 12; slot++) sys_open_menu_window(slot, 3);
    g_battle_over = 0x02;
    g_battle_flags |= BF_AUTO_BATTLE;
    g_battle_phase = 4;
    g_battle_subphase = 2;
    btl_next_round_or_end();
    EXPECT_EQ(g_battle_phase, 5);
    EXPECT_EQ(g_battle_subphase, 0);
    EXPECT_EQ(g_battle_flags & BF_AUTO_BATTLE, 0);
    for (int slot = 0; slot <= 12; slot++)
        EXPECT_EQ(g_menu_windows[slot].active, slot == 0 || slot == 3 ? 1 : 0) << slot;
}

}  // namespace
