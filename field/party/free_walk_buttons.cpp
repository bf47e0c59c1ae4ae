// The regroup, camp-menu, camera-look and marker buttons of free walk; each answers true when it
// acted.
#include <cstdint>

#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "field/objects/animation.h"
#include "field/field.h"
#include "field/objects/object_head.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "core/party/characters.h"
#include "platform/input.h"

namespace {

constexpr uint16_t SOUND_CAMP_MENU = 0x105;
constexpr uint16_t PLAYER_NO_CAMP = 0x40;
constexpr uint16_t PLAYER_NO_LOOK = 0x2000;  // also bars marker mode
constexpr uint16_t NO_REGROUP = 0x10;         // in g_field_flags or g_player_flags
constexpr uint16_t MEMBERS_MASKED = 0x07;
constexpr uint16_t FIELD_ACTORS_FROZEN = 0x400;
constexpr uint8_t AREA_NO_MARKER = 0x01 | 0x08 | 0x20 | 0x40;

// A follower in the middle of one of these scripted-move states can't be regrouped.
bool follower_busy() {
    for (int i = 1; i < g_party_count && i < PARTY_ACTOR_COUNT; i++) {
        const ObjectHead& h = g_party_actors[i].head;
        if (h.mode == 2 && (h.state == 3 || h.state == 6 || h.state == 8)) return true;
    }
    return false;
}

bool newly_pressed(uint16_t bits) { return (g_pad1.pressed & bits) != 0; }

void enter_mode_with_facing_pose(uint8_t mode) {
    ObjectHead& o = *g_current_object;
    fld_set_animation_if_new(o.facing & 7);
    o.mode = mode;
    o.state = 0;
}

}  // namespace

bool fld_check_regroup_button() {
    if (g_party_count <= 1 || ((g_field_flags | g_player_flags) & NO_REGROUP)) return false;
    if (!newly_pressed(g_button_map[4]) || ((g_field_flags | g_player_flags) & MEMBERS_MASKED) || follower_busy())
        return false;
    ObjectHead& o = *g_current_object;
    o.mode = 3;
    o.state = 0;
    o.sub_state = 0;
    g_field_flags |= FIELD_ACTORS_FROZEN;
    return true;
}

bool fld_check_camp_button() {
    if (!newly_pressed(g_button_map[2]) || (g_player_flags & PLAYER_NO_CAMP)) return false;
    sys_play_sound_effect(SOUND_CAMP_MENU);
    g_field_flags |= 0x800;
    enter_mode_with_facing_pose(4);
    return true;
}

bool fld_check_look_button() {
    if ((g_player_flags & PLAYER_NO_LOOK) || !(g_leader_input & g_button_map[3])) return false;
    g_mode_request = 4;
    enter_mode_with_facing_pose(1);
    return true;
}

// The attract demo keeps the player locked, so its start button never gets this far.
bool fld_check_marker_button() {
    if ((g_player_flags & PLAYER_NO_LOOK) || (g_area_flags & AREA_NO_MARKER) || !newly_pressed(PAD_START)) return false;
    g_mode_request = REQUEST_MARKER;
    enter_mode_with_facing_pose(14);
    return true;
}
