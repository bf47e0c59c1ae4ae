/*
 * Turns each talk into a line of text and a copy of the actor, then clears the handler and runs
 * the test's hook.
 */
#include "support/doubles/actor_doubles.h"

#include "events/event_core.h"
#include "field/actors/actor_modes.h"

std::vector<std::string> g_actor_calls;
void (*g_actor_talk_hook)();
static FieldActor s_last_talk;
const FieldActor& g_actor_last_talk = s_last_talk;

#define WEAK __attribute__((weak))

// Extra actors are numbered on from the field actors: g_extra_actors[2] gives FIELD_ACTOR_COUNT +
// 2.
static int index_of(const FieldActor* a) {
    if (a >= g_field_actors && a < g_field_actors + FIELD_ACTOR_COUNT) return static_cast<int>(a - g_field_actors);
    return FIELD_ACTOR_COUNT + static_cast<int>(a - g_extra_actors);
}

WEAK int8_t evt_talk_to_object(FieldActor* a) {
    g_actor_calls.push_back("talk actor " + std::to_string(index_of(a)));
    s_last_talk = *a;
    a->script.talk_handler = TALK_HANDLER_NONE;
    if (g_actor_talk_hook) g_actor_talk_hook();
    return 0;
}
