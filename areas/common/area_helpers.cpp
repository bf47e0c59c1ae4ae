// The helpers of areas/area_helpers.h: members, balloons, shakes, fades, drops,
// switches, end points of steps, choices and inline script arguments.
#include "areas/area_helpers.h"

#include <cstdio>
#include <cstdlib>

#include "areas/area_patterns.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/objects/animation.h"
#include "field/party/movement.h"
#include "field/party/party.h"
#include "field/script/move_script.h"
#include "field/story_names.h"

namespace {

// Moves and dresses the objects of an area for its scripts: effects over party members, shakes,
// fades, falls, switches and tile tests. Most helpers work on shared globals, above all
// g_current_object and g_script_context, so the caller must have set these first; many return
// quietly when the one they need is null. A shake or a wait for a free effect spans several frames
// by moving the script's program counter back, so that the same callout runs again. Positions and
// heights are 32-bit values with the whole tile or height unit in the upper 16 bits.
constexpr uint8_t k_empty_member = 255;
constexpr int32_t k_drop_height = 2000;
constexpr int32_t k_drop_acceleration = -8;
constexpr uint8_t k_switch_cooldown_frames = 15;
constexpr uint16_t k_callout_size = 2;

// Adds as unsigned because signed overflow is undefined in C++; a coordinate that passes the end
// of the range wraps round instead.
int32_t wrap_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Puts whole units in the upper 16 bits. The shift is done unsigned so that negative input works:
// -8 becomes 0xFFF80000.
int32_t height_word(int32_t units) { return static_cast<int32_t>(static_cast<uint32_t>(units) << 16); }

// The actor of slot k made the current object, and the height entry of the member of slot
// `id_slot` (or k).
PartyActor* balloon_actor(uint8_t k, uint8_t id_slot, const int8_t* heights, size_t count, int8_t* height) {
    // Two slots can be in play: p is the actor that carries the effect, while m only supplies the
    // character id that picks the height. Both must be filled slots, or the caller gets null and
    // g_current_object keeps its old value.
    PartyActor* p = area_party_slot(k);
    const PartyActor* m = area_party_slot(id_slot == AREA_SAME_SLOT ? k : id_slot);
    if (!p || !m) return nullptr;
    const uint8_t id = m->character.character_id;
    *height = id < count ? heights[id] : 0;
    g_current_object = &p->head;
    return p;
}

// Remembers the effect's slot in the actor's parameter byte. 255 stands for no slot and leaves the
// byte as it was, but it is still returned so that the caller can see it.
uint8_t keep_slot(PartyActor* p, uint8_t slot) {
    if (slot != 255) p->head.parameter = slot;
    return slot;
}

// Moves one colour byte, read as signed, towards the target without passing it, and tells whether
// it is there. From 10 with target 16 and step 4 it goes to 14, then 18 is cut to 16 and the
// result is true. A step of zero, or one that points away from the target, leaves the byte alone,
// so the result stays false unless the two are already equal.
bool fade_byte(uint8_t& byte, int8_t target, int8_t step) {
    const int b = static_cast<int8_t>(byte);
    if (step > 0 && b < target) byte = static_cast<uint8_t>(b + step > target ? target : b + step);
    else if (step < 0 && b > target) byte = static_cast<uint8_t>(b + step < target ? target : b + step);
    return static_cast<int8_t>(byte) == target;
}

// Moves the counter back by the callout's two bytes so that the same callout runs again. A null
// script means the one in g_script_context; with neither there is nothing to rewind.
void repeat_callout(MoveScriptState* script) {
    MoveScriptState* s = script ? script : g_script_context;
    if (s) s->program_counter = static_cast<uint16_t>(s->program_counter - k_callout_size);
}

}  // namespace

// Returns null for a slot past the party count, past the array, or holding the empty id 255, so
// callers need only the null test.
PartyActor* area_party_slot(uint8_t k) {
    if (k >= g_party_count || k >= PARTY_ACTOR_COUNT) return nullptr;
    PartyActor& p = g_party_actors[k];
    return p.character.character_id == k_empty_member ? nullptr : &p;
}

void area_script_steps(uint8_t facing, uint8_t n) {
    ObjectHead* o = g_current_object;
    MoveScriptState* s = g_script_context;
    if (!o || !s) return;
    // Only the low three bits hold the direction; the upper five are kept. An old value of 0x2B
    // turned to facing 6 gives 0x2E.
    o->facing = static_cast<uint8_t>((o->facing & ~7) | (facing & 7));
    s->steps_left = n;
    // With n at zero the actor only turns and no step is begun.
    if (n != 0) fld_begin_script_step(s, facing & 7);
}

// Reads slot 0 directly, without the empty test of area_party_slot, so an empty first slot gives
// 255.
uint8_t area_leader_character() { return g_party_actors[0].character.character_id; }

int8_t area_mark_switch(uint8_t* global_flags, uint8_t flag, const uint8_t (&set)[4], uint8_t all) {
    // The flag is set before the loop so that the switch just used counts; the last of the four to
    // be marked therefore also sets the common flag in the same call.
    sys_set_flag(global_flags, flag);
    for (uint8_t f : set)
        if (!sys_test_flag(global_flags, f)) return 0;
    sys_set_flag(global_flags, all);
    return 0;
}

// Hands the actor to a script at a chosen point: mode, script index and counter are written
// together, since a counter means something only within its own script.
void area_actor_to_script(FieldActor& a, uint8_t script, uint16_t program_counter) {
    a.head.mode = 4;
    a.script.script_index = script;
    a.script.program_counter = program_counter;
}

// Turns the current actor's address into its index. 255 answers both a null pointer and an actor
// that lies outside g_field_actors.
uint8_t area_field_actor_index() {
    const FieldActor* a = g_current_field_actor;
    if (!a || a < g_field_actors || a >= g_field_actors + FIELD_ACTOR_COUNT) return 255;
    return static_cast<uint8_t>(a - g_field_actors);
}

void area_print_number(uint8_t n, int value) {
    if (n >= NAME_STRING_COUNT) return;
    // snprintf cuts the digits to the string's size and keeps the closing zero, so a long number
    // cannot run into the next name string.
    std::snprintf(reinterpret_cast<char*>(g_name_strings[n]), NAME_STRING_SIZE, "%d", value);
}

// Places the effect by the member's screen position, where area_emote_over_member uses the map
// position and height. Passing an id_slot takes the height entry from another member's character
// while the effect stays over slot k.
uint8_t area_balloon_over_member(uint8_t k, uint8_t symbol, const int8_t* heights, size_t count, uint8_t id_slot) {
    int8_t height = 0;
    PartyActor* p = balloon_actor(k, id_slot, heights, count, &height);
    if (!p) return 255;
    return keep_slot(p, fld_spawn_effect(symbol, 0, height, static_cast<uint16_t>(p->head.screen_x),
                                         static_cast<uint16_t>(p->head.screen_y)));
}

uint8_t area_emote_over_member(uint8_t k, uint8_t type, const int8_t* heights, size_t count, uint8_t id_slot) {
    int8_t height = 0;
    PartyActor* p = balloon_actor(k, id_slot, heights, count, &height);
    if (!p) return 255;
    return keep_slot(p, fld_spawn_effect_kind25(type, 0, height, p->head.x, p->head.z, p->head.height));
}

// Makes one frame of a shake that ends by itself. half_mark is both the frames left and, in its
// low four bits, the table index, so the table is read backwards: a count of 20 starts at entry 4,
// goes down to 0 and carries on from 15. At zero nothing moves and the result is false.
bool area_shake_step(ObjectHead& o, const AreaShakeTable& table, int32_t amplitude) {
    if (o.half_mark == 0) return false;
    const int32_t d = table[o.half_mark & 15] * amplitude;
    o.x = wrap_add(o.x, d);
    // z takes the opposite of the change in x, so the object shakes along a diagonal.
    o.z = wrap_add(o.z, -d);
    o.half_mark--;
    return true;
}

// Shakes without an end: half_mark is not tested and goes from 0 to 255, so the caller must decide
// when to stop. The table value used is returned for that caller.
int8_t area_shake_step_on(ObjectHead& o, const AreaShakeTable& table, int32_t amplitude) {
    const int8_t t = table[o.half_mark & 15];
    o.x = fx_wrap_add(o.x, fx_wrap_mul(t, amplitude));
    o.z = fx_wrap_sub(o.z, fx_wrap_mul(t, amplitude));
    o.half_mark = static_cast<uint8_t>(o.half_mark - 1);
    return t;
}

// Arms the shake without moving anything yet. Setting sub_sub_state to 1 is what sends the
// repeated callout to the step branch of area_shake_machine.
void area_shake_start_state(uint8_t frames, MoveScriptState* script) {
    ObjectHead* o = g_current_object;
    if (!o) return;
    o->half_mark = frames;
    o->sub_sub_state = 1;
    repeat_callout(script);
}

void area_shake_step_state(const AreaShakeTable& table, int32_t amplitude, MoveScriptState* script) {
    ObjectHead* o = g_current_object;
    if (!o) return;
    if (!area_shake_step(*o, table, amplitude)) {
        o->sub_sub_state = 0;  // the script goes on
        return;
    }
    repeat_callout(script);
}

// Runs a whole shake from one callout, with sub_sub_state choosing between start and step. With
// frames at 3 the callout runs five times: one to start, three that move, and one that finds the
// count at zero, clears the state and lets the counter stand. The state must be 0 on the first
// call, or the start is skipped.
void area_shake_machine(const AreaShakeTable& table, uint8_t frames, int32_t amplitude, MoveScriptState* script) {
    ObjectHead* o = g_current_object;
    if (!o) return;
    if (o->sub_sub_state == 0) area_shake_start_state(frames, script);
    else area_shake_step_state(table, amplitude, script);
}

bool area_fade_colour_bytes(ObjectHead& o, int8_t target, int8_t step) {
    // The three results are taken before they are joined; calling fade_byte inside the && would
    // hold green and blue back until red had arrived.
    const bool r = fade_byte(o.colour_r, target, step);
    const bool g = fade_byte(o.colour_g, target, step);
    const bool b = fade_byte(o.colour_b, target, step);
    return r && g && b;
}

// Adds d to the colour shift of the current member's palette effect. The sums are cut to a signed
// byte, not clamped: 120 plus 10 becomes -126. A palette slot outside the effect table is ignored.
void area_shift_member_palette(int8_t d) {
    const PartyActor* p = g_party_member_current;
    if (!p || p->palette_slot >= PALETTE_EFFECT_COUNT) return;
    PaletteEffectSlot& s = g_palette_effects[p->palette_slot];
    s.red = static_cast<int8_t>(s.red + d);
    s.green = static_cast<int8_t>(s.green + d);
    s.blue = static_cast<int8_t>(s.blue + d);
}

// Lifts the object 2000 units above the ground under it and clears its speed. The acceleration is
// left in work_word, where area_drop_fall reads it each frame, so this must run first and nothing
// else may use that word during the fall.
void area_drop_start() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    o->height = height_word(fld_actor_ground_height(o->x, o->z) + k_drop_height);
    o->velocity_x = o->velocity_z = o->vertical_velocity = 0;
    o->work_word = k_drop_acceleration;
}

bool area_drop_fall() {
    ObjectHead* o = g_current_object;
    if (!o) return false;
    // Speed grows by 8 units downwards per call: -8, -16, -24, kept in the same upper-word form as
    // the height.
    o->vertical_velocity = wrap_add(o->vertical_velocity, height_word(o->work_word));
    // The party's own frame of movement needs the member being run; any other object moves
    // and animates plainly.
    if (g_party_member_current && o == &g_party_member_current->head) {
        fld_move_and_animate();
    } else {
        fld_apply_velocity();
        fld_advance_animation();
    }
    // The ground is looked up after the move, at the place the object has now reached.
    const int16_t ground = fld_actor_ground_height(o->x, o->z);
    // Landing needs the height to be below the ground; an object exactly level with it counts as
    // still falling. The height is then set to the ground so that the overshoot of the last frame
    // does not show.
    if (ground <= static_cast<int16_t>(o->height >> 16)) return false;
    o->height = height_word(ground);
    o->vertical_velocity = 0;
    o->work_word = 0;
    return true;
}

uint8_t area_leader_facing() { return g_party_actors[0].head.facing & 7; }

int8_t area_press_switch(uint8_t flag, uint16_t sound) {
    // During the cooldown a press does nothing and returns 0, so a player who stays on the switch
    // does not toggle it again at once. A press that counts returns 1.
    if (sys_test_flag(g_global_flags, FLAG_SWITCH_COOLDOWN)) return 0;
    sys_toggle_flag(g_global_flags, flag);
    fx_start_switch_cooldown(k_switch_cooldown_frames);
    sys_play_sound_effect(sound);
    return 1;
}

// Works out where the step in progress will end: the position plus the velocity for each frame
// left. With x at 0x100000, a velocity of 0x1000 and 16 frames, the result is 0x110000, one tile
// further on.
void area_party_end_point(const PartyActor& p, int32_t* x, int32_t* z) {
    const ObjectHead& h = p.head;
    *x = wrap_add(h.x, static_cast<int32_t>(static_cast<uint32_t>(h.velocity_x) * h.step_frames));
    *z = wrap_add(h.z, static_cast<int32_t>(static_cast<uint32_t>(h.velocity_z) * h.step_frames));
}

bool area_tile_in_box(int32_t x, int32_t z, const AreaTileBox& box) {
    // The cast to unsigned lets one comparison test both edges. A tile one short of x0 gives
    // 65535, which fails the width test just as a tile beyond the far edge does.
    const uint16_t dx = static_cast<uint16_t>((x >> 16) - box.x0);
    const uint16_t dz = static_cast<uint16_t>((z >> 16) - box.z0);
    return dx < box.width && dz < box.depth;
}

bool area_tile_in_zone(int32_t x, int32_t z, const AreaTileZone& zone) {
    // The reach is exclusive: 1 matches only the zone's own tile, 2 takes in one tile on either
    // side, and 0 matches nothing.
    return std::abs((x >> 16) - zone.x) < zone.reach_x && std::abs((z >> 16) - zone.z) < zone.reach_z;
}

bool area_point_near_cell(int32_t x, int32_t z, uint8_t size, int32_t cx, int32_t cz) {
    // The reach is half a tile for each unit of size plus one whole tile, so size 1 gives 0x18000,
    // or one and a half tiles. The sums use 64 bits so that distant points cannot overflow.
    const int64_t reach = (static_cast<int64_t>(size) + 2) * 0x8000;
    return std::llabs(static_cast<int64_t>(x) - static_cast<int64_t>(cx) * 0x10000) < reach &&
           std::llabs(static_cast<int64_t>(z) - static_cast<int64_t>(cz) * 0x10000) < reach;
}

void area_choice_service(const AreaService* table, size_t count) {
    // The window is closed before the answer is checked, so an answer without a table entry still
    // closes it.
    g_message_id = MESSAGE_NONE;
    const int answer = g_message_choice;
    if (!g_talked_actor || answer < 0 || static_cast<size_t>(answer) >= count) return;
    // The service screens read the low bytes of the two work words.
    ObjectHead& h = g_talked_actor->head;
    // Only the low byte is replaced: 0x12345678 with kind 3 becomes 0x12345603.
    h.carrier = static_cast<int32_t>((static_cast<uint32_t>(h.carrier) & ~0xFFu) | table[answer].kind);
    h.carrier_offset = static_cast<int32_t>((static_cast<uint32_t>(h.carrier_offset) & ~0xFFu) | table[answer].shop);
}

void area_open_message(uint16_t n) {
    sys_show_area_message(n);
    g_mode_request = REQUEST_MESSAGE;
}

// Picks who speaks by the order of ids, not by the order of the party: the first id found among
// the members wins and its message is opened. False means that none of the four is present and no
// message was opened.
bool area_speaker_pick(const uint8_t (&ids)[4], const uint16_t (&messages)[4]) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < g_party_count && j < PARTY_ACTOR_COUNT; j++)
            if (g_party_actors[j].character.character_id == ids[i]) {
                area_open_message(messages[i]);
                return true;
            }
    return false;
}

void area_draw_sky(float bottom, const FxColour& top, const FxColour& below) {
    const FxTarget sky = fx_to_layer(7);
    fx_draw_mode_page(sky, 0x95, 1);
    fx_draw_gouraud_rect(sky, 0, 0, 320, bottom, top, below, false);
}

void area_start_scene(int8_t step, uint8_t substep) {
    fld_lock_player();
    // Answers stored by the choice handlers live in these bytes, so they are cleared to keep an
    // earlier scene's answers out of this one.
    for (uint8_t& b : g_script_scratch) b = 0;
    g_scene_substep = substep;
    g_scene_step = step;
}

void area_answer_routine(int8_t state) {
    // A routine number of 0 means that none is running; the state is then left alone.
    if (g_event_routine != 0) g_event_routine_state = state;
}

bool area_script_argument(uint8_t k, uint8_t* out) {
    *out = 0;
    const AreaScript* s = g_current_move_script;
    if (!s || !s->bytes || !g_script_context) return false;
    // Arguments follow the callout's two bytes. With the counter at 10, argument 0 is byte 12. The
    // sum is made in 32 bits so that it cannot wrap before the length test; on failure the caller
    // finds 0 in out.
    const uint32_t at = static_cast<uint32_t>(g_script_context->program_counter) + k_callout_size + k;
    if (at >= s->length) return false;
    *out = s->bytes[at];
    return true;
}

ObjectHead* area_spawn_above_object(uint8_t kind) {
    ObjectHead* o = g_current_object;
    if (!o) return nullptr;
    AreaEffectSpawn spawn{};
    spawn.kind = kind;
    spawn.fields = AREA_FX_POSITION;
    spawn.x = o->x;
    spawn.z = o->z;
    // 0x1000000 is 256 height units in the upper word.
    spawn.height = fx_wrap_add(o->height, 0x1000000);
    // Waiting is always on here: with no free slot the callout is rewound, null comes back and
    // parameter keeps its old value until a later try succeeds.
    EffectObject* e = area_callout_spawn_effect(spawn, true);
    if (e) o->parameter = area_effect_slot(e);
    return e;
}

// Unlike area_spawn_above_object this leaves the object's parameter alone, so only the returned
// pointer leads to the effect. The caller chooses whether a full table repeats the callout or
// drops the effect.
ObjectHead* area_spawn_at_object(uint8_t kind, bool wait) {
    const ObjectHead* o = g_current_object;
    if (!o) return nullptr;
    AreaEffectSpawn spawn{};
    spawn.kind = kind;
    spawn.fields = AREA_FX_POSITION;
    spawn.x = o->x;
    spawn.z = o->z;
    spawn.height = o->height;
    return area_callout_spawn_effect(spawn, wait);
}
