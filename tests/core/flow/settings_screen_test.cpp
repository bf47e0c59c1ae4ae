// The settings screen, run once per pass in slot 0 as the camp menu runs it (or as the start
// menu does, where a test says so), with a scripted pad.
#include "core/flow/settings_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/program_tables.h"
#include "core/flow/boot.h"
#include "core/data/data_files.h"
#include "core/flow/game_loop.h"
#include "core/data/game_state.h"
#include "core/ui/pad_repeat.h"
#include "core/ui/panel_painters.h"
#include "core/flow/start_menu.h"
#include "core/data/table_file.h"
#include "menus/subscreen_state.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/input.h"
#include "support/doubles/gameloop_doubles.h"
#include "support/builders/glyph_encoder.h"
#include "support/kits/menu_sounds.h"
#include "support/builders/system_texts.h"
#include "support/builders/table_builder.h"

namespace {

// The buttons for confirm and cancel hold only while SetUp()'s copy of the default map is in
// force; a test that loads another map has to press that map's own buttons.
constexpr uint16_t CONFIRM = PAD_CIRCLE;
constexpr uint16_t CANCEL = PAD_CROSS;

// The sleep comes before the screen's run, so the pass that starts the thread in SetUp() does not
// touch the state, and a test can set its globals first. After that each pass runs the screen
// once.
void settings_thread() {
    for (;;) {
        plat_thread_sleep(1);
        sys_run_settings_screen();
    }
}

// A test puts the screen's globals where it wants them with at(), feeds buttons through pass() or
// press(), then checks the globals, the sounds and the lines drawn. The screen keeps its state in
// globals, so SetUp() resets them all before it creates the thread; from then on the thread wakes
// once per pass and sees whatever the test wrote in between.
class SettingsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        gameloop_reset_world();
        sys_clear_game_state();
        std::memcpy(g_button_map, k_default_button_map, sizeof g_button_map);
        plat_reset_key_table();
        // 1 is also the value the defaults button puts back.
        g_text_speed = 1;
        g_subscreen = SubscreenState{};
        // The repeat latch is global, so a direction held at the end of one test would otherwise
        // reach into the next.
        g_pad_repeat_latch = 0;
        // In the camp menu: the game loop runs and its sub-state is the camp menu's.
        g_game_loop_running = true;
        g_game_submode = 0;
        plat_create_thread(GAME_THREAD_SLOT, settings_thread);
        pass();  // the thread starts and sleeps
    }
    // The thread's loop has no end of its own, so it is taken down here before the next SetUp()
    // makes a new one in the same slot.
    void TearDown() override { plat_reset_threads(); }

    // The old buttons move to `previous` before `now` is overwritten, and `pressed` gets just the
    // newly held bits: with 0x20 held before and 0x60 now, the exclusive or gives 0x40 and so does
    // the mask. Holding a button over several passes thus presses it once. `last` keeps the lines
    // of this pass alone.
    void pass(uint16_t buttons = 0) {
        g_pad1.previous = g_pad1.now;
        g_pad1.now = buttons;
        g_pad1.pressed = static_cast<uint16_t>((g_pad1.previous ^ buttons) & buttons);
        last = gameloop_pass();
    }
    // Searches the latest pass only. After press() that is the pass with the buttons already up,
    // not the one of the press.
    bool drawn(const std::string& part) const {
        for (const std::string& l : last)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // The second, empty pass releases the buttons; without it the same button given twice running
    // would count as held, not as pressed again.
    void press(uint16_t buttons) {
        pass(buttons);
        pass();
    }
    // The ASCII letters drawn in the key column (x 272 to 292) of action row `row`, decoded from
    // their cells (12 x 12: c % 21, c / 21; 8 x 8: (c - 32) % 32, (c - 32) / 32) in the order drawn;
    // `large` tells which font, `right` where the last cell ends.
    struct KeyShown {
        std::string text;
        bool large = false;
        // Stays 0 when no cell was found in the row.
        int right = 0;
    };
    // Row 0 starts at y 98, row 1 at 116, and so on. A cell counts when its top lies at most 3
    // below that, which leaves room for fonts placed at different heights and, with rows 18 apart,
    // cannot take in a neighbour.
    KeyShown key_shown(int row) const {
        KeyShown k;
        const int y = 98 + 18 * row;
        for (const std::string& l : last) {
            // The spaces around the names matter: " sprite " does not match a sprite8 line, so the
            // two fonts stay apart.
            const bool small = l.find(" sprite8 ") != std::string::npos;
            if (!small && l.find(" sprite ") == std::string::npos) continue;
            float x = 0, top = 0;
            unsigned u = 0, v = 0;
            const size_t at = l.find(" (");
            // The third coordinate is read but not stored, and sscanf does not count it, so a full
            // match returns 4: x, top, u and v. Lines of another shape are passed over.
            if (at == std::string::npos || std::sscanf(l.c_str() + at, " (%f,%f,%*f) uv=%u,%u", &x, &top, &u, &v) != 4) continue;
            if (x < 272 || x >= 292 || top < y || top > y + 3) continue;
            // Large: uv 48,36 is cell 4 of row 3, and 21 * 3 + 4 = 67, 'C'. Small: uv 152,8 is
            // cell 19 of row 1, and 32 + 32 + 19 = 83, 'S'.
            k.text += static_cast<char>(small ? 32 + 32 * (v / 8) + u / 8 : 21 * (v / 12) + u / 12);
            k.large = !small;
            k.right = static_cast<int>(x) + (small ? 8 : 12);
        }
        return k;
    }
    // The rest of the table stays zero, and a scan code of 0 ends the search for a key, so just
    // the given bindings count. `keys` may hold at most PLAT_KEY_TABLE_SIZE entries.
    static void use_keys(const std::vector<KeyBinding>& keys) {
        KeyBinding table[PLAT_KEY_TABLE_SIZE] = {};
        for (size_t i = 0; i < keys.size(); i++) table[i] = keys[i];
        plat_set_key_table(table);
    }

    // Jumps straight to a state and row without walking there. It takes effect in the next pass,
    // when the thread wakes.
    static void at(uint8_t state, uint8_t cursor) {
        g_subscreen_substate = state;
        g_subscreen_cursor = cursor;
    }

    MenuSoundProbe sounds;
    std::vector<std::string> last;
};

// Each case writes the value directly, then presses one direction once. Text speed runs over 0 to
// 2, colour and background over 0 to 3, and the last two are switches, where left and right do the
// same. The state and the row have to stay as they were.
TEST_F(SettingsScreenTest, OptionEditsWrapWithinTheirValues) {
    struct Case {
        uint8_t row;
        uint8_t* value;
        uint16_t key;
        uint8_t before;
        uint8_t after;
    };
    const Case cases[] = {
        {SETTINGS_ROW_TEXT_SPEED, &g_text_speed, PAD_RIGHT, 1, 2},
        {SETTINGS_ROW_TEXT_SPEED, &g_text_speed, PAD_RIGHT, 2, 0},
        {SETTINGS_ROW_TEXT_SPEED, &g_text_speed, PAD_LEFT, 0, 2},
        {SETTINGS_ROW_WINDOW_COLOUR, &g_window_colour, PAD_RIGHT, 3, 0},
        {SETTINGS_ROW_WINDOW_COLOUR, &g_window_colour, PAD_LEFT, 0, 3},
        {SETTINGS_ROW_BACKGROUND, &g_window_background, PAD_LEFT, 2, 1},
        {SETTINGS_ROW_BACKGROUND, &g_window_background, PAD_RIGHT, 3, 0},
        {SETTINGS_ROW_TOGGLE, &g_settings_toggle, PAD_RIGHT, 0, 1},
        {SETTINGS_ROW_TOGGLE, &g_settings_toggle, PAD_LEFT, 1, 0},
        {SETTINGS_ROW_AUTO_RUN, &g_auto_run, PAD_LEFT, 0, 1},
        {SETTINGS_ROW_AUTO_RUN, &g_auto_run, PAD_RIGHT, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " from " + std::to_string(c.before));
        at(SETTINGS_OPTIONS, c.row);
        *c.value = c.before;
        sounds.clear();
        press(c.key);
        EXPECT_EQ(*c.value, c.after);
        EXPECT_TRUE(sounds.played(257));
        EXPECT_EQ(g_subscreen_substate, SETTINGS_OPTIONS);
        EXPECT_EQ(g_subscreen_cursor, c.row);
    }
}

TEST_F(SettingsScreenTest, KeyAssignmentsSwapAndKeepTheFixedBits) {
    struct Case {
        const char* what;
        // The rows are not in word order: action 2 edits word 6, and action 3 edits word 2.
        int action;  // screen order: words 0, 1, 6, 2, 3, 4
        uint16_t pressed;
        std::vector<std::pair<int, uint16_t>> changed;  // from the defaults
    };
    // By default word 0 is 0x23, a button 0x20 and the fixed bits 0x03. Giving it 0x80 makes it
    // 0x83, while dash, which had 0x80, receives the bare 0x20. With 0x44 pressed on action 3, the
    // lower bit 0x04 goes to word 2, and word 4, which had it, gets word 2's old 0x10.
    const Case cases[] = {
        {"the field action takes dash's button", 0, 0x80, {{0, 0x83}, {1, 0x20}}},
        {"dash takes the field action's button", 1, 0x20, {{0, 0x83}, {1, 0x20}}},
        {"an action given its own button", 1, 0x80, {}},
        {"two buttons at once: only the lower", 3, 0x44, {{2, 0x04}, {4, 0x10}}},
        {"word 6 takes the field action's button", 2, 0x20, {{0, 0x43}, {6, 0x20}}},
        {"the field action given its own button", 0, 0x20, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memcpy(g_button_map, k_default_button_map, sizeof g_button_map);
        // A save may have dropped the fixed bits from the confirm word; they come back.
        g_button_map[7] = 0x20;
        uint16_t expected[BUTTON_MAP_WORDS];
        // Starting from the whole default map makes the loop below check the untouched words too,
        // among them word 7, which has to be whole again even where no assignment changes.
        std::memcpy(expected, k_default_button_map, sizeof expected);
        for (const auto& [word, value] : c.changed) expected[word] = value;
        at(SETTINGS_KEYS, static_cast<uint8_t>(SETTINGS_ROW_FIRST_ACTION + c.action));
        sounds.clear();
        press(c.pressed);
        EXPECT_TRUE(sounds.played(259));
        for (int w = 0; w < BUTTON_MAP_WORDS; w++) EXPECT_EQ(g_button_map[w], expected[w]) << "word " << w;
        EXPECT_EQ(g_subscreen_substate, SETTINGS_KEYS);
    }
}

TEST_F(SettingsScreenTest, DefaultsButtonResetsEverythingButWordsFiveSevenAndEight) {
    g_text_speed = 2;
    g_settings_toggle = 1;
    g_window_colour = 2;
    g_window_background = 3;
    g_game_state.settings_spare[0] = 7;
    g_game_state.settings_spare[1] = 8;
    g_auto_run = 1;
    // The six words to be reset all differ from their defaults here, so one left alone would show.
    // Words 5, 7 and 8 are expected back exactly as given.
    const uint16_t odd[BUTTON_MAP_WORDS] = {0x13, 0x04, 0x08, 0x10, 0x20, 0x200, 0x80, 0x40, 0x20};
    std::memcpy(g_button_map, odd, sizeof odd);
    at(SETTINGS_TOP_ROW, SETTINGS_ROW_DEFAULTS);
    // The press goes by the map in force when it is made, not by the defaults it is about to bring
    // back.
    press(0x40);  // word 7 here
    EXPECT_TRUE(sounds.played(260));
    EXPECT_EQ(g_text_speed, 1);
    EXPECT_EQ(g_settings_toggle, 0);
    EXPECT_EQ(g_window_colour, 0);
    EXPECT_EQ(g_window_background, 0);
    EXPECT_EQ(g_game_state.settings_spare[0], 0);
    EXPECT_EQ(g_game_state.settings_spare[1], 0);
    EXPECT_EQ(g_auto_run, 0);
    const uint16_t expected[BUTTON_MAP_WORDS] = {0x23, 0x80, 0x10, 0x08, 0x04, 0x200, 0x40, 0x40, 0x20};
    for (int w = 0; w < BUTTON_MAP_WORDS; w++) EXPECT_EQ(g_button_map[w], expected[w]) << "word " << w;
    EXPECT_EQ(g_subscreen_substate, SETTINGS_TOP_ROW);
}

// The steps form one walk, each starting where the one before ended, so their order matters.
// Cursor 0 and 1 are the top row, 2 to 7 the options, 8 to 13 the key rows. The options lead back
// to the top row at both ends, while the key rows wrap among themselves and are left sideways or
// with start.
TEST_F(SettingsScreenTest, TheCursorWalksTheTopRowTheListAndTheKeyRows) {
    struct Step {
        uint16_t key;
        uint8_t state;
        uint8_t cursor;
        uint16_t sound;
    };
    at(SETTINGS_TOP_ROW, SETTINGS_ROW_LEAVE);
    const Step steps[] = {
        {PAD_RIGHT, SETTINGS_TOP_ROW, 1, 257},
        {PAD_LEFT, SETTINGS_TOP_ROW, 0, 257},
        {PAD_START, SETTINGS_TOP_ROW, 0, 0},  // start closes only in the start menu
        {PAD_UP, SETTINGS_OPTIONS, 7, 256},
        {PAD_DOWN, SETTINGS_TOP_ROW, 0, 256},
        {PAD_DOWN, SETTINGS_OPTIONS, 2, 256},
        {PAD_DOWN, SETTINGS_OPTIONS, 3, 256},
        {PAD_UP, SETTINGS_OPTIONS, 2, 256},
        {PAD_UP, SETTINGS_TOP_ROW, 0, 256},
        {PAD_UP, SETTINGS_OPTIONS, 7, 256},
        {CONFIRM, SETTINGS_KEYS, 8, 257},
        {PAD_UP, SETTINGS_KEYS, 13, 256},
        {PAD_DOWN, SETTINGS_KEYS, 8, 256},
        {PAD_DOWN, SETTINGS_KEYS, 9, 256},
        {PAD_LEFT, SETTINGS_OPTIONS, 7, 257},
        {PAD_RIGHT, SETTINGS_KEYS, 8, 257},
        {PAD_START, SETTINGS_TOP_ROW, 0, 262},
        {PAD_DOWN, SETTINGS_OPTIONS, 2, 256},
        {CANCEL, SETTINGS_TOP_ROW, 0, 262},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(n++));
        sounds.clear();
        press(s.key);
        EXPECT_EQ(g_subscreen_substate, s.state);
        EXPECT_EQ(g_subscreen_cursor, s.cursor);
        // A sound of 0 in a step means that the sound is not checked.
        if (s.sound) {
            EXPECT_TRUE(sounds.played(s.sound));
        }
    }
    // A held direction repeats in the list: after 12 frames, then every 3.
    at(SETTINGS_OPTIONS, SETTINGS_ROW_TEXT_SPEED);
    // Sixteen passes move the cursor three times: on the press itself, in the pass 12 later and in
    // the one 3 after that, which is the last.
    for (int i = 0; i < 16; i++) pass(PAD_DOWN);
    EXPECT_EQ(g_subscreen_cursor, SETTINGS_ROW_TEXT_SPEED + 3);
}

// The timer of 5 gives a slide of five passes each way. The hand-back is g_subscreen_state going
// from 1 to 2, which the camp menu's side can wait for; the submode is not touched.
TEST_F(SettingsScreenTest, FromTheCampMenuItSlidesInAndOutAndHandsBack) {
    // The camp menu's entry: step 2 and a timer of 5.
    g_subscreen_state = 1;
    g_subscreen_step3 = 2;
    g_subscreen_timer = 5;
    pass();
    EXPECT_TRUE(sounds.played(258));
    // With the pass above these make four, one short of the slide's end, so the screen still has
    // to be opening.
    for (int i = 0; i < 3; i++) pass();
    EXPECT_EQ(g_subscreen_substate, SETTINGS_OPEN);
    pass();
    EXPECT_EQ(g_subscreen_substate, SETTINGS_TOP_ROW);
    EXPECT_EQ(g_fade_busy, 0) << "no transition from the camp menu";

    sounds.clear();
    press(CANCEL);
    EXPECT_TRUE(sounds.played(262));
    EXPECT_TRUE(sounds.played(258));
    EXPECT_EQ(g_subscreen_substate, SETTINGS_CLOSE);
    // press() has used two passes, so these bring the count to five, with the hand-back due in the
    // sixth.
    for (int i = 0; i < 3; i++) pass();
    EXPECT_EQ(g_subscreen_state, 1);
    pass();
    EXPECT_EQ(g_subscreen_state, 2);
    // Further passes after closing must not raise the state again.
    for (int i = 0; i < 5; i++) pass();
    EXPECT_EQ(g_subscreen_state, 2) << "raised once";
    EXPECT_EQ(g_game_submode, 0);

    // Leave closes the same way.
    g_subscreen_state = 1;
    at(SETTINGS_TOP_ROW, SETTINGS_ROW_LEAVE);
    // Confirm is held in the first pass alone; the six passes are the same number as for cancel
    // above.
    for (int i = 0; i < 6; i++) pass(i == 0 ? CONFIRM : 0);
    EXPECT_EQ(g_subscreen_state, 2);
}

TEST_F(SettingsScreenTest, FromTheStartMenuStartClosesIntoTheStartOfPlay) {
    // These two globals replace the camp menu set in SetUp(). With the loop not running, start
    // closes the screen even from the top row, where it does nothing in the camp menu.
    g_game_loop_running = false;
    g_game_submode = START_MENU_SETTINGS;
    // On the defaults row, so that start is seen to close the screen wherever the cursor stands.
    at(SETTINGS_TOP_ROW, SETTINGS_ROW_DEFAULTS);
    pass(PAD_START);
    EXPECT_EQ(g_subscreen_substate, SETTINGS_CLOSE);
    EXPECT_FALSE(sounds.played(262));
    pass();
    EXPECT_EQ(g_game_submode, START_MENU_START_GAME);
    EXPECT_EQ(g_fade_kind, 0);
}

// Each system text is a single glyph numbered 1000 above its text number, so the glyph found in
// the drawn lines tells which text was chosen.
TEST_F(SettingsScreenTest, TheHelpLineFollowsTheCursorAndTheDashRowTellsOfAutoRun) {
    const std::vector<uint8_t> texts = system_text_block(
        {{190, glyph_text("{g:1190}")}, {197, glyph_text("{g:1197}")}, {202, glyph_text("{g:1202}")}});
    std::memcpy(g_data_image + DATA_SYSTEM_TEXT, texts.data(), texts.size());
    at(SETTINGS_OPTIONS, SETTINGS_ROW_WINDOW_COLOUR - 1);
    pass();
    EXPECT_TRUE(drawn("glyph=1190"));
    at(SETTINGS_KEYS, SETTINGS_ROW_FIRST_ACTION + 1);
    pass();
    EXPECT_TRUE(drawn("glyph=1197"));
    // The cursor stays on dash, so the switch alone changes the text. The two checks together show
    // that the new text replaces the old one and is not drawn beside it.
    g_auto_run = 1;
    pass();
    EXPECT_TRUE(drawn("glyph=1202"));
    EXPECT_FALSE(drawn("glyph=1197"));
}

// The Buttons row's list comes after the full-screen background on the same layer, and in the
// frame of a press it already shows the new assignment.
TEST_F(SettingsScreenTest, TheKeyListIsDrawnOverTheBackgroundWithThisFramesAssignment) {
    // The table is global, so it is put back right after the pass, before the assertions that can
    // end the test early.
    const MenuBackgroundSetting saved = g_menu_backgrounds[0];
    g_menu_backgrounds[0] = MenuBackgroundSetting{};
    g_menu_backgrounds[0].count = 1;
    // A single cell of an unusual size makes the background easy to find among the lines by its
    // size=32,240.
    g_menu_backgrounds[0].cells[0] = MenuBackgroundCell{0, 0, 32, 240};
    std::memcpy(g_settings_texts[SETTINGS_TEXT_ACTIONS], glyph_text("{g:1300}").data(), 3);
    // The second value of the background's row, at x 164, under the list's first row.
    std::memcpy(g_settings_texts[SETTINGS_TEXT_VALUES + SETTINGS_VALUE_SLOTS * (SETTINGS_ROW_BACKGROUND - SETTINGS_ROW_TEXT_SPEED) + 1],
                glyph_text("{g:1301}").data(), 3);
    at(SETTINGS_KEYS, SETTINGS_ROW_FIRST_ACTION);
    pass(0x80);  // the field action (V) takes dash's button (C)
    g_menu_backgrounds[0] = saved;
    // The last background line is compared with the first line of the list, so the whole
    // background has to come before any of the list's text.
    int last_background = -1, first_action = -1;
    for (int i = 0; i < static_cast<int>(last.size()); i++) {
        if (last[i].find("L1 sprite") == 0 && last[i].find("size=32,240") != std::string::npos) last_background = i;
        if (first_action < 0 && last[i].find("glyph=1300") != std::string::npos) first_action = i;
    }
    ASSERT_GE(last_background, 0);
    ASSERT_GE(first_action, 0);
    EXPECT_GT(first_action, last_background);
    // The list's box comes between: it hides the option values the list stands over.
    int box = -1, last_value = -1;
    for (int i = 0; i < first_action; i++) {
        if (box < 0 && last[i].find("textured_quad") != std::string::npos && last[i].find("(160,92,") != std::string::npos) box = i;
        if (last[i].find("glyph=1301") != std::string::npos) last_value = i;
    }
    // Were the value not drawn at all, last_value would stay -1 and pass here, but the next check
    // would then fail, since last_background is at least 0.
    EXPECT_GT(box, last_value);
    EXPECT_GT(last_value, last_background);
    // The 12 x 12 ASCII letters beside the rows: C (cell 4, 3) on the first, V (cell 2, 4) on dash's.
    bool first_row_c = false, second_row_v = false;
    for (const std::string& l : last) {
        first_row_c |= l.find("(272,99,") != std::string::npos && l.find("uv=48,36") != std::string::npos;
        second_row_v |= l.find("(272,117,") != std::string::npos && l.find("uv=24,48") != std::string::npos;
    }
    EXPECT_TRUE(first_row_c);
    EXPECT_TRUE(second_row_v);
}

// Beside each button: the first key of the table in force that gives it, as a TARN.CFG of the
// player's own may set it. Rows: Talk (word 0, shown as 0x20), Dash (0x80), Act (0x40).
TEST_F(SettingsScreenTest, EachButtonShowsTheFirstKeyInForceThatGivesIt) {
    // PC keyboard scan codes.
    constexpr uint16_t V = 0x2F, X = 0x2D, F = 0x21, SPACE = 0x39, ESC = 0x01;
    struct Case {
        const char* what;
        std::vector<KeyBinding> keys;  // empty: the default table
        int row;
        const char* shown;
        bool large;
    };
    // The order in the table decides, not the code: with space before V the row shows "Sp", the
    // other way round "V". A code of 0 hides what follows it, while X + 256 is merely skipped and
    // the search goes on to Esc. The key F with 0x60 has both 0x20 and 0x40, so it stands in both
    // rows.
    const Case cases[] = {
        {"the default table", {}, 0, "V", true},
        {"the default table's cross", {}, 2, "X", true},
        {"the first in table order", {{SPACE, 0x20}, {V, 0x20}}, 0, "Sp", false},
        {"the first in table order, V first", {{V, 0x20}, {SPACE, 0x20}}, 0, "V", true},
        {"no key gives it", {{V, 0x20}}, 2, "-", true},
        {"a key past a scan code of 0 gives nothing", {{V, 0x20}, {0, 0x40}, {X, 0x40}}, 2, "-", true},
        {"a code above 255 is no key", {{X + 256, 0x40}, {ESC, 0x40}}, 2, "Es", false},
        {"a key of two buttons, the first", {{F, 0x60}}, 0, "F", true},
        {"a key of two buttons, the second", {{F, 0x60}}, 2, "F", true},
        {"a code no key has", {{0x54, 0x20}}, 0, "?", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The table of the case before is still in force, so the default one has to be put back
        // explicitly.
        if (c.keys.empty()) plat_reset_key_table();
        else use_keys(c.keys);
        at(SETTINGS_KEYS, SETTINGS_ROW_FIRST_ACTION);
        // No button is held, because on a key row a press would change the assignment under test.
        pass();
        const KeyShown k = key_shown(c.row);
        EXPECT_EQ(k.text, c.shown);
        EXPECT_EQ(k.large, c.large);
    }
}

// Every scan code's name stands in the column up to the box's edge at 292, in letters the
// sample's fonts have: its 12 x 12 cells hold '*' to 'h', its 8 x 8 cells all of ' ' to DEL.
TEST_F(SettingsScreenTest, EveryKeysNameFitsTheColumnInLettersTheFontsHave) {
    // 0 ends the table and codes above 255 are no keys, so this is the full range.
    for (uint16_t code = 1; code < 256; code++) {
        SCOPED_TRACE("scan code " + std::to_string(code));
        // The one binding gives 0x20, the button of the first row, so its name appears there.
        use_keys({{code, 0x20}});
        at(SETTINGS_KEYS, SETTINGS_ROW_FIRST_ACTION);
        pass();
        const KeyShown k = key_shown(0);
        ASSERT_FALSE(k.text.empty());
        // A cell that begins inside the column can still end outside: a large one at x 284 would
        // reach 296. The 20 pixels hold one large letter or two small ones.
        EXPECT_LE(k.right, 292);
        for (char ch : k.text) {
            if (k.large) EXPECT_TRUE(ch >= '*' && ch <= 'h') << ch;
            else EXPECT_TRUE(ch > ' ' && ch < 127) << ch;
        }
    }
}

TEST_F(SettingsScreenTest, ASettingsTableWithABadCountIsRefusedByName) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "tarn_settings_table";
    std::filesystem::remove_all(root);
    ASSERT_TRUE(tbl_write_sample_tables(root.string()));
    g_drive_prefix = root.string() + "/";
    ASSERT_TRUE(plat_select_backend("headless"));
    plat_headless_reset();
    // nullptr means that the tables loaded. Showing this first leaves the short table as the one
    // cause of the failure below.
    EXPECT_EQ(app_load_program_tables(), nullptr);
    EXPECT_EQ(g_settings_texts[SETTINGS_TEXT_ACTIONS][0], 'T');  // the sample's "Talk"

    // The records have the right size and just one is left out, so it is the count that gets
    // refused.
    TableBuilder short_table(SETTINGS_TEXT_SIZE);
    for (int i = 0; i < SETTINGS_TEXT_COUNT - 1; i++) short_table.add_record();
    ASSERT_TRUE(short_table.write((root / "TABLES" / "SETTLBL.TBL").string()));
    EXPECT_FALSE(app_load_program_tables_or_report());
    // An ASSERT, because the next line reads the first box.
    ASSERT_EQ(plat_headless_message_boxes().size(), 1u);
    EXPECT_NE(plat_headless_message_boxes()[0].text.find("SETTLBL.TBL"), std::string::npos);
    // The prefix is global; later tests must not look into the directory removed here.
    g_drive_prefix.clear();
    std::filesystem::remove_all(root);
}

}  // namespace
