// Story module 17, the ending: its drawing routines read from the packets they build, the
// credits lines and their table file, and the three phases on the story harness through the
// closing question and the ending save.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/boot.h"
#include "core/flow/game_loop.h"
#include "core/flow/transitions.h"
#include "events/event_core.h"
#include "events/modules/module_17.h"
#include "events/scene_toolkit.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/story_names.h"
#include "field/party/party_roster.h"
#include "field/map/map_window.h"
#include "core/media/sound_driver.h"
#include "core/data/area_state.h"
#include "menus/services/inn.h"
#include "menus/services/service_mode.h"
#include "menus/subscreen_state.h"
#include "platform/files.h"
#include "platform/gfx/vram.h"
#include "platform/input.h"
#include "platform/packets.h"
#include "platform/threads.h"
#include "support/builders/table_builder.h"
#include "support/doubles/gameloop_doubles.h"
#include "support/files/temp_dir.h"
#include "support/kits/field_kit.h"
#include "support/kits/pad_kit.h"
#include "support/kits/packet_trace.h"
#include "support/kits/story_harness.h"

namespace {

// The packets one drawing call links, in walk order.
struct Drawn {
    // lines[i] is the traced text of packets[i], so an index found in one can be used in the
    // other. The pointers lead to the packets themselves, not to copies: read them before the next
    // draw() resets the lists, and copy out what must outlast it.
    std::vector<std::string> lines;
    std::vector<const PrimPacket*> packets;
};
template <typename Fn>
Drawn draw(Fn fn) {
    // Resetting the lists and clearing the table first leaves the walk only what fn adds, so tests
    // can count packets exactly.
    plat_reset_frame_lists();
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    fn();
    // The packets are reached by walking the ordering table, so the layers have to be linked into
    // it before the walk begins.
    plat_link_layers_into_ot();
    Drawn d;
    OtWalk walk;
    plat_walk_begin(&walk, &g_cur_frame->ot);
    while (const PrimPacket* p = plat_walk_next(&walk)) {
        // Entries whose code has no packet size draw nothing; leaving them out keeps the counts to
        // real packets.
        if (plat_prim_size(p->code) == 0) continue;
        d.lines.push_back(trace_packet(p, walk.layer));
        d.packets.push_back(p);
    }
    return d;
}
// rfind with position 0 can match only at the start of the string, which makes it a prefix test.
bool starts(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
int count_kind(const Drawn& d, const std::string& prefix) {
    int n = 0;
    for (const std::string& l : d.lines) n += starts(l, prefix);
    return n;
}

// The tiles cover rows 0 to 29 and 210 to 239 (210 + 30 = 240), which leaves 180 rows of picture
// between them.
TEST(ModuleSeventeenDrawing, BarsAreTwoBlackTilesOnLayer1) {
    const Drawn d = draw(evt_module17_draw_bars);
    ASSERT_EQ(d.lines.size(), 2u);
    EXPECT_EQ(d.lines[0], "L1 tile rgb=0,0,0 (0,0,0.01) size=320,30");
    EXPECT_EQ(d.lines[1], "L1 tile rgb=0,0,0 (0,210,0.01) size=320,30");
}

// The picture is 320 wide but is drawn as two sprites, 256 + 64, each after a packet that selects
// its texture page. The opaque form is therefore four packets. The fading form has six, with the
// darkening tile behind the first page change and ahead of both sprites.
TEST(ModuleSeventeenDrawing, TheStillPictureOpaqueOrFadingOverTheDarkenedField) {
    const Drawn opaque = draw([] { evt_module17_draw_snapshot(0, 128); });
    ASSERT_EQ(opaque.lines.size(), 4u);
    EXPECT_NE(opaque.lines[0].find("tpage=0x012B"), std::string::npos);
    EXPECT_EQ(opaque.lines[1], "L2 sprite rgb=128,128,128 (0,0,0.01) uv=0,0 clut=0x0000 size=256,240");
    EXPECT_NE(opaque.lines[2].find("tpage=0x012F"), std::string::npos);
    EXPECT_EQ(opaque.lines[3], "L2 sprite rgb=128,128,128 (256,0,0.01) uv=0,0 clut=0x0000 size=64,240");

    const Drawn fading = draw([] { evt_module17_draw_snapshot(1, 100); });
    ASSERT_EQ(fading.lines.size(), 6u);
    EXPECT_NE(fading.lines[0].find("tpage=0x014B"), std::string::npos);
    EXPECT_EQ(fading.lines[1], "L2 tile semi rgb=200,200,200 (0,0,0.01) size=320,240");
    EXPECT_TRUE(starts(fading.lines[3], "L2 sprite semi rgb=100,100,100"));
    EXPECT_TRUE(starts(fading.lines[5], "L2 sprite semi rgb=100,100,100"));
    // Twice the brightness, taken modulo 256.
    const Drawn bright = draw([] { evt_module17_draw_snapshot(1, 200); });
    // 2 * 200 = 400, and 400 - 256 = 144. The earlier brightness of 100 gives 200 and does not
    // wrap.
    EXPECT_EQ(bright.lines[1], "L2 tile semi rgb=144,144,144 (0,0,0.01) size=320,240");
}

class ModuleSeventeenIris : public ::testing::Test {
protected:
    // The iris is placed by a position in the world, so these tests need a map and a running view,
    // which the plain drawing tests do without. The target is written after the two frames so that
    // nothing they do to it can stand. One cell is 0x10000, so 0x200000 is 32, the middle of the
    // 64 by 64 map.
    void SetUp() override {
        FieldMapBuilder map(64, 64);
        map.ground_everywhere(0x00F80023);
        world_.use_map(map);
        world_.start(17, 199);
        world_.frames(2);  // the view's matrix and the screen distance set
        g_view_target_x = 0x200000;
        g_view_target_z = 0x200000;
    }
    // The mask takes the option bits off the code, so semi-transparent triangles are found too.
    // Draw order is kept, because the test pairs triangle i with quad i by index.
    static std::vector<const PrimGouraudTriangle*> triangles(const Drawn& d) {
        std::vector<const PrimGouraudTriangle*> out;
        for (const PrimPacket* p : d.packets)
            if ((p->code & PRIM_KIND_MASK) == PRIM_GOURAUD_TRIANGLE) out.push_back(reinterpret_cast<const PrimGouraudTriangle*>(p));
        return out;
    }
    // A quad's v[0] and v[1] lie on the inner rim and v[2] and v[3] on the outer edge, v[2] beyond
    // v[0] and v[3] beyond v[1]. The checks below depend on that order.
    static std::vector<const PrimFlatQuad*> quads(const Drawn& d) {
        std::vector<const PrimFlatQuad*> out;
        for (const PrimPacket* p : d.packets)
            if ((p->code & PRIM_KIND_MASK) == PRIM_FLAT_QUAD) out.push_back(reinterpret_cast<const PrimFlatQuad*>(p));
        return out;
    }
    StoryHarness world_;
};

TEST_F(ModuleSeventeenIris, ARingOfTrianglesAroundTheViewTargetAndQuadsOutTo1600) {
    const Drawn d = draw([] { evt_module17_draw_iris(500, 200); });
    EXPECT_EQ(count_kind(d, "L2 draw_mode"), 1);
    EXPECT_NE(d.lines[0].find("tpage=0x0040 draw_on_display=0 dither=1"), std::string::npos);
    for (const std::string& l : d.lines) EXPECT_TRUE(starts(l, "L2 ")) << l;
    const auto tris = triangles(d);
    const auto qs = quads(d);
    // These two stop the test on failure because the loop indexes all 32 entries of both lists.
    ASSERT_EQ(tris.size(), 32u);
    ASSERT_EQ(qs.size(), 32u);
    // Copied by value: it is compared again after later draw() calls have reset the lists that the
    // triangles live in.
    const VertXYZ centre = tris[0]->v0;
    for (size_t i = 0; i < 32; ++i) {
        const PrimGouraudTriangle& t = *tris[i];
        EXPECT_TRUE(t.head.code & PRIM_CODE_SEMI);
        EXPECT_EQ(t.v0.x, centre.x);
        EXPECT_EQ(t.v0.y, centre.y);
        // The packet's head holds the colour of vertex 0. Each triangle runs from 0 at the centre
        // to 200 at its rim, and the quad carries on with a flat 200, so no edge shows where they
        // meet.
        EXPECT_EQ(t.head.r, 0);
        EXPECT_EQ(t.v1.r, 200);
        EXPECT_EQ(t.v2.g, 200);
        // The quad starts at the triangle's rim, and segment i's rim ends where i + 1's begins.
        const PrimFlatQuad& q = *qs[i];
        EXPECT_EQ(q.v[0].x, t.v1.x);
        EXPECT_EQ(q.v[1].y, t.v2.y);
        EXPECT_EQ(q.head.r, 200);
        // The remainder wraps segment 31 round to segment 0, which proves that the ring closes.
        EXPECT_EQ(tris[(i + 1) % 32]->v1.x, t.v2.x);
        // Further out than the rim, seen from the centre.
        EXPECT_GT(std::hypot(q.v[2].x - centre.x, q.v[2].y - centre.y),
                  std::hypot(t.v1.x - centre.x, t.v1.y - centre.y));
    }
    // At radius 1600 the triangles reach the quads' outer edge.
    const Drawn full = draw([] { evt_module17_draw_iris(1600, 200); });
    // With both radii at 1600 a quad has no width left: its outer corners v[2] and v[3] fall on
    // the triangle's rim points v1 and v2.
    for (size_t i = 0; i < 32; ++i) {
        EXPECT_EQ(quads(full)[i]->v[2].x, triangles(full)[i]->v1.x);
        EXPECT_EQ(quads(full)[i]->v[3].y, triangles(full)[i]->v2.y);
    }
    // A moved view target moves the centre.
    g_view_target_x += 0x40000;
    // The target has moved by 0x40000, four cells, with the view's matrix unchanged, so the shift
    // on screen can come only from the target.
    const Drawn moved = draw([] { evt_module17_draw_iris(500, 200); });
    EXPECT_NE(triangles(moved)[0]->v0.x, centre.x);
}

TEST(ModuleSeventeenDrawing, TheEndEmblemOnlyWhileTheFieldIsDrawn) {
    g_field_draw_flags = 0;
    // With the field off, not even the packet that selects the texture page is linked.
    EXPECT_TRUE(draw([] { evt_module17_draw_end_emblem(224, 190, 90, 1); }).lines.empty());
    g_field_draw_flags = FIELD_DRAW_ALL;
    // The arguments are x, y, brightness and the semi-transparent switch, as the traced sprite
    // shows: 90 becomes rgb=90,90,90 at (224,190).
    const Drawn d = draw([] { evt_module17_draw_end_emblem(224, 190, 90, 1); });
    ASSERT_EQ(d.lines.size(), 2u);
    EXPECT_NE(d.lines[0].find("tpage=0x00BD"), std::string::npos);
    EXPECT_EQ(d.lines[1], "L2 sprite semi rgb=90,90,90 (224,190,0.01) uv=0,0 clut=0x7B40 size=64,32");
    // The flags are global and outlive this test, so they go back to 0 for the next one.
    g_field_draw_flags = 0;
}

// What a line draws: "p:g@x" per glyph, "E@x" for the emblem glyph; and where it ends.
struct TextCase {
    const char* name;
    // Handed over with its exact length. Some cases include the closing zero byte and some leave
    // it out, to test both ways a line can end.
    std::vector<uint8_t> bytes;
    std::vector<std::string> drawn;
    // The start x of 10 plus the width of each glyph passed, blanks included. Control bytes add
    // nothing.
    int end_x;
};
// Turns the sprites back into glyph numbers. The texture holds 16 glyphs to a row in 16 by 16
// cells, so the high half of v is the row and the high half of u the column: glyph 26 sits at u =
// 0xA0, v = 0x10, and 0x10 | 0x0A = 26. The low six bits of the clut are the palette. The checks
// are EXPECTs because an ASSERT cannot be used in a function that returns a value.
std::vector<std::string> glyphs_of(const Drawn& d) {
    std::vector<std::string> out;
    for (const PrimPacket* p : d.packets) {
        if ((p->code & PRIM_KIND_MASK) == PRIM_SPRITE16) {
            const auto* s = reinterpret_cast<const PrimSprite16*>(p);
            EXPECT_EQ(s->clut & 0xFFC0, 0x7B80);
            const int g = (s->v & 0xF0) | (s->u >> 4);
            out.push_back(std::to_string(s->clut & 0x3F) + ":" + std::to_string(g) + "@" +
                          std::to_string(static_cast<int>(s->x)));
        } else if ((p->code & PRIM_KIND_MASK) == PRIM_SPRITE) {
            // The emblem is one wide sprite with a fixed palette, so no glyph number is worked out
            // for it. Its width of 88 is what moves the next glyph from 10 to 98 in the table
            // below.
            const auto* s = reinterpret_cast<const PrimSprite*>(p);
            EXPECT_EQ(s->clut, 0x7B85);
            EXPECT_EQ(s->w, 88);
            EXPECT_EQ(s->v, 64);
            out.push_back("E@" + std::to_string(static_cast<int>(s->x)));
        }
    }
    return out;
}

TEST(ModuleSeventeenDrawing, LineEncodings) {
    // The length is explicit because a plain C string could hold neither a zero in the middle nor
    // a missing one at the end. In the table, '!' and '#' take the next byte as their operand:
    // "!3A" draws A in palette 3, and "#5" draws glyph 52 + 5 = 57. The emblem's literal is split
    // so that the hex escape does not swallow the A. Widths differ by glyph: "Ab#0" goes 10 + 12 =
    // 22, + 10 = 32, + 12 = 44.
    auto b = [](const char* s, size_t n) { return std::vector<uint8_t>(s, s + n); };
    const TextCase cases[] = {
        {"palette", b("!3A", 4), {"3:0@10"}, 22},
        {"digit code", b("#5", 3), {"0:57@10"}, 19},
        {"emblem glyph", b("\x40" "A", 3), {"E@10", "0:0@98"}, 110},
        {"capital", b("A", 2), {"0:0@10"}, 22},
        {"small", b("a", 2), {"0:26@10"}, 19},
        {"blank", b(" A", 3), {"0:0@22"}, 34},
        {"widths add up", b("Ab#0", 5), {"0:0@10", "0:27@22", "0:52@32"}, 44},
        {"palette stays", b("!2Ab", 5), {"2:0@10", "2:27@22"}, 32},
        {"no zero byte: stops at its length", b("AB", 1), {"0:0@10"}, 22},
        {"bang at the end", b("A!", 2), {"0:0@10"}, 22},
        {"hash at the end", b("A#", 2), {"0:0@10"}, 22},
        {"hash before the zero", b("#\0A", 3), {}, 10},
        {"a digit outside #", b("5A", 3), {"0:0@10"}, 22},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        int end = 0;
        const Drawn d = draw([&] { end = evt_module17_draw_text(10, 40, c.bytes.data(), c.bytes.size()); });
        // The draw mode packet comes first even when the line has no glyph, as in the case with a
        // hash before the zero. The test stops here if it is missing, since lines[0] is read next.
        ASSERT_FALSE(d.lines.empty());
        EXPECT_TRUE(starts(d.lines[0], "L1 draw_mode"));
        EXPECT_NE(d.lines[0].find("tpage=0x003F"), std::string::npos);
        for (size_t i = 1; i < d.lines.size(); ++i) EXPECT_TRUE(starts(d.lines[i], "L1 ")) << d.lines[i];
        EXPECT_EQ(glyphs_of(d), c.drawn);
        EXPECT_EQ(end, c.end_x);
    }
}

// The roll over a small table: texts at 16 and 356, the stop marker at 351.
class ModuleSeventeenRoll : public ::testing::Test {
protected:
    void SetUp() override {
        // Rolls outside draw() still write packets.
        plat_reset_frame_lists();
        // The table is cleared here as well, since some tests roll before their first draw().
        plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
        // The bytes start as zeros and each text is copied with its closing zero. An entry is an
        // offset into these bytes and a length, so {4, 2} is "A" and {8, 2} is the emblem glyph.
        g_credits_bytes.assign(16, 0);
        std::memcpy(g_credits_bytes.data() + 4, "A\0", 2);
        std::memcpy(g_credits_bytes.data() + 8, "@", 2);
        for (CreditsLine& l : g_credits_lines) l = CreditsLine{CREDITS_BLANK, 0};
        g_credits_lines[16] = CreditsLine{4, 2};
        g_credits_lines[351] = CreditsLine{CREDITS_STOP, 0};
        // Five entries below the stop marker, so with the marker on the top line this text stands
        // at 5 * 22 = 110.
        g_credits_lines[356] = CreditsLine{8, 2};
    }
    // The credits table is global and the story tests in this file use it as well, so it is left
    // blank and without text.
    void TearDown() override {
        for (CreditsLine& l : g_credits_lines) l = CreditsLine{CREDITS_BLANK, 0};
        g_credits_bytes.clear();
    }
    // Looks at both sprite kinds, because the closing line is the emblem glyph and not a 16 by 16
    // one. Blank entries add no height, so each text of one glyph gives one value.
    static std::vector<float> glyph_ys(const Drawn& d) {
        std::vector<float> ys;
        for (const PrimPacket* p : d.packets) {
            if ((p->code & PRIM_KIND_MASK) == PRIM_SPRITE16) ys.push_back(reinterpret_cast<const PrimSprite16*>(p)->y);
            if ((p->code & PRIM_KIND_MASK) == PRIM_SPRITE) ys.push_back(reinterpret_cast<const PrimSprite*>(p)->y);
        }
        return ys;
    }
};

TEST_F(ModuleSeventeenRoll, MovesAPixelAFrameAndALineEvery22) {
    g_credits_line = 2;  // entry 16 is line 14 on screen
    g_credits_offset = 0;
    // Starts at the opposite of the expected result, so the check passes only if the call really
    // returned 0.
    uint8_t stopped = 1;
    Drawn d = draw([&] { stopped = evt_module17_roll_credits(); });
    EXPECT_EQ(stopped, 0);
    // (16 - 2) * 22 = 308. The call draws with the offset it finds and only then raises it, so the
    // first frame shows offset 0 and leaves 1 behind.
    EXPECT_EQ(glyph_ys(d), std::vector<float>{22 * 14});
    EXPECT_EQ(g_credits_offset, 1);
    d = draw([&] { evt_module17_roll_credits(); });
    EXPECT_EQ(glyph_ys(d), std::vector<float>{22 * 14 - 1});
    for (int i = 0; i < 20; ++i) evt_module17_roll_credits();
    EXPECT_EQ(g_credits_line, 3);
    EXPECT_EQ(g_credits_offset, 0);
    d = draw([&] { evt_module17_roll_credits(); });
    EXPECT_EQ(glyph_ys(d), std::vector<float>{22 * 13});
}

TEST_F(ModuleSeventeenRoll, StopsWithTheMarkerOnTheTopLineAndKeepsDrawing) {
    g_credits_line = 350;
    g_credits_offset = 21;
    EXPECT_EQ(evt_module17_roll_credits(), 0);
    EXPECT_EQ(g_credits_line, 351);
    EXPECT_EQ(g_credits_offset, 0);
    for (int i = 0; i < 3; ++i) {
        uint8_t stopped = 0;
        const Drawn d = draw([&] { stopped = evt_module17_roll_credits(); });
        EXPECT_EQ(stopped, 1);
        EXPECT_EQ(glyph_ys(d), std::vector<float>{110});  // the closing line
    }
    EXPECT_EQ(g_credits_line, 351);
    // Entries past the table are blank; the roll goes on there without reading past it.
    g_credits_line = 360;
    EXPECT_EQ(glyph_ys(draw([] { EXPECT_EQ(evt_module17_roll_credits(), 0); })), std::vector<float>{});
}

TEST(ModuleSeventeenTable, TheSampleLoadsAndADamagedTableIsRefused) {
    TempDir dir;
    ASSERT_TRUE(tbl_write_sample_tables(dir.path()));
    // The loader finds its file through this global prefix, so it must point at the sample folder
    // before the first load and be emptied at the end.
    g_drive_prefix = dir.path() + "/";
    // Null means success; on failure the loader returns the name of the table file, as checked
    // below.
    EXPECT_EQ(evt_load_credits_table(), nullptr);
    EXPECT_EQ(g_credits_lines[14].offset, CREDITS_BLANK);
    EXPECT_NE(g_credits_lines[15].offset, CREDITS_BLANK);
    EXPECT_EQ(g_credits_lines[351].offset, CREDITS_STOP);
    const CreditsLine closing = g_credits_lines[356];
    // Stops the test if the entry is blank, because its offset is used as an index on the next
    // line.
    ASSERT_NE(closing.offset, CREDITS_BLANK);
    const std::string text(reinterpret_cast<const char*>(g_credits_bytes.data() + closing.offset));
    EXPECT_NE(text.find('@'), std::string::npos);

    const std::string path = dir.path() + "/TABLES/CREDITS.TBL";
    TableBuilder past_end = tbl_sample_credits();
    // The offset is small but the length is 1,048,576 bytes, so a check of the offset alone would
    // let this record through.
    const CreditsLine too_long{16, 1u << 20};
    // Written over record 20 in place, so the table keeps its right number of records and only
    // this one is bad.
    std::memcpy(past_end.records.data() + 20 * sizeof(CreditsLine), &too_long, sizeof too_long);
    TableBuilder short_table(sizeof(CreditsLine));
    // A single record, so here the fault is the size of the table and not what it holds.
    short_table.add(CreditsLine{0, 0});
    for (const TableBuilder* t : {&past_end, &short_table}) {
        ASSERT_TRUE(t->write(path));
        EXPECT_STREQ(evt_load_credits_table(), CREDITS_TABLE_FILE);
        // The good load above had filled this entry. Finding it blank shows that a refused table
        // also clears what was there before.
        EXPECT_EQ(g_credits_lines[356].offset, CREDITS_BLANK);  // nothing of it kept
    }
    g_drive_prefix.clear();
    for (CreditsLine& l : g_credits_lines) l = CreditsLine{CREDITS_BLANK, 0};
    g_credits_bytes.clear();
}

}  // namespace

namespace {

// Compares only the start of a line, so callers can leave off the parts that vary.
bool has_line(const std::vector<std::string>& trace, const std::string& prefix) {
    for (const std::string& l : trace)
        if (starts(l, prefix)) return true;
    return false;
}

// The ending on the story harness, from module 15's hand-over into area 199.
class ModuleSeventeenWalk : public ::testing::Test {
protected:
    void SetUp() override {
        FieldMapBuilder map(112, 96);
        map.ground_everywhere(0x00F80023);
        world_.use_map(map);
        world_.start(17, 199);
        // Saved after the harness has started, so TearDown puts back the keys that were in force
        // when the test began.
        std::memcpy(button_map_, g_button_map, sizeof button_map_);
    }
    // The game entry a restart reaches sets the default keys.
    void TearDown() override { std::memcpy(g_button_map, button_map_, sizeof g_button_map); }
    uint16_t button_map_[BUTTON_MAP_WORDS];
    // Looks at the step alone. Steps are numbered anew in each phase, so a test that cares about
    // the phase sets or checks g_module_scratch itself.
    bool reach(int8_t step, int limit = 900) {
        return world_.run_until([=] { return g_scene_step == step; }, limit);
    }
    StoryHarness world_;
};

TEST_F(ModuleSeventeenWalk, TheAreaLogicTakesTheStillPictureAndStartsPhase1) {
    EXPECT_EQ(g_event_module_state, MODULE_STATE_SCENES);
    EXPECT_EQ(g_module_scratch, 1);
    EXPECT_EQ(g_field_draw_flags, 0);
    EXPECT_EQ(g_view_yaw, 300);
    // Every load sets phase 1 again without touching the step.
    g_module_scratch = 3;
    // Phase 3 and step 5 are not what a fresh start leaves, so the checks can tell a value written
    // again from one left alone.
    g_scene_step = 5;
    g_event_module_state = MODULE_STATE_AREA_LOGIC;
    world_.frames(1);
    EXPECT_EQ(g_module_scratch, 1);
    EXPECT_EQ(g_scene_step, 5);
    // In area 199 the frame being drawn is copied beside the display area.
    const std::string copy = "L5 move_image src=0," + std::to_string(240 * g_frame_index) + ",320,240 dest=704,0";
    EXPECT_TRUE(has_line(world_.last_trace(), copy));
}

// g_script_scratch[3] carries the talk between the scene and the map scripts. The scene leaves 10
// there by step 7, then holds until it reads 20, and holds again in step 12 until it reads 100.
// The test plays the scripts' side with script_writes.
TEST_F(ModuleSeventeenWalk, Phase1MovesOnlyOnCatchUpAndTheScriptsAnswers) {
    ASSERT_TRUE(world_.finish_fade());
    ASSERT_TRUE(reach(4, 200));
    EXPECT_TRUE(has_line(world_.last_trace(), "L1 tile rgb=0,0,0 (0,210"));  // the bars
    ASSERT_TRUE(reach(7, 3000));
    EXPECT_EQ(g_script_scratch[3], 10);
    // Sixty idle frames show that the step is held by the missing answer and not by a short timer.
    world_.frames(60);
    EXPECT_EQ(g_scene_step, 7) << "waits for the scripts' 20";
    world_.script_writes(3, 20);
    ASSERT_TRUE(reach(12, 6000));
    world_.frames(30);
    EXPECT_EQ(g_scene_step, 12) << "waits for the scripts' 100";
    world_.script_writes(3, 100);
    ASSERT_TRUE(reach(14, 400));
    // The phase number changes by itself after step 14; by then the music has stopped as well.
    ASSERT_TRUE(world_.run_until([] { return g_module_scratch == 2; }, 400));
    EXPECT_EQ(g_current_music, MUSIC_NONE);
    EXPECT_EQ(g_area_effect_step, 6);
}

TEST_F(ModuleSeventeenWalk, Step13CountsANegativeHeightAsHighEnough) {
    // Phase and step are set directly instead of walking there. A single frame must be enough, so
    // the height test has to pass at its first look.
    g_module_scratch = 1;
    g_scene_step = 13;
    g_view_height = -64;
    world_.frames(1);
    EXPECT_EQ(g_scene_step, 14);
    EXPECT_EQ(g_scene_substep, 15);
}

TEST_F(ModuleSeventeenWalk, TheEmblemWaitRunsOutEvenAfterAPressThenStep9GoesOn) {
    g_module_scratch = 3;
    g_scene_step = 7;
    // One short of the end: this frame raises the count to 128, which is also the brightness the
    // emblem is drawn with, and step 8 begins.
    g_scene_substep = 127;
    g_field_draw_flags = FIELD_DRAW_ALL;
    world_.frames(1);
    ASSERT_EQ(g_scene_step, 8);
    EXPECT_EQ(g_script_scratch[3], 60);
    EXPECT_TRUE(has_line(world_.last_trace(), "L2 sprite semi rgb=128,128,128 (224,190"));
    kit_hold_pad(PAD_CIRCLE);
    world_.frames(1);
    // Released at once so that the button counts as one press and does not stay held for later
    // tests.
    kit_hold_pad(0);
    EXPECT_EQ(g_credits_skip, 1);
    // Starts at 1 because the frame of the press already belongs to the wait. The press sets
    // g_credits_skip but does not shorten the 1800 frames. The limit of 2000 only keeps a broken
    // wait from looping for ever.
    int frames = 1;
    while (g_scene_step == 8 && frames < 2000) {
        world_.frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 1800);
    world_.frames(1);
    EXPECT_EQ(g_scene_step, 10) << "step 9 goes on at once";
}

TEST_F(ModuleSeventeenWalk, ASecondAnswerReturnsToTheTitle) {
    g_module_scratch = 3;
    g_scene_step = 10;
    g_field_draw_flags = FIELD_DRAW_ALL;
    ASSERT_TRUE(world_.finish_fade());
    ASSERT_TRUE(reach(11, 5));
    EXPECT_TRUE(world_.recorded("message 1"));
    // Gives the requested message time to open; the step must still be 11 then.
    world_.frames(3);
    ASSERT_TRUE(world_.message_open());
    EXPECT_EQ(g_scene_step, 11) << "waits for the answer";
    // The answer arrives in the scene's sub-step, 0 for the first choice and 1 for the second, and
    // is acted on once the message has closed.
    g_scene_substep = 1;  // the choice handler's answer
    world_.close_message();
    // Any loaded set will do. The restart puts the none-loaded value here, so the change shows
    // that the game entry has run.
    g_party_file = 3;
    EXPECT_TRUE(world_.run_until([] { return g_party_file == PARTY_FILE_NONE_LOADED; }, 5));
    EXPECT_FALSE(g_game_loop_running);
    EXPECT_NE(g_ending_save_flag, 1) << "no ending save";
}

// The still picture's copy lies over the system page at (960, 0); the page's rows are back by the
// time the closing question draws its window and cursor from them.
TEST_F(ModuleSeventeenWalk, TheClosingQuestionsCursorIsDrawnFromTheSystemPage) {
    // The picture is copied to x = 704 and is 320 wide, so it covers 704 to 1023. Its last 64
    // columns, 960 to 1023, are this page.
    const RectI16 rows = {960, 0, 64, 240};
    auto page_now = [&] {
        std::vector<uint16_t> px(64 * 240);
        plat_vram_store_rect(&rows, px.data());
        return px;
    };
    std::vector<uint16_t> page(64 * 240);
    // The 15360 pixels run from 0x1234 up without repeating, so a page put back in the wrong place
    // or row would not compare equal.
    for (size_t i = 0; i < page.size(); i++) page[i] = static_cast<uint16_t>(0x1234 + i);
    plat_vram_load_rect(&rows, page.data());
    g_event_module_state = MODULE_STATE_START;  // the module afresh: the area load's take
    ASSERT_TRUE(world_.run_until([] { return g_event_module_state == MODULE_STATE_AREA_LOGIC; }, 5));
    // At the second take the page in video memory already holds the picture. If the module stored
    // the page again at that point, it would later put the picture back instead.
    for (int take = 0; take < 2; take++) {  // the load's take, and a retake with the picture there
        SCOPED_TRACE(take);
        if (take == 1) g_event_module_state = MODULE_STATE_AREA_LOGIC;
        world_.frames(1);
        const int f = g_frame_index;
        ASSERT_TRUE(has_line(world_.last_trace(), "L5 move_image src=0," + std::to_string(240 * f) + ",320,240 dest=704,0"));
        // What the copy does when the frame is drawn: the picture (all one colour here) over the page.
        const RectI16 frame = {0, static_cast<int16_t>(240 * f), 320, 240};
        const std::vector<uint16_t> picture(320 * 240, 0x7FFF);
        plat_vram_load_rect(&frame, picture.data());
        RectI16 source = frame;
        plat_vram_move_rect(&source, 704, 0);
        // Makes sure that the copy did overwrite the page; without this the last comparison could
        // pass with nothing restored.
        ASSERT_NE(page_now(), page);
    }
    g_module_scratch = 3;
    g_scene_step = 10;
    g_field_draw_flags = FIELD_DRAW_ALL;
    ASSERT_TRUE(world_.finish_fade());
    ASSERT_TRUE(reach(11, 5));
    world_.frames(3);
    ASSERT_TRUE(world_.message_open());
    // The whole page's rows, the cursor's cell among them (4-bit texels u 204..227, v 156..167:
    // video-memory x 1011..1016).
    EXPECT_EQ(page_now(), page);
    const std::vector<uint16_t> now = page_now();
    // Four 4-bit texels fit in one pixel, so u 204 is column 51 and x = 960 + 51 = 1011. For v =
    // 156 the index is 156 * 64 + 51 = 10035. The comparison above covers these pixels too, but
    // this one names the pixel that differs.
    for (int v = 156; v < 168; v++)
        for (int x = 1011; x <= 1016; x++) EXPECT_EQ(now[v * 64 + x - 960], page[v * 64 + x - 960]) << x << "," << v;
}

TEST_F(ModuleSeventeenWalk, TheFirstAnswerPassesThroughTheInnIntoThePostEndingState) {
    // Sets one flag more at each end than the scene clears. Flags 9 to 22 must go, while 8 and 23
    // must stay and so mark the limits of the cleared range.
    for (uint8_t n = 8; n <= 23; ++n) sys_set_flag(g_module_flag_blocks[15], n);
    g_module_scratch = 3;
    g_scene_step = 11;
    // The first answer. No message is open here, so the step moves on in its first frame.
    g_scene_substep = 0;
    world_.frames(1);
    ASSERT_EQ(g_scene_step, 12);
    ASSERT_TRUE(world_.run_until([] { return g_game_submode == 1; }, 5));
    EXPECT_EQ(g_ending_save_flag, 1);
    EXPECT_EQ(g_service_object, SERVICE_OBJECT_EVENT);
    EXPECT_EQ(g_service_kind_default, SERVICE_KIND_INN);
    EXPECT_EQ(g_event_module, 15);
    EXPECT_EQ(g_area_number, 143);
    // With 0x10000 to a cell the leader stands at (15, 33.5). The place, music and flags are all
    // in force by the time the service screen opens.
    EXPECT_EQ(evt_leader().x, 0xF0000);
    EXPECT_EQ(evt_leader().z, 0x218000);
    EXPECT_EQ(evt_leader().facing, 3);
    EXPECT_EQ(g_current_music, 111);
    EXPECT_TRUE(sys_test_flag(g_global_flags, 146));
    for (uint8_t n = 9; n <= 22; ++n) EXPECT_FALSE(sys_test_flag(g_module_flag_blocks[15], n)) << int(n);
    EXPECT_TRUE(sys_test_flag(g_module_flag_blocks[15], 8));
    EXPECT_TRUE(sys_test_flag(g_module_flag_blocks[15], 23));
    // The service screen runs every frame until it is left: the stand-in inn saves and leaves.
    const size_t before = g_gameloop_calls.size();
    world_.frames(3);
    EXPECT_EQ(g_game_submode, 1);
    int screens = 0;
    for (size_t i = before; i < g_gameloop_calls.size(); ++i) screens += g_gameloop_calls[i] == "menu_run_service_screen";
    EXPECT_EQ(screens, 3);
    // Plays the screen's part on leaving: the raised sub-mode is what ends the service loop.
    ++g_game_submode;
    g_party_file = 3;
    // Left: the game entry runs in the game's slot, and the loop is stopped.
    EXPECT_TRUE(world_.run_until([] { return g_party_file == PARTY_FILE_NONE_LOADED; }, 5));
    EXPECT_FALSE(g_game_loop_running);
}

}  // namespace

namespace {

// Phase 2 over a roll whose stop marker is entry 2: the fade waits for the roll to stop.
TEST_F(ModuleSeventeenWalk, Phase2EndsOnceTheRollHasStoppedAndTheStreamIsDone) {
    // Only the marker is left in the table. It needs 2 * 22 = 44 rolls to reach the top and one
    // more to be reported, so 40 frames are too few and the ten allowed after them are enough.
    for (CreditsLine& l : g_credits_lines) l = CreditsLine{CREDITS_BLANK, 0};
    g_credits_lines[2] = CreditsLine{CREDITS_STOP, 0};
    g_module_scratch = 2;
    g_scene_step = 0;
    world_.frames(1);
    ASSERT_EQ(g_scene_step, 1);
    // The stream ends first, so from here on only the roll can be holding the step.
    world_.end_stream();
    // Drops what was recorded earlier, so a "fade 13" found later must come from the end of the
    // roll.
    world_.clear_record();
    world_.frames(40);
    EXPECT_EQ(g_scene_step, 1) << "the roll has not stopped";
    EXPECT_FALSE(world_.recorded("fade 13"));
    ASSERT_TRUE(reach(2, 10));
    EXPECT_EQ(g_credits_line, 2);
    EXPECT_TRUE(world_.recorded("fade 13"));
    EXPECT_TRUE(has_line(world_.last_trace(), "L1 tile rgb=0,0,0 (0,0"));  // the bars
    ASSERT_TRUE(world_.finish_fade());
    world_.frames(1);
    EXPECT_EQ(g_module_scratch, 3);
    EXPECT_EQ(g_scene_step, 0);
    EXPECT_EQ(g_credits_line, 2);
    // The table is global; without this the marker would stay in it for later tests.
    g_credits_lines[2] = CreditsLine{CREDITS_BLANK, 0};
}

}  // namespace
