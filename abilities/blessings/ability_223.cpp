// Abilities 223 and 224: 48 textured streaks sweep across the screen the way the caster faces,
// in six groups of eight, over a diagonal wash of light; 224 draws them through the other half
// of the colour row. The targets flinch 8 frames in and are marked when the last streak is gone.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/blessings/blessings.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/commit.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"

// Runs a launcher, its wash of light and its streaks as three small state machines. The launcher
// spawns the wash, takes the streaks from the pool and runs that pool after its own state. Its
// child count ties them together: the wash and each streak taken add one, a streak gives its one
// back when it ends, the wash goes on once it is the only one left, and the launcher finishes at
// zero. A streak borrows the launcher's place once and from then on moves in screen pixels.
BattleTask g_abl_pool_223[ABL_POOL_223_COUNT];

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t WASH_TYPE = 99;
constexpr int STREAKS = 48;
constexpr uint8_t STREAK_LAYER = 3;
constexpr uint8_t WASH_LAYER = 2;

// Streak direction by the launcher's facing.
static const int32_t k_streak_direction[4] = {512, 3584, 2560, 1536};

static void abl_launch_223_start() {
    ObjectHead& h = self();
    abl_pool_clear(g_abl_pool_223, ABL_POOL_223_COUNT);
    abl_place_at(abl_caster(), true);
    task_timer(h) = 8;
    task_children(h) = 0;
    task_state(h)++;
    abl_spawn_effect(WASH_TYPE);
    // The delay runs from 1 to 16 frames for the first group and from 81 to 96 for the last (index
    // 40: 40 * 2 = 80). The added 1 matters because streak_start lowers the timer before testing
    // it, so a zero would wrap to 255.
    for (int i = 0; i < STREAKS; i++) {
        BattleTask* s = abl_pool_take(g_abl_pool_223, ABL_POOL_223_COUNT);
        if (!s) continue;
        task_state(s->head) = 0;
        task_sub_state(s->head) = 0;
        // Holds the index until streak_start has read the place in the group from its low three
        // bits; after that it is the palette column.
        task_children(s->head) = static_cast<uint8_t>(i);
        // Six groups of eight, 16 frames apart, each spread over 16 frames.
        task_timer(s->head) = static_cast<uint8_t>((plat_rand() & 15) + (i & 0xF8) * 2 + 1);
        task_children(h)++;
    }
    g_clut_image[ABL_CLUT_ROW][0] = 0;
    g_clut_image[ABL_CLUT_ROW][16] = 0;
    // Each colour but the first of either 16-colour half gets bit 15, the flag that lets a texel
    // blend. Reading from the backup keeps the result the same however often the ability runs.
    for (int c = 1; c < 32; c++)
        if (c != 16) g_clut_image[ABL_CLUT_ROW][c] = static_cast<uint16_t>(g_clut_backup[ABL_CLUT_ROW][c] | 0x8000);
    g_clut_dirty = 1;
    sys_play_se(256);
}

static void abl_launch_223_finish() {
    if (task_children(self()) != 0) return;
    g_battle_flags |= BF_NO_HIT_SPARK;
    btl_task_finish_mark();
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_223_start,        // 0
    abl_step_count_down_flinch,  // 1
    abl_launch_223_finish,       // 2
};

static void streak();

void abl_launch_223() {
    dispatch(k_launcher_states, task_state(self()));
    abl_pool_run(g_abl_pool_223, ABL_POOL_223_COUNT, streak);
}

// ---------------------------------------------------------------------------------------------
// The wash (type 99)

void abl_diagonal_flash_draw() {
    ObjectHead& h = self();
    if (!plat_prim_fits(2 * sizeof(PrimDrawMode) + sizeof(PrimGouraudQuad))) return;
    const bool odd = g_battle_task_owner && (g_battle_task_owner->facing & 1);
    abl_layer_mode(WASH_LAYER, ABL_WORD_ADD);
    auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
    plat_init_gouraud_quad(q);
    plat_set_semi_transparent(q, 1);
    const float left = odd ? 0.0f : 319.0f, right = odd ? 319.0f : 0.0f;
    // At a timer of 16 these are 128 and 16. The bright pair sits on opposite corners: top left
    // and bottom right for an odd facing, top right and bottom left for an even one.
    const uint8_t bright = static_cast<uint8_t>(8 * task_timer(h)), dim = task_timer(h);
    q->head.r = q->head.g = q->head.b = bright;
    q->v0 = {left, 0, PRIM_DEFAULT_Z};
    q->v1 = {dim, dim, dim, 0, right, 0, PRIM_DEFAULT_Z};
    q->v2 = {dim, dim, dim, 0, left, 239, PRIM_DEFAULT_Z};
    q->v3 = {bright, bright, bright, 0, right, 239, PRIM_DEFAULT_Z};
    abl_commit_layer(WASH_LAYER, sizeof(PrimGouraudQuad));
    abl_layer_mode(WASH_LAYER, ABL_WORD_AVERAGE);
}

static const BattleTaskFn k_wash_steps[] = {
    abl_step_start_fade_136,    // 0
    abl_state_timer_up1_to_16,  // 1
    abl_wait_owner_param_le1,   // 2: every streak has gone
    abl_effect_end_timer,       // 3
};

static void abl_effect_099_wash() {
    dispatch(k_wash_steps, task_sub_state(self()));
    if (self().flags & OBJ_ACTIVE) abl_diagonal_flash_draw();
}

static const BattleTaskFn k_wash_states[] = {abl_effect_099_wash};

void abl_effect_099() { dispatch(k_wash_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// A streak (pool record): vel_h its direction, param its colour-table column once started

static void move_along(int speed) {
    ObjectHead& h = self();
    // Sine and cosine are 4096 at full, so speed 1 covers 8 pixels a frame and speed 3 covers 24.
    // Along a diagonal, 2896 / 512 gives 5 pixels on either axis.
    h.screen_x = static_cast<int16_t>(h.screen_x + plat_geo_sin(h.vertical_velocity) * speed / 512);
    h.screen_y = static_cast<int16_t>(h.screen_y + plat_geo_cos(h.vertical_velocity) * speed / 512);
}

static void streak_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    const ObjectHead* launcher = g_battle_task_owner;
    if (launcher) {
        h.facing = launcher->facing;
        h.x = launcher->x;
        h.z = launcher->z;
        h.height = launcher->height;
    }
    abl_project_current();
    const int32_t direction = k_streak_direction[h.facing & 3];
    // The eight places of a group lie 22.5 degrees apart on an arc of 72 pixels radius, from 90 to
    // 247.5 degrees off the direction, so the streaks start beside or behind the launcher's point.
    const int32_t a = (task_children(h) & 7) * 256 + direction + 1024;
    h.screen_x = static_cast<int16_t>(h.screen_x + plat_geo_sin(a) * 9 / 512);
    h.screen_y = static_cast<int16_t>(h.screen_y + plat_geo_cos(a) * 9 / 512);
    h.vertical_velocity = direction;
    task_children(h) = g_ability_current == 223 ? 0 : 16;
    task_timer(h) = 0;
    task_counter(h) = 0;
    task_sub_state(h)++;
}

static void streak_gather() {
    ObjectHead& h = self();
    move_along(1);
    task_timer(h)++;
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + 4);
    // The counter climbs 4, 8, 12, 16, so this takes four frames; a step that does not divide 16
    // would jump over the test.
    if (task_counter(h) == 16) task_sub_state(h)++;
}

static void streak_sweep() {
    ObjectHead& h = self();
    move_along(3);
    // The timer carries on from the 4 reached while gathering, which leaves 16 fast frames.
    if (++task_timer(h) != 20) return;
    abl_owner_child_ended();
    abl_clear_current_task();
}

static const BattleTaskFn k_streak_steps[] = {streak_start, streak_gather, streak_sweep};

void abl_wind_streak_draw() {
    ObjectHead& h = self();
    if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimTexturedQuad))) return;
    abl_layer_mode(STREAK_LAYER, ABL_WORD_SUBTRACT);
    auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
    plat_init_textured_quad(q);
    plat_set_semi_transparent(q, 1);
    // Corner angles off the direction, about 12 degrees either side of straight ahead and straight
    // back. At radius 74 they make a strip roughly 145 pixels long and 31 wide, close to the 144
    // by 32 texels it shows.
    static const int32_t k_corner_turn[4] = {3960, 2184, 136, 1907};
    // Four texture rows in turn, one a frame: timer 5 gives row 1, top 40.
    const uint8_t top = static_cast<uint8_t>((task_timer(h) & 3) * 32 + 8);
    const uint8_t uv[4][2] = {{8, top}, {152, top}, {8, static_cast<uint8_t>(top + 32)}, {152, static_cast<uint8_t>(top + 32)}};
    for (int i = 0; i < 4; i++) {
        const int32_t a = h.vertical_velocity + k_corner_turn[i];
        q->v[i].x = static_cast<float>(h.screen_x + ((plat_geo_sin(a) * 74) >> 12));
        q->v[i].y = static_cast<float>(h.screen_y + ((plat_geo_cos(a) * 74) >> 12));
        q->v[i].z = PRIM_DEFAULT_Z;
        q->v[i].u = uv[i][0];
        q->v[i].v = uv[i][1];
    }
    q->v[0].word = plat_clut_word(task_children(h), 506);
    q->v[1].word = plat_texture_page_word(0, 1, 832, 256);
    const uint8_t grey = static_cast<uint8_t>(task_counter(h) * 8);
    q->head.r = q->head.g = q->head.b = grey;
    abl_commit_layer(STREAK_LAYER, sizeof(PrimTexturedQuad));
}

static void streak() {
    dispatch(k_streak_steps, task_sub_state(self()));
    if (abl_current_shown()) abl_wind_streak_draw();
}
