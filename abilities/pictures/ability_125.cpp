// Ability 125: a cylinder of light falls on the middle of the targets and spreads, a second one
// closes on them, and 64 motes spiral up from where it closed.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "abilities/pictures/pictures.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/random.h"

// Runs a launcher, two cylinder tasks and a pool of motes as small step machines that move on once
// per call. The launcher's first step clears the pool, takes the targets' centre and spawns both
// cylinders; the closing cylinder fills the pool later. Motes have no run of their own: the
// launcher's call walks the pool after its own step. Cylinders and motes take their place from the
// launcher through g_battle_task_owner and report their end with abl_owner_child_ended. Task
// fields change meaning by role: task_children is zeroed as a count in the launcher but holds the
// index in a mote.
BattleTask g_abl_pool_125[ABL_125_POOL_COUNT];

static ObjectHead& self() { return *g_current_object; }

enum : uint8_t { ROLE_FALLING = 0, ROLE_CLOSING = 1 };
constexpr int MOTES = 64;
// The radius value loses one step a frame, and 20480 / 512 = 40 frames bring it to 0, which ends
// the mote. Changing either number changes how long a mote lives.
constexpr int32_t SPIRAL_RADIUS = 20480, SPIRAL_STEP = 512;

static void launch_start() {
    ObjectHead& h = self();
    abl_pool_clear(g_abl_pool_125, ABL_125_POOL_COUNT);
    abl_centre_current_on_targets();
    task_children(h) = 0;
    task_state(h) = 1;
    // falling_start decrements before it tests, so 1 makes it act on its first call; 0 would step
    // past the test.
    if (BattleTask* t = abl_spawn_effect(92)) task_timer(t->head) = 1;
    if (BattleTask* t = abl_spawn_effect(92)) {
        task_state(t->head) = ROLE_CLOSING;
        // The first cylinder needs one call to start and 8 to drop, so a delay of 9 brings in the
        // second as the first lands.
        task_timer(t->head) = 9;
    }
    sys_play_se(256);
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    abl_launch_finish_mark_when_idle,  // 1
};

static void mote_run();

void abl_launch_125() {
    // The state step has to come first: on the first call it clears the pool that abl_pool_run
    // then walks.
    dispatch(k_launcher_states, task_state(self()));
    abl_pool_run(g_abl_pool_125, ABL_125_POOL_COUNT, mote_run);
}

// ---------------------------------------------------------------------------------------------
// The cylinders: vel_h the radius, colour_r..b the colour multipliers, timer their level.

static void set_multipliers(int r, int g, int b) {
    ObjectHead& h = self();
    h.colour_r = static_cast<uint8_t>(r);
    h.colour_g = static_cast<uint8_t>(g);
    h.colour_b = static_cast<uint8_t>(b);
}

static void roll_multipliers() {
    // Each multiplier lands in 4 to 7. Separate initialisers fix the order of the random calls,
    // which function arguments would not.
    const int r = (plat_rand() & 3) + 4, g = (plat_rand() & 3) + 4, b = (plat_rand() & 3) + 4;
    set_multipliers(r, g, b);
}

static void falling_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    abl_place_at(g_battle_task_owner, false);
    // The lift of 1024 is undone exactly by falling_drop, which takes off 128 on each of 8 frames.
    abl_add_height(h.height, 1024);
    roll_multipliers();
    h.vertical_velocity = 256;
    task_timer(h) = 16;
    task_counter(h) = 8;
    task_sub_state(h)++;
}

static void falling_drop() {
    ObjectHead& h = self();
    abl_add_height(h.height, -128);
    if (--task_counter(h) == 0) task_sub_state(h)++;
}

static void falling_spread() {
    // Over the 16 frames of this step the radius goes from 256 to 256 + 16 * 32 = 768.
    self().vertical_velocity += 32;
    abl_effect_end_timer();
}

static const BattleTaskFn k_falling_steps[] = {
    falling_start,   // 0
    falling_drop,    // 1: 8 frames
    falling_spread,  // 2: 16 frames
};

static void closing_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    abl_place_at(g_battle_task_owner, false);
    set_multipliers(15, 15, 15);
    h.vertical_velocity = 256;
    h.work_word = 33;
    task_timer(h) = 16;
    task_counter(h) = 30;
    task_sub_state(h)++;
}

// Shrinks the radius by an amount that itself drops by 2 a frame, so the closing slows down: 256
// less 31 is 225, then 196, 169, 144, 121, 100, 81, 64, 49 and 36. The tenth value is the first
// below 48, and that frame alone applies the condition, plays the sound and releases the motes.
static void closing_close() {
    ObjectHead& h = self();
    if (h.work_word != 1) h.work_word -= 2;
    h.vertical_velocity -= h.work_word;
    if (h.vertical_velocity >= 48) return;
    btl_inflict_condition(g_battle_target, 0x10);
    sys_play_se(257);
    for (int k = 0; k < MOTES; k++) {
        // Owned and counted by the launcher; none when the pool is full.
        BattleTask* m = abl_pool_take_sibling(g_abl_pool_125, ABL_125_POOL_COUNT);
        if (!m) continue;
        task_children(m->head) = static_cast<uint8_t>(k);
        // Motes leave in groups of six, 8 frames apart, with up to 7 frames of scatter: k = 0
        // waits 1 to 8 frames, k = 63 waits 81 to 88. The 1 keeps the delay from being 0, which
        // mote_start would step past.
        task_timer(m->head) = static_cast<uint8_t>((k / 6) * 8 + (plat_rand() & 7) + 1);
    }
    task_sub_state(h)++;
}

static void closing_fade() {
    ObjectHead& h = self();
    if (h.vertical_velocity > 8) h.vertical_velocity--;
    // The timer, which is also the brightness, drops on odd frames only, so its 16 counts last
    // about 32 frames. The radius shrinks on every frame and gets from 36 to its floor of 8 before
    // that.
    if (!(g_frame_counter & 1)) return;
    if (--task_timer(h) != 0) return;
    abl_owner_child_ended();
    btl_task_free_current();
}

static const BattleTaskFn k_closing_steps[] = {
    closing_start,  // 0
    closing_close,  // 1: 10 frames
    closing_fade,   // 2
};

// The level starts at 16 and the largest multiplier is 15, so a channel peaks at 240 and still
// fits a byte.
static AblRgb multiplied(const ObjectHead& h, int t) { return abl_rgb(h.colour_r * t, h.colour_g * t, h.colour_b * t); }

// 32 quads round the task from the ground to 768 up, bright at the foot; each after its own
// additive mode, both linked at the map row of its second corner.
static void draw_cylinder(ObjectHead& h) {
    const int r = h.vertical_velocity;
    const AblRgb foot = multiplied(h, task_timer(h)), top = abl_grey(1);
    for (int i = 0; i < 32; i++) {
        // 32 steps of 128 make 4096, a full turn.
        const int32_t a0 = 128 * i, a1 = 128 * (i + 1);
        const SVector v[4] = {abl_circle_point(a0, r, -768), abl_circle_point(a1, r, -768), abl_circle_point(a0, r, 0),
                              abl_circle_point(a1, r, 0)};
        // Circle points are in local units; 512 turns them into map units, so that each quad is
        // sorted by its own place on the map and the far side can go behind what stands inside.
        const int32_t x = h.x + 512 * v[1].x, z = h.z + 512 * v[1].y;
        abl_draw_mode_at_row(x, z, 0, ABL_WORD_ADD);
        if (!plat_prim_fits(sizeof(PrimGouraudQuad))) return;
        abl_put_gouraud_quad(v, {top, top, foot, foot}, true);
        fld_add_prim_at_row(x, z, 0, sizeof(PrimGouraudQuad));
    }
}

static void falling_state() {
    ObjectHead& h = self();
    dispatch(k_falling_steps, task_sub_state(h));
    // Tested after the dispatch because a step may have just ended the task. Step 0 is still
    // waiting and has no position to draw at.
    if (!(h.flags & OBJ_ACTIVE) || task_sub_state(h) == 0) return;
    // New colours on even frames make the light flicker.
    if (!(g_frame_counter & 1)) roll_multipliers();
    abl_set_current_matrix();
    const AblRgb centre = multiplied(h, task_timer(h));
    const uint8_t c[3] = {centre.r, centre.g, centre.b}, rim[3] = {16, 16, 16};
    abl_draw_ground_fan(16, 256, h.vertical_velocity, c, rim, ABL_WORD_ADD);
    draw_cylinder(h);
    plat_geo_pop_matrix();
}

static void closing_state() {
    ObjectHead& h = self();
    dispatch(k_closing_steps, task_sub_state(h));
    if (!(h.flags & OBJ_ACTIVE) || task_sub_state(h) == 0) return;
    abl_set_current_matrix();
    draw_cylinder(h);
    plat_geo_pop_matrix();
}

static const BattleTaskFn k_roles[] = {
    falling_state,  // 0
    closing_state,  // 1
};

void abl_effect_092() { dispatch(k_roles, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The motes: k in param; vel_x the spiral radius, vel_z its step, vel_h the rise speed, aux_c the
// rise acceleration; counter the size.

static int32_t mote_angle(ObjectHead& h) { return ((task_children(h) & 7) * 8 + task_timer(h)) * 64; }

static void mote_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    h.velocity_x = SPIRAL_RADIUS;
    h.velocity_z = SPIRAL_STEP;
    h.vertical_velocity = 0x80000;
    h.work_word = 0x40000;
    if (const ObjectHead* launcher = g_battle_task_owner) {
        // The timer has just reached 0, so the angle is (k & 7) * 512: eight starting directions,
        // an eighth of a turn apart.
        const int32_t a = mote_angle(h);
        h.x = launcher->x + ((plat_geo_sin(a) * SPIRAL_RADIUS) >> 12);
        h.z = launcher->z + ((plat_geo_cos(a) * SPIRAL_RADIUS) >> 12);
        h.height = launcher->height;
    }
    h.colour_r = static_cast<uint8_t>((plat_rand() & 7) + 5);
    h.colour_g = static_cast<uint8_t>((plat_rand() & 7) + 5);
    h.colour_b = static_cast<uint8_t>((plat_rand() & 7) + 5);
    task_counter(h) = 24;
    task_sub_state(h)++;
}

// Adds a shrinking step to the position along a turning direction, which bends the path into a
// spiral. Each frame turns it by 64, so 40 frames make 2560 of 4096, a little over half a turn.
// Despite its role as a radius, velocity_x is the length of one frame's move here, and the climb
// speeds up at the same time.
static void mote_spiral() {
    ObjectHead& h = self();
    task_timer(h)++;
    h.velocity_x -= h.velocity_z;
    h.vertical_velocity += h.work_word;
    const int32_t a = mote_angle(h);
    h.x += (plat_geo_sin(a) * h.velocity_x) >> 12;
    h.z += (plat_geo_cos(a) * h.velocity_x) >> 12;
    h.height += h.vertical_velocity;
    if (h.velocity_x > 0) return;
    abl_owner_child_ended();
    abl_clear_current_task();
}

static const BattleTaskFn k_mote_steps[] = {
    mote_start,   // 0
    mote_spiral,  // 1: 40 frames
};

static void mote_run() {
    ObjectHead& h = self();
    dispatch(k_mote_steps, task_sub_state(h));
    if (!(h.flags & OBJ_ACTIVE) || task_sub_state(h) == 0) return;
    abl_draw_mode_at_row(h.x, h.z, ABL_ROW_OFFSET, ABL_WORD_ADD);
    abl_project_current();
    // Multipliers of 5 to 12 become 80 to 192, within a byte.
    const AblRgb glow = abl_rgb(h.colour_r << 4, h.colour_g << 4, h.colour_b << 4);
    const int size = task_counter(h);
    abl_screen_fan(8, size, abl_grey(240), glow, ABL_AT_ROW);
    abl_screen_ring(8, size, 2 * size, 0, glow, abl_grey(1), ABL_AT_ROW);
    // Puts the average mode back at this row after the additive shapes.
    abl_draw_mode_at_row(h.x, h.z, ABL_ROW_OFFSET, ABL_WORD_AVERAGE);
}
