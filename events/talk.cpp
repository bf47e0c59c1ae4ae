// Talks to field actors: to the global object handlers or to the current module.
#include "events/event_core.h"
#include "events/global_events.h"
#include "field/actors/field_actor.h"

int8_t evt_talk_to_object(FieldActor* actor) {
    int8_t result = 0;
    if (actor->script.talk_id & TALK_ID_GLOBAL_HANDLER) {
        result = evt_call_object_handler(actor);
    } else if (g_event_module >= 0 && g_event_module < STORY_MODULE_COUNT) {
        result = g_event_modules[g_event_module]->talk(actor);
    }
    // A handler runs once per placement of the actor; later talks show its own message.
    actor->script.talk_handler = TALK_HANDLER_NONE;
    return result;
}
