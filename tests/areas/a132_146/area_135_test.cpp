// Area 135: the tables as cases, the platform's rides by stop, the blocks' settle, raise and
// restore, the local machines, the entry hook with the area's records, and routine 18's
// demonstration driven by scratch byte 3 and the kept picture window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "areas/a132_146/area_135.h"
#include "areas/area_code.h"
#include "areas/area_objects.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/table_file.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/global_events.h"
#include "events/modules/story_area_names.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/packets.h"
#include "support/builders/table_builder.h"
#include "support/files/temp_dir.h"
#include "support/kits/area_cases.h"
#include "support/kits/area_kit.h"
#include "support/kits/field_kit.h"
#include "support/kits/pad_kit.h"

namespace {

using C = AreaCase;

// Turns cells into 16.16 fixed point: 19.5 becomes 0x138000. Halves and quarters convert exactly,
// other fractions are cut off.
constexpr int32_t cells(double c) { return static_cast<int32_t>(c * 65536); }

// Enters routine 18 at a chosen state. The lock matters because the last state is expected to
// release it.
void routine18(int8_t state, uint8_t param = 0) {
    g_event_routine = 18;
    g_event_routine_state = state;
    g_event_routine_param = param;
    fld_lock_player();
}
void run18() { g_event_routines[18](); }
// Marks every effect entry as taken, so that a request for a new effect fails.
void fill_pool() {
    for (EffectObject& e : g_effect_objects) e.flags = OBJ_ACTIVE;
}
// The platform is extra actor 3 throughout area 135, and these tests move it by writing its
// position directly.
void platform_at(double x, double z) {
    g_extra_actors[3].head.x = cells(x);
    g_extra_actors[3].head.z = cells(z);
}
// Raises the party count just far enough to include the slot. The members in lower slots count
// too, at whatever position the reset gave them.
void member_at(int slot, int x, int z) {
    g_party_count = static_cast<uint8_t>(slot + 1);
    g_party_actors[slot].head.x = x << 16;
    g_party_actors[slot].head.z = z << 16;
}
// The platform at (20, 76) moving 4 cells along x in 8 frames, size 3; the leader of size 0 current.
void platform_step_setup() {
    // Zone 7 and flag 12 are both conditions for the step. The refusal cases below each take one
    // of them away and keep the rest.
    g_area_entry_zone = 7;
    sys_set_flag(g_global_flags, 12);
    platform_at(20, 76);
    // Half a cell per frame for 8 frames is 0x40000, so the motion ends at x 24.
    g_extra_actors[3].head.velocity_x = 0x8000;
    g_extra_actors[3].head.step_frames = 8;
    g_extra_actors[3].head.size = 3;
    g_current_object = &g_party_actors[0].head;
}
// Kind 10 is what the block callouts look for. Only these fields are written, so height, script
// and work word keep their earlier values.
FieldActor& block(int i, double x, double z) {
    FieldActor& a = g_field_actors[i];
    a.head.flags = OBJ_ACTIVE;
    a.head.kind = 10;
    a.head.x = cells(x);
    a.head.z = cells(z);
    return a;
}
// Makes one actor the current one in all three globals the callouts read. Setting the program
// counter to 100 gives a fixed base: 98 afterwards means the callout waits, 100 goes on and 101
// skips a byte. Call it again before each further callout.
void on(FieldActor& a) {
    g_current_object = &a.head;
    g_current_field_actor = &a;
    g_script_context = &a.script;
    a.script.program_counter = 100;
}

TEST(Area135, TheTablesHooksAndRoutine18) {
    // A line "pc -2" means the script was set back over the two-byte callout, the 0xDE and its
    // number, so the same callout runs again next frame. That is how these callouts wait.
    area_case_check({
        {"the gift", 135, C::CHOICE, 0, 0, nullptr, {"close", "routine 18 state 0 param 0", "lock"}},
        {"no gift", 135, C::CHOICE, 0, 1, nullptr, {"close"}},
        {"the number", 135, C::CHOICE, 1, 2, nullptr, {"message 132", "routine 0 state 0 param 3"}, 0, nullptr,
         [] {
             // Answers count from 0 and the number from 1, so answer 2 gives parameter 3 and the
             // text "3". The platform, extra actor 3, is put on script 6.
             EXPECT_STREQ(reinterpret_cast<const char*>(g_name_strings[0]), "3");
             EXPECT_EQ(g_extra_actors[3].script.script_index, 6);
         }},
        {"the demonstration with the box", 135, C::CHOICE, 2, 1, nullptr,
         {"close", "routine 18 state 20 param 0", "lock", "effect kind 102"}, 0, nullptr,
         [] {
             // The choice remembers which pool entry its window took, entry 0 in an empty pool.
             // The next row shows 255 standing for no entry.
             EXPECT_EQ(g_area_135_demo_slot, 0);
             EXPECT_EQ(g_effect_objects[0].kind, 1);
         }},
        {"a full pool keeps no slot", 135, C::CHOICE, 2, 0, fill_pool, {"close", "routine 18 state 20 param 0", "lock"}, 0,
         nullptr, [] { EXPECT_EQ(g_area_135_demo_slot, 255); }},
        {"no demonstration", 135, C::CHOICE, 2, 2, nullptr, {"close"}},
        {"flag 55 on", 135, C::CHOICE, 3, 0, nullptr, {"close", "flag g.55 set"}},
        {"flag 55 off", 135, C::CHOICE, 3, 1, [] { sys_set_flag(g_global_flags, 55); }, {"close", "flag g.55 clear"}},
        {"callout 0", 135, C::CALLOUT, 0, 0, [] { sys_set_flag(g_global_flags, 12); g_event_routine_param = 4; },
         {"flag g.12 clear", "routine 0 state 0 param 0"}},
        {"rises in zone 4", 135, C::CALLOUT, 1, 0,
         [] {
             // One call adds the vertical velocity to the height, here from 0 to 0x20000, and sets
             // the script back so that the rise goes on next frame.
             g_area_entry_zone = 4;
             g_field_actors[0].head.vertical_velocity = 0x20000;
         },
         {"pc -2"}, 0, nullptr, [] { EXPECT_EQ(g_field_actors[0].head.height, 0x20000); }},
        {"not outside it", 135, C::CALLOUT, 1, 0, [] { g_area_entry_zone = 6; }, {}},
        {"callout 2 outside zone 4", 135, C::CALLOUT, 2, 0, [] { g_area_entry_zone = 6; }, {"pc -2"}},
        {"the stop of script 7 in zone 4", 135, C::CALLOUT, 3, 0,
         [] {
             // The script index and the zone choose the destination. The expected 393216 and
             // 7995392 are cells 6 and 122, and the next row's 196608 and 5373952 are cells 3 and
             // 82.
             g_area_entry_zone = 4;
             g_field_actors[0].script.script_index = 7;
         },
         {"area 135 393216 7995392 129"}, 0, nullptr, [] { EXPECT_TRUE(g_view_actor.script.flags & 0x08); }},
        {"the stop of script 8 elsewhere", 135, C::CALLOUT, 3, 0, [] { g_area_entry_zone = 6; g_field_actors[0].script.script_index = 8; },
         {"area 135 196608 5373952 129"}},
        {"an object on the platform", 135, C::CALLOUT, 5, 0,
         [] {
             // The object has to take over the platform's height as well as its position, so the
             // height gets a value it could not have by chance.
             platform_at(20, 76);
             g_extra_actors[3].head.height = 0x1230000;
         },
         {}, 0, nullptr,
         [] {
             EXPECT_EQ(g_field_actors[0].head.x, cells(20));
             EXPECT_EQ(g_field_actors[0].head.height, 0x1230000);
         }},
        {"walks up while held", 135, C::CALLOUT, 7, 0,
         [] {
             // At z 7 with the button held, the object gets two more steps in facing 1 and the
             // callout repeats.
             kit_hold_pad(PAD_CIRCLE);
             g_field_actors[0].head.z = cells(7);
             g_field_actors[0].script.speed_index = 2;
         },
         {"pc -2"}, 0, nullptr,
         [] {
             EXPECT_EQ(g_field_actors[0].head.facing & 7, 1);
             EXPECT_EQ(g_field_actors[0].script.steps_left, 2);
             // Lets the button go again, since the held pad would otherwise carry over into later
             // rows.
             kit_hold_pad(0);
         }},
        {"stops at z 6", 135, C::CALLOUT, 7, 0,
         [] {
             // The button stays held here, so the stop can only come from the position, 6.5 being
             // too close to 6 for another step.
             kit_hold_pad(PAD_CIRCLE);
             g_field_actors[0].head.z = cells(6.5);
         },
         {}, 0, nullptr, [] { kit_hold_pad(0); }},
        {"or when let go", 135, C::CALLOUT, 8, 0, [] { g_field_actors[0].head.x = cells(9); }, {}},
        {"waits for the area change", 135, C::CALLOUT, 13, 0, nullptr, {"pc -2"}},
        {"a block at the second point", 135, C::CALLOUT, 14, 0,
         [] {
             // Block 0 is the current object and does not count as standing there; block 4 does.
             // Each free point moves the script on by 3, so a block at the second point gives 3,
             // and four free points give 12 in the next row.
             block(0, 19.5, 10.5);
             block(4, 19.5, 10.5);
         },
         {"pc 3"}},
        {"alone there: past all four", 135, C::CALLOUT, 14, 0, [] { block(0, 19.5, 10.5); }, {"pc 12"}},
        {"the balloon", 135, C::CALLOUT, 19, 0,
         [] {
             // The balloon belongs to slot 1, so the party needs two members and that actor has to
             // be active. Member 4 gives the height of 42.
             g_party_count = 2;
             g_party_actors[1].head.flags = OBJ_ACTIVE;
             g_party_actors[1].character.character_id = 4;
         },
         {"effect kind 6"}, 0, nullptr, [] { EXPECT_EQ(static_cast<int8_t>(g_effect_objects[0].velocity_z), 42); }},
        {"the lever", 135, C::CALL, 0, 0, [] { g_party_actors[0].head.facing = 7; }, {"routine 18 state 5 param 0", "lock"}, 0,
         [] { EXPECT_EQ(area_135_action_hook(39, 47), 1); }},
        {"the sign", 135, C::CALL, 0, 0, [] { g_party_actors[0].head.facing = 1; }, {"routine 18 state 10 param 0", "lock"}, 0,
         [] { EXPECT_EQ(area_135_action_hook(23, 75), 1); }},
        {"the lever from the side", 135, C::CALL, 0, 0, [] { g_party_actors[0].head.facing = 1; }, {}, 0,
         [] { EXPECT_EQ(area_135_action_hook(39, 47), 0); }},
        // The step onto the platform where its motion ends: within (sizes + 2) half cells.
        {"onto the platform", 135, C::CALL, 0, 0, platform_step_setup, {}, 0,
         [] {
             // The sizes 3 and 0 plus 2 make five half cells, 0x28000, around the end point at x
             // 24. A distance of 0x27FFF is inside and 0x28000 is already outside.
             EXPECT_EQ(area_135_step_trigger(cells(24) - 0x27FFF, cells(76)), 1);
             EXPECT_EQ(area_135_step_trigger(cells(24) - 0x28000, cells(76)), 0);
             EXPECT_EQ(area_135_step_trigger(cells(20), cells(76)), 0);  // where it stands now
         }},
        {"not before the sign", 135, C::CALL, 0, 0,
         [] {
             platform_step_setup();
             // Only flag 12 is taken away; the point asked for is the exact end of the motion,
             // which would otherwise be accepted.
             sys_clear_flag(g_global_flags, 12);
         },
         {}, 0, [] { EXPECT_EQ(area_135_step_trigger(cells(24), cells(76)), 0); }},
        {"nor in zone 5", 135, C::CALL, 0, 0,
         [] {
             platform_step_setup();
             g_area_entry_zone = 5;
         },
         {}, 0, [] { EXPECT_EQ(area_135_step_trigger(cells(24), cells(76)), 0); }},
        // Routine 18.
        {"the key item", 135, C::CALL, 0, 0, [] { routine18(0); }, {"message 129", "key 6 +1", "routine 18 state 1 param 0", "request 2"}, 0, run18},
        {"no room for it", 135, C::CALL, 0, 0,
         [] {
             routine18(0);
             // Fills every key item entry with some other item, so the gift finds no place. The
             // routine then shows message 3 and goes straight to state 11 instead of 1.
             for (int k = 0; k < KEY_ITEM_ENTRIES; k++) g_inventory.key_items[k] = static_cast<uint8_t>(100 + k);
         },
         {"message 3", "routine 18 state 11 param 0", "request 2"}, 0, run18},
        {"the lever toggles", 135, C::CALL, 0, 0, [] { routine18(5); member_at(1, 44, 47); },
         {"flag g.42 set", "routine 18 state 6 param 0", "timer 10", "sound 515"}, 515, run18},
        {"not with a member in the strip", 135, C::CALL, 0, 0, [] { routine18(5); member_at(2, 45, 55); },
         {"message 135", "routine 18 state 11 param 0", "request 2"}, 0, run18},
        {"the sign first", 135, C::CALL, 0, 0, [] { routine18(10, 4); }, {"message 131", "flag g.12 set", "routine 18 state 11 param 4", "request 2"},
         0, run18},
        {"then the number", 135, C::CALL, 0, 0, [] { routine18(10, 4); sys_set_flag(g_global_flags, 12); },
         {"message 132", "routine 18 state 11 param 4", "request 2"}, 0, run18,
         [] {
             // The text is made from the routine's parameter, which state 10 leaves at 4.
             EXPECT_STREQ(reinterpret_cast<const char*>(g_name_strings[0]), "4");
         }},
        {"ends once read", 135, C::CALL, 0, 0, [] { routine18(11); }, {"routine 0 state 0 param 0", "unlock"}, 0, run18},
    });
}

// The ride from each kind of stop: a target moves the object there in 16 frames; a stop without
// one steps the script back 4 and, for the leader, reports 8 in scratch 3.
TEST(Area135, TheRideBetweenStops) {
    // Each row gives the platform's stop, who rides, the target and the expected facing. A tx of 0
    // marks a stop without a target, and then tz and facing are not read.
    struct Case {
        double px, pz;
        bool leader;
        double tx, tz;  // 0: no target
        uint8_t facing;
    } cases[] = {
        {3, 79, true, 3.5, 81.5, 5}, {20, 76, false, 17, 76.5, 7}, {13, 114, true, 15.5, 114, 3},
        {14, 79, true, 0, 0, 0},     {20, 91, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.px) + "," + std::to_string(c.pz));
        area_case_reset(135);
        // The quarter cell of offset shows that a stop is recognised without an exact match of
        // position.
        platform_at(c.px + 0.25, c.pz);
        // The leader and an ordinary actor keep their script state in different structures, so
        // object and script have to be chosen together.
        ObjectHead& o = c.leader ? g_party_actors[0].head : g_field_actors[0].head;
        MoveScriptState& s = c.leader ? g_party_actors[0].state.script : g_field_actors[0].script;
        o.x = cells(c.px + 0.5);
        o.z = cells(c.pz + 0.5);
        // Given a value so that its clearing at the start of a ride can be seen.
        o.draw_flags = 0x20;
        s.speed_index = 2;
        s.program_counter = 100;
        g_current_object = &o;
        g_script_context = &s;
        g_view_target_x = 0;
        area_135_ride_platform();
        if (c.tx == 0) {
            // The script goes back 4 bytes, further than a plain wait of 2, so more than the
            // callout itself is repeated. Only the leader's ride reports in scratch 3.
            EXPECT_EQ(s.program_counter, 96);
            EXPECT_EQ(g_script_scratch[3], c.leader ? 8 : 0);
            continue;
        }
        EXPECT_EQ(s.program_counter, 100);
        EXPECT_EQ(o.step_frames, 16);
        EXPECT_EQ(o.draw_flags, 0);
        EXPECT_EQ(o.facing & 7, c.facing);
        EXPECT_EQ(s.steps_left, 1);
        // Adds up the 16 frames of motion. In the first row the object goes from z 79.5 to 81.5,
        // which is 2 cells or 0x2000 per frame.
        for (int f = 0; f < 16; f++) {
            o.x = fx_wrap_add(o.x, o.velocity_x);
            o.z = fx_wrap_add(o.z, o.velocity_z);
        }
        // The division by 16 can lose a little less than one unit per frame, hence a tolerance of
        // 16 units after 16 frames.
        EXPECT_NEAR(o.x, cells(c.tx), 16);
        EXPECT_NEAR(o.z, cells(c.tz), 16);
        // The view goes straight to the target, but only when the leader rides. For any other
        // object it keeps the 0 set above.
        EXPECT_EQ(g_view_target_x, c.leader ? cells(c.tx) : 0);
    }
}

// The move to a height never divides by zero: a short move takes one frame, a long one at most
// 255 frames.
TEST(Area135, TheMoveToAHeight) {
    // The rows fit 16 frames for each whole 128 of height: 300 gives 2 x 16 = 32 and 1920 gives 15
    // x 16 = 240. For 2048 the result of 256 is held at 255, and anything below 128 gives 1
    // instead of 0.
    struct Case {
        int32_t from, to;
        int frames;
    } cases[] = {{500, 500, 1}, {500, 600, 1}, {0, 2048, 255}, {1000, 700, 32}, {0, 1920, 240}};
    area_case_reset(135);
    ObjectHead& o = g_field_actors[0].head;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to - c.from);
        o.height = c.from << 16;
        // A leftover sideways speed has to be cleared, or the object would drift while it moves up
        // or down.
        o.velocity_x = 5;
        area_135_move_to_height(c.to);
        EXPECT_EQ(o.step_frames, c.frames);
        EXPECT_EQ(o.velocity_x, 0);
        // Velocity times frames has to arrive at the target height. Rounding may cost up to one
        // unit per frame, which is the tolerance.
        EXPECT_NEAR(static_cast<double>(o.height) + static_cast<double>(o.vertical_velocity) * c.frames,
                    static_cast<double>(c.to) * 65536, c.frames);
    }
}

// A block settles on the highest ground under it, or on another block at +640; its 2 x 2 cells
// are raised with the old codes kept and given back exactly.
TEST(Area135, BlocksSettleRaiseAndRestore) {
    area_case_reset(135);
    FieldMapBuilder m(40, 40);
    for (int z = 0; z < 40; z++)
        for (int x = 0; x < 40; x++) m.flat(x, z, 2);
    // One raised cell under a quarter of the block, at (12, 10). The block has to rest on this
    // cell and not sink to the level of the other three.
    m.flat(12, 10, 6);
    ASSERT_TRUE(kit_open_map(m));
    const int16_t ground = fld_ground_height(cells(11.5), cells(10.5));
    FieldActor& a = block(0, 11.5, 10.5);
    on(a);
    area_135_settle_block();
    // The routine's parameter reports what lies underneath: 255 for plain ground, otherwise the
    // index of the block below.
    EXPECT_EQ(g_event_routine_param, 255);
    const int16_t high = fld_actor_ground_height(cells(12), cells(10));
    // The block starts at height 0, so velocity times frames is the height it will reach, 384
    // above the highest ground.
    EXPECT_NEAR(static_cast<double>(a.head.vertical_velocity) * a.head.step_frames / 65536, high + 384, 1);

    // Placed at the same spot as block 0, which is now found underneath, so the parameter becomes
    // 0.
    FieldActor& b = block(3, 11.5, 10.5);
    on(b);
    area_135_settle_block();
    EXPECT_EQ(g_event_routine_param, 0);
    EXPECT_NEAR(static_cast<double>(b.head.vertical_velocity) * b.head.step_frames / 65536, ground + 640, 1);

    const uint8_t codes[4] = {3, 4, 5, 6};  // (11,10) (12,10) (11,11) (12,11)
    for (int i = 0; i < 4; i++) fld_set_attr_grid(static_cast<int16_t>(11 + (i & 1)), static_cast<int16_t>(10 + i / 2), codes[i]);
    // A neighbour just outside the 2 by 2 cells, to show that the raise does not spill over.
    fld_set_attr_grid(13, 10, 9);
    area_135_raise_block_floor();
    // The four codes are packed column by column, not row by row: from the low byte up they are 3
    // for (11,10), 5 for (11,11), 4 for (12,10) and 6 for (12,11). The restore has to unpack them
    // in the same order.
    EXPECT_EQ(static_cast<uint32_t>(b.head.work_word), 0x06040503u);
    for (int i = 0; i < 4; i++) {
        const int16_t x = static_cast<int16_t>(11 + (i & 1)), z = static_cast<int16_t>(10 + i / 2);
        EXPECT_EQ(fld_read_attr_grid(x, z), 17);
        // The map is 40 cells wide, hence z * 40 + x. The raise writes 16 to the height grid and
        // 17 to the attribute grid.
        EXPECT_EQ(static_cast<int8_t>(g_field_map[g_map_info.height_base_grid + z * 40 + x]), 16);
    }
    EXPECT_EQ(fld_read_attr_grid(13, 10), 9);
    // Takes the old codes from the block's work_word, so nothing may write to that word while the
    // block stands.
    area_135_restore_block_floor();
    for (int i = 0; i < 4; i++) {
        const int16_t x = static_cast<int16_t>(11 + (i & 1)), z = static_cast<int16_t>(10 + i / 2);
        EXPECT_EQ(fld_read_attr_grid(x, z), codes[i]);
        EXPECT_EQ(g_field_map[g_map_info.height_base_grid + z * 40 + x], 0);
    }
    // While an area change is asked for the raise waits.
    g_mode_request = REQUEST_AREA_CHANGE;
    b.script.program_counter = 100;
    area_135_raise_block_floor();
    // Set back by 2, the callout tries again next frame, and the floor has not been touched: the
    // cell still holds its code 3.
    EXPECT_EQ(b.script.program_counter, 98);
    EXPECT_EQ(fld_read_attr_grid(11, 10), 3);
}

// The column machine walks to the stack's next place, the corner machine to its corner; the
// wobble puts the view back after eight frames and moves on only at its place.
TEST(Area135, TheColumnCornerAndWobbleMachines) {
    area_case_reset(135);
    FieldActor& a = g_field_actors[5];
    a.head.flags = OBJ_ACTIVE;
    a.head.kind = 10;
    a.script.speed_index = 2;
    // The block starts at x 28.5 and z 18.5. With one place taken, the next free one lies at z
    // 14.5.
    a.head.x = 0x1c8000;
    a.head.z = 0xc8000 + 0x60000;  // three half cells ... of 0x8000: 12
    block(0, 32.5, 12.5);          // the stack's first place taken: n = 1
    on(a);
    // First state: walks along z only. From 18.5 to 14.5 is 0x40000, or 8 steps of half a cell,
    // and the script is set back so that the second state gets its turn.
    area_135_callout_15();
    EXPECT_EQ(a.head.facing & 7, 1);  // back up toward z 0xe8000: negative, flipped
    EXPECT_EQ(a.script.steps_left, (0x60000 - 0x20000) >> 15);
    EXPECT_EQ(a.head.sub_sub_state, 1);
    EXPECT_EQ(a.script.program_counter, 98);
    on(a);
    // Second state: walks along x from 28.5 to 32.5, again 8 steps. The state returns to 0 and the
    // script is not set back, so it can go on once the walk is done.
    area_135_callout_15();
    EXPECT_EQ(a.head.facing & 7, 3);
    EXPECT_EQ(a.script.steps_left, ((32 << 16) + 0x8000 - 0x1c8000) >> 15);
    EXPECT_EQ(a.head.sub_sub_state, 0);
    EXPECT_EQ(a.script.program_counter, 100);

    // Now 2 cells west of the corner's x at 28.5, which makes 4 half-cell steps.
    a.head.x = 0x1c8000 - 0x20000;
    on(a);
    area_135_callout_16();
    EXPECT_EQ(a.head.facing & 7, 3);
    EXPECT_EQ(a.script.steps_left, 4);
    on(a);
    // At z 19 the corner's 20.5 is 1.5 cells away, giving 3 steps. This is the machine's second
    // state, reached through the call before it.
    a.head.z = 0x148000 - 0x18000;
    area_135_callout_16();
    EXPECT_EQ(a.head.facing & 7, 5);
    EXPECT_EQ(a.script.steps_left, 3);

    g_view_height = 100;
    int frames = 0;
    // on() puts the program counter back to 100 each time, so 98 after the call means the wobble
    // is still running. The limit of 20 keeps a machine that never ends from hanging the test.
    do {
        on(a);
        area_135_callout_17();
        frames++;
    } while (a.script.program_counter == 98 && frames < 20);
    // Eight calls shake the view and the ninth puts it back.
    EXPECT_EQ(frames, 9);
    EXPECT_EQ(g_view_height, 100);
    EXPECT_EQ(a.script.program_counter, 100);  // not at its place
    a.head.x = 0x168000;
    a.head.z = 0x128000;
    // Starts directly at the end of the wobble, now with the block at its place (22.5, 18.5). The
    // script then skips one byte, which it did not do above.
    a.head.sub_sub_state = 8;
    on(a);
    area_135_callout_17();
    EXPECT_EQ(a.script.program_counter, 101);
}

// The column machine's second state through the real interpreter: a block on either side of its
// column takes the steps between, toward the column.
TEST(Area135, TheColumnMachineWalksToItsColumnFromEitherSide) {
    const int32_t column = (32 << 16) + 0x8000;  // of the stack's first place
    const struct {
        int half_cells;  // the block's distance from its column, west negative
        uint8_t facing;
    } cases[] = {{-4, 3}, {3, 7}, {1, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.half_cells);
        area_case_reset(135);
        AreaKit kit(135);
        kit.code = *g_area_code[135];
        kit.install();
        kit.object.flags = OBJ_ACTIVE;
        // Four half cells west is x 30.5, so the block has to walk east, facing 3. On the east
        // side it has to face 7.
        kit.object.x = column + c.half_cells * 0x8000;
        kit.object.z = 0x1c8000;
        // Starts in the second state, which leaves out the walk along z.
        kit.object.sub_sub_state = 1;
        kit.state.speed_index = 2;
        // A script of one callout, 0xDE with number 15, followed by 0xFF.
        kit.script({0xDE, 15, 0xFF});
        kit.interpreter_frame();
        EXPECT_EQ(kit.object.facing & 7, c.facing);
        // The number of steps has to be positive on both sides, although the distance is negative
        // when the block is too far east.
        EXPECT_EQ(kit.state.steps_left, std::abs(c.half_cells));
        EXPECT_EQ(kit.object.sub_sub_state, 0);
    }
}

// Routine 18's demonstration: the caption and the window's state at each count of scratch 3, the
// block lifted and set down, and the end back at the leader.
TEST(Area135, TheDemonstrationAdvancesOnScratch3) {
    area_case_reset(135);
    // Calling the choice itself creates the window effect and remembers its slot, which the
    // routine's later states rely on.
    g_message_choice = 1;
    area_135_choice_02();
    ASSERT_EQ(g_area_135_demo_slot, 0);
    EffectObject& w = g_effect_objects[0];
    FieldActor& b = block(7, 20.5, 20.5);
    b.script.program_counter = 40;
    // The parameter names the block to be lifted, actor 7. Its program counter of 40 is the base
    // for the checks on 43 and 44 below.
    g_event_routine_param = 7;
    // The view is expected to travel to extra actor 0, at x 48.
    g_extra_actors[0].head.x = 0x300000;
    g_view_scrolling = 0;
    auto step = [](int frames = 1) {
        for (int i = 0; i < frames; i++) run18();
    };
    step();
    EXPECT_EQ(g_event_routine_state, 21);
    EXPECT_EQ(g_view_target_x, 0x300000);
    step();
    EXPECT_EQ(g_event_routine_state, 22);
    // The routine writes its wishes into the window effect's mode: 2 with the first caption, then
    // 3, 4 and 5 as the demonstration goes on.
    EXPECT_EQ(w.mode, 2);
    EXPECT_EQ(g_message_id, 139);
    EXPECT_EQ(g_menu_windows[0].active, 0);
    EXPECT_EQ(g_menu_windows[0].x, 960);
    step(3);
    EXPECT_EQ(g_event_routine_state, 22);  // until the button is held
    kit_hold_pad(PAD_CIRCLE);
    step();
    // Holding the same button a second time ends its state as newly pressed, which the later check
    // for a fresh press needs.
    kit_hold_pad(PAD_CIRCLE);  // held on, no longer newly pressed
    EXPECT_EQ(w.mode, 3);
    EXPECT_EQ(g_script_scratch[3], 10);
    // The test takes the part of the scripts that advance scratch 3. The routine itself wrote 10
    // and now waits for 11.
    g_script_scratch[3] = 11;
    step();
    EXPECT_EQ(g_event_routine_state, 24);
    EXPECT_EQ(w.mode, 2);
    step();
    EXPECT_EQ(g_event_routine_state, 24);  // held, not newly pressed
    // The button has to be released first, otherwise holding it again would not count as a new
    // press.
    kit_hold_pad(0);
    kit_hold_pad(PAD_CIRCLE);
    step(2);
    EXPECT_EQ(g_event_routine_state, 26);
    EXPECT_EQ(g_script_scratch[3], 12);
    g_script_scratch[3] = 13;
    step();
    EXPECT_EQ(w.mode, 4);
    // At 16 the block is lifted: it gets mode 7 with carrier offset 5, and its script jumps ahead
    // by 3, from 40 to 43.
    g_script_scratch[3] = 16;
    step();
    EXPECT_EQ(g_event_routine_state, 28);
    EXPECT_EQ(b.head.mode, 7);
    EXPECT_EQ(b.head.carrier_offset, 5);
    EXPECT_EQ(b.script.program_counter, 43);
    // A value of 18 has no effect yet, because this state looks for 17 first and only then for 18.
    g_script_scratch[3] = 18;
    step(2);
    EXPECT_EQ(g_event_routine_state, 28);  // 17 comes first
    g_script_scratch[3] = 17;
    step();
    g_script_scratch[3] = 18;
    step();
    EXPECT_EQ(g_event_routine_state, 30);
    // Setting the block down returns it to mode 4 and moves its script on by one, to 44.
    EXPECT_EQ(b.head.mode, 4);
    EXPECT_EQ(b.script.program_counter, 44);
    EXPECT_EQ(g_message_id, 143);
    g_script_scratch[3] = 21;
    // The leader is moved to x 5 so that the view's return to him can be told apart from the
    // earlier target at 48.
    g_party_actors[0].head.x = 0x50000;
    step();
    EXPECT_EQ(w.mode, 5);
    EXPECT_EQ(g_view_target_x, 0x50000);
    // While the view is still scrolling the routine must not end, or the player would be released
    // too early.
    g_view_scrolling = 1;
    step();
    EXPECT_EQ(g_event_routine, 18);
    g_view_scrolling = 0;
    step();
    EXPECT_EQ(g_event_routine, 0);
    EXPECT_EQ(g_script_scratch[3], 0);
    kit_hold_pad(0);

    // Without a window kept, or once its slot went to another kind, no object is written.
    g_area_135_demo_slot = 255;
    routine18(21);
    run18();
    EXPECT_EQ(w.mode, 5);
    // The remembered index is valid again, but the entry now holds another kind of effect. The
    // routine has to compare the kind before it writes.
    w.slot = 6;
    g_area_135_demo_slot = 0;
    routine18(21);
    run18();
    EXPECT_EQ(w.mode, 5);
    // No block to lift: caption 143 and on to the end.
    routine18(27, 255);
    g_script_scratch[3] = 16;
    run18();
    EXPECT_EQ(g_event_routine_state, 30);
}

// ---- with the area's records ----

class Area135Records : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        ASSERT_TRUE(tbl_write_sample_tables(dir.path()));
        // The table is found through this prefix, so it has to be set before the load.
        g_drive_prefix = dir.path() + "/";
        ASSERT_TRUE(plat_select_backend("headless"));
        plat_headless_reset();
        std::vector<uint8_t> model(14, 0), kind9(13, 0);
        // The high half of the first byte is the actor's kind: 0xA0 makes kind 10 and 0x90 kind 9,
        // as the tests below check.
        model[0] = 0xA0;
        model[11] = 2;  // extra actor 2
        kind9[0] = 0x90;
        TableBuilder t(sizeof(AreaObjectEntry));
        auto row = [&t](uint16_t n, const std::vector<uint8_t>& bytes) {
            AreaObjectEntry e{135, n, 0, static_cast<uint32_t>(bytes.size())};
            // The data goes in first, because the entry needs the offset that add_data returns.
            e.offset = t.add_data(bytes.data(), static_cast<uint32_t>(bytes.size()));
            t.add(e);
        };
        row(0, model);
        // Rows 1 to 3 are the records for the shatter.
        for (uint16_t n = 1; n <= 3; n++) row(n, kind9);
        ASSERT_TRUE(t.write(dir.path() + "/TABLES/AREAOBJ.TBL"));
        // A null result means success; anything else stops the set-up here.
        ASSERT_EQ(area_load_object_table(), nullptr);
    }
    void TearDown() override {
        // Back to a table without rows for the tests after these.
        ASSERT_TRUE(TableBuilder(sizeof(AreaObjectEntry)).write(dir.path() + "/TABLES/AREAOBJ.TBL"));
        // The empty table has to be loaded while the prefix still points to the directory. Only
        // after that are the files closed and the prefix cleared.
        EXPECT_EQ(area_load_object_table(), nullptr);
        plat_close_all_files();
        g_drive_prefix.clear();
    }
};

TEST_F(Area135Records, TheEntryHookByZone) {
    area_case_reset(135);
    // Emptied so that whatever is active afterwards was placed by the entry hook.
    std::memset(g_extra_actors, 0, sizeof g_extra_actors);
    std::memset(g_model_turn_states, 0, sizeof g_model_turn_states);
    sys_set_flag(g_global_flags, 12);
    // A leftover parameter, and flag 12 above, to show that arriving in zone 4 from zone 1 clears
    // both.
    g_event_routine_param = 9;
    g_area_entry_zone = 4;
    g_previous_entry_zone = 1;
    area_135_entry();
    // Extra actor 2 comes from record 0, whose byte 11 chose that slot.
    EXPECT_EQ(g_extra_actors[2].head.flags & OBJ_ACTIVE, OBJ_ACTIVE);
    EXPECT_EQ(g_extra_actors[2].head.kind, 10);
    EXPECT_FALSE(sys_test_flag(g_global_flags, 12));
    EXPECT_EQ(g_event_routine_param, 0);
    EXPECT_EQ(g_model_turn_states[3].busy & 1, 1);
    EXPECT_EQ(g_extra_actors[3].head.flags, OBJ_ACTIVE);
    // Zone 6 shows the platform only; zone 0 the sky beam on extra actor 0's point 6.
    std::memset(g_extra_actors, 0, sizeof g_extra_actors);
    g_area_entry_zone = 6;
    area_135_entry();
    EXPECT_EQ(g_extra_actors[3].head.flags, OBJ_ACTIVE);
    // The actors were wiped before this second call, so a 0 here means that zone 6 did not load
    // the record.
    EXPECT_EQ(g_extra_actors[2].head.flags, 0);
    g_area_entry_zone = 0;
    g_script_scratch[3] = 7;
    area_135_entry();
    EXPECT_EQ(g_effect_objects[0].slot, 83);
    EXPECT_EQ(g_effect_objects[0].carrier, 0);
    EXPECT_EQ(g_effect_objects[0].carrier_offset, 6);
    EXPECT_EQ(g_script_scratch[3], 0);
}

// The shatter leaves a kind-9 actor in the block's place, runs the break-up for its timer's
// frames and removes the block; without a free actor it waits.
TEST_F(Area135Records, TheShatter) {
    area_case_reset(135);
    // Every field actor is taken, so the callout finds no room and has to wait without changing
    // its state.
    for (FieldActor& a : g_field_actors) a.head.flags = OBJ_ACTIVE;
    FieldActor& b = block(4, 20.5, 20.5);
    b.head.height = 0x3000000;
    g_event_routine_param = 2;
    on(b);
    area_135_callout_18();
    EXPECT_EQ(b.script.program_counter, 98);
    EXPECT_EQ(b.head.sub_sub_state, 0);  // no free actor: waits
    // The only free place, so the new actor is certain to be number 9.
    g_field_actors[9].head.flags = 0;
    int frames = 0;
    do {
        // Each frame's break-up links its sparks into fresh packet lists.
        plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
        plat_reset_frame_lists();
        // The callout sets the script back each frame, so the block is made current again with a
        // fresh program counter. The loop ends when the block's flags are cleared.
        on(b);
        area_135_callout_18();
        frames++;
    } while (b.head.flags && frames < 100);
    // One call places the new actor, sixteen show the break-up and the last one removes the block.
    EXPECT_EQ(frames, 1 + 16 + 1);
    EXPECT_EQ(g_field_actors[9].head.kind, 9);
    EXPECT_EQ(g_field_actors[9].head.x, cells(20.5));
    EXPECT_EQ(g_field_actors[9].head.height, 0x3000000);
}

TEST_F(Area135Records, AShatterRecordPastTheThreeIsRefused) {
    // In this style the child process starts the test program afresh and runs this test from the
    // beginning, including SetUp, instead of going on from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    area_case_reset(135);
    FieldActor& b = block(4, 20.5, 20.5);
    // Parameters 0 to 2 have a record, so 3 is the first one past the end.
    g_event_routine_param = 3;
    on(b);
    // The call has to end the process. The empty pattern accepts any output, so the wording of the
    // message is free to change.
    EXPECT_DEATH(area_135_callout_18(), "");
}

}  // namespace
