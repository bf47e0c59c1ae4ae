// The game loop, the modes without sub-state tables of their own, the field's request
// dispatch, the frame routines and the play clock.
#include "core/flow/game_loop.h"

#include "areas/areas.h"
#include "battle/battle.h"
#include "core/flow/area_change.h"
#include "core/flow/boot.h"
#include "core/data/game_state.h"
#include "core/data/game_status.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "events/event_core.h"
#include "extras/extras.h"
#include "field/field.h"
#include "field/party/party_roster.h"
#include "field/actors/view.h"
#include "menus/menus.h"
#include "platform/dispatch.h"

// Runs play one frame at a time: an endless loop calls the function that g_game_mode selects,
// advances the clocks and sleeps a frame. Entering the game requests the entry area, the load mode
// puts it in place, and the field mode then runs until g_mode_request picks a starter function
// that prepares the next mode. The frame routines are shared bodies that the modes run while they
// last. Everything passes through global mode words, so the order of writes within a step matters.
constexpr uint16_t AREA_CROSSING = 189;  // the long crossing: its own leave transition
constexpr uint8_t LEAVE_WORLD_MAP = 10;
constexpr uint8_t LEAVE_CROSSING = 20;
constexpr uint8_t TRANSITION_NONE = 255;
constexpr uint8_t TRANSITION_NONE_NO_FIELD = 254;
constexpr uint8_t FADE_CAMP_MENU = 2;
constexpr uint16_t FIELD_VIEW_FREE = 0x0008;
constexpr uint16_t FIELD_CHANGING_AREA = 0x0040;
constexpr uint16_t FIELD_ENTERING_GAME = 0x4040;
constexpr uint8_t FIELD_SPRITE_LAYER = 6;
constexpr uint8_t MESSAGE_INPUT_DELAY = 16;
constexpr uint8_t SERVICE_PARTY_CHANGE = 6;

// ---------------------------------------------------------------------------------------------
// Frame routines

void sys_field_frame() {
    fld_run_view_actor();
    fld_update_extra_actors();
    fld_update_party_actors();
    fld_update_field_actors();
    fld_scroll_map();
    fld_queue_extra_models();
    fld_queue_party_sprites();
    fld_queue_actor_sprites();
    fx_run_effect_objects();
    sys_update_palette_cycles();
    sys_update_palette_effects();
    fld_draw_field_objects();
}

void sys_event_frame() {
    // sys_mode_field runs the module and the field frame itself, so what this adds for the event
    // mode is the menu windows between the two.
    evt_run_module();
    sys_run_menu_windows();
    sys_field_frame();
}

void sys_reduced_frame() {
    // The field frame without its four actor updates and the palette cycles: sprites and models
    // are still queued and drawn. A mode that wants actors to move under it must update them
    // itself, as sys_mode_battle does.
    fld_scroll_map();
    fld_queue_extra_models();
    fld_queue_party_sprites();
    fld_queue_actor_sprites();
    fx_run_effect_objects();
    sys_update_palette_effects();
    fld_draw_field_objects();
}

void sys_actor_view_frame() {
    fld_update_party_actors();
    fld_scroll_map();
    fld_draw_marker();
    fld_queue_extra_models();
    fld_queue_party_sprites();
    fld_queue_marked_actor_sprites();
    fx_run_effect_objects();
    sys_update_palette_effects();
    fld_draw_field_objects();
}

void sys_menu_frame() {
    evt_run_module();
    menu_run_camp_menu();
    sys_run_menu_windows();
}

void sys_service_frame() {
    fld_scroll_map();
    fld_queue_extra_models();
    fld_queue_party_sprites();
    fld_queue_actor_sprites();
    fx_run_effect_objects();
    fld_draw_field_objects();
    sys_run_menu_windows();
    menu_run_service_screen();
}

void sys_bate_frame() {
    mini_run_mode9_game();
    sys_run_menu_windows();
}

void sys_shisu_frame() {
    mini_run_shisu_game();
    sys_run_menu_windows();
}

// ---------------------------------------------------------------------------------------------
// Modes 0, 1, 2 and 4

void sys_mode_enter_game() {
    g_field_draw_flags = FIELD_DRAW_ALL;
    g_field_sprite_layer = FIELD_SPRITE_LAYER;
    fld_build_party_actors(0);

    // 0x4040 contains FIELD_CHANGING_AREA (0x0040), which sys_mode_load_area clears again; the
    // 0x4000 bit outlasts that.
    g_field_flags |= FIELD_ENTERING_GAME;
    g_input_delay = 0;
    fld_clear_view_actor_state();
    g_battle_mode_flags = 0;
    g_battle_formation = 0;
    area_clear_handler_state();
    g_area_number = 0xFFFF;

    sys_request_area_change(g_game_state.entry_area, g_game_state.entry_x, g_game_state.entry_z,
                            g_game_state.entry_facing);
    // A loaded game has played for a while; its saved music becomes the area's.
    if (g_play_time[0] | g_play_time[1] | g_play_time[2] | g_play_time[3])
        g_area_music = g_current_music;
    // Must follow the copy above, or a loaded game would get MUSIC_NONE as its area music.
    g_current_music = MUSIC_NONE;
    // Goes straight to the load mode, so the leave fade and the music fades of request_area_change
    // do not run for the first area.
    g_game_mode = GAME_MODE_LOAD_AREA;
}

void sys_mode_load_area() {
    g_field_flags &= static_cast<uint16_t>(~FIELD_VIEW_FREE);
    sys_load_area(g_next_area, g_next_area_x, g_next_area_z, g_area_entry_index);
    // Fishing areas skip the fade and the clean-up below: sys_mode_fishing_start fades in by
    // itself and clears the request and the 0x0040 field flag. The sub-state is not written here,
    // and the fishing table needs it at 0 to begin with its start step.
    if (g_area_flags & AREA_FISHING) {
        g_game_mode = GAME_MODE_FISHING;
        return;
    }

    // Three cases: 254 turns field drawing off, 255 shows the area with no transition, and any
    // other value is the kind of fade to run.
    if (g_area_transition == TRANSITION_NONE_NO_FIELD) {
        g_field_draw_flags = 0;
    } else if (g_area_transition != TRANSITION_NONE) {
        sys_start_fade(g_area_transition);
        sys_wait_fade_field(1);
        if (g_area_flags & AREA_WORLD_MAP)
            sys_find_area_exit(static_cast<int16_t>(g_view_target_x >> 16),
                               static_cast<int16_t>(g_view_target_z >> 16));
    }

    // Chosen on arrival and used later by request_area_change when the party leaves. The world map
    // flag wins over the area number.
    if (g_area_flags & AREA_WORLD_MAP) g_area_leave_transition = LEAVE_WORLD_MAP;
    else if (g_area_number == AREA_CROSSING) g_area_leave_transition = LEAVE_CROSSING;
    else g_area_leave_transition = 0;
    if (g_area_number != AREA_CROSSING) fld_reset_encounter_steps(1);

    g_field_flags &= static_cast<uint16_t>(~FIELD_CHANGING_AREA);
    g_mode_request = REQUEST_NONE;
    g_game_mode = GAME_MODE_FIELD;
}

static bool music_leaves_with_area() {
    // False when nothing plays or when the area's own piece is already current, so that piece is
    // not faded out.
    return g_current_music != MUSIC_NONE && g_current_music != g_area_music;
}

static void request_camp_menu() {
    // The fade is waited for here because sys_mode_camp_load then loads its file without drawing
    // any frames.
    sys_start_fade(FADE_CAMP_MENU);
    sys_wait_fade_field(0);
    g_game_submode = 0;
    g_game_mode = GAME_MODE_CAMP_MENU;
}

static void request_message() { g_game_mode = GAME_MODE_EVENT; }

static void request_battle() {
    g_game_mode = GAME_MODE_BATTLE;
    g_game_submode = 0;
    g_battle_count += 1;
    g_battle_phase = 0;
    g_battle_subphase = 0;
    g_battle_step = 0;
    fld_clear_party_battle_turns();
}

// The sub-state is not reset here; the look starts correctly because sys_camera_look_return leaves
// it at 0.
static void request_camera_look() { g_game_mode = GAME_MODE_CAMERA_LOOK; }

static void request_area_change() {
    if (!g_fade_busy) g_demo_label = 0;
    g_field_flags |= FIELD_CHANGING_AREA;
    if (music_leaves_with_area()) sys_fade_music_volume_out(16);
    // AREA_LEAVE_NONE skips only the screen fade; the music steps on either side still run.
    if (g_area_leave_transition != AREA_LEAVE_NONE) {
        sys_start_fade(g_area_leave_transition);
        sys_wait_fade_field(0);
    }
    if (music_leaves_with_area()) sys_fade_out_music(10);
    g_game_mode = GAME_MODE_LOAD_AREA;
}

static void request_party_change() {
    g_subscreen_mode = SERVICE_PARTY_CHANGE;
    g_subscreen_state = 0;
    g_subscreen_substate = 0;
    g_game_submode = 0;
    // No actor stands behind this screen. A negative index makes sys_mode_service_load skip its
    // check for actors without a screen.
    g_service_object = -1;
    g_game_mode = GAME_MODE_SERVICES;
}

static void enter_mini_game(uint16_t mode) {
    // The mode must be set before the shared load step runs, since sys_mode_minigame_load picks
    // the data file by it.
    g_game_mode = mode;
    g_game_submode = 0;
    g_subscreen_mode = 0;
    g_subscreen_state = 0;
    g_subscreen_substate = 0;
}

static void request_bate() { enter_mini_game(GAME_MODE_BATE); }
static void request_shisu() { enter_mini_game(GAME_MODE_SHISU); }

static void request_marker() {
    // Request 9 stays set while the marker is active: it stops the play clock, and marker_frame
    // returns to the field once it is cleared.
    fld_start_marker_actor();
    g_game_mode = GAME_MODE_ACTOR_VIEW;
}

// By g_mode_request; the request stands until the mode it started returns to the field.
static const GameModeFn k_field_requests[] = {
    plat_noop,             // 0 none
    request_camp_menu,     // 1
    request_message,       // 2
    request_battle,        // 3
    request_camera_look,   // 4
    request_area_change,   // 5
    request_party_change,  // 6
    request_bate,          // 7
    request_shisu,         // 8
    request_marker,        // 9
};

void sys_mode_field() {
    evt_run_module();
    sys_field_frame();
    // Dispatched last, so a request made by the event module or the field frame starts its mode's
    // preparation in the same frame.
    dispatch(k_field_requests, g_mode_request);
}

void sys_mode_event() {
    if (g_message_flags & MSG_FINISHED) {
        // The press that closed the message must not talk again at once.
        g_input_delay = MESSAGE_INPUT_DELAY;
        g_mode_request = REQUEST_NONE;
        g_game_mode = GAME_MODE_FIELD;
    }
    // Still runs in the frame that ends the message. Because the request was cleared before this
    // call, one that the event module makes now is kept for the field.
    sys_event_frame();
}

// ---------------------------------------------------------------------------------------------
// The loop and the play clock

const GameModeFn g_game_mode_table[GAME_MODE_COUNT] = {
    sys_mode_enter_game,      // 0
    sys_mode_load_area,       // 1
    sys_mode_field,           // 2
    sys_mode_camp_menu,       // 3
    sys_mode_event,           // 4
    sys_mode_battle,          // 5
    sys_mode_camera_look,     // 6
    sys_mode_services,        // 7
    sys_mode_fishing,         // 8
    sys_mode_minigame_bate,   // 9
    sys_mode_minigame_shisu,  // 10
    sys_mode_actor_view,      // 11
};

// Set when slot 0 becomes the game loop; the game entry and the title thread clear it.
bool g_game_loop_running;

bool sys_game_in_play() {
    // The attract demo is the game loop too, but the boot thread runs beside it.
    return g_game_loop_running && g_thread_slots[GAME_THREAD_SLOT].state != THREAD_FREE &&
           g_thread_slots[BOOT_THREAD_SLOT].state == THREAD_FREE;
}

void sys_game_loop() {
    g_game_loop_running = true;
    g_game_mode = GAME_MODE_ENTER;
    g_game_submode = 0;
    plat_thread_clear_locals();
    sys_close_all_menu_windows();
    for (;;) {
        // The mode is read afresh on each pass, so a change takes effect on the next one. A mode
        // that waits inside its own call, as wait_load and fade_with do, holds up the clock below
        // until it returns.
        dispatch(g_game_mode_table, g_game_mode);
        sys_advance_play_clock();
        plat_thread_sleep(1);
    }
}

enum { CLOCK_HOURS, CLOCK_MINUTES, CLOCK_SECONDS, CLOCK_FRAMES };
constexpr uint8_t CLOCK_MAX_HOURS = 99;

static void count_up(uint8_t (&t)[4]) {
    // At 99:59:59 the clock stands still, whatever the frame count.
    if (t[CLOCK_HOURS] >= CLOCK_MAX_HOURS && t[CLOCK_MINUTES] == 59 && t[CLOCK_SECONDS] == 59)
        return;
    // Thirty passes make a second, and each full field carries into the next: 0:59:59 with frame
    // 29 becomes 1:00:00 with frame 0.
    if (++t[CLOCK_FRAMES] < 30) return;
    t[CLOCK_FRAMES] = 0;
    if (++t[CLOCK_SECONDS] < 60) return;
    t[CLOCK_SECONDS] = 0;
    if (++t[CLOCK_MINUTES] < 60) return;
    t[CLOCK_MINUTES] = 0;
    if (t[CLOCK_HOURS] < CLOCK_MAX_HOURS) {
        ++t[CLOCK_HOURS];
    } else {
        t[CLOCK_MINUTES] = 59;
        t[CLOCK_SECONDS] = 59;
    }
}

static void count_down(uint8_t (&t)[4]) {
    // A finished countdown stays at zero; without this test it would borrow from empty fields.
    if (!(t[CLOCK_HOURS] | t[CLOCK_MINUTES] | t[CLOCK_SECONDS] | t[CLOCK_FRAMES])) return;
    // The test sees the value before the decrement. A field at 0 wraps to 255 and is overwritten
    // at once by its top value while the borrow moves on: 0:01:00 with frame 0 becomes 0:00:59
    // with frame 29.
    if (t[CLOCK_FRAMES]-- > 0) return;
    t[CLOCK_FRAMES] = 29;
    if (t[CLOCK_SECONDS]-- > 0) return;
    t[CLOCK_SECONDS] = 59;
    if (t[CLOCK_MINUTES]-- > 0) return;
    t[CLOCK_MINUTES] = 59;
    if (t[CLOCK_HOURS] > 0) {
        --t[CLOCK_HOURS];
    } else {
        t[CLOCK_MINUTES] = 0;
        t[CLOCK_SECONDS] = 0;
    }
}

void sys_advance_play_clock() {
    // The marker mode stops time.
    if (g_mode_request == REQUEST_MARKER) return;
    count_up(g_play_time);
    count_down(g_countdown_a);
    count_down(g_countdown_b);
}
