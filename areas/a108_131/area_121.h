// Area 121: the camera zoom, the rammed actor's scene and the kind-186 spawn of its callout
// table, object handler 38 and the sky gradient of set-piece sub-kind 70. Its driven leader:
// areas/fixtures/driven_leader.h.
#pragma once

#include <cstdint>

void area_121_callout_zoom();
void area_121_rammed();
void area_121_spawn_kind186();
void area_121_draw_backdrop();  // set-piece sub-kind 70
