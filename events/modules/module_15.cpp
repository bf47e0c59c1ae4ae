// Story module 15: the chapter current after module 14's last scene. Ten guarded gates in areas
// 158 to 166, each fought once (scene 2); the map tour it shares with module 14 (scene 1); the
// story of areas 173 and 174 (scene 3). module_15_later.cpp holds scenes 4 to 6: the ending branch
// that returns the game to its start, and the last scene, which asks for module 17 in area 199.
#include <iterator>

#include "battle/battle.h"
#include "core/data/data_files.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "events/modules/module_14_tour.h"
#include "events/modules/module_15.h"
#include "events/modules/modules.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"
#include "platform/frame_loop.h"
#include "platform/input.h"

// 255 means that no effect is held. The pans, the gate and the beam share this one byte, so
// starting any of them replaces the slot that pan_ended and the gate code look at.
uint8_t g_module15_effect_slot = 255;
uint8_t g_module15_shake_on;
uint8_t g_module15_shake_strength;
uint8_t g_module15_counter;
// Set by evt_module15_start_gate and read through scene 2 to choose the battle and, afterwards,
// the flag to set.
uint8_t g_module15_gate;

namespace module15 {

// Kind 49 alone chooses the pan with distance; for any other kind `distance` is ignored. Note that
// the distance comes before the frames in the toolkit call but after them here. The slot is stored
// even when it is 255, so a failed pan also drops the slot held before.
int pan(uint8_t kind, int16_t tilt, int16_t middle, int16_t yaw, uint8_t frames, int16_t distance) {
    constexpr uint8_t k_kind_pan_distance = 49;
    g_module15_effect_slot = kind == k_kind_pan_distance
                                 ? evt_start_camera_pan_distance(tilt, middle, yaw, distance, frames)
                                 : evt_start_camera_pan(tilt, middle, yaw, frames);
    return g_module15_effect_slot != 255;
}
bool pan_yaw(int16_t tilt, int16_t yaw, uint8_t frames) {
    return pan(19, tilt, g_view_middle_angle, yaw, frames, 0) != 0;
}
bool pan_distance(uint8_t frames, int16_t distance) {
    // Passing the current tilt, middle angle and yaw leaves the view direction alone, so only the
    // distance moves.
    return pan(49, g_view_tilt, g_view_middle_angle, g_view_yaw, frames, distance) != 0;
}
bool pan_ended() { return evt_effect_ended(g_module15_effect_slot); }
void shake_off() {
    g_module15_shake_on = 0;
    evt_shake_stop();
}
void go(uint16_t area, int32_t x, int32_t z, uint8_t entry, uint8_t music, uint8_t next) {
    evt_scene_go_to_area(area, x, z, entry, next);
    g_area_music = music;
}
bool faded() { return g_fade_busy == 0; }

namespace {

constexpr uint8_t k_kind_gate = 137, k_kind_marker = 158, k_kind_beam = 156;
constexpr uint8_t k_kind_glow = 175;
constexpr uint8_t k_skip = 0x40;  // an object's flags: not updated and not drawn
constexpr uint16_t k_field_flag_bit_4 = 0x10;  // cleared by the gate's set-up
constexpr uint8_t k_gate_count = 10, k_none = 255;

// The gates: positions in 1/256 tile, which a left shift of 8 makes 16.16.
struct GateRecord {
    int16_t view_x, view_z;
    int16_t spot_x, spot_z;
    uint8_t flag;
    uint8_t formation;
};
static_assert(sizeof(GateRecord) == 10);
// The result must fit 16 signed bits, so a position has to stay below 128 tiles. The largest used
// here, 38.0, gives 9728.
constexpr int16_t t256(double t) { return static_cast<int16_t>(t * 256); }
constexpr GateRecord k_gates[k_gate_count] = {
    {t256(7.0), t256(19.5), t256(7.5), t256(24.0), 32, 39},
    {t256(5.0), t256(20.0), t256(7.0), t256(24.0), 34, 40},
    {t256(31.5), t256(5.5), t256(33.0), t256(10.0), 37, 41},
    {t256(33.5), t256(7.0), t256(35.5), t256(12.0), 39, 42},
    {t256(8.0), t256(19.5), t256(12.0), t256(19.5), 40, 43},
    {t256(32.0), t256(9.0), t256(36.0), t256(10.0), 41, 44},
    {t256(6.0), t256(16.5), t256(7.0), t256(22.0), 42, 45},
    {t256(5.5), t256(18.0), t256(7.0), t256(22.0), 44, 46},
    {t256(34.0), t256(6.5), t256(38.0), t256(7.5), 46, 47},
    {t256(7.5), t256(20.0), t256(7.5), t256(24.0), 47, 48},
};
// For example 19.5 tiles is stored as 4992, and 4992 << 8 is 0x138000, which is 19.5 in 16.16. The
// shift is done on the unsigned value because shifting a negative signed number left was undefined
// before C++20.
int32_t to_16_16(int16_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(v)) << 8); }

// The gate effect moves the scene on from sub-step 2, so the gate keeps trying for one.
bool gate_effect_present() {
    if (g_module15_effect_slot != k_none) return true;
    g_module15_effect_slot = evt_spawn_effect(k_kind_gate);
    if (g_module15_effect_slot == k_none) return false;
    g_effect_objects[g_module15_effect_slot].parameter = g_module15_gate;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Area logic

// The gate areas by entry zone: the flag tested and the gate it starts (k_none: the zone's flag
// is only set). A zone without a flag ends the area logic.
struct GateArea {
    uint8_t area;
    uint8_t flag[2];
    uint8_t gate[2];
};
// Where a zone starts a gate, its flag must equal that gate's flag in k_gates: area 160's zone 1
// tests 37 and starts gate 2, whose record also holds 37. With different numbers, winning would
// not stop the gate from starting again.
constexpr GateArea k_gate_areas[] = {
    {158, {32, 33}, {0, k_none}},     {159, {34, 35}, {1, k_none}},  {160, {36, 37}, {k_none, 2}},
    {161, {38, 39}, {k_none, 3}},     {162, {40, 41}, {4, 5}},       {163, {42, 43}, {6, k_none}},
    {164, {44, k_none}, {7, k_none}}, {165, {45, 46}, {k_none, 8}},  {166, {47, k_none}, {9, k_none}},
};

void gate_area(const GateArea& a) {
    if (g_area_entry_zone > 1) return;
    const uint8_t flag = a.flag[g_area_entry_zone];
    if (flag == k_none || evt_flag(flag)) return;
    const uint8_t gate = a.gate[g_area_entry_zone];
    // A zone without a gate is marked as soon as it is entered. A gate's flag is left unset here
    // and is set by s2_5 after the battle, so until then each run of the area logic in that zone
    // starts the gate again.
    if (gate == k_none) evt_set_flag(flag);
    else evt_module15_start_gate(gate);
}

void area_149() {
    if (!evt_flag(22)) return;
    FieldActor& e = g_extra_actors[0];
    // Script index, counter and remaining steps are reset together, so the actor begins script 2
    // at its first command and does not finish a step of the script it was in.
    e.script.script_index = 2;
    e.script.program_counter = 0;
    e.script.steps_left = 0;
    e.head.x += tiles(12.0);
    g_area_effect_step = 2;
    shake_off();
    // The distance jumps to 3328 at once, and the pan then brings it to 0 in 255 frames, the
    // longest time its 8-bit frame count can hold.
    g_camera_distance = 3328;
    pan_distance(255, 0);
}

void area_173() {
    if (g_area_entry_zone != 2) return;
    if (!evt_flag(0)) {
        evt_set_flag(0);
        fld_run_cast_script(3);
    }
    // A pair such as 21 set and 22 not set means that the story stands between two parts. The same
    // pattern in the area functions below restores what such a stretch needs on arrival and stops
    // once the later flag is set.
    if (evt_flag(21) && !evt_flag(22)) {
        evt_spawn_effect(k_kind_glow);
        evt_module15_spawn_marker(tiles(46.5), tiles(109.0), 2, 3, 3);
        fld_call_module_party_preset(3);
        fld_run_cast_script(10);
        g_field_draw_flags = FIELD_DRAW_ALL;
    }
}

void area_174() {
    // This is the return from area 88: s3_24 sets flag 2 before leaving, so the marker is spawned
    // on arrival with 6 as its cue byte, and sub-step 27 waits for that same 6 before setting flag
    // 3.
    if (evt_flag(2) && !evt_flag(3)) evt_module15_spawn_marker(tiles(68.0), tiles(2.0), 12, 6, 1);
    if (evt_flag(10) && !evt_flag(11)) {
        sys_load_music(162);
        g_field_draw_flags = 0;
    }
    if (!evt_flag(19)) return;
    if (!evt_flag(20)) {
        g_field_draw_flags = FIELD_DRAW_ALL;
        fld_call_module_party_preset(2);
        fld_run_cast_script(19);
    } else if (!evt_flag(21)) {
        g_field_draw_flags = FIELD_DRAW_ALL;
    }
}

void area_198() {
    if (evt_flag(19)) {
        evt_spawn_effect(171);
        evt_spawn_effect(176);
        g_module15_shake_strength = 4;
        g_field_draw_flags = FIELD_DRAW_ALL;
    }
    if (evt_flag(20) && !evt_flag(21)) g_field_draw_flags = FIELD_DRAW_ALL;
    if (evt_flag(21) && !evt_flag(22)) {
        g_module15_shake_strength = 4;
        g_field_draw_flags = FIELD_DRAW_ALL;
    }
}

// Prepares the area and then hands over to the scene state with its last line, so it does not
// repeat each frame. Gate areas are handled first from their table; the switch covers the story
// areas, where missing numbers need no preparation.
void area_logic() {
    for (const GateArea& a : k_gate_areas)
        if (a.area == g_area_number) gate_area(a);
    switch (g_area_number) {
    case 2:
        if (evt_flag(7) && !evt_flag(8)) g_field_draw_flags = 0;
        break;
    case 45:
    case 152:
        // The two areas share one body but not their flags: area 45 is prepared between flags 9
        // and 10, area 152 between 10 and 11.
        if (evt_flag(g_area_number == 45 ? 9 : 10) && !evt_flag(g_area_number == 45 ? 10 : 11)) {
            g_camera_distance = 1500;
            g_map_redraw = 2;
        }
        break;
    case 149: area_149(); break;
    case 172:
        if (evt_flag(18)) g_field_draw_flags = 0;
        break;
    case 173: area_173(); break;
    case 174: area_174(); break;
    case 189:
        if (sys_test_flag(tour::tour_flags(), 1)) g_effect_objects[0].flags |= k_skip;
        break;
    case 198: area_198(); break;
    default: break;
    }
    g_event_module_state = MODULE_STATE_SCENES;
}

// ---------------------------------------------------------------------------------------------
// Scene 2: a gate's battle

void s2_0() {
    // The effect is tried before the pad is read, so a missing gate effect is retried even while
    // no button is held. Once it is there, any button of the first pad moves s0 from 1 to 2.
    if (!gate_effect_present() || g_pad1.now == 0) return;
    s0 = 2;
    g_scene_substep = 1;
}
void s2_1() {
    if (s0 != 3) return;
    g_scene_substep = 2;
    // The test also protects the index: the effect may be gone by now, and then mode must not be
    // written into its old object or, for slot 255, to an entry that holds no effect.
    if (!evt_effect_ended(g_module15_effect_slot)) g_effect_objects[g_module15_effect_slot].mode = 2;
}
// The gate's number is the module's own byte: the effect that also holds it may have ended.
void s2_3() {
    if (g_module15_gate >= k_gate_count) return;
    btl_request_battle(k_gates[g_module15_gate].formation);
    g_scene_wait = 120;
    g_scene_substep = 4;
}
void s2_5() {
    fld_unlock_player();
    // Setting the flag here is what keeps gate_area from starting this gate on later visits. Gate
    // 2, for example, sets 37.
    if (g_module15_gate < k_gate_count) evt_set_flag(k_gates[g_module15_gate].flag);
    s0 = 0;
    evt_end_scene();
}
// Sub-steps 2 and 4 have no rows on purpose: 2 is left by the gate effect, and 4 is where the
// scene stands after requesting the battle. Row 5 does the work that follows it.
const SceneSubstep k_scene2[] = {{0, s2_0}, {1, s2_1}, {3, s2_3}, {5, s2_5}};
void scene_2() { evt_scene_run_listed(k_scene2); }

// ---------------------------------------------------------------------------------------------
// Scene 3: areas 173 and 174, and area 2

void s3_0() {
    sys_load_dat_file(770);
    cast_then(4, 1);
}
void s3_1() {
    if (s0 == 11 && pan_yaw(-810, 128, 112)) g_scene_substep = 2;
}
void s3_2() {
    // The load polled here is the file that s3_0 asked for. The beam is not spawned before it has
    // finished, and a full object table leaves the sub-step unchanged for another try.
    if (s0 != 12 || !sys_poll_load_done()) return;
    const uint8_t slot = evt_scene_spawn_and_wait(k_kind_beam, 0, 3);
    if (slot == k_none) return;
    g_module15_effect_slot = slot;
    g_scene_wait = 240;
}
void s3_3() {
    if (!evt_scene_countdown()) return;
    g_area_effect_step = 2;
    g_scene_substep = 4;
}
void s3_4() {
    if (sys_test_flag(g_global_flags, 129) && pan_yaw(-682, 512, 60)) g_scene_substep = 5;
}
// The first of cast scripts 5 to 8 that fits the party.
void s3_5() {
    if (!pan_ended()) return;
    for (uint8_t c = 5; c <= 8; ++c)
        if (!fld_run_cast_script(c)) break;
    g_scene_substep = 6;
}
void s3_6() {
    if (s0 != 14) return;
    // The marker's cue byte, 19, is the value that sub-step 8 waits for in s0, so the two numbers
    // have to be changed together.
    evt_module15_spawn_marker(tiles(46.5), tiles(109.0), 0, 19, 0);
    count_then(10, 7);
}
void s3_9() {
    if (!evt_scene_countdown()) return;
    evt_end_scene();
    ++s0;
}
void s3_15() {
    fld_unlock_player();
    g_area_effect_step = 2;
    evt_set_flag(1);
    fld_run_cast_script(9);
    evt_end_scene();
}
void s3_20() {
    evt_module15_spawn_marker(tiles(68.0), tiles(2.0), 4, 255, 0);
    s0 = 1;
    cast_then(1, 21);
}
void s3_21() {
    if (s0 == 3) evt_scene_fade(0, 22);
}
void s3_22() {
    if (!faded()) return;
    g_field_draw_flags = 0;
    evt_scene_message(3, 23);
}
void s3_24() {
    // Set before the area change because area_174 reads it on the way back to place the marker;
    // the arrival hook also uses it to stop offering sub-step 20.
    evt_set_flag(2);
    go(88, tiles(62.0), tiles(33.0), 130, 142, 25);
    g_area_exit_fade = 255;
    g_area_transition = 255;
}
void s3_25() {
    if (!faded()) return;
    g_field_draw_flags = FIELD_DRAW_ALL;
    sys_start_fade(1);
    g_camera_distance = 1500;
    g_map_redraw = 2;
    g_scene_substep = 26;
}
void s3_26() {
    if (s0 != 5) return;
    evt_scene_go_to_area(174, tiles(68.0), tiles(3.5), 130, 27);
    g_area_exit_fade = 0;
}
template <uint8_t Cue, uint8_t Flag>
void part_done() {
    if (s0 != Cue) return;
    evt_set_flag(Flag);
    s0 = 0;
    evt_end_scene();
}
void s3_30() {
    evt_module15_spawn_marker(tiles(82.0), tiles(47.0), 5, 2, 0);
    cast_then(3, 31);
}
void s3_40() {
    s0 = 10;
    cast_then(4, 41);
}
void s3_41() {
    if (s0 != 12) return;
    evt_set_flag(5);
    // Passing the current music as the new area's music keeps the same piece playing through the
    // visit to area 58. Flag 5 is already set by then, and flag 6 follows after the return.
    go(58, tiles(20.0), tiles(1.0), 129, g_current_music, 42);
}
void s3_42() {
    if (s0 == 14) evt_scene_go_to_area(174, tiles(37.0), tiles(58.0), 133, 43);
}
void s3_43() {
    if (s0 != 0) return;
    evt_set_flag(6);
    evt_finish_scene();
}
void s3_50() {
    // Flag 7 is set first, so area_logic finds 7 set and 8 unset in area 2 and turns drawing off.
    // The area stays undrawn until s3_51 sees s0 at 1, draws it and fades in.
    evt_set_flag(7);
    go(2, tiles(26.0), tiles(23.0), 135, 142, 51);
    g_area_transition = 255;
}
void s3_51() {
    if (s0 != 1) return;
    g_field_draw_flags = FIELD_DRAW_ALL;
    evt_scene_fade(1, 52);
}
void s3_52() {
    if (s0 != 2) return;
    evt_set_flag(8);
    sys_request_area_change(174, tiles(10.0), tiles(7.5), 134);
    evt_finish_scene();
}
const SceneSubstep k_scene3[] = {
    {0, s3_0},
    {1, s3_1},
    {2, s3_2},
    {3, s3_3},
    {4, s3_4},
    {5, s3_5},
    {6, s3_6},
    {7, countdown_then_cue<8>},
    {8, cue_then_count<19, 10, 9>},
    {9, s3_9},
    {15, s3_15},
    {20, s3_20},
    {21, s3_21},
    {22, s3_22},
    {23, [] { evt_scene_wait_message(24); }},
    {24, s3_24},
    {25, s3_25},
    {26, s3_26},
    {27, part_done<6, 3>},
    {30, s3_30},
    {31, part_done<2, 4>},
    {40, s3_40},
    {41, s3_41},
    {42, s3_42},
    {43, s3_43},
    {50, s3_50},
    {51, s3_51},
    {52, s3_52},
};
void scene_3() { evt_scene_run_listed(k_scene3); }

void scene_1() { tour::scene<g_module15_effect_slot>(); }

// ---------------------------------------------------------------------------------------------
// State table, talk and hooks

void run_scenes();
// The order is fixed: the first four entries are the module's own states, and scene n follows at
// index n + 3, so scene_2 is at 5.
const ModuleStateFn k_states[] = {
    evt_module_start_area_logic, area_logic, run_scenes, plat_noop,
    scene_1, scene_2, scene_3, scene_4, scene_5, scene_6,
};
static_assert(std::size(k_states) == 10);
void run_scenes() { evt_module_run_scene(k_states); }

// The talks of area 174's five: each sets its flag (and casts, 255 none) and lets the actor's
// script go past the command that waited for the talk.
template <uint8_t Flag, uint8_t Cast>
int8_t talk_and_go_on(FieldActor* actor, uint8_t*) {
    fld_lock_player();
    if (Flag != k_none) evt_set_flag(Flag);
    if (Cast != k_none) fld_run_cast_script(Cast);
    ++actor->script.program_counter;
    return 0;
}
// The position is the talk number, so entries must not be reordered. Numbers 6 to 10 set flags 13,
// 14, 12, 16 and 15, the five that all_five_talked checks; number 11 sets none and starts no
// script.
const TalkHandlerFn k_talk[] = {
    tour::talk_member_line<8>,  tour::talk_member_line<4>, tour::talk_member_line<2>,
    tour::talk_member_line<5>,  tour::talk_member_line<6>, evt_talk_start_scene<3, 50>,
    talk_and_go_on<13, 11>,     talk_and_go_on<14, 12>,    talk_and_go_on<12, k_none>,
    talk_and_go_on<16, 14>,     talk_and_go_on<15, 13>,    talk_and_go_on<k_none, k_none>,
};
static_assert(std::size(k_talk) == 12);

int8_t start_without_taking(int8_t step, uint8_t substep) {
    fld_lock_player();
    evt_start_scene(step, substep);
    // Zero tells the hook's caller that the step was not taken, although a scene has been started
    // and the player locked.
    return 0;
}

bool all_five_talked() {
    for (uint8_t f = 12; f <= 16; ++f)
        if (!evt_flag(f)) return false;
    return true;
}

}  // namespace
}  // namespace module15

void evt_module15_run() { evt_module_run_states(module15::k_states); }

int8_t evt_module15_talk(FieldActor* actor) { return evt_module_call_talk(module15::k_talk, actor); }

void evt_module15_start_gate(uint8_t n) {
    using namespace module15;
    if (n >= k_gate_count) return;
    const GateRecord& g = k_gates[n];
    fld_lock_player();
    s0 = 1;
    g_module15_gate = n;
    // The slot is emptied and the gate's number stored before gate_effect_present, which would
    // otherwise return early on an old slot or copy the old number. Its result can be ignored,
    // since s2_0 calls it again each time it runs.
    g_module15_effect_slot = k_none;
    gate_effect_present();
    look_at(to_16_16(g.view_x), to_16_16(g.view_z));
    g_party_entrance.active = 0;
    fld_run_cast_script(0);
    g_field_flags &= static_cast<uint16_t>(~k_field_flag_bit_4);
    fld_place_party_for_battle(to_16_16(g.spot_x), to_16_16(g.spot_z), g.formation);
    g_field_sprite_layer = 4;
    evt_start_scene(2, 0);
}

uint8_t evt_module15_spawn_marker(int32_t x, int32_t z, uint8_t a, uint8_t b, uint8_t c) {
    const uint8_t slot = evt_spawn_effect_on_ground(module15::k_kind_marker, 0, x, z, 512);
    // With no free object nothing is written, and 255 goes back to the caller; indexing with it
    // would not reach a spawned effect.
    if (slot == 255) return slot;
    // The box's three spawn bytes: its option bits, the cue it waits for and its sound bits.
    // It starts from its first state, which sets everything else it reads.
    EffectObject& e = g_effect_objects[slot];
    e.kind = a;
    e.behaviour_flags = b;
    e.parameter = c;
    return slot;
}

void evt_module15_grey_fade(uint8_t mode) {
    constexpr int k_kept_row = 11;
    evt_grey_palette(mode == 0 ? GreyMode::STEP : GreyMode::SET, k_kept_row);
}

int8_t evt_module15_step_hook(int32_t x, int32_t z) {
    using namespace module15;
    const int32_t tx = x >> 16, tz = z >> 16;
    if (g_area_number == 173) {
        // The z test uses the full 16.16 value, so 71.0 itself does not count and anything above
        // it does. The tests on tx and tz use whole tiles instead: 44.9 has tx 44 and fails tx >
        // 44, while 45.0 passes.
        if (g_area_entry_zone == 1 && !evt_flag(1) && z > tiles(71.0)) return start_without_taking(3, 15);
        if (g_area_entry_zone == 2 && !sys_test_flag(g_global_flags, 129) && tx > 44 && evt_within(tz, 120, 127))
            return start_without_taking(3, 0);
        return 0;
    }
    if (g_area_number == 174 && g_area_entry_zone == 0 && x == tiles(65.5) && evt_within(tz, 34, 36))
        return evt_take_with_scene(4, 0);
    return 0;
}

// Area 174's arrivals, by the first part not yet done; none takes the arrival.
int8_t evt_module15_arrival_hook(int32_t x, int32_t z) {
    using namespace module15;
    if (g_area_number != 174) return 0;
    const int32_t tx = x >> 16, tz = z >> 16;
    // Only the first undone part is looked at. With flag 2 set and 4 unset, standing at x 82 in
    // row 47 starts sub-step 30, while the places of the other parts do nothing. After flag 5, the
    // last place starts scene 5, at sub-step 5 if all five have been talked to and at 0 otherwise.
    if (!evt_flag(2)) {
        if (x >= tiles(68.0) && evt_within(tz, 3, 4)) start_without_taking(3, 20);
    } else if (!evt_flag(4)) {
        if (x <= tiles(83.0) && evt_within(tz, 46, 48)) start_without_taking(3, 30);
    } else if (!evt_flag(5)) {
        if (z <= tiles(58.0) && evt_within(tx, 35, 38)) start_without_taking(3, 40);
    } else if (x == tiles(49.0) && evt_within(tz, 39, 40)) {
        start_without_taking(5, all_five_talked() ? 5 : 0);
    }
    return 0;
}

extern const EventModule g_event_module_15 = {
    evt_module15_run, evt_module15_talk, evt_module15_step_hook, evt_module15_arrival_hook, nullptr,
    static_cast<uint8_t>(std::size(module15::k_states)),
};
