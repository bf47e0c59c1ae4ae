// The idle actions: a member that has stood still turns toward the viewer (or away) an eighth
// of a turn every 2 frames, then plays a flourish of its own. State 0 chooses the side, state 1
// turns and picks the flourish, state 2 plays it.
#include <cstdlib>

#include "battle/battle.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "field/actions/party_action_routines.h"
#include "field/objects/animation.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"

namespace {

constexpr uint8_t TURN_FRAMES = 2;
constexpr uint8_t FLOURISH_A = 64;
constexpr uint8_t FLOURISH_B = 65;
constexpr uint8_t LONE_FLOURISH_NEAR = 80;  // character 0 alone, turned to facing 3
constexpr uint8_t LONE_FLOURISH_FAR = 82;   // ... to facing 5
constexpr uint16_t LONE_FLOURISH_START = 2;
constexpr uint8_t LEAD_POSE_FLAG = 22;      // of story module 1's flags
constexpr uint8_t AREA_FLAG_NO_LONE_FLOURISH = 0x40;
constexpr int8_t NO_IDLE_MODULE = 15;       // character 7 has no idle action in this module

ObjectHead& head() { return *g_current_object; }
uint8_t facing() { return head().facing & 7; }
void end_action() { g_party_member_current->walk.action = PARTY_ACTION_NONE; }

void set_facing(uint8_t f) { head().facing = static_cast<uint8_t>((head().facing & ~7) | (f & 7)); }

// The nearer of two targets, facings compared as plain numbers; a tie goes to `a`.
uint8_t nearer(uint8_t a, uint8_t b) {
    const int f = facing();
    return std::abs(f - a) <= std::abs(f - b) ? a : b;
}

void begin_turn(uint8_t target) {
    ObjectHead& o = head();
    o.sub_state = target;
    o.parameter = static_cast<uint8_t>(fld_turn_direction(target));
    o.step_frames = TURN_FRAMES;
    o.state = 1;
}

// One frame of turning toward the target (sub-state byte); true once facing it.
bool turned() {
    ObjectHead& o = head();
    if (facing() != (o.sub_state & 7)) {
        if (o.step_frames == 0 || --o.step_frames == 0) {
            o.step_frames = TURN_FRAMES;
            set_facing(static_cast<uint8_t>(facing() + static_cast<int8_t>(o.parameter)));
            fld_set_animation_if_new(facing());
        }
    }
    return facing() == (o.sub_state & 7);
}

// Turns; at the target selects flourish `at_first` (target `first`) or `at_other` and plays it.
void turn_then_pose(uint8_t first, uint8_t at_first, uint8_t at_other) {
    if (!turned()) return;
    fld_set_animation_if_new(head().sub_state == first ? at_first : at_other);
    head().state = 2;
}

}  // namespace

void fld_action_none() { end_action(); }

void fld_action_end_after_animation() {
    if (fld_advance_animation_once()) end_action();
}

int8_t fld_turn_direction(uint8_t t) {
    int f = head().facing & 7;
    t &= 7;
    if (f < t) f += 8;
    return f >= t + 1 && f <= t + 4 ? -1 : 1;
}

void fld_idle_face_viewer() { begin_turn(nearer(3, 5)); }

void fld_idle_face_away() { begin_turn(nearer(1, 7)); }

void fld_idle_face_viewer_except_module_15() {
    if (g_event_module == NO_IDLE_MODULE) end_action();
    else fld_idle_face_viewer();
}

void fld_idle_choose_lead_pose() {
    ObjectHead& o = head();
    uint8_t target;
    if (!sys_test_flag(g_module_flag_blocks[1], LEAD_POSE_FLAG)) {
        o.sub_sub_state = FLOURISH_B;
        target = 5;
    } else if (fld_count_group_members(0) == 1 && !(g_area_flags & AREA_FLAG_NO_LONE_FLOURISH)) {
        target = nearer(5, 3);
        o.sub_sub_state = target == 5 ? LONE_FLOURISH_FAR : LONE_FLOURISH_NEAR;
    } else {
        o.sub_sub_state = FLOURISH_A;
        target = 3;
    }
    begin_turn(target);
}

void fld_idle_turn_then_pose_a() { turn_then_pose(3, FLOURISH_B, FLOURISH_A); }
void fld_idle_turn_then_pose_b() { turn_then_pose(3, FLOURISH_A, FLOURISH_B); }
void fld_idle_turn_then_pose_away() { turn_then_pose(1, FLOURISH_A, FLOURISH_B); }

void fld_idle_turn_then_lead_pose() {
    if (!turned()) return;
    ObjectHead& o = head();
    if (o.sub_sub_state == LONE_FLOURISH_NEAR) fld_set_animation_at(LONE_FLOURISH_NEAR, LONE_FLOURISH_START);
    else fld_set_animation(o.sub_sub_state);
    o.state = 2;
}

// Character 6 loops its flourish until the caller cancels the idle action.
void fld_idle_loop_flourish() { btl_loop_animation(); }
