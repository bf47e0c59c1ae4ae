/*
 * Exercises the party movement routines on small built maps and compares the resulting positions,
 * modes, statuses and palette entries with worked values. The usual path is to open a map, place a
 * member with kit_party_member, call one or more fld_ routines, and read the globals they changed.
 * Routines without an actor argument act on the current member, which is the one placed last, so
 * placement order matters. A member's state is split between its slot in g_party_actors and its
 * entry in g_character_records, and several tests check both. Fixture set-up and tear-down reset
 * the shared flags, records and pointers between tests.
 */
#include "field/party/movement.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "core/data/area_state.h"
#include "core/party/characters.h"
#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "effects/effects.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/party/party_actor.h"
#include "field/actors/view.h"
#include "support/kits/field_kit.h"
#include "support/doubles/party_doubles.h"
#include "support/builders/sound_bank_builder.h"

namespace {

// Converts cells to 16.16 fixed point, the unit of head.x and head.z. Whole numbers are cell
// centres and halves are borders: cells(2.5) is 0x28000. The cast truncates, but the whole and
// half values used here convert exactly.
constexpr int32_t cells(double c) { return static_cast<int32_t>(c * 65536); }

class MovementTest : public ::testing::Test {
protected:
    void SetUp() override {
        party_doubles_reset();
        g_player_flags = 0;
        g_field_flags = 0;
        g_area_flags = 0;
        g_party_count = 1;
        for (CharacterRecord& r : g_character_records) r = CharacterRecord{};
        // Record i gets character id i, so ids 0 to 7 can be looked up and a larger id, such as
        // the 9 in the equipment test, matches no record.
        for (int i = 0; i < 8; i++) g_character_records[i].character_id = static_cast<uint8_t>(i);
        // The poison test expects its effect in entry 0, so the table has to start out empty.
        for (EffectObject& e : g_effect_objects) e = EffectObject{};
        open(FieldMapBuilder(6, 6));
    }
    void TearDown() override {
        // Both pointers still refer to the member the finished test placed; clearing them keeps
        // that choice from carrying over into the next test.
        g_current_object = nullptr;
        g_party_member_current = nullptr;
        g_player_flags = 0;
        g_field_flags = 0;
        g_area_flags = 0;
        g_party_file = 255;
        std::memset(g_pl_model_data, 0, 64);
    }
    // ASSERT_TRUE returns from the enclosing function on failure, so this helper has to return
    // void. It leaves only the helper, not the test that called it.
    void open(const FieldMapBuilder& m) { ASSERT_TRUE(kit_open_map(m)); }
};

// For facings 0 and 3 the frame counts fit 32 >> speed, and for facings 2 and 6 they fit 64 >>
// speed: speed 3 gives 4 frames facing 3 but 8 facing 2. Whole-cell steps double the frames and
// leave the velocity alone. Speed 0 gives no step, and neither does a shift that reaches zero, as
// 32 >> 6 does.
TEST_F(MovementTest, StepVelocity) {
    struct Case {
        uint8_t speed, facing;
        bool whole_cell;
        int frames;
        int32_t vx, vz;
    };
    const Case cases[] = {
        {3, 3, false, 4, 0x2000, 0},        {3, 2, false, 8, 0x1000, -0x1000},
        {4, 3, false, 2, 0x4000, 0},        {4, 6, false, 4, -0x2000, 0x2000},
        {3, 3, true, 8, 0x2000, 0},         {2, 0, false, 8, -0x1000, -0x1000},
        {0, 3, false, 0, 0, 0},             {6, 3, false, 0, 0, 0},
        {8, 2, false, 0, 0, 0},  // faster than one frame: no step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << int(c.speed) << " facing " << int(c.facing));
        PartyActor& p = kit_party_member(0, 2, 2, c.facing);
        // A leftover velocity, so the rows without a step prove that zero is written and not
        // merely left in place.
        p.head.velocity_x = 77;
        p.state.script.speed_index = c.speed;
        g_player_flags = c.whole_cell ? PLAYER_WHOLE_CELL_STEPS : 0;
        fld_compute_step_velocity();
        EXPECT_EQ(p.head.step_frames, c.frames);
        EXPECT_EQ(p.head.velocity_x, c.vx);
        EXPECT_EQ(p.head.velocity_z, c.vz);
        // Every step covers the facing's half cell, a whole cell with whole-cell steps.
        if (c.frames) {
            const int n = c.whole_cell ? 2 : 1;
            // Guards against rounding drift: 0x2000 over 4 frames is exactly 0x8000, half a cell.
            // A remainder lost in the division would leave members slightly off the half-cell grid
            // after each step.
            EXPECT_EQ(c.vx * c.frames, n * g_facing_half_cells[c.facing][0]);
            EXPECT_EQ(c.vz * c.frames, n * g_facing_half_cells[c.facing][1]);
        }
    }
}

TEST_F(MovementTest, StepHeightAndViewFollow) {
    FieldMapBuilder m(6, 6);
    m.flat(3, 2, 2);  // the cell ahead is 64 height units up; the border between is a step
    open(m);
    PartyActor& p = kit_party_member(0, 2, 2, 3);
    fld_step_current_actor();
    // The destination is the border, a discontinuous point: its plain ground height is taken.
    EXPECT_EQ(p.head.vertical_velocity, 64 * 0x10000 / 4);
    // The view is aimed at the end of the step as soon as the step starts, before the member has
    // moved at all.
    EXPECT_EQ(g_view_target_x, cells(2.5));
    EXPECT_EQ(g_view_target_z, cells(2));
    EXPECT_EQ(g_view_scroll_speed, 8 * 4);
    // 64 units over 4 frames, so the view rises at the same rate as the member.
    EXPECT_EQ(g_view_height_step, 16);
    // Four calls match the step_frames of this step: x gains 4 x 0x2000, half a cell, and the
    // height gains 4 x 16 = 64.
    for (int i = 0; i < 4; i++) fld_apply_velocity();
    EXPECT_EQ(p.head.x, cells(2.5));
    EXPECT_EQ(p.head.height >> 16, 64);
    fld_stop_actor();
    EXPECT_EQ(p.head.velocity_x | p.head.velocity_z | p.head.vertical_velocity, 0);

    // Followers and a held view leave the view alone.
    g_view_target_x = 0;
    // Either step would write cells(2.5) to the target if it moved the view, so the 0 set above
    // must survive both. Member 0 is placed again to make the leader current for the second one.
    kit_party_member(1, 2, 2, 3);
    fld_step_current_actor();
    kit_party_member(0, 2, 2, 3);
    g_field_flags = FIELD_VIEW_STILL;
    fld_step_current_actor();
    EXPECT_EQ(g_view_target_x, 0);
}

TEST_F(MovementTest, SteepClimbSlowsTheStep) {
    // A ramp rising 8 corner units along x: its far edge is continuous with the next cell and
    // 128 height units above the ramp's centre.
    FieldMapBuilder m(6, 6);
    // One corner unit is 32 height units, so 8 units make 256 at the far edge and 128 at the
    // centre.
    m.corners(2, 2, 0, 8, 0, 8).flat(3, 2, 8);
    open(m);
    PartyActor& p = kit_party_member(0, 2, 2, 3);
    // Puts the member on the ramp's surface at its centre; the step to the far edge then rises 256
    // - 128 = 128 units, 32 a frame at the normal 4 frames.
    p.head.height = 128 * 0x10000;
    fld_step_current_actor();
    // Judges the step just computed, so it has to follow fld_step_current_actor. Dropping to speed
    // 2 stretches the same half cell from 4 frames to 8.
    fld_slow_on_steep_climb();
    EXPECT_EQ(p.state.script.speed_index, 2);
    EXPECT_EQ(p.head.step_frames, 8);
    // Walking down it keeps the speed.
    kit_party_member(0, 3, 2, 7).head.height = 256 * 0x10000;
    fld_step_current_actor();
    fld_slow_on_steep_climb();
    EXPECT_EQ(g_party_actors[0].state.script.speed_index, 3);
}

// On each axis a size 0 footprint covers one cell at a centre and two at a border, while size 1
// covers three at a centre and two at a border. So size 1 at (2, 2.5) gives 3 x 2 = 6 cells.
TEST_F(MovementTest, Footprints) {
    using CellSet = std::set<std::pair<int, int>>;
    struct Case {
        double x, z;
        uint8_t size;
        CellSet cells;
    };
    const Case cases[] = {
        {2, 2, 0, {{2, 2}}},
        {2.5, 2, 0, {{2, 2}, {3, 2}}},
        {2, 2.5, 0, {{2, 2}, {2, 3}}},
        {2.5, 2.5, 0, {{2, 2}, {3, 2}, {2, 3}, {3, 3}}},
        {2.5, 2.5, 1, {{2, 2}, {3, 2}, {2, 3}, {3, 3}}},
        {2, 2.5, 1, {{1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}},
        {2.5, 2, 1, {{2, 1}, {3, 1}, {2, 2}, {3, 2}, {2, 3}, {3, 3}}},
        {2, 2, 1, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z << " size " << int(c.size));
        CellSet got;
        // Collecting into a set makes the visiting order irrelevant, and a cell visited twice
        // would count once.
        fld_for_footprint_cells(cells(c.x), cells(c.z), c.size, [&](int32_t x, int32_t z) { got.insert({x, z}); });
        EXPECT_EQ(got, c.cells);
    }
    // All-cells and lacks-code over a footprint half on a damage floor.
    open(FieldMapBuilder(6, 6).attribute(2, 2, 0x80).attribute(3, 2, 0x81).attribute(2, 3, 0x21).attribute(3, 3, 0x23));
    EXPECT_TRUE(fld_footprint_all_cells(cells(2), cells(2), 0, 0x80, false));
    EXPECT_FALSE(fld_footprint_all_cells(cells(2.5), cells(2), 0, 0x80, false));
    // With the last argument true the low bits of the code are ignored, so 0x81 counts as 0x80 and
    // both cells match. The exact comparison above fails on the same footprint.
    EXPECT_TRUE(fld_footprint_all_cells(cells(2.5), cells(2), 0, 0x80, true));
    // One cell holding the code is enough to make this false; it is true only when no cell of the
    // footprint matches.
    EXPECT_FALSE(fld_footprint_lacks_code(cells(2.5), cells(2), 0, 0x81, false));
    EXPECT_TRUE(fld_footprint_lacks_code(cells(2.5), cells(2), 0, 0x82, false));
    // Class-2 cells compare as 0x20 or 0x21: 0x23 reads as 0x21.
    EXPECT_FALSE(fld_footprint_lacks_code(cells(3), cells(3), 0, 0x21, false));
    EXPECT_TRUE(fld_footprint_lacks_code(cells(3), cells(3), 0, 0x23, false));
}

TEST_F(MovementTest, SpotTest) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::pair<int, int>, uint8_t>> cells;
        double x, z;
        uint8_t size;
        uint8_t party_flags;
        bool blocked;
    };
    // Raised cells block when their levels differ: 0x20 with 0x23 mixes two levels, as 0x23 reads
    // as 0x21, while 0x21 with 0x23 is one level and passes. The two counter rows mark the edge of
    // a size 1 footprint at x = 2, which spans columns 1 to 3. At (0, 0) that footprint reaches
    // column -1, which counts as blocked.
    const Case cases[] = {
        {"free", {}, 2, 2, 0, 0, false},
        {"wall", {{{2, 2}, 0x10}}, 2, 2, 0, 0, true},
        {"blocking class", {{{3, 2}, 0x90}}, 2.5, 2, 0, 0, true},
        {"low wall", {{{2, 2}, 0x11}}, 2, 2, 0, 0, true},
        {"low wall from raised floor", {{{2, 2}, 0x11}}, 2, 2, 0, PARTY_ON_RAISED_FLOOR, false},
        {"two raised levels", {{{2, 2}, 0x20}, {{3, 2}, 0x23}}, 2.5, 2, 0, 0, true},
        {"one raised level", {{{2, 2}, 0x21}, {{3, 2}, 0x23}}, 2.5, 2, 0, 0, false},
        {"approach and exit", {{{2, 2}, 0xC0}, {{3, 2}, 0xA5}}, 2.5, 2, 0, 0, true},
        {"edge exit", {{{2, 2}, 0xA2}}, 2, 2, 0, 0, true},
        {"two-cell, counter on the extra column", {{{1, 2}, 0x30}}, 2, 2.5, 1, 0, true},
        {"two-cell, counter beyond", {{{0, 2}, 0x30}}, 2, 2.5, 1, 0, false},
        {"outside the map", {}, 0, 0, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new map for each case, so attributes of one row cannot block the next.
        FieldMapBuilder m(6, 6);
        for (const auto& [cell, code] : c.cells) m.attribute(cell.first, cell.second, code);
        open(m);
        // The member stands away from the queried spot and is there to supply party_flags, which
        // decide whether a low wall blocks.
        kit_party_member(0, 1, 1, 3).party_flags = c.party_flags;
        EXPECT_EQ(fld_is_spot_blocked(cells(c.x), cells(c.z), c.size, 0), c.blocked);
    }
    // Ground far from the given height, and an actor at the spot.
    open(FieldMapBuilder(6, 6));
    PartyActor& p = kit_party_member(0, 1, 1, 3);
    p.head.height = 5 * 0x10000;
    // The ground here is at 0, so the last argument is the height difference: 192 is still
    // accepted and 193 is the first value that blocks.
    EXPECT_TRUE(fld_is_spot_blocked(cells(2), cells(2), 0, 193));
    EXPECT_FALSE(fld_is_spot_blocked(cells(2), cells(2), 0, 192));
    ObjectHead& actor = g_field_actors[4].head;
    actor = ObjectHead{};
    actor.flags = OBJ_ACTIVE;
    actor.x = cells(3);  // a two-cell query (margin 1) reaches it, a one-cell one does not
    actor.z = cells(2);
    EXPECT_FALSE(fld_is_spot_blocked(cells(2), cells(2), 0, 0));
    EXPECT_TRUE(fld_is_spot_blocked(cells(2), cells(2), 1, 0));
    EXPECT_EQ(p.head.height, 5 * 0x10000);  // put back after the query
    // SetUp has no line of its own that clears g_field_actors, so the slot is released here to
    // keep the actor from blocking spots in later tests.
    actor.flags = 0;
}

// Codes 0x80 and 0x83 take 4 and 32 HP, and 0x86 and 0x88 take the same amounts from AP. Code 0x84
// takes 2 HP and sets status 0x80 with a 10-step counter; 0x85 takes nothing but sets status 0x20
// with a timer of 40.
TEST_F(MovementTest, FloorDamageFollowsItsTable) {
    struct Case {
        uint8_t code;
        uint16_t hp, ap;  // of the member's record after the step, from 80 and 50
        uint16_t status;
        uint8_t poison_steps, timer;
        uint16_t flash;
    };
    const Case cases[] = {
        {0x80, 76, 50, 0, 0, 0, 0x0010},
        {0x83, 48, 50, 0, 0, 0, 0x0010},
        {0x84, 78, 50, 0x80, 10, 0, 0x4010},
        {0x85, 80, 50, 0x20, 0, 40, 0x0210},
        {0x86, 80, 46, 0, 0, 0, 0x4000},
        {0x88, 80, 18, 0, 0, 0, 0x4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << int(c.code));
        open(FieldMapBuilder(6, 6).attribute(2, 2, c.code));
        party_doubles_reset();
        PartyActor& p = kit_party_member(0, 2, 2, 3);
        p.character.current.max_hp = 100;
        g_character_records[0].current.max_hp = 100;
        g_character_records[0].hp = 80;
        g_character_records[0].ap = 50;
        g_character_records[0].status = 0;
        SoundEffectProbe flash_sound(264);
        fld_check_floor_damage();
        EXPECT_EQ(g_character_records[0].hp, c.hp);
        EXPECT_EQ(g_character_records[0].ap, c.ap);
        // Status is kept twice, in the actor's copy and in the character record, and the floor has
        // to update both or they would disagree.
        EXPECT_EQ(p.character.status, c.status);
        EXPECT_EQ(g_character_records[0].status, c.status);
        EXPECT_EQ(p.state.party.poison_steps, c.poison_steps);
        EXPECT_EQ(p.state.party.status_timer, c.timer);
        // Row 15 of the palette image holds the members' palettes, 32 colours each: member 0
        // starts at column 0 and member 1 at column 32.
        EXPECT_EQ(g_clut_image[15][5], c.flash);
        EXPECT_TRUE(p.party_flags & PARTY_COLOUR_FLASH);
        fld_end_actor_flash();
        EXPECT_EQ(g_clut_image[15][5], g_clut_backup[15][5]);
        EXPECT_FALSE(p.party_flags & PARTY_COLOUR_FLASH);
    }
    // Half on a damage floor, or with terrain effects off: nothing.
    open(FieldMapBuilder(6, 6).attribute(2, 2, 0x80));
    g_character_records[0].hp = 80;
    // At x = 2.5 the footprint also covers cell (3, 2), which is no damage floor, and damage needs
    // the whole footprint on one.
    kit_party_member(0, 2.5, 2, 3);
    fld_check_floor_damage();
    kit_party_member(0, 2, 2, 3);
    g_player_flags = PLAYER_NO_TERRAIN;
    fld_check_floor_damage();
    EXPECT_EQ(g_character_records[0].hp, 80);
}

TEST_F(MovementTest, FloorDamageLowHpAndWards) {
    open(FieldMapBuilder(6, 6).attribute(2, 2, 0x82).attribute(3, 3, 0x85));
    PartyActor& p = kit_party_member(0, 2, 2, 3);
    p.character.current.max_hp = 100;
    g_character_records[0].hp = 20;  // the damage double leaves HP as it is: 20 <= 100 / 4
    fld_check_floor_damage();
    EXPECT_TRUE(p.character.status & CHAR_STATUS_LOW_HP);
    EXPECT_TRUE(g_character_records[0].status & CHAR_STATUS_LOW_HP);
    // Item 8 worn as an accessory wards off the timed status.
    g_character_records[0].accessories[1] = 8;
    // Moves the same member instead of placing it again. Code 0x85 would normally set status 0x20
    // and a timer of 40; with the ward neither may appear.
    p.head.x = p.head.z = cells(3);
    fld_check_floor_damage();
    EXPECT_FALSE(p.character.status & 0x20);
    EXPECT_EQ(p.state.party.status_timer, 0);
}

TEST_F(MovementTest, PoisonAndStatusTimer) {
    g_party_count = 3;
    // Counts down so that member 0 is placed last and is the current member for the ticks below.
    for (int i = 2; i >= 0; i--) kit_party_member(i, 2, 2, 3);
    g_party_actors[0].character.status = 0x80;
    g_party_actors[2].character.status = 0x80;
    g_party_actors[0].state.party.poison_steps = 2;
    g_party_actors[0].head.screen_x = 100;
    g_party_actors[0].head.screen_y = 90;
    for (int i = 0; i < 3; i++) {
        g_character_records[i].hp = 50;
        g_character_records[i].current.max_hp = 100;
    }
    // The counter goes from 2 to 1 without damage. The next tick brings it to 0, takes 1 HP,
    // reloads it with 10 and starts an effect.
    fld_tick_poison();
    EXPECT_EQ(g_character_records[0].hp, 50);
    fld_tick_poison();
    EXPECT_EQ(g_character_records[0].hp, 49);
    EXPECT_EQ(g_party_actors[0].state.party.poison_steps, 10);
    EXPECT_EQ(g_effect_objects[0].flags, OBJ_ACTIVE);
    EXPECT_EQ(g_effect_objects[0].slot, 65);
    EXPECT_EQ(g_effect_objects[0].x >> 16, 100);
    // The effect sits at the member's screen position, with screen y stored in its z field.
    EXPECT_EQ(g_effect_objects[0].z >> 16, 90);
    EXPECT_EQ(g_effect_objects[0].kind, 1);

    // World-map style: every poisoned member of the field party, and the counter runs even
    // when the member stepping is not poisoned itself.
    g_area_flags = AREA_FLAG_WORLD_MAP;
    g_party_actors[0].character.status = 0;
    g_party_actors[1].character.status = 0x80;
    g_party_actors[0].state.party.poison_steps = 1;
    fld_tick_poison();
    EXPECT_EQ(g_character_records[0].hp, 49);
    EXPECT_EQ(g_character_records[1].hp, 49);
    // Exactly 49 also shows that the earlier ticks, made without the world-map flag, left this
    // poisoned follower at 50.
    EXPECT_EQ(g_character_records[2].hp, 49);

    // The status timer clears its bit when it runs out.
    PartyActor& p = kit_party_member(0, 2, 2, 3);
    p.character.status = 0x20;
    g_character_records[0].status = 0x20;
    // Loads the timer from the status bits already set, as 0x20 gives 40. After 39 ticks one is
    // left, and the 40th clears the bit in both the actor and the record.
    fld_init_status_counters();
    EXPECT_EQ(p.state.party.status_timer, 40);
    for (int i = 0; i < 39; i++) fld_tick_status_timer();
    EXPECT_TRUE(p.character.status & 0x20);
    fld_tick_status_timer();
    EXPECT_FALSE(p.character.status & 0x20);
    EXPECT_FALSE(g_character_records[0].status & 0x20);
}

TEST_F(MovementTest, RegenItemsAndEquipmentCount) {
    CharacterRecord& r = g_character_records[0];
    r.accessories[0] = 22;
    r.accessories[1] = 23;
    r.armour[2] = 31;
    r.weapon = 31;
    // The second argument picks what is searched: 1 the weapon, 2 armour, 3 accessories. Item 31
    // is worn both as weapon and armour, so a count of 1 for each shows the groups are kept apart.
    EXPECT_EQ(fld_count_equipped_item(0, 2, 31), 1);
    EXPECT_EQ(fld_count_equipped_item(0, 1, 31), 1);
    EXPECT_EQ(fld_count_equipped_item(0, 3, 22), 1);
    EXPECT_EQ(fld_count_equipped_item(9, 3, 22), 0);
    kit_party_member(0, 2, 2, 3);
    r.hp = 10;
    r.current.max_hp = 100;
    fld_apply_regen_items();
    // The worn items restore 3 HP in all, from 10 to 13.
    EXPECT_EQ(r.hp, 13);
}

// A special floor reacts by putting the member in mode 2 with a state of its own, 6 for the slide
// and 7 for the pit. The pit needs the whole footprint over it.
TEST_F(MovementTest, SpecialFloors) {
    open(FieldMapBuilder(6, 6).attribute(1, 1, 0xD0).attribute(3, 3, 0xA4).attribute(4, 1, 0xA4));
    PartyActor& p = kit_party_member(0, 1, 1, 3);
    EXPECT_TRUE(fld_check_slide_floor());
    EXPECT_EQ(p.head.mode, 2);
    EXPECT_EQ(p.head.state, 6);
    kit_party_member(0, 3, 3, 3);
    EXPECT_FALSE(fld_check_slide_floor());
    EXPECT_TRUE(fld_check_pit_floor());
    EXPECT_EQ(g_party_actors[0].head.state, 7);
    kit_party_member(0, 3.5, 3, 3);  // half over the pit
    EXPECT_FALSE(fld_check_pit_floor());
    g_player_flags = PLAYER_NO_TERRAIN;
    kit_party_member(0, 3, 3, 3);
    EXPECT_FALSE(fld_check_pit_floor());
}

TEST_F(MovementTest, KnockBackTrapSearchesADirection) {
    // Facing 3 on a strong trap: straight back (facing 7) is a wall, so the next direction round
    // (0: up-left) is taken and the member faces away from it.
    open(FieldMapBuilder(6, 6).attribute(2, 2, 0x89).attribute(1, 2, 0x10).attribute(3, 3, 0x8A));
    PartyActor& p = kit_party_member(0, 2, 2, 3);
    // The weak check comes first and must leave the member untouched, since only the strong trap's
    // code lies under it.
    EXPECT_FALSE(fld_check_trap_floor_weak(true));
    EXPECT_TRUE(fld_check_trap_floor_strong(true));
    // Directions wrap modulo 8 and the opposite is 4 away: back from 3 is 7, the next one is (7 +
    // 1) & 7 = 0, and facing away from 0 gives 4.
    EXPECT_EQ(p.head.facing & 7, 4);
    EXPECT_EQ(p.head.mode, 2);
    EXPECT_EQ(p.head.state, 8);
    EXPECT_EQ(p.head.parameter, 2);
    // Without the search the facing stays; a footprint touching the weak trap is enough.
    PartyActor& q = kit_party_member(0, 2.5, 2.5, 3);
    // At (2.5, 2.5) only one of the four covered cells, (3, 3), holds the weak trap. Traps need
    // just a touch, unlike pits and damage floors.
    EXPECT_TRUE(fld_check_trap_floor_weak(false));
    EXPECT_EQ(q.head.facing & 7, 3);
    EXPECT_EQ(q.head.parameter, 1);
}

TEST_F(MovementTest, ColourFades) {
    PartyActor& p = kit_party_member(1, 2, 2, 3);
    p.head.colour_r = static_cast<uint8_t>(-128);
    p.head.colour_g = static_cast<uint8_t>(-100);
    p.head.colour_b = static_cast<uint8_t>(-64);
    // Never reset between the fades, so the limits of 10, 20 and 30 below apply to the running
    // total.
    int frames = 0;
    while (!fld_raise_actor_colour(16)) ASSERT_LT(++frames, 10);
    // The colour bytes are read as signed. Raising stops at a ceiling of -64: -100 goes to -84,
    // -68, then -64 instead of -52. Fading by 30 likewise stops at -128 rather than wrapping round
    // to a bright value.
    EXPECT_EQ(static_cast<int8_t>(p.head.colour_g), -64);
    while (!fld_fade_actor_colour_down(30)) ASSERT_LT(++frames, 20);
    EXPECT_EQ(static_cast<int8_t>(p.head.colour_r), -128);

    // Translucency and the restore, which reloads palette 0 of the member's model.
    std::array<uint16_t, 32> palette;
    for (int i = 0; i < 32; i++) palette[i] = static_cast<uint16_t>(0x100 + i);
    const KitBytes set = kit_party_model_set({{palette}});
    // The restore reads its colours from this model data, so the set must be in place, and
    // g_party_file must name it, before the colours are changed.
    std::memcpy(g_pl_model_data, set.data(), set.size());
    g_party_file = 0x80;
    fld_make_actor_translucent();
    EXPECT_TRUE(p.head.flags & OBJ_SEMI_TRANSPARENT);
    // The last colour of the palette becomes 0, while colour 3 gains bit 0x8000.
    EXPECT_EQ(g_clut_image[15][32 + 31], 0);
    EXPECT_TRUE(g_clut_image[15][32 + 3] & 0x8000);
    p.head.blend_mode = 1;
    while (!fld_restore_actor_colour(64)) ASSERT_LT(++frames, 30);
    EXPECT_FALSE(p.head.flags & OBJ_SEMI_TRANSPARENT);
    EXPECT_EQ(p.head.colour_r | p.head.colour_g | p.head.colour_b | p.head.blend_mode, 0);
    // Colour 31 is back at 0x100 + 31 = 0x11F. The backup is reloaded too, since
    // fld_end_actor_flash copies colours from there.
    EXPECT_EQ(g_clut_image[15][32 + 31], 0x11F);
    EXPECT_EQ(g_clut_backup[15][32 + 3], 0x103);
}

// The climb runs in a fixed order: jump to the hang, rise to the ledge, begin the step, step out.
// Each stage is repeated until it reports or reaches its end, with a frame limit so that a stage
// that never finishes fails the test instead of hanging it.
TEST_F(MovementTest, ClimbUpAWall) {
    // The wall top is 256 height units above the member; character 0 hangs 128 below it and
    // climbs 32 a frame.
    FieldMapBuilder m(6, 6);
    // Two cells at the same height, 8 x 32 = 256, so the ground stays level beyond the cell the
    // member steps onto.
    m.flat(3, 2, 8).flat(4, 2, 8);
    open(m);
    PartyActor& p = kit_party_member(0, 2, 2, 3);
    g_field_flags = FIELD_VIEW_STILL;
    EXPECT_TRUE(fld_climb_jump_to_hang() == false);
    // Starts at 1 because the call above already used a frame.
    int frames = 1;
    while (p.head.state != 3) {
        fld_climb_jump_to_hang();
        ASSERT_LT(++frames, 20);
    }
    EXPECT_GE(p.head.height >> 16, 256 - 128);
    frames = 0;
    while (!fld_climb_rise_to_ledge()) ASSERT_LT(++frames, 20);
    EXPECT_EQ(p.head.height >> 16, 256);
    EXPECT_EQ(p.head.animation, 63);
    fld_climb_begin_step();
    EXPECT_EQ(p.state.script.speed_index, 2);
    frames = 0;
    while (!fld_climb_step_out()) ASSERT_LT(++frames, 40);
    // Mode 1 with state 0 is free walk, so the member can be controlled again once the climb
    // action is cleared.
    EXPECT_EQ(p.head.mode, 1);
    EXPECT_EQ(p.head.state, 0);
    EXPECT_EQ(p.walk.action, PARTY_ACTION_NONE);
    EXPECT_EQ(p.head.x, cells(3));  // one whole cell: two half cells at half speed, twice as long
}

TEST_F(MovementTest, PartyModeResets) {
    for (int i = 0; i < 3; i++) {
        PartyActor& p = kit_party_member(i, 1, 1, 3);
        p.head.mode = 2;
        p.head.state = 3;
        p.head.sub_state = 1;
    }
    // Makes member 2 inactive. The reset skips it, so its mode stays 2, whereas
    // fld_clear_party_actors clears the slots whether active or not.
    g_party_actors[2].head.flags = 0;
    fld_reset_party_modes();
    EXPECT_EQ(g_party_actors[0].head.mode | g_party_actors[0].head.state | g_party_actors[0].head.sub_state, 0);
    EXPECT_EQ(g_party_actors[2].head.mode, 2);
    fld_clear_party_actors();
    for (const PartyActor& p : g_party_actors) {
        EXPECT_FALSE(p.head.flags & OBJ_ACTIVE);
        EXPECT_EQ(p.head.mode, 0);
    }
}

}  // namespace
