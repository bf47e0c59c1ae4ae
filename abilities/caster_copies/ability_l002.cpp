// Launcher 2, the light ball: a shaded ball of light flies in ten equal steps from the first party
// member's screen place to the target's and bursts there. It marks nobody; the launcher ends when
// the burst is nearly over.
#include <algorithm>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "core/media/commit.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t BALL_TYPE = 1;  // of the enemy-effect table
constexpr uint8_t FLIGHT_STEPS = 10;
constexpr uint8_t LAUNCHER_END = 40;
constexpr uint8_t BALL_END = 41;
constexpr uint8_t BALL_LAYER = 1;

// Ball fields: vel_x, vel_z the screen place (16.16), aux_b, aux_c its steps, aux_a the
// diameter, vel_h the spin (its low byte the bands' phase), the facet spread and size (256 = 1.0).
static int32_t& spread(ObjectHead& h) { return h.angle_x; }
static uint16_t& facet_size(ObjectHead& h) { return h.frame; }  // the ball is not animated

// ---------------------------------------------------------------------------------------------
// Launcher 2

static void abl_launch_l002_start() {
    ObjectHead& h = self();
    task_state(h)++;
    const uint8_t slot = btl_task_spawn(TASK_ENEMY_FX, BALL_TYPE);
    if (slot == TASK_NONE) return;  // no ball: the wait below goes on at once
    BattleTask& t = g_battle_tasks[slot];
    ObjectHead& ball = t.head;
    task_state(ball) = task_sub_state(ball) = 0;
    t.owner = btl_owner_code(&h);
    const ObjectHead& from = g_party_actors[0].head;
    const ObjectHead* to = abl_aim_record();
    ball.velocity_x = from.screen_x * 0x10000;
    ball.velocity_z = from.screen_y * 0x10000;
    ball.vertical_velocity = 0;
    ball.carrier = 40;
    task_timer(ball) = 0;
    ball.carrier_offset = ((to->screen_x - from.screen_x) * 0x10000) / FLIGHT_STEPS;
    ball.work_word = ((to->screen_y - from.screen_y) * 0x10000) / FLIGHT_STEPS;
    spread(ball) = 256;
    facet_size(ball) = 256;
    // The launcher follows the ball from here on.
    BattleTask* self_task = g_battle_task_current;
    if (self_task) self_task->owner = btl_owner_code(&ball);
}

static bool is_ball(ObjectHead* h) {
    return h && btl_owner_code(h) >= OWNER_TASK && (h->flags & OBJ_ACTIVE) && task_category(*h) == TASK_ENEMY_FX &&
           task_type(*h) == BALL_TYPE;
}

// Done when the ball has burst for 30 frames, a frame before it is gone; at once without one.
static void abl_launch_l002_wait() {
    ObjectHead* ball = g_battle_task_owner;
    if (is_ball(ball) && task_timer(*ball) < LAUNCHER_END) return;
    btl_task_finish();
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_l002_start,  // 0
    abl_launch_l002_wait,   // 1: nobody is marked
};

void abl_launch_l002() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The ball (enemy-effect type 1)

// Light from the upper left front: (-1, -1, -1) / sqrt 3 in 4096 units.
constexpr int32_t LIGHT = -2365;
constexpr int RINGS = 4;
constexpr int RING_POINTS = 10;  // both ends and the eight points from the phase on

// A point's brightness from its unit normal: the root of its light, 0 facing away, at most 255.
static uint8_t brightness(int32_t nx, int32_t ny, int32_t nz) {
    LVector v = {nx, ny, nz};
    SVector n = {};
    plat_geo_normalize_sv(&v, &n);
    const int32_t light = LIGHT * (n.x + n.y + n.z);
    if (light <= 0) return 0;
    return static_cast<uint8_t>(std::min(plat_geo_isqrt(light) / 16, 255));
}

struct BallPoint {
    int32_t x, y;            // screen offset from the centre
    uint8_t upper, lower;    // brightness of the point and of its mirror below
};

// Ring k (0 the pole, 1..4 down to the equator), point j of RING_POINTS.
static BallPoint ball_point(int k, int j, int r, int phase) {
    const int32_t t = 0x100 * k;
    const int32_t w = -(r * plat_geo_sin(t)) >> 12, h = -(r * plat_geo_cos(t)) >> 12;
    const int32_t p = j == 0 ? 0 : j == RING_POINTS - 1 ? 0x800 : phase + 0x100 * (j - 1);
    const int32_t x = j == 0 ? w : j == RING_POINTS - 1 ? -w : (w * plat_geo_cos(p)) >> 12;
    const int32_t z = (j == 0 || j == RING_POINTS - 1) ? 0 : (w * plat_geo_sin(p)) >> 12;
    // The pole has no direction of its own across the ring: straight up.
    if (k == 0) return BallPoint{0, -r, brightness(0, -r, 0), brightness(0, r, 0)};
    return BallPoint{x, h, brightness(x, h, z), brightness(x, -h, z)};
}

static void abl_draw_light_ball(int32_t x, int32_t y, int r, uint8_t phase, int32_t spread_word, int32_t facet) {
    sys_commit_draw_mode(BALL_LAYER, 21, 1);
    for (int k = 1; k <= RINGS; k++) {
        for (int j = 0; j + 1 < RING_POINTS; j++) {
            const BallPoint c[4] = {ball_point(k - 1, j, r, phase), ball_point(k - 1, j + 1, r, phase),
                                    ball_point(k, j, r, phase), ball_point(k, j + 1, r, phase)};
            const int32_t cx = (c[0].x + c[1].x + c[2].x + c[3].x) / 4, cy = (c[0].y + c[2].y) / 2;
            for (int half = 0; half < 2; half++) {
                if (!plat_prim_fits(sizeof(PrimGouraudQuad))) return;
                const int sign = half == 0 ? 1 : -1;
                auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
                plat_init_gouraud_quad(q);
                plat_set_semi_transparent(q, 1);
                float* xy[4] = {&q->v0.x, &q->v1.x, &q->v2.x, &q->v3.x};
                for (int i = 0; i < 4; i++) {
                    const int32_t px = c[i].x, py = sign * c[i].y, mx = cx, my = sign * cy;
                    xy[i][0] = static_cast<float>(x + mx * spread_word / 256 + (px - mx) * facet / 256);
                    xy[i][1] = static_cast<float>(y + my * spread_word / 256 + (py - my) * facet / 256);
                    xy[i][2] = PRIM_DEFAULT_Z;
                }
                const uint8_t b[4] = {half ? c[0].lower : c[0].upper, half ? c[1].lower : c[1].upper,
                                      half ? c[2].lower : c[2].upper, half ? c[3].lower : c[3].upper};
                q->head.r = q->head.g = b[0];
                q->head.b = 0;
                q->v1.r = q->v1.g = b[1];
                q->v2.r = q->v2.g = b[2];
                q->v3.r = q->v3.g = b[3];
                q->v1.b = q->v2.b = q->v3.b = 0;
                sys_commit_primitive(BALL_LAYER, sizeof(PrimGouraudQuad));
            }
        }
    }
}

static void draw_ball() {
    ObjectHead& h = self();
    abl_draw_light_ball(h.velocity_x >> 16, h.velocity_z >> 16, h.carrier / 2, static_cast<uint8_t>(h.vertical_velocity),
                        spread(h), facet_size(h));
}

// Ten equal steps bring the ball onto the target; there it bursts.
static void abl_enemy_fx_001_fly() {
    ObjectHead& h = self();
    h.vertical_velocity += 256;
    h.carrier += 4;
    h.velocity_x += h.carrier_offset;
    h.velocity_z += h.work_word;
    task_timer(h)++;
    draw_ball();
    if (task_timer(h) == FLIGHT_STEPS) task_state(h)++;
}

static void abl_enemy_fx_001_burst() {
    ObjectHead& h = self();
    spread(h) += 4;
    facet_size(h) = static_cast<uint16_t>(facet_size(h) - 8);
    h.vertical_velocity += 32;
    task_timer(h)++;
    draw_ball();
    if (task_timer(h) >= BALL_END) btl_task_free_current();
}

static const BattleTaskFn k_ball_states[] = {
    abl_enemy_fx_001_fly,    // 0
    abl_enemy_fx_001_burst,  // 1
};

void abl_enemy_effect_001() { dispatch(k_ball_states, task_state(self())); }
