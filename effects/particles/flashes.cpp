// The story scenes' single moments: the white flash (kind 152), the beam scene with its wall
// flash and lightning (156), the light box (158), the shock ring (162), the backdrop disc (167)
// and the line beside extra actor 1 (186).
#include <algorithm>

#include "core/data/game_state.h"
#include "core/media/camera.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/fx_draw_lights.h"
#include "effects/fx_draw_particles.h"
#include "effects/particles/orb_steps.h"
#include "effects/particles/particles.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"

namespace {

using StateFn = void (*)(EffectObject&);

// Positions are 16.16 fixed point, so 0x10000 is one cell and 0x308000 is 48.5 cells.
constexpr int32_t CELL = 0x10000;
// The white flash clears g_field_draw_flags when it starts and writes this value back when the
// screen is fully white. The earlier flags are not saved, so whatever they held before is replaced
// by 31.
constexpr uint8_t FIELD_DRAW_ALL = 31;

// Levels here count up to 256, one more than a byte holds. Without the clamp a full level of 256
// would be cast to 0 and draw black instead of white.
uint8_t clamp_level(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }
FxColour grey(uint8_t g) { return {g, g, g}; }
// Projects through the matrix loaded at the time, so the callers run sys_load_camera_view first.
// The texture coordinates stay 0; the textured box picture fills them in afterwards.
FxVertex at(const int32_t p[3], FxColour c = FX_BLACK) {
    const VertXYZ v = fx_project_point(p[0], p[1], p[2]);
    return {v.x, v.y, v.z, c, 0, 0};
}
FxVertex moved(const FxVertex& v, float dx, float dy, FxColour c) { return {v.x + dx, v.y + dy, v.z, c, 0, 0}; }

// ---------------------------------------------------------------------------------------------
// Kind 152

void fx_draw_screen_white(int32_t level) {
    fx_draw_mode(fx_to_layer(1), 0, 1, 896, 256, 1);
    fx_draw_tile(fx_to_layer(1), 0, 0, 320, 240, grey(clamp_level(level)), true);
}

// The centre comes from the current object's float_screen fields, not from an argument, so
// project_object has to run earlier in the same frame. c is the level at the centre and e the
// level at the rim.
void fx_draw_screen_disc(int32_t r, int32_t c, int32_t e) {
    const EffectObject& o = *g_current_object;
    fx_draw_mode(fx_to_layer(1), 0, 1, 896, 256, 1);
    const VertXYZ centre = {o.float_screen_x, o.float_screen_y, o.float_screen_z};
    fx_draw_glow_fan(fx_to_layer(1), centre, r, grey(clamp_level(c)), grey(clamp_level(e)), true);
}

// In this kind velocity_x is a brightness, not a speed. Clearing the draw flags here has to be
// matched by the write at the end of white_flash_whiten.
void white_flash_start(EffectObject& o) {
    o.velocity_x = 0;
    o.step_frames = 32;
    g_field_draw_flags = 0;
    fx_next_state();
}

void white_flash_whiten(EffectObject& o) {
    // 32 frames of 8 bring the level to 256, which the clamp draws as 255. The field's flags come
    // back only after that full white tile has been drawn, so the change happens behind it.
    o.velocity_x = fx_wrap_add(o.velocity_x, 8);
    fx_draw_screen_white(o.velocity_x);
    if (!fx_timer_done(o)) return;
    // From here depth_key is the disc's radius, velocity_x the centre level and velocity_z the rim
    // level. Both levels start at 256, so the disc takes over from the tile at full white.
    o.depth_key = 320;
    o.velocity_x = o.velocity_z = 256;
    o.step_frames = 16;
    g_field_draw_flags = FIELD_DRAW_ALL;
    fx_next_state();
}

// The push and pop keep the caller's matrix intact while the camera view is loaded for this one
// point. It runs anew on each disc frame, so the disc stays on the object's point if the camera
// moves.
void project_object(EffectObject& o) {
    plat_geo_push_matrix();
    sys_load_camera_view();
    const VertXYZ v = fx_project_point(o.x, o.z, o.height);
    plat_geo_pop_matrix();
    o.float_screen_x = v.x;
    o.float_screen_y = v.y;
    o.float_screen_z = v.z;
}

// The centre stays at 256 while the rim drops by 16 a frame: 240 on the first frame, 0 on the
// 16th. The radius does not change yet.
void white_flash_rim(EffectObject& o) {
    project_object(o);
    o.velocity_z = fx_wrap_sub(o.velocity_z, 16);
    fx_draw_screen_disc(o.depth_key, o.velocity_x, o.velocity_z);
    if (!fx_timer_done(o)) return;
    o.step_frames = 16;
    fx_next_state();
}

// Centre and radius run out together: 16 frames of 16 take the level from 256 to 0, and 16 frames
// of 20 take the radius from 320 to 0. A change to one count or step needs the others changed too.
void white_flash_fade(EffectObject& o) {
    project_object(o);
    o.velocity_x = fx_wrap_sub(o.velocity_x, 16);
    o.depth_key = static_cast<uint16_t>(o.depth_key - 20);
    fx_draw_screen_disc(o.depth_key, o.velocity_x, o.velocity_z);
    if (fx_timer_done(o)) fld_deactivate_current();
}

// Indexed by the object's mode, so the order of the entries is the order the states run in.
const StateFn k_white_flash[] = {white_flash_start, white_flash_whiten, white_flash_rim, white_flash_fade};

// ---------------------------------------------------------------------------------------------
// Kind 156

constexpr int32_t BEAM_X = 0x308000;    // 48.5 cells
constexpr int32_t BEAM_Z = 0x740000;    // 116
constexpr int32_t SECOND_Z = 0x718000;  // 113.5
// A height is kept in the upper 16 bits of its word: 0xFEC00000 is -320 and 0xFD000000 below is
// -768. The casts are there because these literals do not fit a signed 32-bit value.
constexpr int32_t SECOND_HEIGHT = static_cast<int32_t>(0xFEC00000);
constexpr int32_t FLASH_TOP = static_cast<int32_t>(0xFD000000);
constexpr uint16_t SOUND_BEAM_SCENE = 525;
constexpr uint16_t SOUND_BOLT = 526;

// Two thin quads share the line from a to b as their bright edge, one yellow and one green, and
// shade to black 1 pixel across and 2 down, or the same distance the other way. Eight green dots
// then travel along the line.
void fx_draw_beam_dots(const int32_t a[3], const int32_t b[3], uint8_t c) {
    const FxTarget t = fx_to_layer(2);
    fx_draw_mode(t, 0, 1, 704, 256, 1);
    sys_load_camera_view();
    const FxVertex pa = at(a), pb = at(b);
    const FxColour yellow = {c, c, 0}, green = {0, c, 0};
    const FxVertex q1[4] = {moved(pa, 0, 0, yellow), moved(pb, 0, 0, yellow), moved(pa, 1, 2, FX_BLACK),
                            moved(pb, 1, 2, FX_BLACK)};
    fx_draw_gouraud_quad(t, q1, true);
    const FxVertex q2[4] = {moved(pa, 0, 0, green), moved(pb, 0, 0, green), moved(pa, -1, -2, FX_BLACK),
                            moved(pb, -1, -2, FX_BLACK)};
    fx_draw_gouraud_quad(t, q2, true);
    int32_t d[3], q[3];
    // The dots sit an eighth of the line apart, and each frame moves them a 64th further. After 8
    // frames that makes one whole gap, so the jump from n = 7 back to 0 is not seen. With the
    // scene's own ends, d in z is -0x28000: the gap is -20480 and the frame step -2560.
    const int32_t n = static_cast<int32_t>(g_frame_counter & 7);
    for (int k = 0; k < 3; k++) {
        d[k] = fx_wrap_sub(b[k], a[k]);
        q[k] = fx_wrap_add(a[k], n * (d[k] / 64));
    }
    for (int i = 0; i < 8; i++) {
        const FxVertex s = at(q);
        fx_draw_pixel(t, s.x, s.y, green, true);
        for (int k = 0; k < 3; k++) q[k] = fx_wrap_add(q[k], d[k] / 8);
    }
}

// A wall of 8 one-cell quads from x 44.5 to 52.5 cells along z 113.5, from the ground up.
void fx_draw_ground_flash(uint8_t level) {
    sys_load_camera_view();
    for (int i = 0; i < 8; i++) {
        const int32_t x0 = 0x2C8000 + i * CELL, x1 = x0 + CELL;
        const int32_t p[4][3] = {{x0, SECOND_Z, FLASH_TOP}, {x1, SECOND_Z, FLASH_TOP}, {x0, SECOND_Z, 0}, {x1, SECOND_Z, 0}};
        // Each quad takes its own row from its left edge, so the wall is sorted into the field
        // cell by cell rather than as one piece. The draw mode is sent again for each row because
        // it goes to that row's target.
        const FxTarget row = fx_at_row(x0, SECOND_Z);
        fx_draw_mode(row, 0, 1, 960, 0, 1);
        const FxVertex v[4] = {at(p[0]), at(p[1]), at(p[2]), at(p[3])};
        fx_draw_flat_quad(row, v, grey(level), true);
    }
}

// One bolt segment: the laser drawer's red beam with half fans, on layer 3.
void fx_draw_red_segment(const int32_t a[3], const int32_t b[3], int16_t s) {
    fx_draw_laser_beam_sized({a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {fx_to_layer(3), {64, 0, 0}, true, false}, s);
}

// Despite the name this is a lightning bolt: five joined segments from height -768 down to 0,
// zigzagging between x 48 and 48.5 cells on the same z as the wall flash.
void fx_draw_red_crosshair(int16_t s) {
    struct Point {
        int32_t x;        // 16.16
        int16_t height;
    };
    // Some segments list their ends in reverse, but the ends still meet: (48.5, -512) to (48,
    // -384), on to (48, -256), then (48.5, -128) and 0. Moving a joint means changing it in both
    // segments that use it.
    static constexpr Point k_bolt[5][2] = {
        {{0x308000, -768}, {0x308000, -512}}, {{0x300000, -384}, {0x308000, -512}},
        {{0x300000, -384}, {0x300000, -256}}, {{0x308000, -128}, {0x300000, -256}},
        {{0x308000, -128}, {0x308000, 0}},
    };
    for (const auto& seg : k_bolt) {
        // The shift is done on an unsigned value because shifting a negative signed one is not
        // defined in older C++ standards. -768 becomes 0xFD000000, the same word as FLASH_TOP.
        const int32_t a[3] = {seg[0].x, SECOND_Z, static_cast<int32_t>(static_cast<uint32_t>(seg[0].height) << 16)};
        const int32_t b[3] = {seg[1].x, SECOND_Z, static_cast<int32_t>(static_cast<uint32_t>(seg[1].height) << 16)};
        fx_draw_red_segment(a, b, s);
    }
}

// The three velocity fields hold the beam's second end here, not a motion. colour_r is the beam's
// brightness and screen_x the size of the glow at the first end.
void beam_scene_beam_and_glow(const EffectObject& o) {
    const int32_t p[3] = {o.x, o.z, o.height};
    const int32_t second[3] = {o.velocity_x, o.velocity_z, o.vertical_velocity};
    fx_draw_beam_dots(p, second, o.colour_r);
    fx_draw_glow_point_b(p, o.screen_x, 2);
}

void beam_scene_start(EffectObject& o) {
    o.x = BEAM_X;
    o.z = BEAM_Z;
    // The first end stands on the ground at its own point, while the second end has a fixed
    // height.
    o.height = fx_ground_word(BEAM_X, BEAM_Z);
    o.velocity_x = BEAM_X;
    o.velocity_z = SECOND_Z;
    o.vertical_velocity = SECOND_HEIGHT;
    o.screen_x = 0;
    o.colour_r = 0;
    o.step_frames = 8;
    fx_next_state();
}

// Eight frames take the glow size to 128 and the beam brightness to 64. beam_scene_dim later takes
// off the same steps, so both get back to exactly 0.
void beam_scene_open(EffectObject& o) {
    o.screen_x = static_cast<int16_t>(o.screen_x + 16);
    o.colour_r = static_cast<uint8_t>(o.colour_r + 8);
    beam_scene_beam_and_glow(o);
    if (!fx_timer_done(o)) return;
    o.step_frames = 60;
    sys_play_sound_effect(SOUND_BEAM_SCENE);
    fx_next_state();
}

void beam_scene_hold(EffectObject& o) {
    beam_scene_beam_and_glow(o);
    if (!fx_timer_done(o)) return;
    // The flash level has to start at 0: beam_scene_flash_up relies on four steps of 64 bringing
    // the byte round to 0 again.
    o.colour_g = 0;
    o.step_frames = 4;
    fx_next_state();
}

// The level wraps to 0 on its fourth step and is drawn at full then.
void beam_scene_flash_up(EffectObject& o) {
    // The drawn levels are 64, 128, 192 and then 255 in place of the wrapped 0.
    o.colour_g = static_cast<uint8_t>(o.colour_g + 64);
    fx_draw_ground_flash(o.colour_g == 0 ? 255 : o.colour_g);
    beam_scene_beam_and_glow(o);
    if (!fx_timer_done(o)) return;
    o.step_frames = 4;
    fx_next_state();
}

void beam_scene_flash_down(EffectObject& o) {
    // The byte is 0 on entry, so the first subtraction wraps to 192, followed by 128, 64 and 0.
    // The bolt appears from the first of these frames, while the wall is still bright.
    o.colour_g = static_cast<uint8_t>(o.colour_g - 64);
    fx_draw_ground_flash(o.colour_g);
    beam_scene_beam_and_glow(o);
    fx_draw_red_crosshair(64);
    if (!fx_timer_done(o)) return;
    o.step_frames = 60;
    fx_next_state();
}

void beam_scene_bolt(EffectObject& o) {
    beam_scene_beam_and_glow(o);
    fx_draw_red_crosshair(64);
    if (!fx_timer_done(o)) return;
    o.step_frames = 60;
    // This sound starts as the 60 frames of full beam and bolt end, that is, when the dimming
    // begins and not when the bolt first shows.
    sys_play_sound_effect(SOUND_BOLT);
    fx_next_state();
}

void beam_scene_dim(EffectObject& o) {
    // Size and brightness reach 0 after 8 of the 60 frames, and the tests then hold them there.
    // Without the second one the unsigned brightness would wrap from 0 to 248 and light the beam
    // again.
    if (o.screen_x > 0) o.screen_x = static_cast<int16_t>(o.screen_x - 16);
    if (o.colour_r > 0) o.colour_r = static_cast<uint8_t>(o.colour_r - 8);
    beam_scene_beam_and_glow(o);
    fx_draw_red_crosshair(64);
    if (!fx_timer_done(o)) return;
    o.step_frames = 16;
    // The glow is finished with screen_x, so the field now carries the bolt's size. It starts from
    // the 64 drawn so far, and 16 frames of 4 bring it to 0 as the object ends.
    o.screen_x = 64;
    fx_next_state();
}

void beam_scene_bolt_fades(EffectObject& o) {
    o.screen_x = static_cast<int16_t>(o.screen_x - 4);
    fx_draw_red_crosshair(o.screen_x);
    if (fx_timer_done(o)) fld_deactivate_current();
}

// The states from beam_scene_flash_down to the last one all draw the bolt; the last one no longer
// draws the beam.
const StateFn k_beam_scene[] = {beam_scene_start, beam_scene_open, beam_scene_hold,     beam_scene_flash_up,
                                beam_scene_flash_down, beam_scene_bolt, beam_scene_dim, beam_scene_bolt_fades};

// ---------------------------------------------------------------------------------------------
// Kind 158

enum : uint8_t {
    // Bits of the object's kind field: the axis the box lies along, red instead of green light,
    // the second picture with its own sounds, and a start in the open state.
    BOX_ACROSS_Z = 1,
    BOX_RED = 2,
    BOX_SECOND = 4,
    BOX_OPEN = 8,
};
// Bits of the object's parameter field. They mute the opening or closing sound and leave the
// states as they are.
enum : uint8_t { BOX_SILENT_OPEN = 1, BOX_SILENT_CLOSE = 2 };
// Growth of a half extent per frame. Eight frames give 98304, or 1.5 cells to each side, and with
// the height rate below 256 height units above and below the centre.
constexpr int32_t BOX_RATE = 12288;
constexpr int32_t BOX_HEIGHT_RATE = 0x200000;
constexpr int32_t BOX_QUARTER_CELL = CELL / 4;
constexpr FxColour BOX_WHITE = {255, 255, 255};

// The mirrored half extents the shimmer runs on: one set for every box.
int32_t g_fx_box_mirror[3];

// The corners round the centre: top-left, top-right, bottom-left, bottom-right.
void box_corners(const EffectObject& o, const int32_t half[3], FxVertex (&v)[4], int32_t raise = 0) {
    // raise lifts the top edge alone, so a raised box grows taller instead of moving.
    const int32_t top = fx_wrap_add(fx_wrap_add(o.height, half[2]), raise);
    const int32_t bottom = fx_wrap_sub(o.height, half[2]);
    // x and z change together between the left and right corners, so this is a flat upright quad
    // and not a solid. One of the two half extents is 0, which lays it along the other axis.
    const int32_t p[4][3] = {{fx_wrap_sub(o.x, half[0]), fx_wrap_sub(o.z, half[1]), top},
                             {fx_wrap_add(o.x, half[0]), fx_wrap_add(o.z, half[1]), top},
                             {fx_wrap_sub(o.x, half[0]), fx_wrap_sub(o.z, half[1]), bottom},
                             {fx_wrap_add(o.x, half[0]), fx_wrap_add(o.z, half[1]), bottom}};
    sys_load_camera_view();
    for (int i = 0; i < 4; i++) v[i] = at(p[i]);
}

void box_half(const EffectObject& o, int32_t half[3]) {
    half[0] = o.velocity_x;
    half[1] = o.velocity_z;
    half[2] = o.vertical_velocity;
}

// The row comes from the box's centre, so outline, face and glow of one box share one place in the
// drawing order.
FxTarget box_row(const EffectObject& o) { return fx_at_row(o.x, o.z, 0); }
FxColour box_glow_colour(const EffectObject& o) {
    return o.kind & BOX_RED ? FxColour{128, 0, 0} : FxColour{0, 128, 0};
}

void fx_draw_box_outline(const EffectObject& o) {
    int32_t half[3];
    box_half(o, half);
    FxVertex v[4];
    box_corners(o, half, v);
    // The corners come in rows, so the last two are swapped to walk round the edge. The polyline
    // gives three sides and the line after it closes the fourth, from bottom-left to top-left.
    const FxVertex round[4] = {v[0], v[1], v[3], v[2]};
    fx_draw_polyline4(box_row(o), round, BOX_WHITE, false);
    fx_draw_line(box_row(o), v[2].x, v[2].y, v[0].x, v[0].y, BOX_WHITE, false);
}

void fx_draw_box_face(const EffectObject& o) {
    int32_t half[3];
    box_half(o, half);
    FxVertex v[4];
    box_corners(o, half, v);
    fx_draw_flat_quad(box_row(o), v, BOX_WHITE, false);
}

void fx_draw_box_picture(const EffectObject& o) {
    int32_t half[3];
    box_half(o, half);
    FxVertex v[4];
    box_corners(o, half, v);
    // The flag picks both the texture page and the row within it: v 200 on the page at 576, or v
    // 96 on the page at 832. Each picture is 24 by 16 texels.
    const bool second = o.kind & BOX_SECOND;
    const uint8_t v0 = second ? 200 : 96;
    const uint8_t uv[4][2] = {{0, v0}, {24, v0}, {0, static_cast<uint8_t>(v0 + 16)}, {24, static_cast<uint8_t>(v0 + 16)}};
    for (int i = 0; i < 4; i++) {
        v[i].u = uv[i][0];
        v[i].v = uv[i][1];
    }
    fx_draw_textured_quad(box_row(o), v, grey(32), plat_clut_word(160, 496),
                          plat_texture_page_word(1, 1, second ? 576 : 832, 0), true);
}

// Takes its extents from the caller because the shimmer passes the mirrored set rather than the
// box's own. The top edge is lifted by 16 height units.
void fx_draw_box_glow(const EffectObject& o, const int32_t half[3]) {
    FxVertex v[4];
    box_corners(o, half, v, 16 << 16);
    fx_draw_flat_quad(box_row(o), v, box_glow_colour(o), false);
}

void fx_draw_box_face_b(const EffectObject& o) {
    int32_t half[3];
    box_half(o, half);
    FxVertex v[4];
    box_corners(o, half, v);
    fx_draw_mode(box_row(o), 0, 0, 960, 0, 0);
    fx_draw_flat_quad(box_row(o), v, box_glow_colour(o), true);
}

// carrier, carrier_offset and work_word hold the growth per frame for x, z and height. Eight steps
// with sign 1 followed by eight with -1 end at exactly 0.
void box_step(EffectObject& o, int sign) {
    o.velocity_x = fx_wrap_add(o.velocity_x, sign * o.carrier);
    o.velocity_z = fx_wrap_add(o.velocity_z, sign * o.carrier_offset);
    o.vertical_velocity = fx_wrap_add(o.vertical_velocity, sign * o.work_word);
}

// The shimmer's mirrored extents start opposite the box's own; it is one set for every box, so
// a box that starts open (and skips the state that sets it) must not take another box's phase.
void box_mirror_extents(const EffectObject& o) {
    g_fx_box_mirror[0] = -o.velocity_x;
    g_fx_box_mirror[1] = -o.velocity_z;
    g_fx_box_mirror[2] = -o.vertical_velocity;
}

void box_start(EffectObject& o) {
    const bool across_z = o.kind & BOX_ACROSS_Z;
    o.velocity_x = o.velocity_z = o.vertical_velocity = 0;
    o.carrier = across_z ? 0 : BOX_RATE;
    o.carrier_offset = across_z ? BOX_RATE : 0;
    o.work_word = BOX_HEIGHT_RATE;
    // A box that starts open gets the extents that eight opening steps would have given it and
    // goes straight to the shimmer, without the outline and the single white frame.
    if (o.kind & BOX_OPEN) {
        o.velocity_x = 8 * o.carrier;
        o.velocity_z = 8 * o.carrier_offset;
        o.vertical_velocity = 8 * o.work_word;
        box_mirror_extents(o);
        o.mode = 3;
    } else {
        o.step_frames = 8;
        o.mode = 1;
    }
    if (!(o.parameter & BOX_SILENT_OPEN)) sys_play_sound_effect(o.kind & BOX_SECOND ? 514 : 519);
}

void box_open(EffectObject& o) {
    // The step comes before the drawing, so the first outline is already an eighth of full size
    // and the eighth one is full.
    box_step(o, 1);
    fx_draw_box_outline(o);
    if (fx_timer_done(o)) o.mode = 2;
}

// Lasts one frame: the white face shows once as a flash at full size, then the mirrored extents
// are set for the shimmer.
void box_opened(EffectObject& o) {
    fx_draw_box_outline(o);
    fx_draw_box_face(o);
    box_mirror_extents(o);
    o.step_frames = 128;
    o.mode = 3;
}

void box_shimmer(EffectObject& o) {
    // The mirrored height moves up by 16 units a frame from -256 to 256, which takes 32 frames,
    // and then jumps back. The equality test works because the full height is a whole multiple of
    // the step; other rates must keep that.
    g_fx_box_mirror[2] = fx_wrap_add(g_fx_box_mirror[2], o.work_word / 2);
    if (g_fx_box_mirror[2] == o.vertical_velocity) g_fx_box_mirror[2] = -g_fx_box_mirror[2];
    // Odd and even frames show different things: the tinted face with the picture, or the sweeping
    // glow. The sweep itself moves on in both.
    if (g_frame_counter & 1) {
        fx_draw_box_face_b(o);
        int32_t& along = o.kind & BOX_ACROSS_Z ? o.z : o.x;
        // The picture is drawn a quarter cell along the box by moving the object's own centre for
        // the one call. It has to be moved back at once, or the box would creep along with each
        // odd frame.
        along = fx_wrap_add(along, BOX_QUARTER_CELL);
        fx_draw_box_picture(o);
        along = fx_wrap_sub(along, BOX_QUARTER_CELL);
    } else {
        fx_draw_box_glow(o, g_fx_box_mirror);
    }
    // There is no time limit here. The box stays until the script byte equals its behaviour_flags,
    // so boxes with different values can be closed one at a time.
    if (g_script_scratch[0] == o.behaviour_flags) o.mode = 4;
}

void box_closing(EffectObject& o) {
    fx_draw_box_face(o);
    // Must equal the number of opening steps, since box_close takes off one step per frame until
    // the timer ends.
    o.step_frames = 8;
    o.mode = 5;
    if (!(o.parameter & BOX_SILENT_CLOSE)) sys_play_sound_effect(o.kind & BOX_SECOND ? 515 : 520);
}

void box_close(EffectObject& o) {
    box_step(o, -1);
    fx_draw_box_outline(o);
    if (fx_timer_done(o)) fld_deactivate_current();
}

// The box states write their mode as a number, so each entry must keep its index: 1 opening, 2
// opened, 3 shimmer, 4 closing, 5 close.
const StateFn k_light_box[] = {box_start, box_open, box_opened, box_shimmer, box_closing, box_close};

// ---------------------------------------------------------------------------------------------
// Kind 162

constexpr uint16_t SOUND_SHOCK = 520;
constexpr uint8_t SHOCK_FRAMES = 20;

// velocity_x and velocity_z are the ring's two radii, and carrier and carrier_offset the speeds at
// which they change.
void shock_ring(const EffectObject& o) {
    const int32_t p[3] = {o.x, o.z, o.height};
    fx_draw_orange_ring(p, o.velocity_x, o.velocity_z);
}

void shock_out_start(EffectObject& o) {
    o.velocity_x = o.velocity_z = o.carrier = o.carrier_offset = 0;
    o.step_frames = SHOCK_FRAMES;
    sys_play_sound_effect(SOUND_SHOCK);
    o.mode = 1;
}

// The speeds grow before they are added, so the ring accelerates. After 20 frames the first radius
// is 512 * 210 = 107520, about 1.64 cells, and the second is half of that.
void shock_out(EffectObject& o) {
    o.carrier = fx_wrap_add(o.carrier, 512);
    o.carrier_offset = fx_wrap_add(o.carrier_offset, 256);
    o.velocity_x = fx_wrap_add(o.velocity_x, o.carrier);
    o.velocity_z = fx_wrap_add(o.velocity_z, o.carrier_offset);
    shock_ring(o);
    if (fx_timer_done(o)) fld_deactivate_current();
}

// The ring closes in on the point along the outward run's radii taken backwards: from where
// that run ends, each frame takes off what the run's matching frame added, so both radii reach
// 0 together on the last frame and never pass it.
void shock_in_start(EffectObject& o) {
    o.velocity_x = o.velocity_z = o.carrier = o.carrier_offset = 0;
    // Runs the whole outward motion at once, at half the outward ring's rates, to find where to
    // start. It ends with radii 53760 and 26880 and speeds 5120 and 2560.
    for (int i = 0; i < SHOCK_FRAMES; i++) {
        o.carrier = fx_wrap_add(o.carrier, 256);
        o.carrier_offset = fx_wrap_add(o.carrier_offset, 128);
        o.velocity_x = fx_wrap_add(o.velocity_x, o.carrier);
        o.velocity_z = fx_wrap_add(o.velocity_z, o.carrier_offset);
    }
    o.step_frames = SHOCK_FRAMES;
    sys_play_sound_effect(SOUND_SHOCK);
    o.mode = 3;
}

void shock_in(EffectObject& o) {
    // Drawn before the step, so the first frame shows the full 53760 and the last one 256. The
    // speed is taken off the radius before it shrinks itself, which undoes the outward additions
    // in reverse order.
    shock_ring(o);
    o.velocity_x = std::max(0, o.velocity_x - o.carrier);
    o.velocity_z = std::max(0, o.velocity_z - o.carrier_offset);
    o.carrier = std::max(0, o.carrier - 256);
    o.carrier_offset = std::max(0, o.carrier_offset - 128);
    if (fx_timer_done(o)) fld_deactivate_current();
}

// Two separate runs in one table: modes 0 and 1 go outward, 2 and 3 inward. Neither leads into the
// other, so an object must enter at mode 2 for the inward ring.
const StateFn k_shock_ring[] = {shock_out_start, shock_out, shock_in_start, shock_in};

// ---------------------------------------------------------------------------------------------
// Kind 167

void backdrop_start(EffectObject& o) {
    o.velocity_x = 0;
    o.step_frames = 16;
    fx_next_state();
}

void backdrop_grow(EffectObject& o) {
    // velocity_x is the disc's size. It reaches 256 in 16 frames, stays there for 32, and
    // backdrop_shrink takes it back to 0 in another 16.
    o.velocity_x = fx_wrap_add(o.velocity_x, 16);
    if (!fx_timer_done(o)) return;
    o.step_frames = 32;
    fx_next_state();
}

void backdrop_hold(EffectObject& o) {
    if (!fx_timer_done(o)) return;
    o.step_frames = 16;
    fx_next_state();
}

void backdrop_shrink(EffectObject& o) {
    o.velocity_x = fx_wrap_sub(o.velocity_x, 16);
    if (fx_timer_done(o)) fld_deactivate_current();
}

const StateFn k_backdrop[] = {backdrop_start, backdrop_grow, backdrop_hold, backdrop_shrink};

// ---------------------------------------------------------------------------------------------
// Kind 186

constexpr uint16_t SOUND_LINE_START = 533;
constexpr uint16_t SOUND_LINE_END = 534;
constexpr int16_t LINE_FRAMES = 330;

void fx_draw_line_pair(const int32_t a[3], const int32_t b[3], uint8_t c) {
    fx_draw_mode(fx_to_layer(1), 0, 1, 960, 0, 1);
    sys_load_camera_view();
    const FxVertex pa = at(a), pb = at(b);
    fx_draw_line(fx_to_layer(1), pa.x, pa.y, pb.x, pb.y, {c, c, 0}, true);
}

void line_start(EffectObject& o) {
    o.screen_x = 0;
    // Its spawner gives no angle; the one a never-used slot holds, not the last user's.
    o.yaw = 0;
    sys_play_sound_effect(SOUND_LINE_START);
    fx_next_state();
}

void line_grow(EffectObject& o) {
    // yaw is an angle here, and the line's near end is an offset from the actor turned by it. With
    // sine and cosine scaled to 4096, angle 0 gives ox = -24576 and oz = -73728, or -0.375 and
    // -1.125 cells.
    const int32_t a = o.yaw;
    const int32_t s = plat_geo_sin(a), c = plat_geo_cos(a);
    const ObjectHead& e = g_extra_actors[1].head;
    const int32_t ox = ((3 * s - c) * 24576) >> 12;
    const int32_t oz = ((-s - 3 * c) * 24576) >> 12;
    o.x = fx_wrap_add(e.x, ox);
    o.z = fx_wrap_add(e.z, oz);
    o.height = fx_wrap_add(e.height, 0x1000000);
    // The far end moves away by half a cell a frame along x, while z and height match the near
    // end. Both ends are worked out from the actor again each frame, so the line follows it.
    o.velocity_x = fx_wrap_add(fx_wrap_sub(e.x, o.screen_x * (1 << 15)), ox);
    o.velocity_z = o.z;
    o.vertical_velocity = o.height;
    const int32_t p[3] = {o.x, o.z, o.height};
    const int32_t far[3] = {o.velocity_x, o.velocity_z, o.vertical_velocity};
    fx_draw_line_pair(p, far, 64);
    o.screen_x = static_cast<int16_t>(o.screen_x + 1);
    // screen_x is both the length in half cells and the frame count. The first frame draws a line
    // of no length, and the 330th draws 329 half cells and then ends the object.
    if (o.screen_x != LINE_FRAMES) return;
    sys_play_sound_effect(SOUND_LINE_END);
    fld_deactivate_current();
}

const StateFn k_line[] = {line_start, line_grow};

}  // namespace

void fx_run_white_flash() { dispatch(k_white_flash, g_current_object->mode, *g_current_object); }
void fx_run_beam_scene() { dispatch(k_beam_scene, g_current_object->mode, *g_current_object); }
void fx_run_light_box() { dispatch(k_light_box, g_current_object->mode, *g_current_object); }
void fx_run_shock_ring() { dispatch(k_shock_ring, g_current_object->mode, *g_current_object); }
void fx_run_circling_line() { dispatch(k_line, g_current_object->mode, *g_current_object); }

void fx_run_white_disc() {
    EffectObject& o = *g_current_object;
    // The state runs first, so the disc is drawn at the size just set for this frame.
    dispatch(k_backdrop, o.mode, o);
    if (o.mode == 0) return;
    const int32_t p[3] = {o.x, o.z, o.height};
    fx_draw_backdrop_disc(p, static_cast<int16_t>(o.velocity_x), 7);
}
