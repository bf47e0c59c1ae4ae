// The flame column and its three-record owners (one flame, two side glows) that the flame
// modules share, with the owner's dark disc.
#include "abilities/ability_framework.h"
#include "abilities/flames/flames.h"
#include "core/media/commit.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"

// Draws a flame as a stack of textured slices and runs the pool records that show it. An owner
// takes up to three records, one flame and two side glows, and counts them in its param. The flame
// widens, signals its peak through bit 7 of that param and thins out; the glows come up, wait for
// the signal and then fade. A record lowers the owner's count when it ends, and is drawn after its
// step.
static ObjectHead& self() { return *g_current_object; }

namespace {

struct FlameVertex {
    int x;  // from the column's middle
    AblRgb colour;
    int u;
};

void flame_quad(const ObjectHead& o, const FlameVertex (&v)[4], float top, float bottom, int v_top, int v_bottom) {
    if (!plat_prim_fits(sizeof(PrimGouraudTexturedQuad))) return;
    auto* q = reinterpret_cast<PrimGouraudTexturedQuad*>(g_prim_cursor);
    plat_init_gouraud_textured_quad(q);
    plat_set_semi_transparent(q, 1);
    const float ys[4] = {top, top, bottom, bottom};
    const uint8_t vs[4] = {static_cast<uint8_t>(v_top), static_cast<uint8_t>(v_top), static_cast<uint8_t>(v_bottom),
                           static_cast<uint8_t>(v_bottom)};
    // Each pointer is used as an array of three floats, so x, y and z must lie one after another
    // in the vertex.
    float* xy[4] = {&q->v0.x, &q->v1.x, &q->v2.x, &q->v3.x};
    for (int i = 0; i < 4; i++) {
        xy[i][0] = static_cast<float>(o.screen_x + v[i].x);
        xy[i][1] = ys[i];
        xy[i][2] = PRIM_DEFAULT_Z;
    }
    q->v0.u = static_cast<uint8_t>(v[0].u);
    q->v1.u = static_cast<uint8_t>(v[1].u);
    q->v2.u = static_cast<uint8_t>(v[2].u);
    q->v3.u = static_cast<uint8_t>(v[3].u);
    q->v0.v = vs[0];
    q->v1.v = vs[1];
    q->v2.v = vs[2];
    q->v3.v = vs[3];
    q->v0.word = plat_clut_word(0, 506);
    q->v1.word = plat_texture_page_word(0, 1, 832, 256);
    q->head.r = v[0].colour.r;
    q->head.g = v[0].colour.g;
    q->head.b = v[0].colour.b;
    VertCXYZUV* rest[3] = {&q->v1, &q->v2, &q->v3};
    for (int i = 0; i < 3; i++) {
        rest[i]->r = v[i + 1].colour.r;
        rest[i]->g = v[i + 1].colour.g;
        rest[i]->b = v[i + 1].colour.b;
    }
    fld_add_prim_at_row(o.x, o.z, 2, sizeof(PrimGouraudTexturedQuad));
}

}  // namespace

void abl_draw_flame_column() {
    const ObjectHead& o = self();
    const int t = task_timer(self()), c = task_counter(self());
    const AblRgb red = abl_rgb(160, 32, 32), yellow = abl_rgb(128, 128, 32), edge = abl_rgb(128, 32, 32),
                 dark = abl_grey(1);
    int r = 3 * t;
    for (int k = 0; k < 28; k++) {
        // The angle runs from 256 up to the half turn, 2048, at the last top edge. The core's
        // half-width is thus about 0.38 of the timer at the foot, the full timer at the bottom of
        // slice 12, and 0 at the tip.
        const int32_t a = 256 + 64 * k;
        const int j = k + 4;
        if (!plat_prim_fits(sizeof(PrimDrawMode))) return;
        abl_draw_mode_at_row(o.x, o.z, 2, 0x35);
        const int wt = (plat_geo_sin(a + 64) * t) >> 12, wb = (plat_geo_sin(a) * t) >> 12;
        const int fb = (plat_geo_sin(a) * r) >> 12;
        // Changed between the two edges on purpose: the next slice's bottom reads this same radius
        // at the same angle as this slice's top, so the ragged fringe has no gaps.
        r = 3 * t + (plat_rand() & 15);
        const int ft = (plat_geo_sin(a + 64) * r) >> 12;
        const float bottom = static_cast<float>(o.screen_y - k * c), top = static_cast<float>(o.screen_y - (k + 1) * c);
        // Each slice spans 6 texture rows and starts where the one below stopped: at c = 1, slice
        // 0 has core rows 33 to 39 and slice 1 has 39 to 45. A step of c moves the core's rows by
        // 1 and the fringe's by 2.
        const int core_top = 6 * j + c + 14, core_bottom = 6 * j + c + 8;
        const int fringe_top = 2 * (3 * j + c + 7), fringe_bottom = 2 * (3 * j + c + 4);
        flame_quad(o, {{-wt, red, 128 - wt}, {0, yellow, 128}, {-wb, red, 128 - wb}, {0, yellow, 128}}, top, bottom,
                   core_top, core_bottom);
        flame_quad(o, {{0, yellow, 128}, {wt, red, 128 + wt}, {0, yellow, 128}, {wb, red, 128 + wb}}, top, bottom,
                   core_top, core_bottom);
        flame_quad(o, {{-ft, dark, 128 - ft}, {-wt, edge, 128 - wt}, {-fb, dark, 128 - fb}, {-wb, edge, 128 - wb}}, top,
                   bottom, fringe_top, fringe_bottom);
        flame_quad(o, {{wt, edge, 128 + wt}, {ft, dark, 128 + ft}, {wb, edge, 128 + wb}, {fb, dark, 128 + fb}}, top,
                   bottom, fringe_top, fringe_bottom);
    }
}

// ---------------------------------------------------------------------------------------------
// Pool records: state 0 the flame, 1 a side glow; param the record's index of its owner's three.

static void record_ended() {
    // The owner's count goes down while the record is still current; clearing it comes last.
    abl_owner_child_ended();
    abl_clear_current_task();
}

void abl_144_flame_start() {
    ObjectHead& h = self();
    h.flags = static_cast<uint8_t>(h.flags & ~OBJ_HIDDEN);
    abl_place_at(g_battle_task_owner, false);
    task_timer(h) = 1;
    task_counter(h) = 1;
    task_sub_state(h)++;
}

// The timer goes 1, 5, 9, 13, 17, so the start value in abl_144_flame_start and the step of 4
// belong together.
void abl_144_flame_grow() {
    ObjectHead& h = self();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 4);
    if (task_timer(h) == 17) task_sub_state(h)++;
}

// The flame narrows by 2 a frame while the counter, the pixel height of each of the 28 slices,
// gains 1 on odd frames, stretching it by 28 pixels. The timer has to arrive odd to hit 1.
void abl_144_flame_fade() {
    ObjectHead& h = self();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) - 2);
    if (g_frame_counter & 1) task_counter(h)++;
    if (task_timer(h) == 1) record_ended();
}

void abl_144_glow_start() {
    ObjectHead& h = self();
    h.flags = static_cast<uint8_t>(h.flags & ~OBJ_HIDDEN);
    abl_place_at(g_battle_task_owner, false);
    task_timer(h) = 0;
    task_sub_state(h)++;
}

// The owner's param holds the live count in its low bits and the flame's signal in bit 7: three
// records give 131 once signalled. Testing for 128 or more works whatever the count.
void abl_144_wait_owner_param_128() {
    if (g_battle_task_owner && task_children(*g_battle_task_owner) >= 128) task_sub_state(self())++;
}

void abl_144_glow_end() {
    if (--task_timer(self()) == 0) record_ended();
}

void abl_144_wait_param_128() {
    if (task_children(self()) >= 128) task_sub_state(self())++;
}

void abl_144_draw_dark_disc() {
    // 8 * 16 is 128, so the ramp meets the held value without a jump, and the cap keeps larger
    // timers from overflowing the byte.
    const uint8_t grey = task_timer(self()) < 16 ? static_cast<uint8_t>(8 * task_timer(self())) : 128;
    abl_draw_shadow_fan(8, 384, grey, 1, 5);
    sys_commit_draw_mode(5, 0x15);
}

void abl_144_draw_glow() {
    const int t = task_timer(self());
    abl_draw_glow_fan(64 + (plat_rand() & 15), abl_rgb(10 * t, 2 * t, 2 * t));
}

// The flame's peak: its owner's param gets bit 7 (abl_step_rise_to_25_signal).
static const BattleTaskFn k_flame_steps[] = {abl_144_flame_start, abl_144_flame_grow, abl_step_rise_to_25_signal,
                                             abl_144_flame_fade};
static const BattleTaskFn k_glow_steps[] = {abl_144_glow_start, abl_state_timer_to16, abl_144_wait_owner_param_128,
                                            abl_144_glow_end};

static void abl_144_record_draw() {
    ObjectHead& h = self();
    if (!abl_current_shown()) return;
    abl_project_current();
    if (task_state(h) == 0) {
        abl_draw_flame_column();
        return;
    }
    // The shift is added to the point just projected; record 1 goes left and record 2 right.
    h.screen_x = static_cast<int16_t>(h.screen_x + (task_children(h) == 1 ? -16 : 16));
    h.screen_y = static_cast<int16_t>(h.screen_y - 12);
    abl_144_draw_glow();
}

void abl_144_record_run() {
    ObjectHead& h = self();
    if (task_state(h) == 0) dispatch(k_flame_steps, task_sub_state(h));
    else dispatch(k_glow_steps, task_sub_state(h));
    abl_144_record_draw();
}

void abl_144_take_records(BattleTask* (*take)()) {
    ObjectHead& owner = self();
    task_children(owner) = 0;
    for (uint8_t i = 0; i < 3; i++) {
        BattleTask* r = take();
        if (!r) continue;
        r->owner = btl_owner_code(&owner);
        r->head.flags |= 0x41;
        // The index fixes the role and side, so a record that could not be had leaves its own
        // place empty, and the count covers only those obtained.
        task_state(r->head) = i == 0 ? 0 : 1;
        task_sub_state(r->head) = 0;
        task_children(r->head) = i;
        task_children(owner)++;
    }
}
