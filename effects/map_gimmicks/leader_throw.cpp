// The leader's throw (kind 27), which flies ahead with after-images and marks what it hits, and
// his strike (kind 58), which breaks crumbly cells and may turn up money. Both were started by
// the leader's character actions, which keep the object's slot in the leader's owner byte.
#include "effects/map_gimmicks/map_gimmicks.h"

#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/field.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "field/objects/effect_slots.h"
#include "field/objects/object_queries.h"
#include "field/objects/sprite_layer.h"
#include "field/party/free_walk.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/random.h"

namespace {

constexpr uint8_t KIND_THROW = 27;
constexpr uint8_t THROW_MARK = 0x02;  // flags bit of a throw and its after-images
constexpr uint8_t THROW_PALETTE_SLOT = 123;
constexpr uint8_t THROW_PALETTE = 1;   // of the leader's model data, into row 15 colours 96-127
constexpr uint8_t THROW_CLUT_ROW = 15;
constexpr int THROW_CLUT_COLUMN = 96;
constexpr uint8_t ANIM_THROW = 74;     // + facing / 2
constexpr uint8_t ANIM_THROW_END = 78;
constexpr uint8_t ANIM_THROW_HIT = 79;
constexpr uint8_t ANIM_STRIKE_HIT = 74;
constexpr uint8_t THROW_FRAMES_CHARACTER_1 = 10;
constexpr uint8_t THROW_FRAMES = 18;
constexpr uint8_t STRIKE_FRAMES = 14;
constexpr int32_t FLIGHT_HEIGHT = 192 << 16;
constexpr int16_t THROW_WALL = 64;
constexpr int16_t STRIKE_DROP = 128;
constexpr int16_t STRIKE_WALL = 256;
constexpr uint8_t CELL_BLOCK = 17;
constexpr uint8_t CELL_CRUMBLY = 253;
constexpr uint16_t SOUND_STRIKE_HIT = 270;
constexpr uint8_t APPEARANCE_PAGE = 29;
constexpr uint8_t APPEARANCE_PALETTE_BANK = 2;
constexpr int16_t COIN_HEIGHT = 256;

// The strike's owner byte.
enum : uint8_t { STRIKE_NOTHING = 0, STRIKE_MONEY_ENDED = 1, STRIKE_MONEY_SHOWN = 2 };

EffectObject& self() { return *g_current_object; }
ObjectHead& leader() { return g_party_actors[0].head; }
int16_t height_units(int32_t height) { return static_cast<int16_t>(height >> 16); }
int16_t cell(int32_t p) { return static_cast<int16_t>(p >> 16); }

void fly() {
    EffectObject& o = self();
    o.x = fx_wrap_add(o.x, o.velocity_x);
    o.z = fx_wrap_add(o.z, o.velocity_z);
}

bool over_the_map() { return fld_cell_on_map(self().x >> 16, self().z >> 16); }

// The flight along the leader's facing at half a cell a frame, 192 over his height.
void start_flight(int32_t x, int32_t z) {
    EffectObject& o = self();
    const uint8_t f = leader().facing & 7;
    o.facing = f;
    o.x = x;
    o.z = z;
    o.height = fx_wrap_add(leader().height, FLIGHT_HEIGHT);
    o.velocity_x = 16 * g_facing_steps[f][0];
    o.velocity_z = 16 * g_facing_steps[f][1];
}

// A field or extra actor at the object's point gets the hit mark; true when there was one.
bool mark_actor_here() {
    const uint8_t a = fld_find_actor_at_point(self().x, self().z, 0);
    if (a == OBJECT_NONE) return false;
    fld_set_hit_mark(a);
    return true;
}

// The animation played to its end (a sequence that is missing has nothing to play).
bool played_once() { return fld_advance_animation_once() || self().sequence == 0; }

// ---- the throw (kind 27) ----

bool throw_hits() {
    if (mark_actor_here()) return true;
    const EffectObject& o = self();
    const int16_t ground = fld_ground_height(o.x, o.z);
    return ground - height_units(leader().height) > THROW_WALL || fld_read_attr_grid(cell(o.x), cell(o.z)) == CELL_BLOCK;
}

void throw_start() {
    EffectObject& o = self();
    o.facing = leader().facing & 7;
    fx_copy_leader_appearance();
    o.colour_table = THROW_PALETTE_SLOT;
    fld_set_animation(static_cast<uint8_t>(ANIM_THROW + o.facing / 2));
    fld_load_actor_palette(&g_clut_image[THROW_CLUT_ROW][THROW_CLUT_COLUMN], THROW_PALETTE);
    start_flight(leader().x, leader().z);
    o.half_mark = g_party_actors[0].character.character_id == 1 ? THROW_FRAMES_CHARACTER_1 : THROW_FRAMES;
    o.flags |= THROW_MARK;
    o.mode = 1;
}

void throw_fly() {
    EffectObject& o = self();
    fly();
    o.half_mark--;
    if (o.half_mark == 0 || !over_the_map()) {
        fld_set_animation(ANIM_THROW_END);
        o.mode = 2;
    } else if (throw_hits()) {
        fld_set_animation(ANIM_THROW_HIT);
        o.mode = 2;
    } else if (!(o.half_mark & 1)) {
        // An after-image every second frame; none when the pool is full.
        if (EffectObject* image = fx_spawn_effect(KIND_THROW)) image->mode = 3;
    }
    fld_advance_animation();
    fld_queue_sprite_default_layer();
}

void throw_end() {
    if (played_once()) {
        fld_deactivate_current();
        return;
    }
    fld_queue_sprite_default_layer();
}

// The after-image: the thrower's look where it is now, playing the end animation.
void throw_image() {
    EffectObject& o = self();
    const uint8_t thrower = leader().parameter;
    if (thrower >= EFFECT_OBJECT_COUNT) {
        fld_deactivate_current();
        return;
    }
    const EffectObject& t = g_effect_objects[thrower];
    o.flags |= THROW_MARK;
    o.model_id = t.model_id;
    o.sprite_data = t.sprite_data;
    o.layer = t.layer;
    o.x = t.x;
    o.z = t.z;
    o.height = t.height;
    o.colour_table = THROW_PALETTE_SLOT;
    o.colour_mode = APPEARANCE_PALETTE_BANK;
    o.texture_page = APPEARANCE_PAGE;
    o.sprite_v_offset = 0;
    o.draw_flags = DRAW_SPRITE_DATA;
    o.depth_bias = 1;
    o.model_flag = 0;
    o.blend_mode = 0;
    o.colour_r = o.colour_g = o.colour_b = 0;
    fld_set_animation(ANIM_THROW_END);
    o.mode = 2;
}

const EffectKindFn k_throw_states[] = {throw_start, throw_fly, throw_end, throw_image};

// ---- the strike (kind 58) ----

// The first crumbly cell at the point, then at x + 1 and z + 1 when the point lies between
// cells, then the diagonal: cleared; false when there was none.
bool clear_crumbly_cell() {
    const EffectObject& o = self();
    const int16_t cx = cell(o.x), cz = cell(o.z);
    const bool fx = (o.x & 0xFFFF) != 0, fz = (o.z & 0xFFFF) != 0;
    const struct {
        bool tried;
        int16_t x, z;
    } tries[4] = {{true, cx, cz},
                  {fx, static_cast<int16_t>(cx + 1), cz},
                  {fz, cx, static_cast<int16_t>(cz + 1)},
                  {fx && fz, static_cast<int16_t>(cx + 1), static_cast<int16_t>(cz + 1)}};
    for (const auto& t : tries) {
        if (!t.tried || fld_read_attr_grid(t.x, t.z) != CELL_CRUMBLY) continue;
        fld_clear_cell(t.x, t.z);
        return true;
    }
    return false;
}

// Money turns up on r & 15 of 13 or more (5, or 10 on 15), with a coin over the ground.
void roll_for_money() {
    EffectObject& o = self();
    const int r = plat_rand() & 15;
    if (r < 13) {
        o.parameter = STRIKE_NOTHING;
        return;
    }
    o.parameter = STRIKE_MONEY_SHOWN;
    fld_give_money_message(r == 15 ? 10 : 5);
    if (EffectObject* coin = fx_spawn_effect(EFFECT_TILE)) {
        coin->mode = TILE_COIN;
        coin->x = o.x;
        coin->z = o.z;
        coin->height = static_cast<int32_t>(static_cast<uint32_t>(fld_ground_height(o.x, o.z) + COIN_HEIGHT) << 16);
        coin->parameter = 0;
    }
}

bool strike_hits() {
    if (mark_actor_here()) return true;
    const EffectObject& o = self();
    const int16_t g = fld_ground_height(o.x, o.z), h = height_units(leader().height);
    if (h - g > STRIKE_DROP) return false;
    if (g - h > STRIKE_WALL || fld_read_attr_grid(cell(o.x), cell(o.z)) == CELL_BLOCK) return true;
    if (!clear_crumbly_cell()) return false;
    roll_for_money();
    leader().behaviour_flags = 1;
    return true;
}

void strike_start() {
    EffectObject& o = self();
    const uint8_t f = leader().facing & 7;
    start_flight(fx_wrap_add(leader().x, g_facing_half_cells[f][0]), fx_wrap_add(leader().z, g_facing_half_cells[f][1]));
    o.half_mark = STRIKE_FRAMES;
    o.parameter = STRIKE_NOTHING;
    o.mode = 1;
}

void strike_fly() {
    EffectObject& o = self();
    fly();
    if (!over_the_map()) {
        fld_deactivate_current();
        return;
    }
    if (strike_hits()) {
        fx_copy_leader_appearance();
        o.colour_table = leader().colour_table;
        fld_set_animation(ANIM_STRIKE_HIT);
        sys_play_sound_effect(SOUND_STRIKE_HIT);
        o.mode = 2;
        return;
    }
    if (--o.half_mark == 0) fld_deactivate_current();
}

// The hit shows while it plays; with money found it plays on under the message and is gone once
// the message has closed.
void strike_show() {
    EffectObject& o = self();
    if (g_mode_request == 0) {
        if (played_once() || o.parameter != STRIKE_NOTHING) {
            fld_deactivate_current();
            return;
        }
        fld_queue_sprite_default_layer();
        return;
    }
    if (o.parameter == STRIKE_NOTHING) return;
    if (played_once()) o.parameter = STRIKE_MONEY_ENDED;
    if (o.parameter == STRIKE_MONEY_SHOWN) fld_queue_sprite_default_layer();
}

const EffectKindFn k_strike_states[] = {strike_start, strike_fly, strike_show};

}  // namespace

void fx_copy_leader_appearance() {
    EffectObject& o = self();
    const ObjectHead& l = leader();
    o.draw_flags = DRAW_SPRITE_DATA;
    o.model_id = l.model_id;
    o.colour_mode = APPEARANCE_PALETTE_BANK;
    o.sprite_data = l.sprite_data;
    o.depth_bias = 1;
    o.layer = l.layer;
    o.size = 0;
    o.texture_page = APPEARANCE_PAGE;
    o.sprite_v_offset = 0;
    o.blend_mode = 0;
    o.colour_r = o.colour_g = o.colour_b = 0;
    o.model_flag = 0;
}

void fx_run_leader_throw() { dispatch(k_throw_states, self().mode); }
void fx_run_leader_strike() { dispatch(k_strike_states, self().mode); }
