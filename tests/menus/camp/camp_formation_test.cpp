/*
 * Plays the camp menu's formation screen, and at the end its settings screen, through key presses
 * and checks the globals and windows they leave behind. The formation screen has two commands: the
 * grid, which reorders the battle group and picks a formation, and the exchange, which trades
 * party members with the reserve or with each other. Party order and battle order are separate
 * lists, and much of the checking is about which of the two an action may touch. Each test resets
 * the camp with its own party and sets masks, area flags and reserve before opening a screen,
 * since those decide what it shows or refuses.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/ui/menu_windows.h"
#include "menus/camp/camp_menu.h"
#include "menus/camp/camp_screens.h"
#include "menus/camp/camp_windows.h"
#include "menus/menu_helpers.h"
#include "menus/menu_input.h"
#include "support/builders/glyph_encoder.h"
#include "support/kits/camp_frames.h"
#include "support/kits/menu_sounds.h"

namespace {

// There is no SetUp: each test calls camp_frames_reset itself, because the party differs from test
// to test and from row to row.
class CampFormationTest : public ::testing::Test {
protected:
    static MenuWindow& slot(int s) { return g_menu_windows[s]; }
    // Gives up after the limit and returns the condition's final value, so callers have to assert
    // on the result.
    static bool until(const std::function<bool()>& done, int limit = 40) {
        for (int i = 0; i < limit && !done(); ++i) camp_frame();
        return done();
    }
    // Characters 0..6 live in records 0..6; these are present besides the party.
    static void present(std::initializer_list<uint8_t> ids) {
        // The reserve is gathered from records that carry the present flag. This must run after
        // camp_frames_reset and before the exchange opens.
        for (uint8_t id : ids) {
            CharacterRecord& r = g_character_records[g_character_slot_of_id[id]];
            r.character_id = id;
            r.roster |= ROSTER_PRESENT;
        }
    }
    // Entries are counted from 0, and each press right moves one on: 3 is the formation screen, 5
    // the settings.
    static void open_entry(int entry) {
        camp_frame();
        camp_frame();
        for (int i = 0; i < entry; ++i) camp_frame(MENU_KEY_RIGHT);
        camp_frame(CAMP_TEST_CONFIRM);
    }
    // The formation screen's command row, standing still.
    static void open_formation() {
        open_entry(3);
        // Window 18 has to come to rest as well as the state being reached, so that the next key
        // meets a settled command row.
        ASSERT_TRUE(until([] { return g_subscreen_mode == CAMP_SCREEN_FORMATION && g_subscreen_state == 1 &&
                                      slot(18).sub_state == 0; }));
    }
    static void open_grid() {
        open_formation();
        camp_frame(CAMP_TEST_CONFIRM);
        ASSERT_TRUE(until([] { return g_subscreen_state == 2 && g_subscreen_substate == 1; }));
        camp_frame();
    }
    // The area must already carry AREA_WORLD_MAP. Otherwise the confirm is refused, the state
    // stays 1 and the wait runs out.
    static void open_exchange() {
        open_formation();
        camp_frame(MENU_KEY_RIGHT);
        camp_frame(CAMP_TEST_CONFIRM);
        ASSERT_TRUE(until([] { return g_subscreen_state == 3 && g_subscreen_substate == 1; }));
        camp_frame();
    }
    // Where the grid's cursor frame stands, as (row, column).
    static std::pair<int, int> grid_cursor() {
        const MenuWindow& f = slot(CAMP_SLOT_HIGHLIGHT_2);
        // The members' column stands at x 17 and the two grid columns at 154 and 229. Rows are 54
        // apart from y 62, so y 170 is row 2. An x between these gives column -1, which no
        // expected position matches.
        const int column = f.x == 17 ? 0 : f.x == 154 ? 1 : f.x == 229 ? 2 : -1;
        return {(f.y - 62) / 54, column};
    }
};

// The cells form three rows of two, and cell n is in row n / 2, column n % 2 + 1, with column 0
// left for the members. A cell shows only if its mask bit is set and the party size has a
// formation for it. Numbers run on over the sizes: 0 for one member, 1 to 3 for two, 4 to 8 for
// three.
TEST_F(CampFormationTest, GridCellsFormationNumbersAndCursorMovesByMemberCountAndMask) {
    struct Move {
        uint16_t key;
        int row, column;
    };
    struct Case {
        std::vector<uint8_t> ids;
        uint8_t mask;
        std::vector<int> cells;
        std::vector<int> formations;
        std::vector<Move> moves;
    };
    const uint16_t up = MENU_KEY_UP, down = MENU_KEY_DOWN, left = MENU_KEY_LEFT, right = MENU_KEY_RIGHT;
    // The cursor skips absent cells and wraps round. With two members, cell 3 is missing: down
    // from row 0, column 2 stays there, and right from row 1, column 1 returns to the members.
    // Mask 0x05 leaves cells 0 and 2, hence formations 4 and 6. With mask 0 the right key has
    // nowhere to go.
    const Case cases[] = {
        {{0}, 0x3F, {0}, {0}, {{right, 0, 1}, {right, 0, 0}, {down, 0, 0}, {left, 0, 1}}},
        {{0, 1}, 0x3F, {0, 1, 2}, {1, 2, 3},
         {{down, 1, 0}, {down, 0, 0}, {right, 0, 1}, {right, 0, 2}, {down, 0, 2}, {left, 0, 1}, {down, 1, 1},
          {right, 1, 0}}},
        // Three members: five formations, as many as the battle placement has rows for.
        {{0, 1, 2}, 0x3F, {0, 1, 2, 3, 4}, {4, 5, 6, 7, 8},
         {{right, 0, 1}, {right, 0, 2}, {down, 1, 2}, {down, 0, 2}, {up, 1, 2}, {left, 1, 1}, {down, 2, 1}}},
        {{0, 1, 2}, 0x05, {0, 2}, {4, 6}, {{right, 0, 1}, {down, 1, 1}, {right, 1, 0}, {up, 0, 0}, {left, 0, 1}}},
        {{0, 1}, 0x00, {}, {}, {{right, 0, 0}, {down, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ids.size() << " members, mask " << int(c.mask));
        // The reset is called with a written-out list, so each party size has its own branch. A
        // row with more than three ids would need another.
        if (c.ids.size() == 1) camp_frames_reset({c.ids[0]});
        else if (c.ids.size() == 2) camp_frames_reset({c.ids[0], c.ids[1]});
        else camp_frames_reset({c.ids[0], c.ids[1], c.ids[2]});
        // Has to follow the reset and precede open_grid, as the visible cells depend on the mask.
        g_formation_mask = c.mask;
        g_party_formation = 0;
        open_grid();
        std::vector<int> cells, formations;
        for (int cell = 0; cell < 6; ++cell) {
            const MenuWindow& p = slot(12 + cell);
            // Windows 12 to 17 belong to cells 0 to 5 in order. An absent cell keeps its window
            // inactive instead of letting later cells move up.
            if (!p.active) continue;
            EXPECT_EQ(p.state, CW_FORMATION);
            EXPECT_EQ(p.bytes[CW_P3], cell);
            EXPECT_EQ(p.y, 62 + 54 * (cell >> 1));
            cells.push_back(cell);
            formations.push_back(p.bytes[CW_P2]);
        }
        EXPECT_EQ(cells, c.cells);
        EXPECT_EQ(formations, c.formations);
        EXPECT_EQ(grid_cursor(), std::make_pair(0, 0));
        for (const Move& m : c.moves) {
            camp_frame(m.key);
            camp_frame();
            EXPECT_EQ(grid_cursor(), std::make_pair(m.row, m.column)) << "after key " << m.key;
        }
    }
}

// Confirming two members in turn swaps them in g_battle_members, while g_party_members keeps its
// order. Confirming a cell stores the formation.
TEST_F(CampFormationTest, AGridSwapChangesTheBattleOrderOnlyAndACellBecomesTheFormation) {
    camp_frames_reset({0, 1, 2});
    g_formation_mask = 0x1F;
    g_party_formation = 0;
    open_grid();
    EXPECT_EQ(slot(CAMP_SLOT_MEMBERS).bytes[CW_P3], 1) << "the panels show the battle group";
    camp_frame(CAMP_TEST_CONFIRM);  // pick member 0
    camp_frame(MENU_KEY_DOWN);
    camp_frame(MENU_KEY_DOWN);
    camp_frame(CAMP_TEST_CONFIRM);  // with member 2
    EXPECT_EQ(g_battle_members[0], 2);
    EXPECT_EQ(g_battle_members[2], 0);
    EXPECT_EQ(g_party_members[0], 0);
    EXPECT_EQ(g_party_members[2], 2);

    // The cursor is on member row 2. Up leads to row 1, the first press right to cell 2 and the
    // second to cell 3.
    camp_frame(MENU_KEY_UP);
    camp_frame(MENU_KEY_RIGHT);
    camp_frame(MENU_KEY_RIGHT);  // cell 3
    camp_frame(CAMP_TEST_CONFIRM);
    // The stored value is the cell, not the formation number shown in it, which would be 4 + 3 = 7
    // for three members.
    EXPECT_EQ(g_party_formation, 3);
    camp_frame();
    EXPECT_EQ(slot(12 + 3).bytes[CW_P4], 7) << "the chosen formation lights all marks";
    EXPECT_EQ(slot(CAMP_SLOT_TEXT).word[0], 119 + 3);

    camp_frame(CAMP_TEST_CANCEL);
    ASSERT_TRUE(until([] { return g_subscreen_state == 1; }));
    EXPECT_EQ(slot(CAMP_SLOT_MEMBERS).bytes[CW_P3], 0);
    camp_frame(CAMP_TEST_CANCEL);
    ASSERT_TRUE(until([] { return g_subscreen_mode == CAMP_SCREEN_MAIN; }));
    camp_frame(CAMP_TEST_CANCEL);  // leaving the menu keeps each battle member's memory
    EXPECT_EQ(g_game_submode, 2);
    // A new battle order alone does not count as a changed party; the exchange test below ends
    // with 1 here.
    EXPECT_EQ(g_subscreen_party_changed, 0);
}

// Character 3 is waiting, so an empty reserve cannot be the reason for the refusal. The area flag
// is what this test leaves unset.
TEST_F(CampFormationTest, TheExchangeIsRefusedOffWorldMapStyleAreas) {
    camp_frames_reset({0, 1});
    present({3});
    MenuSoundProbe sounds;
    open_formation();
    camp_frame(MENU_KEY_RIGHT);
    sounds.clear();
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_TRUE(sounds.played(MENU_SOUND_REFUSE));
    EXPECT_EQ(g_subscreen_state, 1);
}

// A kept member may not go to the reserve but may still change places within the party. The steps
// build on each other, so the cursor and any pending pick carry over from one to the next.
TEST_F(CampFormationTest, ExchangingWithTheReserveRefusesAFixedMemberByName) {
    camp_frames_reset({0, 1});
    g_area_flags = AREA_WORLD_MAP;
    present({3, 4, 5, 6});
    CharacterRecord& fixed = g_character_records[1];
    fixed.roster |= ROSTER_KEPT;
    const std::vector<uint8_t> name = glyph_text("BEL");
    std::memcpy(fixed.name, name.data(), name.size());
    MenuSoundProbe sounds;
    open_exchange();
    EXPECT_EQ(slot(12).state, CW_CARDS);
    EXPECT_EQ(slot(12).bytes[CW_P2], 3) << "three cards for four waiting";
    EXPECT_EQ((std::vector<uint8_t>(g_reserve_list, g_reserve_list + 3)), (std::vector<uint8_t>{3, 4, 5}));
    EXPECT_EQ(slot(CAMP_SLOT_MEMBERS + 1).bytes[CW_P4], 1) << "the fixed member is greyed";
    EXPECT_EQ(slot(CAMP_SLOT_MEMBERS).bytes[CW_P4], 0);
    EXPECT_EQ(slot(CAMP_SLOT_TEXT).word[0], 96);

    camp_frame(MENU_KEY_DOWN);
    camp_frame(CAMP_TEST_CONFIRM);  // pick the fixed member
    camp_frame(MENU_KEY_RIGHT);
    // The row is kept when the column changes, so the cursor enters the reserve on row 1, and
    // three steps over three rows bring it back there.
    for (int i = 0; i < 3; ++i) camp_frame(MENU_KEY_DOWN);
    EXPECT_EQ(g_subscreen_row, 1) << "the reserve column wraps over three rows";
    sounds.clear();
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_TRUE(sounds.played(MENU_SOUND_REFUSE));
    EXPECT_EQ(g_party_members[1], 1);
    camp_frame();
    EXPECT_EQ(slot(CAMP_SLOT_TEXT).word[0], 97);
    // Text 97 names the member, so the refusal also copies that name into the first name string.
    EXPECT_EQ(0, std::memcmp(g_name_strings[0], name.data(), name.size()));

    // Member 0 for reserve 4: both groups take the newcomer, the reserve the one who left.
    g_camp_menu_memory.ability_row[0][1] = 6;
    // The refusal has dropped the pick of member 1. Were it still held, the confirm on member 0
    // would swap the two instead of starting a new pick.
    camp_frame(MENU_KEY_LEFT);
    camp_frame(MENU_KEY_UP);
    camp_frame(CAMP_TEST_CONFIRM);
    camp_frame(MENU_KEY_RIGHT);
    camp_frame(MENU_KEY_DOWN);
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_EQ(g_party_members[0], 4);
    EXPECT_EQ(g_battle_members[0], 4);
    EXPECT_EQ(g_reserve_list[1], 0);
    EXPECT_EQ(g_camp_menu_memory.ability_row[0][1], 0) << "the newcomer's rows start afresh";

    // Two party members change places with their greyed marks and remembered rows.
    g_camp_menu_memory.ability_row[1][2] = 5;
    // The cursor returns to member row 1, the fixed member, and down wraps to row 0, as the party
    // has two rows.
    camp_frame(MENU_KEY_LEFT);
    camp_frame(CAMP_TEST_CONFIRM);
    camp_frame(MENU_KEY_DOWN);
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_EQ(g_party_members[0], 1);
    EXPECT_EQ(g_party_members[1], 4);
    EXPECT_EQ(g_battle_members[0], 4) << "the battle group keeps its order";
    EXPECT_EQ(slot(CAMP_SLOT_MEMBERS).bytes[CW_P4], 1);
    EXPECT_EQ(slot(CAMP_SLOT_MEMBERS + 1).bytes[CW_P4], 0);
    EXPECT_EQ(g_camp_menu_memory.ability_row[0][2], 5);

    camp_frame(CAMP_TEST_CANCEL);
    ASSERT_TRUE(until([] { return g_subscreen_state == 1; }));
    // The grey marks belong to the exchange alone and are cleared once the command row is back.
    EXPECT_EQ(slot(CAMP_SLOT_MEMBERS).bytes[CW_P4], 0);
    camp_frame(CAMP_TEST_CANCEL);
    ASSERT_TRUE(until([] { return g_subscreen_mode == CAMP_SCREEN_MAIN; }));
    camp_frame(CAMP_TEST_CANCEL);
    EXPECT_EQ(g_subscreen_party_changed, 1);
}

// Nobody is marked present besides the party. The exchange still opens, but the cursor has no
// second column to enter.
TEST_F(CampFormationTest, WithAnEmptyReserveTheColumnKeysDoNothing) {
    camp_frames_reset({0, 1});
    g_area_flags = AREA_WORLD_MAP;
    open_exchange();
    EXPECT_EQ(g_reserve_count, 0);
    camp_frame(MENU_KEY_RIGHT);
    EXPECT_EQ(g_subscreen_column, 0);
}

// With the variant set before the first frame, the camp starts directly in the grid, without main
// list or command row. One cancel then leaves the camp altogether, where the normal route needs
// three.
TEST_F(CampFormationTest, OpenedByAnEventTheGridsCancelLeavesTheCampMode) {
    camp_frames_reset({0, 1});
    g_formation_mask = 0x07;
    g_subscreen_camp_variant = 1;
    camp_frame();
    camp_frame();
    EXPECT_EQ(g_subscreen_state, 2);
    EXPECT_EQ(slot(CAMP_SLOT_MEMBERS).x, 17);
    EXPECT_EQ(slot(CAMP_SLOT_MEMBERS + 1).bytes[CW_P3], 1);
    EXPECT_EQ(slot(CAMP_SLOT_TEXT).y, 16);
    EXPECT_EQ(slot(CAMP_SLOT_ICONS).active, 0);
    ASSERT_TRUE(until([] { return g_subscreen_substate == 1; }));
    // The two memories differ in every field, so the kinds 4 and 1 after leaving prove that they
    // followed the swapped members.
    g_battle_menu_memory[0] = ListMemory{1, 2, 3};
    g_battle_menu_memory[1] = ListMemory{4, 5, 6};
    camp_frame(CAMP_TEST_CONFIRM);
    camp_frame(MENU_KEY_DOWN);
    camp_frame(CAMP_TEST_CONFIRM);
    ASSERT_EQ(g_battle_members[0], 1);
    camp_frame(CAMP_TEST_CANCEL);
    EXPECT_EQ(g_game_submode, 2);
    EXPECT_EQ(g_subscreen_camp_variant, 0);
    EXPECT_EQ(g_battle_menu_memory[0].kind, 4) << "each battle member keeps its own memory";
    EXPECT_EQ(g_battle_menu_memory[1].kind, 1);
    camp_frames(10);
    EXPECT_EQ(g_game_submode, 2) << "nothing more happens in the camp";
}

// Both screens use g_subscreen_cursor. The settings start it at 0 for their own rows, so the main
// list's 5 has to be put back on return.
TEST_F(CampFormationTest, SettingsRunInsideTheCampAndHandBackTheMainListCursor) {
    camp_frames_reset({0, 1});
    open_entry(5);
    ASSERT_TRUE(until([] { return g_subscreen_mode == CAMP_SCREEN_SETTINGS && g_subscreen_state == 1; }));
    EXPECT_EQ(g_subscreen_cursor, 0) << "the settings screen's own rows";
    EXPECT_EQ(g_subscreen_step3, 2);
    camp_frames(8);
    EXPECT_EQ(g_subscreen_substate, 1) << "the screen slid in";
    camp_frame(CAMP_TEST_CANCEL);
    ASSERT_TRUE(until([] { return g_subscreen_mode == CAMP_SCREEN_MAIN; }));
    EXPECT_EQ(g_subscreen_cursor, 5);
    EXPECT_EQ(g_subscreen_state, 0);
    EXPECT_EQ(g_subscreen_substate, 0);
    // The wait stops on the first frame in main mode, when the panels have made one step of 32
    // from -150 and stand at -118.
    EXPECT_EQ(slot(CAMP_SLOT_MEMBERS).x, -150 + 32) << "back from the left";
    EXPECT_EQ(slot(CAMP_SLOT_MEMBERS).sub_state, 4);
    EXPECT_EQ(g_game_submode, 1);
    // From -118 to 92 are 210, which takes seven frames at 32 each with the last one cut short, so
    // ten are enough. The panels must rest at exactly 92.
    camp_frames(10);
    EXPECT_EQ(slot(CAMP_SLOT_MEMBERS).x, 92);
}

}  // namespace
