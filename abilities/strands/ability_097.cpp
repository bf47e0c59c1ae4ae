// Abilities 97/199 and 98/200: over each present member of the target group in turn three
// glowing strands twist upward with flickering sparks and two side glows; each target darkens,
// takes 0x10 and is marked by its own task. The two differ only in their drawing.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "abilities/strands/strands.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"

// One launcher routine and one effect routine serve both abilities; a StrandModule record and an
// effect type number tell them apart. The launcher spawns one task per member still present, with
// staggered start timers, and waits until they have ended. Each task starts, afflicts, marks and
// fades, and after its step it is projected and drawn. The drawing takes brightness from the
// counter and twist from the param, so draw_module shifts the param between strands and then puts
// it back. The strand, spark and glow routines work on whatever task is current, under a matrix
// set by the caller.
static ObjectHead& self() { return *g_current_object; }

// Returns radius plus or minus 0 to mask, where mask is a power of two less one: radius 32 with
// mask 7 gives 25 to 39. New random values on each call make the shapes flicker from frame to
// frame.
static int jittered(int radius, int mask) {
    const bool below = plat_rand() & 1;
    const int d = plat_rand() & mask;
    return below ? radius - d : radius + d;
}

// Walks 18 points upward, 64 units apart, and joins each to the one before with up to four quads.
// That makes 17 segments and a height of 1088.
void abl_097_draw_strand(const AblStrand& s) {
    ObjectHead& h = self();
    const int c = task_counter(h), p = task_children(h);
    abl_draw_mode_at_row(h.x, h.z, 2, 0x35);
    // The counter peaks at 16 in the tasks here, so the brightest channel is 15 * 16 = 240 and
    // fits a byte.
    const AblRgb spine = abl_grey(15 * c), dark = abl_grey(1);
    const AblRgb edge = s.edged ? abl_rgb(1, 1, 15 * c) : abl_rgb(2 * c, 2 * c, 15 * c);
    // Band edges across the ribbon in half-widths from the spine (98 spreads its +y band).
    struct Band {
        int from, to;
        AblRgb in, out;
    };
    const Band bands[4] = {{0, -1, spine, edge}, {-1, -2, edge, dark}, {0, 1, spine, edge},
                           {1, s.wide_side ? 4 : 2, edge, dark}};
    int prev_y = 0, prev_w = 0;
    for (int j = 0; j <= 17; j++) {
        // Both forms divide a turn of 4096, into 32 steps of 128 or 16 steps of 256. The 17
        // segments therefore cover a little over half a turn or a little over a whole one.
        const int32_t phase = s.fine_phase ? ((p + j) & 31) * 128 : ((p + j) & 15) * 256;
        // The foot takes the plain radius, so it sways evenly with the phase while the points
        // above it shake.
        const int radius = j == 0 ? s.radius : jittered(s.radius, s.mask);
        const int y = (plat_geo_sin(phase) * radius) >> 12;
        const int w = s.edged ? s.width : s.width - (plat_rand() & 3);
        if (j > 0) {
            const int z0 = -64 * (j - 1), z1 = -64 * j;
            const bool base = j == 1;
            for (int k = 0; k < 4; k++) {
                const Band& b = bands[k];
                if (!plat_prim_fits(sizeof(PrimGouraudQuad))) return;
                const SVector v[4] = {abl_vec(0, prev_y + b.from * prev_w, z0), abl_vec(0, prev_y + b.to * prev_w, z0),
                                      abl_vec(0, y + b.from * w, z1), abl_vec(0, y + b.to * w, z1)};
                // The lowest segment begins dark and reaches full colour at its upper end, so the
                // strand has no hard edge at the ground.
                const AblRgb low_in = base ? dark : b.in, low_out = base ? dark : b.out;
                PrimGouraudQuad* q = abl_put_gouraud_quad(v, {low_in, low_out, b.in, b.out}, true);
                fld_add_prim_at_row(h.x, h.z, 2, sizeof(PrimGouraudQuad));
                // The edged strand's other bands only while its first is on screen below the top.
                if (s.edged && k == 0 && !(q->v2.y > 0)) break;
            }
        }
        // Still reached after the break above, which leaves only the band loop, so the next
        // segment joins on correctly.
        prev_y = y;
        prev_w = w;
    }
}

// The chain grows with the brightness: at counter 16 it has 16 points and 15 lines, and its last
// point is 960 up. Its phase runs two steps ahead of a sixteen-step strand drawn with the same
// param.
void abl_097_draw_sparks(const AblSparks& s) {
    ObjectHead& h = self();
    const int c = task_counter(h), p = task_children(h);
    // A chain of counter - 1 lines: none at all at 0.
    if (c < 2) return;
    if (!s.mode_per_line) abl_draw_mode_at_row(h.x, h.z, 2, 0x35);
    SVector prev = {};
    AblRgb prev_colour = {};
    for (int k = 0; k < c; k++) {
        const int radius = k == 0 ? s.first_radius : jittered(s.radius, s.mask);
        const SVector point = abl_vec(0, (plat_geo_sin(((p + k + 2) & 15) * 256) * radius) >> 12, -64 * k);
        const int a = plat_rand() & 63;
        const AblRgb colour = abl_rgb(a, a, 32);
        if (k > 0) {
            if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimGouraudLine))) return;
            const int32_t x = s.mode_per_line ? h.x + point.x / 8 : h.x, z = s.mode_per_line ? h.z + point.y / 8 : h.z;
            if (s.mode_per_line) abl_draw_mode_at_row(x, z, 2, 0xB5);
            auto* line = reinterpret_cast<PrimGouraudLine*>(g_prim_cursor);
            plat_init_gouraud_line(line);
            plat_set_semi_transparent(line, 1);
            int32_t dq = 0;
            plat_geo_project(&prev, &line->v0.x, &dq);
            plat_geo_project(&point, &line->v1.x, &dq);
            // The head of a gouraud line carries the colour of its first vertex. Handing on
            // prev_colour gives two neighbouring lines the same colour where they meet.
            line->head.r = prev_colour.r;
            line->head.g = prev_colour.g;
            line->head.b = prev_colour.b;
            line->v1.r = colour.r;
            line->v1.g = colour.g;
            line->v1.b = colour.b;
            fld_add_prim_at_row(x, z, 2, sizeof(PrimGouraudLine));
        }
        prev = point;
        prev_colour = colour;
    }
}

// A screen-space glow at the task's screen point.
void abl_097_draw_side_glow(int fr, int fg, int fb) {
    ObjectHead& h = self();
    const int c = task_counter(h);
    // The random 0 to 7 makes the glow pulse; at counter 16 the radius is 64 to 71.
    const int radius = (plat_rand() & 7) + 4 * c;
    abl_draw_mode_at_row(h.x, h.z, 2, 0x35);
    abl_screen_fan(8, radius, abl_rgb(fr * c, fg * c, fb * c), abl_grey(1), ABL_AT_ROW);
}

// The two variants' drawing.
struct StrandModule {
    AblStrand strands[3];
    int steps[2];       // param added before strands 2 and 3
    int spark_step;     // param added before the one spark draw (98), 0 for 97's two
    AblSparks sparks;
    // Distance on screen from the task's centre to each of the two side glows.
    int glow_offset;
    // Red, green and blue per unit of counter. With a counter of 16 the limit is 15, since 16 * 16
    // no longer fits a byte.
    int glow[3];
};

static const StrandModule k_097 = {
    {{12, 32, 7, false, false, false}, {12, 64, 15, false, false, false}, {12, 96, 31, false, false, false}},
    {4, 4}, 0, {64, 64, 31, true}, 16, {12, 12, 10}};
static const StrandModule k_098 = {
    {{24, 32, 3, true, true, false}, {16, 80, 15, true, true, false}, {16, 128, 31, true, true, false}},
    {8, 6}, 2, {128, 160, 31, false}, 24, {15, 15, 12}};

// The param wraps modulo 256, so adding a negative sum of earlier steps restores it exactly.
static void add_param(int n) { task_children(self()) = static_cast<uint8_t>(task_children(self()) + n); }

// For a param of p on entry, k_097 draws strands at p, p + 4 and p + 8 with sparks at p + 4 and p
// + 8. k_098 draws strands at p, p + 8 and p + 16 with sparks at p + 10.
static void draw_module(const StrandModule& m) {
    ObjectHead& h = self();
    abl_set_current_matrix_yaw45();
    abl_097_draw_strand(m.strands[0]);
    add_param(m.steps[0]);
    abl_097_draw_strand(m.strands[1]);
    if (m.spark_step == 0) {
        abl_097_draw_sparks(m.sparks);
        add_param(m.steps[1]);
        abl_097_draw_strand(m.strands[2]);
        abl_097_draw_sparks(m.sparks);
    } else {
        add_param(m.spark_step);
        abl_097_draw_sparks(m.sparks);
        add_param(m.steps[1]);
        abl_097_draw_strand(m.strands[2]);
    }
    // The steps advance the twist by 1 a frame. Without this subtraction each drawn frame would
    // add a further 8 for k_097 or 16 for k_098.
    add_param(-(m.steps[0] + m.steps[1] + m.spark_step));
    h.screen_x = static_cast<int16_t>(h.screen_x + m.glow_offset);
    abl_097_draw_side_glow(m.glow[0], m.glow[1], m.glow[2]);
    // Moves by twice the offset because screen_x already stands one offset to the other side. It
    // is not put back afterwards, so strand_task has to project the task again before each draw.
    h.screen_x = static_cast<int16_t>(h.screen_x - 2 * m.glow_offset);
    abl_097_draw_side_glow(m.glow[0], m.glow[1], m.glow[2]);
    plat_geo_pop_matrix();
}

// The launcher: param the live effect tasks; it stands where the last one was spawned, or keeps
// its own position when none was.

static void launch_start(uint8_t type) {
    ObjectHead& h = self();
    task_children(h) = 0;
    const AblGroup group = abl_strands_group();
    const ObjectHead* last = nullptr;
    for (int id = group.first; id <= group.last; id++) {
        if (btl_combatant_is_out(id)) continue;
        // An enemy's id is 3 above its slot, so slots count from 0 in both groups; target_code
        // turns the slot back into a combatant code.
        const int slot = group.enemies ? id - 3 : id;
        // Read before the spawn raises the count, so the start timers come out as 1, 11, 21 with
        // no gap for members passed over.
        const uint8_t spawned = task_children(h);
        BattleTask* t = abl_spawn_effect(type);
        if (!t) continue;
        const ObjectHead* member = btl_combatant_head(id);
        task_sub_state2(t->head) = static_cast<uint8_t>(slot);
        if (member) {
            t->head.x = member->x;
            t->head.z = member->z;
            t->head.height = member->height;
        }
        task_timer(t->head) = static_cast<uint8_t>(10 * spawned + 1);
        last = &t->head;
    }
    if (last) {
        h.x = last->x;
        h.z = last->z;
        h.height = last->height;
    }
    sys_play_se(0x100);
    task_state(h)++;
}

static void abl_launch_097_start() { launch_start(20); }
static void abl_launch_098_start() { launch_start(14); }

// Marking is left to the effect tasks, so the launcher has only to wait for them.
static const BattleTaskFn k_097_states[] = {abl_launch_097_start, abl_launch_finish_when_idle};
static const BattleTaskFn k_098_states[] = {abl_launch_098_start, abl_launch_finish_when_idle};

void abl_launch_097() { dispatch(k_097_states, task_state(self())); }
void abl_launch_098() { dispatch(k_098_states, task_state(self())); }

// The effect tasks: step the member's slot, timer the start delay then the mark delay, param the
// twist phase, counter the brightness.

static uint8_t target_code() {
    return abl_strands_slot_code(abl_strands_group(), task_sub_state2(self()));
}

static void abl_097_strand_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    // A random starting phase keeps the tasks over different members from twisting in step.
    task_children(h) = static_cast<uint8_t>(plat_rand() & 15);
    task_timer(h) = task_counter(h) = 0;
    task_sub_state(h)++;
}

// The counter climbs 4, 8, 12, 16, so the fourth call inflicts. The test is for equality, so the
// increment has to land on 16.
static void strand_afflict() {
    ObjectHead& h = self();
    add_param(1);
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + 4);
    if (task_counter(h) != 16) return;
    const uint8_t code = target_code();
    // Without a head only the darkening is skipped; the condition is inflicted by code either way.
    if (ObjectHead* target = btl_combatant_head(code)) {
        sys_stop_object_palette_effects(target);
        sys_start_palette_effect(target, -8, -8, -8, 1);
    }
    btl_inflict_condition(code, 0x10);
    task_timer(h) = 8;
    task_sub_state(h)++;
}

static void abl_effect_020_afflict() { strand_afflict(); }
static void abl_effect_014_afflict() { strand_afflict(); }

// Runs for the 8 frames set by strand_afflict, then ends the darkening begun there before
// attaching the tint.
static void abl_097_mark_target() {
    ObjectHead& h = self();
    add_param(1);
    if (--task_timer(h) != 0) return;
    const uint8_t code = target_code();
    btl_mark_targets_hit(code);
    if (ObjectHead* target = btl_combatant_head(code)) sys_stop_object_palette_effects(target);
    abl_attach_combatant_tint(code);
    task_sub_state(h)++;
}

// Falls from 16 by 2 and so lasts 8 calls; an odd counter would step past 0 and wrap. The owner is
// told first, because the launcher waits on its count of live tasks.
static void abl_097_fade_end() {
    ObjectHead& h = self();
    add_param(1);
    task_counter(h) = static_cast<uint8_t>(task_counter(h) - 2);
    if (task_counter(h) != 0) return;
    abl_owner_child_ended();
    btl_task_free_current();
}

static const BattleTaskFn k_020_steps[] = {abl_097_strand_start, abl_effect_020_afflict, abl_097_mark_target,
                                           abl_097_fade_end};
static const BattleTaskFn k_014_steps[] = {abl_097_strand_start, abl_effect_014_afflict, abl_097_mark_target,
                                           abl_097_fade_end};

// The step runs first, so the frame shows the phase and brightness it has just set. Projection has
// to come before draw_module, whose side glows start from screen_x. The array reference holds both
// tables to exactly four steps.
static void strand_task(const BattleTaskFn (&steps)[4], const StrandModule& m) {
    dispatch(steps, task_sub_state(self()));
    abl_project_current();
    if (abl_current_shown()) draw_module(m);
}

static void abl_effect_020_run() { strand_task(k_020_steps, k_097); }
static void abl_effect_014_run() { strand_task(k_014_steps, k_098); }

static const BattleTaskFn k_020_states[] = {abl_effect_020_run};
static const BattleTaskFn k_014_states[] = {abl_effect_014_run};

void abl_effect_020() { dispatch(k_020_states, task_state(self())); }
void abl_effect_014() { dispatch(k_014_states, task_state(self())); }
