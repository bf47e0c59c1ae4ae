// Controls of the weak doubles behind the text and window code: the battle and
// camp window types, the field's attribute grid and the battle formation. Real definitions replace them at link time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One line per call, e.g. "sys_draw_menu_frame(10,16,280,19,2)".
extern std::vector<std::string> g_text_double_calls;

void text_doubles_reset();

// Drawing in tests: empty packet lists for frame 0, and the packet trace of what was committed.
void text_frame_begin();
std::vector<std::string> text_frame_trace();
// The trace of what `draw` commits in a fresh frame.
std::vector<std::string> text_trace_of(const std::function<void()>& draw);
// True when `part` (not empty) appears in `whole` as one run of lines.
bool trace_contains_run(const std::vector<std::string>& whole, const std::vector<std::string>& part);
// The glyph numbers of the glyph quads in a packet trace, in order.
std::vector<unsigned> glyphs_of(const std::vector<std::string>& trace);
// The glyph numbers of a text of characters '&' to '~', its spaces (no quads) left out.
std::vector<unsigned> glyphs_of_text(const std::string& s);
// True when `part` appears in `whole` as one run.
bool holds_run(const std::vector<unsigned>& whole, const std::vector<unsigned>& part);

// The empty-text report as a screen meets it: `draw` with its text filled says nothing; after
// `empty` takes the text away, three frames of `draw` say `line` once (no line: "").
void expect_named_once_when_emptied(const std::function<void()>& draw, const std::function<void()>& empty,
                                    const std::string& line);
