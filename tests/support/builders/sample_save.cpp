#include "support/builders/sample_save.h"

#include <cstring>
#include <vector>

#include "core/party/character_record.h"
#include "support/builders/table_builder.h"

const uint16_t k_sample_save_buttons[9] = {0x23, 0x80, 0x10, 0x08, 0x04, 0x100, 0x40, 0x23, 0x40};

SaveBuilder sample_slice_save() {
    SaveBuilder save;
    save.u8(0x000, 18).u8(0x012, 1).u8(0x685, 0);  // character 0 also the battle group's first
    for (int i = 0; i < 9; i++) save.u16(0xCBC + 2 * i, k_sample_save_buttons[i]);
    for (int i = 0; i < CHARACTER_RECORD_COUNT; i++) {
        CharacterRecord r = tbl_sample_character(i);
        if (i == 0) r.roster |= ROSTER_PRESENT;
        std::vector<uint8_t> b(sizeof r);
        std::memcpy(b.data(), &r, sizeof r);
        save.bytes(0x090 + static_cast<int>(sizeof r) * i, b);
    }
    return save;
}
