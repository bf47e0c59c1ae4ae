/*
 * Moves a looping ride scene along one map axis, starts event routines with the player locked, and
 * steps through the boarding of one journey and the homecoming from another. The stepped functions
 * keep their place in g_event_routine_state and expect to be called again and again: a call does
 * one step, or returns at once while a script, message or sound is still running. The last step
 * zeroes the routine and its state, so the work is not repeated. The row trigger goes through the
 * same locking helper as other callers.
 */
#include "areas/a148_188/ride_scene.h"

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/ui/message_window.h"
#include "areas/area_helpers.h"
#include "events/global_events.h"
#include "field/party/party_roster.h"
#include "effects/effects.h"
#include "field/field.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/object_head.h"

namespace {

// Height as a 16.16 word. The shift is done unsigned so that a negative height keeps its bits: -2
// becomes 0xFFFE0000, which is -2.0.
int32_t ground_word(int32_t x, int32_t z) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(fld_ground_height(x, z))) << 16);
}

}  // namespace

void area_shift_ride_scene(RideAxis axis, int32_t cells, int32_t view_word, bool grounded) {
    // Whole cells to 16.16: 3 cells are 0x30000. The origin takes `cells` itself, the actors and
    // the view target take `d`.
    const int32_t d = fx_wrap_mul(cells, 0x10000);
    ObjectHead& view = g_view_actor.head;
    ObjectHead& extra = g_extra_actors[0].head;
    if (axis == RideAxis::X) {
        g_window_origin_x = fx_wrap_add(g_window_origin_x, cells);
        view.x = fx_wrap_add(view.x, d);
        g_view_pos_x = view_word;
        g_view_target_x = fx_wrap_add(g_view_target_x, d);
        extra.x = fx_wrap_add(extra.x, d);
    } else {
        g_window_origin_z = fx_wrap_add(g_window_origin_z, cells);
        g_view_target_z = fx_wrap_add(g_view_target_z, d);
        view.z = fx_wrap_add(view.z, d);
        extra.z = fx_wrap_add(extra.z, d);
        g_view_pos_z = view_word;
    }
    // The ground is sampled at the view target, so this has to follow the target's jump above.
    if (grounded) {
        const int16_t h = fld_ground_height(g_view_target_x, g_view_target_z);
        view.height = ground_word(g_view_target_x, g_view_target_z);
        fld_set_view_height(h);
    }
    fld_rebuild_window_cells();
    // Extra actor 0's ground is read after the rebuild, at the x or z it was moved to above.
    if (grounded) extra.height = ground_word(extra.x, extra.z);
}

void area_board_ride_149(int32_t x, int32_t z, uint8_t entry) {
    if (g_event_routine_state == 0) {
        fld_run_cast_script(0);
        g_event_routine_state = 1;
        return;
    }
    // Any state but 0 waits here until the cast script reports 24.
    if (g_script_scratch[3] != 24) return;
    g_event_routine = 0;
    g_event_routine_state = 0;
    sys_set_flag(g_global_flags, 70);
    sys_request_area_change(149, x, z, entry);
}

void area_lock_routine(uint8_t routine, int8_t state) {
    fld_lock_player();
    g_event_routine = static_cast<int8_t>(routine);
    g_event_routine_state = state;
}

int8_t area_row_trigger(int32_t x, int32_t z, int32_t row, int32_t x0, int32_t x1, uint8_t routine) {
    // Dropping the fraction lets any position inside a cell count: 0x1A8000 is cell 26. Both ends
    // of x0..x1 belong to the trigger.
    const int32_t tx = x >> 16, tz = z >> 16;
    if (tz != row || tx < x0 || tx > x1) return 0;
    area_lock_routine(routine, 0);
    return 1;
}

void area_travel_start(uint8_t facing) {
    g_return_point.facing = facing;
    g_travel_steps = 0;
    g_travel_cycles = 0;
    // Area 189 takes 1 per step while the alternate state is on, so 240 lasts 240 steps, half of
    // the first 480.
    g_travel_supply = 240;
    g_travel_hunger_steps = 0;
    g_travel_hunger_stage = 0;
    g_event_scene_flags |= SCENE_FLAG_ALT_MAP;
}

void area_travel_homecoming() {
    constexpr uint8_t k_module_14 = 14;
    switch (g_event_routine_state) {
    case 20:
        if (g_mode_request != REQUEST_NONE) return;
        // The message is picked by flag 3 here, so the flag may be cleared no earlier than state
        // 22.
        area_open_message(sys_test_flag(g_module_flag_blocks[k_module_14], 3) ? 37 : 32);
        g_event_routine_state = 21;
        return;
    case 21:
        if (g_mode_request == REQUEST_MESSAGE) return;
        fld_restore_party_records();
        sys_play_sound_stream(0);
        g_event_routine_state = 22;
        return;
    case 22:
        if (!sys_sound_stream_done()) return;
        g_script_scratch[0] = 1;
        sys_play_music(149, 16);
        sys_start_fade(1);
        g_field_draw_flags = FIELD_DRAW_ALL;
        sys_clear_flag(g_module_flag_blocks[k_module_14], 3);
        sys_clear_flag(g_global_flags, 138);
        g_event_routine = 0;
        g_event_routine_state = 0;
        return;
    default: return;
    }
}

void area_callout_copy_extra0() {
    ObjectHead* o = g_current_object;
    // Without a current object the callout does nothing.
    if (!o) return;
    const ObjectHead& extra = g_extra_actors[0].head;
    o->x = extra.x;
    o->z = extra.z;
    o->height = extra.height;
}
