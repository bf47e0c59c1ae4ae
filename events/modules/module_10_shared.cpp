// The two talk handlers of module 10 that module 9's talk table holds as well.
#include "events/modules/modules.h"
#include "events/scene_toolkit.h"
#include "field/field.h"
#include "field/objects/object_head.h"

int8_t evt_talk_start_step10(FieldActor*, uint8_t*) {
    evt_take_with_scene(10, 1);
    return 0;
}

int8_t evt_talk_remove_start_step13(FieldActor*, uint8_t*) {
    if (g_current_object) g_current_object->flags = 0;
    evt_take_with_scene(13, 5);
    return 0;
}
