// Story module 2, its later half: scenes 14 to 19, 21 and 23 to 27 (areas 27, 28, 5, 0, 13, 11
// and 3, the passage fee and the hiding places of area 26), the balloon, emote and shake, the
// talk handlers and the step entry.
#include <iterator>

#include "battle/battle.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "events/modules/module_02.h"
#include "events/modules/modules.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/script/move_script.h"
#include "field/story_names.h"
#include "platform/sound/sound_output.h"

// Starts scenes from what the player does and plays the chapter's later ones. The step hook
// compares the leader's new position with the trigger cells of the current area, and the talk
// table gives the handler for an actor; both name a scene and often the sub-step to enter at. A
// scene then moves on as byte 0 reaches the values it waits for, written by the battle hooks or by
// the scenes themselves among others. Triggers preset the scratch bytes for the sub-step they
// enter, so the two must be changed together. Module flags decide whether a trigger still answers.
uint8_t evt_module02_show_balloon(uint8_t n) {
    return evt_show_leader_balloon(n, k_chapter_balloon_heights, std::size(k_chapter_balloon_heights));
}

uint8_t evt_module02_show_emote(uint8_t n) {
    PartyActor& leader = g_party_actors[0];
    g_current_object = &leader.head;
    const uint8_t id = leader.character.character_id;
    // A character id beyond the table gets height 0 instead of a read past its end.
    const uint8_t height = id < std::size(k_chapter_balloon_heights) ? k_chapter_balloon_heights[id] : 0;
    // The sum is cut to eight bits: s26_20 passes 153, 153 + 104 is 257, and 1 arrives. The height
    // is passed as a signed byte, so a table value above 127 counts as negative.
    const uint8_t slot = fld_spawn_effect_kind25(static_cast<uint8_t>(n + 104), 0, static_cast<int8_t>(height),
                                                 leader.head.x, leader.head.z, leader.head.height);
    leader.head.parameter = slot;  // the owner byte: the slot of the leader's emote
    return slot;
}

// Works in pairs of calls with byte 3 as the counter. With amount 10 and both offsets at 0, the
// first call moves the view by 10 and leaves byte 3 at 1; the second puts the offsets back to 0,
// resets byte 3 and flips byte 1. Byte 3 must be 0 before the first call.
void evt_module02_shake_camera(int16_t amount) {
    using namespace module02;
    g_camera_offset_y = static_cast<int16_t>(amount + g_camera_offset_x);
    g_map_redraw = 2;
    if (++s3 != 2) return;
    g_camera_offset_x = g_camera_offset_y = 0;
    g_map_redraw = 2;
    s3 = 0;
    s1 ^= 1;
}

int8_t evt_talk_set_flag_14(FieldActor*, uint8_t* module_flags) {
    sys_set_flag(module_flags, 14);
    return 0;
}

namespace module02 {
namespace {

// Byte 0 keeps its value, so a signal written just before the end can still be read afterwards.
void end_clearing_1_3() {
    fld_unlock_player();
    evt_clear_scratch_bytes(1, 3);
    evt_end_scene();
}
void cast_then(uint8_t n, uint8_t next) {
    fld_run_cast_script(n);
    g_scene_substep = next;
}
void view_then(uint8_t n, uint8_t next) {
    fld_start_view_script(n);
    g_scene_substep = next;
}
// Byte 0 reaches `value`: cast script n, then sub-step `next`.
void on_cast(uint8_t value, uint8_t n, uint8_t next) {
    // The test is for equality: if byte 0 has moved past the value before this sub-step runs, the
    // scene goes on waiting.
    if (s0 == value) cast_then(n, next);
}
void on_view(uint8_t value, uint8_t n, uint8_t next) {
    if (s0 == value) view_then(n, next);
}
bool leader_is(uint8_t id) { return evt_leader_id() == id; }

// The cast script of the leader's character: 0, 3 and 4 have their own; others none.
void cast_for_leader(uint8_t for_0, uint8_t for_3, uint8_t for_4) {
    switch (evt_leader_id()) {
    case 0: fld_run_cast_script(for_0); break;
    case 3: fld_run_cast_script(for_3); break;
    case 4: fld_run_cast_script(for_4); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Scene 14: area 27, battle 11

constexpr uint8_t k_formation_14 = 11;

// The trigger sets byte 0 to 49. Leader 0 has a cast script of his own here and again after the
// battle; whoever else leads shares the other one.
void s14_0() { cast_then(leader_is(0) ? 8 : 9, 1); }
void s14_1() { on_view(62, 3, 2); }
void s14_2() {
    if (s0 != 65) return;
    sys_play_sound_effect(516);
    g_scene_substep = 3;
}
void s14_3() {
    if (s0 != 66) return;
    evt_set_flag(23);
    fld_place_party_for_battle(0x3B0000, 0x488000, k_formation_14);
    g_scene_substep = 4;
}
// The battle's victory hook writes byte 0 = 68.
void s14_4() {
    if (s0 != 67) return;
    btl_request_battle(k_formation_14);
    g_scene_substep = 5;
}
void s14_5() { on_cast(68, leader_is(0) ? 23 : 24, 6); }
uint8_t entry_by_leader() { return leader_is(0) ? 0x8A : 0x8B; }
void s14_6() {
    if (s0 != 70) return;
    // A byte 2 of 1 matches no row of area_27, so byte 0 is not reset by the load.
    s2 = 1;
    evt_scene_go_to_area(27, 0x3B0000, 0x1A0000, entry_by_leader(), 7);
    g_area_music = 34;
}
void s14_7() { view_then(4, 8); }
void s14_8() {
    if (s0 != 75) return;
    // Set before the load, flag 20 closes the trigger cells of this scene, next to which the party
    // is put down at tile 60, 72.
    evt_set_flag(20);
    s2 = 1;
    evt_scene_go_to_area(27, 0x3C0000, 0x480000, entry_by_leader(), 10);
}
const SceneSubstep k_scene14[] = {
    {0, s14_0}, {1, s14_1}, {2, s14_2}, {3, s14_3}, {4, s14_4},
    {5, s14_5}, {6, s14_6}, {7, s14_7}, {8, s14_8}, {10, end_clearing_1_3},
};

// ---------------------------------------------------------------------------------------------
// Scene 15: area 27, a rest

void s15_0() {
    if (s0 == 5) {
        s0 = 0;
        s2 = 2;
        evt_scene_fade(EVT_FADE_REST_DARK, 1);
    } else if (s0 == 6) {
        evt_clear_scratch_bytes(0, 2);
        evt_finish_scene();
    }
}
void s15_1() { evt_scene_rest_dark(2); }
void s15_2() { evt_scene_rest_stream(3); }
void s15_3() { evt_scene_rest_stream_end(4); }
void s15_4() {
    const uint8_t entry = party_of(3) ? 0x8E : leader_is(0) ? 0x8C : 0x8D;
    evt_scene_go_to_area(27, 0x5E0000, 0x490000, entry, 5);
    sys_play_music(33, 8);
}
void s15_5() {
    if (s0 != 1) return;
    s2 = 0;
    evt_finish_scene();
}
// Second way into the scene, from the step trigger. It locks the player itself and sets flag 24 at
// once, which keeps the trigger from firing again.
void s15_10() {
    fld_lock_player();
    g_player_flags |= bit(3);
    evt_set_flag(24);
    cast_then(17, 11);
}
void s15_11() {
    if (s0 != 1) return;
    s2 = 4;
    evt_scene_go_to_area(27, 0x5C0000, 0x480000, 0x93, 12);
}
void s15_12() {
    if (s0 == 5 && evt_message_finished()) {
        sys_fade_out_music(30);
        fld_restore_party_records();
        g_player_flags ^= bit(3);
        // Byte 0 still holds 5, so s15_0 accepts the rest on its next run without asking a second
        // time.
        g_scene_substep = 0;
    } else if (s0 == 6) {
        s1 = s2 = 0;
        fld_unlock_player();
        g_player_flags ^= bit(3);
        evt_end_scene();
    }
}
const SceneSubstep k_scene15[] = {
    {0, s15_0}, {1, s15_1}, {2, s15_2}, {3, s15_3}, {4, s15_4}, {5, s15_5}, {10, s15_10}, {11, s15_11}, {12, s15_12},
};

// ---------------------------------------------------------------------------------------------
// Scene 16: area 28

void s16_0() {
    // Flag 21 is not set yet, so a byte 2 of 0 would make area_28 start this scene over on the
    // reload.
    s2 = 1;
    evt_scene_go_to_area(28, 0x380000, 0x70000, 0x80, 1);
}
void s16_1() {
    if (s0 != 1) return;
    evt_scene_fade(1, 2);
    g_field_draw_flags = FIELD_DRAW_ALL;
}
void s16_2() { on_view(6, 0, 6); }
void s16_6() {
    if (s0 != 7) return;
    s2 = 1;
    evt_scene_go_to_area(28, 0x370000, 0x90000, 0x81, 7);
}
void s16_7() {
    if (s0 != 9) return;
    evt_set_flag(21);
    evt_finish_scene();
}
// The second member still fading in after the party changed.
void s16_15() {
    // The cast script waits until the second party member has finished fading in.
    if (g_party_actors[1].walk.action == PARTY_ACTION_FADE_IN) return;
    cast_then(2, 16);
}
void s16_16() {
    if (s0 != 2) return;
    s2 = 1;
    fld_call_module_party_preset(0);
    evt_set_flag(1);
    evt_scene_go_to_area(28, 0x280000, 0x70000, 0x83, 17);
}
void s16_17() {
    if (s0 != 18) return;
    g_player_flags |= bit(3);
    view_then(1, 18);
}
void s16_18() {
    // The turn is called only once byte 0 is 23, and a non-zero result keeps the sub-step waiting
    // while the view still turns.
    if (s0 != 23 || fld_turn_view_yaw(90, 2)) return;
    s3 = 0;
    g_scene_substep = 19;
}
void s16_19() {
    // Counts six runs: byte 3 goes from 1 to 5 with an early return, and the sixth run passes,
    // resets it and lets the view turn back.
    if (++s3 != 6) return;
    s3 = 0;
    s0 = 24;
    g_scene_substep = 20;
}
void s16_20() {
    if (s0 == 24 && !fld_turn_view_yaw(40, -2)) g_scene_substep = 21;
}
void s16_21() {
    if (s0 != 26) return;
    g_player_flags ^= bit(3);
    // Byte 2 = 2 has area_28 set flag 22 and switch on the cell at 39, 21 during this load.
    s2 = 2;
    evt_scene_go_to_area(28, 0x270000, 0x90000, 0x84, 22);
}
void s16_22() {
    if (s0 != 7) return;
    s2 = 0;
    evt_finish_scene();
}
const SceneSubstep k_scene16[] = {
    {0, s16_0},   {1, s16_1},   {2, s16_2},   {6, s16_6},   {7, s16_7},   {15, s16_15}, {16, s16_16},
    {17, s16_17}, {18, s16_18}, {19, s16_19}, {20, s16_20}, {21, s16_21}, {22, s16_22},
};

// ---------------------------------------------------------------------------------------------
// Scene 17: area 28, battle 12, then areas 0 and 5

constexpr uint8_t k_formation_17 = 12;
constexpr int16_t k_shake = 10;
constexpr uint8_t k_fade_flash = 15, k_fade_flash_back = 16;

void s17_0() {
    sys_fade_out_music(10);
    sys_play_music(37, 8);
    evt_scene_message(20, 1);
}
void s17_1() {
    if (!evt_message_open()) view_then(2, 2);
}
void s17_2() { on_cast(1, 5, 3); }
void s17_3() {
    if (s0 != 6) return;
    sys_fade_out_music(10);
    g_player_flags |= bit(3);
    g_scene_substep = 4;
}
void s17_4() {
    if (s0 != 14) return;
    sys_play_sound_stream(1);
    sys_play_sound_effect(515);
    // The camera shake of the next sub-step counts in byte 3 and flips byte 1, so both start at
    // zero.
    s1 = s3 = 0;
    g_scene_substep = 5;
}
void s17_5() {
    evt_module02_shake_camera(k_shake);
    if (s0 != 20) return;
    // The shake can be cut off between the two calls of a pair, with the view still moved by 10;
    // the offset is put back by hand and the map drawn again.
    g_camera_offset_y = 0;
    g_map_redraw = 2;
    s1 = s3 = 0;
    s0 = 21;
    g_scene_substep = 15;
    sys_play_sound_effect(516);
}
void s17_15() {
    if (s0 != 25) return;
    sys_play_sound_effect(513);
    evt_scene_fade(k_fade_flash, 16);
}
void s17_16() {
    if (g_fade_busy) return;
    g_field_draw_flags = 0;
    // From here the scene writes byte 0 too: it sets 26 when the picture is dark and waits for 27,
    // then sets 28 when the picture is back and waits for 29. Whatever runs alongside can keep
    // step in this way.
    s0 = 26;
    g_scene_substep = 17;
}
void s17_17() {
    if (s0 != 27) return;
    g_field_draw_flags = FIELD_DRAW_ALL;
    sys_start_fade(k_fade_flash_back);
    fld_place_party_for_battle(0x1C0000, 0x5B0000, k_formation_17);
    s0 = 28;
    g_scene_substep = 18;
}
// The battle's victory hook writes byte 0 = 35.
void s17_18() {
    if (s0 != 29) return;
    btl_request_battle(k_formation_17);
    g_scene_substep = 19;
}
void s17_19() {
    if (s0 != 35) return;
    sys_fade_out_music(10);
    cast_then(6, 20);
}
void s17_20() {
    if (s0 == 43) evt_scene_fade(EVT_FADE_REST_DARK, 21);
}
// Shared by the two dark passages: drawing goes off when the fade has ended, and the arrivals in
// areas 0 and 5 turn it on again.
void s17_dark(uint8_t next) {
    if (g_fade_busy) return;
    g_field_draw_flags = 0;
    g_scene_substep = next;
}
void s17_21() { s17_dark(22); }
void s17_22() { evt_scene_message(41, 23); }
void s17_23() {
    if (evt_message_open()) return;
    evt_set_flag(54);
    evt_scene_go_to_area(0, 0x200000, 0x160000, 0x84, 24);
    g_area_music = 1;
}
void s17_24() { view_then(1, 25); }
void s17_25() {
    if (s0 == 1) evt_scene_fade(EVT_FADE_REST_DARK, 26);
}
void s17_26() { s17_dark(27); }
void s17_27() { evt_scene_message(56, 28); }
// Area 5's logic starts scene 17 again there, at sub-step 29.
void s17_28() {
    if (evt_message_open()) return;
    s2 = 6;
    // The XOR clears the flag that area_15 set at the start of the chapter, after which the music
    // rows of areas 90 and 16 no longer apply.
    g_event_scene_flags ^= SCENE_FLAG_ALT_MAP;
    evt_scene_go_to_area(5, 0x530000, 0x230000, 0x87, 29);
}
void s17_29() {
    if (s0 != 6) return;
    fld_restore_party_records();
    g_player_flags ^= bit(3);
    end_clearing_1_3();
}
const SceneSubstep k_scene17[] = {
    {0, s17_0},   {1, s17_1},   {2, s17_2},   {3, s17_3},   {4, s17_4},   {5, s17_5},   {15, s17_15},
    {16, s17_16}, {17, s17_17}, {18, s17_18}, {19, s17_19}, {20, s17_20}, {21, s17_21}, {22, s17_22},
    {23, s17_23}, {24, s17_24}, {25, s17_25}, {26, s17_26}, {27, s17_27}, {28, s17_28}, {29, s17_29},
};

// ---------------------------------------------------------------------------------------------
// Scene 18: area 13

void s18_0() {
    s0 = 1;
    g_scene_substep = 1;
}
void s18_1() {
    if (s0 != 2) return;
    // Flag 26 opens the second half: area_13 enters at sub-step 5 when the party next arrives in
    // zone 1 with byte 2 = 0.
    evt_set_flag(26);
    cast_then(2, 2);
}
void s18_2() {
    if (s0 != 4) return;
    s1 = s3 = 0;
    evt_finish_scene();
}
void s18_5() {
    g_player_flags |= bit(3);
    sys_fade_out_music(10);
    s2 = 1;
    evt_scene_go_to_area(13, 0x60000, 0x540000, 0x83, 6);
}
// The scene goes on running after the player is free, until the party stands in zone 0.
void s18_6() {
    if (s0 != 17) return;
    // Flag 27 closes the row of area_13 that started this half.
    for (uint8_t f : {28, 56, 27}) evt_set_flag(f);
    g_player_flags ^= bit(3);
    evt_clear_scratch_bytes(1, 3);
    fld_unlock_player();
    g_scene_substep = 7;
}
void s18_7() {
    if (g_area_entry_zone != 0) return;
    sys_play_music(16, 8);
    s0 = 0;
    evt_end_scene();
}
const SceneSubstep k_scene18[] = {{0, s18_0}, {1, s18_1}, {2, s18_2}, {5, s18_5}, {6, s18_6}, {7, s18_7}};

// ---------------------------------------------------------------------------------------------
// Scene 19: area 11, battle 13

constexpr uint8_t k_formation_19 = 13;

void s19_10() {
    // Set before the load, since area_11 starts the scene again for as long as flag 29 is missing.
    evt_set_flag(29);
    evt_scene_go_to_area(11, 0x200000, 0x110000, 0x80, 11);
}
void s19_11() {
    evt_scene_fade(5, 12);
    g_field_draw_flags = FIELD_DRAW_ALL;
}
// Without a free slot the whole sub-step, view script included, runs again next frame.
void s19_12() {
    if (g_fade_busy) return;
    s0 = 1;
    fld_start_view_script(0);
    if (evt_start_camera_pan(-1232, g_view_middle_angle, 688, 180) == 255) return;
    g_scene_substep = 13;
}
void s19_13() {
    if (s0 == 2) evt_scene_camera_pan(-682, 512, 64, WhenPoolFull::STAY, 14);
}
void s19_14() {
    if (s0 != 3) return;
    g_player_flags |= bit(3);
    cast_then(1, 15);
}
void s19_15() {
    if (s0 != 1) return;
    sys_fade_out_music(10);
    sys_play_music(13, 8);
    // Byte 0 goes on from 30 after the load, and s19_16 waits until it is 39 before the battle.
    s0 = 30;
    evt_scene_go_to_area(11, 0x220000, 0x110000, 0x82, 16);
    g_area_music = 13;
}
// The battle's hooks write byte 0 = 50, won or lost.
void s19_16() {
    if (s0 == 39) evt_scene_battle(0x1E0000, 0x110000, k_formation_19, 17);
}
void s19_17() {
    if (s0 != 60) return;
    // The scene ends before area 3 is requested, because area_3 starts scene 21 on that arrival.
    evt_end_scene();
    s2 = 0;
    evt_set_flag(30);
    sys_request_area_change(3, 0x4F0000, 0x1A0000, 0x80);
    g_area_music = k_music_none;
}
const SceneSubstep k_scene19[] = {
    {10, s19_10}, {11, s19_11}, {12, s19_12}, {13, s19_13}, {14, s19_14}, {15, s19_15}, {16, s19_16}, {17, s19_17},
};

// ---------------------------------------------------------------------------------------------
// Scene 21: area 3, the chapter's end

void s21_0() {
    g_field_draw_flags = FIELD_DRAW_ALL;
    sys_play_music(15, 8);
    view_then(0, 1);
}
void s21_1() {
    // Both conditions are needed: the view must have caught up and byte 0 must be 3 before the
    // party records are restored.
    if (g_view_catch_up != 0 || s0 != 3) return;
    fld_restore_party_records();
    g_player_flags ^= bit(3);
    g_player_flags |= k_keeps_music;
    // Flag 31 closes the arrival row of area_3 and opens the cells of step_area_3, which lead to
    // sub-step 5.
    evt_set_flag(31);
    s0 = s1 = s3 = 0;
    evt_finish_scene();
}
void s21_5() {
    if (s0 != 1) return;
    evt_scene_fade(5, 6);
    g_field_draw_flags = FIELD_DRAW_ALL;
}
void s21_6() {
    if (g_fade_busy) return;
    s0 = 2;
    g_scene_substep = 7;
}
// The next area load makes module 3 current.
void s21_7() {
    if (s0 != 15) return;
    evt_set_flag(32);
    // Takes back the bit s21_1 set, so the XOR relies on that sub-step having run.
    g_player_flags ^= k_keeps_music;
    evt_clear_script_scratch();
    evt_finish_scene();
    evt_request_next_module();
}
const SceneSubstep k_scene21[] = {{0, s21_0}, {1, s21_1}, {5, s21_5}, {6, s21_6}, {7, s21_7}};

// ---------------------------------------------------------------------------------------------
// Scenes 23 and 25: money and key item 2

void s23_0() {
    // The sum equals k_fee, so it covers the passage once.
    sys_add_money(50, false);
    evt_set_flag(35);
    sys_play_sound_effect(262);
    evt_finish_scene();
}

const ModuleStateFn k_scene23[] = {s23_0};

constexpr int k_key_items = 4;
constexpr uint8_t k_key_item = 2;

void s25_0() {
    s0 = 21;
    evt_set_flag(39);
    sys_remove_item(k_key_items, k_key_item, 1);
    g_scene_substep = 1;
}
void clear_and_finish() {
    evt_clear_script_scratch();
    evt_finish_scene();
}
void s25_1() {
    if (s0 == 22) clear_and_finish();
}
void s25_10() {
    // The scene ends in this same call, and since only bytes 1 to 3 are cleared, byte 0 stays at
    // 20.
    s0 = 20;
    evt_set_flag(38);
    sys_add_item(k_key_items, k_key_item, 1);
    end_clearing_1_3();
}
void s25_15() { evt_scene_message(115, 16); }
void s25_16() {
    if (evt_message_open()) return;
    evt_module02_show_balloon(145);
    s0 = 25;
    g_scene_substep = 17;
}
void s25_17() {
    if (s0 == 26) clear_and_finish();
}
const SceneSubstep k_scene25[] = {{0, s25_0}, {1, s25_1}, {10, s25_10}, {15, s25_15}, {16, s25_16}, {17, s25_17}};

// ---------------------------------------------------------------------------------------------
// Scene 24: the passage fee of area 26

constexpr uint32_t k_fee = 50;

void s24_0() { evt_scene_message(101, 1); }
void s24_1() {
    if (evt_message_open()) return;
    s0 = 1;
    cast_for_leader(12, 28, 27);
    g_scene_substep = 2;
}
// Byte 0 = 8 pays: paid, the passage is open for good; short, message 109 and `short_next`. 15
// refuses with message 108.
void fee_answer(uint8_t short_next) {
    if (s0 == 8) {
        // The spending call doubles as the test: only when it succeeds are the flags set. A party
        // with 49 gets message 109, one with 50 passes.
        if (sys_spend_money(k_fee)) {
            s0 = 9;
            end_clearing_1_3();
            // Flag 36 opens the passage until back_from_area_26 clears it. Flag 37 is not cleared
            // there, so a party that has paid before is later asked from sub-step 10, without
            // message 101.
            evt_set_flag(36);
            evt_set_flag(37);
            sys_play_sound_effect(262);
        } else {
            evt_scene_message(109, short_next);
        }
    } else if (s0 == 15) {
        evt_scene_message(108, 4);
    }
}
void s24_2() { fee_answer(3); }
void s24_12() { fee_answer(13); }
void s24_20() {
    if (!evt_message_open()) fee_answer(13);
}
// Refused or short: the next step onto the passage asks again from sub-step 20.
void s24_unpaid() {
    if (evt_message_open()) return;
    s0 = 16;
    // fee_rows reads byte 1 = 1 as a question still open. Flag 58 repeats this in a lasting form,
    // because s6_5 clears the byte and restores it from the flag.
    s1 = 1;
    s2 = s3 = 0;
    evt_set_flag(58);
    evt_finish_scene();
}
void s24_10() {
    s0 = 1;
    g_scene_substep = 12;
}
const SceneSubstep k_scene24[] = {
    {0, s24_0},       {1, s24_1},   {2, s24_2},   {3, s24_unpaid}, {4, s24_unpaid},
    {10, s24_10},     {12, s24_12}, {13, s24_unpaid}, {20, s24_20},
};

// ---------------------------------------------------------------------------------------------
// Scene 26: area 26, caught while hiding, and three guard encounters

constexpr uint8_t k_formation_26 = 15;

void s26_0() {
    sys_play_sound_effect(523);
    g_scene_substep = 1;
}
void s26_1() {
    // The old value is compared, so with byte 3 starting at 0 the first 75 runs return and the
    // 76th goes on.
    if (s3++ != 75) return;
    fld_start_view_script(2);
    cast_then(15, 2);
}
void s26_2() {
    if (s0 == 39 && g_view_catch_up == 0) end_clearing_1_3();
}
void s26_5() {
    s0 = 55;
    cast_for_leader(16, 26, 25);
    g_scene_substep = 6;
}
void s26_6() {
    if (s0 != 57) return;
    evt_module02_show_balloon(146);
    s0 = 58;
    g_scene_substep = 7;
}
void encounter_end(uint8_t value) {
    if (s0 != value) return;
    // Flag 50 is what the roof row of step_area_26 needs, so ending one of these encounters opens
    // the way down.
    evt_set_flag(50);
    end_clearing_1_3();
}
void s26_7() { encounter_end(60); }
void s26_11() {
    if (!evt_message_open()) evt_finish_scene();
}
void s26_15() { evt_scene_message(127, 11); }
void s26_20() {
    evt_module02_show_emote(153);
    sys_fade_out_music(10);
    s0 = 65;
    fld_run_cast_script(17);
    view_then(3, 21);
}
// The battle's victory hook writes byte 0 = 75; the scene waits for it at sub-step 24.
void s26_21() {
    if (s0 == 71) evt_scene_battle(0x400000, 0x278000, k_formation_26, 24);
}
void s26_24() { encounter_end(75); }
// The guard's words by the leader's facing; facing 4 to 6 waits.
constexpr int8_t k_cast_by_facing[8] = {22, 20, 23, 19, -1, -1, -1, 21};
void s26_25() {
    // Facing 0 gives cast script 22 and facing 7 gives 21. On -1 the sub-step does not change, so
    // the facing is read again until the leader turns.
    const int8_t cast = k_cast_by_facing[evt_leader().facing & 7];
    if (cast >= 0) cast_then(static_cast<uint8_t>(cast), 26);
}
void s26_26() { encounter_end(81); }
// The alarm: 16 frames in which no guard looks, the player's lock left as it is.
void s26_30() {
    // The new value is compared here, so the 16th run passes. Byte 3 is reset for the next alarm,
    // which follows with its sound if the leader is still in the hiding place.
    if (++s3 != 16) return;
    s3 = 0;
    evt_end_scene();
}
const SceneSubstep k_scene26[] = {
    {0, s26_0},   {1, s26_1},   {2, s26_2},   {5, s26_5},   {6, s26_6},   {7, s26_7},   {11, s26_11},
    {15, s26_15}, {20, s26_20}, {21, s26_21}, {24, s26_24}, {25, s26_25}, {26, s26_26}, {30, s26_30},
};

// ---------------------------------------------------------------------------------------------
// Scene 27: the inn of area 27

void s27_0() { evt_scene_message(111, 1); }
void s27_1() {
    if (!evt_message_open()) clear_and_finish();
}
void s27_5() {
    if (!evt_message_finished()) return;
    if (s0 == 90) {
        clear_and_finish();
    } else if (s0 == 91) {
        s2 = 1;
        evt_scene_fade(EVT_FADE_REST_DARK, 20);
    }
}
// 92 opens the inn, 93 declines; `declined` says how.
void inn_answer(void (*declined)()) {
    if (s0 == 92) {
        evt_open_event_inn();
        g_scene_substep = 25;
    } else if (s0 == 93) {
        declined();
    }
}
void s27_10() {
    if (!evt_message_open()) inn_answer(clear_and_finish);
}
void s27_20() {
    if (g_fade_busy) return;
    g_field_draw_flags = 0;
    fld_restore_party_records();
    // The music is paused before the rest's sound stream starts and resumed only when s27_22 finds
    // the stream done.
    plat_pause_music();
    g_scene_substep = 21;
}
void s27_21() { evt_scene_rest_stream(22); }
void s27_22() {
    if (!sys_sound_stream_done()) return;
    plat_resume_music();
    g_scene_substep = 23;
}
void s27_23() {
    s2 = 2;
    evt_scene_go_to_area(27, 0x490000, 0xA0000, 0x99, 24);
}
void s27_24() {
    if (evt_message_finished()) inn_answer(end_clearing_1_3);
}
void s27_25() {
    if (evt_event_inn_closed()) end_clearing_1_3();
}
const SceneSubstep k_scene27[] = {
    {0, s27_0},   {1, s27_1},   {5, s27_5},   {10, s27_10}, {20, s27_20},
    {21, s27_21}, {22, s27_22}, {23, s27_23}, {24, s27_24}, {25, s27_25},
};

// ---------------------------------------------------------------------------------------------
// Talk handlers

constexpr auto k_bytes_1_2 = TalkClears::BYTES_1_2;

int8_t talk_none(FieldActor*, uint8_t*) { return 0; }
// Only before the party has gone on to area 26.
template <uint8_t Substep>
int8_t talk_way_through_area_15(FieldActor*, uint8_t*) {
    if (evt_flag(5)) return 0;
    // Turns off at once the bits that area_15 (4 and 5) and way_out_by_8 (1 and 2) turned on. It
    // relies on both having run before the talk.
    g_player_flags ^= bit(1) | bit(2) | bit(4) | bit(5);
    return evt_talk_start_scene<4, Substep, k_bytes_1_2>(nullptr, nullptr);
}
// Signals without a lock: byte n = 1, or a flag of the module's block.
template <int N>
int8_t talk_byte_is_1(FieldActor*, uint8_t*) {
    g_script_scratch[N] = 1;
    return 0;
}
template <uint8_t Flag>
int8_t talk_set_flag(FieldActor*, uint8_t* flags) {
    sys_set_flag(flags, Flag);
    return 0;
}
// The scene starts with byte 0 = `Byte0` and bytes 1 and 2 cleared.
template <int8_t Step, uint8_t Substep, uint8_t Byte0>
int8_t talk_scene_with_byte_0(FieldActor*, uint8_t*) {
    evt_talk_start_scene<Step, Substep, k_bytes_1_2>(nullptr, nullptr);
    // Written after the start so that the value stands when the scene's first sub-step runs.
    s0 = Byte0;
    return 0;
}
int8_t talk_16(FieldActor*, uint8_t*) {
    evt_take_with_scene(16, 15);
    sys_play_sound_effect(262);
    return 0;
}
int8_t talk_17(FieldActor*, uint8_t*) {
    evt_take_with_scene(18, 0);
    evt_clear_script_scratch();
    return 0;
}
int8_t talk_19(FieldActor*, uint8_t*) {
    evt_take_with_scene(2, 30);
    // Clearing the scratch does not lose the scene just started, since scene and sub-step are kept
    // in g_scene_step and g_scene_substep.
    evt_clear_scratch_bytes(1, 3);
    return 0;
}
// The key item: taken (scene 25 at 0) or given back (at 10, with its sound).
template <uint8_t Substep>
int8_t talk_key_item(FieldActor*, uint8_t*) {
    fld_lock_player();
    evt_clear_script_scratch();
    evt_start_scene(25, Substep);
    if (Substep == 10) sys_play_sound_effect(262);
    return 0;
}

// The position is the handler number, so an entry may be replaced but not removed; talk_none holds
// the numbers that do nothing.
const TalkHandlerFn k_talk[] = {
    talk_none,                                   // 0
    evt_talk_start_scene<11, 7, k_bytes_1_2>,    // 1
    evt_talk_start_scene<11, 2, k_bytes_1_2>,    // 2
    talk_none,                                   // 3
    talk_way_through_area_15<5>,                 // 4
    talk_way_through_area_15<7>,                 // 5
    talk_byte_is_1<1>,                           // 6
    talk_byte_is_1<2>,                           // 7
    talk_byte_is_1<1>,                           // 8
    talk_set_flag<13>,                           // 9
    evt_talk_set_flag_14,                        // 10
    talk_scene_with_byte_0<7, 0, 1>,             // 11
    evt_talk_start_scene<11, 0, k_bytes_1_2>,    // 12
    evt_talk_start_scene<11, 5, k_bytes_1_2>,    // 13: sub-step 5 waits for other code
    talk_scene_with_byte_0<2, 20, 20>,           // 14
    evt_talk_start_scene<15, 0, k_bytes_1_2>,    // 15
    talk_16,                                     // 16
    talk_17,                                     // 17
    talk_none,                                   // 18
    talk_19,                                     // 19
    evt_talk_start_scene<27, 10>,                // 20
    evt_talk_start_scene<23, 0>,                 // 21
    talk_key_item<0>,                            // 22
    talk_key_item<10>,                           // 23
    talk_set_flag<49>,                           // 24
    evt_talk_start_scene<26, 25>,                // 25
    evt_talk_start_scene<27, 5>,                 // 26
};
static_assert(std::size(k_talk) == 27);

// ---------------------------------------------------------------------------------------------
// Step entry

bool at(int32_t v, int32_t a, int32_t b) { return v == a || v == b; }

int8_t step_area_3(int32_t x, int32_t z) {
    // The cells answer only between flags 31 and 32, that is between the two halves of scene 21.
    // The x range runs from tile 85.5 to 86.5.
    if (!evt_flag(31) || evt_flag(32) || !evt_within(x, 0x558000, 0x568000) || !evt_within(z, 0x1C0000, 0x1D8000))
        return 0;
    fld_lock_player();
    evt_clear_script_scratch();
    evt_start_scene(21, 5);
    g_field_draw_flags = 0;
    sys_request_area_change(3, 0x330000, 0x140000, 0x81);
    return 1;
}

// The fee cells: the way into the passage of area 26.
bool on_fee_cells(int32_t x, int32_t z) { return at(x, 0x298000, 0x2A8000) && evt_within(z, 0x500000, 0x540000); }

int8_t fee_rows(int32_t x, int32_t z) {
    if (evt_flag(36) || !on_fee_cells(x, z)) return 0;
    // Byte 1 = 1 means asked and not paid: the scene resumes at sub-step 20 with byte 0 = 1, so an
    // old 8 or 15 is not taken for the new answer. Another non-zero value leaves the party alone.
    if (s1 == 1) {
        s0 = 1;
        evt_clear_scratch_bytes(1, 3);
        evt_take_with_scene(24, 20);
        fld_run_cast_script(13);
        return 1;
    }
    if (s1 != 0) return 0;
    evt_clear_script_scratch();
    if (!evt_flag(37)) return evt_take_with_scene(24, 0);
    evt_take_with_scene(24, 10);
    fld_run_cast_script(13);
    return 1;
}

int8_t step_area_26(int32_t x, int32_t z) {
    // The way down from the roof: scene 8 starts and the area changes, and the step goes on to
    // the rows below.
    if (evt_flag(50) && z == 0x80000 && evt_within(x, 0x340000, 0x358000)) {
        // The first descent leads to battle 14, the second, after a return to area 15, to the
        // switches. No row below accepts z = 0x80000, so the function still returns 0.
        if (!evt_flag(7)) {
            s2 = 0;
            evt_start_scene(8, 0);
            sys_request_area_change(26, 0x70000, 0xD0000, 0x80);
        }
        if (evt_flag(7) && evt_flag(52) && !evt_flag(53)) {
            s2 = 0;
            evt_start_scene(8, 5);
            sys_request_area_change(26, 0x70000, 0xD0000, 0x81);
            g_area_music = 31;
        }
    }
    // Reached while scene 8 stands at its switches: trying to leave before flag 53 is set shows
    // message 154, and s8_7 then goes back to sub-step 8.
    if (g_area_entry_zone == 1 && evt_flag(52) && !evt_flag(53) && evt_within(x, 0x50000, 0x90000) && z > 0xF0000)
        return evt_take_with_scene(8, 6);
    if (evt_flag(7) && !evt_flag(52) && at(z, 0x320000, 0x328000) && evt_within(x, 0x1D0000, 0x200000)) {
        // Start value for scene 9, whose s9_2 waits for 162.
        s0 = 160;
        return evt_take_with_scene(9, 0);
    }
    if (at(x, 0x350000, 0x358000) && evt_within(z, 0x4C0000, 0x4D8000)) return evt_take_with_scene(6, 0);
    if (at(z, 0x4C0000, 0x4C8000) && evt_within(x, 0x250000, 0x278000)) {
        evt_clear_script_scratch();
        return evt_take_with_scene(25, 15);
    }
    if (!evt_flag(47) && evt_within(x, 0x300000, 0x320000) && at(z, 0x2A0000, 0x298000)) return evt_take_with_scene(26, 5);
    if (!evt_flag(48) && evt_within(x, 0x310000, 0x320000) && at(z, 0x250000, 0x248000)) return evt_take_with_scene(26, 15);
    if (!evt_flag(48) && at(x, 0x3B0000, 0x3B8000) && evt_within(z, 0x260000, 0x298000)) return evt_take_with_scene(26, 20);
    return fee_rows(x, z);
}

int8_t step_area_27(int32_t x, int32_t z) {
    if (at(x, 0x278000, 0x288000) && evt_within(z, 0x250000, 0x278000)) return evt_take_with_scene(27, 0);
    // Needs a party of two and a missing flag 15, which s10_3 sets. This start does not go through
    // evt_take_with_scene; s10_0 locks the player itself.
    if (g_party_count == 2 && !evt_flag(15) && evt_within(x, 0x1B0000, 0x1C8000) && z == 0x1C8000) {
        evt_start_scene(10, 0);
        return 1;
    }
    if (!evt_flag(16) && evt_within(x, 0x178000, 0x188000) && evt_within(z, 0x250000, 0x278000)) {
        s0 = 0;
        return evt_take_with_scene(10, 5);
    }
    if (!evt_flag(17) && evt_within(x, 0x90000, 0xB8000) && evt_within(z, 0x400000, 0x418000)) {
        s0 = 20;
        return evt_take_with_scene(12, 0);
    }
    // The shift drops the part below one tile: z 0x48000, which is tile 4.5, gives 4, so the row
    // accepts z from 0x30000 up to just under 0x50000.
    const int32_t tile_z = z >> 16;
    if (!evt_flag(19) && x == 0xD8000 && (tile_z == 3 || tile_z == 4)) {
        s0 = 37;
        return evt_take_with_scene(13, 0);
    }
    if (!evt_flag(20) && evt_within(x, 0x390000, 0x3B8000) && evt_within(z, 0x480000, 0x490000)) {
        s0 = 49;
        return evt_take_with_scene(14, 0);
    }
    if (!evt_flag(24) && evt_within(z, 0x340000, 0x358000) && x == 0x208000) {
        s0 = 0;
        evt_start_scene(15, 10);
        return 1;
    }
    return 0;
}

}  // namespace

// The tables are private to this source, so these functions, declared in the module's header, are
// how the state table reaches them.
void scene_14() { evt_scene_run_listed(k_scene14); }
void scene_15() { evt_scene_run_listed(k_scene15); }
void scene_16() { evt_scene_run_listed(k_scene16); }
void scene_17() { evt_scene_run_listed(k_scene17); }
void scene_18() { evt_scene_run_listed(k_scene18); }
void scene_19() { evt_scene_run_listed(k_scene19); }
void scene_21() { evt_scene_run_listed(k_scene21); }
void scene_23() { evt_scene_run_substeps(k_scene23); }
void scene_24() { evt_scene_run_listed(k_scene24); }
void scene_25() { evt_scene_run_listed(k_scene25); }
void scene_26() { evt_scene_run_listed(k_scene26); }
void scene_27() { evt_scene_run_listed(k_scene27); }

}  // namespace module02

int8_t evt_module02_talk(FieldActor* actor) { return evt_module_call_talk(module02::k_talk, actor); }

int8_t evt_module02_step_hook(int32_t x, int32_t z) {
    using namespace module02;
    switch (g_area_number) {
    case 3: return step_area_3(x, z);
    case 15:
        // The message answers on each step past tile 81 in z until area_5 sets flag 25 near the
        // end of scene 17.
        if (!evt_flag(25) && z > 0x510000 && evt_within(x, 0x360000, 0x378000)) return evt_take_with_scene(5, 0);
        return 0;
    case 26: return step_area_26(x, z);
    case 27: return step_area_27(x, z);
    case 28:
        if (!evt_flag(25) && at(x, 0x230000, 0x238000) && evt_within(z, 0x5F0000, 0x600000)) return evt_take_with_scene(17, 0);
        return 0;
    default: return 0;
    }
}
