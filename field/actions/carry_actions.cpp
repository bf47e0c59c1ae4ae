// The push (character 2), the shot (characters 1 and 8) and the throw (character 5): character
// actions of the leader, each built around an effect object that does the reaching out.
#include "field/actions/carry_actions.h"

#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "effects/effects.h"
#include "field/actions/party_action_routines.h"
#include "field/actors/field_actor.h"
#include "field/objects/animation.h"
#include "field/objects/effect_slots.h"
#include "field/objects/object_queries.h"
#include "field/party/movement.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"

namespace {

constexpr uint8_t PUSHING_CHARACTER = 2;
constexpr uint8_t PUSH_REQUEST = 1;
constexpr uint8_t PUSH_SPEED_INDEX = 2;   // with whole-cell steps: one cell in 16 frames
constexpr uint8_t ANIM_PUSH_POSE = 8;     // + facing
constexpr uint8_t ANIM_SWING = 66;        // + axis number
constexpr uint16_t THROW_RELEASE_POSITION = 10;  // the swing's fifth frame pair is showing
constexpr uint16_t SOUND_OWN = 256;       // + the member's slot in the composition
constexpr int16_t FOLLOWER_OVER_OBJECT = 512;
constexpr uint8_t NO_OBJECT = 255;

PartyActor& member() { return *g_party_member_current; }
ObjectHead& head() { return *g_current_object; }
uint8_t facing() { return head().facing & 7; }
int16_t height_units(const ObjectHead& o) { return static_cast<int16_t>(o.height >> 16); }
bool on_raised_floor() { return (member().party_flags & PARTY_ON_RAISED_FLOOR) != 0; }
void end_action() { member().walk.action = PARTY_ACTION_NONE; }
void play_own_sound() { sys_play_sound_effect(static_cast<uint16_t>(SOUND_OWN + head().model_id)); }

// Shots and throws leave along the map axes: a diagonal facing turns back by one.
void face_an_axis() {
    if (!(head().facing & 1)) head().facing = static_cast<uint8_t>((facing() + 7) & 7);
}
void select_swing() { fld_set_animation_if_new(static_cast<uint8_t>(ANIM_SWING + (facing() - 1) / 2)); }

// A free effect slot marked active with `kind` and nothing else: the object takes what it needs
// from the leader itself. Its index, or 255 when the pool is full.
uint8_t start_effect(uint8_t kind) {
    const uint8_t n = fld_find_free_effect();
    if (n < EFFECT_OBJECT_COUNT) {
        g_effect_objects[n].flags = OBJ_ACTIVE;
        g_effect_objects[n].slot = kind;
    }
    return n;
}
bool effect_active(uint8_t n) {
    return n < EFFECT_OBJECT_COUNT && (g_effect_objects[n].flags & OBJ_ACTIVE);
}

int followers() { return g_party_count < PARTY_ACTOR_COUNT ? g_party_count : PARTY_ACTOR_COUNT; }
bool follower_box_holds(int32_t x, int32_t z, int16_t height) {
    for (int i = 1; i < followers(); i++)
        if (fld_point_in_actor_box(x, z, height, 1, g_party_actors[i].head)) return true;
    return false;
}

}  // namespace

// ---- push ----

uint8_t fld_find_pushable_ahead() {
    const ObjectHead& o = head();
    if (member().character.character_id != PUSHING_CHARACTER || on_raised_floor()) return NO_OBJECT;
    const int32_t qx = o.x + g_facing_half_cells[facing()][0], qz = o.z + g_facing_half_cells[facing()][1];
    for (int i = 0; i < EFFECT_OBJECT_COUNT; i++) {
        const EffectObject& e = g_effect_objects[i];
        if (!(e.flags & OBJ_ACTIVE) || e.slot != EFFECT_BOULDER) continue;
        if (!fld_point_in_actor_box(qx, qz, height_units(o), 1, e)) continue;
        if (e.x == o.x || e.z == o.z) return static_cast<uint8_t>(i);
    }
    return NO_OBJECT;
}

bool fld_pushable_blocked_by_party(uint8_t object) {
    if (object >= EFFECT_OBJECT_COUNT) return false;
    const EffectObject& e = g_effect_objects[object];
    return follower_box_holds(e.x, e.z, static_cast<int16_t>(height_units(e) + FOLLOWER_OVER_OBJECT));
}

bool fld_push_dest_blocked_by_party(uint8_t object) {
    if (object >= EFFECT_OBJECT_COUNT) return false;
    const EffectObject& e = g_effect_objects[object];
    const uint8_t f = g_party_actors[0].head.facing & 7;
    return follower_box_holds(e.x + 2 * g_facing_half_cells[f][0], e.z + 2 * g_facing_half_cells[f][1], height_units(e));
}

void fld_push_start() {
    ObjectHead& o = head();
    const uint8_t e = fld_find_pushable_ahead();
    if (e == NO_OBJECT) {
        // Nothing to shove: the push only wakes whoever stands a whole cell ahead.
        const int32_t px = o.x + 2 * g_facing_half_cells[facing()][0], pz = o.z + 2 * g_facing_half_cells[facing()][1];
        if (!on_raised_floor()) {
            const uint8_t a = fld_find_actor_at_point(px, pz, 1);
            if (a != ACTOR_NONE) fld_set_hit_mark(a);
        }
        end_action();
        return;
    }
    if (fld_pushable_blocked_by_party(e) || fld_push_dest_blocked_by_party(e)) {
        end_action();
        return;
    }
    g_effect_objects[e].parameter = PUSH_REQUEST;
    play_own_sound();
    fld_set_animation_if_new(static_cast<uint8_t>(ANIM_PUSH_POSE + facing()));
    // The leader walks along with the object: a whole cell at its pace.
    member().state.script.speed_index = PUSH_SPEED_INDEX;
    g_player_flags |= PLAYER_WHOLE_CELL_STEPS;
    fld_step_current_actor();
    if (o.step_frames) o.step_frames--;
    fld_move_and_animate();
    member().walk.action = PARTY_ACTION_WALK;
    o.state = 1;
}

// One animation step a frame: the step frame's own, or a looping one when the step is over.
void fld_push_step() {
    ObjectHead& o = head();
    if (o.step_frames == 0) {
        fld_advance_animation();
        end_action();
        g_player_flags &= static_cast<uint16_t>(~PLAYER_WHOLE_CELL_STEPS);
        return;
    }
    o.step_frames--;
    fld_move_and_animate();
}

// ---- shot ----

void fld_shot_start() {
    face_an_axis();
    head().parameter = start_effect(EFFECT_LEADER_THROW);
    select_swing();
    play_own_sound();
    head().state = 1;
}

void fld_shot_wait() {
    fld_advance_animation();
    if (!effect_active(head().parameter)) end_action();
}

// ---- throw ----

void fld_throw_aim() {
    face_an_axis();
    fld_set_action_depth_bias();
    select_swing();
    head().state = 1;
}

void fld_throw_release() {
    ObjectHead& o = head();
    fld_advance_animation();
    if (o.sequence_position != THROW_RELEASE_POSITION) return;
    o.parameter = start_effect(EFFECT_LEADER_STRIKE);
    play_own_sound();
    o.behaviour_flags = 0;  // the thrown object sets it when it finds money
    o.state = 2;
}

void fld_throw_recover() {
    ObjectHead& o = head();
    if (o.behaviour_flags != 0) {
        // Money: the swing plays out, then the standing pose shows while the message is up.
        if (fld_advance_animation_once()) {
            fld_set_animation_if_new(facing());
            o.behaviour_flags = 0;
        }
        return;
    }
    if (!fld_advance_animation_once() || effect_active(o.parameter)) return;
    o.depth_bias = 0;
    end_action();
}
