// Ready-made panels of the camp, service and save screens. Each draws one frame at the given
// place; the owning window redraws it every frame, so nothing here keeps state.
#include "core/ui/panel_painters.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/party/character_record.h"
#include "core/party/characters.h"
#include "core/media/commit.h"
#include "core/data/game_state.h"
#include "core/party/item_use.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "core/media/sound_driver.h"
#include "core/data/table_file.h"
#include "core/ui/text.h"
#include "core/ui/text_report.h"
#include "core/ui/window_toolkit.h"
#include "core/data/area_state.h"
#include "core/party/ability_record.h"
#include "core/ui/subscreen_state.h"
#include "platform/geometry.h"
#include "platform/frame_loop.h"
#include "platform/input.h"
#include "platform/packets.h"

// Loads eight data tables into memory and paints menu panels from them, from the live character
// records and from values the caller passes in. A painter builds a primitive at the shared packet
// cursor and commits it to the window layer before building the next; textured pieces also need
// the right draw mode committed ahead of them. sys_load_panel_tables has to run first, since until
// then the tables are zero and lookups give blank labels, rows without buttons or frames without
// pieces. Some functions also write back: the character panel updates a status bit, the confirm
// prompt moves the shared choice, and the list windows keep cursor results and animation counters
// in their MenuWindow.
uint8_t g_panel_labels[PANEL_LABEL_COUNT][PANEL_TEXT_SIZE + 1];
uint8_t g_button_labels[BUTTON_LABEL_COUNT][PANEL_TEXT_SIZE + 1];
ButtonRow g_button_rows[BUTTON_ROW_COUNT];
FacePicture g_face_pictures[FACE_PICTURE_COUNT];
uint8_t g_panel_titles[PANEL_TITLE_COUNT][PANEL_TEXT_SIZE + 1];
PanelFrameLayout g_panel_frames[PANEL_FRAME_COUNT];
FormationRecord g_formations[FORMATION_COUNT];
// A count of 0 marks a setting that has not been loaded; sys_draw_menu_background tests for it.
MenuBackgroundSetting g_menu_backgrounds[MENU_BACKGROUND_COUNT];

// N is deduced from the array, so the bounds check follows each table's own size. An index outside
// it gives the shared end-of-text string, which callers can draw without a null test.
template <size_t N>
static const uint8_t* table_text(const char* file, int n, const uint8_t (&table)[N][PANEL_TEXT_SIZE + 1]) {
    if (n < 0 || n >= static_cast<int>(N)) return k_text_end;
    // The cast to 16 bits comes after the range check, so a negative or oversized index cannot
    // wrap round to a valid row.
    return sys_checked_table_text(file, static_cast<uint16_t>(n), table[n]);
}
const uint8_t* sys_panel_label(int n) { return table_text(PANEL_LABEL_TABLE_FILE, n, g_panel_labels); }
const uint8_t* sys_button_label(int n) { return table_text(BUTTON_LABEL_TABLE_FILE, n, g_button_labels); }
const uint8_t* sys_panel_title(int n) { return table_text(PANEL_TITLE_TABLE_FILE, n, g_panel_titles); }

namespace {

constexpr uint16_t STATUS_BLUE_FACE = 0x80;   // also the first condition label
constexpr uint16_t STATUS_CONDITION_2 = 0x20;
constexpr uint16_t FACE_PAGE = 30;
constexpr uint16_t SMALL_ICON_PAGE = 47;
constexpr uint16_t SMALL_ICON_CLUT = 0x7800;
// Experience value that the experience panel shows as dashes instead of a number.
constexpr uint32_t EXP_NONE = 0xFFFFFFFFu;
// Pixels from the left end of a full experience gauge to its right end.
constexpr int GAUGE_LENGTH = 57;
constexpr uint16_t SOUND_MOVE = 257;
constexpr uint16_t SOUND_YES = 260;
constexpr uint16_t SOUND_NO = 262;
constexpr uint8_t LABEL_NEEDS_WORLD_MAP = 18;  // greyed unless the area flags' bit 0
constexpr uint8_t LABEL_NEEDS_ITEM = 8;        // greyed unless key item 15 or item 88 is held
constexpr uint8_t KEY_ITEM_FOR_LABEL = 15;
constexpr uint8_t ITEM_FOR_LABEL = 88;
constexpr uint8_t SAVE_FLAG_GLYPH = 61;

// Equipment slot icons and the inventory category of each slot.
const uint8_t k_slot_icons[6] = {8, 10, 9, 11, 12, 12};
// Both slot tables use the order of the ids array in worn_name: weapon, three armour pieces, two
// accessories. slot_category gives the same mapping further down, so a change must be made in both
// places.
const uint8_t k_slot_categories[6] = {1, 2, 2, 2, 3, 3};

// The one-glyph "." of the play-time colon.
const uint8_t k_dot_text[2] = {0x2E, 0};

// Gives the place where the next primitive is to be built and reserves nothing. Fill the packet
// and commit it before calling this again or drawing anything else, or two primitives would be
// written over each other.
template <typename P>
P* at_cursor() {
    return reinterpret_cast<P*>(g_prim_cursor);
}

// Selects the texture page for the sprites that follow, as their packets carry only u, v and a
// colour table. It uses the packet stream itself, so call it before at_cursor and not between
// at_cursor and the commit.
void commit_draw_mode(int dither, uint16_t page) {
    const RectI16 full{0, 0, 256, 256};
    sys_commit_draw_mode(WINDOW_LAYER, page, dither, &full);
}

// Takes plain ints so that callers can do their arithmetic without casts. The colour is the shared
// window colour; sys_draw_menu_frame bypasses this helper because it is given its own.
void box(int x, int y, int w, int h, uint8_t flags = 0) {
    sys_draw_window_box(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
                        static_cast<int16_t>(h), flags, g_window_colour);
}

// The format must hold exactly one long conversion, since a single long is passed. Output past 31
// characters is cut off.
void ascii_small(int x, int y, uint8_t palette, const char* fmt, long value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, fmt, value);
    sys_draw_ascii_small(static_cast<int16_t>(x), static_cast<int16_t>(y), palette, buffer);
}

void ascii_large(int x, int y, uint8_t palette, const char* fmt, long value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, fmt, value);
    sys_draw_ascii_large(static_cast<int16_t>(x), static_cast<int16_t>(y), palette, buffer);
}

void text(int x, int y, uint8_t attribute, uint8_t limit, const uint8_t* t) {
    sys_draw_text(static_cast<uint16_t>(x), static_cast<uint16_t>(y), attribute, limit, t);
}

// Gives null for a record number past the table, which the panels take as a reason to draw
// nothing.
const CharacterRecord* record_at(uint8_t record) {
    return record < CHARACTER_RECORD_COUNT ? &g_character_records[record] : nullptr;
}

// The label number doubles as the stat selector, so a caller can use one number for a stat's name
// and its value. PANEL_LABEL_STAT_3 has no case of its own and reaches agility through the
// default.
uint16_t stat_value(const CharacterRecord& r, int label) {
    switch (label) {
    case PANEL_LABEL_STAT_1: return r.current.attack;
    case PANEL_LABEL_STAT_2: return r.current.defence;
    case PANEL_LABEL_STAT_4: return r.current.wisdom;
    default: return r.current.agility;
    }
}

// Slot must be 0 to 5. An item id of 0 means nothing is worn and gives null, so callers must test
// the result before drawing it.
const uint8_t* worn_name(const CharacterRecord& r, int slot) {
    const uint8_t ids[6] = {r.weapon, r.armour[0], r.armour[1], r.armour[2], r.accessories[0], r.accessories[1]};
    if (ids[slot] == 0) return nullptr;
    return sys_checked_item_name(k_slot_categories[slot], ids[slot]);
}

bool button_greyed(uint8_t label) {
    // Only two labels carry a condition. Both are tested again at each draw, so a button changes
    // as soon as the area flag or the inventory does.
    if (label == LABEL_NEEDS_WORLD_MAP) return !(g_area_flags & 1);
    if (label == LABEL_NEEDS_ITEM)
        return !sys_has_key_item(KEY_ITEM_FOR_LABEL) && sys_count_item(0, ITEM_FOR_LABEL, false) == 0;
    return false;
}

// The record type must match the file's layout byte for byte, since its size is given as the
// record size. A failed read returns before the copy and leaves the destination as it was.
template <typename Record, size_t N>
bool load_table(const char* name, Record (&out)[N]) {
    const TableShape shape{name, sizeof(Record), N, N};
    TableFile t;
    if (sys_read_table(shape, &t) != TBL_OK) return false;
    sys_table_copy_records(t, out);
    return true;
}

// A layout without its end mark would run past its record.
bool layout_ended(const PanelFrameLayout& f) {
    // The end mark may stand in any entry; those after it do not matter.
    for (const FrameLayoutEntry& e : f.entries)
        if (e.glyph == FRAME_LAYOUT_END) return true;
    return false;
}

bool frames_ended(const PanelFrameLayout (&frames)[PANEL_FRAME_COUNT]) {
    // A single layout without an end mark rejects the whole table.
    return std::all_of(std::begin(frames), std::end(frames), layout_ended);
}

// A cell of height 0 would never fill a column.
bool backgrounds_fill(const MenuBackgroundSetting (&settings)[MENU_BACKGROUND_COUNT]) {
    for (const MenuBackgroundSetting& s : settings) {
        // The painter picks cells with k % count, so a count of 0 would divide by zero and one
        // above the array size would read past the cells. Only the first count cells are checked
        // below because only those are drawn.
        if (s.count == 0 || s.count > MENU_BACKGROUND_CELLS) return false;
        for (int i = 0; i < s.count; i++)
            if (s.cells[i].h == 0) return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tables

const char* sys_load_panel_tables() {
    // Each table is tried even after an earlier one has failed, so one bad file does not keep the
    // others from loading. The result names the first failure.
    TableLoadOutcome out;
    // Passes null for a loaded table and the file name for a failed one. The answer tells the two
    // checked tables below whether their copy may go ahead.
    auto part = [&out](bool loaded, const char* name) { return out.note(loaded ? nullptr : name); };
    part(sys_load_text_table(PANEL_LABEL_TABLE_FILE, g_panel_labels), PANEL_LABEL_TABLE_FILE);
    part(sys_load_text_table(BUTTON_LABEL_TABLE_FILE, g_button_labels), BUTTON_LABEL_TABLE_FILE);
    part(load_table(BUTTON_ROW_TABLE_FILE, g_button_rows), BUTTON_ROW_TABLE_FILE);
    part(load_table(FACE_TABLE_FILE, g_face_pictures), FACE_TABLE_FILE);
    part(sys_load_text_table(PANEL_TITLE_TABLE_FILE, g_panel_titles), PANEL_TITLE_TABLE_FILE);
    // Read into a local array first, because load_table overwrites its destination before the end
    // marks can be checked. A file that reads well but fails the check therefore leaves
    // g_panel_frames unchanged.
    PanelFrameLayout frames[PANEL_FRAME_COUNT];
    if (part(load_table(PANEL_FRAME_TABLE_FILE, frames) && frames_ended(frames), PANEL_FRAME_TABLE_FILE))
        std::memcpy(g_panel_frames, frames, sizeof frames);
    part(load_table(FORMATION_TABLE_FILE, g_formations), FORMATION_TABLE_FILE);
    // The same two steps as for the frames: the global settings are replaced only once the counts
    // and cell heights have passed.
    MenuBackgroundSetting backgrounds[MENU_BACKGROUND_COUNT];
    if (part(load_table(MENU_BACKGROUND_TABLE_FILE, backgrounds) && backgrounds_fill(backgrounds),
             MENU_BACKGROUND_TABLE_FILE))
        std::memcpy(g_menu_backgrounds, backgrounds, sizeof backgrounds);
    return out.first_failure;
}

// ---------------------------------------------------------------------------------------------
// Small pieces

void sys_draw_face_picture(int16_t x, int16_t y, uint8_t picture, uint8_t tint) {
    // Covers ids from any caller, so an unknown picture draws nothing instead of reading past the
    // table.
    if (picture >= FACE_PICTURE_COUNT) return;
    const FacePicture& f = g_face_pictures[picture];
    commit_draw_mode(1, FACE_PAGE);
    auto* p = at_cursor<PrimSprite>();
    plat_init_sprite(p);
    // Tint 2 halves red and green for a blue face, tint 1 darkens the three channels to 48, and
    // other values use the normal 128.
    if (tint == 2) {
        p->head.r = p->head.g = 64;
        p->head.b = 128;
    } else {
        p->head.r = p->head.g = p->head.b = tint == 1 ? 48 : 128;
    }
    p->x = x;
    p->y = y;
    p->u = f.u;
    p->v = f.v;
    p->clut = plat_clut_word(f.clut_x, 480 + f.clut_row);
    p->w = 40;
    p->h = 48;
    sys_commit_primitive(WINDOW_LAYER, sizeof(PrimSprite));
}

void sys_draw_character_face(int16_t x, int16_t y, uint8_t character_id, uint8_t tint) {
    uint8_t picture = character_id;
    // Character 4 switches to picture 11 once g_event_module reaches 8; at 7 it still uses picture
    // 4. For other characters the id is the picture number.
    if (character_id == 4 && g_event_module >= 8) picture = 11;
    sys_draw_face_picture(x, y, picture, tint);
}

// The pulse of a blinking highlight: four levels up, then inverted every 8 frames.
static uint8_t pulse_level() {
    // The mask gives 0, 2, 4 or 6, so the level is 63, 127, 191 or 255, each held for two frames.
    // The next eight frames give 192, 128, 64 and 0, which makes a cycle of 16 frames. The largest
    // sum is 63 + 192 = 255, so the byte does not overflow.
    const uint8_t level = static_cast<uint8_t>(63 + 32 * (g_frame_counter & 6));
    return (g_frame_counter & 8) ? static_cast<uint8_t>(255 - level) : level;
}

void sys_draw_selection_highlight(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t blink, uint8_t channels) {
    const uint8_t level = blink ? pulse_level() : 255;
    // Bits 4, 2 and 1 of channels switch on red, green and blue: 7 gives white and 6 gives yellow.
    const uint8_t r = (channels & 4) ? level : 0, g = (channels & 2) ? level : 0, b = (channels & 1) ? level : 0;
    auto* p3 = at_cursor<PrimFlatPolyline3>();
    plat_init_flat_polyline3(p3);
    p3->head.r = r;
    p3->head.g = g;
    p3->head.b = b;
    // The right and bottom edges are inclusive, hence the - 1: x = 10 with w = 20 ends at pixel
    // 29.
    const float fx = x, fy = y, fr = static_cast<float>(x + w - 1), fb = static_cast<float>(y + h - 1);
    // The outline has its top-left corner cut off by 4 pixels, which makes five edges. This
    // polyline draws the cut and the left edge, and the one below draws the top, right and bottom.
    // They meet at (x + 4, y) and (x, bottom), so both must use the same end points.
    p3->v[0] = {fx + 4, fy, PRIM_DEFAULT_Z};
    p3->v[1] = {fx, fy + 4, PRIM_DEFAULT_Z};
    p3->v[2] = {fx, fb, PRIM_DEFAULT_Z};
    sys_commit_primitive(WINDOW_LAYER, sizeof(PrimFlatPolyline3));
    // The cursor has to be read again here, after the first polyline has been committed.
    auto* p4 = at_cursor<PrimFlatPolyline4>();
    plat_init_flat_polyline4(p4);
    p4->head.r = r;
    p4->head.g = g;
    p4->head.b = b;
    p4->v[0] = {fx + 4, fy, PRIM_DEFAULT_Z};
    p4->v[1] = {fr, fy, PRIM_DEFAULT_Z};
    p4->v[2] = {fr, fb, PRIM_DEFAULT_Z};
    p4->v[3] = {fx, fb, PRIM_DEFAULT_Z};
    sys_commit_primitive(WINDOW_LAYER, sizeof(PrimFlatPolyline4));
}

void sys_draw_small_icon(int16_t x, int16_t y, uint8_t icon, bool dim) {
    commit_draw_mode(0, SMALL_ICON_PAGE);
    auto* p = at_cursor<PrimSprite>();
    plat_init_sprite(p);
    p->head.r = p->head.g = p->head.b = dim ? 16 : 128;
    plat_set_semi_transparent(p, 1);
    p->x = x;
    p->y = y;
    // Icons lie side by side, 16 texels apart, in one strip of the page. The byte holds columns
    // for icons 0 to 15; icon 16 would wrap to the first.
    p->u = static_cast<uint8_t>(16 * icon);
    p->v = 216;
    p->clut = SMALL_ICON_CLUT;
    p->w = 16;
    p->h = 8;
    sys_commit_primitive(WINDOW_LAYER, sizeof(PrimSprite));
}

// Sets no draw mode, so the caller must have selected the texture page already. That lets a run of
// cells from one page share a single mode change. Columns and rows go from 0 to 31 before the
// texel byte wraps.
void sys_draw_cell_sprite8(int16_t x, int16_t y, uint8_t column, uint8_t row, uint16_t clut, uint8_t shade) {
    auto* p = at_cursor<PrimSprite8>();
    plat_init_sprite8(p);
    p->head.r = p->head.g = p->head.b = shade;
    p->x = x;
    p->y = y;
    p->u = static_cast<uint8_t>(8 * column);
    p->v = static_cast<uint8_t>(8 * row);
    p->clut = clut;
    sys_commit_primitive(WINDOW_LAYER, sizeof(PrimSprite8));
}

void sys_draw_exp_gauge(int16_t x, int16_t y, uint8_t record, uint8_t level, uint32_t experience) {
    // The gauge runs from the experience at which this level starts to that of the next one.
    const uint32_t low = sys_exp_for_level(record, level);
    const uint32_t high = sys_exp_for_level(record, level + 1);
    int64_t length = 0;
    if (high == SYS_NO_LEVEL && low != SYS_NO_LEVEL)
        length = GAUGE_LENGTH;  // the last level: there is no next one to measure against
    else if (high != low)
        length = (static_cast<int64_t>(experience) - low) * GAUGE_LENGTH / (static_cast<int64_t>(high) - low);
    auto* p = at_cursor<PrimFlatLine>();
    plat_init_flat_line(p);
    p->head.r = 128;
    p->head.g = p->head.b = 0;
    p->v[0] = {static_cast<float>(x), static_cast<float>(y), PRIM_DEFAULT_Z};
    p->v[1] = {static_cast<float>(x + length), static_cast<float>(y), PRIM_DEFAULT_Z};
    sys_commit_primitive(WINDOW_LAYER, sizeof(PrimFlatLine));
}

// ---------------------------------------------------------------------------------------------
// Frames

void sys_draw_menu_frame(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t colour) {
    sys_draw_window_box(x, y, w, h, BOX_SEMI, colour);
    // The border sits 2 pixels inside the box on each side, so its width and height shrink by 4.
    sys_draw_window_border(static_cast<int16_t>(x + 2), static_cast<int16_t>(y + 2), static_cast<int16_t>(w - 4),
                           static_cast<int16_t>(h - 4), false);
}

// Columns and rows count the repeated 8-pixel pieces, not the outer size. The top-left piece takes
// up 32 by 24 pixels before the repeats start, and the two pieces at the right of the title bar
// start at 8 * columns + 32 and + 48.
void sys_draw_titled_frame(int16_t x, int16_t y, uint8_t columns, uint8_t rows) {
    box(x + 3, y + 3, 8 * columns + 45, 8 * rows + 24);
    commit_draw_mode(0, plat_texture_page_word(0, 0, 832, 256));
    const int right = x + 8 * columns + 48, bottom = y + 8 * rows + 24;
    auto piece = [](int px, int py, uint8_t glyph) {
        sys_draw_frame_glyph(static_cast<int16_t>(px), static_cast<int16_t>(py), glyph, FRAME_SET_1);
    };
    piece(x, y, 0);
    for (int i = 0; i < columns; i++) piece(x + 32 + 8 * i, y, 1);
    piece(x + 8 * columns + 32, y, 2);
    piece(right, y, 3);
    // The bottom edge needs five more pieces than the title bar, because it also runs under the
    // wide top-left piece and piece 2. With 9 columns, 14 pieces start from x + 8 to x + 112 and
    // meet the corner at x + 120.
    for (int i = 0; i < columns + 5; i++) piece(x + 8 + 8 * i, bottom, 6);
    for (int j = 0; j < rows; j++) {
        piece(x, y + 24 + 8 * j, 4);
        piece(right, y + 24 + 8 * j, 8);
    }
    piece(x, bottom, 5);
    piece(right, bottom, 7);
}

void sys_draw_glyph_frame(int16_t x, int16_t y, uint8_t columns, uint8_t rows) {
    commit_draw_mode(0, plat_texture_page_word(0, 0, 896, 256));
    // Columns and rows count the inside only. The border adds one 8-pixel cell on each side, so 3
    // columns make a frame 40 pixels wide.
    const int right = x + 8 * (columns + 1), bottom = y + 8 * (rows + 1);
    auto piece = [](int px, int py, uint8_t glyph) {
        sys_draw_frame_glyph(static_cast<int16_t>(px), static_cast<int16_t>(py), glyph, 0);
    };
    piece(x, y, 40);
    piece(right, y, 42);
    piece(x, bottom, 45);
    piece(right, bottom, 47);
    // Starts at 1 because cell 0 is the corner. With 0 columns only the corners and the sides are
    // drawn.
    for (int i = 1; i <= columns; i++) {
        piece(x + 8 * i, y, 41);
        piece(x + 8 * i, bottom, 46);
    }
    for (int j = 1; j <= rows; j++) {
        piece(x, y + 8 * j, 43);
        piece(right, y + 8 * j, 44);
    }
}

// ---------------------------------------------------------------------------------------------
// Panels

void sys_draw_character_panel(int16_t x, int16_t y, uint8_t record, bool greyed) {
    if (record >= CHARACTER_RECORD_COUNT) return;
    // Not const, because the low-HP status bit is written back further down.
    CharacterRecord& r = g_character_records[record];
    const uint8_t k = greyed ? TEXT_GREYED : TEXT_NORMAL;
    box(x + 3, y + 3, 125, 48, greyed ? BOX_DIMMED : 0);
    // Greying wins over the blue face, so a greyed character with that status still gets the dark
    // tint.
    sys_draw_character_face(static_cast<int16_t>(x + 86), static_cast<int16_t>(y + 2), r.character_id,
                            greyed ? 1 : (r.status & STATUS_BLUE_FACE) ? 2 : 0);
    text(x + 20, y + 3, k, 5, sys_checked_text(TextSource::RECORD_NAME, record, r.name));
    ascii_small(x + 22, y + 23, k, "%3ld", r.level);

    int label = -1;
    // With both conditions set, the two labels take turns of 32 frames each.
    if ((r.status & STATUS_BLUE_FACE) && (r.status & STATUS_CONDITION_2))
        label = (g_frame_counter & 0x20) ? PANEL_LABEL_CONDITION_20 : PANEL_LABEL_CONDITION_80;
    else if (r.status & STATUS_BLUE_FACE) label = PANEL_LABEL_CONDITION_80;
    else if (r.status & STATUS_CONDITION_2) label = PANEL_LABEL_CONDITION_20;
    // The small text uses attribute 1 where the rest of the panel uses 0; a greyed panel keeps its
    // grey.
    if (label >= 0)
        sys_draw_small_text(static_cast<uint16_t>(x + 46), static_cast<uint16_t>(y + 23), k == 0 ? 1 : k, 16,
                            sys_panel_label(label));

    // The low-HP bit follows HP here, since every screen that shows HP draws this panel.
    if (r.hp < r.current.max_hp / 4) r.status |= CHAR_STATUS_LOW_HP;
    else r.status &= static_cast<uint16_t>(~CHAR_STATUS_LOW_HP);

    // Tested in order of urgency: 0 or 1 HP is highlighted even if the low-HP bit is set too. The
    // bit must have been updated just before this. With 100 maximum HP the warning starts at 24,
    // as 25 is not below a quarter.
    const uint8_t hp_colour = greyed ? TEXT_GREYED
                              : r.hp < 2 ? TEXT_HIGHLIGHT
                              : (r.status & CHAR_STATUS_LOW_HP) ? TEXT_WARNING
                                                                 : TEXT_NORMAL;
    // The current and maximum values are printed at the same position, each with blanks where the
    // other stands, so that they can have different colours. Both strings must keep the same width
    // and the slash in the same column.
    ascii_small(x + 22, y + 31, hp_colour, "%3ld/   ", r.hp);
    ascii_small(x + 22, y + 31, greyed ? TEXT_GREYED : r.knockout_count ? TEXT_WARNING : TEXT_NORMAL, "   /%3ld",
                r.current.max_hp);
    // AP has no status bit, so the quarter is worked out here. With a maximum below 4 the quarter
    // rounds down to 0 and the warning colour does not appear.
    const uint8_t ap_colour = greyed ? TEXT_GREYED
                              : r.ap == 0 ? TEXT_HIGHLIGHT
                              : r.ap < r.current.max_ap / 4 ? TEXT_WARNING
                                                            : TEXT_NORMAL;
    ascii_small(x + 22, y + 39, ap_colour, "%3ld/   ", r.ap);
    ascii_small(x + 22, y + 39, greyed ? TEXT_GREYED : TEXT_NORMAL, "   /%3ld", r.current.max_ap);
    sys_draw_exp_gauge(static_cast<int16_t>(x + 20), static_cast<int16_t>(y + 18), record, r.level, r.experience);
}

void sys_draw_stats_panel(int16_t x, int16_t y, uint8_t record) {
    const CharacterRecord* r = record_at(record);
    if (!r) return;
    box(x + 5, y + 3, 148, 45);
    // Filled column by column: stat 1 above stat 2 on the left, then stat 4 above stat 3 on the
    // right.
    const int labels[4] = {PANEL_LABEL_STAT_1, PANEL_LABEL_STAT_2, PANEL_LABEL_STAT_4, PANEL_LABEL_STAT_3};
    for (int i = 0; i < 4; i++) {
        const int col = i / 2, row = i % 2;
        text(x + 11 + 72 * col, y + 8 + 13 * row, 0, 16, sys_panel_label(labels[i]));
        ascii_small(x + 48 + 72 * col, y + 10 + 13 * row, 0, "%3ld", stat_value(*r, labels[i]));
    }
    // A teacher of 255 means none, and the line is left out.
    if (r->teacher != 255) {
        // Name string 0 must be set before system text 52 is drawn. The name is a system text as
        // well: teacher 3 uses text 276.
        sys_set_name_string(0, 8, sys_system_text(static_cast<uint16_t>(273 + r->teacher)));
        text(x + 11, y + 34, 0, 100, sys_system_text(52));
    }
}

void sys_draw_equipment_panel(int16_t x, int16_t y, uint8_t record) {
    const CharacterRecord* r = record_at(record);
    if (!r) return;
    sys_draw_titled_frame(x, y, 9, 10);
    sys_draw_ascii_large(static_cast<int16_t>(x + 38), static_cast<int16_t>(y + 7), 0, "EQUIP");
    sys_draw_large_icon(0, static_cast<int16_t>(x + 7), static_cast<int16_t>(y + 5), 16, 16, 128);
    for (int slot = 0; slot < 6; slot++) {
        const int row_y = y + 30 + 13 * slot;
        // The icon is drawn for an empty slot too, so the six rows stay in place and only the name
        // is missing.
        sys_draw_item_icon(static_cast<int16_t>(x + 8), static_cast<int16_t>(row_y), k_slot_icons[slot], false);
        const uint8_t* name = worn_name(*r, slot);
        if (name) text(x + 20, row_y, 0, 16, name);
    }
}

void sys_draw_experience_panel(int16_t x, int16_t y, uint8_t record, uint8_t next) {
    const CharacterRecord* r = record_at(record);
    if (!r) return;
    box(x + 3, y + 3, 101, 37);
    if (next == 0) sys_draw_ascii_large(static_cast<int16_t>(x + 36), static_cast<int16_t>(y + 7), 0, "EXP");
    else sys_draw_ascii_large(static_cast<int16_t>(x + 30), static_cast<int16_t>(y + 7), 0, "NEXT");
    // NEXT shows the total experience at which the next level starts, not the amount still to be
    // earned.
    const uint32_t value = next == 0 ? r->experience : sys_exp_for_level(record, r->level + 1);
    // The eight dashes fill the same width as the %8ld of the number.
    if (value == EXP_NONE) sys_draw_ascii_large(static_cast<int16_t>(x + 5), static_cast<int16_t>(y + 26), 0, "--------");
    else ascii_large(x + 5, y + 26, 0, "%8ld", static_cast<long>(value));
}

void sys_draw_money_panel(int16_t x, int16_t y, uint8_t, uint32_t amount) {
    box(x + 3, y + 3, 101, 16);
    ascii_large(x + 4, y + 4, 0, "%7ld", static_cast<long>(amount));
    text(x + 88, y + 4, 0, 16, sys_panel_label(PANEL_LABEL_CURRENCY));
}

void sys_draw_play_time_panel(int16_t x, int16_t y) {
    box(x + 3, y + 3, 85, 16);
    ascii_large(x + 28, y + 4, 0, "%02ld", g_play_time[0]);
    ascii_large(x + 60, y + 4, 0, "%02ld", g_play_time[1]);
    // The colon blinks once a second: shown for the first half of the frames.
    if (g_play_time[3] < 15) {
        sys_draw_small_text(static_cast<uint16_t>(x + 52), static_cast<uint16_t>(y + 5), 0, 1, k_dot_text);
        sys_draw_small_text(static_cast<uint16_t>(x + 52), static_cast<uint16_t>(y + 9), 0, 1, k_dot_text);
    }
}

// Call once per frame until it answers true. The result is then in g_subscreen_choice, 1 for yes
// and 0 for no. The starting choice is not set here, so whatever that variable holds at the first
// call is what the cursor points to.
bool sys_run_confirm_choice() {
    text(28, 22, 0, 100, sys_system_text(15));
    // Choice 0 puts the cursor at x = 254 and choice 1 at x = 218, so yes stands to the left of
    // no.
    sys_draw_menu_cursor(static_cast<int16_t>(254 - 36 * g_subscreen_choice), 24);
    const uint16_t pressed = g_pad1.pressed;
    // Tested before confirm, so cancel wins if both are pressed in one frame. It also resets the
    // choice to 0, so a caller reads a plain no without a separate cancel result.
    if (pressed & g_button_map[BUTTON_CANCEL]) {
        sys_play_sound_effect(SOUND_NO);
        g_subscreen_choice = 0;
        return true;
    }
    if (pressed & g_button_map[BUTTON_CONFIRM]) {
        sys_play_sound_effect(g_subscreen_choice == 0 ? SOUND_NO : SOUND_YES);
        return true;
    }
    // With only two options either direction simply swaps them, and pressing both at once swaps
    // once.
    if (pressed & (PAD_LEFT | PAD_RIGHT)) {
        sys_play_sound_effect(SOUND_MOVE);
        g_subscreen_choice = g_subscreen_choice ? 0 : 1;
    }
    return false;
}

void sys_draw_button_row(int16_t x, int16_t y, uint8_t row, uint8_t cursor) {
    if (row >= BUTTON_ROW_COUNT) return;
    const ButtonRow& b = g_button_rows[row];
    // The count comes from the table, so it is limited to the four labels drawn for a row.
    const int count = b.count < 4 ? b.count : 4;
    for (int i = 0; i < count; i++) {
        const uint8_t label = b.labels[i];
        const int bx = x + 48 * i;
        // Drawn before the label is checked, so a label number past the table leaves an empty
        // button and the others keep their places.
        box(bx, y, 45, 20);
        if (label >= BUTTON_LABEL_COUNT) continue;
        uint8_t attribute = TEXT_NORMAL;
        // A cursor at or past the count, such as 255, means that no button is selected, and none
        // is greyed for that reason. With three buttons and cursor 1, buttons 0 and 2 are greyed.
        // A label whose condition fails stays grey even under the cursor.
        if ((cursor < count && i != cursor) || button_greyed(label)) attribute = TEXT_GREYED;
        const uint8_t* name = sys_button_label(label);
        // Centres the name around pixel 22 of the 45-pixel button by moving left 6 pixels per
        // character: a two-character name starts at bx + 10.
        text(bx + 22 - 6 * sys_count_text_chars(name), y + 3, attribute, 16, name);
    }
}

void sys_draw_save_slot_panel(uint8_t slot, int16_t x, int16_t y, const SaveSlotSummary* summary) {
    box(x + 8, y, 200, 48);
    // The slot number is printed in hexadecimal to stay one character wide: slot 10 shows as A.
    ascii_small(x + 9, y + 5, 0, "%lX", slot);
    // A null summary means the slot is empty; the frame and number are drawn, then only the label.
    if (!summary) {
        text(x + 19, y + 2, 0, 16, sys_panel_label(PANEL_LABEL_EMPTY_SLOT));
        return;
    }
    // Ids come from a save file: one past the face pictures draws no face.
    for (int i = 0; i < 3; i++)
        if (summary->member_ids[i] < FACE_PICTURE_COUNT)
            sys_draw_character_face(static_cast<int16_t>(x + 86 + 41 * i), static_cast<int16_t>(y + 2),
                                    summary->member_ids[i], 0);
    // The save summary keeps the name in two parts, which are joined here. The zeroed extra byte
    // ends the text even when the name fills its whole length, and the buffer size is passed on to
    // the text call as well.
    uint8_t name[CHARACTER_NAME_SIZE + 1] = {};
    std::memcpy(name, summary->leader_name, sizeof summary->leader_name);
    std::memcpy(name + sizeof summary->leader_name, summary->leader_name_tail, sizeof summary->leader_name_tail);
    sys_draw_text(static_cast<uint16_t>(x + 19), static_cast<uint16_t>(y + 2), 0, 5, name, sizeof name);
    ascii_small(x + 31, y + 24, 0, "%2ld", summary->level);
    char buffer[16];
    // The blank between the two numbers leaves room for the colon, which the second string puts in
    // the same column.
    std::snprintf(buffer, sizeof buffer, "%02d %02d", summary->play_time[0], summary->play_time[1]);
    sys_draw_ascii_small(static_cast<int16_t>(x + 39), static_cast<int16_t>(y + 37), 0, buffer);
    sys_draw_ascii_small(static_cast<int16_t>(x + 39), static_cast<int16_t>(y + 37), 0, "  :");
    // The summary's level and experience are record 0's, so its level table measures them.
    sys_draw_exp_gauge(static_cast<int16_t>(x + 20), static_cast<int16_t>(y + 18), 0, summary->level,
                       summary->experience);
    if (summary->flag_146) {
        // The faces and text above may have selected other texture pages, so the page of the frame
        // glyphs is set again before the mark is drawn.
        commit_draw_mode(0, plat_texture_page_word(0, 0, 896, 256));
        sys_draw_frame_glyph(static_cast<int16_t>(x + 50), static_cast<int16_t>(y + 22), SAVE_FLAG_GLYPH, 0);
    }
}

// Uses the box and number position of the normal slot panel, so a damaged slot lines up with the
// others in the list. It takes no summary, so nothing from the save is shown.
void sys_draw_damaged_save_slot_panel(uint8_t slot, int16_t x, int16_t y) {
    box(x + 8, y, 200, 48);
    ascii_small(x + 9, y + 5, 0, "%lX", slot);
    sys_draw_ascii_large(static_cast<int16_t>(x + 19), static_cast<int16_t>(y + 4), TEXT_WARNING, "DAMAGED");
}

// ---------------------------------------------------------------------------------------------
// Equipment previews

namespace {

constexpr uint16_t MARKER_PAGE = 15;
constexpr uint8_t MARKER_ROW = 28;

// The marker beside a previewed value, by its change code.
uint8_t marker_column(uint8_t code) { return code == 4 ? 17 : code == 1 ? 18 : 19; }

// An empty slot passes a null name and still shows its icon.
void draw_worn_row(int x, int y, int slot, const uint8_t* name, uint8_t colour) {
    sys_draw_item_icon(static_cast<int16_t>(x + 8), static_cast<int16_t>(y), k_slot_icons[slot], false);
    if (name) text(x + 20, y, colour, 16, name);
}

}  // namespace

void sys_draw_equip_compare_panel(uint8_t record, int16_t x, int16_t y, const uint8_t* ids, uint8_t no_preview,
                                  MenuWindow* window) {
    const CharacterRecord* r = record_at(record);
    if (!r) return;
    box(x + 4, y + 4, 120, 163);
    text(x + 32, y + 7, 0, 5, sys_checked_text(TextSource::RECORD_NAME, record, r->name));
    uint8_t codes[4] = {};
    uint16_t values[4] = {};
    // Without a candidate set of ids, or with no_preview set, the panel shows only the current
    // stats and leaves out markers and new values.
    const bool preview = !no_preview && ids;
    if (preview) sys_preview_equipment(record, ids, codes, values);
    for (int k = 0; k < 4; k++) {
        // Labels and values in the order of stats 1, 2, 4, 3, as the preview reports them.
        const int row_y = y + 28 + 13 * k;
        // The row number serves as label, stat selector and preview index at once. This works only
        // while the label numbers 0 to 3 keep the preview's order.
        text(x + 5, y + 26 + 13 * k, 0, 16, sys_panel_label(k));
        ascii_small(x + 49, row_y, 0, "%3ld", stat_value(*r, k));
        if (!preview) continue;
        commit_draw_mode(0, MARKER_PAGE);
        // The change code picks three things: the marker's column, the low bits of its colour
        // table and the palette of the new value below. Marker and number therefore match in
        // colour.
        sys_draw_cell_sprite8(static_cast<int16_t>(x + 81), static_cast<int16_t>(row_y), marker_column(codes[k]),
                              MARKER_ROW, static_cast<uint16_t>(0x7800 | codes[k]), 128);
        ascii_small(x + 89, row_y, codes[k], "%3ld", values[k]);
    }
    // Without a window both values are 255, which matches no slot, so no row is lifted.
    const uint8_t cursor = window ? window->bytes[MW_LIST_CURSOR] : 255;
    const uint8_t mark = window ? window->bytes[MW_LIST_MARK] : 255;
    for (int slot = 0; slot < 6; slot++) {
        const int row_y = y + 85 + 13 * slot;
        const uint8_t* name = worn_name(*r, slot);
        if (slot == cursor || slot == mark) {
            // Lifted above a grey copy of itself.
            draw_worn_row(x, row_y, slot, name, TEXT_GREYED);
            // Drawn after the grey copy, 2 pixels higher. If cursor and mark are on the same slot,
            // the cursor's highlight is used.
            draw_worn_row(x, row_y - 2, slot, name, slot == cursor ? TEXT_HIGHLIGHT : TEXT_NORMAL);
        } else {
            draw_worn_row(x, row_y, slot, name, TEXT_NORMAL);
        }
    }
}

void sys_draw_equip_candidate_panel(int16_t x, int16_t y, uint8_t record, uint8_t icon_kind, uint8_t id) {
    const CharacterRecord* r = record_at(record);
    if (!r) return;
    int slot, category;
    if (icon_kind == 1) {
        slot = 0;
        category = 1;
    } else if (icon_kind >= 2 && icon_kind <= 4) {
        slot = 1;
        category = 2;
    } else {
        slot = 4;  // the first accessory slot
        category = 3;
    }
    // One check decides the whole look: an item the character may not equip gives a dimmed box, a
    // dark face and the current stats in grey.
    const bool allowed = sys_item_allowed(ITEM_CHECK_EQUIP, record, static_cast<uint8_t>(category), id);
    box(x + 3, y + 3, 108, 48, allowed ? 0 : BOX_DIMMED);
    // Stats 1, 2 and 3: entries 0, 1 and 3 of the preview's order 1, 2, 4, 3.
    const int labels[3] = {PANEL_LABEL_STAT_1, PANEL_LABEL_STAT_2, PANEL_LABEL_STAT_3};
    uint8_t codes[4] = {};
    uint16_t values[4] = {};
    // Skipped for a forbidden item. The arrays then stay zero, and the loop below does not read
    // them.
    if (allowed) sys_preview_equip_change(record, slot, id, codes, values);
    for (int k = 0; k < 3; k++) {
        // The label number is also the index into the preview arrays, so stat 3 reads entry 3 and
        // entry 2 is passed over.
        const int entry = labels[k];
        const uint16_t value = allowed ? values[entry] : stat_value(*r, entry);
        ascii_small(x + 44, y + 8 + 15 * k, allowed ? codes[entry] : uint8_t{TEXT_GREYED}, "%3ld", value);
        text(x + 5, y + 6 + 15 * k, 0, 16, sys_panel_label(entry));
    }
    sys_draw_character_face(static_cast<int16_t>(x + 70), static_cast<int16_t>(y + 2), r->character_id,
                            allowed ? 0 : 1);
}

// ---------------------------------------------------------------------------------------------
// Formation panel and menu background

namespace {

constexpr uint8_t MARK_ROW = 30;
constexpr uint16_t MARK_CLUT = 0x7800;
// The triangle's corners before the turn; x is doubled after it.
const int k_turn_marker[3][2] = {{0, -12}, {-4, 12}, {4, 12}};

// A point turned about the vertical axis: its x across the screen and its depth (away > 0).
struct Turned {
    int x;
    int z;
};

// Sine and cosine are fixed-point numbers with 4096 as 1.0, hence the shift by 12. A point at 4
// stays at x 4, depth 0 when the cosine is 4096; with a sine of 4096 it moves to x 0, depth -4,
// which is nearer.
Turned turn(int px, int32_t sine, int32_t cosine) {
    return Turned{(px * cosine) >> 12, -((px * sine) >> 12)};
}

// Nearer corners are lighter: 16 levels a pixel of depth around the normal 128.
uint8_t depth_shade(int z) {
    // A depth of -4 gives 192 and a depth of 4 gives 64. The limits are applied before the cast,
    // as a value such as 256 would wrap to black.
    const int shade = 128 - 16 * z;
    return static_cast<uint8_t>(shade < 0 ? 0 : shade > 255 ? 255 : shade);
}

// Formation 0 has one member, 1 to 3 have two and later ones have three. Only that many spots of
// the record are used.
int formation_members(uint8_t formation) { return formation == 0 ? 1 : formation <= 3 ? 2 : 3; }

}  // namespace

void sys_draw_party_formation_panel(int16_t x, int16_t y, uint8_t formation, uint8_t highlight, int16_t angle) {
    if (formation >= FORMATION_COUNT) return;
    const FormationRecord& f = g_formations[formation];
    box(x + 3, y + 3, 69, 48);
    // The record's name field may be full and have no end mark, so it is copied into a buffer with
    // one more zero byte.
    uint8_t name[sizeof f.name + 1] = {};
    std::memcpy(name, f.name, sizeof f.name);
    sys_draw_small_text(static_cast<uint16_t>(x + 22), static_cast<uint16_t>(y + 40), 0, 16,
                        sys_checked_table_text(FORMATION_TABLE_FILE, formation, name));

    const int32_t sine = plat_geo_sin(angle), cosine = plat_geo_cos(angle);
    VertCXYZ c[3];
    for (int i = 0; i < 3; i++) {
        // Only x is turned while the height stays fixed, so the marker seems to spin about an
        // upright axis. Doubling x makes it 16 pixels wide when seen from the front.
        const Turned p = turn(k_turn_marker[i][0], sine, cosine);
        const uint8_t shade = depth_shade(p.z);
        c[i] = {shade, shade, shade, 0, static_cast<float>(x + 38 + 2 * p.x),
                static_cast<float>(y + 23 + k_turn_marker[i][1]), PRIM_DEFAULT_Z};
    }
    auto* t = at_cursor<PrimGouraudTriangle>();
    plat_init_gouraud_triangle(t);
    // This packet keeps the first corner's colour in its head and only the position in v0, while
    // the other two corners are stored with their own colours.
    t->head.r = t->head.g = t->head.b = c[0].r;
    t->v0 = {c[0].x, c[0].y, c[0].z};
    t->v1 = c[1];
    t->v2 = c[2];
    sys_commit_primitive(WINDOW_LAYER, sizeof(PrimGouraudTriangle));

    // Marks farther away are drawn first, so nearer ones cover them.
    const int count = formation_members(formation);
    // The members' indices are sorted instead of the spots, because the index also selects the
    // mark's picture and its highlight bit.
    int order[3] = {0, 1, 2};
    int depth[3];
    // Has the sign of the depth from turn but is not shifted down, so spots less than a pixel
    // apart in depth still sort correctly.
    for (int m = 0; m < count; m++) depth[m] = -f.spots[m][0] * sine;
    // Stable, so spots of equal depth keep member order. When the sine is 0 this holds for the
    // whole group, and overlapping marks do not flicker.
    std::stable_sort(order, order + count, [&](int a, int b) { return depth[a] > depth[b]; });
    commit_draw_mode(0, MARKER_PAGE);
    for (int i = 0; i < count; i++) {
        const int m = order[i];
        const Turned p = turn(f.spots[m][0], sine, cosine);
        // Bit m of highlight makes member m pulse; several bits may be set at once.
        const uint8_t shade = (highlight >> m) & 1 ? pulse_level() : 128;
        sys_draw_cell_sprite8(static_cast<int16_t>(x + 35 + p.x), static_cast<int16_t>(y + 15 + f.spots[m][1]),
                              static_cast<uint8_t>(3 + m), MARK_ROW, MARK_CLUT, shade);
    }
}

void sys_draw_menu_background(uint8_t setting) {
    if (setting >= MENU_BACKGROUND_COUNT) return;
    // Colour tables by setting.
    static const uint16_t k_background_clut_x[MENU_BACKGROUND_COUNT] = {48, 80, 64, 96};
    const MenuBackgroundSetting& s = g_menu_backgrounds[setting];
    if (s.count == 0) return;  // not loaded
    const uint16_t clut = plat_clut_word(k_background_clut_x[setting], 482);
    commit_draw_mode(0, plat_texture_page_word(0, 0, 832, 256));
    // Ten columns of 32 pixels cover a width of 320. The cell counter starts again in each column,
    // so the pattern lines up across them.
    for (int column = 0; column < 10; column++) {
        int k = 0;
        // Stacks the cells in turn until 240 lines are covered; the last may run past the bottom.
        // With heights 64 and 32 the cells start at 0, 64, 96, 160 and 192.
        for (int cy = 0; cy < 240; k++) {
            const MenuBackgroundCell& c = s.cells[k % s.count];
            auto* p = at_cursor<PrimSprite>();
            plat_init_sprite(p);
            p->head.r = p->head.g = p->head.b = 128;
            p->x = static_cast<float>(32 * column);
            p->y = static_cast<float>(cy);
            p->u = c.u;
            p->v = c.v;
            p->clut = clut;
            p->w = c.w;
            p->h = c.h;
            sys_commit_primitive(WINDOW_LAYER, sizeof(PrimSprite));
            cy += c.h ? c.h : 240;  // a table that was not checked still ends the column
        }
    }
}

// ---------------------------------------------------------------------------------------------
// List windows

namespace {

// Key items have two more frame pieces above the list.
const FrameLayoutEntry k_key_item_pieces[] = {{1, 0, 50}, {18, 0, 51}, {0, 0, FRAME_LAYOUT_END}};

// A layout without its end mark (the table not loaded) draws nothing.
const FrameLayoutEntry* frame(int n) {
    // Static because a pointer to it is returned and must stay valid after the call.
    static const FrameLayoutEntry empty[1] = {{0, 0, FRAME_LAYOUT_END}};
    return layout_ended(g_panel_frames[n]) ? g_panel_frames[n].entries : empty;
}

// Inventory categories of the six equipment slots.
uint8_t slot_category(uint8_t slot) { return slot == 0 ? 1 : slot <= 3 ? 2 : 3; }

}  // namespace

// A number outside the table falls back to layout 0, so callers do not get null.
const FrameLayoutEntry* sys_panel_frame(int n) { return n >= 0 && n < PANEL_FRAME_COUNT ? frame(n) : frame(0); }

void sys_draw_inventory_window(MenuWindow* window) {
    MenuWindow& w = *window;
    // The window's bytes hold, in order, the check kind, grey flag, category, first visible row,
    // cursor and mark. A category above 4 is treated as 0 before it is used for the lookups below.
    const uint8_t category = w.bytes[2] <= 4 ? w.bytes[2] : 0;
    ItemListView v{};
    v.x = w.x;
    v.y = w.y;
    v.category = category;
    v.ids = sys_inventory_ids(category);
    v.counts = sys_inventory_counts(category);
    // The capacity must agree with the arrays being read: category 4 has 32 entries, the others
    // 128.
    v.capacity = category == 4 ? 32 : 128;
    v.used = sys_count_inventory_entries(category);
    // Passed by address, as are flash and scroll below, so that the list's position and animation
    // live in the window and carry over to the next frame.
    v.first = &w.bytes[3];
    v.cursor = w.bytes[4];
    v.mark = w.bytes[5];
    v.greyed = w.bytes[1] != 0;
    v.check_kind = w.bytes[0];
    v.record = sys_record_of_party_position(g_subscreen_member);
    v.title = sys_panel_title(category);
    for (int i = 0; i < 2; i++) {
        v.left[i] = frame(PANEL_FRAME_INVENTORY_LEFT + i);
        v.right[i] = frame(PANEL_FRAME_INVENTORY_RIGHT + i);
    }
    v.flash = &w.word[0];
    v.scroll = &w.word[1];
    sys_draw_item_list(v);
    if (category == 4) sys_draw_frame_layout(w.x, w.y, k_key_item_pieces, FRAME_SET_1);
}

// Packs the wearable entries to the front in inventory order and returns how many there are. Both
// output arrays must have room for 128 entries, since they are filled to the end.
int sys_gather_equip_candidates(uint8_t slot, uint8_t record, uint8_t ids_out[128], uint8_t counts_out[128]) {
    const uint8_t category = slot_category(slot);
    const uint8_t* ids = sys_inventory_ids(category);
    const uint8_t* counts = sys_inventory_counts(category);
    int found = 0;
    for (int e = 0; e < 128; e++) {
        const uint8_t id = ids[e];
        if (id == 0 || !sys_item_allowed(ITEM_CHECK_EQUIP, record, category, id)) continue;
        // The armour category mixes three kinds, told apart by icon: slot 1 takes icon 2, slot 2
        // icon 3 and slot 3 icon 4. Weapons and accessories need no such test.
        if (category == 2 && sys_item_icon(category, id) != slot + 1) continue;
        ids_out[found] = id;
        counts_out[found] = counts[e];
        found++;
    }
    // Clears the rest so that a cursor beyond the last candidate reads id 0, meaning no item.
    for (int e = found; e < 128; e++) ids_out[e] = counts_out[e] = 0;
    return found;
}

void sys_draw_equip_choice_window(MenuWindow* window) {
    MenuWindow& w = *window;
    const uint8_t slot = w.bytes[1];
    const uint8_t category = slot_category(slot);
    // Written back for the window, like bytes[5] below; both are results of this call, not
    // settings.
    w.bytes[0] = category;
    const uint8_t record = sys_record_of_party_position(w.bytes[4]);
    // Gathered again at each draw, so the list follows inventory changes. The view points into
    // these local arrays and must not be kept after sys_draw_item_list returns.
    uint8_t found_ids[128];
    uint8_t found_counts[128];
    const int found = sys_gather_equip_candidates(slot, record, found_ids, found_counts);
    const uint8_t cursor = w.bytes[3];
    // The id under the cursor. With two candidates and the cursor on row 5 it is 0, as it is for a
    // cursor of 128 or more.
    w.bytes[5] = cursor < 128 ? found_ids[cursor] : 0;
    ItemListView v{};
    v.x = w.x;
    v.y = w.y;
    v.category = category;
    v.ids = found_ids;
    v.counts = found_counts;
    v.capacity = 128;
    v.used = found;
    v.first = &w.bytes[2];
    v.scroll = &w.word[0];
    v.cursor = cursor;
    // 255 matches none of the 128 rows, so nothing is marked.
    v.mark = 255;
    v.check_kind = ITEM_CHECK_ANY;  // every entry gathered is wearable
    v.record = record;
    v.title = sys_panel_title(category);
    // Both frame variants are the same here, so the frame looks alike whichever one the list
    // picks.
    v.left[0] = v.left[1] = frame(PANEL_FRAME_INVENTORY_LEFT);
    v.right[0] = v.right[1] = frame(PANEL_FRAME_INVENTORY_RIGHT);
    sys_draw_item_list(v);
}

void sys_draw_ability_window(MenuWindow* window) {
    MenuWindow& w = *window;
    const int x = w.x, y = w.y;
    const uint8_t kind = w.bytes[3];
    box(x + 3, y + 3, 154, 160);
    const uint8_t* list = sys_member_ability_list(w.bytes[2], kind, false);  // null for a bad kind
    const uint8_t member = g_subscreen_member;
    const uint8_t record = sys_record_of_party_position(member);
    // A null list skips the rows but still leaves the box and the frame pieces.
    for (int row = 0; list && row < 10; row++) {
        const uint8_t id = list[row];
        // An empty entry leaves a gap rather than closing up, so the cursor's row number stays the
        // index into the list.
        if (id == 0) continue;
        const bool greyed = !sys_ability_usable(w.bytes[0], member, id);
        const bool cursor = row == w.bytes[4];
        const bool raised = cursor || row == w.bytes[5];
        // The cursor's highlight goes before the grey, so an ability that cannot be used is still
        // visible as selected.
        const uint8_t colour = cursor ? TEXT_HIGHLIGHT : greyed ? TEXT_GREYED : TEXT_NORMAL;
        const uint8_t icon = sys_ability_icon(sys_ability_level(id));
        const uint8_t* name = sys_checked_ability_name(id);
        const uint8_t cost = sys_ability_cost(record, id, false);
        const int row_y = y + 26 + 13 * row;
        // A raised row keeps a grey copy in its place, as in the item lists.
        if (raised && !greyed)
            sys_draw_ability_line(static_cast<int16_t>(x + 7), static_cast<int16_t>(row_y), TEXT_GREYED, icon, name,
                                  cost, greyed);
        // A greyed row under the cursor or mark is lifted by 2 pixels as well, just without the
        // copy beneath it.
        sys_draw_ability_line(static_cast<int16_t>(x + 7), static_cast<int16_t>(row_y - (raised ? 2 : 0)), colour,
                              icon, name, cost, greyed);
    }
    if (kind < 4) {
        const uint8_t* title = sys_panel_title(PANEL_TITLE_ABILITY + kind);
        // Centres the title in a field of 13 characters: each one missing moves the start right by
        // 6 pixels, so 5 characters start at x + 48.
        text(x + 6 * (13 - sys_count_name_chars(title)), y + 7, 0, 16, title);
    }
    // The low bits select the frame variant, bit 1 for the left side and bit 0 for the right, and
    // the high four bits count the frames left.
    uint8_t& flash = w.bytes[1];
    sys_draw_frame_layout(w.x, w.y, frame(PANEL_FRAME_ABILITY_LEFT + ((flash >> 1) & 1)), FRAME_SET_1);
    sys_draw_frame_layout(w.x, w.y, frame(PANEL_FRAME_ABILITY_RIGHT + (flash & 1)), FRAME_SET_1);
    // Counted down after drawing: 0x32 is drawn as 0x32, 0x22, 0x12 and 0x02, four frames with the
    // left variant, then becomes 0. Clearing the whole byte at the end also resets the variant
    // bits.
    flash = (flash & 0xF0) ? static_cast<uint8_t>(flash - 16) : 0;
    sys_draw_frame_layout(w.x, w.y, frame(PANEL_FRAME_ABILITY_EDGES), FRAME_SET_1);
}
