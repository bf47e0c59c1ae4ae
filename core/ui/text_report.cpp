/*
 * Names empty or undefined texts on standard error, once each until the memory of them is cleared.
 * The checked lookups fetch a name, a description number or a table text, pass a missing one to
 * report, and hand the fetched value back unchanged, so drawing goes on as it would without the
 * check. report builds a key from source, area, number and table, drops it if it is already
 * stored, and otherwise stores it and prints a line worded for its source. The store is shared by
 * all sources and has a fixed size.
 */
#include "core/ui/text_report.h"

#include <cstdio>
#include <cstring>

#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/ability_record.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"

namespace {

// What was said: area texts are told apart by their area, the rest by source and number.
struct SaidText {
    uint8_t source;
    uint16_t area;
    uint16_t number;
    // The pointer is kept, not the characters, so the string must outlive the list. Other sources
    // use "", since said_before compares it without a null test.
    const char* table;  // the file's name without its folder, for table texts
};
constexpr int SAID_TEXTS = 512;
SaidText s_said[SAID_TEXTS];
int s_said_count = 0;
bool s_said_full = false;

// Indexed by the TextSource value in report, so the order must follow that enum.
const char* const k_source_names[] = {"system text", "battle text", "area text", "insert text", "name string",
                                      "character name", "leader's name", "table", "item", "item", "enemy",
                                      "ability", "ability"};

bool said_before(const SaidText& t) {
    for (int i = 0; i < s_said_count; i++)
        if (s_said[i].source == t.source && s_said[i].area == t.area && s_said[i].number == t.number &&
            std::strcmp(s_said[i].table, t.table) == 0)
            return true;
    return false;
}

}  // namespace

static void report(TextSource source, uint16_t number, bool undefined, const char* table) {
    if (source == TextSource::LEADER_NAME) number = 0;
    // Area texts and enemy definitions are the current area's own.
    const bool of_area = source == TextSource::AREA || source == TextSource::ENEMY_NAME;
    // `undefined` is not part of the key, so a text is named once, in the state first seen. Text 5
    // of area 3 and text 5 of area 4 are two entries; system text 5 is one entry in every area.
    const SaidText t{static_cast<uint8_t>(source), of_area ? g_area_number : uint16_t{0}, number, table};
    if (said_before(t)) return;
    // A table full of them says so once and then stays quiet, so that standard error never floods.
    if (s_said_count == SAID_TEXTS) {
        if (!s_said_full) std::fprintf(stderr, "tarn: more texts are empty; no more are named\n");
        s_said_full = true;
        return;
    }
    s_said[s_said_count++] = t;
    const char* name = k_source_names[static_cast<int>(source)];
    const char* what = undefined ? "undefined" : "empty";
    if (source == TextSource::LEADER_NAME)
        std::fprintf(stderr, "tarn: the leader's name is %s\n", what);
    else if (source == TextSource::AREA)
        std::fprintf(stderr, "tarn: area %u text %u is %s\n", unsigned{t.area}, unsigned{number}, what);
    else if (source == TextSource::TABLE)
        std::fprintf(stderr, "tarn: table %s entry %u is %s\n", table, unsigned{number}, what);
    else if (source == TextSource::ITEM_NAME || source == TextSource::ITEM_DESCRIPTION)
        std::fprintf(stderr, "tarn: item %u:%u's %s is %s\n", unsigned{number} >> 8, unsigned{number} & 0xFFu,
                     source == TextSource::ITEM_NAME ? "name" : "description", what);
    else if (source == TextSource::ENEMY_NAME)
        std::fprintf(stderr, "tarn: area %u enemy %u's name is %s\n", unsigned{t.area}, unsigned{number}, what);
    else if (source == TextSource::ABILITY_NAME || source == TextSource::ABILITY_DESCRIPTION)
        std::fprintf(stderr, "tarn: ability %u's %s is %s\n", unsigned{number},
                     source == TextSource::ABILITY_NAME ? "name" : "description", what);
    else
        std::fprintf(stderr, "tarn: %s %u is %s\n", name, unsigned{number}, what);
}

void sys_report_missing_text(TextSource source, uint16_t number, bool undefined) {
    report(source, number, undefined, "");
}

const uint8_t* sys_checked_table_text(const char* table, uint16_t entry, const uint8_t* text) {
    // Null counts as undefined, a leading zero byte as empty. Either is handed back as it came, so
    // the caller still has to deal with a null.
    if (text && sys_text_byte(text) != 0) return text;
    const char* folder_end = std::strrchr(table, '\\');
    report(TextSource::TABLE, entry, !text, folder_end ? folder_end + 1 : table);
    return text;
}

const uint8_t* sys_checked_text(TextSource source, uint16_t number, const uint8_t* text) {
    // The address decides the wording: an empty text at k_text_end is taken as undefined, a zero
    // byte anywhere else as an entry that exists but is blank.
    if (!text) sys_report_missing_text(source, number, true);
    else if (sys_text_byte(text) == 0) sys_report_missing_text(source, number, text == k_text_end);
    return text;
}

// Categories past 4 read as items, as sys_item_record and the other lookups read them.
static int item_category(int category) { return category < 0 || category > 4 ? 0 : category; }

static bool item_defined(int category, int id) {
    static const int k_counts[5] = {ITEM_COUNT, WEAPON_COUNT, ARMOUR_COUNT, ACCESSORY_COUNT, KEY_ITEM_COUNT};
    return id >= 0 && id < k_counts[item_category(category)];
}

static uint16_t item_number(int category, int id) {
    // Category in the high byte, id in the low one, as report splits them for printing: category
    // 2, id 17 is stored as 529 and printed as 2:17.
    return static_cast<uint16_t>(item_category(category) << 8 | (id & 0xFF));
}

// A description a record names: said when the record is past its table or names no text (text 0,
// which a banner leaves blank and the battle's help line shows as battle text 0) or one past the
// texts, and when its text holds nothing.
static void check_description(TextSource source, uint16_t number, bool defined, uint16_t text) {
    if (!defined || text == 0) {
        report(source, number, true, "");
        return;
    }
    const uint8_t* s = sys_system_text(text);
    // `number` is the record's, not the text's, so two items that share one blank description get
    // a line each.
    if (sys_text_byte(s) == 0) report(source, number, s == k_text_end, "");
}

const uint8_t* sys_checked_item_name(int category, int id) {
    const uint8_t* name = sys_item_record(category, id);
    const bool defined = item_defined(category, id);
    // `defined` is tested first, so the name's bytes are read here only for an id inside its
    // table.
    if (!defined || sys_text_byte(name) == 0) report(TextSource::ITEM_NAME, item_number(category, id), !defined, "");
    return name;
}

uint16_t sys_checked_item_description(int category, int id) {
    const uint16_t text = sys_item_description_id(category, id);
    // Id 0 is passed over here, while sys_checked_item_name does check it.
    if (id != 0)
        check_description(TextSource::ITEM_DESCRIPTION, item_number(category, id), item_defined(category, id), text);
    return text;
}

const uint8_t* sys_checked_ability_name(int ability) {
    const uint8_t* name = btl_ability_record(ability)->name;
    const bool defined = ability >= 0 && ability < ABILITY_COUNT;
    if (!defined || sys_text_byte(name) == 0)
        report(TextSource::ABILITY_NAME, static_cast<uint16_t>(ability), !defined, "");
    return name;
}

uint16_t sys_checked_ability_description(int ability) {
    const uint16_t text = btl_ability_record(ability)->description;
    if (ability != 0)
        check_description(TextSource::ABILITY_DESCRIPTION, static_cast<uint16_t>(ability),
                          ability > 0 && ability < ABILITY_COUNT, text);
    return text;
}

// The source is part of the key, so one text number can be named once in battle and once outside
// it.
TextSource sys_system_text_source() { return g_game_mode == GAME_MODE_BATTLE ? TextSource::BATTLE : TextSource::SYSTEM; }

void sys_forget_missing_texts() {
    // The old entries stay in the array, but said_before looks only below the count. With the flag
    // cleared too, the closing line can appear again.
    s_said_count = 0;
    s_said_full = false;
}
