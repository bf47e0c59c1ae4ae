// Actor boxes, the actor at a point and the leader's push.
#include "field/objects/object_queries.h"

#include <cstdlib>

#include "core/party/characters.h"
#include "core/data/game_state.h"
#include "field/objects/draw_pass.h"
#include "field/field.h"
#include "field/actors/field_actor.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "field/position_math.h"

// The half-cell offset of each facing.
static const int32_t k_half_step_x[8] = {-0x8000, 0, 0x8000, 0x8000, 0x8000, 0, -0x8000, -0x8000};
// Even facings are diagonals and odd ones straight: 0 steps to lower x and z, 3 steps along x
// alone.
static const int32_t k_half_step_z[8] = {-0x8000, -0x8000, -0x8000, 0, 0x8000, 0x8000, 0x8000, 0};

// With size 2 and margin 2, r is 6: a point less than 3 cells away on both axes and at most 768
// apart in height is inside.
bool fld_point_in_actor_box(int32_t x, int32_t z, int16_t height, uint8_t margin, const ObjectHead& a) {
    // 64-bit arithmetic keeps the products and differences below from overflowing.
    const int64_t r = static_cast<int64_t>(a.size) + margin + 2;
    if (std::llabs(static_cast<int64_t>(height) - static_cast<int16_t>(a.height >> 16)) > r * 128) return false;
    const int64_t end_x = static_cast<int64_t>(a.x) + static_cast<int64_t>(a.velocity_x) * a.step_frames;
    const int64_t end_z = static_cast<int64_t>(a.z) + static_cast<int64_t>(a.velocity_z) * a.step_frames;
    return std::llabs(x - end_x) < r * 0x8000 && std::llabs(z - end_z) < r * 0x8000;
}

static FieldActor* object_actor(int i) {
    return i < FIELD_ACTOR_COUNT ? &g_field_actors[i] : &g_extra_actors[i - FIELD_ACTOR_COUNT];
}

// The ground height at the point is tested, unless it differs from the current object's height by
// 257 or more, in which case the object's own height is used: ground 0 with the object at 512
// tests 512. The first hit in pool order wins, extra actors answering as 30 and up.
uint8_t fld_find_actor_at_point(int32_t x, int32_t z, uint8_t margin) {
    int16_t height = fld_ground_height(x, z);
    if (g_current_object) {
        const int16_t own = static_cast<int16_t>(g_current_object->height >> 16);
        if (std::abs(own - height) >= 257) height = own;
    }
    for (int i = 0; i < FIELD_ACTOR_COUNT + EXTRA_ACTOR_COUNT; i++) {
        const ObjectHead& a = object_actor(i)->head;
        if (&a == g_current_object || !(a.flags & OBJ_ACTIVE) || (a.behaviour_flags & ACTOR_NOT_COLLIDABLE)) continue;
        if (fld_point_in_actor_box(x, z, height, margin, a)) return static_cast<uint8_t>(i);
    }
    return OBJECT_NONE;
}

// An index of 255 fails the range test, so a search result can be passed on directly.
void fld_set_hit_mark(uint8_t index) {
    if (index < FIELD_ACTOR_COUNT + EXTRA_ACTOR_COUNT) object_actor(index)->script.flags |= SCRIPT_BEHAVIOUR;
}

uint8_t fld_find_party_actor_at_point(int32_t x, int32_t z, uint8_t margin) {
    // Unlike the field actor search, the ground height stands here without comparison to the
    // current object.
    const int16_t height = fld_ground_height(x, z);
    for (int i = 0; i < g_party_count && i < PARTY_ACTOR_COUNT; i++) {
        const ObjectHead& a = g_party_actors[i].head;
        if (&a == g_current_object || !(a.flags & OBJ_ACTIVE)) continue;
        if (fld_point_in_actor_box(x, z, height, margin, a)) return static_cast<uint8_t>(i);
    }
    return OBJECT_NONE;
}

bool fld_push_actors_ahead() {
    PartyActor& leader = g_party_actors[0];
    const int f = leader.head.facing & 7;
    // Flag 0x1000 doubles the reach from half a cell to a whole one.
    const int steps = (g_player_flags & 0x1000) ? 2 : 1;
    const int32_t x = fld_wrap_add(leader.head.x, steps * k_half_step_x[f]);
    const int32_t z = fld_wrap_add(leader.head.z, steps * k_half_step_z[f]);
    int16_t height = fld_ground_height(x, z);
    const int16_t own = static_cast<int16_t>(leader.head.height >> 16);
    if (std::abs(own - height) > 256) height = own;
    bool pushed = false;
    for (int i = 0; i < FIELD_ACTOR_COUNT + EXTRA_ACTOR_COUNT; i++) {
        FieldActor& a = *object_actor(i);
        if (!(a.head.flags & OBJ_ACTIVE) || (a.head.behaviour_flags & ACTOR_NOT_COLLIDABLE)) continue;
        if (!fld_point_in_actor_box(x, z, height, leader.head.size, a.head)) continue;
        // The search goes on after a hit, so each active, collidable actor whose box holds the
        // point counts a push in the same call.
        a.push_counter++;
        pushed = true;
    }
    if (pushed) {
        // A party actor counts the frames of its step in the step-frames byte: cutting that ends
        // the step it is taking.
        leader.state.script.speed_index = SPEED_INDEX_REST;
        leader.head.step_frames = 0;
    }
    return pushed;
}

void fld_queue_actor_sprites() {
    for (FieldActor& a : g_field_actors) {
        if (!(a.head.flags & OBJ_ACTIVE)) continue;
        // On layer 4, the battle layer, chests are left out.
        if (a.head.kind == ACTOR_KIND_CHEST && g_field_sprite_layer == 4) continue;
        // The queueing routines work on the current object, so both pointers must be set before
        // the call.
        g_current_object = &a.head;
        g_current_field_actor = &a;
        a.head.layer = (a.head.draw_flags & DRAW_MODEL_LAYER4) ? 4 : g_field_sprite_layer;
        if (a.head.kind == ACTOR_KIND_MODEL) fld_queue_model();
        else fld_queue_sprite();
    }
}


// In a random battle the field stays behind the battle: only its scenery actors (kind 7, and
// kinds 8 and above but the chests) are drawn.
void fld_queue_battle_actor_sprites() {
    for (FieldActor& a : g_field_actors) {
        if (!(a.head.flags & OBJ_ACTIVE)) continue;
        const uint8_t kind = a.head.kind;
        if (kind < 7 || kind == ACTOR_KIND_CHEST) continue;
        g_current_object = &a.head;
        g_current_field_actor = &a;
        if (kind == ACTOR_KIND_MODEL) fld_queue_model();
        else fld_queue_sprite_default_layer();
    }
}

FieldActor* fld_nth_model_actor(uint8_t n) {
    for (FieldActor& a : g_field_actors) {
        // The kind is tested first, so n counts down on model actors alone: n = 1 passes over the
        // first and returns the second.
        if (a.head.kind == ACTOR_KIND_MODEL && n-- == 0) return &a;
    }
    return nullptr;
}
