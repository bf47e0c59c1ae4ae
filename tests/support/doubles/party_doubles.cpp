#include "support/doubles/party_doubles.h"

#include <initializer_list>
#include <utility>

#include "areas/areas.h"
#include "core/flow/area_change.h"
#include "core/flow/game_loop.h"
#include "extras/extras.h"
#include "field/actors/field_actor.h"
#include "field/party/party.h"
#include "field/party/party_actions.h"
#include "field/party/party_actor.h"
#include "field/party/party_modes.h"
#include "field/party/party_roster.h"

std::vector<std::string> g_party_calls;
PartyDoubleAnswers g_party_answers;

static int s_unit_calls[3];

void party_doubles_reset() {
    g_party_calls.clear();
    for (int& n : s_unit_calls) n = 0;
    g_party_answers = PartyDoubleAnswers{};
}

int party_count(const std::string& prefix) {
    int n = 0;
    for (const std::string& s : g_party_calls) n += s.rfind(prefix, 0) == 0;
    return n;
}

#define WEAK __attribute__((weak))

static void log(const std::string& s) { g_party_calls.push_back(s); }
static std::string args(std::initializer_list<long long> values) {
    std::string s = "(";
    for (long long v : values) s += (s.size() > 1 ? "," : "") + std::to_string(v);
    return s + ")";
}
static void call(const char* name) { log(name); }

// object queries, roster
WEAK void fld_heal_character(uint16_t amount, uint8_t id) { log("heal" + args({amount, id})); }
WEAK void fld_damage_character(uint16_t amount, uint8_t id) { log("damage" + args({amount, id})); }
WEAK void fld_drain_character_ap(uint16_t amount, uint8_t id) { log("drain" + args({amount, id})); }
WEAK const uint16_t* fld_party_model_palette(uint8_t slot, uint8_t n) {
    log("palette" + args({slot, n}));
    return g_party_answers.palette;
}

// area change
WEAK uint16_t g_prev_area;
WEAK int32_t g_prev_view_x;
WEAK int32_t g_prev_view_z;
WEAK uint8_t g_exit_door_kind;

// scripted moves, followers, entrances, free-walk checks, special modes, marker
WEAK void fld_run_party_scripted_mode() { call("fld_run_party_scripted_mode"); }
WEAK void fld_run_party_entrance() { call("fld_run_party_entrance"); }
WEAK void fld_leader_face_marker() { call("fld_leader_face_marker"); }
WEAK void mini_run_fishing_angler() { call("mini_run_fishing_angler"); }
WEAK void area_189_run_leader_mode13() { call("area_189_run_leader_mode13"); }
WEAK void area_104_run_leader_mode12() { call("area_104_run_leader_mode12"); }
WEAK void area_121_run_leader_mode12() { call("area_121_run_leader_mode12"); }

// the slot swap of the cast scripts, the party actions
// Exchanges what the cast scripts' swap exchanges, so that the regroup can be followed.
WEAK void fld_swap_party_identities(uint8_t a, uint8_t b, bool keep_places) {
    log("fld_swap_party_identities" + args({a, b, keep_places}));
    PartyActor& p = g_party_actors[a % 3];
    PartyActor& q = g_party_actors[b % 3];
    std::swap(p.character.character_id, q.character.character_id);
    if (!keep_places) {
        std::swap(p.head.facing, q.head.facing);
        std::swap(p.head.layer, q.head.layer);
        std::swap(p.party_flags, q.party_flags);
        std::swap(p.head.x, q.head.x);
        std::swap(p.head.z, q.head.z);
        std::swap(p.head.height, q.head.height);
    }
    std::swap(p.head.velocity_x, q.head.velocity_x);
    std::swap(p.head.velocity_z, q.head.velocity_z);
    std::swap(p.head.vertical_velocity, q.head.vertical_velocity);
    std::swap(p.state.party.poison_steps, q.state.party.poison_steps);
    std::swap(p.state.party.status_timer, q.state.party.status_timer);
    p.head.animation = q.head.animation = 255;
}
// A unit logs the slot it ran for and ends its action at its g_party_answers.action_frames-th
// call (the first when 0).
static void action_unit(const char* name) {
    const uint8_t slot = g_current_object->slot;
    log(name + args({slot}));
    int& n = s_unit_calls[slot % 3];
    if (++n >= g_party_answers.action_frames) {
        n = 0;
        g_party_member_current->walk.action = 0;
    }
}
static void idle_unit() { action_unit("idle unit"); }
static void character_unit() { action_unit("character unit"); }
#define UNITS19(f) {f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f}
WEAK extern const PartyActionUnitFn g_idle_action_units[PARTY_COMPOSITION_COUNT] = UNITS19(idle_unit);
WEAK extern const PartyActionUnitFn g_character_action_units[PARTY_COMPOSITION_COUNT] = UNITS19(character_unit);
