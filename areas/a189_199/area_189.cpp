// Area 189: the crossing in leader mode 13, its entry hook, choices and routine 50.
#include "areas/a189_199/area_189.h"

#include <algorithm>

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/media/camera.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/event_core.h"
#include "events/modules/module_routines.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map_commands.h"
#include "field/map/map_window.h"
#include "field/party/movement.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/input.h"
#include "platform/random.h"

// Each pair is a vector of length about 4096, a sixteenth of a cell, and neighbouring facings lie
// 22.5 degrees apart. Facing 2 points straight along -z, facing 6 along +x. Doubled and applied
// for 8 frames, facing 2 covers 2 * 4096 * 8 = 65536, exactly one cell.
const int16_t g_mode13_directions[16][2] = {
    {-2896, -2896}, {-1568, -3784}, {0, -4096},     {1568, -3784}, {2896, -2896}, {3784, -1568},
    {4096, 0},      {3784, 1568},   {2896, 2896},   {1568, 3784},  {0, 4096},     {-1568, 3784},
    {-2896, 2896},  {-3784, 1568},  {-4096, 0},     {-3784, -1568},
};

namespace {

// The values index k_mode13_states, so the two lists must keep the same order.
enum : uint8_t { START = 0, PLACE = 1, STEER = 2, MOVE = 3, TURN = 4 };
enum : uint8_t { STEER_NONE = 0, STEER_FORWARD = 1, STEER_RIGHT = 2, STEER_LEFT = 3 };
enum : uint8_t { PAD_NOTHING = 0, PAD_FORWARD = 1, PAD_TURN = 2 };

// Picked by two random bits: half of the four entries keep the facing, the others turn it one step
// to either side.
constexpr int8_t k_leave_offsets[4] = {-1, 0, 1, 0};
constexpr uint8_t k_step_frames = 8;
// A facing is 256 units of yaw, so a turn takes 256 / 16 = 16 frames.
constexpr int8_t k_turn_step = 16;
constexpr uint16_t k_camp_sound = 261, k_hurt_sound = 264, k_penalty_sound = 267;
constexpr uint16_t k_player_camp_off = 0x40, k_player_no_encounters = 0x20;
constexpr uint8_t k_module = 14;
constexpr uint8_t k_flag_sent = 4, k_flag_walk_in = 9, k_flag_walked_in = 10;
// Steps 0 to 479 of a cycle have the alternate map state on, 480 to 959 have it off.
constexpr uint16_t k_half_cycle = 480, k_cycle = 960;
constexpr uint8_t k_supply_gain = 8;
constexpr uint8_t k_hunger_stages = 4;
constexpr uint8_t k_penalty_max = 9;
constexpr uint8_t k_accessory_double = 21, k_accessory_half = 20;
constexpr uint8_t k_item_class_accessory = 3;
constexpr int32_t k_cell = 0x10000;
constexpr int32_t k_wrap = 256 * k_cell;

// The cells are compared with rounded_cell results, so x and z must be multiples of 256 to match
// at all.
struct RegionFlag {
    int32_t x, z;  // rounded cell
    uint8_t flag;
};
constexpr RegionFlag k_region_flags[] = {{2816, 3840, 117}, {5376, 4352, 118}, {3072, 5120, 139},
                                         {4096, 4352, 140}, {7424, 5888, 141}, {5120, 5120, 142}};

using Fn = void (*)();
const Fn k_mode13_states[] = {area_189_mode13_start, area_189_mode13_place, area_189_mode13_steer,
                              area_189_mode13_move, area_189_mode13_turn};

PartyActor& leader() { return g_party_actors[0]; }
ObjectHead& head() { return g_party_actors[0].head; }
uint8_t facing() { return head().facing & 15; }
// The leader's behaviour_flags byte holds the signed yaw step between frames: steer state sets it,
// the turn state reads it.
int8_t& turn_step() { return reinterpret_cast<int8_t&>(head().behaviour_flags); }
uint8_t& indicator() { return head().parameter; }
// 1 while the leader steps or turns, 0 once he stands.
uint8_t& moving_byte() { return leader().walk.action; }

bool module14_flag(uint8_t n) { return sys_test_flag(g_module_flag_blocks[k_module], n) != 0; }
bool locked() { return (g_player_flags & PLAYER_LOCKED) != 0; }
bool exit_under_way() { return (g_field_flags & 0x40) != 0; }
// The whole cell rounded down to a block of 256: cell 5700 gives 5632. Tests against these values
// therefore cover whole blocks, so `x <= 2304` holds up to cell 2559.
int32_t rounded_cell(int32_t v) { return (v >> 16) & ~0xFF; }
// Yaw runs against the facing: facing 2 is yaw 0, facing 3 is 15 * 256 = 3840. A right turn
// therefore adds 1 to the facing and takes 256 from the yaw, modulo 4096.
uint16_t view_yaw_of(uint8_t f) { return static_cast<uint16_t>(((2 - f) & 15) * 256); }
uint8_t leaving_facing() { return static_cast<uint8_t>((facing() + k_leave_offsets[plat_rand() & 3]) & 15); }

// A member wearing `item`: each test looks no further than the first one found.
bool member_wears(uint8_t item) {
    for (uint8_t id : g_party_members)
        if (id != 255 && fld_count_equipped_item(id, k_item_class_accessory, item) > 0) return true;
    return false;
}

uint16_t encounter_steps() {
    // The base is 150 to 181 steps. Wearing both accessories cancels out, and the alternate state
    // being off doubles the count, so the result lies between 75 and 724 and fits 16 bits.
    uint32_t n = (plat_rand() & 31) + 150;
    if (member_wears(k_accessory_double)) n *= 2;
    if (member_wears(k_accessory_half)) n /= 2;
    if (g_alt_map_state == 0) n *= 2;
    return static_cast<uint16_t>(n);
}

void set_view_target() {
    // Anything that moves the leader's x or z has to call this, or the view stays behind.
    g_view_target_x = head().x;
    g_view_target_z = head().z;
    g_map_redraw = 2;
}

// The steering of state 2, also taken at once at a step's end.
void steer() {
    ObjectHead& o = head();
    // Returning without touching the state means that state STEER simply tries again on the next
    // frame, once the lock, exit or request is gone.
    if (locked() || exit_under_way() || g_mode_request != REQUEST_NONE) return;
    if (g_pad1.pressed & PAD_START) {
        area_189_mode13_exit_map();
        return;
    }
    if ((g_pad1.pressed & g_button_map[2]) && !(g_player_flags & k_player_camp_off)) {
        area_189_mode13_open_menu();
        return;
    }
    switch (area_189_mode13_read_pad()) {
    case PAD_NOTHING:
        o.step_frames = 0;
        area_189_mode13_stop();
        return;
    case PAD_TURN:
        moving_byte() = 1;
        // The first of the turn's 16 yaw steps is taken here, the other 15 in state TURN.
        g_view_yaw = static_cast<int16_t>((g_view_yaw + turn_step()) & 0xFFF);
        o.state = TURN;
        return;
    default: area_189_mode13_begin_step(); return;
    }
}

bool supply_step() {
    uint8_t& supply = g_game_state.travel_supply;
    // True is returned just for the step that empties the supply and opens message 1; the caller
    // then halts the leader. While any supply is left at the start of a step, the hunger counters
    // are held at zero.
    if (supply) {
        const int fall = g_alt_map_state ? 1 : 3;
        // Clamped at 0, since 2 left with a fall of 3 would otherwise wrap in the unsigned byte.
        supply = static_cast<uint8_t>(std::max(0, supply - fall));
        g_game_state.travel_hunger_steps = 0;
        g_game_state.travel_hunger_stage = 0;
        if (supply == 0) {
            area_open_message(1);
            return true;
        }
        return false;
    }
    uint8_t& steps = g_game_state.travel_hunger_steps;
    // The limit is drawn anew at each step: 7 to 14 with the alternate state off, 27 to 34 with it
    // on. A hunger hit can thus come as soon as the counter reaches the lowest limit, and comes at
    // the highest at the latest.
    const int interval = (plat_rand() & 7) + 20 * g_alt_map_state + 7;
    if (steps < interval) {
        steps++;
        return false;
    }
    steps = 0;
    uint8_t& stage = g_game_state.travel_hunger_stage;
    // Hits one to four cost HP, the fifth adds a penalty point instead, and then the round starts
    // over.
    if (stage < k_hunger_stages) {
        area_189_starve_damage();
        g_area_effect_state = 1;
        sys_play_sound_effect(k_hurt_sound);
        stage++;
    } else {
        area_189_starve_penalty();
        g_area_effect_state = 2;
        sys_play_sound_effect(k_penalty_sound);
        stage = 0;
    }
    return false;
}

void switch_half_cycle() {
    uint8_t& supply = g_game_state.travel_supply;
    uint16_t& steps = g_game_state.travel_steps;
    steps++;
    // An equality test, so that the change happens once, on step 480 itself. The inn of area 192
    // sets the counter to 480 directly and so passes this point without message 5.
    if (steps == k_half_cycle) {
        // An empty supply gains nothing, so hunger goes on across the change. With 10 left at step
        // 480 it becomes 18, and supply_step then takes 3 at the new rate, leaving 15.
        if (supply) supply = static_cast<uint8_t>(supply + k_supply_gain);
        g_event_scene_flags &= static_cast<uint8_t>(~1);
        g_alt_map_state = 0;
        area_open_message(5);
    } else if (steps >= k_cycle) {
        if (supply) supply = static_cast<uint8_t>(supply + k_supply_gain);
        // The scene flag and g_alt_map_state are changed together in both branches; the supply,
        // the hunger and the exits all go by g_alt_map_state.
        g_event_scene_flags |= 1;
        g_alt_map_state = 1;
        steps = 0;
        g_game_state.travel_cycles++;
        area_open_message(6);
    }
}

void keep_inside() {
    ObjectHead& o = head();
    // Both coordinates are rounded before any shift, so one call moves each axis by one block at
    // most.
    const int32_t x = rounded_cell(o.x), z = rounded_cell(o.z);
    // The shift is one whole 256-cell block, which keeps the place within the block: cell 2500
    // becomes 2756, and cell 7940 becomes 7684.
    if (x <= 2304) o.x += k_wrap;
    if (z <= 3328) o.z += k_wrap;
    if (x >= 7936) o.x -= k_wrap;
    if (z >= 6400) o.z -= k_wrap;
    set_view_target();
}

bool encounter() {
    // The threshold was drawn by encounter_steps when the mode started. g_leader_step_count counts
    // finished steps, not frames.
    if ((g_player_flags & k_player_no_encounters) || g_leader_step_count < leader().walk.encounter_counter) return false;
    g_leader_step_count = 0;
    const int32_t x = rounded_cell(head().x), z = rounded_cell(head().z);
    // Marks the block where the encounter happened. The table's blocks are all different, so at
    // most one flag is set, and the mode's start state clears all six again.
    for (const RegionFlag& r : k_region_flags)
        if (r.x == x && r.z == z) sys_set_flag(g_global_flags, r.flag);
    g_return_point.facing = leaving_facing();
    sys_request_area_change(125, 0x190000, 0x190000, 4);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The mode

void area_189_run_leader_mode13() { dispatch(k_mode13_states, head().state); }

void area_189_mode13_start() {
    ObjectHead& o = head();
    plat_geo_set_offset(160, 185);
    plat_geo_set_screen_distance(300);
    g_view_tilt = -750;
    o.facing = g_return_point.facing & 15;
    g_camera_offset_z = -3456;
    g_map_redraw = 4;
    // The yaw is set outright to match the facing; state TURN relies on the two agreeing whenever
    // no turn is under way.
    g_view_yaw = static_cast<int16_t>(view_yaw_of(facing()));
    g_view_target_x = o.x;
    g_view_target_z = o.z;
    o.height = static_cast<int32_t>(static_cast<uint32_t>(fx_ground_height_blocks(o.x, o.z)) << 16);
    o.velocity_x = o.velocity_z = o.vertical_velocity = 0;
    o.draw_flags = 0;
    indicator() = STEER_NONE;
    g_leader_step_count = 0;
    // Drawn once per start of the mode, together with the zeroed step count that encounter()
    // compares with it.
    leader().walk.encounter_counter = encounter_steps();
    for (const RegionFlag& r : k_region_flags) sys_clear_flag(g_global_flags, r.flag);
    o.state = PLACE;
}

void area_189_mode13_place() {
    ObjectHead& o = head();
    // The camera has to be loaded before the leader's place is turned into model space and
    // projected below.
    sys_load_camera_view();
    const int32_t at[3] = {g_view_target_x, g_view_target_z, o.height};
    const SVector v = sys_world_to_model(at);
    float xy[2] = {0, 0};
    int32_t dq = 0;
    o.depth = plat_geo_project(&v, xy, &dq);
    // The self-comparison is false for NaN, which then gives 0. The clamp matters because
    // converting a float outside the 16-bit range is undefined.
    o.screen_y = static_cast<int16_t>(std::clamp(xy[1] == xy[1] ? xy[1] : 0.0f, -32768.0f, 32767.0f));
    o.vertical_velocity = 1;
    if (module14_flag(k_flag_walk_in) && !module14_flag(k_flag_walked_in)) {
        // The crossing's scene walks the leader in on its own.
        g_effect_objects[0].flags |= OBJ_HIDDEN;
        o.state = MOVE;
        o.velocity_z = -8192;
        // 120 frames at -8192 are -983040, a walk of 15 cells toward -z. State MOVE carries it out
        // like an ordinary long step, so it finishes through the step's end and counts as one
        // step.
        o.step_frames = 120;
        g_scene_wait = 60;
        return;
    }
    o.state = STEER;
}

void area_189_mode13_steer() { steer(); }

void area_189_mode13_exit_map() {
    ObjectHead& o = head();
    // The exact position is kept, because the inns send the party back to g_return_point when it
    // leaves.
    g_return_point.x = o.x;
    g_return_point.z = o.z;
    g_return_point.area = 189;
    g_return_point_armed++;
    g_return_point.facing = leaving_facing();
    // The town follows the half of the cycle. With the alternate state on it is area 192, whose
    // inn skips ahead to step 480; with it off it is area 191, whose inn begins a new cycle.
    if (g_alt_map_state) sys_request_area_change(192, 19 * k_cell, 22 * k_cell, 4);
    else sys_request_area_change(191, 30 * k_cell, 22 * k_cell, 4);
}

void area_189_mode13_open_menu() {
    sys_play_sound_effect(k_camp_sound);
    g_mode_request = REQUEST_CAMP_MENU;
    // Steering stays idle for as long as the menu's request stands and resumes by itself
    // afterwards.
    head().state = STEER;
}

uint8_t area_189_mode13_read_pad() {
    ObjectHead& o = head();
    // Held buttons count, not just fresh presses, so a direction kept down repeats. Up wins over
    // right, and right over left.
    const uint16_t pad = g_pad1.now;
    if (pad & PAD_UP) {
        indicator() = STEER_FORWARD;
        return PAD_FORWARD;
    }
    if (pad & PAD_RIGHT) {
        indicator() = STEER_RIGHT;
        // The facing jumps to its final value at once; the view yaw catches up over the turn and
        // tells when it is finished.
        o.facing = static_cast<uint8_t>((o.facing + 1) & 15);
        turn_step() = -k_turn_step;
        return PAD_TURN;
    }
    if (pad & PAD_LEFT) {
        indicator() = STEER_LEFT;
        o.facing = static_cast<uint8_t>((o.facing - 1) & 15);
        turn_step() = k_turn_step;
        return PAD_TURN;
    }
    return PAD_NOTHING;
}

void area_189_mode13_begin_step() {
    ObjectHead& o = head();
    o.step_frames = k_step_frames;
    o.velocity_x = 2 * g_mode13_directions[facing()][0];
    o.velocity_z = 2 * g_mode13_directions[facing()][1];
    // The ground and the border tests use the place where the step would end, before the leader
    // has moved at all.
    const int32_t ax = fx_wrap_add(o.x, k_step_frames * o.velocity_x);
    const int32_t az = fx_wrap_add(o.z, k_step_frames * o.velocity_z);
    const uint32_t ground = static_cast<uint32_t>(fx_ground_height_blocks(ax, az)) << 16;
    // The climb is spread evenly over the step: ground 16 higher gives 2 per frame. What the
    // division drops does not add up, since the next step measures from the height actually
    // reached.
    o.vertical_velocity = fx_wrap_sub(static_cast<int32_t>(ground), o.height) / k_step_frames;
    const int32_t x = rounded_cell(ax), z = rounded_cell(az);
    // The southern border: cells 4096 to 5375 in x, from 6144 on in z. Message 2 opens and the
    // velocities just set are zeroed again by the stop.
    if (x >= 4096 && x <= 5120 && z >= 6144) {
        area_open_message(2);
        area_189_mode13_stop();
        return;
    }
    // While k_flag_sent is set, the blocks up to 3584 in z are closed for cells 5376 to 6655 in x.
    // Compared with a rounded value, `z < 3585` includes block 3584.
    if (module14_flag(k_flag_sent) && x >= 5376 && x <= 6400 && z < 3585) {
        area_open_message(3);
        area_189_mode13_stop();
        return;
    }
    // One of the 8 frames is used up here and state MOVE takes the other 7. Its next call finds 0
    // left and ends the step, and may begin another at once, so a held direction moves without a
    // pause.
    o.step_frames--;
    area_189_mode13_step_frame();
    moving_byte() = 1;
    o.state = MOVE;
}

void area_189_mode13_step_frame() {
    ObjectHead& o = head();
    o.x = fx_wrap_add(o.x, o.velocity_x);
    o.z = fx_wrap_add(o.z, o.velocity_z);
    o.height = fx_wrap_add(o.height, o.vertical_velocity);
    set_view_target();
}

void area_189_mode13_move() {
    ObjectHead& o = head();
    moving_byte() = 1;
    if (o.step_frames) {
        o.step_frames--;
        area_189_mode13_step_frame();
        return;
    }
    area_189_mode13_step_end();
}

void area_189_mode13_turn() {
    ObjectHead& o = head();
    g_view_yaw = static_cast<int16_t>((g_view_yaw + turn_step()) & 0xFFF);
    // An exact match is reached because the yaw starts on a multiple of 256 and moves by 16. The
    // mask keeps it in 0 to 4095, the range view_yaw_of returns.
    if (static_cast<uint16_t>(g_view_yaw) == view_yaw_of(facing())) {
        moving_byte() = 0;
        o.state = STEER;
    }
}

void area_189_mode13_stop() {
    ObjectHead& o = head();
    o.velocity_x = o.velocity_z = o.vertical_velocity = 0;
    indicator() = STEER_NONE;
    moving_byte() = 0;
    // Each way of halting comes back to STEER, where the pad is read on the next frame.
    o.state = STEER;
}

void area_189_mode13_step_end() {
    ObjectHead& o = head();
    o.velocity_x = o.velocity_z = o.vertical_velocity = 0;
    g_leader_step_count++;
    // The order matters: the half cycle is switched first, so the supply falls at the new rate on
    // the same step. Then come message, scripted send, arrival hook, map wrap and encounter, and
    // the first that takes over stops the leader and skips the rest.
    switch_half_cycle();
    // switch_half_cycle returns nothing, so its messages 5 and 6 are noticed through the request
    // they leave standing.
    if (supply_step() || g_mode_request == REQUEST_MESSAGE) {
        area_189_mode13_stop();
        return;
    }
    if (!module14_flag(k_flag_sent)) {
        const int32_t x = rounded_cell(o.x), z = rounded_cell(o.z);
        // Cells 5632 to 6143 in x, below 4352 in z. This applies until k_flag_sent is set.
        if ((x == 5632 || x == 5888) && z <= 4096) {
            evt_module14_send_to_area196();
            area_189_mode13_stop();
            return;
        }
    }
    if (evt_call_arrival_hook(o.x, o.z) != 0) {
        area_189_mode13_stop();
        return;
    }
    keep_inside();
    if (encounter()) {
        area_189_mode13_stop();
        return;
    }
    const uint16_t go = PAD_UP | PAD_RIGHT | PAD_LEFT | g_button_map[0];
    if (!locked() && !exit_under_way() && (g_leader_input & go)) {
        // Set before steer(), which can return without choosing a state; the leader would
        // otherwise remain in MOVE with no frames left.
        o.state = STEER;
        steer();
        return;
    }
    area_189_mode13_stop();
}

void area_189_starve_damage() {
    for (CharacterRecord& r : g_character_records) {
        // A character already down stays down: the hunger only ever takes.
        if (r.hp == 0) continue;
        // Two percent, rounded to the nearest point: maximum 24 loses 0, 25 loses 1, 120 loses 2.
        int loss = (2 * r.base.max_hp + 50) / 100;
        // At least 1 HP remains: with 2 HP and a loss of 3, just 1 is taken.
        if (r.hp <= loss) loss = r.hp - 1;
        r.hp = static_cast<uint16_t>(r.hp - loss);
    }
}

void area_189_starve_penalty() {
    for (CharacterRecord& r : g_character_records) {
        // The count stops at 9. Stats are recalculated for the records that gained a point.
        if (r.knockout_count >= k_penalty_max) continue;
        r.knockout_count++;
        sys_recalc_character_stats(&r);
    }
}

// ---------------------------------------------------------------------------------------------
// Entry hook, choices and routine 50

void area_189_entry() {
    // Flag 130 is set by an inn's rest, which also turned the field drawing off; it is turned on
    // again here on the way back.
    if (sys_test_flag(g_global_flags, 130)) g_field_draw_flags = FIELD_DRAW_ALL;
}

void area_189_choice_00() {
    area_choice_close();
    // State 0 leads routine 50 to area 193, while the other choice passes state 1 for area 150.
    // Any other answer just closes the window.
    if (g_message_choice == 0) area_start_routine(50, 0, 0);
}

void area_189_choice_01() {
    area_choice_close();
    if (g_message_choice == 0) area_start_routine(50, 1, 0);
}

void area_189_event_routine_50() {
    // Called again until the message has closed; the exit and the clearing below then happen in
    // one call.
    if (g_mode_request == REQUEST_MESSAGE) return;
    fld_unlock_player();
    g_event_scene_flags &= static_cast<uint8_t>(~1);
    if (g_event_routine_state == 1) sys_request_area_change(150, 0x180000, 0x300000, 1);
    else sys_request_area_change(193, 0x1A8000, 0x1C0000, 1);
    g_event_routine = 0;
    g_event_routine_state = 0;
}

namespace {
// The position in the table is the choice's number, so the order must not change.
const AreaRoutine k_189_choices[] = {area_189_choice_00, area_189_choice_01};
}  // namespace

const AreaCodeTables g_area_189_code = {.choice_handlers = k_189_choices,
                                        .choice_handler_count = area_count(k_189_choices),
                                        .entry_hook = area_189_entry};
