// Ability 121: the beam of light with its jagged bolts.
#include "abilities/screen_beams/ability_121.h"

#include <cstdint>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "abilities/screen_beams/beam_start.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/commit.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"

// Draws a beam in screen space that shoots out, widens, holds and fades, with six jagged bolts
// beside it, while a launcher waits for its end. The beam task steps through its phases by substep
// and is drawn after each step from the fields that step has just changed. It keeps its length in
// segments in the counter, its width in the children field, the bolts' brightness in the
// parameter, and its own brightness in the timer once the start delay is over. On the launcher the
// children field is instead the end signal, which the beam writes last.
static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t BEAM_TYPE = 90;
constexpr uint8_t BEAM_LAYER = 3;
constexpr uint32_t CONDITION_FLINCH = 0x10;
constexpr int SEGMENT = 12;        // pixels
constexpr int FULL_LENGTH = 32;    // segments
constexpr int FULL_WIDTH = 8;      // width steps
constexpr int HOLD_FRAMES = 46;
constexpr int TAPER = 4;           // segments over which the beam widens from its start
constexpr int BOLT_REACH = 32;     // pixels from the beam's middle to a bolt's axis
constexpr int BOLT_POINTS = 47;
constexpr uint8_t SIGNAL_END = 255;

struct ScreenPt {
    int x, y;
};

// k pixels along the heading a.
static ScreenPt along(ScreenPt p, int32_t a, int k) {
    // Angles have 4096 steps to the turn and the sine is scaled by 4096, hence the shift by 12.
    // Heading 0 adds to y and heading 1024 adds to x.
    return {p.x + ((plat_geo_sin(a) * k) >> 12), p.y + ((plat_geo_cos(a) * k) >> 12)};
}

static ScreenPt beam_start(const ObjectHead& h) { return {h.screen_x, h.screen_y}; }
// The heading is kept in vertical_velocity; the mask brings it into one turn, 0 to 4095.
static int32_t beam_heading(const ObjectHead& h) { return h.vertical_velocity & 4095; }

static VertXYZ vert(ScreenPt p) { return {static_cast<float>(p.x), static_cast<float>(p.y), PRIM_DEFAULT_Z}; }

static VertCXYZ vert(ScreenPt p, AblRgb c) {
    return {c.r, c.g, c.b, 0, static_cast<float>(p.x), static_cast<float>(p.y), PRIM_DEFAULT_Z};
}

static void screen_line(ScreenPt a, ScreenPt b, AblRgb c) {
    // The primitive is built in place at the cursor and must be complete before it is committed
    // with its size.
    auto* l = reinterpret_cast<PrimFlatLine*>(g_prim_cursor);
    plat_init_flat_line(l);
    plat_set_semi_transparent(l, 1);
    l->head.r = c.r;
    l->head.g = c.g;
    l->head.b = c.b;
    l->v[0] = vert(a);
    l->v[1] = vert(b);
    sys_commit_primitive(BEAM_LAYER, sizeof(PrimFlatLine));
}

// Vertices 0 and 2 (the side nearer the beam's middle) in `near`, 1 and 3 in `far`.
static void screen_quad(const ScreenPt (&p)[4], AblRgb near, AblRgb far) {
    auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
    plat_init_gouraud_quad(q);
    plat_set_semi_transparent(q, 1);
    // The first vertex has no colour of its own and takes the one in the head; the other three
    // carry theirs.
    q->head.r = near.r;
    q->head.g = near.g;
    q->head.b = near.b;
    q->v0 = vert(p[0]);
    q->v1 = vert(p[1], far);
    q->v2 = vert(p[2], near);
    q->v3 = vert(p[3], far);
    sys_commit_primitive(BEAM_LAYER, sizeof(PrimGouraudQuad));
}

// ---------------------------------------------------------------------------------------------
// The launcher

// The beam ends the launcher's wait by writing 255 into its param. Without a beam nothing else
// would: the launcher gives the signal itself, and the targets still flinch and are marked.
static void launch_start() {
    ObjectHead& h = self();
    abl_place_at(abl_caster(), true);
    BattleTask* beam = abl_spawn_effect_uncounted(BEAM_TYPE);
    if (beam) task_timer(beam->head) = 4;
    abl_beam_clut_copy();
    sys_play_se(256);
    task_timer(h) = 0;
    // This must come before the fallback below, or it would wipe the end signal.
    task_children(h) = 0;
    if (!beam) {
        btl_inflict_condition(g_battle_target, CONDITION_FLINCH);
        task_children(h) = SIGNAL_END;
    }
    task_state(h) = 1;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    abl_launch_finish_mark_on_signal,  // 1
};

void abl_launch_121() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The beam (effect type 90)

static void pick_stations(ObjectHead& h) {
    h.colour_r = static_cast<uint8_t>(plat_rand() & 1);
    h.colour_g = static_cast<uint8_t>(plat_rand() & 3);
    h.colour_b = static_cast<uint8_t>(plat_rand() & 3);
}

static void beam_aim() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    // With the owner gone there is no hand to aim from and nobody to signal, so the beam just
    // ends.
    if (!g_battle_task_owner) {
        btl_task_free_current();
        return;
    }
    abl_beam_aim(g_battle_task_owner, AblHand::form);
    pick_stations(h);
    // The beam does not travel; velocity_x is the frame count of the hold step.
    h.velocity_x = 0;
    task_parameter(h) = 0;
    task_children(h) = 0;
    // From here on the timer is the brightness: 16 draws the core at 15 * 16 = 240 until beam_fade
    // counts it down.
    task_timer(h) = 16;
    task_counter(h) = 0;
    task_sub_state(h)++;
}

// The beam shoots out in 4 frames.
static void beam_shoot() {
    ObjectHead& h = self();
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + 8);
    // The test is for equality, so the growth per frame must divide FULL_LENGTH. Fully out, the
    // beam is 32 * 12 = 384 pixels long.
    if (task_counter(h) == FULL_LENGTH) task_sub_state(h)++;
}

static void beam_widen() {
    ObjectHead& h = self();
    if (++task_children(h) != FULL_WIDTH) return;
    // The blow lands once, in the frame the beam reaches its full width.
    btl_inflict_condition(g_battle_target, CONDITION_FLINCH);
    task_sub_state(h)++;
}

static void beam_hold() {
    ObjectHead& h = self();
    if (++h.velocity_x == HOLD_FRAMES) task_sub_state(h)++;
}

static void bolts_fade() {
    ObjectHead& h = self();
    // Steps of 2 meet zero only from an even value; from 16 the bolts are gone in 8 frames.
    task_parameter(h) = static_cast<uint8_t>(task_parameter(h) - 2);
    if (task_parameter(h) == 0) task_sub_state(h)++;
}

static void beam_fade() {
    ObjectHead& h = self();
    // The width is gone after 8 of the 16 fading frames; the check keeps the byte from wrapping
    // below zero for the rest.
    if (task_children(h) > 0) task_children(h)--;
    if (--task_timer(h) != 0) return;
    // The signal has to go out before the task is freed, since the launcher waits for it.
    if (g_battle_task_owner) task_children(*g_battle_task_owner) = SIGNAL_END;
    btl_task_free_current();
}

static const BattleTaskFn k_beam_steps[] = {
    beam_aim,                // 0
    beam_shoot,              // 1
    beam_widen,              // 2
    abl_state_substep_to16,  // 3: the bolts brighten
    beam_hold,               // 4
    bolts_fade,              // 5
    beam_fade,               // 6
};

void abl_launch_121_draw_bolt(int station, int side) {
    ObjectHead& h = self();
    const int32_t heading = beam_heading(h);
    const int32_t across = (heading + side * 1024) & 4095;
    abl_layer_mode(BEAM_LAYER, ABL_WORD_ADD);
    // The bolt leaves from the centre of the beam's segment `station`, as the beam steps it.
    ScreenPt base = beam_start(h);
    // Station 3 takes four steps and lies 48 pixels out. Stepping segment by segment repeats the
    // beam's own rounding, which one long step would not.
    for (int k = 0; k <= station; k++) base = along(base, heading, SEGMENT);
    ScreenPt saved = base;
    ScreenPt previous = along(base, across, BOLT_REACH);
    const int c = ((plat_rand() & 7) + 5) * task_parameter(h);
    const AblRgb colour = abl_rgb(c, c, c / 3);
    int walked = 0;
    for (int j = 1; j <= BOLT_POINTS; j++) {
        const int t = plat_rand() & 7;
        walked += t;
        // Small random steps lose fractions to rounding, so after a segment's worth the base snaps
        // to the next exact segment point. Steps of 5, 4 and 6 walk 5, 9 and 15: the third is
        // replaced by a move of 12 from the saved point.
        if (walked < SEGMENT) {
            base = along(base, heading, t);
        } else {
            walked = 0;
            base = saved = along(saved, heading, SEGMENT);
        }
        // The angle covers only half a turn, so the swing always points away from the beam. It
        // peaks at j = 16 with 16 to 19 pixels, returns to the axis at j = 32 and then starts a
        // second arch.
        const int swing = (plat_geo_sin((j & 31) * 64) * (16 + (plat_rand() & 3))) >> 12;
        const ScreenPt next = along(along(base, across, BOLT_REACH), across, swing);
        screen_line(previous, next, colour);
        previous = next;
    }
    abl_layer_mode(BEAM_LAYER, ABL_WORD_AVERAGE);
}

// Half widths of segment i's start (at = i - 1) or end (at = i): they grow over the first
// segments, then hold.
static int inner_width(int at, int step) { return at < TAPER ? at * step : TAPER * step; }
// Both forms agree at TAPER. With step 8 the outer width runs 0, 12, 24, 36, 48 and stays at 48,
// while the inner one stops at 32. At step 0 a glow 16 pixels wide remains on each side.
static int outer_width(int at, int step) { return at < TAPER ? at * (step + 4) : TAPER * step + 16; }

// The beam's far edge jitters: every segment end takes a new random 0..3 on its widths.
static void draw_beam(ObjectHead& h) {
    abl_layer_mode(BEAM_LAYER, ABL_WORD_ADD);
    const int c = 15 * task_timer(h);
    const AblRgb core = abl_grey(c), edge = abl_rgb(c, c / 4, c / 4), rim = abl_grey(1);
    const int step = task_children(h);
    const int32_t heading = beam_heading(h);
    const int32_t sides[2] = {(heading + 1024) & 4095, (heading - 1024) & 4095};
    ScreenPt previous = beam_start(h);
    int r0 = 0;
    for (int i = 1; i <= task_counter(h); i++) {
        const ScreenPt next = along(previous, heading, SEGMENT);
        const int r1 = plat_rand() & 3;
        // The same jitter goes on the inner and outer width, so the band between them keeps its
        // breadth.
        const int in0 = inner_width(i - 1, step) + r0, in1 = inner_width(i, step) + r1;
        const int out0 = outer_width(i - 1, step) + r0, out1 = outer_width(i, step) + r1;
        for (int32_t side : sides)
            screen_quad({previous, along(previous, side, in0), next, along(next, side, in1)}, core, edge);
        for (int32_t side : sides)
            screen_quad({along(previous, side, in0), along(previous, side, out0), along(next, side, in1),
                         along(next, side, out1)},
                        edge, rim);
        previous = next;
        // The next segment starts with the jitter this one ended on; otherwise the outline would
        // break at every joint.
        r0 = r1;
    }
    abl_layer_mode(BEAM_LAYER, ABL_WORD_AVERAGE);
}

static void draw_beam_and_bolts(ObjectHead& h) {
    // The stations hold for up to eight frames, while each bolt's shape and brightness are rolled
    // anew on every draw. The offsets below keep the stations between 3 and 12.
    if ((g_frame_counter & 7) == 0) pick_stations(h);
    abl_launch_121_draw_bolt(h.colour_r + 3, 1);
    abl_launch_121_draw_bolt(h.colour_g + 7, 1);
    abl_launch_121_draw_bolt(11 - h.colour_b, 1);
    abl_launch_121_draw_bolt(4 - h.colour_r, -1);
    abl_launch_121_draw_bolt(h.colour_b + 8, -1);
    abl_launch_121_draw_bolt(12 - h.colour_g, -1);
    draw_beam(h);
}

static void beam_run() {
    dispatch(k_beam_steps, task_sub_state(self()));
    if (abl_current_shown()) draw_beam_and_bolts(self());
}

static const BattleTaskFn k_beam_states[] = {
    beam_run,  // 0
};

void abl_effect_090() { dispatch(k_beam_states, task_state(self())); }
