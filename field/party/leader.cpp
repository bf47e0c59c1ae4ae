// The leader: its per-frame update, the mode table, reading the pad, and free walk (the checks,
// the step start and the step frames). Beginning and finishing a step: leader_step.cpp.
#include "areas/areas.h"
#include "core/data/area_state.h"
#include "core/party/characters.h"
#include "core/data/mode_state.h"
#include "core/data/game_state.h"
#include "core/party/item_use.h"  // g_area_number
#include "extras/extras.h"
#include "field/field.h"
#include "field/actors/field_actor.h"
#include "field/map/map_attributes.h"
#include "field/map/map.h"
#include "field/party/movement.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "field/objects/animation.h"
#include "field/objects/sprite_layer.h"
#include "field/actors/view.h"
#include "platform/dispatch.h"
#include "platform/input.h"

// Runs the leader once per update: it counts down the input delay, turns the pad into
// g_leader_input and dispatches on the leader's mode. In free walk a second table dispatches on
// the state: standing checks lead to starting a step, then to its frames, and
// fld_leader_finish_step takes over when they run out. The code reaches the leader through both
// g_party_member_current and g_current_object, so the two must refer to the same actor. Several
// object head fields serve as counters here; fld_leader_init lists their meanings.
uint16_t g_leader_input;
uint16_t g_leader_step_count;

namespace {

constexpr uint16_t STATUS_CONFUSED = 0x20;
constexpr uint16_t STATUS_SLOWED = 0x80;
constexpr uint16_t PAD_DIRECTIONS = 0xF000;
constexpr uint16_t AREA_HIDDEN_LEADER_ONLY = 189;
constexpr uint8_t START_DELAY = 2;
constexpr uint8_t SPEED_WALK = 3;
constexpr uint8_t SPEED_RUN = 4;
constexpr uint8_t SPEED_EDGE_EXIT = 2;


// World-map style areas draw the leader from a smaller sprite set: animation and mirroring by
// pose (standing 0-7, walking 8-15).
struct WorldMapPose {
    uint8_t animation;
    uint8_t variant;
};
// Facings 5-7 reuse the animations of 3, 2 and 1 with variant 1. Walking with facing 7 is pose 15,
// {8, 1}, the counterpart of pose 9, {8, 0}, for facing 1.
const WorldMapPose g_world_map_poses[16] = {
    {4, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}, {1, 1}, {2, 1}, {3, 1},
    {9, 0}, {8, 0}, {7, 0}, {6, 0}, {5, 0}, {6, 1}, {7, 1}, {8, 1},
};

PartyActor& leader() { return *g_party_member_current; }
ObjectHead& head() { return *g_current_object; }
uint8_t facing() { return head().facing & 7; }
bool world_map() { return (g_area_flags & AREA_FLAG_WORLD_MAP) != 0; }
bool locked() { return (g_player_flags & PLAYER_LOCKED) != 0; }
bool exit_under_way() { return (g_field_flags & 0x40) != 0; }

const CharacterRecord* record_of(const PartyActor& p) {
    // An index outside the table yields null, which record_has treats as having no status at all.
    return p.record_index < CHARACTER_RECORD_COUNT ? &g_character_records[p.record_index] : nullptr;
}

bool record_has(const PartyActor& p, uint16_t bit) {
    const CharacterRecord* r = record_of(p);
    return r && (r->status & bit);
}

// Caps the party count at the size of g_party_actors, so loops over the members stay inside the
// array.
int field_members() { return g_party_count < PARTY_ACTOR_COUNT ? g_party_count : PARTY_ACTOR_COUNT; }

bool controls_confused() {
    // On the world map one confused member is enough to reverse the controls; elsewhere only the
    // leader's own status counts.
    if (world_map()) {
        for (int i = 0; i < field_members(); i++)
            if (record_has(g_party_actors[i], STATUS_CONFUSED)) return true;
        return false;
    }
    return record_has(leader(), STATUS_CONFUSED);
}

// The checks both free-walk states make, in order; true at the first that acts.
bool free_walk_button_checks() {
    // The short circuit lets at most one check act per call, so the order is the priority when
    // several buttons go down together.
    return fld_check_talk_or_examine() || fld_check_regroup_button() || fld_check_camp_button() ||
           fld_check_character_button() || fld_check_look_button() || fld_check_marker_button();
}

// Sets the facing as the animation number directly, without the world-map table that
// fld_set_leader_pose goes through.
void facing_animation() { fld_set_animation_if_new(facing()); }

// The world-map encounter window: while it is open, its counter runs down over the next steps and
// closes on any marked cell; otherwise a random battle opens it toward the area's encounter area.
struct EncounterArea {
    uint16_t world_area;
    uint16_t encounter_area;
};
const EncounterArea g_world_encounter_areas[] = {
    {16, 20}, {33, 29}, {45, 63}, {65, 64}, {87, 72}, {88, 73}, {115, 110}, {121, 20}, {151, 124}, {152, 125},
};

void world_map_encounter_window() {
    ObjectHead& o = head();
    if (g_field_flags & 0x3000) {
        // The cell where the step will end: velocity times all its frames. This holds only because
        // the call comes after the step is set up and before its first frame is counted and moved.
        const int32_t x = o.x + o.velocity_x * o.step_frames, z = o.z + o.velocity_z * o.step_frames;
        // Opened with 4, the window outlasts the next three steps and closes as the fourth begins,
        // unless a step heads for a marked cell earlier.
        if (o.kind) o.kind--;
        if (o.kind == 0 || fld_attribute_at(x, z) != 0) {
            g_field_flags &= static_cast<uint16_t>(~0x3000);
            g_leader_step_count = 0;
            fld_reset_encounter_steps(0);
        }
        return;
    }
    if (!fld_check_random_encounter()) return;
    // From area 16 the next area becomes 20. A world area not in the table leaves g_next_area as
    // it was.
    for (const EncounterArea& e : g_world_encounter_areas)
        if (e.world_area == g_area_number) g_next_area = e.encounter_area;
    // Cell 25 on both axes, in 16.16 fixed point.
    g_next_area_x = g_next_area_z = 25 * 0x10000;
    g_area_entry_index = 4;
    o.kind = 4;
    g_field_flags |= 0x1000;
}

void enter_mode(uint8_t mode, uint8_t state, uint8_t sub_state) {
    ObjectHead& o = head();
    o.mode = mode;
    o.state = state;
    o.sub_state = sub_state;
    o.sub_sub_state = 0;
}

// The leader's reaction to the step code of a step it could not simply walk.
void react_to_step_code(uint8_t code) {
    PartyActor& p = leader();
    ObjectHead& o = head();
    uint8_t& speed = p.state.script.speed_index;
    // Picks between two variants of the wall exit and the climb: facings 1 and 7 use 0, the others
    // 1. The exit passes it as the sub-state, the climb as the state.
    const bool wall_side = facing() == 1 || facing() == 7;
    switch (code) {
    case STEP_CODE_BLOCKED:
        // The run action has to be checked before the speed is reset, as it is given the speed the
        // leader arrived with.
        if (fld_check_run_action(speed)) return;
        p.walk.action = PARTY_ACTION_NONE;
        speed = SPEED_WALK;
        o.step_frames = 0;
        fld_set_leader_pose(facing());
        // Staying in state 1 with the start delay already used up means that a held direction
        // tries the step again on the next update.
        o.state = 1;
        fld_check_bump_action();
        return;
    case STEP_CODE_WALL_EXIT:
        speed = SPEED_WALK;
        facing_animation();
        enter_mode(2, 4, wall_side ? 0 : 1);
        p.walk.action = PARTY_ACTION_CLIMB;
        // Both exits set this flag and a field flag of their own; the ledge jump and the climb do
        // not.
        p.party_flags |= PARTY_EXIT_MOVE;
        g_field_flags |= 0x80;
        return;
    case STEP_CODE_EDGE_EXIT:
        speed = SPEED_EDGE_EXIT;
        facing_animation();
        enter_mode(2, 5, 0);
        p.walk.action = PARTY_ACTION_EDGE_EXIT;
        p.party_flags |= PARTY_EXIT_MOVE;
        g_field_flags |= 0x100;
        return;
    case STEP_CODE_LEDGE:
        speed = SPEED_WALK;
        facing_animation();
        p.walk.action = PARTY_ACTION_LEDGE_JUMP;
        enter_mode(2, 3, 0);
        return;
    case STEP_CODE_CLIMB:
        speed = SPEED_WALK;
        facing_animation();
        p.walk.action = PARTY_ACTION_CLIMB;
        enter_mode(8, wall_side ? 0 : 1, 0);
        return;
    case STEP_CODE_HOOK_TOOK:
        p.walk.action = PARTY_ACTION_NONE;
        speed = SPEED_WALK;
        o.step_frames = 0;
        o.parameter = 0;
        fld_set_leader_pose(facing());
        return;
    // Changes nothing, so the same step is attempted again on the next update.
    default: return;  // STEP_CODE_WAIT
    }
}

using LeaderModeFn = void (*)();

// Indexed by ObjectHead::mode, so the order is fixed: other code stores these numbers directly,
// such as 3 for the regroup button, 7 for an examine point and 11 for a chest.
const LeaderModeFn k_leader_modes[] = {
    fld_leader_init,               // 0
    fld_leader_free_walk,          // 1
    fld_run_party_scripted_mode,   // 2
    fld_leader_regroup,            // 3
    fld_leader_camp_menu,          // 4
    fld_leader_gather_for_battle,  // 5
    fld_leader_idle_action,        // 6
    fld_leader_examine,            // 7
    fld_leader_climb,              // 8
    mini_run_fishing_angler,       // 9
    fld_leader_character_action,   // 10
    fld_leader_open_chest,         // 11
    fld_leader_area_mode12,        // 12
    area_189_run_leader_mode13,    // 13
    fld_leader_face_marker,        // 14
};

// Free walk's states, run with the leader's record.
using FreeWalkStateFn = void (*)(PartyActor&);
// These wrappers only fit the table's signature; the functions they call fetch the leader
// themselves.
void walk_checks(PartyActor&) { fld_leader_walk_checks(); }
void start_step(PartyActor&) { fld_leader_start_step(); }
void step_frame(PartyActor&) { fld_leader_step_frame(); }

const FreeWalkStateFn k_free_walk_states[] = {
    walk_checks,  // 0
    start_step,   // 1
    step_frame,   // 2
};

}  // namespace

void fld_update_leader() {
    fld_end_actor_flash();
    // Counted down before the mode runs: a delay of 3 set beforehand blocks the action button for
    // two updates and lets it through on the third.
    if (g_input_delay) g_input_delay--;
    fld_read_leader_input();
    dispatch(k_leader_modes, head().mode);
}

void fld_leader_free_walk() { dispatch(k_free_walk_states, head().state, leader()); }

void fld_read_leader_input() {
    const uint16_t held = g_pad1.now;
    if (!controls_confused()) {
        g_leader_input = held;
        return;
    }
    // Up and down swap, left and right swap; bits 9 and 10 are lost.
    g_leader_input = static_cast<uint16_t>((held & 0xF000) << 2 | ((held >> 2) & 0x3000) | (held & 0x9FF));
}

uint8_t fld_facing_of_pad(uint16_t input) {
    // One direction alone gives an even, diagonal facing, and two neighbouring ones give an odd
    // facing along a cell axis. No direction or an opposed pair such as 0x5000 gives 255.
    switch (input & PAD_DIRECTIONS) {
    case 0x1000: return 0;
    case 0x3000: return 1;
    case 0x2000: return 2;
    case 0x6000: return 3;
    case 0x4000: return 4;
    case 0xC000: return 5;
    case 0x8000: return 6;
    case 0x9000: return 7;
    default: return 255;
    }
}

bool fld_facing_from_pad() {
    const uint8_t f = fld_facing_of_pad(g_leader_input);
    if (f == 255) return false;
    head().facing = static_cast<uint8_t>((head().facing & ~7) | f);
    return true;
}

void fld_set_leader_pose(uint8_t n) {
    if (!world_map()) {
        fld_set_animation_if_new(n);
        return;
    }
    // Poses 0-7 stand and 8-15 walk, so callers add 8 to the facing for a step. Only this branch
    // writes the variant.
    const WorldMapPose& pose = g_world_map_poses[n & 15];
    fld_set_animation_if_new(pose.animation);
    head().variant = pose.variant;
}

void fld_leader_init() {
    PartyActor& p = leader();
    ObjectHead& o = head();
    fld_stop_actor();
    o.carrier = o.carrier_offset = o.work_word = 0;
    o.step_frames = 0;      // steps left
    o.half_mark = 0;        // start delay
    o.kind = 0;             // world-map counter
    o.behaviour_flags = 0;  // run counter
    o.parameter = 0;        // scratch
    o.height = static_cast<int32_t>(fld_actor_ground_height(o.x, o.z)) * 0x10000;
    p.state.script.speed_index = SPEED_WALK;
    p.walk.idle_counter = 0;
    p.walk.action = PARTY_ACTION_NONE;
    p.party_flags = 0;
    // No pose set here has the number 255, so the first one differs from the stored animation.
    o.animation = 255;
    if (g_area_flags & AREA_FLAG_HIDDEN_LEADER) {
        o.flags |= OBJ_HIDDEN;
        enter_mode(12, 0, 0);
    } else if (g_area_number == AREA_HIDDEN_LEADER_ONLY) {
        o.flags |= OBJ_HIDDEN;
        enter_mode(13, 0, 0);
    } else {
        fld_set_leader_pose(facing());
        enter_mode(1, 0, 0);
    }
}

void fld_leader_walk_checks() {
    PartyActor& p = leader();
    ObjectHead& o = head();
    // While any of these holds, even the trap floors and the idle counter are left alone.
    if (locked() || exit_under_way() || g_mode_request == REQUEST_AREA_CHANGE) return;
    if (fld_check_trap_floor_strong(true) || fld_check_trap_floor_weak(true)) return;
    if (fld_check_idle_action()) {
        p.walk.idle_counter = 0;
        return;
    }
    // Under confused controls input does not reset the idle counter.
    if (g_leader_input && !controls_confused()) p.walk.idle_counter = 0;
    if (world_map() && fld_check_cell_buttons()) return;
    if (free_walk_button_checks()) return;
    // Any held button gets past this, not just a direction. With no direction the facing stays as
    // it is, and fld_leader_start_step returns to state 0 once the delay is over.
    if (!g_leader_input) return;
    fld_facing_from_pad();
    o.behaviour_flags = 0;
    o.half_mark = START_DELAY;
    o.parameter = 0;
    fld_set_leader_pose(facing());
    o.state = 1;
}

void fld_leader_start_step() {
    PartyActor& p = leader();
    ObjectHead& o = head();
    if (locked() || exit_under_way()) return;
    if (free_walk_button_checks()) return;
    // With START_DELAY at 2, two updates pass before the step begins on the third. A direction
    // released by then has only turned the leader. The buttons above still work during the wait.
    if (o.half_mark) {
        o.half_mark--;
        return;
    }
    if (!fld_facing_from_pad()) {
        fld_set_leader_pose(facing());
        p.state.script.speed_index = SPEED_WALK;
        p.walk.action = PARTY_ACTION_NONE;
        fld_stop_actor();
        o.behaviour_flags = 0;
        o.step_frames = 0;
        o.parameter = 0;
        g_view_scroll_speed = 0;
        g_view_height_step = 0;
        o.state = 0;
        return;
    }
    // Only STEP_CODE_WALK goes on to move the leader; the other codes are handled in
    // react_to_step_code.
    const uint8_t code = fld_begin_party_step();
    if (code != STEP_CODE_WALK) {
        react_to_step_code(code);
        return;
    }
    if (fld_push_actors_ahead()) {
        p.walk.action = PARTY_ACTION_NONE;
        fld_set_leader_pose(facing());
        o.state = 1;
        fld_check_bump_action();
        return;
    }
    o.parameter = 0;
    // The order matters: the speed is chosen before the step is set up, and the encounter window
    // needs the velocity and frame count that the setup leaves.
    fld_choose_walk_speed();
    fld_step_current_actor();
    fld_slow_on_steep_climb();
    if (world_map()) world_map_encounter_window();
    fld_set_leader_pose(static_cast<uint8_t>(facing() + 8));
    // The first frame is spent here. A step of 8 frames moves once now and seven times in
    // fld_leader_step_frame, whose eighth call finishes it.
    if (o.step_frames) o.step_frames--;
    fld_move_and_animate();
    p.walk.action = PARTY_ACTION_WALK;
    o.state = 2;
}

void fld_choose_walk_speed() {
    uint8_t& speed = leader().state.script.speed_index;
    // One slowed member holds the whole party to a walk, even when PLAYER_KEEP_SPEED is set.
    for (int i = 0; i < field_members(); i++)
        if (record_has(g_party_actors[i], STATUS_SLOWED)) {
            speed = SPEED_WALK;
            return;
        }
    if (g_player_flags & PLAYER_KEEP_SPEED) return;
    const bool dash = (g_button_map[1] & g_leader_input) != 0;
    // The dash button inverts the auto-run setting: with auto-run on, holding it makes the leader
    // walk. Field flag 0x20 rules out running either way.
    const bool run = dash != (g_auto_run != 0) && !(g_field_flags & 0x20);
    speed = run ? SPEED_RUN : SPEED_WALK;
}

void fld_move_and_animate() {
    fld_apply_velocity();
    fld_advance_animation();
    // Running plays the animation at double rate; the velocity is still applied once per frame.
    if (g_party_member_current->state.script.speed_index == SPEED_RUN) fld_advance_animation();
}

void fld_leader_step_frame() {
    ObjectHead& o = head();
    leader().walk.action = PARTY_ACTION_WALK;
    // Neither the lock nor the buttons are checked here, so a step once begun goes on to its end
    // instead of stopping between cells.
    if (o.step_frames) {
        o.step_frames--;
        fld_move_and_animate();
        return;
    }
    fld_leader_finish_step();
}
