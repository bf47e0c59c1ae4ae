#include "support/doubles/party_doubles.h"

#include <initializer_list>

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
WEAK void fld_run_party_scripted_mode() { call("fld_run_party_scripted_mode"); }
WEAK void fld_run_party_entrance() { call("fld_run_party_entrance"); }
WEAK bool fld_check_cell_buttons() { return answer("fld_check_cell_buttons", false); }
WEAK bool fld_check_talk_or_examine() { return answer("fld_check_talk_or_examine", g_party_answers.talk_or_examine); }
WEAK bool fld_check_regroup_button() { return answer("fld_check_regroup_button", false); }
WEAK bool fld_check_marker_button() { return answer("fld_check_marker_button", false); }
WEAK bool fld_check_random_encounter() { return answer("fld_check_random_encounter", g_party_answers.random_encounter); }
WEAK void fld_leader_examine() { call("fld_leader_examine"); }
WEAK void fld_leader_open_chest() { call("fld_leader_open_chest"); }
WEAK void fld_leader_face_marker() { call("fld_leader_face_marker"); }
WEAK void mini_run_fishing_angler() { call("mini_run_fishing_angler"); }
WEAK void area_189_run_leader_mode13() { call("area_189_run_leader_mode13"); }
WEAK void area_104_run_leader_mode12() { call("area_104_run_leader_mode12"); }
WEAK void area_121_run_leader_mode12() { call("area_121_run_leader_mode12"); }

// the slot swap of the cast scripts, the placement grid, the party actions
WEAK void fld_swap_party_identities(uint8_t a, uint8_t b, bool keep_places) {
    log("fld_swap_party_identities" + args({a, b, keep_places}));
}
WEAK uint8_t fld_placement_grid_value(int32_t x, int32_t z) {
    (void)x;
    (void)z;
    return g_party_answers.placement_grid;
}
// A unit logs the slot it ran for and ends its action after g_party_answers.action_frames calls.
static void action_unit(const char* name) {
    log(name + args({g_current_object->slot}));
    if (g_party_answers.action_frames == 0 || --g_party_answers.action_frames == 0)
        g_party_member_current->walk.action = 0;
}
static void idle_unit() { action_unit("idle unit"); }
static void character_unit() { action_unit("character unit"); }
#define UNITS19(f) {f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f}
WEAK extern const PartyActionUnitFn g_idle_action_units[PARTY_COMPOSITION_COUNT] = UNITS19(idle_unit);
WEAK extern const PartyActionUnitFn g_character_action_units[PARTY_COMPOSITION_COUNT] = UNITS19(character_unit);
