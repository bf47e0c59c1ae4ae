// The action button in free walk: talk targets, the examine points and examining, chests, and
// the world-map cell buttons.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/party/item_use.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "events/event_core.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/objects/object_queries.h"
#include "field/map/area_record.h"
#include "field/map/map.h"
#include "field/map/map_commands.h"
#include "field/party/free_walk.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "platform/input.h"
#include "support/builders/sound_bank_builder.h"
#include "areas/world_map_areas.h"
#include "support/doubles/actor_doubles.h"
#include "support/doubles/gameloop_doubles.h"
#include "support/kits/field_kit.h"

namespace {

// The two bit values are this test's own choice. SetUp enters them in g_button_map at 0 and 6, so
// the checks under test reach them through the map and not as fixed pad bits.
constexpr uint16_t PAD_ACTION = 0x0020;
constexpr uint16_t PAD_INFO = 0x0080;
// The slot of g_area_records that is pointed at the fixture's own record while a test runs.
constexpr int AREA = 2;

// Positions are 16.16 fixed point with one cell as the unit, so cells(4.5) is 294912: 4 in the
// upper half and 0x8000 in the lower.
constexpr int32_t cells(double c) { return static_cast<int32_t>(c * 65536); }

void test_run() {}
int8_t test_talk(FieldActor*) { return 0; }
int8_t no_hook(int32_t, int32_t) { return 0; }
// What test_action returns: -1 declines the button and 0 takes it. The cell it was called with is
// recorded in both cases, so a test can see that the hook ran even when it declined.
int8_t s_action_answer;
int s_action_x, s_action_z;
int8_t test_action(int32_t x, int32_t z) {
    s_action_x = x;
    s_action_z = z;
    return s_action_answer;
}
const EventModule k_test_module = {test_run, test_talk, no_hook, no_hook, test_action, 0};

// Puts one leader at cell (4, 4) with facing 3, which looks along +x, so (5, 4) is the cell in
// front and most tests place their target there. The area record, the event module and the examine
// points are the fixture's own; flags, inventory, money and counters start at zero.
class FreeWalkChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_record_ = g_area_records[AREA];
        saved_module_ = g_event_modules[0];
        g_event_modules[0] = &k_test_module;
        // Index 0 is the entry just replaced, so the checks call test_action through
        // k_test_module.
        g_event_module = 0;
        // Declining is the default, so a cell with the action code leads to nothing unless a test
        // asks for it.
        s_action_answer = -1;
        area_ = AreaRecord{};
        g_area_records[AREA] = &area_;
        g_area_number = AREA;
        g_player_flags = g_field_flags = 0;
        g_area_flags = 0;
        g_mode_request = 0;
        g_input_delay = 0;
        g_party_count = 1;
        g_button_map[0] = PAD_ACTION;
        g_button_map[6] = PAD_INFO;
        g_pad1 = PadState{};
        std::memset(&g_inventory, 0, sizeof g_inventory);
        std::memset(g_treasure_flags, 0, sizeof g_treasure_flags);
        std::memset(g_chest_flags, 0, sizeof g_chest_flags);
        g_examine_finds = g_mode11_uses = 0;
        g_money = 0;
        g_money_earned = 0;
        for (FieldActor& a : g_field_actors) a = FieldActor{};
        for (FieldActor& a : g_extra_actors) a = FieldActor{};
        use_map(FieldMapBuilder(10, 10));
        // Mode 1 is the walking mode that the examine and chest modes return to when they finish.
        kit_party_member(0, 4, 4, 3).head.mode = 1;
    }
    void TearDown() override {
        g_area_records[AREA] = saved_record_;
        g_event_modules[0] = saved_module_;
        for (FieldActor& a : g_field_actors) a = FieldActor{};
        g_current_object = nullptr;
        g_party_member_current = nullptr;
        g_player_flags = g_field_flags = 0;
        g_area_flags = 0;
        g_mode_request = 0;
        g_pad1 = PadState{};
    }
    void use_map(const FieldMapBuilder& m) { ASSERT_TRUE(kit_open_map(m)); }
    // Sets both held and newly pressed bits and makes the leader the current object, which the
    // checks work on. Nothing releases the button afterwards, so one press serves several calls in
    // a row until the next press or until g_pad1 is cleared.
    void press(uint16_t bits) {
        g_pad1.now = g_pad1.pressed = bits;
        g_current_object = &leader().head;
        g_party_member_current = &leader();
    }
    // Rebuilds slot i from nothing, so calling it again with the same index replaces the earlier
    // actor instead of adding a second one.
    FieldActor& actor(int i, double x, double z, uint16_t talk_id, uint8_t kind = 0) {
        FieldActor& a = g_field_actors[i];
        a = FieldActor{};
        a.head.flags = OBJ_ACTIVE;
        a.head.slot = static_cast<uint8_t>(i);
        a.head.kind = kind;
        a.head.x = cells(x);
        a.head.z = cells(z);
        a.script.talk_id = talk_id;
        return a;
    }
    PartyActor& leader() { return g_party_actors[0]; }
    // Frames of the leader's mode with the message closing whenever one was asked for.
    void run_mode(int frames) {
        for (int i = 0; i < frames; i++) {
            g_current_object = &leader().head;
            g_party_member_current = &leader();
            // Only modes 7 and 11 are run. Once the leader is in another mode the loop returns, so
            // the frame count is an upper limit, and asking for more frames than the mode needs
            // does no harm.
            if (leader().head.mode == 7) fld_leader_examine();
            else if (leader().head.mode == 11) fld_leader_open_chest();
            else return;
            // One entry for each frame run, with 0xFFFF for a frame without a message request. A
            // message that is left open is entered again on the next frame.
            shown_.push_back(g_mode_request == REQUEST_MESSAGE ? g_message_id : 0xFFFF);
            if (close_messages_) g_mode_request = 0;
        }
    }
    // The message ids shown, in order.
    std::vector<uint16_t> shown() const {
        std::vector<uint16_t> s;
        for (uint16_t m : shown_)
            if (m != 0xFFFF) s.push_back(m);
        return s;
    }
    // area_ only points into points_, so the vector has to outlive its use. A second call replaces
    // the storage, and g_examine_point or a kept address must then be taken anew from points_.
    void examine_points(std::vector<ExaminePoint> points) {
        points_ = std::move(points);
        area_.examine_points = points_.data();
        area_.examine_point_count = static_cast<uint16_t>(points_.size());
    }

    AreaRecord area_{};
    std::vector<ExaminePoint> points_;
    std::vector<uint16_t> shown_;
    // When false, the request stays up as if the player had not closed the message. The test can
    // then check that the mode waits, and clears g_mode_request itself to let it go on.
    bool close_messages_ = true;
    const AreaRecord* saved_record_ = nullptr;
    const EventModule* saved_module_ = nullptr;
};

// ---- Talking ----

TEST_F(FreeWalkChecksTest, TalkingMarksTheActorAndLocksThePlayer) {
    actor(3, 5, 4, 7);
    EXPECT_FALSE(fld_check_talk_or_examine());  // nothing pressed
    press(PAD_ACTION);
    // The action button is still down here, so the nonzero delay alone is what makes the check
    // refuse.
    g_input_delay = 1;
    EXPECT_FALSE(fld_check_talk_or_examine());
    g_input_delay = 0;
    ASSERT_TRUE(fld_check_talk_or_examine());
    EXPECT_TRUE(g_field_actors[3].script.flags & SCRIPT_TALKED_TO);
    EXPECT_TRUE(g_player_flags & 0x100);
    EXPECT_EQ(leader().head.state, 0);
}

// What stands in front decides: actors that never talk, have nothing to say or stand too high
// are no target.
TEST_F(FreeWalkChecksTest, TalkTargetsByKindTalkIdAndHeight) {
    struct Case {
        uint8_t kind;
        uint16_t talk_id;
        int height;
        bool target;
    };
    const Case cases[] = {
        {0, 7, 0, true}, {8, 7, 0, false}, {0, TALK_ID_NONE, 0, false}, {0, 7, 256, true}, {0, 7, 257, false},
    };
    for (const Case& c : cases) {
        FieldActor& a = actor(0, 5, 4, c.talk_id, c.kind);
        // The height is given in whole units and shifted into the upper 16 bits. The cases sit on
        // both sides of the limit: 256 is still in reach and 257 is not.
        a.head.height = c.height << 16;
        press(PAD_ACTION);
        // The expected 0 is the actor's index in g_field_actors, not a false result; a miss is
        // OBJECT_NONE.
        EXPECT_EQ(fld_find_talk_target(), c.target ? 0 : OBJECT_NONE) << int(c.kind) << " " << c.height;
    }
}

TEST_F(FreeWalkChecksTest, TalkingAcrossACounterReachesTheActorBehindIt) {
    // Two cells from the leader at (4, 4), with the cell between them still plain floor.
    actor(0, 6, 4, 7);
    press(PAD_ACTION);
    EXPECT_EQ(fld_find_talk_target(), OBJECT_NONE);  // one half cell ahead is empty
    // Attribute 0x30 on the cell between is the only change. The actor and the press stay as they
    // were, so the counter alone carries the search on to (6, 4).
    use_map(FieldMapBuilder(10, 10).attribute(5, 4, 0x30));
    EXPECT_EQ(fld_find_talk_target(), 0);
    EXPECT_TRUE(fld_check_talk_or_examine());
    EXPECT_TRUE(g_field_actors[0].script.flags & SCRIPT_TALKED_TO);
}

// On a screen diagonal the two neighbouring axis facings come first, and the leader turns to
// the one that found the target.
TEST_F(FreeWalkChecksTest, DiagonalFacingTurnsToATargetAtTheSide) {
    // Facing 2 lies between 1 (-z) and 3 (+x). The actor at (5, 4) is on the +x side, so finding
    // it leaves the leader at facing 3.
    leader().head.facing = 2;
    actor(0, 5, 4, 7);
    press(PAD_ACTION);
    EXPECT_EQ(fld_find_talk_target(), 0);
    EXPECT_EQ(leader().head.facing & 7, 3);
    // The first search turned the leader, so the diagonal has to be set again. The actor then
    // moves to (5, 3), which neither axis facing reaches, and a hit straight ahead leaves facing 2
    // alone.
    leader().head.facing = 2;
    actor(0, 5, 3, 7);  // straight ahead on the diagonal
    EXPECT_EQ(fld_find_talk_target(), 0);
    EXPECT_EQ(leader().head.facing & 7, 2);
}

// ---- The cell probe ----

TEST_F(FreeWalkChecksTest, CellProbeOfAOneCellLeader) {
    // Odd facings are the axes: 1 is -z, 3 is +x, 5 is +z and 7 is -x; even ones are the diagonals
    // between them. For a leader at (4, 4) facing 3 with the code at (4, 5), the cell ahead (5, 4)
    // has nothing, facing 5 then looks at (4, 5) and finds it, and the leader keeps facing 5.
    // Turning wraps around, so facing 1 less 2 becomes 7.
    struct Case {
        double x, z;
        uint8_t facing;
        int cx, cz;          // the cell with the code
        bool found;
        uint8_t facing_after;
    };
    const Case cases[] = {
        {4, 4, 3, 5, 4, true, 3},      // straight ahead along x
        {4, 4, 1, 4, 3, true, 1},      // along z
        {4, 4, 0, 4, 3, true, 1},      // a diagonal turns to the axis that found it
        {4, 4, 6, 3, 4, true, 7},
        {4, 4, 3, 4, 5, true, 5},      // beside: facing + 2
        {4, 4, 3, 4, 3, true, 1},      // then facing - 2
        {4, 4, 2, 3, 3, false, 2},     // diagonal neighbour cells are not probed
        {4.5, 4.5, 3, 5, 4, false, 3}, // between four cells nothing is found
        {4.5, 4, 3, 4, 3, true, 1},    // spanning two cells in x, facing along x: the row above
        {4.5, 4, 5, 5, 5, true, 5},
        {4, 4.5, 1, 3, 5, true, 7},
    };
    for (const Case& c : cases) {
        // A new map for each case leaves one cell with the code. The leader is placed again as
        // well, because a successful probe may have turned it.
        use_map(FieldMapBuilder(10, 10).attribute(c.cx, c.cz, 81));
        kit_party_member(0, c.x, c.z, c.facing);
        EXPECT_EQ(fld_probe_cell_ahead(81), c.found) << c.x << "," << c.z << " facing " << int(c.facing);
        EXPECT_EQ(leader().head.facing & 7, c.facing_after) << c.x << "," << c.z << " facing " << int(c.facing);
        // The probed cell is compared only after a hit; on a miss the result and the unchanged
        // facing are what count.
        if (c.found) {
            EXPECT_EQ(g_probe_cell_x, c.cx);
            EXPECT_EQ(g_probe_cell_z, c.cz);
        }
    }
}

TEST_F(FreeWalkChecksTest, CellProbeOfATwoCellLeader) {
    struct Case {
        double x, z;
        uint8_t facing;
        int cx, cz;
        bool found;
        uint8_t facing_after;
    };
    // With size 1 the half positions are the aligned ones: a leader at 4.5 covers cells 4 and 5,
    // so the cell ahead is 6 along +x and 3 along -x. This is the reverse of the one-cell leader,
    // which finds nothing at (4.5, 4.5), while this one finds nothing at (4, 4).
    const Case cases[] = {
        {4, 4, 3, 6, 4, false, 3},       // on a cell corner nothing is found
        {4.5, 4.5, 3, 6, 5, true, 3},    // covers 4..5: two cells ahead along +x
        {4.5, 4.5, 7, 3, 4, true, 7},
        {4.5, 4.5, 1, 5, 3, true, 1},
        {4.5, 4.5, 3, 4, 6, true, 5},    // beside
        {4.5, 4, 5, 3, 4, true, 7},      // z on a boundary, facing along z: the column beside
        {4.5, 4, 3, 6, 5, true, 3},
        {4, 4.5, 3, 5, 3, true, 1},      // fz only, facing along x: the row before
    };
    for (const Case& c : cases) {
        use_map(FieldMapBuilder(10, 10).attribute(c.cx, c.cz, 81));
        kit_party_member(0, c.x, c.z, c.facing).head.size = 1;
        EXPECT_EQ(fld_probe_cell_ahead(81), c.found) << c.x << "," << c.z << " facing " << int(c.facing);
        EXPECT_EQ(leader().head.facing & 7, c.facing_after) << c.x << "," << c.z << " facing " << int(c.facing);
    }
}

TEST_F(FreeWalkChecksTest, ActionHookCellTakesTheButton) {
    // Attribute 81 is the cell code that passes the button to the module's action hook, together
    // with the coordinates of the cell.
    use_map(FieldMapBuilder(10, 10).attribute(5, 4, 81));
    press(PAD_ACTION);
    // A nonzero state to start from, so the 0 expected further down shows that taking the button
    // reset it.
    leader().head.state = 2;
    EXPECT_FALSE(fld_check_talk_or_examine());  // the module declined and no area took it
    EXPECT_EQ(s_action_x, 5);
    EXPECT_EQ(s_action_z, 4);
    s_action_answer = 0;
    EXPECT_TRUE(fld_check_talk_or_examine());
    EXPECT_EQ(leader().head.state, 0);
    EXPECT_EQ(leader().head.mode, 1);
}

// ---- Examine points ----

ExaminePoint message_point(uint8_t x, uint8_t z, uint8_t facing, uint16_t n, uint8_t kind, uint8_t length = 1) {
    // The message number is split into its low byte and its high byte with 0x80 set: 0x123 is
    // stored as 0x23, 0x81. With kind 0 the remaining fields can equal those of a treasure of
    // category 0, so this bit is what sets a message point apart.
    return ExaminePoint{x, z, facing, length, {static_cast<uint8_t>(n), static_cast<uint8_t>(0x80 | n >> 8)}, kind, 0};
}
ExaminePoint treasure_point(uint8_t x, uint8_t z, uint8_t flag, uint8_t id, uint8_t category) {
    // Facing 8 allows the point from any side. The two bytes that hold a message number elsewhere
    // are here the taken flag and the item id; the ids used in these tests stay below 0x80.
    return ExaminePoint{x, z, 8, 1, {flag, id}, category, 0};
}

TEST_F(FreeWalkChecksTest, ExamineSearchOrderAndFacing) {
    // The examine codes are on (5, 4) and (5, 6) only; the cell between them, which the run also
    // covers, has none.
    use_map(FieldMapBuilder(10, 10).attribute(5, 4, 80).attribute(5, 6, 83));
    // Two points cover (5, 4): the later one wins; the run along z covers (5, 5) and (5, 6).
    examine_points({message_point(5, 4, 3, 10, 0), message_point(5, 4, 8, 11, 0),
                    message_point(5, 5, 0x80 | 3, 12, 0, 2)});
    press(PAD_ACTION);
    EXPECT_EQ(fld_find_examine_point(), &points_[1]);
    // Facing +x from (4, 6) looks at (5, 6), the second cell of a run that starts at (5, 5) with
    // length 2. The 0x80 in the point's facing byte makes the run go along z, and the low nibble 3
    // is the facing it asks for.
    kit_party_member(0, 4, 6, 3);
    press(PAD_ACTION);
    EXPECT_EQ(fld_find_examine_point(), &points_[2]);
    ASSERT_TRUE(fld_check_talk_or_examine());
    EXPECT_EQ(leader().head.mode, 7);
    // Mode 7 and g_examine_point together are what the check hands over to fld_leader_examine,
    // which is why later tests can set both by hand and skip the button.
    EXPECT_EQ(g_examine_point, &points_[2]);

    // A point examined only from facing 3 is not examined from the other side; facing nibble 8
    // allows any.
    use_map(FieldMapBuilder(10, 10).attribute(5, 4, 80));
    examine_points({message_point(5, 4, 3, 10, 0)});
    // From (6, 4) with facing 7 the leader looks at the same cell (5, 4), but from the +x side.
    kit_party_member(0, 6, 4, 7);
    press(PAD_ACTION);
    EXPECT_FALSE(fld_check_talk_or_examine());
    // Placing the leader again left its mode at 0, so 0 here means that the refused check did not
    // touch it.
    EXPECT_EQ(leader().head.mode, 0);
    // The press, the position and the map cell are unchanged; only the facing nibble goes from 3
    // to 8.
    examine_points({message_point(5, 4, 8, 10, 0)});
    EXPECT_TRUE(fld_check_talk_or_examine());
    EXPECT_EQ(leader().head.mode, 7);
}

TEST_F(FreeWalkChecksTest, ExaminingAMessagePointShowsItsMessage) {
    struct Case {
        uint8_t kind;
        bool area_message;
        bool shown;
    };
    for (const Case c : {Case{0, false, true}, Case{1, true, true}, Case{5, false, false}}) {
        examine_points({message_point(5, 4, 8, 0x123, c.kind)});
        g_examine_point = &points_[0];
        leader().head.mode = 7;
        leader().head.state = 0;
        g_message_id = 0;
        shown_.clear();
        // The message is held open to see each step: the first frame asks for it and goes to state
        // 2, the second waits because the request still stands, and the third, after the request
        // is cleared, returns to mode 1 with state 0.
        close_messages_ = false;
        run_mode(1);
        EXPECT_EQ(g_mode_request, REQUEST_MESSAGE);
        EXPECT_EQ(leader().head.state, 2);
        // For kind 5 only the request for a message is checked, not its number.
        if (c.shown) {
            EXPECT_EQ(g_message_id, 0x123);
        }
        run_mode(1);  // the message is still open
        EXPECT_EQ(leader().head.mode, 7);
        g_mode_request = 0;
        run_mode(1);
        EXPECT_EQ(leader().head.mode, 1);
        EXPECT_EQ(leader().head.state, 0);
    }
}

TEST_F(FreeWalkChecksTest, ExamineScriptShowsItsMessageThenRunsItsTalkHandler) {
    // Placement records of kind 13: talk id 0x0007, then talk handler 0x2A.
    const std::vector<uint8_t> script = {0xD0, 0, 0x00, 0x07, 0xD0, 1, 0, 0x2A, 0xFF};
    const AreaScript scripts[1] = {{script.data(), static_cast<uint32_t>(script.size())}};
    area_.examine_scripts = scripts;
    area_.examine_script_count = 1;
    // With kind 2 the number is no message but an index into the area's examine scripts; 0 picks
    // the single one set up above.
    examine_points({message_point(5, 4, 8, 0, 2)});
    g_examine_point = &points_[0];
    leader().head.mode = 7;
    close_messages_ = false;
    run_mode(1);
    EXPECT_EQ(g_message_id, 7);
    // State 3 instead of the 2 of a plain message point, because the talk handler still has to run
    // once the message is closed.
    EXPECT_EQ(leader().head.state, 3);
    // Emptied here so that the single call counted below can only be the talk handler's.
    g_actor_calls.clear();
    run_mode(1);  // the message is still open
    EXPECT_TRUE(g_actor_calls.empty());
    g_mode_request = 0;
    run_mode(1);
    ASSERT_EQ(g_actor_calls.size(), 1u);
    EXPECT_EQ(g_actor_last_talk.script.talk_handler, 0x2A);
    // The handler runs on an actor whose talk id is 0x8000, no longer the 7 whose message was
    // already shown.
    EXPECT_EQ(g_actor_last_talk.script.talk_id, 0x8000);
    // The handler ran for another actor, so the current object has to be the leader again before
    // the next frame of its mode.
    EXPECT_EQ(g_current_object, &leader().head);
    run_mode(1);
    EXPECT_EQ(leader().head.mode, 1);
}

TEST_F(FreeWalkChecksTest, TreasurePointGivesOnceAndThenOnlySaysItWasTaken) {
    examine_points({treasure_point(5, 4, 9, 4, 0)});
    g_examine_point = &points_[0];
    SoundEffectProbe found(262);
    leader().head.mode = 7;
    run_mode(3);
    // Message 0 comes first in each search and the second one tells the outcome: 2 for an item
    // received, 1 for a point already emptied, 3 for an item that does not fit.
    EXPECT_EQ(shown(), (std::vector<uint16_t>{0, 2}));
    EXPECT_TRUE(found.played());
    EXPECT_EQ(sys_count_item(0, 4, false), 1);
    EXPECT_TRUE(sys_test_flag(g_treasure_flags, 9));
    EXPECT_EQ(g_examine_finds, 1u);
    EXPECT_EQ(leader().head.mode, 1);

    shown_.clear();
    leader().head.mode = 7;
    run_mode(3);
    EXPECT_EQ(shown(), (std::vector<uint16_t>{0, 1}));
    EXPECT_EQ(sys_count_item(0, 4, false), 1);
    EXPECT_EQ(g_examine_finds, 1u);
}

// Flag 255 is no flag: the point gives every time; money counts as a find, an item does not.
TEST_F(FreeWalkChecksTest, TreasureWithoutAFlagRepeats) {
    examine_points({treasure_point(5, 4, 255, 3, 255), treasure_point(6, 4, 255, 4, 0)});
    for (int i = 0; i < 2; i++) {
        g_examine_point = &points_[0];
        leader().head.mode = 7;
        leader().head.state = 0;
        run_mode(3);
        g_examine_point = &points_[1];
        leader().head.mode = 7;
        leader().head.state = 0;
        run_mode(3);
    }
    // Category 255 makes the id stand for a sum of money. The point with id 3 was taken twice, so
    // each take gave 120. Of the four gives in total, only these two raise g_examine_finds.
    EXPECT_EQ(g_money, 240u);
    EXPECT_EQ(sys_count_item(0, 4, false), 2);
    EXPECT_EQ(g_examine_finds, 2u);
}

TEST_F(FreeWalkChecksTest, TreasureThatDoesNotFitLeavesItsFlagClear) {
    for (int i = 0; i < INVENTORY_ENTRIES; i++) {
        // Fills each entry of category 0. Entry 3, which would have held id 4, gets 200 instead,
        // so there is neither a free entry nor an existing stack of item 4 to add to.
        g_inventory.ids[0][i] = static_cast<uint8_t>(i + 1 == 4 ? 200 : i + 1);
        g_inventory.counts[0][i] = 1;
    }
    examine_points({treasure_point(5, 4, 9, 4, 0)});
    g_examine_point = &points_[0];
    leader().head.mode = 7;
    run_mode(3);
    EXPECT_EQ(shown(), (std::vector<uint16_t>{0, 3}));
    EXPECT_FALSE(sys_test_flag(g_treasure_flags, 9));
    EXPECT_EQ(g_examine_finds, 0u);
}

// ---- Chests ----

FieldActor& chest(FieldActor& a, uint8_t flag, uint8_t category, uint8_t id, bool removed) {
    // For a chest the slot field holds the number of its opened flag and no longer the actor's
    // index. In the tests below the chest is actor 2 and its flag is 6, and leader().chest takes
    // the index.
    a.head.slot = flag;
    // Category in the high byte and id in the low byte: money with id 5 becomes 0xFF05.
    a.head.carrier = category << 8 | id;
    a.head.parameter = removed ? 1 : 0;
    a.script.talk_id = 0;
    return a;
}

TEST_F(FreeWalkChecksTest, OpeningAChestGivesItsItemAndTheEmptyChestBlocksItsCell) {
    chest(actor(2, 5, 4, 0, ACTOR_KIND_CHEST), 6, 0, 4, false);
    press(PAD_ACTION);
    leader().character.character_id = 2;  // has its own chest pose
    ASSERT_TRUE(fld_check_talk_or_examine());
    EXPECT_EQ(leader().head.mode, 11);
    EXPECT_EQ(leader().chest, 2);
    // Integer division turns facing 3 into 1, so the pose is animation 53.
    EXPECT_EQ(leader().head.animation, 3 / 2 + 52);
    // Unlike talking, opening a chest does not set the lock bit 0x100.
    EXPECT_FALSE(g_player_flags & 0x100);
    // The first frame gives the item and asks for its message; the second finds the message closed
    // and finishes.
    run_mode(2);
    EXPECT_EQ(shown(), (std::vector<uint16_t>{2}));
    EXPECT_EQ(sys_count_item(0, 4, false), 1);
    EXPECT_TRUE(sys_test_flag(g_chest_flags, 6));
    EXPECT_EQ(g_mode11_uses, 1u);
    EXPECT_EQ(g_field_actors[2].head.animation, 1);  // open
    // Attribute 16 is what the opened chest writes into its cell to block it.
    EXPECT_EQ(fld_read_attr_grid(5, 4), 16);
    EXPECT_EQ(leader().head.mode, 1);

    // Opened once: it only says so.
    shown_.clear();
    leader().head.mode = 11;
    run_mode(2);
    EXPECT_EQ(shown(), (std::vector<uint16_t>{1}));
    EXPECT_EQ(sys_count_item(0, 4, false), 1);
    EXPECT_EQ(g_mode11_uses, 1u);
}

// The emptied chest blocks its cell only from the cell's centre, the same rule the placement
// script keeps for a chest opened before the area was entered.
TEST_F(FreeWalkChecksTest, AnEmptiedChestOnACellBorderLeavesItsCellFree) {
    // A half in one coordinate is enough to be off the centre: the pairs are off in x, in z and in
    // both.
    for (auto [x, z] : {std::pair{5.5, 4.0}, std::pair{5.0, 4.5}, std::pair{5.5, 4.5}}) {
        SetUp();
        chest(actor(2, x, z, 0, ACTOR_KIND_CHEST), 6, 0, 4, false);
        leader().chest = 2;
        leader().head.mode = 11;
        run_mode(2);
        EXPECT_TRUE(sys_test_flag(g_chest_flags, 6));
        EXPECT_EQ(g_field_actors[2].head.animation, 1);  // open, and kept
        EXPECT_EQ(fld_read_attr_grid(5, 4), 0) << x << "," << z;
    }
}

TEST_F(FreeWalkChecksTest, ChestWithTheRemovalBitFreesItsSlot) {
    chest(actor(2, 5.5, 4.5, 0, ACTOR_KIND_CHEST), 6, 255, 5, true);
    leader().chest = 2;
    leader().head.mode = 11;
    run_mode(2);
    EXPECT_EQ(shown(), (std::vector<uint16_t>{5}));
    EXPECT_EQ(g_money, 200u);
    // The sum is also written as text into the first name string, for message 5 to show.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_name_strings[0])), "200");
    EXPECT_EQ(g_mode11_uses, 1u);
    // Cleared flags mean that the slot is free again, where a chest without the removal bit stays
    // and shows itself open.
    EXPECT_EQ(g_field_actors[2].head.flags, 0);
    EXPECT_EQ(fld_read_attr_grid(5, 4), 0);
}

TEST_F(FreeWalkChecksTest, ChestWhoseItemDoesNotFitClosesAgain) {
    for (int i = 0; i < INVENTORY_ENTRIES; i++) {
        g_inventory.ids[0][i] = static_cast<uint8_t>(i + 1 == 4 ? 200 : i + 1);
        g_inventory.counts[0][i] = 1;
    }
    chest(actor(2, 5, 4, 0, ACTOR_KIND_CHEST), 6, 0, 4, false);
    leader().chest = 2;
    leader().head.mode = 11;
    // The message is kept open to catch the middle of the sequence: the lid is up while message 3
    // shows and goes down again only after it is closed. The flag stays clear, so the chest can be
    // tried again.
    close_messages_ = false;
    run_mode(1);
    EXPECT_EQ(g_message_id, 3);
    EXPECT_EQ(g_field_actors[2].head.animation, 1);
    g_mode_request = 0;
    run_mode(1);
    EXPECT_EQ(g_field_actors[2].head.animation, 0);
    EXPECT_FALSE(sys_test_flag(g_chest_flags, 6));
    EXPECT_EQ(fld_read_attr_grid(5, 4), 0);
    EXPECT_EQ(g_mode11_uses, 0u);
    EXPECT_EQ(leader().head.mode, 1);
}

// On world maps only areas whose leader is hidden open chests by the button.
TEST_F(FreeWalkChecksTest, ChestsOnWorldMaps) {
    chest(actor(2, 5, 4, 0, ACTOR_KIND_CHEST), 6, 0, 4, false);
    g_area_flags = AREA_FLAG_WORLD_MAP;
    press(PAD_ACTION);
    EXPECT_TRUE(fld_check_talk_or_examine());
    // The button counts as used, but the leader keeps walking and the chest stays shut.
    EXPECT_EQ(leader().head.mode, 1);
    g_area_flags = AREA_FLAG_WORLD_MAP | AREA_FLAG_HIDDEN_LEADER;
    EXPECT_TRUE(fld_check_talk_or_examine());
    EXPECT_EQ(leader().head.mode, 11);
    run_mode(2);
    // With a hidden leader the chest mode ends in mode 12, not in the walking mode 1.
    EXPECT_EQ(leader().head.mode, 12);
}

// ---- World-map cell buttons ----

// Area 16's entrance list is the world-map areas' own: (39, 44) leads to area 30, entry 0.
class CellButtonsTest : public FreeWalkChecksTest {
protected:
    void SetUp() override {
        // The base has to run first: it sets area 2, clears the area flags and opens a small map,
        // all of which are replaced below.
        FreeWalkChecksTest::SetUp();
        g_area_flags = AREA_FLAG_WORLD_MAP;
        g_area_number = 16;
        // A marker value: a test that still reads 77 knows that no destination was written. It
        // also serves as the destination stored on arrival for the exit-class cell.
        g_next_area = 77;
        g_return_point = ReturnPoint{};
        g_world_map_hud_mode = 0;
        // Two cells carry the entrance code 160: (39, 44), which area 16 lists, and (10, 10),
        // which it does not. The other codes are one each, far enough apart that a leader on one
        // touches no other.
        use_map(FieldMapBuilder(64, 64).attribute(39, 44, 160).attribute(10, 10, 160).attribute(12, 12, 174)
                    .attribute(14, 14, 0xA5).attribute(16, 16, 161));
    }
    void TearDown() override {
        g_area_number = AREA;
        FreeWalkChecksTest::TearDown();
    }
};

TEST_F(CellButtonsTest, EntranceCellLeadsIntoItsArea) {
    kit_party_member(0, 39, 44, 3);
    press(PAD_ACTION);
    // Set beforehand because taking the entrance must clear it; the same bit bars the escape in
    // EscapeDestinations.
    g_field_flags = 0x1000;
    ASSERT_TRUE(fld_check_cell_buttons());
    EXPECT_EQ(g_next_area, 30);
    EXPECT_EQ(g_next_area_x, cells(14.5));
    EXPECT_EQ(g_next_area_z, cells(65));
    EXPECT_EQ(g_area_entry_index, 0);
    EXPECT_EQ(g_mode_request, REQUEST_AREA_CHANGE);
    EXPECT_EQ(g_field_flags & 0x1000, 0);
}

// An entrance cell the area's list does not hold (or in an area without a list) leaves
// everything as it was: area 16's list (the world-map areas' own) has no (10, 10), area 17 has
// no list.
TEST_F(CellButtonsTest, EntranceMissingFromTheListChangesNothing) {
    for (const uint16_t area : {16, 17}) {
        g_area_number = area;
        // Both positions are on a cell with the entrance code, so the refusal comes from the list
        // lookup and not from the floor.
        kit_party_member(0, area == 16 ? 10 : 39, area == 16 ? 10 : 44, 3);
        press(PAD_ACTION);
        EXPECT_FALSE(fld_check_cell_buttons()) << area;
        EXPECT_EQ(g_next_area, 77);
        EXPECT_EQ(g_mode_request, 0);
    }
}

TEST_F(CellButtonsTest, OtherCellButtons) {
    kit_party_member(0, 12, 12, 3);
    press(PAD_ACTION);
    EXPECT_TRUE(fld_check_cell_buttons());
    EXPECT_EQ(g_event_routine, 55);
    g_event_routine = 0;

    // Another exit-class cell leaves for the destination stored on arrival.
    kit_party_member(0, 14, 14, 3);
    press(PAD_ACTION);
    EXPECT_TRUE(fld_check_cell_buttons());
    // The 77 from SetUp is still there: this cell asks for the area change without choosing a
    // destination.
    EXPECT_EQ(g_next_area, 77);
    EXPECT_EQ(g_mode_request, REQUEST_AREA_CHANGE);
    g_mode_request = 0;

    kit_party_member(0, 16, 16, 3);
    press(PAD_INFO);
    EXPECT_TRUE(fld_check_cell_buttons());
    EXPECT_EQ(g_event_routine, 27);
    g_event_routine = 0;

    kit_party_member(0, 3, 3, 3);
    press(PAD_INFO);
    EXPECT_FALSE(fld_check_cell_buttons());
    // Select steps the display mode from 0 through 1 and 2 and back to 0. The check still returns
    // false, so the press does not count as a cell action.
    for (uint8_t mode : {1, 2, 0, 1}) {
        press(PAD_SELECT);
        EXPECT_FALSE(fld_check_cell_buttons());
        EXPECT_EQ(g_world_map_hud_mode, mode);
    }
}

TEST_F(CellButtonsTest, StartEscapesWithAReturnPoint) {
    kit_party_member(0, 20.5, 30, 3);
    press(PAD_START);
    ASSERT_TRUE(fld_check_cell_buttons());
    EXPECT_EQ(g_next_area, 90);
    EXPECT_EQ(g_next_area_x, cells(19));
    EXPECT_EQ(g_next_area_z, cells(22));
    EXPECT_EQ(g_area_entry_index, 4);
    // The return point keeps the exact position, half cell included, and the number of the area
    // being left.
    EXPECT_EQ(g_return_point.x, cells(20.5));
    EXPECT_EQ(g_return_point.area, 16);
    EXPECT_EQ(g_return_point.stored, 1);
    EXPECT_EQ(g_mode_request, REQUEST_AREA_CHANGE);
}

TEST_F(CellButtonsTest, EscapeDestinations) {
    kit_party_member(0, 20, 30, 3);
    EXPECT_TRUE(fld_find_escape_destination());
    kit_party_member(0, 39, 44, 3);  // an entrance blocks it
    EXPECT_FALSE(fld_find_escape_destination());
    kit_party_member(0, 20, 30, 3);
    // From here on one bar is set at a time and removed before the next, so each refusal has a
    // single cause.
    g_field_flags = 0x1000;
    EXPECT_FALSE(fld_find_escape_destination());
    g_field_flags = 0;
    g_player_flags = 0x4000;
    EXPECT_FALSE(fld_find_escape_destination());
    g_player_flags = 0;
    g_area_number = 3;
    EXPECT_FALSE(fld_find_escape_destination());
    g_area_number = 189;
    // In area 189 the destination depends on g_alt_map_state: 192 when it is 1 and 191 when it is
    // 0.
    g_alt_map_state = 1;
    EXPECT_TRUE(fld_find_escape_destination());
    EXPECT_EQ(g_next_area, 192);
    g_alt_map_state = 0;
    EXPECT_TRUE(fld_find_escape_destination());
    EXPECT_EQ(g_next_area, 191);
    EXPECT_EQ(g_next_area_x, cells(30));
    // Position and area still allow the escape, as the call before showed, so party file 12 alone
    // refuses it.
    g_party_file = 12;
    EXPECT_FALSE(fld_find_escape_destination());
    g_party_file = 0;
}

}  // namespace
