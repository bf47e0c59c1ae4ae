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
//   kit.interpreter_frame();            // one call of the real move-script interpreter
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
#include "field/objects/object_head.h"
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

    // The real move-script interpreter over a byte script run on `state` (g_script_context)
    // for `object` (g_current_object): one call is one frame. The log names each callout the
    // frame ran ("callout N", control 0x03 and frame 0xDE alike) and then the frame's action
    // command: "command 0xNN", "end" for a halt (0xFF or a script error); a frame callout
    // shows as its callout only.
    void script(std::initializer_list<uint8_t> bytes, uint16_t pc = 0);
    InterpreterLog interpreter_frame();
    bool script_ended() const;
    MoveScriptState state{};
    ObjectHead object{};
    std::vector<uint8_t> script_bytes;
    InterpreterLog frame_log;     // the frame being run

    // The behaviour pass's part for one actor, through the real fld_run_npc_behaviour: while
    // its request flag is set, entry (behaviour & 0x7F) of the callout table runs with the actor
    // current.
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
