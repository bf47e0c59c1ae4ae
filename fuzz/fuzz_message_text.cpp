// The message window over arbitrary texts. The input is a header, then three blocks written
// into the data image: at its start (the area-text table, the area texts and the code-8 insert
// table's pointer at offset 4), at the system texts (their bank table and banks) and at its very
// end (where an unterminated text or a table runs into the end of the image). The message named
// by the header is shown and run frame by frame through the message box and the choice boxes,
// with the header's buttons pressed; every choice is answered by a handler that picks the next
// message from the input.
//
// Header (16 bytes): 0 flags (bit 0 system text, bit 1 the fast button held, bits 2-3 the text
// speed), 1-2 the message number or system text id, 3 the frames to run / 4, 4-11 the buttons
// newly pressed in turn, one byte a frame (bit 0 confirm, 1 cancel, 2 up, 3 down), 12 and 13
// the lengths of the first two blocks in 64-byte units (the rest is the third, at most 64 KiB),
// 14-15 the next message a choice handler answers.
#include <cstring>
#include <vector>

#include "core/party/characters.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "field/map/area_record.h"
#include "platform/frame_loop.h"
#include "platform/input.h"
#include "support/doubles/text_doubles.h"

namespace {

constexpr size_t HEADER = 16;
constexpr uint16_t CONFIRM = PAD_CIRCLE;
constexpr uint16_t CANCEL = PAD_CROSS;

uint16_t s_next_message;
AreaRoutine s_handlers[128];
AreaRecord s_area;

void answer() { g_message_id = s_next_message; }

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void place(uint32_t at, const uint8_t* data, size_t size, size_t room) {
    std::memcpy(g_data_image + at, data, size < room ? size : room);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (AreaRoutine& h : s_handlers) h = answer;
    s_area.choice_handlers = s_handlers;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < HEADER) return 0;
    const uint8_t flags = data[0];
    const uint16_t id = u16(data + 1);
    const int frames = 4 * data[3] + 4;
    s_next_message = u16(data + 14);

    std::memset(g_data_image, 0, DATA_IMAGE_SIZE);
    const uint8_t* body = data + HEADER;
    size_t left = size - HEADER;
    const size_t first = data[12] * 64u < left ? data[12] * 64u : left;
    place(DATA_AREA_TEXT_TABLE, body, first, DATA_SYSTEM_TEXT);
    body += first;
    left -= first;
    const size_t second = data[13] * 64u < left ? data[13] * 64u : left;
    place(DATA_SYSTEM_TEXT, body, second, DATA_CLUT_BACKUP - DATA_SYSTEM_TEXT);
    body += second;
    left -= second;
    const size_t third = left < 0x10000 ? left : 0x10000;
    place(DATA_IMAGE_SIZE - static_cast<uint32_t>(third), body, third, third);

    // Names without their zero, so the inserts stop at their limits.
    std::memset(g_name_strings, 0x41, sizeof g_name_strings);
    for (CharacterRecord& r : g_character_records) std::memset(r.name, 0x42, sizeof r.name);

    std::memset(g_menu_windows, 0, sizeof g_menu_windows);
    sys_close_all_menu_windows();
    std::memset(&g_message_window, 0, sizeof g_message_window);
    g_area_records[0] = &s_area;
    g_area_number = 0;
    g_text_speed = static_cast<uint8_t>((flags >> 2) & 3);
    g_button_map[7] = CONFIRM;
    g_button_map[8] = CANCEL;
    g_pad1 = PadState{};

    if (flags & 1) sys_show_system_message(id);
    else sys_show_area_message(id);
    for (int f = 0; f < frames; f++) {
        const uint8_t keys = data[4 + f % 8];
        uint16_t pressed = 0;
        if (keys & 1) pressed |= CONFIRM;
        if (keys & 2) pressed |= CANCEL;
        if (keys & 4) pressed |= PAD_UP;
        if (keys & 8) pressed |= PAD_DOWN;
        g_pad1.pressed = pressed;
        g_pad1.now = static_cast<uint16_t>(pressed | ((flags & 2) ? 0x20 : 0));
        text_frame_begin();
        sys_run_menu_windows();
        g_frame_counter++;
        if (!g_menu_windows[0].active) break;
    }
    g_area_records[0] = nullptr;
    return 0;
}
