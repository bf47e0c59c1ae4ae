// The scene toolkit: the operations of other subsystems as scenes use them.
#include "events/scene_toolkit.h"

#include <cstring>

#include "battle/battle.h"
#include "core/flow/area_change.h"
#include "core/party/characters.h"
#include "core/data/data_files.h"
#include "core/data/mode_state.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "core/flow/transitions.h"
#include "effects/effects.h"
#include "field/field.h"
#include "field/objects/animation.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "field/actors/view.h"
#include "platform/threads.h"

// Building blocks of scenes: running sub-step handlers, starting and ending scenes, and driving
// messages, effects, camera pans, fades, area changes and battles. The position of a scene is
// g_scene_step and g_scene_substep; the runners call the handler of the current sub-step, which
// leaves the value alone to wait or writes the next one. Work for other subsystems is handed over
// by a call or a request value, and a later sub-step polls g_mode_request or g_fade_busy for its
// end. A scene started through evt_take_with_scene holds the player locked until evt_finish_scene
// or another unlock.
void evt_scene_run_substeps(const ModuleStateFn* substeps, size_t count) {
    if (g_scene_substep < count && substeps[g_scene_substep]) substeps[g_scene_substep]();
}

void evt_scene_run_listed(const SceneSubstep* substeps, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (substeps[i].substep != g_scene_substep) continue;
        if (substeps[i].handler) substeps[i].handler();
        // Stopping at the first match also matters because the handler may have changed
        // g_scene_substep: going on could run a later row's handler in the same call.
        return;
    }
}

void evt_clear_scratch_bytes(int first, int last) {
    // The range is clipped to the four bytes: -1 to 9 clears bytes 0 to 3, and a first above last
    // clears nothing.
    for (int i = first < 0 ? 0 : first; i <= last && i < 4; ++i) g_script_scratch[i] = 0;
}

ObjectHead& evt_leader() { return g_party_actors[0].head; }
uint8_t evt_leader_id() { return g_party_members[0]; }

void evt_set_member_animation(uint8_t k, uint8_t id) {
    if (k >= PARTY_ACTOR_COUNT) return;
    // fld_set_animation takes no object, so the target is passed through these two globals. If
    // they were not put back, the caller would go on working on member k.
    ObjectHead* const object = g_current_object;
    PartyActor* const member = g_party_member_current;
    g_current_object = &g_party_actors[k].head;
    g_party_member_current = &g_party_actors[k];
    fld_set_animation(id);
    g_current_object = object;
    g_party_member_current = member;
}

void evt_module_start_area_logic() { g_event_module_state = MODULE_STATE_AREA_LOGIC; }

int8_t evt_module_action(const TriggerZone* zones, const ZoneHandlerFn* handlers, uint8_t count,
                         int32_t tile_x, int32_t tile_z) {
    // Checked before the casts to a byte, which would turn tile 256 into 0 and could match a zone
    // there.
    if (tile_x < 0 || tile_x > 255 || tile_z < 0 || tile_z > 255) return -1;
    const uint8_t i = evt_find_trigger_zone(zones, count, static_cast<uint8_t>(tile_x),
                                            static_cast<uint8_t>(tile_z));
    if (i == TRIGGER_NONE) return -1;
    // A matching zone with a null handler still answers 0, so the action counts as taken.
    if (handlers[i]) handlers[i]();
    return 0;
}

// Only a bit the area loader reads: it lives with the scenes that set it, so that the module
// table and the modules need nothing of the core's module switching.
void evt_request_next_module() { g_event_scene_flags |= SCENE_FLAG_ADVANCE_MODULE; }

void evt_start_scene(int8_t step, uint8_t substep) {
    // Ends any tries left from the scene before, so that the new scene's opening sub-step counts
    // as a first try.
    evt_scene_slot_taken();
    g_scene_step = step;
    g_scene_substep = substep;
}

int8_t evt_take_with_scene(int8_t step, uint8_t substep) {
    fld_lock_player();
    evt_start_scene(step, substep);
    return 1;
}

// Leaves the player lock as it is; a scene that took the player needs evt_finish_scene instead.
void evt_end_scene() { evt_start_scene(0, 0); }

void evt_finish_scene() {
    fld_unlock_player();
    evt_end_scene();
}

void evt_clear_script_scratch() { std::memset(g_script_scratch, 0, sizeof g_script_scratch); }

// Blocks the calling thread but sleeps between polls, so other threads can run. If the load is
// already done, it returns without sleeping.
void evt_wait_for_load() {
    while (!sys_poll_load_done()) plat_thread_sleep(1);
}

bool evt_scene_countdown() {
    // The counter stops at 0 and does not wrap: a wait of 3 answers false, false, true, and stays
    // true on later calls.
    if (g_scene_wait != 0) --g_scene_wait;
    return g_scene_wait == 0;
}

void evt_show_message(uint16_t n) {
    sys_show_area_message(n);
    g_mode_request = REQUEST_MESSAGE;
}

void evt_show_system_message(uint16_t id) {
    sys_show_system_message(id);
    g_mode_request = REQUEST_MESSAGE;
}

// Area and system messages share one request value, so this does not tell which kind is open;
// evt_message_shown also compares the number.
bool evt_message_open() { return g_mode_request == REQUEST_MESSAGE; }

bool evt_message_finished() { return (g_message_flags & MSG_FINISHED) != 0; }

void evt_scene_message(uint16_t n, uint8_t next) {
    evt_show_message(n);
    g_scene_substep = next;
}

void evt_scene_wait_message(uint8_t next) {
    if (!evt_message_open()) g_scene_substep = next;
}

void evt_message_by_membership(const MemberLine (&lines)[3]) {
    // Goes through the whole array, not just the first g_party_count slots as evt_member_line
    // does.
    for (uint8_t member : g_party_members) {
        for (const MemberLine& line : lines) {
            if (member == line.character_id) sys_show_area_message(line.message);
        }
    }
    g_mode_request = REQUEST_MESSAGE;
}

uint8_t evt_show_leader_balloon(uint8_t v, const uint8_t* heights, size_t height_count) {
    PartyActor& leader = g_party_actors[0];
    // The leader stays the current object after the call, so a caller that needs the old one must
    // save it.
    g_current_object = &leader.head;
    const uint8_t id = leader.character.character_id;
    // The table is unsigned but the height is passed on as signed: an entry of 250 becomes -6.
    const uint8_t height = id < height_count ? heights[id] : 0;
    const uint8_t slot = fld_spawn_effect(static_cast<uint8_t>(v + 112), 0,
                                          static_cast<int8_t>(height),
                                          static_cast<uint16_t>(leader.head.screen_x),
                                          static_cast<uint16_t>(leader.head.screen_y));
    leader.head.parameter = slot;  // the owner byte: the slot of the leader's balloon
    return slot;
}

bool evt_hand_out_prize(int category, uint8_t id, uint8_t name_string) {
    // Checked before the item is added, so a bad string number cannot leave the player with an
    // item and a false result.
    if (name_string >= NAME_STRING_COUNT) return false;
    if (!sys_add_item(category, id, 1)) return false;
    // Every item record begins with its 16-byte name.
    std::memcpy(g_name_strings[name_string], sys_item_record(category, id), 16);
    // Ends a name that fills all 16 bytes, so each name string needs room for at least 17.
    g_name_strings[name_string][16] = 0;
    return true;
}

uint8_t evt_spawn_effect(uint8_t kind, uint8_t state) {
    const uint8_t slot = fld_find_free_effect();
    if (slot >= EFFECT_OBJECT_COUNT) return 255;
    EffectObject& e = g_effect_objects[slot];
    e.flags = OBJ_ACTIVE;
    e.mode = state;            // an effect's state byte
    // Slots are reused. Fields not written here may keep values from an earlier effect, so the
    // caller must set each parameter that its kind reads.
    e.state = e.sub_state = e.sub_sub_state = 0;
    e.slot = kind;             // an effect's kind byte
    return slot;
}

static constexpr uint8_t k_kind_camera_pan = 19;
static constexpr uint8_t k_kind_camera_pan_distance = 49;

// The pan's fields: the timer byte holds the frames, the three rotation words the targets, the
// first velocity word the camera-distance target.
static uint8_t start_pan(uint8_t kind, int16_t tilt, int16_t middle, int16_t yaw,
                         uint8_t frames) {
    const uint8_t slot = evt_spawn_effect(kind);
    // 255 lies outside the pool and must not be used as an index, so nothing is written without a
    // slot.
    if (slot == 255) return slot;
    EffectObject& e = g_effect_objects[slot];
    e.step_frames = frames;
    e.angle_x = tilt;
    e.angle_z = middle;
    e.yaw = yaw;
    return slot;
}

uint8_t evt_start_camera_pan(int16_t tilt, int16_t middle, int16_t yaw, uint8_t frames) {
    return start_pan(k_kind_camera_pan, tilt, middle, yaw, frames);
}

uint8_t evt_start_camera_pan_distance(int16_t tilt, int16_t middle, int16_t yaw,
                                      int16_t distance, uint8_t frames) {
    const uint8_t slot = start_pan(k_kind_camera_pan_distance, tilt, middle, yaw, frames);
    if (slot != 255) g_effect_objects[slot].velocity_x = distance;
    return slot;
}

// Tests a shared scene flag, not a slot. The start functions above only fill an effect object and
// do not set the flag themselves.
bool evt_camera_pan_running() { return g_event_scene_flags & SCENE_FLAG_CAMERA_PAN; }

void evt_scene_camera_pan(int16_t tilt, int16_t yaw, uint8_t frames, WhenPoolFull full,
                          uint8_t next) {
    const uint8_t slot = evt_start_camera_pan(tilt, g_view_middle_angle, yaw, frames);
    // With SKIP a full pool falls through: the scene goes on to `next` without the pan. With STAY
    // the sub-step is unchanged and the spawn is tried again.
    if (slot == 255 && full == WhenPoolFull::STAY) return;
    evt_scene_slot_taken();
    g_scene_substep = next;
}

uint8_t evt_scene_spawn_and_wait(uint8_t kind, uint8_t state, uint8_t next) {
    const uint8_t slot = evt_spawn_effect(kind, state);
    // Returning before the sub-step is written is what makes the scene try again on its next call.
    if (slot == 255) return slot;
    evt_scene_slot_taken();
    g_scene_substep = next;
    return slot;
}

void evt_scene_fade(uint8_t kind, uint8_t next) {
    sys_start_fade(kind);
    g_scene_substep = next;
}

void evt_scene_wait_fade(uint8_t next) {
    if (g_fade_busy == 0) g_scene_substep = next;
}

void evt_scene_go_to_area(uint16_t area, int32_t x, int32_t z, uint8_t entry, uint8_t next) {
    sys_request_area_change(area, x, z, entry);
    // Written right after the request, without waiting for the new area.
    g_scene_substep = next;
}

void evt_scene_battle(int32_t x, int32_t z, uint8_t formation, uint8_t park) {
    // `formation` is used twice: for placing the party and for the battle request.
    fld_place_party_for_battle(x, z, formation);
    btl_request_battle(formation);
    g_scene_substep = park;
}

void evt_scene_battle_here(uint8_t formation, uint8_t park) {
    const ObjectHead& leader = g_party_actors[0].head;
    // The coordinates are passed by value, so moving the party during placement does not shift the
    // battle's position.
    evt_scene_battle(leader.x, leader.z, formation, park);
}

namespace {
constexpr uint16_t k_message_lock = static_cast<uint16_t>(1u << 8);
}  // namespace

int8_t evt_hook_show_message(uint16_t n) {
    sys_show_area_message(n);
    // Only this bit is added and other holds on the player stay. Pair it with
    // evt_release_message_lock, since closing the message does not clear the bit here.
    g_player_flags |= k_message_lock;
    g_mode_request = REQUEST_MESSAGE;
    return 1;
}

// The complement is computed as an int; the cast cuts it to 0xFEFF, which keeps the other 15 bits.
void evt_release_message_lock() { g_player_flags &= static_cast<uint16_t>(~k_message_lock); }

bool evt_message_shown(uint16_t n) { return g_mode_request == REQUEST_MESSAGE && g_message_id == n; }

void evt_scene_wait_for_message(uint16_t n, uint8_t next) {
    if (evt_message_shown(n)) g_scene_substep = next;
}

void evt_scene_release_when_closed(uint8_t next) {
    // The lock is released only after the message has closed, or the player would be freed with
    // the text still open.
    if (evt_message_open()) return;
    evt_release_message_lock();
    g_scene_substep = next;
}
