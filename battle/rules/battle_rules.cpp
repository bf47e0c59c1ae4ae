/*
 * Rules shared by the battle flow and the action handlers: who a target code means, whom to aim at
 * when the choice no longer holds, how battle stats are built, and how abilities are learned by
 * watching. A target code is either one combatant id, 0 to 2 for the party and 3 upward for
 * enemies, or a set of group bits. Stats run one way, from the character record to the base, which
 * the formation alters, and then through modifiers and flags to the battle values. Targeting
 * leaves its answer in g_battle_target and may change g_action_kind as well.
 */
#include "battle/rules/battle_rules.h"

#include <algorithm>

#include "battle/rules/ability_damage.h"
#include "battle/rules/ability_record.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "platform/random.h"
#include "battle/rules/combatants.h"
#include "battle/actors/enemy_records.h"
#include "battle/actors/sprite_tasks.h"
#include "core/data/game_state.h"
#include "field/party/party_actor.h"

// Ids come out in ascending order, party before enemies. Groups leave out those who are out, so
// the list can be empty and callers must go by count.
BattleTargets btl_target_combatants(uint8_t code) {
    BattleTargets t{};
    if (code < COMBATANT_COUNT) {
        t.ids[t.count++] = code;  // a single target is meant even when it is out
        return t;
    }
    // Only the group bits make a group: any other code (no target at all) means nobody.
    if (code & ~TARGET_EVERYBODY) return t;
    if (code & TARGET_PARTY)
        for (int id = 0; id < PARTY_COMBATANTS; id++)
            if (!btl_combatant_is_out(id)) t.ids[t.count++] = static_cast<uint8_t>(id);
    if (code & TARGET_ENEMIES)
        for (int id = PARTY_COMBATANTS; id < COMBATANT_COUNT; id++)
            if (!btl_combatant_is_out(id)) t.ids[t.count++] = static_cast<uint8_t>(id);
    return t;
}

// Differs from btl_target_combatants only for a single id: a lone target who is out is dropped
// here, giving an empty list.
BattleTargets btl_present_targets(uint8_t code) {
    const BattleTargets all = btl_target_combatants(code);
    BattleTargets t{};
    for (int i = 0; i < all.count; i++)
        if (!btl_combatant_is_out(all.ids[i])) t.ids[t.count++] = all.ids[i];
    return t;
}

// A group code that covers both sides counts as meaning enemies.
bool btl_target_means_enemies(uint8_t code) {
    return code < COMBATANT_COUNT ? btl_is_enemy(code) : (code & TARGET_ENEMIES) != 0;
}

void btl_mark_targets_hit(uint8_t code) {
    const BattleTargets t = btl_target_combatants(code);
    for (int i = 0; i < t.count; i++) *btl_combatant(t.ids[i]).condition |= COND_HIT;
}

static uint16_t clamp_999(int v) { return static_cast<uint16_t>(v < 0 ? 0 : v > 999 ? 999 : v); }

// Changes the base stats in place by percentages, so a second run would compound them.
// btl_rederive_party_stats reloads the base from the records before each call.
void btl_apply_formation() {
    auto present = [](int i) { return (g_party_actors[i].head.flags & OBJ_ACTIVE) != 0; };
    auto living = [](int i) { return !btl_combatant_is_out(i); };
    auto base = [](int i) -> CharacterStats& { return g_party_actors[i].character.base; };
    switch (g_party_formation) {
    case 1:
        if (present(0)) {
            // Attack 100 becomes 150, defence 100 becomes 75, and a counter chance of 8 becomes
            // 16, with 100 as the ceiling.
            CharacterStats& b = base(0);
            b.attack = clamp_999(b.attack + b.attack / 2);
            b.defence = clamp_999(b.defence - b.defence / 4);
            int c = stat_counter_pct(b) * 2;
            stat_counter_pct(b) = static_cast<uint8_t>(c > 100 ? 100 : c);
        }
        break;
    case 2:
        for (int i = 0; i < PARTY_COMBATANTS; i++)
            if (present(i) && living(i)) base(i).agility = static_cast<uint16_t>(base(i).agility - base(i).agility / 4);
        break;
    // Everyone standing moves at the agility of slot 0, which is read even if that member is out.
    // Defence loses its half rounded down, so 101 becomes 51.
    case 3: {
        uint16_t lead = base(0).agility;
        for (int i = 0; i < PARTY_COMBATANTS; i++) {
            if (!present(i) || !living(i)) continue;
            base(i).agility = lead;
            base(i).defence = static_cast<uint16_t>(base(i).defence - base(i).defence / 2);
        }
        break;
    }
    case 4:
        if (present(2)) base(2).wisdom = static_cast<uint16_t>(base(2).wisdom + base(2).wisdom / 2);
        for (int i = 0; i < 2; i++)
            if (present(i)) base(i).wisdom = static_cast<uint16_t>(base(i).wisdom - base(i).wisdom / 4);
        break;
    default:
        break;
    }
}

// The order matters. All records are loaded before the formation is applied, because formation 3
// gives slot 0's agility to the others. Current is then copied again from the altered base, form
// stats follow, and the recompute comes last so that modifiers act on the final base.
void btl_rederive_party_stats() {
    for (PartyActor& p : g_party_actors) {
        const CharacterRecord* r = sys_member_record(p.record_index, false);
        if (!(p.head.flags & OBJ_ACTIVE) || !r) continue;
        CharacterRecord& c = p.character;
        c.weapon = r->weapon;
        for (int i = 0; i < 3; i++) c.armour[i] = r->armour[i];
        for (int i = 0; i < 2; i++) c.accessories[i] = r->accessories[i];
        c.knockout_count = r->knockout_count;
        c.current = c.base = r->current;
    }
    btl_apply_formation();
    for (PartyActor& p : g_party_actors)
        if (p.head.flags & OBJ_ACTIVE) p.character.current = p.character.base;
    btl_apply_form_stats();
    for (int k = 0; k < PARTY_COMBATANTS; k++)
        if (g_party_actors[k].head.flags & OBJ_ACTIVE) btl_recompute_stats(k);
}

// The sign picks the colour and is then dropped, so -20 is drawn as 20 in colour 6. Bit 0x01 of
// the result flags must be on for anything to show. Bit 0x04 without 0x10 gives a word in place of
// digits, and so does a zero unless 0x10 is set. The flags must therefore be final before this is
// called.
void btl_spawn_damage_number(int id, int16_t value) {
    uint8_t flags = btl_combatant(id).action->result_flags;
    uint8_t colour = value < 0 ? 6 : 0;
    uint8_t mode;
    if (!(flags & 0x01))
        mode = NUMBER_HIDDEN;
    else if ((flags & 0x04) && !(flags & 0x10)) {
        mode = NUMBER_WORD_1;
        colour = 6;
    } else if (value != 0 || (flags & 0x10))
        mode = NUMBER_DIGITS;
    else
        mode = NUMBER_WORD_0;
    btl_spawn_number_task(static_cast<uint8_t>(id), value < 0 ? -value : value, colour, mode, 0);
}

// Follows the HP version with flag bits 0x02, 0x08 and 0x20, except that a zero change is drawn as
// a digit and not as a word.
void btl_spawn_ap_number(int id, int16_t value) {
    uint8_t flags = btl_combatant(id).action->result_flags;
    uint8_t colour = value < 0 ? 1 : 2;
    uint8_t mode;
    if (!(flags & 0x02))
        mode = NUMBER_HIDDEN;
    else if ((flags & 0x08) && !(flags & 0x20)) {
        mode = NUMBER_WORD_1;
        colour = 1;
    } else
        mode = NUMBER_DIGITS;
    btl_spawn_number_task(static_cast<uint8_t>(id), value < 0 ? -value : value, colour, mode, 1);
}

// Only the low 16 bits are applied, so conditions above them cannot be given this way. The check
// for being out is needed because a single target code is returned even when that combatant is
// out.
void btl_inflict_condition(uint8_t code, uint32_t bits) {
    const BattleTargets t = btl_target_combatants(code);
    for (int i = 0; i < t.count; i++) {
        const int id = t.ids[i];
        if (btl_combatant_is_out(id)) continue;
        CombatantView v = btl_combatant(id);
        *v.condition |= bits & 0xFFFF;
        v.head->mode = 11;
        btl_set_busy(id);
    }
}

// A low byte above 15 means that one of bits 4 to 7 is set: 0x0F is not pending, 0x10 is. Bits 0
// to 3 alone do not hold things up.
bool btl_reactions_pending() {
    for (int id = 0; id < COMBATANT_COUNT; id++) {
        CombatantView v = btl_combatant(id);
        if ((v.head->flags & OBJ_ACTIVE) && (*v.condition & 0xFF) > 15) return true;
    }
    return false;
}

// Counts the candidates first and then walks to the chosen one, so gaps do not favour anyone: with
// 3, 5 and 9 standing, a pick of 1 gives 5. Both ends of the range are included, an except of -1
// excludes nobody, and COMBATANT_NONE comes back if no one qualifies.
static uint8_t random_living(int first, int last, int except) {
    int count = 0;
    for (int id = first; id <= last; id++) count += id != except && !btl_combatant_is_out(id);
    if (count == 0) return COMBATANT_NONE;
    int pick = plat_rand() % count;
    for (int id = first; id <= last; id++) {
        if (id == except || btl_combatant_is_out(id)) continue;
        if (pick-- == 0) return static_cast<uint8_t>(id);
    }
    return COMBATANT_NONE;
}

uint8_t btl_random_member() { return random_living(0, 2, -1); }
uint8_t btl_random_enemy() { return random_living(3, 10, -1); }
// Gives COMBATANT_NONE when no other member stands, so callers check for a lone survivor first.
uint8_t btl_random_other_member(int id) { return random_living(0, 2, id); }

// These numbers map to handlers 28 and 29, which revive. The list is separate from the handler
// table, so the two have to be kept in step.
static bool is_revival_ability_number(unsigned ability) {
    return ability == 76 || ability == 77 || ability == 180 || ability == 181;
}
// Item 14 runs handler 17. Item 296 is category 1, id 40, and runs handler 28.
static bool is_revival_item_word(unsigned item) { return item == 14 || item == 296; }

// Group abilities, usage bit 0x10, are never invalid. Otherwise a revival needs a target who is
// out and anything else needs one who is standing. Without an action record the current ability
// number is judged.
bool btl_ability_target_invalid() {
    unsigned ability = g_action_record ? g_action_record->argument : g_ability_current;
    if (btl_ability_record(static_cast<int>(ability))->usage & 0x10) return false;
    bool out = btl_combatant_is_out(g_battle_target);
    bool revival = is_revival_ability_number(ability);
    return out ? !revival : revival;
}

bool btl_item_target_invalid() {
    unsigned item = g_action_record ? g_action_record->argument : g_ability_current;
    if (sys_item_use_flags(static_cast<int>(item >> 8), static_cast<int>(item & 0xFF)) & 0x10) return false;
    bool out = btl_combatant_is_out(g_battle_target);
    bool revival = is_revival_item_word(item);
    return out ? !revival : revival;
}

// Kind 4 is an ability and kind 5 an item; the argument means nothing without the kind, so both
// are compared.
bool btl_is_revival_ability(int id) {
    const CombatantAction& a = *btl_combatant(id).action;
    return a.kind == 4 && is_revival_ability_number(a.argument);
}

bool btl_is_revival_item(int id) {
    const CombatantAction& a = *btl_combatant(id).action;
    return a.kind == 5 && is_revival_item_word(a.argument);
}

// False means that g_battle_target has been fixed on the linked target. True leaves the choice to
// the caller, though some enemy paths have already set a target by then.
bool btl_link_redirect(int id) {
    if (!(g_battle_flags & BF_LINKED) || btl_combatant_is_out(g_linked_target) || id == g_linked_target)
        return true;
    if (btl_is_party(id)) {
        g_battle_target = g_linked_target;
        return false;
    }
    CombatantView v = btl_combatant(id);
    // An enemy with wisdom above 1 that is neither confused nor carrying flag 0x4000 ignores the
    // link.
    if (v.stats->wisdom > 1 && !(*v.status & STATUS_CONFUSED) && !(*v.flags & 0x4000)) return true;
    if (v.action->kind != 4) {
        g_battle_target = g_linked_target;
        return false;
    }
    uint8_t targeting = btl_ability_record(v.action->argument)->usage;
    if (targeting & 0x10) {
        if (targeting & 0x80)
            g_battle_target = TARGET_EVERYBODY;
        else
            g_battle_target = btl_is_party(g_linked_target) ? TARGET_ENEMIES : TARGET_PARTY;
        return true;
    }
    // A single-target ability with usage bit 0x40 goes to the linked target; one without it is
    // turned on the enemy itself.
    if (targeting & 0x40) {
        g_battle_target = g_linked_target;
        return false;
    }
    g_battle_target = static_cast<uint8_t>(id);
    return true;
}

// The record and the global are changed together, because later steps read one or the other.
static void attack_instead(CombatantAction& a) {
    a.kind = 1;
    g_action_kind = 1;
}

// The chance of striking a fellow member is the counter in twentieths, capped at 5: a counter of 3
// gives 15 per cent, 5 or more gives 25. Someone else must be standing, or the random choice would
// return COMBATANT_NONE. Otherwise the search for a living enemy starts from a random enemy id.
void btl_berserk_target(int id) {
    CombatantView v = btl_combatant(id);
    int chance = v.counters[0] < 5 ? v.counters[0] : 5;
    bool other_alive = false;
    for (int k = 0; k < PARTY_COMBATANTS; k++) other_alive |= k != id && !btl_combatant_is_out(k);
    if (plat_rand() % 20 < chance && other_alive)
        g_battle_target = btl_random_other_member(id);
    else
        g_battle_target = btl_next_living_forward(3 + (plat_rand() & 7));
    attack_instead(*v.action);
}

// A target the action can no longer reach: the living enemy after it, or for a party target the
// strongest enemy, the member itself when it is the last one standing, or another member.
static void retarget_party_side(int id, uint8_t chosen, bool strongest) {
    if (btl_is_enemy(chosen)) {
        g_battle_target = btl_next_living_forward(chosen);
    } else if (strongest) {
        btl_target_strongest_enemy();
    } else if (g_party_living == 1) {
        // With nobody else standing, btl_random_other_member would have no one to return.
        g_battle_target = static_cast<uint8_t>(id);
    } else {
        g_battle_target = btl_random_other_member(id);
    }
}

// Settles the member's final target when the turn comes up. Loss of control is handled first, then
// auto battle, then group codes, which are kept as chosen, and last a check that a single target
// can still be reached. Kinds other than 0, 1, 4 and 5 leave g_battle_target alone.
void btl_retarget_member(int id) {
    CombatantView v = btl_combatant(id);
    CombatantAction& a = *v.action;
    g_action_kind = a.kind;
    bool confused = (*v.status & STATUS_CONFUSED) != 0;
    if (confused || (*v.flags & (0x4000 | 0x10000 | 0x1))) {
        if (btl_link_redirect(id)) {
            if (*v.flags & 0x1) {
                btl_berserk_target(id);
                return;
            }
            // Three times in eight, or when the member stands alone, an enemy is attacked;
            // otherwise a fellow member is. When the link has already fixed the target this block
            // is skipped, but the action still becomes a plain attack.
            if ((plat_rand() & 7) < 3 || g_party_living == 1)
                g_battle_target = btl_next_living_forward(3 + (plat_rand() & 7));
            else
                g_battle_target = btl_random_other_member(id);
        }
        attack_instead(a);
        return;
    }
    if (*v.flags & 0x1) {
        btl_berserk_target(id);
        return;
    }
    if (g_battle_flags & BF_AUTO_BATTLE) {
        btl_target_strongest_enemy();
        return;
    }
    uint8_t chosen = a.target_code;
    if (chosen == TARGET_ENEMIES || chosen == TARGET_PARTY || chosen == TARGET_EVERYBODY) {
        g_battle_target = chosen;
        return;
    }
    switch (a.kind) {
    case 0:
    case 1:
        if (!btl_combatant_is_out(chosen))
            g_battle_target = chosen;
        else
            btl_target_strongest_enemy();
        break;
    case 4:
        // A revival keeps its target even when that combatant is out, since that is whom it is
        // for.
        if (!btl_combatant_is_out(chosen) || is_revival_ability_number(a.argument))
            g_battle_target = chosen;
        else
            retarget_party_side(id, chosen, btl_ability_record(a.argument)->usage & 0x20);
        break;
    case 5:
        if (!btl_combatant_is_out(chosen) || is_revival_item_word(a.argument))
            g_battle_target = chosen;
        else
            retarget_party_side(id, chosen,
                                sys_item_use_flags(a.argument >> 8, a.argument & 0xFF) & 0x20);
        break;
    default:
        break;
    }
}

// Starts from the base on every call, so repeated calls do not pile up. Call it after changing a
// modifier or one of the flags tested below, or the battle stats stay stale. A modifier of 10
// scales by 120 per cent, one of -25 by 50.
void btl_recompute_stats(int id) {
    CombatantView v = btl_combatant(id);
    CharacterStats& s = *v.stats;
    const CharacterStats& b = *v.base;
    auto scale = [&](int k) { return v.modifiers[k] * 2 + 100; };
    s.attack = static_cast<uint16_t>(btl_percent_999(b.attack, scale(0)));
    s.defence = static_cast<uint16_t>(btl_percent_999(b.defence, scale(1)));
    s.agility = static_cast<uint16_t>(btl_percent_999(b.agility, scale(2)));
    s.wisdom = static_cast<uint16_t>(btl_percent_999(b.wisdom, scale(3)));
    // The const is cast away only because the percentage accessors want a mutable reference; the
    // base is read here and not written.
    CharacterStats& sb = const_cast<CharacterStats&>(b);
    stat_counter_pct(s) = static_cast<uint8_t>(btl_percent_100(stat_counter_pct(sb), scale(4)));
    stat_critical_pct(s) = static_cast<uint8_t>(btl_percent_100(stat_critical_pct(sb), scale(5)));
    stat_evade_pct(s) = static_cast<uint8_t>(btl_percent_100(stat_evade_pct(sb), scale(6)));
    stat_hit_pct(s) = static_cast<uint8_t>(btl_percent_100(stat_hit_pct(sb), scale(7)));
    // Level 7 is not refreshed from the base and keeps its battle value.
    for (int i = 0; i < 9; i++)
        if (i != 7) s.attribute_levels[i] = b.attribute_levels[i];
    // Worked out in ints so that the products cannot wrap before the clamp to 999. Both triplings
    // can apply, giving nine times the attack, and defence is added after them: attack 100 and
    // defence 80 with flags 0x4000 and 0x1000 give 380 and 0.
    int attack = s.attack, defence = s.defence;
    uint32_t f = *v.flags;
    if (f & 0x4000) attack *= 3;
    if (v.member && (f & 0x1)) attack *= 3;
    if (f & 0x1000) {
        attack += defence;
        defence = 0;
    }
    if (v.member && (f & 0x2) && g_dragon_form == 22) {
        stat_critical_pct(s) = static_cast<uint8_t>(std::min(stat_critical_pct(s) + 30, 100));
        stat_evade_pct(s) = static_cast<uint8_t>(std::min(stat_evade_pct(s) + 30, 100));
    }
    // Zeroed after the copy above, so the levels return at the next recompute once the flag is
    // gone.
    if (f & 0x800) s.attribute_levels[5] = 0;
    if (f & 0x2000) s.attribute_levels[0] = 0;
    s.attack = clamp_999(attack);
    s.defence = clamp_999(defence);
}

// Learning by observing: odds 1 in n by the ability's category bits 4-6.
static const int k_learning_odds[8] = {1, 2, 4, 8, 12, 16, 24, 48};
static const int k_learning_odds_slot6[8] = {1, 2, 3, 6, 8, 12, 18, 36};

// Takes the low byte of the actor's argument without looking at the action's kind, so callers must
// know that the action is an ability.
static uint8_t observed_ability() {
    return static_cast<uint8_t>(btl_combatant(g_action_actor).action->argument);
}

// The watcher must have aimed at this very actor, so a group code does not count as observing.
static bool observes_actor(int k) {
    const PartyActor& p = g_party_actors[k];
    return !btl_combatant_is_out(k) && (p.condition_word & COND_OBSERVING) &&
           p.state.action.target_code == g_action_actor;
}

// One bit for each ability: number 76 is bit 4 of byte 9.
bool btl_ability_known(uint8_t ability) {
    return (g_game_state.observed_abilities[ability / 8] >> (ability % 8)) & 1;
}

// Reports a full list for enemies too, which keeps them from ever learning. A zero entry is a free
// place.
bool btl_skill_list_full(int id) {
    const uint8_t* list = btl_is_party(id) ? g_party_actors[id].character.abilities[3] : nullptr;
    if (!list) return true;
    for (int i = 0; i < ABILITY_LIST_SIZE; i++)
        if (list[i] == 0) return false;
    return true;
}

// The coin toss comes last, so a random number is used up only for a member who could learn.
bool btl_learns_ability(int k) {
    return observes_actor(k) && !btl_skill_list_full(k) && (plat_rand() & 1) == 0;
}

// A category of 0x30 selects entry 3, which is 1 in 8, or 1 in 6 for the member whose record index
// is 6. An ability already marked as observed cannot be learned this way again.
bool btl_learns_rare_ability(int k) {
    uint8_t ability = observed_ability();
    if (!observes_actor(k) || btl_ability_known(ability) || btl_skill_list_full(k)) return false;
    int kind = (btl_ability_record(ability)->category >> 4) & 7;
    int n = g_party_actors[k].record_index == 6 ? k_learning_odds_slot6[kind] : k_learning_odds[kind];
    return plat_rand() % n == 0;
}

// The test includes a random roll, so each call is a fresh chance. A member who was the target is
// tried first and, failing that, rolls again with the rest. The winner is only marked here;
// btl_learn_observed_ability acts on the mark.
bool btl_pick_learner() {
    bool rare = btl_ability_record(observed_ability())->element_flags & 0x200;
    auto qualifies = [rare](int k) { return rare ? btl_learns_rare_ability(k) : btl_learns_ability(k); };
    int chosen = -1;
    if (btl_is_party(g_battle_target) && qualifies(g_battle_target)) {
        chosen = g_battle_target;
    } else {
        int listed[3], count = 0;
        for (int k = 0; k < PARTY_COMBATANTS; k++)
            if (qualifies(k)) listed[count++] = k;
        if (count == 0) return false;
        chosen = listed[plat_rand() % count];
    }
    g_party_actors[chosen].condition_word |= COND_LEARNS;
    g_party_actors[chosen].head.mode = 10;
    return true;
}

// Returns true for a marked member even when nothing is stored, since only abilities with flag
// 0x200 are written down. Setting the observed bit inside the loop means that a later marked
// member finds the ability known and is skipped.
bool btl_learn_observed_ability() {
    uint8_t ability = observed_ability();
    bool any = false;
    for (int k = 0; k < PARTY_COMBATANTS; k++) {
        PartyActor& p = g_party_actors[k];
        if (btl_combatant_is_out(k) || !(p.condition_word & COND_LEARNS) || btl_ability_known(ability)) continue;
        any = true;
        if (btl_ability_record(ability)->element_flags & 0x200) {
            sys_learn_ability(ability, k, false, true);
            if (p.record_index < CHARACTER_RECORD_COUNT) sys_learn_ability(ability, p.record_index, false, false);
            g_game_state.observed_abilities[ability / 8] |= static_cast<uint8_t>(1u << (ability % 8));
        }
    }
    return any;
}

// Draws the spark over an enemy only, and quietly goes without it when no task slot is free. A
// guarding target gets variant 7 whatever the attacker's hit kind.
void btl_spawn_hit_spark() {
    int target = g_hit_combatant;
    if (!btl_is_enemy(target)) return;
    uint8_t slot = btl_task_spawn(TASK_SPRITE, 3);
    if (slot == TASK_NONE) return;
    CombatantView t = btl_combatant(target);
    BattleTask& s = g_battle_tasks[slot];
    s.owner = btl_owner_code(t.head);
    task_variant(s.head) = (*t.condition & COND_GUARDING) ? 7 : btl_hit_kind(g_action_actor);
    s.head.screen_x = static_cast<int16_t>(t.head->screen_x + t.enemy->number_offset_x);
    s.head.screen_y = static_cast<int16_t>(t.head->screen_y + t.enemy->number_offset_y);
    s.head.depth_key = t.head->depth_key;
    s.head.facing = task_scale_mode(*t.head);
}

// Only weapons 27, 63 and 68 can do this. Each target is rolled separately at 1 in 12, and a level
// of 6 or 7 in the low three bits of attribute 8 is immune. The target is only marked with
// COND_LETHAL; HP is not touched here.
bool btl_weapon_lethal_roll() {
    PartyActor* m = g_party_member_current;
    if (!m) return false;
    uint8_t weapon = m->character.weapon;
    if (weapon != 27 && weapon != 63 && weapon != 68) return false;
    bool any = false;
    auto roll = [&any](int id) {
        if (btl_combatant_is_out(id)) return;
        CombatantView v = btl_combatant(id);
        if ((v.stats->attribute_levels[8] & 7) >= 6) return;
        if (plat_rand() % 12 != 0) return;
        *v.condition |= COND_LETHAL;
        any = true;
    };
    uint8_t code = g_battle_target;
    if (code < COMBATANT_COUNT) {
        roll(code);
    } else if (code & TARGET_PARTY) {
        for (int id = 0; id < PARTY_COMBATANTS; id++) roll(id);
    } else {
        for (int id = 3; id < COMBATANT_COUNT; id++) roll(id);
    }
    return any;
}

// Asks whether the hit on the current enemy carried one of these elements; a hit that changed no
// HP carries none. Abilities use their record and a member's plain attack uses the weapon. A
// handler that borrows an ability sets kind 4, so it is judged by that ability and not by the
// weapon.
bool btl_hit_has_element(uint16_t mask) {
    uint8_t id = btl_combatant_id_of(g_enemy_current ? &g_enemy_current->head : nullptr);
    if (id == COMBATANT_NONE || btl_combatant(id).action->hp_change == 0) return false;
    if (g_action_kind == 4) return (btl_ability_record(g_ability_current)->element_flags & mask) != 0;
    if (g_action_kind == 1 && btl_is_party(g_action_actor)) return (btl_weapon_element(g_action_actor) & mask) != 0;
    return false;
}
