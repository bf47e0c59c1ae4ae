// The sliding doors of areas 117 to 119: single panels two cells wide that slide two cells into
// the wall. 14 and 16 stand at fixed cells; 15 and 79 take one of area 118's seven doors by the
// placement's tile x. They use the door engine's zones and leaf corners but run a machine of
// their own: locked by module-9 flags until unlocked, held open by g_area_effect_state, and a
// closing stroke that ends with the leader in the zone opens again at once.
#include <iterator>

#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "effects/set_piece.h"
#include "effects/set_pieces/doors.h"
#include "effects/set_pieces/gates.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"

namespace {

constexpr uint8_t MODULE_9 = 9;
constexpr uint8_t ATTR_OPEN = 161, ATTR_LOCKED_118 = 82;
constexpr int16_t TABLE_DOOR_OPEN = -256, TABLE_DOOR_STEP = 32;
constexpr uint8_t FIELD_DRAW_MAP_ROWS = 0x04;  // the doors show only with the map

// The zones need no member data beyond its flags.
const DoorMember k_zones{};

bool doors_drawn() { return (g_field_draw_flags & FIELD_DRAW_MAP_ROWS) != 0; }

int32_t half_ground(const SVector& v) { return fld_ground_height(fx_map_coord(v.x), fx_map_coord(v.y)) / 2; }
int16_t clamp16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// The door's two cells: (x, z) and the next along its run.
void set_door_cells(uint8_t attr, bool along_x) {
    const SetPieceView v = fx_set_piece_view();
    fld_set_attr_grid(v.tx(), v.tz(), attr);
    fld_set_attr_grid(static_cast<int16_t>(v.tx() + (along_x ? 1 : 0)), static_cast<int16_t>(v.tz() + (along_x ? 0 : 1)),
                      attr);
}

bool slide_open() {
    EffectObject& o = *g_current_object;
    o.screen_y = static_cast<int16_t>(o.screen_y - TABLE_DOOR_STEP);
    return o.screen_y < TABLE_DOOR_OPEN + 1;
}
bool slide_shut() {
    EffectObject& o = *g_current_object;
    o.screen_y = static_cast<int16_t>(o.screen_y + TABLE_DOOR_STEP);
    return o.screen_y >= 0;
}

// --- 14 and 16: the single doors of areas 117 and 119 ---

struct FixedDoor {
    uint8_t x, z;          // the first cell; the door runs along z
    uint8_t flag;          // module 9's
    uint8_t locked_attr;
    uint32_t code;
    bool unlocked_attr_at_start;  // 16 leaves the map's own value
    bool open_hidden;             // 16 draws nothing while open
};
const FixedDoor k_door_117 = {1, 21, 12, 80, 0x25500123, true, false};
const FixedDoor k_door_119 = {65, 62, 15, 82, 0x25500127, false, true};

bool fixed_in_opening() { return fx_door_leader_in_zone(k_zones, false, 0x8000, 0x10000); }
bool fixed_in_staying() { return fx_door_leader_in_zone(k_zones, false, 0x18000, 0x18000); }

// The state-1 test: true when it opened the door.
bool fixed_try_open() {
    if (g_area_effect_state == 0 && !fixed_in_opening()) return false;
    fx_play_door_sound(SET_PIECE_SOUND_OPEN);
    g_current_object->state = 2;
    return true;
}

void fixed_draw(const FixedDoor& d) {
    if (d.open_hidden && g_current_object->state == 3) return;
    if (!doors_drawn()) return;
    const FxTarget layer = fx_to_layer(6);
    fx_draw_mode_page(layer, 149, 0);
    fx_door_leaf_corners(DOOR_PANEL, false, 0, 1, g_current_object->screen_y, 0);
    fx_draw_set_piece_quad(layer, d.code);
}

void fixed_step(const FixedDoor& d) {
    EffectObject& o = *g_current_object;
    const SetPieceView v{o};
    switch (o.state) {
    case 0:
        v.set_cell(d.x, d.z);
        o.screen_y = 0;
        if (fx_test_event_flag(MODULE_9, d.flag)) {
            if (d.unlocked_attr_at_start) set_door_cells(ATTR_OPEN, false);
            o.state = 1;
            if (fixed_in_opening()) {
                o.screen_y = TABLE_DOOR_OPEN;
                o.state = 3;
            }
        } else {
            set_door_cells(d.locked_attr, false);
            o.state = 5;
        }
        break;
    case 1: fixed_try_open(); break;
    case 2:
        if (slide_open()) o.state = 3;
        break;
    case 3:
        if (!fixed_in_staying() && g_area_effect_state == 0) o.state = 4;
        break;
    case 4:
        if (slide_shut() && !fixed_try_open()) {
            fx_play_door_sound(SET_PIECE_SOUND_CLOSE);
            o.state = 1;
        }
        break;
    case 5:
        if (fx_test_event_flag(MODULE_9, d.flag)) {
            set_door_cells(ATTR_OPEN, false);
            o.state = 1;
        }
        break;
    default: return;
    }
    fixed_draw(d);
}

// --- 15 and 79: area 118's table doors ---

struct AreaDoor {
    uint8_t x, z;
    uint8_t facing;  // 1 along x, 0 along z
    int16_t height_offset;
    uint16_t tile;
};
const AreaDoor k_area_doors[] = {
    {71, 3, 1, -512, 0x125}, {6, 3, 0, -1344, 0x129}, {6, 7, 0, -960, 0x127}, {6, 17, 0, -960, 0x125},
    {6, 27, 0, -960, 0x123}, {58, 17, 0, -512, 0x127}, {63, 22, 0, -128, 0x125},
};
const uint8_t k_area_door_locks[] = {12, 13, 15, 17};

bool area_along_x() { return g_current_object->facing == 1; }
bool area_in_opening() { return fx_door_leader_in_trigger(k_zones, area_along_x()); }
bool area_in_staying() { return fx_door_leader_in_hold(k_zones, area_along_x()); }
// The story holds the door open only while the party did not come in by a zone of its own.
bool area_held_by_story() {
    return g_area_entry_zone == 0 && g_area_effect_state == g_current_object->half_mark;
}

bool area_try_open() {
    if (!area_held_by_story() && !area_in_opening()) return false;
    fx_play_door_sound(SET_PIECE_SOUND_OPEN);
    g_current_object->state = 2;
    return true;
}

// Takes door `index` of the table; false when the placement names none (the object is freed).
bool area_take_door(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(k_area_doors))) {
        fx_refuse_placement_index(index);
        return false;
    }
    EffectObject& o = *g_current_object;
    const SetPieceView v{o};
    const AreaDoor& d = k_area_doors[index];
    v.set_cell(d.x, d.z);
    o.facing = d.facing;
    o.screen_x = static_cast<int16_t>(d.tile);
    o.depth_key = static_cast<uint16_t>(d.height_offset);
    const int16_t g = fld_ground_height(o.x, o.z);
    v.set_height(static_cast<int16_t>(-(g / 2) - d.height_offset));
    o.screen_y = 0;
    return true;
}

void area_draw() {
    const EffectObject& o = *g_current_object;
    if (!doors_drawn()) return;
    const SetPieceView v{*g_current_object};
    const FxTarget layer = fx_to_layer(6);
    fx_draw_mode_page(layer, 149, 0);
    const bool along_x = area_along_x();
    fx_door_leaf_corners(DOOR_PANEL, along_x, 0, 1, o.screen_y, 0);
    // Shut or locked, the panel follows the ground; moving or open, it keeps to its offset.
    const bool on_ground = o.state == 1 || o.state == 5;
    const int32_t offset = static_cast<int16_t>(o.depth_key);
    SVector* q = g_fx_quad_vertices;
    const int32_t g[2] = {half_ground(q[0]), half_ground(q[1])};
    for (int k = 0; k < 4; k++) {
        const bool top = k < 2;
        const int32_t bottom = on_ground ? -g[k & 1] - v.height() : offset;
        q[k].z = clamp16(top ? bottom - 320 : bottom);
    }
    const uint32_t code = 0x26500000u | static_cast<uint16_t>(o.screen_x) | (along_x ? 0x290000u : 0u);
    fx_draw_set_piece_quad(layer, code);
}

void area_unlocked_start() {
    EffectObject& o = *g_current_object;
    set_door_cells(ATTR_OPEN, area_along_x());
    o.state = 1;
    if (area_in_opening()) {
        o.screen_y = TABLE_DOOR_OPEN;
        o.state = 3;
    }
}

void area_opening() {
    if (slide_open()) g_current_object->state = 3;
}
void area_closing() {
    if (slide_shut() && !area_try_open()) {
        fx_play_door_sound(SET_PIECE_SOUND_CLOSE);
        g_current_object->state = 1;
    }
}

void area15_step() {
    EffectObject& o = *g_current_object;
    const SetPieceView v{o};
    switch (o.state) {
    case 0: {
        const int index = v.tx(), lock = v.tz();
        if (lock < 0 || lock >= static_cast<int>(std::size(k_area_door_locks))) {
            fx_refuse_placement_index(lock);
            return;
        }
        if (!area_take_door(index)) return;
        o.half_mark = static_cast<uint8_t>(lock + 1);
        o.parameter = k_area_door_locks[lock];
        if (fx_test_event_flag(MODULE_9, o.parameter)) {
            area_unlocked_start();
        } else {
            set_door_cells(ATTR_LOCKED_118, area_along_x());
            o.state = 5;
        }
        break;
    }
    case 1: area_try_open(); break;
    case 2: area_opening(); break;
    case 3:
        if (!area_held_by_story() && !area_in_staying()) o.state = 4;
        return;  // the open door is not drawn
    case 4: area_closing(); break;
    case 5:
        if (fx_test_event_flag(MODULE_9, o.parameter)) {
            set_door_cells(ATTR_OPEN, area_along_x());
            o.state = 1;
        }
        break;
    default: return;
    }
    area_draw();
}

void area79_step() {
    EffectObject& o = *g_current_object;
    const SetPieceView v{o};
    switch (o.state) {
    case 0: {
        const int index = v.tx();
        if (!area_take_door(index)) return;
        o.half_mark = static_cast<uint8_t>(8 - index);
        set_door_cells(ATTR_LOCKED_118, area_along_x());
        o.state = 1;
        if (area_in_opening()) {
            set_door_cells(ATTR_OPEN, area_along_x());
            o.screen_y = TABLE_DOOR_OPEN;
            o.state = 3;
        }
        break;
    }
    case 1:
        if (g_area_effect_state == o.half_mark) {
            fx_play_door_sound(SET_PIECE_SOUND_OPEN);
            set_door_cells(ATTR_OPEN, area_along_x());
            o.state = 2;
        }
        break;
    case 2: area_opening(); break;
    case 3:
        if (g_area_effect_state != o.half_mark && !area_in_staying()) {
            set_door_cells(ATTR_LOCKED_118, area_along_x());
            o.state = 4;
        }
        break;
    case 4: area_closing(); break;
    default: return;
    }
    area_draw();
}

}  // namespace

void fx_set_piece_door_117() { fixed_step(k_door_117); }
void fx_set_piece_door_119() { fixed_step(k_door_119); }
void fx_set_piece_area_doors() { area15_step(); }
void fx_set_piece_locked_doors() { area79_step(); }
void fx_draw_door_117() { fixed_draw(k_door_117); }
void fx_draw_door_119() { fixed_draw(k_door_119); }
void fx_draw_area_door() { area_draw(); }
