/*
 * Plays the inn service through its price question, rest and save steps, and follows the saves it
 * writes back into a running game. Tests open it either through an innkeeper actor or through an
 * event, then advance it with single frames and wait on the pair of subscreen state and substate.
 * State 1 holds the price question, 2 the rest, 3 the saving and 4 the way out. Save files go to a
 * temporary directory, so that their bytes can be compared, and the globals that the service
 * changes are checked along the way.
 */
#include "menus/services/inn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/data/area_state.h"
#include "core/data/data_files.h"
#include "core/flow/boot.h"
#include "core/party/characters.h"
#include "core/data/flags.h"
#include "core/flow/game_loop.h"
#include "core/data/game_state.h"
#include "core/party/item_use.h"
#include "core/data/save_file.h"
#include "core/flow/save_load.h"
#include "core/media/sound_driver.h"
#include "core/flow/start_menu.h"
#include "field/actors/field_actor.h"
#include "field/party/party_actor.h"
#include "menus/services/quick_save.h"
#include "menus/services/service_mode.h"
#include "platform/frame_loop.h"
#include "platform/input.h"
#include "support/doubles/gameloop_doubles.h"
#include "support/builders/save_builder.h"
#include "support/doubles/service_doubles.h"
#include "support/kits/service_frames.h"
#include "support/builders/sound_bank_builder.h"
#include "support/files/temp_dir.h"
#include "support/files/write_limit.h"
#include "support/kits/area_files_kit.h"
#include "support/kits/field_kit.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/system_texts.h"
#include "support/doubles/text_doubles.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector, so a missing save shows up as a failed
// comparison of size or content.
std::vector<uint8_t> read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Searches the messages recorded so far, so it tells that a message was opened but not when or how
// often.
bool opened(uint16_t message) {
    const auto& m = g_service_frames.messages;
    return std::find(m.begin(), m.end(), message) != m.end();
}

class InnTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The save files are named without a path, so the directory has to be entered before a
        // test reads or writes one.
        dir_.enter();
        service_frames_reset();
        service_doubles_reset();
        g_save_done = 0;
        g_save_reminder = 0;
        // Two members, hurt and tired, one boosted and knocked out once.
        g_party_members[0] = 0;
        g_party_members[1] = 1;
        for (int r = 0; r < 2; ++r) {
            CharacterRecord& c = g_character_records[r];
            c.name[0] = static_cast<uint8_t>('K' + r);
            c.level = 7;
            c.base.max_hp = 200;
            c.base.max_ap = 40;
            c.base.gauge_max = 50;
            // This runs before the knock-outs are set below, so the current stats do not yet show
            // their penalty. A rest has to recalculate before it fills HP; otherwise member 1
            // would reach 200 even when the knock-outs remain.
            sys_recalc_character_stats(&c);
            c.hp = 10;
            c.ap = 1;
            // The two status parts separate the kinds of rest: the free one clears the low HP mark
            // and leaves 0x80, the full one clears both.
            c.status = CHAR_STATUS_LOW_HP | 0x80;
        }
        g_character_records[1].knockout_count = 3;
        g_character_records[1].boost_bits = 0x01;
    }
    // The innkeeper in slot 3 as a talk leaves it, with shop number `shop` (price 10 x shop).
    FieldActor& innkeeper(uint8_t shop) {
        // The reference points into the global actor table, so a test can look at the same actor
        // after the service closes. Facing 4 differs from the saved facing 1 to make the restored
        // pose visible.
        FieldActor& a = g_field_actors[3];
        a.head.flags = OBJ_ACTIVE;
        a.head.kind = ACTOR_KIND_SERVICE;
        a.head.carrier = SERVICE_KIND_INN;
        a.head.carrier_offset = shop;
        a.head.facing = 4;
        a.script.saved_facing = 1;
        a.script.flags = SCRIPT_TALKED_TO;
        g_service_object = 3;
        g_subscreen_mode = SERVICE_SCREEN_ENTER;
        return a;
    }
    bool at(uint8_t state, uint8_t sub) const { return g_subscreen_state == state && g_subscreen_substate == sub; }
    static bool left() { return g_game_submode == 2; }

    // From the price question's choice: the rest, answered yes to "save?".
    void rest_from_choice() {
        // Must start at the price question, state 1 substate 3, with the cursor on row 0.
        service_frame(SERVICE_TEST_CONFIRM);  // row 0: rest
        ASSERT_TRUE(service_frames_until([&] { return at(2, 4); }, 400));
        service_frame();  // wakes: the rest itself, then "save?"
        // No key is pressed for the save question: its answer already stands at yes, and a test
        // that wants no sets the choice to 0 itself.
        ASSERT_TRUE(service_frames_until([&] { return g_subscreen_state == 3; }));
    }
    // In the slot list: down to `slot`, confirm, then answer the prompt yes.
    void save_to(uint32_t slot) {
        // Expects the slot cursor to start at 0, since it steps down exactly `slot` times. The
        // slot reached is checked before the confirm, so a lost step stops the test before
        // anything is written.
        ASSERT_TRUE(service_frames_until([&] { return at(3, 2); }));
        for (uint32_t i = 0; i < slot; ++i) {
            service_frame(MENU_DOWN);
            service_frame();
        }
        ASSERT_EQ(g_save_slot, slot);
        service_frame(SERVICE_TEST_CONFIRM);
        ASSERT_TRUE(at(3, 3));
        service_frame(PAD_RIGHT);  // the prompt starts on "no"
        ASSERT_EQ(g_subscreen_choice, 1);
        service_frame(SERVICE_TEST_CONFIRM);
        // Stops one frame short of the write. The caller runs that frame, which lets it set up a
        // failing disc first.
        ASSERT_TRUE(at(3, 4));
    }

    static constexpr uint16_t MENU_DOWN = PAD_DOWN;
    TempDir dir_;
};

TEST_F(InnTest, PayRestAndSaveToSlot3ThenTheSaveLoadsBack) {
    FieldActor& keeper = innkeeper(5);
    // Shop number 5 asks for 5 x 10 = 50, so 120 must fall to 70.
    g_money = 120;
    g_area_number = 17;
    ASSERT_TRUE(kit_write_smallest_area_file(dir_.path(), 17, 32, 16));  // where the save stands
    // Unusual values for position, facing and scene make it plain after loading that they came
    // from the file and not from a default.
    g_party_actors[0].head.x = 0x123456;
    g_party_actors[0].head.facing = 5;
    g_event_scene_state.module = 2;
    g_event_scene_state.scene_step = 6;
    g_script_scratch[1] = 44;

    service_frame();  // the dispatcher's entry
    ASSERT_EQ(g_subscreen_mode, 3);
    ASSERT_TRUE(service_frames_until([&] { return at(1, 3); }));
    EXPECT_TRUE(opened(209));
    // The first name string carries the price that goes with message 209.
    EXPECT_STREQ(reinterpret_cast<const char*>(g_name_strings[0]), "50");

    rest_from_choice();
    EXPECT_EQ(g_money, 70u);
    EXPECT_EQ(g_service_frames.fades, (std::vector<uint8_t>{0, 1}));
    EXPECT_TRUE(opened(213));
    for (int r = 0; r < 2; ++r) {
        const CharacterRecord& c = g_character_records[r];
        EXPECT_EQ(c.hp, c.current.max_hp);
        EXPECT_EQ(c.ap, c.current.max_ap);
        EXPECT_EQ(c.status, 0);
        // 50 equals the gauge_max given to both members in SetUp.
        EXPECT_EQ(c.margin, 50);
    }
    EXPECT_EQ(g_character_records[1].hp, 200);  // the knock-out penalty went before HP was filled
    EXPECT_EQ(g_character_records[1].boost_bits, 0);

    save_to(3);
    service_frame();  // the write
    EXPECT_TRUE(at(3, 5));
    EXPECT_EQ(g_inn_cursor, INN_ROW_LEAVE);
    ASSERT_TRUE(service_frames_until(left));
    EXPECT_EQ(g_save_done, 1);
    EXPECT_EQ(keeper.head.facing, 1);
    EXPECT_EQ(keeper.script.flags & SCRIPT_TALKED_TO, 0);

    const std::vector<uint8_t> file = read_file("VIVUZA03.DAT");
    ASSERT_EQ(file.size(), 4784u);
    // The checksum covers the first 4272 bytes, with its own two bytes counted as zero, and keeps
    // the low 16 bits. It is stored low byte first: 0x34 at 112 and 0x12 at 113 stand for 0x1234.
    // The last 512 bytes of the 4784 are outside the sum.
    uint32_t sum = 0;
    for (int i = 0; i < 4272; ++i) sum += (i == 112 || i == 113) ? 0 : file[i];
    EXPECT_EQ(file[112] | file[113] << 8, sum & 0xFFFF);
    EXPECT_EQ(g_save_slot_table[3].leader_name[0], 'K');

    // The copy is taken before the state is cleared, so the comparison after loading can succeed
    // just through what the file holds.
    const GameState saved = g_game_state;
    sys_clear_game_state();
    g_save_slot = 3;
    ASSERT_EQ(sys_load_save_slot(), SAVE_LOAD_OK);
    EXPECT_EQ(0, std::memcmp(&g_game_state, &saved, sizeof saved));
    EXPECT_EQ(g_game_state.entry_area, 17);
    EXPECT_EQ(g_game_state.entry_x, 0x123456);
    EXPECT_EQ(g_game_state.entry_facing, 5);
    EXPECT_EQ(g_money, 70u);
    EXPECT_EQ(g_character_records[0].hp, g_character_records[0].current.max_hp);

    // The continue screen's restore brings back the live state the save copied.
    g_event_scene_state = EventSceneState{};
    g_script_scratch[1] = 0;
    // Emptying the button map here means that the confirm and cancel entries checked below must
    // come from the restore.
    std::memset(g_button_map, 0, sizeof g_button_map);
    g_restore_delay = 0;
    g_second_button_defaults = 0;
    ASSERT_TRUE(sys_restore_loaded_game(0, false));
    EXPECT_EQ(g_event_module, 2);
    EXPECT_EQ(g_scene_step, 6);
    EXPECT_EQ(g_script_scratch[1], 44);
    EXPECT_EQ(g_button_map[7], SERVICE_TEST_CONFIRM);
    EXPECT_EQ(g_button_map[8], SERVICE_TEST_CANCEL);
}

TEST_F(InnTest, TheInnsSaveContinuesFromTheStartMenu) {
    innkeeper(0);
    g_money = 4321;
    g_area_number = 23;
    service_frame();
    ASSERT_TRUE(service_frames_until([&] { return at(1, 3); }));
    service_frame(PAD_DOWN);  // row 1: save
    service_frame(SERVICE_TEST_CONFIRM);
    save_to(3);
    service_frame();
    ASSERT_TRUE(service_frames_until(left));
    // Taken once the service has closed, as the reference for the records and inventory compared
    // after continuing.
    const GameState saved = g_game_state;
    // The saved area's file, its map holding the saved position, and every other area's.
    ASSERT_TRUE(kit_write_area_files(dir_.path()));
    // Written after the general set, so that this map replaces the one for area 23. The shift
    // drops the fraction bits and the + 1 turns a cell index into a size: a position of 0x123456
    // lies in cell 18 and needs 19 cells.
    ASSERT_TRUE(kit_write_area_file_with_map(dir_.path(), 23,
                                             FieldMapBuilder(static_cast<uint8_t>((saved.entry_x >> 16) + 1),
                                                             static_cast<uint8_t>((saved.entry_z >> 16) + 1))));

    // A fresh program: the title thread's start menu, continue, slot 3, yes.
    gameloop_reset_world();
    // The first half of the test left the money, party and area in memory. They have to go, or the
    // checks at the end would pass without the save being loaded.
    sys_clear_game_state();
    std::memcpy(g_button_map, k_default_button_map, sizeof g_button_map);
    g_party_file = 255;
    g_current_music = MUSIC_NONE;
    g_game_loop_running = false;
    g_second_button_defaults = 0;
    g_area_transition = 255;
    uint16_t held = 0;
    // Runs one pass of the game loop with the given buttons held. `pressed` keeps just the buttons
    // that were up in the pass before: from 0x0010 to 0x0030 it is 0x0020, and an unchanged button
    // gives 0.
    auto pass = [&](uint16_t buttons) {
        g_pad1.previous = held;
        g_pad1.now = held = buttons;
        g_pad1.pressed = static_cast<uint16_t>((g_pad1.previous ^ buttons) & buttons);
        gameloop_pass();
    };
    // The second pass releases the buttons. Without it, two presses of the same button in a row,
    // as in the slot list and at its prompt, would count as one.
    auto press = [&](uint16_t buttons) {
        pass(buttons);
        pass(0);
    };
    // Gives up after 600 idle passes and returns the condition once more, so a state that is not
    // reached fails the assertion and does not hang the test.
    auto run_until = [&](auto done) {
        for (int i = 0; i < 600 && !done(); ++i) pass(0);
        return done();
    };
    // From here on the game's own thread moves things along, and the test steers it through pad
    // input alone.
    plat_create_thread(GAME_THREAD_SLOT, sys_title_thread);
    ASSERT_TRUE(run_until([] { return g_game_submode == START_MENU_TITLE_CHOICES && g_start_menu_state == 5; }));
    ASSERT_EQ(g_start_menu_cursor, TITLE_CHOICE_CONTINUE);
    press(PAD_START);
    ASSERT_TRUE(run_until([] { return g_game_submode == START_MENU_CONTINUE && g_start_menu_state == 2; }));
    for (int i = 0; i < 3; ++i) press(PAD_DOWN);
    ASSERT_EQ(g_save_slot, 3u);
    // Entry 7 is the confirm button; the default map applies because it was copied into the live
    // one above.
    press(k_default_button_map[7]);
    press(k_default_button_map[7]);  // yes
    ASSERT_TRUE(run_until([] { return g_game_loop_running && g_game_mode == GAME_MODE_FIELD; }));
    EXPECT_EQ(g_money, 4321u);
    EXPECT_EQ(g_game_state.entry_area, 23);
    // The records come back as saved (entering the game recalculates their current stats).
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(0, std::memcmp(g_character_records[r].name, saved.characters[r].name, CHARACTER_NAME_SIZE));
        EXPECT_EQ(g_character_records[r].hp, saved.characters[r].hp);
        EXPECT_EQ(g_character_records[r].knockout_count, saved.characters[r].knockout_count);
        EXPECT_EQ(g_character_records[r].boost_bits, saved.characters[r].boost_bits);
    }
    EXPECT_EQ(0, std::memcmp(&g_inventory, &saved.inventory, sizeof saved.inventory));
    EXPECT_EQ(g_area_number, 23);  // the saved area was entered
    // The title thread was created by this test, so the platform's threads are reset before the
    // next one.
    plat_reset_threads();
}

TEST_F(InnTest, FailedWriteIsReportedTheOldSaveStaysAndThePlayerCanLeave) {
    // A complete older save in slot 3 gives the failed write something to damage. Its bytes are
    // compared whole afterwards.
    const std::vector<uint8_t> old = SaveBuilder().u32(0x678, 555).file();
    SaveBuilder::write_bytes("VIVUZA03.DAT", old);
    innkeeper(0);
    service_frame();
    ASSERT_TRUE(service_frames_until([&] { return at(1, 3); }));
    service_frame(PAD_DOWN);  // row 1: save
    service_frame(SERVICE_TEST_CONFIRM);
    ASSERT_TRUE(service_frames_until([&] { return g_subscreen_state == 3 && g_subscreen_substate >= 1; }));
    // The summary is copied once the saving state has read the slots. The check that it is not
    // empty shows that the older file was recognised, so the later comparison means something.
    const SaveSlotSummary before = g_save_slot_table[3];
    ASSERT_NE(before.directory_index, SAVE_SLOT_EMPTY);
    save_to(3);

    SoundEffectProbe refusal(263);
    {
        // 1000 bytes is less than the 4784 of a save, so the write cannot finish. The block ends
        // the limit straight after that frame.
        const FileSizeLimit full_disc(1000);
        service_frame();  // the write fails
    }
    EXPECT_TRUE(refusal.played());
    EXPECT_TRUE(at(3, 2));  // back at the slot list, not stuck on "saving"
    EXPECT_STREQ(g_timed_message.text, "Save failed");
    EXPECT_EQ(read_file("VIVUZA03.DAT"), old);
    // The slot list has to go on describing the save that is really on disc, so a failed write
    // must not leave the new summary in the table.
    EXPECT_EQ(0, std::memcmp(&g_save_slot_table[3], &before, sizeof before));
    EXPECT_EQ(g_save_done, 0);

    service_frame(SERVICE_TEST_CANCEL);  // leave the list: the question comes back
    ASSERT_TRUE(service_frames_until([&] { return at(1, 3); }));
    service_frame(SERVICE_TEST_CANCEL);
    ASSERT_TRUE(service_frames_until(left));
    EXPECT_EQ(read_file("VIVUZA03.DAT"), old);
}

TEST_F(InnTest, QuickSaveDuringTheSaveStepLeavesTheChosenSlotAlone) {
    innkeeper(0);
    service_frame();
    ASSERT_TRUE(service_frames_until([&] { return at(1, 3); }));
    service_frame(PAD_DOWN);
    service_frame(SERVICE_TEST_CONFIRM);
    ASSERT_TRUE(service_frames_until([&] { return at(3, 2); }));
    service_frame(PAD_DOWN);
    service_frame();
    service_frame(PAD_DOWN);
    // Slot 2 differs from slot 0, whose file is checked for below, so a quick save that changed
    // the chosen slot would show.
    ASSERT_EQ(g_save_slot, 2u);
    EXPECT_EQ(menu_quick_save(), QUICK_SAVE_NOT_NOW);
    EXPECT_EQ(g_save_slot, 2u);
    EXPECT_FALSE(fs::exists("VIVUZA00.DAT"));
}

TEST_F(InnTest, NotEnoughMoneyRefusesAndChargesNothing) {
    innkeeper(3);
    // The price is 3 x 10 = 30, so the player is one short.
    g_money = 29;
    service_frame();
    ASSERT_TRUE(service_frames_until([&] { return at(1, 3); }));
    SoundEffectProbe refusal(263);
    service_frame(SERVICE_TEST_CONFIRM);
    EXPECT_TRUE(refusal.played());
    EXPECT_TRUE(at(1, 4));
    EXPECT_EQ(g_money, 29u);
    service_frame(PAD_UP);  // any press: back to the choice
    EXPECT_TRUE(at(1, 3));
}

TEST_F(InnTest, FreeOfChargeRestThenNoToSavingCloses) {
    innkeeper(0);  // price 0: money 0 suffices
    service_frame();
    ASSERT_TRUE(service_frames_until([&] { return at(1, 3); }));
    service_frame(SERVICE_TEST_CONFIRM);
    ASSERT_TRUE(service_frames_until([&] { return at(2, 5); }, 400));
    // Set after the question has opened and before the frame that reads the answer; the choice
    // would otherwise stand at yes.
    g_subscreen_choice = 0;  // the player answers no to message 213
    service_frame();
    service_frame();
    EXPECT_EQ(g_subscreen_state, 4);
    ASSERT_TRUE(service_frames_until(left));
    EXPECT_EQ(g_character_records[0].hp, g_character_records[0].current.max_hp);
    EXPECT_FALSE(fs::exists("VIVUZA00.DAT"));
}

// After the rest the banner above the innkeeper's "save?" message carries the save question,
// as it does when the inn asks without an innkeeper: never a bare banner.
TEST_F(InnTest, TheBannerAfterTheRestNamesTheSaveQuestionWithOrWithoutAnInnkeeper) {
    const std::vector<uint8_t> texts = system_text_block({{29, glyph_text("SAVE IT")}});
    // The space in the text is left out, because the run is looked for among the glyphs of the
    // frame.
    const std::vector<unsigned> question = glyphs_of_text("SAVEIT");
    for (const bool with_innkeeper : {true, false}) {
        SCOPED_TRACE(with_innkeeper ? "innkeeper" : "no innkeeper");
        service_frames_reset();
        // The text has to be in place before the service opens, and it is copied again for both
        // rounds because each one starts with a reset.
        std::memcpy(g_data_image + DATA_SYSTEM_TEXT, texts.data(), texts.size());
        innkeeper(0);
        service_frame();
        ASSERT_TRUE(service_frames_until([&] { return at(1, 3); }));
        // The innkeeper is taken away once the price question is up, so both rounds share the same
        // way in and differ just in the rest and what follows.
        if (!with_innkeeper) g_service_object = SERVICE_OBJECT_NONE;
        service_frame(SERVICE_TEST_CONFIRM);
        ASSERT_TRUE(service_frames_until([&] { return at(2, 4); }, 400));
        ASSERT_TRUE(service_frames_until([&] { return at(2, 5); }));
        EXPECT_TRUE(holds_run(glyphs_of(text_frame_trace()), question));
        // One more frame shows that the question stays in the banner and is not drawn for a single
        // frame.
        service_frame();
        EXPECT_TRUE(holds_run(glyphs_of(text_frame_trace()), question));
    }
}

TEST_F(InnTest, EventSavePointAsksOnceMoreWhenLeftUnsavedWithTheReminder) {
    // Without an actor, the service kind and the shop number come from the globals set here
    // instead of from the actor's head.
    g_service_object = SERVICE_OBJECT_EVENT;
    g_service_kind_default = SERVICE_KIND_INN;
    g_shop_number = 0;
    g_subscreen_mode = SERVICE_SCREEN_ENTER;
    g_save_reminder = 1;
    service_frame();
    service_frame();
    EXPECT_EQ(g_subscreen_state, 3);  // no price, no rest
    ASSERT_TRUE(service_frames_until([&] { return at(3, 2); }));
    // Leaving the list with the reminder set and nothing saved leads to substate 8, which asks
    // again with message 208.
    service_frame(SERVICE_TEST_CANCEL);
    ASSERT_TRUE(service_frames_until([&] { return at(3, 8); }));
    EXPECT_TRUE(opened(208));
    g_subscreen_choice = 1;  // yes: back to the slot list
    service_frame();
    EXPECT_TRUE(at(3, 0));
    ASSERT_TRUE(service_frames_until([&] { return at(3, 2); }));
    // The second cancel meets the same question, so answering yes did not use up the reminder.
    service_frame(SERVICE_TEST_CANCEL);
    ASSERT_TRUE(service_frames_until([&] { return at(3, 8); }));
    g_subscreen_choice = 0;
    service_frame();
    EXPECT_EQ(g_subscreen_state, 4);
    ASSERT_TRUE(service_frames_until(left));
}

TEST_F(InnTest, SaveOnlyAreaGivesTheInnkeeperItsPoseBack) {
    struct Case {
        uint8_t area_flags;
        uint16_t area;
        bool save_only;
    };
    // Bit 0x40 of the area flags makes the inn save-only, but not when bit 0x01 is set too, as
    // 0x41 shows. Areas 188, 133 and 193 are save-only by their number even with flags of 0, while
    // 187 is not.
    const Case cases[] = {{0x40, 5, true}, {0x41, 5, false}, {0, 188, true}, {0, 133, true}, {0, 193, true}, {0, 187, false}};
    for (const Case& c : cases) {
        SetUp();
        FieldActor& keeper = innkeeper(2);
        g_area_flags = c.area_flags;
        g_area_number = c.area;
        service_frame();
        service_frame();
        EXPECT_EQ(g_subscreen_state, c.save_only ? 3 : 1) << int(c.area_flags) << "/" << c.area;
        // The other cases stop at the price question; the SetUp of the next round clears that
        // half-open service.
        if (!c.save_only) continue;
        // The service poses as an event while it skips the price and the rest. On leaving, the
        // object number 3 has to return, or the innkeeper would not be found to get its facing
        // back.
        EXPECT_EQ(g_service_object, SERVICE_OBJECT_EVENT);
        ASSERT_TRUE(service_frames_until([&] { return at(3, 2); }));
        service_frame(SERVICE_TEST_CANCEL);
        ASSERT_TRUE(service_frames_until(left));
        EXPECT_EQ(g_service_object, 3);
        EXPECT_EQ(keeper.head.facing, 1);
    }
}

// Calls the rest directly, without the service around it: argument 0 is the free rest and 1 the
// full one.
TEST_F(InnTest, RestPartyFullOrFree) {
    sys_set_flag(g_teachers_seen, 4);
    g_teacher4_battle_count = 12;
    menu_rest_party(0);
    EXPECT_EQ(g_character_records[1].knockout_count, 3);  // only the inn lifts knock-outs
    EXPECT_EQ(g_character_records[1].hp, g_character_records[1].current.max_hp);
    // The three remaining knock-outs lower the current maximum, so HP is full and still below 200.
    EXPECT_LT(g_character_records[1].hp, 200);
    EXPECT_EQ(g_character_records[0].status, 0x80);
    EXPECT_EQ(g_teacher4_battle_count, 0);
    g_teacher4_battle_count = 30;
    menu_rest_party(1);
    EXPECT_EQ(g_character_records[1].hp, 200);
    EXPECT_EQ(g_character_records[0].status, 0);
    // The count of 12 went to 0 in the first call, while 30 stays as it is in this one.
    EXPECT_EQ(g_teacher4_battle_count, 30);
}

}  // namespace
