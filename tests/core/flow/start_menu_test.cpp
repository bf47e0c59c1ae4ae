// The start menu run by the real title thread, pass by pass, with a scripted pad.
#include "core/flow/start_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/area_state.h"
#include "core/flow/boot.h"
#include "core/party/characters.h"
#include "core/flow/game_loop.h"
#include "core/data/game_state.h"
#include "core/party/item_use.h"
#include "core/ui/message_window.h"
#include "core/ui/pad_repeat.h"
#include "core/data/save_file.h"
#include "core/media/sound_driver.h"
#include "core/flow/transitions.h"
#include "field/field.h"
#include "field/objects/object_head.h"
#include "field/party/party_actor.h"
#include "menus/subscreen_state.h"
#include "platform/files.h"
#include "platform/input.h"
#include "support/doubles/gameloop_doubles.h"
#include "support/kits/menu_sounds.h"
#include "support/builders/save_builder.h"
#include "support/doubles/save_doubles.h"
#include "support/files/temp_dir.h"
#include "support/kits/field_kit.h"

namespace {

using Lines = std::vector<std::string>;

constexpr uint16_t CONFIRM = PAD_CIRCLE;  // in word 7 of the default map
constexpr uint16_t CANCEL = PAD_CROSS;    // word 8

// The slot is written as two upper-case hex digits: slot 2 gives VIVUZA02.DAT, slot 10
// VIVUZA0A.DAT.
std::string save_name(int slot) {
    char name[16];
    std::snprintf(name, sizeof name, "VIVUZA%02X.DAT", slot);
    return name;
}

// Tests write their save files first, then start the title thread with open_menu() and steer it
// with press(), using run_until() to cross fades and loading whose length does not matter.
// Progress is read from g_game_submode and g_start_menu_state together, since the same state
// number means different things in different submodes.
class StartMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        gameloop_reset_world();
        save_doubles_reset();
        plat_close_all_files();
        // Save names carry no directory, so the tests write, read and remove them in the current
        // one, which has to be the temporary one by then.
        dir.enter();
        sys_clear_game_state();
        std::memcpy(g_button_map, k_default_button_map, sizeof g_button_map);
        g_text_speed = 1;
        g_party_file = 255;
        g_current_music = MUSIC_NONE;
        g_game_loop_running = false;
        g_message_flags = 0;
        g_second_button_defaults = 0;
        g_pad_repeat_latch = 0;
        // Areas come up without a transition.
        g_area_transition = 255;
    }
    // The threads go first, so none is left that could use a file being closed. Both happen before
    // `dir` is destroyed with the fixture.
    void TearDown() override {
        plat_reset_threads();
        plat_close_all_files();
    }

    // One pass with `buttons` held (newly pressed unless held in the pass before).
    void pass(uint16_t buttons = 0) {
        // The old buttons are kept before `now` is overwritten; in the other order `pressed` would
        // come out as 0.
        g_pad1.previous = g_pad1.now;
        g_pad1.now = buttons;
        g_pad1.pressed = static_cast<uint16_t>((g_pad1.previous ^ buttons) & buttons);
        last = gameloop_pass();
    }
    void press(uint16_t buttons) {
        pass(buttons);
        pass();
    }
    // The condition is tested before each pass, so nothing runs if it already holds, and once more
    // at the end, so one met in the very last pass still counts. `done` can therefore be called
    // twice without a pass between and must stand that.
    template <typename Done>
    bool run_until(Done done, int limit = 400) {
        for (int i = 0; i < limit && !done(); i++) pass();
        return done();
    }
    // State 5 here is the choices taking input, after the fade-in of state 4. In the continue
    // submode the same 5 is the error message, hence the test of both values.
    static bool choosing() {
        return g_game_submode == START_MENU_TITLE_CHOICES && g_start_menu_state == 5;
    }
    static bool in_slot_list() { return g_game_submode == START_MENU_CONTINUE && g_start_menu_state == 2; }
    static bool in_field() { return g_game_loop_running && g_game_mode == GAME_MODE_FIELD; }

    // Saves have to exist before this call, because the menu looks for them while it sets up and
    // picks its first cursor from that.
    void open_menu() {
        plat_create_thread(GAME_THREAD_SLOT, sys_title_thread);
        ASSERT_TRUE(run_until(choosing));
    }
    // Needs at least one save; without any the cursor does not start on continue and the check
    // below fails.
    void open_slot_list() {
        open_menu();
        ASSERT_EQ(g_start_menu_cursor, TITLE_CHOICE_CONTINUE);
        press(PAD_START);
        ASSERT_TRUE(run_until(in_slot_list));
    }
    bool drawn(const std::string& part) const {
        return std::any_of(last.begin(), last.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    // What the attract demo leaves behind after playing a while.
    static void play_demo_state() {
        // A play time that is not zero would make game mode 0 take the saved music, so it is part
        // of what a new game has to clear.
        g_play_time[1] = 5;
        g_play_time[3] = 7;
        g_current_music = 141;
        g_money = 500;
        g_chest_flags[0] = 0xFF;
        g_module_flag_blocks[3][0] = 0xFF;
        g_module_flag_blocks[16][6] = 0xFF;
        g_party_members[0] = 3;
        g_game_state.entry_area = 40;
        // The player's settings from before.
        g_text_speed = 2;
        g_window_colour = 3;
        g_auto_run = 1;
    }
    // Game mode 0 ran with a clean game: no play time (so the saved music was not taken) and no
    // music; area 0 entered; settings kept.
    static void expect_clean_new_game() {
        // Area 0 has no region here, so no music of its own; not the demo's.
        EXPECT_EQ(g_area_music, MUSIC_NONE) << "game mode 0 took the demo's music";
        EXPECT_EQ(g_current_music, MUSIC_NONE);
        // The three are joined with or, so a single one left over makes the result differ from 0.
        EXPECT_EQ(g_play_time[0] | g_play_time[1] | g_play_time[2], 0);
        EXPECT_EQ(g_area_number, 0);
        EXPECT_EQ(g_next_area_x | g_next_area_z | g_area_entry_index, 0);
        EXPECT_EQ(gameloop_count("evt_select_module(0)"), 1);
        EXPECT_EQ(g_event_module, 0);
        EXPECT_EQ(g_money, 0u);
        EXPECT_EQ(g_chest_flags[0], 0);
        EXPECT_EQ(g_module_flag_blocks[3][0], 0);
        EXPECT_EQ(g_module_flag_blocks[16][6], 0);
        EXPECT_EQ(g_party_file, 255);
        EXPECT_EQ(g_text_speed, 2);
        EXPECT_EQ(g_window_colour, 3);
        EXPECT_EQ(g_auto_run, 1);
    }

    TempDir dir;
    MenuSoundProbe sounds;
    Lines last;
};

TEST_F(StartMenuTest, SetUpPreparesTheScreenActorAndStartsOnContinueWhenSavesExist) {
    // Slot 4 with the slots before it empty: a save in a later slot is enough to offer continue.
    SaveBuilder().write(save_name(4));
    // Set to something other than 0 so that the clearing by the menu can be seen.
    g_field_flags = 0x40;
    g_player_flags = 0x100;
    open_menu();
    EXPECT_EQ(g_saves_exist, 1);
    EXPECT_EQ(g_start_menu_cursor, TITLE_CHOICE_CONTINUE);
    EXPECT_EQ(g_field_flags, 0);
    EXPECT_EQ(g_player_flags, 0);
    EXPECT_EQ(g_party_file, 255);
    EXPECT_EQ(g_current_object, &g_party_actors[0].head);
    EXPECT_EQ(gameloop_count("fld_init_party_actor_model(0,0)"), 1);
    EXPECT_EQ(g_party_actors[0].head.animation, 12);
    EXPECT_EQ(g_party_actors[0].head.draw_flags, 0x81);
    EXPECT_EQ(g_party_actors[0].head.screen_x, 266);
    EXPECT_EQ(g_party_actors[0].head.screen_y, 81);
    // The choices faded in: the cursor's at full brightness, the others dim; all three shown.
    EXPECT_EQ(g_title_choice_levels[1], 128);
    EXPECT_EQ(g_title_choice_levels[0], 64);
    EXPECT_EQ(g_title_choice_levels[2], 64);
    EXPECT_TRUE(drawn("uv=0,32 clut=0x78C2 size=128,32"));
    // Up and down wrap over the three.
    press(PAD_DOWN);
    EXPECT_EQ(g_start_menu_cursor, TITLE_CHOICE_SETTINGS);
    press(PAD_DOWN);
    EXPECT_EQ(g_start_menu_cursor, TITLE_CHOICE_NEW_GAME);
    press(PAD_UP);
    EXPECT_EQ(g_start_menu_cursor, TITLE_CHOICE_SETTINGS);
}

TEST_F(StartMenuTest, WithoutSavesContinueIsNeitherShownNorReachable) {
    open_menu();
    EXPECT_EQ(g_saves_exist, 0);
    EXPECT_EQ(g_start_menu_cursor, TITLE_CHOICE_NEW_GAME);
    EXPECT_FALSE(drawn("size=128,32"));
    // With two choices left each press swaps between them. From new game, five presses end on
    // settings.
    for (uint16_t key : {PAD_DOWN, PAD_DOWN, PAD_UP, PAD_UP, PAD_UP}) {
        press(key);
        EXPECT_NE(g_start_menu_cursor, TITLE_CHOICE_CONTINUE);
    }
    EXPECT_EQ(g_start_menu_cursor, TITLE_CHOICE_SETTINGS);
}

TEST_F(StartMenuTest, NewGameAfterTheAttractDemoEntersAreaZeroWithAFreshGame) {
    for (int i = 0; i < CHARACTER_RECORD_COUNT; i++) {
        g_initial_character_records[i] = CharacterRecord{};
        // The levels are 8, 16, 24 and so on up to 64 for the eighth record. The margin of 9 is a
        // marker: a computed gauge overwrites it, a plain copy keeps it.
        g_initial_character_records[i].level = static_cast<uint8_t>(8 * (i + 1));
        g_initial_character_records[i].margin = 9;
        g_resistance_bonus[i] = 5;
    }
    open_menu();
    play_demo_state();
    // Neither the demo's music nor MUSIC_NONE, so the final check shows that this value was
    // replaced as well.
    g_area_music = 77;
    press(PAD_START);
    EXPECT_TRUE(sounds.played(261));
    ASSERT_TRUE(run_until(in_field));
    expect_clean_new_game();
    EXPECT_EQ(g_event_boot_state, 0);
    // The gauge from the level: 8 x 16 / 32 + 1, 16 x 16 / 40, 24 x 16 / 24 + 3; the eighth
    // record is copied as it is.
    EXPECT_EQ(g_character_records[0].margin, 5);
    EXPECT_EQ(g_character_records[0].base.gauge_max, 5);
    // 16 x 16 / 40 is 6.4, and the integer division drops the fraction.
    EXPECT_EQ(g_character_records[1].margin, 6);
    EXPECT_EQ(g_character_records[2].margin, 19);
    EXPECT_EQ(g_character_records[2].base.gauge_max, 19);
    EXPECT_EQ(g_character_records[7].level, 64);
    EXPECT_EQ(g_character_records[7].margin, 9);
    for (int i = 0; i < CHARACTER_RECORD_COUNT; i++) EXPECT_EQ(g_resistance_bonus[i], 0) << i;
}

TEST_F(StartMenuTest, ContinueWithAGoodSaveRestoresTheGame) {
    // The play time is not just data: being other than zero, it is what lets the saved music 9 be
    // taken below. The word at 0xCBC comes back as the first word of the button map.
    SaveBuilder()
        .u32(0x678, 1234)          // money
        .u8(0x6E8, 1).u8(0x6E9, 2) // play time 1:02
        .u8(0x751, 9)              // music
        .u16(0x24, 17)             // entry area
        .u16(0xCBC, 0x23)
        .write(save_name(2));
    ASSERT_TRUE(kit_write_smallest_area_file(dir.path(), 17));  // where the save stands
    g_area_music = 77;
    // A hold of start during an earlier restore must not carry over.
    g_second_button_defaults = 1;
    open_slot_list();
    EXPECT_EQ(g_save_slot, 0u);
    // Slots 0 and 1 are empty, and the cursor can still stop on them and move on.
    press(PAD_DOWN);
    press(PAD_DOWN);
    ASSERT_EQ(g_save_slot, 2u);
    sounds.clear();
    // The first confirm just picks the slot and asks, in state 3; loading waits for the second.
    press(CONFIRM);
    EXPECT_TRUE(sounds.played(260));
    EXPECT_EQ(g_start_menu_state, 3);
    press(CONFIRM);  // yes
    ASSERT_TRUE(run_until(in_field));
    EXPECT_EQ(g_money, 1234u);
    EXPECT_EQ(g_game_state.entry_area, 17);
    EXPECT_EQ(g_area_number, 17);
    // A loaded game has played: game mode 0 takes its saved music for the area.
    EXPECT_EQ(g_area_music, 9);
    EXPECT_EQ(g_current_music, MUSIC_NONE);
    EXPECT_EQ(g_button_map[0], 0x23);
    EXPECT_NE(std::find(g_save_double_calls.begin(), g_save_double_calls.end(), "evt_load_module_data()"),
              g_save_double_calls.end());
}

TEST_F(StartMenuTest, CorruptedSaveShowsTheLoadFailedTextAndReturnsToTheSameSlot) {
    SaveBuilder().write(save_name(0));
    // The file is given the checksum 0x1234 outright. Its money of 99 would show up in g_money if
    // any of it were restored.
    SaveBuilder::write_bytes(save_name(1), SaveBuilder().u32(0x678, 99).file_with_checksum(0x1234));
    open_slot_list();
    press(PAD_DOWN);
    press(CONFIRM);
    // Cleared between the two confirms, so that sound 263 can come only from the failed load.
    sounds.clear();
    press(CONFIRM);  // yes
    ASSERT_TRUE(run_until([] { return g_start_menu_state == 5; }));
    // 2 is the failed load; a list without saves gives 1.
    EXPECT_EQ(g_start_menu_error, 2u);
    EXPECT_TRUE(sounds.played(263));
    EXPECT_EQ(g_money, 0u);
    pass();
    pass();
    EXPECT_EQ(g_start_menu_state, 5) << "the message stays until confirmed";
    press(CONFIRM);
    EXPECT_TRUE(in_slot_list());
    EXPECT_EQ(g_save_slot, 1u);
    EXPECT_EQ(g_first_visible_slot, 0u);

    // Cancel goes back to the title choices; a new game from there is a clean one.
    sounds.clear();
    press(CANCEL);
    EXPECT_TRUE(sounds.played(262));
    ASSERT_TRUE(run_until(choosing));
    // Repeats the demo's leftovers after a failed load, to show that neither of the two marks the
    // new game.
    play_demo_state();
    g_area_music = 77;
    press(PAD_UP);
    ASSERT_EQ(g_start_menu_cursor, TITLE_CHOICE_NEW_GAME);
    press(PAD_START);
    ASSERT_TRUE(run_until(in_field));
    expect_clean_new_game();
}

// Three slots are visible of sixteen. The window moves just far enough to keep the cursor inside:
// slot 3 brings the first visible to 1, going back up to 1 leaves it there, and slot 0 pulls it to
// 0. At the bottom, slot 15 gives 15 - 2 = 13. Neither end wraps.
TEST_F(StartMenuTest, TheSlotListScrollsOneSlotAtATimeAndAnEmptySlotOnlyRefuses) {
    SaveBuilder().write(save_name(0));
    open_slot_list();
    struct Step {
        uint16_t key;
        uint32_t slot;
        uint32_t first_visible;
        bool moved;
    };
    const Step steps[] = {
        {PAD_DOWN, 1, 0, true}, {PAD_DOWN, 2, 0, true}, {PAD_DOWN, 3, 1, true}, {PAD_UP, 2, 1, true},
        {PAD_UP, 1, 1, true},   {PAD_UP, 0, 0, true},   {PAD_UP, 0, 0, false},
    };
    for (const Step& s : steps) {
        sounds.clear();
        press(s.key);
        EXPECT_EQ(g_save_slot, s.slot);
        EXPECT_EQ(g_first_visible_slot, s.first_visible) << "at slot " << s.slot;
        EXPECT_EQ(sounds.played(257), s.moved) << "at slot " << s.slot;
    }
    for (int i = 0; i < 15; i++) press(PAD_DOWN);
    EXPECT_EQ(g_save_slot, 15u);
    EXPECT_EQ(g_first_visible_slot, 13u);
    press(PAD_DOWN);
    EXPECT_EQ(g_save_slot, 15u);

    sounds.clear();
    // Slot 15 holds no save, so confirm gives the refusal sound and not the question.
    press(CONFIRM);
    EXPECT_TRUE(sounds.played(263));
    EXPECT_FALSE(sounds.played(260));
    EXPECT_TRUE(in_slot_list());
}

TEST_F(StartMenuTest, SavesGoneBeforeContinueShowTheNoSavesTextAndGoBack) {
    SaveBuilder().write(save_name(3));
    open_menu();
    // The menu has already found the save and offers continue, so the list has to look again when
    // it is opened.
    std::remove(save_name(3).c_str());
    press(PAD_START);
    ASSERT_TRUE(run_until([] { return g_game_submode == START_MENU_CONTINUE && g_start_menu_state == 5; }));
    EXPECT_EQ(g_start_menu_error, 1u);
    EXPECT_TRUE(sounds.played(263));
    press(CONFIRM);
    EXPECT_EQ(g_game_submode, START_MENU_TITLE_CHOICES);
    EXPECT_TRUE(run_until(choosing));
}

TEST_F(StartMenuTest, LeavingTheSettingsShowsTheTitleChoicesFadingInAgain) {
    open_menu();
    press(PAD_DOWN);  // without saves: straight to the settings
    ASSERT_EQ(g_start_menu_cursor, TITLE_CHOICE_SETTINGS);
    press(PAD_START);
    ASSERT_TRUE(run_until([] { return g_game_submode == START_MENU_SETTINGS; }));
    ASSERT_TRUE(run_until([] { return g_subscreen_substate == 1; }));
    EXPECT_EQ(g_fade_kind, 1);
    EXPECT_FALSE(g_fade_busy);
    // Off the first entry, so that the cursor's return to 0 further down can be seen.
    g_subscreen_cursor = 1;
    press(PAD_START);
    // Closing goes through the start-of-play submode, which with settings chosen leads back to the
    // title and not into the game.
    EXPECT_EQ(g_game_submode, START_MENU_START_GAME);
    EXPECT_EQ(g_fade_kind, 0);
    ASSERT_TRUE(run_until([] { return g_game_submode == START_MENU_TITLE_CHOICES; }));
    EXPECT_EQ(g_subscreen_substate, 0);
    EXPECT_EQ(g_subscreen_cursor, 0);
    EXPECT_FALSE(g_game_loop_running);
    bool faded_in = false;
    ASSERT_TRUE(run_until([&] {
        // The predicate runs before each pass, so state 4 is noticed even if it lasts a single
        // pass.
        faded_in |= g_start_menu_state == 4;
        return choosing();
    }));
    EXPECT_TRUE(faded_in);
    EXPECT_EQ(g_start_menu_cursor, TITLE_CHOICE_SETTINGS);
}

}  // namespace
