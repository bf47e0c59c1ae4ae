// The caster (the acting combatant) and stat changes.
#include "abilities/ability_framework.h"

#include "battle/actors/enemy_actions.h"
#include "battle/actors/enemy_behaviour.h"
#include "battle/actors/enemy_records.h"
#include "battle/actors/enemy_setup.h"
#include "battle/actors/party_actors.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/ability_damage.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/sound_driver.h"
#include "field/objects/animation.h"
#include "field/party/party_actor.h"

// Frames from the start of the cast pose to the blow, by character id and by dragon form.
static const uint8_t k_cast_a_by_character[12] = {13, 38, 25, 10, 10, 4, 35, 18, 11, 10, 32, 0};
// The 28 entries match the array type cast_param takes and its "< 28" test, so a table of another
// length does not compile until both are changed. Forms with 0 here get a cast parameter of 0.
static const uint8_t k_cast_a_by_form[28] = {33, 22, 16, 42, 18, 22, 33, 18, 18, 33, 0, 8, 16, 42,
                                             17, 13, 13, 17, 17, 0, 0, 15, 15, 12, 12, 0, 0, 0};
static const uint8_t k_cast_b_by_character[12] = {9, 25, 17, 11, 24, 1, 48, 3, 37, 0, 33, 0};
static const uint8_t k_cast_b_by_form[28] = {33, 22, 20, 31, 3, 22, 33, 3, 3, 33, 0, 22, 20, 31,
                                             13, 23, 23, 17, 17, 0, 0, 48, 48, 18, 18, 0, 0, 0};

// The breath's screen offset from the caster by dragon form: a row, then (dx, dy) by facing.
static const uint8_t k_breath_row_by_form[28] = {0, 1, 2, 3, 0, 1, 0, 0, 0, 0, 0, 0, 2, 3,
                                                 4, 0, 0, 6, 6, 0, 0, 5, 5, 0, 0, 0, 0, 0};
// Within a row, facings 0 and 1 share dy and mirror dx, and so do facings 2 and 3. Seven rows
// cover the row numbers 0 to 6 that k_breath_row_by_form holds.
static const int16_t k_breath_offsets[7][4][2] = {
    {{24, -1}, {-24, -1}, {-17, -7}, {17, -7}},
    {{51, -11}, {-51, -11}, {-52, -20}, {52, -20}},
    {{-6, -48}, {6, -48}, {0, -47}, {0, -47}},
    {{28, -2}, {-28, -2}, {-53, -35}, {53, -35}},
    {{27, -8}, {-27, -8}, {-30, -23}, {30, -23}},
    {{33, 11}, {-33, 11}, {-28, -14}, {28, -14}},
    {{10, 0}, {-10, 0}, {-18, -10}, {18, -10}},
};

// Stat-change kind -> stat modifier.
static const uint8_t k_stat_of_kind[4] = {1, 2, 0, 3};

// An enemy is animated through its own player with `enemy_animation`, and `pose` is then ignored.
// A party member takes `pose` through g_current_object, which is put back afterwards so the
// running effect keeps its own object.
void abl_turn_combatant(uint8_t pose, uint8_t enemy_animation) {
    ObjectHead* caster = g_battle_task_owner;
    if (!caster) return;
    if (btl_is_enemy(g_action_actor)) {
        btl_enemy_play_animation_as_current(g_action_actor, enemy_animation);
        return;
    }
    ObjectHead* saved = g_current_object;
    g_current_object = caster;
    // `pose` is the first id of a run ordered by facing: pose 16 with facing 2 gives animation 18.
    fld_set_animation(static_cast<uint8_t>((caster->facing & 7) + pose));
    g_current_object = saved;
}

void abl_caster_set_animation(uint8_t id) {
    ObjectHead* caster = g_battle_task_owner;
    if (!caster) return;
    ObjectHead* saved = g_current_object;
    g_current_object = caster;
    fld_set_animation(id);
    g_current_object = saved;
}

// With no caster the answer is true, so a sequence waiting for the cast pose to end is not held
// up.
bool abl_caster_animation_ended() {
    ObjectHead* caster = g_battle_task_owner;
    if (!caster) return true;
    ObjectHead* saved = g_current_object;
    g_current_object = caster;
    const bool ended = abl_animation_ended();
    g_current_object = saved;
    return ended;
}

// `a` and `b` matter only for a party member, where 0 means no sound. The member branch also
// leaves g_party_member_current pointing at the caster after it returns.
void abl_play_caster_sound(uint8_t a, uint8_t b) {
    const AbilityTarget caster = abl_resolve_target(g_action_actor);
    if (caster.member) {
        g_party_member_current = caster.member;
        // `a` is shifted by one while `b` is passed as it stands: a = 3 plays sound 4, b = 3 plays
        // sound 3.
        if (a) btl_play_member_sound(a + 1);
        if (b) btl_play_member_sound(b);
    } else if (caster.enemy) {
        // With a battle formation the cue comes from the first entry of the enemy's cue table;
        // without one it is worked out from the data number, so enemy_data 5 plays 0x60A.
        if (g_battle_formation)
            btl_play_sound_unless_none(btl_enemy_table_u16(caster.enemy->cue_table, 0));
        else
            sys_play_se(static_cast<uint16_t>(0x600 + 2 * caster.enemy->enemy_data));
    }
}

// The dragon form takes precedence over the character id. `b` only selects the field of the
// enemy's data, as the caller has already picked the matching tables. An index past a table,
// missing enemy data or an unresolved caster gives 0.
static uint8_t cast_param(const uint8_t (&by_character)[12], const uint8_t (&by_form)[28], bool b) {
    const AbilityTarget caster = abl_resolve_target(g_action_actor);
    if (caster.member) {
        if (caster.member->flag_word & MEMBER_DRAGON_FORM)
            return g_dragon_form < 28 ? by_form[g_dragon_form] : 0;
        uint8_t id = caster.member->character.character_id;
        return id < 12 ? by_character[id] : 0;
    }
    if (caster.enemy) {
        const EnemyData* d = btl_enemy_data(caster.enemy->enemy_data);
        return d ? (b ? d->cast_b : d->cast_a) : 0;
    }
    return 0;
}

uint8_t abl_caster_cast_param_a() { return cast_param(k_cast_a_by_character, k_cast_a_by_form, false); }
uint8_t abl_caster_cast_param_b() { return cast_param(k_cast_b_by_character, k_cast_b_by_form, true); }

// The velocity fields carry a screen offset here. Form 2 with facing 2 uses row 2 and gets (0,
// -47); a form of 28 or more falls back to row 0.
void abl_set_velocity_by_form() {
    ObjectHead& o = *g_current_object;
    const int row = g_dragon_form < 28 ? k_breath_row_by_form[g_dragon_form] : 0;
    o.velocity_x = k_breath_offsets[row][o.facing & 3][0];
    o.velocity_z = k_breath_offsets[row][o.facing & 3][1];
}

// The stat rule works on the g_hit_* globals, so they are pointed at the target for one call and
// then restored, which lets this run in the middle of another hit. g_target_stat_copy is not
// restored and keeps the target's stats. True means the change was not resisted.
bool abl_apply_stat_change_to(uint8_t stat, uint8_t combatant) {
    const AbilityTarget target = abl_resolve_target(combatant);
    // A group code names nobody in particular: nothing is changed.
    if (!target.head) return false;
    const uint8_t saved_combatant = g_hit_combatant;
    ObjectHead* saved_record = g_hit_record;
    CombatantAction* saved_result = g_hit_result;
    const CombatantView v = btl_combatant(target.combatant);
    g_hit_combatant = target.combatant;
    g_hit_record = target.head;
    g_hit_result = v.action;
    g_target_stat_copy = *v.stats;
    const bool resisted = btl_apply_ability_stat_change(stat);
    g_hit_combatant = saved_combatant;
    g_hit_record = saved_record;
    g_hit_result = saved_result;
    return !resisted;
}

// The stat change comes before the caption is spawned, so false means only that there was no
// caption task; the change may already have been made. Kind 2 changes stat 0, and a change that
// did not take shows caption 8 instead of the kind.
bool abl_spawn_stat_change_effect(uint8_t kind, uint8_t target) {
    const uint8_t stat = k_stat_of_kind[kind & 3];
    const bool applied = abl_apply_stat_change_to(stat, target);
    BattleTask* caption = abl_spawn_effect_uncounted(72);
    if (!caption) return false;
    task_parameter(caption->head) = applied ? kind : 8;
    task_timer(caption->head) = 1;
    task_counter(caption->head) = 0;
    return true;
}

// The facing is turned when actor and target are on different sides, target bit 0x40 standing for
// the enemies. The exclusive or swaps 0 with 2 and 1 with 3; with no actor record the facing
// counts as 0.
uint8_t abl_side_facing() {
    const ObjectHead* actor = g_action_actor_record;
    const uint8_t facing = actor ? actor->facing : 0;
    const bool at_enemies = (g_battle_target & 0x40) != 0;
    const bool opposite = btl_is_enemy(g_action_actor) ? !at_enemies : at_enemies;
    return opposite ? static_cast<uint8_t>(facing ^ 2) : facing;
}
