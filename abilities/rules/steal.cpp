// The one steal roll of abilities 65 and 216.
#include "abilities/ability_framework.h"
#include "abilities/rules/rules.h"
#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "core/party/items.h"
#include "platform/random.h"

// By steal class; the classes that only one of the two abilities meets share the table.
const int8_t g_steal_class_factor[ABL_STEAL_CLASSES] = {0, 1, 3, 6, 12, 16, 32, 32, 48, 88, 75};

int abl_steal_agility_factor(int d) {
    static const int k_bands[] = {49, 29, 19, 9, -10, -20, -30, -50};
    int f = 12;
    for (int band : k_bands) {
        if (d >= band) return f;
        f--;
    }
    return f;
}

// Categories 0..4 have item tables (4 the key items).
constexpr int LAST_ITEM_CATEGORY = 4;

AblStealOutcome abl_steal_attempt(bool party_actor_only) {
    const AbilityTarget target = abl_resolve_target(g_battle_target);
    const AbilityTarget actor = abl_resolve_target(g_action_actor);
    if (!target.enemy || !actor.head || (party_actor_only && !actor.member)) return {ABL_STEAL_NOTHING, 0};
    EnemyCombatant& e = *target.enemy;
    const int d = btl_combatant(actor.combatant).stats->agility - e.stats.agility;
    // A class past the table is nothing to steal, like class 0.
    const uint8_t steal_class = e.drops[0][2] < ABL_STEAL_CLASSES ? e.drops[0][2] : 0;
    const int chance = g_steal_class_factor[steal_class] * abl_steal_agility_factor(d);
    if ((plat_rand() & 255) >= chance) return {steal_class == 0 ? ABL_STEAL_NOTHING : ABL_STEAL_FAILED, 0};
    const uint16_t item = static_cast<uint16_t>(e.drops[0][0] | (e.drops[0][1] << 8));
    const uint8_t id = static_cast<uint8_t>(item), category = static_cast<uint8_t>(item >> 8);
    if (id == 0 || category > LAST_ITEM_CATEGORY) return {ABL_STEAL_NOTHING, 0};
    if (!sys_add_item(category, id, 1)) return {ABL_STEAL_FAILED, 0};
    e.drops[0][0] = e.drops[0][1] = 0;
    e.drops[0][2] = 0;
    return {ABL_STEAL_TAKEN, item};
}
