// Areas 0 to 15: answers stored for the scripts, inns, travel offers, the teacher of area 3,
// cell changes that open and close ways, camera steps, area 8's counter text, area 11's map
// command and balloon, area 13's walks to a line and area 15's fidget.
#include "areas/a000_044/area_000_015.h"

#include <initializer_list>
#include <iterator>

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/sound_driver.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/area_tables.h"
#include "field/objects/animation.h"
#include "field/party/movement.h"
#include "field/story_names.h"
#include "platform/frame_loop.h"
#include "platform/random.h"

namespace {

// Half cells from `from` to `to` along one axis (16.16).
uint8_t half_cells_between(int32_t from, int32_t to) {
    // Widened to 64 bits, as the difference of two 32-bit positions can overflow. From 0x180000 to
    // 0x1C8000 is 0x48000, which gives 9 half cells; a rest smaller than a half cell is dropped,
    // and the count stops at 255 to fit the byte.
    const int64_t d = static_cast<int64_t>(to) - from;
    const int64_t n = (d < 0 ? -d : d) / 0x8000;
    return static_cast<uint8_t>(n > 255 ? 255 : n);
}

// The glow puffs of kind 11 rise from a model point.
constexpr uint8_t k_kind_glow_puff = 11;
constexpr uint8_t k_puff_rise_from_point = 3;

// Area 3: the teacher's messages.
constexpr uint8_t k_teacher_3 = 0;
// The same four cells as k_003_close, in the same order, so each list fully replaces what the
// other wrote. A cell added to one belongs in the other too.
const AreaCellCode k_003_open[] = {{85, 28, 0}, {85, 29, 0}, {84, 28, 0}, {84, 29, 0}};
const AreaCellCode k_003_close[] = {{85, 28, 192}, {85, 29, 192}, {84, 28, 161}, {84, 29, 161}};

// Areas 5 and 10: answer tables.
const uint16_t k_005_answers_a[] = {59, 60, 61, 62};
const uint16_t k_005_answers_b[] = {68, 69, 70, 71};
// Equal to area 5's lists in value but kept as area 10's own, so a change to one area's answers
// leaves the other alone.
const uint16_t k_010_answers_a[] = {59, 60, 61, 62};
const uint16_t k_010_answers_b[] = {68, 69, 70, 71};

// Area 7: the cells a view script's scene frees and marks.
const AreaCellCode k_007_cells[] = {
    {18, 5, 0},   {18, 6, 0},   {18, 12, 0},  {18, 13, 0},  {14, 33, 0},  {14, 34, 0},  {27, 22, 0},
    {28, 22, 0},  {32, 22, 0},  {33, 22, 0},  {32, 30, 0},  {32, 31, 0},  {17, 5, 80},  {17, 6, 80},
    {17, 12, 80}, {17, 13, 80}, {13, 33, 80}, {13, 34, 80}, {27, 21, 80}, {28, 21, 80}, {32, 21, 80},
    {33, 21, 80}, {31, 30, 80}, {31, 31, 80}, {1, 21, 0},   {1, 20, 0},   {1, 19, 0},   {2, 21, 0},
    {2, 20, 0},   {2, 19, 0},   {21, 2, 0},   {22, 2, 0},   {21, 1, 0},   {22, 1, 0},   {38, 24, 0},
    {38, 25, 0},  {39, 24, 0},  {39, 25, 0},
};

// Area 8.
const uint16_t k_008_answers[] = {MESSAGE_NONE, 79};
const AreaCellCode k_008_cells[] = {{51, 21, 0}, {51, 22, 0}, {50, 22, 81}};
// An effect kind. The 84 passed in area_008_callout_01 is a message number and has nothing to do
// with it.
constexpr uint8_t k_kind_008 = 84;
constexpr uint8_t k_actor_008 = 6;
constexpr int32_t k_nudge_008 = 2048;  // 1/32 cell

// Takes the low seven bits of scratch 3, so 133 shows as 5. The number is printed before its
// message is shown, and the mode request comes last.
void show_scratch_count(uint16_t message) {
    area_print_number(0, g_script_scratch[3] & 127);
    sys_show_area_message(message);
    g_mode_request = REQUEST_MESSAGE;
}

// Area 10.
constexpr uint8_t k_kind_010 = 28;

// Area 11.
constexpr uint8_t k_module_11 = 14;
constexpr uint8_t k_map_command_11 = 0x81;
constexpr uint32_t k_map_value_11 = 0x21080000;
constexpr int16_t k_camera_floor_11 = -5120;
constexpr int16_t k_camera_step_11 = 160;
// Balloon heights by member id 0..10.
const int8_t k_heights_011[] = {28, 28, 48, 28, 48, 0, 0, 0, 9, 48, 6};

// Area 13.
const uint16_t k_013_answers[] = {19, 20};
const AreaCellCode k_013_cells[] = {{57, 3, 0}, {58, 3, 0}, {57, 2, 0}, {58, 2, 0}};
// In 16.16 cells this is x 28.5, and the z line below is 2.0.
constexpr int32_t k_line_x_013 = 0x1C8000;
constexpr int32_t k_line_z_013 = 0x20000;

// Area 15.
constexpr uint8_t k_encounters_015 = 2;
// One pose of the fidget; fidget_start copies mirror into the object's variant.
struct FidgetPose {
    uint8_t animation;
    uint8_t mirror;
};
// The two poses differ only in animation, both having mirror 1. k_fidget_b holds the same values,
// so callouts 04 and 05 look alike until one list is changed.
const FidgetPose k_fidget_a[2] = {{1, 1}, {0, 1}};
const FidgetPose k_fidget_b[2] = {{1, 1}, {0, 1}};

// The parameter is a reference to an array of exactly two, which the & 1 below relies on. Setting
// sub_sub_state to 1 hands the next frame to area_015_fidget_wait.
void fidget_start(const FidgetPose (&poses)[2]) {
    ObjectHead& o = *g_current_object;
    // half_mark serves as the countdown for the pose. A pick of 3 takes three waits to reach 0 and
    // a fourth to reset the state, so the next pose comes five frames after this one.
    o.half_mark = static_cast<uint8_t>(plat_rand() & 7);
    // Bit 1 of the frame counter chooses, so the pick changes every two frames: frames 4 and 5
    // give pose 0, frames 6 and 7 pose 1.
    const FidgetPose& p = poses[(g_frame_counter >> 1) & 1];
    fld_set_animation_if_new(p.animation);
    o.variant = p.mirror;
    o.sub_sub_state = 1;
}

// The scene's wait ends the fidget in the frame it reaches 0, in either state; until then the
// callout stays.
void fidget_hold() {
    ObjectHead& o = *g_current_object;
    if (g_scene_wait != 0) {
        area_callout_repeat();
        return;
    }
    // Both fields go back to 0 so that the next fidget on this object begins with a fresh pick
    // instead of an old countdown.
    o.sub_sub_state = 0;
    o.half_mark = 0;
}

}  // namespace

// ---- area 0 ----

void area_000_choice_00() {
    // Closed before the answer is looked at, so an answer other than 0 or 1 also closes the
    // choice, while the scratch values stay as they were.
    area_choice_close();
    const uint8_t value = g_message_choice == 0 ? 20 : g_message_choice == 1 ? 25 : 0;
    if (value == 0) return;
    // The same value goes into both scratch slots, so a script may read it from either.
    g_script_scratch[0] = value;
    g_script_scratch[3] = value;
}
void area_000_choice_01() { area_choice_store(0, 20, 25); }

void area_000_callout_00() {
    FieldActor* a = g_current_field_actor;
    if (!a || !g_current_object) return;
    // The low three bits are the direction. Only they are replaced, and the upper bits of the
    // object's facing are kept: 0x45 with a saved direction of 3 becomes 0x43. The animation is
    // chosen from the bare direction.
    const uint8_t facing = a->script.saved_facing & 7;
    g_current_object->facing = static_cast<uint8_t>((g_current_object->facing & ~7) | facing);
    fld_choose_actor_animation(facing);
}
void area_000_callout_01() {
    // The count is in half cells, as in area 13's walks, so 2 moves the object one cell the way it
    // faces.
    if (g_current_object) area_script_steps(g_current_object->facing & 7, 2);
}

// ---- area 1 ----

void area_001_callout_00() { g_script_scratch[3] = area_field_actor_index(); }
void area_001_callout_01() {
    // Nothing happens until scratch 2 passes 6; after that a puff comes only on frames whose
    // counter divides by 8. The script sets the pace by raising the scratch value.
    if (g_script_scratch[2] <= 6 || (g_frame_counter & 7) != 0) return;
    AreaEffectSpawn spawn{};
    spawn.kind = k_kind_glow_puff;
    // fields tells which optional members of the spawn are filled in, so options and this flag
    // have to be set together.
    spawn.fields = AREA_FX_OPTIONS;
    spawn.options = k_puff_rise_from_point;
    // The result can be null, so the model point is written only when there is an effect to carry
    // it.
    if (EffectObject* e = area_callout_spawn_effect(spawn, false)) e->carrier_offset = 5;  // the model point
}

// ---- areas 2 and 4 ----

void area_002_choice_00() { area_choice_travel(5, 4, 30); }
void area_004_choice_00() { area_choice_travel(0, 1, 31); }

// ---- area 3 ----

void area_003_choice_00() { area_choice_teacher(66, 68); }
// Differs from choice 00 only in having no first message. It fills both slot 3 and slot 4 of
// k_003_choices.
void area_003_choice_03() { area_choice_teacher(MESSAGE_NONE, 68); }
void area_003_callout_00() { area_callout_set_cells(k_003_open); }
void area_003_callout_01() { area_callout_set_cells(k_003_close); }

int8_t area_003_object_handler_22(FieldActor*, uint8_t*) {
    // The player is locked before the routine is started, so that no step is taken in between.
    // Neither argument is used; the teacher is fixed by k_teacher_3.
    fld_lock_player();
    area_start_routine(EVENT_ROUTINE_APPRENTICE, 0, k_teacher_3);
    return 0;
}

// ---- area 5 ----

void area_005_choice_00() { area_choice_store(0, 100, 101); }
void area_005_choice_01() { area_choice_store(0, 200, 201); }
void area_005_choice_02() { area_choice_message_table(k_005_answers_a); }
void area_005_choice_03() { area_choice_message_table(k_005_answers_b); }

// ---- area 7 ----

void area_007_callout_04() { area_callout_set_cells(k_007_cells); }
// Callout 07 is the same step the other way, so equal numbers of calls to the two cancel out.
void area_007_callout_06() { area_callout_camera_step(CameraAxis::Y, -10); }
void area_007_callout_07() { area_callout_camera_step(CameraAxis::Y, 10); }

// ---- area 8 ----

void area_008_choice_00() { area_choice_message_store(k_008_answers, 1, 0); }
void area_008_callout_00() { area_callout_set_cells(k_008_cells); }
void area_008_callout_01() { show_scratch_count(84); }
void area_008_callout_02() {
    show_scratch_count(86);
    sys_play_music(10, 8);
}
void area_008_callout_03() {
    AreaEffectSpawn spawn{};
    spawn.kind = k_kind_008;
    spawn.fields = AREA_FX_OWNER;
    // The owner is the index of the field actor whose script makes the call, so this must run from
    // an actor's script.
    spawn.owner = area_field_actor_index();
    area_callout_spawn_effect(spawn, false);
}
void area_008_callout_04() { area_callout_camera_step(CameraAxis::X, 20); }
void area_008_callout_05() { area_callout_camera_step(CameraAxis::X, -20); }
// Moves the actor in slot 6, whichever object runs the script, so the area's actor order matters
// here. A nudge is 2048 of 65536, so 32 calls move it one cell; callout 11 takes the same amount
// back.
void area_008_callout_10() { g_field_actors[k_actor_008].head.x = fx_wrap_add(g_field_actors[k_actor_008].head.x, k_nudge_008); }
void area_008_callout_11() { g_field_actors[k_actor_008].head.x = fx_wrap_sub(g_field_actors[k_actor_008].head.x, k_nudge_008); }

// ---- area 10 ----

void area_010_choice_02() { area_choice_message_table(k_010_answers_a); }
void area_010_choice_03() { area_choice_message_table(k_010_answers_b); }
void area_010_callout_00() {
    if (!g_current_object) return;
    AreaEffectSpawn spawn{};
    spawn.kind = k_kind_010;
    // No optional fields are set, so the place is written after the spawn. Only x and z are
    // copied, and the height stays as the spawn left it.
    if (EffectObject* e = area_callout_spawn_effect(spawn, false)) {
        e->x = g_current_object->x;
        e->z = g_current_object->z;
    }
}

// ---- area 11 ----

void area_011_entry() {
    const uint8_t* flags = g_module_flag_blocks[k_module_11];
    // The command is written only in the stretch of the story between the two flags: 19 set and 20
    // still clear. The flags are read from module 14's own block by index.
    if (!sys_test_flag(flags, 19) || sys_test_flag(flags, 20)) return;
    area_write_map_command(k_map_command_11, k_map_value_11);
}
void area_011_callout_00() {
    // The floor is tested before the step. From 0 the offset reaches -5120 after 32 calls and then
    // stays; a start that is no multiple of 160 ends up to 159 below the floor.
    if (g_camera_offset_z > k_camera_floor_11)
        g_camera_offset_z = static_cast<int16_t>(g_camera_offset_z - k_camera_step_11);
    // Set on every call, even when the camera has already stopped.
    g_map_redraw = 2;
}
// Over the leader with the height of the third member: with no third member, no balloon.
void area_011_callout_01() {
    // The length goes along with the list because the member id is the index into it, and the list
    // ends at id 10.
    area_balloon_over_member(0, 1, k_heights_011, std::size(k_heights_011), 2);
}

// ---- area 12 ----

void area_012_callout_00() { area_callout_wait_flag(g_module_flags, 14); }

// ---- area 13 ----

void area_013_choice_00() { area_choice_message_store(k_013_answers, 10, 20); }
void area_013_callout_00() { area_callout_set_cells(k_013_cells); }
void area_013_callout_01() { area_callout_skip_unless_member(8, 12); }
void area_013_callout_02() {
    if (!g_current_object) return;
    const int32_t x = g_current_object->x;
    // Walks to the x line from either side: direction 7 when the object is beyond it, else 3. From
    // x 30.0 the gap is 1.5 cells, so it takes 3 half cells in direction 7. An object already on
    // the line gets a count of 0.
    area_script_steps(k_line_x_013 < x ? 7 : 3, half_cells_between(x, k_line_x_013));
}
void area_013_callout_03() {
    if (!g_current_object) return;
    // The direction is fixed at 1 while the distance has no sign, so the object must start on the
    // side from which direction 1 leads to the line. From z 5.0 the count is 6.
    area_script_steps(1, half_cells_between(g_current_object->z, k_line_z_013));
}
void area_013_callout_04() {
    if (!g_current_object) return;
    ObjectHead& o = *g_current_object;
    // Turns by one of the eight directions and keeps the upper bits. Direction 7 wraps to 0: 0x0F
    // becomes 0x08, not 0x10, so the carry doesn't spill into those bits.
    o.facing = static_cast<uint8_t>((o.facing & ~7) | ((o.facing + 1) & 7));
}

// ---- area 15 ----

void area_015_entry() {
    // Both regions are written on every entry, with 0 when the flag is clear, so a kind set on an
    // earlier visit doesn't linger.
    const uint8_t kind = (g_event_scene_flags & SCENE_FLAG_ALT_MAP) ? k_encounters_015 : 0;
    for (uint32_t i : {1u, 2u})
        if (EncounterRegion* r = fld_area_region(15, i)) r->encounter_kind = kind;
}
void area_015_callout_00() { g_field_draw_flags = 31; }

void area_015_fidget_start() {
    // Start and hold run in the same call. If the scene's wait is already 0, the pose is still
    // set, but hold puts the state straight back to 0.
    fidget_start(k_fidget_a);
    fidget_hold();
}
void area_015_fidget_start_b() {
    fidget_start(k_fidget_b);
    fidget_hold();
}
void area_015_fidget_wait() {
    ObjectHead& o = *g_current_object;
    if (o.half_mark == 0) o.sub_sub_state = 0;  // a new pick next frame
    else o.half_mark--;
    // Runs after the countdown so that the end of the scene's wait overrides whichever state was
    // just chosen.
    fidget_hold();
}

namespace {
// The order matters: sub_sub_state 0 stands for the start and 1 for the wait, the values that
// fidget_start and fidget_hold write.
const AreaRoutine k_015_fidget[] = {area_015_fidget_start, area_015_fidget_wait};
const AreaRoutine k_015_fidget_b[] = {area_015_fidget_start_b, area_015_fidget_wait};
}  // namespace

void area_015_callout_04() { area_dispatch_local(k_015_fidget, 4); }
void area_015_callout_05() { area_dispatch_local(k_015_fidget_b, 4); }

// ---- the tables ----

namespace {

// In this and the lists below, a routine's position is its number, as area_007_callout_04 at index
// 4 shows. Inserting or removing an entry shifts the later ones, so new routines go at the end.
const AreaRoutine k_000_choices[] = {area_000_choice_00, area_000_choice_01};
const AreaRoutine k_000_callouts[] = {area_000_callout_00, area_000_callout_01};

const AreaRoutine k_001_choices[] = {area_choice_offer_services, area_choice_offer_rest};
const AreaRoutine k_001_callouts[] = {area_001_callout_00, area_001_callout_01};

const AreaRoutine k_002_choices[] = {area_002_choice_00};

const AreaRoutine k_003_choices[] = {area_003_choice_00, area_choice_apprentice_option_3, area_choice_apprentice_option_5,
                                     area_003_choice_03, area_003_choice_03};
const AreaRoutine k_003_callouts[] = {area_003_callout_00, area_003_callout_01};

const AreaRoutine k_004_choices[] = {area_004_choice_00};

const AreaRoutine k_005_choices[] = {area_005_choice_00, area_005_choice_01, area_005_choice_02, area_005_choice_03};

const AreaRoutine k_007_callouts[] = {
    area_callout_view_script_0, area_callout_view_script_1, area_callout_view_script_2,
    area_callout_view_script_3, area_007_callout_04,        area_callout_music_fade10,
    area_007_callout_06,        area_007_callout_07,        area_callout_camera_y_reset,
};

const AreaRoutine k_008_choices[] = {area_008_choice_00};
// The last slot, 12, is area 3's routine, so a change to k_003_open also reaches area 8.
const AreaRoutine k_008_callouts[] = {
    area_008_callout_00,         area_008_callout_01,         area_008_callout_02,        area_008_callout_03,
    area_008_callout_04,         area_008_callout_05,         area_callout_camera_x_reset, area_callout_camera_y_up20,
    area_callout_camera_y_down20, area_callout_camera_y_reset, area_008_callout_10,        area_008_callout_11,
    area_003_callout_00,
};

// The first two are area 5's routines, shared as they are; only the message answers are area 10's
// own.
const AreaRoutine k_010_choices[] = {area_005_choice_00, area_005_choice_01, area_010_choice_02, area_010_choice_03};
const AreaRoutine k_010_callouts[] = {area_010_callout_00};

const AreaRoutine k_011_callouts[] = {area_011_callout_00, area_011_callout_01};

const AreaRoutine k_012_callouts[] = {area_012_callout_00};

const AreaRoutine k_013_choices[] = {area_013_choice_00};
const AreaRoutine k_013_callouts[] = {area_013_callout_00, area_013_callout_01, area_013_callout_02,
                                      area_013_callout_03, area_013_callout_04};

const AreaRoutine k_014_callouts[] = {area_callout_view_script_0};

const AreaRoutine k_015_choices[] = {area_005_choice_00};
// Here the camera's down step comes before the up step, the reverse of their order in area 8's
// list.
const AreaRoutine k_015_callouts[] = {area_015_callout_00,         area_callout_camera_y_down20, area_callout_camera_y_up20,
                                      area_callout_camera_y_reset, area_015_callout_04,          area_015_callout_05};

}  // namespace

// In these tables each count is taken from the same array as its pointer, so the two can't drift
// apart when a list grows.
const AreaCodeTables g_area_000_code = {.choice_handlers = k_000_choices,
                                        .choice_handler_count = area_count(k_000_choices),
                                        .routines = k_000_callouts,
                                        .routine_count = area_count(k_000_callouts)};
const AreaCodeTables g_area_001_code = {.choice_handlers = k_001_choices,
                                        .choice_handler_count = area_count(k_001_choices),
                                        .routines = k_001_callouts,
                                        .routine_count = area_count(k_001_callouts)};
// Members not named, here the routines and the entry hook, keep their defaults.
const AreaCodeTables g_area_002_code = {.choice_handlers = k_002_choices,
                                        .choice_handler_count = area_count(k_002_choices)};
const AreaCodeTables g_area_003_code = {.choice_handlers = k_003_choices,
                                        .choice_handler_count = area_count(k_003_choices),
                                        .routines = k_003_callouts,
                                        .routine_count = area_count(k_003_callouts)};
const AreaCodeTables g_area_004_code = {.choice_handlers = k_004_choices,
                                        .choice_handler_count = area_count(k_004_choices)};
const AreaCodeTables g_area_005_code = {.choice_handlers = k_005_choices,
                                        .choice_handler_count = area_count(k_005_choices)};
const AreaCodeTables g_area_007_code = {.routines = k_007_callouts, .routine_count = area_count(k_007_callouts)};
const AreaCodeTables g_area_008_code = {.choice_handlers = k_008_choices,
                                        .choice_handler_count = area_count(k_008_choices),
                                        .routines = k_008_callouts,
                                        .routine_count = area_count(k_008_callouts)};
const AreaCodeTables g_area_010_code = {.choice_handlers = k_010_choices,
                                        .choice_handler_count = area_count(k_010_choices),
                                        .routines = k_010_callouts,
                                        .routine_count = area_count(k_010_callouts)};
// One of two tables here with an entry hook; area 15's is the other.
const AreaCodeTables g_area_011_code = {.routines = k_011_callouts,
                                        .routine_count = area_count(k_011_callouts),
                                        .entry_hook = area_011_entry};
const AreaCodeTables g_area_012_code = {.routines = k_012_callouts, .routine_count = area_count(k_012_callouts)};
const AreaCodeTables g_area_013_code = {.choice_handlers = k_013_choices,
                                        .choice_handler_count = area_count(k_013_choices),
                                        .routines = k_013_callouts,
                                        .routine_count = area_count(k_013_callouts)};
const AreaCodeTables g_area_014_code = {.routines = k_014_callouts, .routine_count = area_count(k_014_callouts)};
const AreaCodeTables g_area_015_code = {.choice_handlers = k_015_choices,
                                        .choice_handler_count = area_count(k_015_choices),
                                        .routines = k_015_callouts,
                                        .routine_count = area_count(k_015_callouts),
                                        .entry_hook = area_015_entry};
