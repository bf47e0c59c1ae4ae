// The buttons of world-map style areas that act on the leader's cell (entrances, the global
// event cells, the display mode, escaping), the escape destinations and the blocking cells.
#include <cstdint>

#include "areas/world_map_areas.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/party/item_use.h"  // g_area_number
#include "effects/effects.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_attributes.h"
#include "field/map/map_commands.h"
#include "field/party/free_walk.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "platform/input.h"

namespace {

// Turns a button press on the current object's cell into an area change, an event routine or a
// display change. An area change takes two steps: a destination is first staged in the g_next_area
// variables, then request_next_area passes it on. fld_check_cell_buttons tests the buttons in a
// fixed order and returns true once a change is requested or a routine is chosen. The escape
// search only stages a destination, so its caller must make the request.
constexpr uint16_t PLAYER_NO_ESCAPE = 0x4000;
constexpr uint8_t MODEL_SET_NO_ESCAPE = 12;
constexpr uint16_t AREA_SKY_CROSSING = 189;
constexpr uint16_t FIELD_GATHERING = 0x1000;

constexpr uint8_t CELL_EVENT_55 = 174;
constexpr uint8_t CELL_ENTRANCE = 160;
constexpr uint8_t CELL_INFORMATION = 161;
constexpr int8_t ROUTINE_CELL_EVENT = 55;
constexpr int8_t ROUTINE_INFORMATION = 27;
// Where an entrance of the world map puts the party in its area.
constexpr int32_t ENTRANCE_X = 0xE8000;   // 14.5 cells
constexpr int32_t ENTRANCE_Z = 0x410000;  // 65 cells

// The entrance, information and event cells are in this list too, so outside the sky crossing no
// escape can begin from them.
constexpr uint8_t k_blocking_cells[] = {192, 160, 161, 174, 175, 145, 38, 39, 40, 41, 44};

struct EscapeDestination {
    // Matched against g_area_number; an area without a row here has no escape through the table.
    uint16_t area;
    uint16_t destination;
    uint16_t x;  // cells
    uint16_t z;
};
// By the area escaped from.
const EscapeDestination k_escape_destinations[10] = {
    {16, 90, 19, 22},  {33, 90, 19, 22},  {45, 90, 19, 22},   {65, 90, 19, 22},   {87, 90, 19, 22},
    {88, 90, 19, 22},  {115, 90, 19, 22}, {121, 187, 36, 44}, {151, 153, 19, 22}, {152, 154, 19, 22},
};

// Button handling works on the current object, which must be set before the call, while the escape
// search reads party actor 0 directly.
ObjectHead& head() { return *g_current_object; }
bool newly_pressed(uint16_t bits) { return (g_pad1.pressed & bits) != 0; }

void facing_pose() {
    if (!(g_area_flags & AREA_FLAG_HIDDEN_LEADER)) fld_set_leader_pose(head().facing & 7);
}

// Positions are fixed point with 16 fraction bits, so cell 19 is passed as 0x130000. Nothing
// happens until request_next_area reads these values.
void set_destination(uint16_t area, int32_t x, int32_t z, uint8_t entry) {
    g_next_area = area;
    g_next_area_x = x;
    g_next_area_z = z;
    g_area_entry_index = entry;
}

void request_next_area() {
    g_field_flags &= static_cast<uint16_t>(~FIELD_GATHERING);
    sys_request_area_change(g_next_area, g_next_area_x, g_next_area_z, g_area_entry_index);
}

// The entrance list's row for the cell; false (nothing changed) when the cell has none.
bool entrance_destination(int32_t cx, int32_t cz) {
    uint8_t count = 0;
    // The first row that matches the cell gives the area and entry; the arrival position is the
    // same for each entrance.
    const WorldMapPoint* points = fx_world_map_data(&count);
    if (!points) return false;
    for (uint8_t i = 0; i < count; i++)
        if (points[i].x == cx && points[i].z == cz) {
            set_destination(points[i].area, ENTRANCE_X, ENTRANCE_Z, points[i].entry);
            return true;
        }
    return false;
}

}  // namespace

bool fld_is_blocking_cell(int32_t cx, int32_t cz) {
    // The range is tested before narrowing, since a cell such as 65541 would otherwise wrap to 5
    // and read an unrelated cell.
    if (cx < INT16_MIN || cx > INT16_MAX || cz < INT16_MIN || cz > INT16_MAX) return false;
    const uint8_t code = fld_read_attr_grid(static_cast<int16_t>(cx), static_cast<int16_t>(cz));
    for (const uint8_t c : k_blocking_cells)
        if (c == code) return true;
    return false;
}

bool fld_find_escape_destination() {
    if ((g_player_flags & PLAYER_NO_ESCAPE) || (g_party_file & 127) == MODEL_SET_NO_ESCAPE) return false;
    // This area is settled before the cell and gathering tests and before the table, so neither
    // can stop an escape from it.
    if (g_area_number == AREA_SKY_CROSSING) {
        if (g_alt_map_state) set_destination(192, 19 * 0x10000, 22 * 0x10000, 4);
        else set_destination(191, 30 * 0x10000, 22 * 0x10000, 4);
        return true;
    }
    const ObjectHead& leader = g_party_actors[0].head;
    if (fld_is_blocking_cell(leader.x >> 16, leader.z >> 16) || (g_field_flags & FIELD_GATHERING)) return false;
    // Area 121, for example, stages area 187 at cell (36, 44), that is 0x240000 and 0x2C0000. When
    // no row matches, the staged destination is left alone.
    for (const EscapeDestination& e : k_escape_destinations)
        if (e.area == g_area_number) {
            set_destination(e.destination, e.x * 0x10000, e.z * 0x10000, 4);
            return true;
        }
    return false;
}

bool fld_check_cell_buttons() {
    ObjectHead& o = head();
    const int32_t cx = o.x >> 16, cz = o.z >> 16;
    const uint8_t here = fld_attribute_at(o.x, o.z);
    if (newly_pressed(g_button_map[0])) {
        if (here == CELL_EVENT_55) {
            g_event_routine = ROUTINE_CELL_EVENT;
            o.state = 0;
            return true;
        }
        // Codes 160 to 175 pass, and so does any cell while the gathering flag is set. Only code
        // 160 looks up a new destination; the rest use the one already staged.
        if ((here & 0xF0) == 0xA0 || (g_field_flags & FIELD_GATHERING)) {
            // An entrance the list does not know leaves everything as it is: requesting the
            // change would send the party wherever the last destination pointed.
            if (here == CELL_ENTRANCE && !entrance_destination(cx, cz)) return false;
            facing_pose();
            request_next_area();
            return true;
        }
    }
    if (newly_pressed(PAD_SELECT)) {
        // Runs 0, 1, 2 and back to 0. The result is false because the display change does not
        // interrupt the caller.
        g_world_map_hud_mode = static_cast<uint8_t>((g_world_map_hud_mode + 1) % 3);
        return false;
    }
    // The button is tested first, so the search cannot overwrite the staged destination without a
    // press.
    if (newly_pressed(PAD_START) && fld_find_escape_destination()) {
        facing_pose();
        // The position and area being left are stored before the request, while they still
        // describe where the party stands.
        g_return_point.x = o.x;
        g_return_point.z = o.z;
        g_return_point.area = g_area_number;
        g_return_point.stored = static_cast<uint8_t>(g_return_point.stored + 1);
        request_next_area();
        return true;
    }
    if (newly_pressed(g_button_map[6]) && (here == CELL_ENTRANCE || here == CELL_INFORMATION)) {
        g_event_routine = ROUTINE_INFORMATION;
        facing_pose();
        o.state = 0;
        return true;
    }
    return false;
}
