// Abilities 223/224: the streaks and the wash, 224 through colour-table column 16. Ability 225:
// the backdrop that moves the actor and the targets in front of it and back, and the three stat
// changes per target after the sprites, shown by labels stacked 5 frames and 12 pixels apart.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "abilities/ability_framework.h"
#include "abilities/blessings/blessings.h"
#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/ability_record.h"
#include "field/party/party_actor.h"
#include "platform/packets.h"
#include "support/kits/ability_bench.h"

namespace {

// Plays launchers 137 and 140 frame by frame on a bench and checks what they draw, which modifiers
// they change and when. The streak test reads each frame's packet lines directly. The other tests
// go through Blessing, whose constructor sets the scene and whose run() notes frames, layers and
// labels as the action plays, because the end state alone does not show them. A test's own changes
// to the globals go between the constructor and the start of the launcher.
int count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    // A backward search from position 0 can match at the start of the line and nowhere else, so
    // this is a starts-with test; the bool adds 1 or 0.
    for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
}

// The buffer is a reference to an array so that sizeof gives 16 and not the size of a pointer.
void hex_word(uint16_t w, char (&buf)[16]) { std::snprintf(buf, sizeof buf, "0x%04X", w); }

TEST(WindStreaks, TheStreaksSweepInSixGroupsAnd224DrawsThemThroughColumn16) {
    for (uint16_t ability : {uint16_t(223), uint16_t(224)}) {
        AbilityBench b;
        b.member(0, 0);
        b.enemy(0);
        b.look_down_at(4, 9);
        b.start_launcher(137, 0, 3, ability);
        char want[16], other[16];
        // Column 0 is expected for 223 and column 16 for 224, written as the packet text writes it
        // so that the two compare as strings.
        hex_word(plat_clut_word(ability == 223 ? 0 : 16, 506), want);
        hex_word(plat_clut_word(ability == 223 ? 16 : 0, 506), other);
        int most = 0, washes = 0;
        while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 400) {
            b.frame();
            int streaks = 0;
            for (const std::string& l : b.packets) {
                if (l.rfind("L3 textured_quad semi", 0) != 0) continue;
                streaks++;
                EXPECT_NE(l.find(std::string("clut=") + want), std::string::npos) << l;
            }
            most = std::max(most, streaks);
            washes += count_prefix(b.packets, "L2 gouraud_quad semi") == 1;
        }
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
        // Eight streaks of a group at once, never all 48.
        EXPECT_GE(most, 8);
        EXPECT_LT(most, 48);
        EXPECT_GT(washes, 100);
        // Both lists hold frame numbers: the target must be marked in the very frame the action
        // ends.
        EXPECT_EQ(b.frames_of("mark 3"), b.frames_of("done"));
        EXPECT_TRUE(g_battle_flags & BF_NO_HIT_SPARK);
        EXPECT_TRUE(b.run_until_idle(30));
    }
}

struct Label {
    int frame, combatant, label, screen_y;
};

struct Blessing {
    AbilityBench b;
    std::vector<Label> labels;
    // -1 means not seen yet. last_sprite is overwritten while the pool has a live entry and so
    // ends on the last such frame; first_change is set once and then kept.
    int last_sprite = -1, first_change = -1, front_frames = 0;
    Blessing() {
        b.member(0, 0);
        b.member(1, 1);
        b.enemy(0);
        b.enemy(1);
        b.look_down_at(4, 9);
        b.battle.ability(225).power = 4;
        // 0x40 is bit 6, which is why the resisting enemy gets its level in attribute_levels[6] on
        // the next line.
        b.battle.ability(225).element_flags = 0x40;
        g_enemy_combatants[1].stats.attribute_levels[6] = 6;  // always resists
    }
    void run(uint8_t target) {
        b.start_launcher(140, 0, target, 225);
        std::map<BattleTask*, bool> placed;
        while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 600) {
            b.frame();
            if (abl_pool_live(g_abl_pool_225, ABL_POOL_225_COUNT) > 0) last_sprite = b.frames_run;
            if (first_change < 0)
                for (const PartyActor& p : g_party_actors)
                    if (p.stat_modifiers[1] != 0) first_change = b.frames_run;
            if (first_change < 0 && g_enemy_combatants[0].modifiers[1] != 0) first_change = b.frames_run;
            front_frames += g_party_actors[0].head.layer == 2;
            for (BattleTask* t : b.effects(2)) {
                // A task still in state 0 is passed over without being entered as placed, so it is
                // looked at again next frame and its screen_y is read once it has left that state.
                if (task_state(t->head) == 0 || placed[t]) continue;
                placed[t] = true;
                labels.push_back({b.frames_run, task_children(t->head), task_parameter(t->head), t->head.screen_y});
            }
        }
        EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    }
    std::vector<Label> of(int combatant) const {
        std::vector<Label> out;
        for (const Label& l : labels)
            if (l.combatant == combatant) out.push_back(l);
        return out;
    }
};

TEST(StatBlessing, ThreeChangesPerTargetAfterTheSpritesWithStackedLabels) {
    Blessing s;
    s.run(TARGET_ENEMIES);
    EXPECT_GT(s.first_change, s.last_sprite);
    const EnemyCombatant& e0 = g_enemy_combatants[0];
    EXPECT_EQ(e0.modifiers[1], 4);
    EXPECT_EQ(e0.modifiers[2], 4);
    EXPECT_EQ(e0.modifiers[0], 4);
    EXPECT_EQ(e0.modifiers[3], 0);
    for (int i = 0; i < 8; i++) EXPECT_EQ(g_enemy_combatants[1].modifiers[i], 0);
    for (int id : {3, 4}) {
        const std::vector<Label> rows = s.of(id);
        ASSERT_EQ(rows.size(), 3u) << id;
        for (int k = 0; k < 3; k++) {
            // Enemy 0 shows labels 4, 5 and 6 in turn; enemy 1 resists and shows 8 three times, so
            // it too gets a full stack.
            EXPECT_EQ(rows[k].label, id == 3 ? 4 + k : 8) << id << " " << k;
            EXPECT_EQ(rows[k].frame - rows[0].frame, 5 * k);
            // The first row is the lowest: with it at y 100, the next two stand at 88 and 76.
            EXPECT_EQ(rows[0].screen_y - rows[k].screen_y, 12 * k);
        }
    }
    ASSERT_EQ(s.b.frames_of("mark 3").size(), 1u);
    EXPECT_GT(s.b.frames_of("mark 3")[0], s.labels.back().frame);
    EXPECT_TRUE(s.b.run_until_idle(30));
}

// A single code blesses that combatant alone, as the hit goes by (a member, or an enemy).
TEST(StatBlessing, ASingleTargetMeansThatCombatantAlone) {
    for (uint8_t target : {uint8_t{1}, uint8_t{3}}) {
        SCOPED_TRACE(int(target));
        Blessing s;
        s.b.member(2, 2);
        s.run(target);
        // Enemy 1 would show label 8 even though it resists, so having no rows proves it was
        // passed over and not merely left unchanged.
        for (int id : {0, 1, 2, 3, 4}) EXPECT_EQ(s.of(id).size(), id == target ? 3u : 0u) << id;
        for (int m = 0; m < 3; m++) EXPECT_EQ(g_party_actors[m].stat_modifiers[2], m == target ? 4 : 0) << m;
        EXPECT_EQ(g_enemy_combatants[0].modifiers[2], target == 3 ? 4 : 0);
    }
}

TEST(StatBlessing, TheActorAndTargetsStandBeforeTheBackdropAndGoBackToLayer4) {
    Blessing s;
    g_party_actors[1].head.layer = 5;  // not the actor nor a target
    s.run(TARGET_ENEMIES);
    EXPECT_GT(s.front_frames, 16);
    for (const ObjectHead* h : {&g_party_actors[0].head, &g_enemy_combatants[0].head, &g_enemy_combatants[1].head})
        EXPECT_EQ(h->layer, 4);
    EXPECT_EQ(g_party_actors[1].head.layer, 5);
}

TEST(StatBlessing, TheBackdropIsInLayer3OrInLayer7InFormation55) {
    for (uint8_t formation : {uint8_t(0), uint8_t(55)}) {
        Blessing s;
        g_battle_formation = formation;
        s.b.start_launcher(140, 0, TARGET_ENEMIES, 225);
        int enemy_layer = 0;
        for (int i = 0; i < 30; i++) {
            s.b.frame();
            // Overwritten each frame, so the value checked belongs to the 30th, like the packets
            // counted below.
            enemy_layer = g_enemy_combatants[0].head.layer;
        }
        const std::string layer = formation == 55 ? "L7 " : "L3 ";
        EXPECT_EQ(count_prefix(s.b.packets, layer + "flat_quad"), 1) << int(formation);
        // Four spots of 32 triangles and 32 quads each.
        EXPECT_EQ(count_prefix(s.b.packets, layer + "gouraud_triangle semi"), 4 * 32);
        EXPECT_EQ(count_prefix(s.b.packets, layer + "gouraud_quad semi"), 4 * 32);
        EXPECT_EQ(enemy_layer, 2);
        // The formation is a global and EXPECT does not leave the loop, so it is put back for
        // whatever runs next.
        g_battle_formation = 0;
    }
}

}  // namespace
