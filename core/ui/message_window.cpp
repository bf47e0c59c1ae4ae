// The message window's text logic: message lookup, the interpreter, page breaks, choices, the
// end of a message, the text effects and the drawing of the revealed glyphs. The box itself is
// menu window slot 0 (slot 1 the choice box); both sides move each other by sub-state bytes.
#include "core/ui/message_window.h"

#include <cstring>

#include "core/data/area_state.h"
#include "core/party/characters.h"
#include "core/media/commit.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/data/service_hooks.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_frame.h"
#include "core/ui/pad_repeat.h"
#include "core/media/sound_driver.h"
#include "core/ui/text.h"
#include "core/ui/text_report.h"
#include "core/ui/subscreen_state.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/input.h"
#include "platform/packets.h"

// Plays a message one step at a time and redraws it in full each frame. The interpreter moves a
// cursor through the text and counts the glyphs it has revealed; the drawing starts again at the
// page start and stops at that count, so both must agree on what a glyph is and how long an insert
// lasts. A show call sets the text, resets the state and opens menu window slot 0, whose handler
// then calls the update once per frame. The update runs the current state, then the effect, then
// the drawing, and answers 0 when the message has finished. Boxes and text wait for each other
// through the windows' sub-states.
MessageWindowState g_message_window;
// These three are other names for fields of g_message_window, so writing one changes the message
// state directly.
uint16_t& g_message_flags = g_message_window.flags;
uint16_t& g_message_id = g_message_window.message_id;
int8_t& g_message_choice = g_message_window.choice;

// Indexed by the effect code's operand: state, value, timer. Operand 4 enlarges glyphs by 11
// pixels, from 12 to 23, and holds that for 30 frames.
const MessageEffectPreset k_message_effect_presets[MESSAGE_EFFECT_PRESETS] = {
    {MSG_EFFECT_SHAKE, 0, 60},   {MSG_EFFECT_SHAKE, 0, 120},   {MSG_EFFECT_SHAKE, 0, MESSAGE_ENDLESS},
    {MSG_EFFECT_ENLARGE, 6, 30}, {MSG_EFFECT_ENLARGE, 11, 30}, {MSG_EFFECT_ENLARGE, 24, 30},
    {MSG_EFFECT_ENLARGE, 6, 60}, {MSG_EFFECT_ENLARGE, 11, 60}, {MSG_EFFECT_ENLARGE, 24, 60},
    {MSG_EFFECT_ENLARGE, 6, MESSAGE_ENDLESS}, {MSG_EFFECT_ENLARGE, 11, MESSAGE_ENDLESS},
    {MSG_EFFECT_ENLARGE, 24, MESSAGE_ENDLESS},
};

namespace {

MessageWindowState& mw = g_message_window;

// Message codes.
enum : uint8_t {
    CODE_END = 0x00,
    CODE_NEW_LINE = 0x01,
    CODE_PAGE = 0x02,
    CODE_LEADER_NAME = 0x03,
    CODE_RECORD_NAME = 0x04,
    CODE_COLOUR = 0x05,
    CODE_COLOUR_OFF = 0x06,
    CODE_NAME_STRING = 0x07,
    CODE_INSERT_TEXT = 0x08,
    CODE_NOTHING = 0x09,
    CODE_SOUND = 0x0A,
    CODE_PAUSE = 0x0B,
    CODE_STYLE = 0x0C,
    CODE_REGION_ON = 0x0D,
    CODE_REGION_OFF = 0x0E,
    CODE_EFFECT = 0x0F,
    CODE_INSTANT_A = 0x10,
    CODE_INSTANT_B = 0x11,
    CODE_CHOICE = 0x14,
    CODE_AUTO_CLOSE = 0x16,
    CODE_LIMIT = 0x17,  // bytes from here on are glyphs
};

constexpr uint8_t GLYPH_SPACE = 32;
constexpr int LINE_HEIGHT = 14;
constexpr int CELL = 12;
constexpr uint8_t PAGE_DELAY = 8;
constexpr uint8_t PAUSE_FRAMES = 8;
constexpr uint16_t SOUND_BASE = 0x200;
constexpr uint16_t BUTTON_TEXT_FAST = 0x20;
// At this clip level the page counts as erased.
constexpr uint8_t CLIP_GONE = 7;
constexpr uint32_t INSERT_TABLE_POINTER = 4;

// Glyph delays; held fast button gives T[speed], otherwise T[speed + 1].
const uint8_t k_glyph_delays[4] = {0, 0, 1, 2};

// Countdown an insert starts with, by code 3, 4, 7, 8: one step more than its characters.
uint8_t insert_countdown(uint8_t code) {
    // The interpreter counts down before it takes a step, so 9 allows eight steps inside the
    // insert and returns on the ninth. draw_walk passes one less as its step limit and thereby
    // stops at the same character.
    switch (code) {
    case CODE_NAME_STRING: return 33;
    case CODE_INSERT_TEXT: return 17;
    default: return 9;
    }
}

uint16_t image_u16(uint32_t offset) {
    // Reading outside the image gives 0 instead of touching memory past it.
    if (offset + 2 > DATA_IMAGE_SIZE) return 0;
    return static_cast<uint16_t>(g_data_image[offset] | (g_data_image[offset + 1] << 8));
}

uint32_t image_u32(uint32_t offset) {
    if (offset + 4 > DATA_IMAGE_SIZE) return 0;
    // Low half first, like the bytes within each half.
    return static_cast<uint32_t>(image_u16(offset)) | (static_cast<uint32_t>(image_u16(offset + 2)) << 16);
}

// A text at `offset` of the data image, or the empty text when it lies outside.
const uint8_t* image_text(uint64_t offset) {
    // The offset is 64 bits wide so that sums of a bank and an entry cannot wrap back into the
    // image.
    return offset < DATA_IMAGE_SIZE ? g_data_image + offset : k_text_end;
}


}  // namespace

// The texts follow the table, so its first entry also bounds the count of entries.
const uint8_t* sys_insert_text(uint8_t n) {
    const uint32_t table = image_u32(INSERT_TABLE_POINTER);
    if (table >= DATA_IMAGE_SIZE) return sys_checked_text(TextSource::INSERT, n, nullptr);
    // A first entry of 20 means the texts start 20 bytes in, after ten two-byte entries, so n may
    // be 0 to 9.
    const uint32_t count = image_u16(table) / 2u;
    if (n >= count) return sys_checked_text(TextSource::INSERT, n, nullptr);
    // The text begins one byte after the offset in the table.
    const uint64_t start = static_cast<uint64_t>(table) + image_u16(table + 2u * n) + 1;
    return sys_checked_text(TextSource::INSERT, n, start < DATA_IMAGE_SIZE ? g_data_image + start : nullptr);
}

namespace {

// The text an insert code stands for, or null when its operand names nothing.
const uint8_t* insert_source(uint8_t code, uint8_t n) {
    // The interpreter and the drawing both ask here, and both pass over the code on null. The
    // drawing asks anew each frame, so a name that changes length while its page is up shifts
    // which later glyphs count as revealed.
    switch (code) {
    case CODE_LEADER_NAME: {
        const CharacterRecord* r = g_service_hooks.party_actor_record(0);
        return r ? sys_checked_text(TextSource::LEADER_NAME, 0, r->name) : nullptr;
    }
    case CODE_RECORD_NAME:
        if (n >= CHARACTER_RECORD_COUNT) return nullptr;
        return sys_checked_text(TextSource::RECORD_NAME, n, g_character_records[n].name);
    case CODE_NAME_STRING: return n < NAME_STRING_COUNT ? sys_checked_text(TextSource::NAME_STRING, n, g_name_strings[n]) : nullptr;
    case CODE_INSERT_TEXT: return sys_insert_text(n);
    default: return nullptr;
    }
}

MenuWindow& box() { return g_menu_windows[0]; }
MenuWindow& choice_box() { return g_menu_windows[1]; }

// The choice handler closes its window a step after reaching the closed sub-state, so either sign
// counts as gone.
bool choice_box_closed() { return !choice_box().active || choice_box().sub_state == BOX_CLOSED; }

uint16_t pad_pressed() { return g_pad1.pressed; }

// ---------------------------------------------------------------------------------------------
// Choice handlers

// Next messages of the built-in kinds 128..143 for options 0 and 1.
struct BuiltInChoice {
    // The message to go on with, by option; MESSAGE_NONE ends the conversation.
    uint16_t next[2];
    uint8_t scratch[2];  // g_script_scratch byte 0 for options 0 and 1; 0 sets nothing
};

// Indexed by the kind less 128. For kind 130, option 1 goes on with message 1 and writes 50 to the
// scratch byte.
const BuiltInChoice k_built_in_choices[MESSAGE_BUILT_IN_KINDS] = {
    {{MESSAGE_NONE, MESSAGE_NONE}, {0, 0}},  // 128
    {{0, 1}, {30, 40}},                      // 129
    {{0, 1}, {30, 50}},                      // 130
    {{0, 1}, {60, 70}},                      // 131
    {{0, 1}, {30, 50}},                      // 132
    {{0, 1}, {0, 0}}, {{0, 1}, {0, 0}}, {{0, 1}, {0, 0}}, {{0, 1}, {0, 0}}, {{0, 1}, {0, 0}},
    {{0, 1}, {0, 0}}, {{0, 1}, {0, 0}}, {{0, 1}, {0, 0}}, {{0, 1}, {0, 0}}, {{0, 1}, {0, 0}},
    {{0, 1}, {0, 0}},                        // 133..143
};

bool choice_kind_valid(uint8_t kind) {
    // Kinds from the first built-in one up have to lie in the table; lower kinds belong to the
    // area, which must supply a handler.
    if (kind >= MESSAGE_FIRST_BUILT_IN_KIND) return kind < MESSAGE_FIRST_BUILT_IN_KIND + MESSAGE_BUILT_IN_KINDS;
    return g_service_hooks.area_choice_handler(kind) != nullptr;
}

void run_built_in_choice(uint8_t kind) {
    // The caller has checked the kind, so the subtraction stays inside the table.
    const BuiltInChoice& c = k_built_in_choices[kind - MESSAGE_FIRST_BUILT_IN_KIND];
    const int option = g_message_choice;
    // The kinds know two answers; any further option ends the message.
    if (option < 0 || option > 1) {
        g_message_id = MESSAGE_NONE;
        return;
    }
    g_message_id = c.next[option];
    // The first built-in kind also reports its answer: 1 for option 0, 0 for option 1.
    if (kind == MESSAGE_FIRST_BUILT_IN_KIND) g_subscreen_choice = option == 0 ? 1 : 0;
    if (c.scratch[option] != 0) g_script_scratch[0] = c.scratch[option];
}

void run_choice_handler() {
    const uint8_t kind = mw.choice_kind;
    if (kind >= MESSAGE_FIRST_BUILT_IN_KIND) {
        if (kind < MESSAGE_FIRST_BUILT_IN_KIND + MESSAGE_BUILT_IN_KINDS) run_built_in_choice(kind);
        else g_message_id = MESSAGE_NONE;
        return;
    }
    // The answer of a handler is what it leaves in g_message_id, which the choice states read
    // next. One that does not write it keeps the id of the present message, and that message
    // starts again.
    const ServiceRoutine handler = g_service_hooks.area_choice_handler(kind);
    if (handler) handler();
    else g_message_id = MESSAGE_NONE;
}

// Up and down move the highlighted option with wrap-around.
void move_choice() {
    const uint16_t keys = sys_pad_repeat(static_cast<uint16_t>(pad_pressed() & (PAD_UP | PAD_DOWN)));
    // With three options the highest index is 2: up from 0 goes to 2, down from 2 to 0. Both keys
    // together cancel out, since the second line undoes the first.
    if (keys & PAD_UP) g_message_choice = static_cast<int8_t>(g_message_choice > 0 ? g_message_choice - 1 : mw.highest_choice);
    if (keys & PAD_DOWN) g_message_choice = static_cast<int8_t>(g_message_choice < mw.highest_choice ? g_message_choice + 1 : 0);
}

// The button goes through g_button_map, so confirm and cancel follow the player's assignment.
bool confirm_pressed() { return (pad_pressed() & g_button_map[BUTTON_CONFIRM]) != 0; }
bool cancel_pressed() { return (pad_pressed() & g_button_map[BUTTON_CANCEL]) != 0; }

// ---------------------------------------------------------------------------------------------
// Interpreter

// One step at the cursor; answers true when the frame goes on with another step.
bool run_text_step() {
    if (mw.flags & MSG_IN_INSERT) {
        // Ends an insert that has used up its characters without meeting a zero. The same step
        // then goes on with the text behind the insert code.
        if (--mw.insert_countdown == 0) {
            mw.flags &= static_cast<uint16_t>(~MSG_IN_INSERT);
            mw.cursor = sys_text_skip(mw.insert_return, 1);
        }
    }
    // A window updated before any message started has no text yet: it reads as an empty one.
    const uint8_t* s = mw.cursor ? mw.cursor : k_text_end;
    // A glyph cut by the end of the data image ends the text like its zero byte.
    const int length = sys_text_char_bytes(s);
    const uint8_t b = length != 0 ? sys_text_byte(s) : static_cast<uint8_t>(CODE_END);
    // Only a byte that is not the end has one after it.
    const uint8_t operand = b != CODE_END ? sys_text_byte(s, 1) : 0;
    const bool instant = (mw.flags & MSG_INSTANT) != 0;
    if (b >= CODE_LIMIT) {
        // Counts glyphs rather than bytes; draw_walk uses the same CODE_LIMIT test to count them
        // back.
        mw.revealed++;
        mw.cursor = sys_text_skip(s, length);
        if (instant) return true;
        // Held to 2 so that speed + 1 stays inside the four delays.
        const uint8_t speed = g_text_speed < 2 ? g_text_speed : 2;
        // A delay of d shows a glyph every d + 1 frames. Speed 2 gives a delay of 2, or 1 while
        // the fast button is held; speed 0 gives 0 either way.
        mw.delay = k_glyph_delays[(g_pad1.now & BUTTON_TEXT_FAST) ? speed : speed + 1];
        if (mw.delay != 0) mw.text_state = MSG_STATE_DELAY;
        return false;
    }
    switch (b) {
    case CODE_END:
        // A zero inside an insert ends just the insert, and the message resumes behind the code.
        if (mw.flags & MSG_IN_INSERT) {
            mw.flags &= static_cast<uint16_t>(~MSG_IN_INSERT);
            mw.cursor = sys_text_skip(mw.insert_return, 1);
            return instant;
        }
        mw.text_state = MSG_STATE_END;
        mw.text_sub_state = 0;
        return false;
    case CODE_PAGE:
        // The cursor goes past the code first, because state_page makes it the start of the next
        // page.
        mw.cursor = sys_text_skip(s, 1);
        mw.text_state = MSG_STATE_PAGE;
        mw.text_sub_state = 0;
        return false;
    case CODE_LEADER_NAME:
    case CODE_RECORD_NAME:
    case CODE_NAME_STRING:
    case CODE_INSERT_TEXT: {
        const int code_length = b == CODE_LEADER_NAME ? 1 : 2;
        // One return point: an insert inside an insert is passed over.
        const uint8_t* text = (mw.flags & MSG_IN_INSERT) ? nullptr : insert_source(b, operand);
        if (!text) {
            // The operand is skipped along with the code, and no frame is lost on it.
            mw.cursor = sys_text_skip(s, code_length);
            return true;
        }
        mw.flags |= MSG_IN_INSERT;
        // Points at the last byte of the insert code; both ways out of an insert skip one more. A
        // record name code at byte 10 with its operand at 11 returns to 11 and resumes at 12.
        mw.insert_return = sys_text_skip(s, code_length - 1);
        mw.insert_countdown = insert_countdown(b);
        mw.cursor = text;
        // An insert text shows its first glyph on this same frame; the names start on the next one
        // unless the text is instant.
        return b == CODE_INSERT_TEXT || instant;
    }
    case CODE_COLOUR:
    case CODE_STYLE:
        // Neither matters to the reveal: the colour is applied by draw_walk, and the style is read
        // when a message is opened.
        mw.cursor = sys_text_skip(s, 2);
        return true;
    case CODE_SOUND:
        // Sounds belong here and not in the drawing, which walks the same codes again every frame
        // and would repeat them.
        sys_play_sound_effect(static_cast<uint16_t>(SOUND_BASE + operand));
        mw.cursor = sys_text_skip(s, 2);
        return true;
    case CODE_PAUSE:
        mw.delay = static_cast<uint8_t>(mw.delay + PAUSE_FRAMES);
        mw.text_state = MSG_STATE_DELAY;
        mw.cursor = sys_text_skip(s, 1);
        return false;
    case CODE_EFFECT:
        // An operand past the presets leaves the running effect as it is.
        if (operand < MESSAGE_EFFECT_PRESETS) {
            const MessageEffectPreset& p = k_message_effect_presets[operand];
            mw.effect_state = p.effect_state;
            mw.effect_sub_state = 0;
            mw.effect_value = p.effect_value;
            mw.effect_timer = p.effect_timer;
        }
        mw.cursor = sys_text_skip(s, 2);
        return true;
    case CODE_INSTANT_A:
    case CODE_INSTANT_B:
        // Both codes do the same, toggling the flag: the first one met starts a run that appears
        // within a single frame, and the next of either ends it.
        mw.flags ^= MSG_INSTANT;
        mw.cursor = sys_text_skip(s, 1);
        return true;
    case CODE_CHOICE: {
        // The code is four bytes long: itself, the kind, a byte not read here, and the counts.
        // Counts of 0x13 mean layout 1, the list box, with three options, so the highest index is
        // 2; 0x02 is the short box with two.
        const uint8_t counts = sys_text_byte(s, 3);
        mw.choice_kind = operand;
        mw.choice_layout = static_cast<uint8_t>(counts >> 4);
        mw.highest_choice = static_cast<int8_t>((counts & 15) - 1);
        // Leaves the cursor on the first option's text, where the choice box measures and draws
        // from.
        mw.cursor = sys_text_skip(s, 4);
        mw.text_sub_state = 0;
        // A choice without options, of no known kind or without its area handler cannot be
        // answered: the message ends there.
        if (mw.highest_choice < 0 || !choice_kind_valid(mw.choice_kind)) mw.text_state = MSG_STATE_END;
        else mw.text_state = mw.choice_layout == 0 ? MSG_STATE_SHORT_CHOICE : MSG_STATE_LIST_CHOICE;
        return false;
    }
    case CODE_AUTO_CLOSE:
        // The operand is the number of frames the message stays up before it closes.
        mw.delay = operand;
        mw.cursor = sys_text_skip(s, 2);
        mw.text_state = MSG_STATE_AUTO_CLOSE;
        mw.text_sub_state = 0;
        return false;
    default:  // 1, 6, 9, 13, 14 and the unused codes
        // New line, colour off and the region codes act only in draw_walk; here they take a step
        // and reveal nothing.
        mw.cursor = sys_text_skip(s, 1);
        return true;
    }
}

// ---------------------------------------------------------------------------------------------
// States

void state_delay() {
    // Zero is tested before the decrement, which would otherwise wrap to 255.
    if (mw.delay == 0 || --mw.delay == 0) mw.text_state = MSG_STATE_TEXT;
}

// The page scrolls away over the clip levels, one level every second frame; true once gone.
// The delay byte is free while a page is erased and serves as the frame toggle.
bool erase_page() {
    // With the delay starting at 0, the level rises on the second, fourth and later even calls, so
    // the seventh level, and with it the end of the erase, comes on call 14.
    mw.delay ^= 1;
    if (mw.delay & 1) return false;
    if (++mw.clip_level < CLIP_GONE) return false;
    mw.flags &= static_cast<uint16_t>(~(MSG_TEXT_HIDDEN | MSG_ENLARGED));
    // Has to happen together with the new page start; the old count would show part of the next
    // text at once.
    mw.revealed = 0;
    mw.clip_level = 0;
    mw.effect_value = 0;
    // The toggle is finished with, so the byte goes back to being a delay, here the pause before
    // the next text.
    mw.delay = PAGE_DELAY;
    mw.text_state = MSG_STATE_DELAY;
    mw.text_sub_state = 0;
    return true;
}

void begin_erase() {
    // erase_page relies on both starting from 0: the level counts up to the end, and the delay
    // decides which frames count.
    mw.clip_level = 0;
    mw.delay = 0;
}

void state_page() {
    if (mw.text_sub_state == 0) {
        // The marker blinks until a button is pressed.
        sys_draw_page_marker();
        if (pad_pressed() == 0) return;
        begin_erase();
        mw.text_sub_state = 1;
        return;
    }
    // The old page is drawn from page_start while it is cut away, so the pointer moves only when
    // nothing of that page is left.
    if (erase_page()) mw.page_start = mw.cursor;
}

void wait_box_closed() {
    // The box handler sets this sub-state when the box has shrunk. The flag makes the update
    // answer 0, and message_closed then closes the window.
    if (box().sub_state == BOX_CLOSED) mw.flags |= MSG_FINISHED;
}

void state_end() {
    if (mw.text_sub_state == 0) {
        // After a choice the player has already pressed a button, so the flag lets the message
        // close without another press.
        if (!(mw.flags & MSG_END_WITHOUT_WAIT) && pad_pressed() == 0) return;
        // The text is hidden on the frame the box starts to shrink, so no glyphs hang over the
        // smaller outline.
        mw.flags |= MSG_TEXT_HIDDEN;
        box().sub_state = BOX_SHRINKING;
        mw.text_sub_state = 1;
        return;
    }
    wait_box_closed();
}

void state_auto_close() {
    if (mw.text_sub_state == 0) {
        // An operand of 30 waits 30 frames and starts closing on the next; 0 closes at once.
        if (mw.delay != 0) {
            mw.delay--;
            return;
        }
        box().sub_state = BOX_SHRINKING;
        mw.flags |= MSG_TEXT_HIDDEN;
        mw.text_sub_state = 1;
        return;
    }
    wait_box_closed();
}

void open_choice_box(uint8_t window_state) {
    g_message_choice = 0;
    // A refused open means slot 1 is still in use, and its record is then left alone.
    if (sys_open_menu_window(1, 0) != MENU_OPEN_REFUSED) {
        choice_box().state = window_state;
        choice_box().layer = MENU_LAYER_TOP;
    }
}

void end_after_choice() {
    // Lets state_end skip its wait for a button.
    mw.flags |= MSG_END_WITHOUT_WAIT;
    mw.text_state = MSG_STATE_END;
    mw.text_sub_state = 0;
}

void state_short_choice() {
    // The message stays on screen beside the short box. Steps: open, wait until shown, choose,
    // answer, wait until the box is gone, then erase the page and go on.
    switch (mw.text_sub_state) {
    case 0:
        open_choice_box(BOX_SHORT_CHOICE);
        mw.text_sub_state = 1;
        break;
    case 1:
        // Presses count only once the box is fully open, so the options are visible before one can
        // be taken.
        if (choice_box().sub_state == BOX_SHOWN) mw.text_sub_state = 2;
        break;
    case 2:
        if (confirm_pressed()) mw.text_sub_state = 3;
        else move_choice();
        break;
    case 3:
        // Runs before the box shrinks; step 4 decides by the message id it leaves whether to end
        // or go on.
        run_choice_handler();
        mw.clip_level = 0;
        choice_box().sub_state = BOX_SHRINKING;
        mw.text_sub_state = 4;
        break;
    case 4:
        if (!choice_box_closed()) break;
        if (g_message_id == MESSAGE_NONE) {
            end_after_choice();
            break;
        }
        begin_erase();
        mw.text_sub_state = 5;
        break;
    default:
        // erase_page has already left this state by the time it answers true; the next message
        // then supplies the new text.
        if (erase_page()) sys_start_next_message();
        break;
    }
}

void state_list_choice() {
    // The list replaces the message: after a press the message box shrinks while the list opens.
    // Cancel brings the message back to be read again, an answer leads to the next message or the
    // end.
    switch (mw.text_sub_state) {
    case 0:
        sys_draw_page_marker();
        if (pad_pressed() != 0) mw.text_sub_state = 1;
        break;
    case 1:
        open_choice_box(BOX_LIST_CHOICE);
        mw.flags |= MSG_TEXT_HIDDEN;
        box().sub_state = BOX_SHRINKING;
        mw.text_sub_state = 2;
        break;
    case 2:
        // The message box handler keeps calling the update while its box is closed, which is what
        // lets these steps run. Both animations have to be over before input is read.
        if (choice_box().active && choice_box().sub_state == BOX_SHOWN && box().sub_state == BOX_CLOSED)
            mw.text_sub_state = 3;
        break;
    case 3:
        if (cancel_pressed()) {
            choice_box().sub_state = BOX_SHRINKING;
            // Goes to growing and not to set-up: the record still holds the steps and the final
            // place, while set-up has cleared the narrow and boxless bits from the style and would
            // build a plain wide box.
            box().sub_state = BOX_GROWING;
            mw.text_sub_state = 4;
        } else if (confirm_pressed()) {
            mw.text_sub_state = 5;
        } else {
            move_choice();
        }
        break;
    case 4:
        // The list must be gone before a press may open it again.
        if (box().sub_state == BOX_SHOWN && choice_box_closed()) {
            mw.flags &= static_cast<uint16_t>(~MSG_TEXT_HIDDEN);
            mw.text_sub_state = 0;
        }
        break;
    case 5:
        run_choice_handler();
        choice_box().sub_state = BOX_SHRINKING;
        if (g_message_id == MESSAGE_NONE) {
            mw.text_sub_state = 7;
        } else {
            // The answer leads to another message, so the box comes back first, and the text stays
            // hidden until it is fully open.
            box().sub_state = BOX_GROWING;
            mw.text_sub_state = 6;
        }
        break;
    case 6:
        if (box().sub_state != BOX_SHOWN) break;
        mw.flags &= static_cast<uint16_t>(~MSG_TEXT_HIDDEN);
        // No erase is needed here, as the old text went out of sight when the list opened.
        sys_start_next_message();
        break;
    default:
        if (!choice_box_closed()) break;
        mw.flags |= MSG_END_WITHOUT_WAIT;
        // The box shrank before the list appeared, so the end state is entered at its second step,
        // which just sees the closed box and finishes. The first step would shrink it once more.
        box().sub_state = BOX_CLOSED;
        mw.text_state = MSG_STATE_END;
        mw.text_sub_state = 1;
        break;
    }
}

void state_none() {}

using MessageStateFn = void (*)();

// Indexed by text_state, so the order must follow the MSG_STATE_ values.
const MessageStateFn k_message_states[] = {
    sys_run_message_text,  // 0
    state_delay,           // 1
    state_end,             // 2
    state_page,            // 3
    state_list_choice,     // 4
    state_short_choice,    // 5
    state_none,            // 6
    state_auto_close,      // 7
};

// ---------------------------------------------------------------------------------------------
// Effects

void effect_none(MessageWindowState&) {}

void effect_shake(MessageWindowState& mw) {
    // Sub-state 0 moves left, 1 right.
    if (mw.effect_sub_state == 0) {
        // From 0 the offset runs -2, 0, 2, 0 and repeats every four frames.
        mw.jitter_x = static_cast<int8_t>(mw.jitter_x - 2);
        if (mw.jitter_x <= -2) mw.effect_sub_state = 1;
    } else {
        mw.jitter_x = static_cast<int8_t>(mw.jitter_x + 2);
        if (mw.jitter_x >= 2) mw.effect_sub_state = 0;
    }
    // An endless timer is left untouched. Otherwise a timer of 60 lasts 60 calls, and testing 0
    // first keeps it from wrapping.
    if (mw.effect_timer != MESSAGE_ENDLESS && (mw.effect_timer == 0 || --mw.effect_timer == 0)) {
        mw.effect_state = MSG_EFFECT_NONE;
        // Without this the text could stay two pixels off when the shake stops.
        mw.jitter_x = 0;
    }
}

void effect_enlarge(MessageWindowState& mw) {
    if (mw.effect_sub_state == 0) {
        // Set again each frame while the hold lasts, so it comes back if a page erase has cleared
        // it.
        mw.flags |= MSG_ENLARGED;
        if (mw.effect_timer != MESSAGE_ENDLESS && (mw.effect_timer == 0 || --mw.effect_timer == 0))
            mw.effect_sub_state = 1;
        return;
    }
    // Shrinks back two pixels a frame: 11 goes 9, 7, 5, 3, 1 and ends on the sixth frame, when it
    // falls below 0.
    mw.effect_value = static_cast<int16_t>(mw.effect_value - 2);
    if (mw.effect_value < 0) {
        mw.flags &= static_cast<uint16_t>(~MSG_ENLARGED);
        mw.effect_value = 0;
        mw.effect_state = MSG_EFFECT_NONE;
    }
}

using MessageEffectFn = void (*)(MessageWindowState&);

// Indexed by effect_state, in the order of the MSG_EFFECT_ values.
const MessageEffectFn k_message_effects[] = {
    effect_none,     // 0
    effect_shake,    // 1
    effect_enlarge,  // 2
};

// ---------------------------------------------------------------------------------------------
// Drawing

// Rows cut from the bottom of an enlarged glyph by clip level.
const uint8_t k_enlarged_cut[8] = {0, 2, 4, 6, 8, 10, 12, 12};

// The glyph the next-page marker is drawn with: a cell of the frame-glyph sheet's page.
constexpr uint8_t MARKER_U = 0;
constexpr uint8_t MARKER_V = 248;
constexpr uint16_t MARKER_CLUT = 0x7800;

// Passed by reference into inserts, so a colour or region set inside a name still holds behind it,
// and the glyph count is shared.
struct DrawWalk {
    int16_t line_x;
    uint8_t colour;
    bool region;
    int left;  // glyphs still to draw
};

void draw_glyph(DrawWalk& w, const uint8_t* s) {
    int16_t x = static_cast<int16_t>(mw.draw_x);
    // These two glyphs hang out into the margin at the start of a line.
    const uint8_t b = sys_text_byte(s);
    // Only the drawing position moves back by a cell; the pen advances from the unshifted column.
    if (x == w.line_x && (b == 0x2A || b == 0x3C)) x = static_cast<int16_t>(x - CELL);
    // Clip level in the high four bits, colour in the low four: level 3 with colour 5 gives 0x35.
    // The colour is masked to 15 where it is read, so the two do not mix.
    const uint8_t attribute = static_cast<uint8_t>(mw.clip_level * 16 + w.colour);
    if (w.region && (mw.flags & MSG_ENLARGED)) {
        const uint16_t saved = mw.draw_x;
        // The enlarged drawing takes its position from mw.draw_x, so the column is lent to it and
        // the pen worked out from the saved one.
        mw.draw_x = static_cast<uint16_t>(x);
        if (b != GLYPH_SPACE) sys_draw_enlarged_glyph(sys_text_glyph(s), w.colour);
        // The pen moves by the enlarged width, so a value of 11 spaces glyphs 23 pixels apart.
        mw.draw_x = static_cast<uint16_t>(saved + mw.effect_value + CELL);
        return;
    }
    // The shake moves only glyphs inside a region; the others stay in place.
    if (w.region) sys_draw_text(static_cast<uint16_t>(x + mw.jitter_x), static_cast<uint16_t>(mw.draw_y + mw.jitter_y), attribute, 1, s);
    else sys_draw_text(static_cast<uint16_t>(x), mw.draw_y, attribute, 1, s);
    mw.draw_x = static_cast<uint16_t>(mw.draw_x + CELL);
}

// Walks `s` drawing glyphs until the count is drawn, the text ends or `steps` run out; inserts
// are followed from the top level only. Answers false once the glyph count is reached.
bool draw_walk(DrawWalk& w, const uint8_t* s, int steps, bool in_insert) {
    // A step limit of -1 counts down away from 0 and so sets no limit; an insert passes its
    // character count.
    for (; w.left > 0 && steps != 0; steps--) {
        const int length = sys_text_char_bytes(s);
        const uint8_t b = length != 0 ? sys_text_byte(s) : static_cast<uint8_t>(CODE_END);
        const uint8_t operand = b != CODE_END ? sys_text_byte(s, 1) : 0;
        if (b >= CODE_LIMIT) {
            draw_glyph(w, s);
            w.left--;
            s = sys_text_skip(s, length);
            continue;
        }
        int step = 1;
        switch (b) {
        // True also tells the outer walk that an insert ended early and the text goes on behind
        // it.
        case CODE_END: return true;
        case CODE_NEW_LINE:
            mw.draw_x = static_cast<uint16_t>(w.line_x);
            mw.draw_y = static_cast<uint16_t>(mw.draw_y + LINE_HEIGHT);
            break;
        case CODE_LEADER_NAME:
        case CODE_RECORD_NAME:
        case CODE_NAME_STRING:
        case CODE_INSERT_TEXT: {
            const uint8_t* text = in_insert ? nullptr : insert_source(b, operand);
            // False means the last revealed glyph lay inside the insert, so nothing behind it may
            // be drawn.
            if (text && !draw_walk(w, text, insert_countdown(b) - 1, true)) return false;
            step = b == CODE_LEADER_NAME ? 1 : 2;
            break;
        }
        case CODE_COLOUR: w.colour = operand & 15; step = 2; break;
        case CODE_COLOUR_OFF: w.colour = 0; break;
        case CODE_REGION_ON: w.region = true; break;
        case CODE_REGION_OFF: w.region = false; break;
        // These have already acted in the interpreter and are just passed over. The walk stops at
        // the last revealed glyph, so a choice that halted the message lies beyond it.
        case CODE_SOUND:
        case CODE_STYLE:
        case CODE_EFFECT:
        case CODE_CHOICE: step = 2; break;
        default: break;
        }
        s = sys_text_skip(s, step);
    }
    // Separates an insert cut off by its step limit, with glyphs still to draw, from a finished
    // count.
    return w.left > 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Interfaces

const uint8_t* sys_area_text(uint16_t n) {
    // Area entries are offsets from the start of the data image, unlike system entries, which
    // count from their bank.
    return sys_checked_text(TextSource::AREA, n, image_text(image_u16(DATA_AREA_TEXT_TABLE + 2u * n)));
}

const uint8_t* sys_system_text(uint16_t id) {
    const TextSource source = sys_system_text_source();
    // The top two bits of the id choose the bank and the low 14 the entry: 0x4003 is bank 1, entry
    // 3, at byte 6 of that bank's table.
    const uint32_t bank = image_u32(DATA_SYSTEM_TEXT + 4u * (id >> 14));
    const uint64_t bank_start = static_cast<uint64_t>(DATA_SYSTEM_TEXT) + bank;
    const uint32_t entry = 2u * (id & 0x3FFF);
    if (bank_start + entry + 2 > DATA_IMAGE_SIZE) return sys_checked_text(source, id, k_text_end);
    // The texts follow the table, so an entry at or past the start of text 0 is a text's bytes,
    // not an offset: the id is past the table.
    const uint32_t first_text = image_u16(static_cast<uint32_t>(bank_start));
    if (first_text != 0 && entry >= first_text) return sys_checked_text(source, id, k_text_end);
    return sys_checked_text(source, id, image_text(bank_start + image_u16(static_cast<uint32_t>(bank_start + entry))));
}

void sys_reset_message_window() {
    mw.flags = 0;
    mw.text_state = mw.text_sub_state = 0;
    mw.effect_state = mw.effect_sub_state = 0;
    mw.jitter_x = mw.jitter_y = 0;
    mw.effect_timer = 0;
    mw.delay = 0;
    mw.revealed = 0;
    mw.effect_value = 0;
    mw.clip_level = 0;
    // The caller must have set page_start already. It keeps pointing at the style code, which the
    // drawing skips for itself; the cursor starts behind it.
    if (sys_text_byte(mw.page_start) == CODE_STYLE) {
        mw.window_style = sys_text_byte(mw.page_start, 1);
        mw.cursor = sys_text_skip(mw.page_start, 2);
    } else {
        mw.window_style = 0;
    }
    // If slot 0 is still open, this changes nothing in its record and the box keeps its present
    // step; the layer is written either way.
    sys_open_menu_window(0, 0);
    box().layer = MENU_LAYER_TOP;
}

void sys_show_area_message(uint16_t n) {
    // Set before the reset, which looks for the style code at page_start.
    mw.page_start = mw.cursor = sys_area_text(n);
    sys_reset_message_window();
    g_message_id = n;
}

void sys_show_system_message(uint16_t id) {
    mw.page_start = mw.cursor = sys_system_text(id);
    sys_reset_message_window();
    g_message_id = id;
}

void sys_start_next_message() {
    // The box, its style and the message flags carry over from the message before, so a style code
    // at the front of this text is passed over without effect.
    mw.page_start = mw.cursor = sys_area_text(g_message_id);
    mw.revealed = 0;
    mw.delay = PAGE_DELAY;
    mw.text_state = MSG_STATE_DELAY;
    mw.text_sub_state = 0;
}

void sys_run_message_text() {
    // Bounded so that a text of nothing but non-stopping codes cannot hold the frame for good.
    for (int steps = 0; steps < 0x10000; steps++) {
        if (!run_text_step()) return;
        if (mw.text_state != MSG_STATE_TEXT) return;
    }
}

void sys_run_message_states() { dispatch(k_message_states, mw.text_state); }

void sys_run_message_effect() { dispatch(k_message_effects, mw.effect_state, mw); }

uint8_t sys_update_message_window() {
    // Worked out anew each frame from the box's 1/16 pixels: a box at (60, 170) puts the text at
    // (70, 176).
    mw.text_x = static_cast<uint16_t>(box().x / 16 + 10);
    mw.text_y = static_cast<uint16_t>(box().y / 16 + 6);
    sys_run_message_states();
    sys_run_message_effect();
    // Tested after the states have run, so text hidden by a state is gone on that same frame.
    if (!(mw.flags & MSG_TEXT_HIDDEN)) sys_draw_message_text();
    return (mw.flags & MSG_FINISHED) ? 0 : 1;
}

void sys_draw_message_text() {
    mw.draw_x = mw.text_x;
    mw.draw_y = mw.text_y;
    // The colour and region start afresh with each drawing, and the count is how many glyphs have
    // been revealed on this page.
    DrawWalk w{static_cast<int16_t>(mw.text_x), 0, false, mw.revealed};
    const uint8_t* s = mw.page_start ? mw.page_start : k_text_end;
    if (sys_text_byte(s) == CODE_STYLE) s = sys_text_skip(s, 2);  // read when the message started
    draw_walk(w, s, -1, false);
}

void sys_draw_enlarged_glyph(uint16_t glyph, uint8_t colour) {
    if (glyph > GLYPH_LAST) return;
    const int value = mw.effect_value;
    const int size = CELL + value;
    const int c = k_enlarged_cut[mw.clip_level & 7];
    // Scales the cut rows to the enlarged size. With value 11 and clip level 3, 6 of 12 rows go: 6
    // * 23 / 12 = 11 of 23 pixels, and the texture ends at row 6 to match.
    const int cut = c * size / CELL;
    auto* p = reinterpret_cast<PrimGlyphQuad*>(g_prim_cursor);
    plat_init_glyph_quad(p);
    p->head.r = p->head.g = p->head.b = 128;
    plat_set_semi_transparent(p, 1);
    const int16_t x0 = static_cast<int16_t>(mw.draw_x), y0 = static_cast<int16_t>(mw.draw_y);
    const int16_t x1 = static_cast<int16_t>(x0 + size), y1 = static_cast<int16_t>(y0 + size - cut);
    // Past double size the right edge uses column 11. The value 24 starts that way and changes to
    // 12 once the shrinking reaches 12; 6 and 11 use 12 throughout.
    const uint8_t u1 = value > CELL ? CELL - 1 : CELL;
    const uint8_t v1 = static_cast<uint8_t>(CELL - c);
    // The first corner's last field carries the palette with the colour in its low four bits, the
    // second's the glyph number.
    p->c[0] = {x0, y0, 0, 0, static_cast<uint16_t>(0x7800 | (colour & 15))};
    p->c[1] = {x1, y0, u1, 0, glyph};
    p->c[2] = {x0, y1, 0, v1, 0};
    p->c[3] = {x1, y1, u1, v1, 0};
    sys_commit_primitive(TEXT_LAYER, sizeof(PrimGlyphQuad));
}

void sys_draw_page_marker() {
    // Shown for 32 frames, then absent for 32.
    if (g_frame_counter & 0x20) return;
    auto* p = reinterpret_cast<PrimSprite8*>(g_prim_cursor);
    plat_init_sprite8(p);
    p->head.r = p->head.g = p->head.b = 128;
    const int width = static_cast<int16_t>(box().word[MW_BOX_W]) / 16;
    // Centres the 8-pixel marker under the box: text_x is 10 inside the edge, so a box at 60 of
    // width 200 gives 70 + 100 - 14 = 156, four left of the centre at 160.
    p->x = static_cast<float>(mw.text_x + width / 2 - 14);
    // The states run before the drawing, so draw_y still holds the line where the previous frame's
    // text ended, and the marker sits below it.
    p->y = static_cast<float>(mw.draw_y + mw.effect_value + 12);
    p->u = MARKER_U;
    p->v = MARKER_V;
    p->clut = MARKER_CLUT;
    sys_commit_primitive(TEXT_LAYER, sizeof(PrimSprite8));
}
