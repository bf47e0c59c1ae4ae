// The boss made of several parts (species 63): three body parts that stand with it for the whole
// battle, and the parts it poses for its attacks, hits and casts (effect type 5), which follow
// it on screen and go once it is back at idle.
#include "battle/battle.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/ability_record.h"
#include "battle/scripted/script_tables.h"
#include "battle/species/species.h"
#include "core/data/data_files.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"

namespace {

// Screen offsets of a part from its owner, by pose.
const int8_t k_part_offsets[PART_POSE_COUNT][2] = {
    {-47, 41}, {-60, -73}, {0, 0}, {-60, -73}, {-28, -73}, {-60, -73}, {-60, -73},
};
// Poses 0..2 are the body's own parts; the higher ones come and go with its moves.
constexpr uint8_t FIRST_POSED_PART = 3;
constexpr uint8_t BODY_LAYER = 6;

// Raised to 1 when a pose is set, together with g_battle_script_timer. The to-idle, attack and
// cast states lower it again in their next sub-state.
uint8_t& children() { return sp_head().parameter; }

// The pose number is kept as the task's state, where btl_enemy_fx_5 uses it to index the pose
// table and the offsets. The owner is always the first enemy.
void spawn_part(uint8_t pose, uint8_t layer) {
    EnemyCombatant& body = g_enemy_combatants[0];
    BattleTask* t = sp_spawn_effect(5, &body.head, &body.head);
    if (!t) return;  // a part that finds no slot is not shown
    task_state(t->head) = pose;
    task_timer(t->head) = 0;
    t->head.layer = layer;
}

void pose_part(uint8_t pose, uint8_t layer, uint8_t timer) {
    spawn_part(pose, layer);
    children() = 1;
    // Set even when no slot was found for the part. Nothing in this file counts it down; it serves
    // as a number for the current pose, which the cast state reads back to choose its sound.
    g_battle_script_timer = timer;
}

bool ability_lacks_pose_flag() {
    // The action kind is tested first, so the ability record is only looked up when an ability is
    // being used. Any other action gives false.
    return g_action_kind == ACTION_ABILITY && !(btl_ability_record(g_ability_current)->usage & 0x4);
}

}  // namespace

void btl_species_63_start() {
    EnemyCombatant& e = sp_self();
    g_battle_script_timer = 0;
    e.animation_table = built_in_table(63);
    e.cue_table = built_in_table(TABLE_CUES + 63);
    e.callback = 0;
    e.flags |= 0x8;
    e.head.layer = BODY_LAYER;
    btl_enemy_play_animation(0);
    // These three outlast the move to ENEMY_TO_IDLE below, because btl_enemy_fx_5 drops only poses
    // from FIRST_POSED_PART up in that state.
    for (uint8_t part = 0; part < FIRST_POSED_PART; part++) spawn_part(part, BODY_LAYER);
    sys_start_palette_cycle(&e.head, btl_script_cycle_lists(1));
    btl_enemy_set_state(e, ENEMY_TO_IDLE);
}

// Takes two calls. While the enemy is in this state, the part tasks for poses 3 and up see it and
// free themselves.
void btl_species_63_to_idle() {
    EnemyCombatant& e = sp_self();
    if (enemy_sub_state(e.head) == 0) {
        children() = 1;
        g_battle_script_timer = 0;
        btl_enemy_play_animation(0);
        sp_animate();
        sp_next();
        return;
    }
    children() = 0;
    sp_animate();
    btl_enemy_set_state(e, ENEMY_IDLE);
}

void btl_species_63_attack() {
    ObjectHead& h = sp_head();
    if (enemy_sub_state(h) == 0) {
        pose_part(4, 2, 2);
        enemy_timer_a(h) = sp_wind_up();
        sp_next();
        return;
    }
    children() = 0;
    // A wind-up of 3 returns twice and goes on at the third call; a wind-up of 0 goes on at once.
    // The cue and the change to the swing share that call.
    if (enemy_timer_a(h) > 0 && --enemy_timer_a(h) > 0) return;
    sp_play_cue(0);
    btl_enemy_set_state(sp_self(), ENEMY_ATTACK_SWING);
}

void btl_species_63_swing() {
    if (enemy_sub_state(sp_head()) == 0) {
        btl_mark_targets_hit(g_battle_target);
        sp_next();
        return;
    }
    sp_animate();
    sp_action_finished();
}

void btl_species_63_hit() {
    EnemyCombatant& e = sp_self();
    switch (enemy_sub_state(e.head)) {
    case ENEMY_HIT_BEGIN:
        if (ability_lacks_pose_flag()) pose_part(5, 4, 4);
        btl_enemy_state_hit_reaction();
        break;
    case ENEMY_HIT_DEFEAT:
        sp_animate_once();
        btl_enemy_defeated();
        sys_stop_object_palette_cycles(&e.head);
        e.condition |= COND_IDLE_STOPPED;
        // The defeated boss stays in view. follow_owner copies these flags to every part, so a
        // hidden body would hide its parts as well.
        e.head.flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
        btl_enemy_set_state(e, ENEMY_TO_IDLE);
        break;
    default:
        btl_enemy_state_hit_reaction();
        break;
    }
}

void btl_species_63_cast() {
    EnemyCombatant& e = sp_self();
    ObjectHead& h = e.head;
    switch (enemy_sub_state(h)) {
    case 0: {
        // The whole first step waits for loading to finish, and nothing has been changed before
        // this point, so it can be repeated freely.
        if (!sys_poll_load_done()) break;
        if (e.action.kind == ACTION_ABILITY && g_battle_formation != 0) {
            if (btl_play_cast_voice(g_cast_ability, static_cast<uint8_t>(e.species + 32)))
                g_battle_script_timer = 0;
            else
                enemy_timer_a(h) = 30;
        }
        // Abilities with this bit go straight to the release, with no cast pose and no part.
        if (sp_ability_flag_byte() & 0x08) {
            btl_enemy_set_state(e, ENEMY_RELEASE);
            break;
        }
        enemy_timer_a(h) = sp_cast_pose();
        switch (g_ability_current) {
        case 58: pose_part(5, 4, 7); btl_enemy_play_animation(10); break;
        case 129: pose_part(6, 4, 6); btl_enemy_play_animation(10); break;
        case 130: pose_part(3, 4, 5); btl_enemy_play_animation(6); break;
        default: pose_part(3, 4, 3); btl_enemy_play_animation(10); break;
        }
        sp_next();
        break;
    }
    case 1:
        children() = 0;
        if (enemy_timer_a(h) == 0) {
            // Numbers 3 and 5 are the ones given with pose 3, for ability 130 and the default
            // case. Abilities 58 and 129 set 7 and 6 and stay silent here.
            if (g_battle_script_timer == 3 || g_battle_script_timer == 5) sys_play_sound_effect(0x602);
            sp_next();
        } else {
            enemy_timer_a(h)--;
        }
        break;
    case 2:
        if (sp_animate_once()) btl_enemy_set_state(e, ENEMY_RELEASE);
        break;
    default:
        break;
    }
}

namespace {

// Ability 129 closes with the table's part poses, each held for its frames.
void closing_poses() {
    ObjectHead& h = sp_head();
    const BattleScriptTable& t = g_battle_script_table;
    // Sub-state 3 is the first pose, 4 the second. Callers must not come here below 3, where the
    // unsigned result would wrap to a huge number and end the action at once.
    const unsigned n = enemy_sub_state(h) - 3u;
    if (n >= t.closing_pose_count || n >= CLOSING_POSE_COUNT) {
        btl_enemy_act_done();
        return;
    }
    const ClosingPose& p = t.closing_poses[n];
    // Timer B marks the pose as already set up, so its part is spawned once and not on each frame
    // of the hold. It is cleared before moving on so that the next pose gets its own setup.
    if (enemy_timer_b(h) == 0) {
        pose_part(p.pose, p.layer, p.timer);
        enemy_timer_a(h) = p.frames;
        enemy_timer_b(h) = 1;
    }
    if (!sp_count_down(enemy_timer_a(h))) return;
    enemy_timer_b(h) = 0;
    sp_next();
}

}  // namespace

void btl_species_63_release() {
    EnemyCombatant& e = sp_self();
    ObjectHead& h = e.head;
    switch (enemy_sub_state(h)) {
    case 0:
        sp_animate_once();
        sp_next();
        break;
    case 1:
        // The cost must be taken before the action kind is cleared below, as only abilities pay
        // it.
        if (e.action.kind == ACTION_ABILITY) e.ap = static_cast<uint16_t>(e.ap - g_ability_cost);
        g_battle_flags |= BF_RELEASE;
        e.action.kind = 0;
        sp_next();
        break;
    case 2:
        if (!(sp_ability_flag_byte() & 0x08)) sp_animate_once();
        break;
    default:
        closing_poses();
        // Leaves before the done check. With the flag still raised, that check would put the
        // sub-state back to 3 every frame and the poses would never advance.
        return;
    }
    if (!(g_battle_flags & BF_ACTION_DONE)) return;
    if (g_ability_current != 129) {
        btl_enemy_act_done();
        return;
    }
    children() = 1;
    g_battle_script_timer = 8;
    enemy_sub_state(h) = 3;
    enemy_timer_b(h) = 0;
}

// ---- the part task

namespace {

ObjectHead& part() { return g_battle_task_current->head; }

// The scale is 16.16: 0x10000 keeps the offset as it is, and -60 at 0x8000 comes to -30.
int16_t scaled_offset(int8_t offset, int32_t scale) { return btl_fixed_ceil(offset * scale, offset); }

// Runs on every frame of the part, so tint, blending, depth, scale and hiding of the body carry
// over to its parts at once.
void follow_owner(const ObjectHead& o, const PartPose& pose, uint8_t n) {
    ObjectHead& h = part();
    h.flags = static_cast<uint8_t>(o.flags | OBJ_ACTIVE);
    task_scale_mode(h) = o.model_flag;
    h.scale_x = o.scale_x;
    h.scale_y = o.scale_y;
    h.colour_table = o.colour_table;
    // Mirroring is an exclusive or: a mirrored pose on a mirrored body comes out unmirrored.
    h.variant = static_cast<uint8_t>((o.variant != 0) != (pose.mirror != 0));
    h.depth = o.depth;
    h.blend_mode = o.blend_mode;
    h.colour_r = o.colour_r;
    h.colour_g = o.colour_g;
    h.colour_b = o.colour_b;
    // Only model flag 2 scales the offsets; otherwise the parts keep their full distance, whatever
    // scale the owner holds.
    const bool scaled = o.model_flag == 2;
    h.screen_x = static_cast<int16_t>(o.screen_x + scaled_offset(k_part_offsets[n][0], scaled ? o.scale_x : 0x10000));
    h.screen_y = static_cast<int16_t>(o.screen_y + scaled_offset(k_part_offsets[n][1], scaled ? o.scale_y : 0x10000));
}

}  // namespace

void btl_enemy_fx_5() {
    ObjectHead& h = part();
    ObjectHead* o = g_battle_task_owner;
    const uint8_t n = task_state(h);
    // The order matters: the owner is tested before it is read, and the pose number is checked
    // before it indexes the table below.
    if (!o || !(o->flags & OBJ_ACTIVE) || n >= PART_POSE_COUNT || (n >= FIRST_POSED_PART && enemy_state(*o) == ENEMY_TO_IDLE)) {
        btl_task_free_current();
        return;
    }
    const PartPose& pose = g_battle_script_table.part_poses[n];
    switch (task_sub_state(h)) {
    // Setup is spread over calls: the sheet first, the animation on the next, and frames advance
    // from the third. The part is placed and queued in each of them.
    case 0:
        fld_set_sprite_sheet(pose.sprite_sheet);
        h.draw_flags = static_cast<uint8_t>(pose.draw_flags | DRAW_SCREEN_SPACE);
        h.scale_x = h.scale_y = 0x10000;
        task_scale_mode(h) = 0;
        task_sub_state(h) = 1;
        break;
    case 1:
        fld_set_animation(pose.animation);
        task_sub_state(h) = 2;
        break;
    default:
        if (pose.loop)
            fld_advance_animation();
        else
            fld_advance_animation_once();
        break;
    }
    follow_owner(*o, pose, n);
    fld_queue_sprite();
}
