// How field actors move on their own: the movement modes 0 to 6 and 10, the step rhythms, the
// step advance with the ready-to-talk mark and the push by the leader.
#include <cstdlib>

#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "field/actors/actor_modes.h"
#include "field/map/area_tables.h"
#include "field/map/map.h"
#include "field/party/movement.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "field/script/move_script.h"
#include "field/script/move_script_internal.h"
#include "platform/dispatch.h"
#include "platform/random.h"

// Moves field actors that walk by themselves, one mode function per frame. A mode picks a
// direction and a step rhythm and starts a step; the shared tail then applies the velocities until
// step_frames runs out, puts the actor on the ground and may enter a pause. Pause, turn and fade
// keep the mode to return to in sub_state, so only one of them can be remembered at a time. The
// path tests read the head's facing, so the direction searches write each candidate there before
// testing it. half_mark has two uses: the point in a step from which the actor can be talked to,
// and the wait between two turns in mode 10.
constexpr uint8_t FACING_WALKING = 0x08;
// Lies outside the facings 0 to 7, so it cannot be mistaken for a direction.
constexpr uint8_t NO_DIRECTION = 255;

static int step_length(const FieldActor& a) {
    const uint8_t i = a.script.speed_index;
    // A speed index past the table gives length 0, which per_step turns into no step at all.
    return i < SPEED_STEP_COUNT ? g_speed_steps[i] : 0;
}

// 16 / d and 32 / d; a step length of 0 gives 0 (no step may begin).
static uint8_t per_step(int d, int frames) { return static_cast<uint8_t>(d > 0 ? frames / d : 0); }

static void set_flag(MoveScriptState& s, uint8_t bit, bool on) {
    if (on) s.flags |= bit;
    else s.flags &= static_cast<uint8_t>(~bit);
}

// ---- Step rhythms ----

// A step may begin: step frames 32 / d, half mark at half of them.
static void allow_step(FieldActor& a, int d) {
    // A step length of 2 gives 16 frames with the half mark at 8. A length of 0 gives 0 frames,
    // and callers read that as no step begun.
    a.head.step_frames = per_step(d, 32);
    a.head.half_mark = static_cast<uint8_t>(a.head.step_frames / 2);
}

bool fld_rhythm_free(FieldActor* a, int d, int phase) {
    // Nothing is counted at the start of a frame. True in phase 2 tells wander that it may choose
    // a new direction.
    if (phase != 2) return false;
    allow_step(*a, d);
    return true;
}

// The rhythms in step with the leader: each change of the watched bit of the leader's step count
// since the last pass adds steps; a step may begin only while steps are pending.
static bool leader_rhythm(FieldActor& a, int d, int phase, uint16_t bit, int add) {
    if (phase == 1) {
        if ((g_leader_step_count ^ g_leader_step_mark) & bit) {
            // Added as int and capped at 250, so that a leader who keeps walking cannot wrap the
            // 8-bit count back to a small number.
            const int n = a.script.steps_left + add;
            a.script.steps_left = static_cast<uint8_t>(n > ACTOR_STEPS_LEFT_MAX ? ACTOR_STEPS_LEFT_MAX : n);
        }
        return false;
    }
    if (phase == 2 && a.script.steps_left > 0) allow_step(a, d);
    // Returns false even when a step was allowed; the caller sees that from step_frames. The step
    // count thus comes from the leader and never from wander's own random run.
    return false;
}

bool fld_rhythm_leader_step(FieldActor* a, int d, int phase) { return leader_rhythm(*a, d, phase, 1, 1); }
bool fld_rhythm_leader_double(FieldActor* a, int d, int phase) { return leader_rhythm(*a, d, phase, 1, 2); }
// The bit of value 2 flips on every second step of the leader: from 1 to 2 and from 3 to 4, but
// not from 2 to 3.
bool fld_rhythm_leader_half(FieldActor* a, int d, int phase) { return leader_rhythm(*a, d, phase, 2, 1); }

const StepRhythmFn g_step_rhythm_table[STEP_RHYTHM_COUNT] = {
    fld_rhythm_free,           // 0
    fld_rhythm_free,           // 1 (pauses 30 frames after each step)
    fld_rhythm_free,           // 2 (60)
    fld_rhythm_free,           // 3 (90)
    fld_rhythm_leader_step,    // 4
    fld_rhythm_leader_double,  // 5
    fld_rhythm_leader_half,    // 6
};

bool fld_run_step_rhythm(FieldActor* a, int d, int phase) {
    const uint8_t state = a->head.state;
    return state < STEP_RHYTHM_COUNT ? g_step_rhythm_table[state](a, d, phase) : false;
}

// ---- Direction choices ----

uint8_t fld_pick_random_direction(FieldActor* a) {
    // Masking with 6 and setting bit 0 leaves 1, 3, 5 or 7, so a diagonal is never picked.
    const uint8_t f = static_cast<uint8_t>((plat_rand() & 6) | 1);
    if (f != (a->head.facing & 7)) a->script.flags |= SCRIPT_RECHOOSE_ANIM;
    a->head.facing = f;
    return f;
}

uint8_t fld_find_free_direction(FieldActor* a) {
    ObjectHead& o = a->head;
    const uint8_t start = o.facing & 7;
    // Starts with the current facing and turns by a quarter each time. After four failures the
    // direction is back where it began, but without the walking bit. An even facing stays even and
    // so finds nothing.
    for (int i = 0; i < 4; i++) {
        if (!fld_is_actor_path_blocked(a)) {
            if ((o.facing & 7) != start) a->script.flags |= SCRIPT_RECHOOSE_ANIM;
            return o.facing & 7;
        }
        o.facing = static_cast<uint8_t>((o.facing + 2) & 7);
    }
    return NO_DIRECTION;
}

uint8_t fld_rank_directions_by_leader(FieldActor* a, bool farthest) {
    ObjectHead& o = a->head;
    const ObjectHead& leader = g_party_actors[0].head;
    // Aims at where the leader's present step will end, not at where the leader is now. The sums
    // are 64-bit so that they cannot overflow.
    const int64_t tx = static_cast<int64_t>(leader.x) + static_cast<int64_t>(leader.velocity_x) * leader.step_frames;
    const int64_t tz = static_cast<int64_t>(leader.z) + static_cast<int64_t>(leader.velocity_z) * leader.step_frames;
    // Quarter turns from an even facing would reach only diagonals, which count as blocked.
    if (!(o.facing & 1)) o.facing = static_cast<uint8_t>((o.facing + 1) & 7);
    // When approaching, a direction must bring the summed distance below 0x1000000, which is 256
    // cells, or it is not taken.
    int64_t best = farthest ? 0 : 0x1000000;
    uint8_t winner = NO_DIRECTION;
    for (int i = 0; i < 4; i++) {
        const uint8_t f = o.facing & 7;
        if (!fld_is_actor_path_blocked(a)) {
            const int64_t dx = static_cast<int64_t>(o.x) + g_facing_half_cells[f][0] - tx;
            const int64_t dz = static_cast<int64_t>(o.z) + g_facing_half_cells[f][1] - tz;
            const int64_t score = std::llabs(dx) + std::llabs(dz);
            // The comparison is strict, so on a tie the direction tried first wins, starting with
            // the current one.
            if (farthest ? score > best : score < best) {
                best = score;
                winner = f;
            }
        }
        o.facing = static_cast<uint8_t>((o.facing + 2) & 7);
    }
    // With no free direction this stores the starting limit, not a real distance.
    a->best_distance = static_cast<uint32_t>(best);
    return winner;
}

static bool leader_in_range(const FieldActor& a) {
    const ObjectHead& leader = g_party_actors[0].head;
    const int64_t dx = std::llabs(static_cast<int64_t>(leader.x) - a.head.x) >> 16;
    const int64_t dz = std::llabs(static_cast<int64_t>(leader.z) - a.head.z) >> 16;
    // Distances are cut to whole cells and compared strictly: 2.5 cells counts as 2, which is
    // inside a range of 3 but outside a range of 2.
    return dx < a.range_x && dz < a.range_z;
}

static uint8_t choose_by_leader(FieldActor* a, bool farthest) {
    if (leader_in_range(*a)) return fld_rank_directions_by_leader(a, farthest);
    // Out of range the actor strolls: a random direction, then the first free one from there.
    fld_pick_random_direction(a);
    return fld_find_free_direction(a);
}

uint8_t fld_choose_flee_direction(FieldActor* a) { return choose_by_leader(a, true); }
uint8_t fld_choose_approach_direction(FieldActor* a) { return choose_by_leader(a, false); }

// ---- The common tail ----

void fld_enter_pause_mode(FieldActor* a) {
    // Must be saved before mode is overwritten; fld_actor_mode_pause restores it from here.
    a->head.sub_state = a->head.mode;
    a->head.mode = 5;
}

void fld_advance_actor_step(FieldActor* a) {
    ObjectHead& o = a->head;
    MoveScriptState& s = a->script;
    if (o.step_frames != 0) {
        fld_wrap_add_to(o.x, o.velocity_x);
        fld_wrap_add_to(o.z, o.velocity_z);
        fld_wrap_add_to(o.height, o.vertical_velocity);
        if (--o.step_frames == 0) {
            // Puts the actor exactly on the ground at the end of a step, unless a script controls
            // its height.
            if (!(s.flags & SCRIPT_KEEP_HEIGHT))
                o.height = static_cast<int32_t>(static_cast<uint32_t>(fld_ground_height(o.x, o.z)) << 16);
            a->push_counter = 0;
            if (o.state >= 1 && o.state <= 3) {
                // States 1, 2 and 3 rest for 30, 60 and 90 frames after each step.
                s.pause = static_cast<uint8_t>(o.state * 30);
                fld_enter_pause_mode(a);
                if (!(o.behaviour_flags & ACTOR_FACING_FIXED)) {
                    o.facing &= static_cast<uint8_t>(~FACING_WALKING);
                    s.flags |= SCRIPT_RECHOOSE_ANIM;
                    a->walk_start_position = (s.flags & SCRIPT_ANIM_BY_SCRIPT) ? 255 : o.sequence_position < 8 ? 6 : 0;
                }
            }
        }
    }
    fld_advance_model_turn(a);
    // True when standing and in the second half of a step: with 16 frames and a half mark of 8,
    // once 8 or fewer are left. While a message is requested the flag stays as it was.
    if (g_mode_request != REQUEST_MESSAGE) set_flag(s, SCRIPT_READY_TO_TALK, o.step_frames <= o.half_mark);
}

void fld_update_walk_flag(FieldActor* a, uint8_t old_facing) {
    ObjectHead& o = a->head;
    MoveScriptState& s = a->script;
    const bool stepping = o.step_frames != 0;
    if (o.kind == ACTOR_KIND_MODEL) {
        // A model turns by rotation instead of a new animation, so the request is used up here
        // once the step has begun.
        if (stepping && (s.flags & SCRIPT_RECHOOSE_ANIM)) {
            fld_start_model_turn(a, o.facing & 7);
            s.flags &= static_cast<uint8_t>(~SCRIPT_RECHOOSE_ANIM);
        }
        return;
    }
    if (o.behaviour_flags & ACTOR_FACING_FIXED) {
        s.flags &= static_cast<uint8_t>(~SCRIPT_RECHOOSE_ANIM);
        return;
    }
    s.flags |= SCRIPT_RECHOOSE_ANIM;
    if (stepping) o.facing |= FACING_WALKING;
    else o.facing &= static_cast<uint8_t>(~FACING_WALKING);
    // Compares the whole byte with the walking bit, so starting or stopping counts as a change
    // even in the same direction.
    if (o.facing != old_facing) return;
    // An unchanged actor keeps its request only when a refresh is pending, and the first one to do
    // so uses the refresh up.
    if (g_anim_refresh_request == 255) g_anim_refresh_request = 0;
    else s.flags &= static_cast<uint8_t>(~SCRIPT_RECHOOSE_ANIM);
}

// ---- Modes ----

// Modes 0 to 3: runs of steps in one axis direction, a new direction by chance (0, 3) or by the
// leader (1 flees, 2 approaches); mode 3 keeps to its home range. Every new direction goes
// through mode 10, which turns toward it and begins the step.
static void wander(FieldActor* a, uint8_t mode) {
    ObjectHead& o = a->head;
    MoveScriptState& s = a->script;
    const int d = step_length(*a);
    const bool by_leader = mode == 1 || mode == 2;
    // Kept with its walking bit, because the searches below overwrite the facing while they test.
    const uint8_t remembered = o.facing;
    // Runs in mid-step too; otherwise the leader's steps made during that time would not be
    // counted.
    fld_run_step_rhythm(a, 0, 1);
    if (o.step_frames == 0) {
        uint8_t dir = NO_DIRECTION;
        if (s.steps_left > 0) {
            fld_run_step_rhythm(a, d, 2);
            s.steps_left--;
            // Ranked again for every step, so the actor follows the leader's moves within a run.
            if (by_leader) dir = fld_rank_directions_by_leader(a, mode == 1);
        } else if (s.speed_index == 0) {
            if (by_leader) return;
        } else {
            if (fld_run_step_rhythm(a, d, 2)) {
                if (!by_leader) fld_pick_random_direction(a);
                else dir = mode == 1 ? fld_choose_flee_direction(a) : fld_choose_approach_direction(a);
            }
            // Three to six further steps after this one, set only if the rhythm and speed allowed
            // a step.
            if (o.step_frames != 0) s.steps_left = static_cast<uint8_t>((plat_rand() & 3) + 3);
        }
        if (!by_leader) dir = fld_find_free_direction(a);
        // The home range test reads the facing, which fld_find_free_direction has just left on the
        // chosen direction.
        if (dir != NO_DIRECTION && o.step_frames != 0 && (mode != 3 || fld_is_in_home_range(a))) {
            o.mode = 10;
            o.sub_state = mode;
            s.saved_facing = dir & 7;
            // The turn has to start from the old facing. The step frames are cleared as well,
            // because the step begins only when the turn is complete.
            o.facing = remembered & 7;
            o.half_mark = 0;
            o.step_frames = 0;
            // Run at once, so an actor already facing the right way starts its step in this same
            // frame. If mode 10 is still set, the actor is turning and skips the tail.
            fld_actor_mode_turn(a);
            if (o.mode == 10) return;
        } else {
            o.step_frames = 0;
        }
        // For an actor with a fixed facing this undoes the direction that the turn wrote, while
        // the step itself goes on in the chosen one.
        o.facing = remembered;
        fld_update_walk_flag(a, remembered);
    }
    fld_advance_actor_step(a);
}

void fld_actor_mode_wander(FieldActor* a) { wander(a, 0); }
void fld_actor_mode_flee(FieldActor* a) { wander(a, 1); }
void fld_actor_mode_approach(FieldActor* a) { wander(a, 2); }
void fld_actor_mode_wander_home(FieldActor* a) { wander(a, 3); }

// Another actor ahead: the actor waits, facing its way and ready to talk.
static void wait_for_way(FieldActor& a) {
    a.head.facing &= 7;
    a.script.flags |= SCRIPT_RECHOOSE_ANIM | SCRIPT_READY_TO_TALK;
    a.head.step_frames = 0;
}

static void begin_step(FieldActor& a, uint8_t facing) {
    fld_begin_script_step(&a.script, facing & 7);
    a.head.facing |= FACING_WALKING;
    a.script.flags |= SCRIPT_RECHOOSE_ANIM;
}

void fld_actor_mode_script(FieldActor* a) {
    ObjectHead& o = a->head;
    MoveScriptState& s = a->script;
    const int d = step_length(*a);
    const uint8_t old_facing = o.facing;
    const bool collides = !(o.behaviour_flags & ACTOR_NOT_COLLIDABLE);
    if (o.step_frames != 0) {
        fld_advance_actor_step(a);
        return;
    }
    if (s.steps_left > 0) {
        // Tested before the count is lowered, so waiting behind someone does not use up a step.
        if (collides && fld_is_actor_ahead(a)) {
            wait_for_way(*a);
            return;
        }
        o.half_mark = per_step(d, 16);
        s.steps_left--;
        begin_step(*a, o.facing);
    } else if (s.speed_index != 0) {
        // Saved so that a command whose step is blocked by an actor can be taken back below and
        // run again on a later frame.
        const uint16_t pc_before = s.program_counter;
        const uint8_t loop_before = s.loop_counter;
        const AreaRecord* area = g_area_number < AREA_COUNT ? g_area_records[g_area_number] : nullptr;
        const AreaScript script = area ? fld_area_script(area->move_scripts, area->move_script_count, s.script_index)
                                       : AreaScript{nullptr, 0};
        const uint8_t result = fld_run_move_script_step(&s, script);
        // Comes before the early return, so a pause set by the script takes effect even with
        // result 255.
        if (s.pause > 0) fld_enter_pause_mode(a);
        if (result == 255) return;
        if (result != o.facing) {
            o.facing = result & 7;
            s.flags |= SCRIPT_RECHOOSE_ANIM;
        }
        if (s.steps_left > 0) {
            o.half_mark = per_step(d, 16);
            s.steps_left--;
            if (collides && fld_is_actor_ahead(a)) {
                wait_for_way(*a);
                // The repeated command sets its steps again, so the count must be dropped together
                // with the rewind.
                s.steps_left = 0;
                s.program_counter = pc_before;
                s.loop_counter = loop_before;
                return;
            }
        } else if (o.kind == ACTOR_KIND_MODEL && (s.flags & SCRIPT_RECHOOSE_ANIM) && !(s.flags & SCRIPT_KEEP_HEIGHT)) {
            o.half_mark = per_step(d, 16);
            // No steps are due, only a new facing, so the model turns on the spot.
            o.velocity_x = o.velocity_z = 0;
        }
        if (s.flags & (SCRIPT_FADE_IN | SCRIPT_FADE_OUT)) {
            // The fade modes return through sub_state and must start at their first stage. If both
            // flags are set, fading in wins.
            o.sub_state = o.mode;
            o.sub_sub_state = 0;
            o.mode = (s.flags & SCRIPT_FADE_IN) ? 8 : 9;
        }
    }
    fld_update_walk_flag(a, old_facing);
    fld_advance_actor_step(a);
}

void fld_actor_mode_pause(FieldActor* a) {
    // A pause of 30 is counted down over 30 calls; the next call restores the mode, and movement
    // resumes on the one after it.
    if (a->script.pause == 0) {
        a->head.mode = a->head.sub_state;
        return;
    }
    a->script.pause--;
    a->script.flags |= SCRIPT_READY_TO_TALK;
}

void fld_actor_mode_idle(FieldActor* a) {
    if (a->head.kind != ACTOR_KIND_NO_TALK) a->script.flags |= SCRIPT_READY_TO_TALK;
}

// Turns one eighth every 4 frames toward the saved facing, then begins the step and returns to
// the saved mode.
void fld_actor_mode_turn(FieldActor* a) {
    ObjectHead& o = a->head;
    MoveScriptState& s = a->script;
    const uint8_t target = s.saved_facing & 7;
    // A fixed-facing actor is not shown turning, so it takes the target direction at once and
    // passes the test below.
    if (o.behaviour_flags & ACTOR_FACING_FIXED) o.facing = static_cast<uint8_t>((o.facing & ~7) | target);
    if (o.half_mark > 0) {
        o.half_mark--;
        return;
    }
    if ((o.facing & 7) == target) {
        // The mode is restored before the path test, so a blocked actor goes back to it and can
        // choose anew. The test is repeated here because someone may have moved into the way
        // during the turn.
        o.mode = o.sub_state;
        if (!(o.behaviour_flags & ACTOR_NOT_COLLIDABLE) && fld_is_actor_path_blocked(a)) {
            o.facing &= 7;
            o.half_mark = 0;
            return;
        }
        begin_step(*a, target);
        // Until now half_mark was the wait between turns; from here it marks the middle of the
        // step again.
        o.half_mark = static_cast<uint8_t>(o.step_frames / 2);
        return;
    }
    // Three frames of waiting plus the one that turns make the four frames per eighth.
    o.half_mark = 3;
    o.velocity_x = o.velocity_z = 0;
    // Takes the shorter way round: from 7 to 1 the difference is 2, so it goes up through 0; from
    // 1 to 7 it is 6, so it goes down. An opposite target, difference 4, is reached downward.
    const uint8_t d = static_cast<uint8_t>((target - o.facing) & 7);
    o.facing = static_cast<uint8_t>((o.facing + (d < 4 ? 1 : -1)) & 7);
    s.flags |= SCRIPT_RECHOOSE_ANIM;
}

void fld_run_actor_mode(uint8_t mode) {
    FieldActor* a = g_current_field_actor;
    if (!a || g_current_object != &a->head) return;  // only for the field or extra actor being run
    dispatch(g_actor_mode_table, mode, a);
}

// ---- Push ----

const uint8_t g_push_directions[8][4] = {
    {3, 5, 7, 1},  // leader facing 0
    {5, 1, 7, 3},  // 1
    {7, 5, 3, 1},  // 2
    {1, 7, 5, 3},  // 3
    {7, 1, 3, 5},  // 4
    {3, 1, 7, 5},  // 5
    {1, 3, 5, 7},  // 6
    {5, 3, 1, 7},  // 7
};

void fld_move_pushed_actor(FieldActor* a) {
    ObjectHead& o = a->head;
    MoveScriptState& s = a->script;
    // Cleared even when the actor does not move, so the push has to build up again before the next
    // try.
    a->push_counter = 0;
    // Actors without speed, idle ones and those run by a script, even while paused, are not pushed
    // aside.
    if (s.speed_index == 0 || o.mode == 6 || o.mode == 4 || o.sub_state == 4) return;
    allow_step(*a, step_length(*a));
    const uint8_t old = o.facing;
    // A paused mode 3 actor is still bound to its home range, though its mode byte reads 5.
    const bool homebound = o.mode == 3 || (o.mode == 5 && o.sub_state == 3);
    const uint8_t* dirs = g_push_directions[g_party_actors[0].head.facing & 7];
    for (int i = 0; i < 4; i++) {
        // Written before the tests, which look ahead along the head's facing.
        o.facing = dirs[i];
        if (fld_is_actor_path_blocked(a) || (homebound && !fld_is_in_home_range(a))) continue;
        if (s.pause > 0) {
            // A push cuts the pause short and returns the actor to its former mode, or it would
            // stay paused after the step.
            s.pause = 0;
            if (o.mode == 5) o.mode = o.sub_state;
        }
        fld_begin_script_step(&s, dirs[i]);
        o.facing |= FACING_WALKING;
        if (!(o.behaviour_flags & ACTOR_FACING_FIXED)) s.flags |= SCRIPT_RECHOOSE_ANIM;
        return;
    }
    // No way out: the old direction comes back without the walking bit, and the step allowed above
    // is cancelled.
    o.facing = old & 7;
    o.step_frames = 0;
}
