// Routine 26: the leave, join and event logs of the last catch-up, a page at a time. The logs
// are only read here.
#include <algorithm>
#include <cstdio>

#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "effects/fx_draw.h"
#include "events/global_events.h"
#include "extras/community/commu_screens.h"
#include "extras/community/community.h"
#include "extras/extras.h"
#include "field/field.h"
#include "menus/menu_input.h"
#include "platform/dispatch.h"
#include "platform/packets.h"

CommuRecordScreen g_commu_record_screen;

namespace {

constexpr int k_records_dat_file = 304;  // "COMMU05.DAT"
// Entries per page, indexed by log number. The three page drawers repeat these sizes as literals,
// so a change here has to be made there too, or pages would skip or repeat entries.
constexpr uint8_t k_per_page[3] = {7, 20, 8};
enum : uint8_t { LOG_LEAVE = 0, LOG_JOIN = 1, LOG_EVENTS = 2 };
constexpr FxColour k_grey = {128, 128, 128};

CommuRecordScreen& screen() { return g_commu_record_screen; }
// The count is cut to the capacity, so a larger stored value cannot make the page drawers read
// past the end of a log.
uint8_t log_count(int log) {
    const uint8_t n = log == LOG_LEAVE ? g_commu_leave_count : log == LOG_JOIN ? g_commu_join_count : g_commu_event_count;
    return std::min(n, COMMU_LOG_CAPACITY);
}
int total_pages() { return screen().pages[0] + screen().pages[1] + screen().pages[2]; }

void text_at(int x, int y, const uint8_t* t) {
    sys_draw_text(static_cast<uint16_t>(x), static_cast<uint16_t>(y), TEXT_NORMAL, 255, t);
}
void area_text_at(int x, int y, uint16_t n) { text_at(x, y, sys_area_text(n)); }

// The mask drops the top bit before the number is used as an index. A number past the last member
// reads no name and draws the zeroed buffer, and the extra byte keeps a name of full length
// terminated.
void name_at(int x, int y, uint8_t member) {
    uint8_t name[COMMU_NAME_SIZE + 1] = {};
    const uint8_t m = member & 0x7F;
    if (m < COMMU_MEMBER_COUNT) mini_commu_read_name(g_commu_member_names[m], COMMU_NAME_SIZE, name);
    sys_draw_text(static_cast<uint16_t>(x), static_cast<uint16_t>(y), TEXT_NORMAL, 255, name, sizeof name);
}

void page_mode(int page) { fx_draw_mode(fx_to_layer(1), 0, 0, (page % 16) * 64, (page / 16) * 256, 0); }

void mini_commu_draw_log_icon(uint8_t n, int16_t x, int16_t y) {
    page_mode(30);
    fx_draw_sprite(fx_to_layer(1), x, y, 12, 12, static_cast<uint8_t>(12 * n + 200), 240, 0x7849, k_grey, false);
}

void draw_count(int x, int y, uint8_t count) {
    char number[8];
    std::snprintf(number, sizeof number, "%2d", count);
    sys_draw_ascii_large(static_cast<int16_t>(x), static_cast<int16_t>(y), 0, number);
}

// Here q is the page within this log, not the page of the whole screen. With 9 entries, q = 1
// starts at entry 7 and the count check stops the loop after entry 8.
void mini_commu_draw_leave_page(int16_t x, int16_t y, int q) {
    area_text_at(x + 88, y, 55);
    mini_commu_draw_log_icon(1, static_cast<int16_t>(x + 8), static_cast<int16_t>(y + 20));
    area_text_at(x + 24, y + 20, 56);
    draw_count(x + 108, y + 20, log_count(LOG_LEAVE));
    for (int i = 0; i < 7 && 7 * q + i < log_count(LOG_LEAVE); ++i) {
        const uint8_t entry = g_commu_leave_log[7 * q + i];
        name_at(x + 20, y + 44 + 16 * i, entry);
        area_text_at(x + 112, y + 44 + 16 * i, (entry & COMMU_LEAVE_LOST) ? 58 : 57);
    }
}

void mini_commu_draw_join_page(int16_t x, int16_t y, int q) {
    area_text_at(x + 88, y, 55);
    mini_commu_draw_log_icon(0, static_cast<int16_t>(x + 8), static_cast<int16_t>(y + 20));
    area_text_at(x + 24, y + 20, 59);
    draw_count(x + 108, y + 20, log_count(LOG_JOIN));
    // Names fill three columns from left to right, 72 apart: i = 4 lands in the second column of
    // the second row, at x + 90, y + 60.
    for (int i = 0; i < 20 && 20 * q + i < log_count(LOG_JOIN); ++i)
        name_at(x + 18 + 72 * (i % 3), y + 44 + 16 * (i / 3), g_commu_join_log[20 * q + i]);
}

void mini_commu_draw_event_page(int16_t x, int16_t y, int q) {
    area_text_at(x + 82, y, 236);
    for (int i = 0; i < 8 && 8 * q + i < log_count(LOG_EVENTS); ++i) {
        const CommuLogEntry& e = g_commu_event_log[8 * q + i];
        // The name goes into slot 0 before the line is drawn so that the text can pick it up;
        // kinds above COMMU_LOG_WORKSHOP leave the slot alone.
        if (e.kind <= COMMU_LOG_WORKSHOP) mini_commu_name_to_slot(0, e.member);
        area_text_at(x + 20, y + 28 + 16 * i, static_cast<uint16_t>(217 + std::min<uint8_t>(e.kind, COMMU_LOG_GRADE)));
    }
}

// Rounds each log up to whole pages: 8 leaves need (8 + 6) / 7 = 2 pages, and an empty log gets 0,
// so it is skipped while paging.
void mini_commu_records_count_pages() {
    for (int log = 0; log < 3; ++log)
        screen().pages[log] = static_cast<uint8_t>((log_count(log) + k_per_page[log] - 1) / k_per_page[log]);
    screen().page = 0;
    g_commu_screen_state = 1;
}

void mini_commu_records_show() {
    const int total = total_pages();
    // Without pages the clamp below would get an upper bound of -1, under its lower bound, so the
    // screen ends here.
    if (total == 0) {
        g_commu_screen_state = 2;
        return;
    }
    int p = std::clamp<int>(screen().page, 0, total - 1);
    mini_commu_draw_records_frame(32, 24);
    // Turns the overall page into a log and a page within it. With pages {2, 1, 1}, p = 3 loses 2,
    // then 1, and ends at the event log with q = 0.
    int log = 0, q = p;
    while (log < 2 && q >= screen().pages[log]) q -= screen().pages[log++];
    if (log == LOG_LEAVE) mini_commu_draw_leave_page(40, 40, q);
    else if (log == LOG_JOIN) mini_commu_draw_join_page(40, 40, q);
    else mini_commu_draw_event_page(40, 40, q);
    char counter[16];
    std::snprintf(counter, sizeof counter, "%d/%d", p + 1, total);
    sys_draw_ascii_small(238, 44, 0, counter);
    // Keys are read after drawing, so a turned page shows on the next call. Paging wraps at both
    // ends.
    const uint16_t pressed = menu_pressed();
    if (pressed & MENU_KEY_RIGHT) p = p + 1 >= total ? 0 : p + 1;
    else if (pressed & MENU_KEY_LEFT) p = p == 0 ? total - 1 : p - 1;
    else if (menu_confirm_pressed() || menu_cancel_pressed()) g_commu_screen_state = 2;
    screen().page = static_cast<int8_t>(p);
}

void mini_commu_records_next_state() { ++g_event_routine_state; }

const EventRoutineFn k_screen_states[] = {mini_commu_records_count_pages, mini_commu_records_show, mini_commu_records_next_state};

void mini_commu_records_load() {
    // With nothing to list, control passes to the message routine before anything is loaded, so
    // the party is not frozen.
    if (g_commu_leave_count == 0 && g_commu_join_count == 0 && g_commu_event_count == 0) {
        g_event_routine = EVENT_ROUTINE_MESSAGE_216;
        return;
    }
    mini_commu_screen_load(k_records_dat_file);
}

void mini_commu_records_finish() {
    if (!sys_poll_load_done()) return;
    g_field_flags &= static_cast<uint16_t>(~COMMU_PARTY_FROZEN);
    evt_finish_event_routine();
}

// Steps advance by adding one to g_event_routine_state, so the order here is the order of play.
// The screen step stays put until its own state 2 moves the routine on.
const EventRoutineFn k_routine_states[] = {
    mini_commu_records_load, mini_commu_screen_wait_load, mini_commu_records_screen, mini_commu_screen_restore_sounds,
    mini_commu_records_finish,
};

}  // namespace

void mini_commu_records_routine() { dispatch(k_routine_states, static_cast<uint8_t>(g_event_routine_state)); }
void mini_commu_records_screen() { dispatch(k_screen_states, g_commu_screen_state); }

void mini_commu_draw_records_frame(int16_t x, int16_t y) {
    page_mode(29);
    constexpr uint16_t clut = 0x7883;
    const auto piece = [](int cell, int px, int py) {
        fx_draw_sprite(fx_to_layer(1), static_cast<float>(px), static_cast<float>(py), 16, 16, g_commu_frame_cells[cell][0],
                       g_commu_frame_cells[cell][1], clut, k_grey, false);
    };
    for (int i = 0; i < 16; ++i) piece(i, x + 16 * i, y);
    for (int row = 0; row < 10; ++row)
        for (int c = 0; c < 4; ++c) {
            piece(16 + 2 * c, x + 64 * c, y + 16 + 16 * row);
            piece(16 + 2 * c + 1, x + 64 * c + 32, y + 16 + 16 * row);
        }
    for (int i = 0; i < 16; ++i) piece(24 + i, x + 16 * i, y + 176);
}
