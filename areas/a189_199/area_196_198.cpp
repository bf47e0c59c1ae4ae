// Areas 196 to 198: the speaker picks of 196 and 197, area 197's shake and the warp square into
// area 170 with routine 51, and area 198's scene: actors that sink and fade, shiver, fall from
// above and carry companion sprites (effect kind 166).
#include "areas/a189_199/area_196_198.h"

#include <cstdio>
#include <cstdlib>

#include "areas/a148_188/area_174.h"
#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_objects.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "battle/battle.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/party/items.h"
#include "effects/effects.h"
#include "field/actors/field_actor.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "field/objects/placement.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "platform/frame_loop.h"
#include "platform/random.h"

namespace {

// Runs the scripted behaviour of three areas: small callouts invoked from move scripts, a step
// trigger, a two-state event routine and an effect object's own state machine. The callouts act on
// g_current_object and talk through g_script_scratch. In area 198 each sinking actor raises
// scratch 0, which starts and then doubles the rain of figures, while scratch 1 asks the shivering
// actor for a flash. Callout 05 spawns companions that copy their actor's look and position each
// frame. The tables at the end give the callouts their numbers. The shake pattern below sums to 0
// over each four entries.
const AreaShakeTable k_shake = {-1, 0, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0};

// Area 197.
constexpr uint8_t k_warp_zone = 4;
constexpr uint8_t k_warp_key_item = 13;
constexpr uint8_t k_routine_51 = 51;

// Area 198.
constexpr uint16_t k_area_198 = 198;
constexpr uint16_t k_second_cycle_lists = 256;  // AREAOBJ.TBL numbers of the second table
constexpr uint16_t k_falling_figure = 512;      // and of the falling figure's placement record
constexpr uint32_t k_sprite_record_bytes = 17;
constexpr uint8_t k_companion_kind = 166;
constexpr uint8_t k_flash_kind = 172;
constexpr uint8_t k_ember_kind = 167;
// Indexed by the frame count divided by 4, modulo 4: frames 0, 4, 8 and 12 of the sink choose
// animations 1, 0, 2 and 0, then the pattern repeats.
const uint8_t k_sink_animations[4] = {1, 0, 2, 0};

// One set of lists for each table, at file scope so that it outlives the call that fills it;
// start_cycle refills the set it is about to start.
AreaCycleLists g_198_cycle_lists[2];

// Cycles already running on the object are stopped first, so a second call replaces them rather
// than adding to them. If the table's lists can't be read no new cycle starts, yet variant still
// becomes 1. The argument indexes g_198_cycle_lists, so it must be 0 or 1.
void start_cycle(uint8_t table) {
    ObjectHead* o = g_current_object;
    if (!o) return;
    sys_stop_object_palette_cycles(o);
    AreaCycleLists& lists = g_198_cycle_lists[table];
    if (area_object_cycle_lists(k_area_198, table ? k_second_cycle_lists : 0, lists)) sys_start_palette_cycle(o, lists);
    o->variant = 1;
}

// The falling figure's record when the table has a whole sprite record for it.
const uint8_t* falling_figure_record() {
    uint32_t length = 0;
    const uint8_t* r = area_object_record(k_area_198, k_falling_figure, &length);
    if (r && length >= k_sprite_record_bytes) return r;
    // Kept across calls so the message is printed once, although the rain may ask for the record
    // every eighth frame.
    static bool said;
    if (!said) std::fprintf(stderr, "tarn: area 198: the falling figure's placement record is missing or short\n");
    said = true;
    return nullptr;
}

// Kind 166's records by the object's parameter: offset, sprite id, animation.
struct Companion {
    // Offsets from the actor's screen position, before scaling.
    int16_t dx;
    int16_t dy;
    uint16_t sprite;
    uint8_t animation;
};
const Companion k_companions[] = {{-60, -73, 780, 1}, {-47, 41, 781, 0}, {0, 0, 780, 0}};

// The companion's actor and record; for bytes no spawner writes (an actor past the 30, a record
// past the three) null, and the object is let go.
const ObjectHead* companion_actor(const EffectObject& e, const Companion** record) {
    // Two bytes of the effect object are borrowed here: behaviour_flags holds the field-actor slot
    // and kind the record index, both written by area_198_callout_05. The slot 255 that
    // area_field_actor_index gives for no actor fails this test, so nothing past the array is
    // read.
    if (e.behaviour_flags >= FIELD_ACTOR_COUNT || e.kind >= sizeof k_companions / sizeof k_companions[0]) {
        fld_deactivate_current();
        return nullptr;
    }
    *record = &k_companions[e.kind];
    return &g_field_actors[e.behaviour_flags].head;
}

void companion_follow() {
    EffectObject& e = *g_current_object;
    const Companion* c = nullptr;
    const ObjectHead* a = companion_actor(e, &c);
    if (!a) return;
    // The whole flags value is taken over, active bit included, so a companion whose actor has
    // gone inactive loses its own active bit too.
    e.flags = a->flags;  // shown and hidden with its actor
    fld_advance_animation();
    fld_queue_screen_sprite();
    e.blend_mode = a->blend_mode;
    e.colour_r = a->colour_r;
    e.colour_g = a->colour_g;
    e.colour_b = a->colour_b;
    e.colour_table = a->colour_table;
    e.model_flag = a->model_flag;
    e.scale_x = a->scale_x;
    e.scale_y = a->scale_y;
    e.screen_x = a->screen_x;
    e.screen_y = a->screen_y;
    e.depth_key = a->depth_key;
    e.depth = a->depth;
    e.layer = 6;
    int dx = c->dx, dy = c->dy;
    // When the actor is drawn scaled the offset must shrink or grow with it, or the companion
    // would drift off the figure. With model_flag 0 the record's offset is used as it stands.
    if (e.model_flag != 0) {
        dx = btl_fixed_ceil(fx_wrap_mul(c->dx, e.scale_x), e.scale_x);
        dy = btl_fixed_ceil(fx_wrap_mul(c->dy, e.scale_y), e.scale_y);
    }
    e.screen_x = static_cast<int16_t>(e.screen_x + dx);
    e.screen_y = static_cast<int16_t>(e.screen_y + dy);
}
void companion_start() {
    EffectObject& e = *g_current_object;
    const Companion* c = nullptr;
    const ObjectHead* a = companion_actor(e, &c);
    if (!a) return;
    e.x = a->x;
    e.z = a->z;
    e.height = a->height;
    fld_set_sprite_sheet(c->sprite);
    // Holds only for the first animation and draw calls: companion_follow, called below,
    // overwrites it with the actor's value in the same frame.
    e.model_flag = 1;
    e.draw_flags = 0;
    e.variant = 0;
    fld_set_animation(c->animation);
    e.mode = 1;
    companion_follow();
}
// Order matters: callout 05 spawns with mode 0, the place of the start state, and companion_start
// then writes 1, the place of the follower.
const AreaRoutine k_companion_states[] = {companion_start, companion_follow};

}  // namespace

// ---- area 196 ----

void area_196_callout_00() { area_speaker_pick({5, 8, 4, 2}, {1, 2, 3, 4}); }
// List order is priority, and the message goes with the place: with members 4 and 5 present but
// not 2, member 4 is found first and message 6 opens.
void area_196_callout_01() { area_speaker_pick({2, 4, 8, 5}, {5, 6, 7, 8}); }
void area_196_callout_02() { g_area_effect_state = 1; }

// ---- area 197 ----

void area_197_callout_00() { area_speaker_pick({8, 4, 2, 5}, {2, 3, 4, 5}); }
void area_197_callout_01() { area_speaker_pick({5, 2, 4, 8}, {6, 7, 8, 9}); }
void area_197_callout_02() { area_speaker_pick({8, 4, 2, 5}, {10, 11, 12, 13}); }
void area_197_callout_03() { area_speaker_pick({5, 2, 4, 8}, {14, 15, 16, 17}); }
void area_197_callout_04() { area_speaker_pick({8, 5, 2, 4}, {20, 21, 22, 23}); }
void area_197_callout_05() { area_speaker_pick({4, 2, 5, 8}, {24, 25, 26, 27}); }
void area_197_callout_06() { area_speaker_pick({4, 5, 8, 2}, {30, 31, 32, 33}); }
// Counters 4, 3, 2, 1 pick -1, 0, 1, 0, so the object moves 1/32 of a tile out, back through its
// place to the other side, and ends where it began. A frame count that isn't a multiple of 4 could
// leave it displaced.
void area_197_shake() { area_shake_machine(k_shake, 4, 0x800); }
void area_197_callout_08() {
    EffectObject* e = fx_spawn_effect(146);
    if (!e) return;
    e->screen_x = 0;
    e->screen_y = -30;
    e->layer = 6;
    e->parameter = area_field_actor_index();
}
void area_197_callout_09() {
    if (g_party_member_current && g_party_member_current->character.character_id == 7) area_callout_advance(3);
}

// Three cases act: the outline with the key item starts routine 51, while the outline or the gate
// without it sets scene step 5, substep 20. The gate with the key answers 0 and the player walks
// on. Positions are 16.16, so the outline's edges are z 112.5 and 115.5, x 2.5 and 5.5, and the
// gate is x 13.5.
int8_t area_197_step_trigger(int32_t x, int32_t z) {
    if (g_area_entry_zone != k_warp_zone) return 0;
    const int32_t tx = x >> 16, tz = z >> 16;
    const bool key = sys_has_key_item(k_warp_key_item);
    // The square's outline, exact lines only: its corners lie outside the tile ranges.
    const bool outline = ((z == 0x708000 || z == 0x738000) && tx >= 3 && tx <= 5) ||
                         ((x == 0x28000 || x == 0x58000) && tz >= 113 && tz <= 115);
    const bool gate = x == 0xD8000 && tz >= 113 && tz <= 114;
    if (!outline && !(gate && !key)) return 0;
    fld_lock_player();
    if (outline && key) {
        g_event_routine = k_routine_51;
        g_event_routine_state = 0;
    } else {
        g_scene_step = 5;
        g_scene_substep = 20;
    }
    return 1;
}

void area_197_event_routine_51() {
    switch (g_event_routine_state) {
    case 0:
        fld_run_cast_script(0);
        g_event_routine_state = 1;
        return;
    case 1:
        // Scratch 3 is the signal from outside this routine; until it reads 36 the state stays 1
        // and this test repeats on each call.
        if (g_script_scratch[3] != 36) return;
        sys_set_flag(g_global_flags, 85);
        // The target position is tile 6, 63 in 16.16. State 30, set next, matches no case here, so
        // further calls do nothing and the request is made once.
        sys_request_area_change(170, 0x60000, 0x3F0000, 130);
        // Area 170's entry hook takes the move on from here.
        g_event_routine_state = 30;
        return;
    default: return;
    }
}

// ---- area 198 ----

void area_198_callout_00() {
    start_cycle(0);
    fld_set_animation(0);
}
void area_198_callout_03() {
    if (g_current_object) sys_stop_object_palette_cycles(g_current_object);
}
// From height 0 the actor drops 16 a frame: it starts to darken on frame 41, raises scratch 0 on
// frame 160 and lets the script go on at frame 200. The colour bytes are signed shifts, so 0 steps
// to 255 (-1) and stops at 128 (-128) after 128 frames.
void area_198_sink_fade() {
    ObjectHead* o = g_current_object;
    MoveScriptState* s = g_script_context;
    if (!o || !s) return;
    area_raise(*o, -16);
    const uint8_t n = s->loop_counter;
    if (n < 128 && n % 4 == 0)
        fld_set_animation_at(k_sink_animations[(n >> 2) & 3], static_cast<uint16_t>(o->sequence_position - 2));
    s->loop_counter = static_cast<uint8_t>(n + 1);
    const int16_t h = area_height(*o);
    if (h < -640) {
        uint8_t* colours[] = {&o->colour_r, &o->colour_g, &o->colour_b};
        for (uint8_t* c : colours)
            if (*c != 128) *c = static_cast<uint8_t>(*c - 1);
    }
    // An exact match, so each actor counts once. It is only met if the starting height is a
    // multiple of 16; area_198_rain waits for this count.
    if (h == -2560) g_script_scratch[0]++;
    if (h < -3199) {
        s->loop_counter = 0;
        return;
    }
    area_callout_repeat();
}
// A full effect pool costs only the companion being spawned, as the loop still tries the others.
void area_198_callout_05() {
    const uint8_t i = area_field_actor_index();
    for (uint8_t param : {1, 0, 2}) {
        EffectObject* e = fx_spawn_effect(k_companion_kind);
        if (!e) continue;
        e->mode = 0;
        e->kind = param;
        e->behaviour_flags = i;
    }
}
// The repeat is requested before scratch 1 is looked at, so the shiver continues through a flash
// and has no end of its own. A flash sets the colours to 192 (-64), and the later frames add 8
// until the byte wraps to 0, eight frames on. The start value must be a multiple of 8, or the
// climb would step over 0.
void area_198_shiver() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    const int8_t t = area_shake_step_on(*o, k_shake, 0x800);
    area_raise(*o, t * 16);
    area_callout_repeat();
    if (g_script_scratch[1] != 0) {
        fx_spawn_effect(k_flash_kind);
        g_script_scratch[1] = 0;
        o->colour_r = o->colour_g = o->colour_b = 192;
        return;
    }
    uint8_t* colours[] = {&o->colour_r, &o->colour_g, &o->colour_b};
    for (uint8_t* c : colours)
        if (*c != 0) *c = static_cast<uint8_t>(*c + 8);
}
void area_198_callout_07() {
    const ObjectHead* o = g_current_object;
    if (!o) return;
    // Half-tile steps left to x = 25: from x 22.5 the difference is 2.5 tiles, giving 5 steps. At
    // 0 no step is begun.
    const int32_t n = fx_wrap_sub(0x190000, o->x) >> 15;
    if (n != 0) area_script_steps(3, static_cast<uint8_t>(std::abs(n)));
}
void area_198_rain() {
    area_callout_repeat();
    const ObjectHead* o = g_current_object;
    if (!o || (g_frame_counter & 7) != 0 || g_script_scratch[0] < 3) return;
    // parameter counts the figures this object has dropped, so the sound comes at 0, 8, 16 and so
    // on, tested before the new drop is added.
    if ((o->parameter & 7) == 0) sys_play_sound_effect(0);
    area_198_drop_actor();
    if (g_script_scratch[0] > 3) area_198_drop_actor();
}
void area_198_drop_actor() {
    ObjectHead* caller = g_current_object;
    const uint8_t slot = fld_find_free_actor();
    if (slot >= FIELD_ACTOR_COUNT) return;
    // Fetched before the slot is marked active, so a missing record leaves the free actor
    // untouched.
    const uint8_t* record = falling_figure_record();
    if (!record) return;
    g_field_actors[slot].head.flags = OBJ_ACTIVE;
    FieldActor* a = fld_create_actor_in_slot(slot, fld_create_sprite_actor, record);
    // Put back because creating an actor may leave another object current, and the calling script
    // still works on its own.
    g_current_object = caller;
    if (!a) return;
    ObjectHead& h = a->head;
    h.velocity_x = h.velocity_z = 0;
    h.vertical_velocity = 8;
    h.step_frames = 16;
    // The height is -192 to 736 in steps of 32. Going through uint16_t keeps a negative one as its
    // bit pattern, so -192 becomes 0xFF400000 without shifting a signed value.
    h.height = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>((plat_rand() % 30 - 6) * 32)) << 16);
    h.depth_bias = 1;
    int cx, cz;
    // Both coordinates are drawn again on a miss, which keeps the allowed cells equally likely;
    // about two draws in seven fall in the excluded block.
    do {
        cx = 16 + plat_rand() % 14;
        cz = 11 + plat_rand() % 25;
    } while (cx < 26 && cz < 21);
    h.x = cx << 16;
    h.z = cz << 16;
    if (caller) caller->parameter = static_cast<uint8_t>(caller->parameter + 1);
}
// The helper keeps the new effect's slot in the object's parameter byte, the same byte
// area_198_rain counts in, so one object can't rely on both.
void area_198_callout_10() { area_spawn_above_object(k_ember_kind); }
void area_198_callout_11() {
    start_cycle(1);
    if (g_current_object) g_current_object->flags |= OBJ_SEMI_TRANSPARENT;
    fld_set_animation(0);
}

void area_198_run_kind166() { area_dispatch_local(k_companion_states, 1); }

namespace {

const AreaRoutine k_196_callouts[] = {area_196_callout_00, area_196_callout_01, area_196_callout_02};
const AreaRoutine k_197_callouts[] = {area_197_callout_00, area_197_callout_01, area_197_callout_02,
                                      area_197_callout_03, area_197_callout_04, area_197_callout_05,
                                      area_197_callout_06, area_197_shake,      area_197_callout_08,
                                      area_197_callout_09};
// The position is the callout number, which is why area 174's shared routines sit at 1, 2 and 8;
// inserting an entry would renumber those after it.
const AreaRoutine k_198_callouts[] = {area_198_callout_00, area_174_animate,   area_174_animate_when_done,
                                      area_198_callout_03, area_198_sink_fade, area_198_callout_05,
                                      area_198_shiver,     area_198_callout_07, area_174_wait_area_change,
                                      area_198_rain,       area_198_callout_10, area_198_callout_11};

}  // namespace

const AreaCodeTables g_area_196_code = {.routines = k_196_callouts, .routine_count = area_count(k_196_callouts)};
const AreaCodeTables g_area_197_code = {.routines = k_197_callouts,
                                        .routine_count = area_count(k_197_callouts),
                                        .step_trigger = area_197_step_trigger};
// Members not named here keep their defaults, so this area has no step trigger.
const AreaCodeTables g_area_198_code = {.routines = k_198_callouts, .routine_count = area_count(k_198_callouts)};
