// The map tour of area 189 and the returns to area 193, which modules 14 and 15 both play as their
// scene 1; the flags are module 14's in either, and each keeps the pan in its own effect byte.
#pragma once

#include <cstdint>

#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/flow/transitions.h"
#include "core/ui/window_toolkit.h"
#include "events/modules/chapter_steps.h"
#include "events/modules/story_area_names.h"
#include "events/scene_toolkit.h"
#include "field/field.h"
#include "field/story_names.h"

namespace tour {

using namespace chapter;

inline uint8_t* tour_flags() { return g_module_flag_blocks[14]; }
inline void leave_area_189() { g_event_scene_flags &= static_cast<uint8_t>(~SCENE_FLAG_ALT_MAP); }
// The area change into area 189, whose crossing starts its day anew.
inline void to_area_189(int32_t x, int32_t z, uint8_t next) {
    evt_scene_go_to_area(189, x, z, 2, next);
    g_return_facing = 2;
    g_event_scene_flags |= SCENE_FLAG_ALT_MAP;
    g_day_clock = 0;
}

inline void at_0() {
    if (evt_message_open()) return;
    s0 = 0;
    cast_then(1, 1);
}
inline void at_1() {
    if (s0 != 1) return;
    sys_set_flag(tour_flags(), 1);
    to_area_189(0x10000000, 0x14000000, 2);
    g_area_music = g_current_music;
}
inline void at_2() {
    if (g_fade_busy == 0) evt_scene_message(18, 3);
}
// The map's cursor stays on the place the message names; once it has closed the camera turns
// (a pan skipped for want of a slot leaves none to wait for).
template <uint8_t& Slot, int16_t CursorY, int16_t Yaw, uint8_t Next>
void look() {
    if (evt_message_open()) {
        sys_draw_menu_cursor(152, CursorY);
        return;
    }
    Slot = evt_start_camera_pan(g_view_tilt, g_view_middle_angle, Yaw, 32);
    g_scene_substep = Next;
}
template <uint8_t& Slot, uint16_t Message, uint8_t Next>
void after_pan() {
    if (evt_effect_ended(Slot)) evt_scene_message(Message, Next);
}
inline void at_7() {
    if (evt_message_open()) {
        sys_draw_menu_cursor(152, 16);
        return;
    }
    fld_unlock_player();
    sys_clear_flag(tour_flags(), 1);
    sys_request_area_change(193, 0x1a8000, 0x1c0000, 130);
    evt_end_scene();
    leave_area_189();
}
inline void back_to_193(uint8_t entry) {
    sys_request_area_change(193, 0x1a8000, 0x1c0000, entry);
    sys_set_flag(g_global_flags, 138);
    g_area_transition = 255;
    g_area_music = k_music_none;
    evt_end_scene();
    leave_area_189();
}
inline void at_20() {
    if (evt_message_open()) return;
    sys_clear_flag(g_global_flags, 119);
    g_return_point.stored = 0;
    back_to_193(131);
}
inline void at_25() {
    if (evt_message_open()) return;
    sys_set_flag(tour_flags(), 2);
    sys_set_flag(tour_flags(), 3);
    back_to_193(132);
    g_area_exit_fade = 255;
}

template <uint8_t& Slot>
inline const SceneSubstep k_scene[] = {
    {0, at_0},
    {1, at_1},
    {2, at_2},
    {3, look<Slot, 40, -512, 4>},
    {4, after_pan<Slot, 19, 5>},
    {5, look<Slot, 56, 1024, 6>},
    {6, after_pan<Slot, 20, 7>},
    {7, at_7},
    {20, at_20},
    {25, at_25},
};

// The member lines of the travel towns, which both chapters' talk handlers 0 to 4 say: area 192
// has its own, every other area uses area 191's.
template <uint8_t Member>
int8_t talk_member_line(FieldActor*, uint8_t*) {
    evt_show_message(g_area_number == 192 ? area_192_member_line(Member) : area_191_member_line(Member));
    return 0;
}

template <uint8_t& Slot>
void scene() {
    evt_scene_run_listed(k_scene<Slot>);
}

}  // namespace tour
