// Gates and bridges that move once a story event has happened and then show their moved state:
// the swinging door leaves of area 27 (4), the three sliding wall gates of area 41 (7), area 41's
// panel that shakes, falls flat and lies as a bridge (8) and area 48's double gate that turns a
// quarter and slides apart (10). 7 and 8 keep their position in geometry units, not 16.16.
#include <iterator>

#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "effects/fx_draw.h"
#include "effects/set_piece.h"
#include "effects/set_pieces/gates.h"
#include "effects/set_pieces/set_piece_view.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/packets.h"

namespace {

constexpr uint16_t PAGE = 149;

// Saturates instead of wrapping, so a coordinate outside the int16 range sticks at its end: 40000
// becomes 32767, where a plain cast would give -25536.
int16_t clamp16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }
// Fills one slot of the quad shared by the drawers here. Slots 0 to 3 must be rewritten before
// each fx_draw_set_piece_quad, since the previous face's corners are still in them. Heights are
// negative upward, so -382 lies above 0.
void corner(int k, int32_t x, int32_t z, int32_t h) {
    g_fx_quad_vertices[k] = SVector{clamp16(x), clamp16(z), clamp16(h), 0};
}
// A map position (16.16) of half cells: 2 x cells + 1 for a cell's centre.
constexpr int32_t half_cells(int halves) { return static_cast<int32_t>(static_cast<uint32_t>(halves) << 15); }
// The row of a point given in geometry units.
FxTarget row_at_geo(int32_t x, int32_t z, int offset) { return fx_at_row(fx_map_coord(x), fx_map_coord(z), offset); }

// --- 4: the swinging door leaves of area 27 ---

constexpr uint8_t SWING_BLOCK = 2, SWING_FLAG = 23;
constexpr int32_t SWING_OPEN = 1024, SWING_STEP = 32;
struct SwingLeaf {
    int32_t x, z;  // 16.16
    uint32_t code;
};
// The hinges stand at z 71.5 and 73.5 and a leaf is one cell wide. Leaf b, turned by 2048 (half a
// turn), reaches back toward -z, so the shut leaves meet at 72.5.
const SwingLeaf k_leaf_a = {half_cells(141), half_cells(143), 0x13500126};
const SwingLeaf k_leaf_b = {half_cells(141), half_cells(147), 0x13510125};

void swing_leaf(const SwingLeaf& l, int32_t angle, int row_offset) {
    const SVector position = {clamp16(fx_geo_units(l.x)), clamp16(fx_geo_units(l.z)), 0, 0};
    fx_draw_door_leaf(position, angle, l.code, fx_at_row(l.x, l.z, row_offset));
}

// Draws before testing the flag, so the frame that sees it set still shows the doors shut.
// velocity_x is not a speed here but the angle that swing_opening adds to, hence the reset to 0.
void swing_closed() {
    swing_leaf(k_leaf_a, 0, 0);
    swing_leaf(k_leaf_b, 2048, -1);
    if (fx_test_event_flag(SWING_BLOCK, SWING_FLAG)) {
        g_current_object->state = 2;
        g_current_object->velocity_x = 0;
    }
}
void swing_open() {
    fx_draw_mode_page(fx_at_row(k_leaf_a.x, k_leaf_a.z, -1), PAGE, 0);
    swing_leaf(k_leaf_a, SWING_OPEN, -1);
}
// State 0 picks the resting state from the flag: doors whose event is already past go straight to
// open without the swing.
void swing_start() {
    if (fx_test_event_flag(SWING_BLOCK, SWING_FLAG)) {
        g_current_object->state = 3;
        swing_open();
    } else {
        g_current_object->state = 1;
        swing_closed();
    }
}
// The angle passes the open one by a step in the last frame.
void swing_opening() {
    EffectObject& o = *g_current_object;
    // The test sees the previous frame's angle. Frame 32 draws 1024; frame 33 passes the test,
    // still adds a step and draws 1056; swing_open then settles at 1024.
    if (o.velocity_x >= SWING_OPEN) o.state = 3;
    o.velocity_x = fx_wrap_add(o.velocity_x, SWING_STEP);
    swing_leaf(k_leaf_a, o.velocity_x, -1);
    swing_leaf(k_leaf_b, fx_wrap_sub(2048, o.velocity_x), -1);
}
const SetPieceFn k_swing_states[] = {swing_start, swing_closed, swing_opening, swing_open};

// --- 7: the sliding wall gates of area 41 ---

constexpr int32_t GATE_X = -11136;  // cell 41.0
constexpr uint8_t GATE_CELL_X = 41, ATTR_GATE = 80;
struct SlidingGate {
    uint8_t row;
    uint8_t block, flag;
};
const SlidingGate k_sliding_gates[] = {{18, 3, 4}, {29, 20, 131}, {40, 20, 132}};

void gate_panel_and_plate() {
    fx_draw_gate_panel();
    fx_draw_gate_plate();
}
bool gate_flag() {
    // The remainder keeps the lookup inside the table whatever value parameter holds.
    const SlidingGate& g = k_sliding_gates[g_current_object->parameter % std::size(k_sliding_gates)];
    return fx_test_event_flag(g.block, g.flag);
}
void gate_cells(uint8_t attr) {
    const uint8_t row = k_sliding_gates[g_current_object->parameter % std::size(k_sliding_gates)].row;
    // The panel is two cells long, so the attribute goes to the gate's row and the next one: 18
    // and 19 for gate 0.
    fld_set_attr_grid(GATE_CELL_X, row, attr);
    fld_set_attr_grid(GATE_CELL_X, static_cast<int16_t>(row + 1), attr);
}

void gate_start() {
    EffectObject& o = *g_current_object;
    const int16_t index = SetPieceView{o}.tx();
    if (index < 0 || index >= static_cast<int>(std::size(k_sliding_gates))) {
        fx_refuse_placement_index(index);
        return;
    }
    // Must come before gate_flag and gate_cells, which find their gate through parameter.
    o.parameter = static_cast<uint8_t>(index);
    int32_t row = k_sliding_gates[index].row;
    if (gate_flag()) {
        o.state = 3;
        // Two rows are 256 units, the distance gate_sliding covers, so a gate that starts open
        // stands where a moving one stops.
        row += 2;
    } else {
        o.state = 1;
        gate_cells(ATTR_GATE);
    }
    // There are 128 units to a cell and map position 0 is -16384; the further 64 starts the panel
    // half a cell earlier. Row 18 gives -14144, so the panel reaches from 17.5 to 19.5.
    o.z = row * 128 - 16448;
    o.x = GATE_X;
    gate_panel_and_plate();
}
void gate_shut() {
    EffectObject& o = *g_current_object;
    if (gate_flag()) {
        o.step_frames = 0;
        o.state = 2;
    }
    gate_panel_and_plate();
}
void gate_sliding() {
    EffectObject& o = *g_current_object;
    o.step_frames++;
    o.z = fx_wrap_add(o.z, 8);
    // 32 frames of 8 units make the two cells. The attribute is cleared only on this last frame,
    // so the cells keep their shut value during the slide.
    if (o.step_frames >= 32) {
        o.state = 3;
        gate_cells(0);
    }
    fx_draw_gate_panel();
}
void gate_open() { fx_draw_gate_panel(); }
const SetPieceFn k_gate_states[] = {gate_start, gate_shut, gate_sliding, gate_open};

// --- 8: the falling bridge of area 41 ---

constexpr uint8_t BRIDGE_BLOCK = 3, BRIDGE_SHAKES = 5, BRIDGE_FALLS = 6;
constexpr int32_t BRIDGE_X = -11136, BRIDGE_FALLEN_X = -10560, BRIDGE_Z = -12736;
constexpr int32_t BRIDGE_HEIGHT = -128, BRIDGE_FALLEN_HEIGHT = -136;
// In steps of 16; -1 one step back.
const int8_t k_fall_steps[41] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, -1, -1, -1,
                                 -1, 0, 0, 0, 0, 1, 2, 4, 6, 8, 12, 16, 20, 24, 28, 32, 36, 40, 48, 56};
// 0: the flat bridge.
const uint8_t k_bounce_steps[14] = {0x44, 0x40, 0x3E, 0x40, 0x42, 0x40, 0x3F, 0, 0, 0, 0, 0, 0, 0};
struct Dust {
    int8_t base_x, base_z;    // cells
    int8_t drift_x, drift_z;  // 8 units a frame
};
// The starts lie round the outline of the fallen panel, three cells by two, and the drifts lead
// away from it.
const Dust k_dust[7] = {{1, 0, 0, -1}, {2, 0, 0, -1}, {3, 0, 1, -1}, {3, 1, 1, 0},
                        {3, 2, 1, 1},  {0, 2, 0, 1},  {2, 2, 0, 1}};
constexpr uint32_t DUST_CODE = 0xBA689124;

bool bridge_flag(uint8_t flag) { return fx_test_event_flag(BRIDGE_BLOCK, flag); }

void bridge_start() {
    EffectObject& o = *g_current_object;
    // Only the fall flag is looked at. If the shake flag alone is already set, the panel starts
    // standing and bridge_waiting sets off the shake again.
    if (!bridge_flag(BRIDGE_FALLS)) {
        o.state = 1;
        o.x = BRIDGE_X;
    } else {
        o.state = 6;
        o.x = BRIDGE_FALLEN_X;
    }
    o.z = BRIDGE_Z;
    o.height = BRIDGE_HEIGHT;
    gate_panel_and_plate();
}
void bridge_waiting() {
    EffectObject& o = *g_current_object;
    if (bridge_flag(BRIDGE_SHAKES)) {
        o.step_frames = 0;
        o.state = 2;
    }
    gate_panel_and_plate();
}
void bridge_shaking() {
    EffectObject& o = *g_current_object;
    o.step_frames++;
    // x is 8 units off on odd counts and back on even ones. The eighth frame restores it exactly,
    // because bridge_shaken adds to it.
    o.x = BRIDGE_X + 8 * (o.step_frames & 1);
    if (o.step_frames >= 8) {
        o.step_frames = 0;
        o.x = BRIDGE_X;
        o.state = 3;
    }
    gate_panel_and_plate();
}
void bridge_shaken() {
    EffectObject& o = *g_current_object;
    if (bridge_flag(BRIDGE_FALLS)) {
        // Half a cell moves the pivot from 41 to 41.5, the near edge of the tiles in
        // fx_draw_fallen_bridge, so the 384-unit panel comes down over 41.5 to 44.5.
        o.x = fx_wrap_add(o.x, 64);
        o.step_frames = 0;
        o.state = 4;
    }
    gate_panel_and_plate();
}
void bridge_falling() {
    EffectObject& o = *g_current_object;
    // A timer left past the table by another kind reads its last step.
    const int t = o.step_frames < std::size(k_fall_steps) ? o.step_frames : std::size(k_fall_steps) - 1;
    // The early entries rock the panel by 16 either way. The last, 56, gives 896, short of the
    // 1024 at which it lies flat; bridge_bouncing goes on from there.
    fx_draw_tilted_panel(k_fall_steps[t] * 16);
    o.step_frames++;
    if (o.step_frames >= std::size(k_fall_steps)) {
        fx_play_door_sound(SET_PIECE_SOUND_LANDS);
        // bridge_bouncing uses this timer as table index, dust age and dust size at once, so it
        // has to start from 0.
        o.step_frames = 0;
        o.height = BRIDGE_FALLEN_HEIGHT;
        o.state = 5;
    }
}

// A screen square of half size `half` round the projected point, one depth for its corners.
void dust_square(float sx, float sy, float depth, int half, uint32_t code, const FxTarget& target) {
    auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
    plat_init_textured_quad(q);
    plat_set_raw_texture(q, 0);
    for (int k = 0; k < 4; k++) {
        q->v[k].x = sx + static_cast<float>((k & 1) ? half : -half);
        q->v[k].y = sy + static_cast<float>(k < 2 ? -half : half);
        q->v[k].z = depth;
    }
    fld_draw_map_sprite(code, q, 1);
    fx_commit(target, sizeof(PrimTexturedQuad));
}

void bridge_bouncing() {
    EffectObject& o = *g_current_object;
    const int t = o.step_frames < std::size(k_bounce_steps) ? o.step_frames : std::size(k_bounce_steps) - 1;
    if (k_bounce_steps[t] == 0) fx_draw_fallen_bridge();
    else fx_draw_tilted_panel(k_bounce_steps[t] * 16);
    const FxTarget target = row_at_geo(o.x, o.z, 6);
    for (const Dust& d : k_dust) {
        // 16 * base * 8 is base cells of 128 units. The puff {3, 1, 1, 0} at t = 5 is (5 + 48) * 8
        // = 424 units from the pivot.
        const int32_t x = fx_wrap_add(o.x, (d.drift_x * t + 16 * d.base_x) * 8);
        const int32_t z = fx_wrap_add(o.z, (d.drift_z * t + 16 * d.base_z) * 8);
        // The height is in geometry units; the map word grows upward at two units to one.
        const VertXYZ at = fx_project_point(fx_map_coord(x), fx_map_coord(z), fx_wrap_mul(o.height, -2 * 0x10000));
        // t is also the half size, so a puff grows from a point to 26 across. The subtraction
        // lowers the code's byte 0x68 by 8 a frame; it reaches 0 at t = 13, the last frame,
        // without borrowing from the byte above.
        dust_square(g_fx_screen_point[0], g_fx_screen_point[1], at.z, t, DUST_CODE - (static_cast<uint32_t>(t) << 19),
                    target);
    }
    o.step_frames++;
    if (t >= 13) o.state = 6;
}
void bridge_down() { fx_draw_fallen_bridge(); }
const SetPieceFn k_bridge_states[] = {bridge_start,   bridge_waiting,  bridge_shaking, bridge_shaken,
                                      bridge_falling, bridge_bouncing, bridge_down};

// --- 10: the double gate of area 48 ---

constexpr int32_t DOUBLE_GATE_Z = half_cells(23);  // 11.5 cells
constexpr int32_t DOUBLE_GATE_HEIGHT = -128;
// The turn and the slide draw t from 0 up to and including their limit, 65 and 17 frames; the hold
// is a plain count of 5 frames.
constexpr int DOUBLE_GATE_TURN = 64, DOUBLE_GATE_LATE = 48, DOUBLE_GATE_HOLD = 5, DOUBLE_GATE_SLIDE = 16;
constexpr uint8_t VARIANT_LATE = 16;

struct GateLeafQuad {
    uint8_t corners[4][3];  // (a, b, c): x 128 a, z 128 b, height -320 c
    uint32_t codes[2];      // first leaf, second; 0 none
    int8_t rows[4];         // first, first late, second, second late
};
// Each leaf is a box 256 long, 128 deep and 320 high, cut in two at a = 1: four faces for the
// hinge half, then four for the outer half. Of the end faces, the one at a = 0 belongs to the
// second leaf only and the one at a = 2 to the first.
const GateLeafQuad k_gate_leaf[8] = {
    {{{1, 0, 1}, {0, 0, 1}, {1, 0, 0}, {0, 0, 0}}, {0x13500113, 0x13780113}, {1, 0, -1, -1}},
    {{{0, 1, 1}, {1, 1, 1}, {0, 1, 0}, {1, 1, 0}}, {0x13790103, 0x13510103}, {1, -1, -1, 0}},
    {{{0, 0, 1}, {0, 1, 1}, {0, 0, 0}, {0, 1, 0}}, {0, 0x13000100}, {1, 0, -1, 0}},
    {{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}}, {0x13800050, 0x13830041}, {3, 2, 1, 2}},
    {{{2, 0, 1}, {1, 0, 1}, {2, 0, 0}, {1, 0, 0}}, {0x13500112, 0x13780112}, {2, 1, -2, -2}},
    {{{1, 1, 1}, {2, 1, 1}, {1, 1, 0}, {2, 1, 0}}, {0x1379010F, 0x1351010F}, {2, 0, -2, -1}},
    {{{2, 1, 1}, {2, 0, 1}, {2, 1, 0}, {2, 0, 0}}, {0x13010100, 0}, {2, 1, -2, -1}},
    {{{1, 0, 1}, {2, 0, 1}, {1, 1, 1}, {2, 1, 1}}, {0x13800051, 0x13830040}, {4, 3, 0, 1}},
};

// One angle drives both leaves, the second being half a turn ahead. Shut, both cover x 133.5 to
// 135.5, on opposite sides of z 11.5.
void double_gate_pair(int32_t first_x, int32_t second_x, int32_t first_angle, uint8_t late) {
    fx_draw_gate_leaf(first_angle, first_x, static_cast<uint8_t>(0 | late));
    fx_draw_gate_leaf(fx_wrap_add(first_angle, 2048), second_x, static_cast<uint8_t>(1 | late));
}
constexpr int32_t FIRST_LEAF_X = half_cells(267), SECOND_LEAF_X = half_cells(271);

void double_gate_shut() {
    double_gate_pair(FIRST_LEAF_X, SECOND_LEAF_X, 0, 0);
    if (g_area_effect_state != 0) {
        g_current_object->step_frames = 0;
        g_current_object->state = 1;
    }
}
void double_gate_turning() {
    EffectObject& o = *g_current_object;
    const int t = o.step_frames;
    // 16 a frame reaches the quarter turn, 1024, at t = 64. From t = 49, angle 784, the late row
    // offsets take over and the following states keep them.
    double_gate_pair(FIRST_LEAF_X, SECOND_LEAF_X, 16 * t, t > DOUBLE_GATE_LATE ? VARIANT_LATE : 0);
    if (++o.step_frames > DOUBLE_GATE_TURN) {
        o.step_frames = 0;
        o.state = 2;
    }
}
void double_gate_holding() {
    EffectObject& o = *g_current_object;
    double_gate_pair(FIRST_LEAF_X, SECOND_LEAF_X, 1024, VARIANT_LATE);
    if (++o.step_frames >= DOUBLE_GATE_HOLD) {
        o.step_frames = 0;
        o.state = 3;
    }
}
void double_gate_sliding() {
    EffectObject& o = *g_current_object;
    const int t = o.step_frames;
    // The shift makes t count sixteenths of a cell: 2136 is 133.5 cells and 2168 is 135.5. At t =
    // 16 they are 132.5 and 136.5, where double_gate_open draws them, so the leaves do not jump.
    double_gate_pair((2136 - t) << 12, (2168 + t) << 12, 1024, VARIANT_LATE);
    if (++o.step_frames > DOUBLE_GATE_SLIDE) {
        o.step_frames = 0;
        o.state = 4;
    }
}
void double_gate_open() { double_gate_pair(half_cells(265), half_cells(273), 1024, VARIANT_LATE); }
const SetPieceFn k_double_gate_states[] = {double_gate_shut, double_gate_turning, double_gate_holding,
                                           double_gate_sliding, double_gate_open};

}  // namespace

void fx_set_piece_swing_doors() { dispatch(k_swing_states, g_current_object->state); }
void fx_set_piece_sliding_gates() { dispatch(k_gate_states, g_current_object->state); }
void fx_set_piece_falling_bridge() { dispatch(k_bridge_states, g_current_object->state); }
void fx_set_piece_double_gate() { dispatch(k_double_gate_states, g_current_object->state); }

void fx_draw_door_leaf(const SVector& position, int32_t angle, uint32_t code, const FxTarget& target) {
    // From here to the pop the corners are relative to the hinge. Without the pop, later quads
    // would be placed in this leaf's frame.
    fx_push_turned_frame(SVector{0, 0, static_cast<int16_t>(angle), 0}, position);
    corner(0, 0, 128, -382);
    corner(1, 0, 0, -382);
    corner(2, 0, 128, 0);
    corner(3, 0, 0, 0);
    fx_draw_set_piece_quad(target, code);
    fx_pop_turned_frame();
}

void fx_draw_gate_panel() {
    const EffectObject& o = *g_current_object;
    static const uint32_t codes[2] = {0xBD500128, 0xBD500129};
    for (int i = 0; i < 2; i++) {
        const int32_t z0 = o.z + 128 * i, z1 = o.z + 128 * (i + 1);
        corner(0, o.x, z0, -512);
        corner(1, o.x, z1, -512);
        corner(2, o.x, z0, -128);
        corner(3, o.x, z1, -128);
        fx_draw_set_piece_quad(row_at_geo(o.x, z0 + 64, 1), codes[i]);
    }
}

void fx_draw_gate_plate() {
    const EffectObject& o = *g_current_object;
    corner(0, o.x + 16, o.z + 256, -352);
    corner(1, o.x + 16, o.z + 128, -352);
    corner(2, o.x + 16, o.z + 256, -224);
    corner(3, o.x + 16, o.z + 128, -224);
    fx_draw_set_piece_quad(row_at_geo(o.x, o.z + 192, 1), 0xBD5000F9);
}

void fx_draw_tilted_panel(int32_t angle) {
    const EffectObject& o = *g_current_object;
    static const uint32_t codes[2] = {0xBD500128, 0xBD500129};
    // The pivot is the panel's foot. At angle 0 the faces cover the standing panel's heights: 384
    // above a pivot at -128 is -512.
    const SVector pivot = {clamp16(o.x), clamp16(o.z), clamp16(o.height), 0};
    for (int i = 0; i < 2; i++) {
        fx_push_turned_frame(SVector{0, static_cast<int16_t>(-angle), 0, 0}, pivot);
        corner(0, 0, 128 * (i + 1), -384);
        corner(1, 0, 128 * i, -384);
        corner(2, 0, 128 * (i + 1), 0);
        corner(3, 0, 128 * i, 0);
        fx_draw_set_piece_quad(row_at_geo(o.x, o.z + 64 + 128 * i, 2), codes[i]);
        fx_pop_turned_frame();
    }
}

void fx_draw_fallen_bridge() {
    struct Tile {
        uint8_t x, z;
        uint32_t code;
    };
    static const Tile tiles[6] = {{42, 29, 0xBD5000FB}, {43, 29, 0xBD5000EB}, {44, 29, 0xBD5000DB},
                                  {42, 30, 0xBD5000FA}, {43, 30, 0xBD5000EA}, {44, 30, 0xBD5000DA}};
    for (const Tile& t : tiles) {
        // Tiles are centred on whole cell numbers, so together they cover x 41.5 to 44.5 and z
        // 28.5 to 30.5, the fallen panel's footprint. The object's own position is not read.
        const int32_t x0 = t.x * 128 - 16448, z0 = t.z * 128 - 16448;
        corner(0, x0, z0, BRIDGE_FALLEN_HEIGHT);
        corner(1, x0 + 128, z0, BRIDGE_FALLEN_HEIGHT);
        corner(2, x0, z0 + 128, BRIDGE_FALLEN_HEIGHT);
        corner(3, x0 + 128, z0 + 128, BRIDGE_FALLEN_HEIGHT);
        fx_draw_set_piece_quad(fx_at_row(half_cells(2 * t.x), half_cells(2 * t.z), 0), t.code);
    }
}

void fx_draw_gate_leaf(int32_t angle, int32_t x, uint8_t variant) {
    const int leaf = variant & 1;
    const int column = leaf * 2 + ((variant & VARIANT_LATE) ? 1 : 0);
    const SVector origin = {clamp16(fx_geo_units(x)), clamp16(fx_geo_units(DOUBLE_GATE_Z)), DOUBLE_GATE_HEIGHT, 0};
    fx_push_turned_frame(SVector{0, 0, static_cast<int16_t>(angle), 0}, origin);
    for (const GateLeafQuad& q : k_gate_leaf) {
        // Only the two end faces come without a colour. Their shade byte is 80 at angle 0 and 112
        // at 1024; the second leaf's extra 2048 drops out in the mask, so both leaves shade alike.
        uint32_t code = q.codes[leaf];
        if (code == 0) continue;
        for (int k = 0; k < 4; k++) corner(k, 128 * q.corners[k][0], 128 * q.corners[k][1], -320 * q.corners[k][2]);
        // A face without a colour of its own is shaded by how far the leaf has turned.
        if ((code & 0x00F80000) == 0) code |= static_cast<uint32_t>(((angle >> 5) & 56) + 80) << 16;
        fx_draw_set_piece_quad(fx_at_row(x, DOUBLE_GATE_Z, q.rows[column]), code);
    }
    fx_pop_turned_frame();
}
