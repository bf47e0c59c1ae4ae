// Ability 20, the charge burst: a copy of the caster charges the target with four after-images;
// when it arrives the screen whitens while eight sparks burst on the target (the last one marks
// it), the white fades and the copy returns. The charging copy signals the launcher by writing
// 255 into its count, on arrival and once more when it is home.
#include <iterator>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/caster_copies/caster_copies.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/data/data_files.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "field/field.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/packets.h"

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t COPY_TYPE = 46;
constexpr uint8_t SPARKS = 8;
constexpr uint8_t MARKING_SPARK = 7;
constexpr uint8_t SIGNAL = 255;
constexpr uint32_t ARRIVED = 0x20000;  // side of the square around the target
constexpr uint32_t SPARK_MODEL_TABLE = 0xC2800;

// Launcher step bits: the charging copy is missing (the launcher gives both signals itself);
// the marking spark is missing (the launcher marks once the sparks are gone).
enum : uint8_t {
    NO_CHARGER = 0x01,
    LAUNCHER_MARKS = 0x02,
};

// ---------------------------------------------------------------------------------------------
// Launcher 8

static void launch_start() {
    ObjectHead& h = self();
    abl_launch_from_caster(12, 2);
    task_sub_state2(h) = 0;
    BattleTask* any = abl_spawn_afterimages(COPY_TYPE, false);
    BattleTask* charger = abl_spawn_signal_caster_copy(COPY_TYPE);
    if (!charger) task_sub_state2(h) |= NO_CHARGER;
    abl_take_caster_palette(false);
    if (!abl_caster_is_enemy()) abl_play_caster_sound(2, 0);
    abl_hide_caster_for(charger ? charger : any);
}

// Grey 15 x timer over the whole screen, added.
static void abl_draw_white_screen() {
    sys_commit_draw_mode(2, 53, 1);
    if (plat_prim_fits(sizeof(PrimTile))) {
        auto* t = reinterpret_cast<PrimTile*>(g_prim_cursor);
        plat_init_tile(t);
        plat_set_semi_transparent(t, 1);
        t->head.r = t->head.g = t->head.b = static_cast<uint8_t>(15 * task_timer(self()));
        t->x = t->y = 0;
        t->w = 320;
        t->h = 240;
        sys_commit_primitive(2, sizeof(PrimTile));
    }
    sys_commit_draw_mode(2, 21, 1);
}

static void launch_whiten() {
    ObjectHead& h = self();
    if (task_children(h) != SIGNAL) return;
    abl_draw_white_screen();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 4);
    if (task_timer(h) != 16) return;
    sys_play_se(0x100);
    task_children(h) = 0;
    task_state(h)++;
    BattleTask* marker = nullptr;
    for (uint8_t k = 0; k < SPARKS; k++) {
        BattleTask* t = abl_spawn_effect(COPY_TYPE);
        if (!t) continue;
        task_state(t->head) = 2;
        task_children(t->head) = k;
        task_timer(t->head) = static_cast<uint8_t>(1 + 8 * k);
        if (k == MARKING_SPARK) marker = t;
    }
    if (!marker) task_sub_state2(h) |= LAUNCHER_MARKS;
}

// Full white while a spark lives, then 16 frames of fading.
static void launch_burst() {
    ObjectHead& h = self();
    abl_draw_white_screen();
    if (task_children(h) != 0) return;
    if (task_sub_state2(h) & LAUNCHER_MARKS) {
        btl_mark_targets_hit(g_battle_target);
        task_sub_state2(h) &= static_cast<uint8_t>(~LAUNCHER_MARKS);
    }
    if (--task_timer(h) == 0) task_state(h)++;
}

static void launch_wait_home() {
    ObjectHead& h = self();
    if (task_children(h) != SIGNAL && !(task_sub_state2(h) & NO_CHARGER)) return;
    abl_palette_restore_work_row();
    if (ObjectHead* caster = abl_caster()) caster->flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    abl_turn_combatant(4, 0);
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,      // 0
    launch_whiten,     // 1
    launch_burst,      // 2
    launch_wait_home,  // 3
    btl_task_finish,   // 4: the last spark marked the targets
};

void abl_launch_020() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Type 46, state 0: the charging copy

static void signal_launcher() {
    if (g_battle_task_owner) task_children(*g_battle_task_owner) = SIGNAL;
}

static bool charged_in() { return abl_copy_rush_in(ARRIVED); }

static void charge_start() {
    ObjectHead& h = self();
    abl_copy_start_at_home();
    task_timer(h) = 16;
    task_sub_state(h)++;
}

static void charge_in() {
    ObjectHead& h = self();
    if (!charged_in()) return;
    task_timer(h) = abl_caster_cast_param_a();
    signal_launcher();
    task_sub_state(h)++;
}

static void charge_pose() {
    fld_advance_animation_once();
    if (abl_cast_delay_over()) task_sub_state(self())++;
}

static void charge_wait_sparks() {
    ObjectHead& h = self();
    const bool ended = abl_animation_ended();
    if (!g_battle_task_owner || task_children(*g_battle_task_owner) != 0 || !ended) return;
    task_timer(h) = 16;
    task_sub_state(h)++;
}

static void charge_linger() {
    if (--task_timer(self()) != 0) return;
    abl_copy_set_offsets(192);
    task_sub_state(self())++;
}

static void charge_fade_out() {
    ObjectHead& h = self();
    abl_copy_add_offsets(-8);
    if (h.colour_r != 128) return;
    abl_copy_home();
    task_sub_state(h)++;
}

// Brightened until the offsets wrap to 0, then home: the second signal.
static void charge_fade_in() {
    ObjectHead& h = self();
    abl_copy_add_offsets(16);
    if (h.colour_r != 0) return;
    signal_launcher();
    task_sub_state(h)++;
}

static const BattleTaskFn k_charge_steps[] = {
    charge_start,        // 0
    charge_in,           // 1
    charge_pose,         // 2
    charge_wait_sparks,  // 3
    charge_linger,       // 4
    charge_fade_out,     // 5
    charge_fade_in,      // 6
    abl_effect_end,      // 7
};

// ---------------------------------------------------------------------------------------------
// Type 46, state 1: an after-image, counted by nobody

static void afterimage_start() {
    if (abl_afterimage_ready()) task_sub_state(self())++;
}

static void afterimage_in() {
    if (charged_in()) task_sub_state(self())++;
}

static const BattleTaskFn k_afterimage_steps[] = {
    afterimage_start,  // 0
    afterimage_in,     // 1
    abl_effect_end,    // 2
};

static void queue_copy() {
    if (abl_current_shown()) fld_queue_sprite();
}

static void charging_copy() {
    dispatch(k_charge_steps, task_sub_state(self()));
    queue_copy();
}

static void afterimage() {
    dispatch(k_afterimage_steps, task_sub_state(self()));
    queue_copy();
}

// ---------------------------------------------------------------------------------------------
// Type 46, state 2: a spark on the target

// Mirrored when the target faces quadrant 1 or 2.
static void spark_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    const ObjectHead* target = abl_aim_record();
    const uint8_t quadrant = target->facing & 3;
    abl_place_hit_spark(target, task_children(h) % SPARKS, (quadrant == 1 || quadrant == 2) ? 1 : 0);
    task_sub_state(h)++;
}

static void spark_burst() {
    ObjectHead& h = self();
    if (!abl_animation_cycled()) return;
    if (task_children(h) == MARKING_SPARK) btl_mark_targets_hit(g_battle_target);
    abl_effect_end_child();
}

static const BattleTaskFn k_spark_steps[] = {
    spark_start,  // 0
    spark_burst,  // 1
};

static void spark() {
    abl_run_with_model_table(SPARK_MODEL_TABLE, k_spark_steps, std::size(k_spark_steps));
    if (abl_current_shown()) fld_queue_screen_sprite();
}

static const BattleTaskFn k_effect_states[] = {
    charging_copy,  // 0
    afterimage,     // 1
    spark,          // 2
};

void abl_effect_046() { dispatch(k_effect_states, task_state(self())); }
