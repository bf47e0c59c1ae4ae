// The party roster: party actors built from the party groups, members joining and leaving on
// the field, full recovery, and the HP and AP helpers of field code.
#include <cstring>

#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "platform/dispatch.h"

namespace {

// Keeps three things in step: the ids in the field and battle groups, the party actors, and the
// character records behind them. An actor carries a copy of its member's record, so status changes
// are written to both, and recovery copies the records out again. Building and joining point the
// current-object globals at the actor before calling the setup helpers that work on them. Leaving
// closes the gap in both groups and moves the actors down, so places 0 to g_party_count - 1 stay
// filled.
constexpr uint16_t k_status_poison = 0x80;
constexpr uint8_t k_party_flag_bit0 = 0x01;
constexpr uint8_t k_animation_none = 255;

// Group 1 is the battle group; any other number gives the field group.
uint8_t* group_ids(int group) { return group == 1 ? g_battle_members : g_party_members; }

// Record index of a character id; ids past the map take id 0's record.
uint8_t record_slot(uint8_t id) { return g_character_slot_of_id[id < CHARACTER_ID_COUNT ? id : 0]; }

// The camp menu's party order and the battle read this block; a change of members clears it.
void clear_arrangement() { std::memset(g_ability_list_memory, 0, sizeof g_ability_list_memory); }

int party_members_now() { return g_party_count < PARTY_ACTOR_COUNT ? g_party_count : PARTY_ACTOR_COUNT; }

// The party actor that carries the member's record copy, or null.
PartyActor* actor_of(uint8_t id) {
    // Matches the id inside the record copy. A character outside the party has no actor, and
    // callers then change the record alone.
    for (int i = 0; i < party_members_now(); i++)
        if (g_party_actors[i].character.character_id == id) return &g_party_actors[i];
    return nullptr;
}

void set_low_hp(uint8_t id, CharacterRecord& r, bool low) {
    PartyActor* p = actor_of(id);
    // The bit goes into the record and, if there is one, the actor's copy, so the two agree.
    for (uint16_t* status : {&r.status, p ? &p->character.status : nullptr}) {
        if (!status) continue;
        if (low) *status |= CHAR_STATUS_LOW_HP;
        else *status &= static_cast<uint16_t>(~CHAR_STATUS_LOW_HP);
    }
}

}  // namespace

void fld_build_party_actors(int group) {
    // While a party change is requested the actors are not cleared first; the loop overwrites them
    // in place.
    if (g_mode_request != REQUEST_PARTY_CHANGE) fld_clear_party_actors();
    const uint8_t* ids = group_ids(group);
    for (int i = 0; i < party_members_now(); i++) {
        PartyActor& p = g_party_actors[i];
        const uint8_t id = ids[i];
        g_current_object = &p.head;
        g_party_member_current = &p;
        p.head.flags = OBJ_ACTIVE;
        p.head.slot = static_cast<uint8_t>(i);
        fld_init_party_actor_model(id, static_cast<uint8_t>(i));
        p.head.model_flag = 0;
        p.head.scale_x = p.head.scale_y = 0x10000;
        p.record_index = record_slot(id);
        p.character = g_character_records[p.record_index];
        p.party_flags &= static_cast<uint8_t>(~k_party_flag_bit0);
        // A field build restarts the status counters; a battle build tints the poisoned members
        // instead.
        if (group == 0) fld_init_status_counters();
        else if (p.character.status & k_status_poison) sys_start_palette_effect(&p.head, -4, -8, 0, 0);
    }
}

bool fld_join_party_member(uint8_t character_id) {
    clear_arrangement();
    // The present bit is set before the check for a full party, so a character who finds no place
    // still counts as present.
    if (CharacterRecord* r = sys_record_of_id(character_id)) r->roster |= ROSTER_PRESENT;
    if (g_party_count >= PARTY_ACTOR_COUNT) {
        g_mode_request = REQUEST_PARTY_CHANGE;
        return true;
    }
    // The new member takes the first free slot; the count is raised last, when the actor is
    // complete.
    const uint8_t n = g_party_count;
    g_party_members[n] = character_id;
    g_battle_members[n] = character_id;
    PartyActor& p = g_party_actors[n];
    p.head.flags |= OBJ_ACTIVE;
    fld_reset_party_actor_mode(n);
    g_current_object = &p.head;
    g_party_member_current = &p;
    p.head.draw_flags = DRAW_SPRITE_DATA;
    fld_init_party_actor_model(character_id, n);
    p.record_index = record_slot(character_id);
    p.character = g_character_records[p.record_index];
    p.head.slot = n;
    p.head.animation = k_animation_none;
    g_party_count = static_cast<uint8_t>(n + 1);
    return false;
}

void fld_leave_party_member(uint8_t character_id) {
    const int count = party_members_now();
    int place = -1;
    for (int i = 0; i < count; i++)
        if (g_party_members[i] == character_id) place = i;
    // Not in the party: the count and the last actor stay as they are.
    if (place < 0) return;
    clear_arrangement();
    for (int i = 0; i < PARTY_ACTOR_COUNT; i++) {
        // The battle group may be in another order, so the id is looked up separately: {7, 8, 5}
        // without 8 becomes {7, 5, 255}.
        if (g_battle_members[i] != character_id) continue;
        for (int j = i; j + 1 < PARTY_ACTOR_COUNT; j++) g_battle_members[j] = g_battle_members[j + 1];
        g_battle_members[PARTY_ACTOR_COUNT - 1] = NO_MEMBER;
        break;
    }
    g_party_members[place] = NO_MEMBER;
    // The gap travels to the end: {2, 7, 8} without 2 goes through {7, 255, 8} to {7, 8, 255}, and
    // the actors move with the ids.
    for (int i = 0; i + 1 < count; i++) {
        if (g_party_members[i] != NO_MEMBER) continue;
        g_party_members[i] = g_party_members[i + 1];
        g_party_members[i + 1] = NO_MEMBER;
        PartyActor& p = g_party_actors[i];
        // The whole actor is copied, so the fields that belong to the slot are set again below. In
        // slot 1 they are sprite offset 80 and colour table 121.
        p = g_party_actors[i + 1];
        p.head.slot = static_cast<uint8_t>(i);
        p.head.sprite_v_offset = static_cast<uint8_t>(80 * i);
        p.head.colour_table = static_cast<uint8_t>(120 + i);
        p.head.animation = k_animation_none;
        p.record_index = record_slot(g_party_members[i]);
    }
    // After the move the last place is a leftover, whoever left.
    g_party_actors[count - 1].head.flags &= static_cast<uint8_t>(~OBJ_ACTIVE);
    fld_reset_party_actor_mode(static_cast<uint8_t>(count - 1));
    // Three members becoming two keep formations 0-2 only; a single member goes back to 0.
    if (count == 3 && g_party_formation >= 3) g_party_formation = 0;
    if (count == 2) g_party_formation = 0;
    g_party_count = static_cast<uint8_t>(count - 1);
}

void fld_restore_party_records() {
    for (CharacterRecord& r : g_character_records) {
        if (!(r.roster & ROSTER_PRESENT)) continue;
        r.knockout_count = 0;
        // The statistics are worked out before their maxima are copied into HP and AP.
        sys_recalc_character_stats(&r);
        r.margin = r.current.gauge_max;
        r.hp = r.current.max_hp;
        r.ap = r.current.max_ap;
        r.status = 0;
    }
    for (int i = 0; i < party_members_now(); i++)
        g_party_actors[i].character = g_character_records[record_slot(g_party_members[i])];
}

void fld_heal_character(uint16_t amount, uint8_t character_id) {
    CharacterRecord* r = sys_record_of_id(character_id);
    if (!r) return;
    const uint16_t max = r->current.max_hp;
    // The sum is formed as an int, so it can't wrap before the cap: 180 + 50 with a maximum of 200
    // gives 200. HP already above the maximum are left alone.
    if (r->hp < max) r->hp = static_cast<uint16_t>(r->hp + amount < max ? r->hp + amount : max);
    if (r->hp > max / 4) set_low_hp(character_id, *r, false);
}

void fld_damage_character(uint16_t amount, uint8_t character_id) {
    CharacterRecord* r = sys_record_of_id(character_id);
    if (!r) return;
    r->hp = static_cast<uint16_t>(r->hp > amount ? r->hp - amount : 1);
    // A quarter or less counts as low: with a maximum of 200, 50 HP set the bit and healing to 51
    // clears it.
    if (r->hp <= r->current.max_hp / 4) set_low_hp(character_id, *r, true);
}

void fld_drain_character_ap(uint16_t amount, uint8_t character_id) {
    CharacterRecord* r = sys_record_of_id(character_id);
    if (!r) return;
    r->ap = static_cast<uint16_t>(r->ap > amount ? r->ap - amount : 1);
}

static void call_preset(const PresetList* lists, uint8_t n) {
    // The module number is checked here because it indexes the list table; n is left to
    // dispatch_n(), which gets the list's length.
    const int module = g_event_module;
    if (module < 0 || module >= STORY_MODULE_PRESET_LISTS) return;
    dispatch_n(lists[module].first, lists[module].count, n);
}

void fld_call_module_party_preset(uint8_t n) { call_preset(g_module_presets_a, n); }
void fld_call_module_party_preset_b(uint8_t n) { call_preset(g_module_presets_b, n); }
