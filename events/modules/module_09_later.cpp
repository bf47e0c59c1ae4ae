// Story module 9, its later half: scenes 9 to 16 (battle 54, the long walk of scene 15 over
// areas 37, 39, 41, 59, 100, 53 and 45, and the chapter's end in area 82), the state table, the
// 16 talk handlers, the step hook and the action hook with its 14 zones.
#include <iterator>

#include "battle/battle.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "events/modules/module_08_09_steps.h"
#include "events/modules/module_09.h"
#include "events/modules/modules.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"
#include "platform/dispatch.h"
#include "platform/sound/sound_output.h"

namespace module09 {
namespace {

constexpr uint8_t k_formation_54 = 54;
constexpr uint8_t k_action_busy = 3;
constexpr uint16_t k_bit_music = bit(7);
constexpr uint8_t k_global_flag_69 = 69, k_global_flag_64 = 64, k_global_flag_51 = 51;

void message(uint16_t n, uint8_t then) { evt_scene_message(n, then); }
void finish() { evt_finish_scene(); }
// Used to hold a scene back until a party actor has finished action 3. The index is the place in
// the party, counted from 0, not a character number.
bool member_busy(int k) { return g_party_actors[k].walk.action == k_action_busy; }
void global_flag(uint8_t n, bool on) {
    if (on) sys_set_flag(g_global_flags, n);
    else sys_clear_flag(g_global_flags, n);
}
// Waits for a cue in byte 0 and answers it with a cast script. The script number comes as an
// argument and the other two as template values, so a table entry needs a small lambda around it.
template <uint8_t Cue, uint8_t Next>
void wait_cast(uint8_t cast) {
    if (s0 == Cue) cast_then(cast, Next);
}
// Byte 0 = Cue: the flag set, the player free, the scene over.
template <uint8_t Cue, uint8_t Flag>
void wait_flag_finish() {
    if (s0 != Cue) return;
    evt_set_flag(Flag);
    finish();
}
void closed_then_release() {
    if (!evt_message_open()) finish();
}

// ---------------------------------------------------------------------------------------------
// Scene 9: area 119, battle 54

void s9_0() {
    // Nothing is changed before the third party actor is free, so the wait can repeat each frame
    // without side effects.
    if (member_busy(2)) return;
    g_player_flags |= k_bit_held;
    fld_run_cast_script(5);
    fld_start_view_script(1);
    next(1);
}
void s9_3() {
    if (s0 != 40) return;
    fld_place_party_for_battle(0xe8000, 0xe8000, k_formation_54);
    btl_request_battle(k_formation_54);
    next(4);
}
// Formation 54's battle script writes 50 into byte 0 when the battle ends.
void s9_4() {
    if (s0 != 50) return;
    // Cleared before cast script 9 starts, so that this write cannot wipe out a value the script
    // puts there. s9_6 then waits for a fresh 1.
    s0 = 0;
    fld_run_cast_script(9);
    evt_scene_fade(4, 5);
}
void s9_5() {
    if (!faded()) return;
    draw(0);
    next(6);
    // Flag 30 marks the battle as done: it closes the first gate line in area 119, opens the
    // second one and, in area 49, lets the step hook start scene 14.
    evt_set_flag(30);
    go(119, 0xa8000, 0xb0000, 135);
    g_area_music = 97;
}
void s9_6() {
    if (s0 != 1) return;
    sys_start_fade(5);
    draw(FIELD_DRAW_ALL);
    sys_play_sound_effect(524);
    next(7);
}
void s9_8() {
    if (s0 != 14) return;
    g_player_flags ^= k_bit_held;
    finish();
}
void s9_21() {
    if (evt_message_open()) return;
    // Any answer other than 10 ends the scene, unlike s6_51, which keeps waiting for a value it
    // knows. Flag 44, set after cast script 8, turns off zone 12 and the second gate line.
    if (s0 == 10) cast_then(8, 22);
    else finish();
}
const SceneSubstep k_scene9[] = {
    {0, s9_0},
    {1, [] { wait_cast<2, 2>(6); }},
    {2, [] { if (s0 == 37) { evt_spawn_effect(154, 0); next(3); } }},
    {3, s9_3},
    {4, s9_4},
    {5, s9_5},
    {6, s9_6},
    {7, [] { if (faded()) { s0 = 2; next(8); } }},
    {8, s9_8},
    {20, [] { message(75, 21); }},
    {21, s9_21},
    {22, wait_flag_finish<25, 44>},
    {30, [] { message(76, 31); }},
    {31, closed_then_release},
};
void scene_9() { evt_scene_run_listed(k_scene9); }

// ---------------------------------------------------------------------------------------------
// Scene 10: from talk handler 4, and sub-step 1 from the shared handler of module 10, which
// would otherwise leave the player locked

void s10_0() {
    if (evt_message_open()) return;
    fld_run_cast_script(1);
    evt_end_scene();
}
const SceneSubstep k_scene10[] = {{0, s10_0}, {1, closed_then_release}};
void scene_10() { evt_scene_run_listed(k_scene10); }

// ---------------------------------------------------------------------------------------------
// Scene 11: area 82; the chapter's end

// A pan whose slot goes to g_scene_pan_slot_b; the sub-step stays until one is free.
bool pan_b(int16_t tilt, int16_t yaw, uint8_t frames) {
    return evt_scene_pan_kept(g_scene_pan_slot_b, tilt, yaw, frames);
}
void s11_1() {
    // The order of the test matters: the pan is requested only when the cue is there. If no slot
    // is free, the sub-step stays and tries again on the next frame.
    if (s0 == 37 && pan_b(-968, 248, 48)) next(2);
}
void s11_2() {
    if (s0 != 38) return;
    // The variable kept for the pans holds this effect's slot until s11_4 starts its pan and
    // overwrites it. No sub-step in between waits for the effect to end.
    g_scene_pan_slot_b = evt_spawn_effect_on_ground(43, 0, 0x238000, 0x1f8000);
    count_then(95, 3);
}
// Ends a pause and raises byte 0 by one as the next cue, so a 38 left by the sub-step before
// becomes 39. Because it adds rather than assigns, the result depends on what byte 0 holds when
// the count runs out.
template <uint8_t Next>
void count_and_cue() {
    if (!evt_scene_countdown()) return;
    next(Next);
    ++s0;
}
void s11_4() {
    if (s0 == 40 && pan_b(g_view_tilt, -324, 40)) next(5);
}
// Once the count has run out the pan waits for a slot each frame; the count stays at 0.
void s11_6() {
    if (!evt_scene_countdown()) return;
    if (pan_b(g_view_tilt, 512, 32)) next(7);
}
void s11_7() {
    // The first test guards the second: a new pan is requested only once the one from s11_6 has
    // ended, because both use the same slot variable. This pan keeps the current yaw and moves the
    // tilt to -682.
    if (!evt_effect_ended(g_scene_pan_slot_b) || !pan_b(-682, g_view_yaw, 124)) return;
    ++s0;
    next(8);
}
void s11_13() {
    if (s0 != 59) return;
    view_target(evt_leader().x, evt_leader().z);
    fld_init_map();
    next(14);
}
void s11_30() {
    // Started by the step hook after flag 32, once the leader reaches the strip beyond the scene.
    // The request for the next module is made before the scene is ended, and it is the only one in
    // this module.
    fld_unlock_player();
    fld_run_cast_script(3);
    s0 = 32;
    evt_request_next_module();
    evt_end_scene();
}
void s11_35() {
    fld_unlock_player();
    // The same ending as s11_30 but with cast script 4 and without the request, so the chapter
    // stays current.
    fld_run_cast_script(4);
    s0 = 32;
    evt_end_scene();
}
const SceneSubstep k_scene11[] = {
    {0, [] { fld_run_cast_script(2); s0 = 32; next(1); }},
    {1, s11_1},
    {2, s11_2},
    {3, count_and_cue<4>},
    {4, s11_4},
    {5, [] { if (s0 == 41) count_then(120, 6); }},
    {6, s11_6},
    {7, s11_7},
    {8, [] { if (s0 == 50) count_then(90, 9); }},
    {9, count_and_cue<10>},
    {10, [] { if (s0 == 53) count_then(30, 11); }},
    {11, count_and_cue<12>},
    {12, wait_cue<55, 13>},
    {13, s11_13},
    {14, wait_flag_finish<0, 32>},
    {30, s11_30},
    {35, s11_35},
};
void scene_11() { evt_scene_run_listed(k_scene11); }

// Scene step 13 has no scene of its own: module 10's shared talk handler starts it, and the
// lock that handler took is given back at once.
void scene_13() { finish(); }

// ---------------------------------------------------------------------------------------------
// Scene 14: areas 53 and 65

constexpr uint16_t k_bits_travel = bit(1) | bit(2) | bit(3);
// Sub-steps 1 to 3 pass the time between two areas: the party records are restored as the fade
// starts, the stream plays over the dark picture, and the move to area 65 comes after both have
// ended.
void s14_1() {
    if (s0 != 15) return;
    sys_start_fade(13);
    fld_restore_party_records();
    sys_play_sound_stream(0);
    next(2);
}
void s14_2() {
    if (!faded()) return;
    draw(0);
    if (sys_sound_stream_done()) next(3);
}
void s14_4() {
    // Flag 46 lets area 37 start scene 15 at sub-step 10 and stops the step hook in area 49 from
    // starting scene 14 again.
    evt_set_flag(46);
    // step_area_49 set these three bits when it started the scene. They are flipped together, so
    // each of them must still be set here; one that had been cleared on the way would come back
    // on.
    g_player_flags ^= k_bits_travel;
    draw(FIELD_DRAW_ALL);
    fld_unlock_player();
    evt_clear_script_scratch();
    evt_end_scene();
}
const SceneSubstep k_scene14[] = {
    {0, [] { next(1); go(53, 0x3d8000, 0xb0000, 133); }},
    {1, s14_1},
    {2, s14_2},
    {3, [] { next(4); go(65, 0x290000, 0x320000, 4); }},
    {4, s14_4},
};
void scene_14() { evt_scene_run_listed(k_scene14); }

// ---------------------------------------------------------------------------------------------
// Scene 15: the walk over areas 37, 39, 41, 59, 100, 53 and 45

// Once the message has closed: byte 0 = 1 and cast script c.
template <uint8_t Cast, uint8_t Next>
void closed_cast() {
    if (evt_message_open()) return;
    // Written ahead of the cast script, so that whatever the script puts into byte 0 comes later
    // and is kept.
    s0 = 1;
    cast_then(Cast, Next);
}
template <uint8_t Next, uint16_t Area, int32_t X, int32_t Z, uint8_t Entry>
void go_then() {
    next(Next);
    go(Area, X, Z, Entry);
}
template <uint8_t Next>
void draw_then() {
    draw(FIELD_DRAW_ALL);
    next(Next);
}
// The camera-distance ramps run while byte 0 holds their cue.
template <uint8_t Cue, int16_t Step, uint8_t Frames, int16_t End, uint8_t Next>
void ramp_on_cue() {
    // If byte 0 changes midway the ramp pauses, with its count kept in s3. The four ramps of scene
    // 15 fit together from a distance of 0: 20 steps of 32 give 640, 40 of -16 return to 0, 10 of
    // 128 give 1280 and 10 of -128 return to 0 again.
    if (s0 == Cue && ramp(Step, Frames, End)) next(Next);
}

void s15_12() {
    if (s0 != 25) return;
    fld_call_module_party_preset_b(9);
    evt_set_flag(47);
    finish();
}
void s15_20() {
    if (evt_message_open()) return;
    // Takes back the flag that area_37 set when the walk began. It is set again in s15_70 and in
    // s15_94, so its state follows the stage of the walk.
    set_module6_flag(false);
    s0 = 1;
    cast_then(2, 21);
}
void s15_21() {
    if (s0 != 4) return;
    s0 = 0;
    next(22);
    go(39, 0x150000, 0x280000, 136);
}
void s15_70() {
    if (member_busy(1)) return;
    evt_show_message(135);
    global_flag(k_global_flag_69, false);
    set_module6_flag(true);
    next(71);
}
void s15_75() {
    next(76);
    // With flag 52 set, area_39 no longer starts sub-step 70, although the party enters area 39
    // again right here.
    evt_set_flag(52);
    go(39, 0xa0000, 0x2d8000, 139);
}
void s15_77() {
    if (s0 != 4) return;
    sys_play_sound_stream(2);
    next(78);
}
void s15_78() {
    // The music is resumed after the stream that s15_77 started has played to its end.
    if (!sys_sound_stream_done()) return;
    plat_resume_music();
    next(79);
}
void s15_83() {
    if (s0 != 31) return;
    g_camera_distance = 0;
    g_map_redraw = 2;
    next(90);
}
void s15_91() {
    if (!faded()) return;
    // The two bits have different lifetimes. The held bit is flipped off in s15_94 at the end of
    // this part, while the music bit stays on through the parts in areas 41 and 100 until s15_126.
    g_player_flags |= k_bit_held | k_bit_music;
    s0 = 0;
    draw(0);
    next(92);
    evt_set_flag(55);
    go(41, 0x400000, 0x278000, 138);
    g_area_music = 135;
}
void s15_92() {
    if (s0 != 1) return;
    sys_start_fade(1);
    draw(FIELD_DRAW_ALL);
    next(93);
}
void s15_93() {
    if (!faded()) return;
    s0 = 2;
    fld_start_view_script(6);
    next(94);
}
void s15_94() {
    if (s0 != 5) return;
    set_module6_flag(true);
    // Leaves the mark for area_41, which starts sub-step 110 when it finds s2 at 1 together with
    // flag 56 and entry zone 0. A scene in between that cleared s2 would break the chain.
    s2 = 1;
    evt_set_flag(56);
    fld_unlock_player();
    g_player_flags ^= k_bit_held;
    evt_end_scene();
}
void s15_110() {
    if (member_busy(1)) return;
    message(156, 111);
}
void s15_113() {
    s0 = 1;
    draw(FIELD_DRAW_ALL);
    fld_start_view_script(7);
    next(114);
}
void s15_114() {
    if (s0 != 8) return;
    // The next link: area logic for area 100 looks for 2. Sub-step 111 had put s2 back to 0 so
    // that the move to area 41 in sub-step 112 did not start this part over.
    s2 = 2;
    fld_unlock_player();
    g_player_flags ^= k_bit_held;
    evt_end_scene();
}
void s15_120() {
    if (member_busy(1)) return;
    // Cleared first because this part moves to area 100 twice, and with s2 still at 2 area_100
    // could start it from the beginning.
    s2 = 0;
    next(121);
    fld_run_cast_script(2);
}
// Like wait_go in the first half, but byte 0 is cleared before the move. A following sub-step that
// waits for a low cue therefore cannot be set off by the old one.
template <uint8_t Cue, uint8_t Next, uint16_t Area, int32_t X, int32_t Z, uint8_t Entry>
void wait_clear_go() {
    if (s0 != Cue) return;
    s0 = 0;
    next(Next);
    go(Area, X, Z, Entry);
}
void s15_124() {
    if (s0 != 10) return;
    s0 = 0;
    next(125);
    evt_set_flag(57);
    go(100, 0x4a0000, 0x1e8000, 132);
}
void s15_126() {
    if (s0 != 5) return;
    // Ends the stretch begun in s15_91. The flip relies on the bit still being set.
    g_player_flags ^= k_bit_music;
    s0 = 0;
    next(127);
    global_flag(k_global_flag_64, true);
    go(59, 0x480000, 0x2a0000, 130);
}
void s15_140() {
    fld_call_module_party_preset(13);
    next(141);
    draw(0);
    go(53, 0x120000, 0x180000, 134);
}
void s15_141() {
    if (s0 != 1) return;
    sys_start_fade(5);
    draw(FIELD_DRAW_ALL);
    next(142);
}
void s15_142() {
    if (!faded()) return;
    s0 = 2;
    fld_start_view_script(3);
    next(143);
}
void s15_144() {
    if (!faded()) return;
    draw(0);
    // The records are restored after the picture has gone dark. The stream, message 55 and the
    // party change follow with the drawing off, and s15_150 switches it on again in area 45.
    fld_restore_party_records();
    next(145);
    sys_fade_out_music(30);
}
void s15_148() {
    if (evt_message_open()) return;
    g_mode_request = REQUEST_PARTY_CHANGE;
    next(149);
}
void s15_149() {
    // The request made in s15_148 has to be served and back at REQUEST_NONE before the area
    // change. Flag 35 then closes the step lines of areas 41 and 59 and opens the one in area 46.
    if (g_mode_request != REQUEST_NONE) return;
    next(150);
    evt_set_flag(35);
    go(45, 0x230000, 0x240000, 4);
}
void s15_150() {
    global_flag(k_global_flag_51, true);
    draw(FIELD_DRAW_ALL);
    fld_unlock_player();
    evt_clear_script_scratch();
    evt_end_scene();
}
const SceneSubstep k_scene15[] = {
    {0, closed_cast<1, 1>},
    {1, wait_flag_finish<5, 45>},
    {10, go_then<11, 37, 0x200000, 0x340000, 132>},
    {11, draw_then<12>},
    {12, s15_12},
    {15, [] { message(215, 16); }},
    {16, closed_then_release},
    {20, s15_20},
    {21, s15_21},
    {22, wait_flag_finish<15, 48>},
    {30, [] { message(90, 16); }},
    {40, closed_cast<9, 41>},
    {41, wait_flag_finish<7, 49>},
    {50, [] { cast_then(10, 51); }},
    {51, wait_flag_finish<5, 51>},
    {52, [] { message(165, 16); }},
    {60, go_then<61, 41, 0x400000, 0x278000, 137>},
    {61, draw_then<62>},
    {62, wait_flag_finish<30, 54>},
    {70, s15_70},
    {71, [] { if (!evt_message_open()) evt_scene_fade(4, 72); }},
    {72, [] { if (faded()) { draw(0); next(73); } }},
    {73, [] { message(136, 74); }},
    {74, [] { if (!evt_message_open()) next(75); }},
    {75, s15_75},
    {76, [] { fld_start_view_script(3); draw_then<77>(); }},
    {77, s15_77},
    {78, s15_78},
    {79, ramp_on_cue<5, 32, 20, 640, 80>},
    {80, ramp_on_cue<7, -16, 40, 0, 81>},
    {81, ramp_on_cue<30, 128, 10, 1280, 82>},
    {82, ramp_on_cue<31, -128, 10, 0, 83>},
    {83, s15_83},
    {90, [] { if (s0 == 78) evt_scene_fade(4, 91); }},
    {91, s15_91},
    {92, s15_92},
    {93, s15_93},
    {94, s15_94},
    {100, [] { message(148, 101); }},
    {101, closed_then_release},
    {110, s15_110},
    {111, [] { if (!evt_message_open()) { s2 = 0; next(112); } }},
    {112, go_then<113, 41, 0x40000, 0x28000, 139>},
    {113, s15_113},
    {114, s15_114},
    {120, s15_120},
    {121, [] { s0 = 1; draw_then<122>(); }},
    {122, wait_clear_go<15, 123, 100, 0x4c0000, 0x338000, 131>},
    {123, [] { fld_start_view_script(1); next(124); }},
    {124, s15_124},
    {125, wait_clear_go<20, 126, 100, 0x480000, 0x340000, 133>},
    {126, s15_126},
    {127, wait_flag_finish<6, 58>},
    {130, go_then<131, 59, 0x108000, 0x140000, 131>},
    {131, wait_flag_finish<7, 34>},
    {140, s15_140},
    {141, s15_141},
    {142, s15_142},
    {143, [] { if (s0 == 7) evt_scene_fade(13, 144); }},
    {144, s15_144},
    {145, [] { sys_play_sound_stream(0); next(146); }},
    {146, [] { if (sys_sound_stream_done()) next(147); }},
    {147, [] { message(55, 148); }},
    {148, s15_148},
    {149, s15_149},
    {150, s15_150},
};
void scene_15() { evt_scene_run_listed(k_scene15); }

// ---------------------------------------------------------------------------------------------
// Scene 16: area 46

const ModuleStateFn k_scene16[] = {[] { cast_then(2, 1); }, wait_flag_finish<3, 36>};
// The array is indexed by sub-step, as in scene 1: entry 0 runs cast script 2, and entry 1 waits
// for a 3 in byte 0 and sets flag 36.
void scene_16() { evt_scene_run_substeps(k_scene16); }

// ---------------------------------------------------------------------------------------------
// State table

void run_scenes();
// The place in the table is the scene number plus 3, so scene 15 is entry 18. The no-op in entry
// 15 stands for scene 12, which has no code, and keeps the later scenes in their places; removing
// it would shift them all.
const ModuleStateFn k_states[] = {
    evt_module_start_area_logic, area_logic, run_scenes, plat_noop,  // scene 0
    scene_1, scene_2, scene_3, scene_4, scene_5, scene_6, scene_7, scene_8, scene_9, scene_10,
    scene_11, plat_noop, scene_13, scene_14, scene_15, scene_16,
};
// Four entries up to scene 0 and 16 for scenes 1 to 16. The check catches a missing or extra entry
// but not two that have been swapped.
static_assert(std::size(k_states) == 20);
// Defined after the table because the two need each other: the table names this function, and the
// function hands the table on to find the current scene's entry.
void run_scenes() { evt_module_run_scene(k_states); }

// ---------------------------------------------------------------------------------------------
// Talk handlers

int8_t talk_none(FieldActor*, uint8_t*) { return 0; }
// Starts a scene and clears byte 0, so a value left by an earlier scene is gone before the first
// sub-step runs.
template <int8_t Step, uint8_t Substep>
int8_t talk_clearing_0(FieldActor*, uint8_t*) {
    evt_take_with_scene(Step, Substep);
    s0 = 0;
    return 0;
}
template <uint8_t Flag>
int8_t talk_flag(FieldActor*, uint8_t*) {
    evt_set_flag(Flag);
    return 0;
}
// The position is the talk handler's number: entry 4 starts scene 10, entry 8 starts scene 6 at
// sub-step 100. The entries that do nothing, 0 and 12, hold their places.
const TalkHandlerFn k_talk[] = {
    talk_none,
    talk_clearing_0<5, 0>,
    talk_clearing_0<5, 5>,
    evt_talk_start_scene<4, 5>,
    evt_talk_start_scene<10, 0>,
    evt_talk_start_step10,
    evt_talk_remove_start_step13,
    evt_talk_set_flag_14,
    evt_talk_start_scene<6, 100>,
    talk_flag<16>,
    talk_flag<20>,
    evt_talk_start_scene<8, 15>,
    talk_none,
    evt_talk_start_scene<15, 0>,
    evt_talk_start_scene<15, 20>,
    evt_talk_start_scene<15, 40>,
};
static_assert(std::size(k_talk) == 16);

// ---------------------------------------------------------------------------------------------
// Step hook

bool either(int32_t v, int32_t a, int32_t b) { return v == a || v == b; }
int8_t take(int8_t step, uint8_t substep) { return evt_take_with_scene(step, substep); }
int8_t take_clearing(int8_t step, uint8_t substep) {
    evt_clear_script_scratch();
    return take(step, substep);
}
// Resets byte 0 and leaves s1 to s3 alone. The line in area 41 depends on that: its message can
// come up while s2 still holds the mark for the next part of the walk, which take_clearing is not
// meant to carry over.
int8_t take_from_0(int8_t step, uint8_t substep) {
    s0 = 0;
    return take(step, substep);
}

bool area_41_line(int32_t x, int32_t z) {
    // Three short stretches, in tiles: x at 64 or 64.5 with z from 39 to 40.5, x from 72 to 75.5
    // with z at 37 or 37.5, and x at 4 or 3.5 with z from 2 to 3.5. The two fixed values are
    // compared exactly, so they match positions on the half-tile grid.
    return (either(x, 0x400000, 0x408000) && evt_within(z, 0x270000, 0x288000)) ||
           (evt_within(x, 0x480000, 0x4b8000) && either(z, 0x250000, 0x258000)) ||
           (either(x, 0x40000, 0x38000) && evt_within(z, 0x20000, 0x38000));
}

int8_t step_area_49(int32_t x, int32_t z) {
    // The three lines follow the story: flag 2 closes the first and opens the second, flag 4
    // closes the second, and the third needs the battle of scene 9 behind the party. Each
    // condition is switched off by a flag its own scene sets, which keeps a step on the line from
    // restarting it.
    if (!evt_flag(2) && evt_within(x, 0x268000, 0x2b8000) && evt_within(z, 0x2b0000, 0x2f8000)) {
        evt_set_flag(37);
        return take_clearing(2, 0);
    }
    if (evt_flag(2) && !evt_flag(4) && evt_within(x, 0x290000, 0x2b8000) && evt_within(z, 0x5c0000, 0x5c8000))
        return take_clearing(2, 10);
    if (evt_flag(30) && !evt_flag(46) && evt_within(x, 0x4e0000, 0x4e8000) && evt_within(z, 0x220000, 0x258000)) {
        g_player_flags |= k_bits_travel;
        return take_from_0(14, 0);
    }
    return 0;
}

int8_t step_area_119(int32_t x, int32_t z) {
    const bool east = evt_within(x, 0x420000, 0x448000);
    if (evt_flag(61) && !evt_flag(21) && east && evt_within(z, 0x3c0000, 0x3e8000)) {
        evt_set_flag(21);
        return take_clearing(8, 20);
    }
    if (evt_flag(61) && !evt_flag(22) && east && evt_within(z, 0x410000, 0x438000)) return take_clearing(8, 25);
    // Two lines share this range of z. At x from 10 to 10.5 the step starts scene 9 with its
    // battle until flag 30 is set; after that, at x from 6 to 6.5, it shows message 76 until flag
    // 44 is set.
    const bool gate = evt_within(z, 0x20000, 0x30000);
    if (!evt_flag(30) && evt_within(x, 0xa0000, 0xa8000) && gate) return take_from_0(9, 0);
    if (evt_flag(30) && !evt_flag(44) && evt_within(x, 0x60000, 0x68000) && gate) return take_from_0(9, 30);
    return 0;
}

constexpr uint8_t k_leader_82 = 2;
int8_t step_area_82(int32_t x, int32_t z) {
    if (g_area_entry_zone != 0) return 0;
    // Works in whole tiles, unlike the other areas: 0x228000 becomes 34, so both halves of a tile
    // count alike.
    const int32_t tile_x = x >> 16, tile_z = z >> 16;
    if (!evt_within(tile_x, 34, 37)) return 0;
    if (evt_flag(32) && !evt_flag(33) && evt_within(tile_z, 64, 68)) {
        evt_set_flag(33);
        return take(11, 30);
    }
    if (!evt_within(tile_z, 60, 64)) return 0;
    const uint8_t facing = evt_leader().facing & 7;
    // Three of the eight facings pass freely, so a leader turned that way is neither stopped nor
    // drawn into the scene.
    if (facing >= 4 && facing <= 6) return 0;
    const bool second = evt_leader_id() == k_leader_82;
    if (second && !evt_flag(32)) return take(11, 0);
    // Anyone but character 2 is stopped before the scene has played and again after the chapter's
    // end has begun. In between, with flag 32 set and 33 clear, the way is open to the strip that
    // ends the chapter. The step counts as taken although no scene starts.
    if (!second && (!evt_flag(32) || evt_flag(33))) {
        s0 = 16;
        fld_lock_player();
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Action hook

constexpr uint8_t k_leader_zones = 5;
// The row number picks the entry in k_zone_handlers, so both tables have to be kept in the same
// order. The static_assert below them compares their lengths and nothing more.
const TriggerZone k_zones[] = {
    {117, 85, 46, 0x07, 1}, {117, 85, 43, 0x07, 1}, {117, 82, 48, 0x07, 1}, {117, 82, 41, 0x07, 1},
    {118, 65, 18, 0x07, 1}, {118, 60, 13, 0x07, 1}, {119, 79, 67, 0x07, 1}, {119, 79, 63, 0x07, 1},
    {119, 79, 59, 0x07, 1}, {119, 60, 70, 0x07, 1}, {119, 60, 68, 0x07, 1}, {119, 72, 76, 0x07, 1},
    {119, 13, 12, 0x05, 1}, {39, 88, 13, 0x01, 2},
};

int8_t zone_scene(int8_t step, uint8_t substep) { return take(step, substep); }
// The rows of zones 0 to 5: the first flag that is clear picks the sub-step.
struct ZoneRow {
    uint8_t flag;
    uint8_t substep;
};
// For zone 1 with flag 12 set and 14 clear, the second row matches and sub-step 3 shows message
// 13. The row order is the order of the story, so an earlier requirement hides the later ones. A
// leader other than character 5 gets sub-step 0 whatever the flags say.
template <size_t N>
int8_t scene6_zone(const ZoneRow (&rows)[N], uint8_t otherwise) {
    if (evt_leader_id() != k_leader_zones) return zone_scene(6, 0);
    for (const ZoneRow& r : rows)
        if (!evt_flag(r.flag)) return zone_scene(6, r.substep);
    return zone_scene(6, otherwise);
}
// The last two zones of area 118 move the area's effects on once all their parts are done.
template <size_t N>
int8_t scene6_zone_or_effect(const ZoneRow (&rows)[N], uint8_t effect_step) {
    if (evt_leader_id() != k_leader_zones) return zone_scene(6, 0);
    for (const ZoneRow& r : rows)
        if (!evt_flag(r.flag)) return zone_scene(6, r.substep);
    g_area_effect_step = effect_step;
    // The action counts as handled although no scene is started.
    return 1;
}
constexpr ZoneRow k_zone0[] = {{12, 20}};
constexpr ZoneRow k_zone1[] = {{12, 2}, {14, 3}, {13, 30}};
constexpr ZoneRow k_zone2[] = {{14, 2}, {16, 3}, {15, 40}};
constexpr ZoneRow k_zone4[] = {{12, 2}, {14, 3}, {13, 6}};
constexpr ZoneRow k_zone5[] = {{13, 2}, {16, 3}, {15, 6}};

int8_t zone_3() {
    if (evt_leader_id() != k_leader_zones) return zone_scene(6, 0);
    if (!evt_flag(16)) return zone_scene(6, 2);
    if (!evt_flag(18)) return zone_scene(6, 3);
    if (!evt_flag(29)) {
        // Sub-step 51 reads its answer from byte 0, and a 10 or 20 left over from another scene
        // would be taken for one.
        s0 = 0;
        return zone_scene(6, 50);
    }
    // Flag 29 is set together with 17 in s6_56, but 17 can be cleared on its own by area_49. The
    // question in sub-step 7 is how it can be set again.
    return zone_scene(6, evt_flag(17) ? 5 : 7);
}
// N serves as the sub-step and as the offset of the flag: zone_scene8<3> sets flag 27 and shows
// message 38. The five zones use flags 24 to 28; an N of 5 would run into flag 29, which scene 6
// uses.
template <uint8_t N>
int8_t zone_scene8() {
    if (!evt_flag(61)) return zone_scene(8, 5);
    evt_set_flag(static_cast<uint8_t>(24 + N));
    return zone_scene(8, N);
}
int8_t zone_11() {
    // The first use sets flag 61, plays a sound and starts no scene; later uses show message 34.
    // The five zones before this one, the strips of area 119 and its area logic all depend on this
    // flag.
    if (evt_flag(61)) return zone_scene(8, 6);
    evt_set_flag(61);
    sys_play_sound_effect(515);
    return 1;
}
int8_t zone_12() { return evt_flag(44) ? -1 : zone_scene(9, 20); }
constexpr uint8_t k_leader_zone_13 = 4;
int8_t zone_13() {
    // Gives the same answer as a place without a zone once flag 51 is set. Before that, character
    // 4 as leader starts the cast script that leads to the flag, and others get message 165.
    if (evt_flag(51)) return -1;
    if (evt_leader_id() != k_leader_zone_13) return zone_scene(15, 52);
    s0 = 0;
    return zone_scene(15, 50);
}
using ZoneAnswerFn = int8_t (*)();
const ZoneAnswerFn k_zone_handlers[] = {
    [] { return scene6_zone(k_zone0, 5); },
    [] { return scene6_zone(k_zone1, 5); },
    [] { return scene6_zone(k_zone2, 5); },
    zone_3,
    [] { return scene6_zone_or_effect(k_zone4, 2); },
    [] { return scene6_zone_or_effect(k_zone5, 3); },
    zone_scene8<0>, zone_scene8<1>, zone_scene8<2>, zone_scene8<3>, zone_scene8<4>,
    zone_11, zone_12, zone_13,
};
static_assert(std::size(k_zone_handlers) == std::size(k_zones));

}  // namespace
}  // namespace module09

void evt_module09_run() { evt_module_run_states(module09::k_states); }

int8_t evt_module09_talk(FieldActor* actor) { return evt_module_call_talk(module09::k_talk, actor); }

int8_t evt_module09_step_hook(int32_t x, int32_t z) {
    using namespace module09;
    switch (g_area_number) {
    case 37:
        if (evt_flag(46) && !evt_flag(56) && evt_within(x, 0x200000, 0x238000) && evt_within(z, 0x410000, 0x418000))
            return take_clearing(15, 15);
        return 0;
    case 39:
        if (either(x, 0x310000, 0x318000) && evt_within(z, 0x270000, 0x298000)) return take_from_0(15, 30);
        return 0;
    case 41:
        if (evt_flag(56) && !evt_flag(35) && area_41_line(x, z)) return take_from_0(15, 100);
        return 0;
    case 46:
        if (evt_flag(35) && !evt_flag(36) && evt_within(x, 0xf0000, 0x108000) && either(z, 0x220000, 0x228000)) {
            // Byte 0 starts at 1 here instead of 0, so the bytes are set by hand rather than
            // through take_clearing.
            s1 = s2 = s3 = 0;
            s0 = 1;
            return take(16, 0);
        }
        return 0;
    case 49: return step_area_49(x, z);
    case 59:
        if (evt_flag(58) && !evt_flag(34) && evt_within(x, 0x470000, 0x498000) && evt_within(z, 0x90000, 0xa8000))
            return take_clearing(15, 130);
        if (evt_flag(58) && evt_flag(34) && !evt_flag(35) && evt_within(x, 0x290000, 0x298000) &&
            evt_within(z, 0x110000, 0x188000))
            return take_clearing(15, 140);
        return 0;
    case 119: return step_area_119(x, z);
    case 82: return step_area_82(x, z);
    default: return 0;
    }
}

int8_t evt_module09_action(int32_t tile_x, int32_t tile_z) {
    using namespace module09;
    // The range is checked before the narrowing to uint8_t below. Without it tile 341 would turn
    // into 85 and could match a zone in a different place.
    if (tile_x < 0 || tile_x > 255 || tile_z < 0 || tile_z > 255) return -1;
    const uint8_t i = evt_find_trigger_zone(k_zones, static_cast<uint8_t>(std::size(k_zones)),
                                            static_cast<uint8_t>(tile_x), static_cast<uint8_t>(tile_z));
    // An index outside the table means that no zone matched, and it must not reach the handler
    // array.
    if (i >= std::size(k_zones)) return -1;
    return k_zone_handlers[i]();
}

// A const object at namespace scope is local to its source file in C++ unless it is declared
// extern, so the keyword is needed for other files to link to this table. The last value is the
// number of states, taken from the table itself.
extern const EventModule g_event_module_09 = {
    evt_module09_run, evt_module09_talk, evt_module09_step_hook, evt_hook_return_false, evt_module09_action,
    static_cast<uint8_t>(std::size(module09::k_states)),
};
