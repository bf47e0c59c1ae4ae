// The guide's demonstrations (kind 26, states 16..22): small scripted scenes beside each guide
// page, alive only while the page rests. Each replays rows of (animation, frames, extras).
#include <cstdio>

#include "core/ui/text.h"
#include "effects/effects.h"
#include "extras/fishing/fishing.h"
#include "extras/fishing/fishing_fight.h"
#include "extras/fishing/fishing_panels.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "field/objects/effect_slots.h"
#include "platform/frame_loop.h"

constexpr uint8_t KIND_TACKLE = 26;
constexpr uint16_t FIGURE_SHEET = 71;
constexpr uint16_t SECOND_FIGURE_SHEET = 33;
constexpr uint16_t SPLASH_SHEET = 43;
constexpr uint8_t DEMO_LAYER = 1;
constexpr uint8_t HOLD = 0x80;     // a row holding animation 7 still
// 255 has the HOLD bit set too, so a test of that bit has to rule out this value, as demo_page
// does.
constexpr uint8_t JUMP = 255;
constexpr int8_t SPLASH_ROW = 100;
constexpr int GAUGE_TOP = 96;
constexpr int32_t DEMO_X_START = 106;
constexpr int32_t DISTANCE_START = 55;
constexpr int32_t DISTANCE_MAX = 60;

struct DemoRow {
    uint8_t animation;
    uint8_t frames;   // the row to go on with for a jump
    int8_t a, b;      // by page: the extra value, or the window's and the marker's steps
};

// The jump row names row 2, so rows 0 and 1 play once and the loop then runs over rows 2 to 9.
static const DemoRow k_page0[] = {
    {1, 16, 0, 0}, {2, 20, 0, 0}, {3, 30, 0, 0}, {4, 16, 0, 0}, {3, 16, 0, 0}, {4, 16, 0, 0},
    {3, 16, 0, 0}, {5, 30, 0, 0}, {3, 16, 0, 0}, {6, 30, 0, 0}, {JUMP, 2, 0, 0},
};
static const DemoRow k_page1[] = {{1, 60, 0, 0}, {2, 30, 1, 0}, {3, 60, 2, 0}, {JUMP, 0, 0, 0}};
// This page ends in a row of animation 0, which k_pages names as its jump marker; its frames value
// 0 sends the page back to row 0. Pages 4 and 5 use animation 0 in ordinary rows, so their marker
// has to be JUMP.
static const DemoRow k_page2[] = {
    {1, 16, 0, 0},  {2, 16, 0, 0},  {3, 30, 1, 0},  {4, 8, -1, 0},  {3, 8, -1, 0},          {4, 8, -1, 0},
    {3, 16, 1, 0},  {5, 30, 1, 0},  {3, 16, 1, 0},  {6, 30, 1, 0},  {9, 90, SPLASH_ROW, 0}, {0, 0, 0, 0},
};
static const DemoRow k_page4[] = {
    {7, 16, -1, -1},        {8, 8, -2, -2},        {7, 8, -1, -1},  {8, 8, -2, -2},        {7, 8, -1, 1},
    {HOLD | 7, 16, 0, 1},   {0, 16, 2, 2},         {6, 8, -1, 0},   {HOLD | 7, 8, 0, 1},   {5, 8, -1, -1},
    {HOLD | 7, 8, 0, 0},    {0, 16, 2, 1},         {HOLD | 7, 8, 0, 0}, {0, 8, 2, 1},      {8, 8, -2, -2},
    {7, 8, -1, -1},         {5, 8, -1, -1},        {JUMP, 0, 0, 0},
};
// The last row before the jump runs 90 frames with steps -1 and 2, long enough to bring both
// values to their limits from wherever they stood: window 57, marker 148. The marker is then past
// the window's right edge, 57 + 32 = 89, so the round ends with the marker outside.
static const DemoRow k_page5[] = {
    {7, 8, -1, 2},          {5, 8, -1, 1},         {7, 8, -1, -1},  {5, 8, -1, -1},        {HOLD | 7, 16, 0, 1},
    {8, 8, -2, -2},         {HOLD | 7, 8, 0, 1},   {0, 16, 2, 1},   {HOLD | 7, 8, 0, 2},   {7, 8, -1, 1},
    {8, 8, -2, -1},         {7, 8, -1, 0},         {6, 8, -1, -1},  {HOLD | 7, 8, 0, 2},   {7, 8, -1, 1},
    {8, 8, -2, -2},         {9, 90, -1, 2},        {JUMP, 0, 0, 0},
};

struct DemoPage {
    const DemoRow* rows;
    uint8_t count;
    int16_t x, y;          // the figure
    uint8_t jump_marker;   // the animation value of the row that jumps
};
// Page 3 has no rows: a lookup there would take a remainder by its count of 0, so demo_start and
// demo_page both keep it away from current_row and start_row.
static const DemoPage k_pages[GUIDE_PAGE_COUNT] = {
    {k_page0, sizeof k_page0 / sizeof k_page0[0], 94, 186, JUMP},
    {k_page1, sizeof k_page1 / sizeof k_page1[0], 236, 162, JUMP},
    {k_page2, sizeof k_page2 / sizeof k_page2[0], 232, 186, 0},
    {nullptr, 0, 202, 186, JUMP},
    {k_page4, sizeof k_page4 / sizeof k_page4[0], 240, 186, JUMP},
    {k_page5, sizeof k_page5 / sizeof k_page5[0], 240, 186, JUMP},
};

static EffectObject& self() { return *g_current_object; }
static uint8_t page_of(const EffectObject& o) { return o.sub_state % GUIDE_PAGE_COUNT; }
// The demo keeps its state in the object's general fields. On page 3, which has no rows, this same
// field counts the steps within the pattern.
static uint8_t& row_index(EffectObject& o) { return o.state; }
static int32_t& gauge(EffectObject& o) { return o.velocity_x; }
static int32_t& gauge_speed(EffectObject& o) { return o.velocity_z; }
static int32_t& depth(EffectObject& o) { return o.vertical_velocity; }
static uint8_t& fill_counter(EffectObject& o) { return o.half_mark; }
// Page 3: the pattern shown, its step, and the frames the technique level stays up.
static uint8_t& pattern(EffectObject& o) { return o.behaviour_flags; }
static uint8_t& level_frames(EffectObject& o) { return o.parameter; }
static int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
static int16_t s16(int v) { return static_cast<int16_t>(v); }

static bool guide_at_rest() {
    EffectObject& p = mini_tackle_panel();
    return p.flags && p.mode == TACKLE_GUIDE_SHOWN && tackle_direction(p) == 0;
}

// The sheet call takes no object and works on the current one, so o is made current first and
// stays so on return. A caller setting up a helper then sets its animation and must put its own
// object back.
static void screen_sprite(EffectObject& o, uint16_t sheet, int16_t x, int16_t y) {
    g_current_object = &o;
    fld_set_sprite_sheet(sheet);
    o.draw_flags = DRAW_SCREEN_SPACE;
    o.screen_x = x;
    o.screen_y = y;
    o.layer = DEMO_LAYER;
    o.model_flag = 0;
    o.blend_mode = 0;
    o.variant = 0;
    o.flags &= static_cast<uint8_t>(~(OBJ_SEMI_TRANSPARENT | OBJ_HIDDEN));
}

// Returns null when no object could be had, and the callers then do without the helper. The mode
// is the page state, not TACKLE_DEMO_START, so a helper goes straight to demo_page, where its role
// in kind separates it from the main object.
static EffectObject* spawn_helper(uint8_t role, uint8_t page) {
    EffectObject* self_object = g_current_object;
    EffectObject* h = fx_spawn_effect(KIND_TACKLE);
    if (h) {
        h->mode = static_cast<uint8_t>(TACKLE_DEMO_PAGE + page);
        h->sub_state = page;
        h->kind = role;
    }
    g_current_object = self_object;
    return h;
}

static void spawn_splash(int16_t x, int16_t y) {
    EffectObject& o = self();
    if (EffectObject* s = spawn_helper(DEMO_SPLASH, page_of(o))) {
        screen_sprite(*s, SPLASH_SHEET, x, y);
        fld_set_animation(3);
        s->step_frames = 64;
        g_current_object = &o;
    }
}

static void spawn_figure(uint16_t sheet, int16_t x, int16_t y, uint8_t animation, bool mirrored) {
    EffectObject& o = self();
    if (EffectObject* f = spawn_helper(DEMO_FIGURE, page_of(o))) {
        screen_sprite(*f, sheet, x, y);
        fld_set_animation(animation);
        f->variant = mirrored ? 1 : 0;
        g_current_object = &o;
    }
}

static const DemoRow& current_row(EffectObject& o) {
    const DemoPage& p = k_pages[page_of(o)];
    return p.rows[row_index(o) % p.count];
}

// Enters the row at row_index, first resolving a jump. A jump's frames column is a row number: on
// page 0, index 10 holds JUMP with 2, so row 2 is played. One jump is followed per call, so its
// target must be an ordinary row.
static void start_row(EffectObject& o) {
    const DemoPage& p = k_pages[page_of(o)];
    if (current_row(o).animation == p.jump_marker) {
        row_index(o) = static_cast<uint8_t>(current_row(o).frames % p.count);
        // A new round resets what the page's rows build up. Page 4 has no case, so its window and
        // marker carry on from where the last round left them.
        switch (page_of(o)) {
        case 1:
            gauge(o) = 0;
            gauge_speed(o) = 4;
            demo_counter(o) = 0;
            break;
        case 2: depth(o) = 0; break;
        case 5:
            demo_counter(o) = DISTANCE_START;
            demo_window_x(o) = demo_marker_x(o) = DEMO_X_START;
            break;
        default: break;
        }
    }
    const DemoRow& r = current_row(o);
    fld_set_animation((r.animation & HOLD) ? 7 : r.animation);
    o.step_frames = r.frames;
    if (page_of(o) == 2 && r.a == SPLASH_ROW) spawn_splash(232, 158);
    if (page_of(o) == 5 && r.animation == 9) spawn_splash(242, 158);
}

// ---------------------------------------------------------------------------------------------
// The pages' own parts

static void draw_number(int x, int y, uint8_t palette, int32_t n) {
    char s[8];
    std::snprintf(s, sizeof s, "%2d", static_cast<int>(n % 100));
    sys_draw_ascii_large(s16(x), s16(y), palette, s);
}

// The a column picks what moves: 0 the gauge, 1 the counter, 2 neither. Row 0 runs 60 frames from
// 0 in steps of 4: up to 96 in 24 frames, back to 0 in 24 more, then 12 steps up to 48, where the
// bar stays until the jump resets it.
static void page1_frame(EffectObject& o) {
    const int8_t extra = current_row(o).a;
    if (extra == 0) {
        gauge(o) = fx_wrap_add(gauge(o), gauge_speed(o));
        if (gauge(o) >= GAUGE_TOP || gauge(o) <= 0) {
            gauge(o) = clamp(gauge(o), 0, GAUGE_TOP);
            gauge_speed(o) = -gauge_speed(o);
        }
    } else if (extra == 1 && !(g_frame_counter & 1)) {
        demo_counter(o) = fx_wrap_add(demo_counter(o), 1);
    }
    mini_add_panel_draw_mode(0, PANEL_LAYER);
    mini_add_panel_sprite(21, PANEL_LAYER, 50, 122);
    mini_add_panel_sprite(22, PANEL_LAYER, 188, 122);
    mini_add_panel_sprite(16, PANEL_LAYER, 54, 128);
    mini_draw_gauge_bar(57, 151, s16(gauge(o)), PANEL_LAYER);
    draw_number(170, 148, 0, demo_counter(o));
}

static void page2_frame(EffectObject& o) {
    const int8_t extra = current_row(o).a;
    // The depth is held to 0..24, so the icon below moves between y 104 and 128. The splash row's
    // 100 is no step and leaves the depth alone.
    if ((extra == 1 || extra == -1) && (g_frame_counter % 4) == 0) depth(o) = clamp(fx_wrap_add(depth(o), extra), 0, 24);
    mini_draw_gradient_box(228, 104, PANEL_LAYER);
    mini_draw_blink_icon(228, 120, PANEL_LAYER);
    mini_add_panel_draw_mode(0, PANEL_LAYER);
    mini_add_panel_sprite(20, PANEL_LAYER, 220, 96);
    if (extra != 0) mini_draw_icon(244, s16(104 + depth(o)), PANEL_LAYER);
}

// The demo fight of pages 4 and 5.
static void fight_frame(EffectObject& o, bool distance) {
    const DemoRow& r = current_row(o);
    demo_window_x(o) = clamp(fx_wrap_add(demo_window_x(o), r.a), 57, 121);
    demo_marker_x(o) = clamp(fx_wrap_add(demo_marker_x(o), r.b), 65, 148);
    // The fill's phase moves against the window's step and goes on when the window is stopped at a
    // limit. The byte may wrap freely, since 256 is a multiple of the 8 phases: from 0, a step of
    // 2 gives 254, phase 6, drawn as 12.
    fill_counter(o) = static_cast<uint8_t>(fill_counter(o) - r.a);
    if (distance && r.b > 0 && (g_frame_counter % 16) == 0 && demo_counter(o) < DISTANCE_MAX)
        demo_counter(o) = fx_wrap_add(demo_counter(o), 1);
    mini_add_panel_draw_mode(0, PANEL_LAYER);
    mini_add_panel_sprite(21, PANEL_LAYER, 50, 150);
    mini_add_panel_sprite(22, PANEL_LAYER, 188, 150);
    mini_add_panel_sprite(17, PANEL_LAYER, 54, 156);
    const int32_t wx = demo_window_x(o), mx = demo_marker_x(o);
    // Both edges count as inside: for a window at 57 the marker is inside from 57 to 89.
    const bool outside = mx < wx || mx > wx + 32;
    mini_draw_gauge_fill(s16(wx), 179, 32, static_cast<uint8_t>((fill_counter(o) & 7) * 2), PANEL_LAYER, outside);
    mini_draw_marker_quad(s16(mx), 179, r.b >= 0, PANEL_LAYER);
    mini_draw_marker_quad(126, 92, false, PANEL_LAYER);
    mini_draw_gauge_fill(143, 105, 32, 0, PANEL_LAYER, false);
    if (distance) draw_number(169, 176, (g_frame_counter & 4) ? 2 : 0, demo_counter(o));
}

// Page 3: the four action patterns, one stepped through at a time, then its technique level.
static void page3_frame(EffectObject& o) {
    for (int p = 0; p < LURE_PATTERN_COUNT; ++p) {
        const LurePattern& lp = g_lure_patterns[p];
        for (int s = 0; s < lp.length; ++s)
            sys_draw_ascii_small(s16(134 + 12 * s), s16(158 + 13 * p), 0, (lp.steps[s] & LURE_STEP_PRESS) ? "*" : "-");
    }
    uint8_t& n = pattern(o);
    n %= LURE_PATTERN_COUNT;
    // A non-zero count means the pattern has been played through: its level, the pattern number
    // plus one, stays up for 50 frames while the stepping waits. Then the next pattern starts at
    // step 0, with pattern 0 after the last.
    if (level_frames(o)) {
        mini_draw_sprite_pair(212, 138, PANEL_LAYER, static_cast<uint8_t>(n + 1));
        if (--level_frames(o) == 0) {
            n = static_cast<uint8_t>((n + 1) % LURE_PATTERN_COUNT);
            row_index(o) = 0;
            o.step_frames = LURE_BEAT_FRAMES;
        }
        return;
    }
    const LurePattern& lp = g_lure_patterns[n];
    const uint8_t step = row_index(o) % lp.length;
    const bool press = (lp.steps[step] & LURE_STEP_PRESS) != 0;
    // True for the first 10 frames of a beat, as step_frames counts down from LURE_BEAT_FRAMES;
    // the large sign then lies over the small one of this step.
    if (o.step_frames > LURE_BEAT_FRAMES - 10)
        sys_draw_ascii_large(s16(132 + 12 * step), s16(155 + 13 * n), 0, press ? "*" : "-");
    if (press) fld_advance_animation();
    if (o.step_frames) o.step_frames--;
    if (o.step_frames) return;
    row_index(o)++;
    o.step_frames = LURE_BEAT_FRAMES;
    if (row_index(o) >= lp.length) level_frames(o) = 50;
}

// ---------------------------------------------------------------------------------------------

static void demo_start() {
    EffectObject& o = self();
    const uint8_t page = page_of(o);
    const DemoPage& p = k_pages[page];
    screen_sprite(o, FIGURE_SHEET, p.x, p.y);
    row_index(o) = 0;
    gauge(o) = 0;
    gauge_speed(o) = 4;
    depth(o) = 0;
    fill_counter(o) = 0;
    pattern(o) = 0;
    level_frames(o) = 0;
    demo_counter(o) = page == 5 ? DISTANCE_START : 0;
    demo_window_x(o) = demo_marker_x(o) = DEMO_X_START;
    o.mode = static_cast<uint8_t>(TACKLE_DEMO_PAGE + page);
    if (page == 3) {
        fld_set_animation(3);
        o.step_frames = LURE_BEAT_FRAMES;
    } else {
        start_row(o);
    }
    if (page == 0) {
        spawn_figure(SECOND_FIGURE_SHEET, 162, 186, 0, true);
        spawn_figure(FIGURE_SHEET, 232, 186, 10, false);
    }
}

static void helper_frame(EffectObject& o) {
    if (o.kind == DEMO_SPLASH) {
        // Off and on by turns of 8 frames: 64 is off, 63 to 56 are on, 55 to 48 off, and so on
        // down to the end.
        if (o.step_frames & 8) fld_queue_screen_sprite();
        fld_advance_animation();
        if (o.step_frames) o.step_frames--;
        if (o.step_frames == 0) fld_deactivate_current();
        return;
    }
    fld_advance_animation();
    fld_queue_screen_sprite();
}

static void demo_page() {
    EffectObject& o = self();
    if (o.kind != DEMO_MAIN) {
        helper_frame(o);
        return;
    }
    const uint8_t page = page_of(o);
    switch (page) {
    case 1: page1_frame(o); break;
    case 2: page2_frame(o); break;
    case 3:
        page3_frame(o);
        fld_queue_screen_sprite();
        return;
    case 4: fight_frame(o, false); break;
    case 5: fight_frame(o, true); break;
    default: break;
    }
    const bool held = (current_row(o).animation & HOLD) && current_row(o).animation != JUMP;
    if (!held) fld_advance_animation();
    fld_queue_screen_sprite();
    // The count falls after drawing, so a row of 16 frames is drawn 16 times before the next row
    // is entered.
    if (o.step_frames) o.step_frames--;
    if (o.step_frames) return;
    row_index(o)++;
    start_row(o);
}

// The rest test comes first for the main object and the helpers alike, so once the guide moves or
// closes they drop out without the main object having to track its helpers.
void mini_run_guide_demo() {
    if (!guide_at_rest()) {
        fld_deactivate_current();
        return;
    }
    if (self().mode == TACKLE_DEMO_START) demo_start();
    else demo_page();
}
