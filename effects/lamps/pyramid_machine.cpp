// Area 82's machine (36): on script byte 5 a pyramid clicks through three sounds, throws bolts
// from its centre and its corners, spins up and fades, reporting back through the script byte.
#include <algorithm>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/lamps/lamps.h"
#include "effects/set_piece.h"
#include "field/map/map_window.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"

namespace {

// The object waits for the script byte, then steps through the state table until the fade frees
// it, drawing the pyramid on each active frame. It reuses general object fields: depth_key holds
// the angle, vertical_velocity the spin speed, screen_x the previous angle, screen_y the
// brightness and parameter a pending click. Handlers only request a click; fx_pyramid_draw plays
// it, flashes the faces and clears the request. g_fx_quad_vertices carries the bolt arguments as
// well as the pyramid's corners, so it has to be filled right before each draw.
constexpr uint16_t SOUND_CLICK_BASE = 513, SOUND_START = 516, SOUND_BOLTS = 512, SOUND_THIRD = 513;
constexpr uint8_t SCRIPT_START = 5, SCRIPT_FAST = 6;
constexpr uint8_t MACHINE_FLAG = 4, MACHINE_MODULE = 10;
// Speeds are in ten-thousandths of an angle unit per frame, with 4096 units to a turn: 340000
// turns the pyramid 34 units a frame.
constexpr int32_t SPEED_START = 340000, SPEED_SHAKE = 680000, SPEED_HARD = 1020000, SPEED_END = 1370000;
constexpr uint32_t FACE_CODE = 0x1300980C, FACE_CODE_CLICK = 0x1300900F;
constexpr uint16_t BOLT_PAGE = 53;
constexpr uint8_t BOLT_LAYER = 5;

// A zigzag of 34 points: the first number is the distance along the bolt, the second the sideways
// offset. Point 19 lies 19 * 48 = 912 units out.
const int8_t k_bolt[34][2] = {{0, 0},  {0, 1},   {1, 0},   {1, -1},  {1, -2}, {2, -3}, {2, -1}, {2, 0},  {2, 1},
                              {3, 3},  {3, 2},   {4, 1},   {5, 1},   {6, 0},  {7, -1}, {8, -1}, {9, 0},  {10, 1},
                              {10, 0}, {10, 0},  {11, 0},  {11, -1}, {12, -1}, {12, -1}, {12, 0}, {12, 1}, {13, 2},
                              {13, 2}, {14, 1},  {15, 1},  {16, 0},  {17, 0},  {18, 0},  {19, 0}};
// Listed in order round the square, so (f + 1) & 3 is the neighbouring corner when the faces are
// built.
const int8_t k_corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

EffectObject& self() { return *g_current_object; }
uint8_t& timer() { return self().step_frames; }
uint8_t& state() { return self().state; }
int16_t low(int32_t word) { return static_cast<int16_t>(static_cast<uint32_t>(word) & 0xFFFF); }
int16_t clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }
int16_t& angle() { return reinterpret_cast<int16_t&>(self().depth_key); }
int32_t& speed() { return self().vertical_velocity; }

// The machine's centre from the offsets a spawner may have left (16.16 cells).
void place_centre() {
    // Converts 16.16 cells to drawing units of 128 per cell. With zero offsets, 0x4B8000 is cell
    // 75.5, giving 75.5 * 128 - 16384 = -6720, the same point centre_bolts uses.
    EffectObject& o = self();
    o.x = (fx_wrap_add(o.velocity_x, 0x4B8000) >> 9) - 16384;
    o.z = (fx_wrap_add(o.velocity_z, 0x568000) >> 9) - 16384;
    o.height = 928;
}

void centre_bolts() {
    for (int i = 0; i < 4; i++) {
        g_fx_quad_vertices[0] = SVector{-6720, -5312, 352, 0};
        // The mask keeps the angle positive in 16 bits, and 0x8000 is eight whole turns, so the
        // sweep wraps without a jump. Each bolt is a quarter turn ahead of the one before.
        g_fx_quad_vertices[1] = SVector{1568, 0, clamp16(static_cast<int32_t>((32u * i + g_frame_counter) * 32u & 0x7FFF)), 0};
        // The first segment advances by 4 a frame, so the bolts vanish from their origin outward.
        fx_bolts_draw(4 * timer(), 31, 3584 + 1024 * i, 24);
    }
}

void corner_bolts(int32_t first) {
    for (int c = 0; c < 4; c++) {
        // Three cells from the centre is 384 units, the half-width of the pyramid's base, so the
        // bolts start above its corners.
        const int32_t x = (((3 * k_corners[c][0]) * 65536 + 0x4B8000) >> 9) - 16384;
        const int32_t z = (((3 * k_corners[c][1]) * 65536 + 0x568000) >> 9) - 16384;
        g_fx_quad_vertices[0] = SVector{clamp16(x), clamp16(z), 928, 0};
        g_fx_quad_vertices[1] = SVector{1024, 0, clamp16(static_cast<int32_t>((32u * c + g_frame_counter) * 32u & 0x7FFF)), 0};
        fx_bolts_draw(first, 30, 1024 * c, 16);
    }
}

// One step of the spin; a half turn asks for a click unless `quiet`.
void spin_step(bool quiet) {
    EffectObject& o = self();
    // The mask wraps the angle to one turn and also clears bit 1: from 0 at speed 340000, -34
    // becomes 4060.
    const int32_t next = (angle() - speed() / 10000) & 0xFFD;
    // Bit 11 flips every half turn, and comparing it with the previous angle catches the crossing.
    // The request is 1 or 2, depending on the half entered; at these speeds a step is far too
    // short to skip a half.
    if (((next >> 11) & 1) != ((o.screen_x >> 11) & 1) && !quiet) o.parameter = static_cast<uint8_t>((next >> 11) + 1);
    angle() = static_cast<int16_t>(next);
    o.screen_x = static_cast<int16_t>(next);
}

// The masks passed here have a single bit, so each offset is either 0 or the whole mask.
void random_offsets(int32_t mask) {
    self().velocity_x = plat_rand() & mask;
    self().velocity_z = plat_rand() & mask;
}

void machine_wait() {
    if (g_script_scratch[0] != SCRIPT_START) return;
    EffectObject& o = self();
    sys_set_flag(g_module_flag_blocks[MACHINE_MODULE], MACHINE_FLAG);
    // Must come before the velocities are cleared below, because it reads them as the spawner's
    // offsets.
    place_centre();
    angle() = 0;
    speed() = SPEED_START;
    o.screen_y = 128;
    o.velocity_x = 0;
    o.velocity_z = 0;
    // Consumed by the draw at the end of this call, which plays 513 + 2 = 515 and flashes the
    // faces.
    o.parameter = 2;
    timer() = 0;
    sys_play_sound_effect(SOUND_START);
    state()++;
    fx_pyramid_draw();
}
// States 1 to 3: 17 frames each, then a click (1, then 2) or sound 513.
template <int Click>
void machine_clicks() {
    if (++timer() > 16) {
        // The request is made before the draw, so sound and flash fall in the same frame. A Click
        // of 0 cannot go that way, as 0 means no request, and plays its sound directly.
        timer() = 0;
        if (Click) self().parameter = Click;
        else sys_play_sound_effect(SOUND_THIRD);
        state()++;
    }
    fx_pyramid_draw();
}
void machine_centre_bolts() {
    centre_bolts();
    // The corner bolts join on the fourth of the eight frames, at full length.
    if (timer() >= 3) corner_bolts(0);
    fx_pyramid_draw();
    if (++timer() >= 8) {
        // The corner bolts' retraction counts from here: 8 frames whole, then 4 segments a frame.
        timer() = 0;
        state()++;
        sys_play_sound_effect(SOUND_BOLTS);
    }
}
void machine_corner_bolts() {
    // Starts at -32 and reaches 0 at timer 8; fx_bolts_draw treats negatives as 0. The last frame
    // starts at 28, leaving two segments.
    corner_bolts(4 * timer() - 32);
    fx_pyramid_draw();
    if (++timer() > 15) {
        g_script_scratch[0]++;
        timer() = 0;
        state()++;
    }
}
void machine_spin_up() {
    spin_step(false);
    const int32_t s = speed() / 10000;
    // The gain grows with the speed: at 34 it is 24 * 34 = 816. At 10 or below it would not be
    // positive, so the starting speed has to stay above that.
    speed() = fx_wrap_add(speed(), fx_wrap_mul(s - 10, s));
    if (speed() >= SPEED_HARD) {
        random_offsets(0x2000);
        // The equality test lets the script byte move from 6 to 7 only once, although this branch
        // runs on each later frame.
        if (g_script_scratch[0] == SCRIPT_FAST) g_script_scratch[0] = SCRIPT_FAST + 1;
    } else if (speed() >= SPEED_SHAKE) {
        random_offsets(0x1000);
    }
    if (speed() >= SPEED_END) state()++;
    fx_pyramid_draw();
}
// From 128, two less a frame, the fade takes 64 frames. Below 65 the spin goes quiet, which also
// stops the flashes; the zero level is drawn once before the object is freed.
void machine_fade() {
    EffectObject& o = self();
    spin_step(o.screen_y < 65);
    random_offsets(0x2000);
    o.screen_y = static_cast<int16_t>(o.screen_y - 2);
    fx_pyramid_draw();
    if (o.screen_y > 0) return;
    g_script_scratch[0]++;
    fld_deactivate_current();
}
const SetPieceFn k_machine_states[] = {machine_wait,         machine_clicks<1>,    machine_clicks<2>,
                                       machine_clicks<0>,    machine_centre_bolts, machine_corner_bolts,
                                       machine_spin_up,      machine_fade};

}  // namespace

void fx_set_piece_36() { dispatch(k_machine_states, state()); }

void fx_pyramid_draw() {
    EffectObject& o = self();
    const int16_t a = angle();
    fx_push_turned_frame(SVector{0, 0, a, 0}, SVector{low(o.x), low(o.z), low(o.height), 0});
    uint32_t base = FACE_CODE;
    if (o.parameter != 0) {
        // Clearing the request right after the sound limits both sound and flash to one frame.
        sys_play_sound_effect(static_cast<uint16_t>(SOUND_CLICK_BASE + o.parameter));
        o.parameter = 0;
        base = FACE_CODE_CLICK;
    }
    for (int f = 0; f < 4; f++) {
        const int8_t* c0 = k_corners[f];
        const int8_t* c1 = k_corners[(f + 1) & 3];
        // The first two vertices are both the apex, which collapses the quad into a triangular
        // face.
        g_fx_quad_vertices[0] = SVector{0, 0, -576, 0};
        g_fx_quad_vertices[1] = SVector{0, 0, -576, 0};
        g_fx_quad_vertices[2] = SVector{static_cast<int16_t>(c0[0] * 384), static_cast<int16_t>(c0[1] * 384), 0, 0};
        g_fx_quad_vertices[3] = SVector{static_cast<int16_t>(c1[0] * 384), static_cast<int16_t>(c1[1] * 384), 0, 0};
        // Down to 65 each face is shaded by its direction, a quarter turn apart. Below that the
        // faces share the plain level, since a negative value would wrap in the mask below: -8 >>
        // 3 is -1, which masks to 31, the brightest.
        const int32_t c = o.screen_y < 65 ? o.screen_y : o.screen_y - (plat_geo_cos(a + 1024 * f) >> 7) - 32;
        // Both face codes have bits 19 to 23 clear, so the level can simply be OR-ed in; 128 gives
        // 16.
        const uint32_t code = (static_cast<uint32_t>((c >> 3) & 31) << 19) | base;
        fx_draw_set_piece_quad(fx_to_layer(5), code);
    }
    fx_pop_turned_frame();
}

// The caller passes the origin in g_fx_quad_vertices[0] and the angles in [1]. Segments from first
// up to but not including end are drawn, none if that range is empty.
void fx_bolts_draw(int32_t first, int32_t end, int32_t turn, int32_t scale) {
    const SVector origin = g_fx_quad_vertices[0], angles = g_fx_quad_vertices[1];
    fx_draw_mode_page(fx_to_layer(BOLT_LAYER), BOLT_PAGE, 1);
    Matrix frame{};
    plat_geo_rotation_xyz(&angles, &frame);
    plat_geo_rotate_z(turn, &frame);
    fx_push_rotated_frame(frame, origin);
    // Segment k also reads point k + 1, so 32 is the last usable segment of the 34 points.
    const int32_t last = std::min<int32_t>(end, 33);
    constexpr FxColour YELLOW = {200, 180, 10};
    for (int32_t k = std::max<int32_t>(first, 0); k < last; k++) {
        const SVector p0 = {0, clamp16(k_bolt[k][1] * scale), static_cast<int16_t>(-48 * k_bolt[k][0]), 0};
        const SVector p1 = {0, clamp16(k_bolt[k + 1][1] * scale), static_cast<int16_t>(-48 * k_bolt[k + 1][0]), 0};
        float s[3][3];
        int32_t cue = 0;
        // The call projects three points, so the second is passed twice and the third result goes
        // unused.
        plat_geo_project3_z(&p0, &p1, &p1, s[0], s[1], s[2], &cue);
        // Two quads per segment fade from yellow on the line to black one pixel away diagonally,
        // one on either side.
        for (float d : {1.0f, -1.0f}) {
            const FxVertex v[4] = {{s[0][0], s[0][1], s[0][2], YELLOW, 0, 0},
                                   {s[1][0], s[1][1], s[1][2], YELLOW, 0, 0},
                                   {s[0][0] + d, s[0][1] + d, s[0][2], FX_BLACK, 0, 0},
                                   {s[1][0] + d, s[1][1] + d, s[1][2], FX_BLACK, 0, 0}};
            fx_draw_gouraud_quad(fx_to_layer(BOLT_LAYER), v, true);
        }
    }
    fx_draw_mode_page(fx_to_layer(BOLT_LAYER), BOLT_PAGE, 0);
    fx_pop_turned_frame();
}
