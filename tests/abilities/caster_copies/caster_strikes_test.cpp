// The caster-copy strikes of effect type 31 over their six launchers: the copies and their start
// states, who ends the launcher's wait, the blows; the flash of launcher 42 (none for 164) and
// ability 7's stat change; the blow series' re-arm, its random early end for ability 11, a
// target that falls, and the upload queue that the re-arm leaves to other objects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/ability_record.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/data/data_files.h"
#include "core/media/upload_queue.h"
#include "field/objects/animation.h"
#include "field/party/party_actor.h"
#include "platform/random.h"
#include "support/kits/ability_bench.h"
#include "support/kits/field_kit.h"

namespace {

constexpr uint8_t TYPE = 31;

struct Strikes {
    AbilityBench b;
    explicit Strikes(int pairs = 6) {
        b.member(0, 0);
        b.enemy(0);
        b.look_down_at(4, 9);
        b.pose(g_party_actors[0].head, pairs);
    }
    BattleTask* launcher() {
        for (BattleTask& t : g_battle_tasks)
            if ((t.head.flags & OBJ_ACTIVE) && task_category(t.head) == TASK_LAUNCHER) return &t;
        return nullptr;
    }
};

// 1 when the target was marked since the last call (the mark is cleared for the next blow).
int take_mark() {
    uint32_t& condition = g_enemy_combatants[0].condition;
    if (!(condition & COND_HIT)) return 0;
    condition &= ~COND_HIT;
    return 1;
}

struct LauncherCase {
    uint8_t launcher;
    uint16_t ability;
    int start_state;
    size_t copies;
    bool wraps;  // the copy writes 255 into the launcher's count
    int blows;
};

TEST(CasterStrikes, EachLauncherSpawnsItsCopiesAndStrikesItsBlows) {
    const LauncherCase cases[] = {
        {42, 2, 2, 1, false, 1}, {5, 18, 0, 1, true, 1},   {6, 19, 1, 1, true, 1},
        {53, 22, 3, 3, false, 1}, {54, 119, 4, 1, true, 2}, {68, 141, 5, 1, true, 3},
    };
    for (const LauncherCase& c : cases) {
        SCOPED_TRACE(c.launcher);
        Strikes s;
        s.b.start_launcher(c.launcher, 0, 3, c.ability);
        s.b.frame();
        const std::vector<BattleTask*> copies = s.b.effects(TYPE);
        ASSERT_EQ(copies.size(), c.copies);
        for (size_t k = 0; k < copies.size(); k++) {
            EXPECT_EQ(task_state(copies[k]->head), c.start_state);
            EXPECT_EQ(task_children(copies[k]->head), c.copies > 1 ? k : 0u);
        }
        bool wrapped = false;
        int blows = 0;
        while (!(g_battle_flags & BF_ACTION_DONE) && s.b.frames_run < 600) {
            s.b.frame();
            if (BattleTask* l = s.launcher()) wrapped |= task_children(l->head) == 255;
            blows += take_mark();
        }
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << s.b.dump();
        EXPECT_EQ(wrapped, c.wraps);
        EXPECT_EQ(blows, c.blows);
        EXPECT_FALSE(g_party_actors[0].head.flags & OBJ_HIDDEN);
        // Launcher 6 leaves the caster in sight throughout.
        EXPECT_EQ(s.b.count("hidden 0"), c.launcher == 6 ? 0 : 1);
        EXPECT_TRUE(s.b.run_until_idle(100));
    }
}

TEST(CasterStrikes, LauncherFortyTwoFlashesThreeFramesExceptForAbility164) {
    for (uint16_t ability : {2, 8, 164}) {
        SCOPED_TRACE(ability);
        Strikes s;
        s.b.start_launcher(42, 0, 3, ability);
        int flash_frames = 0;
        while (s.b.live_tasks() > 0 && s.b.frames_run < 400) {
            s.b.frame();
            for (const std::string& p : s.b.packets)
                if (p.rfind("L1 gouraud_quad semi rgb=128,128,128 (0,0,", 0) == 0) flash_frames++;
        }
        EXPECT_EQ(flash_frames, ability == 164 ? 0 : 3);
    }
}

// Ability 7 alone changes a stat; under a group code there is nobody to change and the caption
// says resisted.
TEST(CasterStrikes, AbilitySevenAppliesItsStatChangeAndAGroupCodeIsResisted) {
    for (uint8_t target : {3, 0x40}) {
        SCOPED_TRACE(target);
        Strikes s;
        s.b.battle.ability(7).element_flags = 0;
        s.b.battle.ability(7).power = 5;
        s.b.start_launcher(42, 0, target, 7);
        int caption = -1;
        while (!(g_battle_flags & BF_ACTION_DONE) && s.b.frames_run < 400) {
            s.b.frame();
            for (BattleTask* t : s.b.effects(72)) caption = task_parameter(t->head);
        }
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << s.b.dump();
        EXPECT_EQ(caption, target == 3 ? 7 : 8);
        EXPECT_EQ(g_enemy_combatants[0].modifiers[3], target == 3 ? 5 : 0);
    }
    Strikes s;
    s.b.start_launcher(42, 0, 3, 2);
    ASSERT_TRUE(s.b.run_until_done(400));
    EXPECT_EQ(s.b.count(" 1.72"), 0);
}

// Blows dealt by launcher 68 when the target reacts for 3 frames after each, with the random
// generator `rolls` draws past its reset.
struct Series {
    int blows = 0;
    int done_frame = -1;
};

Series run_series(uint16_t ability, int rolls, int fall_after = 0) {
    Strikes s;
    plat_rand_reset();
    for (int i = 0; i < rolls; i++) plat_rand();
    s.b.start_launcher(68, 0, 3, ability);
    ObjectHead& target = g_enemy_combatants[0].head;
    int reacting = 0, marks = 0;
    while (!(g_battle_flags & BF_ACTION_DONE) && s.b.frames_run < 600) {
        s.b.frame();
        if (s.b.count("mark 3") != marks) {
            marks = s.b.count("mark 3");
            g_enemy_combatants[0].condition = 0;
            target.mode = 6;
            reacting = 3;
            if (marks == fall_after) g_enemy_combatants[0].status |= STATUS_OUT;
        } else if (reacting > 0 && --reacting == 0) {
            target.mode = 0;
        }
    }
    EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE) << s.b.dump();
    EXPECT_FALSE(g_party_actors[0].head.flags & OBJ_HIDDEN);
    return Series{marks, s.b.frames_run};
}

TEST(CasterStrikes, AbilityElevenEndsItsSeriesAtRandomAndAbility141DealsAllThree) {
    int counts[4] = {};
    for (int rolls = 0; rolls < 16; rolls++) {
        const int blows = run_series(11, rolls).blows;
        ASSERT_GE(blows, 1);
        ASSERT_LE(blows, 3);
        counts[blows]++;
        EXPECT_EQ(run_series(141, rolls).blows, 3);
    }
    EXPECT_GT(counts[1] + counts[2], 0) << "the early end";
    EXPECT_GT(counts[3], 0) << "the full series";
}

TEST(CasterStrikes, ATargetThatFallsEndsTheSeriesAtTheNextReArm) {
    const Series full = run_series(141, 0);
    const Series fallen = run_series(141, 0, 1);
    EXPECT_EQ(fallen.blows, 1);
    EXPECT_LT(fallen.done_frame, full.done_frame);
}

// The re-arm's swing takes back only the upload its own animation choice queued: another
// object's entry of the same frame stays, whether or not the swing queued one.
TEST(CasterStrikes, AnUploadQueuedByAnotherObjectSurvivesTheReArm) {
    for (bool sheet : {false, true}) {
        SCOPED_TRACE(sheet);
        Strikes s;
        if (sheet) {
            SpriteDataBuilder data;
            data.images = {kit_raw_image(4, 2, 0x1111)};
            KitSequence q;
            q.pairs = {{2, 0}, {2, 0}};
            q.frames = {kit_frame({{0, -8, -8, 0, 0}})};
            data.sequences = {q};
            for (int a = 0; a < 32; a++) data.animations.push_back({0, 0, 0});
            const KitBytes bytes = data.bytes();
            const uint32_t at = DATA_MODEL_TABLE + 0x8000;
            std::memcpy(g_data_image + at, bytes.data(), bytes.size());
            ObjectHead& caster = g_party_actors[0].head;
            caster.draw_flags = DRAW_SPRITE_DATA;
            caster.sprite_data = at;
            caster.flags &= static_cast<uint8_t>(~OBJ_IMAGE_RESIDENT);
            g_current_object = &caster;
            fld_set_animation(3);
        }
        const uint8_t at_start = g_vram_upload_count;
        s.b.start_launcher(54, 0, 3, 119);
        s.b.frame();
        // A caster on a sprite sheet queues its image with each pose; the copy's swing would too.
        EXPECT_EQ(g_vram_upload_count, at_start + (sheet ? 1 : 0));
        ASSERT_EQ(s.b.effects(TYPE).size(), 1u);
        BattleTask* copy = s.b.effects(TYPE)[0];
        ASSERT_TRUE(s.b.run_until([&] { return task_sub_state(copy->head) == 3; }, 200));
        take_mark();
        static const uint8_t k_other_block[16] = {};
        const uint8_t before = g_vram_upload_count;
        ASSERT_TRUE(sys_queue_vram_upload(512, 256, k_other_block, sizeof k_other_block));
        s.b.frame();
        EXPECT_EQ(task_sub_state(copy->head), 4) << "the swing was made";
        ASSERT_EQ(g_vram_upload_count, before + 1);
        EXPECT_EQ(g_vram_upload_block[before], k_other_block);
        EXPECT_EQ(g_vram_upload_x[before], 512);
        EXPECT_EQ(g_vram_upload_y[before], 256);
        int blows = take_mark();
        while (!(g_battle_flags & BF_ACTION_DONE) && s.b.frames_run < 400) {
            s.b.frame();
            blows += take_mark();
        }
        EXPECT_EQ(blows, 1) << "the second blow, after the re-arm";
    }
}

}  // namespace
