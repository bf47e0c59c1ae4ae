// Abilities 102 and 204: a sine wave through the corner heights of a 14 x 16 strip on the
// targets' side; the map parts of four kinds take their wave kinds meanwhile, the objects on the
// strip ride it, and the wave itself brings the map back to its starting bytes.
#include "abilities/ground/ability_102.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/combatants.h"
#include "core/data/data_files.h"
#include "effects/effects.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "support/kits/ability_bench.h"
#include "support/kits/effects_kit.h"
#include "support/kits/field_kit.h"

namespace {

// Runs launcher 69 over a small uneven map and checks that the ground wave moves the strip,
// carries the right objects and leaves the map block as it was. The Wave fixture needs a fixed
// order: set the view's cell, add cell records and stand the objects, then load(), then seat()
// them on the loaded ground, and start the launcher last. Most tests step frame by frame until
// BF_ACTION_DONE, comparing heights with the ground at that moment. Launcher state 1 is the shake
// and state 2 the wave.
constexpr uint8_t LAUNCHER = 69;
constexpr int32_t CELL = 65536;
// The span from the field map to the staging area, which load() copies and block_unchanged()
// compares.
constexpr size_t BLOCK = DATA_VRAM_STAGING - DATA_FIELD_MAP;

using Kit = FieldMapBuilder;

// Cells from the view's cell to the strip's first, by side.
const int k_side_offsets[4][2] = {{-11, -8}, {-8, -11}, {-2, -8}, {-8, -2}};

struct Wave {
    AbilityBench b;
    Kit map{32, 32};
    std::vector<uint8_t> before;
    // The strip is placed from this cell, so a test that wants another must change it before
    // load().
    int view_x = 16, view_z = 16;

    Wave() {
        b.member(0, 0);
        b.member(1, 1);
        b.enemy(0);
        b.enemy(1);
        // Objects left in these tables by an earlier test could stand on the strip and ride the
        // wave.
        std::memset(g_extra_actors, 0, sizeof g_extra_actors);
        std::memset(g_effect_objects, 0, sizeof g_effect_objects);
        // Uneven ground: every corner of its own height.
        for (int z = 0; z < 32; z++)
            for (int x = 0; x < 32; x++)
                map.corners(x, z, static_cast<int8_t>((x + 2 * z) % 5 - 1), static_cast<int8_t>((3 * x + z) % 4),
                            static_cast<int8_t>((x * z) % 3), static_cast<int8_t>((x + z) % 6 - 2));
    }
    // The cell object index and the wave's state are globals, cleared here so that the next test
    // does not inherit this map's.
    ~Wave() {
        std::memset(g_cell_object_index, 0, sizeof g_cell_object_index);
        std::memset(&g_ground_wave, 0, sizeof g_ground_wave);
    }
    void record(int x, int z, const std::vector<uint32_t>& objects) {
        // The length counts the head word too: parts of 1, 2 and 1 words make a record of 5.
        map.cell_objects.push_back(Kit::cell_record(x, z, static_cast<uint16_t>(objects.size() + 1)));
        map.cell_objects.insert(map.cell_objects.end(), objects.begin(), objects.end());
    }
    // The strip cell of row r, column c on `side`.
    std::pair<int, int> strip_cell(int side, int r, int c) const {
        const int ox = view_x + k_side_offsets[side][0], oz = view_z + k_side_offsets[side][1];
        // On odd sides rows run along x and columns along z; on even sides it is the other way
        // round. With the view at (16, 16), side 2 starts at (14, 8), so row 5, column 7 is cell
        // (21, 13).
        return side & 1 ? std::make_pair(ox + r, oz + c) : std::make_pair(ox + c, oz + r);
    }
    // Sets a point inside the cell, half way along x and a quarter along z. The height is left to
    // seat(), which needs the map loaded.
    static void stand(ObjectHead& h, std::pair<int, int> cell) {
        h.x = cell.first * CELL + 0x8000;
        h.z = cell.second * CELL + 0x4000;
    }
    // The map loaded with the window round the view, the combatants' places in slots 0..10 and
    // every object standing on the ground (plus `lift` height units).
    void load() {
        fx_kit_load_map(map);
        g_view_target_x = view_x * CELL + 0x8000;
        g_view_target_z = view_z * CELL + 0x8000;
        g_window_origin_x = view_x - 24;
        g_window_origin_z = view_z + 3;
        fld_index_cell_objects();
        b.look_down_at(view_x, view_z);
        // Takes slots 0 to 10, which puts the launcher in slot 11, where launcher() looks for it.
        b.fill_low_task_slots(11);
        for (int id = 0; id < 11; id++) {
            ObjectHead* h = btl_combatant_head(id);
            // The places are copied once, so combatants have to be stood on their cells before
            // load().
            g_battle_tasks[id].head.x = h->x;
            g_battle_tasks[id].head.z = h->z;
        }
        // Taken last, after the map is loaded and its objects indexed, so that it holds the bytes
        // the launcher starts from.
        before.assign(g_field_map, g_field_map + BLOCK);
    }
    static int32_t ground(const ObjectHead& h) { return fld_ground_height(h.x, h.z); }
    // The whole part of a height is in height units: ground 3 with a lift of 20 gives 23 * 65536.
    // Both ground() and this read the loaded map.
    static void seat(ObjectHead& h, int lift) { h.height = (ground(h) + lift) * CELL; }
    bool block_unchanged() const { return std::memcmp(before.data(), g_field_map, BLOCK) == 0; }
    ObjectHead& launcher() { return g_battle_tasks[11].head; }
};

// Builds a part's head word, with the kind in the top byte and the part's length in words below
// it, as kinds_at() takes it apart.
uint32_t part(uint8_t kind, uint8_t words, uint16_t low = 0) { return Kit::record_head(kind, words, low); }

// The kinds of the parts of the record for cell (x, z), in order.
std::vector<int> kinds_at(int x, int z) {
    const uint32_t list = g_map_info.header.cell_objects;
    // Records follow one another until a zero word. A head holds the record's length in its upper
    // half, then x and z in a byte each.
    for (uint32_t w = list; fld_map_word(w) != 0;) {
        const uint32_t head = fld_map_word(w), len = head >> 16;
        if (static_cast<int>((head >> 8) & 0xFF) == x && static_cast<int>(head & 0xFF) == z) {
            std::vector<int> kinds;
            // Steps by each part's own length, so the data word after the 0x21 part is not taken
            // for a head. A part must count at least its head word, or the walk would stay in
            // place.
            for (uint32_t p = w + 1; p < w + len; p += (fld_map_word(p) >> 16) & 0xFF) kinds.push_back(fld_map_word(p) >> 24);
            return kinds;
        }
        w += len;
    }
    // A cell without a record gives an empty list.
    return {};
}

TEST(GroundWave, TheMapChangesDuringTheWaveAndComesBackByteForByteWithTheWaveKindsUndone) {
    Wave w;
    w.b.watch_sounds();
    // Side 2 (a party caster facing 2 at one enemy): the strip's cells are x 14..27, z 8..23.
    w.record(18, 12, {part(0x00, 1, 0x1234), part(0x21, 2, 7), 0xDEADBEEF, part(0x04, 1)});
    // Between them the two records hold the four kinds that change, 0x00, 0x21, 0x22 and 0x27,
    // which become 0x28 to 0x2B. Kind 0x04 is there to show that others keep theirs.
    w.record(20, 14, {part(0x22, 1), part(0x27, 1, 0xFFFF)});
    w.load();
    w.b.start_launcher(LAUNCHER, 0, 3, 102);
    std::vector<int> offsets, states;  // the state each frame ran, the offset it left
    bool changed = false;
    while (!(g_battle_flags & BF_ACTION_DONE) && w.b.frames_run < 600) {
        // The state is read before the frame and the offset after it, so the same index in both
        // lists speaks of the same frame.
        states.push_back(task_state(w.launcher()));
        w.b.frame();
        offsets.push_back(g_view_offset_y);
        // Without this the comparison at the end would also pass for a wave that never touched the
        // map.
        changed |= !w.block_unchanged();
        if (task_state(w.launcher()) == 2) {
            EXPECT_EQ(kinds_at(18, 12), (std::vector<int>{0x28, 0x29, 0x04}));
            EXPECT_EQ(kinds_at(20, 14), (std::vector<int>{0x2A, 0x2B}));
            EXPECT_EQ(g_map_redraw, 2);
        }
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << w.b.dump();
    EXPECT_TRUE(changed);
    EXPECT_TRUE(w.block_unchanged()) << "the map is not back at its start";
    EXPECT_EQ(kinds_at(18, 12), (std::vector<int>{0x00, 0x21, 0x04}));
    // No load appears in the trace, so the starting bytes do not come from reading the map again.
    EXPECT_EQ(w.b.count("load"), 0);
    EXPECT_EQ(w.b.count("sound 256"), 1);
    EXPECT_EQ(w.b.count("mark 3"), 1);
    EXPECT_EQ(g_view_offset_y, 0);
    // The shake: 16 frames, amplitude (timer >> 1) and 0 in its last frame.
    ASSERT_GE(states.size(), 18u);
    // The sign is left open and the size checked: frames 1, 2, 3 and 15 give 0, 1, 1 and 7, and
    // frame 16 ends at 0 instead of 8.
    for (int i = 1; i <= 16; i++) EXPECT_EQ(std::abs(offsets[i]), i == 16 ? 0 : i >> 1) << i;
    int wave_frames = 0;
    for (size_t i = 0; i < states.size(); i++) {
        if (states[i] != 2) continue;
        wave_frames++;
        EXPECT_EQ(std::abs(offsets[i]), 8);
    }
    EXPECT_GE(wave_frames, 91);
}

TEST(GroundWave, CodeAllPartyLetsThePartyRideAnyOtherCodeTheEnemies) {
    struct Case {
        uint8_t target;
        int side;
        bool party_rides;
    };
    // Target 1 is a party member, yet the enemies ride: it is the group code 0x80 that picks the
    // party. Code 0x40 also moves the strip to side 0.
    for (Case c : {Case{0x80, 2, true}, Case{3, 2, false}, Case{0x40, 0, false}, Case{1, 2, false}}) {
        SCOPED_TRACE(c.target);
        Wave w;
        ObjectHead& member = g_party_actors[1].head;
        ObjectHead& enemy = g_enemy_combatants[0].head;
        // Both stand on the strip, so the one that keeps its height does so because of the target
        // code and not because of its place.
        w.stand(member, w.strip_cell(c.side, 5, 7));
        w.stand(enemy, w.strip_cell(c.side, 9, 6));
        w.load();
        // Different lifts, 20 and 40, keep the two from passing for each other in the height
        // check.
        w.seat(member, 20);
        w.seat(enemy, 40);
        const int32_t member_start = member.height, enemy_start = enemy.height;
        w.b.start_launcher(LAUNCHER, 0, c.target, 102);
        bool member_moved = false, enemy_moved = false;
        while (!(g_battle_flags & BF_ACTION_DONE) && w.b.frames_run < 600) {
            w.b.frame();
            member_moved |= member.height != member_start;
            enemy_moved |= enemy.height != enemy_start;
            ObjectHead& rider = c.party_rides ? member : enemy;
            // Checked in each frame, shake included: the rider keeps its starting distance above
            // the ground beneath it.
            EXPECT_EQ(rider.height >> 16, Wave::ground(rider) + (c.party_rides ? 20 : 40));
        }
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << w.b.dump();
        EXPECT_EQ(member_moved, c.party_rides);
        EXPECT_EQ(enemy_moved, !c.party_rides);
        // The full fixed-point height is compared here, so not even a fraction may be left over
        // from the ride.
        EXPECT_EQ(member.height, member_start);
        EXPECT_EQ(enemy.height, enemy_start);
        // The wave's flags hold the side that was chosen, which confirms that the strip lay where
        // the objects were placed.
        EXPECT_EQ(g_ground_wave.flags, c.side);
    }
}

TEST(GroundWave, InTheKeepHeightFormationsAnEnemyAboveTheGroundWaitsForIt) {
    // Formation 27 is the counter-example, in which the enemy rides from the start like any other.
    for (uint8_t formation : {28, 35, 47, 52, 27}) {
        SCOPED_TRACE(formation);
        Wave w;
        ObjectHead& enemy = g_enemy_combatants[0].head;
        w.stand(enemy, w.strip_cell(2, 8, 6));
        w.load();
        g_battle_formation = formation;
        w.seat(enemy, 40);
        // The enemy's height in whole units before the wave, which the ground has to reach before
        // it takes the enemy along.
        const int16_t recorded = static_cast<int16_t>(enemy.height >> 16);
        w.b.start_launcher(LAUNCHER, 0, 3, 102);
        int kept = 0, riding = 0;
        while (!(g_battle_flags & BF_ACTION_DONE) && w.b.frames_run < 600) {
            w.b.frame();
            if (task_state(w.launcher()) != 2) continue;
            const int ground = Wave::ground(enemy);
            // Seated over ground 2, the enemy is recorded at 42. With the ground at 30 it stays at
            // 42; once the ground reaches 42 it stands 40 above it, at 82.
            if (formation != 27 && ground < recorded) {
                EXPECT_EQ(enemy.height >> 16, recorded);
                kept++;
            } else {
                EXPECT_EQ(enemy.height >> 16, ground + 40);
                riding++;
            }
        }
        // The formation is a global and is put back before the checks, so later tests start from
        // 0.
        g_battle_formation = 0;
        // Both branches must have been taken in the keep-height formations, otherwise the wave was
        // too low or too high to show the rule.
        EXPECT_GT(riding, 0);
        if (formation != 27) {
            EXPECT_GT(kept, 0);
        }
    }
}

TEST(GroundWave, OnlyKind23EffectObjectsAndThePresentActorsRide) {
    Wave w;
    const std::pair<int, int> cell = w.strip_cell(2, 7, 7);
    EffectObject& riding = g_effect_objects[3];
    EffectObject& other = g_effect_objects[4];
    FieldActor& actor = g_field_actors[2];
    FieldActor& extra = g_extra_actors[1];
    FieldActor& absent = g_field_actors[3];
    for (ObjectHead* h : {&riding, &other, &actor.head, &extra.head, &absent.head}) {
        // All five share one cell, so after the same lift they have the same height and one start
        // value serves for each of them.
        Wave::stand(*h, cell);
        h->flags = OBJ_ACTIVE;
    }
    riding.slot = 23;
    other.slot = 24;
    // Has to follow the loop, which has just marked this actor active along with the others.
    absent.head.flags = 0;
    w.load();
    // Seating reads the ground and so comes after load(), while standing came before it.
    for (ObjectHead* h : {&riding, &other, &actor.head, &extra.head, &absent.head}) Wave::seat(*h, 10);
    const int32_t start = riding.height;
    w.b.start_launcher(LAUNCHER, 0, 3, 102);
    bool moved = false;
    while (!(g_battle_flags & BF_ACTION_DONE) && w.b.frames_run < 600) {
        w.b.frame();
        moved |= riding.height != start;
        EXPECT_EQ(other.height, start);
        EXPECT_EQ(absent.head.height, start);
        // The effect object of slot 23, the field actor and the extra actor hold 10 units above
        // the ground, while slot 24 and the inactive actor stay put.
        for (ObjectHead* h : {&riding, &actor.head, &extra.head}) EXPECT_EQ(h->height >> 16, Wave::ground(*h) + 10);
    }
    EXPECT_TRUE(moved);
}

TEST(GroundWave, AStripPastTheMapsEdgeChangesOnlyTheCellsOnTheMap) {
    Wave w;
    // Side 0 (aimed at the enemy group) from the view's cell (3, 16): strip columns 0..7 lie at
    // x -8..-1.
    w.view_x = 3;
    // Side 0 starts 11 cells before the view's cell, so x 3 gives an origin of -8. Column 8 is
    // then the map's column 0.
    w.load();
    w.b.start_launcher(LAUNCHER, 0, TARGET_ENEMIES, 102);
    bool inside_moved = false;
    while (!(g_battle_flags & BF_ACTION_DONE) && w.b.frames_run < 600) {
        w.b.frame();
        for (int r = 0; r < ABL_WAVE_ROWS; r++)
            for (int c = 0; c < ABL_WAVE_COLUMNS; c++) {
                if (c < 8) {
                    EXPECT_EQ(g_abl_wave_shift[r][c], 0);
                    // Neither the wave's shifts nor the shared grid may hold anything for a cell
                    // off the map, during the run as well as at its end.
                    EXPECT_EQ(g_ground_wave.cells[r][c], 0);
                } else {
                    // Shows that the wave did run on the part of the strip that lies on the map.
                    inside_moved |= g_abl_wave_shift[r][c] != 0;
                }
            }
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << w.b.dump();
    EXPECT_EQ(g_ground_wave.origin_x, -8);
    EXPECT_TRUE(inside_moved);
    EXPECT_TRUE(w.block_unchanged());
}

TEST(GroundWave, TheShakeStartsFromAClearedGridWhateverTheLastUseLeft) {
    Wave w;
    w.load();
    // Stands in for a grid left over from an earlier wave, with a value in each cell that would
    // show if it survived.
    for (auto& row : g_ground_wave.cells)
        for (int8_t& c : row) c = 5;
    w.b.start_launcher(LAUNCHER, 0, 3, 102);
    // One frame is enough: the grid must be zero before the shake goes on, not just by the time
    // the wave starts.
    w.b.frame();
    for (const auto& row : g_ground_wave.cells)
        for (int8_t c : row) EXPECT_EQ(c, 0);
}

}  // namespace
