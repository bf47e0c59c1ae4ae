// The steal of abilities 65 and 216: one table of cases run as both (class, agility difference,
// roll, room), the targets and actors that have nothing to steal, and what each launcher shows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "abilities/rules/rules.h"
#include "battle/actors/enemy_records.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_state.h"
#include "core/data/game_state.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "field/party/party_actor.h"
#include "platform/random.h"
#include "support/kits/ability_bench.h"

namespace {

// Calls abl_steal_attempt directly to test the roll and the refusals, then runs both launchers to
// see what they report. The Steal fixture fills the globals that describe an attempt: agilities,
// the enemy's first drop entry, an empty inventory, actor and target. Tests that need another
// situation overwrite those globals after building the fixture. Where the roll matters it is
// primed last, since any draw in between would use it up.
constexpr uint8_t ITEM_ID = 5;

// The generator set so that the next plat_rand() & 255 is `roll`.
void prime_roll(int roll) {
    // Counts the draws before the first match, then restarts the generator and discards that many.
    // If the fourth draw matches, skip is 3 and the fourth becomes the next one. This relies on
    // plat_rand_reset restarting the same sequence.
    plat_rand_reset();
    int skip = 0;
    while ((plat_rand() & 255) != roll) skip++;
    plat_rand_reset();
    for (int i = 0; i < skip; i++) plat_rand();
}

struct Steal {
    AbilityBench b;
    Steal(uint8_t steal_class, int d, uint16_t item = ITEM_ID) {
        b.battle.system_texts(64);
        b.member(0, 0);
        EnemyCombatant& e = b.enemy(0);
        e.stats.agility = 100;
        g_party_actors[0].character.current.agility = static_cast<uint16_t>(100 + d);
        // The item is split into its id in the low byte and its category in the high byte,
        // followed by the steal class: 0x0103 is stored as 3, 1.
        e.drops[0][0] = static_cast<uint8_t>(item);
        e.drops[0][1] = static_cast<uint8_t>(item >> 8);
        e.drops[0][2] = steal_class;
        std::memset(&g_inventory, 0, sizeof g_inventory);
        g_action_actor = 0;
        g_battle_target = 3;
    }
    EnemyCombatant& enemy() { return g_enemy_combatants[0]; }
    // Counts in category 0 only, where ITEM_ID without a high byte belongs.
    int held() { return sys_count_item(0, ITEM_ID, false); }
};

struct Case {
    const char* name;
    uint8_t steal_class;
    int d, roll;
    bool full;
    uint8_t text;
};

TEST(Steal, OneRollForBothAbilities) {
    // Most cases sit on either side of a limit that the roll must stay below. For class 1 at d 49
    // a roll of 11 takes and 12 fails, while at d 48 the 11 already fails, so the factor steps up
    // between the two. ABL_STEAL_NOTHING means the class rules a steal out; ABL_STEAL_FAILED
    // covers a lost roll and a lack of room.
    const Case cases[] = {
        {"class_0_never", 0, 60, 0, false, ABL_STEAL_NOTHING},
        {"class_past_the_table_never", 11, 60, 0, false, ABL_STEAL_NOTHING},
        {"class_1_d0_below_8", 1, 0, 7, false, ABL_STEAL_TAKEN},
        {"class_1_d0_at_8", 1, 0, 8, false, ABL_STEAL_FAILED},
        {"class_1_d-10", 1, -10, 7, false, ABL_STEAL_TAKEN},
        {"class_1_d8", 1, 8, 7, false, ABL_STEAL_TAKEN},
        {"class_1_d9_factor_9", 1, 9, 8, false, ABL_STEAL_TAKEN},
        {"d49_factor_12", 1, 49, 11, false, ABL_STEAL_TAKEN},
        {"d49_factor_12_at", 1, 49, 12, false, ABL_STEAL_FAILED},
        {"d48_factor_11", 1, 48, 11, false, ABL_STEAL_FAILED},
        {"d-50_factor_5", 1, -50, 4, false, ABL_STEAL_TAKEN},
        {"d-50_factor_5_at", 1, -50, 5, false, ABL_STEAL_FAILED},
        {"d-51_factor_4", 1, -51, 4, false, ABL_STEAL_FAILED},
        {"class_9_always", 9, -200, 255, false, ABL_STEAL_TAKEN},
        {"inventory_full", 9, 0, 0, true, ABL_STEAL_FAILED},
    };
    for (bool party_only : {false, true}) {
        for (const Case& c : cases) {
            Steal s(c.steal_class, c.d);
            if (c.full)
                for (int i = 0; i < INVENTORY_ENTRIES; i++) {
                    // The ids stay within 100 to 163, so none equals ITEM_ID and the stolen item
                    // cannot join an existing entry.
                    g_inventory.ids[0][i] = static_cast<uint8_t>(100 + (i & 63));
                    g_inventory.counts[0][i] = 1;
                }
            // Copied after the filling, so that a failed steal can be compared against the whole
            // inventory, not just the one item.
            const Inventory before = g_inventory;
            prime_roll(c.roll);
            const AblStealOutcome out = abl_steal_attempt(party_only);
            const std::string name = std::string(c.name) + (party_only ? " (216)" : " (65)");
            EXPECT_EQ(out.text, c.text) << name;
            const bool taken = c.text == ABL_STEAL_TAKEN;
            EXPECT_EQ(out.item, taken ? ITEM_ID : 0) << name;
            EXPECT_EQ(s.held(), taken ? 1 : 0) << name;
            if (!taken) {
                EXPECT_EQ(std::memcmp(&before, &g_inventory, sizeof before), 0) << name;
            }
            // A successful steal clears both id and class, which is why a second attempt finds
            // nothing.
            EXPECT_EQ(s.enemy().drops[0][0], taken ? 0 : ITEM_ID) << name << ": the item is kept unless taken";
            EXPECT_EQ(s.enemy().drops[0][2], taken ? 0 : c.steal_class) << name;
        }
    }
}

TEST(Steal, NothingToStealChangesNothing) {
    // A second steal from the same enemy, an empty slot, a category with no item table.
    {
        // No roll is primed in this test: class 9 counts as certain, so a refusal must come from
        // the item, the target or the actor.
        Steal s(9, 0);
        EXPECT_EQ(abl_steal_attempt(true).text, ABL_STEAL_TAKEN);
        EXPECT_EQ(abl_steal_attempt(true).text, ABL_STEAL_NOTHING);
        EXPECT_EQ(s.held(), 1);
    }
    // An empty slot, then id 5 in category 9.
    for (uint16_t item : {static_cast<uint16_t>(0), static_cast<uint16_t>(0x0900 | ITEM_ID)}) {
        Steal s(9, 0, item);
        EXPECT_EQ(abl_steal_attempt(false).text, ABL_STEAL_NOTHING) << item;
        EXPECT_EQ(s.enemy().drops[0][2], 9);
    }
    // A party or group target; for 216 an actor that is no party member.
    for (uint8_t target : {0, 1, 0x40, 0x80}) {
        Steal s(9, 0);
        g_battle_target = target;
        EXPECT_EQ(abl_steal_attempt(false).text, ABL_STEAL_NOTHING) << int(target);
        EXPECT_EQ(s.held(), 0);
    }
    {
        Steal s(9, 0);
        s.b.enemy(1);
        // Actor 4 is the enemy added just above, while the target stays enemy 0. The refused
        // attempt must come first, because the one for 65 takes the item.
        g_action_actor = 4;
        EXPECT_EQ(abl_steal_attempt(true).text, ABL_STEAL_NOTHING);
        EXPECT_EQ(s.enemy().drops[0][2], 9);
        EXPECT_EQ(abl_steal_attempt(false).text, ABL_STEAL_TAKEN) << "65 by an enemy copy steals";
    }
}

// The name shown is the stolen item's own, from its category's table: a weapon, and a key item
// whose id an ordinary item also has (under another name).
TEST(Steal, LaunchersReportWithTheItemsName) {
    struct Run {
        uint8_t launcher;
        uint16_t ability;
        uint8_t frames;
        bool marks;
    };
    static const uint8_t k_name[] = {0x82, 0x60, 0x82, 0x61, 0};
    static const uint8_t k_other[] = {0x82, 0x70, 0x82, 0x71, 0};
    // 65 shows its message for 30 frames and marks the target; 216 asks for 255 frames and makes
    // no mark.
    for (const Run& r : {Run{70, 65, 30, true}, Run{87, 216, 255, false}}) {
        for (uint8_t category : {1, 4}) {
            SCOPED_TRACE(testing::Message() << "ability " << r.ability << " category " << int(category));
            Steal s(9, 0, static_cast<uint16_t>(category << 8 | 3));
            std::memcpy(const_cast<uint8_t*>(sys_item_record(category, 3)), k_name, sizeof k_name);
            // The ordinary item with the same id gets a different name, so a lookup that ignored
            // the category would show the wrong one.
            std::memcpy(const_cast<uint8_t*>(sys_item_record(0, 3)), k_other, sizeof k_other);
            ASSERT_TRUE(s.b.start_launcher(r.launcher, 0, 3, r.ability));
            ASSERT_TRUE(s.b.run_until_done(600)) << s.b.dump();
            // Exactly one message must have been written before entry 0 is read.
            ASSERT_EQ(g_battle_message_write, 1);
            EXPECT_EQ(g_battle_messages[0].text, sys_system_text(ABL_STEAL_TAKEN));
            EXPECT_EQ(g_battle_messages[0].frames, r.frames);
            EXPECT_EQ(std::memcmp(g_name_strings[0], k_name, sizeof k_name), 0);
            // A stolen key item is looked up by sys_has_key_item, while the weapon is counted
            // under its own category.
            if (category == 4) EXPECT_TRUE(sys_has_key_item(3));
            else EXPECT_EQ(sys_count_item(1, 3, false), 1);
            EXPECT_EQ(s.b.count("mark 3"), r.marks ? 1 : 0) << s.b.dump();
        }
    }
}

}  // namespace
