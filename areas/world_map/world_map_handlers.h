// The handlers of the world-map style areas' own (their module routines' data is in
// world_map_areas.h): area 33's cell callouts and the entry hooks of areas 65, 87 and 152.
#pragma once

void area_033_clear_gate_cells();
void area_033_clear_path_cells();
// Areas 65 and 87: coming from area 60 clears bit 0x2000 of g_player_flags.
void area_065_entry();
// Clears global flags 117, 118 and 139 to 142, on every entry.
void area_152_entry();
