// Weak placeholders for the effect kinds that the field starts or watches and that are not built
// yet, and for the field's sprite layer and script step that the built kinds call.
// Each kind ends at once, so that nothing waits for ever on it.
#include <cstdint>

#include "app/pending.h"
#include "areas/areas.h"
#include "effects/effects.h"
#include "field/objects/effect_slots.h"
#include "field/party/movement.h"
#include "field/objects/sprite_layer.h"

// scene lights' palette brightening in area 85: the colours stay as they are
