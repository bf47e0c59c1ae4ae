// The sliding doors of areas 117 to 119: the single doors 14 and 16 and area 118's table doors
// 15 and 79, locked by module-9 flags and held open by g_area_effect_state.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "effects/set_pieces/set_piece_view.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/effect_slots.h"
#include "support/kits/set_piece_kit.h"

namespace {

// Runs the sliding doors frame by frame through the set-piece kit and checks their state, slide,
// sounds, drawn panel and the attributes of the cells they fill. Each test sets its module-9
// flags, enters a map built around one door, then feeds cues for the leader, a mode request or the
// area's effect state. In the substates, 5 is locked, 1 shut, 2 opening, 3 open and 4 closing. A
// cue left out keeps its earlier value, so the leader stays put until moved. Flags, entry zone and
// effect state are globals shared with the doors, so the order of setting them and entering
// matters.
constexpr uint16_t OPEN = 512, CLOSE = 513;
const std::vector<uint16_t> k_silent = {};

// Cells are 128 wide and the result is a cell's middle: cell 21 gives 21 * 128 - 16320 = -13632.
int centre(int t) { return t * 128 - 16320; }
// Panel corners are in halved height units, so the ground height is halved before it is compared
// with them.
int half_ground(int x, int y) { return fld_ground_height(fx_map_coord(x), fx_map_coord(y)) / 2; }

struct TableDoors : ::testing::Test {
    SetPieceKit kit;
    EffectObject* door = nullptr;
    SpFrame init{};
    void SetUp() override {
        // The flag block is global, so a door unlocked by an earlier case would otherwise start
        // the next one unlocked.
        std::memset(g_module_flag_blocks[9], 0, sizeof g_module_flag_blocks[9]);
        g_area_entry_zone = 0;
    }
    void TearDown() override {
        g_area_entry_zone = 0;
        g_field_draw_flags = FIELD_DRAW_ALL;
    }
    void module9(uint8_t flag) { sys_set_flag(g_module_flag_blocks[9], flag); }
    // A stepped map holding cell (x, z), the leader placed, the door placed and past its init.
    void enter(uint8_t sub_kind, uint8_t tile_x, uint8_t tile_z, int x, int z,
               std::pair<int32_t, int32_t> leader = sp_cell_point(0, 0)) {
        if (door) fld_clear_effect(static_cast<uint8_t>(door - g_effect_objects));  // an earlier case's
        FieldMapBuilder m(static_cast<uint8_t>(x + 6), static_cast<uint8_t>(z + 6));
        // Heights step by 1 along x and by 2 along z, modulo 5, so neighbouring cells differ: (1,
        // 21) gets 3 and (1, 22) gets 0. A corner measured on the wrong cell's ground then shows
        // up in the checks.
        for (int cz = 0; cz < z + 6; cz++)
            for (int cx = 0; cx < x + 6; cx++) m.flat(cx, cz, static_cast<int8_t>((cx + 2 * cz) % 5));
        // 7 marks a cell no door has written; the doors here write 80, 82 or 161.
        for (int cz = 0; cz < z + 6; cz++)
            for (int cx = 0; cx < x + 6; cx++) m.attribute(cx, cz, 7);
        kit.map(m);
        kit.look_at(x, z);
        // The leader must stand in place before the door exists, because its init already looks at
        // him: an unlocked door with the leader in front starts open.
        kit.frame({.leader = leader});
        door = &kit.place(sub_kind, tile_x, tile_z);
        kit.frames(1);
        init = kit.frame();
    }
    uint8_t attr(int x, int z) const { return fld_read_attr_grid(static_cast<int16_t>(x), static_cast<int16_t>(z)); }
};

// --- 14 and 16 ---

// 14 at (1, 21)..(1, 22), opened from column 2; 16 at (65, 62)..(65, 63), from column 66.
struct Fixed {
    uint8_t sub_kind;
    int x, z;
    uint8_t flag, locked;
    // The test takes the panel's grey from bits 19 to 23: 0x25500123 >> 16 is 0x2550, and & 0xF8
    // leaves 0x50.
    uint32_t code;
};
const Fixed k_117 = {14, 1, 21, 12, 80, 0x25500123};
const Fixed k_119 = {16, 65, 62, 15, 82, 0x25500127};

TEST_F(TableDoors, ALockedSingleDoorKeepsItsAttributeUntilItsFlagThenOpensAndShutsInEightFrames) {
    for (const Fixed& d : {k_117, k_119}) {
        SCOPED_TRACE(d.sub_kind);
        // The framework runs this once per test, not per loop pass, so it is called again to clear
        // the flag the previous door was given.
        SetUp();
        // Doors 14 and 16 get placement tiles 0, 0 and still stand at their own cells; d.x and d.z
        // here serve to size the map and aim the view.
        enter(d.sub_kind, 0, 0, d.x, d.z);
        EXPECT_EQ(door->state, 5);
        const auto front = sp_cell_point(d.x + 1, d.z);
        for (const SpFrame& f : kit.run({{.leader = front}, {}, {}})) {
            EXPECT_EQ(f.substate, 5);
            EXPECT_EQ(f.sounds, k_silent);
        }
        EXPECT_EQ(attr(d.x, d.z), d.locked);
        EXPECT_EQ(attr(d.x, d.z + 1), d.locked);
        module9(d.flag);
        // Unlocking takes a frame of its own: the cells become 161 and the door counts as shut,
        // and the leader still in front opens it one frame later.
        EXPECT_EQ(kit.frame().substate, 1);
        EXPECT_EQ(attr(d.x, d.z), 161);
        EXPECT_EQ(attr(d.x, d.z + 1), 161);
        EXPECT_EQ(kit.frame().sounds, std::vector<uint16_t>{OPEN});
        const std::vector<SpFrame> opening = kit.until_substate(3);
        ASSERT_EQ(opening.size(), 8u);
        EXPECT_EQ(opening.back().slide, -256);
        // The panel along z at the door's column, sliding toward smaller z.
        const SpQuad& q = opening[0].quads.at(0);
        EXPECT_EQ(q.where, "L6");
        EXPECT_EQ(q.v[0][0], centre(d.x));
        // The first moving frame has shifted the panel by 32, and eight such steps make the full
        // 256.
        EXPECT_EQ(q.v[0][1], centre(d.z) + 128 - 32);
        EXPECT_EQ(q.v[1][1], centre(d.z) - 128 - 32);
        EXPECT_EQ(q.v[0][2], 64 - half_ground(q.v[0][0], q.v[0][1]));
        // Corner 3 is below corner 1, so it uses the ground there. The edges are 384 - 64 = 320
        // apart, apart from the difference in ground between the two ends.
        EXPECT_EQ(q.v[3][2], 384 - half_ground(q.v[1][0], q.v[1][1]));
        EXPECT_EQ(q.grey, (d.code >> 16) & 0xF8);
        // Open, 16 hides its panel; 14 keeps drawing it.
        EXPECT_EQ(kit.frame().quads.size(), d.sub_kind == 14 ? 1u : 0u);
        // The staying zone reaches a cell and a half: 2 columns off is outside it.
        EXPECT_EQ(kit.frame({.leader = sp_cell_point(d.x + 2, d.z)}).substate, 3);
        // For door 14 at column 1, a leader in column 3 still holds it open and one in column 4
        // lets it go.
        EXPECT_EQ(kit.frame({.leader = sp_cell_point(d.x + 3, d.z)}).substate, 4);
        const std::vector<SpFrame> closing = kit.until_substate(1);
        ASSERT_EQ(closing.size(), 8u);
        EXPECT_EQ(closing.back().sounds, std::vector<uint16_t>{CLOSE});
    }
}

TEST_F(TableDoors, ADoorClosingWhenTheLeaderStepsBackReversesAtTheEndOfTheStroke) {
    module9(12);
    enter(14, 0, 0, 1, 21, sp_cell_point(2, 21));
    EXPECT_EQ(door->state, 3);  // found open, silently
    EXPECT_EQ(init.sounds, k_silent);
    EXPECT_EQ(attr(1, 21), 161);
    EXPECT_EQ(kit.frame({.leader = sp_cell_point(6, 21)}).substate, 4);
    kit.frames(3);
    // Three closing frames have passed, so these five complete the stroke of eight. The leader is
    // back from the first of them, yet the door runs on to slide 0 at rest[4], where it plays the
    // opening sound in place of the closing one.
    std::vector<SpFrame> rest = kit.run({{.leader = sp_cell_point(2, 22)}, {}, {}, {}, {}});
    EXPECT_EQ(rest[3].substate, 4);
    EXPECT_EQ(rest[4].substate, 2);
    EXPECT_EQ(rest[4].slide, 0);
    for (size_t i = 0; i < 4; i++) EXPECT_EQ(rest[i].sounds, k_silent);
    EXPECT_EQ(rest[4].sounds, std::vector<uint16_t>{OPEN});
}

TEST_F(TableDoors, TheSingleDoorsOpenOnAnyEffectStateAndHoldWhileItStays) {
    module9(15);
    enter(16, 0, 0, 65, 62);
    EXPECT_EQ(attr(65, 62), 7);  // 16 leaves the map's own value
    // The leader is far away at cell (0, 0), so the nonzero effect state alone opens the door.
    g_area_effect_state = 3;
    const SpFrame opens = kit.frame({.request = 1});
    EXPECT_EQ(opens.substate, 2);
    EXPECT_EQ(opens.sounds, k_silent);  // a mode request silences it
    kit.until_substate(3);
    EXPECT_EQ(kit.frames(3).back().substate, 3);
    g_area_effect_state = 0;
    EXPECT_EQ(kit.frame().substate, 4);
}

TEST_F(TableDoors, NothingIsDrawnWhileTheFieldDrawsNoMapRows) {
    module9(12);
    enter(14, 0, 0, 1, 21);
    g_field_draw_flags = FIELD_DRAW_ALL & ~0x04;
    EXPECT_TRUE(kit.frame().trace.empty());
    g_field_draw_flags = FIELD_DRAW_ALL;
    EXPECT_EQ(kit.frame().quads.size(), 1u);
}

// --- 15 and 79 ---

TEST_F(TableDoors, AnAreaDoorTakesItsRowAndLockAndDrawsOnTheGroundShutAndOnItsOffsetMoving) {
    // Set before entering so that init finds the lock already released and goes to 1 instead of 5.
    module9(13);
    enter(15, 0, 1, 71, 3);  // door 0, along x, lock selector 1 (flag 13)
    EXPECT_EQ(door->state, 1);
    const SetPieceView v{*door};
    EXPECT_EQ(v.tx(), 71);
    EXPECT_EQ(v.tz(), 3);
    EXPECT_EQ(door->facing, 1);
    EXPECT_EQ(door->half_mark, 2);
    EXPECT_EQ(door->parameter, 13);
    EXPECT_EQ(door->screen_x, 0x125);
    EXPECT_EQ(static_cast<int16_t>(door->depth_key), -512);
    const int g = fld_ground_height(door->x, door->z);
    // This is the gap between the ground at the door and its offset of -512. With a halved ground
    // of 40 it is 472: a shut corner over the same ground lies at -40 - 472 = -512, and one over
    // 48 at -520, so the shut panel follows the ground.
    EXPECT_EQ(v.height(), -(g / 2) + 512);
    EXPECT_EQ(attr(71, 3), 161);
    EXPECT_EQ(attr(72, 3), 161);
    EXPECT_EQ(attr(71, 4), 7);
    const SpFrame shut = kit.frame();
    const SpQuad& q = shut.quads.at(0);
    EXPECT_EQ(q.v[0][1], centre(3));
    EXPECT_EQ(q.v[0][0], centre(71) + 128);
    EXPECT_EQ(q.v[1][0], centre(71) - 128);
    EXPECT_EQ(q.v[0][2], -half_ground(q.v[0][0], q.v[0][1]) - v.height() - 320);
    EXPECT_EQ(q.v[3][2], -half_ground(q.v[1][0], q.v[1][1]) - v.height());
    // The shut panel's colour has extra bits set: 0x50 | 0x29 is 0x79, and & 0xF8 leaves 0x78.
    EXPECT_EQ(q.grey, ((0x26500125u | 0x290000u) >> 16) & 0xF8);
    // Opened from the row after it, the panel slides toward +x on its offset.
    EXPECT_EQ(kit.frame({.leader = sp_cell_point(72, 4)}).sounds, std::vector<uint16_t>{OPEN});
    const SpFrame moving = kit.frame();
    const SpQuad& m = moving.quads.at(0);
    EXPECT_EQ(m.v[0][0], centre(71) + 128 + 32);
    // While moving, both edges use the plain offset, with no ground term.
    EXPECT_EQ(m.v[0][2], -512 - 320);
    EXPECT_EQ(m.v[2][2], -512);
    const std::vector<SpFrame> rest = kit.until_substate(3);
    // Seven, not eight, because the first moving frame was already taken for the panel check.
    EXPECT_EQ(rest.size(), 7u);
    EXPECT_TRUE(kit.frame().trace.empty());  // open, not drawn
}

TEST_F(TableDoors, WithAnEntryZoneArea118sDoorOpensForTheLeaderOnly) {
    module9(12);
    enter(15, 1, 0, 6, 3);  // door 1 along z, counter 1
    ASSERT_EQ(door->half_mark, 1);
    // The effect state equals the door's half_mark and would open it, but a nonzero entry zone
    // makes the door disregard it. Clearing the zone further down lets the same value open it.
    g_area_effect_state = 1;
    g_area_entry_zone = 2;
    EXPECT_EQ(kit.frames(3).back().substate, 1);
    EXPECT_EQ(kit.frame({.leader = sp_cell_point(7, 4)}).substate, 2);
    kit.until_substate(3);
    EXPECT_EQ(kit.frame({.leader = sp_cell_point(20, 20)}).substate, 4);
    // Without an entry zone the effect state holds it open, whoever stands where.
    kit.until_substate(1);
    g_area_entry_zone = 0;
    EXPECT_EQ(kit.frame().substate, 2);
    kit.until_substate(3);
    EXPECT_EQ(kit.frames(3).back().substate, 3);
}

TEST_F(TableDoors, ALockedAreaDoorWaitsForItsFlag) {
    // The first placement tile picks the door and the second its lock, so 5, 3 means door 5 with
    // lock selector 3.
    enter(15, 5, 3, 58, 17);  // lock selector 3: flag 17
    EXPECT_EQ(door->state, 5);
    EXPECT_EQ(attr(58, 17), 82);
    EXPECT_EQ(attr(58, 18), 82);
    EXPECT_EQ(kit.frame({.leader = sp_cell_point(59, 17)}).substate, 5);
    module9(17);
    EXPECT_EQ(kit.frame().substate, 1);
    EXPECT_EQ(attr(58, 18), 161);
}

TEST_F(TableDoors, A79DoorOpensOnItsEffectStateAndReopensForTheLeaderWithItsCellsLocked) {
    // No flag is set, yet the door starts in 1 rather than 5; its cells carry the locked value 82
    // all the same.
    enter(79, 1, 0, 6, 3);  // door 1, counter 8 - 1
    EXPECT_EQ(door->half_mark, 7);
    EXPECT_EQ(door->state, 1);
    EXPECT_EQ(attr(6, 3), 82);
    EXPECT_EQ(attr(6, 4), 82);
    // The leader alone does not open it.
    EXPECT_EQ(kit.frame({.leader = sp_cell_point(7, 3)}).substate, 1);
    g_area_effect_state = 7;
    const SpFrame opens = kit.frame({.leader = sp_cell_point(20, 20)});
    EXPECT_EQ(opens.substate, 2);
    EXPECT_EQ(opens.sounds, std::vector<uint16_t>{OPEN});
    EXPECT_EQ(attr(6, 4), 161);
    kit.until_substate(3);
    EXPECT_EQ(kit.frame().quads.size(), 1u);
    g_area_effect_state = 0;
    EXPECT_EQ(kit.frame().substate, 4);
    // The cells are locked again as soon as closing starts, not when the panel arrives.
    EXPECT_EQ(attr(6, 3), 82);
    // The leader returns on the first of the eight closing frames, and the last one turns the door
    // back to opening. That reversal does not write 161, so the cells stay locked even once it is
    // open again.
    const std::vector<SpFrame> closing = kit.run({{.leader = sp_cell_point(7, 4)}, {}, {}, {}, {}, {}, {}, {}});
    EXPECT_EQ(closing.back().substate, 2);
    EXPECT_EQ(closing.back().sounds, std::vector<uint16_t>{OPEN});
    kit.until_substate(3);
    EXPECT_EQ(attr(6, 3), 82);
    EXPECT_EQ(attr(6, 4), 82);
}

TEST_F(TableDoors, AreaDoorPlacementsPastTheTablesFreeTheObject) {
    struct Case {
        uint8_t sub_kind, tile_x, tile_z;
    };
    // Door 7 and lock selector 4 are refused, while door 5 and selector 3 are accepted above.
    for (const Case& c : {Case{15, 7, 0}, Case{15, 0, 4}, Case{79, 7, 0}}) {
        SCOPED_TRACE(testing::Message() << int(c.sub_kind) << " " << int(c.tile_x) << "," << int(c.tile_z));
        enter(c.sub_kind, c.tile_x, c.tile_z, 10, 10);
        // A freed object has flags 0; the pointer stays readable because it points into the fixed
        // array of slots.
        EXPECT_EQ(door->flags, 0);
        EXPECT_TRUE(init.trace.empty());
    }
}

}  // namespace
