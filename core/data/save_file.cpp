#include "core/data/save_file.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/data/data_files.h"
#include "core/data/flags.h"
#include "core/data/area_state.h"
#include "core/party/items.h"
#include "core/ui/panel_painters.h"
#include "core/ui/text.h"
#include "core/media/sound_driver.h"
#include "events/event_core.h"
#include "events/global_events.h"
#include "field/map/map.h"
#include "field/party/party_roster.h"
#include "platform/files.h"
#include "platform/threads.h"

SaveSlotSummary g_save_slot_table[SAVE_SLOT_COUNT];
SaveDirectoryEntry g_save_directory[SAVE_SLOT_COUNT];
uint8_t g_save_buffer[SAVE_BUFFER_SIZE];
uint32_t g_save_slot;
uint8_t g_restore_delay;
uint8_t g_second_button_defaults;
uint32_t g_first_visible_slot;
uint8_t g_save_slot_damaged[SAVE_SLOT_COUNT];

static SaveLoadResult check_save_image(int32_t got, GameState* loaded);
static int32_t read_whole_save(const char* name);

uint16_t sys_save_checksum(const uint8_t* image) {
    uint32_t sum = 0;
    for (int i = 0; i < GAME_STATE_SIZE; ++i) {
        if (i != SAVE_CHECKSUM_OFFSET && i != SAVE_CHECKSUM_OFFSET + 1) sum += image[i];
    }
    return static_cast<uint16_t>(sum);
}

void sys_save_file_name(char* name, uint32_t slot) {
    std::snprintf(name, 13, "VIVUZA%02X.DAT", static_cast<unsigned>(slot & 15));
}

int32_t sys_read_save_file(const char* name, int32_t count, int32_t offset) {
    if (count < 0) count = 0;
    if (count > SAVE_BUFFER_SIZE) count = SAVE_BUFFER_SIZE;
    const int slot = plat_open_read(name);
    if (slot < 0) return -1;
    plat_seek(slot, offset);
    const int32_t got = plat_read(slot, g_save_buffer, count);
    plat_close(slot);
    return got < 0 ? 0 : got;
}

// "VIVUZA??.DAT", in any case, as the search of the original platform matched it.
static bool is_save_file_name(const char* name) {
    return std::strlen(name) == 12 && strncasecmp(name, "VIVUZA", 6) == 0 &&
           strcasecmp(name + 8, ".DAT") == 0;
}

static int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

int sys_write_save_file(const char* name, int32_t count) {
    if (count < 0 || count > SAVE_BUFFER_SIZE) return -1;
    // Written beside the save and renamed over it, so a failed write keeps the old save whole.
    if (plat_replace_file(name, g_save_buffer, count) != 0) return -1;
    const int slot = is_save_file_name(name) ? hex_digit_value(name[7]) : -1;
    if (slot >= 0) g_save_slot_damaged[slot] = 0;
    return 0;
}

int sys_list_save_files() {
    std::memset(g_save_directory, 0, sizeof g_save_directory);
    int count = 0;
    for (const PlatFolderEntry& e : plat_list_folder("")) {
        if (count == SAVE_SLOT_COUNT) break;
        if (!is_save_file_name(e.name.c_str())) continue;
        SaveDirectoryEntry& entry = g_save_directory[count++];
        std::memcpy(entry.name, e.name.c_str(), 12);
        entry.size = static_cast<uint32_t>(e.size);
    }
    return count;
}

bool sys_save_summary_name_is_text(const SaveSlotSummary& summary) {
    uint8_t name[CHARACTER_NAME_SIZE];
    std::memcpy(name, summary.leader_name, sizeof summary.leader_name);
    std::memcpy(name + sizeof summary.leader_name, summary.leader_name_tail, sizeof summary.leader_name_tail);
    if (name[0] == TEXT_END) return false;
    for (int i = 0; i < CHARACTER_NAME_SIZE;) {
        const uint8_t b = name[i];
        if (b == TEXT_END) return true;
        if (b & 0x80) {
            if (i + 1 >= CHARACTER_NAME_SIZE || ((b & 0x7F) << 8 | name[i + 1]) > GLYPH_LAST) return false;
            i += 2;
        } else if (b >= TEXT_FIRST_GLYPH || b == TEXT_SPACE) {
            i += 1;
        } else {
            return false;
        }
    }
    return false;
}

void sys_scan_save_slots() {
    for (SaveSlotSummary& s : g_save_slot_table) s.directory_index = SAVE_SLOT_EMPTY;
    std::memset(g_save_slot_damaged, 0, sizeof g_save_slot_damaged);
    for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot) {
        for (int i = 0; i < SAVE_SLOT_COUNT; ++i) {
            if (hex_digit_value(g_save_directory[i].name[7]) != slot) continue;
            // The summary is drawn only from a file the load would take: any other is damaged.
            GameState image;
            const SaveLoadResult checked = check_save_image(read_whole_save(g_save_directory[i].name), &image);
            if (checked != SAVE_LOAD_NO_FILE) {
                g_save_slot_table[slot] = image.summary;
                g_save_slot_table[slot].directory_index = static_cast<uint8_t>(i);
                g_save_slot_damaged[slot] = checked != SAVE_LOAD_OK || !sys_save_summary_name_is_text(image.summary);
            }
            break;
        }
    }
}

// The highlight's colour is not part of the list's description; white keeps it neutral.
static constexpr uint8_t k_highlight_channels = 7;

void sys_draw_save_slot_list(int16_t x, int16_t y, uint8_t highlight) {
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t slot = g_first_visible_slot + i;
        if (slot >= SAVE_SLOT_COUNT) break;
        const SaveSlotSummary& s = g_save_slot_table[slot];
        if (g_save_slot_damaged[slot] && s.directory_index != SAVE_SLOT_EMPTY) {
            sys_draw_damaged_save_slot_panel(static_cast<uint8_t>(slot), static_cast<int16_t>(x + 16),
                                             static_cast<int16_t>(y + 6 + 56 * i));
            continue;
        }
        sys_draw_save_slot_panel(static_cast<uint8_t>(slot), static_cast<int16_t>(x + 16),
                                 static_cast<int16_t>(y + 6 + 56 * i),
                                 s.directory_index == SAVE_SLOT_EMPTY ? nullptr : &s);
    }
    const int32_t row = static_cast<int32_t>(g_save_slot) - static_cast<int32_t>(g_first_visible_slot);
    sys_draw_selection_highlight(static_cast<int16_t>(x + 16), static_cast<int16_t>(y + 6 + 56 * row), 209, 52,
                                 highlight, k_highlight_channels);
}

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

bool sys_save_position_on_map(const GameState& state) {
    FieldMapHeader header;
    uint8_t bytes[sizeof header];
    const int file = AREA_FILE_FIRST + state.entry_area;
    if (!sys_peek_dat_image(file, DATA_FIELD_MAP, bytes, sizeof bytes)) {
        // An area file that cannot be read is not known here: the area load reports it. One that
        // reads but holds no map has no cell for the party to stand on.
        return !sys_peek_dat_image(file, DATA_FIELD_MAP, bytes, 0);
    }
    std::memcpy(&header, bytes, sizeof header);
    const int32_t cx = state.entry_x >> 16, cz = state.entry_z >> 16;
    return cx >= 0 && cz >= 0 && cx < header.width && cz < header.depth;
}

// The load's checks of a file of `got` bytes read into g_save_buffer; the image goes to `loaded`.
// Clears the buffer's checksum word.
static SaveLoadResult check_save_image(int32_t got, GameState* loaded) {
    if (got < 0) return SAVE_LOAD_NO_FILE;
    if (got != SAVE_FILE_SIZE) return SAVE_LOAD_BAD_SIZE;
    const uint16_t stored = static_cast<uint16_t>(g_save_buffer[SAVE_CHECKSUM_OFFSET] |
                                                  g_save_buffer[SAVE_CHECKSUM_OFFSET + 1] << 8);
    g_save_buffer[SAVE_CHECKSUM_OFFSET] = 0;
    g_save_buffer[SAVE_CHECKSUM_OFFSET + 1] = 0;
    std::memcpy(loaded, g_save_buffer, sizeof *loaded);
    if (sys_save_checksum(g_save_buffer) != stored) return SAVE_LOAD_BAD_CHECKSUM;
    if (!sys_save_values_in_range(*loaded) || !sys_save_position_on_map(*loaded)) return SAVE_LOAD_OUT_OF_RANGE;
    return SAVE_LOAD_OK;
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
        static const char* const k_why[] = {"", "", "it is not as long as a save", "its checksum does not hold",
                                            "it holds values the game never writes"};
        std::fprintf(stderr, "tarn: save %s refused: %s\n", name, k_why[result]);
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
