// Ability 67: a glowing wave band sweeps over the battlefield with a screen flash; condition
// 0x20 falls on the target 24 frames in, the target is marked once the wave and the flash have
// ended, and then every live combatant of the target side gets its agility changed (each with its
// own resist roll and caption). In a formation battle an enemy caster of species 41 shows a copy
// of itself until the action is done.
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
#include "field/objects/animation.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"

// The launcher starts a wave and a screen flash as counted children, marks the target when both
// are gone, waits 30 frames and then spawns one stat task for each combatant of the aimed side
// that is not out. These tasks share one effect type, and the role written into the task state
// right after the spawn selects the behaviour. Combatant id and kind of change are handed over in
// the stat task's own fields. A further copy of the caster may run beside them without being
// counted, so it holds up none of the launcher's waits.
static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t WAVE_TYPE = 19;
// The values index the effect's state table at the end of the file, so the two must keep the same
// order.
enum : uint8_t { ROLE_WAVE = 0, ROLE_FLASH = 1, ROLE_STAT = 2, ROLE_SPECIES_COPY = 3 };
constexpr uint8_t AGILITY_CHANGE = 5;
constexpr uint8_t COPY_SPECIES = 41;
constexpr int32_t CELL = 0x10000;

// ---------------------------------------------------------------------------------------------
// Launcher 18

static BattleTask* spawn_role(BattleTask* t, uint8_t role) {
    // Spawning can fail; a null task is passed through so that callers can test the result of this
    // call alone.
    if (t) task_state(t->head) = role;
    return t;
}

static bool caster_is_copied_species() {
    // The enemy test must come first, as it guards the index below: enemy ids start at 3, so actor
    // 5 reads record 2.
    if (g_battle_formation == 0 || !btl_is_enemy(g_action_actor)) return false;
    return g_enemy_combatants[g_action_actor - 3].species == COPY_SPECIES;
}

static void abl_launch_067_start() {
    ObjectHead& h = self();
    // Cleared before the spawns, which count their tasks here; clearing it later would let the
    // mark state go ahead while wave and flash still run.
    task_children(h) = 0;
    task_timer(h) = 24;
    task_state(h)++;
    if (BattleTask* wave = spawn_role(abl_spawn_effect(WAVE_TYPE), ROLE_WAVE)) {
        if (const ObjectHead* caster = abl_caster()) wave->head.facing = caster->facing;
    }
    spawn_role(abl_spawn_effect(WAVE_TYPE), ROLE_FLASH);
    abl_clut_copy_colours(ABL_WORK_ROW, 0, CLUT_WIDTH, 0);
    abl_clut_copy_colours(ABL_CLUT_ROW, 0, 32, CLUT_WIDTH);
    if (caster_is_copied_species()) {
        // Uncounted because the copy stays until the action is done, while the launcher needs its
        // child count at 0 to get there. If it were counted, each would wait for the other.
        if (BattleTask* copy = spawn_role(abl_spawn_caster_copy_uncounted(WAVE_TYPE), ROLE_SPECIES_COPY))
            task_timer(copy->head) = 0;
    }
}

static void abl_launch_067_mark() {
    ObjectHead& h = self();
    // Wave and flash have both ended at 0. The timer is free again by now, since the condition
    // state before this one has used it up, and is set for the 30-frame pause.
    if (task_children(h) != 0) return;
    btl_mark_targets_hit(g_battle_target);
    task_timer(h) = 30;
    task_state(h)++;
}

// The wave spreads over the side the code aims at: the enemies' for a group code with their bit
// and for a single enemy, else the party's. Each stat change takes its combatant id.
static void abl_launch_067_spread() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    const bool enemies = btl_target_means_enemies(g_battle_target);
    const uint8_t first = enemies ? 3 : 0, last = enemies ? 10 : 2;
    for (uint8_t id = first; id <= last; id++) {
        if (btl_combatant_is_out(id)) continue;
        BattleTask* t = spawn_role(abl_spawn_effect(WAVE_TYPE), ROLE_STAT);
        // When no task can be made, this combatant goes without its change and the loop moves on
        // to the next.
        if (!t) continue;
        // Id and kind must be set here, before the new task's first step uses them.
        task_sub_state2(t->head) = id;
        task_parameter(t->head) = AGILITY_CHANGE;
        const ObjectHead* c = btl_combatant_head(id);
        t->head.x = c->x;
        t->head.z = c->z;
        t->head.height = c->height;
    }
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_067_start,                // 0
    abl_launch_condition20_after_timer,  // 1
    abl_launch_067_mark,                 // 2
    abl_launch_067_spread,               // 3
    abl_launch_finish_when_idle,         // 4
};

void abl_launch_067() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The wave (type 19, state 0): param the phase, timer the band's length, counter its height and
// brightness

static void abl_effect_019_wave_start() {
    ObjectHead& h = self();
    abl_centre_current_on_targets();
    // A vector four cells long is turned by the facing and added to the view target, so the wave
    // starts off to the side its caster's facing gives. The turned vector stays in the velocity
    // fields after this step.
    h.velocity_x = -4 * CELL;
    h.velocity_z = 0;
    btl_rotate_by_facing(&h);
    h.x = g_view_target_x + h.velocity_x;
    h.z = g_view_target_z + h.velocity_z;
    sys_play_se(256);
    task_children(h) = 52;
    // The band starts with length 0, and the drawing loop then has no segment to draw; the
    // following steps change the length.
    task_timer(h) = 0;
    task_counter(h) = 16;
    task_sub_state(h)++;
}

static const BattleTaskFn k_wave_steps[] = {
    abl_effect_019_wave_start,  // 0
    abl_step_swirl_grow,        // 1
    abl_step_swirl_shrink,      // 2
    abl_wave_drift_end,         // 3
};

// Turns an angle and a radius into a ground point whose height follows the wave. Sine and cosine
// are scaled by 4096, hence the shifts.
static SVector wave_point(int32_t angle, int radius, int32_t phase_angle, int height) {
    return abl_vec((plat_geo_sin(angle) * radius) >> 12, (plat_geo_cos(angle) * radius) >> 12,
                   (plat_geo_sin(phase_angle) * height) >> 12);
}

static void set_vertex(VertCXYZUV& v, uint8_t c) { v.r = v.g = v.b = c; }

static void abl_019_draw_wave() {
    ObjectHead& h = self();
    const int t = task_timer(h), height = task_counter(h), phase = task_children(h);
    const bool drifting = task_sub_state(h) == 3;
    const uint32_t frame = g_frame_counter;
    const uint16_t page = plat_texture_page_word(1, 1, 832, 256), clut = plat_clut_word(0, 482);
    int grey = 128;
    abl_layer_mode(2, ABL_WORD_ADD8);
    int32_t p = (phase & 63) * 64;
    // The two edges lie 384 units, about 34 degrees, on either side of 1024, a quarter turn. The
    // band therefore fans out along +x, and these first points at radius 512 match (0 + 16) * 32
    // in the loop.
    SVector prev_a = wave_point(1408, 512, p, height), prev_b = wave_point(640, 512, p, height);
    for (int i = 1; i < t; i++) {
        const int radius = (i + 16) * 32;
        p = ((phase + i) & 63) * 64;
        const SVector a = wave_point(1408, radius, p, height), b = wave_point(640, radius, p, height);
        // Brightness follows the length while the band drifts: 96 gives 128, the undimmed value,
        // 72 gives 64 and 48 gives 0.
        if (drifting) grey = ((t - 48) / 3) * 8;
        int c01 = grey, c23 = grey;
        // Fades in over the first 15 segments: at grey 128 segment 1 runs from 8 to 16 and segment
        // 15 from 120 to 128.
        if (i < 16) {
            c01 = (grey / 16) * (i + 1);
            c23 = (grey / 16) * i;
        }
        // Comes after the fade-in so that it wins where a short band has both: with length 10,
        // segments 3 to 9 take these values.
        if (i > t - 8) {
            const int g = grey / 8;
            c01 = g * (t - i);
            c23 = g * (t - i + 1);
            // Grey is written back, so unless the band is drifting, later passes take an eighth of
            // a lowered value: from 128 the outer edges go 112, 96, 70, 40, 18, 6, 1. While
            // drifting it is set afresh on each pass and the fall is even.
            grey = g * (t - i + 1);
        }
        // The result runs from 63 to 252, so v + 3 still fits a byte. Each frame shifts the
        // pattern by two segments outwards, and the mask repeats it every 64.
        const uint8_t v = static_cast<uint8_t>((84 - ((i - 2 * static_cast<int>(frame) - 1) & 63)) * 3);
        auto* q = reinterpret_cast<PrimGouraudTexturedQuad*>(g_prim_cursor);
        plat_init_gouraud_textured_quad(q);
        plat_set_semi_transparent(q, 1);
        const SVector quad[4] = {a, b, prev_a, prev_b};
        int32_t dq = 0;
        plat_geo_project4(&quad[0], &quad[1], &quad[2], &quad[3], &q->v0.x, &q->v1.x, &q->v2.x, &q->v3.x, &dq);
        plat_geo_store_z_gouraud_textured_quad(q);
        q->head.r = q->head.g = q->head.b = static_cast<uint8_t>(c01);
        set_vertex(q->v1, static_cast<uint8_t>(c01));
        set_vertex(q->v2, static_cast<uint8_t>(c23));
        set_vertex(q->v3, static_cast<uint8_t>(c23));
        q->v0.u = 0;
        q->v1.u = 255;
        q->v2.u = 0;
        q->v3.u = 255;
        q->v0.v = q->v1.v = v;
        q->v2.v = q->v3.v = static_cast<uint8_t>(v + 3);
        q->v0.word = clut;
        q->v1.word = page;
        abl_commit_layer(2, sizeof(PrimGouraudTexturedQuad));
        prev_a = a;
        prev_b = b;
    }
    abl_layer_mode(2, ABL_WORD_AVERAGE);
}

static void abl_019_wave_matrix() {
    // A facing step is a quarter of the 4096-unit turn, so facing 3 gives 3072.
    abl_set_current_matrix_turned(0, 0, static_cast<int16_t>(self().facing * 1024), 0);
}

static void abl_effect_019_wave() {
    dispatch(k_wave_steps, task_sub_state(self()));
    if (!(self().flags & OBJ_ACTIVE)) return;
    abl_019_wave_matrix();
    abl_019_draw_wave();
    plat_geo_pop_matrix();
}

// ---------------------------------------------------------------------------------------------
// The flash (state 1): timer its brightness, counter the frames it holds

static void abl_019_draw_flash() {
    const int t = task_timer(self());
    // An odd facing of the owner puts the bright edge on the right; an even one, or no owner, puts
    // it on the left.
    const bool bright_right = g_battle_task_owner && (g_battle_task_owner->facing & 1);
    // The bright edge is eight times the dim one: at timer 16 they are 128 and 16. A timer above
    // 31 would overflow the byte.
    const uint8_t dim = static_cast<uint8_t>(t), bright = static_cast<uint8_t>(8 * t);
    const uint8_t left = bright_right ? dim : bright, right = bright_right ? bright : dim;
    abl_layer_mode(2, ABL_WORD_ADD);
    auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
    plat_init_gouraud_quad(q);
    plat_set_semi_transparent(q, 1);
    q->head.r = q->head.g = q->head.b = left;
    q->v0 = {0.0f, 0.0f, PRIM_DEFAULT_Z};
    q->v1 = {right, right, right, 0, 319.0f, 0.0f, PRIM_DEFAULT_Z};
    q->v2 = {left, left, left, 0, 0.0f, 239.0f, PRIM_DEFAULT_Z};
    q->v3 = {right, right, right, 0, 319.0f, 239.0f, PRIM_DEFAULT_Z};
    abl_commit_layer(2, sizeof(PrimGouraudQuad));
    abl_layer_mode(2, ABL_WORD_AVERAGE);
}

static const BattleTaskFn k_flash_steps[] = {
    abl_step_start_fade_136,      // 0
    abl_state_timer_up1_to_16,    // 1
    abl_state_counter_down_next,  // 2
    abl_effect_end_timer,         // 3
};

static void abl_effect_019_flash() {
    dispatch(k_flash_steps, task_sub_state(self()));
    if (self().flags & OBJ_ACTIVE) abl_019_draw_flash();
}

// ---------------------------------------------------------------------------------------------
// The stat change (state 2): step the combatant, substep the change kind

static const BattleTaskFn k_stat_steps[] = {
    abl_state_apply_stat_change,  // 0
    abl_end_child_when_idle,      // 1
};

// Reads what the launcher stored at the spawn. It is a counted child, so the launcher's last state
// depends on its second step to end it.
static void abl_effect_019_stat() { dispatch(k_stat_steps, task_sub_state(self())); }

// ---------------------------------------------------------------------------------------------
// The species copy (state 3)

static void abl_effect_019_copy_start() {
    ObjectHead& h = self();
    task_children(h) = 0;
    task_timer(h) = 0;
    // Set once here and not in the next step, which is repeated for as long as the copy stays.
    fld_set_animation(3);
    task_sub_state(h)++;
}

static const BattleTaskFn k_copy_steps[] = {
    abl_effect_019_copy_start,    // 0
    btl_species_copy_until_done,  // 1
    abl_effect_end,               // 2
};

static void abl_effect_019_species_copy() { dispatch(k_copy_steps, task_sub_state(self())); }

static const BattleTaskFn k_effect_states[] = {
    abl_effect_019_wave,          // 0
    abl_effect_019_flash,         // 1
    abl_effect_019_stat,          // 2
    abl_effect_019_species_copy,  // 3
};

void abl_effect_019() { dispatch(k_effect_states, task_state(self())); }
