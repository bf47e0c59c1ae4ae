// Story module 4: the fourth chapter, current after module 3's last scene. It plays in areas 40,
// 42, 48, 54 and 65 and fights no battle: scene 1 in area 40 (with the event inn), scene 2 from
// area 48's action cells through area 65 to area 54, where it asks for module 5.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/data/data_files.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "events/modules/chapter_steps.h"
#include "events/modules/modules.h"
#include "events/scene_toolkit.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"
#include "platform/frame_loop.h"

using namespace chapter;

namespace module04 {
namespace {

constexpr uint8_t k_kind_spark = 41, k_kind_glare = 44, k_kind_dust = 46;
// Entries sum to zero over four steps, so a wobble that runs for a multiple of four frames leaves
// the view height where it started.
constexpr int8_t k_wobble[4] = {0, 1, 0, -1};  // scene 1's heights, x 64
constexpr int8_t k_shake[4] = {0, 1, 0, -1};   // scene 2's view, x 4
constexpr uint8_t k_facing_mask = 7;

// ---------------------------------------------------------------------------------------------
// Start state and area logic

void start_state() {
    g_event_module_state = MODULE_STATE_AREA_LOGIC;
    std::memset(g_module_flags, 0, 4);
}

void area_40() {
    if (g_area_entry_zone == 7 && !evt_flag(3)) {
        evt_set_flag(3);
        evt_clear_script_scratch();
        sys_fade_out_music(8);
        sys_play_music(63, 8);
        fld_lock_player();
        // Scene 1 is entered partway, at sub-step 7, which waits for byte 0 to reach 20. Flag 3,
        // set above, keeps a later arrival through zone 7 from starting it again.
        evt_start_scene(1, 7);
        fld_call_module_party_preset(1);
        fld_run_cast_script(1);
    }
    // After scene 1's trip, byte 1 tells how the area is entered.
    if (evt_flag(4) && !evt_flag(5)) {
        // Byte 1 runs 0, 1, 2, 0 over the four arrivals: 0 draws the field with the party in view,
        // 1 starts view script 1 and hides the party, 2 only hides it.
        if (s1 == 0) {
            g_field_draw_flags = FIELD_DRAW_ALL;
        } else {
            if (s1 == 1) fld_start_view_script(1);
            fld_hide_party();
        }
    }
}

void area_42() {
    if (!evt_flag(1)) {
        evt_set_flag(1);
        evt_clear_script_scratch();
        fld_call_module_party_preset(0);
        fld_run_cast_script(0);
    }
    // True only during scene 1's visit here, between flag 3 at its start and flag 4 in sub-step
    // 20. Sub-step 17 switched the field off before the trip, so it has to be switched on again.
    if (evt_flag(3) && !evt_flag(4)) {
        fld_hide_party();
        g_field_draw_flags = FIELD_DRAW_ALL;
    }
}

void area_48() {
    if (g_area_entry_zone != 3) return;
    evt_clear_script_scratch();
    if (!evt_flag(6)) {
        evt_set_flag(6);
        g_area_transition = 5;
        fld_run_cast_script(3);
    }
    // Written again on each arrival through zone 3 until scene 2 sets flag 7 on leaving. The first
    // cell, 131, 6, is also the one named in k_zones.
    if (!evt_flag(7)) {
        fld_set_attr_grid(131, 6, 81);
        fld_set_attr_grid(132, 6, 81);
    }
}

void area_65() {
    // Flag 7 is set as scene 2 leaves area 48 and flag 12 as it ends, so this set-up applies only
    // while scene 2 is passing through.
    if (!evt_flag(7) || evt_flag(12)) return;
    evt_clear_script_scratch();
    fld_start_view_script(0);
    for (PartyActor& p : g_party_actors) p.head.draw_flags &= static_cast<uint8_t>(~0x20);
    // Passing the current yaw as the target leaves the yaw alone, so only the tilt moves.
    pan(-198, g_view_yaw, 64);
    evt_spawn_effect(k_kind_dust);
}

void area_logic() {
    switch (g_area_number) {
    case 40: area_40(); break;
    case 42: area_42(); break;
    case 48: area_48(); break;
    case 54: evt_clear_script_scratch(); break;
    case 65: area_65(); break;
    default: break;
    }
    g_event_module_state = MODULE_STATE_SCENES;
}

// ---------------------------------------------------------------------------------------------
// What the scenes share

void stream_over_music(uint8_t fade, uint32_t stream) {
    // The music is turned down under the stream, not stopped, so a caller that wants another track
    // afterwards still has to fade it out, as sub-step 16 does.
    sys_fade_music_volume_out(fade);
    sys_play_sound_stream(stream);
}

// ---------------------------------------------------------------------------------------------
// Scene 1: area 40

void s1_0() {
    // Sub-step 0 is where the step hook's plain messages land: the scene exists only to wait for
    // the window to close, then gives back the message lock and ends.
    if (evt_message_open()) return;
    evt_release_message_lock();
    evt_end_scene();
}
void s1_1() {
    if (evt_scene_countdown()) cast_then(0, 2);
}
void s1_2() {
    // Byte 0 is the cue count shared with the cast script. The handlers test for exact values, so
    // a raise added or dropped on either side leaves a later sub-step waiting.
    if (s0 != 1) return;
    fld_cell_state_on(87, 18);
    sys_play_sound_effect(259);
    g_scene_substep = 3;
}
void s1_3() {
    if (s0 != 2) return;
    // The slot is kept in the module scratch because sub-step 4 needs it to ask whether this
    // effect has ended.
    g_module_scratch = static_cast<int8_t>(evt_spawn_effect(k_kind_spark));
    g_scene_substep = 4;
}
void s1_4() {
    if (evt_effect_ended(static_cast<uint8_t>(g_module_scratch))) count_then(30, 5);
}
void s1_5() {
    if (!evt_scene_countdown()) return;
    sys_play_sound_effect(512);
    ++s0;
    count_then(60, 6);
}
void s1_6() {
    // The wait starts at 60 and picks the height step: 60 adds 0, 59 takes 64 off, 58 adds 0, 57
    // puts 64 back. Fifteen such rounds end at the starting height.
    if (g_scene_wait != 0) {
        g_map_redraw = 2;
        g_view_height += 64 * k_wobble[g_scene_wait & 3];
        --g_scene_wait;
        return;
    }
    fld_unlock_player();
    evt_end_scene();
    ++s0;
}
void s1_7() {
    if (s0 != 20) return;
    stream_over_music(64, 4);
    g_scene_substep = 8;
}
// The wait counts up from what sub-step 7 left; one already past 128 goes on at once rather
// than wrapping round the 16-bit count.
void s1_8() {
    if (g_scene_wait < 128) {
        g_map_redraw = 2;
        g_camera_distance = static_cast<int16_t>(g_scene_wait * 9);
        ++g_scene_wait;
        return;
    }
    sys_fade_out_music(10);
    // Half the count becomes the pause before message 13: a count that stopped at 128 gives 64.
    // Before that the camera distance has climbed by 9 a frame, up to 127 x 9 = 1143.
    g_scene_wait = static_cast<uint16_t>(g_scene_wait / 2);
    g_scene_substep = 9;
}
void s1_9() {
    if (evt_scene_countdown()) evt_scene_message(13, 10);
}
void s1_11() {
    if (g_fade_busy != 0) return;
    g_field_draw_flags = 0;
    count_then(60, 12);
}
void s1_12() {
    if (evt_scene_countdown()) evt_scene_message(14, 13);
}
void s1_13() {
    if (evt_message_open()) return;
    ++s0;
    sys_play_music(63, 8);
    g_field_draw_flags = FIELD_DRAW_ALL;
    g_camera_distance = 0;
    g_map_redraw = 2;
    evt_scene_fade(1, 14);
}
void s1_14() {
    if (s0 == 35) evt_scene_fade(0, 15);
}
void s1_15() {
    // The fade out must finish first, so that restoring the party records and moving the view
    // happen in the dark.
    if (g_fade_busy != 0) return;
    fld_restore_party_records();
    stream_over_music(16, 0);
    g_field_draw_flags = 0;
    // Positions hold the tile in the upper 16 bits: 0xac0000, 0x210000 is tile 172, 33, the same
    // spot that sub-steps 20 and 23 return to.
    look_at(0xac0000, 0x210000);
    g_scene_substep = 16;
}
void s1_16() {
    if (!sys_sound_stream_done()) return;
    sys_fade_out_music(10);
    sys_play_music(48, 8);
    ++s0;
    g_field_draw_flags = FIELD_DRAW_ALL;
    evt_scene_fade(1, 17);
}
void s1_17() {
    if (s0 != 43) return;
    g_field_draw_flags = 0;
    count_then(10, 18);
}
void s1_18() {
    if (!evt_scene_countdown()) return;
    s0 = 0;
    evt_scene_go_to_area(42, 0x1e0000, 0x240000, 3, 19);
    g_area_music = 84;
    g_area_exit_fade = 255;
}
void s1_19() {
    if (s0 != 1) return;
    g_player_flags |= k_keeps_music;
    g_field_draw_flags = 0;
    count_then(10, 20);
}
void s1_20() {
    if (!evt_scene_countdown()) return;
    s1 = s0 = 0;
    // Flag 4 and byte 1 must both be set by the time area 40's logic runs, since it reads them to
    // decide how to show this arrival.
    evt_set_flag(4);
    evt_scene_go_to_area(40, 0xac0000, 0x210000, 130, 21);
    g_area_exit_fade = 255;
}
// The trip round area 40: byte 1 tells the area logic how each arrival is set up.
template <uint8_t Cue, uint8_t Byte1, int32_t X, int32_t Z, uint8_t Entry, uint8_t Next>
void trip() {
    if (s0 != Cue) return;
    s1 = Byte1;
    s0 = 0;
    evt_scene_go_to_area(40, X, Z, Entry, Next);
}
void s1_24() {
    if (s0 != 9) return;
    stream_over_music(16, 3);
    g_scene_substep = 25;
}
// Sub-steps 25 and 26 differ only in what they wait for, the sound stream or a load. Both then
// raise the cue and rest in 27.
void s1_25() {
    if (!sys_sound_stream_done()) return;
    ++s0;
    g_scene_substep = 27;
}
void s1_26() {
    if (!sys_poll_load_done()) return;
    ++s0;
    g_scene_substep = 27;
}
void s1_28() {
    if (evt_message_open()) return;
    evt_open_event_inn();
    g_scene_substep = 29;
}
void s1_29() {
    if (evt_event_inn_closed()) g_scene_substep = 30;
}
void s1_30() {
    sys_play_music(g_current_music, 8);
    s0 = 0;
    evt_finish_scene();
}
// Sub-step 27 has no handler: the message, the cast script or the area logic moves the scene.
const ModuleStateFn k_scene1[] = {
    s1_0,  s1_1,  s1_2,  s1_3,  s1_4,  s1_5,  s1_6,  s1_7,  s1_8,  s1_9,
    [] { evt_scene_wait_message(11); },
    s1_11, s1_12, s1_13, s1_14, s1_15, s1_16, s1_17, s1_18, s1_19, s1_20,
    trip<5, 1, 0x6c0000, 0x70000, 0, 22>,
    trip<2, 2, 0x420000, 0x60000, 0, 23>,
    trip<1, 0, 0xac0000, 0x210000, 131, 24>,
    s1_24, s1_25, s1_26, nullptr, s1_28, s1_29, s1_30,
};
void scene_1() { evt_scene_run_substeps(k_scene1); }

// ---------------------------------------------------------------------------------------------
// Scene 2: area 48 to area 54, the chapter's end

void s2_0() {
    if (!evt_scene_countdown()) return;
    s0 = 0;
    cast_then(4, 1);
}
void s2_1() {
    if (s0 != 12) return;
    sys_fade_out_music(8);
    sys_play_sound_effect(516);
    g_scene_substep = 2;
}
void s2_2() {
    if (s0 != 15) return;
    g_area_effect_step = 1;
    count_then(96, 3);
}
void s2_3() {
    if (!evt_scene_countdown()) return;
    g_field_draw_flags = 0;
    g_scene_substep = 4;
}
void s2_4() {
    look_at(0x4e0000, 0x280000);
    count_then(4, 5);
}
void s2_7() {
    look_at(0x850000, 0xa0000);
    sys_load_music(65);
    // Sub-step 30 sits out of sequence between 7 and 8: it holds the scene until track 65 is
    // loaded, because sub-step 8 plays it.
    g_scene_substep = 30;
}
void s2_30() {
    if (sys_poll_load_done()) count_then(4, 8);
}
void s2_8() {
    if (!evt_scene_countdown()) return;
    g_field_draw_flags = FIELD_DRAW_ALL;
    // The view is set outright before the pan starts, as the pan takes its target tilt from
    // g_view_tilt. Its length of 60 spans the two counts of 30 in sub-steps 9 and 10.
    g_view_tilt = -858;
    g_view_yaw = 116;
    g_camera_distance = 1024;
    fld_set_view_height(256);
    ++s0;
    sys_play_music(65, 8);
    fld_run_cast_script(5);
    pan(g_view_tilt, 402, 60);
    count_then(30, 9);
}
void s2_9() {
    if (g_scene_wait != 0) --g_scene_wait;
    // Tested after the decrement, so a wait of 30 gives 29 moves of 34, taking the distance from
    // 1024 to 38. The last call then sets it to 0.
    if (g_scene_wait != 0) {
        g_camera_distance = static_cast<int16_t>(std::max(0, g_camera_distance - 34));
        return;
    }
    g_camera_distance = 0;
    ++s0;
    count_then(30, 10);
}
void s2_10() {
    if (!evt_scene_countdown()) return;
    // The waits of 15, 15 and 30 in sub-steps 11, 12 and 13 add up to this pan's length of 60.
    pan(-726, 688, 60);
    count_then(15, 11);
}
template <uint16_t Wait, uint8_t Next>
void count_and_cue() {
    if (!evt_scene_countdown()) return;
    ++s0;
    count_then(Wait, Next);
}
void s2_13() {
    if (!evt_scene_countdown()) return;
    fld_set_view_height(384);
    g_scene_substep = 14;
}
// The glare's own work moves the scene on: without a slot the sub-step tries again.
void s2_14() {
    if (s0 == 34) evt_scene_spawn_and_wait(k_kind_glare, 0, 15);
}
void s2_15() {
    if (s0 != 35) return;
    pan(-946, g_view_yaw, 30);
    count_then(160, 16);
}
void s2_16() {
    if (!evt_scene_countdown()) {
        // Moving 9 at a time from 0, the distance reaches the 1024 limit on the 114th step, well
        // inside the count of 160, and holds there.
        g_camera_distance = static_cast<int16_t>(std::min(1024, g_camera_distance + 9));
        return;
    }
    g_player_flags |= k_keeps_music;
    evt_scene_go_to_area(65, 0x2e0000, 0x210000, 1, 17);
    g_area_transition = 255;
    // Lets area 65's logic set up the arrival, and stops area 48's logic from writing its two
    // cells again.
    evt_set_flag(7);
}
void s2_17() {
    if (s0 != 2) return;
    sys_fade_music_volume_out(16);
    count_then(31, 18);
}
void s2_18() {
    if (g_scene_wait != 0) --g_scene_wait;
    // The 12 left in the wait is not reset: sub-step 19 counts it down while the pan of 10 plays.
    // The wait handed over must be above 12, or this test never matches.
    if (g_scene_wait != 12) return;
    pan(-88, g_view_yaw, 10);
    g_scene_substep = 19;
}
void s2_19() {
    if (!evt_scene_countdown()) return;
    pan(g_view_tilt, -610, 32);
    g_scene_substep = 20;
}
void s2_20() {
    if (s0 == 3) count_then(30, 21);
}
void s2_21() {
    if (!evt_scene_countdown()) return;
    g_player_flags &= static_cast<uint16_t>(~k_keeps_music);
    evt_scene_go_to_area(54, 0xe0000, 0x100000, 128, 22);
    g_area_exit_fade = 0;
}
void s2_22() {
    if (s0 != 17) return;
    fld_unlock_player();
    s0 = 0;
    // Closes the window in which area 65's logic acts, before the next module is requested.
    evt_set_flag(12);
    evt_request_next_module();
    evt_end_scene();
}
const ModuleStateFn k_scene2_steps[] = {
    s2_0,  s2_1,  s2_2,  s2_3,  s2_4,  show_and_cue<6>, wait_dark<17, 7>, s2_7,
    s2_8,  s2_9,  s2_10, count_and_cue<15, 12>, count_and_cue<30, 13>, s2_13, s2_14, s2_15,
    s2_16, s2_17, s2_18, s2_19, s2_20, s2_21, s2_22,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 23 to 29
    s2_30,
};
static_assert(std::size(k_scene2_steps) == 31);

// The shake follows the sub-step's own work, keyed on the sub-step as it then stands.
void scene_2() {
    evt_scene_run_substeps(k_scene2_steps);
    const uint8_t n = g_scene_substep;
    // In sub-step 21 the wait starts at 30, so the shake covers only its first part and stops once
    // 18 is reached.
    if (!evt_within(n, 2, 12) && !(n == 21 && g_scene_wait > 18)) return;
    // The shift holds each entry for two frames, so one full shake takes eight: up 4 twice, then
    // down 4 twice, with two still frames between.
    g_view_height += 4 * k_shake[(g_frame_counter >> 1) & 3];
    g_map_redraw = 2;
}

// ---------------------------------------------------------------------------------------------
// State table, talk and hooks

void run_scenes();
// The four states come first and the scenes follow, so scene 1 is row 4 and scene 2 row 5. The
// table and run_scenes name each other, hence the declaration ahead of it.
const ModuleStateFn k_states[] = {start_state, area_logic, run_scenes, plat_noop, scene_1, scene_2};
static_assert(std::size(k_states) == 6);
void run_scenes() { evt_module_run_scene(k_states); }

int8_t talk_0(FieldActor*, uint8_t*) {
    evt_set_flag(0);
    return 0;
}
const TalkHandlerFn k_talk[] = {talk_0};

// Zones and handlers pair up by position and the count comes from this table, so a new row needs a
// handler at the same place in k_zone_handlers.
const TriggerZone k_zones[] = {{48, 131, 6, 0x05, 2}};
void zone_0() {
    fld_lock_player();
    // Sub-step 0 of scene 2 counts this down before it starts the cast script.
    g_scene_wait = 10;
    evt_start_scene(2, 0);
}
const ZoneHandlerFn k_zone_handlers[] = {zone_0};

// The first two rows never fire for a leader facing 4, 5 or 6.
bool facing_allowed() {
    // Only the low three bits count: a stored 13 reads as 5 and is refused, while 15 reads as 7
    // and passes.
    const uint8_t f = g_party_actors[0].head.facing & k_facing_mask;
    return f < 4 || f > 6;
}

}  // namespace
}  // namespace module04

void evt_module04_run() { evt_module_run_states(module04::k_states); }

int8_t evt_module04_talk(FieldActor* actor) { return evt_module_call_talk(module04::k_talk, actor); }

int8_t evt_module04_step_hook(int32_t x, int32_t z) {
    using namespace module04;
    if (g_area_number != 40) return 0;
    const int32_t tile_x = x >> 16, tile_z = z >> 16;
    if (!evt_flag(2) && evt_within(tile_x, 87, 90) && evt_within(tile_z, 19, 21) && facing_allowed()) {
        fld_lock_player();
        evt_set_flag(2);
        sys_play_sound_effect(516);
        // The pause that sub-step 1 counts down before the cast script starts.
        g_scene_wait = 30;
        evt_start_scene(1, 1);
        return 1;
    }
    // These two messages can repeat, as neither sets a flag; they stop once flag 3 marks the
    // arrival through zone 7.
    if (evt_flag(2) && !evt_flag(3)) {
        if (evt_within(tile_x, 87, 90) && evt_within(tile_z, 11, 16) && facing_allowed()) {
            evt_start_scene(1, 0);
            return evt_hook_show_message(2);
        }
        // The exact x is the middle of tile 77, 77.5 in 16.16 form, so the message comes up at
        // that one point of the step and not across the whole tile.
        if (evt_within(tile_z, 24, 25) && x == 0x4d8000) {
            evt_start_scene(1, 0);
            return evt_hook_show_message(3);
        }
    }
    if (evt_flag(3) && !evt_flag(7) && evt_within(tile_x, 31, 33) && z == 0x248000) {
        evt_start_scene(1, 0);
        return evt_hook_show_message(38);
    }
    return 0;
}

int8_t evt_module04_action(int32_t tile_x, int32_t tile_z) {
    return evt_module_action(module04::k_zones, module04::k_zone_handlers,
                             static_cast<uint8_t>(std::size(module04::k_zones)), tile_x, tile_z);
}

// The last field is taken from the table's own size, so an added scene row is counted without a
// change here.
extern const EventModule g_event_module_04 = {
    evt_module04_run, evt_module04_talk, evt_module04_step_hook, evt_hook_return_false, evt_module04_action,
    static_cast<uint8_t>(std::size(module04::k_states)),
};
