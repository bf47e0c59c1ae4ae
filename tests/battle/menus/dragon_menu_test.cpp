// The dragon gene menu driven through the battle frame with the pad: the grid's picks, undo and
// decide position, the refusals, recalling and registering combinations, and a whole battle in
// which a member takes a form and changes back with ability 217.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "battle/flow/battle_state.h"
#include "battle/menus/dragon_menu.h"
#include "battle/rules/ability_record.h"
#include "core/data/game_state.h"
#include "core/ui/menu_windows.h"
#include "field/party/party_actor.h"
#include "platform/input.h"
#include "support/kits/menu_battle.h"

namespace {

constexpr uint16_t GENE_PICK_COST = 5;  // genes 0..4 cost 5 AP each

// Member 0 (the quickest) has ability 151 first in its list and 20 AP; the party owns every gene
// but gene 3; member 1 guards.
struct Genes : MenuBattle {
    Genes() {
        member(0, 0).current.agility = 90;
        member(1, 1);
        for (int k = 0; k < 2; k++) g_party_actors[k].character.base = g_party_actors[k].character.current;
        enemies(1);
        AbilityRecord& a = h.ability(151);
        a.usage = 0x02 | 0x40;
        a.ap_cost = 0;
        g_party_actors[0].character.abilities[0][0] = 151;
        g_owned_genes = 0x3FFFF & ~(1u << 3);
        for (GeneCombo& c : g_gene_history) c = GeneCombo{{255, 255, 255}, 255};
        for (GeneCombo& c : g_gene_registry) c = GeneCombo{{255, 255, 255}, 255};
    }
    // From the command menu to the gene menu's mode choice.
    void open_menu() {
        command(1);
        tap(MENU_KEY_CONFIRM);
        ASSERT_TRUE(until([] { return g_battle_step == 7 && g_battle_substep == 2; }, 60));
    }
    // The new combination's grid, taking input.
    void to_grid() {
        open_menu();
        tap(MENU_KEY_CONFIRM);
        ASSERT_TRUE(until([] { return g_battle_substep == 4 && g_battle_substep2 == 1; }, 10));
    }
    // Confirms the cell under the cursor, then steps right.
    void pick_and_right() {
        tap(MENU_KEY_CONFIRM);
        tap(PAD_RIGHT);
    }
    bool complete() const { return g_battle_step == 0 && g_input_member == 1; }
};

TEST(GeneMenu, TheGridPicksUndoesAndDecides) {
    Genes m;
    ASSERT_TRUE(m.start());
    m.to_grid();
    EXPECT_EQ(g_gene_mode_cursor, GENE_MODE_NEW | GENE_MODE_CHOSEN);
    // Gene 3 is not owned: its cell refuses.
    for (int i = 0; i < 3; i++) m.tap(PAD_RIGHT);
    m.tap(MENU_KEY_CONFIRM);
    EXPECT_EQ(m.sounds(263), 1);
    EXPECT_EQ(g_gene_pick_count, 0);
    for (int i = 0; i < 3; i++) m.tap(PAD_LEFT);
    // The decide position refuses with nothing picked.
    m.tap(PAD_UP);
    EXPECT_EQ(g_gene_grid_row, GENE_DECIDE_ROW);
    m.tap(PAD_RIGHT);
    EXPECT_EQ(g_gene_grid_column, 0) << "left and right do nothing on the decide position";
    m.tap(MENU_KEY_CONFIRM);
    EXPECT_EQ(m.sounds(263), 2);
    m.tap(PAD_DOWN);
    EXPECT_EQ(g_gene_grid_row, 0);

    // Genes 0, 1, 2: the third pick jumps to the decide position.
    const int accepted = m.sounds(259);
    for (int i = 0; i < 3; i++) m.pick_and_right();
    EXPECT_EQ(g_gene_pick_count, 3);
    EXPECT_EQ(g_gene_ap_cost, 3 * GENE_PICK_COST);
    EXPECT_EQ(m.sounds(259), accepted + 3);
    EXPECT_EQ(g_gene_grid_row, GENE_DECIDE_ROW);
    EXPECT_EQ(g_gene_grid[2], 0);
    // A further pick on the grid (gene 8): 262, nothing changes.
    m.tap(PAD_DOWN);
    m.tap(PAD_DOWN);
    ASSERT_EQ(g_gene_grid_row, 1);
    ASSERT_EQ(g_gene_grid_column, 2);
    const int cancels = m.sounds(262);
    m.tap(MENU_KEY_CONFIRM);
    EXPECT_EQ(m.sounds(262), cancels + 1);
    EXPECT_EQ(g_gene_pick_count, 3);
    // Cancel undoes the last pick; its cell is free again.
    m.tap(MENU_KEY_CANCEL);
    EXPECT_EQ(g_gene_pick_count, 2);
    EXPECT_EQ(g_gene_grid[2], 1);
    EXPECT_EQ(g_gene_ap_cost, 2 * GENE_PICK_COST);
    // Gene 8 (16 AP) makes 26, more than the member's 20: the decide position refuses.
    m.tap(MENU_KEY_CONFIRM);
    ASSERT_EQ(g_gene_pick_count, 3);
    EXPECT_EQ(g_gene_picks[2], 8);
    EXPECT_EQ(g_gene_ap_cost, 26);
    ASSERT_EQ(g_gene_grid_row, GENE_DECIDE_ROW);
    const int refused = m.sounds(263);
    m.tap(MENU_KEY_CONFIRM);
    EXPECT_EQ(m.sounds(263), refused + 1);
    EXPECT_EQ(g_battle_substep2, 1) << "still on the grid";
    // Gene 8 undone, gene 2 taken again (the column stays 2), decided.
    m.tap(MENU_KEY_CANCEL);
    m.tap(PAD_DOWN);
    m.tap(MENU_KEY_CONFIRM);
    ASSERT_EQ(g_gene_picks[2], 2);
    ASSERT_EQ(g_gene_grid_row, GENE_DECIDE_ROW);
    m.tap(MENU_KEY_CONFIRM);
    ASSERT_TRUE(m.until([&] { return m.complete(); }, 60)) << m.h.dump();
    const CombatantAction& a = g_party_actors[0].state.action;
    EXPECT_EQ(a.kind, ACTION_ABILITY);
    EXPECT_EQ(a.argument, 151);
    EXPECT_EQ(a.target_code, 0);
    EXPECT_TRUE(g_party_actors[0].flag_word & 0x4) << "the gene pose";
    EXPECT_EQ(g_gene_ap_cost, 3 * GENE_PICK_COST);
    EXPECT_FALSE(g_menu_windows[21].active);
    EXPECT_TRUE(m.h.dump().find("load 207") != std::string::npos);
}

// Cancel with nothing picked goes back to the mode choice; cancel there back to the ability
// list, in the dragon's list kind.
TEST(GeneMenu, CancelsGoBackToTheModesAndTheAbilityList) {
    Genes m;
    ASSERT_TRUE(m.start());
    m.to_grid();
    m.tap(MENU_KEY_CANCEL);
    EXPECT_EQ(g_battle_substep, 2);
    EXPECT_EQ(g_gene_mode_cursor, GENE_MODE_NEW);
    m.tap(PAD_LEFT);
    EXPECT_EQ(g_gene_mode_cursor, GENE_MODE_HISTORY);
    m.tap(PAD_LEFT);
    EXPECT_EQ(g_gene_mode_cursor, GENE_MODE_REGISTERED) << "wraps";
    m.tap(MENU_KEY_CANCEL);
    ASSERT_TRUE(m.until([] { return g_battle_step == 1 && g_battle_substep == 1; }, 60)) << m.h.dump();
    EXPECT_EQ(m.sounds(262), 2);
    EXPECT_EQ(g_menu_windows[16].bytes[3], 2) << "the list of kind 2";
    EXPECT_FALSE(g_menu_windows[21].active);
    EXPECT_FALSE(g_menu_windows[17].active);
}

// A history record recalled: its genes become the picks; one too dear for the member refuses.
TEST(GeneMenu, AHistoryRecordIsRecalledWhenTheMemberCanPayIt) {
    Genes m;
    g_gene_history[0] = GeneCombo{{17, 255, 255}, 8};  // 40 AP
    g_gene_history[1] = GeneCombo{{15, 4, 255}, 7};    // 6 AP
    ASSERT_TRUE(m.start());
    m.open_menu();
    m.tap(PAD_LEFT);
    m.tap(MENU_KEY_CONFIRM);
    ASSERT_TRUE(m.until([] { return g_battle_substep == 3 && g_menu_windows[18].x == 91; }, 30)) << m.h.dump();
    m.run(1);
    m.tap(MENU_KEY_CONFIRM);
    EXPECT_EQ(m.sounds(263), 1);
    m.tap(PAD_DOWN);
    m.tap(MENU_KEY_CONFIRM);
    ASSERT_TRUE(m.until([&] { return m.complete(); }, 60)) << m.h.dump();
    EXPECT_EQ(g_gene_pick_count, 2);
    EXPECT_EQ(g_gene_picks[0], 15);
    EXPECT_EQ(g_gene_picks[1], 4);
    EXPECT_EQ(g_gene_ap_cost, 6);
    EXPECT_EQ(g_party_actors[0].state.action.argument, 151);
}

// Registering: an empty registry record takes the history record at once; a filled one asks,
// and "no" leaves it.
TEST(GeneMenu, RegisteringAsksBeforeOverwriting) {
    Genes m;
    g_gene_history[0] = GeneCombo{{0, 1, 2}, 7 * 32 + 5};
    g_gene_history[1] = GeneCombo{{17, 255, 255}, 8};
    ASSERT_TRUE(m.start());
    m.open_menu();
    m.tap(PAD_LEFT);
    m.tap(MENU_KEY_CONFIRM);
    ASSERT_TRUE(m.until([] { return g_battle_substep == 3 && g_menu_windows[18].x == 91; }, 30));
    m.run(1);
    m.tap(MENU_KEY_EXTRA);
    ASSERT_EQ(g_battle_substep, 6);
    ASSERT_TRUE(m.until([] { return g_battle_substep2 == 2; }, 30)) << m.h.dump();
    EXPECT_EQ(g_menu_windows[19].x, 163);
    EXPECT_EQ(g_menu_windows[18].x, 17) << "the history made room";
    m.tap(MENU_KEY_CONFIRM, 2);
    EXPECT_EQ(g_gene_registry[0].genes[2], 2);
    EXPECT_EQ(g_gene_registry[0].form, 7 * 32 + 5);
    ASSERT_EQ(g_battle_substep2, 5) << "back in the history list";
    // The second history record onto the same registry record: the question, answered no.
    m.tap(PAD_DOWN);
    m.tap(MENU_KEY_CONFIRM);
    ASSERT_EQ(g_battle_substep2, 2);
    m.tap(MENU_KEY_CONFIRM);
    ASSERT_EQ(g_battle_substep2, 3);
    m.tap(PAD_RIGHT);
    EXPECT_EQ(g_gene_overwrite_answer, 1);
    m.tap(MENU_KEY_CONFIRM);
    EXPECT_EQ(g_battle_substep2, 2);
    EXPECT_EQ(g_gene_registry[0].form, 7 * 32 + 5);
    // Asked again, the answer back at yes.
    m.tap(MENU_KEY_CONFIRM);
    ASSERT_EQ(g_battle_substep2, 3);
    EXPECT_EQ(g_gene_overwrite_answer, 0);
    m.tap(MENU_KEY_CONFIRM, 2);
    EXPECT_EQ(g_gene_registry[0].genes[0], 17);
    EXPECT_EQ(g_gene_registry[0].form, 8);
    // Leaving: the registry slides out and the history is back in its place.
    m.tap(MENU_KEY_CANCEL);
    ASSERT_TRUE(m.until([] { return g_battle_substep == 3 && g_battle_substep2 == 2; }, 30));
    ASSERT_TRUE(m.until([] { return !g_menu_windows[19].active && g_menu_windows[18].x == 91; }, 30));
}

// The part sprites drawn at a scale other than 1 in one traced frame, as "x,y" scales.
std::vector<std::string> scaled_sprites(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        const size_t at = l.find(" scale=");
        if (at == std::string::npos) continue;
        float sx, sy;
        if (std::sscanf(l.c_str() + at, " scale=%g,%g", &sx, &sy) == 2 && (sx != 1.0f || sy != 1.0f)) {
            char s[32];
            std::snprintf(s, sizeof s, "%g,%g", sx, sy);
            out.push_back(s);
        }
    }
    return out;
}

// Genes 0, 1, 2 through the menu: the transformation gives form 5 with its stats and history;
// next round ability 217 from the form's list changes the member back, shrinking and regrowing
// it on screen, restored to its stats from before.
TEST(GeneMenu, AWholeBattleTakesAFormAndChangesBackWith217) {
    Genes m;
    m.h.member_models();
    m.h.ability(217).usage = 0x02;
    m.h.ability(217).ap_cost = 0;
    g_party_actors[0].character.current.max_hp = 100;
    ASSERT_TRUE(m.start());
    m.to_grid();
    for (int i = 0; i < 3; i++) m.pick_and_right();
    m.tap(MENU_KEY_CONFIRM);
    ASSERT_TRUE(m.until([&] { return m.complete() && g_battle_subphase == 2; }, 60)) << m.h.dump();
    m.command(4);  // member 1 guards
    ASSERT_TRUE(m.until([] { return btl_member_in_dragon_form(0); }, 400)) << m.h.dump();
    EXPECT_EQ(g_dragon_form, 5);
    EXPECT_EQ(g_dragon_variant, 7);
    EXPECT_EQ(g_gene_history[0].form, 7 * 32 + 5);
    EXPECT_EQ(g_party_actors[0].character.current.max_hp, 220) << "factor 22 tenths";
    EXPECT_EQ(g_party_actors[0].character.ap, 20 - 3 * GENE_PICK_COST) << "the combination's cost";
    const uint8_t list[7] = {122, 123, 124, 121, 13, 217, 0};
    for (int i = 0; i < 7; i++) EXPECT_EQ(g_party_actors[0].character.abilities[2][i], list[i]) << i;

    // The next round: the form's list, its sixth entry.
    ASSERT_TRUE(m.until([] { return g_battle_phase == 1 && g_battle_subphase == 2 && g_input_member == 0; }, 600))
        << m.h.dump();
    m.command(1);
    EXPECT_EQ(g_menu_windows[16].bytes[3], 2) << "the dragon's list kind";
    for (int i = 0; i < 5; i++) m.tap(PAD_DOWN);
    m.tap(MENU_KEY_CONFIRM, 2);
    ASSERT_TRUE(m.until([] { return g_input_member == 1 && g_battle_subphase == 2; }, 30)) << m.h.dump();
    EXPECT_EQ(g_party_actors[0].state.action.argument, 217);
    m.command(4);

    // The change back, frame by frame through the draw pass.
    std::vector<std::string> scales;
    bool hidden = false;
    for (int n = 0; n < 600 && (btl_member_in_dragon_form(0) || (g_party_actors[0].condition_word & 0x2000)); n++) {
        for (const std::string& s : scaled_sprites(m.h.traced_frame())) scales.push_back(s);
        hidden = hidden || (g_party_actors[0].head.flags & OBJ_HIDDEN);
    }
    EXPECT_FALSE(btl_member_in_dragon_form(0));
    EXPECT_TRUE(hidden) << "shrunk away between the two models";
    const std::vector<std::string> shrink = {"0.875,1", "0.75,1", "0.625,1", "0.5,1", "0.375,1", "0.25,1", "0.125,1"};
    const std::vector<std::string> grow = {"0.125,1", "0.25,1", "0.375,1", "0.5,1", "0.625,1", "0.75,1", "0.875,1"};
    std::vector<std::string> expected = shrink;
    expected.insert(expected.end(), grow.begin(), grow.end());
    EXPECT_EQ(scales, expected);
    EXPECT_EQ(g_party_actors[0].character.current.max_hp, 100) << "the stats from before the form";
    EXPECT_EQ(g_party_actors[0].flag_word & 0x30006u, 0u);
    EXPECT_EQ(g_party_actors[0].head.model_flag, 0);
}

}  // namespace
