// Ability 143: one crackling blue column at the target. The launcher only places it; the column
// darkens, flinches and marks the target itself.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/flames/flames.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"

// Sets a column task on the target and lets it carry the whole effect while the launcher waits to
// become idle. The column brightens for 4 frames, holds for 32 and then fades, darkening the
// target at full brightness and marking it after the hold. Its task_children is the wave phase and
// its task_counter the brightness, and the drawing functions read both from the current task
// instead of taking them as arguments. They also project through the current matrix, so a caller
// must set that first.
static ObjectHead& self() { return *g_current_object; }

static void launch_start() {
    ObjectHead& h = self();
    task_children(h) = 0;
    if (BattleTask* column = abl_spawn_effect(53)) {
        if (g_battle_target_record) {
            column->head.x = g_battle_target_record->x;
            column->head.z = g_battle_target_record->z;
            column->head.height = g_battle_target_record->height;
        }
    }
    sys_play_se(256);
    task_state(h) = 1;
}

static const BattleTaskFn k_launcher_states[] = {launch_start, abl_launch_finish_when_idle};

void abl_launch_143() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Type 53: param the wave phase, counter the brightness.

static void column_start() {
    ObjectHead& h = self();
    // A random start among the 16 phase steps keeps the wave from beginning at the same point each
    // time.
    task_children(h) = static_cast<uint8_t>(plat_rand() & 15);
    task_timer(h) = 0;
    task_counter(h) = 0;
    task_sub_state(h)++;
}

static void column_grow() {
    ObjectHead& h = self();
    task_children(h)++;
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + 4);
    // Steps of 4 from 0 reach 16 on the fourth frame. The test is for equality, so the step must
    // divide 16 or the column would miss it.
    if (task_counter(h) != 16) return;
    if (g_battle_target_record) {
        // Effects already running on the target are stopped first, so the darkening by 8 does not
        // add to them.
        sys_stop_object_palette_effects(g_battle_target_record);
        sys_start_palette_effect(g_battle_target_record, -8, -8, -8, 1);
    }
    btl_inflict_condition(g_battle_target, 0x10);
    task_timer(h) = 32;
    task_sub_state(h)++;
}

static void column_hold() {
    ObjectHead& h = self();
    task_children(h)++;
    if (--task_timer(h) != 0) return;
    btl_mark_targets_hit(g_battle_target);
    // The darkening is stopped before the tint is attached, so the stop cannot take the new tint
    // with it.
    if (g_battle_target_record) sys_stop_object_palette_effects(g_battle_target_record);
    abl_attach_combatant_tint(g_battle_target);
    task_sub_state(h)++;
}

static const BattleTaskFn k_column_steps[] = {column_start, column_grow, column_hold, abl_step_phase_fade2_end};

// A point of the vertical plane through the task: across it by `y`, `height` units up.
static SVector plane_point(int y, int height) {
    // Height is negated because up is the negative direction on this axis.
    return SVector{0, static_cast<int16_t>(y), static_cast<int16_t>(-height), 0};
}

// Sixteen phase steps make one full turn, so any phase may be passed in. Phase 4 gives angle 1024
// and the full radius, phase 12 the same to the other side.
static int wave(int phase, int radius) { return (plat_geo_sin((phase & 15) * 256) * radius) >> 12; }

// r +/- (rand & mask), the sign by a second draw.
static int jitter(int r, int mask) {
    const int m = plat_rand() & mask;
    return (plat_rand() & 1) ? r + m : r - m;
}

void abl_column_blue_draw(int w, int r, int mask) {
    const ObjectHead& o = self();
    // At brightness 16 these are 128 and 208. From 20 upwards the blue, 13 times the counter,
    // would no longer fit its byte.
    const int c = task_counter(self()) * 8, e = task_counter(self()) * 13;
    const uint8_t phase = task_children(self());
    if (!plat_prim_fits(sizeof(PrimDrawMode))) return;
    abl_draw_mode_at_row(o.x, o.z, 2, 0x35);
    const uint8_t black[3] = {1, 1, 1};
    const uint8_t blue[3] = {1, 1, static_cast<uint8_t>(e)};
    const uint8_t grey[3] = {static_cast<uint8_t>(c), static_cast<uint8_t>(c), static_cast<uint8_t>(c)};
    // Across the column: black, blue, centre, blue, black.
    const uint8_t* const across[5] = {black, blue, grey, blue, black};
    int below = wave(phase, r / 2);
    for (int j = 1; j <= 23; j++) {
        // The jitter is drawn once for each row, outside the inner loop, so the four quads of a
        // row share one offset. That offset becomes the foot of the next row, which keeps the
        // column joined.
        const int above = wave(phase + j, jitter(r, mask));
        for (int q = 0; q < 4 && plat_prim_fits(sizeof(PrimGouraudQuad)); q++) {
            const int d0 = (q - 2) * w, d1 = (q - 1) * w;
            const SVector v[4] = {plane_point(above + d0, 48 * j), plane_point(above + d1, 48 * j),
                                  plane_point(below + d0, 48 * (j - 1)), plane_point(below + d1, 48 * (j - 1))};
            // The helper colours a quad edge by edge, but here the colour changes across the
            // column, so the other three corners are overwritten. In the first row both lower
            // corners are set to black, which lets the foot fade in.
            auto* p = abl_project_gouraud_quad(v, across[q], across[q], true);
            p->v1.r = across[q + 1][0];
            p->v1.g = across[q + 1][1];
            p->v1.b = across[q + 1][2];
            const uint8_t* bl = j == 1 ? black : across[q];
            const uint8_t* br = j == 1 ? black : across[q + 1];
            p->v2.r = bl[0];
            p->v2.g = bl[1];
            p->v2.b = bl[2];
            p->v3.r = br[0];
            p->v3.g = br[1];
            p->v3.b = br[2];
            fld_add_prim_at_row(o.x, o.z, 2, sizeof(PrimGouraudQuad));
        }
        below = above;
    }
}

void abl_crackle_line_draw() {
    const ObjectHead& o = self();
    const uint8_t phase = task_children(self());
    // A counter of 0 draws no line rather than 255 of them.
    const int lines = task_counter(self()) > 0 ? task_counter(self()) - 1 : 0;
    SVector from = plane_point(wave(phase + 2, 128), 0);
    const int32_t row_x = o.x + from.x / 8, row_z = o.z + from.y / 8;
    uint8_t g = static_cast<uint8_t>(plat_rand() & 63);
    for (int j = 1; j <= lines; j++) {
        const SVector to = plane_point(wave(phase + j + 2, jitter(160, 31)), 64 * j);
        const uint8_t next = static_cast<uint8_t>(plat_rand() & 63);
        // Room for the mode packet and the line is checked together, so no mode change is queued
        // without its line.
        if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimGouraudLine))) return;
        abl_draw_mode_at_row(row_x, row_z, 2, 0xB5);
        auto* p = reinterpret_cast<PrimGouraudLine*>(g_prim_cursor);
        plat_init_gouraud_line(p);
        plat_set_semi_transparent(p, 1);
        int32_t dq = 0;
        plat_geo_project(&from, &p->v0.x, &dq);
        plat_geo_project(&to, &p->v1.x, &dq);
        p->head.r = p->head.g = g;
        p->head.b = 32;
        p->v1.r = p->v1.g = next;
        p->v1.b = 32;
        fld_add_prim_at_row(row_x, row_z, 2, sizeof(PrimGouraudLine));
        // The end point and its colour start the next piece, so neither the line nor its shade
        // breaks at a joint.
        from = to;
        g = next;
    }
}

void abl_screen_glow_draw() {
    ObjectHead& o = self();
    const int c = task_counter(o);
    if (!plat_prim_fits(sizeof(PrimDrawMode))) return;
    abl_draw_mode_at_row(o.x, o.z, 2, 0x35);
    abl_screen_fan(8, (plat_rand() & 7) + c * 4, abl_rgb(c * 8, c * 8, c * 6), abl_grey(1), ABL_AT_ROW);
}

static void column_draw() {
    ObjectHead& h = self();
    // A reference to the task's own byte, because the drawing functions read the phase from there.
    // The shifts of 4, 2 and 4 set the layers apart, and the final 10 must equal their sum or the
    // wave would speed up.
    uint8_t& phase = task_children(h);
    abl_set_current_matrix_yaw45();
    abl_column_blue_draw(48, 16, 3);
    phase = static_cast<uint8_t>(phase + 4);
    abl_column_blue_draw(32, 80, 15);
    phase = static_cast<uint8_t>(phase + 2);
    abl_crackle_line_draw();
    phase = static_cast<uint8_t>(phase + 4);
    abl_column_blue_draw(24, 128, 31);
    phase = static_cast<uint8_t>(phase - 10);
    // The two shifts put one glow 16 to the right of the projected place and one 16 to the left.
    // screen_x is left 16 low, and abl_effect_053 projects the task again before the next drawing.
    h.screen_x = static_cast<int16_t>(h.screen_x + 16);
    abl_screen_glow_draw();
    h.screen_x = static_cast<int16_t>(h.screen_x - 32);
    abl_screen_glow_draw();
    plat_geo_pop_matrix();
}

void abl_effect_053() {
    dispatch(k_column_steps, task_sub_state(self()));
    abl_project_current();
    if (abl_current_shown()) column_draw();
}
