// Abilities 10, 23, 24 and 25: the target's colours flash up and down; no tasks. Only the single
// target record is tinted, also under a group code, while the whole code is marked.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "core/media/palettes.h"
#include "platform/dispatch.h"

static ObjectHead& self() { return *g_current_object; }

// The slot in param falls by 1 per frame for the 16 frames it rose.
static void flash_down() {
    ObjectHead& h = self();
    abl_palette_slot_add(task_children(h), -1, -1, -1);
    if (--task_timer(h) != 0) return;
    sys_stop_object_palette_effects(g_battle_target_record);
    abl_attach_combatant_tint(g_battle_target);
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_010_start,       // 0
    abl_state_palette_slot_up,  // 1
    flash_down,                 // 2
    btl_task_finish_mark,       // 3
};

void abl_launch_010() { dispatch(k_launcher_states, task_state(self())); }
