// Abilities 117/152 and 149 pulse the target's palette through one slot (brighter twice, darker
// once) and mark it; ability 118 lays a dark stain under the target, makes it flinch and raises
// eight shrinking curtains of light round it, one after the other.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"

static ObjectHead& self() { return *g_current_object; }

constexpr uint32_t CONDITION_FLINCH = 0x10;
constexpr uint8_t PULSE_STEPS = 16;

// The launcher's slot (in param) moved by d on each channel; nothing without one.
static void pulse(int8_t d) { abl_palette_slot_add(task_children(self()), d, d, d); }

static void pulse_end() {
    sys_stop_object_palette_effects(g_battle_target_record);
    abl_attach_combatant_tint(g_battle_target);
    task_state(self())++;
}

// ---------------------------------------------------------------------------------------------
// Launcher 73 (abilities 117 and 152): two pulses brighter and back.

static void launch_117_start() {
    abl_launch_010_start();
    task_counter(self()) = 2;
}

static void launch_117_back() {
    ObjectHead& h = self();
    pulse(-1);
    if (--task_timer(h) != 0) return;
    if (--task_counter(h) != 0) {
        task_state(h) = 1;
        return;
    }
    pulse_end();
}

static const BattleTaskFn k_states_117[] = {
    launch_117_start,           // 0
    abl_state_palette_slot_up,  // 1: 16 frames
    launch_117_back,            // 2: 16 frames, twice
    btl_task_finish_mark,       // 3
};

void abl_launch_117() { dispatch(k_states_117, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Launcher 106 (ability 149): darker for 16 frames and back over 16.

static void launch_149_darken() {
    ObjectHead& h = self();
    pulse(-1);
    if (++task_timer(h) == PULSE_STEPS) task_state(h)++;
}

static void launch_149_back() {
    ObjectHead& h = self();
    pulse(1);
    if (--task_timer(h) == 0) pulse_end();
}

static const BattleTaskFn k_states_149[] = {
    abl_launch_010_start,  // 0
    launch_149_darken,     // 1: 16 frames
    launch_149_back,       // 2: 16 frames
    btl_task_finish_mark,  // 3
};

void abl_launch_149() { dispatch(k_states_149, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Launcher 60 (ability 118): param the live curtains, timer the stain's strength.

constexpr uint8_t CURTAIN_TYPE = 47;
constexpr int CURTAINS = 8;

// Colours 1..15 and 17..31 of the data file's row, translucent; 0 and 16 transparent.
static void copy_curtain_colours() {
    abl_clut_copy_range(ABL_CLUT_ROW, 0, 32, true);
    g_clut_image[ABL_CLUT_ROW][0] = 0;
    g_clut_image[ABL_CLUT_ROW][16] = 0;
    g_clut_dirty = 1;
}

static void launch_118_start() {
    ObjectHead& h = self();
    abl_place_on_target(false);
    task_children(h) = 0;
    for (int i = 0; i < CURTAINS; i++)
        if (BattleTask* t = abl_spawn_effect(CURTAIN_TYPE)) task_timer(t->head) = static_cast<uint8_t>(4 * (i + 1));
    copy_curtain_colours();
    sys_play_se(256);
    task_timer(h) = 0;
    task_state(h)++;
}

static void launch_118_stain_up() {
    ObjectHead& h = self();
    if (++task_timer(h) != 16) return;
    btl_inflict_condition(g_battle_target, CONDITION_FLINCH);
    task_state(h)++;
}

static const BattleTaskFn k_states_118[] = {
    launch_118_start,                  // 0
    launch_118_stain_up,               // 1: 16 frames
    abl_launch_wait_last_child,        // 2: one curtain left, or none
    abl_launch_wait_timer,             // 3: 16 frames
    abl_launch_finish_mark_when_idle,  // 4
};

// A subtractive ring and disc under the target, t = timer.
static void draw_stain() {
    const int t = task_timer(self());
    abl_set_current_matrix();
    const uint8_t inner[3] = {static_cast<uint8_t>(6 * t), static_cast<uint8_t>(6 * t), static_cast<uint8_t>(6 * t)};
    const uint8_t faded[3] = {1, 1, 1};
    abl_layer_mode(5, ABL_WORD_SUBTRACT);
    abl_draw_ground_ring(32, 128, 128, inner, 192, faded, 5);
    abl_layer_mode(5, ABL_WORD_AVERAGE);
    const uint8_t centre[3] = {static_cast<uint8_t>(4 * t), static_cast<uint8_t>(4 * t), static_cast<uint8_t>(6 * t)};
    const uint8_t rim[3] = {static_cast<uint8_t>(4 * t), static_cast<uint8_t>(6 * t), static_cast<uint8_t>(6 * t)};
    abl_draw_ground_fan(32, 128, 128, centre, rim, ABL_WORD_SUBTRACT);
    plat_geo_pop_matrix();
}

void abl_launch_118() {
    dispatch(k_states_118, task_state(self()));
    ObjectHead& h = self();
    if ((h.flags & OBJ_ACTIVE) && task_state(h) != 0) draw_stain();
}

// ---------------------------------------------------------------------------------------------
// Effect type 47, one curtain: timer its start delay and then its size, vel_h its height, aux_c
// (work_word) its rising speed, counter its acceleration, param its brightness.

static void curtain_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    abl_place_at(g_battle_task_owner, false);
    h.vertical_velocity = 0;
    h.work_word = 8;
    task_counter(h) = 2;
    task_children(h) = 16;
    task_timer(h) = 32;
    task_state(h)++;
}

static void curtain_rise() {
    ObjectHead& h = self();
    h.work_word += task_counter(h);
    h.vertical_velocity += h.work_word;
}

static void curtain_shrink() {
    ObjectHead& h = self();
    curtain_rise();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) - 2);
    if (task_timer(h) == 16) task_state(h)++;
}

static void curtain_fade() {
    ObjectHead& h = self();
    task_children(h)--;
    curtain_rise();
    if (--task_timer(h) == 0) abl_effect_end_child();
}

static const BattleTaskFn k_curtain_states[] = {
    curtain_start,   // 0: 4 (i + 1) frames
    curtain_shrink,  // 1: 8 frames
    curtain_fade,    // 2: 16 frames
};

// 32 textured quads round the task, wobbling at the top: the wall of light at radius 4 x timer.
static void draw_curtain() {
    ObjectHead& h = self();
    const int radius = 4 * task_timer(h);
    const int top = static_cast<int>(h.vertical_velocity) + 32;
    const uint8_t bright = static_cast<uint8_t>(8 * task_children(h));
    const uint16_t page = plat_texture_page_word(0, 1, 832, 256), clut = plat_clut_word(0, 506);
    const uint8_t v_top = static_cast<uint8_t>(4 * (task_counter(h) + 8));
    const uint8_t v_bottom = static_cast<uint8_t>(4 * (task_counter(h) + 10));
    abl_set_current_matrix();
    SVector prev_top = abl_vec(radius, 0, -top), prev_bottom = abl_vec(radius, 0, 0);
    for (int k = 1; k <= 32; k++) {
        if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimGouraudTexturedQuad))) break;
        const int32_t a = 128 * k;
        const int w = (plat_geo_sin(((g_frame_counter + k) & 15) * 256) * 32) >> 12;
        const int x = (plat_geo_cos(a) * radius) >> 12, y = (plat_geo_sin(a) * radius) >> 12;
        const SVector new_top = abl_vec(x, y, -(w + top)), new_bottom = abl_vec(x, y, 0);
        const int32_t row_x = h.x + 512 * new_top.x, row_z = h.z + 512 * new_top.y;
        abl_draw_mode_at_row(row_x, row_z, ABL_ROW_OFFSET, ABL_WORD_ADD);
        auto* q = reinterpret_cast<PrimGouraudTexturedQuad*>(g_prim_cursor);
        plat_init_gouraud_textured_quad(q);
        plat_set_semi_transparent(q, 1);
        int32_t dq = 0;
        plat_geo_project4(&prev_top, &new_top, &prev_bottom, &new_bottom, &q->v0.x, &q->v1.x, &q->v2.x, &q->v3.x, &dq);
        plat_geo_store_z_gouraud_textured_quad(q);
        const uint8_t u0 = static_cast<uint8_t>(8 * k), u1 = static_cast<uint8_t>(8 * (k + 1));
        q->head.r = q->head.g = q->head.b = 1;
        q->v1.r = q->v1.g = q->v1.b = 1;
        q->v2.r = q->v2.g = q->v2.b = bright;
        q->v3.r = q->v3.g = q->v3.b = bright;
        abl_set_band_texels(q, u0, u1, v_top, v_bottom, clut, page);
        fld_add_prim_at_row(row_x, row_z, ABL_ROW_OFFSET, sizeof(PrimGouraudTexturedQuad));
        prev_top = new_top;
        prev_bottom = new_bottom;
    }
    plat_geo_pop_matrix();
}

void abl_effect_047() {
    dispatch(k_curtain_states, task_state(self()));
    ObjectHead& h = self();
    if ((h.flags & OBJ_ACTIVE) && task_state(h) != 0) draw_curtain();
}
