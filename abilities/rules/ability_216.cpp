// Ability 216, the steal command: no picture; the launcher rolls the steal (the one roll of
// abl_steal_attempt, for a party actor only), and the battle message window reports the outcome
// until a button closes it. The target is not marked.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/rules/rules.h"
#include "battle/display/captions.h"
#include "core/ui/message_window.h"
#include "platform/dispatch.h"

static ObjectHead& self() { return *g_current_object; }

static void abl_launch_216_start() {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, true);
    task_children(h) = 0;
    task_state(h)++;
}

static void abl_launch_216_steal() {
    const AblStealOutcome out = abl_steal_attempt(true);
    if (out.text == ABL_STEAL_TAKEN)
        abl_set_item_name_string(static_cast<uint8_t>(out.item), static_cast<uint8_t>(out.item >> 8));
    btl_queue_message(1, 255, sys_system_text(out.text));
    task_state(self())++;
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_216_start,             // 0
    abl_launch_216_steal,             // 1
    abl_launch_finish_when_msg_idle,  // 2
};

void abl_launch_216() { dispatch(k_launcher_states, task_state(self())); }
