// Ability 119: a copy of the caster strikes twice in its place, waiting out the target's
// reaction between the blows; it signals its launcher by writing 255 into the launcher's count.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/caster_copies/caster_copies.h"
#include "battle/flow/battle_state.h"
#include "platform/dispatch.h"

static ObjectHead& self() { return *g_current_object; }

// ---------------------------------------------------------------------------------------------
// Launcher 54

static void launch_start() {
    abl_launch_from_caster(12, 2);
    abl_hide_caster_for(abl_spawn_strike_copy(4, true));
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,               // 0
    abl_launch_wait_wrap_show,  // 1
    btl_task_finish,            // 2: the copy marked the targets
};

void abl_launch_119() { dispatch(k_launcher_states, task_state(self())); }

void abl_effect_031_two_blows() { abl_copy_blow_series(2); }
