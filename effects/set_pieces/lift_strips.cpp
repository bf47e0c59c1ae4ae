// Area 112's lift strips (34): rows of floor cells that rise a tier in 16 frames while their
// global flag is set and sink back when it clears, rewriting the map under them at the start and
// the end of each move; and area 111's wall panel (35), which slides two cells aside once global
// flag 40 is set and is gone from then on.
#include <iterator>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "effects/set_piece.h"
#include "effects/set_pieces/map_rewrites.h"
#include "effects/set_pieces/set_piece_view.h"
#include "field/map/map.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"

namespace {

// --- sub-kind 34 ---

struct LiftStrip {
    uint8_t flag;
    int16_t base;               // its height while down
    uint8_t x0, z0, x1, z1;     // x1 and z1 excluded
    uint8_t first, count;       // its records
};
// The record ranges follow one another: 17 for strip 0, then 24 for each long strip, made of 11
// tops, 11 sides and 2 post faces. They must match the order in which make_lift_quads adds them.
const LiftStrip k_lifts[4] = {
    {60, -1280, 12, 18, 13, 25, 0, 17},
    {62, -896, 19, 11, 30, 12, 17, 24},
    {61, -896, 21, 31, 32, 32, 41, 24},
    {63, -896, 33, 17, 34, 28, 65, 24},
};
constexpr int16_t LIFT_TIER = 128;
// 16 frames of 8 make the tier of 128. Change one of the three constants alone and the strip stops
// off its level.
constexpr int16_t LIFT_SPEED = 8;
constexpr int LIFT_FRAMES = 16;
constexpr int LIFT_CELLS = 11;
// Corner bytes of strips 1..3, cell by cell: flag clear, flag set.
const uint8_t k_lift_corners[2][LIFT_CELLS] = {
    {0x38, 0x38, 0x38, 0x38, 0x38, 0x38, 0x38, 0x38, 0x38, 0x38, 0x38},
    {0x30, 0x30, 0x28, 0x28, 0x30, 0x30, 0x30, 0x28, 0x28, 0x30, 0x30},
};
// Strip 0's cells: free only while up.
constexpr uint8_t LIFT_ATTR_UP = 0, LIFT_ATTR_OFF = 17;

// Row offsets by record kind, down or moving and up; LIFT_LAYER puts the quad on layer 3.
constexpr int8_t LIFT_LAYER = -1;
const int8_t k_lift_row_offset[7][2] = {{0, 0}, {0, 1}, {0, 4}, {1, 4}, {1, LIFT_LAYER}, {0, 2}, {0, 3}};

struct LiftQuad {
    uint8_t kind, shape, x, z;
    uint32_t code;
};
constexpr uint32_t POST_CODES[2] = {0x13510004, 0x13780004};

constexpr int LIFT_QUADS = 89;
// Filled at compile time. Adding more than LIFT_QUADS records writes outside q, which a constant
// expression rejects, so the build stops.
struct LiftQuads {
    LiftQuad q[LIFT_QUADS];
    int n;
    constexpr void add(uint8_t kind, uint8_t shape, int x, int z, uint32_t code) {
        q[n++] = {kind, shape, static_cast<uint8_t>(x), static_cast<uint8_t>(z), code};
    }
    constexpr void post(int x, int z) {
        add(0, 3, x, z, POST_CODES[0]);
        add(0, 4, x, z, POST_CODES[1]);
    }
};

// (top kind, side kind) of a strip's cells from index `from` on, until the next entry.
struct KindRun {
    int from;
    uint8_t top, side;
};

// Strips 1..3: 11 cells along x (side shape 2) or z (shape 1), a post after the cell it stands on.
constexpr void add_long_strip(LiftQuads& t, bool along_x, int x, int z, uint32_t top, uint32_t marked_top,
                              int marked, uint32_t last_top, uint32_t side, uint32_t first_side,
                              const KindRun* runs, int run_count) {
    // Adds a top and then a side for each cell, with the kinds of the last run starting at or
    // before it: in strip 1, cell 5 falls in the run from 2 and gets kinds 2 and 3. Runs must be
    // in rising order and begin at 0.
    for (int i = 0; i < LIFT_CELLS; i++) {
        const int cx = along_x ? x + i : x, cz = along_x ? z : z + i;
        int r = 0;
        while (r + 1 < run_count && runs[r + 1].from <= i) r++;
        const uint32_t top_code = i == marked ? marked_top : i == LIFT_CELLS - 1 ? last_top : top;
        t.add(runs[r].top, 0, cx, cz, top_code);
        t.add(runs[r].side, along_x ? 2 : 1, cx, cz, i == 0 ? first_side : side);
        if (i == marked) t.post(cx, cz);
    }
}

// Strip 0 is built by hand: seven cells of two faces, a post at z 21 and an end face at z 24, 17
// records in all.
constexpr LiftQuads make_lift_quads() {
    LiftQuads t{};
    for (int z = 18; z <= 24; z++) {
        if (z <= 21) {
            t.add(4, 0, 12, z, z == 21 ? 0x13800015 : 0x13800013);
            t.add(4, 1, 12, z, z == 18 ? 0x13500035 : 0x13500034);
            if (z == 21) t.post(12, z);
        } else {
            t.add(2, 0, 12, z, z == 24 ? 0x13800023 : 0x13800013);
            t.add(3, 1, 12, z, 0x13500034);
            if (z == 24) t.add(2, 2, 12, z, 0x13780033);
        }
    }
    const KindRun strip1[] = {{0, 2, 1}, {2, 2, 3}, {7, 6, 6}, {8, 5, 5}, {9, 1, 1}};
    add_long_strip(t, true, 19, 11, 0x13850013, 0x13800003, 5, 0x13850023, 0x13790034, 0x13790035, strip1, 5);
    const KindRun strip2[] = {{0, 2, 1}, {2, 2, 3}, {9, 2, 1}};
    add_long_strip(t, true, 21, 31, 0x13850013, 0x13800005, 5, 0x13850023, 0x13790034, 0x13790035, strip2, 3);
    const KindRun strip3[] = {{0, 2, 1}, {2, 2, 3}, {9, 2, 1}};
    add_long_strip(t, false, 33, 17, 0x13800013, 0x13800006, 5, 0x13800023, 0x13500034, 0x13500035, strip3, 3);
    return t;
}
constexpr LiftQuads k_lift_quads = make_lift_quads();
static_assert(k_lift_quads.n == LIFT_QUADS);
// Fix the joints between strips: record 16 ends strip 0, 29 is the post after cell 5 of strip 1,
// 64 ends strip 2 and 88 ends strip 3.
static_assert(k_lift_quads.q[16].shape == 2 && k_lift_quads.q[16].z == 24);
static_assert(k_lift_quads.q[29].x == 24 && k_lift_quads.q[29].shape == 3);
static_assert(k_lift_quads.q[64].x == 31 && k_lift_quads.q[88].z == 27);

const LiftStrip* current_lift() {
    // An index outside the table gives null: lift_init refuses the placement, and the map and draw
    // functions do nothing.
    const int16_t strip = SetPieceView{*g_current_object}.tx();
    return strip >= 0 && strip < static_cast<int>(std::size(k_lifts)) ? &k_lifts[strip] : nullptr;
}
// The flag number sits in the low byte of x, where lift_init puts it, so this is meaningful only
// after that write.
uint8_t lift_flag_state() { return sys_test_flag(g_global_flags, static_cast<uint8_t>(g_current_object->x & 0xFF)); }
// The vertical speed in the high half of pos_z.
void set_speed(int16_t speed) { g_current_object->z = fx_with_high_half(g_current_object->z, speed); }

void lift_init() {
    EffectObject& o = *g_current_object;
    const SetPieceView v{o};
    const LiftStrip* s = current_lift();
    if (!s) {
        fx_refuse_placement_index(v.tx());
        return;
    }
    o.x = static_cast<int32_t>((static_cast<uint32_t>(o.x) & ~0xFFu) | s->flag);
    // A strip whose flag is already set starts up, without the move. Height and state are set
    // before the two calls below, which read both.
    if (lift_flag_state()) {
        v.set_height(static_cast<int16_t>(s->base - LIFT_TIER));
        o.state = 2;
    } else {
        v.set_height(s->base);
        o.state = 4;
    }
    fx_lift_apply_map();
    fx_lift_draw();
}

void lift_moving() {
    EffectObject& o = *g_current_object;
    const SetPieceView v{o};
    // Used for rising (state 1) and sinking (state 3); the increment below leads to 2 or 4. The
    // flag is not looked at on the way, so a change in mid-move is acted on once the strip has
    // arrived.
    v.set_height(static_cast<int16_t>(v.height() + fx_high_half(o.z)));
    if (++o.step_frames >= LIFT_FRAMES) {
        o.state++;
        fx_lift_apply_map();
    }
    fx_lift_draw();
}

void lift_start(uint8_t state, int16_t speed) {
    EffectObject& o = *g_current_object;
    o.step_frames = 0;
    // Must precede fx_lift_apply_map: leaving state 2 is what gives strip 0's cells attribute 17
    // again. The height written at this point is still the old level.
    o.state = state;
    set_speed(speed);
    fx_lift_apply_map();
    sys_play_sound_effect(SET_PIECE_SOUND_MOVE);
    sys_play_sound_effect(SET_PIECE_SOUND_CLOSE);
}

void lift_up() {
    // Heights are negative upward, so the positive speed sinks the strip.
    if (!lift_flag_state()) lift_start(3, LIFT_SPEED);
    fx_lift_draw();
}
void lift_down() {
    if (lift_flag_state()) lift_start(1, -LIFT_SPEED);
    fx_lift_draw();
}

const SetPieceFn k_lift_states[] = {lift_init, lift_moving, lift_up, lift_moving, lift_down};

// --- sub-kind 35 ---

constexpr uint8_t FLAG_PANEL = 40;
constexpr int16_t PANEL_TRAVEL = 256, PANEL_STEP = 4;

void panel_draw() {
    const EffectObject& o = *g_current_object;
    const FxTarget row = fx_at_row(o.x, o.z, 0);
    fx_draw_mode_page(row, 149, 0);
    // screen_y holds the distance slid, not a screen position. It shifts both x edges alike, so
    // the panel keeps its width of 256 units, two cells.
    const int16_t s = o.screen_y;
    const int16_t corners[4][3] = {{static_cast<int16_t>(s - 14272), 5824, 320},
                                   {static_cast<int16_t>(s - 14016), 5824, 320},
                                   {static_cast<int16_t>(s - 14272), 5824, 640},
                                   {static_cast<int16_t>(s - 14016), 5824, 640}};
    for (int k = 0; k < 4; k++) g_fx_quad_vertices[k] = {corners[k][0], corners[k][1], corners[k][2], 0};
    fx_draw_set_piece_quad(row, 0x2378013D);
}

void panel_init() {
    EffectObject& o = *g_current_object;
    o.screen_y = 0;
    // With the flag already set the object ends before drawing, so the panel is not seen even for
    // one frame.
    if (sys_test_flag(g_global_flags, FLAG_PANEL)) {
        fld_deactivate_current();
        return;
    }
    o.state = 1;
    panel_draw();
}
void panel_wait() {
    if (sys_test_flag(g_global_flags, FLAG_PANEL)) g_current_object->state = 2;
    panel_draw();
}
void panel_slide() {
    EffectObject& o = *g_current_object;
    o.screen_y = static_cast<int16_t>(o.screen_y + PANEL_STEP);
    // 4 units a frame cover 256 in 64 frames. The 64th ends the object instead of drawing, so the
    // last picture is at 252.
    if (o.screen_y >= PANEL_TRAVEL) {
        fld_deactivate_current();
        return;
    }
    panel_draw();
}
const SetPieceFn k_panel_states[] = {panel_init, panel_wait, panel_slide};

}  // namespace

void fx_lift_apply_map() {
    const LiftStrip* s = current_lift();
    if (!s) return;
    EffectObject& o = *g_current_object;
    const uint8_t f = lift_flag_state();
    // The long strips take their corner bytes from the flag, which has already changed when a move
    // starts. They are one cell wide, so k counts along whichever axis is long. The multiplication
    // repeats the byte for four corners: 0x38 becomes 0x38383838.
    if (s != &k_lifts[0]) {
        int k = 0;
        for (int x = s->x0; x < s->x1; x++)
            for (int z = s->z0; z < s->z1 && k < LIFT_CELLS; z++, k++)
                fld_set_corner_word(x, z, k_lift_corners[f][k] * 0x01010101u);
    } else {
        // Strip 0 goes by the state instead, so its cells get attribute 0 only once it has
        // arrived, not while it moves.
        const uint8_t attribute = o.state == 2 ? LIFT_ATTR_UP : LIFT_ATTR_OFF;
        for (int x = s->x0; x < s->x1; x++)
            for (int z = s->z0; z < s->z1; z++) fld_set_attr_grid(static_cast<int16_t>(x), static_cast<int16_t>(z), attribute);
    }
    const int16_t height = SetPieceView{o}.height();
    for (int x = s->x0; x < s->x1; x++)
        for (int z = s->z0; z < s->z1; z++) fx_write_floor_height(x, z, height);
}

void fx_lift_draw() {
    const LiftStrip* s = current_lift();
    if (!s) return;
    EffectObject& o = *g_current_object;
    // Moving strips use the offsets for down; those for up apply only at rest in state 2.
    const int up = o.state == 2 ? 1 : 0;
    const int16_t height = SetPieceView{o}.height();
    for (int i = s->first; i < s->first + s->count; i++) {
        const LiftQuad& q = k_lift_quads.q[i];
        const int8_t offset = k_lift_row_offset[q.kind][up];
        // -1 is the marker for layer 3, so the table cannot hold it as a real row offset.
        const FxTarget target = offset == LIFT_LAYER ? fx_to_layer(3) : fx_at_row(fx_cell_word(q.x), fx_cell_word(q.z), offset);
        fx_draw_block_face(target, q.x, q.z, q.shape, height, q.code);
    }
}

void fx_set_piece_34() { dispatch(k_lift_states, g_current_object->state); }
void fx_set_piece_35() { dispatch(k_panel_states, g_current_object->state); }
