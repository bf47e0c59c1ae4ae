// Story visuals of lines, fans and ellipses: the flame shape (kind 32), the spinning diamonds
// and their ring of five (33, 34), the line stars round the leader and their emitter (35, 36),
// the flash disc at the leader (37) and the light domes with their emitter (38, 39).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "core/data/game_state.h"
#include "core/media/camera.h"
#include "core/media/sound_driver.h"
#include "effects/fx_draw.h"
#include "effects/fx_draw_lights.h"
#include "effects/scene_visuals/head_views.h"
#include "effects/scene_visuals/scene_visuals.h"
#include "field/objects/effect_slots.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"

namespace {

using StateFn = void (*)(EffectObject&);

constexpr int32_t CELL = 0x10000;
constexpr uint8_t SCENE_LAYER = 1;

FxTarget scene_layer() { return fx_to_layer(SCENE_LAYER); }
FxColour grey(int32_t level) {
    const auto g = static_cast<uint8_t>(std::clamp(level, 0, 255));
    return {g, g, g};
}
FxVertex at(const VertXYZ& p, FxColour c) { return {p.x, p.y, p.z, c, 0, 0}; }

// ---------------------------------------------------------------------------------------------
// Kind 32: the flame's timer in sprite_id

constexpr int ELLIPSE_TRIANGLES = 16;
constexpr int32_t ELLIPSE_STEP = 256;

// model_id is a plain frame counter here. It is lowered before the test, so a count of n lasts n
// frames and must be at least 1.
bool flame_timer_done(EffectObject& o) { return --o.model_id == 0; }

// Fans 16 triangles round the projected centre. width and height are half axes, scaled by depth,
// and the turn by angle is made on the screen, so the shape faces the viewer whatever its place.
void fx_draw_turned_ellipse(const EffectObject& o, int32_t width, int32_t height, int32_t angle, uint8_t centre,
                            uint8_t rim) {
    const int32_t p[3] = {o.x, o.z, o.height};
    const int16_t size[2] = {static_cast<int16_t>(width), static_cast<int16_t>(height)};
    int16_t scaled[2] = {};
    sys_scale_by_depth(p, size, scaled);
    const int32_t odd = static_cast<int32_t>(g_frame_counter & 1);
    const int32_t a = scaled[0] + odd, b = scaled[1] + odd;
    const VertXYZ c = fx_project_point(p[0], p[1], p[2]);
    const int32_t ct = plat_geo_cos(angle), st = plat_geo_sin(angle);
    const auto on_rim = [&](int32_t t) {
        // The rim point is taken on the upright ellipse first and then turned. At angle 1024, a
        // quarter turn, the point (a, 0) lands on (0, a).
        const int32_t ex = (plat_geo_cos(t) * a) >> 12, ey = (plat_geo_sin(t) * b) >> 12;
        const float x = static_cast<float>((ex * ct - ey * st) >> 12);
        const float y = static_cast<float>((ex * st + ey * ct) >> 12);
        return FxVertex{c.x + x, c.y + y, c.z, grey(rim), 0, 0};
    };
    for (int k = 0; k < ELLIPSE_TRIANGLES; k++) {
        const FxVertex v[3] = {at(c, grey(centre)), on_rim(k * ELLIPSE_STEP), on_rim((k + 1) * ELLIPSE_STEP)};
        fx_draw_gouraud_triangle(scene_layer(), v, true);
    }
}

void draw_flame(const EffectObject& o) {
    fx_draw_mode(scene_layer(), 0, 1, 896, 256, 1);
    sys_load_camera_view();
    fx_draw_turned_ellipse(o, std::clamp(o.angle_x, -32768, 32767), std::clamp(o.angle_z, -32768, 32767), o.yaw, 192,
                           0);
}

// The step is added before the timer is tested, so a state of n frames applies it n times. The
// caller names the timer of the state that follows, not its own.
void flame_swell(EffectObject& o, int32_t dx, int32_t dy, uint16_t next_timer) {
    o.angle_x = fx_wrap_add(o.angle_x, dx);
    o.angle_z = fx_wrap_add(o.angle_z, dy);
    if (!flame_timer_done(o)) return;
    o.model_id = next_timer;
    o.mode++;
}

// Size by state: 32 frames grow it to 128 by 128, 16 hold it, 12 raise it 768 units and stretch it
// to 56 by 200, 24 bring back 128 by 128. After 16 more it flies off along z.
const StateFn k_flame[] = {
    [](EffectObject& o) {
        o.model_id = 32;
        o.angle_x = o.angle_z = o.yaw = 0;
        o.mode = 1;
    },
    [](EffectObject& o) { flame_swell(o, 4, 4, 16); },
    [](EffectObject& o) { flame_swell(o, 0, 0, 12); },
    [](EffectObject& o) {
        o.height = fx_wrap_add(o.height, 64 * CELL);
        flame_swell(o, -6, 6, 24);
    },
    [](EffectObject& o) { flame_swell(o, 3, -3, 16); },
    [](EffectObject& o) {
        if (!flame_timer_done(o)) return;
        sys_load_camera_view();
        const VertXYZ a = fx_project_point(o.x, o.z, o.height);
        const VertXYZ b = fx_project_point(o.x, fx_wrap_add(o.z, CELL), o.height);
        // The screen direction of one cell along +z, plus a quarter turn, so that the height axis
        // of the ellipse lies along the coming flight.
        o.yaw = plat_geo_atan2(b.y - a.y, b.x - a.x) + 1024;
        o.model_id = 30;
        o.velocity_z = 0;
        o.mode = 6;
    },
    [](EffectObject& o) {
        // The speed gains 8192, an eighth of a cell, each frame, which adds up to about 58 cells
        // in 30 frames.
        o.velocity_z = fx_wrap_add(o.velocity_z, 8192);
        o.z = fx_wrap_add(o.z, o.velocity_z);
        // 128 less 6 a frame reaches the floor of 8 after 20 frames, while the other axis goes on
        // growing to 308.
        o.angle_x = std::max(fx_wrap_sub(o.angle_x, 6), 8);
        o.angle_z = fx_wrap_add(o.angle_z, 6);
        if (flame_timer_done(o)) fld_deactivate_current();
    },
};

// ---------------------------------------------------------------------------------------------
// Kind 33: centre in vel_x, vel_z, vel_y; the four corners in the words after them (its own x,
// z and height are not used); opening, tilt, turn and size in the 16-bit places from seq_pos.

struct DiamondShape {
    int16_t opening, tilt, turn, size;
};
static_assert(sizeof(DiamondShape) == 8);
using DiamondView = FxHeadView<DiamondShape, offsetof(EffectObject, sequence_position)>;
struct DiamondCorners {
    int32_t p[4][3];   // x, z and height word each
};
using CornerView = FxHeadView<DiamondCorners, offsetof(EffectObject, carrier)>;
// The corner block must follow the centre's last word directly and stop before sprite_data,
// because storing it overwrites 48 bytes of the head.
static_assert(offsetof(EffectObject, carrier) == offsetof(EffectObject, vertical_velocity) + 4);
static_assert(offsetof(EffectObject, carrier) + sizeof(DiamondCorners) <= offsetof(EffectObject, sprite_data),
              "the corners end before the head's data-image references");

// Lays the shape flat with one end on the centre, tilts and turns it, and stores the world points
// in the head. With size 15 and opening 0 the far end lies 15 * 65536, or 15 cells, out.
void diamond_corners(EffectObject& o, const DiamondShape& d) {
    const int32_t c = fx_wrap_mul(plat_geo_cos(d.opening), d.size * 16);
    const int32_t s = fx_wrap_mul(plat_geo_sin(d.opening), d.size * 16);
    const int32_t plane[4][2] = {{0, 0}, {c, s}, {c, 0}, {c, -s}};
    DiamondCorners corners;
    const int32_t cy = plat_geo_cos(d.tilt), sy = plat_geo_sin(d.tilt);
    const int32_t cz = plat_geo_cos(d.turn), sz = plat_geo_sin(d.turn);
    for (int k = 0; k < 4; k++) {
        // About y by the tilt, then about z by the turn.
        const int64_t x1 = (static_cast<int64_t>(plane[k][0]) * cy) >> 12;
        // The products need 64 bits: 15 cells times 4096 is about 4.0e9, beyond the range of
        // int32_t. The minus makes a negative tilt lift the far end.
        const int64_t z1 = (-static_cast<int64_t>(plane[k][0]) * sy) >> 12;
        const int64_t y1 = plane[k][1];
        const auto x2 = static_cast<int32_t>((x1 * cz - y1 * sz) >> 12);
        const auto y2 = static_cast<int32_t>((x1 * sz + y1 * cz) >> 12);
        corners.p[k][0] = fx_wrap_add(o.velocity_x, x2);
        corners.p[k][1] = fx_wrap_add(o.velocity_z, y2);
        // A cell counts as 256 height units: a z1 of 65536 times 256 is 256 in the upper half of
        // the height word.
        corners.p[k][2] = fx_wrap_add(o.vertical_velocity, fx_wrap_mul(static_cast<int32_t>(z1), 256));
    }
    CornerView::store(o, corners);
}

void draw_diamond(EffectObject& o) {
    const DiamondShape d = DiamondView::load(o);
    diamond_corners(o, d);
    const DiamondCorners corners = CornerView::load(o);
    fx_draw_mode(scene_layer(), 0, 1, 960, 0, 0);
    sys_load_camera_view();
    VertXYZ p[4];
    for (int k = 0; k < 4; k++) p[k] = fx_project_point(corners.p[k][0], corners.p[k][1], corners.p[k][2]);
    // Dim at the centre, black at the two side corners and brightest at the middle of the far end;
    // the two triangles share the line from corner 0 to corner 2.
    const FxColour c0 = grey(64), c1 = FX_BLACK, c2 = grey(128);
    const FxVertex upper[3] = {at(p[0], c0), at(p[1], c1), at(p[2], c2)};
    const FxVertex lower[3] = {at(p[0], c0), at(p[3], c1), at(p[2], c2)};
    fx_draw_gouraud_triangle(scene_layer(), upper, true);
    fx_draw_gouraud_triangle(scene_layer(), lower, true);
}

// One frame of a diamond state: the shape changed by the steps; true when the timer ran out.
bool diamond_frame(EffectObject& o, int16_t opening, int16_t tilt, int16_t turn, int16_t size) {
    DiamondShape d = DiamondView::load(o);
    d.opening = static_cast<int16_t>(d.opening + opening);
    d.tilt = static_cast<int16_t>(d.tilt + tilt);
    d.turn = static_cast<int16_t>(d.turn + turn);
    d.size = static_cast<int16_t>(d.size + size);
    DiamondView::store(o, d);
    return --o.step_frames == 0;
}

void diamond_next(EffectObject& o, uint8_t timer) {
    o.step_frames = timer;
    o.mode++;
}

// State by state: size grows by 15 in 15 frames, opening by 32 in 8, then come 8 frames of rest.
// In the next 128 the tilt goes from 0 to -1024, upright, and the turn goes round twice.
const StateFn k_diamond[] = {
    [](EffectObject& o) { diamond_next(o, 15); },
    [](EffectObject& o) {
        if (diamond_frame(o, 0, 0, 0, 1)) diamond_next(o, 8);
    },
    [](EffectObject& o) {
        if (diamond_frame(o, 4, 0, 0, 0)) diamond_next(o, 8);
    },
    [](EffectObject& o) {
        if (diamond_frame(o, 0, 0, 0, 0)) diamond_next(o, 128);
    },
    [](EffectObject& o) {
        if (diamond_frame(o, 0, -8, -64, 0)) diamond_next(o, 0);
    },
    [](EffectObject& o) {
        // No timer here: an opening of 38 falls to -2 on the fifth frame, and fx_run_spin_diamond
        // ends the object when it sees the negative value.
        DiamondShape d = DiamondView::load(o);
        d.opening = static_cast<int16_t>(d.opening - 8);
        DiamondView::store(o, d);
    },
};

// ---------------------------------------------------------------------------------------------
// Kind 34: its five children's slots in the words from vel_x (NO_CHILD: not made)

constexpr int DIAMONDS = 5;
constexpr uint8_t KIND_DIAMOND = 33;
constexpr int32_t NO_CHILD = 255;
struct DiamondChildren {
    int32_t slot[DIAMONDS];
};
using ChildView = FxHeadView<DiamondChildren, offsetof(EffectObject, velocity_x)>;

// Each child gets the ring's own place as its centre and a turn 819 further on, about a fifth of
// 4096. When the pool has no slot, NO_CHILD is noted and the other diamonds still run.
void spawn_diamonds(EffectObject& o) {
    DiamondChildren children;
    for (int i = 0; i < DIAMONDS; i++) {
        EffectObject* c = fx_spawn_effect(KIND_DIAMOND);
        children.slot[i] = c ? static_cast<int32_t>(c - g_effect_objects) : NO_CHILD;
        if (!c) continue;
        c->mode = 0;
        c->velocity_x = o.x;
        c->velocity_z = o.z;
        c->vertical_velocity = o.height;
        DiamondView::store(*c, {6, 0, static_cast<int16_t>(i * 819), 0});
        // kind serves as the done mark: 0 until fx_run_spin_diamond sets it to 1.
        c->kind = 0;
    }
    ChildView::store(o, children);
    o.mode = 2;
}

// A child is done when it has set its param, when its slot no longer holds a diamond (it ended
// and was freed) or when the pool had no slot for it.
bool diamonds_done(const EffectObject& o) {
    const DiamondChildren children = ChildView::load(o);
    return std::all_of(std::begin(children.slot), std::end(children.slot), [](int32_t slot) {
        const EffectObject* c = slot >= 0 && slot < EFFECT_OBJECT_COUNT
                                    ? fx_live_effect(static_cast<uint8_t>(slot), KIND_DIAMOND)
                                    : nullptr;
        return !c || c->kind != 0;
    });
}

const StateFn k_diamond_ring[] = {
    [](EffectObject& o) {
        sys_play_sound_effect(521);
        o.mode = 1;
    },
    spawn_diamonds,
    [](EffectObject& o) {
        if (!diamonds_done(o)) return;
        g_script_scratch[0]++;
        fld_deactivate_current();
    },
};

// ---------------------------------------------------------------------------------------------
// Kinds 35 and 36: the star's record from vel_x

struct LineStar {
    uint16_t reach;
    uint16_t tilt;
    uint16_t turn;
    int16_t inner;
    int16_t outer;
    uint8_t r, g, b;
};
static_assert(offsetof(LineStar, inner) == 6 && offsetof(LineStar, r) == 10);
using LineStarView = FxHeadView<LineStar, offsetof(EffectObject, velocity_x)>;
constexpr uint8_t KIND_LINE_STAR = 36;

const StateFn k_star_emitter[] = {
    [](EffectObject& o) {
        o.step_frames = 96;
        sys_play_sound_effect(516);
        o.mode = 1;
    },
    [](EffectObject& o) {
        // Bit 2 is set for four frames out of every eight, so the 96 frames give 48 tries at a
        // star, in bursts of four. A try that finds no free slot is dropped.
        if (o.step_frames & 4)
            if (EffectObject* s = fx_spawn_effect(KIND_LINE_STAR)) s->mode = 0;
        if (--o.step_frames == 0) fld_deactivate_current();
    },
};

// The point at length L along the star's axis (a, b, c) from the leader.
VertXYZ star_point(const LineStar& s, int32_t length, int32_t a, int32_t b, int32_t c) {
    // The x and z parts are shifted down by 8 and the height part is not, because a cell is 256
    // height units and a height word has 65536 to the unit. A length of 256 with reach 1536 gives
    // 6 cells either way.
    const ObjectHead& l = g_party_actors[0].head;
    const auto k = static_cast<int16_t>((length * s.reach) >> 8);
    return fx_project_point(fx_wrap_add(l.x, fx_wrap_mul(k, a) >> 8), fx_wrap_add(l.z, fx_wrap_mul(k, b) >> 8),
                            fx_wrap_add(l.height, fx_wrap_mul(k, c)));
}

void draw_line_star(const LineStar& s) {
    fx_draw_mode(scene_layer(), 0, 1, 960, 0, 1);
    sys_load_camera_view();
    const int32_t st = plat_geo_sin(s.tilt);
    int32_t a = (plat_geo_cos(s.turn) * st) >> 8, b = (plat_geo_sin(s.turn) * st) >> 8;
    const int32_t c = plat_geo_cos(s.tilt) * 16;
    // Brightness follows the distance: full colour at length 256, half at 128, black at the
    // leader.
    const auto lit = [&](int32_t length) {
        const auto part = [&](uint8_t v) { return static_cast<uint8_t>(std::clamp(v * length / 256, 0, 255)); };
        return FxColour{part(s.r), part(s.g), part(s.b)};
    };
    for (int line = 0; line < 4; line++) {
        const FxVertex v[2] = {at(star_point(s, s.inner, a, b, c), lit(s.inner)),
                               at(star_point(s, s.outer, a, b, c), lit(s.outer))};
        fx_draw_gouraud_line(scene_layer(), v, true);
        // (a, b) becomes (-b, a), a quarter turn about the height axis, so the four lines share
        // one tilt and stand evenly round the leader.
        const int32_t turned = -b;
        b = a;
        a = turned;
    }
}

const StateFn k_line_star[] = {
    [](EffectObject& o) {
        LineStar s = {};
        s.reach = 1536;
        s.tilt = static_cast<uint16_t>(plat_rand() & 0x700);
        s.turn = static_cast<uint16_t>(plat_rand() & 0xF00);
        s.inner = s.outer = 256;
        s.r = s.g = s.b = 255;
        // Red goes on bit 0 of one draw, then blue on bit 0 of the next.
        if (plat_rand() & 1) s.r = 0;
        // Green is left alone, so the star is white, cyan, yellow or green but not black.
        if (plat_rand() & 1) s.b = 0;
        LineStarView::store(o, s);
        o.mode = 1;
    },
    [](EffectObject& o) {
        LineStar s = LineStarView::load(o);
        draw_line_star(s);
        s.inner = static_cast<int16_t>(std::max(s.inner - 16, 0));
        // The far end stays at 256 until the near end drops below 128 on the ninth frame, then
        // follows 128 behind it until the near end stops at 0. The star ends after 25 drawn
        // frames, when outer turns negative.
        if (s.inner < 128) s.outer = static_cast<int16_t>(s.outer - 16);
        LineStarView::store(o, s);
        if (s.outer < 0) fld_deactivate_current();
    },
};

// ---------------------------------------------------------------------------------------------
// Kind 37

constexpr uint8_t DISC_HOLD = 255;
constexpr int32_t DISC_FULL = 60;

void leader_disc(const EffectObject& o, int32_t radius) {
    fx_draw_disc_at_point(o.screen_x, o.screen_y, radius, 128, 0);
}

const StateFn k_leader_disc[] = {
    [](EffectObject& o) {
        // The leader's screen position is taken once, so the disc stays there even if the leader
        // or the view moves later.
        const ObjectHead& l = g_party_actors[0].head;
        sys_load_camera_view();
        const VertXYZ p = fx_project_point(l.x, l.z, l.height);
        o.screen_x = static_cast<int16_t>(fx_screen_int(p.x));
        o.screen_y = static_cast<int16_t>(fx_screen_int(p.y));
        o.step_frames = 0;
        o.mode = 1;
    },
    [](EffectObject& o) {
        leader_disc(o, o.step_frames);
        o.step_frames = static_cast<uint8_t>(o.step_frames + 15);
        // Radii 0, 15, 30, 45 and 60 are drawn; the step to 75 passes the limit and starts the
        // hold.
        if (o.step_frames < DISC_FULL + 1) return;
        o.step_frames = DISC_HOLD;
        o.mode = 2;
    },
    [](EffectObject& o) {
        // The parity of the countdown switches the radius between 60 and 61. The sound comes on
        // the 41st of the 255 frames.
        leader_disc(o, DISC_FULL + (o.step_frames & 1));
        if (o.step_frames == 215) sys_play_sound_effect(520);
        if (--o.step_frames != 0) return;
        o.step_frames = DISC_FULL;
        o.mode = 3;
    },
    [](EffectObject& o) {
        leader_disc(o, o.step_frames);
        // Below 0 the byte wraps to 255, which the signed view reads as -1. That works because the
        // count starts at 60, under 128; the disc of radius 0 is still drawn.
        if (static_cast<int8_t>(--o.step_frames) < 0) o.mode = 4;
    },
    [](EffectObject&) { fld_deactivate_current(); },
};

// ---------------------------------------------------------------------------------------------
// Kinds 38 and 39: the phase and the countdown in vel_x

constexpr uint8_t KIND_LIGHT_DOME = 38;
constexpr int DOME_QUADS = 16;
constexpr int32_t DOME_STEP = 256;

// x and z reach 4096 * 3 * 16, three cells, at latitude 1024, and the height 4096 * 12288, 768
// units, at latitude 0. With 256 units to a cell that is a true half sphere.
VertXYZ dome_point(int32_t x, int32_t z, int32_t height, int32_t latitude, int32_t longitude) {
    const int32_t st = plat_geo_sin(latitude);
    const int32_t dx = ((plat_geo_cos(longitude) * st * 3) >> 12) * 16;
    const int32_t dz = ((plat_geo_sin(longitude) * st * 3) >> 12) * 16;
    return fx_project_point(fx_wrap_add(x, dx), fx_wrap_add(z, dz), fx_wrap_add(height, plat_geo_cos(latitude) * 12288));
}

}  // namespace

// The front edge runs ahead at phase and the rear edge follows 256 behind, each held within the
// dome. Defined outside the unnamed namespace because scene_visuals.h declares it.
void fx_draw_dome_band(int32_t x, int32_t z, int32_t height, int32_t phase) {
    fx_draw_mode(fx_to_layer(SCENE_LAYER), 0, 1, 960, 0, 0);
    sys_load_camera_view();
    const int32_t upper = std::min(phase, 1024);
    // Once the front edge has reached the ground it stays there and fades: phase 1152 gives (1280
    // - 1152) * 128 / 256 = 64.
    const int32_t upper_level = phase <= 1024 ? 128 : (1280 - phase) * 128 / 256;
    const int32_t lower = std::max(phase - 256, 0);
    // While the rear edge is still held at the top it keeps the level the band has there: at phase
    // 64, 192 * 128 / 256 = 96.
    const int32_t lower_level = phase < 256 ? (256 - phase) * 128 / 256 : 0;
    for (int k = 0; k < DOME_QUADS; k++) {
        const int32_t l0 = k * DOME_STEP, l1 = l0 + DOME_STEP;
        const FxVertex v[4] = {at(dome_point(x, z, height, upper, l0), grey(upper_level)),
                               at(dome_point(x, z, height, upper, l1), grey(upper_level)),
                               at(dome_point(x, z, height, lower, l0), grey(lower_level)),
                               at(dome_point(x, z, height, lower, l1), grey(lower_level))};
        fx_draw_gouraud_quad(fx_to_layer(SCENE_LAYER), v, true);
    }
}

namespace {

const StateFn k_light_dome[] = {
    [](EffectObject& o) {
        o.velocity_x = 0;
        o.mode = 1;
    },
    [](EffectObject& o) {
        fx_draw_dome_band(o.x, o.z, o.height, std::clamp(o.velocity_x, 0, 1296));
        o.velocity_x = fx_wrap_add(o.velocity_x, 16);
        // Phases 0 to 1280 in steps of 16 are drawn, 81 frames, the last of them black.
        if (o.velocity_x > 1280) fld_deactivate_current();
    },
};

const StateFn k_dome_emitter[] = {
    [](EffectObject& o) {
        o.velocity_x = 4096;
        o.mode = 1;
    },
    [](EffectObject& o) {
        // True every 16th frame, so 4096 frames start up to 256 domes; as a dome lasts longer than
        // 16 frames, several overlap.
        if ((o.velocity_x & 0xFF) % 16 == 0) {
            if (EffectObject* d = fx_spawn_effect(KIND_LIGHT_DOME)) {
                d->mode = 0;
                d->x = o.x;
                d->z = o.z;
                d->height = fx_ground_word(o.x, o.z);
            }
        }
        if ((o.velocity_x = fx_wrap_sub(o.velocity_x, 1)) <= 0) fld_deactivate_current();
    },
};

}  // namespace

void fx_run_flame_shape() {
    EffectObject& o = *g_current_object;
    dispatch(k_flame, o.mode, o);
    if (o.mode != 0) draw_flame(o);
}

void fx_run_spin_diamond() {
    EffectObject& o = *g_current_object;
    dispatch(k_diamond, o.mode, o);
    // Tested before drawing, so a shape whose opening has turned negative is not shown. kind is
    // set to 1 for the ring's diamonds_done, which counts this diamond as finished when it finds
    // the mark.
    if (o.mode == 5 && DiamondView::load(o).opening < 0) {
        o.kind = 1;
        fld_deactivate_current();
        return;
    }
    draw_diamond(o);
}

void fx_run_diamond_ring() { dispatch(k_diamond_ring, g_current_object->mode, *g_current_object); }
void fx_run_star_emitter() { dispatch(k_star_emitter, g_current_object->mode, *g_current_object); }
void fx_run_line_star() { dispatch(k_line_star, g_current_object->mode, *g_current_object); }
void fx_run_leader_disc() { dispatch(k_leader_disc, g_current_object->mode, *g_current_object); }
void fx_run_light_dome() { dispatch(k_light_dome, g_current_object->mode, *g_current_object); }
void fx_run_dome_emitter() { dispatch(k_dome_emitter, g_current_object->mode, *g_current_object); }
