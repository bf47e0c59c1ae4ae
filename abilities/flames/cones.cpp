// The cone family (abilities 55 and 91): the launcher's states and draws, the cone's four states
// and its textured cone.
#include "abilities/ability_framework.h"
#include "abilities/flames/flames.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/commit.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"

// Runs the launcher and the cones of a cone ability. The launcher starts six cones at staggered
// delays, ramps up the timer and counter behind its glow and ground shadow, then winds both down
// as the count of live cones in its param falls. Each cone narrows from a wide ring while its wavy
// top edge lengthens, then ends and lowers that count; at 0 the launcher can mark the targets and
// finish.
static ObjectHead& self() { return *g_current_object; }

void abl_flame_palette() {
    abl_clut_copy_range(ABL_CLUT_ROW, 0, 16, true);
    g_clut_image[ABL_CLUT_ROW][0] = 0;
}

void abl_cone_launch_start(uint8_t type) {
    ObjectHead& h = self();
    abl_place_at(g_battle_target_record, true);
    task_children(h) = 0;
    // Delays of 1, 7, 13, 19, 25 and 31: the start state counts down before it tests, so the first
    // cone opens on its first run and the rest follow 6 frames apart.
    for (int i = 0; i < 6; i++)
        if (BattleTask* cone = abl_spawn_effect(type)) task_timer(cone->head) = static_cast<uint8_t>(6 * i + 1);
    abl_flame_palette();
    sys_play_se(256);
    btl_inflict_condition(g_battle_target, 0x10);
    task_timer(h) = 1;
    task_counter(h) = 1;
    task_state(h)++;
}

// Timer and counter enter at 1 from abl_cone_launch_start and both reach 16 after 15 runs. The
// test is for equality, so the timer has to enter below 16.
void abl_state_count_up_to_16() {
    ObjectHead& h = self();
    task_counter(h)++;
    if (++task_timer(h) == 16) task_state(h)++;
}

// Both values arrive at 16. The glow's timer starts down once three cones are left, the shadow's
// counter once two are, so the timer is never the later to reach 0 and testing the counter covers
// both.
void abl_launch_055_finish() {
    ObjectHead& h = self();
    const uint8_t alive = task_children(h);
    if (alive < 4 && task_timer(h) > 0) task_timer(h)--;
    if (alive < 3 && task_counter(h) > 0) task_counter(h)--;
    if (alive != 0 || task_counter(h) != 0) return;
    btl_mark_targets_hit(g_battle_target);
    abl_finish_launcher();
}

void abl_launch_055_shadow() {
    const uint8_t grey = static_cast<uint8_t>(12 * task_counter(self()));
    const uint8_t centre[3] = {grey, grey, grey};
    static const uint8_t k_rim[3] = {1, 1, 1};
    abl_draw_ground_fan(8, 512, 288, centre, k_rim, 85);
}

void abl_cone_launcher_draw() {
    ObjectHead& h = self();
    if (!(h.flags & OBJ_ACTIVE)) return;
    abl_project_current();
    h.screen_y = static_cast<int16_t>(h.screen_y - 16);
    abl_draw_launch_glow();
    abl_set_current_matrix();
    abl_launch_055_shadow();
    plat_geo_pop_matrix();
}

void abl_draw_glow_fan(int radius, AblRgb centre) {
    ObjectHead& h = self();
    const float cx = h.screen_x, cy = h.screen_y;
    for (int32_t a = 0; a < 4096; a += 512) {
        // Room for both packets is tested at once, so a draw mode is not left without its
        // triangle.
        if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimGouraudTriangle))) return;
        abl_draw_mode_at_row(h.x, h.z, 2, 53);
        auto* p = reinterpret_cast<PrimGouraudTriangle*>(g_prim_cursor);
        plat_init_gouraud_triangle(p);
        plat_set_semi_transparent(p, 1);
        p->head.r = centre.r;
        p->head.g = centre.g;
        p->head.b = centre.b;
        p->v0 = {cx, cy, PRIM_DEFAULT_Z};
        p->v1 = {1, 1, 1, 0, cx + ((plat_geo_sin(a) * radius) >> 12), cy + ((plat_geo_cos(a) * radius) >> 12),
                 PRIM_DEFAULT_Z};
        p->v2 = {1, 1, 1, 0, cx + ((plat_geo_sin(a + 512) * radius) >> 12),
                 cy + ((plat_geo_cos(a + 512) * radius) >> 12), PRIM_DEFAULT_Z};
        fld_add_prim_at_row(h.x, h.z, 2, sizeof(PrimGouraudTriangle));
    }
}

void abl_draw_launch_glow() {
    // As the timer goes from 1 to 16, the radius grows from 34 to 64 and the red from 10 to 160.
    const int t = task_timer(self());
    abl_draw_glow_fan(2 * t + 32, abl_rgb(10 * t, 1, 1));
}

// ---------------------------------------------------------------------------------------------
// The cone: timer its size, counter its height step, param its frame count.

void abl_effect_052_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    abl_place_at(g_battle_task_owner, false);
    // The timer, a start delay until now, becomes the size: 64 opens the cone with radii 256 and
    // 192.
    task_timer(h) = 64;
    task_counter(h) = 0;
    task_children(h) = 0;
    task_state(h) = 1;
}

// Runs 24 times: the timer falls from 64 to 16, narrowing the cone, while the counter climbs to 48
// and heightens it. The steps of 2 must land on 16 exactly.
void abl_effect_052_grow() {
    ObjectHead& h = self();
    task_children(h)++;
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + 2);
    task_timer(h) = static_cast<uint8_t>(task_timer(h) - 2);
    if (task_timer(h) == 16) task_state(h) = 2;
}

// Takes 8 runs: the timer goes from 16 to 0, the counter from 48 to 24, and param ends at 32.
void abl_effect_052_shrink() {
    ObjectHead& h = self();
    task_children(h)++;
    task_counter(h) = static_cast<uint8_t>(task_counter(h) - 3);
    task_timer(h) = static_cast<uint8_t>(task_timer(h) - 2);
    if (task_timer(h) != 0) return;
    abl_owner_child_ended();
    btl_task_free_current();
}

void abl_effect_052_flash() {
    ObjectHead& h = self();
    task_timer(h)--;
    task_children(h) = static_cast<uint8_t>(task_children(h) + 2);
    if (++task_counter(h) != 16) return;
    if (g_battle_task_owner) task_children(*g_battle_task_owner) = 255;
    btl_task_free_current();
}

static const BattleTaskFn k_cone_states[] = {abl_effect_052_start, abl_effect_052_grow, abl_effect_052_shrink,
                                             abl_effect_052_flash};

static SVector cone_point(int k, int radius, int height) {
    // 32 steps of 128 make the full turn of 4096, so point 32 falls on point 0 and the ring
    // closes.
    const int32_t a = 128 * k;
    return SVector{static_cast<int16_t>((plat_geo_cos(a) * radius) >> 12),
                   static_cast<int16_t>((plat_geo_sin(a) * radius) >> 12), static_cast<int16_t>(height), 0};
}

void abl_cone_draw(uint16_t mode_word, int blend) {
    ObjectHead& h = self();
    const int r1 = 4 * task_timer(h), r2 = 3 * task_timer(h), step = 4 * task_counter(h) + 64;
    const uint8_t param = task_children(h);
    const uint16_t page = plat_texture_page_word(0, blend, 832, 256), clut = plat_clut_word(0, 506);
    const uint8_t shade = static_cast<uint8_t>(104 - 3 * param);
    auto top_of = [&](int k) {
        // Sixteen segments make one wave, so the rim carries two, and the rising param moves them
        // one segment a frame. With param 0 and step 64, k = 4 gives height 0 and k = 12 gives
        // -128.
        const int32_t p = ((param + k) & 15) * 256;
        return cone_point(k, r1, ((plat_geo_sin(p) * step) >> 12) - step);
    };
    SVector top0 = top_of(0), bottom0 = cone_point(0, r2, 0);
    for (int k = 1; k <= 32; k++) {
        const SVector top1 = top_of(k), bottom1 = cone_point(k, r2, 0);
        const int32_t rx = h.x + 512 * top1.x, rz = h.z + 512 * top1.x;
        if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimGouraudTexturedQuad))) return;
        abl_draw_mode_at_row(rx, rz, 2, mode_word);
        auto* q = reinterpret_cast<PrimGouraudTexturedQuad*>(g_prim_cursor);
        plat_init_gouraud_textured_quad(q);
        plat_set_semi_transparent(q, 1);
        int32_t dq = 0;
        plat_geo_project4(&top0, &top1, &bottom0, &bottom1, &q->v0.x, &q->v1.x, &q->v2.x, &q->v3.x, &dq);
        plat_geo_store_z_gouraud_textured_quad(q);
        q->v0.u = q->v2.u = static_cast<uint8_t>(4 * k);
        q->v1.u = q->v3.u = static_cast<uint8_t>(4 * k + 4);
        // The texture slides 4 rows a frame: v spans 32 to 48 at param 0 and 156 to 172 at param
        // 31, the last one drawn, which still fits a byte.
        q->v0.v = q->v1.v = static_cast<uint8_t>(4 * (param + 8));
        q->v2.v = q->v3.v = static_cast<uint8_t>(4 * (param + 12));
        q->v0.word = clut;
        q->v1.word = page;
        q->head.r = q->head.g = q->head.b = 1;
        q->v1.r = q->v1.g = q->v1.b = 1;
        q->v2.r = q->v2.g = q->v2.b = shade;
        q->v3.r = q->v3.g = q->v3.b = shade;
        fld_add_prim_at_row(rx, rz, 2, sizeof(PrimGouraudTexturedQuad));
        top0 = top1;
        bottom0 = bottom1;
    }
}

void abl_cone_run(uint16_t mode_word, int blend) {
    ObjectHead& h = self();
    dispatch(k_cone_states, task_state(h));
    // A cone in state 0 is waiting out its delay and has not been placed. The flag is read after
    // the dispatch because the state may just have freed the cone.
    if (!(h.flags & OBJ_ACTIVE) || task_state(h) == 0) return;
    abl_set_current_matrix();
    abl_cone_draw(mode_word, blend);
    plat_geo_pop_matrix();
}
