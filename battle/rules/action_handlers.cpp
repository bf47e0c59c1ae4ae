/*
 * Turns an ability number or an item word into a numbered effect routine and runs that routine
 * against one target. The byte tables give the handler number, and the function table is then
 * called by that number. Handlers take no arguments: they read the actor, the target, the current
 * ability and the scratch stat copies from globals, so all of these must be set before
 * btl_run_action_handler is called. The outcome goes into the target's action record, where a
 * positive change is a loss and a negative one a gain. Statuses, flags, living counts and the turn
 * order are changed on the spot.
 */
#include "battle/rules/action_handlers.h"

#include "battle/rules/ability_damage.h"
#include "battle/rules/ability_record.h"
#include "battle/rules/battle_rules.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "battle/actors/enemy_records.h"
#include "battle/actors/enemy_setup.h"
#include "core/party/characters.h"
#include "core/data/game_state.h"
#include "field/party/party_actor.h"
#include "platform/random.h"

using ActionHandlerFn = void (*)();

// Ability number -> handler.
static const uint8_t k_ability_handler_map[228] = {
    0, 1, 38, 103, 2, 39, 40, 31, 30, 18, 0, 31, 31, 32, 41, 35, 33, 34, 31, 42,
    106, 62, 63, 0, 0, 129, 107, 27, 22, 39, 0, 0, 7, 7, 0, 0, 0, 0, 0, 108,
    0, 121, 110, 98, 67, 3, 64, 64, 26, 68, 69, 70, 90, 4, 71, 4, 100, 105, 111, 112,
    0, 94, 0, 91, 75, 31, 89, 36, 0, 74, 7, 7, 7, 7, 7, 5, 28, 29, 23, 22,
    0, 70, 0, 0, 0, 0, 47, 43, 0, 0, 0, 4, 4, 4, 4, 4, 4, 4, 4, 4,
    4, 4, 4, 4, 4, 115, 91, 26, 27, 114, 104, 0, 0, 4, 4, 16, 4, 72, 4, 73,
    6, 124, 64, 64, 64, 64, 91, 64, 73, 4, 122, 65, 66, 39, 39, 39, 39, 4, 4, 128,
    0, 73, 22, 4, 4, 0, 0, 0, 0, 93, 4, 0, 76, 113, 63, 39, 39, 127, 87, 120,
    92, 99, 102, 109, 0, 88, 117, 119, 101, 28, 38, 34, 104, 96, 7, 7, 7, 7, 7, 5,
    28, 29, 23, 22, 0, 0, 0, 0, 47, 43, 0, 0, 0, 4, 4, 4, 4, 4, 4, 4,
    4, 4, 4, 4, 4, 4, 4, 115, 91, 26, 27, 114, 104, 0, 0, 16, 0, 0, 66, 66,
    64, 66, 4, 64, 66, 27, 124, 124,
};

// Item id low byte -> handler, by item category (accessories have none).
static const uint8_t k_item_handler_map[96] = {
    0, 8, 8, 9, 10, 11, 10, 20, 21, 12, 13, 14, 15, 16, 17, 84, 44, 45, 46, 123,
    0, 49, 50, 51, 52, 0, 0, 0, 0, 0, 0, 0, 97, 95, 0, 85, 12, 0, 0, 10,
    8, 85, 118, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 77, 8, 52, 9,
    80, 44, 78, 125, 78, 79, 77, 8, 13, 80, 78, 20, 125, 82, 83, 79, 84, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 85, 0, 0, 0, 10, 0, 0, 0, 0, 0,
};
// Indexed by the low byte of a category 1 item word. Item word 296 is 0x128, so it reads entry 40
// and gets handler 28.
static const uint8_t k_weapon_handler_map[92] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 54, 0,
    0, 0, 55, 0, 46, 0, 0, 0, 0, 0, 0, 0, 0, 0, 56, 52, 57, 0, 58, 59,
    28, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};
static const uint8_t k_armour_handler_map[72] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 61, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 23, 0, 0, 0, 0, 0, 0, 0,
};

// The byte tables above store positions in this array, so a function has to stay at the place its
// number names. Raising ACTION_HANDLER_COUNT without adding a name leaves a null pointer at the
// end, which the range check in btl_run_action_handler would let through.
static const ActionHandlerFn k_action_handlers[ACTION_HANDLER_COUNT] = {
    btl_action_000, btl_action_001, btl_action_002, btl_action_003, btl_action_004, btl_action_005,  // 0
    btl_action_006, btl_action_007, btl_action_008, btl_action_009, btl_action_010, btl_action_011,  // 6
    btl_action_012, btl_action_013, btl_action_014, btl_action_015, btl_action_016, btl_action_017,  // 12
    btl_action_018, btl_action_019, btl_action_020, btl_action_021, btl_action_022, btl_action_023,  // 18
    btl_action_024, btl_action_025, btl_action_026, btl_action_027, btl_action_028, btl_action_029,  // 24
    btl_action_030, btl_action_031, btl_action_032, btl_action_033, btl_action_034, btl_action_035,  // 30
    btl_action_036, btl_action_037, btl_action_038, btl_action_039, btl_action_040, btl_action_041,  // 36
    btl_action_042, btl_action_043, btl_action_044, btl_action_045, btl_action_046, btl_action_047,  // 42
    btl_action_048, btl_action_049, btl_action_050, btl_action_051, btl_action_052, btl_action_053,  // 48
    btl_action_054, btl_action_055, btl_action_056, btl_action_057, btl_action_058, btl_action_059,  // 54
    btl_action_060, btl_action_061, btl_action_062, btl_action_063, btl_action_064, btl_action_065,  // 60
    btl_action_066, btl_action_067, btl_action_068, btl_action_069, btl_action_070, btl_action_071,  // 66
    btl_action_072, btl_action_073, btl_action_074, btl_action_075, btl_action_076, btl_action_077,  // 72
    btl_action_078, btl_action_079, btl_action_080, btl_action_081, btl_action_082, btl_action_083,  // 78
    btl_action_084, btl_action_085, btl_action_086, btl_action_087, btl_action_088, btl_action_089,  // 84
    btl_action_090, btl_action_091, btl_action_092, btl_action_093, btl_action_094, btl_action_095,  // 90
    btl_action_096, btl_action_097, btl_action_098, btl_action_099, btl_action_100, btl_action_101,  // 96
    btl_action_102, btl_action_103, btl_action_104, btl_action_105, btl_action_106, btl_action_107,  // 102
    btl_action_108, btl_action_109, btl_action_110, btl_action_111, btl_action_112, btl_action_113,  // 108
    btl_action_114, btl_action_115, btl_action_116, btl_action_117, btl_action_118, btl_action_119,  // 114
    btl_action_120, btl_action_121, btl_action_122, btl_action_123, btl_action_124, btl_action_125,  // 120
    btl_action_126, btl_action_127, btl_action_128, btl_action_129,  // 126
};

// sizeof serves as the entry count only because the elements are single bytes. Ability 76 gives
// handler 28; 228 and above give 0.
uint8_t btl_ability_handler(uint16_t ability) {
    return ability < sizeof k_ability_handler_map ? k_ability_handler_map[ability] : 0;
}

// A category without a table (accessories, and 4 and above) or an id past its table gives
// handler 0, as "no entry" does.
uint8_t btl_item_handler(uint16_t item) {
    // The high byte of the word is the category and the low byte the id. Item word 14 is category
    // 0, id 14, which gives handler 17.
    unsigned id = item & 0xFF;
    switch (item >> 8) {
    case 0: return id < sizeof k_item_handler_map ? k_item_handler_map[id] : 0;
    case 1: return id < sizeof k_weapon_handler_map ? k_weapon_handler_map[id] : 0;
    case 2: return id < sizeof k_armour_handler_map ? k_armour_handler_map[id] : 0;
    default: return 0;
    }
}

// A number past the end runs nothing, not even handler 0, so the target's result stays as it was.
void btl_run_action_handler(uint8_t handler) {
    if (handler < ACTION_HANDLER_COUNT) k_action_handlers[handler]();
}

// The pieces every handler is made of.
static int actor() { return g_action_actor; }
// Handlers work on this one combatant and not on g_battle_target, which may hold a group code.
static int target() { return g_hit_combatant; }
// The view holds pointers into the combatant, so a write through this temporary, as in
// *tv().flags, reaches the real data.
static CombatantView tv() { return btl_combatant(g_hit_combatant); }
static CombatantView av() { return btl_combatant(g_action_actor); }
static CombatantAction& result() { return *tv().action; }
// Only records the change and leaves HP itself alone. The result flags are not touched either, so
// a handler that needs particular flags sets them itself.
static void damage(int v) { result().hp_change = static_cast<int16_t>(v); }
static void heal(int n) { result().hp_change = static_cast<int16_t>(-n); }
// Replaces the flags outright, which drops any HP flag. Handlers that give both HP and AP use
// heal() and then OR in RESULT_AP instead.
static void restore_ap(int n) {
    result().ap_change = static_cast<int16_t>(-n);
    result().result_flags = RESULT_AP;
}
// Handlers that alter g_actor_stat_copy or g_target_stat_copy do so before this call, because the
// damage is worked out here and not later.
static int16_t phys(uint16_t element = 0xFFFF) { return btl_calc_physical_damage(actor(), target(), element); }
static bool resisted() { return btl_resist_roll(actor(), target()); }
// Looks up whatever ability number is current, so a borrowed ability has to be stored in
// g_ability_current before this is read.
static uint16_t power() { return btl_ability_record(g_ability_current)->power; }
static int target_hp() { return *tv().hp; }
static int at_least_0(int v) { return v < 0 ? 0 : v; }
static uint16_t within_999(int v) { return static_cast<uint16_t>(v < 0 ? 0 : v > 999 ? 999 : v); }
// Borrowed abilities: the rest of the action sees kind 4 and the borrowed number.
static void borrow(uint16_t ability, uint8_t handler) {
    // Both globals must be in place before the handler runs, since handler 4 reads its power
    // through g_ability_current. The handler is passed in and not looked up because it can differ
    // from the table: abilities 82, 85 and 90 have 0 there but are run with 24, 19 and 24.
    g_action_kind = 4;
    g_ability_current = ability;
    btl_run_action_handler(handler);
}
// Integer halving can turn a hit into nothing: a physical result of 1 stores 0 and skips the
// status, while 25 stores 12 and goes on to try it.
static void half_then(uint16_t status) {
    int16_t d = static_cast<int16_t>(phys() / 2);
    damage(d);
    if (d != 0) btl_try_inflict(status);
}
// The mask may name several statuses at once. They are cured immediately, and the hit itself is
// marked as doing no damage.
static void cure_marked(uint16_t mask) {
    btl_cure_status(target(), mask);
    btl_mark_no_damage();
}
// The flags are written before the number is spawned because btl_spawn_damage_number reads them to
// choose between digits, a word and nothing. This overwrites the result, so callers run
// btl_mark_no_damage after it.
static void miss_word_now() {
    result().result_flags = RESULT_HP;
    result().hp_change = 0;
    btl_spawn_damage_number(target(), 0);
}
// Keeps the living counts in step with a cleared STATUS_OUT. Call it once for a combatant who
// really was out, or the count drifts and target choices based on g_party_living go wrong.
static void side_living_plus_one(int id) {
    if (btl_is_party(id))
        g_party_living++;
    else
        g_enemies_living++;
}
// A party member's record recalculated, then the party's battle stats taken from the records.
static void rederive_party_stats(int id) {
    CombatantView t = btl_combatant(id);
    if (t.member)
        if (CharacterRecord* r = sys_member_record(t.member->record_index, false)) sys_recalc_character_stats(r);
    // Copies each active member's stats from the records, so the recalculation above has to come
    // first.
    btl_rederive_party_stats();
}
// Adds one knockout to the member's record unless the count has already reached the given limit.
// The stats are rederived either way; an enemy is left alone.
static void raise_knockouts(int id, int most) {
    CombatantView t = btl_combatant(id);
    if (!t.member) return;
    if (CharacterRecord* r = sys_member_record(t.member->record_index, false))
        if (r->knockout_count < most) r->knockout_count++;
    rederive_party_stats(id);
}
// A drain shown over the actor: the gain it took up to its maximum.
static void drain_to_actor(bool ap, int amount) {
    CombatantView a = av();
    uint16_t* value = ap ? a.ap : a.hp;
    int max = ap ? a.stats->max_ap : a.stats->max_hp;
    // With 95 of 100 HP and an amount of 20, gained is 5, the full flag is added and the number
    // shown is 5. The actor's value changes here at once, while the target's loss is only recorded
    // by the caller.
    int gained = sys_add_clamped(value, max, amount);
    CombatantAction& ar = *a.action;
    // The actor's own action record is used, and it must be filled before the spawn calls below,
    // which read these flags.
    ar.result_flags = ap ? RESULT_AP : RESULT_HP;
    if (gained < amount) ar.result_flags |= ap ? RESULT_AP_FULL : RESULT_HP_FULL;
    if (ap)
        btl_spawn_ap_number(actor(), static_cast<int16_t>(-gained));
    else
        btl_spawn_damage_number(actor(), static_cast<int16_t>(-gained));
}

// Also the destination of the zero entries in the lookup tables, so an ability or item without an
// effect ends here.
void btl_action_000() { btl_mark_no_damage(); }
// One time in four the attack is halved, one time in four it is raised by half, and otherwise it
// stays. An attack of 101 becomes 50, 151 or 101. Only the scratch copy changes, so the next
// action is not affected.
void btl_action_001() {
    int attack = g_actor_stat_copy.attack;
    switch (plat_rand() & 3) {
    case 0: g_actor_stat_copy.attack = static_cast<uint16_t>(attack / 2); break;
    case 3: g_actor_stat_copy.attack = static_cast<uint16_t>(attack + attack / 2); break;
    default: break;
    }
    damage(phys());
}
// The status is tried only if the hit did something and leaves the target with HP. The target's HP
// has not been reduced yet, so 50 damage against 50 HP counts as fatal and skips it.
void btl_action_002() {
    int16_t d = phys(0x04);
    damage(d);
    if (d != 0 && d < target_hp()) btl_try_inflict(0x04);
}
void btl_action_003() { half_then(0x20); }
// Needs an ability number with a power in g_ability_current; weapons and items reach this handler
// through borrow().
void btl_action_004() { damage(btl_calc_ability_damage(actor(), target(), power(), 0)); }
void btl_action_005() { cure_marked(0x80); }
// Character id 10 gets a flat 9999 that ignores defence. Others deal the fraction damage less the
// target's defence, held at 0 because a negative result would count as healing: 120 against 150
// defence gives 0.
void btl_action_006() {
    CombatantView a = av();
    if (a.member && a.member->character.character_id == 10) {
        btl_mark_no_damage();
        damage(9999);
        return;
    }
    damage(at_least_0(btl_calc_fraction_damage(3) - g_target_stat_copy.defence));
}
// The healing value is stored just as it is returned, without the change of sign that heal()
// makes.
void btl_action_007() { damage(btl_calc_ability_healing(actor(), target())); }
void btl_action_008() { heal(20); }
void btl_action_009() { heal(40); }
void btl_action_010() { heal(100); }
void btl_action_011() {
    CombatantView t = tv();
    // A maximum of 0xFFFF does not fit a signed 16-bit change. heal(65535) would wrap to +1, a
    // loss, so this case stores 0xFFFF, which reads as -1, and sets the full flag.
    if (t.enemy && t.stats->max_hp == 0xFFFF) {
        result().hp_change = static_cast<int16_t>(0xFFFF);
        result().result_flags |= RESULT_HP_FULL;
        return;
    }
    heal(t.stats->max_hp);
}
// Gives 5 HP every time and cures on 39 of 128 rolls, about 30 per cent.
void btl_action_012() {
    heal(5);
    if ((plat_rand() & 127) <= 38) btl_cure_status(target(), 0x68);
}
void btl_action_013() { cure_marked(0x80); }
void btl_action_014() { cure_marked(0x08); }
void btl_action_015() { cure_marked(0x100); }
// The mask covers bits 2 to 9 and bit 11, so statuses in bits 0, 1 and 10 are left in place.
void btl_action_016() { cure_marked(0xBFC); }
// Works only on a target who is out, which is also what keeps the living count right. The target
// comes back with a gain of 1 HP, on either side.
void btl_action_017() {
    if (!(*tv().status & STATUS_OUT)) {
        damage(0);
        return;
    }
    heal(1);
    btl_cure_status(target(), STATUS_OUT);
    side_living_plus_one(target());
}
void btl_action_018() { half_then(0x80); }
void btl_action_019() { btl_lower_stat_marked(0); }
void btl_action_020() { restore_ap(20); }
void btl_action_021() { restore_ap(100); }
// Moves a fifth of the target's current HP to the actor: 52 HP gives 10. An immune target gives 0,
// and a resisted drain never reaches the actor.
void btl_action_022() {
    if (resisted()) {
        result().result_flags = RESULT_HP;
        return;
    }
    int d = (*tv().condition & COND_IMMUNE) ? 0 : target_hp() / 5;
    damage(d);
    drain_to_actor(false, d);
}
// The AP counterpart of btl_action_022, taking a fifth of the target's current AP.
void btl_action_023() {
    if (resisted()) {
        result().result_flags = RESULT_AP;
        return;
    }
    int d = (*tv().condition & COND_IMMUNE) ? 0 : *tv().ap / 5;
    result().ap_change = static_cast<int16_t>(d);
    drain_to_actor(true, d);
    // Plain assignment, so the target's result carries an AP change and no HP part.
    result().result_flags = RESULT_AP;
}
void btl_action_024() { btl_lower_stat_marked(1); }
void btl_action_025() { btl_lower_stat_marked(2); }
void btl_action_026() { btl_try_inflict_marked(0x40); }
void btl_action_027() { btl_try_inflict_marked(0x20); }
// Revives a party member three times in four. The roll is made only when the member is out, and an
// enemy target leaves the result untouched.
void btl_action_028() {
    if (!btl_is_party(target())) return;
    if ((*tv().status & STATUS_OUT) && (plat_rand() & 3) != 0) {
        // The minus binds before the shift, so the quarter is rounded up in the target's favour: a
        // maximum of 101 gives -101 >> 2, a gain of 26 and not 25.
        result().hp_change = static_cast<int16_t>(-tv().stats->max_hp >> 2);
        btl_cure_status(target(), STATUS_OUT);
        g_party_living++;
    } else {
        result().result_flags = RESULT_HP;
    }
}
// Has no roll, unlike btl_action_028, and records a fixed gain of 10000 instead of one worked out
// from the member's maximum.
void btl_action_029() {
    if (!btl_is_party(target())) return;
    if (*tv().status & STATUS_OUT) {
        damage(-10000);
        btl_cure_status(target(), STATUS_OUT);
        g_party_living++;
    } else {
        damage(0);
    }
}
void btl_action_030() { half_then(0x08); }
void btl_action_031() { damage(phys() >> 1); }
// The added 1 means that even a physical result of 0 still takes 1 HP.
void btl_action_032() {
    g_battle_flags |= BF_NO_HIT_SPARK;
    damage((phys() >> 1) + 1);
}
// Attacks with a quarter more than the actor's battle attack, 90 becoming 112. If the hit does
// something and is not resisted, the target also loses its turn; the queued item is handed back
// before the entry leaves the turn order.
void btl_action_033() {
    g_battle_flags |= BF_NO_HIT_SPARK;
    uint16_t attack = av().stats->attack;
    g_actor_stat_copy.attack = static_cast<uint16_t>(attack + (attack >> 2));
    int16_t d = phys();
    damage(d);
    if (d != 0 && !resisted()) {
        btl_refund_queued_item(target());
        btl_remove_from_turn_order(target());
    }
}
// A sure hit: the actor's half-miss status is set aside for the calculation.
static int16_t sure_hit(bool critical) {
    // Only this one bit is saved and ORed back, so a status that was not set stays clear. Any
    // return added before the restore would cure the actor by accident.
    uint16_t* status = av().status;
    uint16_t saved = *status & STATUS_0008;
    *status &= static_cast<uint16_t>(~STATUS_0008);
    if (critical) g_battle_flags |= BF_CRITICAL;
    stat_hit_pct(g_actor_stat_copy) = 100;
    int16_t d = phys();
    *status |= saved;
    return d;
}
void btl_action_034() { damage(sure_hit(true)); }
// Hit chance is half the agility plus 30, capped at 100: agility 80 gives 70, and 140 or more
// gives 100. Attack starts from the base value, so attack modifiers do not count, and the sum is
// held to 999.
static void agile_strike(uint16_t added) {
    g_battle_flags |= BF_NO_HIT_SPARK;
    int hit = g_actor_stat_copy.agility / 2 + 30;
    stat_hit_pct(g_actor_stat_copy) = static_cast<uint8_t>(hit > 100 ? 100 : hit);
    g_actor_stat_copy.attack = within_999(av().base->attack + added);
    damage(phys());
}
void btl_action_035() { agile_strike(g_actor_stat_copy.defence); }
void btl_action_036() { damage(btl_calc_ability_damage(actor(), target(), 20, 0)); }
void btl_action_037() { btl_lower_stat_marked(3); }
// Misses on 96 of 128 rolls. The one in four that lands is critical, and that flag has to be set
// before the damage is worked out.
void btl_action_038() {
    if ((plat_rand() & 127) >= 32) {
        miss_word_now();
        btl_mark_no_damage();
        return;
    }
    g_battle_flags |= BF_CRITICAL;
    damage(phys());
}
// The mask keeps the nine element bits. Bit 0x200 of the same field is not an element: the
// learning rules use it to pick out rare abilities.
void btl_action_039() { damage(phys(btl_ability_record(g_ability_current)->element_flags & 0x1FF)); }
void btl_action_040() {
    g_actor_stat_copy.attack = g_actor_stat_copy.wisdom;
    damage(phys());
}
void btl_action_041() { agile_strike(g_actor_stat_copy.agility); }
void btl_action_042() {
    g_actor_stat_copy.attack = static_cast<uint16_t>(g_actor_stat_copy.attack * 2);
    damage(phys(0x20));
}
void btl_action_043() { btl_try_inflict_marked(0x10); }
void btl_action_044() { borrow(102, 4); }
void btl_action_045() { borrow(101, 4); }
void btl_action_046() { borrow(98, 4); }
void btl_action_047() {
    btl_mark_no_damage();
    *tv().flags |= 0x200;
}
void btl_action_048() { borrow(85, 19); }
void btl_action_049() { borrow(93, 4); }
void btl_action_050() { borrow(96, 4); }
void btl_action_051() { borrow(104, 4); }
void btl_action_052() { borrow(91, 4); }
void btl_action_053() { borrow(82, 24); }
void btl_action_054() { borrow(90, 24); }
void btl_action_055() { borrow(92, 4); }
void btl_action_056() { borrow(100, 4); }
void btl_action_057() { borrow(87, 43); }
void btl_action_058() { borrow(97, 4); }
void btl_action_059() { borrow(70, 7); }
void btl_action_060() { borrow(103, 4); }
void btl_action_061() { borrow(86, 47); }
// Zeroing the scratch defence before the calculation makes the hit ignore armour without changing
// the target's real stats; the result is then doubled.
void btl_action_062() {
    g_battle_flags |= BF_NO_HIT_SPARK;
    g_target_stat_copy.defence = 0;
    damage(phys() * 2);
    // Ability 21 rests for five minutes of play.
    g_game_state.countdown_b[0] = 0;
    g_game_state.countdown_b[1] = 5;
    g_game_state.countdown_b[2] = 0;
    g_game_state.countdown_b[3] = 0;
}
// Abilities 22 and 154 both lead here, and only 154 suppresses the hit spark. Defence is ignored
// and a quarter of the damage is kept.
void btl_action_063() {
    if (g_ability_current == 154) g_battle_flags |= BF_NO_HIT_SPARK;
    g_target_stat_copy.defence = 0;
    damage(phys() / 4);
}
void btl_action_064() { damage(btl_calc_fraction_damage(3)); }
void btl_action_065() { damage(btl_calc_fraction_damage(1)); }
void btl_action_066() { damage(btl_calc_fraction_damage(2)); }
void btl_action_067() { btl_try_inflict_marked(0x04); }
// Like btl_action_002, the status is tried only after a hit the target survives, and a target who
// already has STATUS_0040 is passed over.
void btl_action_068() {
    int16_t d = phys(0x02);
    damage(d);
    if (d != 0 && d < target_hp() && !(*tv().status & STATUS_0040)) btl_try_inflict(0x40);
}
void btl_action_069() { btl_try_inflict_marked(0x08); }
void btl_action_070() { btl_try_inflict_marked(0x80); }
void btl_action_071() {
    btl_mark_no_damage();
    btl_try_inflict(0x20);
}
// One hit that gives 5 HP and 1 AP. The flag is ORed in so that the HP part of the result is kept
// beside the AP part.
void btl_action_072() {
    heal(5);
    result().ap_change = -1;
    result().result_flags |= RESULT_AP;
}
void btl_action_073() {
    g_actor_stat_copy.attack = static_cast<uint16_t>(g_actor_stat_copy.attack * 80 / 100);
    damage(phys());
}
// Sets up the link that btl_link_redirect reads: while BF_LINKED is on and the linked target still
// stands, other combatants can be steered towards it.
void btl_action_074() {
    btl_mark_no_damage();
    g_battle_flags |= BF_LINKED;
    g_linked_actor = static_cast<uint8_t>(actor());
    g_linked_target = static_cast<uint8_t>(target());
}
void btl_action_075() {
    if (!btl_is_party(target())) return;
    btl_mark_no_damage();
    rederive_party_stats(target());
}
// The status comes with no resist roll in this handler, and the target gains 20 HP and 4 AP with
// it.
void btl_action_076() {
    btl_inflict_status(target(), 0x40);
    heal(20);
    result().ap_change = -4;
    result().result_flags |= RESULT_AP;
}
void btl_action_077() { heal(1); }
void btl_action_078() { heal(80); }
void btl_action_079() { heal(240); }
void btl_action_080() { restore_ap(5); }
void btl_action_081() { restore_ap(40); }
// Borrows by hand because the result is halved afterwards; borrow() with handler 4 would record
// the full amount. The ability number must be stored before power() reads it.
void btl_action_082() {
    g_action_kind = 4;
    g_ability_current = 102;
    damage(btl_calc_ability_damage(actor(), target(), power(), 0) / 2);
}
void btl_action_083() { borrow(99, 4); }
// Cures first and then restores full HP through btl_action_011, including its special case for a
// maximum of 0xFFFF.
void btl_action_084() {
    btl_cure_status(target(), 0xBFC);
    btl_action_011();
}
void btl_action_085() { heal(5); }
// Leaves the result exactly as it was, whereas btl_action_000 marks the hit as doing no damage.
void btl_action_086() {}
// Drop entry {u16 item, u8 chance class, u8}: its last byte marks a chance already raised.
void btl_action_087() {
    CombatantView t = tv();
    if (!t.enemy) return;
    btl_mark_no_damage();
    // The first drop rises by two classes and the second by one, up to class 7: classes 6 and 3
    // become 7 and 4. The mark in the last byte makes a second use on the same enemy change
    // nothing.
    const int raise[2] = {2, 1};
    for (int k = 0; k < 2; k++) {
        uint8_t* entry = t.enemy->drops[k];
        if (entry[3] & 1) continue;
        int c = entry[2] + raise[k];
        entry[2] = static_cast<uint8_t>(c > 7 ? 7 : c);
        entry[3] |= 1;
    }
}
// Cannot finish the target off: 55 damage against 40 HP is cut to 39.
void btl_action_088() {
    int d = phys();
    if (d >= target_hp()) d = target_hp() - 1;
    damage(d);
}
void btl_action_089() {
    if (!resisted()) damage(target_hp() / 2);
}
// A member holding either of flags 0x1 and 0x2 is turned away before anything changes. For the
// others the counter is cleared ahead of the attempt, so it ends at 0 whatever the outcome.
void btl_action_090() {
    CombatantView t = tv();
    if (t.member && (*t.flags & 0x3)) {
        result().result_flags = RESULT_HP;
        return;
    }
    if (t.member) t.counters[1] = 0;
    if (btl_try_inflict(0x800))
        result().result_flags = RESULT_HP;
    else
        btl_mark_no_damage();
}
void btl_action_091() {
    if (resisted())
        result().result_flags = RESULT_HP;
    else
        damage(target_hp());
}
// Four equally likely factors of a half, one, one and a half and two: an attack of 101 becomes 50,
// 101, 151 or 202.
void btl_action_092() {
    int attack = g_actor_stat_copy.attack;
    static const int k_half_steps[4] = {1, 2, 3, 4};
    g_actor_stat_copy.attack = static_cast<uint16_t>(attack * k_half_steps[plat_rand() & 3] / 2);
    damage(phys());
}
// Flag 0x2000 makes btl_recompute_stats zero attribute level 0, so the recompute is what brings it
// into effect. The miss word is spawned before the mark because it writes the result itself.
void btl_action_093() {
    if (resisted()) {
        miss_word_now();
    } else {
        *tv().flags |= 0x2000;
        btl_recompute_stats(target());
    }
    btl_mark_no_damage();
}
void btl_action_094() { damage(sure_hit(false) / 2); }
void btl_action_095() {
    // Doubles an enemy's money and experience. The product is worked out as an int and then
    // capped, so 40000 becomes 65535 and does not wrap. Nothing marks the enemy as done, so
    // repeated uses keep doubling.
    CombatantView t = tv();
    btl_mark_no_damage();
    if (!t.enemy) return;
    t.enemy->money = static_cast<uint16_t>(t.enemy->money * 2 > 65535 ? 65535 : t.enemy->money * 2);
    t.enemy->experience =
        static_cast<uint16_t>(t.enemy->experience * 2 > 65535 ? 65535 : t.enemy->experience * 2);
}
// Does no damage; if it is not resisted, the target loses its turn and gets its queued item back.
void btl_action_096() {
    damage(0);
    if (resisted()) {
        result().result_flags = RESULT_HP;
        return;
    }
    btl_mark_no_damage();
    btl_refund_queued_item(target());
    btl_remove_from_turn_order(target());
}
void btl_action_097() {
    btl_mark_no_damage();
    g_exclusive_rounds = 4;
    *tv().flags |= 0x10;
    // Clears the turn order from the entry before g_turn_index, so an index of 3 starts at entry
    // 2. The item is refunded first because the id is gone once the entry is overwritten.
    for (int i = g_turn_index > 0 ? g_turn_index - 1 : 0; i < g_turn_count && i < TURN_ORDER_SIZE; i++) {
        if (g_turn_order[i] == COMBATANT_NONE) continue;
        btl_refund_queued_item(g_turn_order[i]);
        g_turn_order[i] = COMBATANT_NONE;
    }
}
void btl_action_098() {
    btl_mark_no_damage();
    btl_change_modifier(10, 4);
    btl_recompute_stats(target());
}
// The actor spends all HP but 1 and deals that amount: 300 HP deals 299. The damage must be read
// before HP is overwritten.
void btl_action_099() {
    g_battle_flags |= BF_NO_HIT_SPARK;
    uint16_t* hp = av().hp;
    damage(*hp - 1);
    *hp = 1;
}
// The floor matters for a target at 0 HP, where the bare subtraction would give -1 and count as
// healing.
void btl_action_100() {
    if (!resisted()) damage(at_least_0(target_hp() - 1));
}
void btl_action_101() {
    damage(btl_calc_ability_healing(actor(), target()));
    btl_cure_status(target(), 0xBFC);
}
void btl_action_102() { restore_ap(10); }
void btl_action_103() {
    // Tenths of a normal hit for each strike, the seventh and later ones staying at 3. Each strike
    // is calculated and rounded down separately, so three results of 25 add 12 each, 36 in all.
    // The total is capped because many strikes could overflow the 16-bit result.
    static const int k_hit_factor[7] = {5, 5, 5, 4, 4, 4, 3};
    int total = 0;
    for (int k = 0; k < g_effect_hit_count; k++) total += phys() * k_hit_factor[k < 7 ? k : 6] / 10;
    damage(total < -9999 ? -9999 : total > 9999 ? 9999 : total);
}
void btl_action_104() {
    damage(at_least_0(btl_calc_ability_damage(actor(), target(), power(), 0) - g_target_stat_copy.defence));
}
void btl_action_105() { half_then(0x20); }
// The actor pays first, so the cost is due even if the target resists. An enemy loses a tenth of
// its data record's maximum HP, so with 500 there each use takes 50, and it stops once the maximum
// is no more than that tenth. A member gains a knockout, up to 5. The target is left with 1 HP.
void btl_action_106() {
    CombatantView a = av();
    if (a.enemy) {
        const EnemyData* d = btl_enemy_data(a.enemy->enemy_data);
        int tenth = d ? d->max_hp / 10 : 0;
        if (a.stats->max_hp < 0xFFFF && a.stats->max_hp > tenth) {
            a.stats->max_hp = static_cast<uint16_t>(a.stats->max_hp - tenth);
            a.base->max_hp = static_cast<uint16_t>(a.base->max_hp - tenth);
            if (*a.hp > a.stats->max_hp) *a.hp = a.stats->max_hp;
        }
    } else if (a.member) {
        raise_knockouts(actor(), 5);
    }
    if (!resisted()) damage(target_hp() - 1);
}
void btl_action_107() {
    btl_mark_no_damage();
    *av().condition |= COND_COUNTER_STANCE;
}
// The flag can be set repeatedly, but the counter beside it stops at 2; btl_action_109 follows the
// same pattern with its own flag and counter.
void btl_action_108() {
    btl_mark_no_damage();
    CombatantView a = av();
    *a.flags |= 0x40;
    if (a.counters[2] < 2) a.counters[2]++;
}
void btl_action_109() {
    btl_mark_no_damage();
    CombatantView a = av();
    *a.flags |= 0x80;
    if (a.counters[3] < 2) a.counters[3]++;
}
void btl_action_110() {
    btl_mark_no_damage();
    *av().flags |= 0x100;
}
// Undoes temporary effects. The flag mask takes out what handlers 47, 93, 108, 109, 110, 119, 120
// and 129 set, but leaves 0x10, 0x400 and 0x4000. The recompute comes last, since the cleared
// modifiers and flags feed the stats.
void btl_action_111() {
    btl_mark_no_damage();
    CombatantView t = tv();
    for (int i = 0; i < 8; i++) t.modifiers[i] = 0;
    *t.condition &= ~0x18000u;
    *t.flags &= ~0x43BC0u;
    btl_recompute_stats(target());
}
// Succeeds on at most half of the attempts, and the resist roll is made only when the first one
// passes.
void btl_action_112() {
    if ((plat_rand() & 1) && !resisted()) damage(target_hp() - 1);
}
// Immunity goes to the actor, not the target; the drains in btl_action_022 and btl_action_023 then
// take 0 from it.
void btl_action_113() {
    btl_mark_no_damage();
    *av().condition |= COND_IMMUNE;
}
void btl_action_114() {
    result().result_flags = RESULT_AP;
    result().ap_change = static_cast<int16_t>(btl_calc_ability_damage(actor(), target(), power(), 1));
}
void btl_action_115() {
    if (!btl_death_resist_roll(actor(), target())) damage(target_hp());
}
void btl_action_116() { damage(at_least_0(btl_calc_fraction_damage(1) - g_target_stat_copy.defence)); }
// Every party slot gets the flag and the target then loses it, so the order of the two steps is
// what leaves it on the others only.
void btl_action_117() {
    if (!btl_is_party(target())) return;
    btl_mark_no_damage();
    for (PartyActor& p : g_party_actors) p.flag_word |= 0x400;
    *tv().flags &= ~0x400u;
}
void btl_action_118() {
    if (!btl_is_party(target())) return;
    // This rederives the stats, so it has to precede the heal for the amount to use the new
    // maximum HP.
    raise_knockouts(target(), 9);
    heal(tv().stats->max_hp);
}
// Flag 0x1000 makes the recompute add the actor's defence to attack and drop defence to 0.
void btl_action_119() {
    btl_mark_no_damage();
    *av().flags |= 0x1000;
    btl_recompute_stats(actor());
}
// Same pattern as btl_action_093, but flag 0x800 zeroes attribute level 5.
void btl_action_120() {
    if (resisted()) {
        miss_word_now();
    } else {
        *tv().flags |= 0x800;
        btl_recompute_stats(target());
    }
    btl_mark_no_damage();
}
// Flag 0x4000 triples the actor's attack in btl_recompute_stats, and for a member it also makes
// btl_retarget_member replace the chosen action with a plain attack.
void btl_action_121() {
    btl_mark_no_damage();
    CombatantView a = av();
    *a.flags |= 0x4000;
    a.counters[0] = 0;
    btl_recompute_stats(actor());
}
// Three separate attempts, so the target may end up with none, some or all of the statuses.
void btl_action_122() {
    btl_mark_no_damage();
    btl_try_inflict(0x20);
    btl_try_inflict(0x80);
    btl_try_inflict(0x08);
}
void btl_action_123() { borrow(106, 91); }
void btl_action_124() { damage(at_least_0(btl_calc_fraction_damage(2) - g_target_stat_copy.defence)); }
// The resist roll is made against 0x80 but the status given is 0x08, so the two masks must not be
// merged.
void btl_action_125() {
    btl_mark_no_damage();
    if (!btl_resist_roll_bits(actor(), target(), 0x80)) btl_inflict_status(target(), 0x08);
}
void btl_action_126() { borrow(78, 23); }
void btl_action_127() {
    int d = phys();
    if (btl_enemy_family(target()) == 4) d *= 2;
    damage(d);
}
// Harder to land than half_then: a hit that does damage must pass a resist roll before the status
// is even tried.
void btl_action_128() {
    int16_t d = static_cast<int16_t>(phys() / 2);
    damage(d);
    if (d != 0 && !resisted()) btl_try_inflict(0x04);
}
void btl_action_129() {
    // Takes the flag from everyone still standing before giving it to the target, so no two
    // standing combatants hold it together.
    btl_mark_no_damage();
    for (int id = 0; id < COMBATANT_COUNT; id++)
        if (!btl_combatant_is_out(id)) *btl_combatant(id).flags &= ~0x40000u;
    *tv().flags |= 0x40000;
}
