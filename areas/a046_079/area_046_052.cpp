// Areas 46 to 52: the gate trigger of area 46, area 47's fixed view, area 48's lamp counter and
// its walks, area 49's switches and balloons, the teacher of area 50, area 51's map command and
// scripted members, and area 52's blocks that take the cells they stand on.
#include "areas/a046_079/area_046_052.h"

#include <iterator>

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "battle/flow/battle_state.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/area_tables.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/object_queries.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "menus/menus.h"

// Gives seven areas their own behaviour through triggers, script callouts, choice answers and
// event routines, most of them reached through the tables at the end. In area 48 the lamp counter
// links the callouts that raise and clear it with the walks and script choices that read it. In
// area 52 a switch press starts routine 15, which writes the kind of movement into scratch byte 3;
// the block callouts read that byte and hold still while it is zero. A block has to take its cells
// before a callout moves it, because moving restores attributes saved at that time.
uint8_t g_area_lamp_counter;

namespace {

// Object positions and heights are fixed point with 16 fraction bits, so whole height units are
// multiplied by this before they go into an object's height.
constexpr int32_t k_height_unit = 0x10000;

// ---- area 46 ----
constexpr uint8_t k_gate_key_46 = 4;
constexpr uint8_t k_gate_routine_46 = 11;
constexpr int8_t k_gate_module_46 = 8;  // from this module on the routine starts later
constexpr uint8_t k_switch_flags[] = {109, 110, 111, 112};
constexpr uint8_t k_all_switches = 113;

// ---- area 48 ----
constexpr uint8_t k_lamp_max_48 = 8;
constexpr uint8_t k_lamp_record_48 = 1;  // the character record whose leader lights the lamps
constexpr uint8_t k_lamp_flag_48 = 13;
constexpr int32_t k_walk_height_48 = 1152;
constexpr uint8_t k_lamp_routine_48 = 3;

// ---- area 49 ----
const uint16_t k_049_answers_a[] = {179, 180};
const uint16_t k_049_answers_b[] = {181, 182};
const AreaSwitch k_049_switches[] = {{9, 61, 1, 2},  {28, 58, 1, 2}, {4, 37, 7, 2},  {59, 52, 7, 2}, {46, 23, 7, 2},
                                     {27, 35, 1, 3}, {31, 41, 7, 3}, {33, 11, 1, 3}, {73, 54, 1, 3}};
const int8_t k_049_heights[] = {0, 0, 40, 0, 40, 38, 18, 32, 32, 0, 0};
// The open and close lists of a gate name the same cells and differ in the codes written, so a
// cell added to one belongs in the other as well.
const AreaCellCode k_049_open_a[] = {{41, 91, 0}, {42, 91, 0}, {43, 91, 0}, {41, 92, 0}, {42, 92, 0}, {43, 92, 0}};
const AreaCellCode k_049_close_a[] = {{41, 91, 192}, {42, 91, 192}, {43, 91, 192},
                                      {41, 92, 161}, {42, 92, 161}, {43, 92, 161}};
const AreaCellCode k_049_open_b[] = {{11, 85, 0}, {12, 85, 0}};
const AreaCellCode k_049_close_b[] = {{11, 85, 192}, {12, 85, 192}};
const AreaCellCode k_049_open_c[] = {{77, 34, 0}, {78, 34, 0}, {77, 35, 0}, {78, 35, 0},
                                     {77, 36, 0}, {78, 36, 0}, {77, 37, 0}, {78, 37, 0}};

// ---- area 50 ----
constexpr uint8_t k_teacher_50 = 4;
constexpr uint8_t k_teacher_battles_50 = 30;
const AreaCellCode k_050_cells[] = {{8, 37, 16}, {8, 38, 16}, {8, 39, 16}, {8, 40, 16}};

// ---- area 51 ----
constexpr uint8_t k_module_51 = 14;
constexpr uint8_t k_map_command_51 = 0x81;
constexpr uint32_t k_map_value_51 = 0x04214E73;
constexpr uint16_t k_field_no_scripted_51 = 0x1000;
constexpr uint8_t k_actors_back_51 = 10;

// ---- area 52 ----
constexpr int8_t k_block_step = 16;
constexpr uint8_t k_block_attribute = 17;
constexpr uint8_t k_block_routine = 15;
// These are cell centres in fixed point: 104.5, 102.5 and 133.5. They are compared for equality,
// so each has to be a position the block really comes to rest on.
constexpr int32_t k_slide_stop_3 = 0x688000;
constexpr int32_t k_slide_stop_4 = 0x668000;
constexpr int32_t k_slide_end = 0x858000;
struct BlockSwitch {
    uint8_t x;
    uint8_t z;
    uint8_t facing;
    uint8_t flag;
    // The state routine 15 starts in. Divided by 20 it gives the run number, which selects the
    // flag and movement there.
    uint8_t entry_state;
};
// The flag of each row must agree with k_run_flags in routine 15 for its entry state, because the
// routine clears that flag when the run ends. State 20, for example, is run 1 and flag 38. The
// first two rows are two places to press for the same run.
const BlockSwitch k_052_switches[] = {{19, 21, 1, 36, 0}, {9, 32, 1, 36, 0}, {132, 16, 7, 38, 20}, {132, 19, 7, 37, 40}};
const AreaTileBox k_052_box_first = {17, 12, 2, 19};
const AreaTileBox k_052_box_other = {102, 17, 33, 2};

bool leader_lights_lamps() {
    // The id is range checked before it indexes the slot table, so a leader id outside the table
    // counts as not lighting lamps.
    const uint8_t id = area_leader_character();
    return id < CHARACTER_ID_COUNT && g_character_slot_of_id[id] == k_lamp_record_48;
}

// Area 48's walks: the lamps lit decide how far.
void lamp_walk(uint8_t facing) {
    ObjectHead* o = g_current_object;
    if (!o) return;
    // Four steps for each lit lamp: 3 lamps give 12, and the cap of 8 gives 32, well within a
    // byte. With no lamps lit no step begins, but the height below is still set.
    const uint8_t count = static_cast<uint8_t>(g_area_lamp_counter * 4);
    if (count != 0) {
        // The view actor has its own script state and step function, while other objects walk
        // through the current script context. With neither, no step begins.
        if (o == &g_view_actor.head) {
            g_view_actor.script.steps_left = count;
            fld_view_step(facing);
            g_view_actor.script.flags |= SCRIPT_ANIM_BY_SCRIPT;
            g_view_height_step = 0;
        } else if (MoveScriptState* s = g_script_context) {
            // Replaces the low three bits, which hold the direction, and keeps the upper bits of
            // the facing byte.
            o->facing = static_cast<uint8_t>((o->facing & ~7) | facing);
            s->steps_left = count;
            fld_begin_script_step(s, facing);
            s->flags |= SCRIPT_KEEP_HEIGHT;
        }
    }
    // Done for zero lamps too, so the object is held at the walk height whether or not it moves.
    o->vertical_velocity = 0;
    o->height = k_walk_height_48 * k_height_unit;
}

void start_lamp_routine(uint8_t param) {
    fld_lock_player();
    area_start_routine(k_lamp_routine_48, 0, param);
}

void member_is_4(uint8_t slot, uint8_t byte) {
    // Writes 1 on a match and leaves the byte alone otherwise, so an earlier 1 stays until
    // something else clears it.
    if (g_party_members[slot] == 4) g_script_scratch[byte] = 1;
}

void leader_6_scene(uint8_t substep) {
    // Comes before the leader test so that the NPC's behaviour ends even when the scene does not
    // start.
    area_end_npc_behaviour();
    if (area_leader_character() != 6) return;
    fld_lock_player();
    g_scene_step = 4;
    g_scene_substep = substep;
}

// ---- area 52's cells ----

FieldActor* block() { return g_current_field_actor; }
// The actor's home coordinates serve as storage here, so a block has no usable home position once
// it has taken its cells. Word A keeps the attributes of row z and word B those of row z + 1, with
// the left column in byte 0 and the right in byte 1. Left 3 and right 5 in the upper row make A
// 0x0503.
uint32_t& word_a(FieldActor& b) { return reinterpret_cast<uint32_t&>(b.home_x); }
uint32_t& word_b(FieldActor& b) { return reinterpret_cast<uint32_t&>(b.home_z); }

// A block stands half a cell past its first cell, and taking that half off before the shift gives
// the cell itself: x 0x118000 becomes 17. The other three cells follow at + 1 in x and z.
void first_cell(const ObjectHead& o, int16_t* x, int16_t* z) {
    *x = static_cast<int16_t>((o.x - 0x8000) >> 16);
    *z = static_cast<int16_t>((o.z - 0x8000) >> 16);
}

// Takes one cell, its old attribute saved into byte `byte` of `word`.
void take_cell(int16_t x, int16_t z, uint32_t& word, int byte) {
    fld_set_height_step(x, z, k_block_step);
    // The old attribute is read before the block's own code replaces it. It is ORed in, so the
    // target byte must already be zero; callers clear or shift the word first.
    word |= static_cast<uint32_t>(fld_read_attr_grid(x, z)) << (8 * byte);
    fld_set_attr_grid(x, z, k_block_attribute);
}
// Puts the saved attribute back but sets the height step to 0, since the earlier step is not
// saved. The byte stays in the word, so the caller has to shift or clear it before using it again.
void give_cell(int16_t x, int16_t z, uint32_t word, int byte) {
    fld_set_height_step(x, z, 0);
    fld_set_attr_grid(x, z, static_cast<uint8_t>(word >> (8 * byte)));
}
// A column of the block (both rows) into byte `byte` of A and B.
void take_column(FieldActor& b, int16_t x, int16_t z, int byte) {
    take_cell(x, z, word_a(b), byte);
    take_cell(x, static_cast<int16_t>(z + 1), word_b(b), byte);
}
void give_column(FieldActor& b, int16_t x, int16_t z, int byte) {
    give_cell(x, z, word_a(b), byte);
    give_cell(x, static_cast<int16_t>(z + 1), word_b(b), byte);
}
void take_all(FieldActor& b, int16_t x, int16_t z) {
    // Drops both words, so cells taken earlier must have been given back before this, or their
    // attributes are lost.
    word_a(b) = word_b(b) = 0;
    take_column(b, x, z, 0);
    take_column(b, static_cast<int16_t>(x + 1), z, 1);
}

// Turns the block and begins a scripted move of two steps. The current actor is used without a
// test, so callers check it first. Without a script context the block turns but does not move.
void block_step(uint8_t facing) {
    ObjectHead& o = block()->head;
    o.facing = static_cast<uint8_t>((o.facing & ~7) | facing);
    MoveScriptState* s = g_script_context;
    if (!s) return;
    s->steps_left = 2;
    fld_begin_script_step(s, facing);
}

void slide(int32_t stop_x) {
    int16_t x, z;
    // The cells are not used here; the call is made for its checks, which end this pass and repeat
    // the callout while scratch byte 3 is zero.
    if (!block() || !area_052_block_cells(&x, &z)) return;
    // Value 10 is the move to lower x. At the stop position nothing is released and the script is
    // not advanced, so the block keeps its cells.
    if (g_script_scratch[3] == 10 && block()->head.x != stop_x) {
        area_052_release_right_column();
        area_callout_advance(6);  // the script's next lines take the new left column and step
    } else if (g_script_scratch[3] == 20) {
        area_052_move_right();
        // The position is compared after the step has been started. At 133.5 the script skips
        // ahead and routine 15 leaves its countdown for state 45, where the end of the slide is
        // played out.
        if (block()->head.x == k_slide_end) {
            area_callout_advance(3);
            g_event_routine_state = 45;
        }
    }
}

void spawn_52(int32_t x, int32_t z, uint8_t owner) {
    AreaEffectSpawn spawn{};
    spawn.kind = 72;
    spawn.fields = AREA_FX_POSITION | AREA_FX_OWNER;
    spawn.x = x;
    spawn.z = z;
    // The effect's height takes the ground height times 256, not the 0x10000 scale used for object
    // heights.
    spawn.height = fld_ground_height(x, z) * 256;
    spawn.owner = owner;
    area_callout_spawn_effect(spawn, false);
}

// The second byte of model entry 0 (its row bias) is off while the blocks move. The loaded
// area data is writable; the record only hands it out as const.
void set_model_byte(uint8_t value) {
    // The byte is stored signed, so 255 becomes -1 and 0 turns the bias off. Nothing happens when
    // the model entry is not there.
    if (AreaModelEntry* m = fld_area_model(0)) m->row_bias = static_cast<int8_t>(value);
}

}  // namespace

// ---- area 46 ----

int8_t area_046_step_trigger(int32_t x, int32_t z) {
    const int32_t tile_x = x >> 16;
    // Fires on tiles 14 to 16 with z up to and including 33.5, and stays quiet once the key item
    // is held.
    if (z > 0x218000 || tile_x < 14 || tile_x > 16 || sys_has_key_item(k_gate_key_46)) return 0;
    fld_lock_player();
    g_script_scratch[1] = 1;
    area_start_routine(k_gate_routine_46, g_event_module >= k_gate_module_46 ? 10 : 0, 0);
    return 1;
}

int8_t area_046_object_handler_54(FieldActor*, uint8_t* global_flags) {
    return area_mark_switch(global_flags, 112, k_switch_flags, k_all_switches);
}

// ---- area 47 ----

void area_047_callout_00() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    // Object and view target are set to the same point, 18.0 by 36.0 in cells, so that the view
    // and its target agree when the map is set up again.
    o->x = g_view_target_x = 0x120000;
    o->z = g_view_target_z = 0x240000;
    fld_init_map();
    o->height = 4640 * k_height_unit;
    fld_set_view_height(4640);
    // As a signed 16-bit value this is -1162.
    g_view_tilt = static_cast<int16_t>(0xFB76);
    g_view_yaw = 248;
}
void area_047_callout_01() {
    AreaEffectSpawn spawn{};
    spawn.kind = 61;
    area_callout_spawn_effect(spawn, false);
}

// ---- area 48 ----

void area_048_entry() {
    if (g_area_entry_zone == 5) sys_play_sound_effect(524);
}
void area_048_choice_00() {
    area_choice_close();
    // The low bit alone decides. An odd choice frees the player and resets the scene, while an
    // even one leaves the scene running and marks byte 0 with 11.
    if (g_message_choice & 1) {
        g_script_scratch[0] = 1;
        fld_unlock_player();
        g_scene_step = 0;
        g_scene_substep = 0;
    } else {
        g_script_scratch[0] = 11;
        sys_play_sound_effect(517);
    }
}
void area_048_callout_00() {
    area_end_npc_behaviour();
    // A toggle, so a second call with the same leader undoes the first.
    if (leader_lights_lamps()) sys_toggle_flag(g_global_flags, k_lamp_flag_48);
}
void area_048_callout_01() {
    area_end_npc_behaviour();
    if (!leader_lights_lamps()) return;
    // Stops at 8, which also keeps the walk length bounded. The sound is played at the cap as
    // well.
    if (g_area_lamp_counter < k_lamp_max_48) g_area_lamp_counter++;
    sys_play_sound_effect(525);
}
void area_048_callout_02() { lamp_walk(5); }
void area_048_callout_03() { lamp_walk(1); }
void area_048_callout_04() {
    FieldActor* a = g_current_field_actor;
    if (!a) return;
    // Exactly 2, 6 and 8 lamps have scripts of their own, and other counts, such as 3 or 7, share
    // script 9. Routine 3 tests the same three counts for its cast script, so the two choices have
    // to change together.
    const uint8_t script = g_area_lamp_counter == 2 ? 6 : g_area_lamp_counter == 6 ? 7 : g_area_lamp_counter == 8 ? 8 : 9;
    a->script.script_index = script;
    // Sent to the restart value so that the new script does not go on from the old one's position.
    a->script.program_counter = AREA_SCRIPT_RESTART;
}
void area_048_callout_05() {
    g_area_lamp_counter = 0;
    fld_model_turn_state(&g_extra_actors[1]).busy |= 1;  // its steps keep the model's turn
}

// Runs one cast script and finishes in the same call. Parameter 0 gives cast 0, parameter 1
// depends on the lamps lit, and other values keep cast 2.
void area_048_event_routine_03() {
    uint8_t cast = 2;
    switch (g_event_routine_param) {
    case 0: cast = 0; break;
    case 1:
        cast = g_area_lamp_counter == 2 ? 6 : g_area_lamp_counter == 6 ? 7 : g_area_lamp_counter == 8 ? 1 : 8;
        break;
    default: break;
    }
    fld_run_cast_script(cast);
    area_finish_event_routine();
}

int8_t area_048_arrival_trigger(int32_t x, int32_t z) {
    // The exact z values are 5.5 and 10.5, the centres of the tiles just before rows 6 and 11, so
    // those two triggers also accept a leader standing there. At x 12.5 and z 5.5, tz is 5 but the
    // routine still starts with parameter 1. The result is 0 even when a routine was started.
    const int32_t tx = x >> 16, tz = z >> 16;
    if (tx == 23 && tz >= 13 && tz <= 14) start_lamp_routine(0);
    else if ((tz == 6 || z == 0x58000) && tx >= 12 && tx <= 13) start_lamp_routine(1);
    else if ((tz == 11 || z == 0xA8000) && tx >= 19 && tx <= 20) start_lamp_routine(2);
    return 0;
}

// ---- area 49 ----

void area_049_choice_00() {
    area_choice_message_table(k_049_answers_a);
    if (g_message_choice == 0) sys_set_flag(g_module_flags, 59);
}
void area_049_choice_01() { area_choice_message_table(k_049_answers_b); }

int8_t area_049_action_hook(int32_t tile_x, int32_t tile_z) {
    const AreaSwitch* s = area_find_switch(k_049_switches, tile_x, tile_z);
    return s ? area_press_switch(s->flag, 514) : 0;
}
int8_t area_049_step_trigger(int32_t x, int32_t) {
    // Needs x to be exactly 77.5, and acts only when the area was entered through zone 0.
    if (x == 0x4D8000 && g_area_entry_zone == 0) area_049_set_conveyor_flags();
    return 0;
}

void area_049_callout_00() { sys_set_flag(g_module_flags, 63); }
void area_049_callout_01() { area_callout_set_cells(k_049_open_a); }
void area_049_callout_02() { area_callout_set_cells(k_049_close_a); }
void area_049_callout_03() { member_is_4(1, 1); }
void area_049_callout_04() { member_is_4(2, 2); }
void area_049_callout_08() { area_balloon_over_member(0, 4, k_049_heights); }
void area_049_callout_09() { area_balloon_over_member(1, 4, k_049_heights); }
void area_049_callout_10() { area_balloon_over_member(2, 4, k_049_heights); }
void area_049_callout_11() { area_callout_set_cells(k_049_open_b); }
void area_049_callout_12() {
    // Another leader gets none of the closing: no effect, cell change or scene jump. The NPC's
    // behaviour ends in both cases.
    if (area_leader_character() == 5) {
        AreaEffectSpawn spawn{};
        spawn.kind = 108;
        area_callout_spawn_effect(spawn, false);
        sys_play_sound_effect(521);
        area_callout_set_cells(k_049_close_b);
        g_script_scratch[0] = 0;
        g_scene_step = 4;
        g_scene_substep = 30;
    }
    area_end_npc_behaviour();
}
void area_049_callout_17() { area_balloon_over_member(2, 3, k_049_heights); }
void area_049_callout_18() { area_callout_set_cells(k_049_open_c); }
void area_049_callout_19() { leader_6_scene(5); }
void area_049_callout_20() { leader_6_scene(6); }

// ---- area 50 ----

void area_050_choice_00() {
    // The first option needs 30 battles. With 29 it gives message 131 and counts as declined, just
    // as a refusal does with 132. When accepted, the apprentice state is left unchanged here.
    if (g_message_choice == 0 && g_teacher4_battle_count >= k_teacher_battles_50) {
        g_message_id = 130;
        return;
    }
    g_message_id = g_message_choice != 0 ? 132 : 131;
    g_apprentice_state = APPRENTICE_STATE_DECLINED;
}
void area_050_choice_03() { area_choice_teacher(MESSAGE_NONE, 132); }
void area_050_callout_00() { area_callout_set_cells(k_050_cells); }

int8_t area_050_object_handler_43(FieldActor*, uint8_t*) {
    fld_lock_player();
    area_start_routine(EVENT_ROUTINE_APPRENTICE, 0, k_teacher_50);
    return 0;
}

// ---- area 51 ----

void area_051_entry() {
    // Reads the block of module 14 directly, so the test does not depend on which module is
    // current. The map command is written while flag 19 is set and flag 20 is still clear.
    const uint8_t* flags = g_module_flag_blocks[k_module_51];
    if (!sys_test_flag(flags, 19) || sys_test_flag(flags, 20)) return;
    area_write_map_command(k_map_command_51, k_map_value_51);
}
void area_051_choice_00() { g_message_id = g_message_choice > 0 ? 1 : 20; }
void area_051_callout_00() {
    const ObjectHead* o = g_current_object;
    if (!o) return;
    const uint8_t slot = fld_find_party_actor_at_point(o->x, o->z, o->size);
    // Leaves the party actor alone when no one stands at the point, when another mode request is
    // waiting, or when the field flag is set.
    if (slot == OBJECT_NONE || g_mode_request != REQUEST_NONE || (g_field_flags & k_field_no_scripted_51)) return;
    fld_set_party_actor_mode2(slot, 1);
}
// The first ten actors have none ten slots before them: they stay where they are.
void area_051_callout_01() {
    const uint8_t i = area_field_actor_index();
    ObjectHead* o = g_current_object;
    if (!o || i == 255 || i < k_actors_back_51) return;
    // Actor 12, for example, moves to where actor 2 stands. Position is copied first because the
    // height is then taken from the ground at the new place, less 64 units.
    const ObjectHead& from = g_field_actors[i - k_actors_back_51].head;
    o->x = from.x;
    o->z = from.z;
    o->height = (fld_ground_height(o->x, o->z) - 64) * k_height_unit;
}

// ---- area 52 ----

int area_052_block_cells(int16_t* cell_x, int16_t* cell_z) {
    // The common gate of the movement callouts. It finds the block's first cell, gives the cells
    // back when an area change is requested, and returns 0 when there is no block or when byte 3
    // is zero. In the zero case the callout is set to repeat, so the script waits there. A caller
    // must not move the block after a 0.
    FieldActor* b = block();
    if (!b) return 0;
    first_cell(b->head, cell_x, cell_z);
    if (g_mode_request == REQUEST_AREA_CHANGE) area_052_release(*cell_x, *cell_z);
    if (g_script_scratch[3] == 0) {
        area_callout_repeat();
        return 0;
    }
    return 1;
}

// The cell passed in must be the one the saved bytes were read from, or attributes land on the
// wrong cells.
void area_052_release(int16_t cell_x, int16_t cell_z) {
    FieldActor* b = block();
    if (!b) return;
    give_column(*b, cell_x, cell_z, 0);
    give_column(*b, static_cast<int16_t>(cell_x + 1), cell_z, 1);
}

void area_052_move_right() {
    FieldActor* b = block();
    if (!b) return;
    int16_t x, z;
    first_cell(b->head, &x, &z);
    // The left column is given back first, then the saved right column becomes the left one, and
    // the column at x + 2 fills the emptied byte 1. With A at 0x0503 and a new attribute 7, cell x
    // gets 3, A shifts to 0x05 and ends as 0x0705.
    give_column(*b, x, z, 0);
    word_a(*b) >>= 8;
    word_b(*b) >>= 8;
    take_column(*b, static_cast<int16_t>(x + 2), z, 1);
    block_step(3);
}

void area_052_release_right_column() {
    FieldActor* b = block();
    if (!b) return;
    int16_t x, z;
    first_cell(b->head, &x, &z);
    // The first half of a move to lower x; callout 8 takes the new left column and makes the step.
    // The saved left bytes move up to byte 1, leaving byte 0 empty for it, and the mask drops the
    // old right byte: 0x0503 becomes 0x0300.
    give_column(*b, static_cast<int16_t>(x + 1), z, 1);
    word_a(*b) = (word_a(*b) << 8) & 0xFFFF;
    word_b(*b) = (word_b(*b) << 8) & 0xFFFF;
}

void area_052_callout_00() {
    FieldActor* b = block();
    if (!b) return;
    // No cells are taken while the area is about to change; the callout is repeated instead.
    if (g_mode_request == REQUEST_AREA_CHANGE) {
        area_callout_repeat();
        return;
    }
    int16_t x, z;
    first_cell(b->head, &x, &z);
    take_all(*b, x, z);
}
void area_052_callout_01() {
    int16_t x, z;
    if (!area_052_block_cells(&x, &z)) return;
    FieldActor& b = *block();
    // Moves the block one row to higher z. Row z is restored from A, the saved row z + 1 moves
    // from B to A, and B is cleared before row z + 2 is read into it. Copying B before the first
    // row is given back would lose that row's attributes.
    give_cell(x, z, word_a(b), 0);
    give_cell(static_cast<int16_t>(x + 1), z, word_a(b), 1);
    word_a(b) = word_b(b);
    word_b(b) = 0;
    const int16_t row = static_cast<int16_t>(z + 2);
    take_cell(x, row, word_b(b), 0);
    take_cell(static_cast<int16_t>(x + 1), row, word_b(b), 1);
    block_step(5);
}
void area_052_callout_02() {
    FieldActor* b = block();
    // At cell 17, 41 the block is put back to row 7 of the same column. The old cells are released
    // before the new ones are taken because taking them clears both words.
    if (!b || b->head.x != 0x118000 || b->head.z != 0x298000) return;
    area_052_release(17, 41);
    b->head.z = 0x78000;
    take_all(*b, 17, 7);
}
void area_052_callout_03() { slide(k_slide_stop_3); }
void area_052_callout_04() { slide(k_slide_stop_4); }
void area_052_callout_05() { sys_clear_flag(g_global_flags, 37); }
void area_052_callout_06() { spawn_52(0x880000, 0x110000, 8); }
void area_052_spawn_b() { spawn_52(0x890000, 0x118000, 16); }
void area_052_callout_08() {
    int16_t x, z;
    if (!area_052_block_cells(&x, &z)) return;
    // Byte 0 is empty here because releasing the right column shifted the saved bytes up.
    take_column(*block(), static_cast<int16_t>(x - 1), z, 0);
    block_step(7);
}

int8_t area_052_party_in_box(uint8_t entry_state) {
    // Entry state 0 has its own box, and states 20 and 40 share the other. One member inside is
    // enough to refuse the move.
    const AreaTileBox& box = entry_state == 0 ? k_052_box_first : k_052_box_other;
    for (uint8_t k = 0; k < PARTY_ACTOR_COUNT; k++) {
        const PartyActor* p = area_party_slot(k);
        if (p && area_tile_in_box(p->head.x, p->head.z, box)) return 1;
    }
    return 0;
}

int8_t area_052_action_hook(int32_t tile_x, int32_t tile_z) {
    const BlockSwitch* s = area_find_switch(k_052_switches, tile_x, tile_z);
    if (!s) return 0;
    fld_lock_player();
    // Tested before the flag is toggled, so a refusal shows its message through state 10 and
    // leaves the switch flag and its sound untouched.
    if (area_052_party_in_box(s->entry_state)) {
        area_start_routine(k_block_routine, 10, 0);
        return 1;
    }
    area_start_routine(k_block_routine, static_cast<int8_t>(s->entry_state), 0);
    sys_toggle_flag(g_global_flags, s->flag);
    sys_play_sound_effect(514);
    return 1;
}

// Routine 15: the blocks may move (scratch byte 3 says how) while the timer runs down; states
// 0, 20 and 40 are the three switches' runs, 10 the refusal, 45 on the end of the long slide.
void area_052_event_routine_15() {
    static constexpr uint8_t k_run_flags[3] = {36, 38, 37};
    // Written to scratch byte 3. In the slides 10 means lower x and 20 higher x; 1 is neither, so
    // a slide ignores it, while callout 1 moves on any value but zero.
    static constexpr uint8_t k_run_moves[3] = {1, 10, 20};
    const int8_t st = g_event_routine_state;
    if (st == 10) {
        sys_show_area_message(57);
        g_mode_request = REQUEST_MESSAGE;
        g_event_routine_state = 11;
        return;
    }
    if (st == 11) {
        // Waits until the message request is gone before the routine ends.
        if (g_mode_request != REQUEST_MESSAGE) area_finish_event_routine();
        return;
    }
    switch (st) {
    case 45:
        // Stops the blocks, then waits in states 46 and 47 for byte 3 to read 30 and 40. The
        // countdown stands still meanwhile.
        g_script_scratch[3] = 0;
        g_event_routine_state = 46;
        return;
    case 46:
        if (g_script_scratch[3] != 30) return;
        area_052_spawn_b();
        g_event_routine_state = 47;
        return;
    case 47:
        if (g_script_scratch[3] != 40) return;
        for (int16_t z : {17, 18}) {
            fld_set_height_step(134, z, 0);
            fld_set_attr_grid(134, z, 0);
            fld_set_height_step(135, z, 0);
            fld_set_attr_grid(135, z, 16);
        }
        // Rejoins the normal run at state 41 with 10 left: seven calls bring the timer to 3, and
        // three more end the routine.
        g_event_routine_timer = 10;
        g_event_routine_state = 41;
        return;
    default: break;
    }
    // State 41 splits into run 2, phase 1. Values outside the three phases, such as 48 with phase
    // 8, are ignored, and the negative test keeps the table index in range.
    const int run = st / 20, phase = st % 20;
    if (st < 0 || run > 2 || phase > 2) return;
    switch (phase) {
    case 0:
        g_event_routine_timer = 16;
        g_script_scratch[3] = k_run_moves[run];
        set_model_byte(0);
        g_event_routine_state = static_cast<int8_t>(st + 1);
        return;
    case 1:
        g_event_routine_timer--;
        // From 16 this takes 13 calls to reach 3. Byte 3 is then cleared so that no new step
        // begins in the last three calls, before the flag and model byte are put back.
        if (g_event_routine_timer >= 4) return;
        g_script_scratch[3] = 0;
        g_event_routine_state = static_cast<int8_t>(st + 1);
        return;
    default:
        g_event_routine_timer--;
        if (g_event_routine_timer != 0) return;
        sys_clear_flag(g_global_flags, k_run_flags[run]);
        set_model_byte(255);
        area_finish_event_routine();
        return;
    }
}

// ---- the tables ----

namespace {

const AreaRoutine k_046_callouts[] = {area_callout_view_script_0};

const AreaRoutine k_047_callouts[] = {area_047_callout_00, area_047_callout_01};

const AreaRoutine k_048_choices[] = {area_048_choice_00};
const AreaRoutine k_048_callouts[] = {area_048_callout_00, area_048_callout_01, area_048_callout_02,
                                      area_048_callout_03, area_048_callout_04, area_048_callout_05};

const AreaRoutine k_049_choices[] = {area_049_choice_00, area_049_choice_01};
// The position in the list is the callout number, so btl_nop fills place 13 to keep the later ones
// at their numbers.
const AreaRoutine k_049_callouts[] = {
    area_049_callout_00,         area_049_callout_01,         area_049_callout_02,        area_049_callout_03,
    area_049_callout_04,         area_callout_camera_y_up20,  area_callout_camera_y_down20, area_callout_camera_y_reset,
    area_049_callout_08,         area_049_callout_09,         area_049_callout_10,        area_049_callout_11,
    area_049_callout_12,         btl_nop,                     area_callout_camera_y_down4, area_callout_camera_y_up4,
    area_callout_camera_y_reset, area_049_callout_17,         area_049_callout_18,        area_049_callout_19,
    area_049_callout_20,
};

const AreaRoutine k_050_choices[] = {area_050_choice_00, area_choice_apprentice_option_3, area_choice_apprentice_option_5,
                                     area_050_choice_03, area_050_choice_03};
const AreaRoutine k_050_callouts[] = {area_050_callout_00};

const AreaRoutine k_051_choices[] = {area_051_choice_00};
const AreaRoutine k_051_callouts[] = {area_051_callout_00, area_051_callout_01};

// Place 7 is the same effect that routine 15 spawns itself in state 46.
const AreaRoutine k_052_callouts[] = {area_052_callout_00, area_052_callout_01, area_052_callout_02,
                                      area_052_callout_03, area_052_callout_04, area_052_callout_05,
                                      area_052_callout_06, area_052_spawn_b,    area_052_callout_08};

}  // namespace

// Each count is taken from its own array, so a list can grow without a second edit. Members not
// named in a table keep their defaults.
const AreaCodeTables g_area_046_code = {.routines = k_046_callouts,
                                        .routine_count = area_count(k_046_callouts),
                                        .step_trigger = area_046_step_trigger};
const AreaCodeTables g_area_047_code = {.routines = k_047_callouts, .routine_count = area_count(k_047_callouts)};
const AreaCodeTables g_area_048_code = {.choice_handlers = k_048_choices,
                                        .choice_handler_count = area_count(k_048_choices),
                                        .routines = k_048_callouts,
                                        .routine_count = area_count(k_048_callouts),
                                        .entry_hook = area_048_entry,
                                        .arrival_trigger = area_048_arrival_trigger};
const AreaCodeTables g_area_049_code = {.choice_handlers = k_049_choices,
                                        .choice_handler_count = area_count(k_049_choices),
                                        .routines = k_049_callouts,
                                        .routine_count = area_count(k_049_callouts),
                                        .step_trigger = area_049_step_trigger,
                                        .action_hook = area_049_action_hook};
const AreaCodeTables g_area_050_code = {.choice_handlers = k_050_choices,
                                        .choice_handler_count = area_count(k_050_choices),
                                        .routines = k_050_callouts,
                                        .routine_count = area_count(k_050_callouts)};
const AreaCodeTables g_area_051_code = {.choice_handlers = k_051_choices,
                                        .choice_handler_count = area_count(k_051_choices),
                                        .routines = k_051_callouts,
                                        .routine_count = area_count(k_051_callouts),
                                        .entry_hook = area_051_entry};
const AreaCodeTables g_area_052_code = {.routines = k_052_callouts,
                                        .routine_count = area_count(k_052_callouts),
                                        .action_hook = area_052_action_hook};
