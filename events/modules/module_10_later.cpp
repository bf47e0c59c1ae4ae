// Story module 10's later scenes: scene 6 through areas 128, 121, 132 and 94 under the quake,
// scene 7 that closes the chapter, and scenes 10 to 13 (battle 35 in area 120).
#include <iterator>

#include "battle/battle.h"
#include "core/data/data_files.h"
#include "core/data/flags.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "events/modules/module_10.h"
#include "field/actors/view_actor.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/party/movement.h"
#include "platform/input.h"
#include "platform/sound/sound_output.h"

namespace module10 {
namespace {

constexpr uint8_t k_formation_35 = 35;
constexpr uint8_t k_teacher_bit = 9;

// h is in whole units, while the actor's height is 16.16 fixed point and fld_set_view_height takes
// h unshifted. The shift goes through uint32_t so that a negative height keeps its bits: -1376
// becomes 0xFAA00000.
void view_height(int32_t h) {
    g_view_actor.head.height = static_cast<int32_t>(static_cast<uint32_t>(h) << 16);
    fld_set_view_height(h);
}
// The view actor standing on the ground at the refocused spot.
void refocus_on_ground(int32_t x, int32_t z) {
    refocus(x, z);
    // Cutting the ground height to 16 bits before the shift keeps the sign in the top half: -2
    // gives 0xFFFE0000, which is -2 in 16.16.
    g_view_actor.head.height = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(fld_ground_height(x, z))) << 16);
}
void set_piece(uint8_t sub_kind) { evt_spawn_effect(24, sub_kind); }
// k_cur is resolved when the pan starts, because a template argument such as s6_pan's cannot carry
// an angle known just at run time.
int16_t tilt_or(int16_t t) { return t == k_cur ? g_view_tilt : t; }
int16_t yaw_or(int16_t y) { return y == k_cur ? g_view_yaw : y; }

// ---------------------------------------------------------------------------------------------
// Scene 6

void s6_2() {
    go(128, 0x580000, 0x390000, 133);
    // Written after go(), so these two fade choices stand whatever go() itself puts there.
    no_fades();
    g_area_music = 136;
    next(3);
}
void s6_3() {
    if (!faded()) return;
    draw(FIELD_DRAW_ALL);
    sys_start_fade(1);
    s0 = 1;
    next(4);
}
// Sub-step 3 left s0 at 1 and this one waits for 6, so the quake starts once s0 has been counted
// up from elsewhere than this table.
void s6_4() {
    if (s0 != 6) return;
    sys_fade_out_music(4);
    sys_play_sound_effect(516);
    quake(true);
    count_then(30, 5);
}
void s6_6() {
    if (!faded()) return;
    // The quake goes off first, which takes its offset back before the view is turned to the new
    // spot.
    quake(false);
    sys_start_fade(1);
    look_at(0x1f0000, 0x360000);
    ++s0;
    next(7);
}
void s6_9() {
    if (s0 != 9) return;
    pan10(-726, 666, 128);
    fld_start_view_script(1);
    next(10);
}
void s6_10() {
    // Both conditions must hold, in whichever order they come true: the pan may end before s0
    // reaches 10 or after it.
    if (s0 == 10 && pan_ended()) fade_then(0, 11);
}
void s6_11() {
    if (!faded()) return;
    quake(true);
    sys_start_fade(1);
    refocus(0x510000, 0x80000);
    view_height(-1376);
    next(12);
}
void s6_13() {
    if (s0 != 13) return;
    sys_start_fade(0);
    sys_play_music(134, 16);
    next(14);
}
void s6_14() {
    if (!faded()) return;
    sys_start_fade(1);
    refocus(0x580000, 0x390000);
    set_piece(99);
    view_height(-2496);
    next(15);
}
template <uint8_t Next>
void bump_after_fade() {
    if (!faded()) return;
    ++s0;
    next(Next);
}
void s6_16() {
    if (s0 != 19) return;
    // With a full pool the sub-step is run again, so the sound comes after the pan has its slot
    // and is played once.
    if (!pan10(-528, 226, 90)) return;
    sys_play_sound_effect(515);
    next(17);
}
void s6_17() {
    if (!pan_ended()) return;
    // Bit 7 stays set through the visits to areas 121 and 132 and is taken back in s6_47, just
    // before area 94.
    g_player_flags |= bit(7);
    quake(false);
    sys_play_sound_effect(517);
    go(121, 0x2a0000, 0x180000, 128);
    g_area_transition = 1;
    next(18);
}
void s6_18() {
    // s0 was 19 when area 121 was asked for, so waiting for 1 holds the scene until the count has
    // started afresh there.
    if (!faded() || s0 != 1) return;
    fld_call_module_party_preset_b(1);
    go(132, 0x50000, 0x460000, 128);
    g_area_exit_fade = 0;
    next(19);
}
void s6_19() {
    if (!faded() || s0 != 5) return;
    // The player is freed here but the scene is not ended: it goes on to sub-step 20 and stays
    // open while they move about.
    fld_unlock_player();
    s0 = 0;
    evt_set_flag(20);
    next(20);
}
// There is no next() here. The scene rests in this sub-step and sets the quake again on each run,
// on for a non-zero entry zone and off for zero, until the sub-step is changed from elsewhere.
void s6_20() { quake(g_area_entry_zone != 0); }
void s6_21() {
    if (s0 != 2) return;
    draw(0);
    fld_call_module_party_preset(2);
    go(132, 0x50000, 0x460000, 130);
    no_fades();
    // Drawing was turned off above and stays off for this count, so the change inside area 132 is
    // not seen; s6_22 turns the quake and the drawing back on.
    count_then(4, 22);
}
void s6_22() {
    if (!evt_scene_countdown()) return;
    quake(true);
    draw(FIELD_DRAW_ALL);
    next(23);
}
// Sub-steps 23, 25, 27 and 31: the view moved to a spot in the dark, the quake on or off.
template <uint8_t Cue, bool Quake, int32_t X, int32_t Z, uint8_t Next>
void s6_spot() {
    if (s0 != Cue) return;
    draw(0);
    // The quake is switched before the view moves, so an offset left by the shake is gone when the
    // new spot is set.
    quake(Quake);
    refocus_on_ground(X, Z);
    // The picture stays dark for this count while the view settles at the new place; the entry
    // after each s6_spot in the table shows it again.
    count_then(4, Next);
}
void s6_29() {
    // When no slot is free s0 is still 11, so the same test starts the pan on a later run.
    if (s0 == 11 && pan10(g_view_tilt, 270, 64)) next(30);
}
void s6_30() {
    if (!pan_ended()) return;
    ++s0;
    next(31);
}
void s6_33() {
    if (s0 != 15) return;
    draw(0);
    quake(false);
    refocus(0x1a0000, 0x110000);
    view_height(800);
    // The angles are assigned, not panned to, while drawing is off: the viewer sees a cut.
    g_view_tilt = -814;
    g_view_yaw = 116;
    count_then(4, 34);
}
void s6_34() {
    if (!evt_scene_countdown()) return;
    draw(FIELD_DRAW_ALL);
    ++s0;
    sys_play_sound_effect(517);
    sys_play_sound_effect(512);
    // The music is faded down here and resumed in s6_41, after the next fade to another view.
    sys_fade_music_volume_out(8);
    set_piece(95);
    g_area_effect_step = 35;
    next(35);
}
template <int16_t Tilt, int16_t Yaw, uint8_t Frames, uint8_t Next>
void s6_pan() {
    // The single use in the table passes k_cur as yaw, so the view tilts to -968 and keeps its
    // heading.
    if (pan10(tilt_or(Tilt), yaw_or(Yaw), Frames)) next(Next);
}
void s6_37() {
    if (pan10(g_view_tilt, 380, 80)) next(38);
}
// A pan end goes on to the next pan in the same frame.
void s6_36() {
    if (!pan_ended()) return;
    // The sub-step is moved on before the call. If the pan finds no slot, sub-step 37 tries again
    // by itself; if it does, s6_37 has already gone on to 38. s6_38 hands over to s6_39 in the
    // same way.
    next(37);
    s6_37();
}
void s6_39() {
    const uint8_t slot = evt_start_camera_pan_distance(-1012, g_view_middle_angle, 688, 256, 255);
    // 255 means a full pool: returning before the slot and the count are written leaves the whole
    // sub-step to be tried again.
    if (slot == 255) return;
    g_module10_effect_slot = slot;
    count_then(80, 40);
}
void s6_38() {
    if (!pan_ended()) return;
    next(39);
    s6_39();
}
void s6_40() {
    // The countdown stands second, so it is not run while the pan is still going: the wait of 80
    // starts when the pan has ended.
    if (pan_ended() && evt_scene_countdown()) fade_then(0, 41);
}
// The pan is the only part retried: the fade, the view, the cue and the sounds happen once.
void s6_41() {
    if (!faded()) return;
    if (evt_scene_first_try()) {
        sys_start_fade(1);
        refocus(0x240000, 0x2f0000);
        g_view_tilt = -682;
        g_view_yaw = 116;
        ++s0;
        plat_resume_music();
        sys_play_sound_effect(513);
        sys_play_sound_effect(516);
    }
    if (!pan10(-814, 820, 64)) return;
    // Closes the try opened by evt_scene_first_try, so that the next sub-step using the pair gets
    // a first try of its own.
    evt_scene_slot_taken();
    next(42);
}
void s6_42() {
    // Written on each run of the wait, not once, so the effect step is held at 35 until s0 is 19
    // and the fade starts.
    g_area_effect_step = 35;
    if (s0 == 19) fade_then(0, 43);
}
void s6_43() {
    if (!faded()) return;
    draw(0);
    quake(true);
    refocus(0x50000, 0x460000);
    count_then(4, 44);
}
void s6_45() {
    if (s0 != 23) return;
    quake(false);
    fld_call_module_party_preset(3);
    sys_play_sound_effect(517);
    go(121, 0x2c0000, 0x370000, 128);
    g_area_transition = 1;
    next(46);
}
void s6_46() {
    if (s0 == 1 && pan10(g_view_tilt, 160, 204)) next(47);
}
void s6_47() {
    if (s0 != 2) return;
    evt_set_flag(22);
    // Takes back the bit that s6_17 set.
    clear_bits(bit(7));
    go(94, 0x320000, 0x210000, 141);
    g_area_exit_fade = 0;
    g_area_transition = 255;
    next(48);
}
void s6_49() {
    // Message 150 was opened after the fade, so it is read over the dark picture and area 94
    // appears once it closes.
    if (evt_message_open()) return;
    draw(FIELD_DRAW_ALL);
    sys_start_fade(1);
    ++s0;
    next(50);
}
void s6_50() {
    if (s0 != 21) return;
    fld_unlock_player();
    s0 = 0;
    evt_set_flag(23);
    evt_end_scene();
}
// The position in this table is the sub-step number that next() and count_then() name. An entry
// put in or taken out shifts those behind it, and their numbers must be changed with it.
const ModuleStateFn k_scene6[] = {
    [] { quake(false); fade_then(0, 1); },
    [] { if (faded()) { draw(0); fld_call_module_party_preset(1); next(2); } },
    s6_2, s6_3, s6_4,
    [] { if (evt_scene_countdown()) fade_then(0, 6); },
    s6_6,
    [] { if (faded()) next(8); },
    wait_cue<8, 9>,
    s6_9, s6_10, s6_11, bump_after_fade<13>, s6_13, s6_14, bump_after_fade<16>, s6_16, s6_17, s6_18, s6_19,
    s6_20, s6_21, s6_22,
    s6_spot<3, false, 0x240000, 0x2e0000, 24>, show_and_cue<25>,          // 23, 24
    s6_spot<6, true, 0x50000, 0x460000, 26>, show_and_cue<27>,            // 25, 26
    s6_spot<8, false, 0x240000, 0x2e0000, 28>, show_and_cue<29>,          // 27, 28
    s6_29, s6_30,
    s6_spot<13, true, 0x50000, 0x460000, 32>, show_and_cue<33>,           // 31, 32
    s6_33, s6_34,
    s6_pan<-968, k_cur, 64, 36>,                                            // 35
    s6_36, s6_37,
    s6_38, s6_39, s6_40, s6_41, s6_42, s6_43, show_and_cue<45>, s6_45, s6_46, s6_47,
    [] { if (faded()) evt_scene_message(150, 49); },
    s6_49, s6_50,
};
static_assert(std::size(k_scene6) == 51);

}  // namespace

void scene_6() {
    evt_scene_run_substeps(k_scene6);
    // Runs after the sub-step, so a quake switched on above shakes in the same frame and one
    // switched off gets no further step.
    run_quake();
}

namespace {

// ---------------------------------------------------------------------------------------------
// Scene 7: the chapter's end.

bool party_settled() {
    for (int i = 0; i < g_party_count && i < 3; ++i)
        if (g_party_actors[i].head.mode == 3) return false;
    return true;
}
void s7_0() {
    if (!party_settled()) return;
    quake(false);
    cast_then(0, 1);
}
// The lineup goes into the work bytes, where the later preset reads it back.
void s7_1() {
    if (s0 != 2) return;
    sys_start_fade(0);
    // Three bytes are written whatever the party size, with 0 for an empty place, so no old member
    // number is left: a party of two gives its two numbers and 0.
    for (int i = 0; i < 3; ++i) g_story_work_bytes[i] = i < g_party_count ? g_party_members[i] : 0;
    next(2);
}
void s7_3() {
    evt_set_flag(18);
    go(121, 0x2b0000, 0x390000, 128);
    no_fades();
    g_area_music = 134;
    next(4);
}
void s7_4() {
    if (!faded()) return;
    g_area_effect_step = 2;
    draw(FIELD_DRAW_ALL);
    sys_start_fade(1);
    g_view_tilt = -946;
    g_view_yaw = 512;
    g_camera_distance = 1372;
    fld_run_cast_script(0);
    fld_start_view_script(1);
    next(5);
}
void s7_6() {
    const uint8_t slot = evt_start_camera_pan_distance(-418, g_view_middle_angle, g_view_yaw, -676, 62);
    // Leaving here when the pool is full keeps the area change from being asked for before the pan
    // has its slot.
    if (slot == 255) return;
    g_module10_effect_slot = slot;
    go(131, 0x70000, 0x5c0000, 129);
    g_area_exit_fade = 13;
    next(7);
}
void s7_7() {
    if (!faded() || s0 != 3) return;
    fld_unlock_player();
    s0 = 0;
    evt_set_flag(24);
    // There is no row 9: the scene stays open with the player free, and goes on when the sub-step
    // is set to 10 or 20 from elsewhere.
    next(9);
}
void s7_15() {
    s0 = 0;
    evt_set_flag(18);
    go(121, 0x270000, 0x370000, 7);
    g_area_exit_fade = 255;
    fld_unlock_player();
    // Bit 9 lies in byte 9 / 8 = 1 at position 9 % 8 = 1, so 2 is put into g_teachers_met[1], and
    // just when flag 26 is set.
    if (evt_flag(26)) g_teachers_met[k_teacher_bit / 8] |= static_cast<uint8_t>(1u << (k_teacher_bit % 8));
    evt_request_next_module();
    evt_end_scene();
}
// The other way out of the chapter: the party stays in the area where it is, and no teacher bit is
// set.
void s7_20() {
    if (!faded()) return;
    fld_unlock_player();
    draw(FIELD_DRAW_ALL);
    sys_start_fade(11);
    evt_request_next_module();
    evt_end_scene();
}
const SceneSubstep k_scene7[] = {
    {0, s7_0},
    {1, s7_1},
    {2, [] { if (faded()) { draw(0); fld_call_module_party_preset_b(2); next(3); } }},
    {3, s7_3}, {4, s7_4}, {5, wait_cue<2, 6>}, {6, s7_6}, {7, s7_7},
    {10, [] { cast_then(2, 11); }},
    {11, wait_cue<2, 12>},
    {12, [] { if (sys_poll_load_done()) { ++s0; next(13); } }},
    {13, [] { if (s0 == 5) fade_then(0, 14); }},
    {14, [] { if (faded()) { draw(0); fld_call_module_party_preset(4); next(15); } }},
    {15, s7_15},
    {20, s7_20},
};

}  // namespace

void scene_7() {
    // Read before the sub-step runs, so the frame in which sub-step 5 moves on to 6 does not shake
    // yet; the next one can.
    const bool shaking = g_scene_substep >= 6;
    evt_scene_run_listed(k_scene7);
    if (shaking) run_quake();
}

void scene_10() {
    // The one sub-step this scene answers to is 1; with another number nothing happens and the
    // scene stays open.
    if (g_scene_substep != 1 || evt_message_open()) return;
    fld_run_cast_script(2);
    evt_set_flag(52);
    evt_end_scene();
}

void scene_11() {
    if (g_scene_substep != 35) return;
    fld_unlock_player();
    fld_run_cast_script(4);
    s0 = 32;
    evt_end_scene();
}

namespace {

// ---------------------------------------------------------------------------------------------
// Scene 12: area 105's view down the valley and back.

constexpr int32_t k_seven_cells = 7 << 16;
// Moves the view's target and lets the view scroll after it; g_view_catch_up is 0 once it has
// arrived. s12_2 and s12_4 pass the same distance with opposite signs, so the target ends where it
// began.
void valley_view(int32_t dz) {
    g_view_target_z += dz;
    g_view_scroll_speed = static_cast<int16_t>(8 * g_speed_steps[3]);
}
void s12_1() {
    // Closing the message is not enough: a button must be down in a frame after that.
    if (evt_message_open() || g_pad1.now == 0) return;
    fld_run_cast_script(0);
    g_scene_wait = 30;
    quake(true);
    next(2);
}
void s12_2() {
    // Called here and not in scene_12, because this sub-step is the whole life of the quake: it
    // lasts for the count of 30 that s12_1 set.
    run_quake();
    if (!evt_scene_countdown()) return;
    sys_clear_flag(g_global_flags, 79);
    valley_view(k_seven_cells);
    g_area_effect_step = 1;
    pan10(-948, 678, 64);
    quake(false);
    next(3);
}
void s12_3() {
    // The end of the scroll, not of the pan, moves the scene on.
    if (g_view_catch_up != 0) return;
    g_area_effect_step = 2;
    count_then(30, 4);
}
void s12_4() {
    if (!evt_scene_countdown()) return;
    valley_view(-k_seven_cells);
    pan10(-682, 512, 64);
    next(5);
}
void s12_5() {
    if (g_view_catch_up != 0) return;
    g_area_effect_step = 0;
    fld_unlock_player();
    evt_set_flag(53);
    evt_end_scene();
}
const ModuleStateFn k_scene12[] = {[] { evt_scene_message(2, 1); }, s12_1, s12_2, s12_3, s12_4, s12_5};

}  // namespace

void scene_12() { evt_scene_run_substeps(k_scene12); }

namespace {

// ---------------------------------------------------------------------------------------------
// Scene 13: area 120 and battle 35.

void s13_0() {
    if (s0 != 4) return;
    evt_set_flag(56);
    go(120, 0x208000, 0x738000, 129);
    g_area_music = 123;
    next(1);
}
void s13_1() {
    // s0 was 4 when the area change was asked for, so this waits until it has been cleared.
    if (s0 != 0) return;
    evt_set_flag(57);
    // Bit 4 outlives this part of the scene; s13_5 or s13_8, whichever part is started later,
    // clears it.
    g_player_flags |= bit(4);
    fld_unlock_player();
    evt_end_scene();
}
void s13_5() {
    if (evt_message_open()) return;
    fld_unlock_player();
    evt_set_flag(58);
    clear_bits(bit(4));
    fld_run_cast_script(3);
    s0 = 0;
    evt_end_scene();
}
void s13_8() {
    if (evt_message_open()) return;
    // Unlike s13_5, this part ends with the player locked.
    fld_lock_player();
    evt_set_flag(59);
    clear_bits(bit(4));
    fld_call_module_party_preset_b(3);
    fld_run_cast_script(4);
    evt_end_scene();
}
void s13_16() {
    if (s0 != 14) return;
    evt_spawn_effect(67, 0);
    count_then(180, 17);
}
void s13_17() {
    if (!evt_scene_countdown()) return;
    g_scene_wait = 1;
    // s0 goes from 14 to 15 here and to 16 in s13_18, and s13_19 waits for 19.
    ++s0;
    next(18);
}
void s13_18() {
    if (!evt_scene_countdown()) return;
    g_field_sprite_layer = 4;
    g_sprite_sort_axis = 0;
    ++s0;
    g_map_redraw = 2;
    next(19);
}
void s13_19() {
    if (s0 != 19) return;
    const ObjectHead& l = evt_leader();
    fld_place_party_for_battle(l.x, l.z, k_formation_35);
    btl_request_battle(k_formation_35);
    // There is no row 20, so the scene stands still from the battle request until the sub-step is
    // set to 21.
    next(20);
}
void s13_21() {
    evt_set_flag(60);
    go_quiet(120, 0x1f8000, 0x748000, 7);
    no_fades();
    g_area_music = 73;
    s0 = 0;
    next(22);
}
void s13_25() {
    // s0 was 12 when effect 107 was started, so 0 means it has been put back since.
    if (s0 != 0) return;
    fld_unlock_player();
    evt_end_scene();
    evt_set_flag(61);
}
// Sub-steps 0, 5, 8, 10, 15 and 21 are entry points that no row leads to;
// evt_talk_remove_start_step13, for one, starts at 5. The gaps between the numbers keep these
// parts from running into one another.
const SceneSubstep k_scene13[] = {
    {0, s13_0}, {1, s13_1}, {5, s13_5}, {8, s13_8},
    {10, [] { evt_scene_message(58, 11); }},
    {11, [] { if (!evt_message_open()) evt_finish_scene(); }},
    {15, [] { s0 = 10; cast_then(5, 16); }},
    {16, s13_16}, {17, s13_17}, {18, s13_18}, {19, s13_19},
    {21, s13_21},
    {22, [] { if (faded()) { draw(FIELD_DRAW_ALL); fade_then(1, 23); } }},
    {23, [] { if (faded()) next(24); }},
    {24, [] { if (s0 == 12) { evt_spawn_effect(107, 0); next(25); } }},
    {25, s13_25},
};

}  // namespace

void scene_13() { evt_scene_run_listed(k_scene13); }

}  // namespace module10
