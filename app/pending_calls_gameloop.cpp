// Weak placeholders for what the game thread, the boot sequence and the game loop call in
// subsystems not built yet, so that tarn links. Each real definition replaces its line.
#include <cstdint>

#include "app/pending.h"
#include "areas/areas.h"
#include "core/game_state.h"
#include "field/cell_objects.h"
#include "effects/effects.h"
#include "platform/geometry.h"
#include "platform/threads.h"


// field engine
PENDING uint8_t g_field_draw_flags;
PENDING uint8_t g_field_sprite_layer;
PENDING uint8_t* g_model_table;
PENDING uint8_t* g_area_sprite_table;
PENDING void fld_run_view_actor() { PENDING_SAY("fld_run_view_actor"); }
PENDING void fld_update_extra_actors() { PENDING_SAY("fld_update_extra_actors"); }
PENDING void fld_update_party_actors() { PENDING_SAY("fld_update_party_actors"); }
PENDING void fld_update_field_actors() { PENDING_SAY("fld_update_field_actors"); }
PENDING void fld_index_cell_objects() { PENDING_SAY("fld_index_cell_objects"); }
PENDING void fld_queue_extra_models() { PENDING_SAY("fld_queue_extra_models"); }
PENDING void fld_queue_party_sprites() { PENDING_SAY("fld_queue_party_sprites"); }
PENDING void fld_queue_actor_sprites() { PENDING_SAY("fld_queue_actor_sprites"); }
PENDING void fld_queue_marked_actor_sprites() { PENDING_SAY("fld_queue_marked_actor_sprites"); }
PENDING void fld_draw_marker() { PENDING_SAY("fld_draw_marker"); }
PENDING void fld_draw_field_objects() { PENDING_SAY("fld_draw_field_objects"); }
PENDING void fld_clear_all_effects() { PENDING_SAY("fld_clear_all_effects"); }
PENDING void fld_reset_encounter_steps(uint8_t) { PENDING_SAY("fld_reset_encounter_steps"); }
PENDING void fld_clear_view_actor_state() { PENDING_SAY("fld_clear_view_actor_state"); }
PENDING void fld_start_marker_actor() { PENDING_SAY("fld_start_marker_actor"); }
PENDING void fld_clear_party_battle_turns() { PENDING_SAY("fld_clear_party_battle_turns"); }
PENDING void fld_build_party_actors(int) { PENDING_SAY("fld_build_party_actors"); }
PENDING void area_clear_handler_state() { PENDING_SAY("area_clear_handler_state"); }  // area handlers
PENDING const AreaCodeTables* area_code_tables(uint16_t) { PENDING_SAY("area_code_tables"); return nullptr; }  // area handlers
// story events. Until the modules are built, the attract demo (module 16) still ends the way
// the boot sequence waits for: after its time, or at the step after start asked it to end
// (scene step 1), it ends the game thread and the title comes back.
constexpr int8_t DEMO_MODULE = 16;
constexpr int DEMO_STAND_IN_FRAMES = 600;
static int g_demo_frames;
PENDING void evt_run_module() {
    PENDING_SAY("evt_run_module");
    if (g_event_module != DEMO_MODULE) return;
    if (g_scene_step == 1 || ++g_demo_frames >= DEMO_STAND_IN_FRAMES) plat_thread_exit();
}
PENDING void evt_select_module(uint8_t module) {
    PENDING_SAY("evt_select_module");
    g_event_module = static_cast<int8_t>(module);
    g_scene_step = 0;
    g_demo_frames = 0;
}
// battle system
PENDING uint8_t g_battle_mode_flags;
PENDING uint8_t g_battle_phase;
PENDING uint8_t g_battle_subphase;
PENDING uint8_t g_battle_step;
// field effect objects
PENDING EffectObject g_effect_objects[EFFECT_OBJECT_COUNT];
PENDING void fx_run_effect_objects() { PENDING_SAY("fx_run_effect_objects"); }
PENDING void fx_area189_view_scroll() { PENDING_SAY("fx_area189_view_scroll"); }
// camp menu and services
PENDING void menu_run_camp_menu() { PENDING_SAY("menu_run_camp_menu"); }
PENDING void menu_run_service_screen() { PENDING_SAY("menu_run_service_screen"); }
// extra games
PENDING void mini_run_mode9_game() { PENDING_SAY("mini_run_mode9_game"); }
PENDING void mini_run_shisu_game() { PENDING_SAY("mini_run_shisu_game"); }
// start menu
PENDING void sys_run_start_menu() { PENDING_SAY("sys_run_start_menu"); }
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
