// The battle mode (5): the party turns toward the battle and takes its spots, the battle file
// loads, the battle runs, then the view goes back and the field party returns.
#include "battle/battle.h"
#include "battle/rules/battle_tables.h"
#include "core/flow/area_change.h"
#include "core/data/data_files.h"
#include "core/flow/game_loop.h"
#include "core/data/game_state.h"
#include "core/ui/menu_windows.h"
#include "core/media/sound_driver.h"
#include "extras/extras.h"
#include "field/objects/draw_pass.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/party.h"
#include "field/party/party_placement.h"
#include "field/party/party_roster.h"
#include "field/actors/view.h"
#include "platform/dispatch.h"

// Takes the party from the field into a battle and back in eight sub-states, counted by
// g_game_submode. The waiting steps return early each frame until movement, scrolling or loading
// is done, and raising the sub-state hands over to the next step. File loads are started in one
// step and waited for in a later one, so the picture keeps moving meanwhile. The bits of
// g_battle_mode_flags switch off the view shift, the height reset, the model reload or the music
// change, and the last step clears them.
enum : uint8_t {
    BATTLE_NO_VIEW_SHIFT = 0x01,
    BATTLE_NO_HEIGHT_RESET = 0x02,
    BATTLE_NO_MODEL_RELOAD = 0x10,
    BATTLE_KEEP_FIELD_MUSIC = 0x40,
};

constexpr uint8_t BATTLE_OVER_NO_MUSIC = 0x08;
constexpr int FILE_BATTLE = 210;
constexpr int FILE_BATTLE_LATE = 211;
constexpr uint8_t MUSIC_BATTLE = 151;
constexpr uint8_t MUSIC_BATTLE_LATE = 153;
constexpr int8_t FIRST_LATE_MODULE = 8;
constexpr int32_t BATTLE_VIEW_SHIFT = 4 << 16;
constexpr int16_t BATTLE_SCROLL_SPEED = 64;
constexpr uint8_t BATTLE_SPRITE_LAYER = 4;
constexpr uint8_t FIELD_SPRITE_LAYER = 6;
constexpr uint32_t BATTLE_MUSIC_FADE = 10;

static void clear_battle_flow() {
    // Called when the battle file is requested and again once it has loaded, so the fight starts
    // from zero whatever the frames between wrote.
    g_caption_kinds_running = 0;
    g_battle_phase = 0;
    g_battle_subphase = 0;
    g_battle_step = 0;
    g_battle_substep = 0;
    g_battle_substep2 = 0;
}

static void begin_turns() {
    fld_battle_intro_begin_turns();
    ++g_game_submode;
}

void sys_mode_battle_turn() {
    // Called every frame until the party has turned; everything below then runs once.
    if (!fld_battle_intro_turn_party()) return;
    if (!(g_battle_mode_flags & BATTLE_NO_VIEW_SHIFT)) {
        g_view_scroll_speed = BATTLE_SCROLL_SPEED;
        // Bit 0 of the placement picks the axis and bit 1 the direction. Placement 3 moves the
        // view target 4 units towards negative z, in 16.16 fixed point, and below gives depth axis
        // 1 and model set argument 2.
        switch (g_battle_placement & 0xFF) {
        case 0: g_view_target_x += BATTLE_VIEW_SHIFT; break;
        case 1: g_view_target_z += BATTLE_VIEW_SHIFT; break;
        case 2: g_view_target_x -= BATTLE_VIEW_SHIFT; break;
        case 3: g_view_target_z -= BATTLE_VIEW_SHIFT; break;
        default: break;
        }
        // A sixteenth of the height difference for each step: 160 gives 10, and a rise of less
        // than 16 gives 0.
        g_view_height_step = static_cast<int16_t>((g_battle_height - g_view_height) >> 4);
    }
    if (!(g_battle_mode_flags & BATTLE_NO_MODEL_RELOAD))
        fld_load_model_set_file(g_party_file & 127, (g_battle_placement & 2) ? 2 : 1);
    g_battle_depth_axis = g_battle_placement & 1;
    ++g_game_submode;
    g_field_sprite_layer = BATTLE_SPRITE_LAYER;
    g_map_redraw = 2;
}

static void move_to_spots() {
    // Called before the test and not inside it, so the party goes on moving whatever the load and
    // the scroll are doing.
    const bool placed = fld_battle_intro_move_party();
    if (placed && sys_poll_load_done() && !g_view_scrolling) ++g_game_submode;
}

void sys_mode_battle_load() {
    // Built with 1 for the battle and with 0 again in sys_mode_battle_return. move_to_spots has
    // already waited for the model file.
    fld_build_party_actors(1);
    fld_battle_place_party();
    const bool keep_music = g_battle_mode_flags & BATTLE_KEEP_FIELD_MUSIC;
    if (!keep_music && g_current_music != MUSIC_NONE) sys_fade_out_music(BATTLE_MUSIC_FADE);

    int file;
    uint8_t music;
    // A formation brings its own file and music through its battle set. Formation 0 goes by the
    // event module: 7 gives file 210 with music 151, 8 gives file 211 with music 153.
    if (g_battle_formation != 0) {
        const BattleSet& set = btl_battle_set(btl_formation(g_battle_formation).battle_set);
        file = set.data_file;
        music = set.music == BATTLE_MUSIC_KEEP ? MUSIC_NONE : static_cast<uint8_t>(set.music);
    } else if (g_event_module < FIRST_LATE_MODULE) {
        file = FILE_BATTLE;
        music = MUSIC_BATTLE;
    } else {
        file = FILE_BATTLE_LATE;
        music = MUSIC_BATTLE_LATE;
    }
    // Only starts the load; take_stances polls for its end before the fight can begin.
    sys_load_dat_file(file);
    // A battle that keeps the field music plays it on.
    if (!keep_music && music != MUSIC_NONE) sys_play_music(music, BATTLE_MUSIC_FADE);
    sys_close_all_menu_windows();
    ++g_game_submode;
    g_battle_flags = 0;
    clear_battle_flow();
}

static void take_stances() {
    if (!fld_battle_outro_wait_party() || !sys_poll_load_done()) return;
    g_view_scroll_speed = 0;
    clear_battle_flow();
    g_battle_party_count = static_cast<uint8_t>(fld_count_group_members(1));
    ++g_game_submode;
}

static void view_back() {
    fld_battle_outro_set_view();
    fld_advance_party_animations();
    ++g_game_submode;
}

void sys_mode_battle_return() {
    bool restored = false;
    if (!g_view_scrolling && sys_poll_load_done()) {
        g_field_sprite_layer = FIELD_SPRITE_LAYER;
        // The field party must be rebuilt before its state is restored onto it.
        fld_build_party_actors(0);
        fld_battle_outro_restore_party();
        g_leader_step_count = 0;
        if (!(g_battle_mode_flags & BATTLE_NO_HEIGHT_RESET))
            fld_set_view_height(fld_ground_height(g_view_target_x, g_view_target_z));
        // The battle music would play on over the field until the next area load: the area's
        // music comes back here instead.
        if (!(g_battle_mode_flags & BATTLE_KEEP_FIELD_MUSIC) && !(g_battle_over & BATTLE_OVER_NO_MUSIC) &&
            g_current_music != MUSIC_NONE && g_area_music != MUSIC_NONE)
            sys_play_music(g_area_music, BATTLE_MUSIC_FADE);
        // Cleared only now, because the height and music tests above still read these flags.
        g_battle_mode_flags = 0;
        g_battle_formation = 0;
        fld_reset_encounter_steps(0);
        mini_commu_entry_tick();
        restored = true;
    }
    // The reduced frame does not update the party actors, so their animations are advanced here,
    // in the waiting frames as well as the last one.
    fld_advance_party_animations();
    if (restored) {
        g_game_mode = GAME_MODE_FIELD;
        g_game_submode = 0;
        g_mode_request = REQUEST_NONE;
    }
}

static const GameModeFn k_battle[] = {
    begin_turns,            // 0
    sys_mode_battle_turn,   // 1
    move_to_spots,          // 2
    sys_mode_battle_load,   // 3
    take_stances,           // 4
    btl_frame,              // 5
    view_back,              // 6
    sys_mode_battle_return, // 7
};

constexpr uint16_t BATTLE_SUBMODE_FIGHT = 5;

void sys_mode_battle() {
    // Kept from before the dispatch, since a step may raise the sub-state. The frame in which
    // take_stances moves on to 5 is therefore still drawn here, and the fight's last frame is not
    // drawn over.
    const uint16_t sub = g_game_submode;
    dispatch(k_battle, sub);
    // Around the battle itself the field goes on being drawn.
    if (sub == BATTLE_SUBMODE_FIGHT) return;
    fld_update_field_actors();
    sys_reduced_frame();
}
