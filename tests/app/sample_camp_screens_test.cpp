// The sample's camp and service screens show what they draw from its data: the faces of the
// member panels and save slots, the equipment slots' and the items' icons, armour that fits its
// slot and is worn there, and the member cards' level mark. The real program on the sample's save
// (given items where a screen needs them), and the cards, which the sample cannot reach (they
// are the member exchange's, refused off world-map areas), drawn by the game's painter from the
// sample's files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/program_tables.h"
#include "app/sample_run.h"
#include "core/data/data_files.h"
#include "core/flow/boot.h"
#include "core/media/palettes.h"
#include "core/media/upload_queue.h"
#include "core/data/game_state.h"
#include "core/party/characters.h"
#include "menus/camp/camp_windows.h"
#include "platform/files.h"
#include "platform/gfx/render3d.h"
#include "platform/gfx/vram.h"
#include "platform/packets.h"
#include "support/builders/system_sheet.h"
#include "support/builders/table_builder.h"
#include "support/files/screen_png.h"
#include "support/files/temp_dir.h"
#include "support/kits/render_scene.h"
#include "tools/sample_areas.h"

namespace {

// Offsets in the save's game state: character record 0's weapon, and inventory entry `entry` of
// category `category` (its id, its count).
constexpr int RECORD_0_WEAPON = 0x090 + 18;
constexpr int inventory_id(int category, int entry) { return 0x774 + 128 * category + entry; }
constexpr int inventory_count(int category, int entry) { return 0x774 + 512 + 128 * category + entry; }

// The sample's save in area 0 at the walkway's start, with member 0 wearing Sword 3 and holding
// three of item 1, Mail 4 and Helm 5 (armour of slots 1 and 2) and Ring 1.
void write_equipped_save(const std::string& data) {
    ASSERT_EQ(tbl_sample_icon_kind(2, 4), 2);
    ASSERT_EQ(tbl_sample_icon_kind(2, 5), 3);
    SaveBuilder save = sample_slice_save();
    save.u32(0x028, static_cast<uint32_t>(SAMPLE_WALK_FROM_X) << 16).u32(0x02C, static_cast<uint32_t>(SAMPLE_WALK_FROM_Z) << 16);
    save.u8(RECORD_0_WEAPON, 3);
    save.u8(inventory_id(0, 0), 1).u8(inventory_count(0, 0), 3);
    save.u8(inventory_id(2, 0), 4).u8(inventory_count(2, 0), 1);
    save.u8(inventory_id(2, 1), 5).u8(inventory_count(2, 1), 1);
    save.u8(inventory_id(3, 0), 1).u8(inventory_count(3, 0), 1);
    SaveBuilder::write_bytes(data + "/VIVUZA00.DAT", save.file());
}

// Z opens the camp menu; right four times to the status view, V into it and V on the member:
// its detail stands from pass 830.
std::string to_the_status_view() {
    return pad_press(620, KEY_Z) + pad_press(700, KEY_RIGHT) + pad_press(710, KEY_RIGHT) + pad_press(720, KEY_RIGHT) + pad_press(730, KEY_RIGHT) +
           pad_press(750, KEY_V) + pad_press(790, KEY_V);
}

// A run of the sample's save with `pad` after the continue, pictures at `passes`.
TarnRun run_of(const TempDir& dir, const std::string& data, const std::string& name, const std::string& pad, int last,
               const std::string& passes) {
    dir.write(name + ".txt", std::string(k_sample_continue) + pad);
    return {data, "TARN_PASSES=" + std::to_string(last) + " TARN_PAD_SCRIPT='" + dir.path() + "/" + name +
                      ".txt' TARN_SCREENSHOTS=" + passes + " TARN_SCREENSHOT_DIR='" + tarn_fresh_shots("camp_" + name) +
                      "' TARN_STATE_DUMP='" + dir.path() + "/" + name + ".dump'"};
}

bool near_colour(uint32_t px, uint16_t c, int tolerance = 20) {
    for (int i = 0; i < 3; i++) {
        const int want = ((c >> (5 * i)) & 31) * 255 / 31, got = static_cast<int>((px >> (16 - 8 * i)) & 255);
        if (std::abs(got - want) > tolerance) return false;
    }
    return true;
}

// Pixels of colour `c` in the box (x, y, w, h) of the game's 320 x 240 screen (two pixels a unit).
int pixels_of(const std::vector<uint32_t>& px, uint16_t c, int x, int y, int w, int h) {
    int n = 0;
    for (int j = 2 * y; j < 2 * (y + h); j++)
        for (int i = 2 * x; i < 2 * (x + w); i++) n += near_colour(px[static_cast<size_t>(j) * 640 + i], c);
    return n;
}

// A face drawn 40 x 48 from (x, y): its skin shows.
void expect_face(const std::vector<uint32_t>& px, int x, int y, const std::string& where) {
    ASSERT_EQ(px.size(), 640u * 480u) << where;
    EXPECT_GT(pixels_of(px, face_skin_colour(), x, y, 40, 48), 400) << where << ": no face";
}

// An item icon drawn 8 x 8 at (x, y) in colour table 12: its body or highlight shows.
int icon_pixels(const std::vector<uint32_t>& px, int x, int y) {
    return pixels_of(px, rgb15(10, 22, 31), x, y, 8, 8) + pixels_of(px, rgb15(31, 31, 31), x, y, 8, 8);
}

// The continue list, the camp's main list and status view, and the inn's slot list each show the
// leader's face: the save slot's at (134, 56), the member panel's 86 units right of the panel.
TEST(SampleCampScreens, FacesShowInTheContinueListTheCampAndTheInn) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    ASSERT_TRUE(tarn_write_sample_data(data));
    write_equipped_save(data);
    const std::string status = to_the_status_view();
    // Two cells along +x, face the innkeeper, talk, the inn's greeting, down to save: the slots.
    std::string inn;
    for (int p = 650; p < 666; p++) inn += std::to_string(p) + " down " + std::to_string(KEY_PAD_3) + "\n";
    inn += "666 up " + std::to_string(KEY_PAD_3) + "\n" + pad_press(680, KEY_PAD_9) + pad_press(690, KEY_V) + pad_press(760, KEY_V) +
           pad_press(820, KEY_V) + pad_press(840, KEY_DOWN) + pad_press(860, KEY_V);
    const std::vector<TarnOutcome> o = tarn_run_together({run_of(dir, data, "faces_status", status, 840, "470,698,830"),
                                                          run_of(dir, data, "faces_inn", inn, 910, "900")});
    for (const TarnOutcome& outcome : o) ASSERT_EQ(outcome.code, 0) << outcome.output;
    const std::string shots = TARN_BINARY_DIR "/screenshots/camp_faces_status";
    expect_face(tarn_shot_pixels(shots, 470), 134, 56, "the continue list");
    expect_face(tarn_shot_pixels(shots, 698), 98 + 86, 62 + 2, "the camp's main list");
    expect_face(tarn_shot_pixels(shots, 830), 17 + 86, 62 + 2, "the status view");
    EXPECT_EQ(tarn_read_state_dump(dir.path() + "/faces_inn.dump")["g_game_mode"], "7") << "not at the inn";
    expect_face(tarn_shot_pixels(TARN_BINARY_DIR "/screenshots/camp_faces_inn", 900), 134, 56, "the inn's slot list");
}

// The status view's equipment panel at (166, 116) shows each slot's icon (8 units right, rows 13
// apart from 30 down), and the item list (the camp's entry 0, its first row 26 units into the
// list at (17, 62)) the icon of the item it holds.
TEST(SampleCampScreens, TheSlotsAndTheItemListShowTheirIcons) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    ASSERT_TRUE(tarn_write_sample_data(data));
    write_equipped_save(data);
    const std::string status = to_the_status_view();
    const std::string items = pad_press(620, KEY_Z) + pad_press(700, KEY_V) + pad_press(740, KEY_V);
    const std::vector<TarnOutcome> o = tarn_run_together({run_of(dir, data, "icons_status", status, 840, "830"),
                                                          run_of(dir, data, "icons_items", items, 780, "770")});
    for (const TarnOutcome& outcome : o) ASSERT_EQ(outcome.code, 0) << outcome.output;
    const std::vector<uint32_t> px = tarn_shot_pixels(TARN_BINARY_DIR "/screenshots/camp_icons_status", 830);
    ASSERT_EQ(px.size(), 640u * 480u);
    for (int slot = 0; slot < 6; slot++)
        EXPECT_GT(icon_pixels(px, 166 + 8, 116 + 30 + 13 * slot), 12) << "slot " << slot << " shows no icon";
    const std::vector<uint32_t> list = tarn_shot_pixels(TARN_BINARY_DIR "/screenshots/camp_icons_items", 770);
    ASSERT_EQ(list.size(), 640u * 480u);
    EXPECT_GT(icon_pixels(list, 17 + 7, 62 + 26 + 2), 30) << "the item's row shows no icon";
    EXPECT_EQ(icon_pixels(list, 17 + 7, 62 + 26 + 13 + 2), 0) << "a row without an item shows an icon";
}

// The equipment screen (entry 2): equip, the member, slot 1 lists Mail 4 alone (Helm 5 is of
// slot 2), V wears it; slot 2 lists Helm 5, V wears it. Both leave the inventory.
TEST(SampleCampScreens, ArmourIsListedForItsOwnSlotAndIsWornThere) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    ASSERT_TRUE(tarn_write_sample_data(data));
    write_equipped_save(data);
    const std::string pad = pad_press(620, KEY_Z) + pad_press(700, KEY_RIGHT) + pad_press(710, KEY_RIGHT) + pad_press(730, KEY_V) +
                            pad_press(770, KEY_V) + pad_press(800, KEY_V) + pad_press(830, KEY_DOWN) + pad_press(850, KEY_V) + pad_press(880, KEY_V) +
                            pad_press(910, KEY_DOWN) + pad_press(930, KEY_V) + pad_press(960, KEY_V);
    const std::vector<TarnOutcome> o = tarn_run_together({run_of(dir, data, "armour", pad, 990, "870,950,980")});
    ASSERT_EQ(o[0].code, 0) << o[0].output;
    std::map<std::string, std::string> state = tarn_read_state_dump(dir.path() + "/armour.dump");
    EXPECT_EQ(state["g_game_mode"], "3");
    // Worn: the item and the ring stay, the two pieces of armour have left the inventory.
    EXPECT_EQ(state["g_inventory"], "0:1:3 3:1:1");
    // The candidate list at (152, 62): one row for each slot, its icon 7 units in.
    const std::string shots = TARN_BINARY_DIR "/screenshots/camp_armour";
    for (int pass : {870, 950}) {
        SCOPED_TRACE("slot " + std::to_string(pass == 870 ? 1 : 2));
        const std::vector<uint32_t> px = tarn_shot_pixels(shots, pass);
        ASSERT_EQ(px.size(), 640u * 480u);
        EXPECT_GT(icon_pixels(px, 152 + 7, 62 + 26 + 2), 30) << "the fitting piece is not listed";
        EXPECT_EQ(icon_pixels(px, 152 + 7, 62 + 26 + 13 + 2), 0) << "a piece of another slot is listed";
    }
}

// The member cards (the camp's window state 19): each card's face and its level mark, drawn by
// the game's painter from the sample's system and camp files and tables, by the 3D device (the
// picture: screenshots/camp_cards/cards.png).
TEST(SampleCampScreens, TheCardsShowTheirLevelMarkAndFace) {
    TempDir dir;
    ASSERT_TRUE(tarn_write_sample_data(dir.path()));
    ASSERT_TRUE(render_start(1));
    g_drive_prefix = dir.path() + "/";
    setenv("TARN_TABLES", dir.path().c_str(), 1);
    const char* refused = app_load_program_tables();
    unsetenv("TARN_TABLES");
    ASSERT_EQ(refused, nullptr) << refused;
    // Small icon 0's texels (u 0 .. 15 of the 4-bit sheet at (960, 0), row 216 on), which the
    // battle's HP label shares: the camp's file brings the mark, the battle's its label again.
    auto icon_0 = [] {
        sys_flush_vram_uploads();
        std::vector<uint16_t> texels;
        for (int y = 216; y < 224; y++)
            for (int x = 960; x < 964; x++) texels.push_back(g_vram.pixels[y * VRAM_WIDTH + x]);
        return texels;
    };
    ASSERT_EQ(sys_load_dat_file(DAT_FILE_FIRST), DAT_LOAD_OK);
    const std::vector<uint16_t> label = icon_0();
    ASSERT_EQ(sys_load_dat_file(210), DAT_LOAD_OK);  // a battle's file
    EXPECT_EQ(icon_0(), label);
    ASSERT_EQ(sys_load_dat_file(798), DAT_LOAD_OK);  // the camp menu's file
    EXPECT_NE(icon_0(), label) << "the level mark is the battle's HP label";
    sys_restore_all_cluts();
    g_clut_dirty = 1;
    sys_upload_clut_image();
    for (int r = 0; r < CHARACTER_RECORD_COUNT; r++) g_character_records[r] = tbl_sample_character(r);
    static uint8_t ids[2] = {1, 2};
    MenuWindow w{};
    w.x = 150;
    w.y = 59;
    w.bytes[CW_P2] = 2;
    w.list = ids;

    g_cur_frame = &g_frame_buffers[0];
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_frame_lists();
    menu_draw_attribute_values(&w);
    plat_link_layers_into_ot();
    screen_fill(0x000000);
    plat_draw_ordering_table(&g_cur_frame->ot.entry[OT_LAYERS - 1]);
    EXPECT_TRUE(write_screen_png(tarn_fresh_shots("camp_cards") + "/cards.png"));
    std::vector<uint32_t> px(640 * 480);
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) px[static_cast<size_t>(y) * 640 + x] = screen_rgb(x, y);
    render_stop();
    g_drive_prefix.clear();
    // Card i at (157, 65 + 52 i): the face 86 units in, the level mark at (8, 23), 16 x 8, and
    // the level's digits from 22 on.
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE("card " + std::to_string(i));
        const int x = 150 + 7, y = 59 + 6 + 52 * i;
        expect_face(px, x + 86, y + 2, "the card");
        EXPECT_GT(pixels_of(px, rgb15(31, 31, 31), x + 8, y + 23, 14, 8), 20) << "no level mark";
    }
}

}  // namespace
