// Ability 55: six swirling textured cones rise about the target inside the launcher's red glow
// and over its ground shadow; the glow and the shadow shrink as the cones end.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/flames/flames.h"
#include "platform/dispatch.h"

static ObjectHead& self() { return *g_current_object; }

static void launch_start() { abl_cone_launch_start(52); }

static const BattleTaskFn k_launcher_states[] = {
    launch_start,              // 0
    abl_state_count_up_to_16,  // 1
    abl_launch_055_finish,     // 2
};

void abl_launch_055() {
    dispatch(k_launcher_states, task_state(self()));
    abl_cone_launcher_draw();
}

// Type 52: a cone subtracted from the scene.
void abl_effect_052() { abl_cone_run(0x55, 2); }
