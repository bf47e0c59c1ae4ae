// Formation 16: two enemies that cannot fall (species 14 and 15) and a third (species 18) that
// waits its turns, strikes one of them and walks off, then shows itself as party member 1.
#include "battle/display/battle_windows.h"
#include "battle/display/captions.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "battle/scripted/scripted.h"
#include "battle/actors/enemy_setup.h"
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "core/ui/message_window.h"
#include "field/actors/field_actor.h"
#include "field/objects/animation.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "platform/random.h"

namespace {

// Plays a short scene through the enemies' own turns, with the bits of g_battle_script_work as its
// memory. A countdown set at the start delays species 18's strike, and the strike unlocks the
// lines of the other two. Those two then wait on each other's bits: 15 reports low HP, 14 leaves,
// and 15 follows. The victory hook leaves a value in g_script_scratch[0] that the tear-down hook
// reads, so it has to run first.
enum : uint8_t {
    WORK_STRUCK = 0x01,       // species 18 has struck: it walks off next
    WORK_TOLD_14 = 0x02,
    WORK_TOLD_15 = 0x04,
    WORK_LOW = 0x08,          // one of the pair is at low HP
    WORK_TOLD_LOW = 0x10,
    WORK_14_LEAVES = 0x20,
    WORK_SHOWN = 0x40,        // species 18 showed itself
};
constexpr uint8_t OVER_VICTORY = 0x02;
constexpr uint8_t TAKEN_SCRATCH = 0x14;

uint8_t& work() { return g_battle_script_work; }

// The enemy record becomes party member 1's battle model, with the member's name announced.
void reveal(EnemyCombatant& e) {
    btl_open_centre_caption_window();
    btl_name_member(1);
    // Both callers reveal only while WORK_SHOWN is clear, so the caption and the model change
    // happen once.
    btl_open_caption(2, 0, 0, 45, sys_system_text(37));
    g_script_counters.countdown = 0;
    ObjectHead* saved = g_current_object;
    // The model and animation calls act on the current object, so the enemy's head stands in for
    // the party actor until the old pointer is restored.
    g_current_object = &e.head;
    fld_init_party_actor_model(1, 1);
    e.head.layer = 4;
    e.animation_table = 0;  // the party form plays its own animations
    fld_set_animation(static_cast<uint8_t>((e.head.facing & 3) + 4));
    g_current_object = saved;
    work() |= WORK_SHOWN;
}

}  // namespace

// Masking with 2 leaves 0 or 2, so the countdown starts at 8 or 10, never 9.
void btl_f16_setup() { g_script_counters.countdown = static_cast<uint8_t>((plat_rand() & 2) + 8); }

void btl_f16_species18_chosen() {
    if (g_battle_formation != 16) return;
    // The struck bit is tested first, because the countdown is still 0 after the strike and the
    // last branch would otherwise strike again.
    if (work() & WORK_STRUCK) {
        g_action_kind = ACTION_RUN_AWAY;  // it walks off
    } else if (g_script_counters.countdown != 0) {
        g_action_kind = 0;
        // Each idle turn uses up one count: starting from 8, eight turns pass and the ninth is the
        // strike.
        g_script_counters.countdown--;
    } else {
        g_action_kind = ACTION_ATTACK;
        // Id 4 is enemy slot 1, since enemy ids start at 3.
        g_battle_target = 4;
        g_turn_index--;  // and acts again at once
        work() |= WORK_STRUCK;
    }
}

void btl_f16_species18_hit() {
    // A hit reveals species 18 only once the countdown has run out. Point 2 of btl_f16_flow tests
    // the same two conditions, so whichever comes first does the reveal.
    if (g_battle_formation != 16 || (work() & WORK_SHOWN) || g_script_counters.countdown != 0) return;
    reveal(*g_enemy_current);
}

void btl_f16_species14_chosen() {
    if (g_battle_formation != 16) return;
    if ((work() & WORK_STRUCK) && !(work() & WORK_TOLD_14)) {
        g_action_kind = 0;
        btl_script_area_message(38);
        work() |= WORK_TOLD_14;
    } else if ((work() & WORK_TOLD_LOW) && !(work() & WORK_14_LEAVES)) {
        g_action_kind = ACTION_RUN_AWAY;
        btl_script_area_message(41);
        work() |= WORK_14_LEAVES;
    }
}

void btl_f16_species15_chosen() {
    if (g_battle_formation != 16 || !(work() & WORK_STRUCK)) return;
    if (!(work() & WORK_TOLD_15)) {
        g_action_kind = 0;
        btl_script_area_message(37);
        work() |= WORK_TOLD_15;
    } else if ((work() & WORK_LOW) && !(work() & WORK_TOLD_LOW)) {
        g_action_kind = 0;
        btl_script_area_message(40);
        work() |= WORK_TOLD_LOW;
    } else if (work() & WORK_14_LEAVES) {
        g_action_kind = ACTION_RUN_AWAY;
        btl_script_area_message(42);
    }
}

uint8_t btl_f16_flow(uint8_t point) {
    switch (point) {
    case 0:
        // The bit is latched: healing the enemy later doesn't clear it.
        if ((g_enemy_combatants[0].status | g_enemy_combatants[1].status) & STATUS_LOW_HP) work() |= WORK_LOW;
        break;
    case 1:
        if (g_action_actor == 0 && g_battle_target == TARGET_ENEMIES && !(work() & WORK_STRUCK)) {
            g_action_kind = 0;  // nothing happens
            btl_script_area_message(39);
        }
        break;
    case 2:
        if (!(work() & WORK_SHOWN) && g_script_counters.countdown == 0) reveal(g_enemy_combatants[2]);
        break;
    default:
        break;
    }
    return 0;
}

void btl_f16_victory() {
    if (g_battle_over & OVER_VICTORY) {
        // Experience counts slots 0 and 1 alone; species 18 in slot 2 adds nothing.
        g_battle_exp_total = g_enemy_combatants[0].experience + g_enemy_combatants[1].experience;
        g_script_scratch[0] = TAKEN_SCRATCH;
        btl_end_battle_1();
    } else {
        // If the party form was put on slot 2, a sprite sheet and animation are set again before
        // the battle ends.
        if (work() & WORK_SHOWN) {
            EnemyCombatant& e = g_enemy_combatants[2];
            ObjectHead* saved = g_current_object;
            g_current_object = &e.head;
            fld_set_sprite_sheet(0xF9);
            e.head.draw_flags &= static_cast<uint8_t>(~DRAW_SPRITE_DATA);
            e.head.variant = 1;
            fld_set_animation(1);
            g_current_object = saved;
        }
        g_script_scratch[0] = 0x50;
        btl_end_battle_3();
    }
    g_player_flags &= static_cast<uint16_t>(~0x80);
    g_current_music = 0x31;
}

void btl_f16_teardown() {
    if (!(g_battle_over & OVER_VICTORY)) {
        // Once species 18 has struck, field enemy 2 is not shown here.
        if (!(work() & WORK_STRUCK)) {
            if (FieldActor* a = btl_field_enemy_actor(2)) {
                btl_show_field_enemy_actor(2);
                ObjectHead* saved = g_current_object;
                g_current_object = &a->head;
                fld_set_sprite_sheet(0xF9);
                a->head.draw_flags &= static_cast<uint8_t>(~DRAW_SPRITE_DATA);
                a->head.variant = 1;
                if (work() & WORK_SHOWN)
                    fld_set_animation(1);
                else
                    fld_set_animation_at(5, 4);
                g_current_object = saved;
            }
        }
        // Runs for 1 and then 0; the unsigned counter wraps from 0 to 0xFF, which ends the loop.
        for (uint8_t k = 1; k != 0xFF; k--) {
            FieldEnemyShow how;
            how.sheet = k == 1 ? 0xEF : 0xEE;
            how.animation = 0;
            how.frames_from = k;
            btl_show_field_enemy(k, how);
        }
    }
    fld_call_module_party_preset(1);
    // Set after the preset call, so the hidden bit is applied to the party as the preset leaves
    // it.
    g_party_actors[1].head.flags |= OBJ_HIDDEN;
    // A victory left 0x14 and gives cast 6; the other ending left 0x50 and gives cast 7.
    btl_set_end_cast(g_script_scratch[0] == TAKEN_SCRATCH ? 6 : 7);
}
