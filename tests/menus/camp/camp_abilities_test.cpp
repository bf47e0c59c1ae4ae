/*
 * These tests cover abilities used outside battle, first by calling the field effect function
 * directly with a caster and a target, then by driving the camp menu with one key a frame. The
 * menu tests follow the subscreen state as control passes through it: 2 is the command row, 3 the
 * choice of member, 4 the ability list, 5 the target, 6 the question before an ability moves to
 * the shared list, 7 arranging and 9 the genes. They then check the window slots, the sounds
 * played and the character records, which are all shared globals. A screen has to finish its
 * opening slides before its keys count, so the helpers wait for a state before going on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "battle/rules/battle_tables.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/party/characters.h"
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

class CampAbilitiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With every record cleared, only the abilities defined here have a use, a cost or a
        // description.
        std::memset(g_ability_records, 0, sizeof g_ability_records);
        for (uint8_t id : {70, 71, 72, 73, 74, 75, 80, 115, 168, 174, 215}) define(id, 0x01, 4);
        // These two were defined in the loop above and are replaced here: the extra usage bit 0x10
        // makes them work on the whole party, at a cost of 6.
        define(73, 0x11, 6);
        define(74, 0x11, 6);
        define(2, 0x02, 3);  // a battle ability
        camp_frames_reset({0, 1});
        // Frame layouts as a loaded table leaves them: ended.
        for (PanelFrameLayout& l : g_panel_frames) l.entries[0].glyph = FRAME_LAYOUT_END;
        for (int p = 0; p < 2; ++p) {
            member(p).current.wisdom = member(p).base.wisdom = 55;  // opening the menu recalculates
            member(p).ap = 20;
        }
    }
    // The description number is 500 plus the id, so the text line can be checked against the
    // ability: 70 gives 570.
    static void define(uint8_t id, uint8_t usage, uint8_t cost) {
        g_ability_records[id].usage = usage;
        g_ability_records[id].ap_cost = cost;
        g_ability_records[id].description = static_cast<uint16_t>(500 + id);
    }
    static MenuWindow& slot(int s) { return g_menu_windows[s]; }
    // Goes from party position to character id to record slot. It returns the live record, so
    // tests both set up and check the same data that the menu changes.
    static CharacterRecord& member(int position) {
        return g_character_records[g_character_slot_of_id[g_party_members[position]]];
    }
    static int record_of(int position) { return g_character_slot_of_id[g_party_members[position]]; }
    // Tests the condition before each frame, so no frame runs when it already holds, and gives up
    // after the limit. The answer is taken again at the end, which counts a change made by the
    // very last frame.
    static bool until(const std::function<bool()>& done, int limit = 40) {
        for (int i = 0; i < limit && !done(); ++i) camp_frame();
        return done();
    }
    // Two frames without a key let the menu open. Then one step right and confirm choose the
    // abilities screen, whose panels slide in before state 2 is reached.
    static void open_abilities() {
        camp_frame();
        camp_frame();
        camp_frame(MENU_KEY_RIGHT);
        camp_frame(CAMP_TEST_CONFIRM);
        ASSERT_TRUE(until([] { return g_subscreen_mode == CAMP_SCREEN_ABILITIES && g_subscreen_state == 2; }));
    }
    // From the command row: command `c`, the first member, its first list.
    static void command_to_list(int c) {
        // The commands are taken in order from the left: 0 uses an ability, 1 arranges, 2 moves to
        // the shared list and 3 shows the genes.
        for (int i = 0; i < c; ++i) camp_frame(MENU_KEY_RIGHT);
        camp_frame(CAMP_TEST_CONFIRM);
        ASSERT_EQ(g_subscreen_state, 3);
        camp_frame(CAMP_TEST_CONFIRM);
        ASSERT_EQ(g_subscreen_state, 4);
    }
};

TEST_F(CampAbilitiesTest, FieldEffectsByAbilityKindWithTheCastersWisdomAndTheAPPaidOnlyOnSuccess) {
    // Wanted results are 1 for done, 3 for an ability with no field effect and 4 for one that
    // would change nothing. 0, for too little AP, is tested after the table.
    struct Case {
        uint8_t ability;
        uint16_t hp, status;      // the target's, before
        uint16_t other_hp;        // the other member's, before
        uint8_t want_result;
        uint16_t want_hp, want_status, want_other_hp;
    };
    // Healing is capped at the 100 HP maximum: ability 74 gives 186, so 10 becomes 100 and not
    // 196. Cures remove only their own status bits: 75 takes 0x81 to 0x01 but leaves 0x20, while
    // 115 takes 0xA1 to 0x01. Ability 168 clears 0x20 and also fills HP, and either change counts
    // as success.
    const Case cases[] = {
        {70, 10, 0, 100, 1, 41, 0, 100},     // (55 + 100) x 20 / 100 = 31
        {174, 10, 0, 100, 1, 41, 0, 100},
        {71, 10, 0, 100, 1, 72, 0, 100},     // x 40: 62
        {72, 10, 0, 100, 1, 100, 0, 100},
        {72, 100, 0, 100, 4, 100, 0, 100},   // already full
        {73, 100, 0, 10, 1, 100, 0, 72},     // the whole party: done when any gained
        {73, 100, 0, 100, 4, 100, 0, 100},
        {74, 10, 0, 10, 1, 100, 0, 100},     // x 120: 186
        {75, 100, 0x81, 100, 1, 100, 0x01, 100},
        {75, 100, 0x20, 100, 4, 100, 0x20, 100},
        {80, 10, 0, 100, 4, 10, 0, 100},     // usable on the field, with nothing to do there
        {115, 100, 0xA1, 100, 1, 100, 0x01, 100},
        {215, 100, 0, 100, 4, 100, 0, 100},
        {168, 100, 0x20, 100, 1, 100, 0, 100},
        {168, 30, 0, 100, 1, 100, 0, 100},
        {168, 100, 0, 100, 4, 100, 0, 100},
        {2, 10, 0, 100, 3, 10, 0, 100},      // no field effect
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh party, so HP, AP and status left by the case before cannot
        // leak into it.
        SetUp();
        SCOPED_TRACE(testing::Message() << "ability " << int(c.ability) << " hp " << c.hp);
        member(0).ap = 20;
        member(1).hp = c.hp;
        member(1).status = c.status;
        member(0).hp = c.other_hp;
        const uint8_t cost = g_ability_records[c.ability].ap_cost;
        EXPECT_EQ(menu_use_ability_in_field(record_of(0), record_of(1), c.ability, false), c.want_result);
        EXPECT_EQ(member(1).hp, c.want_hp);
        EXPECT_EQ(member(1).status & 0xFF, c.want_status);
        EXPECT_EQ(member(0).hp, c.want_other_hp);
        // The caster pays only for result 1: ability 70 leaves 20 - 4 = 16 AP, ability 73 leaves
        // 14, and a refused use leaves 20.
        EXPECT_EQ(member(0).ap, c.want_result == 1 ? 20 - cost : 20);
    }
    // Too little AP: refused before anything happens.
    member(0).ap = 3;
    member(1).hp = 10;
    // Ability 70 costs 4, one more than the caster has. The target at 10 HP could have been
    // healed, so the refusal can only come from the cost.
    EXPECT_EQ(menu_use_ability_in_field(record_of(0), record_of(1), 70, false), 0);
    EXPECT_EQ(member(1).hp, 10);
    EXPECT_EQ(member(0).ap, 3);
}

TEST_F(CampAbilitiesTest, ASingleTargetHealIsAimedAndUsedAgainUntilRefused) {
    member(0).abilities[0][0] = 70;
    // The heal is worth 31, so one use takes 80 to the cap of 100 and the second has nothing left
    // to do.
    member(1).hp = 80;
    MenuSoundProbe sounds;
    open_abilities();
    command_to_list(0);
    camp_frame(CAMP_TEST_CONFIRM);
    ASSERT_EQ(g_subscreen_state, 5);
    // Target panels start at slot 13, one for each party position. With two members, slot 15 must
    // stay closed.
    EXPECT_EQ(slot(13).state, CW_MEMBER);
    EXPECT_EQ(slot(14).bytes[CW_P2], 1);
    EXPECT_EQ(slot(15).active, 0) << "one target panel per member";
    camp_frame(MENU_KEY_DOWN);
    EXPECT_EQ(g_subscreen_column, 1);
    // The probe is emptied before each press, so the sound found afterwards belongs to that press
    // alone.
    sounds.clear();
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_TRUE(sounds.played(MENU_SOUND_ABILITY));
    EXPECT_EQ(member(1).hp, 100);
    EXPECT_EQ(member(0).ap, 16);
    sounds.clear();
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_TRUE(sounds.played(MENU_SOUND_REFUSE));
    EXPECT_EQ(member(0).ap, 16) << "a heal on full HP costs nothing";
    EXPECT_EQ(g_subscreen_state, 5);
    // The aim stays open after a use and after a refusal, so only cancel leads back to the list.
    camp_frame(CAMP_TEST_CANCEL);
    EXPECT_EQ(g_subscreen_state, 4);
    EXPECT_EQ(slot(13).sub_state, 9) << "the target panels slide away";
}

TEST_F(CampAbilitiesTest, TooLittleAPIsRefusedBeforeAnyTargetAndAPartyHealCostsOnce) {
    member(0).abilities[0][0] = 70;
    member(0).abilities[0][1] = 73;
    member(0).abilities[0][2] = 80;
    // One AP short of ability 70's cost. The refusal comes in the list itself, so the state stays
    // 4 and no target panel opens.
    member(0).ap = 3;
    member(0).hp = 50;
    member(1).hp = 50;
    MenuSoundProbe sounds;
    open_abilities();
    command_to_list(0);
    sounds.clear();
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_TRUE(sounds.played(MENU_SOUND_REFUSE));
    EXPECT_EQ(g_subscreen_state, 4);
    EXPECT_EQ(slot(13).active, 0);

    member(0).ap = 20;
    camp_frame(MENU_KEY_DOWN);
    sounds.clear();
    // Ability 73 heals everyone by 62, so both members go from 50 to the cap of 100. The cost of 6
    // is taken once for the party, not once a member: 20 - 6 = 14.
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_TRUE(sounds.played(MENU_SOUND_ABILITY));
    EXPECT_EQ(g_subscreen_state, 4) << "no target to choose";
    EXPECT_EQ(member(0).hp, 100);
    EXPECT_EQ(member(1).hp, 100);
    EXPECT_EQ(member(0).ap, 14);

    camp_frame(MENU_KEY_DOWN);  // ability 80
    // Ability 80 is marked as usable on the field, so the menu lets it be aimed. Only the use
    // itself finds nothing to do, and it is refused there without taking AP.
    camp_frame(CAMP_TEST_CONFIRM);
    ASSERT_EQ(g_subscreen_state, 5);
    sounds.clear();
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_TRUE(sounds.played(MENU_SOUND_REFUSE));
    EXPECT_EQ(member(0).ap, 14);
}

TEST_F(CampAbilitiesTest, MovingToTheSharedListUsesTheFourthListOnlyAndKeepsTheAbilityWhenTheListIsFull) {
    member(0).abilities[3][0] = 168;
    member(0).abilities[3][1] = 115;
    // An ability in the first list gives the kind keys something to switch to, so staying on the
    // fourth list shows that they are ignored.
    member(0).abilities[0][0] = 70;
    // Every entry is taken, which leaves no room for another ability.
    for (int i = 0; i < INVENTORY_ENTRIES; ++i) g_note_list[i] = 200;
    MenuSoundProbe sounds;
    open_abilities();
    command_to_list(2);
    EXPECT_EQ(slot(16).bytes[CW_P3], 3);
    camp_frame(MENU_KEY_LEFT);
    EXPECT_EQ(slot(16).bytes[CW_P3], 3) << "the kind keys do nothing";
    camp_frame(CAMP_TEST_CONFIRM);
    ASSERT_EQ(g_subscreen_state, 6);
    camp_frame(MENU_KEY_RIGHT);
    sounds.clear();
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_TRUE(sounds.played(MENU_SOUND_REFUSE));
    EXPECT_EQ(member(0).abilities[3][0], 168) << "the shared list is full";
    EXPECT_EQ(g_subscreen_state, 4);

    // Frees one entry in the middle. The ability must land exactly there, and its row in the
    // member's own list must become 0, so it is moved and not copied. The refusal closed the
    // question, so it has to be opened again first.
    g_note_list[77] = 0;
    camp_frame(CAMP_TEST_CONFIRM);
    camp_frame(MENU_KEY_LEFT);
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_EQ(member(0).abilities[3][0], 0);
    EXPECT_EQ(g_note_list[77], 168);
}

TEST_F(CampAbilitiesTest, ArrangementSortsByCostAndMovesByHandOntoAnEmptyRow) {
    define(10, 0x02, 9);
    define(11, 0x02, 2);
    define(12, 0x02, 5);
    uint8_t* list = member(0).abilities[1];
    // Rows 0 and 2 are left empty on purpose: sorting must also close the gaps and put the empty
    // rows last.
    list[1] = 11;
    list[3] = 10;
    list[4] = 12;
    open_abilities();
    camp_frame(MENU_KEY_RIGHT);
    camp_frame(CAMP_TEST_CONFIRM);
    ASSERT_EQ(g_subscreen_state, 7);
    camp_frame(MENU_KEY_RIGHT);  // list kind 1
    camp_frame(CAMP_TEST_CONFIRM);
    ASSERT_EQ(g_subscreen_substate, 1);
    EXPECT_EQ(slot(18).bytes[CW_P2], 5);
    camp_frame(MENU_KEY_DOWN);
    camp_frame(CAMP_TEST_CONFIRM);  // rule 1: dearest first
    // The costs are 9, 5 and 2 for abilities 10, 12 and 11, followed by the first empty row.
    EXPECT_EQ((std::vector<uint8_t>(list, list + 4)), (std::vector<uint8_t>{10, 12, 11, 0}));
    camp_frame(MENU_KEY_DOWN);
    camp_frame(CAMP_TEST_CONFIRM);  // rule 2: cheapest first
    EXPECT_EQ((std::vector<uint8_t>(list, list + 4)), (std::vector<uint8_t>{11, 12, 10, 0}));
    camp_frame(MENU_KEY_DOWN);
    camp_frame(CAMP_TEST_CONFIRM);  // by hand
    ASSERT_EQ(g_subscreen_substate, 2);
    // The first confirm picks up row 0, which holds 11 after the last sort. Six steps down reach
    // row 6, which is empty, and the second confirm exchanges the two. The hole left at row 0
    // stays, since moving by hand does not close gaps.
    camp_frame(CAMP_TEST_CONFIRM);
    for (int i = 0; i < 6; ++i) camp_frame(MENU_KEY_DOWN);
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(list[6], 11);
}

TEST_F(CampAbilitiesTest, TheGeneListPagesBetweenItsTwoFirstRows) {
    // Eighteen bits, so rows 0 to 17 are filled and the list makes two pages of nine.
    g_owned_genes = 0x3FFFF;
    open_abilities();
    for (int i = 0; i < 3; ++i) camp_frame(MENU_KEY_RIGHT);
    camp_frame(CAMP_TEST_CONFIRM);
    ASSERT_TRUE(until([] { return g_subscreen_state == 9 && g_subscreen_substate == 2; }));
    MenuWindow& genes = slot(17);
    EXPECT_EQ(genes.state, CW_GENES);
    EXPECT_EQ(slot(16).x, 320) << "the ability list made way";
    struct Step {
        uint16_t key;
        uint8_t row, first;
    };
    // A page key moves the cursor by nine and stops at the ends: 1 + 9 = 10, then 19 is held at
    // 17, back to 17 - 9 = 8, and then to 0. The first visible row is only ever 0 or 9 here.
    const Step steps[] = {{MENU_KEY_DOWN, 1, 0}, {MENU_KEY_PAGE_DOWN, 10, 9}, {MENU_KEY_PAGE_DOWN, 17, 9},
                          {MENU_KEY_PAGE_UP, 8, 0}, {MENU_KEY_PAGE_UP, 0, 0}};
    for (const Step& s : steps) {
        camp_frame(s.key);
        EXPECT_EQ(genes.bytes[CW_P3], s.row) << s.key;
        EXPECT_EQ(genes.bytes[CW_P2], s.first) << s.key;
    }
    // A frame without a key lets the text line catch up with the cursor, now back on row 0.
    camp_frame();
    EXPECT_EQ(slot(CAMP_SLOT_TEXT).word[0], 16771 + 1);
    camp_frame(CAMP_TEST_CANCEL);
    ASSERT_TRUE(until([] { return g_subscreen_state == 2; }));
    EXPECT_EQ(slot(16).x, 150);
}

// The text line names what the data lacks for the ability under the cursor: a description its
// record does not name (text 0: the line stays blank) or one whose text is empty, once; a
// described ability and an empty row say nothing.
TEST_F(CampAbilitiesTest, AnAbilityUnderTheCursorWithoutADescriptionIsNamed) {
    constexpr uint8_t DESCRIBED = 70, UNDESCRIBED = 71, EMPTY_TEXT = 72;
    g_ability_records[UNDESCRIBED].description = 0;
    std::map<uint16_t, std::vector<uint8_t>> texts = numbered_texts(60);
    // Text 570 has words and 572 is present but empty. Ability 71 points to text 0, so the two
    // ways of lacking a description are both covered.
    texts[500 + DESCRIBED] = glyph_text("HEAL");
    texts[500 + EMPTY_TEXT] = {0};
    const std::vector<uint8_t> block = system_text_block(texts);
    std::memcpy(g_data_image + DATA_SYSTEM_TEXT, block.data(), block.size());
    // Empty names and labels could be reported as well, so all of them get two glyphs and an end
    // byte. Only the descriptions are then left to complain about.
    for (AbilityRecord& a : g_ability_records) std::memcpy(a.name, "\x27\x28", 3);
    for (auto& label : g_panel_labels) std::memcpy(label, "\x27\x28", 3);
    for (auto& title : g_panel_titles) std::memcpy(title, "\x27\x28", 3);
    for (int position = 0; position < 2; ++position) std::memcpy(member(position).name, "\x27\x28", 3);
    const uint8_t rows[] = {DESCRIBED, UNDESCRIBED, 0, EMPTY_TEXT};
    for (int r = 0; r < 4; ++r) member(0).abilities[0][r] = rows[r];
    // A lack is reported only once, so what was already reported must be forgotten or the expected
    // lines might not appear.
    sys_forget_missing_texts();
    testing::internal::CaptureStderr();
    open_abilities();
    command_to_list(0);
    camp_frames(3);
    EXPECT_EQ(slot(CAMP_SLOT_TEXT).word[0], 500 + DESCRIBED);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the commands, the list and a described ability";
    testing::internal::CaptureStderr();
    // The cursor goes down and up the list twice, yet each lack may appear only once. The keyless
    // frame after each press gives the text line time to follow the cursor.
    for (int twice = 0; twice < 2; ++twice) {
        for (int down = 0; down < 3; ++down) {
            camp_frame(MENU_KEY_DOWN);
            camp_frame();
        }
        EXPECT_EQ(slot(CAMP_SLOT_TEXT).word[0], 500 + EMPTY_TEXT);
        for (int up = 0; up < 3; ++up) {
            camp_frame(MENU_KEY_UP);
            camp_frame();
        }
    }
    // The order is that of the rows: 71 on row 1, nothing for the empty row 2, then row 3, where
    // text 572 is reported first and ability 72, which uses it, after.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tarn: ability 71's description is undefined\n"
              "tarn: system text 572 is empty\n"
              "tarn: ability 72's description is empty\n");
    // Forgets the reports made here, so that they cannot silence the same ones in a later test.
    sys_forget_missing_texts();
}

}  // namespace
