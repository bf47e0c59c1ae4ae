// Abilities 117/152 and 149: the target's palette pulses; ability 118: the stain and the curtains.
#include <gtest/gtest.h>

#include "abilities/magic/magic_fixture.h"
#include "battle/actors/enemy_records.h"
#include "core/media/palettes.h"

namespace {

using magic::Bench;
using magic::Packet;

const PaletteEffectSlot* slot_of(const ObjectHead* owner) {
    for (const PaletteEffectSlot& s : g_palette_effects)
        if ((s.flags & PFX_IN_USE) && s.owner == owner) return &s;
    return nullptr;
}

struct PulseCase {
    uint8_t launcher;
    uint16_t ability;
    std::vector<int> turns;  // the red offsets at which the pulse turns, in order
    int frames;              // frames of pulsing
};

// The red offset of the target's slot, frame by frame, turns where the case says; the tint comes
// back at the end and the target is marked.
TEST(PalettePulses, PulsesOfTheTargetEndWithItsStatusTintBack) {
    const PulseCase cases[] = {
        {73, 117, {16, 0, 16}, 64},
        {73, 152, {16, 0, 16}, 64},
        {106, 149, {-16}, 32},
    };
    for (const PulseCase& c : cases) {
        SCOPED_TRACE(c.ability);
        Bench b;
        EnemyCombatant& target = g_enemy_combatants[0];
        target.status |= 0x80;
        b.start_launcher(c.launcher, 0, 3, c.ability);
        std::vector<int> reds;
        while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 200) {
            b.frame();
            const PaletteEffectSlot* s = slot_of(&target.head);
            // The pulse moves all three channels alike; the status tint does not.
            if (s && s->green == s->red) reds.push_back(s->red);
        }
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << b.dump();
        std::vector<int> turns;
        for (size_t i = 1; i + 1 < reds.size(); i++)
            if ((reds[i] - reds[i - 1]) * (reds[i + 1] - reds[i]) < 0) turns.push_back(reds[i]);
        EXPECT_EQ(turns, c.turns);
        EXPECT_EQ(b.count("mark 3"), 1);
        EXPECT_EQ(b.frame_of("done"), 1 + c.frames + 1);
        const PaletteEffectSlot* tint = slot_of(&target.head);
        ASSERT_NE(tint, nullptr) << "the status tint is back";
        EXPECT_EQ(tint->red, -6);
        EXPECT_EQ(tint->green, -10);
    }
}

// With every slot taken the pulses write nothing and keep their 64 and 32 frames.
TEST(PalettePulses, WithoutASlotThePulsesKeepTheirTime) {
    for (auto [launcher, ability, frames] : {std::tuple{73, 117, 64}, std::tuple{106, 149, 32}}) {
        SCOPED_TRACE(ability);
        Bench b;
        b.fill_palette_slots();
        b.start_launcher(static_cast<uint8_t>(launcher), 0, 3, static_cast<uint16_t>(ability));
        ASSERT_TRUE(b.run_until_done(200));
        EXPECT_EQ(b.frame_of("done"), 1 + frames + 1);
        EXPECT_EQ(b.count("mark 3"), 1);
        for (const PaletteEffectSlot& s : g_palette_effects) EXPECT_EQ(s.red | s.green | s.blue, 0);
    }
}

// 118: the flinch 16 frames in, before the first curtain (4 frames of delay, 24 of life) ends;
// the mark 16 frames after the last but one curtain ends.
TEST(Curtains, TheTargetFlinchesBeforeAnyCurtainEndsAndIsMarkedAfterTheLast) {
    Bench b;
    b.start_launcher(60, 0, 3, 118);
    b.frame();
    const std::vector<BattleTask*> curtains = b.effects(47);
    ASSERT_EQ(curtains.size(), 8u);
    for (size_t i = 0; i < 8; i++) EXPECT_EQ(task_timer(curtains[i]->head), 4 * (i + 1) - (curtains[i] > b.launcher() ? 1 : 0));
    ASSERT_TRUE(b.run_until_done(300)) << b.dump();
    const int flinch = b.frame_of("condition 3 16");
    const std::vector<int> frees = b.frames_of("free");
    ASSERT_GE(frees.size(), 8u);
    EXPECT_EQ(flinch, 1 + 16);
    EXPECT_LT(flinch, frees.front());
    EXPECT_EQ(b.frame_of("mark 3"), b.frame_of("done"));
    EXPECT_GE(b.frame_of("mark 3"), frees[6] + 16);
    EXPECT_LE(b.frame_of("mark 3"), frees[6] + 18);
}

// With task room for one curtain, or none, the wait for the last curtain still ends.
TEST(Curtains, FewerThanTwoCurtainsStillEndTheEffect) {
    for (int room : {1, 0}) {
        SCOPED_TRACE(room);
        Bench b;
        b.fill_low_task_slots(BATTLE_TASK_COUNT - 1 - room);
        ASSERT_TRUE(b.start_launcher(60, 0, 3, 118));
        b.frame();
        EXPECT_EQ(static_cast<int>(b.effects(47).size()), room);
        ASSERT_TRUE(b.run_until_done(300)) << b.dump();
        EXPECT_EQ(b.count("condition 3 16"), 1);
        EXPECT_EQ(b.count("mark 3"), 1);
    }
}

// The stain is a subtractive ring and disc on layer 5; each curtain 32 additive textured quads at
// the map rows, bright at the bottom, texels v 40 to 48.
TEST(Curtains, TheStainAndTheCurtainsAsDrawn) {
    Bench b;
    b.start_launcher(60, 0, 3, 118);
    b.run_frames(12);
    const std::vector<Packet> all = magic::frame_packets();
    int ring = 0, disc = 0, modes5 = 0;
    for (const Packet& p : all) {
        if (p.layer != 5) continue;
        ring += p.kind() == PRIM_GOURAUD_QUAD;
        disc += p.kind() == PRIM_GOURAUD_TRIANGLE;
        modes5 += p.kind() == PRIM_DRAW_MODE;
    }
    EXPECT_EQ(ring, 32);
    EXPECT_EQ(disc, 32);
    EXPECT_EQ(modes5, 4);
    int shown = 0;
    for (BattleTask* t : b.effects(47)) shown += task_state(t->head) != 0;
    ASSERT_GT(shown, 0);
    const std::vector<Packet> quads = magic::of_kind(all, PRIM_GOURAUD_TEXTURED_QUAD);
    EXPECT_EQ(static_cast<int>(quads.size()), 32 * shown);
    for (const Packet& p : quads) {
        const auto& q = p.as<PrimGouraudTexturedQuad>();
        EXPECT_GE(p.row, 0);
        EXPECT_TRUE(p.semi());
        EXPECT_EQ(q.v0.v, 40);
        EXPECT_EQ(q.v2.v, 48);
        EXPECT_EQ(q.head.r, 1);
        EXPECT_EQ(q.v3.r % 8, 0);
        EXPECT_EQ(q.v1.word, plat_texture_page_word(0, 1, 832, 256));
    }
}

}  // namespace
