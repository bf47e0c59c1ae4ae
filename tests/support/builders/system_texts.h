// System texts for tests and the sample data: the block that a data file copies to the system
// text region of the data image (DATA_SYSTEM_TEXT), in the layout sys_system_text reads.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Four bank offsets (u32), then the banks: bank n holds ids n x 0x4000 and on, and a bank that
// is given no text shares bank 0. A bank is a u16 offset per entry from 0 to the largest given,
// each from the bank's start, then the texts. An entry without a text gets the empty text.
std::vector<uint8_t> system_text_block(const std::map<uint16_t, std::vector<uint8_t>>& texts);
// Texts 0 .. last, each reading "T" and its number, for tests that tell drawn texts apart.
std::map<uint16_t, std::vector<uint8_t>> numbered_texts(uint16_t last);

// The sample data's system texts outside battles (the field, the inn, the shop, the continue and
// settings screens), in plain words.
std::vector<uint8_t> sample_system_texts();
// The sample's battle texts: a battle's data file brings its own block (the same ids mean other
// things there), and the field's block comes back when the battle is torn down.
std::vector<uint8_t> sample_battle_texts();

// The system text that describes item `id` of inventory category 0 to 4 in the sample's item
// tables, and its wording. Both blocks hold the descriptions under the same ids, as the camp's
// and the shop's lists show them in the field and the battle's item list in a battle. Id 0, the
// empty row, and ability 0 are described by a blank line.
constexpr uint16_t SAMPLE_TEXT_EMPTY_ROW = 399;
uint16_t sample_item_description(int category, int id);
std::string sample_item_description_text(uint16_t text_id);
