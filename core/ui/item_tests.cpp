// The tests that grey out items and abilities in the lists (declared with the window toolkit).
#include "core/ui/window_toolkit.h"

#include "core/data/game_state.h"
#include "core/data/service_hooks.h"
#include "core/party/ability_record.h"
#include "core/party/characters.h"
#include "core/party/items.h"

constexpr uint8_t ITEM_NEEDS_EXIT_CELL = 87;  // only on an exit cell
constexpr uint8_t ATTR_EXIT_CELL = 174;

// Id 0 marks an empty entry and fails under every check kind; a kind without a case passes any
// other id.
bool sys_item_allowed(uint8_t check_kind, uint8_t record_index, uint8_t category, uint8_t id) {
    if (id == 0) return false;
    const uint8_t use = sys_item_use_flags(category, id);
    switch (check_kind) {
    case ITEM_CHECK_FIELD_USE: {
        if (category != 0 || !(use & 1)) return false;
        if (id != ITEM_NEEDS_EXIT_CELL) return true;
        int32_t x, z;
        g_service_hooks.party_actor_position(0, &x, &z);
        return g_service_hooks.attribute_at(x, z) == ATTR_EXIT_CELL;
    }
    case ITEM_CHECK_BATTLE_USE:
        return use & 2;
    case ITEM_CHECK_KIND_3:
        return !(use & 8);
    case ITEM_CHECK_EQUIP: {
        const int mask = sys_item_equip_mask(category, id);
        // The sign test must come before the shift, since a mask of -1 has every bit set and would
        // let any record equip. With mask 0x05, record 2 gives 0x05 >> 2 = 1 and passes, while
        // record 1 gives 2, whose low bit is clear.
        return mask >= 0 && record_index < 8 && ((mask >> record_index) & 1);
    }
    default:
        return true;
    }
}

// The condition of status bit 0x10 seals abilities whose flag byte (the high byte of the
// element word) has bit 2.
constexpr uint16_t STATUS_SEALING = 0x10;
constexpr uint16_t ABILITY_SEALABLE = 0x0400;

static bool all_zero(const uint8_t (&bytes)[4]) { return !(bytes[0] | bytes[1] | bytes[2] | bytes[3]); }

// The meaning of member depends on the context: in the field it is a party position from 0 to 2,
// turned into a character id and then a record index; in battle it is the number given to the
// actor hook. AP equal to the cost is enough in both.
bool sys_ability_usable(uint8_t context, uint8_t member, uint8_t ability) {
    if (ability == 0) return false;
    const AbilityRecord* def = btl_ability_record(ability);
    if (context == ABILITY_CONTEXT_FIELD) {
        if (member >= 3) return false;
        const uint8_t id = g_party_members[member];
        if (id >= CHARACTER_ID_COUNT) return false;
        const int index = g_character_slot_of_id[id];
        const CharacterRecord* r = sys_member_record(index, false);
        return r && r->ap >= sys_ability_cost(index, ability, false) && (def->usage & 1);
    }
    if (context != ABILITY_CONTEXT_BATTLE) return true;  // lists that only show the abilities
    const CharacterRecord* r = g_service_hooks.party_actor_record(member);
    if (!r || r->ap < sys_ability_cost(member, ability, true) || !(def->usage & 2)) return false;
    if ((r->status & STATUS_SEALING) && (def->element_flags & ABILITY_SEALABLE)) return false;
    // These extra conditions come after the cost, usage and sealing tests, so they can refuse an
    // ability but not bring one back.
    switch (ability) {
    case 20: return r->knockout_count < 5;
    case 21: return all_zero(g_countdown_b);
    case 62: return all_zero(g_countdown_a);
    // Zero AP gets past the cost test above only when the cost is 0.
    case 140: return r->ap == 0;
    case 151: return *g_service_hooks.battle_formation != 37;
    default: return true;
    }
}
