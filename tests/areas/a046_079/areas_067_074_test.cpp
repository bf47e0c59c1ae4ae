// Areas 67 to 74: the choices, callouts and handlers as a table of cases, then the balloons and
// emotes over each slot, the shakes and area 74's pushes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "areas/a046_079/area_067_074.h"
#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/global_events.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "support/kits/area_cases.h"

namespace {

using C = AreaCase;

// Fills the member list and the actors alike, so both lookups agree. The screen x of 0, 10 and 20
// sets the three members apart.
void party_of_three(uint8_t a, uint8_t b, uint8_t c) {
    g_party_count = 3;
    const uint8_t ids[] = {a, b, c};
    for (int k = 0; k < 3; k++) {
        g_party_members[k] = ids[k];
        g_party_actors[k].character.character_id = ids[k];
        g_party_actors[k].head.flags = OBJ_ACTIVE;
        g_party_actors[k].head.screen_x = static_cast<int16_t>(10 * k);
    }
}
// Makes n different entries with one item each, since the teacher in area 68 counts entries: 14
// are refused and 15 are enough. n must not exceed the size of the inventory.
void entries_of_category_1(int n) {
    for (int e = 0; e < n; e++) {
        g_inventory.ids[1][e] = static_cast<uint8_t>(e + 1);
        g_inventory.counts[1][e] = 1;
    }
}

TEST(Areas67To74, TheChoicesCalloutsAndHandlers) {
    // Most answers show a message, and some also leave a value in scratch byte 0 for the scene's
    // script. An answer past the end of a question's table only closes the window, as in the third
    // question with answer 2.
    area_case_check({
        {"sixth answer stores 6", 67, C::CHOICE, 0, 5, nullptr, {"message 52", "scratch 0=6"}},
        {"first answer", 67, C::CHOICE, 0, 0, nullptr, {"message 47"}},
        {"second question", 67, C::CHOICE, 1, 3, nullptr, {"message 59"}},
        {"third question", 67, C::CHOICE, 2, 1, nullptr, {"message 63", "scratch 0=5"}},
        {"third question past its table", 67, C::CHOICE, 2, 2, nullptr, {"close"}},
        {"kind 45 at the object", 67, C::CALLOUT, 2, 0, [] { g_field_actors[0].head.x = 0x50000; }, {"effect kind 45"}, 0,
         nullptr, [] { EXPECT_EQ(g_effect_objects[0].x, 0x50000); }},
        {"leader 6's scene", 67, C::CALLOUT, 17, 0,
         [] {
             // Scratch byte 2 starts at 9 so that the leader's scene is seen to clear it. The next
             // case keeps the 9 and must change nothing for another leader.
             g_party_actors[0].character.character_id = 6;
             g_script_scratch[2] = 9;
         },
         {"scratch 2=0", "lock", "scene 4.0"}, 0, nullptr, [] { EXPECT_EQ(g_scene_step, 4); }},
        {"no scene for another", 67, C::CALLOUT, 17, 0, [] { g_script_scratch[2] = 9; }, {}},
        {"the cell", 67, C::CALLOUT, 18, 0, [] { fld_set_attr_grid(37, 11, 5); }, {"cell 37,11=0"}},
        {"record entry 1", 67, C::CALL, 0, 0, nullptr, {"routine 44 state 0 param 1", "lock"}, 0,
         [] { g_object_handlers[31](&g_field_actors[0], g_global_flags); }},
        {"answer 0 stores 20", 68, C::CHOICE, 0, 0, nullptr, {"message 39", "scratch 0=20"}},
        {"answer 1 closes and stores 3", 68, C::CHOICE, 0, 1, nullptr, {"close", "scratch 0=3"}},
        {"second answer shows 49", 68, C::CHOICE, 1, 1, nullptr, {"message 49", "scratch 0=255"}},
        {"14 entries are too few", 68, C::CHOICE, 2, 0, [] { entries_of_category_1(14); },
         {"message 131", "apprentice state 6"}},
        {"15 entries", 68, C::CHOICE, 2, 0, [] { entries_of_category_1(15); }, {"message 130"}},
        {"declined", 68, C::CHOICE, 2, 1, [] { entries_of_category_1(15); }, {"message 132", "apprentice state 6"}},
        {"area 50's closing question", 68, C::CHOICE, 6, 1, nullptr, {"message 132", "apprentice state 6"}},
        {"teacher 3", 68, C::CALL, 0, 0, nullptr, {"scratch 3=4", "routine 4 state 0 param 3", "lock"}, 0,
         [] {
             // The handler gets slot 4, and that number arrives in scratch byte 3. It also puts
             // the actor in mode 4 and on script 5, where area 59's teacher goes to script 0.
             g_object_handlers[25](&g_field_actors[4], g_global_flags);
             EXPECT_EQ(g_field_actors[4].head.mode, 4);
             EXPECT_EQ(g_field_actors[4].script.script_index, 5);
         }},
        {"kind 60 for the actor", 71, C::CALLOUT, 0, 0, [] { g_current_field_actor = &g_field_actors[3]; },
         {"effect kind 60", "sound 519"}, 519, nullptr, [] { EXPECT_EQ(g_effect_objects[0].parameter, 3); }},
        {"no slot, no sound", 71, C::CALLOUT, 0, 0,
         [] {
             // With every effect slot marked active the spawn finds no room. The callout must then
             // leave out sound 519 as well, so the sound depends on the spawn.
             for (EffectObject& e : g_effect_objects) e.flags = OBJ_ACTIVE;
         },
         {}, 519},
        {"kind 37", 71, C::CALLOUT, 1, 0, nullptr, {"effect kind 37"}},
        {"ability 165 not learned", 74, C::CHOICE, 0, 0, nullptr, {"message 147", "apprentice state 6"}},
        {"ability 165 learned", 74, C::CHOICE, 0, 0, [] { sys_set_flag(g_abilities_acquired, 165); }, {"message 146"}},
        {"declined", 74, C::CHOICE, 0, 2, nullptr, {"message 148", "apprentice state 6"}},
        {"closing question", 74, C::CHOICE, 3, 0, nullptr, {"close"}},
        {"teacher 7", 74, C::CALL, 0, 0, nullptr, {"routine 4 state 0 param 7", "lock"}, 0,
         [] { g_object_handlers[28](&g_field_actors[0], g_global_flags); }},
    });
}

// Each balloon and emote callout over its slot, with its picture and the height of that slot's
// member; g_current_object is left on the actor. A missing member gets none.
TEST(Areas67To74, BalloonsAndEmotesOverEachSlot) {
    // One row for each callout: its area and number, the party slot it must draw over, the picture
    // and whether it is an emote or a balloon.
    struct Case {
        uint16_t area;
        uint8_t n, slot, picture;
        bool emote;
        int8_t height;  // for the member ids 2, 4, 8 in slots 0, 1, 2
    } cases[] = {
        {67, 3, 0, 3, true, 50},  {67, 5, 2, 3, true, 28},   {67, 7, 1, 3, false, 48}, {67, 9, 0, 1, false, 48},
        {67, 11, 2, 1, false, 0}, {67, 16, 0, 4, false, 40}, {68, 0, 1, 4, false, 40}, {68, 1, 2, 4, false, 32},
        {68, 5, 2, 1, false, 40}, {68, 7, 1, 3, false, 48},
    };
    for (const Case& c : cases) {
        // Area and callout in one number, so a failure in area 67, callout 11 is traced as 6711.
        SCOPED_TRACE(c.area * 100 + c.n);
        area_case_reset(c.area);
        // All three members must exist, because a callout for a missing slot spawns nothing and
        // there would be no effect to look at.
        party_of_three(2, 4, 8);
        g_area_code[c.area]->routines[c.n]();
        PartyActor& p = g_party_actors[c.slot];
        EXPECT_EQ(g_current_object, &p.head);
        // The spawned effect's index is kept in the member's head. The assert stops the test
        // before a bad index reads past the array.
        ASSERT_LT(p.head.parameter, EFFECT_OBJECT_COUNT);
        const EffectObject& e = g_effect_objects[p.head.parameter];
        EXPECT_EQ(e.flags & OBJ_ACTIVE, OBJ_ACTIVE);
        EXPECT_EQ(e.kind, c.picture);
        // Emotes and balloons share pictures, such as 3 in callouts 3 and 7 of area 67, so kind
        // cannot tell them apart; an emote is known by slot 25.
        EXPECT_EQ(e.slot == 25, c.emote);
    }
    area_case_reset(68);  // one member: nothing over slot 2
    g_area_code[68]->routines[1]();
    // Every effect slot is checked, since a balloon for the missing member could have landed in
    // any of them.
    for (const EffectObject& e : g_effect_objects) EXPECT_FALSE(e.flags);
}

// The shakes move the object on a diagonal and bring it back where it began.
TEST(Areas67To74, TheShakes) {
    // The widest offset is in 16.16 cells: 2048 is 1/32 of a cell and 4096 is 1/16.
    struct Case {
        uint16_t area;
        uint8_t n;
        int frames;
        int32_t widest;
    } cases[] = {{68, 2, 17, 2048}, {68, 3, 17, 4096}, {69, 0, 65, 2048}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area * 100 + c.n);
        area_case_reset(c.area);
        ObjectHead& o = g_field_actors[0].head;
        o.x = o.z = 0x100000;
        int32_t widest = 0;
        int frames = 0;
        do {
            // The counter is reset before every call, so 98 afterwards means that the shake is
            // still running and 100 means that it has ended.
            g_field_actors[0].script.program_counter = 100;
            g_area_code[c.area]->routines[c.n]();
            widest = std::max(widest, std::abs(o.x - 0x100000));
            // Any offset in x must be matched by the opposite one in z, on every frame and not
            // just at the widest point.
            EXPECT_EQ(o.x - 0x100000, 0x100000 - o.z);
            frames++;
        } while (g_field_actors[0].script.program_counter == 98 && frames < 200);
        // The call that ends the shake is counted too, so 17 frames of waiting make 18 calls.
        EXPECT_EQ(frames, c.frames + 1);
        EXPECT_EQ(widest, c.widest);
        // The return must be exact: a small remainder would add up and move the object a little
        // with each shake.
        EXPECT_EQ(o.x, 0x100000);
        EXPECT_EQ(o.sub_sub_state, 0);
    }
}

// Area 74 with a leader who is able to push, character 2, and the object in the middle of cell
// 8,8. Each Push starts from a full reset, so flags set by an earlier one are gone.
struct Push {
    FieldActor& a = g_field_actors[0];
    Push() {
        area_case_reset(74);
        g_party_actors[0].character.character_id = 2;
        g_party_actors[0].head.model_id = 3;
        a.head.x = 0x88000;
        a.head.z = 0x88000;
        a.script.speed_index = 1;
    }
    // Clears what the last push left on the object, its velocity, step frames and moving bit,
    // because an object still on its way refuses a push. Its position needs no reset, as nothing
    // here carries the movement out.
    void from(uint8_t facing) {
        g_party_actors[0].head.facing = facing;
        a.head.velocity_x = a.head.velocity_z = 0;
        a.head.step_frames = 0;
        a.head.flags = OBJ_ACTIVE;
        g_area_code[74]->routines[0]();
    }
    bool moving() const { return a.head.flags & OBJ_MOVING; }
    static bool flag(uint8_t n) { return sys_test_flag(g_module_flag_blocks[7], n); }
};

TEST(Areas67To74, Area74PushesOnlyForCharacter2AlongZ) {
    // Two pushes toward 5 from the middle: flag 5, kept; a push toward 1 sets 6, and the next
    // toward 5 clears it.
    Push p;
    p.from(5);
    EXPECT_TRUE(p.moving());
    // Three half-cell steps, so one push moves the object a cell and a half.
    EXPECT_EQ(p.a.script.steps_left, 3);
    EXPECT_GT(p.a.head.velocity_z, 0);
    EXPECT_TRUE(Push::flag(5));
    p.from(5);
    EXPECT_TRUE(Push::flag(5));
    EXPECT_FALSE(Push::flag(6));
    p.from(1);
    EXPECT_LT(p.a.head.velocity_z, 0);
    EXPECT_TRUE(Push::flag(6));
    p.from(5);
    EXPECT_FALSE(Push::flag(6));

    // Facing sideways, another leader, an object still moving or one with an actor in its way:
    // nothing.
    for (int c = 0; c < 4; c++) {
        // Pass 0 faces sideways, pass 1 has character 4 as leader, pass 2 has the object still
        // moving and pass 3 has an actor in its way.
        SCOPED_TRACE(c);
        Push q;
        if (c == 1) g_party_actors[0].character.character_id = 4;
        if (c == 2) {
            g_party_actors[0].head.facing = 5;
            // This pass calls the routine directly, because from() would set step_frames back to 0
            // and take away the very condition under test.
            q.a.head.step_frames = 4;  // still on its way
            g_area_code[74]->routines[0]();
        } else {
            if (c == 3) {
                g_field_actors[1].head.flags = OBJ_ACTIVE;
                g_field_actors[1].head.x = q.a.head.x;
                // The other actor stands half a cell further along +z, the way that facing 5
                // pushes.
                g_field_actors[1].head.z = q.a.head.z + 0x8000;
            }
            q.from(c == 0 ? 3 : 5);
        }
        // Both the object and its flag must be untouched: a refused push that still set flag 5
        // would record a move that never happened.
        EXPECT_EQ(q.a.head.velocity_z, 0);
        EXPECT_FALSE(Push::flag(5));
    }
}

}  // namespace
