// The moves that move-script commands start and other code calls directly: rides, jumps,
// slides, carrier and model points, and the two effect spawners.
#include <cstdlib>

#include "effects/effects.h"
#include "core/data/area_state.h"
#include "field/actors/actor_modes.h"
#include "field/map/area_tables.h"
#include "field/objects/effect_slots.h"
#include "field/objects/object_queries.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/script/move_script.h"
#include "field/script/move_script_internal.h"
#include "field/party/movement.h"
#include "field/objects/animation.h"
#include "field/objects/sprite_layer.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "platform/geometry.h"

// Starts and advances the moves that need more than a plain step: riding a carrier, jumping and
// sliding, and it also places model points and fills effect slots. Most of it works on
// g_current_object, so that object must be the owner of the state passed in. The jump and the
// slide are called again until they answer false. Both keep their stage in sub_sub_state, which
// has to be 0 before either starts.
constexpr uint8_t MODE_RIDE = 7;
constexpr uint8_t PARTY_STATE_RIDE = 1;
constexpr int32_t HALF_CELL = 0x8000;

static int32_t add_units(int32_t height, int32_t units) {
    return static_cast<int32_t>(static_cast<uint32_t>(height) + (static_cast<uint32_t>(units) << 16));
}

// Codes below 0x80 index the extra actors and give null past the end. With the top bit set, the
// low six bits number a model actor, so 0x83 asks for number 3; if there is none, the first extra
// actor stands in.
ObjectHead* fld_ride_carrier(uint8_t c) {
    if (!(c & 0x80)) return c < EXTRA_ACTOR_COUNT ? &g_extra_actors[c].head : nullptr;
    FieldActor* model = fld_nth_model_actor(c & 63);
    return model ? &model->head : &g_extra_actors[0].head;
}

// Answers null for an unknown area, an area without points or a number past its count, so callers
// must test the result.
static const AreaModelPoint* model_point(uint8_t n) {
    const AreaRecord* r = g_area_number < AREA_COUNT ? g_area_records[g_area_number] : nullptr;
    if (!r || !r->model_points || n >= r->model_point_count) return nullptr;
    return &r->model_points[n];
}

// The vector goes in as x, z, height, so in the result y is the map z and z the height. The matrix
// is pushed and popped so that the caller's one survives.
static void rotate_point(const AreaModelPoint& p, int32_t angle_x, int32_t angle_z, int32_t yaw, LVector* out) {
    plat_geo_push_matrix();
    Matrix m{};
    const SVector angles{static_cast<int16_t>(angle_x), static_cast<int16_t>(angle_z), static_cast<int16_t>(yaw), 0};
    plat_geo_rotation_xyz(&angles, &m);
    plat_geo_set_rotation(&m);
    plat_geo_set_translation_current(&m);
    const SVector v{p.x, p.z, p.height, 0};
    plat_geo_rotate_translate(&v, out);
    plat_geo_pop_matrix();
}

// Point coordinates are 128 to a cell, so a rotated x of 64 times 512 is 0x8000, half a cell.
// Height runs the other way and doubles: a rotated z of 10 lies 20 units lower. The height is
// returned in whole units, and on false the outputs are not written.
bool fld_carrier_point_world(uint8_t c, uint8_t n, int32_t* x, int32_t* z, int32_t* height) {
    const ObjectHead* carrier = fld_ride_carrier(c);
    const AreaModelPoint* p = model_point(n);
    if (!carrier || !p) return false;
    LVector r{};
    rotate_point(*p, carrier->angle_x, carrier->angle_z, carrier->yaw, &r);
    *x = fld_wrap_add(carrier->x, r.x * 512);
    *z = fld_wrap_add(carrier->z, r.y * 512);
    *height = (carrier->height >> 16) - 2 * r.z;
    return true;
}

// Gives the offset from the current object, turned with it, without adding its position. A missing
// point or object gives three zeros.
void fld_model_point_world(int32_t out[3], uint8_t n) {
    out[0] = out[1] = out[2] = 0;
    const AreaModelPoint* p = model_point(n);
    const ObjectHead* o = g_current_object;
    if (!p || !o) return;
    LVector r{};
    rotate_point(*p, o->angle_x, o->angle_z, o->yaw, &r);
    out[0] = r.x * 512;
    out[1] = r.y * 512;
    out[2] = -2 * r.z;
}

// A state belongs to the party when it is the very one inside a party actor, so the addresses are
// compared and not the contents.
static bool is_party_state(const MoveScriptState* s) {
    for (const PartyActor& p : g_party_actors) {
        if (s == &p.state.script) return true;
    }
    return false;
}

void fld_detach_rider() {
    ObjectHead* o = g_current_object;
    o->draw_flags &= static_cast<uint8_t>(~DRAW_RIDING);
}

void fld_attach_rider(MoveScriptState* state, int8_t frames) {
    ObjectHead* o = g_current_object;
    const uint8_t c = static_cast<uint8_t>(o->carrier);
    int32_t x, z, h;
    // Party actors may ride extra actors alone, so codes with the top bit set are refused for them
    // as well.
    if ((is_party_state(state) && c >= EXTRA_ACTOR_COUNT) ||
        !fld_carrier_point_world(c, static_cast<uint8_t>(o->carrier_offset), &x, &z, &h)) {
        // No carrier by that code: the rider gets off instead of reading past the carriers.
        fld_detach_rider();
        return;
    }
    // Zero or negative counts become 1, since the height change is divided by it. Rising from 32
    // to 48 units in 8 frames gives 2 units a frame.
    const int32_t t = frames < 1 ? 1 : frames;
    fld_begin_move_to_point(x, z, t, state);
    o->vertical_velocity = static_cast<int32_t>((static_cast<int64_t>(h) * 65536 - o->height) / t);
}

void fld_set_actor_move_mode(MoveScriptState* state, int8_t m, uint8_t c, uint8_t o, int8_t t) {
    ObjectHead* obj = g_current_object;
    const bool party = is_party_state(state);
    // Party actors keep their mode in another byte than the rest, and riding has another number
    // there. For a party actor any mode but the ride becomes 0.
    uint8_t& mode = party ? obj->state : obj->mode;
    const uint8_t riding = party ? PARTY_STATE_RIDE : MODE_RIDE;
    // Kept for a refused carrier. A ride in progress is not worth restoring, as the rider has
    // already been detached, so it counts as 0.
    const uint8_t before = mode == riding ? 0 : mode;
    if (mode == riding) fld_detach_rider();
    if (m != MODE_RIDE) {
        mode = party ? 0 : static_cast<uint8_t>(m);
        return;
    }
    mode = riding;
    obj->carrier = c;
    obj->carrier_offset = o;
    // Skips the three ride operands. This comes before the carrier check so that a refused ride
    // doesn't leave the script reading them as commands; direct callers get their counter moved
    // too.
    state->program_counter = static_cast<uint16_t>(state->program_counter + 3);
    const bool bad_carrier = party ? c >= EXTRA_ACTOR_COUNT : (!(c & 0x80) && c >= EXTRA_ACTOR_COUNT);
    if (bad_carrier) {
        // A carrier code past the extra actors names nothing to ride: the rider gets off.
        fld_detach_rider();
        mode = before;
        return;
    }
    // With speed index 0 the ride mode and carrier are set, but no move towards the point is
    // started.
    if (state->speed_index != 0) {
        fld_attach_rider(state, t);
        state->steps_left = 1;
    }
}

// The jump (a state machine in the fourth state byte): 0 idle, 1 in the air, 2 the view actor,
// 3 landing.
enum : uint8_t { JUMP_IDLE, JUMP_AIR, JUMP_VIEW, JUMP_LANDING };

// Back to idle, so that the next call starts a new jump; the false tells the caller this one is
// over.
static bool jump_end(ObjectHead& o) {
    o.sub_sub_state = JUMP_IDLE;
    return false;
}

// Vertical velocity has 8 fraction bits, and the height moves before g is added. A start of 8
// (2048) with g = -128 rises 8, 7, 7, then 6 units.
static void jump_fall(ObjectHead& o, int16_t g) {
    o.height = add_units(o.height, o.vertical_velocity >> 8);
    fld_wrap_add_to(o.vertical_velocity, g);
}

bool fld_run_jump_routine(MoveScriptState* state, int8_t dx, int8_t dz, int16_t vh, int16_t g, uint8_t anim,
                          uint8_t flags) {
    ObjectHead& o = *g_current_object;
    const bool view = &o == &g_view_actor.head;
    const int speed = fld_step_length(state->speed_index);
    // Calls needed per half cell: 4 at speed 4, and at least 1 for speeds above 16.
    const int per_half = speed > 0 ? (16 / speed > 0 ? 16 / speed : 1) : 0;
    switch (o.sub_sub_state) {
    case JUMP_IDLE: {
        if (speed == 0) return false;
        const int n = std::abs(dx) > std::abs(dz) ? std::abs(dx) : std::abs(dz);
        // One less than the number of half cells, because half_mark already counts out the first.
        state->steps_left = static_cast<uint8_t>(n ? n - 1 : 0);
        o.half_mark = static_cast<uint8_t>(per_half);
        o.vertical_velocity = vh * 256;
        if (view) {
            // The view's target jumps to the end at once and the scrolling catches up. Speed 4
            // gives scroll speed 32, which at 128 / 32 is the same 4 frames per half cell.
            fld_wrap_add_to(g_view_target_x, dx * HALF_CELL);
            fld_wrap_add_to(g_view_target_z, dz * HALF_CELL);
            g_view_scroll_speed = static_cast<int16_t>(speed * 8);
            g_view_height_step = 0;
            o.sub_sub_state = JUMP_VIEW;
            return true;
        }
        if (n == 0) {
            o.velocity_x = o.velocity_z = 0;
        } else {
            // Both axes share n, so they arrive together. For dx 4, dz 2 and 4 calls per half
            // cell, x gains 0x2000 and z 0x1000 on each of 16 calls.
            o.velocity_x = dx * HALF_CELL / (n * per_half);
            o.velocity_z = dz * HALF_CELL / (n * per_half);
        }
        o.sub_sub_state = JUMP_AIR;
        return true;
    }
    case JUMP_AIR: {
        fld_wrap_add_to(o.x, o.velocity_x);
        fld_wrap_add_to(o.z, o.velocity_z);
        const int32_t before = o.vertical_velocity;
        jump_fall(o, g);
        const int32_t ground = fld_ground_height(o.x, o.z);
        if ((o.height >> 16) < ground) {
            o.height = static_cast<int32_t>(static_cast<uint32_t>(ground) << 16);
            // Flag 2 ends the jump on first touching the ground; without it the object goes on
            // over the ground for the full distance.
            if (flags & 2) return jump_end(o);
        }
        // True on the call where rising turns to falling, which is when the second animation
        // starts. 255 means no change of animation.
        if (before >= 0 && o.vertical_velocity < 1 && anim < 255) {
            if (o.kind != 6) o.variant = flags & 1;
            fld_set_animation(anim);
        }
        if (o.half_mark > 0) o.half_mark--;
        if (o.half_mark == 0) {
            if (state->steps_left > 0) {
                state->steps_left--;
                o.half_mark = static_cast<uint8_t>(per_half);
            } else {
                // Velocity was rounded by division, so the sum can fall short: 0x8000 over 3 calls
                // is 10922 each, 2 too little. Snapping removes that before the fall straight
                // down.
                fld_snap_to_half_cell();
                o.velocity_x = o.velocity_z = 0;
                o.sub_sub_state = JUMP_LANDING;
            }
        }
        return true;
    }
    case JUMP_VIEW: {
        jump_fall(o, g);
        fld_set_view_height(o.height >> 16);
        if (o.half_mark > 0) o.half_mark--;
        const int32_t ground = fld_ground_height(g_view_target_x, g_view_target_z);
        if (o.vertical_velocity < 0 && (o.height >> 16) < ground) {
            o.height = static_cast<int32_t>(static_cast<uint32_t>(ground) << 16);
            fld_set_view_height(ground);
            if (flags & 2) return jump_end(o);
        }
        if (o.half_mark == 0) {
            if (state->steps_left > 0) {
                o.half_mark = static_cast<uint8_t>(per_half);
                state->steps_left--;
            } else if ((o.height >> 16) > ground) {
                // The distance is covered but the view is still above the ground: a mark of 1
                // makes the next call test again.
                o.half_mark = 1;
            } else {
                o.x = g_view_target_x;
                o.z = g_view_target_z;
                o.height = static_cast<int32_t>(static_cast<uint32_t>(ground) << 16);
                fld_set_view_height(ground);
                return jump_end(o);
            }
        }
        return true;
    }
    case JUMP_LANDING: {
        jump_fall(o, g);
        const int32_t ground = fld_ground_height(o.x, o.z);
        if (ground > (o.height >> 16)) {
            o.height = static_cast<int32_t>(static_cast<uint32_t>(ground) << 16);
            return jump_end(o);
        }
        return true;
    }
    default: return jump_end(o);
    }
}

// The slide keeps its target in the carrier offset and work words while it runs (the fourth
// state byte 1); its velocity is the object's own.
bool fld_slide_step(MoveScriptState* state, uint8_t a, uint8_t d) {
    ObjectHead& o = *g_current_object;
    const uint8_t f = o.facing & 7;
    const int speed = fld_step_length(state->speed_index);
    if (speed == 0) return false;
    const int32_t full_x = g_facing_steps[f][0] * speed, full_z = g_facing_steps[f][1] * speed;
    // A shift of 32 or more is undefined for these values, so it is capped. A full speed of 0x2000
    // with d = 3 changes by 0x400 a call, 8 calls between standing and full speed.
    const int shift = d < 31 ? d : 31;
    const int32_t acc_x = (a ? 1 : -1) * (full_x >> shift), acc_z = (a ? 1 : -1) * (full_z >> shift);
    // Setup happens on the first call, which also makes the first move. A nonzero a starts from
    // rest and speeds up; 0 starts at full speed and slows down.
    if (o.sub_sub_state == 0) {
        o.carrier_offset = fld_wrap_add(o.x, g_facing_steps[f][0] * 2 * d);
        o.work_word = fld_wrap_add(o.z, g_facing_steps[f][1] * 2 * d);
        o.velocity_x = a ? 0 : full_x;
        o.velocity_z = a ? 0 : full_z;
        o.sub_sub_state = 1;
    }
    const int32_t before_x = o.x, before_z = o.z;
    fld_wrap_add_to(o.x, o.velocity_x);
    fld_wrap_add_to(o.z, o.velocity_z);
    fld_wrap_add_to(o.velocity_x, acc_x);
    fld_wrap_add_to(o.velocity_z, acc_z);
    if (o.kind == ACTOR_KIND_MODEL) {
        // A sliding model leans again at every half cell it crosses.
        ScriptCall c{};
        fld_script_owner(c, state);
        if (c.actor && &c.actor->head == &o) {
            fld_advance_model_turn(c.actor);
            // Bits from 15 up number the half cell, so the XOR is nonzero there when the move
            // crossed an edge, as from 0x7F00 to 0x8100.
            if ((before_x ^ o.x) >> 15 || (before_z ^ o.z) >> 15) fld_start_model_turn(c.actor, f);
        }
    }
    const int32_t tx = o.carrier_offset, tz = o.work_word;
    // Which side counts as past the target depends on the direction of travel. An axis without
    // movement counts as reached, so it can't keep the slide running.
    const bool reached_x = full_x > 0 ? o.x >= tx : full_x < 0 ? o.x <= tx : true;
    const bool reached_z = full_z > 0 ? o.z >= tz : full_z < 0 ? o.z <= tz : true;
    // A slowing slide whose speed runs out short of the target would turn back for ever: it
    // ends on the target as well.
    const bool stalled = (full_x > 0 && o.velocity_x <= 0) || (full_x < 0 && o.velocity_x >= 0) ||
                         (full_z > 0 && o.velocity_z <= 0) || (full_z < 0 && o.velocity_z >= 0);
    if (!(reached_x && reached_z) && !(stalled && !a)) return true;
    // Landing on the exact target removes the overshoot. Velocity is left at full speed after both
    // kinds of slide, even one that had slowed down.
    o.x = tx;
    o.z = tz;
    o.velocity_x = full_x;
    o.velocity_z = full_z;
    o.sub_sub_state = 0;
    return false;
}

// Answers the slot number, or 255 when no slot is free. The state bytes are zeroed so that the
// effect begins at its first stage, and the position is a screen position.
uint8_t fld_spawn_effect(uint8_t type, int8_t a, int8_t b, uint16_t c, uint16_t d) {
    const uint8_t n = fld_find_free_effect();
    if (n >= EFFECT_OBJECT_COUNT) return 255;
    EffectObject& e = g_effect_objects[n];
    e.flags = OBJ_ACTIVE;
    e.mode = e.state = e.sub_state = e.sub_sub_state = 0;
    e.slot = 6;
    e.kind = type;
    e.velocity_x = a;
    e.velocity_z = b;
    e.screen_x = static_cast<int16_t>(c);
    e.screen_y = static_cast<int16_t>(d);
    return n;
}

// Works like fld_spawn_effect but places the effect on the map. h is the full height with its 16
// fraction bits, not whole units.
uint8_t fld_spawn_effect_kind25(uint8_t type, int8_t a, int8_t b, int32_t x, int32_t z, int32_t h) {
    const uint8_t n = fld_find_free_effect();
    if (n >= EFFECT_OBJECT_COUNT) return 255;
    EffectObject& e = g_effect_objects[n];
    e.flags = OBJ_ACTIVE;
    e.mode = e.state = e.sub_state = e.sub_sub_state = 0;
    e.slot = 25;
    e.kind = type;
    e.velocity_x = a;
    e.velocity_z = b;
    e.x = x;
    e.z = z;
    e.height = h;
    return n;
}
