// The sprite tasks that act for party members: the berserk attack's leaping double (type 15)
// with its after-images (type 18), and the overlay of the attack pose (type 16).
#include "abilities/ability_effects.h"
#include "battle/actors/party_actors.h"
#include "battle/actors/sprite_tasks.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "field/actors/view.h"
#include "field/objects/animation.h"
#include "field/objects/sprite_layer.h"
#include "field/party/party_actor.h"

static ObjectHead& self() { return g_battle_task_current->head; }

// A pose is four consecutive animations from its base, one per facing. The animation goes to
// g_current_object, not to h, so the two must be the same object.
static void pose(ObjectHead& h, uint8_t base) { fld_set_animation(static_cast<uint8_t>((h.facing & 3) + base)); }

// Where the double lands before its dive, from the view target in cells, by facing.
static const int8_t k_leap_offsets[4][2] = {{-4, 0}, {0, -4}, {4, 0}, {0, 4}};

// Heights in whole units of the height word (its upper half).
constexpr int32_t HEIGHT_UNIT = 0x10000;
constexpr int32_t LEAP_RISE = 1024 * HEIGHT_UNIT;
constexpr int32_t LEAP_RISE_STEP = 256 * HEIGHT_UNIT;
constexpr uint16_t LEAP_DIVE_SPEED = 80;
constexpr int32_t LEAP_REACH = 0x10000;

static ObjectHead* leap_target() {
    if (g_battle_target < COMBATANT_COUNT) return btl_combatant_head(g_battle_target);
    return g_battle_target_record;
}

static void spawn_after_image(ObjectHead& h) {
    uint8_t slot = btl_task_spawn(TASK_SPRITE, 18);
    if (slot == TASK_NONE) return;
    BattleTask& t = g_battle_tasks[slot];
    // The copy includes the task fields, so type, states and parameter must be written after it;
    // otherwise the image would run as another type 15. task_counter stays as copied, because the
    // image takes its brightness from it.
    t.head = h;
    t.head.flags = static_cast<uint8_t>((h.flags | OBJ_ACTIVE) & ~OBJ_HIDDEN);
    task_state(t.head) = task_sub_state(t.head) = task_sub_state2(t.head) = 0;
    task_category(t.head) = TASK_SPRITE;
    task_type(t.head) = 18;
    task_parameter(t.head) = slot;
    t.owner = btl_owner_code(&h);
}

void btl_sprite_leaping_double() {
    ObjectHead& h = self();
    ObjectHead* member = g_battle_task_owner;
    if (!member) {
        btl_task_free_current();
        return;
    }
    switch (task_state(h)) {
    case 0:
        task_work(h, 2) = h.height + LEAP_RISE;  // the apex
        pose(h, POSE_GENE);
        task_counter(h) = 16;
        task_state(h) = 1;
        break;
    case 1:
        if (fld_advance_animation_once()) {
            pose(h, POSE_LEAP_RISE);
            task_state(h) = 2;
        }
        break;
    case 2: {
        if (h.height < task_work(h, 2)) {
            // 1024 units at 256 a frame take four frames; the fifth finds the apex reached and
            // moves the double.
            h.height += LEAP_RISE_STEP;
            break;
        }
        uint8_t side = g_battle_facing & 3;
        // Against a party target the side is reversed: 0 becomes 2, so the offset goes from -4 to
        // 4 cells in x. h.facing turns too, since the later poses are chosen from it.
        if (btl_is_party(g_battle_target)) {
            h.facing ^= 2;
            side ^= 2;
        }
        h.x = g_view_target_x + k_leap_offsets[side][0] * 0x10000;
        h.z = g_view_target_z + k_leap_offsets[side][1] * 0x10000;
        pose(h, POSE_LEAP_DIVE);
        task_state(h) = 3;
        break;
    }
    case 3: {
        spawn_after_image(h);
        // Stepped after the image is made, so the first image gets 16, the next 15, and the
        // seventeenth and later ones 0.
        if (task_counter(h) > 0) task_counter(h)--;
        ObjectHead* target = leap_target();
        if (target) abl_move_toward_object(target, LEAP_DIVE_SPEED);
        // With no target the strike begins at once, so the task cannot hang in the dive.
        if (!target || abl_object_in_cube(target, LEAP_REACH)) {
            pose(h, POSE_LEAP_STRIKE);
            btl_mark_targets_hit(g_battle_target);
            task_state(h) = 4;
        }
        break;
    }
    case 4:
        if (fld_advance_animation_once()) {
            // State 5 lasts sixteen frames, as the vertical speed goes from 64 to -64 in steps of
            // 8. The divisor here must match that count, or the double stops short of the member
            // or passes it.
            h.velocity_x = (member->x - h.x) / 16;
            h.velocity_z = (member->z - h.z) / 16;
            h.vertical_velocity = 64;
            h.carrier_offset = -8;                   // gravity
            h.carrier = (member->height - h.height) / 16;  // height step
            task_state(h) = 5;
        }
        break;
    case 5:
        h.x += h.velocity_x;
        h.z += h.velocity_z;
        h.height += h.carrier + h.vertical_velocity * HEIGHT_UNIT;
        h.vertical_velocity += h.carrier_offset;
        if (h.vertical_velocity <= -64) task_state(h) = 6;
        break;
    default: {
        member->flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
        // Animation calls act on g_current_object, so the member stands there while its pose is
        // set, and the previous object is put back before the task is freed.
        ObjectHead* saved = g_current_object;
        g_current_object = member;
        pose(*member, POSE_READY);
        g_current_object = saved;
        btl_task_free_current();
        return;
    }
    }
    fld_queue_sprite();
}

static void fade_colours(ObjectHead& h) {
    // The byte cast gives 256 - 16 * counter: 16 gives 0, 15 gives 16, 1 gives 240, and 0 gives 0
    // again.
    h.colour_r = h.colour_g = h.colour_b = static_cast<uint8_t>(-16 * task_counter(h));
}

void btl_sprite_trail_image() {
    ObjectHead& h = self();
    if (task_state(h) == 0) {
        h.flags |= OBJ_SEMI_TRANSPARENT;
        h.blend_mode = 3;
        fade_colours(h);
        task_timer(h) = 8;
        fld_advance_animation_once();
        task_state(h) = 1;
    } else {
        fade_colours(h);
        fld_advance_animation_once();
        // The image is drawn eight times, on its first frame and seven more; the timer's last step
        // frees it undrawn.
        if (task_timer(h) == 0 || --task_timer(h) == 0) {
            btl_task_free_current();
            return;
        }
    }
    fld_queue_sprite();
}

void btl_sprite_member_overlay() {
    ObjectHead& h = self();
    ObjectHead* owner = g_battle_task_owner;
    // Tested every frame before drawing, so the overlay vanishes on the first frame its owner is
    // no longer in MEMBER_ATTACK_HIT.
    if (!owner || !btl_member_of(owner) || owner->mode != MEMBER_ATTACK_HIT) {
        btl_task_free_current();
        return;
    }
    if (task_state(h) == 0) {
        pose(h, POSE_OVERLAY);
        fld_advance_animation_once();
        h.layer = 3;
        task_timer(h) = 8;
        task_state(h) = 1;
    } else {
        fld_advance_animation_once();
    }
    fld_queue_sprite();
}
