// Ability 169: a large image glows above the party; then, one member after another, coloured
// bubbles rise round each member while its colours brighten and dim. Only members out of action
// at the end of their turn are marked.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "abilities/pictures/pictures.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"

BattleTask g_abl_pool_169[ABL_169_POOL_COUNT];

static ObjectHead& self() { return *g_current_object; }

constexpr int BUBBLES = 24;

static void launch_start() {
    ObjectHead& h = self();
    abl_pool_clear(g_abl_pool_169, ABL_169_POOL_COUNT);
    abl_centre_current_on_targets();
    abl_add_height(h.height, 192);
    abl_clut_copy_colours(ABL_CLUT_ROW, 0, CLUT_WIDTH, 1);
    sys_play_se(0x100);
    task_timer(h) = 0;
    task_children(h) = 0;
    task_state(h) = 1;
}

static void launch_fade_in() {
    ObjectHead& h = self();
    if (++task_timer(h) < 16) return;
    if (g_battle_target & 0x80)
        for (uint8_t i = 0; i < g_battle_party_count && i < PARTY_ACTOR_COUNT; i++)
            if (BattleTask* t = abl_spawn_effect(8)) {
                task_parameter(t->head) = i;
                task_timer(t->head) = static_cast<uint8_t>(1 + 40 * i);
            }
    task_state(h) = 2;
}

static void launch_fade_out() {
    ObjectHead& h = self();
    if (task_children(h) != 0) return;
    if (--task_timer(h) == 0) task_state(h) = 3;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,     // 0
    launch_fade_in,   // 1: 16 frames
    launch_fade_out,  // 2: the members, then 16 frames
    btl_task_finish,  // 3: marks nobody itself
};

// The image, 112 x 96, fading with the launcher's timer.
static void abl_party_image_draw() { abl_draw_screen_picture(56, 96, 8, 8, static_cast<uint8_t>(8 * task_timer(self()))); }

void abl_launch_169() {
    dispatch(k_launcher_states, task_state(self()));
    ObjectHead& h = self();
    if ((h.flags & OBJ_ACTIVE) && task_state(h) != 0) {
        abl_project_current();
        abl_party_image_draw();
    }
    abl_pool_run(g_abl_pool_169, ABL_169_POOL_COUNT, abl_glow_bubble_run);
}

// ---------------------------------------------------------------------------------------------
// Effect type 8, one member's turn: substep the party slot, counter its palette slot, param its
// live bubbles.

static ObjectHead& member() { return g_party_actors[task_parameter(self()) % PARTY_ACTOR_COUNT].head; }

// The member's slot moved by d on each channel, only while the slot is still the member's: with
// every slot taken there is none, and the timing runs all the same.
static void member_glow(int8_t d) {
    const uint8_t slot = task_counter(self());
    if (slot >= PALETTE_EFFECT_COUNT || g_palette_effects[slot].owner != &member()) return;
    abl_palette_slot_add(slot, d, d, d);
}

static void turn_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    abl_place_at(&member(), true);
    task_children(h) = 0;
    task_timer(h) = 8;
    task_counter(h) = 0;
    task_sub_state(h)++;
    for (uint8_t i = 0; i < BUBBLES; i++) {
        BattleTask* b = abl_pool_take(g_abl_pool_169, ABL_169_POOL_COUNT);
        if (!b) continue;
        task_children(b->head) = i;
        task_timer(b->head) = static_cast<uint8_t>((i >> 2) + 16);
        task_children(h)++;
    }
}

static void turn_take_slot() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    sys_stop_object_palette_effects(&member());
    task_counter(h) = PALETTE_EFFECT_COUNT;
    abl_palette_slot_start(&member(), 0, 0, 0, 1, &task_counter(h));
    task_timer(h) = 8;
    task_sub_state(h)++;
}

static void turn_brighten() {
    ObjectHead& h = self();
    member_glow(1);
    if (--task_timer(h) != 0) return;
    sys_play_se(task_parameter(h) & 1 ? 0x101 : 0x102);
    task_sub_state(h)++;
}

static void turn_dim() {
    ObjectHead& h = self();
    member_glow(-1);
    if (--task_timer(h) != 0) return;
    sys_stop_object_palette_effects(&member());
    abl_attach_combatant_tint(task_parameter(h));
    task_sub_state(h)++;
}

static void turn_end() {
    ObjectHead& h = self();
    if (task_children(h) != 0) return;
    abl_owner_child_ended();
    if (btl_combatant_is_out(task_parameter(h))) btl_mark_targets_hit(task_parameter(h));
    btl_task_free_current();
}

static const BattleTaskFn k_turn_steps[] = {
    turn_start,                  // 0: 1 + 40 i frames
    turn_take_slot,              // 1: 8 frames
    turn_brighten,               // 2: 8 frames
    abl_step_wait_children_le4,  // 3
    turn_dim,                    // 4: 8 frames
    turn_end,                    // 5
};

void abl_effect_008() { dispatch(k_turn_steps, task_sub_state(self())); }
