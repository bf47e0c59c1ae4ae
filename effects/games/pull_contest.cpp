// The pulling contest: kind 132 reads the player's pushes, orders the opponents' pulls and
// referees the line at x = 52 cells; kinds 130 and 131 pull field actors 0 and 1 a cell at a time
// toward the leader and shake them when they reach him.
//
// Scratch bytes: 1 the pull (0 none, 3..5 cells ordered, 0xFE caught before the line, 0xFF the
// line reached), 2 the effort (frames pushed during pulls; 0x80 held out), 3 cleared at the end.
#include "core/data/game_state.h"
#include "effects/effects.h"
#include "effects/games/games.h"
#include "field/actors/field_actor.h"
#include "field/objects/effect_slots.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/input.h"
#include "platform/random.h"

const uint8_t g_pull_lengths[16] = {3, 4, 4, 5, 3, 5, 4, 4, 4, 3, 4, 4, 5, 5, 4, 5};
const uint8_t g_pull_pauses[16] = {30, 30, 60, 60, 60, 60, 30, 30, 30, 60, 60, 60, 40, 40, 40, 40};

namespace {

constexpr uint8_t PULL_NONE = 0, PULL_CAUGHT = 0xFE, PULL_OVER = 0xFF;
constexpr uint8_t EFFORT_HELD_OUT = 0x80;
constexpr uint8_t EFFORT_FRAMES = 16;
constexpr int32_t CELL = 0x10000, HALF_CELL = 0x8000;
constexpr int32_t LINE_X = 52 * CELL;
constexpr uint8_t SUBSTEP_LINE = 20, SUBSTEP_CAUGHT = 30;

uint8_t& pull() { return g_script_scratch[1]; }
uint8_t& effort() { return g_script_scratch[2]; }
EffectObject& self() { return *g_current_object; }
uint8_t& timer() { return self().step_frames; }
uint8_t& shakes() { return self().state; }

ObjectHead& leader() { return g_party_actors[0].head; }
ObjectHead& third_member() { return g_party_actors[2].head; }

// Right alone, or with up or down: any other bit (a button, left) does not count.
bool right_push() {
    const uint16_t now = g_pad1.now;
    return now == 0x2000 || now == 0x3000 || now == 0x6000;
}

void end() { fld_deactivate_current(); }

// ---- kind 132: the input and the referee ----

// The third member over the line ends the contest; true when it did.
bool line_reached() {
    if (third_member().x < LINE_X) return false;
    pull() = PULL_OVER;
    effort() = 0;
    g_script_scratch[3] = 0;
    g_scene_substep = SUBSTEP_LINE;
    end();
    return true;
}
// The caught and line checks every state but the first makes; true when the object ended.
bool referee_ended() {
    if (pull() == PULL_CAUGHT) {
        end();
        return true;
    }
    return line_reached();
}

void input_wait_first_push() {
    if (right_push()) self().mode = 1;
}
void input_order_pull() {
    if (referee_ended()) return;
    pull() = g_pull_lengths[plat_rand() & 15];
    self().mode = 2;
}
void input_count_effort() {
    if (referee_ended()) return;
    if (pull() == PULL_NONE) {
        timer() = g_pull_pauses[plat_rand() & 15];
        self().mode = 3;
        return;
    }
    if (!right_push()) return;
    const uint8_t counted = effort()++;
    if (counted >= EFFORT_FRAMES) {
        effort() = EFFORT_HELD_OUT;
        end();
    }
}
void input_pause() {
    if (referee_ended()) return;
    if (timer()-- == 0) {
        g_scene_wait = 0;
        self().mode = 1;
    }
}

void (*const k_input_states[5])() = {input_wait_first_push, input_order_pull, input_count_effort, input_pause,
                                     nullptr};

// ---- kinds 130 and 131: the pullers ----

// The kind's own differences: its puller and whether it is the one that clears and reports.
struct Puller {
    uint8_t actor;
    bool first;
};

ObjectHead& puller_head(const Puller& p) { return g_field_actors[p.actor].head; }
bool reached_leader(const ObjectHead& h) { return leader().x <= h.x; }
bool contest_over() { return pull() == PULL_OVER || effort() == EFFORT_HELD_OUT; }

void puller_start(const Puller&) {
    timer() = 0;
    shakes() = 0;
    self().mode = 1;
}
void puller_decide(const Puller&) {
    const uint8_t p = pull();
    if (p == PULL_OVER) {
        end();
    } else if (p >= 3 && p <= 5) {
        self().mode = static_cast<uint8_t>(12 - 2 * p);  // 3 cells from state 6, 4 from 4, 5 from 2
    } else if (effort() == EFFORT_HELD_OUT) {
        self().mode = 23;
    } else if (reached_leader(g_field_actors[0].head)) {
        self().mode = 22;
    }
}
void puller_move(const Puller& p) {
    ObjectHead& h = puller_head(p);
    h.x = fx_wrap_add(h.x, CELL);
    ++self().mode;
}
void puller_check(const Puller& p) {
    if (reached_leader(puller_head(p))) {
        timer() = 0;
        self().mode = 13;
    } else {
        ++self().mode;
    }
}
void puller_pull_done(const Puller& p) {
    self().mode = 0;
    if (p.first && !contest_over()) pull() = PULL_NONE;  // kind 132 pauses before the next pull
}
void shift_z(const Puller& p, int32_t dz) {
    ObjectHead& h = puller_head(p);
    h.z = fx_wrap_add(h.z, dz);
}
void puller_shake_out(const Puller& p) {
    shift_z(p, HALF_CELL);
    timer() = 8;
    self().mode = 14;
}
void puller_shake_wait(const Puller&) {
    if (timer()-- == 0) ++self().mode;
}
void puller_shake_back(const Puller& p) {
    shift_z(p, -CELL);
    timer() = 8;
    self().mode = 16;
}
void puller_shake_in(const Puller& p) {
    shift_z(p, HALF_CELL);
    self().mode = 18;
}
void puller_after_shake_first() {
    if (!contest_over()) {
        pull() = PULL_NONE;
        self().mode = 0;
    } else {
        self().mode = 23;
    }
    shakes() = 0;
}
void puller_shaken(const Puller& p) {
    if (p.first) {
        ++shakes();
        self().mode = 20;
    } else {
        puller_after_shake_first();
    }
}
void puller_after_shake(const Puller& p) {
    if (p.first) puller_after_shake_first();
}
void puller_end(const Puller&) { end(); }
void puller_caught(const Puller& p) {
    if (p.first) {
        if (third_member().x < LINE_X) {
            pull() = PULL_CAUGHT;
            g_scene_substep = SUBSTEP_CAUGHT;
        } else {
            pull() = PULL_OVER;
            g_scene_substep = SUBSTEP_LINE;
        }
        effort() = 0;
        g_script_scratch[3] = 0;
    }
    end();
}
void puller_held_out(const Puller&) {
    g_scene_substep = SUBSTEP_CAUGHT;
    end();
}

void (*const k_puller_states[24])(const Puller&) = {
    puller_start,      puller_decide,      puller_move,      puller_check,      puller_move,     puller_check,
    puller_move,       puller_check,       puller_move,      puller_check,      puller_move,     puller_check,
    puller_pull_done,  puller_shake_out,   puller_shake_wait, puller_shake_back, puller_shake_wait, puller_shake_in,
    puller_shaken,     nullptr,            puller_after_shake, puller_end,        puller_caught,   puller_held_out,
};

void run_puller(const Puller& p) {
    PartyActor* const was = g_party_member_current;
    g_party_member_current = &g_party_actors[0];
    dispatch(k_puller_states, g_current_object->mode, p);
    g_party_member_current = was;
}

}  // namespace

void fx_run_pull_input() {
    PartyActor* const was = g_party_member_current;
    g_party_member_current = &g_party_actors[2];
    dispatch(k_input_states, g_current_object->mode);
    g_party_member_current = was;
}
void fx_run_pull_actor0() { run_puller({0, true}); }
void fx_run_pull_actor1() { run_puller({1, false}); }
