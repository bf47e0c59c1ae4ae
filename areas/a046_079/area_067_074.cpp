// Areas 67 to 74: balloons and emotes over the party during cast scripts, the teachers of areas
// 68 and 74, the shakes of areas 68 and 69, area 71's effects, the random visitors of 72 and 73
// and area 74's pushable object.
#include "areas/a046_079/area_067_074.h"

#include "areas/a046_079/area_046_052.h"  // area_050_choice_03
#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "battle/flow/battle_state.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "menus/menus.h"

namespace {

// Area 67.
const uint16_t k_067_answers_a[] = {47, 48, 49, 50, 51, 52};
const uint16_t k_067_answers_b[] = {56, 57, 58, 59, 60, 61};
const uint16_t k_067_answers_c[] = {62, 63};
// Set a goes with balloons and emotes numbered 3, set b with number 1 and set c with number 4. The
// three tables have 11 entries each and are shared by the party members.
const int8_t k_heights_a[] = {32, 32, 50, 30, 48, 44, 20, 0, 28, 28, 48};
const int8_t k_heights_b[] = {28, 28, 48, 28, 48, 44, 20, 0, 0, 0, 40};
const int8_t k_heights_c[] = {0, 0, 40, 0, 40, 38, 18, 30, 30, 0, 0};
const AreaCellCode k_067_cells[] = {{37, 11, 0}};
constexpr int32_t k_nudge = 2048;  // 1/32 cell

// Area 68.
const uint16_t k_068_answers_a[] = {39, MESSAGE_NONE};
// The reverse of k_068_answers_a: here answer 0 has no message and answer 1 leads to 49.
const uint16_t k_068_answers_b[] = {MESSAGE_NONE, 49};
const int8_t k_heights_d[] = {0, 0, 40, 0, 40, 38, 18, 32, 32, 0, 0};
const int8_t k_heights_e[] = {0, 0, 40, 0, 48, 40, 20, 40, 40, 0, 0};
const AreaShakeTable k_068_shake = {-1, 0, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0};
// The same rhythm as k_068_shake at twice the width. Both tables repeat four values four times and
// add up to 0, so neither leans to one side.
const AreaShakeTable k_068_shake_b = {-2, 0, 2, 0, -2, 0, 2, 0, -2, 0, 2, 0, -2, 0, 2, 0};
constexpr uint8_t k_teacher_68 = 3;
constexpr uint8_t k_fee_entries_68 = 15;

// Area 69.
const AreaShakeTable k_069_shake = {-1, 0, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0};
// Area 68's two shakes pass this as well, so a change here alters three shakes and not just area
// 69's.
constexpr int32_t k_shake_amplitude = 2048;

// Areas 72 and 73.
const uint8_t k_072_weights[AREA_VISITOR_COUNT] = {16, 12, 12, 8, 8, 4, 2, 2};
const uint8_t k_072_points[AREA_VISITOR_COUNT][2] = {{21, 16}, {35, 19}, {31, 32}, {12, 37},
                                                     {31, 27}, {21, 22}, {37, 11}, {35, 35}};
// A separate copy of area 72's weights with the same values, so each area can be tuned alone.
const uint8_t k_073_weights[AREA_VISITOR_COUNT] = {16, 12, 12, 8, 8, 4, 2, 2};
const uint8_t k_073_points[AREA_VISITOR_COUNT][2] = {{21, 16}, {35, 19}, {31, 32}, {12, 37},
                                                     {31, 27}, {21, 22}, {37, 11}, {35, 35}};

// Area 74.
constexpr uint8_t k_teacher_74 = 7;
constexpr uint8_t k_ability_74 = 165;
constexpr uint8_t k_pusher_74 = 2;
constexpr uint8_t k_push_module = 7;
constexpr uint16_t k_push_sound = 256;

// Works on a fixed slot of g_field_actors, not on the current object, and shifts x only. Four
// nudges of k_nudge add 4 * 2048 = 8192, an eighth of a cell.
void nudge(int actor, int32_t d) {
    ObjectHead& o = g_field_actors[actor].head;
    o.x = fx_wrap_add(o.x, d);
}


// Returning its void result lets a handler set the refusal and leave in one statement, before its
// accepting message.
void decline(uint16_t message) {
    g_message_id = message;
    g_apprentice_state = APPRENTICE_STATE_DECLINED;
}

}  // namespace

// ---- area 67 ----

void area_067_choice_00() {
    area_choice_message_table(k_067_answers_a);
    // Answer 5, the last of the six, also leaves 6 in g_script_scratch[0]; the other answers do
    // not touch it.
    if (g_message_choice == 5) g_script_scratch[0] = 6;
}
void area_067_choice_01() { area_choice_message_table(k_067_answers_b); }
void area_067_choice_02() {
    area_choice_message_table(k_067_answers_c);
    // Both answers of this question leave the same 5, so the scratch value tells that it was
    // answered but not how. Another value of g_message_choice writes nothing.
    if (g_message_choice == 0 || g_message_choice == 1) g_script_scratch[0] = 5;
}
// Turns the draw flag on and leaves the object's other draw flags as they are; with no current
// object it does nothing.
void area_067_callout_00() {
    if (g_current_object) g_current_object->draw_flags |= DRAW_MODEL_LAYER4;
}
void area_067_callout_01() { nudge(0, k_nudge); }
void area_067_callout_02() {
    // The object supplies the effect's position, so without one there is nothing to place and no
    // effect is spawned.
    if (!g_current_object) return;
    AreaEffectSpawn spawn{};
    spawn.kind = 45;
    // The position is written into the effect after it has been created, and only if the spawn
    // returned one. Just x and z are copied; height is left as the spawn made it.
    if (EffectObject* e = area_callout_spawn_effect(spawn, false)) {
        e->x = g_current_object->x;
        e->z = g_current_object->z;
    }
}
// Callouts 3 to 5 and 6 to 8 go through members 0 to 2 with the same number and heights, first as
// emotes, then as balloons. Callouts 9 to 11 do so with number 1 and k_heights_b.
void area_067_callout_03() { area_emote_over_member(0, 3, k_heights_a); }
void area_067_callout_04() { area_emote_over_member(1, 3, k_heights_a); }
void area_067_callout_05() { area_emote_over_member(2, 3, k_heights_a); }
void area_067_callout_06() { area_balloon_over_member(0, 3, k_heights_a); }
void area_067_callout_07() { area_balloon_over_member(1, 3, k_heights_a); }
void area_067_callout_08() { area_balloon_over_member(2, 3, k_heights_a); }
void area_067_callout_09() { area_balloon_over_member(0, 1, k_heights_b); }
void area_067_callout_10() { area_balloon_over_member(1, 1, k_heights_b); }
void area_067_callout_11() { area_balloon_over_member(2, 1, k_heights_b); }
// Undoes callout 1 on actor 0, as callout 14 undoes callout 13 on actor 1. Equal numbers of each
// bring the actor back to its old x.
void area_067_callout_12() { nudge(0, -k_nudge); }
void area_067_callout_13() { nudge(1, k_nudge); }
void area_067_callout_14() { nudge(1, -k_nudge); }
void area_067_callout_16() { area_balloon_over_member(0, 4, k_heights_c); }
void area_067_callout_17() {
    area_end_npc_behaviour();
    // The NPC's behaviour ends whoever leads, but the scene starts only for character 6.
    if (area_leader_character() == 6) area_start_scene(4, 0);
}
void area_067_callout_18() { area_callout_set_cells(k_067_cells); }

int8_t area_067_object_handler_31(FieldActor*, uint8_t*) {
    fld_lock_player();
    // The same routine as area 53's object handler, with 1 in place of 10 as the last argument.
    area_start_routine(EVENT_ROUTINE_GENE_PICKUP, 0, 1);
    return 0;
}

// ---- area 68 ----

void area_068_choice_00() { area_choice_message_store(k_068_answers_a, 20, 3); }
void area_068_choice_01() { area_choice_message_store(k_068_answers_b, 0, 255); }
void area_068_choice_02() {
    if (g_message_choice != 0) return decline(132);
    // The entries are only counted here and nothing is removed: 14 lead to message 131, 15 or more
    // to message 130.
    if (sys_count_inventory_entries(1) < k_fee_entries_68) return decline(131);
    g_message_id = 130;
}
// Area 68's balloon callouts cover members 1 and 2 only, and number 4 takes k_heights_d while 1
// and 3 take k_heights_e.
void area_068_callout_00() { area_balloon_over_member(1, 4, k_heights_d); }
void area_068_callout_01() { area_balloon_over_member(2, 4, k_heights_d); }
void area_068_callout_04() { area_balloon_over_member(1, 1, k_heights_e); }
void area_068_callout_05() { area_balloon_over_member(2, 1, k_heights_e); }
void area_068_callout_07() { area_balloon_over_member(1, 3, k_heights_e); }
void area_068_callout_08() { area_balloon_over_member(2, 3, k_heights_e); }
// First step of both shakes of this area; they differ only in the table used by the second step.
void area_068_shake_start() { area_shake_start_state(16); }
void area_068_shake_step() { area_shake_step_state(k_068_shake, k_shake_amplitude); }
void area_068_shake_step_b() { area_shake_step_state(k_068_shake_b, k_shake_amplitude); }

namespace {
const AreaRoutine k_068_shake_a_states[] = {area_068_shake_start, area_068_shake_step};
// Kept apart from the first list only for its second entry, the wider shake.
const AreaRoutine k_068_shake_b_states[] = {area_068_shake_start, area_068_shake_step_b};
}  // namespace

// Level 4 is the object's sub_sub_state, the same level that area 56's drop steps write.
void area_068_callout_02() { area_dispatch_local(k_068_shake_a_states, 4); }
void area_068_callout_03() { area_dispatch_local(k_068_shake_b_states, 4); }

// A null actor still starts the teacher's routine, but skips the scripting of the actor and the
// note of its index.
int8_t area_068_object_handler_25(FieldActor* actor, uint8_t*) {
    fld_lock_player();
    if (actor) area_actor_to_script(*actor, 5);
    area_start_routine(EVENT_ROUTINE_APPRENTICE, 0, k_teacher_68);
    // The index is the actor's distance from the start of g_field_actors, so the pointer must lie
    // within that array.
    if (actor) g_script_scratch[3] = static_cast<uint8_t>(actor - g_field_actors);
    return 0;
}

// ---- area 69 ----

void area_069_shake_start() { area_shake_start_state(64); }
void area_069_shake_step() { area_shake_step_state(k_069_shake, k_shake_amplitude); }

namespace {
const AreaRoutine k_069_shake_states[] = {area_069_shake_start, area_069_shake_step};
}  // namespace

void area_069_callout_00() { area_dispatch_local(k_069_shake_states, 4); }

// ---- area 71 ----

void area_071_callout_00() {
    AreaEffectSpawn spawn{};
    spawn.kind = 60;
    // The fields mask names the owner as filled in, so it has to be set together with spawn.owner.
    spawn.fields = AREA_FX_OWNER;
    spawn.owner = area_field_actor_index();
    // The sound depends on the effect: if none could be spawned, nothing is heard either.
    if (area_callout_spawn_effect(spawn, false)) sys_play_sound_effect(519);
}
void area_071_callout_01() {
    AreaEffectSpawn spawn{};
    spawn.kind = 37;
    area_callout_spawn_effect(spawn, false);
}

// ---- areas 72 and 73 ----

void area_072_entry() { area_entry_random_visitor(k_072_weights, k_072_points); }
void area_073_entry() { area_entry_random_visitor(k_073_weights, k_073_points); }

// ---- area 74 ----

void area_074_choice_00() {
    if (g_message_choice != 0) return decline(148);
    // The fee here is an ability the party must have acquired. It is tested and not cleared, so it
    // is still there after the lesson.
    if (!sys_test_flag(g_abilities_acquired, k_ability_74)) return decline(147);
    g_message_id = 146;
}
void area_074_choice_03() { area_choice_teacher(MESSAGE_NONE, 148); }

// Only character 2 pushes, along z, and only an object at rest. Module 7's flags 5 and 6 keep
// where the object stands.
void area_074_callout_00() {
    // Comes before the checks, so the NPC's behaviour ends even when the push is refused.
    area_end_npc_behaviour();
    FieldActor* a = g_current_field_actor;
    const uint8_t facing = area_leader_facing();
    // The null test has to stay first, because the later tests read through the actor.
    if (!a || area_leader_character() != k_pusher_74 || a->head.step_frames != 0 || (facing != 1 && facing != 5)) return;
    // Replaces only the low three bits, the direction, and keeps the rest: a facing of 10 with the
    // leader at 5 becomes 8 | 5 = 13. The path check takes just the actor, so it has to be turned
    // first, and it stays turned if the way is blocked.
    a->head.facing = static_cast<uint8_t>((a->head.facing & ~7) | facing);
    if (fld_is_actor_path_blocked(a)) return;
    // Without a script context no step is begun, yet the flags below are still updated and the
    // sound still plays.
    if (MoveScriptState* s = g_script_context) {
        s->steps_left = 3;
        fld_begin_script_step(s, facing);
    }
    uint8_t* flags = g_module_flag_blocks[k_push_module];
    // With both flags clear, a push at facing 1 sets flag 6 and a push back at facing 5 clears it
    // again. Facing 5 sets flag 5 only when flag 6 is not set.
    if (facing == 1) sys_set_flag(flags, 6);
    else if (sys_test_flag(flags, 6)) sys_clear_flag(flags, 6);
    else sys_set_flag(flags, 5);
    // The sound follows the leader's model: model 2 gives 256 + 2 = 258.
    sys_play_sound_effect(static_cast<uint16_t>(k_push_sound + g_party_actors[0].head.model_id));
}

// Does not use the actor, so unlike area 68's handler it puts none under script and notes no
// index.
int8_t area_074_object_handler_28(FieldActor*, uint8_t*) {
    fld_lock_player();
    area_start_routine(EVENT_ROUTINE_APPRENTICE, 0, k_teacher_74);
    return 0;
}

// ---- the tables ----

namespace {

const AreaRoutine k_067_choices[] = {area_067_choice_00, area_067_choice_01, area_067_choice_02};
// Entry 15 is a shared music callout placed between the area's own, which keeps callouts 16 to 18
// at their numbers.
const AreaRoutine k_067_callouts[] = {
    area_067_callout_00, area_067_callout_01, area_067_callout_02, area_067_callout_03,       area_067_callout_04,
    area_067_callout_05, area_067_callout_06, area_067_callout_07, area_067_callout_08,       area_067_callout_09,
    area_067_callout_10, area_067_callout_11, area_067_callout_12, area_067_callout_13,       area_067_callout_14,
    area_callout_music_fade10, area_067_callout_16, area_067_callout_17, area_067_callout_18,
};

// The teacher's handlers start at entry 2 here and not at 0, since two other questions come first.
// Entries 5 and 6 reuse area 50's handler.
const AreaRoutine k_068_choices[] = {area_068_choice_00, area_068_choice_01, area_068_choice_02,
                                     area_choice_apprentice_option_3, area_choice_apprentice_option_5,
                                     area_050_choice_03, area_050_choice_03};
// The btl_nop holds place 6, so that callouts 7 and 8 keep their numbers; removing it would shift
// both.
const AreaRoutine k_068_callouts[] = {area_068_callout_00, area_068_callout_01, area_068_callout_02,
                                      area_068_callout_03, area_068_callout_04, area_068_callout_05,
                                      btl_nop,             area_068_callout_07, area_068_callout_08};

const AreaRoutine k_069_callouts[] = {area_069_callout_00};

const AreaRoutine k_071_callouts[] = {area_071_callout_00, area_071_callout_01};

const AreaRoutine k_074_choices[] = {area_074_choice_00, area_choice_apprentice_option_3, area_choice_apprentice_option_5,
                                     area_074_choice_03, area_074_choice_03};
// Entry 1 ends the NPC's behaviour and does nothing more, where entry 0 goes on to try the push.
const AreaRoutine k_074_callouts[] = {area_074_callout_00, area_end_npc_behaviour};

}  // namespace

const AreaCodeTables g_area_067_code = {.choice_handlers = k_067_choices,
                                        .choice_handler_count = area_count(k_067_choices),
                                        .routines = k_067_callouts,
                                        .routine_count = area_count(k_067_callouts)};
const AreaCodeTables g_area_068_code = {.choice_handlers = k_068_choices,
                                        .choice_handler_count = area_count(k_068_choices),
                                        .routines = k_068_callouts,
                                        .routine_count = area_count(k_068_callouts)};
const AreaCodeTables g_area_069_code = {.routines = k_069_callouts, .routine_count = area_count(k_069_callouts)};
const AreaCodeTables g_area_071_code = {.routines = k_071_callouts, .routine_count = area_count(k_071_callouts)};
// Areas 72 and 73 need only their entry hook, which picks the visitor on arrival; the other
// members keep their defaults.
const AreaCodeTables g_area_072_code = {.entry_hook = area_072_entry};
const AreaCodeTables g_area_073_code = {.entry_hook = area_073_entry};
const AreaCodeTables g_area_074_code = {.choice_handlers = k_074_choices,
                                        .choice_handler_count = area_count(k_074_choices),
                                        .routines = k_074_callouts,
                                        .routine_count = area_count(k_074_callouts)};
