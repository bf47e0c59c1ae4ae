/*
 * Checks the way from one area to the next: finding an exit, requesting the change, choosing the
 * music and loading the new area. The fixture fills a temporary data folder, zeroes the shared
 * game state and resets the doubles, which stand in for field and story code and log their calls
 * as text. A test installs its area table with load(), sets the globals the code reads, calls one
 * sys_ function and compares the globals and the logs. The order of the log entries is part of
 * what is checked. The last test runs the loader in a thread, because that load must not come
 * back.
 */
#include "core/flow/area_change.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "areas/areas.h"
#include "core/party/characters.h"
#include "core/data/data_files.h"
#include "core/data/flags.h"
#include "core/data/mode_state.h"
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "core/data/table_file.h"
#include "core/ui/text.h"
#include "field/field.h"
#include "field/party/party_actor.h"
#include "field/actors/view.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/packets.h"
#include "platform/threads.h"
#include "support/doubles/area_code_doubles.h"
#include "support/kits/area_files_kit.h"
#include "support/kits/field_kit.h"
#include "support/kits/packet_trace.h"
#include "support/doubles/gameloop_doubles.h"
#include "support/doubles/service_doubles.h"
#include "support/doubles/story_doubles.h"
#include "support/builders/dat_writer.h"
#include "support/builders/table_builder.h"
#include "support/files/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

constexpr uint16_t k_area = 12;
constexpr uint16_t k_other = 13;

// The placement script's double records elsewhere: the hook notes whether it ran first.
void entry_hook() {
    // The log is tested for emptiness first because back() on an empty vector is undefined.
    const bool placed = !g_service_double_calls.empty() && g_service_double_calls.back() == "fld_run_placement_script";
    g_gameloop_calls.push_back(placed ? "placement script, entry hook" : "entry hook");
}
const AreaCodeTables k_area_code = {nullptr, 0, nullptr, 0, entry_hook};

// Direction 1 runs along z and 0 along x, covering `length` cells from (x, z). Both destination
// words are fixed; they are in 1/256 of a cell, so 0x0480 is 4.5 cells, or 0x48000 as a position.
AreaExitRecord exit_run(uint8_t x, uint8_t z, uint8_t direction, uint8_t length, uint16_t to,
                        uint8_t entry = 0) {
    return AreaExitRecord{x, z, to, 0x0480, 0x06C0, direction, length, entry, 0};
}

// The game thread of a load that stops: it would note a return.
bool g_load_returned;
// A thread's entry function takes no arguments, so the area to load and the outcome pass through
// globals.
uint16_t g_stopping_area;
void load_the_stopping_area() {
    sys_load_area(g_stopping_area, 0x48000, 0x6C000, 0);
    g_load_returned = true;
    plat_thread_exit();
}
const char* g_screen_lines[2];
// Draws the reference picture for the fatal file screen. The loop has no end: it draws once per
// pass, sleeps, and goes away only with plat_reset_threads.
void draw_the_screen_lines() {
    for (;;) {
        sys_draw_ascii_small(160, 100, 0, g_screen_lines[0]);
        sys_draw_ascii_small(160, 116, 0, g_screen_lines[1]);
        plat_thread_sleep(1);
    }
}

class AreaChangeTest : public ::testing::Test {
protected:
    TempDir dir;

    void SetUp() override {
        ASSERT_TRUE(plat_select_backend("headless"));
        plat_headless_reset();
        ASSERT_TRUE(tbl_write_sample_tables(dir.path()));
        ASSERT_TRUE(kit_write_area_files(dir.path()));
        g_drive_prefix = dir.path() + "/";
        gameloop_doubles_reset();
        story_doubles_reset();
        g_service_double_calls.clear();
        sys_reset_sound_driver();
        std::memset(&g_game_state, 0, sizeof g_game_state);
        std::memset(&g_event_scene_state, 0, sizeof g_event_scene_state);
        std::memset(g_area_code_double, 0, sizeof g_area_code_double);
        std::memset(g_party_actors, 0, sizeof g_party_actors);
        // Must follow the memset of the table above, which would wipe the entry. The other areas
        // keep a null pointer and so have no code of their own.
        g_area_code_double[k_area] = &k_area_code;
        // No area is loaded yet, so the first load of k_area counts as a new one and takes its
        // data from the tables. With k_area here it would be treated as a warp inside the area.
        g_area_number = AREA_NONE;
        g_area_music = MUSIC_NONE;
        g_current_music = MUSIC_NONE;
        g_player_flags = 0;
        g_party_count = 1;
        g_mode_request = REQUEST_AREA_CHANGE;
    }
    void TearDown() override {
        plat_close_all_files();
        g_drive_prefix.clear();
        g_party_count = 0;
        g_field_flags = 0;
    }
    // Replaces the sample AREAS.TBL and reads it in. Call it before a load, a request or an exit
    // search, since these work on the tables it installs.
    void load(const AreaTableBuilder& b) {
        const std::vector<uint8_t> bytes = b.table().bytes();
        FILE* f = std::fopen((dir.path() + "/TABLES/AREAS.TBL").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        ASSERT_EQ(fld_load_area_tables(), nullptr);
    }
    // Area k_area with flags 0x10 and a region of zone 6 around the cell (4, 6).
    AreaTableBuilder plain_areas() {
        AreaTableBuilder b;
        // The region spans cells 0 to 255 both ways and names music 255, none, so each cell of
        // each area finds at least this one.
        for (AreaSpec& a : b.areas) a.encounter_regions = {EncounterRegion{0, 0, 255, 255, 0, 0, 255, 0}};
        b[k_area].area_flags = 0x10;
        // Regions are searched from the front, so the special one goes before the catch-all, which
        // would otherwise match cell (4, 6) first and hide zone 6 and music 30.
        b[k_area].encounter_regions.insert(b[k_area].encounter_regions.begin(),
                                           EncounterRegion{4, 6, 4, 6, 0, 6, 30, 0});
        return b;
    }
    void write_zone_music(const TableBuilder& t) {
        ASSERT_TRUE(t.write(dir.path() + "/TABLES/ZONEMUS.TBL"));
    }
};

TEST_F(AreaChangeTest, TheLoaderRunsItsStepsInOrderAndLoadsAnAreaOnlyOnce) {
    load(plain_areas());
    g_area_music = 30;
    g_view_target_x = 0x40000;
    g_view_target_z = 0x60000;
    g_area_entry_zone = 2;
    sys_set_flag(g_global_flags, 28);
    sys_load_area(k_area, 0x48000, 0x6C000, 3);

    // The double logs positions in decimal: 294912 is 0x48000 and 442368 is 0x6C000, the
    // coordinates passed to the load.
    EXPECT_EQ(g_gameloop_calls,
              (Lines{"fld_clear_all_effects", "fld_place_party_at_entry(294912,442368,3)",
                     "fld_init_map", "fld_apply_area_lighting", "placement script, entry hook",
                     "evt_run_module", "fld_start_party_after_load"}));
    EXPECT_EQ(g_area_number, k_area);
    EXPECT_EQ(g_area_flags, 0x10);
    EXPECT_EQ(g_prev_area, AREA_NONE);
    EXPECT_EQ(g_prev_area_zone, 2);
    EXPECT_EQ(g_prev_view_x, 0x40000);
    // The position 0x48000, 0x6C000 lies in cell (4, 6), whose region has zone 6; the old value 2
    // has moved to g_prev_area_zone.
    EXPECT_EQ(g_area_entry_zone, 6);
    EXPECT_EQ(g_event_module_state, 1);
    EXPECT_EQ(sys_test_flag(g_global_flags, 28), 0);

    // Again into the same area (a warp inside it): the scripts and the hook run again, the
    // area's flags are not read again.
    g_gameloop_calls.clear();
    // A value the table does not hold (it says 0x10): if the second load read the area's flags
    // again, 0x01 would be overwritten.
    g_area_flags = 0x01;
    g_area_music = MUSIC_NONE;
    g_current_music = 30;
    sys_load_area(k_area, 0x48000, 0x6C000, 3);
    EXPECT_EQ(g_current_music, MUSIC_NONE);
    EXPECT_EQ(g_area_flags, 0x01);
    EXPECT_EQ(g_prev_area, k_area);
    EXPECT_EQ(gameloop_count("placement script, entry hook"), 1);
}

// The step is not plainly one up: 15 goes to 17, passing over 16, the module the attract demo
// selects at boot. Module 19 is the last and stays, and without bit 0x80 in the scene flags
// nothing is selected.
TEST_F(AreaChangeTest, TheStoryModuleAdvancesOnTheLoadWhenAskedAndNeverPast19) {
    load(plain_areas());
    struct Case {
        int8_t module;
        uint8_t scene_flags;
        int selected;  // -1 none
    } cases[] = {{3, 0x80, 4}, {15, 0x80, 17}, {18, 0x80, 19}, {19, 0x80, -1}, {3, 0x00, -1}};
    for (const Case& c : cases) {
        gameloop_doubles_reset();
        g_event_module = c.module;
        g_event_scene_flags = c.scene_flags;
        g_mode_request = REQUEST_AREA_CHANGE;
        sys_load_area(k_area, 0, 0, 0);
        // The load logs its other steps too, so the selections are filtered out; comparing whole
        // lists also catches a module selected twice.
        Lines selects;
        for (const std::string& l : g_gameloop_calls)
            if (l.rfind("evt_select_module", 0) == 0) selects.push_back(l);
        const Lines want = c.selected < 0 ? Lines{}
                                          : Lines{"evt_select_module(" + std::to_string(c.selected) + ")"};
        EXPECT_EQ(selects, want) << int(c.module);
    }
}

TEST_F(AreaChangeTest, ExitRunsMatchAlongXOrZAndConditionalExitsFallBackToTheDefault) {
    AreaTableBuilder b = plain_areas();
    b[k_area].exits = {
        exit_run(10, 20, 1, 3, 40, 0x35),   // along z: (10, 20) .. (10, 22)
        exit_run(30, 5, 0, 2, 41),          // along x: (30, 5), (31, 5)
        exit_run(50, 50, 0, 0, 42),         // length 0: nothing
        AreaExitRecord{60, 60, AREA_EXIT_CONDITIONAL, 0, 0, 0, 1, 0, 0},
    };
    // Alternatives are tried in order, each with a module and a flag number; the last one is the
    // default and its flag fields are not used.
    b[k_area].exit_alternatives = {{ExitAlternative{70, 0x100, 0x200, 2, 9, 1, 0},
                                    ExitAlternative{71, 0x300, 0x400, 19, 40, 2, 0},
                                    ExitAlternative{72, 0x0580, 0x0600, 0, 0, 0x83, 0}}};
    load(b);
    g_area_number = k_area;
    struct Cell {
        int16_t x, z;
        int found_area;  // -1 no exit
    } cells[] = {{10, 20, 40}, {10, 21, 40}, {10, 22, 40}, {10, 23, -1}, {10, 19, -1},
                 {11, 20, -1}, {30, 5, 41},  {31, 5, 41},  {32, 5, -1},  {30, 6, -1},
                 {50, 50, -1}, {60, 60, 72}};
    for (const Cell& c : cells) {
        // 999 is no area of the table, so finding it afterwards shows that a search without a hit
        // leaves the destination alone. The function returns 0 for a hit and 1 for none.
        g_next_area = 999;
        EXPECT_EQ(sys_find_area_exit(c.x, c.z), c.found_area < 0 ? 1 : 0) << c.x << "," << c.z;
        EXPECT_EQ(g_next_area, c.found_area < 0 ? 999 : c.found_area) << c.x << "," << c.z;
    }
    // The along-z exit: destination words to half cells, the entry's door bits apart.
    sys_find_area_exit(10, 21);
    EXPECT_EQ(g_next_area_x, 0x48000);
    EXPECT_EQ(g_next_area_z, 0x68000);  // 0x06C0: the low bits are dropped
    // The entry byte 0x35 is split: the low four bits give index 5, and the 3 above them is the
    // door kind.
    EXPECT_EQ(g_area_entry_index, 0x05);
    EXPECT_EQ(g_exit_door_kind, 3);
    // All alternatives' flags clear: the default, its entry masked to 0x8F.
    sys_find_area_exit(60, 60);
    EXPECT_EQ(g_next_area_x, 0x58000);
    // 0x83 & 0x8F is 0x83: bit 7 survives the mask, and a load takes it as the sign to run a cast
    // script instead of an entrance.
    EXPECT_EQ(g_area_entry_index, 0x83);
    // Flag 9 of module 2's block picks the first; flag 40 of module 19 reaches the global flags.
    sys_set_flag(g_module_flag_blocks[19], 40);
    sys_find_area_exit(60, 60);
    EXPECT_EQ(g_next_area, 71);
    // The flag of the second alternative is still set, so getting 70 shows that the first match
    // wins.
    sys_set_flag(g_module_flag_blocks[2], 9);
    sys_find_area_exit(60, 60);
    EXPECT_EQ(g_next_area, 70);
    EXPECT_EQ(g_mode_request, REQUEST_AREA_CHANGE);  // from SetUp: the search requests nothing
}

TEST_F(AreaChangeTest, ARequestPicksTheTransitionAndTheCellsMusic) {
    AreaTableBuilder b = plain_areas();
    // Cell (1, 1) of area 16: music row 0 of the sample ZONEMUS.TBL (flag 40 of module 0 plays
    // 20, else the default 21); cell (2, 2): row 1, only its default 22.
    b[16].encounter_regions.insert(b[16].encounter_regions.begin(),
                                   {EncounterRegion{1, 1, 1, 1, 0, 0, 0, 1},
                                    EncounterRegion{2, 2, 2, 2, 0, 0, 1, 1},
                                    EncounterRegion{3, 3, 3, 3, 0, 0, 9, 1}});
    load(b);
    ASSERT_EQ(sys_load_zone_music_table(), nullptr);
    // Cleared so that the first case shows the request setting it.
    g_mode_request = REQUEST_NONE;
    // Cells come from the upper 16 bits of a position: 0x4FFFF is still cell 4, while 0x50000 is
    // cell 5 and falls to the catch-all region.
    struct Case {
        uint16_t area;
        int32_t x, z;
        bool flag_40;
        uint16_t player_flags;
        uint8_t transition, music;
    } cases[] = {
        {k_area, 0x4FFFF, 0x60000, false, 0, 1, 30},   // region music
        {k_area, 0x50000, 0x60000, false, 0, 1, 255},  // the area's last region
        {16, 0x10000, 0x10000, false, 0, 11, 21},
        {16, 0x10000, 0x10000, true, 0, 11, 20},
        {16, 0x20000, 0x20000, true, 0, 11, 22},
        {16, 0x30000, 0x30000, false, 0, 11, 255},     // a row past the table: none
        {152, 0, 0, false, 0, 11, 255},
        {17, 0, 0, false, 0, 1, 255},
        {k_area, 0x4FFFF, 0x60000, false, 0x80, 1, 44},  // the music goes on
    };
    for (const Case& c : cases) {
        // Flag 40 is bit 0 of byte 5, as 40 / 8 = 5 with no remainder.
        g_module_flag_blocks[0][5] = c.flag_40 ? 1 : 0;
        g_player_flags = c.player_flags;
        // 44 is in none of the tables, so it can turn up as the area's music only when player flag
        // 0x80 carries the current music over.
        g_current_music = 44;
        sys_request_area_change(c.area, c.x, c.z, 7);
        EXPECT_EQ(g_area_transition, c.transition) << c.area;
        EXPECT_EQ(g_area_music, c.music) << c.area << " " << c.x;
        EXPECT_EQ(g_mode_request, REQUEST_AREA_CHANGE);
        EXPECT_EQ(g_area_entry_index, 7);
    }
}

TEST_F(AreaChangeTest, ADamagedZoneMusicTableIsRefusedByName) {
    // Builds a table of one row. An offset of 1 is a marker for "where the data really went";
    // other values are written as they are, to make bad pointers.
    auto table = [](uint32_t offset, uint8_t count, std::vector<uint8_t> data) {
        TableBuilder t(8);
        const uint32_t at = t.add_data(data.data(), static_cast<uint32_t>(data.size()));
        uint8_t* r = t.add_record();
        const uint32_t o = offset == 1 ? at : offset;
        std::memcpy(r, &o, 4);
        r[4] = count;
        return t;
    };
    // The good row pairs a count of 1 with two entries of three bytes, a conditional one and the
    // default; a count of 5 asks for more than the file holds. Offset 0 needs a refusal of its own
    // here, because sys_table_span_ok accepts it. The middle byte is the module, and 20 is one
    // past the last.
    struct Case {
        const char* what;
        TableBuilder t;
        bool good;
    } cases[] = {
        {"good", table(1, 1, {1, 0, 0, 2, 0, 0}), true},
        {"entries past the end", table(1, 5, {1, 0, 0, 2, 0, 0}), false},
        {"no list", table(0, 0, {1, 0, 0}), false},
        {"module 20", table(1, 0, {1, 20, 0}), false},
        {"offset in the header", table(4, 0, {1, 0, 0}), false},
    };
    for (Case& c : cases) {
        write_zone_music(c.t);
        const char* refused = sys_load_zone_music_table();
        // The loader returns null on success, and a std::string can't be built from null, so null
        // becomes the empty string.
        EXPECT_EQ(std::string(refused ? refused : ""), c.good ? "" : ZONE_MUSIC_TABLE_FILE) << c.what;
        plat_close_all_files();
    }
}

TEST_F(AreaChangeTest, TheEntranceFollowsTheExitTakenAndMasksTheFollowers) {
    load(plain_areas());
    // Field flags 0x80, 0x100 and 0x200 lead to kinds 1, 2 and 3. With none of them a party of two
    // or more gets kind 0, and a single member gets no entrance. The flags left over depend on
    // party size: 0x1E for three and 0x1A for two after an exit move, the difference being 0x04
    // for the third member.
    struct Case {
        uint16_t field_flags;
        uint8_t party;
        uint16_t player_flags;
        int kind;  // -1 none
        uint16_t flags_after;
    } cases[] = {
        {0x0080, 3, 0, 1, 0x001E},
        {0x0100, 2, 0, 2, 0x001A},
        {0x0200, 1, 0, 3, 0x0208},
        {0x0000, 2, 0, 0, 0x0012},
        {0x0000, 1, 0, -1, 0x0000},
        {0x1180, 3, 0x0800, -1, 0x0000},  // entrances off
    };
    for (const Case& c : cases) {
        gameloop_doubles_reset();
        // Cleared for each case, or an entrance begun by the one before would still read as active
        // where none is expected.
        g_party_entrance = {};
        g_field_flags = c.field_flags;
        g_party_count = c.party;
        g_player_flags = c.player_flags;
        g_mode_request = REQUEST_AREA_CHANGE;
        g_view_target_x = 0x40000;
        g_view_target_z = 0x60000;
        sys_load_area(k_area, 0x48000, 0x6C000, 3);
        EXPECT_EQ(g_party_entrance.active, c.kind >= 0 ? 1 : 0) << c.field_flags;
        if (c.kind >= 0) {
            EXPECT_EQ(g_party_entrance.kind, c.kind);
            EXPECT_EQ(g_party_entrance.x, 0x48000);
            // The last member of the party carries the pose, while the exit-move flag is checked
            // on the leader; with a party of one they are the same actor.
            EXPECT_EQ(g_party_actors[c.party - 1].walk.action, g_entrance_poses[c.kind]);
            EXPECT_TRUE(g_party_actors[0].party_flags & PARTY_EXIT_MOVE);
        }
        EXPECT_EQ(g_field_flags, c.flags_after) << c.field_flags;
        EXPECT_EQ(gameloop_count("fld_cell_state_on(4,6)"), c.kind == 0 ? 1 : 0);
    }

    // Entry bit 7: no entrance, the entry's cast script instead.
    gameloop_doubles_reset();
    story_doubles_reset();
    // 0x0080 with a party of three gave kind 1 above, so the missing entrance is due to bit 7 of
    // the entry alone. The entry 0x85 without that bit is script 5.
    g_field_flags = 0x0090;
    g_party_count = 3;
    sys_load_area(k_area, 0, 0, 0x85);
    EXPECT_EQ(g_party_entrance.active, 0);
    EXPECT_EQ(g_field_flags, 0x8000);
    EXPECT_EQ(g_story_calls, (Lines{"fld_run_cast_script(5)"}));
    EXPECT_EQ(g_gameloop_calls.back(), "fld_update_party_actors");
}

// An area load without a usable file stops for good on the fatal file screen naming it, with one
// line on standard error, instead of going on over the previous area's map.
TEST_F(AreaChangeTest, AnAreaWithoutAUsableFileStopsOnTheScreenNamingIt) {
    load(plain_areas());
    enum File { MISSING, DAMAGED };
    struct Case {
        const char* what;
        uint16_t area;
        File file;
        const char* headline;
        const char* name;
    };
    const Case cases[] = {
        {"missing", k_area, MISSING, "FILE NOT FOUND", "DAT\\AREA012.DAT"},
        {"damaged: a chunk past the file's end", k_area, DAMAGED, "FILE DAMAGED", "DAT\\AREA012.DAT"},
        {"past the last area (file 203 is no area's)", AREA_COUNT, MISSING, "FILE NOT FOUND", "DAT\\AREA200.DAT"},
    };
    const std::string path = dir.path() + "/DAT/AREA012.DAT";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing a file that is already gone is no error, so this works in each case, whatever
        // the one before left.
        std::filesystem::remove(path);
        if (c.file == DAMAGED) {
            // The chunk claims 64 bytes but only 3 follow, so the file opens and then proves
            // unusable.
            ASSERT_TRUE(DatWriter().raw_chunk(DAT_CHUNK_COPY, 0, 64, {1, 2, 3}).write(path));
        }
        plat_reset_threads();
        plat_init_thread_stacks();
        for (FrameBuffer& f : g_frame_buffers) plat_init_frame_buffer(&f);
        g_screen_lines[0] = c.headline;
        g_screen_lines[1] = c.name;
        // The expected packets come from drawing the two lines directly. Two passes are run and
        // the second is kept; it must not be empty, or a load that draws nothing would match it.
        plat_create_thread(1, draw_the_screen_lines);
        trace_thread_pass();
        const std::vector<std::string> expected = trace_thread_pass();
        ASSERT_FALSE(expected.empty());
        // The reference thread has to be gone before the load starts, or its text would be drawn
        // along with the loader's and the comparison would prove nothing.
        plat_reset_threads();

        plat_init_thread_stacks();
        g_area_number = AREA_NONE;
        g_mode_request = REQUEST_AREA_CHANGE;
        g_stopping_area = c.area;
        g_load_returned = false;
        g_gameloop_calls.clear();
        testing::internal::CaptureStderr();
        plat_create_thread(GAME_THREAD_SLOT, load_the_stopping_area);
        // Several passes with the same packets show that the screen stays up and the load does not
        // carry on after a frame.
        for (int frame = 0; frame < 4; frame++) EXPECT_EQ(trace_thread_pass(), expected) << frame;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(g_load_returned);
        EXPECT_EQ(gameloop_count("fld_place_party_at_entry(294912,442368,0)"), 0);  // nothing after the load ran
        EXPECT_NE(said.find(std::string(c.headline) + " " + c.name + "\n"), std::string::npos) << said;
        plat_reset_threads();  // the slot ends without unwinding: nothing on its stack needs it
    }
    // The file back: the load goes on.
    ASSERT_TRUE(kit_write_area_files(dir.path()));
    // The stopped loads may have left their area number behind; without this reset k_area could
    // pass for loaded already and its file would not be tried.
    g_area_number = AREA_NONE;
    g_mode_request = REQUEST_AREA_CHANGE;
    g_gameloop_calls.clear();
    sys_load_area(k_area, 0x48000, 0x6C000, 0);
    EXPECT_EQ(g_area_number, k_area);
    // The same text was expected zero times above; finding it once here shows that it is spelled
    // as the double logs it, so that zero meant something.
    EXPECT_EQ(gameloop_count("fld_place_party_at_entry(294912,442368,0)"), 1);
}

}  // namespace
