// Abilities 94 and 196: six rings of glowing petals open and turn over the single target, which
// takes condition 0x20 at once and is marked when the petals have closed.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "abilities/strands/strands.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/commit.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"

// Opens a bloom of petals and a screen halo over one target and keeps the launcher waiting until
// they are gone. The launcher takes the target's position, spawns one type-21 effect and from then
// on only keeps its screen point on the target until its param reads 255. The effect steps through
// afflicting, tinting, holding and closing, and draws after each step from the state and timer
// just reached. It finds the launcher through g_battle_task_owner, centres the halo on its screen
// point and writes the 255 just before freeing itself.
static ObjectHead& self() { return *g_current_object; }

// The launcher: its screen point 16 pixels above the target's; param reads 255 once the petals
// are done.

static void follow_target(ObjectHead& h, const ObjectHead* target) {
    // With no target the last screen point stands. The world position is not followed; it stays as
    // the start step set it.
    if (!target) return;
    h.screen_x = target->screen_x;
    h.screen_y = static_cast<int16_t>(target->screen_y - 16);
}

static void abl_launch_094_start() {
    ObjectHead& h = self();
    ObjectHead* target = abl_strands_target();
    if (target) {
        h.x = target->x;
        h.z = target->z;
        h.height = target->height;
    }
    follow_target(h, target);
    // Cleared before the spawn, because a failed spawn raises the signal here and a later clear
    // would wipe it out.
    task_children(h) = 0;
    // Without its effect the signal is given at once, so the launcher still ends.
    if (BattleTask* t = abl_spawn_signal_effect(21)) {
        if (target) {
            // The effect needs its own copy of the position, since the petals and the halo take
            // their map rows from it.
            t->head.x = target->x;
            t->head.z = target->z;
            t->head.height = target->height;
            t->head.facing = target->facing;
        }
    }
    task_state(h)++;
    sys_play_se(0x100);
}

static void abl_launch_094_finish() {
    ObjectHead& h = self();
    ObjectHead* target = abl_strands_target();
    // Done before the test, so the halo's centre keeps up with the target throughout the wait.
    follow_target(h, target);
    if (task_children(h) != 255) return;
    abl_strands_finish_on_target();
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_094_start,   // 0
    abl_launch_094_finish,  // 1
};

void abl_launch_094() { dispatch(k_launcher_states, task_state(self())); }

// Effect type 21: timer and counter drive the petals.

static void abl_effect_021_afflict() {
    ObjectHead& h = self();
    btl_inflict_condition(g_battle_target, 0x20);
    task_timer(h) = task_counter(h) = 0;
    // The state moves on before the drawing in the same call, so state 0 is never drawn.
    task_state(h)++;
}

static void abl_effect_021_tint() {
    ObjectHead& h = self();
    task_counter(h)++;
    if (++task_timer(h) != 16) return;
    if (ObjectHead* target = abl_strands_target()) {
        sys_stop_object_palette_effects(target);
        sys_start_palette_effect(target, 6, 4, 8, 0);
    }
    // Only the timer restarts; the counter keeps the 16 it has reached, and with it the petals'
    // turn.
    task_timer(h) = 0;
    task_state(h)++;
}

static void abl_effect_021_hold() {
    ObjectHead& h = self();
    if (task_counter(h) < 16) task_counter(h)++;
    if (++task_timer(h) != 16) return;
    task_timer(h) = 0;
    task_state(h)++;
}

static void abl_effect_021_end() {
    ObjectHead& h = self();
    if (++task_timer(h) != 32) return;
    // abl_effect_021 tests this signal straight after the step, so the effect just freed is not
    // drawn again.
    if (g_battle_task_owner) task_children(*g_battle_task_owner) = 255;
    btl_task_free_current();
}

static const BattleTaskFn k_021_states[] = {
    abl_effect_021_afflict,  // 0
    abl_effect_021_tint,     // 1: 16 frames
    abl_effect_021_hold,     // 2: 16 frames
    abl_effect_021_end,      // 3: 32 frames
};

static void abl_094_set_roll_matrix() {
    // At the counter's 16 the turn is 256 of 4096, or 22.5 degrees, reached as the petals finish
    // opening and kept until the end.
    abl_set_current_matrix_turned(0, 0, static_cast<int16_t>(16 * task_counter(self())), 0);
}

static void abl_094_draw_petals() {
    ObjectHead& h = self();
    const int t = task_timer(h), state = task_state(h);
    for (int n = 0; n < 6; n++) {
        // Going outward k rises from 1 to 6 and m falls from 8 to 3, so inner rings are narrow and
        // tall and outer ones wide and low. Fully open, the first ring has radius 64 and tip -640,
        // the last 384 and -240.
        const int k = n + 1, m = 8 - n, a_radius = 16 * k;
        int b_radius, tip;
        if (state <= 1) {
            // The three sets of formulas meet where the state changes: 4 x 16 x k = 64k and -5 x
            // 16 x m = -80m as the hold begins, and the closing pair gives the same values at t =
            // 0, so nothing jumps.
            b_radius = 4 * t * k;
            tip = -5 * t * m;
        } else if (state == 2) {
            b_radius = 64 * k;
            tip = -80 * m;
        } else {
            b_radius = 64 * k - t;
            tip = 2 * (t - 40 * m);
        }
        int e = 16 * k, blue = 192;
        if (state == 3) {
            // The last closing frame drawn has t = 31, where e is 16k - 15k = k and blue is 193 -
            // 186 = 7, both still positive.
            e = 16 * k - (t >> 1) * k;
            if (e < 1) e = 1;
            blue = 193 - 6 * t;
        }
        const AblRgb side = abl_rgb(e, e, blue);
        for (int32_t a = 512; a <= 4096; a += 512) {
            // Room for both packets is checked before either is written, so a draw mode is not
            // left without its triangle.
            if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimGouraudTriangle))) return;
            const SVector v[3] = {
                abl_vec((plat_geo_cos(a - 256) * b_radius) >> 12, (plat_geo_sin(a - 256) * b_radius) >> 12, tip),
                abl_vec((plat_geo_cos(a - 512) * a_radius) >> 12, (plat_geo_sin(a - 512) * a_radius) >> 12, 0),
                abl_vec((plat_geo_cos(a) * a_radius) >> 12, (plat_geo_sin(a) * a_radius) >> 12, 0)};
            const int32_t x = h.x + v[2].x * 512, z = h.z + v[2].y * 512;
            abl_draw_mode_at_row(x, z, 2, 0x35);
            // The tip, vertex 0, is almost black, so each petal glows at its base and fades out
            // toward the tip.
            abl_put_gouraud_triangle(v, {abl_grey(1), side, side}, true);
            fld_add_prim_at_row(x, z, 2, sizeof(PrimGouraudTriangle));
        }
    }
}

static void abl_094_draw_halo() {
    ObjectHead& h = self();
    const ObjectHead* launcher = g_battle_task_owner;
    if (!launcher) return;
    const int t = task_timer(h), state = task_state(h);
    // Grows from 16 to 61 while the petals open, rests at 64, then shrinks to 2 at t = 31.
    const int r = state <= 1 ? 3 * t + 16 : state == 2 ? 64 : 2 * (32 - t);
    const float cx = launcher->screen_x, cy = launcher->screen_y;
    for (int32_t a = 128; a <= 4096; a += 128) {
        if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimGouraudTriangle))) return;
        abl_draw_mode_at_row(h.x, h.z, 2, 0x35);
        // The cursor is read after the draw mode is put, because both packets come out of the same
        // buffer.
        auto* p = reinterpret_cast<PrimGouraudTriangle*>(g_prim_cursor);
        plat_init_gouraud_triangle(p);
        plat_set_semi_transparent(p, 1);
        p->v0.x = cx;
        p->v0.y = cy;
        p->v1.x = cx + static_cast<float>((plat_geo_sin(a - 128) * r) >> 12);
        p->v1.y = cy + static_cast<float>((plat_geo_cos(a - 128) * r) >> 12);
        p->v2.x = cx + static_cast<float>((plat_geo_sin(a) * r) >> 12);
        p->v2.y = cy + static_cast<float>((plat_geo_cos(a) * r) >> 12);
        p->v0.z = p->v1.z = p->v2.z = PRIM_DEFAULT_Z;
        p->head.r = p->head.g = 32;
        p->head.b = 192;
        p->v1.r = p->v1.g = p->v1.b = 1;
        p->v2.r = p->v2.g = p->v2.b = 1;
        fld_add_prim_at_row(h.x, h.z, 2, sizeof(PrimGouraudTriangle));
    }
}

void abl_effect_021() {
    dispatch(k_021_states, task_state(self()));
    // Without a launcher nothing is drawn. The matrix is set and popped inside the same test, so
    // the two stay paired.
    if (g_battle_task_owner && task_children(*g_battle_task_owner) != 255) {
        abl_094_set_roll_matrix();
        abl_094_draw_petals();
        abl_094_draw_halo();
        plat_geo_pop_matrix();
    }
    sys_commit_draw_mode(3, 0x15);
}
