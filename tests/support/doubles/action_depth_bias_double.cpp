// Stands in for the strikes' depth-bias helper until it is built: the plain case of a flat floor.
#include "field/actions/party_action_routines.h"
#include "field/objects/object_head.h"

__attribute__((weak)) void fld_set_action_depth_bias() { g_current_object->depth_bias = 1; }
