// A word on standard error for a text the game draws that holds nothing: the data in use lacks
// it, and the player sees an empty box or a caption that waits on nothing.
#pragma once

#include <cstdint>

enum class TextSource : uint8_t {
    SYSTEM,       // the system texts outside battles
    BATTLE,       // the same region, as a battle's data file fills it
    AREA,         // the current area's messages
    INSERT,       // the texts of message code 8
    NAME_STRING,  // g_name_strings
    RECORD_NAME,  // a character record's name
    LEADER_NAME,  // the party leader's name (the number is not used)
    TABLE,        // an entry of a table file's texts (through sys_checked_table_text)
    ITEM_NAME,    // an item definition's name; the number is category << 8 | id
    ITEM_DESCRIPTION,  // the system text an item definition names as its description; numbered as ITEM_NAME
    ENEMY_NAME,   // an enemy definition of the current area's battles, by its index
    ABILITY_NAME, // an ability record's name
    ABILITY_DESCRIPTION,  // the system text an ability record names as its description
};

// Says "tarn: <source> <number> is empty" (or "is undefined"), once per text for the run; the
// record sources word it by their record ("tarn: item 2:5's name is empty", "tarn: area 1 enemy
// 0's name is empty", "tarn: ability 12's name is empty").
void sys_report_missing_text(TextSource source, uint16_t number, bool undefined);
// The same for `text` when it holds nothing; answers `text`.
const uint8_t* sys_checked_text(TextSource source, uint16_t number, const uint8_t* text);
// The same for entry `entry` of the table file `table` (its name as "TABLES\\NAME.TBL"): says
// "tarn: table NAME.TBL entry <entry> is empty".
const uint8_t* sys_checked_table_text(const char* table, uint16_t entry, const uint8_t* text);
// The name of item `id` of `category` (as sys_item_record reads it), said when it holds nothing:
// "tarn: item <category>:<id>'s name is empty" ("is undefined" past the category's table).
const uint8_t* sys_checked_item_name(int category, int id);
// The same for ability `ability`'s name: "tarn: ability <ability>'s name is empty".
const uint8_t* sys_checked_ability_name(int ability);
// The system text id of the description of item `id` of `category` (sys_item_description_id),
// said when the item is past its table or names no text or one past the texts ("tarn: item
// <category>:<id>'s description is undefined") or names an empty text ("... is empty"; the text
// itself is said as a system or battle text). Id 0 is an empty row, not an item: its id is
// answered without a word.
uint16_t sys_checked_item_description(int category, int id);
// The same for ability `ability`'s description: "tarn: ability <ability>'s description is ...".
uint16_t sys_checked_ability_description(int ability);
// The system-text source of the texts now in the region: a battle brings its own.
TextSource sys_system_text_source();
// Forgets what was said (a test's fresh start).
void sys_forget_missing_texts();
