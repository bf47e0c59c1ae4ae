// Field actor modes 7 to 9: riding on another object, appearing out of white and brightening
// to white.
#include "core/media/palettes.h"
#include "field/actors/actor_modes.h"
#include "field/party/party_roster.h"
#include "field/script/move_script.h"
#include "field/script/move_script_internal.h"
#include "platform/dispatch.h"

namespace {

constexpr uint8_t k_facing_walking = 0x08;
constexpr int8_t k_white = 31;

// The actor's palette effect, or null when it got none (no slot was free).
PaletteEffectSlot* fade_effect(const FieldActor& a) {
    if (a.palette_slot >= PALETTE_EFFECT_COUNT) return nullptr;
    PaletteEffectSlot& e = g_palette_effects[a.palette_slot];
    // The owner is checked as well as the flag, since a slot may have passed to another object
    // since the fade began.
    return (e.flags & PFX_IN_USE) && e.owner == &a.head ? &e : nullptr;
}

// Returns the actor to the mode kept in sub_state, which must hold it for as long as the fade
// runs. The zeroed sub_sub_state lets the next fade begin with its start routine.
void end_fade(FieldActor& a, uint8_t request_bit) {
    sys_stop_palette_effect(a.palette_slot);
    a.script.flags &= static_cast<uint8_t>(~request_bit);
    a.head.mode = a.head.sub_state;
    a.head.sub_sub_state = 0;
}

}  // namespace

void fld_actor_mode_ride(FieldActor* a) {
    g_current_object = &a->head;
    g_current_field_actor = a;
    ObjectHead& o = a->head;
    const ObjectHead* c = fld_ride_carrier(static_cast<uint8_t>(o.carrier));
    // The actor is placed on its carrier just between its own steps; while step frames remain, the
    // script's movement is left alone. Without a carrier only the script runs.
    if (c && o.step_frames == 0) {
        o.draw_flags |= DRAW_RIDING;
        o.x = c->x;
        o.z = c->z;
        o.height = c->height;
        // Models keep their own angles.
        if (o.kind != ACTOR_KIND_MODEL) {
            o.angle_x = c->angle_x;
            o.angle_z = c->angle_z;
            o.yaw = c->yaw;
        }
        int32_t offset[3];
        fld_model_point_world(offset, static_cast<uint8_t>(o.carrier_offset));
        fld_wrap_add_to(o.x, offset[0]);
        fld_wrap_add_to(o.z, offset[1]);
        // The first two offsets are already in position units, but the third is in whole height
        // units and is shifted to 16.16. Going through unsigned keeps a negative offset well
        // defined: -3 becomes -3.0.
        fld_wrap_add_to(o.height, static_cast<int32_t>(static_cast<uint32_t>(offset[2]) << 16));
    }
    // Runs after the placement, so a step the script begins starts from the carried position.
    fld_actor_mode_script(a);
    o.facing &= static_cast<uint8_t>(~k_facing_walking);
}

void fld_fade_in_start() {
    FieldActor& a = *g_current_field_actor;
    a.palette_slot = sys_start_palette_effect(&a.head, k_white, k_white, k_white, 1);
    // Revealed once the white effect has been requested, so the actor does not show in its normal
    // colours first.
    a.head.flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    a.head.sub_sub_state = 1;
}

// Each colour drops by one per call, from 31 to 0. The fade ends in the call that reaches 0, the
// 31st.
void fld_fade_in_step() {
    FieldActor& a = *g_current_field_actor;
    PaletteEffectSlot* e = fade_effect(a);
    int sum = 0;
    if (e) {
        for (int8_t* c : {&e->red, &e->green, &e->blue}) {
            if (*c != 0) --*c;
            sum += *c;
        }
    }
    // Without an effect there is nothing to fade: the mode ends at once.
    if (sum == 0) end_fade(a, SCRIPT_FADE_IN);
}

// Starts from no added colour, and the actor stays visible: neither this nor the step hides it.
void fld_fade_out_start() {
    FieldActor& a = *g_current_field_actor;
    a.palette_slot = sys_start_palette_effect(&a.head, 0, 0, 0, 1);
    a.head.sub_sub_state = 1;
}

void fld_fade_out_step() {
    FieldActor& a = *g_current_field_actor;
    PaletteEffectSlot* e = fade_effect(a);
    // Starts at the finished total, 93, so an actor without an effect ends the fade at once. With
    // one, the sum is counted anew and reaches 93 on the 31st call.
    int sum = 3 * k_white;
    if (e) {
        sum = 0;
        for (int8_t* c : {&e->red, &e->green, &e->blue}) {
            if (*c < k_white) ++*c;
            sum += *c;
        }
    }
    if (sum == 3 * k_white) end_fade(a, SCRIPT_FADE_OUT);
}

void fld_actor_mode_fade_in(FieldActor* a) {
    g_current_object = &a->head;
    g_current_field_actor = a;
    // sub_sub_state picks between the pool's entries 0 and 1; the fade-out uses 2 and 3, so the
    // pool's order matters.
    dispatch_n(&g_actor_routine_pool[0], 2, a->head.sub_sub_state);
}

void fld_actor_mode_fade_out(FieldActor* a) {
    g_current_object = &a->head;
    g_current_field_actor = a;
    dispatch_n(&g_actor_routine_pool[2], 2, a->head.sub_sub_state);
}
