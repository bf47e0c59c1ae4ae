// Ability 53: eight rocks fall about the target group one after another; each lands over a
// shadow, throws up dust clouds from the launcher's private pool and shakes the view, and ends
// only when its clouds have gone.
#include "abilities/quakes/ability_053.h"

#include <iterator>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "core/media/sound_driver.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/random.h"

// A launcher spawns eight rocks with staggered delays, and each rock takes up to eight dust clouds
// from the pool when it lands. The launcher steps and draws the pool, while each cloud counts
// itself off in its rock's substep field. A rock ends when that count is 0, and the launcher
// finishes when it is idle, so the pool keeps running as long as a cloud is needed. Several fields
// change meaning during a rock's life, so the order in which they are read and reset matters.
BattleTask g_abl_053_dust[ABL_053_DUST_COUNT];

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t ROCK_TYPE = 94;
constexpr uint8_t ROCKS = 8;
// Clouds stand 512 units apart, so eight of them close the turn of 4096.
constexpr uint8_t DUST_PER_ROCK = 8;
constexpr uint32_t ROCK_MODEL_TABLE = 0xE0000;

// By rock: the high nibble is its sound parity, the byte + 1 its start delay.
static const uint8_t k_start_bytes[ROCKS] = {0x10, 0x50, 0x30, 0x00, 0x40, 0x70, 0x20, 0x60};

// ---------------------------------------------------------------------------------------------
// The dust clouds (the private pool): substep of the rock counts its live ones

static uint8_t abl_053_dust_alloc() {
    BattleTask* r = abl_pool_take(g_abl_053_dust, ABL_053_DUST_COUNT);
    // Callers get an index, or TASK_NONE when the pool is full.
    return r ? static_cast<uint8_t>(r - g_abl_053_dust) : TASK_NONE;
}

static void dust_follow(int grow) {
    ObjectHead& h = self();
    h.velocity_x += grow;
    // Placed again each frame from the owner's position and the current radius, which velocity_x
    // holds.
    abl_place_round_owner(task_children(h) * 512, h.velocity_x);
}

static void dust_spread() {
    dust_follow(2);
    if (--task_timer(self()) == 0) task_sub_state(self())++;
}

static void dust_fade() {
    dust_follow(1);
    if (--task_counter(self()) != 0) return;
    // The live count is in the rock's substep field because its param holds the shadow radius by
    // then.
    if (g_battle_task_owner) task_parameter(*g_battle_task_owner)--;
    abl_clear_current_task();
}

static const BattleTaskFn k_dust_steps[] = {
    abl_state_dust_start,  // 0
    dust_spread,           // 1
    dust_fade,             // 2
};

static void abl_053_dust_run() {
    dispatch(k_dust_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    abl_set_current_matrix();
    abl_dust_square_draw(static_cast<uint8_t>(6 * task_counter(self())), 85, 5);
    plat_geo_pop_matrix();
}

// ---------------------------------------------------------------------------------------------
// Launcher 134

static void launch_start() {
    ObjectHead& h = self();
    // Emptied before the first pool run, which follows in this same frame.
    abl_pool_clear(g_abl_053_dust, ABL_053_DUST_COUNT);
    abl_centre_current_on_targets();
    abl_project_current();
    h.facing = abl_side_facing();
    task_children(h) = 0;
    task_timer(h) = 16;
    task_state(h) = 1;
    for (uint8_t i = 0; i < ROCKS; i++) {
        BattleTask* t = abl_spawn_effect(ROCK_TYPE);
        if (!t) continue;
        task_children(t->head) = i;
        // One byte gives both values: 0x50 becomes substep 5 and timer 81. The delays are 16
        // frames apart, so rock 3 (0x00) falls first and the odd and even landing sounds
        // alternate.
        task_parameter(t->head) = static_cast<uint8_t>(k_start_bytes[i] >> 4);
        task_timer(t->head) = static_cast<uint8_t>(k_start_bytes[i] + 1);
    }
    abl_clut_copy_translucent_rows(16);
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    abl_step_count_down_flinch,        // 1
    abl_launch_finish_mark_when_idle,  // 2
};

void abl_launch_053() {
    dispatch(k_launcher_states, task_state(self()));
    // Runs in every launcher state, since a rock waiting for its clouds would never end if they
    // stopped being stepped.
    abl_pool_run(g_abl_053_dust, ABL_053_DUST_COUNT, abl_053_dust_run);
}

// ---------------------------------------------------------------------------------------------
// One rock (type 94): param the shadow's radius once it falls, substep its live clouds once
// it has landed

static int32_t launcher_height() { return g_battle_task_owner ? g_battle_task_owner->height : 0; }

static void rock_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    // The random term is 0 or 16, so the radius is 24 or 40.
    abl_place_round_owner(task_children(h) * 512, 24 + (plat_rand() & 16));
    if (g_battle_task_owner) h.facing = g_battle_task_owner->facing;
    // The rock starts two cells off along its facing and then moves back an eighth of a cell a
    // frame; after 16 frames it is over the point chosen above. The facing must be set before this
    // turn.
    abl_set_turned_velocity(0x20000, 0);
    h.x += h.velocity_x;
    h.z += h.velocity_z;
    h.vertical_velocity = 0x6000000;
    h.height = launcher_height() + h.vertical_velocity;
    abl_set_turned_velocity(-0x2000, 0);
    // 0x6000000 is 1536 units and each frame takes off 96, so the height above the launcher is 0
    // after exactly 16 frames.
    h.work_word = 0x600000;
    abl_sprite_setup({26, 1, 0, 4, 1, 0, 0, false, 2});
    fld_set_animation(0);
    // The index has been used for the placing, so the field can become the shadow's radius.
    task_children(h) = 0;
    task_timer(h) = 16;
    task_counter(h) = 16;
    task_sub_state(h)++;
}

static void rock_fall() {
    ObjectHead& h = self();
    h.x += h.velocity_x;
    h.z += h.velocity_z;
    h.vertical_velocity -= h.work_word;
    h.height = launcher_height() + h.vertical_velocity;
    // Grows to 16 x 8 = 128 by the landing.
    task_children(h) = static_cast<uint8_t>(task_children(h) + 8);
    if (--task_timer(h) != 0) return;
    sys_play_se((task_parameter(h) & 1) ? 257 : 256);
    // From here the field counts live clouds, so the sound parity had to be read first.
    task_parameter(h) = 0;
    for (uint8_t j = 0; j < DUST_PER_ROCK; j++) {
        const uint8_t n = abl_053_dust_alloc();
        // With the pool full the rock gets fewer clouds, and only those taken are counted.
        if (n == TASK_NONE) continue;
        task_children(g_abl_053_dust[n].head) = j;
        task_parameter(h)++;
    }
    fld_set_animation(1);
    abl_view_shake(ABL_VIEW_TILT, 20);
    task_timer(h) = 4;
    task_sub_state(h)++;
}

static void rock_shake() {
    ObjectHead& h = self();
    fld_advance_animation_once();
    // The landing tilted by 20; timers 4, 3, 2 and 1 then give -20, 20, -20 and 20.
    abl_view_shake(ABL_VIEW_TILT, (task_timer(h) & 1) ? 20 : -20);
    if (--task_timer(h) != 0) return;
    abl_view_shake_end(ABL_VIEW_TILT);
    task_sub_state(h)++;
}

static void rock_settle() {
    ObjectHead& h = self();
    // The shadow's brightness falls from 16 to 0 in 8 frames; the test stops it wrapping if the
    // animation lasts longer.
    if (task_counter(h) != 0) task_counter(h) = static_cast<uint8_t>(task_counter(h) - 2);
    if (fld_advance_animation_once()) task_sub_state(h)++;
}

static void rock_wait_dust() {
    if (task_parameter(self()) == 0) abl_effect_end_child();
}

static const BattleTaskFn k_rock_steps[] = {
    rock_start,      // 0
    rock_fall,       // 1
    rock_shake,      // 2
    rock_settle,     // 3
    rock_wait_dust,  // 4
};

void abl_effect_094() {
    abl_run_with_model_table(ROCK_MODEL_TABLE, k_rock_steps, std::size(k_rock_steps));
    ObjectHead& h = self();
    // Nothing is drawn during the start delay, nor in step 4, where the rock only waits for its
    // clouds. Returning here also comes before the matrix is set, so the pop below stays paired.
    if (!(h.flags & OBJ_ACTIVE) || task_sub_state(h) < 1 || task_sub_state(h) > 3) return;
    abl_project_current();
    fld_queue_sprite();
    abl_set_current_matrix_owner_height();
    const uint8_t grey = static_cast<uint8_t>(4 * task_counter(h));
    abl_053_draw_shadow(task_children(h), grey, 5);
    abl_draw_shadow_ring(task_children(h), grey, 5);
    plat_geo_pop_matrix();
}
