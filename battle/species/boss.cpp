// The three-stage boss (species 22, 23, 24), whose strength carries over between its fights,
// and the two-bodied guardian beside it (species 27), whose bodies change the map under them.
#include "battle/battle.h"
#include "battle/flow/battle_tasks.h"
#include "battle/species/boss_memory.h"
#include "battle/species/species.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"

void btl_keep_boss_words() {
    g_boss_memory.hp_0 = g_enemy_combatants[0].hp;
    g_boss_memory.hp_1 = g_enemy_combatants[1].hp;
    g_boss_memory.hp_2 = g_enemy_combatants[2].hp;
    g_boss_memory.ap_0 = g_enemy_combatants[0].ap;
    g_boss_memory.kept = true;
}

void btl_species_start_boss(EnemyCombatant& e) {
    const uint8_t flag = static_cast<uint8_t>(53 + (btl_species_entry(e) - 22));
    if (!sp_module_flag(flag)) {
        sp_set_module_flag(flag, true);  // the first fight: full strength from the data
        return;
    }
    // A stage fought again takes what the last fight left. Memory this run never filled (a game
    // loaded after the flag was saved) leaves the data's strength.
    if (!g_boss_memory.kept) return;
    e.hp = g_boss_memory.hp_0;
    e.ap = g_boss_memory.ap_0;
}

// ---- the guardian

namespace {

// The 2 x 2 map cells of each body's side, and the corner word of each of its three states.
struct BodyCells {
    int32_t column, row;
};
const BodyCells k_body_cells[2] = {{0xC1, 0x0F}, {0xC7, 0x0F}};  // body of id 4, the other
const uint32_t k_cell_states[3] = {0x10101010, 0x0A0A0A0A, 0x06060606};

void set_body_cells(uint8_t id, int state) {
    const BodyCells& c = k_body_cells[id == 4 ? 0 : 1];
    for (int dz = 0; dz < 2; dz++)
        for (int dx = 0; dx < 2; dx++) fld_set_corner_word(c.column + dx, c.row + dz, k_cell_states[state]);
}

void regrounded() {
    ObjectHead& boss = g_enemy_combatants[0].head;
    boss.height = btl_ground_height_word(boss.x, boss.z);
    PartyActor& m = g_party_actors[0];
    m.head.height = btl_ground_height_word(m.head.x, m.head.z);
    // A member in dragon form goes back to the spot its status-icon task keeps.
    if (m.flag_word & 0x2) g_battle_tasks[0].head.height = m.head.height;
}

void select_animation_of(EnemyCombatant& e, uint8_t id) {
    ObjectHead* saved = g_current_object;
    g_current_object = &e.head;
    sp_select_animation(id);
    g_current_object = saved;
}

}  // namespace

void btl_species_start_guardian(EnemyCombatant& e) {
    const uint8_t id = btl_combatant_id_byte(e.head);
    if ((sp_module_flag(30) || sp_module_flag(35)) && g_boss_memory.kept)
        e.hp = id == 4 ? g_boss_memory.hp_1 : g_boss_memory.hp_2;
    if (id == 5) e.head.facing |= 2;
}

void btl_species_27() {
    EnemyCombatant& e = sp_self();
    const bool body_4 = sp_id() == 4;
    const bool low = sp_module_flag(body_4 ? 52 : 51);
    const uint8_t table = body_4 ? (low ? TABLE_27_BODY_4_LOW : TABLE_27_BODY_4) : (low ? TABLE_27_BODY_5_LOW : TABLE_27_BODY_5);
    e.animation_table = built_in_table(table);
    btl_run_species(27);
    // The start state installs the species' own (empty) table: the body's stays.
    e.animation_table = built_in_table(table);
}

void btl_species_guardian_hit() {
    EnemyCombatant& e = sp_self();
    if (enemy_sub_state(e.head) != ENEMY_HIT_DEFEAT) {
        btl_enemy_state_hit_reaction();
        return;
    }
    sp_select_animation(4);
    btl_enemy_defeated();
    set_body_cells(sp_id(), 2);
    regrounded();
    e.head.flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    btl_enemy_set_state(e, ENEMY_IDLE);
}

void btl_species_guardian_tremble() {
    ObjectHead& h = sp_head();
    enemy_timer_b(h) ^= 1;
    h.z += enemy_timer_b(h) ? 0x200 : -0x200;
}

void btl_guardian_body_update() {
    for (uint8_t slot = 1; slot <= 2; slot++) {
        const uint8_t id = static_cast<uint8_t>(slot + 3);
        if (btl_combatant_is_out(id)) continue;
        EnemyCombatant& e = g_enemy_combatants[slot];
        const bool low = (e.status & STATUS_LOW_HP) != 0;
        sp_set_module_flag(slot == 1 ? 52 : 51, low);
        select_animation_of(e, low ? 3 : 2);
        set_body_cells(id, low ? 1 : 0);
    }
    regrounded();
}
