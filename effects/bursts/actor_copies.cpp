// The red and blue ghosts of the leader or field actor 2 (kind 71) and of the calling field
// actor (79), the white flash disc at the leader (78) and the sparkle bursts at a fixed point
// (72).
#include "core/media/camera.h"
#include "core/media/sound_driver.h"
#include "effects/bursts/bursts.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/fx_split.h"
#include "effects/particles/orb_steps.h"
#include "field/actors/field_actor.h"
#include "field/objects/effect_slots.h"
#include "field/objects/placement.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"

namespace {

using StateFn = void (*)(EffectObject&);

constexpr int32_t SPLIT_SHIFT = 0x1000;

// ---------------------------------------------------------------------------------------------
// Kinds 71 and 79

// Sprite actors at the source's usual place; owner 1 the leader's look, 0 field actor 2's.
const uint8_t k_ghost_record_actor2[17] = {0x02, 0x01, 0xAA, 0x00, 0x03, 0x03, 0x01, 0x25, 0x00,
                                           0x41, 0x04, 0x02, 0x00, 0x68, 0xFF, 0xFF, 0x09};
const uint8_t k_ghost_record_leader[17] = {0x01, 0x01, 0x82, 0x00, 0x03, 0x03, 0x01, 0x25, 0x00,
                                           0x41, 0x06, 0x02, 0x00, 0x68, 0xFF, 0xFF, 0x00};
const uint8_t k_ghost_record_caller[17] = {0x00, 0x01, 0x94, 0x00, 0x03, 0x03, 0x00, 0x64, 0x00,
                                           0x12, 0x06, 0x02, 0x00, 0x58, 0xFF, 0xFF, 0x00};

// The source's animation number -> the copies' animation and its first position.
struct GhostAnimation {
    uint8_t source, animation;
    uint16_t position;
};
// A source animation not listed, such as 7, falls back to animation 0 at position 0. Number 101
// shows animation 2 from position 10.
const GhostAnimation k_ghost_animations[] = {{2, 0, 0}, {5, 0, 0}, {99, 0, 6}, {100, 1, 0}, {101, 2, 10}};

// A nonzero parameter picks the party leader, zero picks field actor 2. The start and the hold
// both ask here, so they agree on the source as long as the parameter doesn't change.
ObjectHead& ghost_source(const EffectObject& o) {
    return o.parameter != 0 ? g_party_actors[0].head : g_field_actors[2].head;
}

void split_image_start(EffectObject& o) {
    GhostAnimation shown = {0, 0, 0};
    // The scan doesn't stop at a match, so of two entries with the same source the later would
    // win; the sources are all different now.
    for (const GhostAnimation& a : k_ghost_animations)
        if (a.source == ghost_source(o).animation) shown = a;
    // The record follows the same test of the parameter as ghost_source, so look and source belong
    // together. The two shifts are equal and opposite. The height pointer is the leader's in
    // either case.
    const FxSplitCopies copies = {
        fld_create_sprite_actor, o.parameter != 0 ? k_ghost_record_leader : k_ghost_record_actor2,
        -SPLIT_SHIFT, SPLIT_SHIFT, shown.animation, shown.position, &g_party_actors[0].head.height,
    };
    fx_split_start(copies);
}

void split_image_hold(EffectObject& o) { fx_split_hold(&ghost_source(o)); }
void split_end(EffectObject&) { fx_split_end(); }

const StateFn k_split_image[] = {split_image_start, split_image_hold, split_end};

// Nothing here depends on the object, so one constant serves. In place of a looked-up animation it
// passes the keep marker, and it gives no height pointer.
const FxSplitCopies k_caller_ghosts = {
    fld_create_sprite_actor, k_ghost_record_caller, -SPLIT_SHIFT, SPLIT_SHIFT, FX_SPLIT_KEEP_ANIMATION, 0, nullptr,
};

void actor_split_image_start(EffectObject&) { fx_split_start(k_caller_ghosts); }
void actor_split_image_hold(EffectObject& o) {
    // The parameter is an index into the field actors. One past the end of the array is turned
    // into null instead of being used to read beyond it.
    fx_split_hold(o.parameter < FIELD_ACTOR_COUNT ? &g_field_actors[o.parameter].head : nullptr);
}

const StateFn k_actor_split_image[] = {actor_split_image_start, actor_split_image_hold, split_end};

// ---------------------------------------------------------------------------------------------
// Kind 78

constexpr uint8_t FLASH_STEP = 15;
// The radius at which the disc is fully open, and also the frame count that the closing state
// starts from.
constexpr uint8_t FLASH_FULL = 60;
constexpr uint8_t FLASH_HOLD = 255;
constexpr uint16_t SOUND_FLASH = 515;

// Draws at the screen position that flash_start stored. It isn't projected again, so the disc
// stays put on the screen even if the leader or the camera moves.
void fx_draw_flash_disc(const EffectObject& o, int32_t radius) {
    fx_draw_disc_at_point(o.float_screen_x, o.float_screen_y, radius, 128, 0, 1, o.float_screen_z);
}

void flash_start(EffectObject& o) {
    const ObjectHead& l = g_party_actors[0].head;
    sys_load_camera_view();
    const int32_t p[3] = {l.x, l.z, l.height};
    const SVector v = sys_world_to_model(p);
    float screen[2] = {};
    int32_t dq = 0;
    o.depth = plat_geo_project(&v, screen, &dq);
    // Takes the depth from the projection just made, so it has to stay behind that call with no
    // other projection between them.
    plat_geo_store_z1(&o.float_screen_z);
    o.float_screen_x = screen[0];
    o.float_screen_y = screen[1];
    // The opening state uses step_frames as the radius, so it has to begin at zero.
    o.step_frames = 0;
    fx_next_state();
}

void flash_open(EffectObject& o) {
    fx_draw_flash_disc(o, o.step_frames);
    o.step_frames = static_cast<uint8_t>(o.step_frames + FLASH_STEP);
    // The radius is drawn before it is raised, and the + 1 lets the full size through: 0, 15, 30,
    // 45 and 60 are drawn, then 75 ends the state.
    if (o.step_frames < FLASH_FULL + 1) return;
    o.step_frames = FLASH_HOLD;
    fx_next_state();
}

void flash_hold(EffectObject& o) {
    // The low bit of the countdown switches the radius between 61 and 60, which makes the disc
    // tremble.
    fx_draw_flash_disc(o, FLASH_FULL + (o.step_frames & 1));
    // The count runs down from 255, so the sound comes after 40 frames of the hold.
    if (o.step_frames == 215) sys_play_sound_effect(SOUND_FLASH);
    if (--o.step_frames != 0) return;
    o.step_frames = FLASH_FULL;
    fx_next_state();
}

void flash_close(EffectObject& o) {
    fx_draw_flash_disc(o, o.step_frames);
    // Radius 0 is still drawn; the byte then wraps to 255, which reads as -1 and ends the state.
    // The signed test needs a starting value of 128 or less, which FLASH_FULL meets.
    if (static_cast<int8_t>(--o.step_frames) < 0) fx_next_state();
}

void flash_end(EffectObject&) { fld_deactivate_current(); }

const StateFn k_leader_flash[] = {flash_start, flash_open, flash_hold, flash_close, flash_end};

// ---------------------------------------------------------------------------------------------
// Kind 72: param the bursts made, owner the bursts to make, height the ground height x 256.

constexpr uint16_t SOUND_SPARKLE = 515;
constexpr int BURST_SPARKLES = 4;
// A sparkle lasts 8 frames and a burst of 4 comes every 4 frames, so at most 8 of the 16 records
// are in use.
constexpr int BURST_EVERY = 4;

FxSparkle* sparkles() { return fx_scratch_records<FxSparkle>(); }

bool another_sparkle_object(const EffectObject& self) {
    // The object asking is in the same array and is left out by its address; otherwise it would
    // find itself. Entries with zero flags don't count.
    for (const EffectObject& e : g_effect_objects)
        if (&e != &self && e.flags != 0 && e.slot == 72) return true;
    return false;
}

// Places up to four sparkles one 16.16 unit from the object, at angles 128, 384, 640 and 896 of a
// 4096 turn. If the records run out the rest of the burst is dropped.
void start_burst(const EffectObject& o) {
    FxSparkle* s = sparkles();
    if (!s) return;
    for (int k = 0; k < BURST_SPARKLES; k++) {
        FxSparkle* free = fx_first_free(s, FX_SPARKLES, &FxSparkle::active);
        if (!free) return;
        const int32_t angle = 128 + 256 * k;
        free->active = 1;
        free->timer = 8;
        free->x = fx_wrap_add(o.x, plat_geo_cos(angle) * 16);
        free->z = fx_wrap_add(o.z, plat_geo_sin(angle) * 16);
        free->height = o.height;
        free->size = 6144;
        // With 24 taken off per frame over 8 frames the sparkle is drawn at 192, 168 and so on
        // down to 24, and reaches zero just as its timer ends.
        free->brightness = 192;
    }
}

// Relies on run_sparkles having loaded the camera view.
void draw_sparkle(const FxSparkle& s) {
    const FxTarget t = fx_to_layer(1);
    fx_draw_mode(t, 0, 1, 704, 256, 0);
    // The height is stored times 256; eight more bits bring it to the scale of the projection. The
    // unsigned cast keeps the shift defined for negative heights.
    const int32_t p[3] = {s.x, s.z, static_cast<int32_t>(static_cast<uint32_t>(s.height) << 8)};
    const int16_t size[2] = {static_cast<int16_t>(s.size >> 6), static_cast<int16_t>(s.size >> 6)};
    int16_t half[2] = {};
    sys_scale_by_depth(p, size, half);
    const VertXYZ c = fx_project_point(p[0], p[1], p[2]);
    // half[0] serves both directions, so the sparkle is square: 6144 >> 6 gives a size of 96
    // before scaling by depth.
    fx_draw_textured_rect(t, c.x - half[0], c.y - half[0], c.x + half[0], c.y + half[0], 224, 48, 255, 79,
                          plat_texture_page_word(0, 1, 704, 256), plat_clut_word(160, 483),
                          {s.brightness, s.brightness, s.brightness}, true);
}

// Draws every sparkle in use, then ages it; 1 when any was in use.
int run_sparkles() {
    sys_load_camera_view();
    int any = 0;
    FxSparkle* s = sparkles();
    // Without a scratch area the loop doesn't run and the result is 0, which lets the fading state
    // end the object.
    for (int i = 0; s && i < FX_SPARKLES; i++) {
        FxSparkle& p = s[i];
        if (!p.active) continue;
        any = 1;
        draw_sparkle(p);
        // 12288 is 48 height units a frame at this scale.
        p.height = fx_wrap_add(p.height, 12288);
        p.brightness = static_cast<uint8_t>(p.brightness - 24);
        if (p.timer-- == 1) p.active = 0;
    }
    return any;
}

void sparkle_start(EffectObject& o) {
    // One such object at a time: a second one leaves the first its records.
    if (another_sparkle_object(o)) {
        fld_deactivate_current();
        return;
    }
    if (!fx_claim_scratch_or_end(o)) return;
    // kind is reused as the number of bursts made, so it must be cleared before sparkle_bursts
    // compares it with the parameter.
    o.kind = 0;
    o.step_frames = 0;
    // The claimed area may hold old data, so the records are marked free before the first search.
    fx_free_all(sparkles(), FX_SPARKLES, &FxSparkle::active);
    sys_play_sound_effect(SOUND_SPARKLE);
    fx_next_state();
}

// A burst starts whenever step_frames is 0, and is counted four frames later. With parameter 2 the
// bursts fall on frames 1 and 5 and the state ends on frame 8. With parameter 0 the counts match
// at once, yet one burst has already been made.
void sparkle_bursts(EffectObject& o) {
    if (o.step_frames == 0) start_burst(o);
    if (++o.step_frames == BURST_EVERY) {
        o.step_frames = 0;
        o.kind++;
    }
    run_sparkles();
    if (o.kind == o.parameter) fx_next_state();
}

void sparkle_fade(EffectObject&) {
    // A sparkle drawn for the last time still counts as in use, so the object ends one frame after
    // it.
    if (!run_sparkles()) fld_deactivate_current();
}

const StateFn k_sparkle_bursts[] = {sparkle_start, sparkle_bursts, sparkle_fade};

}  // namespace

void fx_run_split_image() { dispatch(k_split_image, g_current_object->mode, *g_current_object); }
void fx_run_actor_split_image() { dispatch(k_actor_split_image, g_current_object->mode, *g_current_object); }
void fx_run_leader_flash() { dispatch(k_leader_flash, g_current_object->mode, *g_current_object); }
void fx_run_sparkle_bursts() { dispatch(k_sparkle_bursts, g_current_object->mode, *g_current_object); }
