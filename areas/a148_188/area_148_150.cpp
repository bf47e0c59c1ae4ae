// Areas 148 to 150: the searchlights of 148 (effect kind 126) with its switch and routine 31,
// the ride of 149 (routine 33) and its scene shifts, and area 150's refill, questions and
// routine 58, the way into the open map of area 189.
#include "areas/a148_188/area_148_150.h"

#include "areas/a148_188/ride_scene.h"
#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "battle/flow/battle_state.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/media/camera.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "events/scene_toolkit.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_commands.h"
#include "field/map/map_window.h"
#include "field/objects/object_queries.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"

namespace {

// ---- area 148 ----

constexpr uint8_t k_routine_31 = 31;
constexpr uint8_t k_flag_lights = 106;
// Cleared by area_148_callout_01, together with the area effect state.
constexpr uint8_t k_flag_left = 70;
constexpr uint16_t k_switch_sound = 516;

// The searchlight's bytes: the state in `mode`, its colour index in `state`, the timer in
// `step_frames`, the pause counter in `half_mark`, the start facing in `parameter`; the spot's
// x and z in `carrier` and `carrier_offset`, its height word in `work_word`.
constexpr uint8_t k_sweep_frames = 80;
// The remainder gives pauses of 0 to 44 frames.
constexpr uint8_t k_pause_spread = 45;
constexpr int32_t k_source_raise = 192 << 16;
constexpr int k_aim_half_cells = 5;
constexpr uint8_t k_start_colour = 2;
constexpr int16_t k_beam_width = 64;
const FxColour k_light_colours[4] = {{0, 0, 128}, {128, 0, 128}, {128, 0, 0}, {0, 0, 0}};

// The two probe offsets by timer >> 3, then the offsets in four groups of eight by facing.
const uint8_t k_sweep_probes[10][2] = {{5, 7}, {5, 7}, {5, 6}, {3, 6}, {3, 4},
                                       {3, 4}, {2, 3}, {1, 2}, {0, 1}, {0, 1}};
// A probe's number is at most 7, so (facing & 6) * 4 picks the group: facings 0 and 1 start at 0,
// 2 and 3 at 8, 4 and 5 at 16, 6 and 7 at 24.
const int8_t k_probe_cells[32][2] = {
    {-2, 2},  {-1, 1},  {-2, 1},  {-1, 0}, {-2, 0}, {-1, -1}, {-2, -1}, {-2, -2},
    {-2, -2}, {-1, -1}, {-1, -2}, {0, -1}, {0, -2}, {1, -1},  {1, -2},  {2, -2},
    {2, -2},  {1, -1},  {2, -1},  {1, 0},  {2, 0},  {1, 1},   {2, 1},   {2, 2},
    {2, 2},   {1, 1},   {1, 2},   {0, 1},  {0, 2},  {-1, 1},  {-1, 2},  {-2, 2},
};
// g_field_flags while nobody is caught: field actors frozen, a battle gathering.
constexpr uint16_t k_no_catch_flags = 0x400 | 0x1000;

// Shifted as unsigned so that a negative height keeps its bits: 2 gives 0x20000 and -1 gives
// 0xFFFF0000.
int32_t height_word(int16_t h) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(h)) << 16); }

// A camera pan kept in the routine's parameter; false while no slot is free.
bool start_pan(int16_t tilt, int16_t yaw, uint8_t frames) {
    const uint8_t slot = evt_start_camera_pan(tilt, g_view_middle_angle, yaw, frames);
    if (slot == 255) return false;
    // Kept so that state 11 of routine 31 can ask whether this very pan has ended.
    g_event_routine_param = slot;
    return true;
}

// Does not unlock the player; a state that locked them has to do so itself.
void end_routine() {
    g_event_routine = 0;
    g_event_routine_state = 0;
}

// ---- area 149 ----

constexpr uint8_t k_routine_33 = 33;
constexpr int32_t k_ride_cells = 20;
// The two view words are 5120 apart, which is 20 cells of 256. A shift by k_ride_cells therefore
// takes the view from one end to the other, and changing one of the three numbers means changing
// the others.
constexpr int32_t k_view_near_end = 25599;  // the view word after a shift forward
constexpr int32_t k_view_far_end = 30719;   // and after a shift back
constexpr uint16_t k_ride_frames = 90;
constexpr uint8_t k_spray_kind = 55;
constexpr uint16_t k_spray_image = 704;
constexpr uint8_t k_spray_layer = 6;
constexpr uint8_t k_module_14 = 14;

void shift_forward() { area_shift_ride_scene(RideAxis::X, k_ride_cells, k_view_near_end, true); }
void shift_back() { area_shift_ride_scene(RideAxis::X, -k_ride_cells, k_view_far_end, true); }

}  // namespace

// Spawns two spray effects d cells along x from the view target, one cell to either side of it in
// z.
void area_149_spawn_spray(int d) {
    // One frame in four. The ride calls this each time it runs, so this test sets the density of
    // the spray.
    if (g_frame_counter & 3) return;
    for (int i = 0; i < 2; i++) {
        EffectObject* e = fx_spawn_effect(k_spray_kind);
        if (!e) return;
        e->mode = 0;
        e->model_id = k_spray_image;
        e->x = fx_wrap_add(g_view_target_x, fx_wrap_mul(d, 0x10000));
        e->z = fx_wrap_add(g_view_target_z, i == 0 ? 0x10000 : -0x10000);
        // Taken at the effect's own x and z, which must therefore be set first.
        e->height = height_word(fld_ground_height(e->x, e->z));
        e->step_frames = 1;
        e->kind = 0;
        e->behaviour_flags = 0;
        e->layer = k_spray_layer;
    }
}

namespace {

ObjectHead& ride_boat() { return g_extra_actors[0].head; }
// Steps sub_sub_state, which picks the next entry of the table in area_149_run_ride.
void ride_next() { g_current_object->sub_sub_state++; }
void speed_up_behind() {
    // Once the boat's x is less than two cells beyond the view target, its script gets speed 3.
    if (ride_boat().x < fx_wrap_add(g_view_target_x, 0x20000)) g_extra_actors[0].script.speed_index = 3;
}

// ---- area 150 ----

constexpr uint8_t k_routine_58 = 58;
constexpr uint8_t k_refill_item = 91;
constexpr uint8_t k_refill_to = 16;
constexpr uint16_t k_item_sound = 262;

}  // namespace

// ---- area 148 ----

void area_148_choice_00() { g_message_id = g_message_choice == 0 ? 4 : 6; }
void area_148_choice_01() {
    // Any answer but 0 just closes the window; flag 89 is set only with message 5.
    if (g_message_choice != 0) {
        area_choice_close();
        return;
    }
    g_message_id = 5;
    sys_set_flag(g_global_flags, 89);
}
void area_148_callout_00() { g_area_effect_state = 1; }
void area_148_callout_01() {
    sys_clear_flag(g_global_flags, k_flag_left);
    g_area_effect_state = 0;
}
void area_148_callout_03() { g_area_effect_state = 2; }
void area_148_callout_04() { area_speaker_pick({5, 2, 8, 4}, {11, 12, 13, 14}); }
void area_148_callout_05() { area_speaker_pick({4, 8, 2, 5}, {15, 16, 17, 18}); }

int8_t area_148_arrival_trigger(int32_t x, int32_t z) { return area_row_trigger(x, z, 28, 18, 20, k_routine_31); }

int8_t area_148_object_handler_17(FieldActor*, uint8_t*) {
    area_lock_routine(k_routine_31, 10);
    return 0;
}

int8_t area_148_action_hook(int32_t tile_x, int32_t tile_z) {
    static const AreaSwitch k_switch[] = {{74, 55, 1, 20}};
    const AreaSwitch* s = area_find_switch(k_switch, tile_x, tile_z);
    if (!s) return 0;
    // The switch's `flag` field carries a routine state here: 20, where routine 31 toggles the
    // lights.
    area_lock_routine(k_routine_31, static_cast<int8_t>(s->flag));
    return 1;
}

// Puts the spot five half-cell steps from the light in the direction it faces and takes the ground
// height there. It reads the facing, so that must be set before the call.
void area_148_searchlight_aim() {
    ObjectHead& o = *g_current_object;
    const int f = o.facing & 7;
    o.carrier = fx_wrap_add(o.x, fx_wrap_mul(k_aim_half_cells, g_facing_half_cells[f][0]));
    o.carrier_offset = fx_wrap_add(o.z, fx_wrap_mul(k_aim_half_cells, g_facing_half_cells[f][1]));
    o.work_word = height_word(fld_ground_height(o.carrier, o.carrier_offset));
}

// The spot moves by twice the facing's step each frame. Velocity does not follow the facing by
// itself, so this must be called after each turn.
void area_148_searchlight_set_velocity() {
    ObjectHead& o = *g_current_object;
    o.velocity_x = 2 * g_facing_steps[o.facing & 7][0];
    o.velocity_z = 2 * g_facing_steps[o.facing & 7][1];
}

// Looks for party members at two points around the light. The points come from the sweep's timer
// and facing, not from the spot's own coordinates. With timer 40 and facing 2, row 5 gives probes
// 3 and 4, and the group offset of 8 makes them entries 11 and 12: one and two cells toward lower
// z.
void area_148_searchlight_catch() {
    ObjectHead& o = *g_current_object;
    const uint8_t row = o.step_frames >> 3;
    // A full timer of 80 would give row 10, past the ten rows.
    if (row >= sizeof k_sweep_probes / sizeof k_sweep_probes[0]) return;
    const int32_t height = o.height;
    // The point search is given no height, so the object takes the spot's height for the loop and
    // gets its own back afterwards. Inside the loop use continue, not return, or the light would
    // stay at the spot's height.
    o.height = o.work_word;
    for (uint8_t index : k_sweep_probes[row]) {
        const int8_t* d = k_probe_cells[index + (o.facing & 6) * 4];
        const uint8_t p = fld_find_party_actor_at_point(fx_wrap_add(o.x, d[0] * 0x10000),
                                                        fx_wrap_add(o.z, d[1] * 0x10000), 0);
        // The slot is checked first, as it indexes g_party_actors below. Nobody is caught while a
        // request is pending or either of the two field flags is set.
        if (p >= PARTY_ACTOR_COUNT || (g_field_flags & k_no_catch_flags) || g_mode_request != REQUEST_NONE) continue;
        ObjectHead& member = g_party_actors[p].head;
        uint8_t f = member.facing & 7;
        // Even facings move on to the next odd one, 2 to 3 for example; odd ones stay.
        if (!(f & 1)) f = (f + 1) & 7;
        // Only a member in mode 1 can be caught; one in another mode keeps its facing too.
        if (member.mode != 1) continue;
        member.facing = f;
        fld_set_party_actor_mode2(p, 2);
    }
    o.height = height;
}

// Closes the beam at the spot, with the same width and the same angle offset that
// area_148_draw_beam_band uses for that end.
void area_148_draw_spot_fan(const FxTarget& row, FxColour colour, const VertXYZ& spot, float width, int32_t angle) {
    fx_draw_beam_fan(row, colour, spot.x, spot.y, width, angle + 0xC00);
}

void area_148_draw_beam_band(const FxTarget& row, FxColour colour, const VertXYZ& source, float w0, const VertXYZ& spot,
                             float w1, int32_t angle) {
    fx_draw_beam_glow(row, colour, source.x, source.y, w0, angle + 0x400, spot.x, spot.y, w1, angle + 0xC00);
}

void area_148_draw_searchlight() {
    // Nothing is drawn while the lights are switched off or while routine 31 has blanked the field
    // after the switch.
    if (!g_field_draw_flags || !sys_test_flag(g_global_flags, k_flag_lights)) return;
    const ObjectHead& o = *g_current_object;
    const FxTarget row = fx_at_row(o.carrier, o.carrier_offset, 0);
    const FxColour colour = k_light_colours[o.state & 3];
    // The source is the object itself, the spot its carrier fields and work_word.
    const FxBeamEnd source = {o.x, o.z, o.height}, spot = {o.carrier, o.carrier_offset, o.work_word};
    fx_draw_mode(row, 0, 1, 960, 0, 1);
    // The camera's view must be loaded before the two points are projected.
    sys_load_camera_view();
    const VertXYZ a = fx_project_point(source.x, source.z, source.height);
    const VertXYZ b = fx_project_point(spot.x, spot.z, spot.height);
    fx_draw_line(row, a.x, a.y, b.x, b.y, colour, false);
    // The angle is taken on screen, from the projected source to the projected spot, and both ends
    // of the beam are set against it.
    const int32_t angle = plat_geo_atan2(b.y - a.y, b.x - a.x);
    const float w0 = fx_beam_width(source, k_beam_width), w1 = fx_beam_width(spot, k_beam_width);
    area_148_draw_spot_fan(row, colour, b, w1, angle);
    area_148_draw_beam_band(row, colour, a, w0, b, w1, angle);
    fx_draw_mode(row, 0, 1, 960, 0, 0);
}

// Runs once, as mode 1 hands over to the sweep; a second run would raise the light again.
void area_148_searchlight_start() {
    ObjectHead& o = *g_current_object;
    o.facing = o.parameter & 7;
    o.height = fx_wrap_add(o.height, k_source_raise);
    // The spot is placed along the start facing, and only then does the light turn by three to its
    // sweep direction. Parameter 6 aims along 6 and sweeps along 1. Turning first would put the
    // spot in the wrong place.
    area_148_searchlight_aim();
    o.facing = (o.facing + 3) & 7;
    area_148_searchlight_set_velocity();
    o.state = k_start_colour;
    o.step_frames = k_sweep_frames;
    o.mode = 1;
}

void area_148_searchlight_sweep() {
    ObjectHead& o = *g_current_object;
    // A pending request holds the spot and the timer still and catches nobody, but the light stays
    // drawn.
    if (g_mode_request != REQUEST_NONE) {
        area_148_draw_searchlight();
        return;
    }
    o.carrier = fx_wrap_add(o.carrier, o.velocity_x);
    o.carrier_offset = fx_wrap_add(o.carrier_offset, o.velocity_z);
    o.step_frames--;
    area_148_draw_searchlight();
    area_148_searchlight_catch();
    if (o.step_frames != 0) return;
    // Two of the eight facings a turn, so the fourth turn brings back the first sweep direction.
    o.facing = (o.facing + 2) & 7;
    area_148_searchlight_set_velocity();
    o.step_frames = k_sweep_frames;
    o.half_mark = static_cast<uint8_t>(plat_rand() % k_pause_spread);
    if (o.half_mark != 0) {
        // During a pause the timer rests at 79, so that area_148_searchlight_catch uses row 9; 80
        // would fall outside its table. A random 0 skips the pause and goes straight into the next
        // sweep with the full 80.
        o.step_frames = k_sweep_frames - 1;
        o.mode = 2;
    }
}

void area_148_searchlight_pause() {
    ObjectHead& o = *g_current_object;
    area_148_draw_searchlight();
    area_148_searchlight_catch();
    // Never 0 on entry, because mode 2 is set only with a nonzero count; the byte would otherwise
    // wrap to 255.
    if (--o.half_mark != 0) return;
    // Gives back the frame taken off for the pause, so the sweep starts at 80.
    o.step_frames++;
    o.mode = 1;
}

void area_148_run_kind126() {
    static const AreaRoutine k_states[] = {area_148_searchlight_start, area_148_searchlight_sweep,
                                           area_148_searchlight_pause};
    // Dispatched by `mode`, whose values 0, 1 and 2 the routines write.
    area_dispatch_local(k_states, 1);
}

// Three separate courses: 0 and 1 board the ride, 10 to 14 show a scene with a pan out and back,
// and 20 and 21 work the light switch.
void area_148_event_routine_31() {
    switch (g_event_routine_state) {
    case 0:
    case 1: area_board_ride_149(0x1C0000, 0xC0000, 128); return;
    case 10:
        // Stays in this state and tries again next frame while no slot is free.
        if (start_pan(-922, 400, 48)) g_event_routine_state = 11;
        return;
    case 11:
        if (!evt_effect_ended(g_event_routine_param)) return;
        fld_start_view_script(2);
        g_event_routine_state = 12;
        return;
    case 12:
        // Waits for scratch byte 3 to become 32; state 14 later waits for it to be 0 again before
        // the player is let go.
        if (g_script_scratch[3] != 32) return;
        sys_set_flag(g_global_flags, 90);
        g_event_routine_timer = 32;
        g_event_routine_state = 13;
        return;
    case 13:
        // The timer set to 32 lets the 32nd call through. It then stays at 0, so a pan that finds
        // no slot is tried again on each following frame without the timer wrapping.
        if (g_event_routine_timer > 0 && --g_event_routine_timer > 0) return;
        if (start_pan(-682, 512, 32)) g_event_routine_state = 14;
        return;
    case 14:
        if (g_script_scratch[3] != 0) return;
        fld_unlock_player();
        end_routine();
        return;
    case 20:
        // Toggled first, so the test below sees the new setting: lights on darkens the map
        // palettes, lights off sets the tint back to zero.
        sys_toggle_flag(g_global_flags, k_flag_lights);
        sys_play_sound_effect(k_switch_sound);
        if (sys_test_flag(g_global_flags, k_flag_lights)) fld_tint_map_palettes(0, 0x380, -6, -4, -4);
        else fld_tint_map_palettes(0, 0x380, 0, 0, 0);  // the rows the lights darkened, all of them
        // The field is left undrawn while the timer of 15 runs; state 21 must set FIELD_DRAW_ALL
        // again before the routine ends.
        g_field_draw_flags = 0;
        g_event_routine_timer = 15;
        g_event_routine_state = 21;
        return;
    case 21:
        if (g_event_routine_timer > 0 && --g_event_routine_timer > 0) return;
        g_field_draw_flags = FIELD_DRAW_ALL;
        fld_unlock_player();
        end_routine();
        return;
    default: return;
    }
}

// ---- area 149 ----

void area_149_ride_state_0() {
    area_callout_repeat();
    // The ride goes through its states as the camera offset falls: below 2176, below 1664, then
    // exactly 0. Each crossing writes scratch byte 0 (10, 15, 20) and plays a sound, while the
    // spray moves from four cells to one from the view target.
    if (g_camera_offset_z < 2176) {
        g_extra_actors[0].script.speed_index = 1;
        g_script_scratch[0] = 10;
        sys_play_sound_effect(1);
        ride_next();
    }
    area_149_spawn_spray(-4);
}
void area_149_ride_state_1() {
    area_callout_repeat();
    if (g_camera_offset_z < 1664) {
        g_script_scratch[0] = 15;
        sys_play_sound_effect(0);
        ride_next();
    }
    speed_up_behind();
    area_149_spawn_spray(-3);
}
void area_149_ride_state_2() {
    area_callout_repeat();
    if (g_camera_offset_z == 0) {
        g_script_scratch[0] = 20;
        sys_play_sound_effect(1);
        ride_next();
    }
    speed_up_behind();
    area_149_spawn_spray(-2);
}
void area_149_ride_state_3() {
    // The last state has no way on: it repeats the callout and keeps the spray going.
    area_callout_repeat();
    area_149_spawn_spray(-1);
}
void area_149_run_ride() {
    static const AreaRoutine k_states[] = {area_149_ride_state_0, area_149_ride_state_1, area_149_ride_state_2,
                                           area_149_ride_state_3};
    area_dispatch_local(k_states, 4);
}

void area_149_entry() {
    FieldActor& boat = g_extra_actors[0];
    if (g_prev_area == 148) {
        // Coming from area 148 the boat is moved 22 cells along x, so its ground height is read
        // again after the move.
        boat.head.x = fx_wrap_add(boat.head.x, 22 * 0x10000);
        area_actor_to_script(boat, 1);
        boat.head.height = height_word(fld_ground_height(boat.head.x, boat.head.z));
        g_area_effect_state = 1;
        // The boat's script and the effect state are set in either case; the timed crossing of
        // routine 33 needs flag 17 of module block 14.
        if (!sys_test_flag(g_module_flag_blocks[k_module_14], 17)) return;
        g_event_routine = k_routine_33;
        g_event_routine_state = 0;
        g_event_routine_timer = k_ride_frames;
    } else if (g_prev_area == 167) {
        area_actor_to_script(boat, 2);
        g_area_effect_state = 2;
        g_event_routine = k_routine_33;
        // State 10 is the way back to area 148, state 0 the way on to area 167. Both count the
        // timer, so it is set along with the state.
        g_event_routine_state = 10;
        g_event_routine_timer = k_ride_frames;
    }
}

void area_149_shift_scene_back() {
    // Acts only when the view stands exactly on the near end; the shift puts it at the far end,
    // ready for the next pass.
    if (g_view_pos_x != k_view_near_end) return;
    shift_back();
    for (EffectObject& e : g_effect_objects) {
        // Spray already in the air has to move with the scene by the same 20 cells, or it would be
        // left behind, and its height is read again at the new place. An effect's kind number is
        // in `slot`.
        if (!(e.flags & OBJ_ACTIVE) || e.slot != k_spray_kind) continue;
        e.x = fx_wrap_sub(e.x, k_ride_cells * 0x10000);
        e.height = height_word(fld_ground_height(e.x, e.z));
    }
}

void area_149_event_routine_33() {
    switch (g_event_routine_state) {
    case 0:
    case 10: {
        const bool forward = g_event_routine_state == 0;
        // The ride loops over the same stretch: forward, the view jumps from the far end to the
        // near one, and backward the other way.
        if (g_view_pos_x == (forward ? k_view_far_end : k_view_near_end)) forward ? shift_forward() : shift_back();
        if (g_event_routine_timer > 0 && --g_event_routine_timer > 0) return;
        // 0 becomes 2 and 10 becomes 12, the area change that belongs to each direction.
        g_event_routine_state = static_cast<int8_t>(g_event_routine_state + 2);
        return;
    }
    case 2:
        g_script_scratch[3] = 32;
        end_routine();
        sys_request_area_change(167, 0x280000, 0x630000, 129);
        return;
    case 12:
        g_script_scratch[3] = 32;
        end_routine();
        sys_request_area_change(148, 0xA0000, 0x190000, 129);
        return;
    default: return;
    }
}

// ---- area 150 ----

void area_150_choice_00() {
    static const uint16_t k_messages[] = {39, 40};
    area_choice_message_table(k_messages);
    if (g_message_choice != 0) return;
    const uint8_t held = sys_count_item(0, k_refill_item, false);
    // Also keeps the subtraction below from going negative before it is cast to a byte. With 5
    // held, 11 are added to make 16.
    if (held >= k_refill_to) return;
    if (area_add_reward_item(0, k_refill_item, static_cast<uint8_t>(k_refill_to - held)))
        sys_play_sound_effect(k_item_sound);
}
void area_150_choice_01() {
    static const uint16_t k_messages[] = {42, 43, 44};
    area_choice_message_table(k_messages);
}
void area_150_choice_02() {
    area_choice_close();
    // The answer becomes a state of routine 58: 12 travels to area 189, 14 lets the player go.
    area_answer_routine(g_message_choice == 0 ? 12 : 14);
}

int8_t area_150_step_trigger(int32_t x, int32_t z) {
    const int32_t tx = x >> 16, tz = z >> 16;
    // A square of six by six cells, both ends included.
    if (tx < 23 || tx > 28 || tz < 51 || tz > 56) return 0;
    area_lock_routine(k_routine_58, 10);
    return 1;
}

void area_150_event_routine_58() {
    switch (g_event_routine_state) {
    case 10:
        area_open_message(45);
        // State 11 has no case, so the routine rests there until the answer in area_150_choice_02
        // names the next state.
        g_event_routine_state = 11;
        return;
    case 12:
        // Waits until the message request is gone before the player is unlocked.
        if (g_mode_request == REQUEST_MESSAGE) return;
        fld_unlock_player();
        sys_request_area_change(189, 0x17800000, 0xF000000, 10);
        g_field_flags |= 0x40;
        area_travel_start(10);
        end_routine();
        return;
    case 14:
        if (g_mode_request == REQUEST_MESSAGE) return;
        fld_unlock_player();
        end_routine();
        return;
    case 20:
    case 21:
    case 22: area_travel_homecoming(); return;
    default: return;
    }
}

namespace {

const AreaRoutine k_148_choices[] = {area_148_choice_00, area_148_choice_01};
// The position is the callout number; the shared routine fills number 2, between the area's own.
const AreaRoutine k_148_callouts[] = {area_148_callout_00, area_148_callout_01, area_callout_copy_extra0,
                                      area_148_callout_03, area_148_callout_04, area_148_callout_05};
const AreaRoutine k_149_callouts[] = {area_callout_copy_extra0, area_149_run_ride};
const AreaRoutine k_150_choices[] = {area_150_choice_00, area_150_choice_01, area_150_choice_02};

}  // namespace

// Filled by position, unlike the tables that name their members, so the order must follow
// AreaCodeTables; the nullptr holds the place between the entry hook and the arrival trigger.
const AreaCodeTables g_area_148_code = {k_148_choices, area_count(k_148_choices), k_148_callouts,
                                        area_count(k_148_callouts), btl_nop, nullptr, area_148_arrival_trigger,
                                        area_148_action_hook};
const AreaCodeTables g_area_149_code = {.routines = k_149_callouts, .routine_count = area_count(k_149_callouts),
                                        .entry_hook = area_149_entry};
const AreaCodeTables g_area_150_code = {.choice_handlers = k_150_choices,
                                        .choice_handler_count = area_count(k_150_choices),
                                        .step_trigger = area_150_step_trigger};
