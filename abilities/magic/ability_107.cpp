// Abilities 107 and 209: a glowing ball on a string swings above the battle's middle for six
// seconds, with its trail, the string's echoes and its shadow.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "battle/flow/battle_state.h"
#include "core/media/sound_driver.h"
#include "field/actors/view.h"
#include "platform/dispatch.h"

// A launcher spawns one ball task and waits for its signal, while the ball fades in, swings and
// fades out by itself. The ball's timer runs through all its states and gives the swing phase, and
// its counter gives the strength of nearly everything drawn. After each step the string and ball
// are drawn in a matrix tilted by the swing. The shadow, trail and echoes follow in a matrix
// turned by facing only and work out the swing themselves, so both ways of reckoning the angle
// must agree.
static ObjectHead& self() { return *g_current_object; }

// ---------------------------------------------------------------------------------------------
// The launcher

// The ball ends the launcher's wait by writing 255 into its param.
static void launch_start() {
    ObjectHead& h = self();
    abl_centre_current_on_targets();
    task_children(h) = 0;
    if (BattleTask* t = abl_spawn_signal_effect(25)) {
        ObjectHead& b = t->head;
        // Only the lowest bit of the facing matters to the drawing: it picks the swing plane.
        b.facing = g_action_actor_record ? g_action_actor_record->facing : h.facing;
        b.x = g_view_target_x;
        b.z = g_view_target_z;
        b.height = h.height;
        abl_add_height(b.height, 1024);
    }
    sys_play_se(256);
    task_state(h) = 1;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    abl_launch_finish_mark_on_signal,  // 1
};

void abl_launch_107() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The ball (effect type 25): fade in over 32 frames, swing, fade out over 32

static void ball_start() {
    ObjectHead& h = self();
    task_children(h) = task_timer(h) = task_counter(h) = 0;
    task_state(h)++;
}

static void ball_fade_in() {
    ObjectHead& h = self();
    task_counter(h)++;
    // Timer and counter reach 32 together. The counter then stays there through the hold, which
    // keeps the brightness at its peak.
    if (++task_timer(h) == 32) task_state(h)++;
}

static void ball_hold() {
    ObjectHead& h = self();
    // The timer was not reset after the fade-in, so the hold lasts 192 - 32 = 160 frames.
    if (++task_timer(h) == 192) task_state(h)++;
}

static void ball_fade_out() {
    ObjectHead& h = self();
    // The timer goes on so that the ball keeps swinging while the counter takes the light away.
    task_timer(h)++;
    if (--task_counter(h) != 0) return;
    if (g_battle_task_owner) task_children(*g_battle_task_owner) = 255;
    btl_task_free_current();
}

static const BattleTaskFn k_ball_states[] = {
    ball_start,     // 0
    ball_fade_in,   // 1
    ball_hold,      // 2
    ball_fade_out,  // 3
};

// Distances along the string from its pivot. The ball reaches from 448 - 32 to 448 + 32 = 480,
// which is also the outer edge of the trail.
constexpr int STRING_END = 384;
constexpr int BALL_CENTRE = 448;
constexpr int BALL_RADIUS = 32;

// A point of the ball's lower half: latitude l, longitude m.
static SVector sphere_point(int32_t l, int32_t m) {
    // The radius of the latitude circle. Latitude 2048 gives -32 at distance 448, the ball's
    // middle; latitude 1024 gives 0 at 480, its far pole. The bands in draw_ball run between these
    // two.
    const int ring = (plat_geo_cos(l) * BALL_RADIUS) >> 12;
    return abl_vec((ring * plat_geo_sin(m)) >> 12, (ring * plat_geo_cos(m)) >> 12,
                   BALL_CENTRE + ((plat_geo_sin(l) * BALL_RADIUS) >> 12));
}

// Odd states fade in or out: semi-transparent and red. State 2 is opaque, shaded red to yellow.
static void draw_ball(ObjectHead& h, uint8_t bright) {
    const bool fading = task_state(h) & 1;
    const uint16_t mode = static_cast<uint16_t>(ABL_WORD_AVERAGE | (task_state(h) & 1) * 32);
    abl_draw_mode_at_row(h.x, h.z, ABL_ROW_OFFSET, mode);
    for (int band = 0; band < 4; band++) {
        const int32_t l0 = 2048 - 256 * band, l1 = l0 - 256;
        for (int j = 4; j < 16; j++) {
            // Green climbs from 81 at segment 4 to 129 at segment 7, then falls by 16 a segment to
            // 1 at segment 15.
            const int g = 241 - 16 * j < 130 ? 241 - 16 * j : 17 + 16 * j;
            const AblRgb c = fading ? abl_rgb(bright, 1, 1) : abl_rgb(192, g, 1);
            abl_put_flat_quad({sphere_point(l0, 256 * j), sphere_point(l0, 256 * (j + 1)), sphere_point(l1, 256 * j),
                               sphere_point(l1, 256 * (j + 1))},
                              c, fading);
            abl_commit_row(h.x, h.z, ABL_ROW_OFFSET, sizeof(PrimFlatQuad));
        }
    }
    // The cone from the string's end to the ball, its middle segments left open.
    abl_draw_mode_at_row(h.x, h.z, ABL_ROW_OFFSET, mode);
    for (int j = 0; j < 16; j++) {
        const int v = 129 - 16 * j;
        // This skips segments 7 to 11, where v runs from 17 down to -47.
        if (v <= 17 && v >= -47) continue;
        // Green falls from 129 to 33 over segments 0 to 6 and rises from 97 to 145 over segments
        // 12 to 15, so no drawn segment gets a negative value.
        const AblRgb c = fading ? abl_rgb(bright, 1, 1) : abl_rgb(192, v < 18 ? -95 + 16 * j : v, 16);
        abl_put_flat_triangle({abl_vec(0, 0, STRING_END), abl_circle_point(256 * j, BALL_RADIUS, BALL_CENTRE),
                               abl_circle_point(256 * (j + 1), BALL_RADIUS, BALL_CENTRE)},
                              c, fading);
        abl_commit_row(h.x, h.z, ABL_ROW_OFFSET, sizeof(PrimFlatTriangle));
    }
}

// The string's angle at swing phase p, and its point at radius r (in the unswung matrix).
static int32_t swing_angle(int p) { return ((plat_geo_sin(64 * (p & 63)) * 512) >> 12) + 1024; }
static SVector string_point(int p, int r) {
    const int32_t a = swing_angle(p);
    return abl_vec(0, (plat_geo_cos(a) * r) >> 12, (plat_geo_sin(a) * r) >> 12);
}

static void draw_shadow(ObjectHead& h, int32_t swing) {
    abl_layer_mode(5, ABL_WORD_SUBTRACT);
    // The same sideways offset as string_point at radius 384, so the shadow keeps under the
    // string's end. With no swing it is 0; at a swing of 512 it is about -272.
    const int o = (plat_geo_cos(swing + 1024) * 384) >> 12;
    const AblRgb centre = abl_grey(3 * task_counter(h)), rim = abl_grey(1);
    for (int j = 0; j < 16; j++) {
        const SVector a = abl_circle_point(256 * j, 48, 512), b = abl_circle_point(256 * (j + 1), 48, 512);
        abl_put_gouraud_triangle({abl_vec(0, o, 512), abl_vec(a.x, o + a.y, 512), abl_vec(b.x, o + b.y, 512)},
                                 {centre, rim, rim}, true);
        abl_commit_layer(5, sizeof(PrimGouraudTriangle));
    }
    abl_layer_mode(5, ABL_WORD_AVERAGE);
}

static void draw_trail(ObjectHead& h) {
    // At full strength c starts at 65 and loses 4 for each of 16 pieces. The last piece has 5
    // inside and 1 outside, so the colour never goes below 1.
    int c = (task_counter(h) >> 1) * 4 + 1;
    for (int n = 1; n <= task_counter(h) >> 1; n++, c -= 4) {
        // Each piece spans one phase to the next, so neighbours share an edge and the first one
        // ends at the ball's present position. The mask wraps the phase to the 64-frame swing.
        const int p = (task_timer(h) - n) & 63, next = (p + 1) & 63;
        const AblRgb inner = abl_rgb(c, 1, 1), outer = abl_rgb(c - 4, 1, 1);
        abl_draw_mode_at_row(h.x, h.z, ABL_ROW_OFFSET, ABL_WORD_ADD);
        abl_put_gouraud_quad({string_point(p, 384), string_point(next, 384), string_point(p, 480), string_point(next, 480)},
                             {inner, inner, outer, outer}, true);
        abl_commit_row(h.x, h.z, ABL_ROW_OFFSET, sizeof(PrimGouraudQuad));
    }
}

static void draw_echoes(ObjectHead& h) {
    int c = (task_counter(h) >> 2) * 12 + 1;
    // Echo 0 is the string as it hangs now. At full strength eight older ones follow, with the
    // middle grey going from 97 down to 1.
    for (int n = 0; n <= task_counter(h) >> 2; n++, c -= 12) {
        const int p = (task_timer(h) - n) & 63;
        const AblRgb end = abl_grey(1), middle = abl_grey(c);
        abl_draw_mode_at_row(h.x, h.z, ABL_ROW_OFFSET, ABL_WORD_ADD);
        abl_put_gouraud_polyline4({string_point(p, 384), string_point(p, 16), string_point(p, 336), string_point(p, 384)},
                                  {end, middle, middle, end}, true);
        abl_commit_row(h.x, h.z, ABL_ROW_OFFSET, sizeof(PrimGouraudPolyline4));
    }
}

// The swing plane follows the caster's facing: about x when it is even, about y when odd (and the
// trail and shadow are turned with it).
static void draw_swinging_ball(ObjectHead& h) {
    const int32_t swing = (plat_geo_sin((task_timer(h) & 63) * 64) * 512) >> 12;
    // The counter peaks at 32, so this peaks at 192, the red of the opaque ball. The change
    // between fading and opaque therefore shows no jump in red.
    const uint8_t bright = static_cast<uint8_t>(6 * task_counter(h));
    const bool odd = h.facing & 1;
    abl_set_matrix_at(h.x, h.z, h.height, static_cast<int16_t>(odd ? 0 : swing), static_cast<int16_t>(odd ? swing : 0), 0);
    abl_draw_mode_at_row(h.x, h.z, ABL_ROW_OFFSET, ABL_WORD_ADD);
    abl_put_gouraud_polyline3({abl_vec(0, 0, 0), abl_vec(0, 0, 368), abl_vec(0, 0, STRING_END)},
                              {abl_grey(bright), abl_grey(bright), abl_grey(1)}, true);
    abl_commit_row(h.x, h.z, ABL_ROW_OFFSET, sizeof(PrimGouraudPolyline3));
    draw_ball(h, bright);
    plat_geo_pop_matrix();
    // The swung matrix has to go first: what follows has the swing in its points already and would
    // otherwise be tilted twice.
    abl_set_current_matrix_by_facing();
    draw_shadow(h, swing);
    draw_trail(h);
    draw_echoes(h);
    plat_geo_pop_matrix();
}

void abl_effect_025() {
    dispatch(k_ball_states, task_state(self()));
    ObjectHead& h = self();
    // Tested after the step, because ball_fade_out may just have freed the task.
    if (h.flags & OBJ_ACTIVE) draw_swinging_ball(h);
}
