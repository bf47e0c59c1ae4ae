// Ability 130: the data file's picture at a fixed place on the screen, framed by an arc of six
// glowing orbs.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "battle/flow/battle_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/field.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/random.h"

// A launcher spawns one picture and six orbs, all of effect type 102, then counts down and waits
// until it is idle. In those children the state picks the role and stays fixed for life, while the
// substep walks that role's table. Picture and orbs share the same rhythm of 16 frames up, 60 held
// and 16 down, each on its own timer, so they stay in step without talking to each other.
static ObjectHead& self() { return *g_current_object; }

constexpr uint32_t MODEL_TABLE = 0xE0000;
constexpr uint8_t ORB_LAYER = 2;
constexpr int ORBS = 6;
// The values index k_roles, so the two orders must match.
enum : uint8_t { ROLE_PICTURE = 0, ROLE_ORB = 1 };

static void launch_start() {
    ObjectHead& h = self();
    abl_centre_current_on_targets();
    if (g_battle_task_owner) h.facing = g_battle_task_owner->facing;
    task_children(h) = 0;
    task_timer(h) = 30;
    task_state(h) = 1;
    // This one becomes the picture: its state is not written here, so it has to come out of the
    // spawn as 0.
    abl_spawn_effect(102);
    for (uint8_t k = 0; k < ORBS; k++)
        if (BattleTask* t = abl_spawn_effect(102)) {
            task_state(t->head) = ROLE_ORB;
            // The orb's number travels in the field the launcher uses for its child count;
            // orb_start reads it back.
            task_children(t->head) = k;
        }
    abl_clut_copy_colours(ABL_CLUT_ROW, 0, CLUT_WIDTH, 1);
    sys_play_se(256);
    sys_play_se(257);
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    abl_step_count_down_flinch,        // 1: 30 frames
    abl_launch_finish_mark_when_idle,  // 2
};

void abl_launch_130() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The picture: a screen sprite of the module's own model; its colour bytes fade it in and out.

static void picture_start() {
    ObjectHead& h = self();
    h.screen_x = 220;
    h.screen_y = 110;
    abl_sprite_setup({26, 1, DRAW_SCREEN_SPACE, 3, 1, 1, 128, true});
    fld_set_animation(0);
    task_timer(h) = 60;
    task_counter(h) = 255;
    task_sub_state(h)++;
}

static void picture_fade_in() {
    ObjectHead& h = self();
    abl_add_colour(8);
    // The byte starts from the setup's 128, so sixteen additions of 8 reach 256, which wraps to 0
    // and ends the step.
    if (h.colour_r == 0) task_sub_state(h)++;
}

static void picture_fade_out() {
    ObjectHead& h = self();
    abl_add_colour(-8);
    // The way back wraps too: 0 - 8 gives 248 and the sixteenth step lands on exactly 128. The
    // equality test needs a step that divides 128.
    if (h.colour_r != 128) return;
    abl_owner_child_ended();
    btl_task_free_current();
}

static const BattleTaskFn k_picture_steps[] = {
    picture_start,              // 0
    picture_fade_in,            // 1: 16 frames
    abl_state_timer_down_next,  // 2: 60 frames
    picture_fade_out,           // 3: 16 frames
};

// The module's model table is current only around the picture's own routine.
static void picture_state() {
    g_model_table = g_data_image + MODEL_TABLE;
    ObjectHead& h = self();
    dispatch(k_picture_steps, task_sub_state(h));
    // The step may just have freed the task, so the active flag is read after the dispatch.
    if ((h.flags & OBJ_ACTIVE) && task_sub_state(h) != 0) fld_queue_sprite();
    g_model_table = g_data_image + ABL_MODEL_TABLE_OFFSET;
}

// ---------------------------------------------------------------------------------------------
// The orbs: k in param, counter the glow.

static const int16_t k_orb_y[ORBS] = {100, 108, 116, 116, 108, 100};

static void orb_start() {
    ObjectHead& h = self();
    const uint8_t k = task_children(h) % ORBS;
    // x runs 152, 178, ... 282 and y 180, 188, 196, 196, 188, 180, so the two middle orbs hang
    // lowest.
    h.screen_x = static_cast<int16_t>(26 * k + 152);
    h.screen_y = static_cast<int16_t>(k_orb_y[k] + 80);
    h.vertical_velocity = 32;
    task_timer(h) = 60;
    task_counter(h) = 0;
    task_sub_state(h)++;
}

static void orb_glow_up() {
    ObjectHead& h = self();
    if (++task_counter(h) >= 16) task_sub_state(h)++;
}

static const BattleTaskFn k_orb_steps[] = {
    orb_start,                   // 0
    orb_glow_up,                 // 1: 16 frames
    abl_state_timer_down_next,   // 2: 60 frames
    abl_step_counter_down_end,   // 3: 16 frames
};

static void orb_state() {
    ObjectHead& h = self();
    abl_layer_mode(ORB_LAYER, ABL_WORD_ADD);
    dispatch(k_orb_steps, task_sub_state(h));
    if (!(h.flags & OBJ_ACTIVE) || task_sub_state(h) == 0) return;
    // At the full count of 16 the centre is grey 128 and the rim (128, 64, 128).
    const int c = task_counter(h);
    const AblRgb rim = abl_rgb(8 * c, 4 * c, 8 * c);
    abl_screen_fan(8, 32, abl_grey(8 * c), rim, ORB_LAYER);
    abl_screen_ring(8, 32, 64, 7, rim, abl_grey(1), ORB_LAYER);
}

static const BattleTaskFn k_roles[] = {
    picture_state,  // 0
    orb_state,      // 1
};

void abl_effect_102() { dispatch(k_roles, task_state(self())); }
