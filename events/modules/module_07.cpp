// Story module 7: the seventh chapter, current after module 6. It plays in areas 53, 74, 82, 85,
// 88, 103, 105 and 175, fights battles 29 (scene 2), 30 (scene 4) and 31 (scene 6), hands out the
// mode-9 game's prizes that module 6 offers too (scene 7), and ends with scene 6 in area 85, which
// asks for module 8. This file holds the start state, the area logic, scenes 1 to 5, 7 and 8, the
// talk handlers and the hooks; module_07_closing.cpp scene 6.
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
#include "core/party/items.h"
#include "effects/effects.h"
#include "events/modules/module_06.h"
#include "events/modules/module_07.h"
#include "events/modules/modules.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "field/party/party_modes.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"
#include "platform/dispatch.h"
#include "platform/sound/sound_output.h"

namespace module07 {
namespace {

// Runs one chapter as a state machine: the start state clears the flags, the area logic picks
// presets, cast scripts and a scene for the area just entered, and the scene state then calls one
// scene function by number. A scene is a table of sub-steps that wait on fades, messages,
// countdowns or s0, the counter shared with the cast scripts, and then name the next sub-step. The
// step, arrival, talk and zone hooks start scenes from what the player does. Module flags carry
// the progress between these parts, so a flag has to be set before the area logic that reads it
// runs.
constexpr uint16_t k_bit_3 = bit(3);
constexpr uint8_t k_dat_area_85_second = 0;  // the second data file of area 85

void start_state() {
    std::memset(g_module_flags, 0, 4);
    g_event_module_state = MODULE_STATE_AREA_LOGIC;
}

// ---------------------------------------------------------------------------------------------
// Area logic

void area_85() {
    // Flag 8 is set by scene 6 itself, so its opening is started on each entry until it has run to
    // its end. s0 goes to 0 before the cast script starts because the scene's first sub-step waits
    // for it to reach 5.
    if (!evt_flag(8)) {
        fld_lock_player();
        s0 = 0;
        fld_run_cast_script(0);
        evt_start_scene(6, 0);
    }
    // There is no early return above, so both trigger cells, (37, 61) and (38, 61), are written on
    // every entry: with 81 while flag 9 is clear and with 80 once scene 6 has set it after the
    // battle.
    uint8_t code = k_attr_action;
    if (evt_flag(9)) {
        sys_load_dat_file(k_dat_area_85_second);
        // The second data file has to be in before the area goes on, so the load is waited out
        // here.
        evt_wait_for_load();
        code = k_attr_after_battle;
    }
    fld_set_attr_grid(k_zone_x, k_zone_z, code);
    fld_set_attr_grid(k_zone_x + 1, k_zone_z, code);
}

void area_175() {
    if (g_area_entry_zone != 1) return;
    // Flag 0 is set by scene 1's last sub-step. Drawing is switched off here and scene 1 puts it
    // back, so the opening message stands on an undrawn field.
    if (!evt_flag(0)) {
        fld_lock_player();
        s0 = 0;
        fld_call_module_party_preset(0);
        fld_run_cast_script(0);
        g_field_draw_flags = 0;
        evt_start_scene(1, 0);
        return;
    }
    // Scene 3 belongs to the stretch between flag 1, set when battle 29 is requested, and flag 2,
    // set by s3_4. Scene 2's own change to this area comes with flag 1 still clear and so passes
    // through without starting anything.
    if (evt_flag(2) || !evt_flag(1)) return;
    fld_lock_player();
    look_at(0x2d8000, 0x5d0000);
    fld_run_cast_script(2);
    g_player_flags |= k_bit_3;
    evt_start_scene(3, 0);
}

void area_logic() {
    // Set first because the area 74 branch returns early; the module must be in its scene state on
    // those paths too.
    g_event_module_state = MODULE_STATE_SCENES;
    if (g_area_number == 74) {
        // Flag 4 makes this a one-time step. Area 74 returns before the clearing below, whichever
        // zone the player came in by.
        if (g_area_entry_zone != 1 || evt_flag(4)) return;
        evt_set_flag(4);
        look_at(0x5b8000, 0x98000);
        fld_run_cast_script(0);
        sys_fade_music_volume_out(32);
        g_current_music = 1;
        return;
    }
    // Until area 74 has set flag 4, entering another area takes flags 5 and 6 back.
    if (!evt_flag(4)) {
        evt_clear_flag(5);
        evt_clear_flag(6);
    }
    switch (g_area_number) {
    case 53:
        if (evt_flag(7)) break;
        fld_call_module_party_preset(1);
        fld_run_cast_script(2);
        // The actor keeps its height in the upper 16 bits, while fld_set_view_height takes the
        // whole number; both must name the same height, here 3456.
        g_view_actor.head.height = 3456 << 16;
        fld_set_view_height(3456);
        break;
    case 85: area_85(); break;
    case 105: sys_set_flag(g_global_flags, 79); break;
    case 175: area_175(); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// What the scenes share

void clear_bit_3() { g_player_flags &= static_cast<uint16_t>(~k_bit_3); }

// ---------------------------------------------------------------------------------------------
// Scene 1: area 175

const SceneSubstep k_scene1[] = {
    {0, [] {
         if (g_fade_busy == 0) evt_scene_message(1, 1);
     }},
    {1,
     [] {
         // The view is moved to its spot in the same step that turns drawing back on, so the fade
         // opens on the right place: x 0x2d8000 is the middle of tile 45, z 0x5d0000 is tile 93.
         if (evt_message_open()) return;
         sys_start_fade(1);
         look_at(0x2d8000, 0x5d0000);
         g_field_draw_flags = FIELD_DRAW_ALL;
         g_scene_substep = 2;
     }},
    {2,
     [] {
         if (g_fade_busy != 0) return;
         s0 = 1;
         g_scene_substep = 3;
     }},
    {3,
     [] {
         if (waiting_for(21)) return;
         fld_unlock_player();
         // From here on area_175 no longer starts this scene, and the step hook of area 175 may
         // start scene 2.
         evt_set_flag(0);
         s0 = 0;
         evt_end_scene();
     }},
};

// ---------------------------------------------------------------------------------------------
// Scene 2: area 175, battle 29

void s2_5() {
    if (!evt_scene_countdown()) return;
    // The flag goes on before the area change and stays on through the battle; s3_4 takes it off
    // again before its own change to area 175.
    g_event_scene_flags |= SCENE_FLAG_ALT_MAP;
    fld_call_module_party_preset(0);
    evt_scene_go_to_area(175, 0x240000, 0x1e0000, 129, 6);
    g_area_exit_fade = 255;
    g_area_transition = 255;
}
void s2_14() {
    if (waiting_for(12)) return;
    // 255 means the pan got no slot. The sub-step and its cue stay as they are, so the pan is
    // tried again on the next run.
    if (evt_start_camera_pan_distance(g_view_tilt, g_view_middle_angle, g_view_yaw, -896, 64) == 255) return;
    evt_scene_slot_taken();
    g_scene_substep = 15;
}
void s2_17() {
    if (waiting_for(18)) return;
    sys_start_fade(1);
    // The view is written outright, not panned: the field is not drawn since sub-step 16, so the
    // jump from the angles and distance that s2_14 panned to is not seen.
    g_view_middle_angle = 0;
    g_camera_distance = 0;
    g_field_draw_flags = FIELD_DRAW_ALL;
    g_view_tilt = -682;
    g_view_yaw = 512;
    g_map_redraw = 2;
    g_scene_substep = 18;
}
const SceneSubstep k_scene2[] = {
    {0, [] { evt_scene_message(17, 1); }},
    {2, [] {
         // This way out leaves flag 1 clear, so stepping on the cells again starts the scene anew.
         // The path to the battle begins at sub-step 3.
         if (!evt_message_open()) evt_finish_scene();
     }},
    {3,
     [] {
         if (evt_message_open()) return;
         sys_fade_out_music(8);
         evt_scene_fade(0, 4);
     }},
    {4,
     [] {
         if (g_fade_busy != 0) return;
         // The field goes off only once the fade is done; it stays off over the 30-frame count and
         // the area change, until sub-step 6.
         g_field_draw_flags = 0;
         count_then(30, 5);
     }},
    {5, s2_5},
    {6,
     [] {
         if (g_fade_busy != 0) return;
         g_field_draw_flags = FIELD_DRAW_ALL;
         evt_scene_fade(1, 7);
     }},
    {7, [] {
         if (g_fade_busy == 0) count_then(30, 8);
     }},
    {8,
     [] {
         if (!evt_scene_countdown()) return;
         s0 = 1;
         g_scene_substep = 9;
     }},
    {9, wait_pan<3, CURRENT, 798, 224, 10>},
    {10,
     [] {
         if (waiting_for(4) || evt_message_open()) return;
         sys_play_music(96, 8);
         g_scene_substep = 11;
     }},
    {11, wait_pan<5, CURRENT, 512, 112, 12>},
    {12,
     [] {
         if (waiting_for(10)) return;
         sys_fade_out_music(8);
         sys_play_music(99, 8);
         g_scene_substep = 13;
     }},
    {13, wait_pan<11, -858, 72, 48, 14>},
    {14, s2_14},
    {15, [] {
         if (s0 == 13) evt_scene_fade(0, 16);
     }},
    {16,
     [] {
         if (g_fade_busy != 0) return;
         sys_fade_out_music(8);
         g_field_draw_flags = 0;
         g_scene_substep = 17;
     }},
    {17, s2_17},
    {18,
     [] {
         if (g_fade_busy != 0) return;
         // The scene answers the cast scripts by raising s0 itself; the next sub-step then waits
         // until it has come to 34.
         ++s0;
         g_scene_substep = 19;
     }},
    {19, [] {
         if (s0 == 34) evt_scene_spawn_and_wait(56, 0, 20);
     }},
    {21, [] { evt_scene_fade(0, 22); }},
    {22,
     [] {
         if (g_fade_busy != 0) return;
         ++s0;
         evt_scene_fade(1, 25);
     }},
    {25,
     [] {
         if (waiting_for(69)) return;
         sys_play_sound_effect(524);
         fld_place_party_for_battle(0x240000, 0x1c8000, 29);
         g_scene_substep = 26;
     }},
    {26,
     [] {
         if (waiting_for(70)) return;
         btl_request_battle(29);
         // Set with the request, so that area_175 starts scene 3 on a later entry. Sub-step 27 has
         // no entry of its own: the scene rests there over the battle and goes on at 28.
         evt_set_flag(1);
         g_scene_substep = 27;
     }},
    {28,
     [] {
         sys_play_sound_effect(513);
         fld_unlock_player();
         clear_bit_3();
         s0 = 0;
         evt_end_scene();
     }},
};

// ---------------------------------------------------------------------------------------------
// Scene 3: area 175 after battle 29

void s3_3() {
    if (g_fade_busy != 0) return;
    // The party is restored behind the finished fade, with the music paused so that the sound
    // stream plays alone. s3_4 resumes the music when the stream is done.
    ++s0;
    fld_restore_party_records();
    plat_pause_music();
    sys_play_sound_stream(0);
    g_field_draw_flags = 0;
    g_scene_substep = 4;
}
void s3_4() {
    if (!sys_sound_stream_done()) return;
    plat_resume_music();
    g_event_scene_flags &= static_cast<uint8_t>(~SCENE_FLAG_ALT_MAP);
    // Without flag 2, area_175 would find flag 1 alone on the way back in and start this scene a
    // second time.
    evt_set_flag(2);
    evt_scene_go_to_area(175, 0x2d8000, 0x5e0000, 131, 5);
    g_area_transition = 255;
    g_area_exit_fade = 255;
}
const SceneSubstep k_scene3[] = {
    {0, wait_cue<3, 1>},
    {1, wait_cue<13, 2>},
    {2, [] {
         if (s0 == 16) evt_scene_fade(0, 3);
     }},
    {3, s3_3},
    {4, s3_4},
    {5,
     [] {
         if (g_fade_busy != 0) return;
         g_field_draw_flags = FIELD_DRAW_ALL;
         evt_scene_fade(1, 6);
     }},
    {6,
     [] {
         if (g_fade_busy != 0) return;
         // s0 is raised here and not set back to 0 as at the end of the neighbouring scenes.
         ++s0;
         fld_unlock_player();
         clear_bit_3();
         evt_end_scene();
     }},
};

// ---------------------------------------------------------------------------------------------
// Scene 4: area 103, battle 30

struct Burst {
    // The frame is compared with g_scene_wait, which counts up from 0 during sub-steps 8 and 9.
    // The tiles are whole numbers and not 16.16 positions.
    int16_t tile_x, tile_z, frame;
};
constexpr Burst k_bursts[] = {
    {89, 21, 32}, {88, 22, 48},  {87, 24, 80},  {90, 25, 96},  {88, 26, 112}, {89, 27, 120},
    {89, 29, 136}, {86, 27, 144}, {87, 30, 160}, {86, 31, 176}, {85, 29, 192}, {83, 28, 224},
};
constexpr uint8_t k_kind_set_piece = 24, k_set_piece_burst = 24;
constexpr uint16_t k_sound_first_burst = 514;

constexpr uint8_t k_balloon_picture = 145;  // (145 + 112) & 255 = picture 1

void s4_0() {
    // With no slot for the balloon the sub-step stays, and the balloon is asked for again.
    if (evt_show_leader_balloon(k_balloon_picture, k_emote_heights, std::size(k_emote_heights)) == 255) return;
    g_scene_substep = 1;
}
void s4_1() {
    // The leader's parameter word names the balloon's effect, so it must keep its value until this
    // wait is over.
    if (!evt_effect_ended(evt_leader().parameter)) return;
    s0 = 1;
    fld_start_view_script(0);
    g_scene_substep = 2;
}
void s4_4() {
    if (waiting_for(10)) return;
    const uint8_t slot = evt_spawn_effect(59);
    if (slot == 255) return;
    EffectObject& e = g_effect_objects[slot];
    const ObjectHead& a = g_field_actors[0].head;
    e.x = a.x;
    e.z = a.z;
    // Heights carry their whole part in the upper 16 bits, so 0x1000000 lifts the effect 256 above
    // actor 0. The sum is made unsigned because signed overflow is undefined.
    e.height = static_cast<int32_t>(static_cast<uint32_t>(a.height) + 0x1000000u);
    count_then(140, 5);
}
void s4_5() {
    if (!evt_scene_countdown()) return;
    if (evt_start_camera_pan(-830, g_view_middle_angle, g_view_yaw, 160) == 255) return;
    // The cue and the sound come after the pan has got its slot, so scripts and camera start
    // together.
    ++s0;
    sys_play_sound_effect(517);
    g_scene_substep = 6;
}
void bursts_and_count() {
    // The schedule sees the count before it is raised. It starts at 0, so the burst for frame 32
    // comes on the 33rd call.
    evt_module07_burst_schedule();
    ++g_scene_wait;
}
void s4_8() {
    // A pan without a slot leaves the sub-step at 8 and is tried again, while the bursts keep
    // counting in either case.
    if (s0 == 14 && evt_start_camera_pan(-682, g_view_middle_angle, g_view_yaw, 144) != 255) g_scene_substep = 9;
    bursts_and_count();
}
void s4_9() {
    // Cue 15 ends the count, and a burst whose frame has not been reached by then does not come;
    // the last one needs frame 224.
    if (s0 != 15) return bursts_and_count();
    sys_play_music(94, 8);
    g_scene_wait = 0;
    g_scene_substep = 10;
}
const SceneSubstep k_scene4[] = {
    {0, s4_0},
    {1, s4_1},
    {2,
     [] {
         if (waiting_for(2)) return;
         fld_place_party_for_battle(0x4a0000, 0x220000, 30);
         cast_then(0, 3);
     }},
    {3,
     [] {
         if (waiting_for(9)) return;
         sys_fade_out_music(8);
         g_scene_substep = 4;
     }},
    {4, s4_4},
    {5, s4_5},
    {6, wait_cue<12, 7>},
    {7,
     [] {
         if (waiting_for(13)) return;
         // Sub-steps 8 and 9 use this word as a counter that goes up, so it has to start from 0
         // here.
         g_scene_wait = 0;
         g_scene_substep = 8;
     }},
    {8, s4_8},
    {9, s4_9},
    {10,
     [] {
         if (waiting_for(18)) return;
         btl_request_battle(30);
         g_scene_substep = 11;
     }},
    {12,
     [] {
         // Flag 3 keeps the arrival hook of area 103 from starting the scene again. Sub-step 11
         // has no entry and is where the scene rests over battle 30.
         evt_set_flag(3);
         fld_unlock_player();
         s0 = 0;
         evt_end_scene();
     }},
};

// ---------------------------------------------------------------------------------------------
// Scenes 5 and 8

const SceneSubstep k_scene5[] = {
    {0,
     [] {
         evt_scene_go_to_area(53, 0x120000, 0x180000, 1, 1);
         g_area_music = 77;
     }},
    {1, after_fade<2>},
    {2,
     [] {
         // In area 53 the area logic starts cast script 2 as long as flag 7 is clear. The flag set
         // below ends both that and the step hook's start of this scene in area 74.
         if (waiting_for(9)) return;
         evt_set_flag(7);
         sys_request_area_change(88, 0x350000, 0x230000, 3);
         clear_bit_3();
         evt_finish_scene();
     }},
};

void scene_8() {
    // The sub-step never moves: the scene lasts exactly as long as the message that the step hook
    // opened together with it.
    if (g_scene_substep == 0 && !evt_message_open()) evt_finish_scene();
}

void scene_1() { evt_scene_run_listed(k_scene1); }
void scene_2() { evt_scene_run_listed(k_scene2); }
void scene_3() { evt_scene_run_listed(k_scene3); }
void scene_4() { evt_scene_run_listed(k_scene4); }
void scene_5() { evt_scene_run_listed(k_scene5); }

// ---------------------------------------------------------------------------------------------
// State table

void run_scenes();
// The first four entries are the states and scene 0, so scene n stands at index 3 + n: scene 6 at
// 9, scene 8 at 11. A scene put in the middle would renumber those after it, and with them the
// numbers given to evt_start_scene.
const ModuleStateFn k_states[] = {
    start_state, area_logic, run_scenes, plat_noop,  // scene 0
    scene_1, scene_2, scene_3, scene_4, scene_5, scene_6, evt_module06_run_prize_scene, scene_8,
};
static_assert(std::size(k_states) == 12);
// Stands below the table because each needs the other: the table holds this function, and this
// function passes the table on.
void run_scenes() { evt_module_run_scene(k_states); }

// ---------------------------------------------------------------------------------------------
// Talk handlers

// The cast script and the actor's own move script; the lock is the scripts' to release.
template <uint8_t Flag, uint8_t Cast, uint8_t Script>
int8_t talk_walk(FieldActor* actor, uint8_t*) {
    evt_set_flag(Flag);
    // Of the handlers made from this template, the one for flag 11 also hands over key item 5.
    if (Flag == 11) sys_add_key_item(5);
    fld_lock_player();
    fld_run_cast_script(Cast);
    // Mode 4 runs a move script. The program counter goes to 0 with the new index, or the actor
    // would enter the new script at the place where the old one stood.
    actor->head.mode = 4;
    actor->script.script_index = Script;
    actor->script.speed_index = 2;
    actor->script.program_counter = 0;
    return 0;
}
template <uint8_t Flag, uint8_t Substep>
int8_t talk_prize(FieldActor*, uint8_t*) {
    fld_lock_player();
    evt_clear_script_scratch();
    // Scene 7 is module 6's prize scene. It is entered at 20 when the prize was already given,
    // otherwise at 0 for the weapon or 10 for the armour.
    evt_start_scene(7, evt_module06_prize_given(Flag) ? 20 : Substep);
    return 0;
}
const TalkHandlerFn k_talk[] = {
    talk_walk<10, 3, 5>,
    talk_walk<11, 4, 6>,
    talk_walk<12, 9, 29>,
    talk_prize<MODULE06_FLAG_WEAPON_PRIZE, 0>,
    talk_prize<MODULE06_FLAG_ARMOUR_PRIZE, 10>,
};
static_assert(std::size(k_talk) == 5);

// ---------------------------------------------------------------------------------------------
// Hooks

const TriggerZone k_zones[] = {{85, 37, 61, 0x01, 2}};
// Enters scene 6 at its main part, past the opening at 0 and the trigger-cell message at 5.
void zone_0() { evt_take_with_scene(6, 10); }
const ZoneHandlerFn k_zone_handlers[] = {zone_0};

bool leader_faces_any(uint8_t a, uint8_t b, uint8_t c) {
    // The mask leaves one of eight directions, 0 to 7.
    const uint8_t f = evt_leader().facing & 7;
    return f == a || f == b || f == c;
}

// Area 82's cells hold the player for that area's own scripts; no scene starts.
int8_t step_82(int32_t tile_x, int32_t tile_z) {
    if (!evt_within(tile_x, 34, 37) || !evt_within(tile_z, 60, 64)) return 0;
    // The player passes when flag 4 is set and character 2 is in the party, or when the leader
    // faces 4, 5 or 6 whatever the party.
    if ((evt_flag(4) && evt_module07_has_character_2()) || leader_faces_any(4, 5, 6)) return 0;
    s0 = 16;
    fld_lock_player();
    return 1;
}

}  // namespace
}  // namespace module07

void evt_module07_run() { evt_module_run_states(module07::k_states); }

int8_t evt_module07_talk(FieldActor* actor) { return evt_module_call_talk(module07::k_talk, actor); }

int8_t evt_module07_step_hook(int32_t x, int32_t z) {
    using namespace module07;
    const int32_t tile_x = x >> 16, tile_z = z >> 16;
    switch (g_area_number) {
    case 74:
        // x must match to the fraction: 0x348000 is the middle of tile 52, while z may be anywhere
        // in its tile. Flags 4 and 7 bound the time in which scene 5 can start.
        if (evt_flag(4) && !evt_flag(7) && x == 0x348000 && evt_within(tile_z, 19, 22)) return evt_take_with_scene(5, 0);
        return 0;
    case 82: return step_82(tile_x, tile_z);
    case 85:
        if (z != 0x1c8000 || !evt_within(tile_x, 37, 38) || evt_flag(9)) return 0;
        evt_start_scene(6, 5);
        return evt_hook_show_message(2);
    case 105:
        if (leader_faces_any(0, 1, 2) || tile_z <= 29) return 0;
        evt_take_with_scene(8, 0);
        // The message has to be open before scene 8 first runs, since that scene ends as soon as
        // it finds none.
        evt_show_message(1);
        return 1;
    case 175:
        if (!evt_flag(0) || evt_flag(1) || !evt_within(tile_z, 32, 36) || !evt_within(tile_x, 24, 45)) return 0;
        return evt_take_with_scene(2, 0);
    default: return 0;
    }
}

int8_t evt_module07_arrival_hook(int32_t x, int32_t z) {
    // Tile 74 or 75 in x, and z no further than 0x200000, the start of tile 32. Flag 3 closes this
    // once battle 30 is over.
    if (g_area_number != 103 || evt_flag(3) || z > 0x200000 || !evt_within(x >> 16, 74, 75)) return 0;
    fld_lock_player();
    sys_fade_music_volume_out(32);
    evt_start_scene(4, 0);
    return 1;
}

int8_t evt_module07_action(int32_t tile_x, int32_t tile_z) {
    return evt_module_action(module07::k_zones, module07::k_zone_handlers,
                             static_cast<uint8_t>(std::size(module07::k_zones)), tile_x, tile_z);
}

void evt_module07_burst_schedule() {
    using namespace module07;
    for (size_t row = 0; row < std::size(k_bursts); ++row) {
        const Burst& b = k_bursts[row];
        // Each row has a frame of its own, so one call makes at most one burst and the rows need
        // not stand in order.
        if (b.frame != static_cast<int16_t>(g_scene_wait)) continue;
        const uint8_t slot = evt_spawn_effect(k_kind_set_piece, k_set_piece_burst);
        if (slot == 255) return;  // that burst is lost
        EffectObject& e = g_effect_objects[slot];
        // Puts the tile in the upper half and keeps the fraction the effect was made with: tile 89
        // gives 0x0059 above the old low 16 bits.
        e.x = static_cast<int32_t>((static_cast<uint32_t>(e.x) & 0xFFFF) | (static_cast<uint32_t>(b.tile_x) << 16));
        e.z = static_cast<int32_t>((static_cast<uint32_t>(e.z) & 0xFFFF) | (static_cast<uint32_t>(b.tile_z) << 16));
        // The row number picks one of three sounds in turn: row 4 gives 514 + 1 = 515, row 5 gives
        // 516, row 6 gives 514 again.
        sys_play_sound_effect(static_cast<uint16_t>(k_sound_first_burst + row % 3));
    }
}

bool evt_module07_has_character_2() {
    // The second bound keeps the index inside the actor array even if the party count were larger.
    for (int i = 0; i < g_party_count && i < PARTY_ACTOR_COUNT; ++i)
        if (g_party_actors[i].character.character_id == 2) return true;
    return false;
}

// A const object at namespace scope is local to its file unless it is declared extern, so the word
// is needed for other files to link to it.
extern const EventModule g_event_module_07 = {
    evt_module07_run, evt_module07_talk, evt_module07_step_hook, evt_module07_arrival_hook, evt_module07_action,
    static_cast<uint8_t>(std::size(module07::k_states)),
};
