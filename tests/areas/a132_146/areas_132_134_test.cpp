// Areas 132 to 134: the choices and callouts as a table of cases; area 132's spawns and its sky
// (set-piece sub-kind 95) read from the packets; the balloons by member.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "areas/a132_146/area_132_134.h"
#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/game_state.h"
#include "core/party/characters.h"
#include "effects/effects.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "menus/subscreen_state.h"
#include "support/kits/area_cases.h"
#include "support/kits/effects_kit.h"

namespace {

using C = AreaCase;

// Only marks slots as taken and never frees one, so the count of free slots holds only if the tail
// of the pool was already clear. The free slots end up last: fill_pool(1) leaves just index
// EFFECT_OBJECT_COUNT - 1, and fill_pool(0) leaves none.
void fill_pool(int free_slots) {
    for (int i = 0; i < EFFECT_OBJECT_COUNT - free_slots; i++) g_effect_objects[i].flags = OBJ_ACTIVE;
}
// Starts the service object and the draw flags at nonzero values, so a handler that leaves them
// alone can be told from one that zeroes them. The talked actor is field actor 3, whose service
// kind the cases read afterwards.
void service_setup() {
    g_talked_actor = &g_field_actors[3];
    g_service_object = 5;
    g_field_draw_flags = FIELD_DRAW_ALL;
}

TEST(Areas132To134, TheChoicesAndCallouts) {
    // In each row the setup lambda runs before the handler and the last lambda checks the state
    // after it; the strings in braces are the calls and changes the handler must leave in the
    // trace, in that order.
    area_case_check({
        {"132 facing with bit 2", 132, C::CALLOUT, 0, 0, [] { g_field_actors[0].head.facing = 4; }, {}, 0, nullptr,
         [] { EXPECT_EQ(g_field_actors[0].head.animation, 64); }},
        {"132 facing without", 132, C::CALLOUT, 0, 0, [] { g_field_actors[0].head.facing = 3; }, {}, 0, nullptr,
         [] { EXPECT_EQ(g_field_actors[0].head.animation, 65); }},
        {"132 the smoke", 132, C::CALLOUT, 1, 0, [] { g_effect_objects[0].mode = 7; }, {"effect kind 115"}, 0, nullptr,
         [] {
             // The setup put 7 in mode, so the 0 here must have been written by the callout. The
             // helix case below starts from the same 7 and expects it to survive.
             const EffectObject& e = g_effect_objects[0];
             EXPECT_EQ(e.mode, 0);
             EXPECT_EQ(e.x, 0x2A0000);
             EXPECT_EQ(e.z, 0x1D0000);
         }},
        {"132 the two raised", 132, C::CALLOUT, 2, 0, nullptr, {"effect kind 115", "effect kind 115"}, 0, nullptr,
         [] {
             // The kind 1 object is raised first and takes the lower slot. That order decides the
             // next case: with one slot free, the object that appears is kind 1 and the second is
             // dropped. Read as 16.16 values, the two stand at x 45.5 and 46.5.
             EXPECT_EQ(g_effect_objects[0].kind, 1);
             EXPECT_EQ(g_effect_objects[0].x, 0x2D8000);
             EXPECT_EQ(g_effect_objects[1].kind, 0);
             EXPECT_EQ(g_effect_objects[1].x, 0x2E8000);
             for (int i = 0; i < 2; i++) {
                 EXPECT_EQ(g_effect_objects[i].mode, 1);
                 EXPECT_EQ(g_effect_objects[i].height, 512 << 16);
             }
         }},
        {"132 one slot for two", 132, C::CALLOUT, 2, 0, [] { fill_pool(1); }, {"effect kind 115"}, 0, nullptr,
         [] { EXPECT_EQ(g_effect_objects[EFFECT_OBJECT_COUNT - 1].kind, 1); }},
        {"132 the helix", 132, C::CALLOUT, 3, 0, [] { g_effect_objects[0].mode = 7; }, {"effect kind 116"}, 0, nullptr,
         [] { EXPECT_EQ(g_effect_objects[0].mode, 7); }},
        {"132 the sky ends", 132, C::CALLOUT, 4, 0, [] { g_area_effect_state = 1; }, {}, 0, nullptr,
         [] { EXPECT_EQ(g_area_effect_state, 0); }},

        {"133 the first service", 133, C::CHOICE, 0, 0, service_setup, {"close"}, 0, nullptr,
         [] {
             // Answer 0 picks a service kind and closes the window, leaving the object and the
             // draw flags as service_setup set them.
             EXPECT_EQ(fld_service_kind(g_field_actors[3]), 8);
             EXPECT_EQ(g_service_object, 5);
             EXPECT_EQ(g_field_draw_flags, FIELD_DRAW_ALL);
         }},
        {"133 answer 2 turns the field off", 133, C::CHOICE, 0, 2, service_setup, {"close", "lock", "scene 4.30"}, 0, nullptr,
         [] {
             // Answer 2 also locks the player and starts a scene, so here the service object and
             // the draw flags must both drop from their nonzero start to 0.
             EXPECT_EQ(fld_service_kind(g_field_actors[3]), 4);
             EXPECT_EQ(g_service_object, 0);
             EXPECT_EQ(g_field_draw_flags, 0);
         }},
        {"133 the last service", 133, C::CHOICE, 0, 3, service_setup, {"close"}, 0, nullptr,
         [] { EXPECT_EQ(fld_service_kind(g_field_actors[3]), 5); }},
        {"133 camera down", 133, C::CALLOUT, 1, 0, [] { g_camera_offset_y = 10; }, {}, 0, nullptr,
         [] { EXPECT_EQ(g_camera_offset_y, 6); }},
        {"133 the leader's facing", 133, C::CALLOUT, 3, 0, [] { g_party_actors[0].head.facing = 0x0E; }, {"scratch 1=6"}},

        {"134 camera right", 134, C::CALLOUT, 1, 0, [] { g_camera_offset_x = 4; }, {}, 0, nullptr,
         [] { EXPECT_EQ(g_camera_offset_x, 6); }},
        {"134 camera x back", 134, C::CALLOUT, 3, 0, [] { g_camera_offset_x = 4; }, {}, 0, nullptr,
         [] { EXPECT_EQ(g_camera_offset_x, 0); }},
        {"134 camera up", 134, C::CALLOUT, 6, 0, [] { g_camera_offset_y = 4; }, {}, 0, nullptr,
         [] { EXPECT_EQ(g_camera_offset_y, -4); }},
        {"134 at the object", 134, C::CALLOUT, 13, 0,
         [] {
             // The low 16 bits of this x are not zero, so a callout that dropped the fraction
             // while copying the actor's position would fail the check below.
             g_field_actors[0].head.x = 0x123456;
             g_field_actors[0].head.height = 0x40 << 16;
             g_effect_objects[0].mode = 7;
         },
         {"effect kind 144"}, 0, nullptr,
         [] {
             EXPECT_EQ(g_effect_objects[0].x, 0x123456);
             EXPECT_EQ(g_effect_objects[0].height, 0x40 << 16);
             EXPECT_EQ(g_effect_objects[0].mode, 0);
         }},
        {"134 kind 147 keeps the state", 134, C::CALLOUT, 14, 0, [] { g_effect_objects[0].mode = 7; }, {"effect kind 147"}, 0,
         nullptr, [] { EXPECT_EQ(g_effect_objects[0].mode, 7); }},
        {"134 kind 153", 134, C::CALLOUT, 15, 0, nullptr, {"effect kind 153"}},
        {"134 no room", 134, C::CALLOUT, 15, 0, [] { fill_pool(0); }, {}},
    });
}

// The balloons: the height from the table by the member of the balloon's slot; an id past the
// 8-entry table gives 0.
TEST(Areas132To134, TheBalloons) {
    // Here slot is the party slot the balloon belongs to and id is the member placed in it. The
    // last row repeats callout 4 of area 134 with id 8 in place of 4, and the height goes from 48
    // to 0.
    const struct {
        uint16_t area;
        uint8_t callout;
        int slot;
        uint8_t symbol;
        uint8_t id;
        int8_t height;
    } cases[] = {
        {133, 0, 0, 3, 4, 42}, {134, 0, 0, 4, 5, 38}, {134, 4, 0, 1, 4, 48}, {134, 7, 1, 3, 7, 38},
        {134, 8, 2, 3, 2, 44}, {134, 10, 1, 1, 6, 18}, {134, 11, 2, 1, 5, 38}, {134, 4, 0, 1, 8, 0},
    };
    for (const auto& c : cases) {
        area_case_reset(c.area);
        g_party_count = 3;
        for (int i = 0; i < 3; i++) {
            g_party_actors[i].head.flags = OBJ_ACTIVE;
            g_party_actors[i].character.character_id = i == c.slot ? c.id : 0;
            // A different screen x for each slot, 100 to 102, shows which member the balloon was
            // hung over.
            g_party_actors[i].head.screen_x = static_cast<int16_t>(100 + i);
        }
        // With the pool empty the balloon must land in object 0, the one the checks read.
        std::memset(g_effect_objects, 0, sizeof g_effect_objects);
        g_area_code[c.area]->routines[c.callout]();
        const EffectObject& e = g_effect_objects[0];
        EXPECT_EQ(e.slot, 6) << c.area << "/" << int(c.callout);
        EXPECT_EQ(e.kind, c.symbol) << c.area << "/" << int(c.callout);
        // A balloon carries its table height in velocity_z, so this field is a height here and not
        // a speed.
        EXPECT_EQ(e.velocity_z, c.height) << c.area << "/" << int(c.callout);
        EXPECT_EQ(e.screen_x, 100 + c.slot) << c.area << "/" << int(c.callout);
    }
}

// The sky: drawn while the map rows are drawn; at effect state 0 the object frees itself, after
// drawing that frame once more.
TEST(Areas132To134, TheSkyAndItsLastFrame) {
    const std::string mode = "L7 draw_mode tpage=0x0095 draw_on_display=0 dither=1 window=none";
    const std::string quad = "L7 gouraud_quad rgb=0,200,255 (0,0,0.01) (320,0,0.01 rgb=0,200,255) (0,200,0.01 rgb=0,0,32) "
                             "(320,200,0.01 rgb=0,0,32)";
    // The two results are independent: drawn follows bit 0x04 of the draw flags, and stays follows
    // a nonzero effect state. In the last row 0x1B has bit 0x04 clear and the state is 0, so the
    // object goes without drawing a last frame.
    const struct {
        const char* what;
        uint8_t effect_state;
        uint8_t draw_flags;
        bool drawn, stays;
    } cases[] = {
        {"shown", 1, FIELD_DRAW_ALL, true, true},
        {"the map rows off", 2, FIELD_DRAW_ALL & ~0x04, false, true},
        {"state 0 from the start", 0, FIELD_DRAW_ALL, true, false},
        {"state 0 with only the map rows", 0, 0x04, true, false},
        {"state 0 with the rows off", 0, 0x1B, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fx_kit_reset();
        EffectObject* o = fx_kit_place(24, 95);
        // This frame has to run before the state and the flags are set. What the case measures is
        // the following frame, taken by the trace call below.
        fx_kit_frame();  // the set piece takes its sub-kind
        g_area_effect_state = c.effect_state;
        g_field_draw_flags = c.draw_flags;
        const std::vector<std::string> trace = fx_kit_frame_trace();
        if (c.drawn) {
            // The comparison covers order and count: the draw mode comes first, then one quad, and
            // nothing else.
            EXPECT_EQ(trace, (std::vector<std::string>{mode, quad}));
        } else {
            EXPECT_TRUE(trace.empty());
        }
        EXPECT_EQ(o->flags != 0, c.stays);
        // The last frame is drawn once only, so a freed object must leave the next trace empty.
        if (!c.stays) {
            EXPECT_TRUE(fx_kit_frame_trace().empty());
        }
    }
    // These are globals that outlive the test, so they are put back for whichever test runs next.
    g_field_draw_flags = FIELD_DRAW_ALL;
    g_area_effect_state = 0;
}

}  // namespace
