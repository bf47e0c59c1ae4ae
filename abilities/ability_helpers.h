// Helpers every ability module calls: stat changes, the caster, placing and moving the current
// task, proximity tests, drawing order and palettes. All work on g_current_object (the running
// task) and g_battle_task_owner (its owner) unless an argument names another record; those that
// switch the current pointers restore them before returning.
#pragma once

#include <cstdint>

struct ObjectHead;

// Stat changes. Stat-change kinds 0..3 change modifiers 1, 2, 0, 3 (taken modulo 4).
// Applies the current ability's stat change to one combatant as the hit combatant; true when
// applied, false when resisted (or when `combatant` is no single combatant).
bool abl_apply_stat_change_to(uint8_t stat, uint8_t combatant);
// Applies the kind's modifier to `target` (an enemy slot under an all-enemies target, else a
// combatant id) and spawns the stat-change caption (effect type 72) owned by the current task:
// substep = kind when applied, 8 when resisted; timer 1, counter 0. The caller counts the
// caption in its own param when this answers true (the caption was made).
bool abl_spawn_stat_change_effect(uint8_t kind, uint8_t target);

// The caster.
void abl_turn_combatant(uint8_t pose, uint8_t enemy_animation);
void abl_play_caster_sound(uint8_t a, uint8_t b);
uint8_t abl_caster_cast_param_a();
uint8_t abl_caster_cast_param_b();
void abl_set_velocity_by_form();

// Placing and moving the current task.
void abl_centre_current_on_targets();
void abl_move_toward_object(ObjectHead* target, int16_t speed);
void abl_move_toward_point(int32_t px, int32_t pz, int32_t ph, int16_t speed);
int32_t abl_move_by_angle_to_object(ObjectHead* target, int32_t speed, int32_t angle_offset);
void abl_project_current();
// The current task takes the record's x, z and height, and its facing too when asked; nothing
// for no record.
void abl_place_at(const ObjectHead* record, bool facing);

// Proximity tests: the window of size n is [-(n >> 1), n - (n >> 1)].
bool abl_object_in_cube(ObjectHead* other, uint32_t n);
bool abl_current_in_square_of_object(ObjectHead* other, uint32_t n);
bool abl_current_near_point_3d(int32_t px, int32_t pz, int32_t ph, uint32_t n);
bool abl_current_near_point_2d(int32_t px, int32_t pz, uint32_t n);
// True when the record lies within the radius in g_effect_work[0] of the current task
// (distances in units of x >> 9, compared as squares).
bool abl_within_radius_of(const ObjectHead* record);

// Drawing order: links `count` packets of `size` bytes from `first` into the map row's list,
// largest key first (keys of 0 are not linked); off the window or with the packet area full the
// packets are given back (g_prim_cursor moves back by count x size).
void abl_depth_list_insert(int32_t x, int32_t z, int32_t* keys, uint8_t* first, uint8_t count,
                           uint8_t size, uint8_t row_offset);

// Palettes.
void abl_attach_combatant_tint(uint8_t combatant);
void abl_palette_set_translucent(ObjectHead* object);
int32_t abl_palette_clear_colour(ObjectHead* object);
uint8_t abl_palette_copy_to_work_row(ObjectHead* object);
void abl_palette_restore_work_row();
// Copies row 26 of g_clut_backup (the data file's colours) into g_clut_image and marks it dirty.
void abl_clut_row_copy_from_backup();

// Shared draw routines.
void abl_draw_glow_halo();
void abl_draw_shadow_ring();
void abl_draw_screen_disc();
void abl_draw_screen_flame();
void abl_ground_shadow_disc_draw();

// Name slot 0 takes the item's name (weapon 1, armour 2, accessory 3, any other an item).
void abl_set_item_name_string(uint8_t id, uint8_t category);
