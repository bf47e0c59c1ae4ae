// Abilities 27, 108 and 210: a spinning pair of diamonds flies from the caster to a point two
// cells in front of the target and unwinds a glowing spiral there.
#include <algorithm>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/sound_driver.h"
#include "platform/dispatch.h"

static ObjectHead& self() { return *g_current_object; }

// ---------------------------------------------------------------------------------------------
// The launcher

// The diamonds end the launcher's wait by writing 255 into its param.
static void launch_start() {
    ObjectHead& h = self();
    task_children(h) = 0;
    if (BattleTask* t = abl_spawn_signal_effect(26)) {
        ObjectHead* saved = g_current_object;
        g_current_object = &t->head;
        t->head.facing = g_battle_task_owner ? g_battle_task_owner->facing : h.facing;
        abl_place_on_target(true);
        g_current_object = saved;
    }
    task_state(h) = 1;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    abl_launch_finish_mark_on_signal,  // 1
};

void abl_launch_027() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The diamonds (effect type 26). aux_a, aux_b, aux_c: the destination; counter the spin clock;
// timer the spiral's length.

constexpr int32_t HALF_CELL = 0x8000;
constexpr int SPIRAL_LENGTH = 128;

static void diamonds_start() {
    ObjectHead& h = self();
    h.velocity_x = 0x20000;
    h.velocity_z = 0;
    btl_rotate_by_facing(&h);
    h.carrier = h.x + h.velocity_x;
    h.carrier_offset = h.z + h.velocity_z;
    h.work_word = h.height;
    abl_add_height(h.work_word, 192);
    if (const ObjectHead* caster = btl_combatant_head(g_action_actor)) {
        abl_place_at(caster, false);
        abl_add_height(h.height, 192);
    }
    task_children(h) = task_timer(h) = task_counter(h) = 0;
    sys_play_se(256);
    task_state(h)++;
}

static void diamonds_fly() {
    ObjectHead& h = self();
    task_counter(h)++;
    abl_move_toward_point((h.carrier >> 9) - 16384, (h.carrier_offset >> 9) - 16384, h.work_word >> 17, 32);
    if (abl_current_near_point_3d(h.carrier, h.carrier_offset, h.work_word, HALF_CELL)) task_state(h)++;
}

// The spin waits for the clock's next multiple of 32.
static void diamonds_wait_spin() {
    ObjectHead& h = self();
    if ((++task_counter(h) & 31) != 0) return;
    sys_play_se(257);
    task_counter(h) = 0;
    task_state(h)++;
}

static void spiral_unwind() {
    ObjectHead& h = self();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 8);
    if (task_timer(h) == SPIRAL_LENGTH) task_state(h)++;
}

static void spiral_hold() {
    ObjectHead& h = self();
    if (++task_counter(h) == 96) task_state(h)++;
}

static void spiral_fade() {
    ObjectHead& h = self();
    if (++task_counter(h) != 128) return;
    if (g_battle_task_owner) task_children(*g_battle_task_owner) = 255;
    btl_task_free_current();
}

static const BattleTaskFn k_diamond_states[] = {
    diamonds_start,      // 0
    diamonds_fly,        // 1
    diamonds_wait_spin,  // 2
    spiral_unwind,       // 3
    spiral_hold,         // 4
    spiral_fade,         // 5
};

static const int16_t k_diamond_angles[2][4] = {{512, 1536, 3584, 2560}, {0, 1024, 3072, 2048}};
// The spiral's fixed turn about the vertical axis by facing.
static const int16_t k_spiral_turns[4] = {2048, 3072, 0, 1024};

// Spun about x for an even facing; about y, turned a quarter, for an odd one.
static void spin_matrix(ObjectHead& h, int32_t spin, int16_t turn) {
    const int16_t s = static_cast<int16_t>(spin);
    if (h.facing & 1) abl_set_matrix_at(h.x, h.z, h.height, 0, s, turn);
    else abl_set_matrix_at(h.x, h.z, h.height, s, 0, turn);
}

static void draw_diamonds(ObjectHead& h) {
    const int size = task_state(h) == 1 ? std::min(8 * task_counter(h), 192) : 192;
    const uint8_t c = task_state(h) == 5 ? static_cast<uint8_t>((128 - task_counter(h)) * 3) : 96;
    const AblRgb colours[4] = {abl_rgb(c, 1, c), abl_rgb(c, c, 1), abl_rgb(c, 1, c), abl_rgb(c, 1, 1)};
    for (const auto& angles : k_diamond_angles) {
        SVector v[4];
        for (int i = 0; i < 4; i++)
            v[i] = abl_vec(0, (plat_geo_cos(angles[i]) * size) >> 12, (plat_geo_sin(angles[i]) * size) >> 12);
        abl_draw_mode_at_row(h.x, h.z, 0, ABL_WORD_ADD);
        abl_put_gouraud_quad({v[0], v[1], v[2], v[3]}, colours, true);
        abl_commit_row(h.x, h.z, 0, sizeof(PrimGouraudQuad));
    }
}

static SVector spiral_point(ObjectHead& h, int k) {
    const int counter = task_counter(h);
    if (k == 0) return abl_vec(counter, 0, 0);
    return abl_vec(k < counter ? counter - k : 0, (plat_geo_cos(128 * k) * (k - 1)) >> 12,
                   (plat_geo_sin(128 * k) * (k - 1)) >> 12);
}

// A spring whose radius grows a unit a segment: four turns at full length.
static void draw_spiral(ObjectHead& h) {
    const bool fading = task_state(h) == 5;
    const int f = 128 - task_counter(h);
    const AblRgb c = fading ? abl_rgb(2 * f, 3 * f, 2 * f) : abl_rgb(128, 192, 128);
    SVector from = spiral_point(h, 0);
    for (int k = 1; k <= task_timer(h); k++) {
        const SVector to = spiral_point(h, k);
        abl_draw_mode_at_row(h.x, h.z, 0, fading ? ABL_WORD_ADD : ABL_WORD_AVERAGE);
        abl_put_flat_line(from, to, c, fading);
        abl_commit_row(h.x, h.z, 0, sizeof(PrimFlatLine));
        from = to;
    }
}

void abl_effect_026() {
    dispatch(k_diamond_states, task_state(self()));
    ObjectHead& h = self();
    if (!(h.flags & OBJ_ACTIVE)) return;
    const int32_t spin = (task_counter(h) & 31) * 128;
    spin_matrix(h, spin, (h.facing & 1) ? 1024 : 0);
    draw_diamonds(h);
    plat_geo_pop_matrix();
    // The spiral turns the other way.
    const int32_t back = (~task_counter(h) & 31) * 128;
    spin_matrix(h, back, k_spiral_turns[h.facing & 3]);
    draw_spiral(h);
    plat_geo_pop_matrix();
}
