// Ability 114: the crystal, the ring, the caller's beam, the band and the marching figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "abilities/magic/magic_fixture.h"
#include "field/party/party_actor.h"

namespace {

using magic::Bench;
using magic::Packet;

constexpr uint8_t LAUNCHER = 11;
constexpr uint8_t TYPE = 7;
enum { CALLER = 0, BAND = 1, FIGURE = 2 };

struct Crystal : Bench {
    Crystal() {
        sprite_set(0xE0000, 1, 8);
        start_launcher(LAUNCHER, 0, 3, 114);
    }
};

TEST(Crystal, TheBandMakesTheTargetsFlinchOnceAt48HalfCells40FramesAfterTheCallerStarted) {
    Crystal b;
    int caller = -1, band_at_flinch = -1;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 600) {
        b.frame();
        if (caller < 0 && !b.effects(TYPE, CALLER).empty()) caller = b.frames_run;
        if (band_at_flinch < 0 && b.count("condition 3 16")) {
            const auto band = b.effects(TYPE, BAND);
            ASSERT_EQ(band.size(), 1u);
            band_at_flinch = band[0]->head.vertical_velocity;
        }
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
    EXPECT_EQ(b.count("condition 3 16"), 1);
    EXPECT_EQ(band_at_flinch, 48 + 2);
    const int flinch = b.frame_of("condition 3 16");
    EXPECT_GE(flinch - caller, 40);
    EXPECT_LE(flinch - caller, 41);
    // The launcher's own timeline: 33 + 33 + 32 + 32 + 33 + 64 frames, then the mark.
    EXPECT_EQ(b.frame_of("mark 3"), 1 + 33 + 33 + 32 + 32 + 33 + 64);
    EXPECT_TRUE(b.run_until_idle(200));
}

// The caller, the band and the figures belong to the caster and are not counted; the band ends
// as a task ends, so whatever takes its slot next starts from its own first state.
TEST(Crystal, TheCastersTasksAreUncountedAndTheBandsSlotIsLeftClean) {
    Crystal b;
    int band_slot = -1;
    while (b.frames_run < 600) {
        b.frame();
        if (b.launcher()) {
            EXPECT_EQ(task_children(b.launcher()->head), 0);
        }
        for (BattleTask* t : b.effects(TYPE)) {
            EXPECT_EQ(t->owner, OWNER_PARTY + 0u);
            if (task_state(t->head) == BAND) band_slot = static_cast<int>(t - g_battle_tasks);
        }
        if (band_slot >= 0 && b.effects(TYPE, BAND).empty()) break;
    }
    ASSERT_GE(band_slot, 0);
    // The caller, the band and thirteen figures.
    EXPECT_EQ(b.count(" 1.7"), 15);
    const ObjectHead& h = g_battle_tasks[band_slot].head;
    EXPECT_EQ(h.flags, 0);
    EXPECT_EQ(task_state(const_cast<ObjectHead&>(h)), 0);
    EXPECT_EQ(task_sub_state(const_cast<ObjectHead&>(h)), 0);
    // A task spawned straight into the slot starts at its first state.
    std::vector<uint8_t> taken;
    uint8_t slot = TASK_NONE;
    while ((slot = btl_task_spawn(TASK_EFFECT, 50)) != TASK_NONE && slot != band_slot) taken.push_back(slot);
    ASSERT_EQ(slot, band_slot);
    ObjectHead& fresh = g_battle_tasks[slot].head;
    EXPECT_EQ(task_state(fresh), 0);
    EXPECT_EQ(task_sub_state(fresh), 0);
    fresh.flags = 0;
    for (uint8_t t : taken) g_battle_tasks[t].head.flags = 0;
}

// The crystal: eight opaque triangles sorted into the caster's map row by depth, farthest first.
TEST(Crystal, EightOpaqueFacesAreSortedIntoTheCastersRowByDepth) {
    Crystal b;
    b.run_frames(20);
    const std::vector<Packet> faces = magic::of_kind(magic::frame_packets(), PRIM_GOURAUD_TRIANGLE);
    ASSERT_EQ(faces.size(), 8u);
    std::set<int> rows;
    for (const Packet& p : faces) {
        rows.insert(p.row);
        EXPECT_FALSE(p.semi());
        const auto& t = p.as<PrimGouraudTriangle>();
        EXPECT_EQ(t.v2.b, 192);
    }
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_GE(*rows.begin(), 0);
    std::set<std::pair<int, int>> colours;
    for (const Packet& p : faces) colours.insert({p.p->r, p.p->b});
    EXPECT_EQ(colours, (std::set<std::pair<int, int>>{{54, 176}, {64, 192}, {70, 176}, {80, 192}}));
    for (size_t i = 1; i < faces.size(); i++) {
        const auto& a = faces[i - 1].as<PrimGouraudTriangle>();
        const auto& c = faces[i].as<PrimGouraudTriangle>();
        EXPECT_GE(a.v2.z, c.v2.z);
    }
}

// The ring: seven frames of 64 translucent segments, each after the 8-bit additive mode,
// widening and darkening.
TEST(Crystal, TheRingWidensForSevenFramesInTranslucentGreySegments) {
    Crystal b;
    ASSERT_TRUE(b.run_until([&] { return b.launcher_state() == 4; }, 200));
    std::vector<int> greys;
    for (int i = 0; i < 10; i++) {
        b.frame();
        const auto all = magic::frame_packets();
        const auto lines = magic::of_kind(all, PRIM_FLAT_LINE);
        if (lines.empty()) continue;
        ASSERT_EQ(lines.size(), 64u);
        for (const Packet& p : lines) EXPECT_TRUE(p.semi());
        int modes = 0;
        for (const Packet& p : all) modes += p.kind() == PRIM_DRAW_MODE && p.mode_word() == 181 && p.row >= 0;
        EXPECT_GE(modes, 64);
        greys.push_back(lines[0].p->r);
    }
    EXPECT_EQ(greys, (std::vector<int>{128, 112, 96, 80, 64, 48, 32}));
}

}  // namespace
