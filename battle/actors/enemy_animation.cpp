/*
 * Chooses and steps enemy battle animations. The enemy's own table and the object's facing turn a
 * small index into an animation number and a mirror choice. The two by-id forms borrow
 * g_enemy_current, one of them g_current_object as well, and put the old values back. The stepping
 * pair answers true for an enemy that may not move, so code waiting for an animation to end is not
 * held up.
 */
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "battle/actors/enemy_actions.h"
#include "battle/actors/enemy_behaviour.h"
#include "battle/actors/enemy_records.h"
#include "field/objects/animation.h"
#include "field/objects/object_head.h"

void btl_enemy_play_animation(uint8_t index) {
    if (!g_enemy_current || !g_current_object) return;
    unsigned facing = g_current_object->facing & 7;
    if (facing > 3) return;
    uint32_t table = g_enemy_current->animation_table;
    // No table, or one that lies outside the data image, plays nothing.
    if (table == 0 || !btl_enemy_table_holds(table, index + (facing >= 2 ? 1u : 0u))) return;
    uint8_t entry = btl_enemy_table_u8(table, index + (facing >= 2 ? 1u : 0u));
    fld_set_animation_if_new(entry & 0x7F);
    bool high = (entry & 0x80) != 0;
    // Odd facings flip the mirror bit: index 4 with facing 3 reads byte 5, and an entry of 0x85
    // gives animation 5, variant 0; facing 2 gives variant 1.
    g_current_object->variant = (facing & 1) ? !high : high;
}

// Leaves g_current_object as it is, so it must already be the object to animate.
void btl_enemy_play_animation_by_id(uint8_t id, uint8_t index) {
    if (!btl_is_enemy(id)) return;
    EnemyCombatant* saved = g_enemy_current;
    g_enemy_current = &g_enemy_combatants[id - 3];
    btl_enemy_play_animation(index);
    g_enemy_current = saved;
}

uint8_t btl_enemy_play_animation_as_current(uint8_t id, uint8_t index) {
    if (!btl_is_enemy(id)) return 0;
    EnemyCombatant* saved = g_enemy_current;
    ObjectHead* saved_object = g_current_object;
    g_enemy_current = &g_enemy_combatants[id - 3];
    g_current_object = &g_enemy_current->head;
    btl_enemy_play_animation(index);
    g_enemy_current = saved;
    g_current_object = saved_object;
    return 0;
}

static bool held_still() {
    const EnemyCombatant* e = g_enemy_current;
    if (!e) return true;
    return (e->status & (STATUS_0004 | STATUS_0040)) || (g_exclusive_rounds != 0 && !(e->flags & 0x10));
}

bool btl_enemy_advance_animation() { return held_still() ? true : fld_advance_animation(); }
bool btl_enemy_advance_animation_once() { return held_still() ? true : fld_advance_animation_once(); }
