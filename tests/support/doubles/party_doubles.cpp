#include "support/doubles/party_doubles.h"

#include <initializer_list>

#include "areas/areas.h"
#include "core/flow/game_loop.h"
#include "extras/extras.h"
#include "field/actors/field_actor.h"
#include "field/party/party.h"
#include "field/party/party_actions.h"
#include "field/party/party_actor.h"
#include "field/party/party_modes.h"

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

// the fishing angler, the areas' own leader modes
WEAK void mini_run_fishing_angler() { call("mini_run_fishing_angler"); }
WEAK void area_189_run_leader_mode13() { call("area_189_run_leader_mode13"); }
WEAK void area_104_run_leader_mode12() { call("area_104_run_leader_mode12"); }
WEAK void area_121_run_leader_mode12() { call("area_121_run_leader_mode12"); }

// the party actions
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
