// The game house's naming office a frame at a time: the test answers the questions as the
// community areas' handlers do and types names through the name entry with the pad.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/data/data_files.h"
#include "core/party/characters.h"
#include "core/ui/text.h"
#include "support/builders/glyph_encoder.h"
#include "tests/extras/community/game_house_fixture.h"

namespace {

// Drives the naming office from its welcome to a finished or abandoned rename and checks which
// name bytes end up in the member and character records. A test runs frames until a question is
// open, writes the answer straight into the global the next frames branch on, and only then closes
// the message. The path runs from the grid through the yes/no bar to a suggestion or an own entry,
// then the confirmation and the rename's message. The helpers read their progress from the shared
// state, step and substep, so they work only when called in that order.
constexpr uint16_t CONFIRM = GAME_CONFIRM, CANCEL = GAME_CANCEL;

std::vector<uint8_t> text(const std::string& s) { return glyph_text(s); }
std::string str(const uint8_t* bytes, size_t n) { return std::string(reinterpret_cast<const char*>(bytes), n); }
std::string name_string(int slot) { return reinterpret_cast<const char*>(g_name_strings[slot]); }

class NamingOffice : public GameHouseTest {
protected:
    void SetUp() override {
        GameHouseTest::SetUp();
        // Name parts "Fn" and "Sn" as texts 496..623 of the data file.
        std::memset(g_data_image, 0, 0x8000);
        // The image starts with 16-bit offsets indexed by text number. Entry 623 ends at byte 1248
        // (0x4E0), so texts written from 0x1000 on cannot overlap the table.
        auto* table = reinterpret_cast<uint16_t*>(g_data_image);
        uint32_t at = 0x1000;
        for (int n = 496; n < 624; ++n) {
            // Both halves count from 0, so a draw maps directly to a part: 5 in the first half is
            // text 501, "F5", and 9 in the second is text 569, "S9".
            const std::vector<uint8_t> t = text((n < 560 ? "F" : "S") + std::to_string(n < 560 ? n - 496 : n - 560));
            table[n] = static_cast<uint16_t>(at);
            std::memcpy(g_data_image + at, t.data(), t.size());
            at += static_cast<uint32_t>(t.size());
        }
        std::memset(g_game_texts, 0, sizeof g_game_texts);
        put_text(GAME_TEXT_ENTRY_TABLE, "ABCDEFGH");
        put_text(GAME_TEXT_ENTRY_TABLE + 1, "IJKLMNOP");
        put_text(GAME_TEXT_DEFAULT_NAMES + 2, "Default");
        // The grid counts active members only, so index 1 is member 8, the one the tests rename.
        CommuBuilder(400).member(3, 1).member(8, 2).member(20, 3);
        std::memcpy(g_commu_member_names[8], "Bo\0\0\0", 5);
        std::memcpy(g_commu_member_templates[8].name, text("Tmpl").data(), 5);
        for (int r = 0; r < 7; ++r) {
            g_character_records[r] = {};
            std::memcpy(g_character_records[r].name, text("Chr" + std::to_string(r)).data(), 5);
            // A marker in the ninth byte, which a rename must leave alone.
            g_character_records[r].name[8] = 0x77;
            g_character_records[r].character_id = static_cast<uint8_t>(r);
            g_character_records[r].roster = r == 1 || r == 4 ? 0 : ROSTER_PRESENT;  // 0 2 3 5 6 present
        }
    }
    static void put_text(int row, const std::string& s) {
        const std::vector<uint8_t> t = text(s);
        std::memcpy(g_game_texts[row], t.data(), t.size());
    }
    // Welcome answered for members (phase 1) or characters (phase 2), up to the choice.
    static void enter(uint8_t phase) {
        start(3);
        frame();
        ASSERT_EQ(g_message_id, 238);
        // The answer goes in while the message is still open, because the frames after the close
        // continue from this state.
        g_commu_screen_state = phase;
        close();
        ASSERT_TRUE(run_until([] { return g_commu_screen_step == 2; }));
    }
    // Yes on the yes/no bar, then the answer to "suggestion or own entry?".
    static void choose(bool own_entry) {
        press(CONFIRM);
        ASSERT_EQ(g_commu_screen_step, 3);
        // The first press took the entry under the grid's cursor and moved step 2 to 3; this one
        // answers the bar.
        press(CONFIRM);
        ASSERT_TRUE(run_until([] { return g_commu_screen_step == 5 && mini_commu_message_open(); }));
        EXPECT_EQ(g_message_id, 242);
        g_commu_performance_choice = own_entry ? 1 : 0;
        close();
        // The own entry is ready as soon as substep 1 is reached. A suggestion is shown inside a
        // message, so its branch also waits for that message to open.
        if (own_entry) ASSERT_TRUE(run_until([] { return g_commu_screen_substep == 1; }));
        else ASSERT_TRUE(run_until([] { return g_commu_screen_substep == 1 && mini_commu_message_open(); }));
    }
    // Takes a fixed count of bytes instead of stopping at a 0, so that padding and terminators
    // take part in the comparison.
    static std::string edit(int n = 8) { return str(mini_naming_edit_name(), n); }
    // The answer to "is the entered name right?" (0 yes), then the rename's message.
    static void accept_entry() {
        ASSERT_TRUE(run_until([] { return g_commu_screen_substep == 3; }));
        EXPECT_EQ(g_message_id, 244);
        // The meaning of this answer depends on the question: after an own entry 0 accepts and 1
        // enters again, while for a suggestion 0 draws another and 1 accepts.
        g_commu_saved_music = 0;
        close();
        ASSERT_TRUE(run_until([] { return g_commu_screen_state == 3; }));
        EXPECT_EQ(g_message_id, 245);
    }
    // Restarts the choice without the welcome. The caller sets the state to 1 or 2 beforehand, and
    // only step and substep are cleared here.
    static void to_step_zero() {
        close();
        g_commu_screen_step = 0;
        g_commu_screen_substep = 0;
    }
    static void accept_entry_after_done() {
        to_done();
        accept_entry();
    }
    // Up from the letters' top row to the command row, then right to "done".
    static void to_done() {
        // The last two bytes of the play area hold the entry's cursor, column first and then row.
        // The letters' top row must be current, or the press of up would not reach the command
        // row.
        const uint8_t* cursor = g_commu_game_work.play + COMMU_GAME_PLAY_BYTES - 2;
        press(MENU_KEY_UP);
        ASSERT_EQ(cursor[1], NAME_ENTRY_ROWS);
        while (cursor[0] != 1) press(MENU_KEY_RIGHT);
        press(CONFIRM);
    }
};

// Five entries lie as 0 1 / 2 3 / 4. Up from 1 wraps to 3, the last entry of the right column, and
// right from 4 stays put because that row has no second entry.
TEST_F(NamingOffice, TheGridMovesOverThePresentCharactersInTwoColumns) {
    struct Case {
        int from;
        uint16_t key;
        int to;
    } cases[] = {
        {0, MENU_KEY_UP, 4},   {1, MENU_KEY_UP, 3},    {3, MENU_KEY_DOWN, 1}, {4, MENU_KEY_DOWN, 0},
        {4, MENU_KEY_RIGHT, 4}, {2, MENU_KEY_LEFT, 3}, {3, MENU_KEY_RIGHT, 2}, {0, MENU_KEY_DOWN, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(mini_naming_grid_move(c.from, 5, c.key), c.to) << c.from << " " << c.key;

    enter(2);  // records 0, 2, 3, 5, 6
    // Up from index 0 wraps to index 4, the fifth present record, which is number 6. The work's
    // count field serves as the grid's cursor here.
    press(MENU_KEY_UP);
    EXPECT_EQ(g_commu_game_work.count, 4);
    EXPECT_EQ(mini_naming_character_at(4), 6);
    press(MENU_KEY_RIGHT);
    EXPECT_EQ(g_commu_game_work.count, 4);
    press(CANCEL);
    ASSERT_TRUE(run_until([] { return g_commu_screen_state == 4; }));
    EXPECT_EQ(g_message_id, 247);
}

TEST_F(NamingOffice, ADeclinedSuggestionDrawsANewOneAndATakenOneNamesTheMember) {
    enter(1);
    press(MENU_KEY_RIGHT);  // the second active member, 8
    EXPECT_EQ(mini_commu_active_member(g_commu_game_work.count), 8);
    // Each pair is a mask and the value to return. The mask 63 covers the 64 parts of a half, and
    // the first draw picks the "F" part.
    commu_force_draws({{63, 5}, {63, 9}});
    choose(false);
    EXPECT_EQ(g_message_id, 243);
    EXPECT_EQ(name_string(0), "F5S9");
    // Queued before the close, since the next suggestion is drawn in the frames that follow it.
    commu_force_draws({{63, 1}, {63, 2}});
    g_commu_saved_music = 0;  // no: another
    close();
    ASSERT_TRUE(run_until([] { return mini_commu_message_open(); }));
    EXPECT_EQ(g_message_id, 243);
    EXPECT_EQ(name_string(0), "F1S2");
    g_commu_saved_music = 1;
    close();
    ASSERT_TRUE(run_until([] { return g_commu_screen_state == 3; }));
    EXPECT_EQ(g_message_id, 245);
    // During the offer string 0 held the suggestion. For message 245 it holds the old name and
    // string 1 the new one.
    EXPECT_EQ(name_string(0), "Bo");
    EXPECT_EQ(name_string(1), "F1S2");
    EXPECT_EQ(str(g_commu_member_names[8], 5), "F1S2 ") << "a 0 byte is stored as a space";

    // Another name? 0 starts over with the welcome, any other answer says goodbye.
    close();
    frame();
    EXPECT_EQ(g_message_id, 246);
    g_commu_screen_state = 0;
    close();
    frame();
    EXPECT_EQ(g_message_id, 238);
    g_commu_screen_state = 4;
    // State and message id are set together, as the goodbye answer leaves them; the routine then
    // runs to its end state 3.
    g_message_id = 247;
    close();
    ASSERT_TRUE(run_until([] { return g_event_routine_state == 3; }));
}

TEST_F(NamingOffice, TheEntryTypesAShortNameStoredWithSpacesAndShownWithout) {
    enter(1);
    press(MENU_KEY_RIGHT);
    choose(true);
    EXPECT_EQ(edit(5), "Bo   ") << "the entry starts from the name, its empty bytes as spaces";
    press(CANCEL);  // deletes the o, the spaces dropped
    // The length is given explicitly because a plain literal would end at the 0 byte and leave the
    // terminator unchecked.
    EXPECT_EQ(edit(2), std::string("B\0", 2));
    press(CONFIRM);  // A
    press(MENU_KEY_RIGHT);
    press(CONFIRM);  // B
    EXPECT_EQ(g_commu_game_work.letter_cursor, 3);
    to_done();
    EXPECT_EQ(g_commu_screen_substep, 2);
    // Substep 2 is reached both by "done" and by backing out; this flag tells them apart, with 1
    // for a finished name.
    EXPECT_EQ(g_commu_game_work.entry_done, 1);
    accept_entry();
    EXPECT_EQ(str(g_commu_member_names[8], 5), "BAB  ");

    // Renamed again: message 245 shows the three letters without the spaces.
    g_commu_screen_state = 1;
    to_step_zero();
    ASSERT_TRUE(run_until([] { return g_commu_screen_step == 2; }));
    // The grid starts at index 0 again after the restart, so one step right is needed to reach
    // member 8.
    press(MENU_KEY_RIGHT);
    choose(true);
    EXPECT_EQ(edit(5), "BAB  ");
    to_done();
    accept_entry();
    EXPECT_EQ(name_string(0), "BAB");
}

TEST_F(NamingOffice, EnteringAgainStartsFromTheCurrentNameAndAnEmptyNameTakesTheTemplate) {
    enter(1);
    press(MENU_KEY_RIGHT);
    choose(true);
    press(CANCEL);
    press(CANCEL);
    EXPECT_EQ(mini_naming_edit_name()[0], 0);
    to_done();
    ASSERT_TRUE(run_until([] { return g_commu_screen_substep == 3; }));
    // The template is filled in before the question opens, so the player confirms the name that
    // will be stored.
    EXPECT_EQ(str(mini_naming_edit_name(), 5), str(text("Tmpl").data(), 5));
    g_commu_saved_music = 1;  // no: enter again
    close();
    ASSERT_TRUE(run_until([] { return g_commu_screen_substep == 1; }));
    EXPECT_EQ(edit(5), "Bo   ") << "from the member's name, not the rejected one";

    // Backing out with nothing left to delete leaves the office.
    press(CANCEL);
    // The first press removes the padding and the o, the second the B, and the third finds an
    // empty name and leaves.
    press(CANCEL);
    press(CANCEL);
    EXPECT_EQ(g_commu_screen_substep, 2);
    EXPECT_EQ(g_commu_game_work.entry_done, 0);
    ASSERT_TRUE(run_until([] { return g_commu_screen_state == 4; }));
    EXPECT_EQ(g_message_id, 247);
    EXPECT_EQ(str(g_commu_member_names[8], 2), "Bo");
}

TEST_F(NamingOffice, ACharacterTakesEightBytesOfTheEntryAndKeepsItsNinth) {
    enter(2);
    press(MENU_KEY_DOWN);  // index 2: record 3
    choose(true);
    EXPECT_EQ(edit(5), "Chr3 ");
    // Left wraps in a row of eight letters: 0, 7, 6, 5, 4.
    for (int i = 0; i < 4; ++i) press(MENU_KEY_LEFT);  // column 4: E
    // "Chr3" leaves room for four more letters, so the fifth press must change nothing.
    for (int i = 0; i < 5; ++i) press(CONFIRM);
    EXPECT_EQ(edit(9), std::string("Chr3EEEE\0", 9)) << "eight bytes at most";
    accept_entry_after_done();
    EXPECT_EQ(str(g_character_records[3].name, 9), std::string("Chr3EEEE\x77", 9));
    EXPECT_EQ(name_string(1), "Chr3EEEE");

    // A confirmed empty name takes the default name.
    g_commu_screen_state = 2;
    to_step_zero();
    ASSERT_TRUE(run_until([] { return g_commu_screen_step == 2; }));
    press(MENU_KEY_RIGHT);  // index 1: record 2
    choose(true);
    // Four presses suffice for "Chr2" because the first one drops the padding together with the 2.
    for (int i = 0; i < 4; ++i) press(CANCEL);
    EXPECT_EQ(mini_naming_edit_name()[0], 0);
    accept_entry_after_done();
    EXPECT_EQ(str(g_character_records[2].name, 5), "Defau");
}

TEST_F(NamingOffice, ASuggestionOfLongPartsKeepsWholeCharactersWithinTheEditName) {
    // Parts 4 and 68 of 40 bytes each: the second is cut at a whole character.
    auto* table = reinterpret_cast<uint16_t*>(g_data_image);
    // Both offsets point far behind the short texts of SetUp, so replacing two table entries
    // leaves the other parts intact.
    uint32_t at = 0x6000;
    for (int n : {500, 564}) {
        table[n] = static_cast<uint16_t>(at);
        for (int i = 0; i < 20; ++i) {
            // Each character takes two bytes, so a cut at an odd byte would leave half of one.
            g_data_image[at++] = 0x81;
            g_data_image[at++] = static_cast<uint8_t>(0x40 + i);
        }
        g_data_image[at++] = 0;
    }
    // The filler makes a write beyond the edit name visible, and zeros found in the name must have
    // been written by the call.
    std::memset(g_commu_game_work.play, 0xEE, COMMU_GAME_PLAY_BYTES);
    commu_force_draws({{63, 4}, {63, 4}});
    const int length = mini_naming_random_name();
    EXPECT_EQ(length, 31);
    const uint8_t* name = mini_naming_edit_name();
    EXPECT_EQ(name[30], 0);
    EXPECT_EQ(name[31], 0);
    // Fifteen characters fill bytes 0 to 29, so byte 29 is the second half of character 14. A
    // sixteenth would need bytes 30 and 31, which have to be 0.
    EXPECT_EQ(name[29], 0x40 + 14) << "fifteen whole characters of the first part";
    EXPECT_EQ(g_commu_game_work.play[COMMU_GAME_PLAY_BYTES - 1], 0xEE) << "the entry's bytes are untouched";
}

}  // namespace
