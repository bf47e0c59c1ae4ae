// Ability 137: a flat swirling textured sweep grows across the battlefield under a red screen
// tint; condition 0x20 falls on the targets 24 frames in and they are marked once both are gone.
// In a formation battle an enemy caster of species 41 shows a copy of itself until the end.
#include <algorithm>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/actors/view.h"
#include "field/map/map.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"

// Plays three roles through one effect type, with task_state choosing between the sweep, the
// screen tint and the caster's copy. The launcher spawns them, gives the condition after its timer
// and marks the targets when its child count is back to 0. The sweep is a wedge of rings rebuilt
// each frame from three task bytes: phase, ring count and wave height. Sweep and tint run their
// step first and draw only if the task is still active afterwards.
static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t SWEEP_TYPE = 75;
constexpr uint8_t COPY_SPECIES = 41;

// The enemy test must come before the lookup, since enemy combatants start at number 3: actor 3
// reads record 0, and a lower number would index before the array.
static bool caster_is_copied_species() {
    if (g_battle_formation == 0 || !btl_is_enemy(g_action_actor)) return false;
    return g_enemy_combatants[g_action_actor - 3].species == COPY_SPECIES;
}

static void launch_start() {
    ObjectHead& h = self();
    task_children(h) = 0;
    task_timer(h) = 24;
    task_state(h) = 1;
    if (BattleTask* sweep = abl_spawn_effect(SWEEP_TYPE)) {
        if (const ObjectHead* caster = abl_caster()) sweep->head.facing = caster->facing;
    }
    // The sweep runs with the state left at 0; the tint and the copy must be given 1 and 2 here,
    // their places in k_states, or they would run as further sweeps.
    if (BattleTask* tint = abl_spawn_effect(SWEEP_TYPE)) task_state(tint->head) = 1;
    abl_clut_copy_colours(ABL_CLUT_ROW, 0, CLUT_WIDTH, 0);
    if (caster_is_copied_species()) {
        // The copy stays out of the child count because it lasts until the action is done. If it
        // were counted, launch_mark would wait for the copy while the copy waited for the
        // launcher.
        if (BattleTask* copy = abl_spawn_caster_copy_uncounted(SWEEP_TYPE)) {
            task_state(copy->head) = 2;
            task_timer(copy->head) = 0;
            copy->head.layer = 3;
        }
    }
}

static void launch_mark() {
    ObjectHead& h = self();
    if (task_children(h) != 0) return;
    btl_mark_targets_hit(g_battle_target);
    task_timer(h) = 30;
    abl_finish_launcher();
}

static const BattleTaskFn k_launcher_states[] = {launch_start, abl_launch_condition20_after_timer, launch_mark};

void abl_launch_137() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The sweep (state 0): param the phase, timer its ring count, counter its wave height.

static void sweep_start() {
    ObjectHead& h = self();
    h.velocity_x = -163840;
    h.velocity_z = 0;
    btl_rotate_by_facing(&h);
    h.x = g_view_target_x + h.velocity_x;
    h.z = g_view_target_z + h.velocity_z;
    // The shift is done on an unsigned value so that a negative sum of ground height and 512 is
    // still well defined.
    h.height = static_cast<int32_t>(static_cast<uint32_t>(fld_ground_height(g_view_target_x, g_view_target_z) + 512) << 16);
    sys_play_sound_effect(256);
    h.velocity_z = 12287;
    task_children(h) = 52;
    task_timer(h) = 0;
    task_counter(h) = 16;
    task_sub_state(h)++;
}

static const BattleTaskFn k_sweep_steps[] = {sweep_start, abl_step_swirl_grow, abl_step_swirl_shrink,
                                             abl_wave_drift_end};

// Turns polar coordinates into a point, with sine and cosine scaled by 4096. Sine gives the first
// axis, so angle 1024 points straight along it: a radius of 128 gives (128, 0).
static SVector ring_point(int32_t angle, int radius, int32_t phase_angle, int height) {
    return abl_vec((plat_geo_sin(angle) * radius) >> 12, (plat_geo_cos(angle) * radius) >> 12,
                   (plat_geo_sin(phase_angle) * height) >> 12);
}

static void sweep_draw() {
    ObjectHead& h = self();
    const int n = task_timer(h), height = task_counter(h), phase = task_children(h);
    const uint16_t page = plat_texture_page_word(1, 1, 832, 256), clut = plat_clut_word(0, 506);
    // In the last step the brightness follows the ring count: 96 rings give 128, 72 give 64 and 48
    // give 0.
    int b = task_sub_state(h) == 3 ? ((n - 48) / 3) * 8 : 128;
    abl_layer_mode(2, ABL_WORD_ADD8);
    int32_t p = (phase & 63) * 64;
    // Angles 640 and 1408 lie 384 either side of 1024, so the wedge is 67.5 degrees wide and
    // centred on the first axis. This innermost edge has radius 128, and each ring adds 32.
    SVector prev_a = ring_point(1408, 4 * 32, p, height), prev_b = ring_point(640, 4 * 32, p, height);
    for (int i = 1; i < n && plat_prim_fits(sizeof(PrimGouraudTexturedQuad)); i++) {
        const int radius = (i + 4) * 32;
        p = ((phase + i) & 63) * 64;
        const SVector a = ring_point(1408, radius, p, height), bb = ring_point(640, radius, p, height);
        int near = b, far = b;
        // Fades in over the first rings. With b at 128, ring 1 goes from 8 to 16 and ring 15 from
        // 120 to 128, each starting at the value where the ring before it ended.
        if (i < 16) {
            near = (i + 1) * (b / 16);
            far = i * (b / 16);
        }
        // Fades out the last seven rings, and wins over the fade-in when there are few rings. As b
        // itself is lowered each time, the fall is steeper than a straight line: with 64 rings and
        // b at 128, near runs 112, 96, 70, 40, 18, 6, 1.
        if (i > n - 8) {
            const int g = b / 8;
            near = g * (n - i);
            far = g * (n - i + 1);
            b = far;
        }
        // The mask keeps the row within 0 to 63 even when the difference is negative. The cap of
        // 251 matters for row 63, where 252 + 4 would wrap to 0 in a byte. Two rows a frame make
        // the pattern run outwards by two rings a frame.
        const int s = std::min(251, (63 - ((i - 2 * static_cast<int>(g_frame_counter) - 1) & 63)) * 4);
        auto* q = reinterpret_cast<PrimGouraudTexturedQuad*>(g_prim_cursor);
        plat_init_gouraud_textured_quad(q);
        plat_set_semi_transparent(q, 1);
        const SVector quad[4] = {a, bb, prev_a, prev_b};
        int32_t dq = 0;
        plat_geo_project4(&quad[0], &quad[1], &quad[2], &quad[3], &q->v0.x, &q->v1.x, &q->v2.x, &q->v3.x, &dq);
        plat_geo_store_z_gouraud_textured_quad(q);
        q->head.r = q->head.g = q->head.b = static_cast<uint8_t>(near);
        q->v1.r = q->v1.g = q->v1.b = static_cast<uint8_t>(near);
        q->v2.r = q->v2.g = q->v2.b = static_cast<uint8_t>(far);
        q->v3.r = q->v3.g = q->v3.b = static_cast<uint8_t>(far);
        q->v0.u = q->v2.u = 0;
        q->v1.u = q->v3.u = 255;
        q->v0.v = q->v1.v = static_cast<uint8_t>(s);
        q->v2.v = q->v3.v = static_cast<uint8_t>(s + 4);
        q->v0.word = clut;
        q->v1.word = page;
        abl_commit_layer(2, sizeof(PrimGouraudTexturedQuad));
        prev_a = a;
        prev_b = bb;
    }
    abl_layer_mode(2, ABL_WORD_AVERAGE);
}

static void sweep_run() {
    static const int16_t k_yaw[4] = {0, 1024, 2048, 3072};
    dispatch(k_sweep_steps, task_sub_state(self()));
    ObjectHead& h = self();
    // The step just run may have ended the task, and then nothing must be drawn for it.
    if (!(h.flags & OBJ_ACTIVE)) return;
    abl_set_matrix_at(h.x, h.z, h.height, 0, 0, k_yaw[h.facing & 3]);
    sweep_draw();
    plat_geo_pop_matrix();
}

// The tint (state 1): timer its strength, counter the frames it holds.

static const BattleTaskFn k_tint_steps[] = {abl_step_start_fade_136, abl_state_timer_up1_to_16,
                                            abl_state_counter_down_next, abl_effect_end_timer};

static void tint_draw() {
    const int t = task_timer(self());
    const bool odd = g_battle_task_owner && (g_battle_task_owner->facing & 1);
    // At strength 16 the red is 192, 64, 64. A strength above 21 would push 12 * t past what a
    // colour byte holds.
    const AblRgb grey = abl_grey(t), red = abl_rgb(12 * t, 4 * t, 4 * t);
    // Odd facings: grey at the top left and bottom right; even ones mirrored.
    const AblRgb tl = odd ? grey : red, tr = odd ? red : grey;
    abl_layer_mode(2, ABL_WORD_ADD);
    if (plat_prim_fits(sizeof(PrimGouraudQuad))) {
        auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
        plat_init_gouraud_quad(q);
        plat_set_semi_transparent(q, 1);
        // The first corner's colour is kept in the packet head, while the other three corners
        // carry their own.
        q->head.r = tl.r;
        q->head.g = tl.g;
        q->head.b = tl.b;
        q->v0 = {0.0f, 0.0f, PRIM_DEFAULT_Z};
        q->v1 = {tr.r, tr.g, tr.b, 0, 319.0f, 0.0f, PRIM_DEFAULT_Z};
        q->v2 = {tr.r, tr.g, tr.b, 0, 0.0f, 239.0f, PRIM_DEFAULT_Z};
        q->v3 = {tl.r, tl.g, tl.b, 0, 319.0f, 239.0f, PRIM_DEFAULT_Z};
        abl_commit_layer(2, sizeof(PrimGouraudQuad));
    }
    abl_layer_mode(2, ABL_WORD_AVERAGE);
}

static void tint_run() {
    dispatch(k_tint_steps, task_sub_state(self()));
    if (self().flags & OBJ_ACTIVE) tint_draw();
}

// The caster's copy (state 2), shown until the action is done.

static void copy_start() {
    ObjectHead& h = self();
    task_children(h) = 0;
    task_timer(h) = 0;
    fld_set_animation(3);
    fld_advance_animation();
    fld_queue_screen_sprite();
    task_sub_state(h)++;
}

static const BattleTaskFn k_copy_steps[] = {copy_start, btl_species_copy_until_done, abl_effect_end};

static void copy_run() { dispatch(k_copy_steps, task_sub_state(self())); }

static const BattleTaskFn k_states[] = {sweep_run, tint_run, copy_run};

void abl_effect_075() { dispatch(k_states, task_state(self())); }
