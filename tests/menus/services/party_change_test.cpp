/*
 * Drives the party change screen one frame at a time through simulated key presses, then compares
 * the field party, the battle group and the reserve list with the expected ids. A test sets up its
 * roster, opens the screen, picks two places to exchange and, where the result on the field
 * matters, leaves. The member arrays change as soon as the second pick goes through, while the
 * field actors are checked only after the screen has closed. The later tests cover what closing
 * does: who stands on the field, where, and at what height.
 */
#include "menus/services/party_change.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/data/data_files.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/party/item_use.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "field/actors/field_actor.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "menus/menu_helpers.h"
#include "menus/menu_input.h"
#include "menus/services/service_mode.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/system_texts.h"
#include "support/doubles/text_doubles.h"
#include "support/kits/field_kit.h"
#include "support/kits/menu_sounds.h"
#include "support/kits/service_frames.h"

namespace {

constexpr uint16_t CONFIRM = SERVICE_TEST_CONFIRM, CANCEL = SERVICE_TEST_CANCEL;

class PartyChangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        service_frames_reset();
        for (uint8_t id = 0; id < 7; ++id) {
            CharacterRecord& r = g_character_records[id];
            r.character_id = id;
            // Gives each character a different one-glyph name, from 0x1B for id 0 to 0x21 for id
            // 6, so a name in the header can be told from the others.
            r.name[0] = static_cast<uint8_t>('A' - 0x26 + id);
            r.name[1] = 0;
        }
        party({0, 1, 2});
        present({0, 1, 2, 3, 4});
        std::memset(g_system_text, 0, 0x100);
        const std::vector<uint8_t> texts =
            system_text_block({{96, glyph_text("CHOOSE")}, {97, glyph_text("NO {n:0}")}});
        std::memcpy(g_system_text, texts.data(), texts.size());
    }
    static void party(std::vector<uint8_t> ids) {
        // Missing places are padded with 255, the mark of an empty place: {0, 1} becomes 0, 1,
        // 255. Both groups get the same order, so a test that needs them to differ changes
        // g_battle_members afterwards.
        ids.resize(3, 255);
        for (int i = 0; i < 3; ++i) g_party_members[i] = g_battle_members[i] = ids[i];
    }
    static void present(std::initializer_list<uint8_t> ids) {
        // Only adds the mark and never takes it away. A test that wants fewer characters than
        // SetUp marked has to clear the roster itself.
        for (uint8_t id : ids) g_character_records[id].roster |= ROSTER_PRESENT;
    }
    // Field request 6: the screen starts straight at mode 6, without a service person.
    static void open_by_request() {
        g_service_object = SERVICE_OBJECT_NONE;
        g_mode_request = REQUEST_PARTY_CHANGE;  // standing while the service mode runs
        g_subscreen_mode = 6;
        g_subscreen_state = g_subscreen_substate = 0;
        // State 2 is where the tests start sending keys. A failed ASSERT in a helper returns from
        // the helper alone, so the calling test still runs on.
        ASSERT_TRUE(service_frames_until([] { return g_subscreen_state == 2; }));
    }
    static std::vector<uint8_t> field() { return {g_party_members[0], g_party_members[1], g_party_members[2]}; }
    static std::vector<uint8_t> battle() { return {g_battle_members[0], g_battle_members[1], g_battle_members[2]}; }
    static std::vector<uint8_t> reserve() { return {g_reserve_list[0], g_reserve_list[1], g_reserve_list[2]}; }
    // Moves the cursor to (column, row) from wherever it is, then confirms.
    static void pick(int column, int row) {
        // The loops stop after two steps right and three steps down, so a cursor that cannot reach
        // the place fails the checks below instead of hanging. Only the low bit of the column
        // steers the movement, but the check compares the whole value.
        for (int i = 0; i < 2 && (g_subscreen_column & 1) != column; ++i) service_frame(MENU_KEY_RIGHT);
        for (int i = 0; i < 3 && g_subscreen_row != row; ++i) service_frame(MENU_KEY_DOWN);
        ASSERT_EQ(g_subscreen_column, column);
        ASSERT_EQ(g_subscreen_row, row);
        service_frame(CONFIRM);
    }
    // Returns once the leave screen is selected. Ending the service mode itself takes one more
    // frame.
    static void leave() {
        service_frame(CANCEL);
        ASSERT_TRUE(service_frames_until([] { return g_subscreen_mode == SERVICE_SCREEN_LEAVE; }));
    }
};

TEST_F(PartyChangeTest, ExchangesInAColumnAndWithTheReserve) {
    struct Case {
        const char* what;
        int column0, row0, column1, row1;
        std::vector<uint8_t> field, battle, reserve;
    };
    // Exchanging two party places reorders the field party alone: 0 and 2 swapped give 2, 1, 0
    // while the battle group stays 0, 1, 2. An exchange with the reserve changes all three lists:
    // picking 0 and then 4 gives 4, 1, 2 in both groups and puts 0 in the reserve place that 4
    // had.
    const Case cases[] = {
        {"two party places: a new leader", 0, 0, 0, 2, {2, 1, 0}, {0, 1, 2}, {3, 4, 255}},
        {"one place twice: nothing moves", 0, 1, 0, 1, {0, 1, 2}, {0, 1, 2}, {3, 4, 255}},
        {"two reserve entries", 1, 0, 1, 1, {0, 1, 2}, {0, 1, 2}, {4, 3, 255}},
        {"the leader for a reserve character", 0, 0, 1, 1, {4, 1, 2}, {4, 1, 2}, {3, 0, 255}},
        {"reserve first, then the party", 1, 0, 0, 2, {0, 1, 3}, {0, 1, 3}, {2, 4, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework runs SetUp once per test, not per case, so it is called again here to undo
        // the exchange of the case before.
        SetUp();
        open_by_request();
        // The reserve holds the present characters outside the party in id order, filled up with
        // 255.
        EXPECT_EQ(reserve(), (std::vector<uint8_t>{3, 4, 255}));
        MenuSoundProbe sounds;
        pick(c.column0, c.row0);
        pick(c.column1, c.row1);
        EXPECT_TRUE(sounds.played(MENU_SOUND_PICK));
        EXPECT_FALSE(sounds.played(MENU_SOUND_REFUSE));
        EXPECT_EQ(field(), c.field);
        EXPECT_EQ(battle(), c.battle);
        EXPECT_EQ(reserve(), c.reserve);
        EXPECT_EQ(g_party_change_refused, 255);
    }
}

TEST_F(PartyChangeTest, AnEmptyReserveKeepsTheCursorInTheParty) {
    party({0, 1});
    present({0, 1});
    // SetUp marked 2, 3 and 4 as present; with them cleared nobody is left for the reserve column.
    for (uint8_t id = 2; id < 8; ++id) g_character_records[id].roster = 0;
    open_by_request();
    service_frame(MENU_KEY_RIGHT);
    EXPECT_EQ(g_subscreen_column, 0);
    // With two members the last row is 1, so up from row 0 gives 1 and down from there gives 0,
    // never the empty third row.
    service_frame(MENU_KEY_UP);  // wraps to the party's last row
    EXPECT_EQ(g_subscreen_row, 1);
    service_frame(MENU_KEY_DOWN);
    EXPECT_EQ(g_subscreen_row, 0);
}

TEST_F(PartyChangeTest, AFixedCharacterIsRefusedAndNamedInTheHeader) {
    g_character_records[1].roster |= ROSTER_KEPT;
    open_by_request();
    // Draws text 97 anew at each call, so the expected run is built from the text state at that
    // moment, not from the state where the lambda is defined.
    const auto header = [] { return text_trace_of([] { sys_draw_text(26, 20, TEXT_NORMAL, 255, sys_system_text(97)); }); };
    MenuSoundProbe sounds;
    pick(0, 1);
    pick(1, 0);
    EXPECT_TRUE(sounds.played(MENU_SOUND_REFUSE));
    // Holds the id of the character that may not leave; 255 means that nobody was refused.
    EXPECT_EQ(g_party_change_refused, 1);
    EXPECT_EQ(field(), (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(reserve(), (std::vector<uint8_t>{3, 4, 255}));
    // The refusal is decided in the frame of the confirm key; another frame is run so that the
    // trace holds a screen drawn after it.
    service_frame();
    const std::vector<std::string> frame = text_frame_trace();
    EXPECT_EQ(g_name_strings[0][0], g_character_records[1].name[0]);
    EXPECT_TRUE(trace_contains_run(frame, header()));
    // The next exchange that goes through puts the usual header back.
    pick(0, 0);
    pick(0, 2);
    EXPECT_EQ(g_party_change_refused, 255);
    service_frame();
    const std::vector<std::string> after = text_frame_trace();
    EXPECT_FALSE(trace_contains_run(after, header()));
}

// After the camp reordered the battle group, the leaver stands elsewhere there: it leaves both
// groups all the same and the newcomer takes its place in each.
TEST_F(PartyChangeTest, AReorderedBattleGroupLosesTheLeaverToo) {
    g_battle_members[0] = 2;
    g_battle_members[2] = 0;
    open_by_request();
    pick(0, 0);  // character 0
    pick(1, 0);  // for character 3
    // The leaver is looked up by id in each group. Character 0 stood at index 0 of the field party
    // but at index 2 of the battle group, so 3 lands at index 0 in one and index 2 in the other.
    EXPECT_EQ(field(), (std::vector<uint8_t>{3, 1, 2}));
    EXPECT_EQ(battle(), (std::vector<uint8_t>{2, 1, 3}));
    EXPECT_EQ(reserve(), (std::vector<uint8_t>{0, 4, 255}));
}

TEST_F(PartyChangeTest, AServiceCharacterOpensItAndTheScreenReportsItsEnd) {
    FieldActor& a = g_field_actors[5];
    a.head.kind = ACTOR_KIND_SERVICE;
    // For a service actor the carrier field holds the kind of service, and g_service_object has to
    // name the same slot, 5.
    a.head.carrier = SERVICE_KIND_PARTY_CHANGE;
    g_service_object = 5;
    g_subscreen_mode = SERVICE_SCREEN_ENTER;
    g_subscreen_result = 0;
    // Makes the reserve 3, 4, 5, so that its third row can be picked.
    present({5});
    ASSERT_TRUE(service_frames_until([] { return g_subscreen_mode == 6 && g_subscreen_state == 2; }));
    // Opening adds fades 2 and 3 to the list and closing adds the same pair again.
    EXPECT_EQ(g_service_frames.fades, (std::vector<uint8_t>{2, 3}));
    pick(0, 2);
    pick(1, 2);  // character 5
    leave();
    EXPECT_EQ(g_subscreen_result, 1);
    EXPECT_EQ(g_service_frames.fades, (std::vector<uint8_t>{2, 3, 2, 3}));
    EXPECT_EQ(g_party_count, 3);
    EXPECT_EQ(g_party_actors[2].character.character_id, 5);  // the newcomer stands on the field
    service_frame();
    EXPECT_EQ(g_game_submode, 2);
}

TEST_F(PartyChangeTest, TheClosePutsTheNewPartyOnTheField) {
    // Positions are fixed point with 16 fraction bits, one cell being 0x10000. The leader's 50 *
    // CELL + HALF is 0x328000, the middle between cells 50 and 51.
    constexpr int32_t CELL = 0x10000, HALF = 0x8000;
    struct Case {
        const char* what;
        uint16_t area;
        bool return_point;
        bool free_rest_used;
        int count;
        int32_t x, z;        // the leader's place
        int32_t x2, z2;      // the third member's place
    };
    const int32_t X = 40 * CELL, Z = 30 * CELL;
    // A stored return point with flag 119 clear leaves the hero alone, and setting the flag brings
    // everyone back. Area 187 ignores the flag, area 133 places all three at its own points
    // despite the return point, and area 92 gathers them at one point without needing one.
    const Case cases[] = {
        {"the party as it stands", 5, false, false, 3, X, Z, X, Z},
        {"a stored return point: the hero alone", 5, true, false, 1, X, Z, X, Z},
        {"area 187 keeps the hero alone though the rest was used", 187, true, true, 1, X, Z, X, Z},
        {"the rest used elsewhere: everyone", 5, true, true, 3, X, Z, X, Z},
        {"area 133: the free rest's places", 133, true, false, 3, 50 * CELL + HALF, 44 * CELL, 52 * CELL + HALF,
         45 * CELL},
        {"area 92: everyone at one point", 92, false, false, 3, 25 * CELL, 60 * CELL, 25 * CELL, 60 * CELL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        g_area_number = c.area;
        g_return_point.stored = c.return_point ? 1 : 0;
        if (c.free_rest_used) sys_set_flag(g_global_flags, 119);
        for (int p = 0; p < 3; ++p) {
            g_party_actors[p].head.x = X;
            g_party_actors[p].head.z = Z;
            // A value other than 0, so that clearing the mode can be seen.
            g_party_actors[p].head.mode = 5;
        }
        g_party_count = 3;
        open_by_request();
        leave();
        EXPECT_EQ(g_party_count, c.count);
        EXPECT_EQ(g_party_actors[0].head.x, c.x);
        EXPECT_EQ(g_party_actors[0].head.z, c.z);
        if (c.count == 3) {
            EXPECT_EQ(g_party_actors[2].head.x, c.x2);
            EXPECT_EQ(g_party_actors[2].head.z, c.z2);
        }
        EXPECT_EQ(g_party_actors[0].head.mode, c.return_point ? 0 : 5) << "mode cleared only with a return point";
        EXPECT_EQ(g_party_actors[0].character.character_id, 0);
    }
}

TEST_F(PartyChangeTest, InArea92ThePartyStandsOnTheGroundThere) {
    FieldMapBuilder map(64, 64);
    // The same cell, 25 by 60, at which area 92 gathers the party.
    map.flat(25, 60, 6);
    ASSERT_TRUE(kit_open_map(map));
    const int16_t ground = fld_ground_height(25 << 16, 60 << 16);
    // Were the ground at 0, actors whose height was never set would pass the check below.
    ASSERT_NE(ground, 0);
    g_area_number = 92;
    g_party_count = 3;
    open_by_request();
    leave();
    // The ground height is a whole number while the actor's height has 16 fraction bits, hence the
    // shift.
    for (int p = 0; p < 3; ++p) EXPECT_EQ(g_party_actors[p].head.height, ground << 16) << p;
    std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
}

TEST_F(PartyChangeTest, CharacterTwoBecomingLeaderStepsHalfACellByItsFacing) {
    constexpr int32_t HALF = 0x8000;
    // Indexed by facing, each entry giving x and z in half cells. From 0x140000, facing 0 leads to
    // 0x148000 on both axes, and facing 3 moves x alone, to 0x138000.
    const int steps[8][2] = {{1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    const int32_t X = 20 << 16, Z = 20 << 16;
    for (uint8_t facing = 0; facing < 8; ++facing) {
        SCOPED_TRACE(testing::Message() << "facing " << int(facing));
        SetUp();
        for (int p = 0; p < 3; ++p) {
            g_party_actors[p].head.x = X;
            g_party_actors[p].head.z = Z;
            g_party_actors[p].head.facing = facing;
        }
        g_party_count = 3;
        open_by_request();
        pick(0, 0);
        pick(0, 2);  // character 2 leads now
        leave();
        EXPECT_EQ(g_party_actors[0].character.character_id, 2);
        EXPECT_EQ(g_party_actors[0].head.x, X + HALF * steps[facing][0]);
        EXPECT_EQ(g_party_actors[0].head.z, Z + HALF * steps[facing][1]);
        EXPECT_EQ(g_party_actors[1].head.x, X);  // the others stay
    }
    // Leading already, character 2 stays where it stands.
    SetUp();
    party({2, 1, 0});
    g_party_actors[0].head.x = X;
    g_party_actors[0].head.z = Z;
    g_party_count = 3;
    open_by_request();
    leave();
    EXPECT_EQ(g_party_actors[0].head.x, X);
    EXPECT_EQ(g_party_actors[0].head.z, Z);
}

}  // namespace
