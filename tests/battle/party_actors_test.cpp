// The party's battle actors, driven as the flow drives them: by writing a member's state byte
// and running the actors' pass (and the task pool) frame by frame.
#include "battle/actors/party_actors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/actors/sprite_tasks.h"
#include "battle/display/battle_windows.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/menus/dragon_menu.h"
#include "battle/rules/ability_damage.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "core/party/characters.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "field/field.h"
#include "field/actors/view.h"
#include "field/objects/animation.h"
#include "field/party/party_actor.h"
#include "platform/random.h"
#include "support/kits/battle_harness.h"
#include "support/kits/field_kit.h"

namespace {

// Wraps the shared harness for tests that drive one state machine: a test places combatants in the
// global arrays, writes a member's mode through set_state, then steps frames until a condition
// holds. The references it hands out point into g_party_actors and g_enemy_combatants, so they
// show live values after each frame.
struct Battle {
    BattleHarness h;

    Battle() {
        h.member_models();
        g_battle_phase = 3;
        // member() only ever counts this up, so it has to start from 0 for the party size to be
        // right.
        g_party_living = 0;
        g_battle_over = 0;
        g_battle_busy = 0;
        g_dragon_form = 0;
        sys_reset_palette_effects();
    }

    // Party member `slot` at rest, with its lasting record equal to its battle copy.
    PartyActor& member(int slot, uint8_t character_id, uint16_t hp = 80) {
        // The maximum is 80 whatever `hp` is, so a call with hp 1 gives a badly hurt member, not
        // one with a maximum of 1.
        h.member(slot, character_id, hp, 80);
        PartyActor& p = g_party_actors[slot];
        p.record_index = static_cast<uint8_t>(slot);
        p.head.mode = MEMBER_WAIT;
        p.head.x = (4 + slot) * 0x10000;
        p.head.z = 8 * 0x10000;
        p.head.facing = 0;
        p.palette_slot = 255;
        // The copy is taken here, so a test that changes equipment afterwards has to copy the
        // record again or the two will differ.
        g_character_records[slot] = p.character;
        // Counted on each call, so a slot is to be filled once per Battle.
        g_party_living++;
        return p;
    }

    // Enemy `slot` is combatant 3 + slot, which is why tests aim at slot 0 with a battle target of
    // 3. It stands in the members' row (z 8), so the line between the two sides runs along x.
    EnemyCombatant& enemy(int slot) {
        EnemyCombatant& e = g_enemy_combatants[slot];
        e.head.flags = OBJ_ACTIVE;
        e.head.x = 12 * 0x10000;
        e.head.z = 8 * 0x10000;
        e.hp = e.stats.max_hp = 500;
        return e;
    }

    // The enemy in slot 0 (combatant 3) attacks member `id`.
    void enemy_attacks(int id, uint16_t attack) {
        enemy(0);
        g_action_actor = 3;
        g_action_kind = ACTION_ATTACK;
        g_battle_target = static_cast<uint8_t>(id);
        // All other attacker stats are zero, so `attack` is the one value a test varies.
        g_actor_stat_copy = CharacterStats{};
        g_actor_stat_copy.attack = attack;
        // This only writes the state; the reaction itself runs in the next frame, so a test can
        // still add flags or conditions after this call.
        set_state(id, MEMBER_REACTION);
        plat_rand();  // after a reset the hit roll would draw a miss against any evasion
    }

    void set_state(int id, uint8_t state) {
        ObjectHead& head = g_party_actors[id].head;
        head.mode = state;
        // The nested states are cleared with the mode, since a leftover value would enter the new
        // mode in the middle of its steps.
        head.state = head.sub_state = head.sub_sub_state = 0;
        // The busy bit is 1 << id; tests read bit 0 of g_battle_busy to see that member 0 has
        // finished.
        btl_set_busy(id);
    }

    void frame() {
        // Actors go before tasks, so a task a member starts in this pass is already in the pool
        // when the tasks run.
        btl_party_actors_update();
        btl_tasks_run();
    }

    // Frames until `done` holds, at most `budget`; -1 when it never held.
    template <typename F>
    int frames_until(F done, int budget = 400) {
        // The condition is tested before each frame, so the result is the number of frames run: 0
        // if it held at once. The final test after the loop lets a condition met by the last frame
        // count as `budget`. As `done` is called once per step, tests also use it to sample values
        // on the way.
        for (int n = 0; n < budget; n++) {
            if (done()) return n;
            frame();
        }
        return done() ? budget : -1;
    }
};

// Gives the lowest pool index of an active sprite task of this type, or -1. A negative variant
// matches any variant.
int task_of_type(uint8_t type, int variant = -1) {
    for (int i = 0; i < BATTLE_TASK_COUNT; i++) {
        ObjectHead& t = g_battle_tasks[i].head;
        if ((t.flags & OBJ_ACTIVE) && task_category(t) == TASK_SPRITE && task_type(t) == type &&
            (variant < 0 || task_variant(t) == variant))
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------

TEST(PartyActorAttack, TheHitComesAtTheCharactersHitFrame) {
    struct Case {
        uint8_t character_id;
        bool dragon_form;
        uint8_t form;
        int hit_frame;
    };
    // The same character has different timing in and out of a form: character 0 hits at 13 plainly
    // and at 33 in form 0, so the member's form bit has to choose the table and not just
    // g_dragon_form. The longest row takes 1 + 256 = 257 frames, inside the default budget of 400.
    const Case cases[] = {
        {0, false, 0, 13}, {1, false, 0, 38}, {2, false, 0, 25}, {3, false, 0, 10},
        {5, false, 0, 4},  {6, false, 0, 35}, {7, false, 0, 18}, {10, false, 0, 32},
        {11, false, 0, 256},  // a hit frame of 0 runs the counter round once
        {0, true, 0, 33},  {3, true, 2, 16},  {1, true, 11, 8},  {2, true, 24, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("character " + std::to_string(c.character_id) + " form " + std::to_string(c.form) +
                     (c.dragon_form ? " (dragon)" : ""));
        Battle b;
        PartyActor& p = b.member(0, c.character_id);
        // No critical can be rolled, so the check for a clear BF_CRITICAL at the end does not
        // depend on the random numbers.
        stat_critical_pct(p.character.current) = 0;
        if (c.dragon_form) p.flag_word |= MEMBER_DRAGON_FORM;
        g_dragon_form = c.form;
        b.enemy(0);
        g_battle_target = 3;
        b.set_state(0, MEMBER_ATTACK);
        // The attack pose starts in the first frame; the hit roll is made hit_frame frames later.
        int rolled = b.frames_until([&] { return p.head.mode == MEMBER_ATTACK_HIT && p.head.state == 1; });
        // The extra 1 is the frame that starts the pose: character 0 with hit frame 13 is seen in
        // state 1 after 14 frames.
        EXPECT_EQ(rolled, 1 + c.hit_frame);
        EXPECT_EQ(p.head.animation, POSE_ATTACK);
        // The roll and the mark on the target are separate steps. At the roll the enemy must still
        // be unmarked; the mark has to be there by the time the member rests.
        EXPECT_FALSE(g_enemy_combatants[0].condition & COND_HIT) << "marked before the pose ended";
        int rest = b.frames_until([&] { return p.head.mode == MEMBER_REST; });
        // At least one more frame must pass between the roll and the rest, and the -1 of a run
        // that never ended fails here too.
        EXPECT_GE(rest, 1);
        EXPECT_TRUE(g_enemy_combatants[0].condition & COND_HIT);
        EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE);
        EXPECT_FALSE(g_battle_busy & 1);
        EXPECT_FALSE(g_battle_flags & BF_CRITICAL);
    }
}

TEST(PartyActorAttack, ACriticalRollFlagsTheHitAndFlashes) {
    Battle b;
    PartyActor& p = b.member(0, 0);
    // At 100 the critical is certain, so the test needs no particular random sequence.
    stat_critical_pct(p.character.current) = 100;
    b.enemy(0);
    g_battle_target = 3;
    b.set_state(0, MEMBER_ATTACK);
    // State 1 means the roll has been made, so the flag can be read here, before the pose is over.
    ASSERT_GE(b.frames_until([&] { return p.head.mode == MEMBER_ATTACK_HIT && p.head.state == 1; }), 0);
    EXPECT_TRUE(g_battle_flags & BF_CRITICAL);
    ASSERT_GE(b.frames_until([&] { return p.head.mode == MEMBER_REST; }), 0);
    // The flash's task opened the party side's critical caption.
    int shown = 0;
    // Matches are added up, not just searched for, so a caption opened twice fails as well as a
    // missing one.
    for (const BattleCaption& c : g_captions) shown += c.used && c.kind == 1 && c.text == btl_fixed_caption(7);
    EXPECT_EQ(shown, 1);
}

// ---------------------------------------------------------------------------------------------

TEST(PartyActorCast, TheReleaseComesAtTheReleaseFrameAndTheCostIsPaid) {
    struct Case {
        uint8_t character_id;
        bool dragon_form;
        uint8_t form;
        int release_frame;
    };
    // Characters 0 and 6 cast in their own shape, character 1 in forms 4 and 21, whose release
    // frames 3 and 48 differ for the same character. The row of 256 needs 257 frames.
    const Case cases[] = {
        {0, false, 0, 9}, {6, false, 0, 48}, {9, false, 0, 256}, {1, true, 4, 3}, {1, true, 21, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("character " + std::to_string(c.character_id) + " form " + std::to_string(c.form));
        Battle b;
        PartyActor& p = b.member(0, c.character_id);
        if (c.dragon_form) p.flag_word |= MEMBER_DRAGON_FORM;
        g_dragon_form = c.form;
        p.character.ap = 20;
        p.state.action.kind = ACTION_ABILITY;
        g_action_kind = ACTION_ABILITY;
        g_ability_current = 10;
        // No flag is set, so the cast pose is played; the next test sets 0x800 to take the path
        // without one.
        b.h.ability(10).element_flags = 0;
        g_ability_cost = 6;
        // The assignment also clears every other battle flag, so BF_RELEASE and BF_ACTION_DONE can
        // only come from this cast. The loaded bit is given up front because no effect is loaded
        // here.
        g_battle_flags = BF_EFFECT_LOADED;
        b.set_state(0, MEMBER_CAST);
        int released = b.frames_until([&] { return p.head.mode == MEMBER_CAST && p.head.state == 2; }, 400);
        EXPECT_EQ(released, 1 + c.release_frame);
        EXPECT_EQ(p.head.animation, POSE_CAST);
        ASSERT_GE(b.frames_until([&] { return (g_battle_flags & BF_RELEASE) != 0; }), 0);
        // The cost is taken once, by the time of the release: 20 - 6 = 14. The queued action is
        // cleared as well, so it cannot be carried out again.
        EXPECT_EQ(p.character.ap, 14);
        EXPECT_EQ(p.state.action.kind, ACTION_NONE);
        // Nothing ends the effect in this test, so the member must hold its state however many
        // frames pass. Setting BF_ACTION_DONE below plays the effect's part, and one frame is then
        // enough to reach MEMBER_REST.
        for (int n = 0; n < 10; n++) b.frame();
        EXPECT_EQ(p.head.mode, MEMBER_RELEASE) << "waits for the effect";
        g_battle_flags |= BF_ACTION_DONE;
        b.frame();
        EXPECT_EQ(p.head.mode, MEMBER_REST);
        EXPECT_FALSE(g_battle_busy & 1);
    }
}

// The launchers of abilities 127, 128, 139 and 217 have no data file, so the loaded bit never
// comes: the cast goes on all the same.
TEST(PartyActorCast, AnAbilityWithoutACastPoseReleasesAtOnceAndHoldsItsPose) {
    Battle b;
    PartyActor& p = b.member(0, 6);
    p.state.action.kind = ACTION_ABILITY;
    g_action_kind = ACTION_ABILITY;
    g_ability_current = 11;
    b.h.ability(11).element_flags = 0x800;
    g_battle_flags = 0;
    b.set_state(0, MEMBER_CAST);
    // There is no pose to wait out: character 6 releases after 3 frames here, while its release
    // frame of 48 in the table above takes 49 frames just to reach state 2.
    ASSERT_EQ(b.frames_until([&] { return (g_battle_flags & BF_RELEASE) != 0; }), 3);
    for (int n = 0; n < 10; n++) b.frame();
    EXPECT_EQ(p.head.mode, MEMBER_RELEASE);
    // State 2 is where the member stays until BF_ACTION_DONE is set; the ten frames before must
    // not move it on.
    EXPECT_EQ(p.head.state, 2);
    g_battle_flags |= BF_ACTION_DONE;
    b.frame();
    EXPECT_EQ(p.head.mode, MEMBER_REST);
}

TEST(PartyActorReaction, AMissHopsBackAndForthThenShowsTheMissWord) {
    Battle b;
    PartyActor& p = b.member(0, 0);
    stat_evade_pct(p.character.current) = 100;  // every hit roll against it misses
    const int32_t x0 = p.head.x, z0 = p.head.z;
    b.enemy_attacks(0, 300);
    // The offset from home after each frame of the evasion, in eighths of a cell.
    std::vector<int32_t> offsets;
    int miss_word_at = -1;
    for (int n = 0; n < 20; n++) {
        b.frame();
        // 0x2000 is an eighth of a cell of 0x10000. Offsets are taken only in the evade state, so
        // index 0 is the first frame of the evasion and not the first frame of the attack.
        if (p.head.mode == MEMBER_REACTION && p.head.state == REACTION_EVADE) offsets.push_back((p.head.x - x0) / 0x2000);
        // This runs after the push for the same frame, so size - 1 is that frame's index in the
        // list.
        if (miss_word_at < 0 && task_of_type(1, NUMBER_WORD_0) >= 0) miss_word_at = static_cast<int>(offsets.size()) - 1;
        // The enemy stands further along x in the same row, so the hop goes along x alone.
        EXPECT_EQ(p.head.z, z0);
    }
    // Four frames back by 1/8 cell, four frames forward again, the miss word as it lands.
    const std::vector<int32_t> hop = {0, 0, -1, -2, -3, -4, -3, -2, -1, 0, 0};
    EXPECT_EQ(offsets, hop);
    // Index 9 is the first 0 after the -1, the frame in which the member is back on its spot.
    EXPECT_EQ(miss_word_at, 9);
    EXPECT_EQ(p.character.hp, 80);
    EXPECT_EQ(p.head.mode, MEMBER_WAIT);
    EXPECT_FALSE(g_battle_busy & 1);
}

// A member whose model set is not in has no sequence (every pose it takes looks up none): its
// hit and its attack still end, and the battle goes on.
TEST(PartyActorReaction, AMemberWithoutASequenceStillTakesTheHitAndAttacks) {
    Battle b;
    PartyActor& p = b.member(0, 0);
    // Works as frames_until does, but clears the sequence before every frame, since a change of
    // pose during a frame could fill it in again.
    auto frames_without_sequence = [&](auto done) {
        for (int n = 0; n < 400; n++) {
            if (done()) return n;
            p.head.sequence = 0;
            b.frame();
        }
        return -1;
    };
    stat_evade_pct(p.character.current) = 0;
    b.enemy_attacks(0, 300);
    ASSERT_GE(frames_without_sequence([&] { return p.head.mode == MEMBER_WAIT; }), 0) << "the hit reaction never ended";
    EXPECT_LT(p.character.hp, 80);
    EXPECT_FALSE(g_battle_busy & 1);

    // The second half uses the same battle: the enemy placed by enemy_attacks is now the target.
    // The flags are cleared so that the BF_ACTION_DONE checked below must come from this attack.
    g_battle_target = 3;
    g_battle_flags = 0;
    b.set_state(0, MEMBER_ATTACK);
    ASSERT_GE(frames_without_sequence([&] { return p.head.mode == MEMBER_REST; }), 0) << "the attack never ended";
    EXPECT_TRUE(g_enemy_combatants[0].condition & COND_HIT);
    EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE);
}

TEST(PartyActorReaction, CountersAreNeverAnsweredAndTheDeadDoNotCounter) {
    struct Case {
        const char* what;
        bool counter_pending;  // this hit is the enemy's counter
        uint16_t hp;
        bool counters;         // a counter is pending afterwards
        bool out;
    };
    const Case cases[] = {
        {"a plain hit is countered", false, 80, true, false},
        {"a counter is not countered back", true, 80, false, false},
        {"a member killed by a counter does not counter", true, 1, false, true},
        {"a member killed by a plain hit does not counter", false, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Battle b;
        PartyActor& p = b.member(0, 0, c.hp);
        // A second member keeps the party alive, so the loss bit in g_battle_over must stay clear
        // even when member 0 falls.
        b.member(1, 1);
        stat_evade_pct(p.character.current) = 0;
        p.condition_word |= COND_COUNTER_STANCE;  // it counters whenever it may
        // 999 is there to knock out a member with 1 HP; 30 has to leave one with 80 HP standing so
        // that it can answer.
        b.enemy_attacks(0, c.hp == 1 ? 999 : 30);
        // The one bit has two meanings in this test: set before the first frame it says that this
        // hit is a counter, and read afterwards it says that a new counter is due. The second row
        // therefore also proves that the reaction clears it.
        if (c.counter_pending) g_battle_flags |= BF_COUNTER;
        // The busy bit is the common end of all rows. The mode is not: a fallen member ends in
        // MEMBER_WAIT, one still standing in MEMBER_REST.
        int done = b.frames_until([&] { return !(g_battle_busy & 1); });
        ASSERT_GE(done, 0);
        EXPECT_EQ((g_battle_flags & BF_COUNTER) != 0, c.counters);
        EXPECT_EQ((p.character.status & STATUS_OUT) != 0, c.out);
        if (c.out) {
            EXPECT_EQ(p.head.mode, MEMBER_WAIT);
            EXPECT_EQ(g_party_living, 1);
        } else {
            EXPECT_EQ(p.head.mode, MEMBER_REST);
        }
        EXPECT_EQ(g_battle_over & 0x01, 0);
    }
}

TEST(PartyActorReaction, TheLastMemberToStayDownLosesTheBattle) {
    Battle b;
    PartyActor& p = b.member(0, 0, 1);
    b.enemy_attacks(0, 999);
    ASSERT_GE(b.frames_until([&] { return !(g_battle_busy & 1); }), 0);
    EXPECT_TRUE(p.character.status & STATUS_OUT);
    // With no second member the count goes from 1 to 0, and that is what sets the loss bit; the
    // two-member rows above stop at 1 and leave it clear.
    EXPECT_EQ(g_party_living, 0);
    EXPECT_EQ(g_battle_over & 0x01, 0x01);
}

TEST(PartyActorKnockout, RescuesGetTheMemberUpAfterThirtyFrames) {
    enum Means { ACCESSORY_1, ACCESSORY_2, ARMOUR, RISES };
    struct Case {
        const char* what;
        Means means;
        uint16_t hp_after;
        uint16_t caption;  // system text of the centred caption
    };
    // The three items bring back the full 80 HP, rising only 1. Each item row wears a single item,
    // so each slot is shown to work alone.
    const Case cases[] = {
        {"accessory 24 in slot 1", ACCESSORY_1, 80, 59},
        {"accessory 24 in slot 2", ACCESSORY_2, 80, 59},
        {"armour 67 in slot 3", ARMOUR, 80, 46},
        {"rising once", RISES, 1, 25 + 2},  // the caption text of character 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Battle b;
        PartyActor& p = b.member(0, 2, 1);
        b.member(1, 1);
        stat_evade_pct(p.character.current) = 0;
        // The margin starts at 40 so that both results can be told from an untouched value: an
        // item fills it to the gauge maximum of 60, rising leaves 20.
        p.character.margin = 40;
        // Both stat sets hold the same maximum, so the expected 60 does not depend on which of
        // them the rescue reads.
        p.character.current.gauge_max = p.character.base.gauge_max = 60;
        if (c.means == ACCESSORY_1) p.character.accessories[0] = RESCUE_ACCESSORY;
        if (c.means == ACCESSORY_2) p.character.accessories[1] = RESCUE_ACCESSORY;
        if (c.means == ARMOUR) p.character.armour[2] = RESCUE_ARMOUR;
        // member() copied the record before the item was put on, so it is copied again; otherwise
        // the lasting record would have no item to lose.
        g_character_records[0] = p.character;
        b.enemy_attacks(0, 999);
        if (c.means == RISES) p.condition_word |= COND_RISES;
        g_caption_kinds_running = 0;

        // A sub-state other than 0 means the first step of the knockout has run, which is where
        // STATUS_OUT is set and the lasting record changes.
        int fell = b.frames_until([&] { return p.head.state == REACTION_KNOCKOUT && p.head.sub_state != 0; });
        ASSERT_GE(fell, 0);
        EXPECT_TRUE(p.character.status & STATUS_OUT);
        // The lasting record loses the item at once, the battle copy when the member is up.
        const CharacterRecord& lasting = g_character_records[0];
        if (c.means == ACCESSORY_1) {
            EXPECT_EQ(lasting.accessories[0], 0);
            EXPECT_EQ(p.character.accessories[0], RESCUE_ACCESSORY);
        }
        // The 30 frames count from the knockout's first step found above, not from the enemy's
        // hit.
        int up = b.frames_until([&] { return !(p.character.status & STATUS_OUT); });
        EXPECT_EQ(up, 30);
        EXPECT_EQ(p.character.hp, c.hp_after);
        EXPECT_EQ(p.character.margin, c.means == RISES ? 20 : 60);
        EXPECT_EQ(p.character.accessories[0], 0);
        EXPECT_EQ(p.character.accessories[1], 0);
        EXPECT_EQ(p.character.armour[2], 0);
        EXPECT_EQ(lasting.accessories[0], 0);
        EXPECT_EQ(lasting.accessories[1], 0);
        EXPECT_EQ(lasting.armour[2], 0);
        int captions = 0;
        for (const BattleCaption& k : g_captions)
            captions += k.used && k.kind == 2 && k.text == sys_system_text(c.caption);
        // Exactly one centred caption may be open: a second means of rescue starting as well would
        // raise the count.
        EXPECT_EQ(captions, 1);
        EXPECT_TRUE(g_menu_windows[0].active);
        EXPECT_EQ(g_menu_windows[0].state, BTL_WINDOW_CENTRE_CAPTION);
        ASSERT_GE(b.frames_until([&] { return !(g_battle_busy & 1); }), 0);
        EXPECT_EQ(p.head.mode, MEMBER_WAIT);
        // After the rescue the party count has to be back at both members, or a later fall would
        // lose the battle too early.
        EXPECT_EQ(g_party_living, 2);
        EXPECT_EQ(g_battle_over, 0);
    }
}

// Member 0 at 1 HP, unable to evade, wearing the rescue armour in its record and its copy.
PartyActor& armoured_member(Battle& b) {
    PartyActor& p = b.member(0, 2, 1);
    stat_evade_pct(p.character.current) = 0;
    p.character.armour[2] = RESCUE_ARMOUR;
    g_character_records[0] = p.character;
    return p;
}

// The enemy knocks member 0 out; true once the armour has got it up.
bool rescued(Battle& b) {
    PartyActor& p = g_party_actors[0];
    b.enemy_attacks(0, 999);
    // The run stops in the last sub-state of the knockout, while the member is still in its
    // reaction, so callers see the stats just after the rescue. It is false when the 400 frames
    // pass without getting there.
    return b.frames_until([&] { return p.head.state == REACTION_KNOCKOUT && p.head.sub_state == KNOCKOUT_DONE; }) >= 0;
}

TEST(PartyActorKnockout, ArmourRescueRecomputesTheStatsWithoutTheArmour) {
    Battle b;
    PartyActor& p = armoured_member(b);
    // The record's stats are first worked out with the armour on, so the test starts from values
    // that the rescue must replace.
    sys_recalc_character_stats(&g_character_records[0]);
    p.stat_modifiers[1] = 25;  // defence + 50 %
    ASSERT_TRUE(rescued(b));
    // A copy is recalculated, so the expected values come from the record as the rescue left it
    // without changing it.
    CharacterRecord without = g_character_records[0];
    ASSERT_EQ(without.armour[2], 0);
    sys_recalc_character_stats(&without);
    EXPECT_EQ(p.character.base.defence, without.current.defence);
    // The modifier has to be applied again on top of the new base: a defence of 40 without the
    // armour must read 60, not 40.
    EXPECT_EQ(p.character.current.defence, btl_percent_999(without.current.defence, 150));
}

// The re-derived stats keep a combined form's: another member in dragon form keeps its form's
// attack after the rescue.
TEST(PartyActorKnockout, ArmourRescueKeepsAnotherMembersDragonForm) {
    Battle b;
    armoured_member(b);
    PartyActor& dragon = b.member(1, 3);
    dragon.flag_word |= MEMBER_DRAGON_FORM;
    // One bit per member: 0x2 is member 1, the dragon, and member 0 is not in a form.
    g_dragon_members = 0x2;  // its form was taken in this battle
    g_form_stats = CharacterStats{};
    g_form_stats.max_hp = 300;
    g_form_stats.attack = 100;
    ASSERT_TRUE(rescued(b));
    // The form's stats combine in two ways: attack is added to the record's own, while the maximum
    // HP is the form's 300 itself and not 80 + 300.
    EXPECT_EQ(dragon.character.current.attack, g_character_records[1].current.attack + 100);
    EXPECT_EQ(dragon.character.current.max_hp, 300);
}

// The fall of a member in a form it took: it shrinks away, comes back as it was before the
// form (its copy had 80 HP) and rests; a member with the form bit but no form stays down.
TEST(PartyActorKnockout, ADragonFormFallChangesBack) {
    Battle b;
    PartyActor& p = b.member(0, 3, 1);
    stat_evade_pct(p.character.current) = 0;
    // The snapshot has to be taken before the form bit is set below, as it stands for the member
    // before the change. Its HP of 80 differs from the live 1, so the restored value can be
    // recognised.
    g_party_snapshot[0] = p;
    g_party_snapshot[0].character.hp = 80;
    p.flag_word |= MEMBER_DRAGON_FORM;
    g_dragon_members = 0x1;
    // An unrelated status bit is set to show that the fall adds STATUS_OUT to what is there
    // instead of replacing it.
    p.character.status = STATUS_0010;
    b.enemy_attacks(0, 999);
    ASSERT_GE(b.frames_until([&] { return p.condition_word & COND_CHANGING_BACK; }), 0);
    EXPECT_EQ(p.character.status, STATUS_0010 | STATUS_OUT);  // a form only adds the bit
    EXPECT_EQ(p.head.sub_state, KNOCKOUT_CHANGE_BACK);
    int32_t smallest = p.head.scale_x;
    ASSERT_GE(b.frames_until([&] {
        // The condition doubles as a sampler: it sees the scale after every frame, so a zero that
        // lasts a single frame is still caught.
        smallest = std::min(smallest, p.head.scale_x);
        return p.head.mode == MEMBER_REST;
    }, 60), 0);
    EXPECT_EQ(smallest, 0) << "shrunk away before coming back";
    EXPECT_EQ(p.head.scale_x, 0x10000);
    EXPECT_EQ(p.character.hp, 80);
    EXPECT_EQ(p.flag_word & 0x30006u, 0u);
    EXPECT_FALSE(g_battle_busy & 1);
    // The change back counts as survival, so the only member's fall does not empty the party.
    EXPECT_EQ(g_party_living, 1);
}

TEST(PartyActorKnockout, TheFormBitWithoutAFormStaysDown) {
    Battle b;
    PartyActor& p = b.member(0, 3, 1);
    b.member(1, 5);
    stat_evade_pct(p.character.current) = 0;
    p.flag_word |= MEMBER_DRAGON_FORM;  // as scripted battles set it
    // This is the one thing that decides the outcome: the member has the form bit, but no form is
    // recorded for it, so there is nothing to change back to.
    g_dragon_members = 0;
    b.enemy_attacks(0, 999);
    ASSERT_GE(b.frames_until([&] { return p.head.mode == MEMBER_WAIT; }, 60), 0);
    EXPECT_FALSE(p.condition_word & COND_CHANGING_BACK);
    EXPECT_TRUE(p.character.status & STATUS_OUT);
    EXPECT_EQ(g_party_living, 1);
}

// ---------------------------------------------------------------------------------------------

TEST(PartyActorBerserk, TheDoubleLeapsHitsAndReturns) {
    Battle b;
    PartyActor& p = b.member(0, 0);
    stat_critical_pct(p.character.current) = 0;
    p.flag_word |= MEMBER_BERSERK;
    EnemyCombatant& e = b.enemy(0);
    g_battle_target = 3;
    g_view_target_x = e.head.x;
    g_view_target_z = e.head.z;
    const int32_t home_x = p.head.x, home_z = p.head.z;
    b.set_state(0, MEMBER_ATTACK);
    b.frame();
    ASSERT_TRUE(p.head.flags & OBJ_HIDDEN);
    // Type 15 is the double that acts in the hidden member's place; type 18, looked for below, is
    // the trail it leaves.
    int d = task_of_type(15);
    ASSERT_GE(d, 0);
    ObjectHead& twin = g_battle_tasks[d].head;
    // Read after the first frame, before the leap, so the height of the jump is measured from
    // where the double starts.
    const int32_t ground = twin.height;

    int32_t top = ground;
    bool trailed = false;
    int hit = b.frames_until([&] {
        // The reference names a pool slot, not the double itself, so its height counts only while
        // the slot is active.
        if (twin.flags & OBJ_ACTIVE) top = std::max(top, twin.height);
        trailed |= task_of_type(18) >= 0;
        return (e.condition & COND_HIT) != 0;
    });
    ASSERT_GE(hit, 0);
    EXPECT_EQ(top, ground + 1024 * 0x10000);
    EXPECT_TRUE(trailed);
    EXPECT_TRUE(p.head.flags & OBJ_HIDDEN) << "the member shows again only when the double is back";
    EXPECT_FALSE(g_battle_flags & BF_ACTION_DONE);

    int32_t last_x = twin.x;
    int back = b.frames_until([&] {
        // The double is gone by the time the member shows again, so its last position has to be
        // kept while it still runs.
        if (twin.flags & OBJ_ACTIVE) last_x = twin.x;
        return !(p.head.flags & OBJ_HIDDEN);
    });
    ASSERT_GE(back, 0);
    // The way back may miss by up to 1/256 of a cell; the member itself must be at home exactly.
    EXPECT_NEAR(last_x, home_x, 0x100);
    EXPECT_EQ(p.head.x, home_x);
    EXPECT_EQ(p.head.z, home_z);
    EXPECT_LT(task_of_type(15), 0);
    ASSERT_GE(b.frames_until([&] { return p.head.mode == MEMBER_REST; }), 0);
    EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE);
    EXPECT_FALSE(g_battle_busy & 1);
}

// ---------------------------------------------------------------------------------------------

TEST(PartyActorPose, TheReadyPoseFollowsStatusAndCommand) {
    struct Case {
        const char* what;
        uint16_t status;
        uint8_t kind;
        uint32_t condition;
        uint16_t battle_flags;
        uint8_t pose;
    };
    // The rows also fix the order of the choices: out, status 0x800 and guarding all win over a
    // queued attack, and in automatic battle a held or weak member does not take the strike pose.
    const Case cases[] = {
        {"out", STATUS_OUT, ACTION_ATTACK, 0, 0, POSE_DOWN},
        {"status 0x800", STATUS_0800, ACTION_ATTACK, 0, 0, POSE_IDLE_0800},
        {"automatic, held", STATUS_0004, 0, 0, BF_AUTO_BATTLE, POSE_READY},
        {"automatic, weak", STATUS_LOW_HP, 0, 0, BF_AUTO_BATTLE, POSE_WEAK},
        {"automatic", 0, 0, 0, BF_AUTO_BATTLE, POSE_STRIKE},
        {"guarding", 0, ACTION_ATTACK, COND_GUARDING, 0, POSE_GUARD},
        {"nothing queued", 0, ACTION_NONE, 0, 0, POSE_READY},
        {"nothing queued, weak", STATUS_0080, ACTION_NONE, 0, 0, POSE_WEAK},
        {"attack", 0, ACTION_ATTACK, 0, 0, POSE_STRIKE},
        {"guard", 0, ACTION_GUARD, 0, 0, POSE_GUARD},
        {"ability with a cast pose", 0, ACTION_ABILITY, 0, 0, POSE_CAST_READY},
        {"item", 0, ACTION_ITEM, 0, 0, POSE_READY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Battle b;
        PartyActor& p = b.member(0, 0);
        p.head.facing = 1;
        p.character.status = c.status;
        p.state.action.kind = c.kind;
        p.condition_word = c.condition;
        g_battle_flags = c.battle_flags;
        g_ability_current = 0;
        // btl_member_pose takes no arguments and works on these two globals, so both must point at
        // the member before the call.
        g_party_member_current = &p;
        g_current_object = &p.head;
        btl_member_pose();
        // The animation is the pose plus the facing, which is 1 here; tests with facing 0 see the
        // bare pose number.
        EXPECT_EQ(p.head.animation, c.pose + 1);
    }
}

TEST(PartyActorWait, TheTargetCursorHighlightsTheMembersItCovers) {
    Battle b;
    PartyActor& p0 = b.member(0, 0);
    PartyActor& p1 = b.member(1, 1);
    g_battle_phase = 1;
    g_battle_subphase = 4;
    g_input_member_id = 1;
    g_input_action = &p1.state.action;
    // Code 0 covers member 0 alone, although member 1 is the one choosing.
    p1.state.action.target_code = 0;
    g_target_cursor_on = 1;
    g_pulse_value = 14;
    b.frame();
    ASSERT_LT(p0.palette_slot, PALETTE_EFFECT_COUNT);
    EXPECT_EQ(g_palette_effects[p0.palette_slot].owner, &p0.head);
    EXPECT_EQ(p1.palette_slot, 255) << "not covered by a single target on member 0";
    // The first frame claims the palette effect; the pulse value of 14 is checked after a second
    // one.
    b.frame();
    EXPECT_EQ(g_palette_effects[p0.palette_slot].red, 14);
    // The member choosing is lit up, the others dimmed.
    EXPECT_EQ(static_cast<int8_t>(p1.head.colour_r), 120);
    // The tint is signed, so it is read as int8_t: the dimmed member has -30.
    EXPECT_EQ(static_cast<int8_t>(p0.head.colour_r), -30);
    p1.state.action.target_code = TARGET_PARTY;  // now both
    b.frame();
    EXPECT_LT(p1.palette_slot, PALETTE_EFFECT_COUNT);
    // Kept because the member's own slot number goes back to 255 when the highlight ends, and the
    // effect must still be looked up afterwards.
    const uint8_t slot0 = p0.palette_slot;
    g_target_cursor_on = 0;
    b.frame();
    EXPECT_EQ(p0.palette_slot, 255);
    EXPECT_EQ(p1.palette_slot, 255);
    EXPECT_FALSE(g_palette_effects[slot0].flags & PFX_IN_USE) << "the highlight's effect stopped";
    g_battle_phase = 3;
    b.frame();
    // Leaving the input phase also has to remove the dimming.
    EXPECT_EQ(p0.head.colour_r, 0);
}

TEST(PartyActorWait, AConfusedMemberSwaysAboutItsSpot) {
    Battle b;
    PartyActor& p = b.member(0, 0);
    p.character.status = STATUS_CONFUSED;
    ObjectHead& icon = g_battle_tasks[0].head;  // the member's status-icon task keeps its spot
    icon.x = p.head.x;
    icon.z = p.head.z;
    task_timer(icon) = 0;
    std::vector<int> offsets;
    // At one step a frame the sway reaches -12 at index 11 and, turning there, +12 at index 35, so
    // 50 frames cover both ends.
    for (int n = 0; n < 50; n++) {
        g_party_member_current = &p;
        b.frame();
        // One step is 512, or 1/128 of a cell, so the widest sway is 12 * 512 = 6144 to either
        // side.
        offsets.push_back((p.head.z - icon.z) / 512);
    }
    EXPECT_EQ(p.head.x, icon.x) << "facing 0 sways along z";
    EXPECT_EQ(*std::min_element(offsets.begin(), offsets.end()), -12);
    EXPECT_EQ(*std::max_element(offsets.begin(), offsets.end()), 12);
    EXPECT_EQ(offsets[0], -1);
    EXPECT_EQ(offsets[11], -12);
    EXPECT_EQ(offsets[12], -11) << "turns at the end";
}

TEST(PartyActorItem, TheItemPoseReleasesWithoutCostAlsoWithoutAnEffectFile) {
    Battle b;
    PartyActor& p = b.member(0, 0);
    p.character.ap = 20;
    p.state.action.kind = ACTION_ITEM;
    g_action_kind = ACTION_ITEM;
    g_ability_current = 0x0005;  // item 5 of category 0: no ability flags apply
    // A cost is set on purpose: the AP must still be 20 after the release, as items do not pay it.
    g_ability_cost = 6;
    g_battle_flags = 0;  // an item whose effect has no file
    b.set_state(0, MEMBER_ITEM_USE);
    b.frame();
    EXPECT_EQ(p.head.animation, POSE_ITEM);
    ASSERT_GE(b.frames_until([&] { return (g_battle_flags & BF_RELEASE) != 0; }), 0);
    EXPECT_EQ(p.head.mode, MEMBER_RELEASE);
    EXPECT_EQ(p.character.ap, 20);
    g_battle_flags |= BF_ACTION_DONE;
    b.frame();
    EXPECT_EQ(p.head.mode, MEMBER_REST);
    EXPECT_FALSE(g_battle_busy & 1);
}

TEST(PartyActorObserver, TheAuraRisesOverTheLearnerThenItRests) {
    Battle b;
    PartyActor& p = b.member(0, 2);
    p.head.screen_x = 100;
    p.head.screen_y = 120;
    b.set_state(0, MEMBER_OBSERVER);
    b.frame();
    int aura = task_of_type(5);
    ASSERT_GE(aura, 0);
    EXPECT_EQ(g_battle_tasks[aura].owner, OWNER_PARTY + 0);
    // The aura is placed from the member's screen position, 8 to the left and 50 up: (100, 120)
    // gives (92, 70).
    EXPECT_EQ(g_battle_tasks[aura].head.screen_x, 100 - 8);
    EXPECT_EQ(g_battle_tasks[aura].head.screen_y, 120 - 50);
    b.frame();
    // The member rests in the second frame; it does not wait for the aura's task to end.
    EXPECT_EQ(p.head.mode, MEMBER_REST);
}

}  // namespace
