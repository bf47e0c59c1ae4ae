// Ability 158: sixteen coloured stars fall onto a ring round the target and bounce outward.
// Ability 166: thirty-two stars burst up and out from that ring. Ability 159: one glowing image
// over the target. Each launcher marks the targets once its last star or the image is gone.
#include <iterator>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/glows/glows.h"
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
#include "platform/random.h"

BattleTask g_abl_pool_158[ABL_STAR_POOL_COUNT];
BattleTask g_abl_pool_166[ABL_STAR_POOL_COUNT];

static ObjectHead& self() { return *g_current_object; }

constexpr uint32_t CONDITION_FLINCH = 0x10;
constexpr int32_t FALL_HEIGHT = 1152;
constexpr int FALL_STEP = 96;

// Colour multipliers, one row picked at random per star.
static const uint8_t k_star_colours[8][3] = {
    {12, 2, 2}, {12, 8, 8}, {12, 12, 2}, {6, 12, 6}, {6, 6, 12}, {10, 12, 4}, {12, 2, 11}, {2, 12, 6},
};

// ---------------------------------------------------------------------------------------------
// The launchers of 158 and 166: the stars are records of their pool, index in param.

static void star_launch_start(BattleTask* pool, int stars) {
    ObjectHead& h = self();
    abl_pool_clear(pool, ABL_STAR_POOL_COUNT);
    abl_place_on_target(true);
    task_children(h) = 0;
    task_state(h) = 1;
    for (int k = 0; k < stars; k++) {
        BattleTask* s = abl_pool_take(pool, ABL_STAR_POOL_COUNT);
        if (!s) continue;
        s->head.flags |= OBJ_ACTIVE | OBJ_HIDDEN;
        task_children(s->head) = static_cast<uint8_t>(k);
        task_timer(s->head) = static_cast<uint8_t>((plat_rand() & 31) + 1);
        task_children(h)++;
    }
    sys_play_sound_effect(0x100);
}

static void launch_158_start() { star_launch_start(g_abl_pool_158, 16); }
static void launch_166_start() { star_launch_start(g_abl_pool_166, 32); }

static const BattleTaskFn k_states_158[] = {
    launch_158_start,                  // 0
    abl_launch_finish_mark_when_idle,  // 1
};
static const BattleTaskFn k_states_166[] = {
    launch_166_start,                  // 0
    abl_launch_finish_mark_when_idle,  // 1
};

// ---------------------------------------------------------------------------------------------
// A star: param its index, colour_r/g/b its multipliers, vertical_velocity its rise and work_word
// its acceleration.

static int32_t ring_angle() { return (task_children(self()) & 15) * 256; }

// On the ring of half a cell round the owner, at its height raised by `raise`.
static void star_place(int raise, int32_t acceleration) {
    ObjectHead& h = self();
    abl_place_round_owner(ring_angle(), 8);
    if (g_battle_task_owner) h.height = g_battle_task_owner->height;
    abl_add_height(h.height, raise);
    const uint8_t* c = k_star_colours[plat_rand() & 7];
    h.colour_r = c[0];
    h.colour_g = c[1];
    h.colour_b = c[2];
    h.vertical_velocity = 128;
    h.work_word = acceleration;
}

static void star_move(int32_t angle) {
    ObjectHead& h = self();
    h.x += plat_geo_sin(angle);
    h.z += plat_geo_cos(angle);
    abl_vertical_step();
}

static void star_end() {
    abl_owner_child_ended();
    abl_clear_current_task();
}

static void star_158_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    star_place(FALL_HEIGHT, -16);
    task_timer(h) = 8;
    task_counter(h) = 2;
    task_sub_state(h)++;
}

// 1152 / 96: the ground after exactly 12 frames; only an exact match lands it.
static void star_158_fall() {
    ObjectHead& h = self();
    abl_add_height(h.height, -FALL_STEP);
    if (task_timer(h) < 16) task_timer(h)++;
    if (task_counter(h) < 16) task_counter(h) = static_cast<uint8_t>(task_counter(h) + 2);
    if (g_battle_task_owner && h.height == g_battle_task_owner->height) task_sub_state(h)++;
}

static void star_158_bounce() {
    ObjectHead& h = self();
    star_move(ring_angle());
    if (--task_counter(h) == 0) star_end();
}

static const BattleTaskFn k_star_158_steps[] = {
    star_158_start,   // 0: 1..32 frames
    star_158_fall,    // 1: 12 frames
    star_158_bounce,  // 2: 16 frames
};

static void star_166_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    star_place(0, -8);
    task_timer(h) = 1;
    task_counter(h) = 16;
    task_sub_state(h)++;
}

// Indices 16..31 share the ring points of 0..15 but fly the directions between and opposite.
static void star_166_fly() {
    ObjectHead& h = self();
    star_move((task_children(h) & 31) * 128);
    if (task_timer(h) != 16) {
        task_timer(h)++;
        return;
    }
    if (--task_counter(h) == 0) star_end();
}

static const BattleTaskFn k_star_166_steps[] = {
    star_166_start,  // 0: 1..32 frames
    star_166_fly,    // 1: 15 frames growing, 16 fading
};

// An upright star turning about its own axis, odd stars the other way.
void abl_star_matrix() {
    ObjectHead& h = self();
    const uint32_t f = (task_children(h) & 1) ? ~g_frame_counter : g_frame_counter;
    abl_set_matrix_at(h.x, h.z, h.height, 1024, 3584, static_cast<int16_t>((f & 31) * 128));
}

// Five points: each a flat quad of the outer point, the two inner points beside it and the centre.
void abl_star_draw() {
    ObjectHead& h = self();
    const int r1 = task_timer(h) * 2, r2 = task_timer(h) * 4;
    const uint8_t c = task_counter(h);
    const AblRgb colour = abl_rgb(h.colour_r * c, h.colour_g * c, h.colour_b * c);
    abl_draw_mode_at_row(h.x, h.z, ABL_ROW_OFFSET, ABL_WORD_ADD);
    for (int k = 0; k <= 8; k += 2) {
        if (!plat_prim_fits(sizeof(PrimFlatQuad))) return;
        const int32_t next = k == 8 ? 0 : (k + 2) * 409;
        abl_put_flat_quad({abl_circle_point((k + 1) * 409, r2, 0), abl_circle_point(k * 409, r1, 0),
                           abl_circle_point(next, r1, 0), abl_vec(0, 0, 0)},
                          colour, true);
        abl_commit_row(h.x, h.z, ABL_ROW_OFFSET, sizeof(PrimFlatQuad));
    }
}

static void star_run(const BattleTaskFn* steps, size_t count) {
    dispatch_n(steps, count, task_sub_state(self()));
    ObjectHead& h = self();
    if (!(h.flags & OBJ_ACTIVE) || task_sub_state(h) == 0) return;
    abl_star_matrix();
    abl_star_draw();
    plat_geo_pop_matrix();
}

static void star_158_run() { star_run(k_star_158_steps, std::size(k_star_158_steps)); }
static void star_166_run() { star_run(k_star_166_steps, std::size(k_star_166_steps)); }

void abl_launch_158() {
    dispatch(k_states_158, task_state(self()));
    abl_pool_run(g_abl_pool_158, ABL_STAR_POOL_COUNT, star_158_run);
}

void abl_launch_166() {
    dispatch(k_states_166, task_state(self()));
    abl_pool_run(g_abl_pool_166, ABL_STAR_POOL_COUNT, star_166_run);
}

// ---------------------------------------------------------------------------------------------
// Ability 159: launcher 120 and effect 88, the image glow.

constexpr uint8_t IMAGE_TYPE = 88;

static void launch_159_start() {
    ObjectHead& h = self();
    abl_place_on_target(false);
    task_children(h) = 0;
    task_state(h) = 1;
    if (BattleTask* t = abl_spawn_effect(IMAGE_TYPE)) task_timer(t->head) = 8;
    abl_clut_copy_colours(ABL_CLUT_ROW, 0, CLUT_WIDTH, 0);
    btl_inflict_condition(g_battle_target, CONDITION_FLINCH);
    sys_play_sound_effect(0x100);
}

static const BattleTaskFn k_states_159[] = {
    launch_159_start,                  // 0
    abl_launch_finish_mark_when_idle,  // 1
};

void abl_launch_159() { dispatch(k_states_159, task_state(self())); }

// timer the image's size, counter its brightness.
static void image_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    abl_place_at(g_battle_task_owner, false);
    task_timer(h) = 16;
    task_counter(h) = 0;
    task_sub_state(h)++;
}

static void image_fade_in() {
    ObjectHead& h = self();
    task_timer(h)++;
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + 2);
    if (task_counter(h) >= 16) task_sub_state(h)++;
}

static void image_hold() {
    ObjectHead& h = self();
    if (++task_timer(h) >= 33) task_sub_state(h)++;
}

static void image_fade_out() {
    ObjectHead& h = self();
    task_timer(h)++;
    task_counter(h) = static_cast<uint8_t>(task_counter(h) - 2);
    if (task_counter(h) == 0) abl_effect_end_child();
}

static const BattleTaskFn k_image_steps[] = {
    image_start,     // 0: 8 frames
    image_fade_in,   // 1: 8 frames
    image_hold,      // 2: 9 frames
    image_fade_out,  // 3: 8 frames
};

// The data file's 80 x 64 texel image at (8, 8), a square turned an eighth, 2 x timer to each corner.
void abl_image_glow_draw() {
    ObjectHead& h = self();
    if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimGouraudTexturedQuad))) return;
    abl_draw_mode_at_row(h.x, h.z, ABL_ROW_OFFSET, ABL_WORD_ADD);
    static const int32_t k_corners[4] = {3584, 2560, 512, 1536};
    static const uint8_t k_texels[4][2] = {{8, 8}, {87, 8}, {8, 72}, {87, 72}};
    const int r = task_timer(h) * 2;
    const uint8_t bright = static_cast<uint8_t>(task_counter(h) * 8), dim = task_counter(h);
    auto* q = reinterpret_cast<PrimGouraudTexturedQuad*>(g_prim_cursor);
    plat_init_gouraud_textured_quad(q);
    plat_set_semi_transparent(q, 1);
    VertCXYZUV* v[4] = {nullptr, &q->v1, &q->v2, &q->v3};
    for (int i = 0; i < 4; i++) {
        const float x = static_cast<float>(h.screen_x + ((plat_geo_cos(k_corners[i]) * r) >> 12));
        const float y = static_cast<float>(h.screen_y + ((plat_geo_sin(k_corners[i]) * r) >> 12));
        if (i == 0) {
            q->v0 = {x, y, PRIM_DEFAULT_Z, k_texels[0][0], k_texels[0][1], plat_clut_word(0, 506)};
            continue;
        }
        const uint8_t g = i == 1 ? bright : dim;
        *v[i] = {g, g, g, 0, x, y, PRIM_DEFAULT_Z, k_texels[i][0], k_texels[i][1], 0};
    }
    q->v1.word = plat_texture_page_word(0, 1, 832, 256);
    q->head.r = q->head.g = q->head.b = bright;
    fld_add_prim_at_row(h.x, h.z, ABL_ROW_OFFSET, sizeof(PrimGouraudTexturedQuad));
}

void abl_effect_088() {
    dispatch(k_image_steps, task_sub_state(self()));
    ObjectHead& h = self();
    if (!(h.flags & OBJ_ACTIVE) || task_sub_state(h) == 0) return;
    abl_project_current();
    h.screen_x = static_cast<int16_t>(h.screen_x + 8);
    h.screen_y = static_cast<int16_t>(h.screen_y - 16);
    abl_image_glow_draw();
}
