#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "field/actions/party_action_routines.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "platform/random.h"
#include "support/builders/sound_bank_builder.h"
#include "support/doubles/party_doubles.h"
#include "support/kits/effects_kit.h"
#include "support/kits/field_kit.h"

namespace {

constexpr int32_t cells(double c) { return static_cast<int32_t>(c * 65536); }

// A composition and place of each striking character.
struct Place {
    uint8_t composition, slot;
};
Place place_of(uint8_t id) {
    switch (id) {
    case 0: return {0, 0};
    case 3: return {5, 1};
    case 6: return {2, 2};
    case 7: return {7, 2};
    default: return {0, 0};
    }
}

// A generator state whose next rolls, each masked, give `rolls`.
uint32_t state_for(std::vector<std::pair<int, int>> rolls) {
    for (uint32_t s = 1; s < 1u << 24; s++) {
        g_rand_state = s;
        bool ok = true;
        for (auto [mask, value] : rolls) ok = ok && (plat_rand() & mask) == value;
        if (ok) return s;
    }
    ADD_FAILURE() << "no generator state gives those rolls";
    return 1;
}

class StrikeActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        party_doubles_reset();
        fx_kit_reset();
        started_.clear();
        kit_load_models(3, 96, 12);
        g_area_flags = 0;
        g_mode_request = 0;
        g_view_scrolling = 0;
        g_money = 0;
        std::memset(&g_inventory, 0, sizeof g_inventory);
        for (CharacterRecord& r : g_character_records) r = CharacterRecord{};
        for (int id = 0; id < CHARACTER_ID_COUNT; id++)
            if (CharacterRecord* r = sys_record_of_id(id)) r->character_id = static_cast<uint8_t>(id), r->hp = 20;
        map_ = FieldMapBuilder(20, 20);
    }
    void TearDown() override {
        g_current_object = nullptr;
        g_party_member_current = nullptr;
        g_party_file = 0;
        g_mode_request = 0;
        g_area_flags = 0;
    }
    // The leader of character `id` at (x, z) starting its character action in `state`.
    PartyActor& leader(uint8_t id, double x, double z, uint8_t facing, uint8_t state = 0) {
        fx_kit_load_map(map_);
        const Place pl = place_of(id);
        g_party_file = pl.composition;
        g_party_count = 1;
        PartyActor& p = kit_party_member(0, x, z, facing);
        p.character = *sys_record_of_id(id);
        p.character.character_id = id;
        p.head.model_id = pl.slot;
        p.head.mode = 10;
        p.head.state = state;
        p.walk.action = PARTY_ACTION_CHARACTER;
        p.head.height = fld_actor_ground_height(p.head.x, p.head.z) * 0x10000;
        fld_set_animation(facing);
        return p;
    }
    static PartyActor& l() { return g_party_actors[0]; }
    // One field frame: the leader's unit, then the effect objects.
    void frame() {
        g_current_object = &l().head;
        g_party_member_current = &l();
        g_character_action_units[g_party_file & 127]();
        if (g_mode_request == REQUEST_MESSAGE) {
            if (shown_.empty() || !open_) shown_.push_back(g_message_id);
            open_ = true;
            if (close_messages_) g_mode_request = 0;
        } else {
            open_ = false;
        }
        // The effect runner over the kinds the strikes start; each tile effect is recorded in its
        // first frame and each push as the block takes it.
        g_fx_kit.frame++;
        for (EffectObject& e : g_effect_objects) {
            if (!e.flags) continue;
            g_current_object = &e;
            if ((e.slot == 52 && e.state == 0) || (e.slot == 23 && e.mode == BLOCK_WAITING && e.half_mark != 0))
                started_.push_back({static_cast<int>(&e - g_effect_objects), e.slot, e.mode, e.parameter, e.facing,
                                    e.half_mark, e.x, e.z, e.height});
            if (e.slot == 52) fx_run_tile_effect();
            if (e.slot == 23) fx_run_sliding_block();
        }
        if (!hold_view_) g_view_scrolling = 0;
    }
    // Frames until the action is over; the frames run, or -1 past `limit`.
    int run(int limit = 100) {
        for (int i = 1; i <= limit; i++) {
            frame();
            if (l().walk.action == PARTY_ACTION_NONE) return i;
        }
        return -1;
    }
    // The tile effects started, as (variant, cell x, cell z, height above ground, parameter).
    std::vector<std::array<int, 5>> tiles() const {
        std::vector<std::array<int, 5>> t;
        for (const Start& s : started_)
            if (s.kind == 52)
                t.push_back({s.state, s.x >> 16, s.z >> 16, (s.height >> 16) - fld_ground_height(s.x, s.z), s.parameter});
        return t;
    }
    EffectObject& rolling_object(int slot, double x, double z) {
        EffectObject& e = g_effect_objects[slot];
        e.flags = OBJ_ACTIVE;
        e.slot = 23;
        e.mode = BLOCK_WAITING;
        e.half_mark = 0;
        e.size = 0;
        e.velocity_x = e.velocity_z = 0;
        e.step_frames = 0;
        e.x = cells(x);
        e.z = cells(z);
        e.height = 0;
        return e;
    }
    FieldActor& actor(int i, double x, double z) {
        FieldActor& a = g_field_actors[i];
        a = FieldActor{};
        a.head.flags = OBJ_ACTIVE;
        a.head.slot = static_cast<uint8_t>(i);
        a.head.x = cells(x);
        a.head.z = cells(z);
        return a;
    }

    // A tile effect or a push as the kind took it up.
    struct Start {
        int slot;
        uint8_t kind;
        uint8_t state;       // the kind's own state byte; kind 52: the sub-kind
        uint8_t parameter;
        uint8_t facing;      // kind 23: the push's facing
        uint8_t power;       // kind 23: the push's strength
        int32_t x, z, height;
    };
    static constexpr uint8_t BLOCK_WAITING = 1;
    static constexpr uint8_t BLOCK_RESTING = 5;
    // Unless held, the view reaches its target within the frame it was sent.
    bool hold_view_ = false;
    std::vector<Start> started_;
    FieldMapBuilder map_{20, 20};
    std::vector<uint16_t> shown_;
    bool open_ = false;
    bool close_messages_ = true;
};

// From a diagonal facing the aim takes facing - 1, or facing + 1 when only that side has a
// target of the strike; the struck cell, or the woken actor, shows the side it took.
TEST_F(StrikeActionsTest, StrikesTurnToAnAxis) {
    struct Case {
        const char* what;
        uint8_t id;
        uint8_t code_minus, code_plus;  // at the cells ahead along facing 3 and facing 5
        bool actor_plus;
        bool rolling_plus;
        uint8_t facing;
    };
    const Case cases[] = {
        {"nothing either side", 0, 0, 0, false, false, 3},
        {"a breakable cell on the + side", 0, 0, 242, false, false, 5},
        {"both sides: - first", 7, 242, 242, false, false, 3},
        {"an item cell is not aimed at", 0, 0, 248, false, false, 3},
        {"an actor on the + side", 0, 0, 0, true, false, 5},
        {"heavy: a search spot on the + side", 3, 0, 246, false, false, 5},
        {"heavy: a chip cell on the + side", 6, 0, 241, false, false, 5},
        {"heavy: a breakable cell is not its", 3, 0, 242, false, false, 3},
        {"heavy: a rolling object on the + side", 6, 0, 0, false, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map_ = FieldMapBuilder(20, 20);
        map_.attribute(11, 10, c.code_minus).attribute(10, 11, c.code_plus);
        for (FieldActor& a : g_field_actors) a = FieldActor{};
        for (int i = 0; i < EFFECT_OBJECT_COUNT; i++) fx_kit_dirty_slot(i);
        leader(c.id, 10, 10, 4);
        if (c.actor_plus) actor(3, 10, 11);
        if (c.rolling_plus) rolling_object(0, 10, 11.25).facing = 0;
        frame();
        EXPECT_EQ(l().head.facing, c.facing);
        run();
        EXPECT_EQ(g_field_actors[3].script.flags & SCRIPT_BEHAVIOUR, c.actor_plus ? SCRIPT_BEHAVIOUR : 0);
        if (c.code_plus == 248) {
            EXPECT_EQ(fld_read_attr_grid(10, 11), 248);  // not hit
        }
    }
}

// On a half-cell position the struck point lies between two cells: the first is tried, then
// its neighbour at x + 1 or z + 1.
TEST_F(StrikeActionsTest, AStrikeBetweenTwoCellsHitsTheNeighbour) {
    struct Case {
        double x, z;
        uint8_t facing;
        int hit_x, hit_z;
    };
    for (const Case c : {Case{10, 9.5, 3, 11, 10}, Case{9.5, 10, 1, 10, 9}, Case{9.5, 10, 1, 9, 9}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z << " facing " << int(c.facing));
        map_ = FieldMapBuilder(20, 20);
        map_.attribute(c.hit_x, c.hit_z, 242);
        leader(0, c.x, c.z, c.facing);
        EXPECT_GT(run(), 0);
        EXPECT_EQ(fld_read_attr_grid(static_cast<int16_t>(c.hit_x), static_cast<int16_t>(c.hit_z)), 0);
    }
}

// The depth bias is 1 while a strike runs, 0 when a rising step beside the leader (toward
// facing 3 or 5) stands above it; the end of the action puts it back to 0.
TEST_F(StrikeActionsTest, StrikesLiftTheDepthBiasUnlessAStepBesideCoversTheLeader) {
    for (const bool step_beside : {false, true}) {
        SCOPED_TRACE(step_beside ? "step beside" : "open ground");
        map_ = FieldMapBuilder(20, 20);
        if (step_beside)
            for (int x = 0; x < 20; x++) map_.flat(x, 11, 3);  // 96 up past the border at z = 10.5
        PartyActor& p = leader(0, 10, 10, 1);
        frame();
        EXPECT_EQ(p.head.state, 1);
        EXPECT_EQ(p.head.depth_bias, step_beside ? 0 : 1);
        EXPECT_GT(run(), 0);
        EXPECT_EQ(p.head.depth_bias, 0);
    }
}

// A step of more than 64 half a cell ahead: the blocked gesture, no swing sound, nothing hit.
// Character 0 measures the step's own height, character 7 the rise from where it stands.
TEST_F(StrikeActionsTest, AStepTooHighShowsTheBlockedGesture) {
    struct Case {
        uint8_t id;
        int16_t standing;  // the leader's height
        bool blocked;
    };
    for (const Case c : {Case{0, 0, true}, Case{7, 0, true}, Case{0, 64, true}, Case{7, 64, false}}) {
        SCOPED_TRACE(testing::Message() << "character " << int(c.id) << " at " << c.standing);
        map_ = FieldMapBuilder(20, 20);
        for (int z = 0; z < 20; z++) map_.flat(11, z, 3);  // 96 up past the border at x = 10.5
        map_.attribute(11, 10, 242);
        PartyActor& p = leader(c.id, 10, 10, 3);
        p.head.height = c.standing * 0x10000;
        SoundEffectProbe swing(256 + p.head.model_id);
        frame();
        EXPECT_EQ(p.head.animation, c.blocked ? 71 : 67);
        EXPECT_EQ(p.head.state, c.blocked ? 2 : 1);
        EXPECT_EQ(swing.played(), !c.blocked);
        EXPECT_GT(run(), 0);
        EXPECT_EQ(fld_read_attr_grid(11, 10), c.blocked ? 242 : 0);
    }
}

// A breakable cell: fragments at its corner; with r = rand & 15 of 13 or more a coin and money
// (2, or 5 for r = 15; x 10, or x 20 for character 7, in areas with flag bit 1 or 2 when the
// next rand & 3 is 0). The cell is cleared; the action ends when the message has closed.
TEST_F(StrikeActionsTest, ABreakableCellPaysMoneyByTheRolls) {
    struct Case {
        uint8_t id;
        int r, bonus_roll;
        uint8_t area_flags;
        uint32_t money;
    };
    const Case cases[] = {
        {0, 12, 0, 0, 0},   {0, 13, 0, 0, 2},   {7, 14, 0, 0, 2},    {0, 15, 0, 0, 5},    {0, 15, 0, 2, 50},
        {7, 15, 0, 4, 100}, {0, 13, 0, 6, 20},  {0, 15, 1, 2, 5},    {7, 15, 3, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "character " << int(c.id) << " r " << c.r << " area " << int(c.area_flags));
        map_ = FieldMapBuilder(20, 20);
        map_.attribute(11, 10, 242);
        for (int i = 0; i < EFFECT_OBJECT_COUNT; i++) fx_kit_dirty_slot(i);
        started_.clear();
        shown_.clear();
        g_money = 0;
        g_area_flags = c.area_flags;
        leader(c.id, 10, 10, 3);
        g_rand_state = state_for({{15, c.r}, {3, c.bonus_roll}});
        EXPECT_GT(run(), 0);
        EXPECT_EQ(g_money, c.money);
        EXPECT_EQ(fld_read_attr_grid(11, 10), 0);
        std::vector<std::array<int, 5>> expected = {{0, 11, 10, 256, 0}};
        if (c.money) expected.push_back({1, 11, 10, 256, 0});
        EXPECT_EQ(tiles(), expected);
        EXPECT_EQ(shown_, c.money ? std::vector<uint16_t>{5} : std::vector<uint16_t>{});
    }
}

// With no free effect object the cell breaks silently: no roll, no money, no message.
TEST_F(StrikeActionsTest, ABreakWithoutAFreeEffectObjectIsSilent) {
    map_.attribute(11, 10, 242);
    leader(0, 10, 10, 3);
    for (EffectObject& e : g_effect_objects) e.flags = OBJ_ACTIVE, e.slot = 200;
    g_rand_state = state_for({{15, 15}});
    const uint32_t before = g_rand_state;
    EXPECT_GT(run(), 0);
    EXPECT_EQ(fld_read_attr_grid(11, 10), 0);
    EXPECT_EQ(g_money, 0u);
    EXPECT_EQ(g_rand_state, before);
    EXPECT_TRUE(shown_.empty());
}

// An item cell gives item 86 and is cleared; when the item does not fit, message 3 and the cell
// keeps it (the action still waits for the message).
TEST_F(StrikeActionsTest, AnItemCellThatDoesNotFitStays) {
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "no room" : "room");
        map_ = FieldMapBuilder(20, 20);
        map_.attribute(11, 10, 248);
        shown_.clear();
        std::memset(&g_inventory, 0, sizeof g_inventory);
        if (full) {
            g_inventory.ids[0][0] = 86;
            g_inventory.counts[0][0] = 99;
        }
        SoundEffectProbe found(262);
        close_messages_ = false;
        leader(0, 10, 10, 3);
        for (int i = 0; i < 30; i++) frame();
        EXPECT_EQ(l().walk.action, PARTY_ACTION_CHARACTER);  // waits for the message
        EXPECT_EQ(shown_, std::vector<uint16_t>{static_cast<uint16_t>(full ? 3 : 2)});
        EXPECT_EQ(found.played(), !full);
        EXPECT_EQ(fld_read_attr_grid(11, 10), full ? 248 : 0);
        EXPECT_EQ(g_inventory.counts[0][0], full ? 99 : 1);
        g_mode_request = 0;
        frame();
        EXPECT_EQ(l().walk.action, PARTY_ACTION_NONE);
        EXPECT_EQ(l().head.depth_bias, 0);
    }
}

// The heavy strike lands after 8 (character 3) or 11 (character 6) frames of wind-up. A chip
// cell gives fragments high up and, when rand & 7 is 6 or 7, a particle; the cell stays.
TEST_F(StrikeActionsTest, TheHeavyStrikeChipsAfterItsWindUp) {
    struct Case {
        uint8_t id;
        uint8_t code;
        int roll;
        int impact_frame;
        bool particle;
    };
    for (const Case c : {Case{3, 240, 5, 9, false}, Case{6, 241, 6, 12, true}, Case{3, 244, 7, 9, true}}) {
        SCOPED_TRACE(testing::Message() << "character " << int(c.id) << " code " << int(c.code));
        map_ = FieldMapBuilder(20, 20);
        map_.attribute(11, 10, c.code);
        for (int i = 0; i < EFFECT_OBJECT_COUNT; i++) fx_kit_dirty_slot(i);
        started_.clear();
        leader(c.id, 10, 10, 3);
        g_rand_state = state_for({{7, c.roll}});
        int impact = 0;
        for (int i = 1; i <= 20 && !impact; i++) {
            frame();
            if (!started_.empty()) impact = i;
        }
        EXPECT_EQ(impact, c.impact_frame);
        std::vector<std::array<int, 5>> expected = {{0, 11, 10, 512, 1}};
        if (c.particle) expected.push_back({4, 11, 10, 512, 1});
        EXPECT_EQ(tiles(), expected);
        EXPECT_GT(run(), 0);
        EXPECT_EQ(fld_read_attr_grid(11, 10), c.code);
        EXPECT_EQ(g_mode_request, 0);
    }
}

// A search spot, by r = rand & 15: below 7 item 41 (message 2), above 11 a trap (1 HP, the
// flash, message 217, the palette restored afterwards), else nothing. A message asks for the
// message mode; nothing found asks for nothing, and the action ends when the swing is over.
TEST_F(StrikeActionsTest, TheHeavyStrikeSearchesAndSpringsTraps) {
    struct Case {
        int r;
        int message;  // -1: none
        int tile;     // the second tile effect, -1: none
        uint16_t hp;
    };
    for (const Case c : {Case{0, 2, 3, 20}, Case{6, 2, 3, 20}, Case{7, -1, -1, 20}, Case{11, -1, -1, 20},
                         Case{12, 217, 2, 19}, Case{15, 217, 2, 19}}) {
        SCOPED_TRACE(testing::Message() << "r " << c.r);
        map_ = FieldMapBuilder(20, 20);
        map_.attribute(11, 10, 247);
        for (int i = 0; i < EFFECT_OBJECT_COUNT; i++) fx_kit_dirty_slot(i);
        started_.clear();
        shown_.clear();
        std::memset(&g_inventory, 0, sizeof g_inventory);
        sys_record_of_id(3)->hp = 20;
        close_messages_ = false;
        leader(3, 10, 10, 3);
        g_rand_state = state_for({{15, c.r}});
        int frames = 0;
        while (l().walk.action && frames < 60) {
            frame();
            frames++;
        }
        if (c.message < 0) {
            EXPECT_LT(frames, 60);
            EXPECT_TRUE(shown_.empty());
            EXPECT_EQ(g_mode_request, 0);
        } else {
            EXPECT_EQ(frames, 60);  // waits for the message
            EXPECT_EQ(shown_, std::vector<uint16_t>{static_cast<uint16_t>(c.message)});
            g_mode_request = 0;
            frame();
            EXPECT_EQ(l().walk.action, PARTY_ACTION_NONE);
        }
        std::vector<std::array<int, 5>> expected = {{0, 11, 10, 512, 1}};
        if (c.tile >= 0) expected.push_back({c.tile, 11, 10, 512, 1});
        EXPECT_EQ(tiles(), expected);
        EXPECT_EQ(sys_count_item(0, 41, false), c.message == 2 ? 1 : 0);
        EXPECT_EQ(sys_record_of_id(3)->hp, c.hp);
        EXPECT_EQ((l().party_flags & PARTY_COLOUR_FLASH) != 0, c.message == 217);
        EXPECT_EQ(fld_read_attr_grid(11, 10), 247);
        close_messages_ = true;
    }
}

// The heavy strike sends a rolling object ahead off along the leader's facing with power 1 and
// waits until it rests and the view is still: it slides to the next cell boundary.
TEST_F(StrikeActionsTest, TheHeavyStrikeKnocksARollingObjectAway) {
    leader(6, 10, 10, 3);
    EffectObject& rock = rolling_object(4, 11, 10);
    rock.facing = 0;
    hold_view_ = true;
    g_view_scrolling = 1;  // the view is on its way somewhere
    for (int i = 0; i < 40; i++) frame();
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0].slot, 4);
    EXPECT_EQ(started_[0].facing, 3);
    EXPECT_EQ(started_[0].power, 1);
    EXPECT_EQ(rock.mode, BLOCK_RESTING);  // until the view has stopped
    EXPECT_EQ(rock.x, cells(12));
    EXPECT_EQ(l().walk.action, PARTY_ACTION_CHARACTER);
    hold_view_ = false;
    EXPECT_GT(run(), 0);
    EXPECT_EQ(rock.mode, BLOCK_WAITING);
    EXPECT_EQ(l().head.kind, 0);
    EXPECT_EQ(l().head.depth_bias, 0);
}

// Running into a rolling object: its power is the run counter, at least 1 (at most 17 by the
// leader's run).
TEST_F(StrikeActionsTest, TheBumpStrikePowerIsTheRun) {
    struct Case {
        uint8_t id;
        uint8_t run;
        uint8_t power;
    };
    for (const Case c : {Case{3, 0, 1}, Case{6, 0, 1}, Case{3, 17, 17}, Case{6, 9, 9}}) {
        SCOPED_TRACE(testing::Message() << "character " << int(c.id) << " run " << int(c.run));
        for (int i = 0; i < EFFECT_OBJECT_COUNT; i++) fx_kit_dirty_slot(i);
        started_.clear();
        PartyActor& p = leader(c.id, 10, 10, 5, 1);
        rolling_object(7, 10, 11);
        p.head.parameter = 7;
        p.head.behaviour_flags = c.run;
        EXPECT_GT(run(), 0);
        ASSERT_EQ(started_.size(), 1u);
        EXPECT_EQ(started_[0].facing, 5);
        EXPECT_EQ(started_[0].power, c.power);
    }
}

}  // namespace
