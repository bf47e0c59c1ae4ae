/*
 * Runs a ribbon task that grows out of the caster's hand, widens, holds and fades, and draws it as
 * a chain of screen quads. The step functions advance the substep, while one timer runs on from 0
 * to 136 through all steps after the start. They share the task's bytes with the drawer: counter
 * is the number of segments, children a width divisor and parameter the brightness. The launcher's
 * children byte carries signals back.
 */
#include "abilities/screen_beams/screen_ribbon.h"

#include "abilities/ability_framework.h"
#include "abilities/screen_beams/screen_draw.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "field/objects/object_head.h"
#include "platform/geometry.h"
#include "platform/packets.h"

static ObjectHead& self() { return *g_current_object; }

static void signal_launcher(uint8_t value) {
    if (g_battle_task_owner) task_children(*g_battle_task_owner) = value;
}

void abl_ribbon_start(AblHand hand) {
    ObjectHead& o = self();
    // The timer arrives holding the delay: 1 starts the ribbon on the first call, 5 on the fifth.
    if (--task_timer(o) != 0) return;
    abl_beam_aim(g_battle_task_owner ? g_battle_task_owner : &o, hand);
    task_parameter(o) = 16;
    task_children(o) = 17;
    task_timer(o) = 0;
    task_counter(o) = 1;
    sys_play_se(0x100);
    task_sub_state(o)++;
}

void abl_ribbon_unroll(bool signal_unrolled) {
    ObjectHead& o = self();
    // Eight frames of 3 added to the initial 1 leave 25 segments, 400 pixels along the path at 16
    // each.
    task_counter(o) = static_cast<uint8_t>(task_counter(o) + 3);
    if (++task_timer(o) != 8) return;
    if (signal_unrolled) signal_launcher(1);
    task_sub_state(o)++;
}

void abl_ribbon_widen() {
    ObjectHead& o = self();
    // Sixteen frames, timer 8 to 24, bring the divisor from 17 down to 1. A pass width of 32 thus
    // draws as 32 / 17 + 1 = 2 at first and 33 at the end, when the condition is inflicted once.
    task_children(o)--;
    if (++task_timer(o) != 24) return;
    btl_inflict_condition(g_battle_target, 0x10);
    task_sub_state(o)++;
}

void abl_ribbon_hold() {
    ObjectHead& o = self();
    if (++task_timer(o) == 120) task_sub_state(o)++;
}

void abl_ribbon_fade() {
    ObjectHead& o = self();
    // Mirrors the widening over timer 120 to 136: the divisor climbs from 1 back to 17 while
    // brightness drops from 16 to 0. Changing the length of either step means changing these
    // starting values too.
    task_children(o)++;
    task_parameter(o)--;
    if (++task_timer(o) != 136) return;
    signal_launcher(255);
    btl_task_free_current();
}

namespace {

// The colours of a pass at brightness b.
AblRgb scaled(const uint8_t (&m)[3], int b) { return abl_rgb(m[0] * b, m[1] * b, m[2] * b); }

// One side's quad from the near to the far end. The + side starts at the centre line, the - side
// at its edge; u runs 64 (centre) to 128 (edge) on the + side, 0 (edge) to 64 (centre) on the
// other.
struct Side {
    AblScreenPoint near_centre, near_edge, far_centre, far_edge;
    bool plus;
};

void side_quad(const AblRibbonPass& pass, const Side& s, AblRgb centre, AblRgb edge, uint8_t v_near, uint8_t v_far) {
    const AblScreenPoint p[4] = {s.plus ? s.near_centre : s.near_edge, s.plus ? s.near_edge : s.near_centre,
                                 s.plus ? s.far_centre : s.far_edge, s.plus ? s.far_edge : s.far_centre};
    const AblRgb c0 = s.plus ? centre : edge, c1 = s.plus ? edge : centre;
    // Near and far ends get the same pair of colours, so the shading runs only across the ribbon.
    const AblRgb c[4] = {c0, c1, c0, c1};
    if (!pass.textured) {
        abl_screen_quad(p, c);
        return;
    }
    const uint8_t u0 = s.plus ? 64 : 0, u1 = s.plus ? 128 : 64;
    const uint8_t uv[4][2] = {{u0, v_near}, {u1, v_near}, {u0, v_far}, {u1, v_far}};
    abl_screen_textured_quad(p, c, uv, plat_clut_word(0, 506), plat_texture_page_word(0, 1, 896, 256));
}

// Walks from the hand segment by segment, each starting where the last ended, so the centre line
// never breaks. The texture moves outward two segments a frame: segment 3 at time 1 has row 264,
// which as a byte is 8, the same as segment 1 at time 0.
void draw_pass(const AblRibbon& r, const AblRibbonPass& pass) {
    ObjectHead& o = self();
    const int t = task_timer(o), n = task_counter(o), b = task_parameter(o);
    const int d = task_children(o);
    const int32_t h = o.vertical_velocity;
    const AblRgb centre = scaled(pass.centre, b);
    // An unlit edge keeps its colour as the brightness falls; only the centre fades.
    const AblRgb edge = pass.edge_lit ? scaled(pass.edge, b) : abl_rgb(pass.edge[0], pass.edge[1], pass.edge[2]);
    sys_commit_draw_mode(3, 53, 1);
    AblScreenPoint prev = {o.screen_x, o.screen_y};
    for (int i = 1; i <= n; i++) {
        // The bend is a sine wave 64 segments long that shifts one segment a frame. With a wobble
        // of 128, its peak turns a segment by 128 units, 11.25 degrees; the mask also wraps
        // negative sums.
        const int32_t a = (h + ((plat_geo_sin(((t + i) & 63) * 64) * r.wobble) >> 12)) & 4095;
        const AblScreenPoint next = abl_screen_along(prev, a, 16);
        // Using the fixed heading gives all segments the same sideways direction; using the
        // segment's own angle turns the edges with the wobble.
        const int32_t side = r.sides_off_segment ? a : h;
        const int w_near = pass.near_width(i, t) / d + 1, w_far = pass.far_width(i, t) / d + 1;
        // Texture rows scroll 8 a segment and 240 a frame, as bytes.
        const uint8_t v_near = static_cast<uint8_t>((t * 30 + i) * 8), v_far = static_cast<uint8_t>((t * 30 + i + 1) * 8);
        for (bool plus : {true, false}) {
            // A quarter turn, 1024, to either side of that direction.
            const int32_t out = plus ? side + 1024 : side - 1024;
            side_quad(pass, {prev, abl_screen_along(prev, out, w_near), next, abl_screen_along(next, out, w_far), plus},
                      centre, edge, v_near, v_far);
        }
        prev = next;
    }
    sys_commit_draw_mode(3, 21, 1);
}

}  // namespace

void abl_ribbon_draw(const AblRibbon& ribbon) {
    ObjectHead& o = self();
    // In substep 0 the ribbon is still waiting and has not been aimed.
    if (!(o.flags & OBJ_ACTIVE) || task_sub_state(o) == 0) return;
    // The byte belongs to the launcher, so the first ribbon to finish hides its siblings as well
    // while the 255 stands.
    if (g_battle_task_owner && task_children(*g_battle_task_owner) == 255) return;
    // The schedule keeps the divisor at 1 or more; a task entered past its start has none.
    if (task_children(o) == 0) return;
    for (int k = 0; k < ribbon.pass_count; k++) draw_pass(ribbon, ribbon.passes[k]);
}
