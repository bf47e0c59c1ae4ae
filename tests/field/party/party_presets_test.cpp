/*
 * Runs the party presets of the story modules one at a time and compares the party each one leaves
 * with a table of expected results. A row resets the shared game globals, joins a starting party
 * through the real join routine, picks the module through g_event_module and calls an entry of
 * list A or list B. The members, battle group, count, present bits and formation mask are then
 * read back from the globals. Further tests cover a party that overflows, entry numbers outside
 * the lists, and the layout of the routine pool that the lists point into.
 */
#include "field/party/party_roster.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "areas/areas.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"

namespace {

using Ids = std::array<uint8_t, 3>;
using Saved = std::array<uint8_t, 6>;
// Marks an empty place in a member or battle list. Zero can't do this, because 0 is a character
// id.
constexpr uint8_t N = 255;

// One row of the preset table: which preset to call, the state it starts from and the state it
// must leave. The last three fields have defaults, so rows that say nothing of the saved ids can
// stop at formation_bits.
struct PresetCase {
    int module;
    char list;
    // Counts from 0 within its own list, so list A entry 0 and list B entry 0 of a module are
    // different presets.
    int entry;
    std::vector<uint8_t> start;  // the party before, joined in this order
    // Expected ids by place. The order matters: {0, 5, 1} and {0, 1, 5} hold the same characters
    // but are different results.
    Ids members;
    // Held apart from members because the two can differ. Module 13 list A entry 3 leaves members
    // {7, 2, 8} but the battle group {2, 7, 8}.
    Ids battle;
    // Not derived from members, since a preset can leave more ids in the list than it counts.
    // Module 1 list A entry 0 ends with {9, 1, 2} and a count of 1.
    uint8_t count;
    uint8_t present;             // bit r: character record r has its present bit
    uint8_t formation_bits;
    // Set only in rows whose result for the saved ids matters. Without it saved_after is ignored,
    // and its zeros are not a claim that the preset clears them.
    bool check_saved = false;
    // Copied into g_saved_party_ids for each row, with or without check_saved, so no row sees what
    // the row before it left there.
    Saved saved_before = {7, 2, 6, 0, 0, 0};
    // In the rows that fill all six, the first three bytes match the members and the last three
    // the battle group. Module 10 list B entry 3 writes just two: {0, 0, 6} becomes {7, 5, 6}, and
    // the 6 must survive.
    Saved saved_after = {};
};

// Holds no data of its own. The code under test works on globals, so the fixture resets them and
// its helpers read them back as values that gtest can compare and print.
class PartyPresetsTest : public ::testing::Test {
protected:
    // The clearing comes first, so the record ids and the 255 marks written afterwards stay. After
    // zeroing alone, the member places would name character 0 three times instead of being empty.
    void SetUp() override {
        std::memset(&g_game_state, 0, sizeof g_game_state);
        std::memset(g_party_actors, 0, sizeof g_party_actors);
        // Each record starts out showing the character whose id equals its index. start_party()
        // replaces this for ids that use another character's record.
        for (int i = 0; i < CHARACTER_RECORD_COUNT; i++) g_character_records[i].character_id = static_cast<uint8_t>(i);
        for (int i = 0; i < 3; i++) g_party_members[i] = g_battle_members[i] = N;
        g_party_file = PARTY_FILE_NONE_LOADED;
        g_party_count = 0;
        g_mode_request = 0;
    }
    // Drops the pending request and the two object pointers, so a later test in the same program
    // can't start with what this one left.
    void TearDown() override {
        g_mode_request = 0;
        g_current_object = nullptr;
        g_party_member_current = nullptr;
    }
    // Characters that share a record (0, 7 and 9; 1 and 8) show the id of the one in the party.
    static void start_party(const std::vector<uint8_t>& ids) {
        // The record must show the id before the join. For {7, 2, 8} records 0, 2 and 1 are given
        // the ids 7, 2 and 8 in turn, and their present bits add up to 0x07.
        for (uint8_t id : ids) {
            g_character_records[g_character_slot_of_id[id]].character_id = id;
            fld_join_party_member(id);
        }
    }
    // The preset routines take just the entry number and find the module in g_event_module, so
    // that is written first. Any letter other than 'A' selects list B.
    static void call(int module, char list, int entry) {
        g_event_module = static_cast<int8_t>(module);
        if (list == 'A') fld_call_module_party_preset(static_cast<uint8_t>(entry));
        else fld_call_module_party_preset_b(static_cast<uint8_t>(entry));
    }
    static Ids members() { return {g_party_members[0], g_party_members[1], g_party_members[2]}; }
    static Ids battle() { return {g_battle_members[0], g_battle_members[1], g_battle_members[2]}; }
    // Packs the present flags into one byte, so a whole roster compares as one number. Characters
    // 0, 3 and 4 give 1 + 8 + 16 = 0x19. Only records 0 to 7 fit, as the cast would drop a higher
    // bit.
    static uint8_t present() {
        uint8_t bits = 0;
        for (int r = 0; r < CHARACTER_RECORD_COUNT; r++)
            if (g_character_records[r].roster & ROSTER_PRESENT) bits |= static_cast<uint8_t>(1 << r);
        return bits;
    }
};

// Calls each listed preset from its own starting party. The rows run within one test, so a failure
// in one doesn't keep the later ones from running.
TEST_F(PartyPresetsTest, EveryPresetGivesItsParty) {
    // The present bits can't be worked out from the members. Module 1 list B entry 0 takes 4 out
    // of {0, 3, 4} and leaves 0x19, so 4 is still present. Module 2 list B entry 1 cuts the same
    // party to {0} and leaves 0x01. A changed preset therefore needs its mask thought through as
    // well as its ids.
    const PresetCase cases[] = {
        {0, 'A', 0, {0, 1, 2}, {10, N, N}, {10, N, N}, 1, 0x87, 7},
        {1, 'A', 0, {0, 1, 2}, {9, 1, 2}, {9, 1, 2}, 1, 0x07, 0},
        {1, 'A', 1, {9}, {0, 3, 4}, {0, 3, 4}, 3, 0x19, 0},
        {1, 'A', 2, {0, 3}, {0, 3, 4}, {0, 3, 4}, 3, 0x19, 0},
        {1, 'B', 0, {0, 3, 4}, {0, 3, N}, {0, 3, N}, 2, 0x19, 0},
        {2, 'A', 0, {0, 3}, {0, 3, 4}, {0, 3, 4}, 3, 0x19, 0},
        {2, 'B', 0, {0, 3, 4}, {0, 3, N}, {0, 3, N}, 2, 0x19, 0},
        {2, 'B', 1, {0, 3, 4}, {0, N, N}, {0, N, N}, 1, 0x01, 0},
        {3, 'A', 0, {7, 2, 8}, {0, N, N}, {0, N, N}, 1, 0x07, 0},
        {3, 'A', 1, {0}, {0, 1, N}, {0, 1, N}, 2, 0x03, 0},
        {3, 'B', 0, {0, 1}, {0, N, N}, {0, N, N}, 1, 0x03, 0},
        {4, 'A', 0, {0, 1, 2}, {0, 1, N}, {0, 1, N}, 2, 0x07, 0},
        {4, 'A', 1, {0, 1}, {0, 1, 5}, {0, 1, 5}, 3, 0x23, 0},
        {4, 'B', 0, {0, 1, 5}, {0, 1, 5}, {0, 1, 5}, 3, 0x23, 0},
        {5, 'A', 0, {}, {5, 1, 6}, {5, 1, 6}, 3, 0x62, 0},
        {5, 'A', 1, {0}, {0, 1, N}, {0, 1, N}, 2, 0x03, 0},
        {5, 'A', 2, {0, 1}, {0, 1, 5}, {0, 1, 5}, 3, 0x23, 0},
        {5, 'A', 3, {0, 1}, {0, 1, 6}, {0, 1, 6}, 3, 0x43, 0},
        {5, 'A', 4, {1}, {1, 0, N}, {1, 0, N}, 2, 0x03, 0},
        {5, 'A', 5, {0, 1}, {0, 1, 5}, {0, 1, 5}, 3, 0x23, 0},
        {5, 'A', 6, {0, 5}, {0, 5, 1}, {0, 5, 1}, 3, 0x23, 0},
        {5, 'A', 7, {0, 1}, {0, 1, 6}, {0, 1, 6}, 3, 0x43, 0},
        {5, 'A', 8, {0, 1}, {0, 1, 2}, {0, 1, 2}, 3, 0x07, 0},
        {5, 'A', 9, {0, 2}, {0, 2, 1}, {0, 2, 1}, 3, 0x07, 0},
        {5, 'A', 10, {0}, {0, 1, N}, {0, 1, N}, 2, 0x03, 0},
        {5, 'B', 0, {0, 1, 5}, {0, N, N}, {0, N, N}, 1, 0x23, 0},
        {5, 'B', 1, {0, 1, 5}, {0, 5, N}, {0, 5, N}, 2, 0x23, 0},
        {5, 'B', 2, {0, 1, 5}, {0, 1, N}, {0, 1, N}, 2, 0x23, 0},
        {5, 'B', 3, {0, 1, 6}, {0, 1, N}, {0, 1, N}, 2, 0x43, 0},
        {5, 'B', 4, {0, 1, 5}, {1, 5, N}, {1, 5, N}, 2, 0x23, 0},
        {6, 'A', 0, {1}, {1, 0, 5}, {1, 0, 5}, 3, 0x23, 0},
        {6, 'A', 1, {0, 1}, {0, 1, 5}, {0, 1, 5}, 3, 0x23, 0},
        {6, 'A', 2, {0, 5}, {0, 5, 1}, {0, 5, 1}, 3, 0x23, 0},
        {6, 'A', 3, {0}, {0, 1, 5}, {0, 1, 5}, 3, 0x23, 0},
        {6, 'A', 4, {0, 1}, {0, 1, 5}, {0, 1, 5}, 3, 0x23, 0},
        {6, 'A', 5, {0, 1}, {0, 1, 6}, {0, 1, 6}, 3, 0x43, 0},
        {6, 'A', 6, {0, 2}, {0, 2, 1}, {0, 2, 1}, 3, 0x07, 0},
        {6, 'A', 7, {0, 1}, {0, 1, 2}, {0, 1, 2}, 3, 0x07, 0},
        {6, 'A', 8, {0}, {0, 1, N}, {0, 1, N}, 2, 0x03, 0},
        {6, 'A', 9, {0}, {0, 1, 2}, {0, 1, 2}, 3, 0x07, 0},
        {6, 'B', 0, {0, 1, 2}, {1, N, N}, {1, N, N}, 1, 0x07, 0},
        {6, 'B', 1, {0, 1, 5}, {1, N, N}, {1, N, N}, 1, 0x23, 0},
        {6, 'B', 2, {0, 1, 6}, {1, N, N}, {1, N, N}, 1, 0x43, 0},
        {6, 'B', 3, {0, 1, 2}, {0, 1, N}, {0, 1, N}, 2, 0x07, 0},
        {6, 'B', 4, {0, 1, 6}, {0, 1, N}, {0, 1, N}, 2, 0x43, 0},
        {6, 'B', 5, {0, 2, 6}, {0, N, N}, {0, N, N}, 1, 0x45, 0},
        {6, 'B', 6, {0, 1, 5}, {0, 1, N}, {0, 1, N}, 2, 0x23, 0},
        {6, 'B', 7, {0, 5, 6}, {0, N, N}, {0, N, N}, 1, 0x61, 0},
        {7, 'A', 0, {7, 2}, {0, 1, 5}, {0, 1, 5}, 3, 0x27, 0},
        {7, 'A', 1, {0, 1, 5}, {0, 1, 2}, {0, 1, 2}, 3, 0x27, 0},
        {7, 'B', 0, {0, 1, 5}, {0, 1, N}, {0, 1, N}, 2, 0x23, 0},
        {7, 'B', 1, {0, 1, 2}, {0, 1, N}, {0, 1, N}, 2, 0x01, 0},
        {8, 'A', 0, {0, 1, 2}, {10, 1, 2}, {10, 1, 2}, 1, 0x87, 0},
        {8, 'A', 1, {10}, {7, N, N}, {7, N, N}, 1, 0x01, 0},
        {8, 'A', 2, {7}, {7, 2, N}, {7, 2, N}, 2, 0x05, 0},
        {8, 'A', 3, {7, 2, 8}, {7, 2, 8}, {7, 2, 8}, 2, 0x07, 0},
        {8, 'A', 4, {7, 2}, {7, 2, 8}, {7, 2, 8}, 3, 0x07, 0},
        {8, 'A', 5, {7, 2, 8}, {7, 8, 4}, {7, 8, 4}, 3, 0x17, 0},
        {8, 'A', 6, {7, 2}, {7, 8, 4}, {7, 8, 4}, 3, 0x17, 0},
        {8, 'B', 0, {7, 2, 8}, {7, 8, N}, {7, 8, N}, 2, 0x07, 0},
        {9, 'A', 0, {7, 2}, {7, 2, 8}, {7, 2, 8}, 3, 0x07, 0},
        {9, 'A', 1, {7, 8}, {7, 8, 2}, {7, 8, 2}, 3, 0x07, 0},
        {9, 'A', 2, {7}, {7, 8, 5}, {7, 8, 5}, 3, 0x23, 0},
        {9, 'A', 3, {7, 8}, {7, 8, 5}, {7, 8, 5}, 3, 0x23, 0},
        {9, 'A', 4, {7, 5}, {7, 5, 8}, {7, 5, 8}, 3, 0x23, 0},
        {9, 'A', 5, {7, 5}, {7, 5, 6}, {7, 5, 6}, 3, 0x61, 0},
        {9, 'A', 6, {7}, {7, 5, 6}, {7, 5, 6}, 3, 0x61, 0},
        {9, 'A', 7, {7, 5}, {7, 5, 6}, {7, 5, 6}, 3, 0x61, 0},
        {9, 'A', 8, {7, 6}, {7, 6, 5}, {7, 6, 5}, 3, 0x61, 0},
        {9, 'A', 9, {7, 4}, {7, 2, 6}, {7, 2, 6}, 3, 0x55, 0, true, {7, 2, 6, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {9, 'A', 10, {7, 4}, {7, 4, 8}, {7, 4, 8}, 3, 0x13, 0},
        {9, 'A', 11, {7}, {7, 4, 8}, {7, 4, 8}, 3, 0x13, 0},
        {9, 'A', 12, {7, 8}, {7, 8, 4}, {7, 8, 4}, 3, 0x13, 0},
        {9, 'A', 13, {4, 8}, {4, 8, 7}, {4, 8, 7}, 3, 0x13, 0},
        {9, 'B', 0, {7, 4, 8}, {7, 8, N}, {7, 8, N}, 2, 0x13, 0},
        {9, 'B', 1, {7, 4, 2}, {7, N, N}, {7, N, N}, 1, 0x15, 0},
        {9, 'B', 2, {7, 2, 8}, {7, 8, N}, {7, 8, N}, 2, 0x07, 0},
        {9, 'B', 3, {7, 2, 8}, {7, N, N}, {7, N, N}, 1, 0x07, 0},
        {9, 'B', 4, {7, 4, 8}, {7, N, N}, {7, N, N}, 1, 0x13, 0},
        {9, 'B', 5, {7, 2, 8}, {7, 2, N}, {7, 2, N}, 2, 0x07, 0},
        {9, 'B', 6, {2, 7, 8}, {7, N, N}, {7, N, N}, 1, 0x07, 0, true, {0, 0, 0, 0, 0, 0}, {2, 7, 8, 0, 0, 0}},
        {9, 'B', 7, {7, 5, 8}, {7, 8, N}, {7, 8, N}, 2, 0x23, 0},
        {9, 'B', 8, {7, 6}, {7, N, N}, {7, N, N}, 1, 0x41, 0},
        {9, 'B', 9, {2, 7}, {2, N, N}, {2, N, N}, 1, 0x05, 0},
        {10, 'A', 0, {0, 1, 5}, {7, 2, 8}, {7, 2, 8}, 3, 0x27, 0},
        {10, 'A', 1, {7, 2, 8}, {7, 5, N}, {7, 5, N}, 2, 0x27, 0},
        {10, 'A', 2, {7, 5}, {7, 5, 8}, {7, 5, 8}, 3, 0x23, 0},
        {10, 'A', 3, {7, 8}, {7, 8, 5}, {7, 8, 5}, 3, 0x23, 0},
        {10, 'A', 4, {7}, {7, 2, 8}, {7, 2, 8}, 3, 0x07, 0, true, {7, 2, 8, 0, 0, 0}, {7, 2, 8, 0, 0, 0}},
        {10, 'A', 5, {7, 5}, {7, 2, 8}, {7, 2, 8}, 3, 0x27, 0, true, {7, 2, 2, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {10, 'B', 0, {7, 5, 8}, {7, 8, N}, {7, 8, N}, 2, 0x03, 0},
        {10, 'B', 1, {7, 5, 8}, {7, 8, N}, {7, 8, N}, 2, 0x23, 0},
        {10, 'B', 2, {2, 7, 8}, {7, N, N}, {7, N, N}, 1, 0x07, 0},
        {10, 'B', 3, {7, 5}, {7, N, N}, {7, N, N}, 1, 0x21, 0, true, {0, 0, 6, 0, 0, 0}, {7, 5, 6, 0, 0, 0}},
        {11, 'A', 0, {7}, {7, 8, 5}, {7, 8, 5}, 3, 0x23, 0},
        {11, 'A', 1, {7, 5}, {7, 5, 8}, {7, 5, 8}, 3, 0x23, 0},
        {11, 'A', 2, {7, 8}, {7, 8, 5}, {7, 8, 5}, 3, 0x23, 0},
        {11, 'A', 3, {7}, {7, 8, 5}, {7, 8, 5}, 3, 0x23, 0},
        {11, 'A', 4, {7, 2}, {7, 2, 5}, {7, 2, 5}, 3, 0x25, 0},
        {11, 'A', 5, {7, 8}, {7, 8, 5}, {7, 8, 5}, 3, 0x23, 0},
        {11, 'A', 6, {7}, {7, 5, 6}, {7, 5, 6}, 3, 0x61, 0},
        {11, 'A', 7, {7, 5}, {7, 5, 6}, {7, 5, 6}, 3, 0x61, 0},
        {11, 'A', 8, {7}, {7, 4, 2}, {7, 4, 2}, 3, 0x15, 0},
        {11, 'B', 0, {7, 4, 2}, {7, 2, N}, {7, 2, N}, 2, 0x15, 0},
        {11, 'B', 1, {7, 4, 2}, {7, 4, N}, {7, 4, N}, 2, 0x15, 0},
        {11, 'B', 2, {7, 5, 6}, {7, 5, N}, {7, 5, N}, 2, 0x61, 0},
        {11, 'B', 3, {7, 5, 6}, {7, 6, N}, {7, 6, N}, 2, 0x61, 0},
        {11, 'B', 4, {7, 8, 5}, {7, 5, N}, {7, 5, N}, 2, 0x23, 0},
        {12, 'A', 0, {7}, {7, 8, 5}, {7, 8, 5}, 3, 0x23, 0},
        {12, 'A', 1, {7, 5}, {7, 5, 8}, {7, 5, 8}, 3, 0x23, 0},
        {12, 'A', 2, {7, 8}, {7, 8, 5}, {7, 8, 5}, 3, 0x23, 0},
        {12, 'A', 3, {7}, {7, 8, 5}, {7, 8, 5}, 3, 0x23, 0},
        {12, 'A', 4, {7, 2}, {7, 2, 5}, {7, 2, 5}, 3, 0x25, 0},
        {12, 'A', 5, {7, 8}, {7, 8, 5}, {7, 8, 5}, 3, 0x23, 0},
        {12, 'A', 6, {7}, {7, 5, 6}, {7, 5, 6}, 3, 0x61, 0},
        {12, 'A', 7, {7, 5}, {7, 5, 6}, {7, 5, 6}, 3, 0x61, 0},
        {12, 'A', 8, {7}, {7, 4, 2}, {7, 4, 2}, 3, 0x15, 0},
        {12, 'A', 9, {7}, {7, 2, 5}, {7, 2, 5}, 3, 0x25, 0},
        {12, 'B', 0, {7, 4, 2}, {7, 2, N}, {7, 2, N}, 2, 0x15, 0},
        {12, 'B', 1, {7, 4, 2}, {7, 4, N}, {7, 4, N}, 2, 0x15, 0},
        {12, 'B', 2, {7, 5, 6}, {7, 5, N}, {7, 5, N}, 2, 0x61, 0},
        {12, 'B', 3, {7, 5, 6}, {7, 6, N}, {7, 6, N}, 2, 0x61, 0},
        {12, 'B', 4, {7, 8, 5}, {7, 5, N}, {7, 5, N}, 2, 0x23, 0},
        {13, 'A', 0, {7, 2, 8}, {7, 6, 5}, {7, 6, 5}, 3, 0x67, 0},
        {13, 'A', 1, {7, 2, 8}, {7, N, N}, {7, N, N}, 1, 0x07, 0, true, {0, 0, 0, 0, 0, 0}, {7, 2, 8, 7, 2, 8}},
        {13, 'A', 2, {7, 4, 8}, {7, 4, 8}, {7, 4, 8}, 1, 0x13, 0},
        {13, 'A', 3, {7}, {7, 2, 8}, {2, 7, 8}, 3, 0x07, 0, true, {7, 2, 8, 2, 7, 8}, {7, 2, 8, 2, 7, 8}},
        {13, 'A', 4, {7}, {7, 5, 8}, {7, 5, 8}, 3, 0x23, 0},
        {13, 'A', 5, {7, 5, 8}, {7, N, N}, {7, N, N}, 1, 0x23, 0},
        {13, 'A', 6, {7}, {7, 4, N}, {7, 4, N}, 2, 0x11, 0},
        {13, 'A', 7, {7, 4}, {7, 4, 2}, {7, 4, 2}, 3, 0x15, 0},
        {13, 'B', 0, {7, 4, 2}, {7, 4, 2}, {7, 4, 2}, 3, 0x15, 0},
        {14, 'A', 0, {7}, {7, 4, 8}, {7, 4, 8}, 3, 0x13, 0},
        {14, 'A', 1, {7}, {7, 4, 6}, {7, 4, 6}, 3, 0x51, 0},
        {14, 'A', 2, {7}, {7, 5, 6}, {7, 5, 6}, 3, 0x61, 0},
        {14, 'A', 3, {7, 4, 8}, {10, N, N}, {10, N, N}, 1, 0x93, 0, true, {3, 0, 0, 0, 0, 0}, {8, 0, 0, 0, 0, 0}},
        {14, 'A', 4, {10}, {7, 4, 8}, {7, 4, 8}, 3, 0x13, 0},
        {14, 'A', 5, {7}, {0, 1, 5}, {7, 8, 5}, 3, 0x23, 0},
        {14, 'A', 6, {7}, {7, 2, 6}, {7, 2, 6}, 3, 0x45, 0},
        {14, 'A', 7, {7}, {7, 2, 8}, {7, 2, 8}, 3, 0x07, 0},
        {14, 'A', 8, {7}, {7, 4, 8}, {7, 4, 8}, 3, 0x13, 0, true, {8, 0, 0, 0, 0, 0}, {8, 0, 0, 0, 0, 0}},
        {14, 'A', 9, {7, 4, 2}, {7, N, N}, {7, N, N}, 1, 0x15, 0, true, {0, 0, 0, 0, 0, 0}, {7, 4, 2, 0, 0, 0}},
        {14, 'A', 10, {7, 4}, {7, 4, N}, {7, 4, N}, 1, 0x11, 0},
        {14, 'A', 11, {7}, {7, 8, 4}, {7, 8, 4}, 3, 0x13, 0},
        {14, 'A', 12, {7}, {7, 4, 6}, {7, 4, 6}, 3, 0x51, 0, true, {7, 6, 2, 0, 0, 0}, {7, 6, 2, 0, 0, 0}},
        {14, 'B', 0, {7, 4, 8}, {7, N, N}, {7, N, N}, 1, 0x13, 0},
        {15, 'A', 0, {7, 8, 5}, {7, N, N}, {7, N, N}, 1, 0x23, 0},
        {15, 'A', 1, {7}, {7, 4, 2}, {7, 4, 2}, 3, 0x15, 0},
        {15, 'A', 2, {7}, {7, 8, 2}, {7, 8, 2}, 3, 0x07, 0},
        {15, 'A', 3, {7}, {7, 8, 4}, {7, 8, 4}, 3, 0x13, 0},
        {15, 'B', 0, {7}, {7, N, N}, {7, N, N}, 1, 0x01, 0},
        {16, 'A', 0, {0, 1, 2}, {10, N, N}, {10, N, N}, 1, 0x87, 7},
        {16, 'B', 0, {10}, {10, N, N}, {10, N, N}, 1, 0x80, 0},
        {17, 'A', 0, {7, 2, 8}, {0, 3, 4}, {0, 3, 4}, 3, 0x1f, 0},
        {17, 'B', 0, {0, 3, 4}, {0, 3, 4}, {0, 3, 4}, 3, 0x19, 0},
        {18, 'A', 0, {7, 2, 8}, {0, 3, 4}, {0, 3, 4}, 3, 0x1f, 0},
        {18, 'B', 0, {0, 3, 4}, {0, 3, 4}, {0, 3, 4}, 3, 0x19, 0},
        {19, 'A', 0, {7, 2, 8}, {0, 3, 4}, {0, 3, 4}, 3, 0x1f, 0},
        {19, 'B', 0, {0, 3, 4}, {0, 3, 4}, {0, 3, 4}, 3, 0x19, 0},
    };
    // Catches a row lost or added by mistake. The pool test below finds the same total by adding
    // up the list lengths, so a new preset changes both numbers.
    EXPECT_EQ(sizeof cases / sizeof cases[0], 159u);
    for (const PresetCase& c : cases) {
        // The rows share the same expectation lines, so without this a failure wouldn't say which
        // preset it belongs to.
        SCOPED_TRACE(testing::Message() << "module " << c.module << " list " << c.list << " entry " << c.entry);
        // gtest calls SetUp() once per test, not once per row. Without this call the party and
        // present bits of one row would leak into the next.
        SetUp();
        // Held at one value for the whole table, so a preset that depends on the choice has a
        // single right answer. It follows SetUp() so that the reset can't undo it.
        g_area_member_choice = 5;
        start_party(c.start);
        // Comes after the reset and the joins, so that the preset finds exactly these six bytes.
        std::memcpy(g_saved_party_ids, c.saved_before.data(), 6);
        call(c.module, c.list, c.entry);
        EXPECT_EQ(members(), c.members);
        EXPECT_EQ(battle(), c.battle);
        EXPECT_EQ(g_party_count, c.count);
        EXPECT_EQ(present(), c.present);
        EXPECT_EQ(g_formation_mask, c.formation_bits);
        // No row may end with a request pending. Module 5 list A entry 0 therefore starts here
        // from an empty party; the next test starts it from a party of one.
        EXPECT_EQ(g_mode_request, 0);
        // Each member's actor is in use with its record (actors past the count may stay in use
        // after a rebuild from the first place: the count alone says who is in the party).
        for (int i = 0; i < c.count && i < 3; i++) {
            // Goes by the count, not by the ids in the list. For module 13 list A entry 2 the
            // members are {7, 4, 8} but the count is 1, so only actor 0 is looked at.
            EXPECT_TRUE(g_party_actors[i].head.flags & OBJ_ACTIVE) << "actor " << i;
            // The actor holds a record number, not a character id: a member with id 7 must have
            // record 0.
            EXPECT_EQ(g_party_actors[i].record_index, g_character_slot_of_id[g_party_members[i]]) << "actor " << i;
        }
        if (c.check_saved) {
            // Copied into an array so that the six bytes compare as one value and a failure prints
            // both sides.
            Saved saved;
            std::memcpy(saved.data(), g_saved_party_ids, 6);
            EXPECT_EQ(saved, c.saved_after);
        }
    }
}

// Covers the result that the table rules out with its check for no request.
TEST_F(PartyPresetsTest, AFullPartyAsksForThePartyChange) {
    // Module 5's first preset rebuilds the party and joins three: from a party of one the third
    // join finds the party full.
    start_party({0});
    // The party starts as {0}. Characters 5 and 1 take the two free places, and 6 then finds three
    // members and is turned away.
    call(5, 'A', 0);
    EXPECT_EQ(members(), (Ids{0, 5, 1}));
    EXPECT_EQ(g_party_count, 3);
    EXPECT_EQ(g_mode_request, REQUEST_PARTY_CHANGE);
    // The refused character still gets its present bit. It is on the roster though it has no place
    // in the party.
    EXPECT_TRUE(g_character_records[6].roster & ROSTER_PRESENT);
}

// Entry and module numbers outside the lists must be ignored, not clamped and not carried over
// into the neighbouring list.
TEST_F(PartyPresetsTest, NumbersPastAListAndModuleZerosListBRunNothing) {
    // A party that the neighbouring list would change: module 1 list B entry 0 takes {0, 3, 4} to
    // {0, 3, 255}, so running it by mistake is not a silent no-op.
    start_party({0, 3, 4});
    // One snapshot serves all the calls below. A mismatch shows that some call had an effect, but
    // not which one.
    const GameState before = g_game_state;
    // Module 0 has no list B, so its first pointer is null and even entry 0 must stop before it is
    // used.
    call(0, 'B', 0);
    call(1, 'A', 3);    // the next entry of the pool is module 1's list B entry 0 (-4)
    call(1, 'B', 1);
    call(19, 'A', 1);
    call(20, 'A', 0);   // no such module
    // g_event_module is signed, so a bound on the upper side alone would let -1 through as an
    // index.
    g_event_module = -1;
    fld_call_module_party_preset(0);
    EXPECT_EQ(std::memcmp(&before, &g_game_state, sizeof before), 0);
}

// Walks the modules in order, list A before list B, and expects each list to begin where the one
// before it ended. The number past a list's end is therefore a valid routine of another list, and
// only the count keeps a call inside its own.
TEST_F(PartyPresetsTest, TheListsLieOneAfterAnotherInThePool) {
    // The first four pool entries belong to no preset list. Module 0 list A has one entry, at 4,
    // so module 1 list A begins at 5 and, with three entries, its list B at 8.
    const ActorRoutine* next = &g_actor_routine_pool[4];
    int total = 0;
    for (int m = 0; m < STORY_MODULE_PRESET_LISTS; m++) {
        for (const PresetList& l : {g_module_presets_a[m], g_module_presets_b[m]}) {
            // An empty list has to be a null pointer with a count of 0. It takes no room in the
            // pool, so next stays where it is.
            if (l.count == 0) {
                EXPECT_EQ(l.first, nullptr) << m;
                continue;
            }
            EXPECT_EQ(l.first, next) << m;
            next += l.count;
            total += l.count;
        }
    }
    EXPECT_EQ(total, 159);
    // The last list has to end exactly at the pool's end. With 4 entries before the lists and 159
    // in them, that is 163.
    EXPECT_EQ(next, g_actor_routine_pool + ACTOR_ROUTINE_POOL_SIZE);
    EXPECT_EQ(g_module_presets_b[0].first, nullptr);
    // Goes over the whole pool, including the four entries before the lists, which the walk above
    // doesn't touch.
    for (const ActorRoutine r : g_actor_routine_pool) EXPECT_NE(r, nullptr);
}

}  // namespace
