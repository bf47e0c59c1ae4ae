// The information routines of the world-map modules, the body of global event routine 27: a
// message about the entrance or fishing cell the leader stands on.
//
// Every form shares one frame: state 0 locks the player, opens the form's message and waits for
// it (request 2); state 1 unlocks and ends the routine once the message has closed. A search that
// finds nothing (a destination missing from the entrance rows, a cell that is no point, a spot
// without a record) opens nothing and ends the routine at once.
#include <cstring>

#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "effects/world_map.h"
#include "extras/extras.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"

constexpr int32_t NO_MESSAGE = -1;
constexpr uint8_t MODE_REQUEST_MESSAGE = 2;
constexpr uint8_t FISH_LIST_END = 255;
constexpr uint16_t FISH_MESSAGE_BASE = 22;
constexpr uint8_t FISH_ITEM_BASE = 56;
constexpr uint8_t FISH_KIND_FIXED_NAME = 22;
constexpr int FISH_NAME_BYTES = 16;

static const WorldMapAreaData* area_data() { return area_world_map_data(g_area_number); }

static int16_t leader_cell_x() { return static_cast<int16_t>(g_party_actors[0].head.x >> 16); }
static int16_t leader_cell_z() { return static_cast<int16_t>(g_party_actors[0].head.z >> 16); }
static uint8_t leader_cell_code() { return fld_read_attr_grid(leader_cell_x(), leader_cell_z()); }

static void end_routine() {
    g_event_routine = 0;
    g_event_routine_state = 0;
    g_event_routine_param = 0;
}

// The entrance row's message for g_next_area in the current story module. The rows hold modules
// 0 to 15; a later module reads the row's last word rather than the next row.
static int32_t entrance_message() {
    const WorldMapAreaData* data = area_data();
    if (!data) return NO_MESSAGE;
    int module = g_event_module < 0 ? 0 : g_event_module;
    if (module > 15) module = 15;
    for (uint8_t i = 0; i < data->entrance_count; ++i)
        if (data->entrances[i].words[0] == g_next_area) return data->entrances[i].words[module];
    return NO_MESSAGE;
}

// Names fish kinds of `record` into the name strings: a caught kind's item name (kind 22 its
// fixed name), a kind never caught eight question marks.
static void name_fish(const WorldMapFishRecord& record, int n) {
    for (int i = 0; i < n && i < WORLD_MAP_MAX_FISH && i < NAME_STRING_COUNT; ++i) {
        const uint8_t c = record.fish[i];
        if (c == FISH_LIST_END) break;
        uint8_t* name = g_name_strings[i];
        std::memset(name, 0, NAME_STRING_SIZE);
        if (c < sizeof g_largest_catch && g_largest_catch[c] != 0) {
            const uint8_t* source =
                c == FISH_KIND_FIXED_NAME ? g_fish_kind22_name : sys_item_record(0, FISH_ITEM_BASE + c);
            if (source) std::memcpy(name, source, FISH_NAME_BYTES);
        } else {
            std::memset(name, '?', 8);
        }
    }
}

// A fishing cell: the point under the leader, its spot's record k, message 22 + k.
static int32_t fishing_message(int n) {
    const WorldMapAreaData* data = area_data();
    if (!data) return NO_MESSAGE;
    const WorldMapPoint* point = nullptr;
    for (uint8_t i = 0; i < data->point_count; ++i) {
        if (data->points[i].x == leader_cell_x() && data->points[i].z == leader_cell_z()) {
            point = &data->points[i];
            break;
        }
    }
    if (!point) return NO_MESSAGE;
    for (uint8_t k = 0; k < data->fish_count; ++k) {
        if (data->fish[k].spot == point->entry) {
            name_fish(data->fish[k], n);
            return FISH_MESSAGE_BASE + k;
        }
    }
    return NO_MESSAGE;
}

static int32_t fishing_list(int n) {
    return leader_cell_code() == CELL_ENTRANCE_INFO ? entrance_message() : fishing_message(n);
}

static int32_t fishing_list_4() { return fishing_list(4); }
static int32_t fishing_list_5() { return fishing_list(5); }
static int32_t fishing_list_11() { return fishing_list(11); }

static int32_t single_fishing_spot() {
    if (leader_cell_code() == CELL_ENTRANCE_INFO) return entrance_message();
    const WorldMapAreaData* data = area_data();
    if (!data || data->fish_count == 0) return NO_MESSAGE;
    name_fish(data->fish[0], 5);
    return FISH_MESSAGE_BASE;
}

static int32_t fixed_message_4() { return 4; }

static const uint16_t k_destination_list_121[4] = {94, 130, 128, 104};

static int32_t destination_list() {
    int i = 0;
    while (i < 4 && k_destination_list_121[i] != g_next_area) ++i;
    return i + 1;
}

using MessageChoiceFn = int32_t (*)();

static void area_world_map_info(MessageChoiceFn choose) {
    switch (g_event_routine_state) {
    case 0: {
        const int32_t message = choose();
        if (message == NO_MESSAGE) {
            end_routine();
            return;
        }
        fld_lock_player();
        sys_show_area_message(static_cast<uint16_t>(message));
        g_mode_request = MODE_REQUEST_MESSAGE;
        g_event_routine_state = 1;
        return;
    }
    case 1:
        if (g_mode_request != MODE_REQUEST_MESSAGE) {
            fld_unlock_player();
            end_routine();
        }
        return;
    default: return;
    }
}

static void info_fishing_4() { area_world_map_info(fishing_list_4); }
static void info_fishing_5() { area_world_map_info(fishing_list_5); }
static void info_fishing_11() { area_world_map_info(fishing_list_11); }
static void info_entrance_only() { area_world_map_info(entrance_message); }
static void info_fixed_4() { area_world_map_info(fixed_message_4); }
static void info_destinations() { area_world_map_info(destination_list); }
static void info_single_spot() { area_world_map_info(single_fishing_spot); }

const WorldMapSlotFn g_world_map_info_routines[WORLD_MAP_MODULE_COUNT] = {
    info_fishing_4,      // 16
    info_entrance_only,  // 33
    info_fishing_4,      // 45
    info_fishing_5,      // 65
    info_fishing_4,      // 87
    info_fishing_11,     // 88
    info_fixed_4,        // 104
    info_fishing_5,      // 115
    info_destinations,   // 121
    info_single_spot,    // 151
    info_entrance_only,  // 152
};

void fx_run_world_map_info() {
    const uint8_t i = fx_find_world_map_module();
    if (i >= WORLD_MAP_MODULE_COUNT) {
        end_routine();
        return;
    }
    g_world_map_info_routines[i]();
}
