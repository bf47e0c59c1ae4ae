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

// The entries the pad-mask walk reaches: up to the first scan code of 0.
static int keys_in_force() {
    int n = 0;
    while (n < PLAT_KEY_TABLE_SIZE && g_key_table[n].scan_code != 0) ++n;
    return n;
}

uint32_t plat_read_pad_mask() {
    if (!s_input_open) return 0;
    uint32_t mask = 0;
    if (g_joystick_present) mask |= joystick_mask();
    g_backend->read_keys(g_keyboard_state);
    for (int i = 0, n = keys_in_force(); i < n; ++i) {
        // Codes above 255 have no key: never pressed.
        const uint16_t code = g_key_table[i].scan_code;
        if (code < 256 && g_keyboard_state[code]) mask |= g_key_table[i].pad_bits;
    }
    return mask & 0xFFFF;
}

uint16_t plat_key_giving(uint16_t buttons) {
    for (int i = 0, n = keys_in_force(); i < n; ++i) {
        const KeyBinding& k = g_key_table[i];
        if (k.scan_code < 256 && (k.pad_bits & buttons)) return k.scan_code;
    }
    return 0;
}

// By scan code: the key's short name. A name of one character is the key's own letter, digit or
// sign; the others take two, which is as many as the button list's column holds in the small font.
struct KeyName {
    uint8_t scan_code;
    char name[3];
};

static const KeyName k_key_names[] = {
    {0x01, "Es"}, {0x02, "1"},  {0x03, "2"},  {0x04, "3"},  {0x05, "4"},  {0x06, "5"},  {0x07, "6"},
    {0x08, "7"},  {0x09, "8"},  {0x0A, "9"},  {0x0B, "0"},  {0x0C, "-"},  {0x0D, "="},  {0x0E, "BS"},
    {0x0F, "Tb"}, {0x10, "Q"},  {0x11, "W"},  {0x12, "E"},  {0x13, "R"},  {0x14, "T"},  {0x15, "Y"},
    {0x16, "U"},  {0x17, "I"},  {0x18, "O"},  {0x19, "P"},  {0x1A, "["},  {0x1B, "]"},  {0x1C, "En"},
    {0x1D, "Ct"}, {0x1E, "A"},  {0x1F, "S"},  {0x20, "D"},  {0x21, "F"},  {0x22, "G"},  {0x23, "H"},
    {0x24, "J"},  {0x25, "K"},  {0x26, "L"},  {0x27, ";"},  {0x28, "'\""}, {0x29, "`"},  {0x2A, "Sh"},
    {0x2B, "\\"}, {0x2C, "Z"},  {0x2D, "X"},  {0x2E, "C"},  {0x2F, "V"},  {0x30, "B"},  {0x31, "N"},
    {0x32, "M"},  {0x33, ","},  {0x34, "."},  {0x35, "/"},  {0x36, "Sh"}, {0x37, "K*"}, {0x38, "Al"},
    {0x39, "Sp"}, {0x3A, "CL"}, {0x3B, "F1"}, {0x3C, "F2"}, {0x3D, "F3"}, {0x3E, "F4"}, {0x3F, "F5"},
    {0x40, "F6"}, {0x41, "F7"}, {0x42, "F8"}, {0x43, "F9"}, {0x44, "10"}, {0x45, "NL"}, {0x46, "SL"},
    {0x47, "K7"}, {0x48, "K8"}, {0x49, "K9"}, {0x4A, "K-"}, {0x4B, "K4"}, {0x4C, "K5"}, {0x4D, "K6"},
    {0x4E, "K+"}, {0x4F, "K1"}, {0x50, "K2"}, {0x51, "K3"}, {0x52, "K0"}, {0x53, "K."}, {0x56, "\\"},
    {0x57, "11"}, {0x58, "12"}, {0x9C, "KE"}, {0x9D, "Ct"}, {0xB5, "K/"}, {0xB7, "PS"}, {0xB8, "Al"},
    {0xC5, "Pa"}, {0xC7, "Hm"}, {0xC8, "Up"}, {0xC9, "PU"}, {0xCB, "Lt"}, {0xCD, "Rt"}, {0xCF, "Ed"},
    {0xD0, "Dn"}, {0xD1, "PD"}, {0xD2, "In"}, {0xD3, "De"}, {0xDB, "Me"}, {0xDC, "Me"}, {0xDD, "Mn"},
};

const char* plat_key_name(uint16_t scan_code) {
    for (const KeyName& k : k_key_names)
        if (k.scan_code == scan_code) return k.name;
    return "?";
}

void plat_release_input() {
    s_input_open = false;
    g_joystick_present = 0;
    g_joystick_extra_buttons = 0;
}
