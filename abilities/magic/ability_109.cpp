// Abilities 109 and 211: the whirlpool.
#include "abilities/magic/ability_109.h"

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "effects/captures/glyph_pages.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"

static ObjectHead& self() { return *g_current_object; }

constexpr uint32_t CONDITION_FLINCH = 0x10;
constexpr uint8_t SWIRL_LAYER = 3;
constexpr uint16_t DIRECT_PAGE_WORD = 285;  // 15-bit direct colour at (832, 256)
constexpr int MAX_RADIUS = 84;

// Whirlpool centre by side (screen pixels).
static const int16_t k_centres[4][2] = {{228, 168}, {92, 168}, {92, 92}, {228, 92}};

// ---------------------------------------------------------------------------------------------
// The launcher: grow, hold with the twist swinging, shrink

// Cast on the caster's own side as a whole, nothing is shown.
static void launch_start() {
    ObjectHead& h = self();
    const bool party_caster = g_action_actor < 3;
    if ((g_battle_target == 0x80 && party_caster) || (g_battle_target == 0x40 && !party_caster)) {
        btl_task_finish_mark();
        return;
    }
    sys_play_sound_effect(256);
    task_timer(h) = 2;
    // The side the code aims at, by the rule the hit goes by: a single enemy takes the enemies'.
    const int q = g_battle_facing & 3;
    const int side = btl_target_means_enemies(g_battle_target) ? q : q ^ 2;
    h.screen_x = k_centres[side][0];
    h.screen_y = k_centres[side][1];
    h.angle_x = 0;
    task_state(h)++;
}

static void swing_twist(ObjectHead& h) {
    if (task_children(h) == 0) {
        h.angle_x += 8;
        if (h.angle_x >= 128) task_children(h) = 1;
    } else {
        h.angle_x -= 8;
        if (h.angle_x < -127) task_children(h) = 0;
    }
}

static void launch_grow() {
    ObjectHead& h = self();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 2);
    if (task_timer(h) == MAX_RADIUS) {
        task_counter(h) = 64;
        task_state(h)++;
    }
    abl_launch_109_draw_swirl();
}

static void launch_hold() {
    ObjectHead& h = self();
    if (task_counter(h)-- == 0) {
        btl_inflict_condition(g_battle_target, CONDITION_FLINCH);
        task_state(h)++;
    }
    abl_launch_109_draw_swirl();
    swing_twist(h);
}

static void launch_shrink() {
    ObjectHead& h = self();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) - 2);
    if (task_timer(h) == 2) {
        // Nothing is grabbed or drawn from the pages in this frame any more.
        fx_give_back_glyph_pages(FX_PAGES_WHIRLPOOL);
        btl_task_finish_mark();
        return;
    }
    abl_launch_109_draw_swirl();
    swing_twist(h);
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,   // 0
    launch_grow,    // 1
    launch_hold,    // 2
    launch_shrink,  // 3
};

void abl_launch_109() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The whirlpool

struct ScreenPoint {
    int x, y;
};

// Point j of the circle of `radius` at `turn`.
static ScreenPoint ring_point(int32_t turn, int j, int radius) {
    return {(plat_geo_sin(turn + 256 * j) * radius) >> 12, (plat_geo_cos(turn + 256 * j) * radius) >> 12};
}

// The untwisted grid: ring k of the eight inside the radius.
static ScreenPoint grid_point(int radius, int k, int j) {
    const int step = radius >> 3;
    return {(plat_geo_sin(256 * j) * step * k) >> 12, (plat_geo_cos(256 * j) * step * k) >> 12};
}

static void black_quad(const ScreenPoint (&p)[4], int cx, int cy) {
    auto* q = reinterpret_cast<PrimFlatQuad*>(g_prim_cursor);
    plat_init_flat_quad(q);
    q->head.r = q->head.g = q->head.b = 0;
    for (int i = 0; i < 4; i++) {
        q->v[i].x = static_cast<float>(cx + p[i].x);
        q->v[i].y = static_cast<float>(cy + p[i].y);
    }
    sys_commit_primitive(SWIRL_LAYER, sizeof(PrimFlatQuad));
}

// The grabbed picture over the quad: each corner takes its untwisted grid point's texel, so the
// square maps onto itself without a twist; outer corners bright, inner ones darker.
static void picture_quad(const ScreenPoint (&p)[4], const ScreenPoint (&uv)[4], int cx, int cy, int radius,
                         uint8_t outer, uint8_t inner) {
    auto* q = reinterpret_cast<PrimGouraudTexturedQuad*>(g_prim_cursor);
    plat_init_gouraud_textured_quad(q);
    auto u = [&](int i) { return static_cast<uint8_t>(uv[i].x + radius); };
    auto v = [&](int i) { return static_cast<uint8_t>(uv[i].y + radius); };
    auto x = [&](int i) { return static_cast<float>(cx + p[i].x); };
    auto y = [&](int i) { return static_cast<float>(cy + p[i].y); };
    q->head.r = q->head.g = q->head.b = outer;
    q->v0 = {x(0), y(0), PRIM_DEFAULT_Z, u(0), v(0), 0};
    q->v1 = {outer, outer, outer, 0, x(1), y(1), PRIM_DEFAULT_Z, u(1), v(1), DIRECT_PAGE_WORD};
    q->v2 = {inner, inner, inner, 0, x(2), y(2), PRIM_DEFAULT_Z, u(2), v(2), 0};
    q->v3 = {inner, inner, inner, 0, x(3), y(3), PRIM_DEFAULT_Z, u(3), v(3), 0};
    sys_commit_primitive(SWIRL_LAYER, sizeof(PrimGouraudTexturedQuad));
}

void abl_launch_109_draw_swirl() {
    ObjectHead& h = self();
    const int radius = task_timer(h), cx = h.screen_x, cy = h.screen_y;
    const int32_t twist = h.angle_x;
    // The square of the picture drawn so far in this frame's draw area, grabbed over the
    // frame-glyph pages and past them: the whirlpool holds them until it ends.
    fx_borrow_glyph_pages(FX_PAGES_WHIRLPOOL, static_cast<int16_t>(ABL_109_GRAB_X - FX_PAGES_X + 2 * MAX_RADIUS));
    auto* grab = reinterpret_cast<PrimMoveImage*>(g_prim_cursor);
    const RectI16 square = {static_cast<int16_t>(cx - radius), static_cast<int16_t>(240 * g_frame_index + cy - radius),
                            static_cast<int16_t>(2 * radius), static_cast<int16_t>(2 * radius)};
    plat_make_move_image(grab, &square, ABL_109_GRAB_X, ABL_109_GRAB_Y);
    sys_commit_primitive(SWIRL_LAYER, sizeof(PrimMoveImage));
    sys_commit_draw_mode(SWIRL_LAYER, DIRECT_PAGE_WORD, 1);

    ScreenPoint outer[16];
    for (int j = 0; j < 16; j++) outer[j] = ring_point(0, j, radius);
    int32_t turn = 0;
    for (int r = 7; r >= 0; r--) {
        // Band r is turned by w (8 - r)(9 - r) / 2.
        turn += twist * (8 - r);
        ScreenPoint inner[16];
        for (int j = 0; j < 16; j++) inner[j] = ring_point(turn, j, (radius >> 3) * r);
        const uint8_t bright_outer = static_cast<uint8_t>(16 * (r + 1)), bright_inner = static_cast<uint8_t>(16 * r);
        for (int j = 1; j <= 16; j++) {
            const int a = (j - 1) & 15, b = j & 15;
            // The corner order follows the twist's sign.
            const int first = twist < 1 ? b : a, second = twist < 1 ? a : b;
            const ScreenPoint quad[4] = {outer[first], outer[second], inner[first], inner[second]};
            const ScreenPoint uv[4] = {grid_point(radius, r + 1, first), grid_point(radius, r + 1, second),
                                       grid_point(radius, r, first), grid_point(radius, r, second)};
            black_quad(quad, cx, cy);
            picture_quad(quad, uv, cx, cy, radius, bright_outer, bright_inner);
        }
        for (int j = 0; j < 16; j++) outer[j] = inner[j];
    }
}
