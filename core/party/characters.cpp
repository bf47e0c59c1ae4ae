/*
 * Builds and changes the character records: stats from equipment, HP, AP and status, ability
 * lists, party places and the records of a new game. The loader fills the initial records and the
 * resistance bonuses, so it must succeed before a new game copies the first and before
 * recalculation can add the second. Recalculation rebuilds a record's current stats from its base
 * block, and the equipment previews run the same code on a copy. Many functions take a member
 * number and a battle flag, which together choose between the stored records and the battle
 * actor's record supplied through the service hooks.
 */
#include "core/party/characters.h"
#include "core/ui/text.h"

#include <algorithm>
#include <cstring>

#include "core/party/ability_record.h"
#include "core/data/game_state.h"
#include "core/data/service_hooks.h"
#include "core/party/items.h"
#include "core/data/table_file.h"

// Ids 7, 9, 11, 12, 13 and 15 are alternate forms of the main character (record 0), id 8 of
// record 1's character, id 14 of record 4's.
const uint8_t g_character_slot_of_id[CHARACTER_ID_COUNT] = {
    0, 1, 2, 3, 4, 5, 6, 0, 1, 0, 7, 0, 0, 0, 4, 0,
};

uint8_t g_name_strings[NAME_STRING_COUNT][NAME_STRING_SIZE];
// Filled places in both party arrays; sys_add_party_member uses it as the next free index and
// stops raising it at 3.
uint8_t g_party_count;
CharacterRecord g_initial_character_records[CHARACTER_RECORD_COUNT];
// Indexed like g_character_records; each amount is added at the very end of a recalculation.
uint8_t g_resistance_bonus[CHARACTER_RECORD_COUNT];

// Reads both files before copying either, so a failure in one leaves both tables as they were.
// Returns the name of a file that failed, or null on success.
const char* sys_load_character_tables() {
    static const TableShape initial = {INITIAL_CHARACTER_TABLE_FILE, sizeof(CharacterRecord),
                                      CHARACTER_RECORD_COUNT, CHARACTER_RECORD_COUNT};
    static const TableShape bonus = {RESISTANCE_BONUS_TABLE_FILE, 1, CHARACTER_RECORD_COUNT,
                                    CHARACTER_RECORD_COUNT};
    TableFile a, b;
    TableLoadOutcome out;
    out.note(sys_read_table(initial, &a) == TBL_OK ? nullptr : initial.name);
    out.note(sys_read_table(bonus, &b) == TBL_OK ? nullptr : bonus.name);
    if (out.first_failure) return out.first_failure;
    sys_table_copy_records(a, g_initial_character_records);
    sys_table_copy_records(b, g_resistance_bonus);
    return nullptr;
}

// The meaning of `member` depends on the flag: outside battle it is a record index 0..7, in battle
// it goes unchecked to the hook. The result is the record itself, not a copy, and callers must
// handle null.
CharacterRecord* sys_member_record(int member, bool battle) {
    if (battle) return g_service_hooks.party_actor_record(member);
    if (member < 0 || member >= CHARACTER_RECORD_COUNT) return nullptr;
    return &g_character_records[member];
}

// Several ids share a record, so the result does not tell which form was asked for: ids 0 and 7
// both give record 0, id 10 gives record 7.
CharacterRecord* sys_record_of_id(int character_id) {
    if (character_id < 0 || character_id >= CHARACTER_ID_COUNT) return nullptr;
    return &g_character_records[g_character_slot_of_id[character_id]];
}

// ---------------------------------------------------------------------------------------------
// Value helpers

bool sys_add_capped_999(uint16_t* value, int amount) {
    // A full value is refused before the amount is looked at, so even a negative amount leaves it
    // alone. Below the cap the answer is true, whether or not the clamped value differs.
    if (*value >= 999) return false;
    *value = static_cast<uint16_t>(std::clamp(*value + amount, 0, 999));
    return true;
}

bool sys_add_byte_capped_99(uint8_t* value, int amount) {
    if (*value >= 99) return false;
    *value = static_cast<uint8_t>(std::clamp(*value + amount, 0, 99));
    return true;
}

// Returns the change really made, not the one asked for: 995 + 10 with limit 999 stores 999 and
// returns 4. A value pushing against the bound it already sits at returns 0. Unlike the capped
// helpers above, a value at the limit can still be lowered.
int sys_add_clamped(uint16_t* value, int limit, int delta) {
    int v = *value;
    if ((delta > 0 && v >= limit) || (delta < 0 && v <= 0)) return 0;
    int next = std::clamp(v + delta, 0, limit);
    *value = static_cast<uint16_t>(next);
    return next - v;
}

int sys_add_stat_clamped(uint16_t* value, int delta) { return sys_add_clamped(value, 999, delta); }

bool sys_adjust_attribute_level(uint8_t* level, int delta) {
    if (*level >= 6) return false;  // 6 is the top, 7 the special fixed level
    // A delta of 0 is a command, not a no-op: it sets the fixed level 7. From then on the test
    // above refuses further changes, and a level that has already reached 6 can no longer become
    // 7.
    uint8_t next = delta == 0 ? 7 : static_cast<uint8_t>(std::clamp(*level + delta, 0, 6));
    if (next == *level) return false;
    *level = next;
    return true;
}

bool sys_add_resistance(uint8_t* value, int delta) {
    if (*value >= 100) return false;
    *value = static_cast<uint8_t>(std::clamp(*value + delta, 0, 100));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Stat recalculation

// The stat numbers of the bonus tables below.
enum : uint8_t {
    // The groups must stay apart, because apply_bonus tells them by range: stats 1..6, levels
    // 10..18, resistances 20..24, and 30 for all nine levels.
    ST_1 = 1, ST_2, ST_3, ST_4, ST_5, ST_6,
    LV = 10,   // LV + n: attribute level n
    RES = 20,  // RES + n: resistance n
    ALL_LV = 30,
};
constexpr int8_t SPECIAL = 0;  // delta 0: the fixed level 7

// An id has meaning only within its own table: weapon 40 and armour 40 are different items. An
// item with several effects has several rows.
struct StatBonus {
    uint8_t id;      // equipment id
    uint8_t target;  // ST_n, LV + n, RES + n, ALL_LV
    int8_t delta;
};

// The helpers' results are dropped on purpose here: a bonus that meets a cap is simply lost,
// wholly or in part.
static void apply_bonus(CharacterStats& s, uint8_t target, int delta) {
    switch (target) {
    case ST_1: sys_add_stat_clamped(&s.attack, delta); break;
    case ST_2: sys_add_stat_clamped(&s.defence, delta); break;
    case ST_3: sys_add_stat_clamped(&s.agility, delta); break;
    case ST_4: sys_add_stat_clamped(&s.wisdom, delta); break;
    case ST_5: sys_add_stat_clamped(&s.stat5, delta); break;
    case ST_6: sys_add_byte_capped_99(&s.gauge_max, delta); break;
    case ALL_LV:
        for (uint8_t& level : s.attribute_levels) sys_adjust_attribute_level(&level, delta);
        break;
    default:
        if (target >= LV && target < LV + 9) sys_adjust_attribute_level(&s.attribute_levels[target - LV], delta);
        else if (target >= RES && target < RES + 5) sys_add_resistance(&s.resistances[target - RES], delta);
        break;
    }
}

template <size_t N>
static void apply_bonuses(CharacterStats& s, const StatBonus (&table)[N], uint8_t id) {
    // Goes through the whole table instead of stopping at the first match, since one id may own
    // several rows; weapon 21 raises stats 2, 3 and 4 by 5 each.
    for (const StatBonus& b : table)
        if (b.id == id) apply_bonus(s, b.target, b.delta);
}

// By weapon id, in the order they apply.
static const StatBonus k_weapon_bonuses[] = {
    {13, RES + 2, 8}, {67, RES + 2, 8},
    {21, ST_2, 5}, {21, ST_3, 5}, {21, ST_4, 5},
    {26, LV + 8, 3}, {68, LV + 8, 3},
    {32, ST_4, 3},
    {37, ST_4, 5},
    {39, LV + 8, 1},
    {40, ST_4, 10}, {40, LV + 8, 1}, {40, LV + 7, 1},
    {52, RES + 4, 10},
    {65, RES + 0, 5}, {65, RES + 2, 4},
    {77, RES + 4, 30},
};

// By armour id.
static const StatBonus k_armour_bonuses[] = {
    {12, LV + 0, 2}, {45, LV + 0, 2}, {57, LV + 0, 2},
    {15, LV + 0, SPECIAL}, {15, LV + 1, -1},
    {17, LV + 2, 2}, {17, LV + 3, 4}, {17, LV + 4, 2},
    {19, LV + 5, -3}, {19, LV + 8, SPECIAL}, {19, LV + 7, SPECIAL}, {19, LV + 6, SPECIAL},
    {20, LV + 1, 2}, {59, LV + 1, 2},
    {22, ST_4, 5},
    {24, LV + 8, 2}, {24, LV + 6, 2}, {24, LV + 7, 2},
    {29, LV + 8, 2}, {29, LV + 6, 2}, {29, LV + 7, 2},
    {47, LV + 8, 2}, {47, LV + 6, 2}, {47, LV + 7, 2},
    {25, ST_3, 5},
    {27, LV + 6, SPECIAL},
    {28, ST_1, 10}, {66, ST_1, 10},
    {30, LV + 0, SPECIAL}, {49, LV + 0, SPECIAL}, {65, LV + 0, SPECIAL},
    {32, LV + 5, 1}, {32, LV + 8, 2}, {32, LV + 6, 2}, {32, LV + 7, 2},
    {40, ST_5, 1},
    {44, ST_1, 5}, {60, ST_1, 5},
    {48, LV + 8, SPECIAL},
    {62, LV + 7, 2},
    {64, LV + 6, 2}, {64, ST_4, 5},
};

// By accessory id.
static const StatBonus k_accessory_bonuses[] = {
    {1, ST_1, 10},
    {2, ST_2, 5},
    {3, ST_3, 10},
    {4, ST_4, 30},
    {5, ST_6, 10},
    {10, LV + 1, SPECIAL},
    {11, LV + 0, SPECIAL},
    {12, LV + 2, SPECIAL},
    {13, LV + 8, 1},
    {14, LV + 8, 3},
    {15, LV + 7, 1},
    {16, LV + 7, 3},
    {17, LV + 6, 3},
    {18, RES + 0, 20},
    {19, RES + 4, 10},
    {23, ALL_LV, 2},
};

// Teacher attribute scripts: (target, amount) pairs ended by 14; targets 0..8 attribute levels,
// 9..13 resistances 0..4.
static const int8_t k_teacher_script_none[] = {14};
// Target 9 + n is resistance n, so this adds 5 to resistance 0 and takes 2 from resistance 3.
static const int8_t k_teacher_script_1[] = {9, 5, 12, -2, 14};
static const int8_t k_teacher_script_2[] = {0, -1, 14};
static const int8_t k_teacher_script_3[] = {9, 10, 12, 5, 13, 5, 14};
static const int8_t k_teacher_script_4[] = {12, -5, 14};
static const int8_t k_teacher_script_7[] = {5, 1, 8, 2, 14};
static const int8_t k_teacher_script_10[] = {11, 3, 14};
static const int8_t k_teacher_script_15[] = {0, 3, 7, 1, 8, 1, 14};
static const int8_t k_teacher_script_16[] = {12, 10, 14};

// By teacher number.
static const int8_t* const k_teacher_scripts[18] = {
    k_teacher_script_none, k_teacher_script_1,    k_teacher_script_2,    k_teacher_script_3,
    k_teacher_script_4,    k_teacher_script_none, k_teacher_script_none, k_teacher_script_7,
    k_teacher_script_none, k_teacher_script_none, k_teacher_script_10,   k_teacher_script_none,
    k_teacher_script_none, k_teacher_script_none, k_teacher_script_none, k_teacher_script_15,
    k_teacher_script_16,   k_teacher_script_none,
};

// Changes the current block in place, so a second call without a rebuild from the base block would
// apply the script twice. The limit 18 is the size of the script table.
void sys_apply_teacher_attributes(CharacterRecord* record) {
    if (record->teacher >= 18) return;  // 255: no teacher
    CharacterStats& s = record->current;
    // Only the target position is tested for the end mark, so every script needs whole pairs
    // before its 14.
    for (const int8_t* p = k_teacher_scripts[record->teacher]; p[0] != 14; p += 2) {
        if (p[0] < 9) sys_adjust_attribute_level(&s.attribute_levels[p[0]], p[1]);
        else sys_add_resistance(&s.resistances[p[0] - 9], p[1]);
    }
}

// Starts again from the base block, so repeated calls do not pile up bonuses. The order of the
// steps affects the result, because values are clamped after each one and levels lock at 6 or 7:
// armour 15 fixes level 0 at 7, and a later boost bit for that level then does nothing.
void sys_recalc_character_stats(CharacterRecord* record) {
    CharacterRecord& r = *record;
    CharacterStats& s = r.current;
    s = r.base;

    if (r.weapon) {
        const WeaponRecord* w = sys_weapon_def(r.weapon);
        sys_add_stat_clamped(&s.attack, w->attack);
        // Weight comes off before the item's own bonuses and stops at 0. With agility 3 and a
        // weight of 5, weapon 21 would give 0 and then 5, not 3.
        sys_add_stat_clamped(&s.agility, -w->weight);
        apply_bonuses(s, k_weapon_bonuses, r.weapon);
    }
    for (uint8_t id : r.armour) {
        if (!id) continue;
        const ArmourRecord* a = sys_armour_def(id);
        sys_add_stat_clamped(&s.defence, a->defence);
        sys_add_stat_clamped(&s.agility, -a->weight);
        apply_bonuses(s, k_armour_bonuses, id);
    }
    for (uint8_t id : r.accessories) {
        if (!id) continue;
        sys_add_stat_clamped(&s.agility, -sys_accessory_def(id)->weight);
        apply_bonuses(s, k_accessory_bonuses, id);
    }

    sys_apply_teacher_attributes(record);

    // A count above 9 only comes from a damaged save; it must not wrap max HP.
    int loss = (r.knockout_count * r.base.max_hp + 5) / 10;
    // The loss is a tenth of base max HP per knockout, rounded to the nearest point: 3 knockouts
    // at 255 give (765 + 5) / 10 = 77, leaving 178.
    s.max_hp = static_cast<uint16_t>(std::max(0, s.max_hp - loss));
    // HP is only cut down to the new maximum; when the maximum rises, HP stays where it was.
    if (r.hp > s.max_hp) r.hp = s.max_hp;

    // Level 5 has no boost bit, so bits 5 to 7 stand for levels 6 to 8. A boosted level 5 stops at
    // 6.
    static const uint8_t k_boost_levels[8] = {0, 1, 2, 3, 4, 6, 7, 8};
    for (int bit = 0; bit < 8; bit++)
        if (r.boost_bits & (1 << bit)) sys_adjust_attribute_level(&s.attribute_levels[k_boost_levels[bit]], 2);

    // Previews recalculate a copy, which gets no bonus.
    if (record >= g_character_records && record < g_character_records + CHARACTER_RECORD_COUNT) {
        int index = static_cast<int>(record - g_character_records);
        // Comes last so that resistances gained from equipment or a teacher count too. A
        // resistance still at 0 gets no bonus.
        for (uint8_t& res : s.resistances)
            if (res) sys_add_resistance(&res, g_resistance_bonus[index]);
    }
}

// ---------------------------------------------------------------------------------------------
// Previews

static void report_preview(const CharacterRecord& now, const CharacterRecord& after,
                           uint8_t flags_out[4], uint16_t values_out[4]) {
    // The output order is attack, defence, wisdom, agility, which differs from the order in the
    // stat block. Both arrays here must keep it.
    const uint16_t before[4] = {now.current.attack, now.current.defence, now.current.wisdom,
                                now.current.agility};
    const uint16_t then[4] = {after.current.attack, after.current.defence, after.current.wisdom,
                              after.current.agility};
    for (int i = 0; i < 4; i++) {
        values_out[i] = then[i];
        // 3 marks a rise, 2 a fall and 0 no change.
        flags_out[i] = then[i] > before[i] ? 3 : then[i] < before[i] ? 2 : 0;
    }
}

// Slot 0 is the weapon, 1..3 armour, 4..5 accessories; any other slot changes nothing.
static void set_equipment_slot(CharacterRecord& r, int slot, uint8_t id) {
    if (slot == 0) r.weapon = id;
    else if (slot <= 3) r.armour[slot - 1] = id;
    else if (slot <= 5) r.accessories[slot - 4] = id;
}

// Tries the item on a copy, leaving the real record untouched. The comparison uses the stored
// current stats, so they must be up to date or an old difference shows up as an effect of the
// item. An unknown record gives zeros in both outputs.
void sys_preview_equip_change(int record_index, int slot, uint8_t new_id, uint8_t flags_out[4],
                              uint16_t values_out[4]) {
    const CharacterRecord* now = sys_member_record(record_index, false);
    if (!now) {
        std::memset(flags_out, 0, 4);
        std::memset(values_out, 0, 4 * sizeof(uint16_t));
        return;
    }
    CharacterRecord copy = *now;
    set_equipment_slot(copy, slot, new_id);
    sys_recalc_character_stats(&copy);
    report_preview(*now, copy, flags_out, values_out);
}

void sys_preview_equipment(int record_index, const uint8_t ids[6], uint8_t flags_out[4],
                           uint16_t values_out[4]) {
    const CharacterRecord* now = sys_member_record(record_index, false);
    if (!now) {
        std::memset(flags_out, 0, 4);
        std::memset(values_out, 0, 4 * sizeof(uint16_t));
        return;
    }
    CharacterRecord copy = *now;
    // All six slots are replaced, so an id of 0 previews that slot empty rather than keeping what
    // is worn.
    for (int slot = 0; slot < 6; slot++) set_equipment_slot(copy, slot, ids[slot]);
    sys_recalc_character_stats(&copy);
    report_preview(*now, copy, flags_out, values_out);
}

// ---------------------------------------------------------------------------------------------
// HP, AP and status

static bool restore(uint16_t& value, uint16_t max, uint16_t amount) {
    if (value >= max) return false;
    // An amount of 0 means a full restore. The sum is made as int, so a large amount cannot wrap
    // past 65535 before it is cut to the maximum.
    value = amount == 0 ? max : static_cast<uint16_t>(std::min<int>(value + amount, max));
    return true;
}

bool sys_restore_hp(int member, uint16_t amount, bool battle) {
    CharacterRecord* r = sys_member_record(member, battle);
    if (!r || !restore(r->hp, r->current.max_hp, amount)) return false;
    // Multiplying avoids the rounding of a division by 4: with max HP 101, 25 HP gives 100 and
    // stays low, 26 gives 104 and clears the bit. CHAR_STATUS_DOWN is not touched here.
    if (uint32_t{r->hp} * 4 >= r->current.max_hp) r->status &= ~CHAR_STATUS_LOW_HP;
    return true;
}

bool sys_restore_ap(int member, uint16_t amount, bool battle) {
    CharacterRecord* r = sys_member_record(member, battle);
    return r && restore(r->ap, r->current.max_ap, amount);
}

bool sys_clear_status_bits(int member, uint16_t mask, bool battle) {
    CharacterRecord* r = sys_member_record(member, battle);
    // One set bit of the mask is enough for success; false means there was nothing to clear.
    if (!r || !(r->status & mask)) return false;
    r->status &= ~mask;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Party and names

bool sys_add_party_member(uint8_t character_id) {
    CharacterRecord* r = sys_record_of_id(character_id);
    if (!r) return false;
    // Set before a place is sought, so the bits remain even when the answer is false. It also
    // protects a member who shares this record under another id: adding id 7 while id 0 is in the
    // party cannot replace id 0.
    r->roster |= ROSTER_PRESENT | ROSTER_KEPT;
    uint8_t* party = g_party_members;
    uint8_t* second = g_battle_members;
    if (g_party_count < 3) {
        party[g_party_count] = character_id;
        second[g_party_count] = character_id;
        g_party_count++;
        return true;
    }
    // With three members, the first one not marked ROSTER_KEPT gives up the place.
    for (int p = 0; p < 3; p++) {
        const CharacterRecord* m = sys_record_of_id(party[p]);
        if (!m || (m->roster & ROSTER_KEPT)) continue;
        // The two arrays may hold the members in different orders, so the leaving id is looked up
        // in the second one. If it is not there, neither array is changed and the next member is
        // tried.
        for (int q = 0; q < 3; q++) {
            if (second[q] != party[p]) continue;
            second[q] = character_id;
            party[p] = character_id;
            return true;
        }
    }
    return false;
}

void sys_set_name_string(int slot, int length, const uint8_t* text) {
    if (slot < 0 || slot >= NAME_STRING_COUNT) return;
    // Whole characters only: a cut two-byte glyph would take the terminator as its second byte.
    sys_copy_text(g_name_strings[slot], text, std::clamp(length, 0, NAME_STRING_SIZE - 1));
}

// ---------------------------------------------------------------------------------------------
// Abilities

uint8_t* sys_member_ability_list(int party_position, int kind, bool battle) {
    if (party_position < 0 || party_position >= 3 || kind < 0 || kind >= ABILITY_LIST_KINDS) return nullptr;
    CharacterRecord* r = battle ? g_service_hooks.party_actor_record(party_position)
                                : sys_record_of_id(g_party_members[party_position]);
    return r ? r->abilities[kind] : nullptr;
}

// The mask keeps the kind within 0..3, the four lists of a record. An ability number past the
// table reads as the empty record and so selects list 0.
uint8_t* sys_ability_list_for(int member, uint8_t ability, bool battle) {
    CharacterRecord* r = sys_member_record(member, battle);
    return r ? r->abilities[btl_ability_record(ability)->category & 3] : nullptr;
}

// Lists may have gaps, since 0 marks an empty entry anywhere; the earliest gap is filled first.
static uint8_t* first_empty(uint8_t* list, int size) {
    for (int i = 0; i < size; i++)
        if (list[i] == 0) return &list[i];
    return nullptr;
}

// With the shared list, `member` and `battle` play no part. Nothing here looks for a copy already
// in the list, so learning the same ability twice takes two entries.
bool sys_learn_ability(uint8_t ability, int member, bool to_shared_list, bool battle) {
    if (ability == 0) return false;
    uint8_t* slot = to_shared_list ? first_empty(g_note_list, INVENTORY_ENTRIES) : nullptr;
    if (!to_shared_list) {
        uint8_t* list = sys_ability_list_for(member, ability, battle);
        slot = list ? first_empty(list, ABILITY_LIST_SIZE) : nullptr;
    }
    if (!slot) return false;
    *slot = ability;
    return true;
}

// A kind outside 0..3 counts the shared list, and then `member` is not looked at.
uint8_t sys_count_abilities(int member, int kind, bool battle) {
    const uint8_t* list = g_note_list;
    int size = INVENTORY_ENTRIES;
    if (kind >= 0 && kind < ABILITY_LIST_KINDS) {
        CharacterRecord* r = sys_member_record(member, battle);
        if (!r) return 0;
        list = r->abilities[kind];
        size = ABILITY_LIST_SIZE;
    }
    return static_cast<uint8_t>(std::count_if(list, list + size, [](uint8_t a) { return a != 0; }));
}

uint8_t sys_ability_cost(int member, uint8_t ability, bool battle) {
    int cost = btl_ability_record(ability)->ap_cost;
    const CharacterRecord* r = sys_member_record(member, battle);
    if (!r) return static_cast<uint8_t>(cost);
    auto wears = [r](uint8_t id) { return r->accessories[0] == id || r->accessories[1] == id; };
    // Accessory 26 is tested first, so wearing both 25 and 26 gives the half price alone. Both
    // reductions round up: a cost of 7 becomes 4 with 26 and 6 with 25, while a cost of 0 stays 0.
    if (wears(26)) return static_cast<uint8_t>((cost + 1) / 2);
    if (wears(25)) return static_cast<uint8_t>((3 * cost + 3) / 4);
    return static_cast<uint8_t>(cost);
}

// The number of the lowest set bit among bits 0..8, counted from 1: bits 1 and 4 together give 2.
// Higher bits are ignored, and 0 means none of the nine is set.
uint8_t sys_ability_level(uint8_t ability) {
    uint16_t bits = btl_ability_record(ability)->element_flags;
    for (int bit = 0; bit < 9; bit++)
        if (bits & (1 << bit)) return static_cast<uint8_t>(bit + 1);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// A new game

// By record: the gauge is level x 16 / divisor + addend.
static const uint8_t k_gauge_divisor[7] = {32, 40, 24, 32, 32, 32, 32};
static const uint8_t k_gauge_addend[7] = {1, 0, 3, 1, 1, 1, 1};

void sys_init_character_records() {
    for (int i = 0; i < CHARACTER_RECORD_COUNT - 1; i++) g_character_records[i] = g_initial_character_records[i];
    // The eighth character's record is the one its id maps to.
    g_character_records[g_character_slot_of_id[10]] = g_initial_character_records[CHARACTER_RECORD_COUNT - 1];
    for (int i = 0; i < 7; i++) {
        CharacterRecord& r = g_character_records[i];
        // Multiplying first keeps the fraction of the division. At level 5, record 2 gets 80 / 24
        // + 3 = 6 and record 1 gets 80 / 40 + 0 = 2. Even level 99 gives at most 69, inside the
        // 0..99 range. The eighth record keeps the gauge from its file.
        const auto gauge = static_cast<uint8_t>(r.level * 16 / k_gauge_divisor[i] + k_gauge_addend[i]);
        r.margin = gauge;
        r.current.gauge_max = gauge;
        // The base block needs the gauge as well, because the next recalculation copies base over
        // current.
        r.base.gauge_max = gauge;
    }
}

// Only the table entry changes; resistances already raised keep the bonus until the record is next
// recalculated.
void sys_reset_character_bonus(int index) {
    if (index < 0 || index >= CHARACTER_RECORD_COUNT) return;
    g_resistance_bonus[index] = 0;
}
