/*
 * Replaces routines that the game loop and the game modes call with weak doubles that append each
 * call to one ordered log. Many do nothing else, but some also change game state so that a loop
 * under test can move on: they clear g_mode_request, step g_game_submode or end the story's
 * thread, driven by controls the test sets. A test starts from gameloop_reset_world, or
 * gameloop_doubles_reset where threads and frames don't matter, then sets its controls, runs
 * passes and compares the log.
 */
#include "support/doubles/gameloop_doubles.h"

#include <algorithm>

#include "areas/areas.h"
#include "battle/actors/enemy_records.h"
#include "battle/battle.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/data/game_state.h"
#include "effects/effects.h"
#include "events/event_core.h"
#include "extras/extras.h"
#include "field/field.h"
#include "field/objects/object_head.h"
#include "field/party/party_placement.h"
#include "field/map/map_window.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_tables.h"
#include "field/party/party_roster.h"
#include "field/actors/view.h"
#include "menus/menus.h"
#include "platform/input.h"
#include "platform/packets.h"
#include "support/kits/packet_trace.h"

std::vector<std::string> g_gameloop_calls;
bool g_gameloop_demo_ends_on_step;
void (*g_gameloop_effects_hook)();

// A weak definition gives way at link time to a strong one, so a program may link the real routine
// beside these without a duplicate symbol.
#define WEAK __attribute__((weak))

static void log(const std::string& s) { g_gameloop_calls.push_back(s); }
// The string is just "(" before the first value, so a size above 1 means a comma is due: {3, 4}
// gives "(3,4)". Taking long long makes byte arguments print as numbers instead of characters.
static std::string args(std::initializer_list<long long> values) {
    std::string s = "(";
    for (long long v : values) s += (s.size() > 1 ? "," : "") + std::to_string(v);
    return s + ")";
}

// field engine
WEAK uint16_t g_field_flags;
WEAK uint8_t g_field_draw_flags;
WEAK uint8_t g_field_sprite_layer;
WEAK uint8_t* g_model_table;
WEAK uint8_t* g_area_sprite_table;
WEAK int32_t g_view_target_x;
WEAK int32_t g_view_target_z;
WEAK void fld_run_view_actor() { log("fld_run_view_actor"); }
WEAK void fld_update_extra_actors() { log("fld_update_extra_actors"); }
WEAK void fld_update_party_actors() { log("fld_update_party_actors"); }
WEAK void fld_update_field_actors() { log("fld_update_field_actors"); }
WEAK void fld_scroll_map() { log("fld_scroll_map"); }
WEAK void fld_queue_extra_models() { log("fld_queue_extra_models"); }
WEAK void fld_queue_party_sprites() { log("fld_queue_party_sprites"); }
WEAK void fld_queue_actor_sprites() { log("fld_queue_actor_sprites"); }
WEAK void fld_queue_marked_actor_sprites() { log("fld_queue_marked_actor_sprites"); }
WEAK void fld_draw_marker() { log("fld_draw_marker"); }
WEAK void fld_draw_field_objects() { log("fld_draw_field_objects"); }
WEAK void fld_clear_all_effects() { log("fld_clear_all_effects"); }
WEAK void fld_reset_encounter_steps(uint8_t full) { log("fld_reset_encounter_steps" + args({full})); }
WEAK void fld_clear_view_actor_state() { log("fld_clear_view_actor_state"); }
WEAK void fld_start_marker_actor() { log("fld_start_marker_actor"); }
WEAK void fld_clear_party_battle_turns() { log("fld_clear_party_battle_turns"); }
WEAK void fld_init_party_actor_model(uint8_t id, uint8_t slot) { log("fld_init_party_actor_model" + args({id, slot})); }

// area handlers
WEAK void area_clear_handler_state() { log("area_clear_handler_state"); }

// story events
WEAK void evt_run_module() {
    log("evt_run_module");
    // Tested after the log line, so the step that ends the thread is still in the log.
    if (g_gameloop_demo_ends_on_step && g_event_module == 16 && g_scene_step == 1)
        plat_thread_exit();
}
WEAK void evt_select_module(uint8_t module) {
    log("evt_select_module" + args({module}));
    // The state changes here as well as the log, so the next evt_run_module sees the new module at
    // step 0. The cast makes numbers from 128 up negative: 255 becomes -1.
    g_event_module = static_cast<int8_t>(module);
    g_scene_step = 0;
}

// field effect objects
WEAK EffectObject g_effect_objects[EFFECT_OBJECT_COUNT];
WEAK void fx_run_effect_objects() {
    log("fx_run_effect_objects");
    // Runs after the log line, so anything the hook logs follows "fx_run_effect_objects".
    if (g_gameloop_effects_hook) g_gameloop_effects_hook();
}
// Global routine 27: the routine ends at once (its player lock is the caller's to test).
WEAK void fx_run_world_map_info() {
    log("fx_run_world_map_info");
    g_event_routine = g_event_routine_state = 0;
    g_event_routine_param = 0;
}

// camp menu and services
WEAK void menu_run_camp_menu() { log("menu_run_camp_menu"); }
WEAK void menu_run_service_screen() { log("menu_run_service_screen"); }

// extra games: the two story games are built; these stay for the programs that do not link
// the extras, and the story tests end the mode-9 game through g_gameloop_bate_frames
WEAK void mini_run_mode9_game() {
    log("mini_run_mode9_game");
    // With 2 set, the first call leaves 1 and the second reaches 0 and sets submode 2. Testing for
    // more than 0 first keeps a count of 0 from going negative.
    if (g_gameloop_bate_frames > 0 && --g_gameloop_bate_frames == 0) g_game_submode = 2;
}
int g_gameloop_bate_frames;
WEAK void mini_run_shisu_game() { log("mini_run_shisu_game"); }

// area loading: the field's parts the loader calls
WEAK void fld_place_party_at_entry(int32_t x, int32_t z, uint8_t entry) {
    log("fld_place_party_at_entry" + args({x, z, entry}));
}
WEAK void fld_start_party_after_load() { log("fld_start_party_after_load"); }
WEAK void fld_init_map() { log("fld_init_map"); }
WEAK bool fld_cell_state_on(int32_t x, int32_t z) {
    log("fld_cell_state_on" + args({x, z}));
    return false;
}
WEAK void fld_apply_area_lighting() { log("fld_apply_area_lighting"); }

// what the game modes call in the field, the battle and the extra games
WEAK int16_t g_view_scroll_speed;
WEAK int16_t g_view_height_step;
WEAK uint8_t g_view_scrolling;
WEAK void fld_set_view_height(int32_t height) { log("fld_set_view_height" + args({height})); }
WEAK uint32_t g_battle_placement;
// The field's random-battle set-up fills these; the battle's definition replaces them.
WEAK EncounterSlot g_encounter_slots[ENCOUNTER_SLOT_COUNT];
WEAK int32_t g_battle_height;
WEAK uint16_t g_leader_step_count;
// Keeps the sprite queue out of programs that only need the game modes.
WEAK uint8_t g_battle_depth_axis;
WEAK void fld_load_party_model_set(uint8_t id0, uint8_t id1, uint8_t id2, uint8_t variant) {
    log("fld_load_party_model_set" + args({id0, id1, id2, variant}));
}
WEAK void fld_update_marker_mode() {
    log("fld_update_marker_mode");
    // Counts of 0 and 1 both clear the request on the first call, while 3 lets two calls pass and
    // clears it on the third. The test for 0 comes first, so the count stays at 0 and later calls
    // clear the request again.
    if (g_gameloop_marker_frames == 0 || --g_gameloop_marker_frames == 0) g_mode_request = 0;
}
// One answer shared by the turn, move and outro wait steps: false holds a caller that waits on any
// of them, true lets it go on.
bool g_gameloop_steps_done = true;
int g_gameloop_marker_frames;
WEAK void fld_battle_intro_begin_turns() { log("fld_battle_intro_begin_turns"); }
WEAK bool fld_battle_intro_turn_party() {
    log("fld_battle_intro_turn_party");
    return g_gameloop_steps_done;
}
WEAK bool fld_battle_intro_move_party() {
    log("fld_battle_intro_move_party");
    return g_gameloop_steps_done;
}
WEAK void fld_battle_place_party() { log("fld_battle_place_party"); }
WEAK bool fld_battle_outro_wait_party() {
    log("fld_battle_outro_wait_party");
    return g_gameloop_steps_done;
}
WEAK void fld_battle_outro_set_view() { log("fld_battle_outro_set_view"); }
WEAK void fld_advance_party_animations() { log("fld_advance_party_animations"); }
WEAK void fld_battle_outro_restore_party() { log("fld_battle_outro_restore_party"); }
WEAK uint8_t g_battle_substep;
WEAK uint8_t g_battle_substep2;
WEAK uint16_t g_battle_flags;
WEAK uint8_t g_battle_party_count;
WEAK uint8_t g_battle_over;
WEAK uint8_t g_caption_kinds_running;
WEAK void btl_frame() {
    log("btl_frame");
    // This adds to the submode instead of setting it, so once the count has run down each further
    // call moves it on by one more.
    if (g_gameloop_battle_frames == 0 || --g_gameloop_battle_frames == 0) ++g_game_submode;
}
int g_gameloop_battle_frames;
WEAK void mini_fishing_frame() { log("mini_fishing_frame"); }
WEAK void mini_fishing_frame_static() { log("mini_fishing_frame_static"); }
WEAK void mini_fishing_trade_frame() { log("mini_fishing_trade_frame"); }
WEAK void mini_spawn_fish() { log("mini_spawn_fish"); }

// g_mode_request, g_game_submode and the story module and step, which doubles here also write,
// keep their values, so a test that depends on them sets them itself.
void gameloop_doubles_reset() {
    g_gameloop_calls.clear();
    g_gameloop_steps_done = true;
    g_gameloop_marker_frames = 0;
    g_gameloop_battle_frames = 0;
    g_gameloop_bate_frames = 0;
    g_gameloop_demo_ends_on_step = false;
    g_gameloop_effects_hook = nullptr;
    g_field_flags = 0;
    g_field_draw_flags = 0;
    g_field_sprite_layer = 0;
    g_view_target_x = g_view_target_z = 0;
    g_battle_mode_flags = 0;
    g_battle_formation = 0;
    g_battle_phase = g_battle_subphase = g_battle_step = 0;
    g_subscreen_mode = g_subscreen_substate = 0;
    g_service_object = 0;
    g_next_area = 0;
    g_next_area_x = g_next_area_z = 0;
    g_area_entry_index = g_area_transition = g_area_music = g_area_flags = 0;
    g_area_entry_zone = 0;
}

// The whole line has to match, arguments included: "fld_reset_encounter_steps" finds nothing where
// the log holds "fld_reset_encounter_steps(1)".
int gameloop_count(const std::string& line) {
    return static_cast<int>(std::count(g_gameloop_calls.begin(), g_gameloop_calls.end(), line));
}

void gameloop_reset_world() {
    plat_reset_threads();
    plat_init_thread_stacks();
    for (FrameBuffer& f : g_frame_buffers) plat_init_frame_buffer(&f);
    // The index and the pointer both name the current frame record, so they go back to the first
    // one together.
    g_frame_index = 0;
    g_cur_frame = g_frame_buffers;
    g_pad1 = {};
    gameloop_doubles_reset();
}

std::vector<std::string> gameloop_pass() { return trace_thread_pass(); }
