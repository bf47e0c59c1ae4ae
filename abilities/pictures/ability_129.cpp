// Ability 129: a wavering violet beam comes down from high above the caster onto every present
// party member while glowing motes rise about the targets.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "abilities/pictures/pictures.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/random.h"

// Draws beams as chains of flat quads worked out in screen space, one beam task per active party
// member, and lets them feed motes into a pool that the launcher runs. A beam fixes its two end
// points once, when its delay is over, then lengthens, shines and fades along that line. Motes are
// made as siblings of the beam, so they circle the launcher and not the beam. A target on the
// enemies' side skips beams and motes, and the launcher goes straight to its last state.
BattleTask g_abl_pool_129[ABL_129_POOL_COUNT];

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t BEAM_LAYER = 2;
constexpr int SEGMENTS = 16;

static void launch_start() {
    ObjectHead& h = self();
    abl_pool_clear(g_abl_pool_129, ABL_129_POOL_COUNT);
    abl_centre_current_on_targets();
    task_children(h) = 0;
    task_timer(h) = 56;
    task_state(h) = 1;
    if (btl_target_means_enemies(g_battle_target)) {
        // Nothing comes down on the enemies' side (a single enemy too): straight to the end, still
        // marking.
        task_state(h) = 2;
        // Leaving here spawns no children, so the count stays at 0 for the last state.
        return;
    }
    for (uint8_t slot = 0; slot < PARTY_ACTOR_COUNT; slot++) {
        if (!(g_party_actors[slot].head.flags & OBJ_ACTIVE)) continue;
        BattleTask* t = abl_spawn_effect(106);
        if (!t) continue;
        task_parameter(t->head) = slot;
        // The phase runs in a cycle of 64, so an offset of 16 per slot sets neighbouring beams a
        // quarter wave apart.
        task_children(t->head) = static_cast<uint8_t>(slot * 16);
        task_timer(t->head) = 60;
    }
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    abl_step_count_down_flinch,        // 1: 56 frames
    abl_launch_finish_mark_when_idle,  // 2
};

static void mote_run();

void abl_launch_129() {
    dispatch(k_launcher_states, task_state(self()));
    // Runs after the state step, which clears the pool on the first call.
    abl_pool_run(g_abl_pool_129, ABL_129_POOL_COUNT, mote_run);
}

// ---------------------------------------------------------------------------------------------
// The beams: substep the party slot, param the phase, screen_x/y the start S, vel_x and vel_z
// the step a segment, vel_h the heading, colour_r the brightness, counter the segments shown.

static void beam_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    abl_place_at(&g_party_actors[task_parameter(h) % PARTY_ACTOR_COUNT].head, false);
    h.x += 0x10000;
    abl_project_current();
    const int tx = h.screen_x, ty = h.screen_y;
    // From above the caster, whichever side it is on.
    abl_place_at(g_action_actor_record, false);
    h.x -= 0x10000;
    h.height += 0x3600000;
    abl_project_current();
    // Whole pixels per segment, with the remainder dropped: a distance of 100 gives 6, and the
    // sixteenth end lies at 96.
    h.velocity_x = (tx - h.screen_x) / SEGMENTS;
    h.velocity_z = (ty - h.screen_y) / SEGMENTS;
    h.vertical_velocity = plat_geo_atan2(tx - h.screen_x, ty - h.screen_y) & 0xFFF;
    h.colour_r = 16;
    task_timer(h) = 150;
    task_counter(h) = 0;
    sys_play_se(256);
    task_sub_state(h)++;
}

static void beam_grow() {
    ObjectHead& h = self();
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + 2);
    // Two segments a frame show all 16 after 8 frames.
    if (task_counter(h) >= SEGMENTS) task_sub_state(h)++;
}

static void beam_shine() {
    ObjectHead& h = self();
    // One mote every fourth frame, but none in the last 16 frames. A mote lives about 32 frames,
    // which is close to those 16 plus the 16 of beam_fade, so the last ones go out with the beam.
    if (task_timer(h) >= 17 && (g_frame_counter & 3) == 0)
        if (BattleTask* m = abl_pool_take_sibling(g_abl_pool_129, ABL_129_POOL_COUNT)) {
            task_children(m->head) = static_cast<uint8_t>(plat_rand() & 31);
            task_timer(m->head) = 1;
        }
    if (--task_timer(h) == 0) task_sub_state(h)++;
}

static void beam_fade() {
    ObjectHead& h = self();
    // The brightness doubles as the countdown from 16, so the beam is dark when it ends.
    if (--h.colour_r != 0) return;
    abl_owner_child_ended();
    btl_task_free_current();
}

static const BattleTaskFn k_beam_steps[] = {
    beam_start,  // 0: 60 frames
    beam_grow,   // 1: 8 frames
    beam_shine,  // 2: 150 frames
    beam_fade,   // 3: 16 frames
};

struct BeamPoint {
    float x, y;
};

// Moves a point along a heading, sine for x and cosine for y. The shift comes after the product,
// since the sine is a fraction scaled by 4096, and it leaves whole-pixel offsets.
static BeamPoint along(BeamPoint p, int32_t angle, int distance) {
    return {p.x + static_cast<float>((plat_geo_sin(angle) * distance) >> 12),
            p.y + static_cast<float>((plat_geo_cos(angle) * distance) >> 12)};
}

// Corners go in as two edges, a0 to a1 and b0 to b1, not round the outline; swapping b0 and b1
// would twist the quad.
static void put_quad(BeamPoint a0, BeamPoint a1, BeamPoint b0, BeamPoint b1, AblRgb ca0, AblRgb ca1, AblRgb cb0, AblRgb cb1) {
    if (!plat_prim_fits(sizeof(PrimGouraudQuad))) return;
    auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
    plat_init_gouraud_quad(q);
    plat_set_semi_transparent(q, 1);
    q->head.r = ca0.r;
    q->head.g = ca0.g;
    q->head.b = ca0.b;
    q->v0 = {a0.x, a0.y, PRIM_DEFAULT_Z};
    q->v1 = {ca1.r, ca1.g, ca1.b, 0, a1.x, a1.y, PRIM_DEFAULT_Z};
    q->v2 = {cb0.r, cb0.g, cb0.b, 0, b0.x, b0.y, PRIM_DEFAULT_Z};
    q->v3 = {cb1.r, cb1.g, cb1.b, 0, b1.x, b1.y, PRIM_DEFAULT_Z};
    sys_commit_primitive(BEAM_LAYER, sizeof(PrimGouraudQuad));
}

// Half a sine wave over the 16 segments: 8 pixels at both ends and 32 + 8 = 40 at i = 8.
static int glow_width(int i) { return ((plat_geo_sin(i << 7) * 32) >> 12) + 8; }

// The segment ends: centre points with the wobble across the beam, whose envelope is 0 at both
// ends, each widened across its own direction.
static void draw_beam(ObjectHead& h) {
    const int b = h.colour_r, n = task_counter(h);
    abl_layer_mode(BEAM_LAYER, ABL_WORD_ADD);
    const int32_t heading = h.vertical_velocity;
    const AblRgb core = abl_grey(15 * b), edge = abl_rgb(12 * b, 6 * b, 15 * b), dark = abl_grey(1);
    BeamPoint prev = {static_cast<float>(h.screen_x), static_cast<float>(h.screen_y)};
    // Later directions are measured from the new point back to the previous one, so the first is
    // turned by half a turn to match. Otherwise the sides would cross in the first segment.
    int32_t prev_dir = heading - 2048;
    for (int i = 1; i <= n; i++) {
        // Two sines multiplied: the phase makes the wave travel, and the envelope limits it to 48
        // pixels at i = 8 and 0 at i = 16, which holds the full beam's end still.
        const int wobble = (plat_geo_sin(((task_children(h) + i) & 63) * 64) * ((plat_geo_sin(i << 7) * 48) >> 12)) >> 12;
        BeamPoint c = {static_cast<float>(h.screen_x + i * h.velocity_x), static_cast<float>(h.screen_y + i * h.velocity_z)};
        c = along(c, heading + 1024, wobble);
        const int32_t dir = plat_geo_atan2(static_cast<int32_t>(prev.x - c.x), static_cast<int32_t>(prev.y - c.y));
        // Both ends of the visible part are dark, so a growing beam has a soft tip.
        const AblRgb start_core = i == 1 ? dark : core, start_edge = i == 1 ? dark : edge;
        const AblRgb end_core = i == n ? dark : core, end_edge = i == n ? dark : edge;
        for (int side : {1, -1}) {
            const int32_t a0 = prev_dir + 1024, a1 = dir + 1024;
            const BeamPoint s8 = along(prev, a0, 8 * side), e8 = along(c, a1, 8 * side);
            // The start edge uses the previous point, direction and width, exactly what the last
            // segment used for its end, so the pieces join without gaps.
            const BeamPoint sg = along(prev, a0, glow_width(i - 1) * side), eg = along(c, a1, glow_width(i) * side);
            put_quad(prev, c, s8, e8, start_core, end_core, start_edge, end_edge);
            put_quad(s8, e8, sg, eg, start_edge, end_edge, dark, dark);
        }
        prev = c;
        prev_dir = dir;
    }
}

static void beam_state() {
    ObjectHead& h = self();
    dispatch(k_beam_steps, task_sub_state(h));
    // Moves on every frame, the waiting ones included. The reader masks with 63.
    task_children(h)++;
    if (!(h.flags & OBJ_ACTIVE) || task_sub_state(h) == 0) return;
    draw_beam(h);
}

void abl_effect_106() { beam_state(); }

// ---------------------------------------------------------------------------------------------
// The motes: param the phase, vel_h the rise speed, aux_c its acceleration, colour_r..b the
// multipliers, counter the glow.

static void mote_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    h.vertical_velocity = 0x40000;
    h.work_word = 0x20000;
    const int r = (plat_rand() & 15) + 28;
    // 28 to 43 away from the launcher, in one of 32 directions 128 apart.
    abl_place_round_owner((task_children(h) & 31) << 7, r);
    if (g_battle_task_owner) h.height = g_battle_task_owner->height;
    h.colour_r = static_cast<uint8_t>((plat_rand() & 7) + 5);
    h.colour_g = static_cast<uint8_t>((plat_rand() & 7) + 5);
    h.colour_b = static_cast<uint8_t>((plat_rand() & 7) + 5);
    task_timer(h) = 16;
    task_counter(h) = 16;
    task_sub_state(h)++;
}

static void mote_rise() {
    ObjectHead& h = self();
    h.vertical_velocity += h.work_word;
    h.height += h.vertical_velocity;
}

// Climbs at full glow for 16 frames; mote_fade goes on climbing, still speeding up, while counter
// falls from 16 to 0.
static void mote_climb() {
    mote_rise();
    if (--task_timer(self()) == 0) task_sub_state(self())++;
}

static void mote_fade() {
    mote_rise();
    if (--task_counter(self()) != 0) return;
    abl_owner_child_ended();
    abl_clear_current_task();
}

static const BattleTaskFn k_mote_steps[] = {
    mote_start,  // 0
    mote_climb,  // 1: 16 frames
    mote_fade,   // 2: 16 frames
};

static void mote_run() {
    ObjectHead& h = self();
    dispatch(k_mote_steps, task_sub_state(h));
    if (!(h.flags & OBJ_ACTIVE) || task_sub_state(h) == 0) return;
    abl_draw_mode_at_row(h.x, h.z, ABL_ROW_OFFSET, ABL_WORD_ADD);
    abl_project_current();
    const int g = task_counter(h);
    // The multipliers reach 12 and the glow 16, so a channel tops out at 192.
    abl_screen_fan(8, 32, abl_rgb(h.colour_r * g, h.colour_g * g, h.colour_b * g), abl_grey(1), ABL_AT_ROW);
    abl_draw_mode_at_row(h.x, h.z, ABL_ROW_OFFSET, ABL_WORD_AVERAGE);
}
