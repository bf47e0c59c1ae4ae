// Abilities 97 and 98: the strands over each target in turn.
#include <gtest/gtest.h>

#include <vector>

#include "abilities/ability_framework.h"
#include "abilities/magic/magic_fixture.h"
#include "abilities/strands/strands.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"

namespace {

using magic::Bench;

struct Variant {
    uint8_t launcher;
    uint16_t ability;
    uint8_t type;
    size_t lines;  // spark lines a frame at full brightness
};

const Variant k_variants[] = {{19, 97, 20, 2 * 15}, {37, 98, 14, 15}};

// Three targets afflicted 10 frames apart, 4 frames into each task's run, each marked 8 frames
// later; at full brightness three strands of 17 segments of four bands, the spark chains and
// two side glows of eight triangles.
TEST(Strands, TargetsOneAfterAnotherTenFramesApart) {
    for (const Variant& v : k_variants) {
        SCOPED_TRACE(v.ability);
        Bench b;
        b.enemy(2);
        b.start_launcher(v.launcher, 0, 0x40, v.ability);
        const int start = b.frames_run + 1;
        bool drawn = false;
        while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < start + 200) {
            b.frame();
            const std::vector<BattleTask*> tasks = b.effects(v.type);
            if (drawn || tasks.size() != 3 || task_sub_state(tasks[0]->head) != 2) continue;
            drawn = true;
            const std::vector<magic::Packet> all = magic::frame_packets();
            EXPECT_EQ(magic::of_kind(all, PRIM_GOURAUD_QUAD).size(), 3u * 17 * 4) << "only task 0 is lit";
            EXPECT_EQ(magic::of_kind(all, PRIM_GOURAUD_LINE).size(), v.lines);
            EXPECT_EQ(magic::of_kind(all, PRIM_GOURAUD_TRIANGLE).size(), 2u * 8);
        }
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
        EXPECT_TRUE(drawn);
        for (int n = 0; n < 3; n++) {
            const std::vector<int> hit = b.frames_of("condition " + std::to_string(3 + n) + " 16");
            const std::vector<int> mark = b.frames_of("mark " + std::to_string(3 + n));
            ASSERT_EQ(hit.size(), 1u) << b.dump();
            ASSERT_EQ(mark.size(), 1u);
            EXPECT_EQ(hit[0] - start + 1, 10 * n + 5) << "frames counted from 1 at the start";
            EXPECT_EQ(mark[0] - hit[0], 8);
        }
        EXPECT_TRUE(b.run_until_idle(5));
        EXPECT_EQ(b.live_palette_slots(), 0);
    }
}

// With nobody present nothing is spawned, the launcher ends in its next state and keeps the
// caster's position.
TEST(Strands, WithNobodyPresentTheLauncherEndsAtOnce) {
    for (const Variant& v : k_variants) {
        Bench b;
        for (int id : {3, 4}) *btl_combatant(id).status |= STATUS_OUT;
        b.start_launcher(v.launcher, 0, 0x40, v.ability);
        const ObjectHead& launcher = b.launcher()->head;
        const int32_t x = launcher.x, z = launcher.z;
        b.frame();
        EXPECT_TRUE(b.effects(v.type).empty());
        EXPECT_EQ(launcher.x, x);
        EXPECT_EQ(launcher.z, z);
        EXPECT_TRUE(b.run_until_done(2)) << v.ability;
    }
}

// A spark chain at brightness 0 or 1 has no line: no chain of 255 lines from a wrapped count.
TEST(Strands, ASparkChainBelowTwoAddsNoPacket) {
    Bench b;
    b.start_launcher(19, 0, 0x40, 97);
    b.frame();
    BattleTask* t = b.effects(20)[0];
    const AblSparks sparks = {64, 64, 31, true};
    for (uint8_t c : {0, 1, 2}) {
        task_counter(t->head) = c;
        ObjectHead* was = g_current_object;
        g_current_object = &t->head;
        uint8_t* before = g_prim_cursor;
        abl_set_current_matrix_yaw45();
        abl_097_draw_sparks(sparks);
        plat_geo_pop_matrix();
        g_current_object = was;
        EXPECT_EQ(g_prim_cursor - before, c == 2 ? static_cast<long>(sizeof(PrimDrawMode) + sizeof(PrimGouraudLine)) : 0)
            << int(c);
    }
}

}  // namespace
