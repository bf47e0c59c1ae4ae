// Ability 16, the dive: three translucent copies of the caster leap high, come down onto the
// target one after another (the lead copy marks it) and bounce back; the two others end as they
// fall, the lead returns last. Launcher row 7 runs the same handler.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/caster_copies/caster_copies.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/sound_driver.h"
#include "field/map/map.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"

// Three copies, numbered 0 to 2 by the launcher, run one shared step table on their own timers:
// rise, poise above the target, fall, bounce. Copy 0 is the lead: the hit mark and the shadow are
// its work, while the two others leave the launcher's count when their bounce comes down. The lead
// then darkens where it landed until that count has dropped to itself alone, and goes home. The
// launcher waits on the same count, so it is held until the lead is done.
static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t COPY_TYPE = 35;
constexpr uint8_t COPIES = 3;

// On a copy the children field holds its index, on the launcher the number of live copies, so this
// test has meaning on a copy alone.
static bool lead(ObjectHead& h) { return task_children(h) == 0; }

// ---------------------------------------------------------------------------------------------
// Launcher 58

static void launch_start() {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, true);
    abl_take_caster_palette(true);
    abl_turn_combatant(8, 2);
    task_children(h) = 0;
    BattleTask* first = nullptr;
    for (uint8_t k = 0; k < COPIES; k++) {
        BattleTask* t = abl_spawn_caster_copy(COPY_TYPE);
        // A failed spawn leaves a gap in the numbering. No other copy is promoted, so without copy
        // 0 the mark has to come from the launcher.
        if (!t) continue;
        task_state(t->head) = 2;
        task_children(t->head) = k;
        // Timers 1, 3 and 5 start the copies two frames apart; dive_start counts down before it
        // tests, so copy 0 leaves on its first run.
        task_timer(t->head) = static_cast<uint8_t>(2 * k + 1);
        if (!first) first = t;
    }
    sys_play_se(0x100);
    abl_hide_caster_for(first);
    // The first copy is the lead only when it is copy 0.
    abl_mark_without(first && lead(first->head) ? first : nullptr);
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    abl_launch_wait_children_restore,  // 1
    btl_task_finish,                   // 2: the lead copy marked the targets
};

void abl_launch_016() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Type 35, state 2

static ObjectHead* target() { return abl_aim_record(); }
// Heights are 16.16 fixed point; 3072 << 16 comes back as 3072.
static int16_t world_height(int32_t height) { return static_cast<int16_t>(height >> 16); }

static void dive_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    abl_copy_take_launcher_palette();
    h.depth_bias = lead(h) ? 1 : 0;
    if (!lead(h)) abl_copy_set_offsets(192);
    h.vertical_velocity = 128;
    h.work_word = -2;
    abl_copy_set_scale(0x10000, 0x10000);
    task_timer(h) = 16;
    task_sub_state(h)++;
}

// Up and thinner for 16 frames, then high over the target, two cells back toward the caster.
static void dive_rise() {
    ObjectHead& h = self();
    abl_move_by_angle_to_object(target(), 6144, 0);
    abl_vertical_step();
    // Sixteen frames take the width from 0x10000 to 0x8000 and the height from 0x10000 to 0x20000.
    h.scale_x -= 0x800;
    h.scale_y += 0x1000;
    if (--task_timer(h) != 0) return;
    abl_place_at(target(), false);
    h.height += 3072 << 16;
    // The fall undoes this offset exactly: 16 frames of 8192 make 0x20000. Change the distance,
    // the speed or the frame count together.
    abl_move_by_angle_to_object(g_battle_task_owner, 0x20000, 0);
    task_sub_state(h)++;
}

static void dive_poise() {
    ObjectHead& h = self();
    // The rise leaves the timer at 0. It counts up to 4 here and on to 20 in dive_fall, which
    // gives the fall its 16 frames, so it must not be reset in between.
    if (++task_timer(h) != 4) return;
    h.scale_x = 0x8000;
    h.scale_y = 0x18000;
    if (lead(h)) {
        abl_copy_set_offsets(0);
        h.colour_r = 48;
        h.colour_g = h.colour_b = 192;
    } else {
        const int k = task_children(h);
        // The product is cut to a byte: copy 1 gets 252 * 16 = 4032, which is 192, and 176 for
        // green and blue; copy 2 gets 176 and 160.
        h.colour_r = static_cast<uint8_t>((253 - k) * 16);
        h.colour_g = h.colour_b = static_cast<uint8_t>((252 - k) * 16);
    }
    task_sub_state(h)++;
}

// 16 frames down 192 a frame: back on the target's height, where the lead marks it.
static void dive_fall() {
    ObjectHead& h = self();
    abl_move_by_angle_to_object(target(), 8192, 0);
    h.height -= 192 << 16;
    if (++task_timer(h) != 20) return;
    h.vertical_velocity = 72;
    h.work_word = -8;
    h.scale_x = h.scale_y = 0x10000;
    task_scale_mode(h) = 0;
    if (lead(h)) btl_mark_targets_hit(g_battle_target);
    if (!abl_caster_is_enemy()) abl_play_caster_sound(2, 0);
    sys_play_se(0x203);
    task_sub_state(h)++;
}

// Colour steps per frame while bouncing: the lead back to neutral, the others to black.
static void dive_bounce_colours(ObjectHead& h) {
    if (lead(h)) {
        // The steps stop on an exact value, so starts and steps must fit. In 16 frames the lead
        // goes 48 - 48 = 0 and 192 + 64 wraps to 0; copy 1 goes 192 - 64 and 176 - 48, both 128.
        if (h.colour_r == 0) return;
        h.colour_r = static_cast<uint8_t>(h.colour_r - 3);
        h.colour_g = static_cast<uint8_t>(h.colour_g + 4);
        h.colour_b = static_cast<uint8_t>(h.colour_b + 4);
        return;
    }
    if (h.colour_r == 128) return;
    const bool first = task_children(h) == 1;
    h.colour_r = static_cast<uint8_t>(h.colour_r - (first ? 4 : 3));
    h.colour_g = static_cast<uint8_t>(h.colour_g - (first ? 3 : 2));
    h.colour_b = static_cast<uint8_t>(h.colour_b - (first ? 3 : 2));
}

static void dive_bounce() {
    ObjectHead& h = self();
    dive_bounce_colours(h);
    // The fall ends with the timer at 20; it settles at 16 here and now serves just as the
    // shadow's size.
    if (task_timer(h) != 16) task_timer(h)--;
    fld_advance_animation_once();
    abl_move_by_angle_to_object(abl_caster(), 8192, 0);
    abl_vertical_step();
    const ObjectHead* t = target();
    // The bounce starts at the target's own height, so landing needs both a downward velocity and
    // a height below the target.
    if (h.vertical_velocity >= 0 || h.height >= t->height) return;
    if (!lead(h)) {
        abl_effect_end_child();
        return;
    }
    h.colour_r = h.colour_g = h.colour_b = 0;
    h.height = t->height;
    task_sub_state(h)++;
}

// The offsets start at 0, wrap to 240 on the first step and reach 128 after eight frames. The copy
// jumps home at that darkest point, once it is the last one counted and its animation has ended.
void abl_effect_035_return_dark() {
    ObjectHead& h = self();
    if (h.colour_r != 128) abl_copy_add_offsets(-16);
    const bool last = !g_battle_task_owner || task_children(*g_battle_task_owner) <= 1;
    // The animation goes on to its end meanwhile.
    const bool ended = abl_animation_ended();
    if (!last || h.colour_r != 128 || !ended) return;
    abl_copy_home();
    task_sub_state(h)++;
}

static const BattleTaskFn k_dive_steps[] = {
    dive_start,                  // 0
    dive_rise,                   // 1
    dive_poise,                  // 2
    dive_fall,                   // 3
    dive_bounce,                 // 4
    abl_effect_035_return_dark,  // 5
    abl_end_brighten_child,      // 6
};

void abl_draw_copy_shadow() {
    const uint8_t centre[3] = {128, 128, 128};
    const uint8_t rim[3] = {1, 1, 1};
    abl_draw_ground_fan(8, 0x200, 4 * task_timer(self()), centre, rim, 0x55);
}

void abl_copy_shadow(uint8_t on_target_from) {
    ObjectHead& h = self();
    // The shadow lies on the map's ground under the copy in the early steps, and at the target's
    // height from the given step on.
    const int16_t height = task_sub_state(h) < on_target_from ? fld_ground_height(h.x, h.z) : world_height(target()->height);
    abl_set_current_matrix_at_height(height);
    abl_draw_copy_shadow();
    plat_geo_pop_matrix();
}

void abl_effect_035_dive() {
    dispatch(k_dive_steps, task_sub_state(self()));
    ObjectHead& h = self();
    if (!abl_current_shown()) return;
    fld_queue_sprite();
    // The step has already run, so this sees the new step and timer. The timer is 0 at the end of
    // the rise, where a shadow would have no size.
    if (lead(h) && task_timer(h) != 0 && task_sub_state(h) < 5) abl_copy_shadow(4);
}
