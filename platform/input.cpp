// Keyboard and joystick to the pad mask.
#include "platform/input.h"

#include <cstring>

#include "platform/backend.h"

// Scan codes are the keyboard's set-1 codes (extended keys with 0x80 added).
const KeyBinding k_default_key_table[PLAT_KEY_TABLE_SIZE] = {
    {0xC8, PAD_UP},     // up arrow
    {0xD0, PAD_DOWN},   // down arrow
    {0xCB, PAD_LEFT},   // left arrow
    {0xCD, PAD_RIGHT},  // right arrow
    {0x2C, PAD_TRIANGLE},  // Z
    {0x2D, PAD_CROSS},     // X
    {0x2E, PAD_SQUARE},    // C
    {0x2F, PAD_CIRCLE},    // V
    {0x1E, PAD_L1},        // A
    {0x10, PAD_L2},        // Q
    {0x1F, PAD_R1},        // S
    {0x11, PAD_R2},        // W
    {0x1C, PAD_START},     // Enter
    {0x36, PAD_SELECT},    // right Shift
    {0x01, PAD_CROSS},     // Esc
    {0x39, PAD_CIRCLE},    // Space
    {0x48, PAD_UP},        // keypad 8
    {0x50, PAD_DOWN},      // keypad 2
    {0x4B, PAD_LEFT},      // keypad 4
    {0x4D, PAD_RIGHT},     // keypad 6
    {0x49, PAD_UP | PAD_RIGHT},    // keypad 9
    {0x4F, PAD_DOWN | PAD_LEFT},   // keypad 1
    {0x47, PAD_UP | PAD_LEFT},     // keypad 7
    {0x51, PAD_DOWN | PAD_RIGHT},  // keypad 3
};

KeyBinding g_key_table[PLAT_KEY_TABLE_SIZE];
PadState g_pad1;
PadState g_pad2;
uint8_t g_keyboard_state[256];
uint8_t g_joystick_present;
uint8_t g_joystick_extra_buttons;

namespace {

bool s_input_open = false;

// Joystick buttons by their index from 0, and the bits they give.
struct ButtonBits {
    uint8_t button;
    uint16_t bits;
};

const ButtonBits k_joystick_buttons[] = {
    {0, PAD_CROSS}, {1, PAD_SQUARE}, {2, PAD_TRIANGLE}, {3, PAD_CIRCLE},
};

const ButtonBits k_extra_pad_buttons[] = {
    {5, PAD_R2}, {6, PAD_L1}, {7, PAD_R1}, {8, PAD_START}, {9, PAD_SELECT},
};

uint32_t joystick_mask() {
    PlatJoystick js{};
    bool ok = g_backend->read_joystick(&js);
    // A lost device gets one re-acquire per pass; one that stays lost gives nothing.
    if (!ok && g_backend->acquire_joystick()) ok = g_backend->read_joystick(&js);
    if (!ok || !js.present) return 0;
    uint32_t mask = 0;
    if (js.x > 500) mask |= PAD_RIGHT;
    if (js.x < -500) mask |= PAD_LEFT;
    if (js.y > 500) mask |= PAD_DOWN;
    if (js.y < -500) mask |= PAD_UP;
    for (const ButtonBits& b : k_joystick_buttons) {
        if (js.buttons[b.button] & 0x80) mask |= b.bits;
    }
    if (g_joystick_extra_buttons) {
        for (const ButtonBits& b : k_extra_pad_buttons) {
            if (js.buttons[b.button] & 0x80) mask |= b.bits;
        }
    }
    return mask;
}

}  // namespace

void plat_set_key_table(const KeyBinding table[PLAT_KEY_TABLE_SIZE]) {
    std::memcpy(g_key_table, table, sizeof(g_key_table));
}

void plat_reset_key_table() { plat_set_key_table(k_default_key_table); }

int plat_init_input(void*, PlatWindow) {
    std::memset(g_keyboard_state, 0, sizeof(g_keyboard_state));
    g_joystick_present = 0;
    g_joystick_extra_buttons = 0;
    if (const char* name = g_backend->joystick_name()) {
        g_joystick_present = 1;
        g_joystick_extra_buttons = std::strcmp(name, PLAT_EXTRA_BUTTON_PAD_NAME) == 0;
        g_backend->acquire_joystick();
    }
    s_input_open = true;
    return 1;
}

uint32_t plat_read_pad_mask() {
    if (!s_input_open) return 0;
    uint32_t mask = 0;
    if (g_joystick_present) mask |= joystick_mask();
    g_backend->read_keys(g_keyboard_state);
    for (int i = 0; i < PLAT_KEY_TABLE_SIZE && g_key_table[i].scan_code != 0; ++i) {
        // Codes above 255 have no key: never pressed.
        const uint16_t code = g_key_table[i].scan_code;
        if (code < 256 && g_keyboard_state[code]) mask |= g_key_table[i].pad_bits;
    }
    return mask & 0xFFFF;
}

void plat_release_input() {
    s_input_open = false;
    g_joystick_present = 0;
    g_joystick_extra_buttons = 0;
}
