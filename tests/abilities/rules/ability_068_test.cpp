// Ability 68: the situation score and its message over battle states, the weakness tiles, and
// when the row takes the button and the launcher reports done.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "abilities/rules/rules.h"
#include "battle/actors/enemy_records.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/combatants.h"
#include "field/party/party_actor.h"
#include "platform/input.h"
#include "support/kits/ability_bench.h"

namespace {

constexpr uint8_t LAUNCHER = 40;

// A side: per combatant its level and HP percentage, or -1 for one out of action.
struct Side {
    std::vector<int> levels, percent;
};

struct State {
    const char* name;
    Side party, enemies;
    int placed;  // enemies at the start of the battle
    int score;
    uint16_t message;
};

void set_up(AbilityBench& b, const State& s) {
    for (size_t i = 0; i < s.party.levels.size(); i++) {
        PartyActor& m = b.member(static_cast<int>(i), static_cast<uint8_t>(i));
        CharacterRecord& c = m.character;
        c.level = static_cast<uint8_t>(s.party.levels[i]);
        c.current.max_hp = 100;
        c.hp = static_cast<uint16_t>(s.party.percent[i] < 0 ? 0 : s.party.percent[i]);
        if (s.party.percent[i] < 0) c.status |= STATUS_OUT;
    }
    for (size_t i = 0; i < s.enemies.levels.size(); i++) {
        EnemyCombatant& e = b.enemy(static_cast<int>(i));
        e.level = static_cast<uint16_t>(s.enemies.levels[i]);
        e.stats.max_hp = 200;
        e.hp = static_cast<uint16_t>(s.enemies.percent[i] < 0 ? 0 : 2 * s.enemies.percent[i]);
        if (s.enemies.percent[i] < 0) e.status |= STATUS_OUT;
    }
    g_enemy_slot_count = static_cast<uint8_t>(s.placed);
}

TEST(SituationScore, BattleStatesGiveTheScoreAndMessage) {
    const std::vector<int> three = {30, 30, 30};
    const State states[] = {
        // 0 + 0 - 12 + 130 = 118, kept at 100.
        {"ahead_by_far", {three, {100, 100, 100}}, {{5}, {100}}, 1, 100, 60},
        // -24 at 0 percent, +8 one against eight, base 5 for 49 levels behind.
        {"negative", {{1}, {0}}, {{50, 50, 50, 50, 50, 50, 50, 50}, {80, 80, 80, 80, 80, 80, 80, 80}}, 8, -11, 64},
        // Members at 51..60 percent weigh -6 each: -18 - 8 + 80.
        {"members_at_55", {{10, 10, 10}, {55, 60, 51}}, {{10, 10, 10}, {90, 90, 90}}, 3, 54, 62},
        {"members_at_71", {{10, 10, 10}, {71, 71, 71}}, {{10, 10, 10}, {90, 90, 90}}, 3, 72, 61},
        // Enemies at 51..60 percent weigh +8 each: 16 - 10 + 80.
        {"enemies_at_55", {{10, 10, 10}, {90, 90, 90}}, {{10, 10}, {55, 60}}, 2, 86, 61},
        {"enemies_at_5", {{10, 10, 10}, {90, 90, 90}}, {{10, 10}, {5, 10}}, 2, 100, 60},
        // One against eight: +8.
        {"one_against_eight", {{10}, {90}}, {{10, 10, 10, 10, 10, 10, 10, 10}, {90, 90, 90, 90, 90, 90, 90, 90}}, 8, 88, 61},
        // An out member: -24, its level left out of the average.
        {"member_out", {{10, 10, 99}, {90, 90, -1}}, {{10, 10}, {90, 90}}, 2, 48, 63},
        // Two beaten enemies: +16; three against two: -10.
        {"two_beaten", {{10, 10, 10}, {90, 90, 90}}, {{10, 10, 10, 10}, {90, 90, -1, -1}}, 4, 86, 61},
        // Nobody live among the enemies: their average is 0, three against none counts as -12.
        {"no_enemy_live", {{10, 10, 10}, {90, 90, 90}}, {{10, 10, 10}, {-1, -1, -1}}, 3, 100, 60},
        // Nobody live in the party: -24 each, level average 0 against 10 (base 20), none against two (-6).
        {"no_member_live", {{10, 10}, {-1, -1}}, {{10, 10}, {90, 90}}, 2, -48 - 6 + 20, 64},
    };
    for (const State& s : states) {
        AbilityBench b;
        set_up(b, s);
        const int score = abl_situation_score();
        EXPECT_EQ(score, s.score) << s.name;
        EXPECT_EQ(abl_situation_message(score), s.message) << s.name;
    }
}

TEST(SituationScore, MaximumHpOfZeroCountsAsNoneLeft) {
    AbilityBench b;
    set_up(b, {"", {{10, 10, 10}, {90, 90, 90}}, {{10}, {90}}, 1, 0, 0});
    g_enemy_combatants[0].stats.max_hp = 0;
    EXPECT_EQ(abl_situation_score(), 24 - 12 + 80);
}

TEST(SituationScore, MessageBands) {
    const std::pair<int, uint16_t> bands[] = {{100, 60}, {91, 60}, {90, 61}, {71, 61}, {70, 62}, {51, 62},
                                              {50, 63},  {31, 63}, {30, 64}, {0, 64},   {-40, 64}};
    for (const auto& [score, message] : bands) EXPECT_EQ(abl_situation_message(score), message) << score;
}

std::vector<std::string> tiles(const AbilityBench& b) {
    std::vector<std::string> out;
    for (const std::string& line : b.packets)
        if (line.rfind("L0 tile", 0) == 0) out.push_back(line);
    return out;
}

struct Row {
    AbilityBench b;
    BattleTask* launcher = nullptr;
    explicit Row(const uint8_t (&levels)[2][6]) {
        b.battle.system_texts(64);
        b.member(0, 0);
        for (int i = 0; i < 2; i++) std::memcpy(b.enemy(i).stats.attribute_levels, levels[i], 6);
        g_enemy_slot_count = 2;
    }
    void start(const std::vector<uint16_t>& pad) {
        b.battle.pad_script(pad);
        ASSERT_TRUE(b.start_launcher(LAUNCHER, 0, 3, 68));
        for (BattleTask& t : g_battle_tasks)
            if ((t.head.flags & OBJ_ACTIVE) && task_category(t.head) == TASK_LAUNCHER) launcher = &t;
        ASSERT_NE(launcher, nullptr);
    }
    int state() const { return task_state(launcher->head); }
};

TEST(SituationScore, NoWeaknessShowsOneGreyTileElseOneTilePerElementFromTheLeft) {
    const uint8_t none[2][6] = {{2, 2, 2, 2, 2, 4}, {5, 5, 5, 5, 5, 5}};
    Row plain(none);
    plain.start({});
    ASSERT_TRUE(plain.b.run_until([&] { return plain.state() == 3; }, 200));
    plain.b.frame();
    std::vector<std::string> row = tiles(plain.b);
    ASSERT_EQ(row.size(), 1u) << plain.b.dump();
    EXPECT_NE(row[0].find("rgb=96,96,96"), std::string::npos) << row[0];
    EXPECT_NE(row[0].find("232,22"), std::string::npos) << row[0];

    // Element 1 weak in enemy 0, element 4 (byte 3) and 5 (level 3) in enemy 1.
    const uint8_t weak[2][6] = {{2, 1, 2, 2, 2, 4}, {5, 5, 5, 0, 5, 3}};
    Row coloured(weak);
    coloured.start({});
    ASSERT_TRUE(coloured.b.run_until([&] { return coloured.state() == 3; }, 200));
    coloured.b.frame();
    row = tiles(coloured.b);
    ASSERT_EQ(row.size(), 3u) << coloured.b.dump();
    const char* const expected[3][2] = {{"rgb=64,64,192", "232,22"}, {"rgb=192,88,16", "242,22"},
                                        {"rgb=192,192,192", "252,22"}};
    for (int i = 0; i < 3; i++) {
        EXPECT_NE(row[i].find(expected[i][0]), std::string::npos) << row[i];
        EXPECT_NE(row[i].find(expected[i][1]), std::string::npos) << row[i];
    }
}

TEST(SituationScore, ButtonReadOnlyOnceTheRowIsUpDoneOnlyOnceTheMessageWindowIsIdle) {
    const uint8_t none[2][6] = {{2, 2, 2, 2, 2, 4}, {5, 5, 5, 5, 5, 5}};
    Row r(none);
    std::vector<uint16_t> presses(400);
    for (size_t f = 0; f < presses.size(); f += 2) presses[f] = PAD_CIRCLE;
    r.start(presses);
    ASSERT_TRUE(r.b.run_until([&] { return r.state() == 3; }, 200));
    // 106 frames of icon and the 4-frame pause before the row takes a press.
    EXPECT_GE(r.b.frames_run, 110);
    EXPECT_EQ(r.b.count("message 1,60"), 1);
    g_battle_message_busy = 1;
    ASSERT_TRUE(r.b.run_until([&] { return r.state() == 4; }, 3));
    r.b.run_frames(10);
    EXPECT_FALSE(g_battle_flags & BF_ACTION_DONE) << "done while the message is up";
    EXPECT_TRUE(tiles(r.b).empty()) << "the row has left the screen";
    g_battle_message_busy = 0;
    r.b.frame();
    EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE);
    EXPECT_EQ(r.b.count("mark"), 0) << "nothing is hit";
    EXPECT_EQ(r.b.count("message"), 1);
}

}  // namespace
