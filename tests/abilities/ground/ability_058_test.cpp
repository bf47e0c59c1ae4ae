// Ability 58: the ground ring grows from the caster and sets off two pulses at every live
// combatant it reaches, enemies first; then a system message, and the mark once the message
// window is idle.
#include "abilities/ground/ability_058.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/combatants.h"
#include "core/ui/message_window.h"
#include "field/party/party_actor.h"
#include "support/kits/ability_bench.h"

namespace {

// Drives launcher 82 on an ability bench and checks the growing ring of type 63, the pulses it
// starts, the message and the closing mark. The Ring fixture places three party members and three
// enemies at chosen distances from the caster. Its frame() steps the bench and records each pulse
// record that has just turned active, so a test that looks at pulses must step through it and not
// through the bench. The tests read state from task fields, the bench's trace and its packet
// lines.
constexpr uint8_t LAUNCHER = 82;
constexpr uint8_t RING = 63;

// Positions are 16.16 fixed point with one cell as 65536, so 4.5 cells become 294912. The height
// is left alone.
void at_cells(ObjectHead& h, double x, double z) {
    h.x = static_cast<int32_t>(x * 65536);
    h.z = static_cast<int32_t>(z * 65536);
}

struct Ring {
    AbilityBench b;
    // Pulses as they start: combatant id and start delay, in pool order within a frame.
    std::vector<std::pair<int, int>> pulses;
    // Whether each record was active at the last look. A pulse counts as new when its record goes
    // from unused to active.
    bool seen[ABL_PULSE_COUNT] = {};
    Ring() {
        b.battle.system_texts(20);
        // The caster at (4.5, 12.5); member 1 and enemy 0 both 2 cells away, enemy 1 out, enemy 2
        // past the ring's last radius (12 cells), member 2 10 cells away.
        b.member(0, 0);
        b.member(1, 1);
        b.member(2, 2);
        b.enemy(0);
        b.enemy(1);
        b.enemy(2);
        at_cells(g_party_actors[1].head, 6.5, 12.5);
        at_cells(g_party_actors[2].head, 4.5, 2.5);
        at_cells(g_enemy_combatants[0].head, 4.5, 10.5);
        // Enemy 1 is ruled out by its status alone, so its place does not matter to the tests.
        g_enemy_combatants[1].status |= STATUS_OUT;
        at_cells(g_enemy_combatants[2].head, 18.5, 12.5);
        b.look_down_at(4, 10);
    }
    void frame() {
        b.frame();
        for (int i = 0; i < ABL_PULSE_COUNT; i++) {
            ObjectHead& h = g_abl_pulse_pool[i].head;
            const bool used = h.flags & OBJ_ACTIVE;
            // For a pulse, task_children holds the combatant's id and task_timer its start delay,
            // both read in the first frame the record is seen active.
            if (used && !seen[i]) pulses.push_back({task_children(h), task_timer(h)});
            seen[i] = used;
        }
    }
    // Gives up after 400 frames without failing, so the callers check the message count
    // themselves.
    void run_until_message() {
        while (b.count("message") == 0 && b.frames_run < 400) frame();
    }
};

TEST(GroundRing, TheRadiusGrowsBy32AndStopsAfterTheFrameItReaches1544) {
    Ring r;
    r.b.start_launcher(LAUNCHER, 0, 3, 58);
    std::vector<int> radii;
    for (int i = 0; i < 60; i++) {
        r.b.frame();
        const std::vector<BattleTask*> ring = r.b.effects(RING);
        // The 60 frames allowed are more than the 49 expected, so the loop sees the ring's task go
        // away.
        if (ring.empty()) break;
        // The ring task keeps its radius in velocity_x, at 128 to a cell: 1544 is just over 12
        // cells.
        radii.push_back(ring[0]->head.velocity_x);
    }
    // From 8 to 1544 is 1536, or 48 steps of 32, and the first radius makes 49.
    ASSERT_EQ(radii.size(), 49u);
    for (size_t i = 0; i < radii.size(); i++) EXPECT_EQ(radii[i], 8 + 32 * static_cast<int>(i));
    EXPECT_EQ(radii.back(), 1544);
}

TEST(GroundRing, EveryLiveCombatantInReachButTheCasterGetsTwoPulsesEnemiesFirst) {
    Ring r;
    r.b.watch_sounds();
    r.b.start_launcher(LAUNCHER, 0, 3, 58);
    r.run_until_message();
    ASSERT_EQ(r.b.count("message 1,60"), 1) << r.b.dump();
    EXPECT_EQ(g_battle_messages[0].text, sys_system_text(20));
    std::map<int, std::vector<int>> delays;
    for (auto [id, delay] : r.pulses) delays[id].push_back(delay);
    // Member 1 and enemy 0 are reached in the same frame: the enemy's pulses come first.
    ASSERT_GE(r.pulses.size(), 4u);
    // Ids 0 to 2 are the party and 3 onwards the enemies, so 3 is enemy 0. The second pulse
    // follows the first by 12 frames.
    EXPECT_EQ(r.pulses[0], std::make_pair(3, 1));
    EXPECT_EQ(r.pulses[1], std::make_pair(3, 13));
    EXPECT_EQ(r.pulses[2], std::make_pair(1, 1));
    EXPECT_EQ(r.pulses[3], std::make_pair(1, 13));
    // Comparing the whole map also catches a third pulse or one for a combatant that should have
    // none.
    EXPECT_EQ(delays, (std::map<int, std::vector<int>>{{1, {1, 13}}, {2, {1, 13}}, {3, {1, 13}}}));
    for (uint8_t id : {1, 2, 3}) EXPECT_EQ(g_abl_ring_reached[id], 255);
    // Id 0 is the caster, 4 is out and 5 stands 14 cells away, so none of them is marked as
    // reached.
    for (uint8_t id : {0, 4, 5}) EXPECT_EQ(g_abl_ring_reached[id], 0);
    EXPECT_EQ(r.b.count("sound 256"), 1);
}

TEST(GroundRing, TheMarkWaitsForTheMessageWindowNotForATimer) {
    Ring r;
    r.b.start_launcher(LAUNCHER, 0, 3, 58);
    r.run_until_message();
    ASSERT_EQ(r.b.count("message"), 1);
    // The test holds the window busy by hand; clearing it must let the launcher finish in the very
    // next frame.
    g_battle_message_busy = 1;
    r.b.run_frames(200);
    EXPECT_EQ(r.b.count("done"), 0);
    EXPECT_EQ(r.b.count("mark"), 0);
    g_battle_message_busy = 0;
    r.b.frame();
    EXPECT_EQ(r.b.count("done"), 1) << r.b.dump();
    EXPECT_EQ(r.b.count("mark 3"), 1);
    EXPECT_TRUE(r.b.run_until_idle(2));
}

TEST(GroundRing, AFullPulsePoolGivesFewerPulsesAndTheSameEnd) {
    Ring r;
    r.b.start_launcher(LAUNCHER, 0, 3, 58);
    r.b.frame();
    // All but three records taken by records that never run.
    for (int i = 0; i < ABL_PULSE_COUNT - 3; i++) {
        g_abl_pulse_pool[i].head.flags = OBJ_ACTIVE;
        task_state(g_abl_pulse_pool[i].head) = 9;
        // Marked as seen, or frame() would record these fillers as new pulses.
        r.seen[i] = true;
    }
    r.run_until_message();
    // Six pulses are wanted and three records are free. Member 2 is 8 cells further out than the
    // near pair, 1024 / 32 = 32 frames later, while the first pulse lives 33 frames, so no record
    // comes free in time.
    EXPECT_EQ(r.pulses.size(), 3u);
    EXPECT_EQ(r.b.count("message 1,60"), 1);
    ASSERT_TRUE(r.b.run_until_done(2)) << r.b.dump();
    EXPECT_EQ(r.b.count("mark 3"), 1);
}

TEST(GroundRing, APulseStandsOnItsCombatantFor32FramesDrawnAsAFadingRing) {
    Ring r;
    r.b.start_launcher(LAUNCHER, 0, 3, 58);
    auto count = [&](const std::string& prefix) {
        int n = 0;
        for (const std::string& l : r.b.packets) n += l.rfind(prefix, 0) == 0;
        return n;
    };
    int alive = 0, drawn = 0;
    while (r.b.count("message") == 0 && r.b.frames_run < 400) {
        r.frame();
        ObjectHead& first = g_abl_pulse_pool[0].head;  // enemy 0's first pulse
        // Record 0 is still taken when member 2 is reached, so this counts one pulse and not a
        // later one in the same record.
        if (first.flags & OBJ_ACTIVE) alive++;
        if ((first.flags & OBJ_ACTIVE) && task_sub_state(first) == 2) {
            EXPECT_EQ(first.x, g_enemy_combatants[0].head.x);
            EXPECT_EQ(first.z, g_enemy_combatants[0].head.z);
        }
        // Packets are compared only in frames without the ring, where the pulses alone account for
        // the counts.
        if (!r.b.effects(RING).empty()) continue;
        std::vector<int> greys;
        // A pulse's grey is six times its counter, so a counter of 10 gives 60,60,60.
        for (BattleTask& t : g_abl_pulse_pool)
            if ((t.head.flags & OBJ_ACTIVE) && task_sub_state(t.head) == 2) greys.push_back(6 * task_counter(t.head));
        EXPECT_EQ(count("L5 gouraud_quad semi"), 16 * static_cast<int>(greys.size()));
        EXPECT_EQ(count("L5 draw_mode tpage=0x0035"), static_cast<int>(greys.size()));
        EXPECT_EQ(count("L5 draw_mode tpage=0x0015"), static_cast<int>(greys.size()));
        // Pulses started in the same frame share a counter and so a grey; two of them give 32
        // quads of one colour.
        std::map<int, int> of_grey;
        for (int g : greys) of_grey[g]++;
        for (auto [g, n] : of_grey) {
            const std::string lit = std::to_string(g) + "," + std::to_string(g) + "," + std::to_string(g);
            EXPECT_EQ(count("L5 gouraud_quad semi rgb=" + lit), 16 * n) << lit;
        }
        drawn += !greys.empty();
    }
    // One frame of delay, then 32 of fading; member 2's pulses outlive the ring.
    EXPECT_EQ(alive, 33);
    // Proves that the packet checks above ran on a fair number of frames with pulses in them.
    EXPECT_GT(drawn, 20);
}

}  // namespace
