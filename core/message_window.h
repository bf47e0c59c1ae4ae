// The message window's text logic as the window frame and the other screens reach it: the
// message record, its flags and choice, the per-frame update and the system texts.
#pragma once

#include <cstdint>

constexpr int MESSAGE_MAX_OPTIONS = 16;

// g_message_flags bits.
enum : uint16_t {
    MSG_IN_INSERT = 0x01,
    MSG_FINISHED = 0x02,
    MSG_TEXT_HIDDEN = 0x04,
    MSG_ENLARGED = 0x08,
    MSG_INSTANT = 0x10,
    MSG_END_WITHOUT_WAIT = 0x80,
};

// Window style bits (the message's leading code 0x0C n); the rest is a position 0..6.
enum : uint8_t {
    MSG_STYLE_NARROW = 0x40,
    MSG_STYLE_NO_BOX = 0x80,
};

// Fields in record order. Memory only: the text positions are full pointers.
struct MessageWindowState {
    uint8_t text_state;
    uint8_t text_sub_state;
    uint8_t effect_state;
    uint8_t effect_sub_state;
    uint16_t flags;
    uint8_t delay;
    uint8_t insert_countdown;
    uint16_t message_id;
    uint16_t effect_timer;
    const uint8_t* page_start;
    const uint8_t* cursor;        // next byte to interpret; at a choice, the first option text
    const uint8_t* insert_return;
    uint8_t clip_level;
    uint8_t revealed;
    int8_t jitter_x;
    int8_t jitter_y;
    uint16_t draw_x;
    uint16_t draw_y;
    uint16_t text_x;
    uint16_t text_y;
    uint8_t choice_kind;
    uint8_t choice_layout;
    int8_t highest_choice;
    int8_t choice;
    int16_t effect_value;
    uint8_t window_style;
    uint8_t option_rows[MESSAGE_MAX_OPTIONS];  // screen y of each option of a list choice box
};

extern MessageWindowState g_message_window;
extern uint16_t& g_message_flags;
extern uint16_t& g_message_id;
extern int8_t& g_message_choice;

// Once per frame while the message box is shown or closing: runs the text states and effects
// and draws the revealed text. Answers 1 while the message runs, 0 once it has finished.
uint8_t sys_update_message_window();
// The address of system text `id` (bank id >> 14, entry id & 0x3FFF).
const uint8_t* sys_system_text(uint16_t id);
