// Small sprite effects: balloons and emotes over actors, the animated sprite, the coin, the
// poison damage number, the texture-frame animation and the actor sprite offset.
#include <cstdio>

#include "core/data/area_state.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "field/objects/effect_slots.h"
#include "field/field.h"
#include "field/actors/field_actor.h"
#include "field/map/map.h"
#include "field/party/movement.h"
#include "field/objects/object_head.h"
#include "field/party/party_actor.h"
#include "field/objects/sprite_layer.h"
#include "platform/dispatch.h"
#include "platform/packets.h"

// Balloons and emotes draw from the shared sheet of speech and thought marks.
constexpr uint16_t BALLOON_SPRITE_SHEET = 24;

static int16_t height_units(int32_t height) { return static_cast<int16_t>(height >> 16); }

// ---------------------------------------------------------------------------------------------
// Balloons (kind 6, on the screen list) and emotes (kind 25, in the world)

constexpr int BALLOON_TYPES = 6;
// Animation of the sheet by balloon type.
static const uint8_t k_balloon_animations[BALLOON_TYPES] = {0, 0, 2, 1, 3, 4};
constexpr uint8_t BALLOON_FADING_TYPE = 3;

static void balloon_queue(bool world) {
    if (world) {
        fld_queue_sprite();
    } else {
        fld_queue_screen_sprite();
    }
}

// Visible 4 frames, hidden 4.
static void balloon_blink(ObjectHead& o, bool world) {
    if (--o.step_frames == 0) {
        o.mode = 2;
        return;
    }
    fld_advance_animation();
    if (o.step_frames & 4) balloon_queue(world);
}

// Fades from white and sinks one pixel every other frame.
static void balloon_fade_and_sink(ObjectHead& o, bool world) {
    if (--o.step_frames == 0) {
        o.mode = 2;
        return;
    }
    o.colour_r -= 6;
    o.colour_g -= 6;
    o.colour_b -= 6;
    fld_advance_animation();
    if (o.step_frames & 1) {
        if (world) {
            o.velocity_z = fx_wrap_sub(o.velocity_z, 1);
        } else {
            o.screen_y += 1;
        }
    }
    balloon_queue(world);
}

static void balloon_play_once(ObjectHead& o, bool world) {
    if (fld_advance_animation_once()) o.mode = 2;
    balloon_queue(world);
}

using BalloonFn = void (*)(ObjectHead&, bool);
// Behaviour by balloon type.
static const BalloonFn k_balloon_behaviours[BALLOON_TYPES] = {
    balloon_blink, balloon_blink, balloon_blink, balloon_fade_and_sink, balloon_blink,
    balloon_play_once,
};

static void balloon_start(ObjectHead& o, bool) {
    const uint8_t type = o.kind;
    // A type past the table has no animation or behaviour: it ends at once.
    if (type >= BALLOON_TYPES) {
        o.mode = 2;
        return;
    }
    fld_set_sprite_sheet(BALLOON_SPRITE_SHEET);
    o.model_flag = 0;
    o.screen_x = static_cast<int16_t>(fx_wrap_add(o.screen_x, o.velocity_x));
    o.screen_y = static_cast<int16_t>(fx_wrap_sub(o.screen_y, o.velocity_z));
    o.draw_flags = 0;
    o.variant = 0;
    o.layer = 2;
    if (type == BALLOON_FADING_TYPE) {
        o.flags |= OBJ_SEMI_TRANSPARENT;
        o.blend_mode = 1;
        o.colour_r = o.colour_g = o.colour_b = 248;
        o.step_frames = 20;
    } else {
        o.blend_mode = 0;
        o.colour_r = o.colour_g = o.colour_b = 0;
        o.step_frames = 16;
    }
    fld_set_animation(k_balloon_animations[type]);
    o.mode = 1;
}

static void balloon_show(ObjectHead& o, bool world) {
    if (o.kind >= BALLOON_TYPES) {
        o.mode = 2;
        return;
    }
    k_balloon_behaviours[o.kind](o, world);
    // The queue pass projected the emote's point: the offsets move it from there.
    if (world) {
        o.screen_x = static_cast<int16_t>(fx_wrap_add(o.screen_x, o.velocity_x));
        o.screen_y = static_cast<int16_t>(fx_wrap_sub(o.screen_y, o.velocity_z));
    }
}

static void balloon_end(ObjectHead& o, bool) {
    o.colour_r = o.colour_g = o.colour_b = 0;
    fld_deactivate_current();
}

// By the mode byte; `world` is true for emotes.
static const BalloonFn k_balloon_states[] = {balloon_start, balloon_show, balloon_end};

void fx_run_balloon() {
    dispatch(k_balloon_states, g_current_object->mode, *g_current_object, false);
}

void fx_run_emote() {
    dispatch(k_balloon_states, g_current_object->mode, *g_current_object, true);
}

// ---------------------------------------------------------------------------------------------
// Animated sprite (kind 55): `kind` bit 7 mirrors, bits 0-6 the animation; the step timer
// counts passes through the sequence; a non-zero `behaviour_flags` is a sequence position that
// ends it early.

static void anim_sprite_start(ObjectHead& o) {
    fld_set_sprite_sheet(o.model_id);
    o.model_flag = 1;
    o.draw_flags = 0;
    o.variant = o.kind >> 7;
    // Its spawners give no layer or colour: without these the sprite would take the slot's last
    // object's layer and tint.
    o.layer = g_field_sprite_layer;
    o.blend_mode = 0;
    o.colour_r = o.colour_g = o.colour_b = 0;
    fld_set_animation(o.kind & 127);
    o.mode = 1;
}

static void anim_sprite_play(ObjectHead& o) {
    if (fld_advance_animation() && --o.step_frames == 0) o.mode = 2;
    if (o.behaviour_flags != 0 && o.behaviour_flags == o.sequence_position) o.mode = 2;
    fld_queue_sprite();
}

static void anim_sprite_end(ObjectHead&) { fld_deactivate_current(); }

static void (*const k_anim_sprite_states[])(ObjectHead&) = {
    anim_sprite_start, anim_sprite_play, anim_sprite_end,
};

void fx_run_anim_sprite() {
    dispatch(k_anim_sprite_states, g_current_object->mode, *g_current_object);
}

// ---------------------------------------------------------------------------------------------
// Coin (kind 50) popping out of field actor `kind`: half a cell off in the leader's facing,
// down to the ground, one bounce with the coin sound, gone.

constexpr int32_t COIN_BOUNCE_SPEED = 0x300000;
constexpr int32_t COIN_GRAVITY = 0x80000;
constexpr int16_t COIN_BOUNCE_TOP = 128;  // above the ground: the bounce ends
constexpr uint16_t COIN_SOUND = 262;
constexpr uint8_t COIN_ANIMATION = 8;
constexpr uint8_t COIN_STEP_SPEED = 3;

static void coin_fly(ObjectHead& o);

static void coin_start(ObjectHead& o) {
    // The index comes from the behaviour that spawned it; past the pool there is no actor.
    if (o.kind >= FIELD_ACTOR_COUNT) {
        fld_deactivate_current();
        return;
    }
    const ObjectHead& from = g_field_actors[o.kind].head;
    o.facing = g_party_actors[0].head.facing & 7;
    fld_set_sprite_sheet(BALLOON_SPRITE_SHEET);
    o.model_flag = 0;
    o.draw_flags = 0;
    o.variant = 0;
    fld_set_animation(COIN_ANIMATION);
    o.x = from.x;
    o.z = from.z;
    o.height = from.height;
    o.blend_mode = 0;
    o.colour_r = o.colour_g = o.colour_b = 0;
    // No gravity on the way down: the step's own vertical speed takes it to the ground. (The
    // work word is read before the bounce sets it, and a slot keeps its last object's.)
    o.work_word = 0;
    MoveScriptState step{};
    step.speed_index = COIN_STEP_SPEED;
    fld_begin_script_step(&step, o.facing);
    o.mode = 1;
    coin_fly(o);
}

static void coin_fly(ObjectHead& o) {
    if (fld_ground_height(o.x, o.z) >= height_units(o.height) || (o.flags & OBJ_OFF_SCREEN)) {
        o.vertical_velocity = COIN_BOUNCE_SPEED;
        o.work_word = COIN_GRAVITY;
        o.mode = 2;
    }
    o.x = fx_wrap_add(o.x, o.velocity_x);
    o.z = fx_wrap_add(o.z, o.velocity_z);
    o.height = fx_wrap_add(o.height, o.vertical_velocity);
    o.vertical_velocity = fx_wrap_sub(o.vertical_velocity, o.work_word);
    fld_advance_animation();
    fld_queue_sprite_default_layer();
}

static void coin_bounce(ObjectHead& o) {
    const int16_t ground = fld_ground_height(o.x, o.z);
    const int16_t h = height_units(o.height);
    if (h >= ground + COIN_BOUNCE_TOP || h < ground || (o.flags & OBJ_OFF_SCREEN)) {
        sys_play_sound_effect(COIN_SOUND);
        o.mode = 3;
    }
    o.height = fx_wrap_add(o.height, o.vertical_velocity);
    o.vertical_velocity = fx_wrap_sub(o.vertical_velocity, o.work_word);
    fld_advance_animation();
    fld_queue_sprite_default_layer();
}

static void coin_end(ObjectHead&) { fld_deactivate_current(); }

static void (*const k_coin_states[])(ObjectHead&) = {coin_start, coin_fly, coin_bounce, coin_end};

void fx_run_coin_pop() { dispatch(k_coin_states, g_current_object->mode, *g_current_object); }

// ---------------------------------------------------------------------------------------------
// Poison damage number (kind 65): number `kind` over party actor `parameter`, falling from
// above its head, bouncing once and blinking out. The z word is the 16.16 pixel offset.

constexpr int DAMAGE_TEXTURE_X = 960;  // texture page 15
constexpr int DAMAGE_DIGIT_U0 = 22;    // digit cells start at u = 22 x 8
constexpr uint8_t DAMAGE_DIGIT_V = 208;

static void damage_draw(const ObjectHead& o) {
    if (o.parameter >= PARTY_ACTOR_COUNT) return;
    const ObjectHead& actor = g_party_actors[o.parameter].head;
    char text[8];
    std::snprintf(text, sizeof(text), "%d", o.kind);
    auto* mode = reinterpret_cast<PrimDrawMode*>(g_prim_cursor);
    plat_make_draw_mode(mode, 0, 0, plat_texture_page_word(0, 0, DAMAGE_TEXTURE_X, 0), nullptr);
    sys_commit_primitive(o.layer, sizeof(PrimDrawMode));
    for (int i = 0; text[i]; i++) {
        if (text[i] == ' ') continue;
        auto* p = reinterpret_cast<PrimSprite8*>(g_prim_cursor);
        plat_init_sprite8(p);
        p->x = static_cast<float>(actor.screen_x + 8 * i);
        p->y = static_cast<float>(actor.screen_y + height_units(o.z));
        p->u = static_cast<uint8_t>((text[i] - '0' + DAMAGE_DIGIT_U0) * 8);
        p->v = DAMAGE_DIGIT_V;
        p->clut = plat_clut_word(o.colour_table * 16, 480);
        p->head.r = p->head.g = p->head.b = 128;
        sys_commit_primitive(o.layer, sizeof(PrimSprite8));
    }
}

static void damage_start(ObjectHead& o) {
    // The slot comes from the poison tick; past the party there is no actor to follow.
    if (o.parameter >= PARTY_ACTOR_COUNT) {
        fld_deactivate_current();
        return;
    }
    o.z = (g_area_flags & 1 ? -10 : -20) * 0x10000;
    o.velocity_z = 0x20000;
    o.layer = 3;
    o.step_frames = 6;
    o.mode = 1;
}

static void damage_hold(ObjectHead& o) {
    o.step_frames--;
    damage_draw(o);
    if (o.step_frames == 0) o.mode = 2;
}

static void damage_fall(ObjectHead& o) {
    o.velocity_z = fx_wrap_add(o.velocity_z, 0x5000);
    o.z = fx_wrap_add(o.z, o.velocity_z);
    if (height_units(o.z) >= 0) {
        o.velocity_z = fx_wrap_sub(0, o.velocity_z);
        o.step_frames = 6;
        o.mode = 3;
    }
    damage_draw(o);
}

static void damage_bounce(ObjectHead& o) {
    if (o.step_frames == 0) {
        fld_deactivate_current();
        return;
    }
    o.step_frames--;
    o.velocity_z = fx_wrap_add(o.velocity_z, 0x14000);
    o.z = fx_wrap_add(o.z, o.velocity_z);
    if (o.step_frames & 1) damage_draw(o);
}

static void (*const k_damage_states[])(ObjectHead&) = {
    damage_start, damage_hold, damage_fall, damage_bounce,
};

void fx_run_damage_number() {
    dispatch(k_damage_states, g_current_object->mode, *g_current_object);
}

// ---------------------------------------------------------------------------------------------
// Texture frames (kind 54): the mode byte is the frame; frames 1 to 3 are copied over frame 0's
// place in texture memory, each after a wait one frame longer than the last.

struct TextureFrame {
    int16_t x;  // in 4-bit texels: x / 4 is the video-memory column past 704
    int16_t y;  // row past 256
};
static const TextureFrame k_texture_frames[] = {{40, 216}, {0, 112}, {64, 112}, {128, 112}};
constexpr int TEXTURE_FRAME_COUNT = 4;

void fx_run_texture_frames() {
    ObjectHead& o = *g_current_object;
    if (o.step_frames != 0) {
        o.step_frames--;
        return;
    }
    if (o.mode >= TEXTURE_FRAME_COUNT) {
        fld_deactivate_current();
        return;
    }
    const TextureFrame& from = k_texture_frames[o.mode];
    const TextureFrame& to = k_texture_frames[0];
    const RectI16 source{static_cast<int16_t>(from.x / 4 + 704), static_cast<int16_t>(from.y + 256),
                         16, 40};
    auto* p = reinterpret_cast<PrimMoveImage*>(g_prim_cursor);
    plat_make_move_image(p, &source, to.x / 4 + 704, to.y + 256);
    o.mode++;
    o.layer = 0;
    o.step_frames = o.mode;
    sys_commit_primitive(0, sizeof(PrimMoveImage));
    if (o.mode == TEXTURE_FRAME_COUNT) fld_deactivate_current();
}

// ---------------------------------------------------------------------------------------------
// Actor sprite offset (kind 146): moves field actor `parameter`'s queued sprite by the screen
// offset and gives it the effect's layer, until the actor goes.

void fx_run_actor_sprite_offset() {
    ObjectHead& o = *g_current_object;
    if (o.parameter >= FIELD_ACTOR_COUNT) {
        fld_deactivate_current();
        return;
    }
    ObjectHead& actor = g_field_actors[o.parameter].head;
    if (!(o.flags & OBJ_HIDDEN)) {
        actor.screen_x = static_cast<int16_t>(actor.screen_x + o.screen_x);
        actor.screen_y = static_cast<int16_t>(actor.screen_y + o.screen_y);
        actor.layer = o.layer;
    }
    if (!(actor.flags & OBJ_ACTIVE)) fld_deactivate_current();
}
