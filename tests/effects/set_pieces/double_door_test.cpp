// Area 173's double door (92): signal and leader open it, its flag is set while it is shut, and
// its leaves are drawn only while they move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "effects/set_pieces/set_piece_view.h"
#include "field/map/map_window.h"
#include "support/kits/set_piece_kit.h"

namespace {

const std::vector<uint16_t> k_silent = {};
constexpr uint8_t FLAG = 135;  // index 1's, at cell (17, 70)

struct DoubleDoor : ::testing::Test {
    SetPieceKit kit;
    EffectObject* door = nullptr;
    SpFrame init{};
    void enter(std::pair<int32_t, int32_t> leader, uint8_t index = 1) {
        kit.map(FieldMapBuilder(24, 76));
        kit.look_at(17, 70);
        kit.frame({.leader = leader});
        door = &kit.place(92, index, 0);
        kit.frames(1);
        init = kit.frame();
    }
    bool flag() const { return sys_test_flag(g_global_flags, FLAG); }
    std::string row(int offset) const { return "R" + std::to_string(fld_map_row_at(door->x, door->z, offset)); }
    // The rows a frame linked its packets to, one per face (its draw mode's).
    std::vector<std::string> face_rows(const SpFrame& f) const {
        std::vector<std::string> out;
        for (const std::string& r : f.rows)
            if (r.find(" draw_mode tpage=0x0095") != std::string::npos) out.push_back(r.substr(0, r.find(' ')));
        return out;
    }
    std::vector<std::string> leaves_at(int leaf0, int leaf1) const {
        return {row(leaf0), row(leaf0), row(leaf0), row(leaf1), row(leaf1)};
    }
};

const auto k_away = sp_cell_point(2, 2);
const auto k_near = sp_cell_point(18, 68);     // within the stay zone, not at the doorway
const auto k_doorway = sp_cell_point(17, 71);

TEST_F(DoubleDoor, TheFlagIsSetAtStartWithTheLeaderInTheDoorwayAndItOpensNextFrame) {
    enter(k_doorway);
    const SetPieceView v{*door};
    EXPECT_EQ(v.tx(), 17);
    EXPECT_EQ(v.tz(), 70);
    EXPECT_EQ(door->parameter, 1);
    EXPECT_EQ(door->state, 1);
    EXPECT_TRUE(flag());
    EXPECT_EQ(face_rows(init), leaves_at(1, 1));  // leaf 1 has no side face
    EXPECT_EQ(init.quads.size(), 5u);
    const SpFrame opens = kit.frame();
    EXPECT_EQ(opens.substate, 2);
    EXPECT_EQ(opens.sounds, std::vector<uint16_t>{512});
    EXPECT_FALSE(flag());
    EXPECT_EQ(face_rows(opens), leaves_at(1, 1));
}

TEST_F(DoubleDoor, SignalOneOpensAndClosesItAndIsConsumedEachTime) {
    enter(k_near);
    for (const SpFrame& f : kit.frames(3)) {
        EXPECT_EQ(f.substate, 1);
        EXPECT_TRUE(f.rows.empty());  // standing shut, nothing drawn
    }
    const SpFrame opens = kit.frame({.signal = 1});
    EXPECT_EQ(opens.substate, 2);
    EXPECT_EQ(g_set_piece_signal, 0);
    EXPECT_FALSE(flag());
    const std::vector<SpFrame> opening = kit.until_substate(3);
    ASSERT_EQ(opening.size(), 12u);
    for (const SpFrame& f : opening)
        EXPECT_EQ(face_rows(f), leaves_at(f.slide < 128 ? -1 : -2, 1)) << f.slide;
    EXPECT_EQ(opening[6].slide, 112);
    EXPECT_EQ(opening[7].slide, 128);
    // The leaves part: leaf 0's corner toward -x, leaf 1's toward +x.
    const SpFrame& first = opening[0];
    const int x0 = 17 * 128 - 16448, z0 = 70 * 128 - 16448;
    EXPECT_EQ(first.quads[0].v[0][0], x0 - 16);
    EXPECT_EQ(first.quads[0].v[0][1], z0 + 80);
    EXPECT_EQ(first.quads[0].v[2][2], 384);
    EXPECT_EQ(first.quads[3].v[0][0], x0 + 16 + 192);
    EXPECT_EQ(first.quads[2].v[0][1], z0 + 48);  // the top runs from 48 to 80
    EXPECT_EQ(first.quads[0].grey, (0x2880011B >> 16) & 0xF8);
    for (const SpFrame& f : kit.frames(3)) {
        EXPECT_EQ(f.substate, 3);
        EXPECT_TRUE(f.rows.empty());
    }
    const SpFrame closes = kit.frame({.signal = 1});
    EXPECT_EQ(closes.substate, 4);
    EXPECT_EQ(g_set_piece_signal, 0);
    EXPECT_TRUE(closes.rows.empty());  // the step that decides draws nothing
    const std::vector<SpFrame> closing = kit.until_substate(1);
    ASSERT_EQ(closing.size(), 12u);
    EXPECT_EQ(face_rows(closing.back()), leaves_at(-1, 1));
    for (size_t i = 0; i + 1 < closing.size(); i++) EXPECT_EQ(closing[i].sounds, k_silent);
    EXPECT_EQ(closing.back().sounds, std::vector<uint16_t>{513});
    EXPECT_TRUE(flag());
}

TEST_F(DoubleDoor, TheLeaderLeavingClosesItAndARequestSilencesTheSoundsNotTheStates) {
    enter(k_away);
    const SpFrame opens = kit.frame({.leader = k_doorway, .request = 1});
    EXPECT_EQ(opens.substate, 2);
    EXPECT_EQ(opens.sounds, k_silent);
    kit.until_substate(3);
    EXPECT_EQ(kit.frame({.leader = k_near}).substate, 3);
    EXPECT_EQ(kit.frame({.leader = sp_cell_point(17, 75)}).substate, 4);  // five rows off
    const std::vector<SpFrame> closing = kit.until_substate(1);
    EXPECT_EQ(closing.back().sounds, k_silent);
    EXPECT_TRUE(flag());
}

TEST_F(DoubleDoor, AnIndexPastItsTableFreesIt) {
    enter(k_away, 2);
    EXPECT_EQ(door->flags, 0);
    EXPECT_FALSE(flag());
}

}  // namespace
