// Weak placeholders for what the game thread, the boot sequence and the game loop call in
// subsystems not built yet, so that tarn links. Each real definition replaces its line.
#include <cstdint>

#include "app/pending.h"
#include "areas/areas.h"
#include "field/cell_objects.h"
#include "effects/effects.h"
#include "menus/subscreen_state.h"
#include "field/object_head.h"
#include "field/field_actor.h"
#include "platform/geometry.h"


// field engine
PENDING void fld_run_view_actor() { PENDING_SAY("fld_run_view_actor"); }
PENDING void fld_update_extra_actors() { PENDING_SAY("fld_update_extra_actors"); }
PENDING void fld_update_field_actors() { PENDING_SAY("fld_update_field_actors"); }
PENDING void fld_queue_actor_sprites() { PENDING_SAY("fld_queue_actor_sprites"); }
PENDING void fld_queue_marked_actor_sprites() { PENDING_SAY("fld_queue_marked_actor_sprites"); }
PENDING void fld_draw_marker() { PENDING_SAY("fld_draw_marker"); }
PENDING void fld_reset_encounter_steps(uint8_t) { PENDING_SAY("fld_reset_encounter_steps"); }
PENDING void fld_clear_view_actor_state() { PENDING_SAY("fld_clear_view_actor_state"); }
PENDING void fld_start_marker_actor() { PENDING_SAY("fld_start_marker_actor"); }
PENDING void fld_build_party_actors(int) { PENDING_SAY("fld_build_party_actors"); }
PENDING void fld_load_model_set_file(uint8_t, uint8_t) { PENDING_SAY("fld_load_model_set_file"); }
PENDING void fld_run_placement_script(const AreaScript&) { PENDING_SAY("fld_run_placement_script"); }
PENDING void fld_init_party_actor_model(uint8_t, uint8_t) { PENDING_SAY("fld_init_party_actor_model"); }
// story events: the global routines and object handlers
PENDING void evt_run_global_events() { PENDING_SAY("evt_run_global_events"); }
PENDING int8_t evt_call_object_handler(FieldActor*) { PENDING_SAY("evt_call_object_handler"); return 0; }
// what the story scenes and hooks call
PENDING uint8_t fld_lock_player() { PENDING_SAY("fld_lock_player"); return 0; }  // field engine
PENDING void fld_unlock_player() { PENDING_SAY("fld_unlock_player"); }
PENDING bool fld_run_cast_script(uint8_t) { PENDING_SAY("fld_run_cast_script"); return true; }
PENDING void fld_place_party_for_battle(int32_t, int32_t, uint8_t) { PENDING_SAY("fld_place_party_for_battle"); }
// field effect objects
PENDING void fx_area189_view_scroll() { PENDING_SAY("fx_area189_view_scroll"); }
// camp menu and services
PENDING void menu_run_camp_menu() { PENDING_SAY("menu_run_camp_menu"); }
// Service screens of later kinds leave at once, so the service mode returns to the field.
PENDING void menu_run_service_kind3() { PENDING_SAY("menu_run_service_kind3"); g_subscreen_mode = 1; }
PENDING void menu_run_party_change() { PENDING_SAY("menu_run_party_change"); g_subscreen_mode = 1; }
PENDING void menu_run_note_service() { PENDING_SAY("menu_run_note_service"); g_subscreen_mode = 1; }
PENDING void menu_run_inventory_service() { PENDING_SAY("menu_run_inventory_service"); g_subscreen_mode = 1; }
PENDING void menu_run_teacher_service() { PENDING_SAY("menu_run_teacher_service"); g_subscreen_mode = 1; }
// extra games
PENDING void mini_run_mode9_game() { PENDING_SAY("mini_run_mode9_game"); }
PENDING void mini_run_shisu_game() { PENDING_SAY("mini_run_shisu_game"); }
// area change and loading
PENDING uint16_t g_next_area;
PENDING int32_t g_next_area_x;
PENDING int32_t g_next_area_z;
PENDING uint8_t g_area_entry_index;
PENDING uint8_t g_area_transition;
PENDING uint8_t g_area_music;
PENDING uint8_t g_area_flags;
PENDING uint8_t g_area_entry_zone;
PENDING void sys_request_area_change(uint16_t, int32_t, int32_t, uint8_t) { PENDING_SAY("sys_request_area_change"); }
PENDING void sys_load_area(uint16_t, int32_t, int32_t, uint8_t) { PENDING_SAY("sys_load_area"); }
PENDING int sys_find_area_exit(int16_t, int16_t) { PENDING_SAY("sys_find_area_exit"); return 1; }
// game modes with sub-state tables
PENDING void sys_mode_camp_menu() { PENDING_SAY("sys_mode_camp_menu"); }
PENDING void sys_mode_battle() { PENDING_SAY("sys_mode_battle"); }
PENDING void sys_mode_camera_look() { PENDING_SAY("sys_mode_camera_look"); }
PENDING void sys_mode_services() { PENDING_SAY("sys_mode_services"); }
PENDING void sys_mode_fishing() { PENDING_SAY("sys_mode_fishing"); }
PENDING void sys_mode_minigame_bate() { PENDING_SAY("sys_mode_minigame_bate"); }
PENDING void sys_mode_minigame_shisu() { PENDING_SAY("sys_mode_minigame_shisu"); }
PENDING void sys_mode_actor_view() { PENDING_SAY("sys_mode_actor_view"); }
