// Party members 1 and 2 following the leader: each standing follower looks at the actor it
// follows, heads for the point one cell behind where that actor's step ends, and takes one
// half-cell step, faster when it has fallen behind. They wait during regroups and the camp menu,
// gather for battles, take turns at idle actions, react to the leader's character action, climb
// after it and jump ahead when stuck off screen.
#include <algorithm>
#include <cstdlib>

#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "effects/effects.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/objects/animation.h"
#include "field/objects/object_queries.h"
#include "field/party/encounter_setup.h"
#include "field/party/movement.h"
#include "field/party/party.h"
#include "field/party/party_actions.h"
#include "field/party/party_actor.h"
#include "field/party/party_modes.h"
#include "platform/dispatch.h"
#include "platform/random.h"

namespace {

constexpr int32_t CELL = 0x10000;
constexpr int32_t HALF_CELL = 0x8000;
constexpr uint16_t STATUS_CONFUSED = 0x20;
constexpr uint16_t FIELD_BATTLE_GATHERING = 0x1000;
constexpr uint16_t FIELD_REGROUP = 0x0400;
constexpr uint16_t FIELD_CAMP_MENU = 0x0800;
constexpr uint8_t IDLE_FRAMES = 241;
constexpr uint8_t SPEED_WALK = 3;
constexpr uint8_t SPEED_MAX = 5;
constexpr uint8_t MODE_FOLLOW = 1;
constexpr uint8_t MODE_SCRIPTED = 2;
constexpr uint8_t MODE_GATHERED = 5;
constexpr uint8_t MODE_IDLE = 6;
constexpr uint8_t MODE_REACT = 7;
constexpr uint8_t MODE_CLIMB = 8;
constexpr uint8_t MODE_FACE_MARKER = 14;
constexpr uint8_t LEADER_MODE_CHARACTER = 10;
constexpr uint8_t REACTION_BALLOON = 1;

ObjectHead& head() { return *g_current_object; }
PartyActor& self() { return *g_party_member_current; }
PartyActor& leader() { return g_party_actors[0]; }
uint8_t facing() { return head().facing & 7; }
void facing_animation() { fld_set_animation_if_new(facing()); }
void walking_animation() { fld_set_animation_if_new(static_cast<uint8_t>(facing() + 8)); }
int32_t ground_units(int32_t x, int32_t z) { return fld_actor_ground_height(x, z); }
// Ground units are the whole part of the 16.16 height. Call this after x and z are final, since it
// reads the ground under them.
void height_from_ground() {
    head().height = ground_units(head().x, head().z) * 0x10000;
}

bool confused(const PartyActor& p) {
    return p.record_index < CHARACTER_RECORD_COUNT && (g_character_records[p.record_index].status & STATUS_CONFUSED);
}

// The other follower of a follower.
PartyActor& other_follower() { return g_party_actors[head().slot == 1 ? 2 : 1]; }

// Where an actor's running step ends.
int32_t dest_x(const PartyActor& p) { return p.head.x + p.head.velocity_x * p.head.step_frames; }
// With no frames left the product is zero, so for a standing actor this is its own position.
int32_t dest_z(const PartyActor& p) { return p.head.z + p.head.velocity_z * p.head.step_frames; }

// kind holds the index of the actor being followed; a value past the party falls back to the
// leader.
PartyActor& target() { return g_party_actors[head().kind < PARTY_ACTOR_COUNT ? head().kind : 0]; }

// Within 1.5 cells (2 for a two-cell target) of the target's destination on both axes.
bool near_target() {
    // The point behind the target is one cell away, inside the reach of 1.5, so a follower that
    // has arrived there counts as near and stays put.
    const PartyActor& t = target();
    const int32_t reach = t.head.size ? 2 * CELL : CELL + HALF_CELL;
    return std::abs(head().x - dest_x(t)) <= reach && std::abs(head().z - dest_z(t)) <= reach;
}

uint8_t speed_of(const PartyActor& p) { return p.state.script.speed_index; }
void set_speed(uint8_t s) { self().state.script.speed_index = s; }

void enter(uint8_t mode, uint8_t state) {
    head().mode = mode;
    head().state = state;
}

// Follow target: follower 2 follows follower 1 unless follower 1 follows someone else;
// follower 1 follows follower 2 when that one will stand nearer the leader.
void choose_follow_target(int32_t leader_x, int32_t leader_z) {
    // While the other follower plays its idle action the present target is kept.
    if (other_follower().walk.action == PARTY_ACTION_IDLE) return;
    ObjectHead& o = head();
    if (o.slot == 2) {
        // When follower 1 is following follower 2, this turns follower 2 to the leader, so the two
        // do not go on following each other.
        o.kind = g_party_actors[1].head.kind != 0 ? 0 : 1;
        return;
    }
    // With two members there is no follower 2 to compare with.
    if (g_party_count < 3) {
        o.kind = 0;
        return;
    }
    const PartyActor& f2 = g_party_actors[2];
    // Widened to 64 bits because differences of 16.16 positions, and their sum, can pass the
    // 32-bit range. Follower 2 counts from where its step ends, this follower from where it stands
    // now.
    const int64_t d2 = std::llabs(static_cast<int64_t>(dest_x(f2)) - leader_x) + std::llabs(static_cast<int64_t>(dest_z(f2)) - leader_z);
    const int64_t d1 = std::llabs(static_cast<int64_t>(o.x) - leader_x) + std::llabs(static_cast<int64_t>(o.z) - leader_z);
    // On a tie the leader wins. With follower 2 ending 1 cell from the leader and this one 3 cells
    // away, the target is follower 2.
    o.kind = d2 < d1 ? 2 : 0;
}

int64_t distance(int32_t ax, int32_t az, int32_t bx, int32_t bz) {
    return std::llabs(static_cast<int64_t>(ax) - bx) + std::llabs(static_cast<int64_t>(az) - bz);
}

bool spot_free(int32_t x, int32_t z, int16_t height) { return !fld_is_spot_blocked(x, z, head().size, height); }

// The first free spot of the jump toward the facing: n - t cells ahead for t = 0, 1, ..., and
// from the fourth try on the spots beside a blocked one.
bool find_jump_spot(int n, int32_t* out_x, int32_t* out_z) {
    // For n = 5 the tries ahead are 5, 4, 3, 2 and 1 cells. The spots beside come in at 2 cells
    // ahead, one cell to each side, and at 1 cell ahead, up to two cells to each side. With n
    // below 4 no side spot is tried. On false the outputs are left unset.
    const ObjectHead& o = head();
    const uint8_t f = facing();
    for (int t = 0; n - t > 0; t++) {
        const int32_t x = o.x + (n - t) * 2 * g_facing_half_cells[f][0];
        const int32_t z = o.z + (n - t) * 2 * g_facing_half_cells[f][1];
        if (spot_free(x, z, fld_actor_ground_slope(x, z, f))) {
            *out_x = x;
            *out_z = z;
            return true;
        }
        if (t < 3) continue;
        for (int axis = 0; axis < 2; axis++)
            for (int k = 1; k <= t - 2; k++)
                for (int sign : {1, -1}) {
                    const int32_t sx = axis == 0 ? x + sign * k * CELL : x;
                    const int32_t sz = axis == 1 ? z + sign * k * CELL : z;
                    if (spot_free(sx, sz, ground_units(sx, sz))) {
                        *out_x = sx;
                        *out_z = sz;
                        return true;
                    }
                }
    }
    return false;
}

// A follower stuck off screen jumps toward the point behind its target, far from the leader.
void off_screen_jump(int32_t bx, int32_t bz) {
    // Needs the follower off screen, bit 0 clear in both flag words and the leader off the raised
    // floor.
    ObjectHead& o = head();
    if (!(o.flags & OBJ_OFF_SCREEN) || ((g_field_flags | g_player_flags) & 1) ||
        (leader().party_flags & PARTY_ON_RAISED_FLOOR))
        return;
    const int32_t d = std::max(std::abs(o.x - bx), std::abs(o.z - bz));
    // The jump grows with the distance beyond 15 cells: under 16 cells it is 1, at 20 cells it is
    // 20 - 15 + 1 = 6.
    int n = d < 16 * CELL ? 1 : (d - 15 * CELL) / CELL + 1;
    // Each full 256 units of ground height between the two spots costs a cell: a difference of 600
    // takes 2 off, so 6 becomes 4. The result is then held to at least 1.
    n -= std::abs(ground_units(o.x, o.z) - ground_units(bx, bz)) / 256;
    n = std::max(n, 1);
    fld_facing_toward(bx, bz, &o.facing);
    int32_t x, z;
    if (!find_jump_spot(n, &x, &z)) return;
    const ObjectHead& l = leader().head;
    // The landing spot has to be more than 6 cells from the leader on at least one axis, and its
    // placement grid value non-zero, which also rules out spots outside the map. Until this test
    // has passed nothing but the facing has changed.
    const bool far_from_leader = std::abs(x - l.x) > 6 * CELL || std::abs(z - l.z) > 6 * CELL;
    if (!far_from_leader || fld_placement_grid_value(x >> 16, z >> 16) == 0) return;
    self().party_flags &= static_cast<uint8_t>(~PARTY_ON_RAISED_FLOOR);
    o.layer = g_field_sprite_layer;
    fld_facing_toward(bx, bz, &o.facing);
    // Clearing the low 15 bits snaps down to a half-cell line: 0x1A345 becomes 0x18000.
    o.x = x & ~(HALF_CELL - 1);
    o.z = z & ~(HALF_CELL - 1);
    height_from_ground();
}

// A follower still off screen after all reappears at the leader's destination, walking in by a
// scripted move.
bool reappear_at_leader(int32_t leader_x, int32_t leader_z) {
    ObjectHead& o = head();
    if (!(o.flags & OBJ_OFF_SCREEN) || ((g_field_flags | g_player_flags) & 1)) return false;
    const int32_t x = leader_x & ~(HALF_CELL - 1), z = leader_z & ~(HALF_CELL - 1);
    // Asked as the leader, so that the leader is no obstacle.
    ObjectHead* const saved = g_current_object;
    g_current_object = &leader().head;
    // The size is still the follower's own, since its footprint is what has to fit there.
    const bool blocked = fld_is_spot_blocked(x, z, o.size, fld_actor_ground_height(x, z));
    g_current_object = saved;
    if (blocked) return false;
    o.x = x;
    o.z = z;
    o.flags |= OBJ_HIDDEN;
    // Takes the raised-floor bit from the leader, whose spot it now shares, and keeps its own
    // other flags.
    self().party_flags = static_cast<uint8_t>((self().party_flags & ~PARTY_ON_RAISED_FLOOR) |
                                              (leader().party_flags & PARTY_ON_RAISED_FLOOR));
    height_from_ground();
    o.layer = leader().head.layer;
    // The scripted mode takes over from here. The true answer reaches fld_follower_follow_check as
    // FOLLOWER_MOVED, which keeps it from overwriting this mode and state.
    o.mode = MODE_SCRIPTED;
    o.state = 2;
    o.sub_state = o.sub_sub_state = 0;
    return true;
}

void stand(uint8_t action) {
    fld_stop_actor();
    facing_animation();
    self().walk.action = action;
}

// The idle unit of the party composition; a composition past the table ends the action.
void run_idle_unit() {
    const unsigned c = g_party_file & 127u;
    // The masked number can run to 127, so it is checked against the table size, and empty entries
    // are caught too. Clearing the action is what makes fld_follower_idle_action return to
    // following.
    if (c >= PARTY_COMPOSITION_COUNT || !g_idle_action_units[c]) {
        self().walk.action = PARTY_ACTION_NONE;
        return;
    }
    g_idle_action_units[c]();
}

using FollowStateFn = void (*)();
const FollowStateFn k_follow_states[] = {
    fld_follower_follow_check,  // 0
    fld_follower_step_frame,    // 1
};

using FollowerModeFn = void (*)();
// Indexed by head().mode, so the order has to match the MODE_ constants above; modes 9 to 13 have
// no handler here.
const FollowerModeFn k_follower_modes[] = {
    fld_follower_init,            // 0
    fld_follower_follow,          // 1
    fld_run_party_scripted_mode,  // 2
    fld_follower_regroup_wait,    // 3
    fld_follower_menu_wait,       // 4
    plat_noop,                    // 5 gathered: the battle takes over
    fld_follower_idle_action,     // 6
    fld_follower_react,           // 7
    fld_follower_climb,           // 8
    nullptr, nullptr, nullptr, nullptr, nullptr,  // 9-13
    fld_leader_face_marker,       // 14
};

}  // namespace

void fld_update_follower() {
    fld_end_actor_flash();
    dispatch(k_follower_modes, head().mode);
}

// Measured from the current object. Facings run in a circle from 0 at -x -z, with even numbers
// diagonal and odd ones along an axis. Any offset on both axes, however uneven, gives a diagonal:
// 3 cells +x with half a cell -z is 2. The bits above the low three are kept, and a point equal to
// the position changes nothing.
void fld_facing_toward(int32_t x, int32_t z, uint8_t* facing) {
    const int32_t dx = x - head().x, dz = z - head().z;
    uint8_t f;
    if (dx < 0 && dz < 0) f = 0;
    else if (dx > 0 && dz < 0) f = 2;
    else if (dx > 0 && dz > 0) f = 4;
    else if (dx < 0 && dz > 0) f = 6;
    else if (dx > 0) f = 3;
    else if (dz > 0) f = 5;
    else if (dx < 0) f = 7;
    else if (dz < 0) f = 1;
    else return;
    *facing = static_cast<uint8_t>((*facing & ~7) | f);
}

void fld_follower_init() {
    ObjectHead& o = head();
    PartyActor& p = self();
    fld_stop_actor();
    o.carrier = o.carrier_offset = o.work_word = 0;
    // Follower 1 starts on the leader and follower 2 on follower 1; choose_follow_target revises
    // this later. The slot has to be set before this runs.
    o.kind = static_cast<uint8_t>(o.slot - 1);
    o.behaviour_flags = 0;
    height_from_ground();
    o.colour_r = o.colour_g = o.colour_b = 0;
    o.blend_mode = 2;
    set_speed(SPEED_WALK);
    p.walk.action = PARTY_ACTION_NONE;
    p.walk.idle_counter = 0;
    fld_set_animation(facing());
    enter(MODE_FOLLOW, 0);
}

void fld_follower_follow() {
    dispatch(k_follow_states, head().state);
    fld_advance_animation();
}

// Decides what a follower between steps does next. The tests run in order of precedence, and the
// first that applies ends the call: marker, battle gathering, regroup or camp menu, trap floors,
// the leader's character action, idling, and last a step. A follower in mid-step does not see
// these requests until its step has ended.
void fld_follower_follow_check() {
    ObjectHead& o = head();
    PartyActor& p = self();
    if (g_mode_request == REQUEST_MARKER) {
        enter(MODE_FACE_MARKER, 0);
        return;
    }
    if (g_field_flags & FIELD_BATTLE_GATHERING) {
        enter(MODE_GATHERED, 0);
        o.parameter = 0;
        return;
    }
    // Mode and state stay as they are, so the check repeats on the next update until the flags
    // clear or the mode is changed elsewhere.
    if (g_field_flags & (FIELD_REGROUP | FIELD_CAMP_MENU)) return;
    if (fld_check_trap_floor_strong(true) || fld_check_trap_floor_weak(true)) return;
    if (leader().head.mode == LEADER_MODE_CHARACTER) {
        facing_animation();
        enter(MODE_REACT, 0);
        return;
    }
    if (fld_follower_idle_check()) return;
    switch (fld_follower_choose_step()) {
    case STEP_CODE_WALK:
        // Pushing uses up this turn: the follower stands and chooses again on the next update.
        if (fld_push_actors_ahead()) {
            facing_animation();
            o.state = 0;
            return;
        }
        // fld_follower_idle_check does not count for a confused follower, so its count simply
        // stays frozen while it walks.
        if (!confused(p)) p.walk.idle_counter = 0;
        fld_compute_step_velocity();
        fld_slow_on_steep_climb();
        walking_animation();
        // The first frame of the step is spent here. A step of 8 frames makes one move now and
        // leaves seven to fld_follower_step_frame. Counting down together with the move keeps
        // dest_x and dest_z on the same end point throughout.
        if (o.step_frames) o.step_frames--;
        fld_move_and_animate();
        p.walk.action = PARTY_ACTION_WALK;
        o.state = 1;
        return;
    case STEP_CODE_LEDGE:
        set_speed(SPEED_WALK);
        facing_animation();
        p.walk.action = PARTY_ACTION_LEDGE_JUMP;
        enter(MODE_SCRIPTED, 3);
        o.sub_state = o.sub_sub_state = 0;
        return;
    case STEP_CODE_CLIMB:
        set_speed(SPEED_WALK);
        facing_animation();
        p.walk.action = PARTY_ACTION_CLIMB;
        // Facings 1 and 7, toward -z and -x, start the climb in state 0, the others in state 1.
        enter(MODE_CLIMB, facing() == 1 || facing() == 7 ? 0 : 1);
        o.sub_state = o.sub_sub_state = 0;
        return;
    // reappear_at_leader has already set mode and state; the default branch would reset the state
    // and lose the scripted move.
    case FOLLOWER_MOVED: return;
    default:
        stand(PARTY_ACTION_NONE);
        o.state = 0;
        return;
    }
}

// Answers a step code and leaves the speed, the facing and the step destination ready for the
// caller. It can also move the follower outright, through off_screen_jump or reappear_at_leader.
uint8_t fld_follower_choose_step() {
    ObjectHead& o = head();
    const uint8_t first_facing = o.facing;
    const PartyActor& l = leader();
    const int32_t lx = dest_x(l), lz = dest_z(l);
    choose_follow_target(lx, lz);
    const PartyActor& t = target();
    const int32_t tx = dest_x(t), tz = dest_z(t);
    const uint8_t tf = t.head.facing & 7;
    // The table holds half cells, hence the factor 2: a target facing +x whose step ends at cell
    // (10, 5) gives the point (9, 5).
    const int32_t bx = tx - 2 * g_facing_half_cells[tf][0], bz = tz - 2 * g_facing_half_cells[tf][1];
    // Leaves before any turn, jump or speed change, so a follower close enough keeps its facing.
    if (near_target()) return STEP_CODE_BLOCKED;

    off_screen_jump(bx, bz);

    uint8_t speed;
    // With a target at speed 3, a follower within 2 cells of the point on both axes goes at 3, one
    // more than 6 cells off on either axis at 5, and one in between at 4. The distance is taken
    // after a possible jump. The clamp below keeps the result between 3 and 5.
    if (std::abs(o.x - bx) > 6 * CELL || std::abs(o.z - bz) > 6 * CELL) speed = SPEED_MAX;
    else if (std::abs(o.x - bx) <= 2 * CELL && std::abs(o.z - bz) <= 2 * CELL) speed = speed_of(t);
    else speed = static_cast<uint8_t>(speed_of(t) + 1);
    set_speed(std::clamp<uint8_t>(speed, SPEED_WALK, SPEED_MAX));

    fld_facing_toward(bx, bz, &o.facing);
    uint8_t answer = fld_follower_begin_step();
    // A step that would end farther from the point than the follower stands now is not taken.
    if (answer != STEP_CODE_BLOCKED && distance(g_step_dest_x, g_step_dest_z, bx, bz) > distance(o.x, o.z, bx, bz)) {
        // Undoes the turn toward the point, so a refused step does not leave the follower looking
        // another way. A step that keeps the distance equal is still taken.
        o.facing = first_facing;
        answer = STEP_CODE_BLOCKED;
    }
    if (answer == STEP_CODE_BLOCKED && reappear_at_leader(lx, lz)) return FOLLOWER_MOVED;
    return answer;
}

uint8_t fld_follower_begin_step() {
    ObjectHead& o = head();
    const uint8_t first_facing = o.facing;
    const uint8_t answer = fld_party_step_test();
    // Worked out before the answer is looked at, because the slope test below and the distance
    // test in fld_follower_choose_step both read g_step_dest_x and g_step_dest_z.
    fld_party_step_destination();
    switch (answer) {
    case STEP_FREE: return STEP_CODE_WALK;
    case STEP_FREE_CHECK:
        // Both conditions have to hold to refuse the step; a slope of exactly 64 still passes.
        if (fld_actor_ground_slope(g_step_dest_x, g_step_dest_z, facing()) > 64 && g_slope_flag) {
            o.facing = first_facing;
            return STEP_CODE_BLOCKED;
        }
        return STEP_CODE_WALK;
    case STEP_LEDGE: return STEP_CODE_LEDGE;
    case STEP_CLIMB: return STEP_CODE_CLIMB;
    default: return STEP_CODE_BLOCKED;
    }
}

void fld_follower_step_frame() {
    ObjectHead& o = head();
    PartyActor& p = self();
    p.walk.action = PARTY_ACTION_WALK;
    if (o.step_frames) {
        o.step_frames--;
        fld_move_and_animate();
        return;
    }
    // Reached once per completed step, when no frames are left, so these effects count steps and
    // not frames.
    fld_apply_regen_items();
    fld_tick_status_timer();
    fld_tick_poison();
    fld_check_floor_damage();
    // A floor that answers true takes over the follower, so the stop and the state reset below
    // must not follow.
    if (fld_check_trap_floor_strong(false) || fld_check_trap_floor_weak(false) || fld_check_slide_floor()) return;
    fld_stop_actor();
    set_speed(SPEED_WALK);
    // The next step begins in the same frame; when none does, the follower stands.
    o.state = 0;
    // Run directly instead of waiting for the next update, so a walking follower does not pause
    // for a frame between steps.
    fld_follower_follow_check();
}

bool fld_follower_idle_check() {
    PartyActor& p = self();
    if (leader().walk.action == PARTY_ACTION_CHARACTER || g_mode_request != REQUEST_NONE || confused(p)) return false;
    // The first 240 calls only count and the 241st goes on. The count restarts before the
    // remaining tests, so a follower refused there waits a full round again.
    if (++p.walk.idle_counter < IDLE_FRAMES) return false;
    p.walk.idle_counter = 0;
    if (leader().walk.action == PARTY_ACTION_IDLE || other_follower().walk.action == PARTY_ACTION_IDLE) return false;
    const int r = plat_rand() & 1;
    // The draw of 0 or 1 names slot 1 or 2, so a follower whose time has come goes ahead about
    // half the time.
    if (head().slot != r + 1) return false;
    p.walk.action = PARTY_ACTION_IDLE;
    facing_animation();
    head().step_frames = 2;
    enter(MODE_IDLE, 0);
    return true;
}

void fld_follower_regroup_wait() {
    if (!(g_field_flags & FIELD_REGROUP)) enter(MODE_FOLLOW, 0);
}

void fld_follower_menu_wait() {
    if (!(g_field_flags & FIELD_CAMP_MENU)) enter(MODE_FOLLOW, 0);
}

void fld_follower_idle_action() {
    PartyActor& p = self();
    const ObjectHead& l = leader().head;
    const uint8_t lid = leader().character.character_id;
    const bool leader_running_action = (lid == 3 || lid == 6) && l.mode == LEADER_MODE_CHARACTER && l.state == 1;
    // Any of these cuts the idle action short; near_target fails as soon as the followed actor
    // heads out of reach.
    if (leader_running_action || g_mode_request != REQUEST_NONE || !near_target() ||
        (g_field_flags & (FIELD_REGROUP | FIELD_CAMP_MENU | FIELD_BATTLE_GATHERING)))
        p.walk.action = PARTY_ACTION_NONE;
    else
        run_idle_unit();
    // An interrupted action and one that its unit has ended leave by the same path below.
    if (p.walk.action != PARTY_ACTION_NONE) return;
    ObjectHead& o = head();
    facing_animation();
    o.step_frames = 0;
    // Comes before enter, so that the follow mode set there is the one that stands.
    fld_reset_party_actor_mode(o.slot);
    enter(MODE_FOLLOW, 0);
    o.parameter = 0;
    // Checked at once, so the follower can set off in the same update that ended its idle action.
    fld_follower_follow_check();
}

void fld_follower_react() {
    ObjectHead& o = head();
    switch (o.state) {
    case 0:
        // State 0 waits for the leader's character action to end. State 1 is set from outside this
        // function, and states 1 and 2 both lead back here.
        if (leader().walk.action != PARTY_ACTION_CHARACTER) enter(MODE_FOLLOW, 0);
        break;
    case 1: {
        // An effect object found this follower at its point: a balloon over it.
        const uint8_t id = self().character.character_id;
        // A character id past the height table uses height 0.
        const uint8_t height = id < EMOTE_CHARACTER_COUNT ? k_emote_heights[id] : 0;
        const uint8_t n = fld_spawn_effect(REACTION_BALLOON, 0, static_cast<int8_t>(height),
                                           static_cast<uint16_t>(o.screen_x), static_cast<uint16_t>(o.screen_y));
        // An answer outside the object table means no balloon was made, so the follower goes back
        // to waiting.
        if (n >= EFFECT_OBJECT_COUNT) {
            o.state = 0;
            break;
        }
        // Remembers the balloon's index, which state 2 watches until that object is no longer
        // active.
        o.parameter = n;
        o.state = 2;
        break;
    }
    case 2:
        if (o.parameter >= EFFECT_OBJECT_COUNT || !(g_effect_objects[o.parameter].flags & OBJ_ACTIVE)) o.state = 0;
        break;
    default: break;
    }
    fld_advance_animation();
}

// Matches the climbing follower to its target's height. While the target climbs, a gap of up to
// 128 units is left alone: at 300 against 500 the follower jumps up, at 400 against 500 it holds.
// Once the target has stopped climbing there is no such margin, equal heights count as below, and
// a follower above it drops back instead of to the ground.
void fld_follower_hang() {
    const ObjectHead& o = head();
    const PartyActor& t = target();
    const int32_t h = o.height >> 16, th = t.head.height >> 16;
    if (t.walk.action == PARTY_ACTION_CLIMB) {
        if (std::abs(h - th) <= 128) return;
        if (h < th) fld_climb_jump_to_hang();
        else fld_climb_drop_to_ground();
        return;
    }
    if (h <= th) fld_climb_jump_to_hang();
    else fld_climb_drop_back();
}
