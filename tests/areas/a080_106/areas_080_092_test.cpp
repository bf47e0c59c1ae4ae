// Areas 80 to 92: the choices, callouts and hooks as a table of cases, then area 85's palette
// row, area 86's switches, area 91's gate of light and its ripple.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "areas/a080_106/area_080_092.h"
#include "areas/area_code.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "field/actors/actor_modes.h"
#include "core/media/palettes.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "effects/set_piece.h"
#include "events/global_events.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/draw_pass.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "menus/menus.h"
#include "platform/frame_loop.h"
#include "platform/packets.h"
#include "support/kits/area_cases.h"
#include "support/kits/effects_kit.h"
#include "support/kits/packet_trace.h"

namespace {

using C = AreaCase;

// Changes nothing but the id in slot 0; code that asks for the current member needs running_member
// instead.
void leader(uint8_t id) { g_party_actors[0].character.character_id = id; }
// The area 82 callouts branch on the member running the script, so the pointer must aim at the
// actor whose id is set: with id 4 callout 0 skips 10, with id 2 it skips 22.
void running_member(uint8_t id) {
    g_party_actors[0].character.character_id = id;
    g_party_member_current = &g_party_actors[0];
}
// With every slot taken no effect can be placed. Area 85's callout 3 then steps its script back to
// try again, while area 92's callout 0 goes on without a repeat.
void pool_full() {
    for (EffectObject& e : g_effect_objects) e.flags = OBJ_ACTIVE;
}
// Party actor 1 standing at cell (x, z), or walking there.
void second_member_at(int x, int z) {
    g_party_count = 2;
    PartyActor& p = g_party_actors[1];
    p.head.flags = OBJ_ACTIVE;
    p.character.character_id = 4;
    // Positions are 16.16 fixed point with the cell in the upper half: cell 53 is stored as
    // 0x350000.
    p.head.x = x << 16;
    p.head.z = z << 16;
}
// Meets the conditions for switch 0. The refused cases call this first and then spoil one
// condition, so a different facing must be set after the call or it would be overwritten.
void at_switch_0() {
    g_party_actors[0].head.facing = 1;
    g_party_actors[0].head.x = 50 << 16;
    g_party_actors[0].head.z = 20 << 16;
}
// The act and the check of a case are separate lambdas without captures, so the hook's answer
// passes between them here. It outlives the case, so a check that reads it needs a press in the
// same case.
int8_t hook_answer;
// The hook takes whole cells, not the 16.16 values that the actors hold.
void press(int x, int z) { hook_answer = g_area_code[86]->action_hook(x, z); }

TEST(Areas80To92, TheChoicesCalloutsAndHooks) {
    // A row gives name, area, kind of code, index, answer, setup, expected changes, the sound to
    // look for, and for some an act and a check. Area 80's "answer 1" runs choice 2 with answer 1
    // and expects message 33 and scratch 0 at 10. An empty list expects no change, so 513 beside
    // one means that sound must stay silent. "pc -2" is a script set back to repeat its callout.
    area_case_check({
        {"answer 0", 80, C::CHOICE, 1, 0, nullptr, {"message 104", "scratch 0=1"}},
        {"answer 1", 80, C::CHOICE, 2, 1, nullptr, {"message 33", "scratch 0=10"}},
        {"kind 68", 80, C::CALLOUT, 3, 0, nullptr, {"effect kind 68"}},
        {"answer 1 stores 2", 81, C::CHOICE, 0, 1, nullptr, {"close", "scratch 0=2"}},
        {"answer 0 stores 3", 81, C::CHOICE, 1, 0, nullptr, {"message 50", "scratch 0=3"}},
        {"kind 39 at the object", 81, C::CALLOUT, 0, 0, [] { g_field_actors[0].head.z = 0x70000; }, {"effect kind 39"}, 0,
         nullptr, [] { EXPECT_EQ(g_effect_objects[0].z, 0x70000); }},
        {"character 8 goes on", 82, C::CALLOUT, 0, 0, [] { running_member(8); }, {}},
        {"character 4 skips 10", 82, C::CALLOUT, 0, 0, [] { running_member(4); }, {"pc 10"}},
        {"another skips 22", 82, C::CALLOUT, 0, 0, [] { running_member(2); }, {"pc 22"}},
        {"size 5", 82, C::CALLOUT, 1, 0, nullptr, {}, 0, nullptr, [] { EXPECT_EQ(g_field_actors[0].head.work_word, 5); }},
        {"character 6 skips 9", 82, C::CALLOUT, 2, 0, [] { running_member(6); }, {"pc 9"}},
        {"character 2 goes on", 82, C::CALLOUT, 2, 0, [] { running_member(2); }, {}},
        {"module flag 4", 82, C::CALLOUT, 3, 0, [] { sys_set_flag(g_module_flags, 4); }, {"message 8", "request 2"}},
        {"no module flag", 82, C::CALLOUT, 3, 0, nullptr, {"message 3", "request 2"}},
        {"leader 5", 84, C::CALLOUT, 0, 0, [] { leader(5); }, {"flag g.49 set"}, 0, nullptr,
         [] { EXPECT_FALSE(g_field_actors[0].head.flags & OBJ_ACTIVE); }},
        {"another leader", 84, C::CALLOUT, 0, 0, [] { leader(2); }, {}, 0, nullptr,
         [] { EXPECT_TRUE(g_field_actors[0].head.flags & OBJ_ACTIVE); }},
        {"kind 71 waits for a slot", 85, C::CALLOUT, 3, 0, pool_full, {"pc -2"}, 512},
        {"kind 71", 85, C::CALLOUT, 4, 0, nullptr, {"effect kind 71", "sound 512"}, 512},
        {"no sound during a battle request", 85, C::CALLOUT, 9, 0, [] { g_mode_request = 5; }, {}, 513},
        {"cells blocked before module 13", 86, C::ENTRY, 0, 0, [] { g_event_module = 12; }, {"cell 11,9=80", "cell 11,10=80"}},
        {"open from module 13", 86, C::ENTRY, 0, 0, [] { g_event_module = 13; }, {}},
        {"switch 0", 86, C::CALL, 0, 0, at_switch_0, {"flag g.8 set", "flag g.28 set", "effect kind 4", "sound 512"}, 512,
         [] { press(50, 20); }, [] { EXPECT_EQ(hook_answer, 1); }},
        {"another facing", 86, C::CALL, 0, 0, [] { at_switch_0(); g_party_actors[0].head.facing = 7; }, {}, 512,
         [] { press(50, 20); }, [] { EXPECT_EQ(hook_answer, 0); }},
        {"a member in the box", 86, C::CALL, 0, 0, [] { at_switch_0(); second_member_at(53, 24); }, {}, 512,
         [] { press(50, 20); }, [] { EXPECT_EQ(hook_answer, 0); }},
        {"a member walking into the box", 86, C::CALL, 0, 0,
         [] {
             at_switch_0();
             second_member_at(51, 24);
             // Half a cell a frame over 4 frames is 0x20000, two cells, so the member goes from 51
             // to 53, where the case before has one standing. The hook has to look at where a step
             // ends, not just where it is now.
             g_party_actors[1].head.velocity_x = 0x8000;
             g_party_actors[1].head.step_frames = 4;
         },
         {}, 512, [] { press(50, 20); }, [] { EXPECT_EQ(hook_answer, 0); }},
        {"during the cooldown", 86, C::CALL, 0, 0, [] { at_switch_0(); sys_set_flag(g_global_flags, 28); }, {}, 512,
         [] { press(50, 20); }, [] { EXPECT_EQ(hook_answer, 0); }},
        {"switch 2", 86, C::CALL, 0, 0, [] { g_party_actors[0].head.facing = 7; }, {"flag g.10 set", "flag g.28 set", "effect kind 4"}, 0,
         [] { press(32, 25); }},
        {"the third service", 90, C::CHOICE, 0, 2, [] { g_talked_actor = &g_field_actors[3]; }, {"close"}, 0, nullptr,
         [] { EXPECT_EQ(fld_service_kind(g_field_actors[3]), 4); }},
        {"declined", 91, C::CHOICE, 0, 1, nullptr, {"message 7", "apprentice state 6"}},
        {"no offering", 91, C::CHOICE, 0, 0, nullptr, {"message 6", "apprentice state 6"}},
        {"the offering taken", 91, C::CHOICE, 0, 0, [] { sys_add_item(0, 89, 2); }, {"message 5", "item 0:89 -1"}},
        {"teacher closes", 91, C::CHOICE, 4, 0, nullptr, {"close"}},
        {"not the gate's leader", 91, C::CALLOUT, 0, 0, [] { leader(2); }, {}, 513, nullptr,
         [] { EXPECT_EQ(g_area_effect_state, 0); }},
        {"no key: the ripple only", 91, C::CALLOUT, 0, 0, [] { leader(6); }, {"sound 513"}, 513, nullptr,
         [] {
             // The ripple runs on this state, so it starts with or without the key. The disc
             // follows sub_sub_state, which leaves 0 only when item 87 is held, as the next case
             // shows.
             EXPECT_EQ(g_area_effect_state, 1);
             EXPECT_EQ(g_field_actors[0].head.sub_sub_state, 0);
         }},
        {"the key", 91, C::CALLOUT, 0, 0, [] { leader(3); sys_add_item(0, 87, 1); }, {"lock"}, 0, nullptr,
         [] { EXPECT_EQ(g_field_actors[0].head.sub_sub_state, 1); }},
        {"answer 2's scene", 92, C::CHOICE, 0, 2, nullptr, {"message 15", "lock", "scene 8.10"}},
        {"answer 5", 92, C::CHOICE, 0, 5, nullptr, {"message 18"}},
        {"closes into scene 8.0", 92, C::CHOICE, 1, 0, nullptr, {"close", "lock", "scene 8.0"}},
        {"19 and scene 8.40", 92, C::CHOICE, 2, 0, nullptr, {"message 19", "lock", "scene 8.40"}},
        {"answer 1 with flag 27", 92, C::CHOICE, 3, 1, [] { sys_set_flag(g_module_flags, 27); },
         {"close", "lock", "scene 7.35"}},
        {"answer 1 without", 92, C::CHOICE, 3, 1, nullptr, {"close", "lock", "scene 7.18"}},
        {"choice 4 is callout 0", 92, C::CHOICE, 4, 0, nullptr, {"effect kind 6"}, 0, nullptr,
         [] { EXPECT_EQ(g_effect_objects[0].kind, 4); }},
        {"balloon over slot 0", 92, C::CALLOUT, 1, 0, nullptr, {"effect kind 6"}, 0, nullptr,
         [] { EXPECT_EQ(g_effect_objects[0].kind, 3); }},
        {"no slot: nothing, no repeat", 92, C::CALLOUT, 0, 0, pool_full, {}},
        {"record entry 11", 92, C::CALL, 0, 0, nullptr, {"routine 44 state 0 param 11", "lock"}, 0,
         [] { g_object_handlers[37](&g_field_actors[0], g_global_flags); }},
    });
}

// Row 6 of the image from the backup shifted: each non-zero component moved and kept in 1..31,
// zero kept, bit 15 kept; the other rows are not touched.
TEST(Areas80To92, Area85ShiftsRow6FromItsBackup) {
    // Five bits a component with red lowest: rgb(5, 6, 7) is 5 + 0xC0 + 0x1C00 = 0x1CC5. Bit 15
    // lies outside the colour.
    auto rgb = [](int r, int g, int b, bool top = false) {
        return static_cast<uint16_t>(r | g << 5 | b << 10 | (top ? 0x8000 : 0));
    };
    // In the second case red 28 + 8 = 36 stops at 31 and the zero green stays zero; in the third
    // blue 9 - 8 leaves 1. The backup of 0x8000 alone shows that bit 15 does not make a component
    // count as non-zero.
    struct Case {
        int8_t delta;
        uint16_t backup, image;
    } cases[] = {
        {-8, rgb(1, 20, 0), rgb(0, 12, 0)},
        {8, rgb(28, 0, 31, true), rgb(31, 0, 31, true)},
        {-8, rgb(0, 0, 9, true), rgb(0, 0, 1, true)},
        {-8, 0x8000, 0x8000},
        {0, rgb(5, 6, 7), rgb(5, 6, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.backup);
        g_clut_backup[6][200] = c.backup;
        // A value that no case expects, so the result must come from the backup and not from the
        // old image; even delta 0 has to rewrite the row.
        g_clut_image[6][200] = 0x1234;
        g_clut_image[5][200] = 0x1234;
        g_clut_dirty = 0;
        area_085_shift_palette(c.delta);
        EXPECT_EQ(g_clut_image[6][200], c.image);
        EXPECT_EQ(g_clut_image[5][200], 0x1234);
        EXPECT_EQ(g_clut_dirty, 1);
    }
    // The entry hook shifts by -8, so 20 becomes 12. The backup is written before area_case_reset,
    // so the test counts on the reset leaving it alone.
    g_clut_backup[6][3] = rgb(20, 20, 20);
    area_case_reset(85);
    g_area_code[85]->entry_hook();
    EXPECT_EQ(g_clut_image[6][3], rgb(12, 12, 12));
}

// The packets this frame linked into the map rows, as the draw pass links them.
std::vector<std::string> row_packets(const std::function<void()>& draw) {
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_frame_lists();
    draw();
    // The table is emptied again but the frame lists are not, so the trace shows what the draw
    // pass links from them and not what draw() put into the table itself.
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    g_field_draw_flags = 0x10;
    // Both counts start at zero so that no sprites or deferred cells left from earlier add packets
    // to the trace.
    g_sprite_count = 0;
    g_deferred_cell_count = 0;
    fld_draw_map_rows();
    plat_link_layers_into_ot();
    std::vector<std::string> out;
    for (const std::string& l : trace_ordering_table(&g_cur_frame->ot))
        if (l.find("tpage=0x0095") == std::string::npos) out.push_back(l);
    return out;
}
// Matches by substring and counts a trace line once, so kind must be a word that other packets'
// lines do not contain.
int count_of(const std::vector<std::string>& lines, const char* kind) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [kind](const std::string& l) { return l.find(kind) != std::string::npos; }));
}

// Sets up all that area 91's routine 0 needs to run to its end: an idle leader who may open the
// gate, item 87, and field actor 5 hidden with its behaviour flag set.
class Gate : public ::testing::Test {
protected:
    void SetUp() override {
        fx_kit_reset();
        FieldMapBuilder map(48, 48);
        for (int x = 0; x < 48; x++)
            for (int z = 0; z < 48; z++) map.flat(x, z, 0);
        fx_kit_load_map(map);
        // The disc's row (cells 31 + 26) inside the window's 56 rows.
        g_window_origin_x = 16;
        // 31 + 26 is row 57, beyond the last of 56 rows if the window began at 0. With both
        // origins at 16 it is 57 - 32 = 25.
        g_window_origin_z = 16;
        g_area_number = 91;
        g_party_count = 1;
        g_party_actors[0].character.character_id = 6;
        g_party_actors[0].walk.action = 0;
        // Emptied first so that the one item 87 added next is all the party holds.
        std::memset(&g_inventory, 0, sizeof g_inventory);
        sys_add_item(0, 87, 1);
        FieldActor& a = g_field_actors[5];
        a = FieldActor{};
        a.head.flags = OBJ_ACTIVE | OBJ_HIDDEN;
        a.head.colour_table = 9;  // row 1, colours 32..63
        a.script.flags = SCRIPT_BEHAVIOUR;
        g_current_field_actor = &a;
        g_current_object = &a.head;
        // The 32 colours all differ, from 0x7FFF down to 0x7FE0, so a colour faded into the wrong
        // place shows up.
        for (int k = 0; k < 32; k++) g_clut_backup[1][32 + k] = static_cast<uint16_t>(0x7FFF - k);
        sys_clear_flag(g_global_flags, 107);
        g_area_effect_state = 0;
    }
    // The routine takes no arguments and finds its actor through these two globals, so they are
    // set again before each call.
    void step() {
        g_current_field_actor = &g_field_actors[5];
        g_current_object = &g_field_actors[5].head;
        g_area_code[91]->routines[0]();
    }
};

// Follows sub_sub_state through the whole run: 0 starts, 1 waits for the leader, 2 grows the disc
// for 30 frames, 3 waits for the view, 4 fades the colours in, and 5 leads back to 0 and lets the
// script go on.
TEST_F(Gate, TheDiscGrowsTheViewMovesAndThePaletteFadesInPairByPair) {
    FieldActor& a = g_field_actors[5];
    step();  // state 0 -> 1
    step();  // the leader is idle: state 2
    ASSERT_EQ(a.head.sub_sub_state, 2);
    std::vector<int> widths;
    for (int f = 0; f < 30; f++) {
        const auto lines = row_packets([&] { step(); });
        EXPECT_EQ(count_of(lines, "gouraud_triangle"), 32) << f;
        EXPECT_EQ(count_of(lines, "draw_mode"), 1) << f;
    }
    EXPECT_TRUE(sys_test_flag(g_global_flags, 107));
    // 0x1f8000 is 31.5, the middle of cell 31, and the actor is later placed on the same x.
    EXPECT_EQ(g_view_target_x, 0x1f8000);
    EXPECT_EQ(g_view_target_z, 0x1a0000);
    EXPECT_EQ(g_view_scroll_speed, 32);
    ASSERT_EQ(a.head.sub_sub_state, 3);
    // The test plays the view's part here: state 3 must hold while this is set and move on once it
    // is cleared.
    g_view_scrolling = 1;
    step();
    EXPECT_EQ(a.head.sub_sub_state, 3);  // waits for the view
    g_view_scrolling = 0;
    step();
    EXPECT_EQ(a.head.sub_sub_state, 4);
    EXPECT_FALSE(a.head.flags & OBJ_HIDDEN);
    EXPECT_EQ(a.head.x, 0x1f8000);
    EXPECT_EQ(a.head.height, -256);
    EXPECT_EQ(g_clut_image[1][32], 0);
    step();  // pair 0 at half
    // Halving shifts the whole word, and the mask drops the bit that slides from one component
    // into the next: 0x7FFF gives 0x3DEF, which is 15 in each component.
    EXPECT_EQ(g_clut_image[1][32], (0x7FFF >> 1) & 0x3def);
    // A pair is taken from both ends of the table, so colour 63 fades along with 32 while 33 is
    // still black.
    EXPECT_EQ(g_clut_image[1][63], ((0x7FFF - 31) >> 1) & 0x3def);
    EXPECT_EQ(g_clut_image[1][33], 0);
    step();  // pair 0 whole
    EXPECT_EQ(g_clut_image[1][32], 0x7FFF);
    EXPECT_EQ(g_clut_image[1][63], 0x7FFF - 31);
    // Pair 0 took two steps, so the 15 pairs left need 30, which is just what the bound allows.
    for (int f = 0; f < 30 && a.head.sub_sub_state == 4; f++) step();
    EXPECT_EQ(a.head.sub_sub_state, 5);
    for (int k = 0; k < 32; k++) EXPECT_EQ(g_clut_image[1][32 + k], g_clut_backup[1][32 + k]) << k;
    // Read before the last stretch, so the check below proves that the script moved on by exactly
    // one.
    const uint16_t pc = a.script.program_counter;
    for (int f = 0; f < 30; f++) step();
    EXPECT_EQ(a.head.sub_sub_state, 0);
    EXPECT_EQ(g_script_scratch[3], 1);
    EXPECT_EQ(a.script.program_counter, pc + 1);
    EXPECT_FALSE(a.script.flags & SCRIPT_BEHAVIOUR);
}

// The ripple: three rings each frame while the area's effect state is set; it ends once the
// timer reaches 232, and the next start goes on from there.
TEST_F(Gate, TheRippleEndsAt232AndASecondStartContinues) {
    EffectObject* o = fx_kit_place(24, 71);
    o->mode = 71;
    // The timer starts from 0 so that the frame count below can be worked out.
    o->step_frames = 0;
    o->x = 31 << 16;
    o->z = 27 << 16;
    auto run = [&] {
        g_current_object = o;
        g_set_piece_kinds[71]();
    };
    EXPECT_TRUE(row_packets(run).empty());  // nothing until started
    g_area_effect_state = 1;
    const auto lines = row_packets(run);
    // All three rings are drawn from the first frame on, 64 lines and 16 tiles each, even those
    // that are still dark.
    EXPECT_EQ(count_of(lines, "line"), 3 * 64);
    EXPECT_EQ(count_of(lines, "tile"), 3 * 16);
    EXPECT_EQ(count_of(lines, "draw_mode"), 2);
    EXPECT_EQ(o->step_frames, 4);
    // One frame has been drawn already. At 4 a frame the timer needs 232 / 4 = 58 frames in all.
    int frames = 1;
    while (g_area_effect_state && frames < 100) {
        run();
        frames++;
    }
    EXPECT_EQ(o->step_frames, 232);
    EXPECT_EQ(frames, 58);
    // The timer is not set back, so this start runs a single frame: 232 + 4 = 236 is past the end
    // and the state is cleared at once.
    g_area_effect_state = 1;
    run();
    EXPECT_EQ(o->step_frames, 236);
    EXPECT_EQ(g_area_effect_state, 0);  // ring 2 still dark
}

}  // namespace
