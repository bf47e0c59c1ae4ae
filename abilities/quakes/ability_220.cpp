// Abilities 220 and 221 (one handler; only their data files differ): a large sprite stands
// above the battlefield centre over a spreading shadow, then the ground quakes twice briefly
// and once long: the sprite jitters, the camera shakes and rings of dust squares spread.
#include "abilities/quakes/ability_220.h"

#include <iterator>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "core/media/sound_driver.h"
#include "field/actors/view.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"

// The launcher spawns one large sprite as a task of its own, and that sprite sets the pace of
// everything after. It grows its shadow, loops between waiting and a short quake, then runs the
// long quake and its ebb, taking dust squares from the pool as it goes. The launcher runs those
// squares after its own state. The sprite and the squares share the launcher's child count: the
// sprite waits for it to fall before fading, and the launcher for it to empty before ending.
BattleTask g_abl_pool_220[ABL_220_POOL_SIZE];

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t SPRITE_TYPE = 97;
constexpr uint32_t SPRITE_MODEL_TABLE = 0xE0000;
constexpr uint8_t SQUARES = 16;
// The frames the map is rebuilt in from the long quake on.
constexpr uint8_t LONG_QUAKE_REDRAW = 93;

// ---------------------------------------------------------------------------------------------
// Launcher 136 and 146

static void launch_start() {
    ObjectHead& h = self();
    abl_pool_clear(g_abl_pool_220, ABL_220_POOL_SIZE);
    abl_centre_current_on_targets();
    // Only x and z are replaced by the view's target; whatever else the centring set stays.
    h.x = g_view_target_x;
    h.z = g_view_target_z;
    // Must be cleared before the spawn below, which counts the new child here.
    task_children(h) = 0;
    task_timer(h) = 56;
    task_state(h)++;
    sys_play_se(256);
    abl_spawn_effect(SPRITE_TYPE);
    abl_clut_copy_translucent_rows(16);
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    abl_step_count_down_flinch,        // 1
    abl_launch_finish_mark_when_idle,  // 2
};

static void square();

void abl_launch_220() {
    dispatch(k_launcher_states, task_state(self()));
    abl_pool_run(g_abl_pool_220, ABL_220_POOL_SIZE, square);
}

// ---------------------------------------------------------------------------------------------
// The summoned sprite (type 97): param the shadow's radius, colour_r its brightness, vel_x the
// jitter, counter the quakes left

static void spread_squares() {
    // A square lives 17 frames, so with a ring every 8 frames at most three rings, 48 records,
    // overlap in the pool of 64. A square that gets no record just leaves a gap in its ring.
    for (uint8_t j = 0; j < SQUARES; j++)
        if (BattleTask* r = abl_pool_take_sibling(g_abl_pool_220, ABL_220_POOL_SIZE)) task_children(r->head) = j;
}

// Odd frames one way along the diagonal, even frames the other.
static void jitter() {
    ObjectHead& h = self();
    const ObjectHead* launcher = g_battle_task_owner;
    if (!launcher) return;
    // The offset is applied to the launcher's position, not to the sprite's last one, so the
    // jitter never drifts. At 2048 it is 1/32 of a cell.
    const int32_t d = (g_frame_counter & 1) ? h.velocity_x : -h.velocity_x;
    h.x = launcher->x + d;
    h.z = launcher->z - d;
}

static void squares_every_8() {
    if (g_frame_counter & 7) return;
    sys_play_se(258);
    spread_squares();
}

static void sprite_start() {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, false);
    h.height += 352 << 16;
    abl_sprite_setup({26, 1, 0, 4, 0, 0, 0, false, 0});
    fld_set_animation(0);
    h.colour_r = 16;
    task_children(h) = 0;
    task_timer(h) = 10;
    task_counter(h) = 0;
    task_sub_state(h)++;
}

static void sprite_grow() {
    ObjectHead& h = self();
    fld_advance_animation_once();
    // Ten frames of 12 bring the shadow to radius 120, where it stays.
    task_children(h) = static_cast<uint8_t>(task_children(h) + 12);
    if (--task_timer(h) != 0) return;
    task_timer(h) = 30;
    task_counter(h) = 3;
    task_sub_state(h)++;
}

static void sprite_wait_quake() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    // The counter starts at 3. It drops to 2 for the first short quake, with the extra sound 257,
    // to 1 for the second, and to 0 for the long quake, which skips step 3.
    if (--task_counter(h) != 0) {
        spread_squares();
        if (task_counter(h) == 2) sys_play_se(257);
        sys_play_se(258);
        // Stays set from here on: the long quake and its ebb jitter by the same amount without
        // setting it again.
        h.velocity_x = 2048;
        task_timer(h) = 4;
        task_sub_state(h)++;
        return;
    }
    // The long quake's 60 frames and the ebb's 32 make 92; one more covers this frame. A change to
    // either timer must be carried over to the constant.
    g_map_redraw = LONG_QUAKE_REDRAW;
    task_timer(h) = 60;
    task_sub_state(h) = 4;
}

static void sprite_short_quake() {
    ObjectHead& h = self();
    jitter();
    if (--task_timer(h) != 0) return;
    task_timer(h) = 8;
    task_sub_state(h) = 2;
}

static void sprite_long_quake() {
    ObjectHead& h = self();
    jitter();
    squares_every_8();
    // The timer is read before it is decremented, so the view alternates between 0 on even counts
    // and 16 on odd ones.
    abl_view_shake(ABL_VIEW_OFFSET_X, (task_timer(h) & 1) * 16);
    if (--task_timer(h) != 0) return;
    task_timer(h) = 32;
    task_sub_state(h)++;
}

static void sprite_quake_ebb() {
    ObjectHead& h = self();
    jitter();
    squares_every_8();
    // Odd counts give a shrinking offset: 31 gives 15, 29 gives 14, down to 0 at 1. It takes over
    // smoothly from the long quake's 16.
    abl_view_shake(ABL_VIEW_OFFSET_X, (task_timer(h) & 1) ? task_timer(h) / 2 : 0);
    if (--task_timer(h) != 0) return;
    abl_view_shake_end(ABL_VIEW_OFFSET_X);
    task_timer(h) = 8;
    task_sub_state(h)++;
}

static void sprite_fade() {
    ObjectHead& h = self();
    // Falls from 16 to 0 in eight frames, taking the shadow's grey from 64 to 0. The end of the
    // animation, not of the brightness, ends the sprite.
    if (h.colour_r != 0) h.colour_r = static_cast<uint8_t>(h.colour_r - 2);
    if (fld_advance_animation_once()) abl_effect_end_child();
}

static const BattleTaskFn k_sprite_steps[] = {
    sprite_start,                  // 0
    sprite_grow,                   // 1
    sprite_wait_quake,             // 2
    sprite_short_quake,            // 3
    sprite_long_quake,             // 4
    sprite_quake_ebb,              // 5
    abl_wait_owner_param_below3,   // 6: itself and at most one square left
    sprite_fade,                   // 7
};

void abl_effect_097() {
    abl_run_with_model_table(SPRITE_MODEL_TABLE, k_sprite_steps, std::size(k_sprite_steps));
    if (!abl_current_shown()) return;
    ObjectHead& h = self();
    fld_queue_sprite();
    // Puts the shadow at the launcher's height, though the sprite itself stands 352 units above
    // it.
    abl_set_current_matrix_owner_height();
    const uint8_t grey = static_cast<uint8_t>(h.colour_r * 4);
    abl_053_draw_shadow(task_children(h), grey, 5);
    abl_draw_shadow_ring(task_children(h), grey, 5);
    plat_geo_pop_matrix();
}

// ---------------------------------------------------------------------------------------------
// A dust square (a pool record): param its direction of 16

static void square_move(int32_t step) {
    ObjectHead& h = self();
    const int32_t a = task_children(h) * 256;
    // Sine and cosine are scaled by 4096, so a step of 3 is 3/16 of a cell. Eight frames at 3 and
    // eight at 2 carry a square 2.5 cells outward.
    h.x += plat_geo_sin(a) * step;
    h.z += plat_geo_cos(a) * step;
}

static void square_start() {
    ObjectHead& h = self();
    abl_place_round_owner(task_children(h) * 256, 24);
    if (g_battle_task_owner) h.height = g_battle_task_owner->height;
    task_timer(h) = 8;
    task_counter(h) = 16;
    task_sub_state(h)++;
}

static void square_spread() {
    square_move(3);
    if (--task_timer(self()) == 0) task_sub_state(self())++;
}

static void square_fade() {
    ObjectHead& h = self();
    square_move(2);
    // Steps of 2 reach zero exactly only from an even start; from 16 it takes eight frames, and
    // the brightness drawn falls from 96 with it.
    task_counter(h) = static_cast<uint8_t>(task_counter(h) - 2);
    if (task_counter(h) != 0) return;
    abl_owner_child_ended();
    abl_clear_current_task();
}

static const BattleTaskFn k_square_steps[] = {
    square_start,   // 0
    square_spread,  // 1
    square_fade,    // 2
};

static void square() {
    dispatch(k_square_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    abl_set_current_matrix();
    abl_dust_square_draw(static_cast<uint8_t>(task_counter(self()) * 6), 0x35, ABL_AT_ROW);
    plat_geo_pop_matrix();
}
