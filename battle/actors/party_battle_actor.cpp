// The party actors' passes, their poses and the states of rest, waiting, attack, cast, release,
// observing, conditions and item use. The reaction state is in party_actor_states.cpp.
#include "battle/actors/party_actors.h"

#include "battle/actors/enemy_records.h"
#include "battle/actors/sprite_tasks.h"
#include "battle/flow/battle_flow.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/ability_record.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/data/data_files.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/objects/animation.h"
#include "field/objects/sprite_layer.h"
#include "field/party/party_actor.h"
#include "field/party/encounter_setup.h"
#include "platform/dispatch.h"
#include "platform/random.h"

// Hit frame of the attack, by character id, and by dragon form.
static const uint8_t k_hit_frames[12] = {13, 38, 25, 10, 10, 4, 35, 18, 11, 10, 32, 0};
// Indexed by dragon form, 0 to 24. The value loads a byte counter that is lowered before it is
// tested, so a 0 stands for 256 frames and not for an immediate hit.
static const uint8_t k_form_hit_frames[25] = {33, 22, 16, 19, 18, 22, 33, 18, 18, 33, 0, 8, 16,
                                              19, 17, 13, 13, 17, 17, 0,  0, 15, 15, 12, 12};
// Release frame of the cast, by character id, and by dragon form.
static const uint8_t k_release_frames[12] = {9, 25, 17, 11, 24, 1, 48, 3, 37, 0, 33, 0};
static const uint8_t k_form_release_frames[25] = {33, 22, 20, 31, 3, 22, 33, 3, 3, 33, 0, 22, 20,
                                                  31, 13, 23, 23, 17, 17, 0, 0, 48, 48, 18, 18};
// Effect start point over a member, (x, y) by character id and facing.
static const int8_t k_effect_offsets[11][4][2] = {
    {{4, -16}, {-4, -16}, {-4, -16}, {4, -16}},  {{0, -16}, {0, -16}, {0, -12}, {0, -12}},
    {{0, -25}, {0, -25}, {0, -25}, {0, -25}},    {{0, -16}, {0, -16}, {4, -16}, {-4, -16}},
    {{0, -30}, {0, -30}, {0, -30}, {0, -30}},    {{4, -16}, {-4, -16}, {4, -16}, {-4, -16}},
    {{4, -6}, {0, -6}, {0, -6}, {0, -6}},        {{-8, -20}, {8, -20}, {-2, -12}, {2, -12}},
    {{4, -22}, {-4, -22}, {0, -22}, {0, -22}},   {{4, -16}, {0, -16}, {0, -16}, {0, -16}},
    {{0, -18}, {0, -18}, {0, -18}, {0, -18}},
};
// The observer's aura offset, (x, y) by character id.
static const uint8_t k_aura_offsets[11][2] = {{3, 30}, {3, 30}, {8, 50}, {3, 30}, {3, 50}, {3, 50},
                                              {3, 30}, {3, 50}, {3, 44}, {3, 30}, {3, 30}};

// The bound comes from the array's own type, so a table can grow without a change here; an index
// past its end gives 0.
template <size_t N>
static uint8_t entry(const uint8_t (&table)[N], unsigned i) { return i < N ? table[i] : 0; }

uint8_t btl_member_hit_frame(uint8_t character_id, bool dragon_form, uint8_t form) {
    return dragon_form ? entry(k_form_hit_frames, form) : entry(k_hit_frames, character_id);
}

uint8_t btl_member_release_frame(uint8_t character_id, bool dragon_form, uint8_t form) {
    return dragon_form ? entry(k_form_release_frames, form) : entry(k_release_frames, character_id);
}

// Both values are zeroed first, so an unknown character still leaves a defined offset. Character 7
// with facing 0 gets (-8, -20).
void btl_member_effect_offset(unsigned character_id, unsigned facing, int* x, int* y) {
    *x = *y = 0;
    if (character_id >= 11) return;
    *x = k_effect_offsets[character_id][facing & 3][0];
    *y = k_effect_offsets[character_id][facing & 3][1];
}

void btl_member_aura_offset(unsigned character_id, int* x, int* y) {
    *x = *y = 0;
    if (character_id >= 11) return;
    *x = k_aura_offsets[character_id][0];
    *y = k_aura_offsets[character_id][1];
}

// Compares addresses, not contents: a copy of a member's head, such as the berserk double's, gives
// null.
PartyActor* btl_member_of(const ObjectHead* head) {
    for (PartyActor& p : g_party_actors)
        if (&p.head == head) return &p;
    return nullptr;
}

static PartyActor& self() { return *g_party_member_current; }
static ObjectHead& head() { return g_party_member_current->head; }
static uint8_t self_id() { return static_cast<uint8_t>(g_party_member_current - g_party_actors); }
static bool in_dragon_form() { return (self().flag_word & MEMBER_DRAGON_FORM) != 0; }
// The flag byte (the high byte of the element word) of an ability; items have none.
static uint8_t flag_byte_of(uint16_t ability) {
    // The shift turns element flag 0x800 into 0x08, so the 0x08 tests in this file and the 0x800
    // tests in party_actor_states.cpp look at the same bit.
    return static_cast<uint8_t>(btl_ability_record(ability)->element_flags >> 8);
}
// Items have to give 0, because g_ability_current then holds a pair of bytes and not an ability
// number to look up.
static uint8_t acting_flag_byte() { return g_action_kind == ACTION_ABILITY ? flag_byte_of(g_ability_current) : 0; }

// The party's private sequence copies, one block per actor.
constexpr uint32_t MEMBER_SEQUENCE_COPY_SIZE = 0x100;

static void pose(uint8_t base) { fld_set_animation(static_cast<uint8_t>((head().facing & 3) + base)); }

// ---------------------------------------------------------------------------------------------
// Passes

static void member_start();
static void member_rest();
static void member_wait();
static void member_attack();
static void member_attack_hit();
void btl_member_reaction();
static void member_cast();
static void member_release();
static void member_observer();
static void member_condition();
static void member_item_use();

// Indexed by the MEMBER_ constants, so the order is fixed. Modes 1 and 9 do nothing and last until
// some other code writes the mode byte.
static const BattleHookFn k_member_states[] = {
    member_start,         // 0
    btl_nop,              // 1
    member_rest,          // 2
    member_wait,          // 3
    member_attack,        // 4
    member_attack_hit,    // 5
    btl_member_reaction,  // 6
    member_cast,          // 7
    member_release,       // 8
    btl_nop,              // 9
    member_observer,      // 10
    member_condition,     // 11
    member_item_use,      // 12
};

// Both pointers must be set before the dispatch: the states read g_party_member_current, the
// animation calls g_current_object. The mode is read once per member, so a mode written by a state
// takes effect on the next frame. Hidden members are updated too, since a berserk attack or a
// change back goes on while its member is out of view.
void btl_party_actors_update() {
    for (PartyActor& p : g_party_actors) {
        g_party_member_current = &p;
        g_current_object = &p.head;
        if (p.head.flags & OBJ_ACTIVE) dispatch(k_member_states, p.head.mode);
    }
}

void btl_party_actors_animate() {
    for (PartyActor& p : g_party_actors) {
        if (!(p.head.flags & OBJ_ACTIVE) || (p.head.flags & OBJ_HIDDEN)) continue;
        g_current_object = &p.head;
        fld_queue_sprite();
    }
}

// ---------------------------------------------------------------------------------------------
// Animation and poses

static bool held_still() {
    const PartyActor& p = self();
    return (p.character.status & STATUS_0004) || (g_exclusive_rounds != 0 && !(p.flag_word & 0x10));
}

// A member without a sequence (no model set is in) has nothing to play: its animation is over at
// once, or every wait for it would hold the battle forever.
static bool nothing_to_play() { return head().sequence == 0; }

// True is the useful answer for a member held still: states wait for an animation to end, and
// false would keep them waiting as long as the hold lasts.
bool btl_member_advance_animation() { return held_still() || nothing_to_play() ? true : fld_advance_animation(); }
bool btl_member_advance_animation_once() {
    return held_still() || nothing_to_play() ? true : fld_advance_animation_once();
}

static bool weak(uint16_t status) { return (status & (STATUS_LOW_HP | STATUS_0080 | STATUS_0040)) != 0; }

// Picks the pose by rank: out, status 0x800, auto battle, guarding, then the queued action. It
// only sets the sequence; stepping it is left to the caller.
void btl_member_pose() {
    PartyActor& p = self();
    uint16_t status = p.character.status;
    uint8_t facing = head().facing & 3;
    // Here the sequence goes through the party's private copy buffer. Mode flag 0x20 leaves
    // members who are not out in the pose they already have.
    if (g_battle_phase == 5 && (g_battle_over & 0x02)) {
        if (status & STATUS_OUT)
            fld_set_animation_copy(static_cast<uint8_t>(facing + POSE_DOWN), g_sequence_copies, MEMBER_SEQUENCE_COPY_SIZE);
        else if (!(g_battle_mode_flags & 0x20))
            fld_set_animation_copy(static_cast<uint8_t>(facing + POSE_VICTORY), g_sequence_copies, MEMBER_SEQUENCE_COPY_SIZE);
        return;
    }
    uint8_t base;
    if (status & STATUS_OUT) {
        base = POSE_DOWN;
    } else if (status & STATUS_0800) {
        base = POSE_IDLE_0800;
    } else if (g_battle_flags & BF_AUTO_BATTLE) {
        base = (status & STATUS_0004) ? POSE_READY : weak(status) ? POSE_WEAK : POSE_STRIKE;
    } else if (p.condition_word & COND_GUARDING) {
        base = POSE_GUARD;
    } else {
        switch (p.state.action.kind) {
        case ACTION_NONE: base = weak(status) ? POSE_WEAK : POSE_READY; break;
        case ACTION_ATTACK: base = POSE_STRIKE; break;
        case ACTION_GUARD: base = POSE_GUARD; break;
        case ACTION_ABILITY:
            // The gene pose goes before the flag test. An ability with flag 0x08 is readied like a
            // weapon blow, the others with the cast pose.
            base = (p.flag_word & MEMBER_GENE_POSE) ? POSE_GENE
                   : (flag_byte_of(p.state.action.argument) & 0x08) ? POSE_STRIKE
                                                    : POSE_CAST_READY;
            break;
        case ACTION_ITEM: base = POSE_READY; break;
        default: return;  // running away: no change
        }
    }
    fld_set_animation(static_cast<uint8_t>(facing + base));
}

void btl_member_hurt_pose() { pose((self().character.status & STATUS_0800) ? POSE_HURT_0800 : POSE_HURT); }

// Clearing the busy bit lets the battle flow go on, so a state calls this when its own work is
// done. With the kind cleared, the old command no longer shapes the pose chosen at rest on the
// next frame.
void btl_member_ready() {
    ObjectHead& h = head();
    h.mode = MEMBER_REST;
    h.state = h.sub_state = h.sub_sub_state = 0;
    btl_clear_busy(self_id());
    self().condition_word &= ~static_cast<uint32_t>(COND_NO_EFFECT);
    if (!(g_battle_flags & BF_COUNTER)) self().state.action.kind = ACTION_NONE;
}

// ---------------------------------------------------------------------------------------------
// Start, rest and waiting

static void member_start() {
    // Replaces what the field left in the head. x and z must already be right, as the ground
    // height is looked up from them.
    ObjectHead& h = head();
    h.velocity_x = h.velocity_z = h.vertical_velocity = 0;
    h.carrier = h.carrier_offset = 0;
    h.layer = 4;
    h.facing = g_battle_facing;
    h.frame_timer = 0;
    h.height = btl_ground_height_word(h.x, h.z);
    h.variant = 0;
    h.mode = MEMBER_REST;
    h.state = h.sub_state = h.sub_sub_state = 0;  // the field's bytes mean nothing here
    self().palette_slot = 255;
}

// Lasts one frame. Waiting does not choose a pose, so passing through here is what renews it after
// a change of status or command.
static void member_rest() {
    btl_member_pose();
    btl_member_advance_animation();
    head().mode = MEMBER_WAIT;
}

static bool cursor_covers(uint8_t id) {
    if (!g_target_cursor_on || !g_input_action) return false;
    uint8_t code = g_input_action->target_code;
    return code == id || code >= TARGET_PARTY;
}

// Runs inside the waiting mode and uses the state byte as its switch: 0 is no highlight, 1 a
// running one. Code that puts a member into MEMBER_WAIT therefore has to leave state at 0.
static void target_highlight() {
    PartyActor& p = self();
    ObjectHead& h = head();
    uint8_t id = self_id();
    if (h.state == 0) {
        if (!cursor_covers(id)) return;
        p.palette_slot = sys_start_palette_effect(&h, 0, 0, 0, 0);
        h.state = 1;
        return;
    }
    if (p.palette_slot < PALETTE_EFFECT_COUNT) {
        PaletteEffectSlot& e = g_palette_effects[p.palette_slot];
        e.red = e.green = e.blue = static_cast<int8_t>(g_pulse_value);
    }
    if (!cursor_covers(id)) {
        if (p.palette_slot < PALETTE_EFFECT_COUNT) sys_stop_palette_effect(p.palette_slot);
        p.palette_slot = 255;
        h.state = 0;
    }
}

// A triangle wave: t climbs by one per frame to 12, then falls to -12, and COND_SWAY is set while
// it climbs. The place is worked out from the icon's position, not added to the member's own, so
// no drift builds up; the widest swing is 12 * 512 = 6144. This needs the task at the member's own
// index to stay at its home position.
static void sway() {
    uint8_t id = self_id();
    ObjectHead& icon = g_battle_tasks[id].head;  // its status-icon task
    uint32_t& cond = self().condition_word;
    int8_t t = static_cast<int8_t>(task_timer(icon));
    if (cond & COND_SWAY) {
        if (++t >= 12) cond &= ~static_cast<uint32_t>(COND_SWAY);
    } else {
        if (--t <= -12) cond |= COND_SWAY;
    }
    task_timer(icon) = static_cast<uint8_t>(t);
    ObjectHead& h = head();
    if (h.facing & 1)
        h.x = icon.x + t * 512;
    else
        h.z = icon.z + t * 512;
}

static void member_wait() {
    PartyActor& p = self();
    ObjectHead& h = head();
    target_highlight();
    int8_t offset = 0;
    // During input the choosing member gets a colour offset of 120 and the others -30. The bytes
    // hold the signed value, so -30 is stored as 226.
    if (g_battle_phase == 1 && g_battle_subphase >= 2) offset = self_id() == g_input_member_id ? 120 : -30;
    h.colour_r = h.colour_g = h.colour_b = static_cast<uint8_t>(offset);
    // In phase 5 a member is put back on its icon task's place, which also undoes any sway. Under
    // the dragon signal a member in dragon form stands at the battle's centre instead.
    if (g_battle_phase != 5) {
        if (p.character.status & STATUS_CONFUSED) sway();
    } else if ((g_battle_flags & BF_DRAGON_SIGNAL) && (p.flag_word & MEMBER_DRAGON_FORM)) {
        h.x = g_battle_centre_x;
        h.z = g_battle_centre_z;
    } else {
        h.x = g_battle_tasks[self_id()].head.x;
        h.z = g_battle_tasks[self_id()].head.z;
    }
    if (!(p.condition_word & COND_ANIMATION_HELD)) btl_member_advance_animation();
}

// ---------------------------------------------------------------------------------------------
// Attack

// The hit counter runs down; at 0 the lethal or critical roll and the swing sounds. True then.
static bool count_to_hit() {
    // Runs once per frame: a counter of 13 gives false twelve times and true on the thirteenth
    // call. The critical roll is made only if the lethal roll failed; a percentage of 0 never
    // succeeds, 100 always does.
    ObjectHead& h = head();
    btl_member_advance_animation_once();
    if (--h.step_frames != 0) return false;
    if (btl_weapon_lethal_roll()) {
        btl_play_member_sound(3);
    } else if (plat_rand() % 100 < stat_critical_pct(self().character.current)) {
        g_battle_flags |= BF_CRITICAL;
        btl_play_member_sound(3);
    } else {
        btl_play_member_sound(2);
    }
    btl_play_member_sound(4);
    return true;
}

// The member hides while a task of type 15 stands in for it. The count of 16 times the roll and
// the sounds; the last step then waits until the hidden flag has been cleared from outside.
// Without a task the flag is not set here, so the member finishes on the frame after the count.
static void berserk_attack() {
    ObjectHead& h = head();
    switch (h.state) {
    case 0: {
        uint8_t slot = btl_task_spawn(TASK_SPRITE, 15);
        if (slot != TASK_NONE) {
            BattleTask& t = g_battle_tasks[slot];
            // Copying the whole head overwrites the task's own bytes, so flags, states, category,
            // type and parameter have to be written again after it.
            t.head = h;
            t.head.flags = OBJ_ACTIVE;
            task_state(t.head) = task_sub_state(t.head) = task_sub_state2(t.head) = 0;
            task_category(t.head) = TASK_SPRITE;
            task_type(t.head) = 15;
            task_parameter(t.head) = slot;
            t.owner = btl_owner_code(&h);
            h.flags |= OBJ_HIDDEN;
        } else {
            // No double to carry the blow: the member stays in view and hits from where it is.
            btl_mark_targets_hit(g_battle_target);
        }
        h.step_frames = h.half_mark = 16;
        h.state = 1;
        break;
    }
    case 1:
        if (count_to_hit()) h.state = 2;
        break;
    default:
        if (!(h.flags & OBJ_HIDDEN)) {
            g_battle_flags |= BF_ACTION_DONE;
            btl_member_ready();
        }
        break;
    }
}

static void member_attack() {
    PartyActor& p = self();
    ObjectHead& h = head();
    if (p.flag_word & MEMBER_BERSERK) {
        berserk_attack();
        return;
    }
    h.step_frames = h.half_mark = btl_member_hit_frame(p.character.character_id, in_dragon_form(), g_dragon_form);
    pose(POSE_ATTACK);
    btl_member_advance_animation();
    h.mode = MEMBER_ATTACK_HIT;
    h.state = 0;
}

static void member_attack_hit() {
    ObjectHead& h = head();
    if (h.state == 0) {
        if (count_to_hit()) h.state = 1;
        return;
    }
    // The targets are marked when the swing has ended, not when the count runs out. BF_CRITICAL is
    // tested before that, because resolving a hit clears it.
    if (!btl_member_advance_animation_once()) return;
    if (g_battle_flags & BF_CRITICAL) {
        uint8_t slot = btl_task_spawn(TASK_SPRITE, 2);
        if (slot != TASK_NONE) g_battle_tasks[slot].owner = btl_owner_code(&h);
    }
    btl_mark_targets_hit(g_battle_target);
    g_battle_flags |= BF_ACTION_DONE;
    btl_member_ready();
}

// ---------------------------------------------------------------------------------------------
// Cast, release, observing, conditions and items

static void member_cast() {
    PartyActor& p = self();
    ObjectHead& h = head();
    bool dragon = in_dragon_form();
    // In dragon form these three play the cast voice at the start; the other forms play sound 3 at
    // the end of the count instead.
    bool voiced_form = g_dragon_form == 4 || g_dragon_form == 7 || g_dragon_form == 8;
    switch (h.state) {
    case 0:
        // Waits for the effect's file to be in, not for the loaded bit: a launcher without a
        // file never sets that bit, and the cast would wait for ever.
        if (!sys_poll_load_done()) return;
        if ((p.state.action.kind == ACTION_ABILITY && !dragon) || (dragon && voiced_form))
            btl_play_cast_voice(g_cast_ability, p.character.character_id);
        // An ability with flag 0x08 skips the cast pose and its count and goes straight to the
        // release.
        if (acting_flag_byte() & 0x08) {
            h.mode = MEMBER_RELEASE;
            h.state = 0;
            return;
        }
        h.step_frames = btl_member_release_frame(p.character.character_id, dragon, g_dragon_form);
        pose(POSE_CAST);
        h.state = 1;
        btl_member_advance_animation_once();
        break;
    case 1:
        if (--h.step_frames == 0) {
            btl_play_member_sound(5);
            if (dragon && !voiced_form) btl_play_member_sound(3);
            h.state = 2;
        }
        btl_member_advance_animation_once();
        break;
    default:
        if (btl_member_advance_animation_once()) {
            h.mode = MEMBER_RELEASE;
            h.state = 0;
        }
        break;
    }
}

// AP is charged here, when the ability is let go, not when it was chosen. The charge must come
// before the kind is cleared, as it depends on it; the flag byte can still be read afterwards
// because it goes by g_action_kind.
void btl_member_state_release() {
    PartyActor& p = self();
    ObjectHead& h = head();
    if (p.state.action.kind == ACTION_ABILITY) p.character.ap = static_cast<uint16_t>(p.character.ap - g_ability_cost);
    g_battle_flags |= BF_RELEASE;
    p.state.action.kind = ACTION_NONE;
    if (acting_flag_byte() & 0x08) {
        h.state = 2;  // the pose holds until the action is done
        return;
    }
    h.parameter = btl_member_advance_animation_once();
    h.state = 4;
}

// BF_ACTION_DONE must be clear on entry: it is tested after every step, so a flag already set
// would end the state after step 0, before the AP is charged. Step 1 moves on to 2 or 4, so the
// release happens once.
static void member_release() {
    ObjectHead& h = head();
    switch (h.state) {
    case 0:
        btl_member_advance_animation_once();
        h.state = 1;
        break;
    case 1:
        btl_member_state_release();
        break;
    case 2:
        break;
    default:
        h.parameter = btl_member_advance_animation_once();
        break;
    }
    if (h.mode == MEMBER_RELEASE && (g_battle_flags & BF_ACTION_DONE)) btl_member_ready();
}

// Starts the aura at the member's screen position less the character's offset and goes back to
// rest on the next frame. The busy bit is not touched here.
static void member_observer() {
    ObjectHead& h = head();
    if (h.state == 0) {
        uint8_t slot = btl_task_spawn(TASK_SPRITE, 5);
        if (slot != TASK_NONE) {
            BattleTask& t = g_battle_tasks[slot];
            int ax, ay;
            btl_member_aura_offset(self().character.character_id, &ax, &ay);
            t.owner = btl_owner_code(&h);
            task_state(t.head) = 0;
            t.head.screen_x = static_cast<int16_t>(h.screen_x - ax);
            t.head.screen_y = static_cast<int16_t>(h.screen_y - ay);
        } else {
            g_battle_flags |= BF_CAST_READY;  // no aura to wait for
        }
        h.state = 1;
        return;
    }
    h.mode = MEMBER_REST;
    h.state = 0;
}

// Does not leave by itself; other code has to write the mode. The looping bit is tested first, and
// with neither bit set the pose stands still.
static void member_condition() {
    // The pose starts once; after that it only steps.
    uint8_t base = (self().character.status & STATUS_0800) ? POSE_HURT_0800 : POSE_HURT;
    fld_set_animation_if_new(static_cast<uint8_t>((head().facing & 3) + base));
    uint32_t cond = self().condition_word;
    if (cond & COND_POSE_LOOPS)
        btl_member_advance_animation();
    else if (cond & COND_POSE_ONCE)
        btl_member_advance_animation_once();
}

// Waits for the load, plays the item pose once and hands over to the release state, which charges
// AP only for an ability.
static void member_item_use() {
    ObjectHead& h = head();
    if (h.state == 0) {
        if (!sys_poll_load_done()) return;
        pose(POSE_ITEM);
        btl_member_advance_animation_once();
        h.state = 1;
        return;
    }
    if (btl_member_advance_animation_once()) {
        h.mode = MEMBER_RELEASE;
        h.state = 0;
    }
}
