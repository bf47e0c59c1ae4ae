// Areas 100 to 106: the pillar hub of area 100 (its destinations, its warp, the pillar lit and
// its devices; the pillar kind and its step trigger are in areas/fixtures/light_pillars.cpp), area
// 103's lines by member and its bobbing view, area 105's side of the chase, and the moving scenery
// of area 106.
#include "areas/a080_106/area_100_106.h"

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/global_events.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "platform/frame_loop.h"

namespace {

// Area 100.
constexpr uint8_t k_flag_pillar = 51;
// Flags 147 and 148 hold the chosen destination as a two-bit selector. area_100_choose_destination
// writes them and area_100_pillar_warp reads them back, so both must agree on which flag is which
// bit.
constexpr uint8_t k_flag_select_a = 147;
constexpr uint8_t k_flag_select_b = 148;
constexpr uint8_t k_flag_device_a = 64;
constexpr uint8_t k_flag_device_b = 69;
constexpr uint8_t k_key_item_112 = 6;
constexpr int32_t k_pillar_x = 0x460000;
constexpr int32_t k_pillar_z = 0x340000;
constexpr uint8_t k_pillar_entry = 0x81;
constexpr uint8_t k_routine_28 = 28;
constexpr uint8_t k_glow_kind = 155;
const uint16_t k_100_answers[] = {4, 5, 6, 8, MESSAGE_NONE};
struct Destination {
    uint16_t area;
    int32_t x, z;
};
// By selector: bit 0 flag 148, bit 1 flag 147.
const Destination k_100_destinations[4] = {
    {59, 0x478000, 0x2a0000}, {36, 0x478000, 0x240000}, {116, 0x478000, 0x340000}, {112, 0xc8000, 0x580000}};
// Column and row of the attribute cells tied to flag 69: area_100_entry writes 80 while it is
// clear, area_100_object_handler_16 writes 161.
const int16_t k_100_device_cells[4][2] = {{73, 30}, {73, 31}, {77, 51}, {77, 52}};

// Area 103.
const uint8_t k_103_members[] = {5, 1, 2};
const int8_t k_103_bob[4] = {0, 1, 0, -1};

// Area 105.
constexpr uint16_t k_from_area_87 = 87;
constexpr uint8_t k_flag_came_east = 79;
constexpr uint8_t k_routine_61 = 61;

// Area 106.
constexpr uint8_t k_routine_36 = 36;
struct Placement {
    int32_t x, z;
    int16_t height;
    uint8_t skip;
};
// By flag 81 then flag 79.
const Placement k_106_first[2][2] = {
    {{0x118000, 0x1f8000, 768, 4}, {0x128000, 0x238000, 2128, 0}},
    {{0x128000, 0xb8000, 1536, 4}, {0x128000, 0xb8000, 2128, 2}},
};
// Tile x and z, indexed by flag 82 plus twice flag 83. The steps below take that index through 0,
// 1, 2, 3 and back to 0, so tile 26, 36 is passed twice, as 1 and as 3.
const uint8_t k_106_points[4][2] = {{26, 21}, {26, 36}, {37, 36}, {26, 36}};

// A line of the step trigger: on z (or x) exactly, the other tile in a range.
struct TriggerLine {
    bool came_east;
    int8_t flag_81, flag_82, flag_83;  // -1 not tested
    bool on_z;                          // the exact value is z; else x
    int32_t exact;
    uint8_t from, to;                   // tile range of the other axis
    uint8_t state;
};
// The flags leave at most one line open at a time: with flag 79 set, flag 81 picks state 0 or 2;
// with it clear, flags 82 and 83 pick 10, 12, 14 or 16. Each state needs a row in k_106_steps.
const TriggerLine k_106_lines[] = {
    {true, 0, -1, -1, true, 0x248000, 17, 19, 0},   {true, 1, -1, -1, true, 0xa8000, 18, 19, 2},
    {false, -1, 1, 1, true, 0x258000, 26, 27, 16},  {false, -1, 1, 0, true, 0x258000, 26, 27, 12},
    {false, -1, 0, 1, false, 0x268000, 36, 37, 14}, {false, -1, 0, 0, false, 0x188000, 21, 22, 10},
};
struct RoutineStep {
    uint8_t state;
    uint8_t cast_script;
    int8_t flag_81, flag_82, flag_83;  // -1 left
};
// Each row moves on the flags its trigger line tested. States 0 and 2 flip flag 81. States 10, 12,
// 14 and 16 count the pair 82, 83 through 0 0, 1 0, 0 1, 1 1 and back to 0 0, with flag 82 as the
// low bit.
const RoutineStep k_106_steps[] = {
    {0, 0, 1, -1, -1}, {2, 1, 0, -1, -1}, {10, 2, -1, 1, 0}, {12, 3, -1, 0, 1}, {14, 4, -1, 1, 1}, {16, 5, -1, 0, 0},
};

bool flag(uint8_t n) { return sys_test_flag(g_global_flags, n); }
void put_flag(uint8_t n, bool on) {
    if (on) sys_set_flag(g_global_flags, n);
    else sys_clear_flag(g_global_flags, n);
}
bool flag_matches(int8_t want, uint8_t n) { return want < 0 || flag(n) == (want == 1); }

void set_device_cells(uint8_t code) {
    for (const auto& c : k_100_device_cells) fld_set_attr_grid(c[0], c[1], code);
}

EffectObject* spawn_at_pillar(uint8_t kind) {
    AreaEffectSpawn spawn{};
    spawn.kind = kind;
    spawn.fields = AREA_FX_POSITION;
    spawn.x = k_pillar_x;
    spawn.z = k_pillar_z;
    // The pillar kinds settle on the ground themselves; the height is the slot's until then.
    spawn.height = 0;
    return area_callout_spawn_effect(spawn, false);
}

// The height goes into the upper 16 bits with a zero fraction. The unsigned casts keep the bits of
// a negative height, so -8 becomes 0xFFF80000 without a shift of a negative number.
void place(ObjectHead& o, int32_t x, int32_t z, int16_t height) {
    o.x = x;
    o.z = z;
    o.height = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(height)) << 16);
}

}  // namespace

// ---- area 100 ----

void area_100_pillar_warp() {
    // The first answer sets 147 and clears 148, which gives 2 and area 116. The second gives 1 and
    // area 36, the third 0 and area 59, the fourth 3 and area 112.
    const int selector = (flag(k_flag_select_b) ? 1 : 0) | (flag(k_flag_select_a) ? 2 : 0);
    const Destination& d = k_100_destinations[selector];
    sys_request_area_change(d.area, d.x, d.z, k_pillar_entry);
}
void area_100_callout_02() { sys_set_flag(g_global_flags, k_flag_device_b); }
void area_100_callout_03() { area_callout_camera_step(CameraAxis::Y, 4); }
void area_100_callout_04() { area_callout_camera_step(CameraAxis::Y, -4); }
void area_100_callout_06() { area_100_light_pillar(k_glow_kind); }
void area_100_callout_07() { area_100_light_pillar(183); }

void area_100_light_pillar(uint8_t kind) {
    g_area_effect_state = 1;
    fld_cell_state_on(74, 47);
    spawn_at_pillar(kind);
}

// Stores the answer in flags, so that the warp can read it later. An answer past the fourth
// returns with the flags as they were.
void area_100_choose_destination() {
    area_choice_message_table(k_100_answers);
    switch (g_message_choice) {
    case 0: put_flag(k_flag_select_a, true), put_flag(k_flag_select_b, false); break;
    case 1: put_flag(k_flag_select_a, false), put_flag(k_flag_select_b, true); break;
    case 2: put_flag(k_flag_select_a, false), put_flag(k_flag_select_b, false); break;
    case 3:
        // Without the key item the early return keeps flag 51 from being set below, and 147 and
        // 148 keep the previous choice. Message 9 is written after the table call, so it is the
        // one left in g_message_id.
        if (!sys_has_key_item(k_key_item_112)) {
            put_flag(k_flag_pillar, false);
            g_message_id = 9;
            return;
        }
        put_flag(k_flag_select_a, true), put_flag(k_flag_select_b, true);
        break;
    default: return;
    }
    put_flag(k_flag_pillar, true);
}

void area_100_entry() {
    if (!flag(k_flag_device_b)) set_device_cells(80);
}

int8_t area_100_object_handler_16(FieldActor*, uint8_t* global_flags) {
    sys_set_flag(global_flags, k_flag_device_b);
    fld_cell_state_on(74, 30);
    sys_play_sound_effect(265);
    set_device_cells(161);
    return 0;
}
// The lock taken here is released in the last state of area_100_event_routine_28, so that routine
// has to run to its end.
int8_t area_100_object_handler_13(FieldActor*, uint8_t* global_flags) {
    sys_set_flag(global_flags, k_flag_device_a);
    fld_cell_state_on(74, 47);
    fld_lock_player();
    area_start_routine(k_routine_28, 0, 0);
    return 0;
}
int8_t area_100_object_handler_30(FieldActor*, uint8_t*) {
    fld_lock_player();
    area_start_routine(EVENT_ROUTINE_GENE_PICKUP, 0, 2);
    return 0;
}

// Advances at most one state per call and keeps step through g_script_scratch[0]: it waits for 1,
// lights the pillar, adds one after a pause, then waits for 0. The 1 and the 0 have to be written
// from outside this routine, or the player stays locked.
void area_100_event_routine_28() {
    switch (g_event_routine_state) {
    case 0:
        fld_start_view_script(0);
        g_event_routine_state = 1;
        return;
    case 1:
        if (g_script_scratch[0] != 1) return;
        spawn_at_pillar(k_glow_kind);
        g_event_routine_timer = 30;
        g_event_routine_state = 2;
        return;
    case 2:
        // The test sees the timer before the decrement, so from 30 this returns 29 times and goes
        // on at the 30th call.
        if (g_event_routine_timer-- != 1) return;
        g_script_scratch[0]++;
        g_event_routine_state = 3;
        return;
    case 3:
        if (g_script_scratch[0] != 0) return;
        sys_show_area_message(3);
        g_mode_request = REQUEST_MESSAGE;
        g_event_routine_state = 4;
        return;
    case 4:
        if (g_mode_request == REQUEST_MESSAGE) return;
        fld_unlock_player();
        g_event_routine = 0;
        g_event_routine_state = 0;
        return;
    default: return;
    }
}

// ---- area 103 ----

int area_103_find_member() {
    // The member list is the outer loop, so its order beats the order of the party: a party of 2
    // then 1 returns 1, for character 1.
    for (int k = 0; k < 3; k++)
        for (int i = 0; i < g_party_count && i < PARTY_ACTOR_COUNT; i++)
            if (g_party_actors[i].character.character_id == k_103_members[k]) return k;
    return -1;
}
void area_103_callout_00() {
    MoveScriptState* s = g_script_context;
    ObjectHead* o = g_current_object;
    if (!s || !o) return;
    // Character 5 gives message 2, character 1 gives 3, character 2 gives 4, and the -1 for none
    // of them gives 1.
    s->talk_id = static_cast<uint16_t>(2 + area_103_find_member());
    fld_start_actor_message(s);
    s->flags &= ~SCRIPT_READY_TO_TALK;
    if (o->behaviour_flags & 0x04) s->flags &= ~SCRIPT_TALKED_TO;
    else s->flags |= SCRIPT_TALKED_TO;
}
void area_103_callout_01() { area_callout_skip_unless_member(0, 23); }
void area_103_callout_02() {
    if (g_party_member_current && g_party_member_current->character.character_id == 0) g_script_scratch[0]++;
}
void area_103_callout_03() {
    g_map_redraw = 2;
    // Counter values 0 to 3 add 0, 8, 0 and -8, so with one call a frame the height is back after
    // four frames. Stopping partway can leave it 8 off.
    g_view_height = fx_wrap_add(g_view_height, 8 * k_103_bob[g_frame_counter & 3]);
}
void area_103_callout_04() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    place(*o, o->x, o->z, fld_ground_height(o->x, o->z));
}
void area_103_callout_05() { area_spawn_at_object(77, true); }
int8_t area_103_object_handler_35(FieldActor*, uint8_t*) {
    fld_lock_player();
    area_start_routine(EVENT_ROUTINE_GENE_PICKUP, 0, 8);
    return 0;
}

// ---- area 105 ----

void area_105_entry() {
    // Coming from another area, or through a zone other than 0 and 1, leaves flag 79 as it was.
    // Area 106 reads it for its placements and trigger lines.
    if (g_prev_area != k_from_area_87) return;
    if (g_area_entry_zone == 0) sys_set_flag(g_global_flags, k_flag_came_east);
    else if (g_area_entry_zone == 1) sys_clear_flag(g_global_flags, k_flag_came_east);
}
int8_t area_105_step_trigger(int32_t, int32_t z) {
    if (g_event_module >= 10 || g_area_entry_zone != 0) return 0;
    // The z is cut to its tile first: 0x1E0000 is tile 30 and passes, 0x1DFFFF is tile 29 and does
    // not.
    if (area_leader_facing() <= 2 || (z >> 16) < 30) return 0;
    fld_lock_player();
    area_start_routine(k_routine_61, 0, 0);
    return 1;
}

// ---- area 106 ----

void area_106_callout_00() {
    area_end_npc_behaviour();
    const uint8_t id = area_leader_character();
    // The range test must come first because the id then indexes g_character_slot_of_id. The NPC
    // behaviour has ended by now, even for a leader whose slot is not 0.
    if (id >= CHARACTER_ID_COUNT || g_character_slot_of_id[id] != 0) return;
    g_area_effect_state = 1;
    if (g_current_object) g_current_object->flags &= ~OBJ_ACTIVE;
}
void area_106_callout_01() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    // Flag 81 is the row and flag 79 the column: 81 set and 79 clear gives x 18.5, z 11.5, height
    // 1536 and an advance of 4.
    const Placement& p = k_106_first[flag(81) ? 1 : 0][flag(k_flag_came_east) ? 1 : 0];
    place(*o, p.x, p.z, p.height);
    if (p.skip) area_callout_advance(p.skip);
}
void area_106_callout_02() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    const int p = (flag(82) ? 1 : 0) | (flag(83) ? 2 : 0);
    // Adding 0x8000 gives the middle of the tile: with only flag 83 set, p is 2, the tile is 37,
    // 36 and x becomes 0x258000.
    const int32_t x = (k_106_points[p][0] << 16) + 0x8000, z = (k_106_points[p][1] << 16) + 0x8000;
    if (!flag(k_flag_came_east)) {
        place(*o, x, z, 640);
        // The advance is 0, 2, 4 or 6 by position and 8 on the other branch, so each case
        // continues at its own place in the script.
        if (p) area_callout_advance(2 * p);
    } else {
        place(*o, x, z, 2128);
        area_callout_advance(8);
    }
}

int8_t area_106_step_trigger(int32_t x, int32_t z) {
    if (g_area_entry_zone != 0) return 0;
    const bool east = flag(k_flag_came_east);
    for (const TriggerLine& l : k_106_lines) {
        if (l.came_east != east || !flag_matches(l.flag_81, 81) || !flag_matches(l.flag_82, 82) ||
            !flag_matches(l.flag_83, 83))
            continue;
        // One coordinate must equal the line exactly, the other is compared by whole tile with
        // both ends included. State 0 needs z at 36.5 and an x tile from 17 to 19.
        const int32_t on = l.on_z ? z : x;
        const int32_t tile = (l.on_z ? x : z) >> 16;
        if (on != l.exact || tile < l.from || tile > l.to) continue;
        area_106_start_routine(l.state);
        return 1;
    }
    return 0;
}

void area_106_start_routine(uint8_t state) {
    fld_lock_player();
    g_event_routine = k_routine_36;
    g_event_routine_state = static_cast<int8_t>(state);
}

void area_106_event_routine_36() {
    for (const RoutineStep& s : k_106_steps) {
        if (g_event_routine_state != s.state) continue;
        fld_run_cast_script(s.cast_script);
        // The routine finishes in a single call: the script is run, the routine is cleared and the
        // flags move on, so the next trigger test already looks for the following line.
        g_event_routine = 0;
        g_event_routine_state = 0;
        if (s.flag_81 >= 0) put_flag(81, s.flag_81);
        if (s.flag_82 >= 0) put_flag(82, s.flag_82);
        if (s.flag_83 >= 0) put_flag(83, s.flag_83);
        return;
    }
}

namespace {

const AreaRoutine k_100_choices[] = {area_100_choose_destination};
// The position of an entry is its callout number, so the two shared helpers have to stay at 1 and
// 5.
const AreaRoutine k_100_callouts[] = {area_100_pillar_warp, area_stop_object_palette_effects, area_100_callout_02,
                                      area_100_callout_03,  area_100_callout_04,              area_callout_camera_y_reset,
                                      area_100_callout_06,  area_100_callout_07};
const AreaRoutine k_103_callouts[] = {area_103_callout_00, area_103_callout_01, area_103_callout_02,
                                      area_103_callout_03, area_103_callout_04, area_103_callout_05};
const AreaRoutine k_106_callouts[] = {area_106_callout_00, area_106_callout_01, area_106_callout_02};

}  // namespace

// Filled by position, so the entries must keep the member order of AreaCodeTables. The tables
// after it name their members and leave the others at their defaults.
const AreaCodeTables g_area_100_code = {k_100_choices,  area_count(k_100_choices), k_100_callouts,
                                        area_count(k_100_callouts), area_100_entry, area_100_step_trigger};
const AreaCodeTables g_area_103_code = {.routines = k_103_callouts, .routine_count = area_count(k_103_callouts)};
const AreaCodeTables g_area_105_code = {.entry_hook = area_105_entry, .step_trigger = area_105_step_trigger};
const AreaCodeTables g_area_106_code = {.routines = k_106_callouts,
                                        .routine_count = area_count(k_106_callouts),
                                        .step_trigger = area_106_step_trigger};
