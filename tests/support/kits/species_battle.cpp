/*
 * Builds a battle harness battle from a list of species bytes and drives it one enemy at a time.
 * The constructor writes the enemy data first, then places the enemies, and only then runs the
 * battle's init, after which the flow is held. Tests usually let the enemies come to idle, force a
 * state or a blow with act or hit, and run frames until the reaction is over.
 */
#include "support/kits/species_battle.h"

#include "battle/actors/enemy_behaviour.h"
#include "battle/flow/battle_flow.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/battle_tables.h"
#include "battle/rules/combatants.h"
#include "core/data/area_state.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "support/kits/effects_kit.h"

SpeciesBattle::SpeciesBattle(const std::vector<uint8_t>& species, uint8_t formation, bool visible,
                             const std::function<void()>& before_init) {
    if (visible) {
        h.raised_ground(64);
        g_view_target_x = g_view_target_z = 0x80000;
        fld_init_map();
        g_field_draw_flags = 0x02;
    }
    h.member(0, 0, 50, 50);
    std::vector<uint8_t> ids;
    for (size_t i = 0; i < species.size(); i++) {
        EnemyData& d = h.enemy_data(static_cast<int>(i), static_cast<uint8_t>(10 + i), 100, KIT_OTHER_SHEET);
        d.species = species[i];
        d.experience = 40;
        d.money = 25;
        d.cast_a = 3;  // attack wind-up
        d.cast_b = 2;  // cast pose
        for (uint8_t* record : d.conditions) record[0] = 0xFF;  // no condition fires
        ids.push_back(static_cast<uint8_t>(i));
        // Without a formation the enemies stand in a row two cells apart: in 16.16, enemy 0 is at
        // x 4.0, enemy 1 at 6.0.
        if (formation == 0)
            h.encounter(static_cast<int>(i), static_cast<uint8_t>(i), 0x40000 + static_cast<int32_t>(i) * 0x20000, 0x40000);
        else
            h.field_enemy(static_cast<int>(i), static_cast<uint8_t>(i));
    }
    if (formation != 0) h.group_row(btl_formation(formation).group_row, ids);
    g_battle_formation = formation;
    g_area_number = 0;
    h.expect_load(349);
    // Runs after the defaults above, so it can override them before init reads them.
    if (before_init) before_init();
    btl_battle_init();
    g_battle_flags |= BF_HOLD;
}

void SpeciesBattle::to_idle() {
    h.run_until([&] {
        // Slots with zero flags are skipped, so an empty slot cannot hold up the wait.
        for (int s = 0; s < g_enemy_slot_count; s++)
            if (enemy(s).head.flags && enemy(s).head.mode != ENEMY_IDLE) return false;
        return true;
    }, 60);
}

void SpeciesBattle::hit(int slot) {
    g_action_actor = 0;
    g_action_kind = ACTION_ATTACK;
    // Enemies are numbered after the three party places, so slot 1 is combatant 4; act marks the
    // same number busy.
    g_battle_target = static_cast<uint8_t>(3 + slot);
    // The blow is strengthened in the copy, which leaves the member's own stats as they were.
    g_actor_stat_copy = g_party_actors[0].character.current;
    g_actor_stat_copy.attack = 400;
    stat_hit_pct(g_actor_stat_copy) = 100;
    act(slot, ENEMY_HIT);
    enemy(slot).condition |= COND_HIT;
}

void SpeciesBattle::settle(int slot) {
    h.run_until([&] { return g_battle_busy == 0 && enemy(slot).head.mode != ENEMY_HIT; }, 200);
}

void SpeciesBattle::act(int slot, uint8_t state) {
    btl_enemy_set_state(enemy(slot), state);
    btl_set_busy(3 + slot);
}
