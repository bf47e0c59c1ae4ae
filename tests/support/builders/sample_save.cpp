#include "support/builders/sample_save.h"

#include <cstring>
#include <vector>

#include "core/data/area_state.h"
#include "core/data/game_state.h"
#include "core/data/save_file.h"
#include "core/party/character_record.h"
#include "field/party/party_actor.h"
#include "menus/services/save_writer.h"
#include "support/builders/table_builder.h"
#include "tools/sample_areas.h"

const uint16_t k_sample_save_buttons[9] = {0x23, 0x80, 0x10, 0x08, 0x04, 0x100, 0x40, 0x23, 0x40};

// Some minutes of play, as a player's first save at the inn would show.
static const uint8_t k_sample_play_time[4] = {0, 12, 0, 0};  // hours, minutes, seconds, frames

SaveBuilder sample_slice_save() {
    // The live state the game holds when it saves, set up as in the field of area 0; the game's
    // own writer then makes the image, its summary and its checksum. What it sets is put back, so
    // a test that builds the save keeps its own state.
    const GameState state = g_game_state;
    const EventSceneState scene = g_event_scene_state;
    uint8_t scratch[sizeof g_script_scratch], buffer[SAVE_BUFFER_SIZE];
    uint16_t buttons[BUTTON_MAP_WORDS];
    std::memcpy(scratch, g_script_scratch, sizeof scratch);
    std::memcpy(buffer, g_save_buffer, sizeof buffer);
    std::memcpy(buttons, g_button_map, sizeof buttons);
    const uint16_t player_flags = g_player_flags, area = g_area_number;
    const ObjectHead leader = g_party_actors[0].head;

    std::memset(&g_game_state, 0, sizeof g_game_state);
    g_event_scene_state = {};
    g_event_scene_state.module = 18;
    std::memset(g_script_scratch, 0, sizeof g_script_scratch);
    g_game_state.global_events.boot_state = 1;  // the global routines running
    g_party_members[0] = 0;
    g_party_members[1] = g_party_members[2] = 0xFF;
    g_battle_members[0] = 0;  // character 0 also the battle group's first
    g_battle_members[1] = g_battle_members[2] = 0xFF;
    for (int i = 0; i < CHARACTER_RECORD_COUNT; i++) {
        g_character_records[i] = tbl_sample_character(i);
        if (i == 0) g_character_records[i].roster |= ROSTER_PRESENT;
    }
    std::memcpy(g_play_time, k_sample_play_time, sizeof g_play_time);
    std::memcpy(g_button_map, k_sample_save_buttons, sizeof g_button_map);
    g_player_flags = 0;
    g_area_number = 0;
    g_party_actors[0].head.x = SAMPLE_WALK_FROM_X << 16;
    g_party_actors[0].head.z = SAMPLE_WALK_FROM_Z << 16;
    g_party_actors[0].head.facing = 0;
    menu_build_save_image();
    const SaveBuilder save(std::vector<uint8_t>(g_save_buffer, g_save_buffer + GAME_STATE_SIZE));

    g_game_state = state;
    g_event_scene_state = scene;
    std::memcpy(g_script_scratch, scratch, sizeof scratch);
    std::memcpy(g_save_buffer, buffer, sizeof buffer);
    std::memcpy(g_button_map, buttons, sizeof buttons);
    g_player_flags = player_flags;
    g_area_number = area;
    g_party_actors[0].head = leader;
    return save;
}
