/*
 * Names, checksums, reads, writes and lists the save files, and draws the list of slots. Reading
 * and writing share g_save_buffer: a read overwrites it from the start, and a write sends out
 * whatever it then holds, so the two must not be interleaved. Listing fills g_save_directory in
 * folder order, so an entry's index is not its slot; the digit in its name gives that. Drawing
 * touches no file and relies on the slot table, damage flags, selection and scroll position
 * already being set.
 */
#include "core/data/save_file.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/data/data_files.h"
#include "core/data/flags.h"
#include "core/data/area_state.h"
#include "core/party/items.h"
#include "core/ui/panel_painters.h"
#include "core/ui/text.h"
#include "core/media/sound_driver.h"
#include "platform/files.h"
#include "platform/threads.h"

SaveSlotSummary g_save_slot_table[SAVE_SLOT_COUNT];
SaveDirectoryEntry g_save_directory[SAVE_SLOT_COUNT];
uint8_t g_save_buffer[SAVE_BUFFER_SIZE];
uint32_t g_save_slot;
uint8_t g_restore_delay;
uint8_t g_second_button_defaults;
uint32_t g_first_visible_slot;
uint8_t g_save_slot_damaged[SAVE_SLOT_COUNT];

uint16_t sys_save_checksum(const uint8_t* image) {
    uint32_t sum = 0;
    for (int i = 0; i < GAME_STATE_SIZE; ++i) {
        // Skipping both checksum bytes lets the same sum be taken before and after the word is
        // stored. The 32-bit total cannot overflow: 4270 bytes of 255 make 1088850, which the
        // return cuts to 40274.
        if (i != SAVE_CHECKSUM_OFFSET && i != SAVE_CHECKSUM_OFFSET + 1) sum += image[i];
    }
    return static_cast<uint16_t>(sum);
}

void sys_save_file_name(char* name, uint32_t slot) {
    // The mask keeps the number to one significant digit, so the name is 12 characters plus its
    // NUL, exactly 13. Slot 10 gives VIVUZA0A.DAT, and slot 16 wraps to 00.
    std::snprintf(name, 13, "VIVUZA%02X.DAT", static_cast<unsigned>(slot & 15));
}

int32_t sys_read_save_file(const char* name, int32_t count, int32_t offset) {
    if (count < 0) count = 0;
    if (count > SAVE_BUFFER_SIZE) count = SAVE_BUFFER_SIZE;
    const int slot = plat_open_read(name);
    if (slot < 0) return -1;
    plat_seek(slot, offset);
    const int32_t got = plat_read(slot, g_save_buffer, count);
    plat_close(slot);
    // A failed read answers 0, leaving -1 to mean the open failed. Bytes of g_save_buffer beyond
    // the answer keep their earlier contents.
    return got < 0 ? 0 : got;
}

// "VIVUZA??.DAT", in any case, as the search of the original platform matched it.
static bool is_save_file_name(const char* name) {
    return std::strlen(name) == 12 && strncasecmp(name, "VIVUZA", 6) == 0 &&
           strcasecmp(name + 8, ".DAT") == 0;
}

static int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The name must have at least eight characters. The seventh is ignored, so 1A and 0A both answer
// 10.
int sys_save_name_slot_digit(const char* name) { return hex_digit_value(name[7]); }

int sys_write_save_file(const char* name, int32_t count) {
    if (count < 0 || count > SAVE_BUFFER_SIZE) return -1;
    // Written beside the save and renamed over it, so a failed write keeps the old save whole.
    if (plat_replace_file(name, g_save_buffer, count) != 0) return -1;
    // The name check comes first because it guarantees that index 7 exists. The flag is cleared
    // only after the replacement succeeded, so a failed write leaves the slot's mark alone.
    const int slot = is_save_file_name(name) ? hex_digit_value(name[7]) : -1;
    if (slot >= 0) g_save_slot_damaged[slot] = 0;
    return 0;
}

int sys_list_save_files() {
    std::memset(g_save_directory, 0, sizeof g_save_directory);
    int count = 0;
    for (const PlatFolderEntry& e : plat_list_folder("")) {
        if (count == SAVE_SLOT_COUNT) break;
        if (!is_save_file_name(e.name.c_str())) continue;
        SaveDirectoryEntry& entry = g_save_directory[count++];
        // Copies no terminator; the memset above left the rest of the 20-byte field zero.
        std::memcpy(entry.name, e.name.c_str(), 12);
        entry.size = static_cast<uint32_t>(e.size);
    }
    return count;
}

// Joins the two stored parts of the name, then walks it by one-byte and two-byte codes.
bool sys_save_summary_name_is_text(const SaveSlotSummary& summary) {
    uint8_t name[CHARACTER_NAME_SIZE];
    std::memcpy(name, summary.leader_name, sizeof summary.leader_name);
    std::memcpy(name + sizeof summary.leader_name, summary.leader_name_tail, sizeof summary.leader_name_tail);
    if (name[0] == TEXT_END) return false;
    for (int i = 0; i < CHARACTER_NAME_SIZE;) {
        const uint8_t b = name[i];
        if (b == TEXT_END) return true;
        if (b & 0x80) {
            // A set high bit starts a two-byte glyph: 0x81 0x05 is glyph 0x105. A pair whose
            // second byte would fall outside the name is refused before that byte is read.
            if (i + 1 >= CHARACTER_NAME_SIZE || ((b & 0x7F) << 8 | name[i + 1]) > GLYPH_LAST) return false;
            i += 2;
        } else if (b >= TEXT_FIRST_GLYPH || b == TEXT_SPACE) {
            i += 1;
        } else {
            return false;
        }
    }
    return false;
}

// The highlight's colour is not part of the list's description; white keeps it neutral.
static constexpr uint8_t k_highlight_channels = 7;

void sys_draw_save_slot_list(int16_t x, int16_t y, uint8_t highlight) {
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t slot = g_first_visible_slot + i;
        if (slot >= SAVE_SLOT_COUNT) break;
        const SaveSlotSummary& s = g_save_slot_table[slot];
        // Emptiness wins over the damage flag, so a slot with no file is drawn as empty even if
        // its flag is set.
        if (g_save_slot_damaged[slot] && s.directory_index != SAVE_SLOT_EMPTY) {
            sys_draw_damaged_save_slot_panel(static_cast<uint8_t>(slot), static_cast<int16_t>(x + 16),
                                             static_cast<int16_t>(y + 6 + 56 * i));
            continue;
        }
        sys_draw_save_slot_panel(static_cast<uint8_t>(slot), static_cast<int16_t>(x + 16),
                                 static_cast<int16_t>(y + 6 + 56 * i),
                                 s.directory_index == SAVE_SLOT_EMPTY ? nullptr : &s);
    }
    // Signed, since the selection may lie above the first visible slot. With slot 7 selected and 5
    // first, row 2 puts the highlight at y + 118. The row is not clamped, so callers keep the
    // selection in view.
    const int32_t row = static_cast<int32_t>(g_save_slot) - static_cast<int32_t>(g_first_visible_slot);
    sys_draw_selection_highlight(static_cast<int16_t>(x + 16), static_cast<int16_t>(y + 6 + 56 * row), 209, 52,
                                 highlight, k_highlight_channels);
}
