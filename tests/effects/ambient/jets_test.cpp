// Area 102's geysers (28) and steam jets (29), the whirlwind (24) and area 108's opening (67).
#include <cstring>

#include "ambient_fixture.h"
#include "core/data/game_state.h"
#include "core/party/character_record.h"
#include "core/party/characters.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"
#include "platform/random.h"

namespace {

// Plays columns that erupt on a timer, a whirlwind and an opening driven by a script byte, and
// checks how long each stage lasts and what it draws. A fixture places one piece, until_substate
// steps it to a wanted stage, and sizes and colours are then read from the trace. The steam tests
// also stand two party members in the jet's path and read back what a hit did to them. Tests that
// compare colours set the global frame counter first, since drawing depends on its parity. This
// cell has odd x and even z, which gives a geyser an interval of 45.
constexpr int CX = 11, CZ = 10;  // interval slot 1

struct Jets : ::testing::Test {
    SetPieceKit kit;
    EffectObject* piece = nullptr;

    void place(uint8_t sub_kind) {
        g_frame_counter = 0;
        piece = &kit.place_at(sub_kind, CX, CZ, CX, CZ);
    }
    // Frames until the piece's substate is `state`; their count.
    size_t frames_until(uint8_t state) { return kit.until_substate(state, 400).size(); }
    static std::vector<std::string> squares(const SpFrame& f) { return lines_with(f.rows, "textured_quad"); }
};

TEST_F(Jets, AGeyserFirstWaitsItsIntervalPlusRandAnd47ThenItsIntervalAlone) {
    plat_rand_reset();
    // Draws the value the piece will draw, then resets the generator so that the piece gets the
    // same one. The mask is not a remainder: 47 has no bit 16, so 20 & 47 is 4 and the extra wait
    // is never 16 to 31.
    const int extra = plat_rand() & 47;
    plat_rand_reset();
    place(28);
    EXPECT_EQ(piece->half_mark, 45);
    EXPECT_EQ(frames_until(2), static_cast<size_t>(45 + extra));
    EXPECT_EQ(frames_until(3), 8u);
    EXPECT_EQ(frames_until(4), 31u);
    EXPECT_EQ(frames_until(1), 24u);
    // The second wait has no random part, so from here on the cycle is fixed at 45 + 8 + 31 + 24 =
    // 108 frames.
    EXPECT_EQ(frames_until(2), 45u);
}

TEST_F(Jets, TheIntervalFollowsTheCellsParity) {
    struct Case {
        uint8_t sub_kind;
        int x, z;
        uint8_t interval;
    };
    // Only the lowest bit of x and of z chooses the interval. For the same cell a steam jet waits
    // 30 frames longer than a geyser: 85 and 115, 45 and 75, 60 and 90, 30 and 60.
    const Case cases[] = {{28, 10, 10, 85}, {28, 11, 10, 45}, {28, 10, 11, 60}, {28, 11, 11, 30},
                          {29, 10, 10, 115}, {29, 11, 10, 75}, {29, 10, 11, 90}, {29, 11, 11, 60}};
    for (const Case& c : cases) {
        SetPieceKit k;
        EXPECT_EQ(k.place_at(c.sub_kind, c.x, c.z, c.x, c.z).half_mark, c.interval) << int(c.sub_kind) << " " << c.x << c.z;
    }
}

TEST_F(Jets, TheCountdownHoldsWhileAModeChangeIsPending) {
    place(28);
    const uint8_t t = piece->step_frames;
    // A pending request freezes the timer instead of restarting it, so the first frame without one
    // takes a single step from the kept value.
    for (int n = 0; n < 20; n++) kit.frame({.request = 3});
    EXPECT_EQ(piece->step_frames, t);
    kit.frame({.request = 0});
    EXPECT_EQ(piece->step_frames, t - 1);
}

TEST_F(Jets, TheCellIsBlockedExactlyDuringThe31FullFramesAndSoundsOnlyOnScreen) {
    place(28);
    std::vector<SpFrame> wait = kit.until_substate(2, 400);
    // The last frame returned is the one that enters state 2, and the eruption sound belongs to
    // that frame.
    EXPECT_EQ(wait.back().sounds, std::vector<uint16_t>{512});
    int blocked = 0;
    // One pass through the rise, the full stage and the fall, which brings the piece back to
    // waiting.
    for (int n = 0; n < 8 + 31 + 24; n++) {
        kit.frame();
        if (fld_read_attr_grid(CX, CZ) == 138) {
            blocked++;
            // State is read after the frame has run, so the block may already be seen at the end
            // of the rise, when step_frames is 0. It still lasts 31 frames in total.
            EXPECT_TRUE(piece->state == 3 || (piece->state == 2 && piece->step_frames == 0)) << n;
        } else {
            EXPECT_EQ(fld_read_attr_grid(CX, CZ), 0) << n;
        }
    }
    EXPECT_EQ(blocked, 31);
    EXPECT_EQ(piece->state, 1);
    // With the view elsewhere the eruption is silent.
    kit.look_at(CX + 60, CZ);
    wait = kit.until_substate(2, 400);
    EXPECT_TRUE(wait.back().sounds.empty());
}

TEST_F(Jets, AGeyserColumnIsEightSquaresRisingAndDarkeningUpward) {
    place(28);
    frames_until(3);
    g_frame_counter = 0;
    const std::vector<std::string> full = squares(kit.frame());
    ASSERT_EQ(full.size(), 8u);
    std::vector<TracedVertex> v0 = traced_vertices(full[0]), v4 = traced_vertices(full[4]);
    // Half sizes 4 (n 0) and 4 x 7 / 2 + 4 (n 4); the upper squares lie higher on screen here.
    EXPECT_NEAR(v0[1].x - v0[0].x, 8, 0.01);
    EXPECT_NEAR(v4[1].x - v4[0].x, 36, 0.01);
    EXPECT_NE(full[0].find("semi rgb=120,120,120"), std::string::npos) << full[0];
    // One square up, the shade is 16 darker: 120 - 16 = 104.
    EXPECT_NE(full[1].find("semi rgb=104,104,104"), std::string::npos) << full[1];
    // Odd frames flicker: half size 5 at the foot, and one shade darker.
    g_frame_counter = 1;
    const std::vector<std::string> odd = squares(kit.frame());
    v0 = traced_vertices(odd[0]);
    EXPECT_NEAR(v0[1].x - v0[0].x, 10, 0.01);
    EXPECT_NE(odd[0].find("semi rgb=112,112,112"), std::string::npos) << odd[0];
}

// The members are put down after the jet, which is in time because it has its whole wait and its
// rise ahead of it. They stand one and two cells along +x, the way it blows on flat ground. Their
// records are blank, so nothing shields them unless a test adds it.
struct Steam : Jets {
    uint8_t ids[2] = {3, 5};
    void SetUp() override {
        place(29);
        for (int m = 0; m < 2; m++) {
            PartyActor& p = g_party_actors[m];
            p.head.flags |= OBJ_ACTIVE;
            p.head.x = sp_cell_edge(CX + 1 + m);
            p.head.z = sp_cell_edge(CZ);
            p.head.height = 0;
            p.head.size = 0;
            p.character.character_id = ids[m];
            p.character.status = 0;
            p.record_index = 255;
            g_character_records[m] = {};
            g_character_records[m].character_id = ids[m];
        }
        g_party_count = 2;
    }
};

TEST_F(Steam, ItBlowsAlongXOnFlatGroundAndHurtsBothCellsAheadEveryFullFrame) {
    // The low 16 bits hold the jet's direction: 1 on the axis it blows along and 0 on the other.
    EXPECT_EQ(piece->velocity_x & 0xFFFF, 1);
    EXPECT_EQ(piece->velocity_z & 0xFFFF, 0);
    frames_until(3);
    int hits = 0;
    for (int n = 0; n < 31; n++) {
        for (PartyActor& p : g_party_actors) {
            // Cleared before each frame so that a timer of 40 proves a new hit and not one left
            // from the frame before. The status itself is left alone, which is why the flash comes
            // only once.
            p.state.party.status_timer = 0;
            p.party_flags = 0;
        }
        const SpFrame f = kit.frame();
        // Hitting the party must not leave one of its members as the current object.
        EXPECT_EQ(g_current_object, piece);
        hits += g_party_actors[0].state.party.status_timer == 40 && g_party_actors[1].state.party.status_timer == 40;
        // The first hit sets status bit 5, which stops the later flashes.
        EXPECT_EQ(g_party_actors[0].party_flags & PARTY_COLOUR_FLASH, n == 0 ? PARTY_COLOUR_FLASH : 0) << n;
        EXPECT_EQ(squares(f).size(), 8u);
    }
    EXPECT_EQ(hits, 31);
    EXPECT_EQ(piece->state, 4);
    // The jet is now in state 4, where it still exists but no longer hurts, so a cleared timer
    // stays at 0.
    g_party_actors[0].state.party.status_timer = 0;
    kit.frame();
    EXPECT_EQ(g_party_actors[0].state.party.status_timer, 0);
}

TEST_F(Steam, ItemEightOfClassThreeShieldsAndStatusBitFiveStopsTheFlash) {
    g_character_records[0].accessories[0] = 8;
    // Member 1 has the status bit before the first hit: the timer is still set to 40, but the
    // flash is left out. The shielded member 0 gets neither.
    g_party_actors[1].character.status = 0x20;
    frames_until(3);
    kit.frame();
    EXPECT_EQ(g_party_actors[0].state.party.status_timer, 0);
    EXPECT_EQ(g_party_actors[0].party_flags & PARTY_COLOUR_FLASH, 0);
    EXPECT_EQ(g_party_actors[1].state.party.status_timer, 40);
    EXPECT_EQ(g_party_actors[1].party_flags & PARTY_COLOUR_FLASH, 0);
}

TEST_F(Jets, SteamBlowsAlongZWhereTheGroundRisesAlongXAndDrawsWithoutBlue) {
    FieldMapBuilder m(CX + 6, CZ + 6);
    m.flat(CX, CZ - 1, 64);  // half a cell along +x and back in z from the jet's point
    kit.map(m);
    kit.look_at(CX, CZ);
    piece = &kit.place(29, CX, CZ);
    // The map has to be in place before these frames, because the ground around the jet decides
    // its axis as it starts.
    kit.frames(2);
    EXPECT_EQ(piece->velocity_x & 0xFFFF, 0);
    EXPECT_EQ(piece->velocity_z & 0xFFFF, 1);
    frames_until(3);
    const SpFrame f = kit.frame();
    const std::vector<std::string> sq = squares(f);
    ASSERT_EQ(sq.size(), 8u);
    // The blue value stands last before the clut field, so this text matches only a colour that
    // ends in 0.
    for (const std::string& s : sq) EXPECT_NE(s.find(",0 clut="), std::string::npos) << s;
    // rfind with position 0 tests the start of the line, which names the map row the square is
    // sorted into.
    EXPECT_EQ(sq[0].rfind("R" + std::to_string(fld_map_row_at(piece->x, piece->z, 3)) + " ", 0), 0u) << sq[0];
}

TEST_F(Jets, TheWhirlwindFormsHoldsDissolvesAndFreesItselfOnItsCounts) {
    place(24);
    // place_at ran the dispatch and the first form frame.
    std::vector<size_t> quads, points;
    int frames = 1;
    while (piece->flags && frames < 200) {
        const SpFrame f = kit.frame();
        quads.push_back(lines_with(f.rows, "textured_quad").size());
        points.push_back(lines_with(f.rows, "tile1 semi").size());
        frames++;
    }
    // The hold takes the timer on from 8 to 32.
    EXPECT_EQ(frames, 8 + 24 + 25 + 29);
    EXPECT_EQ(quads[0], 8u);
    EXPECT_EQ(points[0], 64u);
    EXPECT_EQ(points[14], 64u);  // the hold's frame t = 15
    EXPECT_EQ(points[15], 0u);
    EXPECT_EQ(quads[30], 8u);    // the last hold frame
    EXPECT_EQ(quads[55], 8u);    // the last dissolve frame
    EXPECT_EQ(quads[56], 0u);
}

TEST_F(Jets, TheWhirlRingsColoursAlternateWithTheFrame) {
    place(24);
    g_frame_counter = 1;
    piece->step_frames = 2;  // ring 2: c = 8 ^ 63 = 55
    // On this odd frame the colour is (2c, 2c, c), here 110, 110, 55. The next frame is even and
    // draws (2c, 0, 0) for ring 3: c = 12 ^ 63 = 51, so red is 102.
    std::vector<std::string> rows = kit.frame().rows;
    EXPECT_NE(lines_with(rows, "tile1 semi")[0].find("rgb=110,110,55"), std::string::npos);
    EXPECT_NE(lines_with(rows, "draw_mode tpage=0x00B5")[0].find("dither=0"), std::string::npos);
    g_frame_counter = 2;
    rows = kit.frame().rows;
    EXPECT_NE(lines_with(rows, "tile1 semi")[0].find("rgb=102,0,0"), std::string::npos);  // ring 3: 51
}

TEST_F(Jets, TheOpeningGrowsOnScriptByte14ThenSignalsAndFreesOnByte28) {
    place(67);
    for (int n = 0; n < 5; n++) EXPECT_TRUE(kit.frame().trace.empty());
    std::vector<float> widths;
    while (piece->state == 1 && widths.size() < 200) {
        // The script byte is given again on each frame. The piece moves it from 14 to 15 itself
        // when it has finished growing.
        const SpFrame f = kit.frame({.scratch0 = 14});
        const std::vector<std::string> l5 = lines_with(f.trace, "L5 textured_quad");
        ASSERT_EQ(l5.size(), 1u);
        const std::vector<TracedVertex> v = traced_vertices(l5[0]);
        widths.push_back(v[1].x - v[0].x);
    }
    // Sizes 0 to 108: 108 frames of growth after the first.
    ASSERT_EQ(widths.size(), 109u);
    EXPECT_NEAR(widths[0], 0, 0.01);
    EXPECT_GT(widths[108], widths[107]);
    EXPECT_EQ(g_set_piece_signal, 1);
    EXPECT_EQ(g_script_scratch[0], 15);
    for (int n = 0; n < 5; n++) EXPECT_TRUE(kit.frame().trace.empty());
    EXPECT_EQ(piece->state, 3);
    // The piece draws nothing while it waits in state 3. Byte 28 then frees it and also takes back
    // the signal it raised.
    kit.frame({.scratch0 = 28});
    EXPECT_EQ(piece->flags, 0);
    EXPECT_EQ(g_set_piece_signal, 0);
}

}  // namespace
