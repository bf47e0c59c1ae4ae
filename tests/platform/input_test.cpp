// Keyboard and joystick to the pad mask, and the configuration file.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/frame_loop.h"
#include "platform/input.h"
#include "support/files/temp_dir.h"

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat_select_backend("headless");
        plat_headless_reset();
        plat_reset_key_table();
    }
    void TearDown() override { plat_release_input(); }

    void hold(std::initializer_list<uint8_t> codes) {
        for (uint8_t c : codes) plat_headless_key(0, c, true);
    }
};

PlatJoystick joystick(const char* name, int x, int y, std::initializer_list<int> buttons = {}) {
    PlatJoystick j{};
    j.present = true;
    j.name = name;
    j.x = x;
    j.y = y;
    for (int b : buttons) j.buttons[b] = 0x80;
    return j;
}

struct KeyCase {
    std::vector<uint8_t> keys;
    uint32_t mask;
};

TEST_F(InputTest, DefaultKeysGiveTheirPadBits) {
    const KeyCase cases[] = {
        {{}, 0},
        {{0x49}, 0x3000},        // keypad 9: up and right
        {{0x2C, 0x39}, 0x0030},  // Z and Space
        {{0xC8, 0xCB}, 0x9000},  // up and left arrows
        {{0x1C, 0x36}, 0x0900},  // Enter and right Shift
        {{0x01, 0x2D}, 0x0040},  // Esc and X give the same bit
        {{0x4F, 0x51}, 0xE000},  // keypad 1 and 3
        {{0x02}, 0},             // an unbound key
    };
    for (const KeyCase& c : cases) {
        plat_headless_reset();
        for (uint8_t k : c.keys) plat_headless_key(0, k, true);
        plat_init_input(nullptr, PLAT_NO_WINDOW);
        EXPECT_EQ(plat_read_pad_mask(), c.mask) << "first key " << (c.keys.empty() ? 0 : c.keys[0]);
    }
}

TEST_F(InputTest, JoystickAxesAndButtons) {
    struct JoyCase {
        const char* name;
        int x, y;
        std::vector<int> buttons;
        uint32_t mask;
    };
    const char* const extra = PLAT_EXTRA_BUTTON_PAD_NAME;
    const JoyCase cases[] = {
        {"Pad", 500, -500, {}, 0},
        {"Pad", 501, 0, {}, PAD_RIGHT},
        {"Pad", -501, 501, {}, PAD_LEFT | PAD_DOWN},
        {"Pad", 0, -1000, {}, PAD_UP},
        {"Pad", 0, 0, {0, 1, 2, 3}, PAD_CROSS | PAD_SQUARE | PAD_TRIANGLE | PAD_CIRCLE},
        {"Pad", 0, 0, {4, 5, 6, 7, 8, 9}, 0},  // extra buttons only on the named pad
        {extra, 0, 0, {4, 5, 6, 7, 8, 9}, PAD_R2 | PAD_L1 | PAD_R1 | PAD_START | PAD_SELECT},
        {"microsoft sidewinder game pad", 0, 0, {8}, 0},  // the name must match exactly
        {extra, 0, 0, {10, 11}, 0},
    };
    for (const JoyCase& c : cases) {
        plat_headless_reset();
        PlatJoystick j{};
        j.present = true;
        j.name = c.name;
        j.x = c.x;
        j.y = c.y;
        for (int b : c.buttons) j.buttons[b] = 0x80;
        plat_headless_joystick(0, j);
        plat_init_input(nullptr, PLAT_NO_WINDOW);
        EXPECT_EQ(plat_read_pad_mask(), c.mask) << c.name << " x " << c.x << " y " << c.y;
    }
}

TEST_F(InputTest, LostJoystickIsReacquiredOncePerPass) {
    plat_headless_joystick(0, joystick("Pad", 1000, 0));
    hold({0x2C});
    plat_init_input(nullptr, PLAT_NO_WINDOW);

    plat_headless_lose_joystick(1);  // one re-acquire brings it back
    EXPECT_EQ(plat_read_pad_mask(), PAD_RIGHT | PAD_TRIANGLE);

    plat_headless_lose_joystick(1000);  // stays lost: nothing from it, the keyboard still reads
    EXPECT_EQ(plat_read_pad_mask(), PAD_TRIANGLE);
    EXPECT_EQ(plat_read_pad_mask(), PAD_TRIANGLE);
}

TEST_F(InputTest, PadsKeepPreviousAndPressedAndPadTwoStaysZero) {
    plat_headless_key(1, 0x2C, true);
    plat_headless_key(3, 0x2C, false);
    plat_init_input(nullptr, PLAT_NO_WINDOW);
    g_pad1 = {};
    struct Step {
        uint16_t now, previous, pressed;
    };
    const Step steps[] = {{0, 0, 0}, {0x10, 0, 0x10}, {0x10, 0x10, 0}, {0, 0x10, 0}};
    for (uint32_t pass = 0; pass < 4; ++pass) {
        g_backend->begin_pass(pass);
        plat_read_pads();
        EXPECT_EQ(g_pad1.now, steps[pass].now) << pass;
        EXPECT_EQ(g_pad1.previous, steps[pass].previous) << pass;
        EXPECT_EQ(g_pad1.pressed, steps[pass].pressed) << pass;
        EXPECT_EQ(g_pad2.now | g_pad2.previous | g_pad2.pressed, 0) << pass;
    }
}

TEST_F(InputTest, ScanCodesAbove255AreNeverPressed) {
    KeyBinding table[PLAT_KEY_TABLE_SIZE] = {{0x1FF, PAD_START}, {0x2C, PAD_CROSS}};
    plat_set_key_table(table);
    std::memset(g_keyboard_state, 0, sizeof(g_keyboard_state));
    hold({0xFF, 0x2C});
    plat_init_input(nullptr, PLAT_NO_WINDOW);
    EXPECT_EQ(plat_read_pad_mask(), PAD_CROSS);
}

TEST_F(InputTest, TableEndsAtTheFirstEmptyEntry) {
    KeyBinding table[PLAT_KEY_TABLE_SIZE] = {{0x2C, PAD_CROSS}, {0, 0}, {0x2D, PAD_START}};
    plat_set_key_table(table);
    hold({0x2C, 0x2D});
    plat_init_input(nullptr, PLAT_NO_WINDOW);
    EXPECT_EQ(plat_read_pad_mask(), PAD_CROSS);
}

// ---------------------------------------------------------------------------------------------
// The configuration file

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.enter();
        g_fullscreen = 1;
        g_device_index = 1;
        std::memset(g_key_table, 0xEE, sizeof(g_key_table));
    }
    TempDir dir;
};

bool is_default_table() {
    return std::memcmp(g_key_table, k_default_key_table, sizeof(g_key_table)) == 0;
}

TEST_F(ConfigTest, MissingOrShortFilesGiveTheDefaults) {
    struct Case {
        const char* contents;  // null: no file
        int fullscreen, device;
    };
    const Case cases[] = {
        {nullptr, 1, 1},
        {"", 1, 1},
        {"0\n", 0, 1},
        {"0\n2\n", 0, 2},        // windowed on device 2, default keys
        {"0\r\n2\r\n", 0, 2},    // written on another system
        {"yes\n3\n", 0, 3},      // not a number reads 0
        {"2\n1\n", 1, 1},        // a flag: any non-zero value is full screen, stored as 1
        {"-1\n-3\n", 1, 0},      // no device has a negative index
    };
    for (const Case& c : cases) {
        g_fullscreen = 1;
        g_device_index = 1;
        std::memset(g_key_table, 0xEE, sizeof(g_key_table));
        std::remove("TARN.CFG");
        if (c.contents) dir.write("TARN.CFG", c.contents);
        plat_read_config();
        const char* label = c.contents ? c.contents : "(none)";
        EXPECT_EQ(g_fullscreen, c.fullscreen) << label;
        EXPECT_EQ(g_device_index, c.device) << label;
        EXPECT_TRUE(is_default_table()) << label;
    }
}

TEST_F(ConfigTest, KeyLinesFillTheTableImage) {
    // Up arrow to up, then the next entry's scan code only; the rest keeps the defaults.
    dir.write("TARN.CFG", "1\n1\n200 0\n0 16\n300 1\n");
    plat_read_config();
    EXPECT_EQ(g_key_table[0].scan_code, 200);
    EXPECT_EQ(g_key_table[0].pad_bits, 0x1000);
    EXPECT_EQ(g_key_table[1].scan_code, 44 + 256);  // 300 gives the byte 44
    EXPECT_EQ(g_key_table[1].pad_bits, k_default_key_table[1].pad_bits);
    EXPECT_EQ(std::memcmp(&g_key_table[2], &k_default_key_table[2], 30 * sizeof(KeyBinding)), 0);
}

TEST_F(ConfigTest, OneKeyLineWithOneNumberKeepsTheOtherByte) {
    dir.write("TARN.CFG", "0\n1\n57\n");
    plat_read_config();
    EXPECT_EQ(g_key_table[0].scan_code, (k_default_key_table[0].scan_code & 0xFF00) | 57);
}

TEST_F(ConfigTest, KeyLinesPastTheTableAreIgnored) {
    std::string text = "0\n1\n";
    for (int i = 0; i < 200; ++i) text += std::to_string(i % 250 + 1) + " 0\n";
    dir.write("TARN.CFG", text);
    plat_read_config();
    for (int i = 0; i < PLAT_KEY_TABLE_SIZE; ++i) {
        EXPECT_EQ(g_key_table[i].scan_code, (2 * i) % 250 + 1) << i;
        EXPECT_EQ(g_key_table[i].pad_bits, (2 * i + 1) % 250 + 1) << i;
    }
}

TEST_F(ConfigTest, LongLinesCountAsSeveralSegments) {
    // 19 characters, then the rest of the line as a segment of its own: the device index.
    dir.write("TARN.CFG", "0000000000000000000" "7\n");
    plat_read_config();
    EXPECT_EQ(g_fullscreen, 0);
    EXPECT_EQ(g_device_index, 7);
    // A line of exactly 19 characters is one segment.
    dir.write("TARN.CFG", "0000000000000000000\n5\n");
    plat_read_config();
    EXPECT_EQ(g_device_index, 5);
}

// A damaged line or a table that binds no button says so in one line of its own and names
// what is taken; a sound file says nothing.
TEST_F(ConfigTest, DamagedLinesSayWhatIsWrongAndWhatIsTaken) {
    struct Case {
        std::string contents;
        const char* said;  // null: nothing
        int fullscreen, device;
        bool default_table;
        int entry_0[2] = {-1, -1};  // key entry 0's scan code and pad bits; -1: not looked at
    };
    const Case cases[] = {
        {"0\n2\n57 0\n0 16\n", nullptr, 0, 2, false},
        // Blanks after the numbers, and a CR line end, are nothing more.
        {"0\r\n1\r\n57 0 \t\r\n0 16\t\r\n", nullptr, 0, 1, false, {57, 0x1000}},
        // More after a key line's two numbers: the two give their bytes, and the line says so.
        {"0\n1\n33 0junk\n0 16\n",
         "tarn: TARN.CFG line 3 holds more than its two numbers: \"33 0junk\"; key entry 0 takes the first two as its "
         "scan code (bytes 33 and 0)\n",
         0, 1, false, {33, 0x1000}},
        {"0\n1\n300 1 7\n0 16\v\n",
         "tarn: TARN.CFG line 3 holds more than its two numbers: \"300 1 7\"; key entry 0 takes the first two as its "
         "scan code (bytes 44 and 1)\n"
         "tarn: TARN.CFG line 4 holds more than its two numbers: \"0 16\\x0B\"; key entry 0 takes the first two as its "
         "pad bits (bytes 0 and 16)\n",
         0, 1, false, {0x012C, 0x1000}},
        {"yes\n2\n", "tarn: TARN.CFG line 1 (full screen) is not a number: \"yes\"; windowed is taken\n", 0, 2, true},
        {"1x\n2\n", "tarn: TARN.CFG line 1 (full screen) is not a number: \"1x\"; full screen is taken\n", 1, 2, true},
        // Read as 0 it would be the software renderer.
        {"0\nfast\n", "tarn: TARN.CFG line 2 (rendering device) is not a number: \"fast\"; device 1 is taken\n", 0, 1,
         true},
        {"0\n\n", "tarn: TARN.CFG line 2 (rendering device) is not a number: \"\"; device 1 is taken\n", 0, 1, true},
        {"0\n-3\n", "tarn: TARN.CFG line 2 names no rendering device: -3; device 0 is taken\n", 0, 0, true},
        // A long first line counts as two segments: the second is on line 1 still.
        {"0000000000000000000" "5x\n57 0\n0 16\n",
         "tarn: TARN.CFG line 1 (rendering device) is not a number: \"5x\"; device 1 is taken\n", 0, 1, false},
        {"0\n1\n57 0\nup\n",
         "tarn: TARN.CFG line 4 is not a key line of two numbers: \"up\"; key entry 0 keeps the default's pad bits\n", 0,
         1, false},
        {"0\n1\n57\n",
         "tarn: TARN.CFG line 3 is not a key line of two numbers: \"57\"; key entry 0 keeps the high byte "
         "of the default's scan code\n",
         0, 1, false},
        // One that only begins with a number gives nothing.
        {"0\n1\n57up\n",
         "tarn: TARN.CFG line 3 is not a key line of two numbers: \"57up\"; key entry 0 keeps the default's scan "
         "code\n",
         0, 1, true},
        // No key reaches a button: none at all, one past the keyboard's 255 codes, one giving only
        // the two bits no button has.
        {"0\n1\n0 0\n", "tarn: TARN.CFG binds no key to a button; the default key table is taken\n", 0, 1, true},
        {"0\n1\n44 1\n0 16\n0 0\n", "tarn: TARN.CFG binds no key to a button; the default key table is taken\n", 0, 1,
         true},
        {"0\n1\n200 0\n0 6\n0 0\n", "tarn: TARN.CFG binds no key to a button; the default key table is taken\n", 0,
         1, true},
        // What a damaged line held is shown as text: control characters, bytes past ASCII and a
        // NUL as \xNN, a backslash and a quote escaped.
        {"\xFF\xFE\n\x1B[2J\n",
         "tarn: TARN.CFG line 1 (full screen) is not a number: \"\\xFF\\xFE\"; windowed is taken\n"
         "tarn: TARN.CFG line 2 (rendering device) is not a number: \"\\x1B[2J\"; device 1 is taken\n",
         0, 1, true},
        {std::string("1\0x\n2\n", 6), "tarn: TARN.CFG line 1 (full screen) is not a number: \"1\\x00x\"; full screen is taken\n",
         1, 2, true},
        {"0\n1\nC:\\\"x\"\t\n0 16\n",
         "tarn: TARN.CFG line 3 is not a key line of two numbers: \"C:\\\\\\\"x\\\"\\x09\"; key entry 0 keeps the "
         "default's scan code\n",
         0, 1, true},
        // Past the first three damaged lines, the rest are counted in one line.
        {"0\nfast\nup\ndown\nleft\nright\nfire\n",
         "tarn: TARN.CFG line 2 (rendering device) is not a number: \"fast\"; device 1 is taken\n"
         "tarn: TARN.CFG line 3 is not a key line of two numbers: \"up\"; key entry 0 keeps the default's scan code\n"
         "tarn: TARN.CFG line 4 is not a key line of two numbers: \"down\"; key entry 0 keeps the default's pad "
         "bits\n"
         "tarn: TARN.CFG has 3 more damaged key line(s); their key entries keep the default's bytes they do not "
         "give\n",
         0, 1, true},
        // Lines with more after their numbers are among the three named and the rest counted.
        {"0\n1\n200 0;\n0 16;\nup\n208 0;\n",
         "tarn: TARN.CFG line 3 holds more than its two numbers: \"200 0;\"; key entry 0 takes the first two as its "
         "scan code (bytes 200 and 0)\n"
         "tarn: TARN.CFG line 4 holds more than its two numbers: \"0 16;\"; key entry 0 takes the first two as its "
         "pad bits (bytes 0 and 16)\n"
         "tarn: TARN.CFG line 5 is not a key line of two numbers: \"up\"; key entry 1 keeps the default's scan code\n"
         "tarn: TARN.CFG has 1 more damaged key line(s); their key entries keep the default's bytes they do not "
         "give\n",
         0, 1, false, {200, 0x1000}},
    };
    for (const Case& c : cases) {
        g_fullscreen = 1;
        g_device_index = 1;
        std::memset(g_key_table, 0xEE, sizeof(g_key_table));
        dir.write("TARN.CFG", c.contents);
        ::testing::internal::CaptureStderr();
        plat_read_config();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, c.said ? c.said : "") << c.contents;
        EXPECT_EQ(g_fullscreen, c.fullscreen) << c.contents;
        EXPECT_EQ(g_device_index, c.device) << c.contents;
        EXPECT_EQ(is_default_table(), c.default_table) << c.contents;
        if (c.entry_0[0] >= 0) {
            EXPECT_EQ(g_key_table[0].scan_code, c.entry_0[0]) << c.contents;
            EXPECT_EQ(g_key_table[0].pad_bits, c.entry_0[1]) << c.contents;
        }
    }
    // Lines past the table are counted in one line, not one each.
    std::string text = "0\n1\n";
    for (int i = 0; i < 70; ++i) text += "200 0\n";
    dir.write("TARN.CFG", text);
    ::testing::internal::CaptureStderr();
    plat_read_config();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "tarn: TARN.CFG has 6 key line(s) past the 64th, which the key table has no room for; ignored\n");
}

// A file that is no configuration at all (random bytes here) is named in a few lines of text a
// terminal shows as it is, and the game gets the defaults for what it cannot read.
TEST_F(ConfigTest, ARandomByteFileIsNamedInAFewEscapedLines) {
    std::mt19937 random(1108);
    std::string bytes(600, 0);
    for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
    dir.write("TARN.CFG", bytes);
    ::testing::internal::CaptureStderr();
    plat_read_config();
    const std::string said = ::testing::internal::GetCapturedStderr();
    for (char c : said) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << static_cast<int>(c) << "\n" << said;
    std::vector<std::string> lines;
    std::stringstream in(said);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 4u) << said;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[i].rfind("tarn: TARN.CFG line ", 0), 0u) << lines[i];
    EXPECT_NE(lines[0].find("(full screen) is not a number"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("(rendering device) is not a number"), std::string::npos) << lines[1];
    EXPECT_TRUE(std::regex_match(lines[3], std::regex("tarn: TARN.CFG has [0-9]+ more damaged key line\\(s\\); their key "
                                                      "entries keep the default's bytes they do not give")))
        << lines[3];
    EXPECT_EQ(g_fullscreen, 0);
    EXPECT_EQ(g_device_index, 1);
    EXPECT_TRUE(is_default_table());
}

}  // namespace
