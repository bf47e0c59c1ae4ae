// The caster doubles of abilities 154 and 161: the double is drawn as the posed caster (its
// animation, palette and place, for a member or an enemy caster) while the caster is hidden;
// 154's images grow to 1.5 x 2.5 and the mark follows the last of them; 161's red flash runs
// t = 4, 8, 12, 16, 16.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/combatants.h"
#include "core/data/data_files.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "field/party/party_actor.h"
#include "platform/packets.h"
#include "support/kits/ability_bench.h"
#include "support/kits/packet_trace.h"

namespace {

int frame_of(const AbilityBench& b, const std::string& text) {
    for (const std::string& l : b.trace)
        if (l.find(text) != std::string::npos) return std::stoi(l.substr(1));
    return -1;
}

struct Doubles {
    AbilityBench b;
    Doubles() {
        b.member(0, 0);
        b.member(1, 1);
        b.enemy(0);
        b.look_down_at(4, 9);
        b.sprite_set(DATA_MODEL_TABLE, 40);
        b.sprite_set(0xE0000, 4);
        for (ObjectHead* h : {&g_party_actors[0].head, &g_enemy_combatants[0].head}) {
            g_current_object = h;
            fld_set_animation(3);
        }
        // An enemy keeps a palette of its own bank.
        g_enemy_combatants[0].head.colour_mode = 1;
        g_enemy_combatants[0].head.colour_table = 7;
    }
};

// The object's sprite as the draw pass draws it: queued, then drawn, one packet line.
std::string drawn(ObjectHead& o) {
    const uint8_t hidden = o.flags & OBJ_HIDDEN;
    o.flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    g_current_object = &o;
    fld_queue_sprite();
    uint8_t* at = g_prim_cursor;
    fld_draw_sprite();
    o.flags |= hidden;
    g_sprite_count = 0;
    if (g_prim_cursor == at) return "";
    // The parts' place in the frame's part table says nothing about the look.
    std::string line = trace_packet(reinterpret_cast<const PrimPacket*>(at), 0);
    const size_t parts = line.find(" parts=");
    return line.erase(parts, line.find(' ', parts + 1) - parts);
}

struct DoubleCase {
    uint8_t launcher;
    uint16_t ability;
    uint8_t type;
    int state;
};

TEST(CasterDoubles, TheDoubleIsDrawnAsThePosedCasterWhileTheCasterIsHidden) {
    for (const DoubleCase& c : {DoubleCase{35, 154, 82, 1}, DoubleCase{111, 161, 84, 0}}) {
        for (uint8_t caster : {0, 3}) {
            SCOPED_TRACE(std::to_string(c.ability) + " caster " + std::to_string(caster));
            Doubles d;
            d.b.start_launcher(c.launcher, caster, caster == 0 ? 3 : 1, c.ability);
            d.b.frame();
            const auto twins = d.b.effects(c.type, c.state);
            ASSERT_EQ(twins.size(), 1u);
            ObjectHead& twin = twins[0]->head;
            ObjectHead& posed = *btl_combatant_head(caster);
            EXPECT_TRUE(posed.flags & OBJ_HIDDEN);
            EXPECT_EQ(twin.animation, posed.animation);
            EXPECT_EQ(twin.sequence_position, posed.sequence_position);
            const std::string twin_line = drawn(twin), caster_line = drawn(posed);
            ASSERT_NE(twin_line.find("part_sprite"), std::string::npos) << twin_line;
            EXPECT_EQ(twin_line, caster_line);
            ASSERT_TRUE(d.b.run_until_done(400)) << d.b.dump();
            EXPECT_FALSE(posed.flags & OBJ_HIDDEN);
            EXPECT_LE(frame_of(d.b, "shown " + std::to_string(caster)), frame_of(d.b, "done"));
            EXPECT_EQ(d.b.count("mark " + std::to_string(caster == 0 ? 3 : 1)), 1);
        }
    }
}

TEST(CasterDoubles, The154ImagesGrowToOneAndAHalfByTwoAndAHalfAndTheMarkFollowsTheLast) {
    Doubles d;
    d.b.start_launcher(35, 0, 3, 154);
    int32_t widest = 0, tallest = 0;
    int images = 0, last_image_end = -1;
    std::vector<BattleTask*> seen;
    while (!(g_battle_flags & BF_ACTION_DONE) && d.b.frames_run < 400) {
        d.b.frame();
        const auto now = d.b.effects(82, 0);
        images = std::max(images, static_cast<int>(now.size()));
        for (BattleTask* t : now) {
            widest = std::max(widest, t->head.scale_x);
            tallest = std::max(tallest, t->head.scale_y);
        }
        if (!now.empty()) last_image_end = d.b.frames_run + 1;  // the frame in which they are gone
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << d.b.dump();
    EXPECT_GT(images, 1);
    EXPECT_EQ(widest, 0x18000);
    EXPECT_EQ(tallest, 0x28000);
    // The launcher, stepped before its images, sees the last one gone in the next frame.
    EXPECT_EQ(frame_of(d.b, "mark 3"), last_image_end + 1);
    EXPECT_EQ(d.b.count("condition 3 16"), 1);
    EXPECT_LT(frame_of(d.b, "condition 3 16"), frame_of(d.b, "mark 3"));
}

TEST(CasterDoubles, The161FlashRunsFiveFramesRedToTheEdges) {
    Doubles d;
    d.b.start_launcher(111, 0, 3, 161);
    std::vector<int> middles;
    while (!(g_battle_flags & BF_ACTION_DONE) && d.b.frames_run < 400) {
        d.b.frame();
        for (const std::string& p : d.b.packets) {
            unsigned r = 0, g = 0, b = 0;
            if (p.rfind("L1 gouraud_quad semi rgb=192,96,96 (0,0,", 0) != 0) continue;
            const size_t at = p.find("rgb=", p.find("rgb=", p.find('(')) + 1);
            ASSERT_EQ(std::sscanf(p.c_str() + at, "rgb=%u,%u,%u", &r, &g, &b), 3) << p;
            EXPECT_EQ(g, r / 2);
            EXPECT_EQ(b, r / 2);
            middles.push_back(static_cast<int>(r));
        }
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << d.b.dump();
    EXPECT_EQ(middles, (std::vector<int>{48, 96, 144, 192, 192}));
    EXPECT_EQ(d.b.count("mark 3"), 1);
}

}  // namespace
