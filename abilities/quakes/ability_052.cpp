// Ability 52: nine sprite bursts pop up on the target one after another, 9 frames apart; the
// targets are marked 46 frames after the last whether or not it still plays.
#include <iterator>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "core/media/sound_driver.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/random.h"

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t BURST_TYPE = 80;
constexpr uint32_t BURST_MODEL_TABLE = 0xC2800;

// ---------------------------------------------------------------------------------------------
// Launcher 107: timer counts the bursts down (8..0), counter the frames to the next one

static void launch_start() {
    ObjectHead& h = self();
    task_timer(h) = 8;
    task_counter(h) = 4;
    task_state(h) = 1;
}

static void spawn_burst() {
    ObjectHead& h = self();
    BattleTask* t = abl_spawn_effect_uncounted(BURST_TYPE);
    if (!t) return;
    const ObjectHead* target = abl_aim_record();
    ObjectHead& b = t->head;
    b.screen_x = static_cast<int16_t>(target->screen_x + (plat_rand() & 15));
    b.screen_y = static_cast<int16_t>(target->screen_y - (plat_rand() & 31));
    b.depth_key = target->depth_key;
    task_timer(b) = task_timer(h);
}

static void launch_bursts() {
    ObjectHead& h = self();
    if (task_counter(h)-- != 0) return;
    spawn_burst();
    if (task_timer(h)-- != 0) {
        task_counter(h) = 8;
        return;
    }
    task_counter(h) = 45;
    task_state(h) = 2;
}

static void launch_mark() {
    if (task_counter(self())-- == 0) btl_task_finish_mark();
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,   // 0
    launch_bursts,  // 1
    launch_mark,    // 2
};

void abl_launch_052() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// One burst (type 80): a screen-space sprite of the module's set, its sound by its number

static void burst_start() {
    ObjectHead& h = self();
    abl_sprite_setup({180, 0, 0, 4, 0, 0, 0, false, task_scale_mode(h)});
    h.layer = 0;
    h.draw_flags = DRAW_SCREEN_SPACE | DRAW_UPPER_CLUTS;
    const uint8_t n = task_timer(h);
    sys_play_se(n == 0 ? 258 : (n & 1) ? 257 : 256);
    fld_set_animation(5);
    task_sub_state(h)++;
}

static const BattleTaskFn k_burst_steps[] = {
    burst_start,                    // 0
    abl_state_animate_screen_once,  // 1
    abl_effect_end,                 // 2
};

void abl_effect_080() {
    abl_run_with_model_table(BURST_MODEL_TABLE, k_burst_steps, std::size(k_burst_steps));
    if (self().flags & OBJ_ACTIVE) fld_queue_sprite();
}
