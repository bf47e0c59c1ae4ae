// The dragon forms derived from the chosen genes: the combination rows, gene 16's test on the
// other two members, the generic form's vector, the stats the form gives and the history.
#include <gtest/gtest.h>

#include <vector>

#include "battle/actors/party_actors.h"
#include "battle/flow/battle_state.h"
#include "battle/menus/dragon_menu.h"
#include "battle/rules/ability_damage.h"
#include "battle/rules/combatants.h"
#include "core/data/game_state.h"
#include "core/party/characters.h"
#include "field/party/party_actor.h"
#include "support/kits/battle_harness.h"

namespace {

// Member 0 (character 0) transforms; members 1 and 2 are characters `c1` and `c2` (none: -1).
struct Forms {
    BattleHarness h;
    // Passing -1 leaves that slot empty, and slots fill in order, so Forms(6, -1) is a party of
    // two. The defaults 6 and 4 are the pair gene 16 reacts to, which matters only to cases that
    // pick 16.
    explicit Forms(int c1 = 6, int c2 = 4) {
        add(0, 0);
        if (c1 >= 0) add(1, static_cast<uint8_t>(c1));
        if (c2 >= 0) add(2, static_cast<uint8_t>(c2));
        h.store_records();
        // Counts member 0 plus each slot that was filled: 3 by default, 2 for Forms(6, -1). Gene
        // 16 depends on this number.
        g_party_living = static_cast<uint8_t>(1 + (c1 >= 0) + (c2 >= 0));
        g_action_actor = 0;
        g_dragon_members = 0;
        // 255 marks an unused gene, so the history starts with six empty records.
        for (GeneCombo& c : g_gene_history) c = GeneCombo{{255, 255, 255}, 255};
    }
    void add(int slot, uint8_t id) {
        // Round base values make the form's factors easy to check: attack 50 at 13 tenths is 65,
        // defence 20 at 12 tenths is 24.
        CharacterRecord& r = h.member(slot, id, 100, 100);
        r.current.attack = 50;
        r.current.defence = 20;
        r.current.agility = 30;
        r.current.wisdom = 40;
        // The form multiplies the base values, so they must match the current ones before a test
        // transforms anyone.
        r.base = r.current;
        g_party_actors[slot].record_index = g_character_slot_of_id[id];
    }
    // Picks the genes in the order given and applies them to whichever member g_action_actor
    // names. It does not set that member itself.
    void transform(const std::vector<uint8_t>& genes) {
        g_gene_pick_count = 0;
        for (uint8_t g : genes) g_gene_picks[g_gene_pick_count++] = g;
        btl_apply_dragon_genes();
    }
    // Member 0's battle copy, which carries the form's stats. The lasting record is reached
    // separately through sys_record_of_id.
    const CharacterRecord& copy() const { return g_party_actors[0].character; }
};

TEST(DragonForms, TheCombinationRowsAndTheirVariants) {
    struct Case {
        const char* what;
        std::vector<uint8_t> genes;
        uint8_t form, variant;
        uint32_t flag;  // the form's extra flag-word bit
    } cases[] = {
        {"0, 1, 2", {0, 1, 2}, 5, 7, 0},
        {"2, 0, 1: any order", {2, 0, 1}, 5, 7, 0},
        {"17 and 15: row 3 before 17 or 15 alone", {15, 17}, 7, 0, 0x20000},
        {"17 alone", {17}, 8, 0, 0x10000},
        {"15 alone", {15}, 9, 0, 0},
        {"17, 14, 4", {4, 17, 14}, 4, 0, 0x20000},
        {"12, 13", {13, 12}, 14, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new party for each case, so that no form, flag or history record carries over from the
        // case before.
        Forms f;
        f.transform(c.genes);
        EXPECT_EQ(g_dragon_form, c.form);
        EXPECT_EQ(g_dragon_variant, c.variant);
        EXPECT_TRUE(g_party_actors[0].flag_word & 0x2);
        // The mask covers both extra bits, so a case expecting one also fails if the other is set,
        // and a case expecting 0 needs both clear.
        EXPECT_EQ(g_party_actors[0].flag_word & 0x30000u, c.flag);
        EXPECT_TRUE(btl_member_in_dragon_form(0));
    }
}

// Gene 16 looks at the other two living members' characters, both ways round.
TEST(DragonForms, Gene16TakesAFormByTheOtherTwoMembers) {
    struct Case {
        const char* what;
        int c1, c2;
        std::vector<uint8_t> genes;
        uint8_t form, variant;
    } cases[] = {
        {"6 and 4", 6, 4, {16}, 17, 0},
        {"6 and 4 with gene 3", 6, 4, {16, 3}, 18, 1},
        {"4 and 6: the other way round", 4, 6, {16}, 17, 0},
        {"1 and 2 with gene 7", 1, 2, {16, 7}, 16, 1},
        {"2 and 4: none, the search goes on (16 alone matches no row)", 2, 4, {16}, 0, 0},
        {"3 and 7: no pair, the generic form before row 7 (3, 14)", 3, 7, {16, 3, 14}, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forms f(c.c1, c.c2);
        f.transform(c.genes);
        EXPECT_EQ(g_dragon_form, c.form);
        EXPECT_EQ(g_dragon_variant, c.variant);
    }
}

// Character 6 is present but its partner is not, so no pair can match and gene 16 alone ends in
// class 0.
TEST(DragonForms, Gene16WithTwoLivingMembersTakesTheGenericForm) {
    Forms f(6, -1);
    f.transform({16});
    EXPECT_EQ(g_dragon_form, 0);
    // With 15 too the search goes on past row 6 as usual.
    Forms g(6, -1);
    g.transform({16, 15});
    EXPECT_EQ(g_dragon_form, 9);
}

TEST(DragonForms, TheGenericFormsClassComesFromTheVector) {
    struct Case {
        const char* what;
        std::vector<uint8_t> genes;
        uint8_t form_class, variant;
    } cases[] = {
        {"5 and 11: gene 5 negated, V10 and V11 1", {5, 11}, 2, 0},
        {"10 alone doubles nothing", {10}, 0, 0},
        {"0 and 1 cancel out, V10 2", {0, 1}, 1, 0},
        {"8: V13", {8}, 3, 0},
        {"3 and 10: V3 2, V10 2", {3, 10}, 1, 4},
        {"0 and 2: V0 and V2 positive", {0, 2}, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forms f;
        f.transform(c.genes);
        // A generic form's number is its class, 0 to 3 in these cases, so it is read from the same
        // variable as a combination row's form.
        EXPECT_EQ(g_dragon_form, c.form_class);
        EXPECT_EQ(g_dragon_variant, c.variant);
    }
}

// Gene 10 alone: class 0, factors 12, 13, 12, 12, 10 tenths on the base values; the form's
// levels; the class's abilities, then 217.
TEST(DragonForms, TheFormsStatsLevelsAndAbilities) {
    Forms f;
    f.transform({10});
    const CharacterRecord& c = f.copy();
    EXPECT_EQ(c.current.max_hp, 120);
    EXPECT_EQ(c.base.max_hp, 120);
    EXPECT_EQ(c.hp, 120);
    EXPECT_EQ(c.current.attack, 65);
    EXPECT_EQ(c.current.defence, 24);
    EXPECT_EQ(c.current.agility, 36);
    EXPECT_EQ(c.current.wisdom, 40);
    EXPECT_EQ(c.base.attack, 65);
    // The form stats hold the whole new maximum HP but only the gain for the others: attack 65 -
    // 50 = 15, defence 24 - 20 = 4.
    EXPECT_EQ(g_form_stats.max_hp, 120);
    EXPECT_EQ(g_form_stats.attack, 15);
    EXPECT_EQ(g_form_stats.defence, 4);
    const uint8_t levels[9] = {2, 2, 2, 2, 2, 5, 2, 2, 2};
    for (int i = 0; i < 9; i++) EXPECT_EQ(c.current.attribute_levels[i], levels[i]) << i;
    // The form's abilities go in the third list, with 217 right after the class's own and zeros
    // filling the rest.
    const uint8_t list[10] = {120, 8, 217, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 10; i++) EXPECT_EQ(c.abilities[2][i], list[i]) << i;
    EXPECT_EQ(g_party_snapshot[0].character.current.max_hp, 100) << "the copy from before the form";
}

// Row 9 (genes 8 and 13): HP x 10, attack x 2 against the caps; knock-outs take tenths of the
// new maximum, which the form stats keep whole.
TEST(DragonForms, TheCapsAndTheKnockOuts) {
    Forms f;
    CharacterRecord& lasting = *sys_record_of_id(0);
    // Maximum HP comes from the lasting record, attack from the battle copy. With the copy's 100
    // HP the form would reach only 1000 and never meet the cap.
    lasting.base.max_hp = 1500;
    g_party_actors[0].character.base.attack = 600;
    g_party_actors[0].character.knockout_count = 2;
    f.transform({8, 13});
    EXPECT_EQ(g_dragon_form, 13);
    // 1500 x 10 = 15000, cut to 9999.
    EXPECT_EQ(g_form_stats.max_hp, 9999);
    // Two knock-outs take two tenths, rounded to nearest by the + 5: (19998 + 5) / 10 = 2000,
    // leaving 7999.
    EXPECT_EQ(f.copy().current.max_hp, 9999 - (2 * 9999 + 5) / 10);
    // 600 x 2 = 1200, cut to 999.
    EXPECT_EQ(f.copy().current.attack, 999);
    EXPECT_EQ(f.copy().current.defence, 0) << "factor 0";
    const uint8_t list[10] = {18, 227, 217, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 10; i++) EXPECT_EQ(f.copy().abilities[2][i], list[i]) << i;
}

TEST(DragonForms, TheHistoryKeepsTheLastSixNewestFirst) {
    Forms f;
    // The counter is a uint8_t because braces would reject a narrowing int in the gene vector.
    // Seven forms into six records leave 6, 5, 4, 3, 2, 1.
    for (uint8_t n = 0; n < 7; n++) {
        g_action_actor = 0;
        f.transform({n});
    }
    EXPECT_EQ(g_gene_history[0].genes[0], 6);
    EXPECT_EQ(g_gene_history[0].genes[1], 255);
    EXPECT_EQ(g_gene_history[5].genes[0], 1) << "the first combination dropped out";
    f.transform({0, 1, 2});
    // One byte holds both numbers, the variant times 32 plus the form: variant 7 of form 5 is 229.
    EXPECT_EQ(g_gene_history[0].form, 7 * 32 + 5);
    EXPECT_EQ(g_gene_history[0].genes[2], 2);
}

// A second member's form keeps the first member's copy from before its own form.
TEST(DragonForms, ASecondFormKeepsTheFirstMembersCopy) {
    Forms f;
    f.transform({10});
    g_action_actor = 1;
    g_gene_pick_count = 1;
    g_gene_picks[0] = 15;
    btl_apply_dragon_genes();
    // Had the second transformation copied member 0 again, this would read 120, the maximum gene
    // 10's form gave it.
    EXPECT_EQ(g_party_snapshot[0].character.current.max_hp, 100);
    EXPECT_EQ(g_party_snapshot[1].character.current.max_hp, 100);
    // One bit per member slot: 1 for member 0 and 2 for member 1.
    EXPECT_EQ(g_dragon_members, 0x3);
}

}  // namespace
