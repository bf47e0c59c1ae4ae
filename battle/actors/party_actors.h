// The party's battle actors: the three PartyActor records as combatants 0..2. Each runs a state
// machine once per battle frame; the flow drives it only by writing the state byte and waits for
// it through the busy mask and the done flag.
//
// Head bytes as a party actor uses them in battle: the state byte is the head's mode, then the
// sub-state, the second and third sub-states; the hit or cast counter, the second counter and
// the last one-shot result are the head's timer, counter and owner bytes; the vertical speed,
// height step and gravity are the vertical velocity and the two work words after it.
#pragma once

#include <cstdint>

#include "field/objects/object_head.h"
#include "field/party/party_actor.h"

// States (the head's mode byte).
enum : uint8_t {
    MEMBER_START = 0,
    MEMBER_IDLE = 1,
    MEMBER_REST = 2,
    MEMBER_WAIT = 3,
    MEMBER_ATTACK = 4,
    MEMBER_ATTACK_HIT = 5,
    MEMBER_REACTION = 6,
    MEMBER_CAST = 7,
    MEMBER_RELEASE = 8,
    MEMBER_NOTHING = 9,
    MEMBER_OBSERVER = 10,
    MEMBER_CONDITION = 11,
    MEMBER_ITEM_USE = 12,
};

// Sub-states of the reaction.
enum : uint8_t {
    REACTION_BEGIN = 0,
    REACTION_HIT = 1,
    REACTION_EVADE = 3,
    REACTION_KNOCKOUT = 4,
    REACTION_ROUND_END = 5,
};

// Second sub-states of the knock-out.
enum : uint8_t {
    KNOCKOUT_DECIDE = 0,
    KNOCKOUT_RISE = 1,
    KNOCKOUT_DONE = 2,
    KNOCKOUT_ACCESSORY_1 = 3,
    KNOCKOUT_CHANGE_BACK = 4,
    KNOCKOUT_ARMOUR = 5,
    KNOCKOUT_ACCESSORY_2 = 6,
};

// Poses: facing + base.
enum : uint8_t {
    POSE_READY = 4,
    POSE_STRIKE = 8,
    POSE_ATTACK = 12,
    POSE_HURT = 16,
    POSE_GUARD = 20,
    POSE_WEAK = 24,
    POSE_DOWN = 28,
    POSE_VICTORY = 32,
    POSE_ITEM = 36,
    POSE_CAST_READY = 40,
    POSE_CAST = 44,
    POSE_IDLE_0800 = 48,
    POSE_HURT_0800 = 52,
    POSE_GENE = 56,  // also the leaping double's leap
    POSE_LEAP_RISE = 60,
    POSE_LEAP_DIVE = 64,
    POSE_LEAP_STRIKE = 68,
    POSE_OVERLAY = 80,
};

// Flag-word and condition-word bits of the party states.
enum : uint32_t {
    MEMBER_BERSERK = 0x1,      // flag word: the attack is the leaping double
    MEMBER_DRAGON_FORM = 0x2,  // flag word
    MEMBER_GENE_POSE = 0x4,    // flag word
    COND_POSE_LOOPS = 0x10,
    COND_POSE_ONCE = 0x20,
    COND_ANIMATION_HELD = 0x1000,
    COND_CHANGING_BACK = 0x2000,
};

// Rescue items.
constexpr uint8_t RESCUE_ACCESSORY = 24;
constexpr uint8_t RESCUE_ARMOUR = 67;

// The per-frame passes (declared in battle_flow.h as well).
void btl_party_actors_update();
void btl_party_actors_animate();

// The current member's animation step, looping or one-shot; a member held still (status 0x04,
// or without flag 0x10 during exclusive rounds) does not move and the answer is true.
bool btl_member_advance_animation();
bool btl_member_advance_animation_once();
void btl_member_pose();
void btl_member_hurt_pose();
// Back to rest: state 2, busy cleared; the queued kind goes unless a counter is pending.
void btl_member_ready();
void btl_member_state_hit();
void btl_member_state_release();

// Frames from the start of the attack pose to the hit, and of the cast pose to the release, of
// a character id or (in dragon form) of a dragon form; 0 past the tables.
uint8_t btl_member_hit_frame(uint8_t character_id, bool dragon_form, uint8_t form);
uint8_t btl_member_release_frame(uint8_t character_id, bool dragon_form, uint8_t form);
// Where effects start over a member (added to its screen position), by character id 0..10 and
// facing; (0, 0) past the table.
void btl_member_effect_offset(unsigned character_id, unsigned facing, int* x, int* y);
// Subtracted from the screen position for the observer's aura, by character id 0..10.
void btl_member_aura_offset(unsigned character_id, int* x, int* y);

// True while some member can still fight: present, not out, or getting up again.
bool btl_party_can_fight();

// The party actor behind g_current_object, or null.
PartyActor* btl_member_of(const ObjectHead* head);

// The battle's party actors as they were just before a dragon form was applied; the form's end
// restores the member from here.
extern PartyActor g_party_snapshot[PARTY_ACTOR_COUNT];
