// The special enemy moves: the three-stage boss's strength between its fights, the guardian's
// map cells, the bouncing projectile, the multi-part boss's rounding, and every spawning move
// with the task pool full.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/actors/enemy_behaviour.h"
#include "battle/battle.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "battle/species/boss_memory.h"
#include "battle/species/species.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/save_file.h"
#include "core/flow/save_load.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "support/builders/save_builder.h"
#include "support/files/temp_dir.h"
#include "support/kits/effects_kit.h"
#include "support/kits/field_kit.h"
#include "support/kits/species_battle.h"

namespace {

bool module_flag(uint8_t n) { return sys_test_flag(g_module_flag_blocks[0], n); }

TEST(SpecialMoves, FixedCeilRoundsUpOnlyWithAFractionAndAPositiveSign) {
    EXPECT_EQ(btl_fixed_ceil(0x18000, 1), 2);
    EXPECT_EQ(btl_fixed_ceil(0x10000, 1), 1);
    EXPECT_EQ(btl_fixed_ceil(0x18000, -1), 1);
    EXPECT_EQ(btl_fixed_ceil(-0x18000, -1), -2);
}

// Formation 18: the boss (species 22) in slot 0, the guardian's bodies (species 27) in slots 1
// and 2.
// The module flags outlive the harness of each fight, as the game state does between battles.
struct BossFight {
    static uint8_t kept_flags[MODULE_FLAG_BLOCK_SIZE];
    SpeciesBattle b;
    BossFight() : b({21, 26, 26}, 18, false, [] { std::copy(kept_flags, kept_flags + MODULE_FLAG_BLOCK_SIZE, g_module_flag_blocks[0]); }) {
        b.h.frame();
    }
    ~BossFight() { std::copy(g_module_flag_blocks[0], g_module_flag_blocks[0] + MODULE_FLAG_BLOCK_SIZE, kept_flags); }
    EnemyCombatant& boss() { return b.enemy(0); }
    // The battle ends (the hooks see it as at the battle end) with the boss at hp and ap.
    void end(uint16_t hp, uint16_t ap, bool guard_fell) {
        boss().hp = hp;
        boss().ap = ap;
        if (guard_fell) b.enemy(1).status |= STATUS_OUT;
        g_battle_hooks.flow(0);
        g_battle_hooks.victory();
    }
};

uint8_t BossFight::kept_flags[MODULE_FLAG_BLOCK_SIZE];

TEST(SpecialMoves, TheThreeStageBossCarriesItsStrengthIntoItsNextFight) {
    g_boss_memory = BossMemory{};
    std::fill(BossFight::kept_flags, BossFight::kept_flags + MODULE_FLAG_BLOCK_SIZE, 0);
    g_module_flags = g_module_flag_blocks[0];
    {
        BossFight f;
        EXPECT_TRUE(module_flag(53));
        EXPECT_EQ(f.boss().hp, 100) << "the first fight: the data's strength";
        f.end(70, 6, false);
        EXPECT_EQ(g_battle_subphase, 3) << "unfinished: the story goes on";
        EXPECT_EQ(g_scene_substep, 28);
    }
    {
        BossFight f;
        EXPECT_EQ(f.boss().hp, 70);
        EXPECT_EQ(f.boss().ap, 6);
        f.end(40, 3, true);  // won: a guardian body fell
        EXPECT_EQ(g_battle_subphase, 1);
        EXPECT_EQ(g_scene_substep, 26);
    }
    BossFight third;
    EXPECT_EQ(third.boss().hp, 40);
    EXPECT_EQ(third.boss().ap, 3);
}

// Module flag 53 comes back with a saved game, the boss's memory of this run does not: the stage
// starts from its data instead of 0 HP and AP.
TEST(SpecialMoves, AfterASaveAndReloadTheStageStartsFromItsData) {
    g_boss_memory = BossMemory{};
    TempDir dir;
    ASSERT_TRUE(kit_write_smallest_area_file(dir.path(), 0));  // where the save stands
    SaveLoadResult loaded = SAVE_LOAD_NO_FILE;
    SpeciesBattle b({21, 26, 26}, 18, false, [&] {
        const std::filesystem::path was = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        SaveBuilder save;
        save.u8(0x5B0 + 53 / 8, 1 << (53 % 8));
        save.write("VIVUZA00.DAT");
        g_save_slot = 0;
        loaded = sys_load_save_slot();
        std::filesystem::current_path(was);
        g_module_flags = g_module_flag_blocks[0];
    });
    ASSERT_EQ(loaded, SAVE_LOAD_OK);
    EXPECT_TRUE(module_flag(53)) << "a stage fought before";
    b.h.frame();
    EXPECT_EQ(b.enemy(0).hp, 100);
    EXPECT_EQ(b.enemy(0).ap, 10);
}

uint32_t cells_of(int column) { return fld_corner_word(column, 0x0F); }

TEST(SpecialMoves, TheGuardiansCellsTakeTheirThreeValues) {
    g_boss_memory = BossMemory{};
    std::fill(BossFight::kept_flags, BossFight::kept_flags + MODULE_FLAG_BLOCK_SIZE, 0);
    g_module_flags = g_module_flag_blocks[0];
    BossFight f;
    fx_kit_load_map(FieldMapBuilder(208, 20));
    f.b.to_idle();
    f.b.enemy(1).status |= STATUS_LOW_HP;
    btl_guardian_body_update();
    for (int dz = 0; dz < 2; dz++)
        for (int dx = 0; dx < 2; dx++) {
            EXPECT_EQ(fld_corner_word(0xC1 + dx, 0x0F + dz), 0x0A0A0A0Au);
            EXPECT_EQ(fld_corner_word(0xC7 + dx, 0x0F + dz), 0x10101010u);
        }
    EXPECT_EQ(cells_of(0xC3), 0u) << "only its 2 x 2 cells";
    EXPECT_TRUE(module_flag(52));
    EXPECT_FALSE(module_flag(51));
    f.b.h.frame();
    EXPECT_EQ(f.b.enemy(1).animation_table, built_in_table(TABLE_27_BODY_4_LOW)) << "the body's hurt poses";
    f.b.enemy(1).hp = 5;
    f.b.hit(1);
    f.b.settle(1);
    EXPECT_TRUE(f.b.enemy(1).status & STATUS_OUT);
    EXPECT_EQ(cells_of(0xC1), 0x06060606u);
    EXPECT_FALSE(f.b.enemy(1).head.flags & OBJ_HIDDEN) << "the fallen body stays";
    fx_kit_load_map(FieldMapBuilder(32, 32));
}

// The projectile falls from 0x1000 above the thrower, bounces between ground + 0x200 and
// + 0x400 six times, leaves upward, and only then is the whole party hit.
TEST(SpecialMoves, TheProjectileBouncesSixTimesBeforeThePartyIsHit) {
    SpeciesBattle b({34}, 0, true);
    b.h.watch_sound(0x600);
    EnemyCombatant& e = b.enemy(0);
    b.to_idle();
    const int32_t ground = 64 * BTL_HEIGHT_UNIT;
    b.act(0, ENEMY_ATTACK);
    int landings = 0, peaks = 0;
    bool flew = false, hit_while_flying = false;
    int32_t lowest = 0x7FFFFFFF, previous = 0;
    for (int n = 0; n < 400 && !(g_battle_flags & BF_ACTION_DONE); n++) {
        b.h.frame();
        const BattleTask* p = nullptr;
        for (const BattleTask& t : g_battle_tasks)
            if ((t.head.flags & OBJ_ACTIVE) && t.head.kind == TASK_ENEMY_FX && t.head.slot == 2 && t.head.mode == 0) p = &t;
        if (p) {
            flew = true;
            const int32_t above = (p->head.height - ground) / BTL_HEIGHT_UNIT;
            lowest = std::min(lowest, above);
            if (above == 0x400 && previous != 0x400) peaks++;
            previous = above;
            if (g_party_actors[0].condition_word & COND_HIT) hit_while_flying = true;
        }
    }
    for (const std::string& l : b.h.trace) landings += l.find("sound 1536") != std::string::npos;
    EXPECT_TRUE(flew);
    EXPECT_EQ(lowest, 0x200);
    EXPECT_EQ(peaks, 6);
    EXPECT_EQ(landings, 1 + 7) << "its own attack sound (data id 0), then seven landings";
    EXPECT_FALSE(hit_while_flying);
    EXPECT_TRUE(g_party_actors[0].condition_word & COND_HIT);
    EXPECT_EQ(g_battle_target, TARGET_PARTY);
    EXPECT_EQ(e.head.mode, ENEMY_TO_IDLE);
}

// Each move that spawns its effect finishes its action and hits its target, through its effect
// or, with every task slot taken, at once.
TEST(SpecialMoves, WithAFullTaskPoolEverySpawningMoveFinishesItsAction) {
    for (bool full : {false, true})
    for (uint8_t species : {uint8_t{34}, uint8_t{40}, uint8_t{59}, uint8_t{63}}) {
        SCOPED_TRACE(std::to_string(species) + (full ? " full" : " free"));
        SpeciesBattle b({species});
        EnemyCombatant& e = b.enemy(0);
        b.to_idle();
        if (full)
            for (BattleTask& t : g_battle_tasks) {
                t.head.flags = OBJ_ACTIVE;
                t.head.kind = TASK_SPRITE;
                t.head.slot = 0;
            }
        g_battle_target = 0;
        g_battle_target_record = &g_party_actors[0].head;
        b.act(0, ENEMY_ATTACK);
        ASSERT_TRUE(b.h.run_until([&] { return (g_battle_flags & BF_ACTION_DONE) && g_battle_busy == 0; }, 200));
        EXPECT_TRUE(g_party_actors[0].condition_word & COND_HIT);
        EXPECT_FALSE(e.head.flags & OBJ_HIDDEN);
        b.h.run_frames(2);
        EXPECT_EQ(e.head.mode, ENEMY_IDLE);
    }
}

// Species 44's aura comes once, when its cast pose runs out; with the pool full the cast goes
// on without it.
TEST(SpecialMoves, TheCastingAuraComesOnceAndIsLeftOutWithAFullPool) {
    for (bool full : {false, true}) {
        SCOPED_TRACE(full);
        SpeciesBattle b({43}, 39);  // a scripted battle: species 44's every-frame callback runs
        EnemyCombatant& e = b.enemy(0);
        b.to_idle();
        if (full)
            for (BattleTask& t : g_battle_tasks) t.head.flags = OBJ_ACTIVE;
        auto auras = [] {
            int n = 0;
            for (const BattleTask& t : g_battle_tasks) n += (t.head.flags & OBJ_ACTIVE) && t.head.kind == TASK_ENEMY_FX && t.head.slot == 3;
            return n;
        };
        e.action.kind = ACTION_ABILITY;
        g_ability_current = 20;
        b.act(0, ENEMY_CAST);
        ASSERT_TRUE(b.h.run_until([] { return (g_battle_flags & BF_RELEASE) != 0; }, 60));
        EXPECT_EQ(auras(), full ? 0 : 1);
        g_battle_flags |= BF_ACTION_DONE;
        b.h.run_frames(3);
        EXPECT_EQ(auras(), 0) << "the aura ends with the action";
        EXPECT_EQ(e.head.mode, ENEMY_IDLE);
        EXPECT_EQ(g_battle_busy, 0);
    }
}

int parts(uint8_t first_pose) {
    int n = 0;
    for (const BattleTask& t : g_battle_tasks)
        n += (t.head.flags & OBJ_ACTIVE) && t.head.kind == TASK_ENEMY_FX && t.head.slot == 5 && t.head.mode >= first_pose;
    return n;
}

// Species 63: three body parts stand with it, at their offsets from it, scaled with it and rounded
// away from it; a part posed for its attack goes once it is back at idle.
TEST(SpecialMoves, TheMultiPartBossPartsFollowItAndPosedPartsGoAtIdle) {
    SpeciesBattle b({63});
    EnemyCombatant& e = b.enemy(0);
    b.to_idle();
    EXPECT_EQ(parts(0), 3);
    e.head.model_flag = 2;
    e.head.scale_x = e.head.scale_y = 0x18000;
    e.head.screen_x = 100;
    e.head.screen_y = 120;
    b.h.frame();
    const BattleTask* part_0 = nullptr;
    const BattleTask* part_1 = nullptr;
    for (const BattleTask& t : g_battle_tasks) {
        if (!(t.head.flags & OBJ_ACTIVE) || t.head.kind != TASK_ENEMY_FX || t.head.slot != 5) continue;
        if (t.head.mode == 0) part_0 = &t;
        if (t.head.mode == 1) part_1 = &t;
    }
    ASSERT_TRUE(part_0 && part_1);
    EXPECT_EQ(part_0->head.screen_x, 100 - 71) << "-47 x 1.5, rounded away";
    EXPECT_EQ(part_0->head.screen_y, 120 + 62) << "41 x 1.5, rounded up";
    EXPECT_EQ(part_1->head.screen_x, 100 - 90);
    EXPECT_EQ(part_1->head.screen_y, 120 - 110);
    EXPECT_EQ(part_0->head.scale_x, 0x18000);

    g_battle_target = 0;
    b.act(0, ENEMY_ATTACK);
    b.h.frame();
    EXPECT_EQ(parts(3), 1) << "the attack's part";
    ASSERT_TRUE(b.h.run_until([&] { return e.head.mode == ENEMY_IDLE; }, 60));
    b.h.frame();
    EXPECT_EQ(parts(3), 0);
    EXPECT_EQ(parts(0), 3) << "the body's parts stay";
}

// Ability 129 of the multi-part boss closes with the table's part poses before it is idle again.
TEST(SpecialMoves, TheMultiPartBossClosesAbility129WithItsPoses) {
    SpeciesBattle b({63});
    EnemyCombatant& e = b.enemy(0);
    b.to_idle();
    e.action.kind = ACTION_ABILITY;
    g_ability_current = 129;
    g_ability_cost = 3;
    b.act(0, ENEMY_CAST);
    ASSERT_TRUE(b.h.run_until([] { return (g_battle_flags & BF_RELEASE) != 0; }, 60));
    EXPECT_EQ(e.ap, 10 - 3);
    g_battle_flags |= BF_ACTION_DONE;
    b.h.frame();
    EXPECT_EQ(g_battle_script_timer, 8);
    b.h.frame();
    EXPECT_EQ(g_battle_script_timer, 6) << "the first closing pose's timer";
    EXPECT_GE(parts(3), 1);
    ASSERT_TRUE(b.h.run_until([&] { return e.head.mode == ENEMY_IDLE; }, 60));
    EXPECT_EQ(g_battle_busy, 0);
    EXPECT_EQ(parts(3), 0);
}

}  // namespace
