// Abilities 39 and 163: a column of light with rising rays on the caster while the target's
// colours pulse; 163 draws it yellow, 39 red.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/random.h"

// One effect type serves both the column and its eight rays: the task's state picks which, and its
// parameter picks the colours. The launcher spawns all nine in one frame, and the rays' own delays
// bring them in after the column has begun to rise. The column alone touches the target: it takes
// a palette slot when fully wide, pulses it up and down, and gives it up as it ends. The launcher
// marks the target after its children are done.
static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t LIGHT_TYPE = 59;
constexpr uint8_t RAYS = 8;

// ---------------------------------------------------------------------------------------------
// Launcher 78

// Start delay of ray 0..7, after 9 frames.
static const uint8_t k_ray_delays[RAYS] = {0, 12, 3, 15, 6, 18, 9, 21};

static void launch_start() {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, false);
    // The launcher keeps 2 or 3 for itself; its children get that less 2, which is the index into
    // the colour tables.
    task_parameter(h) = g_ability_current == 163 ? 3 : 2;
    task_children(h) = 0;
    task_state(h) = 1;
    const uint8_t variant = static_cast<uint8_t>(task_parameter(h) - 2);
    if (BattleTask* t = abl_spawn_effect(LIGHT_TYPE)) task_parameter(t->head) = variant;
    for (uint8_t i = 0; i < RAYS; i++) {
        BattleTask* t = abl_spawn_effect(LIGHT_TYPE);
        if (!t) continue;
        task_state(t->head) = 1;
        task_parameter(t->head) = variant;
        task_children(t->head) = i;
        // Rays start 3 frames apart, even numbers first: ray 0 at 9, 2 at 12, 4 at 15, 6 at 18,
        // then ray 1 at 21 and so on to ray 7 at 30.
        task_timer(t->head) = static_cast<uint8_t>(9 + k_ray_delays[i]);
    }
    abl_clut_copy_range(ABL_CLUT_ROW, 0, 32, false);
    sys_play_se(256);
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    abl_launch_wait_children,          // 1
    abl_launch_finish_mark_when_idle,  // 2
};

void abl_launch_039() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The light column (type 59, state 0)

struct Rgb {
    uint8_t r, g, b;
};
// By variant: 0 ability 39, 1 ability 163.
static const Rgb k_wall_steps[2] = {{12, 3, 3}, {12, 12, 3}};
static const Rgb k_disc_steps[2] = {{6, 2, 2}, {6, 6, 2}};
static const Rgb k_ray_colours[2] = {{128, 32, 1}, {128, 128, 1}};

// The mask keeps the index inside the two-entry tables.
static uint8_t variant() { return task_parameter(self()) & 1; }

static void column_start() {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, false);
    task_timer(h) = 0;
    task_counter(h) = 1;
    task_sub_state(h)++;
}

// Takes 8 frames with the counter held at 1, so the wall brightens while it is still narrow.
static void column_rise() {
    ObjectHead& h = self();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 2);
    if (task_timer(h) != 16) return;
    task_counter(h) = 0;
    task_sub_state(h)++;
}

// The counter reaches 24 after 12 frames, while the timer goes on from 16 to 28 to keep the ripple
// moving.
static void column_widen() {
    ObjectHead& h = self();
    task_timer(h)++;
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + 2);
    if (task_counter(h) != 24) return;
    // Older palette effects are stopped before the new slot is asked for. From here task_children
    // holds the slot number and not a count of children.
    sys_stop_object_palette_effects(g_battle_target_record);
    task_children(h) = PALETTE_EFFECT_COUNT;  // no slot until one is given
    abl_palette_slot_start(g_battle_target_record, 0, 0, 0, 1, &task_children(h));
    task_sub_state2(h) = 0;
    task_sub_state(h)++;
}

// The target brightens by 2 a frame for 8 frames and darkens again; the frames are counted in
// step, so the pulse keeps its time without a slot.
static void column_pulse(int8_t d) {
    // 8 frames of +2 add 16 and the darkening takes the same 16 away, so the colours end where
    // they began. The frame count is reset here because both halves use it.
    ObjectHead& h = self();
    task_timer(h)++;
    abl_palette_slot_add(task_children(h), d, d, d);
    if (++task_sub_state2(h) != 8) return;
    task_sub_state2(h) = 0;
    task_sub_state(h)++;
}

static void column_brighten() { column_pulse(2); }
static void column_darken() { column_pulse(-2); }

static void column_narrow() {
    ObjectHead& h = self();
    task_timer(h)++;
    task_counter(h) = static_cast<uint8_t>(task_counter(h) - 2);
    if (task_counter(h) != 0) return;
    // The stop ends the palette effects of the target's record, so the tint is attached after it.
    sys_stop_object_palette_effects(g_battle_target_record);
    abl_attach_combatant_tint(g_battle_target);
    abl_effect_end_child();
}

static const BattleTaskFn k_column_steps[] = {
    column_start,     // 0
    column_rise,      // 1
    column_widen,     // 2
    column_brighten,  // 3
    column_darken,    // 4
    column_narrow,    // 5
};

static uint8_t level(uint8_t step, int t) { return static_cast<uint8_t>(step * t); }

static void draw_wall() {
    ObjectHead& h = self();
    const int c = task_counter(h), t = task_timer(h);
    // The timer runs on to 56, but brightness stops at 16: 12 * 16 = 192, which still fits a byte.
    const int shade = t < 16 ? t : 16;
    const Rgb& step = k_wall_steps[variant()];
    int16_t tops[65][2];
    for (int k = 0; k <= 64; k++) {
        // The phase repeats every 16 points, giving four waves round the 64. The timer moves them
        // on one point a frame, and the random 0 to 3 makes the edge flicker.
        const int32_t p = (((plat_rand() & 3) + t + k) & 15) * 256;
        const int32_t s = plat_geo_sin(p);
        // With the counter at 24 and a sine of 0 the pair is 320 and -144; at full sine it is 224
        // and -96. At 0 the wave vanishes and the pair is 128 and 0.
        tops[k][0] = static_cast<int16_t>(8 * c + 128 - ((s * c * 4) >> 12));
        tops[k][1] = static_cast<int16_t>(((s * c * 2) >> 12) - 6 * c);
    }
    abl_draw_ring_wall(tops, level(step.r, shade), level(step.g, shade), level(step.b, shade));
}

// The counter is not read here, so the disc keeps its size while the wall widens and narrows.
static void draw_disc() {
    const int t = task_timer(self());
    const int shade = t < 16 ? t : 16;
    const Rgb& step = k_disc_steps[variant()];
    const uint8_t centre[3] = {1, 1, 1};
    const uint8_t rim[3] = {level(step.r, shade), level(step.g, shade), level(step.b, shade)};
    abl_draw_ground_fan(16, 256, 136, centre, rim, 53);
}

static void column() {
    // The step runs before the test, so a column that ends itself in column_narrow is not drawn in
    // that frame.
    dispatch(k_column_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    abl_set_current_matrix();
    draw_wall();
    draw_disc();
    plat_geo_pop_matrix();
}

// ---------------------------------------------------------------------------------------------
// Rising rays (type 59, state 1)

static void ray_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    if (const ObjectHead* centre = g_battle_task_owner) {
        // Eight rays at 512 units close the circle of 4096, at a distance of 12 * 4096 = 0xC000
        // from the centre.
        const int32_t a = task_children(h) * 512;
        h.x = centre->x + plat_geo_cos(a) * 12;
        h.z = centre->z + plat_geo_sin(a) * 12;
        h.height = centre->height;
    }
    // The timer was the start delay; from here it is the rising value, so it must begin at 0 for
    // ray_rise to land on 128, 8 frames later.
    task_timer(h) = 0;
    task_counter(h) = 4;
    task_sub_state(h)++;
}

static void ray_rise() {
    ObjectHead& h = self();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 16);
    if (task_timer(h) == 128) task_sub_state(h)++;
}

static const BattleTaskFn k_ray_steps[] = {
    ray_start,            // 0
    ray_rise,             // 1
    abl_end_fade_timer8,  // 2
};

static void ray() {
    dispatch(k_ray_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    abl_project_current();
    const Rgb& c = k_ray_colours[variant()];
    abl_draw_ray_quad(c.r, c.g, c.b);
}

static const BattleTaskFn k_light_states[] = {
    column,  // 0
    ray,     // 1
};

void abl_effect_059() { dispatch(k_light_states, task_state(self())); }
