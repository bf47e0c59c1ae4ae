// Menu window type 0: the message box and the choice boxes.
#include "core/ui/message_frame.h"

#include "core/party/characters.h"
#include "core/media/commit.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/data/service_hooks.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "core/ui/window_toolkit.h"
#include "platform/dispatch.h"
#include "core/ui/text_report.h"
#include "platform/packets.h"

namespace {

// Runs a box through its life: the window's state picks one of three step tables and its sub-state
// the step, from set-up through growing, shown and shrinking to closed. Position and size live in
// the window record in 1/16 pixel and are divided by 16 only to draw, so a step may be a fraction
// of a pixel. Set-up and the animation advance the sub-state here, while the message logic writes
// the values that reopen or shrink a box. The message box calls that logic from its own steps; the
// choice boxes only read the shared message state, whose cursor must stay on the first option
// while they are up.
struct BoxPlace {
    int16_t x;
    int16_t y;
};

constexpr int BOX_POSITIONS = 7;

// Top-left corners by the style's position.
const BoxPlace k_message_places[BOX_POSITIONS] = {
    {60, 170}, {60, 93}, {60, 24}, {16, 24}, {104, 24}, {16, 170}, {104, 170},
};
// Same seven positions for the 120-pixel box. Position 0 stays centred on the same column as the
// wide box: 100 + 60 and 60 + 100 are both 160.
const BoxPlace k_narrow_places[BOX_POSITIONS] = {
    {100, 170}, {100, 93}, {100, 24}, {16, 24}, {184, 24}, {16, 170}, {184, 170},
};
// The 71 x 32 box clears the message box of the same index. At position 0 it spans y 130 to 162
// above a message at 170; at position 1 it starts at 158, below a message that ends at 147.
const BoxPlace k_short_choice_places[BOX_POSITIONS] = {
    {188, 130}, {188, 158}, {188, 86}, {145, 86}, {226, 86}, {145, 130}, {226, 130},
};

constexpr int LIST_BOX_WIDTH = 220;
// The left edge after growing; the growth starts from column 158, which is 48 + 220 / 2.
constexpr int LIST_BOX_X = 48;
constexpr int LIST_OPTION_X = 58;
constexpr int OPTION_LINE = 13;

MenuWindow& win() { return *g_current_window; }
int16_t at(int v) { return static_cast<int16_t>(v); }

// Positions past the table come only from a damaged text; they use position 0.
int style_position(uint8_t style) {
    // The low six bits are the position, so the result is the same whether or not the two style
    // flags have been cleared yet.
    const int p = style & 0x3F;
    return p < BOX_POSITIONS ? p : 0;
}

// Starts a box centred on (cx, cy) that grows to w x h with its top-left at (fx, fy).
void start_box(int cx, int cy, int w, int h, int fx, int fy, int step_w, int step_h) {
    MenuWindow& m = win();
    // The current position is kept in 1/16 pixel, but the final position below is in whole pixels;
    // grow multiplies that one by 16 when it snaps.
    m.x = at(cx * 16);
    m.y = at(cy * 16);
    // The target size is stored in bytes, so w and h have to stay below 256 pixels.
    m.bytes[MW_BOX_TARGET_W] = static_cast<uint8_t>(w);
    m.bytes[MW_BOX_TARGET_H] = static_cast<uint8_t>(h);
    m.word[MW_BOX_W] = m.word[MW_BOX_H] = 0;
    m.word[MW_BOX_STEP_W] = static_cast<uint16_t>(step_w);
    m.word[MW_BOX_STEP_H] = static_cast<uint16_t>(step_h);
    m.word[MW_BOX_FINAL_X] = static_cast<uint16_t>(fx);
    m.word[MW_BOX_FINAL_Y] = static_cast<uint16_t>(fy);
    m.sub_state = BOX_GROWING;
}

int16_t box_w() { return static_cast<int16_t>(win().word[MW_BOX_W]); }
int16_t box_h() { return static_cast<int16_t>(win().word[MW_BOX_H]); }

void draw_current_outline() {
    MenuWindow& m = win();
    if (m.bytes[MW_BOX_FLAGS] & BOX_FLAG_NO_BOX) return;
    sys_draw_box_outline(at(m.x / 16), at(m.y / 16), at(box_w() / 16), at(box_h() / 16));
}

// One growth step of one direction; true once the size has passed the target.
bool grow(int16_t& pos, uint16_t& size, uint16_t step, uint8_t target, uint16_t final_pos) {
    // The size grows by a full step and the corner moves back by half of it, which keeps the
    // centre still. For a 200-pixel width the step is 640: five steps give 3200, exactly 200
    // pixels and not yet past the target, and the sixth passes it.
    size = static_cast<uint16_t>(size + step);
    pos = at(pos - step / 2);
    if (static_cast<int16_t>(size) / 16 <= target) return false;
    // Snaps away what rounding left over: a 54-pixel height steps by 172 and reaches only 53
    // pixels after five steps. A direction that finished first passes its target again on the next
    // call and is clamped again, so it goes on answering true until the other is done.
    pos = at(final_pos * 16);
    size = static_cast<uint16_t>(target * 16);
    return true;
}

// One shrink step; true once the size has fallen below 0.
bool shrink(int16_t& pos, uint16_t& size, uint16_t step) {
    size = static_cast<uint16_t>(size - step);
    pos = at(pos + step / 2);
    // The unsigned size wraps below zero, so the test has to read it as signed. Steps are a fifth
    // of the full size rounded down, so five of them leave 0 to 4 sixteenths and the sixth goes
    // negative, in both directions on the same frame.
    return static_cast<int16_t>(size) < 0;
}

// ---------------------------------------------------------------------------------------------
// Set-up

void set_up_message_box() {
    MenuWindow& m = win();
    // A reference: clearing the flag bits below changes the message state itself. From then on the
    // window's flags byte is the sole record of them, so running this step twice for one message
    // would lose the narrow or boxless choice.
    uint8_t& style = g_message_window.window_style;
    // The flags are only added with OR below, so the byte has to start from 0.
    m.bytes[MW_BOX_FLAGS] = 0;
    if (style & MSG_STYLE_NO_BOX) {
        m.bytes[MW_BOX_FLAGS] |= BOX_FLAG_NO_BOX;
        style &= static_cast<uint8_t>(~MSG_STYLE_NO_BOX);
    }
    const int position = style_position(style);
    if (style & MSG_STYLE_NARROW) {
        m.bytes[MW_BOX_FLAGS] |= BOX_FLAG_NARROW;
        style &= static_cast<uint8_t>(~MSG_STYLE_NARROW);
        // Centred on the narrow box's own place, so that it does not jump when it has grown.
        const BoxPlace p = k_narrow_places[position];
        start_box(p.x + 60, p.y + 27, 120, 54, p.x, p.y, 120 * 16 / 5, 54 * 16 / 5);
    } else {
        const BoxPlace p = k_message_places[position];
        start_box(p.x + 100, p.y + 27, 200, 54, p.x, p.y, 200 * 16 / 5, 54 * 16 / 5);
    }
}

void set_up_short_choice() {
    // Takes the position from the message's own style, so the box lands beside the message that
    // asked.
    const BoxPlace p = k_short_choice_places[style_position(g_message_window.window_style)];
    win().bytes[MW_BOX_FLAGS] = 0;
    start_box(p.x + 35, p.y + 16, 71, 32, p.x, p.y, 227, 102);
}

// The length of the step at s while options are measured.
int option_step(const uint8_t* s) {
    // Codes 4, 5, 7 and 8 carry an operand, which has to be skipped with them as the drawing does;
    // otherwise an operand equal to the new-line code would add a row that is never drawn.
    const uint8_t b = sys_text_byte(s);
    if (b == 4 || b == 5 || b == 7 || b == 8 || b >= 0x80) return 2;
    return 1;
}

void set_up_list_choice() {
    MessageWindowState& mw = g_message_window;
    // This is the index of the last option, not a count; it is held inside the arrays sized by
    // MESSAGE_MAX_OPTIONS.
    int m = mw.highest_choice;
    if (m >= MESSAGE_MAX_OPTIONS) m = MESSAGE_MAX_OPTIONS - 1;
    int starts[MESSAGE_MAX_OPTIONS] = {};
    int lines = 0;
    const uint8_t* s = mw.cursor;
    for (int i = 0; i <= m; i++) {
        starts[i] = lines;
        for (;;) {
            // The zero that ends an option also closes its last line, so an empty option still
            // takes one row.
            if (sys_text_char_bytes(s) == 0) {
                lines++;
                // Passes the zero, leaving the pointer on the next option.
                s = sys_text_skip(s, 1);
                break;
            }
            if (sys_text_byte(s) == TEXT_NEW_LINE) lines++;
            s = sys_text_skip(s, option_step(s));
        }
    }
    // Thirteen pixels a line, two between options and a margin. Three one-line options have m = 2
    // and lines = 3, giving 39 + 12 = 51.
    const int h = OPTION_LINE * lines + 2 * (m + 4);
    // In that example the rows are 104, 119 and 134: 124 less 41 / 2, then 15 further down per
    // option. An option of two lines pushes the later ones down by another 13 through starts.
    for (int i = 0; i <= m; i++)
        mw.option_rows[i] = static_cast<uint8_t>(124 - (OPTION_LINE * lines + m) / 2 + OPTION_LINE * starts[i] + 2 * i);
    win().bytes[MW_BOX_FLAGS] = 0;
    // The final top is 4 pixels above the first row, 100 in the example, because both formulas
    // subtract the same half height, from 120 and from 124.
    start_box(158, h / 2 - OPTION_LINE * lines / 2 + 120, LIST_BOX_WIDTH, h, LIST_BOX_X,
              120 - (m + OPTION_LINE * lines) / 2, LIST_BOX_WIDTH * 16 / 5, h * 16 / 5);
}

// ---------------------------------------------------------------------------------------------
// Sub-states shared by the three boxes

void run_growing() {
    MenuWindow& m = win();
    // Both directions are stepped before either result is tested; joining the calls with && would
    // hold the height back until the width was done.
    const bool w_done = grow(m.x, m.word[MW_BOX_W], m.word[MW_BOX_STEP_W], m.bytes[MW_BOX_TARGET_W], m.word[MW_BOX_FINAL_X]);
    const bool h_done = grow(m.y, m.word[MW_BOX_H], m.word[MW_BOX_STEP_H], m.bytes[MW_BOX_TARGET_H], m.word[MW_BOX_FINAL_Y]);
    draw_current_outline();
    if (w_done && h_done) m.sub_state = BOX_SHOWN;
}

// True while the box is still shrinking (the outline has been drawn).
bool run_shrinking() {
    MenuWindow& m = win();
    const bool w_done = shrink(m.x, m.word[MW_BOX_W], m.word[MW_BOX_STEP_W]);
    const bool h_done = shrink(m.y, m.word[MW_BOX_H], m.word[MW_BOX_STEP_H]);
    // The closing frame draws nothing and answers false. The sizes stay one step below zero, so a
    // box reopened at the growing step returns to about size 0 at its centre on its first frame.
    if (w_done && h_done) {
        m.sub_state = BOX_CLOSED;
        return false;
    }
    draw_current_outline();
    return true;
}

void draw_shown_box() {
    MenuWindow& m = win();
    sys_draw_message_box(at(m.x / 16), at(m.y / 16), at(box_w() / 16), at(box_h() / 16));
}

int current_choice() {
    // Held to a valid index because list_shown uses it to read option_rows.
    const int c = g_message_choice;
    return c >= 0 && c < MESSAGE_MAX_OPTIONS ? c : 0;
}

int option_count() {
    // Turns the last index into a count: 2 means three options, and a negative index means none.
    const int m = g_message_window.highest_choice;
    return m < 0 ? 0 : (m < MESSAGE_MAX_OPTIONS ? m + 1 : MESSAGE_MAX_OPTIONS);
}

// ---------------------------------------------------------------------------------------------
// Message box

void message_shown() {
    // A boxless message skips the drawing but still needs the update, which is what advances and
    // draws its text.
    if (!(win().bytes[MW_BOX_FLAGS] & BOX_FLAG_NO_BOX)) draw_shown_box();
    sys_update_message_window();
}

void message_shrinking() {
    // On the frame the box closes the update is left out; message_closed takes it up on the next
    // one.
    if (run_shrinking()) sys_update_message_window();
}

void message_closed() {
    // A closed box does not mean a finished message: while a list choice is up the message box is
    // closed and this call keeps the choice running. The window goes away once the update answers
    // 0.
    if (sys_update_message_window() != 0) return;
    // Lets the scheduler run the windows from the lowest layer again.
    g_menu_start_layer = 0;
    sys_close_menu_window();
}

using BoxStepFn = void (*)();

// Indexed by the sub-state, so the order must match BOX_SET_UP to BOX_CLOSED. The shown step does
// not leave by itself; the message logic has to write the next sub-state.
const BoxStepFn k_message_box_steps[] = {
    set_up_message_box,  // 0
    run_growing,         // 1
    message_shown,       // 2
    message_shrinking,   // 3
    message_closed,      // 4: until the message has finished
};

// ---------------------------------------------------------------------------------------------
// Choice boxes

void list_shown() {
    draw_shown_box();
    const uint8_t* s = g_message_window.cursor;
    // The options lie one behind another, and each call answers the start of the next, so they can
    // be drawn only in order from the first.
    for (int i = 0; i < option_count(); i++) s = sys_draw_option_text(LIST_OPTION_X, g_message_window.option_rows[i], s);
    sys_draw_menu_cursor(at(win().x / 16 + 4), g_message_window.option_rows[current_choice()]);
}

void short_shown() {
    draw_shown_box();
    const int bx = win().x / 16, by = win().y / 16;
    const uint8_t* s = g_message_window.cursor;
    // Rows are 16 pixels apart, 2 below the top edge: a box at (188, 130) has its options at (196,
    // 132) and (196, 148), with the cursor at x 192.
    for (int i = 0; i < option_count(); i++) s = sys_draw_option_text(at(bx + 8), at(by + 2 + 16 * i), s);
    sys_draw_menu_cursor(at(bx + 4), at(by + 2 + 16 * current_choice()));
}

void choice_shrinking() { run_shrinking(); }
// The message logic accepts an inactive window as well as a closed one, so it does not matter
// whether it looks before or after this.
void choice_closed() { sys_close_menu_window(); }

const BoxStepFn k_list_box_steps[] = {
    set_up_list_choice,  // 0
    run_growing,         // 1
    list_shown,          // 2
    choice_shrinking,    // 3
    choice_closed,       // 4
};

const BoxStepFn k_short_box_steps[] = {
    set_up_short_choice,  // 0
    run_growing,          // 1
    short_shown,          // 2
    choice_shrinking,     // 3
    choice_closed,        // 4
};

void run_message_box(MenuWindow& m) { dispatch(k_message_box_steps, m.sub_state); }
void run_list_box(MenuWindow& m) { dispatch(k_list_box_steps, m.sub_state); }
void run_short_box(MenuWindow& m) { dispatch(k_short_box_steps, m.sub_state); }

using BoxKindFn = void (*)(MenuWindow&);

// Indexed by the window's state, in the order of BOX_MESSAGE, BOX_LIST_CHOICE and
// BOX_SHORT_CHOICE.
const BoxKindFn k_box_kinds[] = {
    run_message_box,  // 0 message box
    run_list_box,     // 1 list choice box
    run_short_box,    // 2 short choice box
};

// ---------------------------------------------------------------------------------------------
// Option text

struct OptionPen {
    int16_t x;
    int16_t y;
    // The column a new line returns to.
    int16_t line_x;
    uint8_t colour;
};

// Draws the glyphs of an inserted text, at most `limit` characters.
void draw_insert(OptionPen& pen, const uint8_t* s, int limit) {
    if (!s) return;
    // The limit counts characters read, not glyphs drawn: a control code inside a name is neither
    // drawn nor obeyed, yet uses up one.
    for (; limit > 0; limit--) {
        const int length = sys_text_char_bytes(s);
        if (length == 0) break;
        const uint8_t b = sys_text_byte(s);
        if (b >= TEXT_FIRST_GLYPH) sys_draw_text(static_cast<uint16_t>(pen.x), static_cast<uint16_t>(pen.y), pen.colour, 1, s);
        // A space is not drawn but moves the pen by the same 12 pixels as a glyph.
        if (b >= TEXT_FIRST_GLYPH || b == TEXT_SPACE) pen.x = at(pen.x + 12);
        s = sys_text_skip(s, length);
    }
}

}  // namespace

void sys_message_window_type() { dispatch(k_box_kinds, win().state, win()); }

const uint8_t* sys_draw_option_text(int16_t x, int16_t y, const uint8_t* text) {
    OptionPen pen{x, y, x, TEXT_NORMAL};
    const uint8_t* s = text;
    // Must take the same lengths as option_step, or the rows measured at set-up would not fit the
    // lines drawn here.
    while (sys_text_char_bytes(s) != 0) {
        const uint8_t b = sys_text_byte(s);
        const uint8_t operand = sys_text_byte(s, 1);
        int step = 1;
        switch (b) {
        case 1:
            pen.x = pen.line_x;
            pen.y = at(pen.y + OPTION_LINE);
            break;
        case 3:
            if (const CharacterRecord* r = g_service_hooks.party_actor_record(0)) draw_insert(pen, r->name, 8);
            break;
        case 4:
            if (operand < CHARACTER_RECORD_COUNT) draw_insert(pen, g_character_records[operand].name, 8);
            // The operand is passed over even when it names no record; otherwise it would be read
            // as the next code.
            step = 2;
            break;
        case 5:
            pen.colour = operand;
            step = 2;
            break;
        case 6:
            pen.colour = TEXT_NORMAL;
            break;
        case 7:
            if (operand < NAME_STRING_COUNT)
                draw_insert(pen, sys_checked_text(TextSource::NAME_STRING, operand, g_name_strings[operand]), 32);
            step = 2;
            break;
        case 8:
            draw_insert(pen, sys_insert_text(operand), 16);
            step = 2;
            break;
        default:
            if (b >= TEXT_FIRST_GLYPH || b == TEXT_SPACE) {
                draw_insert(pen, s, 1);
                // Glyphs differ in length, so the step comes from the character itself.
                step = sys_text_char_bytes(s);
            }
            break;
        }
        s = sys_text_skip(s, step);
    }
    // Past the option's zero, where the next option begins.
    return sys_text_skip(s, 1);
}

// ---------------------------------------------------------------------------------------------
// Drawing boxes

void sys_draw_grey_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t level) {
    auto* p = reinterpret_cast<PrimFlatLine*>(g_prim_cursor);
    // The line is built directly at the primitive cursor, so it has to be committed with its own
    // size before another primitive is started there.
    plat_init_flat_line(p);
    p->head.r = p->head.g = p->head.b = level;
    p->v[0].x = x0;
    p->v[0].y = y0;
    p->v[1].x = x1;
    p->v[1].y = y1;
    sys_commit_primitive(WINDOW_LAYER, sizeof(PrimFlatLine));
}

static void draw_frame_ring(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t level) {
    auto* p = reinterpret_cast<PrimFlatPolyline4*>(g_prim_cursor);
    plat_init_flat_polyline4(p);
    p->head.r = p->head.g = p->head.b = level;
    // One pixel outside the box. Four points make an open line of three sides, top, right and
    // bottom; the grey line below adds the left side.
    const int xs[4] = {x - 1, x + w + 1, x + w + 1, x - 1};
    const int ys[4] = {y - 1, y - 1, y + h + 1, y + h + 1};
    for (int i = 0; i < 4; i++) {
        p->v[i].x = static_cast<float>(xs[i]);
        p->v[i].y = static_cast<float>(ys[i]);
    }
    sys_commit_primitive(WINDOW_LAYER, sizeof(PrimFlatPolyline4));
    sys_draw_grey_line(at(x - 1), at(y + h + 1), at(x - 1), at(y - 1), level);
}

void sys_draw_box_outline(int16_t x, int16_t y, int16_t w, int16_t h) { draw_frame_ring(x, y, w, h, 120); }

void sys_draw_message_box(int16_t x, int16_t y, int16_t w, int16_t h) {
    constexpr uint16_t pattern_page = 15;
    sys_commit_draw_mode(WINDOW_LAYER, pattern_page);

    auto* shade = reinterpret_cast<PrimTile*>(g_prim_cursor);
    plat_init_tile(shade);
    shade->head.r = shade->head.g = shade->head.b = 0;
    plat_set_semi_transparent(shade, 1);
    shade->x = x;
    shade->y = y;
    // One pixel wider and higher than the box, so the shade covers column x + w and meets the ring
    // at x + w + 1.
    shade->w = static_cast<float>(w + 1);
    shade->h = static_cast<float>(h + 1);
    sys_commit_primitive(WINDOW_LAYER, sizeof(PrimTile));

    const RectI16 pattern{0, 240, 16, 16};
    sys_commit_draw_mode(WINDOW_LAYER, pattern_page, 0, &pattern);

    auto* fill = reinterpret_cast<PrimGouraudTexturedQuad*>(g_prim_cursor);
    plat_init_gouraud_textured_quad(fill);
    fill->head.r = fill->head.g = fill->head.b = 255;
    plat_set_semi_transparent(fill, 1);
    fill->v0.x = x;
    fill->v0.y = y;
    fill->v0.u = 0;
    fill->v0.v = 0;
    // The mask keeps the window colour to four palettes, at x 16, 48, 80 and 112 of row 481.
    fill->v0.word = plat_clut_word(16 + 32 * (g_window_colour & 3), 481);
    VertCXYZUV* rest[3] = {&fill->v1, &fill->v2, &fill->v3};
    const int xs[3] = {x + w, x, x + w};
    const int ys[3] = {y, y + h, y + h};
    // Texture coordinates equal the pixel offset, so the pattern is not stretched. A box 200 wide
    // runs u to 200, which is why the 16 x 16 rectangle is set beforehand.
    const int us[3] = {w, 0, w};
    const int vs[3] = {0, h, h};
    for (int i = 0; i < 3; i++) {
        rest[i]->r = rest[i]->g = rest[i]->b = 255;
        rest[i]->unused = 0;
        rest[i]->x = static_cast<float>(xs[i]);
        rest[i]->y = static_cast<float>(ys[i]);
        rest[i]->u = static_cast<uint8_t>(us[i]);
        rest[i]->v = static_cast<uint8_t>(vs[i]);
        rest[i]->word = 0;
    }
    // The first vertex's word carries the palette and the second's the texture page; the other two
    // stay 0.
    fill->v1.word = plat_texture_page_word(0, 0, 960, 0);
    sys_commit_primitive(WINDOW_LAYER, sizeof(PrimGouraudTexturedQuad));

    // Puts the whole page back for whatever is drawn after the pattern.
    const RectI16 full{0, 0, 256, 256};
    sys_commit_draw_mode(WINDOW_LAYER, 5, 0, &full);

    draw_frame_ring(x, y, w, h, 200);
    // A second, darker ring two pixels outside the box. Its lines are only as long as the box
    // sides, so the corners stay open.
    sys_draw_grey_line(at(x - 2), y, at(x - 2), at(y + h), 140);
    sys_draw_grey_line(at(x + w + 2), y, at(x + w + 2), at(y + h), 140);
    sys_draw_grey_line(x, at(y - 2), at(x + w), at(y - 2), 140);
    sys_draw_grey_line(x, at(y + h + 2), at(x + w), at(y + h + 2), 140);
}
