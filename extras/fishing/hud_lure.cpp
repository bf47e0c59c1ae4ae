// The lure (kind 5): the cast from the gauge, the flight, the drop and the landing, the splash,
// the lure in the water with its level hold and surface hops, and the hooked lure; and its
// shadow on the water (kind 10).
#include <algorithm>

#include "core/media/sound_driver.h"
#include "extras/fishing/fish.h"
#include "extras/fishing/fishing.h"
#include "extras/fishing/fishing_fight.h"
#include "extras/fishing/fishing_hud.h"
#include "field/actors/view.h"
#include "field/map/map.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"

constexpr int32_t CELL = 0x10000;
constexpr int32_t HALF_CELL = CELL / 2;
constexpr int32_t QUARTER_CELL = CELL / 4;
constexpr int32_t UNIT = 0x10000;  // one height unit per frame
constexpr uint16_t SOUND_LANDING = 513;
constexpr uint8_t LURE_LAYER = 5;
constexpr uint8_t KIND_LURE_SHADOW = 10;

static EffectObject& self() { return *g_current_object; }
static EffectObject& lure() { return g_effect_objects[FISHING_SLOT_LURE]; }

static int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
static int32_t view_z_for(int32_t z) { return clamp(z, 21 * CELL, 60 * CELL); }

// By distance class: vertical speed and acceleration at the launch, the distance before the
// landing point where the lure starts to drop, and the acceleration after it.
struct LureFlight {
    int32_t launch_speed;
    int32_t launch_acceleration;
    int32_t drop_distance;
    int32_t drop_acceleration;
};
// The drop distances are multiples of the quarter cell flown per frame, because lure_flight finds
// the drop point by an equality test. With a cast power of 0 or more, the shortest cast of a class
// still reaches it: class 0 flies at least 8 half cells, which is 4 cells, and class 2 at least
// 30, which is 15.
static const LureFlight k_lure_flights[4] = {
    {0, 0, 4 * CELL, -3 * UNIT},
    {0, 0, 4 * CELL, -3 * UNIT},
    {16 * UNIT, -2 * UNIT, 10 * CELL + HALF_CELL, -UNIT / 2},
    {40 * UNIT, -2 * UNIT, 13 * CELL + HALF_CELL, -UNIT / 2},
};

static void spawn_shadow() {
    if (EffectObject* s = fx_spawn_effect(KIND_LURE_SHADOW)) s->mode = 0;
}

static void add_height(EffectObject& o, int32_t v) {
    o.height = static_cast<int32_t>(static_cast<uint32_t>(o.height) + static_cast<uint32_t>(v));
}

static void lure_cast() {
    EffectObject& o = self();
    const ObjectHead& leader = mini_angler_head();
    o.x = leader.x;
    o.z = leader.z - HALF_CELL;
    o.height = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(fld_ground_height(o.x, o.z) + 256)) << 16);
    // The gauge runs 0..255; a slot some other object left behind reads as within that.
    const int32_t g = std::clamp(gauge_value(g_effect_objects[FISHING_SLOT_GAUGE]), 0, 255);
    // The number of half cells to fly. With cast_power 60 and the gauge at 128: 60 * 128 / 255 + 8
    // = 38, so the class is 38 / 15 = 2 and the landing point is 19 cells out. The 8 keeps an
    // empty gauge from landing the lure at its start.
    const int32_t p = g_rod_record->cast_power * g / 255 + 8;
    const uint8_t c = static_cast<uint8_t>(p / 15 > 3 ? 3 : p / 15);
    lure_distance_class(o) = c;
    // A whole number of quarter cells from the start, so the equality test for the landing in
    // lure_flight comes true.
    lure_landing_z(o) = o.z - p * HALF_CELL;
    g_view_target_z = view_z_for(lure_landing_z(o));
    g_view_scroll_speed = 0;
    o.velocity_x = 0;
    o.velocity_z = 0;
    o.step_frames = 0;  // the fish test the box where the lure's step would end
    o.vertical_velocity = k_lure_flights[c].launch_speed;
    lure_acceleration(o) = k_lure_flights[c].launch_acceleration;
    o.draw_flags = 0;
    o.layer = LURE_LAYER;
    o.model_flag = 1;
    o.flags &= static_cast<uint8_t>(~(OBJ_SEMI_TRANSPARENT | OBJ_HIDDEN));
    lure_airborne(o) = 0;
    o.colour_r = o.colour_g = o.colour_b = 0;
    o.depth = o.angle_x = o.angle_z = o.yaw = 0;
    o.variant = 0;
    fld_set_sprite_sheet(g_lure_record->sprite_id);
    fld_set_animation(1);
    spawn_shadow();
    lure_action_level(o) = g_lure_record->base_level;
    o.mode = LURE_FLIGHT;
}

static void lure_flight() {
    EffectObject& o = self();
    const int32_t landing = lure_landing_z(o);
    g_view_target_z = view_z_for(landing);
    if (o.z == landing) {
        // Down; it waits for the view, sounding every frame until the view has arrived.
        sys_play_sound_effect(SOUND_LANDING);
        o.height = o.vertical_velocity = lure_acceleration(o) = 0;
        lure_hold_timer(o) = 0;
        if (!g_view_scrolling) {
            lure_landing_z(o) = 0;
            g_view_scroll_speed = 0;
            o.mode = LURE_SPLASH;
        }
        fld_set_animation_if_new(4);
        fld_queue_sprite();
        return;
    }
    const LureFlight& f = k_lure_flights[lure_distance_class(o) & 3];
    if (o.z == landing + f.drop_distance) lure_acceleration(o) = f.drop_acceleration;
    o.vertical_velocity = fx_wrap_add(o.vertical_velocity, lure_acceleration(o));
    // Before the drop point the lure levels off instead of falling. Class 2 starts at 16 with -2 a
    // frame: it climbs 14, 12 and so on down to 2, 56 units in all, and is then held level until
    // the drop acceleration sets in.
    if (o.z > landing + f.drop_distance && o.vertical_velocity < 0) o.vertical_velocity = lure_acceleration(o) = 0;
    o.x = fx_wrap_add(o.x, o.velocity_x);
    o.z = fx_wrap_sub(o.z, QUARTER_CELL);
    add_height(o, o.vertical_velocity);
    // An exact test after the step: the scroll speed stays at the cast's 0 unless the path lands
    // on 60 cells.
    if (o.z == 60 * CELL) g_view_scroll_speed = 64;
    fld_advance_animation();
    fld_queue_sprite();
}

static void lure_splash() {
    EffectObject& o = self();
    // Animation 4, set at the landing, plays through once before the lure passes to the water
    // state.
    if (fld_advance_animation_once()) {
        fld_set_animation(3);
        o.mode = LURE_IN_WATER;
    }
    fld_queue_sprite();
}

static void lure_in_water() {
    EffectObject& o = self();
    // A level above the base falls back by one every hold.
    uint8_t& hold = lure_hold_timer(o);
    // When the hold runs out above the base level, it is reloaded and the level falls by one. With
    // base 1 and level 3 the timer has to run out twice to bring the level back to 1; at the base
    // it runs down and stays at 0.
    if (hold) {
        hold--;
        if (hold == 0 && lure_action_level(o) > g_lure_record->base_level) {
            hold = g_lure_record->level_hold;
            lure_action_level(o)--;
        }
    }
    o.x = fx_wrap_add(o.x, o.velocity_x);
    o.z = fx_wrap_add(o.z, o.velocity_z);
    o.vertical_velocity = fx_wrap_add(o.vertical_velocity, lure_acceleration(o));
    add_height(o, o.vertical_velocity);
    const int16_t h = lure_height(o);
    int32_t& acceleration = lure_acceleration(o);
    // Above the surface there are two cases. A lure not marked airborne is put back at 0. One
    // marked airborne starts a hop at 4 units a frame with -1/2: its steps are 3.5, 3 and so on,
    // so it climbs 14 units and is back at its starting height after 15 frames.
    if (h > 0 && acceleration == 0) {
        if (!lure_airborne(o)) {
            o.height = 0;
        } else {
            o.vertical_velocity = 4 * UNIT;
            acceleration = -UNIT / 2;
            spawn_shadow();
        }
    } else if (h > 0) {
        lure_airborne(o) = 1;
    } else if (h < 0 && acceleration != 0) {
        // The acceleration stops but the vertical velocity is kept, so the lure sinks on at the
        // speed it came down with.
        acceleration = 0;  // splash-down
        lure_airborne(o) = 0;
    } else {
        lure_airborne(o) = 0;
    }
    o.blend_mode = 0;
    // Read again, because the surface case above may have set the height to 0.
    if (lure_height(o) > 0) {
        o.flags &= static_cast<uint8_t>(~OBJ_SEMI_TRANSPARENT);
        o.colour_r = 0;
    } else {
        o.flags |= OBJ_SEMI_TRANSPARENT;
    }
    o.colour_g = o.colour_b = o.colour_r;
    fld_set_animation_if_new(o.velocity_z > 0 ? 2 : o.velocity_z < 0 ? 0 : 3);
    fld_advance_animation();
    o.model_flag = 2;
    mini_draw_object_depth_scaled();
}

static void lure_hooked() {
    EffectObject& o = self();
    fld_set_animation_if_new(mini_fight_window_speed() < 0 ? 2 : 3);
    // An index outside the actor table leaves the lure where it is.
    if (g_hooked_fish < FIELD_ACTOR_COUNT) {
        const ObjectHead& f = g_field_actors[g_hooked_fish].head;
        o.x = f.x;
        o.z = f.z;
        o.height = f.height;
    }
    fld_advance_animation();
    mini_draw_object_depth_scaled();
}

static void (*const k_lure_states[])() = {plat_noop, lure_cast, lure_flight, lure_splash, lure_in_water, lure_hooked};

void mini_fx_lure() { dispatch(k_lure_states, self().mode); }

// ---------------------------------------------------------------------------------------------
// Kind 10: the lure's shadow on the water

static void shadow_follow() {
    EffectObject& o = self();
    const EffectObject& l = lure();
    // A shadow lasts for one flight or hop: once the lure is at the surface it removes itself, and
    // lure_in_water spawns another for the next hop.
    if (l.mode == LURE_IDLE || lure_height(l) <= 0) {
        fld_deactivate_current();
        return;
    }
    o.x = l.x;
    o.z = l.z;
    mini_copy_animation(o, l);
    fld_queue_sprite();
}

static void shadow_start() {
    EffectObject& o = self();
    const EffectObject& l = lure();
    o.draw_flags = l.draw_flags;
    o.texture_page = l.texture_page;
    o.sprite_v_offset = l.sprite_v_offset;
    o.colour_table = l.colour_table;
    o.colour_mode = l.colour_mode;
    o.layer = LURE_LAYER;
    o.height = 0;
    o.model_flag = 0;
    o.blend_mode = 0;
    o.colour_r = o.colour_g = o.colour_b = 156;
    o.depth = o.angle_x = o.angle_z = o.yaw = 0;
    // The mode moves on first, then the first follow runs in the same frame and may already end
    // the shadow.
    o.mode = 1;
    shadow_follow();
}

static void (*const k_shadow_states[])() = {shadow_start, shadow_follow};

void mini_fx_lure_shadow() { dispatch(k_shadow_states, self().mode); }
