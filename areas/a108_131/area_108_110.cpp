// Areas 108 to 110: area 108's block pushed along its lines by character 2 with routine 12
// following it with the view, its four floor switches and fade-in; area 109's six-step switch
// counter in flags 14 to 16; area 110's random visitor.
#include "areas/a108_131/area_108_110.h"

#include <cstring>

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "battle/flow/battle_state.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "effects/set_piece.h"
#include "events/global_events.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/area_tables.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"

namespace {

constexpr uint8_t k_routine_12 = 12;
constexpr uint8_t k_pusher = 2;          // the character who pushes the block
constexpr uint8_t k_flag_path_a = 30;    // choice 0's two ways
constexpr uint8_t k_flag_path_b = 31;
constexpr uint8_t k_flag_solved = 29;
constexpr uint8_t k_last_path = 9;       // the block's move script of the end sequence
constexpr uint16_t k_switch_sound = 518;

// A push counts only when the block's tile and the leader's facing both equal one entry. The
// entry's index is the line number k that in_waiting_zone() and next_script() switch on, so the
// order of the table is fixed by those two.
struct PushLine {
    uint8_t x;
    uint8_t z;
    uint8_t facing;
};
const PushLine k_push_lines[] = {{39, 83, 3}, {56, 83, 7}, {51, 59, 5}, {33, 65, 3}, {28, 64, 1}};

const AreaSwitch k_108_switches[] = {{46, 81, 7, 24}, {54, 69, 7, 25}, {42, 68, 7, 26}, {31, 62, 7, 27}};
const uint8_t k_raised_cells[4][2] = {{51, 59}, {52, 59}, {51, 60}, {52, 60}};

// A tile and a flag for half a tile more on each axis: {60, 0, 82, 1} is x 60.0, z 82.5.
struct PathPoint {
    uint8_t x;
    uint8_t x_half;
    uint8_t z;
    uint8_t z_half;
};
// Indexed by the block's move script less 1, so the nine entries serve scripts 1 to 9. Both tables
// need the same length, because the bounds check in area_108_place_on_path() measures only this
// one.
const PathPoint k_path_a[] = {{36, 0, 84, 1}, {36, 0, 84, 1}, {36, 0, 84, 1}, {36, 0, 84, 1}, {60, 0, 82, 1},
                              {50, 1, 55, 0}, {30, 0, 66, 1}, {29, 1, 68, 0}, {29, 1, 68, 0}};
const PathPoint k_path_b[] = {{36, 0, 82, 1}, {36, 0, 82, 1}, {36, 0, 82, 1}, {36, 0, 82, 1}, {60, 0, 84, 1},
                              {52, 1, 55, 0}, {30, 0, 64, 1}, {27, 1, 68, 0}, {27, 1, 68, 0}};

// Area 110.
const uint8_t k_110_weights[AREA_VISITOR_COUNT] = {16, 12, 12, 8, 8, 4, 2, 2};
// One tile for each visitor, at the same index as its weight in k_110_weights.
const uint8_t k_110_points[AREA_VISITOR_COUNT][2] = {{21, 16}, {35, 19}, {31, 32}, {12, 37},
                                                     {31, 27}, {21, 22}, {37, 11}, {35, 35}};

// The block is extra actor 1. Extra actor 0 is another object, the one that routine 12 darkens and
// switches off in the end sequence.
FieldActor& block() { return g_extra_actors[1]; }
int tile(int32_t p) { return p >> 16; }
bool flag(uint8_t n) { return sys_test_flag(g_global_flags, n); }

// Whether the member at (tile x, tile z) waits where line k wants the others.
bool in_waiting_zone(int k, int x, int z) {
    switch (k) {
    case 0: return x >= 40 && z >= 83 && z <= 84;
    case 1: return x < 57 && z >= 83 && z <= 84;
    case 2: return z > 58 && x >= 51 && x <= 52;
    case 3: return x >= 34 && z >= 65 && z <= 66;
    case 4: return z < 65 && x >= 28 && x <= 29;
    default: return false;
    }
}

uint8_t next_script(int k) {
    switch (k) {
    case 0:
        if (!flag(24)) return 1;
        if (!flag(25)) {
            area_108_raise_floor(1);
            return 2;
        }
        return flag(26) ? 4 : 3;
    case 1: return 5;
    case 2: return 6;
    case 3: return 7;
    default: return flag(27) ? 9 : 8;
    }
}

// Counts down before testing, so a timer of 15 is reported as run out on the 15th call. The timer
// has to be set to 1 or more beforehand; from 0 the first call would step past zero.
bool timer_ran_out() { return --g_event_routine_timer == 0; }

// Only sets the target and the speed. The caller then waits in its next state until
// g_view_scrolling is clear.
void view_to(int32_t x, int32_t z, uint8_t terrain) {
    g_view_target_x = x;
    g_view_target_z = z;
    g_view_scroll_speed = static_cast<int16_t>(g_speed_steps[terrain] * 8);
}

// The polygons of entry 0 of the area's model list (a negative count has none); this visit's
// copy, which the area's next load puts back.
uint8_t* model_polygons(int* count) {
    const AreaModelEntry* e = fld_area_model(0);
    // The count is the low byte taken as signed: 0xFF reads as -1 and yields no polygons, so
    // callers can loop up to *count without testing the pointer.
    const int n = e ? static_cast<int8_t>(e->polygon_count & 0xFF) : 0;
    uint8_t* p = n > 0 ? fld_area_model_polygons(0, static_cast<uint32_t>(n)) : nullptr;
    *count = p ? n : 0;
    return p;
}

int16_t word_at(const uint8_t* p, int offset) {
    // Copied by bytes, since a polygon record is a plain byte array with no promise of alignment
    // for 16-bit access.
    int16_t v;
    std::memcpy(&v, p + offset, 2);
    return v;
}
void add_word(uint8_t* p, int offset, int16_t d) {
    // Added as unsigned, so a coordinate that passes the 16-bit range wraps round.
    const int16_t v = static_cast<int16_t>(static_cast<uint16_t>(word_at(p, offset)) + static_cast<uint16_t>(d));
    std::memcpy(p + offset, &v, 2);
}

// One frame of the model's break-up: every vertex moves by its polygon's velocity / 256.
void move_model_polygons() {
    int count = 0;
    uint8_t* polygons = model_polygons(&count);
    for (int i = 0; i < count; i++) {
        uint8_t* p = polygons + i * AREA_MODEL_POLYGON_SIZE;
        for (int axis = 0; axis < 3; axis++) {
            // The three velocity words lie at offsets 26, 28 and 30. The shift rounds down: 384
            // moves a vertex by 1, while -1 also moves it by a whole unit, -1.
            const int16_t d = static_cast<int16_t>(word_at(p, 26 + 2 * axis) >> 8);
            // Four vertices of three words each start at offset 2, so vertex 3 has its x at 20, y
            // at 22 and z at 24, just before the velocities.
            for (int v = 0; v < 4; v++) add_word(p, 2 + 6 * v + 2 * axis, d);
        }
    }
}

}  // namespace

// ---- area 108 ----

void area_108_place_on_path(uint8_t table) {
    const PathPoint* points = table ? k_path_b : k_path_a;
    // The script number comes from the block, but the object that is moved is the current one.
    // Script 5 picks entry 4: (60.0, 82.5) on table 0, (60.0, 84.5) on table 1.
    const int k = block().script.script_index - 1;
    ObjectHead* o = g_current_object;
    // Script 0 gives k = -1, and scripts above 9 have no place in the tables; in both cases the
    // object stays where it is.
    if (!o || k < 0 || static_cast<size_t>(k) >= sizeof k_path_a / sizeof k_path_a[0]) return;
    const PathPoint& p = points[k];
    o->x = (p.x << 16) + (p.x_half ? 0x8000 : 0);
    o->z = (p.z << 16) + (p.z_half ? 0x8000 : 0);
}

void area_108_raise_floor(uint8_t raise) {
    for (const auto& c : k_raised_cells) {
        fld_set_height_step(c[0], c[1], raise ? 14 : 0);
        fld_set_attr_grid(c[0], c[1], raise ? 17 : 0);
    }
}

// The choice does two things: it sets the routine parameter for the travel, and it leaves flag 30
// or 31 behind, which area_108_callout_07() reads later to pick a script. Another answer closes
// the message without travelling.
void area_108_choice_00() {
    g_message_id = MESSAGE_NONE;
    if (g_message_choice == 0) {
        g_event_routine_param = 3;
        sys_set_flag(g_global_flags, k_flag_path_a);
    } else if (g_message_choice == 1) {
        g_event_routine_param = 2;
        sys_set_flag(g_global_flags, k_flag_path_b);
    } else {
        return;
    }
    g_event_routine = EVENT_ROUTINE_TRAVEL;
}
void area_108_choice_01() {
    g_message_id = MESSAGE_NONE;
    if (g_message_choice == 0) area_start_routine(EVENT_ROUTINE_REST, REST_STATE_REST, 4);
}

// Scratch byte 1 holds four fields of two bits; callouts 00 to 03 clear one field each and leave
// the other three alone.
void area_108_callout_00() { g_script_scratch[1] &= static_cast<uint8_t>(~0x03); }
void area_108_callout_01() { g_script_scratch[1] &= static_cast<uint8_t>(~0x0C); }
void area_108_callout_02() { g_script_scratch[1] &= static_cast<uint8_t>(~0x30); }
void area_108_callout_03() { g_script_scratch[1] &= static_cast<uint8_t>(~0xC0); }

// Finds the push line for the block's place, tells the cast script who stands in the way, gives
// the current actor the matching move script and hands control to routine 12, which follows with
// the view. Unless the leader is the pusher and a line matches, only the NPC behaviour is ended.
void area_108_push_block() {
    area_end_npc_behaviour();
    if (area_leader_character() != k_pusher) return;
    const int bx = tile(block().head.x), bz = tile(block().head.z);
    const uint8_t facing = area_leader_facing();
    int k = 0;
    const int lines = static_cast<int>(sizeof k_push_lines / sizeof k_push_lines[0]);
    while (k < lines && !(k_push_lines[k].x == bx && k_push_lines[k].z == bz && k_push_lines[k].facing == facing)) k++;
    if (k == lines) return;
    uint8_t mask = 0;
    for (int slot = 1; slot < g_party_count && slot < 3; slot++) {
        const ObjectHead& m = g_party_actors[slot].head;
        // Bit 0 stands for party slot 1, bit 1 for slot 2. With only the second follower in the
        // strip the mask is 2.
        if (in_waiting_zone(k, tile(m.x), tile(m.z))) mask |= static_cast<uint8_t>(1 << (slot - 1));
    }
    fld_run_cast_script(mask);
    // The block leaves the raised square on this line, so its cells go back to height step 0 and
    // attribute 0.
    if (k == 2) area_108_raise_floor(0);
    const uint8_t script = next_script(k);
    if (FieldActor* a = g_current_field_actor) {
        a->script.script_index = script;
        a->script.program_counter = 0;
    }
    // The block keeps its own angle steps while it moves, whatever the ground's slope.
    g_model_turn_states[1].busy |= 1;
    fld_lock_player();
    area_start_routine(k_routine_12, 0, 0);
    // Read by state 0 of routine 12, which lets 15 calls pass before the view starts to move.
    g_event_routine_timer = 15;
}

void area_108_callout_05() { area_108_place_on_path(0); }
void area_108_callout_06() { area_108_place_on_path(1); }

// Flag 30 wins if both path flags are set. With neither set the script keeps its number and just
// starts again.
void area_108_callout_07() {
    FieldActor* a = g_current_field_actor;
    if (!a) return;
    if (flag(k_flag_path_a)) a->script.script_index = 18;
    else if (flag(k_flag_path_b)) a->script.script_index = 17;
    a->script.program_counter = AREA_SCRIPT_RESTART;
}

void area_108_callout_08() {
    area_end_npc_behaviour();
    const uint8_t id = area_leader_character();
    // The id is checked against the table size first, because it is used as an index in the same
    // condition.
    if (id >= CHARACTER_ID_COUNT || g_character_slot_of_id[id] != 5) return;
    sys_set_flag(g_global_flags, 48);
    fld_cell_state_on(1, 11);
    if (g_current_object) g_current_object->flags &= static_cast<uint8_t>(~OBJ_ACTIVE);
}

// First half of the fade: makes the hidden object visible and semi-transparent at colour 128, then
// asks for the callout to be repeated. The palette slot is kept in the field actor so that
// area_108_fade_in_step() can release it.
void area_108_fade_in_start() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    const uint8_t slot = sys_start_palette_effect(o, 0, 0, 0, 1);
    if (g_current_field_actor) g_current_field_actor->palette_slot = slot;
    o->flags = static_cast<uint8_t>((o->flags | OBJ_SEMI_TRANSPARENT) & ~OBJ_HIDDEN);
    o->blend_mode = 1;
    o->colour_r = o->colour_g = o->colour_b = 128;
    o->sub_sub_state = 1;
    area_callout_repeat();
}
void area_108_fade_in_step() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    // The helper returns true once the colours have arrived; until then the script is held on this
    // callout.
    if (!area_fade_colour_bytes(*o, -48, 1)) {
        area_callout_repeat();
        return;
    }
    if (g_current_field_actor) sys_stop_palette_effect(g_current_field_actor->palette_slot);
    o->flags &= static_cast<uint8_t>(~OBJ_SEMI_TRANSPARENT);
    o->blend_mode = 0;
    o->colour_r = o->colour_g = o->colour_b = 0;
    // Back to 0, the value from before the fade, so that a later fade begins with its start step
    // again.
    o->sub_sub_state = 0;
}

namespace {
const AreaRoutine k_108_fade_in[] = {area_108_fade_in_start, area_108_fade_in_step};
}  // namespace

void area_108_callout_09() { area_dispatch_local(k_108_fade_in, 4); }

// Holds the script until an effect slot is free, then keeps the slot's number in the object's
// parameter.
void area_108_callout_10() {
    const uint8_t n = fld_find_free_effect();
    if (n >= EFFECT_OBJECT_COUNT) {
        area_callout_repeat();
        return;
    }
    if (g_current_object) g_current_object->parameter = n;
}

void area_108_callout_11() {
    EffectObject* e = fx_spawn_effect(81);
    if (!e) {
        area_callout_repeat();
        return;
    }
    e->mode = 10;
    // Tile 21.5, and 65.5 for z. The height is shifted as unsigned because ground heights may be
    // negative.
    e->x = 0x158000;
    e->z = 0x418000;
    e->height = static_cast<int32_t>(static_cast<uint32_t>(fld_ground_height(e->x, e->z)) << 16);
}

void area_108_callout_12() {
    if (g_current_object) g_current_object->draw_flags |= DRAW_MODEL_LAYER4;
}

// Holds the script until an area change is requested, and only then lowers the four cells, so they
// do not drop while the player is still in the area.
void area_108_callout_15() {
    if (g_mode_request != REQUEST_AREA_CHANGE) {
        area_callout_repeat();
        return;
    }
    area_108_raise_floor(0);
}

// Returns 1 when a switch was worked, 0 when there is none at the tile or the cool-down is still
// running. The flag is toggled, so a second use undoes the first.
int8_t area_108_action_hook(int32_t tile_x, int32_t tile_z) {
    const AreaSwitch* s = area_find_switch(k_108_switches, tile_x, tile_z);
    if (!s || flag(FLAG_SWITCH_COOLDOWN)) return 0;
    sys_toggle_flag(g_global_flags, s->flag);
    sys_play_sound_effect(k_switch_sound);
    EffectObject* e = fx_spawn_effect(24);
    // Without the effect the cool-down flag is left clear, since the effect is what looks after
    // it; the switch has still been toggled.
    if (!e) return 1;
    // The switch effect keeps the cool-down flag itself.
    sys_set_flag(g_global_flags, FLAG_SWITCH_COOLDOWN);
    e->mode = 0;
    e->state = 0;
    e->parameter = 27;
    e->x = s->x << 16;
    e->z = s->z << 16;
    return 1;
}

// Follows the block in steps: wait, scroll to it, run the view script, then either scroll back to
// the leader and finish (state 3) or, after script 9, play the end sequence (states 4, 5 and 9).
// Scratch byte 3 is the handshake with the scripts.
void area_108_event_routine_12() {
    switch (g_event_routine_state) {
    case 0:
        if (!timer_ran_out()) return;
        view_to(block().head.x, block().head.z, 3);
        g_event_routine_state = 1;
        return;
    case 1:
        if (g_view_scrolling) return;
        // View scripts are numbered one below the block's move scripts, so block script 9 goes
        // with view script 8.
        fld_start_view_script(static_cast<uint8_t>(block().script.script_index - 1));
        g_view_actor.script.speed_index = 4;
        g_script_scratch[3] = 1;
        g_event_routine_state = 2;
        return;
    case 2:
        if (g_script_scratch[3] != 2) return;
        // Cleared before state 4 begins to wait for the value 4 in the same byte.
        g_script_scratch[3] = 0;
        if (block().script.script_index == k_last_path) {
            g_event_routine_state = 4;
            return;
        }
        view_to(g_party_actors[0].head.x, g_party_actors[0].head.z, 4);
        g_event_routine_state = 3;
        return;
    case 3:
        if (g_view_scrolling) return;
        fld_set_view_height(fld_ground_height(g_view_target_x, g_view_target_z));
        area_finish_event_routine();
        return;
    case 4: {
        if (g_script_scratch[3] != 4) return;
        if (EffectObject* e = fx_spawn_effect(53)) {
            e->x = 0x218000;
            e->z = 0x2f8000;
            e->height = fld_ground_height(e->x, e->z);
        }
        // Clears bits 1 to 3 of the model's flags and sets bits 0 and 6; bits 4, 5 and 7 stay as
        // they were.
        if (AreaModelEntry* m = fld_area_model(0)) m->flags = static_cast<uint8_t>((m->flags & 0xF1) | 0x41);
        g_event_routine_timer = 30;
        g_event_routine_state = 5;
        return;
    }
    case 5: {
        // With the timer at 30 the polygons move on 29 calls, and each colour byte drops by 29 x 4
        // = 116 in all before the 30th call ends the break-up.
        if (!timer_ran_out()) {
            move_model_polygons();
            ObjectHead& o = g_extra_actors[0].head;
            o.colour_r = static_cast<uint8_t>(o.colour_r - 4);
            o.colour_g = static_cast<uint8_t>(o.colour_g - 4);
            o.colour_b = static_cast<uint8_t>(o.colour_b - 4);
            return;
        }
        sys_set_flag(g_global_flags, k_flag_solved);
        fld_cell_state_on(32, 47);
        g_extra_actors[0].head.flags = 0;
        g_event_routine_timer = 30;
        g_event_routine_state = 9;
        return;
    }
    case 9:
        if (!timer_ran_out()) return;
        // The story scene goes on with the player still locked.
        g_scene_step = 3;
        g_scene_substep = 0;
        g_event_routine = 0;
        g_event_routine_state = 0;
        return;
    default: return;
    }
}

// ---- area 109 ----

int8_t area_109_action_hook(int32_t tile_x, int32_t tile_z) {
    if (tile_x != 28 || tile_z != 6 || area_leader_facing() != 3 || flag(FLAG_SWITCH_COOLDOWN)) return 0;
    // The value modulo 6 is written in binary to flags 14 (lowest bit) to 16: 5 sets flags 14 and
    // 16 and clears 15, and 6 comes out as 0.
    const uint8_t n = static_cast<uint8_t>(fx_get_flag_counter() % 6);
    for (uint8_t i = 0; i < 3; i++) {
        sys_clear_flag(g_global_flags, static_cast<uint8_t>(14 + i));
        if (n & (1 << i)) sys_set_flag(g_global_flags, static_cast<uint8_t>(14 + i));
    }
    fx_start_switch_cooldown(15);
    sys_play_sound_effect(518);
    sys_play_sound_effect(514);
    return 1;
}

// ---- area 110 ----

void area_110_entry() { area_entry_random_visitor(k_110_weights, k_110_points); }

namespace {

const AreaRoutine k_108_choices[] = {area_108_choice_00, area_108_choice_01, area_choice_offer_services};
// The position is the callout's number, so entries must not be moved. The push is number 4, and 13
// and 14 are the shared music callouts.
const AreaRoutine k_108_callouts[] = {
    area_108_callout_00, area_108_callout_01, area_108_callout_02,       area_108_callout_03,
    area_108_push_block, area_108_callout_05, area_108_callout_06,       area_108_callout_07,
    area_108_callout_08, area_108_callout_09, area_108_callout_10,       area_108_callout_11,
    area_108_callout_12, area_callout_pause_music, area_callout_resume_music, area_108_callout_15,
};

}  // namespace

const AreaCodeTables g_area_108_code = {k_108_choices,
                                        area_count(k_108_choices),
                                        k_108_callouts,
                                        area_count(k_108_callouts),
                                        btl_nop,
                                        nullptr,
                                        nullptr,
                                        area_108_action_hook};
const AreaCodeTables g_area_109_code = {.action_hook = area_109_action_hook};
const AreaCodeTables g_area_110_code = {.entry_hook = area_110_entry};
