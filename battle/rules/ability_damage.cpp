/*
 * Carries out the current action on the combatant in g_hit_combatant and supplies the arithmetic
 * and status changes behind it. btl_execute_action picks a handler by ability or item, then limits
 * the HP and AP changes in the target's action record and applies them; a positive change takes
 * away, a negative one restores. The formulas read the current ability and the actor's and
 * target's stat copies from globals, so those must be set beforehand. The resist rolls answer true
 * when the target resists, and the inflict and stat-change helpers pass that answer on.
 */
#include "battle/rules/ability_damage.h"

#include "battle/rules/ability_record.h"
#include "battle/rules/action_handlers.h"
#include "battle/rules/battle_rules.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/combatants.h"
#include "battle/actors/enemy_records.h"
#include "battle/menus/dragon_menu.h"
#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "field/party/party_actor.h"
#include "platform/random.h"

CharacterStats g_form_stats;

// By attribute level 0..7.
static const int16_t k_element_damage_pct[8] = {300, 200, 100, 75, 50, 25, 0, -100};
// Level 2 is normal damage, level 6 takes none, and the negative value at level 7 turns damage
// into healing.
static const int16_t k_condition_damage_pct[8] = {300, 200, 100, 75, 50, 25, 0, -100};
constexpr int ALWAYS = -1;
// ALWAYS skips the roll altogether; a base of 0 can never land.
static const int k_condition_hit_chance[8] = {ALWAYS, 150, 100, 75, 50, 25, 0, 0};
static const int k_restoration_hit_chance[8] = {ALWAYS, 200, 100, 50, 25, 0, 0, 0};
// Levels 0 to 2 turn healing into damage, level 3 gets nothing, level 5 is the normal amount and
// level 7 four times that.
static const int k_healing_pct[8] = {-300, -200, -100, 0, 50, 100, 200, 400};
// One of eight equally likely steps, averaging 102.5 percent.
static const int k_spread_pct[8] = {85, 90, 95, 100, 105, 110, 115, 120};

// The mask keeps the level inside the eight-entry tables.
static uint8_t level_of(int id, int attribute) {
    return btl_combatant(id).stats->attribute_levels[attribute] & 7;
}

// Bits 0x01 to 0x10 go with attribute levels 0 to 4, 0x20 with level 5, and 0x40, 0x80 and 0x100
// with levels 6, 7 and 8.
static uint16_t ability_bits() { return btl_ability_record(g_ability_current)->element_flags; }

// Applies a clamped change to a value with its maximum; answers true when it filled up.
static bool apply_change(uint16_t* value, uint16_t max, int change, bool margin_party, int target) {
    if (change > 0) {
        if (*value > change) {
            *value = static_cast<uint16_t>(*value - change);
        } else {
            // The value runs out, also when it equals the change. With 30 HP and 45 damage the
            // overshoot is 15, so a party member with a margin above 15 is marked to rise, unless
            // either of the two lowest flags is set.
            CombatantView t = btl_combatant(target);
            if (margin_party && change - *value < t.member->character.margin && !(*t.flags & 0x3))
                *t.condition |= COND_RISES;
            *value = 0;
        }
        return false;
    }
    // The change is zero or negative here, so subtracting adds: 80 of 100 with -30 would be 110,
    // which stops at 100 and counts as full. Reaching the maximum exactly counts as well.
    if (*value - change < max) {
        *value = static_cast<uint16_t>(*value - change);
        return false;
    }
    *value = max;
    return true;
}

static int clamp_9999(int v) { return v < -9999 ? -9999 : v > 9999 ? 9999 : v; }

void btl_execute_action() {
    int target = g_hit_combatant;
    CombatantView t = btl_combatant(target);
    CombatantAction& r = *t.action;
    // Sets RESULT_HP and both FORCE bits before the handler runs, so that a handler can take them
    // back, as btl_mark_no_damage does with RESULT_HP.
    r.result_flags |= 0x31;

    CombatantView a = btl_combatant(g_action_actor);
    // Stored charges multiply the actor's wisdom copy: 2 charges make it three times as large.
    // This has to precede the handler, whose formulas read the copy, and clearing flag and counter
    // spends the charges once. Ability 163 leaves them alone.
    if (!(g_action_kind == 4 && g_ability_current == 163) && (*a.flags & 0x80)) {
        g_actor_stat_copy.wisdom = static_cast<uint16_t>(g_actor_stat_copy.wisdom * (a.counters[3] + 1));
        a.counters[3] = 0;
        *a.flags &= ~0x80u;
    }

    // Any kind other than 4 is handled as an item; without an action record the argument counts as
    // 0.
    uint8_t handler = g_action_kind == 4 ? btl_ability_handler(g_ability_current)
                                         : btl_item_handler(g_action_record ? g_action_record->argument : 0);
    btl_run_action_handler(handler);

    // Comes after the handler and so overrides whatever it worked out, healing included.
    if (*t.condition & COND_IMMUNE) r.hp_change = r.ap_change = 0;
    bool party = btl_is_party(target);

    int hp = clamp_9999(r.hp_change);
    r.hp_change = static_cast<int16_t>(hp);
    // An enemy whose HP reads 0xFFFF keeps it; the change is still recorded in the action. AP
    // follows the same rule below.
    if (hp != 0 && !(!party && *t.hp == 0xFFFF)) {
        if (apply_change(t.hp, t.stats->max_hp, hp, party, target)) {
            r.result_flags = static_cast<uint8_t>((r.result_flags & ~RESULT_HP_FORCE) | RESULT_HP | RESULT_HP_FULL);
        }
    }
    int ap = clamp_9999(r.ap_change);
    r.ap_change = static_cast<int16_t>(ap);
    if (ap != 0 && !(!party && *t.ap == 0xFFFF)) {
        // Passing false for the margin means that running out of AP never marks a member to rise.
        if (apply_change(t.ap, t.stats->max_ap, ap, false, target)) {
            r.result_flags = static_cast<uint8_t>((r.result_flags & ~RESULT_AP_FORCE) | RESULT_AP | RESULT_AP_FULL);
        }
    }
}

// The percentages of all elements present are added, not averaged: levels 2 and 3 give 100 + 75 =
// 175. Without an element bit the result is 0.
int16_t btl_element_factor(int target, uint16_t bits) {
    int sum = 0;
    for (int e = 0; e < 5; e++)
        if (bits & (1u << e)) sum += k_element_damage_pct[level_of(target, e)];
    return static_cast<int16_t>(sum);
}

// The bits do not add up; when several are set, the highest one decides.
int16_t btl_condition_factor(int target, uint16_t bits) {
    int16_t f = 0;
    if (bits & 0x40) f = k_condition_damage_pct[level_of(target, 6)];
    if (bits & 0x80) f = k_condition_damage_pct[level_of(target, 7)];
    if (bits & 0x100) f = k_condition_damage_pct[level_of(target, 8)];
    return f;
}

// With actor wisdom 100, power 50 and target wisdom 100: base 200 * 50 = 10000, cut 80, so 8000;
// at a spread of 100 the final division by 10000 gives 80. The target's wisdom can at most halve
// the damage.
int32_t btl_calc_ability_damage(int, int target, uint16_t power, uint8_t mode) {
    int32_t base = (g_actor_stat_copy.wisdom + 100) * static_cast<int32_t>(power);
    int32_t cut = 100 - g_target_stat_copy.wisdom / 5;
    if (cut < 50) cut = 50;
    int32_t d = cut * base / 100;
    uint16_t bits = ability_bits() & 0x1FF;
    // Any of the nine bits brings in a factor, so an ability whose bits the chosen factor does not
    // look at ends up with 0. No bits at all means no factor.
    if (bits) {
        int32_t factor = mode == 1 ? btl_condition_factor(target, bits) : btl_element_factor(target, bits);
        d = factor * d / 100;
    }
    d = k_spread_pct[plat_rand() & 7] * d / 10000;
    // Formation 2 takes a quarter off for party members, 80 becoming 60. The test for at least 1
    // leaves negative damage, which heals, at its full size.
    if (btl_is_party(target) && g_party_formation == 2 && d >= 1) d -= d >> 2;
    CombatantView t = btl_combatant(target);
    if (*t.flags & 0x200) d /= 2;
    if (*t.condition & COND_IMMUNE) d = 0;
    return d;
}

// The result is negated because a negative change restores. Power 20 with wisdom 100 gives 4000,
// so -40 at level 5 but +120, real damage, at level 0.
int32_t btl_calc_ability_healing(int, int target) {
    int32_t base = btl_ability_record(g_ability_current)->power * (g_actor_stat_copy.wisdom + 100);
    return -(k_healing_pct[level_of(target, 5)] * base / 10000);
}

// The fraction is of the actor's own HP, not the target's: 100 HP with divisor 4 gives 25 before
// spread and elements. A divisor of 0 yields 0.
int32_t btl_calc_fraction_damage(int divisor) {
    int32_t hp = divisor ? *btl_combatant(g_action_actor).hp / divisor : 0;
    uint16_t bits = ability_bits();
    int32_t factor = (bits & 0x1F) ? btl_element_factor(g_hit_combatant, bits) : 100;
    int32_t d = hp * k_spread_pct[plat_rand() & 7] * factor / 10000;
    if (*btl_combatant(g_hit_combatant).condition & COND_IMMUNE) d = 0;
    return d;
}

// Chance of a condition's bits landing on the target, ALWAYS when nothing stops it.
static int condition_chance(int target, uint16_t bits) {
    int chance = ALWAYS;
    if (bits & 0x40) chance = k_condition_hit_chance[level_of(target, 6)];
    if (bits & 0x80) chance = k_condition_hit_chance[level_of(target, 7)];
    if (bits & 0x100) chance = k_condition_hit_chance[level_of(target, 8)];
    return chance;
}

// With base 100 and wisdom 100 on both sides, att is 70 and def 105, so the chance is 73 and rolls
// of 73 to 99 resist. A base of 0 resists on every roll, while ALWAYS returns before a random
// number is drawn.
static bool resists_with(int base) {
    if (base == ALWAYS) return false;
    int att = g_actor_stat_copy.wisdom / 5 + 50;
    if (att > 100) att = 100;
    int def = 125 - g_target_stat_copy.wisdom / 5;
    if (def < 50) def = 50;
    int chance = base * def * att / 10000;
    return plat_rand() % 100 >= chance;
}

bool btl_resist_roll_bits(int, int target, uint16_t bits) { return resists_with(condition_chance(target, bits)); }
bool btl_resist_roll(int attacker, int target) { return btl_resist_roll_bits(attacker, target, ability_bits()); }
bool btl_resist_roll_condition2(int attacker, int target) { return btl_resist_roll_bits(attacker, target, 0x80); }

bool btl_death_resist_roll(int, int target) {
    // Without bit 0x20 the base is 0, so the target always resists.
    int base = (ability_bits() & 0x20) ? k_restoration_hit_chance[level_of(target, 5)] : 0;
    return resists_with(base);
}

// Runs the tint on the target as the current object.
static void retint(int target, uint16_t status) {
    ObjectHead* saved = g_current_object;
    g_current_object = btl_combatant_head(target);
    sys_stop_object_palette_effects(g_current_object);
    btl_apply_status_tint(status);
    g_current_object = saved;
}

// A combatant without a member record wears nothing; the member test must come first.
static bool wears_accessory(const CombatantView& v, uint8_t id) {
    return v.member && (v.member->character.accessories[0] == id || v.member->character.accessories[1] == id);
}

static void leave_turn(int target) {
    btl_refund_queued_item(target);
    btl_remove_from_turn_order(target);
}

void btl_inflict_status(int target, uint16_t bits) {
    CombatantView t = btl_combatant(target);
    if (!t.head) return;
    // The checks below use this snapshot, while btl_cure_status may change the live status in
    // between. That is why the new bits are merged into the live status at the end and not into
    // the snapshot.
    uint16_t s = *t.status;
    g_inflicted_status = 0;
    if ((bits & 0x80) && !(s & 0x80)) g_inflicted_status |= 0x80;
    if ((bits & 0x01) && !(s & 0x01)) g_inflicted_status |= 0x01;
    if ((bits & 0x02) && !(s & 0x02)) g_inflicted_status |= 0x02;
    // Refused by accessory 6 or when 0x40 or 0x800 is already there. The lighter 0x08, 0x10 and
    // 0x20 are cured first, and the target loses its turn.
    if ((bits & 0x40) && !wears_accessory(t, 6) && !(s & (0x40 | 0x800))) {
        btl_cure_status(target, 0x38);
        leave_turn(target);
        g_inflicted_status |= 0x40;
    }
    // Unlike 0x40, this keeps the target in the turn order but gives back its queued item and
    // cancels its action and guard.
    if ((bits & 0x20) && !wears_accessory(t, 8) && !(s & (0x04 | 0x20 | 0x40 | 0x800))) {
        btl_refund_queued_item(target);
        if (target < BATTLE_TASK_COUNT) task_timer(g_battle_tasks[target].head) = 0;
        t.action->kind = 0;
        *t.condition &= ~COND_GUARDING;
        if (t.member) t.member->flag_word &= ~0x4u;
        g_inflicted_status |= 0x20;
    }
    bool armour_43 = t.member && t.member->character.armour[1] == 43;
    if ((bits & 0x08) && !wears_accessory(t, 9) && !armour_43 && !(s & (0x04 | 0x08 | 0x800)))
        g_inflicted_status |= 0x08;
    if ((bits & 0x10) && !(s & (0x04 | 0x10 | 0x800))) g_inflicted_status |= 0x10;
    if ((bits & 0x04) && !(s & (0x04 | 0x800))) {
        btl_cure_status(target, 0x38);
        leave_turn(target);
        g_inflicted_status |= 0x04;
    }
    if ((bits & 0x800) && !(s & 0x800)) {
        // Mask 0x7E clears everything from 0x02 to 0x40, leaving only 0x01 and 0x80 to stand
        // beside 0x800.
        btl_cure_status(target, 0x7E);
        leave_turn(target);
        g_inflicted_status |= 0x800;
    }
    *t.status |= g_inflicted_status;
    retint(target, *t.status);
}

uint16_t btl_cure_status(int target, uint16_t mask) {
    CombatantView t = btl_combatant(target);
    uint16_t s = *t.status;
    // Only the listed bits can be cleared this way. 0x20 is handled separately because ending it
    // also moves the combatant.
    s &= static_cast<uint16_t>(~(mask & (0x4000 | 0x80 | 0x01 | 0x02 | 0x04 | 0x40 | 0x08 | 0x10 | 0x800)));
    if ((mask & 0x20) && (s & 0x20)) {
        s &= static_cast<uint16_t>(~0x20);
        // Back to the home position its status icon keeps.
        if (t.head && target < BATTLE_TASK_COUNT) {
            const ObjectHead& icon = g_battle_tasks[target].head;
            t.head->x = icon.x;
            t.head->z = icon.z;
            t.head->height = icon.height;
        }
    }
    *t.status = s;
    if (t.head) retint(target, s);
    return s;
}

void btl_change_modifier(int8_t amount, uint8_t index) {
    if (index >= 8) return;
    int8_t& m = btl_combatant(g_hit_combatant).modifiers[index];
    // Added as int so that the sum cannot wrap before it is limited to -25..50: 40 + 20 ends at
    // 50.
    int v = m + amount;
    m = static_cast<int8_t>(v > 50 ? 50 : v < -25 ? -25 : v);
}

void btl_mark_no_damage() {
    g_battle_flags |= BF_NO_HIT_SPARK;
    CombatantView t = btl_combatant(g_hit_combatant);
    *t.condition |= COND_NO_EFFECT;
    t.action->result_flags &= static_cast<uint8_t>(~RESULT_HP);
}

bool btl_try_inflict(uint16_t bits) {
    // The chance comes from the current ability's flags; the argument only names the status to
    // set.
    bool resisted = btl_resist_roll(g_action_actor, g_hit_combatant);
    if (!resisted) btl_inflict_status(g_hit_combatant, bits);
    return resisted;
}

bool btl_try_inflict_marked(uint16_t bits) {
    // Marked before the roll, so the no-damage result holds whether or not the status lands.
    btl_mark_no_damage();
    return btl_try_inflict(bits);
}

bool btl_apply_ability_stat_change(uint8_t index) {
    bool resisted = btl_resist_roll(g_action_actor, g_hit_combatant);
    if (!resisted) {
        // The ability's power serves as a signed amount here, so 246 means -10. The stats are
        // recomputed at once to take in the new modifier.
        btl_change_modifier(static_cast<int8_t>(btl_ability_record(g_ability_current)->power), index);
        btl_recompute_stats(g_hit_combatant);
    }
    return resisted;
}

bool btl_lower_stat_marked(uint8_t index) {
    btl_mark_no_damage();
    return btl_apply_ability_stat_change(index);
}

void btl_apply_form_stats() {
    for (int k = 0; k < PARTY_ACTOR_COUNT; k++) {
        PartyActor& p = g_party_actors[k];
        // Only a form taken in this battle: scripted battles set the form bit on a member that
        // never changed, and the form stats would be some other battle's.
        if (!btl_member_in_dragon_form(k)) continue;
        CharacterRecord& c = p.character;
        int count = c.knockout_count;
        // Each knockout costs a tenth of the form's maximum HP, with 5 added before dividing to
        // round: 200 HP and 2 knockouts give 200 - 405 / 10 = 160.
        uint16_t max_hp = static_cast<uint16_t>(g_form_stats.max_hp - (count * g_form_stats.max_hp + 5) / 10);
        // Maximum HP and attribute levels are replaced, but the other four stats are added to, so
        // a second call for the same form would add them twice. Base and current both change.
        for (CharacterStats* s : {&c.base, &c.current}) {
            s->max_hp = max_hp;
            s->attack = static_cast<uint16_t>(s->attack + g_form_stats.attack);
            s->defence = static_cast<uint16_t>(s->defence + g_form_stats.defence);
            s->agility = static_cast<uint16_t>(s->agility + g_form_stats.agility);
            s->wisdom = static_cast<uint16_t>(s->wisdom + g_form_stats.wisdom);
            for (int i = 0; i < 9; i++) s->attribute_levels[i] = g_form_stats.attribute_levels[i];
        }
    }
}
