// The credits line table of the ending's roll, read from its table file. Kept apart from the
// drawing so that the program's table loaders link nothing of the field.
#include <algorithm>
#include <iterator>

#include "core/data/table_file.h"
#include "events/modules/module_17.h"

CreditsLine g_credits_lines[CREDITS_LINE_COUNT];
std::vector<uint8_t> g_credits_bytes;

// A text entry must lie inside the file's variable data; a damaged one refuses the table.
const char* evt_load_credits_table() {
    static const TableShape shape{CREDITS_TABLE_FILE, sizeof(CreditsLine), CREDITS_LINE_COUNT,
                                  CREDITS_LINE_COUNT};
    for (CreditsLine& l : g_credits_lines) l = CreditsLine{CREDITS_BLANK, 0};
    g_credits_bytes.clear();
    TableFile t;
    if (sys_read_table(shape, &t) != TBL_OK) return CREDITS_TABLE_FILE;
    CreditsLine lines[CREDITS_LINE_COUNT];
    for (uint32_t i = 0; i < CREDITS_LINE_COUNT; ++i) {
        CreditsLine& l = lines[i];
        sys_table_record(t, i, &l, sizeof l);
        if (l.offset == CREDITS_STOP || l.offset == CREDITS_BLANK) {
            l.length = 0;
            continue;
        }
        if (!sys_table_span_ok(t, l.offset, l.length)) return CREDITS_TABLE_FILE;
    }
    std::copy(std::begin(lines), std::end(lines), g_credits_lines);
    g_credits_bytes = std::move(t.bytes);
    return nullptr;
}
