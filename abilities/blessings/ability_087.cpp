// Abilities 87 and 189: at every present combatant of the target side two wavy light columns
// rise, fed by sparks that spiral in from the launcher's pool, with sparks sinking through them;
// the targets are marked when every combatant's columns have dissolved.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/blessings/blessings.h"
#include "battle/actors/enemy_records.h"
#include "battle/actors/enemy_setup.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "core/media/commit.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"

// Each column task waits until its trailing sparks have spiralled in, draws two swaying columns
// for a fixed time and then dissolves them. The sparks come from a pool shared by all column
// tasks, which the launcher runs after its own state. A column task's param first counts its
// arriving sparks and later carries the done value that releases the ones still waiting. Several
// task fields change meaning between steps, so a step must set the fields that the next one reads.
BattleTask g_abl_087_pool[ABL_087_POOL_COUNT];

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t EFFECT_TYPE = 39;
// The column task's param once its columns are done; each waiting arm takes one off it.
constexpr uint8_t COLUMNS_DONE = 130;
constexpr uint8_t ARMS_PER_STATE = 4;

// Spark colour factor by the spark's substep.
static const uint8_t k_spark_factor[4] = {6, 4, 3, 2};

static void raise_over(ObjectHead& task, uint8_t id) {
    task_parameter(task) = task_children(task);  // its index among the column tasks
    abl_add_height(task.height, 128);
    // Tested first because the enemy record is read only for enemies; anyone else gets just the
    // fixed 128.
    if (!btl_is_enemy(id)) return;
    if (const EnemyData* d = btl_enemy_data(btl_combatant(id).enemy->enemy_data)) abl_add_height(task.height, d->screen_height);
}

static void abl_launch_087_start() {
    ObjectHead& h = self();
    task_children(h) = 0;
    abl_pool_clear(g_abl_087_pool, ABL_087_POOL_COUNT);
    abl_spawn_per_combatant(EFFECT_TYPE, 8, true, raise_over);
    // Row 26 takes the backup's row 0, translucent but for colour 0.
    g_clut_image[ABL_CLUT_ROW][0] = g_clut_backup[0][0];
    for (int c = 1; c < 16; c++) g_clut_image[ABL_CLUT_ROW][c] = static_cast<uint16_t>(g_clut_backup[0][c] | 0x8000);
    g_clut_dirty = 1;
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_087_start,              // 0
    abl_launch_finish_mark_when_idle,  // 1
};

static void pool_spark();

void abl_launch_087() {
    dispatch(k_launcher_states, task_state(self()));
    abl_pool_run(g_abl_087_pool, ABL_087_POOL_COUNT, pool_spark);
}

// ---------------------------------------------------------------------------------------------
// Type 39: one combatant's columns. step = the spiral arms of substep 0 it took (they stay to
// the end), so a task short of sparks waits only for those it has.

static void abl_draw_light_column(int phase) {
    ObjectHead& h = self();
    const int substep = task_parameter(h);
    // One more level appears every two frames, from one level at substep 1 to all eight at substep
    // 14.
    const int levels = substep < 16 ? (substep >> 1) + 1 : 8;
    // While dissolving, the lowest level drawn climbs from 0 to 7, so the columns vanish from the
    // bottom up.
    const int first = task_sub_state(h) == 3 ? task_timer(h) >> 1 : 0;
    if (!plat_prim_fits(sizeof(PrimDrawMode))) return;
    abl_draw_mode_at_row(h.x, h.z, ABL_ROW_OFFSET, ABL_WORD_ADD);
    // Brightness rises by 16 a level to 96 at level 5, then drops to 49 and 1, which lets the top
    // fade out.
    auto level_grey = [](int u) { return static_cast<uint8_t>(u < 6 ? 16 * (u + 1) : 337 - 48 * u); };
    // Sways up to 8 pixels to either side over a period of 32 levels; the 4 centres the 8 pixel
    // wide strip. Phases 0 and 15 are almost half a period apart, so the two columns weave across
    // each other.
    auto left = [&](int j) {
        return static_cast<float>(h.screen_x - ((plat_geo_sin(((j + phase) & 31) * 128) * 8) >> 12) - 4);
    };
    for (int u = first; u < levels; u++) {
        if (!plat_prim_fits(sizeof(PrimGouraudTexturedQuad))) return;
        auto* q = reinterpret_cast<PrimGouraudTexturedQuad*>(g_prim_cursor);
        plat_init_gouraud_textured_quad(q);
        plat_set_semi_transparent(q, 1);
        // The lower edge takes the grey of the level beneath, so the shading runs on without a
        // seam; the lowest edge drawn is nearly black.
        const uint8_t up = level_grey(u), down = u == first ? 1 : level_grey(u - 1);
        const float top = static_cast<float>(h.screen_y - 8 * u - 8), bottom = static_cast<float>(h.screen_y - 8 * u);
        // A level's upper edge is the next level's lower edge, which keeps the strip joined while
        // it sways.
        const float upper_x = left(substep + u + 1), lower_x = left(substep + u);
        const uint8_t v = static_cast<uint8_t>(((substep + 4 * u) * 2) & 31);
        q->head.r = q->head.g = q->head.b = up;
        q->v0 = {upper_x, top, PRIM_DEFAULT_Z, 0, v, plat_clut_word(0, 506)};
        q->v1 = {up, up, up, 0, upper_x + 8, top, PRIM_DEFAULT_Z, 8, v, plat_texture_page_word(0, 1, 960, 256)};
        q->v2 = {down, down, down, 0, lower_x, bottom, PRIM_DEFAULT_Z, 0, static_cast<uint8_t>(v + 8), 0};
        q->v3 = {down, down, down, 0, lower_x + 8, bottom, PRIM_DEFAULT_Z, 8, static_cast<uint8_t>(v + 8), 0};
        fld_add_prim_at_row(h.x, h.z, ABL_ROW_OFFSET, sizeof(PrimGouraudTexturedQuad));
    }
}

static void draw_columns() {
    ObjectHead& h = self();
    // The param is now the columns' frame count. It reaches 143 over the rise and the dissolve, so
    // it does not wrap.
    task_parameter(h)++;
    abl_project_current();
    abl_draw_light_column(0);
    abl_draw_light_column(15);
}

// States 0 and 1 are spiral arms, 2 and 3 sinking sparks. Only counted sparks are added to the
// column task's param, and each of those must take itself off again.
static BattleTask* take_spark(uint8_t state, uint8_t n, bool counted) {
    BattleTask* s = abl_pool_take(g_abl_087_pool, ABL_087_POOL_COUNT);
    if (!s) return nullptr;
    ObjectHead& r = s->head;
    task_state(r) = state;
    task_sub_state(r) = 0;
    task_parameter(r) = n;
    if (counted) task_children(self())++;
    return s;
}

static void column_start() {
    ObjectHead& h = self();
    task_children(h) = 0;
    task_sub_state2(h) = 0;
    for (uint8_t n = 0; n < ARMS_PER_STATE; n++) {
        if (BattleTask* s = take_spark(0, n, true)) {
            task_children(s->head) = n;
            // Delays of 1, 3, 5 and 7 frames string the four sparks of an arm out behind one
            // another.
            task_timer(s->head) = static_cast<uint8_t>(1 + 2 * n);
            // Spark 0 of each arm stays until the columns are done. Counting those actually
            // obtained, 0 to 2, keeps the later waits right when the pool runs short.
            if (n == 0) task_sub_state2(h)++;
        }
    }
    for (uint8_t n = 0; n < ARMS_PER_STATE; n++) {
        if (BattleTask* s = take_spark(1, n, true)) {
            task_timer(s->head) = static_cast<uint8_t>(1 + 2 * n);
            if (n == 0) task_sub_state2(h)++;
        }
    }
    // The param is still the index among the column tasks here, so only the first one plays the
    // sound.
    if (task_parameter(h) == 0) sys_play_se(0x100);
    task_sub_state(h)++;
}

static void column_wait_arms() {
    ObjectHead& h = self();
    // The arms of substeps 1..3 have arrived; the two of substep 0 wait on.
    if (task_children(h) != task_sub_state2(h)) return;
    // From here on the param no longer holds the index, so the next sound plays once for every
    // combatant.
    task_parameter(h) = 0;
    task_timer(h) = 8;
    task_counter(h) = 16;
    task_sub_state(h)++;
}

static void column_rise() {
    ObjectHead& h = self();
    if (task_parameter(h) == 0) sys_play_se(0x101);
    if (--task_timer(h) == 0) {
        // A pair sinks every 8 frames, 16 pairs over the 128 frames of the rise. They are not
        // counted, as they read the column task only in their first step.
        take_spark(2, 0, false);
        take_spark(3, 0, false);
        task_timer(h) = 8;
        if (--task_counter(h) == 0) {
            // Overwrites the count of waiting arms, which is why column_end works from
            // task_sub_state2 instead.
            task_children(h) = COLUMNS_DONE;
            task_timer(h) = 0;
            task_sub_state(h)++;
        }
    }
    draw_columns();
}

static void column_dissolve() {
    ObjectHead& h = self();
    if (++task_timer(h) == 16) {
        task_sub_state(h)++;
        return;
    }
    draw_columns();
}

static void column_end() {
    ObjectHead& h = self();
    // With two arms waiting the param must fall from 130 to 128, with one to 129, and with none
    // the test passes at once.
    if (task_children(h) != COLUMNS_DONE - task_sub_state2(h)) return;
    abl_owner_child_ended();
    btl_task_free_current();
}

static const BattleTaskFn k_column_steps[] = {
    column_start,      // 0
    column_wait_arms,  // 1
    column_rise,       // 2
    column_dissolve,   // 3
    column_end,        // 4
};

static void abl_effect_039_column() { dispatch(k_column_steps, task_sub_state(self())); }

static const BattleTaskFn k_states[] = {abl_effect_039_column};

void abl_effect_039() { dispatch(k_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The pool's sparks, owned by a column task

static uint8_t owner_param() { return g_battle_task_owner ? task_children(*g_battle_task_owner) : COLUMNS_DONE; }

static void owner_param_down() {
    if (g_battle_task_owner) task_children(*g_battle_task_owner)--;
}

static void abl_087_spark_matrix() {
    ObjectHead& h = self();
    abl_set_matrix_at(h.x, h.z, h.height, 0, 0, static_cast<int16_t>((task_children(h) & 63) * 64));
}

static void abl_draw_spark_diamond() {
    ObjectHead& h = self();
    const bool sinking = task_state(h) >= 2;
    const int radius = sinking ? 4 * task_timer(h) + 128 : 128;
    // At full strength the leading spark reaches 6 * 33 = 198, within a colour byte, and those
    // behind it 132, 99 and 66.
    const int c = k_spark_factor[task_parameter(h) & 3] * task_counter(h);
    if (!plat_prim_fits(sizeof(PrimDrawMode) + 2 * sizeof(PrimGouraudPolyline3))) return;
    abl_draw_mode_at_row(h.x, h.z, ABL_ROW_OFFSET, ABL_WORD_ADD);
    // The two lines share their end points, 512 and 2560, and together close a four-cornered
    // outline.
    static const int32_t k_angles[2][3] = {{512, 1536, 2560}, {2560, 3584, 512}};
    const AblRgb colours[3] = {abl_rgb(c, 1, c), abl_rgb(c, c, 1), abl_rgb(c, 1, c)};
    for (const auto& angles : k_angles) {
        abl_put_gouraud_polyline3({abl_circle_point(angles[0], radius, 0), abl_circle_point(angles[1], radius, 0),
                                   abl_circle_point(angles[2], radius, 0)},
                                  colours, true);
        abl_commit_row(h.x, h.z, ABL_ROW_OFFSET, sizeof(PrimGouraudPolyline3));
    }
}

static void arm_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    // velocity_x serves as the spiral's radius and carrier as the amount it shrinks each frame:
    // 256 / 4 gives 64 frames of approach.
    h.velocity_x = 256;
    h.carrier = 4;
    const bool second = task_state(h) == 1;
    task_children(h) = second ? 0 : 8;
    // The timer is the place on the circle, 64 steps to a turn. A lead of 31 steps puts the two
    // arms nearly opposite each other.
    task_timer(h) = second ? 0 : 31;
    task_counter(h) = 0;
    task_sub_state(h)++;
}

static void arm_spiral() {
    ObjectHead& h = self();
    task_children(h)++;
    task_timer(h)++;
    const int32_t angle = (task_timer(h) & 63) * 64;
    h.velocity_x -= h.carrier;
    if (const ObjectHead* o = g_battle_task_owner) {
        // With sine scaled by 4096, a radius of 256 shifted down by 3 is 0x20000, two map units in
        // 16.16.
        h.x = o->x + ((plat_geo_sin(angle) * h.velocity_x) >> 3);
        h.z = o->z + ((plat_geo_cos(angle) * h.velocity_x) >> 3);
        h.height = o->height;
    }
    if (task_counter(h) < 33) task_counter(h)++;
    if (h.velocity_x > 0) return;
    // Sparks 1 to 3 end on arrival and lower the count column_wait_arms watches; spark 0 stays on
    // at the centre.
    if (task_parameter(h) != 0) {
        owner_param_down();
        abl_clear_current_task();
        return;
    }
    task_sub_state(h)++;
}

static void arm_wait() {
    // Both waiting arms must see exactly 130. They do, because an arm lowers the param only after
    // the 33 frames of arm_fade, when the other has long moved on.
    if (owner_param() == COLUMNS_DONE) task_sub_state(self())++;
}

static void arm_fade() {
    ObjectHead& h = self();
    if (--task_counter(h) != 0) return;
    owner_param_down();
    abl_clear_current_task();
}

static const BattleTaskFn k_arm_steps[] = {arm_start, arm_spiral, arm_wait, arm_fade};

static void sink_start() {
    ObjectHead& h = self();
    if (const ObjectHead* o = g_battle_task_owner) {
        h.x = o->x;
        h.z = o->z;
        h.height = o->height;
    }
    // The param is the drawing angle in steps of 64, so 8 turns one of the pair by an eighth of a
    // circle against the other.
    task_children(h) = task_state(h) == 3 ? 8 : 0;
    task_timer(h) = 0;
    task_counter(h) = 32;
    task_sub_state(h)++;
}

static void sink_fall() {
    ObjectHead& h = self();
    // Over 32 frames the spark sinks by 256 in all, while its outline widens and its colour dims
    // to nothing.
    abl_add_height(h.height, -8);
    task_timer(h)++;
    if (--task_counter(h) == 0) abl_clear_current_task();
}

static const BattleTaskFn k_sink_steps[] = {sink_start, sink_fall};

static void pool_spark() {
    ObjectHead& h = self();
    const bool sinking = task_state(h) >= 2;
    if (sinking)
        dispatch(k_sink_steps, task_sub_state(h));
    else
        dispatch(k_arm_steps, task_sub_state(h));
    // The step may just have cleared this entry, so the flag is read after the dispatch.
    if (!(h.flags & OBJ_ACTIVE)) return;
    const uint8_t sub = task_sub_state(h);
    // A spark in its first step may have no position yet. Arms are drawn in sub-states 1 and 2
    // only, sinking sparks from sub-state 1 on.
    if (sinking ? sub == 0 : (sub != 1 && sub != 2)) return;
    abl_087_spark_matrix();
    abl_draw_spark_diamond();
    plat_geo_pop_matrix();
}
