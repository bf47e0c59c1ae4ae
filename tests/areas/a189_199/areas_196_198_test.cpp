// Areas 196 to 198: the speaker picks, area 197's warp square on its exact lines with routine 51,
// its shake; area 198's sink, shiver and step callouts, the rain's cells outside the corner block,
// and the companion sprites of kind 166 that show and hide with their actor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "areas/a189_199/area_196_198.h"
#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/media/palettes.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "effects/effects.h"
#include "events/global_events.h"
#include "field/actors/field_actor.h"
#include "field/map/map_window.h"
#include "field/objects/draw_pass.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"
#include "platform/random.h"
#include "../a148_188/routine_cases.h"
#include "support/builders/table_builder.h"
#include "support/kits/area_cases.h"
#include "support/kits/area_objects_kit.h"
#include "support/kits/effects_kit.h"
#include "core/data/data_files.h"

namespace {

using C = AreaCase;

// The callout cases run on this actor's script as well, so the checks on its head and on
// g_field_actors[0].script concern the same actor.
ObjectHead& actor0() { return g_field_actors[0].head; }
// Fills the party from slot 0 in list order and sets the count to the list's length: party({2, 4})
// puts id 2 in slot 0, id 4 in slot 1 and makes the count 2. Slots past the list are left as they
// were, and the list must fit g_party_actors.
void party(std::initializer_list<uint8_t> ids) {
    int k = 0;
    for (uint8_t id : ids) {
        g_party_actors[k].head.flags = OBJ_ACTIVE;
        g_party_actors[k++].character.character_id = id;
    }
    g_party_count = static_cast<uint8_t>(k);
}
void zone(uint8_t z) { g_area_entry_zone = z; }
void key() { sys_add_key_item(13); }

TEST(Area197, TheWarpSquareFiresOnItsExactLinesOnly) {
    // Positions are 16.16 fixed point with the tile in the upper half, so 0x38000 is the middle of
    // tile 3 and 0x708000 the middle of tile 112. The rows that miss by one unit show that a line
    // is matched on the whole value and not on the tile alone.
    const struct {
        const char* what;
        int32_t x, z;
        uint8_t zone;
        bool key;
        int8_t result;
    } cases[] = {
        {"the corner", 0x28000, 0x708000, 4, true, 0},
        {"the far corner's line", 0x58000, 0x738000, 4, true, 1},
        {"inside", 0x48000, 0x728000, 4, true, 0},
        {"the near line", 0x38000, 0x708000, 4, true, 1},
        {"one unit past it", 0x38000, 0x708001, 4, true, 0},
        {"one unit before it", 0x38000, 0x707FFF, 4, true, 0},
        {"the side line", 0x28000, 0x718000, 4, false, 1},
        {"one unit off the side", 0x28001, 0x718000, 4, true, 0},
        {"past the line's tiles", 0x68000, 0x708000, 4, true, 0},
        {"another zone", 0x38000, 0x708000, 3, true, 0},
        {"the gate without the key", 0xD8000, 0x718000, 4, false, 1},
        {"the gate with it", 0xD8000, 0x718000, 4, true, 0},
        {"past the gate's tiles", 0xD8000, 0x738000, 4, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> want;
        // The order of the entries matters: with the key the routine starts before the lock,
        // without it the lock comes before the scene. A result of 0 leaves the list empty, so such
        // a step must log nothing.
        if (c.result && c.key) want = {"routine 51 state 0 param 0", "lock"};
        else if (c.result) want = {"lock", "scene 5.20"};
        // No row expects -1, so a run that never reached the trigger would fail the check on the
        // result below.
        int8_t got = -1;
        EXPECT_EQ(area_case_run({c.what, 197, C::CALL, 0, 0,
                                 [&c] {
                                     zone(c.zone);
                                     if (c.key) key();
                                 },
                                 {}, 0, [&] { got = area_197_step_trigger(c.x, c.z); }}),
                  want);
        // The step onto the outline is taken with and without the key: only the route differs.
        EXPECT_EQ(got, c.result);
    }
}

TEST(Area197, Routine51CastsThenGoesToArea170OnTheScenesCue) {
    // The routine waits in state 1 until scratch 3 reaches 36: 35 logs nothing, 36 sets the flag
    // and asks for the area. The two large numbers are 16.16 positions, 6 x 65536 = 393216 and 63
    // x 65536 = 4128768, so tile 6, 63. State 30 logs nothing, so the change of area is not asked
    // for again while it is pending.
    area_case_check({
        {"the cast", 197, C::CALL, 0, 0, [] { routine(51, 0); }, {"routine 51 state 1 param 0"}, 0,
         [] { run(51); }},
        {"waits for 36", 197, C::CALL, 0, 0, [] { routine(51, 1); g_script_scratch[3] = 35; }, {}, 0, [] { run(51); }},
        {"goes", 197, C::CALL, 0, 0, [] { routine(51, 1); g_script_scratch[3] = 36; },
         {"flag g.85 set", "routine 51 state 30 param 0", "area 170 393216 4128768 130"}, 0, [] { run(51); }},
        {"then waits for area 170", 197, C::CALL, 0, 0, [] { routine(51, 30); }, {}, 0, [] { run(51); }},
    });
    // The cases reach the routine through its number, so the slot in the shared table has to hold
    // area 197's own function.
    EXPECT_EQ(g_event_routines[51], area_197_event_routine_51);
}

TEST(Areas196To198, TheCallouts) {
    // Each row gives the area, the kind of call and the callout's number, then the preparation,
    // the expected log and, last, checks on the state left behind. An empty log is an expectation
    // too: the callout must do nothing that the log records.
    area_case_check({
        {"196's first pick", 196, C::CALLOUT, 0, 0, [] { party({2, 4}); }, {"message 3", "request 2"}, 0, nullptr,
         [] { EXPECT_EQ(g_mode_request, 2); }},
        {"nobody listed", 196, C::CALLOUT, 1, 0, [] { party({0, 1}); }, {}},
        {"the fixtures' state", 196, C::CALLOUT, 2, 0, nullptr, {}, 0, nullptr, [] { EXPECT_EQ(g_area_effect_state, 1); }},
        {"197's last pick", 197, C::CALLOUT, 6, 0, [] { party({8}); }, {"message 32", "request 2"}},
        {"the sprite offset", 197, C::CALLOUT, 8, 0, nullptr, {"effect kind 146"}, 0, nullptr,
         [] {
             EXPECT_EQ(g_effect_objects[0].parameter, 0);
             EXPECT_EQ(g_effect_objects[0].screen_y, -30);
             EXPECT_EQ(g_effect_objects[0].layer, 6);
         }},
        {"member 7's lines kept", 197, C::CALLOUT, 9, 0,
         [] { g_party_member_current = &g_party_actors[0]; g_party_actors[0].character.character_id = 7; }, {"pc 3"}},
        {"others skip nothing", 197, C::CALLOUT, 9, 0, [] { g_party_member_current = &g_party_actors[0]; }, {}},
        {"to x 0x190000 from the west", 198, C::CALLOUT, 7, 0, [] { actor0().x = 0x150000; }, {}, 0, nullptr,
         [] {
             // 0x190000 - 0x150000 is 0x40000, four tiles, and it takes 8 steps, so one step
             // covers half a tile, 0x8000. Only the low three bits of facing hold the direction.
             EXPECT_EQ(g_field_actors[0].script.steps_left, 8);
             EXPECT_EQ(actor0().facing & 7, 3);
         }},
        {"from the east", 198, C::CALLOUT, 7, 0, [] { actor0().x = 0x1A0000; }, {}, 0, nullptr,
         [] { EXPECT_EQ(g_field_actors[0].script.steps_left, 2); }},
        {"there already", 198, C::CALLOUT, 7, 0, [] { actor0().x = 0x190000; g_field_actors[0].script.steps_left = 9; },
         {}, 0, nullptr, [] { EXPECT_EQ(g_field_actors[0].script.steps_left, 9); }},
        {"the ember waits", 198, C::CALLOUT, 10, 0, fill_pool, {"pc -2"}},
        {"the ember", 198, C::CALLOUT, 10, 0, [] { actor0().height = 0x40000; }, {"effect kind 167"}, 0, nullptr,
         [] {
             EXPECT_EQ(actor0().parameter, 0);
             // The effect starts 0x1000000 above the actor, 256 in the upper half: 0x40000 +
             // 0x1000000 = 0x1040000.
             EXPECT_EQ(g_effect_objects[0].height, 0x1040000);
         }},
        {"three companions", 198, C::CALLOUT, 5, 0, nullptr, {"effect kind 166", "effect kind 166", "effect kind 166"}, 0,
         nullptr,
         [] {
             // behaviour_flags carries the index of the actor a companion follows, here actor 0,
             // and kind the index of its offset record. The records are handed out in the order 1,
             // 0, 2, so slot and record number differ for the first two.
             for (int i = 0; i < 3; i++) EXPECT_EQ(g_effect_objects[i].behaviour_flags, 0);
             EXPECT_EQ(g_effect_objects[0].kind, 1);
             EXPECT_EQ(g_effect_objects[1].kind, 0);
             EXPECT_EQ(g_effect_objects[2].kind, 2);
         }},
        {"as many as fit", 198, C::CALLOUT, 5, 0, [] { fill_pool(); g_effect_objects[7].flags = 0; },
         {"effect kind 166"}},
    });
}

TEST(Area197, TheShakeRunsFourFramesAndEndsInPlace) {
    area_case_reset(197);
    actor0().x = 0x100000;
    actor0().z = 0x200000;
    EXPECT_EQ(area_callout_frames(g_area_197_code.routines[7], g_field_actors[0].script), 6);
    // The position is compared only once the callout has let the script go on, so all the offsets
    // of the shake must cancel out exactly. sub_sub_state must be 0 as well, so that no count is
    // left over.
    EXPECT_EQ(actor0().x, 0x100000);
    EXPECT_EQ(actor0().z, 0x200000);
    EXPECT_EQ(actor0().sub_sub_state, 0);
}

TEST(Area198, TheSinkDarkensCountsScratch0OnceAndHandsTheLoopCounterBack) {
    area_case_reset(198);
    // The three bytes start above, below and exactly at 128, so the fade is tested downwards,
    // upwards and at rest.
    actor0().colour_r = 0xC8;
    actor0().colour_g = 0;
    actor0().colour_b = 128;
    // The limit of 400 is twice the expected length, so a result of 200 means the callout ended by
    // itself. 3200 over 200 frames is 16 a frame, which puts -640 at frame 40 and leaves 160
    // frames for the colour.
    EXPECT_EQ(area_callout_frames(area_198_sink_fade, g_field_actors[0].script, 400), 200);
    EXPECT_EQ(actor0().height >> 16, -3200);
    // The callout ran 200 times but may count only once. Routine 9 reads this same scratch byte to
    // decide when the rain starts, so a count for every frame would set it off too early.
    EXPECT_EQ(g_script_scratch[0], 1);
    EXPECT_EQ(g_field_actors[0].script.loop_counter, 0);
    // 160 frames below -640: each byte toward black, none past it.
    EXPECT_EQ(actor0().colour_r, 128);
    EXPECT_EQ(actor0().colour_g, 128);
    EXPECT_EQ(actor0().colour_b, 128);
}

TEST(Area198, TheShiverFlashesAndBrightensBackInEightFrames) {
    area_case_reset(198);
    actor0().x = 0x100000;
    actor0().z = 0x100000;
    // Scratch 1 is the request for the flash: the first call answers it with effect 172 and sets
    // it back to 0, so later calls do not create another.
    g_script_scratch[1] = 1;
    g_area_198_code.routines[6]();  // counter 0: t = -1
    EXPECT_EQ(actor0().x, 0x100000 - 0x800);
    EXPECT_EQ(actor0().z, 0x100000 + 0x800);
    EXPECT_EQ(actor0().height >> 16, -16);
    EXPECT_EQ(actor0().half_mark, 255);
    EXPECT_EQ(g_effect_objects[0].slot, 172);
    EXPECT_EQ(g_script_scratch[1], 0);
    // The colour starts at 192 and gains 8 a call: seven more calls give 192 + 56 = 248. The next
    // would be 256, which a byte cannot hold, and the byte ends at 0. One call more must leave it
    // there instead of starting the flash again.
    EXPECT_EQ(actor0().colour_g, 192);
    for (int f = 0; f < 7; f++) g_area_198_code.routines[6]();
    EXPECT_EQ(actor0().colour_r, 248);
    g_area_198_code.routines[6]();
    EXPECT_EQ(actor0().colour_r, 0);
    g_area_198_code.routines[6]();
    EXPECT_EQ(actor0().colour_b, 0);
}

// Record 512 is the placement record for the falling figures, borrowed from area 141's samples.
// Records 0 and 256 are the lists of the two palette cycles; their first bytes, 1 and 3, differ so
// that a test can tell which list was used.
std::vector<AreaObjectRow> area_198_records() {
    return {{198, 512, tbl_sample_area_141_record(5)},
            {198, 0, {1, 2, 1, 4, 0xFF, 1, 0, 0}},
            {198, 256, {3, 4, 1, 2, 0xFF, 1, 0, 0}}};
}

TEST(Area198, TheRainFallsEveryEighthFrameOnceScratch0Reaches3) {
    ASSERT_TRUE(kit_load_area_objects(area_198_records()));
    // The first two rows drop scratch 0 minus 2 figures: 3 gives 1 and 4 gives 2. The third fails
    // on the frame, as 9 is no multiple of 8, and the last on the count, which is still below 3.
    const struct {
        uint32_t frame;
        uint8_t scratch0;
        int drops;
    } cases[] = {{8, 3, 1}, {16, 4, 2}, {9, 4, 0}, {8, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame) + " " + std::to_string(c.scratch0));
        area_case_reset(198);
        g_frame_counter = c.frame;
        g_script_scratch[0] = c.scratch0;
        EXPECT_EQ(area_callout_frames(g_area_198_code.routines[9], g_field_actors[0].script, 1), 1);
        // A callout that wants to run again takes 2 off the program counter and the interpreter
        // adds 2 afterwards, so 98 leads back to the same command at 100.
        EXPECT_EQ(g_field_actors[0].script.program_counter, 98);  // it always runs again
        EXPECT_EQ(actor0().parameter, c.drops);
        // Creating figures must not leave one of them as the current object, because the script
        // that is running belongs to actor 0.
        EXPECT_EQ(g_current_object, &actor0());
        for (int k = 1; k <= c.drops; k++) {
            const ObjectHead& h = g_field_actors[k].head;
            EXPECT_TRUE(h.flags & OBJ_ACTIVE);
            EXPECT_EQ(h.vertical_velocity, 8);
            EXPECT_EQ(h.step_frames, 16);
            EXPECT_EQ(h.depth_bias, 1);
            EXPECT_EQ(h.velocity_x | h.velocity_z, 0);
        }
        // The slot after the last figure is still free, so no more than the expected number were
        // made; with no drops this is slot 1.
        EXPECT_FALSE(g_field_actors[c.drops + 1].head.flags & OBJ_ACTIVE);
    }
    ASSERT_TRUE(kit_load_area_objects({}));
}

TEST(Area198, NoFigureLandsInTheCornerBlock) {
    ASSERT_TRUE(kit_load_area_objects(area_198_records()));
    area_case_reset(198);
    // Restarting the random sequence makes the 400 draws repeatable, which the checks that every
    // column and row turns up rely on.
    plat_rand_reset();
    bool seen_x[30] = {}, seen_z[36] = {};
    int heights_low = 0, heights_high = 0;
    for (int n = 0; n < 400; n++) {
        area_198_drop_actor();
        ObjectHead& h = g_field_actors[1].head;
        const int cx = h.x >> 16, cz = h.z >> 16;
        ASSERT_EQ(h.x & 0xFFFF, 0);
        // This has to stay an ASSERT: cx and cz index seen_x and seen_z below, whose sizes just
        // reach 29 and 35.
        ASSERT_TRUE(cx >= 16 && cx <= 29 && cz >= 11 && cz <= 35) << cx << "," << cz;
        // The block left out is x 16 to 25 by z 11 to 20, so 25,20 is refused while 26,20 and
        // 25,21 are allowed. That leaves 14 x 25 - 10 x 10 = 250 cells.
        EXPECT_FALSE(cx < 26 && cz < 21) << cx << "," << cz;
        seen_x[cx] = seen_z[cz] = true;
        const int height = h.height >> 16;
        EXPECT_EQ(height % 32, 0);
        // Heights come in steps of 32, and both -192 and 736 must turn up at least once.
        heights_low += height == -6 * 32;
        heights_high += height == 23 * 32;
        h.flags = 0;  // the slot is free for the next figure
    }
    for (int x = 16; x <= 29; x++) EXPECT_TRUE(seen_x[x]) << x;
    for (int z = 11; z <= 35; z++) EXPECT_TRUE(seen_z[z]) << z;
    EXPECT_GT(heights_low, 0);
    EXPECT_GT(heights_high, 0);
    // The count of figures is kept in one byte of the dropping actor and wraps: 400 becomes 144.
    EXPECT_EQ(actor0().parameter, 400 % 256);
    // Without the record nothing is created.
    ASSERT_TRUE(kit_load_area_objects({}));
    // Slot 1 was freed at the end of the loop, so an active flag there could only come from this
    // call.
    area_198_drop_actor();
    EXPECT_FALSE(g_field_actors[1].head.flags & OBJ_ACTIVE);
}

TEST(Area198, TheTwoCyclesComeFromTheirOwnLists) {
    ASSERT_TRUE(kit_load_area_objects(area_198_records()));
    for (int table = 0; table < 2; table++) {
        SCOPED_TRACE(table);
        area_case_reset(198);
        // With the pool emptied the new cycle lands in entry 0, where the checks look for it.
        std::memset(g_palette_cycles, 0, sizeof g_palette_cycles);
        g_area_198_code.routines[table ? 11 : 0]();
        ASSERT_EQ(g_palette_cycles[0].in_use, 1);
        // Routine 0 must read record 0, whose first byte is 1, and routine 11 record 256, whose
        // first byte is 3. Only routine 11 also makes the actor semi-transparent.
        EXPECT_EQ(g_palette_cycles[0].step_lists[0][0], table ? 3 : 1);
        EXPECT_EQ(actor0().variant, 1);
        EXPECT_EQ((actor0().flags & OBJ_SEMI_TRANSPARENT) != 0, table == 1);
    }
    std::memset(g_palette_cycles, 0, sizeof g_palette_cycles);
    ASSERT_TRUE(kit_load_area_objects({}));
}

TEST(Area198, CompanionsFollowTheirActorsPictureAndVisibilityAndNeverEnd) {
    area_case_reset(198);
    FieldActor& a = g_field_actors[3];
    a.head.flags = OBJ_ACTIVE;
    a.head.x = 0x50000;
    a.head.z = 0x60000;
    a.head.height = 0x20000;
    a.head.screen_x = 100;
    a.head.screen_y = 120;
    a.head.blend_mode = 1;
    a.head.colour_r = 192;
    a.head.colour_table = 33;
    a.head.scale_x = 0x8000;   // a half
    a.head.scale_y = 0x18000;  // one and a half
    // The spawner takes its actor from the current pointers, so both have to name actor 3 before
    // routine 5 runs.
    g_current_object = &a.head;
    g_current_field_actor = &a;
    g_area_198_code.routines[5]();
    g_effect_objects[5].flags = OBJ_ACTIVE;  // a slot beside them, of another kind
    g_effect_objects[5].slot = 0;
    const struct {
        uint8_t actor_flags;
        uint8_t model_flag;
        int16_t x0, y0;  // companion 0 (record 1: -47, 41), after the frame
        int16_t x1, y1;  // companion 1 (record 0: -60, -73)
    } frames[] = {
        {OBJ_ACTIVE, 0, 53, 161, 40, 47},
        {OBJ_ACTIVE | OBJ_HIDDEN, 0, 53, 161, 40, 47},
        // Scaled: the offsets by the actor's scale, rounded up.
        {OBJ_ACTIVE, 1, 100 - 23, 120 + 62, 100 - 30, 120 - 109},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(static_cast<int>(f.actor_flags) * 10 + f.model_flag);
        a.head.flags = f.actor_flags;
        a.head.model_flag = f.model_flag;
        // The list is emptied before each frame, so the count below covers this frame's sprites
        // alone.
        g_screen_sprite_count = 0;
        fx_run_effect_objects();
        for (int i = 0; i < 3; i++) {
            const EffectObject& e = g_effect_objects[i];
            EXPECT_EQ(e.slot, 166);
            // The companion takes over the actor's flags whole, the hidden bit included, and shows
            // again once the actor does.
            EXPECT_EQ(e.flags, f.actor_flags);
            EXPECT_EQ(e.mode, 1);
            EXPECT_EQ(e.layer, 6);
            EXPECT_EQ(e.colour_r, 192);
            EXPECT_EQ(e.colour_table, 33);
            EXPECT_EQ(e.blend_mode, 1);
            EXPECT_EQ(e.x, 0x50000);
        }
        // In the scaled frame companion 0 gets -47 x 0.5 = -23.5, rounded up to -23, and 41 x 1.5
        // = 61.5, rounded up to 62. Rounding toward zero would give 61.
        EXPECT_EQ(g_effect_objects[0].screen_x, f.x0);
        EXPECT_EQ(g_effect_objects[0].screen_y, f.y0);
        EXPECT_EQ(g_effect_objects[1].screen_x, f.x1);
        EXPECT_EQ(g_effect_objects[1].screen_y, f.y1);
        // Record 2 has no sideways offset, so this holds at any scale.
        EXPECT_EQ(g_effect_objects[2].screen_x, 100);
        int queued = 0;
        for (uint32_t q = 0; q < g_screen_sprite_count; q++)
            queued += g_screen_sprite_list[q] >= &g_effect_objects[0] && g_screen_sprite_list[q] <= &g_effect_objects[2];
        // All three are queued in the hidden frame too, so hiding rests on the copied flag and not
        // on leaving them out of the list.
        EXPECT_EQ(queued, 3);
    }
    EXPECT_EQ(g_effect_kinds[166], area_198_run_kind166);
}

// Bytes no spawner writes let the object go rather than read past the actors or the records.
TEST(Area198, ACompanionOfNoActorOrRecordEnds) {
    // The first pair names actor 30, which does not exist. The second names a real actor but
    // record 3, one past the records 0 to 2.
    for (auto [options, record] : {std::pair{uint8_t{30}, uint8_t{0}}, {uint8_t{3}, uint8_t{3}}}) {
        area_case_reset(198);
        EffectObject& e = g_effect_objects[0];
        e.flags = OBJ_ACTIVE;
        e.slot = 166;
        e.mode = 1;
        e.behaviour_flags = options;
        e.kind = record;
        fx_run_effect_objects();
        EXPECT_EQ(e.flags, 0) << int(options) << " " << int(record);
    }
}

}  // namespace

namespace {

// The companion's sprite as the draw pass builds it, by record, with the actor at screen
// (100, 120) scaled by (sx, sy) and its first animation byte `scaled`.
DrawnSprite drawn_companion(uint8_t record, uint8_t scaled, int32_t sx, int32_t sy) {
    fx_kit_reset();
    const KitBytes sheet = kit_sprite_sheet({{780, 2, 0, 15, 0, 0, 1}, {781, 3, 0, 9, 64, 0, 2}});
    std::memcpy(g_data_image + DATA_AREA_SPRITE_TABLE - 4, sheet.data(), sheet.size());
    ObjectHead& a = g_field_actors[3].head;
    a.flags = OBJ_ACTIVE;
    a.screen_x = 100;
    a.screen_y = 120;
    a.model_flag = scaled;
    a.scale_x = sx;
    a.scale_y = sy;
    a.depth = 1125;  // the draw pass scales a depth-scaled sprite by 1 there
    EffectObject* e = fx_kit_spawn(166);
    // Mode 0 lets the companion go through its own first frame. The 3 in behaviour_flags must
    // match the actor slot filled in above.
    e->mode = 0;
    e->kind = record;
    e->behaviour_flags = 3;
    fx_kit_frame();
    const std::vector<DrawnSprite> d = fx_kit_drawn(g_fx_kit.frame);
    EXPECT_EQ(d.size(), 1u);
    // An EXPECT does not stop the function, and an ASSERT cannot be used in one that returns a
    // value, so the empty list needs its own answer.
    return d.empty() ? DrawnSprite{} : d[0];
}

}  // namespace

TEST(Area198, TheCompanionIsDrawnAtItsActorsPlaceMovedByItsRecordsOffset) {
    // Record 2 has no offset and serves as the reference: subtracting its place removes whatever
    // the sheet and the draw pass add, and leaves the offset alone.
    const DrawnSprite at = drawn_companion(2, 0, 0x10000, 0x10000);
    EXPECT_EQ(at.layer, 6);
    const DrawnSprite moved = drawn_companion(0, 0, 0x10000, 0x10000);
    EXPECT_EQ(moved.x - at.x, -60);
    EXPECT_EQ(moved.y - at.y, -73);
    // Scaled by the actor: (-60 x 0.5, -73 x 1.5) rounded up, beside the unmoved record drawn alike.
    const DrawnSprite at_scaled = drawn_companion(2, 1, 0x8000, 0x18000);
    const DrawnSprite scaled = drawn_companion(0, 1, 0x8000, 0x18000);
    EXPECT_EQ(scaled.x - at_scaled.x, -30);
    EXPECT_EQ(scaled.y - at_scaled.y, -109);
}
