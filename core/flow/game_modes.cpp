// The game modes with sub-state tables of their own (g_game_submode): the camp menu, camera
// look, services, fishing, the two mini-games and the marker. Each loads its data file and fades
// in, runs its screen until the screen moves the sub-state on, then fades back, puts the party's
// sound banks back and returns to the field.
#include "areas/areas.h"
#include "core/flow/area_change.h"
#include "core/media/commit.h"
#include "core/data/data_files.h"
#include "core/data/flags.h"
#include "core/flow/game_loop.h"
#include "core/data/game_state.h"
#include "core/ui/menu_windows.h"
#include "core/media/palettes.h"
#include "core/flow/settings_screen.h"
#include "core/media/sound_driver.h"
#include "extras/extras.h"
#include "field/objects/animation.h"
#include "field/field.h"
#include "field/actors/field_actor.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "field/actors/view.h"
#include "core/ui/subscreen_state.h"
#include "effects/captures/glyph_pages.h"
#include "platform/dispatch.h"
#include "platform/input.h"
#include "platform/packets.h"
#include "platform/random.h"

constexpr int FILE_STATUS = 798;
constexpr int FILE_SHOP = 795;
constexpr int FILE_BATE = 203;
constexpr int FILE_SHISU = 794;
constexpr int FILE_FIRST_MODEL_SET = 706;
constexpr uint8_t PARTY_FILE_SOUNDS_ONLY = 0x80;
constexpr uint8_t FADE_LEAVE_FISHING = 0;
constexpr uint8_t FADE_ENTER_FISHING = 1;
constexpr uint8_t FADE_OUT = 2;
constexpr uint8_t FADE_IN = 3;
constexpr uint16_t AREA_LONG_CROSSING = 189;
constexpr uint8_t GLOBAL_FLAG_RETURN_POINT = 119;
constexpr uint8_t WARP_ENTRY = 4;
constexpr int32_t WARP_CELL_X = 67 << 16;
constexpr int32_t WARP_CELL_Z = 22 << 16;
constexpr uint16_t FIELD_FISHING_LEFT = 0x0040;
constexpr uint8_t SERVICE_KIND_NONE = 9;

// ---------------------------------------------------------------------------------------------
// Common steps

static void wait_load(GameModeFn frame) {
    while (!sys_poll_load_done()) {
        if (frame) frame();
        plat_thread_sleep(1);
    }
}

static void load_file(int n, GameModeFn frame = nullptr) {
    sys_load_dat_file(n);
    wait_load(frame);
}

static void restore_rows_1_and_2() {
    sys_restore_clut_row(1);
    sys_restore_clut_row(2);
    g_clut_dirty = 1;
}

// The mode's data file replaced sound banks of the party's model-set file.
static void reload_party_sounds(GameModeFn frame = nullptr) {
    g_party_file |= PARTY_FILE_SOUNDS_ONLY;
    sys_load_dat_sound_banks(FILE_FIRST_MODEL_SET + (g_party_file & 127));
    wait_load(frame);
}

static void roll_community_stock() {
    if (g_area_flags & AREA_COMMUNITY) mini_roll_community_stock();
}

// Frames of `frame` while the transition runs, at least one.
static void fade_with(uint8_t kind, GameModeFn frame) {
    sys_start_fade(kind);
    do {
        frame();
        plat_thread_sleep(1);
    } while (g_fade_busy);
}

static void return_to_field() {
    g_game_mode = GAME_MODE_FIELD;
    g_game_submode = 0;
    g_mode_request = REQUEST_NONE;
}

static void next_submode() { ++g_game_submode; }

static bool music_differs_from_area() {
    return g_current_music != MUSIC_NONE && g_current_music != g_area_music;
}

// ---------------------------------------------------------------------------------------------
// Camp menu (mode 3)

void sys_mode_camp_load() {
    load_file(FILE_STATUS);
    restore_rows_1_and_2();
    g_subscreen_mode = 0;
    g_subscreen_timer = 3;
    sys_start_fade(FADE_IN);
    sys_wait_fade_menu(1);
    next_submode();
}

static const int8_t k_escape_turns[4] = {-1, 0, 1, 0};

static void camp_warp() {
    if (g_warp_request) {
        g_warp_request = 0;
        if (!g_return_point.stored &&
            ((g_area_flags & AREA_WORLD_MAP) || g_area_number == AREA_LONG_CROSSING)) {
            const ObjectHead& leader = g_party_actors[0].head;
            g_return_point.stored = 1;
            g_return_point.x = leader.x;
            g_return_point.z = leader.z;
            g_return_point.area = g_area_number;
            g_return_point.facing =
                static_cast<uint8_t>((leader.facing + k_escape_turns[plat_rand() & 3]) & 15);
            // The escape action prepared the destination.
            sys_request_area_change(g_next_area, g_next_area_x, g_next_area_z, g_area_entry_index);
        } else {
            g_return_point.stored = 0;
            sys_clear_flag(g_global_flags, GLOBAL_FLAG_RETURN_POINT);
            sys_request_area_change(g_return_point.area, g_return_point.x, g_return_point.z,
                                    WARP_ENTRY);
        }
    } else if (g_warp_area != 0) {
        sys_request_area_change(g_warp_area, WARP_CELL_X, WARP_CELL_Z, WARP_ENTRY);
        g_warp_area = 0;
    } else {
        g_mode_request = REQUEST_NONE;
    }
}

void sys_mode_camp_leave() {
    sys_menu_frame();
    sys_start_fade(FADE_OUT);
    sys_wait_fade_menu(0);
    plat_thread_sleep(1);
    if (g_party_changed) {
        fld_load_party_model_set(g_party_members[0], g_party_members[1], g_party_members[2], 0);
        wait_load(nullptr);
        g_party_changed = 0;
    }
    reload_party_sounds();
    roll_community_stock();
    sys_start_fade(FADE_IN);
    sys_wait_fade_field(1);
    // A warp leaves request 5 standing: the field changes the area at once.
    camp_warp();
    sys_close_all_menu_windows();
    g_game_mode = GAME_MODE_FIELD;
    g_game_submode = 0;
}

static const GameModeFn k_camp_menu[] = {sys_mode_camp_load, sys_menu_frame, sys_mode_camp_leave};

void sys_mode_camp_menu() { dispatch(k_camp_menu, g_game_submode); }

// ---------------------------------------------------------------------------------------------
// Services (mode 7)

// A service actor of kind 9 has no screen: its talk ends and the mode with it.
static void end_service_at_once(FieldActor& a) {
    return_to_field();
    fld_end_service_talk(a);
    sys_field_frame();
}

void sys_mode_service_load() {
    if (g_service_object >= 0 && g_service_object < FIELD_ACTOR_COUNT) {
        FieldActor& a = g_field_actors[g_service_object];
        // The whole word, where the screens read its low byte.
        if (a.head.carrier == SERVICE_KIND_NONE) {
            end_service_at_once(a);
            return;
        }
    }
    load_file(FILE_SHOP, sys_reduced_frame);
    restore_rows_1_and_2();
    sys_field_frame();
    next_submode();
}

void sys_mode_service_leave() {
    reload_party_sounds(sys_reduced_frame);
    roll_community_stock();
    return_to_field();
    sys_field_frame();
}

static const GameModeFn k_services[] = {sys_mode_service_load, sys_service_frame,
                                        sys_mode_service_leave};

void sys_mode_services() { dispatch(k_services, g_game_submode); }

// ---------------------------------------------------------------------------------------------
// Fishing (mode 8)

constexpr uint8_t FISHING_SNAPSHOT_LAYER = 5;
constexpr uint8_t FISHING_SNAPSHOT_SIZE = 24;
static_assert(sizeof(PrimMoveImage) == FISHING_SNAPSHOT_SIZE);

void sys_mode_fishing_start() {
    g_fishing_sessions += 1;
    mini_spawn_fish();
    sys_start_fade(FADE_ENTER_FISHING);
    fld_scroll_map();
    fld_draw_field_objects();
    // A strip of the field picture kept over the set-1 frame-glyph page for the fishing screen,
    // which holds the page until it is left.
    fx_borrow_glyph_pages(FX_PAGES_FISHING);
    const RectI16 strip = {0, static_cast<int16_t>(80 + 240 * g_frame_index), 64, 120};
    plat_make_move_image(reinterpret_cast<PrimMoveImage*>(g_prim_cursor), &strip, 832, 256);
    sys_commit_primitive(FISHING_SNAPSHOT_LAYER, FISHING_SNAPSHOT_SIZE);
    mini_fishing_frame();
    g_field_flags &= static_cast<uint16_t>(~FIELD_FISHING_LEFT);
    next_submode();
    g_leader_step_count = 0;
    g_mode_request = REQUEST_NONE;
}

void sys_mode_fishing_leave() {
    g_field_flags |= FIELD_FISHING_LEFT;
    reload_party_sounds(mini_fishing_frame_static);
    if (music_differs_from_area()) sys_fade_music_volume_out(16);
    fade_with(FADE_LEAVE_FISHING, mini_fishing_frame_static);
    // The last frame that drew the strip is drawn by now.
    fx_give_back_glyph_pages(FX_PAGES_FISHING);
    sys_request_area_change(g_prev_area, g_prev_view_x, g_prev_view_z, WARP_ENTRY);
    if (music_differs_from_area()) sys_fade_out_music(10);
    g_game_mode = GAME_MODE_LOAD_AREA;
    g_game_submode = 0;
}

static const GameModeFn k_fishing[] = {sys_mode_fishing_start, mini_fishing_frame,
                                       sys_mode_fishing_leave, mini_fishing_trade_frame};

void sys_mode_fishing() { dispatch(k_fishing, g_game_submode); }

// ---------------------------------------------------------------------------------------------
// The two mini-games (modes 9 and 10)

void sys_mode_minigame_load() {
    fade_with(FADE_OUT, sys_reduced_frame);
    plat_thread_sleep(2);
    load_file(g_game_mode == GAME_MODE_BATE ? FILE_BATE : FILE_SHISU);
    next_submode();
    restore_rows_1_and_2();
}

void sys_mode_minigame_leave() {
    plat_thread_sleep(2);
    reload_party_sounds();
    fade_with(FADE_IN, sys_reduced_frame);
    return_to_field();
    sys_field_frame();
}

static const GameModeFn k_bate[] = {sys_mode_minigame_load, sys_bate_frame, sys_mode_minigame_leave};
static const GameModeFn k_shisu[] = {sys_mode_minigame_load, sys_shisu_frame,
                                     sys_mode_minigame_leave};

void sys_mode_minigame_bate() { dispatch(k_bate, g_game_submode); }
void sys_mode_minigame_shisu() { dispatch(k_shisu, g_game_submode); }
