// The type-7 windows of the NOTE service and the teacher overview: the shared ability list, a
// character's fourth ability list, the teacher list with its pupils, and the item-88 counter.
#include <cstdio>

#include "battle/rules/ability_record.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "core/ui/panel_painters.h"
#include "core/ui/text.h"
#include "core/ui/window_toolkit.h"
#include "core/ui/text_report.h"
#include "menus/apprentice/teachers.h"
#include "menus/menu_helpers.h"
#include "menus/menu_labels.h"
#include "menus/services/service_windows.h"

namespace {

constexpr int ROW_HEIGHT = 13;
constexpr int NOTE_ENTRIES = INVENTORY_ENTRIES;  // 128
constexpr int SKILL_SLOTS = ABILITY_LIST_SIZE;
constexpr int NOTE_LIST_KIND = 3;  // the character's list that trades with the shared one
constexpr uint8_t SHARED_LIST = 255;
constexpr uint16_t TEXT_TEACHER_NAMES = 273;  // + teacher
constexpr uint8_t ICON_NOT_COMPLETE = 6;
constexpr uint8_t NOTE_ITEM = 88;
constexpr uint8_t NO_ROW = 255;

int16_t i16(int v) { return static_cast<int16_t>(v); }
uint16_t u16(int v) { return static_cast<uint16_t>(v); }

void box(int x, int y, int w, int h) { sys_draw_window_box(i16(x), i16(y), i16(w), i16(h), 0, g_window_colour); }

// A title centred over a box `width` pixels wide that starts 3 pixels in.
void centred_title(int x, int y, int width, const uint8_t* title) {
    // Half the box less 6 pixels per character: a 5-character title in a box 113 wide starts at x
    // + 3 + 56 - 30 = x + 29.
    sys_draw_text(u16(x + 3 + width / 2 - 6 * sys_count_name_chars(title)), u16(y), TEXT_NORMAL, 16, title);
}

// A list row that is raised keeps a grey copy in its place, two pixels below.
template <typename Draw>
void list_row(int y, bool raised, Draw draw) {
    // The grey copy is drawn first so that the raised row covers it where they overlap.
    if (raised) {
        draw(y, TEXT_GREYED);
        draw(y - 2, TEXT_NORMAL);
    } else {
        draw(y, TEXT_NORMAL);
    }
}

void ability_row(int x, int y, uint8_t id, uint8_t cost, bool raised, bool marked) {
    const uint8_t icon = sys_ability_icon(sys_ability_level(id));
    const uint8_t* name = sys_checked_ability_name(id);
    list_row(y, raised, [&](int ry, uint8_t colour) {
        // The highlight replaces the normal colour alone, so the grey copy under a marked row
        // stays grey.
        const uint8_t c = colour == TEXT_NORMAL && marked ? static_cast<uint8_t>(TEXT_HIGHLIGHT) : colour;
        sys_draw_ability_line(i16(x), i16(ry), c, icon, name, cost, false);
    });
}

// The met teachers in teacher order, then 255.
int met_teachers(uint8_t out[TEACHER_COUNT]) {
    int n = 0;
    // The result is packed: with teachers 2 and 5 met, out begins 2, 5 and the rest is 255.
    for (uint8_t t = 0; t < TEACHER_COUNT; ++t)
        if (sys_test_flag(g_teachers_met, t)) out[n++] = t;
    for (int i = n; i < TEACHER_COUNT; ++i) out[i] = NO_ROW;
    return n;
}

}  // namespace

// Draws in layers: box, rows, margin strips, then texts, frames and scroll bar. Anything moved
// ahead of the strips can be covered by them. SW_P3 and SW_P4 hold entry numbers, not screen rows,
// so a raised row keeps its mark while the list scrolls. The SW_P4 entry is also highlighted.
void menu_draw_note_list(MenuWindow* w) {
    const int x = w->x, y = w->y;
    box(x + 3, y + 3, 153, 154);
    // Both bytes go in by address so the helper can update them; the scroll bar at the end reads
    // SW_P2 after this call.
    const ListScrollStep step = menu_step_list_scroll(&w->bytes[SW_P2], &w->bytes[SW_P5]);
    for (int r = 0; r < LIST_ROWS_SHOWN + step.extra; ++r) {
        const int e = step.first + r;
        // Empty entries leave a blank row instead of closing up, so a row's place always matches
        // its entry number. The range test comes first because the extra rows can run past the
        // last entry.
        if (e >= NOTE_ENTRIES || g_note_list[e] == 0) continue;
        const uint8_t id = g_note_list[e];
        // The cost is the one in the ability's own record. The skill slots ask for the cost for a
        // particular character instead.
        ability_row(x + 7, y + 26 + step.offset + ROW_HEIGHT * r, id, btl_ability_record(id)->ap_cost,
                    e == w->bytes[SW_P3] || e == w->bytes[SW_P4], e == w->bytes[SW_P4]);
    }
    // The margins hide the rows sliding in and out.
    box(x + 3, y + 3, 153, 20);
    box(x + 3, y + 146, 153, 8);
    static const char k_title[] = "NOTE";
    sys_draw_ascii_small(i16(x + 6 * (13 - 4)), i16(y + 7), TEXT_NORMAL, k_title);
    char count[16];
    // Twelve abilities print as " 12/128".
    std::snprintf(count, sizeof count, "%3d/%3d", sys_count_abilities(0, SHARED_LIST, false), NOTE_ENTRIES);
    sys_draw_ascii_small(i16(x + 85), i16(y + 146), TEXT_NORMAL, count);
    sys_draw_frame_layout(i16(x), i16(y), g_panel_frames[PANEL_FRAME_INVENTORY_LEFT].entries, FRAME_SET_1);
    sys_draw_frame_layout(i16(x), i16(y), g_panel_frames[PANEL_FRAME_INVENTORY_RIGHT].entries, FRAME_SET_1);
    sys_draw_list_scrollbar(g_note_list, w->bytes[SW_P2], i16(x + 144), i16(y + 24), LIST_ROWS_SHOWN, NOTE_ENTRIES, 116);
}

void menu_draw_skill_slots(MenuWindow* w) {
    const int x = w->x, y = w->y;
    // A record number out of range falls back to record 0, so the array is not read past its end.
    const uint8_t record = w->bytes[SW_P2] < CHARACTER_RECORD_COUNT ? w->bytes[SW_P2] : 0;
    const CharacterRecord& r = g_character_records[record];
    box(x + 3, y + 3, 146, 160);
    for (int slot = 0; slot < SKILL_SLOTS; ++slot) {
        // Slots are drawn where they stand, with a gap for an empty one, so that SW_P3 and SW_P4
        // can name a slot directly.
        const uint8_t id = r.abilities[NOTE_LIST_KIND][slot];
        if (id == 0) continue;
        ability_row(x + 7, y + 26 + ROW_HEIGHT * slot, id, sys_ability_cost(record, id, false),
                    slot == w->bytes[SW_P3] || slot == w->bytes[SW_P4], slot == w->bytes[SW_P4]);
    }
    const uint8_t* name = sys_checked_text(TextSource::RECORD_NAME, record, r.name);
    const uint8_t n = sys_count_name_chars(name);
    // Centred on x + 76 with the length capped at the 5 characters drawn: 3 characters start at x
    // + 58, 5 or more at x + 46.
    sys_draw_text(u16(x + 76 - 6 * (n < 5 ? n : 5)), u16(y + 7), TEXT_NORMAL, 5, name);
    // Bit 1 picks the left frame and bit 0 the right one, each from a pair of neighbouring
    // layouts. A value of 2 gives the second left frame and the first right frame.
    const uint8_t arrows = w->bytes[SW_P5];
    sys_draw_frame_layout(i16(x), i16(y), g_panel_frames[PANEL_FRAME_ABILITY_LEFT + ((arrows >> 1) & 1)].entries, FRAME_SET_1);
    sys_draw_frame_layout(i16(x), i16(y), g_panel_frames[PANEL_FRAME_ABILITY_RIGHT + (arrows & 1)].entries, FRAME_SET_1);
    sys_draw_frame_layout(i16(x), i16(y), g_panel_frames[PANEL_FRAME_ABILITY_EDGES].entries, FRAME_SET_1);
}

// SW_P5 is an output here, so the scroll state sits in SW_P0, unlike in the NOTE list, which keeps
// it in SW_P5. Rows index the packed list of met teachers, so meeting a lower-numbered teacher
// shifts the later rows down.
void menu_draw_teacher_list(MenuWindow* w) {
    const int x = w->x, y = w->y;
    uint8_t met[TEACHER_COUNT];
    const int count = met_teachers(met);
    box(x + 3, y + 3, 113, 154);
    const ListScrollStep step = menu_step_list_scroll(&w->bytes[SW_P2], &w->bytes[SW_P0]);
    for (int r = 0; r < LIST_ROWS_SHOWN + step.extra; ++r) {
        const int e = step.first + r;
        if (e >= count) continue;
        const uint8_t t = met[e];
        const bool complete = menu_teacher_complete(t);
        const bool marked = e == w->bytes[SW_P4];
        list_row(y + 26 + step.offset + ROW_HEIGHT * r, e == w->bytes[SW_P3], [&](int ry, uint8_t colour) {
            const uint8_t c = colour == TEXT_NORMAL && marked ? static_cast<uint8_t>(TEXT_HIGHLIGHT) : colour;
            // Text takes the row's colour, but the icon has no colour argument and is dimmed for
            // the grey copy instead.
            if (complete) sys_draw_text(u16(x + 5), u16(ry), c, 16, menu_label(MENU_LABEL_TEACHER_COMPLETE));
            else sys_draw_item_icon(i16(x + 5), i16(ry + 3), ICON_NOT_COMPLETE, colour == TEXT_GREYED);
            sys_draw_text(u16(x + 19), u16(ry), c, 16, sys_system_text(u16(TEXT_TEACHER_NAMES + t)));
        });
    }
    box(x + 3, y + 3, 113, 20);
    box(x + 3, y + 146, 113, 8);
    centred_title(x, y + 7, 113, menu_label(MENU_LABEL_TEACHER_LIST));
    // The scroll bar marks the rows that hold a teacher.
    uint8_t filled[TEACHER_COUNT];
    // The met array itself would not do for the bar: teacher 0 would look like an empty entry and
    // the 255 padding like filled ones.
    for (int e = 0; e < TEACHER_COUNT; ++e) filled[e] = e < count ? 1 : 0;
    sys_draw_list_scrollbar(filled, w->bytes[SW_P2], i16(x + 104), i16(y + 24), LIST_ROWS_SHOWN, TEACHER_COUNT, 116);
    // Publishes the teacher on the SW_P3 row for the pupils window, or 255 when that row is empty
    // or out of range.
    w->bytes[SW_P5] = w->bytes[SW_P3] < TEACHER_COUNT ? met[w->bytes[SW_P3]] : NO_ROW;
}

void menu_draw_teacher_pupils(MenuWindow* w) {
    const int x = w->x, y = w->y;
    // Relies on the teacher list being window 1, whose drawing writes this byte. With another
    // window in that slot the value would mean something else.
    const uint8_t teacher = g_menu_windows[1].bytes[SW_P5];
    box(x, y, 114, 88);
    int shown = 0;
    // No teacher (an empty row) has no pupils: characters without a teacher hold 255 too.
    for (int i = 0; teacher < TEACHER_COUNT && i < CHARACTER_RECORD_COUNT; ++i) {
        const CharacterRecord& r = g_character_records[i];
        if (!(r.roster & ROSTER_PRESENT) || r.teacher != teacher) continue;
        // Three faces to a row, placed by the count shown and not by record number, so absent
        // characters leave no gap. The fifth face (shown = 4) lands at x + 41, y + 47.
        sys_draw_character_face(i16(x + 4 + 37 * (shown % 3)), i16(y + 5 + 42 * (shown / 3)), r.character_id, 0);
        ++shown;
    }
    sys_draw_glyph_frame(i16(x), i16(y), 13, 10);
    box(x - 37, y + 3, 34, 16);
    sys_draw_text(u16(x - 34), u16(y + 5), TEXT_NORMAL, 16, menu_label(MENU_LABEL_PUPILS));
}

// Takes a position instead of a window, so it can be drawn without one; the type-7 table reaches
// it through a small adapter.
void menu_draw_item88_counter(int16_t x, int16_t y) {
    box(x + 3, y + 3, 85, 16);
    sys_draw_text(u16(x + 8), u16(y + 4), TEXT_NORMAL, 16, menu_label(MENU_LABEL_ITEM88));
    char count[8];
    std::snprintf(count, sizeof count, "%2d", sys_count_item(0, NOTE_ITEM, false));
    sys_draw_ascii_large(i16(x + 52), i16(y + 4), TEXT_NORMAL, count);
    sys_draw_glyph_frame(x, y, 10, 1);
}
