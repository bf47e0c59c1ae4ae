// Ability 91 (and 193): the cone family of ability 55 with cones that add light.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/flames/flames.h"
#include "platform/dispatch.h"

static ObjectHead& self() { return *g_current_object; }

void abl_launch_091_start() { abl_cone_launch_start(22); }

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_091_start,      // 0
    abl_state_count_up_to_16,  // 1
    abl_launch_055_finish,     // 2
};

void abl_launch_091() {
    dispatch(k_launcher_states, task_state(self()));
    abl_cone_launcher_draw();
}

// Type 22: the same cone, additive.
void abl_effect_022() { abl_cone_run(0x35, 1); }
