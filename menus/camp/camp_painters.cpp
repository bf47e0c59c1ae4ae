// The camp windows' own painters: the choice box, the character cards and the gene list.
#include <cstdio>
#include <cstring>

#include "core/party/characters.h"
#include "core/data/game_state.h"
#include "core/ui/message_window.h"
#include "core/ui/panel_painters.h"
#include "core/data/table_file.h"
#include "core/ui/text.h"
#include "core/ui/text_report.h"
#include "core/ui/window_toolkit.h"
#include "menus/camp/camp_windows.h"
#include "menus/menu_helpers.h"
#include "platform/frame_loop.h"

static int16_t i16(int v) { return static_cast<int16_t>(v); }
static uint16_t u16(int v) { return static_cast<uint16_t>(v); }

static void number(int x, int y, uint8_t attribute, const char* format, long value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    sys_draw_ascii_small(i16(x), i16(y), attribute, text);
}

constexpr uint16_t STATUS_FIRST_MARK = 0x80;
constexpr uint16_t STATUS_SECOND_MARK = 0x20;
constexpr uint8_t LEVEL_ICON = 0;
constexpr int CARD_SPACING = 52;

// Draws up to eight cards from the ids in w->list, with CW_P2 as the count. An id out of range is
// skipped but keeps its place, as y depends on i: card 2 stands at w->y + 110 even when card 1 is
// missing. ROSTER_KEPT dims the whole card.
void menu_draw_attribute_values(MenuWindow* w) {
    const auto* ids = static_cast<const uint8_t*>(w->list);
    if (!ids) return;
    const int count = w->bytes[CW_P2] < 8 ? w->bytes[CW_P2] : 8;
    for (int i = 0; i < count; ++i) {
        if (ids[i] >= CHARACTER_ID_COUNT) continue;
        const uint8_t record = g_character_slot_of_id[ids[i]];
        const CharacterRecord& r = g_character_records[record];
        const int x = w->x + 7, y = w->y + 6 + CARD_SPACING * i;
        const bool fixed = (r.roster & ROSTER_KEPT) != 0;
        const uint8_t plain = fixed ? TEXT_GREYED : TEXT_NORMAL;
        sys_draw_window_box(i16(x + 3), i16(y + 3), 125, 48, fixed ? BOX_DIMMED : 0, g_window_colour);
        sys_draw_character_face(i16(x + 86), i16(y + 2), r.character_id, fixed ? 1 : 0);
        sys_draw_text(u16(x + 20), u16(y + 3), plain, 5, sys_checked_text(TextSource::RECORD_NAME, record, r.name));
        sys_draw_small_icon(i16(x + 8), i16(y + 23), LEVEL_ICON, fixed);
        number(x + 22, y + 23, plain, "%3ld", r.level);

        // With both status bits set the two labels take turns, since bit 5 of the frame counter
        // changes every 32 frames. With one bit set its label stays, and -1 draws none.
        int mark = -1;
        if ((r.status & STATUS_FIRST_MARK) && (r.status & STATUS_SECOND_MARK))
            mark = (g_frame_counter & 32) ? PANEL_LABEL_CONDITION_20 : PANEL_LABEL_CONDITION_80;
        else if (r.status & STATUS_FIRST_MARK) mark = PANEL_LABEL_CONDITION_80;
        else if (r.status & STATUS_SECOND_MARK) mark = PANEL_LABEL_CONDITION_20;
        if (mark >= 0) sys_draw_small_text(u16(x + 46), u16(y + 23), fixed ? TEXT_GREYED : 1, 16, sys_panel_label(mark));

        // Picks the colour for one half of a value. Grey for a kept member outranks everything,
        // then worst outranks warn, so both may be passed as true.
        auto pick = [&](bool warn, bool worst) -> uint8_t {
            if (fixed) return TEXT_GREYED;
            return worst ? TEXT_HIGHLIGHT : warn ? TEXT_WARNING : TEXT_NORMAL;
        };
        // HP and AP are each drawn in two calls at the same place, so that the current value and
        // the maximum can differ in colour. Both formats are seven characters wide with the slash
        // in the fourth, so the halves interlock.
        number(x + 22, y + 31, pick((r.status & CHAR_STATUS_LOW_HP) != 0, r.hp < 2), "%3ld/   ", r.hp);
        number(x + 22, y + 31, pick(r.knockout_count > 0, false), "   /%3ld", r.current.max_hp);
        // Integer division rounds the quarter down: with a maximum of 50 the warning starts at 12.
        // Zero AP takes the highlight instead.
        number(x + 22, y + 39, pick(r.ap <= r.current.max_ap / 4, r.ap == 0), "%3ld/   ", r.ap);
        number(x + 22, y + 39, pick(false, false), "   /%3ld", r.current.max_ap);
    }
}

constexpr int GENE_COUNT = 18;
constexpr int GENE_ROWS = 9;
// The name of gene n is text 16753 + n. Genes count from 1, so the first name is 16754.
constexpr uint16_t TEXT_GENE_NAMES = 16753;
constexpr uint8_t GENE_ICON_KIND = 6;

// Packs the owned bits to the front of genes as numbers from 1, leaving 0 for empty rows: bits 0,
// 2 and 5 give 1, 3, 6, 0 and so on. CW_P3 is the cursor's index in this packed list, not a gene
// number.
void menu_draw_gene_grid(MenuWindow* w) {
    uint8_t genes[GENE_COUNT] = {};
    int owned = 0;
    for (int n = 0; n < GENE_COUNT; ++n)
        if (g_owned_genes & (1u << n)) genes[owned++] = static_cast<uint8_t>(n + 1);

    const int x = w->x, y = w->y;
    sys_draw_window_box(i16(x + 3), i16(y + 3), 153, 154, 0, g_window_colour);
    // CW_P2 is the first visible row and CW_P0 the scroll state; the step may change both.
    const ListScrollStep step = menu_step_list_scroll(&w->bytes[CW_P2], &w->bytes[CW_P0]);
    for (int row = 0; row < GENE_ROWS + step.extra; ++row) {
        const int e = step.first + row;
        // The range test must come first: near the end of the list a row can reach past the array.
        if (e >= GENE_COUNT || genes[e] == 0) continue;
        const bool cursor = e == w->bytes[CW_P3];
        const int ry = y + 26 + step.offset + 13 * row - (cursor ? 2 : 0);
        sys_draw_item_icon(i16(x + 7), i16(ry), sys_item_kind_icon(GENE_ICON_KIND), false);
        sys_draw_text(u16(x + 17), u16(ry), cursor ? TEXT_GREYED : TEXT_NORMAL, 16,
                      sys_system_text(u16(TEXT_GENE_NAMES + genes[e])));
    }
    // Puts the gene under the cursor in CW_P4, or 0 for an empty row or a cursor past the array.
    w->bytes[CW_P4] = w->bytes[CW_P3] < GENE_COUNT ? genes[w->bytes[CW_P3]] : 0;

    // The margins hide the rows sliding in and out.
    sys_draw_window_box(i16(x + 3), i16(y + 3), 153, 20, 0, g_window_colour);
    sys_draw_window_box(i16(x + 3), i16(y + 146), 153, 8, 0, g_window_colour);
    static const uint8_t k_gene_word[] = {'G', 'E', 'N', 'E', 0};
    sys_draw_ascii_small(i16(x + 6 * (13 - 4)), i16(y + 7), TEXT_NORMAL, reinterpret_cast<const char*>(k_gene_word));
    sys_draw_frame_layout(i16(x), i16(y), g_panel_frames[PANEL_FRAME_INVENTORY_LEFT].entries, FRAME_SET_1);
    sys_draw_frame_layout(i16(x), i16(y), g_panel_frames[PANEL_FRAME_INVENTORY_RIGHT].entries, FRAME_SET_1);
    sys_draw_list_scrollbar(genes, w->bytes[CW_P2], i16(x + 144), i16(y + 24), GENE_ROWS, GENE_COUNT, 116);
}

// ---------------------------------------------------------------------------------------------
// Choice box

uint8_t g_camp_choice_labels[CAMP_CHOICE_LABEL_COUNT][CAMP_CHOICE_LABEL_SIZE + 1];

// A failed read returns before the labels are cleared, so those loaded earlier stay in place.
const char* menu_load_camp_choice_table() {
    static const TableShape shape{CAMP_CHOICE_TABLE_FILE, CAMP_CHOICE_LABEL_SIZE, CAMP_CHOICE_LABEL_COUNT,
                                  CAMP_CHOICE_LABEL_COUNT};
    TableFile t;
    if (sys_read_table(shape, &t) != TBL_OK) return CAMP_CHOICE_TABLE_FILE;
    std::memset(g_camp_choice_labels, 0, sizeof g_camp_choice_labels);  // the extra byte ends a full label
    for (uint32_t i = 0; i < CAMP_CHOICE_LABEL_COUNT; ++i)
        sys_table_record(t, i, g_camp_choice_labels[i], CAMP_CHOICE_LABEL_SIZE);
    return nullptr;
}

// The rows of each label set, by label number; 0 ends a set.
static const uint8_t k_choice_sets[7][3] = {{1, 2, 3}, {1, 4}, {1, 5, 6}, {1, 6}, {1}, {1, 7, 8}, {1, 7, 8}};

static const uint8_t* choice_label(uint8_t n) {
    return sys_checked_table_text(CAMP_CHOICE_TABLE_FILE, n, g_camp_choice_labels[n]);
}

// CW_P2 picks the label set, and a number past the last falls back to set 0. The row in CW_P4 is
// tested before the one in CW_P3 and wins when both name the same row.
void menu_draw_camp_choice_box(MenuWindow* w) {
    const uint8_t* set = k_choice_sets[w->bytes[CW_P2] < 7 ? w->bytes[CW_P2] : 0];
    // The bound of 3 is needed because a full set has no 0 to stop at.
    int n = 0;
    while (n < 3 && set[n] != 0) ++n;
    const int x = w->x, y = w->y;
    sys_draw_window_box(i16(x + 3), i16(y + 3), 101, i16(16 * n + 25), 0, g_window_colour);
    sys_draw_text(u16(x + 42), u16(y + 7), TEXT_NORMAL, CAMP_CHOICE_LABEL_SIZE, choice_label(0));
    for (int i = 0; i < n; ++i) {
        const uint8_t* label = choice_label(set[i]);
        const int ry = y + 26 + 16 * i;
        if (i == w->bytes[CW_P4]) {
            sys_draw_text(u16(x + 7), u16(ry), TEXT_GREYED, CAMP_CHOICE_LABEL_SIZE, label);
            sys_draw_text(u16(x + 7), u16(ry - 2), TEXT_HIGHLIGHT, CAMP_CHOICE_LABEL_SIZE, label);
        } else if (i == w->bytes[CW_P3]) {
            sys_draw_text(u16(x + 7), u16(ry), TEXT_GREYED, CAMP_CHOICE_LABEL_SIZE, label);
            sys_draw_text(u16(x + 7), u16(ry - 2), TEXT_NORMAL, CAMP_CHOICE_LABEL_SIZE, label);
        } else {
            sys_draw_text(u16(x + 7), u16(ry), TEXT_NORMAL, CAMP_CHOICE_LABEL_SIZE, label);
        }
    }
    // The height is passed in units of 8 pixels, rounded down: two rows give 57 / 8 = 7.
    sys_draw_glyph_frame(i16(x), i16(y), 12, static_cast<uint8_t>((16 * n + 25) / 8));
}
