// Game mode 9 in the running game loop: the equipment screen of record 7 and the training
// results screen.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/species/boss_memory.h"
#include "core/data/data_files.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/text_report.h"
#include "extras/extras.h"
#include "extras/story_games/mode9.h"
#include "story_games_kit.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/system_texts.h"

namespace {

CharacterRecord& trainee() { return g_character_records[BATE_RECORD]; }
MenuWindow& window(int slot) { return g_menu_windows[slot]; }

uint8_t bag_count(int category, uint8_t id) { return sys_count_item(category, id, false); }

// Record 7 wears weapon 4 (attack 10) and armour 7 in its third armour slot; the bag holds
// weapon 5 (attack 15, class bit 0 set), two of weapon 6 (attack 20, bit 0 clear) and armour 8.
class BateEquip : public ::testing::Test {
protected:
    // The old world is destroyed before the new one is built. Assigning directly would construct
    // the second while the first still existed, which matters to tests that call SetUp themselves.
    void SetUp() override {
        world.reset();
        world = std::make_unique<StoryGameWorld>(GAME_MODE_BATE);
        // Variant 0 leads to the equipment screen; the results tests further down use 1.
        g_bate_variant = 0;
        CharacterRecord& r = trainee();
        // A name that is in neither table entry used by the screen, so a change to the open or
        // closed name can be seen.
        const std::vector<uint8_t> old_name = glyph_text("Old");
        std::memcpy(r.name, old_name.data(), old_name.size());
        r.character_id = 10;
        r.weapon = 4;
        r.armour[2] = 7;
        r.base.attack = 30;
        g_party_members[0] = 10;
        // Mask 0x81 differs from 0x80 in bit 0 alone, the bit that decides whether the comparison
        // shows a preview.
        auto weapon = [](uint8_t id, uint8_t mask, uint8_t attack) {
            g_weapon_records[id].class_mask = mask;
            g_weapon_records[id].attack = attack;
            g_weapon_records[id].weight = 0;
        };
        weapon(4, 0x80, 10);
        weapon(5, 0x81, 15);
        weapon(6, 0x80, 20);
        g_armour_records[8].class_mask = 0x80;
        g_armour_records[8].icon = 4;
        // The fields above were written directly, so the current stats are brought in line with
        // weapon 4 before a test measures a change in attack.
        sys_recalc_character_stats(&r);
        sys_add_item(1, 5, 1);
        sys_add_item(1, 6, 2);
        sys_add_item(2, 8, 1);
    }
    void TearDown() override { world.reset(); }

    void open() { ASSERT_TRUE(world->run_until([] { return g_subscreen_mode == 2 && g_subscreen_state == 1; })); }
    // From the slot choice into the weapon list, the cursor moved down `down` rows.
    void to_weapon_list(int down) {
        // Confirms on the weapon slot, where the cursor starts. Substate 0 is the choice of slot
        // and 1 the open list.
        world->tap(KIT_CONFIRM);
        ASSERT_EQ(g_subscreen_substate, 1);
        for (int i = 0; i < down; i++) world->tap(KIT_DOWN);
    }
    bool name_is(const uint8_t* name) const { return std::memcmp(trainee().name, name, BATE_NAME_SIZE) == 0; }

    std::unique_ptr<StoryGameWorld> world;
};

// Follows the slot cursor and the record's name, which is the open name while the screen is up and
// changes to the closed one on leaving.
TEST_F(BateEquip, TheNamesRowsAndLeaving) {
    open();
    EXPECT_TRUE(name_is(g_bate_names[BATE_NAME_OPEN]));
    EXPECT_EQ(window(0).bytes[1], 0);
    // The next pass is the first one the tap can affect, so sounds are collected from there.
    int from = world->pass_number() + 1;
    world->tap(KIT_DOWN);
    EXPECT_EQ(window(0).bytes[1], 3) << "down goes to the third armour slot";
    // The marker follows the slot number: 13 pixels for each slot, so slot 3 puts it 39 + 87 = 126
    // below window 1.
    EXPECT_EQ(window(4).y, window(1).y + 13 * 3 + 87);
    EXPECT_EQ(world->sounds(from), (std::vector<uint16_t>{257}));
    // Only slots 0 and 3 can be reached, so from slot 3 both DOWN and UP lead back to 0.
    world->tap(KIT_DOWN);
    EXPECT_EQ(window(0).bytes[1], 0);
    world->tap(KIT_UP);
    EXPECT_EQ(window(0).bytes[1], 3);
    world->tap(KIT_UP);
    EXPECT_EQ(window(0).bytes[1], 0);

    from = world->pass_number() + 1;
    world->tap(KIT_CANCEL);
    // One cancel makes two sounds, in this order.
    EXPECT_EQ(world->sounds(from), (std::vector<uint16_t>{258, 262}));
    EXPECT_TRUE(name_is(g_bate_names[BATE_NAME_OPEN])) << "until the fade has ended";
    ASSERT_TRUE(world->run_until([] { return g_game_submode == 2; }));
    EXPECT_TRUE(name_is(g_bate_names[BATE_NAME_CLOSED]));
    EXPECT_EQ(g_game_mode, GAME_MODE_BATE);
}

// Moves from weapon 5 to weapon 6 and equips it. The clear class bit removes the preview but does
// not stop the swap.
TEST_F(BateEquip, AnItemIsAppliedAndTheRecordRecalculated) {
    open();
    to_weapon_list(0);
    world->pass();
    EXPECT_EQ(window(0).bytes[5], 5);
    EXPECT_EQ(g_bate_preview[0], 5);
    EXPECT_EQ(window(1).bytes[MW_COMPARE_NO_PREVIEW], 0) << "class bit 0 set";
    const int from = world->pass_number() + 1;
    world->tap(KIT_DOWN);
    EXPECT_EQ(g_bate_preview[0], 6);
    EXPECT_EQ(window(1).bytes[MW_COMPARE_NO_PREVIEW], 1) << "class bit 0 clear";
    const uint16_t attack = trainee().current.attack;
    world->tap(KIT_CONFIRM);
    EXPECT_EQ(world->sounds(from), (std::vector<uint16_t>{256, 260}));
    EXPECT_EQ(trainee().weapon, 6);
    // Weapon 6 has attack 20 and weapon 4 had 10, so the recalculated value rises by the
    // difference and not by 20.
    EXPECT_EQ(trainee().current.attack, attack + 10);
    // One of the two copies is now worn, so one is left.
    EXPECT_EQ(bag_count(1, 6), 1);
    EXPECT_EQ(bag_count(1, 4), 1) << "the old weapon went back";
    EXPECT_EQ(g_subscreen_substate, 0) << "back to the slot choice";
}

TEST_F(BateEquip, AnEmptySlotAndTheWornItemChangeNothing) {
    sys_add_item(1, 4, 1);  // a spare of the worn weapon: the list is 5, 6, 4
    open();
    // Three rows down from weapon 5 is the first row after the list's three entries, which is
    // empty.
    to_weapon_list(3);
    // Keeps the ids of the whole category in order, since a swap could leave the counts right and
    // still move entries.
    const std::vector<uint8_t> bag(g_inventory.ids[1], g_inventory.ids[1] + 128);
    int from = world->pass_number() + 1;
    world->tap(KIT_CONFIRM);
    EXPECT_EQ(world->sounds(from), (std::vector<uint16_t>{263}));
    EXPECT_EQ(g_subscreen_substate, 1) << "the list stays open";
    EXPECT_EQ(trainee().weapon, 4);

    // Back up one row to the spare weapon 4, the same id as the one worn.
    world->tap(KIT_UP);
    world->pass();
    ASSERT_EQ(window(0).bytes[5], 4);
    from = world->pass_number() + 1;
    world->tap(KIT_CONFIRM);
    // Confirming the worn item closes the list like a normal swap, but the spare stays in its
    // entry and its count stays 1.
    EXPECT_EQ(trainee().weapon, 4);
    EXPECT_EQ(bag_count(1, 4), 1);
    EXPECT_EQ(bag_count(1, 5), 1);
    EXPECT_EQ(std::vector<uint8_t>(g_inventory.ids[1], g_inventory.ids[1] + 128), bag);
    EXPECT_EQ(g_subscreen_substate, 0);
}

// The help bar names what the data lacks for the piece under the cursor, worn or in the list: a
// description its definition does not name (text 0: the bar stays blank) or one whose text is
// empty, once; a described piece and an empty slot say nothing.
TEST_F(BateEquip, APieceUnderTheCursorWithoutADescriptionIsNamed) {
    // The slots and the list between them cover the cases: weapon 4 names no text, weapon 5 an
    // empty one, and weapon 6 and armour 7 a real one.
    g_weapon_records[4].description = 0;
    g_weapon_records[5].description = 31;
    g_weapon_records[6].description = 30;
    g_armour_records[7].description = 30;
    open();
    std::map<uint16_t, std::vector<uint8_t>> texts = numbered_texts(240);  // the bars' own texts among them
    texts[31] = {0};
    texts[SAMPLE_TEXT_EMPTY_ROW] = glyph_text(" ");  // record 0's, shown on an empty row
    const std::vector<uint8_t> block = system_text_block(texts);
    std::memcpy(g_data_image + DATA_SYSTEM_TEXT, block.data(), block.size());
    // Opening already put the cursor on weapon 4, so what was reported then is forgotten before
    // the capture starts.
    sys_forget_missing_texts();
    testing::internal::CaptureStderr();
    for (int twice = 0; twice < 2; ++twice) {
        world->tap(KIT_DOWN);  // the third armour slot: described
        world->tap(KIT_UP);    // the weapon: naming no text
        to_weapon_list(0);     // weapon 5: an empty text
        world->tap(KIT_DOWN);  // weapon 6: described
        // The bag holds weapons 5 and 6, so the third row has no item; its id reads 0 below.
        world->tap(KIT_DOWN);  // an empty row
        world->pass();
        ASSERT_EQ(window(0).bytes[5], 0);
        // Returns to the weapon slot, so the second round repeats the same path and shows that
        // nothing is reported twice.
        world->tap(KIT_CANCEL);
        ASSERT_EQ(g_subscreen_substate, 0);
    }
    // Weapon 5 gives two lines, one for the text and one for the item, and weapon 4 gives one
    // because no text was named.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tarn: item 1:4's description is undefined\n"
              "tarn: system text 31 is empty\n"
              "tarn: item 1:5's description is empty\n");
    sys_forget_missing_texts();
}

// The bag holds two of weapon 6, so taking one does not free its entry. The old weapon 4 therefore
// needs an entry or stack space of its own, and each case takes that away in a different manner.
TEST_F(BateEquip, ASwapWithNoRoomForTheOldPieceIsRefused) {
    struct Case {
        const char* what;
        void (*fill)();
    } cases[] = {
        {"the weapon category full",
         [] {
             // Weapons 5 and 6 already use two entries, so this adds 126 ids, 100 to 225, which
             // still fit in a byte.
             for (int id = 100; sys_count_inventory_entries(1) < 128; id++) sys_add_item(1, static_cast<uint8_t>(id), 1);
         }},
        {"the old weapon's stack at 99", [] { sys_add_item(1, 4, 99); }},
    };
    for (const Case& c : cases) {
        SetUp();
        c.fill();
        open();
        to_weapon_list(1);
        ASSERT_EQ(window(0).bytes[5], 6) << c.what;
        // Whole copies are compared byte by byte afterwards, so a swap that was half done and then
        // refused would show.
        const Inventory bag = g_inventory;
        const CharacterRecord before = trainee();
        const int from = world->pass_number() + 1;
        world->tap(KIT_CONFIRM);
        EXPECT_EQ(world->sounds(from), (std::vector<uint16_t>{263})) << c.what;
        EXPECT_EQ(std::memcmp(&bag, &g_inventory, sizeof bag), 0) << c.what;
        EXPECT_EQ(std::memcmp(&before, &trainee(), sizeof before), 0) << c.what;
        EXPECT_EQ(g_subscreen_substate, 1) << c.what;
        // Ends this case's world. After the last case the framework's own TearDown finds the
        // pointer already empty.
        TearDown();
    }
}

// ---------------------------------------------------------------------------------------------
// Results

void set_counters(uint8_t marked, uint32_t dealt, uint32_t taken) {
    g_bate_marked_hits = marked;
    g_bate_damage_dealt = dealt;
    g_bate_damage_taken = taken;
}

// The max HP gain is the damage dealt divided by 20, rounded down: 19 gives 0, 39 gives 1 and 40
// gives 2. The tier depends on the damage taken, with 49 still in tier 2 and 50 in tier 4, and is
// added to attack.
TEST(BateResults, TiersAndMaxHpGains) {
    struct Case {
        uint32_t dealt, taken;
        uint32_t hp_gain, tier;
    } cases[] = {
        {19, 49, 0, 2},
        {39, 50, 1, 4},
        {40, 80, 2, 6},
    };
    for (const Case& c : cases) {
        CharacterRecord& r = trainee();
        // The records are global, so the trainee is blanked; the gains to attack and defence can
        // then be read as plain values.
        r = CharacterRecord{};
        r.base.max_hp = r.current.max_hp = 100;
        set_counters(3, c.dealt, c.taken);
        mini_bate_apply_results();
        // In row order: marked hits, damage dealt, damage taken, defence gain, max HP gain and
        // attack gain. The defence gain equals the marked hits.
        const uint32_t target[BATE_ROWS] = {3, c.dealt, c.taken, 3, c.hp_gain, c.tier};
        EXPECT_EQ(std::memcmp(g_bate_target, target, sizeof target), 0) << c.dealt << " " << c.taken;
        EXPECT_EQ(r.base.max_hp, 100 + c.hp_gain);
        EXPECT_EQ(r.current.max_hp, 100 + c.hp_gain);
        EXPECT_EQ(r.base.attack, c.tier);
        EXPECT_EQ(r.current.attack, c.tier);
        EXPECT_EQ(r.base.defence, 3);
        EXPECT_EQ(r.current.defence, 3);
        // Applying the results sets the targets but leaves the displayed numbers at 0, from where
        // the screen counts up.
        for (uint32_t shown : g_bate_shown) EXPECT_EQ(shown, 0u);
    }
}

// Base and current values are capped separately. Current max HP would be 990 + 10 = 1000 and stops
// at 999, while current attack reaches 995 + 2 = 997 although its base is already at the limit.
TEST(BateResults, TheGainsStopAt999) {
    CharacterRecord& r = trainee();
    r = CharacterRecord{};
    r.base.max_hp = 998;
    r.current.max_hp = 990;
    r.base.attack = 999;
    r.current.attack = 995;
    r.base.defence = 997;
    set_counters(5, 200, 10);  // 10 max HP, tier 2
    mini_bate_apply_results();
    EXPECT_EQ(r.base.max_hp, 999);
    EXPECT_EQ(r.current.max_hp, 999);
    EXPECT_EQ(r.base.attack, 999);
    EXPECT_EQ(r.current.attack, 997);
    EXPECT_EQ(r.base.defence, 999);
    EXPECT_EQ(r.current.defence, 5);
}

class BateResultsScreen : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<StoryGameWorld>(GAME_MODE_BATE);
        // Selects the results screen in place of the equipment screen.
        g_bate_variant = 1;
        trainee().base.defence = trainee().current.defence = 20;
    }
    void to_count() {
        ASSERT_TRUE(world->run_until([] { return g_subscreen_mode == 3 && g_subscreen_state == 1; }));
    }
    uint8_t row() const { return g_subscreen_cursor; }
    std::unique_ptr<StoryGameWorld> world;
};

TEST_F(BateResultsScreen, AStepOfThreeEndsAtTheFinalNumber) {
    set_counters(2, 10, 5);
    to_count();
    std::vector<uint32_t> seen;
    while (row() < 2) {
        // Row 0 counts first, so numbers are kept from the pass in which row 1 becomes current.
        // The pass that shows 10 also moves on to row 2, which is why the row is checked after the
        // pass.
        world->pass();
        if (row() >= 1) seen.push_back(g_bate_shown[1]);
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{0, 3, 6, 9, 10}));
}

TEST_F(BateResultsScreen, APressCompletesTheRowAndTheOthersStillCount) {
    set_counters(1, 300, 40);
    to_count();
    // Stops early in row 1, at 3 of 300, so that the jump to the end cannot be mistaken for
    // ordinary counting.
    ASSERT_TRUE(world->run_until([&] { return row() == 1 && g_bate_shown[1] == 3; }));
    world->pass(KIT_CONFIRM);
    EXPECT_EQ(g_bate_shown[1], 300u);
    EXPECT_EQ(row(), 2);
    // The button is still down from the pass before, so row 2 takes a normal step to 3; a new
    // press would have taken it straight to 40.
    world->pass(KIT_CONFIRM);  // held: not newly pressed
    EXPECT_EQ(g_bate_shown[2], 3u);
    world->pass();
    EXPECT_EQ(g_bate_shown[2], 6u);
}

TEST_F(BateResultsScreen, TheResultsAreAppliedOnceAndTheScreenLeaves) {
    set_counters(4, 60, 90);
    const uint16_t hp = trainee().base.max_hp;
    to_count();
    // The gain of 4 on 20 is in the record as soon as counting starts, so the counting is display
    // alone.
    EXPECT_EQ(trainee().base.defence, 24);
    // The row runs one past the last index when all rows are done.
    ASSERT_TRUE(world->run_until([&] { return row() == BATE_ROWS; }));
    world->pass();
    EXPECT_EQ(g_subscreen_state, 1) << "waits for a press after the last row";
    world->tap(KIT_CONFIRM);
    ASSERT_TRUE(world->run_until([] { return g_game_submode == 2; }));
    // Still 24 and not 28: leaving the screen must not apply the gains a second time.
    EXPECT_EQ(trainee().base.defence, 24);
    EXPECT_EQ(trainee().current.defence, 24);
    // 60 damage dealt gives 60 / 20 = 3, and 90 taken falls in tier 6, the attack value checked
    // next.
    EXPECT_EQ(trainee().base.max_hp, hp + 3);
    EXPECT_EQ(trainee().base.attack, 6);
}

TEST(BateNames, ADamagedTableIsRefusedByName) {
    TempDir dir;
    ASSERT_TRUE(tbl_write_sample_tables(dir.path()));
    g_drive_prefix = dir.path() + "/";
    const std::string path = dir.path() + "/TABLES/BATENAME.TBL";
    TableBuilder good(BATE_NAME_SIZE);
    for (const char* n : {"Xy", "Zw"}) {
        const std::vector<uint8_t> t = glyph_text(n);
        // Copies at most one byte less than the record, so the end of the name is kept inside it.
        std::memcpy(good.add_record(), t.data(), std::min<size_t>(t.size(), BATE_NAME_SIZE - 1));
    }
    ASSERT_TRUE(good.write(path));
    ASSERT_EQ(app_load_program_tables(), nullptr);
    const std::vector<uint8_t> zw = glyph_text("Zw");
    EXPECT_EQ(std::memcmp(g_bate_names[BATE_NAME_CLOSED], zw.data(), std::min<size_t>(zw.size(), 4)), 0);
    TableBuilder unended = good;
    // A third record makes the count wrong, although the two names before it are good.
    unended.add_record();
    TableBuilder open_name(BATE_NAME_SIZE);
    // Fills the record to its last byte, so the name has no end inside it; the second record is
    // there to keep the count right.
    std::memset(open_name.add_record(), 'a', BATE_NAME_SIZE);
    open_name.add_record();
    TableBuilder one(BATE_NAME_SIZE);
    // One record where two are needed.
    one.add_record();
    for (const TableBuilder* t : {&unended, &open_name, &one}) {
        ASSERT_TRUE(t->write(path));
        EXPECT_STREQ(app_load_program_tables(), BATE_NAME_TABLE_FILE);
        // Checks that the closed name still comes from the good table, so a refused load does not
        // overwrite what was there.
        EXPECT_EQ(std::memcmp(g_bate_names[BATE_NAME_CLOSED], zw.data(), std::min<size_t>(zw.size(), 4)), 0)
            << "the loaded names stay";
    }
    // A file that does not exist is reported by the same name as a damaged one.
    std::remove(path.c_str());
    EXPECT_STREQ(app_load_program_tables(), BATE_NAME_TABLE_FILE) << "missing";
    g_drive_prefix.clear();
}

}  // namespace
