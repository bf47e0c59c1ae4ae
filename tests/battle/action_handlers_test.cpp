// The 130 action handlers, one table of cases per family (damage, healing, status, stat change,
// special), every number worked by hand from the rules. The random generator is set for each
// case so that its draws come out as the case lists them, and the case fails when the action
// draws more or fewer.
//
// The fixture, unless a case arranges otherwise: member 0 acts (HP 50/100, AP 10/30; its copy:
// attack 60, defence 20, agility 30, wisdom 40, hit 100 %); member 1 (HP 40/100, AP 5/30) and
// enemies 3 and 4 (HP 200/200, AP 10/10, attack 30, defence 10, agility 20, wisdom 10) stand by.
// Every attribute level is 2 (100 %, conditions land with chance 100) but restoration, 5
// (healing 100 %); every ability record has power 20 and no element or condition bits.
//
// Worked numbers the cases share:
// - physical, member 0 on an enemy, draws +0 and spread 3 (1.0), then any hit roll (hit 100 %):
//   d0 = 60 - 10 = 50, v = 205 x 50 = 10250, low byte 10 < 128: 10250 >> 8 = 40;
// - ability damage of power 20 on an enemy, spread 3 (100 %): (40 + 100) x 20 = 2800, cut
//   100 - 10 / 5 = 98: 2744, x 100 / 10000 = 27;
// - healing of power 20 at restoration level 5: -(100 x 20 x 140 / 10000) = -28;
// - a condition try on an enemy: att = 40 / 5 + 50 = 58, def = 125 - 10 / 5 = 123, chance
//   100 x 123 x 58 / 10000 = 71: draw 0 lands, draw 71 is resisted (on member 1: 67).
#include "battle/rules/action_handlers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/actors/enemy_setup.h"
#include "battle/actors/sprite_tasks.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/ability_damage.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/battle_tables.h"
#include "battle/rules/combatants.h"
#include "core/data/game_state.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "field/party/party_actor.h"
#include "platform/random.h"
#include "support/kits/battle_harness.h"

namespace {

// One draw of the generator as a case needs it: (r & mask) == value, or r % mod == value when
// mod is set; mask 0 takes any value.
struct Draw {
    // A nonzero mod wins over mask, so {7, 100, 3} would test r % 100 and ignore the 7.
    int mask, mod, value;
};
// Tests the low bits of the draw. The value must fit inside the mask: low(7, 8) could never come
// true and seed_for would search without end.
Draw low(int mask, int value) { return {mask, 0, value}; }
// A percent roll as r % 100, so the value must be 0 to 99. Against a chance of 71, pct(70) is the
// last value that lands and pct(71) the first that is resisted.
Draw pct(int value) { return {0, 100, value}; }
// With mask 0 the test is (r & 0) == 0, which holds for every r. The draw still counts: it
// advances the generator by one step, so it must be listed wherever the action rolls, even if the
// outcome cannot matter.
const Draw any{0, 0, 0};
// The standard physical hit of the header: +0, spread 3, the hit roll.
const std::vector<Draw> k_phys = {low(1, 0), low(7, 3), any};
// Joins two lists in the order the action draws them. The left list is taken by value, so the
// shared k_phys is not changed. A bare braced list cannot be an operand of +, which is why the
// cases spell out std::vector<Draw>{...}.
std::vector<Draw> operator+(std::vector<Draw> a, const std::vector<Draw>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One step of the generator, wrapping modulo 2^32 through unsigned arithmetic. It has to match the
// step behind g_rand_state exactly, since seeds are searched with it and the state after the
// action is compared with it.
uint32_t lcg(uint32_t s) { return s * 214013u + 2531011u; }

// The generator's state from which the next draws come out as `draws`.
uint32_t seed_for(const std::vector<Draw>& draws) {
    // Tries the seeds 1, 2, 3 and so on, with no upper limit, so a list of draws that cannot occur
    // hangs the test. An empty list returns 1 at once. Each draw multiplies the search: k_phys
    // fits about one seed in 2 x 8 = 16, while three percent rolls in a row fit about one in
    // 1,000,000.
    for (uint32_t seed = 1;; seed++) {
        // The walk uses a copy because the state before the first draw is what has to be returned.
        uint32_t s = seed;
        bool ok = true;
        for (const Draw& d : draws) {
            s = lcg(s);
            // A draw is bits 16 to 30 of the state after the step, so 0 to 32767; the low 16 bits
            // never show in it.
            const int r = static_cast<int>((s >> 16) & 0x7FFF);
            if (d.mod ? r % d.mod != d.value : (r & d.mask) != d.value) {
                ok = false;
                break;
            }
        }
        // The lowest fitting seed is taken, so a case runs with the same numbers each time.
        if (ok) return seed;
    }
}

// Differs from the real kinds 4 and 5, so handler_of and Action::run can tell such a case apart.
// It reaches handlers without going through the ability or item map.
constexpr int DIRECT = 0;  // the case's number is a handler, run with ability 0's record

// The cases are brace lists filled by position, so a field added or moved here shifts the meaning
// of every row in the tables below.
struct Case {
    // The number before the colon is the handler the row is meant for. It is text only: nothing
    // compares it with handler_of, whose answer is printed next to it when a case fails.
    const char* what;
    int kind;  // 4 ability, 5 item, DIRECT
    // For an item the high byte picks the table (0 items, 1 weapons, 2 armour, 3 accessories) and
    // the low byte the entry: 0x0100 | 39 is weapon 39.
    uint16_t number;
    // A combatant id: 0 and 1 are the fixture's members, 3 and 4 its enemies.
    int target;
    // Must list each draw the action makes, in order; one too many or too few fails the check of
    // the generator's state at the end of run.
    std::vector<Draw> draws;
    // A plain function pointer, so its lambda can capture nothing and has to work through the
    // globals and the accessors below.
    void (*arrange)();  // before the action; nullptr: the fixture as it is
    // Positive changes are taken from the target and negative ones given to it. They are the
    // amounts before the limits apply: 100 HP of healing at HP 40/100 is expected as -100 although
    // only 60 fit, so the HP that results needs its own expectation in check.
    int hp_change, ap_change, flags;  // the target's result afterwards
    // Runs after the three results are compared, while the case's Action still exists.
    void (*check)();    // further expectations; nullptr: none
};

// Enemy ids start at 3, so id 3 is entry 0 of the array. An id below 3 would index before its
// start.
EnemyCombatant& enemy(int id) { return g_enemy_combatants[id - 3]; }
PartyActor& member(int id) { return g_party_actors[id]; }
// Goes through btl_combatant, so it and the three readers below take member and enemy ids alike.
// They return what the battle holds now, not the stat copies made for the action.
CombatantAction& result(int id) { return *btl_combatant(id).action; }
uint16_t hp(int id) { return *btl_combatant(id).hp; }
uint16_t ap(int id) { return *btl_combatant(id).ap; }
uint16_t status(int id) { return *btl_combatant(id).status; }

// Holds one case's battle. The constructor arranges the fixture and run plays one action in it.
// The battle state itself is global, so building a new Action per case is what brings back the
// standard numbers.
struct Action {
    BattleHarness h;
    Action() {
        for (int m = 0; m < 2; m++) {
            // The arguments give HP 50/100 and AP 10/30 to member 0, HP 40/100 and AP 5/30 to
            // member 1.
            CharacterRecord& c = h.member(m, static_cast<uint8_t>(m), m == 0 ? 50 : 40, 100, m == 0 ? 10 : 5, 30);
            levels(c.current);
            // Taken after the levels are set, so that stats recomputed from the base keep the same
            // attribute levels.
            c.base = c.current;
            member(m).record_index = static_cast<uint8_t>(m);
            // The party's own record starts equal to the battle's copy. Some handlers write to the
            // record (the knock-out count) or read the battle's copy back from it, so both have to
            // be there and agree.
            g_character_records[m] = c;
        }
        // Entry e becomes combatant 3 + e, from enemy data with id e + 1 and 200 HP.
        for (int e = 0; e < 2; e++) {
            EnemyData& d = h.enemy_data(e, static_cast<uint8_t>(e + 1), 200);
            for (uint8_t& l : d.attribute_levels) l = 2;
            d.attribute_levels[5] = 5;
            h.encounter(e, static_cast<uint8_t>(e));
        }
        // Has to follow the data and encounter entries written above, since the enemies are set up
        // from them.
        btl_setup_random_enemies();
        // The counts are set by hand and stay as they are when a case puts a member at 0 HP. A
        // revival is therefore expected to give 3, one more than this 2, although only two members
        // take part.
        g_party_living = 2;
        g_enemies_living = 2;
        // With no element bits a condition lands without a roll, which is why many cases below
        // list no draws. A case that needs the roll sets 0x40 in the record of its ability and
        // then lists a percent draw.
        for (AbilityRecord& r : g_ability_records) {
            r.power = 20;
            r.element_flags = 0;
        }
        g_weapon_records[0].battle_19 = 0;  // the bare hand has no element
        g_action_actor = 0;
        // Points into the actor, so it has to change together with g_action_actor when a case lets
        // someone else act.
        g_action_record = &member(0).state.action;
        // The action's working copy of the actor's stats; the member's own stats stay behind it
        // unchanged.
        g_actor_stat_copy = member(0).character.current;
        // Raised in the copy only, while the member's own attack is 50. The gap shows which of the
        // two a handler reads: handler 1 halves 60 to 30 (d0 20), while handler 33 takes 50 x 1.25
        // = 62.
        g_actor_stat_copy.attack = 60;
        // At 100 % the hit roll succeeds whatever is drawn, so k_phys can leave its third draw
        // open.
        stat_hit_pct(g_actor_stat_copy) = 100;
    }
    // Level 2 throughout, then 5 for the restoration entry. The loop writes entry 5 as well, so
    // the single assignment has to come second.
    static void levels(CharacterStats& s) {
        for (uint8_t& l : s.attribute_levels) l = 2;
        s.attribute_levels[5] = 5;
    }
    // Plays one action: arrange, set the action's globals, choose the seed, run, then compare the
    // number of draws. It leaves the comparison of the results to its caller.
    void run(const Case& c) {
        // Comes first because the target's stat copy is taken further down and should hold the
        // arranged stats. The actor's copy is not taken again here, so a case that wants other
        // actor stats has to write g_actor_stat_copy itself.
        if (c.arrange) c.arrange();
        // A direct case poses as ability 0, so its handler reads the power and element bits of
        // record 0; power_minus_10 relies on that.
        g_action_kind = static_cast<uint8_t>(c.kind == DIRECT ? 4 : c.kind);
        g_ability_current = c.kind == DIRECT ? 0 : c.number;
        // Written through the pointer and only after arrange, so that an enemy made the actor gets
        // the command in its own record.
        g_action_record->kind = g_action_kind;
        g_action_record->argument = c.number;
        g_hit_combatant = static_cast<uint8_t>(c.target);
        g_hit_result = btl_combatant(c.target).action;
        // Clears what an earlier run on the same Action left, which matters to the test that uses
        // item 42 twice.
        g_hit_result->hp_change = g_hit_result->ap_change = 0;
        g_hit_result->result_flags = 0;
        // A copy, so handlers that compute from it do not see later changes to the target's own
        // stats within the same action.
        g_target_stat_copy = *btl_combatant(c.target).stats;
        const uint32_t seed = seed_for(c.draws);
        // Set right before the action, so nothing that arrange does can use up a draw.
        g_rand_state = seed;
        if (c.kind == DIRECT) {
            // Follows the clearing above, so a direct handler that leaves the flags alone ends
            // with 0x31, as handler 86 is expected to.
            g_hit_result->result_flags = 0x31;  // what the action sets before its handler
            btl_run_action_handler(static_cast<uint8_t>(c.number));
        } else {
            btl_execute_action();
        }
        // Steps the seed once per listed draw and expects the generator to stand exactly there.
        // The generator runs through all 2^32 states before one returns, so a different number of
        // draws cannot end on the same state. With no draws the state must still be the seed.
        uint32_t after = seed;
        for (size_t i = 0; i < c.draws.size(); i++) after = lcg(after);
        EXPECT_EQ(g_rand_state, after) << "the action drew other than " << c.draws.size() << " times";
    }
};

// The handler a case runs.
int handler_of(const Case& c) {
    // A direct case already names its handler; the others are looked up. For an item that borrows
    // an ability this gives the item's own handler, such as 59 for weapon 39, and not the 7 it
    // goes on to run.
    if (c.kind == DIRECT) return c.number;
    return c.kind == 4 ? btl_ability_handler(c.number) : btl_item_handler(c.number);
}

// Runs each row in a fresh Action, so rows do not depend on their order. Failures use EXPECT, so
// the remaining rows still run.
void run_family(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " (handler " << handler_of(c) << ")");
        Action a;
        a.run(c);
        EXPECT_EQ(result(c.target).hp_change, c.hp_change);
        EXPECT_EQ(result(c.target).ap_change, c.ap_change);
        EXPECT_EQ(result(c.target).result_flags, c.flags);
        if (c.check) c.check();
    }
}

// Tells whether a number or word is on show by searching the live tasks for a sprite task in slot
// 1 with exactly this mode. It does not say which combatant the number belongs to.
bool number_task(uint8_t mode) {
    for (const BattleTask& t : g_battle_tasks)
        if ((t.head.flags & OBJ_ACTIVE) && t.head.kind == TASK_SPRITE && t.head.slot == 1 && t.head.behaviour_flags == mode)
            return true;
    return false;
}

// Reads one bit of the condition word, for either side; other conditions may be set beside it.
bool no_effect_mark(int id) { return (*btl_combatant(id).condition & COND_NO_EFFECT) != 0; }

// ---------------------------------------------------------------------------------------------
// Damage: physical hits, ability and fraction damage, drains and instant death.

const std::vector<Case> k_damage = {
    {"1: attack halved (draw 0): d0 20, 4100 >> 8", 4, 1, 3, std::vector<Draw>{low(3, 0)} + k_phys, nullptr, 16, 0, 0x31,
     [] { EXPECT_EQ(hp(3), 184); }},
    {"1: attack raised by half (draw 3): d0 80, 16400 >> 8", 4, 1, 3, std::vector<Draw>{low(3, 3)} + k_phys, nullptr, 64, 0, 0x31, nullptr},
    {"2: element 0x04 at 100 %, then 0x04 lands", 4, 4, 3, k_phys, nullptr, 40, 0, 0x31,
     [] { EXPECT_EQ(status(3), 0x04); }},
    {"3: half, then confusion", 4, 45, 3, k_phys, nullptr, 20, 0, 0x31, [] { EXPECT_EQ(status(3), 0x20); }},
    {"4: ability damage", 4, 53, 3, {low(7, 3)}, nullptr, 27, 0, 0x31, [] { EXPECT_EQ(hp(3), 173); }},
    {"4: spread 7 (120 %): 2744 x 120 / 10000", 4, 53, 3, {low(7, 7)}, nullptr, 32, 0, 0x31, nullptr},
    {"6: a third of the actor's HP less the defence: 16 - 10", 4, 120, 3, {low(7, 3)}, nullptr, 6, 0, 0x31, nullptr},
    {"6: character 10 deals 9999 without a number", 4, 120, 3, {}, [] { member(0).character.character_id = 10; },
     9999, 0, 0x30, [] { EXPECT_EQ(hp(3), 0); }},
    {"18: half, then 0x80", 4, 9, 3, k_phys, nullptr, 20, 0, 0x31, [] { EXPECT_EQ(status(3), 0x80); }},
    {"22: drains a fifth of the target's HP into the actor", 4, 28, 3, {}, nullptr, 40, 0, 0x31, [] {
         // 200 / 5 = 40 taken from the enemy, and 50 + 40 = 90.
         EXPECT_EQ(hp(0), 90);
         EXPECT_EQ(result(0).result_flags, 0x01);
         EXPECT_TRUE(number_task(NUMBER_DIGITS));
     }},
    {"22: the actor fills up: 5 of the 40 taken", 4, 28, 3, {}, [] { member(0).character.hp = 95; }, 40, 0, 0x31, [] {
         // 95 + 40 would be 135 and stops at 100, so the actor gains 5 while the target still
         // loses 40. Bit 0x04 in the actor's result is what differs from the case above.
         EXPECT_EQ(hp(0), 100);
         EXPECT_EQ(result(0).result_flags, 0x05);
     }},
    {"22: resisted (draw 71): the miss word", 4, 28, 3, {pct(71)}, [] { g_ability_records[28].element_flags = 0x40; },
     0, 0, 0x01, [] { EXPECT_EQ(hp(0), 50); }},
    {"23: drains a fifth of the target's AP", 4, 78, 3, {}, nullptr, 0, 2, 0x02, [] {
         // 10 / 5 = 2 AP move over: 10 - 2 = 8 on the target and 10 + 2 = 12 on the actor.
         EXPECT_EQ(ap(3), 8);
         EXPECT_EQ(ap(0), 12);
         EXPECT_EQ(result(0).result_flags, 0x02);
     }},
    {"23 (armour 64): the item's empty record resists nothing", 5, 0x0240, 3, {}, [] { enemy(3).ap = 50; }, 0, 10, 0x02,
     [] { EXPECT_EQ(ap(0), 20); }},
    {"126: as ability 78 with handler 23", DIRECT, 126, 3, {}, nullptr, 0, 2, 0x02,
     [] { EXPECT_EQ(g_ability_current, 78); }},
    {"30: half, then 0x08", 4, 8, 3, k_phys, nullptr, 20, 0, 0x31, [] { EXPECT_EQ(status(3), 0x08); }},
    {"31: half by a shift", 4, 7, 3, k_phys, nullptr, 20, 0, 0x31, nullptr},
    {"32: half plus 1, no spark", 4, 13, 3, k_phys, nullptr, 21, 0, 0x31,
     [] { EXPECT_TRUE(g_battle_flags & BF_NO_HIT_SPARK); }},
    {"33: own attack x 1.25 = 62: d0 52, 10660 rounds up", 4, 16, 3, k_phys,
     [] {
         // The target needs a turn still to come, or its loss could not be seen.
         g_turn_order[0] = 3;
         g_turn_count = 1;
     },
     42, 0, 0x31, [] {
         EXPECT_EQ(g_turn_order[0], COMBATANT_NONE);  // it loses its turn
         EXPECT_TRUE(g_battle_flags & BF_NO_HIT_SPARK);
     }},
    {"34: a sure critical: 2 x 40 + 48 / 4", 4, 17, 3, {low(1, 0), low(7, 3), low(1, 0), low(7, 3)},
     [] { member(0).character.status = STATUS_0008; }, 92, 0, 0x31, [] {
         // The sum in the case's name: 40 is the plain hit, 48 the hit without defence (205 x 60 =
         // 12300, >> 8 = 48), so 80 + 12 = 92. The draws are two pairs of offset and spread, with
         // no hit roll.
         EXPECT_TRUE(g_battle_flags & BF_CRITICAL);
         EXPECT_EQ(status(0), STATUS_0008);  // set aside for the hit only
     }},
    {"35: hit 45 %, attack 50 + 20: d0 60, 12300 >> 8", 4, 15, 3, {low(1, 0), low(7, 3), pct(44)}, nullptr, 48, 0, 0x31,
     [] { EXPECT_TRUE(g_battle_flags & BF_NO_HIT_SPARK); }},
    {"35: missed (draw 45): the miss word", 4, 15, 3, {low(1, 0), low(7, 3), pct(45)}, nullptr, 0, 0, 0x21, nullptr},
    {"36: power 20 whatever the record says", 4, 67, 3, {low(7, 3)}, [] { g_ability_records[67].power = 99; }, 27, 0, 0x31, nullptr},
    {"38: a miss (draw 32): the word at once, the no-effect mark", 4, 2, 3, {low(127, 32)}, nullptr, 0, 0, 0x00, [] {
         // The word is already a task when the action returns, and the result flags stay 0x00.
         EXPECT_TRUE(number_task(NUMBER_WORD_0));
         EXPECT_TRUE(no_effect_mark(3));
     }},
    {"38: a critical (draw 31)", 4, 2, 3, std::vector<Draw>{low(127, 31)} + std::vector<Draw>{low(1, 0), low(7, 3), low(1, 0), low(7, 3)},
     nullptr, 92, 0, 0x31, nullptr},
    {"39: the ability's element 0x01 at level 1 (200 %): 20500 >> 8", 4, 5, 3, k_phys,
     [] {
         // Bit 0x01 goes with entry 0 of the levels: 10250 x 2 = 20500, and 20500 >> 8 = 80.
         g_ability_records[5].element_flags = 0x01;
         enemy(3).stats.attribute_levels[0] = 1;
     },
     80, 0, 0x31, nullptr},
    {"40: wisdom as attack: d0 30", 4, 6, 3, k_phys, nullptr, 24, 0, 0x31, nullptr},
    {"41: hit 45 %, attack 50 + 30: d0 70", 4, 14, 3, {low(1, 0), low(7, 3), pct(0)}, nullptr, 56, 0, 0x31, nullptr},
    {"42: attack doubled, restoration at level 3 (150 %): 22550 x 1.5 >> 8", 4, 19, 3, k_phys,
     [] { enemy(3).stats.attribute_levels[5] = 3; }, 132, 0, 0x31, nullptr},
    {"62: no defence, doubled: 48 x 2; ability 21 rests", 4, 21, 3, k_phys, nullptr, 96, 0, 0x31, [] {
         EXPECT_EQ(g_game_state.countdown_b[1], 5);
         EXPECT_TRUE(g_battle_flags & BF_NO_HIT_SPARK);
     }},
    {"63: no defence, a quarter", 4, 22, 3, k_phys, nullptr, 12, 0, 0x31,
     [] { EXPECT_FALSE(g_battle_flags & BF_NO_HIT_SPARK); }},
    {"63 (ability 154): no spark", 4, 154, 3, k_phys, nullptr, 12, 0, 0x31,
     [] { EXPECT_TRUE(g_battle_flags & BF_NO_HIT_SPARK); }},
    {"64: a third of 50 HP", 4, 46, 3, {low(7, 3)}, nullptr, 16, 0, 0x31, nullptr},
    {"65: all 50 HP", 4, 131, 3, {low(7, 3)}, nullptr, 50, 0, 0x31, nullptr},
    {"66: half of 50 HP", 4, 132, 3, {low(7, 3)}, nullptr, 25, 0, 0x31, nullptr},
    {"68: element 0x02, then 0x40", 4, 49, 3, k_phys, nullptr, 40, 0, 0x31, [] { EXPECT_EQ(status(3), 0x40); }},
    {"73: attack x 0.8 = 48: d0 38", 4, 119, 3, k_phys, nullptr, 30, 0, 0x31, nullptr},
    {"82 (item 73): ability 102's damage halved", 5, 73, 3, {low(7, 3)}, nullptr, 13, 0, 0x31,
     [] { EXPECT_EQ(g_ability_current, 102); }},
    {"88: never kills", 4, 165, 3, k_phys,
     [] {
         // An attack of 500 gives far more than 10 damage, so a change of 9 can come only from the
         // limit that leaves 1 HP.
         enemy(3).hp = 10;
         g_actor_stat_copy.attack = 500;
     },
     9, 0, 0x31, [] { EXPECT_EQ(hp(3), 1); }},
    {"89: half the target's HP", 4, 66, 3, {}, nullptr, 100, 0, 0x31, nullptr},
    {"91: instant death", 4, 63, 3, {}, nullptr, 200, 0, 0x31, [] { EXPECT_EQ(hp(3), 0); }},
    {"91: resisted (draw 71)", 4, 63, 3, {pct(71)}, [] { g_ability_records[63].element_flags = 0x40; }, 0, 0, 0x01, nullptr},
    {"123 (item 19): as ability 106 with handler 91", 5, 19, 3, {}, nullptr, 200, 0, 0x31, [] {
         // The item is recast as an ability: kind 5 turns into 4 and the current ability is
         // replaced before the borrowed handler does its work.
         EXPECT_EQ(g_action_kind, 4);
         EXPECT_EQ(g_ability_current, 106);
     }},
    {"92: attack x 0.5 (draw 0)", 4, 160, 3, std::vector<Draw>{low(3, 0)} + k_phys, nullptr, 16, 0, 0x31, nullptr},
    {"92: attack x 2 (draw 3): d0 110", 4, 160, 3, std::vector<Draw>{low(3, 3)} + k_phys, nullptr, 88, 0, 0x31, nullptr},
    {"94: sure, not critical, halved", 4, 61, 3, k_phys, nullptr, 20, 0, 0x31, [] { EXPECT_FALSE(g_battle_flags & BF_CRITICAL); }},
    {"99: the actor's HP less 1, the actor left at 1", 4, 161, 3, {}, nullptr, 49, 0, 0x31, [] { EXPECT_EQ(hp(0), 1); }},
    {"99: an actor at 1 HP deals 0", 4, 161, 3, {}, [] { member(0).character.hp = 1; }, 0, 0, 0x31, nullptr},
    {"100: the target's HP less 1", 4, 56, 3, {}, nullptr, 199, 0, 0x31, nullptr},
    {"100: a target at 1 HP takes 0", 4, 56, 3, {}, [] { enemy(3).hp = 1; }, 0, 0, 0x31, nullptr},
    {"103: three hits at 5/10 each", 4, 3, 3, k_phys + k_phys + k_phys, [] { g_effect_hit_count = 3; }, 60, 0, 0x31, nullptr},
    {"103: no hit", 4, 3, 3, {}, [] { g_effect_hit_count = 0; }, 0, 0, 0x31, nullptr},
    {"104: ability damage less the defence", 4, 110, 3, {low(7, 3)}, nullptr, 17, 0, 0x31, nullptr},
    {"105: half, then confusion", 4, 57, 3, k_phys, nullptr, 20, 0, 0x31, [] { EXPECT_EQ(status(3), 0x20); }},
    {"106: a member pays a knock-out; the target's HP less 1", 4, 20, 3, {}, nullptr, 199, 0, 0x31, [] {
         // The count rises in the party's record and the battle copy's maximum follows, 100 - 10 =
         // 90. HP 50 lies below it and is not cut.
         EXPECT_EQ(g_character_records[0].knockout_count, 1);
         EXPECT_EQ(member(0).character.current.max_hp, 90);
     }},
    {"106: an enemy pays a tenth of its data's 200 max HP", 4, 20, 1, {},
     [] {
         // All three have to change together: the id, the record that run writes the command into,
         // and the stat copy the handlers compute from.
         g_action_actor = 3;
         g_action_record = &enemy(3).action;
         g_actor_stat_copy = enemy(3).stats;
     },
     39, 0, 0x31, [] {
         // 200 - 200 / 10 = 180 in both the current and the base stats, and the enemy's HP of 200
         // is cut to the new maximum. Its target, member 1, loses 40 - 1 = 39.
         EXPECT_EQ(enemy(3).stats.max_hp, 180);
         EXPECT_EQ(enemy(3).base.max_hp, 180);
         EXPECT_EQ(hp(3), 180);
     }},
    {"112: heads (draw 1): the target's HP less 1", 4, 59, 3, {low(1, 1)}, nullptr, 199, 0, 0x31, nullptr},
    {"112: tails (draw 0): nothing", 4, 59, 3, {low(1, 0)}, nullptr, 0, 0, 0x31, nullptr},
    {"114: AP damage", 4, 109, 3, {low(7, 3)}, nullptr, 0, 27, 0x02, [] { EXPECT_EQ(ap(3), 0); }},
    {"115: death by restoration at level 0 always lands", 4, 105, 3, {},
     [] {
         // Bit 0x20 goes with entry 5, the restoration level. At level 0 no roll is made, so the
         // case lists no draw; at level 5, in the next case, one is drawn and still fails.
         g_ability_records[105].element_flags = 0x20;
         enemy(3).stats.attribute_levels[5] = 0;
     },
     200, 0, 0x31, nullptr},
    {"115: at level 5 the chance is 0", 4, 105, 3, {any}, [] { g_ability_records[105].element_flags = 0x20; }, 0, 0, 0x31, nullptr},
    {"116: all 50 HP less the defence", DIRECT, 116, 3, {low(7, 3)}, nullptr, 40, 0, 0x31, nullptr},
    {"124: half of 50 HP less the defence", 4, 121, 3, {low(7, 3)}, nullptr, 15, 0, 0x31, nullptr},
    {"127: doubled against family 4", 4, 157, 3, k_phys, [] { enemy(3).enemy_class = 4; }, 80, 0, 0x31, nullptr},
    {"127: plain against family 0", 4, 157, 3, k_phys, nullptr, 40, 0, 0x31, nullptr},
    {"128: half, then two rolls for 0x04", 4, 139, 3, k_phys + std::vector<Draw>{pct(0), pct(0)},
     [] { g_ability_records[139].element_flags = 0x40; }, 20, 0, 0x31, [] { EXPECT_EQ(status(3), 0x04); }},
    {"128: the second roll resisted (draw 71)", 4, 139, 3, k_phys + std::vector<Draw>{pct(0), pct(71)},
     [] { g_ability_records[139].element_flags = 0x40; }, 20, 0, 0x31, [] { EXPECT_EQ(status(3), 0); }},
};

// Items and weapons that borrow an ability's damage (handler 4): the action becomes that
// ability, power 20 gives 27.
struct Borrow {
    // The high byte picks the table here too: 0x0100 | 24 is weapon 24, a different entry from
    // item 24.
    uint16_t item;
    // The ability expected in g_ability_current once the item has been used.
    uint16_t ability;
};
const Borrow k_borrowed_damage[] = {
    {16, 102}, {17, 101}, {18, 98}, {0x0100 | 24, 98}, {21, 93}, {22, 96}, {23, 104}, {24, 91}, {0x0100 | 35, 91},
    {0x0100 | 22, 92}, {0x0100 | 34, 100}, {0x0100 | 38, 97}, {0x0100 | 62, 103}, {74, 99},
};

// ---------------------------------------------------------------------------------------------
// Healing, AP restoration and revival, on member 1 (HP 40/100, AP 5/30) unless said.

const std::vector<Case> k_healing = {
    {"7: healing of power 20", 4, 32, 1, {}, nullptr, -28, 0, 0x31, [] { EXPECT_EQ(hp(1), 68); }},
    {"7: at restoration level 1 it hurts: 200 % of 2800", 4, 32, 1, {},
     [] { member(1).character.current.attribute_levels[5] = 1; }, 56, 0, 0x31, nullptr},
    {"59 (weapon 39): as ability 70 with handler 7", 5, 0x0100 | 39, 1, {}, nullptr, -28, 0, 0x31,
     [] { EXPECT_EQ(g_ability_current, 70); }},
    {"8: 20 HP", 5, 1, 1, {}, nullptr, -20, 0, 0x31, [] { EXPECT_EQ(hp(1), 60); }},
    {"9: 40 HP", 5, 3, 1, {}, nullptr, -40, 0, 0x31, [] { EXPECT_EQ(hp(1), 80); }},
    {"10: 100 HP fills up: word 1", 5, 4, 1, {}, nullptr, -100, 0, 0x25, [] { EXPECT_EQ(hp(1), 100); }},
    {"11: full healing", 5, 5, 1, {}, nullptr, -100, 0, 0x25, [] { EXPECT_EQ(hp(1), 100); }},
    {"11: an enemy without an HP limit", 5, 5, 3, {},
     [] {
         // HP and maximum both stand at 0xFFFF. HP is 16 bits wide, so adding even 1 would wrap to
         // 0; it has to stay as it is.
         enemy(3).hp = 0xFFFF;
         enemy(3).stats.max_hp = 0xFFFF;
     },
     -1, 0, 0x35, [] { EXPECT_EQ(hp(3), 0xFFFF); }},
    {"12: 5 HP and the cure (draw 38)", 5, 9, 1, {low(127, 38)}, [] { member(1).character.status = 0x68; }, -5, 0, 0x31,
     [] { EXPECT_EQ(status(1), 0); }},
    {"12: 5 HP, no cure (draw 39)", 5, 9, 1, {low(127, 39)}, [] { member(1).character.status = 0x68; }, -5, 0, 0x31,
     [] { EXPECT_EQ(status(1), 0x68); }},
    {"17: revival with 1 HP", 5, 14, 1, {},
     [] {
         // Out of battle takes both parts, no HP and the status; the revival has to undo the two
         // of them.
         member(1).character.hp = 0;
         member(1).character.status = STATUS_OUT;
     },
     -1, 0, 0x31, [] {
         EXPECT_EQ(hp(1), 1);
         EXPECT_EQ(status(1), 0);
         // The fixture's count of 2 was not lowered for the member who is out, hence 3 after the
         // revival.
         EXPECT_EQ(g_party_living, 3);
     }},
    {"17: on the living, nothing", 5, 14, 1, {}, nullptr, 0, 0, 0x31, [] { EXPECT_EQ(g_party_living, 2); }},
    {"20: 20 AP", 5, 7, 1, {}, nullptr, 0, -20, 0x02, [] { EXPECT_EQ(ap(1), 25); }},
    {"21: 100 AP fills up: word 1", 5, 8, 1, {}, nullptr, 0, -100, 0x0A, [] { EXPECT_EQ(ap(1), 30); }},
    {"28: a quarter back, rounded up (draw 1)", 4, 76, 1, {low(3, 1)},
     [] {
         // A maximum of 98 makes the rounding visible: 98 / 4 = 24.5 and 25 is expected. With 100
         // the quarter would be even.
         member(1).character.hp = 0;
         member(1).character.status = STATUS_OUT;
         member(1).character.current.max_hp = 98;
     },
     -25, 0, 0x31, [] {
         EXPECT_EQ(hp(1), 25);
         EXPECT_EQ(g_party_living, 3);
     }},
    {"28: failed (draw 0)", 4, 76, 1, {low(3, 0)},
     [] {
         // Draw 0 is the one that fails here, so the status has to remain and the change is 0.
         member(1).character.hp = 0;
         member(1).character.status = STATUS_OUT;
     },
     0, 0, 0x01, [] { EXPECT_EQ(status(1), STATUS_OUT); }},
    {"28: an enemy target, nothing", 4, 76, 3, {}, nullptr, 0, 0, 0x31, nullptr},
    {"29: full revival", 4, 77, 1, {},
     [] {
         // The change is a flat 9999, far above the maximum; HP stops at 100 and the flags carry
         // the fill-up value 0x25.
         member(1).character.hp = 0;
         member(1).character.status = STATUS_OUT;
     },
     -9999, 0, 0x25, [] { EXPECT_EQ(hp(1), 100); }},
    {"29: on the living, nothing", 4, 77, 1, {}, nullptr, 0, 0, 0x31, nullptr},
    {"72: 5 HP and 1 AP", 4, 117, 1, {}, nullptr, -5, -1, 0x33, [] { EXPECT_EQ(ap(1), 6); }},
    {"76: 0x40 without a roll, 20 HP and 4 AP", 4, 152, 1, {}, nullptr, -20, -4, 0x33, [] { EXPECT_EQ(status(1), 0x40); }},
    {"77: 1 HP", 5, 56, 1, {}, nullptr, -1, 0, 0x31, nullptr},
    {"78: 80 HP", 5, 62, 1, {}, [] { member(1).character.hp = 10; }, -80, 0, 0x31, [] { EXPECT_EQ(hp(1), 90); }},
    {"79: 240 HP", 5, 65, 1, {}, nullptr, -240, 0, 0x25, nullptr},
    {"80: 5 AP", 5, 60, 1, {}, nullptr, 0, -5, 0x02, [] { EXPECT_EQ(ap(1), 10); }},
    {"81: 40 AP", DIRECT, 81, 1, {}, nullptr, 0, -40, 0x02, nullptr},
    {"84: the cure, then full healing", 5, 15, 1, {}, [] { member(1).character.status = 0x0818; }, -100, 0, 0x25,
     [] { EXPECT_EQ(status(1), 0); }},
    {"85: 5 HP", 5, 35, 1, {}, nullptr, -5, 0, 0x31, nullptr},
    {"101: healing and the cure", 4, 168, 1, {}, [] { member(1).character.status = 0x0090; }, -28, 0, 0x31,
     [] { EXPECT_EQ(status(1), 0); }},
    {"102: 10 AP", 4, 162, 1, {}, nullptr, 0, -10, 0x02, nullptr},
    {"118 (item 42): a knock-out more, then full HP of the new maximum", 5, 42, 1, {}, nullptr, -90, 0, 0x25, [] {
         // The knock-out is counted before the healing, so the maximum is already 90 and the
         // change is -90 instead of -100.
         EXPECT_EQ(g_character_records[1].knockout_count, 1);
         EXPECT_EQ(hp(1), 90);
     }},
    {"118: an enemy target, nothing", 5, 42, 3, {}, nullptr, 0, 0, 0x31, nullptr},
};

// ---------------------------------------------------------------------------------------------
// Statuses inflicted and cured.

const std::vector<Case> k_status = {
    {"5: cures 0x80 and marks no effect", 4, 75, 3, {}, [] { enemy(3).status = 0x80; }, 0, 0, 0x30, [] {
         // The cure removes the status, yet the target gets the no-effect mark as well; the mark
         // alone does not mean that nothing changed.
         EXPECT_EQ(status(3), 0);
         EXPECT_TRUE(no_effect_mark(3));
         EXPECT_TRUE(g_battle_flags & BF_NO_HIT_SPARK);
     }},
    {"13 (item 10): the same", 5, 10, 1, {}, [] { member(1).character.status = 0x80; }, 0, 0, 0x30,
     [] { EXPECT_EQ(status(1), 0); }},
    {"14 (item 11): cures 0x08 only", 5, 11, 1, {}, [] { member(1).character.status = 0x88; }, 0, 0, 0x30,
     [] { EXPECT_EQ(status(1), 0x80); }},
    {"15 (item 12): 0x100 is no status the cure clears", 5, 12, 1, {}, [] { member(1).character.status = 0x100; }, 0, 0,
     0x30, [] { EXPECT_EQ(status(1), 0x100); }},
    {"16 (item 13): cures 0xBFC", 5, 13, 1, {}, [] { member(1).character.status = 0x0818 | 0x2000; }, 0, 0, 0x30,
     [] { EXPECT_EQ(status(1), 0x2000); }},
    {"26: 0x40 lands", 4, 48, 3, {}, nullptr, 0, 0, 0x30, [] { EXPECT_EQ(status(3), 0x40); }},
    {"27: confusion lands", 4, 27, 3, {}, nullptr, 0, 0, 0x30, [] { EXPECT_EQ(status(3), 0x20); }},
    {"43: 0x10 lands", 4, 87, 3, {}, nullptr, 0, 0, 0x30, [] { EXPECT_EQ(status(3), 0x10); }},
    {"57 (weapon 36): as ability 87", 5, 0x0100 | 36, 3, {}, nullptr, 0, 0, 0x30, [] {
         // The status shows that the borrowed ability ran, the ability number which one it was.
         EXPECT_EQ(status(3), 0x10);
         EXPECT_EQ(g_ability_current, 87);
     }},
    {"67: 0x04 lands", 4, 44, 3, {}, nullptr, 0, 0, 0x30, [] { EXPECT_EQ(status(3), 0x04); }},
    {"69: 0x08 lands (draw 70)", 4, 50, 3, {pct(70)}, [] { g_ability_records[50].element_flags = 0x40; }, 0, 0, 0x30,
     [] { EXPECT_EQ(status(3), 0x08); }},
    {"69: resisted (draw 71)", 4, 50, 3, {pct(71)}, [] { g_ability_records[50].element_flags = 0x40; }, 0, 0, 0x30,
     [] { EXPECT_EQ(status(3), 0); }},
    {"69: on member 1 resisted from draw 67", 4, 50, 1, {pct(67)}, [] { g_ability_records[50].element_flags = 0x40; }, 0, 0,
     0x30, [] { EXPECT_EQ(status(1), 0); }},
    {"69: accessory 9 keeps it off", 4, 50, 1, {}, [] { member(1).character.accessories[1] = 9; }, 0, 0, 0x30,
     [] { EXPECT_EQ(status(1), 0); }},
    {"70: 0x80 lands", 4, 51, 3, {}, nullptr, 0, 0, 0x30, [] { EXPECT_EQ(status(3), 0x80); }},
    {"71: the mark, then confusion", 4, 54, 3, {}, nullptr, 0, 0, 0x30, [] { EXPECT_EQ(status(3), 0x20); }},
    {"90: 0x800 lands: the mark", 4, 52, 3, {}, [] { enemy(3).status = 0x08; }, 0, 0, 0x30,
     [] { EXPECT_EQ(status(3), 0x800); }},  // 0x7E cured first
    {"90: resisted (draw 71): the miss word", 4, 52, 3, {pct(71)}, [] { g_ability_records[52].element_flags = 0x40; }, 0,
     0, 0x01, [] { EXPECT_EQ(status(3), 0); }},
    {"90: a member in a form is missed", 4, 52, 1, {}, [] { member(1).flag_word = 0x2; }, 0, 0, 0x01,
     [] { EXPECT_EQ(status(1), 0); }},
    {"122: three rolls: 0x20 lands, 0x80 resisted, 0x08 lands", 4, 130, 3, {pct(0), pct(71), pct(0)},
     [] { g_ability_records[130].element_flags = 0x40; }, 0, 0, 0x30, [] { EXPECT_EQ(status(3), 0x28); }},
    {"125 (item 63): 0x08 unless condition 0x80 resists (draw 70)", 5, 63, 3, {pct(70)}, nullptr, 0, 0, 0x30,
     [] { EXPECT_EQ(status(3), 0x08); }},
    {"125: resisted (draw 71)", 5, 63, 3, {pct(71)}, nullptr, 0, 0, 0x30, [] { EXPECT_EQ(status(3), 0); }},
};

// ---------------------------------------------------------------------------------------------
// Stats: modifiers and boosts, and the stats recomputed from them. A power of 246 is -10 as a
// signed byte: modifier -10 scales by 80 % (attack 30 -> 24, defence 10 -> 8, agility 20 -> 16,
// wisdom 10 -> 8).

void power_minus_10() { g_ability_records[0].power = 246; }

// Each row expects no HP or AP change, so what a handler did shows only in its check. The direct
// rows take their power from record 0, while those that borrow an ability set the power of that
// ability's record.
const std::vector<Case> k_stats = {
    {"19: attack lowered", DIRECT, 19, 3, {}, power_minus_10, 0, 0, 0x30, [] {
         // Entry 0 of the modifiers belongs to attack. The stat is recomputed at once: 30 x 80 /
         // 100 = 24.
         EXPECT_EQ(enemy(3).modifiers[0], -10);
         EXPECT_EQ(enemy(3).stats.attack, 24);
         EXPECT_TRUE(no_effect_mark(3));
     }},
    {"24: defence lowered", DIRECT, 24, 3, {}, power_minus_10, 0, 0, 0x30, [] { EXPECT_EQ(enemy(3).stats.defence, 8); }},
    {"25: agility lowered", DIRECT, 25, 3, {}, power_minus_10, 0, 0, 0x30, [] { EXPECT_EQ(enemy(3).stats.agility, 16); }},
    {"37: wisdom lowered", DIRECT, 37, 3, {}, power_minus_10, 0, 0, 0x30, [] { EXPECT_EQ(enemy(3).stats.wisdom, 8); }},
    {"19: resisted (draw 71)", DIRECT, 19, 3, {pct(71)},
     [] {
         // Record 0 needs both parts: the power to lower the stat and the 0x40 bit that makes the
         // handler roll.
         power_minus_10();
         g_ability_records[0].element_flags = 0x40;
     },
     0, 0, 0x30, [] { EXPECT_EQ(enemy(3).stats.attack, 30); }},
    {"19: a modifier stops at -25", DIRECT, 19, 3, {}, [] {
         // -20 - 10 = -30 would pass the limit, so -25 shows the stop.
         power_minus_10();
         enemy(3).modifiers[0] = -20;
     }, 0, 0, 0x30, [] { EXPECT_EQ(enemy(3).modifiers[0], -25); }},
    {"48: as ability 85 with handler 19", DIRECT, 48, 3, {}, [] { g_ability_records[85].power = 246; }, 0, 0, 0x30, [] {
         EXPECT_EQ(enemy(3).stats.attack, 24);
         EXPECT_EQ(g_ability_current, 85);
     }},
    {"53: as ability 82 with handler 24", DIRECT, 53, 3, {}, [] { g_ability_records[82].power = 246; }, 0, 0, 0x30,
     [] { EXPECT_EQ(enemy(3).stats.defence, 8); }},
    {"54 (weapon 18): as ability 90 with handler 24", 5, 0x0100 | 18, 3, {}, [] { g_ability_records[90].power = 246; }, 0,
     0, 0x30, [] { EXPECT_EQ(enemy(3).stats.defence, 8); }},
    {"47: ability damage halved from now on", 4, 86, 3, {}, nullptr, 0, 0, 0x30, [] { EXPECT_TRUE(enemy(3).flags & 0x200); }},
    {"61 (armour 27): as ability 86 with handler 47", 5, 0x0200 | 27, 3, {}, nullptr, 0, 0, 0x30,
     [] { EXPECT_TRUE(enemy(3).flags & 0x200); }},
    {"93: element level 0 to 0", 4, 149, 3, {}, nullptr, 0, 0, 0x30, [] {
         // The change leaves two traces, the flag 0x2000 and the level itself; the resisted case
         // below checks that the flag stays clear.
         EXPECT_TRUE(enemy(3).flags & 0x2000);
         EXPECT_EQ(enemy(3).stats.attribute_levels[0], 0);
     }},
    {"93: resisted (draw 71): the miss word", 4, 149, 3, {pct(71)}, [] { g_ability_records[149].element_flags = 0x40; }, 0,
     0, 0x00, [] {
         EXPECT_FALSE(enemy(3).flags & 0x2000);
         EXPECT_TRUE(number_task(NUMBER_WORD_0));
     }},
    {"98: counter modifier + 10: 50 % -> 60 %", 4, 43, 3, {}, [] { stat_counter_pct(enemy(3).base) = 50; }, 0, 0, 0x30,
     [] { EXPECT_EQ(stat_counter_pct(enemy(3).stats), 60); }},
    {"107: the actor's counter stance", 4, 26, 3, {}, nullptr, 0, 0, 0x30, [] {
         // The target is enemy 3, but the stance goes to the actor; the second line makes sure
         // that the target did not get it.
         EXPECT_TRUE(member(0).condition_word & COND_COUNTER_STANCE);
         EXPECT_FALSE(enemy(3).condition & COND_COUNTER_STANCE);
     }},
    {"108: charge, at most level 2", 4, 39, 3, {}, [] { member(0).first_boost = 2; }, 0, 0, 0x30, [] {
         // The boost starts at its limit, so 2 instead of 3 shows the stop, while the flag is
         // still set.
         EXPECT_TRUE(member(0).flag_word & 0x40);
         EXPECT_EQ(member(0).first_boost, 2);
     }},
    {"109: focus raised, the stored focus not used up", 4, 163, 3, {},
     [] {
         // A focus already stored, at level 1. Had the action used it up, the wisdom in the stat
         // copy would no longer be the fixture's 40.
         member(0).flag_word = 0x80;
         member(0).second_boost = 1;
     },
     0, 0, 0x30, [] {
         EXPECT_EQ(member(0).second_boost, 2);
         EXPECT_EQ(g_actor_stat_copy.wisdom, 40);
     }},
    {"110: the actor's hit roll is skipped from now on", 4, 42, 3, {}, nullptr, 0, 0, 0x30,
     [] { EXPECT_TRUE(member(0).flag_word & 0x100); }},
    {"111: dispel", 4, 58, 3, {},
     [] {
         // Modifier and attack are set to agree (30 x 80 % = 24), as if the stat had been lowered
         // before. The flags hold the bits to be removed and one other, 0x1, and the condition
         // word likewise holds COND_GUARDING, so the case also shows what has to survive.
         enemy(3).modifiers[0] = -10;
         enemy(3).stats.attack = 24;
         enemy(3).flags = 0x43BC0 | 0x1;
         enemy(3).condition = 0x18000 | COND_GUARDING;
     },
     0, 0, 0x30, [] {
         EXPECT_EQ(enemy(3).modifiers[0], 0);
         EXPECT_EQ(enemy(3).stats.attack, 30);
         EXPECT_EQ(enemy(3).flags, 0x1u);
         // Guarding stays, the 0x18000 bits go, and the action adds its own no-effect mark.
         EXPECT_EQ(enemy(3).condition, uint32_t{COND_GUARDING | COND_NO_EFFECT});
     }},
    {"113: the actor becomes immune", 4, 153, 3, {}, nullptr, 0, 0, 0x30,
     [] { EXPECT_TRUE(member(0).condition_word & COND_IMMUNE); }},
    {"119: defence added to attack: 50 + 20", 4, 167, 3, {}, nullptr, 0, 0, 0x30, [] {
         // Works on the member's own attack of 50 and not the copy's 60. The 20 is moved, not
         // added twice: defence ends at 0.
         EXPECT_EQ(member(0).character.current.attack, 70);
         EXPECT_EQ(member(0).character.current.defence, 0);
     }},
    {"120: restoration level to 0", 4, 159, 3, {}, nullptr, 0, 0, 0x30,
     [] { EXPECT_EQ(enemy(3).stats.attribute_levels[5], 0); }},
    {"121: attack x 3 and the boost byte 0", 4, 41, 3, {}, [] { member(0).round_counter_1 = 4; }, 0, 0, 0x30, [] {
         // 50 x 3 = 150, again from the member's own attack.
         EXPECT_EQ(member(0).character.current.attack, 150);
         EXPECT_EQ(member(0).round_counter_1, 0);
     }},
};

// ---------------------------------------------------------------------------------------------
// Special: the no-effect marker, links, turns, money, marks and the party's records.

const std::vector<Case> k_special = {
    {"0: the no-effect marker only", 4, 0, 3, {}, nullptr, 0, 0, 0x30, [] {
         EXPECT_TRUE(no_effect_mark(3));
         EXPECT_EQ(hp(3), 200);
     }},
    {"0 (an accessory used as an item)", 5, 0x0300 | 9, 1, {}, nullptr, 0, 0, 0x30, [] { EXPECT_TRUE(no_effect_mark(1)); }},
    {"74: the actor and the target linked", 4, 69, 3, {}, nullptr, 0, 0, 0x30, [] {
         EXPECT_TRUE(g_battle_flags & BF_LINKED);
         EXPECT_EQ(g_linked_actor, 0);
         EXPECT_EQ(g_linked_target, 3);
     }},
    {"75: the party taken from its records", 4, 64, 1, {},
     [] {
         // Changed after the fixture made the two copies equal, so a count of 2 in the battle can
         // come only from the record.
         g_character_records[1].current.attack = 77;
         g_character_records[1].knockout_count = 2;
     },
     0, 0, 0x30, [] {
         EXPECT_EQ(member(1).character.knockout_count, 2);
         // Two knock-outs at a tenth of 100 each: 100 - 2 x 10 = 80.
         EXPECT_EQ(member(1).character.current.max_hp, 80);
         EXPECT_TRUE(no_effect_mark(1));
     }},
    {"75: an enemy target, nothing", 4, 64, 3, {}, nullptr, 0, 0, 0x31, [] { EXPECT_FALSE(no_effect_mark(3)); }},
    {"86: nothing at all", DIRECT, 86, 3, {}, nullptr, 0, 0, 0x31, [] { EXPECT_FALSE(no_effect_mark(3)); }},
    {"87: drop chances + 2 and + 1, at most 7", 4, 158, 3, {},
     [] {
         // The two entries show the step and the limit: 3 + 2 = 5, while 7 + 1 = 8 stops at 7.
         enemy(3).drops[0][2] = 3;
         enemy(3).drops[1][2] = 7;
     },
     0, 0, 0x30, [] {
         EXPECT_EQ(enemy(3).drops[0][2], 5);
         EXPECT_EQ(enemy(3).drops[1][2], 7);
     }},
    {"87: once per enemy", 4, 158, 3, {},
     [] {
         // A 1 in the fourth byte stands for an enemy already treated, so the chance has to stay
         // at 3.
         enemy(3).drops[0][2] = 3;
         enemy(3).drops[0][3] = 1;
     },
     0, 0, 0x30, [] { EXPECT_EQ(enemy(3).drops[0][2], 3); }},
    {"95 (item 33): money and experience doubled, at most 65535", 5, 33, 3, {},
     [] {
         // 100 doubles to 200; 40000 would double to 80000, which does not fit 16 bits, and stops
         // at 65535.
         enemy(3).money = 100;
         enemy(3).experience = 40000;
     },
     0, 0, 0x30, [] {
         EXPECT_EQ(enemy(3).money, 200);
         EXPECT_EQ(enemy(3).experience, 65535);
     }},
    {"96: the target loses its turn", 4, 173, 3, {},
     [] {
         g_turn_order[0] = 3;
         g_turn_count = 1;
     },
     0, 0, 0x30, [] { EXPECT_EQ(g_turn_order[0], COMBATANT_NONE); }},
    {"96: resisted (draw 71)", 4, 173, 3, {pct(71)},
     [] {
         // The bit makes the handler roll. The turn is queued so that the check can see it kept.
         g_ability_records[173].element_flags = 0x40;
         g_turn_order[0] = 3;
         g_turn_count = 1;
     },
     0, 0, 0x01, [] { EXPECT_EQ(g_turn_order[0], 3); }},
    {"97 (item 32): the round ends, queued items come back", 5, 32, 0, {},
     [] {
         // Five turns with the second one current. Member 1 still has item 2 queued from row 6,
         // where one is left.
         const uint8_t order[5] = {0, 1, 3, 2, 4};
         std::memcpy(g_turn_order, order, 5);
         g_turn_count = 5;
         g_turn_index = 1;
         CombatantAction& queued = member(1).state.action;
         queued.kind = 5;
         queued.argument = 2;
         queued.inventory_row = 6;
         g_inventory.counts[0][6] = 1;
         g_inventory.ids[0][6] = 2;
     },
     0, 0, 0x30, [] {
         // The whole order is emptied, entries before the current turn included.
         for (int i = 0; i < 5; i++) EXPECT_EQ(g_turn_order[i], COMBATANT_NONE) << i;
         EXPECT_EQ(g_exclusive_rounds, 4);
         EXPECT_TRUE(member(0).flag_word & 0x10);
         // The queued item goes back to its row: 1 + 1 = 2.
         EXPECT_EQ(g_inventory.counts[0][6], 2);
     }},
    {"117: every member but the target gets no experience", 4, 166, 1, {}, nullptr, 0, 0, 0x30, [] {
         // The actor is marked although it used the ability; only the target, member 1, is spared.
         EXPECT_TRUE(member(0).flag_word & 0x400);
         EXPECT_FALSE(member(1).flag_word & 0x400);
     }},
    {"117: an enemy target, nothing", 4, 166, 3, {}, nullptr, 0, 0, 0x31, [] { EXPECT_FALSE(member(0).flag_word & 0x400); }},
    {"129: the single-holder mark moves to the target", 4, 25, 3, {},
     [] {
         // Two holders are set, one on each side and neither of them the target, so the handler
         // has to clear both members and enemies.
         member(1).flag_word = 0x40000;
         enemy(4).flags = 0x40000;
     },
     0, 0, 0x30, [] {
         // Counted over every combatant id, so a mark left behind on either side would give 2.
         int holders = 0;
         for (int id = 0; id < COMBATANT_COUNT; id++) holders += (*btl_combatant(id).flags & 0x40000) != 0;
         EXPECT_EQ(holders, 1);
         EXPECT_TRUE(enemy(3).flags & 0x40000);
     }},
};

// Checks the two maps alone, without a battle. Ids without an entry have to give handler 0, which
// only marks no effect, and must not read past a table.
TEST(ActionHandlers, MapsFollowTheTablesAndUnknownIdsGiveHandlerZero) {
    EXPECT_EQ(btl_ability_handler(165), 88);
    EXPECT_EQ(btl_ability_handler(3), 103);
    EXPECT_EQ(btl_ability_handler(228), 0);
    EXPECT_EQ(btl_item_handler(1), 8);
    EXPECT_EQ(btl_item_handler(0x0100 | 40), 28);
    EXPECT_EQ(btl_item_handler(0x0200 | 64), 23);
    EXPECT_EQ(btl_item_handler(0x0300 | 5), 0);   // accessories
    EXPECT_EQ(btl_item_handler(0x0400 | 1), 0);   // no table
    EXPECT_EQ(btl_item_handler(0x0000 | 200), 0);  // past the table
    EXPECT_EQ(btl_item_handler(0x0200 | 80), 0);
}

TEST(ActionHandlers, DamageFamily) {
    run_family(k_damage);
    // These rows share one result and differ only in the ability they turn into, so they are kept
    // apart from the full cases.
    for (const Borrow& b : k_borrowed_damage) {
        SCOPED_TRACE(testing::Message() << "item " << std::hex << b.item);
        Action a;
        // Only the kind, number, target and draws matter here: run does not look at the expected
        // results, so the zeros are fillers and the real expectations follow.
        a.run({"", 5, b.item, 3, {low(7, 3)}, nullptr, 0, 0, 0, nullptr});
        EXPECT_EQ(result(3).hp_change, 27);
        EXPECT_EQ(g_action_kind, 4);
        EXPECT_EQ(g_ability_current, b.ability);
    }
}

TEST(ActionHandlers, HealingFamily) { run_family(k_healing); }
TEST(ActionHandlers, StatusFamily) { run_family(k_status); }
TEST(ActionHandlers, StatChangeFamily) { run_family(k_stats); }
TEST(ActionHandlers, SpecialFamily) { run_family(k_special); }

// The families together run every one of the 130 handlers.
TEST(ActionHandlers, TheFamiliesCoverEveryHandler) {
    // Collects handler numbers through the same maps and runs no action. A borrowing item counts
    // for its own handler, so the handler it borrows needs a row of its own.
    std::set<int> run;
    for (const std::vector<Case>* family : {&k_damage, &k_healing, &k_status, &k_stats, &k_special})
        for (const Case& c : *family) run.insert(handler_of(c));
    for (const Borrow& b : k_borrowed_damage) run.insert(btl_item_handler(b.item));
    // Names each number without a case, so a handler added to the game fails here until a row is
    // written for it.
    for (int h = 0; h < ACTION_HANDLER_COUNT; h++) EXPECT_TRUE(run.count(h)) << "handler " << h << " has no case";
}

// Item 42 on a member with a weapon and armour: the battle copy keeps both, and its maximum HP
// loses a tenth of the base 100 for each knock-out.
TEST(ActionHandlers, ItemFortyTwoKeepsTheEquipmentAndTheMaximumFollowsTheKnockOuts) {
    Action a;
    g_weapon_records[3].attack = 25;
    g_armour_records[4].defence = 15;
    // The equipment goes on the party's record first, because that is what
    // sys_recalc_character_stats works on.
    CharacterRecord& r = g_character_records[1];
    r.weapon = 3;
    r.armour[0] = 4;
    sys_recalc_character_stats(&r);
    // Kept as the values that both uses of the item must leave alone.
    const uint16_t attack = r.current.attack, defence = r.current.defence;
    // Makes sure that the equipment really adds something. Without a gain, the equal values
    // checked later would prove nothing, so the test stops here.
    ASSERT_GT(attack, r.base.attack);
    ASSERT_GT(defence, r.base.defence);
    // The fixture copied the member before it had any equipment, so the copy has to be made again.
    member(1).character = r;  // the battle's copy, as the battle starts
    // Both uses run on the same Action, so that the knock-outs add up; a new one would start again
    // from none.
    for (int knockouts = 1; knockouts <= 2; knockouts++) {
        SCOPED_TRACE(knockouts);
        // The result fields are unused fillers; the expectations below replace them.
        a.run({"", 5, 42, 1, {}, nullptr, 0, 0, 0, nullptr});
        const CharacterRecord& copy = member(1).character;
        EXPECT_EQ(copy.weapon, 3);
        EXPECT_EQ(copy.armour[0], 4);
        EXPECT_EQ(copy.knockout_count, knockouts);
        EXPECT_EQ(copy.current.attack, attack);
        EXPECT_EQ(copy.current.defence, defence);
        // Each knock-out takes 10 from the original 100, giving 90 and then 80. A tenth of the
        // already reduced maximum would give 81 the second time.
        EXPECT_EQ(copy.current.max_hp, 100 - 10 * knockouts);
        EXPECT_EQ(copy.base.max_hp, 100 - 10 * knockouts);
        // The healing follows the cut, so HP ends equal to the new maximum each time.
        EXPECT_EQ(copy.hp, 100 - 10 * knockouts);
    }
}

}  // namespace
