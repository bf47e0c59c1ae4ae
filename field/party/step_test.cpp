// The party step test: reads the cells a half-cell step enters and answers what the step means.
// Samples are pair codes of single cell crossings; combinations fold them into one code, and
// the one- and two-cell tests turn those into the answer (and may turn the facing).
#include "core/data/area_state.h"
#include "core/data/game_state.h"
#include "field/map/map.h"
#include "field/actors/marker_actor.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "field/position_math.h"

namespace {

// Neighbour cell by facing (x, z).
const int8_t g_facing_cell_offsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                            {1, 1},   {0, 1},  {-1, 1}, {-1, 0}};

// Marks one impassable crossing in a raw sample. Combining turns it into CODE_BLOCKED, so code
// that reads g_step_codes 1 to 7 directly must compare with 0xFF, while combined codes are
// compared with 0x10.
constexpr uint8_t PAIR_BLOCKED = 0xFF;
constexpr uint8_t CODE_BLOCKED = 0x10;
// Answered when samples lie on raised floors of different levels. Most callers treat it like a
// block.
constexpr uint8_t CODE_LEVELS = 0x20;
constexpr uint8_t CODE_CLIMB = 0x70;
constexpr uint8_t CODE_LEDGE = 0xB0;
constexpr int32_t HALF = 0x8000;

// Samples 1 to 7 and combined codes 8 to 11 of the test being run.
uint8_t g_step_codes[12];

ObjectHead& obj() { return *g_current_object; }
uint8_t facing() { return obj().facing & 7; }
// Replaces the low three bits and keeps the rest of the facing byte. Odd facings run along an axis
// (1 is -z, 3 is +x, 5 is +z, 7 is -x), even ones are diagonals, and f ^ 4 is the opposite way.
void set_facing(uint8_t f) { obj().facing = static_cast<uint8_t>((obj().facing & ~7) | (f & 7)); }
bool is_odd(uint8_t f) { return (f & 1) != 0; }
bool is_exit(uint8_t c) { return (c & 0xF0) == 0xA0; }
bool blocked_or_levels(uint8_t c) { return c == CODE_BLOCKED || c == CODE_LEVELS; }
bool world_map() { return (g_area_flags & AREA_FLAG_WORLD_MAP) != 0; }

bool steep(int32_t x, int32_t z, uint8_t f) {
    const int16_t h = fld_actor_ground_slope(x, z, f);
    // Both conditions must hold, and a value of exactly 64 still counts as walkable.
    return g_slope_flag && h > 64;
}

// The point halfway between two cell coordinates (in cells), 16.16.
int32_t mid(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a + b) * static_cast<uint32_t>(HALF)); }

// Tests the midpoint of two cells. Cells 4 and 5 give 9 * 0x8000 = 0x48000, which is 4.5; passing
// the same cell twice gives that coordinate unchanged, so callers fix one axis that way and halve
// the other.
bool fld_edge_is_steep(int32_t x0, int32_t x1, int32_t z0, int32_t z1, uint8_t f) {
    return steep(mid(x0, x1), mid(z0, z1), f);
}

// The marker actor takes its permission from bit 0 of its parameter; any other object uses the
// current party member's flag, and without a party member the wall stays closed.
bool may_pass_low_wall() {
    if (g_current_object == &g_marker_actor.head) return (g_marker_actor.head.parameter & 1) != 0;
    return g_party_member_current && (g_party_member_current->party_flags & PARTY_ON_RAISED_FLOOR);
}

// b is the cell being left. 0xB0 to 0xB5 let go in the one facing equal to their low digit, so
// 0xB3 is a ledge just for facing 3; 0xB8 serves facings 3 and 5.
bool leaves_ledge(uint8_t b, uint8_t f) {
    if ((b & 0xF0) != 0xB0) return false;
    const uint8_t n = b & 0x0F;
    return (n < 6 && n == f) || (n == 8 && (f == 3 || f == 5));
}

// Index 0 ends a list, which is why samples are numbered from 1 and slot 0 of g_step_codes stays
// unused.
uint8_t count_of(const uint8_t* list, int max) {
    uint8_t n = 0;
    while (n < max && list[n] != 0) n++;
    return n;
}

// Steps 1 to 3 of both combinations; answers 0 to go on.
uint8_t combine_common(uint8_t* c, uint8_t n) {
    // A climb needs exactly two climbing samples. In any other mix the loop below turns a climbing
    // sample into a block.
    if (n == 2 && c[0] == CODE_CLIMB && c[1] == CODE_CLIMB) return CODE_CLIMB;
    bool all_ledge = n > 0;
    for (uint8_t i = 0; i < n; i++) {
        if (c[i] == CODE_CLIMB) c[i] = PAIR_BLOCKED;
        if (c[i] == PAIR_BLOCKED) return CODE_BLOCKED;
        if (c[i] != CODE_LEDGE) all_ledge = false;
    }
    // A ledge counts only when all samples agree. A ledge beside open ground answers 0, and the
    // caller's remaining rules decide.
    return all_ledge ? CODE_LEDGE : 0;
}

// Comparing the first raised sample with the later ones is enough: if they all equal it, they
// equal each other. Samples 0x20, 0, 0x21 give CODE_LEVELS, while 0x20 beside plain ground gives
// 0.
uint8_t raised_floor_rule(const uint8_t* c, uint8_t n) {
    for (uint8_t i = 0; i < n; i++) {
        if ((c[i] & 0xF0) != 0x20) continue;
        for (uint8_t j = i + 1; j < n; j++)
            if ((c[j] & 0xF0) == 0x20 && c[j] != c[i]) return CODE_LEVELS;
        break;
    }
    return 0;
}

}  // namespace

// Cell a is the one entered and cell b the one left. The result depends on the current object's
// position, size, slot and facing as well as on the two cells, so it holds only until one of these
// changes.
uint8_t fld_step_pair_code(int32_t xa, int32_t za, int32_t xb, int32_t zb) {
    const ObjectHead& o = obj();
    const uint8_t a = fld_read_attr_grid(static_cast<int16_t>(xa), static_cast<int16_t>(za));
    const uint8_t b = fld_read_attr_grid(static_cast<int16_t>(xb), static_cast<int16_t>(zb));
    const uint8_t f = facing();
    const bool fx = (o.x & 0xFFFF) != 0, fz = (o.z & 0xFFFF) != 0;
    // The slope is read at the midpoint of the crossing on an axis where a size 0 actor stands on
    // a whole coordinate, or where a larger one stands between two. At x 4.0 a small actor
    // entering cell 5 from 4 is tested at 4.5.
    const bool mid_x = o.size == 0 ? !fx : fx, mid_z = o.size == 0 ? !fz : fz;
    const int32_t px = mid_x ? mid(xa, xb) : fld_cell_position(xa);
    const int32_t pz = mid_z ? mid(za, zb) : fld_cell_position(za);
    const bool is_steep = steep(px, pz, f);
    const bool leader = o.slot == 0;
    switch (a & 0xF0) {
    case 0x80:
        // Only slot 0 may enter these cells; for it they follow the ordinary ground rules below.
        if (!leader) return PAIR_BLOCKED;
        [[fallthrough]];
    case 0x00: case 0x60: case 0x90: case 0xB0: case 0xC0: case 0xD0: case 0xE0:
        // The ledge test comes before the slope test, otherwise a steep drop off a ledge would
        // read as a wall.
        if (leaves_ledge(b, f)) return CODE_LEDGE;
        return is_steep ? PAIR_BLOCKED : a;
    case 0x10: return a == 0x11 && may_pass_low_wall() ? 0 : PAIR_BLOCKED;
    case 0x20:
        if (is_steep) return PAIR_BLOCKED;
        // The mask keeps the 0x20 group and the level in bit 0. A raised floor may be entered from
        // any other kind of cell, but between raised cells the level must match: 0x22 from 0x20
        // gives 0x20, 0x21 from 0x20 is blocked.
        if ((b & 0xF0) != 0x20) return a & 0xF1;
        return (b & 0xF1) != (a & 0xF1) ? PAIR_BLOCKED : a & 0xF1;
    case 0x30: case 0x40: case 0x50: return a == 0x52 && !is_steep ? 0 : PAIR_BLOCKED;
    case 0x70:
        // Climbing needs a climbing cell on both sides and a steep slope between them. On a gentle
        // slope the cell is plain ground.
        if (b == 0x70 && is_steep) return CODE_CLIMB;
        return is_steep ? PAIR_BLOCKED : 0;
    case 0xA0:
        // Exit codes survive only when stepping off a 0xC0 cell, and there the slope is not
        // consulted. From elsewhere 0xA2 and 0xA3 are walls and the other 0xA0 codes are plain
        // ground.
        if (b == 0xC0) {
            if (world_map() && (a == 0xA0 || a == 0xAE)) return 0;
            // This stands before the leader test, so followers also get 0xA1 here, while other
            // exits are blocked for them.
            if (a == 0xAF) return 0xA1;
            return leader ? a : PAIR_BLOCKED;
        }
        if (a == 0xA2 || a == 0xA3) return PAIR_BLOCKED;
        return is_steep ? PAIR_BLOCKED : 0;
    default: return PAIR_BLOCKED;
    }
}

// Up to three samples by index (0 ends the list).
uint8_t fld_combine_step_codes(uint8_t i, uint8_t j, uint8_t k) {
    // The values are copied because combine_common overwrites climbing entries; g_step_codes must
    // keep the raw samples for later combinations and side steps.
    const uint8_t idx[3] = {i, j, k};
    uint8_t c[3];
    const uint8_t n = count_of(idx, 3);
    for (uint8_t m = 0; m < n; m++) c[m] = g_step_codes[idx[m]];
    if (const uint8_t r = combine_common(c, n)) return r;
    const bool even = !is_odd(facing());
    // An exit seen by one sample alone is returned if it survives the loop. With three samples a
    // surviving exit is not reported; the diagonal step finds it through its single-axis codes
    // instead.
    if (n == 1 || n == 3) {
        for (uint8_t m = 0; m < n; m++)
            if (c[m] == 0xA0 || c[m] == 0xA3 || (c[m] == 0xA2 && even)) return CODE_BLOCKED;
        if (n == 1) return is_exit(c[0]) ? c[0] : 0;
    }
    // With two samples both must be exits. Two 0xA2 need an axis facing, two 0xA3 stay 0xA3, and
    // any other pair becomes 0xA1, so 0xA0 with 0xA0 opens although 0xA0 alone blocks.
    if (n == 2 && (is_exit(c[0]) || is_exit(c[1]))) {
        if (c[0] == 0xA2 && c[1] == 0xA2) return even ? CODE_BLOCKED : 0xA2;
        if (c[0] == 0xA3 && c[1] == 0xA3) return 0xA3;
        if (is_exit(c[0]) && is_exit(c[1])) return 0xA1;
        return CODE_BLOCKED;
    }
    return raised_floor_rule(c, n);
}

// The larger actor's version, with stricter exit rules: exits must agree across the whole front,
// and a count other than two or three blocks on any exit.
uint8_t fld_combine_step_codes5(uint8_t i, uint8_t j, uint8_t k, uint8_t l, uint8_t m) {
    const uint8_t idx[5] = {i, j, k, l, m};
    uint8_t c[5];
    const uint8_t n = count_of(idx, 5);
    for (uint8_t q = 0; q < n; q++) c[q] = g_step_codes[idx[q]];
    if (const uint8_t r = combine_common(c, n)) return r;
    const bool even = !is_odd(facing());
    bool any_exit = false;
    for (uint8_t q = 0; q < n; q++) any_exit = any_exit || is_exit(c[q]);
    if (n == 2) {
        for (uint8_t q = 0; q < 2; q++) {
            if (c[q] == 0xA0 || (c[q] == 0xA2 && even)) return CODE_BLOCKED;
            if (c[q] == 0xA3 && c[1 - q] != 0xA3) return CODE_BLOCKED;
        }
        if (any_exit) return c[0] == c[1] ? c[0] : CODE_BLOCKED;
    } else if (n == 3) {
        for (uint8_t q = 0; q < 3; q++)
            if (c[q] == 0xA3 || (c[q] == 0xA2 && even)) return CODE_BLOCKED;
        if (any_exit) {
            // The outer samples may be 0xA0 around a middle 0xA1, so the order of the list
            // matters. 0xA0, 0xA1, 0xA0 gives 0xA1, but three times 0xA0 is blocked because the
            // middle one is not converted.
            const uint8_t a = c[0] == 0xA0 ? 0xA1 : c[0], b = c[2] == 0xA0 ? 0xA1 : c[2];
            return a == c[1] && b == c[1] ? c[1] : CODE_BLOCKED;
        }
    } else if (any_exit) {
        return CODE_BLOCKED;
    }
    return raised_floor_rule(c, n);
}

uint8_t fld_step_exit_kind(uint8_t code) {
    const uint8_t n = code & 0x0F;
    if (n == 1 || n == 15) return STEP_DOOR_EXIT;
    if (n == 2) return STEP_EDGE_EXIT;
    return STEP_WALL_EXIT;
}

// Reduces a diagonal to one of its axes: a and b become c, the other two diagonals its opposite.
// With (4, 6, 5) the z part is kept, so 4 turns to 5 and 2 to 1; with (2, 4, 3) the x part is
// kept. Axis facings are left alone, so the first turn wins when calls are chained.
void fld_turn_to_axis(uint8_t a, uint8_t b, uint8_t c) {
    const uint8_t f = facing();
    if (is_odd(f)) return;
    set_facing(f == a || f == b ? c : c ^ 4);
}

// True means both sides hold the value. False covers both a turn made for one side and no match at
// all, so callers that care must read the facing again.
bool fld_side_step(uint8_t i, uint8_t j, uint8_t f, uint8_t value) {
    const bool si = g_step_codes[i] == value, sj = g_step_codes[j] == value;
    if (si && sj) return true;
    if (si) set_facing(f);
    else if (sj) set_facing(f ^ 4);
    return false;
}

static void sample(int n, int32_t xa, int32_t za, int32_t xb, int32_t zb) {
    g_step_codes[n] = fld_step_pair_code(xa, za, xb, zb);
}

// Sample 1 is the cell in the facing, 2 its z part and 3 its x part. Samples 4 and 5 repeat 2 and
// 3 one column or row further, for an actor standing between two cells. At x 4.5 facing 1, samples
// 2 and 4 cover columns 4 and 5.
void fld_sample_step_cells(int32_t cx, int32_t cz, int32_t dx, int32_t dz) {
    sample(1, cx + dx, cz + dz, cx, cz);
    sample(2, cx, cz + dz, cx, cz);
    sample(3, cx + dx, cz, cx, cz);
    sample(4, cx + 1, cz + dz, cx + 1, cz);
    sample(5, cx + dx, cz + 1, cx, cz + 1);
}

// Samples 2, 3 and 6 cross along x in rows cz, cz + 1 and cz - 1; 4, 5 and 7 cross along z in the
// matching columns. Two of a group cover an actor between cells on the other axis, three cover one
// on a whole coordinate.
void fld_sample_step_cells_large(int32_t cx, int32_t cz, int32_t x1, int32_t z1, int32_t x2, int32_t z2) {
    sample(1, x1, z1, x2, z2);
    sample(2, x1, cz, x2, cz);
    sample(3, x1, cz + 1, x2, cz + 1);
    sample(4, cx, z1, cx, z2);
    sample(5, cx + 1, z1, cx + 1, z2);
    sample(6, x1, cz - 1, x2, cz - 1);
    sample(7, cx - 1, z1, cx - 1, z2);
}

// A wall turns the actor away from its side and an exit turns it toward it, hence the two opposite
// facings. With (2, 4, 3, 7), a wall on sample 2 and an exit on sample 4 both lead to facing 3.
static uint8_t side_steps_blocked(uint8_t i, uint8_t j, uint8_t wall_facing, uint8_t exit_facing) {
    const uint8_t values[6] = {PAIR_BLOCKED, CODE_CLIMB, 0xA0, 0xA1, 0xA2, 0xA3};
    for (int v = 0; v < 6; v++)
        if (fld_side_step(i, j, v < 2 ? wall_facing : exit_facing, values[v])) return true;
    return false;
}

// The diagonal corner: both axis codes blocked stops, one turns along the other axis, neither
// turns the facing by one. Answers true when the step is blocked.
static bool fld_step_corner_block(uint8_t c8, uint8_t c9, uint8_t c10) {
    if (!blocked_or_levels(c8)) return false;
    // c9 belongs to the z part of the step and c10 to the x part, so a blocked z leaves x and the
    // other way round. The facing may have changed even when the answer is false.
    const bool b9 = blocked_or_levels(c9), b10 = blocked_or_levels(c10);
    if (b9 && b10) return true;
    if (b9) fld_turn_to_axis(2, 4, 3);
    else if (b10) fld_turn_to_axis(4, 6, 5);
    else set_facing(static_cast<uint8_t>(facing() + 1));
    return false;
}

// Exit rules of a diagonal step; 0 when no exit applies.
static uint8_t diagonal_exit(uint8_t first, uint8_t c9, uint8_t c10) {
    // The corner rule may already have turned the actor onto an axis, so the current facing is
    // read here and the original comes in as first.
    const uint8_t f = facing();
    if (is_exit(c9) && (f == 1 || f == 5)) return fld_step_exit_kind(c9);
    if (is_exit(c10) && (f == 3 || f == 7)) return fld_step_exit_kind(c10);
    if (is_exit(c9)) {
        // The starting diagonal is restored because fld_turn_to_axis ignores axis facings. With
        // first 2 and the actor already turned to 3, an exit on c9 still ends in facing 1.
        set_facing(first);
        fld_turn_to_axis(4, 6, 5);
        return fld_step_exit_kind(c9);
    }
    if (is_exit(c10)) {
        set_facing(first);
        fld_turn_to_axis(2, 4, 3);
        return fld_step_exit_kind(c10);
    }
    return 0;
}

static uint8_t fld_step_test_small() {
    const ObjectHead& o = obj();
    const bool fx = (o.x & 0xFFFF) != 0, fz = (o.z & 0xFFFF) != 0;
    // Between cells on both axes a small actor already touches every cell its half step can reach,
    // so nothing is sampled.
    if ((g_player_flags & PLAYER_NO_TERRAIN) || (fx && fz)) return STEP_FREE;
    const uint8_t f = facing();
    const int32_t cx = o.x >> 16, cz = o.z >> 16;
    const int32_t dx = g_facing_cell_offsets[f][0], dz = g_facing_cell_offsets[f][1];
    fld_sample_step_cells(cx, cz, dx, dz);

    if (is_odd(f)) {
        if (!fx && !fz) {
            const uint8_t c = fld_combine_step_codes(1, 0, 0);
            if (c == CODE_LEDGE) return STEP_LEDGE;
            if (c == CODE_BLOCKED) return STEP_BLOCKED;
            if (is_exit(c)) return fld_step_exit_kind(c);
            return STEP_FREE_CHECK;
        }
        if (fx) {
            // From x 4.5 a half step ends at 4.0 or 5.0, and columns 4 and 5 are both already
            // occupied, so there is no new crossing to test.
            if (f == 3 || f == 7) return STEP_FREE_CHECK;
            const uint8_t c = fld_combine_step_codes(2, 4, 0);
            if (c == CODE_LEDGE) return STEP_LEDGE;
            if (c == CODE_CLIMB) return STEP_CLIMB;
            if (c == CODE_LEVELS) return STEP_BLOCKED;
            // One blocked side only turns the actor sideways along the obstacle; it stops when
            // both samples hold the same blocking value.
            if (c == CODE_BLOCKED) return side_steps_blocked(2, 4, 3, 7) ? STEP_BLOCKED : STEP_FREE;
            if (is_exit(c)) return fld_step_exit_kind(c);
            if (steep(fld_cell_position(cx, HALF), fld_cell_position(cz + dz), 1)) {
                set_facing(7);
                return STEP_FREE;
            }
            return STEP_FREE_CHECK;
        }
        if (f == 1 || f == 5) return STEP_FREE_CHECK;
        const uint8_t c = fld_combine_step_codes(3, 5, 0);
        if (c == CODE_LEDGE) return STEP_LEDGE;
        if (c == CODE_CLIMB) return STEP_CLIMB;
        if (c == CODE_LEVELS) return STEP_BLOCKED;
        if (c == CODE_BLOCKED) return side_steps_blocked(3, 5, 5, 1) ? STEP_BLOCKED : STEP_FREE_CHECK;
        if (is_exit(c)) return fld_step_exit_kind(c);
        if (steep(fld_cell_position(cx + dx), fld_cell_position(cz, HALF), 1)) {
            set_facing(1);
            return STEP_FREE;
        }
        return STEP_FREE_CHECK;
    }

    if (!fx && !fz) {
        // All three are combined before anything turns the facing, since the combination rules for
        // 0xA2 differ between diagonal and axis facings.
        const uint8_t c8 = fld_combine_step_codes(1, 2, 3), c9 = fld_combine_step_codes(2, 0, 0),
                      c10 = fld_combine_step_codes(3, 0, 0);
        if (c8 == CODE_LEDGE) return STEP_LEDGE;
        if (fld_step_corner_block(c8, c9, c10)) return STEP_BLOCKED;
        if (!world_map())
            if (const uint8_t e = diagonal_exit(f, c9, c10)) return e;
        // A turn by the corner rule settles the direction, and the slope turns below are meant for
        // a remaining diagonal.
        if (is_odd(facing())) return STEP_FREE_CHECK;
        if (steep(mid(cx, cx + dx), fld_cell_position(cz + dz), 3)) {
            fld_turn_to_axis(4, 6, 5);
            return STEP_FREE;
        }
        if (steep(fld_cell_position(cx + dx), mid(cz, cz + dz), 1)) {
            fld_turn_to_axis(2, 4, 3);
            return STEP_FREE;
        }
        return STEP_FREE_CHECK;
    }
    if (fx) {
        // Only the z part enters new cells here. At x 4.5, z 7 with facing 2 the samples are cells
        // (4, 6) and (5, 6); if they are blocked the actor turns to 3 and goes on along x, while a
        // climb or exit turns it along z.
        const uint8_t c = fld_combine_step_codes(2, 4, 0);
        if (c == CODE_CLIMB) {
            fld_turn_to_axis(4, 6, 5);
            return STEP_CLIMB;
        }
        if (blocked_or_levels(c)) fld_turn_to_axis(2, 4, 3);
        if (is_exit(c)) {
            if (!is_odd(facing())) fld_turn_to_axis(4, 6, 5);
            return fld_step_exit_kind(c);
        }
        return STEP_FREE_CHECK;
    }
    const uint8_t c = fld_combine_step_codes(3, 5, 0);
    if (c == CODE_CLIMB) {
        fld_turn_to_axis(2, 4, 3);
        return STEP_CLIMB;
    }
    if (c == CODE_LEDGE) return STEP_LEDGE;
    if (blocked_or_levels(c)) fld_turn_to_axis(4, 6, 5);
    if (is_exit(c)) {
        if (!is_odd(facing())) fld_turn_to_axis(2, 4, 3);
        return fld_step_exit_kind(c);
    }
    return STEP_FREE_CHECK;
}

static void fld_slope_corner_turns(int32_t cx, int32_t cz, int32_t x1, int32_t z1) {
    // The starting facing picks which half edges are tested, while each test reads the live
    // facing, so the first steep edge decides. Steep edges on the x side leave the z part, those
    // on the z side leave the x part.
    const uint8_t f = facing();
    if (!is_odd(facing()) && fld_edge_is_steep(x1, x1, cz, cz + 1, 1)) fld_turn_to_axis(4, 6, 5);
    if (!is_odd(facing())) {
        const bool hit = f == 0 || f == 2 ? fld_edge_is_steep(x1, x1, cz, z1, 1) : fld_edge_is_steep(x1, x1, z1, cz + 1, 1);
        if (hit) fld_turn_to_axis(4, 6, 5);
    }
    if (!is_odd(facing()) && fld_edge_is_steep(cx, cx + 1, z1, z1, 3)) fld_turn_to_axis(2, 4, 3);
    if (!is_odd(facing())) {
        const bool hit = f == 0 || f == 6 ? fld_edge_is_steep(cx, x1, z1, z1, 3) : fld_edge_is_steep(cx + 1, x1, z1, z1, 3);
        if (hit) fld_turn_to_axis(2, 4, 3);
    }
}

// A two-cell actor stepping along one axis while straddling on the other: the leading edge,
// with wall and edge-exit side steps.
static uint8_t large_axis_straddle(uint8_t lead, uint8_t side_a, uint8_t side_b, uint8_t turn_to,
                                   uint8_t edge_exit_turn) {
    // The lead sample goes in the middle, as the three-sample exit rule expects. The results are
    // stored in slots 8 to 11 because fld_side_step takes indices into g_step_codes, not values.
    g_step_codes[8] = fld_combine_step_codes5(side_a, lead, side_b, 0, 0);
    g_step_codes[9] = fld_combine_step_codes(side_a, 0, 0);
    g_step_codes[10] = fld_combine_step_codes(side_b, 0, 0);
    g_step_codes[11] = fld_combine_step_codes(lead, 0, 0);
    const uint8_t c8 = g_step_codes[8], c11 = g_step_codes[11];
    if (c8 == CODE_LEDGE) return STEP_LEDGE;
    if (c8 == CODE_CLIMB) return STEP_CLIMB;
    const bool lead_levels = (g_step_codes[lead] & 0xF0) == 0x20;
    // With the lead itself on a raised floor, a level mismatch cannot be avoided by sidestepping.
    if (c8 == CODE_LEVELS && lead_levels) return STEP_BLOCKED;
    if (c8 == CODE_BLOCKED || c8 == CODE_LEVELS) {
        if (c11 == CODE_BLOCKED) return STEP_BLOCKED;
        if (fld_side_step(9, 10, turn_to, CODE_BLOCKED)) return STEP_BLOCKED;
        // Edge exits on one side normally push the actor away, but when the lead is also 0xA2 the
        // turn goes toward that side, lining the actor up with the exit.
        if (fld_side_step(9, 10, c11 == 0xA2 ? edge_exit_turn : turn_to, 0xA2)) return STEP_BLOCKED;
    }
    if (is_exit(c8)) return fld_step_exit_kind(c8);
    return 0xFF;  // go on with the edge slopes
}

static uint8_t fld_step_test_large() {
    const ObjectHead& o = obj();
    const bool fx = (o.x & 0xFFFF) != 0, fz = (o.z & 0xFFFF) != 0;
    // The reverse of the small test: on whole coordinates a larger actor already overlaps the
    // cells on both sides, so its half step enters nothing new.
    if ((g_player_flags & PLAYER_NO_TERRAIN) || (!fx && !fz)) return STEP_FREE;
    const uint8_t f = facing();
    const int32_t cx = o.x >> 16, cz = o.z >> 16;
    const int32_t dx = g_facing_cell_offsets[f][0], dz = g_facing_cell_offsets[f][1];
    // The actor spans cx and cx + 1, so toward +x it enters cx + 2 from cx + 1, and toward -x it
    // enters cx - 1 from cx. Without movement on an axis both cells are the same.
    const int32_t x1 = cx + (dx == 1 ? 2 : dx), z1 = cz + (dz == 1 ? 2 : dz);
    const int32_t x2 = cx + (dx == 1 ? 1 : 0), z2 = cz + (dz == 1 ? 1 : 0);
    fld_sample_step_cells_large(cx, cz, x1, z1, x2, z2);

    if (is_odd(f)) {
        if (fx && fz) {
            const bool along_x = f == 3 || f == 7;
            // Between cells on both axes the front is exactly two cells wide, and a block or a
            // steep edge stops the step without a sidestep.
            const uint8_t c = along_x ? fld_combine_step_codes5(2, 3, 0, 0, 0) : fld_combine_step_codes5(4, 5, 0, 0, 0);
            if (c == CODE_LEDGE) return STEP_LEDGE;
            if (c == CODE_CLIMB) return STEP_CLIMB;
            if (blocked_or_levels(c)) return STEP_BLOCKED;
            if (is_exit(c)) return fld_step_exit_kind(c);
            const bool edge = along_x ? fld_edge_is_steep(x1, x1, cz, cz + 1, 1) : fld_edge_is_steep(cx, cx + 1, z1, z1, 3);
            return edge ? STEP_BLOCKED : STEP_FREE_CHECK;
        }
        if (fx) {
            if (f == 1 || f == 5) return STEP_FREE_CHECK;
            const uint8_t r = large_axis_straddle(2, 3, 6, 1, 5);
            // 0xFF means no answer yet. The facing may already have been turned, and a steep edge
            // below can still replace that turn.
            if (r != 0xFF) return r;
            if (fld_edge_is_steep(x1, x1, cz, cz + 1, 1)) {
                set_facing(1);
                return STEP_FREE;
            }
            if (fld_edge_is_steep(x1, x1, cz, cz - 1, 1)) {
                set_facing(5);
                return STEP_FREE;
            }
            return STEP_FREE_CHECK;
        }
        if (f == 3 || f == 7) return STEP_FREE_CHECK;
        const uint8_t r = large_axis_straddle(4, 5, 7, 7, 3);
        if (r != 0xFF) return r;
        if (fld_edge_is_steep(cx, cx + 1, z1, z1, 3)) {
            set_facing(7);
            return STEP_FREE;
        }
        if (fld_edge_is_steep(cx, cx - 1, z1, z1, 3)) {
            set_facing(3);
            return STEP_FREE;
        }
        return STEP_FREE_CHECK;
    }

    if (fx && fz) {
        const uint8_t c8 = fld_combine_step_codes5(1, 2, 3, 4, 5), c9 = fld_combine_step_codes5(4, 5, 0, 0, 0),
                      c10 = fld_combine_step_codes5(2, 3, 0, 0, 0);
        if (c8 == CODE_LEDGE) return STEP_LEDGE;
        // Climbs are looked for in the two-sample codes because the five-sample combination cannot
        // answer CODE_CLIMB.
        if (c9 == CODE_CLIMB) {
            fld_turn_to_axis(4, 6, 5);
            return STEP_CLIMB;
        }
        if (c10 == CODE_CLIMB) {
            fld_turn_to_axis(2, 4, 3);
            return STEP_CLIMB;
        }
        if (fld_step_corner_block(c8, c9, c10)) return STEP_BLOCKED;
        if (const uint8_t e = diagonal_exit(f, c9, c10)) return e;
        fld_slope_corner_turns(cx, cz, x1, z1);
        return STEP_FREE_CHECK;
    }
    if (fx) {
        // Row cz stands in the middle, between its two neighbours. Only the x part enters new
        // cells, so a block leaves the z part and an exit turns the actor along x.
        const uint8_t c = fld_combine_step_codes5(3, 2, 6, 0, 0);
        if (c == CODE_LEDGE) return STEP_LEDGE;
        if (blocked_or_levels(c)) fld_turn_to_axis(4, 6, 5);
        if (is_exit(c)) {
            if (!is_odd(facing())) fld_turn_to_axis(2, 4, 3);
            return fld_step_exit_kind(c);
        }
        if (!is_odd(facing()) && fld_edge_is_steep(x1, x1, cz, cz + 1, 1)) fld_turn_to_axis(4, 6, 5);
        if (!is_odd(facing()) && fld_edge_is_steep(x1, x1, cz, cz - 1, 1)) fld_turn_to_axis(4, 6, 5);
        return STEP_FREE_CHECK;
    }
    const uint8_t c = fld_combine_step_codes5(5, 4, 7, 0, 0);
    if (c == CODE_LEDGE) return STEP_LEDGE;
    if (blocked_or_levels(c)) fld_turn_to_axis(2, 4, 3);
    if (is_exit(c)) {
        if (!is_odd(facing())) fld_turn_to_axis(4, 6, 5);
        return fld_step_exit_kind(c);
    }
    if (!is_odd(facing()) && fld_edge_is_steep(cx, cx + 1, z1, z1, 3)) fld_turn_to_axis(2, 4, 3);
    if (!is_odd(facing()) && fld_edge_is_steep(cx, cx - 1, z1, z1, 3)) fld_turn_to_axis(2, 4, 3);
    return STEP_FREE_CHECK;
}

// Besides the answer, the test may leave a new facing on the current object, so the caller must
// take the direction of the step after this call.
uint8_t fld_party_step_test() { return obj().size == 0 ? fld_step_test_small() : fld_step_test_large(); }
