// The victory and tear-down hooks the scripted formations share.
#include "battle/actors/enemy_setup.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "battle/scripted/scripted.h"
#include "core/data/game_state.h"
#include "core/flow/transitions.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "field/actors/field_actor.h"
#include "field/objects/animation.h"
#include "field/party/party_actor.h"

namespace {

// Supplies the endings, poses and field enemy displays that the formations' hooks are built from.
// The endings read g_battle_over, store the scene's next position and finish through one of the
// btl_end_battle functions. Helpers that set sprites or animations work on g_current_object, so
// they point it at their actor and put the old value back afterwards.
constexpr uint8_t OVER_VICTORY = 0x02;
constexpr uint8_t OVER_DEFEATED = 0x01;
constexpr uint8_t MODE_END_CAST = 0x80;
// A posing member's sequence copy: one block per party actor slot.
constexpr uint32_t POSE_COPY_SIZE = 0x1800;

}  // namespace

ScriptCounters g_script_counters;

// The value is stored before the ending runs, and without the victory bit g_script_scratch keeps
// what it held.
void btl_scratch_victory(uint8_t n) {
    if (g_battle_over & OVER_VICTORY) {
        g_script_scratch[0] = n;
        btl_end_battle_1();
    } else {
        btl_end_battle_2();
    }
}

void btl_substep_victory(uint8_t n) {
    if (g_battle_over & OVER_VICTORY) {
        g_scene_substep = n;
        btl_end_battle_1();
    } else {
        btl_end_battle_2();
    }
}

void btl_story_continue(void (*fallback)()) {
    // Tests the defeat bit, not the victory bit, so a battle stopped by a script also advances the
    // substep. After a defeat a null fallback leaves the scene where it was.
    if (!(g_battle_over & OVER_DEFEATED))
        g_scene_substep++;
    else if (fallback)
        fallback();
    btl_end_battle_3();
}

void btl_party_posing() {
    ObjectHead* saved = g_current_object;
    for (int i = 0; i < PARTY_COMBATANTS; i++) {
        PartyActor& p = g_party_actors[i];
        if (!(p.head.flags & OBJ_ACTIVE)) continue;
        // Posing members leave the turn order, so no queued turn is left to them.
        btl_remove_from_turn_order(i);
        const uint8_t facing = p.head.facing & 3;
        g_current_object = &p.head;
        // Facing 0 to 3 picks one of four neighbouring animations: facing 2 gives 6 for a standing
        // member and 30 for one who is out.
        fld_set_animation_copy(static_cast<uint8_t>(facing + (btl_combatant_is_out(i) ? 28 : 4)), g_sequence_copies, POSE_COPY_SIZE);
    }
    g_current_object = saved;
}

void btl_set_end_cast(uint8_t n) {
    g_battle_return_cast = n;
    g_battle_mode_flags |= MODE_END_CAST;
}

void btl_script_area_message(uint16_t n) {
    g_menu_start_layer = 2;
    sys_show_area_message(n);
}

void btl_show_field_enemy(uint8_t k, const FieldEnemyShow& how) {
    FieldActor* a = btl_field_enemy_actor(k);
    if (!a) return;
    // A slot number outside the enemy range, such as -1, yields null, and the matching copy is
    // skipped.
    auto slot = [](int n) -> const ObjectHead* {
        return n >= 0 && n < ENEMY_COMBATANTS ? &g_enemy_combatants[n].head : nullptr;
    };
    if (const ObjectHead* from = slot(how.position_from)) btl_copy_to_field_enemy_actor(k, from, 1);
    btl_show_field_enemy_actor(k);
    ObjectHead* saved = g_current_object;
    g_current_object = &a->head;
    if (how.sheet >= 0) fld_set_sprite_sheet(static_cast<uint16_t>(how.sheet));
    if (how.mirror >= 0) a->head.variant = static_cast<uint8_t>(how.mirror);
    if (how.unscaled) a->head.model_flag = 0;
    if (how.animation >= 0) fld_set_animation(static_cast<uint8_t>(how.animation));
    // Copied after fld_set_animation, so the animation just started takes up the combatant's place
    // in its sequence.
    if (const ObjectHead* from = slot(how.frames_from)) {
        a->head.sequence_position = from->sequence_position;
        a->head.frame = from->frame;
    }
    g_current_object = saved;
}

void btl_hold_and_fade() {
    g_battle_flags |= BF_HOLD;
    sys_start_fade(4);
}
