// Ability 58: a ground ring spreads from the caster for 48 frames; every live combatant it reaches
// but the caster gets two pulses from the launcher's private pool, enemies tested before the
// party. When the ring and the pulses are gone a system message is shown, and the targets are
// marked once the message window is idle.
#include "abilities/ground/ability_058.h"

#include <cstring>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/ground/ground_drawing.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/sound_driver.h"
#include "core/ui/message_window.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"

BattleTask g_abl_pulse_pool[ABL_PULSE_COUNT];
uint8_t g_abl_ring_reached[11];

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t RING_TYPE = 63;
constexpr uint8_t REACHED = 255;
constexpr int RING_LAST_RADIUS = 1537;  // the ring stops once it has reached this
constexpr uint16_t MESSAGE_TEXT = 20;

// ---------------------------------------------------------------------------------------------
// The pulses (the private pool): param the combatant, vel_x the radius, aux_a its growth,
// counter the brightness

static uint8_t abl_058_pulse_alloc() {
    BattleTask* r = abl_pool_take_sibling(g_abl_pulse_pool, ABL_PULSE_COUNT);
    return r ? static_cast<uint8_t>(r - g_abl_pulse_pool) : TASK_NONE;
}

static void abl_058_pulse_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    abl_place_at(btl_combatant_head(task_children(h)), false);
    h.velocity_x = 16;
    h.carrier = 16;
    task_counter(h) = 16;
    task_sub_state(h) = static_cast<uint8_t>(task_sub_state(h) + 2);
}

static void abl_058_pulse_fade() {
    ObjectHead& h = self();
    h.velocity_x += h.carrier;
    if (g_frame_counter & 1) {
        h.carrier--;
        task_counter(h)--;
    }
    if (task_counter(h) != 0) return;
    abl_owner_child_ended();
    abl_clear_current_task();
}

static const BattleTaskFn k_pulse_steps[] = {
    abl_058_pulse_start,  // 0
    abl_nop,              // 1: the start skips it
    abl_058_pulse_fade,   // 2
};

static void abl_058_pulse_draw() {
    ObjectHead& h = self();
    abl_draw_glow_ring(16, 256, h.velocity_x + 64, h.velocity_x, static_cast<uint8_t>(task_counter(h) * 6));
}

static void abl_058_pulse() {
    dispatch(k_pulse_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    abl_set_current_matrix();
    abl_058_pulse_draw();
    plat_geo_pop_matrix();
}

static const BattleTaskFn k_pulse_states[] = {abl_058_pulse};

static void abl_058_pulse_run() { dispatch(k_pulse_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Launcher 82

static void abl_launch_058_start() {
    ObjectHead& h = self();
    abl_pool_clear(g_abl_pulse_pool, ABL_PULSE_COUNT);
    std::memset(g_abl_ring_reached, 0, sizeof g_abl_ring_reached);
    abl_place_at(abl_caster(), true);
    task_children(h) = 0;
    task_state(h)++;
    abl_spawn_effect(RING_TYPE);
    sys_play_se(256);
}

static void abl_launch_058_message() {
    if (task_children(self()) != 0) return;
    btl_queue_message(1, 60, sys_system_text(MESSAGE_TEXT));
    task_state(self())++;
}

static void abl_launch_058_finish() {
    if (g_battle_message_busy == 0) btl_task_finish_mark();
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_058_start,    // 0
    abl_launch_058_message,  // 1
    abl_launch_058_finish,   // 2
};

void abl_launch_058() {
    dispatch(k_launcher_states, task_state(self()));
    abl_pool_run(g_abl_pulse_pool, ABL_PULSE_COUNT, abl_058_pulse_run);
}

// ---------------------------------------------------------------------------------------------
// The ring (type 63): vel_x its radius in 1/128 cell

static void abl_effect_063_ring_start() {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, true);
    h.velocity_x = 8;
    task_sub_state(h)++;
}

// Two pulses for a combatant the ring has reached, a frame and 13 frames on.
static void start_pulses(uint8_t id) {
    static const uint8_t k_delays[2] = {1, 13};
    for (uint8_t delay : k_delays) {
        const uint8_t n = abl_058_pulse_alloc();
        if (n == TASK_NONE) continue;
        ObjectHead& p = g_abl_pulse_pool[n].head;
        task_children(p) = id;
        task_timer(p) = delay;
    }
}

static void reach(uint8_t id) {
    if (g_abl_ring_reached[id] != 0 || btl_combatant_is_out(id) || id == g_action_actor) return;
    if (!abl_within_radius_of(btl_combatant_head(id))) return;
    g_abl_ring_reached[id] = REACHED;
    start_pulses(id);
}

static void abl_effect_063_ring_grow() {
    ObjectHead& h = self();
    h.velocity_x += 32;
    g_effect_work[0] = static_cast<int16_t>(h.velocity_x);
    for (uint8_t id = 3; id <= 10; id++) reach(id);
    for (uint8_t id = 0; id <= 2; id++) reach(id);
    if (h.velocity_x >= RING_LAST_RADIUS) task_sub_state(h)++;
}

static const BattleTaskFn k_ring_steps[] = {
    abl_effect_063_ring_start,  // 0
    abl_effect_063_ring_grow,   // 1
    abl_effect_end_child,       // 2
};

static void abl_effect_063_draw_ring() {
    const int32_t r0 = self().velocity_x, r1 = r0 + 128;
    g_effect_work[0] = static_cast<int16_t>(r1);
    g_effect_work[1] = static_cast<int16_t>(r0);
    abl_draw_glow_ring(64, 64, r1, r0, 96);
}

static void abl_effect_063_ring() {
    dispatch(k_ring_steps, task_sub_state(self()));
    if (!(self().flags & OBJ_ACTIVE)) return;
    abl_set_current_matrix();
    abl_effect_063_draw_ring();
    plat_geo_pop_matrix();
}

static const BattleTaskFn k_ring_states[] = {abl_effect_063_ring};

void abl_effect_063() { dispatch(k_ring_states, task_state(self())); }
