// Setting up a random battle on the field map around the party.
#include "field/party/encounter_setup.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/media/camera.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/objects/object_head.h"
#include "field/objects/object_queries.h"
#include "field/party/party.h"
#include "platform/geometry.h"
#include "platform/random.h"

// Turns the party's surroundings into a battle: it rolls enemy slots, finds free spots for party
// and enemies around a centre, and checks them through the battle camera.
// fld_setup_random_encounter runs the steps in order, and each relies on what the last one left in
// the globals and s_placing: the centre, the member spots and the used slots. Members are placed
// first, because enemies are later kept only if some member can reach them. Failing to place a
// member, or one off screen, fails the set-up, whereas an enemy that does not fit is merely
// dropped. Positions are fixed point with 16 fraction bits per cell, mostly on half-cell steps.
BattleSpot g_battle_party_spots[3];
int32_t g_battle_centre_x;
int32_t g_battle_centre_z;
uint8_t g_encounter_rotation;
int32_t g_battle_height;

namespace {

constexpr int32_t CELL = 0x10000;
constexpr int32_t HALF = 0x8000;
constexpr int32_t ENEMY_SHIFT = 5 * CELL;  // the enemies stand this far out along x before rotation
constexpr int32_t MEMBER_SCREEN_HEIGHT = 32;

// Chance of each encounter slot, in sixteenths.
const uint8_t k_slot_chances[8] = {16, 16, 16, 10, 8, 6, 4, 2};

// Party offsets in half cells, by row (members - 1)² + formation and member place.
constexpr int BATTLE_PARTY_ROWS = BATTLE_PARTY_OFFSET_ROWS;
// One member uses row 0, two start at row 1 and three at row 4. Three members in formation 2
// therefore use row 6 and stand at 0, 1.5 and -1.5 cells along z before rotation.
const int8_t k_battle_party_offsets[BATTLE_PARTY_ROWS][3][2] = {
    {{0, 0}, {0, 0}, {0, 0}},    {{0, 2}, {0, -2}, {0, 0}},   {{-2, 0}, {2, 0}, {0, 0}},
    {{-2, 2}, {-2, -2}, {0, 0}}, {{-2, 2}, {-2, -2}, {2, 0}}, {{-2, 0}, {2, 2}, {2, -2}},
    {{0, 0}, {0, 3}, {0, -3}},   {{-3, 3}, {0, 0}, {3, -3}},  {{0, 3}, {0, -3}, {2, 0}},
};

// Enemy base offsets in half cells: for N rolled slots the k-th placed enemy takes entry
// (N - 1) x N / 2 + k.
const int8_t g_battle_enemy_offsets[36][2] = {
    {6, 0},                                                               // N = 1
    {4, 3},  {4, -3},                                                     // N = 2
    {6, 0},  {2, 6},  {2, -6},                                            // N = 3
    {8, 3},  {8, -3}, {2, 6},  {2, -6},                                   // N = 4
    {2, 0},  {2, 6},  {2, -6}, {8, 3},  {8, -3},                          // N = 5
    {2, 0},  {2, 8},  {2, -8}, {8, 0},  {8, 6},  {8, -6},                 // N = 6
    {1, 3},  {1, -3}, {1, 9},  {1, -9}, {7, 0},  {7, 6},  {7, -6},        // N = 7
    {1, 3},  {1, -3}, {1, 9},  {1, -9}, {7, 3},  {7, -3}, {7, 9}, {7, -9},  // N = 8
};

// Centre shifts in cells, tried when a large member leads the order; the last is no shift.
const int8_t k_centre_shifts[6][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0, 0}};

// Where the battle view looks, from the battle centre, by rotation (cells).
const int8_t k_battle_look_offsets[4][2] = {{4, 0}, {0, 4}, {-4, 0}, {0, -4}};

// Search offsets ordered from the middle outwards, so the first fit lies in the innermost ring
// that has one. Entry 0 stays (0, 0), and rings 1 to 3 add 8, 16 and 24 points, 49 in all. Each
// ring starts at its (-r, -r) corner and walks once round the square without repeating a corner.
struct Spiral {
    int8_t at[PLACEMENT_SPIRAL_COUNT][2] = {};
    constexpr Spiral() {
        int n = 1;
        for (int r = 1; r <= 3; r++) {
            auto put = [&](int x, int z) {
                at[n][0] = static_cast<int8_t>(x);
                at[n][1] = static_cast<int8_t>(z);
                n++;
            };
            put(-r, -r);
            for (int x = -r + 1; x <= r; x++) put(x, -r);
            for (int z = -r + 1; z <= r; z++) put(r, z);
            for (int x = r - 1; x >= -r; x--) put(x, r);
            for (int z = r - 1; z >= -r + 1; z--) put(-r, z);
        }
    }
};
constexpr Spiral k_spiral;

// Working state of one set-up.
struct MemberPlacing {
    // Tells which entries of g_battle_party_spots belong to this set-up; the others may hold spots
    // from an earlier one.
    uint8_t placed[3];
    uint8_t large[3];
    // Member places in the order they are tried, large members first.
    uint8_t order[3];
    uint8_t members;
    uint8_t enemies;
};
MemberPlacing s_placing;
ObjectHead s_scratch;  // only its height is read, by the actor query

int32_t sign(int32_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// One turn maps (a, b) to (b, -a), so (2, 1) becomes (1, -2). Only the low two bits of n count, so
// four turns equal none.
void quarter_turns(int32_t& a, int32_t& b, int n) {
    for (int i = 0; i < (n & 3); i++) {
        const int32_t t = a;
        a = b;
        b = -t;
    }
}

EncounterGroup group_row(uint8_t group) {
    EncounterGroup g;
    std::memcpy(&g, g_data_image + DATA_ENEMY_GROUPS + group * sizeof(EncounterGroup), sizeof g);
    return g;
}

// The area's enemy records, read in place (ids past the eight are none).
const EnemyData* enemy_data(uint8_t id) {
    if (id >= ENEMY_DATA_COUNT) return nullptr;
    return reinterpret_cast<const EnemyData*>(g_data_image + DATA_ENEMY_DATA + id * sizeof(EnemyData));
}

uint8_t enemy_size(const EncounterSlot& s) {
    const EnemyData* d = enemy_data(s.enemy_data);
    return d ? d->footprint : 0;
}

// Slots store positions unsigned; the cast back to signed makes the later shift to cells keep the
// sign.
int32_t slot_x(const EncounterSlot& s) { return static_cast<int32_t>(s.x); }
int32_t slot_z(const EncounterSlot& s) { return static_cast<int32_t>(s.z); }

uint8_t count_slots() {
    uint8_t n = 0;
    for (const EncounterSlot& s : g_encounter_slots) n += s.used ? 1 : 0;
    return n;
}

bool connected_to_centre(int32_t x, int32_t z) {
    return fld_cells_connected(g_battle_centre_x >> 16, g_battle_centre_z >> 16, x >> 16, z >> 16);
}

// Apart from every other placed member and reachable from the centre.
bool member_spot_clear(uint8_t m, int32_t x, int32_t z) {
    for (uint8_t j = 0; j < 3; j++) {
        // Members not yet placed are skipped, because their spots are not from this set-up.
        if (j == m || !s_placing.placed[j]) continue;
        if (!fld_spots_apart(x, z, s_placing.large[m], g_battle_party_spots[j].x, g_battle_party_spots[j].z,
                             s_placing.large[j]))
            return false;
    }
    return connected_to_centre(x, z);
}

bool member_spot_free(uint8_t m, int32_t x, int32_t z) {
    // The height must be written before the actor query, which reads it through g_current_object;
    // fld_setup_random_encounter points that at s_scratch.
    s_scratch.height = static_cast<int32_t>(fld_ground_height(x, z)) << 16;
    return fld_spot_fits(x, z, s_placing.large[m]) && fld_find_actor_at_point(x, z, s_placing.large[m]) == ACTOR_NONE;
}

}  // namespace

const int8_t (&g_placement_spiral)[PLACEMENT_SPIRAL_COUNT][2] = k_spiral.at;
const int8_t (&g_battle_party_offsets)[BATTLE_PARTY_OFFSET_ROWS][3][2] = k_battle_party_offsets;

uint8_t fld_placement_grid_value(int32_t cx, int32_t cz) {
    // Outside the map the value is 0, too low for fld_spot_fits at any size.
    if (cx < 0 || cz < 0 || cx >= g_map_info.width || cz >= g_map_info.depth) return 0;
    const uint32_t index = static_cast<uint32_t>(cz) * g_map_info.width + static_cast<uint32_t>(cx);
    const uint8_t b = g_data_image[DATA_PLACEMENT_GRID + index / 2];
    // Two cells share a byte, the even index in the high half. On a map 5 wide, cell (2, 1) has
    // index 7 and is the low half of byte 3.
    return (index & 1) ? b & 15 : b >> 4;
}

bool fld_spots_apart(int32_t x1, int32_t z1, uint8_t s1, int32_t x2, int32_t z2, uint8_t s2) {
    // A size s covers s + 1 cells, so d is the sum of both half widths: sizes 0 and 1 need 1.5
    // cells. Distance on one axis is enough, and footprints that just touch count as apart.
    const int32_t d = (s1 + 1 + s2 + 1) * HALF;
    return std::abs(x1 - x2) >= d || std::abs(z1 - z2) >= d;
}

bool fld_spot_fits(int32_t x, int32_t z, uint8_t size) {
    // Moves from the middle of the footprint to its cell with the lowest x and z, the one whose
    // grid value is tested.
    const int32_t ax = x - size * HALF, az = z - size * HALF;
    const int v = fld_placement_grid_value(ax >> 16, az >> 16);
    const int s4 = 4 * size;
    // Each size has its own band of grid values, four apart. From 4 * size + 5 upwards a footprint
    // fits at any fraction of a cell, and below 4 * size + 1 it does not fit at all; for size 1
    // these limits are 9 and 5.
    if (v >= s4 + 5) return true;
    if (v < s4 + 1) return false;
    const bool off_x = (ax & 0xFFFF) != 0, off_z = (az & 0xFFFF) != 0;
    if (!off_x && !off_z) return v == s4 + 1;
    // A footprint lying across a cell border in x needs the second or fourth value of its band,
    // one across a border in z the third or fourth. Across both borders only the higher values
    // accepted above will do.
    if (off_x && !off_z) return v == s4 + 2 || v == s4 + 4;
    if (!off_x && off_z) return v == s4 + 3 || v == s4 + 4;
    return false;
}

bool fld_cell_step_open(int32_t ax, int32_t az, int32_t bx, int32_t bz) {
    // Puts the cell with the lower x first, or the lower z when x is equal. A grid value describes
    // steps towards higher x and z, so the answer is the same in both directions.
    if (bx < ax || (bx == ax && bz < az)) {
        std::swap(ax, bx);
        std::swap(az, bz);
    }
    const int32_t dx = bx - ax, dz = bz - az;
    if (dx == 0 && dz == 0) return true;
    const uint8_t g = fld_placement_grid_value(ax, az);
    const bool open_x = g == 2 || g >= 4;
    if (dx == 1 && dz == 0) return open_x;
    if (dx == 0 && dz == 1) return g >= 3;
    if (dx == 1 && dz == 1) return g >= 5;
    if (dx == 1 && dz == -1) {
        // A diagonal towards lower z also depends on the neighbour at lower z. A value of 4 or
        // more there is enough; a value of 3 is enough only if the first cell is open along x.
        const uint8_t side = fld_placement_grid_value(ax, bz);
        return side >= 4 || (open_x && side == 3);
    }
    return false;  // not neighbours
}

bool fld_cells_connected(int32_t ax, int32_t az, int32_t bx, int32_t bz) {
    auto attempt = [](int32_t x, int32_t z, int32_t tx, int32_t tz) {
        // The budget is the exact number of single steps, as each step brings the walk closer.
        // Distances over 127 steps count as not connected.
        int32_t budget = std::abs(tx - x) + std::abs(tz - z);
        if (budget > 127) return false;
        for (;;) {
            bool stepped = false;
            if (x != tx && fld_cell_step_open(x, z, x + sign(tx - x), z)) {
                x += sign(tx - x);
                budget--;
                stepped = true;
            }
            if (z != tz && fld_cell_step_open(x, z, x, z + sign(tz - z))) {
                z += sign(tz - z);
                budget--;
                stepped = true;
            }
            if (x == tx && z == tz) return true;
            // The walk never detours: when neither axis can advance, this attempt is over.
            if (!stepped || budget < 0) return false;
        }
    };
    // The walk steps along x first, so the way back can use other cells. From (0, 0) to (1, 1) it
    // passes (1, 0), and in reverse (0, 1).
    return attempt(ax, az, bx, bz) || attempt(bx, bz, ax, az);
}

bool fld_spot_on_screen(int32_t x, int32_t z, uint8_t size, int32_t height) {
    // The corners tested lie a quarter cell from the middle for size 0 and half a cell for size 1,
    // inside the full footprint. They are projected with whatever view is loaded, so
    // fld_set_battle_view must run first.
    const int32_t d = (size + 1) * 0x4000;
    const int32_t corners[4][2] = {{x + d, z + d}, {x + d, z - d}, {x - d, z - d}, {x - d, z + d}};
    float first_y = 0;
    for (int i = 0; i < 4; i++) {
        const int32_t p[3] = {corners[i][0], corners[i][1],
                              static_cast<int32_t>(fld_ground_height(corners[i][0], corners[i][1])) << 16};
        const SVector v = sys_world_to_model(p);
        float screen[2] = {};
        int32_t dq = 0;
        plat_geo_project(&v, screen, &dq);
        // Beyond either edge is off the screen: a negative position is as far out as a large one.
        if (screen[0] < 0 || screen[0] >= 320 || screen[1] < 0 || screen[1] >= 240) return false;
        if (i == 0) first_y = screen[1];
    }
    return static_cast<int32_t>(first_y) - height >= 8;
}

uint8_t fld_pick_encounter_group() {
    // Rolls 1 to 16 and takes the first group whose running weight sum reaches the roll. With
    // weights 8, 4 and 4, a roll of 9 picks group 1. If the weights add up to less than the roll,
    // group 0 is used.
    const int r = (plat_rand() & 15) + 1;
    int sum = 0;
    for (uint8_t g = 0; g < ENEMY_GROUP_ROWS; g++) {
        sum += group_row(g).weight;
        if (sum >= r) return g;
    }
    return 0;
}

uint8_t fld_roll_encounter_slots(uint8_t group) {
    const EncounterGroup row = group_row(group < ENEMY_GROUP_ROWS ? group : 0);
    uint8_t n = 0;
    for (int i = 0; i < ENCOUNTER_SLOT_COUNT; i++) {
        EncounterSlot& s = g_encounter_slots[i];
        // Clears what the previous encounter left in the slot, its position included.
        s = EncounterSlot{};
        s.enemy_data = row.enemy_data[i];
        // Ids past the area's eight records are empty, as the battle's own set-up takes them.
        s.used = s.enemy_data != ENEMY_NONE && enemy_data(s.enemy_data) &&
                 (plat_rand() & 15) + 1 <= k_slot_chances[i];
        n += s.used;
    }
    return n;
}

bool fld_place_battle_member(uint8_t place) {
    const int members = s_placing.members;
    const int row = (members - 1) * (members - 1) + g_party_formation;
    // s_placing.members must be set before this call, since it selects the row; a row past the
    // table is refused before it is read.
    if (place >= 3 || members < 1 || row >= BATTLE_PARTY_ROWS) return false;
    int32_t dx = k_battle_party_offsets[row][place][0] * HALF, dz = k_battle_party_offsets[row][place][1] * HALF;
    // Half a cell per try towards the centre along each axis. The steps are turned together with
    // the offset, so they still point inwards after rotation.
    int32_t sx = HALF * sign(-dx), sz = HALF * sign(-dz);
    // Two quarter turns away from the enemies' rotation. At rotation 0 a table offset of -2 along
    // x becomes one cell towards positive x, the side where the enemies stand.
    const int turns = (2 - g_encounter_rotation) & 3;
    quarter_turns(dx, dz, turns);
    quarter_turns(sx, sz, turns);
    const int r = plat_rand() & 1;
    // Two walks of eight tries, both starting at the table spot, one along x and one along z. The
    // random bit decides which axis goes first.
    for (int p = 0; p < 2; p++) {
        int32_t x = g_battle_centre_x + dx, z = g_battle_centre_z + dz;
        for (int tries = 0; tries < 8; tries++) {
            if (member_spot_clear(place, x, z) && member_spot_free(place, x, z)) {
                g_battle_party_spots[place] = {x, z};
                s_placing.placed[place] = 1;
                return true;
            }
            if (p != r) x += sx;
            else z += sz;
        }
    }
    return false;
}

bool fld_place_battle_party() {
    s_placing.members = static_cast<uint8_t>(fld_count_group_members(1));
    for (uint8_t m = 0; m < 3; m++) {
        s_placing.placed[m] = 0;
        s_placing.large[m] = g_battle_members[m] == 2 || g_battle_members[m] == 6;
        s_placing.order[m] = m;
    }
    bool swapped = false;
    // Sorts the large members to the front by swapping neighbours. Only order changes, so each
    // member keeps its place number and its table offset.
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < 2 - pass; i++)
            if (s_placing.large[s_placing.order[i]] < s_placing.large[s_placing.order[i + 1]]) {
                std::swap(s_placing.order[i], s_placing.order[i + 1]);
                swapped = true;
            }
    // Runs only when sorting moved something; a large member that was already first leaves the
    // centre as it is.
    if (swapped) {
        const int32_t cx = g_battle_centre_x, cz = g_battle_centre_z;
        int32_t x = cx, z = cz;
        for (const auto& shift : k_centre_shifts) {
            x = cx + shift[0] * CELL;
            z = cz + shift[1] * CELL;
            // Stops at the first shifted centre that holds a large member and can be reached from
            // the old one. If none does, the closing zero shift leaves the centre where it was.
            if (fld_spot_fits(x, z, 1) && fld_cells_connected(cx >> 16, cz >> 16, x >> 16, z >> 16)) break;
        }
        g_battle_centre_x = x;
        g_battle_centre_z = z;
    }
    for (const uint8_t m : s_placing.order)
        if (m < s_placing.members && !fld_place_battle_member(m)) return false;
    return true;
}

bool fld_place_battle_enemies() {
    const uint8_t n = count_slots();
    uint8_t placed = 0;
    for (int i = 0; i < ENCOUNTER_SLOT_COUNT; i++) {
        EncounterSlot& s = g_encounter_slots[i];
        if (!s.used) continue;
        // Counts the enemies placed so far, not the slot number, so a dropped slot leaves no gap.
        // With four slots and two placed the entry is 6 + 2 = 8, offset (1, 3) cells, or (6, 3)
        // with the shift.
        const int entry = (n - 1) * n / 2 + placed;
        int32_t bx = g_battle_enemy_offsets[entry][0] * HALF + ENEMY_SHIFT, bz = g_battle_enemy_offsets[entry][1] * HALF;
        quarter_turns(bx, bz, (4 - g_encounter_rotation) & 3);
        const uint8_t size = enemy_size(s);
        bool taken = false;
        for (const auto& off : k_spiral.at) {
            const int32_t x = g_battle_centre_x + bx + off[0] * HALF, z = g_battle_centre_z + bz + off[1] * HALF;
            if (!fld_spot_fits(x, z, size)) continue;
            bool apart = true;
            // Only earlier slots are compared, because later ones have no position yet.
            for (int j = 0; j < i && apart; j++) {
                const EncounterSlot& e = g_encounter_slots[j];
                if (e.used) apart = fld_spots_apart(x, z, size, slot_x(e), slot_z(e), enemy_size(e));
            }
            if (!apart) continue;
            s.x = static_cast<uint32_t>(x);
            s.z = static_cast<uint32_t>(z);
            taken = true;
            break;
        }
        if (taken) placed++;
        else s.used = 0;
    }
    s_placing.enemies = placed;
    return placed > 0;
}

bool fld_drop_unseen_enemies() {
    for (EncounterSlot& s : g_encounter_slots) {
        if (!s.used) continue;
        bool reached = false;
        // The test is a walkable connection, not sight: one member that can reach the enemy is
        // enough to keep it.
        for (uint8_t m = 0; m < s_placing.members && !reached; m++)
            reached = fld_cells_connected(g_battle_party_spots[m].x >> 16, g_battle_party_spots[m].z >> 16,
                                          slot_x(s) >> 16, slot_z(s) >> 16);
        if (!reached) s.used = 0;
    }
    s_placing.enemies = count_slots();
    return s_placing.enemies > 0;
}

void fld_set_battle_view(uint8_t rotation) {
    int32_t sum = 0, n = 0;
    for (const EncounterSlot& s : g_encounter_slots)
        if (s.used) {
            sum += fld_ground_height(slot_x(s), slot_z(s));
            n++;
        }
    for (uint8_t m = 0; m < s_placing.members; m++) {
        sum += fld_ground_height(g_battle_party_spots[m].x, g_battle_party_spots[m].z);
        n++;
    }
    // Average ground height under all fighters, rounded down to a multiple of 32, so 75 becomes
    // 64. With nobody placed it is 0.
    g_battle_height = (n ? sum / n : 0) & ~31;
    Matrix view = {};
    plat_geo_rotation_xyz(&g_view_angles, &view);
    const int8_t* look = k_battle_look_offsets[rotation & 3];
    // Dividing by 512 makes a cell 128 units. A centre at cell 10 with a look offset of 4 gives
    // 0x4000 - 1792 = 14592.
    const SVector point = {static_cast<int16_t>(0x4000 - (g_battle_centre_x + look[0] * CELL) / 512),
                           static_cast<int16_t>(0x4000 - (g_battle_centre_z + look[1] * CELL) / 512),
                           static_cast<int16_t>(g_battle_height / 2), 0};
    LVector t = {};
    plat_geo_apply_matrix_sv(&view, &point, &t);
    const LVector translation = {t.x + g_view_offset_x, t.y + g_view_offset_y,
                                 t.z + g_view_distance_offset + CAMERA_DISTANCE};
    plat_geo_set_translation(&view, &translation);
    // From here on projections use the battle view, so the caller has to save the old transform
    // beforehand.
    plat_geo_set_rotation(&view);
    plat_geo_set_translation_current(&view);
}

bool fld_setup_random_encounter(uint8_t rotation, uint8_t keep) {
    // Still points at s_scratch on return, so code that needs another current object must set it
    // again.
    g_current_object = &s_scratch;
    // A value of 4 or more asks for the rotation after the last one, with 3 going back to 0.
    if (rotation >= 4) rotation = (g_encounter_rotation + 1) & 3;
    g_encounter_rotation = rotation;
    if (!keep) {
        // Rounds the view target down to half a cell, so 0x1C000 becomes 0x18000. With keep set,
        // the centre of the previous attempt is used again.
        g_battle_centre_x = g_view_target_x & ~0x7FFF;
        g_battle_centre_z = g_view_target_z & ~0x7FFF;
    }
    s_placing.members = static_cast<uint8_t>(fld_count_group_members(1));
    if (fld_roll_encounter_slots(fld_pick_encounter_group()) == 0) return false;
    g_battle_placement = (g_battle_placement & ~0xFFu) | rotation;
    // Stops at the first step that fails. The view checks below still run, but the failure is
    // returned at the end.
    const bool ok = fld_place_battle_party() && fld_place_battle_enemies() && fld_drop_unseen_enemies();
    const Matrix saved = g_geo_matrix;
    auto restore = [&saved] {
        plat_geo_set_rotation(&saved);
        plat_geo_set_translation_current(&saved);
    };
    fld_set_battle_view(rotation);
    for (uint8_t m = 0; m < s_placing.members; m++)
        if (!fld_spot_on_screen(g_battle_party_spots[m].x, g_battle_party_spots[m].z, s_placing.large[m],
                                MEMBER_SCREEN_HEIGHT)) {
            restore();
            return false;
        }
    for (EncounterSlot& s : g_encounter_slots) {
        if (!s.used) continue;
        const EnemyData* d = enemy_data(s.enemy_data);
        // d cannot be null here, because a slot is marked used only if its enemy record exists.
        if (!fld_spot_on_screen(slot_x(s), slot_z(s), d->footprint, d->screen_height)) s.used = 0;
    }
    s_placing.enemies = count_slots();
    // The old transform is put back on this path and on the early exit above, so the field view is
    // not left with the battle camera.
    restore();
    if (s_placing.enemies == 0) return false;
    return ok;
}
