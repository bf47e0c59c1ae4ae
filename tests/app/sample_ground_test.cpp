// The sample's fields keep everyone on their drawn ground: the map data through the real step
// test, and the leader walked into the edges of area 0 and area 1 by the real program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/data/data_files.h"
#include "field/actors/actor_modes.h"
#include "field/map/map.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "support/files/temp_dir.h"
#include "support/kits/field_kit.h"
#include "tools/sample_areas.h"
#include "app/sample_run.h"

namespace {

// Map header fields: width, depth, and the u16 offsets (in 4-byte units) of the cell index and
// attribute grids.
struct OpenMap {
    int width = 0, depth = 0;
    bool ground(int x, int z) const {
        if (x < 0 || z < 0 || x >= width || z >= depth) return false;
        const uint32_t grid = 4u * (g_field_map[2] | g_field_map[3] << 8);
        const size_t at = grid + 2u * static_cast<size_t>(z * width + x);
        return (g_field_map[at] | g_field_map[at + 1] << 8) != 0;
    }
};

bool open_sample_map(const std::filesystem::path& dat, OpenMap* out) {
    const std::vector<uint8_t> map = tarn_dat_copy(tarn_file_bytes(dat), DATA_FIELD_MAP);
    if (map.size() < 0x30 || map.size() > DATA_VRAM_STAGING - DATA_FIELD_MAP) return false;
    std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
    std::memcpy(g_field_map, map.data(), map.size());
    out->width = map[0];
    out->depth = map[1];
    return fld_open_field_map();
}

const int8_t k_facing_offsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};

// Every area file of the sample (the slice's, the new game's prologue, the attract demo's and
// the ending's): from every cell of drawn ground, a leader and a follower stepping any way
// either stay where they are or go onto drawn ground; walking actors find every undrawn cell
// blocked.
TEST(SampleGround, NoStepInAnySampleAreaLeadsOffItsDrawnGround) {
    TempDir dir;
    ASSERT_TRUE(tarn_write_sample_data(dir.path()));
    int areas = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() + "/DAT")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("AREA", 0) != 0) continue;
        SCOPED_TRACE(name);
        OpenMap m;
        ASSERT_TRUE(open_sample_map(entry.path(), &m));
        areas++;
        int blocked = 0;
        for (int z = 0; z < m.depth; z++)
            for (int x = 0; x < m.width; x++) {
                if (!m.ground(x, z)) {
                    EXPECT_TRUE(fld_is_cell_blocked(x, z)) << x << "," << z;
                    continue;
                }
                for (int slot : {0, 1})
                    for (uint8_t facing = 0; facing < 8; facing++) {
                        PartyActor& p = kit_party_member(slot, x, z, facing);
                        const uint8_t answer = fld_party_step_test();
                        if (answer == 0) {
                            blocked++;
                            continue;
                        }
                        const int8_t* d = k_facing_offsets[p.head.facing & 7];
                        EXPECT_TRUE(m.ground(x + d[0], z + d[1]))
                            << "slot " << slot << " from " << x << "," << z << " facing " << int{facing} << " turned "
                            << int{p.head.facing} << " answer " << int{answer};
                    }
            }
        EXPECT_GT(blocked, 0);  // the ring's walls were met
    }
    EXPECT_GE(areas, 7);  // 0, 1, 24, 4, 31, 2, 199
    g_current_object = nullptr;
    g_party_member_current = nullptr;
}

// Keypad keys walking along the map's axes.
constexpr int KEY_MINUS_Z = 0x49, KEY_PLUS_X = 0x51, KEY_PLUS_Z = 0x4F, KEY_MINUS_X = 0x47;

struct Leg {
    int key;
    int x, z;  // the cell the leader stops on against the edge
};

class SampleEdges : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tarn_write_sample_data(data())); }
    std::string data() const { return dir.path() + "/data"; }
    // Each leg holds its key for `hold` passes from `first` on, one after another; the state
    // after each leg, the run ending 20 passes after its release.
    void walk(const std::vector<Leg>& legs, int first, int hold) {
        std::string pad = k_sample_continue;
        int pass = first;
        for (size_t i = 0; i < legs.size(); i++, pass += hold + 20) {
            char line[64];
            std::snprintf(line, sizeof line, "%d down 0x%02X\n%d up 0x%02X\n", pass, legs[i].key, pass + hold, legs[i].key);
            pad += line;
        }
        dir.write("pad.txt", pad);
        pass = first;
        for (const Leg& leg : legs) {
            pass += hold + 20;
            const std::string dump = dir.path() + "/state.txt";
            std::filesystem::remove(dump);
            const TarnOutcome o = tarn_run(data(), "TARN_PASSES=" + std::to_string(pass) + " TARN_PAD_SCRIPT='" + dir.path() +
                                                   "/pad.txt' TARN_STATE_DUMP='" + dump + "'");
            ASSERT_EQ(o.code, 0) << o.output;
            std::map<std::string, std::string> state = tarn_read_state_dump(dump);
            states.push_back(state);
            EXPECT_EQ(state["leader_position"], std::to_string(leg.x) + " " + std::to_string(leg.z))
                << "after the leg to " << leg.x << "," << leg.z << " at pass " << pass;
        }
    }
    TempDir dir;
    std::vector<std::map<std::string, std::string>> states;
};

// From the walkway's start: into the -z edge, the -x edge, along the +z edge to the +x edge and
// up it to the -z edge again, clear of the actors, the chests and the exit.
TEST_F(SampleEdges, TheLeaderStopsOnArea0sGroundAtEachOfItsEdges) {
    write_sample_save_at(data(), 0, SAMPLE_WALK_FROM_X, SAMPLE_WALK_FROM_Z);
    walk({{KEY_MINUS_Z, 2, 1}, {KEY_MINUS_X, 1, 1}, {KEY_PLUS_Z, 1, 8}, {KEY_PLUS_X, 14, 8}, {KEY_MINUS_Z, 14, 1}}, 620, 140);
    for (const auto& s : states) EXPECT_EQ(s.at("g_area_number"), "0");
}

// Area 1 is larger and meets random battles on the way: two walks of two short legs each, from
// near its opposite corners, so that the leader reaches each edge before a foe does.
TEST_F(SampleEdges, TheLeaderStopsOnArea1sGroundAtEachOfItsEdges) {
    write_sample_save_at(data(), 1, SAMPLE_ARRIVAL_X, SAMPLE_ARRIVAL_Z);
    walk({{KEY_MINUS_Z, SAMPLE_ARRIVAL_X, 1}, {KEY_MINUS_X, 1, 1}}, 620, 60);
    write_sample_save_at(data(), 1, 16, 16);
    walk({{KEY_PLUS_X, 18, 16}, {KEY_PLUS_Z, 18, 18}}, 620, 60);
    for (const auto& s : states) {
        EXPECT_EQ(s.at("g_area_number"), "1");
        EXPECT_EQ(s.at("g_game_mode"), "2");  // walking, no battle on the way
    }
}

}  // namespace
