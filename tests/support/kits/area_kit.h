// The area test kit: synthetic area code over the field fixture kit (maps) and the story
// harness's doubles (the record of locks, view scripts and the like in g_story_calls), for tests
// of area handlers without the game thread.
//
//   AreaKit kit(12);                    // area 12 current: an empty AreaRecord, no code
//   kit.choices[3] = handler;           // message-choice handler 3
//   kit.routines[0] = callout;          // callout and behaviour 0
//   kit.code.action_hook = hook;
//   kit.install();                      // the registry entry and the area record
//   kit.script({0xDE, 0, 0x03, 1, 0xFF});
//   kit.interpreter_frame();            // one frame of the move-script interpreter's part
//   kit.area_message(0, text); kit.ask(0); kit.press(PAD_CIRCLE);
//
// The kit puts back what it changed in the registry and the area records when it goes. With a
// StoryHarness, install() before start(): the harness's frames then reach the kit's tables.
// SoundEffectProbe and the packet trace (included here) watch sounds and drawing.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "areas/areas.h"
#include "field/map/area_record.h"
#include "field/script/move_script_state.h"
#include "support/kits/packet_trace.h"
#include "support/builders/sound_bank_builder.h"

struct FieldActor;
struct FieldMapBuilder;

// What the kit's interpreter did in a frame, one entry per command: "callout N" or "end".
using InterpreterLog = std::vector<std::string>;

class AreaKit {
public:
    explicit AreaKit(uint16_t area);
    ~AreaKit();
    AreaKit(const AreaKit&) = delete;
    AreaKit& operator=(const AreaKit&) = delete;

    uint16_t area;
    AreaRoutine choices[AREA_CHOICE_KINDS] = {};
    AreaRoutine routines[127] = {};
    AreaCodeTables code{};        // its tables point at the arrays above unless changed
    AreaRecord record{};
    bool with_choices = true;     // false: the area has no choice table
    bool with_routines = true;

    // Puts the tables into the registry and a record with them into g_area_records, as the
    // area data's load does, and makes the area current.
    void install();

    // The party: member ids of party actors 0.. (the rest 255).
    void party(std::initializer_list<uint8_t> member_ids);
    // Opens `map` as the area's map block.
    void use_map(const FieldMapBuilder& map);
    // The random generator back to its start.
    void reset_random();

    // The move-script interpreter's part, over a byte script run on `state` as
    // g_script_context: control commands (0x03 n) run before the frame's command and go on in
    // the same frame; 0xDE n is the frame's command; 0xFF ends the script; any other byte is a
    // one-byte frame command. After a callout the program counter moves on by 2.
    void script(std::initializer_list<uint8_t> bytes, uint16_t pc = 0);
    InterpreterLog interpreter_frame();
    bool script_ended() const;
    MoveScriptState state{};
    std::vector<uint8_t> script_bytes;

    // The behaviour pass's part for one actor: while its request flag is set, entry
    // (behaviour & 0x7F) of the callout table runs with the actor current.
    void behaviour_frame(FieldActor& actor);

    // Messages through the real message window: area message n's text (glyph codes, zero
    // ended), opening it and a frame with buttons newly pressed. answer() goes down `downs`
    // times and confirms once the question is up; false when no question came.
    void area_message(uint16_t n, const std::vector<uint8_t>& text);
    void ask(uint16_t n);
    void press(uint16_t pressed = 0);
    bool answer(int downs);
    // Frames until the message window has nothing more to show (at most `limit`).
    bool run_message_out(int limit = 400);

private:
    const AreaCodeTables* saved_code_;
    const AreaRecord* saved_record_;
    uint32_t next_text_;
};

// A question of handler number `handler` with `answers` options (layout in the high nibble).
std::vector<uint8_t> area_kit_question(uint8_t handler, uint8_t layout_answers);
