// The view actor: view scripts moving the view target and height, its five states, the player
// lock and the object utilities scripts and scenes share.
#include "field/actors/view_actor.h"

#include <cstdlib>

#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/area_tables.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/cast_scripts.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "field/script/move_script.h"
#include "field/script/move_script_internal.h"
#include "platform/dispatch.h"

static int32_t height_word(int32_t units) { return static_cast<int32_t>(static_cast<uint32_t>(units) << 16); }

static int view_step_length() {
    const uint8_t i = g_view_actor.script.speed_index;
    return i < SPEED_STEP_COUNT ? g_speed_steps[i] : 0;
}

void fld_start_view_script(uint8_t n) {
    FieldActor& v = g_view_actor;
    fld_reset_script_state(&v.script);
    v.script.saved_facing = 0x80;
    v.script.script_index = n;
    v.script.speed_index = SPEED_INDEX_REST;
    v.head.x = g_view_target_x;
    v.head.z = g_view_target_z;
    const int16_t ground = fld_ground_height(v.head.x, v.head.z);
    v.head.height = height_word(ground);
    fld_set_view_height(ground);
    v.head.mode = 1;
    v.head.state = VIEW_STATE_SCRIPT;
    v.head.sub_state = 0;
}

void fld_clear_view_actor_state() {
    g_view_actor.head.mode = 0;
    g_view_actor.head.state = 0;
    g_view_actor.head.sub_state = 0;
}

// The whole map view is rebuilt at the view actor's spot.
static void rebuild_at_actor() {
    g_view_target_x = g_view_actor.head.x;
    g_view_target_z = g_view_actor.head.z;
    fld_init_map();
}

// A place command cuts to the new spot.
static void cut_to_actor() {
    FieldActor& v = g_view_actor;
    rebuild_at_actor();
    v.script.flags &= static_cast<uint8_t>(~VIEW_GLIDE_NEXT_PLACE);
    v.head.facing = 0;
    v.head.state = VIEW_STATE_SCRIPT;
}

// A place command with the glide flag: the map scroll glides the view to the new spot at 8 x s
// per frame while the view height follows. A spot nearer than half a cell, or a speed that
// gives no whole frame per half cell, has no frames to glide over and cuts at once.
static void glide_to_actor() {
    FieldActor& v = g_view_actor;
    const int64_t dx = std::llabs(static_cast<int64_t>(g_view_target_x) - v.head.x);
    const int64_t dz = std::llabs(static_cast<int64_t>(g_view_target_z) - v.head.z);
    const int64_t d = dx > dz ? dx : dz;
    if (d == 0) {
        v.script.flags &= static_cast<uint8_t>(~VIEW_GLIDE_NEXT_PLACE);
        v.head.state = VIEW_STATE_SCRIPT;
        return;
    }
    const int s = view_step_length();
    const int per_half = s > 0 ? 128 / (s * 8) : 0;
    const int64_t frames = per_half * ((2 * d) >> 16);
    if (frames == 0) {
        cut_to_actor();
        return;
    }
    g_view_scroll_speed = static_cast<int16_t>(s * 8);
    const int64_t old_ground = static_cast<int64_t>(fld_ground_height(g_view_target_x, g_view_target_z)) * 65536;
    v.head.vertical_velocity = static_cast<int32_t>((v.head.height - old_ground) / frames);
    g_view_height_step = 0;
    v.head.state = VIEW_STATE_PAN;
    g_view_target_x = v.head.x;
    g_view_target_z = v.head.z;
    v.head.height = height_word(g_view_height);
}

static void fld_view_state_script() {
    FieldActor& v = g_view_actor;
    MoveScriptState& s = v.script;
    if (s.pause) {
        s.pause--;
        return;
    }
    // Talk commands and modes run once work on the current field actor: the view actor itself.
    g_current_object = &v.head;
    g_current_field_actor = &v;
    const AreaRecord* area = g_area_number < AREA_COUNT ? g_area_records[g_area_number] : nullptr;
    const AreaScript script = area ? fld_area_script(area->view_scripts, area->view_script_count, s.script_index)
                                   : AreaScript{nullptr, 0};
    const uint8_t result = fld_run_move_script_step(&s, script);
    v.head.facing = result;
    if (s.flags & VIEW_SCRIPT_ENDED) {
        s.flags &= static_cast<uint8_t>(~VIEW_SCRIPT_ENDED);
        v.head.mode = 0;
        v.head.state = 0;
        v.head.sub_state = 0;
        s.speed_index = SPEED_INDEX_REST;
        return;
    }
    if (result == 255) {
        if (s.flags & VIEW_GLIDE_NEXT_PLACE) glide_to_actor();
        else cut_to_actor();
        return;
    }
    if (s.flags & VIEW_WAIT_MESSAGE) {
        v.head.state = VIEW_STATE_MESSAGE;
    } else if (s.flags & VIEW_HEIGHT_MOVE) {
        v.head.state = VIEW_STATE_HEIGHT;
    } else if (s.steps_left != 0) {
        fld_wrap_add_to(v.head.height, v.head.vertical_velocity);
        fld_set_view_height(v.head.height >> 16);
        v.head.state = VIEW_STATE_STEP;
    }
}

static void fld_view_state_step() {
    FieldActor& v = g_view_actor;
    if (g_view_scrolling) {
        fld_wrap_add_to(v.head.height, v.head.vertical_velocity);
        fld_set_view_height(v.head.height >> 16);
        return;
    }
    if (!(v.script.flags & VIEW_HEIGHT_BY_SCRIPT)) fld_set_view_height(fld_ground_height(g_view_target_x, g_view_target_z));
    v.script.steps_left = 0;
    v.script.flags &= static_cast<uint8_t>(~VIEW_HEIGHT_BY_SCRIPT);
    v.head.state = VIEW_STATE_SCRIPT;
    fld_view_state_script();
}

static void fld_view_state_message() {
    if (g_mode_request == REQUEST_MESSAGE) return;
    g_view_actor.script.flags &= static_cast<uint8_t>(~VIEW_WAIT_MESSAGE);
    g_view_actor.head.state = VIEW_STATE_SCRIPT;
}

static void fld_view_state_pan() {
    FieldActor& v = g_view_actor;
    if (g_view_scrolling) {
        if (v.head.vertical_velocity != 0) {
            fld_wrap_add_to(v.head.height, v.head.vertical_velocity);
            fld_set_view_height(v.head.height >> 16);
        }
        return;
    }
    fld_set_view_height(fld_ground_height(g_view_target_x, g_view_target_z));
    v.script.flags &= static_cast<uint8_t>(~VIEW_GLIDE_NEXT_PLACE);
    v.head.vertical_velocity = 0;
    v.head.facing = 0;
    v.head.state = VIEW_STATE_SCRIPT;
}

// The height alone moves over the step frames; the velocity is 16.16 like every other.
static void fld_view_state_height() {
    FieldActor& v = g_view_actor;
    if (v.head.step_frames != 0) {
        fld_wrap_add_to(v.head.height, v.head.vertical_velocity);
        fld_set_view_height(v.head.height >> 16);
        v.head.step_frames--;
        return;
    }
    v.head.state = VIEW_STATE_SCRIPT;
    v.script.flags &= static_cast<uint8_t>(~VIEW_HEIGHT_MOVE);
}

static void (*const k_view_states[])() = {
    fld_view_state_script,   // 0
    fld_view_state_step,     // 1
    fld_view_state_message,  // 2
    fld_view_state_pan,      // 3
    fld_view_state_height,   // 4
};

void fld_run_view_states() { dispatch(k_view_states, g_view_actor.head.state); }

static void (*const k_view_modes[])() = {
    plat_noop,            // 0 idle
    fld_run_view_states,  // 1 running a view script
};

void fld_run_view_actor() { dispatch(k_view_modes, g_view_actor.head.mode); }

// A view step: the view target jumps by the steps left in half cells and the map scroll glides
// there, the view actor's height reaching the ground at the target in the frames that takes.
// A speed with no whole frame per half cell (0, or faster than a half cell a frame) has nothing
// to glide over: the view cuts to the target at once.
void fld_view_step(uint8_t facing) {
    FieldActor& v = g_view_actor;
    const uint8_t f = facing & 7;
    const int m = (f == 2 || f == 6) ? 4 : 8;
    const int s = view_step_length();
    const int per_half = s > 0 ? 128 / (s * m) : 0;
    const int n = v.script.steps_left;
    if (per_half == 0) {
        fld_wrap_add_to(v.head.x, g_facing_half_cells[f][0] * n);
        fld_wrap_add_to(v.head.z, g_facing_half_cells[f][1] * n);
        rebuild_at_actor();
        const int16_t ground = fld_ground_height(v.head.x, v.head.z);
        v.head.height = height_word(ground);
        fld_set_view_height(ground);
        v.head.vertical_velocity = 0;
        return;
    }
    g_view_scroll_speed = static_cast<int16_t>(s * m);
    fld_wrap_add_to(v.head.x, g_facing_steps[f][0] * n * per_half * s);
    fld_wrap_add_to(v.head.z, g_facing_steps[f][1] * n * per_half * s);
    g_view_target_x = v.head.x;
    g_view_target_z = v.head.z;
    g_view_height_step = 0;
    const int64_t rise = (static_cast<int64_t>(fld_ground_height(g_view_target_x, g_view_target_z)) - (v.head.height >> 16)) * 65536;
    v.head.vertical_velocity = n > 0 ? static_cast<int32_t>(rise / (per_half * n)) : 0;
}

uint8_t fld_lock_player() {
    g_player_flags |= PLAYER_LOCKED;
    g_event_scene_flags |= SCENE_FLAG_PLAYER_LOCKED;
    return g_event_scene_flags;
}

void fld_unlock_player() {
    g_player_flags &= static_cast<uint16_t>(~PLAYER_LOCKED);
    g_event_scene_flags &= static_cast<uint8_t>(~SCENE_FLAG_PLAYER_LOCKED);
}

void fld_show_party() {
    for (PartyActor& p : g_party_actors) p.head.flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
}

void fld_hide_party() {
    for (PartyActor& p : g_party_actors) p.head.flags |= OBJ_HIDDEN;
}

uint32_t fld_current_object_class() {
    const ObjectHead* o = g_current_object;
    if (o == &g_view_actor.head) return OBJECT_CLASS_VIEW_ACTOR;
    for (const PartyActor& p : g_party_actors)
        if (o == &p.head) return OBJECT_CLASS_PARTY_ACTOR;
    for (const FieldActor& a : g_field_actors)
        if (o == &a.head) return OBJECT_CLASS_FIELD_ACTOR;
    for (const FieldActor& a : g_extra_actors)
        if (o == &a.head) return OBJECT_CLASS_EXTRA_ACTOR;
    return OBJECT_CLASS_OTHER;
}

uint8_t fld_find_free_actor() {
    for (int i = 0; i < FIELD_ACTOR_COUNT; i++)
        if (g_field_actors[i].head.flags == 0) return static_cast<uint8_t>(i);
    return ACTOR_NONE;
}

void fld_set_party_actor_mode2(uint8_t slot, uint8_t value) {
    if (slot >= PARTY_ACTOR_COUNT) return;
    ObjectHead& o = g_party_actors[slot].head;
    o.mode = 2;
    o.state = 8;
    o.sub_state = 0;
    o.parameter = value;
}
