/*
 * Starts the visual effect of an ability or item as a battle task and supplies a few launchers of
 * its own. A number is mapped to a launcher type, the type's data file is loaded by the preload
 * calls, and the start calls spawn a task whose handler then runs once per step. Handlers are
 * small state machines that keep their state in the task's object head, so they must return
 * between steps and never wait in a loop. Child effects report back by lowering a counter in the
 * launcher that owns them.
 */
#include "battle/rules/effect_start.h"

#include "battle/actors/enemy_behaviour.h"
#include "battle/rules/ability_record.h"
#include "battle/rules/battle_rules.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "battle/actors/enemy_records.h"
#include "core/data/data_files.h"
#include "core/media/sound_driver.h"
#include "field/objects/sprite_layer.h"
#include "field/story_names.h"

// A type past the table falls back to row 0, which has no file. The loaded flag is set only when a
// load was asked for.
static void preload_launcher(uint8_t launcher) {
    uint32_t file = k_ability_launchers[launcher < LAUNCHER_COUNT ? launcher : 0].data_file;
    if (file == LAUNCHER_NO_FILE) return;
    sys_load_dat_file(static_cast<int>(file & 0xFFFF));
    g_battle_flags |= BF_EFFECT_LOADED;
}

void btl_preload_ability_effect(uint8_t ability) { preload_launcher(btl_ability_launcher(ability)); }

void btl_preload_item_effect(uint16_t item) { preload_launcher(btl_item_launcher(item)); }

// The launcher of the action, owned by the actor. With the pool full nothing would ever set the
// done bit the action loop waits for: the targets are marked and the action ends at once.
static uint8_t spawn_launcher(uint8_t launcher, ObjectHead* owner) {
    uint8_t slot = btl_task_spawn(TASK_LAUNCHER, launcher);
    if (slot == TASK_NONE) {
        btl_launcher_spawn_failed();
        return TASK_NONE;
    }
    // The owner is stored as a code, which later becomes the g_battle_task_owner that the handlers
    // below work on.
    g_battle_tasks[slot].owner = btl_owner_code(owner);
    return slot;
}

void btl_start_ability_effect(uint16_t ability, ObjectHead* owner) {
    g_ability_current = ability & 0xFF;
    uint8_t slot = spawn_launcher(btl_ability_launcher(g_ability_current), owner);
    if (slot == TASK_NONE) return;
    // This record bit adds a second task, effect 67. It is owned by the launcher's task slot, not
    // by the actor, so it can only be spawned once the launcher has its slot.
    if (btl_ability_record(g_ability_current)->element_flags & 0x1000) {
        uint8_t extra = btl_task_spawn(TASK_EFFECT, 67);
        if (extra == TASK_NONE) return;
        g_battle_tasks[extra].owner = OWNER_TASK + slot;
        // The children byte carries the ability number to the extra task here.
        task_children(g_battle_tasks[extra].head) = static_cast<uint8_t>(g_ability_current);
    }
}

void btl_start_item_effect(uint16_t item, ObjectHead* owner) {
    // The whole item id is kept, category byte included, while the ability path keeps only the low
    // byte.
    g_ability_current = item;
    spawn_launcher(btl_item_launcher(item), owner);
}

void btl_run_launcher(uint8_t type) {
    if (type < LAUNCHER_COUNT) k_ability_launchers[type].handler();
}

static ObjectHead& self() { return g_battle_task_current->head; }

void btl_launcher_none() {
    ObjectHead& h = self();
    if (task_state(h) == 0) {
        // One step sets the timer, 60 steps count it down and the next one marks the task
        // finished, so an action without an effect still holds the screen for a moment.
        task_timer(h) = 60;
        task_state(h) = 1;
    } else if (task_timer(h) == 0) {
        btl_task_finish_mark();
    } else {
        task_timer(h)--;
    }
}

// Runs `step` on the launcher's owner as the current object.
template <typename Fn>
static auto on_owner(Fn step) {
    // The animation calls work on g_current_object, so it is switched to the owner and put back
    // before returning. Callers check first that there is an owner.
    ObjectHead* saved = g_current_object;
    g_current_object = g_battle_task_owner;
    auto result = step();
    g_current_object = saved;
    return result;
}

void btl_launcher_enemy_cry() {
    ObjectHead& h = self();
    switch (task_state(h)) {
    case 0: {
        uint8_t id = btl_combatant_id_of(g_battle_task_owner);
        if (btl_is_enemy(id)) {
            // The first word of the enemy's cue table is a base sound number, with 0xFFFF for
            // none; the sound played is four past it.
            uint16_t first = btl_enemy_table_u16(btl_combatant(id).enemy->cue_table, 0);
            if (first != 0xFFFF) sys_play_sound_effect(static_cast<uint16_t>(first + 4));
        }
        if (g_battle_task_owner) on_owner([] { fld_set_animation(2); return 0; });
        task_state(h) = 1;
        break;
    }
    case 1:
        btl_wait_owner_animation();
        break;
    default:
        btl_task_finish_mark();
        break;
    }
}

static bool owner_animation_ended() {
    return g_battle_task_owner && on_owner([] { return fld_advance_animation_once(); });
}

void btl_launcher_triple_drop() {
    ObjectHead& h = self();
    uint8_t state = task_state(h);
    switch (state) {
    case 0:
        if (g_battle_task_owner) on_owner([] { fld_set_animation(2); return 0; });
        // The launcher does not move, so velocity_x serves as a countdown: the sound plays on the
        // eighth step after this one.
        h.velocity_x = 8;
        task_state(h) = 1;
        break;
    case 1:
        if (--h.velocity_x == 0) {
            sys_play_sound_effect(0x601);
            task_state(h) = 2;
        }
        // Called only to keep the owner's animation moving; the result matters in state 2.
        owner_animation_ended();
        break;
    case 2:
        if (owner_animation_ended()) {
            task_counter(h) = 0;
            task_state(h) = 3;
        }
        break;
    case 3:
    case 5:
    case 7: {
        // A drop that found no free slot is not counted, so the wait below still ends.
        uint8_t slot = btl_task_spawn(TASK_EFFECT, 93);
        if (slot != TASK_NONE) {
            g_battle_tasks[slot].owner = btl_owner_code(&h);
            task_counter(h)++;
        }
        task_state(h)++;
        break;
    }
    case 4:
    case 6:
    case 8: {
        // Each drop lowers this counter when it lands, so the next one waits for it.
        if (task_counter(h) != 0) break;
        // A target that is already out gets no further drops: state 9 falls to the default case
        // and ends the launcher.
        if (btl_combatant_is_out(g_battle_target)) {
            task_state(h) = 9;
            break;
        }
        ObjectHead* target = btl_combatant_head(g_battle_target);
        // The next drop also waits while the target is in mode 6.
        if (!target || target->mode != 6) task_state(h)++;
        break;
    }
    default:
        btl_task_finish();
        break;
    }
}

// Where the falling object starts above its target and where it lands above the ground, in
// whole height units; its speed is in whole units per frame too.
constexpr int32_t DROP_START_HEIGHT = 0x800;
constexpr int32_t DROP_LANDING_HEIGHT = 0x180;

void btl_effect_093() {
    ObjectHead& h = self();
    ObjectHead* target = btl_combatant_head(g_battle_target);
    switch (task_sub_state(h)) {
    case 0:
        fld_set_sprite_sheet(467);
        if (target) {
            h.x = target->x;
            h.z = target->z;
            h.height = target->height + DROP_START_HEIGHT * BTL_HEIGHT_UNIT;
        }
        h.vertical_velocity = 0;
        task_work(h, 0) = -16;
        h.blend_mode = h.colour_r = h.colour_g = h.colour_b = 0;
        h.draw_flags = 0;
        task_scale_mode(h) = 0;
        h.variant = 0;
        h.layer = 2;
        fld_set_animation(3);
        task_sub_state(h) = 1;
        break;
    case 1:
        h.height += static_cast<int16_t>(h.vertical_velocity) * BTL_HEIGHT_UNIT;
        // Speed changes after the move, so the first step does not fall at all. Above a target
        // standing on the ground there are 0x800 - 0x180 = 1664 units to fall; 15 steps cover 16 *
        // (0 + 1 + ... + 14) = 1680 and end the drop.
        h.vertical_velocity += task_work(h, 0);
        if (h.height < btl_ground_height_word(h.x, h.z) + DROP_LANDING_HEIGHT * BTL_HEIGHT_UNIT) task_sub_state(h) = 2;
        break;
    default: {
        btl_mark_targets_hit(g_battle_target);
        // Releases the launcher's wait. The early return keeps the animation and drawing calls
        // below off a task that has just been freed.
        if (g_battle_task_owner) task_counter(*g_battle_task_owner)--;
        btl_task_free_current();
        return;
    }
    }
    fld_advance_animation();
    fld_queue_sprite();
}

