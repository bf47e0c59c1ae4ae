// Weak placeholders for the field calls that move-script commands make and that are not built
// yet: the next animation position.
#include <cstdint>

#include "app/pending.h"
#include "field/actors/field_actor.h"
#include "field/objects/animation.h"
#include "field/objects/sprite_layer.h"
#include "field/actors/view_actor.h"

PENDING uint16_t fld_next_sequence_position() {
    PENDING_SAY("fld_next_sequence_position");
    return g_current_object ? g_current_object->sequence_position : 0;
}
