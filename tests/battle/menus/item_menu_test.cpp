// The item sub-menu through the battle frame: an item chosen leaves the inventory at once, the
// equipment choice above the list's first row, the in-battle equipment change and its refusals,
// and items that come back when a command is taken back.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "battle/flow/battle_state.h"
#include "battle/menus/command_menus.h"
#include "battle/rules/combatants.h"
#include "core/data/game_state.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "field/party/party_actor.h"
#include "platform/input.h"
#include "support/kits/menu_battle.h"

namespace {

constexpr uint8_t POTION = 7;            // an item used in battle on the user itself
constexpr uint8_t OLD_SWORD = 60, NEW_SWORD = 61;
constexpr uint8_t HELMET = 20;

// Two members: member 0 (character 0) chooses first and wears the old sword and a helmet;
// member 1 (character 1) wears the old sword too.
struct Items : MenuBattle {
    Items() {
        g_item_records[POTION].use_flags = 0x02;
        for (uint8_t id : {OLD_SWORD, NEW_SWORD}) {
            g_weapon_records[id] = WeaponRecord{};
            g_weapon_records[id].class_mask = 0xFF;
        }
        g_weapon_records[OLD_SWORD].attack = 10;
        g_weapon_records[NEW_SWORD].attack = 30;
        g_armour_records[HELMET] = ArmourRecord{};
        g_armour_records[HELMET].defence = 5;
        for (int k = 0; k < 2; k++) {
            CharacterRecord& r = member(k, static_cast<uint8_t>(k));
            r.current.agility = static_cast<uint16_t>(90 - k);
            r.weapon = OLD_SWORD;
            r.base = r.current;
        }
        g_party_actors[0].character.armour[0] = HELMET;
        enemies(1);
    }
    void give(uint8_t category, uint8_t row, uint8_t id, uint8_t count) {
        g_inventory.ids[category][row] = id;
        g_inventory.counts[category][row] = count;
    }
    // From the item list: the choice box, the change, the weapon slot down `slot` rows, chosen.
    void choose_slot(int slot) {
        tap(PAD_UP);
        ASSERT_EQ(g_battle_substep, 6);
        tap(PAD_RIGHT);
        tap(MENU_KEY_CONFIRM);
        ASSERT_TRUE(until([] { return g_menu_windows[MENU_SLOT_DETAIL].sub_state == 0; }, 20));
        for (int i = 0; i < slot; i++) tap(PAD_DOWN);
    }
    // The slot's items window shows `id` under its cursor (what the list window publishes), and
    // it is chosen.
    void put_on(uint8_t id) {
        tap(MENU_KEY_CONFIRM);
        ASSERT_EQ(g_battle_substep2, 2);
        g_menu_windows[MENU_SLOT_SLOT_ITEMS].bytes[5] = id;
        tap(MENU_KEY_CONFIRM);
    }
};

std::map<int, int> counted(int category) {
    std::map<int, int> held;
    for (int row = 0; row < INVENTORY_ENTRIES; row++)
        if (g_inventory.counts[category][row] && g_inventory.ids[category][row])
            held[g_inventory.ids[category][row]] += g_inventory.counts[category][row];
    return held;
}

TEST(ItemMenu, TheLastOfAStackEmptiesItsRowAtOnce) {
    Items m;
    m.give(0, 0, POTION, 1);
    ASSERT_TRUE(m.start());
    m.command(2);
    m.tap(MENU_KEY_CONFIRM, 0);
    ASSERT_TRUE(m.until([] { return g_input_member == 1 && g_battle_subphase == 2; }, 10));
    EXPECT_EQ(g_inventory.ids[0][0], 0);
    EXPECT_EQ(g_inventory.counts[0][0], 0);
    const CombatantAction& a = g_party_actors[0].state.action;
    EXPECT_EQ(a.kind, ACTION_ITEM);
    EXPECT_EQ(a.argument, POTION);
    EXPECT_EQ(a.inventory_row, 0);
    EXPECT_EQ(a.target_code, 0);
    // Taking the command back returns it to its row.
    m.tap(MENU_KEY_CANCEL);
    EXPECT_EQ(g_inventory.ids[0][0], POTION);
    EXPECT_EQ(g_inventory.counts[0][0], 1);
}

TEST(ItemMenu, UpOnTheFirstRowOpensTheEquipmentChoice) {
    Items m;
    m.give(0, 0, POTION, 3);
    ASSERT_TRUE(m.start());
    m.command(2);
    m.tap(PAD_UP);
    const MenuWindow& box = g_menu_windows[MENU_SLOT_CHOICE];
    EXPECT_TRUE(box.active);
    EXPECT_EQ(box.type, 8);
    EXPECT_EQ(box.state, 5);
    EXPECT_EQ(box.x, g_menu_windows[MENU_SLOT_LIST].x + 32);
    EXPECT_FALSE(g_menu_windows[MENU_SLOT_CAPTION].active) << "the caption window makes room";
    EXPECT_EQ(g_battle_substep, 6);
    // Down goes back to the list.
    m.tap(PAD_DOWN);
    EXPECT_FALSE(box.active);
    EXPECT_TRUE(g_menu_windows[MENU_SLOT_CAPTION].active);
    EXPECT_EQ(g_battle_substep, 1);
}

TEST(ItemMenu, AWeaponChangeRecalculatesEveryMembersBattleCopy) {
    Items m;
    m.give(1, 0, NEW_SWORD, 1);
    ASSERT_TRUE(m.start());
    g_party_actors[1].character.current.attack = 999;  // the battle copy no longer what its record says
    m.command(2);
    m.choose_slot(0);
    m.put_on(NEW_SWORD);
    const CharacterRecord& lasting = *sys_record_of_id(0);
    EXPECT_EQ(lasting.weapon, NEW_SWORD);
    EXPECT_EQ(lasting.current.attack, 50 + 30);
    EXPECT_EQ(g_party_actors[0].character.weapon, NEW_SWORD);
    EXPECT_EQ(g_party_actors[0].character.current.attack, 80) << "the battle copy from the recalculated record";
    EXPECT_EQ(g_party_actors[1].character.current.attack, sys_record_of_id(1)->current.attack);
    EXPECT_EQ(counted(1), (std::map<int, int>{{OLD_SWORD, 1}}));
    EXPECT_EQ(g_equip_preview[0], NEW_SWORD);
    EXPECT_EQ(g_battle_substep2, 1) << "back on the slots";
    EXPECT_EQ(m.sounds(263), 0);
}

TEST(ItemMenu, TheWeaponCannotBeTakenOffOtherSlotsCan) {
    Items m;
    ASSERT_TRUE(m.start());
    m.command(2);
    m.choose_slot(0);
    m.tap(MENU_KEY_EXTRA);
    EXPECT_EQ(m.sounds(263), 1);
    EXPECT_EQ(sys_record_of_id(0)->weapon, OLD_SWORD);
    m.tap(PAD_DOWN);
    m.tap(MENU_KEY_EXTRA);
    EXPECT_EQ(sys_record_of_id(0)->armour[0], 0);
    EXPECT_EQ(g_party_actors[0].character.armour[0], 0);
    EXPECT_EQ(counted(2), (std::map<int, int>{{HELMET, 1}}));
    EXPECT_EQ(m.sounds(263), 1);
}

// The old sword would not fit back: 99 of it held, or every weapon entry taken (and the new one
// not the last of its stack, whose entry would free one). Nothing changes.
TEST(ItemMenu, AChangeWhoseOldPieceHasNoRoomIsRefused) {
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "the weapons full" : "99 old swords");
        Items m;
        if (full) {
            for (int row = 0; row < INVENTORY_ENTRIES; row++)
                for (uint8_t c : {1, 2}) m.give(c, static_cast<uint8_t>(row), static_cast<uint8_t>(100 + row), 1);
            m.give(1, 5, NEW_SWORD, 2);
        } else {
            m.give(1, 0, NEW_SWORD, 1);
            m.give(1, 1, OLD_SWORD, 99);
        }
        const Inventory before = g_inventory;
        ASSERT_TRUE(m.start());
        m.command(2);
        m.choose_slot(0);
        m.put_on(NEW_SWORD);
        EXPECT_EQ(m.sounds(263), 1);
        EXPECT_EQ(std::memcmp(&before, &g_inventory, sizeof before), 0);
        EXPECT_EQ(sys_record_of_id(0)->weapon, OLD_SWORD);
        EXPECT_EQ(g_party_actors[0].character.weapon, OLD_SWORD);
        // Taking a piece off with no room for it (the armour full too) is refused the same way.
        if (full) {
            m.tap(MENU_KEY_CANCEL);
            m.tap(PAD_DOWN);
            m.tap(MENU_KEY_EXTRA);
            EXPECT_EQ(m.sounds(263), 2);
            EXPECT_EQ(sys_record_of_id(0)->armour[0], HELMET);
        }
    }
}

// Member 0 reserves the last of a stack of the weapon category, member 1 swaps its sword for the
// new one and back, then both commands are taken back: the old sword that went into the emptied
// row is not turned into the reserved piece, and every piece is held as before.
TEST(ItemMenu, ReservingAndChangingThenCancellingLeavesTheInventoryAsItWas) {
    Items m;
    g_weapon_records[OLD_SWORD].use_flags = 0x02;  // usable in battle: it can be reserved
    g_weapon_records[NEW_SWORD].use_flags = 0x02;
    m.give(1, 0, OLD_SWORD, 1);
    m.give(1, 1, NEW_SWORD, 1);
    const std::map<int, int> before = counted(1);
    ASSERT_TRUE(m.start());
    g_item_list_memory = ListMemory{1, 0, 0};
    m.command(2);
    m.tap(MENU_KEY_CONFIRM, 0);
    ASSERT_TRUE(m.until([] { return g_input_member == 1 && g_battle_subphase == 2; }, 10));
    EXPECT_EQ(g_inventory.counts[1][0], 0) << "reserved";
    m.command(2);
    m.choose_slot(0);
    m.put_on(NEW_SWORD);
    m.put_on(OLD_SWORD);
    EXPECT_EQ(sys_record_of_id(1)->weapon, OLD_SWORD);
    m.tap(MENU_KEY_CANCEL);  // out of the slots
    ASSERT_TRUE(m.until([] { return g_battle_substep == 1 && g_menu_windows[MENU_SLOT_LIST].sub_state == 0; }, 20));
    m.tap(MENU_KEY_CANCEL);  // out of the list
    ASSERT_TRUE(m.until([] { return g_battle_subphase == 2; }, 20));
    m.tap(MENU_KEY_CANCEL);  // back to member 0, whose piece comes back
    EXPECT_EQ(g_input_member, 0);
    EXPECT_EQ(counted(1), before);
}

TEST(ItemMenu, AnEquippedItemIsUsedWithoutTakingAnything) {
    Items m;
    g_weapon_records[OLD_SWORD].use_flags = 0x02;
    ASSERT_TRUE(m.start());
    const Inventory before = g_inventory;
    m.command(2);
    m.tap(PAD_UP);
    m.tap(MENU_KEY_CONFIRM);  // use
    ASSERT_TRUE(m.until([] { return g_menu_windows[MENU_SLOT_DETAIL].sub_state == 0; }, 20));
    g_menu_windows[MENU_SLOT_DETAIL].word[0] = 0x100 | OLD_SWORD;  // what the window publishes
    m.tap(MENU_KEY_CONFIRM, 0);
    ASSERT_TRUE(m.until([] { return g_input_member == 1; }, 10));
    const CombatantAction& a = g_party_actors[0].state.action;
    EXPECT_EQ(a.kind, ACTION_ITEM);
    EXPECT_EQ(a.argument, 0x100 | OLD_SWORD);
    EXPECT_TRUE(g_party_actors[0].condition_word & 0x4000);
    EXPECT_EQ(std::memcmp(&before, &g_inventory, sizeof before), 0);
}

}  // namespace
