// The object pools of the field and the current-object pointers beside g_current_object.
#include "field/actors/field_actor.h"
#include "field/actors/marker_actor.h"
#include "field/party/party_actor.h"
#include "field/actors/view_actor.h"

FieldActor g_field_actors[FIELD_ACTOR_COUNT];
FieldActor g_extra_actors[EXTRA_ACTOR_COUNT];
FieldActor* g_current_field_actor;
PartyActor g_party_actors[PARTY_ACTOR_COUNT];
PartyActor* g_party_member_current;
FieldActor g_view_actor;
FieldActor g_marker_actor;
MoveScriptState* g_current_move_state;
