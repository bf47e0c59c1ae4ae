/*
 * Gathers live state from other globals into g_game_state, copies that block into g_save_buffer
 * with a checksum, and writes the buffer as a slot's file. The image is rebuilt at the start of
 * each write, so the block and the buffer change even when the write then fails. The slot table
 * takes the new summary last, after the file layer has reported success.
 */
#include "menus/services/save_writer.h"

#include <cstring>

#include "core/data/area_state.h"
#include "core/party/characters.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/party/item_use.h"  // g_area_number
#include "core/data/save_file.h"
#include "field/party/party_actor.h"

constexpr uint8_t FLAG_SUMMARY_MARK = 146;
constexpr uint8_t PARTY_ID_RENAMED = 4;
constexpr uint8_t PARTY_FILES_KEEPING_ID_4[] = {5, 12};
constexpr int SUMMARY_NAME_HEAD = 5;
constexpr int SUMMARY_NAME_TAIL = 4;

// Copies up to n bytes, stopping at the terminator, and zero-fills the rest.
static void bounded_copy(uint8_t* to, const uint8_t* from, int n, int available) {
    // n is the size of the destination and available the size of the source, so a name that fills
    // its field without a terminator is not read past its end.
    int i = 0;
    for (; i < n && i < available && from[i] != 0; ++i) to[i] = from[i];
    for (; i < n; ++i) to[i] = 0;
}

static uint8_t summary_party_id(uint8_t id) {
    if (id != PARTY_ID_RENAMED) return id;
    // Only the low seven bits are compared: a g_party_file of 0x85 masks to 5, so id 4 stays 4,
    // while 0x86 masks to 6 and id 4 becomes 11.
    const uint8_t file = g_party_file & 0x7F;
    for (uint8_t keep : PARTY_FILES_KEEPING_ID_4) {
        if (file == keep) return id;
    }
    return SAVE_PARTY_ID_SHOWN_AS;
}

static void fill_summary(SaveSlotSummary& s) {
    static const uint8_t no_name[CHARACTER_NAME_SIZE] = {};
    const CharacterRecord* leader = sys_record_of_id(g_party_members[0]);
    // With no record for the first member the name is all zeros, so both name fields come out
    // empty.
    const uint8_t* name = leader ? leader->name : no_name;
    bounded_copy(s.leader_name, name, SUMMARY_NAME_HEAD, CHARACTER_NAME_SIZE);
    for (int i = 0; i < 3; ++i) s.member_ids[i] = summary_party_id(g_party_members[i]);
    // Level and experience come from record 0, whoever leads, while the name follows the first
    // party member.
    s.level = g_character_records[0].level;
    s.window_colour = g_window_colour;
    s.window_background = g_window_background;
    std::memcpy(s.play_time, g_play_time, sizeof s.play_time);
    s.experience = g_character_records[0].experience;
    s.flag_146 = sys_test_flag(g_global_flags, FLAG_SUMMARY_MARK) ? 1 : 0;
    bounded_copy(s.leader_name_tail, name + SUMMARY_NAME_HEAD, SUMMARY_NAME_TAIL,
                 CHARACTER_NAME_SIZE - SUMMARY_NAME_HEAD);
}

void menu_build_save_image() {
    GameState& g = g_game_state;
    g.scene = g_event_scene_state;
    std::memcpy(g.script_scratch, g_script_scratch, sizeof g.script_scratch);
    g.entry_area = g_area_number;
    const ObjectHead& leader = g_party_actors[0].head;
    g.entry_facing = leader.facing;
    g.entry_x = leader.x;
    g.entry_z = leader.z;
    g.player_flags_low = static_cast<uint8_t>(g_player_flags);
    fill_summary(g.summary);
    std::memcpy(g.button_map, g_button_map, sizeof g.button_map);
    // Cleared before the copy, so the sum is taken with zero in this field. The result goes into
    // the buffer alone and the block keeps 0.
    g.checksum = 0;

    std::memcpy(g_save_buffer, &g, GAME_STATE_SIZE);
    std::memset(g_save_buffer + GAME_STATE_SIZE, 0, SAVE_BUFFER_SIZE - GAME_STATE_SIZE);
    const uint16_t sum = sys_save_checksum(g_save_buffer);
    // Low byte first: a sum of 0x1234 is stored as 0x34, then 0x12.
    g_save_buffer[SAVE_CHECKSUM_OFFSET] = static_cast<uint8_t>(sum);
    g_save_buffer[SAVE_CHECKSUM_OFFSET + 1] = static_cast<uint8_t>(sum >> 8);
}

bool menu_write_save_slot(uint32_t slot) {
    menu_build_save_image();
    char name[13];
    sys_save_file_name(name, slot);
    if (sys_write_save_file(name, SAVE_FILE_SIZE) != 0) return false;
    // Byte 21 of a table entry is the slot's directory index, not part of the saved summary.
    SaveSlotSummary& entry = g_save_slot_table[slot & 15];
    // The assignment below replaces the whole entry, so the index is set aside first. A slot that
    // was marked empty gets index 0, since it now holds a save.
    const uint8_t directory_index = entry.directory_index;
    entry = g_game_state.summary;
    entry.directory_index = directory_index == SAVE_SLOT_EMPTY ? 0 : directory_index;
    return true;
}
