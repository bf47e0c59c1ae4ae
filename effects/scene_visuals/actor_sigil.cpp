// The sigil between field actors 0 and 1 (kind 45): it opens area message 20, draws a star,
// turns into rings and a curtain of light with rising streaks, hands the scene 49 and 50
// through g_script_scratch byte 0 and ends the message.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/sound_driver.h"
#include "core/ui/message_window.h"
#include "effects/fx_draw.h"
#include "effects/scene_visuals/head_views.h"
#include "effects/scene_visuals/scene_visuals.h"
#include "field/actors/field_actor.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"

// Plays a timed light show in eight states, stepped through by the object's mode. The figure's
// screen position, radius, angle and brightness are kept inside the effect object: a state loads a
// copy, changes it and stores it back for the next frame. Depth order against the map comes from
// this shared anchor, which the first state sets and every drawing routine turns into a row. The
// streaks live in the effect scratch area, which is claimed and cleared just before the one state
// that runs them.
FxMapPoint g_sigil_anchor;

namespace {

using StateFn = void (*)(EffectObject&);

constexpr int32_t CELL = 0x10000;
constexpr int8_t SIGIL_ROW_OFFSET = 4;
constexpr uint16_t SIGIL_MESSAGE = 20;
constexpr uint8_t CURTAIN_RISES = 49;
constexpr uint8_t SIGIL_ENDED = 50;

// Lives in the effect object's own fields from velocity_x on, so it lasts between frames without
// storage of its own; x and y are screen pixels.
struct Sigil {
    float x, y;
    float depth;
    int16_t radius;
    // A full turn is 4096. The rising state borrows this field as the curtain's upward speed,
    // which works because fx_draw_sigil_curtain does not read it.
    int16_t angle;
    int16_t brightness;
};
static_assert(offsetof(Sigil, depth) == 8 && offsetof(Sigil, radius) == 12 && offsetof(Sigil, brightness) == 16);
using SigilView = FxHeadView<Sigil, offsetof(EffectObject, velocity_x)>;

FxTarget anchor_row() { return fx_at_row(g_sigil_anchor.x, g_sigil_anchor.z, SIGIL_ROW_OFFSET); }
FxColour grey(int32_t level) {
    // The curtain asks for levels past both ends: below 0 while it is still dim, and up to 266 at
    // its brightest, which would wrap to 10 in a byte.
    const auto g = static_cast<uint8_t>(std::clamp(level, 0, 255));
    return {g, g, g};
}
FxVertex vertex(float x, float y, float z, FxColour c) { return {x, y, z, c, 0, 0}; }

// The point `radius` out at `angle` on the sigil's ellipse (half as high as wide).
FxVertex on_ellipse(const Sigil& s, int32_t angle, int32_t radius, FxColour c) {
    return vertex(s.x + static_cast<float>(fx_wrap_mul(plat_geo_cos(angle), radius) >> 12),
                  s.y + static_cast<float>(fx_wrap_mul(plat_geo_sin(angle), radius) >> 13), s.depth, c);
}

// ---------------------------------------------------------------------------------------------
// Drawing

void draw_star(const Sigil& s) {
    const FxTarget row = anchor_row();
    fx_draw_mode(row, 0, 1, 896, 256, 0);
    for (int i = 0; i < 8; i++) {
        const int32_t a = s.angle + 512 * i;
        // The spokes lie 512 (45 degrees) apart; the odd ones are shifted one bit further and come
        // out half as long.
        const int shift = i % 2 ? 13 : 12;
        const FxVertex v[2] = {vertex(s.x, s.y, s.depth, grey(128)),
                               vertex(s.x + static_cast<float>(fx_wrap_mul(plat_geo_cos(a), s.radius) >> shift),
                                      s.y + static_cast<float>(fx_wrap_mul(plat_geo_sin(a), s.radius) >> shift),
                                      s.depth, FX_BLACK)};
        fx_draw_gouraud_line(row, v, true);
    }
    const int32_t q = s.radius / 4;
    // Outlines a circle of a quarter of the star's radius, two pixels to a row. dy stays within q,
    // so the root never gets a negative number; at radius 50, q is 12.
    for (int32_t dy = -q; dy <= q; dy++) {
        const auto w = static_cast<float>(plat_geo_isqrt(q * q - dy * dy));
        const auto y = s.y + static_cast<float>(dy);
        fx_draw_pixel(row, s.x - w, y, grey(64), false);
        fx_draw_pixel(row, s.x + w, y, grey(64), false);
    }
}

void draw_rings(const Sigil& s) {
    const FxTarget row = anchor_row();
    fx_draw_mode(row, 0, 2, 896, 256, 0);
    for (int k = 0; k < 8; k++) {
        const int32_t inner = k * s.radius / 8, outer = (k + 1) * s.radius / 8;
        for (int j = 0; j < 16; j++) {
            // The outer edge trails the inner one by 128, and the next ring's inner edge starts at
            // that same angle, so the eight rings join into one continuous swirl.
            const int32_t ai = s.angle - 128 * k + 256 * j, ao = s.angle - 128 * (k + 1) + 256 * j;
            const FxVertex v[4] = {on_ellipse(s, ai, inner, FX_BLACK), on_ellipse(s, ai + 256, inner, grey(64)),
                                   on_ellipse(s, ao, outer, FX_BLACK), on_ellipse(s, ao + 256, outer, grey(64))};
            fx_draw_gouraud_quad(row, v, true);
        }
    }
    fx_draw_mode(row, 0, 1, 896, 256, 0);
}

}  // namespace

void fx_draw_sigil_curtain(const EffectObject& o) {
    const Sigil s = SigilView::load(o);
    const FxTarget row = anchor_row();
    fx_draw_mode(row, 0, 1, 896, 256, 1);
    int32_t level = s.brightness;
    for (int k = 0; k < 8; k++) {
        // Eight steps of 256 cover half a turn, where the sine is not negative: the curtain stands
        // on the lower half of the ellipse and reaches up to screen y 0.
        const int32_t a0 = 256 * k, a1 = a0 + 256;
        const int32_t before = level;
        // The level climbs over two panels and falls over six: from 258 the edges run 258, 262,
        // 266, 262 and so on down to 242.
        level += k < 2 ? 4 : -4;
        const auto hang = [&](int32_t a, int32_t l, FxVertex& top, FxVertex& bottom) {
            bottom = on_ellipse(s, a, s.radius, grey(l));
            top = vertex(bottom.x, 0, s.depth, grey(l));
        };
        FxVertex v[4];
        hang(a0, before, v[0], v[2]);
        hang(a1, level, v[1], v[3]);
        fx_draw_gouraud_quad(row, v, true);
    }
    fx_draw_mode(row, 0, 1, 896, 256, 0);
}

namespace {

// ---------------------------------------------------------------------------------------------
// Streaks, over the scratch area

struct Streak {
    float x, y;
    float depth;
    int16_t length;
    int16_t speed;
    int16_t top;
    int16_t bottom;
    uint16_t life;   // 0 free
};
static_assert(offsetof(Streak, length) == 12 && offsetof(Streak, life) == 20);
constexpr int STREAKS = 128;

Streak* streaks() { return reinterpret_cast<Streak*>(fx_effect_scratch()); }

// A claimed area may still hold other data, so the lives must be zeroed before start_streak
// searches for a free place.
void clear_streaks() {
    if (Streak* all = streaks())
        for (int i = 0; i < STREAKS; i++) all[i].life = 0;
}

void place_streak(Streak& p, const Sigil& s) {
    // The masks give angles in steps of 64 and distances from 0 to 56 in steps of 8, so a streak
    // begins inside the rings' full radius of 64.
    const int32_t a = plat_rand() & 0xFC0;
    const int32_t d = plat_rand() & 56;
    p.x = s.x + static_cast<float>((plat_geo_cos(a) * d) >> 12);
    p.y = s.y + static_cast<float>((plat_geo_sin(a) * d) >> 13);
    p.depth = s.depth;
    p.length = p.speed = p.top = 0;
    // The starting row becomes the streak's lower limit, so its tail does not hang below the point
    // it rose from.
    p.bottom = static_cast<int16_t>(fx_screen_int(p.y));
    p.life = 32;
}

void start_streak(const Sigil& s) {
    Streak* all = streaks();
    if (!all) return;
    Streak* p = std::find_if(all, all + STREAKS, [](const Streak& r) { return r.life == 0; });
    if (p != all + STREAKS) place_streak(*p, s);
}

void run_streaks(const Sigil& s) {
    Streak* all = streaks();
    if (!all) return;
    const FxTarget row = anchor_row();
    for (int i = 0; i < STREAKS; i++) {
        Streak& p = all[i];
        if (p.life == 0) continue;
        // The streak grows both ways from p.y but is cut off at the screen's top and at its own
        // starting row.
        const float top = std::max(p.y - static_cast<float>(p.length), static_cast<float>(p.top));
        const float bottom = std::min(p.y + static_cast<float>(p.length), static_cast<float>(p.bottom));
        const float quad[4][2] = {{p.x, top}, {p.x + 2, top}, {p.x, bottom}, {p.x + 2, bottom}};
        fx_draw_flat_quad(row, quad, grey(128), false);
        p.y -= static_cast<float>(p.speed);
        p.length = static_cast<int16_t>(p.length + 1);
        // Speed gains 1 on odd lives, so two frames pass at each speed from 0 to 15: a streak
        // climbs 2 * (0 + ... + 15) = 240 pixels in its 32 frames.
        p.speed = static_cast<int16_t>(p.speed + (p.life & 1));
        // An expired streak is placed anew at once, so its place does not come free again and the
        // number in flight only grows.
        if (--p.life == 0) place_streak(p, s);
    }
}

// ---------------------------------------------------------------------------------------------
// States

void sigil_start(EffectObject& o) {
    g_sigil_anchor = {28 * CELL, 24 * CELL};
    const ObjectHead& a = g_field_actors[0].head;
    const ObjectHead& b = g_field_actors[1].head;
    Sigil s = {};
    s.x = (a.float_screen_x + b.float_screen_x) / 2;
    s.y = (a.float_screen_y + b.float_screen_y) / 2;
    // Summed in 64 bits so that two large depths cannot overflow; 16384 is 2 * 8192, averaging and
    // scaling in one division.
    s.depth = static_cast<float>(static_cast<int64_t>(a.depth) + b.depth) / 16384.0f;
    SigilView::store(o, s);
    sys_show_area_message(SIGIL_MESSAGE);
    g_mode_request = 2;
    o.step_frames = 50;
    sys_play_sound_effect(512);
    o.mode = 1;
}

void sigil_star(EffectObject& o) {
    Sigil s = SigilView::load(o);
    // The radius grows for 25 frames to 50, then shrinks for 25 back to 0, just as the timer runs
    // out.
    s.radius = static_cast<int16_t>(s.radius + (o.step_frames < 26 ? -2 : 2));
    s.angle = static_cast<int16_t>(s.angle + 64);
    SigilView::store(o, s);
    draw_star(s);
    if (--o.step_frames == 0) o.mode = 2;
}

void sigil_rings_start(EffectObject& o) {
    Sigil s = SigilView::load(o);
    s.radius = s.angle = 0;
    SigilView::store(o, s);
    o.step_frames = 90;
    sys_play_sound_effect(513);
    o.mode = 3;
}

void sigil_rings(EffectObject& o) {
    Sigil s = SigilView::load(o);
    // Full size comes at frame 64; the remaining 26 of the 90 frames turn the rings at that size.
    s.radius = std::min<int16_t>(static_cast<int16_t>(s.radius + 1), 64);
    s.angle = static_cast<int16_t>(s.angle + 64);
    SigilView::store(o, s);
    draw_rings(s);
    if (--o.step_frames != 0) return;
    fx_claim_effect_scratch(o.slot);
    clear_streaks();
    s.brightness = 0;
    SigilView::store(o, s);
    o.step_frames = 0;
    o.mode = 4;
}

void sigil_curtain_up(EffectObject& o) {
    Sigil s = SigilView::load(o);
    s.angle = static_cast<int16_t>(s.angle + 64);
    s.brightness = static_cast<int16_t>(s.brightness + 2);
    // Must be stored before the drawing below, since fx_draw_sigil_curtain loads its values from
    // the object and not from s.
    SigilView::store(o, s);
    if (++o.step_frames == 15) sys_play_sound_effect(514);
    draw_rings(s);
    run_streaks(s);
    fx_draw_sigil_curtain(o);
    if (g_frame_counter & 1) start_streak(s);
    // At 2 a frame the brightness first passes 256 at 258, after 129 frames.
    if (s.brightness <= 256) return;
    o.step_frames = 7;
    o.mode = 5;
}

void sigil_curtain_held(EffectObject& o) {
    fx_draw_sigil_curtain(o);
    Sigil s = SigilView::load(o);
    // Drawn before shrinking, the curtain shows radii 64, 56 and so on to 16 over seven frames;
    // the last one then narrows it to a beam of radius 2.
    s.radius = static_cast<int16_t>(s.radius - 8);
    if (--o.step_frames == 0) {
        g_script_scratch[0] = CURTAIN_RISES;
        s.radius = 2;
        s.angle = 0;
        o.step_frames = 15;
        sys_play_sound_effect(515);
        o.mode = 6;
    }
    SigilView::store(o, s);
}

void sigil_curtain_rises(EffectObject& o) {
    fx_draw_sigil_curtain(o);
    Sigil s = SigilView::load(o);
    s.angle = static_cast<int16_t>(s.angle + 2);
    // The speed grows by 2 a frame, so the foot climbs 2 + 4 + ... + 30 = 240 pixels in 15 frames.
    s.y -= static_cast<float>(s.angle);
    SigilView::store(o, s);
    // The second drawing uses the position just stored, so one frame shows the curtain at both its
    // old and its new height.
    fx_draw_sigil_curtain(o);
    if (--o.step_frames == 0) o.mode = 7;
}

void sigil_end(EffectObject&) {
    g_message_flags |= MSG_FINISHED;
    g_script_scratch[0] = SIGIL_ENDED;
    fld_deactivate_current();
}

// Indexed by mode, so the order must match the numbers the states assign.
const StateFn k_sigil[] = {sigil_start,      sigil_star,         sigil_rings_start,   sigil_rings,
                           sigil_curtain_up, sigil_curtain_held, sigil_curtain_rises, sigil_end};

}  // namespace

void fx_run_actor_sigil() { dispatch(k_sigil, g_current_object->mode, *g_current_object); }
