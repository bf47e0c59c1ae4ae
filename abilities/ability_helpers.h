// Helpers every ability module calls: stat changes, the caster, placing and moving the current
// task, proximity tests, drawing order and palettes. All work on g_current_object (the running
// task) and g_battle_task_owner (its owner) unless an argument names another record; those that
// switch the current pointers restore them before returning.
#pragma once

#include <cstdint>

struct ObjectHead;
struct PrimGouraudQuad;
struct PrimGouraudTexturedQuad;
struct SVector;
struct VertXYZ;

// Stat changes. Stat-change kinds 0..3 change modifiers 1, 2, 0, 3 (taken modulo 4).
// Applies the current ability's stat change to one combatant as the hit combatant; true when
// applied, false when resisted (or when `combatant` is no single combatant).
bool abl_apply_stat_change_to(uint8_t stat, uint8_t combatant);
// Applies the kind's modifier to the combatant `target` and spawns the stat-change caption
// (effect type 72) owned by the current task: substep = kind when applied, 8 when resisted;
// timer 1, counter 0. The caller counts the caption in its own param when this answers true (the
// caption was made).
bool abl_spawn_stat_change_effect(uint8_t kind, uint8_t target);

// The caster.
void abl_turn_combatant(uint8_t pose, uint8_t enemy_animation);
void abl_play_caster_sound(uint8_t a, uint8_t b);
uint8_t abl_caster_cast_param_a();
uint8_t abl_caster_cast_param_b();
// The caster's own animation, run with the caster as the current object: started, or advanced
// once and held at its end (true at the end, and for a caster with no animation at all, which has
// no end to wait for).
void abl_caster_set_animation(uint8_t id);
bool abl_caster_animation_ended();
void abl_set_velocity_by_form();
// What a homing effect aims at: the single target's record, or the caster when there is none (a
// group code before any single target was named).
ObjectHead* abl_aim_record();
// The side rule: the acting combatant's facing, turned by two quadrants (XOR 2) when caster and
// targets are on opposite sides (a party caster against a code with bit 0x40, an enemy caster
// against any other code).
uint8_t abl_side_facing();

// Placing and moving the current task.
void abl_centre_current_on_targets();
void abl_move_toward_object(ObjectHead* target, int16_t speed);
void abl_move_toward_point(int32_t px, int32_t pz, int32_t ph, int16_t speed);
int32_t abl_move_by_angle_to_object(ObjectHead* target, int32_t speed, int32_t angle_offset);
void abl_project_current();
// The screen point of a 16.16 position and height word, as abl_project_current projects a task.
void abl_project_point(int32_t x, int32_t z, int32_t pos_h, int16_t* screen_x, int16_t* screen_y);
// The current task takes the record's x, z and height, and its facing too when asked; nothing
// for no record.
void abl_place_at(const ObjectHead* record, bool facing);
// vel_x, vel_z = (vx, vz) turned by the current task's facing quadrant.
void abl_set_turned_velocity(int32_t vx, int32_t vz);
// The current task takes the record's facing and stands (vx, vz) ahead of it, turned by that
// facing (left in vel_x, vel_z), with the height raised by `raise` (16.16); nothing moves for no
// record.
void abl_place_ahead_of(const ObjectHead* record, int32_t vx, int32_t vz, int32_t raise);
// vel_h += aux_c, then height += vel_h height units (both kept in the words' low halves).
void abl_vertical_step();
// The bounce back after a blow: the heading toward the owner in vel_x, rising 64 height units a
// frame less 8 each frame, 16 frames in timer; each step an eighth of a cell along the heading.
void abl_bounce_start();
void abl_bounce_step();
// abl_move_toward_point to the record's point with its height raised by `raise` height units.
void abl_move_toward_record(const ObjectHead* record, int16_t raise, int16_t speed);
// The current task at `radius` from its owner along (sin a, cos a): x = the owner's + sin(a) x
// radius, z likewise with cos; nothing without an owner.
void abl_place_round_owner(int32_t angle, int32_t radius);

// Proximity tests: the window of size n is [-(n >> 1), n - (n >> 1)].
bool abl_object_in_cube(ObjectHead* other, uint32_t n);
bool abl_current_in_square_of_object(ObjectHead* other, uint32_t n);
bool abl_current_near_point_3d(int32_t px, int32_t pz, int32_t ph, uint32_t n);
bool abl_current_near_point_2d(int32_t px, int32_t pz, uint32_t n);
// True when the record lies within the radius in g_effect_work[0] of the current task
// (distances in units of x >> 9, compared as squares).
bool abl_within_radius_of(const ObjectHead* record);
// True when the 12-bit heading to a target changed from `old_heading` to `new_heading` by an
// amount strictly between `low` and `high` (either way round): the target was passed.
bool abl_heading_overshot(int32_t old_heading, int32_t new_heading, int32_t low, int32_t high);
// One frame of homing on abl_aim_record: toward its point raised by `raise` height units at
// `speed`, vel_z keeping the last heading and vel_x taking the new one. True on arrival: within
// the target's square of 0x8000, or the heading turned by more than 1536 and less than 2560.
bool abl_home_in(int16_t raise, int16_t speed);

// Shaking the view. abl_view_shake moves the tilt by `value` and sets an offset to it (the tilt
// swings about where it is, the offsets about 0); abl_view_shake_end leaves the word at its rest:
// the tilt at the battle's standard -682, an offset at 0.
enum AblViewWord : uint8_t { ABL_VIEW_TILT, ABL_VIEW_OFFSET_X, ABL_VIEW_OFFSET_Y };
constexpr int16_t ABL_VIEW_TILT_REST = -682;
void abl_view_shake(AblViewWord word, int value);
void abl_view_shake_end(AblViewWord word);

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
// The launcher's palette for its caster copies: the caster's palette copied into the work row
// (the answer becomes the current task's palette), the caster's bank and draw flags taken, the
// palette made translucent and, when asked, one colour of it cleared.
void abl_take_caster_palette(bool clear_colour);
// Copies row 26 of g_clut_backup (the data file's colours) into g_clut_image and marks it dirty.
void abl_clut_row_copy_from_backup();
// colour_r, colour_g and colour_b of the current task each + step, as bytes.
void abl_add_colour(int step);
// Copies colours first..first + count - 1 of one row of g_clut_backup into g_clut_image and marks
// it dirty; translucent sets bit 15 on each but colour 0 of the row, which is copied unchanged.
void abl_clut_copy_range(int row, int first, int count, bool translucent);
// The data file's colours (row 26) and the first `work_colours` of the work row (row 2),
// translucent: what the modules whose sprites fade through the work row copy at their start.
void abl_clut_copy_translucent_rows(int work_colours);

// Colours of the drawing helpers.
struct AblRgb {
    uint8_t r, g, b;
};
inline AblRgb abl_grey(int v) {
    const uint8_t c = static_cast<uint8_t>(v);
    return {c, c, c};
}
inline AblRgb abl_rgb(int r, int g, int b) {
    return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

// How an effect's sprite looks: on texture page 29 from v offset 0, model 0, unmirrored, at scale
// 1.0, with this palette, palette bank, draw flags, layer, depth bias, blend mode (colour_mode),
// colour offset (all three), semi-transparency and animation byte (task_scale_mode: 1 scaled by
// depth, 2 by the scale words).
struct AblSpriteLook {
    uint8_t palette, bank, draw_flags, layer, depth_bias, blend, colour;
    bool semi;
    uint8_t scale_mode = 0;
};
void abl_sprite_setup(const AblSpriteLook& look);

// The same with bit 15 set on the colours from column `semi_from` of the row on (CLUT_WIDTH:
// none; 0: colour 0 too).
void abl_clut_copy_colours(int row, int first, int count, int semi_from);

// A hit spark on `at` (its place, and its facing): the screen-space sprite of spark size 0..7 from
// the module's spark set (palette 176 + the size's step, animation = size), mirrored when asked.
void abl_place_hit_spark(const ObjectHead* at, uint8_t size, uint8_t mirror);

// Shared draw routines.
// The screen flash on layer 1: two semi-transparent gouraud quads over the 320 x 240 screen, the
// top and bottom edges in the edge colour, the middle line (y 120) in the middle colour, between
// draw modes 53 (add) and 21.
void abl_draw_screen_flash(uint8_t edge_r, uint8_t edge_g, uint8_t edge_b, uint8_t middle_r, uint8_t middle_g,
                           uint8_t middle_b);
void abl_draw_glow_halo();
// A semi-transparent gouraud quad at the packet cursor, v projected under the current matrix
// (depths stored when asked), v0 and v1 in `near`, v2 and v3 in `far`; the caller links it.
PrimGouraudQuad* abl_project_gouraud_quad(const SVector (&v)[4], const uint8_t near[3], const uint8_t far[3],
                                          bool store_depth);
// The texels of one band column of a textured gouraud quad: u0..u1 across, v_top on its upper
// edge (v0, v1) and v_bottom on its lower one (v2, v3), with the colour table and page words.
void abl_set_band_texels(PrimGouraudTexturedQuad* q, uint8_t u0, uint8_t u1, uint8_t v_top, uint8_t v_bottom,
                         uint16_t clut, uint16_t page);
// Soft ground shadows on the ground plane of the current matrix, each after a subtractive draw
// mode (0x55) on `layer`: a fan of `segments` triangles (a full turn) of `radius` from grey
// `centre` to grey `rim`; the disc (64 triangles, one grey); the ring of 64 quads from `radius`
// in `grey` to 2 x `radius` in (1, 1, 1).
void abl_draw_shadow_fan(int segments, int radius, uint8_t centre, uint8_t rim, uint8_t layer);
void abl_053_draw_shadow(int radius, uint8_t grey, uint8_t layer);
void abl_draw_shadow_ring(int radius, uint8_t grey, uint8_t layer);
// A flat ring of `segments` quads in the ground plane of the current matrix, `step` angle units
// each from angle 0 (past a turn when segments x step passes 4096): vertices 0 and 1 the previous
// and the new point at `near_radius` in `near`, 2 and 3 at `far_radius` in `far`; depths stored,
// each committed to `layer`, no draw modes.
void abl_draw_ground_ring(int segments, int32_t step, int near_radius, const uint8_t near[3], int far_radius,
                          const uint8_t far[3], uint8_t layer);
// The dust square: a textured square standing on a corner, two cells across, on the ground of
// the current matrix (texels 0..32, 128..160 of the 4-bit page at (832, 256), colour table
// (0, 482)) in `grey`, after a draw mode `mode_word`; committed to `layer`, or with
// ABL_AT_ROW both linked at the current task's map row + 2.
constexpr int ABL_AT_ROW = -1;
void abl_dust_square_draw(uint8_t grey, uint16_t mode_word, int layer);
void abl_draw_screen_disc();
// Screen-space glows about the current object's screen point, semi-transparent, one full turn in
// `count` steps (points at (sin a, cos a) x radius), committed to `layer` or with ABL_AT_ROW linked
// at its map row + 2: a fan of triangles from `centre` to `rim` at `radius`, and a ring of quads
// from `inner` (colour `near`) to `outer` + (rand & outer_jitter) (colour `far`).
void abl_screen_fan(int count, int radius, AblRgb centre, AblRgb rim, int layer);
void abl_screen_ring(int count, int inner, int outer, int outer_jitter, AblRgb near, AblRgb far, int layer);
// The fan about a projected point instead, every vertex at its depth, committed to `layer`.
void abl_screen_fan_at(const VertXYZ& at, int count, int radius, AblRgb centre, AblRgb rim, uint8_t layer);
// A draw-mode packet with texture page word `word` linked at the map row of (x, z) + offset.
void abl_draw_mode_at_row(int32_t x, int32_t z, int row_offset, uint16_t word);
// A screen ray from (screen_x - counter, screen_y - timer) to (screen_x + counter, screen_y),
// white-black at the top and (r, g, b) at the bottom, after an additive mode, both at the task's
// map row.
void abl_draw_ray_quad(uint8_t r, uint8_t g, uint8_t b);
// A textured square of the glow texels (128..160, 32..64 of the page at (832, 256), colour table
// (32, 506)) with corners 2 x timer from the screen position, after a draw mode `mode_word`, at
// the task's map row + 2.
void abl_draw_glow_square(uint16_t mode_word, int blend, uint8_t r, uint8_t g, uint8_t b);
// The same square at `radius` from the screen position, texels (u, v) to (u + 32, v + 32), colour
// table word `clut`.
void abl_draw_screen_square(uint16_t mode_word, int radius, uint8_t u, uint8_t v, uint16_t clut, int blend, uint8_t r,
                            uint8_t g, uint8_t b);
// A fan of `count` triangles in the ground plane of the current matrix, rim points at
// (sin a, cos a) x radius for a = step x k, between draw modes `mode_word` and 21 on layer 5.
void abl_draw_ground_fan(int count, int32_t step, int radius, const uint8_t centre[3], const uint8_t rim[3],
                         uint16_t mode_word);
// 16 screen triangles about the screen position, 512 angle units apart (two turns), centre grey
// `centre`, rim (1, 1, 1) at `radius`, between draw modes 53 and 21 on layer 3.
void abl_draw_screen_fan(int radius, uint8_t centre);
// Four screen lines from the screen position at angles base + 1024 j, `length` long, from
// (r, g, b) to (1, 1, 1), between draw modes 53 and 21 on layer 3.
void abl_draw_screen_rays(int32_t base, int length, uint8_t r, uint8_t g, uint8_t b);
// A ring wall of 64 segments about the current matrix's origin: top point k (0..64) at radius
// tops[k][0] and height tops[k][1], angle 64 k (cos for x, sin for y); the bottom at radius 128 on
// the ground in (r, g, b), the top (1, 1, 1). Each segment's additive mode and quad are linked at
// the map row of the task's x and z both moved by 512 x its bottom point's x.
void abl_draw_ring_wall(const int16_t tops[65][2], uint8_t r, uint8_t g, uint8_t b);

// Name slot 0 takes the item's name (weapon 1, armour 2, accessory 3, any other an item).
void abl_set_item_name_string(uint8_t id, uint8_t category);
