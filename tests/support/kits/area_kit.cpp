/*
 * Puts a test's own handlers in the place of an area's code and drives them through the real
 * script interpreter, behaviour pass and message window. The constructor remembers the area's
 * registry entry and record, install puts the kit's tables there, and the destructor puts the old
 * ones back. Scripts advance by interpreter_frame, which logs what ran; messages go from
 * area_message through ask to press, one frame at a time. The registry and the record hold
 * pointers into the kit, so it has to outlive their use.
 */
#include "support/kits/area_kit.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/party/item_use.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "field/script/move_script.h"
#include "field/story_names.h"
#include "platform/frame_loop.h"
#include "platform/input.h"
#include "platform/random.h"
#include "support/kits/field_kit.h"
#include "support/builders/glyph_encoder.h"
#include "support/doubles/text_doubles.h"

namespace {

constexpr uint8_t k_callout_frame = 0xDE;
constexpr uint8_t k_script_end = 0xFF;
// Each kit starts again here, so its texts overwrite those of the kit before.
constexpr uint32_t k_texts = 0x1000;    // area texts in the data image, after their offsets
constexpr uint16_t k_confirm = PAD_CIRCLE;
const uint8_t k_placement_end[] = {0xFF};

void put16(uint32_t at, uint32_t v) {
    g_data_image[at] = static_cast<uint8_t>(v);
    g_data_image[at + 1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

// The saved pointers are read before anything is installed. Two kits for the same area must
// therefore go in the reverse order of their making, or the wrong tables come back.
AreaKit::AreaKit(uint16_t a)
    : area(a), saved_code_(g_area_code[a]), saved_record_(g_area_records[a]), next_text_(k_texts) {
    // The record keeps a pointer to this one byte, which is why the array is static and not local.
    record.placement_script = AreaScript{k_placement_end, 1};
    g_area_number = a;
    g_script_context = nullptr;
    g_current_object = nullptr;
    g_current_field_actor = nullptr;
    g_party_member_current = nullptr;
}

AreaKit::~AreaKit() {
    g_area_code[area] = saved_code_;
    g_area_records[area] = saved_record_;
    // Cleared only when it still points at this kit's state, so a script that someone else made
    // current is left alone.
    if (g_script_context == &state) g_script_context = nullptr;
}

void AreaKit::install() {
    // A table the test has already set in `code` is kept; the kit's arrays are used only where
    // none was given.
    if (with_choices && !code.choice_handlers) {
        code.choice_handlers = choices;
        code.choice_handler_count = AREA_CHOICE_KINDS;
    }
    if (with_routines && !code.routines) {
        code.routines = routines;
        code.routine_count = static_cast<uint16_t>(std::size(routines));
    }
    g_area_code[area] = &code;
    // What the area data's load attaches (field/map/area_tables.cpp).
    record.choice_handlers = with_choices ? code.choice_handlers : nullptr;
    record.area_routines = with_routines ? code.routines : nullptr;
    record.area_routine_count = with_routines ? code.routine_count : 0;
    record.entry_hook = code.entry_hook;
    g_area_records[area] = &record;
    g_area_number = area;
}

void AreaKit::party(std::initializer_list<uint8_t> member_ids) {
    int i = 0;
    for (uint8_t id : member_ids) {
        if (i >= PARTY_ACTOR_COUNT) break;
        g_party_actors[i].character.character_id = id;
        g_party_members[i] = id;
        g_party_actors[i].head.flags = OBJ_ACTIVE;
        ++i;
    }
    for (; i < PARTY_ACTOR_COUNT; ++i) {
        g_party_members[i] = 255;
        g_party_actors[i].head.flags = 0;
    }
}

void AreaKit::use_map(const FieldMapBuilder& map) {
    std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
    const std::vector<uint8_t> b = map.bytes();
    std::memcpy(g_field_map, b.data(), b.size());
    fld_open_field_map();
}

void AreaKit::reset_random() { plat_rand_reset(); }

// Starts from a fresh state, so no loop, wait or flag of an earlier script carries over.
void AreaKit::script(std::initializer_list<uint8_t> bytes, uint16_t pc) {
    script_bytes.assign(bytes);
    state = MoveScriptState{};
    state.program_counter = pc;
}

bool AreaKit::script_ended() const {
    return state.program_counter >= script_bytes.size() || script_bytes[state.program_counter] == k_script_end;
}

namespace {

// The kit whose frame runs: its callouts reach the interpreter through these trampolines, one per
// table entry, so the log sees each call.
AreaKit* g_running_kit;

template <size_t N>
void callout_trampoline() {
    // Null outside interpreter_frame, so a trampoline called at another time does nothing.
    AreaKit* kit = g_running_kit;
    if (!kit) return;
    kit->frame_log.push_back("callout " + std::to_string(N));
    // An empty entry is still logged, though nothing runs for it.
    if (kit->routines[N]) kit->routines[N]();
}

template <size_t... N>
constexpr std::array<AreaRoutine, sizeof...(N)> trampolines(std::index_sequence<N...>) {
    return {callout_trampoline<N>...};
}
constexpr std::array<AreaRoutine, 127> k_trampolines = trampolines(std::make_index_sequence<127>{});

std::string command_name(uint8_t command) {
    char b[16];
    std::snprintf(b, sizeof b, "command 0x%02X", command);
    return b;
}

}  // namespace

// Runs control and action separately so that the command can be read between them. The record is
// swapped for a copy whose routines are trampolines, which log each call and pass it on to the
// kit's own array.
InterpreterLog AreaKit::interpreter_frame() {
    frame_log.clear();
    g_script_context = &state;
    g_current_object = &object;
    const AreaScript s{script_bytes.data(), static_cast<uint32_t>(script_bytes.size())};
    // The routines the record names for the frame: the kit's own, through the trampolines when
    // the record holds the kit's table.
    const AreaRecord* r = g_area_records[area];
    AreaRecord framed{};
    // With another record or a table of the test's own, the routines run directly and their calls
    // are not logged.
    const bool own_table = r == &record && record.area_routines == routines;
    if (own_table) {
        framed = record;
        framed.area_routines = k_trampolines.data();
        g_area_records[area] = &framed;
    }
    g_running_kit = this;
    // The control layer first, so that the log can name the frame's action command; the step
    // then finds that command at once.
    const uint8_t facing = fld_move_script_control(&state, s, object.facing & 7);
    // Only the low three bits hold the direction; the others are kept. A facing of 0x42 with an
    // answer of 5 becomes 0x45.
    object.facing = static_cast<uint8_t>((object.facing & ~7) | (facing & 7));
    const uint16_t pc = state.program_counter;
    // A counter past the last byte counts as the end, so no byte outside the script is read.
    const bool halted = pc >= script_bytes.size();
    const uint8_t command = halted ? k_script_end : script_bytes[pc];
    if (halted || command == k_script_end) frame_log.push_back("end");
    else if (command != k_callout_frame && !(command >= 0xA0 && command < 0xC0)) frame_log.push_back(command_name(command));
    if (!halted) {
        const uint8_t f = fld_run_move_script_step(&state, s);
        // An answer of 255 leaves the facing as it is.
        if (f != 255) object.facing = static_cast<uint8_t>((object.facing & ~7) | (f & 7));
    }
    g_running_kit = nullptr;
    // `framed` is a local, so the record must be put back before returning.
    if (own_table) g_area_records[area] = &record;
    return frame_log;
}

void AreaKit::behaviour_frame(FieldActor& actor) {
    if (!(actor.script.flags & SCRIPT_BEHAVIOUR)) return;
    g_current_object = &actor.head;
    g_current_field_actor = &actor;
    g_script_context = &actor.script;
    fld_run_npc_behaviour(g_party_actors[0].character.character_id);
}

// The table holds 16-bit offsets into the data image, two bytes per message. A first text of 5
// bytes lies at 0x1000 and the next at 0x1005; a text must start below 0x10000 for its offset to
// fit.
void AreaKit::area_message(uint16_t n, const std::vector<uint8_t>& text) {
    put16(DATA_AREA_TEXT_TABLE + 2u * n, next_text_);
    std::memcpy(g_data_image + next_text_, text.data(), text.size());
    next_text_ += static_cast<uint32_t>(text.size());
}

// Clears windows, pad and text state first, so that nothing of an earlier message can answer this
// one.
void AreaKit::ask(uint16_t n) {
    text_doubles_reset();
    std::memset(g_menu_windows, 0, sizeof g_menu_windows);
    sys_close_all_menu_windows();
    std::memset(&g_message_window, 0, sizeof g_message_window);
    g_text_speed = 0;
    g_button_map[7] = k_confirm;
    g_button_map[8] = PAD_CROSS;
    g_pad1 = PadState{};
    sys_show_area_message(n);
}

// The pad is emptied after the frame, so each call counts as a new press and the same button can
// be given twice running.
void AreaKit::press(uint16_t pressed) {
    g_pad1.now = pressed;
    g_pad1.pressed = pressed;
    text_frame_begin();
    sys_run_menu_windows();
    g_frame_counter++;
    g_pad1 = PadState{};
}

// Steps until the question takes input, for at most 400 frames, and gives up if the message
// finishes first. answer(2) then takes four more frames: two downs, the confirm, and an empty one.
bool AreaKit::answer(int downs) {
    const MessageWindowState& mw = g_message_window;
    for (int i = 0; i < 400; ++i) {
        if (mw.text_state == MSG_STATE_SHORT_CHOICE && mw.text_sub_state == 2) break;
        if (g_message_flags & MSG_FINISHED) return false;
        press();
    }
    if (mw.text_state != MSG_STATE_SHORT_CHOICE) return false;
    for (int i = 0; i < downs; ++i) press(PAD_DOWN);
    press(k_confirm);
    press();
    return true;
}

bool AreaKit::run_message_out(int limit) {
    for (int i = 0; i < limit; ++i) {
        if (g_message_window.text_state == MSG_STATE_END || (g_message_flags & MSG_FINISHED)) return true;
        press();
    }
    return false;
}

std::vector<uint8_t> area_kit_question(uint8_t handler, uint8_t layout_answers) {
    // "Q", the question code, then three zero-ended answers.
    std::vector<uint8_t> q = glyph_text("Q");
    // Drops the zero that ends "Q", since the question code has to follow within the same text.
    q.pop_back();
    q.insert(q.end(), {0x14, handler, 0, layout_answers});
    for (const char* a : {"a", "b", "c"}) {
        const std::vector<uint8_t> t = glyph_text(a);
        q.insert(q.end(), t.begin(), t.end());
    }
    return q;
}
