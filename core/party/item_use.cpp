/*
 * Applies the effect of one category-0 item to a member, to the field party or to global state.
 * sys_use_item turns an item id into a routine number and calls the handler at that place in
 * sys_item_use_handlers. Member handlers change a character record, or its battle copy, and answer
 * a result code. They do not take the item from the inventory; the caller does that from the code,
 * and use_warp relies on that order.
 */
#include "core/party/item_use.h"
#include "core/ui/subscreen_state.h"

#include "core/data/area_state.h"
#include "core/party/characters.h"
#include "core/data/flags.h"
#include "core/data/mode_state.h"
#include "core/data/game_state.h"
#include "core/data/service_hooks.h"
#include "core/party/items.h"
#include "platform/random.h"
#include "platform/threads.h"

// A plain HP or AP increase is used when the value changed, else it has no effect.
static uint8_t used_if(bool changed) { return changed ? ITEM_USED : ITEM_NO_EFFECT; }

// An amount of 0 means fill to the maximum, which is how use_hp_full reaches a full heal through
// this same path.
static uint8_t raise_hp(int target, bool battle, uint16_t amount) {
    return used_if(sys_restore_hp(target, amount, battle));
}

static uint8_t raise_ap(int target, bool battle, uint16_t amount) {
    return used_if(sys_restore_ap(target, amount, battle));
}

// Runs `each` for every member of the current field party; used when any call changed something.
template <typename Fn>
static uint8_t for_party(bool battle, Fn each) {
    // Collected across the loop rather than returned at the first success, so one member who gains
    // nothing does not stop the others from being treated, and one who gains is enough to use up
    // the item.
    bool changed = false;
    int n = g_service_hooks.count_group_members(0);
    for (int i = 0; i < n && i < 3; i++) {
        uint8_t id = g_party_members[i];
        // The id indexes a map of CHARACTER_ID_COUNT entries on the next line, so an id outside it
        // is skipped before the lookup.
        if (id >= CHARACTER_ID_COUNT) continue;
        // In battle the party position itself is the actor index; on the field the character id
        // has to be mapped to a record index first.
        int member = battle ? i : g_character_slot_of_id[id];
        if (each(member)) changed = true;
    }
    return used_if(changed);
}

// Raises a base value and its current copy together: used if either rose, at the cap if both
// were there already.
template <typename T, typename Raise>
static uint8_t raise_pair(T& base, T& current, Raise raise) {
    // Both raises run before the results are joined. Writing raise(&base) || raise(&current) would
    // skip the current copy whenever the base rose, and the two would drift apart. If the base is
    // at its cap but the current copy is not, the current one still rises and the answer is
    // ITEM_USED.
    bool a = raise(&base);
    bool b = raise(&current);
    return a || b ? ITEM_USED : ITEM_USED_AT_CAP;
}

// The member pointer picks one 16-bit stat, and the same field is raised by 1 in both the base and
// the current set. sys_add_stat_clamped answers the change it applied, so a nonzero answer means
// the stat rose.
static uint8_t raise_stat(int target, bool battle, uint16_t CharacterStats::*field) {
    CharacterRecord* r = sys_member_record(target, battle);
    if (!r) return ITEM_NO_EFFECT;
    return raise_pair(r->base.*field, r->current.*field,
                      [](uint16_t* v) { return sys_add_stat_clamped(v, 1) != 0; });
}

// Routine 0, shared by the ids that have no effect in the table. Its code is not one of the two
// that make the caller use up an item.
static uint8_t use_nothing(int, bool) { return ITEM_NOT_USABLE; }
static uint8_t use_hp_20(int t, bool b) { return raise_hp(t, b, 20); }
static uint8_t use_hp_40(int t, bool b) { return raise_hp(t, b, 40); }
static uint8_t use_hp_100(int t, bool b) { return raise_hp(t, b, 100); }
static uint8_t use_hp_full(int t, bool b) { return raise_hp(t, b, 0); }
static uint8_t use_party_hp_100(int, bool b) {
    return for_party(b, [b](int m) { return sys_restore_hp(m, 100, b); });
}
static uint8_t use_ap_20(int t, bool b) { return raise_ap(t, b, 20); }
static uint8_t use_ap_100(int t, bool b) { return raise_ap(t, b, 100); }

// Heals 5 HP first, then has a 30 in 100 chance to clear status bits 0x20 and 0x80 together.
// Without either bit, the heal alone decides the result.
static uint8_t use_hp_5_cure_chance(int t, bool b) {
    uint8_t result = raise_hp(t, b, 5);
    CharacterRecord* r = sys_member_record(t, b);
    if (!r || !(r->status & (0x20 | 0x80))) return result;
    if (plat_rand() % 100 < 30) r->status &= ~(0x20 | 0x80);
    // Having one of the bits is enough to spend the item: it counts as used even when the roll
    // fails and HP was already full.
    return ITEM_USED;
}

static uint8_t use_cure_80(int t, bool b) { return used_if(sys_clear_status_bits(t, 0x80, b)); }
static uint8_t use_cure_08(int t, bool b) { return used_if(sys_clear_status_bits(t, 0x08, b)); }
static uint8_t use_cure_100(int t, bool b) { return used_if(sys_clear_status_bits(t, 0x100, b)); }
static uint8_t use_cure_a0(int t, bool b) { return used_if(sys_clear_status_bits(t, 0x20 | 0x80, b)); }

// Works on a member with the down bit set and refuses others, so the item is kept. HP is set to
// exactly 1 along with clearing the bit, leaving further healing to other items.
static uint8_t use_revive(int t, bool b) {
    CharacterRecord* r = sys_member_record(t, b);
    if (!r || !(r->status & CHAR_STATUS_DOWN)) return ITEM_NO_EFFECT;
    r->status &= ~CHAR_STATUS_DOWN;
    r->hp = 1;
    return ITEM_USED;
}

static uint8_t use_party_cure_and_heal(int, bool b) {
    return for_party(b, [b](int m) {
        // The two results are held in separate variables so that the heal runs even when the cure
        // succeeded; joining the calls with || would skip it.
        bool cured = sys_clear_status_bits(m, 0x20 | 0x80, b);
        bool healed = sys_restore_hp(m, 0, b);
        return cured || healed;
    });
}

// Raises just the maximum, by 1 up to 999, in both stat sets. The member's present HP is left as
// it was.
static uint8_t use_max_hp_up(int t, bool b) {
    CharacterRecord* r = sys_member_record(t, b);
    if (!r) return ITEM_NO_EFFECT;
    return raise_pair(r->base.max_hp, r->current.max_hp, [](uint16_t* v) { return sys_add_capped_999(v, 1); });
}

static uint8_t use_max_ap_up(int t, bool b) {
    CharacterRecord* r = sys_member_record(t, b);
    if (!r) return ITEM_NO_EFFECT;
    return raise_pair(r->base.max_ap, r->current.max_ap, [](uint16_t* v) { return sys_add_capped_999(v, 1); });
}

static uint8_t use_stat1_up(int t, bool b) { return raise_stat(t, b, &CharacterStats::attack); }
static uint8_t use_stat2_up(int t, bool b) { return raise_stat(t, b, &CharacterStats::defence); }
static uint8_t use_stat3_up(int t, bool b) { return raise_stat(t, b, &CharacterStats::agility); }
static uint8_t use_stat4_up(int t, bool b) { return raise_stat(t, b, &CharacterStats::wisdom); }

// The gauge maximum is a byte with its own cap of 99, so it cannot go through raise_stat, which
// handles 16-bit stats.
static uint8_t use_stat6_up(int t, bool b) {
    CharacterRecord* r = sys_member_record(t, b);
    if (!r) return ITEM_NO_EFFECT;
    return raise_pair(r->base.gauge_max, r->current.gauge_max,
                      [](uint8_t* v) { return sys_add_byte_capped_99(v, 1); });
}

// A full heal that costs a knock-out point, while there are points left to take.
static uint8_t use_heal_for_knockout(int t, bool b) {
    CharacterRecord* r = sys_member_record(t, b);
    // Full HP is refused before anything is charged, so the knock-out count does not rise for a
    // heal that would do nothing.
    if (!r || r->hp >= r->current.max_hp) return ITEM_NO_EFFECT;
    // The count stops at 9. From then on the heal still works but costs nothing more.
    if (r->knockout_count < 9) {
        r->knockout_count++;
        // The recalculation comes before the heal, so that the fill below goes to the maximum HP
        // that holds after the count has changed.
        sys_recalc_character_stats(r);
    }
    sys_restore_hp(t, 0, b);
    return ITEM_USED;
}

static uint8_t use_hp_1(int t, bool b) { return raise_hp(t, b, 1); }
static uint8_t use_ap_5(int t, bool b) { return raise_ap(t, b, 5); }
static uint8_t use_hp_80(int t, bool b) { return raise_hp(t, b, 80); }
static uint8_t use_party_hp_80(int, bool b) {
    return for_party(b, [b](int m) { return sys_restore_hp(m, 80, b); });
}
static uint8_t use_party_hp_240(int, bool b) {
    return for_party(b, [b](int m) { return sys_restore_hp(m, 240, b); });
}
static uint8_t use_party_cure_80(int, bool b) {
    return for_party(b, [b](int m) { return sys_clear_status_bits(m, 0x80, b); });
}
static uint8_t use_ap_40(int t, bool b) { return raise_ap(t, b, 40); }
static uint8_t use_hp_5(int t, bool b) { return raise_hp(t, b, 5); }

static constexpr uint8_t WARP_ITEM = 87;

// Warps to the area of the furthest global flag 246..255 that is set; the camp menu performs it
// when it closes.
static uint8_t use_warp(int, bool) {
    // The caller's use then leaves the count as it was. At the cap the put-back cannot go
    // through sys_add_item, so the entry is raised past it by the one the caller takes at once.
    if (!sys_add_item(0, WARP_ITEM, 1)) {
        // Reached when the add was refused, which for an entry already at the cap is the expected
        // case. Raising it to ITEM_COUNT_CAP + 1 lets the caller's removal of one bring it back to
        // the cap.
        for (int i = 0; i < INVENTORY_ENTRIES; i++) {
            if (g_inventory.ids[0][i] == WARP_ITEM && g_inventory.counts[0][i] == ITEM_COUNT_CAP) {
                g_inventory.counts[0][i]++;
                break;
            }
        }
    }
    g_game_submode = static_cast<uint16_t>(g_game_submode + 1);  // the camp menu's leave step
    g_subscreen_state = 10;
    // Starts at the area for flag 255 and steps down once per unset flag: 255 set gives 185, 250
    // as the highest set flag gives 180, and 246 gives 176. With none of the ten set, the result
    // is 175.
    g_warp_area = 185;
    for (int flag = 255; flag >= 246; flag--) {
        if (sys_test_flag(g_global_flags, flag)) break;
        g_warp_area--;
    }
    // The place being left is stored as the return point: the position of party actor 0 and the
    // present area number. The zeros keep the coordinates defined should the hook write nothing.
    int32_t x = 0, z = 0;
    g_service_hooks.party_actor_position(0, &x, &z);
    g_return_point.x = x;
    g_return_point.z = z;
    g_return_point.area = g_area_number;
    return ITEM_USED;
}

// Sets the supply to 240 instead of adding to it, so using another before it runs out refills it
// and does not stack.
static uint8_t use_travel_supply(int, bool) {
    g_travel_supply = 240;
    return ITEM_USED;
}

// Positions are the routine numbers stored in k_item_use_routine, so inserting or reordering
// entries would give items the wrong effects. A new routine goes at the end, with
// ITEM_USE_ROUTINES raised to match. use_ap_5 stands at both 24 and 30.
const ItemUseFn sys_item_use_handlers[ITEM_USE_ROUTINES] = {
    use_nothing,              // 0
    use_hp_20,                // 1
    use_hp_40,                // 2
    use_hp_100,               // 3
    use_hp_full,              // 4
    use_party_hp_100,         // 5
    use_ap_20,                // 6
    use_ap_100,               // 7
    use_hp_5_cure_chance,     // 8
    use_cure_80,              // 9
    use_cure_08,              // 10
    use_cure_100,             // 11
    use_cure_a0,              // 12
    use_revive,               // 13
    use_party_cure_and_heal,  // 14
    use_max_hp_up,            // 15
    use_max_ap_up,            // 16
    use_stat1_up,             // 17
    use_stat2_up,             // 18
    use_stat3_up,             // 19
    use_stat4_up,             // 20
    use_stat6_up,             // 21
    use_heal_for_knockout,    // 22
    use_hp_1,                 // 23
    use_ap_5,                 // 24
    use_hp_80,                // 25
    use_party_hp_80,          // 26
    use_party_hp_240,         // 27
    use_party_cure_80,        // 28
    use_ap_40,                // 29
    use_ap_5,                 // 30
    use_hp_5,                 // 31
    use_warp,                 // 32
    use_travel_supply,        // 33
};

// Item id -> routine.
static const uint8_t k_item_use_routine[ITEM_COUNT] = {
    0,  1,  1,  2,  3,  4,  5,  6,  7,  8,   // 0-9
    9,  10, 11, 12, 13, 14, 0,  0,  0,  0,   // 10-19
    0,  0,  0,  0,  0,  15, 16, 17, 18, 19,  // 20-29
    20, 21, 0,  0,  0,  31, 8,  0,  0,  3,   // 30-39
    1,  31, 22, 0,  0,  0,  0,  0,  0,  0,   // 40-49
    0,  0,  0,  0,  0,  0,  23, 1,  0,  2,   // 50-59
    30, 0,  25, 0,  26, 27, 23, 1,  28, 30,  // 60-69
    25, 6,  0,  0,  0,  27, 14, 0,  0,  0,   // 70-79
    0,  0,  0,  0,  0,  0,  31, 32, 0,  0,   // 80-89
    3,  33,                                  // 90-91
};

// Looks only at the id and not at the item's use flags, so a nonzero routine here does not by
// itself mean that sys_use_item will accept the item.
uint8_t sys_item_use_routine(uint8_t item_id) { return item_id < ITEM_COUNT ? k_item_use_routine[item_id] : 0; }

uint8_t sys_use_item(int target, uint8_t item_id, bool battle) {
    // The range test must come first because the id indexes the routine table below. An item whose
    // record has no use flags is refused even if it has a routine, and before the item tables are
    // loaded that holds for all of them.
    if (item_id >= ITEM_COUNT || sys_item_use_flags(0, item_id) == 0) return ITEM_NOT_USABLE;
    // For example, item 87 maps to routine 32, which is use_warp, and item 1 maps to routine 1,
    // which heals 20 HP.
    return sys_item_use_handlers[k_item_use_routine[item_id]](target, battle);
}
