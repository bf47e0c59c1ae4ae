// The field actor: townspeople, animals, objects and 3D models of an area, 30 in the pool and 4
// extra model actors of the same shape. Other subsystems address it by byte: the layout is fixed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "field/script/move_script_state.h"
#include "field/objects/object_head.h"

constexpr int FIELD_ACTOR_COUNT = 30;
constexpr int EXTRA_ACTOR_COUNT = 4;   // object indexes 30..33 in object queries
constexpr uint8_t ACTOR_NONE = 255;    // no free slot

// Placement kinds with a meaning of their own (the head's kind byte).
enum : uint8_t {
    ACTOR_KIND_SERVICE = 5,
    ACTOR_KIND_NO_TALK = 8,
    ACTOR_KIND_CHEST = 9,
    ACTOR_KIND_MODEL = 10,
};

// The head's behaviour flags byte of a field actor.
enum : uint8_t {
    ACTOR_NO_TURN_ON_TALK = 0x02,
    ACTOR_TALK_ENDS_AT_ONCE = 0x04,
    ACTOR_FACING_FIXED = 0x08,
    ACTOR_NO_ANIM_STEP = 0x20,
    ACTOR_NOT_COLLIDABLE = 0x80,
};

constexpr uint8_t ACTOR_BEHAVIOUR_DEFAULT = 127;

struct FieldActor {
    ObjectHead head;
    MoveScriptState script;
    int32_t home_x;             // 16.16
    int32_t home_z;
    uint32_t best_distance;     // scratch of the direction ranking
    int16_t range_x;            // cells
    int16_t range_z;
    uint16_t push_counter;      // frames the leader has pushed against the actor
    uint8_t spare;              // free for special owners
    uint8_t palette_slot;       // palette effect of the fades
    uint8_t behaviour;          // low 7 bits: NPC behaviour index, 127 default
    uint8_t walk_start_position;  // 255: keep the running animation
    uint8_t unused_162[2];
};
static_assert(sizeof(FieldActor) == 164);
static_assert(offsetof(FieldActor, script) == 128);
static_assert(offsetof(FieldActor, home_x) == 140);
static_assert(offsetof(FieldActor, best_distance) == 148);
static_assert(offsetof(FieldActor, range_x) == 152);
static_assert(offsetof(FieldActor, push_counter) == 156);
static_assert(offsetof(FieldActor, spare) == 158);
static_assert(offsetof(FieldActor, behaviour) == 160);
static_assert(offsetof(FieldActor, walk_start_position) == 161);

extern FieldActor g_field_actors[FIELD_ACTOR_COUNT];
extern FieldActor g_extra_actors[EXTRA_ACTOR_COUNT];
// The actor being run; set beside g_current_object.
extern FieldActor* g_current_field_actor;

// A service person (kind 5) carries its service in the two work words after the velocities:
// the service kind in the carrier word, the shop number in the carrier offset; the service
// screens read their low bytes.
inline uint8_t fld_service_kind(const FieldActor& a) { return static_cast<uint8_t>(a.head.carrier); }
inline uint8_t fld_service_shop_number(const FieldActor& a) { return static_cast<uint8_t>(a.head.carrier_offset); }

// Object queries over the field and extra actors.
// The field actor (0-29) or extra actor (30-33) whose box, widened by `margin`, holds the point;
// ACTOR_NONE when none.
uint8_t fld_find_actor_at_point(int32_t x, int32_t z, uint8_t margin);
// The platform under g_current_object: the first active model actor (kind 10, object index 0-33)
// whose model entry is a platform, whose reach (its row bias in half cells) holds the object's x
// and z and whose height is within 0x300 of the object's; ACTOR_NONE when none.
uint8_t fld_find_platform_under();
// Pushes the actors standing half a cell ahead of the leader; true when any was pushed.
bool fld_push_actors_ahead();
// First half of a talk of the actor whose script state this is; false when it has nothing to say.
bool fld_start_actor_message(MoveScriptState* state);
// Ends the talk that opened a service: the service person turns back to its facing before the
// talk (unless its pose is kept) and its talk is over; the player is free again.
void fld_end_service_talk(FieldActor& a);
// Runs movement mode routine `mode` once for g_current_field_actor.
void fld_run_actor_mode(uint8_t mode);
