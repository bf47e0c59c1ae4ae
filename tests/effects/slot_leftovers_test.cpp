// What an effect draws and plays never depends on what the slot's last user left in it: each
// case runs twice from the same start, once on slots that a previous object filled with 0xA5 and
// once on zeroed ones, and the packets of the real runner and draw pass and the sounds heard
// must be the same frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "effects/effects.h"
#include "events/modules/modules.h"
#include "events/scene_toolkit.h"
#include "field/objects/effect_slots.h"
#include "field/objects/placement.h"
#include "platform/random.h"
#include "support/kits/set_piece_kit.h"

namespace {

constexpr uint8_t LEFTOVER = 0xA5;

// One frame's script byte 0 (nullopt: as it was).
using Cues = std::function<SpCue(int frame)>;

// Every slot freed after an object whose bytes were all `fill`, then `spawn`, then `frames`
// frames; one line per packet (layers and map rows) and per sound, each with its frame.
std::vector<std::string> run_on(uint8_t fill, const std::function<void()>& spawn, int frames, const Cues& cues) {
    SetPieceKit kit;
    kit.look_at(16, 16);
    plat_rand_reset();
    for (int i = 0; i < EFFECT_OBJECT_COUNT; i++) fx_kit_dirty_slot(i, fill);
    spawn();
    std::vector<std::string> out;
    for (int n = 0; n < frames; n++) {
        const SpFrame f = kit.frame(cues(n));
        const std::string at = std::to_string(n) + " ";
        for (const std::string& l : f.trace) out.push_back(at + l);
        for (const std::string& l : f.rows) out.push_back(at + l);
        for (uint16_t s : f.sounds) out.push_back(at + "sound " + std::to_string(s));
    }
    fld_clear_all_effects();
    std::memset(g_script_scratch, 0, sizeof g_script_scratch);
    std::memset(g_module_flag_blocks, 0, sizeof g_module_flag_blocks);
    return out;
}

// The run on leftovers and on a clean pool; the clean one must show something.
void expect_same_on_leftovers(const std::function<void()>& spawn, int frames, const Cues& cues,
                              bool shows_something = true) {
    const std::vector<std::string> clean = run_on(0, spawn, frames, cues);
    const std::vector<std::string> dirty = run_on(LEFTOVER, spawn, frames, cues);
    if (shows_something) EXPECT_FALSE(clean.empty());
    EXPECT_EQ(dirty, clean);
}

SpCue script_byte(uint8_t v) { return {.scratch0 = v}; }

void place(uint8_t kind, uint8_t parameter) {
    const uint8_t record[7] = {14, kind, 0, 16, 0, 16, parameter};
    fld_create_effect_from_record(record);
}

// Every kind and every set piece a placement record can make: the record gives the kind, the
// point and the parameter, nothing of the slot's past.
TEST(SlotLeftovers, EveryPlacedKindAndSetPieceIgnoresWhatTheSlotHeld) {
    const Cues start_byte = [](int n) { return script_byte(n < 4 ? 0 : 5); };
    for (int kind = 0; kind < 187; kind++) {
        const int parameters = kind == 24 ? 105 : 1;
        for (int p = 0; p < parameters; p++) {
            SCOPED_TRACE("kind " + std::to_string(kind) + " parameter " + std::to_string(p));
            expect_same_on_leftovers([=] { place(static_cast<uint8_t>(kind), static_cast<uint8_t>(p)); }, 48,
                                     start_byte, false);
        }
    }
}

// Area 82's machine: its centre was read from two words nothing had written.
TEST(SlotLeftovers, ThePyramidMachineStandsOnItsOwnPointAndClicksTheSame) {
    expect_same_on_leftovers([] { place(24, 36); }, 120, [](int n) { return script_byte(n < 3 ? 0 : 5); });
}

// Area 82's light sequence up to its turning column, which stands on the same centre.
TEST(SlotLeftovers, TheLightSequenceTurnsItsColumnOnItsOwnPoint) {
    // Each value held long enough for the step that waits on it; the column shows from 55 on.
    const uint8_t values[] = {38, 38, 41, 50, 53, 55, 58};
    const Cues cues = [&](int n) { return script_byte(n < 2 ? 0 : values[std::min<int>(6, (n - 2) / 130)]); };
    const std::vector<std::string> clean = run_on(0, [] { place(24, 63); }, 2 + 7 * 130, cues);
    size_t column = 0;
    for (const std::string& l : clean) column += l.find("L5 textured_quad") != std::string::npos;
    EXPECT_GT(column, 0u);
    EXPECT_EQ(run_on(LEFTOVER, [] { place(24, 63); }, 2 + 7 * 130, cues), clean);
}

// Kind 105 as story module 10 starts it: the master at the leader's feet, nine children from
// slots a previous user left.
TEST(SlotLeftovers, TheFlameColumnsFaceTheSameWay) {
    expect_same_on_leftovers([] { evt_spawn_effect_on_ground(105, 0, 16 << 16, 16 << 16); }, 140,
                             [](int) { return SpCue{}; });
}

// Kind 73's scattered orbs as story module 7 spawns them: their rise sound listens to a byte the
// scene does not write.
TEST(SlotLeftovers, TheScatteredOrbsRiseWithTheirSound) {
    const auto spawn = [] {
        ObjectHead* o = evt_module07_spawn_figure(0);
        ASSERT_NE(o, nullptr);
        o->x = o->z = 16 << 16;
    };
    const std::vector<std::string> dirty = run_on(LEFTOVER, spawn, 200, [](int) { return SpCue{}; });
    size_t rise = 0;
    for (const std::string& l : dirty) rise += l.find("sound 513") != std::string::npos;
    EXPECT_EQ(rise, 1u);
    EXPECT_EQ(dirty, run_on(0, spawn, 200, [](int) { return SpCue{}; }));
}

// Kind 186 as area 121 spawns it: in use and its kind, nothing else; its angle starts at 0.
TEST(SlotLeftovers, TheLineBesideExtraActorOneStartsAtAngleZero) {
    const auto spawn = [] {
        g_extra_actors[1].head.x = g_extra_actors[1].head.z = 16 << 16;
        fx_spawn_effect(186);
    };
    expect_same_on_leftovers(spawn, 20, [](int) { return SpCue{}; });
}

// Kind 158 as story module 15 spawns it in area 174: option bits 12 (second picture, open at
// once), cue 6, sound bits 1 (silent opening). It opens without a sound, waits for its cue and
// closes with 515, whatever the slot held (or the shimmer another box left).
TEST(SlotLeftovers, TheLightBoxTakesItsOptionsCueAndSoundsFromItsSpawner) {
    const auto spawn = [] { evt_module15_spawn_marker(16 << 16, 16 << 16, 12, 6, 1); };
    const Cues cue_at_30 = [](int n) { return script_byte(n < 30 ? 0 : 6); };
    run_on(0, [] { evt_module15_spawn_marker(16 << 16, 16 << 16, 0, 0, 0); }, 60, cue_at_30);  // another box first
    const std::vector<std::string> clean = run_on(0, spawn, 60, cue_at_30);
    std::vector<std::string> sounds;
    for (const std::string& l : clean)
        if (l.find("sound") != std::string::npos) sounds.push_back(l);
    EXPECT_EQ(sounds, std::vector<std::string>{"31 sound 515"});
    EXPECT_EQ(run_on(LEFTOVER, spawn, 60, cue_at_30), clean);
}

}  // namespace
