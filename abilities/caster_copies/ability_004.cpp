// The shared cast-and-strike module (abilities 4, 5, 29, 49, 133-136, 155-157 and an item, one
// data file each): a copy of the caster casts, the ability's sprite plays over the target, the
// target takes the ability's tint, the screen flashes, the tint fades and the action ends when
// the target's reaction is over.
#include <iterator>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/caster_copies/caster_copies.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/data/data_files.h"
#include "core/media/commit.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/field.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t EFFECT_TYPE = 70;
constexpr uint32_t SPRITE_MODEL_TABLE = 0xE0000;
constexpr uint8_t NO_SOUND = 0;

// The variant by ability; any other number (157, the item ids) runs variant 7. `sprite_style`
// chooses the sprite's palette: 26 of bank 1 when set, 160 of bank 0 semi-transparent when not.
struct CastVariant {
    uint16_t ability;
    uint8_t sprite_style;
    uint8_t variant;
};
static const CastVariant k_variants_by_ability[] = {
    {4, 0, 0},   {5, 1, 1},   {29, 1, 3},  {49, 0, 4},  {155, 1, 5}, {156, 0, 6},
    {133, 1, 8}, {134, 1, 9}, {135, 1, 10}, {136, 1, 11},
};
constexpr uint8_t DEFAULT_VARIANT = 7;

// By variant (2 is not used): the target's tint, the sound at the marking (0 none) and the delay
// of the sprite's sound 0x101 (0 none).
struct VariantValues {
    int8_t tint[3];
    uint16_t mark_sound;
    uint8_t sound_delay;
};
static const VariantValues k_variant_values[12] = {
    {{16, 16, 0}, 0x101, 0},  // 0
    {{16, 4, 4}, 0x101, 0},   // 1
    {{0, 0, 0}, NO_SOUND, 0}, // 2
    {{4, 16, 4}, 0x101, 0},   // 3
    {{8, 8, 16}, 0x102, 15},  // 4
    {{16, 4, 4}, 0x101, 0},   // 5
    {{8, 8, 8}, 0x101, 0},    // 6
    {{8, 0, 8}, 0x102, 30},   // 7
    {{16, 4, 4}, NO_SOUND, 0},  // 8
    {{8, 8, 16}, NO_SOUND, 0},  // 9
    {{16, 16, 0}, NO_SOUND, 0}, // 10
    {{8, 8, 8}, NO_SOUND, 0},   // 11
};

static const VariantValues& values_of(uint8_t variant) { return k_variant_values[variant < 12 ? variant : DEFAULT_VARIANT]; }

static bool tint_ability() { return g_ability_current >= 133 && g_ability_current <= 136; }

// Launcher: step = sprite style, substep = variant, counter = the target's tint slot, the
// colours = the tint as it fades, timer = the flash, substate = the count at which the copy's
// cast is over (the sprites made).

static void abl_variant_by_ability() {
    ObjectHead& h = self();
    task_sub_state2(h) = 0;
    task_parameter(h) = DEFAULT_VARIANT;
    for (const CastVariant& v : k_variants_by_ability) {
        if (v.ability != g_ability_current) continue;
        task_sub_state2(h) = v.sprite_style;
        task_parameter(h) = v.variant;
    }
}

static void launch_start() {
    ObjectHead& h = self();
    abl_launch_from_caster(12, 2);
    abl_variant_by_ability();
    BattleTask* copy = abl_spawn_caster_copy(EFFECT_TYPE);
    BattleTask* sprite = abl_spawn_effect(EFFECT_TYPE);
    if (sprite) {
        task_state(sprite->head) = 1;
        task_sub_state2(sprite->head) = task_sub_state2(h);
        task_parameter(sprite->head) = task_parameter(h);
    }
    task_sub_state(h) = sprite ? 1 : 0;
    abl_hide_caster_for(copy);
    g_battle_flags |= BF_NO_HIT_SPARK;
    abl_clut_row_copy_from_backup();
}

static void launch_tint() {
    ObjectHead& h = self();
    if (task_children(h) > task_sub_state(h)) return;
    const VariantValues& v = values_of(task_parameter(h));
    sys_stop_object_palette_effects(g_battle_target_record);
    task_counter(h) = PALETTE_EFFECT_COUNT;  // no slot until one is given
    abl_palette_slot_start(g_battle_target_record, v.tint[0], v.tint[1], v.tint[2], 0, &task_counter(h));
    h.colour_r = static_cast<uint8_t>(v.tint[0]);
    h.colour_g = static_cast<uint8_t>(v.tint[1]);
    h.colour_b = static_cast<uint8_t>(v.tint[2]);
    abl_turn_combatant(4, 0);
    if (ObjectHead* caster = abl_caster()) caster->flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    btl_inflict_condition(g_battle_target, 0x20);
    sys_play_se(0x100);
    if (tint_ability()) sys_play_se(0x101);
    task_state(h)++;
}

static void launch_mark() {
    ObjectHead& h = self();
    if (task_children(h) != 0) return;
    const uint16_t sound = values_of(task_parameter(h)).mark_sound;
    if (sound != NO_SOUND) sys_play_se(sound);
    btl_mark_targets_hit(g_battle_target);
    task_timer(h) = 0;
    task_state(h)++;
}

static uint8_t fade_two(uint8_t c) { return c != 0 ? static_cast<uint8_t>(c - 2) : 0; }

static void launch_flash_fade() {
    ObjectHead& h = self();
    if (task_timer(h) < 12) {
        const uint8_t grey = static_cast<uint8_t>(16 * task_timer(h));
        abl_draw_screen_flash(128, 128, 128, grey, grey, grey);
        task_timer(h) = static_cast<uint8_t>(task_timer(h) + 4);
    }
    h.colour_r = fade_two(h.colour_r);
    h.colour_g = fade_two(h.colour_g);
    h.colour_b = fade_two(h.colour_b);
    abl_palette_slot_set(task_counter(h), g_battle_target_record, static_cast<int8_t>(h.colour_r),
                         static_cast<int8_t>(h.colour_g), static_cast<int8_t>(h.colour_b));
    if (h.colour_r | h.colour_g | h.colour_b) return;
    sys_stop_object_palette_effects(g_battle_target_record);
    abl_attach_combatant_tint(g_battle_target);
    task_state(h)++;
}

static void launch_wait_reaction() {
    if (abl_targets_reacting(g_battle_target)) return;
    btl_task_finish();
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,          // 0
    launch_tint,           // 1
    launch_mark,           // 2
    launch_flash_fade,     // 3
    launch_wait_reaction,  // 4
};

void abl_launch_004() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The caster's copy (type 70, state 0)

static void copy_cast() {
    fld_advance_animation_once();
    if (!abl_cast_delay_over()) return;
    abl_play_caster_sound(g_ability_current < 133 ? 0 : 2, 4);
    task_sub_state(self())++;
}

static const BattleTaskFn k_copy_steps[] = {
    abl_state_cast_delay,         // 0
    copy_cast,                    // 1
    abl_wait_anim_release_owner,  // 2: the launcher's count drops to the sprite's
    abl_effect_end,               // 3
};

static void caster_copy() {
    dispatch(k_copy_steps, task_sub_state(self()));
    if (self().flags & OBJ_ACTIVE) fld_queue_sprite();
}

// ---------------------------------------------------------------------------------------------
// The ability's sprite over the target (type 70, state 1)

static void sprite_place() {
    ObjectHead& h = self();
    const ObjectHead* target = abl_aim_record();
    abl_place_at(target, false);
    h.height = target->height + (128 << 16);
    h.texture_page = 29;
    h.sprite_v_offset = 0;
    if (task_sub_state2(h)) {
        h.colour_table = 26;
        h.colour_mode = 1;
        h.draw_flags = 0;
    } else {
        h.colour_table = 160;
        h.colour_mode = 0;
        h.draw_flags = 4;
    }
    h.blend_mode = 0;
    h.colour_r = h.colour_g = h.colour_b = 0;
    h.variant = 0;
    h.layer = 4;
    h.model_id = 0;
    h.depth_bias = 1;
    fld_set_animation(0);
    task_timer(h) = values_of(task_parameter(h)).sound_delay;
    task_sub_state(h)++;
}

static void sprite_play() {
    ObjectHead& h = self();
    if (task_timer(h) != 0 && --task_timer(h) == 0) sys_play_se(0x101);
    if (!abl_animation_ended()) {
        fld_queue_sprite();
        return;
    }
    abl_owner_child_ended();
    btl_task_free_current();
}

static const BattleTaskFn k_sprite_steps[] = {
    abl_wait_owner_param_le1,  // 0: until the copy has cast
    sprite_place,              // 1
    sprite_play,               // 2
};

static void ability_sprite() {
    sys_commit_draw_mode(3, 21, 1);
    abl_run_with_model_table(SPRITE_MODEL_TABLE, k_sprite_steps, std::size(k_sprite_steps));
}

static const BattleTaskFn k_effect_states[] = {
    caster_copy,     // 0
    ability_sprite,  // 1
};

void abl_effect_070() { dispatch(k_effect_states, task_state(self())); }
