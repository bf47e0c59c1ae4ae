// Recording doubles for the calls of the text and window code into subsystems not built yet.
#include "support/doubles/text_doubles.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "battle/flow/battle_state.h"
#include "battle/display/battle_windows.h"
#include "core/ui/menu_windows.h"
#include "field/map/map_attributes.h"
#include "menus/window_types.h"
#include "core/ui/window_toolkit.h"
#include "core/ui/text_report.h"

#define WEAK __attribute__((weak))

std::vector<std::string> g_text_double_calls;

void text_doubles_reset() {
    g_text_double_calls.clear();
}

static std::string args(std::initializer_list<int> values) {
    std::string s = "(";
    for (int v : values) s += (s.size() > 1 ? "," : "") + std::to_string(v);
    return s + ")";
}

static void record(const char* name, std::initializer_list<int> values) {
    g_text_double_calls.push_back(name + args(values));
}

// battle and camp window types: each records the slot it ran for
static int current_slot() { return static_cast<int>(g_current_window - g_menu_windows); }
// The slot is the distance of g_current_window from the start of g_menu_windows, so the third
// window logs as "(2)". The caller must have set g_current_window.
WEAK void btl_window_party_panel() { record("btl_window_party_panel", {current_slot()}); }
WEAK void btl_window_item_detail() { record("btl_window_item_detail", {current_slot()}); }
WEAK void btl_window_member_rows() { record("btl_window_member_rows", {current_slot()}); }
WEAK void menu_window_type6() { record("menu_window_type6", {current_slot()}); }
WEAK void menu_window_type7() { record("menu_window_type7", {current_slot()}); }

// ---------------------------------------------------------------------------------------------
// Drawing in tests

#include "platform/packets.h"
#include "support/kits/packet_trace.h"

void text_frame_begin() {
    g_frame_index = 0;
    // Set before the two calls below, since the buffer is initialised through this pointer and
    // text_frame_trace later reads the same frame's table.
    g_cur_frame = &g_frame_buffers[0];
    plat_init_frame_buffer(g_cur_frame);
    plat_reset_frame_lists();
}

std::vector<std::string> text_frame_trace() {
    // The trace reads only the ordering table, so the layers have to be linked into it first.
    plat_link_layers_into_ot();
    return trace_ordering_table(&g_cur_frame->ot);
}

std::vector<std::string> text_trace_of(const std::function<void()>& draw) {
    text_frame_begin();
    draw();
    return text_frame_trace();
}

bool trace_contains_run(const std::vector<std::string>& whole, const std::vector<std::string>& part) {
    // std::search finds an empty sequence anywhere, so without the first test an empty expected
    // trace would pass.
    return !part.empty() && std::search(whole.begin(), whole.end(), part.begin(), part.end()) != whole.end();
}

std::vector<unsigned> glyphs_of(const std::vector<std::string>& trace) {
    std::vector<unsigned> glyphs;
    for (const std::string& line : trace) {
        const size_t at = line.find(" glyph=");
        // 7 is the length of " glyph=", so the number is read from just behind it: " glyph=27"
        // gives 27. stoul stops at the first character that is not a digit.
        if (line.find("glyph_quad") != std::string::npos && at != std::string::npos)
            glyphs.push_back(static_cast<unsigned>(std::stoul(line.substr(at + 7))));
    }
    return glyphs;
}

std::vector<unsigned> glyphs_of_text(const std::string& s) {
    std::vector<unsigned> glyphs;
    for (char c : s)
        if (c != ' ') glyphs.push_back(static_cast<unsigned>(c - 38));
    return glyphs;
}

bool holds_run(const std::vector<unsigned>& whole, const std::vector<unsigned>& part) {
    // Unlike trace_contains_run, this is true for an empty part.
    return std::search(whole.begin(), whole.end(), part.begin(), part.end()) != whole.end();
}

void expect_named_once_when_emptied(const std::function<void()>& draw, const std::function<void()>& empty,
                                    const std::string& line) {
    // A text is reported once, so one already reported by an earlier test would otherwise stay
    // silent here.
    sys_forget_missing_texts();
    testing::internal::CaptureStderr();
    draw();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "with the text filled";
    empty();
    testing::internal::CaptureStderr();
    // Three draws are held against a single expected line: a report repeated each frame would
    // print it three times and fail.
    for (int frame = 0; frame < 3; frame++) draw();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
}
