/*
 * Logs the battle's looping animation step, then hands it to the field's own animation advance and
 * returns that result, so the animation still moves on under test.
 */
#include "support/doubles/party_doubles.h"

#include "areas/areas.h"
#include "core/data/mode_state.h"
#include "extras/extras.h"
#include "field/actors/field_actor.h"
#include "field/objects/animation.h"
#include "field/party/party.h"
#include "battle/battle.h"
#include "field/actions/party_action_routines.h"
#include "field/party/party_actor.h"
#include "field/party/party_modes.h"

std::vector<std::string> g_party_calls;

void party_doubles_reset() {
    g_party_calls.clear();
}

int party_count(const std::string& prefix) {
    int n = 0;
    // Searching backwards from position 0 can match only at the start, and the comparison adds 1
    // or 0.
    for (const std::string& s : g_party_calls) n += s.rfind(prefix, 0) == 0;
    return n;
}

#define WEAK __attribute__((weak))

static void log(const std::string& s) { g_party_calls.push_back(s); }

// the battle's looping animation step, which character 6's idle flourish runs
WEAK bool btl_loop_animation() {
    log("btl_loop_animation");
    return fld_advance_animation();
}
