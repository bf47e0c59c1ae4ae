// Abilities 115 and 215: a sprite circles above the target dropping sparkles while the target's
// palette brightens, two steps a sparkle, and fades back.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "battle/flow/battle_state.h"
#include "core/data/data_files.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/field.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"

static ObjectHead& self() { return *g_current_object; }

enum : uint8_t { ROLE_ORBIT = 0, ROLE_SPARKLE = 1 };
constexpr uint32_t SPRITE_SET = 0xE0000;
constexpr uint8_t SPARKLES_TO_FULL = 6;
constexpr uint8_t NO_SLOT = 255;

// ---------------------------------------------------------------------------------------------
// The launcher. counter holds the target's palette slot (255 for none), timer the sparkles
// dropped so far and substep the brightness the slot is at, so the fade takes its frames
// whether or not a slot was given.

static ObjectHead* target_head() { return abl_resolve_target(g_battle_target).head; }

// Only the slot this launcher took for its target.
static bool our_slot(uint8_t slot) {
    if (slot >= PALETTE_EFFECT_COUNT) return false;
    const PaletteEffectSlot& s = g_palette_effects[slot];
    return (s.flags & PFX_IN_USE) && target_head() && s.owner == target_head();
}

static void set_slot_level(uint8_t slot, uint8_t level) {
    if (!our_slot(slot)) return;
    PaletteEffectSlot& s = g_palette_effects[slot];
    s.red = s.green = s.blue = static_cast<int8_t>(level);
}

static void launch_start() {
    ObjectHead& h = self();
    abl_place_on_target(false);
    task_children(h) = 0;
    const bool orbit = abl_spawn_effect(48) != nullptr;
    ObjectHead* target = target_head();
    task_counter(h) = NO_SLOT;
    if (target) {
        sys_stop_object_palette_effects(target);
        abl_palette_slot_start(target, 0, 0, 0, 1, &task_counter(h));
    }
    abl_clut_copy_colours(ABL_CLUT_ROW, 0, 16, 1);
    sys_play_se(256);
    // Without the orbiting sprite nobody counts the sparkles: the palette goes straight up.
    task_timer(h) = orbit ? 0 : SPARKLES_TO_FULL;
    task_parameter(h) = 0;
    task_state(h)++;
}

static void launch_brighten() {
    ObjectHead& h = self();
    task_parameter(h) = static_cast<uint8_t>(2 * task_timer(h));
    set_slot_level(task_counter(h), task_parameter(h));
    if (task_timer(h) >= SPARKLES_TO_FULL) task_state(h)++;
}

static void launch_fade() {
    ObjectHead& h = self();
    if ((g_frame_counter & 1) && task_parameter(h) != 0) {
        task_parameter(h)--;
        set_slot_level(task_counter(h), task_parameter(h));
    }
    if (task_parameter(h) != 0) return;
    if (our_slot(task_counter(h))) sys_stop_palette_effect(task_counter(h));
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    launch_brighten,                   // 1
    launch_fade,                       // 2
    abl_launch_finish_mark_when_idle,  // 3
};

void abl_launch_115() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Effect type 48

static void sprite_setup(uint8_t animation) {
    ObjectHead& h = self();
    abl_sprite_setup({0xA0, 0, 4, 4, 0, 0, 0, false});
    h.model_flag = 1;
    fld_set_animation(animation);
}

static void orbit_start() {
    ObjectHead& h = self();
    if (const ObjectHead* launcher = g_battle_task_owner) {
        abl_place_at(launcher, false);
        abl_add_height(h.height, 704);
    }
    sprite_setup(0);
    task_timer(h) = 255;
    task_sub_state(h)++;
}

// Three quarters of a cell about the launcher's point, once every 64 frames.
static void orbit_step(ObjectHead& h) {
    fld_advance_animation();
    task_timer(h)++;
    const ObjectHead* launcher = g_battle_task_owner;
    if (!launcher) return;
    const int32_t a = (task_timer(h) & 63) * 64;
    h.x = launcher->x + ((plat_geo_sin(a) * 0xC000) >> 12);
    h.z = launcher->z + ((plat_geo_cos(a) * 0xC000) >> 12);
}

// A sparkle every eighth frame, counted by the launcher when it could be made.
static void orbit_circle() {
    ObjectHead& h = self();
    orbit_step(h);
    if ((task_timer(h) & 7) == 0) {
        ObjectHead* launcher = g_battle_task_owner;
        if (BattleTask* s = abl_spawn_sibling(48)) {
            task_state(s->head) = ROLE_SPARKLE;
            s->head.x = h.x;
            s->head.z = h.z;
            s->head.height = h.height;
        }
        if (launcher) task_timer(*launcher)++;
    }
    if (task_timer(h) != 64) return;
    h.flags |= OBJ_SEMI_TRANSPARENT;
    h.blend_mode = 1;
    h.colour_r = h.colour_g = h.colour_b = 0xC0;
    task_sub_state(h)++;
}

static void orbit_last_step() {
    ObjectHead& h = self();
    h.colour_r = static_cast<uint8_t>(h.colour_r - 4);
    h.colour_g = static_cast<uint8_t>(h.colour_g - 4);
    h.colour_b = static_cast<uint8_t>(h.colour_b - 4);
    orbit_step(h);
    h.colour_r = 0x80;
    task_sub_state(h)++;
}

static const BattleTaskFn k_orbit_steps[] = {
    orbit_start,           // 0
    orbit_circle,          // 1
    orbit_last_step,       // 2
    abl_effect_end_child,  // 3
};

static void sparkle_start() {
    sprite_setup(1);
    task_sub_state(self())++;
}

// Played at double speed; at its end it skips to its last step.
static void sparkle_play() {
    const bool ended = fld_advance_animation_once();
    if (!ended && !fld_advance_animation_once()) return;
    task_sub_state(self()) = static_cast<uint8_t>(task_sub_state(self()) + 2);
}

static const BattleTaskFn k_sparkle_steps[] = {
    sparkle_start,         // 0
    sparkle_play,          // 1
    abl_nop,               // 2
    abl_effect_end_child,  // 3
};

static void sprite_state(const BattleTaskFn* steps, size_t count) {
    g_model_table = g_data_image + SPRITE_SET;
    dispatch_n(steps, count, task_sub_state(self()));
    g_model_table = g_data_image + ABL_MODEL_TABLE_OFFSET;
    ObjectHead& h = self();
    if ((h.flags & OBJ_ACTIVE) && task_sub_state(h) != 0) fld_queue_sprite();
}

static void orbit_state() { sprite_state(k_orbit_steps, 4); }
static void sparkle_state() { sprite_state(k_sparkle_steps, 4); }

static const BattleTaskFn k_roles[] = {
    orbit_state,    // 0
    sparkle_state,  // 1
};

void abl_effect_048() { dispatch(k_roles, task_state(self())); }
