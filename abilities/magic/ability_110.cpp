// Abilities 110 and 212: a figure rises from the bottom of the screen over a growing dark stain
// on the ground, a white flash follows and six ground marks fade.
#include <algorithm>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/data/data_files.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/random.h"

// A launcher times the scene while tasks of a single effect type play three roles: figure, stain
// and ground mark. The spawner writes the role into the task's state, and the substate then counts
// the steps within that role. Figure and stain report by lowering the launcher's param, and the
// launcher, like the stain, moves on when that count has dropped far enough. Once it reaches zero
// the marks are spawned, and these run without being waited for.
static ObjectHead& self() { return *g_current_object; }

constexpr uint32_t CONDITION_FLINCH = 0x10;
constexpr uint32_t SPRITE_SET = 0xE0000;
constexpr uint8_t FLASH_LAYER = 1;
enum : uint8_t { ROLE_FIGURE = 0, ROLE_STAIN = 1, ROLE_MARK = 2 };
constexpr int MARKS = 6;

// ---------------------------------------------------------------------------------------------
// The launcher. Its param counts reports, not tasks: the figure reports at two heights, the
// stain once; the launcher's substep is the count at which the figure has made its first
// report (the count itself when there is no figure to wait for).

static void launch_start() {
    ObjectHead& h = self();
    abl_centre_current_on_targets();
    if (g_battle_task_owner) h.facing = g_battle_task_owner->facing;
    task_children(h) = 0;
    if (BattleTask* stain = abl_spawn_effect(16)) task_state(stain->head) = ROLE_STAIN;
    BattleTask* figure = abl_spawn_effect(16);
    if (figure) {
        task_state(figure->head) = ROLE_FIGURE;
        // The figure's first step counts this timer down before figure_start runs, so the stain
        // has 40 frames to spread first.
        task_timer(figure->head) = 40;
        // With both tasks running the count is 3: two reports from the figure and one from the
        // stain. The stain's wait for a value below 3 relies on this.
        task_children(h)++;  // its second report
    }
    // With both tasks this is 2, so launch_wait_figure passes when the first report takes the
    // count from 3 to 2. Without a figure it equals the count and the wait passes at once.
    task_parameter(h) = static_cast<uint8_t>(figure ? task_children(h) - 1 : task_children(h));
    abl_clut_copy_colours(ABL_CLUT_ROW, 0, CLUT_WIDTH, 1);
    abl_clut_copy_colours(ABL_WORK_ROW, 0, 16, 1);
    sys_play_se(256);
    task_state(h) = 1;
}

static void launch_wait_figure() {
    ObjectHead& h = self();
    if (task_children(h) > task_parameter(h)) return;
    sys_play_se(257);
    task_timer(h) = task_counter(h) = 0;
    task_state(h)++;
}

// Two screen quads over the picture, grey 15 x counter, added.
static void draw_flash() {
    // The counter stops at 16, so the grey peaks at 240 and fits a byte.
    const AblRgb c = abl_grey(15 * task_counter(self()));
    abl_layer_mode(FLASH_LAYER, ABL_WORD_ADD);
    static const float k_bands[2][2] = {{0, 120}, {120, 359}};
    for (const auto& band : k_bands) {
        auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
        plat_init_gouraud_quad(q);
        plat_set_semi_transparent(q, 1);
        q->head.r = c.r;
        q->head.g = c.g;
        q->head.b = c.b;
        q->v0 = {0, band[0], PRIM_DEFAULT_Z};
        q->v1 = {c.r, c.g, c.b, 0, 319, band[0], PRIM_DEFAULT_Z};
        q->v2 = {c.r, c.g, c.b, 0, 0, band[1], PRIM_DEFAULT_Z};
        q->v3 = {c.r, c.g, c.b, 0, 319, band[1], PRIM_DEFAULT_Z};
        abl_commit_layer(FLASH_LAYER, sizeof(PrimGouraudQuad));
    }
    abl_layer_mode(FLASH_LAYER, ABL_WORD_AVERAGE);
}

static void launch_flash_up() {
    ObjectHead& h = self();
    draw_flash();
    if (!(g_frame_counter & 1)) return;
    // Only odd frames get here. The counter is full after 8 of them, while the timer needs 16, so
    // the flash brightens for about 16 frames and stays at its peak for as long again.
    if (task_counter(h) < 16) task_counter(h) = static_cast<uint8_t>(task_counter(h) + 2);
    if (++task_timer(h) == 16) task_state(h)++;
}

// The figure and the stain have both reported: the targets flinch and the marks appear.
static void launch_flash_marks() {
    ObjectHead& h = self();
    draw_flash();
    // The flash is held at full strength until the last report is in, however long that takes.
    if (task_children(h) != 0) return;
    btl_inflict_condition(g_battle_target, CONDITION_FLINCH);
    for (uint8_t i = 0; i < MARKS; i++) {
        BattleTask* mark = abl_spawn_effect(16);
        if (!mark) continue;
        task_state(mark->head) = ROLE_MARK;
        // The mark's param carries its number, which mark_start uses to pick an offset.
        task_children(mark->head) = i;
    }
    task_state(h)++;
}

static void launch_flash_down() {
    ObjectHead& h = self();
    draw_flash();
    if (g_frame_counter & 3) return;
    if (task_counter(h) != 0) task_counter(h)--;
    // Timer and counter both start at 16 and drop every fourth frame, so the targets are marked as
    // hit after about 64 frames, just when the white has gone.
    if (--task_timer(h) != 0) return;
    btl_mark_targets_hit(g_battle_target);
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,        // 0
    launch_wait_figure,  // 1
    launch_flash_up,     // 2
    launch_flash_marks,  // 3
    launch_flash_down,   // 4
    btl_task_finish,     // 5: the marks end by themselves
};

void abl_launch_110() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Effect type 16: the rising figure

static void report_to_launcher() {
    // Each call is one report. The figure must make exactly two, or launch_flash_marks would never
    // see the count at 0.
    if (g_battle_task_owner) task_children(*g_battle_task_owner)--;
}

static void figure_start() {
    ObjectHead& h = self();
    h.screen_x = 160;
    h.screen_y = 300;
    abl_sprite_setup({26, 1, DRAW_SCREEN_SPACE, 2, 1, 0, 0, false});
    h.scale_x = 0x30000;
    h.scale_y = 0xC000;
    h.model_flag = 2;
    fld_set_animation(0);
    task_sub_state(h)++;
}

// Set afresh around the middle each frame, from 159 to 162, so the shaking cannot add up to a
// drift.
static void jitter(ObjectHead& h) { h.screen_x = static_cast<int16_t>(159 + (plat_rand() & 3)); }

static void figure_stretch() {
    ObjectHead& h = self();
    jitter(h);
    h.screen_y = static_cast<int16_t>(h.screen_y - 2);
    h.scale_y += 0x2000;
    // From 0xC000 in steps of 0x2000 this takes 6 frames. The test is for equality, so start, step
    // and end must be changed together.
    if (h.scale_y == 0x18000) task_sub_state(h)++;
}

static void figure_rise() {
    ObjectHead& h = self();
    jitter(h);
    h.screen_y = static_cast<int16_t>(h.screen_y - 4);
    // The stretch leaves the figure at 300 - 12 = 288. At 4 a frame it gets to 176 after 28 frames
    // and makes its first report.
    if (h.screen_y >= 178) return;
    report_to_launcher();
    task_sub_state(h)++;
}

static void figure_rise_out() {
    ObjectHead& h = self();
    jitter(h);
    h.screen_y = static_cast<int16_t>(h.screen_y - 2);
    // From 176 at 2 a frame, the second report comes 25 frames later, at 126.
    if (h.screen_y >= 128) return;
    report_to_launcher();
    btl_task_free_current();
}

static const BattleTaskFn k_figure_steps[] = {
    abl_state_timer_down_next,  // 0: 40 frames
    figure_start,               // 1
    figure_stretch,             // 2
    figure_rise,                // 3
    figure_rise_out,            // 4
};

static void figure_state() {
    // The model table is shared, so the figure's own sprite set is in place only while a step runs
    // and is replaced right after, even if the step freed the task.
    g_model_table = g_data_image + SPRITE_SET;
    dispatch(k_figure_steps, task_sub_state(self()));
    g_model_table = g_data_image + ABL_MODEL_TABLE_OFFSET;
    ObjectHead& h = self();
    // Substate 1 is the launch delay, or rather its end: nothing is queued until figure_start has
    // set the sprite up and raised the substate to 2.
    if ((h.flags & OBJ_ACTIVE) && task_sub_state(h) > 1) fld_queue_sprite();
}

// ---------------------------------------------------------------------------------------------
// Effect type 16: the ground stain

static void stain_start() {
    ObjectHead& h = self();
    h.velocity_x = h.velocity_z = 0x60000;
    h.x = g_view_target_x + 0x60000;
    h.z = g_view_target_z + 0x60000;
    if (g_battle_task_owner) h.height = g_battle_task_owner->height;
    // This field holds the stain's radius here, not a speed: stain_grow raises it and draw_stain
    // reads it.
    h.vertical_velocity = 256;
    // The timer stays at 16 while the stain grows and waits, which keeps its darkness at 4 * 16 =
    // 64. Counting it down in the last step is what fades the stain.
    task_timer(h) = 16;
    task_sub_state(h)++;
}

static void stain_grow() {
    ObjectHead& h = self();
    h.vertical_velocity += 64;
    // 256 + 44 * 64 = 3072 is hit exactly; a step that does not divide the distance would run past
    // this test.
    if (h.vertical_velocity == 3072) task_sub_state(h)++;
}

static const BattleTaskFn k_stain_steps[] = {
    stain_start,                  // 0
    stain_grow,                   // 1: 44 frames
    abl_wait_owner_param_below3,  // 2: the figure's first report
    abl_effect_end_timer,         // 3: fades over 16 frames and reports
};

// A disc and a soft rim, subtracted from the ground.
static void draw_stain(ObjectHead& h) {
    const int radius = h.vertical_velocity;
    const AblRgb grey = abl_grey(4 * task_timer(h)), rim = abl_grey(1);
    abl_set_current_matrix();
    abl_layer_mode(2, ABL_WORD_SUBTRACT);
    for (int i = 0; i < 64; i++) {
        abl_put_gouraud_triangle({abl_vec(0, 0, 0), abl_circle_point(64 * i, radius, 0), abl_circle_point(64 * (i + 1), radius, 0)},
                                 {grey, grey, grey}, true);
        abl_commit_layer(2, sizeof(PrimGouraudTriangle));
    }
    abl_layer_mode(2, ABL_WORD_SUBTRACT);
    for (int i = 0; i < 64; i++) {
        // The rim is 128 units wide and shades from the disc's grey to almost nothing, sharing the
        // disc's edge points so that no gap shows.
        abl_put_gouraud_quad({abl_circle_point(64 * i, radius, 0), abl_circle_point(64 * (i + 1), radius, 0),
                              abl_circle_point(64 * i, radius + 128, 0), abl_circle_point(64 * (i + 1), radius + 128, 0)},
                             {grey, grey, rim, rim}, true);
        abl_commit_layer(2, sizeof(PrimGouraudQuad));
    }
    plat_geo_pop_matrix();
}

static void stain_state() {
    dispatch(k_stain_steps, task_sub_state(self()));
    ObjectHead& h = self();
    if ((h.flags & OBJ_ACTIVE) && task_sub_state(h) != 0) draw_stain(h);
}

// ---------------------------------------------------------------------------------------------
// Effect type 16: a ground mark

// Offsets from the battle's middle (16.16) by mark.
static const int32_t k_mark_offsets[MARKS][2] = {
    {0x20000, 0}, {-0x40000, 0}, {-0x10000, 0x30000}, {-0x28000, -0x50000}, {0x20000, 0x20000}, {0x20000, -0x30000},
};

static void mark_start() {
    ObjectHead& h = self();
    // The clamp keeps the index inside the offset table whatever the param holds.
    const int n = std::min<int>(task_children(h), MARKS - 1);
    h.x = g_view_target_x + k_mark_offsets[n][0];
    h.z = g_view_target_z + k_mark_offsets[n][1];
    if (g_battle_task_owner) h.height = g_battle_task_owner->height;
    // The timer serves as the mark's size and the counter as its brightness and remaining life.
    // Over 64 frames the timer goes from 96 to 224, which still fits a byte.
    task_timer(h) = 96;
    task_counter(h) = 64;
    task_sub_state(h)++;
}

// Grows and fades; the launcher no longer counts it.
static void mark_fade() {
    ObjectHead& h = self();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 2);
    if (--task_counter(h) == 0) btl_task_free_current();
}

static const BattleTaskFn k_mark_steps[] = {
    mark_start,  // 0
    mark_fade,   // 1
};

static void draw_mark(ObjectHead& h) {
    // Angles of the four corners, an eighth of a turn off the axes. They are paired row by row
    // like the texture corners, with the first and last opposite each other, so the quad does not
    // cross itself.
    static const int16_t k_corners[4] = {512, 1536, 3584, 2560};
    static const uint8_t k_uv[4][2] = {{0, 128}, {32, 128}, {0, 160}, {32, 160}};
    // The distance from the middle to a corner: 288 at the start, growing by 6 a frame.
    const int size = 3 * task_timer(h);
    SVector v[4];
    for (int i = 0; i < 4; i++)
        v[i] = abl_vec((plat_geo_cos(k_corners[i]) * size) >> 12, (plat_geo_sin(k_corners[i]) * size) >> 12, 0);
    abl_set_current_matrix();
    abl_put_textured_quad({v[0], v[1], v[2], v[3]}, k_uv, plat_texture_page_word(0, 1, 832, 256), plat_clut_word(0, 482),
                          abl_grey(2 * task_counter(h)), true);
    abl_commit_layer(3, sizeof(PrimTexturedQuad));
    plat_geo_pop_matrix();
}

static void mark_state() {
    dispatch(k_mark_steps, task_sub_state(self()));
    ObjectHead& h = self();
    // mark_fade may have freed the task in this very step, so the active flag is read afterwards.
    if ((h.flags & OBJ_ACTIVE) && task_sub_state(h) != 0) draw_mark(h);
}

static const BattleTaskFn k_roles[] = {
    figure_state,  // 0
    stain_state,   // 1
    mark_state,    // 2
};

void abl_effect_016() { dispatch(k_roles, task_state(self())); }
