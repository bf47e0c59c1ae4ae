// Laser barriers: glowing beams across the map, switched by global flags, that turn back party
// members who step into them. Kinds 40 and 42 draw on layer 3; kinds 111 (area 139) and 138
// (area 168) link their beams at map rows.
//
// The beam's ends lie in the object: A in vel_x, vel_z, vel_y, B in work0, work1, work2 (x and z
// 16.16, heights as height words); the colour entry in param.
#include "effects/map_gimmicks/map_gimmicks.h"

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/objects/effect_slots.h"
#include "field/objects/object_queries.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"

const FxColour g_barrier_colours_139[2] = {{128, 128, 0}, {0, 16, 70}};
const uint8_t g_barrier_cells_139[8] = {10, 11, 12, 13, 62, 63, 64, 65};

namespace {

constexpr int32_t CELL = 0x10000;
constexpr int32_t HALF = 0x8000;
constexpr int32_t cells(int c) { return c * CELL; }
constexpr int16_t BEAM_RAISE = 256;
constexpr uint8_t BEAM_LAYER = 3;
constexpr uint8_t CAUGHT_SCRIPT = 2;
// The field's hold on the party (a scene, a gathering): nobody is turned back meanwhile.
constexpr uint16_t FIELD_HELD_A = 0x400;
constexpr uint16_t FIELD_HELD_B = 0x1000;
constexpr uint16_t SOUND_BARRIER = 518;

// The beam colours of kinds 40 and 42 by param; an entry past them is the last (black).
constexpr FxColour k_beam_colours[4] = {{0, 0, 128}, {128, 0, 128}, {128, 0, 0}, {0, 0, 0}};

EffectObject& self() { return *g_current_object; }
int32_t height_word(int16_t h) { return static_cast<int32_t>(static_cast<uint32_t>(h) << 16); }
bool global_flag(uint8_t n) { return sys_test_flag(g_global_flags, n) != 0; }

FxBeamEnd end_a() { return {self().velocity_x, self().velocity_z, self().vertical_velocity}; }
FxBeamEnd end_b() { return {self().carrier, self().carrier_offset, self().work_word}; }
void set_heights(int32_t h) { self().vertical_velocity = self().work_word = h; }

bool party_free_to_catch() {
    return !(g_field_flags & (FIELD_HELD_A | FIELD_HELD_B)) && g_mode_request == REQUEST_NONE;
}

// The member at the probe point (which the object takes as its own position), or OBJECT_NONE.
uint8_t member_at(int32_t x, int32_t z) {
    self().x = x;
    self().z = z;
    return fld_find_party_actor_at_point(x, z, 0);
}

void turn(ObjectHead& h, uint8_t facing) { h.facing = static_cast<uint8_t>((h.facing & ~7) | facing); }

void draw_layer_beam() {
    const uint8_t p = self().kind;
    fx_draw_laser_beam(end_a(), end_b(), {fx_to_layer(BEAM_LAYER), k_beam_colours[p < 4 ? p : 3], true, false});
}

// ---- kind 40: the barrier across row 16, on while global flag 11 is set ----

constexpr uint8_t FLAG_BARRIER = 11;
constexpr int BARRIER_ROW = 16;
constexpr uint8_t k_barrier_cells[8] = {66, 67, 68, 69, 74, 75, 76, 77};

void barrier_start() {
    EffectObject& o = self();
    const int16_t g = fld_ground_height(o.velocity_x, o.velocity_z);
    set_heights(height_word(static_cast<int16_t>(g + BEAM_RAISE)));
    o.height = height_word(g);
    o.size = 0;
    o.mode = global_flag(FLAG_BARRIER) ? 2 : 1;
}

void barrier_off() {
    if (global_flag(FLAG_BARRIER)) self().mode = 0;
}

void barrier_on() {
    draw_layer_beam();
    for (const uint8_t cx : k_barrier_cells) {
        const uint8_t s = member_at(cells(cx), cells(BARRIER_ROW));
        if (s != OBJECT_NONE && party_free_to_catch()) fld_set_party_actor_mode2(s, CAUGHT_SCRIPT);
    }
    if (!global_flag(FLAG_BARRIER)) self().mode = 0;
}

const EffectKindFn k_barrier_states[] = {barrier_start, barrier_off, barrier_on};

// ---- kind 42: the gate's beams, one while global flag 13 is set, two while it is clear ----

constexpr uint8_t FLAG_GATE = 13;
constexpr int32_t GATE_X0 = cells(96) + HALF;
constexpr int32_t GATE_X1 = cells(107) + HALF;
constexpr int GATE_POINTS = 10;
struct GateVariant {
    int32_t beam_z;    // 16.16
    int guard_z;       // cells
    uint8_t script;    // the scripted-mode value of a member caught there
};
constexpr GateVariant k_gate_variants[3] = {
    {cells(13) + HALF, 13, 7}, {cells(17) + HALF, 17, 4}, {cells(21) + HALF, 21, 2}};

void gate_beam(uint8_t variant) {
    EffectObject& o = self();
    const GateVariant& v = k_gate_variants[variant];
    o.kind = variant;
    o.velocity_x = GATE_X0;
    o.carrier = GATE_X1;
    o.velocity_z = o.carrier_offset = v.beam_z;
    set_heights(height_word(static_cast<int16_t>(fld_ground_height(o.velocity_x, o.velocity_z) + BEAM_RAISE)));
    draw_layer_beam();
    for (int i = 0; i < GATE_POINTS; i++) {
        const uint8_t s = member_at(cells(97 + i) + HALF, cells(v.guard_z));
        if (s == OBJECT_NONE || !party_free_to_catch()) continue;
        ObjectHead& h = g_party_actors[s].head;
        turn(h, v.beam_z > h.z ? 5 : 1);
        if (h.mode == 1) fld_set_party_actor_mode2(s, v.script);
    }
}

void gate_start() {
    EffectObject& o = self();
    o.height = height_word(256);
    o.mode = global_flag(FLAG_GATE) ? 1 : 2;
}

void gate_single() {
    gate_beam(1);
    if (!global_flag(FLAG_GATE)) self().mode = 2;
}

void gate_double() {
    gate_beam(0);
    gate_beam(2);
    if (global_flag(FLAG_GATE)) self().mode = 1;
}

const EffectKindFn k_gate_states[] = {gate_start, gate_single, gate_double};

// ---- kind 111: area 139's barriers A (at x 92, on while flag 92 is clear) and B (at z 68, on
// while flag 93 is set), each two beams high over two segments ----

constexpr uint8_t FLAG_A_OFF = 92;
constexpr uint8_t FLAG_B_ON = 93;
constexpr int32_t A_X = cells(92);
constexpr int32_t A_Z0 = cells(9) + HALF;
constexpr int32_t B_X0 = cells(61) + HALF;
constexpr int32_t B_Z = cells(68);
constexpr int32_t SEGMENT = 2 * CELL;
constexpr int SEGMENTS = 2;
constexpr int16_t UPPER_RAISE = 512;

bool barrier_a_wanted() { return g_area_entry_zone == 2 && !global_flag(FLAG_A_OFF); }
bool barrier_b_wanted() { return g_area_entry_zone == 3 && global_flag(FLAG_B_ON); }

// The segment's two beams, one above the other, from the floor height in `height`.
void barrier_segment() {
    EffectObject& o = self();
    const int16_t floor = static_cast<int16_t>(o.height >> 16);
    set_heights(height_word(static_cast<int16_t>(floor + BEAM_RAISE)));
    fx_draw_barrier_beam(end_a(), end_b());
    set_heights(height_word(static_cast<int16_t>(floor + UPPER_RAISE)));
    fx_draw_barrier_beam(end_a(), end_b());
}

void area139_start() {
    self().mode = barrier_a_wanted() ? 1 : barrier_b_wanted() ? 2 : 3;
}

void area139_barrier_a() {
    EffectObject& o = self();
    o.kind = 0;
    o.velocity_x = A_X;
    o.velocity_z = A_Z0;
    o.carrier = A_X;
    o.height = height_word(fld_ground_height(o.velocity_x, o.velocity_z));
    fx_barrier_push_back(0);
    for (int s = 0; s < SEGMENTS; s++) {
        o.carrier_offset = fx_wrap_add(o.velocity_z, SEGMENT);
        o.x = A_X;
        o.z = o.velocity_z + (o.carrier_offset - o.velocity_z) / 2;
        barrier_segment();
        o.velocity_z = o.carrier_offset;
    }
    if (global_flag(FLAG_A_OFF)) {
        sys_play_sound_effect(SOUND_BARRIER);
        o.mode = 3;
    }
}

// The floor is sampled at the barrier's first point: the floor under it is level.
void area139_barrier_b() {
    EffectObject& o = self();
    o.kind = 1;
    o.velocity_x = B_X0;
    o.velocity_z = o.carrier_offset = B_Z;
    o.height = height_word(fld_ground_height(o.velocity_x, B_Z));
    fx_barrier_push_back(1);
    for (int s = 0; s < SEGMENTS; s++) {
        o.carrier = fx_wrap_add(o.velocity_x, SEGMENT);
        o.x = o.velocity_x + (o.carrier - o.velocity_x) / 2;
        o.z = B_Z;
        barrier_segment();
        o.velocity_x = o.carrier;
    }
    if (!global_flag(FLAG_B_ON)) {
        sys_play_sound_effect(SOUND_BARRIER);
        o.mode = 3;
    }
}

void area139_off() {
    if (barrier_a_wanted() || barrier_b_wanted()) {
        sys_play_sound_effect(SOUND_BARRIER);
        self().mode = 0;
    }
}

const EffectKindFn k_area139_states[] = {area139_start, area139_barrier_a, area139_barrier_b, area139_off};

// ---- kind 138: area 168's red barrier at x 16, blocking six cells until flag 145 is set ----

constexpr uint8_t FLAG_RED_OFF = 145;
constexpr int RED_X = 16;
constexpr uint8_t RED_BLOCKED = 137;
constexpr uint8_t k_red_cells[6] = {24, 23, 21, 20, 18, 17};
constexpr int32_t k_red_spans[3][2] = {{cells(16) + HALF, cells(18) + HALF},
                                       {cells(19) + HALF, cells(21) + HALF},
                                       {cells(22) + HALF, cells(24) + HALF}};
constexpr int16_t RED_HEIGHT = 128;

// The six cells' own attributes, kept while the barrier blocks them: four bytes in angle_x, two
// in angle_z.
uint8_t& saved_attribute(int i) {
    EffectObject& o = self();
    return reinterpret_cast<uint8_t*>(i < 4 ? &o.angle_x : &o.angle_z)[i & 3];
}

void red_start() {
    for (int i = 0; i < 6; i++) {
        saved_attribute(i) = fld_read_attr_grid(RED_X, k_red_cells[i]);
        fld_set_attr_grid(RED_X, k_red_cells[i], RED_BLOCKED);
    }
    fx_next_state();
}

void red_on() {
    EffectObject& o = self();
    o.kind = 0;
    o.velocity_x = o.carrier = cells(RED_X);
    o.height = 0;
    for (const auto& span : k_red_spans) {
        o.velocity_z = span[0];
        o.carrier_offset = span[1];
        set_heights(height_word(RED_HEIGHT));
        fx_draw_red_barrier_beam(end_a(), end_b());
    }
    if (global_flag(FLAG_RED_OFF)) fx_next_state();
}

void red_end() {
    for (int i = 0; i < 6; i++) fld_set_attr_grid(RED_X, k_red_cells[i], saved_attribute(i));
    fld_deactivate_current();
}

const EffectKindFn k_red_states[] = {red_start, red_on, red_end};

}  // namespace

void fx_barrier_push_back(uint8_t barrier) {
    if (!party_free_to_catch()) return;
    for (int i = 0; i < 4; i++) {
        const uint8_t cell = g_barrier_cells_139[(barrier ? 4 : 0) + i];
        const uint8_t s = barrier ? member_at(cells(cell), B_Z) : member_at(A_X, cells(cell));
        if (s == OBJECT_NONE) continue;
        ObjectHead& h = g_party_actors[s].head;
        if (barrier) turn(h, h.z >= B_Z ? 1 : 5);
        else turn(h, h.x >= A_X ? 7 : 3);
        fld_set_party_actor_mode2(s, CAUGHT_SCRIPT);
    }
}

void fx_draw_barrier_beam(const FxBeamEnd& a, const FxBeamEnd& b) {
    const EffectObject& o = self();
    fx_draw_laser_beam(a, b, {fx_at_row(o.x, o.z, 1), g_barrier_colours_139[o.kind & 1], false, true});
}

void fx_draw_red_barrier_beam(const FxBeamEnd& a, const FxBeamEnd& b) {
    fx_draw_laser_beam(a, b, {fx_at_row(a.x, a.z, 1), {128, 0, 0}, false, false});
}

void fx_run_laser_barrier() { dispatch(k_barrier_states, self().mode); }
void fx_run_laser_gate() { dispatch(k_gate_states, self().mode); }
void fx_run_area139_barriers() { dispatch(k_area139_states, self().mode); }
void fx_run_area168_barrier() { dispatch(k_red_states, self().mode); }
