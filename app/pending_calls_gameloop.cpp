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


// field effect objects
PENDING void fx_area189_view_scroll() { PENDING_SAY("fx_area189_view_scroll"); }
// camp menu and services
// Service screens of later kinds leave at once, so the service mode returns to the field.
PENDING void menu_run_service_kind3() { PENDING_SAY("menu_run_service_kind3"); g_subscreen_mode = 1; }
PENDING void menu_run_party_change() { PENDING_SAY("menu_run_party_change"); g_subscreen_mode = 1; }
PENDING void menu_run_note_service() { PENDING_SAY("menu_run_note_service"); g_subscreen_mode = 1; }
PENDING void menu_run_inventory_service() { PENDING_SAY("menu_run_inventory_service"); g_subscreen_mode = 1; }
PENDING void menu_run_teacher_service() { PENDING_SAY("menu_run_teacher_service"); g_subscreen_mode = 1; }
// extra games
PENDING void mini_run_mode9_game() { PENDING_SAY("mini_run_mode9_game"); }
PENDING void mini_run_shisu_game() { PENDING_SAY("mini_run_shisu_game"); }
// area loading: the field's parts not built yet
