// Areas 94 to 99: the scene people of 94 and its cells after area 121, the hops and barriers of
// the twin areas 95 and 96 with routine 13, area 97's trigger, the teacher's house of 98 with
// routine 45, and area 99's shake and jump.
#include "areas/a080_106/area_094_099.h"

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/media/sound_driver.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/global_events.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/objects/animation.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "menus/menus.h"

namespace {

// Area 94.
const uint16_t k_094_answers_a[] = {35, 36, 37, 38, 39, 40};
const uint16_t k_094_answers_b[] = {44, 45, 46, 47, 48, 49};
const uint16_t k_094_answers_c[] = {85, 86};
const uint16_t k_094_answers_d[] = {87, 88};
// The third answer has no message because area_094_choice_04 starts scene 9 for it.
const uint16_t k_094_answers_e[] = {87, 88, MESSAGE_NONE};
const int8_t k_balloon_a[] = {28, 28, 48, 28, 48, 48, 20, 0};
const int8_t k_balloon_b[] = {20, 20, 40, 20, 40, 38, 18, 0};
const int8_t k_balloon_c[] = {0, 0, 40, 0, 40, 38, 18, 32};
const AreaCellCode k_094_cells[] = {{82, 50, 0}, {82, 51, 0}, {82, 52, 0}};
constexpr uint16_t k_from_area_121 = 121;
constexpr uint8_t k_094_key_item = 7;
constexpr uint8_t k_094_key_flag = 30;

// Areas 95 and 96.
constexpr int32_t k_barrier_x = 65, k_barrier_z = 58;
constexpr uint8_t k_barrier_kind = 55;
// Taken off the ground height by area_095_callout_07 and put back by its next call.
constexpr int32_t k_view_drop = 32;

// Area 97.
constexpr uint8_t k_097_key_item = 5;
// The number area_097_step_trigger puts in g_event_routine; area_096_event_routine_13 does the
// waiting.
constexpr uint8_t k_097_routine = 13;

// Area 98.
constexpr uint8_t k_teacher_98 = 9;
constexpr uint8_t k_098_routine = 45;

// Area 99.
const int8_t k_099_shake[4] = {-1, 0, 1, 0};
// A multiple of 4, so the shake pattern runs 18 whole rounds and its offsets cancel out. Another
// length could leave the object off its starting z.
constexpr uint8_t k_099_shake_frames = 72;
constexpr uint8_t k_099_action_cell = 81;
constexpr uint8_t k_099_blocked = 80;

void balloon(uint8_t slot, uint8_t symbol, const int8_t (&table)[8]) { area_balloon_over_member(slot, symbol, table); }

// True for an active effect object of whatever kind whose whole-tile position is (65, 58); the
// fraction below the tile is ignored.
bool effect_on_barrier_tile() {
    for (const EffectObject& e : g_effect_objects)
        if ((e.flags & OBJ_ACTIVE) && (e.x >> 16) == k_barrier_x && (e.z >> 16) == k_barrier_z) return true;
    return false;
}

// The turn back of areas 95 and 96: two steps away from the facing it had.
void turn_back() {
    // Needs both the object and a script context, since the steps are run by the script state. If
    // either is null nothing changes.
    ObjectHead* o = g_current_object;
    MoveScriptState* s = g_script_context;
    if (!o || !s) return;
    s->flags |= SCRIPT_ANIM_BY_SCRIPT;
    s->steps_left = 2;
    o->flags |= 0x08;
    // Picked from the old facing, so it has to come before the facing is changed below: facing 3
    // gives animation 11.
    fld_set_animation(static_cast<uint8_t>((o->facing & 7) + 8));
    // Facings 0 to 6 turn to 7, and 7 turns to 3. The bits above the lowest three are kept.
    const uint8_t to = (o->facing & 7) < 7 ? 7 : 3;
    o->facing = static_cast<uint8_t>((o->facing & ~7) | to);
    fld_begin_script_step(s, to);
}

// Area 99's machines.
void shake_start() {
    // Loads the countdown and asks for a repeat, so the next run goes to shake_step through
    // sub_sub_state 1.
    g_current_object->half_mark = k_099_shake_frames;
    g_current_object->sub_sub_state = 1;
    area_callout_repeat();
}
void shake_step() {
    ObjectHead& o = *g_current_object;
    // The end of the shake: the state goes back to 0 for the next use, and with no repeat asked
    // for the callout is over.
    if (o.half_mark == 0) {
        o.sub_sub_state = 0;
        return;
    }
    // Indexed by the countdown's low two bits: 72 moves z by +2048, 71 by 0, 70 by -2048 and 69 by
    // 0, a swing of 1/32 tile.
    o.z = fx_wrap_add(o.z, -2048 * k_099_shake[o.half_mark & 3]);
    o.half_mark--;
    area_callout_repeat();
}
const AreaRoutine k_099_shake_states[] = {shake_start, shake_step};

void jump_start() {
    ObjectHead& o = *g_current_object;
    o.step_frames = 0;
    o.parameter = 3;
    // Terrain speed 3 is never 0: the table's entry 3 is 4.
    const int counter = 16 / g_speed_steps[3];
    o.vertical_velocity = 16896;
    o.velocity_x = 0x20000 / (counter * 4);
    o.velocity_z = -98304 / (counter * 4);
    // Fourteen calls of jump_step carry the object 14 * 8192 = 114688 in x, which is 1.75 tiles,
    // and -86016 in z.
    o.half_mark = 14;
    o.sub_sub_state = 1;
    area_callout_repeat();
}
void jump_step() {
    ObjectHead& o = *g_current_object;
    o.x = fx_wrap_add(o.x, o.velocity_x);
    o.z = fx_wrap_add(o.z, o.velocity_z);
    // The velocity has 8 fraction bits: it starts at 66 and loses 7 per call, so height changes by
    // 66, 59 and so on down to 3, then -4 to -25.
    o.height = fx_wrap_add(o.height, o.vertical_velocity >> 8);
    const int32_t before = o.vertical_velocity;
    o.vertical_velocity = fx_wrap_sub(o.vertical_velocity, 1792);
    o.half_mark--;
    // The old and new velocity have opposite signs just once, at the top of the jump. That is the
    // tenth call, when 768 becomes -1024.
    if (before > 0 && o.vertical_velocity < 0) fld_set_animation_if_new(81);
    // Repeats until the 14 calls are used up, then resets the state so that the jump can be
    // started again.
    if (o.half_mark != 0) return area_callout_repeat();
    o.sub_sub_state = 0;
}
const AreaRoutine k_099_jump_states[] = {jump_start, jump_step};

}  // namespace

// ---- area 94 ----

void area_094_choice_00() { area_choice_message_table(k_094_answers_a); }
void area_094_choice_01() { area_choice_message_table(k_094_answers_b); }
// Answer 1 also sets module flag 21; the message comes from the table for both answers.
void area_094_choice_02() {
    area_choice_message_table(k_094_answers_c);
    if (g_message_choice == 1) sys_set_flag(g_module_flags, 21);
}
void area_094_choice_03() {
    area_choice_message_table(k_094_answers_d);
    if (g_message_choice != 1) return;
    // Flag 22 marks the first time, which starts scene 7 at 0. Later times start it at 50 or 25 by
    // flag 26, the flag area_098_choice_00 sets for a non-zero answer.
    if (!sys_test_flag(g_module_flags, 22)) {
        sys_set_flag(g_module_flags, 22);
        area_start_scene(7, 0);
    } else {
        area_start_scene(7, sys_test_flag(g_module_flags, 26) ? 50 : 25);
    }
}
// Answer 1 starts scene 7 and answer 2 scene 9, there at 2 or 0 by module flag 32. Answer 0 just
// shows its message.
void area_094_choice_04() {
    area_choice_message_table(k_094_answers_e);
    if (g_message_choice == 1) area_start_scene(7, 50);
    if (g_message_choice == 2) area_start_scene(9, sys_test_flag(g_module_flags, 32) ? 2 : 0);
}
void area_094_callout_00() { balloon(0, 2, k_balloon_a); }
void area_094_callout_01() { balloon(1, 3, k_balloon_a); }
void area_094_callout_02() { balloon(2, 3, k_balloon_a); }
void area_094_callout_03() { balloon(0, 4, k_balloon_b); }
void area_094_callout_04() { area_callout_set_cells(k_094_cells); }
void area_094_callout_05() { balloon(1, 1, k_balloon_a); }
void area_094_callout_06() { balloon(2, 1, k_balloon_a); }
// Leaves the leader's facing in script scratch 1, where a script can read it.
void area_094_callout_07() { g_script_scratch[1] = area_leader_facing(); }
void area_094_callout_08() { balloon(0, 3, k_balloon_a); }
void area_094_callout_09() { balloon(1, 4, k_balloon_b); }
void area_094_callout_10() { balloon(2, 4, k_balloon_b); }
void area_094_callout_11() {
    // The flag marks the key as given: a full key list leaves it clear for another try.
    if (sys_add_key_item(k_094_key_item)) sys_set_flag(g_module_flags, k_094_key_flag);
}
void area_094_callout_12() { balloon(0, 4, k_balloon_c); }

// Does its work on arrival from area 121 and on no other entry: flag 66 replaces flag 67, and
// after that the cell changes are applied.
void area_094_entry() {
    if (g_prev_area != k_from_area_121) return;
    sys_set_flag(g_global_flags, 66);
    sys_clear_flag(g_global_flags, 67);
    area_apply_cell_changes();
}

// ---- areas 95 and 96 ----

void area_095_callout_00() {
    if (effect_on_barrier_tile()) return area_callout_repeat();
    if (g_party_actors[0].walk.action != 0) {
        area_callout_repeat();
        fld_lock_player();
        return;
    }
    fld_run_cast_script(0);
}
void area_095_callout_01() {
    AreaEffectSpawn spawn{};
    spawn.kind = k_barrier_kind;
    // The mask names the optional members filled in below. A value set without its bit here, or a
    // bit without its value, would put the two out of step.
    spawn.fields = AREA_FX_POSITION | AREA_FX_PARAM | AREA_FX_OPTIONS | AREA_FX_TIMER;
    spawn.x = 0x410000;
    spawn.z = 0x3c8000;
    spawn.height = 512;
    spawn.param = 0;
    spawn.options = 18;
    spawn.timer = 1;
    EffectObject* e = area_callout_spawn_effect(spawn, true);
    // Model, layer, sound and flag all depend on having the effect object, so the flag isn't set
    // for a barrier that was not made.
    if (!e) return;
    e->model_id = 88;
    e->layer = 6;
    sys_play_sound_effect(514);
    // Areas 95 and 96 share this callout, so the area number decides first: 32 for area 96. In
    // area 95 it is 34 from event module 7 on and 33 before.
    const uint8_t flag = g_area_number == 96 ? 32 : g_event_module >= 7 ? 34 : 33;
    sys_set_flag(g_global_flags, flag);
}
// Starts one step in direction 5 and turns it into a hop: the vertical speed and the model's tilt
// are spread over the frames of that step.
void area_095_callout_02() {
    ObjectHead* o = g_current_object;
    MoveScriptState* s = g_script_context;
    if (!o || !s) return;
    s->steps_left = 1;
    fld_begin_script_step(s, 5);
    // Read after fld_begin_script_step, when the step is set up. A count of 0 returns here and so
    // keeps the division below from failing.
    const uint8_t frames = o->step_frames;
    if (frames == 0) return;
    // Where the step will end: position plus velocity times frames. The ground is looked up there
    // and not under the object's present place.
    const int32_t end_x = fx_wrap_add(o->x, fx_wrap_mul(o->velocity_x, frames));
    const int32_t end_z = fx_wrap_add(o->z, fx_wrap_mul(o->velocity_z, frames));
    const int32_t ground = fld_ground_height(end_x, end_z);
    o->vertical_velocity = (ground - (o->height >> 16) + 224) / frames;
    // The tilt lasts as many frames as the step, so the two finish together.
    ModelTurnState& turn = g_model_turn_states[0];
    turn.tilt_frames = frames;
    turn.x_tilt_step = 64;
}
void area_095_callout_03() { turn_back(); }
// Works on the tiles left and right of the barrier, (64, 58) and (66, 58); elsewhere the script is
// advanced by 2. The object is first faced towards x = 65, so turn_back sends it away: at 64 it
// gets facing 3 and leaves with 7.
void area_095_callout_04() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    const int32_t tx = o->x >> 16;
    if ((o->z >> 16) != 58 || (tx != 64 && tx != 66)) return area_callout_advance(2);
    o->facing = static_cast<uint8_t>((o->facing & ~7) | (tx == 64 ? 3 : 7));
    turn_back();
}
// A toggle: 16 becomes 0, and whatever else the cell holds becomes 16. A value other than these
// two is not brought back by a second call.
void area_095_callout_05() { fld_set_attr_grid(65, 57, fld_read_attr_grid(65, 57) == 16 ? 0 : 16); }
// Swaps facings 7 and 3. One that is neither becomes 7, and the higher bits are kept.
void area_095_callout_06() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    o->facing = static_cast<uint8_t>((o->facing & ~7) | ((o->facing & 7) == 7 ? 3 : 7));
}
// Switches the view between the ground height under the leader and 32 less. From some other height
// the first call goes to the ground, and the next one takes off the 32.
void area_095_callout_07() {
    const PartyActor& p = g_party_actors[0];
    const int32_t ground = fld_ground_height(p.head.x, p.head.z);
    g_view_height = g_view_height == ground ? g_view_height - k_view_drop : ground;
    // A redraw already asked for stays asked for; never more than the full redraw.
    if (g_map_redraw < 2) g_map_redraw = 2;
}

// State 0 locks the player, then the routine idles until script scratch 3 becomes 2. It then
// unlocks and clears scratch, routine and state, so that it doesn't run again by itself.
void area_096_event_routine_13() {
    if (g_event_routine_state == 0) {
        fld_lock_player();
        g_event_routine_state = 1;
        return;
    }
    if (g_script_scratch[3] != 2) return;
    fld_unlock_player();
    g_script_scratch[3] = 0;
    g_event_routine = 0;
    g_event_routine_state = 0;
}

// ---- area 97 ----

int8_t area_097_step_trigger(int32_t x, int32_t z) {
    if (z > 0x3a0000) return 0;
    const int32_t tx = x >> 16;
    if (tx < 48 || tx > 50) return 0;
    if (area_leader_facing() > 2) return 0;
    if (sys_has_key_item(k_097_key_item)) return 0;
    // The state goes to 0 so that the routine starts with its locking step. The scratch value 1
    // keeps it waiting, as it looks for 2.
    g_event_routine_state = 0;
    g_script_scratch[3] = 1;
    g_event_routine = k_097_routine;
    return 1;
}

// Sets flag 35 in the block it is given once key item 5 is held, the same item that turns the step
// trigger off.
int8_t area_097_object_handler_00(FieldActor*, uint8_t* global_flags) {
    if (sys_has_key_item(k_097_key_item)) sys_set_flag(global_flags, 35);
    return 0;
}

// ---- area 98 ----

void area_098_choice_00() {
    g_message_id = MESSAGE_NONE;
    sys_set_flag(g_teachers_seen, k_teacher_98);
    if (g_message_choice != 0) {
        sys_set_flag(g_module_flags, 26);
        g_script_scratch[1] = 1;
    } else {
        g_script_scratch[1] = 0;
    }
}
void area_098_choice_03() { area_choice_teacher(MESSAGE_NONE, 47); }
// Answer 0 locks the player and starts routine 45, which releases the lock once it has asked for
// the area change.
void area_098_choice_05() {
    g_message_id = MESSAGE_NONE;
    if (g_message_choice != 0) return;
    fld_lock_player();
    area_start_routine(k_098_routine, 0, 0);
}
// The effect is spawned as 55 and then has its kind and behaviour flags cleared and a model and
// layer given. Without an effect object there is no sound either.
void area_098_callout_00() {
    EffectObject* e = area_spawn_at_object(55, false);
    if (!e) return;
    e->kind = 0;
    e->behaviour_flags = 0;
    e->step_frames = 1;
    e->model_id = 285;
    e->layer = 2;
    sys_play_sound_effect(518);
}
// Writes attribute 80 to the four cells x = 4 to 7 at z = 5 on each entry.
void area_098_entry() {
    for (int16_t x = 4; x <= 7; x++) fld_set_attr_grid(x, 5, 80);
}

void area_098_event_routine_45() {
    // A message request still standing holds the routine back. Nothing is changed meanwhile, so a
    // later run simply tries again.
    if (g_event_routine_state != 0 || g_mode_request == REQUEST_MESSAGE) return;
    // The leader's place and area are saved before the change is requested, so the return point is
    // where the party left from.
    g_return_point.x = g_party_actors[0].head.x;
    g_return_point.z = g_party_actors[0].head.z;
    g_return_point.area = g_area_number;
    // The target is tile (56, 44) of area 98.
    sys_request_area_change(98, 0x380000, 0x2c0000, 1);
    fld_unlock_player();
    g_event_routine = 0;
    g_event_routine_state = 0;
}

// Restarts the actor's script from index 0, instruction 0, and starts the apprentice routine for
// teacher 9. With a null actor the routine still starts.
int8_t area_098_object_handler_44(FieldActor* actor, uint8_t*) {
    fld_lock_player();
    if (actor) {
        actor->head.mode = 4;
        actor->script.script_index = 0;
        actor->script.program_counter = 0;
    }
    area_start_routine(EVENT_ROUTINE_APPRENTICE, 0, k_teacher_98);
    // The actor's index in g_field_actors, or 255 for a null pointer or an actor outside that
    // array; the range test comes before the subtraction.
    const uint8_t index = actor && actor >= g_field_actors && actor < g_field_actors + FIELD_ACTOR_COUNT
                              ? static_cast<uint8_t>(actor - g_field_actors)
                              : 255;
    g_script_scratch[3] = index;
    return 0;
}

// ---- area 99 ----

void area_099_callout_02() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    // Even facings go to the odd one below, with 0 wrapping to 7: 2 becomes 1 and 6 becomes 5. The
    // animation formula needs an odd value.
    if ((o->facing & 1) == 0) o->facing = static_cast<uint8_t>((o->facing & ~7) | ((o->facing - 1) & 7));
    const uint8_t facing = o->facing & 7;
    sys_play_sound_effect(static_cast<uint16_t>(256 + o->model_id));
    // The odd facings 1, 3, 5 and 7 give animations 66, 67, 68 and 69.
    fld_set_animation_if_new(static_cast<uint8_t>(66 + (facing - 1) / 2));
    if (g_script_context) g_script_context->flags |= SCRIPT_ANIM_BY_SCRIPT;
    // With no free effect slot the callout stops here, after facing, sound and animation are set,
    // and parameter keeps its old value.
    const uint8_t slot = fld_find_free_effect();
    if (slot >= EFFECT_OBJECT_COUNT) return;
    g_effect_objects[slot].flags = OBJ_ACTIVE;
    g_effect_objects[slot].slot = 27;
    o->parameter = slot;
}
// The null check here serves the shake states, which use g_current_object directly; the jump
// callout below does the same for its own.
void area_099_callout_03() {
    if (g_current_object) area_dispatch_local(k_099_shake_states, 4);
}
void area_099_callout_04() {
    if (g_current_object) area_dispatch_local(k_099_jump_states, 4);
}
void area_099_callout_05() { sys_toggle_flag(g_module_flags, 31); }
// For entry zone 1 the cell (35, 79) is written either way: 81 while flag 28 of module block 3 is
// set and 29 clear, otherwise 80. The block is named directly, so the result doesn't follow
// g_module_flags.
void area_099_entry() {
    if (g_area_entry_zone != 1) return;
    const uint8_t* m3 = g_module_flag_blocks[3];
    const bool open = sys_test_flag(m3, 28) && !sys_test_flag(m3, 29);
    fld_set_attr_grid(35, 79, open ? k_099_action_cell : k_099_blocked);
}

namespace {

const AreaRoutine k_094_choices[] = {area_094_choice_00, area_094_choice_01, area_094_choice_02, area_094_choice_03,
                                     area_094_choice_04};
const AreaRoutine k_094_callouts[] = {area_094_callout_00, area_094_callout_01, area_094_callout_02,
                                      area_094_callout_03, area_094_callout_04, area_094_callout_05,
                                      area_094_callout_06, area_094_callout_07, area_094_callout_08,
                                      area_094_callout_09, area_094_callout_10, area_094_callout_11,
                                      area_094_callout_12};
// Used by both area 95 and area 96, so a change to one of these callouts changes both areas.
const AreaRoutine k_095_callouts[] = {area_095_callout_00, area_095_callout_01, area_095_callout_02,
                                      area_095_callout_03, area_095_callout_04, area_095_callout_05,
                                      area_095_callout_06, area_095_callout_07};
const AreaRoutine k_098_choices[] = {area_098_choice_00, area_choice_apprentice_option_3,
                                     area_choice_apprentice_option_5, area_098_choice_03,
                                     area_098_choice_03, area_098_choice_05};
const AreaRoutine k_098_callouts[] = {area_098_callout_00};
// The two shared camera routines take indices 0 and 1, which is why the area's own callouts are
// numbered from 02.
const AreaRoutine k_099_callouts[] = {area_callout_camera_z_low, area_callout_camera_z_reset, area_099_callout_02,
                                      area_099_callout_03, area_099_callout_04, area_099_callout_05};

}  // namespace

// Filled by position, with the entry hook fifth; the tables that name their members leave the
// others at their defaults.
const AreaCodeTables g_area_094_code = {k_094_choices, area_count(k_094_choices), k_094_callouts,
                                        area_count(k_094_callouts), area_094_entry};
const AreaCodeTables g_area_095_code = {.routines = k_095_callouts, .routine_count = area_count(k_095_callouts)};
const AreaCodeTables g_area_096_code = {.routines = k_095_callouts, .routine_count = area_count(k_095_callouts)};
const AreaCodeTables g_area_097_code = {.step_trigger = area_097_step_trigger};
const AreaCodeTables g_area_098_code = {k_098_choices, area_count(k_098_choices), k_098_callouts,
                                        area_count(k_098_callouts), area_098_entry};
const AreaCodeTables g_area_099_code = {.routines = k_099_callouts,
                                        .routine_count = area_count(k_099_callouts),
                                        .entry_hook = area_099_entry};
