// Keyboard and joystick as a console pad, and the configuration file.
//
// The game reads input as a 16-bit pad mask per pass (PadState). The keyboard reaches the mask
// through a table of key bindings by scan code; the first joystick through its axes and buttons.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/window.h"

// Pad mask bits.
enum : uint16_t {
    PAD_L2 = 0x0001,
    PAD_R2 = 0x0002,
    PAD_L1 = 0x0004,
    PAD_R1 = 0x0008,
    PAD_TRIANGLE = 0x0010,
    PAD_CIRCLE = 0x0020,
    PAD_CROSS = 0x0040,
    PAD_SQUARE = 0x0080,
    PAD_SELECT = 0x0100,
    PAD_START = 0x0800,
    PAD_UP = 0x1000,
    PAD_RIGHT = 0x2000,
    PAD_DOWN = 0x4000,
    PAD_LEFT = 0x8000,
};

struct PadState {
    uint16_t now;
    uint16_t previous;
    uint16_t pressed;  // (previous XOR now) AND now
};

// One key: its scan code (1 .. 255; 0 ends the table) and the pad bits it gives while down.
struct KeyBinding {
    uint16_t scan_code;
    uint16_t pad_bits;
};
static_assert(sizeof(KeyBinding) == 4);
static_assert(offsetof(KeyBinding, pad_bits) == 2);

constexpr int PLAT_KEY_TABLE_SIZE = 32;
// The table's file image: 128 bytes, little-endian, in table order.
constexpr int PLAT_KEY_IMAGE_SIZE = PLAT_KEY_TABLE_SIZE * 4;

extern KeyBinding g_key_table[PLAT_KEY_TABLE_SIZE];
extern const KeyBinding k_default_key_table[PLAT_KEY_TABLE_SIZE];
extern PadState g_pad1;
extern PadState g_pad2;
// One byte per scan code, non-zero while the key is down.
extern uint8_t g_keyboard_state[256];
// The joystick was taken at start-up, and it is the pad with the extra buttons.
extern uint8_t g_joystick_present;
extern uint8_t g_joystick_extra_buttons;

// The joystick whose name gives buttons 6 to 10.
constexpr const char* PLAT_EXTRA_BUTTON_PAD_NAME = "Microsoft SideWinder game pad";

// Reads "TARN.CFG" from the current directory: full screen, device index, key table.
void plat_read_config();
void plat_set_key_table(const KeyBinding table[PLAT_KEY_TABLE_SIZE]);
void plat_reset_key_table();

// The scan code of the first key of g_key_table, in table order, that gives any of `buttons`; 0
// when none does. Only the keys the pad-mask walk reaches count (not those past a scan code of 0,
// nor codes above 255, which no key has).
uint16_t plat_key_giving(uint16_t buttons);
// A key's short name for a list beside a button: one character for a key with a letter, digit or
// sign of its own, two for the others ("Sp" Space, "Es" Esc, "K8" keypad 8 ...), "?" for a code
// no key has.
const char* plat_key_name(uint16_t scan_code);

// Opens the keyboard and the first joystick. Result not examined by the caller.
int plat_init_input(void* instance, PlatWindow window);
// The current mask; the high 16 bits are always 0.
uint32_t plat_read_pad_mask();
void plat_release_input();
