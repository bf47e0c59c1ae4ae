// The press-count challenge (kind 140): count presses of one button in a random time, nudge the
// leader with eight direction presses, then match the count (plus or minus one) with a second
// button in the same time; the scene's sub-step becomes 15 on success, 8 on failure. Kind 139
// swings the leader each time scratch byte 1 is raised.
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "effects/games/games.h"
#include "field/objects/animation.h"
#include "field/objects/effect_slots.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/input.h"
#include "platform/random.h"

PressChallenge g_press_challenge;
const uint8_t g_press_durations[16] = {95, 100, 105, 85, 80, 80, 95, 100, 105, 85, 80, 75, 95, 100, 105, 105};

namespace {

constexpr uint16_t PRESS_COUNT = 0x40, PRESS_MATCH = 0x20;
constexpr uint8_t IDLE_LIMIT = 27;
constexpr uint8_t NUDGES = 8;
constexpr int32_t NUDGE = 0x800;           // 1/32 cell
constexpr int32_t SETTLE_MASK = ~0xFFF;    // the leader ends on a multiple of 1/16 cell
constexpr uint8_t STATE_FAILED = 22;
constexpr uint8_t SUBSTEP_PASSED = 15, SUBSTEP_FAILED = 8;
constexpr uint16_t SOUND_TIME_UP = 512, SOUND_TIME_UP_PRESSING = 513, SOUND_NUDGE = 514;

PressChallenge& pc() { return g_press_challenge; }
EffectObject& self() { return *g_current_object; }
ObjectHead& leader() { return g_party_actors[0].head; }
// An exact match: a press counts only when no other button goes down in the same frame.
bool pressed(uint16_t mask) { return g_pad1.pressed == mask; }
void go(uint8_t state) { self().mode = state; }

// One more idle frame; past the limit the challenge fails, else it goes to `next`.
void idle_check(uint8_t next) {
    // idle is raised before the test, so the 28th idle step since the last reset fails the
    // challenge.
    go(++pc().idle > IDLE_LIMIT ? STATE_FAILED : next);
}

// The nudge of each direction press: the axis moved and its sign; other masks are no direction.
struct Nudge {
    uint16_t mask;
    int8_t dx, dz;
};
// Two directions at once are settled to one axis: 0x3000, 0x1000 with 0x2000, moves like 0x1000
// alone. Opposite directions have no entry and are ignored.
constexpr Nudge k_nudges[8] = {{0x1000, 0, -1}, {0x3000, 0, -1}, {0x2000, 1, 0},  {0x6000, 1, 0},
                               {0x8000, -1, 0}, {0x9000, -1, 0}, {0x4000, 0, 1},  {0xC000, 0, 1}};
const Nudge* nudge_of(uint16_t mask) {
    for (const Nudge& n : k_nudges)
        if (n.mask == mask) return &n;
    return nullptr;
}
void move_leader(const Nudge& n, int sign) {
    leader().x = fx_wrap_add(leader().x, sign * n.dx * NUDGE);
    leader().z = fx_wrap_add(leader().z, sign * n.dz * NUDGE);
}

void challenge_start() {
    PressChallenge& c = pc();
    // Both phases get the same random time: the first uses up countdown, the matching one
    // duration.
    c.duration = c.countdown = g_press_durations[plat_rand() & 15];
    c.idle = 0;
    c.step = 0;
    c.direction = 0;
    c.target = 0;
    c.presses = 0;
    go(1);
}
// The countdown of phase 1; true when it ran out (the count taken).
bool phase1_time_up(uint16_t sound) {
    // Only states 1 and 4 call this, so the time stands still during state 3. While 3 and 4
    // alternate, one unit lasts two frames.
    if (--pc().countdown != 0) return false;
    sys_play_sound_effect(sound);
    pc().target = pc().presses;
    go(10);
    return true;
}
void count_waiting() {
    if (phase1_time_up(SOUND_TIME_UP)) return;
    if (pressed(PRESS_COUNT)) {
        ++pc().presses;
        pc().idle = 0;
        go(3);
    }
}
void count_pressing() {
    // A press here is counted but does not clear idle; only states 1 and 4 do that.
    if (pressed(PRESS_COUNT)) ++pc().presses;
    idle_check(4);
}
void count_pressing_timed() {
    if (phase1_time_up(SOUND_TIME_UP_PRESSING)) return;
    if (pressed(PRESS_COUNT)) {
        ++pc().presses;
        pc().idle = 0;
        go(1);
    } else {
        go(3);
    }
}
void counted() {
    // Without a single press there is nothing to match, so the challenge fails before the nudges.
    if (pc().target == 0) {
        go(STATE_FAILED);
        return;
    }
    pc().idle = 0;
    go(11);
}
void nudge_wait() {
    // There is no time limit here; the state waits until a listed direction is pressed.
    const Nudge* n = nudge_of(g_pad1.pressed);
    if (!n) return;
    pc().direction = n->mask;
    sys_play_sound_effect(SOUND_NUDGE);
    move_leader(*n, 1);
    self().step_frames = 12;
    go(12);
}
void nudge_hold() {
    // The test comes before the decrement, so 12 holds the leader out for thirteen calls. The byte
    // then wraps to 255, which does no harm as nudge_wait sets it anew.
    if (self().step_frames-- == 0) go(13);
}
void nudge_back() {
    // Seven nudges are taken back; the eighth is not, and the mask rounds the position down
    // instead. From x = 0x15000 a last nudge by +0x800 settles at 0x15000, one by -0x800 at
    // 0x14000.
    if (++pc().step > NUDGES - 1) {
        leader().x &= SETTLE_MASK;
        leader().z &= SETTLE_MASK;
        pc().presses = 0;
        pc().step = 0;
        go(15);
        return;
    }
    if (const Nudge* n = nudge_of(pc().direction)) move_leader(*n, -1);
    go(11);
}
// The time starts only with the first matching press, which is itself counted.
void match_first() {
    if (!pressed(PRESS_MATCH)) return;
    ++pc().presses;
    go(16);
}
void match_timed() {
    // As in the first phase the clock runs in two states, 16 and 18, and stands still in 17.
    if (--pc().duration == 0) {
        go(20);
    } else if (pressed(PRESS_MATCH)) {
        ++pc().presses;
        pc().idle = 0;
        ++g_script_scratch[1];  // the leader's swing
        go(17);
    } else {
        idle_check(16);
    }
}
void match_pressing() {
    if (pressed(PRESS_MATCH)) ++pc().presses;
    idle_check(18);
}
void match_pressing_timed() {
    if (--pc().duration == 0) {
        go(20);
    } else if (pressed(PRESS_MATCH)) {
        ++pc().presses;
        pc().idle = 0;
        go(16);
    } else {
        go(17);
    }
}
void judge() {
    const int t = pc().target, n = pc().presses;
    // With a target of 20, 19 to 21 presses pass. The values are ints, so t - 1 cannot wrap.
    if (n >= t - 1 && n <= t + 1) {
        pc().idle = 0;
        go(21);
    } else {
        go(STATE_FAILED);
    }
}
void passed() {
    g_script_scratch[0] = 0;
    g_scene_substep = SUBSTEP_PASSED;
    fld_deactivate_current();
}
void failed() {
    g_scene_substep = SUBSTEP_FAILED;
    fld_deactivate_current();
}

// Indexed by mode, so a handler's place is the number given to go(). No go() here leads to a null
// entry; keep the places when adding states.
void (*const k_challenge_states[23])() = {
    challenge_start, count_waiting, nullptr,      count_pressing, count_pressing_timed, nullptr,
    nullptr,         nullptr,       nullptr,      nullptr,        counted,              nudge_wait,
    nudge_hold,      nudge_back,    nullptr,      match_first,    match_timed,          match_pressing,
    match_pressing_timed, nullptr,  judge,        passed,         failed,
};

// ---- kind 139: the leader's swing ----

constexpr uint8_t ANIMATION_HELD = 0x40;
constexpr uint8_t KEPT_BEHAVIOUR = 0x11;

void leader_animation(uint8_t id) {
    ObjectHead* const object = g_current_object;
    // fld_set_animation works on the current object, so the leader takes its place for the call
    // and the effect object is restored afterwards.
    g_current_object = &leader();
    fld_set_animation(id);
    leader().behaviour_flags &= KEPT_BEHAVIOUR;
    g_current_object = object;
}

void pose_start() {
    self().step_frames = 180;
    go(1);
}
void pose_wait() {
    if (g_script_scratch[1] == 0) return;
    g_party_actors[0].state.script.flags |= ANIMATION_HELD;
    leader_animation(111);
    go(2);
}
void pose_swing() {
    // Waits for one exact frame, timer 1 of sequence position 12 in animation 111, before changing
    // to 110.
    if (leader().sequence_position != 12 || leader().frame_timer != 1) return;
    leader_animation(110);
    go(3);
}
void pose_done() {
    // Clearing the byte last drops matching presses made during the swing, so swings never queue
    // up.
    g_script_scratch[1] = 0;
    go(1);
}

void (*const k_pose_states[4])() = {pose_start, pose_wait, pose_swing, pose_done};

}  // namespace

void fx_run_press_challenge() { dispatch(k_challenge_states, g_current_object->mode); }
void fx_run_leader_pose() { dispatch(k_pose_states, g_current_object->mode); }
