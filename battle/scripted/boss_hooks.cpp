// Formations 18 to 20: the three stages of the boss, its guardian's two bodies in slots 1 and 2.
// Whatever the outcome the boss's strength is kept for the next fight.
#include "battle/actors/enemy_setup.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "battle/scripted/scripted.h"
#include "battle/species/boss_memory.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "field/party/party_actor.h"

namespace {

// Turns the fall of any of three enemies into an outcome, then chooses how the story goes on. The
// flow hook runs first and leaves its findings in g_battle_over and g_battle_script_work; the
// victory hook reads both to pick a substep, cast script and ending. The tear-down hook then
// carries the combatants over to their field enemies.
constexpr uint8_t OVER_DEFEATED = 0x01;
constexpr uint8_t OVER_VICTORY = 0x02;
constexpr uint8_t WORK_GUARD_FELL = 0x2;
constexpr uint8_t WORK_BODY_FELL = 0x1;

// Enemy ids follow the three party ids, so slot 0 is combatant 3.
bool out(int slot) { return btl_combatant_is_out(slot + 3); }
bool flag(uint8_t n) { return g_module_flags && sys_test_flag(g_module_flags, n); }

// The cast script the story runs after an unfinished stage, by party member 0's character.
uint8_t stage_cast_script() {
    switch (g_party_actors[0].character.character_id) {
    case 1: return 0x2D;
    case 5: return 0x2E;
    case 6: return 0x2F;
    default: return 0x2C;
    }
}

// The guard bit outranks the stage: 26 in all three formations. Without it, 18 gives 27, 19 gives
// 35 and 20 gives 41.
uint8_t won_substep() {
    const bool guard = (g_battle_script_work & WORK_GUARD_FELL) != 0;
    switch (g_battle_formation) {
    case 19: return guard ? 26 : 35;
    case 20: return guard ? 26 : 41;
    default: return guard ? 26 : 27;
    }
}

}  // namespace

uint8_t btl_boss_flow(uint8_t point) {
    if (point == 0) {
        if (out(0)) g_battle_over |= OVER_VICTORY;
        if (out(1)) {
            g_battle_script_work |= WORK_GUARD_FELL;
            g_battle_over |= OVER_VICTORY;
        }
        // This sets the defeat bit even if slot 0 or 1 fell as well, and btl_boss_victory tests
        // slot 2 first, so the defeat prevails.
        if (out(2)) {
            g_battle_script_work |= WORK_BODY_FELL;
            g_battle_over |= OVER_DEFEATED;
        }
        if (g_battle_over != 0) btl_guardian_body_update();
    } else if (point == 5) {
        btl_guardian_body_update();
    }
    return 0;
}

void btl_boss_victory() {
    if (out(2)) {
        btl_end_battle_2();
    } else if (g_battle_over & OVER_VICTORY) {
        g_scene_substep = won_substep();
        btl_end_battle_1();
    } else if (!flag(35)) {
        // Flag 35 clear, or no module flags loaded, leads to substep 28. With 35 set and 36 clear
        // it is 58, and with both set the battle ends as a defeat.
        btl_set_end_cast(stage_cast_script());
        g_scene_substep = 28;
        btl_end_battle_3();
    } else if (flag(36)) {
        btl_end_battle_2();
    } else {
        btl_set_end_cast(stage_cast_script());
        g_scene_substep = 58;
        btl_end_battle_3();
    }
    btl_keep_boss_words();
}

void btl_boss_teardown() {
    if (!out(0)) {
        // Formations 18, 19 and 20 map to field enemies 0, 1 and 2. The guardian's slots 1 and 2
        // go to 3 and 4, clear of that range.
        const uint8_t k = static_cast<uint8_t>(g_battle_formation - 18);
        btl_copy_to_field_enemy_actor(k, &g_enemy_combatants[0].head, 1);
        btl_show_field_enemy_actor(k);
    }
    for (uint8_t slot = 1; slot <= 2; slot++) {
        const uint8_t k = static_cast<uint8_t>(slot + 2);
        btl_copy_to_field_enemy_actor(k, &g_enemy_combatants[slot].head, 0);
        btl_show_field_enemy_actor(k);
    }
}
