// The scene darkenings (kinds 99, 117, 133, 137, 141, 145, 148, 159, 164): the rectangle each
// commits, how its level runs, the messages and cues it answers, and which actors the draw pass
// puts behind it on a later layer.
#include <gtest/gtest.h>

#include "sprite_actor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "effects/effects.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/objects/animation.h"
#include "field/objects/effect_slots.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "platform/gfx/glyphs.h"
#include "support/kits/effects_kit.h"
#include "support/kits/light_kit.h"

namespace {

// Steps screen-darkening effects frame by frame through the effects kit and checks the packets
// they draw, the layers their actors end on and the globals they share with the scene. The fixture
// resets those globals; a test spawns a kind, runs light_kit_frame and reads the returned trace
// with level_of or darkness. Tests that call layers_at install field_queue as the kit's queue hook
// before the first frame, so that the field's own sprites are there to compare. Between frames the
// tests play the scene and the player by writing mode, g_mode_request or g_script_scratch, which
// the effects wait for.
constexpr int32_t CELL = 0x10000;

// The darkness's two packets on a layer, with the blend of the page at (960, 0).
std::vector<std::string> darkness(int layer, int blend, int level) {
    char mode[96], tile[96];
    // The page number 15 stands for x 960, in units of 64, and the blend sits from bit 5 up: blend
    // 2 gives 0x004F, which subtracts, and blend 1 gives 0x002F, which adds.
    std::snprintf(mode, sizeof mode, "L%d draw_mode tpage=0x%04X draw_on_display=0 dither=1 window=none", layer,
                  15 | blend << 5);
    std::snprintf(tile, sizeof tile, "L%d tile semi rgb=%d,%d,%d (0,0,0.01) size=320,240", layer, level, level, level);
    return {mode, tile};
}

// The level of the darkness's tile in a trace, -1 when there is none.
int level_of(const std::vector<std::string>& trace) {
    for (const std::string& l : trace) {
        // The leading space and the full word keep other packets, such as tile1, from matching.
        // The first tile found wins and only its red is read, which is enough for a grey tile but
        // means that a second effect still drawing could hide the one under test.
        const size_t at = l.find(" tile semi rgb=");
        if (at == std::string::npos) continue;
        int r = -1;
        std::sscanf(l.c_str() + at, " tile semi rgb=%d", &r);
        return r;
    }
    return -1;
}

class SceneDarkening : public ::testing::Test {
protected:
    // Tests that loop over cases also call this by hand to start each case afresh, so it has to
    // set every global that an earlier case could have changed and a later one relies on.
    void SetUp() override {
        light_kit_reset();
        g_mode_request = REQUEST_NONE;
        g_scene_substep = 0;
        g_field_sprite_layer = 6;
        g_party_count = 0;
    }
    // The party count and the field layer are globals that outlive the fixture, and one test sets
    // the layer to 4, so both are put back for whatever runs next.
    void TearDown() override {
        g_party_count = 0;
        g_field_sprite_layer = 6;
    }

    // The layers the draw pass put the actor standing at cell x on in the last kit frame.
    static std::vector<int> layers_at(int x) {
        std::vector<int> out;
        // The middle of the cell in row 16 at height 0 is where sprite_actor stands its actors.
        // Only the whole screen x is compared, so each actor in a test needs a column of its own.
        // An actor queued by the field and again by the effect gives two entries, such as {2, 2}.
        const int16_t sx = fx_kit_projected(x * CELL + CELL / 2, 16 * CELL + CELL / 2, 0).first;
        for (const DrawnSprite& d : fx_kit_drawn(g_fx_kit.frame))
            if (static_cast<int>(d.x) == sx) out.push_back(d.layer);
        return out;
    }
    // The field's own queue: the field actors and the party, as a field frame runs them first.
    static void field_queue() {
        plat_reset_sprite_parts();  // as each frame starts
        fld_queue_actor_sprites();
        fld_queue_party_sprites();
    }
    // Places up to two members, the size of ids, at cells 20 and 22. With the default ids, member
    // 1 is the leader at 20 and member 7 stands at 22.
    static void party(int count, uint8_t id0 = 1, uint8_t id1 = 7) {
        g_party_count = static_cast<uint8_t>(count);
        const uint8_t ids[2] = {id0, id1};
        for (int i = 0; i < count; i++) {
            sprite_actor(g_party_actors[i].head, 20 + 2 * i);
            g_party_actors[i].character.character_id = ids[i];
        }
    }
};

TEST_F(SceneDarkening, EachKindCommitsItsRectangleOnItsLayerAndBlend) {
    struct Case {
        uint8_t kind;
        int layer, blend, level;  // in the second frame
    };
    const Case cases[] = {{145, 5, 2, 1}, {117, 5, 2, 7}, {137, 3, 2, 128}, {141, 5, 2, 127},
                          {148, 5, 2, 3},  {159, 3, 2, 4}, {164, 3, 2, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SetUp();
        fx_kit_spawn(c.kind)->mode = 0;
        // The first frame is run without a check, as not every kind draws its tile in it: kind 117
        // has none until the second.
        light_kit_frame();
        // The whole trace is compared, so a packet beyond the draw mode and the tile would fail
        // the case too.
        EXPECT_EQ(light_kit_frame(), darkness(c.layer, c.blend, c.level));
    }
}

TEST_F(SceneDarkening, TheDarkMessageDeepensFor59FramesOpensMessage134AndMovesTheSceneOnWhenItCloses) {
    const EffectObject* o = fx_kit_spawn(145);
    std::vector<int> levels;
    for (int f = 0; f < 62; f++) levels.push_back(level_of(light_kit_frame()));
    // The level equals the frame index, from 0 in the first frame to 59 in the sixtieth, and then
    // stops there.
    for (int f = 0; f < 60; f++) EXPECT_EQ(levels[f], f) << f;
    EXPECT_EQ(levels[60], 59);
    EXPECT_EQ(g_fx_kit.events, (std::vector<std::string>{"request 2", "message 134"}));
    // The scene step must wait while the message request is pending. Clearing the request below
    // stands for the player closing the message, and the very next frame moves the step on.
    EXPECT_EQ(g_scene_substep, 0);
    g_mode_request = REQUEST_NONE;
    light_kit_frame();
    EXPECT_EQ(g_scene_substep, 1);
    for (int f = 0; f < 3; f++) EXPECT_EQ(level_of(light_kit_frame()), 59);  // kept
    // Still 1 after three more frames: the step is raised once, though the object stays alive and
    // goes on drawing.
    EXPECT_EQ(g_scene_substep, 1);
    EXPECT_NE(o->flags, 0);
}

TEST_F(SceneDarkening, TheChainShowsMessages51To54AndIsFullOnlyAfterTheFourthWithItsActorAndTheLeaderLit) {
    sprite_actor(g_field_actors[4].head, 10);
    sprite_actor(g_field_actors[5].head, 12);
    party(1);
    g_fx_kit.queue_hook = field_queue;
    EffectObject* o = fx_kit_spawn(133);
    // In this effect the kind field picks the field actor to keep lit: with 4, the actor at cell
    // 10 goes to layer 2 while actor 5 at cell 12 stays on 6. It is set before the first frame
    // runs.
    o->kind = 4;
    std::vector<int> shown_at;  // the level as each message opens
    int most_before_last = 0;
    int frames = 0;
    // The cap turns an effect that never ends into a failed check instead of a hang; the other
    // open-ended loops here have one for the same reason.
    for (; frames < 400 && o->flags; frames++) {
        const std::vector<std::string> t = light_kit_frame();
        if (g_mode_request == REQUEST_MESSAGE) {
            // Each message logs two events, the request and its number, so a new one has opened
            // only when the log is longer than twice the levels noted. After the first message
            // that means more than 2 events.
            if (g_fx_kit.events.size() > 2 * shown_at.size()) shown_at.push_back(o->colour_r);
            g_mode_request = REQUEST_NONE;  // the player closes it at once
        }
        if (o->flags && o->mode < 4) most_before_last = std::max(most_before_last, level_of(t));
        if (frames == 40) {
            EXPECT_EQ(layers_at(10), (std::vector<int>{2, 2}));  // queued by the field and again
            EXPECT_EQ(layers_at(12), (std::vector<int>{6}));     // under the darkness
            EXPECT_EQ(layers_at(20), (std::vector<int>{2, 2}));
        }
        // At full darkness the effect raises scratch byte 0 to 1 and waits. Writing 53 plays the
        // script's answer that lets it end.
        if (o->mode == 4 && g_script_scratch[0] == 1) {
            EXPECT_EQ(level_of(t), 255);
            g_script_scratch[0] = 53;
        }
    }
    EXPECT_EQ(g_fx_kit.events, (std::vector<std::string>{"request 2", "message 51", "request 2", "message 52",
                                                         "request 2", "message 53", "request 2", "message 54"}));
    EXPECT_EQ(shown_at, (std::vector<int>{0, 58, 116, 174}));
    // The fourth message opens at 174 and the level climbs by another 58 to 232; 255 comes only in
    // mode 4.
    EXPECT_EQ(most_before_last, 232);
    EXPECT_EQ(o->flags, 0);
    EXPECT_EQ(level_of(g_fx_kit.last_trace), 255);  // drawn in the frame it ends
}

TEST_F(SceneDarkening, TheFlashDiscStandsOnTheGroundAtItsCell) {
    std::vector<std::pair<float, float>> centres;
    for (const int8_t level : {0, 2}) {
        SCOPED_TRACE(level);
        SetUp();
        FieldMapBuilder map(40, 70);
        // Only the ground level differs between the two passes. A level is worth 32 units of
        // height, so level 2 must put the object at 64.
        map.flat(36, 65, level);
        fx_kit_load_map(map);
        const EffectObject* o = fx_kit_spawn(99);
        light_kit_frame();
        EXPECT_EQ(o->height >> 16, 32 * level);
        const std::vector<std::string> t = light_kit_frame();
        float cx = 0, cy = 0;
        // The first bracketed pair of the first triangle is its first corner, the centre of the
        // disc.
        ASSERT_EQ(std::sscanf(t[1].c_str() + t[1].find(" ("), " (%g,%g", &cx, &cy), 2) << t[1];
        centres.push_back({cx, cy});
    }
    EXPECT_NE(centres[0], centres[1]);  // the raised ground moves the disc
}

TEST_F(SceneDarkening, TheFlashDiscGrowsTo405WithItsRimFrom61To223ThenDarkensWithEveryActorLit) {
    sprite_actor(g_field_actors[3].head, 10);
    party(1);
    g_fx_kit.queue_hook = field_queue;
    EffectObject* o = fx_kit_spawn(99);
    light_kit_frame();
    std::vector<std::string> first = light_kit_frame();
    // One draw mode and 32 packets after it.
    ASSERT_EQ(first.size(), 33u);
    EXPECT_EQ(first[0], "L1 draw_mode tpage=0x002F draw_on_display=0 dither=1 window=none");
    EXPECT_NE(first[1].find("L1 gouraud_triangle semi rgb=255,255,255"), std::string::npos) << first[1];
    EXPECT_NE(first[1].find("rgb=61,61,61"), std::string::npos) << first[1];
    // Starts at 1 because the frame kept in first was already one of growth. The totals fit 81
    // equal steps: 81 times 5 is 405, and 61 plus 81 times 2 is 223.
    int growing = 1;
    while (o->mode == 1 && growing < 200) {
        light_kit_frame();
        growing++;
    }
    EXPECT_EQ(growing, 81);
    EXPECT_EQ(o->carrier, 405);
    EXPECT_EQ(o->colour_mode, 223);
    for (int f = 0; f < 15; f++) {
        const std::vector<std::string> t = light_kit_frame();
        // The closing bracket matters: it ends a corner that carries its own colour, so the white
        // centre, whose colour stands before its position, can't satisfy the search.
        EXPECT_NE(t[1].find("rgb=255,255,255) ("), std::string::npos) << t[1];  // a white rim
        EXPECT_EQ(level_of(t), -1);
        // The first rim point lies the radius to the right of the centre.
        float cx = 0, cy = 0, cz = 0, rx = 0, ry = 0;
        ASSERT_EQ(std::sscanf(t[1].c_str() + t[1].find(" ("), " (%g,%g,%g) (%g,%g", &cx, &cy, &cz, &rx, &ry), 5) << t[1];
        EXPECT_NEAR(rx - cx, 405.0f, 0.01f);
        EXPECT_NEAR(ry, cy, 0.01f);
    }
    EXPECT_EQ(o->mode, 3);
    const std::vector<std::string> dark = light_kit_frame();
    // The darkness comes first in the trace and the shrinking disc is still drawn after it, so
    // only the first two packets are compared.
    EXPECT_EQ(std::vector<std::string>(dark.begin(), dark.begin() + 2), darkness(5, 2, 96));
    EXPECT_EQ(layers_at(10), (std::vector<int>{5, 5}));
    EXPECT_EQ(layers_at(20), (std::vector<int>{5, 5}));
    // Counts the frame kept in dark. After 40 frames the radius is 5, still not below 1; the 41st
    // takes it to -5 and ends the mode.
    int shrinking = 1;
    while (o->mode == 3 && shrinking < 100) {
        light_kit_frame();
        shrinking++;
    }
    EXPECT_EQ(shrinking, 41);  // 405 down by 10 below 1
    EXPECT_EQ(g_script_scratch[0], 1);
    for (int f = 0; f < 5; f++) EXPECT_EQ(level_of(light_kit_frame()), 96);
    // The darkness holds at 96 for as long as the script leaves the byte alone; 43 is the answer
    // that starts the fade.
    g_script_scratch[0] = 43;
    std::vector<int> fade;
    while (o->flags && fade.size() < 40) fade.push_back(level_of(light_kit_frame()));
    // Steps of 6 from 96 down to 6, with 6 shown for two frames. The closing -1 is the frame in
    // which the object frees itself and draws no tile.
    EXPECT_EQ(fade, (std::vector<int>{96, 90, 84, 78, 72, 66, 60, 54, 48, 42, 36, 30, 24, 18, 12, 6, 6, -1}));
    EXPECT_EQ(g_party_actors[0].head.layer, 6);
}

TEST_F(SceneDarkening, TheDarkThenFlashRisesTo253WithSixActorsAndMember7LitThenFlashesFourFrames) {
    for (int i = 0; i < 7; i++) sprite_actor(g_field_actors[i].head, 11 + i);
    party(2, 1, 7);
    g_fx_kit.queue_hook = field_queue;
    EffectObject* o = fx_kit_spawn(148);
    std::vector<int> levels;
    for (int f = 0; f < 95; f++) levels.push_back(level_of(light_kit_frame()));
    EXPECT_EQ(levels[1], 3);
    EXPECT_EQ(levels[89], 253);
    EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), 253);
    EXPECT_EQ(levels[94], 253);
    for (int i = 0; i < 6; i++) EXPECT_EQ(layers_at(11 + i), (std::vector<int>{2, 2})) << i;
    EXPECT_EQ(layers_at(17), (std::vector<int>{6}));  // the seventh field actor
    EXPECT_EQ(layers_at(20), (std::vector<int>{6}));  // member 1
    EXPECT_EQ(layers_at(22), (std::vector<int>{2, 2}));
    // The effect holds at 253 until its mode is moved on from outside, which the test does here in
    // place of the scene.
    o->mode = 3;
    int flash = 0;
    while (o->flags && flash < 10) {
        // The same two packets with blend 1 add instead of subtract, so level 255 turns the screen
        // white.
        EXPECT_EQ(light_kit_frame(), darkness(5, 1, 255));
        flash++;
    }
    EXPECT_EQ(flash, 5);
}

TEST_F(SceneDarkening, ThePartyDimLeavesMember7AndFadesBackWithTheFieldLayer) {
    party(2, 7, 3);
    g_fx_kit.queue_hook = field_queue;
    // Differs from the 6 that sprite_actor gives the actors, so the check for 4 at the end shows
    // that the layer is taken from this global and not from what the actor had before.
    g_field_sprite_layer = 4;
    EffectObject* o = fx_kit_spawn(159);
    std::vector<int> levels;
    while (o->mode < 2 && levels.size() < 60) levels.push_back(level_of(light_kit_frame()));
    ASSERT_EQ(levels.size(), 33u);
    // Four a frame from 0: 31 times 4 is 124.
    EXPECT_EQ(levels[31], 124);
    EXPECT_EQ(g_script_scratch[0], 1);
    EXPECT_EQ(g_party_actors[0].head.layer, 3);
    const std::vector<DrawnSprite> drawn = fx_kit_drawn(g_fx_kit.frame);
    // Two sprites for two members: unlike in the tests above, each shows once, moved to layer 3
    // without a second entry.
    ASSERT_EQ(drawn.size(), 2u);
    for (const DrawnSprite& d : drawn) {
        EXPECT_EQ(d.layer, 3);
        const bool member7 = static_cast<int>(d.x) == fx_kit_projected(g_party_actors[0].head.x, 16 * CELL + CELL / 2, 0).first;
        // At 128 a texture keeps its own colours, so member 7 is undimmed, while 66 draws member 3
        // at about half brightness.
        EXPECT_NE(d.line.find(member7 ? "rgb=128,128,128" : "rgb=66,66,66"), std::string::npos) << d.line;
    }
    for (int f = 0; f < 3; f++) light_kit_frame();
    EXPECT_EQ(g_script_scratch[0], 1);  // raised once
    o->mode = 3;
    int fading = 0;
    while (o->flags && fading < 100) {
        light_kit_frame();
        fading++;
    }
    EXPECT_EQ(fading, 63);
    EXPECT_EQ(g_party_actors[0].head.layer, 4);
    EXPECT_EQ(g_party_actors[1].head.colour_r, 0);
    EXPECT_EQ(g_party_actors[0].head.colour_r, 0);
}

TEST_F(SceneDarkening, TheWhiteningLightsSprite609AndSprite776OnlyWhileStoryFlag17IsSet) {
    std::vector<SpriteSheetEntry> sheet = {{KIT_BALLOON_SHEET, 2, 0, KIT_BALLOON_PAGE, 0, 0, KIT_BALLOON_MODEL},
                                           {KIT_OTHER_SHEET, 3, 0, KIT_OTHER_PAGE, 64, 0, KIT_OTHER_MODEL},
                                           {609, 3, 0, KIT_OTHER_PAGE, 64, 0, KIT_OTHER_MODEL},
                                           {776, 3, 0, KIT_OTHER_PAGE, 64, 0, KIT_OTHER_MODEL}};
    const KitBytes b = kit_sprite_sheet(sheet);
    std::memcpy(g_data_image + DATA_AREA_SPRITE_TABLE - 4, b.data(), b.size());
    // The model id is an index into the sheet table written above: 1, 2 and 3 pick the kit's other
    // sheet, 609 and 776. All three share one page and model, so only the sheet number can decide
    // who is lit.
    for (int i = 0; i < 3; i++) sprite_actor(g_field_actors[i].head, 12 + 2 * i).model_id = static_cast<uint16_t>(1 + i);
    g_fx_kit.queue_hook = field_queue;
    for (const bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        if (flag) sys_set_flag(g_module_flags, 17);
        else sys_clear_flag(g_module_flags, 17);
        g_scene_substep = 0;
        EffectObject* o = fx_kit_spawn(164);
        o->mode = 0;
        std::vector<int> levels;
        for (int f = 0; f < 34; f++) levels.push_back(level_of(light_kit_frame()));
        // Eight a frame: 31 times 8 is 248, and the next step, which would make 256, stops at 255.
        EXPECT_EQ(levels[31], 248);
        EXPECT_EQ(levels[32], 255);
        EXPECT_EQ(g_scene_substep, 1);
        EXPECT_EQ(layers_at(12), (std::vector<int>{6}));
        EXPECT_EQ(layers_at(14), (std::vector<int>{3, 3}));
        EXPECT_EQ(layers_at(16), flag ? (std::vector<int>{3, 3}) : (std::vector<int>{6}));
        // The effect is still alive after its last frame, so its slot, found from its place in the
        // array, is freed before the second pass spawns another.
        fld_clear_effect(static_cast<uint8_t>(o - g_effect_objects));
    }
    sys_clear_flag(g_module_flags, 17);
}

TEST_F(SceneDarkening, TheHoldAndTheZoomFadeOutWhenTheSceneMovesThemOn) {
    party(1);
    EffectObject* hold = fx_kit_spawn(137);
    light_kit_frame();
    EXPECT_EQ(g_party_actors[0].head.layer, 3);
    for (int f = 0; f < 5; f++) EXPECT_EQ(level_of(light_kit_frame()), 128);
    hold->mode = 2;
    int frames = 0;
    while (g_scene_substep == 0 && frames < 100) {
        light_kit_frame();
        frames++;
    }
    EXPECT_EQ(frames, 65);
    EXPECT_EQ(level_of(g_fx_kit.last_trace), 0);
    EXPECT_NE(hold->flags, 0);  // its scene frees it
    // Freed here in the scene's place; otherwise its tile of level 0 could be the first one
    // level_of finds in the zoom's frames.
    fld_clear_effect(static_cast<uint8_t>(hold - g_effect_objects));

    // Back to 0 so that the 1 expected at the end can only come from the zoom.
    g_scene_substep = 0;
    EffectObject* zoom = fx_kit_spawn(141);
    zoom->mode = 0;
    light_kit_frame();
    EXPECT_EQ(g_camera_offset_z, 7296);
    EXPECT_EQ(g_party_actors[0].head.model_flag, 1);
    light_kit_frame();
    EXPECT_EQ(g_camera_offset_z, 7296);  // held until the scene moves it on
    zoom->mode = 2;
    std::vector<int> levels;
    while (zoom->mode == 2 && levels.size() < 200) {
        // Cleared before each frame to prove that the zoom asks for the redraw again every time,
        // not just once.
        g_map_redraw = 0;
        levels.push_back(level_of(light_kit_frame()));
        EXPECT_EQ(g_map_redraw, 2);
    }
    ASSERT_EQ(levels.size(), 150u);
    EXPECT_EQ(levels[0], 126);
    // One a frame from 126, so 0 is reached at index 126. The camera needs longer: the mode lasts
    // until index 149 with the level resting at 0.
    EXPECT_EQ(levels[126], 0);
    EXPECT_EQ(levels[149], 0);
    EXPECT_EQ(g_camera_offset_z, 1024);
    light_kit_frame();
    EXPECT_EQ(g_scene_substep, 1);
    EXPECT_EQ(zoom->flags, 0);
}

TEST_F(SceneDarkening, TheFadeInLightsTheFieldActorsOfPlacementKind6) {
    sprite_actor(g_field_actors[0].head, 12).kind = 6;
    sprite_actor(g_field_actors[1].head, 14).kind = 5;
    g_fx_kit.queue_hook = field_queue;
    fx_kit_spawn(117);
    std::vector<int> levels;
    for (int f = 0; f < 18; f++) levels.push_back(level_of(light_kit_frame()));
    EXPECT_EQ(levels[0], -1);
    // Seven a frame: 14 times 7 is 98, where it stays.
    EXPECT_EQ(levels[14], 98);
    EXPECT_EQ(levels[17], 98);
    // Both actors are set up alike but for their kind, so that alone decides: kind 6 is queued
    // again on layer 5, kind 5 is left under the darkness on 6.
    EXPECT_EQ(layers_at(12), (std::vector<int>{5, 5}));
    EXPECT_EQ(layers_at(14), (std::vector<int>{6}));
}

}  // namespace
