#include "core/party/ability_record.h"

AbilityRecord g_ability_records[ABILITY_COUNT];

const AbilityRecord* btl_ability_record(int ability) {
    static const AbilityRecord empty{};
    // An item action keeps the whole item id in the current ability number: past the table it
    // reads as the empty record.
    return ability >= 0 && ability < ABILITY_COUNT ? &g_ability_records[ability] : &empty;
}
