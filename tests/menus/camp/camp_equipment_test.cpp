/*
 * Plays the camp menu's equipment screen through key presses, one camp_frame at a time, and reads
 * the outcome from the global party records, inventory and menu windows. Each test first writes
 * item definitions, worn pieces and bag entries straight into those globals, then opens the
 * screen, picks a command and a member, and works in the slot or candidate list. The screen's
 * progress shows in g_subscreen_state, and the set being previewed in g_camp_equip_work. The two
 * automatic rules are also called directly, without the menu. Definitions and bag must be in place
 * before the screen opens, because its lists and previews are built from them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/data/data_files.h"
#include "core/ui/menu_windows.h"
#include "core/ui/panel_painters.h"
#include "core/ui/text_report.h"
#include "menus/camp/camp_menu.h"
#include "menus/camp/camp_screens.h"
#include "menus/camp/camp_windows.h"
#include "menus/menu_input.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/system_texts.h"
#include "support/kits/camp_frames.h"
#include "support/kits/menu_sounds.h"

namespace {

// A key bit handed to camp_frame like the MENU_KEY values. In the slot choice it asks to take off
// the piece under the cursor.
constexpr uint16_t TAKE_OFF = 0x0010;

// The state under test is global, so the helpers are static and write to it directly. Slot numbers
// run through all the tests: 0 is the weapon, 1 to 3 are the armour pieces, 4 and 5 the
// accessories. Bag categories are 1 for weapons, 2 for armour and 3 for accessories.
class CampEquipmentTest : public ::testing::Test {
protected:
    // The table tests also call this by hand before each row, so it must be repeatable and has to
    // wipe the definitions an earlier row left behind.
    void SetUp() override {
        std::memset(g_weapon_records, 0, sizeof g_weapon_records);
        std::memset(g_armour_records, 0, sizeof g_armour_records);
        std::memset(g_accessory_records, 0, sizeof g_accessory_records);
        camp_frames_reset({0, 1});
    }
    static MenuWindow& slot(int s) { return g_menu_windows[s]; }
    // Goes from party position to character id to record slot. The id must not be used as a record
    // index directly, as the slot table stands between them.
    static CharacterRecord& member(int position) {
        return g_character_records[g_character_slot_of_id[g_party_members[position]]];
    }
    // Class masks hold one bit per record slot: slot 0 gives 1, slot 1 gives 2. The cast to eight
    // bits leaves room for slots 0 to 7 only.
    static uint8_t class_of(int position) { return static_cast<uint8_t>(1u << g_character_slot_of_id[g_party_members[position]]); }
    // Starts from a cleared record, so a field not passed here, such as the description, is zero
    // until a test sets it.
    static void weapon(uint8_t id, uint8_t attack, uint8_t weight, uint8_t mask) {
        g_weapon_records[id] = WeaponRecord{};
        g_weapon_records[id].attack = attack;
        g_weapon_records[id].weight = weight;
        g_weapon_records[id].class_mask = mask;
        g_weapon_records[id].icon = 1;
    }
    // For armour the icon doubles as the slot kind: 2 fits the first armour slot, 3 the second and
    // 4 the third. A piece of the wrong kind is no candidate for a slot even if its class mask
    // fits.
    static void armour(uint8_t id, uint8_t defence, uint8_t weight, uint8_t mask, uint8_t kind) {
        g_armour_records[id] = ArmourRecord{};
        g_armour_records[id].defence = defence;
        g_armour_records[id].weight = weight;
        g_armour_records[id].class_mask = mask;
        g_armour_records[id].icon = kind;
    }
    // Writes one entry as it stands, without merging with an equal id elsewhere. Tests can
    // therefore lay out gaps, split stacks or a completely full bag.
    static void bag(int category, int entry, uint8_t id, uint8_t count = 1) {
        g_inventory.ids[category][entry] = id;
        g_inventory.counts[category][entry] = count;
    }
    // Checks before each frame and once more at the end, so a condition met by the last permitted
    // frame still counts. A condition that is already true runs no frame at all.
    static bool until(const std::function<bool()>& done, int limit = 40) {
        for (int i = 0; i < limit && !done(); ++i) camp_frame();
        return done();
    }
    // The menu open, entry 2 chosen, the equipment screen on its command row.
    static void open_equipment() {
        camp_frame();
        camp_frame();
        camp_frame(MENU_KEY_RIGHT);
        camp_frame(MENU_KEY_RIGHT);
        camp_frame(CAMP_TEST_CONFIRM);
        // An ASSERT can only stand in a void function, and when it fails it leaves this helper
        // alone, not the calling test.
        ASSERT_TRUE(until([] { return g_subscreen_mode == CAMP_SCREEN_EQUIPMENT && g_subscreen_state == 2; }));
    }
    // Command `c` on the first member.
    static void command_on_first(int c) {
        // The command cursor starts on 0, so the number of right presses is the command's number.
        // The first confirm moves to the member choice, state 3, and the second takes the first
        // member.
        for (int i = 0; i < c; ++i) camp_frame(MENU_KEY_RIGHT);
        camp_frame(CAMP_TEST_CONFIRM);
        ASSERT_EQ(g_subscreen_state, 3);
        camp_frame(CAMP_TEST_CONFIRM);
    }
    // Equip on the first member, waiting in the slot choice on `s`.
    static void to_slot(int s) {
        command_on_first(0);
        ASSERT_TRUE(until([] { return g_subscreen_state == 5; }));
        // The cursor enters the slot choice on the weapon, so s presses down reach slot s. The
        // idle frame afterwards gives the panels time to follow the cursor.
        for (int i = 0; i < s; ++i) camp_frame(MENU_KEY_DOWN);
        camp_frame();
    }
};

// Runs menu_auto_equip and menu_auto_equip_alt on the same worn piece and bag, and compares the
// set each leaves in g_camp_equip_work. The first seeks the highest bonus, the second the lowest
// penalty.
TEST_F(CampEquipmentTest, BothAutomaticRulesOverOneTableOfCandidates) {
    struct Candidate {
        uint8_t id, bonus, penalty;
        bool wearable;
        uint8_t kind;  // armour slot kind
    };
    struct Case {
        const char* what;
        int slot;  // 0 weapon, 1 first armour slot (kind 2)
        Candidate worn;
        std::vector<Candidate> bag;
        uint8_t want_best, want_least;
    };
    // Full ties go to the lower id: against a worn 10 with 5 and 4, an equal 12 loses and an equal
    // 8 wins. In an empty slot, piece 20 with bonus 0 is no gain for the first rule, yet the
    // second still fills the slot with it, although its penalty is 3. The second rule also gives
    // up attack for weight, taking 11 (2 and 1) over 10 (5 and 4).
    const Case cases[] = {
        {"equal bonus, higher id", 0, {10, 5, 4, true, 1}, {{12, 5, 4, true, 1}}, 10, 10},
        {"equal bonus, lower id", 0, {10, 5, 4, true, 1}, {{8, 5, 4, true, 1}}, 8, 8},
        {"empty slot, value-0 candidate", 1, {0, 0, 0, true, 2}, {{20, 0, 3, true, 2}}, 0, 20},
        {"empty slot, the first wearable fills it", 1, {0, 0, 0, true, 2}, {{20, 0, 3, true, 2}, {21, 2, 5, true, 2}}, 21, 20},
        {"weaker weapon, lower penalty", 0, {10, 5, 4, true, 1}, {{11, 2, 1, true, 1}}, 10, 11},
        {"same penalty, more bonus", 0, {10, 5, 4, true, 1}, {{13, 7, 4, true, 1}}, 13, 13},
        {"not wearable or another slot kind", 1, {0, 0, 0, true, 2}, {{22, 9, 0, false, 2}, {23, 9, 0, true, 3}}, 0, 0},
    };
    for (const Case& c : cases) {
        // The framework runs SetUp once per test, not per row, so each row resets the state
        // itself.
        SetUp();
        SCOPED_TRACE(c.what);
        const int category = c.slot == 0 ? 1 : 2;
        auto define = [&](const Candidate& k) {
            // A mask of 0 has no class bit set, so no member can wear the piece.
            const uint8_t mask = k.wearable ? class_of(0) : 0;
            if (category == 1) weapon(k.id, k.bonus, k.penalty, mask);
            else armour(k.id, k.bonus, k.penalty, mask, k.kind);
        };
        // Id 0 stands for an empty slot, so its record stays zeroed instead of being defined as a
        // piece.
        if (c.worn.id) define(c.worn);
        if (c.slot == 0) member(0).weapon = c.worn.id;
        else member(0).armour[0] = c.worn.id;
        member(0).accessories[1] = 44;
        for (size_t i = 0; i < c.bag.size(); ++i) {
            define(c.bag[i]);
            // Candidates go to entries 1, 3 and so on, so the search cannot stop at the first
            // entry it finds unused.
            bag(category, static_cast<int>(2 * i + 1), c.bag[i].id);
        }
        menu_auto_equip(0);
        EXPECT_EQ(g_camp_equip_work[c.slot], c.want_best) << "best bonus";
        // Index 5 is the second accessory slot, accessories[1]. Both rules must carry it over into
        // the new set rather than leave it blank.
        EXPECT_EQ(g_camp_equip_work[5], 44) << "accessories stay as worn";
        menu_auto_equip_alt(0);
        EXPECT_EQ(g_camp_equip_work[c.slot], c.want_least) << "least penalty";
        EXPECT_EQ(g_camp_equip_work[5], 44);
    }
}

// Command 1 previews the set while the member is being chosen, and the confirm puts it on. Weapon
// 12 with attack 9 replaces 10 with attack 5, and the two ids trade places between member and bag.
TEST_F(CampEquipmentTest, TheBestSetIsPreviewedAndAppliedAndWithNoBetterChangesNothing) {
    weapon(10, 5, 4, class_of(0));
    weapon(12, 9, 4, class_of(0));
    member(0).weapon = 10;
    bag(1, 3, 12);
    open_equipment();
    camp_frame(MENU_KEY_RIGHT);
    camp_frame(CAMP_TEST_CONFIRM);
    camp_frame();
    EXPECT_EQ(g_camp_equip_work[0], 12) << "the panel previews the rule's set";
    EXPECT_EQ(slot(13).bytes[CW_P5], 0);
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_EQ(member(0).weapon, 12);
    EXPECT_EQ(sys_count_item(1, 10, false), 1) << "the worn weapon went back";
    EXPECT_EQ(sys_count_item(1, 12, false), 0);
    // Comparing the whole inventory byte for byte also catches a swap that keeps the totals but
    // moves entries about.
    const Inventory before = g_inventory;
    camp_frame();
    camp_frame(CAMP_TEST_CONFIRM);  // 12 beats 10 no more
    EXPECT_EQ(member(0).weapon, 12);
    EXPECT_EQ(std::memcmp(&before, &g_inventory, sizeof before), 0);
    EXPECT_EQ(g_subscreen_state, 3);
}

TEST_F(CampEquipmentTest, ASetWhoseOldPieceHasNoRoomIsRefusedAndChangesNothing) {
    weapon(10, 5, 4, class_of(0));
    weapon(12, 9, 4, class_of(0));
    member(0).weapon = 10;
    // Entries 0 to 59 hold ids 20 to 79, whose records are zeroed and so fit nobody; the rest hold
    // weapon 12. With two in each stack, taking one 12 out frees no entry, and there is no stack
    // of 10 for the old weapon to join.
    for (int e = 0; e < INVENTORY_ENTRIES; ++e) bag(1, e, static_cast<uint8_t>(e < 60 ? 20 + e : 12), 2);
    const Inventory before = g_inventory;
    MenuSoundProbe sounds;
    open_equipment();
    camp_frame(MENU_KEY_RIGHT);
    camp_frame(CAMP_TEST_CONFIRM);
    camp_frame();
    // Drops the sounds made on the way in, so that only the coming confirm is judged.
    sounds.clear();
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_TRUE(sounds.played(MENU_SOUND_REFUSE));
    EXPECT_EQ(member(0).weapon, 10);
    EXPECT_EQ(std::memcmp(&before, &g_inventory, sizeof before), 0);
}

TEST_F(CampEquipmentTest, TakingOffNeedsRoomAndNeverTakesTheWeapon) {
    weapon(10, 5, 4, class_of(0));
    member(0).weapon = 10;
    member(0).accessories[0] = 5;
    // The ids cycle from 6 to 45, so no entry is empty and none holds accessory 5, which leaves
    // the worn one neither a free entry nor a stack. Only accessories are filled here, so the
    // weapon's refusal below does not come from a lack of room for weapons.
    for (int e = 0; e < INVENTORY_ENTRIES; ++e) bag(3, e, static_cast<uint8_t>(e % 40 + 6));
    MenuSoundProbe sounds;
    open_equipment();
    to_slot(0);
    sounds.clear();
    camp_frame(TAKE_OFF);
    EXPECT_TRUE(sounds.played(MENU_SOUND_REFUSE));
    EXPECT_EQ(member(0).weapon, 10);

    for (int i = 0; i < 4; ++i) camp_frame(MENU_KEY_DOWN);
    ASSERT_EQ(slot(13).bytes[CW_P2], 4);
    const Inventory before = g_inventory;
    // The copy covers the whole record, so a refused removal may not alter any other field of the
    // member either.
    const CharacterRecord record = member(0);
    sounds.clear();
    camp_frame(TAKE_OFF);
    EXPECT_TRUE(sounds.played(MENU_SOUND_REFUSE));
    EXPECT_FALSE(sounds.played(MENU_SOUND_PICK));
    EXPECT_EQ(std::memcmp(&record, &member(0), sizeof record), 0);
    EXPECT_EQ(std::memcmp(&before, &g_inventory, sizeof before), 0);

    // Emptying a single entry is the only change before the key is pressed again, which ties the
    // earlier refusal to the lack of room.
    bag(3, 70, 0, 0);
    sounds.clear();
    camp_frame(TAKE_OFF);
    EXPECT_TRUE(sounds.played(MENU_SOUND_PICK));
    EXPECT_EQ(member(0).accessories[0], 0);
    EXPECT_EQ(sys_count_item(3, 5, false), 1);
}

// Command 3 opens a slot list of its own, state 8, which runs from 1 to 5. Removing a piece keeps
// the list open until cancel returns to the member choice.
TEST_F(CampEquipmentTest, TheRemovalListSkipsTheWeaponAndTakesAPieceOff) {
    member(0).armour[2] = 7;
    armour(7, 3, 1, class_of(0), 4);
    open_equipment();
    command_on_first(3);
    ASSERT_EQ(g_subscreen_state, 8);
    EXPECT_EQ(slot(CAMP_SLOT_HIGHLIGHT).bytes[CW_P3], 0) << "the member's frame stops blinking";
    camp_frame(MENU_KEY_UP);
    EXPECT_EQ(slot(13).bytes[CW_P2], 5) << "from slot 1 up wraps to 5, past the weapon";
    // Three presses go from 5 round to 1, then to 2 and 3, the slot of armour[2].
    camp_frame(MENU_KEY_DOWN);
    camp_frame(MENU_KEY_DOWN);
    camp_frame(MENU_KEY_DOWN);
    camp_frame();
    ASSERT_EQ(slot(13).bytes[CW_P2], 3);
    EXPECT_EQ(g_camp_equip_work[3], 0) << "the preview without the piece";
    EXPECT_EQ(slot(13).bytes[CW_P5], 0);
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_EQ(member(0).armour[2], 0);
    EXPECT_EQ(sys_count_item(2, 7, false), 1);
    camp_frame(CAMP_TEST_CANCEL);
    EXPECT_EQ(g_subscreen_state, 3);
    EXPECT_EQ(slot(CAMP_SLOT_HIGHLIGHT).bytes[CW_P3], 1);
}

// Of the three pieces in the bag only 32 may be listed for slot 1: 30 has the wrong kind and 31
// the wrong class. It appears in row 0 though it sits in bag entry 2, so list rows are not bag
// entries.
TEST_F(CampEquipmentTest, CandidatesFollowSlotKindAndClassAndOneRowServesBothAccessorySlots) {
    armour(30, 4, 0, class_of(0), 3);  // the second armour slot's kind
    armour(31, 4, 0, class_of(1), 2);  // for the other member
    armour(32, 6, 0, class_of(0), 2);
    bag(2, 0, 30);
    bag(2, 1, 31);
    bag(2, 2, 32, 3);
    MenuSoundProbe sounds;
    open_equipment();
    to_slot(1);
    camp_frame(CAMP_TEST_CONFIRM);
    ASSERT_EQ(g_subscreen_state, 6);
    camp_frame();
    EXPECT_EQ(slot(14).bytes[CW_P5], 32) << "the first row is the first piece that fits";
    EXPECT_EQ(g_camp_equip_work[1], 32);
    EXPECT_EQ(slot(13).bytes[CW_P5], 0);
    camp_frame(MENU_KEY_DOWN);
    camp_frame();
    EXPECT_EQ(slot(14).bytes[CW_P5], 0);
    sounds.clear();
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_TRUE(sounds.played(MENU_SOUND_REFUSE)) << "a row without an item";
    camp_frame(MENU_KEY_UP);
    camp_frame();
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_EQ(member(0).armour[0], 32);
    // One piece leaves the stack of three, and the confirm goes back to the slot choice.
    EXPECT_EQ(g_inventory.counts[2][2], 2);
    EXPECT_EQ(g_subscreen_state, 5);

    // An accessory row chosen for slot 4 is slot 5's too.
    for (int i = 0; i < 3; ++i) camp_frame(MENU_KEY_DOWN);
    camp_frame(CAMP_TEST_CONFIRM);
    ASSERT_EQ(g_subscreen_state, 6);
    camp_frame(MENU_KEY_DOWN);
    camp_frame(MENU_KEY_DOWN);
    camp_frame(CAMP_TEST_CANCEL);
    EXPECT_EQ(g_subscreen_state, 5);
    camp_frame(MENU_KEY_DOWN);
    camp_frame(CAMP_TEST_CONFIRM);
    // Row 2 was left behind in slot 4's list and is found again on entering slot 5's. The cursor
    // moves over rows without items as well.
    EXPECT_EQ(slot(14).bytes[CW_P3], 2);
}

// The text line names what the data lacks for the piece under the cursor, worn or a candidate:
// a description its definition does not name (text 0: the line stays blank) or one whose text is
// empty, once; a described piece and an empty slot or row say nothing.
TEST_F(CampEquipmentTest, APieceUnderTheCursorWithoutADescriptionIsNamed) {
    // NO_PIECE means that nothing is worn or carried, while NO_TEXT is a real piece whose
    // definition names text 0. The two must stay distinct, since only the second is reported.
    constexpr uint16_t TEXT = 30, EMPTY_TEXT = 31, NO_TEXT = 0, NO_PIECE = 0xFFFF;
    struct Case {
        const char* what;
        uint16_t worn, candidate;  // the descriptions of the worn helmet and the one in the bag
        bool candidates;           // the candidate list entered, its first row under the cursor
        int rows_down;             // then the cursor this many rows down
        const char* line;
    };
    // In the messages 2:30 is category 2, id 30. An empty text gives two lines, one for the text
    // itself and one for the item that uses it.
    const Case cases[] = {
        {"a described piece worn", TEXT, NO_PIECE, false, 0, ""},
        {"a worn piece naming no text", NO_TEXT, NO_PIECE, false, 0, "tarn: item 2:30's description is undefined\n"},
        {"a worn piece with an empty text", EMPTY_TEXT, NO_PIECE, false, 0,
         "tarn: system text 31 is empty\ntarn: item 2:30's description is empty\n"},
        {"an empty slot", NO_PIECE, TEXT, false, 0, ""},
        {"a described candidate", NO_PIECE, TEXT, true, 0, ""},
        {"a candidate naming no text", NO_PIECE, NO_TEXT, true, 0, "tarn: item 2:32's description is undefined\n"},
        {"a candidate with an empty text", NO_PIECE, EMPTY_TEXT, true, 0,
         "tarn: system text 31 is empty\ntarn: item 2:32's description is empty\n"},
        {"an empty candidate row", NO_PIECE, TEXT, true, 1, ""},
    };
    std::map<uint16_t, std::vector<uint8_t>> texts = numbered_texts(60);
    texts[EMPTY_TEXT] = {0};
    const std::vector<uint8_t> block = system_text_block(texts);
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.what);
        std::memcpy(g_data_image + DATA_SYSTEM_TEXT, block.data(), block.size());
        // The copy of three bytes includes the literal's closing zero. Labels, titles and names
        // all need some text, because the first capture below expects no output while the panels
        // are drawn.
        for (auto& label : g_panel_labels) std::memcpy(label, "\x27\x28", 3);
        for (auto& title : g_panel_titles) std::memcpy(title, "\x27\x28", 3);
        for (int position = 0; position < 2; ++position) std::memcpy(member(position).name, "\x27\x28", 3);
        weapon(10, 5, 4, class_of(0));
        g_weapon_records[10].description = TEXT;
        member(0).weapon = 10;
        for (uint8_t id : {30, 32}) {
            armour(id, 4, 0, class_of(0), 2);
            std::memcpy(g_armour_records[id].name, "\x27\x28", 3);
        }
        std::memcpy(g_weapon_records[10].name, "\x27\x28", 3);
        if (c.worn != NO_PIECE) {
            g_armour_records[30].description = c.worn;
            member(0).armour[0] = 30;
        }
        if (c.candidate != NO_PIECE) {
            g_armour_records[32].description = c.candidate;
            bag(2, 0, 32);
        }
        // Reports are remembered and given once. Several rows expect the same line about text 31,
        // so the memory has to be cleared for each row.
        sys_forget_missing_texts();
        testing::internal::CaptureStderr();
        open_equipment();
        to_slot(0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the commands, the panels and the described weapon";
        testing::internal::CaptureStderr();
        // The second pass visits the same piece again, so a report that was repeated would show up
        // twice in the captured text.
        for (int twice = 0; twice < 2; ++twice) {
            camp_frame(MENU_KEY_DOWN);
            camp_frame();
            ASSERT_EQ(slot(13).bytes[CW_P2], 1);
            if (c.candidates) {
                camp_frame(CAMP_TEST_CONFIRM);
                ASSERT_EQ(g_subscreen_state, 6);
                camp_frame();
                for (int down = 0; down < c.rows_down; ++down) {
                    camp_frame(MENU_KEY_DOWN);
                    camp_frame();
                }
                EXPECT_EQ(slot(14).bytes[CW_P5], c.rows_down ? 0 : 32);
                camp_frame(CAMP_TEST_CANCEL);
                ASSERT_EQ(g_subscreen_state, 5);
            }
            // Returns to the described weapon, which adds no output, so that the next press down
            // enters slot 1 anew.
            camp_frame(MENU_KEY_UP);
            camp_frame();
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
    // The memory of reports outlives the test, so it is cleared for whichever test runs next.
    sys_forget_missing_texts();
}

}  // namespace
