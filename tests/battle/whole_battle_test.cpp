// Whole random battles, headless, through the battle mode: the automatic command in round 1,
// then every round fought to its end, the rewards, the tear-down and the field again; and the
// same fixture with a weak party ending in the defeat screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_flow.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/party/item_use.h"
#include "core/ui/menu_windows.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "field/actors/view.h"
#include "field/party/encounter_setup.h"
#include "field/party/party_actor.h"
#include "platform/threads.h"
#include "support/kits/battle_harness.h"

namespace {

constexpr uint16_t kConfirm = 0x0020;
constexpr uint16_t kCancel = 0x0040;
constexpr uint16_t kAutomatic = 0x0004;  // the shoulder button of the automatic command

struct Foe {
    uint16_t hp;
    uint16_t experience;
    uint16_t money;
    uint16_t drop = 0;  // item word, dropped always
};

struct Fixture {
    std::vector<Foe> foes;
    uint16_t member_hp = 300;
    uint16_t member_attack = 80;
    uint16_t member_defence = 40;
    uint32_t experience[3] = {80, 0, 0};  // member 0 reaches level 2 with its share
    bool third_member_down = false;
};

std::vector<std::string> lines_with(const std::vector<std::string>& trace, const std::string& what) {
    std::vector<std::string> out;
    for (const std::string& l : trace)
        if (l.find(what) != std::string::npos) out.push_back(l);
    return out;
}

int frame_of(const std::string& line) { return std::stoi(line.substr(1)); }

// The values of the trace lines "[frame] what N", in order.
std::vector<long> values_of(const std::vector<std::string>& trace, const std::string& what) {
    std::vector<long> out;
    for (const std::string& l : lines_with(trace, "] " + what + " ")) out.push_back(std::stol(l.substr(l.rfind(' ') + 1)));
    return out;
}

void set_up(BattleHarness& h, const Fixture& f) {
    for (int m = 0; m < 3; m++) {
        CharacterRecord& r = h.member(m, static_cast<uint8_t>(m), f.member_hp, f.member_hp);
        r.level = 1;
        r.experience = f.experience[m];
        r.current.attack = f.member_attack;
        r.current.defence = f.member_defence;
        stat_hit_pct(r.current) = 100;
        r.base = r.current;
        if (m == 2 && f.third_member_down) {
            r.hp = 0;
            r.status = STATUS_OUT;
        }
        g_party_actors[m].record_index = static_cast<uint8_t>(m);
        g_character_records[m] = r;
    }
    for (size_t i = 0; i < f.foes.size(); i++) {
        EnemyData& d = h.enemy_data(static_cast<int>(i), static_cast<uint8_t>(i + 1), f.foes[i].hp);
        d.experience = f.foes[i].experience;
        d.money = f.foes[i].money;
        d.attack = 60;
        if (f.foes[i].drop) {
            d.drops[0][0] = static_cast<uint8_t>(f.foes[i].drop);
            d.drops[0][1] = static_cast<uint8_t>(f.foes[i].drop >> 8);
            d.drops[0][2] = 7;  // always
        }
        h.encounter(static_cast<int>(i), static_cast<uint8_t>(i));
    }
    g_button_map[BUTTON_CONFIRM] = kConfirm;
    g_button_map[BUTTON_CANCEL] = kCancel;
    for (int file : {2, 205, 206, 208, 209, 305, 349}) h.expect_load(file);
    // The party stands where the view already looks: going back to the field needs no glide.
    for (BattleSpot& spot : g_battle_party_spots) spot.x = spot.z = 0x40000;
    g_view_target_x = g_view_target_z = 0x40000;
    g_view_pos_x = 0x7FFF - (0x40000 >> 8);
    g_view_pos_z = 0x8000 - (0x40000 >> 8);
    g_area_number = 0;
    g_money = 0;
    g_game_mode = GAME_MODE_BATTLE;
    g_game_submode = 5;  // the fight: the party stands on its spots
    h.through_battle_mode = true;
}

// The automatic command at the first member's command menu; then a button tapped every 45
// frames for the reward screens, released in between so the counts run a step a frame.
void choose_automatic(BattleHarness& h) {
    ASSERT_TRUE(h.run_until([] { return g_battle_phase == 1 && g_battle_subphase == 2; }, 300));
    std::vector<uint16_t> pad(h.frames_run, 0);
    pad.push_back(kAutomatic);
    pad.push_back(kAutomatic | kConfirm);
    for (int i = 0; i < 6000; i++) pad.push_back(i % 45 == 44 ? kConfirm : 0);
    h.pad_script(pad);
}

TEST(WholeBattle, ARandomBattleFoughtAutomaticallyToVictoryAndBackToTheField) {
    struct Case {
        const char* what;
        Fixture fixture;
        uint32_t share;
        long money_step;
    };
    const Case cases[] = {
        {"one enemy, 29 money", Fixture{{{150, 100, 29, 0x0005}}}, 34, 1},
        {"three enemies, 300 money", Fixture{{{90, 40, 100}, {90, 30, 100}, {90, 30, 100, 0x0103}}}, 34, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BattleHarness h;
        set_up(h, c.fixture);
        g_level_table[1].abilities[0] = 12;  // record 0 learns one on leaving level 1
        choose_automatic(h);
        // Member 0's level-up screen: six stat lines and the ability.
        ASSERT_TRUE(h.run_until([] {
            const MenuWindow& w = g_menu_windows[1];
            return g_battle_phase == 5 && w.active && w.type == 4 && w.state == 0;
        }, 6000));
        EXPECT_EQ(g_menu_windows[1].bytes[1], 7 * 16 + 4);
        EXPECT_EQ(g_captions[0].text, sys_system_text(7));
        EXPECT_STREQ(reinterpret_cast<const char*>(g_name_strings[1]), "2");
        ASSERT_TRUE(h.run_until([] { return g_game_mode == GAME_MODE_FIELD; }, 6000));
        const std::vector<std::string>& t = h.trace;
        const std::string dump = h.dump();

        // Every round shows: the round count goes up one by one, and each round acts.
        std::vector<long> rounds = values_of(t, "round");
        ASSERT_FALSE(rounds.empty()) << dump;
        for (size_t i = 1; i < rounds.size(); i++) EXPECT_EQ(rounds[i], rounds[i - 1] + 1);
        EXPECT_EQ(lines_with(t, "flow 3.0.1").size() >= rounds.size(), true) << dump;

        // The share, rounded up, goes to every member.
        for (int m = 0; m < 3; m++)
            EXPECT_EQ(g_character_records[m].experience, c.fixture.experience[m] + c.share) << m;
        EXPECT_EQ(g_character_records[0].level, 2) << "member 0 levelled up";
        EXPECT_EQ(g_character_records[1].level, 1);

        // The money counts up a step a frame.
        std::vector<long> money = values_of(t, "money");
        ASSERT_FALSE(money.empty()) << dump;
        long total = money.back();
        EXPECT_EQ(total, c.money_step == 1 ? 29 : 300);
        std::vector<std::string> money_lines = lines_with(t, "] money ");
        for (size_t i = 1; i < money.size(); i++) {
            EXPECT_EQ(money[i] - money[i - 1], c.money_step) << money_lines[i];
            EXPECT_EQ(frame_of(money_lines[i]) - frame_of(money_lines[i - 1]), 1) << money_lines[i];
        }
        EXPECT_EQ(money.size(), 29u + (c.money_step == 1 ? 0u : 1u));

        // The drops are in the inventory.
        for (const Foe& f : c.fixture.foes) {
            if (!f.drop) continue;
            bool found = false;
            for (int row = 0; row < INVENTORY_ENTRIES; row++)
                found |= g_inventory.ids[f.drop >> 8][row] == (f.drop & 0xFF) && g_inventory.counts[f.drop >> 8][row] > 0;
            EXPECT_TRUE(found) << "drop " << f.drop;
        }

        std::vector<long> loads = values_of(t, "load");
        EXPECT_NE(std::find(loads.begin(), loads.end(), 205), loads.end()) << dump;
        EXPECT_NE(std::find(loads.begin(), loads.end(), 2), loads.end()) << dump;
        EXPECT_EQ(g_game_mode, GAME_MODE_FIELD);
    }
}

TEST(WholeBattle, AMemberDownAtTheEndGetsOneHpAndNoShare) {
    Fixture f{{{150, 100, 29}}};
    f.third_member_down = true;
    BattleHarness h;
    set_up(h, f);
    choose_automatic(h);
    ASSERT_TRUE(h.run_until([] { return g_game_mode == GAME_MODE_FIELD; }, 6000));
    EXPECT_EQ(g_character_records[0].experience, 80u + 50u);
    EXPECT_EQ(g_character_records[1].experience, 50u);
    EXPECT_EQ(g_character_records[2].experience, 0u);
    EXPECT_EQ(g_character_records[2].hp, 1);
    EXPECT_FALSE(g_character_records[2].status & STATUS_OUT);
}

// A battle that sets up no living foe is won at once: a story battle whose enemies' field actors
// are missing (formation 12 lists enemy 0 in group row 7, and no kind-7 actor stands for it), one
// whose group row lists nobody, and a random battle with no encounter slot used. Nobody acts (the first member's automatic attack
// would have turned on itself), no round is counted, nothing is earned, and the battle mode goes
// back to the field through the victory's screens.
TEST(WholeBattle, ABattleWithNoFoeIsWonAtOnceAndGoesBackToTheField) {
    struct Case {
        uint8_t formation;
        std::vector<uint8_t> group_row;
    };
    for (const Case& c : {Case{12, {0}}, Case{12, {}}, Case{0, {0}}}) {
        SCOPED_TRACE(testing::Message() << int(c.formation) << " with " << c.group_row.size() << " listed");
        const uint8_t formation = c.formation;
        BattleHarness h;
        set_up(h, Fixture{});
        h.enemy_data(0, 1, 100).experience = 50;
        h.group_row(7, c.group_row);
        g_battle_formation = formation;
        g_script_scratch[0] = 0;
        h.hold(0);
        std::vector<uint16_t> pad;
        for (int i = 0; i < 3000; i++) pad.push_back(i % 45 == 44 ? kConfirm : 0);
        h.pad_script(pad);
        ASSERT_TRUE(h.run_until([] { return g_game_mode == GAME_MODE_FIELD; }, 3000)) << h.dump();
        EXPECT_EQ(g_enemy_slot_count, 0);
        EXPECT_TRUE(g_battle_over & 0x02) << "won";
        if (formation != 0) {
            EXPECT_EQ(g_script_scratch[0], 0x23) << "the story battle's victory";
        }
        const std::string dump = h.dump();
        EXPECT_TRUE(lines_with(h.trace, "flow 3.").empty()) << dump;  // no action was taken
        EXPECT_EQ(values_of(h.trace, "round"), std::vector<long>{1}) << dump;  // the first, never ended
        std::vector<long> loads = values_of(h.trace, "load");
        EXPECT_NE(std::find(loads.begin(), loads.end(), 205), loads.end()) << dump;
        for (int m = 0; m < 3; m++) {
            EXPECT_EQ(g_character_records[m].hp, 300) << m;
            EXPECT_EQ(g_character_records[m].experience, Fixture{}.experience[m]) << m;
        }
        EXPECT_EQ(g_money, 0u);
    }
}

TEST(WholeBattle, AWeakPartyEndsInTheDefeatScreen) {
    Fixture f{{{400, 100, 29}, {400, 100, 29}}};
    f.member_hp = 20;
    f.member_attack = 1;
    f.member_defence = 0;
    BattleHarness h;
    set_up(h, f);
    choose_automatic(h);
    ASSERT_TRUE(h.run_until([] { return g_battle_phase == 5 && g_battle_subphase == 2 && g_battle_step == 2; }, 6000));
    EXPECT_TRUE(g_battle_over & 0x01);
    std::vector<long> loads = values_of(h.trace, "load");
    EXPECT_NE(std::find(loads.begin(), loads.end(), 206), loads.end()) << h.dump();
    EXPECT_EQ(g_captions[0].text, sys_system_text(17));
    for (int m = 0; m < 3; m++) EXPECT_TRUE(g_party_actors[m].character.status & STATUS_OUT);
    // The game-over picture comes up once the screen transitions (threads of their own) have run.
    bool shown = false;
    for (int i = 0; i < 600 && !shown; i++) {
        h.frame();
        plat_run_threads();
        shown = g_battle_substep == 3;
    }
    plat_reset_threads();
    EXPECT_TRUE(shown) << h.dump();
}

}  // namespace
