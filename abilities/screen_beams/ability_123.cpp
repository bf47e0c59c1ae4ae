// Ability 123: a stream of 90 star sparks from the caster's hand toward the target group, each
// weaving in flight and scattering into a ring of small triangles where it dies.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/screen_beams/beam_start.h"
#include "abilities/screen_beams/beam_records.h"
#include "abilities/screen_beams/screen_draw.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"

BattleTask g_abl_pool_123[ABL_POOL_123_COUNT];

static ObjectHead& self() { return *g_current_object; }

// The launcher: its screen point and vel_h are the stream's start and heading; param counts the
// sparks alive.

static void launch_start() {
    ObjectHead& h = self();
    abl_pool_clear(g_abl_pool_123, ABL_POOL_123_COUNT);
    abl_beam_aim(abl_caster(), AblHand::enemy_fixed);
    task_children(h) = 0;
    for (int k = 0; k < ABL_POOL_123_COUNT; k++) {
        BattleTask* t = abl_pool_take(g_abl_pool_123, ABL_POOL_123_COUNT);
        if (!t) break;
        task_state(t->head) = static_cast<uint8_t>(k & 1);
        task_timer(t->head) = static_cast<uint8_t>((k >> 2) * 3 + 1);
        task_children(h)++;
    }
    sys_play_se(0x102);
    btl_inflict_condition(g_battle_target, 0x10);
    task_timer(h) = 0;
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                       // 0
    abl_launch_finish_mark_when_idle,   // 1
};

static void spark_run();

void abl_launch_123() {
    dispatch(k_launcher_states, task_state(self()));
    sys_commit_draw_mode(3, 53, 1);
    abl_pool_run(g_abl_pool_123, ABL_POOL_123_COUNT, spark_run);
    sys_commit_draw_mode(3, 21, 1);
}

// A spark: vel_h its heading, vel_x its speed, param a phase, counter its size, step the size it
// grows to (less 6), timer its delay, then its flight.

static void spark_start() {
    ObjectHead& o = self();
    if (--task_timer(o) != 0) return;
    const ObjectHead* launcher = g_battle_task_owner;
    if (launcher) {
        o.screen_x = launcher->screen_x;
        o.screen_y = launcher->screen_y;
    }
    const int32_t spread = plat_rand() & 255;
    const int32_t base = launcher ? launcher->vertical_velocity : 0;
    o.vertical_velocity = (plat_rand() & 1) ? base + spread : base - spread;
    task_sub_state2(o) = static_cast<uint8_t>(plat_rand() & 7);
    o.velocity_x = (plat_rand() & 7) + 8;
    task_children(o) = static_cast<uint8_t>(plat_rand() & 255);
    task_timer(o) = static_cast<uint8_t>((plat_rand() & 15) + 8);
    task_counter(o) = 2;
    task_sub_state(o)++;
}

// Star points: angle steps of 64 from these (the last closes the star).
static const uint8_t k_star_points[7] = {7, 16, 25, 39, 48, 57, 7};

static void spark_draw_star() {
    ObjectHead& o = self();
    const int size = task_counter(o), timer = task_timer(o);
    const AblScreenPoint c = {o.screen_x, o.screen_y};
    for (int j = 0; j < 6; j++) {
        const int32_t a0 = ((k_star_points[j] + timer) & 63) * 64, a1 = ((k_star_points[j + 1] + timer) & 63) * 64;
        abl_screen_triangle({c, abl_screen_along(c, a0, size), abl_screen_along(c, a1, size)},
                            {abl_rgb(1, 1, 192), abl_grey(224), abl_grey(224)});
    }
    for (int j = 0; j < 6; j++) {
        const int32_t a0 = ((k_star_points[j] + timer) & 63) * 64, a1 = ((k_star_points[j + 1] + timer) & 63) * 64;
        const int outer = (plat_rand() & 7) + 2 * size;
        const AblRgb in = abl_rgb(32, 32, 192), out = abl_grey(1);
        abl_screen_quad({abl_screen_along(c, a0, size), abl_screen_along(c, a1, size), abl_screen_along(c, a0, outer),
                         abl_screen_along(c, a1, outer)},
                        {in, in, out, out});
    }
}

static void spark_fly() {
    ObjectHead& o = self();
    const uint8_t phase = ++task_children(o);
    const int32_t a = o.vertical_velocity + (plat_geo_sin((phase & 63) * 64) >> 5);
    o.screen_x = static_cast<int16_t>(o.screen_x + ((plat_geo_sin(a) * o.velocity_x) >> 12));
    o.screen_y = static_cast<int16_t>(o.screen_y + ((plat_geo_cos(a) * o.velocity_x) >> 12));
    if (task_counter(o) < task_sub_state2(o) + 6) task_counter(o) = static_cast<uint8_t>(task_counter(o) + 2);
    if (--task_timer(o) == 0) {
        if (g_frame_counter & 1) sys_play_se(task_state(o) == 1 ? 0x100 : 0x101);
        task_children(o) = 0;
        task_sub_state(o)++;
    }
    // Off the screen a spark flies on unseen.
    if (o.screen_x >= 1 && o.screen_x < 320 && o.screen_y >= 1 && o.screen_y < 240) spark_draw_star();
}

static void spark_scatter() {
    ObjectHead& o = self();
    const uint8_t phase = ++task_children(o);
    const uint8_t timer = ++task_timer(o);
    if (--task_counter(o) == 0) {
        abl_owner_child_ended();
        abl_clear_current_task();
        return;
    }
    const int size = task_counter(o);
    const AblScreenPoint spark = {o.screen_x, o.screen_y};
    const AblRgb blue = abl_rgb(32, 32, 192);
    for (int j = 0; j < 8; j++) {
        const AblScreenPoint c = abl_screen_along(spark, j * 512, (plat_rand() & 3) + 2 * phase + 4);
        abl_screen_triangle({abl_screen_along(c, ((timer + 2 * j) & 15) << 8, size),
                             abl_screen_along(c, ((timer + 2 * j + 5) & 15) << 8, size),
                             abl_screen_along(c, ((timer + 2 * j - 6) & 15) << 8, size)},
                            {blue, abl_grey(192), blue});
    }
}

static const BattleTaskFn k_spark_steps[] = {
    spark_start,    // 0: the delay
    spark_fly,      // 1: 8 to 23 frames
    spark_scatter,  // 2: until the size is 0
};

// Both states are sparks; the state picks the sound at the end of the flight.
static void spark_run() { dispatch(k_spark_steps, task_sub_state(self())); }
