// Abilities 96 and 198: the shard pattern, its timing and its tilt.
#include <gtest/gtest.h>

#include <vector>

#include "abilities/ability_framework.h"
#include "abilities/magic/magic_fixture.h"
#include "abilities/strands/strands.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "platform/random.h"

namespace {

using magic::Bench;

constexpr uint8_t LAUNCHER = 102;
constexpr uint8_t SHARD = 76;

struct Offset {
    int32_t x, z;
};

// The sixteen shard offsets (16.16) as each facing of the caster turns them.
Offset turned(int i, int facing) {
    const int32_t x = k_abl_096_shards[i].x, z = k_abl_096_shards[i].z;
    const Offset by_facing[4] = {{x, z}, {-z, x}, {-x, -z}, {z, -x}};
    return by_facing[facing];
}

std::vector<BattleTask*> shards_by_index(const Bench& b) {
    std::vector<BattleTask*> out(16, nullptr);
    for (BattleTask* t : b.effects(SHARD)) out[task_parameter(t->head) & 15] = t;
    return out;
}

TEST(Shards, ThePatternTurnsWithTheCastersFacing) {
    EXPECT_EQ(k_abl_096_shards[9].x, 0x10000);
    EXPECT_EQ(k_abl_096_shards[9].z, 0x18000);
    for (int facing = 0; facing < 4; facing++) {
        Bench b;
        btl_combatant_head(0)->facing = static_cast<uint8_t>(facing);
        b.start_launcher(LAUNCHER, 0, 0x40, 96);
        b.frame();
        const std::vector<BattleTask*> shards = shards_by_index(b);
        const ObjectHead& launcher = b.launcher()->head;
        ASSERT_TRUE(b.run_until([&] {
            for (BattleTask* s : shards)
                if (task_sub_state(s->head) == 0) return false;
            return true;
        }, 30));
        for (int i = 0; i < 16; i++) {
            const Offset o = turned(i, facing);
            EXPECT_EQ(shards[i]->head.x - launcher.x, o.x) << "facing " << facing << " shard " << i;
            EXPECT_EQ(shards[i]->head.z - launcher.z, o.z) << "facing " << facing << " shard " << i;
        }
        // Three faces a shard (a triangle and a quad each) over a disc of 8 triangles.
        b.frame();
        const std::vector<magic::Packet> all = magic::frame_packets();
        EXPECT_EQ(magic::of_kind(all, PRIM_TEXTURED_TRIANGLE).size(), 16u * 3);
        EXPECT_EQ(magic::of_kind(all, PRIM_TEXTURED_QUAD).size(), 16u * 3);
        EXPECT_EQ(magic::of_kind(all, PRIM_GOURAUD_TRIANGLE).size(), 16u * 8);
    }
}

// Every hold ends 31 + size / 2 frames after the start whatever the delay; 0x200 comes 8 frames
// after the start and the mark after the last shard.
TEST(Shards, HoldsEndTogetherAndTheMarkFollowsTheLastShard) {
    Bench b;
    b.start_launcher(LAUNCHER, 0, 0x40, 96);
    const int start = b.frames_run + 1;  // the frame the launcher starts in
    b.frame();
    const std::vector<BattleTask*> shards = shards_by_index(b);
    std::vector<int> hold_end(16, -1);
    int last_shard = -1;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < start + 200) {
        b.frame();
        for (int i = 0; i < 16; i++) {
            const ObjectHead& s = shards[i]->head;
            // Frames counted from 1 in the start frame.
            if (hold_end[i] < 0 && task_sub_state(const_cast<ObjectHead&>(s)) == 3) hold_end[i] = b.frames_run - start + 1;
        }
        if (last_shard < 0 && b.effects(SHARD).empty()) last_shard = b.frames_run;
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(hold_end[i], 31 + k_abl_096_shards[i].size / 2) << "shard " << i;
        EXPECT_GE(hold_end[i], 37);
        EXPECT_LE(hold_end[i], 39);
    }
    const std::vector<int> hit = b.frames_of("condition 3 512");
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_EQ(hit[0] - start, 8) << "8 frames after the start frame";
    const std::vector<int> mark = b.frames_of("mark 3");
    ASSERT_EQ(mark.size(), 1u);
    EXPECT_GE(mark[0], last_shard);
}

// The lean is the tilt about x for facings 0 and 2, about y for 1 and 3; nearly upright
// (-128..127) for about one shard in sixteen, otherwise leaning out by 128..383.
TEST(Shards, AboutOneShardInSixteenStandsNearlyUpright) {
    Bench b;
    plat_rand_reset();
    int upright = 0, total = 0;
    for (int run = 0; run < 24; run++) {
        const int facing = run & 3;
        btl_combatant_head(0)->facing = static_cast<uint8_t>(facing);
        b.start_launcher(LAUNCHER, 0, 0x40, 96);
        b.frame();
        const std::vector<BattleTask*> shards = shards_by_index(b);
        ASSERT_TRUE(b.run_until([&] {
            for (BattleTask* s : shards)
                if (task_sub_state(s->head) == 0) return false;
            return true;
        }, 30));
        for (BattleTask* s : shards) {
            const int32_t lean = (facing & 1) ? s->head.carrier_offset : s->head.carrier;
            const int32_t side = (facing & 1) ? s->head.carrier : s->head.carrier_offset;
            EXPECT_TRUE(side >= 3968 || side < 128) << side;
            const int32_t signed_lean = lean >= 2048 ? lean - 4096 : lean;
            total++;
            if (signed_lean >= -128 && signed_lean < 128) upright++;
            else EXPECT_TRUE((signed_lean >= 128 && signed_lean < 384) || (signed_lean >= -384 && signed_lean < -128));
        }
        ASSERT_TRUE(b.run_until_done(200));
        ASSERT_TRUE(b.run_until_idle(10));
    }
    EXPECT_GT(upright, total / 32);
    EXPECT_LT(upright, total / 8);
}

}  // namespace
