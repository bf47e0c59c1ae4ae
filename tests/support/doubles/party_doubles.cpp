#include "support/doubles/party_doubles.h"

#include <initializer_list>

#include "areas/areas.h"
#include "core/flow/area_change.h"
#include "core/flow/game_loop.h"
#include "extras/extras.h"
#include "field/actors/field_actor.h"
#include "field/party/party.h"
#include "field/party/party_roster.h"

std::vector<std::string> g_party_calls;
PartyDoubleAnswers g_party_answers;

void party_doubles_reset() {
    g_party_calls.clear();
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
static bool answer(const char* name, bool value) {
    log(name);
    return value;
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
WEAK void fld_update_follower() { log("fld_update_follower" + args({g_current_object->slot})); }
WEAK void fld_run_party_entrance() { call("fld_run_party_entrance"); }
WEAK void fld_leader_regroup() { call("fld_leader_regroup"); }
WEAK void fld_leader_camp_menu() { call("fld_leader_camp_menu"); }
// The gathering ends by requesting the battle.
WEAK void fld_leader_gather_for_battle() {
    call("fld_leader_gather_for_battle");
    g_mode_request = REQUEST_BATTLE;
}
WEAK void fld_leader_idle_action() { call("fld_leader_idle_action"); }
WEAK void fld_leader_climb() { call("fld_leader_climb"); }
WEAK void fld_leader_character_action() { call("fld_leader_character_action"); }
WEAK void fld_leader_area_mode12() { call("fld_leader_area_mode12"); }
WEAK bool fld_check_idle_action() { return answer("fld_check_idle_action", g_party_answers.idle_action); }
WEAK bool fld_check_character_button() { return answer("fld_check_character_button", false); }
WEAK bool fld_check_run_action(uint8_t) { return answer("fld_check_run_action", g_party_answers.run_action); }
WEAK bool fld_check_bump_action() { return answer("fld_check_bump_action", false); }
WEAK void mini_run_fishing_angler() { call("mini_run_fishing_angler"); }
WEAK void area_189_run_leader_mode13() { call("area_189_run_leader_mode13"); }
