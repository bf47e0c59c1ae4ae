// Story module 0: the prologue. A new game makes it current; its start state sends the new
// party to area 24 and starts the first battle's scene there. Its scenes play in areas 24, 4,
// 31, 2, 1 and 25: scripted battles (formations 1, 4, 5, 6 and 7), the passage of area 31, and
// the sea passage of area 25 with its button sequence, whose end sends the party to area 9 and
// asks for module 1.
#include <cstring>
#include <iterator>

#include "battle/battle.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "events/modules/modules.h"
#include "events/modules/prologue.h"
#include "events/scene_toolkit.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/area_tables.h"
#include "field/map/map_window.h"
#include "field/objects/animation.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"
#include "platform/frame_loop.h"
#include "platform/input.h"
#include "platform/random.h"

namespace {

// Module flags beyond the opening's (events/modules/prologue.h).
enum : uint8_t {
    // These numbers share g_module_flags with the opening's flags, so they must not overlap. s5_0
    // sets every flag from 0 up to this one, so renumbering it changes what that loop marks as
    // played.
    FLAG_AREA24_ZONE1_SET_UP = 3,
    FLAG_BACK_IN_AREA24 = 4,
    // Set by s5_15 along with the call for the battle, so it holds whether the battle is won or
    // lost. From then on area_24 just unlocks the player in zone 1.
    FLAG_FIRST_BATTLE = 5,
    // Set by scene_8. Besides keeping that scene from playing twice, it arms the step in area 2
    // that starts scene 7.
    FLAG_AREA24_ZONE0_SCENE = 6,
    // Set by s6_10 before the battle, which stops the step hook from starting scene 6 at the same
    // tile again.
    FLAG_ZONE0_BATTLE = 7,
    FLAG_ZONE2_BATTLE = 8,
    FLAG_ZONE4_BATTLE = 9,
};

constexpr uint8_t k_fade_out = 0, k_fade_in = 1;
constexpr uint16_t k_player_bit_3 = 0x08;
constexpr uint16_t k_player_bit_6 = 0x40;
constexpr uint16_t k_player_keeps_music = 0x80;
constexpr uint16_t k_player_locked = 0x100;
constexpr uint8_t k_no_transition = 255;

// Signed bytes -1, 0, 1, 0 four times, by a frame count & 15.
constexpr int8_t k_wobble[16] = {-1, 0, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0};

bool flag(uint8_t n) { return sys_test_flag(g_module_flags, n); }
void set_flag(uint8_t n) { sys_set_flag(g_module_flags, n); }
// The four scratch bytes carry the cues between the cast scripts and the scenes. A sub-step waits
// for an exact value, often one that the code here never writes, and answers by writing or
// incrementing the byte. Changing a number here therefore breaks the hand-over unless the script
// changes with it.
uint8_t& s0() { return g_script_scratch[0]; }
uint8_t& s1() { return g_script_scratch[1]; }
uint8_t& s2() { return g_script_scratch[2]; }
uint8_t& s3() { return g_script_scratch[3]; }
const ObjectHead& leader() { return g_party_actors[0].head; }
int16_t tilt_plus(int d) { return static_cast<int16_t>(g_view_tilt + d); }

// ---------------------------------------------------------------------------------------------
// Start state

constexpr uint16_t k_area_battle = 24;
// Positions hold the tile in the upper 16 bits: 0x630000 >> 16 is tile 99 and 0xC0000 >> 16 is
// tile 12. The return position used by s5_10 is at z tile 17, five tiles further on.
constexpr int32_t k_area24_x = 0x630000, k_area24_z = 0xC0000, k_area24_back_z = 0x110000;
constexpr uint8_t k_area24_entry = 3;

// Goes straight to scene 5, the same place and scene that s4_10 leads to. The module state is
// written last and selects the area logic, so area_logic runs for area 24 before run_scenes gives
// scene 5 its first sub-step.
void start_state() {
    fld_call_module_party_preset(0);
    sys_request_area_change(k_area_battle, k_area24_x, k_area24_z, k_area24_entry);
    g_player_flags |= k_player_bit_6;
    g_game_state.entry_area = k_area_battle;
    g_game_state.entry_x = k_area24_x;
    g_game_state.entry_z = k_area24_z;
    g_game_state.entry_facing = k_area24_entry;
    std::memset(g_gene_history, 0xFF, sizeof g_gene_history);
    std::memset(g_gene_registry, 0xFF, sizeof g_gene_registry);
    evt_start_scene(5);
    evt_wait_for_load();
    evt_clear_script_scratch();
    g_event_module_state = MODULE_STATE_AREA_LOGIC;
}

// ---------------------------------------------------------------------------------------------
// Area logic

constexpr uint8_t k_kind_strip = 16;

// Scene 10 enters this area twice, and scratch byte 2 tells the visits apart. It is 0 after s9_2
// has cleared the scratch, and 3 when s10_1 asks for the area again. The second visit keeps the
// byte and the sub-step, so the scene goes on where it was.
void area_1() {
    fld_run_cast_script(0);
    if (s2() == 0) {
        // A strip from extra actor 3's model point 1 to extra actor 2's point 2.
        const uint8_t slot = evt_spawn_effect(k_kind_strip);
        // 255 means no effect object was free; the scene then plays without the strip.
        if (slot != 255) {
            EffectObject& e = g_effect_objects[slot];
            e.velocity_x = 3;
            e.velocity_z = 1;
            e.carrier = 2;
            e.carrier_offset = 2;
        }
        g_view_yaw = static_cast<int16_t>(g_view_yaw - 341);
    }
    if (s2() == 3) {
        g_view_yaw = static_cast<int16_t>(g_view_yaw + 341);
        ObjectHead& x3 = g_extra_actors[3].head;
        x3.carrier = 1;
        x3.carrier_offset = 4;
        x3.mode = 7;
    } else {
        s2() = 0;
        g_scene_substep = 0;
    }
    // Just the scene is written here, so the sub-step stays as it is: 2 after the area change of
    // s10_1, or the 0 written above.
    g_scene_step = 10;
}

// The first entry starts scene 2 with the field dark. When s2_4 sends the party into the area
// again, the flag keeps the scene from restarting, and entry zone 2 shows the field without the
// party, which is what s2_5 waits for.
void area_4() {
    if (!flag(PROLOGUE_FLAG_AREA4_STARTED)) {
        g_field_draw_flags = 0;
        set_flag(PROLOGUE_FLAG_AREA4_STARTED);
        fld_lock_player();
        evt_start_scene(2);
    }
    if (g_area_entry_zone == 2) {
        g_field_draw_flags = FIELD_DRAW_ALL;
        fld_hide_party();
    }
}

constexpr uint8_t k_music_area24 = 3;

void area_24_zone1_first() {
    sys_load_music(k_music_area24);
    evt_wait_for_load();
    g_field_draw_flags = FIELD_DRAW_ALL;
    evt_clear_script_scratch();
    set_flag(FLAG_AREA24_ZONE1_SET_UP);
    fld_set_view_height(1152);
    // 1152 is 144 * 8, the first value s5_1 computes for the distance, so the camera does not jump
    // when scene 5 takes over. The two numbers have to be changed together.
    g_camera_distance = 1152;
    g_view_yaw = 848;
    fld_run_cast_script(0);
    fld_start_view_script(0);
    // Turns the yaw from 848 to 512 over 144 frames, the same length as the count s5_0 sets for
    // the camera's approach.
    evt_start_camera_pan(g_view_tilt, g_view_middle_angle, 512, 144);
}

// Colours 80 to 95 of row 3 over 64 to 79, in the saved table and the live one.
void area_24_zone1_colours() {
    // Both tables get the same 16 colours, 32 bytes each. Changing the live one alone would bring
    // the old colours back as soon as it is restored from the saved one. The ranges 64 to 79 and
    // 80 to 95 do not overlap, as memcpy requires.
    for (ClutImage* image : {&g_clut_backup, &g_clut_image})
        std::memcpy(&(*image)[3][64], &(*image)[3][80], 16 * sizeof(uint16_t));
    g_clut_dirty = 1;
}

// The entry zone picks the part and the module flags keep it from repeating. Zone 1 has three
// stages: the set-up, the cast script ahead of the first battle, and after that battle just the
// unlocked player.
void area_24() {
    switch (g_area_entry_zone) {
    case 0:
        evt_clear_script_scratch();
        if (!flag(FLAG_AREA24_ZONE0_SCENE)) evt_start_scene(8);
        break;
    case 1:
        if (!flag(FLAG_AREA24_ZONE1_SET_UP)) {
            area_24_zone1_first();
            break;
        }
        area_24_zone1_colours();
        if (!flag(FLAG_FIRST_BATTLE)) {
            g_field_draw_flags = FIELD_DRAW_ALL;
            evt_clear_script_scratch();
            fld_run_cast_script(1);
        } else {
            fld_unlock_player();
        }
        break;
    case 2:
    case 4:
        // Zones 2 and 4 share this code, since s6_0 picks the battle by the same zone number.
        // Clearing the scratch after evt_start_scene is early enough, because the scene's first
        // sub-step runs later, from run_scenes.
        if (flag(g_area_entry_zone == 2 ? FLAG_ZONE2_BATTLE : FLAG_ZONE4_BATTLE)) break;
        evt_start_scene(6);
        evt_clear_script_scratch();
        break;
    default: break;
    }
}

constexpr uint16_t k_sound_sea = 512;

void area_25() {
    ObjectHead& boat = g_field_actors[0].head;
    boat.carrier = 2;
    boat.carrier_offset = 2;
    ObjectHead& x2 = g_extra_actors[2].head;
    x2.carrier = 1;
    x2.carrier_offset = 3;
    sys_play_sound_effect(k_sound_sea);
    evt_start_scene(11);
    // Replaces the count of 600 that s10_3 set when it asked for this area. The long count holds
    // s11_0 back during the change; from here 20 frames remain until the field appears.
    g_scene_wait = 20;
    g_field_draw_flags = 0;
}

// Both visits begin from the same view. The first one plays scene 3. After s5_0 has marked the
// opening as played, or after scene 3 itself, an entry starts scene 9, which leads on to area 1.
void area_31() {
    g_view_tilt = 256;
    g_view_yaw = 0;
    g_view_middle_angle = 0;
    g_camera_distance = 256;
    if (!flag(PROLOGUE_FLAG_AREA31_STARTED)) {
        g_field_draw_flags = 0;
        set_flag(PROLOGUE_FLAG_AREA31_STARTED);
        g_event_module_state = MODULE_STATE_SCENES;
        evt_start_scene(3);
    } else {
        fld_run_cast_script(0);
        evt_start_scene(9);
    }
}

void area_logic() {
    switch (g_area_number) {
    case 1: area_1(); break;
    case 2: evt_prologue_area2_setup(); break;
    case 4: area_4(); break;
    case 24: area_24(); break;
    case 25: area_25(); break;
    case 31: area_31(); break;
    default: break;
    }
    // An area without a case passes straight on to the scenes. The area logic does not run again
    // until the module state is set back to it.
    g_event_module_state = MODULE_STATE_SCENES;
}

// ---------------------------------------------------------------------------------------------
// Scene 2: area 4's introduction

constexpr uint16_t k_area4 = 4;
constexpr int32_t k_area4_x = 0x440000, k_area4_z = 0x80000;
constexpr uint8_t k_area4_entry = 5;
constexpr uint16_t k_area31 = 31;

void s2_0() {
    if (g_fade_busy) return;
    evt_show_message(16);
    sys_play_music(6, 8);
    g_player_flags |= k_player_keeps_music;
    g_scene_wait = 0;
    g_scene_substep = 1;
}
void s2_1() {
    if (g_scene_wait < 124) ++g_scene_wait;
    if (evt_message_open()) return;
    g_field_draw_flags = FIELD_DRAW_ALL;
    fld_lock_player();
    fld_hide_party();
    sys_start_fade(k_fade_in);
    // Starts the exchange over byte 3 that s2_2 waits on; the value 0x54 ends it.
    s3() = 1;
    g_scene_wait = 0;
    g_scene_substep = 2;
}
void s2_2() {
    if (s3() == 0x54) evt_scene_fade(k_fade_out, 3);
}
void s2_3() {
    // The field is switched off after the fade has finished, since doing it earlier would cut the
    // picture in the middle of the fade.
    if (g_fade_busy) return;
    g_field_draw_flags = 0;
    evt_scene_message(17, 4);
}
void s2_4() {
    // The change leads to area 4 itself. The last argument is the sub-step to go on with, so s2_5
    // is next and waits there until the entry zone is 2.
    if (!evt_message_open()) evt_scene_go_to_area(k_area4, k_area4_x, k_area4_z, k_area4_entry, 5);
}
void s2_5() {
    if (g_area_entry_zone != 2) return;
    g_field_draw_flags = FIELD_DRAW_ALL;
    g_scene_substep = 6;
}
void s2_6() { evt_prologue_area4_tilt(7); }
void s2_7() { evt_prologue_area4_leave(); }
// A handler's position is its sub-step number, so inserting one shifts the numbers that the other
// handlers write.
const ModuleStateFn k_scene2[] = {s2_0, s2_1, s2_2, s2_3, s2_4, s2_5, s2_6, s2_7};
void scene_2() { evt_scene_run_substeps(k_scene2); }

// ---------------------------------------------------------------------------------------------
// Scene 3: the passage of area 31

void s3_0() {
    if (s2() != 0x30) return;
    g_field_draw_flags = FIELD_DRAW_ALL;
    sys_start_fade(k_fade_in);
    // With the tilt of 256 from area_31 the pan ends at 704, over 255 frames. When no effect
    // object is free the pan is skipped and the scene still goes on to sub-step 1.
    evt_scene_camera_pan(tilt_plus(448), g_view_yaw, 255, WhenPoolFull::SKIP, 1);
}
void s3_1() {
    // The passage is looped every frame until the cue 0x35 arrives, so its length follows the
    // script and not a fixed count.
    if (s2() == 0x35) g_scene_substep = 2;
    else evt_prologue_loop_passage();
}
void s3_2() {
    // Tells the script that the loop has ended; 0x38 is the answer s3_3 waits for.
    s2() = 0x37;
    g_scene_substep = 3;
}
void s3_3() {
    if (s2() != 0x38) return;
    sys_play_music(2, 32);
    sys_request_area_change(2, 0x340000, 0x430000, 3);
    evt_start_scene(4);
}
const ModuleStateFn k_scene3[] = {s3_0, s3_1, s3_2, s3_3};
void scene_3() { evt_scene_run_substeps(k_scene3); }

// ---------------------------------------------------------------------------------------------
// Scene 4: area 2

void s4_0() {
    if (!g_fade_busy) evt_scene_message(1, 1);
}
void s4_1() { evt_scene_wait_message(2); }
void s4_2() {
    if (s0() == 3) evt_scene_message(2, 3);
}
void s4_3() {
    if (s0() != 4) return;
    evt_show_message(3);
    // The count is set here and used up by the sub-steps that follow, so it belongs to the ramp of
    // sub-step 4 and not to the message.
    g_scene_wait = 304;
    g_scene_substep = 4;
}
void s4_4() { evt_prologue_area2_ramp_out(5); }
void s4_5() { evt_prologue_area2_tilt(6); }
void s4_6() { evt_prologue_area2_turn_back(7); }
void s4_7() { evt_prologue_area2_ramp_in(8); }
void s4_8() {
    if (s0() == 11) evt_scene_fade(k_fade_out, 9);
}
void s4_9() {
    if (g_fade_busy) return;
    g_field_draw_flags = 0;
    evt_scene_message(4, 10);
    sys_fade_out_music(32);
}
void s4_10() {
    if (evt_message_open()) return;
    sys_request_area_change(k_area_battle, k_area24_x, k_area24_z, k_area24_entry);
    evt_start_scene(5);
}
const ModuleStateFn k_scene4[] = {s4_0, s4_1, s4_2, s4_3, s4_4, s4_5, s4_6, s4_7, s4_8, s4_9, s4_10};
void scene_4() { evt_scene_run_substeps(k_scene4); }

// ---------------------------------------------------------------------------------------------
// Scene 5: the first battle, area 24

constexpr uint8_t k_kind_dissolve = 30;
constexpr uint8_t k_fade_battle = 8;
constexpr uint8_t k_transition_back = 9;
constexpr uint8_t k_formation_first = 1;

// While the lights play, extra actor 0 bobs.
void wobble_extra_0() {
    // Byte 2 is the number of frames left to bob. The wobble values add up to 0 over four frames
    // and scene_5 adds frames in blocks of 16, so a bob that runs to its end leaves the actor at
    // its old height.
    if (s2() == 0) return;
    ObjectHead& x0 = g_extra_actors[0].head;
    // The height's upper half is in height units.
    x0.height = fx_wrap_add(x0.height, static_cast<int32_t>(static_cast<uint32_t>(4 * k_wobble[g_frame_counter & 15]) << 16));
    --s2();
}

void s5_0() {
    g_player_flags |= k_player_keeps_music;
    // The opening's scenes count as played.
    for (int f = 0; f <= FLAG_AREA24_ZONE1_SET_UP; ++f) set_flag(static_cast<uint8_t>(f));
    g_scene_wait = 144;
    g_scene_substep = 1;
}
// Brings the camera in by 8 a frame: 1152 at a count of 144, 8 at a count of 1, then 0 on the
// frame after. The table lists this handler for sub-steps 1 and 2, and it leaves for 3.
void s5_1() {
    if (g_scene_wait != 0) {
        g_camera_distance = static_cast<int16_t>(g_scene_wait * 8);
        --g_scene_wait;
        return;
    }
    g_camera_distance = 0;
    g_map_redraw = 2;
    g_scene_substep = 3;
}
void s5_3() {
    if (s0() != 12) return;
    g_scene_wait = 60;
    // Drops any old value, since scene_5 and wobble_extra_0 use this byte as their frame count
    // from sub-step 4 on.
    s2() = 0;
    g_scene_substep = 4;
}
void s5_4() {
    if (evt_scene_countdown()) {
        ++s0();
        g_scene_substep = 5;
    }
    wobble_extra_0();
}
void s5_5() {
    if (s0() == 17) {
        g_scene_wait = 60;
        g_scene_substep = 6;
    }
    wobble_extra_0();
}
void s5_6() {
    if (!evt_scene_countdown()) return;
    const uint8_t slot = evt_spawn_effect_on_ground(k_kind_dissolve, 0, leader().x, leader().z);
    // The layer is changed just when an object was found; without one the scene keeps its timing
    // and goes on without the effect.
    if (slot != 255) g_effect_objects[slot].layer = 0;
    g_scene_wait = 132;
    ++s0();
    g_scene_substep = 7;
}
void s5_7() {
    // Starting from 132, the fade begins after 100 frames and leaves 32 on the count, which s5_8
    // then uses up.
    if (--g_scene_wait != 32) return;
    sys_start_fade(k_fade_battle);
    g_scene_substep = 8;
}
void s5_8() {
    if (g_scene_wait != 0) {
        --g_scene_wait;
        // The field goes dark as soon as the fade is over, even with frames left on the count, so
        // it does not show again behind a finished fade.
        if (!g_fade_busy) g_field_draw_flags = 0;
    }
    if (g_scene_wait != 0) return;
    s0() = 20;
    g_scene_wait = 64;
    g_scene_substep = 10;
}
void s5_9() {
    if (s0() != 20) return;
    g_scene_wait = 604;
    g_scene_substep = 10;
}
void s5_10() {
    if (!evt_scene_countdown()) return;
    set_flag(FLAG_BACK_IN_AREA24);
    sys_request_area_change(k_area_battle, k_area24_x, k_area24_back_z, k_area24_entry);
    g_area_transition = k_transition_back;
    // The picture is already dark from the fade of s5_7, so the exit gets no fade of its own.
    g_area_exit_fade = k_no_transition;
    g_scene_substep = 11;
}
void s5_11() {
    if (g_fade_busy) return;
    s0() = 1;
    g_scene_substep = 12;
}
void s5_12() {
    // The load is polled only after the cue 4 has come, and the music starts when both hold. It is
    // the piece area_24_zone1_first loaded.
    if (s0() != 4 || !sys_poll_load_done()) return;
    sys_play_music(k_music_area24, 8);
    g_scene_substep = 13;
}
void s5_13() {
    if (s0() != 5) return;
    g_scene_wait = 32;
    g_scene_substep = 14;
}
// Shakes the actor for 32 frames, 2048 or 1/32 of a tile at a time, with x and z in opposite
// directions. The 32 frames are two full passes of the wobble table, whose sum is 0, so the actor
// ends exactly where it stood. A count that is not a multiple of 4 could leave it displaced.
void s5_14() {
    if (g_scene_wait == 0) {
        g_scene_substep = 15;
        return;
    }
    --g_scene_wait;
    ObjectHead& shaken = g_field_actors[2].head;
    const int w = k_wobble[g_scene_wait & 15];
    shaken.x = fx_wrap_add(shaken.x, w * 2048);
    shaken.z = fx_wrap_add(shaken.z, -w * 2048);
}
void s5_15() {
    if (s0() != 7) return;
    // The number 16 is a place to wait in while the battle runs, and the flag is set for both
    // outcomes.
    evt_scene_battle_here(k_formation_first, 16);
    set_flag(FLAG_FIRST_BATTLE);
}
// Sub-step 16 has no handler: the battle's end writes 17 (won) or scene 6 at 50 (lost).
void s5_17() {
    ++s0();
    fld_unlock_player();
    fld_run_cast_script(6);
    evt_end_scene();
}
const ModuleStateFn k_scene5[] = {s5_0,  s5_1,  s5_1,  s5_3,  s5_4,  s5_5,  s5_6,    s5_7,   s5_8,
                                  s5_9,  s5_10, s5_11, s5_12, s5_13, s5_14, s5_15, nullptr, s5_17};

// The lights of sub-steps 4 to 6, every 16 frames.
void scene_5() {
    if (g_scene_substep >= 4 && g_scene_substep <= 6 && (g_frame_counter & 15) == 0) {
        // Byte 3 becomes 1, 2 or 4, and the values 2 and 4 also add 16 frames of bobbing. This
        // comes before the sub-step, so wobble_extra_0 already uses the new count in the same
        // frame.
        s3() = static_cast<uint8_t>(1 << (plat_rand() % 3));
        if (s3() != 1) s2() = static_cast<uint8_t>(s2() + 16);
    }
    evt_scene_run_substeps(k_scene5);
}

// ---------------------------------------------------------------------------------------------
// Scene 6: battles by zone in area 24, and the retreat after the first one was lost

constexpr uint8_t k_zone_substeps[5] = {10, 50, 20, 50, 30};

void s6_0() {
    // No zone past the table has a battle: the scene ends.
    if (g_area_entry_zone >= std::size(k_zone_substeps)) {
        evt_end_scene();
        return;
    }
    // Zones 0, 2 and 4 lead to the battles at 10, 20 and 30. Zones 1 and 3 lead to 50, the
    // retreat, which is also where a lost first battle enters the scene.
    g_scene_substep = k_zone_substeps[g_area_entry_zone];
}
void s6_10() {
    fld_lock_player();
    fld_run_cast_script(3);
    set_flag(FLAG_ZONE0_BATTLE);
    g_scene_substep = 11;
}
void s6_11() {
    if (s0() == 11) evt_scene_battle_here(4, 12);
}
void s6_13() {
    ++s0();
    evt_finish_scene();
}
// The leader's mode 2 is a scripted move still running.
bool leader_free() { return g_party_actors[0].head.mode != 2; }
void s6_20() {
    // Locking the player and starting the cast script wait until the leader has finished its
    // scripted move, so the two do not drive the same actor at once.
    if (!leader_free()) return;
    fld_lock_player();
    fld_run_cast_script(4);
    set_flag(FLAG_ZONE2_BATTLE);
    g_scene_substep = 21;
}
void s6_21() {
    if (s0() == 5) evt_scene_battle_here(5, 22);
}
void s6_23() {
    fld_unlock_player();
    ++s0();
    evt_end_scene();
}
void s6_30() {
    if (!leader_free()) return;
    fld_lock_player();
    fld_run_cast_script(5);
    set_flag(FLAG_ZONE4_BATTLE);
    g_scene_substep = 31;
}
void s6_31() {
    if (s0() == 4) evt_scene_battle_here(6, 32);
}
constexpr uint8_t k_music_retreat = 4;
void s6_50() {
    // The same place that s7_8 asks for, so both ways out of the battles meet in area 31, where
    // area_31 starts scene 9 because the opening's flags are set.
    sys_request_area_change(k_area31, 0x40000, 0x240000, 1);
    g_area_music = k_music_retreat;
    evt_end_scene();
}

// The sub-step numbers have gaps, so handlers are listed with their numbers instead of by
// position. 12, 22 and 32 are missing on purpose: the scene rests there during a battle and goes
// on at the next number. Sub-steps 23 and 33 share one ending.
const SceneSubstep k_scene6[] = {
    {0, s6_0},   {10, s6_10}, {11, s6_11}, {13, s6_13}, {20, s6_20}, {21, s6_21},
    {23, s6_23}, {30, s6_30}, {31, s6_31}, {33, s6_23}, {50, s6_50},
};
void scene_6() { evt_scene_run_listed(k_scene6); }

// ---------------------------------------------------------------------------------------------
// Scene 7: battle 7 in area 2 and the view's way to area 31

void s7_0() {
    // Written before the script starts, so the script finds 10 and its later cue 13 cannot be
    // confused with a value left by an earlier scene.
    s0() = 10;
    fld_run_cast_script(1);
    fld_start_view_script(1);
    g_scene_substep = 1;
}
void s7_1() {
    if (s0() == 13) evt_scene_battle_here(7, 2);
}
void s7_3() {
    g_player_flags |= k_player_keeps_music | k_player_locked;
    evt_scene_message(14, 4);
}
constexpr int32_t k_view_x = 0x2F0000, k_view_z = 0x1D0000;
constexpr int32_t k_view_height = 1408;
void s7_4() {
    if (evt_message_open()) return;
    s0() = 30;
    g_field_draw_flags = FIELD_DRAW_ALL;
    sys_start_fade(3);
    // The view actor and the view target move together to tile (47, 29). The target has to be set
    // before fld_init_map, which rebuilds the map around it.
    g_view_actor.head.x = g_view_target_x = k_view_x;
    g_view_actor.head.z = g_view_target_z = k_view_z;
    fld_init_map();
    // The actor's height keeps whole units in its upper 16 bits, while fld_set_view_height takes
    // them unshifted, so both lines set the same 1408.
    g_view_actor.head.height = k_view_height << 16;
    fld_set_view_height(k_view_height);
    g_view_tilt = -778;
    g_view_yaw = 384;
    g_camera_distance = 1152;
    g_scene_wait = 30;
    g_scene_substep = 5;
}
void s7_5() {
    if (g_fade_busy || !evt_scene_countdown()) return;
    fld_start_view_script(2);
    fld_set_view_height(k_view_height);
    evt_start_camera_pan(-682, g_view_middle_angle, 512, 32);
    g_scene_wait = 32;
    g_scene_substep = 6;
}
void s7_6() {
    if (g_scene_wait != 0) {
        --g_scene_wait;
        // 32 frames of 36 take the distance from the 1152 of s7_4 down to exactly 0. A change to
        // the count, the step or the start needs the others adjusted.
        g_camera_distance = static_cast<int16_t>(g_camera_distance - 36);
        if (g_scene_wait != 0) return;
    }
    g_scene_substep = 7;
    ++s0();
}
void s7_7() {
    if (s0() != 36) return;
    sys_play_music(k_music_retreat, 8);
    g_scene_substep = 8;
}
void s7_8() {
    if (s0() != 37) return;
    sys_request_area_change(k_area31, 0x40000, 0x240000, 1);
    evt_end_scene();
}
const ModuleStateFn k_scene7[] = {s7_0, s7_1, nullptr, s7_3, s7_4, s7_5, s7_6, s7_7, s7_8};
void scene_7() { evt_scene_run_substeps(k_scene7); }

// ---------------------------------------------------------------------------------------------
// Scenes 8 to 10: area 24's zone-0 cast, area 31 to area 1, area 1 to area 25

void scene_8() {
    // The whole scene is one call: it marks itself as played, starts the script and ends, while
    // the script carries on by itself.
    set_flag(FLAG_AREA24_ZONE0_SCENE);
    fld_run_cast_script(2);
    evt_end_scene();
}

constexpr uint16_t k_sound_leave_31 = 518;
void s9_0() {
    if (s2() != 0x71) return;
    g_scene_wait = 60;
    g_scene_substep = 2;
}
void s9_2() {
    if (!evt_scene_countdown()) return;
    sys_request_area_change(1, 0xF0000, 0x210000, 1);
    sys_play_sound_effect(k_sound_leave_31);
    // Byte 2 still holds 0x71 here. area_1 tests it for 0 to recognise the first visit, so without
    // the clear the strip and the turn of the view would be left out.
    evt_clear_script_scratch();
    evt_start_scene(10);
}
const ModuleStateFn k_scene9[] = {s9_0, nullptr, s9_2};
void scene_9() { evt_scene_run_substeps(k_scene9); }

void s10_0() {
    if (fld_animate_view_yaw(45, 10)) return;
    g_scene_wait = 50;
    g_scene_substep = 1;
}
void s10_1() {
    if (s2() & 1) {
        ObjectHead& x3 = g_extra_actors[3].head;
        // Scatters the actor within a small square at each frame while byte 2 is odd. The sum runs
        // from 1693 to 1700 in units of 1/64 tile, so x stays between about 26.45 and 26.56 tiles.
        x3.x = ((plat_rand() & 7) + 1693) << 10;
        x3.z = ((plat_rand() & 7) + 1373) << 10;
    }
    // The count is not touched before byte 2 is 3, so the 50 frames begin with that cue and not
    // with the sub-step.
    if (s2() != 3 || !evt_scene_countdown()) return;
    evt_scene_go_to_area(1, 0x1A0000, 0x160000, 1, 2);
}
void s10_2() {
    if (fld_animate_view_yaw(15, 10)) return;
    s2() = 4;
    g_scene_substep = 3;
}
void s10_3() {
    if (s2() != 9) return;
    g_player_flags &= static_cast<uint16_t>(~k_player_keeps_music);
    sys_request_area_change(25, 0xB8000, 0x5A0000, 1);
    evt_start_scene(11);
    // Set after evt_start_scene and long enough to cover the area change; area_25 shortens it to
    // 20.
    g_scene_wait = 600;
}
const ModuleStateFn k_scene10[] = {s10_0, s10_1, s10_2, s10_3};
void scene_10() { evt_scene_run_substeps(k_scene10); }

// ---------------------------------------------------------------------------------------------
// Scene 11: the sea passage and the button sequence, the chapter's end

constexpr uint16_t k_sound_steer = 516;
constexpr uint16_t k_sound_start = 515;
constexpr uint16_t k_pad_directions = PAD_UP | PAD_RIGHT | PAD_DOWN | PAD_LEFT;
constexpr int k_steer_point = 3;  // the 3-D point at byte 18 of the area's point block
constexpr int k_press_pause = 20;  // frames without a press before the count starts again
constexpr int k_presses_to_end = 30;
constexpr uint16_t k_sequence_frames = 900;

// By the newly pressed directions (pad >> 12: 1 up, 2 right, 4 down, 8 left): the facing, or
// -1 for none.
constexpr int8_t k_direction_facings[16] = {-1, 0, 2, 1, 4, -1, 3, -1, 6, 7, -1, -1, 5, -1, -1, -1};

ObjectHead& boat() { return g_field_actors[0].head; }

void face_boat(uint8_t facing) {
    // The animation call works on g_current_object, so the boat is put there for its duration and
    // the former object put back. Without that, code later in the frame would go on with the boat.
    ObjectHead* const before = g_current_object;
    ObjectHead& b = boat();
    g_current_object = &b;
    // The facing is the low three bits; the upper bits of the byte are kept as they were.
    b.facing = static_cast<uint8_t>((b.facing & ~7) | (facing & 7));
    fld_choose_actor_animation(facing & 7);
    g_current_object = before;
}

void steer(uint16_t pressed) {
    AreaModelPoint* p = fld_area_model_point(k_steer_point);
    ObjectHead& x2 = g_extra_actors[2].head;
    int16_t dx = 0, dz = 0;
    // Opposite directions cancel out in both offset and tilt: right and left together give 2 - 2 =
    // 0. The angles are added to and not set, which is why s11_5 zeroes them before it steers.
    if (pressed & PAD_RIGHT) dx = 2, x2.angle_x += 64;
    if (pressed & PAD_LEFT) dx = static_cast<int16_t>(dx - 2), x2.angle_x -= 64;
    if (pressed & PAD_DOWN) dz = 2, x2.angle_z += 64;
    if (pressed & PAD_UP) dz = static_cast<int16_t>(dz - 2), x2.angle_z -= 64;
    // Without the point the boat is not pushed, but the tilt and the sound still come.
    if (p) {
        p->x = dx;
        p->z = dz;
    }
    sys_play_sound_effect(k_sound_steer);
}

void s11_0() {
    if (!evt_scene_countdown()) return;
    s2() = 16;
    g_field_draw_flags = FIELD_DRAW_ALL;
    sys_start_fade(k_fade_in);
    sys_play_sound_effect(k_sound_start);
    g_scene_wait = 60;
    g_scene_substep = 3;
}
void s11_3() {
    if (!evt_scene_countdown()) return;
    s2() = 17;
    g_scene_wait = k_sequence_frames;
    g_scene_substep = 4;
}
// Waits for the first press or for 900 frames. On a timeout nothing is pressed, so steer gets 0,
// which centres the point and still plays the sound. That first press is not counted, because
// bytes 0 and 1 are cleared here.
void s11_4() {
    const uint16_t pressed = g_pad1.pressed & k_pad_directions;
    const bool out_of_time = evt_scene_countdown();
    if (!pressed && !out_of_time) return;
    s0() = s1() = 0;
    s2() = 18;
    steer(pressed);
    g_scene_wait = k_sequence_frames;
    g_scene_substep = 5;
}
void s11_5() {
    ObjectHead& x2 = g_extra_actors[2].head;
    // The tilt of the last press lasts until the next frame, while the offset of the point stays
    // until another press changes it.
    x2.angle_x = x2.angle_z = 0;
    const uint16_t pressed = g_pad1.pressed & k_pad_directions;
    if (pressed) {
        // In this sub-step byte 0 counts the frames since the last press and byte 1 the presses.
        // The 21st quiet frame in a row clears both, so a slow player starts again from 0.
        s0() = 0;
        ++s1();
        steer(pressed);
        const int8_t facing = k_direction_facings[pressed >> 12];
        // Opposite pairs have no facing and leave the boat as it was; up with right is 1 | 2 = 3
        // and gives facing 1.
        if (facing >= 0) face_boat(static_cast<uint8_t>(facing));
    } else if (++s0() > k_press_pause) {
        s0() = s1() = 0;
    }
    // The sequence ends at the 31st press without a long pause, or when the 900 frames are over,
    // so it ends without any press as well.
    if (s1() > k_presses_to_end || evt_scene_countdown()) {
        s2() = 19;
        g_scene_substep = 6;
    }
}
void s11_6() {
    AreaModelPoint* p = fld_area_model_point(k_steer_point);
    // Gives -3 to 4. The tilt below follows the sign, with 0 counted as positive, so it is always
    // 64 or -64.
    const int16_t dx = static_cast<int16_t>((plat_rand() & 7) - 3);
    const int16_t dz = static_cast<int16_t>((plat_rand() & 7) - 3);
    if (p) {
        p->x = dx;
        p->z = dz;
    }
    ObjectHead& x2 = g_extra_actors[2].head;
    x2.angle_x = dx >= 0 ? 64 : -64;
    x2.angle_z = dz >= 0 ? 64 : -64;
    if ((g_frame_counter & 3) == 0) {
        // Every fourth frame the boat turns to the next of facings 0 to 3; a facing of 5 continues
        // at (5 + 1) & 3 = 2.
        face_boat(static_cast<uint8_t>((boat().facing + 1) & 3));
        sys_play_sound_effect(k_sound_steer);
    }
    if (s2() != 21) return;
    x2.angle_x = x2.angle_z = 0;
    g_scene_substep = 7;
}
void s11_7() {
    if (s2() == 23) g_scene_substep = 8;
}
void s11_8() { evt_scene_fade(k_fade_out, 9); }
constexpr uint16_t k_player_sea_bits = k_player_bit_3 | k_player_bit_6;
void s11_9() {
    // The riding flag and the player bits are dropped with the picture dark, so the change does
    // not show. The next module is requested together with the move to area 9.
    if (g_fade_busy) return;
    g_player_flags &= static_cast<uint16_t>(~k_player_sea_bits);
    g_field_draw_flags = 0;
    g_party_actors[0].head.draw_flags &= static_cast<uint8_t>(~DRAW_RIDING);
    sys_request_area_change(9, 0x570000, 0x40000, 7);
    evt_request_next_module();
}
const ModuleStateFn k_scene11[] = {s11_0, nullptr, nullptr, s11_3, s11_4, s11_5, s11_6, s11_7, s11_8, s11_9};

constexpr int32_t k_sea_loop_at = 20480;  // the view position's z word
constexpr int32_t k_sea_forward_cells = 32;
constexpr int32_t k_sea_forward_to = 12288;

void scene_11() {
    if ((g_frame_counter & 31) == 0) s3() = static_cast<uint8_t>(plat_rand() & 7);
    // While byte 2 is below 20 the view is sent back on reaching z 20480, so the sea lasts as long
    // as the button sequence needs. The comparison is exact: another view speed or start still has
    // to land on that value, or the loop is missed.
    if (s2() < 20 && g_view_position_z == k_sea_loop_at)
        evt_prologue_shift_window_z(k_sea_forward_cells, k_sea_forward_to, 2);
    evt_scene_run_substeps(k_scene11);
}

// ---------------------------------------------------------------------------------------------

void run_scenes();
// Scene n stands at index n + 3, behind the three module states. The two empty entries hold the
// places of scenes 0 and 1; removing them would shift every later scene.
const ModuleStateFn k_states[] = {
    start_state, area_logic, run_scenes,
    plat_noop,  // scene 0
    plat_noop,  // scene 1
    scene_2, scene_3, scene_4, scene_5, scene_6, scene_7, scene_8, scene_9, scene_10, scene_11,
};
void run_scenes() { evt_module_run_scene(k_states); }

int8_t no_talk(FieldActor*, uint8_t*) { return 0; }
const TalkHandlerFn k_talk[] = {no_talk};

}  // namespace

void evt_module00_run() { evt_module_run_states(k_states); }
int8_t evt_module00_talk(FieldActor* actor) { return evt_module_call_talk(k_talk, actor); }

int8_t evt_module00_step_hook(int32_t x, int32_t z) {
    (void)z;
    // The tile is the upper half of the coordinate: an x of 0x14C000 gives 20.
    const int32_t tile_x = x >> 16;
    // Area 2's step starts scene 7 and lets the step go on.
    if (g_area_number == 2 && tile_x == 43 && flag(FLAG_AREA24_ZONE0_SCENE)) {
        evt_start_scene(7);
        return 0;
    }
    // Scene 6 takes this step over, unlike scene 7 above. The flag set by s6_10 makes it happen
    // once.
    if (g_area_number == k_area_battle && g_area_entry_zone == 0 && tile_x == 20 && !flag(FLAG_ZONE0_BATTLE))
        return evt_take_with_scene(6);
    return 0;
}

// A const object would be private to its source file by default; extern lets the module table take
// its address.
extern const EventModule g_event_module_00 = {
    evt_module00_run, evt_module00_talk, evt_module00_step_hook, evt_hook_return_false, nullptr,
    static_cast<uint8_t>(std::size(k_states)),
};
