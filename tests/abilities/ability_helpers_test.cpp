// The helpers' rules on small fixtures: depth lists, palettes, movement, centring, proximity
// windows, the caster's sound and cast parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "abilities/ability_framework.h"
#include "battle/actors/enemy_records.h"
#include "battle/actors/party_actors.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/palettes.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "platform/packets.h"
#include "platform/geometry.h"
#include "support/kits/ability_bench.h"
#include "support/kits/packet_trace.h"

namespace {

// The task is a record of the fixture's own, outside g_battle_tasks, and the globals are pointed
// at it so the helpers can be called directly. Member 0 is both its owner and the acting
// combatant. Both enemies share enemy data 0.
struct Helpers : testing::Test {
    AbilityBench b;
    BattleTask task{};
    void SetUp() override {
        b.member(0, 0);
        b.member(1, 1);
        b.enemy(0, 0);
        b.enemy(1, 0);
        g_current_object = &task.head;
        g_battle_task_current = &task;
        g_battle_task_owner = &g_party_actors[0].head;
        g_action_actor = 0;
    }
};

// Walks the current frame's list for one row, in link order. The tail points at the last link
// word, so the walk stops there without following it, and an empty list, whose tail is its own
// head, gives an empty result. The lists must have been reset first.
std::vector<const uint8_t*> row_packets(int row) {
    std::vector<const uint8_t*> out;
    PacketChain& list = g_row_lists[g_frame_index & 1][row][ROW_LIST_PRIMS];
    const uint32_t* word = &list.head;
    while (word != list.tail) {
        auto* p = static_cast<const PrimPacket*>(plat_link_target(*word));
        out.push_back(reinterpret_cast<const uint8_t*>(p));
        word = &p->link;
    }
    return out;
}

TEST_F(Helpers, DepthListLinksFarthestFirstAndSkipsKeyZero) {
    plat_reset_frame_lists();
    uint8_t* first = g_prim_cursor;
    // The packets are reserved by moving the cursor before the insert, which is handed their
    // start, count and size.
    g_prim_cursor += 4 * 16;
    // Packets 1 and 2 share key 9 and keep their order, packet 0 with key 5 comes after them, and
    // packet 3 with key 0 is left out. That gives the offsets 16, 32 and 0 checked below.
    int32_t keys[4] = {5, 9, 9, 0};
    const int32_t x = 0x38000, z = 0x48000;  // not on a cell boundary
    abl_depth_list_insert(x, z, keys, first, 4, 16, 0);
    const std::vector<const uint8_t*> linked = row_packets(fld_map_row_at(x, z, 0));
    ASSERT_EQ(linked.size(), 3u);
    EXPECT_EQ(linked[0], first + 16);
    EXPECT_EQ(linked[1], first + 32);
    EXPECT_EQ(linked[2], first);
    // The space of the skipped packet is not given back: the cursor stays 4 * 16 = 64 bytes on.
    EXPECT_EQ(g_prim_cursor, first + 64);

    // Off the window: the packets are given back.
    int32_t more[2] = {1, 2};
    uint8_t* next = g_prim_cursor;
    g_prim_cursor += 2 * 16;
    abl_depth_list_insert(-0x400000, -0x400000, more, next, 2, 16, 0);
    EXPECT_EQ(g_prim_cursor, next);
}

TEST_F(Helpers, TranslucentSixteenColourPaletteLeavesColourZero) {
    ObjectHead o{};
    o.colour_mode = 0;
    o.colour_table = 0x23;  // row 2, column 48
    // The colours run from 1 to 16 with the top bit clear, so the 0x8000 that the call adds can be
    // seen on each. The entry at column 64, just past the palette, is a marker for writing one too
    // many.
    for (int i = 0; i < 16; i++) g_clut_image[2][48 + i] = static_cast<uint16_t>(i + 1);
    g_clut_image[2][64] = 0x1234;
    g_clut_dirty = 0;
    abl_palette_set_translucent(&o);
    EXPECT_EQ(g_clut_image[2][48], 1);
    for (int i = 1; i < 16; i++) EXPECT_EQ(g_clut_image[2][48 + i], (i + 1) | 0x8000) << i;
    EXPECT_EQ(g_clut_image[2][64], 0x1234);
    // The dirty flag has to be raised along with the write, since it was cleared just before the
    // call.
    EXPECT_TRUE(g_clut_dirty);
}

TEST_F(Helpers, WorkRowCopyAnswersTheWorkRowPaletteOfTheBank) {
    ObjectHead o{};
    o.colour_mode = 2;       // 32 colours, 8 per row
    // At 8 palettes a row, 121 is row 15 with 1 left over, and 1 * 32 is column 32. The upper bank
    // adds 16 rows, which makes row 31.
    o.colour_table = 121;    // row 15, column 32
    o.draw_flags = DRAW_UPPER_CLUTS;  // rows from 16 on: row 31
    for (int i = 0; i < 32; i++) g_clut_image[31][32 + i] = static_cast<uint16_t>(0x100 + i);
    // The answer is a palette number in the same 8-a-row form, ready for a colour_table: 16 is the
    // start of row 2 within the bank.
    EXPECT_EQ(abl_palette_copy_to_work_row(&o), 16);
    for (int i = 0; i < 32; i++) EXPECT_EQ(g_clut_image[ABL_WORK_ROW][i], 0x100 + i);
    // The answer is the palette's first entry in an image 256 wide, 31 * 256 + 32 = 7968. The last
    // of its 32 colours, at column 63, shows that the whole palette was cleared.
    EXPECT_EQ(abl_palette_clear_colour(&o), 31 * 256 + 32);
    EXPECT_EQ(g_clut_image[31][63], 0);
    // A palette byte past the image touches nothing.
    o.colour_mode = 1;
    o.colour_table = 200;
    o.draw_flags = 0;
    abl_palette_set_translucent(&o);
    EXPECT_EQ(abl_palette_clear_colour(&o), 0);
    // The work row still holds the copied colours, 0x105 in column 5. With the backup zeroed,
    // finding 0 there afterwards shows that the row came from the backup.
    std::memset(g_clut_backup[ABL_WORK_ROW], 0, sizeof g_clut_backup[0]);
    abl_palette_restore_work_row();
    EXPECT_EQ(g_clut_image[ABL_WORK_ROW][5], 0);
}

TEST_F(Helpers, MoveTowardObjectStepsByTheSpeedAndStaysWhenThere) {
    ObjectHead target{};
    target.x = task.head.x = 0x40000;
    target.z = task.head.z = 0x40000;
    // Both objects stand on the same spot, so there is no direction to step in and the position
    // must not move.
    abl_move_toward_object(&target, 8);
    EXPECT_EQ(task.head.x, 0x40000);
    EXPECT_EQ(task.head.z, 0x40000);
    target.x = 0x80000;
    abl_move_toward_object(&target, 8);  // 8 units of 1/128 cell along x
    EXPECT_EQ(task.head.x, 0x40000 + 8 * 512);
    EXPECT_EQ(task.head.z, 0x40000);
    // This helper takes its distance in raw position units, so 0x1000 is the same length as the 8
    // * 512 of the step before. The angle it answers is 0 because the target lies straight along
    // x.
    const int32_t angle = abl_move_by_angle_to_object(&target, 0x1000, 0);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(task.head.x, 0x40000 + 8 * 512 + 0x1000);
}

// One rule from a target code to the combatants it means: the centring draws at the mean of the
// very combatants the hit marks. A single target is meant alone (even when out); a group means
// its members that are not out; everybody leaves the task where it was; any other code means
// nobody.
TEST_F(Helpers, TargetCodesMeanTheSameCombatantsForTheCentreAndTheHit) {
    b.member(2, 2);
    b.enemy(2, 0);
    // The height here and the z offset below set the combatants of a group apart, so a mean can't
    // be mistaken for the position of one of them.
    g_party_actors[1].head.height = 0x300000;  // raised
    g_enemy_combatants[1].head.z += 3 * 0x10000;
    g_party_actors[2].character.status |= STATUS_OUT;
    g_enemy_combatants[2].status |= STATUS_OUT;
    struct Case {
        uint8_t code;
        std::vector<uint8_t> ids;
    } cases[] = {
        {1, {1}},           // one member
        {2, {2}},           // one member, out
        {4, {4}},           // one enemy
        {0x80, {0, 1}},     // all members
        {0x40, {3, 4}},     // all enemies
        {0xC0, {0, 1, 3, 4}},
        {11, {}},
        {COMBATANT_NONE, {}},  // no target: nobody, not everybody
        {0x83, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        const BattleTargets t = btl_target_combatants(c.code);
        EXPECT_EQ(std::vector<uint8_t>(t.ids, t.ids + t.count), c.ids);
        // A mark stays until it is cleared, so each case starts with clean conditions; otherwise
        // hits from an earlier code would be counted here.
        for (int id = 0; id < COMBATANT_COUNT; id++) *btl_combatant(id).condition = 0;
        btl_mark_targets_hit(c.code);
        for (int id = 0; id < COMBATANT_COUNT; id++) {
            const bool meant = std::find(c.ids.begin(), c.ids.end(), id) != c.ids.end();
            EXPECT_EQ((*btl_combatant(id).condition & COND_HIT) != 0, meant) << id;
        }
        // A position that is not a multiple of 512. A centred position is always one, so an
        // unwanted move would be noticed.
        task.head.x = task.head.z = 0x12345;
        task.head.height = 0x7000;
        g_battle_target = c.code;
        abl_centre_current_on_targets();
        // Code 0xC0 still marks its four combatants above; only the centring leaves the task
        // alone.
        if (c.code == 0xC0 || c.ids.empty()) {
            EXPECT_EQ(task.head.x, 0x12345);
            EXPECT_EQ(task.head.height, 0x7000);
            continue;
        }
        int32_t sx = 0, sz = 0, sh = 0;
        for (uint8_t id : c.ids) {
            // Positions are shifted down before they are added and shifted back after the
            // division, and the test must round in that same order to match. A z offset of 3 cells
            // is 384 such units, which moves the mean of two enemies by 192. Heights are added as
            // they are.
            sx += btl_combatant_head(id)->x >> 9;
            sz += btl_combatant_head(id)->z >> 9;
            sh += btl_combatant_head(id)->height;
        }
        const int n = static_cast<int>(c.ids.size());
        EXPECT_EQ(task.head.x, (sx / n) << 9);
        EXPECT_EQ(task.head.z, (sz / n) << 9);
        EXPECT_EQ(task.head.height, sh / n);
    }
}

TEST_F(Helpers, ProximityWindowsAreHalfOpenAroundTheSize) {
    ObjectHead other{};
    other.x = other.z = 0x100000;
    task.head.z = 0x100000;
    struct Case {
        int32_t dx;
        bool inside;
    } cases[] = {{-0x8000, true}, {-0x8001, false}, {0x8000, true}, {0x8001, false}, {0, true}};
    // A size of 0x10000 reaches 0x8000 to each side, and both edges count as inside. z is equal
    // throughout, so x alone decides.
    for (const Case& c : cases) {
        task.head.x = other.x + c.dx;
        EXPECT_EQ(abl_current_in_square_of_object(&other, 0x10000), c.inside) << c.dx;
        EXPECT_EQ(abl_current_near_point_2d(other.x, other.z, 0x10000), c.inside) << c.dx;
    }
    task.head.x = other.x;
    task.head.height = other.height + (128 << 16);  // n >> 9 = 128 height units each way
    EXPECT_TRUE(abl_object_in_cube(&other, 0x10000));
    task.head.height = other.height + (129 << 16);
    EXPECT_FALSE(abl_object_in_cube(&other, 0x10000));
    EXPECT_FALSE(abl_current_near_point_3d(other.x, other.z, other.height, 0x10000));
    // The task is still 129 units up, which put it outside the cube and the 3D check, but the
    // square looks at x and z only.
    EXPECT_TRUE(abl_current_in_square_of_object(&other, 0x10000));
    // The radius is read from the first effect work value, in steps of 512. A distance of 10 steps
    // is still inside and 11 is not. The task is still raised, so height plays no part here
    // either.
    g_effect_work[0] = 10;
    task.head.x = other.x + 10 * 512;
    EXPECT_TRUE(abl_within_radius_of(&other));
    task.head.x = other.x + 11 * 512;
    EXPECT_FALSE(abl_within_radius_of(&other));
}

TEST_F(Helpers, CasterSoundAndCastParametersFollowTheCaster) {
    b.battle.watch_sound(0x600);
    abl_play_caster_sound(0, 0);
    g_action_actor = 3;  // enemy slot 0, enemy data 0, a random encounter
    abl_play_caster_sound(2, 4);
    // The sound appears in the trace only once a frame has run. The count of one also shows that
    // member 0's call before it did not play sound 1536.
    b.frame();
    EXPECT_EQ(b.count("sound 1536"), 1) << b.dump();

    g_action_actor = 1;  // character 1
    EXPECT_EQ(abl_caster_cast_param_a(), 38);
    EXPECT_EQ(abl_caster_cast_param_b(), 25);
    // In dragon form the cast parameters come from the form and not from the character, so the
    // same caster now answers 42 and 31 instead of 38 and 25.
    g_party_actors[1].flag_word |= MEMBER_DRAGON_FORM;
    g_dragon_form = 3;
    EXPECT_EQ(abl_caster_cast_param_a(), 42);
    EXPECT_EQ(abl_caster_cast_param_b(), 31);
    task.head.facing = 5;  // facing 1 of breath row 3
    abl_set_velocity_by_form();
    EXPECT_EQ(task.head.velocity_x, -28);
    EXPECT_EQ(task.head.velocity_z, -2);
}

TEST_F(Helpers, GlowHaloAndShadowRingDrawTheirPackets) {
    plat_reset_frame_lists();
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    task.head.x = 0x38000;
    task.head.z = 0x48000;
    task.head.screen_x = 160;
    task.head.screen_y = 120;
    task.head.colour_r = 4;
    task.head.colour_g = 2;
    task.head.colour_b = 1;
    // The timer scales the colour: 4, 2 and 1 times 10 give the 40,20,10 looked for in the first
    // packet.
    task_timer(task.head) = 10;
    abl_draw_glow_halo();
    const std::vector<const uint8_t*> halo = row_packets(fld_map_row_at(task.head.x, task.head.z, 2));
    ASSERT_EQ(halo.size(), 8u);
    const std::string first = trace_packet(reinterpret_cast<const PrimPacket*>(halo[0]), 0);
    EXPECT_NE(first.find("gouraud_quad semi"), std::string::npos) << first;
    EXPECT_NE(first.find("40,20,10"), std::string::npos) << first;

    plat_geo_init();
    abl_set_current_matrix();
    abl_draw_shadow_ring(64, 32, 5);
    plat_geo_pop_matrix();
    // The ring is drawn into layer 5, and the trace reads the ordering table, so the layers have
    // to be linked in before tracing.
    plat_link_layers_into_ot();
    const std::vector<std::string> lines = trace_ordering_table(&g_cur_frame->ot);
    // One draw mode packet and 64 quads. The mode must come first, since it governs how the
    // semi-transparent quads after it are blended.
    ASSERT_EQ(lines.size(), 65u);
    EXPECT_NE(lines.front().find("L5 draw_mode"), std::string::npos) << lines.front();
    EXPECT_NE(lines.front().find("0x0055"), std::string::npos) << lines.front();
    EXPECT_NE(lines[1].find("gouraud_quad semi rgb=32,32,32"), std::string::npos) << lines[1];
    EXPECT_NE(lines.back().find("gouraud_quad semi"), std::string::npos) << lines.back();
}

}  // namespace

namespace {

struct TurnCase {
    int32_t old_heading, new_heading;
    bool overshot;
};

// A turn strictly inside 1536..2560 either way round means the target was passed; the same turns
// across 0 (and headings past the 12 bits) are read the same way.
TEST(HeadingOvershot, ATurnStrictlyInsideTheWindowMeansTheTargetWasPassed) {
    const TurnCase cases[] = {
        {100, 100 + 1536, false}, {100, 100 + 1537, true}, {100, 100 + 2559, true}, {100, 100 + 2560, false},
        {3000, (3000 + 1536) & 0xFFF, false}, {3000, (3000 + 1537) & 0xFFF, true},
        {3000, (3000 + 2559) & 0xFFF, true}, {3000, (3000 + 2560) & 0xFFF, false},
        {2000, 2000 - 1536, false}, {2000, 2000 - 1537, true},
        {0, -1537, true}, {0, -1536, false}, {4096 + 10, 10 + 2048, true},
        {500, 500, false}, {500, 520, false},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.old_heading << " -> " << c.new_heading);
        // The turn is taken modulo 4096. From 0 to -1537 it reads as 2559, just inside the window,
        // while -1536 reads as 2560, which is the limit and counts as outside.
        EXPECT_EQ(abl_heading_overshot(c.old_heading, c.new_heading, 1536, 2560), c.overshot);
        // Swapping the headings turns a difference d into 4096 - d. The limits add up to 4096, so
        // the answer must be the same both ways: 1537 becomes 2559, and both lie inside.
        EXPECT_EQ(abl_heading_overshot(c.new_heading, c.old_heading, 1536, 2560), c.overshot);
    }
    // A wider window, as other homing effects use.
    EXPECT_FALSE(abl_heading_overshot(0, 1025, 1025, 3071));
    // These limits also add up to 4096 and are left out themselves: 1026 and 3070 are the first
    // and last turns that count.
    EXPECT_TRUE(abl_heading_overshot(0, 1026, 1025, 3071));
    EXPECT_TRUE(abl_heading_overshot(0, 3070, 1025, 3071));
    EXPECT_FALSE(abl_heading_overshot(0, 3071, 1025, 3071));
}

}  // namespace
