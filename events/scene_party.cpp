// Scene helpers of the party: member lines, compositions, scene actors and the services a scene
// opens.
#include "events/scene_toolkit.h"

#include <iterator>

#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/ui/message_window.h"
#include "field/actors/field_actor.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/objects/placement.h"
#include "field/party/party_roster.h"
#include "menus/services/service_mode.h"
#include "menus/subscreen_state.h"
#include "platform/threads.h"

// Scene steps that depend on the party: they choose lines, flags and presets by who is in it,
// place scene actors, and open the inn, the party change and the camp menu. A sub-step is called
// again and again; it returns to wait, or writes g_scene_substep to move on. Screens are opened by
// writing g_game_mode or g_mode_request, and a matching query then polls shared state to learn
// that they have closed. The inn and rest offers read the player's choice from g_script_scratch[0]
// once no message is open.
uint16_t evt_member_line(const MemberLine* lines, size_t count, MemberLineNone none) {
    constexpr int k_slots = static_cast<int>(std::size(g_party_members));
    const int present = g_party_count < k_slots ? g_party_count : k_slots;
    // The list is the outer loop, so its order decides, not the slot order: with lines for ids 4
    // then 2 and a party of 2 and 4, the line of 4 is shown.
    for (size_t i = 0; i < count; ++i) {
        for (int slot = 0; slot < present; ++slot) {
            if (g_party_members[slot] != lines[i].character_id) continue;
            evt_show_message(lines[i].message);
            return lines[i].message;
        }
    }
    // Leaves g_mode_request untouched, so a later wait for the message to close passes at once
    // unless another message is open.
    if (none == MemberLineNone::NOTHING) return MESSAGE_NONE;
    evt_show_message(0);
    return 0;
}

// The mask drops bit 7: file bytes 0x05 and 0x85 both give composition 5.
uint8_t evt_party_composition() { return g_party_file & 0x7F; }

bool evt_record_composition(const CompositionFlag* rows, size_t count, CompositionRecord how,
                            uint8_t* flags) {
    const uint8_t c = evt_party_composition();
    const CompositionFlag* mine = nullptr;
    // There is no break, so with duplicate rows the last one counts, whereas
    // evt_run_composition_presets stops at the first.
    for (size_t i = 0; i < count; ++i)
        if (rows[i].composition == c) mine = &rows[i];
    if (!mine) return false;
    // The clearing includes the party's own flag, so it has to come before the set. An unknown
    // composition has already returned and clears nothing.
    if (how == CompositionRecord::EXCLUSIVE)
        for (size_t i = 0; i < count; ++i) sys_clear_flag(flags, rows[i].flag);
    sys_set_flag(flags, mine->flag);
    return true;
}

bool evt_run_composition_presets(const CompositionPresets* rows, size_t count) {
    const uint8_t c = evt_party_composition();
    for (size_t i = 0; i < count; ++i) {
        if (rows[i].composition != c) continue;
        // The second bound keeps the loop inside calls: a row count of 5 still runs only 3
        // presets.
        for (int k = 0; k < rows[i].count && k < COMPOSITION_MAX_PRESETS; ++k) {
            const PresetCall& p = rows[i].calls[k];
            if (p.table == PresetTable::A) fld_call_module_party_preset(p.n);
            else fld_call_module_party_preset_b(p.n);
        }
        // True means that a row matched, even if its count is 0 and no preset ran.
        return true;
    }
    return false;
}

namespace {
constexpr uint8_t k_record_sprite_person = 0;
constexpr uint8_t k_record_party_model = 1;
constexpr uint8_t k_record_party_member_model = 6;  // a member's own model (the record's byte 1)
}  // namespace

bool evt_create_actor_in_slot(uint8_t slot, const uint8_t* record) {
    if (slot >= FIELD_ACTOR_COUNT) return false;
    // The kind is the high nibble of the first byte: 0x60 to 0x6F all give 6.
    const uint8_t kind = record[0] >> 4;
    if (kind != k_record_sprite_person && kind != k_record_party_model && kind != k_record_party_member_model)
        return false;
    // The creators take no slot argument, so the target goes through g_placement_count. Without
    // the restore below, the placement script would go on counting from this slot.
    const int16_t counter = g_placement_count;
    g_placement_count = slot;
    if (kind == k_record_sprite_person) fld_create_sprite_actor(record);
    else fld_create_party_model_actor(record);
    g_placement_count = counter;
    return true;
}

uint8_t evt_create_actor(const uint8_t* record) {
    const uint8_t slot = fld_find_free_actor();
    // The record kind is checked inside the second call, so ACTOR_NONE can mean an unsupported
    // record as well as a full pool.
    if (slot >= FIELD_ACTOR_COUNT || !evt_create_actor_in_slot(slot, record)) return ACTOR_NONE;
    return slot;
}

bool evt_create_actor_pair(const uint8_t* first, const uint8_t* second, uint8_t (&slots)[2]) {
    int free = 0;
    // Free slots are counted before anything is created, so a pool with one slot left yields no
    // lone actor. On that early return the caller's slots array is not written.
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

// Meaningful only after evt_open_event_inn, since the field mode is also the state before the inn
// opens.
bool evt_event_inn_closed() { return g_game_mode == GAME_MODE_FIELD; }

void evt_scene_refuse() {
    // Clearing byte 0 keeps this refusal from being read as the answer to the next offer.
    evt_clear_scratch_bytes(0, 2);
    evt_finish_scene();
}

namespace {
constexpr uint8_t k_answer_rest = 100, k_answer_no_rest = 101;
constexpr uint8_t k_answer_inn = 200, k_answer_no_inn = 201;
constexpr uint32_t k_stream_rest = 0;
constexpr uint16_t k_message_rested = 10;
}  // namespace

void evt_scene_offer_inn(uint8_t next) {
    if (evt_message_open()) return;
    if (g_script_scratch[0] == k_answer_inn) {
        evt_open_event_inn();
        g_scene_substep = next;
    } else if (g_script_scratch[0] == k_answer_no_inn) {
        evt_scene_refuse();
    }
}

void evt_scene_end_after_inn() {
    if (!evt_event_inn_closed()) return;
    evt_clear_script_scratch();
    evt_finish_scene();
}

void evt_rest_in_the_dark() {
    g_field_draw_flags = 0;
    fld_restore_party_records();
    sys_fade_out_music(30);
}

void evt_scene_rest_dark(uint8_t next) {
    // Field drawing stops only once the fade has ended; stopping it earlier would cut the picture
    // off in mid-fade.
    if (g_fade_busy) return;
    evt_rest_in_the_dark();
    g_scene_substep = next;
}

void evt_scene_rest_stream(uint8_t next) {
    sys_play_sound_stream(k_stream_rest);
    g_scene_substep = next;
}

void evt_scene_rest_stream_end(uint8_t next) {
    if (sys_sound_stream_done()) g_scene_substep = next;
}

void evt_scene_offered_rest(uint8_t first, uint8_t music, void (*refuse)()) {
    uint8_t& s0 = g_script_scratch[0];
    // Position within the six sub-steps: with first = 10, sub-step 12 gives 2. Values outside 0 to
    // 5 fall to the default and do nothing.
    const int at = g_scene_substep - first;
    switch (at) {
    case 0:
        if (evt_message_open()) return;
        if (s0 == k_answer_rest) {
            s0 = 0;
            // Here the party is restored and the music starts to fade as the darkening begins,
            // while evt_scene_rest_dark waits for the dark. Field drawing stays on until case 2.
            sys_start_fade(EVT_FADE_REST_DARK);
            fld_restore_party_records();
            sys_fade_out_music(30);
            g_scene_substep = first + 1;
        } else if (s0 == k_answer_no_rest && refuse) {
            refuse();
        }
        break;
    case 1: evt_scene_rest_stream(first + 2); break;
    case 2:
        if (g_fade_busy) return;
        g_field_draw_flags = 0;
        evt_scene_rest_stream_end(first + 3);
        break;
    case 3:
        evt_scene_fade(EVT_FADE_REST_LIGHT, first + 4);
        // Drawing returns in the same call that starts the light fade, so the field is there to
        // fade in.
        g_field_draw_flags = FIELD_DRAW_ALL;
        break;
    case 4:
        if (g_fade_busy) return;
        sys_play_music(music, 8);
        evt_scene_message(k_message_rested, first + 5);
        break;
    case 5:
        if (!evt_message_open()) evt_finish_scene();
        break;
    default: break;
    }
}

void evt_open_party_change() {
    // Cleared before the request, or a done byte left by an earlier change would end the wait at
    // once.
    g_party_change_done = 0;
    g_mode_request = REQUEST_PARTY_CHANGE;
}

bool evt_party_change_done() { return g_party_change_done != 0; }

void evt_request_services() {
    plat_thread_sleep(1);
    // g_party_change_done is not cleared here, so wait with evt_services_closed and not with
    // evt_party_change_done.
    g_mode_request = REQUEST_PARTY_CHANGE;
}

bool evt_services_closed() { return g_mode_request == REQUEST_NONE; }

void evt_open_camp_direct_page() {
    g_camp_direct_entry = 1;
    g_mode_request = REQUEST_CAMP_MENU;
}

bool evt_camp_menu_closed() { return g_mode_request == REQUEST_NONE && g_camp_direct_entry == 0; }
