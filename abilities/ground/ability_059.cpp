// Ability 59: the launcher circles a point four cells ahead of the view's target at the opposing
// side's average height; a twister of sixteen spiral bands stands on it and twenty-four sparks
// from the launcher's private pool orbit it in three groups. The targets are marked when the
// twister and every spark have faded.
#include "abilities/ground/ability_059.h"

#include <cstdint>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/sound_driver.h"
#include "field/actors/view.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"

BattleTask g_abl_spark59_pool[ABL_SPARK59_COUNT];

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t TWISTER_TYPE = 64;
constexpr uint16_t BF_TWISTER = 0x0200;  // the battle system's to read
constexpr int32_t CIRCLE_OFFSET = 0x40000;  // four cells

// The launcher's timer at the start, by its facing: the circle starts where the caster looks.
static const uint8_t g_twister_start_phase[4] = {128, 64, 0, 192};

// By spark group: start timer (+ 8 i), brightness factor, orbit radius, height above (16.16).
struct SparkGroup {
    uint8_t phase, factor;
    int32_t radius, height;
};
static const SparkGroup k_spark_groups[3] = {
    {0, 3, 128, 128 << 16},
    {2, 2, 192, 64 << 16},
    {4, 1, 256, 0},
};

static void abl_state_timer_to160() {
    if (++task_timer(self()) == 160) task_sub_state(self())++;
}

static int32_t sin_scaled(int32_t angle, int32_t scale, int shift) { return (plat_geo_sin(angle) * scale) >> shift; }
static int32_t cos_scaled(int32_t angle, int32_t scale, int shift) { return (plat_geo_cos(angle) * scale) >> shift; }

// ---------------------------------------------------------------------------------------------
// The sparks (the private pool): timer the orbit, counter the brightness, param its factor,
// vel_x the orbit radius, vel_h the height above the launcher

static uint8_t abl_059_spark_alloc() {
    BattleTask* r = abl_pool_take(g_abl_spark59_pool, ABL_SPARK59_COUNT);
    return r ? static_cast<uint8_t>(r - g_abl_spark59_pool) : TASK_NONE;
}

static void abl_059_spark_start() {
    ObjectHead& h = self();
    if (const ObjectHead* l = g_battle_task_owner) {
        h.x = l->x;
        h.z = l->z;
        h.height = l->height + h.vertical_velocity;
    }
    task_counter(h) = 0;
    task_sub_state(h)++;
}

static void abl_059_spark_in() {
    ObjectHead& h = self();
    task_timer(h)++;
    if (++task_counter(h) == 32) task_sub_state(h)++;
}

static void abl_059_spark_out() {
    ObjectHead& h = self();
    task_timer(h)++;
    if (--task_counter(h) != 0) return;
    abl_owner_child_ended();
    abl_clear_current_task();
}

static const BattleTaskFn k_spark_steps[] = {
    abl_059_spark_start,    // 0
    abl_059_spark_in,       // 1
    abl_state_timer_to160,  // 2
    abl_059_spark_out,      // 3
};

static void spark_orbit() {
    ObjectHead& h = self();
    const ObjectHead* l = g_battle_task_owner;
    if (!l) return;
    const int32_t f = static_cast<int32_t>(g_frame_counter);
    const int32_t angle = ((task_timer(h) * 3) & 63) * 64;
    const int32_t q = h.velocity_x + sin_scaled((f & 15) * 64, 16, 12);
    h.x = l->x + cos_scaled(angle, q, 3);
    h.z = l->z + sin_scaled(angle, q, 3) + cos_scaled((f & 63) * 64, 128, 3);
    abl_project_current();
}

static void abl_059_spark_draw() {
    // Corner angle and texel, in vertex order.
    static const int32_t k_angles[4] = {3328, 2560, 512, 1536};
    static const uint8_t k_texels[4][2] = {{0, 0}, {31, 0}, {0, 32}, {31, 32}};
    ObjectHead& h = self();
    if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimTexturedQuad))) return;
    abl_draw_mode_at_row(h.x, h.z, 2, 53);
    auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
    plat_init_textured_quad(q);
    plat_set_semi_transparent(q, 1);
    for (int i = 0; i < 4; i++) {
        q->v[i].x = static_cast<float>(h.screen_x + cos_scaled(k_angles[i], 32, 12));
        q->v[i].y = static_cast<float>(h.screen_y + sin_scaled(k_angles[i], 32, 12));
        q->v[i].u = k_texels[i][0];
        q->v[i].v = k_texels[i][1];
    }
    q->v[0].word = plat_clut_word(0, 506);
    q->v[1].word = plat_texture_page_word(0, 1, 832, 256);
    q->head.r = q->head.g = q->head.b = static_cast<uint8_t>(task_counter(h) * task_children(h));
    fld_add_prim_at_row(h.x, h.z, 2, sizeof(PrimTexturedQuad));
}

static void abl_059_spark() {
    dispatch(k_spark_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    spark_orbit();
    abl_059_spark_draw();
}

static const BattleTaskFn k_spark_states[] = {abl_059_spark};

static void abl_059_spark_run() { dispatch(k_spark_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Launcher 83: aux_a, aux_b the circle's centre, timer the angle counter

// The average height of the opposing side's live combatants; the launcher's own without any.
static void abl_launch_059_opponent_height() {
    const bool party_caster = g_action_actor < 3;
    const int first = party_caster ? 3 : 0, last = party_caster ? 10 : 2;
    int64_t sum = 0, n = 0;
    for (int id = first; id <= last; id++) {
        if (btl_combatant_is_out(id)) continue;
        sum += btl_combatant_head(id)->height;
        n++;
    }
    if (n != 0) self().height = static_cast<int32_t>(sum / n);
}

static void abl_launch_059_start() {
    ObjectHead& h = self();
    abl_pool_clear(g_abl_spark59_pool, ABL_SPARK59_COUNT);
    task_children(h) = 0;
    abl_spawn_effect(TWISTER_TYPE);
    for (const SparkGroup& g : k_spark_groups)
        for (int i = 0; i < 8; i++) {
            const uint8_t n = abl_059_spark_alloc();
            if (n == TASK_NONE) continue;
            ObjectHead& s = g_abl_spark59_pool[n].head;
            task_timer(s) = static_cast<uint8_t>(8 * i + g.phase);
            task_children(s) = g.factor;
            s.velocity_x = g.radius;
            s.vertical_velocity = g.height;
            task_children(h)++;
        }
    abl_clut_copy_range(ABL_CLUT_ROW, 0, 16, true);
    g_battle_flags |= BF_TWISTER;
    const ObjectHead* caster = abl_caster();
    h.facing = g_action_actor_record ? g_action_actor_record->facing : 0;
    abl_set_turned_velocity(CIRCLE_OFFSET, 0);
    h.carrier = h.velocity_x + g_view_target_x;
    h.carrier_offset = h.velocity_z + g_view_target_z;
    h.x = h.carrier;
    h.z = h.carrier_offset + CIRCLE_OFFSET;
    if (caster) h.height = caster->height;
    abl_launch_059_opponent_height();
    sys_play_se(256);
    task_timer(h) = g_twister_start_phase[h.facing & 3];
    task_state(h)++;
}

static void abl_launch_059_circle() {
    ObjectHead& h = self();
    task_timer(h)++;
    const int32_t angle = task_timer(h) * 16;
    g_effect_work[7] = static_cast<int16_t>(angle);
    h.x = h.carrier + plat_geo_sin(angle) * 64;
    h.z = h.carrier_offset + plat_geo_cos(angle) * 64;
    if (task_children(h) == 0) btl_task_finish_mark();
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_059_start,   // 0
    abl_launch_059_circle,  // 1
};

void abl_launch_059() {
    dispatch(k_launcher_states, task_state(self()));
    abl_project_current();
    abl_pool_run(g_abl_spark59_pool, ABL_SPARK59_COUNT, abl_059_spark_run);
}

// ---------------------------------------------------------------------------------------------
// The twister (type 64): timer its turn, counter its brightness

static void abl_effect_064_twister_start() {
    ObjectHead& h = self();
    task_timer(h) = 0;
    task_counter(h) = 0;
    task_sub_state(h)++;
}

static void abl_effect_064_twister_rise() {
    ObjectHead& h = self();
    task_timer(h)++;
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + 2);
    if (task_counter(h) == 32) task_sub_state(h)++;
}

static const BattleTaskFn k_twister_steps[] = {
    abl_effect_064_twister_start,  // 0
    abl_effect_064_twister_rise,   // 1
    abl_state_timer_to160,         // 2
    abl_end_fade_timer1,           // 3
};

static void abl_effect_064_set_matrix() {
    ObjectHead& h = self();
    if (const ObjectHead* l = g_battle_task_owner) {
        h.x = l->x;
        h.z = l->z;
        h.height = l->height;
    }
    abl_set_current_matrix();
}

// A point of one edge of a band: angle index j, radius r, wave index k, height.
static SVector band_point(int j, int32_t r, int k, int16_t height) {
    const int32_t f = static_cast<int32_t>(g_frame_counter);
    const int32_t wave = cos_scaled(((f + k) & 63) * 64, 128, 12);
    return SVector{static_cast<int16_t>(sin_scaled(j * 64, r, 12)),
                   static_cast<int16_t>(cos_scaled(j * 64, r, 12) + wave), height, 0};
}

// One spiral band from angle index a0 at radius r: fifteen steps up and out, each two quads
// between the outer, middle and inner edges, brightest along the middle.
static void abl_059_draw_band(int a0, int32_t r) {
    static const uint8_t k_dark[3] = {1, 1, 1};
    ObjectHead& h = self();
    const uint8_t c = static_cast<uint8_t>(task_counter(h) * 3);
    const uint8_t lit[3] = {c, c, c};
    if (!plat_prim_fits(sizeof(PrimDrawMode))) return;
    abl_draw_mode_at_row(h.x, h.z, 2, 53);
    int32_t radius[3] = {r + 50, r + 26, r};
    int16_t height[3] = {-192, -96, 0};
    static const int k_wave[3] = {4, 2, 0};
    SVector prev[3];
    for (int e = 0; e < 3; e++) prev[e] = band_point(a0, radius[e], k_wave[e], height[e]);
    for (int i = 1; i <= 15; i++) {
        const int j = (a0 + i) & 63;
        SVector now[3];
        for (int e = 0; e < 3; e++) {
            radius[e] += 13;
            height[e] = static_cast<int16_t>(height[e] - 64);
            now[e] = band_point(j, radius[e], k_wave[e] + i, height[e]);
        }
        const SVector outer[4] = {prev[0], now[0], prev[1], now[1]};
        const SVector inner[4] = {prev[1], now[1], prev[2], now[2]};
        if (!plat_prim_fits(sizeof(PrimGouraudQuad))) return;
        abl_project_gouraud_quad(outer, k_dark, lit, true);
        fld_add_prim_at_row(h.x, h.z, 2, sizeof(PrimGouraudQuad));
        if (!plat_prim_fits(sizeof(PrimGouraudQuad))) return;
        abl_project_gouraud_quad(inner, lit, k_dark, true);
        fld_add_prim_at_row(h.x, h.z, 2, sizeof(PrimGouraudQuad));
        for (int e = 0; e < 3; e++) prev[e] = now[e];
    }
}

static void abl_effect_064_twister() {
    dispatch(k_twister_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    abl_effect_064_set_matrix();
    const int t = task_timer(self());
    for (int o = 0; o < 64; o += 8) abl_059_draw_band((o - t) & 63, 32);
    static const int k_outer_bands[8] = {2, 6, 10, 14, 50, 54, 58, 62};
    for (int o : k_outer_bands) abl_059_draw_band((2 * (o - t)) & 63, 80);
    plat_geo_pop_matrix();
}

static const BattleTaskFn k_twister_states[] = {abl_effect_064_twister};

void abl_effect_064() { dispatch(k_twister_states, task_state(self())); }
