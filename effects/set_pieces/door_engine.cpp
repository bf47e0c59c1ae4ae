// The sliding-door engine: zones, the five template states and the leaf layouts.
#include <cstdlib>

#include "core/data/mode_state.h"
#include "effects/set_piece.h"
#include "effects/set_pieces/doors.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/packets.h"

// Both flags set means along x, since that test comes first. Without either flag the answer rests
// on facing, so fx_door_take_place must have run before the first call.
bool fx_door_along_x(const DoorMember& m) {
    if (m.flags & DOOR_ALWAYS_ALONG_X) return true;
    if (m.flags & DOOR_ALWAYS_ALONG_Z) return false;
    return g_current_object->facing == 1;
}

// |a - b| of two 16.16 words, as 64 bits so that no position overflows it.
static int64_t distance(int32_t a, int64_t b) { return std::llabs(static_cast<int64_t>(a) - b); }

// The zones in the door's own terms: across the door line (t, the approach line in front of
// it) and along it (u, the door cell).
bool fx_door_leader_in_zone(const DoorMember& m, bool along_x, int32_t across_limit, int32_t along_limit) {
    // Limits are inclusive and in 16.16 cells. With the trigger's limits, a door at t = 10, u = 20
    // approached from the front has its line at 11.5, so the leader counts from 11.0 to 12.0
    // across and from 19 to 22 along. DOOR_APPROACH_BEHIND puts the line at 8.5 instead.
    const SetPieceView v = fx_set_piece_view();
    const ObjectHead& leader = g_party_actors[0].head;
    const int32_t across = along_x ? leader.z : leader.x;
    const int32_t along = along_x ? leader.x : leader.z;
    const int64_t t = along_x ? v.tz() : v.tx();
    const int64_t u = int64_t{along_x ? v.tx() : v.tz()} * 0x10000;
    const int64_t line = (m.flags & DOOR_APPROACH_BEHIND) ? t - 2 : t + 1;
    const int64_t approach = line * 0x10000 + 0x8000;
    return distance(across, approach) <= across_limit &&
           (distance(along, u) <= along_limit || distance(along, u + 0x10000) <= along_limit);
}

bool fx_door_leader_in_trigger(const DoorMember& m, bool along_x) {
    return fx_door_leader_in_zone(m, along_x, 0x8000, 0x10000);
}

// Reaches further than the trigger, so a leader standing on the trigger's edge does not make the
// door open and shut in turn. With DOOR_APPROACH_BEHIND only the reach along the door grows;
// across it stays half a cell.
bool fx_door_leader_in_hold(const DoorMember& m, bool along_x) {
    return fx_door_leader_in_zone(m, along_x, (m.flags & DOOR_APPROACH_BEHIND) ? 0x8000 : 0x20000, 0x20000);
}

// Until this has run, the object's tile is an index and a direction code rather than a place,
// unless DOOR_PLACEMENT_CELL is set. False means the object has been freed and must not be drawn
// or stepped further.
bool fx_door_take_place(const DoorMember& m) {
    EffectObject& o = *g_current_object;
    const SetPieceView v{o};
    const int16_t tile_x = v.tx(), tile_z = v.tz();
    if (m.flags & DOOR_SELECTOR_2BIT) {
        // Bit 0 of tile z picks the axis, inverted, and bit 1 the counter: tile z 2 gives facing 1
        // and counter 1, tile z 1 gives facing 0 and counter 0.
        o.facing = static_cast<uint8_t>(1 - (tile_z & 1));
        v.counter() = static_cast<uint8_t>((tile_z >> 1) & 1);
    } else if (!(m.flags & (DOOR_ALWAYS_ALONG_X | DOOR_ALWAYS_ALONG_Z))) {
        o.facing = tile_z == 0 ? 1 : 0;
    }
    // The tile is already the door's cell here, so the tables are not read and height, screen_x
    // and aux_c stay as they were.
    if (m.flags & DOOR_PLACEMENT_CELL) return true;
    if (tile_x < 0 || tile_x >= m.cell_count) {
        fx_refuse_placement_index(tile_x);
        return false;
    }
    const int i = tile_x;
    v.set_cell(m.cells[i].x, m.cells[i].z);
    if (m.base == DOOR_BASE_DIRECT) {
        v.set_height(m.bases[i]);
    } else if (m.base == DOOR_BASE_FROM_GROUND) {
        // The ground is read at the table's cell, so set_cell has to come first. A ground height
        // of 201 and a base of 30 give -100 - 30 = -130.
        const int16_t g = fld_ground_height(o.x, o.z);
        v.set_height(static_cast<int16_t>(-(g / 2) - m.bases[i]));
    }
    // screen_x serves as the first leaf's tile number under DOOR_TILE_SCREEN_X and as the leaf
    // height under DOOR_HALVES_ON_BASE.
    if (m.screen_x) o.screen_x = m.screen_x[i];
    if (m.aux_c) v.aux_c() = static_cast<int32_t>(m.aux_c[i]);
    return true;
}

bool fx_door_step_init(const DoorMember& m) {
    if (!fx_door_take_place(m)) return false;
    EffectObject& o = *g_current_object;
    // screen_y is the slide offset: 0 is shut, m.limit is open.
    o.screen_y = 0;
    o.state = 1;
    // A leader already in front of the door finds it open, and hears nothing.
    if (fx_door_leader_in_trigger(m, fx_door_along_x(m))) {
        o.screen_y = m.limit;
        o.state = 3;
    }
    return true;
}

void fx_door_step_wait(const DoorMember& m) {
    if (fx_door_leader_in_trigger(m, fx_door_along_x(m))) {
        fx_play_door_sound(SET_PIECE_SOUND_OPEN);
        g_current_object->state = 2;
    }
}

// The step must carry the limit's sign so that the offset moves toward it. Nothing clamps the
// offset: limit 128 with step 16 ends exactly after 8 frames, so a limit that is a multiple of the
// step keeps both ends exact.
bool fx_door_slide_open(const DoorMember& m) {
    EffectObject& o = *g_current_object;
    o.screen_y = static_cast<int16_t>(o.screen_y + m.step);
    return m.limit < 0 ? o.screen_y <= m.limit : o.screen_y >= m.limit;
}

bool fx_door_slide_shut(const DoorMember& m) {
    EffectObject& o = *g_current_object;
    o.screen_y = static_cast<int16_t>(o.screen_y - m.step);
    return m.limit < 0 ? o.screen_y >= 0 : o.screen_y <= 0;
}

// The leader is not looked at while the door moves, so a door once started opens fully before it
// can close.
void fx_door_step_open(const DoorMember& m) {
    if (fx_door_slide_open(m)) g_current_object->state = 3;
}

void fx_door_step_hold(const DoorMember& m) {
    if (!fx_door_leader_in_hold(m, fx_door_along_x(m))) g_current_object->state = 4;
}

// A leader who returns during closing is noticed only after the door has shut and its wait state
// runs again. The caller chooses the state that follows; the template passes 1.
void fx_door_step_close(const DoorMember& m, uint8_t shut_state) {
    if (fx_door_slide_shut(m)) {
        fx_play_door_sound(SET_PIECE_SOUND_CLOSE);
        g_current_object->state = shut_state;
    }
}

void fx_door_init(const DoorMember& m) {
    if (fx_door_step_init(m)) fx_door_draw(m);
}

void fx_door_wait(const DoorMember& m) {
    fx_door_step_wait(m);
    fx_door_draw(m);
}

void fx_door_open(const DoorMember& m) {
    fx_door_step_open(m);
    fx_door_draw(m);
}

// DOOR_HOLD_HIDDEN leaves the open door out in this state only; the leaves are drawn again once
// closing starts.
void fx_door_hold(const DoorMember& m) {
    fx_door_step_hold(m);
    if (!(m.flags & DOOR_HOLD_HIDDEN)) fx_door_draw(m);
}

void fx_door_close(const DoorMember& m) {
    fx_door_step_close(m, 1);
    fx_door_draw(m);
}

using DoorStateFn = void (*)(const DoorMember&);
// The order is the state number, and the step functions write these numbers as literals.
static const DoorStateFn k_door_states[] = {
    fx_door_init,   // 0
    fx_door_wait,   // 1
    fx_door_open,   // 2
    fx_door_hold,   // 3
    fx_door_close,  // 4
};

void fx_run_door(const DoorMember& m) { dispatch(k_door_states, g_current_object->state, m); }

// --- drawing ---

static int16_t clamp16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// The ground under a vertex, halved toward zero.
static int32_t half_ground_at(const SVector& v) {
    // The vertex's y is the map's z axis; its own z is the height.
    return fld_ground_height(fx_map_coord(v.x), fx_map_coord(v.y)) / 2;
}

// Writes one leaf into the shared g_fx_quad_vertices, so each leaf must be drawn before the next
// is computed.
void fx_door_leaf_corners(DoorLayout layout, bool along_x, int leaf, int sign, int32_t s, int32_t leaf_height) {
    const SetPieceView v = fx_set_piece_view();
    const int32_t tx = v.tx(), tz = v.tz(), e = v.height();
    // The two ends along the door line: `first` for vertices 0 and 2, `second` for 1 and 3.
    int32_t first, second;
    if (layout == DOOR_HALVES || layout == DOOR_HALVES_ON_BASE) {
        if (along_x) {
            // The halves meet at the centre c of cell tx and part from there. With s = 32 and
            // signs 1 and -1, leaf 0 spans c - 160 to c - 32 and leaf 1 c + 32 to c + 160.
            first = fx_cell_centre(tx + leaf) - 128 - sign * s;
            second = fx_cell_centre(tx + leaf) - sign * s;
        } else {
            first = fx_cell_centre(tz - leaf) + 128 + sign * s;
            second = fx_cell_centre(tz - leaf) + sign * s;
        }
    } else {
        // A single panel slides against x and with z; one on a base by its sign; full leaves
        // apart by their signs.
        const int32_t shift = layout == DOOR_PANEL ? (along_x ? -s : s)
                              : layout == DOOR_PANEL_ON_BASE ? (along_x ? -sign * s : sign * s)
                                                             : sign * s;
        // Full leaves are two cells wide and cover the same place at s = 0.
        const int32_t c = fx_cell_centre(along_x ? tx : tz);
        first = c + 128 + shift;
        second = c - 128 + shift;
    }
    SVector* q = g_fx_quad_vertices;
    for (int k = 0; k < 4; k++) {
        const int32_t along = (k & 1) ? second : first;
        q[k].x = clamp16(along_x ? along : fx_cell_centre(tx));
        q[k].y = clamp16(along_x ? fx_cell_centre(tz) : along);
        q[k].pad = 0;
    }
    // Vertices 0 and 1 carry the texture's top edge, 2 and 3 its bottom; the ground is read at
    // vertex 0 for 0 and 2 and at vertex 1 for 1 and 3.
    const int32_t g[2] = {half_ground_at(q[0]), half_ground_at(q[1])};
    for (int k = 0; k < 4; k++) {
        const bool top = k < 2;
        const int32_t h = g[k & 1];
        int32_t z = 0;
        // Height grows downward, so the top edge has the smaller value. DOOR_HALVES with h = 40
        // and e = 20 runs from -444 to -60.
        switch (layout) {
        case DOOR_PANEL: z = top ? 64 - h : 384 - h; break;
        case DOOR_PANEL_ON_BASE: z = top ? e - 320 : e; break;
        case DOOR_HALVES:
        case DOOR_FULL: z = top ? -h - e - 384 : -h - e; break;
        case DOOR_HALVES_ON_BASE: z = top ? e - leaf_height : e; break;
        case DOOR_FULL_ON_BASE: z = top ? e - 384 : e; break;
        case DOOR_FULL_ON_GROUND: z = top ? -h : 384 - h; break;
        case DOOR_NOT_DRAWN: break;
        }
        q[k].z = clamp16(z);
    }
}

uint32_t fx_door_leaf_code(const DoorMember& m, int leaf) {
    const EffectObject& o = *g_current_object;
    const DoorCode& c = m.code;
    uint32_t code = c.bits;
    switch (c.rule) {
    case DOOR_TILE_FIXED: break;
    case DOOR_TILE_SCREEN_X: code |= static_cast<uint16_t>(o.screen_x + leaf); break;
    // This rule replaces the code's fixed bits, while the others add the tile to them with OR and
    // so need those bits clear.
    case DOOR_TILE_AUX_C: code = static_cast<uint32_t>(o.work_word) + static_cast<uint32_t>(leaf); break;
    case DOOR_TILE_DOWN: code |= static_cast<uint32_t>(c.tile - leaf); break;
    }
    // Facing is used as a factor and in 1 - facing, so it must stay 0 or 1; any other value would
    // spill into further bits.
    code |= o.facing * c.facing_bits;
    if (c.mirror == DOOR_MIRROR_ALONG_Z) code |= static_cast<uint32_t>(1 - o.facing) << 16;
    // Bit 16 mirrors the leaf when facing and half_mark are equal: 0 and 0 or 1 and 1 set it, 1
    // and 0 leave it clear.
    if (c.mirror == DOOR_MIRROR_BY_DIRECTION) code |= static_cast<uint32_t>((1 - o.facing) ^ o.half_mark) << 16;
    return code;
}

// Depends on the enum keeping the two-leaf layouts together, from DOOR_HALVES to
// DOOR_FULL_ON_GROUND.
static bool two_leaves(DoorLayout layout) { return layout >= DOOR_HALVES && layout <= DOOR_FULL_ON_GROUND; }

void fx_door_draw(const DoorMember& m) {
    if (m.layout == DOOR_NOT_DRAWN) return;
    const EffectObject& o = *g_current_object;
    const FxTarget target = m.by_row ? fx_at_row(o.x, o.z, m.row_offset) : fx_to_layer(6);
    const bool along_x = fx_door_along_x(m);
    const int leaves = two_leaves(m.layout) ? 2 : 1;
    for (int n = 0; n < leaves; n++) {
        // Rows keep their own order, so each leaf there brings its own draw mode.
        if (n == 0 || m.by_row) fx_draw_mode_page(target, 149, 0);
        // With the two-bit selector, half_mark sets the slide direction for every leaf; otherwise
        // the first leaf takes 1 and the second -1, which parts them.
        const int sign = (m.flags & DOOR_SELECTOR_2BIT) ? (o.half_mark ? -1 : 1) : (n == 0 ? 1 : -1);
        fx_door_leaf_corners(m.layout, along_x, n, sign, o.screen_y, o.screen_x);
        fx_draw_set_piece_quad(target, fx_door_leaf_code(m, n));
    }
}
