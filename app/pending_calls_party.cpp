// Weak placeholders for what the party's movement and the leader call in routines not built yet.
#include <cstdint>

#include "app/pending.h"
#include "areas/areas.h"
#include "extras/extras.h"
#include "field/actors/field_actor.h"
#include "field/party/party.h"
#include "field/actions/party_action_routines.h"
#include "field/party/party_actor.h"
#include "field/party/party_modes.h"
#include "field/party/party_roster.h"
#include "core/flow/area_change.h"

// field engine: object queries, the party roster
// area change and loading
// party scripted moves, followers, entrances, free-walk checks, leader special modes, marker
// extra games, area handlers
