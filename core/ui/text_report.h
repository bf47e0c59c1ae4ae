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
};

// Says "tarn: <source> <number> is empty" (or "is undefined"), once per text for the run.
void sys_report_missing_text(TextSource source, uint16_t number, bool undefined);
// The same for `text` when it holds nothing; answers `text`.
const uint8_t* sys_checked_text(TextSource source, uint16_t number, const uint8_t* text);
// The same for entry `entry` of the table file `table` (its name as "TABLES\\NAME.TBL"): says
// "tarn: table NAME.TBL entry <entry> is empty".
const uint8_t* sys_checked_table_text(const char* table, uint16_t entry, const uint8_t* text);
// The system-text source of the texts now in the region: a battle brings its own.
TextSource sys_system_text_source();
// Forgets what was said (a test's fresh start).
void sys_forget_missing_texts();
