/*
 * Gives the battle rules one way to reach a combatant by id, whichever side it is on. Party ids
 * index the party actors directly, enemy ids index the enemy slots after 3 is taken off, and the
 * rest get a neutral answer: a blank record, null, 0 or false. A view holds pointers into the live
 * records and no copies, so a write through it changes the combatant at once.
 */
#include "battle/rules/combatants.h"

#include "battle/actors/enemy_records.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"

// The counters pointer is the address of the first counter and is indexed up to 3, so the four
// counters must stay adjacent and in order in the record.
static CombatantView view_of_enemy(EnemyCombatant& e) {
    return CombatantView{&e.head,       &e.status,    &e.hp,        &e.ap,
                         &e.stats,      &e.base,      &e.action,    &e.condition,
                         &e.flags,      e.modifiers,  &e.round_counter_1,
                         nullptr,       &e};
}

CombatantView btl_combatant(int id) {
    if (btl_is_party(id)) {
        PartyActor& p = g_party_actors[id];
        return CombatantView{&p.head,
                             &p.character.status,
                             &p.character.hp,
                             &p.character.ap,
                             &p.character.current,
                             &p.character.base,
                             &p.state.action,
                             &p.condition_word,
                             &p.flag_word,
                             p.stat_modifiers,
                             &p.round_counter_1,
                             &p,
                             nullptr};
    }
    // Id 3 is slot 0 and id 10 is slot 7.
    if (btl_is_enemy(id)) return view_of_enemy(g_enemy_combatants[id - 3]);
    // Static, so the pointers in the returned view outlive the call. The record is shared and
    // blanked on each such call, which also wipes what an earlier view wrote.
    static EnemyCombatant scratch;
    scratch = EnemyCombatant{};
    CombatantView v = view_of_enemy(scratch);
    // With both owner pointers null, callers that test member or enemy treat the id as neither
    // side.
    v.enemy = nullptr;
    return v;
}

ObjectHead* btl_combatant_head(int id) {
    if (btl_is_party(id)) return &g_party_actors[id].head;
    if (btl_is_enemy(id)) return &g_enemy_combatants[id - 3].head;
    return nullptr;
}

int32_t btl_ground_height_word(int32_t x, int32_t z) { return fld_ground_height(x, z) * BTL_HEIGHT_UNIT; }

// A null record gives 255 too, since ids 0 to 10 never yield a null head.
uint8_t btl_combatant_id_of(const ObjectHead* record) {
    for (int id = 0; id < 11; id++)
        if (btl_combatant_head(id) == record) return static_cast<uint8_t>(id);
    return COMBATANT_NONE;
}

#include "core/party/items.h"

uint8_t btl_weapon_element(int id) {
    if (!btl_is_party(id)) return 0;
    return sys_weapon_def(g_party_actors[id].character.weapon)->battle_19;
}

uint8_t btl_hit_kind(int id) {
    if (btl_is_party(id)) return sys_weapon_def(g_party_actors[id].character.weapon)->battle_21;
    if (btl_is_enemy(id)) return g_enemy_combatants[id - 3].attack_effect;
    return 0;
}

uint8_t btl_enemy_family(int id) { return btl_is_enemy(id) ? g_enemy_combatants[id - 3].enemy_class : 0; }

bool btl_enemy_hard_to_hit(int id) {
    return btl_is_enemy(id) && (g_enemy_combatants[id - 3].capability & 0x04);
}
