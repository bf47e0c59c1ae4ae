// Areas 140 and 141. Area 140: the cart the leader steers with turned direction buttons (routine
// 41), its switches pressed from the cart, some timed by effect kind 113. Area 141: gates opened
// by a waiting test and two levers (routine 52), fading people, and the scene objects story
// module 14 creates.
#include "areas/a132_146/area_140_141.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_objects.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/global_events.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "field/objects/animation.h"
#include "field/objects/placement.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"
#include "platform/input.h"

namespace {

// ---- area 140 ----

constexpr uint8_t k_routine_41 = 41;
// Up from state 0 of routine 41 to its state 7. The cart's callout and the step trigger both take
// it as the sign that steering is on.
constexpr uint8_t k_steering_flag = 102;
// Added to the player flags as one group when steering starts and removed as one group when it
// ends.
constexpr uint16_t k_steering_player_bits = 0x1270;
constexpr int16_t k_cart_camera_z = 1664;
// 1664 is 26 steps of 64, so the camera needs 26 calls each way from or to 0.
constexpr int16_t k_camera_z_step = 64;
constexpr uint8_t k_map_redraw_cells = 2;
constexpr int k_information_button = 6;  // word of g_button_map
constexpr uint8_t k_open_cart_cell = 137;
constexpr uint8_t k_kind_switch_timer = 113;
constexpr uint8_t k_switch_timer_frames = 210;
constexpr uint16_t k_switch_sound = 516;

// The direction bits of the pad while steering: each single direction becomes the diagonal
// clockwise from it, the matching diagonals stay, anything else is no direction.
const uint8_t k_cart_directions[16] = {0, 3, 6, 3, 12, 0, 6, 0, 9, 9, 0, 0, 12, 0, 0, 0};
// The top four bits of the pad word. They are shifted down by 12 to index the table above, and the
// result is shifted back: 0x1000 gives index 1, value 3, and so 0x3000.
constexpr uint16_t k_direction_bits = 0xF000;

// Chosen by half the cart's facing: 7 gives (7 >> 1) & 3 = 3, animation 8 mirrored. The mirror
// value goes into the object's variant.
struct CartAnimation {
    uint8_t animation;
    uint8_t mirror;
};
const CartAnimation k_cart_animations[4] = {{8, 0}, {7, 0}, {7, 1}, {8, 1}};

// A timed switch has its flag cleared again by effect kind 113. A guarded one refuses the press
// while a party member's end point lies in its zone.
struct CartSwitch {
    uint8_t x;
    uint8_t z;
    uint8_t facing;  // low nibble
    uint8_t flag;
    uint8_t timed;
    uint8_t guard;   // a zone of k_guard_zones, 0 none
};
static_assert(sizeof(CartSwitch) == 6);
const CartSwitch k_cart_switches[] = {
    {83, 31, 7, 94, 1, 1},  {74, 34, 7, 95, 1, 2}, {80, 26, 7, 96, 0, 0}, {92, 16, 7, 97, 0, 0},
    {85, 7, 7, 98, 0, 3},   {72, 13, 7, 99, 0, 0}, {70, 10, 7, 100, 0, 0}, {70, 8, 7, 101, 0, 0},
};
// Entry 0 is a filler, because guard 0 means no zone; the others are reached by the guard number
// directly.
const AreaTileBox k_guard_zones[] = {{0, 0, 0, 0}, {78, 29, 2, 2}, {72, 29, 2, 2}, {88, 10, 2, 2}};

void redraw_map() { g_map_redraw = k_map_redraw_cells; }

// Positions carry 16 fraction bits, so 0x558000 is the middle of tile 85.
int32_t tile(int32_t p) { return p >> 16; }
// Reduces the half-cell offset to its sign, -1, 0 or 1, so that adding it to a tile gives the
// neighbouring whole tile.
int cell_dx(uint8_t facing) { return (g_facing_half_cells[facing & 7][0] > 0) - (g_facing_half_cells[facing & 7][0] < 0); }
int cell_dz(uint8_t facing) { return (g_facing_half_cells[facing & 7][1] > 0) - (g_facing_half_cells[facing & 7][1] < 0); }


// A cell with code 137 lets the cart through even where the general path test says blocked. The
// grid is read only after that test has failed the path.
bool area_140_cart_blocked(int32_t nx, int32_t nz) {
    return fld_is_actor_path_blocked(g_current_field_actor) &&
           fld_read_attr_grid(static_cast<int16_t>(nx), static_cast<int16_t>(nz)) != k_open_cart_cell;
}

// ---- area 141 ----

constexpr uint8_t k_routine_52 = 52;
constexpr uint16_t k_waiting_frames = 450;
// At the rate by which 450 frames make fifteen seconds, this is two seconds. It must stay above 0,
// since the routine decrements before it tests.
constexpr uint16_t k_gate_open_frames = 60;

// A straight run of map cells and the two attribute codes it can carry. Without bit 7 the run goes
// along z.
struct CellLine {
    uint8_t x;
    uint8_t z;
    uint8_t length;  // bit 7: along x
    uint8_t first;
    uint8_t second;
};
static_assert(sizeof(CellLine) == 5);
constexpr uint8_t k_along_x = 0x80;
const CellLine k_cell_lines[AREA_141_CELL_LINE_COUNT] = {
    {60, 9, 4, 0, 192},  {61, 9, 4, 0, 161},                              // gate A
    {55, 49, 4, 16, 0},  {56, 49, 4, 16, 0},                              // gate B
    {63, 41, k_along_x | 4, 16, 0}, {63, 41, k_along_x | 4, 16, 0},       // gate C
    {63, 59, k_along_x | 4, 16, 0}, {63, 60, k_along_x | 4, 16, 0},       // gate D
    {9, 47, k_along_x | 4, 16, 0},                                        // line E
};

// A set flag means open, which is the second code, hence the negation.
void gate_by_flag(uint8_t gate, uint8_t flag) {
    area_141_set_gate(gate, !sys_test_flag(g_global_flags, flag));
}

// Fade-out and fade-in of a person, byte 4 of the object.
void fade_out_start();
// Moves the person and darkens it by one step per call, and repeats the callout until the colour
// is reached. It then hides the object and puts the state back to 0, so that a later fade starts
// from its first routine. The semi-transparent flag and blend mode stay set; area_141_callout_00
// takes them off.
void fade_out_step() {
    ObjectHead* o = g_current_object;
    o->x = fx_wrap_add(o->x, o->velocity_x);
    o->z = fx_wrap_add(o->z, o->velocity_z);
    if (area_fade_colour_bytes(*o, -128, -2)) {
        o->flags |= OBJ_HIDDEN;
        o->sub_sub_state = 0;
        return;
    }
    area_callout_repeat();
}
void fade_out_start() {
    ObjectHead* o = g_current_object;
    o->flags |= OBJ_SEMI_TRANSPARENT;
    // As a signed byte 196 is -60, which is 68 above the end value of -128: 34 steps of 2.
    o->colour_r = o->colour_g = o->colour_b = 196;
    o->blend_mode = 1;
    o->sub_sub_state = 1;
    // The first step belongs to the same call, so no frame passes with the colour set and the
    // person standing still.
    fade_out_step();
}
// The counterpart of the fade-out. At the end it also drops the blending and zeroes the colour, so
// the person is drawn as an ordinary opaque object.
void fade_in_step() {
    ObjectHead* o = g_current_object;
    o->x = fx_wrap_add(o->x, o->velocity_x);
    o->z = fx_wrap_add(o->z, o->velocity_z);
    if (area_fade_colour_bytes(*o, -64, 4)) {
        o->flags &= ~OBJ_SEMI_TRANSPARENT;
        o->blend_mode = 0;
        o->colour_r = o->colour_g = o->colour_b = 0;
        o->sub_sub_state = 0;
        return;
    }
    area_callout_repeat();
}
void fade_in_start() {
    ObjectHead* o = g_current_object;
    o->flags = static_cast<uint8_t>((o->flags | OBJ_SEMI_TRANSPARENT) & ~OBJ_HIDDEN);
    o->blend_mode = 1;
    // 128 is -128 as a signed byte, the value the fade-out ends on. Up to -64 it takes 16 steps of
    // 4, about half as long as fading out.
    o->colour_r = o->colour_g = o->colour_b = 128;
    o->sub_sub_state = 1;
    fade_in_step();
}
// Indexed by the object's byte 4, sub_sub_state: 0 starts the fade and 1 continues it.
const AreaRoutine k_fade_out[] = {fade_out_start, fade_out_step};
const AreaRoutine k_fade_in[] = {fade_in_start, fade_in_step};

// The story spawners: each actor's placement record from the table, of the creator's kind and
// whole; null (with a line once per record) for one missing or damaged.
const uint8_t* spawn_record(uint16_t number, uint8_t kind) {
    // Static, so a bad record is reported once per run of the program, not once per visit.
    static bool said[AREA_141_RECORD_COUNT];
    uint32_t length = 0;
    const uint8_t* r = area_object_record(141, number, &length);
    // The high four bits of the first byte give the record's kind. The length is checked too, so
    // that a creator doesn't read past the end of a short record.
    if (r && (r[0] >> 4) == kind && length >= k_placement_record_lengths[kind]) return r;
    // The bound protects the array above; a number beyond it returns null without a line.
    if (number < AREA_141_RECORD_COUNT && !said[number]) {
        said[number] = true;
        std::fprintf(stderr, "tarn: area 141: placement record %d %s, nothing created\n", number,
                     r ? "is not a whole record of its kind" : "is not in the table");
    }
    return nullptr;
}

// These values are compared with the kind in the record and also select the creator function.
constexpr uint8_t k_kind_sprite = 0;
constexpr uint8_t k_kind_party_model = 6;
constexpr uint8_t k_no_animation = 255;

// Creates `count` (1 or 2) actors from records `first`.. with `creator`, all or none; then
// starts the given animations.
void spawn_actors(uint16_t first, uint8_t count, uint8_t kind, const uint8_t (&animations)[2]) {
    const PlacementCreatorFn creator = kind == k_kind_sprite ? fld_create_sprite_actor : fld_create_party_model_actor;
    const uint8_t* records[2] = {};
    // All records are checked before a slot is taken, so a bad second record leaves nothing to
    // undo.
    for (uint8_t i = 0; i < count; i++)
        if (!(records[i] = spawn_record(static_cast<uint16_t>(first + i), kind))) return;
    uint8_t slots[2] = {ACTOR_NONE, ACTOR_NONE};
    for (uint8_t i = 0; i < count; i++) {
        slots[i] = fld_find_free_actor();
        if (slots[i] >= FIELD_ACTOR_COUNT) {
            // The second search failed, so the first slot, only reserved so far, is given back.
            if (i == 1) g_field_actors[slots[0]].head.flags = 0;
            return;
        }
        // Marks the slot as taken at once; otherwise the search for the second actor could return
        // the same one.
        g_field_actors[slots[i]].head.flags = OBJ_ACTIVE;
    }
    for (uint8_t i = 0; i < count; i++) {
        FieldActor* made = fld_create_actor_in_slot(slots[i], creator, records[i]);
        if (!made || animations[i] == k_no_animation) continue;
        // The animation call works on the current actor, so the new one is put in its place for
        // that call and the caller's is restored after it.
        ObjectHead* const object = g_current_object;
        FieldActor* const actor = g_current_field_actor;
        g_current_object = &made->head;
        g_current_field_actor = made;
        fld_set_animation_at(animations[i], 0);
        g_current_object = object;
        g_current_field_actor = actor;
    }
}

}  // namespace

// ---- area 140 ----

void area_140_choice_00() {
    // Answer 0 leads on to message 4. Answer 1 closes the talk and starts steering with the player
    // locked, which state 0 of the routine releases. Other answers just close the talk.
    if (g_message_choice == 0) {
        g_message_id = 4;
        return;
    }
    g_message_id = MESSAGE_NONE;
    if (g_message_choice == 1) {
        fld_lock_player();
        area_start_routine(k_routine_41, 0, 0);
    }
}

void area_140_callout_00() {
    area_end_npc_behaviour();
    const uint8_t leader = area_leader_character();
    // Only characters 5 to 7 as leader get further; for others the behaviour has ended and nothing
    // else changes.
    if (leader < 5 || leader > 7) return;
    sys_set_flag(g_global_flags, 84);
    fld_cell_state_on(2, 7);
    if (g_current_object) g_current_object->flags &= ~OBJ_ACTIVE;
}

// Makes the cart follow the leader: it copies the leader's facing, then moves or stands as the
// leader does. The tile ahead is worked out once and serves both the movement test and the switch
// press.
void area_140_steer_cart() {
    ObjectHead* cart = g_current_object;
    if (!sys_test_flag(g_global_flags, k_steering_flag) || !cart) {
        area_callout_advance(4);
        return;
    }
    const PartyActor& leader = g_party_actors[0];
    const uint8_t facing = leader.head.facing & 7;
    // Only the low three bits are the direction; the upper bits of the byte are kept.
    cart->facing = static_cast<uint8_t>((cart->facing & ~7) | facing);
    const int32_t nx = tile(cart->x) + cell_dx(facing), nz = tile(cart->z) + cell_dz(facing);
    if (leader.head.step_frames == 0 || leader.walk.action != PARTY_ACTION_WALK) {
        fld_choose_actor_animation(facing);
    } else if (!area_140_cart_blocked(nx, nz) && nx >= 68 && nx <= 80 && nz >= 6 && nz <= 16) {
        area_script_steps(facing, 2);
    }
    // Fixes the cart's facing and animation for the press, then passes the tile ahead to the same
    // hook that the area's table names. This way returns without the advance the other ways make.
    if (g_pad1.pressed & g_button_map[k_information_button]) {
        if (g_script_context) g_script_context->flags |= SCRIPT_ANIM_BY_SCRIPT;
        cart->behaviour_flags |= ACTOR_FACING_FIXED;
        const CartAnimation& a = k_cart_animations[(facing >> 1) & 3];
        fld_set_animation(a.animation);
        cart->variant = a.mirror;
        area_140_action_hook(nx, nz);
        return;
    }
    area_callout_advance(4);
}

// Three ways in: state 0 starts steering, 5 ends it and 10 shows the refusal of a guarded switch.
// State 2 is the resting state, to which 1 and 11 lead; 5, 6 and 7 run down to the end.
void area_140_event_routine_41() {
    ObjectHead& leader = g_party_actors[0].head;
    switch (g_event_routine_state) {
    case 0:
        fld_unlock_player();
        fld_run_cast_script(0);
        g_player_flags |= k_steering_player_bits;
        leader.model_flag = 1;
        sys_set_flag(g_global_flags, k_steering_flag);
        g_event_routine_state = 1;
        return;
    case 1:
        if (g_camera_offset_z < k_cart_camera_z) {
            g_camera_offset_z = static_cast<int16_t>(std::min<int>(g_camera_offset_z + k_camera_z_step, k_cart_camera_z));
            redraw_map();
        }
        // Tested after the step, so the call that reaches 1664 also moves on, as does a camera
        // that is already there.
        if (g_camera_offset_z >= k_cart_camera_z) g_event_routine_state = 2;
        return;
    case 2:
        // The pad is turned only while no mode is requested, so a message or another mode gets the
        // directions as pressed. Only the held buttons are rewritten, not the newly pressed ones.
        if (g_mode_request == REQUEST_NONE)
            g_pad1.now = static_cast<uint16_t>((g_pad1.now & ~k_direction_bits) |
                                               k_cart_directions[(g_pad1.now >> 12) & 15] << 12);
        return;
    case 5:
        g_script_scratch[3] = 1;
        g_event_routine_state = 6;
        return;
    case 6:
        // Locked again on each call while the camera returns, so the player can't move before
        // state 7 has undone the steering setup.
        fld_lock_player();
        if (g_camera_offset_z > 0) {
            g_camera_offset_z = static_cast<int16_t>(std::max(g_camera_offset_z - k_camera_z_step, 0));
            redraw_map();
        }
        if (g_camera_offset_z <= 0) g_event_routine_state = 7;
        return;
    case 7:
        // Takes back what state 0 set: the player bits, the leader's model flag and the steering
        // flag. Something added to state 0 needs its reverse here.
        fld_unlock_player();
        g_player_flags &= static_cast<uint16_t>(~k_steering_player_bits);
        leader.model_flag = 0;
        sys_clear_flag(g_global_flags, k_steering_flag);
        fld_reset_encounter_steps(0);
        g_event_routine = 0;
        g_event_routine_state = 0;
        return;
    case 10:
        sys_show_area_message(1);
        g_mode_request = REQUEST_MESSAGE;
        g_event_routine_state = 11;
        return;
    case 11:
        // Steering goes on after the message: the mode's flags and camera stay for its own end.
        if (g_mode_request == REQUEST_MESSAGE) return;
        fld_unlock_player();
        g_event_routine_state = 2;
        return;
    default: return;
    }
}

// Ends steering when the position is exactly the middle of column 85 in row 10 or 11. It only
// moves the state, which relies on routine 41 still running; the steering flag stands for that.
// The return is 0 even when it acts.
int8_t area_140_step_trigger(int32_t x, int32_t z) {
    if (g_area_entry_zone != 0 || !sys_test_flag(g_global_flags, k_steering_flag)) return 0;
    if (x != 0x558000 || (tile(z) != 10 && tile(z) != 11)) return 0;
    fld_lock_player();
    g_event_routine_state = 5;
    return 0;
}

// The same ending reached through an object. It too sets only the state, so routine 41 must be the
// one running.
int8_t area_140_object_handler_18(FieldActor*, uint8_t*) {
    fld_lock_player();
    g_event_routine_state = 5;
    return 0;
}

int8_t area_140_action_hook(int32_t tile_x, int32_t tile_z) {
    const CartSwitch* s = area_find_switch(k_cart_switches, tile_x, tile_z);
    // A switch whose flag is set can't be pressed again; a timed one becomes free when its effect
    // clears the flag.
    if (!s || sys_test_flag(g_global_flags, s->flag)) return 0;
    if (s->guard) {
        const AreaTileBox& zone = k_guard_zones[s->guard];
        // A result of 0 or more means that a party member is in the zone or about to end there.
        // The press is then refused with routine 41's message, before the flag or cell is touched.
        if (area_find_party_end_point([&zone](const PartyActor&, int32_t x, int32_t z) {
                return area_tile_in_box(x, z, zone);
            }) >= 0) {
            fld_lock_player();
            area_start_routine(k_routine_41, 10, 0);
            return 0;
        }
    }
    sys_set_flag(g_global_flags, s->flag);
    fld_cell_state_on(tile_x, tile_z);
    if (s->timed) {
        // The effect keeps the tile in its position and the flag number in its kind field, and
        // kind 113 reads them back from there. If no effect can be made, the flag simply stays
        // set.
        if (EffectObject* e = fx_spawn_effect(k_kind_switch_timer)) {
            e->x = tile_x << 16;
            e->z = tile_z << 16;
            e->kind = s->flag;
        }
    }
    sys_play_sound_effect(k_switch_sound);
    return 1;
}

// Mode 0 loads the count, mode 1 runs it down and mode 2 clears the switch's flag and removes the
// effect. 210 frames are seven seconds at thirty a second.
void area_140_run_kind113() {
    EffectObject& o = *g_current_object;
    switch (o.mode) {
    case 0:
        o.step_frames = k_switch_timer_frames;
        o.mode = 1;
        return;
    case 1:
        o.step_frames--;
        // A requested area change cuts the count short, since the effect is what clears the flag.
        if (o.step_frames == 0 || g_mode_request == REQUEST_AREA_CHANGE) o.mode = 2;
        return;
    case 2:
        sys_clear_flag(g_global_flags, o.kind);
        fld_cell_state_on(o.x >> 16, o.z >> 16);
        fld_deactivate_current();
        return;
    default: return;
    }
}

// ---- area 141 ----

void area_141_set_cell_line(uint8_t line, bool first) {
    if (line >= AREA_141_CELL_LINE_COUNT) return;
    const CellLine& l = k_cell_lines[line];
    const uint8_t code = first ? l.first : l.second;
    const int n = l.length & 0x7F;
    for (int i = 0; i < n; i++) {
        const int x = l.x + ((l.length & k_along_x) ? i : 0);
        const int z = l.z + ((l.length & k_along_x) ? 0 : i);
        fld_set_attr_grid(static_cast<int16_t>(x), static_cast<int16_t>(z), code);
    }
}

// Passing true writes the first codes and false the second. Line E is a single line, so it is
// handled before the rule of two lines per gate; other numbers above gate D do nothing.
void area_141_set_gate(uint8_t gate, bool first) {
    if (gate == AREA_141_LINE_E) {
        area_141_set_cell_line(AREA_141_CELL_LINE_COUNT - 1, first);
        return;
    }
    if (gate > AREA_141_GATE_D) return;
    area_141_set_cell_line(static_cast<uint8_t>(gate * 2), first);
    area_141_set_cell_line(static_cast<uint8_t>(gate * 2 + 1), first);
}

// Flag 125 records that the question was answered, whichever the answer. Only answer 0 locks the
// player, opens line E and starts routine 52 at state 50, which waits for a script's signal.
void area_141_choice_00() {
    sys_set_flag(g_global_flags, 125);
    if (g_message_choice != 0) {
        g_message_id = 6;
        return;
    }
    fld_lock_player();
    fld_start_view_script(3);
    area_141_set_gate(AREA_141_LINE_E, false);
    area_start_routine(k_routine_52, 50, 0);
    g_message_id = 5;
}

// Makes a person opaque again at once, without the steps of a fade. It doesn't clear the hidden
// flag.
void area_141_callout_00() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    o->flags &= ~OBJ_SEMI_TRANSPARENT;
    o->blend_mode = 0;
    o->colour_r = o->colour_g = o->colour_b = 0;
    sys_stop_object_palette_effects(o);
}

void area_141_callout_01() {
    ObjectHead* o = g_current_object;
    MoveScriptState* s = g_script_context;
    if (!o || !s) return;
    // The distance to column 69 in half cells: from x 0x470000 it is 0x20000 >> 15 = 4 steps. At 0
    // no step may be started, hence the return below.
    const int d = fx_wrap_sub(o->x, 0x450000) >> 15;
    if (d == 0) return;
    s->steps_left = static_cast<uint8_t>(std::abs(d));
    o->facing = static_cast<uint8_t>((o->facing & ~7) | 7);
    // The view actor isn't moved by the ordinary script step, so it has its own call.
    if (o == &g_view_actor.head) fld_view_step(7);
    else fld_begin_script_step(s, 7);
}

// The 4 is the offset of the state byte in the object, by which the table's routine is chosen.
void area_141_callout_02() {
    if (g_current_object) area_dispatch_local(k_fade_out, 4);
}
void area_141_callout_03() {
    if (g_current_object) area_dispatch_local(k_fade_in, 4);
}

// Gate A and line E go back to their first codes on each arrival in their zone. The gates of zone
// 1 are rebuilt from flags 122 to 124, so one that was opened stays open.
void area_141_entry() {
    switch (g_area_entry_zone) {
    case 0: area_141_set_gate(AREA_141_GATE_A, true); return;
    case 1:
        // An open gate shows its second codes.
        area_141_set_gate(AREA_141_GATE_B, !sys_test_flag(g_global_flags, 122));
        gate_by_flag(AREA_141_GATE_C, 123);
        gate_by_flag(AREA_141_GATE_D, 124);
        return;
    case 2: area_141_set_gate(AREA_141_LINE_E, true); return;
    default: return;
    }
}

// The talk id selects the event: 0xC000 opens gate A directly, 0xC001 restores the party and
// starts routine 52 at state 0, and 0xC002 starts the waiting test at state 10.
int8_t area_141_object_handler_57(FieldActor* actor, uint8_t*) {
    if (!actor) return 0;
    switch (actor->script.talk_id) {
    case 0xC000: area_141_set_gate(AREA_141_GATE_A, false); break;
    case 0xC001:
        fld_lock_player();
        fld_restore_party_records();
        area_start_routine(k_routine_52, 0, 0);
        break;
    case 0xC002:
        fld_lock_player();
        area_start_routine(k_routine_52, 10, 0);
        break;
    default: break;
    }
    return 0;
}

// The levers stand at (64, 46) for gate C and (64, 55) for gate D, and the leader must face 7. The
// lock taken here is released by state 20 of the routine.
int8_t area_141_action_hook(int32_t tile_x, int32_t tile_z) {
    if (tile_x != 64 || (tile_z != 46 && tile_z != 55) || area_leader_facing() != 7) return 0;
    area_start_routine(k_routine_52, tile_z == 46 ? 30 : 40, 0);
    fld_lock_player();
    return 1;
}

// One routine serves several events, each with its own first state: 0, 10, 30, 40 or 50. The
// waiting test and both levers end in state 20, which unlocks the player. In the test a button
// press goes straight there, with gate B unopened.
void area_141_event_routine_52() {
    uint16_t& timer = g_event_routine_timer;
    const bool message_open = g_mode_request == REQUEST_MESSAGE;
    switch (g_event_routine_state) {
    case 0:
        if (message_open) return;
        fld_unlock_player();
        fld_run_cast_script(5);
        g_event_routine = 0;
        g_event_routine_state = 0;
        return;
    case 10:
        sys_show_area_message(3);
        g_player_flags |= 7;
        g_mode_request = REQUEST_MESSAGE;
        timer = 0;
        g_event_routine_state = 11;
        return;
    case 11:
        if (!message_open) g_event_routine_state = 12;
        return;
    case 12:
        // Fifteen seconds without a button pressed.
        if (++timer >= k_waiting_frames) g_event_routine_state = 13;
        else if (g_pad1.pressed) g_event_routine_state = 20;
        return;
    case 13:
        if (message_open) return;
        sys_show_area_message(4);
        g_mode_request = REQUEST_MESSAGE;
        fld_start_view_script(2);
        g_event_routine_state = 14;
        return;
    case 14:
        // Waits for the view script started in state 13 to report 1, so that the gate opens while
        // it is in view.
        if (g_script_scratch[0] != 1) return;
        sys_set_flag(g_global_flags, 122);
        area_141_set_gate(AREA_141_GATE_B, false);
        timer = k_gate_open_frames;
        g_event_routine_state = 15;
        return;
    case 15:
        if (--timer != 0) return;
        // Sends the view back to the leader; state 16 holds the player until the scrolling has
        // ended.
        g_view_target_x = g_party_actors[0].head.x;
        g_view_target_z = g_party_actors[0].head.z;
        g_event_routine_state = 16;
        return;
    case 16:
        if (g_view_scrolling) return;
        g_message_flags |= 0x80;
        g_event_routine_state = 20;
        return;
    case 20:
        fld_unlock_player();
        // Removes the three low bits that state 10 set. The levers pass here too, where clearing
        // them does no harm.
        g_player_flags &= 0xFFF8;
        g_event_routine = 0;
        g_event_routine_state = 0;
        return;
    case 30:
    case 40: {
        const uint8_t flag = g_event_routine_state == 30 ? 123 : 124;
        // A lever already used has nothing to open, so the routine only releases the player.
        if (sys_test_flag(g_global_flags, flag)) {
            g_event_routine_state = 20;
            return;
        }
        sys_set_flag(g_global_flags, flag);
        area_141_set_gate(g_event_routine_state == 30 ? AREA_141_GATE_C : AREA_141_GATE_D, false);
        timer = k_gate_open_frames;
        // Flag and gate are both chosen from the state, so it is changed last: 30 becomes 31 and
        // 40 becomes 41.
        g_event_routine_state = static_cast<int8_t>(g_event_routine_state + 1);
        return;
    }
    case 31:
    case 41:
        if (--timer == 0) g_event_routine_state = 20;
        return;
    case 50:
        if (g_script_scratch[0] != 1) return;
        g_area_effect_state = 1;
        timer = k_gate_open_frames;
        g_event_routine_state = 51;
        return;
    case 51:
        if (--timer != 0) return;
        // The player stays locked for the scene that follows.
        g_event_routine = 0;
        g_event_routine_state = 0;
        // Raises the signal from 1 to 2, which tells the waiting script that the pause is over.
        g_script_scratch[0]++;
        return;
    default: return;
    }
}

// The five spawners share out records 0 to 7 without overlap. Where the count is 1, the second
// animation is only a filler.
void area_141_spawn_objects_1() { spawn_actors(0, 2, k_kind_party_model, {107, 88}); }
void area_141_spawn_objects_2() { spawn_actors(2, 1, k_kind_party_model, {3, k_no_animation}); }
void area_141_spawn_objects_3() { spawn_actors(3, 2, k_kind_party_model, {k_no_animation, k_no_animation}); }
void area_141_spawn_objects_4() { spawn_actors(5, 2, k_kind_sprite, {k_no_animation, k_no_animation}); }
void area_141_spawn_objects_5() { spawn_actors(7, 1, k_kind_sprite, {k_no_animation, k_no_animation}); }

namespace {

const AreaRoutine k_140_choices[] = {area_140_choice_00};
// The positions are the numbers the area's data uses; steering the cart is callout 1.
const AreaRoutine k_140_callouts[] = {area_140_callout_00, area_140_steer_cart};
const AreaRoutine k_141_choices[] = {area_141_choice_00, area_choice_offer_services};
const AreaRoutine k_141_callouts[] = {area_141_callout_00, area_141_callout_01, area_141_callout_02,
                                      area_141_callout_03};

}  // namespace

// Filled by position, so the empty places must stay: area 140 has no entry hook, and area 141 has
// one but no step trigger.
const AreaCodeTables g_area_140_code = {k_140_choices,        area_count(k_140_choices), k_140_callouts,
                                        area_count(k_140_callouts), nullptr, area_140_step_trigger,
                                        nullptr,              area_140_action_hook};
const AreaCodeTables g_area_141_code = {k_141_choices,        area_count(k_141_choices), k_141_callouts,
                                        area_count(k_141_callouts), area_141_entry, nullptr,
                                        nullptr,              area_141_action_hook};
