// Story module 6, scenes 9 to 17: battle 27 in area 92, the stream of scene 10, the offer and
// the timing game of area 77 (scenes 11 and 13), battles 23 and 24 with the member change
// (scene 12), battle 28 (scene 14), item 87 (scene 15), the mode-9 game's prizes (scene 16) and
// scene 17 through areas 46 and 60.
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
#include "effects/effects.h"
#include "events/modules/module_06.h"
#include "events/modules/modules.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"
#include "menus/subscreen_state.h"
#include "platform/sound/sound_output.h"

namespace module06 {
namespace {

// The map flag is toggled, not cleared, so this returns to the normal map only if
// SCENE_FLAG_ALT_MAP is on at the call; s9_1 turns it on with |=. Called with the bit off, it
// would switch the alternate map on. Party records are restored before the area change is asked
// for.
void leave_for_87(uint8_t next) {
    fld_restore_party_records();
    g_event_scene_flags ^= SCENE_FLAG_ALT_MAP;
    go(87, 0x310000, 0x2d0000, 4, next);
}
// Table rows hold functions without arguments, so the cast and the next sub-step are baked in as
// template arguments.
template <uint8_t Cast, uint8_t Next>
void cast_step() {
    cast_then(Cast, Next);
}
// Waits for byte 0 = Cue, sets Flag and finishes with s1 to s3 cleared.
template <uint8_t Cue, uint8_t Flag>
void flag_and_finish_on() {
    if (s0 != Cue) return;
    evt_set_flag(Flag);
    finish_clearing_s1_to_s3();
}

// ---------------------------------------------------------------------------------------------
// Scene 9: area 92, battle 27

template <uint8_t Next>
void s9_when_no_message() {
    // Rows 0 and 2 differ only in the sub-step that follows, and rows 1 and 3 both run s9_1. Byte
    // 0 becomes 1 once the message has closed, and s9_1 then waits for 10.
    if (evt_message_open()) return;
    s0 = 1;
    g_scene_substep = Next;
}
void s9_1() {
    if (waiting_for(10)) return;
    evt_set_flag(29);
    g_event_scene_flags |= SCENE_FLAG_ALT_MAP;
    s2 = 4;  // area 92's logic places the party for formation 27
    // The last argument, 5, is the sub-step that goes on in area 92 and requests the battle.
    go(92, 0x180000, 0x3d0000, 137, 5);
    g_area_music = 60;
}
void s9_7() {
    fld_run_cast_script(14);
    evt_set_flag(31);
    go(92, 0x180000, 0x3c0000, 138, 10);
    g_area_music = k_music_none;
}
// This exit and s9_18 both leave for area 87 with sub-step 6 next. Byte s2 differs, 2 here and 1
// there, and s9_18 also clears flag 29, which this path keeps.
void s9_10() {
    if (waiting_for(20)) return;
    s2 = 2;
    leave_for_87(6);
}
template <uint8_t Cue, uint8_t Next>
void s9_fade() {
    if (s0 != Cue) return;
    sys_start_fade(13);
    evt_set_flag(32);
    g_scene_substep = Next;
}
// Drawing is switched off only after the fade has ended; doing it earlier would make the field
// vanish in the middle of the fade. The message then runs with the field hidden.
template <uint16_t Message, uint8_t Next>
void s9_dark_message() {
    if (g_fade_busy != 0) return;
    g_field_draw_flags = 0;
    evt_scene_message(Message, Next);
}
void s9_18() {
    if (evt_message_open()) return;
    evt_clear_flag(29);
    s2 = 1;
    leave_for_87(6);
}
// The numbers have gaps on purpose of flow: 5 leaves the scene at 6, which has no row, and no
// handler here moves to 7, 15 or 20, so those are entered from outside the table. Renumbering a
// row would break such an entry. Rows 15 to 18 and 20 to 23 are the same sequence with other
// casts, cues and messages.
const SceneSubstep k_scene9[] = {
    {0, s9_when_no_message<1>},
    {1, s9_1},
    {2, s9_when_no_message<3>},
    {3, s9_1},
    {5,
     [] {
         if (waiting_for(15)) return;
         btl_request_battle(27);
         g_scene_substep = 6;
     }},
    {7, s9_7},
    {10, s9_10},
    {15, cast_step<11, 16>},
    {16, s9_fade<20, 17>},
    {17, s9_dark_message<43, 18>},
    {18, s9_18},
    {20, cast_step<13, 21>},
    {21, s9_fade<2, 22>},
    {22, s9_dark_message<41, 23>},
    {23, s9_18},
};

// ---------------------------------------------------------------------------------------------
// Scene 10: the stream of talk handler 10; area 94

const SceneSubstep k_scene10[] = {
    {0,
     [] {
         if (evt_message_open()) return;
         s0 = 1;
         cast_then(7, 1);
     }},
    {1,
     [] {
         // Byte 0 passes the turn back and forth: this table writes 1, waits for 8, plays the
         // stream, writes 9 and waits for 10. The music is paused rather than faded out so that
         // sub-step 2 can resume it when the stream is done.
         if (waiting_for(8)) return;
         plat_pause_music();
         sys_play_sound_stream(2);
         g_scene_substep = 2;
     }},
    {2,
     [] {
         if (!sys_sound_stream_done()) return;
         plat_resume_music();
         s0 = 9;
         g_scene_substep = 3;
     }},
    {3, [] {
         if (s0 == 10) evt_finish_scene();
     }},
    {5,
     [] {
         fld_run_cast_script(8);
         evt_set_flag(36);
         g_scene_substep = 6;
     }},
    {6, finish_on<23>},
};

// ---------------------------------------------------------------------------------------------
// Scene 11: area 77 zone 0, the offer

void s11_5() {
    // The order of the tests matters. Flag 39, a won game, outranks flag 37, an offer already
    // taken; with both set, message 10 shows. Those two answers go to row 1, which just closes the
    // scene, and only message 9 leads on to the choice in s11_6.
    if (evt_flag(39)) return evt_scene_message(10, 1);
    if (evt_flag(37)) return evt_scene_message(8, 1);
    evt_scene_message(9, 6);
}
// The message's choice leaves 1 in byte 0 for a yes.
void s11_6() {
    // Byte 0 is read only after the message has closed, since the choice is not settled before
    // that. Any value other than 1 counts as a no and ends the scene here without setting flag 37.
    if (evt_message_open()) return;
    if (s0 == 1) {
        g_scene_substep = 7;
        return;
    }
    fld_unlock_player();
    evt_clear_script_scratch();
    evt_end_scene();
}
const SceneSubstep k_scene11[] = {
    {0, [] { evt_scene_message(evt_flag(39) ? 10 : 8, 1); }},
    {1,
     [] {
         if (evt_message_open()) return;
         // finish_clearing_s1_to_s3 leaves byte 0 alone, so it has to be zeroed here.
         s0 = 0;
         finish_clearing_s1_to_s3();
     }},
    {5, s11_5},
    {6, s11_6},
    {7, cast_step<0, 8>},
    {8, wait_cue<2, 9>},
    {9, flag_and_finish_on<3, 37>},
};

// ---------------------------------------------------------------------------------------------
// Scene 12: area 67, battles 23 and 24 and the member change

constexpr uint8_t k_character_2 = 2;

// Placement and battle are separate steps with separate cues: the party is placed for formation 23
// at cue 3, and s12_battle requests the battle at cue 5.
template <uint8_t Cue, uint8_t Formation, uint8_t Next>
void s12_place() {
    if (s0 != Cue) return;
    fld_place_party_for_battle(0x1d0000, 0x1d0000, Formation);
    g_scene_substep = Next;
}
void s12_2() {
    if (waiting_for(1)) return;
    sys_fade_out_music(10);
    sys_play_music(69, 8);
    g_scene_substep = 3;
}
void s12_7() {
    if (g_fade_busy != 0) return;
    g_field_draw_flags = 0;
    s0 = 31;
    sys_fade_out_music(10);
    sys_play_music(58, 8);
    evt_scene_message(13, 8);
}
// Character 2 joins before the party change opens, so the change already works with the new
// member. Row 10 then waits for the player to finish.
void s12_8() {
    if (!evt_message_finished()) return;
    sys_add_party_member(k_character_2);
    evt_open_party_change();
    g_scene_substep = 10;
}
void s12_11() {
    // Records are indexed by slot, not by character id, hence the lookup through
    // g_character_slot_of_id. The cast brings the complement back to eight bits, and only the
    // ROSTER_KEPT bit is dropped.
    g_character_records[g_character_slot_of_id[k_character_2]].roster &= static_cast<uint8_t>(~ROSTER_KEPT);
    g_mode_request = REQUEST_CAMP_MENU;
    // This byte doubles as the signal that the menu is still open: s12_12 waits for it to return
    // to 0.
    g_subscreen_camp_variant = 1;
    g_scene_substep = 12;
}
void s12_13() {
    if (g_mode_request != REQUEST_NONE) return;
    s0 = 40;
    g_scene_substep = 14;
}
// The camp menu clears its variant byte when it closes; the request may be back at 0 a frame
// before that, so battle 24 is set up only once the byte is clear, and 13 goes on from there.
void s12_12() {
    if (g_subscreen_camp_variant != 0) return;
    g_field_draw_flags = FIELD_DRAW_ALL;
    fld_place_party_for_battle(0x1d0000, 0x1d0000, 24);
    sys_play_music(69, 8);
    g_scene_substep = 13;
    // If the mode request is already back at none, this moves on to 14 in the same call; otherwise
    // row 13 keeps polling. The sub-step must be set to 13 before the call, or it would overwrite
    // the 14.
    s12_13();
}
void s12_15() {
    if (waiting_for(5)) return;
    fld_run_cast_script(3);
    evt_set_flag(0);
    evt_scene_fade(13, 16);
}
// The presets are signed so that -1 can mean none; s12_17 tests for >= 0 before casting them to
// unsigned.
struct EndingRow {
    uint8_t composition;
    int8_t preset_b, preset;  // -1: none
};
constexpr EndingRow k_scene12_endings[] = {{0, -1, -1}, {3, 6, 6}, {4, 4, 6}};
// Sub-step 18 is set before the lookup, so a composition without a row also moves on, with no
// preset and no area change. Composition 4 runs preset b 4, then preset 6, then reloads area 67.
// Composition 0 has a row, so it gets the area change but neither preset.
void s12_17() {
    evt_set_flag(1);
    g_scene_substep = 18;
    const EndingRow* r = evt_composition_row(k_scene12_endings);
    if (!r) return;
    s2 = 0;
    if (r->preset_b >= 0) fld_call_module_party_preset_b(static_cast<uint8_t>(r->preset_b));
    if (r->preset >= 0) fld_call_module_party_preset(static_cast<uint8_t>(r->preset));
    sys_request_area_change(67, 0x1d0000, 0x1c0000, 130);
}
void s12_19() {
    if (waiting_for(20)) return;
    sys_play_music(68, 8);
    finish_clearing_s1_to_s3();
}
// The sub-step advances as soon as the battle is requested; the following row does the waiting.
// After battle 23, row 5 holds until byte 0 is 10, and after battle 24, s12_15 waits for 5.
template <uint8_t Cue, uint8_t Formation, uint8_t Next>
void s12_battle() {
    if (s0 != Cue) return;
    btl_request_battle(Formation);
    g_scene_substep = Next;
}
const SceneSubstep k_scene12[] = {
    {0,
     [] {
         leader_balloon(145);
         g_scene_substep = 1;
     }},
    {1,
     [] {
         fld_run_cast_script(0);
         fld_start_view_script(0);
         g_scene_substep = 2;
     }},
    {2, s12_2},
    {3, s12_place<3, 23, 4>},
    {4, s12_battle<5, 23, 5>},
    {5, [] {
         if (s0 == 10) cast_then(1, 6);
     }},
    {6, [] {
         if (s0 == 29) evt_scene_fade(4, 7);
     }},
    {7, s12_7},
    {8, s12_8},
    {10, [] {
         if (evt_party_change_done()) g_scene_substep = 11;
     }},
    {11, s12_11},
    {12, s12_12},
    {13, s12_13},
    {14, s12_battle<60, 24, 15>},
    {15, s12_15},
    {16,
     [] {
         if (g_fade_busy != 0) return;
         g_field_draw_flags = 0;
         g_scene_substep = 17;
     }},
    {17, s12_17},
    {18,
     [] {
         // Row 16 hid the field after the fade and row 17 asked for the area change while it was
         // hidden. Drawing comes back here, one sub-step later.
         g_field_draw_flags = FIELD_DRAW_ALL;
         g_scene_substep = 19;
     }},
    {19, s12_19},
};

// ---------------------------------------------------------------------------------------------
// Scene 13: area 77 zone 2, the timing game

constexpr uint8_t k_kind_timing = 69;
// Flag 37 is set at the end of scene 11's yes path and flag 39 by s13_5; scene 11 reads both to
// choose its message. Flags 38 and 45 belong to a single try: s13_1 resets them, and rows 2 and 3
// read them.
constexpr uint8_t k_flag_offer_taken = 37, k_flag_hit = 38, k_flag_won = 39, k_flag_try_running = 45;
constexpr uint8_t k_global_timing_cast = 47;
constexpr int16_t k_gate_x = 93, k_gate_z = 46;
// The gate cell holds 0 while a try runs. Both outcomes, s13_4 and s13_6, write this value back
// first, so the cell is closed again whether the try was a hit or a miss.
constexpr uint8_t k_attr_closed = 81;

// The try needs its effect: without it nothing would clear flag 45 and the player would stay
// locked, so the sub-step waits for a free slot.
void s13_1() {
    if (evt_message_open()) return;
    if (evt_scene_spawn_and_wait(k_kind_timing, 0, 2) == 255) return;
    fld_set_attr_grid(k_gate_x, k_gate_z, 0);
    // A hit left over from an earlier try would make row 3 take a miss for a win. Flag 45 must go
    // on in this same step too, because row 2 treats it being off as the end of the try.
    evt_clear_flag(k_flag_hit);
    evt_set_flag(k_flag_try_running);
}
void s13_4() {
    fld_set_attr_grid(k_gate_x, k_gate_z, k_attr_closed);
    sys_set_flag(g_global_flags, k_global_timing_cast);
    sys_play_sound_effect(513);
    cast_then(1, 5);
}
// The win is recorded only when cast 1 has brought byte 0 to 1. From then on scene 11 answers with
// message 10.
void s13_5() {
    if (waiting_for(1)) return;
    evt_set_flag(k_flag_won);
    sys_play_sound_effect(516);
    sys_play_music(91, 8);
    finish_clearing_s1_to_s3();
}
// A miss: with the offer taken the second try's cast plays, once.
void s13_6() {
    fld_set_attr_grid(k_gate_x, k_gate_z, k_attr_closed);
    if (!evt_flag(k_flag_offer_taken)) {
        g_scene_substep = 7;
        return;
    }
    sys_set_flag(g_global_flags, k_global_timing_cast);
    sys_play_sound_effect(513);
    sys_play_sound_effect(516);
    sys_play_music(91, 8);
    fld_run_cast_script(2);
    // Clearing the flag is what limits this to once: the next miss takes the branch to row 7
    // unless the offer is accepted again. Scene 11 can then make the offer anew, because with 37
    // and 39 both off s11_5 shows message 9.
    evt_clear_flag(k_flag_offer_taken);
    g_scene_substep = 8;
}
const SceneSubstep k_scene13[] = {
    {0, message_then<12, 1>},
    {1, s13_1},
    {2, [] {
         if (!evt_flag(k_flag_try_running)) g_scene_substep = 3;
     }},
    {3, [] { g_scene_substep = evt_flag(k_flag_hit) ? 4 : 6; }},
    {4, s13_4},
    {5, s13_5},
    {6, s13_6},
    {7,
     [] {
         sys_clear_flag(g_global_flags, k_global_timing_cast);
         s0 = 0;
         finish_clearing_s1_to_s3();
     }},
    {8,
     [] {
         if (waiting_for(1)) return;
         sys_clear_flag(g_global_flags, k_global_timing_cast);
         finish_clearing_s1_to_s3();
     }},
};

// ---------------------------------------------------------------------------------------------
// Scene 14: area 77, battle 28

constexpr MemberLine k_scene14_first[3] = {{2, 18}, {5, 17}, {1, 16}};
constexpr MemberLine k_scene14_talk[3] = {{2, 22}, {1, 21}, {5, 20}};
constexpr MemberLine k_scene14_battle[3] = {{5, 25}, {1, 24}, {2, 23}};

// The leader balloon's set-up on every party actor that is character 0.
void balloons_over_character_0() {
    // Each matching actor is made the current object while its effect is spawned, and the effect's
    // result is kept in that actor's parameter. The caller's object is saved here and put back
    // after the loop; otherwise the code that follows would run on the wrong object.
    ObjectHead* const current = g_current_object;
    for (PartyActor& p : g_party_actors) {
        if (p.character.character_id != 0) continue;
        g_current_object = &p.head;
        const uint8_t height = k_chapter5_balloon_heights[0];
        // The height is stored as an unsigned byte but passed as signed, so a stored 224 would
        // arrive as -32. Index 0 fits because actors other than character 0 were skipped above.
        p.head.parameter = fld_spawn_effect(static_cast<uint8_t>(3 + 112), 0, static_cast<int8_t>(height),
                                            static_cast<uint16_t>(p.head.screen_x),
                                            static_cast<uint16_t>(p.head.screen_y));
    }
    g_current_object = current;
}
// The list is a template argument bound by reference to an array of exactly three lines, so a list
// of another length does not compile. Scene 15 uses this too.
template <uint8_t Cue, const MemberLine (&Lines)[3], uint8_t Next>
void member_message_on() {
    if (s0 != Cue) return;
    evt_message_by_membership(Lines);
    g_scene_substep = Next;
}
// Three separate runs share the table: 0 to 5 ends by setting flag 40, 10 to 13 by setting flag
// 41, and 20 to 35, the battle, by setting flag 42.
const SceneSubstep k_scene14[] = {
    {0,
     [] {
         fld_run_cast_script(3);
         fld_start_view_script(0);
         g_scene_substep = 1;
     }},
    {1, member_message_on<4, k_scene14_first, 2>},
    {2,
     [] {
         if (evt_message_open()) return;
         balloons_over_character_0();
         s0 = 5;
         g_scene_substep = 5;
     }},
    {5, flag_and_finish_on<10, 40>},
    {10,
     [] {
         if (evt_message_open()) return;
         leader_balloon(147);
         g_scene_substep = 11;
     }},
    {11,
     [] {
         evt_message_by_membership(k_scene14_talk);
         g_scene_substep = 12;
     }},
    {12, [] {
         if (!evt_message_open()) cast_then(4, 13);
     }},
    {13, flag_and_finish_on<15, 41>},
    {20,
     [] {
         // The bit is forced on here, and row 35 turns it off with flip_bit_3, which is a toggle.
         // A path that reached row 35 without passing this row would leave the bit on instead.
         g_player_flags |= k_bit_3;
         sys_fade_out_music(10);
         cast_then(5, 21);
     }},
    {21,
     [] {
         if (waiting_for(21)) return;
         fld_start_view_script(1);
         g_scene_substep = 22;
     }},
    {22,
     [] {
         if (waiting_for(26)) return;
         // The party takes its places for formation 28 before the members speak, so the battle can
         // be requested as soon as their message closes.
         fld_place_party_for_battle(0x2e0000, 0x60000, 28);
         g_scene_substep = 23;
     }},
    {23, member_message_on<28, k_scene14_battle, 30>},
    {30,
     [] {
         if (evt_message_open()) return;
         btl_request_battle(28);
         g_scene_substep = 35;
     }},
    {35,
     [] {
         if (waiting_for(30)) return;
         flip_bit_3();
         evt_set_flag(42);
         finish_clearing_s1_to_s3();
     }},
};

// ---------------------------------------------------------------------------------------------
// Scene 15: area 77 zone 3, item 87

constexpr MemberLine k_scene15_lines[3] = {{2, 37}, {5, 36}, {1, 35}};

void s15_6() {
    if (evt_message_open()) return;
    evt_spawn_effect(75);
    fld_run_cast_script(6);
    g_area_effect_step = 1;
    sys_set_flag(g_global_flags, 7);
    sys_play_sound_effect(519);
    sys_play_sound_effect(513);
    g_scene_substep = 9;
}
// A pan whose slot goes to byte 3 for the next sub-step to wait on; it stays until one is free.
void pan_kept_in_s3(int16_t tilt, uint8_t frames, uint8_t next) {
    // Angle and yaw come from the present view, so the pan changes the tilt alone. With no free
    // slot, s3 and the sub-step stay as they are. In row 13 the old slot in s3 still counts as
    // ended, so the next call simply tries again.
    const uint8_t slot = evt_start_camera_pan(tilt, g_view_middle_angle, g_view_yaw, frames);
    if (slot == 255) return;
    evt_scene_slot_taken();
    s3 = slot;
    g_scene_substep = next;
}
void s15_19() {
    // The stream must be over before the music starts again. Byte 0 then runs from 66, which
    // started the stream, to 67 here, 71 for the members' line, 72 when it closes and 73 for the
    // item.
    if (!sys_sound_stream_done()) return;
    sys_play_music(92, 8);
    s0 = 67;
    g_scene_substep = 20;
}
void s15_22() {
    if (waiting_for(73)) return;
    evt_set_flag(44);
    sys_add_item(0, 87, 1);
    finish_clearing_s1_to_s3();
}
// Rows 0, 5 and 30 are the starts. 0 and 30 show a message and share row 1 as their close; 5 runs
// the long sequence that ends in s15_22 with flag 44 and the item.
const SceneSubstep k_scene15[] = {
    {0, message_then<26, 1>},
    {1,
     [] {
         if (evt_message_open()) return;
         s0 = 0;
         finish_clearing_s1_to_s3();
     }},
    {5, message_then<27, 6>},
    {6, s15_6},
    {9, [] {
         if (s0 == 41) evt_scene_fade(15, 10);
     }},
    {10,
     [] {
         if (g_fade_busy != 0) return;
         sys_start_fade(16);
         fld_run_cast_script(7);
         fld_start_view_script(2);
         g_scene_substep = 11;
     }},
    {11,
     [] {
         if (g_fade_busy != 0) return;
         s0 = 42;
         g_scene_substep = 12;
     }},
    {12, [] {
         if (s0 == 45) pan_kept_in_s3(-814, 80, 13);
     }},
    {13, [] {
         // The second pan waits for the first to end, then reuses s3 for its own slot. Row 14
         // waits on that one and zeroes s3, so no stale slot number is left behind.
         if (evt_effect_ended(s3)) pan_kept_in_s3(-682, 40, 14);
     }},
    {14,
     [] {
         if (!evt_effect_ended(s3)) return;
         s3 = 0;
         s0 = 47;
         g_scene_substep = 17;
     }},
    {17,
     [] {
         if (waiting_for(53)) return;
         sys_fade_out_music(10);
         sys_play_music(92, 8);
         g_scene_substep = 18;
     }},
    {18,
     [] {
         if (waiting_for(66)) return;
         sys_fade_out_music(30);
         sys_play_sound_stream(2);
         g_scene_substep = 19;
     }},
    {19, s15_19},
    {20, member_message_on<71, k_scene15_lines, 21>},
    {21,
     [] {
         if (evt_message_open()) return;
         s0 = 72;
         g_scene_substep = 22;
     }},
    {22, s15_22},
    {30, message_then<38, 1>},
};

// ---------------------------------------------------------------------------------------------
// Scene 17: areas 46, 60 and 87

const SceneSubstep k_scene17[] = {
    {0, [] { go(46, 0xf8000, 0x2b0000, 128, 1); }},
    {1,
     [] {
         g_field_draw_flags = FIELD_DRAW_ALL;
         evt_scene_fade(1, 2);
     }},
    {2,
     [] {
         if (g_fade_busy != 0) return;
         s0 = 3;
         g_scene_substep = 3;
     }},
    {3,
     [] {
         if (waiting_for(15)) return;
         // Set with |= for the pans that follow and toggled off in row 7, after the move to area
         // 60. The two rows must stay paired.
         g_player_flags |= k_bit_3;
         g_scene_substep = 4;
     }},
    {4, wait_pan<20, -682, 248, 30, 5>},
    {5, wait_pan<24, -682, 512, 30, 6>},
    {6, [] {
         if (s0 == 27) go(60, 0x2f0000, 0x530000, 128, 7);
     }},
    {7,
     [] {
         flip_bit_3();
         g_scene_substep = 8;
     }},
    {8,
     [] {
         if (waiting_for(9)) return;
         evt_set_flag(61);
         go(87, 0x220000, 0x390000, 1, 10);
     }},
    {10,
     [] {
         // The scene closes itself after arriving in area 87, with the same three calls as a no in
         // s11_6; clearing the scratch bytes also resets byte 0.
         fld_unlock_player();
         evt_clear_script_scratch();
         evt_end_scene();
     }},
};

}  // namespace

// These functions keep nothing of their own. Progress lives in g_scene_substep and the bytes s0 to
// s3, which lets a scene carry on across area changes and battles.
void scene_9() { evt_scene_run_listed(k_scene9); }
void scene_10() { evt_scene_run_listed(k_scene10); }
void scene_11() { evt_scene_run_listed(k_scene11); }
void scene_12() { evt_scene_run_listed(k_scene12); }
void scene_13() { evt_scene_run_listed(k_scene13); }
void scene_14() { evt_scene_run_listed(k_scene14); }
void scene_15() { evt_scene_run_listed(k_scene15); }
void scene_16() { evt_module06_run_prize_scene(); }
void scene_17() { evt_scene_run_listed(k_scene17); }

}  // namespace module06

// ---------------------------------------------------------------------------------------------
// The prize scene

namespace {

using namespace chapter;

constexpr uint8_t k_prize_module = 6;
// An index straight into g_character_records, unlike s12_11, which goes through the slot table.
constexpr uint8_t k_bate_character_record = 7;
constexpr uint16_t k_sound_prize = 262;
// Both names go into the first two name strings: slot 0 and the one 32 bytes on.
constexpr uint8_t k_weapon_name = 0, k_armour_name = 1;

// Byte 0 carries the outcome out of the scene: 32 or 37 when the weapon or armour did not fit, 0
// after a message has been shown and closed.
void prize_done(uint8_t s0_value) {
    s0 = s0_value;
    s1 = 0;
    evt_finish_scene();
}
// Category 1 (weapons) from the record's weapon byte, 2 (armour) from its third armour byte;
// the bytes hold the prize id less one. A full list leaves the prize for later.
void hand_out(int category, uint8_t id_less_one, uint8_t name, uint16_t message, uint8_t flag, uint8_t full) {
    // A stored 11 hands out id 12; the cast keeps the sum in eight bits, so 255 would wrap to 0.
    // On failure the function returns before the message and the flag, so evt_module06_prize_given
    // stays false and the prize can be tried again.
    if (!evt_hand_out_prize(category, static_cast<uint8_t>(id_less_one + 1), name)) return prize_done(full);
    evt_show_message(message);
    // The block is named by its fixed index instead of going through evt_set_flag, so the mark
    // lands where evt_module06_prize_given looks for it.
    sys_set_flag(g_module_flag_blocks[k_prize_module], flag);
    sys_play_sound_effect(k_sound_prize);
    g_scene_substep = 21;
}
template <uint8_t Cue, uint8_t Next>
void prize_cue() {
    if (evt_message_open()) return;
    s0 = Cue;
    g_scene_substep = Next;
}
// Each prize has a two-cue handshake: the scene writes 30 and waits for 31, or writes 35 and waits
// for 36. A successful prize and the system message of row 20 all close through row 21.
const SceneSubstep k_prize_scene[] = {
    {0, prize_cue<30, 1>},
    {1,
     [] {
         if (s0 != 31) return;
         hand_out(1, g_character_records[k_bate_character_record].weapon, k_weapon_name, 148,
                  MODULE06_FLAG_WEAPON_PRIZE, 32);
     }},
    {10, prize_cue<35, 12>},
    {12,
     [] {
         if (s0 != 36) return;
         hand_out(2, g_character_records[k_bate_character_record].armour[2], k_armour_name, 149,
                  MODULE06_FLAG_ARMOUR_PRIZE, 37);
     }},
    {20,
     [] {
         evt_show_system_message(1);
         g_scene_substep = 21;
     }},
    {21, [] {
         if (!evt_message_open()) prize_done(0);
     }},
};

}  // namespace

void evt_module06_run_prize_scene() { evt_scene_run_listed(k_prize_scene); }

bool evt_module06_prize_given(uint8_t flag) { return sys_test_flag(g_module_flag_blocks[k_prize_module], flag) != 0; }
