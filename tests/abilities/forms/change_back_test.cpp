// Launcher 108, ability 217's change back: the member goes into the change back of a member whose
// form ends (reaction 6, 4, 4) and the action ends; the member is busy until it rests again in
// its own form, with its form bits clear.
#include <gtest/gtest.h>

#include "battle/actors/party_actors.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/menus/dragon_menu.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/effect_start.h"
#include "core/media/palettes.h"
#include "field/party/party_actor.h"
#include "support/kits/battle_harness.h"

namespace {

TEST(ChangeBack, ADragonFormMemberEndsTheActionAndRestsInItsOwnForm) {
    BattleHarness h;
    h.member_models();
    sys_reset_palette_effects();
    h.member(0, 3, 60, 80);
    PartyActor& p = g_party_actors[0];
    p.head.mode = MEMBER_WAIT;
    p.head.x = 4 * 0x10000;
    p.head.z = 8 * 0x10000;
    p.palette_slot = 255;
    g_party_snapshot[0] = p;
    g_party_snapshot[0].character.hp = 70;
    p.flag_word |= MEMBER_DRAGON_FORM | 0x4;
    g_dragon_members = 0x1;
    g_battle_phase = 3;
    g_battle_busy = 0;
    g_battle_flags = BF_RELEASE;
    g_action_actor = 0;
    g_battle_target = 0;
    btl_start_ability_effect(217, &p.head);
    int done = -1, rest = -1;
    for (int f = 0; f < 400 && rest < 0; f++) {
        btl_party_actors_update();
        btl_tasks_run();
        if (done < 0 && (g_battle_flags & BF_ACTION_DONE)) done = f;
        if (done >= 0 && !(g_battle_busy & 1) && p.head.mode == MEMBER_REST) rest = f;
    }
    ASSERT_GE(done, 0) << "the done bit";
    ASSERT_GE(rest, 0) << "the member rests again";
    EXPECT_EQ(p.flag_word & 0x30006u, 0u) << "its form bits";
    EXPECT_EQ(p.character.hp, 70) << "restored from the copy taken before the form";
    EXPECT_FALSE(p.head.flags & OBJ_HIDDEN);
    EXPECT_EQ(g_dragon_members, 0);
}

}  // namespace
