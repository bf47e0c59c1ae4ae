// The shared ends of event routines, the random visitor and the reward check.
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "core/data/game_state.h"
#include "core/party/items.h"
#include "events/global_events.h"
#include "field/field.h"
#include "field/actors/field_actor.h"
#include "field/map/map.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "platform/random.h"

// Finishes event routines, starts a teacher, places a random visitor on area entry and passes
// reward items to the inventory. Most of these are thin joints to the event and item code that
// give area tables a common signature. The visitor routine does the real work: it picks one of the
// first field actors by weight, switches the others off and sets the chosen one on a random point.
int area_finish_event_routine() {
    evt_finish_event_routine();
    return 0;
}

// Teacher 16's handler: the tables name no area for it, so it sits with the shared routines.
int8_t area_object_handler_49(FieldActor*, uint8_t*) { return area_start_teacher(16); }

namespace {
constexpr uint16_t k_visitor_steps_left = 5;
}

void area_entry_random_visitor(const uint8_t (&weights)[AREA_VISITOR_COUNT],
                               const uint8_t (&points)[AREA_VISITOR_COUNT][2]) {
    // The draw is 0 to 63, so the weights are shares of 64. With weights 10 and 20 first, a draw
    // of 25 fails the first test, becomes 15 and picks actor 1. If the weights add up to less than
    // 64, the rest of the range picks nobody.
    int r = plat_rand() & 63;
    int chosen = 0;
    for (; chosen < AREA_VISITOR_COUNT; ++chosen) {
        if (r < weights[chosen]) break;
        r -= weights[chosen];
    }
    for (int i = 0; i < AREA_VISITOR_COUNT; ++i) {
        // When nobody was picked, chosen equals the count, so this clears every candidate.
        if (i != chosen) g_field_actors[i].head.flags = 0;
    }
    if (chosen < AREA_VISITOR_COUNT) {
        // The index runs from 0 to 7, so the table needs eight points of x and z in whole tiles.
        const uint8_t* p = points[plat_rand() & 7];
        ObjectHead& h = g_field_actors[chosen].head;
        h.x = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 16);
        h.z = static_cast<int32_t>(static_cast<uint32_t>(p[1]) << 16);
        // x and z must be set first, since the ground is looked up under them.
        h.height = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(fld_ground_height(h.x, h.z))) << 16);
    }
    // Done whether or not a visitor came.
    g_leader_step_count = static_cast<uint16_t>(g_party_actors[0].walk.encounter_counter - k_visitor_steps_left);
}

bool area_add_reward_item(int category, uint8_t id, uint8_t count) {
    return sys_add_item(category, id, count);
}
