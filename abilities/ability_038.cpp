// Ability 38: sixteen sprites orbit the target group, then every present member of it gets the
// stat change; no target is marked.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/data/data_files.h"
#include "core/media/sound_driver.h"
#include "field/field.h"
#include "field/objects/sprite_layer.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"

// The launcher sets its own record at the centre of the targets and spawns sixteen sprites that
// circle that record. When the last of them has ended it spawns one task for each present target
// to apply the stat change, and it finishes once those are done. Sprites and stat changes share
// one effect type: the task's state picks the branch and its sub-state the step within it. The
// sprites read their centre from the launcher every frame, so it has to stay in place until they
// end.
static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t ORBIT_TYPE = 89;
constexpr uint8_t SPRITES = 16;
constexpr uint32_t SPRITE_MODEL_TABLE = 0xE0000;

// ---------------------------------------------------------------------------------------------
// Launcher 121

static void launch_start() {
    ObjectHead& h = self();
    // The caster's place stands for a group with nobody to centre on.
    abl_place_at(g_battle_task_owner, true);
    abl_centre_current_on_targets();
    // Heights carry 16 fraction bits, so this lifts the centre by 512 units.
    h.height += 0x2000000;
    task_children(h) = 0;
    task_timer(h) = 0;
    task_state(h) = 1;
    for (uint8_t i = 0; i < SPRITES; i++) {
        BattleTask* t = abl_spawn_effect(ORBIT_TYPE);
        if (!t) continue;
        task_children(t->head) = i;
        // Starts fall on 1, 9 and so on up to 121. An orbit takes 128 frames and 16 * 8 = 128, so
        // the sprites spread evenly round the circle. The 1 is needed because orbit_start
        // decreases before it tests: a 0 would wrap and wait 256 frames.
        task_timer(t->head) = static_cast<uint8_t>(8 * i + 1);
    }
    abl_clut_copy_range(ABL_CLUT_ROW, 0, 32, false);
    abl_clut_copy_range(ABL_WORK_ROW, 0, 16, true);
    sys_play_se(256);
}

// State 1 must be set here, or the task would run as another orbiting sprite. The combatant has to
// be a present one, as its record is read without a test.
static void spawn_stat_change(uint8_t combatant) {
    BattleTask* t = abl_spawn_effect(ORBIT_TYPE);
    if (!t) return;
    task_state(t->head) = 1;
    task_sub_state2(t->head) = combatant;
    task_parameter(t->head) = 2;
    const ObjectHead* who = btl_combatant_head(combatant);
    t->head.x = who->x;
    t->head.z = who->z;
    t->head.height = who->height;
}

static void launch_stat_changes() {
    ObjectHead& h = self();
    // Holds the stat changes back until the sprites have ended. With no present target the loop
    // below spawns nothing and the last state finishes at once.
    if (task_children(h) != 0) return;
    sys_play_se(257);
    // One for each present combatant the code means, as the hit goes by.
    const BattleTargets targets = btl_present_targets(g_battle_target);
    for (int i = 0; i < targets.count; i++) spawn_stat_change(targets.ids[i]);
    task_state(h) = 2;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                 // 0
    launch_stat_changes,          // 1
    abl_launch_finish_when_idle,  // 2
};

void abl_launch_038() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Orbiting sprites (type 89, state 0)

// Animation by sprite number.
static const uint8_t k_orbit_animations[SPRITES] = {0, 2, 4, 6, 8, 4, 2, 6, 1, 3, 5, 7, 9, 3, 7, 7};

static void set_colour(ObjectHead& h, uint8_t blend, uint8_t level) {
    h.blend_mode = blend;
    h.colour_r = h.colour_g = h.colour_b = level;
}

// Radius in 1/4096 of a cell per unit of sine; the bob is 128 height units either way.
static void orbit_at(int radius) {
    ObjectHead& h = self();
    const ObjectHead* centre = g_battle_task_owner;
    // Without a centre the sprite keeps its last place.
    if (!centre) return;
    // The masks wrap both angles at a full 4096: 128 frames for an orbit and 64 for a bob, so the
    // sprite bobs twice on each round.
    const int32_t a = (h.velocity_x & 127) * 32, b = (h.vertical_velocity & 63) * 64;
    h.x = centre->x + plat_geo_sin(a) * radius;
    h.z = centre->z + plat_geo_cos(a) * radius;
    h.height = centre->height + plat_geo_sin(b) * 2048;
}

static void orbit_step() {
    ObjectHead& h = self();
    fld_advance_animation();
    h.velocity_x++;
    h.vertical_velocity++;
    orbit_at(32);
}

static void orbit_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    h.velocity_x = 0;
    h.vertical_velocity = 0;
    orbit_at(64);
    h.texture_page = 29;
    h.sprite_v_offset = 0;
    h.colour_table = 32;
    h.colour_mode = 0;  // the palette bank
    h.draw_flags = 0;
    h.flags |= OBJ_SEMI_TRANSPARENT;
    set_colour(h, 1, 128);
    h.layer = 4;
    h.model_id = 0;
    h.variant = 0;
    h.depth_bias = 0;
    // The sprite's task_children is its number from the launcher, not a count.
    fld_set_animation(k_orbit_animations[task_children(h) & 15]);
    task_sub_state(h) = 1;
}

static void orbit_brighten() {
    ObjectHead& h = self();
    abl_add_colour(4);
    orbit_step();
    // From 128 by 4 this is met after 16 frames. The test is exact, so a different start or step
    // must still land on 192.
    if (h.colour_r != 192) return;
    h.flags &= static_cast<uint8_t>(~OBJ_SEMI_TRANSPARENT);
    set_colour(h, 0, 0);
    task_sub_state(h) = 2;
}

static void orbit_solid() {
    ObjectHead& h = self();
    orbit_step();
    // velocity_x counts the frames since the start. 16 of them went to brightening, so the solid
    // part lasts 240 and ends after two full orbits.
    if (h.velocity_x != 256) return;
    h.flags |= OBJ_SEMI_TRANSPARENT;
    // Back to the level at which brightening stopped, so that 16 steps of -4 land exactly on the
    // 128 that orbit_fade tests for.
    set_colour(h, 1, 192);
    task_sub_state(h) = 3;
}

static void orbit_fade() {
    ObjectHead& h = self();
    abl_add_colour(-4);
    orbit_step();
    if (h.colour_r == 128) task_sub_state(h) = 4;
}

static const BattleTaskFn k_orbit_steps[] = {
    orbit_start,           // 0
    orbit_brighten,        // 1
    orbit_solid,           // 2
    orbit_fade,            // 3
    abl_effect_end_child,  // 4
};

static void orbit() {
    // The model table is global: it is switched for the animation calls inside the steps and put
    // back straight after, so that tasks run later do not read this one's table.
    g_model_table = g_data_image + SPRITE_MODEL_TABLE;
    dispatch(k_orbit_steps, task_sub_state(self()));
    g_model_table = g_data_image + ABL_MODEL_TABLE_OFFSET;
    if (abl_current_shown()) fld_queue_sprite();
}

// State 1: the stat change of one member, waiting for its caption.
static const BattleTaskFn k_stat_change_steps[] = {
    abl_state_apply_stat_change,  // 0
    abl_end_child_when_idle,      // 1
};

static void stat_change() { dispatch(k_stat_change_steps, task_sub_state(self())); }

static const BattleTaskFn k_orbit_states[] = {
    orbit,        // 0
    stat_change,  // 1
};

void abl_effect_089() { dispatch(k_orbit_states, task_state(self())); }
