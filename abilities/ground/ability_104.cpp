// Abilities 104 and 206 (launcher 14): eight glowing bolts drop onto a fan of places on the
// targets' side, then eight domes rise on the same places one after another. Each wave ends when
// its last task has; the places follow the view's target point, not the launcher.
#include <cstdint>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/ground/ground_drawing.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "field/actors/view.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t EFFECT_TYPE = 11;
constexpr uint8_t SPINNING_TYPE = 12;  // the one type abl_104_set_matrix turns
enum : uint8_t { DOME = 0, BOLT = 1 };
constexpr uint8_t PLACES = 8;
// The launcher's param before any task of a wave has ended, and its substep before any was made.
constexpr uint8_t NONE = 255;

// Place offsets in half cells (x, z) before turning by the launcher's facing.
static const int8_t k_place_offsets[PLACES][2] = {
    {-8, -3}, {-4, 4}, {-4, -2}, {-8, 3}, {-2, -3}, {-6, -4}, {-6, 4}, {-2, 3},
};
constexpr int32_t HALF_CELL = 0x8000;

// ---------------------------------------------------------------------------------------------
// Launcher 14: param the index of the task that ended last, substep the last one made

// One wave of eight tasks at the places round the view's target point; the last made is the one
// the launcher waits for.
static void spawn_wave(uint8_t part) {
    ObjectHead& h = self();
    task_children(h) = NONE;
    task_parameter(h) = NONE;
    for (uint8_t i = 0; i < PLACES; i++) {
        abl_set_turned_velocity(k_place_offsets[i][0] * HALF_CELL, k_place_offsets[i][1] * HALF_CELL);
        BattleTask* t = abl_spawn_effect_uncounted(EFFECT_TYPE);
        if (!t) continue;
        ObjectHead& e = t->head;
        task_state(e) = part;
        task_children(e) = i;
        task_timer(e) = 0;
        task_counter(e) = static_cast<uint8_t>(part == BOLT ? 2 * i : 16 * i + 1);
        e.x = g_view_target_x + h.velocity_x;
        e.z = g_view_target_z + h.velocity_z;
        e.height = h.height;
        task_parameter(h) = i;
        if (part == BOLT) sys_play_se(258);
    }
}

static bool wave_ended() {
    ObjectHead& h = self();
    return task_children(h) == task_parameter(h);
}

static void abl_launch_104_bolts() {
    ObjectHead& h = self();
    h.facing = abl_side_facing();
    abl_centre_current_on_targets();
    task_state(h)++;
    spawn_wave(BOLT);
}

static void abl_launch_104_wait_bolts() {
    if (!wave_ended()) return;
    task_timer(self()) = 8;
    task_state(self())++;
}

static void abl_launch_104_domes() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    task_state(h)++;
    spawn_wave(DOME);
}

static void abl_launch_104_finish() {
    if (wave_ended()) btl_task_finish_mark();
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_104_bolts,       // 0
    abl_launch_104_wait_bolts,  // 1
    abl_launch_104_domes,       // 2
    abl_launch_104_finish,      // 3
};

void abl_launch_104() { dispatch(k_launcher_states, task_state(self())); }

// A task's end as the launcher follows it: its index left in the launcher's param.
static void end_in_order() {
    if (g_battle_task_owner) task_children(*g_battle_task_owner) = task_children(self());
    btl_task_free_current();
}

// ---------------------------------------------------------------------------------------------
// Drawing

static void abl_104_set_matrix() {
    ObjectHead& h = self();
    if (task_type(h) == SPINNING_TYPE)
        abl_set_current_matrix_turned(0, 0, static_cast<int16_t>((g_frame_counter & 15) << 8), 0);
    else
        abl_set_current_matrix();
}

// An additive mode (page word 181) and a quad in colours rgb[0..3], both linked at the map row
// under vertex 3.
static void sphere_quad(const SVector (&v)[4], const uint8_t (&rgb)[4][3]) {
    ObjectHead& h = self();
    if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimGouraudQuad))) return;
    const int32_t x = h.x + v[3].x * 512, z = h.z + v[3].y * 512;
    abl_draw_mode_at_row(x, z, 0, 181);
    PrimGouraudQuad* q = abl_project_gouraud_quad(v, rgb[0], rgb[2], true);
    q->v1.r = rgb[1][0];
    q->v1.g = rgb[1][1];
    q->v1.b = rgb[1][2];
    q->v3.r = rgb[3][0];
    q->v3.g = rgb[3][1];
    q->v3.b = rgb[3][2];
    fld_add_prim_at_row(x, z, 0, sizeof(PrimGouraudQuad));
}

static void set_rgb(uint8_t (&rgb)[3], int r, int g, int b) {
    rgb[0] = static_cast<uint8_t>(r);
    rgb[1] = static_cast<uint8_t>(g);
    rgb[2] = static_cast<uint8_t>(b);
}

// The glowing dome, opening from its apex once it stands.
static void abl_104_draw_dome() {
    ObjectHead& h = self();
    const int sub = task_sub_state(h), t = task_timer(h), c = task_counter(h);
    const int32_t r = sub == 1 ? 30 * t : 15 * (t + 8);
    g_effect_work[0] = static_cast<int16_t>(r);
    for (int n = sub == 1 ? 24 : 24 - (t - 8) / 2; n >= 17; n--) {
        const int32_t upper = 128 * n, lower = upper - 128;
        int k = 1;
        for (int32_t lon = 256; lon <= 4096; lon += 256, k++) {
            const SVector v[4] = {abl_sphere_point(lower, lon - 256, r), abl_sphere_point(lower, lon, r),
                                  abl_sphere_point(upper, lon - 256, r), abl_sphere_point(upper, lon, r)};
            uint8_t rgb[4][3];
            if (sub == 1) {
                const bool back = lon >= 2048;
                const int gb = 8 * n + 129;
                const int first = back ? 80 - 16 * k : 16 * k + 80, second = back ? 96 - 16 * k : 16 * k + 96;
                set_rgb(rgb[0], first, gb, gb);
                set_rgb(rgb[2], first, gb, gb);
                set_rgb(rgb[1], second, gb, gb);
                set_rgb(rgb[3], second, gb, gb);
            } else if (sub == 2) {
                set_rgb(rgb[0], 81 - 10 * c, 17 - 2 * c, 17 - c);
                set_rgb(rgb[1], 81 - 10 * c, 17 - 2 * c, 17 - c);
                set_rgb(rgb[2], 80, 16, 16);
                set_rgb(rgb[3], 80, 16, 16);
            } else {
                set_rgb(rgb[0], 1, 1, 1);
                set_rgb(rgb[1], 1, 1, 1);
                set_rgb(rgb[2], 81 - 10 * c, 17 - 2 * c, 17 - 2 * c);
                set_rgb(rgb[3], 81 - 10 * c, 17 - 2 * c, 17 - 2 * c);
            }
            sphere_quad(v, rgb);
        }
    }
}

// A flat ring spreading out, two turns of quads.
static void abl_104_draw_ring() {
    const int t = task_timer(self());
    const int outer = -34 * (t + 1);
    g_effect_work[0] = static_cast<int16_t>(outer);
    abl_draw_glow_ring(32, 256, outer, -34 * t, static_cast<uint8_t>(t < 9 ? 32 : 49 - 2 * t));
}

// A flat fan of rays, two turns of triangles, each linked by the map row of its new rim point.
static void abl_104_draw_rays() {
    ObjectHead& h = self();
    const int t = task_timer(h), c = task_counter(h);
    const int32_t r = -30 * t;
    g_effect_work[0] = static_cast<int16_t>(r);
    const uint8_t centre = static_cast<uint8_t>(task_sub_state(h) == 3 ? 65 - 8 * c : 64);
    const SVector middle = {0, 0, 0, 0};
    SVector prev = {0, static_cast<int16_t>(r), 0, 0};
    for (int32_t lon = 256; lon <= 8192; lon += 256) {
        const SVector now = {static_cast<int16_t>((plat_geo_sin(lon) * r) >> 12),
                             static_cast<int16_t>((plat_geo_cos(lon) * r) >> 12), 0, 0};
        if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimGouraudTriangle))) return;
        const int32_t x = h.x + (now.x >> 9), z = h.z + (now.y >> 9);
        abl_draw_mode_at_row(x, z, 2, 53);
        auto* p = reinterpret_cast<PrimGouraudTriangle*>(g_prim_cursor);
        plat_init_gouraud_triangle(p);
        plat_set_semi_transparent(p, 1);
        int32_t dq = 0;
        plat_geo_project3(&middle, &prev, &now, &p->v0.x, &p->v1.x, &p->v2.x, &dq);
        plat_geo_store_z_gouraud_triangle(p);
        p->head.r = p->head.g = centre;
        p->head.b = 1;
        p->v1.r = p->v1.g = p->v1.b = 1;
        p->v2.r = p->v2.g = p->v2.b = 1;
        fld_add_prim_at_row(x, z, 2, sizeof(PrimGouraudTriangle));
        prev = now;
    }
    sys_commit_draw_mode(5, 21);
}

// The falling bolt: a glowing ball, smaller as it falls.
static void abl_104_draw_bolt() {
    const int t = task_timer(self());
    const int32_t r = 8 * t;
    g_effect_work[0] = static_cast<int16_t>(r);
    uint8_t rgb[4][3];
    for (auto& v : rgb) set_rgb(v, 24 * t + 1, 24 * t + 1, 16 * t + 1);
    for (int32_t lat = 1024; lat < 3072; lat += 256)
        for (int32_t lon = 512; lon <= 4096; lon += 512) {
            const SVector v[4] = {abl_sphere_point(lat, lon - 512, r), abl_sphere_point(lat, lon, r),
                                  abl_sphere_point(lat + 256, lon - 512, r), abl_sphere_point(lat + 256, lon, r)};
            sphere_quad(v, rgb);
        }
}

// ---------------------------------------------------------------------------------------------
// A bolt (state 1): param its place, counter its start delay, timer its fall

static void abl_104_bolt_wait() {
    ObjectHead& h = self();
    if (task_counter(h) != 0) {
        task_counter(h)--;
        return;
    }
    h.height += 512 << 16;
    task_timer(h) = 8;
    task_sub_state(h)++;
}

static void abl_104_bolt_fall() {
    ObjectHead& h = self();
    abl_104_set_matrix();
    abl_104_draw_bolt();
    plat_geo_pop_matrix();
    h.height -= 64 << 16;
    if (--task_timer(h) == 0) end_in_order();
}

static const BattleTaskFn k_bolt_steps[] = {
    abl_104_bolt_wait,  // 0
    abl_104_bolt_fall,  // 1
};

static void abl_effect_011_bolt() {
    sys_commit_draw_mode(4, 0x35);
    dispatch(k_bolt_steps, task_sub_state(self()));
    sys_commit_draw_mode(4, 0x35);
}

// ---------------------------------------------------------------------------------------------
// A dome (state 0): param its place, counter its start delay and then its fade, timer its age

static void abl_104_dome_wait() {
    ObjectHead& h = self();
    if (--task_counter(h) != 0) return;
    sys_play_se((task_children(h) & 1) ? 257 : 256);
    task_timer(h) = task_counter(h) = 0;
    task_sub_state(h)++;
}

static void abl_104_dome_rise() {
    ObjectHead& h = self();
    if (++task_timer(h) != 8) return;
    task_counter(h) = 0;
    task_sub_state(h)++;
}

static void abl_104_dome_hold() {
    ObjectHead& h = self();
    task_counter(h)++;
    if (++task_timer(h) != 16) return;
    task_counter(h) = 0;
    task_sub_state(h)++;
}

static void abl_104_dome_end() {
    ObjectHead& h = self();
    task_counter(h)++;
    if (++task_timer(h) == 24) end_in_order();
}

static const BattleTaskFn k_dome_steps[] = {
    abl_104_dome_wait,  // 0
    abl_104_dome_rise,  // 1
    abl_104_dome_hold,  // 2
    abl_104_dome_end,   // 3
};

static void abl_effect_011_dome() {
    dispatch(k_dome_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    abl_104_set_matrix();
    abl_104_draw_ring();
    abl_104_draw_rays();
    abl_104_draw_dome();
    plat_geo_pop_matrix();
}

static const BattleTaskFn k_parts[] = {
    abl_effect_011_dome,  // 0
    abl_effect_011_bolt,  // 1
};

void abl_effect_011() { dispatch(k_parts, task_state(self())); }
