// The light gate (kind 41): a box of light whose far square slides out from the near one, with
// five edge lines growing beside it, then closing again.
#include <algorithm>
#include <cstring>

#include "core/media/camera.h"
#include "effects/beams/beams.h"
#include "effects/fx_draw.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"

namespace {

using StateFn = void (*)(EffectObject&);

constexpr int32_t CELL = 0x10000;
constexpr int32_t HALF_CELL = 0x8000;
// Positions are whole cells plus half cells: gate_cell(86, 1) is 86.5 cells, or 0x568000.
constexpr int32_t gate_cell(int32_t cells, int32_t halves) { return cells * CELL + halves * HALF_CELL; }

FxTarget gate_layer() { return fx_to_layer(1); }

// Heights are height units; the projection takes the height word.
VertXYZ project(int32_t x, int32_t z, int32_t height) {
    return fx_project_point(x, z, fx_wrap_mul(height, CELL));
}

FxColour gate_colour(int32_t level, int32_t strength) {
    // A strength of 256 keeps the level as it is and 128 halves it. Blue is half of red and green,
    // which gives a yellow light.
    const auto rg = static_cast<uint8_t>(std::clamp(level * strength / 256, 0, 255));
    return {rg, rg, static_cast<uint8_t>(rg / 2)};
}
// The lowest bit of the frame counter switches the level between 128 and 132, and the dark level
// between 0 and 4, so the light flickers from frame to frame.
int32_t bright_level() { return ((g_frame_counter & 1) + 32) * 4; }
int32_t dark_level() { return (g_frame_counter & 1) * 4; }

struct Square {
    VertXYZ c[4];  // (z - w, h), (z + w, h), (z - w, h + sh), (z + w, h + sh)
};

Square project_square(int32_t x, int32_t z, int32_t height, int32_t half, int32_t square_height) {
    const int32_t top = fx_wrap_add(height, square_height);
    return {{project(x, fx_wrap_sub(z, half), height), project(x, fx_wrap_add(z, half), height),
             project(x, fx_wrap_sub(z, half), top), project(x, fx_wrap_add(z, half), top)}};
}

void quad(const VertXYZ& a, const VertXYZ& b, const VertXYZ& c, const VertXYZ& d, FxColour first, FxColour second) {
    // Corners go in rows, not around the outline: the first two form one edge and the last two the
    // opposite edge in the same direction. Swapping a pair would twist the shape.
    const float p[4][2] = {{a.x, a.y}, {b.x, b.y}, {c.x, c.y}, {d.x, d.y}};
    fx_draw_gouraud_quad(gate_layer(), p, first, second, true);
}

void draw_box(const EffectObject& o) {
    fx_draw_mode(gate_layer(), 0, 1, 960, 0, 1);
    sys_load_camera_view();
    const GateFarSquare far = fx_gate_far_square(o);
    // The object's fields are reused here: carrier_offset and work_word are the near square's half
    // width and height, while x and z hold those of the far square, not a position.
    const Square n = project_square(o.velocity_x, o.velocity_z, o.vertical_velocity, o.carrier_offset, o.work_word);
    const Square f = project_square(far.x, far.z, far.height, o.x, o.z);
    const FxColour bright = gate_colour(bright_level(), 256), dark = gate_colour(dark_level(), 256);
    quad(n.c[2], n.c[3], n.c[0], n.c[1], bright, bright);
    quad(n.c[2], n.c[3], f.c[2], f.c[3], bright, dark);
    quad(n.c[0], n.c[2], f.c[0], f.c[2], bright, dark);
    quad(n.c[1], n.c[3], f.c[1], f.c[3], bright, dark);
    quad(n.c[0], n.c[1], f.c[0], f.c[1], bright, dark);
}

void draw_edge_lines(int32_t progress, int32_t strength) {
    sys_load_camera_view();
    const FxColour first = gate_colour(bright_level(), strength), other = gate_colour(dark_level(), strength);
    for (const GateLine& l : g_gate_lines) {
        int32_t end[3];
        // Progress runs from 0 to 16. At 14 a line rising from 768 to 1024 ends at 768 + 256 * 14
        // / 16 = 992.
        for (int k = 0; k < 3; k++) end[k] = l.from[k] + (l.to[k] - l.from[k]) * progress / 16;
        const VertXYZ a = project(l.from[0], l.from[1], l.from[2]);
        const VertXYZ b = project(end[0], end[1], end[2]);
        const FxVertex v[2] = {{a.x, a.y, a.z, first, 0, 0}, {b.x, b.y, b.z, other, 0, 0}};
        fx_draw_gouraud_line(gate_layer(), v, true);
    }
}

// Counts the state's frames down; at the end the next state with its frames.
void count_down(EffectObject& o, uint8_t next_frames) {
    if (--o.step_frames != 0) return;
    o.step_frames = next_frames;
    // Relies on the states standing in playing order in the table.
    o.mode++;
}

const StateFn k_gate[] = {
    [](EffectObject& o) {
        o.velocity_x = gate_cell(86, 1);
        o.velocity_z = gate_cell(18, 1);
        o.vertical_velocity = 256;
        // With no half width the near square is a vertical line, so the box opens as a wedge from
        // it.
        o.carrier_offset = 0;
        o.work_word = 544;
        fx_set_gate_far_square(o, {o.velocity_x, o.velocity_z, 256});
        o.x = 0x4000;
        o.z = 544;
        o.step_frames = 8;
        o.mode = 1;
    },
    [](EffectObject& o) {
        GateFarSquare far = fx_gate_far_square(o);
        // Over 8 frames the far square moves from 86.5 to 94.5 cells, its base rises by 272 to
        // 528, and its half width grows from 0x4000 to 0x14000.
        far.x = fx_wrap_add(far.x, CELL);
        far.height = fx_wrap_add(far.height, 34);
        fx_set_gate_far_square(o, far);
        o.x = fx_wrap_add(o.x, 0x2000);
        // The frames left run from 8 to 1 here, so progress goes 0, 2, up to 14; the next state
        // draws the full 16.
        draw_edge_lines(16 - 2 * o.step_frames, 256);
        draw_box(o);
        count_down(o, 64);
    },
    [](EffectObject& o) {
        draw_box(o);
        draw_edge_lines(16, 256);
        count_down(o, 4);
    },
    [](EffectObject& o) {
        // In these 4 frames the far square's half width grows by a cell a frame, from 1.25 to 5.25
        // cells, while the near edge moves one cell toward the far one in total.
        o.x = fx_wrap_add(o.x, CELL);
        o.velocity_x = fx_wrap_add(o.velocity_x, 0x4000);
        draw_box(o);
        // Strength falls through 128, 96, 64 and 32, and the following state leaves the lines out.
        draw_edge_lines(16, o.step_frames * 32);
        count_down(o, 32);
    },
    [](EffectObject& o) {
        draw_box(o);
        if (--o.step_frames == 0) fld_deactivate_current();
    },
};

}  // namespace

// Each row is from and to, as x, z and height in units. All lines start at the near edge's x, one
// cell to either side of its z, and end at 94.5 cells, where the far square stops sliding.
const GateLine g_gate_lines[GATE_LINE_COUNT] = {
    {{gate_cell(86, 1), gate_cell(17, 1), 768}, {gate_cell(94, 1), gate_cell(15, 0), 1024}},
    {{gate_cell(86, 1), gate_cell(17, 1), 576}, {gate_cell(94, 1), gate_cell(15, 0), 576}},
    {{gate_cell(86, 1), gate_cell(19, 1), 768}, {gate_cell(94, 1), gate_cell(21, 1), 1024}},
    {{gate_cell(86, 1), gate_cell(19, 1), 640}, {gate_cell(94, 1), gate_cell(22, 0), 704}},
    {{gate_cell(86, 1), gate_cell(19, 1), 288}, {gate_cell(94, 1), gate_cell(22, 0), 288}},
};

GateFarSquare fx_gate_far_square(const EffectObject& o) {
    GateFarSquare far;
    // The far square is kept in the object's own bytes from draw_flags onward, so those fields
    // cannot hold their usual values while the gate runs. The copy avoids reading them through a
    // pointer of another type, and the setter must use the same offset.
    std::memcpy(&far, reinterpret_cast<const uint8_t*>(&o) + offsetof(ObjectHead, draw_flags), sizeof far);
    return far;
}

void fx_set_gate_far_square(EffectObject& o, const GateFarSquare& far) {
    std::memcpy(reinterpret_cast<uint8_t*>(&o) + offsetof(ObjectHead, draw_flags), &far, sizeof far);
}

void fx_run_light_gate() { dispatch(k_gate, g_current_object->mode, *g_current_object); }
