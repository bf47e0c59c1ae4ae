// Ability 138: six sprites fly up from the bottom of the screen past the caster, 8 frames apart,
// and burst; the launcher marks the targets once every burst has finished its animation.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/data/data_files.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/field.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"

static ObjectHead& self() { return *g_current_object; }

constexpr uint32_t RISING_MODELS = 0xE0000;
constexpr uint32_t BURST_MODELS = 0xC2800;

static void advance_caster() {
    ObjectHead* caster = abl_caster();
    if (!caster) return;
    ObjectHead* saved = g_current_object;
    g_current_object = caster;
    fld_advance_animation();
    g_current_object = saved;
}

// Launcher: timer the sprites released, counter the tries that found no slot.
static void launch_start() {
    ObjectHead& h = self();
    abl_clut_copy_colours(ABL_CLUT_ROW, 0, 16, CLUT_WIDTH);
    task_children(h) = 0;
    task_timer(h) = 0;
    task_counter(h) = 0;
    advance_caster();
    task_state(h)++;
}

static void launch_release() {
    ObjectHead& h = self();
    if ((g_frame_counter & 7) == 0) {
        // A sprite that finds no slot is tried again 8 frames later; after six such tries (the
        // time of the whole release) the release ends, so a pool that stays full cannot hold the
        // action for ever.
        if (BattleTask* t = abl_spawn_effect(86)) {
            t->head.screen_x = static_cast<int16_t>(220 + ((task_timer(h) & 1) ? 20 : 0));
            t->head.screen_y = 250;
            task_counter(t->head) = task_timer(h);
            if (++task_timer(h) == 6) task_state(h)++;
        } else if (++task_counter(h) == 6) {
            task_state(h)++;
        }
    }
    advance_caster();
}

static void launch_wait() {
    advance_caster();
    if (task_children(self()) != 0) return;
    btl_mark_targets_hit(g_battle_target);
    abl_finish_launcher();
}

static const BattleTaskFn k_launcher_states[] = {launch_start, launch_release, launch_wait};

void abl_launch_138() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Type 86, state 0: a rising sprite; vel_x, vel_z its screen speed and vel_h, aux_a (carrier)
// its screen place, all 16 times their pixels.

static void rising_start() {
    ObjectHead& h = self();
    const ObjectHead* caster = abl_caster();
    const bool odd = g_battle_task_owner && (task_timer(*g_battle_task_owner) & 1);
    const int aim_x = (caster ? caster->screen_x : h.screen_x) + (odd ? 40 : 20);
    const int aim_y = caster ? caster->screen_y : h.screen_y;
    h.velocity_x = (aim_x - h.screen_x) * 16 / 8;
    h.velocity_z = (aim_y - h.screen_y) * 16 / 8;
    h.vertical_velocity = h.screen_x * 16;
    h.carrier = h.screen_y * 16;
    abl_sprite_setup({160, 0, 132, 3, 0, 0, 0, false, 1});
    h.texture_page = 30;
    h.sprite_v_offset = 0;
    fld_set_animation(static_cast<uint8_t>((g_battle_target - 1) & 1));
    task_timer(h) = 3;
    task_sub_state(h)++;
}

static void rising_fly() {
    ObjectHead& h = self();
    h.screen_x = static_cast<int16_t>(h.vertical_velocity / 16);
    h.screen_y = static_cast<int16_t>(h.carrier / 16);
    h.vertical_velocity += h.velocity_x;
    h.carrier += h.velocity_z;
    const ObjectHead* caster = abl_caster();
    const int line = (caster ? caster->screen_y : 0) - (btl_is_enemy(g_action_actor) ? 40 : 20);
    if (h.screen_y >= line) {
        fld_advance_animation();
        return;
    }
    // The burst is counted by the launcher in place of this sprite; a burst that cannot be made
    // is not counted, so the launcher does not wait for it.
    if (BattleTask* burst = abl_spawn_sibling(86)) {
        task_state(burst->head) = 1;
        burst->head.screen_x = h.screen_x;
        burst->head.screen_y = h.screen_y;
        task_counter(burst->head) = task_counter(h);
    }
    abl_owner_child_ended();
    task_sub_state(h)++;
    fld_advance_animation();
}

static const BattleTaskFn k_rising_steps[] = {rising_start, rising_fly, abl_effect_end};

// Type 86, state 1: a burst.

static void burst_start() {
    ObjectHead& h = self();
    abl_sprite_setup({180, 0, 132, 0, 0, 0, 0, false});
    h.texture_page = 29;
    h.sprite_v_offset = 0;
    fld_set_animation(5);
    sys_play_sound_effect(static_cast<uint16_t>(256 + (task_counter(h) & 1)));
    task_sub_state(h)++;
}

static void burst_play() {
    if (abl_animation_cycled()) {
        task_sub_state(self())++;
        return;
    }
    fld_queue_screen_sprite();
}

static const BattleTaskFn k_burst_steps[] = {burst_start, burst_play, abl_effect_end_child};

void abl_effect_086() {
    ObjectHead& h = self();
    if (task_state(h) == 0) {
        abl_run_with_model_table(RISING_MODELS, k_rising_steps, 3);
        if (h.flags & OBJ_ACTIVE) {
            g_model_table = g_data_image + RISING_MODELS;
            fld_queue_screen_sprite();
            g_model_table = g_data_image + ABL_MODEL_TABLE_OFFSET;
        }
        return;
    }
    if (task_state(h) == 1) abl_run_with_model_table(BURST_MODELS, k_burst_steps, 3);
}
