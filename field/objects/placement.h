// The placement script: the byte program that puts an area's objects on the field, with its
// conditional and selection blocks, and the creators of every record kind.
#pragma once

#include <cstdint>

#include "field/map/area_record.h"
#include "field/field.h"

// The next field-actor slot to fill (0..30) and the module block that condition 2 tests.
extern int16_t g_placement_count;
extern int16_t g_placement_variant;
// The effect slot a story scene keeps (battle code knows the byte as g_hit_element).
extern uint8_t g_scene_effect_slot;

// Record lengths by kind (the high nibble of the first byte).
constexpr int PLACEMENT_KIND_COUNT = 15;
extern const uint8_t k_placement_record_lengths[PLACEMENT_KIND_COUNT];

// The area loader's run, fld_run_placement_script (field/field.h): every field-actor slot the
// script does not fill is made inactive.
// Runs records and control codes to the script's 0xFF or end; examine scripts run this alone.
void fld_run_placement_records(AreaScript script);

// Creators: each reads one record of its kind's length. The dispatcher answers the address after
// the record, whether or not anything was made.
const uint8_t* fld_create_object_from_record(const uint8_t* record);
void fld_create_sprite_actor(const uint8_t* record);
void fld_create_actor_no_script(const uint8_t* record);
void fld_create_riding_actor(const uint8_t* record);
void fld_create_sized_actor(const uint8_t* record);
void fld_create_behaviour_actor(const uint8_t* record);
void fld_create_riding_actor_b(const uint8_t* record);
void fld_create_actor_spare(const uint8_t* record);
void fld_create_party_model_actor(const uint8_t* record);
void fld_create_block_actor(const uint8_t* record);
void fld_create_kind9_actor(const uint8_t* record);
void fld_create_model_field_actor(const uint8_t* record);
void fld_create_model_actor(const uint8_t* record);
void fld_start_view_script_record(const uint8_t* record);
void fld_set_actor_talk_data(const uint8_t* record);
void fld_create_effect_from_record(const uint8_t* record);
void fld_set_actor_behaviour_flags(uint8_t flags);
// On the current field actor: its mode bytes, draw flags and timers cleared, its scale 1 and no
// talk handler; and its default animation for its facing.
void fld_reset_actor_head();
void fld_start_actor_animation();

using PlacementCreatorFn = void (*)(const uint8_t*);
struct FieldActor;
// Creates field actor `slot` from a record of the caller's own data with one of the creators
// above, as the placement script fills its next slot (the creators fill slot g_placement_count,
// `g_create_slot` elsewhere). The caller has reserved the slot (fld_find_free_actor, marked
// active); afterwards g_placement_count, g_current_object and g_current_field_actor are what they
// were, so the caller's object is current again, and the caller may move the new actor. Answers
// the actor, or null for a slot past the 30 (nothing created).
FieldActor* fld_create_actor_in_slot(uint8_t slot, PlacementCreatorFn creator, const uint8_t* record);
