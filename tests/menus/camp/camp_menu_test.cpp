/*
 * Checks the camp menu's main list and the way it opens, hands over to its screens and leaves, by
 * feeding keys to single frames and reading the menu's globals and window slots. camp_frames_reset
 * prepares a party, the first frame opens the menu, and later frames run the list. A confirmed
 * entry waits in an open delay while the windows slide, then the screen's mode takes over until
 * cancel brings the list back. Positions and states are checked at exact frame counts, so a change
 * of slide speed or delay shows up here.
 */
#include "menus/camp/camp_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/party/characters.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/data/game_state.h"
#include "core/data/data_files.h"
#include "core/ui/menu_windows.h"
#include "menus/camp/camp_windows.h"
#include "menus/menu_input.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/system_texts.h"
#include "support/doubles/text_doubles.h"
#include "support/kits/camp_frames.h"
#include "support/kits/menu_sounds.h"

namespace {

class CampMenuTest : public ::testing::Test {
protected:
    static MenuWindow& slot(int s) { return g_menu_windows[s]; }
    // Opens the menu and lets the main list run one frame.
    static void open(std::initializer_list<uint8_t> ids = {0, 1, 2}) {
        camp_frames_reset(ids);
        camp_frame();
        camp_frame();
    }
    // RIGHT wraps round, so an entry left of the cursor is reached too. The entry must be 0 to 6,
    // since the loop ends only on a match. The last frame lets the icons and title catch up with
    // the cursor.
    static void move_to(int entry) {
        while (g_subscreen_cursor != entry) camp_frame(MENU_KEY_RIGHT);
        camp_frame();
    }
};

TEST_F(CampMenuTest, OpeningSnapshotsTheGroupsAndOpensAPanelPerMember) {
    struct Case {
        std::vector<uint8_t> ids;
        // Two groups of three ids, the field party and then the battle party, with 255 for an
        // empty place.
        uint8_t snapshot[6];
    };
    const Case cases[] = {
        {{2}, {2, 255, 255, 2, 255, 255}},
        {{1, 3}, {1, 3, 255, 1, 3, 255}},
        {{0, 1, 2}, {0, 1, 2, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        // An initializer list cannot be built from a vector at run time, so each party size writes
        // out its own braces.
        switch (c.ids.size()) {
            case 1: camp_frames_reset({c.ids[0]}); break;
            case 2: camp_frames_reset({c.ids[0], c.ids[1]}); break;
            default: camp_frames_reset({c.ids[0], c.ids[1], c.ids[2]}); break;
        }
        // These stale values are planted after the reset and before the opening frame, so the
        // zeros checked below can only come from the opening.
        g_subscreen_cursor = 4;
        g_camp_ability_member = 2;
        g_subscreen_party_changed = 1;
        g_camp_menu_memory.gene_row = 7;
        camp_frame();
        EXPECT_EQ(g_subscreen_mode, CAMP_SCREEN_MAIN);
        EXPECT_EQ(g_subscreen_state, CAMP_MAIN_LIST);
        EXPECT_EQ(g_subscreen_cursor, 0);
        EXPECT_EQ(g_camp_ability_member, 0);
        EXPECT_EQ(g_subscreen_party_changed, 0);
        EXPECT_EQ(g_camp_menu_memory.gene_row, 0);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(g_camp_party_snapshot[i], c.snapshot[i]) << c.ids.size() << " at " << i;
        for (int i = 0; i < 3; ++i) {
            const MenuWindow& w = slot(CAMP_SLOT_MEMBERS + i);
            // A party of two must leave the third panel closed, not open and blank.
            ASSERT_EQ(w.active, i < static_cast<int>(c.ids.size()) ? 1 : 0) << i;
            if (!w.active) continue;
            EXPECT_EQ(w.type, MENU_WINDOW_CAMP);
            EXPECT_EQ(w.state, CW_MEMBER);
            EXPECT_EQ(w.bytes[CW_P2], i);
            EXPECT_EQ(w.x, 98);
            // The panels stand at y 62, 116 and 170 for positions 0 to 2.
            EXPECT_EQ(w.y, 62 + 54 * i);
        }
        const int states[4][3] = {{CW_MONEY, 200, 16}, {CW_PLAY_TIME, 16, 16}, {CW_ICONS, 104, 42}, {CW_TITLE, 115, 16}};
        for (int s = 0; s < 4; ++s) {
            // Reads four neighbouring slots from CAMP_SLOT_MONEY on, so the table above has to
            // keep the slot order: money, play time, icons, title.
            const MenuWindow& w = slot(CAMP_SLOT_MONEY + s);
            EXPECT_EQ(w.active, 1);
            EXPECT_EQ(w.state, states[s][0]);
            EXPECT_EQ(w.x, states[s][1]);
            EXPECT_EQ(w.y, states[s][2]);
        }
    }
}

// Only character 0 is in the party, yet the other records are recomputed as well. Each of them
// starts with the low-HP bit opposite to what its HP calls for, so a record that was passed over
// would fail.
TEST_F(CampMenuTest, LowHpBitIsRecomputedForAllEightRecordsAtEachOpening) {
    for (int pass = 0; pass < 2; ++pass) {
        camp_frames_reset({0});
        for (int r = 1; r < CHARACTER_RECORD_COUNT; ++r) {
            g_character_records[r].current.max_hp = 100;
            // The limit is strict: with a maximum of 100, 24 HP sets the bit, while 25, exactly a
            // quarter, clears it.
            g_character_records[r].hp = static_cast<uint16_t>(r % 2 ? 24 : 25);  // 24 is below 100 / 4
            g_character_records[r].status = r % 2 ? 0 : CHAR_STATUS_LOW_HP | 0x80;
        }
        // Record 0 is fine in the first pass and low in the second, which shows that the bit is
        // worked out again at each opening.
        g_character_records[0].hp = pass ? 10 : 100;
        camp_frame();
        EXPECT_EQ((g_character_records[0].status & CHAR_STATUS_LOW_HP) != 0, pass == 1);
        for (int r = 1; r < CHARACTER_RECORD_COUNT; ++r) {
            EXPECT_EQ((g_character_records[r].status & CHAR_STATUS_LOW_HP) != 0, r % 2 == 1) << r;
            if (r % 2 == 0) {
                EXPECT_EQ(g_character_records[r].status, 0x80) << "other bits stay";
            }
        }
    }
}

// The variant has to be set before the first frame, because that frame picks the screen. The main
// list is never built, so its icon window stays closed.
TEST_F(CampMenuTest, EventVariantOpensStraightOnTheFormationGrid) {
    camp_frames_reset({0});
    g_subscreen_camp_variant = 1;
    camp_frame();
    EXPECT_EQ(g_subscreen_mode, CAMP_SCREEN_FORMATION);
    EXPECT_EQ(g_subscreen_state, 5);
    EXPECT_EQ(slot(CAMP_SLOT_ICONS).active, 0);
}

TEST_F(CampMenuTest, CursorWrapsOverTheSevenEntriesAndTheTitleFollows) {
    MenuSoundProbe sounds;
    open();
    camp_frame(MENU_KEY_LEFT);
    EXPECT_EQ(g_subscreen_cursor, 6);
    EXPECT_TRUE(sounds.played(MENU_SOUND_MOVE));
    // The key frame moves the cursor; the icon and title windows are checked one frame later, when
    // they have followed it.
    camp_frame();
    EXPECT_EQ(slot(CAMP_SLOT_ICONS).bytes[CW_P2], 6);
    EXPECT_EQ(slot(CAMP_SLOT_TITLE).word[0], 14);
    camp_frame(MENU_KEY_RIGHT);
    EXPECT_EQ(g_subscreen_cursor, 0);
    // Title text numbers by entry. They do not run in entry order, so a title cannot be worked out
    // from the cursor by adding an offset.
    const uint16_t titles[7] = {9, 11, 10, 12, 8, 13, 14};
    for (int e = 1; e < 7; ++e) {
        camp_frame(MENU_KEY_RIGHT);
        camp_frame();
        EXPECT_EQ(slot(CAMP_SLOT_TITLE).word[0], titles[e]);
    }
    camp_frame(MENU_KEY_RIGHT);
    EXPECT_EQ(g_subscreen_cursor, 0);
}

// With both keys down the entry under the cursor must not open. The 20 extra frames show that idle
// is a resting state: no delayed screen change or visit request follows.
TEST_F(CampMenuTest, CancelWinsOverConfirmAndLeavesTheMainListIdle) {
    MenuSoundProbe sounds;
    open();
    move_to(2);
    sounds.clear();
    camp_frame(CAMP_TEST_CONFIRM | CAMP_TEST_CANCEL);
    // Submode 2 is the request to leave the menu; it is 1 while the menu runs.
    EXPECT_EQ(g_game_submode, 2);
    EXPECT_EQ(g_subscreen_state, CAMP_MAIN_IDLE);
    EXPECT_FALSE(sounds.played(MENU_SOUND_ACCEPT));
    camp_frames(20);
    EXPECT_EQ(g_subscreen_mode, CAMP_SCREEN_MAIN);
    EXPECT_EQ(g_subscreen_state, CAMP_MAIN_IDLE);
    EXPECT_EQ(g_camp_visit_request, 0);
}

// Parameter CW_P4 of the icon window is 1 while the visit is barred and 0 once it is allowed, so
// the icon shows the answer before the player confirms.
TEST_F(CampMenuTest, RefusedCampVisitPlaysTheRefusalAndStays) {
    MenuSoundProbe sounds;
    open();
    move_to(6);
    EXPECT_EQ(slot(CAMP_SLOT_ICONS).bytes[CW_P4], 1);
    sounds.clear();
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_TRUE(sounds.played(MENU_SOUND_REFUSE));
    EXPECT_EQ(g_subscreen_state, CAMP_MAIN_LIST);
    EXPECT_EQ(g_game_submode, 1);
    EXPECT_EQ(g_camp_visit_request, 0);
}

TEST_F(CampMenuTest, AllowedCampVisitLeavesThroughTheOpenDelayIntoTheEmptyScreen) {
    open();
    // Set after the menu has opened, so the permission is read by the frames that follow and not
    // only at the opening.
    g_area_number = 189;  // the crossing always has its camp destination
    move_to(6);
    EXPECT_EQ(slot(CAMP_SLOT_ICONS).bytes[CW_P4], 0);
    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_EQ(g_game_submode, 2);
    EXPECT_EQ(g_camp_visit_request, 1);
    EXPECT_EQ(g_subscreen_state, CAMP_MAIN_OPEN_DELAY);
    // From 0 an 8-bit timer goes to 255 and needs about 256 frames to reach 0 again, so 300 leaves
    // a margin.
    camp_frames(300);  // the timer was 0: it wraps before it runs out
    EXPECT_EQ(g_subscreen_mode, CAMP_SCREEN_VISIT);
}

// Runs the round trip for the entries that share one pattern, where the screen's mode is the entry
// number plus 2. Entry 4 has a test of its own below, and entry 6 leaves the menu instead.
TEST_F(CampMenuTest, EachEntryReachesItsScreenAndComesBackWithTheCursorKept) {
    struct Case {
        int entry;
        uint8_t member_slide;
        int16_t member_x;  // where the panels stand when the screen starts
    };
    const Case cases[] = {
        {0, 1, 182},
        {1, 2, 17},
        {2, 2, 17},
        {3, 2, 17},
        {5, 7, 98 - 6 * 32},  // still on the way off
    };
    for (const Case& c : cases) {
        open({0, 1});
        move_to(c.entry);
        camp_frame(CAMP_TEST_CONFIRM);
        EXPECT_EQ(g_subscreen_state, CAMP_MAIN_OPEN_DELAY);
        EXPECT_EQ(g_subscreen_timer, 5);
        EXPECT_EQ(slot(CAMP_SLOT_MEMBERS).sub_state, c.member_slide) << c.entry;
        EXPECT_EQ(slot(CAMP_SLOT_MONEY).sub_state, 1);
        // The delay of 5 set by the confirm takes five frames: after four the main list still has
        // control, and the fifth changes the mode.
        camp_frames(4);
        EXPECT_EQ(g_subscreen_mode, CAMP_SCREEN_MAIN) << c.entry;
        camp_frame();
        EXPECT_EQ(g_subscreen_mode, c.entry + 2);
        EXPECT_EQ(g_subscreen_state, 0);
        EXPECT_EQ(slot(CAMP_SLOT_MEMBERS).x, c.member_x) << c.entry;
        // Money leaves to the right, play time to the left and the icons upwards, each ending
        // beyond the screen's edge.
        EXPECT_EQ(slot(CAMP_SLOT_MONEY).x, 320);
        EXPECT_EQ(slot(CAMP_SLOT_PLAY_TIME).x, -100);
        EXPECT_EQ(slot(CAMP_SLOT_ICONS).y, -20);
        camp_frames(10);  // the screen opens and waits on its first choice
        EXPECT_EQ(g_subscreen_mode, c.entry + 2);
        camp_frame(CAMP_TEST_CANCEL);
        // The wait is capped at 30 frames, so a screen that does not close fails the next check
        // instead of looping for ever.
        for (int i = 0; i < 30 && g_subscreen_mode != CAMP_SCREEN_MAIN; ++i) camp_frame();
        EXPECT_EQ(g_subscreen_mode, CAMP_SCREEN_MAIN) << c.entry;
        EXPECT_EQ(g_subscreen_cursor, c.entry);
        camp_frames(12);
        // On the way back the panels come to rest at 92, not at the 98 they have when the menu
        // first opens.
        EXPECT_EQ(slot(CAMP_SLOT_MEMBERS).x, 92) << c.entry;
        EXPECT_EQ(slot(CAMP_SLOT_MEMBERS).sub_state, 0);
        EXPECT_EQ(slot(CAMP_SLOT_MONEY).x, 200);
        EXPECT_EQ(slot(CAMP_SLOT_ICONS).y, 42);
        for (int s = CAMP_SLOT_PANELS; s <= CAMP_SLOT_PANELS + 6; ++s) EXPECT_EQ(slot(s).active, 0) << c.entry << " " << s;
        EXPECT_EQ(g_subscreen_cursor, c.entry);
        EXPECT_EQ(g_game_submode, 1);
    }
}

// Follows the status screen through its states: 1 slides the panels in, 2 chooses a member, 3
// shows the detail and 4 closes. Cancel steps back one level at a time, from the detail to the
// choice and from there to the main list.
TEST_F(CampMenuTest, StatusViewChoosesAMemberShowsTheDetailAndReturns) {
    MenuSoundProbe sounds;
    open({0, 1, 2});
    move_to(4);
    camp_frame(CAMP_TEST_CONFIRM);
    camp_frames(5);
    EXPECT_EQ(g_subscreen_mode, CAMP_SCREEN_STATUS);
    sounds.clear();
    camp_frame();  // set-up
    EXPECT_TRUE(sounds.played(MENU_SOUND_WINDOW));
    EXPECT_EQ(g_subscreen_state, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(slot(CAMP_SLOT_PANELS + i).state, CW_STATS);
        EXPECT_EQ(slot(CAMP_SLOT_PANELS + i).bytes[CW_P2], i);
        EXPECT_EQ(slot(CAMP_SLOT_PANELS + i).y, 62 + 54 * i);
    }
    camp_frames(8);
    EXPECT_EQ(g_subscreen_state, 2);
    EXPECT_EQ(slot(CAMP_SLOT_TEXT).word[0], 18);
    EXPECT_EQ(slot(CAMP_SLOT_TEXT).y, 16);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(slot(CAMP_SLOT_PANELS + i).x, 137) << "beside the member panels in the left column";
        EXPECT_EQ(slot(CAMP_SLOT_PANELS + i).sub_state, 0);
    }

    camp_frame(MENU_KEY_UP);  // wraps to the last member
    EXPECT_EQ(g_subscreen_member, 2);
    EXPECT_TRUE(sounds.played(MENU_SOUND_CURSOR));
    // UP went from 0 to 2, so the first DOWN wraps back to 0 and the second reaches member 1,
    // whose panel is not already at the top.
    camp_frame(MENU_KEY_DOWN);
    camp_frame(MENU_KEY_DOWN);
    EXPECT_EQ(g_subscreen_member, 1);
    camp_frame();
    EXPECT_EQ(slot(CAMP_SLOT_HIGHLIGHT).active, 1);
    EXPECT_EQ(slot(CAMP_SLOT_HIGHLIGHT).y, slot(CAMP_SLOT_MEMBERS + 1).y);

    camp_frame(CAMP_TEST_CONFIRM);
    EXPECT_TRUE(sounds.played(MENU_SOUND_PICK));
    EXPECT_EQ(g_subscreen_state, 3);
    EXPECT_EQ(slot(CAMP_SLOT_HIGHLIGHT).active, 0);
    // This cancel comes too early and is dropped, not kept for later: twelve frames on, the detail
    // is still open.
    camp_frame(CAMP_TEST_CANCEL);  // the detail's delay runs first
    EXPECT_EQ(g_subscreen_state, 3);
    camp_frames(12);
    // The chosen member's two panels rise from y 116 to the top row at 62, while the other
    // members' panels slide off to the left.
    EXPECT_EQ(slot(CAMP_SLOT_MEMBERS + 1).y, 62);
    EXPECT_EQ(slot(CAMP_SLOT_PANELS + 1).y, 62);
    EXPECT_EQ(slot(CAMP_SLOT_MEMBERS).x, -300);
    EXPECT_EQ(slot(CAMP_SLOT_PANELS + 2).x, -180);
    const int detail[3][3] = {{CW_EQUIPMENT, 166, 116}, {CW_EXP, 45, 120}, {CW_NEXT, 45, 168}};
    for (int d = 0; d < 3; ++d) {
        const MenuWindow& w = slot(CAMP_SLOT_PANELS + 3 + d);
        EXPECT_EQ(w.state, detail[d][0]);
        EXPECT_EQ(w.bytes[CW_P2], 1);
        EXPECT_EQ(w.x, detail[d][1]);
        EXPECT_EQ(w.y, detail[d][2]);
    }

    sounds.clear();
    camp_frame(CAMP_TEST_CANCEL);
    EXPECT_TRUE(sounds.played(MENU_SOUND_CANCEL));
    EXPECT_EQ(g_subscreen_state, 1);
    camp_frames(12);
    EXPECT_EQ(g_subscreen_state, 2);
    // Going back reverses the move: member 1 returns to y 116, the others come in again, and the
    // detail windows are parked outside the screen.
    EXPECT_EQ(slot(CAMP_SLOT_MEMBERS + 1).y, 62 + 54);
    EXPECT_EQ(slot(CAMP_SLOT_MEMBERS).x, 17);
    EXPECT_EQ(slot(CAMP_SLOT_PANELS + 2).x, 137);
    EXPECT_EQ(slot(CAMP_SLOT_PANELS + 3).x, 320);
    EXPECT_EQ(slot(CAMP_SLOT_PANELS + 4).x, -110);

    camp_frame(CAMP_TEST_CANCEL);
    EXPECT_EQ(g_subscreen_state, 4);
    // Closing takes eight frames: after seven the status screen still holds the mode, and one more
    // hands it back.
    camp_frames(7);
    EXPECT_EQ(g_subscreen_mode, CAMP_SCREEN_STATUS);
    camp_frame();
    EXPECT_EQ(g_subscreen_mode, CAMP_SCREEN_MAIN);
    for (int s = CAMP_SLOT_PANELS; s < CAMP_SLOT_PANELS + 6; ++s) EXPECT_EQ(slot(s).active, 0) << s;
    camp_frames(12);
    EXPECT_EQ(slot(CAMP_SLOT_MEMBERS).x, 92);
    EXPECT_EQ(g_subscreen_cursor, 4);

    camp_frame(CAMP_TEST_CANCEL);  // and back to the field
    EXPECT_EQ(g_game_submode, 2);
}

TEST_F(CampMenuTest, StatusViewWithOneMemberWrapsOverIt) {
    MenuSoundProbe sounds;
    open({3});
    move_to(4);
    camp_frame(CAMP_TEST_CONFIRM);
    // Covers the five frames of the open delay, then the set-up and the slide, so the choice is
    // ready.
    camp_frames(15);
    ASSERT_EQ(g_subscreen_state, 2);
    EXPECT_EQ(slot(CAMP_SLOT_PANELS + 1).active, 0);
    sounds.clear();
    camp_frame(MENU_KEY_DOWN);
    EXPECT_EQ(g_subscreen_member, 0);
    // The cursor wraps from 0 to 0, and a move that changes nothing makes no sound.
    EXPECT_FALSE(sounds.played(MENU_SOUND_CURSOR));
}

// On leaving, the list memories are put in order again by member, using the battle party noted at
// the opening. In the swapped case places 0 and 1 exchange members, so their memories go from a, b
// to b, a. Someone new, such as character 4, starts from zeros. The change flag follows the field
// party alone: reordering only the battle party leaves it 0.
TEST_F(CampMenuTest, LeavingKeepsEachBattleMembersMemoryAndNotesAFieldPartyChange) {
    struct Case {
        const char* what;
        uint8_t party[3], battle[3];
        ListMemory memory[3];
        uint8_t changed;
    };
    const ListMemory a{1, 2, 3}, b{4, 5, 6}, c{7, 8, 9}, zero{};
    const Case cases[] = {
        {"unchanged", {0, 1, 2}, {0, 1, 2}, {a, b, c}, 0},
        {"two swapped", {0, 1, 2}, {1, 0, 2}, {b, a, c}, 0},
        {"one joined", {0, 1, 4}, {0, 1, 4}, {a, b, zero}, 1},
        {"one left", {0, 1, 255}, {0, 255, 1}, {a, c, b}, 1},
    };
    for (const Case& k : cases) {
        // Opening comes first because it takes the snapshot {0, 1, 2}; the memories and the new
        // parties set below are then the changes it is compared with.
        open({0, 1, 2});
        g_battle_menu_memory[0] = a;
        g_battle_menu_memory[1] = b;
        g_battle_menu_memory[2] = c;
        for (int i = 0; i < 3; ++i) {
            g_party_members[i] = k.party[i];
            g_battle_members[i] = k.battle[i];
        }
        camp_frame(CAMP_TEST_CANCEL);
        EXPECT_EQ(g_subscreen_party_changed, k.changed) << k.what;
        for (int p = 0; p < 3; ++p) {
            // An empty battle place has no owner, so its memory is left unchecked; the c in the
            // last case is only a filler.
            if (k.battle[p] == 255) continue;
            const ListMemory& m = g_battle_menu_memory[p];
            EXPECT_EQ(m.kind, k.memory[p].kind) << k.what << " " << p;
            EXPECT_EQ(m.top_row, k.memory[p].top_row) << k.what << " " << p;
            EXPECT_EQ(m.cursor_row, k.memory[p].cursor_row) << k.what << " " << p;
        }
    }
}

}  // namespace

// The windows are drawn in the frame the menu opens them: the title names the entry under the
// cursor from that frame on, never system text 0 (the field's examine text).
TEST_F(CampMenuTest, TheFirstFrameTitlesTheCursorsEntryAndDrawsNoOtherText) {
    const std::vector<uint8_t> texts =
        system_text_block({{0, glyph_text("STRAY")}, {9, glyph_text("ITEMS")}, {11, glyph_text("ARTS")}});
    camp_frames_reset({0});
    std::memcpy(g_data_image + DATA_SYSTEM_TEXT, texts.data(), texts.size());
    // A single frame instead of open(), which would run a second one and hide what the opening
    // frame drew.
    camp_frame();
    const std::vector<unsigned> first = glyphs_of(text_frame_trace());
    EXPECT_TRUE(holds_run(first, glyphs_of_text("ITEMS")));
    EXPECT_FALSE(holds_run(first, glyphs_of_text("STRAY")));
    // The main list keeps it so, and follows the cursor.
    camp_frame();
    EXPECT_TRUE(holds_run(glyphs_of(text_frame_trace()), glyphs_of_text("ITEMS")));
    camp_frame(MENU_KEY_RIGHT);
    camp_frame();
    const std::vector<unsigned> moved = glyphs_of(text_frame_trace());
    EXPECT_TRUE(holds_run(moved, glyphs_of_text("ARTS")));
    EXPECT_FALSE(holds_run(moved, glyphs_of_text("STRAY")));
}
