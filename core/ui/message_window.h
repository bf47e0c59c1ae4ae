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
// Area message n: the u16 table at the start of the data image holds its offset from the image
// base; an offset outside the image reads as the empty text.
const uint8_t* sys_area_text(uint16_t n);
// Text n of the code-8 insert table (the u32 at image offset 4 locates a table of u16 offsets
// relative to itself; text n starts one byte after table + entry n), or null past the table.
const uint8_t* sys_insert_text(uint8_t n);
// The address of system text `id` (bank id >> 14, entry id & 0x3FFF).
const uint8_t* sys_system_text(uint16_t id);

// Text states of the message record.
enum : uint8_t {
    MSG_STATE_TEXT = 0,
    MSG_STATE_DELAY = 1,
    MSG_STATE_END = 2,
    MSG_STATE_PAGE = 3,
    MSG_STATE_LIST_CHOICE = 4,
    MSG_STATE_SHORT_CHOICE = 5,
    MSG_STATE_AUTO_CLOSE = 7,
};

// Effect states.
enum : uint8_t {
    MSG_EFFECT_NONE = 0,
    MSG_EFFECT_SHAKE = 1,
    MSG_EFFECT_ENLARGE = 2,
};

constexpr uint16_t MESSAGE_NONE = 0xFFFF;
constexpr uint16_t MESSAGE_ENDLESS = 0xFFFF;
constexpr uint8_t MESSAGE_FIRST_BUILT_IN_KIND = 128;
constexpr uint8_t MESSAGE_BUILT_IN_KINDS = 16;

// A text effect of code 0x0F.
struct MessageEffectPreset {
    uint8_t effect_state;
    int16_t effect_value;
    uint16_t effect_timer;
};
constexpr int MESSAGE_EFFECT_PRESETS = 12;
extern const MessageEffectPreset k_message_effect_presets[MESSAGE_EFFECT_PRESETS];

// Starts area message n (an entry of the table at the start of the data image).
void sys_show_area_message(uint16_t n);
// Starts the system text `id` as a message.
void sys_show_system_message(uint16_t id);
// Restarts the record for the text at the page start and opens the message box.
void sys_reset_message_window();
// Continues with area message g_message_id in the open box.
void sys_start_next_message();

// The per-frame pieces of sys_update_message_window.
void sys_run_message_states();
void sys_run_message_text();
void sys_run_message_effect();
void sys_draw_message_text();
void sys_draw_page_marker();
// One glyph enlarged by the effect value at the draw position.
void sys_draw_enlarged_glyph(uint16_t glyph, uint8_t colour);
