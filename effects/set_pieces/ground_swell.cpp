// Area 103's ground swell (23). The first swell (states 0..9) waits for script byte 12, makes the
// second (10..15), rises, travels to its turning cells, breaks open and, in battle, waits for its
// enemy's status bit before it sinks and ends. The animation frames are copied into each swell's
// texture slot in video memory, the ground pattern scrolled so that it stays fixed in the world.
#include "effects/set_pieces/ground_swell.h"

#include "battle/actors/enemy_records.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/set_piece.h"
#include "effects/set_pieces/set_piece_view.h"
#include "field/field.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"

// Stored row by row, x running fastest. A factor is in 128ths of the lift: at full lift 0x60
// raises the middle point 96 units and 0x40 the eight points round it 64. The outline is 0 and
// corners shared by neighbouring cells have equal factors; keep both so, or the patch tears open.
const SwellCellRecord g_swell_cells[16] = {
    {{0x00, 0x00, 0x00, 0x40}, 1, {0x04, 0x00, 0x06}}, {{0x00, 0x00, 0x40, 0x40}, 0, {0x05, 0x01, 0x07}},
    {{0x00, 0x00, 0x40, 0x40}, 0, {0x04, 0x02, 0x08}}, {{0x00, 0x00, 0x40, 0x00}, 0, {0x05, 0x03, 0x09}},
    {{0x00, 0x40, 0x00, 0x40}, 0, {0x14, 0x10, 0x16}}, {{0x40, 0x40, 0x40, 0x60}, 1, {0x15, 0x11, 0x17}},
    {{0x40, 0x40, 0x60, 0x40}, 0, {0x14, 0x12, 0x18}}, {{0x40, 0x00, 0x40, 0x00}, 0, {0x15, 0x13, 0x19}},
    {{0x00, 0x40, 0x00, 0x40}, 0, {0x04, 0x20, 0x26}}, {{0x40, 0x60, 0x40, 0x40}, 0, {0x05, 0x21, 0x27}},
    {{0x60, 0x40, 0x40, 0x40}, 1, {0x04, 0x22, 0x28}}, {{0x40, 0x00, 0x40, 0x00}, 0, {0x05, 0x23, 0x29}},
    {{0x00, 0x40, 0x00, 0x00}, 0, {0x14, 0x30, 0x36}}, {{0x40, 0x40, 0x00, 0x00}, 0, {0x15, 0x31, 0x37}},
    {{0x40, 0x40, 0x00, 0x00}, 0, {0x14, 0x32, 0x38}}, {{0x40, 0x00, 0x00, 0x00}, 1, {0x15, 0x33, 0x39}},
};

namespace {

// Animation frames (dx, dy) from (576, 256): 0..3 the surface loop, 4..6 the break, 7..9 the open loop.
const uint8_t k_swell_frames[10][2] = {{0, 64},  {32, 64},  {64, 64},  {96, 64},  {0, 128},
                                       {32, 128}, {64, 128}, {96, 128}, {0, 192}, {32, 192}};
// Values of script byte 0, used as a handshake: 12 and 15 are waited for here, 13 is written here
// when the first swell is fully up.
constexpr uint8_t SCRATCH_SWELL_START = 12, SCRATCH_SWELL_RISEN = 13, SCRATCH_SECOND_BREAKS = 15;
constexpr uint8_t SIGNAL_SWELL = 35;
constexpr int16_t SWELL_FULL = 128;
constexpr uint16_t STATUS_SWELL_SINKS = 0x4000;
constexpr uint8_t FIELD_DRAWS_SCENE = 4;
constexpr uint8_t SWELL_KIND = 24, SWELL_SUB_KIND = 23;

// The lift, 0..128, as a signed half word in depth_key.
int16_t lift() { return static_cast<int16_t>(g_current_object->depth_key); }
void set_lift(int v) { g_current_object->depth_key = static_cast<uint16_t>(v); }
uint8_t& timer() { return g_current_object->step_frames; }
// Steps through k_swell_states by adding one, so the order of that table is the order of events.
void next_state() { g_current_object->state++; }
// True for the five frames in twenty that show picture 3, the last of the surface loop. Leaving
// then lets the break follow on with picture 4.
bool clock_phase_3() { return ((g_frame_counter / 5) & 3) == 3; }

// A picture is copied only on each fifth frame and stays in the texture slot in between. The
// global counter keeps both swells in step.
void frames_by_clock() {
    if (g_frame_counter % 5 == 0) fx_swell_copy_frame(static_cast<int>((g_frame_counter / 5) & 3));
}
// For a timer of 0 to 14 this shows base, base + 1 and base + 2, five frames apiece. Callers reset
// or stop the timer at their own limits.
void frames_by_timer(int base) {
    if (timer() % 5 == 0) fx_swell_copy_frame(base + timer() / 5);
    timer()++;
}
void draw_ground_and_image() {
    fx_swell_draw_grid(0);
    fx_swell_draw_grid(1);
}
void travel_frame() {
    frames_by_clock();
    draw_ground_and_image();
    fx_swell_scroll_texture();
}

void place(int32_t x, int32_t z, int16_t start_lift, uint8_t slot) {
    EffectObject& o = *g_current_object;
    o.x = x;
    o.z = z;
    SetPieceView{o}.set_height(-256);
    set_lift(start_lift);
    timer() = 0;
    o.parameter = slot;
}

// --- the first swell ---

void first_place() {
    place(0x570000, 0x140000, 0, 0);
    next_state();
}
void first_wait() {
    if (g_script_scratch[0] == SCRATCH_SWELL_START) {
        next_state();
        g_set_piece_signal = SIGNAL_SWELL;
        // Made straight into its own states; with no slot free the first goes on alone.
        if (EffectObject* second = fx_spawn_effect(SWELL_KIND)) {
            // State 10 skips the first swell's states. The new object places itself when
            // second_place runs, so no position is given here.
            second->flags = OBJ_ACTIVE;
            second->mode = SWELL_SUB_KIND;
            second->state = 10;
        }
    }
    travel_frame();
}
void first_rise() {
    // The lift grows by 1 a frame, so full height takes 128 frames, and the script byte is written
    // on the frame after.
    if (lift() >= SWELL_FULL) {
        next_state();
        g_script_scratch[0] = SCRATCH_SWELL_RISEN;
    } else {
        set_lift(lift() + 1);
    }
    travel_frame();
}
void first_along_z() {
    EffectObject& o = *g_current_object;
    // From 20 to 25 in sixteenths of a cell: 80 frames.
    if (fx_high_half(o.z) < 25) o.z = fx_wrap_add(o.z, 0x1000);
    else next_state();
    travel_frame();
}
void first_diagonal() {
    EffectObject& o = *g_current_object;
    if (fx_high_half(o.z) < 28) {
        // 1/32 cell a frame on both axes: while z goes from 25 to 28, in 96 frames, x goes from 87
        // to 84.
        o.x = fx_wrap_sub(o.x, 0x800);
        o.z = fx_wrap_add(o.z, 0x800);
    } else {
        next_state();
    }
    travel_frame();
}
void first_along_x() {
    EffectObject& o = *g_current_object;
    // x 79.0 still passes the test, so the swell stops one step further, at 78.9375, and then
    // waits for the clock phase.
    if (fx_high_half(o.x) >= 79) o.x = fx_wrap_sub(o.x, 0x1000);
    else if (clock_phase_3()) next_state();
    travel_frame();
}
// The break: frames 4..6.
bool breaking() {
    frames_by_timer(4);
    if (timer() / 5 != 3) return false;
    // Starts at 1, not 0, so the open loop does not copy picture 7 at once: picture 6 stays until
    // timer 5 brings picture 8.
    timer() = 1;
    next_state();
    return true;
}
void first_break() {
    if (breaking()) g_set_piece_signal = 0;
    fx_swell_draw_grid(1);
}

// In battle, its enemy's bit 14 lets it sink.
void open_wait(int enemy) {
    // The enemy record is read only after both mode tests have passed; outside battle the swell
    // stays open.
    if (g_game_mode == 5 && g_game_submode == 5 && (g_enemy_combatants[enemy].status & STATUS_SWELL_SINKS))
        next_state();
    // Wraps before the copy, keeping the pictures at 7 to 9. A timer of 15 would ask for picture
    // 10, which fx_swell_copy_frame ignores.
    if (timer() == 15) timer() = 0;
    frames_by_timer(7);
}
// Sinks to the ground, ending only at the start of an open-loop cycle.
void sinking() {
    if (timer() == 15) timer() = 0;
    if (lift() >= 1) set_lift(lift() - 1);
    // Waits for a timer below 5, while picture 7 is due, because closing goes backwards from
    // there.
    if (lift() <= 0 && timer() < 5) next_state();
    frames_by_timer(7);
}
// The break played backwards; true when the swell has ended.
bool closing() {
    // The timer is carried over from sinking and arrives as 1 to 5. Picture 7 is already in place,
    // so 6, 5 and 4 follow at 5, 10 and 15, and 20 ends it.
    const int q = timer() / 5;
    if (q >= 4) return true;
    if (timer() % 5 == 0) fx_swell_copy_frame(7 - q);
    timer()++;
    return false;
}

void first_open() {
    open_wait(0);
    fx_swell_draw_grid(1);
}
void first_sink() {
    sinking();
    fx_swell_draw_grid(1);
}
void first_close() {
    if (closing()) {
        fld_deactivate_current();
        return;
    }
    fx_swell_draw_grid(1);
}

// --- the second swell ---

void second_place() {
    // Starts at full lift in texture slot 1, at cell 67, 26; it neither rises nor travels.
    place(0x430000, 0x1A0000, SWELL_FULL, 1);
    fld_cell_state_on(85, 25);
    next_state();
}
void second_wait() {
    if (g_script_scratch[0] == SCRATCH_SECOND_BREAKS && clock_phase_3()) {
        fx_swell_copy_frame(4);
        fld_cell_state_on(67, 26);
        next_state();
        // Without this return frames_by_clock could copy picture 3 over the picture 4 just placed.
        return;
    }
    frames_by_clock();
    fx_swell_draw_grid(2);
}
void second_break() { breaking(); }
void second_open() { open_wait(1); }
void second_sink() {
    sinking();
    // The row follows the sinking lift, six frames to a row: 127 gives row 45, and 5 down to 0
    // give row 24.
    fld_cell_state_on(66, 24 + lift() / 6);
}
void second_close() {
    if (closing()) {
        fld_cell_state_off(67, 26);
        fld_deactivate_current();
    }
}

// The index is the state. first_wait starts the second swell at 10, so second_place must keep that
// position.
const SetPieceFn k_swell_states[] = {
    first_place, first_wait, first_rise, first_along_z, first_diagonal, first_along_x, first_break, first_open,
    first_sink,  first_close, second_place, second_wait, second_break, second_open, second_sink, second_close,
};

}  // namespace

void fx_swell_draw_grid(int variant) {
    // Only the drawing is skipped here; the states go on moving the swell. The variant test also
    // guards the index into code.
    if (!(g_field_draw_flags & FIELD_DRAWS_SCENE) || variant < 0 || variant > 2) return;
    const EffectObject& o = *g_current_object;
    const float x0 = static_cast<float>((o.x >> 9) - 16384), z0 = static_cast<float>((o.z >> 9) - 16384);
    const uint32_t base = variant == 0 ? 0x21800000u : 0x25800000u;
    const int a = static_cast<int16_t>(o.depth_key);
    static const int k_side[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int i = 0; i < 16; i++) {
        const int c = i % 4, r = i / 4;
        const SwellCellRecord& cell = g_swell_cells[i];
        const FxTarget row = fx_at_row(o.x, o.z, c + r - 1);
        fx_draw_mode_page(row, 149, 0);
        auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
        plat_init_textured_quad(q);
        plat_set_raw_texture(q, 0);
        SVector v[4];
        for (int k = 0; k < 4; k++) {
            const int vx = static_cast<int>(static_cast<float>(c * 128) + x0 + static_cast<float>(64 * k_side[k][0]));
            const int vz = static_cast<int>(static_cast<float>(r * 128) + z0 + static_cast<float>(64 * k_side[k][1]));
            // Turns the corner back from geometry units to 16.16 to read the ground under it, so
            // the patch follows the terrain. The product is formed unsigned because signed
            // overflow is undefined.
            const int g = fld_ground_height(static_cast<int32_t>(static_cast<uint32_t>(vx + 16384) * 512),
                                            static_cast<int32_t>(static_cast<uint32_t>(vz + 16384) * 512));
            v[k] = {static_cast<int16_t>(vx), static_cast<int16_t>(vz),
                    static_cast<int16_t>(-(g / 2) - (cell.lift[k] * a) / 128), 0};
        }
        int32_t cue = 0;
        // Vertices 0 and 1, and 2 and 3, change places, so the edge between the quad's two
        // triangles joins v[0] and v[3] instead of v[1] and v[2]. The depths must be stored in the
        // same swapped order.
        if (cell.fold) {
            plat_geo_project4(&v[0], &v[1], &v[2], &v[3], &q->v[1].x, &q->v[0].x, &q->v[3].x, &q->v[2].x, &cue);
            plat_geo_store_z4(&q->v[1].z, &q->v[0].z, &q->v[3].z, &q->v[2].z);
        } else {
            plat_geo_project4(&v[0], &v[1], &v[2], &v[3], &q->v[0].x, &q->v[1].x, &q->v[2].x, &q->v[3].x, &cue);
            plat_geo_store_z_textured_quad(q);
        }
        fld_draw_map_sprite(static_cast<uint32_t>(cell.fold) << 16 | cell.code[variant] | base, q, 1);
        fx_commit(row, sizeof(PrimTexturedQuad));
    }
}

void fx_swell_copy_frame(int f) {
    if (f < 0 || f >= 10) return;
    const RectI16 source = {static_cast<int16_t>(576 + k_swell_frames[f][0]), static_cast<int16_t>(256 + k_swell_frames[f][1]),
                            32, 64};
    // Slot 0 lands at x 576 and slot 1 at 624, both in rows 256 to 319, just above the stored
    // pictures, which begin at row 320.
    fx_draw_move_image(fx_to_layer(6), source, (g_current_object->parameter + 12u) * 48u, 256);
}

void fx_swell_scroll_texture() {
    const EffectObject& o = *g_current_object;
    // Splits the 16 x 32 pattern at (sx, sz) and swaps the pieces, so what leaves one edge comes
    // in at the other. At z 20.25, sz is 4: the top 4 rows go to 284 and the other 28 to 256. With
    // sx or sz at 0 some of the four moves are empty.
    const int16_t sx = static_cast<int16_t>(((o.x >> 13) & 15) ^ 8), sz = static_cast<int16_t>((o.z >> 12) & 31);
    const FxTarget layer = fx_to_layer(6);
    fx_draw_move_image(layer, {368, 416, sx, sz}, static_cast<uint32_t>(624 - sx), static_cast<uint32_t>(288 - sz));
    fx_draw_move_image(layer, {static_cast<int16_t>(368 + sx), 416, static_cast<int16_t>(16 - sx), sz}, 608,
                       static_cast<uint32_t>(288 - sz));
    fx_draw_move_image(layer, {368, static_cast<int16_t>(416 + sz), sx, static_cast<int16_t>(32 - sz)},
                       static_cast<uint32_t>(624 - sx), 256);
    fx_draw_move_image(layer, {static_cast<int16_t>(368 + sx), static_cast<int16_t>(416 + sz), static_cast<int16_t>(16 - sx),
                               static_cast<int16_t>(32 - sz)},
                       608, 256);
}

void fx_set_piece_23() { dispatch(k_swell_states, g_current_object->state); }
