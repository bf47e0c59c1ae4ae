// The rules of a physical hit: the attack command and every handler that deals physical damage.
#include "battle/display/captions.h"
#include "battle/rules/ability_damage.h"
#include "battle/flow/battle_flow.h"
#include "battle/rules/battle_rules.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "battle/actors/enemy_records.h"
#include "core/data/game_state.h"
#include "core/ui/menu_windows.h"
#include "field/party/party_actor.h"
#include "platform/random.h"

// Set by btl_calc_physical_damage before its first call of physical_base, which reads it from
// here.
uint16_t g_hit_element;

// 256 = 1.0.
static const int k_spread_a[8] = {218, 230, 243, 256, 269, 282, 294, 307};
// Percent of the damage that is kept, so 70 is the weakest guard.
static const int k_guard_pct[8] = {50, 50, 50, 50, 60, 60, 60, 70};
// Percent by attribute level: level 0 triples the damage and level 7 cancels it.
static const int k_physical_restoration_pct[8] = {300, 200, 200, 150, 125, 100, 50, 0};

static int16_t clamp16(int v, int lo, int hi) { return static_cast<int16_t>(v < lo ? lo : v > hi ? hi : v); }

// Works on the global stat copies, which must already hold this attacker and target. Each call
// draws new random numbers, so two calls for one hit differ.
static int physical_base(int attacker, int target, bool with_defence) {
    int attack = g_actor_stat_copy.attack;
    int d0;
    if (btl_is_party(attacker) || btl_is_enemy(target)) {
        d0 = attack - (with_defence ? g_target_stat_copy.defence : 0);
        if (d0 < 0) d0 = 0;
    } else {
        int def = 0;
        if (with_defence) {
            int sum = 0, count = 0;
            for (int i = 0; i < g_battle_party_count && i < PARTY_COMBATANTS; i++) {
                sum += g_party_actors[i].character.current.defence;
                count++;
            }
            // An enemy's hit meets the mean of the party's average defence and the target's own.
            def = ((count ? sum / count : 0) + g_target_stat_copy.defence) / 2;
        }
        int x = attack - def;
        if (x < 0) x = 0;
        int r = 2 + plat_rand() % 2;
        int level = btl_combatant(attacker).enemy ? btl_combatant(attacker).enemy->level : 0;
        // Adds about level * r / 10 in 1/256 steps. Attack 50, defence 20, level 10 and r 2 give
        // (7680 + 512) >> 8 = 32.
        d0 = (x * 256 + (r * level * 65536) / (10 * 256)) >> 8;
    }
    d0 += plat_rand() & 1;
    // 205 / 256 is about 0.8, and v stays in 1/256 units until the rounding at the end. A d0 of 32
    // at spread 256 gives 6560, which rounds to 26.
    int v = (205 * d0 * k_spread_a[plat_rand() & 7]) >> 8;
    if (g_hit_element & 0x1F) v = v * btl_element_factor(target, g_hit_element) / 100;
    if (g_hit_element & 0x20) {
        int level = btl_combatant(target).stats->attribute_levels[5] & 7;
        v = v * k_physical_restoration_pct[level] / 100;
    }
    return ((v & 0xFF) >= 128 ? v + 256 : v) >> 8;
}

// True when the hit lands.
static bool btl_hit_roll_vs_party(int attacker) {
    if ((*btl_combatant(attacker).status & STATUS_0008) && (plat_rand() & 2)) return false;
    // With an evade of 10, rolls 0 to 10 miss and 11 to 99 land.
    return !(plat_rand() % 100 <= stat_evade_pct(g_target_stat_copy));
}

static bool btl_hit_roll_vs_enemy(int attacker, int target) {
    if ((*btl_combatant(attacker).status & STATUS_0008) && (plat_rand() & 2)) return false;
    // This flag makes a party member's hit certain, but only after the STATUS_0008 miss has been
    // ruled out.
    if (btl_is_party(attacker) && (*btl_combatant(attacker).flags & 0x100)) return true;
    if (btl_enemy_hard_to_hit(target) && (plat_rand() & 2)) return false;
    if (!btl_is_party(attacker)) return true;
    return stat_hit_pct(g_actor_stat_copy) > plat_rand() % 100;
}

int16_t btl_calc_physical_damage(int attacker, int target, uint16_t element) {
    CombatantView a = btl_combatant(attacker);
    CombatantView t = btl_combatant(target);
    g_hit_element = element != 0xFFFF ? element : btl_weapon_element(attacker);

    // A stored boost is used up by this hit, even if it misses. At level 3 and attack 40 a party
    // member attacks with 100, any other with 60. The boosted copy also feeds the second
    // physical_base call of a critical.
    if (*a.flags & 0x40) {
        int level = a.counters[2];
        int attack = g_actor_stat_copy.attack;
        g_actor_stat_copy.attack = static_cast<uint16_t>(
            btl_is_party(attacker) ? attack + ((level * attack) >> 1) : (level * attack) >> 1);
        a.counters[2] = 0;
        *a.flags &= ~0x40u;
    }

    int16_t d = static_cast<int16_t>(physical_base(attacker, target, true));

    if (btl_is_party(attacker) && btl_is_enemy(target)) {
        uint8_t weapon = a.member->character.weapon;
        uint8_t family = btl_enemy_family(target);
        if ((weapon == 19 || weapon == 23 || weapon == 51) && family == 4) d = static_cast<int16_t>(d * 2);
        if ((weapon == 22 || weapon == 53 || weapon == 64) && family == 1) d = static_cast<int16_t>(d * 2);
    }

    bool critical = (g_battle_flags & BF_CRITICAL) != 0;
    // Copied before the cures below, so the later minimum of 1 still knows what the target was
    // held by.
    uint16_t held = *t.status & (STATUS_0004 | STATUS_CONFUSED | STATUS_0040);
    if (held) {
        if (*t.status & STATUS_0040) {
            btl_cure_status(target, STATUS_0040);
            t.action->recovery_counter = 0;
        }
        if (*t.status & STATUS_CONFUSED) {
            btl_cure_status(target, STATUS_CONFUSED);
            t.action->recovery_counter = 0;
        }
        if (d < 1) d = 1;
    } else if (!critical) {
        bool hit = btl_is_party(target) ? btl_hit_roll_vs_party(attacker) : btl_hit_roll_vs_enemy(attacker, target);
        if (!hit) {
            d = 0;
            // btl_resolve_physical_hit sets this flag before the damage is worked out, so a miss
            // can take it back here.
            t.action->result_flags &= static_cast<uint8_t>(~RESULT_HP_FORCE);
        }
    }

    if (*t.condition & COND_GUARDING) d = static_cast<int16_t>(d * k_guard_pct[plat_rand() % 8] / 100);
    // The undefended quarter is added after guarding and is not reduced by it: 30 with an
    // undefended 40 gives 70.
    if (critical) d = static_cast<int16_t>(2 * d + physical_base(attacker, target, false) / 4);
    if (btl_is_party(target) && g_party_formation == 2) d = static_cast<int16_t>(d - (d >> 2));
    if (*t.status & STATUS_0080) d = static_cast<int16_t>(d - (d >> 2));
    // Guarding can turn 1 into 0, since 1 * 50 / 100 is 0, so the minimum is set again.
    if ((held & (STATUS_CONFUSED | STATUS_0040)) && d < 1) d = 1;
    if (critical && d < 1) d = 1;
    // Tested last, so the boost is spent and the statuses are cured even when no damage gets
    // through.
    if (*t.condition & COND_IMMUNE) return 0;
    return clamp16(d, -9999, 9999);
}

// A party member's fall: with an overkill below its margin it rises once.
static void party_margin_rule(int target, int damage, int hp) {
    CombatantView t = btl_combatant(target);
    if (!t.member) return;
    // With 20 hp, 50 damage and a margin of 40 the overkill is 30, so the member rises.
    if (damage - hp < t.member->character.margin && !(*t.flags & 0x3)) *t.condition |= COND_RISES;
}

int16_t btl_resolve_physical_hit(int attacker, int target) {
    CombatantView t = btl_combatant(target);
    t.action->result_flags = RESULT_HP | RESULT_HP_FORCE;
    int16_t d = btl_calc_physical_damage(attacker, target, 0xFFFF);

    if (*t.condition & COND_LETHAL) {
        // Replaces the rolled damage, even a miss, with the exact hp. An enemy's hp must fit a
        // signed 16-bit value for that.
        if (btl_is_party(target) || *t.hp < 32768) {
            d = static_cast<int16_t>(*t.hp);
            btl_open_caption(1, 0, 0, 30, btl_fixed_caption(9));
            g_menu_windows[4].sub_state = 1;  // the caption window shows it
            *t.condition &= ~COND_LETHAL;
        }
    }

    // An enemy whose hp reads 0xFFFF loses and gains none, though the damage is still returned.
    if (!(btl_is_enemy(target) && *t.hp == 0xFFFF)) {
        if (d >= 1) {
            if (*t.hp > d) {
                *t.hp = static_cast<uint16_t>(*t.hp - d);
            } else {
                // Needs the hp from before the hit, so it runs ahead of the zeroing.
                party_margin_rule(target, d, *t.hp);
                *t.hp = 0;
            }
        } else {
            // Damage below 1 heals: 90 hp and -30 make 120, cut to a maximum of 100.
            int hp = *t.hp - d;
            if (hp >= t.stats->max_hp) {
                hp = t.stats->max_hp;
                t.action->result_flags |= RESULT_HP_FULL;
            }
            *t.hp = static_cast<uint16_t>(hp);
        }
    }

    CombatantView a = btl_combatant(attacker);
    if (a.member && a.member->record_index == 5 && d != 0) {
        uint8_t weapon = a.member->character.weapon;
        uint16_t status = weapon == 74 ? STATUS_0040 : weapon == 76 ? STATUS_0008 : weapon == 79 ? STATUS_CONFUSED : 0;
        // Any nonzero result can bring the weapon's status, healing included, unless the target's
        // resist roll succeeds.
        if (status && !btl_resist_roll_condition2(attacker, target)) btl_inflict_status(target, status);
    }
    // The full damage, not cut to the hp the target had left.
    return d;
}
