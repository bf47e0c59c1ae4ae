// Area 174: a scene played by move scripts. Its callouts turn actors a step a frame toward a
// facing, set animations with a mirror flag, shake a member until the scene says, raise and fade
// actors out, wait for the area change that ends the scene and start its scene effects. Several
// read their arguments from the script bytes after the call and step the program counter over
// them, so the interpreter's own +2 lands on the next command.
#include "areas/a148_188/area_174.h"

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_objects.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/ui/message_window.h"
#include "effects/captures/captures.h"
#include "effects/effects.h"
#include "events/event_core.h"
#include "field/actors/field_actor.h"
#include "field/objects/animation.h"
#include "field/party/movement.h"

namespace {

constexpr uint16_t k_area = 174;

struct FacingAnimation {
    uint8_t animation;
    uint8_t mirror;
};
constexpr int k_facing_tables = 3;
const FacingAnimation k_facing[k_facing_tables][8] = {
    {{1, 0}, {0, 1}, {2, 1}, {3, 1}, {11, 0}, {3, 0}, {2, 0}, {0, 0}},
    {{1, 0}, {0, 1}, {7, 1}, {8, 1}, {9, 0}, {8, 0}, {7, 0}, {0, 0}},
    {{1, 0}, {0, 0}, {2, 0}, {3, 0}, {10, 0}, {3, 1}, {2, 1}, {0, 1}},
};
const AreaShakeTable k_shake = {-1, 0, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0};

constexpr uint8_t k_glow_kind = 157;
constexpr uint8_t k_ring_kind = 162;
constexpr uint8_t k_dissolve_kind = 161;
constexpr uint8_t k_dissolve_back_kind = 163;
constexpr int16_t k_risen_height = 2560;
constexpr int32_t k_half_cell_mask = ~0x7FFF;
constexpr int k_palette_block_colours = 32;   // 64 bytes
constexpr int k_palette_block_first = 120;
constexpr int k_palette_blocks = CLUT_ROWS * CLUT_WIDTH / k_palette_block_colours;

AreaCycleLists g_174_cycle_lists;

void set_colours(ObjectHead& o, uint8_t c) { o.colour_r = o.colour_g = o.colour_b = c; }

// Glow kind 157 over the calling field actor, its picture column by the actor's slot.
EffectObject* spawn_glow(uint8_t param) {
    EffectObject* e = fx_spawn_effect(k_glow_kind);
    if (!e) return nullptr;
    const uint8_t i = area_field_actor_index();
    e->kind = param;
    e->parameter = i;
    e->screen_x = static_cast<int16_t>(24 * i + 12);
    e->screen_y = 165;
    return e;
}

// A kind-162 ring over the object, in `state`; the callout waits for a free slot.
void spawn_ring(uint8_t state) {
    if (EffectObject* e = area_spawn_above_object(k_ring_kind)) e->mode = state;
}

// A dissolve of the calling object (kinds 161, 163); the callout waits for a free slot.
void spawn_dissolve(uint8_t kind) {
    ObjectHead* o = g_current_object;
    if (!o) return;
    AreaEffectSpawn spawn{};
    spawn.kind = kind;
    spawn.fields = AREA_FX_PARAM | AREA_FX_OPTIONS | AREA_FX_OWNER;
    spawn.param = 1;
    spawn.options = 0;
    spawn.owner = 1;
    if (EffectObject* e = area_callout_spawn_effect(spawn, true)) {
        e->sprite_data = fx_object_reference(o);
        o->parameter = area_effect_slot(e);
    }
}

// One turn step toward the inline facing: `step` +1 turns right, -1 left.
void turn(int step) {
    ObjectHead* o = g_current_object;
    uint8_t f = 0, table = 0;
    if (!o || !area_script_argument(0, &f) || !area_script_argument(1, &table) || table >= k_facing_tables) {
        area_callout_advance(2);
        return;
    }
    if ((o->facing & 7) == (f & 7)) {
        area_callout_advance(2);
        return;
    }
    area_174_face(table, static_cast<uint8_t>((o->facing + step) & 7));
    area_callout_repeat();
}

// The palette effect the calling field actor keeps; null for none (255) or a byte past the 32.
PaletteEffectSlot* kept_palette_effect() {
    const uint8_t n = g_current_field_actor ? g_current_field_actor->palette_slot : PALETTE_NONE;
    return n < PALETTE_EFFECT_COUNT ? &g_palette_effects[n] : nullptr;
}

void rise_fade_shift() {
    ObjectHead& o = *g_current_object;
    area_raise(o, 8);
    area_callout_repeat();
    PaletteEffectSlot* p = kept_palette_effect();
    // Without a palette effect there is nothing to shift: the fade goes on to its second half.
    if (p && p->red < 30) {
        p->red = static_cast<int8_t>(p->red + 2);
        p->green = static_cast<int8_t>(p->green + 2);
        p->blue = static_cast<int8_t>(p->blue + 2);
        return;
    }
    o.flags |= OBJ_SEMI_TRANSPARENT;
    o.blend_mode = 1;
    set_colours(o, 192);
    o.sub_sub_state = 1;
}
void rise_fade_out() {
    ObjectHead& o = *g_current_object;
    area_raise(o, 8);
    if (o.colour_r == 128) {
        o.flags |= OBJ_HIDDEN;
        o.sub_sub_state = 0;
        return;
    }
    o.colour_r = static_cast<uint8_t>(o.colour_r - 4);
    o.colour_g = static_cast<uint8_t>(o.colour_g - 4);
    o.colour_b = static_cast<uint8_t>(o.colour_b - 4);
    area_callout_repeat();
}
const AreaRoutine k_rise_fade_states[] = {rise_fade_shift, rise_fade_out};

}  // namespace

void area_174_face(uint8_t table, uint8_t facing) {
    ObjectHead* o = g_current_object;
    if (!o || table >= k_facing_tables) return;
    const FacingAnimation& a = k_facing[table][facing & 7];
    o->facing = static_cast<uint8_t>((o->facing & ~7) | (facing & 7));
    fld_set_animation(a.animation);
    o->variant = a.mirror;
}

void area_174_choice_00() {
    g_message_id = MESSAGE_NONE;
    g_scene_substep = g_message_choice == 0 ? 10 : 30;
}

void area_174_callout_00() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    sys_stop_object_palette_cycles(o);
    if (area_object_cycle_lists(k_area, 0, g_174_cycle_lists)) sys_start_palette_cycle(o, g_174_cycle_lists);
    o->variant = 1;
    fld_set_animation(9);
}
void area_174_wait_area_change() {
    if (g_mode_request != REQUEST_AREA_CHANGE) {
        area_callout_repeat();
        return;
    }
    if (g_current_object) sys_stop_object_palette_cycles(g_current_object);
}
void area_174_callout_02() {
    if (g_mode_request == REQUEST_AREA_CHANGE) area_callout_repeat();
}
void area_174_callout_03() {
    const EffectObject* e = spawn_glow(0);
    if (g_current_object) g_current_object->parameter = area_effect_slot(e);
}
void area_174_callout_04() { spawn_glow(1); }
void area_174_callout_05() {
    // The slot kept may be 255 (no glow was started) or another kind's by now.
    if (!g_current_object) return;
    if (EffectObject* e = fx_live_effect(g_current_object->parameter, k_glow_kind)) {
        e->mode = 3;
        e->colour_r = 112;
        e->colour_g = 48;
    }
}
void area_174_callout_06() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    area_raise(*o, -20);
    uint8_t* colours[] = {&o->colour_r, &o->colour_g, &o->colour_b};
    for (uint8_t* c : colours)
        if (static_cast<int8_t>(*c) < -64) *c = static_cast<uint8_t>(*c + 2);
    // A height off the 20-step grid would step past the target for ever: stop at or past it.
    if (area_height(*o) > k_risen_height) {
        area_callout_repeat();
        return;
    }
    area_raise(*o, k_risen_height - area_height(*o));
    o->flags &= static_cast<uint8_t>(~OBJ_SEMI_TRANSPARENT);
    o->blend_mode = 0;
    set_colours(*o, 0);
}
void area_174_animate() {
    ObjectHead* o = g_current_object;
    uint8_t a = 0, m = 0;
    if (o && area_script_argument(0, &a) && area_script_argument(1, &m)) {
        fld_set_animation_at(a, static_cast<uint16_t>(o->sequence_position - 2));
        o->variant = m;
    }
    area_callout_advance(2);
}
void area_174_animate_when_done() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    if (o->sequence_position != 2) {
        area_callout_repeat();
        return;
    }
    uint8_t a = 0, m = 0;
    if (area_script_argument(0, &a) && area_script_argument(1, &m)) {
        fld_set_animation_at(a, 0);
        o->variant = m;
    }
    area_callout_advance(2);
}
void area_174_callout_09() { spawn_ring(0); }
void area_174_callout_10() { spawn_dissolve(k_dissolve_kind); }
void area_174_shake_until() {
    ObjectHead* o = g_current_object;
    uint8_t t = 0;
    if (!o || !area_script_argument(0, &t)) {
        area_callout_advance(1);
        return;
    }
    if (g_script_scratch[0] >= t) {
        o->x &= k_half_cell_mask;
        o->z &= k_half_cell_mask;
        area_callout_advance(1);
        return;
    }
    // The counter is never reset here: it runs on, through 0, across calls.
    area_shake_step_on(*o, k_shake, 0x800);
    area_callout_repeat();
}
void area_174_callout_12() { spawn_ring(2); }
void area_174_turn_right() { turn(1); }
void area_174_turn_left() { turn(-1); }
void area_174_face_leader() {
    uint8_t table = 0;
    if (area_script_argument(0, &table)) area_174_face(table, static_cast<uint8_t>(area_leader_facing() ^ 4));
    area_callout_advance(1);
}
void area_174_rise_fade() {
    if (g_current_object) area_dispatch_local(k_rise_fade_states, 4);
}
void area_174_callout_17() {
    if (g_mode_request == REQUEST_AREA_CHANGE && g_current_object) sys_stop_object_palette_cycles(g_current_object);
}
void area_174_callout_18() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    // Blocks past the colour image are refused (a kind byte above 135).
    const int block = k_palette_block_first + o->kind;
    if (block >= k_palette_blocks) return;
    fld_load_actor_palette(&g_clut_image[0][0] + block * k_palette_block_colours, 1);
}
void area_174_callout_19() { spawn_dissolve(k_dissolve_back_kind); }
void area_174_callout_20() {
    if (!sys_poll_load_done()) area_callout_repeat();
}

namespace {

const AreaRoutine k_174_choices[] = {area_174_choice_00};
const AreaRoutine k_174_callouts[] = {
    area_174_callout_00,  area_174_wait_area_change, area_174_callout_02, area_174_callout_03,
    area_174_callout_04,  area_174_callout_05,       area_174_callout_06, area_174_animate,
    area_174_animate_when_done, area_174_callout_09, area_174_callout_10, area_174_shake_until,
    area_174_callout_12,  area_174_turn_right,       area_174_turn_left,  area_174_face_leader,
    area_174_rise_fade,   area_174_callout_17,       area_174_callout_18, area_174_callout_19,
    area_174_callout_20,
};

}  // namespace

// No step is taken in area 174: its step trigger answers 0 always.
const AreaCodeTables g_area_174_code = {k_174_choices, area_count(k_174_choices), k_174_callouts,
                                        area_count(k_174_callouts), nullptr, evt_hook_return_false};
