#include "support/builders/system_texts.h"

#include <string>

#include "support/builders/glyph_encoder.h"

namespace {
void put_u16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
}  // namespace

std::vector<uint8_t> system_text_block(const std::map<uint16_t, std::vector<uint8_t>>& texts) {
    constexpr uint32_t BANKS = 4, BANK_AT = 4 * BANKS;
    const uint32_t ids = texts.empty() ? 1 : texts.rbegin()->first + 1u;
    std::vector<uint8_t> b(BANK_AT + 2 * ids + 1, 0);
    for (uint32_t bank = 0; bank < BANKS; bank++) b[4 * bank] = BANK_AT;
    const uint32_t empty = 2 * ids;  // the zero byte after the offsets
    for (uint32_t id = 0; id < ids; id++) put_u16(b, BANK_AT + 2 * id, empty);
    for (const auto& [id, text] : texts) {
        put_u16(b, BANK_AT + 2 * id, static_cast<uint32_t>(b.size() - BANK_AT));
        b.insert(b.end(), text.begin(), text.end());
    }
    return b;
}

std::vector<uint8_t> sample_system_texts() {
    std::map<uint16_t, std::vector<uint8_t>> texts;
    // The yes/no banner, the continue screen's texts and the settings screen's help lines.
    std::vector<uint16_t> ids = {15, 172, 177, 183, 184, 185};
    for (uint16_t id = 188; id <= 202; id++) ids.push_back(id);
    // The field's examine and chest messages.
    for (uint16_t id : {0, 1, 2, 3, 5}) ids.push_back(id);
    // The inn's banners and its rest, save and leave choices.
    for (uint16_t id : {29, 143, 153, 157, 159, 161, 162, 164, 210, 211, 212}) ids.push_back(id);
    for (uint16_t id : ids) texts[id] = glyph_text("SYSTEM TEXT " + std::to_string(id));
    return system_text_block(texts);
}
