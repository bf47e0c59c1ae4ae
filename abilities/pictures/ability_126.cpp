// Ability 126: eight coloured orbs fly from the caster to the middle of the targets; the first to
// arrive starts a glowing ground ring, a light pillar and 64 rising sparks.
#include <cstring>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "abilities/pictures/pictures.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/random.h"

// Drives three kinds of effect task plus an array of light-weight spark records that are not
// tasks. The launcher spawns eight orbs; each flies to it, and the orb with index 0 spawns the
// ring and the pillar and fills the spark array on arrival. abl_effect_078 picks the role from
// task_state, while the sparks are stepped and drawn inside abl_launch_126. The launcher's
// task_children is the shared count: sparks add and remove themselves by hand, and the ring waits
// on it before fading.
AbilitySpark g_abl_sparks_126[ABL_126_SPARK_COUNT];
// Set only while abl_launch_126 walks the array; the spark functions dereference it unchecked, so
// they must not be called from elsewhere.
AbilitySpark* g_abl_spark_current = nullptr;

static ObjectHead& self() { return *g_current_object; }

enum : uint8_t { ROLE_RING = 0, ROLE_PILLAR = 1, ROLE_ORB = 2 };
constexpr int ORBS = 8, SPARKS = 64;
constexpr uint16_t PAGE_8BIT = 181;

static void spark_run();

static void launch_start() {
    ObjectHead& h = self();
    // Bit 0 of flags marks a record in use. It must be cleared before the loop in abl_launch_126
    // runs, or sparks left from an earlier use would run again.
    for (AbilitySpark& s : g_abl_sparks_126) s.flags = s.state = s.sub_state = 0;
    abl_centre_current_on_targets();
    abl_project_current();
    task_children(h) = 0;
    task_timer(h) = 0;
    task_state(h) = 1;
    for (uint8_t k = 0; k < ORBS; k++)
        if (BattleTask* t = abl_spawn_effect(78)) {
            task_state(t->head) = ROLE_ORB;
            task_children(t->head) = k;
            // Delays of 1 to 8 send the orbs off one frame apart, index 0 first.
            task_timer(t->head) = static_cast<uint8_t>(k + 1);
        }
    sys_play_se(258);
    abl_clut_copy_colours(ABL_CLUT_ROW, 0, CLUT_WIDTH, 0);
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    abl_launch_finish_mark_when_idle,  // 1
};

void abl_launch_126() {
    dispatch(k_launcher_states, task_state(self()));
    ObjectHead* saved = g_battle_task_owner;
    for (AbilitySpark& s : g_abl_sparks_126) {
        if (!(s.flags & 1)) continue;
        g_abl_spark_current = &s;
        // The spark steps read the launcher through g_battle_task_owner, as tasks do, so it is
        // pointed at each spark's owner here and put back after the loop for the caller.
        g_battle_task_owner = btl_owner_record(s.owner);
        spark_run();
    }
    g_abl_spark_current = nullptr;
    g_battle_task_owner = saved;
}

// ---------------------------------------------------------------------------------------------
// The orbs: k in param, vel_x the heading to the launcher.

static void orb_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    abl_place_ahead_of(g_action_actor_record, 0x8000, 0, 0x800000);
    // The x difference comes first, which matches the use of sine for x and cosine for z
    // elsewhere: heading 0 points along z.
    if (const ObjectHead* launcher = g_battle_task_owner) h.velocity_x = plat_geo_atan2(launcher->x - h.x, launcher->z - h.z);
    task_sub_state(h)++;
}

static void orb_fly() {
    ObjectHead& h = self();
    // orb_start leaves the timer at 0, so the orb brightens through 4, 8, 12 and 16 in its first
    // four frames of flight.
    if (task_timer(h) < 16) task_timer(h) = static_cast<uint8_t>(task_timer(h) + 4);
    ObjectHead* launcher = g_battle_task_owner;
    abl_move_toward_object(launcher, 96);
    const int32_t old_heading = h.velocity_x;
    if (launcher) h.velocity_x = plat_geo_atan2(launcher->x - h.x, launcher->z - h.z);
    // Three ways to finish: close enough to the launcher, past it, or no launcher left. The limits
    // 1536 and 2560 lie 512 either side of 2048, half a turn, so a heading that flips as the orb
    // goes by ends the flight even when one move carried it over the square.
    if (abl_current_in_square_of_object(launcher, 49152) || abl_heading_overshot(old_heading, h.velocity_x, 1536, 2560) ||
        !launcher)
        task_sub_state(h)++;
}

// Hands out the first free record, zeroed so that it begins at step 0 with no height or rise, and
// marks it used. Gives nullptr when none is free.
static AbilitySpark* take_spark() {
    for (AbilitySpark& s : g_abl_sparks_126)
        if (!(s.flags & 1)) {
            std::memset(&s, 0, sizeof s);
            s.flags = 1;
            return &s;
        }
    return nullptr;
}

static void orb_arrive() {
    ObjectHead& h = self();
    // Advances before the index test so that the other seven orbs also go on to their ending step;
    // only index 0 starts what follows.
    task_sub_state(h)++;
    if (task_children(h) != 0) return;
    sys_play_se(257);
    abl_spawn_sibling(78);  // the ring (role 0)
    if (BattleTask* pillar = abl_spawn_sibling(78)) {
        task_state(pillar->head) = ROLE_PILLAR;
        task_timer(pillar->head) = 46;
    }
    ObjectHead* launcher = g_battle_task_owner;
    for (int k = 0; k < SPARKS && launcher; k++) {
        AbilitySpark* s = take_spark();
        // With no record free, later tries in this loop would fail too, so it stops.
        if (!s) break;
        s->owner = btl_owner_code(launcher);
        s->index = static_cast<uint8_t>(k);
        // The size serves as the start delay at first: even sparks wait 24 to 39 frames, odd ones
        // 40 to 55.
        s->size = static_cast<uint8_t>((k & 1) * 16 + (plat_rand() & 15) + 24);
        // Counted by hand because a spark is no task; spark_end takes the count back. Without the
        // pair ring_hold would let go too early or never.
        task_children(*launcher)++;
    }
    btl_inflict_condition(g_battle_target, 0x10);
}

static const BattleTaskFn k_orb_steps[] = {
    orb_start,                             // 0
    orb_fly,                               // 1
    orb_arrive,                            // 2
    abl_step_count_down2_to_negative_end,  // 3
};

// Red and blue multipliers by orb index, with green fixed at 1. At level 16 orb 0 gives (192, 16,
// 224) and orb 7 only (16, 16, 16), so the later orbs form a fading tail.
static const uint8_t k_orb_colours[ORBS][2] = {{12, 14}, {10, 12}, {8, 10}, {6, 8}, {4, 6}, {3, 4}, {1, 2}, {1, 1}};

static void orb_state() {
    ObjectHead& h = self();
    dispatch(k_orb_steps, task_sub_state(h));
    if (!(h.flags & OBJ_ACTIVE) || task_sub_state(h) == 0) return;
    abl_project_current();
    const int t = task_timer(h);
    const uint8_t* rb = k_orb_colours[task_children(h) & 7];
    abl_layer_mode(3, ABL_WORD_ADD);
    abl_screen_fan(16, 24, abl_rgb(rb[0] * t, t, rb[1] * t), abl_grey(1), 3);
}

// ---------------------------------------------------------------------------------------------
// The ground ring: counter the size, timer its level.

static void ring_grow() {
    ObjectHead& h = self();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 2);
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + 24);
    if (task_timer(h) >= 16) task_sub_state(h)++;
}

// Holds while anything but the ring is left.
static void ring_hold() {
    // The ring is itself one of the launcher's children, so a count below 2 means it is alone. A
    // missing owner also releases it, or it would wait for good.
    if (!g_battle_task_owner || task_children(*g_battle_task_owner) < 2) task_sub_state(self())++;
}

static const BattleTaskFn k_ring_steps[] = {
    abl_step_copy_owner_position,  // 0
    ring_grow,                     // 1: 8 frames
    ring_hold,                     // 2
    abl_effect_end_timer,          // 3: 16 frames
};

// Draws a flat band of 16 quads, 256 apart, between two radii. jitter is a bit mask, not a range:
// 3 adds 0 to 3 to the outer edge, rolled anew for each quad and frame, and 0 leaves the edge
// steady without using up a random number.
static void ring_band(int inner, int outer, int jitter, AblRgb near, AblRgb far) {
    for (int i = 0; i < 16; i++) {
        const int32_t a0 = 256 * i, a1 = 256 * (i + 1);
        const int rim = outer + (jitter ? (plat_rand() & jitter) : 0);
        if (!plat_prim_fits(sizeof(PrimGouraudQuad))) return;
        abl_put_gouraud_quad({abl_circle_point(a0, inner, 0), abl_circle_point(a1, inner, 0), abl_circle_point(a0, rim, 0),
                              abl_circle_point(a1, rim, 0)},
                             {near, near, far, far}, true);
        abl_commit_layer(5, sizeof(PrimGouraudQuad));
    }
}

static void draw_ring(ObjectHead& h) {
    const int t = task_timer(h), size = task_counter(h);
    const AblRgb glow = abl_rgb(15 * t, 4 * t, 15 * t), dark = abl_grey(1);
    abl_layer_mode(5, ABL_WORD_ADD);
    // The two additive bands meet at twice the size with the same glow, so the light peaks there
    // and falls off to both sides.
    ring_band(2 * size, 3 * size, 3, glow, dark);
    abl_layer_mode(5, ABL_WORD_ADD);
    ring_band(size, 2 * size, 0, dark, glow);
    // Subtracting darkens the ground inside the ring, most at the middle: at level 16 the centre
    // takes away 12 * 16 = 192.
    abl_layer_mode(5, ABL_WORD_SUBTRACT);
    const AblRgb centre = abl_grey(12 * t);
    for (int i = 0; i < 32; i++) {
        if (!plat_prim_fits(sizeof(PrimGouraudTriangle))) return;
        abl_put_gouraud_triangle({abl_vec(0, 0, 0), abl_circle_point(256 * i, 2 * size, 0), abl_circle_point(256 * (i + 1), 2 * size, 0)},
                                 {centre, dark, dark}, true);
        abl_commit_layer(5, sizeof(PrimGouraudTriangle));
    }
}

static void ring_state() {
    ObjectHead& h = self();
    dispatch(k_ring_steps, task_sub_state(h));
    if (!(h.flags & OBJ_ACTIVE) || task_sub_state(h) == 0) return;
    abl_set_current_matrix();
    draw_ring(h);
    plat_geo_pop_matrix();
}

// ---------------------------------------------------------------------------------------------
// The pillar: timer its height, counter its level.

static void pillar_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    sys_play_se(256);
    abl_place_at(g_battle_task_owner, false);
    // From here the timer stops being a delay and becomes the height in pixels, starting at 20.
    task_timer(h) = 20;
    task_counter(h) = 0;
    task_sub_state(h)++;
}

static void pillar_rise() {
    ObjectHead& h = self();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 2);
    // The height must stay low enough for the texel rows in draw_pillar: 150 + 24 = 174 fits a
    // byte.
    if (task_timer(h) >= 150) task_sub_state(h)++;
}

static const BattleTaskFn k_pillar_steps[] = {
    pillar_start,         // 0: 46 frames
    abl_step_fade_in_16,  // 1: 16 frames
    pillar_rise,          // 2
    abl_end_fade_timer1,  // 3: 16 frames
};

// A gouraud textured quad in screen space from (left, top) to (right, bottom), texels (u0, v0) to
// (u1, v1), the top corners in `upper`, the bottom ones in `lower`, linked at the task's row + 2.
static void screen_quad(ObjectHead& h, float left, float top, float right, float bottom, uint8_t u0, uint8_t v0, uint8_t u1,
                        uint8_t v1, AblRgb upper, AblRgb lower) {
    // Room has to be checked before anything is written at g_prim_cursor; with none the quad is
    // dropped for this frame.
    if (!plat_prim_fits(sizeof(PrimGouraudTexturedQuad))) return;
    auto* q = reinterpret_cast<PrimGouraudTexturedQuad*>(g_prim_cursor);
    plat_init_gouraud_textured_quad(q);
    plat_set_semi_transparent(q, 1);
    q->head.r = upper.r;
    q->head.g = upper.g;
    q->head.b = upper.b;
    q->v0 = {left, top, PRIM_DEFAULT_Z, u0, v0, plat_clut_word(0, 506)};
    // The palette word goes with the first corner and the texture page word with the second; the
    // other two corners carry 0 there.
    q->v1 = {upper.r, upper.g, upper.b, 0, right, top, PRIM_DEFAULT_Z, u1, v0, plat_texture_page_word(0, 1, 832, 256)};
    q->v2 = {lower.r, lower.g, lower.b, 0, left, bottom, PRIM_DEFAULT_Z, u0, v1, 0};
    q->v3 = {lower.r, lower.g, lower.b, 0, right, bottom, PRIM_DEFAULT_Z, u1, v1, 0};
    fld_add_prim_at_row(h.x, h.z, ABL_ROW_OFFSET, sizeof(PrimGouraudTexturedQuad));
}

static void draw_pillar(ObjectHead& h) {
    abl_project_current();
    abl_draw_mode_at_row(h.x, h.z, ABL_ROW_OFFSET, PAGE_8BIT);
    const int tall = task_timer(h);
    const float sx = h.screen_x, sy = h.screen_y;
    const AblRgb grey = abl_grey(8 * task_counter(h));
    // Texture rows grow with the height, one texel per pixel, so the pillar uncovers more of its
    // picture instead of stretching it. At a height of 20 this part shows rows 8 to 28, and the
    // 16-pixel foot below goes on with rows 28 to 44 while fading to dark.
    screen_quad(h, sx - 40, sy - tall - 16, sx + 40, sy - 16, 8, 8, 87, static_cast<uint8_t>(tall + 8), grey, grey);
    screen_quad(h, sx - 40, sy - 16, sx + 40, sy, 8, static_cast<uint8_t>(tall + 8), 87, static_cast<uint8_t>(tall + 24), grey,
                abl_grey(1));
}

static void pillar_state() {
    ObjectHead& h = self();
    dispatch(k_pillar_steps, task_sub_state(h));
    if (!(h.flags & OBJ_ACTIVE) || task_sub_state(h) == 0) return;
    draw_pillar(h);
}

static const BattleTaskFn k_roles[] = {
    ring_state,    // 0
    pillar_state,  // 1
    orb_state,     // 2
};

void abl_effect_078() { dispatch(k_roles, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The sparks, on g_abl_spark_current with the launcher as g_battle_task_owner.

static AbilitySpark& spark() { return *g_abl_spark_current; }

static void spark_place() {
    AbilitySpark& s = spark();
    const ObjectHead* launcher = g_battle_task_owner;
    if (!launcher) return;
    // Sixteen directions, 256 apart. The sine is not shifted down, so one unit of radius is 4096
    // map units.
    const int32_t a = (s.index & 15) << 8;
    s.x = launcher->x + plat_geo_sin(a) * s.radius;
    s.z = launcher->z + plat_geo_cos(a) * s.radius;
}

// Gives the launcher its count back and frees the record for take_spark. Clearing flags also stops
// spark_run from drawing it in the same call.
static void spark_end() {
    AbilitySpark& s = spark();
    if (g_battle_task_owner) task_children(*g_battle_task_owner)--;
    s.flags = s.state = s.sub_state = s.index = 0;
}

static void spark_start() {
    AbilitySpark& s = spark();
    if (--s.size != 0) return;
    // The upper index bits choose one of four circles of 16 sparks, with radii 8, 16, 24 and 32.
    s.radius = static_cast<uint8_t>((s.index >> 4) * 8 + 8);
    spark_place();
    if (g_battle_task_owner) s.height = g_battle_task_owner->height;
    s.height += 0x800000;
    s.rise = 0;
    s.counter = 0;
    s.sub_state++;
}

static bool odd_frame() { return (g_frame_counter & 1) != 0; }

// The delay has left size at 0, so growing on odd frames over 16 frames brings it to 8 and widens
// the circle by 8. rise is still 0, so the spark does not climb yet, while counter lifts the
// brightness to 16.
static void spark_grow() {
    AbilitySpark& s = spark();
    if (odd_frame()) {
        s.size++;
        s.radius++;
    }
    spark_place();
    s.height += s.rise;
    if (++s.counter >= 16) s.sub_state++;
}

static void spark_rise() {
    AbilitySpark& s = spark();
    if (odd_frame()) s.radius++;
    // 16 steps of 0x80000 reach 0x800000; spark_fade then keeps that speed while counter runs back
    // from 16 to 0.
    s.rise += 0x80000;
    spark_place();
    s.height += s.rise;
    if (s.rise >= 0x800000) s.sub_state++;
}

static void spark_fade() {
    AbilitySpark& s = spark();
    if (odd_frame()) s.radius++;
    spark_place();
    s.height += s.rise;
    if (--s.counter == 0) spark_end();
}

static const BattleTaskFn k_spark_steps[] = {
    spark_start,  // 0
    spark_grow,   // 1: 16 frames
    spark_rise,   // 2: 16 frames
    spark_fade,   // 3: 16 frames
};

static void draw_spark(AbilitySpark& s) {
    abl_project_point(s.x, s.z, s.height, &s.screen_x, &s.screen_y);
    abl_draw_mode_at_row(s.x, s.z, ABL_ROW_OFFSET, PAGE_8BIT);
    if (!plat_prim_fits(sizeof(PrimTexturedQuad))) return;
    auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
    plat_init_textured_quad(q);
    plat_set_semi_transparent(q, 1);
    // The point is the middle of the bottom edge, so the spark grows upward: at size 8 it is 16
    // pixels wide and 32 tall.
    const float l = s.screen_x - s.size, r = s.screen_x + s.size, t = s.screen_y - 4 * s.size, b = s.screen_y;
    q->v[0] = {l, t, PRIM_DEFAULT_Z, 88, 8, plat_clut_word(0, 506)};
    q->v[1] = {r, t, PRIM_DEFAULT_Z, 104, 8, plat_texture_page_word(0, 1, 832, 256)};
    q->v[2] = {l, b, PRIM_DEFAULT_Z, 88, 72, 0};
    q->v[3] = {r, b, PRIM_DEFAULT_Z, 104, 72, 0};
    q->head.r = q->head.g = q->head.b = static_cast<uint8_t>(6 * s.counter);
    fld_add_prim_at_row(s.x, s.z, ABL_ROW_OFFSET, sizeof(PrimTexturedQuad));
}

static void spark_run() {
    AbilitySpark& s = spark();
    if (s.state == 0) dispatch(k_spark_steps, s.sub_state);
    // spark_end may have run in the dispatch, so the flag is read again before drawing.
    if ((s.flags & 1) && s.sub_state != 0) draw_spark(s);
}
