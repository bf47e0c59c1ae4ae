// The distance meter with the angler's see-through copy (kind 2), the power gauge (kind 3) and
// the result sprite (kind 13).
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/party/items.h"
#include "core/ui/text.h"
#include "core/ui/text_report.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "extras/fishing/fishing.h"
#include "extras/fishing/fishing_hud.h"
#include "extras/fishing/fishing_panels.h"
#include "field/actors/view.h"
#include "field/map/map.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"

static EffectObject& self() { return *g_current_object; }
static const EffectObject& lure() { return g_effect_objects[FISHING_SLOT_LURE]; }
static uint8_t angler_state() { return mini_angler_head().state; }

// Copies the fields from pair_count up to, but not including, blend_mode as raw bytes, so the
// result hangs on the field order of ObjectHead: a field moved into or out of that span changes
// what is copied. The target keeps its own blend mode.
void mini_copy_animation(ObjectHead& to, const ObjectHead& from) {
    constexpr size_t first = offsetof(ObjectHead, pair_count), end = offsetof(ObjectHead, blend_mode);
    std::memcpy(reinterpret_cast<uint8_t*>(&to) + first, reinterpret_cast<const uint8_t*>(&from) + first, end - first);
    to.variant = from.variant;
}

// The texture page, palette row, palette slot and palette bank of another object.
static void copy_palette_bytes(ObjectHead& to, const ObjectHead& from) {
    to.texture_page = from.texture_page;
    to.sprite_v_offset = from.sprite_v_offset;
    to.colour_table = from.colour_table;
    to.colour_mode = from.colour_mode;
}

static void set_colour(EffectObject& o, uint8_t c) { o.colour_r = o.colour_g = o.colour_b = c; }

// ---------------------------------------------------------------------------------------------
// Kind 2: the distance meter

constexpr int16_t METER_X = 12;
constexpr int32_t METER_SHOWN_Y = 174;
constexpr int32_t METER_HIDDEN_Y = 240;

static void draw_meter_panel(int16_t x, int16_t y) {
    mini_add_panel_draw_mode(5, 3);
    mini_add_panel_sprite(13, 3, static_cast<int16_t>(x + 24), static_cast<int16_t>(y + 8));
    mini_add_panel_draw_mode(0, 3);
    mini_add_panel_sprite(14, 3, x, y);
    mini_add_panel_sprite(15, 3, static_cast<int16_t>(x + 256), y);
    const EffectObject& l = lure();
    const bool idle = l.mode == LURE_IDLE;
    // Whole cells counted from cell 62: a lure at cell 40 gives 22. A lure beyond cell 62 gives a
    // negative value, which becomes 0.
    int distance = idle ? 0 : static_cast<int8_t>(62 - (l.z >> 16));
    if (distance < 0) distance = 0;
    const bool blink = distance >= 50 && angler_state() == ANGLER_HOOKED && (g_frame_counter & 4);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%2d", distance);
    sys_draw_ascii_large(static_cast<int16_t>(x + 238), static_cast<int16_t>(y + 26), blink ? 2 : 0, digits);
    // The depth gauge: the bottom under the lure, and the lure while it is in the water.
    mini_draw_gradient_box(static_cast<int16_t>(x + 88), static_cast<int16_t>(y + 8), 4);
    // 32 height units make one pixel. Ground at -640 puts the bottom at y + 20, and the quad below
    // then fills from y + 36 to y + 40. Ground above the surface is held at y.
    int bottom = idle ? y : y - fld_ground_height(l.x, l.z) / 32;
    if (bottom < y) bottom = y;
    mini_draw_blink_icon(static_cast<int16_t>(x + 89), static_cast<int16_t>(bottom), 4);
    const float ground[4][2] = {{x + 89.0f, bottom + 16.0f}, {x + 105.0f, bottom + 16.0f}, {x + 89.0f, y + 40.0f}, {x + 105.0f, y + 40.0f}};
    fx_draw_flat_quad(fx_to_layer(4), ground, FxColour{72, 32, 0}, false);
    if (l.mode == LURE_IN_WATER) {
        const int16_t h = lure_height(l);
        mini_draw_icon(static_cast<int16_t>(x + 105), static_cast<int16_t>(h > 0 ? 180 : 180 - h / 32), 2);
    }
}

// Colour-table row 123: the leader's 32 colours, see-through, with the two ends cleared.
static void build_silhouette_row() {
    const uint8_t c = mini_angler_head().colour_table;
    const uint16_t* from = &g_clut_image[c / 8][(c % 8) * 32];
    uint16_t* to = &g_clut_image[METER_SILHOUETTE_ROW / 8][(METER_SILHOUETTE_ROW % 8) * 32];
    for (int i = 0; i < 32; ++i) to[i] = (i == 0 || i == 31) ? 0 : static_cast<uint16_t>(from[i] | 0x8000);
    g_clut_dirty = 1;
}

static int view_cells() { return g_view_target_z >> 16; }

static void silhouette_copy_and_queue(EffectObject& o) {
    mini_copy_animation(o, mini_angler_head());
    fld_queue_screen_sprite();
}

// Must be matched by silhouette_end before the next begin: a second begin would save the
// silhouette row itself as the palette to go back to.
static void silhouette_begin(EffectObject& o, uint8_t colour) {
    build_silhouette_row();
    meter_saved_palette(o) = o.colour_table;
    o.flags |= OBJ_SEMI_TRANSPARENT;
    o.colour_table = METER_SILHOUETTE_ROW;
    o.blend_mode = 1;
    set_colour(o, colour);
}

static void silhouette_end(EffectObject& o) {
    set_colour(o, 0);
    o.flags &= static_cast<uint8_t>(~OBJ_SEMI_TRANSPARENT);
    o.colour_table = meter_saved_palette(o);
}

// Declared ahead because the fade-in calls on through the step table that itself holds the
// fade-in.
static void silhouette_step(EffectObject& o);

// Step 1: the copy fades in as the view goes out over the water.
static void silhouette_fade_in(EffectObject& o) {
    // Sub-step 0 makes the choice: below 57 cells the silhouette starts, otherwise the object goes
    // to the waiting part of step 3, which is sub-step 2.
    uint8_t& sub = meter_silhouette_sub_step(o);
    if (sub == 0) {
        if (view_cells() < 57) {
            silhouette_begin(o, 128);
            sub = 1;
        } else {
            build_silhouette_row();
            o.blend_mode = 1;
            meter_silhouette_step(o) = 3;
            sub = 2;
        }
        return;
    }
    // From 128 the colour runs 144, 160, 176, 192. On the fourth call the object's own palette
    // comes back and step 2 takes its turn in the same frame.
    set_colour(o, static_cast<uint8_t>(o.colour_r + 16));
    if (o.colour_r < 192) return;
    silhouette_end(o);
    meter_silhouette_step(o) = 2;
    sub = 0;
    silhouette_step(o);
}

// Step 2: the copy shown while the view is out.
static void silhouette_shown(EffectObject& o) {
    if (angler_state() == ANGLER_READY) {
        meter_silhouette_step(o) = 0;
        return;
    }
    // The view must pass 56 to leave this step and fall below 56 to come back from step 3, so at
    // exactly 56 the state stays as it is and does not flip back and forth.
    if (view_cells() > 56) {
        meter_silhouette_step(o) = 3;
        meter_silhouette_sub_step(o) = 0;
    }
    silhouette_copy_and_queue(o);
}

// Step 3: the copy fades out as the view comes back, then waits.
static void silhouette_fade_out(EffectObject& o) {
    uint8_t& sub = meter_silhouette_sub_step(o);
    switch (sub) {
    case 0:
        silhouette_begin(o, 192);
        sub = 1;
        fld_queue_screen_sprite();
        break;
    case 1:
        // Runs 176, 160, 144, 128 and ends on the fourth call. The copy is queued before
        // silhouette_end puts the palette back.
        set_colour(o, static_cast<uint8_t>(o.colour_r - 16));
        silhouette_copy_and_queue(o);
        if (o.colour_r <= 128) {
            silhouette_end(o);
            sub = 2;
        }
        break;
    default:
        if (angler_state() == ANGLER_READY) {
            meter_silhouette_step(o) = 0;
        } else if (view_cells() < 56) {
            meter_silhouette_step(o) = 1;
            sub = 0;
        }
        break;
    }
}

static void (*const k_silhouette_steps[])(EffectObject&) = {nullptr, silhouette_fade_in, silhouette_shown, silhouette_fade_out};

static void silhouette_step(EffectObject& o) { dispatch(k_silhouette_steps, meter_silhouette_step(o), o); }

// One object serves both parts: its own sprite fields are the angler's copy at a fixed place on
// the screen, while the panel is drawn separately at meter_panel_y.
static void meter_setup() {
    EffectObject& o = self();
    copy_palette_bytes(o, mini_angler_head());
    o.layer = 2;
    o.draw_flags = DRAW_SCREEN_SPACE;
    o.screen_x = 57;
    o.screen_y = 200;
    o.model_flag = 0;
    o.blend_mode = 0;
    set_colour(o, 0);
    meter_panel_y(o) = METER_HIDDEN_Y;
    o.mode = METER_HIDDEN;
}

static void meter_draw(EffectObject& o) { draw_meter_panel(METER_X, static_cast<int16_t>(meter_panel_y(o))); }

static void meter_slide_in() {
    EffectObject& o = self();
    // From 240 in steps of 8 the panel reaches 176 after eight frames; the ninth would give 168
    // and is held at 174.
    meter_panel_y(o) -= 8;
    if (meter_panel_y(o) < METER_SHOWN_Y) {
        meter_panel_y(o) = METER_SHOWN_Y;
        o.mode = METER_SHOWN;
    }
    meter_draw(o);
}

static void meter_shown() {
    EffectObject& o = self();
    // The silhouette is run from this state alone, so it does not advance while the panel slides.
    silhouette_step(o);
    meter_draw(o);
}

static void meter_slide_out() {
    EffectObject& o = self();
    meter_panel_y(o) += 8;
    if (meter_panel_y(o) > METER_HIDDEN_Y) {
        meter_panel_y(o) = METER_HIDDEN_Y;
        o.mode = METER_HIDDEN;
        meter_silhouette_step(o) = meter_silhouette_sub_step(o) = 0;
    }
    meter_draw(o);
}

static void (*const k_meter_states[])() = {meter_setup, plat_noop, meter_slide_in, meter_shown, meter_slide_out};

void mini_fx_distance_meter() { dispatch(k_meter_states, self().mode); }

// ---------------------------------------------------------------------------------------------
// Kind 3: the power gauge

static void gauge_start() {
    EffectObject& o = self();
    // Copied to the object because ping-pong mode flips its sign; the rod's record stays as it
    // was.
    gauge_speed(o) = g_rod_record->gauge_speed;
    gauge_value(o) = 0;
    gauge_velocity(o) = 0;
    o.mode = GAUGE_RUN;
}

static void gauge_move(EffectObject& o) {
    int32_t& g = gauge_value(o);
    int32_t& v = gauge_velocity(o);
    int32_t& speed = gauge_speed(o);
    switch (g_rod_record->gauge_mode) {
    case 0:  // ping-pong
        // With speed 20, a gauge at 240 would reach 260; it is held at 255 and the speed becomes
        // -20.
        g = fx_wrap_add(g, speed);
        if (speed > 0 && g >= 255) {
            g = 255;
            speed = fx_wrap_sub(0, speed);
        } else if (speed < 0 && g <= 0) {
            g = 0;
            speed = fx_wrap_sub(0, speed);
        }
        break;
    case 1:  // fill and restart
        // The full gauge shows for one frame before it restarts: from 0, speed 100 gives 100, 200,
        // 255, 0.
        if (g == 255) g = 0;
        else g = fx_wrap_add(g, speed) > 255 ? 255 : fx_wrap_add(g, speed);
        break;
    case 2:  // accelerate and bounce
        if (v < 0) {
            v = fx_wrap_add(v, speed);
            // Kept at -1 so the fall cannot stop above 0. With speed 2 the gauge tops out at a
            // velocity of 32, falls 30, 28 and so on down to 2, 240 in all, and creeps the last 15
            // by ones.
            if (v >= 0) v = -1;
        } else {
            v = fx_wrap_add(v, speed);
        }
        g = fx_wrap_add(g, v);
        if (v > 0) {
            if (g >= 255) {
                g = 255;
                v = fx_wrap_sub(0, v);
            }
        } else if (g <= 0) {
            g = 0;
            v = 0;
        }
        break;
    default: break;
    }
}

static void gauge_run() {
    EffectObject& o = self();
    // A speed of 0 stops the gauge where it is while the bar is still drawn.
    if (gauge_speed(o) != 0) gauge_move(o);
    mini_add_panel_draw_mode(0, 2);
    mini_add_panel_sprite(16, 2, 135, 180);
    // Scales 0..255 to the bar's 96 pixels: 128 gives 48.
    mini_draw_gauge_bar(136, 203, static_cast<int16_t>(fx_wrap_mul(gauge_value(o), 96) / 255), 2);
    if (angler_state() == ANGLER_LURE_IN_WATER) o.mode = GAUGE_NAMES;
}

// The rod's name and the lure's by turns, and the technique level over the lure.
static void gauge_names() {
    const uint8_t id = (g_frame_counter & 64) ? g_fishing_rod : g_fishing_lure;
    constexpr int ACCESSORIES = 3;  // rods and lures are accessories
    sys_draw_text(138, 200, TEXT_NORMAL, 8, sys_checked_item_name(ACCESSORIES, id));
    const EffectObject& l = lure();
    // The number shown is the steps above the base level: base 1 and level 3 give 2. Nothing is
    // drawn at the base, and 4 is the highest shown.
    const int level = lure_level(l) - g_lure_record->base_level;
    if (level > 0)
        mini_draw_sprite_pair(static_cast<int16_t>(l.screen_x + 10), static_cast<int16_t>(l.screen_y - 24), 2,
                              static_cast<uint8_t>(level < 4 ? level : 4));
}

static void (*const k_gauge_states[])() = {plat_noop, gauge_start, gauge_run, gauge_names};

void mini_fx_power_gauge() { dispatch(k_gauge_states, self().mode); }

// ---------------------------------------------------------------------------------------------
// Kind 13: the result sprite

constexpr uint16_t RESULT_SHEET = 43;
constexpr int16_t RESULT_START_X = 390;
constexpr int16_t RESULT_HOLD_X = 160;

// By animation number: 0 start, 1 cast, 2 hooked, 3 loss, 4 landed; 0 none.
static const uint16_t k_result_sounds[5] = {520, 0, 521, 522, 0};

static void result_start() {
    EffectObject& o = self();
    fld_set_sprite_sheet(RESULT_SHEET);
    o.screen_x = RESULT_START_X;
    o.screen_y = 110;
    o.draw_flags = DRAW_SCREEN_SPACE;
    o.model_flag = 0;
    o.layer = 2;
    set_colour(o, 0);
    o.variant = 0;
    const uint8_t n = result_animation(o);
    fld_set_animation(n);
    // The bound keeps animation numbers from 5 up out of the table; they slide in silently, as do
    // those with sound 0.
    if (n < 5 && k_result_sounds[n]) sys_play_sound_effect(k_result_sounds[n]);
    o.mode = RESULT_SLIDE_IN;
}

static void result_slide_in() {
    EffectObject& o = self();
    o.screen_x = static_cast<int16_t>(o.screen_x - 30);
    // 390 falls by 30 a frame; the eighth step gives 150 and is held at 160.
    if (o.screen_x <= RESULT_HOLD_X) {
        o.screen_x = RESULT_HOLD_X;
        o.step_frames = 30;
        o.mode = RESULT_HOLD;
    }
    fld_queue_screen_sprite();
}

static void result_hold() {
    EffectObject& o = self();
    if (o.step_frames) o.step_frames--;
    if (o.step_frames == 0) o.mode = RESULT_SLIDE_OUT;
    fld_queue_screen_sprite();
}

static void result_slide_out() {
    EffectObject& o = self();
    o.screen_x = static_cast<int16_t>(o.screen_x - 30);
    // From 160 the eighth step gives -80, past the limit; the sprite goes idle in that frame
    // without being queued.
    if (o.screen_x <= -70) {
        o.screen_x = RESULT_HOLD_X;
        o.mode = RESULT_IDLE;
        return;
    }
    fld_queue_screen_sprite();
}

static void (*const k_result_states[])() = {plat_noop, result_start, result_slide_in, result_hold, result_slide_out};

void mini_fx_result_sprite() { dispatch(k_result_states, self().mode); }
