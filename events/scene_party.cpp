// Scene helpers of the party: member lines, compositions, scene actors and the services a scene
// opens.
#include "events/scene_toolkit.h"

#include <iterator>

#include "core/flow/game_loop.h"
#include "core/party/characters.h"
#include "core/ui/message_window.h"
#include "field/actors/field_actor.h"
#include "field/actors/view_actor.h"
#include "field/objects/placement.h"
#include "field/party/party_roster.h"
#include "menus/service_mode.h"
#include "menus/subscreen_state.h"
#include "platform/threads.h"

uint16_t evt_member_line(const MemberLine* lines, size_t count, MemberLineNone none) {
    constexpr int k_slots = static_cast<int>(std::size(g_party_members));
    const int present = g_party_count < k_slots ? g_party_count : k_slots;
    for (size_t i = 0; i < count; ++i) {
        for (int slot = 0; slot < present; ++slot) {
            if (g_party_members[slot] != lines[i].character_id) continue;
            evt_show_message(lines[i].message);
            return lines[i].message;
        }
    }
    if (none == MemberLineNone::NOTHING) return MESSAGE_NONE;
    evt_show_message(0);
    return 0;
}

uint8_t evt_party_composition() { return g_party_file & 0x7F; }

bool evt_record_composition(const CompositionFlag* rows, size_t count, CompositionRecord how,
                            uint8_t* flags) {
    const uint8_t c = evt_party_composition();
    const CompositionFlag* mine = nullptr;
    for (size_t i = 0; i < count; ++i)
        if (rows[i].composition == c) mine = &rows[i];
    if (!mine) return false;
    if (how == CompositionRecord::EXCLUSIVE)
        for (size_t i = 0; i < count; ++i) sys_clear_flag(flags, rows[i].flag);
    sys_set_flag(flags, mine->flag);
    return true;
}

bool evt_run_composition_presets(const CompositionPresets* rows, size_t count) {
    const uint8_t c = evt_party_composition();
    for (size_t i = 0; i < count; ++i) {
        if (rows[i].composition != c) continue;
        for (int k = 0; k < rows[i].count && k < COMPOSITION_MAX_PRESETS; ++k) {
            const PresetCall& p = rows[i].calls[k];
            if (p.table == PresetTable::A) fld_call_module_party_preset(p.n);
            else fld_call_module_party_preset_b(p.n);
        }
        return true;
    }
    return false;
}

namespace {
constexpr uint8_t k_record_sprite_person = 0;
constexpr uint8_t k_record_party_model = 1;
}  // namespace

bool evt_create_actor_in_slot(uint8_t slot, const uint8_t* record) {
    if (slot >= FIELD_ACTOR_COUNT) return false;
    const uint8_t kind = record[0] >> 4;
    if (kind != k_record_sprite_person && kind != k_record_party_model) return false;
    const int16_t counter = g_placement_count;
    g_placement_count = slot;
    if (kind == k_record_sprite_person) fld_create_sprite_actor(record);
    else fld_create_party_model_actor(record);
    g_placement_count = counter;
    return true;
}

uint8_t evt_create_actor(const uint8_t* record) {
    const uint8_t slot = fld_find_free_actor();
    if (slot >= FIELD_ACTOR_COUNT || !evt_create_actor_in_slot(slot, record)) return ACTOR_NONE;
    return slot;
}

bool evt_create_actor_pair(const uint8_t* first, const uint8_t* second, uint8_t (&slots)[2]) {
    int free = 0;
    for (const FieldActor& a : g_field_actors) free += a.head.flags == 0;
    if (free < 2) return false;
    slots[0] = evt_create_actor(first);
    slots[1] = evt_create_actor(second);
    return slots[0] != ACTOR_NONE && slots[1] != ACTOR_NONE;
}

void evt_open_event_inn() {
    g_subscreen_mode = 0;
    g_shop_number = 0;
    g_service_object = SERVICE_OBJECT_EVENT;
    g_service_kind_default = SERVICE_KIND_INN;
    g_game_mode = GAME_MODE_SERVICES;
}

bool evt_event_inn_closed() { return g_game_mode == GAME_MODE_FIELD; }

void evt_open_party_change() {
    g_party_change_done = 0;
    g_mode_request = REQUEST_PARTY_CHANGE;
}

bool evt_party_change_done() { return g_party_change_done != 0; }

void evt_request_services() {
    plat_thread_sleep(1);
    g_mode_request = REQUEST_PARTY_CHANGE;
}

bool evt_services_closed() { return g_mode_request == REQUEST_NONE; }

void evt_open_camp_direct_page() {
    g_camp_direct_entry = 1;
    g_mode_request = REQUEST_CAMP_MENU;
}

bool evt_camp_menu_closed() { return g_mode_request == REQUEST_NONE && g_camp_direct_entry == 0; }
