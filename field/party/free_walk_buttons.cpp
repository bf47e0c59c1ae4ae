// The camp-menu and camera-look buttons of free walk; each answers true when it acted.
#include <cstdint>

#include "core/flow/area_change.h"
#include "core/flow/game_loop.h"
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "field/objects/animation.h"
#include "field/field.h"
#include "field/objects/object_head.h"
#include "field/party/party.h"
#include "platform/input.h"

namespace {

constexpr uint16_t SOUND_CAMP_MENU = 0x105;
constexpr uint16_t PLAYER_NO_CAMP = 0x40;
constexpr uint16_t PLAYER_NO_LOOK = 0x2000;

bool newly_pressed(uint16_t bits) { return (g_pad1.pressed & bits) != 0; }

void enter_mode_with_facing_pose(uint8_t mode) {
    ObjectHead& o = *g_current_object;
    fld_set_animation_if_new(o.facing & 7);
    o.mode = mode;
    o.state = 0;
}

}  // namespace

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
