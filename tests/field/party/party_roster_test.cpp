/*
 * Exercises the party roster: finding and loading the model set for a group of characters, joining
 * and leaving, building the actors, and changing HP and AP. The fixture resets the shared globals
 * and gives each test an empty temporary directory as the drive, so the loading test reads files
 * it has written itself. Other tests set g_party_file by hand to pretend that a set is loaded, and
 * some place a small set in g_pl_model_data. In g_party_file the low seven bits are the set
 * number, bit 7 marks the field kind, and 255 means that nothing is loaded.
 */
#include "field/party/party_roster.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/ui/text.h"
#include "field/field.h"
#include "field/party/party_actor.h"
#include "platform/files.h"
#include "platform/packets.h"
#include "platform/threads.h"
#include "support/builders/dat_writer.h"
#include "support/kits/field_kit.h"
#include "support/kits/packet_trace.h"

namespace {

using Ids = std::array<uint8_t, 3>;
constexpr uint8_t N = 255;

// Resets the same kind of globals as the preset tests, plus what these tests add: a directory,
// model data, palette effects and threads.
class PartyRosterTest : public ::testing::Test {
protected:
    std::string root_;

    void SetUp() override {
        char dir[] = "/tmp/tarn_roster_XXXXXX";
        // mkdtemp replaces the X's in place, so dir has to be a writable array. If it fails, the
        // assertion leaves SetUp() before a path is built from it.
        ASSERT_NE(mkdtemp(dir), nullptr);
        root_ = dir;
        std::filesystem::create_directory(root_ + "/DAT");
        // The prefix needs its closing slash, because the DAT directory and file name come
        // straight after it.
        g_drive_prefix = root_ + "/";
        std::memset(&g_game_state, 0, sizeof g_game_state);
        std::memset(g_party_actors, 0, sizeof g_party_actors);
        // Clears the first 0x1000 bytes only. That is enough for the marker at 0x800 and the
        // offsets at the start, which these tests read.
        std::memset(g_pl_model_data, 0, 0x1000);
        for (int i = 0; i < CHARACTER_RECORD_COUNT; i++) g_character_records[i].character_id = static_cast<uint8_t>(i);
        // An effect slot keeps a pointer to its owner. One left over from an earlier test would
        // also be counted where the poison test expects exactly one.
        sys_reset_palette_effects();
        g_party_file = PARTY_FILE_NONE_LOADED;
        g_mode_request = 0;
        g_party_count = 0;
        for (int i = 0; i < 3; i++) g_party_members[i] = g_battle_members[i] = N;
    }
    void TearDown() override {
        // Threads end and files are closed before the directory goes, so nothing is still using it
        // when it is deleted.
        plat_reset_threads();
        plat_close_all_files();
        g_drive_prefix.clear();
        std::filesystem::remove_all(root_);
        g_current_object = nullptr;
        g_party_member_current = nullptr;
        g_mode_request = 0;
    }

    // A model-set file whose first data-image byte says which file it was.
    void put_file(int number, uint8_t marker) {
        const char* name = sys_dat_file_name(number);
        ASSERT_NE(name, nullptr) << number;
        // The marker is written 0x800 past the start of the model set, so after a load it must
        // appear at g_pl_model_data[0x800]. A failed assertion in a helper ends the helper only;
        // the calling test goes on.
        ASSERT_TRUE(DatWriter().copy(DATA_PARTY_MODEL_SET + 0x800, {marker}).write(root_ + "/DAT/" + name));
    }

    // Setting the count to 0 is enough to start again, as the next join takes the first place. Old
    // ids and actors past the new count are not cleared. The ids used with it equal their record
    // numbers, so the records need no new character_id.
    static void set_party(const std::vector<uint8_t>& ids) {
        g_party_count = 0;
        for (uint8_t id : ids) fld_join_party_member(id);
    }
    static Ids members() { return {g_party_members[0], g_party_members[1], g_party_members[2]}; }
    static Ids battle() { return {g_battle_members[0], g_battle_members[1], g_battle_members[2]}; }
};

// The search tries the set already loaded before it goes through the table, so the answer depends
// on g_party_file as well as on the ids.
TEST_F(PartyRosterTest, TheSetSearchTakesIdsInAnyOrder) {
    struct Case {
        uint8_t loaded;  // g_party_file before
        Ids ids;
        uint8_t set;
    };
    // Rows that start from 255 have no loaded set to prefer, since its low seven bits, 127, name
    // none. They show the plain table search; the others show when a loaded set wins and when it
    // is passed over.
    const Case cases[] = {
        {N, {9, 3, 4}, 12},
        {N, {4, 9, 3}, 12},
        {N, {10, 7, 2}, 11},
        {N, {7, 2, N}, 10},           // two ids: the first row that starts with them
        {N, {N, 5, 0}, 6},
        {0x80 | 2, {1, 0, N}, 2},     // the loaded set holds them: it stays, though row 0 also would
        {2, {6, N, N}, 2},            // a battle file loaded counts too
        {0x80 | 2, {0, 1, 5}, 1},     // not all in the loaded set: searched
        {N, {10, N, N}, 11},          // in no row's first place: the first row holding it
        {0x7F, {0, 3, 4}, 5},         // no set has that number: searched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.ids[0]) << "," << int(c.ids[1]) << "," << int(c.ids[2]));
        g_party_file = c.loaded;
        // With 0x80 | 2 loaded, {1, 0, 255} gives 2, the low seven bits of g_party_file. The empty
        // third place doesn't count against the match.
        EXPECT_EQ(fld_find_party_model_set(c.ids[0], c.ids[1], c.ids[2]), c.set);
    }
}

// The game thread of the fatal-screen test: it would note a return.
bool g_returned;
// Characters 3 and 1 share no set. If the search came back, the flag would record it before the
// thread ended.
void search_for_a_party_without_a_set() {
    fld_find_party_model_set(3, 1, N);
    g_returned = true;
    plat_thread_exit();
}
// Draws the reference picture: the text expected from the search, with the ids in hexadecimal and
// in rising order, so 3, 1, 255 reads 01/03/FF. It draws again after each sleep, as the lines have
// to be sent anew for each frame.
void draw_the_fatal_screen_lines() {
    for (;;) {
        sys_draw_ascii_small(160, 100, 0, "FILE NOT FOUND");
        sys_draw_ascii_small(160, 116, 0, "ID 01/03/FF");
        plat_thread_sleep(1);
    }
}

// Compares the packets of two threads: one that draws the expected lines directly and one that
// gets there through a failed search. The search never returns, so it needs a thread of its own;
// called directly, it would hang the test.
TEST_F(PartyRosterTest, APartyWithoutASetShowsTheFatalScreenForEver) {
    plat_reset_threads();
    plat_init_thread_stacks();
    for (FrameBuffer& f : g_frame_buffers) plat_init_frame_buffer(&f);
    plat_create_thread(1, draw_the_fatal_screen_lines);
    // This pass is thrown away, so the reference comes from a thread that is already going round
    // its loop.
    trace_thread_pass();
    const std::vector<std::string> expected = trace_thread_pass();
    // With an empty reference, a search that drew nothing would match it and pass.
    ASSERT_FALSE(expected.empty());
    // Frees slot 1, which the search is about to use, and stops the reference lines from being
    // drawn along with it.
    plat_reset_threads();

    g_returned = false;
    plat_init_thread_stacks();
    plat_create_thread(1, search_for_a_party_without_a_set);
    // Each of the five passes must match, the first included, so the message has to be there at
    // once and stay.
    for (int frame = 0; frame < 5; frame++) EXPECT_EQ(trace_thread_pass(), expected) << frame;
    EXPECT_FALSE(g_returned);
    // Sleeping means that the thread gives up its turn between frames and has neither ended nor
    // got stuck in a busy loop.
    EXPECT_EQ(g_thread_slots[1].state, THREAD_SLEEPING);
    plat_reset_threads();  // the slot ends without unwinding: nothing on its stack needs it
}

// Follows a load from start to end: ids to set number, set number and variant to file number, file
// number to name, and then the bytes in memory.
TEST_F(PartyRosterTest, LoadingFindsTheSetsFileByItsIds) {
    struct Case {
        Ids ids;
        uint8_t variant;
        const char* file;
        uint8_t party_file;
    };
    // A name holds the ids in rising order with 10 written as A, so {10, 2, 7} gives 27A. Variant
    // 0 has the prefix PL and adds 0x80 to g_party_file; variants 1 and 2 have BPLD and BPLU and
    // leave the bare set number.
    const Case cases[] = {
        {{3, 4, 9}, 0, "PL349.DAT", 0x80 | 12},
        {{10, 2, 7}, 0, "PL27A.DAT", 0x80 | 11},
        {{2, 7, 10}, 1, "BPLD27A.DAT", 11},
        {{0, 1, 2}, 2, "BPLU012.DAT", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Forgets the set of the row before, so that the search goes to the table and the load
        // can't be skipped.
        g_party_file = N;
        const uint8_t set = fld_find_party_model_set(c.ids[0], c.ids[1], c.ids[2]);
        const int file = fld_model_set_file_number(set, c.variant);
        EXPECT_STREQ(sys_dat_file_name(file), c.file);
        // The marker depends on the set, 0x40 + 12 = 0x4C for the first row, so loading another
        // row's file would show.
        put_file(file, static_cast<uint8_t>(0x40 + set));
        fld_load_party_model_set(c.ids[0], c.ids[1], c.ids[2], c.variant);
        EXPECT_EQ(g_pl_model_data[0x800], 0x40 + set);
        EXPECT_EQ(g_party_file, c.party_file);
        // Loaded already: asked again, nothing is read.
        g_pl_model_data[0x800] = 0;
        // The same characters in reverse order have to count as the same set. A second read would
        // bring the marker back over the zero.
        fld_load_party_model_set(c.ids[2], c.ids[1], c.ids[0], c.variant);
        EXPECT_EQ(g_pl_model_data[0x800], 0);
    }
    // The companion kind has no files and leaves g_party_file; a set past the 19 loads nothing.
    fld_load_model_set_file(4, MODEL_SET_COMPANION);
    // The last row left set 0 of variant 2, which is 0. Recording set 4 would have changed this.
    EXPECT_EQ(g_party_file, 0);
    g_party_file = N;
    fld_load_model_set_file(N & 127, MODEL_SET_FIELD);
    EXPECT_EQ(g_party_file, N);
}

// Fills the party one join at a time, then tries a fourth.
TEST_F(PartyRosterTest, JoiningBuildsTheActorAndAFourthMemberAsksForThePartyChange) {
    g_party_file = 0x80 | 1;  // 0, 1, 5
    const std::array<uint16_t, 32> colours{0x1111};
    const KitBytes set = kit_party_model_set({{}, {}, {colours}});
    // The set goes straight into memory and g_party_file names it as loaded, so no file is needed.
    std::memcpy(g_pl_model_data, set.data(), set.size());
    // A value other than 0, so that the reset done by joining can be seen.
    g_ability_list_memory[1].cursor_row = 4;
    set_party({0, 1});
    // False means that the character got a place and no party change is needed.
    EXPECT_FALSE(fld_join_party_member(5));
    EXPECT_EQ(g_party_count, 3);
    EXPECT_EQ(members(), (Ids{0, 1, 5}));
    EXPECT_EQ(battle(), (Ids{0, 1, 5}));
    EXPECT_EQ(g_ability_list_memory[1].cursor_row, 0);  // the party order starts afresh
    const PartyActor& p = g_party_actors[2];
    EXPECT_EQ(p.head.flags & OBJ_ACTIVE, OBJ_ACTIVE);
    EXPECT_EQ(p.head.slot, 2);
    // The model number is the place within the loaded set, not the character id: 5 is the third of
    // 0, 1, 5.
    EXPECT_EQ(p.head.model_id, 2);
    // Bytes 8 and 9 of the set, low byte first, hold the offset of model 2 from the start of the
    // set.
    EXPECT_EQ(p.head.sprite_data, DATA_PARTY_MODEL_SET + (g_pl_model_data[8] | g_pl_model_data[9] << 8));
    // Each place has its own strip 80 lines high, so place 2 starts at 160. The palette follows
    // the same pattern: 120 + 2 = 122.
    EXPECT_EQ(p.head.sprite_v_offset, 160);
    EXPECT_EQ(p.head.colour_table, 122);
    EXPECT_EQ(p.head.texture_page, 5);
    EXPECT_EQ(p.head.animation, 255);
    EXPECT_EQ(p.record_index, 5);
    EXPECT_EQ(p.character.character_id, 5);
    // Palette 122 lies at row 15, column 64: 122 = 15 * 8 + 2, and 2 palettes of 32 colours are
    // 64.
    EXPECT_EQ(g_clut_image[15][64], 0x1111);  // palette 0 of the member's model in palette 122
    EXPECT_TRUE(g_character_records[5].roster & ROSTER_PRESENT);

    // True means that the party was full. The caller gets the request, while the count and the
    // member list stay as they were.
    EXPECT_TRUE(fld_join_party_member(6));
    EXPECT_EQ(g_mode_request, REQUEST_PARTY_CHANGE);
    EXPECT_EQ(g_party_count, 3);
    EXPECT_EQ(members(), (Ids{0, 1, 5}));
    EXPECT_TRUE(g_character_records[6].roster & ROSTER_PRESENT);
}

// Taking out the first member makes the others move up, and what depends on the place has to be
// worked out again while the rest moves with the actor.
TEST_F(PartyRosterTest, LeavingClosesTheGapAndRenumbersTheActors) {
    g_party_file = 0x80 | 1;
    set_party({0, 1, 5});
    g_party_formation = 4;
    // Tags the actor of character 5, so that it can be recognised after it moves from place 2 to
    // place 1.
    g_party_actors[2].head.x = 0x123456;
    fld_leave_party_member(0);
    EXPECT_EQ(members(), (Ids{1, 5, N}));
    EXPECT_EQ(battle(), (Ids{1, 5, N}));
    EXPECT_EQ(g_party_count, 2);
    EXPECT_EQ(g_party_formation, 0);  // 3 or more with two members
    for (uint8_t i = 0; i < 2; i++) {
        const PartyActor& p = g_party_actors[i];
        SCOPED_TRACE(int(i));
        EXPECT_EQ(p.head.slot, i);
        EXPECT_EQ(p.head.sprite_v_offset, 80 * i);
        EXPECT_EQ(p.head.colour_table, 120 + i);
        EXPECT_EQ(p.head.animation, 255);
        // Compares a record number with an id. This holds because characters 1 and 5 use the
        // records with their own numbers.
        EXPECT_EQ(p.record_index, g_party_members[i]);
    }
    EXPECT_EQ(g_party_actors[1].head.x, 0x123456);  // the whole actor moved up
    EXPECT_EQ(g_party_actors[2].head.flags & OBJ_ACTIVE, 0);

    // The battle group closes its own gap, whatever its order.
    set_party({0, 1, 5});
    // Together with the next line this turns the battle group into {5, 1, 0}, so 1 leaves from the
    // middle of both lists but has different neighbours in each.
    g_battle_members[0] = 5;
    g_battle_members[2] = 0;
    g_party_formation = 2;
    fld_leave_party_member(1);
    EXPECT_EQ(members(), (Ids{0, 5, N}));
    EXPECT_EQ(battle(), (Ids{5, 0, N}));
    // Formation 2 is allowed with two members and stays. It falls back to 0 only when a single
    // member is left.
    EXPECT_EQ(g_party_formation, 2);
    fld_leave_party_member(5);
    EXPECT_EQ(g_party_count, 1);
    EXPECT_EQ(g_party_formation, 0);
}

// Leaving must look for the id among the party members before it changes anything.
TEST_F(PartyRosterTest, LeavingANonMemberChangesNothing) {
    g_party_file = 0x80 | 1;
    set_party({0, 1});
    // Puts 5 in the battle group without making it a member, so a search of the wrong list would
    // find it.
    g_battle_members[2] = 5;
    g_party_formation = 2;
    g_ability_list_memory[0].top_row = 3;
    const GameState before = g_game_state;
    PartyActor actors[3];
    std::memcpy(actors, g_party_actors, sizeof actors);
    // Three ways not to be a member: 5 is in the battle group only, 2 is in neither list, and 255
    // equals the mark in the empty third place, which must not count as a match.
    for (int id : {5, 2, 255}) fld_leave_party_member(static_cast<uint8_t>(id));
    EXPECT_EQ(std::memcmp(&before, &g_game_state, sizeof before), 0);
    EXPECT_EQ(std::memcmp(actors, g_party_actors, sizeof actors), 0);
    EXPECT_EQ(g_party_count, 2);
}

// The same two characters stand in opposite orders in the two groups, so the actor in place 0
// shows which group was used.
TEST_F(PartyRosterTest, BuildingTakesTheGroupsRecordsAndPoisonShowsInBattle) {
    g_party_file = 0x80 | 16;  // 5, 6, 7
    g_party_members[0] = 7;
    g_party_members[1] = 6;
    g_battle_members[0] = 6;
    g_battle_members[1] = 7;
    g_character_records[0].hp = 77;       // character 7's record
    g_character_records[6].status = 0x80;  // poisoned
    g_party_count = 2;
    // Argument 0 builds from the party members and 1 from the battle group. The count is set by
    // hand above, as no join has run.
    fld_build_party_actors(0);
    EXPECT_EQ(g_party_actors[0].character.hp, 77);
    EXPECT_EQ(g_party_actors[0].record_index, 0);
    EXPECT_EQ(g_party_actors[0].head.model_id, 2);
    // Character 6 is in place 1 here. In the field its poison gives a step counter and no palette
    // effect, which the loop below confirms.
    EXPECT_EQ(g_party_actors[1].state.party.poison_steps, 10);  // the field's status counters
    EXPECT_EQ(g_party_actors[2].head.flags & OBJ_ACTIVE, 0);
    for (const PaletteEffectSlot& e : g_palette_effects) EXPECT_FALSE(e.flags & PFX_IN_USE);

    fld_build_party_actors(1);
    EXPECT_EQ(g_party_actors[0].character.character_id, 6);
    EXPECT_EQ(g_party_actors[0].head.model_id, 1);
    int effects = 0;
    for (const PaletteEffectSlot& e : g_palette_effects) {
        // Exactly one slot may be in use, and it must belong to actor 0, where character 6 stands
        // in the battle group.
        if (!(e.flags & PFX_IN_USE)) continue;
        effects++;
        EXPECT_EQ(e.owner, &g_party_actors[0].head);
        EXPECT_EQ(e.red, -4);
        EXPECT_EQ(e.green, -8);
        EXPECT_EQ(e.blue, 0);
    }
    EXPECT_EQ(effects, 1);

    // Character 2 is a two-cell actor; an id past the tables is treated as id 0.
    g_party_file = 0x80 | 0;
    g_party_members[0] = 2;
    g_party_members[1] = 15;
    fld_build_party_actors(0);
    EXPECT_EQ(g_party_actors[0].head.depth_bias, 4);
    EXPECT_EQ(g_party_actors[0].head.size, 1);
    EXPECT_EQ(g_party_actors[1].head.size, 0);
}

// The three helpers share a signature, so one table serves them all. HP and AP stop at 1, healing
// stops at the maximum, and the low-HP bit is set at a quarter of the maximum or below.
TEST_F(PartyRosterTest, HpAndApHelpersKeepOneAndTheLowHpBit) {
    struct Case {
        const char* what;
        void (*op)(uint16_t, uint8_t);
        uint16_t amount, hp_before, hp_after, ap_after;
        bool low_hp;
    };
    // With a maximum of 100 the limit is 25, and it counts as low: 75 - 50 = 25 sets the bit, 75 -
    // 49 = 26 doesn't. Healing 20 by 5 reaches 25 and keeps it. Draining 29 or 31 from 30 AP gives
    // 1 both times.
    const Case cases[] = {
        {"damage past HP", fld_damage_character, 50, 20, 1, 30, true},
        {"damage at 0 HP", fld_damage_character, 0, 0, 1, 30, true},
        {"damage to a quarter", fld_damage_character, 50, 75, 25, 30, true},
        {"damage above a quarter", fld_damage_character, 49, 75, 26, 30, false},
        {"heal to the max", fld_heal_character, 90, 20, 100, 30, false},
        {"heal to a quarter", fld_heal_character, 5, 20, 25, 30, true},
        {"drain", fld_drain_character_ap, 29, 50, 50, 1, false},
        {"drain past AP", fld_drain_character_ap, 31, 50, 50, 1, false},
    };
    g_party_file = 0x80 | 1;
    set_party({0, 5});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CharacterRecord& r = g_character_records[5];
        r.current.max_hp = 100;
        r.hp = c.hp_before;
        r.ap = 30;
        // Healing clears the bit, damage sets it: each starts from the other state.
        r.status = c.op == fld_heal_character ? CHAR_STATUS_LOW_HP : 0;
        // The actor has its own copy of the status. It starts equal to the record, so the check at
        // the end of the loop shows that a helper keeps the two in step.
        g_party_actors[1].character.status = r.status;
        c.op(c.amount, 5);
        EXPECT_EQ(r.hp, c.hp_after);
        EXPECT_EQ(r.ap, c.ap_after);
        EXPECT_EQ((r.status & CHAR_STATUS_LOW_HP) != 0, c.low_hp);
        EXPECT_EQ((g_party_actors[1].character.status & CHAR_STATUS_LOW_HP) != 0, c.low_hp);
    }
}

// Joining marks 0 and 5 as present; 3 is given the same bad state but never joins.
TEST_F(PartyRosterTest, RestoringRecoversThePresentCharactersOnly) {
    g_party_file = 0x80 | 1;
    set_party({0, 5});
    for (int i : {0, 5, 3}) {
        CharacterRecord& r = g_character_records[i];
        // The test sets the base values only. The current maximums that the checks use have to be
        // worked out by the restore itself.
        r.base.max_hp = 200;
        r.base.max_ap = 40;
        r.base.gauge_max = 9;
        r.hp = 3;
        r.status = 0x80;
        r.knockout_count = 2;
    }
    fld_restore_party_records();
    for (int i : {0, 5}) {
        const CharacterRecord& r = g_character_records[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.knockout_count, 0);
        EXPECT_EQ(r.hp, r.current.max_hp);
        // The line above would also pass with both sides at 0, which is what a maximum that was
        // never worked out would give.
        EXPECT_GT(r.hp, 3);
        EXPECT_EQ(r.ap, r.current.max_ap);
        EXPECT_EQ(r.margin, r.current.gauge_max);
        EXPECT_EQ(r.status, 0);
    }
    // The restored HP has to reach the actor's copy too, not just the record.
    EXPECT_EQ(g_party_actors[1].character.hp, g_character_records[5].hp);
    EXPECT_EQ(g_character_records[3].hp, 3);  // not present
}

TEST_F(PartyRosterTest, AfterAResetNoSetIsReadOrLoaded) {
    // 255: none loaded. Callers pass its low bits (127), which name no set and no file.
    g_pl_model_data[0] = 0x44;
    for (uint8_t kind = 0; kind < 4; kind++) {
        fld_load_model_set_file(127, kind);
        EXPECT_EQ(g_party_file, N) << int(kind);
        EXPECT_EQ(fld_model_set_file_number(127, kind), -1);
    }
    PartyActor& p = g_party_actors[1];
    // fld_init_party_actor_model() works on the current object, so this has to be set before the
    // call.
    g_current_object = &p.head;
    fld_init_party_actor_model(7, 1);
    EXPECT_EQ(p.head.model_id, 0);
    EXPECT_EQ(p.head.sprite_data, 0u);
    // The palette number comes from the place alone, 120 + 1, so it is set even when there is no
    // model to take colours from.
    EXPECT_EQ(p.head.colour_table, 121);
    EXPECT_EQ(fld_party_model_palette(0, 0), nullptr);
    EXPECT_EQ(g_pl_model_data[0], 0x44);
}

// The palette comes from offsets stored in the data itself, so the set, member, index and offset
// each have to be in range before a pointer is returned.
TEST_F(PartyRosterTest, ModelPalettesAreReadOnlyInsideTheirSet) {
    const std::array<uint16_t, 32> a{0x0A0A}, b{0x0B0B};
    const KitBytes set = kit_party_model_set({{a, b}});
    std::memcpy(g_pl_model_data, set.data(), set.size());
    // The bytes are in memory already, but g_party_file still says that nothing is loaded, and
    // that decides.
    EXPECT_EQ(fld_party_model_palette(0, 0), nullptr);  // no set loaded
    g_party_file = 0x80;
    // An assertion, because the next line reads through the pointer.
    ASSERT_NE(fld_party_model_palette(0, 1), nullptr);
    EXPECT_EQ(fld_party_model_palette(0, 1)[0], 0x0B0B);
    EXPECT_EQ(fld_party_model_palette(0, 2), nullptr);  // past the member's count
    EXPECT_EQ(fld_party_model_palette(1, 0), nullptr);  // member 1 has none
    EXPECT_EQ(fld_party_model_palette(3, 0), nullptr);
    // A palette table offset past the image gives none.
    const uint32_t far = 0xFFFFFF00;
    // The first two bytes of the set give the offset of member 0's model, and 4 bytes into that
    // lies the offset of its palette table. memcpy is used because that spot need not be aligned
    // for a 32-bit write.
    std::memcpy(g_pl_model_data + (g_pl_model_data[0] | g_pl_model_data[1] << 8) + 4, &far, 4);
    EXPECT_EQ(fld_party_model_palette(0, 0), nullptr);
}

}  // namespace
