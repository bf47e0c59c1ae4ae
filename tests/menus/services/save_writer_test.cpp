/*
 * Builds the save image from live game state, writes it to numbered slot files and checks the
 * result byte by byte, by loading it back and by making the write fail. The quick save tests use
 * the same fixture and go through slot 0, checking when a save is allowed. Files are named
 * relative to the current directory, so each test first enters its own temporary one. The
 * in-memory slot table is checked beside the files, since an entry may change only when its file
 * was written.
 */
#include "menus/services/save_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/data/area_state.h"
#include "core/flow/boot.h"
#include "core/data/flags.h"
#include "core/flow/game_loop.h"
#include "core/data/game_state.h"
#include "core/party/item_use.h"
#include "core/data/save_file.h"
#include "core/flow/save_load.h"
#include "core/flow/transitions.h"
#include "menus/services/quick_save.h"
#include "field/party/party_actor.h"
#include "support/builders/save_builder.h"
#include "support/files/temp_dir.h"
#include "support/files/write_limit.h"
#include "support/kits/field_kit.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened yields an empty vector, which then fails the comparison with the
// expected bytes.
std::vector<uint8_t> read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Puts the value together byte by byte, low byte first, so it works at odd offsets and on any host
// byte order.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The upper half is widened before the shift; as a plain int, a half of 0x8000 or more would
// overflow.
uint32_t le32(const uint8_t* p) { return le16(p) | static_cast<uint32_t>(le16(p + 2)) << 16; }

// A game in play standing in the field, in a fresh current directory.
class SaveWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.enter();
        sys_clear_game_state();
        std::memset(g_party_actors, 0, sizeof g_party_actors);
        std::memset(&g_event_scene_state, 0, sizeof g_event_scene_state);
        std::memset(g_save_slot_table, 0, sizeof g_save_slot_table);
        // Marks each entry as empty explicitly after the zeroing, because the tests compare
        // against this value to see whether a slot was filled.
        for (SaveSlotSummary& s : g_save_slot_table) s.directory_index = SAVE_SLOT_EMPTY;
        g_party_members[0] = 0;
        g_party_members[1] = g_party_members[2] = 255;
        g_battle_members[0] = g_battle_members[1] = g_battle_members[2] = 255;
        g_player_flags = 0;
        g_save_slot = 0;
        // From here on the state is one in which a quick save is accepted: loop running, field
        // mode, no request, no fade. The quick save cases each start from it.
        g_game_loop_running = true;
        g_thread_slots[GAME_THREAD_SLOT].state = THREAD_READY;
        g_thread_slots[BOOT_THREAD_SLOT].state = THREAD_FREE;
        g_game_mode = GAME_MODE_FIELD;
        g_mode_request = REQUEST_NONE;
        g_fade_busy = 0;
    }
    // These globals outlive the fixture, so the running game is taken down again before another
    // test can see it.
    void TearDown() override {
        g_game_loop_running = false;
        g_thread_slots[GAME_THREAD_SLOT].state = THREAD_FREE;
        g_fade_busy = 0;
    }
    TempDir dir_;
};

TEST_F(SaveWriterTest, ImageTakesTheLiveStateSummaryAndChecksum) {
    g_event_scene_state.module = 3;
    g_event_scene_state.scene_step = 9;
    g_event_scene_state.reserved_0c = 0xDEADBEEF;
    const uint8_t scratch[4] = {1, 2, 3, 4};
    std::memcpy(g_script_scratch, scratch, 4);
    g_area_number = 0x0123;
    g_party_actors[0].head.facing = 13;
    g_party_actors[0].head.x = 0x00351234;
    g_party_actors[0].head.z = -0x00100000;
    g_player_flags = 0xAB34;
    for (int i = 0; i < BUTTON_MAP_WORDS; ++i) g_button_map[i] = static_cast<uint16_t>(0x100 + i);
    const uint8_t name[9] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 0, 'X'};
    std::memcpy(g_character_records[1].name, name, 9);
    // The leader's name is found through the character id, not by using the id as an index: id 8
    // leads to record 1.
    g_party_members[0] = 8;  // character id 8 is record 1
    g_party_members[1] = 4;
    g_party_members[2] = 2;
    // Level and experience are expected from record 0 even though record 1 leads, so using
    // different records shows the two sources apart.
    g_character_records[0].level = 42;
    g_character_records[0].experience = 0x01020304;
    g_window_colour = 2;
    g_window_background = 3;
    const uint8_t time[4] = {12, 34, 56, 7};
    std::memcpy(g_play_time, time, 4);
    sys_set_flag(g_global_flags, 146);
    // Bytes the summary does not fill keep what the block held.
    g_game_state.summary.unused_11 = 0x11;
    g_game_state.summary.directory_index = 0x21;
    g_game_state.summary.unused_26[0] = 0x26;
    g_game_state.summary.unused_26[1] = 0x27;
    // Fills the buffer with a value other than 0, so the zero check on the tail proves that the
    // builder clears it.
    std::memset(g_save_buffer, 0xCC, sizeof g_save_buffer);

    menu_build_save_image();

    const uint8_t* b = g_save_buffer;
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(b[4], 9);
    EXPECT_EQ(le32(b + 12), 0xDEADBEEFu);
    EXPECT_EQ(0, std::memcmp(b + 32, scratch, 4));
    EXPECT_EQ(le16(b + 36), 0x0123);
    EXPECT_EQ(b[39], 13);
    EXPECT_EQ(le32(b + 40), 0x00351234u);
    EXPECT_EQ(le32(b + 44), static_cast<uint32_t>(-0x00100000));
    EXPECT_EQ(b[1869], 0x34);
    // The button map follows the summary directly: 3232 + 28 = 3260.
    for (int i = 0; i < BUTTON_MAP_WORDS; ++i) EXPECT_EQ(le16(b + 3260 + 2 * i), 0x100 + i);

    const uint8_t* s = b + 3232;
    // The name is split: five letters open the summary and the sixth and seventh sit at 22 and 23,
    // while the X behind the terminator is not taken over. Character 4 shows as 11 at offset 6.
    // The experience 0x01020304 is stored low byte first, as 4, 3, 2, 1.
    const uint8_t want_summary[28] = {'A', 'B', 'C', 'D', 'E', 8, 11, 2, 42, 2, 3, 0x11, 12, 34, 56, 7,
                                      4, 3, 2, 1, 1, 0x21, 'F', 'G', 0, 0, 0x26, 0x27};
    EXPECT_EQ(0, std::memcmp(s, want_summary, 28));

    // The checksum: the plain sum of the 4272 bytes with its own word counted as 0.
    uint32_t sum = 0;
    // The sum can pass 65535, so it is gathered in 32 bits and cut to 16 for the comparison.
    // Skipping bytes 112 and 113 keeps the stored checksum from counting itself.
    for (int i = 0; i < 4272; ++i) sum += (i == 112 || i == 113) ? 0 : b[i];
    EXPECT_EQ(le16(b + 112), static_cast<uint16_t>(sum));
    for (int i = 4272; i < SAVE_BUFFER_SIZE; ++i) ASSERT_EQ(b[i], 0) << i;
    // The block itself keeps 0 in the checksum word, and the slot table is not touched.
    EXPECT_EQ(g_game_state.checksum, 0);
    EXPECT_EQ(g_save_slot_table[0].directory_index, SAVE_SLOT_EMPTY);
}

TEST_F(SaveWriterTest, SummaryShowsCharacter4As11UnlessThePartyFileIs5Or12) {
    struct Case {
        uint8_t party_file;
        uint8_t shown;
    };
    // The top bit of the party file number plays no part: 0x85 counts as 5 and 0x8C as 12, so both
    // show 4, whereas 0x84 counts as 4 and shows 11.
    const Case cases[] = {{0, 11}, {5, 4}, {12, 4}, {0x85, 4}, {0x8C, 4}, {6, 11}, {0x84, 11}};
    for (const Case& c : cases) {
        g_party_file = c.party_file;
        g_party_members[0] = 4;
        g_party_members[1] = 1;
        g_party_members[2] = 4;
        menu_build_save_image();
        EXPECT_EQ(g_save_buffer[3232 + 5], c.shown) << int(c.party_file);
        EXPECT_EQ(g_save_buffer[3232 + 6], 1);
        EXPECT_EQ(g_save_buffer[3232 + 7], c.shown);
        EXPECT_EQ(g_party_members[0], 4);  // the field party keeps its id
    }
}

TEST_F(SaveWriterTest, WrittenSlotLoadsBackToTheSameState) {
    g_money = 123456;
    g_area_number = 42;
    ASSERT_TRUE(kit_write_smallest_area_file(dir_.path(), 42));  // where the save stands
    g_party_actors[0].head.x = 0x50000;
    g_character_records[0].hp = 77;
    g_character_records[0].name[0] = 'K';  // the summary names the leader
    // The loader takes no argument, so this has to name slot 3 before the load further down.
    g_save_slot = 3;
    ASSERT_TRUE(menu_write_save_slot(3));
    const std::vector<uint8_t> file = read_file("VIVUZA03.DAT");
    // The file is 512 bytes longer than the 4272 that the checksum covers.
    ASSERT_EQ(file.size(), 4784u);
    EXPECT_EQ(0, std::memcmp(file.data(), g_save_buffer, 4784));
    EXPECT_NE(g_save_slot_table[3].directory_index, SAVE_SLOT_EMPTY);
    EXPECT_EQ(g_save_slot_table[3].level, g_game_state.summary.level);

    // Copied after the write, so that it includes the summary and entry fields that saving fills
    // in the block.
    const GameState saved = g_game_state;
    sys_clear_game_state();
    ASSERT_EQ(sys_load_save_slot(), SAVE_LOAD_OK);
    EXPECT_EQ(0, std::memcmp(&g_game_state, &saved, sizeof saved));
    EXPECT_EQ(g_money, 123456u);
    EXPECT_EQ(g_game_state.entry_area, 42);
    EXPECT_EQ(g_game_state.entry_x, 0x50000);
}

TEST_F(SaveWriterTest, FailedWriteKeepsTheOldFileAndItsSummary) {
    const std::vector<uint8_t> old = SaveBuilder().u32(0x678, 555).file();
    SaveBuilder::write_bytes("VIVUZA03.DAT", old);
    // The files are listed first and the slots scanned after, so slot 3 of the table describes the
    // old file before the copy is taken.
    sys_list_save_files();
    sys_scan_save_slots();
    const SaveSlotSummary before = g_save_slot_table[3];
    // Makes the new summary differ from the old one, so a table entry updated in spite of the
    // failure would show.
    g_window_colour = 3;

    {
        // The limit of 1000 bytes is below the 4784 of a slot file, so the write cannot finish.
        // The scope ends the limit before the file is read back.
        const FileSizeLimit full_disc(1000);
        EXPECT_FALSE(menu_write_save_slot(3));
    }
    EXPECT_EQ(read_file("VIVUZA03.DAT"), old);
    EXPECT_EQ(0, std::memcmp(&g_save_slot_table[3], &before, sizeof before));
}

// ---------------------------------------------------------------------------------------------
// Quick save

TEST_F(SaveWriterTest, QuickSaveOnlyInTheFieldModeAtRest) {
    struct Case {
        bool in_play;
        uint16_t mode;
        uint16_t fade;
        uint8_t request;
        uint8_t scene_flags;
        QuickSaveResult want;
        uint16_t player_flags = 0;
    };
    // The first row is the accepted state and the refused rows each change one condition of it.
    // Scene flags refuse only through the player lock; the other two may be set. Player flags of
    // 0x0100 refuse, while 0x00FF, the whole low byte, does not.
    const Case cases[] = {
        {true, GAME_MODE_FIELD, 0, REQUEST_NONE, 0, QUICK_SAVE_SAVED},
        {true, GAME_MODE_FIELD, 0, REQUEST_NONE, SCENE_FLAG_ALT_MAP | SCENE_FLAG_CAMERA_PAN, QUICK_SAVE_SAVED},
        {false, GAME_MODE_FIELD, 0, REQUEST_NONE, 0, QUICK_SAVE_NOT_NOW},
        {true, GAME_MODE_SERVICES, 0, REQUEST_NONE, 0, QUICK_SAVE_NOT_NOW},
        {true, GAME_MODE_CAMP_MENU, 0, REQUEST_NONE, 0, QUICK_SAVE_NOT_NOW},
        {true, GAME_MODE_EVENT, 0, REQUEST_NONE, 0, QUICK_SAVE_NOT_NOW},
        {true, GAME_MODE_BATTLE, 0, REQUEST_NONE, 0, QUICK_SAVE_NOT_NOW},
        {true, GAME_MODE_LOAD_AREA, 0, REQUEST_NONE, 0, QUICK_SAVE_NOT_NOW},
        {true, GAME_MODE_FIELD, THREAD_READY, REQUEST_NONE, 0, QUICK_SAVE_NOT_NOW},
        {true, GAME_MODE_FIELD, 0, REQUEST_MESSAGE, 0, QUICK_SAVE_NOT_NOW},
        {true, GAME_MODE_FIELD, 0, REQUEST_AREA_CHANGE, 0, QUICK_SAVE_NOT_NOW},
        {true, GAME_MODE_FIELD, 0, REQUEST_NONE, SCENE_FLAG_PLAYER_LOCKED, QUICK_SAVE_NOT_NOW},
        {true, GAME_MODE_FIELD, 0, REQUEST_NONE, 0, QUICK_SAVE_NOT_NOW, 0x0100},
        {true, GAME_MODE_FIELD, 0, REQUEST_NONE, 0, QUICK_SAVE_SAVED, 0x00FF},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Without this a file left by an earlier row would make a refused save look written.
        fs::remove("VIVUZA00.DAT");
        g_game_loop_running = c.in_play;
        g_game_mode = c.mode;
        g_fade_busy = c.fade;
        g_mode_request = c.request;
        g_event_scene_flags = c.scene_flags;
        g_player_flags = c.player_flags;
        // A slot other than 0, to show that a quick save goes to slot 0 without changing the
        // chosen slot.
        g_save_slot = 7;
        EXPECT_EQ(menu_quick_save(), c.want) << i;
        EXPECT_EQ(fs::exists("VIVUZA00.DAT"), c.want == QUICK_SAVE_SAVED) << i;
        EXPECT_EQ(g_save_slot, 7u) << i;
        EXPECT_EQ(g_save_slot_table[0].directory_index != SAVE_SLOT_EMPTY, c.want == QUICK_SAVE_SAVED) << i;
        // Clears the entry for the next row, which expects it to be empty when the save is
        // refused.
        g_save_slot_table[0].directory_index = SAVE_SLOT_EMPTY;
        ++i;
    }
}

TEST_F(SaveWriterTest, FailedQuickSaveAnswersFailedAndKeepsTheOldSlot0File) {
    const std::vector<uint8_t> old = SaveBuilder().u32(0x678, 99).file();
    SaveBuilder::write_bytes("VIVUZA00.DAT", old);
    {
        const FileSizeLimit full_disc(1000);
        EXPECT_EQ(menu_quick_save(), QUICK_SAVE_FAILED);
    }
    EXPECT_EQ(read_file("VIVUZA00.DAT"), old);
    // The old file was put in the directory without a scan, so the entry is still empty from SetUp
    // and must stay so.
    EXPECT_EQ(g_save_slot_table[0].directory_index, SAVE_SLOT_EMPTY);
}

}  // namespace
