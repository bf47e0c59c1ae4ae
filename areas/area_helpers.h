// The helpers that area after area repeats: look here before writing a routine of an area, and
// add to this header (bodies in areas/common/) rather than write a second copy in an area's file.
//
// Party slots are 0 .. g_party_count - 1; a member id is the id in the party actor's copy of its
// character record. Routines that work "on the object" use g_current_object, as the field's do.
#pragma once

#include <cstddef>
#include <cstdint>

#include "field/objects/object_head.h"
#include "field/script/move_script_state.h"

struct PartyActor;
struct FieldActor;

// ---------------------------------------------------------------------------------------------
// Party slots

// The party actor of slot k with a member in it, or null: a slot past g_party_count or one whose
// member id is 255 (empty) has none.
PartyActor* area_party_slot(uint8_t k);

// The member id of party actor 0 (the leader's character).
uint8_t area_leader_character();

// Sets global flag `flag` of a four-switch set and, once all of `set` are set, flag `all`
// (the object handlers that light one of the four).
int8_t area_mark_switch(uint8_t* global_flags, uint8_t flag, const uint8_t (&set)[4], uint8_t all);

// Field actor `a` to script mode (4) on move script `script` from its start: the interpreter
// adds 2 to a program counter of 0xFFFE before it reads, so callouts inside the running script
// pass that, others 0.
constexpr uint16_t AREA_SCRIPT_RESTART = 0xFFFE;
void area_actor_to_script(FieldActor& a, uint8_t script, uint16_t program_counter = 0);

// Half-cell steps of `n` in `facing` on the running script (g_script_context) for
// g_current_object, as the step commands begin them: the facing and the count are written, and a
// count of 0 begins no step.
void area_script_steps(uint8_t facing, uint8_t n);

// The field-actor slot (0..29) of g_current_field_actor; 255 when none runs or it is not one of
// the 30 (an extra actor).
uint8_t area_field_actor_index();

// The number of entries of an area table, for its AreaCodeTables count.
template <typename T, size_t N>
constexpr uint16_t area_count(const T (&)[N]) {
    return static_cast<uint16_t>(N);
}

// `value` printed with "%d" into name string `n` (text code 7 n inserts it).
void area_print_number(uint8_t n, int value);

// ---------------------------------------------------------------------------------------------
// Balloons and emotes over members

// The id slot argument: the height comes from the member of the balloon's own slot.
constexpr uint8_t AREA_SAME_SLOT = 255;

// Balloon `symbol` over party slot k (fld_spawn_effect with the actor's screen position), its
// vertical offset the height table's entry for the member id in slot `id_slot` (usually k; an id
// past the table gives 0). Made with that party actor as g_current_object, which stays on it;
// the new effect slot goes into the actor's owner byte (`parameter`). Nothing, and 255, when
// either slot has no member or the pool is full. An id slot goes with the table's count: given
// after a bare table it would be taken for the count.
uint8_t area_balloon_over_member(uint8_t k, uint8_t symbol, const int8_t* heights, size_t count,
                                 uint8_t id_slot = AREA_SAME_SLOT);
template <size_t N>
uint8_t area_balloon_over_member(uint8_t k, uint8_t symbol, const int8_t (&heights)[N],
                                 uint8_t id_slot = AREA_SAME_SLOT) {
    return area_balloon_over_member(k, symbol, heights, N, id_slot);
}
// The same as an emote (effect kind 25, fld_spawn_effect_kind25) at the actor's x, z and height.
uint8_t area_emote_over_member(uint8_t k, uint8_t type, const int8_t* heights, size_t count,
                               uint8_t id_slot = AREA_SAME_SLOT);
template <size_t N>
uint8_t area_emote_over_member(uint8_t k, uint8_t type, const int8_t (&heights)[N],
                               uint8_t id_slot = AREA_SAME_SLOT) {
    return area_emote_over_member(k, type, heights, N, id_slot);
}

// A free effect object of `kind` at g_current_object's x, z and height word (null without a
// current object or a free slot; with `wait` the callout then runs again next frame).
ObjectHead* area_spawn_at_object(uint8_t kind, bool wait);
// A free effect object of `kind` at g_current_object's x and z with its height word + 0x1000000
// (256 units up), its slot kept in the object's spawn parameter byte (`parameter`); while the
// pool is full the callout runs again next frame and nothing is kept. Null then.
ObjectHead* area_spawn_above_object(uint8_t kind);

// ---------------------------------------------------------------------------------------------
// The shake

using AreaShakeTable = int8_t[16];
// One frame of the diagonal shake of `o`: at counter (`half_mark`) 0 answers false and moves
// nothing; otherwise x += t x amplitude and z -= t x amplitude with t = table[counter & 15],
// counter - 1, true. A table whose 16 entries sum to 0 ends where it began after a multiple of
// 16 frames.
bool area_shake_step(ObjectHead& o, const AreaShakeTable& table, int32_t amplitude);
// One frame of the same shake whose counter never stops: it runs on through 0 and 255, for the
// shakes that end on a scene value instead. Answers t.
int8_t area_shake_step_on(ObjectHead& o, const AreaShakeTable& table, int32_t amplitude);
// The shake as a callout's local machine on byte 4 of g_current_object (run on command 0xDE):
// state 0 sets the counter to `frames`; state 1 steps each frame; the counter at 0 puts byte 4
// back to 0 and the script goes on. While it runs the program counter of `script` moves back by
// 2 (null: g_script_context).
void area_shake_machine(const AreaShakeTable& table, uint8_t frames, int32_t amplitude,
                        MoveScriptState* script = nullptr);
// Its two states, for areas that name them in their own local tables: the start (counter =
// `frames`, state 1, the callout again) and a step (the script goes on once the counter is 0).
void area_shake_start_state(uint8_t frames, MoveScriptState* script = nullptr);
void area_shake_step_state(const AreaShakeTable& table, int32_t amplitude, MoveScriptState* script = nullptr);

// ---------------------------------------------------------------------------------------------
// Heights

// The signed height in the upper half of an object's height word.
inline int16_t area_height(const ObjectHead& o) { return static_cast<int16_t>(o.height >> 16); }
// That height moved by `d` (wrapping as the 16-bit value it is); the word's lower half stays.
inline void area_raise(ObjectHead& o, int d) {
    const uint16_t h = static_cast<uint16_t>(area_height(o) + d);
    o.height = static_cast<int32_t>(static_cast<uint32_t>(h) << 16 | (static_cast<uint32_t>(o.height) & 0xFFFF));
}

// ---------------------------------------------------------------------------------------------
// Colour-byte fades

// One frame of a fade of `o`'s three colour bytes, read as signed: a byte below `target` (step
// above 0) or above it (step below 0) moves by `step`, never past the target. True when all three
// stand at the target. From 128 (-128) to 192 (-64) by 4 takes 16 frames.
bool area_fade_colour_bytes(ObjectHead& o, int8_t target, int8_t step);

// The three colour shifts of the palette effect that the party actor being run keeps
// (`palette_slot`) moved by `d` (8-bit wrap); nothing for a slot of 32 or more (255: none started,
// or all were in use).
void area_shift_member_palette(int8_t d);

// ---------------------------------------------------------------------------------------------
// The drop from above

// Starts a drop of g_current_object: its height 2000 above fld_actor_ground_height under it,
// the three velocity words 0 and the acceleration (`work_word`, whole height units a frame, as
// the field's jumps keep it) -8.
void area_drop_start();
// One frame of the drop: vertical velocity + acceleration, one frame of movement and animation;
// when the ground (fld_actor_ground_height) is then above the object, it lands there with the
// vertical velocity and acceleration 0. True in the frame it lands.
bool area_drop_fall();

// ---------------------------------------------------------------------------------------------
// Switches pressed with the action button

// A 4-byte switch record: tile x, tile z, the leader's facing (low nibble), a global flag.
// Records of other shapes keep members `x`, `z` and `facing` for area_find_switch.
struct AreaSwitch {
    uint8_t x;
    uint8_t z;
    uint8_t facing;
    uint8_t flag;
};
static_assert(sizeof(AreaSwitch) == 4);
// The leader's facing, 0..7.
uint8_t area_leader_facing();
// The first record whose tile is (tile x, tile z) and whose facing nibble is the leader's
// facing; null for none.
template <typename Record, size_t N>
const Record* area_find_switch(const Record (&records)[N], int32_t tile_x, int32_t tile_z) {
    const uint8_t facing = area_leader_facing();
    for (const Record& r : records)
        if (r.x == tile_x && r.z == tile_z && (r.facing & 15) == facing) return &r;
    return nullptr;
}
// A switch press under the cool-down (global flag 28): while the flag is clear toggles global
// flag `flag`, fx_start_switch_cooldown(15) and sound `sound`, answering 1 (the press is taken);
// while it is set nothing, 0.
int8_t area_press_switch(uint8_t flag, uint16_t sound);

// ---------------------------------------------------------------------------------------------
// Where party members' steps end

// The point a party actor stands on when its running step ends: x + x velocity x frames left,
// likewise z (16.16, wrapping as positions do).
void area_party_end_point(const PartyActor& p, int32_t* x, int32_t* z);
// The first party slot (0 .. g_party_count - 1, slot order; with `active_only` only actors whose
// active bit is set) whose end point passes `test`(actor, x, z); -1 for none.
template <typename Test>
int area_find_party_end_point(Test test, bool active_only = false);
// Tests of an end point (16.16): the tile (upper halves) in a box, by unsigned differences from
// its corner; the tile within a zone's reach of its centre; the point within (size + 2) half
// cells of cell (cx, cz)'s corner (size: the actor's size byte).
struct AreaTileBox {
    uint8_t x0;
    uint8_t z0;
    uint8_t width;
    uint8_t depth;
};
bool area_tile_in_box(int32_t x, int32_t z, const AreaTileBox& box);
struct AreaTileZone {
    uint8_t x;
    uint8_t z;
    uint8_t reach_x;
    uint8_t reach_z;
};
bool area_tile_in_zone(int32_t x, int32_t z, const AreaTileZone& zone);
bool area_point_near_cell(int32_t x, int32_t z, uint8_t size, int32_t cx, int32_t cz);

// ---------------------------------------------------------------------------------------------
// Choices

// Service choice: close; the talked-to actor (g_talked_actor, `g_talk_target` elsewhere) gets
// the service kind and shop number of entry [answer] of the table in its service bytes, which
// the service mode reads. An answer past the table, or no actor, writes nothing.
struct AreaService {
    uint8_t kind;
    uint8_t shop;
};
void area_choice_service(const AreaService* table, size_t count);
template <size_t N>
void area_choice_service(const AreaService (&table)[N]) {
    area_choice_service(table, N);
}
// Area message n opened by area code itself, with the field's message request (2).
void area_open_message(uint16_t n);
// A speaker chosen by the list, not by the party's order: the first of `ids` that a party member
// has opens the message of the same place (area_open_message). False, opening nothing, when no
// listed member is in the party.
bool area_speaker_pick(const uint8_t (&ids)[4], const uint16_t (&messages)[4]);
// Scene choice: locks the player, scratch bytes 0..3 = 0, then g_scene_substep and g_scene_step
// (the story module's running scene picks it up).
void area_start_scene(int8_t step, uint8_t substep);
// The answer to the question of a running global event routine: g_event_routine_state = state,
// only while a routine runs (g_event_routine not 0). Starters that leave the state unwritten
// then begin at 0, where the routine's end left it, never at a stale answer.
void area_answer_routine(int8_t state);

// ---------------------------------------------------------------------------------------------
// Inline script arguments

// Byte k after the callout's own two bytes in the script the interpreter is running for
// g_script_context (the command at its program counter is the callout). False, with 0, when no
// script runs for that state or the byte lies past the script's end.
bool area_script_argument(uint8_t k, uint8_t* out);

// ---------------------------------------------------------------------------------------------
// The map block

// Writes `value` into words 2 and 3 of the first record of the map command list whose top byte
// is `kind` (the words it has of them). False when the list has no such record.
bool area_write_map_command(uint8_t kind, uint32_t value);
// Applies every conditional cell-change record of the loaded map (fld_apply_cell_change).
void area_apply_cell_changes();

// ---------------------------------------------------------------------------------------------
// Drawing

// The framed panel of the contest's distances, also drawn by other areas: a semi-transparent
// box on layer 1 with bevelled corners (style 0 grey 0xAC on page 15, others white on page 47,
// colour table (style x 32 + 16, 481)), then the window border inside it (sunken for a style
// other than 0).
void area_075_draw_panel(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t style);
// The sky behind a scene: a draw mode (dithered, texture page word 0x95) and an opaque Gouraud
// quad from the top of the screen down to `bottom`, `top` above and `below` at the bottom, both
// on layer 7, which is drawn first.
struct FxColour;
void area_draw_sky(float bottom, const FxColour& top, const FxColour& below);

// ---------------------------------------------------------------------------------------------
// Template bodies

#include "core/party/characters.h"
#include "field/party/party_actor.h"

template <typename Test>
int area_find_party_end_point(Test test, bool active_only) {
    for (int i = 0; i < g_party_count && i < PARTY_ACTOR_COUNT; i++) {
        const PartyActor& p = g_party_actors[i];
        if (active_only && !(p.head.flags & OBJ_ACTIVE)) continue;
        int32_t x, z;
        area_party_end_point(p, &x, &z);
        if (test(p, x, z)) return i;
    }
    return -1;
}
