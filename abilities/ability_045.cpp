// Ability 45: a sprite is thrown at the target, marks it on contact and bounces back, with a
// shadow that follows it on the ground. Cast on one's own side it only marks.
#include <iterator>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/data/data_files.h"
#include "core/media/sound_driver.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/objects/sprite_layer.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"

// Throws a sprite at the target and lets a second task play its shadow. The launcher spawns the
// sprite first and hands its task slot to the shadow, which looks the sprite up on every run,
// copies its position and follows its sub state from flight to bounce to end. Marking the target
// is the sprite's job on contact; the launcher does it when the cast stays on one side or no
// sprite could be spawned. Both sprites run their steps with a model table of their own, which is
// put back afterwards.
static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t THROWN_TYPE = 49;
constexpr uint32_t SPRITE_MODEL_TABLE = 0xE0000;

// ---------------------------------------------------------------------------------------------
// Launcher 61

static bool on_own_side() {
    return (g_battle_target < 3 && g_action_actor < 3) || (g_battle_target > 2 && g_action_actor >= 3);
}

static void launch_start() {
    ObjectHead& h = self();
    // Nothing has been spawned or set up yet, so the launcher can finish and mark at once.
    if (on_own_side()) {
        btl_task_finish_mark();
        return;
    }
    abl_place_at(g_battle_task_owner, true);
    task_children(h) = 0;
    // Set before the spawns, so the early return below still leads to the finishing state on the
    // next run.
    task_state(h) = 1;
    abl_clut_copy_range(ABL_CLUT_ROW, 0, 16, true);
    BattleTask* sprite = abl_spawn_effect(THROWN_TYPE);
    // Without the sprite nothing reaches the target: the launcher marks it, and no shadow
    // follows a sprite that is not there.
    if (!sprite) {
        btl_mark_targets_hit(g_battle_target);
        return;
    }
    if (BattleTask* shadow = abl_spawn_effect(THROWN_TYPE)) {
        task_state(shadow->head) = 1;
        // For the shadow this field holds the sprite's index in g_battle_tasks, not a child count;
        // shadow_sprite reads it back.
        task_children(shadow->head) = static_cast<uint8_t>(sprite - g_battle_tasks);
    }
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                 // 0
    abl_launch_finish_when_idle,  // 1: the sprite marks the targets
};

void abl_launch_045() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The thrown sprite (type 49, state 0) and its shadow (state 1)

static void set_up_sprite(ObjectHead& h) {
    h.texture_page = 29;
    h.sprite_v_offset = 0;
    h.scale_x = h.scale_y = 0x10000;
    task_scale_mode(h) = 1;
    h.colour_table = 160;
    h.colour_mode = 0;  // the palette bank
    h.draw_flags = DRAW_UPPER_CLUTS;
    h.blend_mode = 0;
    h.colour_r = h.colour_g = h.colour_b = 0;
    h.variant = 0;
    h.layer = 4;
    h.model_id = 0;
    fld_set_animation(0);
    task_timer(h) = 0;
}

static void thrown_start() {
    ObjectHead& h = self();
    abl_place_ahead_of(g_battle_task_owner, 0x10000, 0, 256 << 16);
    set_up_sprite(h);
    h.depth_bias = 1;
    task_sub_state(h)++;
}

// Homes in on the target until it is inside the square of 0x8000 around it. The contact part runs
// once, because the sub state moves on at its end.
static void thrown_fly() {
    ObjectHead& h = self();
    fld_advance_animation();
    ObjectHead* target = abl_aim_record();
    abl_move_toward_record(target, 192, 48);
    if (!abl_current_in_square_of_object(target, 0x8000)) return;
    // Raised before the targets are marked, so it is already in place when the hit is registered.
    g_battle_flags |= BF_NO_HIT_SPARK;
    btl_mark_targets_hit(g_battle_target);
    sys_play_se(515);
    h.flags |= OBJ_SEMI_TRANSPARENT;
    h.blend_mode = 1;
    // Black is the starting point for the wrap in thrown_bounce: sixteen steps of -6 from 256 end
    // at 160.
    h.colour_r = h.colour_g = h.colour_b = 0;
    abl_bounce_start();
    task_sub_state(h)++;
}

static void thrown_bounce() {
    ObjectHead& h = self();
    if (g_frame_counter & 1) fld_advance_animation();
    // From black this wraps to 250 and fades down to 160.
    abl_add_colour(-6);
    abl_bounce_step();
    // Ending is left to the next step, so the sub state reads 3 for a moment and shadow_fade can
    // see it.
    if (--task_timer(h) == 0) task_sub_state(h)++;
}

static const BattleTaskFn k_thrown_steps[] = {
    thrown_start,          // 0
    thrown_fly,            // 1
    thrown_bounce,         // 2
    abl_effect_end_child,  // 3
};

// The thrown sprite in slot param, while it is still this shadow's sprite.
static ObjectHead* shadow_sprite() {
    const uint8_t slot = task_children(self());
    if (slot >= BATTLE_TASK_COUNT) return nullptr;
    BattleTask& t = g_battle_tasks[slot];
    ObjectHead& s = t.head;
    if (!(s.flags & OBJ_ACTIVE) || task_category(s) != TASK_EFFECT || task_type(s) != THROWN_TYPE ||
        task_state(s) != 0 || t.owner != g_battle_task_current->owner)
        return nullptr;
    return &s;
}

static void shadow_start() {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, false);
    set_up_sprite(h);
    h.flags |= OBJ_SEMI_TRANSPARENT;
    h.blend_mode = 2;
    h.colour_r = h.colour_g = h.colour_b = 192;
    h.depth_bias = 0;
    task_sub_state(h)++;
}

// Under the sprite on the ground, or at the sprite where it dips below the ground.
static void follow(const ObjectHead& sprite) {
    ObjectHead& h = self();
    h.x = sprite.x;
    h.z = sprite.z;
    const int32_t ground = fld_ground_height(h.x, h.z);
    h.height = static_cast<int32_t>(static_cast<uint32_t>(ground) << 16);
    if ((sprite.height >> 16) < ground) h.height = sprite.height;
}

// Animates on every run, as thrown_fly does, and moves to the fade when the sprite starts its
// bounce. If the sprite has gone, the shadow ends itself at once.
static void shadow_follow() {
    ObjectHead& h = self();
    fld_advance_animation();
    ObjectHead* sprite = shadow_sprite();
    if (!sprite) {
        abl_effect_end_child();
        return;
    }
    follow(*sprite);
    if (task_sub_state(*sprite) == 2) task_sub_state(h)++;
}

// Animates on odd frames only, like thrown_bounce, which keeps the two pictures in step. The
// colour falls by 3 per run from 192.
static void shadow_fade() {
    ObjectHead& h = self();
    if (g_frame_counter & 1) fld_advance_animation();
    abl_add_colour(-3);
    ObjectHead* sprite = shadow_sprite();
    if (!sprite) {
        abl_effect_end_child();
        return;
    }
    follow(*sprite);
    if (task_sub_state(*sprite) == 3) task_sub_state(h)++;
}

static const BattleTaskFn k_shadow_steps[] = {
    shadow_start,          // 0
    shadow_follow,         // 1
    shadow_fade,           // 2
    abl_effect_end_child,  // 3
};

// The steps set and advance animations, so the sprite's model table has to be in place while they
// run. It is swapped back before the sprite is queued, whatever the step did. The count is passed
// along because a pointer no longer knows the array's length.
static void run_sprite(const BattleTaskFn* steps, size_t count) {
    g_model_table = g_data_image + SPRITE_MODEL_TABLE;
    dispatch_n(steps, count, task_sub_state(self()));
    g_model_table = g_data_image + ABL_MODEL_TABLE_OFFSET;
    if (abl_current_shown()) fld_queue_sprite();
}

static void thrown() { run_sprite(k_thrown_steps, std::size(k_thrown_steps)); }
static void shadow() { run_sprite(k_shadow_steps, std::size(k_shadow_steps)); }

static const BattleTaskFn k_thrown_states[] = {
    thrown,  // 0
    shadow,  // 1
};

void abl_effect_049() { dispatch(k_thrown_states, task_state(self())); }
