// The command lists' help line through the battle frame: the description of the entry under the
// cursor, named on standard error when the data lacks it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "battle/display/captions.h"
#include "battle/flow/battle_state.h"
#include "battle/menus/command_menus.h"
#include "battle/rules/ability_record.h"
#include "battle/rules/combatants.h"
#include "core/data/data_files.h"
#include "core/data/mode_state.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "core/ui/text_report.h"
#include "field/party/party_actor.h"
#include "platform/input.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/system_texts.h"
#include "support/kits/menu_battle.h"

namespace {

constexpr uint8_t POTION = 7, SWORD = 60, HEAL = 70;
constexpr uint16_t TEXT = 150, EMPTY_TEXT = 151, NO_TEXT = 0;

const uint8_t* help_line() { return g_battle_messages[(g_battle_message_write - 1) & (MESSAGE_RING_SIZE - 1)].text; }

// A description its record does not name (text 0, which the help line shows as battle text 0) or
// one whose text is empty is named once, however long the help line shows it; a described entry
// and an empty row (item 0's description) say nothing.
TEST(HelpLine, AnEntryUnderTheCursorWithoutADescriptionIsNamed) {
    struct Case {
        const char* what;
        uint16_t potion, sword, heal;  // their descriptions
        std::function<void(MenuBattle&)> to_entry;
        uint16_t shown;  // the text on the help line
        const char* line;
    };
    const auto item_list = [](MenuBattle& m) { m.command(2); };
    const auto empty_item_row = [](MenuBattle& m) {
        m.command(2);
        m.tap(PAD_DOWN);
    };
    const auto ability_list = [](MenuBattle& m) { m.command(1); };
    // The equipment choice above the list, change, the weapon slot: the slot's items list.
    const auto slot_items = [](MenuBattle& m) {
        m.command(2);
        m.tap(PAD_UP);
        m.tap(PAD_RIGHT);
        m.tap(MENU_KEY_CONFIRM);
        ASSERT_TRUE(m.until([] { return g_menu_windows[MENU_SLOT_DETAIL].sub_state == 0; }, 20));
        m.tap(MENU_KEY_CONFIRM);
        ASSERT_EQ(g_battle_substep2, 2);
        g_menu_windows[MENU_SLOT_SLOT_ITEMS].bytes[5] = SWORD;  // what the list window publishes
        m.run(2);
    };
    // The equipment choice, use: the worn sword chosen.
    const auto worn_item = [](MenuBattle& m) {
        m.command(2);
        m.tap(PAD_UP);
        m.tap(MENU_KEY_CONFIRM);
        ASSERT_TRUE(m.until([] { return g_menu_windows[MENU_SLOT_DETAIL].sub_state == 0; }, 20));
        g_menu_windows[MENU_SLOT_DETAIL].word[0] = 0x100 | SWORD;  // what the window publishes
        m.tap(MENU_KEY_CONFIRM, 0);
    };
    const Case cases[] = {
        {"a described item", TEXT, TEXT, TEXT, item_list, TEXT, ""},
        {"an item naming no text", NO_TEXT, TEXT, TEXT, item_list, NO_TEXT,
         "tarn: item 0:7's description is undefined\n"},
        {"an item with an empty text", EMPTY_TEXT, TEXT, TEXT, item_list, EMPTY_TEXT,
         "tarn: battle text 151 is empty\ntarn: item 0:7's description is empty\n"},
        {"an item naming a text past the texts", 0x3000, TEXT, TEXT, item_list, 0x3000,
         "tarn: battle text 12288 is undefined\ntarn: item 0:7's description is undefined\n"},
        {"an empty row of the items", TEXT, TEXT, TEXT, empty_item_row, SAMPLE_TEXT_EMPTY_ROW, ""},
        {"a weapon for the slot naming no text", TEXT, NO_TEXT, TEXT, slot_items, NO_TEXT,
         "tarn: item 1:60's description is undefined\n"},
        {"a worn weapon used, with an empty text", TEXT, EMPTY_TEXT, TEXT, worn_item, EMPTY_TEXT,
         "tarn: battle text 151 is empty\ntarn: item 1:60's description is empty\n"},
        {"a described ability", TEXT, TEXT, TEXT, ability_list, TEXT, ""},
        {"an ability naming no text", TEXT, TEXT, NO_TEXT, ability_list, NO_TEXT,
         "tarn: ability 70's description is undefined\n"},
    };
    std::map<uint16_t, std::vector<uint8_t>> texts = numbered_texts(TEXT);
    for (uint16_t id = 0x4000; id <= 0x4040; ++id) texts[id] = glyph_text("H" + std::to_string(id));
    texts[EMPTY_TEXT] = {0};
    texts[SAMPLE_TEXT_EMPTY_ROW] = glyph_text(" ");  // record 0's, shown on an empty row
    const std::vector<uint8_t> block = system_text_block(texts);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuBattle m;
        CharacterRecord& r = m.member(0, 0);
        r.weapon = SWORD;
        r.abilities[0][0] = HEAL;
        m.enemies(1);
        g_item_records[POTION].use_flags = 0x02;
        g_weapon_records[SWORD] = WeaponRecord{};
        g_weapon_records[SWORD].class_mask = 0xFF;
        g_weapon_records[SWORD].use_flags = 0x02;
        g_ability_records[HEAL].usage = 0x02;
        g_item_records[POTION].description = c.potion;
        g_weapon_records[SWORD].description = c.sword;
        g_ability_records[HEAL].description = c.heal;
        g_inventory.ids[0][0] = POTION;
        g_inventory.counts[0][0] = 1;
        g_inventory.ids[1][0] = SWORD;  // a second one in the bag: the slot's list holds it
        g_inventory.counts[1][0] = 1;
        std::memcpy(r.name, "\x27\x28", 3);
        std::memcpy(g_item_records[POTION].name, "\x27\x28", 3);
        std::memcpy(g_weapon_records[SWORD].name, "\x27\x28", 3);
        std::memcpy(g_ability_records[HEAL].name, "\x27\x28", 3);
        ASSERT_TRUE(m.start());
        std::memcpy(g_enemy_combatants[0].name, "\x27\x28", 3);
        const uint16_t mode = g_game_mode;
        g_game_mode = GAME_MODE_BATTLE;  // the region holds the battle's texts
        std::memcpy(g_data_image + DATA_SYSTEM_TEXT, block.data(), block.size());
        sys_forget_missing_texts();
        testing::internal::CaptureStderr();
        c.to_entry(m);
        m.run(3);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(help_line(), sys_system_text(c.shown));
        g_game_mode = mode;
    }
    sys_forget_missing_texts();
}

}  // namespace
