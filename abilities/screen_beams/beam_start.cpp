/*
 * Works out, through the current task, where a beam leaves the caster's hand and which way it
 * heads on the screen. The task itself is the scratch space: its position, screen point and
 * velocity fields are overwritten at each stage, so results must be read before the next call.
 */
#include "abilities/screen_beams/beam_start.h"

#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "core/media/palettes.h"
#include "field/objects/object_head.h"
#include "platform/geometry.h"

// An enemy's hand by facing (0, 1, 2, any other).
static const int16_t k_enemy_hand[4][2] = {{41, -13}, {-41, -13}, {-38, -38}, {38, -38}};

void abl_beam_start_point(const ObjectHead* from, AblHand hand) {
    ObjectHead& o = *g_current_object;
    abl_place_at(from, true);
    abl_project_current();
    if (hand == AblHand::enemy_fixed && g_action_actor >= 3) {
        const int k = o.facing < 3 ? o.facing : 3;
        o.velocity_x = k_enemy_hand[k][0];
        o.velocity_z = k_enemy_hand[k][1];
    } else {
        abl_set_velocity_by_form();
    }
    // The offset is added after projection, so it is in pixels whatever the depth: screen point
    // (160, 120) with the fixed offset of facing 0 becomes (201, 107).
    o.screen_x = static_cast<int16_t>(o.screen_x + o.velocity_x);
    o.screen_y = static_cast<int16_t>(o.screen_y + o.velocity_z);
}

AblScreenPoint abl_beam_target_point(const ObjectHead* from) {
    ObjectHead& o = *g_current_object;
    abl_place_at(from, false);
    abl_centre_current_on_targets();
    abl_project_current();
    return {o.screen_x, o.screen_y};
}

int32_t abl_beam_aim(const ObjectHead* from, AblHand hand) {
    ObjectHead& o = *g_current_object;
    // The target comes first because both calls move the same task; the start must be the position
    // it is left in.
    const AblScreenPoint t = abl_beam_target_point(from);
    abl_beam_start_point(from, hand);
    const int32_t heading = plat_geo_atan2(static_cast<float>(t.x - o.screen_x), static_cast<float>(t.y - o.screen_y));
    o.vertical_velocity = heading;
    return heading;
}

void abl_beam_clut_copy() {
    abl_clut_copy_range(ABL_CLUT_ROW, 1, 15, true);
    abl_clut_copy_range(ABL_CLUT_ROW, 17, 15, false);
    abl_clut_copy_range(ABL_CLUT_ROW, 33, 15, true);
    g_clut_image[ABL_CLUT_ROW][0] = 0;
    g_clut_image[ABL_CLUT_ROW][16] = 0;
    g_clut_image[ABL_CLUT_ROW][32] = 0;
    g_clut_dirty = 1;
}
