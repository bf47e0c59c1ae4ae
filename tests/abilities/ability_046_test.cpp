// Abilities 46 and 47: an emitter streams puffs of the module's own pool for 128 frames, later
// ones with shorter tails; a full pool skips puffs without counting them. Against a species-41
// enemy in a formation battle a copy of it ends the effect at once.
#include "abilities/ability_046.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "abilities/ability_framework.h"
#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "field/objects/draw_pass.h"
#include "support/kits/ability_bench.h"

namespace {

struct Puffs {
    AbilityBench b;
    Puffs() {
        b.member(0, 0);
        b.enemy(0);
        b.enemy(1);
        b.look_down_at(4, 9);
    }
    ~Puffs() {
        g_battle_formation = 0;
        g_enemy_current = nullptr;
    }
    // A formation battle whose current enemy, the caster, is of species 41.
    void species_41_caster() {
        g_battle_formation = 1;
        g_enemy_combatants[0].species = 41;
        g_enemy_current = &g_enemy_combatants[0];
        b.start_launcher(62, 3, 0, 46);
    }
};

TEST(PuffStream, PuffsBornAfterTheHundredthFrameGetShorterTails) {
    for (uint8_t launcher : {uint8_t{62}, uint8_t{63}}) {
        SCOPED_TRACE(static_cast<int>(launcher));
        Puffs p;
        p.b.start_launcher(launcher, 0, TARGET_ENEMIES, launcher == 62 ? 46 : 47);
        std::map<int, int> tails;  // by birth age
        int most_drawn = 0;
        while (!(g_battle_flags & BF_ACTION_DONE) && p.b.frames_run < 400) {
            p.b.frame();
            // Each puff has a subtractive shadow fan (not in the frame it ends) and, from its
            // second frame, a textured diamond in its map row.
            int diamonds = 0, shadow = 0;
            for (const std::string& l : p.b.packets) {
                diamonds += l[0] == 'R' && l.find("gouraud_textured_quad semi") != std::string::npos;
                shadow += l.rfind("L5 gouraud_triangle semi", 0) == 0;
            }
            int run = 0;  // not the one born this frame, which runs from the next
            for (BattleTask& r : g_abl_046_puffs) run += (r.head.flags & OBJ_ACTIVE) && task_sub_state(r.head) != 0;
            EXPECT_EQ(shadow, 8 * run);
            most_drawn = std::max(most_drawn, diamonds);
            for (const BattleTask& r : g_abl_046_puffs)
                if ((r.head.flags & OBJ_ACTIVE) && task_sub_state(const_cast<ObjectHead&>(r.head)) == 1 &&
                    !tails.count(r.head.parameter))
                    tails[r.head.parameter] = r.head.half_mark;
        }
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << p.b.dump();
        ASSERT_EQ(tails.size(), 65u);  // ages 0 to 128, every other frame
        EXPECT_EQ(tails.rbegin()->first, 128);
        for (const auto& [age, tail] : tails) EXPECT_EQ(tail, age >= 100 ? 8 - (age - 100) / 4 : 8) << age;
        EXPECT_EQ(tails.rbegin()->second, 1);
        EXPECT_GT(most_drawn, 8);
        EXPECT_EQ(p.b.count("mark 3"), 1);
        EXPECT_EQ(p.b.count("mark 4"), 1);
        EXPECT_TRUE(p.b.run_until_idle(5));
        EXPECT_EQ(abl_pool_live(g_abl_046_puffs, ABL_046_PUFF_COUNT), 0);
    }
}

TEST(PuffStream, AFullPuffPoolSkipsPuffsWithoutCountingThem) {
    Puffs p;
    p.b.start_launcher(62, 0, TARGET_ENEMIES, 46);
    p.b.frame();
    // Records of someone else's (an inert task's) that outlive the effect.
    p.b.fill_task_pool();
    for (BattleTask& r : g_abl_046_puffs) {
        r = BattleTask{};
        r.head.flags = OBJ_ACTIVE;
        r.owner = OWNER_TASK + BATTLE_TASK_COUNT - 1;
    }
    const BattleTask* emitter = p.b.effects(50, 0).at(0);
    ASSERT_TRUE(p.b.run_until([&] {
        EXPECT_EQ(task_children(const_cast<ObjectHead&>(emitter->head)), 0);
        return (g_battle_flags & BF_ACTION_DONE) != 0;
    }, 200)) << p.b.dump();
    EXPECT_EQ(p.b.count("mark 3"), 1);
}

TEST(PuffStream, ASpecies41CopyEndsTheEffectAndLeavesTheNextLauncherAlone) {
    Puffs p;
    p.species_41_caster();
    ASSERT_TRUE(p.b.run_until_done(5)) << p.b.dump();
    EXPECT_EQ(p.b.count("mark 0"), 1);
    // The next action's launcher takes the freed slot 0; the copy and the emitter are gone at
    // once and it runs its full course: start, 16 up, 16 down, finish.
    g_battle_flags = static_cast<uint16_t>(g_battle_flags & ~BF_ACTION_DONE);
    p.b.start_launcher(9, 0, 3, 10);
    ASSERT_EQ(task_type(g_battle_tasks[0].head), 9);
    const int start = p.b.frames_run;
    ASSERT_TRUE(p.b.run_until_done(60)) << p.b.dump();
    EXPECT_EQ(p.b.frames_run - start, 34);
    EXPECT_EQ(p.b.effects(50).size(), 0u);
    EXPECT_EQ(p.b.count("mark 3"), 1);
}

TEST(PuffStream, TheSpeciesCopyShowsUntilTheDoneBitAndEndsItself) {
    Puffs p;
    p.species_41_caster();
    g_screen_sprite_count = 0;
    p.b.frame();
    ASSERT_EQ(p.b.effects(50, 1).size(), 1u);
    EXPECT_EQ(g_screen_sprite_count, 0);  // the first frame hands the end over
    g_screen_sprite_count = 0;
    p.b.frame();
    EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE);
    EXPECT_EQ(g_screen_sprite_count, 1);
    EXPECT_TRUE(p.b.run_until_idle(3)) << p.b.dump();
}

}  // namespace
