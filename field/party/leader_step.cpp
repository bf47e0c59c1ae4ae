// Beginning a party member's step (the step test, the story's step hook, exits ahead) and the
// end of a leader step (terrain, exits on arrival, step counting, encounters, the arrival hook).
#include <cstdlib>

#include "core/flow/area_change.h"
#include "core/party/characters.h"
#include "core/data/mode_state.h"
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "events/event_core.h"
#include "field/map/cell_objects.h"
#include "field/field.h"
#include "field/map/map_attributes.h"
#include "field/map/map.h"
#include "field/party/movement.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "field/position_math.h"
#include "field/objects/animation.h"
#include "field/objects/sprite_layer.h"
#include "field/actors/view.h"

// Positions keep the cell in the high 16 bits and the fraction in the low 16. Regrouping also
// writes these two for the spots it accepts, so read them soon after the call that set them.
int32_t g_step_dest_x;
int32_t g_step_dest_z;
uint16_t g_step_dest_cell_x;
uint16_t g_step_dest_cell_z;

namespace {

// Door sounds by the exit's door kind.
const uint16_t g_step_sounds[3] = {259, 265, 266};

constexpr uint8_t CELL_RETURN_WARP = 166;
constexpr uint8_t CELL_EXIT_ON_ARRIVAL = 167;
constexpr uint8_t SPEED_WALK = 3;
constexpr uint8_t SPEED_RUN = 4;
constexpr uint8_t RUN_COUNTER_MAX = 16;

ObjectHead& head() { return *g_current_object; }
uint8_t facing() { return head().facing & 7; }
bool world_map() { return (g_area_flags & AREA_FLAG_WORLD_MAP) != 0; }

// The cell the step enters: the destination's cell, one further along an axis the step moves
// forward on when the destination is not on that axis' cell boundary.
void fld_step_destination_cell() {
    const uint8_t f = facing();
    int32_t cx = g_step_dest_x >> 16, cz = g_step_dest_z >> 16;
    // At x = 0x58000 a step towards +x enters cell 6, while one towards -x enters cell 5, which
    // the shift alone already gives.
    if ((g_step_dest_x & 0xFFFF) && g_facing_steps[f][0] > 0) cx++;
    if ((g_step_dest_z & 0xFFFF) && g_facing_steps[f][1] > 0) cz++;
    g_step_dest_cell_x = static_cast<uint16_t>(cx);
    g_step_dest_cell_z = static_cast<uint16_t>(cz);
}

// The search answers 0 for a hit and also records the exit's destination, so it has to run before
// an area change is requested.
bool exit_at_destination_cell() {
    return sys_find_area_exit(static_cast<int16_t>(g_step_dest_cell_x), static_cast<int16_t>(g_step_dest_cell_z)) == 0;
}

bool exit_at_own_cell() {
    return sys_find_area_exit(static_cast<int16_t>(head().x >> 16), static_cast<int16_t>(head().z >> 16)) == 0;
}

// A door-like exit cell ahead (0xA1, 0xAF): a steep door step opens the door and leaves; a gentle
// one walks through; a drop too high to walk stops at the door.
uint8_t door_exit_step() {
    ObjectHead& o = head();
    const int16_t slope = fld_actor_ground_slope(g_step_dest_x, g_step_dest_z, facing());
    // Copied right after the slope call, because the calls that follow could change the global.
    const bool flagged = g_slope_flag != 0;
    fld_step_destination_cell();
    if (flagged && slope > 64) {
        // Only the party member in slot 0 opens the door and leaves. A follower at the same door
        // just waits.
        if (exit_at_destination_cell() && o.slot == 0) {
            if (fld_cell_state_on(o.x >> 16, o.z >> 16)) {
                if (g_exit_door_kind < 3) sys_play_sound_effect(g_step_sounds[g_exit_door_kind]);
                // Halving the facing gives four door poses: facing 6 uses 6 / 2 + 16 = 19.
                fld_set_leader_pose(static_cast<uint8_t>(facing() / 2 + 16));
            } else {
                fld_set_leader_pose(facing());
            }
            g_mode_request = REQUEST_AREA_CHANGE;
        }
        g_view_scroll_speed = 0;
        return STEP_CODE_WAIT;
    }
    // Without the flag the value is compared as a ground height with the member's own. More than
    // 128 apart blocks the step, yet a known exit still changes the area.
    if (!flagged && std::abs((o.height >> 16) - slope) > 128) {
        if (exit_at_destination_cell()) g_mode_request = REQUEST_AREA_CHANGE;
        g_view_scroll_speed = 0;
        return STEP_CODE_BLOCKED;
    }
    if (exit_at_destination_cell()) {
        // fld_leader_finish_step reads these bits: 0x20 makes it walk on for one more step, 0x40
        // keeps held input from starting another, and either one rules out a random encounter.
        g_field_flags |= 0x60;
        g_mode_request = REQUEST_AREA_CHANGE;
    }
    return STEP_CODE_WALK;
}

}  // namespace

void fld_party_step_destination() {
    ObjectHead& o = head();
    const uint8_t f = facing();
    const uint8_t speed = g_party_member_current->state.script.speed_index;
    const int32_t d = speed < SPEED_STEP_COUNT ? g_speed_steps[speed] : 0;
    // Facings 2 and 6 cover twice the distance. At 2 units per frame they take 32 / 2 = 16 frames
    // and the others 8. An invalid or zero speed gives no frames and a destination equal to the
    // current position.
    const int32_t steps = d ? (f == 2 || f == 6 ? 32 : 16) / d : 0;
    o.step_frames = static_cast<uint8_t>(steps);
    // Uses the distance the whole frames really cover: at 3 units per frame, 16 / 3 = 5 frames
    // make 15, not 16. A member with a nonzero size moves twice as far.
    const int32_t scale = steps * d * (o.size ? 2 : 1);
    g_step_dest_x = fld_wrap_add(o.x, g_facing_steps[f][0] * scale);
    g_step_dest_z = fld_wrap_add(o.z, g_facing_steps[f][1] * scale);
}

uint8_t fld_begin_party_step() {
    ObjectHead& o = head();
    // Kept because the step test may turn the member. A step refused for its slope restores this
    // facing.
    const uint8_t first_facing = o.facing;
    uint8_t answer = fld_party_step_test();
    const uint8_t f = facing();
    // The story hook and the slope checks below read the destination, so it must be set after the
    // step test has settled the facing.
    fld_party_step_destination();

    if (g_mode_request != REQUEST_MARKER && evt_call_step_hook(g_step_dest_x, g_step_dest_z) != 0) {
        // A hook that leaves the member in mode 2 has taken over. Any other nonzero answer just
        // blocks the step, whatever the step test said.
        if (o.mode == 2) return STEP_CODE_HOOK_TOOK;
        answer = STEP_BLOCKED;
    }
    switch (answer) {
    case STEP_BLOCKED: return STEP_CODE_BLOCKED;
    case STEP_FREE: return STEP_CODE_WALK;
    case STEP_DOOR_EXIT: return door_exit_step();
    case STEP_FREE_CHECK: {
        const int16_t slope = fld_actor_ground_slope(g_step_dest_x, g_step_dest_z, f);
        if (g_slope_flag && slope > 64) {
            o.facing = first_facing;
            g_view_scroll_speed = 0;
            return STEP_CODE_BLOCKED;
        }
        return STEP_CODE_WALK;
    }
    case STEP_WALL_EXIT:
        fld_step_destination_cell();
        if (!exit_at_destination_cell()) return STEP_CODE_BLOCKED;
        // Both this and the edge exit's 0x140 contain 0x40, the bit that stops the leader from
        // starting another step while leaving. The remaining bit differs between the two.
        g_field_flags |= 0xC0;
        return STEP_CODE_WALL_EXIT;
    case STEP_EDGE_EXIT:
        fld_step_destination_cell();
        if (!exit_at_destination_cell()) return STEP_CODE_BLOCKED;
        g_field_flags |= 0x140;
        return STEP_CODE_EDGE_EXIT;
    case STEP_LEDGE: return STEP_CODE_LEDGE;
    case STEP_CLIMB: return STEP_CODE_CLIMB;
    default: return STEP_CODE_BLOCKED;
    }
}

// Runs the arrival checks in order of priority, and the first that takes over returns. Floor
// effects come before exits, exits before encounters, and the arrival hook before poison and the
// next step.
void fld_leader_finish_step() {
    PartyActor& p = *g_party_member_current;
    ObjectHead& o = head();
    uint8_t& speed = p.state.script.speed_index;
    // The counter lives in behaviour_flags and goes from 0 to 17 before starting again, a cycle of
    // 18 running steps.
    if (speed == SPEED_RUN) {
        if (o.behaviour_flags <= RUN_COUNTER_MAX) o.behaviour_flags++;
        else o.behaviour_flags = 0;
    }
    // Saved because the speed is reset to walking before fld_check_run_action needs to know how
    // the step was made.
    const uint8_t ran_at = speed;

    if (!world_map()) fld_apply_regen_items();
    fld_tick_status_timer();
    fld_check_floor_damage();
    // The checks stop at the first hit, so a floor that takes over keeps the later ones from
    // running.
    if (fld_check_trap_floor_strong(false) || fld_check_trap_floor_weak(false) || fld_check_slide_floor()) return;
    if (fld_check_pit_floor()) {
        fld_cell_state_on(o.x >> 16, o.z >> 16);
        return;
    }

    const uint8_t here = fld_attribute_at(o.x, o.z);
    if (world_map()) {
        if (here == 0xAF) {
            fld_set_leader_pose(facing());
            sys_request_area_change(g_next_area, g_next_area_x, g_next_area_z, g_area_entry_index);
            g_area_leave_transition = 0;
            g_area_transition = 12;
            return;
        }
        if (g_field_flags & 0x2000) {
            g_player_flags |= PLAYER_LOCKED;
            fld_set_leader_pose(facing());
            o.state = 1;
            return;
        }
        if (here == 0xC0) exit_at_own_cell();  // records the destination only
    } else if (g_area_flags & AREA_FLAG_EDGE_EXITS) {
        int32_t x = o.x, z = o.z;
        // A member with a nonzero size is measured half a cell further along its facing.
        if (o.size) {
            x += g_facing_half_cells[facing()][0];
            z += g_facing_half_cells[facing()][1];
        }
        const int32_t far_x = (g_map_info.width - 3) * 0x10000, far_z = (g_map_info.depth - 3) * 0x10000;
        // The comparison is exact, so it fires only when the position lies right on a border
        // cell's boundary. A map 64 cells wide has its far border at 61 * 0x10000.
        if (x == 0x20000 || z == 0x20000 || x == far_x || z == far_z) {
            fld_set_animation_if_new(facing());
            sys_request_area_change(g_prev_area, g_prev_view_x, g_prev_view_z, 4);
            o.state = 1;
            return;
        }
    }

    // An exit-on-arrival cell that the exit search does not know leaves the party where it is:
    // requesting the change anyway would warp to whatever destination was stored last.
    if (fld_footprint_all_cells(o.x, o.z, o.size, CELL_EXIT_ON_ARRIVAL, false) && exit_at_own_cell()) {
        g_mode_request = REQUEST_AREA_CHANGE;
        fld_set_animation_if_new(facing());
        o.state = 1;
        return;
    }
    if (!fld_footprint_lacks_code(o.x, o.z, o.size, CELL_RETURN_WARP, false)) {
        fld_set_animation_if_new(facing());
        // Marks the return point as used up. Its area and position stay readable for the request
        // below.
        g_return_point.stored = 0;
        sys_request_area_change(g_return_point.area, g_return_point.x, g_return_point.z, 4);
        return;
    }
    if (g_field_flags & 0x20) {
        // Cleared first so the extra step through a door happens once. Returning here also skips
        // the step count and the encounter check.
        g_field_flags &= static_cast<uint16_t>(~0x20);
        fld_step_current_actor();
        if (o.step_frames) o.step_frames--;
        fld_move_and_animate();
        return;
    }

    // Facings 2 and 6 cover double the distance, so they count as two steps.
    g_leader_step_count = static_cast<uint16_t>(g_leader_step_count + (facing() == 2 || facing() == 6 ? 2 : 1));
    fld_stop_actor();
    g_view_scroll_speed = 0;
    g_view_height_step = 0;
    // The roll comes last, so it is not made on the world map or while leaving through a door.
    if (!world_map() && !(g_field_flags & 0x60) && fld_check_random_encounter()) {
        speed = SPEED_WALK;
        fld_set_animation_if_new(facing());
        // This bit stays set until fld_leader_gather_for_battle has everyone gathered and clears
        // it. State 0 makes that routine begin with its setup.
        g_field_flags |= 0x1000;
        o.mode = 5;
        o.state = 0;
        return;
    }
    speed = SPEED_WALK;
    if (fld_check_run_action(ran_at)) return;
    if (evt_call_arrival_hook(o.x, o.z) != 0) {
        fld_set_leader_pose(facing());
        o.state = 1;
        return;
    }
    fld_tick_poison();
    // The four direction bits or the mapped button 0 chain straight into the next step without a
    // standing pose between.
    const bool held = (g_leader_input & (0xF000 | g_button_map[0])) != 0;
    if (!(g_player_flags & PLAYER_LOCKED) && !(g_field_flags & 0x40) && held) {
        // A check that acts in the step start leaves the leader standing in state 1, not back
        // in the step frames with a step already counted.
        o.state = 1;
        fld_leader_start_step();
        return;
    }
    fld_set_leader_pose(facing());
    p.walk.action = PARTY_ACTION_NONE;
    o.state = 1;
}
