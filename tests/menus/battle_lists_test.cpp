/*
 * Each test puts one battle list window into a fixed menu slot, sets its state, sub-state and
 * parameter bytes by hand, and runs the window scheduler a frame at a time. The state picks which
 * panel runs, the sub-state a slide, and the bytes carry the cursor, list kind and flags. Drawing
 * is checked by tracing a frame and looking in it for the trace of an expected drawing call made
 * with known arguments. Handlers also answer through the same window, so tests read its position,
 * bytes and words after a frame. Windows, inventory, records and titles are globals, which is why
 * the fixture sets up the ones it relies on before each test.
 */
#include "menus/battle_lists/battle_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/program_tables.h"
#include "core/data/game_state.h"
#include "core/data/table_file.h"
#include "battle/rules/ability_record.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/panel_painters.h"
#include "core/ui/text.h"
#include "menus/subscreen_state.h"
#include "field/party/party_actor.h"
#include "platform/files.h"
#include "platform/packets.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/table_builder.h"
#include "support/doubles/text_doubles.h"
#include "support/files/temp_dir.h"
#include "support/kits/battle_harness.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int SLOT = 16;

bool has(const Lines& whole, const Lines& part) { return trace_contains_run(whole, part); }

// The expected lines come from running the real drawing function under the trace, so a test states
// only position, colour and content and does not depend on how the trace writes them down.
Lines ascii(int x, int y, uint8_t palette, const char* text) {
    return text_trace_of([&] { sys_draw_ascii_small(static_cast<int16_t>(x), static_cast<int16_t>(y), palette, text); });
}
Lines item_line(int x, int y, uint8_t colour, uint8_t category, uint8_t id, uint8_t count, bool greyed) {
    return text_trace_of([&] {
        sys_draw_item_line(static_cast<int16_t>(x), static_cast<int16_t>(y), colour, category, id, count, greyed);
    });
}
Lines text_at(int x, int y, uint8_t attribute, const uint8_t* t) {
    return text_trace_of([&] { sys_draw_text(static_cast<uint16_t>(x), static_cast<uint16_t>(y), attribute, 16, t); });
}

// A battle group of characters 0 and 1 (records by the sample's slots), opened windows of type 8
// run through the scheduler.
class BattleListsTest : public ::testing::Test {
protected:
    // The two members get 100 HP and 20 AP, and store_records runs only after both have been
    // added. The third battle position holds 255, which marks it empty.
    void SetUp() override {
        for (int i = 0; i < 2; i++) {
            h.member(i, static_cast<uint8_t>(i), 100, 100, 20, 20);
            g_battle_members[i] = static_cast<uint8_t>(i);
        }
        g_battle_members[2] = 255;
        h.store_records();
        g_subscreen_member = 0;
        sys_close_all_menu_windows();
        // Titles of their own, so that a test can tell them apart.
        for (int i = 0; i < PANEL_TITLE_COUNT; i++) {
            // The title is cleared before the copy, so a shorter one ends in zeros, and the copy
            // is cut at PANEL_TEXT_SIZE so that it cannot run into the next title.
            const std::vector<uint8_t> t = glyph_text("Title " + std::to_string(i));
            std::memset(g_panel_titles[i], 0, sizeof g_panel_titles[i]);
            std::memcpy(g_panel_titles[i], t.data(), std::min<size_t>(t.size(), PANEL_TEXT_SIZE));
        }
    }
    // Wipes the slot, opens it, and only then writes state and position, so these values win over
    // whatever opening sets. The returned reference points into the global window table, so a test
    // can keep changing parameters and read what the handler wrote after each frame.
    static MenuWindow& open(uint8_t state, uint8_t sub_state = 0, int x = 0, int y = 0) {
        MenuWindow& w = g_menu_windows[SLOT];
        std::memset(&w, 0, sizeof w);
        sys_open_menu_window(SLOT, MENU_WINDOW_BATTLE_LIST);
        w.state = state;
        w.sub_state = sub_state;
        w.x = static_cast<int16_t>(x);
        w.y = static_cast<int16_t>(y);
        return w;
    }
    // Runs one pass of the scheduler and returns what it drew. Tests also call it just to let a
    // frame pass and drop the result.
    static Lines frame() { return text_trace_of([] { sys_run_menu_windows(); }); }
    // Goes through the slot table because a character's id is not the index of its record.
    CharacterRecord& record(int id) { return g_character_records[g_character_slot_of_id[id]]; }

    BattleHarness h;
};

TEST_F(BattleListsTest, EverySlideEndsOnItsEndAndClearsTheSubStateThatFrame) {
    struct Case {
        uint8_t state, sub_state;
        int16_t start, end;
    };
    // Each row is a state, the sub-state that starts the slide, and the x where it begins and must
    // end. The same panel can leave to either side, as state 1 does towards -200 and 320.
    const Case cases[] = {
        {1, 1, 82, -200}, {1, 2, -200, 82}, {1, 3, 320, 82}, {1, 4, 82, 320},
        {2, 1, 83, 320},  {2, 2, 320, 83},
        {3, 1, 17, -170}, {3, 2, -170, 17}, {3, 3, 17, 98},
        {4, 1, 17, 152},  {4, 2, 152, 320}, {4, 3, 320, 152},
    };
    for (const Case& c : cases) {
        MenuWindow& w = open(c.state, c.sub_state, c.start, 40);
        // A slide moves 32 pixels a frame, so this is the distance divided by 32, rounded up. From
        // 17 to 98 is 81 pixels: (81 + 31) / 32 = 3 frames, of 32, 32 and a last short step of 17.
        // From 82 to -200 is 282 pixels, or 9 frames.
        const int frames = (std::abs(c.end - c.start) + 31) / 32;
        for (int f = 1; f < frames; f++) {
            frame();
            ASSERT_EQ(w.sub_state, c.sub_state) << int(c.state) << "/" << int(c.sub_state) << " frame " << f;
        }
        // The last frame must both land exactly on the end, without overshooting, and clear the
        // sub-state. Callers can then take sub-state 0 to mean that the panel is at rest.
        frame();
        EXPECT_EQ(w.x, c.end) << int(c.state) << "/" << int(c.sub_state);
        EXPECT_EQ(w.sub_state, 0) << int(c.state) << "/" << int(c.sub_state);
        EXPECT_EQ(w.y, 40);
        sys_close_all_menu_windows();
    }
    // The cursor and the yes/no box have no moves.
    for (uint8_t state : {0, 5}) {
        // A sub-state these panels do not know is left as it is: neither the position nor the
        // value 1 changes.
        MenuWindow& w = open(state, 1, 30, 40);
        frame();
        EXPECT_EQ(w.x, 30);
        EXPECT_EQ(w.sub_state, 1);
        sys_close_all_menu_windows();
    }
}

TEST_F(BattleListsTest, ItemListGreysByCheckKindOrWhollyAndCountsKeyItemsOutOf32) {
    sys_add_item(0, 5, 3);
    sys_add_item(0, 6, 1);
    g_item_records[5].use_flags = 2;  // usable in battle
    g_item_records[6].use_flags = 1;  // field only
    // Rows start 26 pixels below the window's top and are 13 apart, so with y = 10 row 0 is at 36
    // and row 1 at 49. The cursor row and the picked row are drawn two pixels higher, which gives
    // the 47 and 34 expected below.
    MenuWindow& w = open(BL_ITEMS, 0, 82, 10);
    w.bytes[BL_P0] = ITEM_CHECK_BATTLE_USE;
    w.bytes[BL_P4] = 1;    // cursor on the field-only item
    w.bytes[BL_P5] = 0;    // picked: the bright one
    Lines t = frame();
    EXPECT_TRUE(has(t, item_line(89, 36, TEXT_GREYED, 0, 5, 3, false)));      // the picked row's shadow
    EXPECT_TRUE(has(t, item_line(89, 34, TEXT_HIGHLIGHT, 0, 5, 3, false)));   // lifted two pixels
    EXPECT_TRUE(has(t, item_line(89, 47, TEXT_GREYED, 0, 6, 1, true)));
    // The number counts entries and not pieces: three of item 5 and one of item 6 make 2, not 4.
    EXPECT_TRUE(has(t, ascii(82 + 85, 10 + 122, TEXT_NORMAL, "  2/128")));
    // Titles are centred by moving right 6 pixels for each character short of 13. A title counted
    // as 7 characters would start at 82 + 6 * 6 = 118.
    EXPECT_TRUE(has(t, text_at(82 + 6 * (13 - sys_count_name_chars(g_panel_titles[0])), 17, TEXT_NORMAL,
                               g_panel_titles[0])));

    w.bytes[BL_P1] = 1;  // the whole list greyed
    t = frame();
    // Greying the whole list overrides the use check: item 5 passes that check and is still drawn
    // greyed, though the picked row keeps its highlight colour.
    EXPECT_TRUE(has(t, item_line(89, 34, TEXT_HIGHLIGHT, 0, 5, 3, true)));
    EXPECT_FALSE(has(t, item_line(89, 34, TEXT_HIGHLIGHT, 0, 5, 3, false)));
    EXPECT_TRUE(has(t, ascii(82 + 85, 10 + 122, TEXT_GREYED, "  2/128")));
    EXPECT_TRUE(has(t, text_at(82 + 6 * (13 - sys_count_name_chars(g_panel_titles[0])), 17, TEXT_GREYED,
                               g_panel_titles[0])));

    sys_add_key_item(3);
    w.bytes[BL_P1] = 0;
    // Category 4 holds the key items, which have their own limit of 32. The count must stay at the
    // same height as for the other categories, so the second check makes sure none is drawn 24
    // pixels lower.
    w.bytes[BL_P2] = 4;
    t = frame();
    EXPECT_TRUE(has(t, ascii(82 + 85, 10 + 122, TEXT_NORMAL, "  1/ 32")));
    EXPECT_FALSE(has(t, ascii(82 + 85, 10 + 146, TEXT_NORMAL, "  1/ 32")));
}

TEST_F(BattleListsTest, ItemListShowsSevenRowsAndAnEighthWhileScrolling) {
    for (uint8_t id = 1; id <= 10; id++) sys_add_item(0, id, 1);
    MenuWindow& w = open(BL_ITEMS, 0, 0, 0);
    // 255 matches no row. A picked row is drawn twice, shadow and text, and its second icon would
    // upset the count.
    w.bytes[BL_P4] = w.bytes[BL_P5] = 255;
    // One item icon per row drawn, at the rows' x.
    auto rows = [](const Lines& t) {
        return std::count_if(t.begin(), t.end(), [](const std::string& l) {
            return l.find(" sprite8 ") != std::string::npos && l.find(" (7,") != std::string::npos;
        });
    };
    EXPECT_EQ(rows(frame()), 7);
    // The scroll word is nonzero while the list moves. During that time a row is partly out at one
    // end and another partly in at the other, so eight are drawn. When the word reaches 0 the
    // first visible row has gone from 0 to 1 and seven are drawn again.
    w.word[BL_W1] = 0x10;  // one row down
    EXPECT_EQ(rows(frame()), 8);
    while (w.word[BL_W1]) frame();
    EXPECT_EQ(w.bytes[BL_P3], 1);
    EXPECT_EQ(rows(frame()), 7);
}

TEST_F(BattleListsTest, AHeaderMarkShowsItsPieceForFourFramesThenIsCleared) {
    // The marked pieces are layouts of their own, told apart by their glyph.
    g_panel_frames[PANEL_FRAME_INVENTORY_RIGHT + 1].entries[0] = FrameLayoutEntry{18, 0, 46};
    g_panel_frames[PANEL_FRAME_ABILITY_RIGHT + 1].entries[0] = FrameLayoutEntry{18, 0, 46};
    auto marked = [](const Lines& t, int x) {
        // The entry's column 18 lies 18 * 8 = 144 pixels right of the window. Position and glyph
        // coordinates must be found in the same line, so another piece using that glyph elsewhere
        // does not count.
        const std::string at = " (" + std::to_string(x + 144) + ",0,";
        const std::string uv = "uv=" + std::to_string(g_frame_glyphs_1[46].u) + "," + std::to_string(g_frame_glyphs_1[46].v);
        return std::any_of(t.begin(), t.end(), [&](const std::string& l) {
            return l.find(at) != std::string::npos && l.find(uv) != std::string::npos;
        });
    };
    MenuWindow& items = open(BL_ITEMS);
    items.word[BL_W0] = 49;
    // 49 is 0x31: the low digit names the mark and the high digit counts down. The frame that
    // finds 0x01 still draws the marked piece and then clears the whole value, so the mark shows
    // for four frames and the fifth is plain.
    const uint16_t after[5] = {0x21, 0x11, 0x01, 0, 0};
    for (int f = 0; f < 5; f++) {
        EXPECT_EQ(marked(frame(), 0), f < 4) << "frame " << f + 1;
        EXPECT_EQ(items.word[BL_W0], after[f]);
    }
    sys_close_all_menu_windows();
    MenuWindow& abilities = open(BL_ABILITIES);
    // The ability list runs the same countdown in a byte parameter where the item list uses a
    // word.
    abilities.bytes[BL_P1] = 49;
    for (int f = 0; f < 5; f++) {
        EXPECT_EQ(marked(frame(), 0), f < 4) << "frame " << f + 1;
        EXPECT_EQ(abilities.bytes[BL_P1], after[f]);
    }
}

TEST_F(BattleListsTest, AbilityListGreysByTheBattleContextAndShowsTheWornAccessorysCost) {
    h.ability(40) = AbilityRecord{{}, 2, 1, 9, 0, 0x0004, 0};   // battle, AP 9
    h.ability(41) = AbilityRecord{{}, 1, 1, 4, 0, 0x0001, 0};   // field only
    h.ability(42) = AbilityRecord{{}, 2, 1, 50, 0, 0x0001, 0};  // too dear even halved
    // The list reads abilities and accessories from the party actor's battle copy, so the test
    // writes them there and leaves the stored character record alone.
    CharacterRecord& copy = g_party_actors[0].character;
    copy.abilities[1][0] = 40;
    copy.abilities[1][1] = 41;
    copy.abilities[1][2] = 42;
    copy.accessories[0] = 26;  // halves the cost
    MenuWindow& w = open(BL_ABILITIES, 0, 83, 10);
    w.bytes[BL_P0] = ABILITY_CONTEXT_BATTLE;
    w.bytes[BL_P2] = 0;
    w.bytes[BL_P3] = 1;
    w.bytes[BL_P4] = 1;
    w.bytes[BL_P5] = 255;
    const Lines t = frame();
    auto line = [](int y, uint8_t colour, uint8_t id, uint8_t cost, bool greyed) {
        return text_trace_of([&] {
            sys_draw_ability_line(90, static_cast<int16_t>(y), colour, sys_ability_icon(sys_ability_level(id)),
                                  btl_ability_record(id)->name, cost, greyed);
        });
    };
    // Halved costs round up: 9 becomes 5. 4 becomes 2 and 50 becomes 25, still more than the
    // member's 20 AP, so the last row is greyed for its cost and the middle one for its field-only
    // use.
    EXPECT_TRUE(has(t, line(36, TEXT_NORMAL, 40, 5, false)));
    EXPECT_TRUE(has(t, line(47, TEXT_GREYED, 41, 2, true)));   // the cursor row, lifted
    EXPECT_TRUE(has(t, line(62, TEXT_GREYED, 42, 25, true)));
    const uint8_t* title = g_panel_titles[PANEL_TITLE_ABILITY + 1];
    EXPECT_TRUE(has(t, text_at(83 + 6 * (13 - sys_count_name_chars(title)), 17, TEXT_NORMAL, title)));

    w.word[BL_E0] = 1;  // the dragon forms' list
    const Lines dragon = frame();
    const uint8_t* forms = g_battle_list_table.dragon_title;
    EXPECT_TRUE(has(dragon, text_at(83 + 6 * (13 - sys_count_name_chars(forms)), 17, TEXT_NORMAL, forms)));
    EXPECT_FALSE(has(dragon, text_at(83 + 6 * (13 - sys_count_name_chars(title)), 17, TEXT_NORMAL, title)));
}

TEST_F(BattleListsTest, EquipmentPanelPreviewsUnlessBit0AndPublishesOnlyBattleUsableIds) {
    g_weapon_records[3].attack = 12;
    g_accessory_records[7].use_flags = 2;  // usable in battle
    CharacterRecord& r = record(1);
    r.weapon = 3;
    r.accessories[0] = 7;
    r.accessories[1] = 8;
    sys_recalc_character_stats(&r);
    // Six ids in slot order: the weapon, three pieces of armour, two accessories. It is static,
    // and the window keeps only a pointer to it, so it must outlive the frames that read it.
    static uint8_t ids[6] = {0, 0, 0, 0, 7, 8};  // the weapon taken off
    uint8_t codes[4];
    uint16_t values[4];
    sys_preview_equipment(g_character_slot_of_id[1], ids, codes, values);
    // Makes sure the setup really lowers the first value. Otherwise the colour checks below would
    // be looking for the wrong attribute.
    ASSERT_EQ(codes[0], 2);  // lower
    MenuWindow& w = open(BL_EQUIPMENT, 0, 17, 20);
    w.bytes[BL_P4] = 1;
    w.bytes[BL_P2] = 4;
    w.bytes[BL_P3] = 255;
    w.list = ids;
    char value[8];
    std::snprintf(value, sizeof value, "%3u", values[0]);
    Lines t = frame();
    EXPECT_TRUE(has(t, ascii(17 + 89, 48, 2, value)));  // lower, in code 2's attribute
    EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const std::string& l) {
                  return l.find(" (98,") != std::string::npos && l.find("uv=152,224") != std::string::npos;
              }),
              4);  // four markers, all in column 19 of row 28
    EXPECT_EQ(w.word[BL_W0], 0);  // without bit 1 nothing is published

    w.bytes[BL_P5] = BL_EQUIP_NO_PREVIEW | BL_EQUIP_BATTLE_USE;
    t = frame();
    EXPECT_FALSE(has(t, ascii(17 + 89, 48, 2, value)));
    EXPECT_EQ(w.word[BL_W0], 7);
    // Rows start at 20 + 85 = 105 and are 13 apart: row 4, under the cursor, is at 157 less the
    // two pixels of lift, and row 5 at 170. The weapon row shows the worn weapon 3 although the
    // preview ids hold 0 there.
    EXPECT_TRUE(has(t, item_line(24, 20 + 85 + 13 * 4 - 2, TEXT_NORMAL, 3, 7, 1, false)));
    EXPECT_TRUE(has(t, item_line(24, 20 + 85 + 13 * 5, TEXT_GREYED, 3, 8, 1, true)));
    EXPECT_TRUE(has(t, item_line(24, 20 + 85, TEXT_GREYED, 1, 3, 1, true)));
    // Moving to an accessory that battle cannot use must set the published id back to 0, so the 7
    // of the row before cannot be taken for the current choice.
    w.bytes[BL_P2] = 5;  // not usable in battle
    frame();
    EXPECT_EQ(w.word[BL_W0], 0);
}

TEST_F(BattleListsTest, ArmourCandidatesAreOnlyWearablePiecesOfTheSlotsKind) {
    for (int id : {3, 4, 5, 6}) {
        // Armour 6 can be worn by no class and armour 4 is of another kind, so only 3 and 5 may be
        // offered. Each count equals its id, which shows that ids and counts stay paired when the
        // list is built.
        g_armour_records[id].class_mask = id == 6 ? 0 : 0xFF;
        g_armour_records[id].icon = id == 4 ? 2 : 3;
        sys_add_item(2, static_cast<uint8_t>(id), static_cast<uint8_t>(id));
    }
    // The work lists start full of rubbish, so the zero checks below prove that the handler clears
    // everything after the last candidate.
    std::memset(g_battle_list_work_ids, 0xEE, sizeof g_battle_list_work_ids);
    std::memset(g_battle_list_work_counts, 0xEE, sizeof g_battle_list_work_counts);
    MenuWindow& w = open(BL_CANDIDATES, 0, 152, 10);
    w.bytes[BL_P1] = 2;  // slot 2: icon kind 3
    w.bytes[BL_P3] = 1;
    w.bytes[BL_P4] = 0;
    const Lines t = frame();
    // The handler writes back the slot's item category and the id under the cursor, here row 1,
    // armour 5.
    EXPECT_EQ(w.bytes[BL_P0], 2);
    EXPECT_EQ(w.bytes[BL_P5], 5);
    EXPECT_EQ(g_battle_list_work_ids[0], 3);
    EXPECT_EQ(g_battle_list_work_counts[0], 3);
    EXPECT_EQ(g_battle_list_work_ids[1], 5);
    EXPECT_EQ(g_battle_list_work_counts[1], 5);
    for (int e = 2; e < BL_WORK_SIZE; e++) ASSERT_EQ(g_battle_list_work_ids[e] | g_battle_list_work_counts[e], 0) << e;
    EXPECT_TRUE(has(t, ascii(152 + 85, 10 + 122, TEXT_NORMAL, "  2/128")));
    EXPECT_TRUE(has(t, item_line(159, 47, TEXT_HIGHLIGHT, 2, 5, 5, false)));
    // Accessories: both accessory slots share one category and need no kind.
    w.bytes[BL_P1] = 5;
    // There are no accessories in the inventory, so the first entry must become 0. An id left from
    // the armour list would show that the list had not been rebuilt.
    frame();
    EXPECT_EQ(w.bytes[BL_P0], 3);
    EXPECT_EQ(g_battle_list_work_ids[0], 0);
}

TEST_F(BattleListsTest, YesNoBoxGreysTheButtonNotChosen) {
    const uint8_t* yes = g_battle_list_table.yes_label;
    const uint8_t* no = g_battle_list_table.no_label;
    MenuWindow& w = open(BL_YES_NO, 0, 100, 50);
    // With no answer yet, neither button is greyed. With answer 1, only yes is.
    w.bytes[BL_P3] = 255;  // -1: none yet
    Lines t = frame();
    EXPECT_TRUE(has(t, text_at(110, 53, TEXT_NORMAL, yes)));
    EXPECT_TRUE(has(t, text_at(158, 53, TEXT_NORMAL, no)));
    w.bytes[BL_P3] = 1;
    t = frame();
    EXPECT_TRUE(has(t, text_at(110, 53, TEXT_GREYED, yes)));
    EXPECT_TRUE(has(t, text_at(158, 53, TEXT_NORMAL, no)));
}

TEST_F(BattleListsTest, ABattleListTableWithABadCountOrAnEndMarkOrnamentIsRefusedByName) {
    TempDir dir;
    ASSERT_TRUE(tbl_write_sample_tables(dir.path()));
    const std::string prefix = g_drive_prefix;
    g_drive_prefix = dir.path() + "/";
    // A null result means every table loaded; otherwise the loader returns the name of the file it
    // refused. This first load shows the sample tables are good, so a later refusal comes from the
    // one file changed.
    EXPECT_EQ(app_load_program_tables(), nullptr);
    BattleListTable r = g_battle_list_table;
    // The file wants exactly one record. Two copies of a good one leave the count as the only
    // thing wrong.
    TableBuilder two(sizeof r);
    two.add(r);
    two.add(r);
    ASSERT_TRUE(two.write(dir.path() + "/TABLES/BTLLIST.TBL"));
    EXPECT_STREQ(app_load_program_tables(), BATTLE_LIST_TABLE_FILE);
    // The end mark closes a frame layout, so it cannot serve as the glyph of an ornament. The
    // record is a copy, which lets the last check show that a refused file does not overwrite the
    // table in memory.
    r.ornaments[1].glyph = FRAME_LAYOUT_END;
    TableBuilder bad(sizeof r);
    bad.add(r);
    ASSERT_TRUE(bad.write(dir.path() + "/TABLES/BTLLIST.TBL"));
    EXPECT_STREQ(app_load_program_tables(), BATTLE_LIST_TABLE_FILE);
    EXPECT_NE(g_battle_list_table.ornaments[1].glyph, FRAME_LAYOUT_END);  // the loaded one stays
    g_drive_prefix = prefix;
}

}  // namespace
