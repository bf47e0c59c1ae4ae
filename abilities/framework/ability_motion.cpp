// Placing, moving and projecting the current task, the proximity tests and the two matrices.
#include "abilities/ability_framework.h"

#include <cstdint>
#include <cstdlib>

#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "field/actors/view.h"
#include "platform/geometry.h"

static ObjectHead& cur() { return *g_current_object; }

// The point of a position in projection units: the height is the high half, halved.
static SVector projection_point(int32_t x, int32_t z, int16_t height) {
    // Stored x and z drop nine bits and are centred on 16384, so an x of 0x800000 comes out as 0.
    // The height is negated, so a higher point gets a smaller third component.
    return SVector{static_cast<int16_t>((x >> 9) - 16384), static_cast<int16_t>((z >> 9) - 16384),
                   static_cast<int16_t>(-(height / 2)), 0};
}

// Everybody leaves the task where it is; otherwise it goes to the mean of the combatants the
// code means, the same ones the hit marks: one combatant, or a group's present members.
void abl_centre_current_on_targets() {
    if ((g_battle_target & TARGET_EVERYBODY) == TARGET_EVERYBODY) return;
    const BattleTargets t = btl_target_combatants(g_battle_target);
    int64_t sx = 0, sz = 0, sh = 0;
    for (int i = 0; i < t.count; i++) {
        const ObjectHead* h = btl_combatant_head(t.ids[i]);
        sx += h->x >> 9;
        sz += h->z >> 9;
        sh += h->height;
    }
    // With nobody meant the task stays where it was.
    if (t.count == 0) return;
    const int n = t.count;
    ObjectHead& o = cur();
    // The mean is taken after the shift, so the low nine bits of x and z are lost: 0x10000 and
    // 0x20000 count as 128 and 256, and their mean of 192 goes back as 0x18000.
    o.x = static_cast<int32_t>(static_cast<uint32_t>(sx / n) << 9);
    o.z = static_cast<int32_t>(static_cast<uint32_t>(sz / n) << 9);
    o.height = static_cast<int32_t>(sh / n);
}

// The difference is ordered x, z, height, so n.y moves z and n.z moves the height. The step is not
// cut to the distance left, so a near target can be passed and callers need an arrival test.
static void move_by_difference(const LVector& d, int16_t speed) {
    SVector n = {};
    plat_geo_normalize_sv(&d, &n);
    ObjectHead& o = cur();
    // With a component of 4096 and speed 10, x moves 5120, which is ten projection units; the
    // height's high half would move 20, which its halving also makes ten.
    o.x += (n.x * speed) >> 3;
    o.z += (n.y * speed) >> 3;
    // Heights are compared and moved in their high half (the world height).
    o.height += static_cast<int32_t>(static_cast<uint32_t>((n.z * speed) >> 11) << 16);
}

static int32_t world_height(int32_t height) { return static_cast<int16_t>(height >> 16); }

void abl_move_toward_object(ObjectHead* target, int16_t speed) {
    if (!target) return;
    ObjectHead& o = cur();
    const LVector d = {(target->x - o.x) >> 9, (target->z - o.z) >> 9,
                       (world_height(target->height) - world_height(o.height)) >> 1};
    // A zero difference stays zero: the task is already there.
    if (d.x == 0 && d.y == 0 && d.z == 0) return;
    move_by_difference(d, speed);
}

// The point is given in projection units, already shifted and centred, with its height halved but
// not negated.
void abl_move_toward_point(int32_t px, int32_t pz, int32_t ph, int16_t speed) {
    ObjectHead& o = cur();
    const LVector d = {px - ((o.x >> 9) - 16384), pz - ((o.z >> 9) - 16384), ph - (world_height(o.height) >> 1)};
    if (d.x == 0 && d.y == 0 && d.z == 0) return;
    move_by_difference(d, speed);
}

// A full turn is 4096. The angle is measured from the x axis, cosine on x and sine on z, while
// abl_bounce_step and abl_home_in swap the two, so the returned angle does not fit their headings.
// With no target, angle_offset is the heading itself.
int32_t abl_move_by_angle_to_object(ObjectHead* target, int32_t speed, int32_t angle_offset) {
    ObjectHead& o = cur();
    int32_t angle = angle_offset;
    if (target)
        angle += plat_geo_atan2(static_cast<float>(target->z - o.z), static_cast<float>(target->x - o.x));
    angle &= 0xFFF;
    o.x += (plat_geo_cos(angle) * speed) >> 12;
    o.z += (plat_geo_sin(angle) * speed) >> 12;
    return angle;
}

void abl_project_point(int32_t x, int32_t z, int32_t pos_h, int16_t* screen_x, int16_t* screen_y) {
    const SVector v = projection_point(x, z, static_cast<int16_t>(pos_h >> 16));
    float xy[2] = {};
    int32_t dq = 0;
    plat_geo_project(&v, xy, &dq);
    *screen_x = static_cast<int16_t>(xy[0]);
    *screen_y = static_cast<int16_t>(xy[1]);
}

void abl_project_current() {
    ObjectHead& o = cur();
    abl_project_point(o.x, o.z, o.height, &o.screen_x, &o.screen_y);
}

void abl_place_at(const ObjectHead* record, bool facing) {
    if (!record) return;
    ObjectHead& o = cur();
    if (facing) o.facing = record->facing;
    o.x = record->x;
    o.z = record->z;
    o.height = record->height;
}

void abl_set_turned_velocity(int32_t vx, int32_t vz) {
    ObjectHead& o = cur();
    o.velocity_x = vx;
    o.velocity_z = vz;
    btl_rotate_by_facing(&o);
}

void abl_place_ahead_of(const ObjectHead* record, int32_t vx, int32_t vz, int32_t raise) {
    if (!record) return;
    ObjectHead& o = cur();
    // The facing is copied first because abl_set_turned_velocity turns the offset by the task's
    // own facing. The turned offset stays in the velocity fields afterwards.
    o.facing = record->facing;
    abl_set_turned_velocity(vx, vz);
    o.x = record->x + o.velocity_x;
    o.z = record->z + o.velocity_z;
    o.height = record->height + raise;
}

void abl_vertical_step() {
    ObjectHead& o = cur();
    o.vertical_velocity += o.work_word;
    o.height += static_cast<int32_t>(static_cast<uint32_t>(o.vertical_velocity) << 16);
}

// velocity_x holds a heading here, not a speed. From 64 and -8 the vertical steps run 56, 48 and
// so on: the height peaks 224 up after seven steps, is back level after fifteen and ends 64 below
// after sixteen. abl_bounce_step does not count the timer, so the caller must.
void abl_bounce_start() {
    ObjectHead& o = cur();
    if (g_battle_task_owner)
        o.velocity_x = plat_geo_atan2(static_cast<float>(g_battle_task_owner->x - o.x),
                                      static_cast<float>(g_battle_task_owner->z - o.z));
    o.vertical_velocity = 64;
    o.work_word = -8;
    task_timer(o) = 16;
}

void abl_bounce_step() {
    ObjectHead& o = cur();
    o.x += 2 * plat_geo_sin(o.velocity_x);
    o.z += 2 * plat_geo_cos(o.velocity_x);
    abl_vertical_step();
}

void abl_move_toward_record(const ObjectHead* record, int16_t raise, int16_t speed) {
    if (!record) return;
    // The raise is added before the halving, so it is in world height units: 40 lifts the aim by
    // 20 projection units.
    abl_move_toward_point((record->x >> 9) - 16384, (record->z >> 9) - 16384,
                          (world_height(record->height) + raise) >> 1, speed);
}

void abl_place_round_owner(int32_t angle, int32_t radius) {
    const ObjectHead* owner = g_battle_task_owner;
    if (!owner) return;
    ObjectHead& o = cur();
    o.x = owner->x + plat_geo_sin(angle) * radius;
    o.z = owner->z + plat_geo_cos(angle) * radius;
}

// n is the full width. Adding half and comparing unsigned tests both sides at once: for 0x8000,
// -16384 gives 0 and 16384 gives 32768, both inside, while -16385 wraps to a huge value and fails.
static bool in_window(int32_t d, uint32_t n) {
    return static_cast<uint32_t>(d) + (n >> 1) <= n;
}

static bool height_in_window(int32_t height, int32_t other, uint32_t n) {
    // World heights count two to a projection unit, so half the width becomes n >> 9: 0x8000
    // allows 64 either way, the same 32 projection units as on x and z. The mask turns a negative
    // result into a large one, which fails.
    const uint32_t d = static_cast<uint32_t>((n >> 9) + (height >> 16) - (other >> 16)) & 0xFFFF;
    return d <= (n >> 8);
}

bool abl_object_in_cube(ObjectHead* other, uint32_t n) {
    if (!other) return false;
    const ObjectHead& o = cur();
    return in_window(o.x - other->x, n) && in_window(o.z - other->z, n) &&
           height_in_window(o.height, other->height, n);
}

bool abl_current_in_square_of_object(ObjectHead* other, uint32_t n) {
    if (!other) return false;
    const ObjectHead& o = cur();
    return in_window(o.x - other->x, n) && in_window(o.z - other->z, n);
}

bool abl_current_near_point_3d(int32_t px, int32_t pz, int32_t ph, uint32_t n) {
    const ObjectHead& o = cur();
    return in_window(o.x - px, n) && in_window(o.z - pz, n) && height_in_window(o.height, ph, n);
}

bool abl_current_near_point_2d(int32_t px, int32_t pz, uint32_t n) {
    const ObjectHead& o = cur();
    return in_window(o.x - px, n) && in_window(o.z - pz, n);
}

bool abl_within_radius_of(const ObjectHead* record) {
    if (!record) return false;
    const ObjectHead& o = cur();
    const int64_t dx = (record->x >> 9) - (o.x >> 9), dz = (record->z >> 9) - (o.z >> 9);
    // The radius is in projection units and must be in g_effect_work[0] before the call. Height is
    // ignored and the edge counts as inside: gaps of 30 and 40 pass a radius of 50.
    const int64_t r = g_effect_work[0];
    return dx * dx + dz * dz <= r * r;
}

bool abl_heading_overshot(int32_t old_heading, int32_t new_heading, int32_t low, int32_t high) {
    // Passing a target swings the heading by about 2048. The difference needs no folding at the
    // wrap while low and high add up to 4096, as in abl_home_in: 0xFF0 to 0x010 gives 4064,
    // outside just as 32 would be.
    const int32_t d = std::abs((old_heading & 0xFFF) - (new_heading & 0xFFF));
    return d > low && d < high;
}

bool abl_home_in(int16_t raise, int16_t speed) {
    ObjectHead& o = cur();
    ObjectHead* target = abl_aim_record();
    abl_move_toward_record(target, raise, speed);
    // The last call's heading is kept before the new one, taken after the move, replaces it. On
    // the first call the old heading is whatever velocity_x held, so it has to be set beforehand.
    o.velocity_z = o.velocity_x;
    if (target) o.velocity_x = plat_geo_atan2(static_cast<float>(target->x - o.x), static_cast<float>(target->z - o.z));
    return abl_current_in_square_of_object(target, 0x8000) || abl_heading_overshot(o.velocity_z, o.velocity_x, 1536, 2560);
}

// Push, then the view rotation (times `roll`) with the translation of the point.
static void set_matrix_at(int32_t x, int32_t z, int16_t height, const Matrix* roll) {
    // Nothing here pops, so each call leaves one matrix on the stack for the caller to pop after
    // drawing.
    plat_geo_push_matrix();
    const SVector point = projection_point(x, z, height);
    LVector t = {};
    // The point goes through the matrix still in force, so this must come before the set calls
    // below.
    plat_geo_rotate_translate(&point, &t);
    Matrix m = g_view_matrix;
    if (roll) plat_geo_mul_matrix(&g_view_matrix, roll, &m);
    // This follows the multiplication because that writes m. The roll therefore turns the drawing
    // about its own point without moving the point.
    plat_geo_set_translation(&m, &t);
    plat_geo_set_rotation(&m);
    plat_geo_set_translation_current(&m);
}

void abl_set_current_matrix() {
    const ObjectHead& o = cur();
    set_matrix_at(o.x, o.z, static_cast<int16_t>(o.height >> 16), nullptr);
}

void abl_set_current_matrix_at_height(int16_t height) {
    const ObjectHead& o = cur();
    set_matrix_at(o.x, o.z, height, nullptr);
}

void abl_set_current_matrix_owner_height() {
    const ObjectHead& o = cur();
    const ObjectHead* owner = g_battle_task_owner ? g_battle_task_owner : &o;
    set_matrix_at(o.x, o.z, static_cast<int16_t>(owner->height >> 16), nullptr);
}

void abl_set_owner_matrix() {
    const ObjectHead& o = cur();
    const ObjectHead& at = g_battle_task_owner ? *g_battle_task_owner : o;
    // Thirty-two counts of 128 make one full turn of 4096: count 0 gives -256 and count 2 gives 0.
    // The counter is the task's own even when the place is the owner's.
    const SVector angles = {0, 0, static_cast<int16_t>(((task_counter(const_cast<ObjectHead&>(o)) & 31) - 2) * 128), 0};
    Matrix roll = {};
    plat_geo_rotation_xyz(&angles, &roll);
    set_matrix_at(at.x, at.z, static_cast<int16_t>((at.height >> 16) + 512), &roll);
}

static void set_turned_matrix(int16_t turn) {
    const ObjectHead& o = cur();
    const SVector angles = {0, 0, turn, 0};
    Matrix turned = {};
    plat_geo_rotation_xyz(&angles, &turned);
    set_matrix_at(o.x, o.z, static_cast<int16_t>(o.height >> 16), &turned);
}

void abl_set_current_matrix_by_facing() { set_turned_matrix((cur().facing & 1) ? 1024 : 0); }

void abl_set_current_matrix_yaw45() { set_turned_matrix(512); }

void abl_set_current_matrix_turned(int16_t ax, int16_t ay, int16_t az, int16_t raise) {
    const ObjectHead& o = cur();
    const int32_t raised = static_cast<int32_t>(static_cast<uint32_t>(o.height) + (static_cast<uint32_t>(raise) << 16));
    abl_set_matrix_at(o.x, o.z, raised, ax, ay, az);
}

// pos_h is a full stored height, whereas abl_set_current_matrix_at_height takes the high half
// alone.
void abl_set_matrix_at(int32_t x, int32_t z, int32_t pos_h, int16_t ax, int16_t ay, int16_t az) {
    const SVector angles = {ax, ay, az, 0};
    Matrix turned = {};
    plat_geo_rotation_xyz(&angles, &turned);
    set_matrix_at(x, z, static_cast<int16_t>(pos_h >> 16), &turned);
}
