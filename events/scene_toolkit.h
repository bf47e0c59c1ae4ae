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

// A scene whose sub-steps are sparse lists them as (value, handler) pairs; a value not listed
// does nothing, so the scene parks there.
struct SceneSubstep {
    uint8_t substep;
    ModuleStateFn handler;
};
void evt_scene_run_listed(const SceneSubstep* substeps, size_t count);
template <size_t N>
void evt_scene_run_listed(const SceneSubstep (&substeps)[N]) {
    evt_scene_run_listed(substeps, N);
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

// Shorthands the scenes and hooks are written with: flag n of the running module's block, the
// inclusive ranges of the hooks' rows, bytes of g_script_scratch cleared, and the leader.
inline bool evt_flag(uint8_t n) { return sys_test_flag(g_module_flags, n) != 0; }
inline void evt_set_flag(uint8_t n) { sys_set_flag(g_module_flags, n); }
inline void evt_clear_flag(uint8_t n) { sys_clear_flag(g_module_flags, n); }
constexpr bool evt_within(int32_t v, int32_t lo, int32_t hi) { return lo <= v && v <= hi; }
// Bytes first..last (0..3) of g_script_scratch set to 0.
void evt_clear_scratch_bytes(int first, int last);
// The leader's object, its character id (the first party member) and its cell.
ObjectHead& evt_leader();
uint8_t evt_leader_id();
inline int32_t evt_leader_tile_x() { return evt_leader().x >> 16; }
inline int32_t evt_leader_tile_z() { return evt_leader().z >> 16; }
// Animation `id` on party actor k, made current for the call (the member too), as a script
// would set it; the current object and member are left as they were.
void evt_set_member_animation(uint8_t k, uint8_t id);

// Starting and ending scenes.
void evt_start_scene(int8_t step, uint8_t substep = 0);
// A hook that takes the step: locks the player, starts the scene, answers 1.
int8_t evt_take_with_scene(int8_t step, uint8_t substep = 0);
// A talk handler that only starts a scene: the player locked, scene `Step` at `Substep`, and with
// BYTES_1_2 scratch bytes 1 and 2 cleared.
enum class TalkClears : uint8_t { NOTHING, BYTES_1_2 };
template <int8_t Step, uint8_t Substep, TalkClears Clears = TalkClears::NOTHING>
int8_t evt_talk_start_scene(FieldActor*, uint8_t*) {
    evt_take_with_scene(Step, Substep);
    if (Clears == TalkClears::BYTES_1_2) g_script_scratch[1] = g_script_scratch[2] = 0;
    return 0;
}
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
// The message window's text has finished (it may still be open, waiting for the button).
bool evt_message_finished();
// A hook that answers with area message n: the message shown, the player held by bit 8 of
// g_player_flags (which the scene's "release" clears) and the step taken (1).
int8_t evt_hook_show_message(uint16_t n);
void evt_release_message_lock();
// Message n is the one open.
bool evt_message_shown(uint16_t n);
// Goes to `next` once message n is open; the release goes to `next` once it has closed.
void evt_scene_wait_for_message(uint16_t n, uint8_t next);
void evt_scene_release_when_closed(uint8_t next);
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

// ---------------------------------------------------------------------------------------------
// Shared scene helpers: the patterns several chapters repeat (scene_camera.cpp,
// scene_palette.cpp, scene_party.cpp).

// "Pan end": true once the effect object in `slot` has ended. A slot of 255 (nothing was
// spawned) or any value past the pool, which a module byte may hold, counts as ended.
bool evt_effect_ended(uint8_t slot);

// "Needs a slot": a sub-step that stays until an effect object is free runs its one-off actions
// (messages, sounds, scripts, camera moves) only on its first try, and retries only the spawn.
//   if (evt_scene_first_try()) { evt_show_message(25); sys_start_fade(1); }
//   evt_scene_spawn_and_wait(135, 0, 22);   // or evt_scene_camera_pan(..., STAY, next)
// The waiting spawn ends the tries once it has a slot; starting a scene ends them too.
bool evt_scene_first_try();
// Ends the tries of the current sub-step: for a sub-step that takes its slot by other means.
void evt_scene_slot_taken();

// An effect standing on the ground at (x, z), `raise` height units above it; the slot or 255.
uint8_t evt_spawn_effect_on_ground(uint8_t kind, uint8_t state, int32_t x, int32_t z, int16_t raise = 0);

// The camera shake: each frame it runs, g_camera_offset_y moves by pattern[g_frame_counter & 3]
// times `amount` (SHIFTED: shifted left by `amount`) and the map is redrawn. It keeps the offset
// it has added, which evt_shake_stop takes back, so a shake stopped at any point of its cycle
// leaves the camera where it found it. An offset changed by other code meanwhile (a map rebuild
// sets it to 0) is where the shake counts from.
enum class ShakeScale : uint8_t { TIMES, SHIFTED };
void evt_shake_camera(const int8_t (&pattern)[4], int16_t amount, ShakeScale scale = ShakeScale::TIMES);
void evt_shake_stop();
// The shake's own part of g_camera_offset_y.
extern int16_t g_scene_shake_offset;

// The grey palette: every colour of the live colour table turns to its grey (r + g + b) / 3 in
// all three channels (STEP: each channel one step toward it), bit 15 kept, and the table is
// uploaded. Row `keep_row` (or none, -1) is left alone.
enum class GreyMode : uint8_t { STEP, SET };
void evt_grey_palette(GreyMode mode = GreyMode::SET, int keep_row = -1);

// Captions: area text n drawn this frame at (x, y), found through the message window's text
// lookup. Their brightness goes through the first 16 colours of colour-table row 0: the fade
// limits each 5-bit channel of the saved colours to `level` (0..31; a colour that is not 0 keeps
// bit 15), the restore puts the saved colours back.
void evt_draw_caption(uint16_t n, uint16_t x, uint16_t y);
void evt_demo_caption_fade(int level);
void evt_demo_caption_restore();

// Member lines: the first id of the list that stands in party slots 0 .. g_party_count - 1 says
// its message (shown, the message mode requested). Without one, MESSAGE_0 shows message 0 and
// NOTHING shows nothing. The message shown, or MESSAGE_NONE.
enum class MemberLineNone : uint8_t { MESSAGE_0, NOTHING };
uint16_t evt_member_line(const MemberLine* lines, size_t count, MemberLineNone none);
template <size_t N>
uint16_t evt_member_line(const MemberLine (&lines)[N], MemberLineNone none) {
    return evt_member_line(lines, N, none);
}

// Compositions: the loaded party model set, g_party_file & 127. A table keyed by it has one
// row per composition it knows; the others do nothing.
uint8_t evt_party_composition();
template <typename Row, size_t N>
const Row* evt_composition_row(const Row (&rows)[N]) {
    const uint8_t c = evt_party_composition();
    for (const Row& r : rows)
        if (r.composition == c) return &r;
    return nullptr;
}
// A composition's flag in a module's block: PLAIN sets it, EXCLUSIVE also clears the flags of
// every other row. False when the composition has no row.
struct CompositionFlag {
    uint8_t composition;
    uint8_t flag;
};
enum class CompositionRecord : uint8_t { PLAIN, EXCLUSIVE };
bool evt_record_composition(const CompositionFlag* rows, size_t count, CompositionRecord how,
                            uint8_t* flags);
template <size_t N>
bool evt_record_composition(const CompositionFlag (&rows)[N], CompositionRecord how,
                            uint8_t* flags = g_module_flags) {
    return evt_record_composition(rows, N, how, flags);
}
// Party presets by composition, called in the row's order (list A or B, entry n).
enum class PresetTable : uint8_t { A, B };
struct PresetCall {
    PresetTable table;
    uint8_t n;
};
constexpr int COMPOSITION_MAX_PRESETS = 3;
struct CompositionPresets {
    uint8_t composition;
    uint8_t count;
    PresetCall calls[COMPOSITION_MAX_PRESETS];
};
bool evt_run_composition_presets(const CompositionPresets* rows, size_t count);
template <size_t N>
bool evt_run_composition_presets(const CompositionPresets (&rows)[N]) {
    return evt_run_composition_presets(rows, N);
}

// Scene actors from placement records, a sprite person (kind 0, 17 bytes) or a party model
// (kind 1 or a member's model, kind 6, 16 bytes): made in FieldActor slot `slot` (the creators' slot counter, which the
// placement script owns, is left as it was); the new actor is the current object. False for a
// slot past the pool or another record kind.
bool evt_create_actor_in_slot(uint8_t slot, const uint8_t* record);
// In the first free slot: the slot, or 255 when none is free.
uint8_t evt_create_actor(const uint8_t* record);
// Two actors, or none when fewer than two slots are free; their slots go to `slots`.
bool evt_create_actor_pair(const uint8_t* first, const uint8_t* second, uint8_t (&slots)[2]);

// Services a scene opens. The inn as an event service (free, no price question): game mode 7,
// during which neither the module nor the global routines run; closed once the field mode is
// back.
void evt_open_event_inn();
bool evt_event_inn_closed();
// The rests and the inn that chapters offer through a message whose choice handler answers in
// byte 0. A refusal clears bytes 0 to 2, frees the player and ends the scene.
void evt_scene_refuse();
// Once no message is open: 200 opens the event inn and goes to `next`, 201 refuses.
void evt_scene_offer_inn(uint8_t next);
// Once the inn has closed: g_script_scratch cleared, the player free, the scene ended.
void evt_scene_end_after_inn();
// A rest darkens the screen with fade 13. In the dark the field is not drawn, the party is
// restored and the music fades out over 30 frames; then the rest's sound stream (stream 0)
// plays and is waited for.
constexpr uint8_t EVT_FADE_REST_DARK = 13, EVT_FADE_REST_LIGHT = 14;
void evt_rest_in_the_dark();
// The same once the fade has ended, then sub-step `next`.
void evt_scene_rest_dark(uint8_t next);
void evt_scene_rest_stream(uint8_t next);
void evt_scene_rest_stream_end(uint8_t next);
// A rest offered by a message choice, sub-steps first to first + 5: once the message has closed,
// 100 rests (fade 13 with the party restored and the music out, the stream, fade 14, then music
// `music` and area message 10) and 101 refuses through `refuse`.
void evt_scene_offered_rest(uint8_t first, uint8_t music, void (*refuse)());

// The party change screen: the done byte cleared, request 6; done once the screen has set it.
void evt_open_party_change();
bool evt_party_change_done();
// "Services": a frame's sleep, then request 6; closed once the request is back to 0.
void evt_request_services();
bool evt_services_closed();
// The camp menu at its direct page; closed once the request is back to 0 and the menu has
// cleared the entry byte.
void evt_open_camp_direct_page();
bool evt_camp_menu_closed();
