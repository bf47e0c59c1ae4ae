// Weak placeholders for what the game thread, the boot sequence and the game loop call in
// subsystems not built yet, so that tarn links. Each real definition replaces its line.
#include <cstdint>

#include "app/pending.h"
#include "areas/areas.h"
#include "field/party/party_placement.h"
#include "field/map/cell_objects.h"
#include "effects/effects.h"
#include "menus/subscreen_state.h"
#include "field/objects/object_head.h"
#include "field/actors/field_actor.h"
#include "platform/geometry.h"


// extra games
// area loading: the field's parts not built yet
