/*
 * Runs the party change screen and puts the chosen party on the field afterwards.
 * menu_run_party_change dispatches on g_subscreen_state, and opening and closing step through
 * g_subscreen_substate around fades. While choosing, exchanges alter only the member and reserve
 * lists; the field's actors are rebuilt once, on closing, behind a dark screen. The leader noted
 * at opening is compared at closing, because one character is moved when newly made leader.
 */
#include "menus/services/party_change.h"

#include <cstdio>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/item_use.h"  // g_area_number
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "core/ui/panel_painters.h"
#include "core/ui/text.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/sprite_layer.h"
#include "field/actors/view.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "menus/camp/camp_windows.h"
#include "menus/menu_helpers.h"
#include "menus/menu_input.h"
#include "menus/services/inn.h"
#include "menus/services/service_mode.h"
#include "platform/dispatch.h"

uint8_t g_party_change_refused = 255;

namespace {

constexpr uint8_t NO_PICK = MENU_NO_PICK;
constexpr uint8_t NOBODY = 255;
constexpr uint16_t TEXT_CHOOSE = 96;
constexpr uint16_t TEXT_REFUSED = 97;
constexpr uint8_t FADE_OUT = 2, FADE_IN = 3;
constexpr uint8_t HIGHLIGHT_CHANNELS = 6;
constexpr uint16_t AREA_HERO_ALONE_ALWAYS = 187;  // a stored camp return point keeps the hero alone
constexpr uint16_t AREA_REST_PLACES = 133;        // the party stands at the free rest's places
constexpr uint16_t AREA_SQUARE = 92;              // the party stands together at one point
constexpr int32_t SQUARE_X = 25 << 16, SQUARE_Z = 60 << 16;
constexpr uint8_t CHARACTER_STEPPING_FORWARD = 2;
constexpr int32_t HALF_CELL = 0x8000;

// By facing: the direction of a half-cell step.
const int8_t k_facing_steps[8][2] = {{1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};

uint8_t s_leader_before = NOBODY;

// Limits the count to 0 to 3, the number of rows this screen has room for and the number of
// members it loads models for.
int party_count() {
    const int n = fld_count_group_members(0);
    return n < 0 ? 0 : n > 3 ? 3 : n;
}

// A member with the kept mark may not leave the party; the screen greys its position number. An
// unknown id counts as free to move.
bool fixed(uint8_t id) {
    const CharacterRecord* r = sys_record_of_id(id);
    return r && (r->roster & ROSTER_KEPT);
}

// The two columns have different spacing, so the party's row 2 starts at y 62 + 108 = 170 and the
// reserve's at 65 + 104 = 169. The party values must match the panel positions in
// menu_draw_party_change_screen.
void highlight(uint8_t column, int row, bool blink) {
    if (column == 0) sys_draw_selection_highlight(17, static_cast<int16_t>(62 + 54 * row), 128, 52, blink, HIGHLIGHT_CHANNELS);
    else sys_draw_selection_highlight(157, static_cast<int16_t>(65 + 52 * row), 126, 48, blink, HIGHLIGHT_CHANNELS);
}

bool player_locked() { return (g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED) != 0; }

// ---------------------------------------------------------------------------------------------
// State 0: open

void open_start() {
    // The reserve list is built before the screen is first drawn, since drawing and exchanging
    // both read it.
    menu_build_reserve_list();
    g_subscreen_column = 0;
    g_subscreen_row = 0;
    g_subscreen_mark_column = g_subscreen_mark_row = NO_PICK;
    g_party_change_refused = NOBODY;
    // Noted before an exchange can change it; put_party_on_field needs the old leader.
    s_leader_before = g_party_members[0];
    g_subscreen_timer = 3;
    g_subscreen_substate = 1;
    sys_start_fade(FADE_OUT);
}

void open_dark() {
    // The field stays until the screen is fully dark; the fade in then reveals the party screen
    // drawn by open_show.
    if (g_fade_busy) return;
    sys_start_fade(FADE_IN);
    g_subscreen_substate = 2;
}

void open_show() {
    menu_draw_party_change_screen();
    if (g_fade_busy) return;
    g_subscreen_substate = 0;
    // Goes to 2 because state 1 does nothing.
    g_subscreen_state = 2;
}

const ServiceScreenFn k_open_steps[] = {open_start, open_dark, open_show};

// ---------------------------------------------------------------------------------------------
// State 2: choose and exchange

void choose() {
    menu_draw_party_change_screen();
    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN | MENU_KEY_LEFT | MENU_KEY_RIGHT);
    if (menu_move_exchange_cursor(keys, party_count())) sys_play_sound_effect(MENU_SOUND_CURSOR);
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        // With a pick pending, cancel only drops it; a second cancel closes the screen.
        if (g_subscreen_mark_column != NO_PICK) {
            g_subscreen_mark_column = g_subscreen_mark_row = NO_PICK;
            return;
        }
        g_subscreen_substate = 0;
        g_subscreen_state = 3;
        sys_start_fade(FADE_OUT);
        return;
    }
    // menu_take_first_pick answers true when it used this confirm as the first pick, so the code
    // below runs for the second one.
    if (!menu_confirm_pressed() || menu_take_first_pick()) return;
    const int answer = menu_swap_party_members();
    // A successful exchange answers -1, which becomes 255 here, the value of NOBODY, and so
    // restores the normal header. A refusal stores the character's id, and the header names it
    // until the next exchange or opening.
    g_party_change_refused = static_cast<uint8_t>(answer);
    sys_play_sound_effect(answer == MENU_EXCHANGED ? MENU_SOUND_PICK : MENU_SOUND_REFUSE);
    g_subscreen_mark_column = g_subscreen_mark_row = NO_PICK;
}

// ---------------------------------------------------------------------------------------------
// State 3: close, and the new party put on the field

void close_fade() {
    menu_draw_party_change_screen();
    if (g_fade_busy) return;
    // The black tile takes over in the same call in which the fade ends, and close_dark and
    // close_rebuild go on drawing it, so the field is not seen while its actors are replaced.
    menu_draw_rest_dark_tile();
    g_subscreen_timer = 2;
    g_subscreen_substate = 1;
}

void close_dark() {
    menu_draw_rest_dark_tile();
    if (menu_timer_done()) g_subscreen_substate = 2;
}

// fld_set_animation gets no actor, so both current pointers are set to this one before the calls.
// They still point at the last member set up when the loop in put_party_on_field ends.
void set_up_member(int position, uint8_t id, bool at_rest) {
    PartyActor& a = g_party_actors[position];
    g_current_object = &a.head;
    g_party_member_current = &a;
    fld_init_party_actor_model(id, static_cast<uint8_t>(position));
    fld_set_animation(a.head.facing);
    if (at_rest) a.head.mode = a.head.state = 0;
}

void centre_view() {
    g_view_target_x = g_party_actors[0].head.x;
    g_view_target_z = g_party_actors[0].head.z;
    fld_init_map();
}

// While a camp return point is stored, the hero stands alone (the others wait at the camp).
bool hero_alone() {
    // With a return point stored and flag 119 clear, the hero is alone. Once the flag is set the
    // whole party appears, except in area 187, where the hero stays alone. Area 133 is left out
    // first because place_for_area spreads the party there.
    if (!g_return_point.stored || g_area_number == AREA_REST_PLACES) return false;
    return !sys_test_flag(g_global_flags, FLAG_FREE_REST_USED) || g_area_number == AREA_HERO_ALONE_ALWAYS;
}

void put_party_on_field() {
    if (hero_alone()) {
        PartyActor& hero = g_party_actors[0];
        // Uses record 0 whoever was chosen as leader. g_party_members keeps the new choice; only
        // the field shows one actor.
        hero.character = g_character_records[0];
        hero.record_index = 0;
        g_party_count = 1;
        set_up_member(0, g_character_records[0].character_id, true);
        return;
    }
    g_party_count = static_cast<uint8_t>(party_count());
    fld_build_party_actors(0);
    for (int p = 0; p < g_party_count; ++p) set_up_member(p, g_party_members[p], g_return_point.stored != 0);
    // Applies only when this character has just become leader, so reopening the screen without a
    // change does not push it forward again. Facing 0 adds half a cell to x and z; facing 3 takes
    // half a cell from x and leaves z.
    if (g_party_members[0] == CHARACTER_STEPPING_FORWARD && s_leader_before != CHARACTER_STEPPING_FORWARD) {
        ObjectHead& leader = g_party_actors[0].head;
        const int8_t* step = k_facing_steps[leader.facing & 7];
        leader.x += HALF_CELL * step[0];
        leader.z += HALF_CELL * step[1];
    }
    if (!player_locked()) centre_view();
}

// Overrides the positions from put_party_on_field in two areas, so it must run after it; it also
// relies on the g_party_count set there.
void place_for_area() {
    const int count = g_party_count < PARTY_ACTOR_COUNT ? g_party_count : PARTY_ACTOR_COUNT;
    if (g_area_number == AREA_REST_PLACES) {
        const RestPlaces& places = menu_rest_places(1);
        for (int p = 0; p < count; ++p) {
            ObjectHead& o = g_party_actors[p].head;
            o.x = places.spots[p][0];
            o.z = places.spots[p][1];
            o.height = places.height;
        }
        if (!player_locked()) centre_view();
    } else if (g_area_number == AREA_SQUARE) {
        for (int p = 0; p < count; ++p) {
            ObjectHead& o = g_party_actors[p].head;
            o.x = SQUARE_X;
            o.z = SQUARE_Z;
            // The ground height is in whole units and is shifted to 16.16, so 3 becomes 0x30000.
            // The shift is done unsigned because a height may be negative: -1 becomes 0xFFFF0000,
            // which reads back as -1.0.
            o.height = static_cast<int32_t>(static_cast<uint32_t>(fld_ground_height(o.x, o.z)) << 16);
        }
        centre_view();
    }
}

void close_rebuild() {
    menu_draw_rest_dark_tile();
    // The models of the new members are loaded before set_up_member assigns them, and the fade in
    // starts only when the actors are in place.
    fld_load_party_model_set(g_party_members[0], g_party_members[1], g_party_members[2], 0);
    put_party_on_field();
    place_for_area();
    sys_start_fade(FADE_IN);
    g_subscreen_substate = 3;
}

void close_leave() {
    if (g_fade_busy) return;
    g_subscreen_timer = 0;
    g_subscreen_mode = SERVICE_SCREEN_LEAVE;
    g_subscreen_state = 0;
    g_subscreen_substate = 0;
    // Set after the fade in has ended, so waiting story code goes on with the new party already
    // visible.
    g_subscreen_result = 1;  // the story code that asked for the change waits for this
}

const ServiceScreenFn k_close_steps[] = {close_fade, close_dark, close_rebuild, close_leave};

void open() { dispatch(k_open_steps, g_subscreen_substate); }
void close() { dispatch(k_close_steps, g_subscreen_substate); }

// The empty entry at 1 keeps choose and close at the numbers 2 and 3 that the handlers store.
const ServiceScreenFn k_states[] = {
    open,       // 0
    plat_noop,  // 1
    choose,     // 2
    close,      // 3
};

}  // namespace

int menu_swap_party_members() {
    const int pick_column = g_subscreen_mark_column & 1, pick_row = g_subscreen_mark_row % 3;
    const int column = g_subscreen_column & 1, row = (g_subscreen_row < 0 ? 0 : g_subscreen_row) % 3;
    // Within one column nobody joins or leaves, so no fixed member is checked; in the party column
    // this can change the leader.
    if (pick_column == column) {
        uint8_t* list = column == 0 ? g_party_members : g_reserve_list;
        menu_swap_bytes(&list[pick_row], &list[row]);
        return MENU_EXCHANGED;
    }
    // The party row goes first and the reserve row second, whichever was picked first: a pick on
    // reserve row 2 with the cursor on party row 0 passes 0 and 2.
    return menu_exchange_with_reserve(pick_column == 0 ? pick_row : row, pick_column == 1 ? pick_row : row);
}

void menu_draw_party_change_screen() {
    sys_draw_menu_background(g_window_background);
    sys_draw_menu_frame(20, 18, 280, 19, g_window_colour);
    uint16_t header = TEXT_CHOOSE;
    if (g_party_change_refused != NOBODY) {
        if (const CharacterRecord* r = sys_record_of_id(g_party_change_refused)) sys_set_name_string(0, 8, r->name);
        header = TEXT_REFUSED;
    }
    sys_draw_text(26, 20, TEXT_NORMAL, 255, sys_system_text(header));
    for (int p = 0; p < party_count(); ++p) {
        sys_draw_character_panel(17, static_cast<int16_t>(62 + 54 * p), sys_record_of_party_position(static_cast<uint8_t>(p)),
                                 false);
        char number[4];
        std::snprintf(number, sizeof number, "%d", p + 1);
        sys_draw_ascii_small(26, static_cast<int16_t>(67 + 54 * p), fixed(g_party_members[p]) ? TEXT_GREYED : TEXT_NORMAL,
                             number);
    }
    // The reserve's cards are the camp exchange's.
    MenuWindow cards{};
    // A temporary window, filled by hand, lets the camp's painter draw the reserve without a menu
    // window being opened.
    cards.x = 150;
    cards.y = 59;
    cards.bytes[CW_P2] = g_reserve_count;
    cards.list = g_reserve_list;
    menu_draw_attribute_values(&cards);
    // The pending pick is highlighted steadily and the cursor blinks, so the two can be told
    // apart.
    if (g_subscreen_mark_column != NO_PICK) highlight(g_subscreen_mark_column & 1, g_subscreen_mark_row % 3, false);
    highlight(g_subscreen_column & 1, (g_subscreen_row < 0 ? 0 : g_subscreen_row) % 3, true);
}

void menu_run_party_change() { dispatch(k_states, g_subscreen_state); }
