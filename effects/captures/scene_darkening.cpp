// Scene darkening with lit actors (kinds 99, 117, 133, 137, 141, 145, 148, 159, 164). The field
// is drawn on layer 6; the darkness goes over it on layer 5 (or 3), and an actor that must stay
// bright gets a layer drawn after the darkness and is queued once more, so the draw pass draws it
// over the rectangle.
#include "effects/captures/scene_darkening.h"

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/camera.h"
#include "core/party/characters.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/fx_draw_lights.h"
#include "field/actors/field_actor.h"
#include "field/actors/npc_behaviours.h"
#include "field/field.h"
#include "field/objects/draw_pass.h"
#include "field/objects/effect_slots.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "platform/dispatch.h"

namespace {

using StateFn = void (*)(EffectObject&);

constexpr int32_t CELL = 0x10000;
constexpr int BLEND_ADD = 1;
constexpr int BLEND_SUBTRACT = 2;
constexpr uint8_t DARK_LAYER = 5;
constexpr uint8_t DARK_LAYER_LOW = 3;
constexpr uint8_t PARTY_LAYER = 6;
// The party member whom kinds 148 and 159 treat apart.
constexpr uint8_t MEMBER_APART = 7;

void set_colour(EffectObject& o, uint8_t v) { o.colour_r = o.colour_g = o.colour_b = v; }
// No darkness yet, the timer set, on to state 1.
void start_from_clear(EffectObject& o, uint8_t timer) {
    // The colour is the strength of the rectangle: with subtractive blending 0 leaves the picture
    // as it is and 255 takes it to black.
    set_colour(o, 0);
    o.step_frames = timer;
    o.mode = 1;
}
// Adds to the bytes without clamping, so a step past 255 or below 0 would wrap and flash. The
// callers pick timers or limits that stop short of that.
void shift_colour(EffectObject& o, int step) {
    o.colour_r = static_cast<uint8_t>(o.colour_r + step);
    o.colour_g = static_cast<uint8_t>(o.colour_g + step);
    o.colour_b = static_cast<uint8_t>(o.colour_b + step);
}

// Draws one 320 x 240 rectangle in the current object's colour. The blend mode goes to the same
// layer just before the tile, so that it applies to it. g_current_object must be the effect, not
// an actor.
void darkening_on(uint8_t layer, int blend) {
    const EffectObject& o = *g_current_object;
    const FxTarget t = fx_to_layer(layer);
    fx_draw_mode(t, 0, blend, 960, 0, 1);
    fx_draw_tile(t, 0, 0, 320, 240, {o.colour_r, o.colour_g, o.colour_b}, true);
}

// The party count is held to the size of the actor array before it bounds a loop.
int party_members() { return g_party_count < PARTY_ACTOR_COUNT ? g_party_count : PARTY_ACTOR_COUNT; }
ObjectHead& member(int i) { return g_party_actors[i].head; }
uint8_t member_id(int i) { return g_party_actors[i].character.character_id; }

void light_party(uint8_t layer) {
    for (int i = 0; i < party_members(); i++) fx_light_actor(member(i), layer);
}
// Sets the layer without queueing the sprites once more, unlike light_party.
void set_party_layer(uint8_t layer) {
    for (int i = 0; i < party_members(); i++) member(i).layer = layer;
}
// Every active field actor and every party member, as kind 99 lights them.
void light_all_actors(uint8_t layer) {
    for (FieldActor& a : g_field_actors) fx_light_actor(a.head, layer);
    light_party(layer);
}

// Projects the object's point into its screen fields with the field camera.
void project_object(EffectObject& o) {
    // The view has to be loaded before projecting. fx_draw_flash_disc reads the three fields
    // written here, so this runs first in each state that draws the disc.
    sys_load_camera_view();
    const VertXYZ v = fx_project_point(o.x, o.z, o.height);
    o.float_screen_x = v.x;
    o.float_screen_y = v.y;
    o.float_screen_z = v.z;
}

// ---------------------------------------------------------------------------------------------
// Kind 145: darkens by 1 a frame, then area message 134; the scene moves on when it closes.

constexpr uint16_t DARK_MESSAGE = 134;

// A timer of 60 gives 59 steps of 1, so the darkness stops at 59. The 60th run opens the message
// instead.
void dark_message_start(EffectObject& o) { start_from_clear(o, 60); }
void dark_message_deepen(EffectObject& o) {
    if (--o.step_frames != 0) {
        shift_colour(o, 1);
        return;
    }
    sys_show_area_message(DARK_MESSAGE);
    // Raised once the message is set up; dark_message_wait takes any other value in g_mode_request
    // to mean that the message has closed.
    g_mode_request = REQUEST_MESSAGE;
    o.mode = 2;
}
void dark_message_wait(EffectObject& o) {
    if (g_mode_request == REQUEST_MESSAGE) return;
    // Counted once, as the next state is hold and does not come back here.
    g_scene_substep++;
    o.mode = 3;
}
// Ends several of the state tables. The object stays alive with its colour unchanged, so the run
// functions that draw after the dispatch keep the darkness up.
void hold(EffectObject&) {}

const StateFn k_dark_message[] = {dark_message_start, dark_message_deepen, dark_message_wait, hold};

// ---------------------------------------------------------------------------------------------
// Kind 99: a white disc grows at cell (36, 65.5), holds, and shrinks while the darkness comes
// with every actor lit; the scene's cue 43 fades it back.

constexpr int32_t FLASH_X = 36 * CELL;
constexpr int32_t FLASH_Z = 65 * CELL + CELL / 2;
constexpr int32_t FLASH_FULL = 400;
constexpr uint8_t FLASH_RIM_START = 61;
constexpr uint8_t FLASH_CUE = 43;

// This kind keeps the disc's radius in the carrier field, and colour_mode holds the brightness of
// its rim.
int32_t& flash_radius(EffectObject& o) { return o.carrier; }

void flash_start(EffectObject& o) {
    o.x = FLASH_X;
    o.z = FLASH_Z;
    o.height = fx_ground_word(FLASH_X, FLASH_Z);
    flash_radius(o) = 0;
    o.colour_mode = FLASH_RIM_START;
    set_colour(o, 0);
    o.mode = 1;
}
void flash_grow(EffectObject& o) {
    project_object(o);
    fx_draw_flash_disc(flash_radius(o), 255, o.colour_mode);
    // From 0 in steps of 5 the radius first passes 400 at 405, after 81 runs. By then the rim has
    // gone from 61 to 61 + 162 = 223, still within a byte.
    flash_radius(o) = fx_wrap_add(flash_radius(o), 5);
    o.colour_mode = static_cast<uint8_t>(o.colour_mode + 2);
    if (flash_radius(o) <= FLASH_FULL) return;
    o.step_frames = 15;
    fx_next_state();
}
void flash_hold(EffectObject& o) {
    project_object(o);
    fx_draw_flash_disc(flash_radius(o), 255, 255);
    if (--o.step_frames != 0) return;
    // The darkness gets its full level of 96 at once, just before flash_shrink first draws it, and
    // the large disc is still there to cover the jump.
    set_colour(o, 96);
    fx_next_state();
}
// Darkness first, then the actors on the same layer. fx_light_actor queues them once more so that
// they come out over the rectangle.
void flash_dark_lit() {
    fx_draw_screen_darkening();
    light_all_actors(DARK_LAYER);
}
void flash_shrink(EffectObject& o) {
    project_object(o);
    fx_draw_flash_disc(flash_radius(o), 255, o.colour_mode);
    flash_dark_lit();
    // From 405 in steps of 10 this falls below 1 on the 41st run. The rim comes down from 223 to
    // 141 meanwhile.
    flash_radius(o) = fx_wrap_sub(flash_radius(o), 10);
    o.colour_mode = static_cast<uint8_t>(o.colour_mode - 2);
    if (flash_radius(o) >= 1) return;
    // Tells the scene's script that the disc is gone. flash_wait_cue then watches the same byte
    // for its cue.
    g_script_scratch[0]++;
    fx_next_state();
}
void flash_wait_cue(EffectObject& o) {
    if (g_script_scratch[0] == FLASH_CUE) {
        o.step_frames = 16;
        o.mode = 5;
    }
    // Drawn in the run that finds the cue too, so no frame goes without the darkness.
    flash_dark_lit();
}
void flash_fade(EffectObject& o) {
    // Fifteen steps of 6 take 96 down to 6. The sixteenth run changes the state instead of
    // stepping, so the level stays above 0 and cannot wrap.
    if (--o.step_frames == 0) o.mode = 6;
    else shift_colour(o, -6);
    flash_dark_lit();
}
void flash_end(EffectObject&) {
    // light_all_actors left the party on the darkness layer, so they are moved back before the
    // object goes.
    set_party_layer(PARTY_LAYER);
    fld_deactivate_current();
}

const StateFn k_flash_then_dark[] = {flash_start, flash_grow, flash_hold, flash_shrink, flash_wait_cue,
                                     flash_fade, flash_end};

// ---------------------------------------------------------------------------------------------
// Kind 117: darkens by 7 a frame for 14 frames; the field actors of placement kind 6 stay lit.

constexpr uint8_t FADE_IN_LIT_KIND = 6;

// 15 counts down to fourteen steps of 7, a final level of 98.
void fade_in_start(EffectObject& o) { start_from_clear(o, 15); }
void fade_in_deepen(EffectObject& o) {
    if (--o.step_frames == 0) o.mode = 2;
    else shift_colour(o, 7);
}

const StateFn k_dark_fade_in[] = {fade_in_start, fade_in_deepen, hold};

// ---------------------------------------------------------------------------------------------
// Kind 133: messages 51 to 54, the darkness deepening by 2 a frame for 29 frames after each;
// full after the fourth. Field actor `param` and the leader stay lit.

constexpr uint8_t CHAIN_FIRST = 51;
// One past the last message: chain_pause stops when the number reaches 55, so 54 is the last one
// shown.
constexpr uint8_t CHAIN_END = 55;
constexpr uint8_t CHAIN_DONE_CUE = 53;
constexpr uint8_t CHAIN_LIT_LAYER = 2;
constexpr uint8_t CHAIN_LAST_STATE = 4;

// The object's parameter field is the number of the message to show, so it must be set before this
// call.
void chain_open(EffectObject& o) {
    sys_show_area_message(o.parameter);
    g_mode_request = REQUEST_MESSAGE;
}
void chain_start(EffectObject& o) {
    set_colour(o, 0);
    o.parameter = CHAIN_FIRST;
    chain_open(o);
    o.mode = 1;
}
void chain_wait(EffectObject& o) {
    if (g_mode_request == REQUEST_MESSAGE) return;
    o.step_frames = 30;
    o.mode = 2;
}
void chain_deepen(EffectObject& o) {
    if (--o.step_frames != 0) {
        // 29 steps of 2 add 58 for each message. Four messages come to 232, which stays below 255
        // without a clamp.
        shift_colour(o, 2);
        return;
    }
    o.step_frames = 30;
    o.mode = 3;
}
void chain_pause(EffectObject& o) {
    if (--o.step_frames != 0) return;
    // After the fourth pause the level jumps from 232 to 255 and the script is told. Otherwise the
    // next message opens and the chain returns to waiting.
    if (++o.parameter == CHAIN_END) {
        set_colour(o, 255);
        g_script_scratch[0]++;
        o.mode = 4;
        return;
    }
    chain_open(o);
    o.mode = 1;
}
void chain_end(EffectObject&) {
    // The darkness stays at full until the script sets this cue.
    if (g_script_scratch[0] == CHAIN_DONE_CUE) fld_deactivate_current();
}

const StateFn k_dark_message_chain[] = {chain_start, chain_wait, chain_deepen, chain_pause, chain_end};

// ---------------------------------------------------------------------------------------------
// Kind 137: full darkness 128 on layer 3 with the party lit; the scene's state 2 fades it out.

void hold_start(EffectObject& o) {
    // Done once: the layer set on each member stays set, and later runs of this kind draw just the
    // darkness.
    light_party(DARK_LAYER_LOW);
    set_colour(o, 128);
    o.mode = 1;
}
// Does not change the state. Something outside this table must set the mode for the fade to begin.
void hold_dark(EffectObject&) { fx_draw_screen_darkening_l3(); }
void hold_fade(EffectObject& o) {
    // 128 in steps of 2 reaches 0 after 64 runs; the 65th finds it there and moves the scene on.
    // Testing before stepping keeps the byte from wrapping.
    if (o.colour_r == 0) {
        g_scene_substep++;
        o.mode = 3;
    } else {
        shift_colour(o, -2);
    }
    fx_draw_screen_darkening_l3();
}

const StateFn k_dark_hold[] = {hold_start, hold_dark, hold_fade, hold};

// ---------------------------------------------------------------------------------------------
// Kind 141: darkness 127 while the camera zooms in from distance offset 7296 to 1024.

constexpr int16_t ZOOM_FAR = 7296;
constexpr int16_t ZOOM_NEAR = 1024;
constexpr int16_t ZOOM_STEP = 42;

void zoom_start(EffectObject& o) {
    g_camera_offset_z = ZOOM_FAR;
    g_map_redraw = 2;
    for (PartyActor& p : g_party_actors) p.head.model_flag = 1;
    set_colour(o, 127);
    o.step_frames = 150;
    o.mode = 1;
}
// Holds until the mode is changed from outside. The timer of 150 is left alone meanwhile, so the
// zoom gets its full length whenever it starts.
void zoom_dark(EffectObject&) { fx_draw_screen_darkening(); }
void zoom_in(EffectObject& o) {
    if (--o.step_frames == 0) {
        // 149 steps of 42 bring 7296 down to 1038. The last run sets 1024 directly, so the end is
        // exact and the final jump is just 14.
        g_camera_offset_z = ZOOM_NEAR;
        o.mode = 3;
    } else {
        g_camera_offset_z = static_cast<int16_t>(g_camera_offset_z - ZOOM_STEP);
        // The level reaches 0 after 127 of the 149 steps. Without the test the rest would wrap it
        // round to 255.
        if (o.colour_r != 0) shift_colour(o, -1);
    }
    g_map_redraw = 2;
    fx_draw_screen_darkening();
}
void zoom_end(EffectObject&) {
    g_scene_substep++;
    fld_deactivate_current();
}

const StateFn k_dark_zoom[] = {zoom_start, zoom_dark, zoom_in, zoom_end};

// ---------------------------------------------------------------------------------------------
// Kind 148: darkens from 3 to 253 over 89 frames with the first six field actors and member 7
// lit on layer 2, holds, then a four-frame white flash.

constexpr uint8_t TINT_FRAMES = 90;
constexpr int TINT_LIT_ACTORS = 6;
constexpr uint8_t TINT_LIT_LAYER = 2;

void tint_lit() {
    fx_draw_screen_tint(BLEND_SUBTRACT);
    // Goes by place in the actor array. fx_light_actor passes over those that are not active.
    for (int i = 0; i < TINT_LIT_ACTORS; i++) fx_light_actor(g_field_actors[i].head, TINT_LIT_LAYER);
    for (int i = 0; i < party_members(); i++)
        if (member_id(i) == MEMBER_APART) fx_light_actor(member(i), TINT_LIT_LAYER);
}
void tint_start(EffectObject& o) { start_from_clear(o, TINT_FRAMES); }
void tint_deepen(EffectObject& o) {
    // Worked out from the timer, not added up: 89 left gives 255 - 252 = 3, 1 left gives 255 - 2 =
    // 253. The product is formed as an int, so 89 * 255 does not overflow.
    if (--o.step_frames != 0) set_colour(o, static_cast<uint8_t>(255 - o.step_frames * 255 / TINT_FRAMES));
    else o.mode = 2;
    tint_lit();
}
// Keeps the darkness and the lit actors up without changing the state; the flash has to be started
// from outside.
void tint_hold(EffectObject&) { tint_lit(); }
// The same rectangle is now added instead of subtracted, so 255 gives white. This run draws it as
// well, which makes five white draws with the four of tint_flash.
void tint_flash_start(EffectObject& o) {
    set_colour(o, 255);
    fx_draw_screen_tint(BLEND_ADD);
    o.step_frames = 4;
    o.mode = 4;
}
void tint_flash(EffectObject& o) {
    if (--o.step_frames == 0) fld_deactivate_current();
    fx_draw_screen_tint(BLEND_ADD);
}

const StateFn k_dark_then_flash[] = {tint_start, tint_deepen, tint_hold, tint_flash_start, tint_flash};

// ---------------------------------------------------------------------------------------------
// Kind 159: darkens by 4 a frame to 124 on layer 3 while the party sprites, member 7 apart, dim
// by half the darkness; holds; the scene's state 3 fades it back.

constexpr uint8_t DIM_FULL = 124;

// Also the first state of kind 164, so a change here affects both kinds. It moves the party to
// layer 3, the one the darkness is drawn on.
void dim_start(EffectObject& o) {
    set_party_layer(DARK_LAYER_LOW);
    set_colour(o, 0);
    o.mode = 1;
}
void dim_party(const EffectObject& o) {
    fx_draw_screen_darkening_l3();
    for (int i = 0; i < party_members(); i++)
        if (member_id(i) != MEMBER_APART) member(i).colour_r = member(i).colour_g = member(i).colour_b =
            static_cast<uint8_t>(-(o.colour_r / 2));
}
void dim_deepen(EffectObject& o) {
    // 31 steps of 4 reach 124. The 32nd run tells the script and moves to the hold.
    if (o.colour_r < DIM_FULL) {
        shift_colour(o, 4);
    } else {
        g_script_scratch[0]++;
        o.mode = 2;
    }
    dim_party(o);
}
// Repeats the dimming on each run and leaves the change to the fade to be made from outside.
void dim_hold(EffectObject& o) { dim_party(o); }
void dim_fade(EffectObject& o) {
    if (o.colour_r == 0) {
        // Reached after 62 steps of 2. The party returns to the field's own sprite layer, and the
        // dim_party below writes offsets of 0, so no tint is left on the sprites.
        set_party_layer(g_field_sprite_layer);
        fld_deactivate_current();
    } else {
        shift_colour(o, -2);
    }
    dim_party(o);
}

const StateFn k_dark_party_dim[] = {dim_start, dim_deepen, dim_hold, dim_fade};

// ---------------------------------------------------------------------------------------------
// Kind 164: darkens by 8 a frame to white-full on layer 3; the actors drawn from sprite 609, and
// from sprite 776 while story flag 17 is set, stay lit.

constexpr uint8_t WHITE_FULL = 248;
constexpr uint16_t WHITE_LIT_SPRITE = 609;
constexpr uint16_t WHITE_LIT_SPRITE_FLAGGED = 776;
constexpr uint8_t WHITE_LIT_FLAG = 17;

void white_deepen(EffectObject& o) {
    // 31 steps of 8 reach 248. One more would wrap to 0, so the next run sets 255 outright, moves
    // the scene on and goes to the hold.
    if (o.colour_r < WHITE_FULL) {
        shift_colour(o, 8);
        return;
    }
    set_colour(o, 255);
    g_scene_substep++;
    o.mode = 2;
}

const StateFn k_dark_to_white[] = {dim_start, white_deepen, hold};

void white_lit() {
    fx_draw_screen_darkening_l3();
    // The flag is tested once before the loop, and a null flag table counts as the flag not being
    // set.
    const bool flagged = g_module_flags && sys_test_flag(g_module_flags, WHITE_LIT_FLAG);
    for (FieldActor& a : g_field_actors) {
        // Actors are chosen by the sprite their model stands for in this area, not by their place
        // in the array.
        const uint16_t sprite = fld_area_sprite_id(a.head.model_id);
        if (sprite == WHITE_LIT_SPRITE || (flagged && sprite == WHITE_LIT_SPRITE_FLAGGED))
            fx_light_actor(a.head, DARK_LAYER_LOW);
    }
}

}  // namespace

void fx_draw_screen_darkening() { darkening_on(DARK_LAYER, BLEND_SUBTRACT); }
void fx_draw_screen_darkening_l3() { darkening_on(DARK_LAYER_LOW, BLEND_SUBTRACT); }
void fx_draw_screen_tint(int blend_mode) { darkening_on(DARK_LAYER, blend_mode); }

// Uses the screen position stored by project_object, which must have run for the current object
// beforehand.
void fx_draw_flash_disc(int32_t radius, uint8_t centre, uint8_t rim) {
    const EffectObject& o = *g_current_object;
    fx_draw_disc_at_point(o.float_screen_x, o.float_screen_y, radius, centre, rim, 1, o.float_screen_z);
}

// Puts an actor over the darkness by giving it the layer and queueing its sprite once more. An
// inactive actor is left untouched. The layer stays changed afterwards, so a caller that wants the
// old one must set it back.
void fx_light_actor(ObjectHead& actor, uint8_t layer) {
    if (!(actor.flags & OBJ_ACTIVE)) return;
    actor.layer = layer;
    ObjectHead* const current = g_current_object;
    // fld_queue_sprite takes no argument and works on the current object, so the actor stands in
    // for it during the call. It must be put back at once: the callers go on to read the effect
    // through g_current_object.
    g_current_object = &actor;
    fld_queue_sprite();
    g_current_object = current;
}

void fx_run_dark_message() {
    dispatch(k_dark_message, g_current_object->mode, *g_current_object);
    // Drawn after the state in every run, so hold needs no drawing of its own. At level 0 in the
    // first run it changes nothing.
    fx_draw_screen_darkening();
}

void fx_run_flash_then_dark() { dispatch(k_flash_then_dark, g_current_object->mode, *g_current_object); }

void fx_run_dark_fade_in() {
    EffectObject& o = *g_current_object;
    // The state is read before the dispatch, which may change it. The run that starts the effect
    // therefore draws nothing, and the one that goes from 1 to 2 still draws.
    const uint8_t state = o.mode;
    dispatch(k_dark_fade_in, state, o);
    if (state != 1 && state != 2) return;
    fx_draw_screen_darkening();
    for (FieldActor& a : g_field_actors)
        if (a.head.kind == FADE_IN_LIT_KIND) fx_light_actor(a.head, DARK_LAYER);
}

void fx_run_dark_message_chain() {
    EffectObject& o = *g_current_object;
    const uint8_t state = o.mode;
    dispatch(k_dark_message_chain, state, o);
    // Skips the starting run and any mode past the table's last state.
    if (state == 0 || state > CHAIN_LAST_STATE) return;
    fx_draw_screen_darkening();
    // The object's kind is an index into the field actors. A value outside the array lights no
    // field actor, while the leader is lit in any case.
    if (o.kind < FIELD_ACTOR_COUNT) fx_light_actor(g_field_actors[o.kind].head, CHAIN_LIT_LAYER);
    fx_light_actor(g_party_actors[0].head, CHAIN_LIT_LAYER);
}

void fx_run_dark_hold() { dispatch(k_dark_hold, g_current_object->mode, *g_current_object); }

void fx_run_dark_zoom() { dispatch(k_dark_zoom, g_current_object->mode, *g_current_object); }

void fx_run_dark_then_flash() { dispatch(k_dark_then_flash, g_current_object->mode, *g_current_object); }

void fx_run_dark_party_dim() { dispatch(k_dark_party_dim, g_current_object->mode, *g_current_object); }

void fx_run_dark_to_white() {
    EffectObject& o = *g_current_object;
    const uint8_t state = o.mode;
    dispatch(k_dark_to_white, state, o);
    // Decided by the state at entry, so the run that reaches full darkness draws it as well. State
    // 0 has just moved the party to layer 3 and draws nothing.
    if (state == 1 || state == 2) white_lit();
}
