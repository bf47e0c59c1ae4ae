// Attacks of their own: species 33's swing, the bouncing projectile of species 34 (effect type
// 2), the clone leap of species 40 (type 6), the charge of species 44 and 51 with their casting
// auras (types 3 and 4) and the lunge of species 59 (type 7).
//
// Heights are 16.16 words; the moves' heights, speeds and gravities are whole height units.
// A move whose effect task cannot be spawned (the pool is full) still finishes its action: where
// the task would have carried the hit, the targets are marked at once.
#include "abilities/ability_helpers.h"
#include "battle/flow/battle_tasks.h"
#include "battle/scripted/script_tables.h"
#include "battle/species/species.h"
#include "core/media/sound_driver.h"
#include "field/actors/view.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/random.h"

namespace {

constexpr int32_t UNIT = BTL_HEIGHT_UNIT;

ObjectHead& task() { return g_battle_task_current->head; }
EnemyCombatant* owner_enemy() {
    ObjectHead* o = g_battle_task_owner;
    // Enemy ids start at 3, so id 4 gives g_enemy_combatants[1]. An owner that is not an enemy
    // gives null, and callers must test for it.
    const uint8_t id = btl_combatant_id_of(o);
    return btl_is_enemy(id) ? &g_enemy_combatants[id - 3] : nullptr;
}

// Runs `fn` with the task's owner enemy as the current enemy and object.
template <typename Fn>
void as_owner(EnemyCombatant& e, Fn fn) {
    // The sp_ and btl_enemy_ helpers work on the current enemy and object, so both globals are
    // swapped together and put back once `fn` returns.
    ObjectHead* saved_object = g_current_object;
    EnemyCombatant* saved_enemy = g_enemy_current;
    g_current_object = &e.head;
    g_enemy_current = &e;
    fn();
    g_current_object = saved_object;
    g_enemy_current = saved_enemy;
}

// Timer A counts the wind-up down; the attack cue sounds when it runs out.
void wind_up_step() {
    uint8_t& a = enemy_timer_a(sp_head());
    // At 0 the cue has sounded already, or there was no wind-up. Without this return the byte
    // would wrap to 255 and the cue would come again. From 3, the third call plays it.
    if (a == 0) return;
    if (--a == 0) sp_play_cue(0);
}

void critical_flash_for(ObjectHead& owner) {
    const uint8_t slot = btl_task_spawn(TASK_SPRITE, 2);
    if (slot != TASK_NONE) g_battle_tasks[slot].owner = btl_owner_code(&owner);
}

}  // namespace

// ---- species 33

void btl_species_33_to_idle() {
    EnemyCombatant& e = sp_self();
    // Work 0x08 picks animation 12; 0x28 has bit 0x20 as well and falls through to the guarding or
    // standing animation.
    if ((g_battle_script_work & 0x8) && !(g_battle_script_work & 0x20))
        sp_select_animation(12);
    else
        btl_enemy_play_animation((e.condition & COND_GUARDING) ? 8 : 0);
    sp_animate();
    enemy_state(e.head) = ENEMY_IDLE;
}

// Sub-state 0 animates until timer A has run out and then sounds the cue. The next sub-state plays
// the animation to its end, and only there does the hit land.
void btl_species_33_swing() {
    ObjectHead& h = sp_head();
    if (enemy_sub_state(h) == 0) {
        sp_animate();
        if (!sp_count_down(enemy_timer_a(h))) return;
        sp_play_cue(0);
        sp_next();
        return;
    }
    if (!sp_animate()) return;
    btl_mark_targets_hit(g_battle_target);
    // The two low bits run from 0 to 3, so one swing in four is critical. The roll is made here,
    // while the other attacks in this file leave it to btl_enemy_critical_roll.
    if ((plat_rand() & 3) == 0) {
        g_battle_flags |= BF_CRITICAL;
        g_battle_script_work |= 0x10;
        critical_flash_for(h);
    }
    sp_action_finished();
}

// ---- species 34: the bouncing projectile and its marker

namespace {

// Heights above the ground in whole units: where the fall turns, where the rise turns, and how
// high the projectile must climb to be gone. LEAVE_HEIGHT is also how far above its owner it
// starts.
constexpr int32_t BOUNCE_LOW = 0x200, BOUNCE_HIGH = 0x400, LEAVE_HEIGHT = 0x1000;
constexpr uint16_t PROJECTILE_SHEET = 0x15C;

int32_t& gravity() { return task().work_word; }
uint8_t& bounces() { return task_counter(task()); }
int32_t ground_at(const ObjectHead& h) { return btl_ground_height_word(h.x, h.z); }
// The old velocity moves the object before gravity changes it. Starting from rest with gravity
// -32, the first call moves nothing, the second drops 32 units and the third 64.
void fly() {
    ObjectHead& h = task();
    h.height += h.vertical_velocity * UNIT;
    h.vertical_velocity += gravity();
}

void projectile_start() {
    ObjectHead& h = task();
    const ObjectHead* o = g_battle_task_owner;
    h.draw_flags = 0;
    h.variant = 0;
    task_scale_mode(h) = 0;
    h.layer = 2;
    fld_set_sprite_sheet(PROJECTILE_SHEET);
    fld_set_animation(4);
    if (o) {
        h.x = o->x + 7;
        h.z = o->z;
        h.height = o->height + LEAVE_HEIGHT * UNIT;
    }
    h.vertical_velocity = 0;
    gravity() = -32;
    // Counted down at each touch of the floor. Touches one to six send the projectile up to bounce
    // again; the seventh finds 0 and sends it away.
    bounces() = 6;
    // The marker only shows where it will land: without a free slot the projectile flies alone.
    const uint8_t slot = btl_task_spawn(TASK_ENEMY_FX, 2);
    if (slot != TASK_NONE) {
        BattleTask& m = g_battle_tasks[slot];
        // The marker has the same effect type as the projectile, and only state 1 tells
        // btl_enemy_fx_2 to run it as a marker. Its owner is the projectile task, not the enemy.
        task_state(m.head) = 1;
        task_sub_state(m.head) = 0;
        m.owner = btl_owner_code(&h);
    }
    task_sub_state(h) = 1;
}

void projectile_fall() {
    ObjectHead& h = task();
    fly();
    const int32_t floor = ground_at(h) + BOUNCE_LOW * UNIT;
    if (h.height >= floor) return;
    h.height = floor;
    h.vertical_velocity = 0;
    // A bounce has no starting speed: positive gravity lifts the projectile from rest. On level
    // ground the rise adds 0, 64, 128, 192 and 256 units, so the fifth frame passes the 0x200
    // between the two turning heights and is clamped to the top.
    gravity() = 64;
    sys_play_sound_effect(0x600);
    if (bounces() != 0) {
        bounces()--;
        task_sub_state(h) = 2;
    } else {
        task_sub_state(h) = 3;
    }
}

void projectile_rise() {
    ObjectHead& h = task();
    fly();
    const int32_t top = ground_at(h) + BOUNCE_HIGH * UNIT;
    if (h.height <= top) return;
    h.height = top;
    h.vertical_velocity = 0;
    gravity() = -64;
    task_sub_state(h) = 1;
}

void projectile_leave() {
    ObjectHead& h = task();
    fly();
    if (h.height <= ground_at(h) + LEAVE_HEIGHT * UNIT) return;
    // This ends the wait of btl_species_34_attack, which does nothing in sub-state 2 until the
    // state changes. The swing state then marks the party as hit.
    if (EnemyCombatant* e = owner_enemy()) btl_enemy_set_state(*e, ENEMY_ATTACK_SWING);
    btl_task_free_current();
}

const BattleTaskFn k_projectile_steps[] = {
    projectile_start,  // 0
    projectile_fall,   // 1
    projectile_rise,   // 2
    projectile_leave,  // 3
};

void projectile() {
    dispatch(k_projectile_steps, task_sub_state(task()));
    // projectile_leave may have freed the task during the dispatch, and a freed task must not be
    // animated or queued for drawing.
    if (!(task().flags & OBJ_ACTIVE)) return;
    fld_advance_animation();
    fld_queue_sprite();
}

// The marker follows its projectile on the ground while the projectile is in use.
void marker() {
    ObjectHead& h = task();
    ObjectHead* p = g_battle_task_owner;
    // The projectile's slot can be taken by another task once it is free, so an active owner is
    // not enough. Category, type and state 0 must also match, or the marker would follow a
    // stranger.
    const bool flying = p && (p->flags & OBJ_ACTIVE) && task_category(*p) == TASK_ENEMY_FX && task_type(*p) == 2 &&
                        task_state(*p) == 0;
    if (!flying) {
        btl_task_free_current();
        return;
    }
    if (task_sub_state(h) == 0) {
        fld_set_sprite_sheet(PROJECTILE_SHEET);
        fld_set_animation(6);
        h.layer = 2;
        task_sub_state(h) = 1;
    }
    h.x = p->x;
    h.z = p->z;
    h.height = ground_at(h);
    fld_advance_animation();
    fld_queue_sprite();
}

}  // namespace

void btl_enemy_fx_2() {
    if (task_state(task()) == 0)
        projectile();
    else
        marker();
}

void btl_species_34_attack() {
    EnemyCombatant& e = sp_self();
    ObjectHead& h = e.head;
    switch (enemy_sub_state(h)) {
    case 0:
        enemy_timer_a(h) = sp_wind_up();
        btl_enemy_play_animation(2);
        sp_next();
        break;
    case 1: {
        wind_up_step();
        // The end of the animation, not the wind-up timer, decides when the projectile is spawned;
        // the timer only places the cue.
        if (!sp_animate()) break;
        BattleTask* t = sp_spawn_effect(2, nullptr, &h);
        if (!t) {
            btl_enemy_set_state(e, ENEMY_ATTACK_SWING);  // no projectile: the party is hit at once
            break;
        }
        sp_next();
        break;
    }
    default:
        break;
    }
}

void btl_species_34_swing() {
    ObjectHead& h = sp_head();
    if (enemy_sub_state(h) == 0) {
        btl_enemy_play_animation(2);
        // The attack strikes the whole party whatever target was chosen, so the shared target is
        // overwritten before the hit is marked.
        g_battle_target = TARGET_PARTY;
        btl_mark_targets_hit(TARGET_PARTY);
        sp_next();
        return;
    }
    if (!sp_animate()) return;
    g_battle_flags |= BF_ACTION_DONE;
    btl_enemy_critical_roll();
    btl_enemy_act_done();
}

// ---- species 40: the clone leap

namespace {

constexpr int32_t CLONE_OFFSET_UNIT = 0x2000;  // 1/8 cell

// Shares the work word with gravity(). That works because the height is last read in clone_rise
// and gravity is first written in clone_strike; the two uses must not overlap.
int32_t& target_height() { return task().work_word; }

void clone_start() {
    ObjectHead& h = task();
    target_height() = h.height + 0x400 * UNIT;
    fld_set_animation(2);
    // Replaces the slot number that btl_species_40_attack stored in this byte. From here it counts
    // down over the dive and gives each after-image its shade.
    task_children(h) = 16;
    task_sub_state(h)++;
}

void clone_crouch() {
    ObjectHead& h = task();
    if (!fld_advance_animation_once()) return;
    fld_set_animation(3);
    task_sub_state(h)++;
}

void clone_rise() {
    ObjectHead& h = task();
    // The climb is 0x400 units at 0x100 a frame, so the fourth call reaches the target height. The
    // clone then jumps straight to its place beside the view target.
    h.height += 0x100 * UNIT;
    if (h.height < target_height()) return;
    h.height = target_height();
    // The offsets are in eighths of a cell, chosen by battle facing: an entry of 8 would give
    // 0x10000, one whole cell.
    const int8_t* offset = g_battle_script_table.clone_offsets[g_battle_facing & 3];
    int32_t dx = offset[0] * CLONE_OFFSET_UNIT, dz = offset[1] * CLONE_OFFSET_UNIT;
    if (btl_is_party(g_battle_target)) {
        dx = -dx;  // the far side: turned round
        dz = -dz;
        // Flipping bit 1 turns the facing by half a circle: 0 and 2 change places, as do 1 and 3.
        h.facing ^= 2;
    }
    h.x = g_view_target_x + dx;
    h.z = g_view_target_z + dz;
    fld_set_animation(4);
    task_sub_state(h)++;
}

void clone_dive() {
    ObjectHead& h = task();
    const uint8_t children = task_children(h);
    const uint8_t slot = btl_task_spawn(TASK_ENEMY_FX, 6);
    if (slot != TASK_NONE) {
        BattleTask& a = g_battle_tasks[slot];
        // Copies position, sheet and current frame, so the image stays where the clone was. The
        // state must be set after the copy, which also brings the clone's own state 0 and
        // sub-state 3; left so, the copy would dive too.
        a.head = h;
        task_state(a.head) = 1;
        task_sub_state(a.head) = 0;
        task_children(a.head) = children;
        a.owner = btl_owner_code(&h);
    }
    // Stops at 0, since the dive has no fixed length and the byte would otherwise wrap.
    if (children > 0) task_children(h) = static_cast<uint8_t>(children - 1);
    ObjectHead* target = g_battle_target_record;
    abl_move_toward_object(target, 0x50);
    // The dive repeats each frame, leaving one image at a time, until the target is within the
    // cube. The hit is marked at that contact, before the strike animation plays.
    if (!abl_object_in_cube(target, 0x10000)) return;
    fld_set_animation(5);
    btl_mark_targets_hit(g_battle_target);
    task_sub_state(h)++;
}

void clone_strike() {
    ObjectHead& h = task();
    if (!fld_advance_animation_once()) return;
    // It springs back the way it came.
    h.velocity_x = -h.velocity_x;
    h.velocity_z = -h.velocity_z;
    h.vertical_velocity = 0x40;
    gravity() = -0x10;
    task_sub_state(h)++;
}

void clone_return() {
    ObjectHead& h = task();
    h.x += h.velocity_x;
    h.z += h.velocity_z;
    h.height += h.vertical_velocity * UNIT;
    h.vertical_velocity += gravity();
    // The test is for equality, so the start speed and gravity must meet it exactly: from 0x40 in
    // steps of -0x10, the velocity is -0x40 after eight frames. Values that step over it would
    // keep the clone flying.
    if (h.vertical_velocity == -0x40) task_sub_state(h)++;
}

void clone_end() {
    if (EnemyCombatant* e = owner_enemy()) {
        // Showing the owner again is also the signal that btl_species_40_attack waits for in its
        // last sub-state.
        e->head.flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
        as_owner(*e, [] { btl_enemy_play_animation(0); });
    }
    btl_task_free_current();
}

// The clone's steps, by sub-state of its state 0 (state 1 is an after-image).
const BattleTaskFn k_clone_steps[] = {
    clone_start,   // 0
    clone_crouch,  // 1
    clone_rise,    // 2
    clone_dive,    // 3
    clone_strike,  // 4
    clone_return,  // 5
    clone_end,     // 6
};

// An after-image fades out over 8 frames, darker the later it was left.
void after_image() {
    ObjectHead& h = task();
    if (task_sub_state(h) == 0) {
        h.flags |= OBJ_SEMI_TRANSPARENT;
        h.blend_mode = 3;
        // The product is cut to a byte: a count of 16 gives -256, stored as 0, 15 gives 16 and 1
        // gives 240.
        h.colour_r = h.colour_g = h.colour_b = static_cast<uint8_t>(-16 * task_children(h));
        task_timer(h) = 8;
        task_sub_state(h) = 1;
    }
    if (sp_count_down(task_timer(h))) {
        btl_task_free_current();
        return;
    }
    fld_queue_sprite();
}

}  // namespace

void btl_enemy_fx_6() {
    ObjectHead& h = task();
    if (task_state(h) == 1) {
        after_image();
        return;
    }
    dispatch(k_clone_steps, task_sub_state(h));
    if (h.flags & OBJ_ACTIVE) fld_queue_sprite();
}

void btl_species_40_attack() {
    EnemyCombatant& e = sp_self();
    ObjectHead& h = e.head;
    switch (enemy_sub_state(h)) {
    case 0: {
        BattleTask* t = sp_spawn_effect(6, &h, &h);
        if (!t) {
            // No clone to leap: the target is hit where it stands.
            btl_mark_targets_hit(g_battle_target);
            g_battle_flags |= BF_ACTION_DONE;
            btl_enemy_critical_roll();
            btl_enemy_act_done();
            break;
        }
        const uint8_t slot = static_cast<uint8_t>(t - g_battle_tasks);
        task_children(t->head) = slot;
        enemy_timer_a(h) = slot;
        enemy_timer_b(h) = 16;
        // The enemy itself never moves. It is hidden while the clone acts in its place, which is
        // why clone_return need not end exactly where the leap began.
        h.flags |= OBJ_HIDDEN;
        sp_next();
        break;
    }
    case 1:
        // The two cues are timed from the spawn by timer B, independent of the step the clone has
        // reached.
        if (!sp_count_down(enemy_timer_b(h))) break;
        sp_play_cue(0);
        sp_play_cue(2);
        sp_next();
        break;
    default:
        if (h.flags & OBJ_HIDDEN) break;
        g_battle_flags |= BF_ACTION_DONE;
        btl_enemy_critical_roll();
        btl_enemy_act_done();
        break;
    }
}

// ---- species 44 and 51: the charge and the casting aura

void btl_species_charge_attack() {
    ObjectHead& h = sp_head();
    if (enemy_sub_state(h) == 0) {
        enemy_timer_a(h) = sp_wind_up();
        btl_enemy_play_animation(2);
        sp_animate();
        // The carrier field holds the x to reach. At 0x4000 a frame the 0x30000 takes twelve
        // frames, and the distance must stay a multiple of the speed because arrival is tested for
        // equality.
        h.carrier = h.x + 0x30000;
        h.velocity_x = 0x4000;
        sp_next();
        return;
    }
    wind_up_step();
    h.x += h.velocity_x;
    if (h.x != h.carrier) return;
    btl_mark_targets_hit(g_battle_target);
    btl_enemy_critical_roll();
    // Turns the goal back into the starting x. btl_species_charge_return relies on this and on
    // velocity_x being unchanged, stepping back twelve frames to the exact place.
    h.carrier -= 0x30000;
    btl_enemy_set_state(sp_self(), ENEMY_ATTACK_SWING);
}

void btl_species_charge_return() {
    ObjectHead& h = sp_head();
    if (enemy_sub_state(h) == 0) {
        h.x -= h.velocity_x;
        if (h.x == h.carrier) sp_next();
        return;
    }
    sp_animate();
    sp_action_finished();
}

namespace {

// An aura spawns once, on the frame the cast pose's timer has run out.
void spawn_aura(uint8_t type) {
    ObjectHead& h = sp_head();
    // Must be called every frame of the cast. The single spawn depends on the cast state leaving
    // sub-state 1 once timer A is 0; if it stayed, an aura would be added each frame.
    if (enemy_state(h) != ENEMY_CAST || enemy_sub_state(h) != 1 || enemy_timer_a(h) != 0) return;
    BattleTask* t = sp_spawn_effect(type, &h, &h);
    if (!t) return;
    task_timer(t->head) = 0;
    t->head.layer = 3;
}

void aura(uint8_t animation, bool delayed_sound) {
    ObjectHead& h = task();
    switch (task_sub_state(h)) {
    case 0: {
        task_children(h) = 0;
        task_timer(h) = 0;
        if (delayed_sound) {
            const EnemyCombatant* e = owner_enemy();
            const EnemyData* d = e ? btl_enemy_data(e->enemy_data) : nullptr;
            // Without enemy data the delay is 0, and the sound is then never played, because the
            // countdown below only acts on a timer above 0. A delay of 3 sounds on the third frame
            // of sub-state 1.
            task_timer(h) = d ? d->cast_a : 0;
        }
        fld_set_animation(animation);
        task_sub_state(h) = 1;
        break;
    }
    case 1:
        if (delayed_sound && task_timer(h) > 0 && --task_timer(h) == 0) sys_play_sound_effect(0x603);
        // The aura is still drawn on the frame that sees the action done, and is freed on the
        // next.
        if (g_battle_flags & BF_ACTION_DONE) task_sub_state(h) = 2;
        break;
    default:
        btl_task_free_current();
        return;
    }
    fld_advance_animation();
    h.draw_flags |= DRAW_SCREEN_SPACE;
    fld_queue_sprite();
}

}  // namespace

void btl_species_casting_aura() { spawn_aura(3); }
void btl_species_casting_aura_60() { spawn_aura(4); }
void btl_enemy_fx_3() { aura(1, false); }
void btl_enemy_fx_4() { aura(4, true); }

// ---- species 59: the lunge

namespace {

void lunge_start() {
    ObjectHead& h = task();
    // The sound delay is read from the first enemy's data, not from the task owner's.
    const EnemyData* d = btl_enemy_data(g_enemy_combatants[0].enemy_data);
    task_timer(h) = d ? d->cast_a : 0;
    task_counter(h) = 45;
    if (ObjectHead* o = g_battle_task_owner) {
        o->draw_flags |= DRAW_SCREEN_SPACE;
        o->screen_x = static_cast<int16_t>(o->screen_x + 48);
        o->screen_y = static_cast<int16_t>(o->screen_y - 16);
        o->layer = 2;
        ObjectHead* saved = g_current_object;
        // sp_select_animation works on the current object, so the owner stands in for the task
        // during the call. lunge_hold and lunge_back swap it in the same way.
        g_current_object = o;
        sp_select_animation(2);
        g_current_object = saved;
    }
    task_state(h)++;
}

void lunge_hold() {
    ObjectHead& h = task();
    if (ObjectHead* o = g_battle_task_owner) {
        ObjectHead* saved = g_current_object;
        g_current_object = o;
        fld_advance_animation_once();
        g_current_object = saved;
    }
    if (task_timer(h) > 0 && --task_timer(h) == 0) sys_play_sound_effect(0x601);
    if (!sp_count_down(task_counter(h))) return;
    // After the 45-count hold, the enemy moves to its swing state and the targets are marked in
    // the same frame. The task lives on to play the owner's animation out.
    if (EnemyCombatant* e = owner_enemy()) btl_enemy_set_state(*e, ENEMY_ATTACK_SWING);
    btl_mark_targets_hit(g_battle_target);
    task_state(h)++;
}

void lunge_back() {
    ObjectHead* o = g_battle_task_owner;
    if (!o) {
        task_state(task())++;
        return;
    }
    ObjectHead* saved = g_current_object;
    g_current_object = o;
    const bool ended = fld_advance_animation_once();
    if (ended) fld_set_animation(0);
    g_current_object = saved;
    if (!ended) return;
    // Reached only when the owner's animation has ended; until then it stays in screen space on
    // the lunge's layer 2.
    o->draw_flags &= static_cast<uint8_t>(~DRAW_SCREEN_SPACE);
    o->layer = 4;
    task_state(task())++;
}

// Indexed by the task's state, unlike effect types 2 and 6, where the state picks a role and the
// sub-state picks the step.
const BattleTaskFn k_lunge_states[] = {
    lunge_start,       // 0
    lunge_hold,        // 1
    lunge_back,        // 2
    btl_task_finish,   // 3
};

}  // namespace

void btl_enemy_fx_7() { dispatch(k_lunge_states, task_state(task())); }

void btl_species_59_attack() {
    EnemyCombatant& e = sp_self();
    // After the first call the enemy only waits: the lunge task counts the hold and changes the
    // enemy's state itself.
    if (enemy_sub_state(e.head) != 0) return;
    enemy_timer_a(e.head) = sp_wind_up();
    if (!sp_spawn_effect(7, nullptr, &e.head)) {
        btl_mark_targets_hit(g_battle_target);
        sp_action_finished();
        return;
    }
    sp_next();
}

void btl_species_59_swing() {
    // Nothing is struck here, since lunge_hold has marked the targets. The state only waits for
    // the done flag, which it does not raise itself.
    if (!(g_battle_flags & BF_ACTION_DONE)) return;
    btl_enemy_critical_roll();
    btl_enemy_act_done();
}
