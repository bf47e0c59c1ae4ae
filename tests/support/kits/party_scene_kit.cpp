/*
 * Sets up just enough of area 2 for party code to run in a test, then puts the area globals back.
 * install points g_area_records at the kit's own record, so scripts and exits change what the
 * field code reads by rewriting that record and the vectors behind it. The kit must therefore stay
 * alive and unmoved until uninstall. member fills a party slot, and run or run_until_mode1 steps
 * the scripted mode on it.
 */
#include "support/kits/party_scene_kit.h"

#include <cstring>

#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/area_tables.h"
#include "field/party/party.h"
#include "platform/input.h"
#include "support/doubles/party_doubles.h"

// The saves come first because the scripts call at the end redirects g_area_data to the kit's
// buffer. Each install needs its uninstall before the next, or the kit's own record would be saved
// as the original.
void PartySceneKit::install(const FieldMapBuilder& map) {
    saved_record_ = g_area_records[AREA];
    saved_data_ = g_area_data;
    saved_size_ = g_area_data_size;
    saved_area_ = g_area_number;
    record = AreaRecord{};
    g_area_records[AREA] = &record;
    g_area_number = AREA;
    std::memset(g_party_actors, 0, sizeof g_party_actors);
    std::memset(g_field_actors, 0, sizeof g_field_actors);
    std::memset(g_extra_actors, 0, sizeof g_extra_actors);
    party_doubles_reset();
    g_player_flags = g_field_flags = 0;
    g_area_flags = 0;
    g_event_scene_flags = 0;
    g_mode_request = 0;
    g_leader_input = 0;
    g_party_count = 1;
    for (int i = 0; i < CHARACTER_RECORD_COUNT; i++) g_character_records[i] = CharacterRecord{};
    for (int id = 0; id < CHARACTER_ID_COUNT; id++) {
        // If several ids resolve to one record, the first non-zero id keeps it, as a record is
        // only filled while still 0.
        CharacterRecord* r = sys_record_of_id(id);
        if (r && r->character_id == 0) r->character_id = static_cast<uint8_t>(id);
    }
    ObjectDataBuilder models;
    for (int a = 0; a < 64; a++) models.model(0).push_back(KitSequence{{{1, 0}}, {kit_frame({})}});
    const KitBytes b = models.bytes();
    std::memcpy(g_data_image + DATA_MODEL_TABLE, b.data(), b.size());
    kit_open_map(map);
    scripts({}, {});
}

void PartySceneKit::uninstall() {
    g_area_records[AREA] = saved_record_;
    g_area_data = saved_data_;
    g_area_data_size = saved_size_;
    g_area_number = saved_area_;
    g_current_object = nullptr;
    g_party_member_current = nullptr;
    g_player_flags = g_field_flags = 0;
    g_event_scene_flags = 0;
    g_mode_request = 0;
}

// Takes two passes because data may move while it grows: offsets are noted first and become
// pointers once the buffer is final. A cast script of 3 bytes and a move of 2 give spans (0, 3)
// and (3, 2), so the move's offset is 3. A later call invalidates the earlier pointers.
void PartySceneKit::scripts(const std::vector<KitBytes>& cast_scripts, const std::vector<KitBytes>& party_moves) {
    data.clear();
    std::vector<std::pair<size_t, size_t>> spans;
    for (const auto* list : {&cast_scripts, &party_moves})
        for (const KitBytes& s : *list) {
            spans.push_back({data.size(), s.size()});
            data.insert(data.end(), s.begin(), s.end());
        }
    data.push_back(0);  // a script at the very end still has its bytes inside the buffer
    cast.clear();
    moves.clear();
    // k runs on through both loops, matching the order the spans were pushed. An empty script
    // becomes null with length 0 but keeps its index.
    size_t k = 0;
    for (size_t i = 0; i < cast_scripts.size(); i++, k++)
        cast.push_back({spans[k].second ? data.data() + spans[k].first : nullptr, static_cast<uint32_t>(spans[k].second)});
    for (size_t i = 0; i < party_moves.size(); i++, k++)
        moves.push_back({spans[k].second ? data.data() + spans[k].first : nullptr, static_cast<uint32_t>(spans[k].second)});
    g_area_data = data.data();
    g_area_data_size = static_cast<uint32_t>(data.size());
    record.cast_scripts = cast.empty() ? nullptr : cast.data();
    record.cast_script_count = static_cast<uint16_t>(cast.size());
    record.party_move_scripts = moves.empty() ? nullptr : moves.data();
    record.party_move_script_count = static_cast<uint16_t>(moves.size());
}

void PartySceneKit::exits(bool everywhere) {
    exit_rows.clear();
    if (everywhere)
        for (uint8_t z = 0; z < 64; z++) exit_rows.push_back(AreaExitRecord{0, z, 7, 0x0100, 0x0100, 0, 255, 0x10, 0});
    record.exits = exit_rows.empty() ? nullptr : exit_rows.data();
    record.exit_count = static_cast<uint16_t>(exit_rows.size());
    record.last_exit = static_cast<uint8_t>(exit_rows.empty() ? 0 : exit_rows.size() - 1);
}

PartyActor& PartySceneKit::member(int slot, double x, double z, uint8_t facing, uint8_t character_id) {
    PartyActor& p = kit_party_member(slot, x, z, facing);
    p.head.mode = 1;
    // Heights carry 16 fraction bits, so a ground height of 3 is stored as 0x30000.
    p.head.height = static_cast<int32_t>(fld_actor_ground_height(p.head.x, p.head.z)) << 16;
    p.head.animation = 255;
    if (const CharacterRecord* r = sys_record_of_id(character_id)) p.character = *r;
    // Set after the copy, so the requested id holds even when no record was found.
    p.character.character_id = character_id;
    p.record_index = g_character_slot_of_id[character_id & (CHARACTER_ID_COUNT - 1)];
    return p;
}

void PartySceneKit::run(int slot) {
    g_current_object = &g_party_actors[slot].head;
    g_party_member_current = &g_party_actors[slot];
    fld_run_party_scripted_mode();
}

// Steps before it tests, so the result is at least 1 even for a member already in mode 1.
int PartySceneKit::run_until_mode1(int slot, int limit) {
    for (int n = 1; n <= limit; n++) {
        run(slot);
        if (g_party_actors[slot].head.mode == 1) return n;
    }
    return -1;
}

// Valid only for a non-empty script, since an empty one has no pointer into data.
uint32_t PartySceneKit::move_offset(int index) const {
    return static_cast<uint32_t>(moves[index].bytes - data.data());
}
