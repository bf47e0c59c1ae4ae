// Ability 59: the twister circles four cells ahead of the view's target at the opposing side's
// average height, circled by three groups of sparks; the mark comes when all have faded.
#include "abilities/ground/ability_059.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/combatants.h"
#include "core/media/palettes.h"
#include "field/actors/view.h"
#include "field/party/party_actor.h"
#include "platform/geometry.h"
#include "support/kits/ability_bench.h"

namespace {

// Runs launcher 83 and checks where the twister of type 64 stands, how its centre and angle follow
// from the caster's facing, how the 24 sparks are grouped round it, and when the mark comes. The
// launcher's own task carries the height, centre and position, and the twister and sparks are
// compared with it. Heights, facing, status and palettes are set before the launcher starts,
// because its first frame already uses them.
constexpr uint8_t LAUNCHER = 83;
constexpr uint8_t TWISTER = 64;
constexpr int32_t HIGH = 65536;

struct Twister {
    AbilityBench b;
    Twister() {
        b.member(0, 0);
        b.member(1, 1);
        b.member(2, 2);
        b.enemy(0);
        b.enemy(1);
        b.look_down_at(6, 9);
        // The view's target is the middle of cell (6, 9); 0x8000 is half a cell.
        g_view_target_x = 6 * HIGH + 0x8000;
        g_view_target_z = 9 * HIGH + 0x8000;
    }
    // The fixture fills no task slots beforehand, so the launcher lands in slot 0.
    ObjectHead& launcher() { return g_battle_tasks[0].head; }
};

TEST(Twister, ItStandsAtTheOpposingSidesAverageHeightOrAtTheCastersWithNoneAlive) {
    struct Case {
        uint8_t caster;
        std::vector<int> out;  // combatants out
        int32_t expected;
    };
    // Party heights 100, 200, 600 (member 2 out in the first case), enemies 40 and 80; the
    // caster's own height is its side's.
    const Case cases[] = {
        {3, {2}, 150 * HIGH},
        {3, {}, 300 * HIGH},
        {3, {0, 1, 2}, 40 * HIGH},
        {0, {}, 60 * HIGH},
        {0, {4}, 40 * HIGH},
        {0, {3, 4}, 100 * HIGH},
    };
    // With member 2 out the party gives (100 + 200) / 2 = 150, with all three in 900 / 3 = 300.
    // When the opposing side has nobody left, caster 3 falls back on its own 40 and caster 0 on
    // its own 100.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caster);
        SCOPED_TRACE(c.out.size());
        Twister t;
        const int32_t heights[5] = {100, 200, 600, 40, 80};
        for (int id = 0; id < 5; id++) btl_combatant_head(id)->height = heights[id] * HIGH;
        for (int id : c.out) *btl_combatant(id).status |= STATUS_OUT;
        // Aims at the first combatant of the other side, even in the cases where that one is out.
        t.b.start_launcher(LAUNCHER, c.caster, c.caster < 3 ? 3 : 0, 59);
        t.b.frame();
        EXPECT_EQ(t.launcher().height, c.expected);
        // The launcher has its height after one frame; the twister and its sparks are looked at
        // after the second.
        t.b.frame();
        const std::vector<BattleTask*> twister = t.b.effects(TWISTER);
        ASSERT_EQ(twister.size(), 1u);
        EXPECT_EQ(twister[0]->head.height, c.expected);
        // Sparks 0 and 16 open the highest and the lowest group, 128 units above the launcher and
        // level with it.
        EXPECT_EQ(g_abl_spark59_pool[0].head.height, c.expected + 128 * HIGH);
        EXPECT_EQ(g_abl_spark59_pool[16].head.height, c.expected);
    }
}

TEST(Twister, TheCircleStartsWhereTheCasterFacesAQuarterOfAFacingOnATurn) {
    struct Case {
        uint8_t facing;
        int start_angle;  // of the first circling frame's timer - 1
    };
    for (Case c : {Case{2, 0}, Case{0, 2048}, Case{1, 1024}, Case{3, 3072}}) {
        SCOPED_TRACE(c.facing);
        Twister t;
        g_party_actors[0].head.facing = c.facing;
        t.b.start_launcher(LAUNCHER, 0, 3, 59);
        t.b.frame();
        ObjectHead& l = t.launcher();
        // The timer counts the angle in steps of 16, so facing 1 starts at 64 and a whole turn of
        // 4096 takes 256 steps.
        EXPECT_EQ(task_timer(l) * 16, c.start_angle);
        // The centre: four cells ahead of the view's target along the caster's facing.
        static const int32_t k_ahead[4][2] = {{4, 0}, {0, 4}, {-4, 0}, {0, -4}};
        // The launcher keeps the centre's x in carrier and its z in carrier_offset.
        EXPECT_EQ(l.carrier, g_view_target_x + k_ahead[c.facing][0] * HIGH);
        EXPECT_EQ(l.carrier_offset, g_view_target_z + k_ahead[c.facing][1] * HIGH);
        t.b.frame();
        // The second frame moves one timer step on, which is 16 units of angle.
        const int32_t a = c.start_angle + 16;
        EXPECT_EQ(l.x, l.carrier + plat_geo_sin(a) * 64);
        EXPECT_EQ(l.z, l.carrier_offset + plat_geo_cos(a) * 64);
    }
}

TEST(Twister, SparkGroupsCircleAtTheirHeightsRadiiAndBrightness) {
    Twister t;
    t.b.start_launcher(LAUNCHER, 0, 3, 59);
    // Frame 16: the radius and the centre's sway are both at rest (frame counter 16 during it).
    t.b.run_frames(17);
    const ObjectHead& l = t.launcher();
    struct Group {
        int first;
        int32_t radius;     // in 1/128 cell
        int32_t above;      // height units
        uint8_t grey;       // counter 16 x factor
    };
    // The radii are 1, 1.5 and 2 cells from the top group down, and the greys are the counter 16
    // times 3, 2 and 1.
    for (Group g : {Group{0, 128, 128, 48}, Group{8, 192, 64, 32}, Group{16, 256, 0, 16}}) {
        SCOPED_TRACE(g.first);
        for (int i = g.first; i < g.first + 8; i++) {
            const ObjectHead& s = g_abl_spark59_pool[i].head;
            EXPECT_EQ(s.height, l.height + g.above * HIGH);
            // A cell is 65536 in coordinates, and dividing by 512 turns that into 128. The
            // tolerance of 1 leaves room for fixed-point rounding.
            const double d = std::hypot(s.x - l.x, s.z - l.z) / 512.0;
            EXPECT_NEAR(d, g.radius, 1.0);
        }
        int quads = 0;
        // The comma after the second value keeps a grey of 16 from matching 160.
        const std::string grey = "textured_quad semi rgb=" + std::to_string(g.grey) + "," + std::to_string(g.grey) + ",";
        for (const std::string& line : t.b.packets) quads += line.find(grey) != std::string::npos;
        EXPECT_EQ(quads, 8);
    }
}

TEST(Twister, TheMarkComesWhenTheTwisterAndEverySparkHaveFaded) {
    Twister t;
    // Backup entries count up from 1 and the image holds 0x1111 throughout, so each entry read
    // later tells whether it was copied.
    for (int c = 0; c < 256; c++) g_clut_backup[26][c] = static_cast<uint16_t>(c + 1);
    for (int c = 0; c < 256; c++) g_clut_image[26][c] = 0x1111;
    t.b.start_launcher(LAUNCHER, 0, 3, 59);
    t.b.frame();
    EXPECT_EQ(g_clut_image[26][0], 1);
    // Entry 15 gets its backup value 16 with the top bit set, entry 0 comes over without that bit,
    // and entry 16 is past the copied part.
    EXPECT_EQ(g_clut_image[26][15], 16 | 0x8000);
    EXPECT_EQ(g_clut_image[26][16], 0x1111);
    EXPECT_TRUE(g_battle_flags & 0x200);
    int twister_end = -1, sparks_end = -1;
    while (!(g_battle_flags & BF_ACTION_DONE) && t.b.frames_run < 400) {
        t.b.frame();
        // The loop starts with the second frame, when the twister and the sparks are already
        // there; an earlier look could take their absence for the end.
        if (twister_end < 0 && t.b.effects(TWISTER).empty()) twister_end = t.b.frames_run;
        int live = 0;
        for (BattleTask& s : g_abl_spark59_pool) live += s.head.flags & OBJ_ACTIVE;
        if (sparks_end < 0 && live == 0) sparks_end = t.b.frames_run;
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << t.b.dump();
    // The twister: 16 frames up, held to 160, 32 frames of fade.
    EXPECT_EQ(twister_end, 1 + 16 + 144 + 32);
    // The later of the two ends decides, and the launcher finishes one frame after it.
    EXPECT_EQ(t.b.frames_of("done").front(), std::max(twister_end, sparks_end) + 1);
    EXPECT_EQ(t.b.count("mark 3"), 1);
}

}  // namespace
