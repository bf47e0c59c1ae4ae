// Ability 124: a fan of 32 lightning bolts from the caster's hand toward the target group, glowing
// rings shed from their tips and a glow at the hand that fades once the last bolts are dying.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/screen_beams/beam_start.h"
#include "abilities/screen_beams/beam_records.h"
#include "abilities/screen_beams/screen_draw.h"
#include "battle/flow/battle_state.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/random.h"

BattleTask g_abl_pool_124[ABL_POOL_124_COUNT];

static ObjectHead& self() { return *g_current_object; }

constexpr int BOLTS = 32;

// The launcher: its screen point is the hand, counter the hand glow's level, param the bolts and
// rings alive.

static void launch_start() {
    ObjectHead& h = self();
    abl_pool_clear(g_abl_pool_124, ABL_POOL_124_COUNT);
    abl_beam_start_point(abl_caster(), AblHand::form);
    task_children(h) = 0;
    task_timer(h) = 8;
    task_counter(h) = 16;
    task_state(h)++;
    for (int k = 0; k < BOLTS; k++) {
        BattleTask* t = abl_pool_take(g_abl_pool_124, ABL_POOL_124_COUNT);
        if (!t) break;
        task_parameter(t->head) = static_cast<uint8_t>(k);
        task_timer(t->head) = static_cast<uint8_t>(4 * k + 1);
        task_children(h)++;
    }
    sys_play_se(0x100);
}

// With at most two bolts or rings left the glow fades out over 16 frames.
static void launch_fade_glow() {
    ObjectHead& h = self();
    if (task_children(h) > 2) return;
    if (--task_counter(h) == 0) task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                       // 0
    abl_step_count_down_flinch,         // 1: 8 frames
    launch_fade_glow,                   // 2
    abl_launch_finish_mark_when_idle,   // 3
};

static void record_run();

void abl_launch_124() {
    dispatch(k_launcher_states, task_state(self()));
    ObjectHead& h = self();
    sys_commit_draw_mode(3, 53, 1);
    abl_pool_run(g_abl_pool_124, ABL_POOL_124_COUNT, record_run);
    const int c = (task_counter(h) * 15) & 255;
    abl_screen_glow_fan({h.screen_x, h.screen_y}, 8, (plat_rand() & 3) + 32, abl_grey(c), abl_grey(1));
    sys_commit_draw_mode(3, 21, 1);
}

// A bolt: substep its index, vel_h its heading, vel_x its growth clock, param a phase, counter its
// length in 16-pixel segments, timer its delay and then its brightness; the screen point is the
// hand.

static void bolt_start() {
    ObjectHead& o = self();
    if (--task_timer(o) != 0) return;
    const ObjectHead* launcher = g_battle_task_owner;
    const AblScreenPoint t = abl_beam_target_point(launcher ? launcher : &o);
    if (launcher) {
        o.screen_x = launcher->screen_x;
        o.screen_y = launcher->screen_y;
    }
    const int32_t spread = (plat_rand() & 7) << 6;
    const int32_t heading = plat_geo_atan2(static_cast<float>(t.x - o.screen_x), static_cast<float>(t.y - o.screen_y));
    o.vertical_velocity = (task_parameter(o) & 1) ? heading + spread : heading - spread;
    o.velocity_x = 0;
    task_children(o) = static_cast<uint8_t>(plat_rand() & 63);
    task_timer(o) = 16;
    task_counter(o) = 0;
    task_sub_state(o)++;
}

static void bolt_grow() {
    ObjectHead& o = self();
    task_counter(o) = static_cast<uint8_t>(task_counter(o) + 4);
    if (task_counter(o) >= 16) task_sub_state(o)++;
}

static uint8_t bolt_length(ObjectHead& o) {
    return static_cast<uint8_t>((plat_geo_sin((task_children(o) & 63) * 64) >> 10) + 16);
}

static void bolt_hold() {
    ObjectHead& o = self();
    task_counter(o) = bolt_length(o);
    if (++o.velocity_x >= 16) task_sub_state(o)++;
}

static void bolt_die() {
    ObjectHead& o = self();
    task_counter(o) = bolt_length(o);
    task_timer(o) = static_cast<uint8_t>(task_timer(o) - 2);
    if (task_timer(o) != 0) return;
    abl_owner_child_ended();
    abl_clear_current_task();
}

static const BattleTaskFn k_bolt_steps[] = {
    bolt_start,  // 0: the delay
    bolt_grow,   // 1: 4 frames
    bolt_hold,   // 2: 16
    bolt_die,    // 3: 8
};

// The bolt from the hand, jagged anew each frame: a core and a glow on each side of every segment.
// Answers its tip.
static AblScreenPoint bolt_draw() {
    ObjectHead& o = self();
    const int g = task_timer(o), length = task_counter(o), phase = task_children(o);
    const int32_t heading = o.vertical_velocity, across = heading - 1024;
    const AblScreenPoint s = {o.screen_x, o.screen_y};
    const AblRgb centre = abl_grey(15 * g), edge = abl_rgb(8 * g, 4 * g, 15 * g), dark = abl_grey(1);
    int w2 = (plat_rand() & 1) + 3;
    AblScreenPoint prev = abl_screen_along(s, across, plat_geo_sin((phase & 31) << 7) >> 10);
    AblScreenPoint walker = s;
    for (int i = 1; i <= length; i++) {
        const int w1 = w2;
        if (i % 8 == 0) w2 = (plat_rand() & 3) + 2;
        walker = abl_screen_along(walker, heading, 16);
        const int swing = (plat_geo_sin(2048 / length * i) * ((plat_rand() & 15) + 24)) >> 12;
        const int offset = (swing * plat_geo_sin(((phase + i) & 31) << 7)) >> 12;
        const AblScreenPoint next = abl_screen_along(walker, across, offset);
        const int32_t dir = plat_geo_atan2(static_cast<float>(prev.x - next.x), static_cast<float>(prev.y - next.y));
        // The tip fades to nothing.
        const AblRgb far_centre = i == length ? dark : centre, far_edge = i == length ? dark : edge;
        for (int32_t side : {dir + 1024, dir - 1024}) {
            const AblScreenPoint near_in = abl_screen_along(prev, side, w1), far_in = abl_screen_along(next, side, w2);
            abl_screen_quad({prev, near_in, next, far_in}, {centre, edge, far_centre, far_edge});
            abl_screen_quad({near_in, abl_screen_along(prev, side, w1 + 8), far_in, abl_screen_along(next, side, w2 + 8)},
                            {edge, dark, far_edge, dark});
        }
        prev = next;
    }
    return prev;
}

static void bolt_run() {
    dispatch(k_bolt_steps, task_sub_state(self()));
    ObjectHead& o = self();
    if (!(o.flags & OBJ_ACTIVE) || task_sub_state(o) == 0) return;
    const uint8_t phase = ++task_children(o);
    const AblScreenPoint tip = bolt_draw();
    if ((phase & 3) != 0 || task_sub_state(o) != 1 || task_counter(o) == 0) return;
    BattleTask* ring = abl_pool_take_sibling(g_abl_pool_124, ABL_POOL_124_COUNT);
    if (!ring) return;
    task_state(ring->head) = 1;
    ring->head.screen_x = tip.x;
    ring->head.screen_y = tip.y;
}

// A ring shed at a bolt's tip: the colour bytes its multipliers, counter its size, timer its
// brightness.

static void ring_start() {
    ObjectHead& o = self();
    o.colour_r = 8;
    o.colour_g = 6;
    o.colour_b = 15;
    task_timer(o) = 0;
    task_counter(o) = 2;
    task_sub_state(o)++;
}

static void ring_grow() {
    ObjectHead& o = self();
    task_counter(o) = static_cast<uint8_t>(task_counter(o) + 2);
    task_timer(o) = static_cast<uint8_t>(task_timer(o) + 4);
    if (task_timer(o) >= 16) task_sub_state(o)++;
}

static void ring_fade() {
    ObjectHead& o = self();
    task_counter(o)++;
    task_timer(o) = static_cast<uint8_t>(task_timer(o) - 4);
    if (task_timer(o) != 0) return;
    abl_owner_child_ended();
    abl_clear_current_task();
}

static const BattleTaskFn k_ring_steps[] = {
    ring_start,  // 0
    ring_grow,   // 1: 4 frames
    ring_fade,   // 2: 4
};

static void ring_run() {
    dispatch(k_ring_steps, task_sub_state(self()));
    ObjectHead& o = self();
    if (!(o.flags & OBJ_ACTIVE) || task_sub_state(o) == 0) return;
    const int m = task_timer(o), size = task_counter(o);
    const AblScreenPoint c = {o.screen_x, o.screen_y};
    const AblRgb tint = abl_rgb(o.colour_r * m, o.colour_g * m, o.colour_b * m);
    abl_screen_glow_fan(c, 8, 2 * size, abl_grey(15 * m), tint);
    abl_screen_glow_ring(c, 8, 2 * size, tint, 3 * size, abl_grey(1));
}

static const BattleTaskFn k_record_states[] = {
    bolt_run,  // 0
    ring_run,  // 1
};

static void record_run() { dispatch(k_record_states, task_state(self())); }
