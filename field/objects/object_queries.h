// Which object stands at a point: the actor boxes that talking, pushing and the character
// actions test. "None" is 255 everywhere.
#pragma once

#include <cstdint>

#include "field/actors/field_actor.h"
#include "field/objects/object_head.h"

constexpr uint8_t OBJECT_NONE = 255;

// The box is centred where the actor's running step ends; its half side is (size + margin + 2)
// half cells, and heights may differ by that many x 128.
bool fld_point_in_actor_box(int32_t x, int32_t z, int16_t height, uint8_t margin, const ObjectHead& actor);
// fld_find_actor_at_point and fld_push_actors_ahead: field/field_actor.h.
// The hit mark of field actor (0-29) or extra actor (30-33) `index`: the behaviour request bit
// of its talk flags, set when a throw, a strike, a block or a boulder's path reaches it (its own
// behaviour answers); nothing for any other index.
void fld_set_hit_mark(uint8_t index);
// A party slot, 255 none.
uint8_t fld_find_party_actor_at_point(int32_t x, int32_t z, uint8_t margin);
// Queues the active field actors for this frame's draw pass.
void fld_queue_actor_sprites();
// The n-th field actor of kind 10 (a 3D model) in pool order, counting from 0 whatever its
// active flag; null when there are not that many.
FieldActor* fld_nth_model_actor(uint8_t n);
