// The light helpers: orbs, the ribbon and its caps, the ring trail, the column, rays and the dome.
#include "effects/fx_draw_lights.h"

#include <algorithm>
#include <iterator>

#include "core/media/camera.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "field/map/map.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"

// Draws light effects as semi-transparent grey packets in the additive blend mode, and keeps the
// pools and histories they animate from. Map points are projected with the current camera, then
// joined into triangles and quads behind a draw-mode packet. The run functions load the camera,
// step their live items and draw them; fx_draw_orb, fx_draw_ray and fx_draw_light_column load
// none, so the caller must have done it. Spawns, the ribbon and the dome take their place from
// g_current_object. Calls must follow an order: fx_update_ribbon before drawing a ribbon,
// fx_init_ring_trail before fx_run_ring_trail, fx_build_dome_mesh before fx_draw_dome.
FxOrb g_fx_orbs[FX_ORB_COUNT];
uint8_t g_fx_orb_glow_sounded;
uint8_t g_fx_orb_rise_sounded;
FxRibbon g_fx_ribbon;
FxRingTrail g_fx_ring_trail;
FxRingTrail* g_fx_ring_trail_current;
FxLightColumn g_fx_light_column;
FxLightColumn* g_fx_light_column_current;
FxRay g_fx_rays[FX_RAY_COUNT];
FxDomeMesh g_fx_dome_mesh;

// Layers are drawn from 7 down to 0, so light here adds onto what layers 7 to 2 have already
// drawn.
constexpr uint8_t LIGHT_LAYER = 1;
constexpr FxColour RAY_GREY = {64, 64, 64};
constexpr uint16_t SOUND_ORB_GLOW = 512;
constexpr uint16_t SOUND_ORB_RISE = 513;

static FxColour grey(uint8_t g) { return {g, g, g}; }

// The additive page every light routine starts its drawing with.
static void light_draw_mode(const FxTarget& target) { fx_draw_mode(target, 0, 1, 960, 0, 1); }

static FxVertex vertex(const VertXYZ& p, FxColour c) { return {p.x, p.y, p.z, c, 0, 0}; }

// A screen point moved by (cos a, sin a) x radius, keeping its depth.
static FxVertex on_circle(const VertXYZ& centre, uint32_t angle, int32_t radius, FxColour c) {
    // Angles run 4096 to a turn and the sine and cosine use 4096 as 1.0, so the shift by 12 leaves
    // an offset in whole pixels: radius 32 at angle 0 moves the point 4096 * 32 >> 12 = 32 pixels
    // right.
    const int32_t a = static_cast<int32_t>(angle);
    return {centre.x + static_cast<float>((plat_geo_cos(a) * radius) >> 12),
            centre.y + static_cast<float>((plat_geo_sin(a) * radius) >> 12), centre.z, c, 0, 0};
}

// The first of the two sizes a width scales to at the point's depth.
static int16_t scaled(int32_t x, int32_t z, int32_t height, int16_t width) {
    // sys_scale_by_depth works on a pair of sizes, so the width is passed twice and one result is
    // used.
    const int32_t point[3] = {x, z, height};
    const int16_t size[2] = {width, width};
    int16_t out[2] = {};
    sys_scale_by_depth(point, size, out);
    return out[0];
}

// Puts the low 16 bits of the ground height into the upper half of a 16.16 height word. The
// unsigned casts keep a negative height's bit pattern through the shift: -2 becomes 0xFFFE0000,
// which is -2.0.
int32_t fx_ground_word(int32_t x, int32_t z) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(fld_ground_height(x, z))) << 16);
}

// ---------------------------------------------------------------------------------------------
// Orbs

constexpr uint8_t ORB_FADE_FRAMES = 8;
constexpr uint8_t ORB_RISE_FRAMES = 32;
// Added in each of the 8 fade frames and 32 rise frames, so an orb holds at 48 and ends at 240.
// Longer phases or a larger step could pass 255 and wrap the byte to dark.
constexpr uint8_t ORB_BRIGHTEN = 6;
// Four height units per frame, added to the speed each frame. Over 32 frames the orb climbs 4 * (1
// + 2 + ... + 32) = 2112 units.
constexpr int32_t ORB_RISE_STEP = 0x40000;
constexpr int16_t ORB_WIDTH = 32;

// Leaves the two sound latches as they are, so orbs spawned afterwards stay silent if the sounds
// have already been played.
void fx_clear_orbs_quiet() {
    for (FxOrb& o : g_fx_orbs) o.active = 0;
}

void fx_clear_orbs() {
    fx_clear_orbs_quiet();
    g_fx_orb_glow_sounded = g_fx_orb_rise_sounded = 0;
}

// Answers null when every slot is taken. The slot is not reserved here: it stays free until a
// spawn function marks it active, so a second search before that finds the same orb.
FxOrb* fx_find_free_orb() {
    for (FxOrb& o : g_fx_orbs)
        if (o.active == 0) return &o;
    return nullptr;
}

// hold_frames must be at least 1, because the hold phase ends when its timer is found at 1 before
// the decrement; a timer loaded with 0 would miss that test.
static void start_orb(FxOrb& orb, uint8_t hold_frames) {
    orb.active = 1;
    orb.state = FX_ORB_FADE_IN;
    orb.timer = ORB_FADE_FRAMES;
    orb.brightness = 0;
    orb.rise_speed = 0;
    orb.hold_frames = hold_frames;
}

void fx_spawn_orb_scatter(FxOrb& orb) {
    const EffectObject& o = *g_current_object;
    start_orb(orb, 64);
    // The random byte gives -128..127, and times 2048 that is -4.0 to just under +4.0 map cells in
    // 16.16, so the orbs scatter over a square around the object.
    orb.x = fx_wrap_add(o.x, ((plat_rand() & 255) - 128) * 2048);
    orb.z = fx_wrap_add(o.z, ((plat_rand() & 255) - 128) * 2048);
    orb.height = o.height;
}

void fx_spawn_orb_in_sphere(FxOrb& orb) {
    const EffectObject& o = *g_current_object;
    // With a hold of 1 the orb spends a single frame between fading in and rising.
    start_orb(orb, 1);
    // Half a turn of polar angle and a full turn of azimuth cover all directions of the sphere.
    const int32_t p = plat_rand() & 0x7FF;  // polar angle
    const int32_t q = plat_rand() & 0xFFF;  // azimuth
    // The top bit and the low 12 bits come from separate random draws, giving a radius of 0..8191.
    // Keeping the draws in separate statements fixes their order, and with it the result for a
    // given random sequence.
    const int32_t r_high = (plat_rand() % 2) << 12;
    const int32_t r = r_high | (plat_rand() & 0xFFF);
    const int32_t sp = plat_geo_sin(p);
    // The sine and cosine product is brought back to 4096 = 1.0 before the radius is applied. The
    // largest offset is 4096 * 8191 >> 8 = 131056, just under two cells.
    orb.x = fx_wrap_add(o.x, ((sp * plat_geo_cos(q) >> 12) * r) >> 8);
    orb.z = fx_wrap_add(o.z, ((sp * plat_geo_sin(q) >> 12) * r) >> 8);
    // The vertical offset lies within about 512 height units either way, and adding 0x2000000 (512
    // units) lifts the sphere so that no orb starts below the object's height.
    orb.height = fx_wrap_add(fx_wrap_add(o.height, plat_geo_cos(p) * r), 0x2000000);
}

static void orb_fade_in(FxOrb& orb, bool sound) {
    orb.brightness = static_cast<uint8_t>(orb.brightness + ORB_BRIGHTEN);
    // Compares before decrementing, so a timer of 8 gives exactly 8 brightening frames, the last
    // of which also loads the hold timer.
    if (orb.timer-- != 1) return;
    orb.timer = orb.hold_frames;
    orb.state = FX_ORB_HOLD;
    // The latch is shared by the whole pool: orbs that finish fading together make one sound, and
    // no more follow until fx_clear_orbs resets it.
    if (sound && !g_fx_orb_glow_sounded) {
        sys_play_sound_effect(SOUND_ORB_GLOW);
        g_fx_orb_glow_sounded = 1;
    }
}

static void orb_rise(FxOrb& orb, bool sound) {
    if (sound && !g_fx_orb_rise_sounded) {
        // An object with a param byte (the orbs inside the ring) rises silently, latching all the same.
        if (g_current_object->kind == 0) sys_play_sound_effect(SOUND_ORB_RISE);
        g_fx_orb_rise_sounded = 1;
    }
    // The speed grows before it is applied, so the orb already moves 4 units in its first rising
    // frame.
    orb.rise_speed = fx_wrap_add(orb.rise_speed, ORB_RISE_STEP);
    orb.height = fx_wrap_add(orb.height, orb.rise_speed);
    orb.brightness = static_cast<uint8_t>(orb.brightness + ORB_BRIGHTEN);
    if (orb.timer-- == 1) orb.active = 0;
}

static void fx_orb_fade_in(FxOrb& orb) { orb_fade_in(orb, true); }
static void fx_orb_fade_in_quiet(FxOrb& orb) { orb_fade_in(orb, false); }
static void fx_orb_rise(FxOrb& orb) { orb_rise(orb, true); }
static void fx_orb_rise_quiet(FxOrb& orb) { orb_rise(orb, false); }

static void fx_orb_hold(FxOrb& orb) {
    if (orb.timer-- != 1) return;
    orb.timer = ORB_RISE_FRAMES;
    orb.state = FX_ORB_RISE;
}

using OrbStateFn = void (*)(FxOrb&);
// Indexed by orb.state, so the entries must stay in the order of the FX_ORB_ state values. The
// quiet table differs only in the two states that can sound.
static const OrbStateFn k_orb_states[] = {fx_orb_fade_in, fx_orb_hold, fx_orb_rise};
static const OrbStateFn k_orb_states_quiet[] = {fx_orb_fade_in_quiet, fx_orb_hold, fx_orb_rise_quiet};

void fx_draw_orb(const FxOrb& orb) {
    // One more pixel on odd frames makes the orb flicker.
    const int32_t radius = scaled(orb.x, orb.z, orb.height, ORB_WIDTH) + static_cast<int32_t>(g_frame_counter & 1);
    const VertXYZ centre = fx_project_point(orb.x, orb.z, orb.height);
    const FxColour c = grey(orb.brightness);
    // Sixteen triangles of 256 make the full turn of 4096. The rim is black, which adds nothing in
    // the additive mode, so the glow fades out without a visible edge.
    for (uint32_t k = 0; k < 16; k++) {
        const FxVertex v[3] = {vertex(centre, c), on_circle(centre, 256 * k, radius, FX_BLACK),
                               on_circle(centre, 256 * (k + 1), radius, FX_BLACK)};
        fx_draw_gouraud_triangle(fx_to_layer(LIGHT_LAYER), v, true);
    }
}

template <size_t N>
static int run_orbs(const OrbStateFn (&states)[N]) {
    // Must come before the orbs' triangles in the layer, since they take their blend mode from it.
    // It is written even when no orb is active.
    light_draw_mode(fx_to_layer(LIGHT_LAYER));
    sys_load_camera_view();
    int any = 0;
    for (FxOrb& orb : g_fx_orbs) {
        if (!orb.active) continue;
        // Set before the orb is stepped, so the answer is still 1 in the frame the last orb ends
        // and becomes 0 in the next.
        any = 1;
        dispatch(states, orb.state, orb);
        fx_draw_orb(orb);  // in the frame it ends too
    }
    return any;
}

int fx_run_orbs() { return run_orbs(k_orb_states); }
int fx_run_orbs_quiet() { return run_orbs(k_orb_states_quiet); }

// ---------------------------------------------------------------------------------------------
// Ribbon

uint16_t fx_mid_angle(uint16_t a, uint16_t b) {
    // Averages two angles along the shorter arc. For 3840 and 256 the plain mean is 2048, but they
    // lie 3584 apart, so half a turn is added to give 4096, the same direction as 0. The result is
    // not masked and can exceed 4095.
    const uint16_t lo = std::min<uint16_t>(a & 0xFFF, b & 0xFFF);
    const uint16_t hi = std::max<uint16_t>(a & 0xFFF, b & 0xFFF);
    const uint16_t mid = static_cast<uint16_t>((lo + hi) >> 1);
    return hi - lo < 2048 ? mid : static_cast<uint16_t>(mid + 2048);
}

void fx_update_ribbon(FxRibbon& ribbon) {
    FxRibbonNode* n = ribbon.nodes;
    // Shifts the history from the tail end; going the other way would copy node 0 into every node.
    // Each call adds one position, so the call rate sets how much of the path the ribbon covers.
    for (int i = FX_RIBBON_NODES - 1; i > 0; i--) n[i] = n[i - 1];
    const EffectObject& o = *g_current_object;
    n[0].x = o.x;
    n[0].z = o.z;
    n[0].height = o.height;
    sys_load_camera_view();
    const int16_t width = static_cast<int16_t>(ribbon.width);
    // Every node is projected again, not just the new one, so the whole ribbon follows the camera
    // when it moves.
    for (FxRibbonNode& node : ribbon.nodes) {
        const VertXYZ p = fx_project_point(node.x, node.z, node.height);
        node.screen_x = p.x;
        node.screen_y = p.y;
        node.depth = p.z;
        node.half_width = static_cast<uint16_t>(scaled(node.x, node.z, node.height, width));
    }
    uint16_t* seg = ribbon.segment_directions;
    constexpr int SEGMENTS = FX_RIBBON_NODES - 1;
    for (int i = 0; i < SEGMENTS; i++) {
        // The difference runs from the older node to the newer, so a direction points the way the
        // object travelled on the screen. Movement that comes to 0 in both integers counts as
        // none.
        const int dx = fx_screen_int(n[i].screen_x - n[i + 1].screen_x);
        const int dy = fx_screen_int(n[i].screen_y - n[i + 1].screen_y);
        // A negative angle wraps in 16 bits but keeps its direction, as 65536 is a whole number of
        // turns.
        seg[i] = dx == 0 && dy == 0 ? FX_RIBBON_NO_DIRECTION
                                    : static_cast<uint16_t>(plat_geo_atan2(static_cast<float>(dy), static_cast<float>(dx)));
    }
    // A segment without a direction borrows the next one that has one, else the first before it
    // (resolved by then), else 0.
    for (int i = 0; i < SEGMENTS; i++) {
        if (seg[i] != FX_RIBBON_NO_DIRECTION) continue;
        uint16_t d = FX_RIBBON_NO_DIRECTION;
        for (int j = i + 1; j < SEGMENTS && d == FX_RIBBON_NO_DIRECTION; j++) d = seg[j];
        for (int j = 0; j < i && d == FX_RIBBON_NO_DIRECTION; j++) d = seg[j];
        seg[i] = d == FX_RIBBON_NO_DIRECTION ? 0 : d;
    }
    // The end nodes take their only segment's direction and the inner ones the middle of their
    // two, so neighbouring quads share the same outer corners at a joint and leave no gap.
    n[0].direction = seg[0];
    for (int i = 1; i < SEGMENTS; i++) n[i].direction = fx_mid_angle(seg[i - 1], seg[i]);
    n[SEGMENTS].direction = seg[SEGMENTS - 1];
}

void fx_draw_half_disc(const VertXYZ& point, int16_t radius, uint16_t start, uint8_t g) {
    // Eight steps of 256 cover half a turn from `start`, so a cap centred on a direction must
    // start 1024 before it.
    for (uint32_t k = 0; k < 8; k++) {
        const uint16_t a0 = static_cast<uint16_t>(start + 256 * k);
        const uint16_t a1 = static_cast<uint16_t>(start + 256 * (k + 1));
        const FxVertex v[3] = {vertex(point, grey(g)), on_circle(point, a0, radius, FX_BLACK),
                               on_circle(point, a1, radius, FX_BLACK)};
        fx_draw_gouraud_triangle(fx_to_layer(LIGHT_LAYER), v, true);
    }
}

static VertXYZ screen_point(const FxRibbonNode& n) { return {n.screen_x, n.screen_y, n.depth}; }

static void draw_ribbon(const FxRibbon& ribbon, bool depths) {
    const FxTarget layer = fx_to_layer(LIGHT_LAYER);
    light_draw_mode(layer);
    const FxRibbonNode* n = ribbon.nodes;
    // Drops by 4 per drawn segment from 128, which lasts for at most 32 segments before the byte
    // would wrap.
    uint8_t c = 128;
    // Starting a quarter turn before the direction makes the cap bulge forward, ahead of the
    // newest node; the tail cap starts a quarter turn after it and bulges backward.
    fx_draw_half_disc(screen_point(n[0]), static_cast<int16_t>(n[0].half_width),
                      static_cast<uint16_t>(n[0].direction - 1024), c);
    for (int i = 0; i < FX_RIBBON_NODES - 1; i++) {
        const FxRibbonNode& a = n[i];
        const FxRibbonNode& b = n[i + 1];
        // A segment of no length is left out and does not darken the ribbon, so the grey stays
        // continuous between the quads that are drawn.
        if (a.screen_x == b.screen_x && a.screen_y == b.screen_y) continue;
        VertXYZ pa = screen_point(a), pb = screen_point(b);
        // Without depths the band is put at the default depth, while the two end caps keep their
        // nodes' own.
        if (!depths) pa.z = pb.z = PRIM_DEFAULT_Z;
        const uint8_t c2 = static_cast<uint8_t>(c - 4);
        // One side of the centre line, then the same quad copied with its outer corners on the other.
        FxVertex v[4] = {vertex(pa, grey(c)), on_circle(pa, a.direction + 1024u, a.half_width, FX_BLACK),
                         vertex(pb, grey(c2)), on_circle(pb, b.direction + 1024u, b.half_width, FX_BLACK)};
        fx_draw_gouraud_quad(layer, v, true);
        // A direction below 1024 wraps to a large 16-bit value that is still the same angle: 0
        // gives 64512, which is 15 turns plus 3072.
        v[1] = on_circle(pa, static_cast<uint16_t>(a.direction - 1024), a.half_width, FX_BLACK);
        v[3] = on_circle(pb, static_cast<uint16_t>(b.direction - 1024), b.half_width, FX_BLACK);
        fx_draw_gouraud_quad(layer, v, true);
        c = c2;
    }
    const FxRibbonNode& tail = n[FX_RIBBON_NODES - 1];
    fx_draw_half_disc(screen_point(tail), static_cast<int16_t>(tail.half_width),
                      static_cast<uint16_t>(tail.direction + 1024), c);
}

void fx_draw_ribbon(const FxRibbon& ribbon) { draw_ribbon(ribbon, false); }
void fx_draw_ribbon_depth(const FxRibbon& ribbon) { draw_ribbon(ribbon, true); }

// ---------------------------------------------------------------------------------------------
// Ring trail

constexpr uint8_t RING_DARK_FIRST = 112;
constexpr uint8_t RING_DARK = 7;

// (0, 4096, 4096) brought to unit length.
static void light_from_above_behind(int32_t light[3]) {
    const LVector in = {0, 4096, 4096};
    LVector out = {};
    plat_geo_normalize_lv(&in, &out);
    light[0] = out.x;
    light[1] = out.y;
    light[2] = out.z;
}

// Ring point k at the trail's tilt: projected into `out`, its brightness answered.
static uint8_t ring_point(const FxRingTrail& t, int k, uint8_t dark, VertXYZ& out) {
    // The points form a circle of latitude on a sphere. At tilt 0 they meet 512 height units above
    // the trail's position; at 1024 they lie level with it, two cells out.
    const int32_t st = plat_geo_sin(t.tilt);
    const int32_t u = (st * plat_geo_cos(128 * k)) >> 12;
    const int32_t v = (st * plat_geo_sin(128 * k)) >> 12;
    const int32_t w = plat_geo_cos(t.tilt);
    out = fx_project_point(fx_wrap_add(t.x, u * 32), fx_wrap_add(t.z, v * 32), fx_wrap_add(t.height, w * 0x2000));
    // u, v and w also serve as the surface normal, so this is its product with the light. Zero or
    // less means the point faces away and gets the `dark` value.
    const int32_t dot = t.light[1] * v + t.light[2] * w + t.light[0] * u;
    if (dot <= 0) return dark;
    // The root is capped so that the result stays within 127, and the mask leaves steps of 8 from
    // 7 up. A root of 2048 gives 64 after the shift and mask, and 71 in the end.
    return static_cast<uint8_t>(((std::min(plat_geo_isqrt(dot), 4095) >> 5) & 0x78) + 7);
}

void fx_init_ring_trail(FxRingTrail& t) {
    sys_load_camera_view();
    light_from_above_behind(t.light);
    for (int k = 0; k < FX_RING_POINTS; k++) {
        t.brightness[0][k] = ring_point(t, k, RING_DARK_FIRST, t.points[0][k]);
        // Filling every row with the first ring gives the early frames valid points to draw.
        // fx_run_ring_trail recomputes the brightness of row 0 only, so the values set here stay
        // in use for the other rows.
        for (int r = 1; r < FX_RING_ROWS; r++) {
            t.points[r][k] = t.points[0][k];
            t.brightness[r][k] = t.brightness[0][k];
        }
    }
}

// Moves each row's screen points one row on, puts a new ring in row 0 and joins the rows with
// quads. Older rows are not projected again, so they stay where they were on the screen if the
// camera moves. The tilt is read but not advanced; the caller has to change it.
void fx_run_ring_trail(FxRingTrail& t) {
    for (int r = FX_RING_ROWS - 1; r > 0; r--)
        std::copy(std::begin(t.points[r - 1]), std::end(t.points[r - 1]), std::begin(t.points[r]));
    sys_load_camera_view();
    for (int k = 0; k < FX_RING_POINTS; k++) t.brightness[0][k] = ring_point(t, k, RING_DARK, t.points[0][k]);
    const FxTarget layer = fx_to_layer(LIGHT_LAYER);
    light_draw_mode(layer);
    for (int r = 0; r < FX_RING_ROWS - 1; r++)
        for (int k = 0; k < FX_RING_POINTS; k++) {
            // The last point joins back to the first, closing the ring.
            const int k1 = (k + 1) % FX_RING_POINTS;
            // The weights fall by a seventh per row: a brightness of 70 at row 1 is drawn as 60 on
            // the near edge and, if the next row holds 70 too, 50 on the far one. They stay at or
            // above zero only while r is at most 6.
            const FxColour near_k = grey(static_cast<uint8_t>(t.brightness[r][k] * (7 - r) / 7));
            const FxColour near_k1 = grey(static_cast<uint8_t>(t.brightness[r][k1] * (7 - r) / 7));
            const FxColour far = grey(static_cast<uint8_t>(t.brightness[r + 1][k] * (6 - r) / 7));
            const FxVertex v[4] = {vertex(t.points[r][k], near_k), vertex(t.points[r][k1], near_k1),
                                   vertex(t.points[r + 1][k], far), vertex(t.points[r + 1][k1], far)};
            fx_draw_gouraud_quad(layer, v, true);
        }
}

// ---------------------------------------------------------------------------------------------
// Light column

constexpr int32_t COLUMN_HEIGHT = 0x7000000;
constexpr uint8_t COLUMN_LEVEL = 128;

// One upright of the column's wall. The map position is kept beside the projected ends because the
// quad's map row is found from it.
struct ColumnEdge {
    int32_t x, z;
    VertXYZ ground, top;
};

static ColumnEdge column_edge(const FxLightColumn& c, int32_t angle) {
    ColumnEdge e;
    // Cosine and sine times 32 put the wall two cells from the axis.
    e.x = fx_wrap_add(c.x, plat_geo_cos(angle) * 32);
    e.z = fx_wrap_add(c.z, plat_geo_sin(angle) * 32);
    e.ground = fx_project_point(e.x, e.z, c.height);
    e.top = fx_project_point(e.x, e.z, fx_wrap_add(c.height, COLUMN_HEIGHT));
    return e;
}

static uint8_t column_grey(uint8_t level, uint16_t brightness) {
    // A brightness of 128 leaves the level unchanged. The product is cut to 16 bits before the
    // shift, so at the highest level drawn, 144, brightness must not exceed 455 (144 * 455 =
    // 65520).
    return static_cast<uint8_t>(std::min(255, static_cast<uint16_t>(level * brightness) >> 7));
}

void fx_draw_light_column(const FxLightColumn& column) {
    uint8_t level = COLUMN_LEVEL;
    uint8_t c = column_grey(level, column.brightness);
    ColumnEdge prev = column_edge(column, 0);
    for (int i = 0; i < 32; i++) {
        const ColumnEdge next = column_edge(column, 128 * (i + 1));
        const FxTarget row = fx_at_row(next.x, next.z, 0);
        // Each quad goes to the map row of its new edge, and a draw mode acts only on the packets
        // after it in the same row, so each step writes its own.
        light_draw_mode(row);
        const uint8_t c0 = c;
        // The level climbs from 128 to 144 in 4 steps, falls to 80 in 16 and returns to 128 in 12,
        // so the wall has a bright and a dark side and closes without a seam.
        level = static_cast<uint8_t>(i < 4 || i > 19 ? level + 4 : level - 4);
        c = column_grey(level, column.brightness);
        const FxVertex v[4] = {vertex(prev.ground, grey(c0)), vertex(prev.top, grey(c0)), vertex(next.ground, grey(c)),
                               vertex(next.top, grey(c))};
        fx_draw_gouraud_quad(row, v, true);
        prev = next;
    }
}

// ---------------------------------------------------------------------------------------------
// Rays

constexpr uint8_t RAY_FRAMES = 16;
constexpr uint32_t RAY_GROWTH = 8192;
constexpr int32_t RAY_RISE_STEP = 0x100000;

void fx_clear_rays() {
    for (FxRay& r : g_fx_rays) r.active = 0;
}

FxRay* fx_find_free_ray() {
    for (FxRay& r : g_fx_rays)
        if (r.active == 0) return &r;
    return nullptr;
}

void fx_spawn_ray(FxRay& ray) {
    const EffectObject& o = *g_current_object;
    ray.active = 1;
    ray.timer = RAY_FRAMES;
    ray.length = 0;
    ray.rise_speed = 0;
    const int32_t d_high = (plat_rand() % 2) << 8;
    // A distance of 0..511 becomes 0..130816 in 16.16, just under two cells, and the product with
    // the cosine still fits 32 bits.
    const int32_t d = (d_high | (plat_rand() & 255)) << 8;
    // The mask keeps multiples of 64, giving 64 possible directions.
    const int32_t a = plat_rand() & 0xFC0;
    ray.x = fx_wrap_add(o.x, (plat_geo_cos(a) * d) >> 12);
    ray.z = fx_wrap_add(o.z, (plat_geo_sin(a) * d) >> 12);
    // The ray starts on the ground at its own place, which may be higher or lower than the ground
    // under the object.
    ray.ground = ray.height = fx_ground_word(ray.x, ray.z);
}

// The ray reaches equally far above and below its height, but its foot is held at the ground.
// Answers 1 when the foot had to be held there, which is when fx_run_rays adds the splash.
int fx_draw_ray(const FxRay& ray) {
    const int32_t reach = static_cast<int32_t>(ray.length << 8);
    int32_t foot = fx_wrap_sub(ray.height, reach);
    int raised = 0;
    if (foot < ray.ground) {
        foot = ray.ground;
        raised = 1;
    }
    const VertXYZ top = fx_project_point(ray.x, ray.z, fx_wrap_add(ray.height, reach));
    const VertXYZ bottom = fx_project_point(ray.x, ray.z, foot);
    // One pixel either side of the projected point keeps the ray two pixels wide at any distance.
    const FxVertex v[4] = {{top.x - 1, top.y, top.z, RAY_GREY, 0, 0},
                           {top.x + 1, top.y, top.z, RAY_GREY, 0, 0},
                           {bottom.x - 1, bottom.y, bottom.z, RAY_GREY, 0, 0},
                           {bottom.x + 1, bottom.y, bottom.z, RAY_GREY, 0, 0}};
    fx_draw_flat_quad(fx_to_layer(LIGHT_LAYER), v, RAY_GREY, true);
    return raised;
}

void fx_draw_ray_splash(const FxRay& ray) {
    // The rim points are projected from the ground plane instead of being laid out on the screen,
    // so the disc, a quarter cell in radius, appears in perspective.
    const int32_t h = fx_ground_word(ray.x, ray.z);
    const VertXYZ centre = fx_project_point(ray.x, ray.z, h);
    VertXYZ rim = fx_project_point(fx_wrap_add(ray.x, plat_geo_cos(0) * 4), fx_wrap_add(ray.z, plat_geo_sin(0) * 4), h);
    for (int32_t a = 256; a <= 4096; a += 256) {
        const VertXYZ next =
            fx_project_point(fx_wrap_add(ray.x, plat_geo_cos(a) * 4), fx_wrap_add(ray.z, plat_geo_sin(a) * 4), h);
        const FxVertex v[3] = {vertex(centre, RAY_GREY), vertex(rim, FX_BLACK), vertex(next, FX_BLACK)};
        fx_draw_gouraud_triangle(fx_to_layer(LIGHT_LAYER), v, true);
        rim = next;
    }
}

int fx_run_rays() {
    light_draw_mode(fx_to_layer(LIGHT_LAYER));
    sys_load_camera_view();
    int any = 0;
    for (FxRay& ray : g_fx_rays) {
        if (!ray.active) continue;
        any = 1;
        // Drawn before it moves, so the first frame has no length. After one step the height is 16
        // units and the reach 32, after two 48 and 64: the foot is held and splashes. After three
        // both are 96, and the foot leaves the ground.
        if (fx_draw_ray(ray)) fx_draw_ray_splash(ray);
        ray.length += RAY_GROWTH;
        ray.rise_speed = fx_wrap_add(ray.rise_speed, RAY_RISE_STEP);
        ray.height = fx_wrap_add(ray.height, ray.rise_speed);
        if (ray.timer-- == 1) ray.active = 0;
    }
    return any;
}

// ---------------------------------------------------------------------------------------------
// Dome

constexpr int DOME_RINGS = 15;
constexpr int DOME_RING_POINTS = 32;
// The last vertex, after the top pole at index 0 and the 15 rings of 32, where ring j starts at 1
// + (j - 1) * 32.
constexpr int DOME_SOUTH_POLE = FX_DOME_VERTICES - 1;

void fx_build_dome_mesh() {
    FxDomeMesh& m = g_fx_dome_mesh;
    auto set = [&](int i, int32_t x, int32_t z, int32_t h) {
        m.vertices[i][0] = static_cast<int16_t>(x);
        m.vertices[i][1] = static_cast<int16_t>(z);
        m.vertices[i][2] = static_cast<int16_t>(h);
    };
    set(0, 0, 0, 4096);
    for (int j = 1; j <= DOME_RINGS; j++)
        for (int k = 0; k < DOME_RING_POINTS; k++) {
            // Rings lie 128 apart, so 15 of them with the two poles divide the half turn from top
            // to bottom into 16 bands.
            const int32_t s = plat_geo_sin(128 * j);
            set(1 + (j - 1) * DOME_RING_POINTS + k, (s * plat_geo_cos(128 * k)) >> 12, (s * plat_geo_sin(128 * k)) >> 12,
                plat_geo_cos(128 * j));
        }
    set(DOME_SOUTH_POLE, 0, 0, -4096);

    // The three loops below fill 32 + 14 * 32 + 32 = 512 quads. fx_draw_dome goes through the
    // whole quad array, so the array's size has to match this count.
    int q = 0;
    auto quad = [&](int a, int b, int c, int d) {
        m.quads[q][0] = static_cast<uint16_t>(a);
        m.quads[q][1] = static_cast<uint16_t>(b);
        m.quads[q][2] = static_cast<uint16_t>(c);
        m.quads[q][3] = static_cast<uint16_t>(d);
        q++;
    };
    // The caps name the pole twice, which turns each quad into a triangle and lets one packet kind
    // draw the whole mesh.
    for (int k = 1; k <= 32; k++) quad(0, 0, k, (k % 32) + 1);
    // s is the first index of the lower ring of a band. With s = 33, mm = 1 gives quad 1, 2, 33,
    // 34, and mm = 32 wraps to 32, 1, 64, 33.
    for (int s = 33; s <= 449; s += 32)
        for (int mm = 1; mm <= 32; mm++) {
            const int n = mm % 32;
            quad(s - 32 + mm - 1, s - 32 + n, s + mm - 1, s + n);
        }
    for (int k = 0; k < 32; k++) quad(449 + k, 449 + (k + 1) % 32, DOME_SOUTH_POLE, DOME_SOUTH_POLE);

    light_from_above_behind(m.light);
    for (int i = 0; i < FX_DOME_VERTICES; i++) {
        // The mesh is centred on the origin, so each vertex is also its own normal.
        const int32_t dot = m.vertices[i][0] * m.light[0] + m.vertices[i][1] * m.light[1] + m.vertices[i][2] * m.light[2];
        // Shades run only from 0 to 31, and vertices turned away from the light get 0, which adds
        // nothing when drawn.
        m.shades[i] = dot < 1 ? 0 : static_cast<uint8_t>(std::min(plat_geo_isqrt(dot), 4095) >> 7);
    }
}

void fx_draw_dome() {
    FxDomeMesh& m = g_fx_dome_mesh;
    const EffectObject& o = *g_current_object;
    sys_load_camera_view();
    // Projects each vertex once for the quads that share it. The scale gives a radius of two cells
    // and 512 height units, and adding 4096 first rests the lowest point on the object's height,
    // with the top 1024 units above it.
    for (int i = 0; i < FX_DOME_VERTICES; i++)
        m.projected[i] = fx_project_point(fx_wrap_add(o.x, m.vertices[i][0] * 32), fx_wrap_add(o.z, m.vertices[i][1] * 32),
                                          fx_wrap_add(o.height, (m.vertices[i][2] + 4096) * 8192));
    const FxTarget layer = fx_to_layer(LIGHT_LAYER);
    light_draw_mode(layer);
    for (const uint16_t(&quad)[4] : m.quads) {
        FxVertex v[4];
        for (int c = 0; c < 4; c++) v[c] = vertex(m.projected[quad[c]], grey(m.shades[quad[c]]));
        fx_draw_gouraud_quad(layer, v, true);
    }
}
