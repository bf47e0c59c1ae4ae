/*
 * Feeds hand-built byte records to the placement code and checks the results in the global actor
 * pools, the effect objects and the map's attribute grid. A record's first byte carries its kind
 * in the high nibble; first bytes from 0xF0 up are control codes that decide which records run.
 * The control tests use effect records as markers, because the effect kinds created show which
 * branches were taken, while the creator tests read actor fields directly. g_placement_count
 * carries over between calls of fld_run_placement_records, so a test that looks for its actor in
 * slot 0 needs the count at 0 beforehand.
 */
#include "field/objects/placement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/data/area_state.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/party/item_use.h"
#include "effects/effects.h"
#include "field/objects/animation.h"
#include "field/objects/effect_slots.h"
#include "field/field.h"
#include "field/actors/field_actor.h"
#include "field/map/map.h"
#include "support/kits/field_kit.h"
#include "support/doubles/gameloop_doubles.h"
#include "support/doubles/story_doubles.h"

namespace {

using Bytes = std::vector<uint8_t>;

class PlacementTest : public ::testing::Test {
protected:
    // Tests also call this in the middle of their bodies to get an empty pool, a fresh map and a
    // zero count before the next record, so it has to stay repeatable.
    void SetUp() override {
        gameloop_doubles_reset();
        std::memset(g_field_actors, 0, sizeof g_field_actors);
        std::memset(g_extra_actors, 0, sizeof g_extra_actors);
        std::memset(&g_game_state, 0, sizeof g_game_state);
        g_event_module = 0;
        g_placement_count = 0;
        FieldMapBuilder map(16, 16);
        // The long records stand on cell (6, 7); level 3 there gives the 96 height units (3 x 32)
        // that the creator test expects as ground height.
        map.flat(6, 7, 3);
        const Bytes b = map.bytes();
        // Clears the whole stretch up to the next region rather than just the size of the map, so
        // nothing from an earlier, larger map is left behind the 16 x 16 one.
        std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
        std::memcpy(g_field_map, b.data(), b.size());
        ASSERT_TRUE(fld_open_field_map());
        const KitBytes sheet = kit_sprite_sheet({{0x0102, 3, 0, 5, 16, 0, 0}});
        // The sheet starts four bytes ahead of the table address, hence the - 4 here and the
        // unshifted pointer below. Its one sprite, 0x0102, has colour table 3 and texture page 5,
        // which the creators must copy into the actor.
        std::memcpy(g_data_image + DATA_AREA_SPRITE_TABLE - 4, sheet.data(), sheet.size());
        g_area_sprite_table = g_data_image + DATA_AREA_SPRITE_TABLE;
        g_model_table = g_data_image + DATA_MODEL_TABLE;
        std::memset(g_data_image + DATA_MODEL_TABLE, 0, 64);
        g_area_number = 0;
    }
    // The effect objects created, in order: the control tests' records are kind 14, "R(n)"
    // making an effect of kind n.
    std::vector<int> run(const Bytes& script) {
        // Objects left active by a previous run would show up in the result and push the new ones
        // further along, so the pool is freed first; pool order then matches creation order.
        for (EffectObject& e : g_effect_objects) e.flags = 0;
        fld_run_placement_records(AreaScript{script.data(), static_cast<uint32_t>(script.size())});
        std::vector<int> out;
        // An effect object keeps its kind in slot, so the number collected is the n of R(n) and
        // not a pool index.
        for (const EffectObject& e : g_effect_objects)
            if (e.flags) out.push_back(e.slot);
        return out;
    }
};

// Kind 14: an effect object of kind n at (0, 0).
#define R(n) 0xE0, n, 0, 0, 0, 0, 0
constexpr uint8_t R_CUT = 0xE0;  // the first byte alone

// Each script is run with the event module set from its case, and the surviving markers are
// compared with the expected list.
TEST_F(PlacementTest, ControlCodesChooseWhatRuns) {
    struct Case {
        const char* name;
        int8_t module;
        Bytes script;
        std::vector<int> expect;
    };
    // 0xF0 and 0xF1 open a block with a condition kind and an operand, the second inverted; 0xFD
    // is the else and 0xFE the end. 0xF4 opens a choice on one condition kind, 0xF6 gives a case
    // operand, 0xF7 the default, 0xF8 leaves the choice and 0xF5 closes it. Kinds 0 and 14 compare
    // the event module: with module 3, "first true case only" skips operand 2, runs R(2) for
    // operand 3, jumps past 0xF5 and runs R(5), giving {2, 5}.
    const Case cases[] = {
        {"if true", 3, {0xF0, 0x00, 3, R(1), 0xFD, R(2), 0xFE, R(9), 0xFF}, {1, 9}},
        {"if false", 4, {0xF0, 0x00, 3, R(1), 0xFD, R(2), 0xFE, R(9), 0xFF}, {2, 9}},
        {"kind masked by 31", 3, {0xF0, 0x20, 3, R(1), 0xFE, 0xFF}, {1}},
        {"inverted, no else", 4, {0xF1, 0x00, 3, R(1), 0xFE, R(2), 0xFF}, {1, 2}},
        {"nested block skipped whole", 3,
         {0xF0, 0x00, 9, 0xF0, 0x00, 3, R(1), 0xFD, R(2), 0xFE, R(3), 0xFD, R(4), 0xFE, 0xFF}, {4}},
        {"nested block run", 3, {0xF0, 0x00, 3, 0xF1, 0x00, 3, R(1), 0xFD, R(2), 0xFE, 0xFE, 0xFF}, {2}},
        {"first true case only", 3,
         {0xF4, 0x0E, 0xF6, 2, R(1), 0xF8, 0xF6, 3, R(2), 0xF8, 0xF6, 9, R(3), 0xF8, 0xF7, R(4), 0xF8, 0xF5, R(5), 0xFF}, {2, 5}},
        {"default", 12, {0xF4, 0x00, 0xF6, 2, R(1), 0xF8, 0xF7, R(4), 0xF8, 0xF5, 0xFF}, {4}},
        {"a running body continues into the next", 3, {0xF4, 0x00, 0xF6, 3, R(1), 0xF6, 4, R(2), 0xF8, 0xF5, 0xFF}, {1, 2}},
        {"a block skipped inside a skipped case", 3,
         {0xF4, 0x00, 0xF6, 1, 0xF0, 0x00, 3, R(1), 0xFE, 0xF8, 0xF7, R(2), 0xF8, 0xF5, 0xFF}, {2}},
        {"no terminator: the length ends it", 0, {R(1), R(2)}, {1, 2}},
        {"a record cut by the end", 0, {R(1), R_CUT}, {1}},
        {"an invalid top-level code ends the script", 0, {R(1), 0xF2, R(2), 0xFF}, {1}},
        {"a stray block end ends the script", 0, {R(1), 0xFE, R(2), 0xFF}, {1}},
        {"condition kind 10 ends the script", 0, {R(1), 0xF0, 0x0A, 0, R(2), 0xFE, R(3), 0xFF}, {1}},
        {"a block cut by the end", 0, {R(1), 0xF0, 0x00}, {1}},
    };
    for (const Case& c : cases) {
        g_event_module = c.module;
        EXPECT_EQ(run(c.script), c.expect) << c.name;
    }
}

TEST_F(PlacementTest, VariantChoosesTheModuleFlagBlock) {
    g_event_module = 3;
    sys_set_flag(g_module_flag_blocks[5], 7);
    // 0xF9 5 makes condition kind 2 look in flag block 5, and 0xFA goes back to the block of the
    // event module, here 3. Flag 7 is set only in block 5 at first, so the first test passes and
    // the second fails; setting it in block 3 as well lets both markers through.
    const Bytes script = {0xF9, 5, 0xF0, 0x02, 7, R(1), 0xFE, 0xFA, 0xF0, 0x02, 7, R(2), 0xFE, 0xFF};
    EXPECT_EQ(run(script), (std::vector<int>{1}));
    sys_set_flag(g_module_flag_blocks[3], 7);
    EXPECT_EQ(run(script), (std::vector<int>{1, 2}));
    EXPECT_EQ(g_placement_variant, 3);
}

TEST_F(PlacementTest, ConditionKinds) {
    struct Case {
        uint8_t kind, operand;
        std::function<void()> make_true;
    };
    // Each row pairs a condition with the smallest change that makes it true. The operand may be a
    // value to compare, as with the module or area number, or an index: flag 20, character record
    // 2, or bit 17 of g_owned_genes.
    const Case cases[] = {
        {0, 7, [] { g_event_module = 7; }},
        {1, 42, [] { g_area_number = 42; }},
        {3, 9, [] { g_script_scratch[0] = 9; }},
        {6, 9, [] { g_script_scratch[3] = 9; }},
        {7, 2, [] { g_scene_step = 2; }},
        {8, 4, [] { g_area_entry_zone = 4; }},
        {9, 1, [] { g_event_scene_flags |= SCENE_FLAG_ALT_MAP; }},
        {11, 6, [] { g_party_members[0] = 6; }},
        {12, 20, [] { sys_set_flag(g_global_flags, 20); }},
        {14, 5, [] { g_event_module = 5; }},
        {15, 2, [] { reinterpret_cast<uint8_t*>(&g_character_records[2])[11] |= 1; }},
        {16, 17, [] { g_owned_genes = 1u << 17; }},
    };
    for (const Case& c : cases) {
        // The starting values must match none of the operands, or the first run would not take the
        // else branch. Module 9, for instance, differs from the 7 and 5 used by kinds 0 and 14.
        g_event_module = 9;
        g_area_number = 0;
        g_script_scratch[0] = g_script_scratch[3] = 0;
        g_scene_step = 0;
        g_area_entry_zone = 0;
        g_party_members[0] = 0;
        const Bytes script = {0xF0, c.kind, c.operand, R(1), 0xFD, R(2), 0xFE, 0xFF};
        EXPECT_EQ(run(script), (std::vector<int>{2})) << int(c.kind);
        c.make_true();
        EXPECT_EQ(run(script), (std::vector<int>{1})) << int(c.kind);
        // Wipes the flags and other values held in g_game_state, so that one row's change cannot
        // make a later row true.
        std::memset(&g_game_state, 0, sizeof g_game_state);
    }
}

// A sprite actor record of kind 0..4 (the long layout).
Bytes long_record(uint8_t kind, uint8_t facing, uint8_t behaviour_flags = 0x00) {
    // Bytes 1 and 2 are the sprite number, high byte first. In 0x85 the top bit asks for
    // semi-transparency and the rest is blend mode 5. Then come the two ranges, x and z as a
    // half-cell byte followed by whole cells (1, 6 gives 6.5, or 0x68000), mode, speed index,
    // state, behaviour flags, talk id and script index.
    Bytes r = {static_cast<uint8_t>(kind << 4 | facing), 0x01, 0x02, 0x85, 4, 5, 1, 6, 0, 7, 2, 4, 9, behaviour_flags, 0x12, 0x34, 7};
    // Kinds differ in length, so the common bytes are cut or padded with zeros to what the kind
    // uses; tests then overwrite the kind's own trailing bytes.
    r.resize(k_placement_record_lengths[kind], 0);
    return r;
}

TEST_F(PlacementTest, CreatorsFillTheActor) {
    struct Case {
        const char* name;
        Bytes record;
        std::function<void(const FieldActor&)> check;
    };
    // Byte 17 is the carrier and byte 18 a signed offset, so 0xFE must come out as -2 and not 254.
    Bytes riding = long_record(2, 1);
    riding[17] = 12;
    riding[18] = 0xFE;
    Bytes sized = long_record(3, 1);
    sized[17] = 2;
    // The half mark is 16 divided by the step length, so a length of 0 has to be caught before the
    // division and leaves the mark at 0.
    Bytes never_steps = long_record(1, 1);
    never_steps[11] = 6;  // a speed index whose step length is 0
    // In kind 4 byte 16 selects the behaviour, where kind 0 has its script index there.
    Bytes behaviour = long_record(4, 1);
    behaviour[16] = 33;
    // Kind 7: sprite 0x102, range 2, 3, x 1.5, z 9, mode 0, speed index 5, state 1,
    // behaviour flags 0x01 (hidden), talk 0xABCD, script 6, spare 77.
    const Bytes spare = {0x73, 0x01, 0x02, 2, 3, 1, 1, 0, 9, 0, 5, 1, 0x01, 0xAB, 0xCD, 6, 77};
    // Kind 6 names party member 5 in byte 1 in place of a two-byte sprite number, so x sits in
    // bytes 4 and 5 (0, 9, giving 0x90000) and the script index in byte 14.
    const Bytes party = {0x60, 5, 2, 3, 0, 9, 0, 10, 1, 3, 5, 0, 0xAB, 0xCD, 6, 2};
    const Case cases[] = {
        {"kind 0", long_record(0, 3, 0x40), [](const FieldActor& a) {
             EXPECT_EQ(a.head.flags, OBJ_ACTIVE | OBJ_SEMI_TRANSPARENT);
             EXPECT_EQ(a.head.kind, 0);
             EXPECT_EQ(a.head.facing, 3);
             EXPECT_EQ(a.head.texture_page, 5);  // from the sheet
             EXPECT_EQ(a.head.colour_table, 3);
             EXPECT_EQ(a.head.blend_mode, 5);
             EXPECT_EQ(a.range_x, 4);
             EXPECT_EQ(a.range_z, 5);
             EXPECT_EQ(a.head.x, 0x68000);
             EXPECT_EQ(a.head.z, 0x70000);
             EXPECT_EQ(a.home_x, 0x68000);
             EXPECT_EQ(a.head.height, 96 << 16);  // the ground of cell (6, 7)
             EXPECT_EQ(a.head.mode, 2);
             EXPECT_EQ(a.head.state, 9);
             EXPECT_EQ(a.script.speed_index, 4);
             EXPECT_EQ(a.head.half_mark, 2);  // 16 / step speed 8
             EXPECT_EQ(a.head.model_flag, 0);
             EXPECT_EQ(a.script.talk_id, 0x1234);
             EXPECT_EQ(a.script.script_index, 7);
             EXPECT_EQ(a.script.talk_handler, TALK_HANDLER_NONE);
             EXPECT_EQ(a.behaviour, ACTOR_BEHAVIOUR_DEFAULT);
             EXPECT_EQ(a.head.scale_x, 0x10000);
             EXPECT_EQ(a.head.animation, 1);  // standing, facing 3
         }},
        {"kind 1 has no move script", long_record(1, 1), [](const FieldActor& a) { EXPECT_EQ(a.script.script_index, 0); }},
        {"kind 2 rides", riding, [](const FieldActor& a) {
             EXPECT_EQ(a.head.carrier, 12);
             EXPECT_EQ(a.head.carrier_offset, -2);
             EXPECT_EQ(a.head.model_flag, 1);
         }},
        {"a speed that never steps has no half mark", never_steps, [](const FieldActor& a) { EXPECT_EQ(a.head.half_mark, 0); }},
        {"kind 3 sized", sized, [](const FieldActor& a) { EXPECT_EQ(a.head.size, 2); }},
        {"kind 4 behaviour", behaviour, [](const FieldActor& a) { EXPECT_EQ(a.behaviour, 33); }},
        {"kind 7 shifted, spare byte", spare, [](const FieldActor& a) {
             EXPECT_EQ(a.head.flags, OBJ_ACTIVE | OBJ_HIDDEN);
             EXPECT_EQ(a.head.blend_mode, 2);
             EXPECT_EQ(a.range_x, 2);
             EXPECT_EQ(a.head.x, 0x18000);
             EXPECT_EQ(a.head.z, 0x90000);
             EXPECT_EQ(a.head.state, 1);
             EXPECT_EQ(a.script.talk_id, 0xABCD);
             EXPECT_EQ(a.script.script_index, 6);
             EXPECT_EQ(a.spare, 77);
             EXPECT_EQ(a.head.half_mark, 1);  // speed index 5: 16 / 16
         }},
        {"kind 6 party model", party, [](const FieldActor& a) {
             EXPECT_EQ(a.head.kind, 6);
             EXPECT_EQ(a.head.colour_table, 122);  // member 5 set up as party slot 2
             EXPECT_EQ(a.head.sprite_v_offset, 160);
             EXPECT_EQ(a.head.x, 0x90000);
             EXPECT_EQ(a.script.script_index, 6);
             EXPECT_EQ(a.head.blend_mode, 2);
         }},
    };
    for (const Case& c : cases) {
        // Without the reset the count would keep growing and the second record would land in slot
        // 1, while the checks read slot 0.
        SetUp();
        fld_run_placement_records(AreaScript{c.record.data(), static_cast<uint32_t>(c.record.size())});
        ASSERT_EQ(g_placement_count, 1) << c.name;
        c.check(g_field_actors[0]);
    }
}

TEST_F(PlacementTest, BlocksAndChestsClaimTheirCells) {
    // A block on a half cell in both axes covers four cells.
    const Bytes block = {0x82, 0x01, 0x02, 0, 1, 4, 1, 6, 0, 0, 0, 0x18};
    fld_run_placement_records(AreaScript{block.data(), static_cast<uint32_t>(block.size())});
    const FieldActor& b = g_field_actors[0];
    EXPECT_EQ(b.script.talk_id, TALK_ID_NONE);
    EXPECT_EQ(b.head.variant, 1);
    EXPECT_EQ(b.head.animation, 2);  // its facing
    // At x 4.5 and z 6.5 the block straddles the borders between columns 4 and 5 and rows 6 and 7,
    // so all four cells get code 16.
    for (auto [x, z] : {std::pair{4, 6}, {5, 6}, {4, 7}, {5, 7}}) EXPECT_EQ(fld_read_attr_grid(x, z), 16) << x << "," << z;
    EXPECT_EQ(fld_read_attr_grid(6, 6), 0);
    // Chest 9, contents 0x0203, parameter 1: closed, opened, opened and gone.
    const Bytes chest = {0x94, 0x01, 0x02, 0, 1, 10, 1, 10, 9, 0x02, 0x03, 0x10, 1};
    SetUp();
    fld_run_placement_records(AreaScript{chest.data(), static_cast<uint32_t>(chest.size())});
    const FieldActor& c = g_field_actors[0];
    EXPECT_EQ(c.head.mode, 6);
    // Chests reuse general fields: slot holds the chest number, not a pool index, and carrier
    // holds the contents, not something being ridden.
    EXPECT_EQ(c.head.slot, 9);
    EXPECT_EQ(c.head.carrier, 0x0203);
    EXPECT_EQ(c.head.parameter, 1);
    EXPECT_EQ(c.head.layer, 6);
    EXPECT_EQ(c.head.animation, 0);
    EXPECT_EQ(fld_read_attr_grid(10, 10), 0);
    // Opened before and kept: it blocks its cell when it stands on the cell's centre (no
    // fraction), as a chest opened in the area does; on a border it does not.
    struct Kept {
        uint8_t half_x, half_z;
        uint8_t code;
    };
    for (const Kept& k : {Kept{0, 0, 16}, Kept{1, 1, 0}, Kept{1, 0, 0}, Kept{0, 1, 0}}) {
        SetUp();
        sys_set_flag(g_chest_flags, 9);
        Bytes kept = chest;
        // Parameter 0 keeps an opened chest on the map; with 1 it is not created once its flag is
        // set.
        kept[12] = 0;
        kept[4] = k.half_x;
        kept[6] = k.half_z;
        fld_run_placement_records(AreaScript{kept.data(), static_cast<uint32_t>(kept.size())});
        EXPECT_EQ(g_field_actors[0].head.animation, 1);
        EXPECT_EQ(fld_read_attr_grid(10, 10), k.code) << int(k.half_x) << int(k.half_z);
    }
    SetUp();
    sys_set_flag(g_chest_flags, 9);
    Bytes two = chest;
    two.insert(two.end(), block.begin(), block.end());
    fld_run_placement_records(AreaScript{two.data(), static_cast<uint32_t>(two.size())});
    EXPECT_EQ(g_placement_count, 1);  // the gone chest left slot 0 to the block
    EXPECT_EQ(g_field_actors[0].head.kind, 8);
}

// A full pass must leave no actor of the previous area alive, so all slots are marked active
// beforehand to stand for leftovers.
TEST_F(PlacementTest, ThePoolHoldsThirtyAndTheRunClearsTheRest) {
    g_extra_actors[2].head.flags = OBJ_ACTIVE;
    for (FieldActor& a : g_field_actors) a.head.flags = OBJ_ACTIVE;
    Bytes script;
    for (int i = 0; i < 2; i++) {
        const Bytes r = long_record(1, 0);
        script.insert(script.end(), r.begin(), r.end());
    }
    script.push_back(0xFF);
    fld_run_placement_script(AreaScript{script.data(), static_cast<uint32_t>(script.size())});
    // Only two actors were made, yet the count ends at the pool size, since the unused slots were
    // cleared and counted as well.
    EXPECT_EQ(g_placement_count, 30);
    // The semi-transparent bit comes from the record, which shows that slot 1 was filled anew and
    // did not just keep its old active flag.
    EXPECT_EQ(g_field_actors[1].head.flags, OBJ_ACTIVE | OBJ_SEMI_TRANSPARENT);
    EXPECT_EQ(g_field_actors[2].head.flags, 0);
    EXPECT_EQ(g_extra_actors[2].head.flags, 0);
    // Records past 30 are consumed without creating.
    script.clear();
    for (int i = 0; i < 31; i++) {
        const Bytes r = long_record(1, 0);
        script.insert(script.end(), r.begin(), r.end());
    }
    // The marker after the 31 actors proves that the surplus record was stepped over at its full
    // length; otherwise the reader would be out of step and miss R(8).
    script.insert(script.end(), {R(8), 0xFF});
    // The script run above left the count at 30, which would refuse all 31 records.
    g_placement_count = 0;
    EXPECT_EQ(run(script), (std::vector<int>{8}));
    EXPECT_EQ(g_placement_count, 30);
}

TEST_F(PlacementTest, TalkDataModelsAndEffects) {
    // Kind 13 sets the last actor's talk id, then its handler.
    Bytes script = long_record(1, 0);
    // The second byte picks the field: 0 sets the talk id from the next two bytes, high byte
    // first, and 1 sets the handler. They change the actor created last, so they must follow its
    // record.
    script.insert(script.end(), {0xD0, 0, 0x44, 0x55, 0xD0, 1, 0, 9});
    // Kind 14: effect kind 52 at (3.5, 4), parameter 6.
    script.insert(script.end(), {0xE0, 52, 1, 3, 0, 4, 6});
    // Empties the effect pool so that the one effect lands in object 0, where the checks look.
    fld_clear_all_effects();
    fld_run_placement_records(AreaScript{script.data(), static_cast<uint32_t>(script.size())});
    EXPECT_EQ(g_field_actors[0].script.talk_id, 0x4455);
    EXPECT_EQ(g_field_actors[0].script.talk_handler, 9);
    const EffectObject& e = g_effect_objects[0];
    EXPECT_EQ(e.flags, OBJ_ACTIVE);
    EXPECT_EQ(e.slot, 52);
    EXPECT_EQ(e.x, 0x38000);
    EXPECT_EQ(e.z, 0x40000);
    EXPECT_EQ(e.parameter, 6);
    fld_clear_all_effects();
    // Kind 11 fills extra actor 2 without taking a field-actor slot.
    const Bytes model = {0xB5, 1, 6, 0, 7, 1, 0, 2, 0, 0, 3, 2, 0x01, 0x02};
    fld_run_placement_records(AreaScript{model.data(), static_cast<uint32_t>(model.size())});
    const FieldActor& m = g_extra_actors[2];
    // The 1 is left from the sprite actor of the first run; the model added nothing to it.
    EXPECT_EQ(g_placement_count, 1);
    EXPECT_EQ(m.head.flags, OBJ_ACTIVE);
    EXPECT_EQ(m.head.kind, ACTOR_KIND_MODEL);
    EXPECT_EQ(m.head.draw_flags, DRAW_MODEL);
    // A facing is an eighth of the 4096-unit turn: 5 x 512 + 1536 = 4096, which wraps to 0.
    EXPECT_EQ(m.head.yaw, (5 * 512 + 1536) % 4096);
    EXPECT_EQ(m.head.colour_r, 128);
    EXPECT_EQ(m.script.talk_id, 0x0102);
    // The model stands at x 6.5, on the border of columns 6 and 7, and at z 7, so it covers two
    // cells of that row.
    EXPECT_EQ(fld_read_attr_grid(6, 7), 16);  // speed 0: its footprint
    EXPECT_EQ(fld_read_attr_grid(7, 7), 16);
}

// A creator run for a slot the caller reserved fills that slot, whatever the placement count,
// and leaves the count and the current object as they were.
TEST_F(PlacementTest, CreatingIntoAReservedSlotLeavesTheCallerCurrent) {
    // The count deliberately differs from the reserved slot, so a creator that went by the count
    // would fill slot 4 and be noticed.
    g_placement_count = 4;
    ObjectHead caller{};
    g_current_object = &caller;
    g_current_field_actor = &g_field_actors[2];
    g_field_actors[17].head.flags = OBJ_ACTIVE;  // reserved
    const Bytes record = long_record(0, 3, 0x40);
    FieldActor* a = fld_create_actor_in_slot(17, fld_create_sprite_actor, record.data());
    ASSERT_EQ(a, &g_field_actors[17]);
    EXPECT_EQ(a->head.slot, 17);
    EXPECT_EQ(a->head.facing, 3);
    EXPECT_EQ(a->head.texture_page, 5);
    EXPECT_EQ(g_field_actors[4].head.flags, 0);  // the placement's next slot is untouched
    EXPECT_EQ(g_placement_count, 4);
    EXPECT_EQ(g_current_object, &caller);
    EXPECT_EQ(g_current_field_actor, &g_field_actors[2]);
    // Valid slots are 0 to 29; a slot past the pool gives null and must leave the count alone too.
    EXPECT_EQ(fld_create_actor_in_slot(30, fld_create_sprite_actor, record.data()), nullptr);
    EXPECT_EQ(g_placement_count, 4);
}

}  // namespace
