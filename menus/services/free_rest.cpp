// The free rest (service kind 8): the party sleeps where it stands, once, without a price. In
// most areas it wakes at fixed places and the area's people are placed anew.
#include <cstdint>

#include "core/data/area_state.h"
#include "core/party/characters.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/party/item_use.h"  // g_area_number
#include "core/ui/message_window.h"
#include "core/media/sound_driver.h"
#include "core/flow/transitions.h"
#include "field/map/area_record.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/objects/sprite_layer.h"
#include "field/actors/view.h"
#include "menus/services/inn.h"
#include "menus/services/service_mode.h"
#include "platform/dispatch.h"

constexpr uint16_t MESSAGE_ALREADY_RESTED = 239;
constexpr int8_t MODULE_KEEPING_THE_REST = 14;
constexpr uint8_t MODULE_FLAG_KEEPING_THE_REST = 5;
constexpr uint16_t AREA_REST_IN_PLACE_A = 187;
constexpr uint16_t AREA_REST_IN_PLACE_B = 193;
constexpr uint16_t AREA_VARIANT_1 = 133;
constexpr uint16_t AREA_VARIANT_2 = 191;
constexpr uint8_t REST_JINGLE_FRAMES = 150;
constexpr uint16_t FIELD_PARTY_STOPPED = 0x0007;

// Map positions are 16.16 fixed point: 50.5 cells become 3309568, the half cell being 32768.
constexpr int32_t cells(double v) { return static_cast<int32_t>(v * 65536.0); }

// Each row holds an x and z pair for each party place, then one height that all of them share.
static const RestPlaces k_rest_places[REST_PLACE_VARIANTS] = {
    {{{cells(61.0), cells(14.0)}, {cells(62.0), cells(12.0)}, {cells(60.0), cells(12.0)}}, cells(256.0)},  // other areas
    {{{cells(50.5), cells(44.0)}, {cells(52.5), cells(43.0)}, {cells(52.5), cells(45.0)}}, cells(384.0)},  // area 133
    {{{cells(72.0), cells(14.0)}, {cells(73.0), cells(12.0)}, {cells(71.0), cells(12.0)}}, cells(256.0)},  // area 191
};

// A variant outside the table falls back to row 0, so the reference handed out is valid for any
// argument.
const RestPlaces& menu_rest_places(int variant) {
    return k_rest_places[variant >= 0 && variant < REST_PLACE_VARIANTS ? variant : 0];
}

// The module number is tested first, so the flag counts only while module 14 runs. It spares the
// rest from being marked as used, and in area 191 it also leaves the party where it stands.
static bool module_keeps_the_rest() {
    return g_event_module == MODULE_KEEPING_THE_REST &&
           sys_test_flag(g_module_flag_blocks[MODULE_KEEPING_THE_REST], MODULE_FLAG_KEEPING_THE_REST);
}

// The flag is set before the fade starts, so a later visit ends in the refusal message of state 6
// instead of a second rest.
static void rest_begin() {
    if (sys_test_flag(g_global_flags, FLAG_FREE_REST_USED)) {
        g_subscreen_state = 6;
        sys_show_area_message(MESSAGE_ALREADY_RESTED);
        return;
    }
    if (!module_keeps_the_rest()) sys_set_flag(g_global_flags, FLAG_FREE_REST_USED);
    sys_start_fade(0);
    g_subscreen_state = 1;
}

static void place_party() {
    g_current_music = 255;
    int variant = 0;
    if (g_area_number == AREA_VARIANT_1) {
        variant = 1;
        // Takes back the mark rest_begin has just set, so the rest in area 133 can be had again.
        sys_clear_flag(g_global_flags, FLAG_FREE_REST_USED);
    } else if (g_area_number == AREA_VARIANT_2) {
        variant = 2;
    }
    const RestPlaces& places = menu_rest_places(variant);
    g_field_flags &= static_cast<uint16_t>(~FIELD_PARTY_STOPPED);
    // The count is taken anew from group 0 before the actors are built, and the loop below is
    // bounded by it as well as by the actor array.
    g_party_count = static_cast<uint8_t>(fld_count_group_members(0));
    fld_build_party_actors(0);
    for (int p = 0; p < g_party_count && p < PARTY_ACTOR_COUNT; ++p) {
        ObjectHead& head = g_party_actors[p].head;
        // fld_set_animation is handed only the facing and no object, so the current object has to
        // point at this actor first.
        g_current_object = &head;
        g_party_member_current = &g_party_actors[p];
        fld_init_party_actor_model(g_party_members[p], static_cast<uint8_t>(p));
        fld_set_animation(head.facing);
        head.x = places.spots[p][0];
        head.z = places.spots[p][1];
        head.height = places.height;
        head.mode = 0;
        head.state = 0;
        head.sub_state = 0;
    }
    // The view is moved to the first actor's new place before the map is set up again around it.
    g_view_target_x = g_party_actors[0].head.x;
    g_view_target_z = g_party_actors[0].head.z;
    fld_init_map();
    // An area number past the table, or one without a record, runs no placement script.
    if (g_area_number < AREA_COUNT && g_area_records[g_area_number])
        fld_run_placement_script(g_area_records[g_area_number]->placement_script);
}

// Waits for the fade to end and lays the dark tile before moving anyone, so the party's jump and
// the new placement happen out of sight.
static void rest_fall_asleep() {
    if (g_fade_busy) return;
    menu_draw_rest_dark_tile();
    const bool in_place = g_area_number == AREA_REST_IN_PLACE_A || g_area_number == AREA_REST_IN_PLACE_B ||
                          (g_area_number == AREA_VARIANT_2 && module_keeps_the_rest());
    if (!in_place) place_party();
    g_subscreen_state = 2;
}

static void rest_start_jingle() {
    menu_draw_rest_dark_tile();
    sys_play_sound_stream(0);
    g_subscreen_timer = REST_JINGLE_FRAMES;
    g_subscreen_state = 3;
}

// Waking needs both the 150 frames to have run out and the stream to have ended, whichever comes
// later.
static void rest_sleep() {
    menu_draw_rest_dark_tile();
    if (g_subscreen_timer > 0) --g_subscreen_timer;
    if (g_subscreen_timer == 0 && sys_sound_stream_done()) {
        sys_start_fade(1);
        g_subscreen_state = 4;
    }
}

static void rest_wake() {
    if (g_fade_busy) return;
    // The 0 asks for the lesser rest: HP and AP are refilled, but knockout counts, conditions and
    // the margin stay.
    menu_rest_party(0);
    g_subscreen_state = 5;
}

static void rest_leave() {
    g_subscreen_mode = SERVICE_SCREEN_LEAVE;
    g_subscreen_state = 0;
}

static void rest_refused() {
    if (g_message_flags & MSG_FINISHED) rest_leave();
}

// The position is the state number. States 0 to 5 follow one another, and 6 is entered only from
// rest_begin.
static const ServiceScreenFn k_free_rest_states[] = {
    rest_begin,         // 0
    rest_fall_asleep,   // 1
    rest_start_jingle,  // 2
    rest_sleep,         // 3
    rest_wake,          // 4
    rest_leave,         // 5
    rest_refused,       // 6
};

void menu_run_free_rest() { dispatch(k_free_rest_states, g_subscreen_state); }
