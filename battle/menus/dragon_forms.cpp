// The dragon forms: DragonGeneTable and the derivation of a form from the chosen genes, which
// rewrites the member's battle stats, attribute levels and dragon ability list and puts the
// combination at the head of the history.
#include "battle/menus/dragon_menu.h"

#include <cstring>

#include "battle/actors/party_actors.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/ability_damage.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/data/game_state.h"
#include "core/party/characters.h"
#include "field/party/party_actor.h"
#include "platform/random.h"

// Turns the genes picked for the acting party member into a form and writes that form over the
// member's battle record. The picks are first looked up among fixed combinations, and if none
// fits, a vector summed from the genes yields a generic form. Either way the result is a
// FormStats, which apply_form() turns into HP, stats, levels and an ability list. The bits of
// g_dragon_members tell which members are in a form, and so whose copy in g_party_snapshot must
// not be overwritten. That is why the copy is taken before the member's bit is set and before its
// record is changed.
uint8_t g_dragon_members;

namespace {

// ---------------------------------------------------------------------------------------------
// DragonGeneTable

constexpr uint8_t k_gene_costs[GENE_COUNT] = {5, 5, 5, 5, 5, 8, 8, 8, 16, 8, 8, 3, 3, 8, 8, 1, 16, 40};

// Combination rows: three genes (255 any), the variant; row r gives form r + 4.
struct CombinationRow {
    uint8_t genes[3];
    uint8_t variant;
};
constexpr int COMBINATION_ROWS = 11;
constexpr int SPECIAL_ROW = 6;  // gene 16: tested against the other two members instead
// The first matching row wins, so rows with more genes stand before the looser ones they overlap:
// 17 with 14 and 4 gives row 0, 17 with 15 gives row 3, and 17 with neither falls to row 4.
constexpr CombinationRow k_combinations[COMBINATION_ROWS] = {
    {{17, 14, 4}, 0},    {{0, 1, 2}, 7},      {{8, 11, 10}, 7},    {{17, 15, 255}, 0},
    {{17, 255, 255}, 0}, {{15, 255, 255}, 0}, {{16, 255, 255}, 0}, {{3, 14, 255}, 0},
    {{5, 14, 255}, 7},   {{8, 13, 255}, 7},   {{12, 13, 255}, 0},
};

constexpr int VECTOR_SIZE = 14;
constexpr int VECTOR_GENES = 10;  // genes 10 to 17 add nothing
// Components 0 to 4 decide the variant, the attribute levels and most ability groups; 5 to 9
// adjust the five stat factors, 9 also adding abilities; 10 to 13 choose the class, 11 and 12 also
// adding a group each.
constexpr int8_t k_gene_vectors[VECTOR_GENES][VECTOR_SIZE] = {
    {1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},  {-1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},   {0, 0, 0, 1, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {0, 0, 0, -1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0},  {0, 0, 0, 0, 0, -1, 1, 0, 1, 0, 1, 1, 0, 0},
    {0, 0, 0, 0, 0, 1, 0, 1, -1, 0, 1, 0, 1, 0},  {0, 0, 0, 0, 0, 0, -1, 0, 0, 1, 1, 0, 0, 0},
    {0, 0, 0, 0, 0, 1, 1, 1, -1, 0, 0, 0, 0, 1},  {0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0},
};
constexpr uint8_t GENE_NEGATES = 11;
constexpr uint8_t GENE_DOUBLES = 10;
constexpr uint8_t GENE_WAVERS = 12;

// Indexed by clamp(x + 2, 0, 4).
constexpr int8_t k_modifier[5] = {-5, -2, 0, 3, 6};
// The middle entry of each level table, for a component of 0, is the plain level: 2 in the first
// two tables and 5 in the third.
constexpr uint8_t k_levels_a[5] = {0, 1, 2, 6, 7};
constexpr uint8_t k_levels_b[5] = {2, 2, 2, 5, 6};
constexpr uint8_t k_levels_c[5] = {4, 4, 5, 6, 7};

// Stat factors in tenths: maximum HP, attack, defence, agility, wisdom.
constexpr int CLASS_COUNT = 4;
constexpr int8_t k_class_factors[CLASS_COUNT][5] = {
    {12, 13, 12, 12, 10}, {18, 15, 15, 12, 10}, {15, 20, 12, 15, 10}, {30, 20, 20, 8, 10}};

// Ability lists end at 0.
constexpr uint8_t k_class_abilities[CLASS_COUNT][4] = {{120, 8}, {121, 13}, {2, 19}, {226, 12, 15}};
constexpr int GROUP_COUNT = 15;
constexpr uint8_t k_ability_groups[GROUP_COUNT][4] = {
    {122, 133}, {123, 134}, {124, 135}, {126, 9}, {125, 136}, {93}, {96}, {99},
    {106},      {77},       {},         {39},     {26},       {115, 72, 73}, {55},
};

struct FixedForm {
    int8_t factors[5];
    uint8_t levels[9];
    uint8_t abilities[8];
};
constexpr int FIXED_FORMS = 21;
// Indexed by row, not by form. Rows 0 to 10 belong to k_combinations, and rows 11 to 20 are
// reached through pair_rule().
constexpr FixedForm k_fixed_forms[FIXED_FORMS] = {
    {{30, 25, 25, 15, 15}, {5, 5, 5, 5, 5, 5, 6, 6, 6}, {131, 21, 54}},
    {{22, 18, 18, 12, 10}, {6, 6, 6, 2, 2, 5, 2, 2, 2}, {122, 123, 124, 121, 13}},
    {{1, 25, 30, 20, 10}, {6, 6, 6, 6, 6, 3, 6, 6, 6}, {120, 15}},
    {{12, 13, 12, 12, 10}, {2, 2, 2, 2, 2, 5, 2, 2, 2}, {131, 21, 54}},
    {{30, 25, 25, 15, 15}, {5, 5, 5, 5, 5, 5, 6, 6, 6}, {131, 54}},
    {{10, 10, 10, 10, 10}, {2, 2, 2, 2, 2, 5, 2, 2, 2}, {120, 8}},
    {{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {}},
    {{25, 18, 18, 10, 15}, {2, 2, 2, 6, 2, 3, 6, 6, 6}, {132, 126, 51}},
    {{18, 30, 12, 15, 10}, {2, 2, 2, 2, 2, 5, 2, 2, 2}, {2, 19, 5, 4, 49, 29, 156, 218}},
    {{100, 20, 0, 5, 10}, {2, 2, 2, 2, 2, 5, 2, 2, 2}, {18, 227}},
    {{10, 1, 1, 30, 30}, {2, 2, 2, 2, 2, 5, 2, 2, 2}, {121, 13, 219}},
    {{12, 12, 10, 15, 25}, {2, 2, 2, 2, 6, 5, 2, 2, 2}, {101, 98, 93, 96, 225}},
    {{12, 12, 10, 15, 30}, {2, 2, 2, 2, 6, 5, 2, 2, 2}, {101, 98, 93, 96, 104, 99, 225}},
    {{25, 15, 15, 8, 10}, {2, 2, 2, 2, 2, 5, 2, 2, 2}, {48, 51, 121, 220}},
    {{25, 15, 15, 8, 10}, {2, 2, 2, 2, 2, 5, 2, 2, 2}, {48, 51, 121, 221}},
    {{20, 18, 18, 8, 10}, {6, 1, 2, 2, 2, 5, 2, 2, 2}, {122, 133, 93}},
    {{25, 20, 20, 8, 10}, {7, 2, 2, 2, 2, 5, 2, 2, 2}, {122, 133, 93}},
    {{15, 15, 12, 20, 10}, {2, 2, 2, 2, 2, 5, 2, 2, 2}, {171, 121, 223}},
    {{15, 15, 12, 20, 10}, {2, 2, 2, 2, 2, 5, 2, 2, 2}, {171, 121, 224}},
    {{15, 15, 12, 10, 25}, {2, 2, 2, 2, 2, 5, 2, 2, 2}, {84, 82, 85, 72, 115, 222}},
    {{15, 15, 12, 10, 30}, {2, 2, 2, 2, 2, 5, 2, 2, 2}, {84, 82, 85, 72, 115, 73, 110, 222}},
};

// By form 0..24: the system text of its name and its picture on the form sheet.
constexpr uint16_t k_form_names[DRAGON_FORM_COUNT] = {103, 109, 110, 111, 100, 101, 102, 100, 100, 103, 108, 104, 105,
                                                      106, 107, 108, 108, 108, 108, 108, 108, 108, 108, 108, 108};
constexpr uint8_t k_form_pictures[DRAGON_FORM_COUNT] = {2, 5, 7, 8, 3, 10, 0, 11, 12, 2, 13, 6, 1,
                                                        9, 4, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13};

constexpr uint8_t NO_ROW = 255;
constexpr uint8_t CHANGE_BACK_ABILITY = 217;
constexpr int DRAGON_ABILITY_LIST = 2;
constexpr int FORM_ABILITIES = 9;
constexpr uint32_t FLAG_DRAGON_FORM = 0x2;
constexpr uint32_t FLAG_CANNOT_CHOOSE = 0x10000;  // form 8
constexpr uint32_t FLAG_KEEPS_LISTS = 0x20000;    // forms 4 and 7
constexpr uint32_t FLAGS_CLEARED = 0x47B00;
constexpr uint32_t CONDITIONS_CLEARED = 0x18000;

// Limits a component to -2..2 and shifts it to a table index: -3 gives 0, 0 gives 2 and 5 gives 4.
int clamp_index(int x) { return x < -2 ? 0 : x > 2 ? 4 : x + 2; }

int picks() { return g_gene_pick_count < 3 ? g_gene_pick_count : 3; }

bool picked(uint8_t gene) {
    for (int i = 0; i < picks(); i++)
        if (g_gene_picks[i] == gene) return true;
    return false;
}

// The order of the picks does not matter, and genes beyond those the row names do not prevent a
// match.
bool row_matches(const CombinationRow& r) {
    for (uint8_t gene : r.genes)
        if (gene != GENE_NONE && !picked(gene)) return false;
    return true;
}

// The higher row with variant 1 when `gene` is picked, else the lower one.
uint8_t by_gene(uint8_t gene, uint8_t with, uint8_t without, uint8_t* variant) {
    if (!picked(gene)) return without;
    *variant = 1;
    return with;
}

// A value of its own is needed because pair_rule() can also return 0, which ends the pair search
// but lets the row search go on.
constexpr uint8_t PAIR_NO_RULE = 254;

uint8_t pair_rule(uint8_t a, uint8_t b, uint8_t* variant) {
    if ((a == 1 || a == 8) && (b == 2 || b == 6)) return by_gene(7, 12, 11, variant);
    if (a == 2 && (b == 4 || b == 5)) return 0;
    if (a == 4 && (b == 5 || b == 8 || b == 1)) return by_gene(5, 18, 17, variant);
    if (a == 5 && (b == 8 || b == 1 || b == 6)) return by_gene(13, 20, 19, variant);
    if (a == 6 && (b == 2 || b == 4)) return by_gene(3, 14, 13, variant);
    return PAIR_NO_RULE;
}

// Gene 16 with the whole party living: a form by the other two members' characters; 0 means
// none (the search goes on), NO_ROW the generic form.
uint8_t special_row(int id, uint8_t* variant) {
    uint8_t other[2] = {0, 0};
    int n = 0;
    for (int k = 0; k < PARTY_COMBATANTS && n < 2; k++)
        if (k != id && !btl_combatant_is_out(k)) other[n++] = g_party_actors[k].character.character_id;
    if (n < 2) return NO_ROW;
    // The pair is tried both ways round, since the rules are written for one order only. With
    // characters 5 and 4 and gene 5 picked, (5, 4) has no rule, but (4, 5) gives row 18 with
    // variant 1, which becomes form 22.
    for (int order = 0; order < 2; order++) {
        const uint8_t r = pair_rule(other[order], other[1 - order], variant);
        if (r != PAIR_NO_RULE) return r;
    }
    return NO_ROW;
}

uint8_t combination_row(int id, uint8_t* variant) {
    for (int r = 0; r < COMBINATION_ROWS; r++) {
        if (r == SPECIAL_ROW) {
            // Rows 0 to 5 have already been tried, so they take precedence over gene 16. With
            // fewer than three members living the row is passed over and the search continues at
            // row 7.
            if (picked(16) && g_party_living == 3) {
                const uint8_t s = special_row(id, variant);
                if (s != 0) return s;
            }
            continue;
        }
        if (row_matches(k_combinations[r])) {
            *variant = k_combinations[r].variant;
            return static_cast<uint8_t>(r);
        }
    }
    return NO_ROW;
}

// What the form takes: its factors, attribute levels and abilities.
struct FormStats {
    int factors[5];
    uint8_t levels[9];
    uint8_t abilities[32];
    int ability_count;
    bool generic;
};

// The size limit matters as much as the ending 0: one fixed form fills all eight places and has no
// 0 after them. Whatever exceeds the FormStats array is dropped.
void add_abilities(FormStats& s, const uint8_t* list, int size) {
    for (int i = 0; i < size && list[i] != 0; i++)
        if (s.ability_count < static_cast<int>(sizeof s.abilities)) s.abilities[s.ability_count++] = list[i];
}

template <size_t N>
void add_abilities(FormStats& s, const uint8_t (&list)[N]) {
    add_abilities(s, list, static_cast<int>(N));
}

FormStats fixed_form(uint8_t row) {
    const FixedForm& f = k_fixed_forms[row];
    FormStats s{};
    for (int k = 0; k < 5; k++) s.factors[k] = f.factors[k];
    std::memcpy(s.levels, f.levels, sizeof s.levels);
    add_abilities(s, f.abilities);
    return s;
}

// The generic form: a vector summed from the genes, turned by the modifier genes, picks the
// class, the factors, the variant, the levels and the ability groups.
FormStats generic_form(uint8_t* form_class, uint8_t* variant) {
    int8_t v[VECTOR_SIZE] = {};
    for (int i = 0; i < picks(); i++) {
        const uint8_t g = g_gene_picks[i];
        if (g >= VECTOR_GENES) continue;
        for (int c = 0; c < VECTOR_SIZE; c++) v[c] = static_cast<int8_t>(v[c] + k_gene_vectors[g][c]);
    }
    // The order of these passes is fixed, whatever the order of the picks. Negating stops at
    // component 9, so the components that choose the class keep their sign; doubling and wavering
    // reach all fourteen. Wavering comes last, so its steps of one are not doubled.
    for (int i = 0; i < picks(); i++)
        if (g_gene_picks[i] == GENE_NEGATES)
            for (int c = 0; c < 10; c++) v[c] = static_cast<int8_t>(-v[c]);
    for (int i = 0; i < picks(); i++)
        if (g_gene_picks[i] == GENE_DOUBLES)
            for (int8_t& x : v) x = static_cast<int8_t>(x * 2);
    for (int i = 0; i < picks(); i++) {
        if (g_gene_picks[i] != GENE_WAVERS) continue;
        for (int8_t& x : v) {
            // A component that is not 0 changes half the time, a 0 only one time in ten; the step
            // is up or down with equal chance.
            const bool changes = x != 0 ? (plat_rand() & 1) != 0 : plat_rand() % 10 == 0;
            if (changes) x = static_cast<int8_t>(x + ((plat_rand() & 1) ? 1 : -1));
        }
    }
    // Genes 0 and 10, for example, sum to 1, -1 and a 1 in component 10, doubled to 2, -2 and 2.
    // That gives class 1 with its factors unchanged, variant 1, first levels 7, 0 and 2, and
    // abilities 121, 13, 122 and 133.
    const uint8_t cls = v[13] >= 1 ? 3 : v[11] >= 1 ? 2 : v[10] >= 2 ? 1 : 0;
    *form_class = cls;
    FormStats s{};
    s.generic = true;
    for (int k = 0; k < 5; k++) s.factors[k] = k_modifier[clamp_index(v[5 + k])] + k_class_factors[cls][k];
    int positive = 0, which = 0;
    for (int i = 0; i < 5; i++)
        if (v[i] > 0) {
            positive++;
            which = i;
        }
    *variant = static_cast<uint8_t>(positive == 0 ? 0 : positive == 1 ? which + 1 : 6);
    const uint8_t levels[9] = {k_levels_a[clamp_index(v[0])], k_levels_a[clamp_index(v[1])], k_levels_a[clamp_index(v[2])],
                               2, 2, k_levels_c[clamp_index(v[4])], 2, k_levels_b[clamp_index(v[3])],
                               k_levels_b[clamp_index(v[3])]};
    std::memcpy(s.levels, levels, sizeof levels);
    // The order in which groups are added matters: apply_form() keeps the first nine different
    // abilities, so the later groups are the first to be cut.
    add_abilities(s, k_class_abilities[cls]);
    auto group = [&](int n) { add_abilities(s, k_ability_groups[n]); };
    if (v[0] > 0) {
        group(0);
        if (v[9] > 0) group(5);
        if (v[3] > 0) group(14);
    }
    for (int i = 1; i <= 4; i++) {
        if (v[i] <= 0) continue;
        group(i);
        if (v[9] > 0) group(5 + i);
    }
    if (v[12] > 0) group(12);
    if (v[11] > 0) group(11);
    if (v[9] > 0) group(13);
    return s;
}

uint16_t scaled(int base, int factor, int cap) {
    // Factors are in tenths, and multiplying before dividing keeps the fraction until the end: 355
    // with factor 15 gives 53250 / 100 = 532.
    const int n = base * factor * 10 / 100;
    return static_cast<uint16_t>(n < 0 ? 0 : n > cap ? cap : n);
}

// The form's stats on the member's battle copy; g_form_stats keeps the maximum HP, the changes
// of the four stats and the levels, which a later recalculation adds again.
void apply_form(PartyActor& p, const FormStats& s) {
    CharacterRecord& c = p.character;
    const CharacterRecord* lasting = sys_member_record(p.record_index, false);
    // The HP factor is applied to the lasting record's maximum, not to the battle copy, which this
    // function overwrites. The battle copy is used only if no such record is found.
    const int base_hp = lasting ? lasting->base.max_hp : c.base.max_hp;
    const int hp_factor = s.generic && s.factors[0] < 1 ? 1 : s.factors[0];
    const uint16_t max_hp = scaled(base_hp, hp_factor, 9999);
    // Each knockout takes a tenth off the maximum: 500 with two knockouts loses 1005 / 10 = 100
    // and leaves 400. The member starts the form with HP full at that lowered value, while
    // g_form_stats keeps the full 500.
    const int lowered = max_hp - (c.knockout_count * max_hp + 5) / 10;
    c.hp = c.current.max_hp = c.base.max_hp = static_cast<uint16_t>(lowered > 0 ? lowered : 0);
    g_form_stats = CharacterStats{};
    g_form_stats.max_hp = max_hp;
    uint16_t CharacterStats::* const stats[4] = {&CharacterStats::attack, &CharacterStats::defence,
                                                 &CharacterStats::agility, &CharacterStats::wisdom};
    for (int k = 0; k < 4; k++) {
        const uint16_t old = c.base.*stats[k];
        const int factor = s.factors[k + 1];
        const uint16_t now = s.generic && factor < 1 ? 0 : scaled(old, factor, 999);
        c.base.*stats[k] = c.current.*stats[k] = now;
        // A lowered stat wraps round in the unsigned field: from 50 to 40 stores 65526. Adding
        // that to 50 in 16 bits gives 40 again, so the sum must be cut to 16 bits.
        g_form_stats.*stats[k] = static_cast<uint16_t>(now - old);
    }
    std::memcpy(c.current.attribute_levels, s.levels, sizeof s.levels);
    std::memcpy(c.base.attribute_levels, s.levels, sizeof s.levels);
    std::memcpy(g_form_stats.attribute_levels, s.levels, sizeof s.levels);
    // The dragon list: the form's abilities once each, at most nine, then the change back.
    uint8_t list[ABILITY_LIST_SIZE] = {};
    int n = 0;
    for (int i = 0; i < s.ability_count && n < FORM_ABILITIES; i++) {
        bool seen = false;
        for (int j = 0; j < n; j++) seen = seen || list[j] == s.abilities[i];
        if (!seen) list[n++] = s.abilities[i];
    }
    // The loop stops at nine entries, so there is a place left for the change back even when the
    // form has more abilities.
    list[n] = CHANGE_BACK_ABILITY;
    std::memcpy(c.abilities[DRAGON_ABILITY_LIST], list, sizeof list);
}

// A member already in a form keeps the copy taken before its own: its change back restores it
// from there.
void take_snapshot() {
    for (int k = 0; k < PARTY_ACTOR_COUNT; k++)
        if (!(g_dragon_members & (1u << k))) g_party_snapshot[k] = g_party_actors[k];
}

void record_history(uint8_t form, uint8_t variant) {
    // Shifted from the end so that no entry is overwritten before it has been copied; the oldest
    // one drops out.
    for (int i = GENE_HISTORY_COUNT - 1; i > 0; i--) g_gene_history[i] = g_gene_history[i - 1];
    GeneCombo& c = g_gene_history[0];
    for (int i = 0; i < 3; i++) c.genes[i] = i < picks() ? g_gene_picks[i] : GENE_NONE;
    // The form takes the low five bits and the variant the top three: form 5 with variant 7 is
    // stored as 229. Both fit, as forms end at 24 and variants at 7.
    c.form = static_cast<uint8_t>(variant * 32 + (form & 31));
}

}  // namespace

// A number outside the table costs nothing, so the empty places of a short combination add 0 in
// btl_combo_cost().
uint8_t btl_gene_cost(uint8_t gene) { return gene < GENE_COUNT ? k_gene_costs[gene] : 0; }

uint8_t btl_combo_cost(const GeneCombo& combo) {
    uint8_t cost = 0;
    for (uint8_t gene : combo.genes) cost = static_cast<uint8_t>(cost + btl_gene_cost(gene));
    return cost;
}

uint8_t btl_form_picture(uint8_t form) { return k_form_pictures[form < DRAGON_FORM_COUNT ? form : DRAGON_FORM_COUNT - 1]; }
uint16_t btl_form_name_text(uint8_t form) { return k_form_names[form < DRAGON_FORM_COUNT ? form : DRAGON_FORM_COUNT - 1]; }

void btl_apply_dragon_genes() {
    const uint8_t id = g_action_actor;
    if (!btl_is_party(id)) return;
    PartyActor& p = g_party_actors[id];
    for (int8_t& m : p.stat_modifiers) m = 0;
    p.condition_word &= ~CONDITIONS_CLEARED;
    p.flag_word &= ~FLAGS_CLEARED;
    // Run with the modifiers already zeroed, so that both the snapshot and the form start from
    // stats without them.
    btl_recompute_stats(id);
    uint8_t variant = 0;
    p.flag_word |= FLAG_DRAGON_FORM;
    const uint8_t row = combination_row(id, &variant);
    // Has to stay ahead of the next line, because take_snapshot() skips members whose bit is set,
    // and ahead of apply_form(), which overwrites the record being copied.
    take_snapshot();
    g_dragon_members |= static_cast<uint8_t>(1u << id);
    uint8_t form;
    if (row != NO_ROW) {
        apply_form(p, fixed_form(row));
        form = static_cast<uint8_t>(row + 4);
        if (form == 8) p.flag_word |= FLAG_CANNOT_CHOOSE;
        if (form == 4 || form == 7) p.flag_word |= FLAG_KEEPS_LISTS;
    } else {
        uint8_t cls = 0;
        const FormStats s = generic_form(&cls, &variant);
        apply_form(p, s);
        form = cls;
    }
    record_history(form, variant);
    g_dragon_variant = variant;
    g_dragon_form = form;
    // The second recalculation comes after g_form_stats and g_dragon_form have been set for the
    // new form.
    btl_recompute_stats(id);
}

bool btl_member_in_dragon_form(int id) {
    // Both marks are required: the flag in the member's own record and its bit in
    // g_dragon_members.
    return btl_is_party(id) && (g_party_actors[id].flag_word & FLAG_DRAGON_FORM) && (g_dragon_members & (1u << id));
}
