// Story module 8: the chapter current once module 7 hands over. Its start state leaves only the
// first character in the roster; it plays in areas 0 to 3, 11 to 21, 32, 35, 43, 53, 70 and 115
// with scene 3 in area 108, fights battles 32, 33 and 34, and ends in area 43 with scene 11,
// where character 4 joins, asking for module 9.
#include <cstring>
#include <iterator>

#include "battle/battle.h"
#include "core/data/data_files.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/flow/game_loop.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/item_use.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/modules/chapter_steps.h"
#include "events/modules/module_08_09_steps.h"
#include "events/modules/modules.h"
#include "events/modules/scene_scratch.h"
#include "events/global_events.h"
#include "events/scene_toolkit.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/animation.h"
#include "field/objects/placement.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"
#include "menus/subscreen_state.h"
#include "platform/sound/sound_output.h"
#include "platform/threads.h"

using namespace chapter;

namespace module08 {
namespace {

// Drives a chapter through the shared module states: the start state strips the roster, the area
// logic reads flags and entry zone to choose cast scripts and scenes, and the scene state runs the
// current scene's sub-step. Sub-steps wait on s0 or s3, on fades, loads, messages, battles and
// camera pans, and then name their successor. Many scenes have more than one entry, and talk
// handlers and hooks choose it by sub-step number. Flags record each finished part and open the
// next one, so the place where a flag is set decides what an area does on its next entry.
constexpr uint8_t k_global_flag_chapter = 67;
constexpr uint8_t k_key_item_old = 4, k_key_item_new = 14;
// Scenes clear k_bit_held where they give control back. k_bit_scene outlives single scenes: s1_11
// and s8_14 set it, area_32 and s8_27 clear it.
constexpr uint16_t k_bit_held = bit(3), k_bit_scene = bit(5);
constexpr uint8_t k_formation_32 = 32, k_formation_33 = 33, k_formation_34 = 34;
// What the effect and pan starters return when no slot was free; talked_slot uses it for nobody as
// well.
constexpr uint8_t k_no_slot = 255;

// ---------------------------------------------------------------------------------------------
// What the scenes share

void message(uint16_t n, uint8_t then) { evt_scene_message(n, then); }
void view_on_leader() {
    const ObjectHead& l = evt_leader();
    view_here(l.x, l.z);
}
void effect_at(uint8_t kind, uint8_t state, int32_t x, int32_t z) { evt_spawn_effect_on_ground(kind, state, x, z); }
void finish() { evt_finish_scene(); }


// ---------------------------------------------------------------------------------------------
// Start state and area logic

void start_state() {
    g_event_module_state = MODULE_STATE_AREA_LOGIC;
    std::memset(g_module_flags, 0, 4);
    evt_clear_script_scratch();
    // The whole roster is marked present while the records are restored. Records from 1 up lose
    // the mark only afterwards, which leaves record 0 as the only one present.
    for (CharacterRecord& r : g_character_records) r.roster |= ROSTER_PRESENT;
    fld_restore_party_records();
    for (int r = 1; r < CHARACTER_RECORD_COUNT; ++r)
        g_character_records[r].roster &= static_cast<uint8_t>(~ROSTER_PRESENT);
    // The item is exchanged in its place, in every slot that holds it, so the order of the key
    // items does not change.
    for (uint8_t& id : g_inventory.key_items)
        if (id == k_key_item_old) id = k_key_item_new;
    sys_set_flag(g_global_flags, k_global_flag_chapter);
}

void area_1() {
    // Flag 6 is set at the end of the scene started below, which keeps it from starting again when
    // that scene sends the party back to this area.
    if (evt_flag(6)) return;
    fld_lock_player();
    fld_run_cast_script(3);
    view_here(0x518000, 0x1e8000);
    for (int i = 0; i < 2; ++i) {
        g_field_actors[i].head.state = 4;  // movement mode
        // Actors 0 and 1 get move scripts 13 and 14. This follows the cast script, so these values
        // are the ones that stand.
        g_field_actors[i].script.script_index = static_cast<uint8_t>(13 + i);
    }
    evt_start_scene(4, 10);
}

void area_21() {
    s3 = 0;
    // Runs once, marked by flag 17. The music has to be loaded before the cast script starts.
    if (evt_flag(15) && !evt_flag(17)) {
        sys_load_music(116);
        evt_wait_for_load();
        fld_run_cast_script(0);
        view_here(0x298000, 0xd0000);
        evt_set_flag(17);
    }
    // Independent of the block above: if flag 19 is already set when flag 17 is not, both run in
    // one entry and the view ends at the second spot.
    if (evt_flag(15) && evt_flag(19) && !evt_flag(20)) {
        fld_lock_player();
        fld_run_cast_script(2);
        view_here(0xa8000, 0x140000);
        evt_set_flag(20);
        evt_start_scene(10, 10);
    }
}

void area_32() {
    // Scene 1 asks for this area again from s1_6, s1_7 and s1_11 and sets flags 0 and 1 on the
    // way. Zone 1 therefore gets cast script 1 while flag 0 is clear, script 2 once it is set, and
    // neither after flag 1.
    const uint8_t zone = g_area_entry_zone;
    if (zone == 5 && !evt_flag(0)) {
        fld_lock_player();
        draw(0);
        fld_run_cast_script(0);
        evt_start_scene(1, 0);
        // The count that s1_0 waits out; it is written after evt_start_scene so that it is the
        // value the scene finds.
        g_scene_wait = 150;
    }
    if (zone == 1 && !evt_flag(0)) {
        fld_run_cast_script(1);
        draw(FIELD_DRAW_ALL);
    }
    if (zone == 1 && evt_flag(0) && !evt_flag(1)) {
        fld_call_module_party_preset(1);
        fld_run_cast_script(2);
        // Drawing stays off here until s1_9 turns it on behind its fade.
        draw(0);
    }
    if (zone == 0 && !evt_flag(2)) {
        fld_call_module_party_preset(2);
        fld_run_cast_script(3);
        evt_set_flag(2);
        clear_bits(k_bit_scene);
    }
}

void area_logic() {
    switch (g_area_number) {
    case 0:
        if (g_area_entry_zone != 0) break;
        if (!evt_flag(10)) {
            evt_set_flag(10);
            fld_call_module_party_preset(3);
            fld_run_cast_script(5);
        }
        break;
    case 1:
        if (g_area_entry_zone == 2) area_1();
        break;
    case 2:
        // The stretch between flags 6 and 7 is that of scene 5, which passes through area 2. The
        // tilt starts at -572 and moves to -770 in 255 frames.
        if (evt_flag(6) && !evt_flag(7)) {
            g_view_tilt = -572;
            pan(-770, g_view_yaw, 255);
        }
        break;
    case 3:
        if (!evt_flag(14)) {
            fld_call_module_party_preset(3);
            // Hidden after the preset has set up the party, and on each entry until scene 8 has
            // set flag 14.
            g_party_actors[1].head.flags |= OBJ_HIDDEN;
        }
        break;
    case 12:
        if (!evt_flag(12) && evt_flag(11)) {
            fld_lock_player();
            draw(0);
            evt_start_scene(8, 0);
            // The leader's place and facing are kept for s8_7, which brings the party back to this
            // very spot after the visit to area 11.
            g_scene_save_byte = evt_leader().facing & 7;
            g_scene_save_x = evt_leader().x;
            g_scene_save_z = evt_leader().z;
        }
        break;
    case 15:
        // Flag 14 comes from the end of scene 8 and flag 15 from s9_3, so scene 9's first part
        // starts in the stretch between them.
        if (evt_flag(14) && !evt_flag(15)) {
            fld_lock_player();
            s0 = 0;
            evt_start_scene(9, 0);
            fld_call_module_party_preset(4);
            fld_run_cast_script(10);
        }
        break;
    case 18:
        if (!evt_flag(23))
            for (int16_t x = 26; x <= 36; ++x) fld_set_attr_grid(x, 24, 16);
        break;
    case 21:
        if (g_area_entry_zone == 0) area_21();
        break;
    case 32: area_32(); break;
    default: break;
    }
    // Stands last, so a case must leave by break: a return in the switch would keep the module in
    // its area logic.
    g_event_module_state = MODULE_STATE_SCENES;
}

// ---------------------------------------------------------------------------------------------
// Scene 1: area 32, the opening

void s1_1() {
    if (!evt_scene_countdown()) return;
    s0 = 1;
    g_scene_wait = 0;
    draw(FIELD_DRAW_ALL);
    next(2);
}
void s1_0() {
    if (!evt_scene_countdown()) return;
    sys_play_music(43, 64);
    count_then(60, 1);
    // Called in the same frame, so the new count of 60 gets its first look at once and not a frame
    // later. This is why s1_1 stands above s1_0.
    s1_1();
}
void s1_2() {
    if (s0 != 4) return;
    effect_at(82, 0, 0x8e0000, 0x550000);
    count_then(60, 3);
}
void s1_3() {
    if (s0 != 7) return;
    evt_spawn_effect(82, 1);
    next(4);
}
void s1_4() {
    if (s0 == 16) evt_scene_fade(4, 5);
}
void s1_5() {
    if (!faded()) return;
    draw(0);
    // The count and the volume fade both take 64, so the music is down when s1_6 cuts it off.
    count_then(64, 6);
    sys_fade_music_volume_out(64);
}
void s1_6() {
    if (!evt_scene_countdown()) return;
    sys_fade_out_music(10);
    if (CharacterRecord* r = sys_record_of_id(7)) {
        r->character_id = 7;
        // Bytes 88, 91 and 92 are reached by raw offset, so any change to the layout of
        // CharacterRecord changes what these lines write. A character without a record is passed
        // over.
        reinterpret_cast<uint8_t*>(r)[88] = 55;
        reinterpret_cast<uint8_t*>(r)[91] = 8;
        reinterpret_cast<uint8_t*>(r)[92] = 100;
    }
    if (CharacterRecord* r = sys_record_of_id(8)) {
        r->character_id = 8;
        reinterpret_cast<uint8_t*>(r)[91] = 12;
    }
    // The records are changed first and the party preset is called on the changed ones.
    fld_call_module_party_preset(0);
    go_quiet(32, 0x650000, 0x80000, 1);
    next(7);
}
void s1_7() {
    if (s0 != 22) return;
    go_quiet(32, 0x640000, 0x120000, 1);
    // Set after the request but before the area is entered, which makes area_32 take its flag 0
    // branch with cast script 2.
    evt_set_flag(0);
    next(8);
}
void s1_8() {
    if (faded()) count_then(30, 9);
}
void s1_9() {
    if (!evt_scene_countdown()) return;
    sys_play_sound_effect(516);
    draw(FIELD_DRAW_ALL);
    evt_scene_fade(1, 10);
}
void s1_10() {
    if (!faded()) return;
    // A fixed value and not a raise: whatever s0 was, the cast script goes on from 23, and s1_11
    // waits for 29.
    s0 = 23;
    next(11);
}
void s1_11() {
    if (s0 != 29) return;
    go(32, 0x640000, 0x140000, 5);
    evt_set_flag(1);
    g_player_flags |= k_bit_scene;
    next(12);
}
void s1_12() {
    if (!faded()) return;
    fld_unlock_player();
    s0 = 0;
    evt_end_scene();
}
// A plain array: the index is the sub-step number, so the entries must stand in order and without
// gaps. The SceneSubstep tables name their numbers and may skip some.
const ModuleStateFn k_scene1[] = {s1_0, s1_1, s1_2, s1_3, s1_4, s1_5, s1_6, s1_7, s1_8, s1_9, s1_10, s1_11, s1_12};
void scene_1() { evt_scene_run_substeps(k_scene1); }

// ---------------------------------------------------------------------------------------------
// Scene 2: from area 34's travel question, on to the travel routine

void s2_0() {
    g_extra_actors[0].script.script_index = 3;
    g_extra_actors[0].script.program_counter = 0;
    next(1);
}
void s2_1() {
    // This wait is on s3 and not on s0: extra actor 0's script, restarted in s2_0, has to bring it
    // to 18.
    if (s3 == 18) count_then(16, 2);
}
void s2_2() {
    if (!evt_scene_countdown()) return;
    evt_set_flag(3);
    // Control passes to the travel routine, entered at state 3 with its timer at 1, and the scene
    // ends in the same step.
    g_event_routine = EVENT_ROUTINE_TRAVEL;
    g_event_routine_state = 3;
    g_event_routine_timer = 1;
    evt_end_scene();
}
const ModuleStateFn k_scene2[] = {s2_0, s2_1, s2_2};
void scene_2() { evt_scene_run_substeps(k_scene2); }

// ---------------------------------------------------------------------------------------------
// Scene 3: area 108, battle 32

void s3_0() {
    evt_clear_script_scratch();
    fld_run_cast_script(6);
    view_target(evt_leader().x, evt_leader().z);
    g_view_scroll_speed = 64;
    next(1);
}
void s3_1() {
    // The view scrolls to the leader first. It is then put exactly on the target and takes the
    // ground's height there, so the scripts started by s0 = 1 begin from a settled view.
    if (g_view_catch_up != 0) return;
    g_view_actor.head.x = g_view_target_x;
    g_view_actor.head.z = g_view_target_z;
    const int16_t h = fld_ground_height(g_view_target_x, g_view_target_z);
    g_view_actor.head.height = static_cast<int32_t>(static_cast<uint32_t>(h) << 16);
    fld_set_view_height(h);
    s0 = 1;
    next(2);
}
void s3_2() {
    if (s0 != 5) return;
    effect_at(81, 0, 0x158000, 0x418000);
    next(3);
}
void s3_3() {
    if (s0 != 6) return;
    count_then(32, 4);
    sys_fade_music_volume_out(32);
}
void s3_4() {
    if (!evt_scene_late_countdown()) return;
    ++s0;
    // The party is set up for the battle well before s3_12 asks for it, while the cast scripts
    // still have cues to play.
    fld_place_party_for_battle(0x1c8000, 0x418000, k_formation_32);
    sys_fade_out_music(10);
    next(5);
}
void s3_6() {
    if (!evt_scene_late_countdown()) return;
    // The count for sub-step 7, which does nothing but wait and move on to 8.
    g_scene_wait = 32;
    ++s0;
    next(7);
}
void s3_8() {
    sys_play_sound_effect(522);
    next(9);
}
void s3_9() {
    if (!faded()) return;
    ++s0;
    next(10);
}
void s3_10() {
    if (s0 != 23) return;
    // The message stands on an undrawn field without music; s3_11 puts both back before it raises
    // s0 for the scripts.
    draw(0);
    plat_pause_music();
    message(18, 11);
}
void s3_11() {
    if (evt_message_open()) return;
    draw(FIELD_DRAW_ALL);
    plat_resume_music();
    sys_play_sound_effect(523);
    ++s0;
    next(12);
}
void s3_12() {
    if (s0 != 25) return;
    btl_request_battle(k_formation_32);
    next(13);
}
// The data file loads inside the step: reduced frames keep the screen alive meanwhile.
void s3_14() {
    sys_load_dat_file(1);
    while (!sys_poll_load_done()) {
        sys_reduced_frame();
        plat_thread_sleep(1);
    }
    // Started after the load loop because the cast script belongs to the time after the data file
    // is in. The loop holds the whole step, so no other sub-step runs in between.
    fld_run_cast_script(7);
    ++s0;
    next(15);
}
void s3_15() {
    if (s0 != 35) return;
    evt_spawn_effect(99, 0);
    count_then(60, 16);
}
void s3_16() {
    if (!evt_scene_late_countdown()) return;
    sys_play_music(109, 16);
    g_scene_wait = 10;
    ++s0;
    next(17);
}
void s3_18() {
    // Here 0 is the end mark: the cast script sets s0 back when it is through.
    if (s0 != 0) return;
    // Sets bits 3 and 16, in sum 0x10008, and leaves the genes already owned as they are.
    g_owned_genes |= (1u << 3) | (1u << 16);
    evt_set_flag(4);
    clear_bits(k_bit_held);
    finish();
}
// Sub-step 13 waits for formation 32's battle script.
const SceneSubstep k_scene3[] = {
    {0, s3_0},   {1, s3_1},   {2, s3_2},   {3, s3_3},   {4, s3_4},   {5, [] { if (s0 == 11) count_then(97, 6); }},
    {6, s3_6},   {7, late_then<8>},        {8, s3_8},   {9, s3_9},   {10, s3_10}, {11, s3_11},
    {12, s3_12}, {14, s3_14}, {15, s3_15}, {16, s3_16}, {17, late_then<18>},     {18, s3_18},
};
void scene_3() { evt_scene_run_listed(k_scene3); }

// ---------------------------------------------------------------------------------------------
// Scene 4: area 1

void s4_1() {
    if (s0 != 0) return;
    fld_unlock_player();
    evt_set_flag(5);
    next(2);
}
// s3 is written by the cast scripts: an index past the pool names no actor.
void s4_2() {
    // The player is free again by now, so this waits until the actor has gone out of view before
    // the next cast script changes the scene.
    if (s3 >= FIELD_ACTOR_COUNT || !(g_field_actors[s3].head.flags & OBJ_OFF_SCREEN)) return;
    fld_run_cast_script(2);
    evt_end_scene();
}
void s4_10() {
    if (s0 != 10) return;
    s0 = 0;
    // Flag 6 ends area_1's part and turns the step hook from the message at sub-step 5 to scene 5.
    evt_set_flag(6);
    sys_add_money(3000, false);
    finish();
    go(1, 0x2c0000, 0xe8000, 3);
    clear_bits(k_bit_held);
}
// Three entries: 0 from the arrival hook, 5 from the step hook and 10 from area_1. Sub-step 0 sets
// s0 to 10 because s4_1 takes 0 as the sign that the script is done.
const SceneSubstep k_scene4[] = {
    {0, [] { s0 = 10; cast_then(1, 1); }},
    {1, s4_1},
    {2, s4_2},
    {5, [] { message(36, 6); }},
    {6, [] { if (!evt_message_open()) finish(); }},
    {10, s4_10},
};
void scene_4() { evt_scene_run_listed(k_scene4); }

// ---------------------------------------------------------------------------------------------
// Scene 5: areas 2, 53 and 115

void s5_1() {
    if (s0 != 1) return;
    go_quiet(53, 0x3d8000, 0xd8000, 131);
    g_area_transition = 255;
    next(2);
}
void s5_2() {
    if (s0 != 2) return;
    go(53, 0x138000, 0x180000, 132);
    next(3);
}
void s5_3() {
    if (s0 != 6) return;
    g_area_effect_step = 1;
    next(4);
}
void s5_4() {
    if (s0 != 8) return;
    // The records are restored before flag 7 closes the scene; with that flag set the step hook of
    // area 1 lets the player pass.
    fld_restore_party_records();
    evt_set_flag(7);
    go(115, 0x1b0000, 0x210000, 3);
    clear_bits(k_bit_held);
    fld_unlock_player();
    s0 = 0;
    evt_end_scene();
}
void s5_100() {
    // The area change is only requested in sub-step 0 and comes later, so the effect waits for the
    // new area number; otherwise it would be made in the area being left.
    if (g_area_number != 2) return;
    evt_spawn_effect(87, 0);
    next(1);
}
const SceneSubstep k_scene5[] = {
    {0, [] { go_quiet(2, 0x4e0000, 0x340000, 133); next(100); }},
    {1, s5_1}, {2, s5_2}, {3, s5_3}, {4, s5_4}, {100, s5_100},
};
void scene_5() { evt_scene_run_listed(k_scene5); }

// ---------------------------------------------------------------------------------------------
// Scene 6: area 35, battle 33

void s6_1() {
    if (!evt_scene_late_countdown()) return;
    sys_fade_out_music(32);
    // Put to 0 before cast script 0 starts, because s6_2 waits for that script to bring it to 1.
    s0 = 0;
    cast_then(0, 2);
}
void s6_2() {
    if (s0 != 1) return;
    // The pan's slot stays in g_scene_pan_slot, and each following step waits on it, so the three
    // camera moves run one after another: 30 frames, then 180, then 90.
    evt_scene_pan_kept(g_scene_pan_slot, -792, g_view_yaw, 30);
    next(3);
}
void s6_3() {
    if (!evt_effect_ended(g_scene_pan_slot)) return;
    evt_spawn_effect(95, 0);
    evt_scene_pan_kept(g_scene_pan_slot, g_view_tilt, 28, 180);
    ++s0;
    next(4);
}
void s6_4() {
    if (!evt_effect_ended(g_scene_pan_slot)) return;
    g_scene_pan_slot = evt_start_camera_pan(-682, 0, 512, 90);
    ++s0;
    // The party is placed and cast script 1 started while the last pan still runs; s6_5 waits for
    // the pan and s6_6 for the script.
    fld_place_party_for_battle(0x430000, 0x380000, k_formation_33);
    cast_then(1, 5);
}
void s6_5() {
    if (!evt_effect_ended(g_scene_pan_slot)) return;
    ++s0;
    next(6);
}
void s6_6() {
    if (s0 != 5) return;
    btl_request_battle(k_formation_33);
    next(7);
}
void s6_8() {
    s0 = 0;
    fld_unlock_player();
    // Flag 8 stops the arrival hook of area 35 from starting the scene again.
    evt_set_flag(8);
    clear_bits(k_bit_held);
    evt_end_scene();
}
// Sub-step 7 waits for formation 33's battle script.
const SceneSubstep k_scene6[] = {
    {0, [] { sys_fade_music_volume_out(32); count_then(32, 1); }},
    {1, s6_1}, {2, s6_2}, {3, s6_3}, {4, s6_4}, {5, s6_5}, {6, s6_6}, {8, s6_8},
};
void scene_6() { evt_scene_run_listed(k_scene6); }

// ---------------------------------------------------------------------------------------------
// Scene 7: from talk handlers 0 and 1; the talked-to object becomes an inn

void s7_1() {
    if (s0 != 0) return;
    evt_set_flag(9);
    finish();
}
void s7_12() {
    if (!faded()) return;
    draw(0);
    // The night at the inn: the records are restored and the stream plays while the field is dark
    // and the music is paused. s7_13 undoes both once the stream has ended.
    fld_restore_party_records();
    plat_pause_music();
    sys_play_sound_stream(0);
    next(13);
}
void s7_13() {
    if (!sys_sound_stream_done()) return;
    plat_resume_music();
    draw(FIELD_DRAW_ALL);
    evt_scene_fade(1, 14);
}
void s7_14() {
    if (!faded()) return;
    // Flag 11 opens what follows in area 12: the area logic may start scene 8 there, and the
    // arrival hook begins to answer.
    evt_set_flag(11);
    ++s0;
    next(15);
}
constexpr uint32_t k_service_inn = 1, k_inn_shop = 3;
void s7_15() {
    if (s0 != 0) return;
    if (FieldActor* a = g_talked_actor) {
        // A service actor keeps its service and shop number in the carrier words, so from now on
        // talking to this object opens inn 3 and no longer this scene.
        a->head.kind = ACTOR_KIND_SERVICE;
        a->head.carrier = static_cast<int32_t>(k_service_inn);
        a->head.carrier_offset = static_cast<int32_t>(k_inn_shop);
    }
    finish();
}
const SceneSubstep k_scene7[] = {
    {0, [] { if (evt_scene_late_countdown()) cast_then(0, 1); }},
    {1, s7_1},
    {10, [] { go(0, 0x5c0000, 0x498000, 134); next(11); }},
    {11, [] { if (s0 == 12) evt_scene_fade(0, 12); }},
    {12, s7_12}, {13, s7_13}, {14, s7_14}, {15, s7_15},
};
void scene_7() { evt_scene_run_listed(k_scene7); }

// ---------------------------------------------------------------------------------------------
// Scene 8: areas 11 and 12

// Made from the placement kind that shows a party member's model; the two stand for members 2
// and 4 while the party walks without them.
constexpr uint8_t k_member_a[16] = {0x61, 2, 3, 3, 0, 47, 5, 32, 4, 2, 0, 0x48, 0, 3, 2, 1};
constexpr uint8_t k_member_b[16] = {0x65, 4, 3, 3, 0, 7, 0, 11, 4, 2, 0, 0x40, 0, 0, 1, 2};
constexpr uint8_t k_animation_a = 76, k_animation_b = 54;

// The actor in `slot` made from `record`, with its animation started.
void make_member_actor(uint8_t slot, const uint8_t* record, uint8_t animation) {
    g_scene_effect_slot = slot;
    FieldActor* const made = fld_create_actor_in_slot(slot, fld_create_party_model_actor, record);
    // The animation call works on the current object and actor, so both globals point at the new
    // actor for its length and are put back after it. Leaving them changed would let the caller's
    // later code act on the wrong actor.
    ObjectHead* const object = g_current_object;
    FieldActor* const actor = g_current_field_actor;
    g_current_object = &made->head;
    g_current_field_actor = made;
    fld_set_animation_at(animation, 0);
    g_current_object = object;
    g_current_field_actor = actor;
}
// Two actors or none; their slots park in the saved position, which the scene no longer needs.
void make_member_actors() {
    const uint8_t first = fld_find_free_actor();
    if (first >= FIELD_ACTOR_COUNT) return;
    // Marked active before the second search, or that search would find the same slot again. If
    // there is no second slot the mark is taken back, so that no half-made pair is left.
    g_field_actors[first].head.flags = OBJ_ACTIVE;
    const uint8_t second = fld_find_free_actor();
    if (second >= FIELD_ACTOR_COUNT) {
        g_field_actors[first].head.flags = 0;
        return;
    }
    g_field_actors[second].head.flags = OBJ_ACTIVE;
    // The slots overwrite the leader's saved position. This is allowed because s8_7 has used it by
    // now; s8_26 later writes over the slots in turn.
    g_scene_save_x = first;
    g_scene_save_z = second;
    make_member_actor(first, k_member_a, k_animation_a);
    make_member_actor(second, k_member_b, k_animation_b);
}

void s8_0() {
    if (!faded()) return;
    go_quiet(11, 0x138000, 0x238000, 132);
    g_area_transition = 255;
    g_area_exit_fade = 255;
    next(1);
}
void s8_2() {
    if (evt_message_open()) return;
    draw(FIELD_DRAW_ALL);
    sys_play_music(12, 32);
    evt_scene_fade(1, 3);
}
void s8_4() {
    if (s0 != 2) return;
    evt_scene_pan_kept(g_scene_pan_slot, -1100, 292, 64);
    next(5);
}
void s8_7() {
    if (evt_message_open()) return;
    // Without flag 12 the area logic would start this scene from the beginning on the way back
    // into area 12.
    evt_set_flag(12);
    go(12, g_scene_save_x, g_scene_save_z, g_scene_save_byte);
    g_area_exit_fade = 255;
    g_area_transition = 255;
    next(8);
}
void s8_8() {
    // The fade can already be done while the area change is still waiting, so the request is
    // checked too; otherwise the old area would be drawn for a moment.
    if (!faded() || g_mode_request == REQUEST_AREA_CHANGE) return;
    sys_start_fade(1);
    draw(FIELD_DRAW_ALL);
    s0 = 0;
    finish();
}
void s8_10() {
    if (!evt_scene_late_countdown()) return;
    // The player is freed before the cast script starts, so whatever lock the script takes is its
    // own and is not undone here.
    fld_unlock_player();
    cast_then(0, 11);
}
// "Needs a slot": the sub-step stays until its pan has one, and only then does the rest.
void s8_11() {
    if (s0 != 2 || !evt_scene_pan_kept(g_scene_pan_slot, g_view_tilt, 688, 32)) return;
    count_then(32, 12);
    sys_fade_music_volume_out(32);
}
void s8_12() {
    if (!evt_scene_late_countdown()) return;
    sys_fade_out_music(32);
    sys_play_sound_effect(513);
    ++s0;
    next(13);
}
template <uint8_t Cue, int16_t Tilt, int16_t Yaw, uint8_t Frames, uint8_t Next>
void wait_pan_needing_slot() {
    if (s0 != Cue) return;
    // A tilt of 0 stands for keeping the present one, so this template cannot pan to 0. With <6,
    // 0, 512, 32, 14> it waits for cue 6, keeps the tilt, turns to yaw 512 in 32 frames and goes
    // to sub-step 14 once the pan has a slot.
    const int16_t tilt = Tilt == 0 ? g_view_tilt : Tilt;
    if (evt_scene_pan_kept(g_scene_pan_slot, tilt, Yaw, Frames)) next(Next);
}
void s8_14() {
    if (!evt_effect_ended(g_scene_pan_slot)) return;
    g_player_flags |= k_bit_scene;
    ++s0;
    // The two battle members are kept before the preset changes the party; s8_27 puts them back.
    g_scene_save_members[0] = g_battle_members[0];
    g_scene_save_members[1] = g_battle_members[1];
    fld_call_module_party_preset_b(0);
    make_member_actors();
    next(15);
}
void s8_22() {
    if (s0 != 18 || !evt_scene_pan_kept(g_scene_pan_slot, -682, 864, 32)) return;
    fld_start_view_script(0);
    g_player_flags |= k_bit_held;
    next(23);
}
void s8_24() {
    if (s0 != 26) return;
    fld_unlock_player();
    sys_fade_out_music(8);
    // Flag 13 ends the arrival hook's work in area 12. The scene itself goes on with the player
    // free, until message 14 is shown.
    evt_set_flag(13);
    count_then(60, 25);
}
void s8_25() {
    if (!evt_scene_late_countdown()) return;
    // Gives the area its own music back in place of the scene's.
    sys_play_music(g_area_music, 8);
    next(26);
}
// The talked-to object, kept by its slot: a talk with nobody leaves no slot to free.
int32_t talked_slot() {
    const FieldActor* a = g_talked_actor;
    // The talked-to actor need not come from the field actor array, so the pointer is checked
    // against its bounds before it is turned into an index.
    if (!a || a < g_field_actors || a >= g_field_actors + FIELD_ACTOR_COUNT) return k_no_slot;
    return static_cast<int32_t>(a - g_field_actors);
}
void s8_26() {
    if (!evt_message_shown(14)) return;
    const int32_t slot = talked_slot();
    g_scene_save_byte = static_cast<uint8_t>(slot);
    if (slot != k_no_slot) {
        // The place is kept because the talked-to actor will be removed and the second party
        // member put where it stood.
        g_scene_save_x = g_field_actors[slot].head.x;
        g_scene_save_z = g_field_actors[slot].head.z;
    }
    cast_then(2, 27);
}
void s8_27() {
    if (s0 != 0) return;
    evt_set_flag(14);
    clear_bits(k_bit_scene);
    fld_call_module_party_preset(2);
    // Written after the preset, so the saved members replace whatever it chose.
    g_battle_members[0] = g_scene_save_members[0];
    g_battle_members[1] = g_scene_save_members[1];
    if (g_scene_save_byte < FIELD_ACTOR_COUNT) {
        // Clearing the flags frees the actor, and party actor 1 takes over its x and z with the
        // height of the ground there. With k_no_slot saved this is skipped, and the member stays
        // where the preset put it.
        g_field_actors[g_scene_save_byte].head.flags = 0;
        ObjectHead& second = g_party_actors[1].head;
        second.x = g_scene_save_x;
        second.z = g_scene_save_z;
        second.height = static_cast<int32_t>(static_cast<uint32_t>(fld_ground_height(second.x, second.z)) << 16);
    }
    evt_end_scene();
}
// Sub-step 15 waits for the arrival hook, which writes 20.
const SceneSubstep k_scene8[] = {
    {0, s8_0},
    {1, [] { if (faded()) message(39, 2); }},
    {2, s8_2},
    {3, [] { if (faded()) { s0 = 1; next(4); } }},
    {4, s8_4},
    {5, [] { if (s0 == 5) evt_scene_fade(6, 6); }},
    {6, [] { if (faded()) { draw(0); next(7); } }},
    {7, s8_7},
    {8, s8_8},
    {10, s8_10},
    {11, s8_11},
    {12, s8_12},
    {13, wait_pan_needing_slot<6, 0, 512, 32, 14>},
    {14, s8_14},
    {20, [] { cast_then(1, 21); }},
    {21, wait_pan_needing_slot<10, 0, 314, 64, 22>},
    {22, s8_22},
    {23, wait_pan_needing_slot<22, -682, 512, 32, 24>},
    {24, s8_24},
    {25, s8_25},
    {26, s8_26},
    {27, s8_27},
};
void scene_8() { evt_scene_run_listed(k_scene8); }

// ---------------------------------------------------------------------------------------------
// Scene 9: areas 15 and 13

void s9_0() {
    if (s0 != 8) return;
    fld_start_view_script(0);
    g_player_flags |= k_bit_held;
    next(1);
}
void s9_1() {
    if (s0 != 20) return;
    // The scene raises the cue itself and then gives the scripts 120 frames before s9_3 looks for
    // their end at 0.
    s0 = 21;
    count_then(120, 2);
}
void s9_3() {
    if (s0 != 0) return;
    fld_unlock_player();
    go(13, 0x190000, 0x100000, 132);
    // With flag 15 set area 15 no longer starts this scene, while the arrival hook of area 13 can
    // enter its second part at sub-step 5 and area_21 begins to act.
    evt_set_flag(15);
    evt_end_scene();
}
void s9_6() {
    if (s0 != 5) return;
    evt_spawn_effect(95, 6);
    count_then(30, 7);
}
void s9_7() {
    if (!evt_scene_countdown()) return;
    s0 = 0;
    fld_unlock_player();
    sys_play_sound_effect(515);
    // Closes the hook in area 13, so coming back through there does not repeat the second part.
    evt_set_flag(16);
    go(15, 0x198000, 0x510000, 1);
    evt_end_scene();
}
const SceneSubstep k_scene9[] = {
    {0, s9_0}, {1, s9_1}, {2, [] { if (evt_scene_countdown()) next(3); }}, {3, s9_3},
    {5, [] { cast_then(5, 6); }}, {6, s9_6}, {7, s9_7},
};
void scene_9() { evt_scene_run_listed(k_scene9); }

// ---------------------------------------------------------------------------------------------
// Scene 10: area 21

void s10_10() {
    // Moves on only once the pan has a slot. Its slot is not kept: the next step waits for cue 6
    // and not for the end of this pan.
    if (evt_start_camera_pan(-748, g_view_middle_angle, 182, 32) != k_no_slot) next(11);
}
void s10_11() {
    if (s0 == 6 && evt_scene_pan_kept(g_scene_pan_slot, -682, 512, 32)) next(12);
}
void s10_12() {
    if (!evt_effect_ended(g_scene_pan_slot)) return;
    // area_21 has set this flag already when it started the scene. It is also what lets the
    // arrival hook in area 43 start scene 11.
    evt_set_flag(20);
    finish();
}
const SceneSubstep k_scene10[] = {
    {0, [] { fld_unlock_player(); fld_run_cast_script(1); evt_end_scene(); }},
    {10, s10_10}, {11, s10_11}, {12, s10_12},
};
void scene_10() { evt_scene_run_listed(k_scene10); }

// ---------------------------------------------------------------------------------------------
// Scene 11: area 43, battle 34, character 4 joins; the chapter's end

constexpr uint8_t k_joining = 4, k_leader_id = 7;
constexpr uint32_t k_joining_exp = 10000;
constexpr uint8_t k_joining_weapon = 7, k_joining_armour[3] = {56, 33, 14};

uint8_t model_set_7_8_4() { return fld_find_party_model_set(7, 8, 4); }

// Record 4 is the record of character id 4 as well (g_character_slot_of_id maps 4 to 4).
void character_4_joins() {
    CharacterRecord& r = g_character_records[k_joining];
    // The order counts: the experience gives the levels, the equipment follows, the stats are
    // worked out from both, and HP and AP are filled last, up to the new limits.
    r.experience += k_joining_exp;
    sys_apply_level_up(k_joining);
    r.weapon = k_joining_weapon;
    std::memcpy(r.armour, k_joining_armour, sizeof r.armour);
    sys_recalc_character_stats(&r);
    sys_restore_hp(k_joining, 0, false);
    sys_restore_ap(k_joining, 0, false);
}
void fixed_member(uint8_t id, bool on) {
    // The search goes by character id and not by record index; an id without a record changes
    // nothing.
    CharacterRecord* r = sys_record_of_id(id);
    if (!r) return;
    if (on) r->roster |= ROSTER_KEPT;
    else r->roster &= static_cast<uint8_t>(~ROSTER_KEPT);
}

void s11_1() {
    if (s0 != 1) return;
    // View and target get the same values, so the view jumps to the spot at once; the speed of 128
    // is for later moves.
    g_view_actor.head.x = g_view_target_x = 0x170000;
    g_view_actor.head.z = g_view_target_z = 0xf0000;
    g_view_scroll_speed = 128;
    next(2);
}
void s11_2() {
    // Waits for the model set that sub-step 0 asked for as well as for the view. The count leads
    // to sub-step 100, which comes between 2 and 3 in spite of its number.
    if (!sys_poll_load_done() || g_view_catch_up != 0) return;
    evt_spawn_effect(95, 8);
    count_then(16, 100);
}
void s11_100() {
    if (!evt_scene_countdown()) return;
    fld_request_party_model_set_var(model_set_7_8_4(), 0);
    ++s0;
    next(3);
}
void s11_3() {
    // The preset needs the model set requested in s11_100, so the end of the load is awaited along
    // with the cue.
    if (s0 != 3 || !sys_poll_load_done()) return;
    fld_call_module_party_preset(5);
    fld_run_cast_script(1);
    ++s0;
    next(4);
}
void s11_4() {
    if (s0 != 8) return;
    evt_spawn_effect(96, 0);
    sys_play_sound_effect(512);
    count_then(12, 5);
}
void s11_6() {
    if (s0 != 23) return;
    draw(0);
    sys_fade_out_music(32);
    message(9, 7);
}
void s11_7() {
    if (evt_message_open()) return;
    character_4_joins();
    fixed_member(k_leader_id, true);
    fixed_member(k_joining, true);
    CharacterRecord& r = g_character_records[k_joining];
    // After character_4_joins, which has just filled the HP: the character enters the roster at 0
    // HP with bits 13 and 14 of the status set.
    r.hp = 0;
    r.status |= 0x6000;
    evt_open_party_change();
    next(8);
}
void s11_8() {
    // The request stays until the party screen has closed, so the camp page is opened only after
    // it. s11_9 waits for that page in the same way.
    if (g_mode_request != REQUEST_NONE) return;
    evt_open_camp_direct_page();
    next(9);
}
void s11_9() {
    if (g_mode_request != REQUEST_NONE) return;
    fld_run_cast_script(2);
    draw(FIELD_DRAW_ALL);
    sys_start_fade(1);
    fld_place_party_for_battle(0x150000, 0x190000, k_formation_34);
    next(10);
}
void s11_10() {
    if (s0 != 26) return;
    btl_request_battle(k_formation_34);
    next(11);
}
void s11_12() {
    ++s0;
    fld_run_cast_script(3);
    // Flag 21 stops the arrival hook of area 43 from starting the scene anew. This is the first
    // step after the battle that sub-step 11 sits out.
    evt_set_flag(21);
    next(13);
}
void s11_14() {
    if (!faded()) return;
    draw(0);
    // The party is changed in the dark between the two fades, and the field stays undrawn for 120
    // frames while area 43 is entered again.
    fld_call_module_party_preset(6);
    go_quiet(43, 0x110000, 0x170000, 132);
    count_then(120, 15);
}
void s11_15() {
    if (!evt_scene_countdown()) return;
    draw(FIELD_DRAW_ALL);
    sys_play_music(115, 32);
    sys_start_fade(1);
    ++s0;
    next(16);
}
void s11_16() {
    if (s0 != 58) return;
    sys_fade_out_music(8);
    sys_play_sound_stream(3);
    next(17);
}
void s11_19() {
    if (evt_message_open()) return;
    // The leader stays fixed for this second party screen, while character 4, fixed for the first
    // one, may now be left out.
    fixed_member(k_leader_id, true);
    fixed_member(k_joining, false);
    evt_open_party_change();
    next(20);
}
void s11_20() {
    if (g_mode_request != REQUEST_NONE) return;
    sys_play_music(100, 32);
    draw(FIELD_DRAW_ALL);
    sys_start_fade(1);
    s0 = 0;
    view_on_leader();
    next(21);
}
void s11_21() {
    if (!faded()) return;
    fld_unlock_player();
    // The module change is requested as the last act, after the player is free and the second
    // party screen has closed.
    evt_request_next_module();
    evt_end_scene();
}
// Sub-step 11 waits for formation 34's battle script.
const SceneSubstep k_scene11[] = {
    {0, [] { fld_run_cast_script(0); fld_request_party_model_set(model_set_7_8_4()); next(1); }},
    {1, s11_1}, {2, s11_2}, {3, s11_3}, {4, s11_4},
    {5, [] { if (evt_scene_countdown()) { ++s0; next(6); } }},
    {6, s11_6}, {7, s11_7}, {8, s11_8}, {9, s11_9}, {10, s11_10}, {12, s11_12},
    {13, [] { if (s0 == 30) evt_scene_fade(0, 14); }},
    {14, s11_14}, {15, s11_15}, {16, s11_16},
    {17, [] { if (sys_sound_stream_done()) evt_scene_fade(0, 18); }},
    {18, [] { if (faded()) { draw(0); message(34, 19); } }},
    {19, s11_19}, {20, s11_20}, {21, s11_21}, {100, s11_100},
};
void scene_11() { evt_scene_run_listed(k_scene11); }

// ---------------------------------------------------------------------------------------------
// State table

void run_scenes();
// Scene n stands at index 3 + n, so scene 11 is the last entry at 14. The scene numbers in the
// hooks and talk handlers rest on this order.
const ModuleStateFn k_states[] = {
    start_state, area_logic, run_scenes, plat_noop,  // scene 0
    scene_1, scene_2, scene_3, scene_4, scene_5, scene_6, scene_7, scene_8, scene_9, scene_10, scene_11,
};
static_assert(std::size(k_states) == 15);
void run_scenes() { evt_module_run_scene(k_states); }

// ---------------------------------------------------------------------------------------------
// Talk handlers

int8_t talk_0(FieldActor*, uint8_t*) {
    s0 = 0;
    evt_take_with_scene(7, 0);
    // The count that scene 7's first sub-step waits out, written after the scene is taken so that
    // starting it cannot overwrite it.
    g_scene_wait = 32;
    return 0;
}
int8_t talk_1(FieldActor*, uint8_t*) {
    s0 = 0;
    // The same scene from sub-step 10 on, the part with the night at the inn.
    evt_take_with_scene(7, 10);
    return 0;
}
int8_t talk_2(FieldActor*, uint8_t*) {
    s0 = 0;
    evt_take_with_scene(10, 0);
    // Flag 19 lets area_21 start the second part of scene 10 on a later entry through zone 0.
    evt_set_flag(19);
    return 0;
}
const TalkHandlerFn k_talk[] = {talk_0, talk_1, talk_2};

// ---------------------------------------------------------------------------------------------
// Hooks

int8_t step_area_1(int32_t x, int32_t z) {
    // x has to be exactly the middle of tile 51. Before flag 6 the step brings a message, between
    // flags 6 and 7 it starts scene 5, and after flag 7 the way is free.
    if (x != 0x338000 || !evt_within(z >> 16, 39, 40)) return 0;
    if (!evt_flag(6)) return evt_take_with_scene(4, 5);
    if (evt_flag(7)) return 0;
    s0 = 0;
    return evt_take_with_scene(5, 0);
}

// The sound cells each play once; the last cell starts the scene's second part on every arrival.
struct SoundCell {
    // Full 16.16 positions compared for equality: 0x1b0000 is tile 27 with no fraction, and half a
    // tile further does not match.
    int32_t x, z;
    uint8_t flag;
    uint16_t sound;
};
constexpr SoundCell k_sound_cells[] = {
    {0x1b0000, 0x110000, 24, 513},
    {0x160000, 0xd0000, 25, 514},
    {0x110000, 0x130000, 26, 515},
};
int8_t arrival_area_12(int32_t x, int32_t z) {
    if (!evt_flag(11) || evt_flag(13)) return 0;
    // Scene 8 waits at sub-step 15 while the player walks here, so crossing this line again must
    // not throw it back to sub-step 10.
    if (x == 0x2f0000 && z <= 0x1f0000 && g_scene_step != 8) {
        evt_take_with_scene(8, 10);
        g_scene_wait = 20;
        return 1;
    }
    for (const SoundCell& c : k_sound_cells)
        if (x == c.x && z == c.z) {
            if (!evt_flag(c.flag)) {
                evt_set_flag(c.flag);
                sys_play_sound_effect(c.sound);
            }
            // Returns 0 whether or not the sound was played, so these cells do not hold the
            // player.
            return 0;
        }
    if (x == 0x70000 && z == 0x130000) {
        sys_play_sound_effect(516);
        return evt_take_with_scene(8, 20);
    }
    return 0;
}

}  // namespace
}  // namespace module08

void evt_module08_run() { evt_module_run_states(module08::k_states); }

int8_t evt_module08_talk(FieldActor* actor) { return evt_module_call_talk(module08::k_talk, actor); }

int8_t evt_module08_step_hook(int32_t x, int32_t z) {
    using namespace module08;
    switch (g_area_number) {
    case 1: return step_area_1(x, z);
    case 70:
        // Only notes that the player has been here; the step itself goes on.
        if (x == 0x388000 && evt_within(z >> 16, 46, 49)) evt_set_flag(22);
        return 0;
    default: return 0;
    }
}

int8_t evt_module08_arrival_hook(int32_t x, int32_t z) {
    using namespace module08;
    const int32_t tile_x = x >> 16, tile_z = z >> 16;
    switch (g_area_number) {
    case 1:
        if (!evt_flag(5) && evt_within(tile_x, 28, 29) && evt_within(tile_z, 43, 44)) return evt_take_with_scene(4, 0);
        return 0;
    case 12: return arrival_area_12(x, z);
    case 13:
        // Open between flags 15 and 16, that is from the end of scene 9's first part to the end of
        // its second.
        if (!evt_flag(16) && evt_flag(15) && z <= 0x38000 && evt_within(tile_x, 28, 29)) return evt_take_with_scene(9, 5);
        return 0;
    case 35: {
        const uint8_t facing = evt_leader().facing & 7;
        // The scene starts unless the leader faces 6, 7 or 0, so the cells can be crossed in those
        // directions.
        if (!evt_flag(8) && evt_within(tile_x, 69, 71) && evt_within(tile_z, 55, 57) && facing != 6 && facing != 7 &&
            facing != 0)
            return evt_take_with_scene(6, 0);
        return 0;
    }
    case 43:
        if (evt_flag(20) && !evt_flag(21) && z >= 0xf0000 && evt_within(tile_x, 32, 37)) {
            evt_take_with_scene(11, 0);
            // scene 11's first wait is for s0 to reach 1, so an old value from an earlier script
            // must not be left in it.
            s0 = 0;
            return 1;
        }
        return 0;
    default: return 0;
    }
}

// The fifth hook is null because this chapter has no action zones, unlike module 7, which has one
// in area 85.
extern const EventModule g_event_module_08 = {
    evt_module08_run, evt_module08_talk, evt_module08_step_hook, evt_module08_arrival_hook, nullptr,
    static_cast<uint8_t>(std::size(module08::k_states)),
};
