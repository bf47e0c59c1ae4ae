// The shape every story module shares and the helpers its scenes are written with.
//
// A module's run entry dispatches its state table by g_event_module_state: 0 the start state,
// 1 the area logic (once after each area load), 2 the scene runner, which runs entry 3 + s for
// scene step s every frame (scene 0 is the shared empty routine). A scene is a table of
// sub-step handlers by g_scene_substep: a handler that waits returns, one that is done writes
// the next sub-step; a sub-step without a handler parks the scene until other code writes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "events/event_core.h"
#include "field/actors/field_actor.h"
#include "platform/dispatch.h"

using ModuleStateFn = void (*)();
using TalkHandlerFn = int8_t (*)(FieldActor* actor, uint8_t* module_flags);
using ZoneHandlerFn = void (*)();

// The run entry: entry [g_event_module_state] of the module's state table.
template <size_t N>
void evt_module_run_states(const ModuleStateFn (&states)[N]) {
    dispatch(states, static_cast<uint8_t>(g_event_module_state));
}

// The scene runner: entry 3 + g_scene_step of the same table.
template <size_t N>
void evt_module_run_scene(const ModuleStateFn (&states)[N]) {
    if (g_scene_step < 0) return;
    dispatch(states, MODULE_FIRST_SCENE_ENTRY + static_cast<size_t>(g_scene_step));
}

// A scene's sub-step handlers: handler [g_scene_substep]; one past the table or null does
// nothing. Out of line, so that a scene and its module's state table never inline into one
// another.
void evt_scene_run_substeps(const ModuleStateFn* substeps, size_t count);
template <size_t N>
void evt_scene_run_substeps(const ModuleStateFn (&substeps)[N]) {
    evt_scene_run_substeps(substeps, N);
}

// The shared start state: the module begins where the previous one left the party.
void evt_module_start_area_logic();

// The talk entry: talk table [the actor's talk handler] with the module's flags. A handler byte
// past the table runs the shared no-op.
template <size_t N>
int8_t evt_module_call_talk(const TalkHandlerFn (&table)[N], FieldActor* actor) {
    const uint8_t h = actor->script.talk_handler;
    if (h >= N || !table[h]) return 0;
    return table[h](actor, g_module_flags);
}

// The action entry: the handler of the first matching zone, 0 (taken); -1 when none matches.
int8_t evt_module_action(const TriggerZone* zones, const ZoneHandlerFn* handlers, uint8_t count,
                         int32_t tile_x, int32_t tile_z);

// Starting and ending scenes.
void evt_start_scene(int8_t step, uint8_t substep = 0);
// A hook that takes the step: locks the player, starts the scene, answers 1.
int8_t evt_take_with_scene(int8_t step);
void evt_end_scene();
// Unlocks the player and ends the scene.
void evt_finish_scene();

void evt_clear_script_scratch();
// A start state's wait for the data it has requested: a frame at a time until it is loaded.
void evt_wait_for_load();
// Counts g_scene_wait down; true in the frame it reaches 0.
bool evt_scene_countdown();

// Messages: shown in the message mode, which keeps running the module; the request stays 2
// until the message has closed.
void evt_show_message(uint16_t n);
void evt_show_system_message(uint16_t id);
bool evt_message_open();
// Shows area message n and goes to sub-step `next`.
void evt_scene_message(uint16_t n, uint8_t next);
// Goes to sub-step `next` once the message has closed.
void evt_scene_wait_message(uint8_t next);

// One line per character id: a member that is that character says the message.
struct MemberLine {
    uint8_t character_id;
    uint16_t message;
};
// For each of the three party members in turn, the lines in order: the last match is the
// message shown. The message mode is requested even when nobody matched.
void evt_message_by_membership(const MemberLine (&lines)[3]);

// A balloon over the leader: picture (v + 112) & 255 at the height of the leader's character
// id in `heights` (0 for ids past its end); the slot goes into the leader's owner byte. The
// slot, or 255 when no effect object is free.
uint8_t evt_show_leader_balloon(uint8_t v, const uint8_t* heights, size_t height_count);

// Gives one of item `id` of `category` and copies its name into name string `name_string`
// for the message that names it; false, with nothing changed, when the list is full.
bool evt_hand_out_prize(int category, uint8_t id, uint8_t name_string);

// Effect objects. A spawn takes a free slot and writes in-use 1, the kind and its first state;
// the caller then writes the kind's parameters into the returned slot. 255: none was free.
uint8_t evt_spawn_effect(uint8_t kind, uint8_t state = 0);

// Camera pans (kinds 19 and 49): the three target angles (4096 per turn) reached after
// `frames` frames; kind 49 also moves the camera distance. The slot or 255 (no pan).
uint8_t evt_start_camera_pan(int16_t tilt, int16_t middle, int16_t yaw, uint8_t frames);
uint8_t evt_start_camera_pan_distance(int16_t tilt, int16_t middle, int16_t yaw,
                                      int16_t distance, uint8_t frames);
bool evt_camera_pan_running();

// What a sub-step does when no effect object is free: skip the effect and go on, or stay and
// try again next frame.
enum class WhenPoolFull : uint8_t { SKIP, STAY };

// A pan to (tilt, the current middle angle, yaw); goes to `next` unless the pool is full and
// the sub-step stays.
void evt_scene_camera_pan(int16_t tilt, int16_t yaw, uint8_t frames, WhenPoolFull full,
                          uint8_t next);
// An effect whose own work moves the scene on: without it the scene would wait for ever, so
// the sub-step stays until a slot is free. The slot once spawned (then the sub-step is
// `next`), else 255.
uint8_t evt_scene_spawn_and_wait(uint8_t kind, uint8_t state, uint8_t next);

// A fade, and the sub-step that goes on once it has ended.
void evt_scene_fade(uint8_t kind, uint8_t next);
void evt_scene_wait_fade(uint8_t next);

// An area change the scene goes on from at sub-step `next` in the new area.
void evt_scene_go_to_area(uint16_t area, int32_t x, int32_t z, uint8_t entry, uint8_t next);

// A scripted battle at (x, z): the scene parks at `park` (a sub-step with no handler) until the
// battle's hooks write where it goes on.
void evt_scene_battle(int32_t x, int32_t z, uint8_t formation, uint8_t park);
// The same at the leader's position.
void evt_scene_battle_here(uint8_t formation, uint8_t park);
