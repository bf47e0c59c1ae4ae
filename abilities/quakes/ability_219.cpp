// Ability 219: 24 sprites of the module's set leave the caster for points on circles round the
// targets, burst there and fade, each over a soft dark shadow. The targets flinch 8 frames after
// the last sprite was launched; the launcher ends when all are gone.
#include "abilities/quakes/ability_219.h"

#include <iterator>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/sound_driver.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/random.h"

// The launcher fills a private pool with sprite records and runs them itself, in the same call,
// right after its own state. Each record waits out its delay, flies toward a point round the
// launcher, snaps onto it, bursts and fades. A record carries its aim in the velocity fields, and
// its index in the field where the launcher keeps its child count. That count rises as records are
// taken and each finished sprite reports back, so the last launcher state can tell when all are
// gone.
BattleTask g_abl_pool_219[ABL_219_POOL_SIZE];

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t SPRITES = 24;
constexpr uint32_t SPRITE_MODEL_TABLE = 0xE0000;

// Eight delays for each circle: 0 to 8, then 12 to 16, then 20 to 24. Even with the random extra
// frame, the inner circle's sprites all leave before the next circle's.
static const uint8_t k_delays[SPRITES] = {0, 8, 4, 0, 8, 4, 8, 4, 16, 12, 16, 16, 12, 12, 16, 12, 20, 24, 20, 24, 20, 24, 20, 24};

// ---------------------------------------------------------------------------------------------
// Launcher 138

static void launch_start() {
    ObjectHead& h = self();
    abl_pool_clear(g_abl_pool_219, ABL_219_POOL_SIZE);
    abl_centre_current_on_targets();
    task_children(h) = 0;
    task_state(h)++;
    abl_clut_copy_translucent_rows(256);
    sys_play_se(256);
}

static void launch_sprites() {
    ObjectHead& h = self();
    for (uint8_t i = 0; i < SPRITES; i++) {
        BattleTask* r = abl_pool_take(g_abl_pool_219, ABL_219_POOL_SIZE);
        // A record that could not be taken is not counted below either, so the launcher does not
        // wait for it.
        if (!r) continue;
        task_children(r->head) = i;
        // The added 1 keeps the timer above zero, because sprite_start decrements before it tests.
        task_timer(r->head) = static_cast<uint8_t>(k_delays[i] + (plat_rand() & 1) + 1);
        task_children(h)++;
    }
    // Counted from the frame the records are made, not from the sprites' own starts: those with a
    // delay of 24 leave after the flinch.
    task_timer(h) = 8;
    task_state(h)++;
}

static void launch_flinch() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    sys_play_se(257);
    btl_inflict_condition(g_battle_target, 0x10);
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    launch_sprites,                    // 1
    launch_flinch,                     // 2
    abl_launch_finish_mark_when_idle,  // 3
};

static void sprite();

void abl_launch_219() {
    dispatch(k_launcher_states, task_state(self()));
    abl_pool_run(g_abl_pool_219, ABL_219_POOL_SIZE, sprite);
}

// ---------------------------------------------------------------------------------------------
// A sprite (a pool record): vel_x, vel_z, vel_h its aim point, work_word its heading to it,
// counter the shadow's size

static int32_t heading_to_aim() {
    const ObjectHead& h = self();
    return plat_geo_atan2(static_cast<float>(h.velocity_x - h.x), static_cast<float>(h.velocity_z - h.z));
}

static void sprite_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    abl_place_ahead_of(g_action_actor_record, 0x20000, 0, 128 << 16);
    const int i = task_children(h);
    // Indices 0 to 23 form three circles of eight, 45 degrees apart, each circle turned by another
    // 22.5. Index 13 is on circle 1, place 5: r = 48, which is 3 cells, and a = (1 + 10) * 256 =
    // 2816 of 4096.
    const int32_t r = ((i >> 3) + 2) * 16;
    const int32_t a = (((i >> 3) + (i & 7) * 2) & 15) * 256;
    if (const ObjectHead* launcher = g_battle_task_owner) {
        h.velocity_x = launcher->x + plat_geo_sin(a) * r;
        h.velocity_z = launcher->z + plat_geo_cos(a) * r;
        h.vertical_velocity = launcher->height;
    }
    abl_sprite_setup({2, 1, 0, 4, 0, 0, 0, false, 0});
    h.sprite_v_offset = 192;
    fld_set_animation(0);
    // Needs both the start position and the aim set above; sprite_fly compares its first new
    // heading with this one.
    h.work_word = heading_to_aim();
    task_timer(h) = 3;
    task_counter(h) = 4;
    task_sub_state(h)++;
}

static void sprite_fly() {
    ObjectHead& h = self();
    if (task_timer(h) != 0) {
        task_timer(h)--;
        fld_advance_animation();
    }
    const int32_t before = h.work_word;
    h.work_word = heading_to_aim();
    // The shift turns a cell (0x10000) into 128 units, and 16384 is 128 cells.
    abl_move_toward_point((h.velocity_x >> 9) - 16384, (h.velocity_z >> 9) - 16384,
                          (static_cast<int16_t>(h.vertical_velocity >> 16) + 192) / 2, 64);
    // A heading that turned back means the aim point was passed.
    if (abl_current_near_point_2d(h.velocity_x, h.velocity_z, 0x8000) ||
        abl_heading_overshot(before, h.work_word, 1536, 2560))
        task_sub_state(h)++;
}

static void sprite_burst() {
    ObjectHead& h = self();
    h.x = h.velocity_x;
    h.z = h.velocity_z;
    h.height = h.vertical_velocity;
    h.texture_page = 29;
    h.sprite_v_offset = 0;
    h.colour_table = 26;
    h.depth_bias = 1;
    fld_set_animation(1);
    task_timer(h) = 14;
    task_counter(h) = 12;
    task_sub_state(h)++;
}

static void sprite_fade() {
    ObjectHead& h = self();
    fld_advance_animation_once();
    // The shadow is gone after 12 of the 14 frames; the test keeps the counter from wrapping below
    // zero.
    if (task_counter(h) > 0) task_counter(h)--;
    if (--task_timer(h) != 0) return;
    abl_owner_child_ended();
    abl_clear_current_task();
}

static const BattleTaskFn k_sprite_steps[] = {
    sprite_start,  // 0
    sprite_fly,    // 1
    sprite_burst,  // 2
    sprite_fade,   // 3
};

static void sprite() {
    abl_run_with_model_table(SPRITE_MODEL_TABLE, k_sprite_steps, std::size(k_sprite_steps));
    if (!abl_current_shown()) return;
    fld_queue_sprite();
    // The shadow lies at the launcher's height, not the sprite's. The matrix set here must be
    // popped on every path, so the early return stands before it.
    abl_set_current_matrix_owner_height();
    abl_draw_shadow_fan(16, task_counter(self()) * 16, 0x60, 1, 5);
    plat_geo_pop_matrix();
}
