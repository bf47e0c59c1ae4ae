/*
 * Changes enemies in mid-battle from the four condition records in their data. One evaluator walks
 * the enemies still in action and tests the round codes; the other tests the hit codes of
 * g_enemy_current after a hit. Both pass a matching record to btl_apply_condition_record, which
 * changes the enemy and may queue a caption, and both end by merging duplicate captions. The bits
 * in condition_bits remember which records are active: a round record can fire again after its
 * condition turned false, while a one-time hit record keeps its bit.
 */
#include "battle/actors/enemy_conditions.h"

#include <algorithm>
#include <cstring>

#include "battle/actors/enemy_setup.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/command_input.h"
#include "battle/rules/ability_damage.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "field/party/party_actor.h"

namespace {

constexpr uint8_t CODE_NEVER = 0xFF;
constexpr uint8_t CODE_PLACEHOLDER = 99;

// Pointer subtraction gives the slot, so e must be an element of g_enemy_combatants and not a
// copy; combatant ids continue three above the slots.
uint8_t slot_of(const EnemyCombatant& e) { return static_cast<uint8_t>(&e - g_enemy_combatants); }
uint8_t id_of(const EnemyCombatant& e) { return static_cast<uint8_t>(slot_of(e) + 3); }

// Splits the codes between the two evaluators: the round one skips these, the hit one skips the
// rest. Code 0 belongs here, so a zero code byte is a real condition, not an empty record.
bool is_hit_code(uint8_t code) { return code <= 10 || (code >= 22 && code <= 24) || (code >= 33 && code <= 37); }

bool any_living_enemy_low() {
    for (int id = 3; id < COMBATANT_COUNT; id++)
        if (!btl_combatant_is_out(id) && (*btl_combatant(id).status & STATUS_LOW_HP)) return true;
    return false;
}

// The conditions evaluated once a round.
bool round_condition_holds(const EnemyCombatant& e, uint8_t code, int k) {
    // The limits use the effective maxima and round down: with max_hp 50, code 11 holds at 12 HP
    // or less, code 12 at 25 or less and code 17 from 26 up.
    const unsigned max_hp = e.stats.max_hp, max_ap = e.stats.max_ap;
    const uint32_t round = g_battle_round;
    switch (code) {
    case 11: return e.hp <= (max_hp >> 2);
    case 12: return e.hp <= max_hp / 2;
    case 13: return e.ap <= max_ap / 5;
    case 14: return any_living_enemy_low();
    case 15: return g_enemies_living < g_enemy_slot_count;
    case 16: return g_enemies_living == 1;
    case 17: return e.hp > max_hp / 2;
    case 18: return e.ap > max_ap / 2;
    case 19: return round == 2;
    case 20: return round == 10;
    case 21: return static_cast<int>(g_party_actors[0].character.level) - static_cast<int>(e.level) >= 6;
    case 25: return round % 2 == 0;
    case 26: return round % 2 == 1;
    case 27: return round % 3 == 0;
    case 28: return round % 3 != 0;
    case 29: return g_party_living == 1;
    case 30: return g_party_living > 1;
    case 31: return g_enemies_living == g_enemy_slot_count;
    case 32: return g_enemies_living > 1;
    // Reads the bits as they stand in this pass: records before k are already updated for this
    // round, later ones still show the previous result.
    case 38: return btl_others_active(k, slot_of(e));
    case 39: return g_condition_switch == 1;
    default: return false;
    }
}

// The hit codes: whether the hit just resolved qualifies, and whether the record fires only once.
bool hit_condition_holds(const EnemyCombatant& e, uint8_t code, bool* once) {
    // Indexed by code; the last two entries are out of numeric order, so code 7 tests 0x100 and
    // code 8 tests 0x080.
    static const uint16_t k_element_bits[9] = {0x001, 0x002, 0x004, 0x008, 0x010, 0x020, 0x040, 0x100, 0x080};
    // A negative change is healing and counts as changed too.
    const bool changed = e.action.hp_change != 0;
    *once = true;
    if (code <= 8) return btl_hit_has_element(k_element_bits[code]);
    switch (code) {
    case 9: return g_action_kind == ACTION_ABILITY && changed;
    case 10: return g_action_kind == ACTION_ATTACK && changed;
    case 22: return (e.status & STATUS_0008) != 0;
    case 23: return (e.status & STATUS_0080) != 0;
    case 24: return e.drops[0][2] == 0;
    // A hit resolved against the enemy has already taken its HP: the lethal one leaves none.
    case 37: return e.action.hp_change > 0 && e.hp == 0;
    default: break;
    }
    *once = false;
    // These repeat codes 0, 1, 2 and 10, but clear the once mark, so the record applies again on
    // each hit that qualifies.
    switch (code) {
    case 33: return btl_hit_has_element(0x001);
    case 34: return btl_hit_has_element(0x002);
    case 35: return btl_hit_has_element(0x004);
    case 36: return g_action_kind == ACTION_ATTACK && changed;
    default: return false;
    }
}

// b counts tenths and the result rounds down before the cap: 33 with b 15 gives 49. A cap of at
// most 0xFFFF keeps the narrowing lossless.
uint16_t scaled(unsigned value, uint8_t b, unsigned cap) {
    return static_cast<uint16_t>(std::min(value * b / 10, cap));
}

}  // namespace

EnemyConditionRecord btl_enemy_condition_record(const EnemyCombatant& e, int k) {
    EnemyConditionRecord r{};
    r.code = CODE_NEVER;
    const EnemyData* d = btl_enemy_data(e.enemy_data);
    if (!d || k < 0 || k >= ENEMY_CONDITION_RECORDS) return r;
    std::memcpy(&r, d->conditions[k], sizeof r);
    return r;
}

bool btl_condition_active(const EnemyCombatant& e, int k) { return (e.condition_bits >> k) & 1; }

void btl_set_condition_active(EnemyCombatant& e, int k, bool on) {
    const uint8_t bit = static_cast<uint8_t>(1u << k);
    e.condition_bits = static_cast<uint8_t>(on ? e.condition_bits | bit : e.condition_bits & ~bit);
}

bool btl_others_active(int k, uint8_t slot) {
    if (slot >= ENEMY_COMBATANTS) return false;
    const EnemyCombatant& e = g_enemy_combatants[slot];
    for (int other = 0; other < ENEMY_CONDITION_RECORDS; other++) {
        if (other == k) continue;
        if (!btl_condition_active(e, other)) return false;
        if (btl_enemy_condition_record(e, other).code == CODE_PLACEHOLDER) return false;
    }
    return true;
}

// HP and AP are capped by the base maxima. Stats 2 to 5 change in the base block, so the effective
// block follows only when the stats are recomputed, as btl_apply_condition_record does at its end.
void btl_scale_enemy_stat(EnemyCombatant& e, int k, uint8_t b) {
    switch (k) {
    case 0: e.hp = scaled(e.hp, b, e.base.max_hp); break;
    case 1: e.ap = scaled(e.ap, b, e.base.max_ap); break;
    case 2: e.base.attack = scaled(e.base.attack, b, 999); break;
    case 3: e.base.defence = scaled(e.base.defence, b, 999); break;
    case 4: e.base.agility = scaled(e.base.agility, b, 999); break;
    case 5: e.base.wisdom = scaled(e.base.wisdom, b, 999); break;
    case 6: e.level = static_cast<uint16_t>(std::min(unsigned{e.level} * b * b / 10, 999u)); break;
    default: break;
    }
}

void btl_set_enemy_level(EnemyCombatant& e, int k, uint8_t b) {
    // Level 7 is the one the stat rebuild leaves alone: bit 0x01 sets level 8 instead.
    e.base.attribute_levels[k < 7 ? k : 8] = b;
}

void btl_apply_condition_record(EnemyCombatant& e, const EnemyConditionRecord& r) {
    const uint8_t id = id_of(e);
    switch (r.kind) {
    case 1:
        e.capability = r.a;
        break;
    case 2: {
        // The status calls run with this enemy as the current object, and the caller's object is
        // put back afterwards. Curing comes before inflicting, or the new status would be cured
        // again.
        ObjectHead* saved = g_current_object;
        g_current_object = &e.head;
        btl_cure_status(id, 0xFFFF);
        btl_inflict_status(id, r.a);
        g_current_object = saved;
        break;
    }
    case 3:
        // The highest bit is stat 0: a mask of 0xA0 with b 20 doubles HP and attack, each up to
        // its cap. Bit 0x01 selects stat 7, which the scaling ignores.
        for (int k = 0; k < 8; k++)
            if (r.a & (0x80 >> k)) btl_scale_enemy_stat(e, k, r.b);
        break;
    case 4:
        for (int k = 0; k < 8; k++)
            if (r.a & (0x80 >> k)) btl_set_enemy_level(e, k, r.b);
        break;
    case 5:
        if (r.a & 0x02) e.drops[0][2] = r.b;
        if (r.a & 0x01) e.drops[1][2] = r.b;
        break;
    case 6:
        if (r.a & 0x02) e.experience = scaled(e.experience, r.b, 0xFFFF);
        if (r.a & 0x01) e.money = scaled(e.money, r.b, 0xFFFF);
        break;
    case 7:
        g_condition_switch = r.a;
        break;
    default:
        break;
    }
    // Done for any kind, even an unknown one, so a record that only flips the switch must still
    // carry a full pattern and ability list.
    e.action_pattern = r.action_pattern;
    std::memcpy(e.abilities, r.actions, sizeof e.abilities);
    btl_recompute_stats(id);
    // An enemy without HP changes silently, and a full caption queue drops further captions.
    if (e.hp != 0 && r.caption != 0 && g_enemy_caption_count < ENEMY_CAPTION_COUNT)
        g_enemy_captions[g_enemy_caption_count++] = EnemyCaption{slot_of(e), 0, r.caption};
}

// Compacts the queue in place; kept never passes i, so no unread caption is overwritten. If three
// captions share one text and their enemies have seen_index 5, 5 and 7, the first and third stay
// and the count becomes 2.
void btl_merge_enemy_captions() {
    const int n = std::min<int>(g_enemy_caption_count, ENEMY_CAPTION_COUNT);
    int kept = 0;
    for (int i = 0; i < n; i++) {
        const EnemyCaption c = g_enemy_captions[i];
        const uint8_t kind = c.enemy_slot < ENEMY_COMBATANTS ? g_enemy_combatants[c.enemy_slot].seen_index : 0xFF;
        bool seen = false;
        for (int j = 0; j < kept && !seen; j++) {
            const EnemyCaption& k = g_enemy_captions[j];
            const uint8_t other = k.enemy_slot < ENEMY_COMBATANTS ? g_enemy_combatants[k.enemy_slot].seen_index : 0xFF;
            seen = other == kind && k.text == c.text;
        }
        if (!seen) g_enemy_captions[kept++] = c;
    }
    g_enemy_caption_count = static_cast<uint8_t>(kept);
}

// Fires on the change from false to true: an even-round record (code 25) applies in round 2, loses
// its bit in round 3 and applies again in round 4. Changes take effect at once, so a switch set by
// one record is seen by later records and later slots.
void btl_eval_enemy_conditions() {
    for (uint8_t slot = 0; slot < ENEMY_COMBATANTS; slot++) {
        if (btl_combatant_is_out(slot + 3)) continue;
        EnemyCombatant& e = g_enemy_combatants[slot];
        for (int k = 0; k < ENEMY_CONDITION_RECORDS; k++) {
            const EnemyConditionRecord r = btl_enemy_condition_record(e, k);
            if (r.code < 11 || r.code > 39 || is_hit_code(r.code)) continue;
            if (r.code == 39 && g_condition_switch != 1) {
                btl_set_condition_active(e, k, false);
                continue;
            }
            if (!round_condition_holds(e, r.code, k)) {
                btl_set_condition_active(e, k, false);
            } else if (!btl_condition_active(e, k)) {
                btl_apply_condition_record(e, r);
                btl_set_condition_active(e, k, true);
            }
        }
    }
    btl_merge_enemy_captions();
}

// Needs the hit's HP change and new statuses already stored in the enemy, since the codes read
// them there; btl_enemy_state_hit calls it at that point.
void btl_eval_enemy_hit_conditions() {
    if (EnemyCombatant* e = g_enemy_current) {
        for (int k = 0; k < ENEMY_CONDITION_RECORDS; k++) {
            const EnemyConditionRecord r = btl_enemy_condition_record(*e, k);
            if (!is_hit_code(r.code)) continue;
            bool once = true;
            if (!hit_condition_holds(*e, r.code, &once)) continue;
            if (once && btl_condition_active(*e, k)) continue;
            btl_apply_condition_record(*e, r);
            if (once) btl_set_condition_active(*e, k, true);
        }
    }
    btl_merge_enemy_captions();
}
