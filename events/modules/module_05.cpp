// Story module 5: the fifth chapter, current after module 4's last scene. It plays in areas 45,
// 49, 52, 65, 67, 68, 69 and 78 to 81 and turns on the party's composition (1, 2 or 6) and on
// records 1, 5 and 6 swapped in and out. This file holds the area logic, scenes 1 to 14, the talk
// handlers and the hooks; module_05_pairs.cpp the pairing scenes 16 to 22. The chapter ends in
// area 45's logic once scene 20 has set flag 50.
#include <cstring>
#include <iterator>

#include "battle/battle.h"
#include "core/data/data_files.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/ui/message_window.h"
#include "events/modules/module_05.h"
#include "events/modules/modules.h"
#include "field/field.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"

namespace module05 {

void present(uint8_t r) { g_character_records[r].roster |= ROSTER_PRESENT; }
void absent(uint8_t r) { g_character_records[r].roster &= static_cast<uint8_t>(~ROSTER_PRESENT); }
void clear_scratch() { evt_clear_script_scratch(); }
void clear_s1_to_s3() { s1 = s2 = s3 = 0; }
void finish_clearing_s1_to_s3() {
    fld_unlock_player();
    clear_s1_to_s3();
    evt_end_scene();
}
bool text_done() { return evt_message_finished(); }

namespace {

constexpr uint8_t k_music_keep = 255;
constexpr uint16_t k_bit_3 = bit(3), k_bit_5 = bit(5);

void load_music_and_wait(uint8_t m) {
    sys_load_music(m);
    evt_wait_for_load();
}
void go(uint16_t area, int32_t x, int32_t z, uint8_t entry, uint8_t next, uint8_t music) {
    evt_scene_go_to_area(area, x, z, entry, next);
    g_area_music = music;
}

// ---------------------------------------------------------------------------------------------
// Area logic

const CompositionPresets k_area_49_presets[] = {
    {1, 0, {}},
    {2, 2, {{PresetTable::B, 3}, {PresetTable::A, 5}}},
    {6, 2, {{PresetTable::B, 3}, {PresetTable::A, 6}}},
};

// Works between flags 9 and 10: s5_35 sets 9 at the end of scene 5, and s6_0 sets 10 once s0 reads
// 24. Entering the area again inside that window starts scene 6 afresh.
void area_49() {
    if (!evt_flag(9) || evt_flag(10)) return;
    evt_start_scene(6, 0);
    clear_scratch();
    if (evt_run_composition_presets(k_area_49_presets)) fld_run_cast_script(4);
}

void area_52() {
    if (evt_flag(9)) return;
    // s2 is the note a scene leaves before it asks for this area: s4_0 writes 2, which needs
    // nothing done here, s4_8 writes 3, s5_5 writes 4 and s5_34 writes 5.
    switch (s2) {
    case 1:
        if (!evt_flag(3)) s0 = 0;
        break;
    case 3:
        fld_call_module_party_preset_b(0);
        clear_scratch();
        break;
    case 4:
        s0 = 0;
        sys_clear_flag(g_global_flags, 38);
        break;
    case 5: g_field_draw_flags = FIELD_DRAW_ALL; break;
    default: break;
    }
}

// Area 78's arrivals by byte 2: the rows over s2 0 to 6 (values past 6 set nothing up).
enum class Needs : uint8_t { ALWAYS, FLAG_24_CLEAR, FLAG_20_CLEAR };
// -1 marks an empty cell because 0 is a real number here: rows 2 and 3 run cast script 0. That is
// why the columns are signed and are cast back to uint8_t for the calls.
constexpr int8_t k_none = -1;
struct Area78Row {
    Needs needs;
    int8_t preset_b;
    bool music;  // music 74 loaded, 75 played
    int8_t scene, substep;
    bool sound;
    int8_t preset, absent, present, cast;
};
// The row number is s2, so the order of rows must not change. Scene 9 leaves 0, 2 or 3, scene 10
// leaves 1 or 4 and scene 13 leaves 5 or 6.
constexpr Area78Row k_area_78[] = {
    {Needs::FLAG_24_CLEAR, k_none, true, 10, 0, false, k_none, 6, 5, k_none},  // 0
    {Needs::FLAG_20_CLEAR, k_none, false, 10, 4, true, k_none, k_none, k_none, k_none},  // 1
    {Needs::FLAG_24_CLEAR, k_none, true, 10, 0, false, 5, k_none, k_none, 0},  // 2
    {Needs::FLAG_24_CLEAR, k_none, true, 10, 0, false, 6, k_none, k_none, 0},  // 3
    {Needs::FLAG_20_CLEAR, 2, false, 10, 4, true, 7, 5, 6, 4},  // 4
    {Needs::ALWAYS, 2, false, 13, 6, true, 7, 5, 6, 15},  // 5
    {Needs::ALWAYS, 3, false, 13, 6, true, 5, 6, 5, 16},  // 6
};

// Example with s2 = 4 and flag 20 clear: preset B 2, scene 10 at sub-step 4, scratch cleared,
// sound 512, preset 7, record 5 absent, record 6 present, cast script 4. With flag 20 set nothing
// of this happens.
void area_78() {
    if (s2 >= std::size(k_area_78)) return;
    const Area78Row& r = k_area_78[s2];
    if (r.needs == Needs::FLAG_24_CLEAR && evt_flag(24)) return;
    if (r.needs == Needs::FLAG_20_CLEAR && evt_flag(20)) return;
    if (r.preset_b != k_none) fld_call_module_party_preset_b(static_cast<uint8_t>(r.preset_b));
    if (r.music) {
        load_music_and_wait(74);
        sys_play_music(75, 8);
    }
    evt_start_scene(r.scene, static_cast<uint8_t>(r.substep));
    // Wipes s2 as well, so it has to follow the choice of row; r refers to the table and is not
    // affected. It also has to precede the cast script, or a cue which that script put in s0 would
    // be lost.
    clear_scratch();
    if (r.sound) sys_play_sound_effect(512);
    if (r.preset != k_none) fld_call_module_party_preset(static_cast<uint8_t>(r.preset));
    if (r.absent != k_none) absent(static_cast<uint8_t>(r.absent));
    if (r.present != k_none) present(static_cast<uint8_t>(r.present));
    if (r.cast != k_none) fld_run_cast_script(static_cast<uint8_t>(r.cast));
}

// Second entry of k_states. The last line moves the module to MODULE_STATE_SCENES, so a scene
// started here is first run from run_scenes, and this logic does not repeat while the scenes run.
void area_logic() {
    switch (g_area_number) {
    case 45:
        if (evt_flag(50) && !evt_flag(62)) {
            // Flag 50 stays set after scene 20, so flag 62 makes the request a single one; without
            // it another entry to area 45 would ask for the next module again.
            evt_set_flag(62);
            evt_request_next_module();
        }
        break;
    case 49: area_49(); break;
    case 52: area_52(); break;
    case 65:
        if (!evt_flag(12)) {
            evt_end_scene();
            clear_scratch();
        } else if (!evt_flag(13)) {
            evt_start_scene(9, 0);
            clear_scratch();
        }
        break;
    case 68:
        if (s2 == 1 && !evt_flag(1)) evt_start_scene(1, 2);
        break;
    case 69:
        // s8_6 arrives here with scene 8 at 7, one past its last sub-step, so this start is what
        // carries the story on. Flag 16, set in s9_2, keeps a later visit from repeating it.
        if (s2 == 0 && !evt_flag(16)) {
            load_music_and_wait(1);
            clear_scratch();
            evt_start_scene(9, 0);
        }
        break;
    case 78: area_78(); break;
    case 79:
        if (s2 == 0 && !evt_flag(29)) clear_scratch();
        break;
    case 80:
        // Loads the track early, while the area is being set up; s18_9 starts it just before
        // battle 22. s18_6 leaves the 1 in s2.
        if (s2 == 1 && !evt_flag(47)) load_music_and_wait(102);
        break;
    case 81:
        if (s2 == 1) clear_scratch();
        else if (s2 == 2) {
            clear_scratch();
            // Formation 21 matches the battle that s17_24 requests. s17_22 left the 2 in s2, and
            // the clear before this call removes it, so a further arrival does not place the party
            // again.
            fld_place_party_for_battle(0xc90000, 0xe0000, 21);
        }
        break;
    default: break;
    }
    g_event_module_state = MODULE_STATE_SCENES;
}

// ---------------------------------------------------------------------------------------------
// Scenes 1, 4 and 5: areas 68 and 52

void s1_1() {
    if (evt_message_open()) return;
    s2 = 1;
    evt_set_flag(0);
    evt_scene_go_to_area(68, 0x1d0000, 0x1e0000, 128, 2);
}
// s0 carries cues between the field's scripts and the scenes. A waiting step like this returns
// without moving the sub-step, so it is run again until the number it wants, here 45, turns up.
void s1_2() {
    if (s0 != 45) return;
    evt_set_flag(1);
    finish_clearing_s1_to_s3();
}
const ModuleStateFn k_scene1[] = {[] { evt_scene_message(5, 1); }, s1_1, s1_2};
void scene_1() { evt_scene_run_substeps(k_scene1); }

constexpr uint8_t k_formation_52 = 17;

template <uint8_t Cue, uint8_t Next>
void wait_view_0() {
    if (s0 != Cue) return;
    fld_start_view_script(0);
    g_scene_substep = Next;
}
void s4_0() {
    s2 = 2;
    go(52, 0x3e0000, 0x270000, 132, 1, k_music_keep);
}
void s4_2() {
    if (s0 != 13) return;
    fld_place_party_for_battle(0x3e0000, 0x200000, k_formation_52);
    g_scene_substep = 3;
}
void s4_3() {
    if (s0 != 15) return;
    btl_request_battle(k_formation_52);
    g_scene_substep = 7;
}
void s4_7() {
    if (s0 != 20) return;
    fld_run_cast_script(0);
    g_scene_substep = 8;
}
void s4_8() {
    if (s0 != 22) return;
    s2 = 3;
    // Flag 5 swaps the step hook's strips in area 52: the one that began scene 4 closes, and the
    // two that show its message from sub-step 20 open until flag 9.
    evt_set_flag(5);
    go(52, 0x850000, 0xf0000, 133, 9, 59);
}
// Scene 5 parks at 0 for the two zones.
void s4_9() {
    if (s0 != 8) return;
    // Set here and taken off with an XOR in s5_35, so that toggle relies on the bit still being on
    // by then.
    g_player_flags |= k_bit_5;
    evt_set_flag(6);
    fld_unlock_player();
    s1 = s2 = 0;
    evt_start_scene(5, 0);
}
void s4_21() {
    if (evt_message_open()) return;
    fld_unlock_player();
    s0 = s2 = 0;
    // The step hook put scene 4 in place of the parked scene 5. Scene 5 must be started again
    // here, since a zone writes just a sub-step and would otherwise drive the wrong scene.
    evt_start_scene(5, 0);
}
const SceneSubstep k_scene4[] = {
    {0, s4_0},  {1, wait_view_0<3, 2>}, {2, s4_2}, {3, s4_3}, {7, s4_7}, {8, s4_8}, {9, s4_9},
    {20, [] { evt_scene_message(11, 21); }}, {21, s4_21},
};
void scene_4() { evt_scene_run_listed(k_scene4); }

void s5_3() {
    if (evt_message_open()) return;
    s0 = 30;
    g_scene_substep = 4;
}
void s5_5() {
    if (s0 != 35) return;
    s2 = 4;
    s1 = 1;
    go(52, 0x850000, 0x100000, 135, 6, 59);
}
void s5_6() {
    fld_unlock_player();
    s0 = s2 = 0;
    evt_start_scene(5, 0);
}
// The second zone's road trades cues through s0: 40 is written here, s5_28 waits for 44 and
// answers 45, then s5_29 waits for 50 and s5_31 for 80.
void s5_26() {
    if (evt_message_open()) return;
    s0 = 40;
    fld_start_view_script(1);
    g_scene_substep = 27;
}
void s5_28() {
    if (s0 != 44) return;
    s0 = 45;
    sys_fade_out_music(10);
    g_scene_substep = 29;
}
void s5_29() {
    if (s0 != 50) return;
    sys_play_music(57, 8);
    g_scene_substep = 31;
}
void s5_31() {
    if (s0 != 80) return;
    sys_fade_out_music(10);
    evt_scene_fade(EVT_FADE_REST_DARK, 32);
}
void s5_32() {
    if (g_fade_busy != 0) return;
    g_field_draw_flags = 0;
    sys_play_music(105, 10);
    evt_scene_message(19, 33);
}
void s5_33() {
    if (evt_message_open()) return;
    evt_set_flag(8);
    fld_call_module_party_preset(0);
    s0 = 81;
    g_scene_substep = 34;
}
void s5_34() {
    if (g_mode_request != REQUEST_NONE) return;
    s2 = 5;
    go(52, 0x850000, 0x150000, 137, 35, 56);
}
void s5_35() {
    evt_set_flag(9);
    g_player_flags ^= k_bit_5;
    fld_unlock_player();
    clear_scratch();
    evt_end_scene();
}
// There is no row for 0, the parked state. The first zone enters at 1 and comes back to 0 through
// s5_6; the second enters at 25 and runs to 35, which sets flag 9 and ends the scene.
const SceneSubstep k_scene5[] = {
    {1, [] { g_scene_substep = 2; }},
    {2, [] { evt_scene_message(13, 3); }},
    {3, s5_3},
    {4, [] {
         fld_run_cast_script(6);
         g_scene_substep = 5;
     }},
    {5, s5_5},
    {6, s5_6},
    {25, [] { evt_scene_message(13, 26); }},
    {26, s5_26},
    {27, [] {
         fld_run_cast_script(8);
         g_scene_substep = 28;
     }},
    {28, s5_28},
    {29, s5_29},
    {31, s5_31},
    {32, s5_32},
    {33, s5_33},
    {34, s5_34},
    {35, s5_35},
};
void scene_5() { evt_scene_run_listed(k_scene5); }

// ---------------------------------------------------------------------------------------------
// Scenes 6 to 11: areas 49, 69, 45, 50, 78 and 67

void s6_0() {
    if (s0 != 24) return;
    evt_set_flag(10);
    finish_clearing_s1_to_s3();
}
void scene_6() { s6_0(); }

void s8_0() {
    evt_set_flag(11);
    g_player_flags |= k_bit_3;
    evt_scene_fade(EVT_FADE_REST_DARK, 1);
}
void s8_1() {
    if (g_fade_busy != 0) return;
    g_field_draw_flags = 0;
    fld_restore_party_records();
    sys_fade_out_music(30);
    g_scene_substep = 2;
}
void s8_4() {
    evt_scene_go_to_area(49, 0x440000, 0x210000, 128, 5);
    sys_play_music(16, 8);
}
// The scene stays at 7: area 69's logic starts scene 9.
void s8_6() {
    if (s0 != 40) return;
    for (uint8_t f : {12, 14, 15}) evt_set_flag(f);
    evt_clear_flag(63);
    g_player_flags ^= k_bit_3;
    go(69, 0x1e0000, 0x190000, 128, 7, k_music_keep);
}
const ModuleStateFn k_scene8[] = {
    s8_0,
    s8_1,
    [] {
        sys_play_sound_stream(0);
        g_scene_substep = 3;
    },
    [] {
        if (sys_sound_stream_done()) g_scene_substep = 4;
    },
    s8_4,
    [] {
        g_field_draw_flags = FIELD_DRAW_ALL;
        g_scene_substep = 6;
    },
    s8_6,
};
void scene_8() { evt_scene_run_substeps(k_scene8); }

void s9_2() {
    if (s0 != 8) return;
    evt_set_flag(16);
    go(45, 0x3c0000, 0x2e0000, 131, 3, 1);
}
// s0 may already stand at 8 when this step looks. Then the answer 6 is skipped and s9_2 is called
// straight away; from 5 it answers 6 and lets sub-step 2 wait for the 8.
void s9_1() {
    if (s0 == 5) {
        s0 = 6;
        g_scene_substep = 2;
    } else if (s0 == 8) {
        s9_2();
    }
}
void s9_10() {
    if (s0 != 12) return;
    s0 = 20;
    evt_set_flag(17);
    g_player_flags |= k_bit_3;
    evt_scene_go_to_area(50, 0x80000, 0x260000, 128, 11);
}
// By composition on to area 78, whose logic goes on; any other composition stays here, and its
// flag and toggle repeat each frame.
void s9_12() {
    if (s0 != 29) return;
    g_player_flags ^= k_bit_3;
    evt_set_flag(18);
    const uint8_t c = evt_party_composition();
    if (c != 1 && c != 2 && c != 6) return;
    evt_set_flag(19);
    if (c == 1) {
        s2 = 0;
        sys_request_area_change(78, 0x240000, 0xad0000, 128);
    } else {
        // s2 names the row of k_area_78 for the arrival: composition 2 takes row 2 with preset 5,
        // composition 6 takes row 3 with preset 6, and composition 1 takes row 0 without a preset.
        // That row starts the next scene, so no sub-step is written here.
        s2 = c == 2 ? 2 : 3;
        fld_call_module_party_preset_b(3);
        sys_request_area_change(78, 0x240000, 0xad0000, 3);
    }
    g_area_music = k_music_keep;
}
const SceneSubstep k_scene9[] = {
    {0, [] {
         sys_play_music(1, 8);
         g_scene_substep = 1;
     }},
    {1, s9_1},
    {2, s9_2},
    {3, [] {
         fld_start_view_script(3);
         g_scene_substep = 10;
     }},
    {10, s9_10},
    {11, wait_view_0<28, 12>},
    {12, s9_12},
};
void scene_9() { evt_scene_run_listed(k_scene9); }

// Two requests in one frame when flags 22 and 23 are both clear: the later one stands.
void s10_1() {
    if (s0 != 35) return;
    evt_set_flag(24);
    if (!evt_flag(23)) {
        s2 = 4;
        sys_request_area_change(78, 0x270000, 0xad0000, 3);
        g_area_music = k_music_keep;
    }
    // Tested second so that it wins: with flag 22 clear s2 ends as 1 whatever flag 23 holds, and 4
    // is left standing when 22 is set and 23 clear. Rows 1 and 4 both resume at sub-step 4.
    if (!evt_flag(22)) {
        s2 = 1;
        sys_request_area_change(78, 0x270000, 0xad0000, 131);
        g_area_music = k_music_keep;
    }
    g_scene_substep = 4;
}
void s10_4() {
    if (s0 != 3) return;
    for (uint8_t f : {25, 20, 26}) evt_set_flag(f);
    finish_clearing_s1_to_s3();
}
const SceneSubstep k_scene10[] = {
    {0, [] {
         if (s0 == 35) g_scene_substep = 1;
     }},
    {1, s10_1},
    {4, s10_4},
};
void scene_10() { evt_scene_run_listed(k_scene10); }

// ---------------------------------------------------------------------------------------------
// Scenes 13 and 14: area 78's talks by composition

template <uint8_t Composition1, uint8_t Composition2>
void by_composition_after_text() {
    if (!text_done()) return;
    const uint8_t c = evt_party_composition();
    // In scene 13 composition 1 goes to 15 and message 31, composition 2 to 1 and message 32. With
    // another composition the sub-step stays and the test is made again on the next run.
    if (c == 1) g_scene_substep = Composition1;
    else if (c == 2) g_scene_substep = Composition2;
}
template <uint16_t Message, uint8_t Next>
void message_after_text() {
    if (text_done()) evt_scene_message(Message, Next);
}
// The answer to the message arrives in s0: 43 leads to s13_4 and the end of the scene, 44 to the
// swap in s13_branch.
template <uint8_t On44>
void s13_answer() {
    if (evt_message_open()) return;
    if (s0 == 43) {
        s0 = 45;
        g_scene_substep = 4;
    } else if (s0 == 44) {
        s0 = 50;
        g_scene_substep = On44;
    }
}
void s13_4() {
    if (s0 != 46 || evt_message_open()) return;
    s0 = 0;
    finish_clearing_s1_to_s3();
}
// The two branches take turns: each clears the other's flag.
template <uint8_t Byte2, uint8_t Set, uint8_t Clear>
void s13_branch() {
    if (s0 != 51 || evt_message_open()) return;
    // The number is the row of k_area_78 that carries out the swap: from composition 2, row 6
    // marks record 6 absent and 5 present; from composition 1, row 5 does the reverse.
    s2 = Byte2;
    evt_set_flag(Set);
    evt_clear_flag(Clear);
    evt_scene_go_to_area(78, 0x270000, 0xad0000, 3, 6);
}
void s13_6() {
    if (s0 == 2) finish_clearing_s1_to_s3();
}
const SceneSubstep k_scene13[] = {
    {0, by_composition_after_text<15, 1>},
    {1, message_after_text<32, 2>},
    {2, [] { evt_scene_wait_message(3); }},
    {3, s13_answer<5>},
    {4, s13_4},
    {5, s13_branch<6, 23, 22>},
    {6, s13_6},
    {15, message_after_text<31, 17>},
    {17, s13_answer<18>},
    {18, s13_branch<5, 22, 23>},
};
void scene_13() { evt_scene_run_listed(k_scene13); }

void end_clearing_scratch() {
    fld_unlock_player();
    clear_scratch();
    evt_end_scene();
}
void s14_0() {
    if (!text_done()) return;
    const uint8_t c = evt_party_composition();
    if (c == 1) evt_scene_message(35, 1);
    else if (c == 2) evt_scene_message(36, 1);
}
void s14_1() {
    // An open window holds back the 2 but not the 10, which moves on to sub-step 4 whether or not
    // the message is still showing.
    if (s0 == 2 && !evt_message_open()) g_scene_substep = 2;
    else if (s0 == 10) g_scene_substep = 4;
}
void s14_4() {
    if (s0 != 20) return;
    evt_set_flag(26);
    end_clearing_scratch();
}
const ModuleStateFn k_scene14[] = {
    s14_0,
    s14_1,
    [] { evt_scene_message(37, 3); },
    [] {
        if (!evt_message_open()) end_clearing_scratch();
    },
    s14_4,
};
void scene_14() { evt_scene_run_substeps(k_scene14); }

// ---------------------------------------------------------------------------------------------
// State table

void run_scenes();
// Three module states come first, so scene n is entry n + 3: scene 5 is entry 8. Empty scenes keep
// a plat_noop, since taking one out would shift the scenes behind it.
const ModuleStateFn k_states[] = {
    evt_module_start_area_logic, area_logic, run_scenes,
    plat_noop,  // scene 0
    scene_1,
    plat_noop, plat_noop,  // scenes 2 and 3
    scene_4, scene_5, scene_6, message_scene<38>, scene_8, scene_9, scene_10,
    message_scene<0>,  // scene 11
    plat_noop,         // scene 12
    scene_13, scene_14,
    plat_noop,  // scene 15
    scene_16, scene_17, scene_18, scene_19, scene_20, scene_21, scene_22,
};
static_assert(std::size(k_states) == 26);
void run_scenes() { evt_module_run_scene(k_states); }

// ---------------------------------------------------------------------------------------------
// Talk handlers

int8_t talk_none(FieldActor*, uint8_t*) { return 0; }
int8_t talk_1(FieldActor*, uint8_t*) {
    if (evt_flag(2)) return 1;
    evt_set_flag(2);
    fld_lock_player();
    clear_scratch();
    evt_start_scene(21, 0);
    return 0;
}
template <int8_t Step>
int8_t talk_clearing(FieldActor*, uint8_t*) {
    if (Step == 8) evt_set_flag(11);
    fld_lock_player();
    clear_scratch();
    evt_start_scene(Step, 0);
    return 0;
}
// Byte 0 is what the talk's script left; the pairing scenes read it.
template <int8_t Step>
int8_t talk_keeping_byte_0(FieldActor*, uint8_t*) {
    fld_lock_player();
    // clear_scratch would lose the byte these scenes branch on: s16_0 looks for 20 in it, s17_0
    // and s18_0 for 1.
    clear_s1_to_s3();
    evt_start_scene(Step, 0);
    return 0;
}
// Handler 3 parks the player on the empty scene 12: the area data releases it.
const TalkHandlerFn k_talk[] = {
    talk_none, talk_1, talk_clearing<8>, talk_clearing<12>, talk_clearing<13>,
    talk_keeping_byte_0<16>, talk_keeping_byte_0<17>, talk_keeping_byte_0<18>, talk_clearing<13>,
};
static_assert(std::size(k_talk) == 9);

// ---------------------------------------------------------------------------------------------
// Hooks

int8_t take(int8_t step, uint8_t substep = 0) {
    fld_lock_player();
    clear_scratch();
    evt_start_scene(step, substep);
    return 1;
}
bool either(int32_t v, int32_t a, int32_t b) { return v == a || v == b; }

// k_zone_handlers is indexed with the position found here, so the two tables must keep the same
// order.
const TriggerZone k_zones[] = {{52, 132, 16, 0x07, 2}, {52, 132, 19, 0x07, 2}};
// Scene 5 is parked while the zones are open: the sub-step is written without the step.
template <uint8_t GlobalFlag, uint8_t Substep>
int8_t zone() {
    if (!evt_flag(6) || evt_flag(9)) return -1;
    sys_set_flag(g_global_flags, GlobalFlag);
    fld_lock_player();
    s2 = s3 = 0;
    sys_play_sound_effect(514);
    g_scene_substep = Substep;
    g_scene_wait = 0;
    return 1;
}
using ZoneAnswerFn = int8_t (*)();
const ZoneAnswerFn k_zone_handlers[] = {zone<38, 1>, zone<37, 25>};

}  // namespace
}  // namespace module05

void evt_module05_run() { evt_module_run_states(module05::k_states); }

int8_t evt_module05_talk(FieldActor* actor) { return evt_module_call_talk(module05::k_talk, actor); }

int8_t evt_module05_step_hook(int32_t x, int32_t z) {
    using namespace module05;
    switch (g_area_number) {
    case 49:
        if (evt_flag(9) && !evt_flag(11) && either(x, 0x4d0000, 0x4d8000) && evt_within(z, 0x210000, 0x258000))
            return take(7);
        break;
    case 52:
        if (!evt_flag(5) && evt_within(x, 0x930000, 0x948000) && either(z, 0x60000, 0x68000)) return take(4);
        if (evt_flag(5) && !evt_flag(9) && evt_within(x, 0x840000, 0x868000) &&
            (either(z, 0xc0000, 0xc8000) || either(z, 0x180000, 0x188000)))
            return take(4, 20);
        break;
    case 67:
        if (either(z, 0x340000, 0x348000) && evt_within(x, 0x1d0000, 0x1e8000)) return take(11);
        break;
    case 68:
        if (!evt_flag(0) && either(z, 0x240000, 0x248000) && evt_within(x, 0x190000, 0x1f8000)) return take(1);
        break;
    case 78:
        // s18_16 sets flag 61. From then until flag 50 one strip plays the message of scene 19 and
        // the other starts scene 20; after flag 50 the second strip plays scene 22.
        if (!evt_flag(61)) break;
        if (!evt_flag(50) && either(x, 0x288000, 0x290000) && evt_within(z, 0x7e0000, 0x818000)) return take(19);
        if (either(x, 0x1f0000, 0x1f8000) && evt_within(z, 0x710000, 0x728000)) return take(evt_flag(50) ? 22 : 20);
        break;
    default: break;
    }
    return 0;
}

int8_t evt_module05_action(int32_t tile_x, int32_t tile_z) {
    using namespace module05;
    // Checked before the casts, since 256 would wrap to 0 as a uint8_t and could hit a zone at the
    // other edge.
    if (tile_x < 0 || tile_x > 255 || tile_z < 0 || tile_z > 255) return -1;
    const uint8_t i = evt_find_trigger_zone(k_zones, static_cast<uint8_t>(std::size(k_zones)),
                                            static_cast<uint8_t>(tile_x), static_cast<uint8_t>(tile_z));
    // An index at or past the table's size means that no zone matched; it must not reach the
    // handler table.
    if (i >= std::size(k_zones)) return -1;
    return k_zone_handlers[i]();
}

// A const object at namespace scope is local to its file unless declared extern, so other files
// could not link to it without the word.
extern const EventModule g_event_module_05 = {
    evt_module05_run, evt_module05_talk, evt_module05_step_hook, evt_hook_return_false, evt_module05_action,
    static_cast<uint8_t>(std::size(module05::k_states)),
};
