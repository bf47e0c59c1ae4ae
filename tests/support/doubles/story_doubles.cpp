/*
 * Gives the story core a working search for a free effect slot, and logged doubles for cast
 * scripts and battle requests. The search and the table sizes leave no log line. The log is shared
 * with the doubles of the areas' member lines.
 */
#include "support/doubles/story_doubles.h"

#include <algorithm>

#include "battle/battle.h"
#include "core/data/area_state.h"
#include "core/data/game_state.h"
#include "effects/effects.h"
#include "events/event_core.h"
#include "events/global_events.h"
#include "events/modules/module_routines.h"
#include "field/field.h"
#include "field/actors/field_actor.h"

std::vector<std::string> g_story_calls;

#define WEAK __attribute__((weak))

static void log(const std::string& s) { g_story_calls.push_back(s); }
static std::string args(std::initializer_list<long long> values) {
    std::string s = "(";
    for (long long v : values) s += (s.size() > 1 ? "," : "") + std::to_string(v);
    return s + ")";
}

// story events: programs without the story modules take any restored state, as a module not
// built yet does
WEAK EventModuleTableSizes evt_module_table_sizes(uint8_t module) {
    // Numbers from STORY_MODULE_COUNT up get empty tables.
    if (module >= STORY_MODULE_COUNT) return {0, 0};
    return {128, 128};
}

// field engine
WEAK uint8_t fld_find_free_effect() {
    for (int i = 0; i < EFFECT_OBJECT_COUNT; ++i) {
        // The lowest slot with flags 0 wins, but it isn't reserved: until the caller sets its
        // flags, a second call returns the same slot.
        if (g_effect_objects[i].flags == 0) return static_cast<uint8_t>(i);
    }
    // 255 tells the caller that the pool is full.
    return 255;
}
WEAK bool fld_run_cast_script(uint8_t n) {
    log("fld_run_cast_script" + args({n}));
    return false;
}

// story modules not built yet

// battle system
WEAK void btl_request_battle(uint8_t formation) { log("btl_request_battle" + args({formation})); }

void story_doubles_reset() {
    g_story_calls.clear();
}

int story_count(const std::string& line) {
    return static_cast<int>(std::count(g_story_calls.begin(), g_story_calls.end(), line));
}
