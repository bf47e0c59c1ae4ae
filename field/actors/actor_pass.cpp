// The field-actor pass: talking, the behaviour hook, pushes, the movement mode and animation.
#include <cstdio>

#include "core/data/mode_state.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/party/item_use.h"
#include "core/ui/message_window.h"
#include "events/event_core.h"
#include "field/actors/actor_modes.h"
#include "field/actors/marker_actor.h"
#include "field/actors/view_actor.h"
#include "field/objects/animation.h"
#include "field/map/area_tables.h"
#include "field/field.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "field/objects/placement.h"
#include "menus/subscreen_state.h"
#include "platform/dispatch.h"

// Runs the field's actors in two passes, one over g_field_actors and one over g_extra_actors. For
// each active actor a pending talk comes first, then the behaviour hook, then a push or its
// movement mode; the first pass also steps animation. A talk spans several calls: one starts the
// message, and later ones close the talk once no message request is left. Both passes set
// g_current_object and g_current_field_actor before running an actor, because routines such as
// fld_npc_behaviour_step take no argument and read the actor from there.
FieldActor* g_talked_actor;
// Zeroed before each active field actor runs, so a 255 found by step_animation was set during that
// same actor's talk or movement.
uint8_t g_anim_refresh_request;

// Indexed by the head's mode byte, so the order of the entries is the numbering of the modes.
const ActorModeFn g_actor_mode_table[ACTOR_MODE_COUNT] = {
    fld_actor_mode_wander,       // 0
    fld_actor_mode_flee,         // 1
    fld_actor_mode_approach,     // 2
    fld_actor_mode_wander_home,  // 3
    fld_actor_mode_script,       // 4
    fld_actor_mode_pause,        // 5
    fld_actor_mode_idle,         // 6
    fld_actor_mode_ride,         // 7
    fld_actor_mode_fade_in,      // 8
    fld_actor_mode_fade_out,     // 9
    fld_actor_mode_turn,         // 10
};

// Flag bits above a 12-bit number: 0x8012 runs examine script 0x12 and 0x2005 shows system message
// 5, while an id with neither bit goes whole to the area messages.
enum : uint16_t {
    TALK_SCRIPT = 0x8000,
    TALK_SYSTEM_MESSAGE = 0x2000,
};

// The field actor (or view or marker actor) whose script state this is; null for a party
// member's, whose scripts talk too.
static FieldActor* talker_of(MoveScriptState* state) {
    if (g_current_field_actor && &g_current_field_actor->script == state) return g_current_field_actor;
    for (FieldActor* pool : {g_field_actors, g_extra_actors}) {
        // The loop variable is a plain pointer, so the pool's length has to be chosen by address.
        const int n = pool == g_field_actors ? FIELD_ACTOR_COUNT : EXTRA_ACTOR_COUNT;
        for (int i = 0; i < n; i++)
            if (&pool[i].script == state) return &pool[i];
    }
    if (state == &g_view_actor.script) return &g_view_actor;
    if (state == &g_marker_actor.script) return &g_marker_actor;
    return nullptr;
}

bool fld_start_actor_message(MoveScriptState* state) {
    FieldActor* talker = talker_of(state);
    // Cleared before the test for an empty talk, so after a false return SCRIPT_TALKED_TO alone
    // remains and the next talk_step goes on to finish the talk.
    state->flags &= static_cast<uint8_t>(~SCRIPT_READY_TO_TALK);
    const uint16_t entry = state->talk_id;
    if (entry == TALK_ID_NONE) return false;
    // A party member's talk shows its message only: the talk scripts and the talked-to actor
    // are field actors' things.
    if (!talker) {
        if (!(entry & TALK_SCRIPT)) {
            if (entry & TALK_SYSTEM_MESSAGE) sys_show_system_message(entry & 0xFFF);
            else sys_show_area_message(entry);
            g_mode_request = REQUEST_MESSAGE;
        }
        if (g_current_object && (g_current_object->behaviour_flags & ACTOR_TALK_ENDS_AT_ONCE))
            state->flags &= static_cast<uint8_t>(~SCRIPT_TALKED_TO);
        return true;
    }
    FieldActor& a = *talker;
    if (entry & TALK_SCRIPT) {
        const AreaRecord* area = g_area_number < AREA_COUNT ? g_area_records[g_area_number] : nullptr;
        if (area) {
            g_current_field_actor = &a;
            fld_run_placement_records(fld_area_script(area->examine_scripts, area->examine_script_count, entry & 0xFFF));
        }
        // Set again after the records have run, so both pointers name the talker whatever the
        // records did to them.
        g_current_object = &a.head;
        g_current_field_actor = &a;
    }
    // Read again so that a message id written by the records is the one shown; if the script id is
    // still there, no message is requested.
    const uint16_t id = state->talk_id;
    if (!(id & TALK_SCRIPT) && id != TALK_ID_NONE) {
        if (id & TALK_SYSTEM_MESSAGE) sys_show_system_message(id & 0xFFF);
        else sys_show_area_message(id);
        g_mode_request = REQUEST_MESSAGE;
    }
    // Puts the original id back, so the next talk starts from the same entry and runs its script
    // again.
    state->talk_id = entry;
    if (a.head.behaviour_flags & ACTOR_TALK_ENDS_AT_ONCE) state->flags &= static_cast<uint8_t>(~SCRIPT_TALKED_TO);
    g_talked_actor = &a;
    return true;
}

void fld_finish_actor_talk(FieldActor* a) {
    if (g_mode_request == REQUEST_MESSAGE) return;
    if (a->script.talk_handler != TALK_HANDLER_NONE) {
        evt_talk_to_object(a);
        // A handler that requests another message keeps SCRIPT_TALKED_TO set, so the handler runs
        // again once that message is done.
        if (g_mode_request == REQUEST_MESSAGE) return;
    }
    g_current_object = &a->head;
    g_current_field_actor = a;
    if (a->head.kind == ACTOR_KIND_SERVICE) {
        g_subscreen_mode = 0;
        g_subscreen_state = 0;
        g_game_mode = 7;
        g_service_object = static_cast<int8_t>(a - g_field_actors);
        return;  // the service mode clears the talked-to flag
    }
    if (!(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED)) {
        if (!(a->head.behaviour_flags & ACTOR_FACING_FIXED)) a->head.facing = a->script.saved_facing & 7;
        a->script.flags |= SCRIPT_RECHOOSE_ANIM;
        g_player_flags &= static_cast<uint16_t>(~0x100);
    }
    a->script.flags &= static_cast<uint8_t>(~SCRIPT_TALKED_TO);
}

// Behaviour 255 masks to 127, the default. With that index only kind 4 and unhidden kinds 1 and 3
// run the hook; others drop SCRIPT_BEHAVIOUR and return to normal movement on the next pass.
void fld_npc_behaviour_step() {
    FieldActor& a = *g_current_field_actor;
    const uint8_t index = a.behaviour & 127;
    const uint8_t kind = a.head.kind;
    if (index != ACTOR_BEHAVIOUR_DEFAULT || kind == 4 || ((kind == 1 || kind == 3) && !(a.head.flags & OBJ_HIDDEN)))
        fld_run_npc_behaviour(g_party_actors[0].character.character_id);
    else
        a.script.flags &= static_cast<uint8_t>(~SCRIPT_BEHAVIOUR);
}

// Step 2: the two halves of a talk, once the actor's step has ended; true when it ran.
static bool talk_step(FieldActor& a, bool turn) {
    // An actor in mid-step returns false, so its movement still runs and can bring step_frames to
    // 0 before the talk begins.
    if (a.head.step_frames != 0 || !(a.script.flags & SCRIPT_TALKED_TO)) return false;
    if (a.script.flags & SCRIPT_READY_TO_TALK) {
        if (fld_start_actor_message(&a.script) && turn && !(a.head.behaviour_flags & ACTOR_FACING_FIXED)) {
            a.script.saved_facing = a.head.facing & 7;
            // Flipping bit 2 gives the opposite of the leader's facing, 1 to 5 or 3 to 7; the bits
            // above the low three are kept.
            if (!(a.head.behaviour_flags & ACTOR_NO_TURN_ON_TALK))
                a.head.facing = static_cast<uint8_t>((a.head.facing & ~7) | ((g_party_actors[0].head.facing ^ 4) & 7));
            fld_choose_actor_animation(a.head.facing & 7);
            if (a.head.mode == 10) a.script.saved_facing |= 1;
        }
    } else {
        fld_finish_actor_talk(&a);
    }
    return true;
}

static void movement(FieldActor& a, bool pushes) {
    // The push needs a counter of at least 31 and a finished step; until then the mode routine
    // keeps running.
    if (pushes && a.push_counter > 30 && a.head.step_frames == 0) fld_move_pushed_actor(&a);
    else dispatch(g_actor_mode_table, a.head.mode, &a);
}

static void step_animation(FieldActor& a) {
    if (a.head.kind == ACTOR_KIND_MODEL) return;
    g_current_object = &a.head;
    g_current_field_actor = &a;
    const bool no_step = a.head.behaviour_flags & ACTOR_NO_ANIM_STEP;
    // Tested first, so a pending SCRIPT_RECHOOSE_ANIM stays set while the script controls the
    // animation.
    if (a.script.flags & SCRIPT_ANIM_BY_SCRIPT) {
        if (no_step) return;
        if (a.head.flags & OBJ_MOVING) fld_advance_animation();
        else fld_advance_animation_once();
    } else if (a.script.flags & SCRIPT_RECHOOSE_ANIM || g_anim_refresh_request == 255) {
        fld_choose_actor_animation(a.head.facing);
        a.script.flags &= static_cast<uint8_t>(~SCRIPT_RECHOOSE_ANIM);
    } else if (!no_step) {
        // Speed indexes 0 to 2 advance once per pass, 3 twice and 4 three times.
        const int n = (a.script.speed_index > 2 ? a.script.speed_index - 2 : 0) + 1;
        for (int i = 0; i < n; i++) fld_advance_animation();
    }
}

void fld_update_field_actors() {
    if (g_field_flags & 0x400) return;
    for (FieldActor& a : g_field_actors) {
        g_current_object = &a.head;
        g_current_field_actor = &a;
        if (!(a.head.flags & OBJ_ACTIVE)) continue;
        g_anim_refresh_request = 0;
        if (!talk_step(a, true)) {
            if (a.script.flags & SCRIPT_BEHAVIOUR) {
                fld_npc_behaviour_step();
                // Skips step_animation as well, so this pass does not advance the animation of an
                // actor run by the hook.
                continue;
            }
            movement(a, true);
        }
        step_animation(a);
    }
    // Updated after the loop, so the mark does not yet hold this pass's count while the actors
    // run.
    g_leader_step_mark = g_leader_step_count;
}

void fld_update_extra_actors() {
    for (FieldActor& a : g_extra_actors) {
        g_current_object = &a.head;
        g_current_field_actor = &a;
        if (!(a.head.flags & OBJ_ACTIVE)) continue;
        if (talk_step(a, false)) continue;
        if (a.script.flags & SCRIPT_BEHAVIOUR) fld_npc_behaviour_step();
        else movement(a, false);
    }
}
