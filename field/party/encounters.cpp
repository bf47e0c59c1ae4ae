// The steps to the next random battle, counted by the region under the leader, and the test at
// the end of each leader step.
#include <algorithm>

#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/party/characters.h"
#include "core/party/item_use.h"  // g_area_number
#include "field/field.h"
#include "field/map/area_tables.h"
#include "field/map/map_attributes.h"
#include "field/party/encounter_setup.h"
#include "field/party/free_walk.h"
#include "field/party/movement.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "platform/random.h"

const EncounterRate g_encounter_rates[ENCOUNTER_KIND_COUNT] = {
    {0, 0}, {120, 60}, {96, 48}, {72, 36}, {24, 12}, {16, 8}, {8, 4},
};

namespace {

constexpr uint16_t PLAYER_NO_ENCOUNTERS = 0x20;
constexpr uint8_t ITEM_CLASS_ACCESSORY = 3;
constexpr uint8_t ITEM_FEWER_ENCOUNTERS = 21;  // doubles the steps
constexpr uint8_t ITEM_MORE_ENCOUNTERS = 20;   // halves them
constexpr uint8_t SPEED_RUN = 4;
constexpr uint8_t CELL_CLASS_WALL = 0x10;

PartyActor& leader() { return g_party_actors[0]; }

// The rate of the region under the leader; a kind past the table gives no battles.
EncounterRate rate_here() {
    const ObjectHead& o = leader().head;
    const uint8_t kind = fld_find_encounter_region(g_area_number, o.x >> 16, o.z >> 16).encounter_kind;
    return kind < ENCOUNTER_KIND_COUNT ? g_encounter_rates[kind] : g_encounter_rates[0];
}

bool any_member_wears(uint8_t item) {
    const int members = std::min(fld_count_group_members(0), 3);
    for (int i = 0; i < members; i++)
        if (fld_count_equipped_item(g_party_members[i], ITEM_CLASS_ACCESSORY, item) > 0) return true;
    return false;
}

}  // namespace

// `full` is the keep flag: 1 (an area load) keeps a running count, only lowering it to the
// region's base; 0 (after a battle) draws it afresh.
void fld_reset_encounter_steps(uint8_t full) {
    uint16_t& counter = leader().walk.encounter_counter;
    if (g_player_flags & PLAYER_NO_ENCOUNTERS) {
        counter = 0;
        return;
    }
    const EncounterRate rate = rate_here();
    if (rate.base == 0) {
        counter = 0;
        return;
    }
    if (full && counter) {
        if (counter >= rate.base) counter = rate.base;
        return;
    }
    uint16_t n = static_cast<uint16_t>(rate.base + std::min<int>(plat_rand() & 31, rate.range));
    if (any_member_wears(ITEM_FEWER_ENCOUNTERS)) n = static_cast<uint16_t>(n * 2);
    if (any_member_wears(ITEM_MORE_ENCOUNTERS)) n = static_cast<uint16_t>(n / 2);
    counter = n;
}

bool fld_check_random_encounter() {
    PartyActor& p = leader();
    uint16_t& counter = p.walk.encounter_counter;
    if (g_player_flags & PLAYER_NO_ENCOUNTERS) counter = 0;
    if (rate_here().base == 0) {
        counter = 0;
        return false;
    }
    if (counter == 0) return false;
    uint32_t steps = g_leader_step_count;
    if (p.state.script.speed_index < SPEED_RUN) steps = steps * 7 / 10;
    if (steps < counter) return false;
    if (p.party_flags & PARTY_ON_RAISED_FLOOR) return false;
    for (int i = 0; i < g_party_count && i < PARTY_ACTOR_COUNT; i++)
        if (g_party_actors[i].head.flags & OBJ_HIDDEN) return false;
    const ObjectHead& o = p.head;
    if (g_area_flags & AREA_FLAG_WORLD_MAP)
        return fld_attribute_at(o.x + o.velocity_x * o.step_frames, o.z + o.velocity_z * o.step_frames) == 0;
    ObjectHead* const saved = g_current_object;
    const bool ok = fld_setup_random_encounter(4, 0);
    g_current_object = saved;
    if (!ok) return false;
    // A member whose footprint would overlap a wall cell at its spot can't stand there.
    for (int k = 0; k < g_party_count && k < PARTY_ACTOR_COUNT; k++) {
        const uint8_t size = g_battle_members[k] == 2 ? 1 : 0;
        if (!fld_footprint_lacks_code(g_battle_party_spots[k].x, g_battle_party_spots[k].z, size, CELL_CLASS_WALL, true))
            return false;
    }
    return true;
}
