// The split image's three states, shared by the kinds that split an actor into two copies.
#include "effects/fx_split.h"

#include <initializer_list>

#include "core/media/palettes.h"
#include "effects/effects.h"
#include "field/actors/field_actor.h"
#include "field/actors/view_actor.h"
#include "field/objects/animation.h"
#include "field/objects/effect_slots.h"

constexpr uint8_t SPLIT_FRAMES = 4;
constexpr int8_t SPLIT_TINT = 15;

// The copies' indexes come from the object's own state bytes: a slot past the pool has no copy.
FieldActor* fx_split_copy(uint8_t index) {
    return index < FIELD_ACTOR_COUNT ? &g_field_actors[index] : nullptr;
}

static FieldActor& make_copy(uint8_t index, const FxSplitCopies& c, int sign) {
    ObjectHead* const self = g_current_object;
    FieldActor& copy = *fld_create_actor_in_slot(index, c.creator, c.record);
    if (c.animation != FX_SPLIT_KEEP_ANIMATION) {
        // fld_set_animation_at takes its object from g_current_object, so the copy stands in
        // during the call and the effect object is put back at once.
        g_current_object = &copy.head;
        fld_set_animation_at(c.animation, c.position);
        g_current_object = self;
    }
    // sign is 1 for the first copy and -1 for the second: with dx = 0x8000 they stand 0x10000
    // apart, evenly about the placement.
    copy.head.x = fx_wrap_add(copy.head.x, sign * c.dx);
    copy.head.z = fx_wrap_add(copy.head.z, sign * c.dz);
    if (c.height) copy.head.height = *c.height;
    copy.head.flags |= OBJ_SEMI_TRANSPARENT;
    copy.head.blend_mode = 0;
    return copy;
}

bool fx_split_start(const FxSplitCopies& c) {
    EffectObject& o = *g_current_object;
    const uint8_t first = fld_find_free_actor();
    if (first == ACTOR_NONE) return false;
    // Marking the first slot active before the second search keeps that search from answering the
    // same slot. If it finds none, the mark is cleared again so nothing stays taken.
    g_field_actors[first].head.flags = OBJ_ACTIVE;
    const uint8_t second = fld_find_free_actor();
    if (second == ACTOR_NONE) {
        g_field_actors[first].head.flags = 0;
        return false;
    }
    g_field_actors[second].head.flags = OBJ_ACTIVE;
    o.sub_state = first;
    o.sub_sub_state = second;
    FieldActor& a = make_copy(first, c, 1);
    FieldActor& b = make_copy(second, c, -1);
    sys_start_palette_effect(&a.head, SPLIT_TINT, 0, 0, 1);
    sys_start_palette_effect(&b.head, 0, 0, SPLIT_TINT, 1);
    // Four hidden frames: fx_split_hold hides the source at 4, 3, 2 and 1, and its fifth call, at
    // 0, shows it again.
    o.step_frames = SPLIT_FRAMES;
    o.mode = 1;
    return true;
}

void fx_split_hold(ObjectHead* source) {
    EffectObject& o = *g_current_object;
    if (o.step_frames != 0) {
        if (source) source->flags |= OBJ_HIDDEN;
        o.step_frames--;
        return;
    }
    if (source) source->flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    // Zero flags give the slots back, but the indexes stay in the object, because fx_split_end
    // needs them in state 2 to stop the palette effects.
    for (uint8_t index : {o.sub_state, o.sub_sub_state})
        if (FieldActor* copy = fx_split_copy(index)) copy->head.flags = 0;
    o.mode = 2;
}

void fx_split_end() {
    const EffectObject& o = *g_current_object;
    for (uint8_t index : {o.sub_state, o.sub_sub_state})
        if (FieldActor* copy = fx_split_copy(index)) sys_stop_object_palette_effects(&copy->head);
    fld_deactivate_current();
}
