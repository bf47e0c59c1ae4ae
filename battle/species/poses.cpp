// States several species replace alike: the condition-pose change of species 4, 7 and 8, the
// entrance by pose, and the two ways of leaving the battle (a jump, walking off).
#include "battle/species/species.h"
#include "core/media/sound_driver.h"
#include "field/actors/field_actor.h"
#include "field/map/cell_objects.h"
#include "field/objects/animation.h"
#include "field/script/move_script.h"

namespace {

// Cells whose switchable records species 7 turns on.
constexpr int32_t POSE_CELL_X = 99, POSE_CELL_Z = 20;

void stand_again(int32_t dx, int32_t dz, uint8_t table, uint8_t mirror, uint8_t animation) {
    ObjectHead& h = sp_head();
    h.x += dx;
    h.z += dz;
    h.height = btl_ground_height_word(h.x, h.z);
    sp_self().animation_table = built_in_table(table);
    h.variant = mirror;
    fld_set_animation(animation);
}

void pose_begin(unsigned entry) {
    btl_enemy_play_animation(4);
    if (entry == 4) enemy_timer_a(sp_head()) = 60;
    if (entry == 8) g_battle_script_timer = 60;
    if (entry == 7) fld_cell_state_on(POSE_CELL_X, POSE_CELL_Z);
    sp_next();
}

// Species 8 counts the shared timer down; species 7 changes once it has run out.
bool pose_count_ended(unsigned entry) {
    if (entry == 4) return sp_count_down(enemy_timer_a(sp_head()));
    if (entry == 8) {
        if (g_battle_script_timer > 0) g_battle_script_timer--;
        return g_battle_script_timer == 0;
    }
    return g_battle_script_timer == 0;
}

void pose_change(unsigned entry) {
    if (!pose_count_ended(entry)) return;
    fld_set_sprite_sheet(0x5F);
    switch (entry) {
    case 4:
        if (g_battle_formation == 5)
            stand_again(0, 0x18000, TABLE_POSED_1, 0, 1);
        else
            stand_again(0x18000, 0, TABLE_POSED_1, 1, 1);
        g_battle_over |= 0x04;
        g_battle_script_work = static_cast<uint8_t>(g_battle_script_work | (1u << sp_id()));
        break;
    case 7:
        stand_again(0, 0x8000, TABLE_POSED_1, 0, 1);
        g_battle_over |= 0x04;
        fld_cell_state_on(POSE_CELL_X + 1, POSE_CELL_Z);
        break;
    default:
        stand_again(0, 0x8000, TABLE_POSED_0, 0, 0);
        break;
    }
    sp_next();
}

}  // namespace

void btl_species_pose_change() {
    const unsigned entry = btl_species_entry(sp_self());
    switch (enemy_sub_state(sp_head())) {
    case 0: pose_begin(entry); break;
    case 1: pose_change(entry); break;
    default: sp_animate(); break;
    }
}

void btl_species_entrance_by_pose() {
    if (sp_animate_once()) btl_enemy_set_state(sp_self(), ENEMY_TO_IDLE);
}

void btl_species_leave_by_jump() {
    EnemyCombatant& e = sp_self();
    const unsigned entry = btl_species_entry(e);
    if (enemy_sub_state(e.head) == 0) {
        btl_enemy_play_animation(entry == 40 ? 0 : 6);
        sp_next();
        return;
    }
    sp_animate_once();
    // The jump is the field actor's that stands for formation enemy 0; without one it is over.
    bool jumping = false;
    if (FieldActor* a = btl_field_enemy_actor(0)) {
        ObjectHead* saved = g_current_object;
        g_current_object = &a->head;
        jumping = fld_run_jump_routine(&a->script, 0, -14, 64, -0x400, 255, 0);
        g_current_object = saved;
    }
    if (jumping) return;
    btl_clear_busy(sp_id());
    g_battle_over |= 0x02;
    if (entry == 40) g_battle_exp_total += e.experience;
    // The slot is free: no money and no drops.
    e.head.flags = 0;
    btl_enemy_set_state(e, 0);
}

void btl_species_walk_off() {
    ObjectHead& h = sp_head();
    switch (enemy_sub_state(h)) {
    case 0:
        fld_set_sprite_sheet(0xF9);
        fld_set_animation(2);
        h.draw_flags &= static_cast<uint8_t>(~DRAW_SPRITE_DATA);
        sp_next();
        break;
    case 1:
        sp_animate();
        h.x += 0x8000;
        if (!(h.flags & OBJ_OFF_SCREEN)) break;
        // Gone from the screen, the run-away is over for the flow: the record stays.
        btl_clear_busy(sp_id());
        sp_next();
        break;
    default:
        break;
    }
}
