// The species behaviours: leaving the battle, enemies that cannot fall, the condition-pose
// change, the bodies that stay down and the transforming defeat, as the frames show them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/actors/enemy_actions.h"
#include "battle/actors/enemy_behaviour.h"
#include "battle/actors/enemy_records.h"
#include "battle/actors/enemy_setup.h"
#include "battle/flow/battle_flow.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/battle_tables.h"
#include "battle/rules/combatants.h"
#include "battle/species/species.h"
#include "core/data/area_state.h"
#include "core/media/palettes.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "support/kits/battle_harness.h"
#include "support/kits/effects_kit.h"
#include "support/kits/species_battle.h"

namespace {

// Searches the whole trace gathered so far, not one frame's lines, so an event from an earlier
// frame still counts. The match is by substring.
bool traced(const BattleHarness& h, const std::string& s) {
    return std::any_of(h.trace.begin(), h.trace.end(), [&](const std::string& l) { return l.find(s) != std::string::npos; });
}

// Counts lines, not occurrences: a line that holds the part twice adds one.
int count_containing(const std::vector<std::string>& lines, const std::string& part) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

// One hit brings the enemy to the point of leaving, then the test calls the action choice and sets
// the run-away state itself, so each stage can be checked without playing a turn. The entry bytes
// 1 and 39 stand for species 2 and 40.
TEST(Species, LeavingByAJumpEndsTheBattleWithoutRewardsButSpecies40sExperience) {
    struct Case {
        uint8_t byte;  // scripted: entry byte + 1
        bool sound;
        uint32_t experience;
    } cases[] = {{1, true, 0}, {39, false, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte + 1);
        SpeciesBattle b({c.byte}, 39);
        // 0x602 is 1538, the decimal form in which the trace names the sound below.
        b.h.watch_sound(0x602);
        EnemyCombatant& e = b.enemy(0);
        // Fills a drop entry, so that the drop count of 0 at the end comes from the way the enemy
        // left and not from an empty list.
        e.drops[0][0] = 7;
        e.drops[0][2] = 7;
        b.to_idle();
        e.hp = 30;  // the hit leaves a quarter of its 100 or less
        b.hit(0);
        b.settle(0);
        EXPECT_EQ(e.hp, 0xFFFF);
        EXPECT_FALSE(e.status & STATUS_OUT) << "marked to leave, not fallen";
        EXPECT_TRUE(g_battle_script_work & 0x1);

        btl_enemy_choose_action(0);
        EXPECT_EQ(g_action_kind, ACTION_RUN_AWAY);
        b.h.frame();
        EXPECT_EQ(traced(b.h, "sound 1538"), c.sound);

        FieldActor* jumper = btl_field_enemy_actor(0);
        ASSERT_NE(jumper, nullptr);
        jumper->script.speed_index = 5;
        // Kept before the state changes, since the jump moves the field actor and the check below
        // needs the distance from its start.
        const int32_t z = jumper->head.z;
        btl_enemy_set_state(e, ENEMY_RUN_AWAY);
        // The state is set by hand here, so the busy count is too; the check for 0 further down
        // then shows that leaving released it.
        btl_set_busy(3);
        int frames = 0;
        // The predicate does the counting as the harness runs frames. The enemy is gone once its
        // record's flags read 0, which marking it to leave did not do.
        b.h.run_until([&] {
            frames++;
            return e.head.flags == 0;
        }, 80);
        EXPECT_GT(frames, 10) << "the jump takes its frames";
        // 14 x 0x8000 is 0x70000, towards smaller z.
        EXPECT_EQ(jumper->head.z, z - 14 * 0x8000) << "the field enemy jumped off";
        EXPECT_EQ(g_battle_busy, 0);
        // Bit 0x02 is the victory bit: the battle counts as won although no enemy fell.
        EXPECT_TRUE(g_battle_over & 0x02);
        EXPECT_EQ(g_battle_exp_total, c.experience);
        EXPECT_EQ(g_battle_money_total, 0u);
        EXPECT_EQ(g_drop_count, 0);
    }
}

// In formation 39 a hit that would fell them stops at 1 HP and they still count as living;
// formation 13 is tried apart, because there the HP is raised instead.
TEST(Species, Species14And15NeverFall) {
    for (uint8_t byte : {uint8_t{13}, uint8_t{14}}) {
        SCOPED_TRACE(byte + 1);
        SpeciesBattle b({byte}, 39);
        EnemyCombatant& e = b.enemy(0);
        b.to_idle();
        e.hp = 5;
        b.hit(0);
        b.settle(0);
        EXPECT_EQ(e.hp, 1);
        EXPECT_FALSE(e.status & STATUS_OUT);
        EXPECT_EQ(g_enemies_living, 1);
    }
    SpeciesBattle b({13}, 13);
    b.h.frame();
    EXPECT_EQ(b.enemy(0).hp, 0xFFFF) << "formation 13 makes them endless";
    EXPECT_EQ(b.enemy(0).stats.max_hp, 0xFFFF);
}

// Species 8 counts the shared script timer down from 60; species 7 changes form on the frame it
// runs out. Species 4 counts its own timer.
TEST(Species, TheConditionPoseChangeOfSpecies4_7And8) {
    // Without a formation the bytes are the species numbers themselves, so slots 0, 1 and 2 hold
    // species 8, 7 and 4.
    SpeciesBattle b({8, 7, 4});
    b.to_idle();
    const int32_t z8 = b.enemy(0).head.z, z7 = b.enemy(1).head.z, x4 = b.enemy(2).head.x;
    // All three get the condition in the same call, so their frame counts below start together and
    // can be compared.
    btl_inflict_condition(TARGET_ENEMIES, COND_POSE_LOOP);
    // -1 means not changed yet; the loop stores just the first frame on which a slot shows its
    // posed table.
    int changed[3] = {-1, -1, -1};
    const uint32_t posed[3] = {built_in_table(TABLE_POSED_0), built_in_table(TABLE_POSED_1), built_in_table(TABLE_POSED_1)};
    for (int frame = 0; frame < 80; frame++) {
        b.h.frame();
        for (int s = 0; s < 3; s++)
            if (changed[s] < 0 && b.enemy(s).animation_table == posed[s]) changed[s] = frame;
    }
    // The loop counts from 0, so 60 is the 61st frame run after the condition was inflicted.
    EXPECT_EQ(changed[0], 60);
    EXPECT_EQ(changed[1], changed[0]) << "in the same frame";
    EXPECT_EQ(changed[2], 60);
    // The change also shifts the bodies: species 8 and 7 by 0x8000 in z, species 4 by three times
    // that in x.
    EXPECT_EQ(b.enemy(0).head.z, z8 + 0x8000);
    EXPECT_EQ(b.enemy(1).head.z, z7 + 0x8000);
    EXPECT_EQ(b.enemy(2).head.x, x4 + 0x18000);
    EXPECT_EQ(b.enemy(2).head.variant, 1);
    EXPECT_TRUE(g_battle_over & 0x04);
    EXPECT_TRUE(g_battle_script_work & (1u << 5)) << "species 4 marks its id";
    EXPECT_EQ(b.enemy(0).head.mode, ENEMY_CONDITION_POSE) << "it stays in its pose";
}

// A stay-down body is drawn where it fell, out of action; a generic defeat hides the body.
TEST(Species, AStayDownBodyStaysDrawnButNoLongerLiving) {
    for (uint8_t species : {uint8_t{3}, uint8_t{0}}) {
        SCOPED_TRACE(species);
        SpeciesBattle b({species}, 0, true);
        EnemyCombatant& e = b.enemy(0);
        b.to_idle();
        e.hp = 5;
        b.hit(0);
        b.settle(0);
        EXPECT_TRUE(e.status & STATUS_OUT);
        EXPECT_EQ(g_enemies_living, 0);
        EXPECT_TRUE(g_battle_over & 0x02);
        EXPECT_EQ(g_battle_exp_total, 40u);
        // Traced after the hit has settled, so it shows what remains on the screen and not the
        // fall itself.
        const std::vector<std::string> frame = b.h.traced_frame();
        // Comparing two truths checks both cases: species 3 must have such a line, species 0 must
        // have none.
        EXPECT_EQ(count_containing(frame, "attr=0x0009") > 0, species == 3) << b.h.dump();
        // The body is back in the idle mode like a living enemy; only its status and the stopped
        // idle tell them apart.
        if (species == 3) {
            EXPECT_EQ(e.head.mode, ENEMY_IDLE);
            EXPECT_TRUE(e.condition & COND_IDLE_STOPPED);
        }
    }
}

// Species 9: a tint in its colour seven times over, halving the wait each time, a ring of 64
// triangles that grows and shrinks while the body collapses scaled, then its new form stays.
TEST(Species, Species9FlashesRingsAndCollapsesIntoItsNewForm) {
    SpeciesBattle b({9}, 0, true);
    EnemyCombatant& e = b.enemy(0);
    b.to_idle();
    e.hp = 5;
    b.hit(0);
    int flashes = 0, ring_frames = 0, scaled = 0;
    // Traces one frame per pass until the defeat reaches its sub-state 1, with 300 frames as the
    // limit.
    for (int n = 0; n < 300 && !(e.head.mode == ENEMY_HIT && enemy_sub_state(e.head) == ENEMY_HIT_DEFEAT && e.head.sub_state == 1); n++) {
        const std::vector<std::string> t = b.h.traced_frame();
        // The whole text has to match, colour and size included, so other tiles are not taken for
        // the tint.
        flashes += count_containing(t, "L1 tile semi rgb=248,64,64 (0,0,0.01) size=321,241");
        const int triangles = count_containing(t, "gouraud_triangle");
        // Frames without the ring are passed over; when it is drawn, it has to be complete.
        if (triangles > 0) {
            EXPECT_EQ(triangles, 64);
            ring_frames++;
        }
        // Adds one for each scaled line of the body rather than one per frame, so the check below
        // is a lower bound.
        for (const std::string& l : t)
            if (l.find("attr=0x0009") != std::string::npos && l.find("scale=1,1") == std::string::npos) scaled++;
    }
    EXPECT_EQ(flashes, 7);
    EXPECT_EQ(ring_frames, 24) << "12 frames out to radius 48, 12 back";
    EXPECT_GE(scaled, 11);
    EXPECT_TRUE(e.status & STATUS_OUT);
    EXPECT_FALSE(e.head.flags & OBJ_HIDDEN);
    EXPECT_EQ(enemy_scale_mode(e.head), 0);
    const std::vector<std::string> after = b.h.traced_frame();
    EXPECT_GT(count_containing(after, "attr=0x0009"), 0) << "the new form is drawn";
}

// Species 18 walks off the screen and stays there; the flow does not wait for it any more.
TEST(Species, Species18WalksOffAndLetsTheFlowGoOn) {
    SpeciesBattle b({18}, 0, true);
    EnemyCombatant& e = b.enemy(0);
    b.to_idle();
    const int32_t x = e.head.x;
    // Without this start the off-screen flag at the end would not prove that the walk took it
    // there.
    ASSERT_FALSE(e.head.flags & OBJ_OFF_SCREEN) << "seen at first";
    b.act(0, ENEMY_RUN_AWAY);
    const int start = b.h.frames_run;
    ASSERT_TRUE(b.h.run_until([] { return g_battle_busy == 0; }, 400));
    EXPECT_GT(b.h.frames_run - start, 4) << "it walks a while";
    EXPECT_TRUE(e.head.flags & OBJ_OFF_SCREEN);
    // Unlike the leaving by a jump, which clears the record's flags to 0.
    EXPECT_TRUE(e.head.flags & OBJ_ACTIVE) << "the record stays";
    EXPECT_GT(e.head.x, x);
    const int32_t gone = e.head.x;
    b.h.run_frames(3);
    EXPECT_EQ(e.head.x, gone) << "and stops there";
}

// Species 6 shows every hit as an evasion, and takes nothing of it.
TEST(Species, Species6TakesNothingOfAHit) {
    SpeciesBattle b({5}, 39);
    EnemyCombatant& e = b.enemy(0);
    b.to_idle();
    bool evaded = false;
    b.hit(0);
    b.h.run_until([&] {
        // The evasion is a passing state, so it is sampled while the frames run and kept with |=,
        // before the busy test can end the wait.
        evaded |= e.head.mode == ENEMY_HIT && enemy_sub_state(e.head) == ENEMY_HIT_EVADE;
        return g_battle_busy == 0;
    }, 100);
    EXPECT_TRUE(evaded);
    EXPECT_EQ(e.hp, 100);
    EXPECT_FALSE(e.status & STATUS_OUT);
}

// Species 13 rises into its new form and idles there, its palette cycle stopped; species 41
// flashes, loads its new form's file and holds it.
TEST(Species, TheOtherTransformingDefeatsEndInTheirNewForms) {
    for (uint8_t species : {uint8_t{13}, uint8_t{41}}) {
        SCOPED_TRACE(species);
        SpeciesBattle b({species});
        // The file of the new form is announced to the harness before the frames that load it.
        if (species == 41) b.h.expect_load(208);
        EnemyCombatant& e = b.enemy(0);
        b.to_idle();
        // Compares the owner as well, so a palette cycle that belongs to something else is not
        // counted.
        auto cycling = [&] {
            for (const PaletteCycleSlot& c : g_palette_cycles)
                if (c.in_use && c.owner == &e.head) return true;
            return false;
        };
        // Species 13 has to be cycling at the start, or finding no cycle at the end would show
        // nothing.
        EXPECT_EQ(cycling(), species == 13);
        e.hp = 5;
        b.hit(0);
        ASSERT_TRUE(b.h.run_until([&] { return (e.status & STATUS_OUT) && g_battle_busy == 0; }, 300));
        b.h.run_frames(2);
        EXPECT_FALSE(e.head.flags & OBJ_HIDDEN);
        EXPECT_EQ(g_battle_exp_total, 40u);
        if (species == 13) {
            EXPECT_EQ(e.head.mode, ENEMY_IDLE);
            EXPECT_FALSE(cycling());
        } else {
            EXPECT_TRUE(traced(b.h, "load 208"));
            // Species 41 does not return to idle as species 13 does: it stays in the hit mode, at
            // sub-state 6, with its new form loaded.
            EXPECT_EQ(e.head.mode, ENEMY_HIT);
            EXPECT_EQ(e.head.sub_state, 6);
        }
    }
}

}  // namespace
