// Story module 6: the sixth chapter, current after module 5's last scene. It plays in areas 39,
// 46, 47, 53, 57, 60, 67, 77, 87, 92 and 94, holds the mode-9 game and its prizes, the timing
// game of area 77 and battles 23 to 28, and ends in area 76's logic once scene 15 has given item
// 87. This file holds the start state, the area logic, scenes 1 to 8, the talk handlers, the
// hooks and the hop routine of area 77's scripts; module_06_later.cpp scenes 9 to 17.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "battle/battle.h"
#include "battle/species/boss_memory.h"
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
#include "events/modules/module_routines.h"
#include "events/modules/modules.h"
#include "extras/extras.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/objects/animation.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/position_math.h"
#include "field/script/move_script.h"
#include "field/story_names.h"
#include "platform/dispatch.h"

namespace module06 {

// Clears the present bit in a character's roster byte and keeps the other bits. The argument is a
// character id, not a record index, so it goes through g_character_slot_of_id first. An id of
// CHARACTER_ID_COUNT or more is ignored, which keeps the table lookup in bounds.
void absent(uint8_t c) {
    if (c < CHARACTER_ID_COUNT) g_character_records[g_character_slot_of_id[c]].roster &= static_cast<uint8_t>(~ROSTER_PRESENT);
}
void present(uint8_t c) {
    if (c < CHARACTER_ID_COUNT) g_character_records[g_character_slot_of_id[c]].roster |= ROSTER_PRESENT;
}
// Leaves s0 as it is, so the last cue outlives the scene here. Scenes 4, 5 and 6 end through this
// routine.
void finish_clearing_s1_to_s3() {
    s1 = s2 = s3 = 0;
    evt_finish_scene();
}

// Each row starts with its composition number, then the presets for it. No row starts with 1 or 5.
// Areas 53 and 94 share this table, while area 46 has its own.
const CompositionPresets k_composition_presets[] = {
    {0, 2, {{PresetTable::B, 3}, {PresetTable::A, 1}}},
    {2, 2, {{PresetTable::B, 4}, {PresetTable::A, 1}}},
    {3, 2, {{PresetTable::B, 3}, {PresetTable::A, 2}}},
    {4, 2, {{PresetTable::B, 5}, {PresetTable::A, 3}}},
    {6, 2, {{PresetTable::B, 4}, {PresetTable::A, 2}}},
};
bool run_composition_presets() { return evt_run_composition_presets(k_composition_presets); }

uint8_t leader_balloon(uint8_t v) {
    return evt_show_leader_balloon(v, k_chapter5_balloon_heights, std::size(k_chapter5_balloon_heights));
}

namespace {


// The start values of character record 7 (the mode-9 game's character): HP, the five stat words
// and their base copies, and the two prize bytes.
constexpr uint8_t k_start_table[8] = {50, 50, 30, 24, 0, 12, 0, 0};

// Fills record 7 by its index in the record array, not by character id. Current and base stats get
// the same numbers: 50 max HP, 30 attack, 24 defence, 0 agility and 12 wisdom. Weapon and
// armour[2] start at 0, which both_prizes() later reads as prizes not yet held. The last line
// moves the module on, so these values aren't written again on the next run.
void start_state() {
    CharacterRecord& r = g_character_records[7];
    r.hp = k_start_table[0];
    r.weapon = k_start_table[6];
    r.armour[2] = k_start_table[7];
    for (CharacterStats* s : {&r.current, &r.base}) {
        s->max_hp = k_start_table[1];
        s->attack = k_start_table[2];
        s->defence = k_start_table[3];
        s->agility = k_start_table[4];
        s->wisdom = k_start_table[5];
    }
    g_event_module_state = MODULE_STATE_AREA_LOGIC;
}

// ---------------------------------------------------------------------------------------------
// Area logic

struct Removal {
    // One row of area 39's party change: for this composition, characters `first` and `second` are
    // marked absent, then party preset `preset_b` runs. With composition 1, characters 6 and 2 go
    // and preset 1 follows.
    uint8_t composition;
    uint8_t first, second, preset_b;
};
constexpr Removal k_area_39_removals[] = {{0, 5, 6, 0}, {1, 6, 2, 1}, {2, 2, 5, 2}};

// Acts until flag 3 is set. Scene 1 sets that flag between its two changes to area 39, so the
// first arrival still removes the two characters and the second leaves the party alone. s0 and s1
// are zeroed even when the composition has no row.
void area_39() {
    if (evt_flag(3)) return;
    s0 = s1 = 0;
    const Removal* r = evt_composition_row(k_area_39_removals);
    if (!r) return;
    absent(r->first);
    absent(r->second);
    fld_call_module_party_preset_b(r->preset_b);
}

const CompositionPresets k_area_46_presets[] = {
    {1, 2, {{PresetTable::B, 6}, {PresetTable::A, 7}}},
    {2, 2, {{PresetTable::B, 4}, {PresetTable::A, 7}}},
    {3, 2, {{PresetTable::B, 6}, {PresetTable::A, 8}}},
    {4, 2, {{PresetTable::B, 4}, {PresetTable::A, 8}}},
    {6, 2, {{PresetTable::B, 7}, {PresetTable::A, 9}}},
};

// Opens once scene 3 has set flag 11. Flag 60 is set in the same call, so scene 17 starts from
// here a single time. The scratch bytes are cleared before the scene starts, so it begins without
// an old cue in s0.
void area_46() {
    if (!evt_flag(11) || evt_flag(60)) return;
    g_field_draw_flags = 0;
    fld_lock_player();
    evt_clear_script_scratch();
    evt_start_scene(17, 0);
    evt_set_flag(60);
    evt_run_composition_presets(k_area_46_presets);
}

void area_53() {
    // Scene 3 arrives here with flag 11 still clear and sets it afterwards in s3_13. Its arrival
    // therefore gets preset 0 and cleared scratch bytes, and visits after that keep both as they
    // are.
    if (!evt_flag(11)) {
        fld_call_module_party_preset(0);
        evt_clear_script_scratch();
    }
    // Flag 14 comes from scene 4 and flag 17 from s5_2, so this window covers scene 5's arrival.
    // That scene switched drawing off before the area change, and this switches it back on.
    if (evt_flag(14) && !evt_flag(17)) {
        g_field_draw_flags = FIELD_DRAW_ALL;
        run_composition_presets();
    }
}

// False when the row returns at once (the scratch bytes kept).
bool area_87() {
    // s2 says which return this is. Row 2 sets flag 33 itself, so its unlock and scene end happen
    // once. Row 1 tests flag 31 without setting it, so that flag has to be set elsewhere.
    switch (s2) {
    case 1:
        if (!evt_flag(31)) {
            g_field_draw_flags = FIELD_DRAW_ALL;
            fld_unlock_player();
            evt_clear_script_scratch();
            evt_end_scene();
        }
        return true;
    case 2:
        if (!evt_flag(33)) {
            evt_set_flag(33);
            fld_unlock_player();
            evt_clear_script_scratch();
            evt_end_scene();
        }
        return true;
    // Clears the bytes here and returns false, so area_logic leaves without clearing them a second
    // time. After the true rows the caller does the clearing, so the bytes end up cleared on all
    // paths.
    default:
        evt_clear_script_scratch();
        return false;
    }
}

void area_92() {
    // The scenes write s2 just before they change to this area: 1 in enter_area_92, 2 in
    // back_to_92 and in two steps of scene 8. With 1 the field stays undrawn until s7_show turns
    // it on, unless flag 26 records that the game was already won.
    switch (s2) {
    case 1:
        if (!evt_flag(26)) g_field_draw_flags = 0;
        break;
    case 2: g_field_draw_flags = FIELD_DRAW_ALL; break;
    case 4: fld_place_party_for_battle(0x1d0000, 0x3e0000, 27); break;
    default: break;
    }
}

void area_94() {
    // s4_6 sets s2 to 1 and changes to this area with drawing off. This turns it on again, until
    // s4_finish sets flag 15 at the end of that part.
    if (s2 == 1 && !evt_flag(15)) g_field_draw_flags = FIELD_DRAW_ALL;
    if (s2 == 2 && !evt_flag(19)) {
        s3 = 0;
        // The start value for s6_6, which takes 64 off on each of 18 calls: 18 * 64 = 1152. Change
        // one of the three numbers and the others must follow, or the camera jumps when s6_6
        // writes 0 at the end. s3 is that routine's call counter, hence the 0 above.
        g_camera_distance = 1152;
        g_map_redraw = 2;
        g_field_draw_flags = 0;
        run_composition_presets();
    }
    // Flag 17 is set by scene 5. Flag 59 is set before the start, so later visits don't run scene
    // 6's substep 30 again.
    if (evt_flag(17) && !evt_flag(59)) {
        evt_set_flag(59);
        g_field_draw_flags = 0;
        run_composition_presets();
        evt_start_scene(6, 30);
    }
}

void area_logic() {
    // Set before the switch so that the early return for area 87 also leaves the module running
    // its scenes.
    g_event_module_state = MODULE_STATE_SCENES;
    switch (g_area_number) {
    case 39: area_39(); break;
    case 46: area_46(); break;
    case 53: area_53(); break;
    case 76:
        // Flag 63 makes the request for the next module happen once, even if area 76's logic runs
        // again with flag 44 still set.
        if (evt_flag(44) && !evt_flag(63)) {
            evt_clear_script_scratch();
            evt_set_flag(63);
            evt_request_next_module();
        }
        break;
    case 87:
        if (!area_87()) return;
        evt_clear_script_scratch();
        break;
    case 92: area_92(); break;
    case 94: area_94(); break;
    case 16:
    case 45:
    case 65: evt_clear_script_scratch(); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// What the scenes share

// ---------------------------------------------------------------------------------------------
// Scene 1: area 39

void s1_1() {
    // The scenes and the scripts they start take turns through s0. A step returns without touching
    // the substep until its number has come up, so it is simply tried again on the next run. Flag
    // 62 is set here and cleared in s1_10, so it stays set across both area changes of the scene.
    if (waiting_for(8)) return;
    evt_set_flag(62);
    go(39, 0x1e0000, 0x270000, 129, 2);
}
void s1_3() {
    if (waiting_for(17)) return;
    s0 = 0;
    // Substep 4 counts this wait down before it turns drawing back on, so the field stays undrawn
    // for that time after the arrival.
    g_scene_wait = 180;
    g_field_draw_flags = 0;
    go(39, 0x598000, 0x100000, 130, 4);
}
void s1_10() {
    if (waiting_for(2) || g_view_catch_up != 0) return;
    evt_clear_flag(62);
    evt_set_flag(3);
    fld_unlock_player();
    s0 = 0;
    evt_end_scene();
}
const SceneSubstep k_scene1[] = {
    {0,
     [] {
         if (evt_message_open()) return;
         s0 = 1;
         cast_then(0, 1);
     }},
    {1, s1_1},
    {2,
     [] {
         fld_start_view_script(1);
         // Must be set before s1_3 changes to area 39 again, because area_39() would otherwise
         // take the two characters out a second time.
         evt_set_flag(3);
         g_scene_substep = 3;
     }},
    {3, s1_3},
    {4,
     [] {
         if (!evt_scene_countdown()) return;
         g_field_draw_flags = FIELD_DRAW_ALL;
         evt_scene_fade(5, 7);
     }},
    {7,
     [] {
         if (g_fade_busy != 0) return;
         s0 = 1;
         g_scene_substep = 10;
     }},
    {10, s1_10},
};
void scene_1() { evt_scene_run_listed(k_scene1); }

// ---------------------------------------------------------------------------------------------
// Scene 2: area 39

// Talk handler 3's cast by the leader's facing; other facings wait.
void s2_10() {
    if (evt_message_open()) return;
    const uint8_t facing = evt_leader().facing & 7;
    if (facing < 2 || facing > 4) return;
    s0 = 15;
    // Facings 2, 3 and 4 give casts 4, 5 and 6. With another facing the routine has already
    // returned with the substep still 10, so it looks again on the next run.
    cast_then(static_cast<uint8_t>(facing + 2), 11);
}
// A slot of 255 means the pan didn't start. The substep then stays at 16 and the pan is asked for
// again on the next run. Otherwise s1 holds the slot so that s2_17 can tell when the pan has
// ended.
void s2_16() {
    if (waiting_for(26)) return;
    const uint8_t slot = evt_start_camera_pan(g_view_tilt, g_view_middle_angle, 60, 60);
    if (slot == 255) return;
    s1 = slot;
    g_scene_substep = 17;
}
void s2_17() {
    if (!evt_effect_ended(s1)) return;
    s0 = 27;
    s1 = 0;
    g_scene_substep = 18;
}
// Four separate entries share this table: 0 from talk handler 2, 5 from the step hook of area 39,
// 10 from talk handler 3 and 15 from talk handler 4. Substep 18 has no else branch: it holds until
// a script has answered cue 27 with 28.
const SceneSubstep k_scene2[] = {
    {0,
     [] {
         if (evt_message_open()) return;
         s0 = 1;
         cast_then(3, 1);
     }},
    {1, flag_and_end_on<4, 4>},
    {5, [] { evt_scene_message(66, 6); }},
    {6,
     [] {
         if (evt_message_open()) return;
         fld_unlock_player();
         s0 = 0;
         evt_end_scene();
     }},
    {10, s2_10},
    {11, flag_and_end_on<20, 5>},
    {15,
     [] {
         if (evt_message_open()) return;
         s0 = 25;
         cast_then(8, 16);
     }},
    {16, s2_16},
    {17, s2_17},
    {18, [] {
         if (s0 == 28) pan_or_stay(g_view_tilt, 512, 60, 19);
     }},
    {19, flag_and_end_on<30, 7>},
};
void scene_2() { evt_scene_run_listed(k_scene2); }

// ---------------------------------------------------------------------------------------------
// Scene 3: areas 47, 53 and 45

void s3_3() {
    if (waiting_for(3)) return;
    const uint8_t slot = evt_start_camera_pan_distance(g_view_tilt, g_view_middle_angle, 292, 1792, 90);
    if (slot == 255) return;
    evt_scene_slot_taken();
    g_scene_substep = 4;
}
void s3_4() {
    if (waiting_for(7)) return;
    sys_play_music(39, 8);
    g_player_flags |= k_bit_3;
    g_scene_substep = 5;
}
void s3_7() {
    sys_fade_out_music(10);
    sys_play_sound_effect(514);
    g_scene_substep = 8;
}
// The bit was set in s3_4, so the flip here takes it off again. s3_10 and s3_14 form a second pair
// of the same kind. Skipping or repeating one half of a pair would leave the bit the wrong way
// round for the steps after it.
void s3_8() {
    if (waiting_for(12)) return;
    sys_play_music(36, 8);
    sys_play_sound_effect(515);
    flip_bit_3();
    g_scene_substep = 9;
}
void s3_10() {
    if (waiting_for(14)) return;
    g_player_flags |= k_bit_3;
    evt_set_flag(10);
    go(53, 0x230000, 0x290000, 128, 11);
}
// View 0 starts again each frame until the pan has its slot.
void s3_11() {
    fld_start_view_script(0);
    pan_or_stay(0, g_view_yaw, 2, 12);
}
// Flag 11 ends the first branch of area_53 and opens area_46's scene start. The substep moves on
// in the same call, so key item 4 is given once.
void s3_13() {
    if (waiting_for(2)) return;
    evt_set_flag(11);
    evt_set_flag(9);
    sys_add_key_item(4);
    g_scene_substep = 14;
}
// Characters 6 and 2 are marked present before the change to area 45, and s3_15 restores the party
// records there. Area 45's logic clears the scratch bytes on arrival, which does no harm because
// s3_15 waits for no cue.
void s3_14() {
    if (waiting_for(50)) return;
    flip_bit_3();
    present(6);
    present(2);
    go(45, 0x220000, 0x2a0000, 3, 15);
}
void s3_15() {
    fld_restore_party_records();
    fld_unlock_player();
    evt_clear_script_scratch();
    evt_end_scene();
}
const SceneSubstep k_scene3[] = {
    {0,
     [] {
         go(47, 0x718000, 0x90000, 128, 1);
         g_area_music = k_music_none;
     }},
    {1,
     [] {
         if (g_fade_busy != 0) return;
         s0 = 1;
         fld_start_view_script(0);
         g_scene_substep = 3;
     }},
    {3, s3_3},
    {4, s3_4},
    {5, wait_pan<10, -949, CURRENT, 30, 7>},
    {7, s3_7},
    {8, s3_8},
    {9, wait_pan<13, -682, CURRENT, 30, 10>},
    {10, s3_10},
    {11, s3_11},
    {12, wait_pan<1, -682, CURRENT, 120, 13>},
    {13, s3_13},
    {14, s3_14},
    {15, s3_15},
};
void scene_3() { evt_scene_run_listed(k_scene3); }

// ---------------------------------------------------------------------------------------------
// Scene 4: area 94

template <uint8_t Cue, uint8_t Flag>
void s4_finish() {
    if (s0 != Cue) return;
    evt_set_flag(Flag);
    finish_clearing_s1_to_s3();
}
// Sends the view to a fixed x at the leader's own z. The next substep waits for g_view_catch_up to
// reach 0 before it gives the scripts cue 2.
void s4_2() {
    if (waiting_for(1)) return;
    g_view_target_x = 0x350000;
    g_view_target_z = evt_leader().z;
    g_view_scroll_speed = 32;
    g_scene_substep = 3;
}
void s4_6() {
    if (evt_message_open()) return;
    // Has to be written before the area change, because area_94 reads it on arrival to switch
    // drawing back on. Flag 13 then arms the line in step_94 that starts substep 10.
    s2 = 1;
    evt_set_flag(13);
    go(94, 0x330000, 0x210000, 129, 7);
}
template <uint8_t Cast, uint8_t Next>
void cast_when_closed() {
    if (!evt_message_open()) cast_then(Cast, Next);
}
// Four runs share this table: 0 and 20 start from talk handlers 6 and 7, 10 and 30 from step_94.
// Each run ends the scene itself, so control doesn't pass from one to the next.
const SceneSubstep k_scene4[] = {
    {0, message_then<13, 1>},
    {1, cast_when_closed<0, 2>},
    {2, s4_2},
    {3,
     [] {
         if (g_view_catch_up != 0) return;
         s0 = 2;
         g_scene_substep = 4;
     }},
    {4, [] {
         if (s0 == 10) evt_scene_fade(13, 5);
     }},
    {5,
     [] {
         if (g_fade_busy != 0) return;
         g_field_draw_flags = 0;
         evt_scene_message(26, 6);
     }},
    {6, s4_6},
    {7, s4_finish<13, 15>},
    {10, message_then<41, 11>},
    {11, cast_when_closed<2, 12>},
    {12, s4_finish<21, 14>},
    {20, message_then<41, 21>},
    {21, cast_when_closed<0, 22>},
    {22, s4_finish<1, 16>},
    {30, message_then<19, 31>},
    {31, [] {
         if (!evt_message_open()) evt_finish_scene();
     }},
};
void scene_4() { evt_scene_run_listed(k_scene4); }

// ---------------------------------------------------------------------------------------------
// Scene 5: areas 57, 53 and 87

void s5_2() {
    if (waiting_for(12)) return;
    sys_start_fade(13);
    fld_restore_party_records();
    // From here on the line in area 57 no longer starts this scene and area_53 stops running its
    // presets, while area_94 gets its condition for starting scene 6 at substep 30.
    evt_set_flag(17);
    sys_fade_out_music(30);
    g_scene_substep = 3;
}
const SceneSubstep k_scene5[] = {
    {0, [] { evt_scene_fade(13, 1); }},
    {1,
     [] {
         if (g_fade_busy != 0) return;
         g_field_draw_flags = 0;
         go(53, 0x120000, 0x180000, 129, 2);
     }},
    {2, s5_2},
    {3,
     [] {
         if (g_fade_busy != 0) return;
         g_field_draw_flags = 0;
         // The stream plays while the field is undrawn. Substep 4 changes to area 87 once it has
         // finished, and substep 5 turns drawing on there.
         sys_play_sound_stream(0);
         g_scene_substep = 4;
     }},
    {4, [] {
         if (sys_sound_stream_done()) go(87, 0x310000, 0x2e0000, 3, 5);
     }},
    {5,
     [] {
         g_field_draw_flags = FIELD_DRAW_ALL;
         finish_clearing_s1_to_s3();
     }},
};
void scene_5() { evt_scene_run_listed(k_scene5); }

// ---------------------------------------------------------------------------------------------
// Scene 6: area 94

void s6_1() {
    if (waiting_for(9)) return;
    s2 = 2;
    evt_set_flag(18);
    go(94, 0x2e0000, 0x2e0000, 132, 2);
}
void s6_5() {
    if (waiting_for(2)) return;
    if (evt_start_camera_pan(-528, g_view_middle_angle, 754, 20) == 255) return;
    evt_scene_slot_taken();
    s0 = 3;
    g_scene_substep = 6;
}
// Shortens the camera distance by 64 on each call and asks for a redraw every time. From 1152 the
// first call gives 1088 and the eighteenth gives 0, which is when s3 reaches 18. s3 goes back to 0
// because s6_7 uses the same byte for its pan slot.
void s6_6() {
    g_camera_distance = static_cast<int16_t>(g_camera_distance - 64);
    g_map_redraw = 2;
    if (++s3 < 18) return;
    g_camera_distance = 0;
    s3 = 0;
    g_scene_substep = 7;
}
// View 0 starts again each frame until the pan has its slot.
void s6_7() {
    if (waiting_for(19)) return;
    fld_start_view_script(0);
    const uint8_t slot = evt_start_camera_pan(-682, g_view_middle_angle, 512, 30);
    if (slot == 255) return;
    evt_scene_slot_taken();
    s3 = slot;
    g_scene_substep = 8;
}
void s6_9() {
    if (waiting_for(22)) return;
    // Set before the change to area 94: s2 is still 2, and with flag 19 clear the arrival would
    // set the camera distance to 1152 and blank the field again.
    evt_set_flag(19);
    go(94, 0x2c0000, 0x290000, 133, 10);
    g_area_music = 66;
}
void s6_21() {
    if (waiting_for(4)) return;
    g_view_target_x = evt_leader().x;
    g_view_target_z = evt_leader().z;
    g_view_scroll_speed = 32;
    g_scene_substep = 22;
}
// Entry 0 comes from talk_8, 20 from talk handler 9 and 30 from area_94. In substep 23 the money
// is paid in the same call that moves the substep on, so waiting for the next cue can't pay it
// twice.
const SceneSubstep k_scene6[] = {
    {0, [] { cast_then(3, 1); }},
    {1, s6_1},
    {2, message_then<56, 3>},
    {3,
     [] {
         if (evt_message_open()) return;
         g_field_draw_flags = FIELD_DRAW_ALL;
         evt_scene_fade(5, 4);
     }},
    {4,
     [] {
         if (g_fade_busy != 0) return;
         s0 = 1;
         g_scene_substep = 5;
     }},
    {5, s6_5},
    {6, s6_6},
    {7, s6_7},
    {8,
     [] {
         if (!evt_effect_ended(s3)) return;
         s0 = 20;
         g_scene_substep = 9;
     }},
    {9, s6_9},
    {10, s4_finish<34, 16>},
    {20,
     [] {
         fld_run_cast_script(6);
         fld_start_view_script(1);
         g_scene_substep = 21;
     }},
    {21, s6_21},
    {22,
     [] {
         if (g_view_catch_up != 0) return;
         s0 = 5;
         g_scene_substep = 23;
     }},
    {23,
     [] {
         if (waiting_for(7)) return;
         sys_add_money(1000, false);
         s0 = 8;
         g_scene_substep = 24;
     }},
    {24, s4_finish<9, 20>},
    {30, [] { go(94, 0x520000, 0x330000, 142, 31); }},
    {31,
     [] {
         g_field_draw_flags = FIELD_DRAW_ALL;
         g_scene_substep = 32;
     }},
    {32, [] {
         if (s0 == 54) evt_finish_scene();
     }},
};
void scene_6() { evt_scene_run_listed(k_scene6); }

// ---------------------------------------------------------------------------------------------
// Scene 7: area 92, the mode-9 game

constexpr uint8_t k_bate_equipment = 0, k_bate_results = 1;

// Asks for the mode through g_mode_request. The step after it uses wait_request_back, which holds
// the scene until the request reads REQUEST_NONE again.
void play_bate(uint8_t variant) {
    g_mode_request = REQUEST_BATE;
    g_bate_variant = variant;
}
template <uint8_t Next>
void wait_request_back() {
    if (g_mode_request == REQUEST_NONE) g_scene_substep = Next;
}
// Both bytes must be nonzero, so one prize alone still counts as a loss. They start at 0 in
// start_state.
bool both_prizes() {
    const CharacterRecord& r = g_character_records[7];
    return r.weapon != 0 && r.armour[2] != 0;
}
// Setting s2 to 1 keeps the arrival undrawn until flag 26 is set. The map flag is switched on here
// with OR, while the ways out use XOR, so a way out is right only when the flag is on.
void enter_area_92(int32_t x, uint8_t entry, uint8_t next) {
    s2 = 1;
    g_event_scene_flags |= SCENE_FLAG_ALT_MAP;
    go(92, x, 0x3c0000, entry, next);
}
void s7_1() {
    if (evt_message_open()) return;
    enter_area_92(0xe0000, 128, 2);
    g_area_music = k_music_none;
}
template <uint8_t Won, uint8_t Lost>
void prize_check() {
    g_scene_substep = both_prizes() ? Won : Lost;
}
// With both prizes the party goes on at entry 129 with music 60, else at 130.
void back_to_92(bool won, uint8_t next) {
    // s7_play switched drawing off for the game, and area_92 turns it on again when it finds 2
    // here.
    s2 = 2;
    if (won) {
        evt_set_flag(26);
        evt_set_flag(27);
    } else {
        evt_set_flag(23);
    }
    go(92, 0x190000, 0x3c0000, won ? 129 : 130, next);
    if (won) g_area_music = 60;
}
// Requests the area change directly instead of through go(), so the two substeps that call this
// set their next substep themselves. The XOR takes the map flag off on the assumption that it was
// set on the way in.
void leave_area_92() {
    fld_restore_party_records();
    g_event_scene_flags ^= SCENE_FLAG_ALT_MAP;
    evt_clear_flag(21);
    evt_clear_flag(23);
    sys_request_area_change(87, 0x310000, 0x2d0000, 4);
}
// The way in for another try. Unlike enter_area_92 it leaves s2 alone and switches drawing off
// itself.
void s7_26() {
    if (evt_message_open()) return;
    g_field_draw_flags = 0;
    g_event_scene_flags |= SCENE_FLAG_ALT_MAP;
    go(92, 0xe0000, 0x3c0000, 128, 27);
}
template <uint8_t Next>
void s7_message_1() {
    evt_scene_message(1, Next);
}
template <uint8_t Next>
void s7_show() {
    // Message 1 is read over an undrawn field. Drawing and view script 0 start once it has closed.
    if (evt_message_open()) return;
    g_field_draw_flags = FIELD_DRAW_ALL;
    fld_start_view_script(0);
    g_scene_substep = Next;
}
template <uint8_t Next>
void s7_play() {
    if (waiting_for(2)) return;
    play_bate(k_bate_equipment);
    g_field_draw_flags = 0;
    g_scene_substep = Next;
}
void s7_end_unlocked() {
    fld_unlock_player();
    s0 = 0;
    s1 = s2 = s3 = 0;
    evt_end_scene();
}
// Substep 0 begins the first game; 18, 25, 35, 50 and 60 are further entries that no row here
// leads to. After a game, prize_check picks the way on. If the weapon byte is set but armour[2] is
// 0, substep 6 goes to 14, which sets flag 23 and enters area 92 at 130. A win after another try
// goes through 40, shared by the games of substeps 29 and 60.
const SceneSubstep k_scene7[] = {
    {0, [] { evt_scene_wait_message(1); }},
    {1, s7_1},
    {2, s7_message_1<3>},
    {3, s7_show<4>},
    {4, s7_play<5>},
    {5, wait_request_back<6>},
    {6, prize_check<10, 14>},
    {10, [] { back_to_92(true, 11); }},
    {11, finish_on<3>},
    {14, [] { back_to_92(false, 15); }},
    {15, finish_on<3>},
    {18,
     [] {
         if (evt_message_open()) return;
         s0 = 1;
         evt_set_flag(27);
         g_scene_substep = 19;
     }},
    {19,
     [] {
         if (waiting_for(2)) return;
         sys_add_money(1000, false);
         s0 = 3;
         g_scene_substep = 20;
     }},
    {20,
     [] {
         if (waiting_for(4)) return;
         leave_area_92();
         g_scene_substep = 21;
     }},
    {21, s7_end_unlocked},
    {25, [] { evt_scene_wait_message(26); }},
    {26, s7_26},
    {27, s7_message_1<28>},
    {28, s7_show<29>},
    {29, s7_play<30>},
    {30, wait_request_back<31>},
    {31, prize_check<40, 32>},
    {32, [] { back_to_92(false, 33); }},
    {33, finish_on<3>},
    {35,
     [] {
         if (evt_message_open()) return;
         s0 = 1;
         cast_then(3, 36);
     }},
    {36,
     [] {
         if (waiting_for(3)) return;
         leave_area_92();
         g_scene_substep = 37;
     }},
    {37, s7_end_unlocked},
    {40, [] { back_to_92(true, 45); }},
    {45, finish_on<3>},
    {50, [] {
         if (!evt_message_open()) enter_area_92(0x190000, 136, 51);
     }},
    {51, finish_on<3>},
    {60,
     [] {
         if (evt_message_open()) return;
         play_bate(k_bate_equipment);
         g_field_draw_flags = 0;
         g_scene_substep = 61;
     }},
    {61, wait_request_back<62>},
    {62, prize_check<40, 32>},
};
void scene_7() { evt_scene_run_listed(k_scene7); }

// ---------------------------------------------------------------------------------------------
// Scene 8: area 92, battles 25 and 26

void s8_0() {
    fld_restore_party_records();
    fld_start_view_script(1);
    evt_module06_sort_party_actors();
    // The solo battle's routine puts the second list back from here.
    g_boss_memory.party_list_length = g_party_count;
    std::memcpy(g_boss_memory.party_list, g_battle_members, std::min<size_t>(g_party_count, 3));
    g_battle_members[0] = 0;
    // 255 marks the two places without a member, to match the party count of 1.
    g_battle_members[1] = g_battle_members[2] = 255;
    g_party_count = 1;
    g_scene_substep = 1;
}
// Same area and place as leave_area_92, but it goes through go() with a next substep and leaves
// flags 21 and 23 alone. The XOR again expects the map flag to be on.
void back_to_87(uint8_t next) {
    fld_restore_party_records();
    g_event_scene_flags ^= SCENE_FLAG_ALT_MAP;
    go(87, 0x310000, 0x2d0000, 4, next);
}
void s8_end() {
    fld_unlock_player();
    evt_clear_script_scratch();
    evt_end_scene();
}
// Battle 25's request leaves the substep at 3, a number without a row, and no row here moves on to
// 4, where the scene continues. Battle 26 differs: its row 13 waits for cue 4. Entries 20, 30 and
// 40 are short runs of their own.
const SceneSubstep k_scene8[] = {
    {0, s8_0},
    {1,
     [] {
         fld_place_party_for_battle(0x190000, 0x410000, 25);
         g_scene_substep = 2;
     }},
    {2,
     [] {
         btl_request_battle(25);
         g_scene_substep = 3;
     }},
    {4,
     [] {
         fld_restore_party_records();
         s2 = 2;
         go(92, 0x190000, 0x3c0000, 133, 5);
     }},
    {5, finish_on<4>},
    {10,
     [] {
         if (evt_message_open()) return;
         fld_run_cast_script(6);
         fld_start_view_script(2);
         g_scene_substep = 11;
     }},
    {11,
     [] {
         if (waiting_for(2)) return;
         fld_place_party_for_battle(0x190000, 0x410000, 26);
         g_scene_substep = 12;
     }},
    {12,
     [] {
         if (waiting_for(3)) return;
         btl_request_battle(26);
         g_scene_substep = 13;
     }},
    {13,
     [] {
         if (waiting_for(4)) return;
         s2 = 2;
         go(92, 0x190000, 0x3c0000, 135, 14);
     }},
    {14,
     [] {
         if (waiting_for(10)) return;
         play_bate(k_bate_results);
         g_scene_substep = 15;
     }},
    {15, wait_request_back<16>},
    {16, message_then<35, 17>},
    {17,
     [] {
         if (evt_message_open()) return;
         evt_set_flag(28);
         back_to_87(18);
     }},
    {18, s8_end},
    {20,
     [] {
         if (evt_message_open()) return;
         // Waits like a game does: substep 21 polls g_mode_request until the services have handed
         // it back.
         evt_request_services();
         g_scene_substep = 21;
     }},
    {21, wait_request_back<22>},
    {22, s8_end},
    {30,
     [] {
         if (evt_message_open()) return;
         play_bate(k_bate_equipment);
         g_scene_substep = 31;
     }},
    {31, wait_request_back<32>},
    {32, s8_end},
    {40, [] {
         if (!evt_message_open()) back_to_87(41);
     }},
    {41, s8_end},
};
void scene_8() { evt_scene_run_listed(k_scene8); }

// ---------------------------------------------------------------------------------------------
// State table

void run_scenes();
// The position is the state number: 0 to 2 are the start state, the area logic and the scene
// runner, and scene n sits at 3 + n, so scene 17 is entry 20. Inserting a row shifts all later
// scenes. run_scenes hands this same table on, which is why it is declared ahead of it.
const ModuleStateFn k_states[] = {
    start_state, area_logic, run_scenes, plat_noop,  // scene 0
    scene_1,  scene_2,  scene_3,  scene_4,  scene_5,  scene_6,  scene_7,  scene_8,  scene_9,
    scene_10, scene_11, scene_12, scene_13, scene_14, scene_15, scene_16, scene_17,
};
static_assert(std::size(k_states) == 21);
void run_scenes() { evt_module_run_scene(k_states); }

// ---------------------------------------------------------------------------------------------
// Talk handlers

template <int8_t Step, uint8_t Substep>
int8_t talk_scene(FieldActor*, uint8_t*) {
    // The bytes are cleared before the scene starts because its steps read s0 as a cue, and a
    // number left by an earlier scene could let a waiting step through at once.
    fld_lock_player();
    evt_clear_script_scratch();
    evt_start_scene(Step, Substep);
    return 0;
}
int8_t talk_3(FieldActor* a, uint8_t* f) {
    return evt_flag(5) ? 0 : talk_scene<2, 10>(a, f);
}
int8_t talk_4(FieldActor* a, uint8_t* f) {
    talk_scene<2, 15>(a, f);
    evt_set_flag(4);
    return 0;
}
int8_t talk_5(FieldActor*, uint8_t*) {
    evt_set_flag(12);
    return 0;
}
// Doesn't use talk_scene because the scene has to begin with cue 1 in s0 instead of 0.
int8_t talk_8(FieldActor*, uint8_t*) {
    fld_lock_player();
    s0 = 1;
    s1 = s2 = s3 = 0;
    evt_start_scene(6, 0);
    return 0;
}
// With the prize's flag set, scene 16 starts at 20 instead of the prize's own substep. s2 and s3
// keep their values, unlike in the other talk handlers that start a scene.
template <uint8_t Substep, uint8_t Flag>
int8_t talk_prize(FieldActor*, uint8_t*) {
    fld_lock_player();
    s0 = s1 = 0;
    evt_start_scene(16, evt_flag(Flag) ? 20 : Substep);
    return 0;
}
// Indexed by talk handler number. Number 0 has no routine, so the null entry keeps the others in
// their places.
const TalkHandlerFn k_talk[] = {
    nullptr,
    talk_scene<1, 0>,
    talk_scene<2, 0>,
    talk_3,
    talk_4,
    talk_5,
    talk_scene<4, 0>,
    talk_scene<4, 20>,
    talk_8,
    talk_scene<6, 20>,
    talk_scene<10, 0>,
    talk_scene<14, 10>,
    talk_prize<0, MODULE06_FLAG_WEAPON_PRIZE>,
    talk_prize<10, MODULE06_FLAG_ARMOUR_PRIZE>,
};
static_assert(std::size(k_talk) == 14);

// ---------------------------------------------------------------------------------------------
// Hooks

const TriggerZone k_zones[] = {
    {77, 93, 52, 0x01, 2},
    {77, 94, 52, 0x01, 2},
    {77, 93, 46, 0x01, 2},
    {77, 116, 6, 0x01, 2},
};
void zone_0() {
    fld_lock_player();
    evt_clear_script_scratch();
    evt_start_scene(11, sys_count_item(1, 71, false) == 0 ? 0 : 5);
}
void zone_2() {
    if (evt_flag(39)) return;
    fld_lock_player();
    evt_clear_script_scratch();
    evt_start_scene(13, 0);
}
// Three outcomes: without flag 39 and both global flags the scene starts at 0, with them at 5, and
// with flag 44 as well at 30. The last case returns before the clearing, so scene 15 then finds
// the scratch bytes as they were.
void zone_3() {
    fld_lock_player();
    const bool ready = evt_flag(39) && sys_test_flag(g_global_flags, 5) && sys_test_flag(g_global_flags, 6);
    if (ready && evt_flag(44)) {
        evt_start_scene(15, 30);
        return;
    }
    evt_clear_script_scratch();
    evt_start_scene(15, ready ? 5 : 0);
}
const ZoneHandlerFn k_zone_handlers[] = {zone_0, plat_noop, zone_2, zone_3};

// A hook row that takes the step with scratch bytes cleared, or with byte 0 = `s0` first.
int8_t take(int8_t step, uint8_t substep) {
    evt_clear_script_scratch();
    return evt_take_with_scene(step, substep);
}
int8_t take_cued(uint8_t cue, int8_t step, uint8_t substep) {
    evt_clear_script_scratch();
    // Must follow the clearing, which would wipe the cue.
    s0 = cue;
    return evt_take_with_scene(step, substep);
}
// Compares for equality with two positions. Callers pass values 0x8000 apart, half a cell, so a
// line covers both half-cell positions of one cell.
bool on_line(int32_t v, int32_t a, int32_t b) { return v == a || v == b; }

// The first line has no flag and starts scene 2 each time it is crossed. The second needs flag 7
// and sets flag 8 before scene 3 starts, so it works once.
int8_t step_39(int32_t x, int32_t z) {
    if (on_line(x, 0x310000, 0x318000) && evt_within(z, 0x270000, 0x298000)) return take_cued(10, 2, 5);
    if (evt_flag(7) && !evt_flag(8) && on_line(z, 0x370000, 0x378000) && evt_within(x, 0x430000, 0x448000)) {
        evt_set_flag(8);
        take(3, 0);
        return 0;  // the step goes on
    }
    return 0;
}
int8_t step_77(int32_t x, int32_t z) {
    if (!evt_flag(39) || !evt_within(z, 0x40000, 0x98000)) return 0;
    if (!evt_flag(40) && on_line(x, 0x300000, 0x318000)) return take(14, 0);
    if (!evt_flag(42) && on_line(x, 0x1b8000, 0x1c0000)) return take_cued(20, 14, 20);
    return 0;
}
int8_t step_94(int32_t x, int32_t z) {
    if (evt_flag(13) && !evt_flag(14) && on_line(x, 0x430000, 0x438000) && evt_within(z, 0x320000, 0x348000))
        return take(4, 10);
    // One line serves two scenes in turn: scene 4 at substep 30 while flag 30 is clear, then scene
    // 10 while flag 36 is clear, and after that nothing.
    if (!on_line(x, 0x1b8000, 0x1c0000) || !evt_within(z, 0x3d0000, 0x3f8000)) return 0;
    if (!evt_flag(30)) return take(4, 30);
    if (!evt_flag(36)) return take_cued(20, 10, 5);
    return 0;
}

}  // namespace
}  // namespace module06

// Puts the actors in ascending order of character id. Ids 4, 0, 2 become 0, 4, 2 and then 0, 2, 4.
// Whole records move, so a pointer or index kept from before the call may now refer to a different
// character.
void evt_module06_sort_party_actors() {
    // Three records: a plain exchange sort that swaps them whole.
    for (int i = 0; i < PARTY_ACTOR_COUNT; ++i)
        for (int j = i + 1; j < PARTY_ACTOR_COUNT; ++j)
            if (g_party_actors[j].character.character_id < g_party_actors[i].character.character_id)
                std::swap(g_party_actors[i], g_party_actors[j]);
}

void evt_module06_run() { evt_module_run_states(module06::k_states); }

int8_t evt_module06_talk(FieldActor* actor) { return evt_module_call_talk(module06::k_talk, actor); }

int8_t evt_module06_step_hook(int32_t x, int32_t z) {
    using namespace module06;
    switch (g_area_number) {
    case 39: return step_39(x, z);
    case 57:
        if (evt_flag(16) && !evt_flag(17) && on_line(z, 0x520000, 0x528000) && evt_within(x, 0x270000, 0x328000))
            return take(5, 0);
        return 0;
    case 67:
        if (!evt_flag(0) && on_line(z, 0x1f0000, 0x1f8000) && evt_within(x, 0x1c0000, 0x1f8000)) return take(12, 0);
        return 0;
    case 77: return step_77(x, z);
    case 94: return step_94(x, z);
    default: return 0;
    }
}

int8_t evt_module06_action(int32_t tile_x, int32_t tile_z) {
    return evt_module_action(module06::k_zones, module06::k_zone_handlers,
                             static_cast<uint8_t>(std::size(module06::k_zones)), tile_x, tile_z);
}

// ---------------------------------------------------------------------------------------------
// The hop of area 77's scripts, on g_current_object

namespace {
constexpr uint8_t k_hop_start = 0, k_hop_moving = 1, k_hop_landing = 2;
constexpr int32_t k_hop_clearance = 576;  // height units the object keeps above the ground

// Frames per half cell. A speed above 16 would make it 0, and then the division by it, so it is
// at least 1; every speed up to 16 keeps 16 / speed.
uint8_t hop_frames(int speed) { return static_cast<uint8_t>(std::max(1, 16 / speed)); }
// vertical_velocity counts 1/256 height units and height keeps whole units in its upper 16 bits.
// The shift drops the fraction: a velocity of 10240 adds 40 units, and one of -1 takes off a full
// unit. The height moves first, then gravity changes the velocity for the next frame. The unsigned
// sums keep a wrap defined.
void rise(ObjectHead& o, int16_t gravity) {
    o.height = static_cast<int32_t>(static_cast<uint32_t>(o.height) +
                                    (static_cast<uint32_t>(o.vertical_velocity >> 8) << 16));
    fld_wrap_add_to(o.vertical_velocity, gravity);
}
void keep_clear_of_ground(ObjectHead& o, int32_t ground) {
    o.height = static_cast<int32_t>(static_cast<uint32_t>(ground + k_hop_clearance) << 16);
}
}  // namespace

// Runs one frame of a hop and is called again until it returns 0. dx and dz are in half cells.
// sub_sub_state carries the phase between calls: start sets up the counters and velocities, moving
// covers the distance, landing drops the object straight down. It also returns 0 at once without
// an object or a state, or when a hop would start at speed 0.
int evt_module06_object_dispatch(MoveScriptState* state, int8_t dx, int8_t dz, int16_t vy, int16_t gravity,
                                 uint8_t animation, uint8_t mirror) {
    if (!g_current_object || !state) return 0;
    ObjectHead& o = *g_current_object;
    const int speed = state->speed_index < SPEED_STEP_COUNT ? g_speed_steps[state->speed_index] : 0;
    switch (o.sub_sub_state) {
    case k_hop_start: {
        if (speed == 0) return 0;
        o.step_frames = 0;
        // The longer axis decides how many half cells the hop takes. At speed 4 a half cell takes
        // 4 frames, so dx 2 and dz 1 give n = 2, 8 frames in all, velocity_x = 65536 / 8 = 8192
        // and velocity_z = 4096. `parameter` holds the half cells still to come after the current
        // one, here 1. With dx and dz both 0 the object hops on the spot for one half cell's time.
        const int n = std::max(std::abs(dx), std::abs(dz));
        o.parameter = static_cast<uint8_t>(n > 0 ? n - 1 : 0);
        o.half_mark = hop_frames(speed);
        o.vertical_velocity = vy * 256;
        o.velocity_x = n ? dx * 0x8000 / (o.half_mark * n) : 0;
        o.velocity_z = n ? dz * 0x8000 / (o.half_mark * n) : 0;
        o.sub_sub_state = k_hop_moving;
        return 1;
    }
    case k_hop_moving: {
        fld_wrap_add_to(o.x, o.velocity_x);
        fld_wrap_add_to(o.z, o.velocity_z);
        const int32_t before = o.vertical_velocity;
        rise(o, gravity);
        o.half_mark = static_cast<uint8_t>(o.half_mark - 1);
        if (o.vertical_velocity < 0) {
            const int32_t ground = fld_ground_height(o.x, o.z);
            if (ground > (o.height >> 16) + k_hop_clearance) keep_clear_of_ground(o, ground);
        }
        // The top of the hop: the velocity was not yet negative before this frame and is no longer
        // positive after it. If it lands exactly on 0, the test holds on the next falling frame
        // too. 255 means no change of animation.
        if (before >= 0 && o.vertical_velocity <= 0 && animation != 255) {
            o.variant = mirror != 0;
            fld_set_animation_if_new(animation);
        }
        if (o.half_mark == 0) {
            if (o.parameter != 0) {
                o.half_mark = hop_frames(speed);
                --o.parameter;
            } else {
                // The velocities come from whole-number division and can fall short. At speed 5 a
                // half cell takes 3 frames of 10922, which makes 32766 instead of 32768. The snap
                // removes that remainder before the landing.
                fld_snap_to_half_cell();
                o.sub_sub_state = k_hop_landing;
            }
        }
        return 1;
    }
    case k_hop_landing: {
        const int32_t ground = fld_ground_height(o.x, o.z);
        // x and z no longer change here. With the ground at 100 the object keeps falling while its
        // height is above 676, then it is set to exactly 676.
        if (ground < (o.height >> 16) - k_hop_clearance) {
            rise(o, gravity);
            return 1;
        }
        keep_clear_of_ground(o, ground);
        // Back to the start phase, so the next call begins a new hop. The 0 below tells the caller
        // that this one is over.
        o.sub_sub_state = k_hop_start;
        return 0;
    }
    default: return 0;
    }
}

// A const object at namespace scope has internal linkage in C++, so `extern` is needed for other
// source files to reach this table. The last value is the length of k_states, 21.
extern const EventModule g_event_module_06 = {
    evt_module06_run, evt_module06_talk, evt_module06_step_hook, evt_hook_return_false, evt_module06_action,
    static_cast<uint8_t>(std::size(module06::k_states)),
};
