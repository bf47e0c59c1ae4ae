#include "core/ui/message_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/party/characters.h"
#include "core/data/data_files.h"
#include "core/flow/game_loop.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_frame.h"
#include "core/ui/pad_repeat.h"
#include "core/ui/text.h"
#include "core/ui/text_report.h"
#include "core/data/mode_state.h"
#include "field/map/area_record.h"
#include "field/party/party.h"
#include "menus/menus.h"
#include "platform/frame_loop.h"
#include "platform/input.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/system_texts.h"
#include "support/doubles/text_doubles.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

constexpr uint16_t CONFIRM = PAD_CIRCLE;
constexpr uint16_t CANCEL = PAD_CROSS;
constexpr uint32_t TEXTS = 0x1000;
constexpr uint32_t INSERTS = 0x3000;
constexpr uint32_t SYSTEM_TEXTS = DATA_SYSTEM_TEXT + 0x800;

// The data image's message sources, written the way the area and system files deliver them.
struct MessageImage {
    uint32_t next = TEXTS;
    uint32_t next_insert = INSERTS + 0x100;  // the table's first 128 entries
    uint32_t next_system = SYSTEM_TEXTS;

    static void put16(uint32_t at, uint32_t v) {
        g_data_image[at] = static_cast<uint8_t>(v);
        g_data_image[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    static void put32(uint32_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    }
    static uint32_t copy(uint32_t at, const Bytes& t) {
        std::memcpy(g_data_image + at, t.data(), t.size());
        return at + static_cast<uint32_t>(t.size());
    }
    void area(int n, const Bytes& t) {
        put16(2 * n, next);
        next = copy(next, t);
    }
    void insert(int n, const Bytes& t) {
        put32(4, INSERTS);
        put16(INSERTS + 2 * n, next_insert - 1 - INSERTS);
        next_insert = copy(next_insert, t);
    }
    // Banks 0..3 at fixed places of the system text, each with room for 64 entries.
    void system(uint16_t id, const Bytes& t) {
        const uint32_t bank = id >> 14;
        put32(DATA_SYSTEM_TEXT + 4 * bank, 0x100 + 0x80 * bank);
        const uint32_t bank_at = DATA_SYSTEM_TEXT + 0x100 + 0x80 * bank;
        put16(bank_at + 2 * (id & 0x3FFF), next_system - bank_at);
        next_system = copy(next_system, t);
    }
};

Bytes raw(std::initializer_list<int> bytes) {
    Bytes b;
    for (int v : bytes) b.push_back(static_cast<uint8_t>(v));
    return b;
}

// Text without its terminating zero, to be followed by more.
Bytes part(const std::string& notation) {
    Bytes b = glyph_text(notation);
    b.pop_back();
    return b;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

AreaRoutine g_handlers[128];
AreaRecord g_test_area;
std::vector<int> g_handler_answers;
uint16_t g_handler_next;

void recording_handler() {
    g_handler_answers.push_back(g_message_choice);
    g_message_id = g_handler_next;
}

class MessageWindowTest : public ::testing::Test {
protected:
    MessageImage image;

    void SetUp() override {
        text_doubles_reset();
        std::memset(g_data_image, 0, DATA_IMAGE_SIZE);
        std::memset(g_menu_windows, 0, sizeof g_menu_windows);
        sys_close_all_menu_windows();
        std::memset(&g_message_window, 0, sizeof g_message_window);
        std::memset(g_handlers, 0, sizeof g_handlers);
        g_test_area = AreaRecord{};
        g_test_area.choice_handlers = g_handlers;
        g_area_records[0] = &g_test_area;
        g_area_number = 0;
        g_handler_answers.clear();
        g_handler_next = MESSAGE_NONE;
        g_text_speed = 0;
        g_button_map[7] = CONFIRM;
        g_button_map[8] = CANCEL;
        g_pad1 = PadState{};
        g_frame_counter = 0;
        g_subscreen_choice = 9;
        g_script_scratch[0] = 0;
    }
    void TearDown() override { g_area_records[0] = nullptr; }

    // One frame of the menu windows with `pressed` newly pressed and `held` down.
    Lines frame(uint16_t pressed = 0, uint16_t held = 0) {
        g_pad1.now = static_cast<uint16_t>(pressed | held);
        g_pad1.pressed = pressed;
        text_frame_begin();
        sys_run_menu_windows();
        g_frame_counter++;
        return text_frame_trace();
    }
    // Frames until `done` holds, at most `limit`; answers how many ran.
    template <typename Pred>
    int frames_until(Pred done, int limit = 400, uint16_t held = 0) {
        int n = 0;
        while (!done() && n < limit) {
            frame(0, held);
            n++;
        }
        return n;
    }
    // The box has grown and the text has started.
    void open_area(int n, const Bytes& t) {
        image.area(n, t);
        sys_show_area_message(static_cast<uint16_t>(n));
        frames_until([] { return g_menu_windows[0].sub_state == BOX_SHOWN; });
    }
    static Lines glyph_lines(const Lines& trace) {
        Lines out;
        for (const std::string& l : trace)
            if (l.find("glyph=") != std::string::npos) out.push_back(l);
        return out;
    }
    static int glyphs_in(const Lines& trace) { return static_cast<int>(glyph_lines(trace).size()); }
};

const MessageWindowState& mw = g_message_window;

TEST_F(MessageWindowTest, TextsAreFoundByNumber) {
    image.area(0, glyph_text("AB"));
    image.area(5, glyph_text("CD"));
    image.system(0x4002, glyph_text("EF"));
    sys_show_area_message(5);
    EXPECT_EQ(mw.page_start, g_data_image + TEXTS + 3);
    EXPECT_EQ(g_message_id, 5);
    EXPECT_EQ(sys_system_text(0x4002), g_data_image + SYSTEM_TEXTS);
    sys_show_system_message(0x4002);
    EXPECT_EQ(mw.cursor, g_data_image + SYSTEM_TEXTS);

    // A bank offset that leaves the data image answers the empty text.
    MessageImage::put32(DATA_SYSTEM_TEXT + 12, 0xFFFFFF00u);
    EXPECT_EQ(sys_system_text(0xC000)[0], 0);
}

// Effects that keep a page on screen update the window each frame; one updated before any
// message started has no text yet and ends as an empty one.
TEST_F(MessageWindowTest, AWindowUpdatedBeforeAnyMessageReadsAnEmptyText) {
    g_message_window = MessageWindowState{};
    g_message_window.text_state = MSG_STATE_TEXT;
    text_frame_begin();
    sys_update_message_window();
    EXPECT_EQ(glyphs_in(text_frame_trace()), 0);
    EXPECT_EQ(mw.text_state, MSG_STATE_END);
}

TEST_F(MessageWindowTest, LeadingStyleCodeSetsTheStyleAndIsNotDrawn) {
    open_area(0, join({raw({0x0C, 3}), glyph_text("AB")}));
    EXPECT_EQ(mw.window_style, 3);
    EXPECT_EQ(mw.page_start, g_data_image + TEXTS);
    frame();
    const Lines t = glyph_lines(frame());
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NE(t[0].find("glyph=27 "), std::string::npos) << t[0];  // 'A'
}

TEST_F(MessageWindowTest, GlyphsAreRevealedAtTheTextSpeed) {
    struct Case {
        uint8_t speed;
        uint16_t held;
        int frames;  // until the last glyph's delay has run out
    };
    const Case cases[] = {{0, 0, 10}, {1, 0, 20}, {1, 0x20, 10}, {2, 0, 30}, {2, 0x20, 20}};
    for (const Case& c : cases) {
        SetUp();
        g_text_speed = c.speed;
        open_area(0, glyph_text("ABCDEFGHIJ"));
        const int n = frames_until([] { return mw.text_state == MSG_STATE_END; }, 400, c.held);
        EXPECT_EQ(n - 1, c.frames) << "speed " << int(c.speed) << " held " << c.held;
        EXPECT_EQ(mw.revealed, 10);
    }
}

TEST_F(MessageWindowTest, InstantTextAndPauses) {
    open_area(0, join({part("AB"), raw({0x10}), glyph_text("CDEFGHIJ")}));
    frame();
    EXPECT_EQ(mw.revealed, 1);
    frame();
    frame();  // code 0x10 and the rest
    EXPECT_EQ(mw.revealed, 10);
    EXPECT_EQ(mw.text_state, MSG_STATE_END);

    SetUp();
    open_area(0, join({part("A"), raw({0x0B}), glyph_text("B")}));
    EXPECT_EQ(frames_until([] { return mw.revealed == 2; }), 11);  // A, the pause, 8 frames, B
}

TEST_F(MessageWindowTest, PageBreakErasesOverSevenClipLevels) {
    open_area(0, join({part("AB"), raw({0x02}), glyph_text("CD")}));
    frames_until([] { return mw.text_state == MSG_STATE_PAGE; });
    frame();
    EXPECT_EQ(mw.text_state, MSG_STATE_PAGE);  // waits for a press
    frame(CONFIRM);
    std::vector<int> attributes;
    for (int f = 0; f < 14 && mw.text_state == MSG_STATE_PAGE; f++) {
        const Lines t = frame();
        if (glyphs_in(t) == 2) attributes.push_back(mw.clip_level);
    }
    EXPECT_EQ(attributes, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}));
    EXPECT_EQ(mw.text_state, MSG_STATE_DELAY);
    EXPECT_EQ(mw.delay, 8);
    EXPECT_EQ(mw.revealed, 0);
    EXPECT_EQ(mw.page_start, g_data_image + TEXTS + 3);
    frames_until([] { return mw.text_state == MSG_STATE_END; });
    EXPECT_EQ(mw.revealed, 2);
}

TEST_F(MessageWindowTest, InsertsStopAtTheirLimitsAndResumeAfterTheCode) {
    const Bytes long_text = glyph_text("abcdefghijklmnopqrstuvwxyz&'()*+,-./0123456789");
    std::memset(g_character_records[2].name, 'n', CHARACTER_NAME_SIZE);
    CharacterRecord* leader = fld_party_actor_record(0);
    ASSERT_NE(leader, nullptr);
    std::memset(leader->name, 'l', CHARACTER_NAME_SIZE);
    std::memset(g_name_strings[4], 's', NAME_STRING_SIZE);  // no zero: the limit ends it
    image.insert(0, glyph_text("x"));
    image.insert(1, long_text);
    struct Case {
        Bytes code;
        int glyphs;
    };
    const Case cases[] = {
        {raw({0x03}), 8}, {raw({0x04, 2}), 8}, {raw({0x07, 4}), 32}, {raw({0x08, 1}), 16},
    };
    for (const Case& c : cases) {
        std::memset(&g_message_window, 0, sizeof g_message_window);
        std::memset(g_menu_windows, 0, sizeof g_menu_windows);
        Bytes text = {0x10};
        text.insert(text.end(), c.code.begin(), c.code.end());
        text.push_back('Z');
        text.push_back(0);
        open_area(0, text);
        const Lines t = frame();
        EXPECT_EQ(mw.revealed, c.glyphs + 1) << int(c.code[0]);
        EXPECT_EQ(mw.text_state, MSG_STATE_END);
        ASSERT_EQ(glyphs_in(t), c.glyphs + 1);
        EXPECT_NE(t.back().find("glyph=52 "), std::string::npos) << t.back();  // 'Z' after the insert
    }
}

TEST_F(MessageWindowTest, InsertInsideAnInsertIsPassedOver) {
    // Name string 0 holds code 7 1: nesting would lose the return point of the outer insert.
    const Bytes inner = join({part("ab"), raw({0x07, 1, 0})});
    std::memcpy(g_name_strings[0], inner.data(), inner.size());
    std::memcpy(g_name_strings[1], "yyy", 4);
    open_area(0, join({raw({0x10, 0x07, 0}), glyph_text("Z")}));
    frame();
    EXPECT_EQ(mw.revealed, 3);  // a, b, Z
    EXPECT_EQ(mw.text_state, MSG_STATE_END);
}

TEST_F(MessageWindowTest, InvalidOperandsAndStrayCodesDoNothing) {
    const Bytes stray[] = {
        raw({0x04, 8}),  raw({0x0F, 12}), raw({0x08, 200}), raw({0x07, 32}),
        raw({0x12}),     raw({0x13}),     raw({0x15}),
    };
    for (const Bytes& code : stray) {
        SetUp();
        image.insert(0, glyph_text("x"));
        Bytes text = {0x10, 'A'};
        text.insert(text.end(), code.begin(), code.end());
        text.push_back('B');
        text.push_back(0);
        open_area(0, text);
        frame();
        EXPECT_EQ(mw.revealed, 2) << int(code[0]);
        EXPECT_EQ(mw.text_state, MSG_STATE_END) << int(code[0]);
        EXPECT_EQ(mw.effect_state, MSG_EFFECT_NONE);
        EXPECT_FALSE(mw.flags & MSG_IN_INSERT);
    }
}

TEST_F(MessageWindowTest, SoundCodePlaysItsEffect) {
    // The sound driver's cue for 0x203 is absent here: the call must simply not disturb the text.
    open_area(0, join({raw({0x10, 0x0A, 3}), glyph_text("A")}));
    frame();
    EXPECT_EQ(mw.revealed, 1);
    EXPECT_EQ(mw.text_state, MSG_STATE_END);
}

TEST_F(MessageWindowTest, ShakeMovesTheRegionAndEnds) {
    open_area(0, join({raw({0x10, 0x0F, 0, 0x0D}), part("A"), raw({0x0E}), glyph_text("B")}));
    std::vector<int> jitter;
    for (int f = 0; f < 6; f++) {
        frame();
        jitter.push_back(mw.jitter_x);
    }
    EXPECT_EQ(jitter, (std::vector<int>{-2, 0, 2, 0, -2, 0}));
    const Lines t = frame();  // jitter -2 + 2: moves A only
    ASSERT_EQ(glyphs_in(t), 2);
    EXPECT_EQ(frames_until([] { return mw.effect_state == MSG_EFFECT_NONE; }), 60 - 7);
    EXPECT_EQ(mw.jitter_x, 0);
}

TEST_F(MessageWindowTest, EnlargingPresetGrowsForThirtyFramesAndShrinksOverThirteen) {
    open_area(0, join({raw({0x10, 0x0F, 5, 0x0D}), part("A"), raw({0x0E}), glyph_text("B")}));
    Lines t = glyph_lines(frame());
    EXPECT_TRUE(mw.flags & MSG_ENLARGED);
    EXPECT_EQ(mw.effect_value, 24);
    ASSERT_EQ(glyphs_in(t), 2);
    // A is a 36 x 36 quad of the whole glyph cell; B follows 36 pixels on.
    const int x = mw.text_x, y = mw.text_y;
    char want[160];
    std::snprintf(want, sizeof want, "clut=0x7800 glyph=27 (%d,%d uv=0,0) (%d,%d uv=11,0) (%d,%d uv=0,12) (%d,%d uv=11,12)",
                  x, y, x + 36, y, x, y + 36, x + 36, y + 36);
    EXPECT_NE(t[0].find(want), std::string::npos) << t[0];
    std::snprintf(want, sizeof want, "glyph=28 (%d,", x + 36);
    EXPECT_NE(t[1].find(want), std::string::npos) << t[1];
    EXPECT_EQ(frames_until([] { return mw.effect_sub_state == 1; }), 29);
    EXPECT_EQ(mw.effect_value, 24);
    EXPECT_EQ(frames_until([] { return mw.effect_state == MSG_EFFECT_NONE; }), 13);
    EXPECT_FALSE(mw.flags & MSG_ENLARGED);
    EXPECT_EQ(mw.effect_value, 0);
}

TEST_F(MessageWindowTest, EndWaitsForAPressThenClosesTheBox) {
    open_area(0, glyph_text("A"));
    frames_until([] { return mw.text_state == MSG_STATE_END; });
    frame();
    frame();
    EXPECT_EQ(g_menu_windows[0].sub_state, BOX_SHOWN);
    frame(CONFIRM);
    EXPECT_TRUE(mw.flags & MSG_TEXT_HIDDEN);
    EXPECT_EQ(frames_until([] { return !g_menu_windows[0].active; }), 7);
    EXPECT_TRUE(g_message_flags & MSG_FINISHED);
    EXPECT_EQ(sys_update_message_window(), 0);
}

TEST_F(MessageWindowTest, AutoCloseCodeClosesTheBoxByItself) {
    open_area(0, join({part("A"), raw({0x16, 4, 0})}));
    frames_until([] { return mw.text_state == MSG_STATE_AUTO_CLOSE; });
    EXPECT_EQ(frames_until([] { return g_menu_windows[0].sub_state == BOX_SHRINKING; }), 5);
    frames_until([] { return !g_menu_windows[0].active; });
    EXPECT_TRUE(g_message_flags & MSG_FINISHED);
}

// A question of kind `kind` with `count` options after "Q".
Bytes question(int kind, int layout_count) {
    return join({part("Q"), raw({0x14, kind, 0, layout_count}), part("a"), raw({0}), part("b"), raw({0}),
                 part("c"), raw({0})});
}

TEST_F(MessageWindowTest, ShortChoiceWrapsAndHandsTheAnswerToTheAreaHandler) {
    g_handlers[5] = recording_handler;
    g_handler_next = 1;
    image.area(1, glyph_text("N"));
    open_area(0, question(5, 0x03));
    frames_until([] { return mw.text_state == MSG_STATE_SHORT_CHOICE && mw.text_sub_state == 2; });
    EXPECT_EQ(g_menu_windows[1].state, BOX_SHORT_CHOICE);
    EXPECT_EQ(mw.highest_choice, 2);
    frame(PAD_UP);
    EXPECT_EQ(g_message_choice, 2);
    frame(PAD_DOWN);
    EXPECT_EQ(g_message_choice, 0);
    frame(PAD_UP);
    frame(CONFIRM);
    frame();
    EXPECT_EQ(g_handler_answers, (std::vector<int>{2}));
    frames_until([] { return mw.text_state == MSG_STATE_END; });
    EXPECT_EQ(mw.page_start, g_data_image + TEXTS);  // message 1
    EXPECT_EQ(mw.revealed, 1);
    EXPECT_FALSE(g_message_flags & MSG_FINISHED);
}

TEST_F(MessageWindowTest, HandlerThatEndsClosesTheBoxWithoutAPress) {
    g_handlers[5] = recording_handler;
    open_area(0, question(5, 0x02));
    frames_until([] { return mw.text_state == MSG_STATE_SHORT_CHOICE && mw.text_sub_state == 2; });
    frame(CONFIRM);
    frames_until([] { return !g_menu_windows[0].active; });
    EXPECT_EQ(g_handler_answers, (std::vector<int>{0}));
    EXPECT_TRUE(g_message_flags & MSG_FINISHED);
}

TEST_F(MessageWindowTest, BuiltInKinds) {
    struct Case {
        int kind;
        int downs;
        uint16_t next;
        int subscreen_choice;
        int scratch;
    };
    const Case cases[] = {
        {128, 0, MESSAGE_NONE, 1, 0}, {128, 1, MESSAGE_NONE, 0, 0}, {129, 0, 0, 9, 30},
        {130, 1, 1, 9, 50},           {131, 0, 0, 9, 60},           {132, 1, 1, 9, 50},
        {140, 1, 1, 9, 0},            {129, 2, MESSAGE_NONE, 9, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        open_area(4, question(c.kind, 0x03));
        frames_until([] { return mw.text_state == MSG_STATE_SHORT_CHOICE && mw.text_sub_state == 2; });
        for (int i = 0; i < c.downs; i++) frame(PAD_DOWN);
        frame(CONFIRM);
        frame();
        EXPECT_EQ(g_message_id, c.next) << c.kind << "/" << c.downs;
        EXPECT_EQ(g_subscreen_choice, c.subscreen_choice) << c.kind << "/" << c.downs;
        EXPECT_EQ(g_script_scratch[0], c.scratch) << c.kind << "/" << c.downs;
    }
}

TEST_F(MessageWindowTest, ChoicesThatCannotBeAnsweredEndTheMessage) {
    const int kinds_counts[][2] = {{144, 0x02}, {255, 0x02}, {6, 0x02}, {128, 0x00}, {128, 0x10}};
    for (const auto& kc : kinds_counts) {
        SetUp();
        g_area_records[0] = kc[0] == 6 ? &g_test_area : nullptr;  // no handler 6 / no area record
        open_area(0, question(kc[0], kc[1]));
        frames_until([] { return mw.text_state != MSG_STATE_TEXT && mw.text_state != MSG_STATE_DELAY; });
        EXPECT_EQ(mw.text_state, MSG_STATE_END) << kc[0] << "/" << kc[1];
        EXPECT_FALSE(g_menu_windows[1].active);
    }
}

TEST_F(MessageWindowTest, CancelInAListChoiceBringsTheQuestionBack) {
    g_handlers[7] = recording_handler;
    g_handler_next = 1;
    image.area(1, glyph_text("N"));
    open_area(0, question(7, 0x13));
    frames_until([] { return mw.text_state == MSG_STATE_LIST_CHOICE; });
    frame();
    EXPECT_EQ(mw.text_sub_state, 0);  // the question waits for a press
    frame(CONFIRM);
    frames_until([] { return mw.text_sub_state == 3; });
    EXPECT_EQ(g_menu_windows[1].state, BOX_LIST_CHOICE);
    EXPECT_EQ(g_menu_windows[0].sub_state, BOX_CLOSED);
    EXPECT_TRUE(mw.flags & MSG_TEXT_HIDDEN);
    frame(PAD_DOWN);
    EXPECT_EQ(g_message_choice, 1);

    frame(CANCEL);
    frames_until([] { return mw.text_sub_state == 0; });
    EXPECT_FALSE(mw.flags & MSG_TEXT_HIDDEN);
    EXPECT_EQ(glyphs_in(frame()), 1);  // the question again
    frame(CONFIRM);
    frames_until([] { return mw.text_sub_state == 3; });
    EXPECT_EQ(g_message_choice, 0);
    frame(CONFIRM);
    frames_until([] { return mw.text_state == MSG_STATE_END; });
    EXPECT_EQ(g_handler_answers, (std::vector<int>{0}));
    EXPECT_EQ(mw.page_start, g_data_image + TEXTS);
    EXPECT_EQ(g_menu_windows[0].sub_state, BOX_SHOWN);
}

TEST_F(MessageWindowTest, ListChoiceThatEndsClosesEverything) {
    g_handlers[7] = recording_handler;
    open_area(0, question(7, 0x12));
    frames_until([] { return mw.text_state == MSG_STATE_LIST_CHOICE; });
    frame(CONFIRM);
    frames_until([] { return mw.text_sub_state == 3; });
    frame(CONFIRM);
    EXPECT_EQ(frames_until([] { return (g_message_flags & MSG_FINISHED) != 0; }) < 20, true);
    EXPECT_EQ(g_handler_answers, (std::vector<int>{0}));
}

TEST_F(MessageWindowTest, StartingWhileTheBoxIsOpenKeepsTheBox) {
    open_area(0, glyph_text("AB"));
    image.area(1, glyph_text("C"));
    sys_show_area_message(1);
    EXPECT_EQ(g_menu_windows[0].sub_state, BOX_SHOWN);
    frames_until([] { return mw.text_state == MSG_STATE_END; });
    EXPECT_EQ(mw.revealed, 1);
}

TEST_F(MessageWindowTest, EventModeReturnsToTheFieldWithAnInputDelay) {
    open_area(0, glyph_text("A"));
    g_game_mode = GAME_MODE_EVENT;
    g_mode_request = 2;
    frames_until([] { return mw.text_state == MSG_STATE_END; });
    frame(CONFIRM);
    frames_until([] { return (g_message_flags & MSG_FINISHED) != 0; });
    sys_mode_event();
    EXPECT_EQ(g_game_mode, GAME_MODE_FIELD);
    EXPECT_EQ(g_input_delay, 16);
    EXPECT_EQ(g_mode_request, 0);
}

TEST_F(MessageWindowTest, TextsEndAtTheEndOfTheDataImage) {
    // Texts in the last bytes of the image without a zero: every walk stops at the image's end,
    // and a two-byte glyph cut by it ends the text too.
    constexpr uint32_t END = DATA_IMAGE_SIZE;
    const uint32_t bank = END - 0x100;  // system bank 1, its entry 0 points at the last bytes
    MessageImage::put32(DATA_SYSTEM_TEXT + 4, bank - DATA_SYSTEM_TEXT);
    auto system_text_at_end = [&](const Bytes& t) {
        MessageImage::put16(bank, static_cast<uint32_t>(0x100 - t.size()));
        MessageImage::copy(END - static_cast<uint32_t>(t.size()), t);
        sys_show_system_message(0x4000);
    };
    system_text_at_end(raw({'A', 'B', 0x81}));
    frames_until([] { return mw.text_state == MSG_STATE_END; });
    EXPECT_EQ(mw.revealed, 2);
    EXPECT_EQ(glyphs_in(frame()), 2);

    // An insert text at the end: the insert ends there and the message goes on after its code.
    SetUp();
    MessageImage::put32(4, END - 0x10);
    MessageImage::put16(END - 0x10, 0x0C);  // text 0 starts one byte after table + 12
    MessageImage::copy(END - 3, raw({'x', 'y', 0x85}));
    open_area(0, join({raw({0x08, 0}), glyph_text("Z")}));
    frames_until([] { return mw.text_state == MSG_STATE_END; });
    EXPECT_EQ(mw.revealed, 3);
    EXPECT_EQ(glyphs_in(frame()), 3);

    // A list choice whose options run into the end: measured, drawn and answered.
    SetUp();
    MessageImage::put32(DATA_SYSTEM_TEXT + 4, bank - DATA_SYSTEM_TEXT);
    g_handlers[5] = recording_handler;
    system_text_at_end(raw({'Q', 0x14, 5, 0, 0x13, 'a', 0, 'b', 0x04}));
    frames_until([] { return mw.text_state == MSG_STATE_LIST_CHOICE; });
    frame(CONFIRM);
    frames_until([] { return mw.text_sub_state == 3; });
    EXPECT_EQ(g_menu_windows[1].state, BOX_LIST_CHOICE);
    EXPECT_EQ(glyphs_in(frame()), 2);  // a, b; the third option is empty
    frame(CONFIRM);
    frames_until([] { return (g_message_flags & MSG_FINISHED) != 0; });
    EXPECT_EQ(g_handler_answers, (std::vector<int>{0}));
}

TEST_F(MessageWindowTest, InsertPastTheTableIsRefusedInTheTextAndTheOptions) {
    // A table of one entry (its first entry, 2, says so). Read as a second entry, the bytes
    // after it would lead to "XY".
    MessageImage::put32(4, INSERTS);
    MessageImage::put16(INSERTS, 2);
    MessageImage::put16(INSERTS + 2, 0x10);
    MessageImage::copy(INSERTS + 0x11, glyph_text("XY"));
    g_handlers[5] = recording_handler;
    open_area(0, join({part("Q"), raw({0x08, 1, 0x14, 5, 0, 0x02}), raw({0x08, 1}), part("a"), raw({0}),
                       part("b"), raw({0})}));
    frames_until([] { return mw.text_state == MSG_STATE_SHORT_CHOICE && mw.text_sub_state == 2; });
    EXPECT_EQ(mw.revealed, 1);
    const Lines t = frame();
    EXPECT_EQ(glyphs_in(t), 3);  // Q, a, b
    for (const std::string& l : glyph_lines(t)) EXPECT_EQ(l.find("glyph=50 "), std::string::npos) << l;
}

}  // namespace

// A text looked up to be drawn that holds nothing is named on standard error, once for the run:
// the data lacks it, and the screen shows an empty box.
class MissingTextTest : public MessageWindowTest {
protected:
    void SetUp() override {
        MessageWindowTest::SetUp();
        text_frame_begin();  // the cases draw outside a frame of their own
        sys_forget_missing_texts();
        g_game_mode = GAME_MODE_FIELD;
        std::memset(g_name_strings, 0, sizeof g_name_strings);
    }
    void TearDown() override {
        g_game_mode = 0;
        MessageWindowTest::TearDown();
    }
    // Standard error while `act` runs.
    template <typename Act>
    static std::string said(Act act) {
        testing::internal::CaptureStderr();
        act();
        return testing::internal::GetCapturedStderr();
    }
    // The block the sample's builder writes: ids 0 to the largest given, the others empty.
    static void system_block(const std::map<uint16_t, std::vector<uint8_t>>& texts) {
        const std::vector<uint8_t> b = system_text_block(texts);
        std::memcpy(g_data_image + DATA_SYSTEM_TEXT, b.data(), b.size());
    }
};

TEST_F(MissingTextTest, EachSourceNamesTheTextItLacks) {
    struct Case {
        const char* what;
        std::function<void(MessageImage&)> act;
        const char* line;
    };
    const Case cases[] = {
        {"a system text left empty",
         [](MessageImage&) {
             system_block({{2, glyph_text("AB")}});
             sys_draw_text(0, 0, 0, 255, sys_system_text(1));
         },
         "tarn: system text 1 is empty\n"},
        {"a system text past the table",
         [](MessageImage&) {
             system_block({{2, glyph_text("AB")}});
             EXPECT_EQ(sys_system_text(40)[0], 0);  // not the bytes of a text taken for an offset
         },
         "tarn: system text 40 is undefined\n"},
        {"a battle's text",
         [](MessageImage&) {
             system_block({{2, glyph_text("AB")}});
             g_game_mode = GAME_MODE_BATTLE;
             sys_system_text(0);
         },
         "tarn: battle text 0 is empty\n"},
        {"a system message",
         [](MessageImage&) {
             system_block({{2, glyph_text("AB")}});
             sys_show_system_message(0);
         },
         "tarn: system text 0 is empty\n"},
        {"an area message",
         [](MessageImage& image) {
             g_area_number = 7;
             image.area(3, glyph_text(""));
             sys_show_area_message(3);
         },
         "tarn: area 7 text 3 is empty\n"},
        {"a name string the printer inserts",
         [](MessageImage&) {
             const Bytes t = glyph_text("A{n:4}B");
             sys_draw_text(0, 0, 0, 255, t.data());
         },
         "tarn: name string 4 is empty\n"},
        {"a name string a message inserts",
         [this](MessageImage&) { open_area(0, glyph_text("A{n:6}B")); frames_until([] { return mw.text_state == MSG_STATE_END; }); },
         "tarn: name string 6 is empty\n"},
        {"an insert text past its table",
         [this](MessageImage& image) {
             image.insert(0, glyph_text("X"));
             open_area(0, raw({0x30, 0x08, 200, 0x31, 0}));
             frames_until([] { return mw.text_state == MSG_STATE_END; });
         },
         "tarn: insert text 200 is undefined\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        MessageImage image;
        EXPECT_EQ(said([&] { c.act(image); }), c.line);
    }
}

TEST_F(MissingTextTest, ATextIsNamedOnceAndTextsThatHoldSomethingNever) {
    system_block({{0, glyph_text("AB")}, {1, glyph_text("   ")}, {5, glyph_text("CD")}});
    std::memcpy(g_name_strings[2], "\x27\x28", 3);
    const Bytes named = glyph_text("{n:2}");
    const std::string quiet = said([&] {
        for (uint16_t id : {0, 1, 5}) sys_draw_text(0, 0, 0, 255, sys_system_text(id));
        sys_draw_text(0, 0, 0, 255, named.data());
    });
    EXPECT_EQ(quiet, "");  // spaces are a text, as the answer labels' lead is
    const std::string twice = said([] {
        for (int k = 0; k < 3; k++) sys_system_text(3);
        sys_system_text(4);
    });
    EXPECT_EQ(twice, "tarn: system text 3 is empty\ntarn: system text 4 is empty\n");
}

// A bank given texts of its own has them; the battle's help line opens on 0x4000, which must not
// be bank 0's victory caption.
TEST_F(MissingTextTest, TheSamplesBattleBlockKeepsItsHelpLineApartFromTheVictoryCaption) {
    const std::vector<uint8_t> b = sample_battle_texts();
    std::memcpy(g_data_image + DATA_SYSTEM_TEXT, b.data(), b.size());
    g_game_mode = GAME_MODE_BATTLE;
    const std::string quiet = said([] {
        for (uint16_t id = 0; id <= 4; id++) EXPECT_NE(sys_system_text(id)[0], 0) << id;
        EXPECT_EQ(Bytes(sys_system_text(0x4000), sys_system_text(0x4000) + 2), glyph_text(" "));
    });
    EXPECT_EQ(quiet, "");
    // A bank without texts of its own shares bank 0.
    system_block({{3, glyph_text("AB")}});
    EXPECT_EQ(sys_system_text(0xC003), sys_system_text(3));
}
