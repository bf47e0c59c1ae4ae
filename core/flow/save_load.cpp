#include "core/flow/save_load.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/data/area_state.h"
#include "core/data/data_files.h"
#include "core/data/flags.h"
#include "core/media/sound_driver.h"
#include "core/party/items.h"
#include "events/event_core.h"
#include "events/global_events.h"
#include "field/map/map.h"
#include "field/party/party_roster.h"
#include "platform/files.h"
#include "platform/threads.h"

// Saved values that later become table indexes: story module, its state and scene step, the
// global routine, area, party model set, party ids, formation.
static constexpr int k_area_count = 200;
static constexpr int k_model_set_count = 19;
static constexpr int k_character_ids = 16;   // the ids g_character_slot_of_id maps
static constexpr uint8_t k_no_member = 255;
static constexpr uint8_t k_formations_by_members[4] = {1, 1, 3, 6};

bool sys_save_values_in_range(const GameState& state) {
    if (state.scene.module < 0 || state.scene.module >= STORY_MODULE_COUNT) return false;
    const EventModuleTableSizes tables =
        evt_module_table_sizes(static_cast<uint8_t>(state.scene.module));
    if (state.scene.module_state < 0 || state.scene.module_state >= tables.states) return false;
    if (state.scene.scene_step < 0 || state.scene.scene_step >= tables.scenes) return false;
    const int8_t routine = state.global_events.routine;
    if (routine < 0 || routine >= EVENT_ROUTINE_COUNT) return false;
    if (state.entry_area >= k_area_count) return false;
    // 255 is the program's own "no set loaded" (a new game before its first set), which the
    // restore loads nothing for, as the field does after a reset.
    if (state.party_file != PARTY_FILE_NONE_LOADED && (state.party_file & 0x7F) >= k_model_set_count) return false;
    for (int i = 0; i < 3; ++i) {
        for (uint8_t id : {state.party_members[i], state.battle_members[i]}) {
            if (id >= k_character_ids && id != k_no_member) return false;
        }
    }
    // The formation is a row of the tables for the party's size: one for a single member, three
    // for two, six for three.
    int members = 0;
    while (members < 3 && state.party_members[members] != k_no_member) ++members;
    if (state.party_formation >= k_formations_by_members[members]) return false;
    // No purchase or reward takes money past its cap: a save that holds more was not written by
    // the game.
    if (state.money > MONEY_CAP) return false;
    return true;
}

bool sys_save_area_file_present(const GameState& state) {
    const char* name = sys_dat_file_name(AREA_FILE_FIRST + state.entry_area);
    if (!name) return true;
    char path[64];
    std::snprintf(path, sizeof path, "DAT\\%s", name);
    const int slot = plat_open_read(path);
    if (slot < 0) return false;
    plat_close(slot);
    return true;
}

bool sys_save_position_on_map(const GameState& state) {
    FieldMapHeader header;
    uint8_t bytes[sizeof header];
    const int file = AREA_FILE_FIRST + state.entry_area;
    if (!sys_peek_dat_image(file, DATA_FIELD_MAP, bytes, sizeof bytes)) {
        // A damaged area file is the area load's to refuse. One that reads but holds no map has
        // no cell for the party to stand on.
        return !sys_peek_dat_image(file, DATA_FIELD_MAP, bytes, 0);
    }
    std::memcpy(&header, bytes, sizeof header);
    const int32_t cx = state.entry_x >> 16, cz = state.entry_z >> 16;
    return cx >= 0 && cz >= 0 && cx < header.width && cz < header.depth;
}

// The load's checks of a file of `got` bytes read into g_save_buffer; the image goes to `loaded`.
// Clears the buffer's checksum word. The continue list marks a slot damaged by the same answer,
// so a slot it shows is one that loads.
static SaveLoadResult check_save_image(int32_t got, GameState* loaded) {
    if (got < 0) return SAVE_LOAD_NO_FILE;
    std::memcpy(loaded, g_save_buffer, sizeof *loaded);
    if (got < SAVE_FILE_SIZE) return SAVE_LOAD_TOO_SHORT;
    if (got > SAVE_FILE_SIZE) return SAVE_LOAD_TOO_LONG;
    const uint16_t stored = static_cast<uint16_t>(g_save_buffer[SAVE_CHECKSUM_OFFSET] |
                                                  g_save_buffer[SAVE_CHECKSUM_OFFSET + 1] << 8);
    g_save_buffer[SAVE_CHECKSUM_OFFSET] = 0;
    g_save_buffer[SAVE_CHECKSUM_OFFSET + 1] = 0;
    std::memcpy(loaded, g_save_buffer, sizeof *loaded);
    if (sys_save_checksum(g_save_buffer) != stored) return SAVE_LOAD_BAD_CHECKSUM;
    if (!sys_save_values_in_range(*loaded)) return SAVE_LOAD_OUT_OF_RANGE;
    if (!sys_save_summary_name_is_text(loaded->summary)) return SAVE_LOAD_BAD_NAME;
    if (!sys_save_area_file_present(*loaded)) return SAVE_LOAD_NO_AREA_FILE;
    if (!sys_save_position_on_map(*loaded)) return SAVE_LOAD_OUT_OF_RANGE;
    return SAVE_LOAD_OK;
}

// The one line a refused save gets, from the load and the continue list alike.
static void say_refused(const char* name, SaveLoadResult why, const GameState& loaded) {
    static const char* const k_why[] = {
        "", "", "it is shorter than a save", "it is longer than a save", "its checksum does not hold",
        "it holds values the game never writes", "its leader's name is not text",
    };
    if (why == SAVE_LOAD_NO_AREA_FILE) {
        const char* area = sys_dat_file_name(AREA_FILE_FIRST + loaded.entry_area);
        std::fprintf(stderr, "tarn: save %s refused: its area file DAT\\%s is missing\n", name, area ? area : "?");
        return;
    }
    if (why < sizeof k_why / sizeof k_why[0]) std::fprintf(stderr, "tarn: save %s refused: %s\n", name, k_why[why]);
}

// The whole file read into g_save_buffer: one byte more than a save holds, so that a longer file
// is seen too.
static int32_t read_whole_save(const char* name) {
    std::memset(g_save_buffer, 0, sizeof g_save_buffer);
    return sys_read_save_file(name, SAVE_FILE_SIZE + 1, 0);
}

SaveLoadResult sys_load_save_slot() {
    char name[13];
    sys_save_file_name(name, g_save_slot);
    GameState loaded;
    const SaveLoadResult result = check_save_image(read_whole_save(name), &loaded);
    if (result == SAVE_LOAD_NO_FILE) return result;
    if (result != SAVE_LOAD_OK) {
        say_refused(name, result, loaded);
        sys_play_sound_effect(SOUND_REFUSED);
        return result;
    }
    g_game_state = loaded;
    g_player_flags = loaded.player_flags_low;
    return SAVE_LOAD_OK;
}

// The button map taken instead of the saved one when start is held while the game fades in.
static const uint16_t k_second_button_defaults[BUTTON_MAP_WORDS] = {
    0x20, 0x80, 0x10, 0x08, 0x04, 0x100, 0x40, 0x20, 0x40,
};

static constexpr uint16_t k_pad_start = 0x800;

bool sys_restore_loaded_game(uint16_t held_buttons, bool transition_running) {
    if (transition_running && (held_buttons & k_pad_start)) g_second_button_defaults = 1;
    if (g_restore_delay != 0) {
        --g_restore_delay;
        return false;
    }
    std::memcpy(g_button_map, g_second_button_defaults ? k_second_button_defaults : g_game_state.button_map,
                sizeof g_button_map);
    g_party_count = fld_count_group_members(0);
    const uint8_t set = g_party_file & 0x7F;
    fld_load_model_set_file(set, 3);
    sys_wait_load_done();
    fld_load_model_set_file(set, 0);
    sys_wait_load_done();
    fld_build_party_actors(0);

    g_event_scene_state = g_game_state.scene;
    g_module_flags = g_module_flag_blocks[g_event_module];
    std::memcpy(g_script_scratch, g_game_state.script_scratch, sizeof g_script_scratch);
    evt_load_module_data();
    sys_wait_load_done();
    return true;
}

void sys_scan_save_slots() {
    for (SaveSlotSummary& s : g_save_slot_table) s.directory_index = SAVE_SLOT_EMPTY;
    std::memset(g_save_slot_damaged, 0, sizeof g_save_slot_damaged);
    for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot) {
        for (int i = 0; i < SAVE_SLOT_COUNT; ++i) {
            if (sys_save_name_slot_digit(g_save_directory[i].name) != slot) continue;
            // The summary is drawn only from a file the load would take: any other is damaged.
            GameState image;
            const SaveLoadResult checked = check_save_image(read_whole_save(g_save_directory[i].name), &image);
            if (checked != SAVE_LOAD_NO_FILE) {
                g_save_slot_table[slot] = image.summary;
                g_save_slot_table[slot].directory_index = static_cast<uint8_t>(i);
                g_save_slot_damaged[slot] = checked != SAVE_LOAD_OK;
                if (checked != SAVE_LOAD_OK) {
                    char name[13];
                    sys_save_file_name(name, static_cast<uint32_t>(slot));  // as the load names it
                    say_refused(name, checked, image);
                }
            }
            break;
        }
    }
}
