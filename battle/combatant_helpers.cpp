/*
 * Answers whether a combatant is out, keeps the busy bits, one per id, in g_battle_busy, and
 * spawns the status icons. An icon takes its owner and position from g_current_object, so the loop
 * over the combatants switches that pointer for each one and puts it back at the end.
 */
#include "battle/battle_rules.h"
#include "battle/battle_state.h"
#include "battle/battle_tasks.h"
#include "battle/combatants.h"

bool btl_combatant_is_out(int id) {
    ObjectHead* h = btl_combatant_head(id);
    if (!h || !(h->flags & OBJ_ACTIVE)) return true;
    return (*btl_combatant(id).status & STATUS_OUT) != 0;
}

void btl_set_busy(int id) {
    // Ids outside 0 to 15 have no bit in the 16-bit mask and are ignored.
    if (id >= 0 && id < 16) g_battle_busy |= static_cast<uint16_t>(1u << id);
}

void btl_clear_busy(int id) {
    if (id >= 0 && id < 16) g_battle_busy &= static_cast<uint16_t>(~(1u << id));
}

void btl_spawn_status_icon() {
    uint8_t slot = btl_task_spawn(TASK_SPRITE, 6);
    if (slot == TASK_NONE) return;
    BattleTask& t = g_battle_tasks[slot];
    t.owner = btl_owner_code(g_current_object);
    task_timer(t.head) = 0;
    t.head.x = g_current_object->x;
    t.head.z = g_current_object->z;
    t.head.height = g_current_object->height;
}

void btl_spawn_status_icons() {
    // Slots 0..10 belong to combatants 0..10 for the whole battle.
    ObjectHead* saved = g_current_object;
    for (int id = 0; id < COMBATANT_COUNT; id++) {
        ObjectHead* h = btl_combatant_head(id);
        if (h->flags & OBJ_ACTIVE) {
            g_current_object = h;
            btl_spawn_status_icon();
        } else {
            // A type 0 task takes the absent combatant's turn, so that later icons keep slots
            // equal to their ids.
            btl_task_spawn(TASK_SPRITE, 0);
        }
    }
    g_current_object = saved;
}
