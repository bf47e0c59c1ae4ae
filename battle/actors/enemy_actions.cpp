/*
 * Chooses an enemy's action for its turn and the target that goes with it. A random two-bit code
 * from the enemy's pattern gives the kind, its capabilities may turn that back into an attack, and
 * the helpers then pick one combatant or a whole side. Combatant ids below 3 are party members and
 * ids from 3 on are enemies. The choice passes through g_action_kind and g_battle_target, which a
 * formation callback may alter before the kind is stored back in the enemy.
 */
#include "battle/actors/enemy_actions.h"

#include "battle/rules/ability_record.h"
#include "battle/rules/battle_rules.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "battle/actors/enemy_records.h"
#include "core/data/game_state.h"
#include "field/objects/object_head.h"
#include "platform/random.h"

namespace {

// Each byte packs four two-bit codes, one drawn at random: 0 attack, 1 guard, 2 run away, 3
// ability. 0xE4 holds each code once, while 0x40 gives guard one chance in four and attack three.
constexpr uint8_t k_action_patterns[35] = {
    0x00, 0x55, 0xAA, 0xFF, 0x40, 0x80, 0xC0, 0x15, 0x95, 0xD5, 0x2A, 0x6A,
    0xEA, 0x3F, 0x7F, 0xBF, 0x50, 0xA0, 0xF0, 0xA5, 0xF5, 0xFA, 0x90, 0xD0,
    0xE0, 0x45, 0xC5, 0xE5, 0x4A, 0xCA, 0xDA, 0x4F, 0x8F, 0x9F, 0xE4,
};
// Rows are indexed by formation and columns by member. Each row adds up to 16, here and in the
// table below.
constexpr uint8_t k_two_weights[3][2] = {{9, 7}, {12, 4}, {8, 8}};
constexpr uint8_t k_three_weights[6][3] = {
    {6, 6, 4}, {10, 3, 3}, {6, 5, 5}, {8, 5, 3}, {6, 6, 4}, {8, 5, 3},
};

int living_enemies() {
    int n = 0;
    for (int id = 3; id < COMBATANT_COUNT; id++) n += !btl_combatant_is_out(id);
    return n;
}

// An attacker turned on its own side falls back on the party when it is alone.
uint8_t own_side_or_party(int id) {
    return living_enemies() > 1 ? btl_random_other_enemy(id) : btl_weighted_member();
}

uint8_t party_target(uint16_t capability) {
    return (capability & ENEMY_AIMS_AT_WEAKEST) ? btl_weakest_member() : btl_weighted_member();
}

// Without an ability record the usage is 0 and the enemy targets itself. Bit 0x10 selects a whole
// side, otherwise 0x40 asks for a single target; 0x20 means the party, and turning on its own side
// reverses that.
uint8_t ability_target(int id, uint16_t capability, uint16_t ability) {
    const AbilityRecord* r = btl_ability_record(ability);
    uint8_t t = r ? r->usage : 0;
    bool swapped = capability & ENEMY_TURNS_ON_OWN_SIDE;
    if (t & 0x10) {
        if ((t & 0x80) && !(t & 0x40)) return TARGET_PARTY | TARGET_ENEMIES;
        bool party = (t & 0x20) != 0;
        // Acts as an exclusive or: usage 0x30 gives the party normally and the enemies when
        // swapped.
        return (party != swapped) ? TARGET_PARTY : TARGET_ENEMIES;
    }
    if (!(t & 0x40)) return static_cast<uint8_t>(id);
    if (!swapped) return (t & 0x20) ? party_target(capability) : btl_weakest_enemy();
    return (t & 0x20) ? own_side_or_party(id) : party_target(capability);
}

uint8_t target_by_kind(int id, uint16_t capability, uint8_t kind, uint16_t ability) {
    switch (kind) {
    case ACTION_ATTACK:
        if (capability & ENEMY_TURNS_ON_OWN_SIDE) return own_side_or_party(id);
        return party_target(capability);
    case ACTION_ABILITY:
        return ability_target(id, capability, ability);
    default:
        return static_cast<uint8_t>(id);
    }
}

}  // namespace

uint8_t btl_random_other_enemy(int id) {
    int count = 0;
    for (int e = 3; e < COMBATANT_COUNT; e++) count += e != id && !btl_combatant_is_out(e);
    if (count == 0) return COMBATANT_NONE;
    // `pick` is an index among the counted enemies, so the loop below must skip exactly the same
    // ones. The zero count is handled above because the remainder would divide by it.
    int pick = plat_rand() % count;
    for (int e = 3; e < COMBATANT_COUNT; e++) {
        if (e == id || btl_combatant_is_out(e)) continue;
        if (pick-- == 0) return static_cast<uint8_t>(e);
    }
    return COMBATANT_NONE;
}

uint8_t btl_weakest_enemy() {
    int best = -1;
    // The strict comparison leaves ties with the lowest id.
    for (int e = 3; e < COMBATANT_COUNT; e++)
        if (!btl_combatant_is_out(e) && (best < 0 || *btl_combatant(e).hp < *btl_combatant(best).hp)) best = e;
    return best < 0 ? COMBATANT_NONE : static_cast<uint8_t>(best);
}

uint8_t btl_weakest_member() {
    // Member 0 is the answer when nobody is left standing.
    int best = 0;
    unsigned lowest = 10000;
    for (int m = 0; m < PARTY_COMBATANTS; m++) {
        if (btl_combatant_is_out(m)) continue;
        unsigned hp = *btl_combatant(m).hp;
        if (hp < lowest) {
            lowest = hp;
            best = m;
        }
    }
    return static_cast<uint8_t>(best);
}

uint8_t btl_weighted_member() {
    const uint8_t* weights = nullptr;
    if (g_battle_party_count == 2 && g_party_formation < 3) weights = k_two_weights[g_party_formation];
    if (g_battle_party_count == 3 && g_party_formation < 6) weights = k_three_weights[g_party_formation];
    auto first_living = []() -> uint8_t {
        for (int m = 0; m < PARTY_COMBATANTS; m++)
            if (!btl_combatant_is_out(m)) return static_cast<uint8_t>(m);
        return 0;
    };
    if (g_battle_party_count < 2) return 0;
    // No weights for the formation, or no weighted member alive: the sum would be 0.
    if (!weights) return first_living();
    int sum = 0;
    for (int m = 0; m < g_battle_party_count; m++)
        if (!btl_combatant_is_out(m)) sum += weights[m];
    if (sum == 0) return first_living();
    // With weights 6, 6, 4 and all alive, r runs from 0 to 15; r = 7 passes member 0 (6) and stops
    // at member 1 (12). Members who are out add nothing to either sum.
    int r = plat_rand() % sum, run = 0;
    for (int m = 0; m < g_battle_party_count; m++) {
        if (btl_combatant_is_out(m)) continue;
        run += weights[m];
        if (run > r) return static_cast<uint8_t>(m);
    }
    return first_living();
}

void btl_enemy_choose_action(uint8_t slot) {
    if (slot >= ENEMY_COMBATANTS) return;
    EnemyCombatant& e = g_enemy_combatants[slot];
    int id = 3 + slot;
    // A pattern number past the table counts as 0, which always yields attack.
    uint8_t pattern = e.action_pattern < sizeof k_action_patterns ? k_action_patterns[e.action_pattern] : 0;
    int c = (pattern >> (2 * (plat_rand() & 3))) & 3;
    if ((g_battle_flags & BF_LINKED) && e.stats.wisdom <= 1) c = 0;
    uint8_t kind = ACTION_ATTACK;
    if (c == 1 && (e.capability & ENEMY_MAY_GUARD)) {
        kind = ACTION_GUARD;
        e.condition |= COND_GUARDING;
    } else if (c == 2 && (e.capability & ENEMY_MAY_RUN_AWAY)) {
        kind = ACTION_RUN_AWAY;
    } else if (c == 3 && (e.capability & ENEMY_USES_ABILITIES)) {
        kind = ACTION_ABILITY;
        e.action.argument = e.abilities[plat_rand() & 7];
    }
    g_action_kind = kind;
    e.action.kind = kind;
    // Confusion overrides the kind chosen above. If the link check allows a choice, five rolls in
    // eight go to another enemy, provided more than one lives.
    if ((e.status & STATUS_CONFUSED) || (e.flags & 0x4000)) {
        g_action_kind = e.action.kind = ACTION_ATTACK;
        if (btl_link_redirect(id))
            g_battle_target = (plat_rand() & 7) >= 3 && living_enemies() > 1 ? btl_random_other_enemy(id)
                                                                             : btl_weighted_member();
    } else if (btl_link_redirect(id)) {
        g_battle_target = target_by_kind(id, e.capability, kind, e.action.argument);
    }
    if (g_battle_formation != 0) {
        g_current_object = &e.head;
        g_enemy_current = &e;
        btl_run_enemy_callback(0);
    }
    if (g_battle_target == COMBATANT_NONE) g_action_kind = 0;
    // Copied back last, so changes by the callback and the reset for a missing target reach the
    // enemy's own record.
    e.action.kind = g_action_kind;
}
